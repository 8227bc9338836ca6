#include "foundation/UserPrefs.h"

#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HigherServices.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/PrivateFiles.h"
#include "platform/db/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kTrue = QStringLiteral("TRUE");
const QString kFalse = QStringLiteral("FALSE");
// Set in the user's own section of the secrets file once the user's secrets were moved
// out of the shared file.
const QString kSecretsMoved = QStringLiteral("MovedFromUserP");

// `name` in `folder`, found without regard to case; empty without a folder.
QString fileIn(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? QString() : ResolvePath(folder, name);
}

QString claimFile(const QString &name)
{
    return fileIn(GetClaimDir(), name);
}

// [section] key of `file`; `def` without a file or when it cannot be read.
QString readIniString(const QString &file, const QString &section, const QString &key, const QString &def)
{
    if (file.isEmpty())
        return def;
    try {
        return orv::IniFile(file).readString(section, key, def);
    } catch (const orv::Exception &) {
        return def;
    }
}

// Changes `file` and drops a failure: these writes must never stop a screen.
template <typename Change>
void changeIgnoringFailures(const QString &file, Change change)
{
    if (file.isEmpty())
        return;
    try {
        orv::IniFile ini(file);
        change(ini);
    } catch (const orv::Exception &) {
    }
}

// Parses "TRUE"/"FALSE" in any case; false when it is neither.
bool parseBool(const QString &text, bool &value)
{
    if (text.compare(kTrue, Qt::CaseInsensitive) == 0)
        value = true;
    else if (text.compare(kFalse, Qt::CaseInsensitive) == 0)
        value = false;
    else
        return false;
    return true;
}

// ---- seeding ----

enum class SeedKind {
    Plain,     // the key alone
    MemoGroup, // "SOff-Memo1".."SOff-Memo4": written only when all four are missing
    MainTabs,  // "Main-Tab" and "Main-SysTab": both written when either is missing
    MainIndex, // also reset when its stored value is empty
};

struct SeedRow {
    const char *key;
    const char *value;
    SeedKind kind = SeedKind::Plain;
};

// In the order in which they are tested and written.
constexpr SeedRow kSeedRows[] = {
    {"Video", "1"},
    {"Server1", ""},
    {"EMail Address1", ""},
    {"Name1", ""},
    {"PassWord1", ""},
    {"Log File1", ""},
    {"Freehand", "FALSE"},
    {"CanSize", "100*12"},
    {"UnitsPerDot", "12"},
    {"Font", "Arial"},
    {"Size", "14"},
    {"Color", "0"},
    {"OP-EOP", ""},
    {"OP-EPP", ""},
    {"OP-CBCum", "FALSE"},
    {"OP-RGBasis", "2"},
    {"S-CBm", "TRUE"},
    {"S-CBe", "TRUE"},
    {"S-CBl", "TRUE"},
    {"S-CBo", "TRUE"},
    {"S-CBp", "TRUE"},
    {"S-CBa", "TRUE"},
    {"S-Rate", ""},
    {"S-CRate", ""},
    {"S-COpt", "2"},
    {"LN-LDate", ""},
    {"LN-Cat", ""},
    {"LN-LType", ""},
    {"LN-LCity", ""},
    {"LN-LState", ""},
    {"LN-Carrier", "-1"},
    {"LN-Adjuster", "-1"},
    {"LN-Agent", "-1"},
    {"LN-Contractor", "-1"},
    {"LN-AdjCo", "-1"},
    {"R-Serv-Due", "0"},
    {"R-Exp-Due", "0"},
    {"R-Ret-Due", "0"},
    {"R-From", "0"},
    {"R-To", "2"},
    {"R-Basis", "TRUE"},
    {"SOff-Addr", "2"},
    {"SOff-Memo", "", SeedKind::MemoGroup},
    {"SOff-Line1", "Insured"},
    {"SOff-Line2", "Insured"},
    {"SOff-Line3", "Representative"},
    {"Main-Tab", "-1", SeedKind::MainTabs},
    {"Main-Index", "ClaimNumber", SeedKind::MainIndex},
    {"Sound", "FALSE"},
    {"LFL", "100"},
    {"LFM", "100"},
    {"LFE", "100"},
    {"Based On", "User Override"},
    {"GVU", "0"},
    {"Default Paper Width", "12240"},
    {"Default Paper Height", "15840"},
    {"Default Top Margin", "2520"},
    {"Default Bottom Margin", "1440"},
    {"Default Left Margin", "720"},
    {"Default Right Margin", "720"},
    {"RFontName", "Arial"},
    {"RFontSize", "10"},
};

// The stored text that marks a preference as missing, whatever else is stored.
const QString kMissingMark = QStringLiteral("dog");

// The user's own secrets file, made (open to its owner alone) when `make`; empty when the
// user's configuration folder cannot be had.
QString secretsFile(bool make)
{
    try {
        const QString file = UserSecretsFileName();
        if (make && !QFileInfo::exists(file))
            orv::WriteFileReplacing(file, QByteArray(), orv::kOwnerOnlyFile);
        if (make)
            orv::RestrictPermissions(file, orv::kOwnerOnlyFile);
        return file;
    } catch (const orv::Exception &) {
        return {};
    }
}

// The entries of `section` of `file` ("key=value" lines); none on any failure.
QStringList sectionValues(const QString &file, const QString &section)
{
    if (file.isEmpty())
        return {};
    try {
        return orv::IniFile(file).readSectionValues(section);
    } catch (const orv::Exception &) {
        return {};
    }
}

// The current user's preferences as they are now on disk, looked up without regard to
// case; the seeding tests some eighty keys and reads the file once for all of them.
class PrefSnapshot {
public:
    PrefSnapshot()
    {
        if (UserPrefsFileName().isEmpty())
            return;
        take(sectionValues(UserPrefsFileName(), CurrentUserName), false);
        take(sectionValues(secretsFile(false), UserSecretsSection()), true);
    }
    QString value(const QString &key) const { return m_values.value(key.toLower(), kMissingMark); }
    bool missing(const QString &key) const { return value(key) == kMissingMark; }

private:
    // Each key from the file that holds it.
    void take(const QStringList &lines, bool secrets)
    {
        for (const QString &line : lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString key = line.left(eq).toLower();
            if (IsUserSecretKey(key) != secrets)
                continue;
            if (!m_values.contains(key)) // the first entry of a key is the one that is read
                m_values.insert(key, line.mid(eq + 1));
        }
    }

    QHash<QString, QString> m_values;
};

void restoreRecentClaims()
{
    const auto addMRUClaim = GetEstimatingServices().addMRUClaim;
    for (int n = 3; n >= 1; --n) {
        const QString name = ReadUserPrefString(QStringLiteral("MRU%1Name").arg(n), QString());
        if (name.isEmpty())
            continue;
        const int key = ReadUserPrefInt(QStringLiteral("MRU%1Key").arg(n), -1);
        if (!FolderTable || !FolderTable->active())
            continue;
        // The key is the claim id; locating it by its field (rather than on whatever index
        // the claim list has active) cannot pick a claim whose number happens to match.
        bool found = false;
        try {
            found = FolderTable->locate(QStringLiteral("ClaimId"), {key});
        } catch (const orv::Exception &) {
        }
        if (found && addMRUClaim)
            addMRUClaim(name, key);
    }
}

} // namespace

QString UserPrefsFileName()
{
    return fileIn(DataRoot(), QStringLiteral("UserP.ini"));
}

bool IsUserSecretKey(const QString &key)
{
    static const QRegularExpression secret(QStringLiteral("^(WPassWord|PassWord[0-9]+|ToolM[0-9]+Edit)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return secret.match(key).hasMatch();
}

QString UserSecretsFileName()
{
    return QDir(orv::UserConfigFolder()).filePath(QStringLiteral("UserSecrets.ini"));
}

QString UserSecretsSection()
{
    const QString root = DataRoot();
    const QString real = QFileInfo(root).canonicalFilePath();
    return CurrentUserName + QLatin1Char('|') + (real.isEmpty() ? QDir::cleanPath(root) : real);
}

void MoveUserSecrets()
{
    // Once per user: what shows up in the shared file later was put there by someone
    // else (a command line planted for this user's Tools menu, say) and is never taken.
    const QString shared = UserPrefsFileName();
    if (shared.isEmpty())
        return;
    const QString own = secretsFile(true);
    if (own.isEmpty() || readIniString(own, UserSecretsSection(), kSecretsMoved, QString()) == kTrue)
        return;
    QList<std::pair<QString, QString>> found;
    for (const QString &line : sectionValues(shared, CurrentUserName)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = line.left(eq);
        if (IsUserSecretKey(key) && std::none_of(found.cbegin(), found.cend(), [&](const auto &f) {
                return f.first.compare(key, Qt::CaseInsensitive) == 0;
            }))
            found.append({key, line.mid(eq + 1)});
    }
    try {
        // Written to the user's own file before they leave the shared one, so that a stop
        // in between loses nothing; a value the user's own file has already is newer.
        orv::IniFile secrets(own);
        for (const auto &[key, value] : std::as_const(found))
            if (!secrets.valueExists(UserSecretsSection(), key))
                secrets.writeString(UserSecretsSection(), key, value);
        orv::IniFile prefs(shared);
        for (const auto &[key, value] : std::as_const(found))
            prefs.deleteKey(CurrentUserName, key);
        secrets.writeString(UserSecretsSection(), kSecretsMoved, kTrue);
    } catch (const orv::Exception &) {
    }
}

QString ReadUserPrefString(const QString &key, const QString &def)
{
    if (!IsUserSecretKey(key))
        return readIniString(UserPrefsFileName(), CurrentUserName, key, def);
    if (UserPrefsFileName().isEmpty())
        return def;
    MoveUserSecrets(); // read before the first login moved them
    return readIniString(secretsFile(false), UserSecretsSection(), key, def);
}

bool ReadUserPrefBool(const QString &key, bool def)
{
    bool value = def;
    return parseBool(ReadUserPrefString(key, def ? kTrue : kFalse), value) ? value : def;
}

int ReadUserPrefInt(const QString &key, int def)
{
    bool ok = false;
    const int value = ReadUserPrefString(key, QString::number(def)).trimmed().toInt(&ok, 10);
    return ok ? value : def;
}

double ReadUserPrefFloat(const QString &key, double def)
{
    double value = 0;
    return TryTextToFloat(ReadUserPrefString(key, FloatToText(0, 2, def)), value) ? value : def;
}

void WriteUserPrefString(const QString &key, const QString &value)
{
    if (IsUserSecretKey(key)) {
        if (UserPrefsFileName().isEmpty())
            return;
        MoveUserSecrets(); // so that no older copy stays behind in the shared file
        changeIgnoringFailures(secretsFile(true),
                               [&](orv::IniFile &ini) { ini.writeString(UserSecretsSection(), key, value); });
        return;
    }
    changeIgnoringFailures(UserPrefsFileName(), [&](orv::IniFile &ini) { ini.writeString(CurrentUserName, key, value); });
}

void WriteUserPrefBool(const QString &key, bool value)
{
    WriteUserPrefString(key, value ? kTrue : kFalse);
}

void DeleteUserPref(const QString &key)
{
    changeIgnoringFailures(UserPrefsFileName(), [&](orv::IniFile &ini) { ini.deleteKey(CurrentUserName, key); });
    if (IsUserSecretKey(key) && !UserPrefsFileName().isEmpty())
        changeIgnoringFailures(secretsFile(false), [&](orv::IniFile &ini) { ini.deleteKey(UserSecretsSection(), key); });
}

void SeedUserPrefs()
{
    MoveUserSecrets();
    const PrefSnapshot prefs;
    for (const SeedRow &row : kSeedRows) {
        const QString key = QLatin1String(row.key);
        const QString value = QLatin1String(row.value);
        switch (row.kind) {
        case SeedKind::Plain:
            if (prefs.missing(key))
                WriteUserPrefString(key, value);
            break;
        case SeedKind::MemoGroup: {
            QStringList keys;
            for (int i = 1; i <= 4; ++i)
                keys << key + QString::number(i);
            if (std::all_of(keys.cbegin(), keys.cend(), [&](const QString &k) { return prefs.missing(k); }))
                for (const QString &k : keys)
                    WriteUserPrefString(k, value);
            break;
        }
        case SeedKind::MainTabs:
            if (prefs.missing(key) || prefs.missing(QStringLiteral("Main-SysTab"))) {
                WriteUserPrefString(key, value);
                WriteUserPrefString(QStringLiteral("Main-SysTab"), QStringLiteral("0"));
            }
            break;
        case SeedKind::MainIndex:
            if (prefs.missing(key) || prefs.value(key).isEmpty())
                WriteUserPrefString(key, value);
            break;
        }
    }

    restoreRecentClaims();
    if (const auto setVideoPref = GetEstimatingServices().setVideoPref)
        setVideoPref(ReadUserPrefInt(QStringLiteral("Video"), 0));
}

void LoadUserInvoiceNote(QByteArray &stream)
{
    stream.clear();
    const QString memo = ReadUserPrefString(QStringLiteral("R-Memo"), QString());
    if (!memo.isEmpty()) {
        stream = memo.toUtf8();
        return;
    }
    const QString note = fileIn(DataRoot(), QStringLiteral("UserInvoiceNP_%1.dat").arg(CurrentUserID));
    if (note.isEmpty() || !QFileInfo(note).isFile())
        return;
    QFile file(note);
    if (file.open(QIODevice::ReadOnly))
        stream = file.readAll();
    DeleteUserPref(QStringLiteral("R-Memo"));
}

bool ReadClaimDataFlag(const QString &key)
{
    const QString file = claimFile(QStringLiteral("ClaimData.ini"));
    if (file.isEmpty())
        return true;
    // Written as "1"/"0"; any whole number other than 0 reads true.
    return orv::IniFile(file).readInteger(QStringLiteral("ClaimData"), key, 1) != 0;
}

void WriteClaimDataFlag(const QString &key, bool flag)
{
    const QString file = claimFile(QStringLiteral("ClaimData.ini"));
    if (file.isEmpty())
        throw orv::EFileError(QStringLiteral("No claim is open: cannot write ClaimData.ini"));
    orv::IniFile(file).writeString(QStringLiteral("ClaimData"), key, flag ? QStringLiteral("1") : QStringLiteral("0"));
}

bool ReadExtraClaimFlag(const QString &section, const QString &key, bool def)
{
    const QString text = readIniString(claimFile(QStringLiteral("ExtraClm.db")), section, key, QString());
    bool value = def;
    return parseBool(text, value) ? value : def;
}

void WriteExtraClaimFlag(const QString &section, const QString &key, bool flag)
{
    changeIgnoringFailures(claimFile(QStringLiteral("ExtraClm.db")),
                           [&](orv::IniFile &ini) { ini.writeBool(section, key, flag); });
}

QString GetDefaultGMTName(const QString &databaseName)
{
    return readIniString(fileIn(DataRoot(), QStringLiteral("GMTNames.ini")), databaseName, QStringLiteral("GMT"),
                         QString());
}
