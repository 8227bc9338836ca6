#pragma once
// A handheld device reached from the desktop: a connection check with a bound on its wait,
// the device's information, and whole files copied to and from it in blocks.
//
// No Linux package reaches the handheld's own remote interface, so the one device here is
// the folder device: a folder whose tree mirrors the device's file system (the device path
// "\Orvane\Data\" is the folder's "Orvane/Data/"), such as a handheld's storage mounted on
// the workstation or a folder that plays the device. Device paths are found without regard
// to case, as the device's own file system finds them; new names keep their spelling.
// Device paths come from files on the device, so a path that would leave the folder ("..",
// a link pointing out of it or to nothing) is refused, and a device file is never opened
// through a link at its last part.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orv::device {

// How many bytes a copy moves between two progress reports.
inline constexpr qint64 kBlockSize = 16384;
// The longest a connection check waits for the device.
inline constexpr int kConnectWaitMs = 5000;

// The numbers the device reports about itself; a number it did not report is empty.
struct DeviceInfo {
    std::optional<qint64> osMajor, osMinor;
    std::optional<qint64> processorType;
    std::optional<qint64> memoryLoad; // percent
    std::optional<qint64> availablePhysical, totalPhysical; // bytes
    std::optional<qint64> batteryLife; // percent
    std::optional<qint64> vertResolution, horzResolution, bitsPerPixel;
    std::optional<qint64> networkPresent; // the system metric; bit 0 means present
};

// Told after each block with the percentage done; answers false to cancel the copy.
using CopyProgress = std::function<bool(int percent)>;

enum class CopyResult { Done, Failed, Cancelled };

class Device {
public:
    virtual ~Device();

    // Whether the device answers within `waitMs`, without touching the open connection:
    // each file operation makes sure of the device this way for itself.
    virtual bool answers(int waitMs) const = 0;
    // Opens a connection; false when the device does not answer within `waitMs`.
    virtual bool connect(int waitMs) = 0;
    virtual void disconnect() = 0;
    virtual bool connected() const = 0;

    // The device's information over the open connection; throws orv::Exception
    // "CE device not connected" without one.
    virtual DeviceInfo info() = 0;

    // Copies a device file whole to a desktop file. A missing or empty device file fails.
    // A cancelled or failed copy leaves no partial desktop file.
    virtual CopyResult copyFromDevice(const QString &devicePath, const QString &localPath,
                                      const CopyProgress &progress) = 0;
    // Copies a desktop file whole to a device file, which is made anew (create-always).
    // A cancelled or failed copy leaves no partial device file.
    virtual CopyResult copyToDevice(const QString &localPath, const QString &devicePath,
                                    const CopyProgress &progress) = 0;
    virtual bool deleteFile(const QString &devicePath) = 0;
    // An existing folder is no failure.
    virtual bool createFolder(const QString &devicePath) = 0;
    // Writes a shortcut file to `targetPath`, replacing any file of that name.
    virtual bool createShortcut(const QString &shortcutPath, const QString &targetPath) = 0;
};

// The device shell's shortcut file: the length of the quoted target, "#" and the target
// in double quotes.
QByteArray shortcutText(const QString &targetPath);

class FolderDevice : public Device {
public:
    // The folder that plays the device; it need not exist yet (the device is then not
    // connected).
    explicit FolderDevice(QString folder);

    const QString &folder() const { return m_folder; }

    bool answers(int waitMs) const override;
    bool connect(int waitMs) override;
    void disconnect() override;
    bool connected() const override { return m_connected; }
    DeviceInfo info() override;
    CopyResult copyFromDevice(const QString &devicePath, const QString &localPath, const CopyProgress &progress) override;
    CopyResult copyToDevice(const QString &localPath, const QString &devicePath, const CopyProgress &progress) override;
    bool deleteFile(const QString &devicePath) override;
    bool createFolder(const QString &devicePath) override;
    bool createShortcut(const QString &shortcutPath, const QString &targetPath) override;

    // The desktop path of a device path: an existing entry found without regard to case,
    // missing parts as spelled; empty when the path would leave the folder. A link inside
    // the folder that leads elsewhere inside it gives the path through its target.
    QString localPathOf(const QString &devicePath) const;

    // The device's own settings file at the folder's root, which reports its information.
    static constexpr const char *kInfoFile = "DeviceInfo.ini";

private:
    QString m_folder;
    bool m_connected = false;
};

// The device folder set for this workstation ([Device] Folder of "Device.ini", the user's,
// else the system's, else the one beside the program: orv::FindConfigFile); empty when
// none is.
QString workstationDeviceFolder();
// Sets (or with an empty text clears) the workstation's device folder in the user's own
// "Device.ini" (orv::UserConfigFolder). Throws orv::EFileError when it cannot be written.
void setWorkstationDeviceFolder(const QString &folder);
// The settings file read (empty when none holds it); tests point it elsewhere, and the
// device folder is then also written there.
QString workstationDeviceFile();
void setWorkstationDeviceFile(const QString &path);

// A device over the workstation's device folder; null when none is set.
std::unique_ptr<Device> openWorkstationDevice();

} // namespace orv::device
