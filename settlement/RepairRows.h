#pragma once
// The rows of the repair summary and the routines that both the summary and its "Area Line
// Item Summary" use: sorting and merging the rows, spreading a changed unit cost over its
// parts, and the per-user column layout of their grids.

#include <QString>

#include <functional>
#include <vector>

namespace orv::db {
class DataSet;
}
namespace orv::dataui {
class DataGrid;
}

// One line of the summary: one repairs row, or rows merged over areas.
struct TKVWRepair {
    int Unique = 0;
    QString AreaIds; // each area id followed by ";"
    int Scope = 0;
    QString Unit;
    QString Name;
    double Quantity = 0;
    double UnitCost = 0;
    double DepreciationPercent = 0;
    double RCV = 0;
    double Depreciation = 0;
    double ACV = 0;
};

// Orders the records by item number, scope, upper-cased name and unit cost. Records of
// equal keys end in the order that taking each position in turn and swapping in every
// later record that sorts before it gives, which decides what merges.
void SortRepairList(std::vector<TKVWRepair> &records);
// Merges runs of records of equal item number, scope, name (exactly), unit cost and
// depreciation percent.
std::vector<TKVWRepair> MergeRepairList(const std::vector<TKVWRepair> &sorted);

// Spreads a changed unit cost of the current row of `repairs` over its equipment and
// material parts in proportion to their old shares (cents), the rest to labour, then
// recomputes the row; a paid row of a contents estimate is left alone.
void SplitUnitCost(orv::db::DataSet *repairs);

// The per-user widths (pixels, key + "W") and positions of a grid's columns, under the
// preference names that `prefName` gives for each column's field.
void StoreGridColumnPrefs(orv::dataui::DataGrid *grid, const std::function<QString(const QString &)> &prefName);
void ApplyGridColumnPrefs(orv::dataui::DataGrid *grid, const std::function<QString(const QString &)> &prefName);
