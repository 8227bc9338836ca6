/*
 * Orders and merges summary records, spreads a changed unit cost over its parts, and saves and
 * restores grid column layouts. MergeRepairList compares a record only with the last one it kept,
 * so it relies on the order that SortRepairList gives. SplitUnitCost works on the current database
 * row and does not post it itself. The two grid routines share one key scheme and have to change
 * together.
 */
#include "settlement/RepairRows.h"

#include "estimate/DepreciationRules.h"
#include "estimate/LineItemValues.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Table.h"

#include <algorithm>
#include <numeric>

namespace {
constexpr int kMsgId = 999;

double num(orv::db::DataSet &d, const char *field)
{
    return d.fieldByName(QLatin1String(field))->asFloat();
}
} // namespace

// Names that differ only in case, and records that differ only in depreciation percent, tie here,
// yet MergeRepairList keeps them apart. The order among ties therefore decides which records
// become neighbours and merge.
void SortRepairList(std::vector<TKVWRepair> &records)
{
    // Rank the keys once (equal keys share a rank), then run the position-by-position
    // swapping on the ranks: the same order as on the records, at a fraction of the cost.
    const size_t n = records.size();
    std::vector<QString> upper(n);
    for (size_t i = 0; i < n; ++i)
        upper[i] = records[i].Name.toUpper();
    auto less = [&](size_t a, size_t b) {
        const TKVWRepair &x = records[a], &y = records[b];
        if (x.Unique != y.Unique)
            return x.Unique < y.Unique;
        if (x.Scope != y.Scope)
            return x.Scope < y.Scope;
        const int c = upper[a].compare(upper[b]);
        if (c != 0)
            return c < 0;
        return x.UnitCost < y.UnitCost;
    };
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), less);
    std::vector<int> rank(n);
    int r = 0;
    for (size_t i = 0; i < n; ++i) {
        // In sorted order a neighbour that is not greater is equal, so it keeps the rank. Keys B,
        // A, B get the ranks 1, 0, 1.
        if (i > 0 && less(order[i - 1], order[i]))
            ++r;
        rank[order[i]] = r;
    }
    // `place` holds the records in their current order, `at` their ranks in that order.
    std::vector<size_t> place(n);
    std::iota(place.begin(), place.end(), size_t(0));
    std::vector<int> at(rank);
    // The swapping is not stable, and must not be replaced by a stable sort. Ranks 1, 1, 0 end as
    // records 2, 1, 0, because record 0 changes places with record 2; a stable sort would give 2,
    // 0, 1.
    for (size_t i = 0; i < n; ++i) {
        int held = at[i];
        for (size_t j = i + 1; j < n; ++j) {
            if (at[j] < held) {
                std::swap(place[i], place[j]);
                at[j] = held;
                held = at[i] = rank[place[i]];
            }
        }
    }
    std::vector<TKVWRepair> sorted;
    sorted.reserve(n);
    // Each index occurs once in `place`, so no record is moved from twice.
    for (size_t i : place)
        sorted.push_back(std::move(records[i]));
    records = std::move(sorted);
}

// Quantities and amounts add up and the area ids are strung together; the unit and the compared
// fields stay those of the first row of the run.
std::vector<TKVWRepair> MergeRepairList(const std::vector<TKVWRepair> &sorted)
{
    std::vector<TKVWRepair> merged;
    for (const TKVWRepair &row : sorted) {
        if (!merged.empty()) {
            TKVWRepair &last = merged.back();
            if (last.Unique == row.Unique && last.Scope == row.Scope && last.Name == row.Name &&
                last.UnitCost == row.UnitCost && last.DepreciationPercent == row.DepreciationPercent) {
                last.AreaIds += row.AreaIds;
                last.Quantity += row.Quantity;
                last.RCV += row.RCV;
                last.Depreciation += row.Depreciation;
                last.ACV += row.ACV;
                continue;
            }
        }
        merged.push_back(row);
    }
    return merged;
}

// Labour takes the remainder, so the cents add up to the new total. Parts of 1, 1 and 1 with a
// total of 10.01 give 3.34 equipment, 3.34 material and 3.33 labour. When the old parts sum to 0
// there are no shares to divide by, and the whole total goes to labour.
void SplitUnitCost(orv::db::DataSet *repairs)
{
    if (!IsNotContentsEstimate() && repairs->fieldByName(QStringLiteral("ItemPaid"))->asBoolean())
        return;
    const double l = num(*repairs, "UCLabor");
    const double m = num(*repairs, "UCMaterial");
    const double e = num(*repairs, "UCEquipment");
    if (repairs->state() != orv::db::DataSetState::Edit && repairs->state() != orv::db::DataSetState::Insert)
        AbortIfFailed(SafeEdit(repairs, kMsgId));
    const double t = num(*repairs, "UCTotal");
    const double s = l + m + e;
    if (t != s) {
        double newE = 0, newM = 0;
        if (s > 0) {
            newE = RoundPlaces(e / s * t, 2);
            newM = RoundPlaces(m / s * t, 2);
        }
        repairs->fieldByName(QStringLiteral("UCEquipment"))->setAsFloat(newE);
        repairs->fieldByName(QStringLiteral("UCMaterial"))->setAsFloat(newM);
        repairs->fieldByName(QStringLiteral("UCLabor"))->setAsFloat(t - (newM + newE));
    }
    TotalLineItem(repairs, true);
}

void StoreGridColumnPrefs(orv::dataui::DataGrid *grid, const std::function<QString(const QString &)> &prefName)
{
    orv::dataui::DataGridModel *model = grid->gridModel();
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString name = prefName(model->columnFieldName(c));
        WriteUserPrefString(name, QString::number(c));
        WriteUserPrefString(name + QLatin1Char('W'), QString::number(grid->pixelsForWidth(model->columnWidth(c))));
    }
}

void ApplyGridColumnPrefs(orv::dataui::DataGrid *grid, const std::function<QString(const QString &)> &prefName)
{
    orv::dataui::DataGridModel *model = grid->gridModel();
    // The field names are copied first because moving a column changes which field an index stands
    // for.
    QStringList fields;
    for (int c = 0; c < model->columnCount(); ++c)
        fields << model->columnFieldName(c);
    for (int c = 0; c < fields.size(); ++c) {
        const int pixels = ReadUserPrefInt(prefName(fields[c]) + QLatin1Char('W'), grid->pixelsForWidth(model->columnWidth(c)));
        model->setColumnWidth(c, grid->widthForPixels(pixels));
    }
    for (int c = 0; c < fields.size(); ++c) {
        const int wanted = ReadUserPrefInt(prefName(fields[c]), c);
        const int now = model->columnOfField(fields[c]);
        // A stored position outside the present columns is ignored; a missing one defaults to the
        // column's starting index.
        if (wanted >= 0 && wanted < model->columnCount() && wanted != now)
            model->moveColumn(now, wanted);
    }
}
