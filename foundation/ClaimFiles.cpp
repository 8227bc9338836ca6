#include "foundation/ClaimFiles.h"

#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/ProductHooks.h"
#include "foundation/SafeOps.h"
#include "foundation/Schemas.h"
#include "foundation/StringTable.h"
#include "platform/core/Errors.h"
#include "platform/core/FileLock.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/FileReplacement.h"
#include "platform/db/NetLocks.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using orv::db::findEntryNoCase;

const QString kLockFileName = QStringLiteral("LockOut.txt");

// ---- helpers ----

void errorBox(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Error, orv::mbOK);
}

// The error log and the lock file belong to the folder they are in.
bool isNeverCopied(const QString &name)
{
    const QString upper = name.toUpper();
    return upper == QLatin1String("ERRORLOG.TXT") || upper == QLatin1String("LOCKOUT.TXT");
}

bool isTableFile(const QString &path)
{
    return path.endsWith(QLatin1String(".db"), Qt::CaseInsensitive);
}

// On Linux a table that a program has open can be replaced, renamed or deleted under it,
// and its writes would go to a file nobody sees: such a table is treated as in use.
bool tableInUse(const QString &path)
{
    return isTableFile(path) && QFileInfo::exists(path) && orv::db::NetLocks::instance().tableInUse(path);
}

const QString &inUseText()
{
    static const QString text =
        QStringLiteral("The process cannot access the file because it is being used by another process.");
    return text;
}

// `name` in `folder`: the existing entry of that name whatever its case, else the name as
// given.
QString entryIn(const QString &folder, const QString &name)
{
    const QString existing = findEntryNoCase(folder, name);
    return existing.isEmpty() ? QDir(folder).filePath(name) : existing;
}

// "boxes.*" -> "boxes.db"; a name without extension gets one.
QString changeFileExt(const QString &name, const QString &extension)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)) + extension;
}

// The extension with its dot ("" when none).
QString fileExt(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString companyCall()
{
    return QStringLiteral("Call ") + ProductCompanyName() + QLatin1Char('.');
}

// ---- claim locks ----

struct ClaimLockSlot {
    QString path;
    orv::FileLock lock;
};

ClaimLockSlot &lockSlot(int slot)
{
    static ClaimLockSlot lockSlots[2];
    return lockSlots[slot - 1];
}

void unlockSlot(ClaimLockSlot &s)
{
    if (s.lock) {
        // Delete while still holding the lock: a program that opened the old file a moment
        // ago then finds that the path names another file and tries again.
        QFile::remove(s.path);
        s.lock.unlock();
    }
    s.path.clear();
}

// Takes the lock of `path` and writes the holder's name into the file. False when the
// file cannot be made or someone else holds it.
bool takeClaimLock(ClaimLockSlot &s, const QString &path)
{
    orv::FileLock lock = orv::FileLock::tryLockDeletable(path, CurrentUserName.toUtf8());
    if (!lock)
        return false;
    s.path = path;
    s.lock = std::move(lock);
    return true;
}

bool lockClaimInSlot(int slot, const QString &claimDir, const QString &fileNumber)
{
    ClaimLockSlot &s = lockSlot(slot);
    bool locked = false;
    try {
        unlockSlot(s);
        if (!claimDir.isEmpty())
            locked = takeClaimLock(s, entryIn(claimDir, kLockFileName));
    } catch (...) {
        locked = false;
    }
    if (locked) {
        // A change of the claim that its last holder did not finish is put back, and a
        // replacement of its tables that a kill cut short (the system-file update's) is
        // completed, before anyone reads the claim.
        try {
            const bool replaced = orv::db::finishFileReplacement(claimDir);
            if ((PutBackKeptClaimTables(claimDir) || replaced) && FolderTable && FolderTable->active() &&
                FolderTable->state() == orv::db::DataSetState::Browse)
                FolderTable->refresh();
        } catch (const orv::Exception &e) {
            orv::Messages().showMessage(e.message());
        }
        return true;
    }
    try {
        const bool claimOpen = FolderTable && FolderTable->active();
        const QString text = slot == 2 || claimOpen
                                 ? QStringLiteral("Our File Number [") + fileNumber
                                       + QStringLiteral("] is in use by another user, Please try later.")
                                 : QStringLiteral("File is in use by another user, Please try later.");
        orv::Messages().messageDlg(text, orv::MsgDlgType::Warning, orv::mbOK);
    } catch (...) {
    }
    return false;
}

bool lockCurrentClaimInSlot(int slot)
{
    try {
        if (!FolderTable || !FolderTable->active())
            return false;
        return lockClaimInSlot(slot, GetClaimDir(), FolderTable->fieldByName(QStringLiteral("ClaimNumber"))->asString());
    } catch (...) {
        return false;
    }
}

// ---- copying ----

// Copies the files of `names` from `sourceDir`; `targetOf` gives each one's target, or an
// empty path to skip it. A failure shows `failure` (after the error's message) and stops.
template <typename TargetOf>
bool copyFiles(const QString &sourceDir, const QStringList &names, TargetOf targetOf, const QString &failure)
{
    try {
        for (const QString &name : names) {
            if (isNeverCopied(name))
                continue;
            const QString target = targetOf(name);
            if (!target.isEmpty())
                CopyFileOrRaise(QDir(sourceDir).filePath(name), target);
        }
        return true;
    } catch (const orv::Exception &e) {
        errorBox(e.message() + QStringLiteral("\r\n") + failure);
        return false;
    }
}

bool makeTempCopy(const QString &templateFolder, const QString &targetDir, const QString &templateName,
                  const QString &newName, const QString &routine)
{
    const QString source = ResolvePath(DataRoot(), templateFolder);
    return copyFiles(
        source, orv::db::filesByMask(source, templateName + QStringLiteral(".*")),
        [&](const QString &name) {
            const QString target = entryIn(targetDir, newName + fileExt(name));
            return QFileInfo::exists(target) ? QString() : target;
        },
        routine + QStringLiteral(" Failed, ") + companyCall());
}

// ---- folders ----

// A folder that holds nothing but folders that are empty in turn.
bool holdsOnlyEmptyFolders(const QString &folder)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries)
        if (!e.isDir() || e.isSymLink() || !holdsOnlyEmptyFolders(e.filePath()))
            return false;
    return true;
}

// Removes a folder that holds nothing but empty folders; never removes a file.
bool removeEmptyTree(const QString &folder)
{
    if (!holdsOnlyEmptyFolders(folder))
        return false;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries)
        if (!removeEmptyTree(e.filePath()))
            return false;
    return QDir().rmdir(folder);
}

enum class StorageFolder { Other, Drawer, Claim };

// What a folder of the claim storage is: a claim folder (data root / KVWUSER / drawer /
// claim, or data root / INBOX or TRASH / claim) or a drawer (data root / KVWUSER /
// drawer). A storage folder itself, anything deeper, and anything reached through a link
// (a link in a drawer could lead to another drawer or anywhere else) is neither.
StorageFolder storageFolderKind(const QString &folder)
{
    if (folder.trimmed().isEmpty() || !IsClaimStoragePath(folder))
        return StorageFolder::Other;
    const QString root = QDir::cleanPath(QFileInfo(DataRoot()).absoluteFilePath());
    const QString path = QDir::cleanPath(QDir(root).absoluteFilePath(folder));
    if (!path.startsWith(root + QLatin1Char('/')))
        return StorageFolder::Other;
    const QStringList parts = path.mid(root.size() + 1).split(QLatin1Char('/'));
    QString at = root;
    for (const QString &part : parts) {
        at += QLatin1Char('/') + part;
        const QFileInfo fi(at);
        if (fi.isSymLink() || !fi.isDir())
            return StorageFolder::Other;
    }
    const bool inDrawer = parts.first().compare(QLatin1String("KVWUSER"), Qt::CaseInsensitive) == 0;
    if (parts.size() == (inDrawer ? 3 : 2))
        return StorageFolder::Claim;
    return inDrawer && parts.size() == 2 ? StorageFolder::Drawer : StorageFolder::Other;
}

bool isClaimFolder(const QString &folder)
{
    return storageFolderKind(folder) == StorageFolder::Claim;
}

std::function<bool(const QString &)> &fileOpener()
{
    static std::function<bool(const QString &)> opener;
    return opener;
}

} // namespace

// ---- claim locks ----

bool LockClaim(const QString &claimDir, const QString &fileNumber)
{
    return lockClaimInSlot(1, claimDir, fileNumber);
}

bool LockCurrentClaim()
{
    return lockCurrentClaimInSlot(1);
}

void UnlockClaim()
{
    unlockSlot(lockSlot(1));
}

bool LockClaimSlot2(const QString &claimDir, const QString &fileNumber)
{
    return lockClaimInSlot(2, claimDir, fileNumber);
}

bool LockCurrentClaimSlot2()
{
    return lockCurrentClaimInSlot(2);
}

void UnlockClaimSlot2()
{
    unlockSlot(lockSlot(2));
}

QString LockoutFileName()
{
    return lockSlot(1).path;
}

// ---- shared root tables in use ----

QString GetTableLockUsers(orv::db::Table *table)
{
    QString out;
    if (!table)
        return out;
    for (const QString &user : orv::db::NetLocks::instance().tableUsers(table->filePath()))
        out += user + QLatin1Char(' ');
    return out;
}

int CheckRootTableFree(int kind, int purpose)
{
    static const char *const kTables[] = {"mtadds.DB",   "mtaction.DB", "rpttmpgr.DB", "mtadhocd.DB",
                                          "mtappt.DB",   "mtdiaryl.DB", "mtschdat.DB", "Custom.DB"};
    if (kind < 1 || kind > 8)
        return 2; // nothing to test: never report an unknown table as free
    return CheckRootTableNameFree(QLatin1String(kTables[kind - 1]), purpose);
}

int CheckRootTableNameFree(const QString &name, int purpose)
{
    {
        orv::db::Table exclusive(QLatin1String(kDataRootAlias), name);
        exclusive.setExclusive(true);
        try {
            exclusive.open();
            exclusive.close();
            return 0;
        } catch (const orv::Exception &) {
        }
    }
    // The holders are read without opening the table: an open of our own here would put
    // this workstation among the users that keep it busy.
    orv::db::Table table(QLatin1String(kDataRootAlias), name);
    QString users;
    try {
        users = GetTableLockUsers(&table);
    } catch (const orv::Exception &) {
    }
    QString tail;
    if (purpose == 1)
        tail = QStringLiteral("Cannot create archive to store, Please try later.");
    else if (purpose == 2)
        tail = QStringLiteral("Cannot unarchive to database directory, Please try later.");
    if (!tail.isEmpty())
        orv::Messages().messageDlg(QStringLiteral("Database table \"") + name.toUpper() + QStringLiteral("\" is in use by ")
                                       + QStringLiteral("\r\n") + users + QStringLiteral("\r\n") + tail,
                                   orv::MsgDlgType::Warning, orv::mbOK);
    return 2;
}

// ---- claim-folder file operations ----

void CopyFileOrRaise(const QString &source, const QString &target)
{
    const auto fail = [&source](const QString &why) {
        throw orv::EFileError(why + QStringLiteral(" : ") + LoadStr(15031) + source);
    };
    if (tableInUse(target))
        fail(inUseText());
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        fail(in.errorString());
    // Written beside the target and renamed over it: a reader never sees half a file and
    // a failed copy leaves the old target as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        fail(out.errorString());
    for (;;) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                fail(in.errorString());
            break;
        }
        if (out.write(chunk) != chunk.size())
            fail(out.errorString());
    }
    if (!out.commit())
        fail(out.errorString());
}

bool CopyEmptyClaimComponent(const QString &claimDir, const QString &mask)
{
    if (!findEntryNoCase(claimDir, changeFileExt(mask, QStringLiteral(".db"))).isEmpty())
        return true;
    const QString empty = ResolvePath(DataRoot(), QStringLiteral("EMPTY"));
    return copyFiles(
        empty, orv::db::filesByMask(empty, mask),
        [&claimDir](const QString &name) {
            return findEntryNoCase(claimDir, name).isEmpty() ? QDir(claimDir).filePath(name) : QString();
        },
        QStringLiteral("CopyEmptyClaimComponent Failed, ") + companyCall());
}

TNewClaimTables::TNewClaimTables(const QStringList &masks, const std::function<void(const QString &)> &prepare)
{
    const QString empty = ResolvePath(DataRoot(), QStringLiteral("EMPTY"));
    QStringList names;
    for (const QString &mask : masks)
        for (const QString &name : orv::db::filesByMask(empty, mask))
            if (!isNeverCopied(name) && !names.contains(name, Qt::CaseInsensitive))
                names << name;
    QString source = empty;
    QTemporaryDir scratch(QDir(QDir::tempPath()).filePath(QStringLiteral("newclaim.XXXXXX")));
    if (prepare) {
        if (!scratch.isValid())
            throw orv::EFileError(scratch.errorString() + QStringLiteral(" : ") + scratch.path());
        for (const QString &name : names)
            CopyFileOrRaise(QDir(empty).filePath(name), QDir(scratch.path()).filePath(name));
        prepare(scratch.path());
        source = scratch.path();
    }
    for (const QString &name : names) {
        QFile file(QDir(source).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw orv::EFileError(file.errorString() + QStringLiteral(" : ") + LoadStr(15031) + file.fileName());
        m_files.append({name, file.readAll()});
        if (file.error() != QFileDevice::NoError)
            throw orv::EFileError(file.errorString() + QStringLiteral(" : ") + LoadStr(15031) + file.fileName());
    }
    if (prepare)
        for (const QString &name : names)
            if (isTableFile(name))
                orv::db::deleteTable(scratch.path(), name); // lets go of the engine's connection
}

void TNewClaimTables::WriteInto(const QString &claimDir) const
{
    // The folder is new and nobody else knows it yet: the files are written in place.
    for (const auto &[name, contents] : m_files) {
        const QString path = QDir(claimDir).filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            throw orv::EFileError(why + QStringLiteral(" : ") + LoadStr(15031) + name);
        }
        const char *data = contents.constData();
        qint64 left = contents.size();
        while (left > 0) {
            const ssize_t put = ::write(fd, data, size_t(left));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                const QString why = QString::fromLocal8Bit(put < 0 ? std::strerror(errno) : "short write");
                ::close(fd);
                throw orv::EFileError(why + QStringLiteral(" : ") + LoadStr(15031) + name);
            }
            data += put;
            left -= put;
        }
        if (::close(fd) != 0) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            throw orv::EFileError(why + QStringLiteral(" : ") + LoadStr(15031) + name);
        }
    }
}

void MakeClaimFoldersDurable(const QStringList &claimDirs)
{
    struct Open {
        int fd;
        QString path;
    };
    QList<Open> files, folders;
    const auto closeAll = [&] {
        for (const QList<Open> *list : {&files, &folders})
            for (const Open &o : *list)
                ::close(o.fd);
        files.clear();
        folders.clear();
    };
    const auto fail = [&](const QString &path) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        closeAll();
        throw orv::EFileError(why + QStringLiteral(" : ") + path);
    };
    const auto openFolder = [&](const QString &path) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            fail(path);
        folders << Open{fd, path};
    };
    QStringList parents;
    for (const QString &dir : claimDirs) {
        for (const QFileInfo &entry : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
            const int fd = ::open(QFile::encodeName(entry.filePath()).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                fail(entry.filePath());
            files << Open{fd, entry.filePath()};
            // Starts the writing of every file first, so that the waits below find it
            // done and the file system records the new files in one go, not one by one.
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        }
        openFolder(dir);
        const QString parent = QFileInfo(dir).absolutePath();
        if (!parents.contains(parent))
            parents << parent;
    }
    for (const QString &parent : std::as_const(parents))
        openFolder(parent);
    for (const Open &o : std::as_const(files))
        if (::fdatasync(o.fd) != 0)
            fail(o.path);
    for (const Open &o : std::as_const(folders))
        if (::fsync(o.fd) != 0)
            fail(o.path);
    closeAll();
}

bool CopyClaimComponent(const QString &sourceDir, const QString &targetDir, const QString &mask)
{
    return copyFiles(
        sourceDir, orv::db::filesByMask(sourceDir, mask),
        [&targetDir](const QString &name) { return entryIn(targetDir, name); },
        QStringLiteral("Coy Claim Component Failed"));
}

bool MoveClaimComponent(const QString &sourceDir, const QString &targetDir, const QString &mask)
{
    if (!QFileInfo(targetDir).isDir()) {
        errorBox(LoadStr(15074).replace(QLatin1String("%s"), targetDir.toLower()));
        return false;
    }
    // Two folders on one file system: a rename moves the file.
    struct stat sourceStat {}, targetStat {};
    const bool sameVolume = ::stat(QFile::encodeName(sourceDir).constData(), &sourceStat) == 0
                            && ::stat(QFile::encodeName(targetDir).constData(), &targetStat) == 0
                            && sourceStat.st_dev == targetStat.st_dev;
    for (const QString &name : orv::db::filesByMask(sourceDir, mask)) {
        if (name.compare(QLatin1String("LOCKOUT.TXT"), Qt::CaseInsensitive) == 0)
            continue;
        const QString from = QDir(sourceDir).filePath(name);
        const QString to = entryIn(targetDir, name);
        const QString couldNotCopy = LoadStr(15073).replace(QLatin1String("%s to %s"), from + QStringLiteral(" to ") + to);
        if (sameVolume) {
            QFile file(from);
            const bool moved = !tableInUse(from) && file.rename(to);
            if (!moved) {
                errorBox(couldNotCopy + QStringLiteral("\r\n") + (file.error() == QFileDevice::NoError ? inUseText() : file.errorString()));
                return false;
            }
            continue;
        }
        try {
            if (tableInUse(from))
                throw orv::EFileError(inUseText());
            CopyFileOrRaise(from, to);
            QFile file(from);
            if (!file.remove())
                throw orv::EFileError(file.errorString());
        } catch (const orv::Exception &e) {
            errorBox(e.message() + QStringLiteral("\r\n") + couldNotCopy);
            return false;
        }
    }
    return true;
}

bool MakeTempEmptyCopy(const QString &targetDir, const QString &templateName, const QString &newName)
{
    return makeTempCopy(QStringLiteral("empty"), targetDir, templateName, newName, QStringLiteral("MakeTempEmptyCopy"));
}

bool MakeTempSetupCopy(const QString &targetDir, const QString &templateName, const QString &newName)
{
    return makeTempCopy(QStringLiteral("newsetup"), targetDir, templateName, newName, QStringLiteral("MakeTempSetupCopy"));
}

bool DeleteFilesByMask(const QString &folder, const QString &mask)
{
    return orv::db::deleteFilesByMask(folder, mask);
}

void DeleteClaimFolder()
{
    const QString folder = GetClaimDir();
    if (!isClaimFolder(folder)) {
        errorBox(QStringLiteral("Path Invalid for Delete, ") + companyCall());
        return;
    }
    orv::db::deleteFilesByMask(folder, QStringLiteral("*"));
    QDir().rmdir(folder);
}

QString MakeTempFileName()
{
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("KVWXXXXXX")));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

bool IsFolderEmpty(const QString &folder)
{
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void OpenFirstMatchingFile(const QString &folder, const QString &mask)
{
    const QStringList names = orv::db::filesByMask(folder, mask);
    if (names.isEmpty())
        return;
    const QString file = QDir(folder).filePath(names.first());
    if (fileOpener())
        fileOpener()(file);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void SetClaimFileOpener(std::function<bool(const QString &file)> opener)
{
    fileOpener() = std::move(opener);
}

// ---- deferred folder deletion ----

void DeferFolderDelete(const QString &folder)
{
    if (!orv::db::tableExists(QLatin1String(kDataRootAlias), QStringLiteral("deldir"))) {
        try {
            orv::db::createTable(QLatin1String(kDataRootAlias), QStringLiteral("deldir"),
                                 currentLayout(SchemaGroup::Root, *findSchema(SchemaGroup::Root, QStringLiteral("DELDIR"))));
        } catch (const orv::Exception &) {
            // Another program may have made it a moment ago; opening it tells.
        }
    }
    orv::db::Table table(QLatin1String(kDataRootAlias), QStringLiteral("deldir"));
    if (SafeOpen(&table, 999) || SafeAppend(&table, 999))
        orv::SilentAbort();
    table.fieldByName(QStringLiteral("Directory"))->setAsString(folder);
    if (SafePost(&table, 999) || SafeClose(&table, 999))
        orv::SilentAbort();
}

void RemoveFolderOrDefer(const QString &folder)
{
    // Claim folders, and drawers once their claims have gone; files are never removed.
    if (!QFileInfo(folder).isDir() || storageFolderKind(folder) == StorageFolder::Other)
        return;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries)
        if (!e.isDir() || e.isSymLink() || !IsFolderEmpty(e.filePath()))
            return;
    if (!QDir().rmdir(folder))
        DeferFolderDelete(folder);
}

void RemoveNewClaimFolder(const QString &folder)
{
    if (folder.isEmpty() || !IsClaimStoragePath(folder))
        return;
    if (!QDir(folder).removeRecursively())
        orv::IgnoringFailures([&folder] { RemoveFolderOrDefer(folder); });
}

void MarkImportUnfinished(const QString &claimDir)
{
    QFile marker(QDir(claimDir).filePath(QLatin1String(kUnfinishedImportMarker)));
    if (!marker.open(QIODevice::WriteOnly))
        throw orv::EFileError(QStringLiteral("The import marker cannot be written in ") + claimDir);
    marker.close();
    orv::db::syncFolder(claimDir);
}

void MarkImportFinished(const QString &claimDir)
{
    const QString marker = QDir(claimDir).filePath(QLatin1String(kUnfinishedImportMarker));
    if (QFileInfo::exists(marker) && !QFile::remove(marker))
        throw orv::EFileError(QStringLiteral("The import marker cannot be removed from ") + claimDir);
    orv::db::syncFolder(claimDir);
}

namespace {

// The tables an unfinished change keeps aside, in a hidden folder of the claim folder that
// the claim's file masks and table lists never see.
const QString kKeptFolder = QStringLiteral(".kept-tables");
// Written once every kept table is whole and durable; removed when the change stands.
const QString kKeptMarker = QStringLiteral("unfinished.txt");
// The claim's row of the data root's claims table.
const QString kKeptClaimRow = QStringLiteral("DataRootClaim.db");

QStringList claimTableFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
}

} // namespace

void KeepClaimTablesAside(const QString &claimDir, int claimId)
{
    const QDir kept(QDir(claimDir).filePath(kKeptFolder));
    if (QFileInfo::exists(kept.filePath(kKeptMarker)))
        throw orv::EFileError(QStringLiteral("An earlier change of the claim could not be put back: ") + claimDir);
    if (kept.exists() && !QDir(kept).removeRecursively())
        throw orv::EFileError(QStringLiteral("The kept tables cannot be removed from ") + claimDir);
    if (!QDir().mkpath(kept.path()))
        throw orv::EFileError(QStringLiteral("The tables cannot be kept aside in ") + claimDir);
    for (const QString &name : claimTableFiles(claimDir)) {
        orv::db::copyTable(claimDir, name, kept.path(), name);
        orv::db::syncFile(kept.filePath(name));
    }
    {
        orv::db::Table root(QLatin1String(kDataRootAlias), QStringLiteral("Claims.db"));
        root.setReadOnly(true);
        root.open();
        if (root.locate(QStringLiteral("ClaimID"), {claimId})) {
            orv::db::makeEmptyCopy(QLatin1String(kDataRootAlias), QStringLiteral("Claims.db"), kept.path(), kKeptClaimRow);
            orv::db::Table row(kept.path(), kKeptClaimRow);
            row.open();
            row.append();
            CopyRecordFields(&root, &row);
            row.post();
        }
    }
    if (QFileInfo::exists(kept.filePath(kKeptClaimRow)))
        orv::db::syncFile(kept.filePath(kKeptClaimRow));
    orv::db::syncFolder(kept.path());
    QFile marker(kept.filePath(kKeptMarker));
    if (!marker.open(QIODevice::WriteOnly) || !marker.flush() || ::fsync(marker.handle()) != 0)
        throw orv::EFileError(QStringLiteral("The tables cannot be kept aside in ") + claimDir);
    marker.close();
    orv::db::syncFolder(kept.path());
}

void DropKeptClaimTables(const QString &claimDir)
{
    const QDir kept(QDir(claimDir).filePath(kKeptFolder));
    const QString marker = kept.filePath(kKeptMarker);
    if (QFileInfo::exists(marker) && !QFile::remove(marker))
        throw orv::EFileError(QStringLiteral("The change of the claim cannot be completed: ") + claimDir);
    orv::db::syncFolder(kept.path());
    QDir(kept).removeRecursively();
    orv::db::syncFolder(claimDir);
}

bool PutBackKeptClaimTables(const QString &claimDir)
{
    const QDir kept(QDir(claimDir).filePath(kKeptFolder));
    if (!kept.exists())
        return false;
    // A putting back that was itself cut short completes first.
    orv::db::finishFileReplacement(claimDir);
    if (!QFileInfo::exists(kept.filePath(kKeptMarker))) {
        QDir(kept).removeRecursively();
        return false;
    }
    if (QFileInfo::exists(kept.filePath(kKeptClaimRow))) {
        orv::db::Table row(kept.path(), kKeptClaimRow);
        row.setReadOnly(true);
        row.open();
        orv::db::Table root(QLatin1String(kDataRootAlias), QStringLiteral("Claims.db"));
        root.open();
        if (!row.isEmpty() && root.locate(QStringLiteral("ClaimID"), {row.fieldByName(QStringLiteral("ClaimID"))->value()})) {
            root.edit();
            CopyRecordFields(&row, &root);
            root.post();
        }
    }
    // The kept tables are copied beside their places and put in as one unit; the kept
    // ones stay until the marker goes, so a kill here only means doing it again.
    QStringList tables = claimTableFiles(kept.path());
    tables.removeAll(kKeptClaimRow);
    QList<std::pair<QString, QString>> staged;
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    for (const QString &name : tables) {
        const QString existing = findEntryNoCase(claimDir, name);
        const QString final = existing.isEmpty() ? name : QFileInfo(existing).fileName();
        const QString temp = QDir(claimDir).filePath(orv::db::stagedFileName(final, tag));
        QFile::remove(temp);
        if (!QFile::copy(kept.filePath(name), temp))
            throw orv::EFileError(QStringLiteral("The kept table %1 cannot be put back in %2").arg(name, claimDir));
        staged.append({QFileInfo(temp).fileName(), final});
    }
    orv::db::replaceFilesAsOneUnit(claimDir, staged);
    // Tables that the change made go.
    for (const QString &name : claimTableFiles(claimDir)) {
        const bool wasThere = std::any_of(tables.begin(), tables.end(),
                                          [&name](const QString &t) { return t.compare(name, Qt::CaseInsensitive) == 0; });
        if (!wasThere)
            orv::db::deleteTable(claimDir, name);
    }
    if (!QFile::remove(kept.filePath(kKeptMarker)))
        throw orv::EFileError(QStringLiteral("The change of the claim cannot be put back: ") + claimDir);
    orv::db::syncFolder(kept.path());
    QDir(kept).removeRecursively();
    orv::db::syncFolder(claimDir);
    return true;
}

void PurgeDeferredFolders()
{
    if (!orv::db::tableExists(QLatin1String(kDataRootAlias), QStringLiteral("deldir")))
        return;
    orv::db::Table table(QLatin1String(kDataRootAlias), QStringLiteral("deldir"));
    if (SafeOpen(&table, 999))
        return;
    table.first();
    while (!table.eof()) {
        const QString folder = table.fieldByName(QStringLiteral("Directory"))->asString();
        // A row naming anything but a claim folder or a drawer is forgotten, never acted on;
        // only folders that hold nothing but empty folders are removed.
        const bool gone = !QFileInfo(folder).isDir() || storageFolderKind(folder) == StorageFolder::Other
                          || removeEmptyTree(folder);
        if (!gone) {
            table.next();
            continue;
        }
        if (SafeDelete(&table, 999))
            break;
    }
    SafeClose(&table, 999);
}
