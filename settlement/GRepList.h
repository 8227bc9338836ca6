#pragma once
// "Estimate Repair Summary ": the current estimate's line items across its areas. The area
// tree (groups, areas, roof sections) chooses what is shown: for the whole estimate or a
// group, a summary in which the rows of the same item, scope, name, unit cost and
// depreciation percent are merged over the areas; for an area, its line items in an
// editable grid whose unit-cost changes are spread over the cost parts. The three boxes
// hold the RCV, depreciation and ACV of what is shown; "Print" prints it.

#include "settlement/RepairRows.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TSummaryGridModel;
class QTreeWidget;
class QTreeWidgetItem;
class TDBReportSystem;
namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui
namespace orv::report {
class ReportCanvas;
}

// The data of a node of the area tree.
struct TKVWAreaID {
    int AreaID = 0;       // the area or group; a roof section's area; 0 for the root
    int SectionKind = -1; // a roof section's SectionType; -1 for the root, groups and areas
    QString Name;         // the area's description; empty for the root
    QString Descendants;  // a group's areas and groups below it, each followed by ";"
};

class TForm_ListRepairs : public QDialog {
    Q_OBJECT
public:
    explicit TForm_ListRepairs(QWidget *owner = nullptr);
    ~TForm_ListRepairs() override;

    std::unique_ptr<orv::db::Table> AreaTable, RoofTable, RepItems;
    orv::dataui::DataSource *DSourceRepairs;
    QTreeWidget *TreeView1;
    QLineEdit *Edit1, *Edit2, *Edit3;
    QLabel *Label1, *Label2, *Label3, *LabelTotal;
    QPushButton *bbtnDone, *bbtnPrint;
    QTableView *sg_grepair;
    orv::dataui::DataGrid *DBGrid2;
    TDBReportSystem *ReportSystem1;

    // The summary of what is shown (the whole estimate or a group).
    const std::vector<TKVWRepair> &Summary() const { return m_summary; }
    // The node's data; its image index (0 to 4).
    static TKVWAreaID *NodeData(QTreeWidgetItem *node);
    static int NodeImage(QTreeWidgetItem *node);
    // The name an area is shown under: its group's name, " - " and its own, or its own
    // directly under the estimate; empty when no node carries the id.
    QString AreaNameOf(int areaId) const;
    int ShownNodeID() const { return m_shownId; }
    // The summary grid: its rows (the title row included), a cell's text, the chosen row.
    int SummaryRowCount() const;
    QString SummaryCell(int row, int column) const;
    void SelectSummaryRow(int row);

    void FormShow();
    void TreeView1Click();
    void sg_grepairDblClick();
    void bbtnPrintClick();
    void DBGrid2ColExit();
    void RefreshTotals();

    void ReportSystem1NewPage(orv::report::ReportCanvas &report);
    void ReportSystem1PrintHeader(orv::report::ReportCanvas &report);
    void ReportSystem1Print(orv::report::ReportCanvas &report);
    void ReportSystem1PrintFooter(orv::report::ReportCanvas &report);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool OpenEstimateTables();
    void buildTree();
    void ShowTreeNode(QTreeWidgetItem *node);
    void BuildItemSummary();
    void FillSummaryGrid();
    void showTotals(double rcv, double acv);
    void sumVisibleRows();
    void showSummaryTotals();
    void storeSummaryWidths();
    bool summaryLayout() const;

    int m_estimateId = 0;
    int m_shownId = 0;
    bool m_shown = false;
    int m_pageNumber = 1;
    std::vector<TKVWRepair> m_rows;
    std::vector<TKVWRepair> m_summary;
    std::vector<std::unique_ptr<TKVWAreaID>> m_nodes;
    std::function<bool(orv::db::DataSet &)> m_groupFilter;
    TSummaryGridModel *m_summaryModel;
};

// The open repair summary, while there is one.
extern TForm_ListRepairs *Form_ListRepairs;

// Shows the repair summary modally for the total page (its "Haggle").
void ShowRepairSummary(QWidget *owner);
