#pragma once
// The statement of loss of a claim: the rows of the claim folder's SOL.DB, one per
// coverage kind (2 building, 8 A.P.S., 9 contents, 10 A.L.E.) and the recap (100), the
// figures the claim's estimates offer for each kind, the recomputation of a row's derived
// figures, the recap built from the four coverage rows, and the check before printing that
// names the rows that differ from the estimates.
//
// The entered figures of a row belong to the adjuster: nothing here overwrites them; only
// the derived fields and the whole recap row are computed. No figure is rounded when it is
// stored. The row of a kind is the first row in table order with that EstimateType.
//
// The estimates are read through the shared estimate table (EstimateTable) on the claim
// folder's Estimate.db. Every table operation goes through the safe operations with
// message id 999; after a reported failure the silent abort is raised.

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db

enum TSOLKind : int { solBuilding = 2, solAPS = 8, solContents = 9, solALE = 10, solRecap = 100 };

// The four coverage kinds in their order on the screen and in print.
inline constexpr std::array<int, 4> kSOLCoverageKinds{solBuilding, solAPS, solContents, solALE};

inline constexpr const char *kSOLNotApplicable = "Not Applicable";

// The table name of the statement in a claim folder.
QString SOLTableName();

// What the estimate of a kind offers beside each figure of its row.
struct TSOLOffered {
    bool Found = false; // a qualifying estimate charged to an existing coverage
    QString Heading;    // the coverage heading; empty when not found
    double CoverageAmount = 0;
    double Deductible = 0;
    QString Replacement = QLatin1String(kSOLNotApplicable);
    double Valuation = 0;    // property valuation (RCV)
    double ValuationDep = 0; // valuation depreciation
    double PropertyACV = 0;
    double EstimateRCV = 0; // the A.L.E. total on the A.L.E. kind
    double Recoverable = 0;
    double Nonrecoverable = 0;
    double EstimateACV = 0;
    double Salvage = 0;
    double NonDeductible = 0; // the estimate's RemovalProtection
    double ClaimSubtotal = 0; // the net claim
    double Excess = 0;        // the amount over the limit
    double AlePayments = 0;   // the A.L.E. estimate's payment

    double Depreciation() const { return Recoverable + Nonrecoverable; }
};

// Reads the estimates and the coverages of one claim folder for the statement.
class TSOLEstimates {
public:
    // `coverage` is the claim folder's open Coverage.db; `noEstimates` says that the
    // folder has no Estimate.db, so that no kind has a qualifying estimate.
    TSOLEstimates(orv::db::Table *coverage, bool noEstimates) : m_coverage(coverage), m_noEstimates(noEstimates) {}

    // A float or integer field of the kind's qualifying estimate: the first row of
    // EstimateTable with a positive UniqueTransaction and that EstimateType, when both its
    // ApplyCoverage and UseOnForms are set. False when there is none. EstimateTable is
    // left unfiltered on that row.
    bool GetEstimateMoney(int kind, const QString &fieldName, double &value) const;
    bool GetEstimateInteger(int kind, const QString &fieldName, int &value) const;
    // The heading of the kind's coverage: Title + " - " + Description, after
    // "Subcoverage of " for a sub-coverage; empty when the kind has no qualifying estimate
    // or its coverage row is missing. Coverage.db is left on that row.
    QString CoverageHeading(int kind) const;
    // The figures the kind's estimate offers; all 0 and "Not Applicable" without one.
    TSOLOffered Offered(int kind) const;

    bool NoEstimates() const { return m_noEstimates; }

private:
    bool qualifying(int kind) const;
    bool coverageRow(int kind) const;

    orv::db::Table *m_coverage;
    bool m_noEstimates;
};

// The money fields of a row, read once.
struct TSOLRow {
    int Kind = 0;
    double CoverageAmount = 0, CoverageDeductible = 0;
    QString Replacement;
    double Vrcv = 0, Vdep = 0, Vacv = 0, Rcv = 0, Dep = 0, Acv = 0, Rec = 0, Non = 0;
    double Salvage = 0, Remprot = 0, Payable = 0, Excess = 0;
    double Advance1 = 0, Advance2 = 0, PayableNow = 0;
    QDate AdvanceD1, AdvanceD2;

    static TSOLRow Read(const orv::db::DataSet &row);
};

// The current row of `row` (in edit), given its kind: the derived figures. The A.L.E. row
// pays its total less the deductible, all of it when the coverage amount is 0; any other
// row pays its ACV less salvage and deductible (never below 0) plus the non-deductible
// items, at most its coverage amount (so a coverage amount of 0 pays nothing). The amount
// now payable is the payable less both advances and may be negative. Nothing is rounded.
void RecalculateSOLFigures(orv::db::DataSet &row);

// The recap as the four coverage rows give it.
struct TSOLRecap {
    double CoverageAmount = 0, CoverageDeductible = 0, Rcv = 0, Payable = 0, Excess = 0;
    double Advances = 0; // every first and second advance
    double PayableNow = 0;
    double Vrcv = 0, Vdep = 0, Vacv = 0, Dep = 0, Salvage = 0, Remprot = 0;
    double Acv = 0; // the ACV of 2, 8, 9 and the A.L.E. total
    double Rec = 0; // recoverable depreciation of the rows whose replacement is "YES"
    double Non = 0; // the rest of the depreciation of 2, 8 and 9
    QString Replacement;
};

// Reads the first rows of the four coverage kinds of `sol` (a cursor of its own; a missing
// row counts as zero) and adds them up.
TSOLRecap ComputeSOLRecap(orv::db::Table &sol);
// Writes the recap row of `claimDir`'s SOL.DB (appended when missing) from
// ComputeSOLRecap, through a cursor of its own. Advance2, the dates and the notes of the
// recap row stay as they are.
void BuildSOLRecap(const QString &claimDir);

// Whether the current row holds anything worth printing: an amount that is not 0 to the
// cent, or a replacement text other than empty and "Not Applicable".
bool SOLRowHasFigures(const orv::db::DataSet &row);

// The tabs whose rows differ from what the estimates offer (coverage rows) or from the
// recap the coverage rows give (the recap row), in the order "Building", "A.P.S.",
// "Contents", "A.L.E.", "Recap". The recap row is appended when missing. Amounts are
// compared to the cent.
QStringList SOLOverriddenTabs(const QString &claimDir, const TSOLEstimates &estimates);
// "A", "A and B", "A, B, and C".
QString JoinSOLTabNames(const QStringList &names);
// The question asked before printing when tabs are overridden.
QString SOLOverrideQuestion(const QStringList &names);
// No tab overridden, or the user answered Yes to the question.
bool CheckSOLOverrides(const QString &claimDir, const TSOLEstimates &estimates);
