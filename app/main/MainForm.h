#pragma once
// The main window: the program's home screen. Its creation builds the shared state, the
// estimating environment, the login and the user-dependent settings; its first show
// finishes the start-up in a deferred step; its close tears everything down in order.
#include <QMainWindow>

class QColor;
class QFont;
class QLabel;
class QMimeData;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TNewClaimTables;
class TClaimImportBatch;
class SingleInstanceGuard;
struct TExchangeWindowResult;
namespace orv {
class SecurityGuard;
namespace db {
class DataSet;
class Field;
class Table;
struct Bookmark;
} // namespace db
namespace dataui {
class DataGrid;
class DataSource;
struct GridCell;
} // namespace dataui
} // namespace orv

class TMainForm;
// The main window; null until it is created.
extern TMainForm *MainForm;

// Set by the first show with a logged-in user, and by the first close that tears the
// shared state down.
extern bool MainWindowShown;
extern bool ShutdownStarted;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // `guard` (may be null) delivers the restore requests of a second start.
    explicit TMainForm(SingleInstanceGuard *guard = nullptr, QWidget *parent = nullptr);
    ~TMainForm() override;

    // ---- start-up and close (MainForm.cpp) ----
    orv::db::Table *Table1;       // the users table (CONTROL.DB)
    orv::SecurityGuard *Security1; // the login and the users' dialogs
    QTimer *TipsTimer;
    QTimer *DBTimer;
    bool FirstShowPending = true;

    // Asks whether to leave the program, unless the user chose not to be asked.
    bool ConfirmExit();

    // ---- layout, drawers, claim grid, status bar (MainLayout.cpp, MainDrawers.cpp) ----
    // (the drawers' declarations go here)
    // Drawer numbers of the system views, as the claim rows and the filters hold them.
    static constexpr int kAllDrawers = -500;
    static constexpr int kTrashDrawer = -400;
    static constexpr int kInboxDrawer = -200;
    // The mime type of claims dragged from the claim grid.
    static constexpr const char *kClaimDragMime = "application/x-orvane-claims";

    QWidget *SBPanel = nullptr;
    QWidget *plogo = nullptr;
    QLabel *Animate1 = nullptr;
    QWidget *PFolders = nullptr;
    QWidget *Panel4 = nullptr;
    QLabel *pnClaim = nullptr;          // the claim caption bar
    QStackedWidget *VPager2 = nullptr;  // the left pane
    QWidget *Panel3 = nullptr;
    QPushButton *sbOpen = nullptr;
    QWidget *Panel1 = nullptr;          // the multi-select notice
    QWidget *Panel_Tree = nullptr;
    QWidget *Panel_Message = nullptr;
    QTreeWidget *ODetails = nullptr;    // the claim tree
    QWidget *Panel2 = nullptr;
    QStackedWidget *Vpager = nullptr;   // the work area: 0 grid, 1 document panel, 2 splash
    QWidget *FP1 = nullptr;
    QWidget *FpPanel1x = nullptr;
    orv::dataui::DataGrid *ClaimGrid = nullptr;
    QWidget *PTabset = nullptr;
    QTabBar *TabSet1 = nullptr;         // one tab per drawer of the user
    QTabBar *TabSet2 = nullptr;         // "ALL", "TRASH", "INBOX"
    QWidget *PStatus = nullptr;
    QLabel *PLeftStatus = nullptr;
    // What the last finished piece of work did (ShowStatusNotice), for a while.
    QLabel *PNoticeStatus = nullptr;
    QTimer *NoticeTimer = nullptr;
    QWidget *PTrashStatus = nullptr;
    QLabel *Trash = nullptr;
    QLabel *PRightStatus = nullptr;
    QLabel *RkClockStatus1 = nullptr;
    QTimer *ClockTimer = nullptr;
    orv::dataui::DataSource *CabinetSource = nullptr;
    orv::dataui::DataSource *FolderSource = nullptr;

    int SystemTabIndex = 0;
    int UserTabIndex = 0;
    int OpenClaimId = -1;
    bool ShowClaimStatusInCaption = false;
    bool ResetTreeOnGridMouseUp = false;
    bool UseDrawerWarning = true;

    // Points the data sources at the shared drawer and claim tables and sets up the claim
    // grid's fields (order, titles, widths); once the shared state exists.
    void ConnectDataSources();
    void LoadDrawerTabs(bool selectFirst);
    // Rebuilds the user drawer tabs, shows them as the active set and selects the tab of
    // the drawer `name` (the first tab when none has that name).
    void ShowDrawerTabsSelecting(const QString &name);
    int GetDrawerOfTab(int n, bool stayOnRow, int &userId, QString &drawerFolder);
    bool IsUserDrawerTab() const;
    bool IsAllFilesTab() const;
    bool IsTrashTab() const;
    bool IsInboxTab() const;
    // The selected tab of a tab set; -1 when none is.
    int TabIndex(const QTabBar *tabSet) const;
    // Selects a tab as a click does: the tab set's change handler may refuse it.
    bool SetTabIndex(QTabBar *tabSet, int index);
    bool IsTabSetActive(const QTabBar *tabSet) const;
    void SetTabSetActive(QTabBar *tabSet, bool active);
    int SelectedClaimCount() const;
    void FilterClaimGrid(int boxId, int userId);
    void UpdateStatusBar();
    void ShowNotice(const QString &text);
    QString ClaimCaption(const QString &key, bool withStatus) const;
    void GotoClaim(int claimId);
    bool FindDrawerRowById(int boxId);
    bool MoveClaimToDrawer(int boxId, int userId, const QString &targetFolder);
    void LoadGridColumns();
    void SaveGridColumns();
    void UpdateRecentClaimsMenu();
    // The user's side of the left pane and the drawer warnings; after the login.
    void ApplyUserLayoutPrefs();
    // The cell colours of the claim grid.
    void ClaimGridCalcCellColors(const orv::dataui::GridCell &cell, QColor &text, QColor &background, QFont &font) const;
    // The title image of a column: 0 (the sort mark) or -1 (none).
    int ClaimGridCalcTitleImage(const QString &fieldName) const;
    // The drop routines of the drawer tabs and the trash.
    void DropOnDrawerTab(int tab);
    void DropOnTrash();
    bool DrawersDragOver(const QPoint &pos, bool fromClaimGrid);
    bool TrashDragOver(bool fromClaimGrid) const;
    bool TabSet2DragOver(const QPoint &pos, bool fromClaimGrid) const;
    // Whether a tab set takes a drag or a press: false refuses a tab change.
    bool TabSet1Change(int newTab);
    bool TabSet2Change(int newTab);
    void TabSet1MouseDown(const QPoint &pos);
    void TabSet2MouseDown(const QPoint &pos);

public slots:
    void FolderSourceDataChange(orv::db::Field *field);
    void ClaimGridTitleButtonClick(int column, const QString &fieldName);
    void ClaimGridColWidthChanged();
    void ClaimGridColumnMoved();
    void ClaimGridTopRowChanged();
    void ClaimGridMouseUp();
    void VpagerPageChanged();
    void Panel1Click();
    void RHClick();
    void LHClick();
    void MaximizeProgramonStartup1Click();
    void mru1Click();
    void mru2Click();
    void mru3Click();
    void NewDrawer1Click();
    void DeleteDrawer1Click();
    void TrashDragDrop();
    void UpdateClock();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildStatusBar(QWidget *parent);
    void BuildLeftPane(QWidget *parent);
    void BuildWorkArea(QWidget *parent);
    void SetupClaimGridFields();
    void SetLeftPaneSide(bool right);
    void PutLeftPane(bool right);
    void AddDrawerTabs();
    void ShowTabSets(bool userTabsActive);
    // Shows the view of tab number n (from 1, user tabs first, then "ALL", "TRASH", "INBOX").
    void ShowView(int tabNumber);
    void ApplySortPreference(const QString &fieldName);
    bool PositionOnClaim(int claimId);
    void StartClaimDrag();
    void ReselectTab(QTabBar *tabSet, int index);
    // When the drawer tabs do not all fit: scrolls them so that the tab before the
    // selected one is the first shown.
    void ScrollDrawerTabsToSelected();
    void MoveSelectedClaims(int boxId, int userId, const QString &folder, const QString &question,
                            const QString &waitCaption);
    void MoveCurrentClaim(int boxId, int userId, const QString &folder, const QString &question);
    void RecentClaimClick(int entry);
    bool DragIsFromClaimGrid(const QMimeData *mime) const;
    QPoint m_dragStart;
    bool m_dragArmed = false;
    qint64 m_lastTabScroll = 0;

public:
    // Claims dragged to and from a connected handheld (HandheldLink.cpp): the link made
    // (or undone), a grid drag through the handheld's drag hook (false when the handheld's
    // claim page does not show), and a drag event of a handheld claim over the grid or a
    // tab set (true when it was one).
    void LinkHandheld(bool linked);
    bool StartHandheldDrag();
    bool HandheldDragEvent(QObject *watched, QEvent *event);

    // ---- main-window routines (MainRoutines.cpp) ----
    // (the routines' declarations go here)
    // Frees what the claim tree's nodes hold, clears it and sets the tree panel for the
    // grid's selection and current row.
    void ClearDetailView();
    int CountDrawerClaims(int drawerId);
    // The current user's claims (every claim for level 10), all and closed ones; both -1
    // until read (a failed read aborts silently).
    void GetUserClaimCounts(int &total, int &closed);
    void WarnExcessiveClaims();
    static int GetDrawerOwner(int drawerId);
    static QString GetUserName(int userId);
    static int FindSectionNode(const QTreeWidget *tree, int kind);
    static int FindSectionPageNode(const QTreeWidget *tree, int kind);
    // What a claim tree node holds: a section node (level 2) its table, whose "Tag"
    // property is the section kind; a document or page node (levels 3, 4) a tracked
    // 4-byte block. The tree's clearing frees both.
    static void SetNodeTable(QTreeWidgetItem *item, QObject *table);
    static QObject *NodeTable(const QTreeWidgetItem *item);
    static void SetNodeBlock(QTreeWidgetItem *item, void *block);
    static void *NodeBlock(const QTreeWidgetItem *item);

    // ---- commands: menus, tool bar, pop-up menu, keys (MainCommands.cpp) ----
    // (the commands' declarations go here)
    // The program's first command-line argument: "/MBYMPIAPUI" in any case shows the
    // maker's "ORVANE Only" menu.
    QString FirstProgramArgument;
    // "ShowImpClaimWiz": an imported claim is set up by the new-claim wizard when opened.
    bool ShowImpClaimWiz = true;

    // Sets which commands are enabled for the work-area page, the view, the selection and
    // the user; shows the maker's menu under the command-line switch.
    void UpdateCommands();
    // Fits the commands, their texts and the claim grid's columns to this edition. Once,
    // after the commands exist and before the tool menu is built.
    void FitWindowToEdition();
    // The three tool items from the preferences "ToolM1Name".."ToolM3Name".
    void UpdateToolMenu();
    // The login's command steps: the items a logged-in user has, the check marks and the
    // two flags from the user's preferences.
    void ApplyLoginCommandStates();
    // The installation's commands: the Quenley brand's GMT items and class import, and the
    // print sub-menu's caption.
    void ApplyInstallationCommands();
    // The handlers that the menu items and tool buttons name: each is a slot of this window.
    static QStringList CommandHandlers();
    // The window sees each key before the focused control does.
    void FormKeyDown(int key);

public slots:
    // The "&File" menu.
    void SpeedNewClaimClick();
    void CloseClaim1Click();
    void CopyClaim1Click();
    void DeleteClaim1Click();
    void ArchiveClaim1Click();
    void UnarcClaim1Click();
    void Find1Click();
    void SelectAllClaimsinDrawer1Click();
    void Print1Click();
    void PrintLossControlSheet1Click();
    void PrintBlankDiagramSheet1Click();
    void PrintBlankPhotosheet1Click();
    void PrintBuildingEstimate1Click();
    void PrintAPSEstimate1Click();
    void PrintContentsEstimate1Click();
    void PrintAL1Click();
    void PrintBlankContentsInvCtlSheet1Click();
    void PrintBlankForm1Click();
    void PrintQueue1Click();
    void PrinterSetup1Click();
    void EmptyTrash1Click();
    void EmptyPDATrash1Click();
    // "E&xit" and the "Exit System" button: closes the window, which ends the program.
    void Exit1Click();
    // "&Drawer" and the left status panel.
    void MenuItem4Click();
    // "&View" and "&Grid".
    void mv1Click();
    void UseSetupWizard1Click();
    void Preferences1Click();
    void SBUpClick();
    // "Cl&aim": each item runs SBCoverageClick with the tool button of its document kind.
    void NewEstimate1Click();
    void NewAPSEstimate1Click();
    void NewContentsEstimate1Click();
    void NewALEEstimate1Click();
    void NewValuation1Click();
    void NewReport1Click();
    void NewForm1Click();
    void NewDiagram1Click();
    void NewPhoto1Click();
    void NewScanDocClick();
    void NewAttachmentClick();
    void NewNotebook1Click();
    void SBCoverageClick();
    // "Ma&nage", "&Communicate" and "Tools".
    void GlobalActions1Click();
    void Export1Click();
    void Import1Click();
    void ImportQuenleyClaimInfo1Click();
    void MTAdHoc1Click();
    void ORVANEPreviewer1Click();
    void DiaryReport1Click();
    void CostQuery1Click();
    void ImportVelixXML1Click();
    void ConnectToPDA1Click();
    void SendEmail1Click();
    void ReceiveEmail1Click();
    void SetupConnectionClick();
    void PrintV2AAppraisalWorksheets1Click();
    void ExporttoMapping1Click();
    void ExportDBsforPDA1Click();
    void ORVANEWarehouseTools1Click();
    void ORVANEWarehouseMessages1Click();
    void ClaimScore1Click();
    void mnuExportExcelClick();
    void ToolMenu11Click();
    // "&Maintain".
    void AddressBook1Click();
    void AppointmentBook1Click();
    void AutoAct1Click();
    void CustomRepairs1Click();
    void MaintainDiagramLibrary1Click();
    void DiaryGroups1Click();
    void FeeSchedules1Click();
    void Reports1Click();
    void TemplateGroups1Click();
    void mnu_Form_TemplatesClick();
    void mnu_PhotoCommentsClick();
    void EditDepreciationtables1Click();
    void AddModificationTable1Click();
    void EditGMT1Click();
    void DeleteGMT1Click();
    void RestoreGMT1Click();
    void ArchiveGMT1Click();
    void UnarchiveGMT1Click();
    void PrintGMT1Click();
    void MTPrintGMT1Click();
    // "&Help" and "ORVANE Only".
    void Contents1Click();
    void About1Click();
    void Tips1Click();
    void TipsTimerTimer();
    void DTIandContentsTutorial1Click();
    void LineItems1Click();
    void EditCrews1Click();
    void EditTrades1Click();
    void EditTips1Click();
    // The claim tree's pop-up menu.
    void New1Click();
    void Mnu_TemplatesClick();
    void Lock1Click();
    void Thumbnails1Click();
    void Restore1Click();
    void Delete1Click();
    void MultiDeleteMenuClick();
    void Pack1Click();
    // The work-area buttons and Ctrl+T.
    void SBMaxClick();
    void SBMinClick();
    void Action_SwitchFocusToTreeExecute();

private:
    // Removes what a failed new or imported claim left: its claims row (when posted), its
    // folder; the claim table returns to `previous`.
    void DiscardNewClaim(int claimId, bool posted, const QString &newFolder, const orv::db::Bookmark &previous);
    // The import's steps: one claim made from an imported row, the import wizard run.
    void ImportClaimRow(orv::db::DataSet &imported, bool &skip, const TNewClaimTables &claimTables, TClaimImportBatch &batch);
    void RunClaimImport(const QString &settingsFile, bool quenley, const QString &sourceFile);
    // The exchange window of another subsystem registered under `className`, and what it
    // reported when it closed.
    TExchangeWindowResult OpenExchangeWindow(const QString &className);
    // Re-reads the two flags that the preference dialog can change.
    void ReadCommandPreferences();

public:
    // ---- the claim view: enclosure tree and document panel (ClaimTree.cpp) ----
    // The size rule of the next layout of the document panel: the whole work area, or
    // bounded to 560 by 424 pixels.
    bool DocumentFillsPanel = false;
    // The item whose document was opened last; 0 after a rebuild, -1 to open the current
    // node again at the next click.
    int LastOpenedNodeIndex = 0;
    int LastOpenedLevel = -1;
    int LastOpenedIndex = -1;
    int LastOpenedDocumentId = -1;
    bool TreeClickBusy = false;
    bool TreeClickSuppressed = false; // a command removes nodes: the deferred click waits
    bool TreeFullyExpanded = false;
    bool OpenClaimBusy = false;
    bool TotalPageShown = false;      // a live estimate's total page was opened last
    int TotalPageEstimateId = -1;
    bool ThumbnailsAllowed = true;
    QTimer *Timer_TreeClick = nullptr; // the deferred click (250 ms)

    void BuildClaimTree();
    void FillSection(int sectionItem);
    void AddEstimatePages(int kind, QTreeWidgetItem *document);
    bool AddIdNode(int id, QTreeWidgetItem *parent, const QString &caption);
    void OpenDocument(orv::db::Table *section, int id);
    void OpenClaimDataNode(int id);
    void OpenEstimatePage(int estimateId, int page);
    // The document form classes that the claim view of this edition docks: the sections',
    // the claim-data pages' and the estimate pages'.
    static QStringList DocumentFormClasses();
    void CloseShownDocument();
    void SizeDocumentPanel();
    // The document docked in the panel; null when none is.
    QWidget *ShownDocument() const;
    // The id a tree node holds (a claim-data page, a document, an estimate page); -1 for
    // a node without one.
    static int NodeId(const QTreeWidgetItem *item);
    void ODetailsMouseDown(Qt::MouseButton button, const QPoint &pos);

    // ---- new claims and new documents (NewClaims.cpp) ----
    bool CopyClaimMode = false;      // the copy-claim command runs the new-claim command
    bool NewClaimCancelled = false;  // the user cancelled the new claim's number
    void RunSetupWizard(const QString &kind);
    // Adds a document to the section node's table; its Description, or "\001" when
    // nothing was added.
    QString AddSectionDocument(QTreeWidgetItem *section);

public slots:
    void ClaimGridDblClick();
    void sbOpenClick();
    void pnClaimClick();
    void ODetailsClick();
    void ODetailsKeyDown();
    void Timer_TreeClickTimer();
    void PFoldersResize();

private:
    void SetupClaimView();
    // The new-document command of a tool button (SBEstimate, ...).
    void NewDocumentOfButton(const char *button);
    void dockDocument(QWidget *form);
    void selectTreeItem(int index);

public:

public slots:
    // The deferred start-up step that the first show posts.
    void DeferredStartup();
    // Restores the program and brings it to the front (a second start asked for it).
    void RestoreFromSecondStart();
    // "Maintain User List..." and "Change Password".
    void AddUser1Click();
    void UserProperties1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Make the window's components (MainLayout.cpp) and its commands (MainCommands.cpp).
    void BuildLayout();
    void BuildCommands();
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    bool FormClose();
    void ShowSplashAndLogin();
    void tearDown();
};
