#pragma once
// "Invoice Generator": the claim's "Invoice/Billing" document. It keeps the claim's one
// invoice row (MTINV.DB) in edit while shown and prices it on the time-and-expense basis
// or on a fee schedule; from it the rates, the miscellaneous expenses, the notes, the
// billing screen and the printed "SERVICE INVOICE" are reached.

#include "foundation/OrvaneReportForm.h"
#include "practice/InvoiceFigures.h"

#include <QDate>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;
class TDBReportSystem;
class TForm_InvoicePrint;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataSource;
}
namespace orv::controls {
class TXXDateDBEdit;
}

class TForm_MTInv : public TOrvaneReportForm {
    Q_OBJECT
public:
    explicit TForm_MTInv(QWidget *owner);
    ~TForm_MTInv() override;

    void PrintDocument() override {}
    bool CloseDocument() override;

    std::unique_ptr<orv::db::Table> InvTable;
    orv::dataui::DataSource *DS_Inv, *DS_Claim;

    QPushButton *BB_Help, *BB_Notes, *BB_Rates, *BB_Print, *BB_Billing;
    QCheckBox *CB_PrintNet, *CB_Shading;
    QLineEdit *EClaimNumber, *EDateOfLoss, *ELastName, *EFirstName, *EAdjLastName, *EAdjFirstName;
    orv::controls::TXXDateDBEdit *EDClosed, *EDInvoiced, *EDPaid;
    QComboBox *CBFrom, *CBTo;
    QRadioButton *RB_Sch, *RB_TandE;
    QStackedWidget *PageControl1;
    // Page "Time and Expense": hours, miles, photos, phone, tolls, parking, reports, other.
    QLineEdit *EHours, *EMiles, *EPhotos, *EPhone, *ETolls, *EParking, *EReports, *EOther;
    QLabel *LActivity[8];      // the activity log totals beside the boxes
    QPushButton *BImport[8];   // "Import amount from Activity Log"
    QPushButton *BB_ImportAll; // "Import Fee info from Current Claim Activity Log"
    QLineEdit *ETandECost, *EMiscTandE, *EClaimAmountTandE;
    QPushButton *BB_MiscTandE, *BB_EstTandE;
    QLabel *LEstTandE, *LStatusTandE;
    // Page "Schedule".
    QLineEdit *ESchName, *ESubSch, *EMiscSch, *EClaimAmountSch, *ESchCost;
    QPushButton *BB_Pick, *BB_MiscSch, *BB_EstSch;
    QLabel *LEstSch, *LStatusSch;
    QTimer *Timer1; // the deferred recalculation
    TDBReportSystem *ReportSystem1;

    void FormShow();
    void FormClose();
    void RecalcTimeAndExpense();
    void RecalcSchedule();
    void Timer1Timer();
    void ImportActivity(int box);
    void BB_ImportAllClick();
    void ImportEstimates();
    void BB_PickClick();
    void MiscExpensesClick();
    void BB_NotesClick();
    void BB_RatesClick();
    void BB_BillingClick();
    void BB_PrintClick();
    void CommitDates();
    InvoiceBillingFigures BillingFigures() const;
    double EstimatesFigure() const { return m_estimates; }
    bool Recalculating() const { return m_recalcCount > 0; }
    int RecalcCount() const { return m_recalcCount; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool gated() const { return m_notShown || m_closing; }
    InvoiceInputs inputs() const;
    void readRates();
    void takeSnapshot();
    void openBilling();
    void restartTimer();

    double m_activity[8] = {};
    double m_estimates = 0;
    double m_hourly = 0, m_mileage = 0, m_photo = 0;
    InvoiceBillingFigures m_snapshot;
    QDate m_snapshotDate;
    bool m_notShown = true, m_closing = false, m_loading = true;
    bool m_startedClaimEdit = false;
    bool m_inRecalc = false;
    int m_recalcCount = 0; // recalculations run, for the tests of the gates
    TForm_InvoicePrint *m_layout;
};

// Makes "TForm_MTInv" the claim tree's "Invoice/Billing" document.
void RegisterInvoiceDocument();
