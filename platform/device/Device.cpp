/*
 * Plays a handheld device with a plain folder and keeps the setting that says which folder that
 * is. Nearly all work on device paths goes through localPathOf, which turns a device path into a
 * desktop path or into an empty string that callers treat as a refusal. Both copy directions share
 * copyBlocks and differ in how the target is opened and whether an empty source counts as failure.
 * Only info() depends on the connected flag that connect() and disconnect() set; the file
 * operations work from the folder alone. The functions at the end find, read and write the
 * workstation's setting and build a device from it.
 */
#include "platform/device/Device.h"

#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orv::device {

Device::~Device() = default;

// For \Orvane\Orvane.exe the path has 18 characters and the two quotes make 20, so the text is
// 20#"\Orvane\Orvane.exe". The count includes the quotes but not the number or the "#".
QByteArray shortcutText(const QString &targetPath)
{
    const QString quoted = QLatin1Char('"') + targetPath + QLatin1Char('"');
    return QString::number(quoted.size()).toLatin1() + '#' + quoted.toUtf8();
}

FolderDevice::FolderDevice(QString folder)
    : m_folder(std::move(folder))
{
}

// A mount that hangs does not hold the caller longer than the wait.
bool FolderDevice::answers(int waitMs) const
{
    // The look runs beside the caller so that a mount that does not answer costs no more
    // than the wait; the state is shared so the look may finish after the caller gave up.
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool answer = false;
    };
    auto shared = std::make_shared<Shared>();
    // The thread gets its own copy of the folder and never touches this object, which may be
    // destroyed while a hanging look is still running.
    const QString folder = m_folder;
    std::thread([shared, folder] {
        // The look runs before the mutex is taken; holding the lock during a hanging look would
        // keep the caller from waking when its wait ends.
        const bool ok = !folder.isEmpty() && QFileInfo(folder).isDir() && QFileInfo(folder).isReadable();
        std::lock_guard lock(shared->mutex);
        shared->answer = ok;
        shared->finished = true;
        shared->done.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    // The predicate covers a look that finished before the wait began as well as a spurious
    // wake-up. A negative wait counts as 0, so only an answer that is already there is taken.
    shared->done.wait_for(lock, std::chrono::milliseconds(std::max(waitMs, 0)), [&] { return shared->finished; });
    // The lock is held again here, so both flags are read consistently; a timeout leaves finished
    // false and counts as no answer.
    return shared->finished && shared->answer;
}

bool FolderDevice::connect(int waitMs)
{
    // A failed attempt also drops a connection made earlier, since the flag takes the new answer
    // either way.
    m_connected = answers(waitMs);
    return m_connected;
}

void FolderDevice::disconnect()
{
    m_connected = false;
}

namespace {

// A missing key reads as empty text, which does not parse, so it ends up empty just like a value
// such as "nonsense". A reported 0 stays distinct from a number that was not reported.
std::optional<qint64> number(const orv::IniFile &ini, const char *key)
{
    const QString text = ini.readString(QStringLiteral("Device"), QLatin1String(key), QString()).trimmed();
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

} // namespace

DeviceInfo FolderDevice::info()
{
    if (!m_connected)
        throw orv::Exception(QStringLiteral("CE device not connected"));
    DeviceInfo info;
    // Going through localPathOf finds the file in whatever case the device spelled it, and refuses
    // it if it is a link out of the folder. Without the file the caller gets a DeviceInfo with
    // every number empty, not an exception.
    const QString file = localPathOf(QStringLiteral("\\") + QLatin1String(kInfoFile));
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return info;
    const orv::IniFile ini(file);
    info.osMajor = number(ini, "OSMajor");
    info.osMinor = number(ini, "OSMinor");
    info.processorType = number(ini, "ProcessorType");
    info.memoryLoad = number(ini, "MemoryLoad");
    info.availablePhysical = number(ini, "AvailPhys");
    info.totalPhysical = number(ini, "TotalPhys");
    info.batteryLife = number(ini, "BatteryLifePercent");
    info.vertResolution = number(ini, "VertRes");
    info.horzResolution = number(ini, "HorzRes");
    info.bitsPerPixel = number(ini, "BitsPerPixel");
    info.networkPresent = number(ini, "NetworkPresent");
    return info;
}

// Walks the path part by part from the folder down. An exact spelling wins over one that differs
// in case, and after the first part with no match the rest is appended as spelled. With only
// Orvane/Data there, \ORVANE\data\New\a.dbf becomes <folder>/Orvane/Data/New/a.dbf.
QString FolderDevice::localPathOf(const QString &devicePath) const
{
    if (m_folder.isEmpty())
        return {};
    // Canonical form resolves links in the folder's own path, so it can be compared with the
    // canonical link targets below. It is empty when the folder does not exist, which refuses
    // every path.
    const QString root = QFileInfo(m_folder).canonicalFilePath();
    if (root.isEmpty())
        return {};
    // The slash matters: with the root /m/dev, a target /m/device2 would pass a bare prefix test.
    auto inside = [&root](const QString &real) { return real == root || real.startsWith(root + QLatin1Char('/')); };
    QString path = QDir(m_folder).absolutePath();
    // Empty parts are skipped, so leading, doubled and trailing separators make no difference, and
    // "\" alone gives the folder itself.
    const QStringList parts = QString(devicePath).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    bool existing = true;
    for (const QString &part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return {};
        QString name = part;
        struct stat st {};
        // lstat: a link is an entry that exists, whether its target does or not.
        if (existing && ::lstat(QFile::encodeName(path + QLatin1Char('/') + part).constData(), &st) != 0) {
            existing = false;
            // QDir::System is needed for links whose target is gone; without it they would be left
            // out of the listing, pass for missing names and escape the link check below.
            const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString &entry : entries)
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    name = entry;
                    // Fills st again for the entry actually found, because the link check below
                    // reads it.
                    existing = ::lstat(QFile::encodeName(path + QLatin1Char('/') + entry).constData(), &st) == 0;
                    break;
                }
        }
        path += QLatin1Char('/') + name;
        // A link inside the folder may lead elsewhere inside it, never out of it nor to
        // nothing (a copy would create its target wherever it points); the path goes on
        // from the link's target, so that the file checked is the file opened.
        if (existing && S_ISLNK(st.st_mode)) {
            const QString target = QFileInfo(path).canonicalFilePath();
            if (target.isEmpty() || !inside(target))
                return {};
            path = target;
        }
    }
    return path;
}

namespace {

// Opens `path` with `flags` without following a link planted at its last part (the
// parts before it were checked by localPathOf).
bool openNoFollow(QFile &file, const QString &path, int flags, QIODevice::OpenMode mode)
{
    // O_NOFOLLOW makes the open fail when the last part is a link, even one placed there after the
    // path was checked. The mode 0666, cut by the umask, applies only when O_CREAT makes a new
    // file.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

// Moves the bytes of `from` into the file `target` (opened by `open`) in blocks; the
// partial target is removed on failure.
CopyResult copyBlocks(QFile &from, const QString &target, const std::function<bool(QFile &)> &open, bool refuseEmpty,
                      const CopyProgress &progress)
{
    // The size serves the empty check and the percentage; the end of the copy is found by a short
    // read.
    const qint64 size = from.size();
    // Tested before the target is opened, so a refused copy neither creates nor truncates it.
    if (refuseEmpty && size <= 0)
        return CopyResult::Failed;
    QFile to(target);
    if (!open(to))
        return CopyResult::Failed;
    qint64 done = 0;
    CopyResult result = CopyResult::Done;
    QByteArray block;
    while (true) {
        // An empty block means either the end or a read error, and only error() tells them apart.
        block = from.read(kBlockSize);
        if (block.isEmpty() && from.error() != QFileDevice::NoError) {
            result = CopyResult::Failed;
            break;
        }
        if (!block.isEmpty() && to.write(block) != block.size()) {
            result = CopyResult::Failed;
            break;
        }
        done += block.size();
        // Rounded to the nearest whole number: of 32773 bytes, the first block gives 50 and the
        // second already 100, before the last 5 bytes. An empty file reports 100 once.
        const int percent = size > 0 ? int(double(done) / double(size) * 100.0 + 0.5) : 100;
        if (progress && !progress(percent)) {
            result = CopyResult::Cancelled;
            break;
        }
        // A file of exactly 16384 bytes needs a second, empty read to get here, and so reports 100
        // twice.
        if (block.size() < kBlockSize)
            break;
    }
    // Written bytes may still sit in QFile's buffer, so a full disk may show only now.
    if (result == CopyResult::Done && !to.flush())
        result = CopyResult::Failed;
    to.close();
    if (result != CopyResult::Done)
        QFile::remove(target);
    return result;
}

} // namespace

CopyResult FolderDevice::copyFromDevice(const QString &devicePath, const QString &localPath, const CopyProgress &progress)
{
    const QString source = localPathOf(devicePath);
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return CopyResult::Failed;
    QFile from;
    if (!openNoFollow(from, source, O_RDONLY, QIODevice::ReadOnly))
        return CopyResult::Failed;
    return copyBlocks(from, localPath, [](QFile &to) { return to.open(QIODevice::WriteOnly | QIODevice::Truncate); },
                      true, progress);
}

CopyResult FolderDevice::copyToDevice(const QString &localPath, const QString &devicePath, const CopyProgress &progress)
{
    const QString target = localPathOf(devicePath);
    // The parent folder must exist already; localPathOf also returns paths whose parents are
    // missing, and a copy does not create them.
    if (target.isEmpty() || QFileInfo(target).isDir() || !QFileInfo(QFileInfo(target).path()).isDir())
        return CopyResult::Failed;
    // The source is opened before the target, so an unreadable desktop file leaves the device file
    // as it was.
    QFile from(localPath);
    if (!from.open(QIODevice::ReadOnly))
        return CopyResult::Failed;
    return copyBlocks(from, target,
                      [&target](QFile &to) {
                          return openNoFollow(to, target, O_WRONLY | O_CREAT | O_TRUNC, QIODevice::WriteOnly);
                      },
                      false, progress);
}

bool FolderDevice::deleteFile(const QString &devicePath)
{
    const QString path = localPathOf(devicePath);
    return !path.isEmpty() && QFileInfo(path).isFile() && QFile::remove(path);
}

bool FolderDevice::createFolder(const QString &devicePath)
{
    const QString path = localPathOf(devicePath);
    // mkpath makes missing parents too and succeeds when the folder is already there.
    return !path.isEmpty() && QDir().mkpath(path);
}

bool FolderDevice::createShortcut(const QString &shortcutPath, const QString &targetPath)
{
    const QString path = localPathOf(shortcutPath);
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    // The result is ignored because there may be no old file to remove.
    QFile::remove(path);
    QFile f;
    if (!openNoFollow(f, path, O_WRONLY | O_CREAT | O_TRUNC, QIODevice::WriteOnly))
        return false;
    const QByteArray text = shortcutText(targetPath);
    const bool ok = f.write(text) == text.size() && f.flush();
    f.close();
    if (!ok)
        QFile::remove(path);
    return ok;
}

// ---------------------------------------------------------------- the workstation's device

namespace {

constexpr const char *kWorkstationFile = "Device.ini";

// Shared by the whole process; empty means that no override is set.
QString &deviceFileOverride()
{
    static QString path;
    return path;
}

} // namespace

QString workstationDeviceFile()
{
    if (!deviceFileOverride().isEmpty())
        return deviceFileOverride();
    return orv::FindConfigFile(QLatin1String(kWorkstationFile), QCoreApplication::applicationDirPath());
}

void setWorkstationDeviceFile(const QString &path)
{
    deviceFileOverride() = path;
}

QString workstationDeviceFolder()
{
    const QString file = workstationDeviceFile();
    if (!QFileInfo(file).isFile())
        return {};
    return orv::IniFile(file).readString(QStringLiteral("Device"), QStringLiteral("Folder"), QString()).trimmed();
}

void setWorkstationDeviceFolder(const QString &folder)
{
    // Always the user's own file: the program's folder may be read-only and is shared by
    // every user of it; the system's file is the administrator's.
    const QString file = deviceFileOverride().isEmpty()
                             ? QDir(orv::UserConfigFolder()).filePath(QLatin1String(kWorkstationFile))
                             : deviceFileOverride();
    orv::IniFile ini(file);
    // After the key is gone the folder is looked up again. If one still turns up, an empty entry
    // is written to hide it, as workstationDeviceFolder reads an empty value as none.
    if (folder.isEmpty()) {
        ini.deleteKey(QStringLiteral("Device"), QStringLiteral("Folder"));
        // The system's folder would show through a user's file that does not exist.
        if (!workstationDeviceFolder().isEmpty())
            ini.writeString(QStringLiteral("Device"), QStringLiteral("Folder"), QString());
    } else {
        ini.writeString(QStringLiteral("Device"), QStringLiteral("Folder"), folder);
    }
}

// The device comes back unconnected and its folder unchecked; the caller has to call connect()
// before info().
std::unique_ptr<Device> openWorkstationDevice()
{
    const QString folder = workstationDeviceFolder();
    if (folder.isEmpty())
        return nullptr;
    return std::make_unique<FolderDevice>(folder);
}

} // namespace orv::device
