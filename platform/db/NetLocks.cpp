#include "platform/db/NetLocks.h"

#include "platform/core/Errors.h"
#include "platform/core/PrivateFiles.h"
#include "platform/db/DbErrors.h"
#include "platform/db/ScratchFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <mutex>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace orv::db {

namespace {

constexpr int kNameWidth = 64;

// A table's identity for locking: its path below the data root (the network folder's
// parent) without regard to case, so that workstations that mount the share at
// different places agree; tables elsewhere are known by their absolute path.
QString lockKey(const QString &netDir, const QString &tablePath)
{
    const QFileInfo fi(tablePath);
    // A table not made yet takes the key it will have once made (its folder's real path).
    const QFileInfo folder(fi.absolutePath());
    QString path = fi.exists()       ? fi.canonicalFilePath()
                   : folder.exists() ? folder.canonicalFilePath() + QLatin1Char('/') + fi.fileName()
                                     : fi.absoluteFilePath();
    if (!netDir.isEmpty()) {
        const QFileInfo root(QFileInfo(netDir).absolutePath());
        const QString rootPath = root.exists() ? root.canonicalFilePath() : root.absoluteFilePath();
        if (path.startsWith(rootPath + QLatin1Char('/'), Qt::CaseInsensitive))
            path = path.mid(rootPath.size() + 1);
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(path.toLower().toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

QString systemUserName()
{
    if (const passwd *pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    const QString env = qEnvironmentVariable("USER");
    return env.isEmpty() ? QStringLiteral("user") : env;
}

NetLocks &NetLocks::instance()
{
    static NetLocks locks;
    return locks;
}

QString NetLocks::usersFile() const
{
    return QDir(m_netDir).filePath(QStringLiteral("ORVUSERS.LCK"));
}

QString NetLocks::namesFile() const
{
    return QDir(m_netDir).filePath(QStringLiteral("ORVUSERS.NAM"));
}

void NetLocks::attach(const QString &netDir, const QString &userName)
{
    const QString abs = QDir(netDir).absolutePath();
    if (m_entry >= 0 && abs == m_netDir) {
        setUserName(userName);
        return;
    }
    detach();
    if (!QDir().mkpath(abs) || !QDir().mkpath(QDir(abs).filePath(QStringLiteral("locks"))))
        throw EFileError(QStringLiteral("Cannot make the network folder %1").arg(abs));
    m_netDir = abs;
    m_userName = userName;
    for (int k = 0; k < kMaxPrograms; ++k) {
        FileLock l = FileLock::tryLock(usersFile(), FileLock::Mode::Exclusive, k, 1);
        if (l) {
            m_entryLock = std::move(l);
            m_entry = k;
            writeName();
            return;
        }
    }
    m_netDir.clear();
    throw EFileError(QStringLiteral("Too many programs are using %1").arg(abs));
}

void NetLocks::detach()
{
    m_entryLock.unlock();
    m_entry = -1;
    m_netDir.clear();
}

void NetLocks::setUserName(const QString &userName)
{
    m_userName = userName;
    if (m_entry >= 0)
        writeName();
}

void NetLocks::writeName()
{
    QByteArray rec = m_userName.toUtf8().left(kNameWidth);
    rec.append(QByteArray(kNameWidth - rec.size(), '\0'));
    const int fd = FileLock::openFile(namesFile());
    if (fd < 0)
        return;
    // One fixed-width record per entry: writers of other entries never touch these bytes.
    [[maybe_unused]] const ssize_t n = ::pwrite(fd, rec.constData(), size_t(rec.size()), off_t(m_entry) * kNameWidth);
    ::close(fd);
}

QString NetLocks::readName(int entry) const
{
    QFile f(namesFile());
    if (!f.open(QIODevice::ReadOnly) || !f.seek(qint64(entry) * kNameWidth))
        return QString();
    QByteArray rec = f.read(kNameWidth);
    const int nul = rec.indexOf('\0');
    if (nul >= 0)
        rec.truncate(nul);
    return QString::fromUtf8(rec);
}

QStringList NetLocks::netUserNames() const
{
    QStringList out;
    if (m_netDir.isEmpty())
        return out;
    for (int k = 0; k < kMaxPrograms; ++k)
        if (k == m_entry || FileLock::isLockedByOther(usersFile(), FileLock::Mode::Exclusive, k, 1))
            out << (k == m_entry ? m_userName : readName(k));
    return out;
}

namespace {

// The lock files of tables that exist, by network folder and table path: every edit of a
// row asks for its table's lock file, and working it out (the real path, the key, the
// folder) cost more than the edit's own write.
struct LockFileCache {
    std::mutex mutex;
    QHash<QString, QHash<QString, QString>> files;
};

LockFileCache &lockFileCache()
{
    static LockFileCache cache;
    return cache;
}

QString lockFolder(const QString &netDir)
{
    return netDir.isEmpty() ? QDir::tempPath() + QStringLiteral("/orv-locks-%1").arg(::geteuid())
                            : QDir(netDir).filePath(QStringLiteral("locks"));
}

// Makes the lock folder when missing. Without a network folder it lies in the temporary
// folder every user shares: it is the user's own then, open to nobody else, or refused
// (EFileError), so that no other user can make it first or take its locks.
void makeLockFolder(const QString &netDir, const QString &dir)
{
    if (netDir.isEmpty())
        MakePrivateFolder(dir);
    else
        QDir().mkpath(dir);
}

// The lock on a byte of the table's lock file. The lock folder may have been removed (a
// cleaned temporary folder) since the file's name was kept: it is made again and the lock
// tried once more.
FileLock tryLockFor(const NetLocks &locks, const QString &tablePath, FileLock::Mode mode, qint64 start)
{
    const QString file = locks.lockFileFor(tablePath);
    FileLock l = FileLock::tryLock(file, mode, start, 1);
    const QString folder = QFileInfo(file).absolutePath();
    if (!l && !QFileInfo::exists(folder)) {
        makeLockFolder(locks.netDir(), folder);
        l = FileLock::tryLock(file, mode, start, 1);
    }
    return l;
}

} // namespace

QString NetLocks::lockFileFor(const QString &tablePath) const
{
    LockFileCache &cache = lockFileCache();
    {
        const std::lock_guard guard(cache.mutex);
        const auto mine = cache.files.constFind(m_netDir);
        if (mine != cache.files.constEnd()) {
            const auto known = mine->constFind(tablePath);
            if (known != mine->constEnd())
                return known.value();
        }
    }
    const QString dir = lockFolder(m_netDir);
    makeLockFolder(m_netDir, dir);
    const QString file = QDir(dir).filePath(lockKey(m_netDir, tablePath) + QStringLiteral(".lck"));
    // A table not made yet gets another key once it is made.
    if (QFileInfo::exists(tablePath)) {
        const std::lock_guard guard(cache.mutex);
        cache.files[m_netDir].insert(tablePath, file);
    }
    return file;
}

QStringList NetLocks::tableUsers(const QString &tablePath) const
{
    QStringList out;
    if (m_netDir.isEmpty())
        return out;
    const QString lock = lockFileFor(tablePath);
    for (int k = 0; k < kMaxPrograms; ++k) {
        if (!FileLock::isLockedByOther(lock, FileLock::Mode::Exclusive, 1 + k, 1))
            continue;
        const QString name = k == m_entry ? m_userName : readName(k);
        if (!out.contains(name))
            out << name;
    }
    return out;
}

bool NetLocks::tableInUse(const QString &tablePath) const
{
    if (ScratchFolder::holds(tablePath))
        return false;
    return FileLock::isLockedByOther(lockFileFor(tablePath), FileLock::Mode::Exclusive, 0, 1);
}

NetLocks::OpenLock NetLocks::openTable(const QString &tablePath, bool exclusive) const
{
    OpenLock l;
    // Nobody else knows a scratch folder's tables.
    if (ScratchFolder::holds(tablePath))
        return l;
    l.open = tryLockFor(*this, tablePath, exclusive ? FileLock::Mode::Exclusive : FileLock::Mode::Shared, 0);
    const QString lock = lockFileFor(tablePath);
    if (!l.open)
        throw EDBEngineError(QStringLiteral("Table is busy: %1").arg(QFileInfo(tablePath).fileName()), ErrLocked);
    if (m_entry >= 0)
        l.user = FileLock::tryLock(lock, FileLock::Mode::Shared, 1 + m_entry, 1);
    return l;
}

FileLock NetLocks::lockRecord(const QString &tablePath, qint64 row, std::shared_ptr<const LockFile> &file) const
{
    if (ScratchFolder::holds(tablePath))
        return FileLock();
    const QString path = lockFileFor(tablePath);
    if (!file || file->path() != path || !file->isStillAtPath()) {
        file = LockFile::open(path);
        const QString folder = QFileInfo(path).absolutePath();
        if (!file && !QFileInfo::exists(folder)) {
            makeLockFolder(m_netDir, folder);
            file = LockFile::open(path);
        }
    }
    FileLock l = FileLock::tryLock(file, FileLock::Mode::Exclusive, kRecordBase + row, 1);
    if (!l)
        throw EDBEngineError(QStringLiteral("Record locked by another user."), ErrLocked);
    return l;
}

} // namespace orv::db
