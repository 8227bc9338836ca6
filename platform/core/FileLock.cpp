#include "platform/core/FileLock.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

// Lock files are for the installation's users (the owner and the owner's group), whatever
// the umask; nobody else may read the names written in them or hold their locks.
constexpr mode_t kLockFileMode = 0660;

} // namespace

int FileLock::openFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kLockFileMode);
        if (fd >= 0) {
            ::fchmod(fd, kLockFileMode);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
        fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                continue; // its holder deleted it a moment ago
            return -1;
        }
        // One that an earlier version left open to everyone is closed to others.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && (st.st_mode & 0007) && st.st_uid == ::geteuid())
            ::fchmod(fd, st.st_mode & 0770);
        return fd;
    }
    return -1;
}

namespace {

struct flock makeLock(FileLock::Mode mode, qint64 start, qint64 length)
{
    struct flock fl {};
    fl.l_type = mode == FileLock::Mode::Exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;
    return fl;
}

} // namespace

FileLock::FileLock(FileLock &&other) noexcept
    : m_fd(other.m_fd), m_kept(std::move(other.m_kept)), m_start(other.m_start), m_length(other.m_length)
{
    other.m_fd = -1;
}

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        unlock();
        m_fd = other.m_fd;
        m_kept = std::move(other.m_kept);
        m_start = other.m_start;
        m_length = other.m_length;
        other.m_fd = -1;
    }
    return *this;
}

FileLock::~FileLock() { unlock(); }

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    if (m_kept) {
        // The file stays open for its other locks: only this range is let go.
        struct flock fl = makeLock(Mode::Shared, m_start, m_length);
        fl.l_type = F_UNLCK;
        ::fcntl(m_fd, F_OFD_SETLK, &fl);
        m_kept.reset();
    } else {
        ::close(m_fd); // closing the description releases its locks
    }
    m_fd = -1;
}

FileLock FileLock::tryLock(const QString &path, Mode mode, qint64 start, qint64 length)
{
    FileLock result;
    const int fd = openFile(path);
    if (fd < 0)
        return result;
    struct flock fl = makeLock(mode, start, length);
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        ::close(fd);
        return result;
    }
    result.m_fd = fd;
    return result;
}

FileLock FileLock::tryLock(const std::shared_ptr<const LockFile> &file, Mode mode, qint64 start, qint64 length)
{
    FileLock result;
    if (!file)
        return result;
    struct flock fl = makeLock(mode, start, length);
    if (::fcntl(file->m_fd, F_OFD_SETLK, &fl) != 0)
        return result;
    result.m_fd = file->m_fd;
    result.m_kept = file;
    result.m_start = start;
    result.m_length = length;
    return result;
}

LockFile::LockFile(int fd, QString path) : m_fd(fd), m_path(std::move(path)), m_native(QFile::encodeName(m_path))
{
    struct stat st {};
    if (::fstat(m_fd, &st) == 0) {
        m_device = st.st_dev;
        m_inode = st.st_ino;
    }
}

LockFile::~LockFile()
{
    ::close(m_fd);
}

std::shared_ptr<const LockFile> LockFile::open(const QString &path)
{
    const int fd = FileLock::openFile(path);
    if (fd < 0)
        return nullptr;
    return std::shared_ptr<const LockFile>(new LockFile(fd, path));
}

bool LockFile::isStillAtPath() const
{
    struct stat st {};
    return ::stat(m_native.constData(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode;
}

FileLock FileLock::tryLockDeletable(const QString &path, const QByteArray &holder)
{
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < 50; ++attempt) {
        FileLock lock = tryLock(path, Mode::Exclusive);
        if (!lock)
            return lock;
        struct stat locked {}, named {};
        if (::fstat(lock.m_fd, &locked) != 0)
            return FileLock();
        // A deleted file never gets its name back, so the same device and inode mean that
        // the lock is on the file the path names.
        if (::stat(native.constData(), &named) != 0 || locked.st_dev != named.st_dev || locked.st_ino != named.st_ino)
            continue;
        if (!holder.isEmpty() && ::ftruncate(lock.m_fd, 0) == 0)
            (void)!::pwrite(lock.m_fd, holder.constData(), size_t(holder.size()), 0);
        return lock;
    }
    return FileLock();
}

FileLock FileLock::lock(const QString &path, Mode mode, int timeoutMs, qint64 start, qint64 length)
{
    int waited = 0;
    int pause = 2;
    for (;;) {
        FileLock l = tryLock(path, mode, start, length);
        if (l || (timeoutMs >= 0 && waited >= timeoutMs))
            return l;
        QThread::msleep(static_cast<unsigned long>(pause));
        waited += pause;
        pause = std::min(pause * 2, 25);
    }
}

bool FileLock::isLockedByOther(const QString &path, Mode mode, qint64 start, qint64 length)
{
    // Asking makes nothing: a lock file that does not exist is held by nobody. (A test of
    // a lock needs no write access to the file.)
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl = makeLock(mode, start, length);
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

} // namespace orv
