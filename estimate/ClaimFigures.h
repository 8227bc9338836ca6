#pragma once
// The claim's policy in money: the limit and deductible of each coverage of the claim
// (Coverage.db), worked out from the entered terms and the estimates charged to it, and
// the figures of one estimate that the total pages, the claim list and the reports show:
// its grand totals, deductible, net claim after the coverage limit, the amount over the
// limit and whether replacement cost applies. The readers leave every table unchanged;
// ApplyCoverageLimits writes only the computed columns of the coverage rows.
//
// Every table operation goes through the safe operations with message id 999; when one
// fails, its message has been shown and the routine raises the silent abort.
#include <QString>

namespace orv::db {
class Table;
}

// What GetEstimateClaimFigures gives for one estimate row.
struct TEstimateClaimFigures {
    bool ApplyCoverage = false; // the estimate is charged to a coverage that exists
    bool RccApplies = false;    // the estimate's RccApplies when a coverage applies
    bool Qualifies = false;     // replacement cost qualification
    double CoverageLimit = 0;
    double Salvage = 0;
    double Deductible = 0;
    double NetClaim = 0;
    double OverLimit = 0;
    double RecoverableHoldback = 0;
    double GrandRCV = 0;
    double GrandREC = 0;
    double GrandNON = 0;
    double GrandACV = 0;
    double RemainingLimit = 0;
};

// Recomputes ActualLimit, ActualDeductible, ApplicableDeductible and ApplicableLimit of
// every coverage row of the claim folder. Nothing without Coverage.db; without Estimate.db
// the four columns become 0.
void ApplyCoverageLimits(const QString &claimFolder);
// ApplyCoverageLimits on the current claim's folder.
void ApplyClaimCoverages();

// The figures of the current row of `estimate` (an open Estimate.db table; its coverage
// tables are those of the same folder). With `recalc`, and when the estimate is charged
// to a coverage, the coverage limits are recomputed first. Returns the row's UseOnForms.
bool GetEstimateClaimFigures(orv::db::Table *estimate, bool recalc, TEstimateClaimFigures &figures);
// The same for the current row of EstimateTable.
bool GetCurrentEstimateClaimFigures(bool recalc, TEstimateClaimFigures &figures);

// The limit and deductible of the coverage the current row of `estimate` is charged to,
// from the entered terms alone (Coverage.db of the estimate's folder).
void GetCoverageTerms(orv::db::Table *estimate, bool &applies, double &limit, double &deductible);
void GetCurrentCoverageTerms(bool &applies, double &limit, double &deductible);

// The gross loss of the claim: the grand RCV of every building, A.P.S. and contents
// estimate plus the grand ACV of every additional-living-expense estimate. Leaves the
// table on its last row.
double GetClaimGrossLoss(orv::db::Table *estimates);

// The current estimate of a type beside its first version (the root of its chain of
// superseded copies).
struct TEstimateTypeHistoryTotals {
    int SupplementCount = 0;
    double CurrentRCV = 0, CurrentREC = 0, CurrentNON = 0, CurrentACV = 0;
    double FirstRCV = 0, FirstREC = 0, FirstNON = 0, FirstACV = 0;
};
void GetEstimateTypeHistoryTotals(const QString &claimFolder, int estimateType, TEstimateTypeHistoryTotals &totals);

// Whether the current row of `estimate` is charged to a coverage, and the entered limit of
// a main coverage (0 for a sub-coverage).
void GetEstimateCoverageLimit(orv::db::Table *estimate, bool &applies, double &limit);
