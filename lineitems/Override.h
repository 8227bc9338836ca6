#pragma once
// "Line Item Override": one line item of the open estimate (the current row of
// RepairsTable) field by field. Values moved away from the cost database have their labels
// marked red and can be restored; every change is recomputed at once; the scope buttons
// step through the item's scopes (and split rows) in the area. The button bar runs the
// calculators, splits a contents item into single items, saves the line's prices into the
// GMT or the claim's local table, copies the item's written description into the notes and checks
// spelling. The same form carries the user's own items ("My DB", OverrideCustom.cpp) and
// the order form of Dataware items (OverrideOrder.cpp).

#include "controls/DropDownCombo.h"

#include <QComboBox>
#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class TDBRepair;
namespace orv::db {
class DataSet;
class Table;
class Query;
} // namespace orv::db
namespace orv::dataui {
class DataSource;
class FieldLink;
} // namespace orv::dataui
namespace orv::report {
class ReportCanvas;
}

// The screen's modes (members of OverrideModes).
enum TOverrideMode : quint8 {
    EditLineItem = 0,
    NewCustomItem = 1,
    MaintainCustomItems = 2,
    PickCustomItems = 3,
    SaveToMyDB = 4,
};

// One row of the custom items grid or one entry of the categories list.
class TCustomItemObj {
public:
    qint32 Id = 0;
    bool IsCategory = false;
    int LinkRow = -1;                     // a category's header row (or list position)
    TCustomItemObj *LinkCategory = nullptr; // an item's category
    QString Caption;
};

class TOverrideForm : public QDialog {
    Q_OBJECT
public:
    // Creates the form in `mode` and opens it: modes 0 and 1 load the current line item
    // (RepairsTable), modes 2 and 3 build the custom items page. Throws the silent abort
    // when the line item cannot be put into edit.
    static TOverrideForm *CreateMode(QWidget *owner, TOverrideMode mode);
    ~TOverrideForm() override;

    quint8 OverrideModes = 0; // a set: bit n = mode n
    bool InMode(TOverrideMode m) const { return OverrideModes & (1u << m); }
    void AddMode(TOverrideMode m) { OverrideModes |= quint8(1u << m); }
    void RemoveMode(TOverrideMode m) { OverrideModes &= quint8(~(1u << m)); }

    void SetFocusEdit(QWidget *edit, bool selectAll);
    // The waste percent of the last area-calculator run ended with OK; else 0.
    double CalculatorWaste = 0;
    TDBRepair *DbItem = nullptr;
    int NextButtonLeft = 4;
    double UsableWidth = 0;

    // For code that changed the current line item's fields directly: 1 typed quantity,
    // 2 typed total unit cost, 4 typed depreciation; with `recalc` each changed step and
    // the end recompute the row.
    static void ReconcileLineItem(int flags, bool recalc);
    static void ApplyTypedQuantity(orv::db::DataSet *t, bool recalc);
    static void SplitTotalUnitCost(orv::db::DataSet *t, bool recalc);
    static void ApplyTypedDepreciation(orv::db::DataSet *t, bool recalc);
    static QString DoubleAmpersands(const QString &text);

    // ---- the "Details" page
    void LoadLineItem();
    void RefreshEditability();
    void ShowOverrideMarks();
    void EnableWallsAndHeight(int uomCode);
    void ShowScopeButtons();
    void ScopeButtonClick(int scope);
    // A click on one of the ten marked labels.
    void RestoreLabelClick(QLabel *label);
    // Writes what was typed into a box and runs the box's exit rule (as leaving it does).
    void LeaveBox(QWidget *box);
    void SBExitClick();   // "Done"
    void SBCancelClick(); // "Cancel"
    void QuantityRule();
    void TableDepreciationRule(bool onAgeExit);
    void TradeCloseUp();
    void WallsOrHeightChanged(bool height);
    void HeightExit();
    void UOMCloseUp();
    void FillHeightList();

    // ---- the commands of the bar
    void SBUOMClick();
    void SB10KeyClick();
    void SBUnitCostClick();
    void SBSplitClick();
    void SBGMTClick();
    void SBLMTClick();
    void SBSpecClick();
    void SBWebMallClick();
    void SBSpellNotesClick();
    void SBSpellDescClick();
    void SBHelpClick();
    void SBMyDBClick();
    void BBOrderClick();

    // ---- the "CustomItems" page (OverrideCustom.cpp)
    void BuildCustomItemsPage();
    void ShowCustomItemsPage();
    void CategoryClick(int index);
    void GridRowClick(int row);
    void UpdateCategoryButtons();
    void AddCategoryClick();
    void RenameCategoryClick();
    void DeleteCategoryClick();
    void EditItemClick();
    void DeleteItemClick();
    // Moves the selected item into the list entry `categoryIndex` (a drop).
    void DropItemOnCategory(int categoryIndex);
    void PickCustomItemsDone();
    void SaveToMyDBDone();
    void CustomDoneClick();
    void CustomCancelClick();
    // Mode 3: the row a move to `row` selects (header rows are skipped); -1 for none.
    int SkipHeaderRow(int row, bool fromMouse, bool down) const;
    std::vector<std::unique_ptr<TCustomItemObj>> CustomObjects;
    TCustomItemObj *RowObject(int row) const;
    TCustomItemObj *CategoryObject(int index) const;

    // ---- the order form (OverrideOrder.cpp)
    void ReportSystem1Print(orv::report::ReportCanvas &canvas);

    QStackedWidget *Notebook;
    QWidget *Details, *CustomItems;
    // Bar buttons.
    QWidget *ButtonBar;
    QPushButton *SBDone, *SBGMT, *SBLMT, *SBSpec, *SBUOM, *SBUnitCost, *SB10Key, *SBCancel, *SBMyDB, *SBSplit,
        *SBWebMall, *SBHelp, *BBOrder;
    QPushButton *SBSpellNotes, *SBSpellDesc;
    // Fields.
    QPlainTextEdit *EDescription, *ENotes, *ETextSpec;
    QLineEdit *EUnits, *EWaste, *EQuantity, *EMQuantity, *ELabor, *EMaterial, *EEquipment, *EUnitCost, *EAge,
        *EDepPercent, *EDepAmount, *ESource, *EMake, *EModel, *ESerial, *ESalvage, *ESalesTax, *EUOM, *ETracking;
    QLabel *LDepDisplay, *LRCV, *LACV, *LEstTotal, *LEstTotalCaption;
    QComboBox *CBUOM, *CBWalls, *CBTrade, *CBSubTrade;
    TDropDownComboBox *CBHeight;
    QCheckBox *CBRecoverable, *CBPrintNotes, *CBPrintFeatures;
    QGroupBox *GBScopes, *GBTotals;
    std::array<QPushButton *, 10> ScopeButtons{}; // [0] scope 1 .. [9] scope 10 ("0")
    QWidget *PQuantity, *PContents;
    QLabel *LRawQuantity, *LWaste, *LQuantity, *LDep, *LLabor, *LMaterial, *LEquipment, *LUnitCost, *LTrade,
        *LSubTrade, *LMQuantity, *LMayNotExceed, *LPaid, *LSplit, *LTracking, *LHeight, *LWalls, *LWallHeight,
        *LUOMAffected, *LUOMName, *LAge, *LDepAmount, *LNotes, *LSalvage;
    // The custom items page.
    QLabel *LCustomTitle;
    QListWidget *LBCategories = nullptr;
    QTableWidget *GridItems = nullptr;
    QPushButton *BAddCategory, *BRenameCategory, *BDeleteCategory, *BEditItem, *BDeleteItem;

    orv::dataui::DataSource *DataSource1;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    explicit TOverrideForm(QWidget *owner);
    void buildDetails();
    void buildCustomItems();
    void placeButton(QPushButton *button);
    void bind();
    void unbindQuantityFields();
    void recompute();
    bool isContents() const;
    bool isCustom() const;
    void setFieldEditable(QWidget *w, bool editable);
    void fillTradeCombos();
    void showTradeOfRow();
    void fillSubtrades(int trade);
    void closeOnEnter();
    // The answer to the closing questions: false keeps the screen open.
    bool closeChecks();
    // Posts a split's rows (all or nothing); returns the number of items.
    void splitInto(int n);
    double areaHeight() const;
    // The selected category (not "(Default)") and its row in the user's categories query,
    // open for writing; null when none is selected.
    std::unique_ptr<orv::db::Query> selectedCategoryRow(TCustomItemObj *&category);

    std::vector<orv::dataui::FieldLink *> m_links;
    std::vector<QPushButton *> m_barButtons;
    std::vector<bool> m_enabledAfterLoad;
    struct SubtradeRow {
        int trade, subtrade;
        QString name;
    };
    std::vector<SubtradeRow> m_subtrades;
    std::vector<std::pair<int, QString>> m_trades;
    QWidget *m_focusEdit = nullptr;
    bool m_focusSelectAll = false;
    bool m_marking = false;
    bool m_tradeFilling = false;
    int m_helpTopic = 0;
    int m_lastTrade = -1;
};

// Set while LoadLineItem fills the screen.
extern bool OverrideLoading;

// ---- the screens the scope sheet and the main window open

// "Override" on the current line item (RepairsTable); `focusEdit` 0 the raw quantity, 1 the
// total unit cost; `captionSuffix` follows "Line Item Override".
void ShowLineItemOverride(QWidget *owner, int focusEdit, const QString &captionSuffix);
// The new custom line item (RepairsTable's current row) in mode 1: false when cancelled.
bool ShowCustomItemEntry(QWidget *owner, const QString &caption);
// The pick from the user's own items into the current area.
struct TMyDbPickResult {
    bool noItems = false, added = false, cancelled = false;
};
TMyDbPickResult PickMyDbItems(QWidget *owner);
// Maintain -> "Custom Database Items...": the user's rows of the data root's Custom.db in
// mode 2, RepairsTable pointed at them while the screen is up.
void MaintainCustomItemsScreen(QWidget *owner);
// The web mall's fill of the current line item, registered by the contents inventory at
// start-up.
void SetOverrideWebMall(std::function<void(QWidget *owner)> mall);
const std::function<void(QWidget *owner)> &GetOverrideWebMall();

// The fixed texts of the order form (installation settings with our chosen defaults).
struct TOrderFormTexts {
    QString datawareAddress, datawareCity, datawarePhone;
    QString defaultSourceName, defaultSourcePhone;
    QString copyright;
};
TOrderFormTexts OrderFormTexts();
// "(" + digits 1..3 + ") " + 4..6 + "-" + 7..10, and " Ext: " + ext when given.
QString OrderFormPhone(const QString &p1, const QString &ext);
