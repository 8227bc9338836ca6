#pragma once
// "Schedule of deferred depreciation payments": under a replacement-cost policy the
// insured is paid the actual cash value first and the rest (the RC holdback) item by item
// once a receipt shows the replacement. The screen lists the current estimate's line items
// by area with their replacement cost, receipts, limits and RC amounts; receipts are
// entered per item (TForm_PayEdit), items with a receipt are marked for payment, a payment
// under one check number locks the paid items, and the schedule and the payment report
// print from the tree.
#include <QDate>
#include <QDialog>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TDBReportSystem;
namespace orv::db {
class BulkWrite;
class DataSet;
class Query;
} // namespace orv::db
namespace orv::report {
class ReportCanvas;
}

// The item values, by number: total cost, total sales tax, total RCV, receipt amount,
// receipt tax, receipt total, final RCV limit, ACV paid to date, RC amount due or paid.
using TItemValues = std::array<double, 9>;
enum TItemValue : int {
    ivTotalCost = 0,
    ivSalesTax,
    ivTotalRCV,
    ivReceiptAmount,
    ivReceiptTax,
    ivReceiptTotal,
    ivLimit,
    ivACVPaid,
    ivRCAmount
};

// The final RCV limit: `itemLimit` when it differs from `shadow` (an override), else the
// automatic limit, which `automatic` receives in every case: the receipt total when it is
// not 0 and not above the total RCV, else the total RCV.
double PaymentLimit(double totalRCV, double receiptTotal, double itemLimit, double shadow, double *automatic = nullptr);

// The record of one node of the schedule's tree.
struct TTreeInfo {
    QTreeWidgetItem *Node = nullptr;
    int Kind = 0; // 0 the estimate, 1 a group, 2 an area, 3 a line item
    int Unique = 0, Area = 0, Scope = 0;
    double Quantity = 0;
    double UnitCost = 0;
    TItemValues Values{};
    QDate ReceiptDate;
    QDate DatePaid;
    QString CheckNumber;
    bool Paid = false;
    int TrackNumber = 0;
    bool InThisPayment = false;
    QString Label;
};

// The tree's columns, in display order.
enum TPaymentColumn : int {
    pcArea = 0,
    pcQuantity,
    pcUnitCost,
    pcTotalCost,
    pcSalesTax,
    pcTotalRCV,
    pcACVPaid,
    pcRCAmount,
    pcLimit,
    pcReceiptDate,
    pcReceiptAmount,
    pcReceiptTax,
    pcReceiptTotal,
    pcDatePaid,
    pcCheckNumber,
    pcColumnCount
};

class TForm_Payments : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Payments(QWidget *owner = nullptr);
    ~TForm_Payments() override;

    QTreeWidget *Tree;
    QPushButton *BitBtn_edit;
    QPushButton *BitBtn_Pay;
    QPushButton *BitBtn_Print;
    QCheckBox *CB_MaxPayments;
    QPushButton *HelpBtn;
    QPushButton *BB_2;
    QMenu *PopupMenu1;
    QAction *EditItem1;
    QAction *MarkallItems1;
    QAction *RemovePaymentInformation1;
    QLabel *LabelPaidCount;
    QLabel *LabelUnpaidCount;
    QLabel *LabelPaidToDate;
    QLabel *LabelAvailable;
    QTimer *Timer1;
    std::unique_ptr<orv::db::Query> RepQuery;
    TDBReportSystem *ReportSystem1;
    TDBReportSystem *ReportSystem2;

    // The summary.
    int PaidCount = 0, UnpaidCount = 0, MarkedCount = 0;
    double PaidToDate = 0, StillAvailable = 0, PaymentDue = 0;
    QString PayCheckNumber, PayDateText;
    bool Previewing = false;

    TTreeInfo *Info(QTreeWidgetItem *node) const;
    // Item nodes in tree order.
    std::vector<QTreeWidgetItem *> ItemNodes() const;

    void BuildPaymentTree();
    void UpdateSummary();
    void SetItemCheckState(QTreeWidgetItem *node);

public slots:
    void TreeDblClick();
    void BitBtn_PayClick();
    void BitBtn_PrintClick();
    void CB_MaxPaymentsClick();
    void Timer1Timer();
    void MarkallItems1Click();
    void PopupMenu1Popup();
    void RemovePaymentInformation1Click();
    void HelpBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormShow();
    void FormClose();
    void TreeItemChange(QTreeWidgetItem *item, int column);
    QTreeWidgetItem *AddTreeNode(QTreeWidgetItem *parent, int kind, const QString &title);
    void LoadItemValues(TTreeInfo &info, orv::db::DataSet &row);
    void ShowNodeValues(TTreeInfo &info);
    void AddToAncestors(QTreeWidgetItem *node, int sign = 1);
    void SubtractFromAncestors(QTreeWidgetItem *node) { AddToAncestors(node, -1); }
    // Selects the item's row into RepQuery and puts it into edit mode; false when either
    // failed (its message shown).
    bool SelectItemRow(const TTreeInfo &info);
    void EditNode(QTreeWidgetItem *node);
    bool IsMarked(QTreeWidgetItem *node) const;
    bool ShowsCheckBox(QTreeWidgetItem *node) const;
    bool CheckEnabled(QTreeWidgetItem *node) const;
    QString ClaimNumber() const;

    // The reports (PaymentsPrint.cpp).
    void ReportSystem1NewPage(orv::report::ReportCanvas &report);
    void ReportSystem1Print(orv::report::ReportCanvas &report);
    void ReportSystem2NewPage(orv::report::ReportCanvas &report);
    void ReportSystem2Print(orv::report::ReportCanvas &report);
    void setPrintColumns(orv::report::ReportCanvas &report, bool titles);
    void printTitleLines(orv::report::ReportCanvas &report, bool continued);
    void printItemLines(orv::report::ReportCanvas &report, TTreeInfo &info);
    void printSubtotal(orv::report::ReportCanvas &report, TTreeInfo &area);
    void printPageFrame(orv::report::ReportCanvas &report);

    std::vector<std::unique_ptr<TTreeInfo>> m_infos;
    QString m_claimDir;
    int m_estimateId = 0;
    int m_helpContext = 0;
    bool m_summaryPosted = false;
    bool m_building = false;
    orv::db::BulkWrite *m_limitWrites = nullptr; // while the tree is built
};

// Opens the schedule modally over `owner`.
void ShowPaymentSchedule(QWidget *owner);
