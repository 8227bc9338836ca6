#pragma once
// The estimate-level money, recomputed on an estimate row after its line-item totals are
// written: overhead and profit on a basis that leaves out excluded trades, add-ons,
// removal and protection, sales tax, and the estimate's replacement cost and net claim
// copied into the current claim's row of the claim list. The same steps run on the mold
// row of SubEst.db for an estimate that tracks mold apart.
//
// The settings always come from the current row of EstimateTable (the open estimate),
// whichever row is being totalled. Every table operation goes through the safe
// operations (ids 4060, 4061 and 999); when one fails, its message has been shown and the
// routine raises the silent abort, so that the later steps do not run.

namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db

class TKVWTotals;

// Overhead and profit, add-ons, removal and protection, sales tax and the claim-list
// breakout of the current row of EstimateTable with the totals of CurrentEstimate (built
// for the occasion when no estimate is current), in this order.
void RetotalEstimate();
// What follows a change of the open estimate's line items or areas: CurrentEstimate
// re-summed from its areas (when there is one), then RetotalEstimate. When CurrentEstimate
// totals the open estimate, its row is written once with both: each write is a durable
// commit, and the row read after the call is the same.
void RetotalCurrentEstimate();
// Kind 0: RetotalEstimate. Kind 1: the mold row of SubEst.db, with `totals` or, when none
// is given, mold totals built for the occasion. Kind 2: the row of everything but mold, as
// the estimate row minus its other sub-estimate rows. Kinds 1 and 2 need SubEst.db.
void RetotalSubEstimate(int kind, const TKVWTotals *totals);

// The steps, usable alone; `row` is the estimate row or a sub-estimate row.
void RetotalOP(orv::db::Table *row, const TKVWTotals *totals);
void RetotalAddons(orv::db::Table *row, int moldMode);
void RetotalRemovalProtection();
void RetotalSalesTax(orv::db::Table *row, int moldMode);
void StoreMoldBreakoutTotals(orv::db::Table *subEstimateRow);
void StoreClaimBreakoutTotals();

// Sums over all cost kinds of `totals` into rcv, rec (recoverable depreciation), non
// (non-recoverable depreciation) and acv, which start at 0. With `excludedOnly`: the cells
// of the open estimate's trade x subtrade rows of `trades` (Trades.db) marked excluded
// from overhead and profit, for `trade` or, when it is negative, for every trade.
// Otherwise the whole totals (negative trade) or one trade.
void SumTradeTotals(double &rcv, double &rec, double &non, double &acv, bool excludedOnly,
                    orv::db::DataSet *trades, int trade, const TKVWTotals *totals);
// SumTradeTotals on CurrentEstimate.
void SumEstimateTradeTotals(double &rcv, double &rec, double &non, double &acv, bool excludedOnly,
                            orv::db::DataSet *trades, int trade);
