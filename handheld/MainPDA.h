#pragma once
// The handheld logic behind the transfer window (CEIO.h): connecting and disconnecting,
// the version checks with the upgrades they offer, the handheld's list of price databases,
// installation, backup and restore of the handheld's user tables, and the download and
// upload of its claim tables.
//
// The desktop keeps its model of the handheld under the data root: "PDA/Binaries" (the
// program files with the model OrvaneCE.ini and Control.ini, whose versions are the
// desktop's), "PDA/EmptyUser" (the user tables, empty), "PDA/PDASystem" (the price tables)
// and "PDA/UserBackups" (one folder per user, one sub-folder per backup).

#include "handheld/CEIO.h"
#include "handheld/HandheldClaimMaps.h"
#include "handheld/HandheldTables.h"
#include "handheld/PDATransfer.h"

#include <QObject>
#include <QString>

#include <memory>

class TKVWDBRegistry;

// The desktop's price-database set id: the CRC-32 of the registry's databases, each as
// its list kind ("1" building, "2" contents), "|", its name, "|", its folder number and a
// line feed, in registry order (building list first); the top bit is cleared so that the
// id is a positive integer, and 0 becomes 1 (0 is what a handheld without an id holds).
int DesktopDBNamesID(const TKVWDBRegistry &registry);

// A moment as the DOS file date-time (date in the high 16 bits, time in the low 16, two
// seconds resolution), and back; an invalid stamp gives an invalid moment.
quint32 DosDateTime(const QDateTime &moment);
QDateTime DosDateTimeToDateTime(quint32 stamp);
// A moment shown to the user: the short date and the long time; the time is left out at
// exactly midnight.
QString HandheldDateTimeText(const QDateTime &moment);

// The twelve user tables of the handheld, in the order a backup takes them.
const QStringList &HandheldUserTableNames();

class TMainPDAHook : public QObject {
    Q_OBJECT
public:
    TMainPDAHook();
    ~TMainPDAHook() override;

    // The transfer of the connection (null when none).
    std::unique_ptr<TPDATransfer> Transfer;
    HandheldLastIDs LastIDs;
    // Set by the loading page's Cancel; cleared when a connection starts.
    bool ConnectCancelled = false;
    // The drag state of claims dragged between the desktop and the handheld.
    bool NewToDesktop = false;
    int DesktopDrawerTab = -1;

    void ConnectHandheld(TCEIO *window);
    void DisconnectHandheld(TCEIO *window);
    void CancelConnect();
    bool UpdateHandheldDBNames();
    bool CheckHandheldVersions();
    void ShowInterfacePage();
    void LoadLastHandheldIDs();
    bool UpgradeHandheldSoftware();
    bool UpgradeHandheldSystemData();
    bool CopyGMTDefaults();

    bool RunFileTransfer();
    bool InstallHandheldSoftware();
    void ReinstallHandheldSoftware();
    void BackupHandheldDatabase();
    void ListBackups();
    void CloseBackupList();
    void RestoreHandheldDatabase();

    void SyncFromHandheld();
    void SyncToHandheld();

    void ShowHandheldStatus(const QString &text);
    void ShowTransferProgress(int percent);
    void CancelFileTransfer();
    void HandheldClaimsRefreshed(TCEIO *window);

    void PageChanging(TPDAPageIndex current, TPDAPageIndex newPage);
    void PageChanged(TPDAPageIndex page);
    void ApplyHandheldGridLayout();

    // The user's backup folder ("PDA/UserBackups/<user>/" under the data root).
    static QString UserBackupFolder();

private:
    // The transfer and the window of the connection; a flow whose connection was closed
    // under it (the loading page's Cancel) stops silently.
    TPDATransfer &T();
    TControlFileObj &CF() { return *T().ControlFile(); }
    TCEIO &W();
    bool LockedByUs();
    void Show(const QString &text);
    bool Ask(const QString &text);
    // Asks "PDA Device Not Connected." until the device answers (true) or the user aborts.
    bool WaitForDevice();
    // Unlocks when the lock is ours; false (after the message) when that fails.
    bool UnlockIfOurs();
    // Unlocks when the lock is ours and then shows the device ready.
    void ReleaseLock();
    void MainCommand(const char *name, bool enabled, int visible = -1);
    void FollowConnection(bool connected);
    void BindWindow(TCEIO *window);
    void QueueTables(const QString &sourceFolder, const QString &destFolder, quint8 direction,
                     const QStringList &tables);
    // The price tables and the user list, to `destFolder` on the device.
    void QueueSystemTables(const QString &work, const QString &destFolder);

    // Transfers whose connection was closed while a flow still ran; freed when the next
    // connection starts.
    std::vector<std::unique_ptr<TPDATransfer>> m_retired;
    int m_flows = 0;
    friend class FlowGuard;
};

extern TMainPDAHook *MainPDAHook;

// Packs the five claim tables of `folder` (the local work folder) and writes their indexes
// anew, in the order they travel. False after a warning naming the table whose index could
// not be written; a table that cannot be packed throws orv::dbase::EDbaseError.
bool ReindexHandheldTables(const QString &folder);
// Writes the ".mdx" of a table in `folder` with the layout's tags.
void CreateHandheldIndex(const QString &folder, const HandheldTableLayout &layout);

// Registers the transfer window and its commands with the main window: "TCEIO" (connect),
// "TCEIO.EmptyPDATrash" and "TCEIO.UndockFromMainForm" (the main window closing).
void RegisterHandheldTransferWindow();
