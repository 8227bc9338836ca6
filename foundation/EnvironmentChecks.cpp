/*
 * Probes whether the program can work in its data folders and looks after the temporary and
 * private folders it uses. CheckEnvironment drives the first part: it warns about low space,
 * tightens permissions, then really creates and deletes files and folders, gathering the failures
 * into one message. The remaining functions stand alone and choose, sweep or fill folders.
 * SetPrivateDirectory stores its choice in the database session, and PrivateOrTempDir reads it
 * back from there. The one piece of state kept here is the replaceable disk space query.
 */
#include "foundation/EnvironmentChecks.h"

#include "foundation/ClaimFiles.h"
#include "foundation/DataRoot.h"
#include "foundation/ProductHooks.h"
#include "foundation/Schemas.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/core/PrivateFiles.h"
#include "platform/db/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kTestNames = 65535;

// Holds the replacement set by SetDiskSpaceQuery. While it is empty, warnIfLowSpace asks the
// operating system instead.
std::function<DiskSpace(const QString &)> &diskSpaceQuery()
{
    static std::function<DiskSpace(const QString &)> query;
    return query;
}

DiskSpace systemDiskSpace(const QString &path)
{
    DiskSpace space;
    const QStorageInfo storage(path);
    // Without a valid, ready volume the -1 defaults of DiskSpace stay, and warnIfLowSpace then
    // keeps quiet.
    if (storage.isValid() && storage.isReady()) {
        space.freeBytes = storage.bytesFree();
        space.totalBytes = storage.bytesTotal();
        space.mountPoint = storage.rootPath();
    }
    return space;
}

template <typename Exists>
QString uniqueTestName(const QString &folder, Exists exists)
{
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // Bounds the attempts, so a crowded folder ends in an empty name instead of an endless loop.
    // Callers must test for that empty name.
    for (int i = 0; i < kTestNames; ++i) {
        const QString candidate =
            prefix + QString::number(QRandomGenerator::global()->bounded(kTestNames)) + QStringLiteral(".tmp");
        if (!exists(QFileInfo(candidate)))
            return candidate;
    }
    return QString();
}

void warnIfLowSpace(const QString &root)
{
    const DiskSpace space = diskSpaceQuery() ? diskSpaceQuery()(root) : systemDiskSpace(root);
    // The division drops the remainder, so the warning starts just under 10,240,000 bytes:
    // 10,239,999 gives 9 and warns, 10,240,000 gives 10 and does not. The first test filters out
    // the -1 that stands for an unknown size.
    if (space.freeBytes <= 0 || space.freeBytes / 1024000 >= 10)
        return;
    // The total may be unknown even when the free space is not, hence the guard on the division.
    // As an example, 5,120,000 free of 1,024,000,000 bytes shows as 0.5 percent.
    const double percent = space.totalBytes > 0 ? double(space.freeBytes) / double(space.totalBytes) * 100.0 : 0.0;
    const QString text =
        QStringLiteral("Less than 10 Megabytes of disk space is available.\r\nLow disk space may cause system errors\r\n"
                       "and affect system performance.\r\n\r\n")
        + QString::asprintf("%.1f", percent) + QStringLiteral(" percent of the space on drive '") + space.mountPoint
        + QStringLiteral("' is free. ") + QStringLiteral("\r\n")
        + QLocale(QLocale::English, QLocale::UnitedStates).toString(double(space.freeBytes) / 1024.0, 'f', 0)
        + QStringLiteral(" Kbytes free. ");
    orv::Messages().messageDlg(text, orv::MsgDlgType::Information, orv::mbOK);
}

// Makes, reopens and deletes a test file in `folder`. Nothing when that worked, else the
// error number of the failing step (0 when there is none).
std::optional<int> fileWriteError(const QString &folder)
{
    // An unknown folder counts as a failure. The 0 is still a value in the optional, which differs
    // from the nullopt of success.
    if (folder.isEmpty())
        return 0;
    const QString name = UniqueTempFileName(folder);
    if (name.isEmpty())
        return EEXIST;
    const QByteArray native = QFile::encodeName(name);
    // O_EXCL makes the open fail if another process took the name after it was chosen, so a
    // foreign file is never opened and later deleted.
    int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    ::close(fd);
    // Opening again without O_CREAT shows that the file is really there and grants both reading
    // and writing, which the first, write-only open did not test.
    fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // Saved first, because unlink may overwrite errno.
        const int error = errno;
        ::unlink(native.constData());
        return error;
    }
    ::close(fd);
    // The right to delete is part of the test, so a file that can be made but not removed is a
    // failure too.
    if (::unlink(native.constData()) != 0)
        return errno;
    return std::nullopt;
}

bool folderCreateWorks(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString name = UniqueTempFolderName(folder);
    const QByteArray native = QFile::encodeName(name);
    // The order matters: mkdir runs only with a name, and rmdir only after mkdir succeeded, so
    // nothing but the folder just made is removed.
    return !name.isEmpty() && ::mkdir(native.constData(), 0777) == 0 && ::rmdir(native.constData()) == 0;
}

} // namespace

QString UniqueTempFileName(const QString &folder)
{
    return uniqueTestName(folder, [](const QFileInfo &f) { return f.exists(); });
}

QString UniqueTempFolderName(const QString &folder)
{
    return uniqueTestName(folder, [](const QFileInfo &f) { return f.isDir(); });
}

void ProtectSharedSettings(const QString &root)
{
    // QDir matches name filters without regard to case unless told otherwise, so "USERP.INI" is
    // found as well. Hidden files are included so that they do not keep wider permissions.
    const QStringList files = QDir(root).entryList({QStringLiteral("*.ini"), QStringLiteral("UserInvoiceNP_*.dat")},
                                                    QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : files)
        orv::RestrictPermissions(QDir(root).filePath(name), orv::kInstallationFile);
}

bool CheckEnvironment()
{
    QString failures;
    const QString root = DataRoot();
    // Without a data root this block is skipped, but the tests below still run on empty paths and
    // fail, so the result is false.
    if (!root.isEmpty()) {
        warnIfLowSpace(root);
        ProtectUserTable(root); // made readable by everyone by earlier versions
        ProtectSharedSettings(root); // made by the umask of whoever wrote them first
    }

    // The session's own network folder wins; "Network" under the data root is only the substitute.
    QString netDir = orv::db::Session::instance().netDir();
    if (netDir.isEmpty() && !root.isEmpty())
        netDir = ResolvePath(root, QStringLiteral("Network"));
    const QString ggmt = root.isEmpty() ? QString() : ResolvePath(root, QStringLiteral("GGMT"));
    // The condition asks whether an error is present, not whether it is nonzero, so error 0 is
    // listed too. A refusal with error 13 in /data/GGMT adds the line "/data/GGMT:13".
    for (const QString &folder : {root, netDir, ggmt})
        if (const std::optional<int> error = fileWriteError(folder))
            failures += folder + QLatin1Char(':') + QString::number(*error) + QLatin1Char('\n');

    for (const char *name : {"KVWUSER", "TRASH", "INBOX"}) {
        const QString folder = root.isEmpty() ? QString() : ResolvePath(root, QLatin1String(name));
        if (!folderCreateWorks(folder))
            failures += folder + QLatin1Char('\n');
    }

    if (failures.isEmpty())
        return true;
    orv::Messages().messageDlg(ProductName() + QStringLiteral(" needs full access to...") + QLatin1Char('\n') + failures
                                   + QStringLiteral("Your Network Administrator Needs to Grant Such Access."),
                               orv::MsgDlgType::Error, orv::mbOK);
    return false;
}

void SweepScratchFolders(const QString &folder)
{
    // The listing returns bare names, so each is joined to `folder` again before removal. A folder
    // that cannot be removed does not stop the loop.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("gmtarc.*"), QStringLiteral("claimarc.*")},
                                                       QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(QDir(folder).filePath(name)).removeRecursively();
}

void SetPrivateDirectory()
{
    // Declared outside the try so that the message can name the folder that was refused. It is
    // still empty if GetTempDir itself threw.
    QString dir;
    try {
        const QString temp = GetTempDir();
        dir = QDir(temp).filePath(QStringLiteral("kvw"));
        // mkdir is tried only when the folder is missing; if that fails, the temporary folder
        // itself serves.
        if (!QFileInfo(dir).isDir() && !QDir().mkdir(dir))
            dir = temp;
        orv::db::Session::instance().setPrivateDir(dir);
    } catch (const orv::Exception &e) {
        orv::Messages().messageDlg(QStringLiteral("Could not set BDE Private Directory to\r\n  ") + dir
                                       + QStringLiteral("\r\n") + QStringLiteral("ERROR: ") + e.message()
                                       + QStringLiteral("\r\n") + QStringLiteral("Please contact Technical Support"),
                                   orv::MsgDlgType::Error, orv::mbOK);
    }
}

QString PrivateOrTempDir()
{
    const QString dir = orv::db::Session::instance().privateDir();
    // The folder may have vanished since it was set, so it is checked on each call.
    return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : GetTempDir();
}

void CopyUserFilesToUserFolder()
{
    const QString root = DataRoot();
    const QString userDir = ResolvePath(root, QStringLiteral("kvwuser"));
    // This copy comes first, so when it throws, the control.* files are not copied.
    CopyFileOrRaise(ResolvePath(root, QStringLiteral("userp.ini")), ResolvePath(userDir, QStringLiteral("userp.ini")));
    CopyClaimComponent(root, userDir, QStringLiteral("control.*"));
}

void SetDiskSpaceQuery(std::function<DiskSpace(const QString &path)> query)
{
    diskSpaceQuery() = std::move(query);
}
