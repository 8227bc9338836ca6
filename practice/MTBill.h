#pragma once
// The invoice's dialogs: "Billing Screen" (the claim's three billing lines of MTBILL.DB),
// "Adjuster Rates Entry" and "Miscellaneous Expense Entry" (fields of the invoice row).

#include "practice/InvoiceFigures.h"

#include <QDialog>

#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui

// A read-only box of a data field with its caption, on a grid layout: the claim's fields
// that the invoice screens show.
QLineEdit *ShownFieldBox(QWidget *owner, QGridLayout *grid, int row, int column, const char *name, const char *caption,
                         orv::dataui::DataSource *source, const char *field);

class TForm_MTBill : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MTBill(QWidget *owner);
    ~TForm_MTBill() override;

    // Set by the caller before the screen is shown or imported.
    InvoiceBillingFigures Figures;
    bool Silent = false; // the import asks nothing
    orv::dataui::DataSource *DS_Claim; // the claim row, in edit

    std::unique_ptr<orv::db::Table> BillTable;
    orv::dataui::DataSource *DS_Bill;
    orv::dataui::DataGrid *wwDBGrid1;
    QLabel *LNotApplicable; // over the retainage line's invoiced cells
    QLineEdit *ETotInvoiced, *ETotOwed, *ETotPaid, *ETotOutstanding;
    QPushButton *BB_Import, *BB_Done, *BB_Help;

    // The fill of the lines never filled, as showing the screen does it.
    void FormShow();
    // "Import Info from Current Claim Invoice".
    void BB_ImportClick();
    // Whether a cell (grid row, column) differs from what the current invoice implies.
    bool CellDiffers(int row, int column);
    double TotalInvoiced() const { return m_totals[0]; }
    double TotalOwed() const { return m_totals[1]; }
    double TotalPaid() const { return m_totals[2]; }
    double TotalOutstanding() const { return m_totals[3]; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum Line { Services = 0, Expenses = 1, Retainage = 2 };
    void fillLine(Line line);
    void fillLines(bool onlyNeverBilled);
    double invoicedFigure(int line) const;
    double owedFigure(int line) const;
    void addLine(bool withInvoiced, int sign = 1);
    void showTotals();
    void lineEdited();
    void linePosted();
    void keepOffRetainageInvoice();
    void placeNotApplicable();
    double value(const char *field) const;
    QDate invoiceDate() const;

    double m_totals[4] = {0, 0, 0, 0};
    int m_dueDays[3] = {0, 0, 0}; // of each line, from the user's preferences
    double m_paidBefore = 0;
    bool m_bulk = false;
    bool m_reposting = false;
    bool m_shownOnce = false;
    int m_helpTopic = 0;
};

// "Adjuster Rates Entry" over the invoice row.
class TForm_MTInvRat : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MTInvRat(QWidget *owner);
    orv::dataui::DataSource *DS_Invoice;
    QLineEdit *ECommission, *EExpense, *ERetainage, *EPhoto, *EMileage, *EHourly;
    QPushButton *BB_Done;
};

// "Miscellaneous Expense Entry" over the invoice row.
class TForm_MTInvExp : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MTInvExp(QWidget *owner);
    orv::dataui::DataSource *DS_Invoice;
    QLineEdit *EDesc[5];
    QLineEdit *EAmount[5];
    QPushButton *BB_Done;

protected:
    void showEvent(QShowEvent *event) override;
};
