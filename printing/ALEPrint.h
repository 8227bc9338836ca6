#pragma once
// The print item of an additional-living-expense estimate (type 10): a worksheet with the
// household facts, the expense categories with their items' normal and actual amounts, the
// totals down to the claim amount, the notes and an adjuster line. While it prints it
// refreshes the estimate's stored totals from its items.

#include "printing/ORVPrint.h"

#include "platform/report/ReportShell.h"

#include <memory>

class QLabel;
namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db

// Makes the A.L.E. worksheet the item of type 10.
void RegisterALEPrintItem();

class TForm_ALEPrint : public TForm_ORVPrint {
    Q_OBJECT
public:
    explicit TForm_ALEPrint(QWidget *owner = nullptr);
    ~TForm_ALEPrint() override;

    void BeginPrint() override;
    void EndPrint() override;
    void Print(orv::report::ReportCanvas &report) override;

    // Sums the estimate's items into its row (RCV: actual, Nonrecoverable: normal, ACV:
    // their difference); the row stays in edit mode.
    void RecalcALETotals();

    bool ExportDataMode = false;
    int PageCounter = 1;
    bool CoverageApplies = false;
    double CoverageLimit = 0, CoverageDeductible = 0;
    // Shown on its own line when above 0; nothing sets it.
    double ExcessOverLimit = 0;

    QLabel *Label1;
    orv::report::ReportShell ReportShell1;
    orv::report::ReportShell DetailShell1;

    std::unique_ptr<orv::db::Table> TblALE, TblAleCats, TblAleItems, wwCoverageTable;

private:
    void ReportShell1ReportBefore(orv::report::ReportCanvas &report);
    void ReportShell1PageBefore(orv::report::ReportCanvas &report);
    void ReportShell1GroupBeforeFirst(orv::report::ReportCanvas &report);
    void ReportShell1RowPrint(orv::report::ReportCanvas &report, orv::report::RowPrint &row);
    void DetailShell1RowPrint(orv::report::ReportCanvas &report, orv::report::RowPrint &row);
    bool DetailShell1RowAfter(orv::report::ReportCanvas &report);
    bool ReportShell1GroupAfter(orv::report::ReportCanvas &report);
    void ReportShell1GroupAfterLast(orv::report::ReportCanvas &report);
    void ReportShell1ReportAfter(orv::report::ReportCanvas &report);

    // While the worksheet prints its coverage is marked not in use; a coverage that no
    // longer exists drops the estimate's ApplyCoverage.
    void markCoverageInUse(bool inUse);
    // The items of the current category (only those with an amount when `nonZero`).
    void filterItems(bool nonZero);
    // Moves on to the first category from the current one whose items have an amount.
    void skipEmptyCategories();
    bool categoriesLeft() const;
    // The row the facts are printed from: the shared estimate table when it is on this
    // estimate, else the item's own.
    orv::db::DataSet &facts() const;
    double printableWidth(orv::report::ReportCanvas &report) const;

    QString m_claimDir;
    bool m_estimateFound = false; // the estimate row exists and is held in edit mode
    bool m_claimEdited = false;
    bool m_sharedOnEstimate = false;
    qint32 m_catId = 0;
};
