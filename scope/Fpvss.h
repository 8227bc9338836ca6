#pragma once
// "Virtual Scope Sheet": the screen on which the line items of one estimate area are
// entered. The loaded cost database shows as three item grids (one per catalogue level)
// whose rows carry a column per scope; a click on a scope column or its digit adds a
// priced line item measured from the area, or takes the line away again. The record
// panel edits the current line item and the totals grid follows every change. In
// global-edit mode the sheet works on the whole estimate.
#include "controls/DropDownCombo.h"
#include "estimate/EstimatingEnvironment.h"
#include "pricing/ReplaceChoice.h"

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QPixmap>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QEvent;
class QHBoxLayout;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QMenu;
class QScrollArea;
class QTimer;
class QTreeView;
class TCostDbTreeModel;
class TDBRepair;
class TKVWAreaTotals;
class TWaitForm;

namespace orv::db {
class DataSet;
class Field;
class MemTable;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataGrid;
class DataSource;
struct GridCell;
} // namespace orv::dataui
namespace orv::controls {
class TDBShadowEdit;
class TDBShadowMemo;
class TtaDBMRO;
} // namespace orv::controls


// The display modes of the sheet.
enum TVssMode : int { vmVSS = 0, vmList = 1, vmManual = 2 };

class TScopeSheet : public QDialog {
    Q_OBJECT
public:
    explicit TScopeSheet(QWidget *owner);
    ~TScopeSheet() override;

    // ---- components
    TStringGrid *VSS1, *VSS2, *VSS3;
    QLabel *pnL1Title, *LLevel;
    QPushButton *SpeedButton1, *SpeedButton2;
    QListWidget *lbCatBox;
    QComboBox *TopCombo, *BottomCombo;
    QStackedWidget *ViewPanel;
    QWidget *pnScopes, *pnLossInfo;
    std::array<QLabel *, 10> ScopeLabels; // ls1 .. ls9, ls0
    QLineEdit *EFile, *EInsured, *EPolicy, *EDOL;
    QPlainTextEdit *MContents;
    QTableWidget *TGrid;
    QWidget *SBPanel;
    // The line-item panel grid and the building panel's edits (ScopePanel.cpp).
    orv::controls::TtaDBMRO *MRO;
    QLineEdit *EQuant, *EUC, *EDeprPercent, *euom, *MoldQuant;
    QComboBox *EWalls, *EHeight;
    QLabel *LAreaTotal;
    orv::dataui::DataGrid *PreviewGrid;
    QTimer *walltimer;
    QLineEdit *ecage, *DBShadowEdit2;
    QLabel *LFlood, *Label_Cont;
    QPushButton *SBDimChecker, *Graphical1, *SBCustom, *SBMyDb, *BBDone, *BtnGraphic, *SBMacro, *SpeedButton7, *SBCopy,
        *BB_Dataware, *SBContract, *SBExpand, *SBPrint, *SpeedButton14;
    QWidget *pncategories, *pnMainLeft, *pnMainClient, *pnClientClient, *MainPanel, *PNew, *Panel2, *pnMainBottom;
    QWidget *MoreDetail; // the page that holds the lent outline
    QAction *Maxvss, *CloseTotalsPane1, *CategoriesLeft1, *CategoriesCenter1, *CategoriesRight1, *ViewListwheninVSSmode1,
        *StoreUserOrder, *ViewUserOrder;

    // The area's line items: the record panel's table and the preview grid's table.
    orv::db::Table *vssItemTable, *VssItemTable2;
    orv::dataui::DataSource *DSVSSItem, *DSPreview;

    // ---- state
    // The totals of the sheet's area; the area tree owns them.
    TKVWAreaTotals *AreaTotals = nullptr;
    bool GlobalMode() const { return m_globalMode; }
    int GridLevel() const { return m_level; }
    int DisplayMode() const { return m_mode; }
    bool RRSplit = false;
    bool ContinuePick = true;
    bool IsBuildingEstimate = true;
    bool DrawerLocked = false;
    bool UnitCostEdited = false;
    bool StoreInUserOrder = false;
    bool FirstRow = false;
    bool ReplaceDbAvailable = false;
    bool FloodAdvisory = false;
    // The claim folder of the sheet's line items (the area tree's).
    QString ClaimFolder;
    struct ManualQuantity {
        int Unique = -1;
        double Quantity = 0, RawUnits = 0, Waste = 0, OverrideWaste = 0;
    } Remembered;

    // ---- form
    void SetGlobalMode(bool global);
    void UpdateTotals();
    void RefreshScopeSheet(bool view, bool totals);
    void SyncRecordPanelToGrid();
    void GoUpOneLevel(bool scroll);
    void FillCategoryList();
    void ShowAreaTotalsLabel();
    void EnableForGlobalMode(bool global);
    // Copy, paste and the macro commands, buttons and menu items alike, for a display mode.
    void UpdateBufferCommands(int mode);
    QString SpecInfoText(const TDBRepair *item) const;
    QString GetTradeName(int trade, int subtrade) const;
    void FormShow();
    void FormActivate();
    void ApplyScopeSheetMode(int mode, int previous);
    void FocusQuantityLater();
    void CategoriesLeft1Click(int tag);
    int CategoryLocation() const; // 1 left, 2 centre, 3 right
    void MaxvssClick();
    void CloseTotalsPane1Click();
    void ViewListwheninVSSmode1Click();
    void StoreUserOrderClick();
    void ViewUserOrderClick();
    void TopComboChange();
    void BottomComboChange();
    // Moves the preview row `fromRow` before `toRow` in user order; false when refused.
    bool PreviewGridDragDrop(int fromRow, int toRow);
    void SetDisplayMode(int mode);
    TStringGrid *GetActiveScopeGrid() const;
    void InvalidateActiveGrid();
    // The row's node index (-1 without one) and its item.
    static int GetRowNodeIndex(const TStringGrid *grid, int row);
    static TDBRepair *GetRowDbItem(const TStringGrid *grid, int row);
    static bool IsGroupItem(const TDBRepair *item);
    static bool HasUsedDescendant(int treeIndex);
    // The text a scope cell shows ("-", the digit, "½" on an unsplit R/R column).
    QString ScopeCellText(const TDBRepair *item, int scope) const;

    // ---- navigation
    void VSS1Click(TStringGrid *grid, int row, int column);
    void VSS1KeyPress(TStringGrid *grid, QChar key);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void lbCatBoxClick();
    void OpenChildren(int nodeIndex);
    void PickFromClick(TDBRepair *item, int scope, int treeIndex);

    // ---- picking
    bool PickDBItemScope(int scope, TDBRepair *item, int treeIndex);
    bool AddDBItemToArea(TDBRepair *item, int scope, int treeIndex, double walls, double height, double areaHeight,
                         double rawUnits, bool notInteractive);
    bool FloodAdvisoryCheck(TDBRepair *item, int scope);
    // The database-item deletion that un-picking a used scope runs.
    void DeleteDBItem(TDBRepair *item, int scope);
    // A lone remaining split row becomes its database item's row again.
    static void SplitCleanUp(const QString &claimFolder);

    // ---- line-item editing (each acts on vssItemTable)
    void EQuantExit();
    void EUCChange() { UnitCostEdited = true; }
    void EUCExit();
    void EWallsChange(const QString &text);
    void EHeightChange(const QString &text);
    void EWallsExit();
    void EHeightExit();
    void EHeightDropDown();
    void EDeprPercentExit();
    void euomExit();
    void MoldQuantExit();
    void ecageExit();
    void MRORowChanged();
    void cmoldquantDblClick();
    void SetWallsHeight(int uomCode);
    void MarkOverriddenFields();
    void vssItemTableAfterInsert();
    void InsertManualRow();

    // ---- outline, category list, search and item details (ScopeOutline.cpp)
    // The cost-database outline, lent to the sheet while "MORE DETAIL" shows.
    QTreeView *Outline1 = nullptr;
    QMenu *PM_More_Detail = nullptr;
    bool OutlineBorrowed() const { return m_outlineBorrowed; }
    void BorrowOutline();
    void GiveBackOutline();
    void ScrollOutlineToCurrent();
    void Outline1Click();
    // The outline index that an outline row stands for (-1 for none).
    int OutlineIndexAt(const QPoint &viewportPos) const;
    // Moves the item grids to the item at `treeIndex` (opening its parents); false when it
    // is not in the grids.
    bool MoveGridsToItem(int treeIndex);
    void VSS3TopLeftChanged(TStringGrid *grid);
    // Chooses in the category list the category of the level-1 grid's row `row`: the
    // nearest heading at or above it. No category jump follows.
    void SelectCategoryOfRow(int row);
    void ls1Click(int label);
    void Search2Click(bool fromGo);
    void Graphical1Click();
    void BtnGraphicClick();
    void DisplaySpecInformation1Click(int treeIndex);
    // The category list's colours of a row: text and background.
    // Units whose typed paste quantity is kept in the database columns as well.
    static bool KeepsTypedQuantity(int uomCode);
    static std::pair<QColor, QColor> CategoryRowColors(bool selected, bool focused, const QPalette &palette);

    // ---- notices, flooring and replacement pricing (ScopeNotices.cpp)
    bool AuditTools = false;
    bool ContentsCoverage = false;
    bool Flooring = false;
    orv::db::MemTable *Kbm_Rep_Notices = nullptr, *kbm_Rep_Ids = nullptr, *kbm_Floor_Names = nullptr,
                      *kbm_Floor_Ids = nullptr;
    void LoadNoticeTables();
    void CloseNoticeTables();
    bool CheckItemNotices(TDBRepair *item, int scope, int trade, int subtrade);
    void ShowItemNotesNotice(TDBRepair *item, int scope);
    // The contents pick priced from the replacement catalogue; nullopt when the catalogue
    // has nothing for the item (the pick then goes the ordinary way).
    std::optional<bool> PickFromReplacementCatalogue(TDBRepair *item, int scope, int treeIndex);
    bool AddContentsReplacementItem(TDBRepair *item, int scope, int treeIndex, const struct TReplaceRequest &request,
                                    bool notInteractive);
    // The paste-all choices of the Paste Override dialog, kept for the rest of a paste.
    struct PasteAllChoices {
        bool AcceptAll = false, UseOwnPercent = false, UseDefaultHeight = false, UseSourceValues = false;
        double DefaultPercent = 0, DefaultHeight = 0;
    } PasteAll;
    bool MacroRunning = false;

    // ---- contents pictures (ScopePictures.cpp)
    QWidget *ImgPanel = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QLabel *DBImage1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QTimer *Timer1 = nullptr;
    QLabel *ImageHint = nullptr;
    bool HasPictures() const { return m_pictures; }
    void OpenPictures();
    void ClosePictures();
    void ComboBox1Change();
    void DBImage1MouseMove(const QPoint &pos);
    void Timer1Timer();
    void DBImage1MouseUp(const QPoint &pos);
    void ShowImageHint(const QString &text, const QPoint &pos);
    // The region of the shown picture under a point: its CImgMap row values, or none.
    bool RegionAt(const QPoint &pos, QString &description, int &repairUnique) const;

    // ---- layout details (ScopeLayout.cpp)
    QWidget *FP_Prog = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Override1 = nullptr, *Delete2 = nullptr;
    // The Search and Tools menus.
    QAction *Search2 = nullptr, *Dataware1 = nullptr, *Menu_WebMall = nullptr, *miImportExcel = nullptr;
    // Overrides the preview list's current row (popup "Override", double-click).
    void Override1Click();
    // The preview grid's `Name` column caption: "Contents Item Description" on a contents
    // estimate, else "Repair Item Detail".
    void SetPreviewNameCaption(bool contents);
    void FormClose();
    void FormResize();
    void pnClientClientResize();
    void pnMainBottomResize();
    void PreviewGridCalcCellColors(const orv::dataui::GridCell &cell, QColor &text, QColor &background);
    void PreviewGridRightClick(const QPoint &pos);
    int HelpContext() const { return m_helpTopic; }

    // ---- the record panels of the line-item panel grid (ScopePanel.cpp)
    QFrame *BuildingMRO, *ContentsMRO, *BuildingTitle, *ContentsTitle;
    orv::controls::TDBShadowMemo *Erep, *ENotes, *ECrep, *ecnotes;
    QLineEdit *ERCV, *EDep, *EACV, *DBEdit1;
    QLineEdit *ecquant, *ecuom, *ecuc, *ecrcv, *ecdep, *ecacv, *ecdepp, *EST, *cmoldquant, *DBEdit3;
    orv::controls::TDBShadowEdit *ecmake, *ecmodel, *DBShadowEdit1;
    QComboBox *dbcbCondition, *dbcbConditionC;
    QLabel *LBreakOut, *LBreakOutC, *LCondition, *LConditionC;
    QPushButton *SpeedButton6, *Btn_CntOver, *Btn_CntSplit;
    // The installation is of the Quenley brand (read when the sheet is created).
    bool QuenleyBrand = false;
    // The panel of the open estimate's kind (building or contents).
    QFrame *ShownRecordPanel() const;
    // The edit a new or first row puts the focus into: the quantity of a building row
    // (and of a contents row for the Quenley brand), else the contents description.
    QWidget *QuantityFocusEdit() const;
    // Mold tracking, break-out captions and the shown panel, when the sheet is shown.
    void ShowRecordPanels();
    // The panel grid and its panel for a display mode (titles in Manual mode, heights).
    void LayRecordPanels(int mode);
    // Binds the panel grid to the line items, or detaches and hides it without rows.
    void BindRecordPanel(bool rows);
    void Btn_CntSplitClick();
    void SpeedButton6Click();
    QMenu *PopupMenu1 = nullptr;
    QAction *Override2 = nullptr, *Delete1 = nullptr, *SaveinMiniDB1 = nullptr;

    // ---- commands (ScopeCommands.cpp)
    QAction *Edit1 = nullptr, *CopyLineItems1 = nullptr, *PasteLineItems1 = nullptr, *Custom1 = nullptr,
            *NewCustom1 = nullptr, *CustomMiniDB1 = nullptr, *Macros1 = nullptr, *RecordMacro1 = nullptr,
            *PlayMacro1 = nullptr, *Deletemacro1 = nullptr, *CurrentUOM1 = nullptr, *DimChecker1 = nullptr,
            *Help1 = nullptr, *Exit1 = nullptr;
    // A row that cannot be deleted: paid, on a contents estimate (elsewhere paid counts not).
    static bool IsPaidRow(orv::db::DataSet *row);
    void Delete1Click();
    void Delete2Click();
    void SpeedButton8Click();  // copy
    void SpeedButton7Click();  // paste
    void SpeedButton9Click();  // record a macro
    void SpeedButton10Click(); // play a macro
    void Deletemacro1Click();
    void SBCustomClick();
    void SaveinMiniDB1Click();
    void CustomMiniDB1Click();
    void Dataware1Click(const QString &caption);
    void Menu_WebMallClick();
    void RunContentsSource(const std::function<bool(QWidget *owner)> &source);
    void EnterContentsItem(bool added);
    void miImportExcelClick();
    void SBQuickReportClick();
    void CurrentUOM1Click();
    void DimChecker1Click();
    void Help1Click();
    void Exit1Click();
    // Adds one copied item to the current area, at most once per item, scope and area.
    void PasteCutBufferEntry(int scope, TDBRepair *item, int treeIndex, double walls, double height, double areaHeight,
                             double rawUnits);
    // Plays macro `macroId` into the current area, its progress in `wait`.
    void PlayMacro(int macroId, TWaitForm *wait);
    // The deletions of one line item of the current area (then the sheet is refreshed).
    void DeleteCustomItem(int unique, int scope);
    void DeleteSplitRow(orv::db::DataSet *dataSet, TDBRepair *item, int unique, int scope);
    // The user's macro names of the loaded cost database, and the id of one of them (-1
    // when it is gone).
    QStringList MacroNames() const;
    int MacroId(const QString &name) const;

protected:
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void buildScreen();
    void selectFirstCategory();
    void refreshLineItems();
    void applyCategoryLocation(int tag);
    bool previewDragEvent(QEvent *event);
    void wallsOrHeightChanged(double walls, double height);
    void paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                   const TStringGrid *grid) const;
    void showLevel(int level);
    void fillTotalsGrid();
    void linkRecordPanel();
    void buildRecordPanels();
    void linkRecordPanels();
    void postRow();
    void reSplitUnitCost(orv::db::DataSet *row);
    double areaHeight() const;
    QString claimFolder() const;

    bool m_globalMode = false;
    int m_level = 1;
    int m_level2Parent = -1, m_level3Parent = -1;
    int m_mode = vmVSS;
    int m_lastScope = -1;
    int m_pressColumn = 0;
    QString m_dbFolder;
    bool m_pictures = false;
    // Outline, grid and picture state of ScopeOutline.cpp and ScopePictures.cpp.
    void buildOutlineParts();
    void buildPictureParts();
    void buildLayoutParts();
    bool pictureEvent(QObject *watched, QEvent *event);
    void placeInDatabaseOrder(int unique, int scope);
    std::unique_ptr<orv::db::Table> m_orderTable;
    void buildCommandParts();
    // The values of a new custom line item of the area (the row is in insert state).
    void newLineItemValues(orv::db::DataSet *t);
    // Copies the preview grid's selection (or its current row) into the cut buffer.
    void copySelectionToCutBuffer();
    // A run of many line-item changes retotals the estimate and refreshes the sheet once,
    // at its end (the same figures as after each change).
    friend class TScopeRun;
    int m_runDepth = 0;
    bool m_retotalPending = false, m_refreshPending = false, m_totalsPending = false;
    void retotalAfterChange();
    void refreshAfterChange();
public:
    // A line item stored by the line-item store routines was added: totals, and both
    // line-item tables on it.
    void storedLineItemShown();
private:
    bool splitContentsRow(TDBRepair *item, int count, int origUnique, int scope);
    // What the Paste Override step decided for a pasted or macro item.
    struct TPasteOverride {
        bool skip = false, typedOther = false;
        double proposed = 0;
    };
    TPasteOverride pasteOverride(TDBRepair *item, int scope, double walls, double height, double sourceAreaHeight,
                                 bool notInteractive,
                                 double &rowWalls, double &rowHeight, double &raw);
    bool m_outlineBorrowed = false;
    int m_popupTreeIndex = -1;
    bool m_outlineFocus = false, m_clickRunning = false, m_outlineClickRunning = false, m_categoryJump = false,
         m_categorySync = false;
    TCostDbTreeModel *m_outlineModel = nullptr;
    std::unique_ptr<orv::db::Table> m_cimages, m_cimgmap;
    QImage m_map;
    quint32 m_mapColor = 0;
    bool m_hintShown = false;
    int m_pictureUnique = -1;
    QPoint m_hoverPos;
    bool m_built = false;
    bool m_shown = false;
    bool m_dragWarned = false;
    int m_helpTopic = 0;
    int m_previewHeight = 94;
    int m_dragRow = -1;
    QHBoxLayout *MainRow = nullptr;
    std::array<QPixmap, 5> m_bitmaps; // fpdowns, fpdown, fpnodown, fpbup, fpbnoup
    friend class TScopeGridDelegate;
};

extern TScopeSheet *ScopeSheet;

// What the item details viewer is asked to show.
struct TSpecViewRequest {
    TDBRepair *item = nullptr;
    int scope = 0;                 // 0: no scope chosen
    bool showScopeButtons = true;  // false: the pictures fill a sizeable window
    bool showSourcePanel = false;  // source, make and model of a contents item
};
// The Paste Override dialog of a pasted or macro item, and what the user chose in it.
struct TPasteOverrideRequest {
    TDBRepair *item = nullptr;
    int scope = 0;
    // The source's walls percent, the new line's height, the source area's height and the
    // raw quantity proposed for the current area.
    double walls = 0, height = 0, areaHeight = 0, proposedRaw = 0;
    bool macro = false; // captioned "Macro", with the macro text of the source-values box
    QString name;       // the new line's name
    double sourceHeight = 0, sourceRaw = 0; // the copied item's height and raw quantity
};
struct TPasteOverrideAnswer {
    bool skip = false;
    double itemHeight = 0, percent = 0, raw = 0;
    bool acceptAll = false, areaPercent = false, affectedWallHeight = false, useSourceValues = false;
    double defaultPercent = 0, defaultHeight = 0;
};

// The screens of other parts of the system that the sheet opens; each is registered by
// its own part when the program starts.
struct TScopeSheetScreens {
    // The global edit of an item scope over the whole estimate.
    std::function<void(QWidget *owner, int treeIndex, int scope, TDBRepair *item, const QString &caption)> globalEdit;
    // The override screen of the current line item; `focusEdit` 0 units, 1 unit cost.
    std::function<void(QWidget *owner, int focusEdit, const QString &captionSuffix)> overrideForm;
    // The flood advisory for a flood id: true when the user chose to add the item.
    std::function<bool(QWidget *owner, int floodId)> floodInfo;
    // An audit notice: true for "Ignore Advisory", false for "Delete Item"; with `showOK`
    // a single OK. `alwaysShow` carries the box "Always Show this Message in this claim".
    std::function<bool(QWidget *owner, int advisoryId, bool showOK, bool &alwaysShow)> auditMessage;
    // The line-item search: true on OK with the chosen item's level and outline index.
    std::function<bool(QWidget *owner, const QString &firstField, int &level, int &treeIndex)> lineItemSearch;
    // The item details viewer.
    std::function<void(QWidget *owner, const TSpecViewRequest &request)> specViewer;
    // The replacement chooser of a contents item: true on OK with the chosen offer.
    TReplaceChooser replaceChooser;
    // The Paste Override dialog; without it a pasted item keeps the heights it came with.
    std::function<void(QWidget *owner, const TPasteOverrideRequest &request, TPasteOverrideAnswer &answer)> pasteOverride;
    // The override screen on the new line item (RepairsTable's current row) as a custom
    // item entry captioned `caption`, the focus on its description: false when cancelled.
    std::function<bool(QWidget *owner, const QString &caption)> customItemEntry;
    // The pick from the user's own items ("My DB"): whether it had any item to offer,
    // whether it added a row (RepairsTable's current row) and whether it was cancelled.
    struct MyDbPick {
        bool noItems = false, added = false, cancelled = false;
    };
    std::function<MyDbPick(QWidget *owner)> myDbItems;
    // The Dataware search: true on OK, when it has appended the chosen item to RepairsTable.
    std::function<bool(QWidget *owner)> datawareSearch;
    // The web mall adding its chosen items to the current area: true on OK as above.
    std::function<bool(QWidget *owner)> webMall;
    // The Excel workbook import of contents items into the estimate's areas.
    std::function<void(QWidget *owner)> importExcel;
    // The construction calculators (Tools menu).
    std::function<void(QWidget *owner)> constructionCalculators;
};
TScopeSheetScreens &ScopeSheetScreens();
