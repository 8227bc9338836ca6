#pragma once
// The handheld's files as the desktop reaches them: the device (platform/device), the
// local work folder that holds the copies, the two settings files ("OrvaneCE.ini" in the
// device program folder, "Control.ini" in the device data folder) with the lock of the
// handheld database, and the handheld's user list "CB_Control".
//
// The desktop reads and writes only the local copies; TPDATransfer copies whole files
// between them and the device and reports each step through OnStatus.

#include "platform/device/Device.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

// The device program folder; the data folder is named by its OrvaneCE.ini.
inline constexpr const char *kDeviceProgramFolder = "\\ORVANE\\";
inline constexpr const char *kDefaultDeviceDataFolder = "\\Orvane\\Data\\";
inline constexpr const char *kOrvaneCEIni = "OrvaneCE.ini";
inline constexpr const char *kControlIni = "Control.ini";
inline constexpr const char *kForceFile = "force.txt";
// This program's id in the lock of the handheld database.
inline constexpr quint8 kDesktopAppID = 2;
// The handheld program version this desktop installs.
inline constexpr double kHandheldInstallVersion = 1.03;

// The local work folder: "OrvaneCE" in the user's own temporary folder (open to the user
// alone), made when missing and kept between connections. Ends with "/". Throws what
// GetTempDir throws.
QString HandheldWorkFolder();
// Makes the local work folder when missing; false when it cannot be made.
bool EnsureHandheldWorkFolder();

// The six displayed columns of the handheld's claim list.
enum class TPDAGridFieldNames { PrimaryInsName, PolicyNumber, UsersClaimName, ClaimNumber, LStreet, DateOfLoss };
inline constexpr int kPDAGridFields = 6;

struct TClaimGridValuesInfo {
    QString Title;
    int Width = 0;
    int Order = 0;
    bool operator==(const TClaimGridValuesInfo &) const = default;
};

struct TClaimGridValues {
    std::array<TClaimGridValuesInfo, kPDAGridFields> Fields;
    quint8 SortColumn = 0;
    quint8 SortAscending = 0;
    int ClaimView = 0;
    bool operator==(const TClaimGridValues &) const = default;
};

// The [Claims Grid] values a file without them gives.
TClaimGridValues DefaultClaimGrid();

// The device's information as texts; "Unknown" where the device could not say.
struct TPDAInfoRec {
    QString OSVersion, ProcessorType, MemoryLoad, AvailableMemory, TotalMemory, BatteryLife, VertResolution,
        HorzResolution, BitsPerPixel, NetworkPresent;
};

// A real as the settings files keep it: the shortest decimal text that reads back the same.
QString ShortestRealText(double value);

class TPDATransfer;

// Control.ini and the lock of the handheld database.
class TControlFileObj {
public:
    explicit TControlFileObj(TPDATransfer *transfer);

    TPDATransfer *Transfer;
    bool Locked = false;
    QString DataPath;
    quint8 AppID = 0;
    int DBNamesID = 0;
    int PageJumpID = 0;
    double Version = 0;
    double SystemDataVersion = 0;
    double SoftwareVersion = 0;
    bool Updating = false;
    TClaimGridValues ClaimGrid;

    bool LoadPDAInfo();
    bool FetchPDAPath();
    bool FetchControlIni();
    bool ReadControlIni();
    void ReadClaimGrid();
    void WriteClaimGrid();
    bool WriteControlIni();
    bool SendControlIni();
    bool LockPDADatabase(bool reload);
    bool UnlockPDADatabase(bool reload);
    void ShowStatus(const QString &text);

    void SetDataPath(const QString &path) { DataPath = path; }
    void SetVersion(double v) { Version = v; }
    void SetDBNamesID(int id) { DBNamesID = id; }
    void SetSystemDataVersion(double v) { SystemDataVersion = v; }
    void SetUpdating(bool u) { Updating = u; }

    // The local copy of Control.ini.
    QString LocalControlIni() const;

private:
    // Sets the lock's three fields, writes and sends the file; puts the fields back when
    // either step fails.
    bool WriteLock(bool locked, quint8 appId, int pageJumpId);
};

class TPDATransfer {
public:
    // The device is the workstation's (platform/device) unless one is given.
    explicit TPDATransfer(std::unique_ptr<orv::device::Device> device = nullptr);
    ~TPDATransfer();
    TPDATransfer(const TPDATransfer &) = delete;
    TPDATransfer &operator=(const TPDATransfer &) = delete;

    orv::device::Device *Device() const { return m_device.get(); }
    TControlFileObj *ControlFile() { return &m_controlFile; }

    std::function<void(const QString &)> OnStatus;
    std::function<void(int)> OnProgress;
    quint8 AppID = kDesktopAppID;
    bool Cancelled = false;
    int DBNamesID = 0;
    int PageJumpID = 0;
    double SystemDataVersion = 0;
    double InstallVersion = kHandheldInstallVersion;
    double DataVersion = 0;

    bool CheckConnection();
    // Direction 0 copies the desktop's SourceFolder + FileName to the device's DestFolder +
    // FileName, 1 the other way.
    bool CopyFile(const QString &sourceFolder, const QString &destFolder, int direction, const QString &fileName);
    void CreateDeviceFolder(const QString &path);
    bool CreateShortcut(const QString &shortcutPath, const QString &targetPath);
    void GetSystemInfo(TPDAInfoRec &info);
    bool TestTransfer(const QString &deviceFolder);
    void Cancel() { Cancelled = true; }

    void SetAppID(quint8 id) { AppID = id; }
    void SetDBNamesID(int id) { DBNamesID = id; }
    void SetPageJumpID(int id) { PageJumpID = id; }
    void SetInstallVersion(double v) { InstallVersion = v; }
    void SetDataVersion(double v) { DataVersion = v; }
    void SetSystemDataVersion(double v) { SystemDataVersion = v; }

    void Status(const QString &text);

private:
    std::unique_ptr<orv::device::Device> m_device;
    TControlFileObj m_controlFile;
    // The connection that the last check left open.
    bool m_infoConnection = false;
};

// True when this workstation has a device folder set (the desktop's sign that a handheld
// can be reached).
bool IsRemoteApiLoaded();

// Builds "CB_Control.dbf" and "CB_Control.mdx" in the local work folder from the users
// table of the data root. The password field is left empty: the desktop keeps only
// salted hashes, which the handheld cannot check.
bool BuildHandheldUserTable();
