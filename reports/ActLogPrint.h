#pragma once
// The print manager's "Activity Log Summary" (item type 12): the claim's activity log
// (MTTS.DB) under "Adjuster Activity / Time Sheet", either in ten columns (date,
// description and the eight charges) closed by a totals box that prices hours, miles and
// photos at the claim's invoice rates (MTINV.DB), or in two columns (date and description)
// without totals. An activity whose description runs past a page goes on over the next
// pages, its date repeated on each. The item starts its own pages; the practice
// management screens print the same layout through it.

#include "printing/ORVPrint.h"

#include <array>
#include <memory>

class QCheckBox;
namespace orv::db {
class Table;
}

class TForm_ActLogPrint : public TForm_ORVPrint {
    Q_OBJECT
public:
    explicit TForm_ActLogPrint(QWidget *parent = nullptr);
    ~TForm_ActLogPrint() override;

    QCheckBox *CB_Print; // "Print All Selected Additional Comments"
    QCheckBox *CB_2Col;  // "Only Print Dates and Activity Descriptions (2 Column Report)"

    void SaveOptions(orv::db::Field &field) override;
    void LoadOptions(orv::db::Field &field) override;
    void BeginPrint() override;
    void EndPrint() override;
    void Print(orv::report::ReportCanvas &report) override;

    std::unique_ptr<orv::db::Table> Table_TS;
    std::unique_ptr<orv::db::Table> Table_MTInv;

private:
    void PrintActivityPageHeader(orv::report::ReportCanvas &report, int page);
    void PrintActivityTotals(orv::report::ReportCanvas &report, double top, const std::array<double, 8> &sums);
    void newBodyPage(orv::report::ReportCanvas &report);
    void printDate(orv::report::ReportCanvas &report);

    double m_width = 0; // the usable width u
    int m_page = 1;
};

// Opens the claim's invoice row (MTINV.DB of `claimDir`), making it when the claim has
// none: billing kind from the user's "R-Basis" preference, the user's invoice note as its
// comment. The activity log and the invoice print from it.
void OpenClaimInvoice(orv::db::Table &invoice, const QString &claimDir);

// Makes the activity log and the invoice the print manager's types 12 and 13.
void RegisterPracticePrintItems();
