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

#include <functional>

#include <memory>
#include <utility>
#include <vector>

class QTabBar;
struct THandheldEstimateBackup;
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

    // ---- claims to the handheld (the current desktop claim dropped on the handheld)
    void SendClaimsToHandheld();
    bool CopyClaimRowToHandheld(int handheldClaimId);
    void DeleteHandheldEstimate(int handheldClaimId, int kind);
    // Replaces the handheld's estimate of `kind` by the desktop's; nothing changes unless
    // the desktop claim holds exactly one estimate of the kind.
    bool CopyEstimatesToHandheld(int handheldClaimId, int kind);
    int NextHandheldClaimID();
    int NextHandheldEstimateID();
    int NextHandheldAreaID();
    int NextHandheldRoofID();
    int NextHandheldRepairID();
    // The database's id in the local CB_DBNames (written first when the work folder lacks
    // it); 0 when not listed.
    int GetHandheldDBID(const QString &databaseName);
    static qint64 EncodeHandheldTrade(int dbId, int trade);
    static qint64 EncodeHandheldSubTrade(int dbId, int trade, int subtrade);

    // ---- drags between the desktop and the handheld
    void StartDrag(TCEIODragDropHook *hook);
    void LocateHandheldClaimOnDesktop();

    // ---- claims from the handheld (a handheld claim dropped on the main window)
    bool CanDropHandheldClaim(QObject *target, int x, int y);
    void ReceiveHandheldClaim(QObject *target);
    bool PrepareDesktopEstimate(int kind);
    void CreateSupplementOfKind(int kind);
    // False when the copy failed and the desktop estimate was put back as it was.
    bool CopyEstimatesFromHandheld();

    // The user's backup folder ("PDA/UserBackups/<user>/" under the data root).
    static QString UserBackupFolder();

private:
    // The drawer the main window shows (BoxID; -1 for all claims) and its claim list
    // filtered to a drawer, or to the user's claims outside the Trash with -1.
    int ShownDrawerBox() const;
    void FilterDesktopClaims(int boxId);
    // The line items of the handheld estimate's areas (handheld area, desktop area) into
    // the desktop estimate, priced from its cost database; false when its database could
    // not be selected.
    bool CopyLineItemsFromHandheld(const QString &claimDir, int desktopEstimate,
                                   const std::vector<std::pair<int, int>> &areaMap);
    // What the desktop estimate being replaced held, until its copy has finished.
    std::shared_ptr<THandheldEstimateBackup> m_backup;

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

// What the claim transfers need of the main window, which lies above this folder: it
// fills this when it is made and empties it when it goes.
struct THandheldDesktop {
    QWidget *ClaimGrid = nullptr;
    QTabBar *TabSet1 = nullptr; // the user drawers
    QTabBar *TabSet2 = nullptr; // All Files (0), Trash (1), Inbox (2)
    // The BoxID of the user drawer tab `tab` (counted from 0).
    std::function<int(int tab)> DrawerOfTab;
    // Shows one drawer (`boxId` not -1), or the claims outside the Trash of `userId` (or of
    // everyone with -1); the grid follows.
    std::function<void(int boxId, int userId)> FilterClaimGrid;
    std::function<bool()> IsUserDrawerTab;
    std::function<bool()> IsTrashTab;
    std::function<bool()> IsInboxTab;
    std::function<void()> UpdateStatusBar;
    // The claim whose tree the main window shows, so that it is not built again.
    std::function<void(int claimId)> SetShownClaimID;
};
THandheldDesktop &HandheldDesktop();

// Packs the five claim tables of `folder` (the local work folder) and writes their indexes
// anew, in the order they travel. False after a warning naming the table whose index could
// not be written; a table that cannot be packed throws orv::dbase::EDbaseError.
bool ReindexHandheldTables(const QString &folder);
// Writes the ".mdx" of a table in `folder` with the layout's tags.
void CreateHandheldIndex(const QString &folder, const HandheldTableLayout &layout);

// Registers the transfer window and its commands with the main window: "TCEIO" (connect),
// "TCEIO.EmptyPDATrash" and "TCEIO.UndockFromMainForm" (the main window closing).
void RegisterHandheldTransferWindow();
