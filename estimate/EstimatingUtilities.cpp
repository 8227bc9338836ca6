/*
 * Keeps a short rolling login log, appends rows to the current claim's supplement-lock journal,
 * and turns codes, edition and brand into names. The routines need no order among themselves, but
 * they read the user, data root, claim folder, edition and brand that are set elsewhere. The log
 * swallows its failures, while the journal reports a missing table and aborts when a table
 * operation fails.
 */
#include "estimate/EstimatingUtilities.h"

#include "appcore/Edition.h"
#include "controls/DateText.h"
#include "appcore/ProgInfo.h"
#include "foundation/ClaimFiles.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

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
        // Count is the number of lines held, under keys 0 to 9. With Count 3 the new line goes
        // under key 3 and Count becomes 4. At 10, keys 1 to 9 move down in rising order, so each
        // line is read before it is overwritten; the new line takes key 9 and Count stays 10.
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
    // The edition is tested first, so the brand counts only outside the contractor edition.
    if (CurrentEdition() == Edition::Contractor)
        return QStringLiteral("DORV_RES.DLL");
    return InstallationBrand == BrandGrelland ? QStringLiteral("KVW_RESG.DLL") : QStringLiteral("KVW_RES.DLL");
}

void AddSupplementLock(int itemId, int lockType, bool locked, const QDateTime &lockedOn, int lockedBy)
{
    constexpr int kMsgId = 999;
    const QString claimDir = GetClaimDir();
    // Asked again after the copy, so the file on disk decides whether to go on.
    const auto exists = [&claimDir] { return QFile::exists(ResolvePath(claimDir, QStringLiteral("suplocks.db"))); };
    if (!exists())
        CopyEmptyClaimComponent(claimDir, QStringLiteral("suplocks.*"));
    if (!exists()) {
        orv::Messages().messageDlg(QStringLiteral("Could not locate Suplocks Database: ") + DataRoot() +
                                       QStringLiteral("\n") + QStringLiteral("Please Call ") + GetCompanyName() +
                                       QStringLiteral("."),
                                   orv::MsgDlgType::Error, orv::mbOK);
        return;
    }
    orv::db::Table journal(claimDir, QStringLiteral("suplocks.db"));
    // True stands for failure. A failed step goes to SilentAbort, unlike the missing table above,
    // which ends in a plain return.
    const auto check = [](bool failed) {
        if (failed)
            orv::SilentAbort();
    };
    check(SafeOpen(&journal, kMsgId));
    check(SafeAppend(&journal, kMsgId));
    journal.fieldByName(QStringLiteral("LockedItem"))->setAsInteger(itemId);
    journal.fieldByName(QStringLiteral("LockType"))->setAsInteger(lockType);
    journal.fieldByName(QStringLiteral("Locked"))->setAsBoolean(locked);
    journal.fieldByName(QStringLiteral("LockedOn"))->setAsDateTime(lockedOn);
    journal.fieldByName(QStringLiteral("LockedBy"))->setAsInteger(lockedBy);
    check(SafePost(&journal, kMsgId));
    check(SafeClose(&journal, kMsgId));
}

// The size must match the header's declaration and the number of entries: a spare element would
// have code 0 and a null name.
const std::array<TClaimType, 13> ClaimTypes = {{
    {0, "N/A"},
    {1, "JYK"},
    {2, "Telephone"},
    {3, "Field"},
    {4, "Large Loss"},
    {5, "Training"},
    {6, "Inspection"},
    {7, "Re-inspection"},
    {8, "Appraisal"},
    {9, "Demo/Testing"},
    {10, "Lending"},
    {11, "Property"},
    {12, "VOSK"},
}};

void GetClaimTypeName(int code, QString &text)
{
    // Set first, so that it stands when no code matches: 7 gives "Re-inspection", 13 stays
    // "Unknown".
    text = QStringLiteral("Unknown");
    for (const TClaimType &type : ClaimTypes) {
        if (type.Code == code) {
            text = QLatin1String(type.Name);
            return;
        }
    }
}

bool GetWindowsVersionKind()
{
    return false;
}
