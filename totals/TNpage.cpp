/*
 * Fills the subtotal page for everything outside the breakout, using the base page's layout and
 * walk. Most of its figures are differences: the whole estimate less the breakout's part.
 */
#include "totals/TNpage.h"

#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/SafeOps.h"
#include "platform/db/Table.h"

namespace {
constexpr int kMsgId = 999;
} // namespace

TPFNTotalPage *TPFNTotalPage::CreateForTotalPage(TPFTotalPage *owner)
{
    auto page = std::unique_ptr<TPFNTotalPage>(new TPFNTotalPage(owner));
    page->Prepare();
    return page.release();
}

TPFNTotalPage::TPFNTotalPage(TPFTotalPage *owner) : TBreakoutTotalPage(owner, 2)
{
    setObjectName(QStringLiteral("TPFNTotalPage"));
    setWindowTitle(QStringLiteral("Non-Claim Breakout Subtotals"));
}

// Needs CurrentEstimate as well as EstimateTable, and leaves the page with captions only when
// SubEst.db was not opened.
void TPFNTotalPage::Fill()
{
    if (!SubEstTable->active())
        return;
    const auto mold = std::make_unique<TKVWEstimate>(EstimateTable, mmMold);
    // Built from `mold`, which is declared earlier and so outlives it.
    const TKVWNonMoldTotals rest(CurrentEstimate, mold.get());
    RetotalSubEstimate(2, nullptr);
    SubEstTable->refresh();
    if (!SubEstTable->isEmpty())
        SubEstTable->first();
    orv::db::Table trades(EstimateTable->databaseName(), QStringLiteral("Trades.db"));
    AbortIfFailed(SafeOpen(&trades, kMsgId));
    TTotalFigures all, moldPart;
    // Excluded trades are summed for the whole estimate and for the breakout: 500 and 120 leave
    // 380 for this page.
    SumTradeTotals(all.rcv, all.rec, all.non, all.acv, true, &trades, -1, CurrentEstimate);
    SumTradeTotals(moldPart.rcv, moldPart.rec, moldPart.non, moldPart.acv, true, &trades, -1, mold.get());
    const TTotalGroups groups = ReadTotalGroups(SubEstTable);
    // Contents takes its items from the sub-estimate row, other estimates from `rest`. The braces
    // fill by position: rcv, rec, non, acv.
    const TTotalFigures items = m_contents ? groups.items
                                           : TTotalFigures{rest.GetRCV(ckAll), rest.GetRecDep(ckAll),
                                                           rest.GetNonRecDep(ckAll), rest.GetACV(ckAll)};
    showWalk(items, groups, all - moldPart);
    AbortIfFailed(SafeClose(&trades, kMsgId));
}
