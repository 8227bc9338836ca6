#pragma once
// Byte-range locks on lock files (Linux open-file-description locks). The operating
// system drops them when the holding process ends, so a crashed program never leaves a
// lock behind; the mere existence of a lock file means nothing.

#include <QString>

#include <memory>

namespace orv {

class LockFile;

class FileLock {
public:
    enum class Mode { Shared, Exclusive };

    FileLock() = default;
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock();

    // Tries once to lock `length` bytes from `start` (0 = to the end of any file) of the
    // lock file at `path`, creating the file when missing. The result is unlocked when
    // someone else holds a conflicting lock.
    static FileLock tryLock(const QString &path, Mode mode, qint64 start = 0, qint64 length = 0);
    // The same on a lock file kept open (see LockFile): the lock is let go by unlocking
    // its range, and the file stays open for the next one.
    static FileLock tryLock(const std::shared_ptr<const LockFile> &file, Mode mode, qint64 start, qint64 length);

    // Tries once to lock the whole lock file at `path` exclusively when the file is one
    // that its holder deletes as it lets go: the lock is kept only when the path still
    // names the locked file afterwards (otherwise the holder deleted it meanwhile and the
    // new file is tried). `holder` (when not empty) is written into the file, so that
    // messages can name who holds it.
    static FileLock tryLockDeletable(const QString &path, const QByteArray &holder = QByteArray());
    // Waits up to `timeoutMs` milliseconds for the lock (negative: forever).
    static FileLock lock(const QString &path, Mode mode, int timeoutMs, qint64 start = 0,
                         qint64 length = 0);

    // True when another holder (another process, or another lock object of this one)
    // has a lock that conflicts with `mode` on the range. A missing file is held by nobody
    // and is not made.
    static bool isLockedByOther(const QString &path, Mode mode, qint64 start = 0, qint64 length = 0);

    // Opens a file of the locks (a lock file, or the names written beside locks) for
    // reading and writing, creating it when missing, readable by the owner and the owner's
    // group only. The caller closes the descriptor; -1 when it cannot be opened.
    static int openFile(const QString &path);

    bool isLocked() const noexcept { return m_fd >= 0; }
    explicit operator bool() const noexcept { return isLocked(); }
    void unlock();

private:
    int m_fd = -1;
    // The kept file whose descriptor m_fd is (not this lock's own), and the locked range.
    std::shared_ptr<const LockFile> m_kept;
    qint64 m_start = 0, m_length = 0;
};

// A lock file held open for many short locks of distinct ranges, one after another (the
// row locks of one dataset), so that each lock costs no opening and closing of the file.
// Its locks are of one holder: they never conflict with each other, and unlocking one
// range lets go of whatever this file held there, so a range is locked through it at
// most once at a time. Other holders (other processes, other LockFiles and FileLocks of
// this one) conflict with them as with any lock.
class LockFile {
public:
    // Opens the lock file at `path` as FileLock::openFile does; null when it cannot.
    static std::shared_ptr<const LockFile> open(const QString &path);
    ~LockFile();
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    const QString &path() const { return m_path; }
    // True while `path()` still names this file: a lock on a file that was deleted (its
    // folder cleaned away) and made anew would be seen by nobody.
    bool isStillAtPath() const;

private:
    LockFile(int fd, QString path);
    friend class FileLock;

    int m_fd;
    QString m_path;
    QByteArray m_native;
    quint64 m_device = 0, m_inode = 0;
};

} // namespace orv
