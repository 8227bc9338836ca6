/*
 * Finds the program's data folders and turns stored names into paths as the disk spells them.
 * SetupAliases reads the root from the settings file and registers it with the database session;
 * DataRoot, GetDrawerDir and GetClaimDir then work from that alias, so it must be set before they
 * are used. Lookups go through a one-entry cache, which has to be emptied or replaced whenever the
 * alias changes. The rest checks that a path lies in claim storage, draws unused random names and
 * lists network users.
 */
#include "foundation/DataRoot.h"

#include "foundation/SettingsFiles.h"

#include "foundation/StringTable.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/NetLocks.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <mutex>

// The current rows of these tables decide which folders GetDrawerDir and GetClaimDir return.
orv::db::Table *CabinetTable = nullptr;
orv::db::Table *FolderTable = nullptr;

namespace {

QString &programDirOverride()
{
    static QString dir;
    return dir;
}

// One entry, as the path routines are called very often with the same alias (from the
// threads of an update too).
struct AliasCache {
    // Guards name and folder as a pair, so no thread gets one alias with another's folder.
    std::mutex mutex;
    // Upper-cased alias; a null string marks the entry as empty.
    QString name;
    QString folder;
};
AliasCache &aliasCache()
{
    static AliasCache cache;
    return cache;
}

// Limits the tries, not the distinct names: draws can repeat, so a nearly full folder may fail
// while a name is still free.
constexpr int kMaxDraws = 65535;

// The canonical form of `path`: the deepest part that exists with its links resolved,
// followed by the rest with "." and ".." removed.
QString canonicalPath(const QString &path)
{
    // Component by component: a name spelt in another case is found as the disk has it,
    // and every link on the way is followed to where it leads.
    QString base = QStringLiteral("/");
    for (const QString &part : QDir::cleanPath(QDir(path).absolutePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString next = QDir(base).filePath(part);
        if (!QFileInfo::exists(next)) {
            const QString found = orv::db::findEntryNoCase(base, part);
            if (!found.isEmpty())
                next = found;
        }
        // canonicalFilePath is empty for a missing entry; the part then stays as spelt and the
        // walk goes on.
        const QString real = QFileInfo(next).canonicalFilePath();
        base = real.isEmpty() ? next : real;
    }
    return QDir::cleanPath(base);
}

} // namespace

QString ProgramDir()
{
    if (!programDirOverride().isEmpty())
        return programDirOverride();
    return QCoreApplication::applicationDirPath();
}

void SetProgramDir(const QString &dir)
{
    programDirOverride() = dir;
}

QString ReadDBAliasIni(const QString &key)
{
    // A missing file and a missing key both give an empty string, which SetupAliases takes as no
    // data root.
    const QString file = SettingsFilePath(QStringLiteral("DBAlias.ini"));
    if (!QFileInfo(file).isFile())
        return QString();
    return orv::IniFile(file).readString(QStringLiteral("BDEAlias"), key, QString()).trimmed();
}

QString ResolvePath(const QString &root, const QString &relative)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QString path = root;
    // An exact spelling wins over one in another case. A part found in neither way is kept as
    // given, so the path of something yet to be created can be resolved too.
    for (const QString &part : relative.split(separators, Qt::SkipEmptyParts)) {
        const QString direct = QDir(path).filePath(part);
        if (QFileInfo::exists(direct)) {
            path = direct;
            continue;
        }
        const QString found = orv::db::findEntryNoCase(path, part);
        path = found.isEmpty() ? direct : found;
    }
    return path;
}

void SetupAliases(const QString &key)
{
    const QString root = ReadDBAliasIni(key);
    auto &session = orv::db::Session::instance();
    session.setAlias(QLatin1String(kDataRootAlias), root);
    session.setAlias(QLatin1String(kEmptyAlias), root.isEmpty() ? QString() : ResolvePath(root, QStringLiteral("Empty")));
    session.setAlias(QLatin1String(kNewSetupAlias), root.isEmpty() ? QString() : ResolvePath(root, QStringLiteral("NewSetup")));
    {
        // Must follow the setAlias calls and precede the GetAliasDir call below, which could
        // otherwise return the previous root's folder.
        AliasCache &cache = aliasCache();
        const std::lock_guard guard(cache.mutex);
        cache.name = cache.folder = QString();
    }

    const QString net = ResolvePath(GetAliasDir(QLatin1String(kDataRootAlias)), QStringLiteral("Network"));
    try {
        // Thrown so that a missing root ends in the same message as a refused network directory;
        // the caller carries on in both cases.
        if (root.isEmpty())
            throw orv::EFileError(QStringLiteral("no data root"));
        session.setNetDir(net);
    } catch (const orv::Exception &) {
        orv::Messages().showMessage(QStringLiteral("Net Directory was not set\n\rNet Directory: ") + net
                                    + QStringLiteral("\n\r\n\rPlease call Tech Support."));
    }
}

QString GetAliasDir(const QString &alias)
{
    AliasCache &cache = aliasCache();
    const QString upper = alias.toUpper();
    // Held across the session lookup, so an old folder cannot be stored after SetupAliases has
    // emptied the entry.
    const std::lock_guard guard(cache.mutex);
    // The null test is needed because Qt treats a null and an empty string as equal: an emptied
    // entry would otherwise answer for an empty alias.
    if (!cache.name.isNull() && cache.name == upper)
        return cache.folder;
    const QString folder = orv::db::Session::instance().aliasPath(alias);
    cache.name = upper;
    cache.folder = folder;
    return folder;
}

QString DataRoot()
{
    return GetAliasDir(QLatin1String(kDataRootAlias));
}

ScopedDataRootAlias::ScopedDataRootAlias(const QString &dataRoot)
    : m_previous(orv::db::Session::instance().aliasPath(QLatin1String(kDataRootAlias)))
{
    // Only this alias is switched; the other two set by SetupAliases keep pointing below the
    // earlier root.
    orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), dataRoot);
    GetAliasDir(QStringLiteral("none")); // forget the cached alias folder
}

ScopedDataRootAlias::~ScopedDataRootAlias()
{
    // An empty earlier path is restored by removing the alias. Nested scopes must end in reverse
    // order, as each puts back what it found.
    if (m_previous.isEmpty())
        orv::db::Session::instance().removeAlias(QLatin1String(kDataRootAlias));
    else
        orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), m_previous);
    GetAliasDir(QStringLiteral("none"));
}

QString GetDrawerDir()
{
    if (!CabinetTable || !CabinetTable->active())
        return QString();
    // DataPath holds just the folder name: "123.KVD" gives KVWUSER/123.KVD below the root.
    return ResolvePath(DataRoot(), QStringLiteral("KVWUSER/") + CabinetTable->fieldByName(QStringLiteral("DataPath"))->asString());
}

QString GetClaimDir()
{
    if (!FolderTable || !FolderTable->active())
        return QString();
    // Empty parts are dropped by ResolvePath, so an empty ClaimSubDir yields the ClaimDir folder
    // itself.
    return ResolvePath(DataRoot(), FolderTable->fieldByName(QStringLiteral("ClaimDir"))->asString() + QLatin1Char('/')
                                       + FolderTable->fieldByName(QStringLiteral("ClaimSubDir"))->asString());
}

bool IsClaimStoragePath(const QString &path)
{
    const QString root = DataRoot();
    if (root.isEmpty() || path.trimmed().isEmpty())
        return false;
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir(root).filePath(path);
    const QString canonical = canonicalPath(absolute);
    const QString canonicalRoot = canonicalPath(root);
    // The added slash keeps /data2/KVWUSER from matching the root /data; the root itself is
    // refused as well.
    if (!canonical.startsWith(canonicalRoot + QLatin1Char('/')))
        return false;
    // With root /data, the path /data/kvwuser/5.KVD is cut at position 6 and gives "kvwuser",
    // which matches in any case.
    const QString first = canonical.mid(canonicalRoot.size() + 1).section(QLatin1Char('/'), 0, 0);
    for (const char *allowed : {"KVWUSER", "TRASH", "INBOX"})
        if (first.compare(QLatin1String(allowed), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString CreateUniqueFolder(const QString &parent, const QString &extension,
                           const std::function<bool(const QString &name)> &taken)
{
    for (int i = 0; i < kMaxDraws; ++i) {
        const QString name = QString::number(QRandomGenerator::global()->bounded(65535)) + extension;
        // A given `taken` replaces the look into the folder, but mkdir still refuses a name that
        // exists there.
        if (taken ? taken(name) : !orv::db::findEntryNoCase(parent, name).isEmpty())
            continue;
        // mkdir fails when another program made the same folder a moment ago.
        if (QDir(parent).mkdir(name))
            return name;
    }
    return QString();
}

QString MakeUniqueFileName(const QString &folder, const QString &extension)
{
    for (int i = 0; i < kMaxDraws; ++i) {
        const QString name = QString::number(QRandomGenerator::global()->bounded(65535)) + extension;
        // The name is only found free, not reserved; creating the file is left to the caller.
        if (orv::db::findEntryNoCase(folder, name).isEmpty())
            return name;
    }
    return QString();
}

void GetNetUserNames(QStringList &names)
{
    // Appends to the caller's list without clearing it, each name cut to 15 characters.
    for (const QString &n : orv::db::NetLocks::instance().netUserNames())
        names << n.left(15);
}

int GetNetUserCount()
{
    try {
        return int(orv::db::NetLocks::instance().netUserNames().size());
    } catch (...) {
        // Zero therefore means either no users or a list that could not be read.
        return 0;
    }
}
