#pragma once
// The handheld transfer window. It is never shown on its own: while a handheld is
// connected its panel `pnlPDA` and the splitter `splPDA` sit in the main window at the
// right of the claim grid. The panel is a notebook of five pages that only the program
// turns (loading, device interface, file transfer, claim management, backup list); the
// claim management page lists the handheld's claims of one drawer and lets the user move
// them between the handheld's drawers and to its trash.
//
// The logic of connecting and transferring is TMainPDAHook's (MainPDA.h); the window owns
// the local copies of the handheld's claim tables, the drawer query, the list of file
// copies and the hooks through which the main window and TMainPDAHook act on it.

#include "platform/dbase/DbfDataSet.h"

#include <QPointer>
#include <QTreeWidgetItem>
#include <QWidget>

#include <functional>
#include <memory>

class QDropEvent;
class QLabel;
class QPushButton;
class QProgressBar;
class QListWidget;
class QTabBar;
class QTabWidget;
class QTreeWidget;

namespace orv::db {
class Query;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
}

enum TPDAPageIndex { piLoading, piCEInterface, piFileTransfer, piClaimManagement, piMaintainDatabase };
inline constexpr int kPDAPageCount = 5;

// One file of a transfer list.
struct TFileTransferDataObj {
    QString SourceFolder;
    QString DestFolder;
    QString FileName;
    quint8 Direction = 0; // 0 desktop to device, 1 device to desktop
    bool Done = false;
};

// A row of the transfer list; its data object goes with it.
class TFileTransferItem : public QTreeWidgetItem {
public:
    explicit TFileTransferItem(std::unique_ptr<TFileTransferDataObj> data);
    TFileTransferDataObj *Data() const { return m_data.get(); }
    void ReleaseData() { m_data.reset(); }

private:
    std::unique_ptr<TFileTransferDataObj> m_data;
};

// The list of file copies shown on the file transfer page.
class TFileTransferObj {
public:
    explicit TFileTransferObj(QTreeWidget *tree);

    QTreeWidget *Tree() const { return m_tree; }
    std::function<bool()> OnExecute;

    void AddFile(const QString &sourceFolder, const QString &destFolder, quint8 direction, const QString &fileName);
    void Clear();
    // What OnExecute says; false when none is bound.
    bool Execute();

    int Count() const;
    TFileTransferItem *Item(int index) const;

private:
    QTreeWidget *m_tree;
};

class TCEIO;
class TCEIOHooks;

// The drag object for claims dragged from a grid to the handheld's targets or back.
class TCEIODragDropHook : public QWidget {
    Q_OBJECT
public:
    explicit TCEIODragDropHook(TCEIOHooks *hooks);

    TCEIOHooks *Hooks() const { return m_hooks; }
    // The grid the drag under way started from.
    QWidget *Grid() const { return m_grid; }
    bool Dragging() const { return m_dragging; }

    // Starts a drag from `grid` unless that grid is already dragging.
    void BeginGridDrag(QWidget *grid, bool immediate, int threshold = -1);

    std::function<void()> OnStartDrag;
    std::function<void(QObject *target, int x, int y)> OnEndDrag;

    // Runs the drag itself (the platform's drag loop); tests put their own steps here.
    static std::function<void(TCEIODragDropHook &)> &DragRunner();
    // Ends the drag under way, telling OnEndDrag where it was dropped.
    void FinishDrag(QObject *target, int x, int y);
    // Where a drag event over a widget came from: the platform's drag source, or this hook
    // for a drag of its own kind while it drags (events that the program sends itself, as
    // the tests do, have no platform source).
    QObject *SourceOf(const QDropEvent &event) const;

private:
    TCEIOHooks *m_hooks;
    QPointer<QWidget> m_grid;
    bool m_dragging = false;
};

class TCEIOHooks : public QObject {
    Q_OBJECT
public:
    explicit TCEIOHooks(QObject *owner);

    TCEIODragDropHook *DragDropHook;
    std::function<void(TCEIO *)> OnDock;
    std::function<void(TCEIO *)> OnUndock;
    std::function<void(TCEIODragDropHook *, QObject **dragObject)> OnStartDrag;
    std::function<void(TCEIODragDropHook *, QObject *target, int x, int y)> OnEndDrag;
    std::function<void(TCEIO *)> OnRefresh;
    std::function<void(QObject *sender, TCEIODragDropHook *, int x, int y)> OnDropDesktopClaims;
};

class TCEIO : public QWidget {
    Q_OBJECT
public:
    // The window for the main window `mainForm`, owned by the application.
    static TCEIO *CreateForMainForm(QWidget *mainForm);
    ~TCEIO() override;

    // The panels and controls, by their names.
    QWidget *pnlPDA, *splPDA;
    QLabel *pnClaim;
    QTabWidget *csNotebookPDA;
    QLabel *pnlLoadingStatus, *pnlInterfaceStatus, *pnlFileTransferStatus, *pnlClaimManagementStatus,
        *pnlMaintainDatabaseStatus;
    QLabel *Image1;
    QPushButton *btnLoadingCancel;
    QPushButton *btnClose, *btnTransferClaims, *btnBackupDatabase, *btnRestoreDatabase, *btnReinstallOrvaneOnPDA;
    QLabel *lblOSVersion, *lblProcessorType, *lblMemoryLoad, *lblAvailableMemory, *lblTotalMemory, *lblBatteryLife,
        *lblVertResolution, *lblHorzResolution, *lblBitsPerPixel, *lblNetworkPresent;
    QTreeWidget *ElTFileTransfer;
    QPushButton *btnFileTransferCancel;
    QProgressBar *pbFileTransfer;
    QLabel *lblFileTransfer;
    QPushButton *btnTransferDone;
    QLabel *imgTrash;
    QTabBar *tsPDA;
    orv::dataui::DataGrid *dbgPDAClaimGrid;
    QListWidget *lbMaintainDatabase;
    QPushButton *btnMaintainDatabaseRestore, *btnMaintainDatabaseClose;

    orv::dbase::DbfDataSet *tblCBClaims, *tblCBEstimates, *tblCBAreas, *tblCBRoofs, *tblCBRepairTrx;
    orv::db::Query *xqryCBClaims;
    orv::dataui::DataSource *DataSource1;

    TCEIOHooks *Hooks;
    QWidget *MainForm;
    std::unique_ptr<TFileTransferObj> FileTransferList;
    // Tabs of tsPDA (0 to 7) that take the drag under way.
    quint8 AllowedDropTabs = 0;
    // Tags (0 to 4) of the five tables posted to or deleted from since the last upload.
    quint8 ModifiedTables = 0;

    // Called before the notebook turns to `newPage` (the page in view is still shown) and
    // after it turned.
    std::function<void(TPDAPageIndex current, TPDAPageIndex newPage)> OnPageChanging;
    std::function<void(TPDAPageIndex page)> OnPageChanged;

    void DockIntoMainForm();
    void UndockFromMainForm();
    TPDAPageIndex GetPDAPageIndex() const;
    void ShowPage(TPDAPageIndex page);
    void RefreshHandheldClaims();
    void EmptyPDATrash();
    void UpdateDrawerCount();

    // The five tables by tag, and their folder (the local work folder).
    orv::dbase::DbfDataSet *Table(int tag) const;
    void SetTableFolder(const QString &folder);
    void OpenTables();
    void CloseTables();
    // The caption of each page.
    static QString PageCaption(TPDAPageIndex page);
    QLabel *StatusPanel(TPDAPageIndex page) const;

    // Handlers.
    void btnCloseClick();
    void tsPDAChange(int tab);
    // Whether `target` (tsPDA, imgTrash or the grid) takes a drag from `source` at `pos`
    // (in the target's coordinates); scrolls the tabs at the ends of the tab set.
    bool tsPDADragOver(QWidget *target, const QPoint &pos, QObject *source);
    void tsPDADragDrop(QWidget *target, const QPoint &pos, QObject *source);
    void HookStartDrag();
    void HookEndDrag(QObject *target, int x, int y);
    void MoveClaimToDrawer(QWidget *target, const QPoint &pos);
    void ElTFileTransferItemDraw(QTreeWidgetItem *item);
    void tblCBAfterModified(int tag);

    // The first tab of tsPDA in view (the tabs scroll by whole tabs).
    int FirstTabInView() const { return m_firstTab; }
    // The tab under `pos` of tsPDA, counted from the first tab; -1 for none.
    int TabAt(const QPoint &pos) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TCEIO(QWidget *mainForm);
    void BuildPages();
    void ScrollTabs(int by);
    void dbgPDAClaimGridMouseMove(const QPoint &pos, Qt::MouseButtons buttons);

    QWidget *m_pages[kPDAPageCount] = {};
    int m_firstTab = 0;
    bool m_docked = false;
};

// The one transfer window (null when none exists).
extern QPointer<TCEIO> CEIO;
// The drawer of each tab of tsPDA.
int HandheldBoxOfTab(int tab);
