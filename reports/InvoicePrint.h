#pragma once
// The print manager's "Invoice" (item type 13): the claim's one-page "SERVICE INVOICE"
// from its invoice row (MTINV.DB), its phone book (LocalPB.db) and the claim row: the
// parties, the claim boxes, the billed items by time and expense or by fee schedule, the
// miscellaneous charges, the total and the invoice comment. With "Show Adjuster % on
// Invoice" every amount has a net beside its gross. The practice management screens print
// the same page through it.

#include "printing/ORVPrint.h"

#include <QString>

#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QRadioButton;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataSource;
}

class TForm_InvoicePrint : public TForm_ORVPrint {
    Q_OBJECT
public:
    explicit TForm_InvoicePrint(QWidget *parent = nullptr);
    ~TForm_InvoicePrint() override;

    QCheckBox *CB1; // "Show Adjuster % on Invoice"
    QCheckBox *CB2; // "Turn off Shading on print out"
    // Hidden, bound to the invoice row: the totals as shown.
    QLineEdit *EHours, *EPhotos, *EMiles, *EPhone, *ETolls, *EParking, *EReports, *EOther;
    QLineEdit *EMiscTandE, *EMiscSch, *ESubSch;
    QRadioButton *RB_TandE; // "Time and Expense"
    QRadioButton *RB_Sch;   // "Fee Schedule"

    void SaveOptions(orv::db::Field &field) override;
    void LoadOptions(orv::db::Field &field) override;
    void BeginPrint() override;
    void EndPrint() override;
    void Print(orv::report::ReportCanvas &report) override;

    std::unique_ptr<orv::db::Table> Table_MTInv;

    // What an invoice screen hands over to print its own invoice: its open invoice row (in
    // edit), the texts of its boxes and its rates and choices. While set, the page is
    // printed from these instead of from a row of its own.
    struct ScreenInvoice {
        orv::db::Table *invoice = nullptr;
        double hourly = 0, mileage = 0, photo = 0;
        bool timeAndExpense = true;
        bool showNet = false, noShading = false;
        QString hours, photos, miles, phone, tolls, parking, reports, other, miscTandE, miscSch, subSch;
    };
    void SetScreenInvoice(const ScreenInvoice &screen);
    // "TO:" and the To party in the right column (the From party on the left), or the
    // other way round; the From party's tax id stays under it.
    bool ToAddrRight = true;

private:
    void PrintInvoiceHeader(orv::report::ReportCanvas &report);
    void PrintClaimBoxes(orv::report::ReportCanvas &report);
    void PrintTimeAndExpenseItems(orv::report::ReportCanvas &report);
    void PrintFeeScheduleItem(orv::report::ReportCanvas &report);
    void PrintMiscItems(orv::report::ReportCanvas &report);
    void PrintInvoiceTotals(orv::report::ReportCanvas &report);
    void PrintInvoiceComment(orv::report::ReportCanvas &report);
    void PrintSpacerRow(orv::report::ReportCanvas &report);

    void titleLine(orv::report::ReportCanvas &report);
    // The cells of an item line, or of the filler lines that run the columns down the page.
    void itemCells(orv::report::ReportCanvas &report, bool filler);
    void itemLine(orv::report::ReportCanvas &report, bool spacer, const QString &label, const QString &description,
                  const QString &amount, const QString &net);
    double shown(const QLineEdit *edit) const;
    double invoiceMoney(const char *field) const;

    orv::dataui::DataSource *m_source;
    orv::db::Table *m_inv = nullptr; // the row printed: our own or the screen's
    std::optional<ScreenInvoice> m_screen;
    double m_hourly = 0, m_mileage = 0, m_photo = 0;
    bool m_net = false;
    int m_shade = 10;
    double m_width = 0;
};
