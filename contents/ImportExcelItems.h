#pragma once
// The second dialog of the contents workbook import: the workbook's items, each turned
// into a line item of the scope sheet's current area. The upper half is the workbook: the
// items grid, "Custom" (a custom line item from the row, finished in the line-item
// override), "Override Imported Item" and "Delete Imported Item", with the import note
// written into every line item made. The lower half is the loaded cost database: a
// category tree beside an item tree whose three scope cells import the current workbook
// row as that database item and scope, the item's details, and a name search.

#include "platform/db/Query.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QTreeWidgetItem>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TDBRepair;
namespace orv::db {
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui

// The data of a category-tree node: its heading in the item tree.
class TCategoryDataObj {
public:
    QTreeWidgetItem *HeadingNode = nullptr;
    QString Name;
};

// The data of an item-tree node.
class TDataObj {
public:
    QTreeWidgetItem *CategoryNode = nullptr; // the category-tree node it comes under
    bool IsHeading = false;                  // a catalogue row without scopes
    QString DisplayName;                     // Title, else Name
    QString UnitText;                        // the two-letter unit name
    TDBRepair *Repair = nullptr;             // the loaded item; null when not found
    int TreeIndex = 0;
};

// A tree node that owns its data object, so the data goes with the node.
template <typename T> class TDataNode : public QTreeWidgetItem {
public:
    explicit TDataNode(std::unique_ptr<T> data) : Data(std::move(data)) {}
    std::unique_ptr<T> Data;
};
using TCategoryNode = TDataNode<TCategoryDataObj>;
using TItemNode = TDataNode<TDataObj>;

class TfrmImportExcelItems : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportExcelItems(QWidget *parent = nullptr);
    ~TfrmImportExcelItems() override;

    orv::db::Query *xqryImportExcel;
    orv::db::Query *xqryImportExcelLookup;
    orv::dataui::DataSource *dsImportExcel;
    // The marks of the workbook rows made into line items, kept beside the line items in
    // the claim folder ("ExcelImp.db": estimate, row, area, line item, scope, accepted),
    // so that the next opening of the import finds the rows imported before. A mark is
    // written before its line item and accepted once the line item is finished; the
    // opening takes back the line item of a mark never accepted and drops an accepted mark
    // whose line item has gone, so that a program killed at any moment leaves no line
    // item without its row's mark, and no mark without its line item.
    orv::db::Table *tblImportMarks;
    orv::dataui::DataGrid *grdItems;
    QPushButton *btnDone;
    QPushButton *btnCustom;
    QPushButton *btnOverride;
    QPushButton *btnDelete;
    QPushButton *btnLocate;
    // The database half.
    orv::db::Query *qryReps;
    orv::db::Query *qryRepsLookup;
    QTreeWidget *tvCategories;
    QTreeWidget *tvItems; // columns: name, unit, scopes 1 to 3
    QPlainTextEdit *memSpecInfo;
    QLineEdit *edSearch;
    QPushButton *btnSearch;
    QPushButton *btnPrev;
    QPushButton *btnNext;
    QLabel *lblSearchResult;

    void UpdateButtons();
    void btnCustomClick();
    void btnOverrideClick();
    void btnDeleteClick();
    // Deletes the line item (unique, current area, scope) after the question, and takes
    // the workbook row that made it back to not imported.
    void DeleteImportedItem(int unique, int scope);

    // The notes of a line item made from the current workbook row.
    QString ImportNote() const;

    // The item-tree node of a catalogue row (1 = the first row of qryReps).
    TItemNode *NodeOfRow(int recNo) const;
    static TDataObj *DataOf(QTreeWidgetItem *node);
    // The details of the selected item shown in "Spec Info".
    QString SpecInfoText(const TDataObj *data) const;
    void RefreshSpecInfo();
    void btnSearchClick();
    void btnPrevClick();
    void btnNextClick();
    void btnLocateClick();
    // A click on the scope cell `scope` (1 to 3) of an item node.
    void ScopeCellClick(QTreeWidgetItem *node, int scope);
    // What a scope cell of a node shows: "-" or the scope number, and its background
    // (invalid when none: red for a scope used once in the area, yellow for split items).
    static QString ScopeCellText(const TDataObj &data, int scope);
    static QColor ScopeCellColor(const TDataObj &data, int scope);
    // True when the node's name is drawn bold: replacement items are available for it.
    bool ShowsReplacementItems(const TDataObj &data) const;

private:
    int currentArea() const;
    bool anyRowImportedAs(int unique);
    // The marks: the key of the current workbook row, and the writes of its mark.
    void openImportMarks();
    void settleImportMarks();
    QString rowKey() const;
    void writeMark(const QString &key, int unique, int scope);
    void acceptMark(const QString &key);
    void dropMark(const QString &key);
    // Marks the current workbook row imported as (unique, scope) of `area`, or not imported.
    void showImported(int unique, int scope, int area);
    void showNotImported();
    // Deletes the line item on which RepairsTable stands, and the use of its database item
    // when it is of the shown area.
    void removeLineItem(int unique, int area, int scope);
    void buildTrees();
    void buildLevel(int depth, QTreeWidgetItem *parent, QTreeWidgetItem *&category);
    void categoryChanged(QTreeWidgetItem *node);
    void itemChanged(QTreeWidgetItem *node);
    // Selects a node of the item tree as a search or locate does, without the effects of
    // a user's selection.
    void selectRow(int recNo);
    void showMatch();
    void redrawScopeCells();

    std::vector<TItemNode *> m_rowNodes; // by catalogue row
    int m_estimateId = 0;
    QHash<int, QString> m_rowKeys;  // by the workbook row's ItemId
    QHash<int, int> m_importedArea; // the area of an imported row's line item, by ItemId
    int m_matchPos = 0, m_matchCount = 0;
    bool m_selecting = false;
    bool m_replaceDb = false;
};

// Registers the item dialog with the import.
void RegisterImportExcelItems();
