/*
 * Lays out and fills the contractor version of two grids, the total page and the breakout subtotal
 * page. For each grid a build routine sets the captions by position and a calc routine writes the
 * figures by fixed row number, so a caption moved in one must be matched in the other. The calc
 * routines read the money groups from an estimate row and the excluded trades from trades.db, then
 * carry a running total down the rows. The four routines are handed over as function pointers by
 * RegisterContractorTotalPages.
 */
#include "totals/ContractorTotals.h"

#include "estimate/DepreciationRules.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/SafeOps.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "totals/TMpage.h"
#include "totals/TotalPageServices.h"
#include "totals/Tpage.h"

#include <QPushButton>

namespace {

constexpr int kMsgId = 999;

// Row 0 of both grids, one heading for each of the four columns. The last two stay in the list
// because the calc routines still write to columns 2 and 3.
const QStringList kHeadings = {QStringLiteral("Description"), QStringLiteral("Estimate Totals"),
                               QStringLiteral("Depreciation"), QStringLiteral("ACV")};

// Opens the estimate folder's trades.db for one fill and closes it after; a failure of
// either has shown its message and ends the fill silently.
class TradesForFill {
public:
    // The folder comes from EstimateTable, so an estimate must be open before a fill starts.
    TradesForFill() : m_trades(EstimateTable->databaseName(), QStringLiteral("trades.db"))
    {
        AbortIfFailed(SafeOpen(&m_trades, kMsgId));
    }
    // The class has no destructor of its own to do this, so a fill calls it as its last step,
    // where a failed close can still abort.
    void Close() { AbortIfFailed(SafeClose(&m_trades, kMsgId)); }
    orv::db::Table *operator->() { return &m_trades; }
    orv::db::Table *get() { return &m_trades; }

private:
    orv::db::Table m_trades;
};

// Rows 1, 3 and 4: the items, the excluded trades taken out, what is left.
void showItemRows(orv::controls::TMagicStringGrid *grid, const TTotalFigures &items, const TTotalFigures &excluded)
{
    // With items of 1000 and excluded trades of 200, row 1 shows 1000, row 3 shows 200 in brackets
    // as a negative, and row 4 shows 800.
    ShowTotalRow(grid, 1, items);
    ShowTotalRow(grid, 3, -excluded);
    ShowTotalRow(grid, 4, items - excluded);
}

// A figure taken down by the deductible, never below 0.
double lessDeductible(double value, double deductible)
{
    // A deductible of 1000 takes 1200 down to 200, but 900 down to 0 rather than to -100.
    const double left = value - deductible;
    return left < 0 ? 0 : left;
}

} // namespace

// Sets the buttons, tool tips and captions; no money is written here. Any layout other than 2
// takes the first branch and returns from it.
void BuildContractorTotalPage(TPFTotalPage *page, int layout)
{
    const bool breakout = EstimateRowFlag("TrackMold");
    if (layout != 2) {
        page->SBAddons->setToolTip(QStringLiteral("Additional Items Workscreen"));
        page->SBNotes->setToolTip(QStringLiteral("Total Page Notes"));
        page->SBHaggle->setText(QStringLiteral("Summary"));
        page->SBHaggle->setToolTip(QStringLiteral("Estimate Summary"));
        page->SBMold->setToolTip(EstimateRowText("ClmBrkOut") + QStringLiteral(" Subtotals"));
        // The breakout button joins only when the estimate tracks a breakout, just ahead of
        // Btn_Audit, which is appended afterwards so that it stays last in both cases.
        QList<QPushButton *> order = {page->SBOandP, page->SBAddons, page->SBSalesTax, page->SBDeductible,
                                      page->SBNotes,  page->SBHaggle, page->SB_MTJobCst};
        if (breakout)
            order << page->SBMold;
        order << page->Btn_Audit;
        page->PlaceButtons(order);
        // Nineteen captions for rows 1 to 19. Row 19 is left empty because CalcContractorTradeOP
        // chooses the final caption, and row 16 may be blanked or captioned again there.
        page->LayGrid(kHeadings,
                      {QStringLiteral("Line Item Totals"), {}, QStringLiteral("Less Non-OHP Trades"),
                       QStringLiteral("Subtotal for OHP %"), QStringLiteral("Contractor's Overhead"),
                       QStringLiteral("Contractor's Profit"), QStringLiteral("Plus Non-OHP Trades "), {},
                       QStringLiteral("Estimate Totals With OHP"), {}, QStringLiteral("Additional Items Total"),
                       QStringLiteral("Applicable Sales Tax"), QStringLiteral("Estimate Totals"), {}, {},
                       QStringLiteral("Policy Deductible (if applicable)"), {}, {}, {}});
        return;
    }
    page->SBNotes->setToolTip(QStringLiteral("Summary Notes"));
    page->SBMold->setToolTip(QStringLiteral("Mold Subtotals"));
    QList<QPushButton *> order = {page->SBOandP, page->SBSalesTax, page->SBDeductible, page->SBNotes,
                                  page->SB_MTJobCst};
    if (breakout)
        order << page->SBMold;
    order << page->Btn_Audit;
    page->PlaceButtons(order);
    // Contents has no additional items row, so the numbers part from the other layout after row
    // 10: sales tax is row 11 instead of 12, the deductible 13 instead of 16 and the final totals
    // 15 instead of 19.
    page->LayGrid(kHeadings, {QStringLiteral("Contents Estimate Totals"), {}, QStringLiteral("Less Non-OHP Categories"),
                              QStringLiteral("Subtotal for OHP %"), QStringLiteral("Contractor's Overhead"),
                              QStringLiteral("Contractor's Profit"), QStringLiteral("Plus Non-OHP Categories"), {},
                              QStringLiteral("Contents Estimate with OHP"), {}, QStringLiteral("Applicable Sales Tax"),
                              {}, QStringLiteral("Deductible/Participation"), {}, {}});
}

// Fills a grid already laid by BuildContractorTotalPage for the same layout. Rows that depend on
// an amount write caption and figures together or blank both, so the outcome does not hang on what
// an earlier fill left in them.
void CalcContractorTradeOP(TPFTotalPage *page, double, double deductible, double)
{
    TradesForFill trades;
    orv::controls::TMagicStringGrid *grid = page->TPage;
    const TTotalGroups g = ReadTotalGroups(EstimateTable);
    TTotalFigures excluded;
    // The four sums come back through the reference arguments, straight into the fields of
    // `excluded`.
    SumEstimateTradeTotals(excluded.rcv, excluded.rec, excluded.non, excluded.acv, true, trades.get(), -1);
    showItemRows(grid, g.items, excluded);
    // The total starts from the full items, not from row 4, so the excluded trades are already in
    // it and row 7 is for show. With items 1000, excluded 200, overhead 80 and profit 80, row 9 is
    // 1160, the same as 800 + 80 + 80 + 200.
    TTotalFigures total = g.items + g.overhead + g.profit;
    const QString deductibleCaption = QStringLiteral("Policy Deductible (if applicable)");
    if (page->Layout() != 2) {
        ShowTotalRow(grid, 5, g.overhead);
        ShowTotalRow(grid, 6, g.profit);
        ShowTotalRow(grid, 7, excluded);
        ShowTotalRow(grid, 9, total);
        // From here each group is shown and then added, so row 13 holds the total with additional
        // items and tax but before the deductible.
        ShowTotalRow(grid, 11, g.addons);
        total += g.addons;
        ShowTotalRow(grid, 12, g.salesTax);
        total += g.salesTax;
        ShowTotalRow(grid, 13, total);
        // The caption is set again because a fill without a deductible blanks the whole row,
        // caption included.
        if (deductible != 0) {
            grid->SetCell(0, 16, deductibleCaption);
            ShowTotalRowNoDep(grid, 16, -deductible, -deductible);
        } else {
            BlankTotalRow(grid, 16);
        }
        grid->SetCell(0, 19, IsAPSEstimate() ? QStringLiteral("APS FINAL TOTALS")
                                             : QStringLiteral("ESTIMATE FINAL TOTALS"));
        // The deductible comes off replacement cost and ACV separately, each stopping at 0, while
        // depreciation is left as it was. Totals of 1200 and 900 with a deductible of 1000 end as
        // 200 and 0.
        ShowTotalRow(grid, 19, lessDeductible(total.rcv, deductible), total.dep(), lessDeductible(total.acv, deductible));
    } else {
        // In contents, overhead and profit without a positive replacement cost lose their caption
        // as well as their figures.
        ShowTotalRowOrBlank(grid, 5, g.overhead.rcv > 0, QStringLiteral("Contractor's Overhead"), g.overhead);
        ShowTotalRowOrBlank(grid, 6, g.profit.rcv > 0, QStringLiteral("Contractor's Profit"), g.profit);
        ShowTotalRow(grid, 7, excluded);
        // Tested on the sum of both: overhead 100 with profit 0 blanks row 6 but still shows row
        // 9.
        ShowTotalRowOrBlank(grid, 9, g.overhead.rcv + g.profit.rcv != 0, QStringLiteral("Contents Estimate with OHP"), total);
        ShowTotalRow(grid, 11, g.salesTax);
        // Depreciation is not carried on, since row 9 has already been written and the final row
        // leaves that column blank.
        total.rcv += g.salesTax.rcv;
        total.acv += g.salesTax.acv;
        if (deductible != 0) {
            grid->SetCell(0, 13, deductibleCaption);
            ShowTotalRowNoDep(grid, 13, -deductible, -deductible);
        } else {
            BlankTotalRow(grid, 13);
        }
        grid->SetCell(0, 15, QStringLiteral("CONTENTS FINAL TOTALS"));
        ShowTotalRowNoDep(grid, 15, lessDeductible(total.rcv, deductible), lessDeductible(total.acv, deductible));
    }
    trades.Close();
}

// Both layouts end at row 13, but row 12 is sales tax in the first and a spacer in contents, where
// the tax sits in row 11. CalcContractorMoldTradeOP relies on these positions.
void BuildContractorMoldTotalPage(TPFMTotalPage *page, int layout)
{
    // The rows say "Mold" whatever the breakout is called.
    if (layout != 2)
        page->LayGrid(kHeadings, {QStringLiteral("Mold Item Totals"), {}, QStringLiteral("Less Non-OHP Trades"),
                                  QStringLiteral("Subtotal for OHP %"), QStringLiteral("Contractor's Overhead"),
                                  QStringLiteral("Contractor's Profit"), QStringLiteral("Plus Non-OHP Trades "), {},
                                  QStringLiteral("Mold Subtotals With OHP"), {}, QStringLiteral("Additional Items Total"),
                                  QStringLiteral("Applicable Sales Tax"), QStringLiteral("Mold Totals")});
    else
        page->LayGrid(kHeadings, {QStringLiteral("Mold Estimate Totals"), {}, QStringLiteral("Less Non-OHP Categories"),
                                  QStringLiteral("Subtotal for OHP %"), QStringLiteral("Contractor's Overhead"),
                                  QStringLiteral("Contractor's Profit"), QStringLiteral("Plus Non-OHP Categories"), {},
                                  QStringLiteral("Mold Subtotals with OHP"), {}, QStringLiteral("Applicable Sales Tax"),
                                  {}, QStringLiteral("Mold Totals")});
}

// The same walk as CalcContractorTradeOP for the breakout alone, with no deductible. The money
// groups come from the sub-estimate row and the excluded trades from `moldTotals`, so both must
// describe the same retotalled breakout or row 4 would mix two states.
void CalcContractorMoldTradeOP(TPFMTotalPage *page, const TKVWEstimate *moldTotals, orv::db::DataSet *subEstimate)
{
    TradesForFill trades;
    orv::controls::TMagicStringGrid *grid = page->TPage;
    const TTotalGroups g = ReadTotalGroups(subEstimate);
    TTotalFigures excluded;
    SumTradeTotals(excluded.rcv, excluded.rec, excluded.non, excluded.acv, true, trades.get(), -1, moldTotals);
    showItemRows(grid, g.items, excluded);
    ShowTotalRow(grid, 5, g.overhead);
    ShowTotalRow(grid, 6, g.profit);
    ShowTotalRow(grid, 7, excluded);
    // As on the total page, the excluded trades are still inside the items and are not added a
    // second time.
    TTotalFigures total = g.items + g.overhead + g.profit;
    ShowTotalRow(grid, 9, total);
    if (page->Layout() != 2) {
        ShowTotalRow(grid, 11, g.addons);
        total += g.addons;
        ShowTotalRow(grid, 12, g.salesTax);
        total += g.salesTax;
        ShowTotalRow(grid, 13, total);
    } else {
        ShowTotalRow(grid, 11, g.salesTax);
        // Only the two figures that row 13 shows are carried on; its depreciation cell is left
        // blank.
        total.rcv += g.salesTax.rcv;
        total.acv += g.salesTax.acv;
        ShowTotalRowNoDep(grid, 13, total.rcv, total.acv);
    }
    trades.Close();
}

// Must run before a page is prepared, because the pages look the registration up at that time and
// otherwise use their own layout.
void RegisterContractorTotalPages()
{
    ContractorTotalPages pages;
    pages.buildTotalPage = BuildContractorTotalPage;
    pages.calcTradeOP = CalcContractorTradeOP;
    pages.buildMoldTotalPage = BuildContractorMoldTotalPage;
    pages.calcMoldTradeOP = CalcContractorMoldTradeOP;
    SetContractorTotalPages(pages);
}
