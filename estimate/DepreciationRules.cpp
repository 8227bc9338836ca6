/*
 * Works out depreciation percents and override flags from table rows, without keeping state of its
 * own. GetDepreciation picks a rule from Deps.db by scope or by trade, using the switches in the
 * open estimate's row, and borrows the table from a living look-up memo if there is one. The
 * override tests compare a line item's values with the database copies stored in the same row, so
 * they need no catalogue lookup. The last two functions write: one fills fields of a row its
 * caller holds in edit, the other posts its own changes.
 */
#include "estimate/DepreciationRules.h"

#include "estimate/CostDbTree.h"
#include "estimate/CostLookupMemo.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"

#include <cmath>
#include <optional>

namespace {

constexpr int kMsgDepreciation = 4057;
constexpr int kMsgValidity = 4056;
// Smaller differences count as equal, so 12.50004 against 12.5 is no override.
constexpr double kValueTolerance = 0.0001;
constexpr double kZeroTolerance = 0.000001;

bool estimateOpen()
{
    return EstimateTable && EstimateTable->active();
}

double num(orv::db::DataSet *row, const char *field)
{
    return row->fieldByName(QLatin1String(field))->asFloat();
}

int integer(orv::db::DataSet *row, const char *field)
{
    return row->fieldByName(QLatin1String(field))->asInteger();
}

// A value that differs from its database copy by the tolerance or more.
bool differs(orv::db::DataSet *row, const char *field, const char *dbField)
{
    return !FloatsEqual(num(row, field), num(row, dbField), kValueTolerance);
}

double databaseUnitCost(orv::db::DataSet *row)
{
    return num(row, "DBUCLabor") + num(row, "DBUCMaterial") + num(row, "DBUCEquipment");
}

// Tests the sum of the three parts, so an item with only a labor cost still has a database cost.
bool hasDatabaseCost(orv::db::DataSet *row)
{
    return !FloatsEqual(databaseUnitCost(row), 0, kZeroTolerance);
}

// The age in whole years, a part year counting whole (within a small tolerance).
int ageYears(double age)
{
    const double whole = std::trunc(age);
    return FloatsEqual(age - whole, 0, 0.00001) ? int(whole) : int(whole) + 1;
}

// The percent of the current rule for an item of that age: first year plus the yearly
// increase, capped.
double agePercent(orv::db::Table &deps, double age)
{
    const double percent = num(&deps, "Depreciation") + (ageYears(age) - 1) * num(&deps, "YearInc");
    const double cap = num(&deps, "MaxDep");
    return percent > cap ? cap : percent;
}

} // namespace

double GetDepreciation(int scope, int trade, int subtrade, double age)
{
    if (!estimateOpen())
        return 0;
    // Under a look-up memo the table stays open for the next line item.
    const QString folder = EstimateTable->databaseName();
    KeptLookupTable *kept = KeptMemoTable(folder + QStringLiteral("/Deps.db"));
    std::unique_ptr<orv::db::Table> own;
    // A reference to whichever pointer owns the table: the memo's, which outlives this call, or
    // the local one, which frees the table on return or on an exception.
    std::unique_ptr<orv::db::Table> &holder = kept ? kept->table : own;
    if (!holder) {
        holder = std::make_unique<orv::db::Table>(folder, QStringLiteral("Deps.db"));
        if (SafeOpen(holder.get(), kMsgDepreciation)) {
            // Emptied before the abort so that the memo does not keep an unopened table, which the
            // next call would take for an open one.
            holder.reset();
            orv::SilentAbort();
        }
    }
    orv::db::Table &deps = *holder;
    double result = 0;
    if (!deps.isEmpty()) {
        const int estimateId = integer(EstimateTable, "UniqueTransaction");
        const bool byAge = EstimateTable->fieldByName(QStringLiteral("DepByAge"))->asBoolean();
        // Returns nullopt when no rule has this key, which keeps a missing rule apart from a rule
        // of 0 percent. It leaves the table on the found row, from which the percent is then read.
        const auto rule = [&](int scopeOrTrade, int sub) -> std::optional<double> {
            if (!deps.findKey({estimateId, scopeOrTrade, sub}))
                return std::nullopt;
            return byAge ? agePercent(deps, age) : num(&deps, "Depreciation");
        };
        if (EstimateTable->fieldByName(QStringLiteral("DepByScope"))->asBoolean()) {
            // Scope rules are stored under the scope with -1 in place of a subtrade. When
            // depreciation goes by age, an age of 0 or less gives 0.
            if (!byAge || age > 0)
                result = rule(scope, -1).value_or(0);
        } else if (scope != 8 && (!byAge || age > 0)) {
            // The exact subtrade comes first, then the trade's general rule under subtrade 0:
            // trade 7, subtrade 3 falls back to (7, 0). A rule of 0 percent that is found stops
            // the search.
            std::optional<double> found = rule(trade, subtrade);
            if (!found)
                found = rule(trade, 0);
            result = found.value_or(0);
            // Building work that is removed, repaired, re-installed or cleaned is not
            // depreciated.
            if (IsNotContentsEstimate() && (scope == 1 || scope == 4 || scope == 5 || scope == 6))
                result = 0;
        }
    }
    // A table held by the memo stays open for later calls; only a table opened here is closed.
    if (!kept)
        AbortIfFailed(SafeClose(&deps, kMsgDepreciation));
    return result;
}

bool IsCustomLineItem(orv::db::DataSet *lineItems)
{
    if (!lineItems->fieldByName(QStringLiteral("LinkedToDatabase"))->asBoolean())
        return true;
    // FindDBRepair may correct this index, but only in the local copy; the row is left as it was.
    int treeIndex = integer(lineItems, "LastTreeIndex");
    return !FindDBRepair(integer(lineItems, "Unique"), integer(lineItems, "OrigUnique"), treeIndex);
}

// Compares totals, so labor raised by 5 and material lowered by 5 give no override here, although
// the separate labor and material tests both report one.
bool IsUnitCostOverridden(orv::db::DataSet *lineItems)
{
    const double own = num(lineItems, "UCLabor") + num(lineItems, "UCMaterial") + num(lineItems, "UCEquipment");
    return !FloatsEqual(own, databaseUnitCost(lineItems), kValueTolerance) && hasDatabaseCost(lineItems);
}

// The guard looks at the whole database unit cost: equipment of 2 against a database value of 0 is
// an override when the item has a database labor cost.
bool IsEquipmentCostOverridden(orv::db::DataSet *lineItems)
{
    return differs(lineItems, "UCEquipment", "DBUCEquipment") && hasDatabaseCost(lineItems);
}

bool IsMaterialCostOverridden(orv::db::DataSet *lineItems)
{
    return differs(lineItems, "UCMaterial", "DBUCMaterial") && hasDatabaseCost(lineItems);
}

bool IsLaborCostOverridden(orv::db::DataSet *lineItems)
{
    return differs(lineItems, "UCLabor", "DBUCLabor") && hasDatabaseCost(lineItems);
}

bool IsTradeOverridden(orv::db::DataSet *lineItems)
{
    return integer(lineItems, "Trade") != integer(lineItems, "DBTrade");
}

bool IsTradeOrSubtradeOverridden(orv::db::DataSet *lineItems)
{
    return IsTradeOverridden(lineItems) || integer(lineItems, "SubTrade") != integer(lineItems, "DBSubTrade");
}

// A database quantity of 0 means there is nothing to override, so any entered quantity then gives
// false.
bool IsQuantityOverridden(orv::db::DataSet *lineItems)
{
    return differs(lineItems, "Quantity", "DBQuantity") &&
           !FloatsEqual(num(lineItems, "DBQuantity"), 0, kZeroTolerance);
}

bool IsRawUnitsOverridden(orv::db::DataSet *lineItems)
{
    return differs(lineItems, "RawUnits", "DBRawUnits") &&
           !FloatsEqual(num(lineItems, "DBRawUnits"), 0, kZeroTolerance);
}

// Has no guard for a zero database value: a waste of 10 against 0 counts as overridden.
bool IsWasteOverridden(orv::db::DataSet *lineItems)
{
    return differs(lineItems, "Waste", "DBWaste");
}

bool IsDepreciationOverridden(orv::db::DataSet *lineItems)
{
    return differs(lineItems, "DepreciationPercent", "DBDepreciationPercent");
}

// Reads EstimateType from the given row, unlike IsNotContentsEstimate, which reads OrigEstType of
// the open estimate. A null or closed dataset gives true.
bool IsNotContentsEstimateRow(orv::db::DataSet *estimate)
{
    return !estimate || !estimate->active() || integer(estimate, "EstimateType") != etContents;
}

bool IsOrigEstType(int type)
{
    return estimateOpen() && integer(EstimateTable, "OrigEstType") == type;
}

// Also true when no estimate is open, because IsOrigEstType is then false for every type.
bool IsNotContentsEstimate()
{
    return !IsOrigEstType(etContents);
}

bool IsAPSEstimate()
{
    return IsOrigEstType(etAPS);
}

bool IsMoldBreakout()
{
    // Only the first four letters count, in either case, so "Mold damage" qualifies.
    return estimateOpen() && EstimateTable->fieldByName(QStringLiteral("TrackMold"))->asBoolean() &&
           EstimateTable->fieldByName(QStringLiteral("ClmBrkOut"))->asString().left(4).toUpper() ==
               QLatin1String("MOLD");
}

void RecalcValueLines(orv::db::DataSet *estimate)
{
    if (!estimate || !estimate->active())
        return;
    const double economicAge = num(estimate, "EconomicAge");
    // Depreciation is one percent per year of age, and a nonzero economic age replaces the actual
    // age: 25 years give 0.25.
    const double f = (economicAge != 0 ? economicAge : num(estimate, "Age")) / 100;
    const auto field = [estimate](const char *name, int n) {
        return estimate->fieldByName(QLatin1String(name) + QString::number(n));
    };
    double rcv = 0;
    double dep = 0;
    for (int n = 1; n <= 3; ++n) {
        // A line without VUser is not recomputed, but its stored amounts still enter the sums
        // below.
        if (field("VUser", n)->asBoolean()) {
            field("VTotal", n)->setAsFloat(RoundPlaces(field("VCost", n)->asFloat() * field("VSQFT", n)->asFloat(), 2));
            // A nonzero depreciation is kept. Otherwise it follows from the total just set: 100 *
            // 1200 gives 120000, and at 0.25 a depreciation of 30000.
            if (field("VDep", n)->asFloat() == 0)
                field("VDep", n)->setAsFloat(RoundPlaces(field("VTotal", n)->asFloat() * f, 2));
        }
        rcv += field("VTotal", n)->asFloat();
        dep += field("VDep", n)->asFloat();
    }
    estimate->fieldByName(QStringLiteral("VRCV"))->setAsFloat(rcv);
    estimate->fieldByName(QStringLiteral("VDEP"))->setAsFloat(dep);
    estimate->fieldByName(QStringLiteral("VACV"))->setAsFloat(num(estimate, "VRCV") - num(estimate, "VDEP"));
}

void V2ASetValidity(const QString &folder, const QString &fieldName, int valuationId, bool value)
{
    orv::db::Table units(folder, QStringLiteral("V2aUnits.db"));
    AbortIfFailed(SafeOpen(&units, kMsgValidity));
    // Limits the loop to the units of this valuation; other rows in the file are not touched.
    units.setFilter(QStringLiteral("ValuationID = ") + QString::number(valuationId));
    units.setFiltered(true);
    for (units.first(); !units.eof(); units.next()) {
        // Each unit is edited and posted before the cursor moves on, and a failure at any step
        // ends the loop through the abort.
        AbortIfFailed(SafeEdit(&units, kMsgValidity));
        units.fieldByName(fieldName)->setAsBoolean(value);
        AbortIfFailed(SafePost(&units, kMsgValidity));
    }
    AbortIfFailed(SafeClose(&units, kMsgValidity));
}
