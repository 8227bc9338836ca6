#include "estimate/ClaimFigures.h"

#include "estimate/EstimateFolderTable.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/EstimatingUtilities.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kMsgGeneral = 999;
constexpr double kZeroTolerance = 0.000001;

constexpr int kAleEstimate = 10;

QString coverageTableName()
{
    return QStringLiteral("Coverage.db");
}

QString estimateTableName()
{
    return QStringLiteral("Estimate.db");
}

// ---------------------------------------------------------------- estimate rows

// The columns of an estimate row that the claim figures read, found once per table and
// then read from whatever row the table is on.
class EstimateRow {
public:
    enum Bucket { RCV, REC, NON, ACV };

    explicit EstimateRow(orv::db::DataSet *table)
        : m_id(field(table, "UniqueTransaction")), m_type(field(table, "EstimateType")),
          m_coverage(field(table, "Coverage")), m_applyCoverage(field(table, "ApplyCoverage")),
          m_useOnForms(field(table, "UseOnForms")), m_salvage(field(table, "Salvage")),
          m_userSalvage(field(table, "UserSalvage")), m_orSalvage(field(table, "ORSalvage")),
          m_removalProtection(field(table, "RemovalProtection"))
    {
        static constexpr const char *kBase[] = {"RCV", "Recoverable", "Nonrecoverable", "ACV"};
        static constexpr const char *kPrefixes[] = {"MCA_", "O_", "P_", "ADD_", "ST_"};
        static constexpr const char *kSuffixes[] = {"RCV", "REC", "NON", "ACV"};
        for (int b = RCV; b <= ACV; ++b) {
            m_grand[size_t(b)][0] = field(table, kBase[b]);
            for (size_t p = 0; p < std::size(kPrefixes); ++p)
                m_grand[size_t(b)][p + 1] =
                    table->fieldByName(QLatin1String(kPrefixes[p]) + QLatin1String(kSuffixes[b]));
        }
    }

    int id() const { return m_id->asInteger(); }
    int type() const { return m_type->asInteger(); }
    int coverage() const { return m_coverage->asInteger(); }
    bool applyCoverage() const { return m_applyCoverage->asBoolean(); }
    bool useOnForms() const { return m_useOnForms->asBoolean(); }
    double removalProtection() const { return m_removalProtection->asFloat(); }
    double salvage() const { return m_orSalvage->asBoolean() ? m_userSalvage->asFloat() : m_salvage->asFloat(); }
    // The line items plus MCA, overhead, profit, add-ons and sales tax.
    double grand(Bucket bucket) const
    {
        double sum = 0;
        for (const orv::db::Field *f : m_grand[size_t(bucket)])
            sum += f->asFloat();
        return sum;
    }
    double claimAmount() const { return grand(ACV) - salvage(); }

    // Whether the row counts toward the claim of the coverage it names: used on the forms,
    // not a superseded copy, with a key above 0. Blank values count as a filter over the
    // table would take them: a blank coverage or key matches nothing, a blank type is no
    // superseded copy.
    bool countsTowardCoverage() const
    {
        return !m_coverage->isNull() && useOnForms() && type() != kReplacedEstimate && !m_id->isNull() && id() > 0;
    }

private:
    static orv::db::Field *field(orv::db::DataSet *table, const char *name)
    {
        return table->fieldByName(QLatin1String(name));
    }

    orv::db::Field *m_id, *m_type, *m_coverage, *m_applyCoverage, *m_useOnForms;
    orv::db::Field *m_salvage, *m_userSalvage, *m_orSalvage, *m_removalProtection;
    std::array<std::array<orv::db::Field *, 6>, 4> m_grand{};
};

// What the estimate charged to a coverage brings to it.
struct CoverageClaim {
    double claim = 0;             // grand ACV - salvage
    double removalProtection = 0;
};

// The claim of every coverage of the folder's estimates. A coverage takes the claim of the
// FIRST counting estimate in key order only; further estimates of the same coverage are
// not added (the coverage worksheet, the total pages and the reports read the figures that
// way).
std::unordered_map<int, CoverageClaim> readCoverageClaims(orv::db::Table &estimates)
{
    std::unordered_map<int, CoverageClaim> claims;
    const EstimateRow row(&estimates);
    for (estimates.first(); !estimates.eof(); estimates.next())
        if (row.countsTowardCoverage())
            claims.emplace(row.coverage(), CoverageClaim{row.claimAmount(), row.removalProtection()});
    return claims;
}

// ---------------------------------------------------------------- coverage rows

// A computed money column: its value as read and as it now stands.
struct ComputedMoney {
    bool storedBlank = true;
    double stored = 0;
    bool blank = true;
    double value = 0;

    void read(const orv::db::Field *f)
    {
        storedBlank = blank = f->isNull();
        stored = value = f->asFloat();
    }
    void set(double v)
    {
        blank = false;
        value = v;
    }
    bool changed() const { return blank != storedBlank || (!blank && value != stored); }
};

enum ComputedColumn { ActualLimit, ApplicableLimit, ActualDeductible, ApplicableDeductible, kComputedColumns };
constexpr const char *kComputedNames[kComputedColumns] = {"ActualLimit", "ApplicableLimit", "ActualDeductible",
                                                          "ApplicableDeductible"};

// One coverage row in memory.
struct CoverageRow {
    orv::db::Bookmark at;
    int key = 0;
    bool parentBlank = true;
    int parent = 0;
    int limitType = 0;
    double limitAmount = 0;
    double limitPercent = 0;
    bool limitParentBlank = true;
    int limitParent = 0;
    int deductibleType = 0;
    double deductibleAmount = 0;
    double deductiblePercent = 0;
    int deductibleParent = 0;
    std::array<ComputedMoney, kComputedColumns> computed;

    double get(ComputedColumn c) const { return computed[c].value; }
    void set(ComputedColumn c, double v) { computed[c].set(v); }
    bool changed() const
    {
        for (const ComputedMoney &m : computed)
            if (m.changed())
                return true;
        return false;
    }
};

// The coverage rows of a claim (a handful) in key order, with a lookup by key.
class Coverages {
public:
    std::vector<CoverageRow> rows;

    const CoverageRow *find(int key) const
    {
        const auto it = m_byKey.find(key);
        return it == m_byKey.end() ? nullptr : &rows[it->second];
    }

    // Reads every row of the open coverage table.
    void read(orv::db::Table &table)
    {
        auto f = [&table](const char *name) { return table.fieldByName(QLatin1String(name)); };
        orv::db::Field *key = f("UniqueTransaction"), *parent = f("Parent"), *limitType = f("LimitType"),
                       *limitAmount = f("LimitAmount"), *limitPercent = f("LimitPercent"),
                       *limitParent = f("LimitParent"), *deductibleType = f("DeductibleType"),
                       *deductibleAmount = f("DeductibleAmount"), *deductiblePercent = f("DeductiblePercent"),
                       *deductibleParent = f("DeductibleParent");
        std::array<orv::db::Field *, kComputedColumns> computed{};
        for (int c = 0; c < kComputedColumns; ++c)
            computed[size_t(c)] = f(kComputedNames[c]);
        rows.clear();
        m_byKey.clear();
        for (table.first(); !table.eof(); table.next()) {
            CoverageRow r;
            r.at = table.bookmark();
            r.key = key->asInteger();
            r.parentBlank = parent->isNull();
            r.parent = parent->asInteger();
            r.limitType = limitType->asInteger();
            r.limitAmount = limitAmount->asFloat();
            r.limitPercent = limitPercent->asFloat();
            r.limitParentBlank = limitParent->isNull();
            r.limitParent = limitParent->asInteger();
            r.deductibleType = deductibleType->asInteger();
            r.deductibleAmount = deductibleAmount->asFloat();
            r.deductiblePercent = deductiblePercent->asFloat();
            r.deductibleParent = deductibleParent->asInteger();
            for (int c = 0; c < kComputedColumns; ++c)
                r.computed[size_t(c)].read(computed[size_t(c)]);
            m_byKey.emplace(r.key, rows.size());
            rows.push_back(r);
        }
    }

    // Posts the computed columns of the rows whose values changed; other rows are not
    // touched, so a recalculation that changes nothing writes nothing. The changed rows
    // are written together, as one durable change of the file instead of one each.
    void writeChanged(orv::db::Table &table) const
    {
        std::optional<orv::db::BulkWrite> batch;
        for (const CoverageRow &r : rows) {
            if (!r.changed())
                continue;
            if (!batch)
                batch.emplace(table);
            table.gotoBookmark(r.at);
            AbortIfFailed(SafeEdit(&table, kMsgGeneral));
            for (int c = 0; c < kComputedColumns; ++c)
                if (r.computed[size_t(c)].changed())
                    table.fieldByName(QLatin1String(kComputedNames[c]))->setAsFloat(r.computed[size_t(c)].value);
            AbortIfFailed(SafePost(&table, kMsgGeneral));
        }
    }

private:
    std::unordered_map<int, size_t> m_byKey;
};

// Reads the coverage table of `folder` whole; fails through the safe operations when it
// cannot be opened.
Coverages readCoverageTable(const QString &folder)
{
    EstimateFolderTable table(folder, coverageTableName());
    AbortIfFailed(table.open(kMsgGeneral));
    Coverages coverages;
    coverages.read(*table);
    return coverages;
}

// Main coverages as a filter on "parent = 0" selects them (a blank parent is no main
// coverage there); the rest are sub-coverages.
bool isMain(const CoverageRow &r)
{
    return !r.parentBlank && r.parent == 0;
}

// The part of `amount` that a claim takes: all of it, or the claim when that is less.
double takenBy(double claim, double amount)
{
    return claim >= amount ? amount : claim;
}

// The limits and deductibles of every coverage, step by step in key order. The order of
// the steps matters: sub-coverage limits use the applicable deductible that the previous
// pass stored, because their own deductibles are worked out after them; a second pass
// settles them.
void computeLimits(Coverages &coverages, const std::unordered_map<int, CoverageClaim> &claims)
{
    auto claimOf = [&claims](const CoverageRow &r) {
        const auto it = claims.find(r.key);
        return it == claims.end() ? CoverageClaim{} : it->second;
    };
    std::vector<CoverageRow *> mains, subs;
    for (CoverageRow &r : coverages.rows)
        (isMain(r) ? mains : subs).push_back(&r);

    // Main coverages: the limit is the entered whole limit.
    for (CoverageRow *r : mains)
        r->set(ActualLimit, r->limitAmount);
    for (CoverageRow *r : mains) {
        if (r->deductibleType == 1)
            r->set(ActualDeductible, r->deductibleAmount);
        else if (r->deductibleType == 2)
            r->set(ActualDeductible, RoundMoney(r->limitAmount * r->deductiblePercent / 100));
    }
    // A deductible included in another coverage is that coverage's deductible.
    for (CoverageRow *r : mains) {
        if (r->deductibleType != 3)
            continue;
        const CoverageRow *owner = coverages.find(r->deductibleParent);
        r->set(ActualDeductible, owner ? owner->get(ActualDeductible) : 0);
    }
    // One deductible is shared out over the main coverages in key order, starting from the
    // first one's. What is left of it never goes below 0: a coverage that took more than
    // the remainder must not hand a negative deductible (a bonus) to the next.
    if (!mains.empty()) {
        double rest = mains.front()->get(ActualDeductible);
        for (CoverageRow *r : mains) {
            const double claim = claimOf(*r).claim;
            const double deductible = r->deductibleType == 3 ? rest : r->get(ActualDeductible);
            r->set(ApplicableDeductible, takenBy(claim, deductible));
            rest = std::max(0.0, rest - r->get(ApplicableDeductible));
        }
    }
    for (CoverageRow *r : mains) {
        const CoverageClaim c = claimOf(*r);
        const double payable = std::max(0.0, c.claim - r->get(ApplicableDeductible)) + c.removalProtection;
        r->set(ApplicableLimit, takenBy(payable, r->get(ActualLimit)));
    }

    // Sub-coverages: a percent of another coverage's entered limit, or an amount.
    for (CoverageRow *r : subs) {
        if (r->limitType == 1) {
            const CoverageRow *parent = coverages.find(r->limitParent);
            r->set(ActualLimit, parent ? RoundMoney(parent->limitAmount * r->limitPercent / 100) : 0);
        } else if (r->limitType == 2) {
            r->set(ActualLimit, r->limitAmount);
        }
    }
    // A sub-coverage pays no more than its limit parent's claim leaves of that limit.
    for (CoverageRow *r : subs) {
        const CoverageRow *parent = coverages.find(r->limitParent);
        if (!parent) {
            r->set(ApplicableLimit, 0);
            continue;
        }
        const CoverageClaim c = claimOf(*r);
        double limit = r->get(ActualLimit);
        const double left = std::max(0.0, parent->get(ActualLimit) - parent->get(ApplicableLimit));
        const double payable = std::max(0.0, c.claim - r->get(ApplicableDeductible)) + c.removalProtection;
        if (left < limit) {
            r->set(ActualLimit, left);
            limit = left;
        }
        r->set(ApplicableLimit, takenBy(payable, limit));
    }
    for (CoverageRow *r : subs)
        if (r->deductibleType == 1)
            r->set(ActualDeductible, r->deductibleAmount);
    for (CoverageRow *r : subs) {
        if (r->deductibleType != 2)
            continue;
        const CoverageRow *owner = coverages.find(r->deductibleParent);
        r->set(ActualDeductible, owner ? owner->get(ActualDeductible) : 0);
    }
    for (CoverageRow *r : subs)
        if (r->deductibleType == 1)
            r->set(ApplicableDeductible, takenBy(claimOf(*r).claim, r->get(ActualDeductible)));
    // A shared sub-coverage deductible is what its owner's claim left of it.
    for (CoverageRow *r : subs) {
        if (r->deductibleType != 2)
            continue;
        const CoverageRow *owner = coverages.find(r->deductibleParent);
        if (!owner) {
            r->set(ApplicableDeductible, 0);
            continue;
        }
        const double left = owner->get(ActualDeductible) - owner->get(ApplicableDeductible);
        r->set(ApplicableDeductible, takenBy(claimOf(*r).claim, left));
    }
}

// ApplyCoverageLimits, giving the coverage rows as they now stand; nothing when the folder
// has no coverage table.
std::optional<Coverages> applyCoverageLimits(const QString &folder)
{
    EstimateFolderTable coverageTable(folder, coverageTableName());
    if (!coverageTable.exists())
        return std::nullopt;
    EstimateFolderTable estimates(folder, estimateTableName());
    const bool haveEstimates = estimates.exists();

    AbortIfFailed(coverageTable.open(kMsgGeneral));
    Coverages coverages;
    coverages.read(*coverageTable);
    if (haveEstimates) {
        AbortIfFailed(estimates.open(kMsgGeneral));
        computeLimits(coverages, readCoverageClaims(*estimates));
    } else {
        // Nothing is claimed without estimates.
        for (CoverageRow &r : coverages.rows)
            for (int c = 0; c < kComputedColumns; ++c)
                r.set(ComputedColumn(c), 0);
    }
    coverages.writeChanged(*coverageTable);
    return coverages;
}

// The first coverage (in key order) that draws its limit on `key`.
const CoverageRow *firstLimitChild(const Coverages &coverages, int key)
{
    for (const CoverageRow &r : coverages.rows)
        if (!r.limitParentBlank && r.limitParent == key)
            return &r;
    return nullptr;
}

bool estimateOpen()
{
    return EstimateTable && EstimateTable->active();
}

} // namespace

void ApplyCoverageLimits(const QString &claimFolder)
{
    applyCoverageLimits(claimFolder);
}

void ApplyClaimCoverages()
{
    const QString folder = GetClaimDir();
    if (!folder.isEmpty())
        ApplyCoverageLimits(folder);
}

bool GetEstimateClaimFigures(orv::db::Table *estimate, bool recalc, TEstimateClaimFigures &figures)
{
    figures = TEstimateClaimFigures{};
    const EstimateRow row(estimate);
    const bool useOnForms = row.useOnForms();
    const int coverageId = row.coverage();
    figures.ApplyCoverage = row.applyCoverage();
    const QString folder = estimate->databaseName();

    std::optional<Coverages> coverages;
    if (recalc && figures.ApplyCoverage)
        coverages = applyCoverageLimits(folder);

    figures.Salvage = row.salvage();
    figures.GrandRCV = row.grand(EstimateRow::RCV);
    figures.GrandREC = row.grand(EstimateRow::REC);
    figures.GrandNON = row.grand(EstimateRow::NON);
    figures.GrandACV = row.grand(EstimateRow::ACV);
    const double workingACV = figures.GrandACV - figures.Salvage;
    const bool overridden = estimate->fieldByName(QStringLiteral("ORDeductible"))->asBoolean();
    const double userDeductible = estimate->fieldByName(QStringLiteral("UserDeductible"))->asFloat();

    const CoverageRow *coverage = nullptr;
    if (figures.ApplyCoverage) {
        if (!coverages)
            coverages = readCoverageTable(folder);
        coverage = coverages->find(coverageId);
        figures.ApplyCoverage = coverage != nullptr;
    }

    if (coverage) {
        const CoverageRow *child = firstLimitChild(*coverages, coverage->key);
        figures.RemainingLimit = coverage->get(ActualLimit)
                                 - (coverage->get(ApplicableLimit) + (child ? child->get(ApplicableLimit) : 0));
        figures.RccApplies = estimate->fieldByName(QStringLiteral("RccApplies"))->asBoolean();
        const double threshold = RoundMoney(estimate->fieldByName(QStringLiteral("Coinsurance"))->asFloat() / 100
                                        * estimate->fieldByName(QStringLiteral("VRCV"))->asFloat());
        figures.Qualifies = (coverage->get(ActualLimit) >= threshold && threshold > 0)
                                ? true
                                : estimate->fieldByName(QStringLiteral("ForceRCC"))->asBoolean();
        figures.RecoverableHoldback = figures.GrandREC;
        figures.Deductible = overridden ? userDeductible : coverage->get(ApplicableDeductible);
        figures.NetClaim = std::max(0.0, workingACV - figures.Deductible) + row.removalProtection();
        figures.CoverageLimit = coverage->get(ActualLimit);
        const bool aleWithoutLimit =
            row.type() == kAleEstimate && FloatsEqual(figures.CoverageLimit, 0, kZeroTolerance);
        const double payable = coverage->get(ApplicableLimit);
        if (!aleWithoutLimit && payable < figures.NetClaim) {
            figures.OverLimit = figures.NetClaim - payable;
            figures.NetClaim = payable;
        }
    } else {
        figures.Deductible = overridden ? userDeductible : 0;
        figures.NetClaim = std::max(0.0, workingACV - figures.Deductible) + row.removalProtection();
    }
    return useOnForms;
}

bool GetCurrentEstimateClaimFigures(bool recalc, TEstimateClaimFigures &figures)
{
    if (!estimateOpen()) {
        figures = TEstimateClaimFigures{};
        return false;
    }
    return GetEstimateClaimFigures(EstimateTable, recalc, figures);
}

void GetCoverageTerms(orv::db::Table *estimate, bool &applies, double &limit, double &deductible)
{
    applies = estimate->fieldByName(QStringLiteral("ApplyCoverage"))->asBoolean();
    limit = 0;
    deductible = 0;
    const int coverageId = estimate->fieldByName(QStringLiteral("Coverage"))->asInteger();
    if (!applies)
        return;
    // The estimate's own claim folder: the reports read estimates of claims other than
    // the open one.
    const Coverages coverages = readCoverageTable(estimate->databaseName());
    const CoverageRow *coverage = coverages.find(coverageId);
    if (!coverage) {
        applies = false;
        return;
    }
    if (coverage->parent != 0) {
        if (coverage->deductibleType == 1)
            deductible = coverage->deductibleAmount;
        if (coverage->limitType == 1) {
            const CoverageRow *parent = coverages.find(coverage->limitParent);
            limit = parent ? RoundMoney(parent->limitAmount * coverage->limitPercent / 100) : 0;
        } else if (coverage->limitType == 2) {
            limit = coverage->limitAmount;
        }
    } else {
        limit = coverage->limitAmount;
        if (coverage->deductibleType == 1)
            deductible = coverage->deductibleAmount;
        else if (coverage->deductibleType == 2)
            deductible = RoundMoney(coverage->deductiblePercent / 100 * coverage->limitAmount);
    }
}

void GetCurrentCoverageTerms(bool &applies, double &limit, double &deductible)
{
    if (!estimateOpen()) {
        applies = false;
        limit = 0;
        deductible = 0;
        return;
    }
    GetCoverageTerms(EstimateTable, applies, limit, deductible);
}

double GetClaimGrossLoss(orv::db::Table *estimates)
{
    if (!estimates || !estimates->active())
        return 0;
    double loss = 0;
    bool recalc = true;
    const EstimateRow row(estimates);
    for (estimates->first(); !estimates->eof(); estimates->next()) {
        if (row.id() <= 0)
            continue;
        const int type = row.type();
        const bool replacementCost = type == 2 || type == 8 || type == 9;
        if (!replacementCost && type != kAleEstimate)
            continue;
        TEstimateClaimFigures figures;
        GetEstimateClaimFigures(estimates, recalc, figures);
        recalc = false;
        loss += replacementCost ? figures.GrandRCV : figures.GrandACV;
    }
    return loss;
}

namespace {

// The grand totals of the table's current estimate row.
void readGrandTotals(orv::db::Table *estimate, double &rcv, double &rec, double &non, double &acv)
{
    TEstimateClaimFigures figures;
    GetEstimateClaimFigures(estimate, false, figures);
    rcv = figures.GrandRCV;
    rec = figures.GrandREC;
    non = figures.GrandNON;
    acv = figures.GrandACV;
}

} // namespace

void GetEstimateTypeHistoryTotals(const QString &claimFolder, int estimateType, TEstimateTypeHistoryTotals &totals)
{
    totals = TEstimateTypeHistoryTotals{};
    orv::db::Table estimates(claimFolder, estimateTableName());
    if (!estimates.exists())
        return;
    AbortIfFailed(SafeOpen(&estimates, kMsgGeneral));
    SafeCloseScope closeEstimates(&estimates);
    estimates.setFilter(QStringLiteral("(uniquetransaction > 0) and (EstimateType = %1)").arg(estimateType));
    estimates.setFiltered(true);
    estimates.first();
    if (estimates.eof())
        return;
    readGrandTotals(&estimates, totals.CurrentRCV, totals.CurrentREC, totals.CurrentNON, totals.CurrentACV);

    int id = estimates.fieldByName(QStringLiteral("ParentID"))->asInteger();
    if (id == 0)
        return;
    try {
        orv::db::Table copies(claimFolder, estimateTableName());
        AbortIfFailed(SafeOpen(&copies, kMsgGeneral));
        SafeCloseScope closeCopies(&copies);
        copies.setFilter(QStringLiteral("EstimateType = %1").arg(kReplacedEstimate));
        copies.setFiltered(true);
        if (copies.isEmpty())
            return;
        // Walk back through the superseded copies to the first version. Copies that name
        // each other as parents form no first version: the walk stops at the first id it
        // has met before and the history counts as broken.
        bool onChain = false;
        QSet<int> seen;
        while (id != 0) {
            if (seen.contains(id))
                throw orv::EDatabaseError(QStringLiteral("The estimate's chain of earlier versions loops."));
            seen.insert(id);
            ++totals.SupplementCount;
            if (copies.locate(QStringLiteral("UniqueTransaction"), {id})) {
                onChain = true;
                id = copies.fieldByName(QStringLiteral("ParentID"))->asInteger();
            } else {
                id = 0;
            }
        }
        if (!onChain)
            return;
        readGrandTotals(&copies, totals.FirstRCV, totals.FirstREC, totals.FirstNON, totals.FirstACV);
    } catch (...) {
        // A broken history shows no supplements; the current figures stand.
        totals.SupplementCount = 0;
    }
}

void GetEstimateCoverageLimit(orv::db::Table *estimate, bool &applies, double &limit)
{
    applies = estimate->fieldByName(QStringLiteral("ApplyCoverage"))->asBoolean();
    limit = 0;
    if (!applies)
        return;
    const Coverages coverages = readCoverageTable(estimate->databaseName());
    const CoverageRow *coverage = coverages.find(estimate->fieldByName(QStringLiteral("Coverage"))->asInteger());
    if (!coverage)
        applies = false;
    else if (coverage->parent == 0)
        limit = coverage->limitAmount;
}
