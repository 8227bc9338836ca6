/*
 * Checks how an area row's measures become quantities for each unit-of-measure code, along with
 * roofing waste and the unit-code tables. The fixture opens a new Areas.db in a temporary folder
 * and appends one standard room, which the tests read through GetQuantity and GetRoofingWaste or
 * edit first. Expected values are exact, so they also pin down the rounding of each code.
 */
#include "estimate/AreaTable.h"
#include "estimate/tests/EstimateTestTables.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using orv::test::editRow;

// A 12 x 10 room, 8 ft high, with every measure set.
const orv::test::FieldValues kRoom = {{"UniqueTransaction", 1},
                                      {"IsRoof", false},
                                      {"IsVaulted", false},
                                      {"Height", 8.0},
                                      {"VaultHeight", 0.0},
                                      {"Length", 12.0},
                                      {"Width", 10.0},
                                      {"LowerPerimeter", 44.0},
                                      {"UpperPerimeter", 44.0},
                                      {"FloorSQFT", 120.0},
                                      {"WallSQFT", 352.0},
                                      {"CeilingSQFT", 120.0},
                                      {"RoofingSquares", 1.234},
                                      {"RoofingWaste", 10.0}};

class AreaQuantityTest : public ::testing::Test {
protected:
    // Declared before the table so that it is destroyed after it: the table is gone before its
    // folder is.
    orv::test::TempDir dir;
    TAreaTable areas;

    void SetUp() override
    {
        orv::test::openClaimTable(areas, dir.path(), "Areas.db");
        orv::test::appendRow(areas, kRoom);
    }
};

// The same measure rounds differently by code: 120 SF of floor is 13.3 square yards under code 1,
// while 352 SF of wall is 39.11 under code 10. Counted pieces round up: 44 ft of wall in panels of
// 4 makes 11, in panels of 3 makes 15.
TEST_F(AreaQuantityTest, EveryUnitCodeOfTheStandardRoom)
{
    // Index = unit code; whole room (walls 100), item as high as the room.
    const double expected[kUOMCount] = {
        44,    13.3, 120, 352, 120, 0, 1.2, 1, 0,  0,   // 0..9
        39.11, 13.3, 0,   0,   0,   0, 0,   0, 0,  0,   // 10..19
        0,     44,   0,   123.4, 15, 0, 1,  0, 0,  0,   // 20..29
        1,     472,  0,   1,   1,   0, 1,   1, 0,  0,   // 30..39
        0,     0,    0,   0,   0,   3, 11,  44, 44, 44, // 40..49
        44,    0,    15,  10,  34,  10, 11, 4, 3.52, 0, // 50..59
        12,    3,    3,   2,   0,                       // 60..64
    };
    for (int code = 0; code < kUOMCount; ++code)
        EXPECT_DOUBLE_EQ(areas.GetQuantity(code, 100, 8), expected[code]) << "code " << code;
    // The codes just outside the table give 0 instead of reading past its ends.
    EXPECT_EQ(areas.GetQuantity(65, 100, 8), 0);
    EXPECT_EQ(areas.GetQuantity(-1, 100, 8), 0);
}

// Wall area scales with both arguments: 320 SF in an 8 ft room, for an item 4 ft high, gives 160.
// A room height of 0 gives 0 rather than a division by it. Studs count the spaces rounded up plus
// one: 13 ft is 156 inches, 9.75 spaces of 16, so 10 + 1 = 11.
TEST_F(AreaQuantityTest, MeasuresScaleByWallsAndHeight)
{
    // The vaulted cases have walls of 8 ft and a vault of 12. Up to 8 ft the area is 40 ft of
    // perimeter times 8 = 320, at 12 it is the full 400, and at 10 it is 370, not the 360 of a
    // straight line between them. A vault lower than the walls is ignored: 352 * 4 / 8 = 176.
    struct Case {
        const char *what;
        orv::test::FieldValues area;
        int code;
        double walls, height, expected;
    } cases[] = {
        {"half of 120.04 SF", {{"FloorSQFT", 120.04}}, 2, 50, 8, 60.00},
        {"square yards of 100 SF", {{"FloorSQFT", 100.0}}, 1, 100, 8, 11.10},
        {"half-height wall", {{"WallSQFT", 320.0}}, 3, 100, 4, 160.00},
        {"no room height", {{"Height", 0.0}}, 3, 100, 4, 0},
        {"roof ignores the item height", {{"IsRoof", true}, {"Height", 0.0}}, 3, 100, 4, 352},
        {"whole rolls", {{"WallSQFT", 300.0}}, 24, 100, 8, 12},
        {"a started roll", {{"WallSQFT", 310.0}}, 24, 100, 8, 13},
        {"panels of 4", {{"LowerPerimeter", 9.5}}, 46, 100, 8, 3},
        {"panels of 3", {{"LowerPerimeter", 9.5}}, 52, 100, 8, 4},
        {"studs with a part space", {{"Length", 13.0}}, 53, 100, 8, 11},
        {"studs along half the walls", {}, 54, 50, 8, 18},
        // Wall sheets stand upright, 4 wide along the walls and 8 high: lying 8 x 4 they
        // would take four for this wall.
        {"upright wall sheets", {{"LowerPerimeter", 12.0}}, 56, 100, 8, 3},
        {"squares ignore the walls percent", {}, 6, 25, 8, 1.2},
        {"ceiling plus a part of the walls", {}, 31, 50, 8, 296},
        {"wall squares", {{"WallSQFT", 250.0}}, 58, 100, 8, 2.50},
        {"each is one", {{"FloorSQFT", 0.0}}, 7, 0, 0, 1},
        {"vaulted, below the eaves", {{"IsVaulted", true}, {"VaultHeight", 12.0}, {"Length", 10.0}, {"Width", 10.0}, {"WallSQFT", 400.0}}, 3, 100, 8, 320},
        {"vaulted, to the ridge", {{"IsVaulted", true}, {"VaultHeight", 12.0}, {"Length", 10.0}, {"Width", 10.0}, {"WallSQFT", 400.0}}, 3, 100, 12, 400},
        {"vaulted, part way up", {{"IsVaulted", true}, {"VaultHeight", 12.0}, {"Length", 10.0}, {"Width", 10.0}, {"WallSQFT", 400.0}}, 3, 100, 10, 370},
        {"vault lower than the walls", {{"IsVaulted", true}, {"VaultHeight", 6.0}}, 3, 100, 4, 176},
    };
    for (const Case &c : cases) {
        // The standard room is written back first, because a case names only the fields it changes
        // and would otherwise inherit those of the case before it.
        editRow(areas, kRoom);
        editRow(areas, c.area);
        EXPECT_DOUBLE_EQ(areas.GetQuantity(c.code, c.walls, c.height), c.expected) << c.what;
    }
}

// The row's waste of 10 comes back only when both arguments fit: the same code 6 gives 0 with a
// second argument of 1, and code 1 gives 0 with 2.
TEST_F(AreaQuantityTest, RoofingWasteOnlyForReplacedSquares)
{
    EXPECT_EQ(areas.GetRoofingWaste(6, 2), 10);
    EXPECT_EQ(areas.GetRoofingWaste(6, 3), 10);
    EXPECT_EQ(areas.GetRoofingWaste(6, 9), 10);
    EXPECT_EQ(areas.GetRoofingWaste(6, 1), 0);
    EXPECT_EQ(areas.GetRoofingWaste(1, 2), 0);
}

// The sets must agree with GetQuantity: code 6 is outside the walls set, just as its quantity
// above ignores the walls percent. Code 72 lies beyond the table and has to answer false.
TEST(UnitOfMeasure, NamesAndScalingSets)
{
    EXPECT_EQ(UOMNames[7], "EA");
    EXPECT_EQ(UOMNames[24], "RL");
    EXPECT_EQ(UOMNames[25], "");
    EXPECT_EQ(UOMNames[46], "PN");
    EXPECT_EQ(UOMNames[64], "XX");
    for (const QString &name : UOMNames)
        EXPECT_LE(name.size(), 2);
    EXPECT_TRUE(InWallsUOMs(58));
    EXPECT_FALSE(InWallsUOMs(6));
    EXPECT_TRUE(InHeightUOMs(24));
    EXPECT_FALSE(InHeightUOMs(2));
    EXPECT_FALSE(InWallsUOMs(72));
}

} // namespace
