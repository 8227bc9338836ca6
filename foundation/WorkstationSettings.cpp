/*
 * Finds the workstation's INI file, makes it when missing and narrows its permissions before
 * handing out an orv::IniFile on it. An override path shared by the whole process wins over the
 * configuration folder; an empty one counts as none. Each call looks the path up afresh, so a
 * changed override takes effect at the next call.
 */
#include "foundation/WorkstationSettings.h"

#include "platform/core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString &overridePath()
{
    static QString path;
    return path;
}

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

QString WorkstationSettingsFile()
{
    if (!overridePath().isEmpty())
        return overridePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
           + QStringLiteral("/Workstation.ini");
}

void SetWorkstationSettingsFile(const QString &path)
{
    overridePath() = path;
}

orv::IniFile WorkstationSettings()
{
    const QString path = WorkstationSettingsFile();
    QFile file(path);
    if (!file.exists()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Made with the owner's permissions from the start; the INI writer replaces the
        // file keeping the permissions it finds.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly) && !file.exists())
            throw orv::EFileError(QStringLiteral("Cannot create %1: %2").arg(path, file.errorString()));
        file.close();
    }
    constexpr QFile::Permissions others = QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                          | QFile::ExeOther;
    // The current user's rights are also reported, in flags of their own, so unwanted bits are
    // masked instead of comparing with kOwnerOnly: 0644 has ReadGroup set and becomes 0600.
    if (file.permissions() & others)
        file.setPermissions(kOwnerOnly);
    return orv::IniFile(path);
}
