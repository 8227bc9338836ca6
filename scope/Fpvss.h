#pragma once
// "Virtual Scope Sheet": the screen on which the line items of one estimate area are
// entered. The loaded cost database shows as three item grids (one per catalogue level)
// whose rows carry a column per scope; a click on a scope column or its digit adds a
// priced line item measured from the area, or takes the line away again. The record
// panel edits the current line item and the totals grid follows every change. In
// global-edit mode the sheet works on the whole estimate.
#include "estimate/EstimatingEnvironment.h"

#include <QDialog>
#include <QPixmap>

#include <array>
#include <functional>
#include <memory>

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
class QTimer;
class TDBRepair;
class TKVWAreaTotals;

namespace orv::db {
class DataSet;
class Field;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataGrid;
class DataSource;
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
    QListWidget *MoreDetail;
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

protected:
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

// The screens of other parts of the system that the sheet opens; each is registered by
// its own part. While one is unregistered its command says it is not available.
struct TScopeSheetScreens {
    // The global edit of an item scope over the whole estimate.
    std::function<void(QWidget *owner, int treeIndex, int scope, TDBRepair *item, const QString &caption)> globalEdit;
    // The override screen of the current line item; `focusEdit` 0 units, 1 unit cost.
    std::function<void(QWidget *owner, int focusEdit, const QString &captionSuffix)> overrideForm;
    // The flood advisory for a flood id: true when the user chose to add the item.
    std::function<bool(QWidget *owner, int floodId)> floodInfo;
};
TScopeSheetScreens &ScopeSheetScreens();
