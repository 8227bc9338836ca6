#include "estimate/EstimatingUtilities.h"

#include "app/core/Edition.h"
#include "controls/DateText.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "platform/core/IniFile.h"

#include <QDateTime>
#include <QDir>

namespace {

constexpr int kLogLines = 10;

void appendLogLine(const char *what)
{
    try {
        const QString root = DataRoot();
        if (root.isEmpty() || !QDir(root).exists())
            return;
        orv::IniFile log(QDir(root).filePath(QStringLiteral("Log.ini")));
        const QString section = QStringLiteral("Log");
        const QDateTime now = QDateTime::currentDateTime();
        const QString line = CurrentUserName + QLatin1String(what) + orv::controls::DateToText(now.date()) +
                             QStringLiteral(" at ") + now.time().toString(QStringLiteral("h:mm:ss AP"));
        const int count = log.readInteger(section, QStringLiteral("Count"), 0);
        if (count < kLogLines) {
            log.writeInteger(section, QStringLiteral("Count"), count + 1);
            log.writeString(section, QString::number(count), line);
            return;
        }
        // A full log: drop the oldest line.
        for (int i = 0; i < kLogLines - 1; ++i)
            log.writeString(section, QString::number(i), log.readString(section, QString::number(i + 1), QString()));
        log.writeString(section, QString::number(kLogLines - 1), line);
    } catch (...) {
        // The log is a courtesy; it never stops a login or a logout.
    }
}

} // namespace

void LogUserLogin()
{
    appendLogLine(" logged IN on ");
}

void LogUserLogout()
{
    appendLogLine(" logged OUT on ");
}

QString GetResourceDllName()
{
    if (CurrentEdition() == Edition::Contractor)
        return QStringLiteral("DORV_RES.DLL");
    return InstallationBrand == BrandGrelland ? QStringLiteral("KVW_RESG.DLL") : QStringLiteral("KVW_RES.DLL");
}
