/*
 * Writes files and makes folders with fixed permissions, and finds the programs' configuration
 * files. Folder checks and permission changes work on an open descriptor, so what was checked is
 * also what gets changed, even if the path is replaced meanwhile. FindConfigFile() searches the
 * folders given by UserConfigFolder() and SystemConfigFolders(), the first of which goes through
 * MakePrivateFolder(). Most failures surface as EFileError, while RestrictPermissions() reports
 * them by its result.
 */
#include "platform/core/PrivateFiles.h"

#include "platform/core/Errors.h"

#include <QMutex>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

void WriteFileReplacing(const QString &path, const QByteArray &data, QFile::Permissions permissions)
{
    // A new file made with O_EXCL under a name of its own beside `path` and renamed over
    // it: a rename replaces a link instead of writing where it points (as QSaveFile does).
    const QFileInfo target(path);
    // The temporary file must lie in the target's own folder, since a rename cannot cross file
    // systems. For b.ini the name starts with ".b.ini." and the X's are filled in.
    QTemporaryFile file(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    auto failure = [&](const QString &reason) {
        return EFileError(QStringLiteral("Cannot write %1: %2").arg(path, reason));
    };
    if (!file.open())
        throw failure(file.errorString());
    if (file.write(data) != data.size() || !file.flush())
        throw failure(file.errorString().isEmpty() ? QStringLiteral("the disk is full") : file.errorString());
    // Data and permissions are settled before the rename, so the final name does not appear with
    // unsynced contents or other access rights.
    if (::fsync(file.handle()) != 0 || !file.setPermissions(permissions))
        throw failure(systemError(errno));
    file.close();
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw failure(systemError(errno));
    // Given up only after the rename, so that any throw above leaves the destructor to delete the
    // temporary file.
    file.setAutoRemove(false);
}

void MakePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // EEXIST says only that something has this name; the open below then refuses a plain file
    // (O_DIRECTORY) or a link (O_NOFOLLOW).
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw EFileError(QStringLiteral("Could not make the folder %1: %2").arg(path, systemError(errno)));
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw EFileError(QStringLiteral("Could not make the folder %1: %2").arg(path, systemError(errno)));
    struct stat st {};
    const bool ours = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
    // Also narrows a folder that already existed, for example from 0755 to 0700.
    const bool closed = ours && ::fchmod(fd, 0700) == 0;
    ::close(fd);
    if (!closed)
        throw EFileError(QStringLiteral("Could not make the folder %1 private to its user").arg(path));
}

void MakeSharedFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    auto failure = [&](const QString &reason) {
        return EFileError(QStringLiteral("Could not make the shared folder %1: %2").arg(path, reason));
    };
    // Made closed at first; group access and the sticky bit then arrive together in one fchmod().
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw failure(systemError(errno));
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw failure(errno == ELOOP || errno == ENOTDIR ? QStringLiteral("it is not a folder") : systemError(errno));
    struct stat st {};
    // Failures are collected here and thrown after the descriptor is closed.
    QString reason;
    if (::fstat(fd, &st) != 0)
        reason = systemError(errno);
    else if (st.st_uid == ::geteuid()) {
        // Adds bits and takes none away: 0700 becomes 01770, and 0755 becomes 01775.
        const mode_t wanted = (st.st_mode & 07777) | S_ISVTX | 0770;
        if ((st.st_mode & 07777) != wanted && ::fchmod(fd, wanted) != 0)
            reason = systemError(errno);
    } else if (!(st.st_mode & S_ISVTX))
        reason = QStringLiteral("its files can be replaced by any user who may write in it (it lacks the sticky bit)");
    ::close(fd);
    if (!reason.isEmpty())
        throw failure(reason);
}

QString UserConfigFolder()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir(QDir::homePath()).filePath(QStringLiteral(".config"));
    // Makes missing parents too, which the single mkdir() in MakePrivateFolder() would not.
    if (!QDir().mkpath(base))
        throw EFileError(QStringLiteral("Could not make the folder %1").arg(base));
    const QString folder = QDir(base).filePath(QStringLiteral("orvane"));
    MakePrivateFolder(folder);
    return folder;
}

QStringList SystemConfigFolders()
{
    QStringList folders;
    const QString dirs = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_DIRS"));
    // "/a:rel::/b/" gives /a/orvane and /b/orvane; relative and empty entries are dropped, and if
    // nothing remains the default below applies.
    for (const QString &dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            folders << QDir(QDir::cleanPath(dir)).filePath(QStringLiteral("orvane"));
    if (folders.isEmpty())
        folders << QStringLiteral("/etc/xdg/orvane");
    return folders;
}

QString FindConfigFile(const QString &name, const QString &programDir)
{
    QStringList folders;
    // The lookup also creates the user's folder when it is missing; if that fails, the search goes
    // on with the others.
    try {
        folders << UserConfigFolder();
    } catch (const EFileError &) {
    }
    folders << SystemConfigFolders();
    if (!programDir.isEmpty())
        folders << programDir;
    // Folder order outranks spelling: a name differing in case in an earlier folder wins over an
    // exact match in a later one.
    for (const QString &folder : folders) {
        const QDir dir(folder);
        if (QFileInfo(dir.filePath(name)).isFile())
            return dir.filePath(name);
        // Name filters match without regard to case; the names asked for hold no wildcard.
        const QStringList found = dir.entryList({name}, QDir::Files | QDir::Hidden | QDir::System);
        if (!found.isEmpty())
            return dir.filePath(found.first());
    }
    return QString();
}

bool RestrictPermissions(const QString &path, QFile::Permissions allowed)
{
    // O_NONBLOCK keeps the open from hanging on a named pipe.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    // Anything but a regular file is left unchanged and counts as success.
    if (ok && S_ISREG(st.st_mode)) {
        mode_t keep = 0;
        const std::pair<QFile::Permission, mode_t> bits[] = {
            {QFile::ReadOwner, S_IRUSR}, {QFile::WriteOwner, S_IWUSR}, {QFile::ExeOwner, S_IXUSR},
            {QFile::ReadGroup, S_IRGRP}, {QFile::WriteGroup, S_IWGRP}, {QFile::ExeGroup, S_IXGRP},
            {QFile::ReadOther, S_IROTH}, {QFile::WriteOther, S_IWOTH}, {QFile::ExeOther, S_IXOTH}};
        for (const auto &[permission, bit] : bits)
            if (allowed.testFlag(permission))
                keep |= bit;
        const mode_t mode = st.st_mode & 07777;
        // Bits are only removed: with kOwnerOnlyFile, 0664 becomes 0600 while 0400 stays.
        // Set-user-ID, set-group-ID and sticky bits are not in the table, so they are cleared as
        // well.
        if ((mode & ~keep) != 0)
            ok = ::fchmod(fd, mode & keep) == 0;
    }
    ::close(fd);
    return ok;
}

void RemoveWhenProgramEnds(const QString &path)
{
    struct Removed {
        QMutex mutex;
        QStringList paths;
        ~Removed()
        {
            for (const QString &p : std::as_const(paths))
                ::unlink(QFile::encodeName(p).constData());
        }
    };
    // Its destructor deletes the files at normal exit; a crash or kill skips it and leaves them.
    // The mutex lets several threads register paths.
    static Removed removed;
    const QMutexLocker lock(&removed.mutex);
    removed.paths.append(path);
}

} // namespace orv
