/*
 * Turns the stored dimensions of the current area record into the quantity of a line item for a
 * numeric unit code, and marks the cost database items that line items use. The measure getters
 * read the record and round; wallArea brings in the item height, and GetQuantity joins these with
 * the walls percent. Marking is a separate path: MarkAreaItems reads the repair rows, writes back
 * tree indexes that moved and opens m_roofs, and UnmarkAreaItems ends that state. The marking
 * methods share the global MarkedDbItems, so one marking should be cleared before the next starts.
 */
#include "estimate/AreaTable.h"

#include "estimate/CostDbTree.h"
#include "estimate/SheetGoods.h"
#include "foundation/Formatting.h"
#include "foundation/HigherServices.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/db/Query.h"

#include <cmath>

// The position is the unit code, so entries cannot be reordered or dropped; a list that is too
// short still compiles and leaves the last names empty. Code 25 has an empty name, and names
// repeat ("SF" is 2, 3 and 4), so a name does not lead back to one code.
const std::array<QString, kUOMCount> UOMNames = {
    "LF", "SY", "SF", "SF", "SF", "CY", "SQ", "EA", "LF", "SF", // 0..9
    "SY", "SY", "BF", "BF", "BF", "BF", "BF", "LF", "LF", "LF", // 10..19
    "LF", "LF", "LF", "SF", "RL", "",   "LS", "DY", "WK", "MO", // 20..29
    "LD", "SF", "HR", "PR", "BX", "MI", "DZ", "ST", "PL", "C4", // 30..39
    "C5", "B1", "B2", "B3", "B4", "EA", "PN", "LF", "LF", "LF", // 40..49
    "LF", "EA", "PN", "EA", "EA", "EA", "EA", "EA", "SQ", "IN", // 50..59
    "LF", "EA", "EA", "EA", "XX",                               // 60..64
};

bool InWallsUOMs(int code)
{
    switch (code) {
    case 0: case 1: case 2: case 3: case 4: case 10: case 11: case 21:
    case 24: case 46: case 47: case 50: case 52: case 54: case 56: case 58:
        return true;
    default:
        return false;
    }
}

// These four are also in InWallsUOMs: GetQuantity works them out from wallArea times the percent,
// so both inputs count.
bool InHeightUOMs(int code)
{
    return code == 3 || code == 10 || code == 24 || code == 58;
}

namespace {

constexpr int kMsgId = 999;

double r1(double v) { return RoundPlaces(v, 1); }
double r2(double v) { return RoundPlaces(v, 2); }

// Whole panels of `size` feet that cover a run: the run rounded up to whole feet, then
// divided into panels, a started panel counting whole.
double panels(double run, int size)
{
    // A run of 10.2 feet counts as 11; in panels of 4 that is 2 with 3 feet over, so 3.
    const qint64 feet = qint64(std::ceil(run));
    return double(feet / size + (feet % size > 0 ? 1 : 0));
}

// Studs at 16 inches along a run of feet, one more at the end, and one for a part space.
double studs(double run)
{
    // A run of 8 feet has 6 spaces and takes 7 studs; 9 feet has 6.75 spaces and takes 8. A run of
    // 0 still gives 1.
    const double spaces = run * 12 / 16;
    const double whole = std::trunc(spaces);
    return spaces == whole ? whole + 1 : whole + 2;
}

double sheets(int grain, double length, double width, double sheetLength, double sheetWidth)
{
    // Starts at zero for each call and is dropped on return, so no leftover carries from one
    // quantity to another.
    double leftover = 0;
    return CountStockSheets(grain, leftover, length, width, sheetLength, sheetWidth);
}

// Numbers from kCustomItemBase to kSplitItemBase, both ends included, are left out of the marks.
bool isLineItemOfDatabase(int unique)
{
    return unique < kCustomItemBase || unique > kSplitItemBase;
}

} // namespace

TAreaTable::TAreaTable(QObject *owner)
    : orv::db::Table(owner), m_roofs(new orv::db::Table(this))
{
}

TAreaTable::~TAreaTable()
{
    // Deleting a QObject child takes it off its parent's list, so the base destructor does not
    // delete it again.
    delete m_roofs;
    m_roofs = nullptr;
}

double TAreaTable::areaFloat(const char *field)
{
    return fieldByName(QLatin1String(field))->asFloat();
}

double TAreaTable::GetLowerPerimeter() { return r1(areaFloat("LowerPerimeter")); }
double TAreaTable::GetFloorSqFt() { return r1(areaFloat("FloorSQFT")); }
double TAreaTable::GetFloorSqYd() { return r1(areaFloat("FloorSQFT") / 9); }
double TAreaTable::GetWallSqFt() { return r1(areaFloat("WallSQFT")); }
double TAreaTable::GetUpperPerimeter() { return r1(areaFloat("UpperPerimeter")); }
double TAreaTable::GetCeilingSqFt() { return r1(areaFloat("CeilingSQFT")); }
double TAreaTable::GetCeilingSqYd() { return r1(areaFloat("CeilingSQFT") / 9); }
double TAreaTable::GetRoofingSquares() { return r1(areaFloat("RoofingSquares")); }
// Works from the stored value, not the rounded one: 12.34 squares give 1234 here, while
// GetRoofingSquares gives 12.3.
double TAreaTable::GetRoofSqFt() { return r1(areaFloat("RoofingSquares") * 100); }

double TAreaTable::GetRoofingWaste(int uom, int scope)
{
    if (uom == 6 && (scope == 2 || scope == 3 || scope == 9))
        return areaFloat("RoofingWaste");
    return 0;
}

// The wall area an item of that height covers; above the eaves of a vaulted area the
// gable ends are counted as far as the item reaches.
double TAreaTable::wallArea(double itemHeight)
{
    const double height = areaFloat("Height");
    const double vaultHeight = areaFloat("VaultHeight");
    // Stays 0 when the height is 0 or less, which avoids the division and gives an area without
    // vault no wall. The share has no upper cap there: on an 8 foot wall a 4 foot item counts 0.5
    // and a 10 foot item 1.25.
    double e = 0;
    if (fieldByName(QStringLiteral("IsRoof"))->asBoolean())
        e = 1;
    else if (height > 0)
        e = itemHeight / height;
    const double wsf = GetWallSqFt();
    if (!fieldByName(QStringLiteral("IsVaulted"))->asBoolean() || height >= vaultHeight)
        return wsf * e;
    const double length = areaFloat("Length");
    const double width = areaFloat("Width");
    // Above zero, because the return above took every height that reaches vaultHeight; the
    // division by l below relies on it.
    const double l = vaultHeight - height;
    const double above = length * l + width * l;
    if (itemHeight <= height)
        return (wsf - above) * e;
    if (itemHeight >= vaultHeight)
        return wsf;
    const double a = vaultHeight - itemHeight;
    return wsf - above + (width * l + (length / l) * a * a);
}

double TAreaTable::GetQuantity(int uom, double walls, double itemHeight)
{
    // The percent meets measures already rounded to one place, and most results are then rounded
    // to two: a floor of 125 square feet is 13.9 yards, and 50 percent of it 6.95.
    const double f = walls / 100;
    switch (uom) {
    case 0: case 47: case 48: case 49: case 50:
        return r2(f * GetLowerPerimeter());
    case 1:
        return r2(f * GetFloorSqYd());
    case 2:
        return r2(f * GetFloorSqFt());
    case 3:
        return r2(f * wallArea(itemHeight));
    case 4:
        return r2(f * GetCeilingSqFt());
    case 6:
        return GetRoofingSquares();
    case 7: case 26: case 30: case 33: case 34: case 36: case 37:
        return 1;
    case 10:
        return r2(f * wallArea(itemHeight) / 9);
    case 11:
        return r2(f * GetCeilingSqYd());
    case 21:
        return r2(f * GetUpperPerimeter());
    case 23:
        return GetRoofSqFt();
    case 24: {
        // Rolls of 25 square feet; a started roll counts whole.
        const double x = r1(f * wallArea(itemHeight) / 25);
        // Rounding to one place first lets a sliver go: 101 square feet are 4.04 rolls and stay 4,
        // while 103 are 4.12 and become 5.
        return x != std::trunc(x) ? std::trunc(x) + 1 : x;
    }
    case 31:
        // The percent reduces the walls only; the ceiling counts whole.
        return r2(GetCeilingSqFt() + f * wallArea(itemHeight));
    case 45:
        return sheets(12, areaFloat("Length"), areaFloat("Width"), 10, 4);
    case 46:
        return panels(r2(f * GetLowerPerimeter()), 4);
    case 52:
        return panels(r2(f * GetLowerPerimeter()), 3);
    case 53: case 55:
        return studs(areaFloat("Length"));
    case 54:
        return studs(r2(f * GetLowerPerimeter()));
    case 56:
        // Here the percent shortens the run and the height stays whole. The sheet codes that pass
        // Length and Width ignore the percent.
        return sheets(16, r2(f * GetLowerPerimeter()), areaFloat("Height"), 4, 8);
    case 57:
        return sheets(16, areaFloat("Length"), areaFloat("Width"), 8, 4);
    case 58:
        return r2(f * wallArea(itemHeight) / 100);
    case 60:
        return r2(areaFloat("Length"));
    case 61:
        return sheets(12, areaFloat("Length"), areaFloat("Width"), 12, 4);
    case 62:
        return sheets(12, areaFloat("Length"), areaFloat("Width"), 14, 4);
    case 63:
        return sheets(12, areaFloat("Length"), areaFloat("Width"), 16, 4);
    default:
        // Codes that have a name but no rule, such as 5 (CY), end here too.
        return 0;
    }
}

void TAreaTable::MarkAreaItems(orv::db::Table *repairs)
{
    // Empties the list without calling ResetUsage on its nodes, unlike ClearMarkedItems, so an
    // earlier marking has to be undone before this call.
    MarkedDbItems.clear();
    const int areaId = fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    {
        // The few fields the marks need, of the area's rows in user order.
        orv::db::Query rows(repairs->databaseName(),
                            QStringLiteral("SELECT \"Unique\", OrigUnique, Scope, LastTreeIndex, Area FROM \"") +
                                repairs->tableName() +
                                QStringLiteral("\" WHERE Area = :area ORDER BY Area, OrderPicked, Scope, \"Unique\""));
        rows.setParam(QStringLiteral("area"), areaId);
        AbortIfFailed(SafeOpen(&rows, kMsgId));
        const std::vector<TMovedTreeIndex> moved =
            AddScopesToTree(&rows, [](int unique, const orv::db::Record &) { return isLineItemOfDatabase(unique); });
        // The query is closed before a second table opens under the same name to write the moved
        // indexes. When none moved, nothing is written.
        AbortIfFailed(SafeClose(&rows, kMsgId));
        if (!moved.empty()) {
            orv::db::Table items(repairs->databaseName(), repairs->tableName());
            AbortIfFailed(SafeOpen(&items, kMsgId));
            WriteTreeIndexes(&items, moved);
            AbortIfFailed(SafeClose(&items, kMsgId));
        }
    }
    // Set after the marks are done, so a failure above leaves the old tag.
    repairs->setProperty("Tag", areaId);
    // The companion may still be open on another area, and it is closed before its folder and
    // table are set.
    AbortIfFailed(SafeClose(m_roofs, kMsgId));
    m_roofs->setDatabaseName(databaseName());
    m_roofs->setTableName(QStringLiteral("roofs.db"));
    AbortIfFailed(SafeOpen(m_roofs, kMsgId));
    m_roofs->setFiltered(false);
    m_roofs->setFilter(QStringLiteral("Area = ") + QString::number(areaId));
    m_roofs->setFiltered(true);
}

void TAreaTable::UnmarkAreaItems(orv::db::Table *repairs)
{
    // Tag and marks go first, because a failed close aborts and would leave them standing.
    repairs->setProperty("Tag", 0);
    ClearMarkedItems();
    AbortIfFailed(SafeClose(m_roofs, kMsgId));
}

void TAreaTable::MarkEstimateItems(orv::db::DataSet *repairs, int estimateId)
{
    MarkedDbItems.clear();
    const int estimateAt = repairs->fieldByName(QStringLiteral("Estimate"))->index();
    // The inner call ends its pass before WriteTreeIndexes writes to the same dataset. Tag and
    // m_roofs are not touched, so ClearMarkedItems alone undoes this marking.
    WriteTreeIndexes(repairs, AddScopesToTree(repairs, [&](int unique, const orv::db::Record &row) {
                         return row[size_t(estimateAt)].toInt() == estimateId && isLineItemOfDatabase(unique);
                     }));
}

void TAreaTable::ClearMarkedItems()
{
    // The nodes are reset before the list is emptied, since the list is what leads to them.
    for (TDBRepair *node : MarkedDbItems)
        node->ResetUsage();
    MarkedDbItems.clear();
}

TAreaTable *CurrentAreaTable()
{
    // The cast gives null both when AreaTable is null and when it holds another kind of table.
    return dynamic_cast<TAreaTable *>(AreaTable);
}
