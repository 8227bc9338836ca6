/*
 * Tests the estimate audit from its rules up to the printed report. Two table-driven tests call
 * the rule functions alone. The fixture tests write areas, items and components into the claim
 * folder and read them back through the form's Select, Collect and Has methods, with RunChecks as
 * the combined answer. The dialog tests replace the setup and preview windows with hooks, so a
 * print run ends as pages that can be searched as text. The last test does the same on the
 * demonstration claim. The modal runner and the registered screens are global, so they are put
 * back after use.
 */
#include "platform/testsupport/TestSupport.h"
#include "settlement/Est_Checks.h"

#include "appcore/Edition.h"
#include "controls/ModalRunner.h"
#include "foundation/CurrentUser.h"
#include "foundation/DemoClaim.h"
#include "platform/core/IniFile.h"
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"
#include "settlement/AuditMsg_Form.h"
#include "settlement/AuditReferenceTables.h"
#include "settlement/EstimateReviewScreens.h"
#include "settlement/tests/AuditFixture.h"
#include "totals/TotalPageServices.h"
#include "foundation/WindowRoutines.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

namespace {

// ---------------------------------------------------------------- the rules

struct DimCase {
    int type;
    bool vaulted;
    // M1 to M5 of the component, in that order. What a position measures depends on the type.
    double m[5];
    const char *text;
};

// Several findings are joined with a comma. For type 100, M1 to M3 are length, width and height,
// and a vaulted one adds M4 and M5: a peak location of 14 against a length of 12 is reported,
// while 12 against 12 passes. The last row sets the vault flag on a door, with 0 in M4 and 99 in
// M5, and still expects no text, so the vault rules do not apply to that type.
TEST(MissingDimensionText, NamesTheZeroMeasuresOfEachSectionType)
{
    const DimCase cases[] = {
        {100, false, {12, 10, 0, 0, 0}, "Height is Zero"},
        {100, false, {0, 0, 8, 0, 0}, "Length is Zero, Width is Zero"},
        {100, false, {12, 10, 8, 0, 0}, ""},
        {100, true, {12, 10, 8, 6, 14}, "Vault Peak Loc is greater than Length"},
        {100, true, {12, 10, 8, 0, 6}, "Vault Length is Zero"},
        {100, true, {12, 10, 8, 6, 12}, ""},
        {101, false, {0, 3, 0, 9, 9}, "Offset Depth is Zero, Offset Height is Zero"},
        {102, false, {2, 6, 8, 0, 0}, "Closet Opening Width is Zero, Closet Opening Height is Zero"},
        {103, false, {0, 4, 0, 0, 0}, "Window Height is Zero"}, // M1 is not tested
        {104, false, {0, 0, 6.7, 0, 0}, "Door Width is Zero"},
        {105, false, {0, 7, 0, 0, 0}, "Opening Width is Zero"},
        {106, false, {5, 0, 0, 0, 0}, "Wing Wall Height is Zero"},
        {107, false, {100, 0, 100, 0, 40}, "Custom Wall SqFt is Zero, Custom Lower Perimeter is Zero"},
        {1, false, {0, 0, 0, 0, 0}, ""}, // other section types are never selected
        {104, true, {0, 3, 7, 0, 99}, ""},
    };
    for (const DimCase &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(MissingDimensionText(c.type, c.vaulted, c.m), QLatin1String(c.text));
    }
}

struct QtyCase {
    const char *what;
    int uomCode;
    int scope;
    // Waste and walls are percentages. With walls at 100, 320 square feet at height 4 of 8 make
    // 160, and a waste of 10 raises that to 176.
    double waste, walls, height;
    // area
    double wallSqft, floorSqft, ceilingSqft, lower, upper, squares, areaHeight, length, width;
    bool vaulted;
    double vaultHeight;
    // Empty when the unit has no rule, which is a different answer from a computed 0.
    std::optional<double> expected;
};

// Results are rounded to one decimal: 100 / 9 gives 11.1, and 40.04 at 50 percent gives 20.
// Roofing square feet come from the rounded squares, so 24.26 becomes 24.3 and then 2430. Sheets
// go up to the next whole number: 100 makes exactly 4, and 105 makes 5. An area height of zero
// gives 0 instead of a division by zero, and scope 8 gives 1 whatever the waste.
TEST(ComputedQuantity, FollowsTheUnitOfTheItem)
{
    // In the first three vaulted rows the walls are 8 high and the vault 10. An item 4 high gets
    // 180, not the plain share of 400 * 4 / 8 = 200. An item 9 high gets 385, and one that reaches
    // 10 gets the whole 400. When the vault is no higher than the walls, the plain share applies
    // again: 320 * 4 / 8 = 160.
    const QtyCase cases[] = {
        {"walls at half height with waste", 3, 2, 10, 100, 4, 320, 0, 0, 0, 0, 0, 8, 0, 0, false, 0, 176},
        {"lower perimeter", 0, 2, 0, 50, 8, 0, 0, 0, 40.04, 0, 0, 8, 0, 0, false, 0, 20},
        {"floor square yards", 1, 2, 0, 100, 8, 0, 100, 0, 0, 0, 0, 8, 0, 0, false, 0, 11.1},
        {"floor", 2, 2, 5, 100, 8, 0, 200, 0, 0, 0, 0, 8, 0, 0, false, 0, 210},
        {"ceiling", 4, 2, 0, 100, 8, 0, 0, 150, 0, 0, 0, 8, 0, 0, false, 0, 150},
        {"roofing squares", 6, 2, 0, 100, 8, 0, 0, 0, 0, 0, 24.26, 8, 0, 0, false, 0, 24.3},
        {"roofing square feet", 23, 2, 0, 100, 8, 0, 0, 0, 0, 0, 24.26, 8, 0, 0, false, 0, 2430},
        {"upper perimeter", 21, 2, 0, 100, 8, 0, 0, 0, 0, 44, 0, 8, 0, 0, false, 0, 44},
        {"ceiling square yards", 11, 2, 0, 100, 8, 0, 0, 90, 0, 0, 0, 8, 0, 0, false, 0, 10},
        {"walls in square yards", 10, 2, 0, 100, 8, 360, 0, 0, 0, 0, 0, 8, 0, 0, false, 0, 40},
        {"walls and ceiling", 31, 2, 0, 100, 8, 320, 0, 100, 0, 0, 0, 8, 0, 0, false, 0, 420},
        {"walls in hundreds", 58, 2, 0, 100, 8, 320, 0, 0, 0, 0, 0, 8, 0, 0, false, 0, 3.2},
        {"sheets raised to a whole number", 24, 2, 0, 100, 8, 105, 0, 0, 0, 0, 0, 8, 0, 0, false, 0, 5},
        {"sheets already whole", 24, 2, 0, 100, 8, 100, 0, 0, 0, 0, 0, 8, 0, 0, false, 0, 4},
        {"no area height", 3, 2, 0, 100, 8, 320, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0},
        {"vaulted, item below the wall top", 3, 2, 0, 100, 4, 400, 0, 0, 0, 0, 0, 8, 10, 10, true, 10, 180},
        {"vaulted, item to the peak", 3, 2, 0, 100, 10, 400, 0, 0, 0, 0, 0, 8, 10, 10, true, 10, 400},
        {"vaulted, item between", 3, 2, 0, 100, 9, 400, 0, 0, 0, 0, 0, 8, 10, 10, true, 10, 385},
        {"vault not above the walls", 3, 2, 0, 100, 4, 320, 0, 0, 0, 0, 0, 8, 10, 10, true, 8, 160},
        {"scope 8 is one", 3, 8, 50, 100, 4, 320, 0, 0, 0, 0, 0, 8, 0, 0, false, 0, 1},
        {"unit without a rule", 20, 2, 10, 100, 8, 320, 0, 0, 0, 0, 0, 8, 0, 0, false, 0, std::nullopt},
    };
    for (const QtyCase &c : cases) {
        SCOPED_TRACE(c.what);
        TAuditItem i;
        i.UOMCode = c.uomCode;
        i.Scope = c.scope;
        i.Waste = c.waste;
        i.Walls = c.walls;
        i.Height = c.height;
        i.WallSQFT = c.wallSqft;
        i.FloorSQFT = c.floorSqft;
        i.CeilingSQFT = c.ceilingSqft;
        i.LowerPerimeter = c.lower;
        i.UpperPerimeter = c.upper;
        i.RoofingSquares = c.squares;
        i.AreaHeight = c.areaHeight;
        i.Length = c.length;
        i.Width = c.width;
        i.IsVaulted = c.vaulted;
        i.VaultHeight = c.vaultHeight;
        const std::optional<double> e = ComputedQuantity(i);
        // Has to be an ASSERT: the comparison below reads c.expected, which must not happen when
        // only the result has a value.
        ASSERT_EQ(e.has_value(), c.expected.has_value());
        if (e) {
            // The tolerance is tight enough to test the rounding too: 11.111 would fail against
            // 11.1.
            EXPECT_NEAR(*e, *c.expected, 1e-9);
        }
    }
}

// ---------------------------------------------------------------- the selections

class EstChecksTest : public AuditFixture {
public:
    std::unique_ptr<TFrm_Est_Check> form;
    void SetUp() override
    {
        AuditFixture::SetUp();
        // Made after the base SetUp, when the estimate table and the registry are in place, and
        // destroyed before them in TearDown.
        form = std::make_unique<TFrm_Est_Check>();
    }
    void TearDown() override
    {
        form.reset();
        AuditFixture::TearDown();
    }
    // Keeps the order of the rows, so a comparison with a list checks the sorting as well as the
    // selection.
    static QStringList names(const std::vector<TAuditItem> &rows)
    {
        QStringList n;
        for (const TAuditItem &i : rows)
            n << i.Name;
        return n;
    }
};

TEST_F(EstChecksTest, AnEmptyEstimateFindsNothing)
{
    EXPECT_FALSE(form->HasMissingDimensions());
    EXPECT_FALSE(form->HasZeroQuantities());
    EXPECT_FALSE(form->HasComputedQuantityDifferences());
    // Creates the tables without rows, so the overlap check now runs against tables that exist but
    // are empty. That must not count as a finding either.
    withReferenceTables();
    EXPECT_FALSE(form->HasOverlaps());
    EXPECT_FALSE(form->RunChecks());
}

// A quantity of 0.005 or -2 counts as zero, while a unit cost of 0.01 does not. An RCV of exactly
// 2500 is high, 2499.99 is not. The fields a row does not name keep their sound defaults, so an
// item can turn up only in the list it was made for.
TEST_F(EstChecksTest, ChecksTwoToFiveSelectByTheirBounds)
{
    addArea(1, QStringLiteral("Kitchen"));
    addItem(1, 1, {{"Name", QStringLiteral("tiny")}, {"Quantity", 0.005}});
    addItem(2, 1, {{"Name", QStringLiteral("negative")}, {"Quantity", -2.0}});
    addItem(3, 1, {{"Name", QStringLiteral("cent")}, {"UCTotal", 0.01}});
    addItem(4, 1, {{"Name", QStringLiteral("free")}, {"UCTotal", 0.0}});
    addItem(5, 1, {{"Name", QStringLiteral("costly")}, {"RCV", 2500.0}});
    addItem(6, 1, {{"Name", QStringLiteral("almost")}, {"RCV", 2499.99}});
    EXPECT_EQ(names(form->SelectZeroQuantities()), QStringList({"tiny", "negative"}));
    EXPECT_EQ(names(form->SelectZeroUnitCosts()), QStringList({"free"}));
    EXPECT_EQ(names(form->SelectHighValueItems()), QStringList({"costly"}));
    EXPECT_TRUE(form->RunChecks());
}

// The area name decides first: b1 leads in spite of its tree index 5, because Bath sorts before
// Kitchen. Within the kitchen the tree index decides, so k1 comes before k2 although it was added
// later.
TEST_F(EstChecksTest, TheSelectionIsOrderedByAreaNameThenTreeIndex)
{
    addArea(1, QStringLiteral("Kitchen"));
    addArea(2, QStringLiteral("Bath"));
    addItem(1, 1, {{"Name", QStringLiteral("k2")}, {"Quantity", 0.0}, {"LastTreeIndex", 2}});
    addItem(2, 1, {{"Name", QStringLiteral("k1")}, {"Quantity", 0.0}, {"LastTreeIndex", 1}});
    addItem(3, 2, {{"Name", QStringLiteral("b1")}, {"Quantity", 0.0}, {"LastTreeIndex", 5}});
    // Another estimate's item is never selected.
    addItem(4, 2, {{"Name", QStringLiteral("other")}, {"Quantity", 0.0}, {"Estimate", 99}});
    const std::vector<TAuditItem> rows = form->SelectZeroQuantities();
    EXPECT_EQ(names(rows), QStringList({"b1", "k1", "k2"}));
    EXPECT_EQ(rows[0].AreaName, QStringLiteral("Bath"));
}

TEST_F(EstChecksTest, ZeroDepreciationNeedsTheListOfAcceptedItems)
{
    addArea(1, QStringLiteral("Kitchen"));
    addItem(1001, 1, {{"Name", QStringLiteral("listed")}, {"Depreciation", 0.0}, {"Scope", 2}});
    addItem(1001, 1, {{"Name", QStringLiteral("listed, other scope")}, {"Depreciation", 0.0}, {"Scope", 3}});
    addItem(1002, 1, {{"Name", QStringLiteral("trade 17")}, {"Depreciation", 0.0}, {"Trade", 17}});
    addItem(1003, 1, {{"Name", QStringLiteral("trade 1")}, {"Depreciation", 0.0}, {"Trade", 1}});
    addItem(1004, 1, {{"Name", QStringLiteral("scope 4")}, {"Depreciation", 0.0}, {"Scope", 4}});
    addItem(150000, 1, {{"Name", QStringLiteral("custom")}, {"Depreciation", 0.0}, {"Scope", 10}});
    addItem(200000, 1, {{"Name", QStringLiteral("split")}, {"Depreciation", 0.0}, {"Scope", 10}});
    addItem(1005, 1, {{"Name", QStringLiteral("depreciated")}, {"Depreciation", 0.01}, {"Scope", 9}});
    // Without DepAudit.db nothing counts.
    EXPECT_TRUE(form->SelectZeroDepreciation().empty());
    EXPECT_FALSE(form->HasUnexemptZeroDepreciation());
    withReferenceTables();
    // Number and scope must both match an accepted row: 1001 is let off under scope 2 but reported
    // under scope 3. Trades 1 and 17 and scope 4 are left out without being listed. The custom and
    // the split item share scope 10, yet 150000 is reported and 200000 is not.
    addReference("DepAudit.db", {{"RUnique", 1001}, {"RScope", 2}});
    EXPECT_EQ(names(form->SelectZeroDepreciation()), QStringList({"listed, other scope", "custom"}));
}

TEST_F(EstChecksTest, ComputedQuantitiesReportOnlyRealDifferences)
{
    addArea(1, QStringLiteral("Den"), {{"Height", 8.0}, {"WallSQFT", 320.0}});
    // The items share the den's 320 square feet of wall, so with the default unit and scope the
    // computed quantity is 320 * 4 / 8 * 1.1 = 176.
    auto item = [&](int unique, const char *name, double quantity, int uomCode = 3, int scope = 2) {
        addItem(unique, 1,
                {{"UOMCode", uomCode}, {"Height", 4.0}, {"Walls", 100.0}, {"Waste", 10.0}, {"Scope", scope},
                 {"Quantity", quantity}, {"Name", QLatin1String(name)}});
    };
    item(1, "close enough", 176.004);
    item(2, "short", 175.9);
    item(3, "no rule", 3.0, 20);
    item(4, "one fee", 1.0, 3, 8);
    item(5, "two fees", 2.0, 3, 8);
    const std::vector<TAuditItem> rows = form->SelectComputedQuantityDifferences();
    // A difference of 0.004 is tolerated, one of 0.1 is reported. Unit 20 computes nothing, so
    // there is nothing to compare. Scope 8 computes to 1, which matches the one fee but not the
    // two. In the rows, cquant carries the computed value, not the stored one.
    ASSERT_EQ(names(rows), QStringList({"short", "two fees"}));
    EXPECT_DOUBLE_EQ(rows[0].cquant, 176);
    EXPECT_DOUBLE_EQ(rows[1].cquant, 1);
}

TEST_F(EstChecksTest, MissingDimensionsComeFromTheEstimatesComponents)
{
    addArea(1, QStringLiteral("Kitchen"));
    // M3 is left unset and is reported as a zero height. The vault below has all its measures, but
    // its 14 in M5 lies beyond the length of 12. The door has what its type needs and gives no
    // row.
    addComponent(1, 100, QStringLiteral("Room"), {{"M1", 12.0}, {"M2", 10.0}});
    addComponent(1, 100, QStringLiteral("Vault"),
                 {{"M1", 12.0}, {"M2", 10.0}, {"M3", 8.0}, {"M4", 6.0}, {"M5", 14.0}, {"IsVaulted", true}});
    addComponent(1, 104, QStringLiteral("Door"), {{"M2", 3.0}, {"M3", 6.7}});
    const std::vector<TMissingDimension> rows = form->SelectMissingDimensions();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ComponentName, QStringLiteral("Room"));
    EXPECT_EQ(rows[0].Description, QStringLiteral("Height is Zero"));
    EXPECT_EQ(rows[1].Description, QStringLiteral("Vault Peak Loc is greater than Length"));
    EXPECT_EQ(rows[1].AreaName, QStringLiteral("Kitchen"));
}

TEST_F(EstChecksTest, ExcessiveQuantitiesKeepEachAreaToItsOwnItems)
{
    addArea(1, QStringLiteral("Kitchen"));
    addArea(2, QStringLiteral("Bath"));
    addItem(10, 1, {{"Name", QStringLiteral("kitchen drywall")}, {"Quantity", 400.0}});
    addItem(10, 2, {{"Name", QStringLiteral("bath drywall")}, {"Quantity", 350.0}});
    addItem(10, 2, {{"Name", QStringLiteral("bath drywall patch")}, {"Quantity", 20.0}, {"Scope", 3}});
    // Without Excess_Names.DB the check does nothing.
    EXPECT_FALSE(form->CollectExcessQuantities());
    withReferenceTables();
    // MacroID ties a group's name and limit to its item numbers: group 5 has the limit 300 and
    // covers number 10. The kitchen with 400 and the bath with 350 both exceed it, so each area
    // gets its own entry. The patch has the same number, but with scope 3 and quantity 20 it must
    // stay off the list.
    addReference("Excess_Names.DB", {{"MacroID", 5}, {"MacroName", QStringLiteral("Drywall")}, {"NumOver", 300.0}});
    addReference("Excess_Items.DB", {{"MacroID", 5}, {"UID", 10}});
    ASSERT_TRUE(form->CollectExcessQuantities());
    ASSERT_EQ(form->ExcessGroupAreas.size(), 2u);
    EXPECT_EQ(form->ExcessGroupAreas[0].AreaName, QStringLiteral("Kitchen"));
    EXPECT_EQ(form->ExcessGroupAreas[1].MacroName, QStringLiteral("Drywall"));
    // The items of all areas stand in one flat list, where AreaID tells them apart.
    ASSERT_EQ(form->ExcessItems.size(), 2u);
    EXPECT_EQ(form->ExcessItems[0].Name, QStringLiteral("kitchen drywall"));
    EXPECT_EQ(form->ExcessItems[1].Name, QStringLiteral("bath drywall"));
    EXPECT_EQ(form->ExcessItems[1].AreaID, 2);
}

TEST_F(EstChecksTest, ADamagedGroupTableIsReportedAndEndsTheExcessCheck)
{
    addArea(1, QStringLiteral("Kitchen"));
    addItem(10, 1, {{"Quantity", 400.0}});
    // The complete set of reference tables is made first, then the group table is replaced by one
    // that lacks the UID field.
    withReferenceTables();
    addReference("Excess_Names.DB", {{"MacroID", 5}, {"MacroName", QStringLiteral("Drywall")}, {"NumOver", 300.0}});
    // A group table without its item numbers.
    orv::db::deleteTable(dbFolder, QStringLiteral("Excess_Items.DB"));
    orv::db::TableDef def;
    orv::db::FieldDef macro;
    macro.name = QStringLiteral("MacroID");
    macro.type = orv::db::FieldType::Long;
    def.fields << macro;
    orv::db::createTable(dbFolder, QStringLiteral("Excess_Items.DB"), def);
    addReference("Excess_Items.DB", {{"MacroID", 5}});
    // Drops whatever was recorded so far, so the single message counted below comes from the check
    // itself.
    rec->clear();
    // The failure must come out as a false result, one message that names the missing field and an
    // empty item list, not as an exception in the caller.
    EXPECT_FALSE(form->CollectExcessQuantities());
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].contains(QStringLiteral("UID"))) << rec->texts()[0].toStdString();
    EXPECT_TRUE(form->ExcessItems.empty());
}

TEST_F(EstChecksTest, OverlapsPairEveryItemOfBothGroupsInOneArea)
{
    addArea(1, QStringLiteral("Kitchen"));
    addArea(2, QStringLiteral("Bath"));
    for (int u : {21, 22})
        addItem(u, 1, {{"Scope", 3}});
    for (int u : {31, 32, 33})
        addItem(u, 1, {{"Scope", 6}});
    addItem(34, 1, {{"Scope", 2}}); // the group lists it under scope 6 only
    addItem(21, 2, {{"Scope", 3}}); // the bath has no item of the second group
    withReferenceTables();
    // This table pairs two groups, and OverLapS.DB lists the members of each by number and scope.
    // Only the kitchen has members of both, so one pair results. Its items are kept in two
    // separate lists, 2 and 3 long, not as 2 * 3 = 6 combinations.
    addReference("OverLapN.DB", {{"UID_1", 1}, {"Name_1", QStringLiteral("Drywall")}, {"UID_2", 2},
                                 {"Name_2", QStringLiteral("Cleaning")}});
    for (int u : {21, 22})
        addReference("OverLapS.DB", {{"MacroID", 1}, {"UID", u}, {"Scope", 3}});
    for (int u : {31, 32, 33, 34})
        addReference("OverLapS.DB", {{"MacroID", 2}, {"UID", u}, {"Scope", 6}});
    ASSERT_TRUE(form->CollectOverlaps());
    ASSERT_EQ(form->OverlapPairs.size(), 1u);
    EXPECT_EQ(form->OverlapPairs[0].AreaName, QStringLiteral("Kitchen"));
    EXPECT_EQ(form->OverlapPairs[0].RName2, QStringLiteral("Cleaning"));
    EXPECT_EQ(form->OverlapItems1.size(), 2u);
    EXPECT_EQ(form->OverlapItems2.size(), 3u);
    // HasOverlaps only answers the question and leaves OverlapPairs empty, so code that needs the
    // pairs has to call CollectOverlaps.
    EXPECT_TRUE(form->HasOverlaps());
    EXPECT_TRUE(form->OverlapPairs.empty()); // released after the detection
    EXPECT_TRUE(form->RunChecks());
}

TEST_F(EstChecksTest, ContentsEstimatesRunOnlyTheirThreeChecks)
{
    makeContents();
    addArea(1, QStringLiteral("Living Room"));
    addComponent(1, 100, QStringLiteral("Room"));
    addItem(1, 1, {{"RCV", 9000.0}});
    EXPECT_TRUE(form->HasMissingDimensions());
    EXPECT_TRUE(form->HasHighValueItems());
    // Both findings above exist, but neither belongs to the checks that RunChecks makes for
    // contents, so the answer stays false until an item without a unit cost is added. The dialog
    // offers more than this: its box for high-value items is shown for contents too.
    EXPECT_FALSE(form->RunChecks());
    addItem(2, 1, {{"UCTotal", 0.0}});
    EXPECT_TRUE(form->RunChecks());
}

TEST_F(EstChecksTest, WithoutOverlapTablesACleanEstimateAnswersFalse)
{
    addArea(1, QStringLiteral("Kitchen"));
    addItem(1, 1);
    // The default item gives no check a reason to report it: quantity 10, unit cost 5, RCV 50,
    // depreciation 5 and a unit without a quantity rule.
    EXPECT_FALSE(form->RunChecks());
}

// ---------------------------------------------------------------- the dialog and report

class EstChecksDialogTest : public EstChecksTest {
public:
    // The pages of the latest print run, null until a preview has been asked for.
    std::shared_ptr<const orv::report::PageStore> preview;
    int setups = 0;
    // The runner that a test replaced. It stays empty in tests that replace none, and TearDown
    // restores it only when it is set.
    orv::controls::ModalRunner previousRunner;

    void SetUp() override
    {
        EstChecksTest::SetUp();
        // Print defaults are stored under the user name. Their file is removed before and after
        // each test, so a saved output choice cannot carry over.
        CurrentUserName = QStringLiteral("AUDITOR");
        QFile::remove(PrtDefltsIniPath());
        hook(*form);
    }
    void TearDown() override
    {
        if (previousRunner)
            orv::controls::SetModalRunner(previousRunner);
        QFile::remove(PrtDefltsIniPath());
        EstChecksTest::TearDown();
    }
    // Has to be applied to each form that prints. The setup hook counts the call, chooses the
    // preview as output and accepts; the preview hook keeps the pages and opens no window. Both
    // capture the fixture, so the form must not outlive it.
    void hook(TFrm_Est_Check &f)
    {
        f.ReportSystem1->setupDialog = [this](TDBReportSystem &s) {
            ++setups;
            s.OutputDest = TReportDest::Preview;
            return true;
        };
        f.ReportSystem1->showPreview = [this](TDBReportSystem &, std::shared_ptr<const orv::report::PageStore> p) {
            preview = std::move(p);
        };
    }
    QString text() const { return preview ? orv::report::pagesAsText(*preview) : QString(); }
    // Call it after show(), because Qt counts child widgets as hidden until then. The names come
    // in the order of the form's children, not by their place on the screen.
    QStringList visibleBoxes(TFrm_Est_Check &f)
    {
        QStringList shown;
        for (QCheckBox *b : f.findChildren<QCheckBox *>())
            if (!b->isHidden())
                shown << b->objectName();
        return shown;
    }
};

TEST_F(EstChecksDialogTest, ContentsShowFourBoxesStackedWithoutGaps)
{
    makeContents();
    withReferenceTables();
    form->show();
    EXPECT_EQ(visibleBoxes(*form),
              QStringList({"CB_Zero_Quant", "CB_Zero_UC", "CB_Items_over_XXXk", "CB_Excessive_Quant"}));
    // At the design's places (34, 56, 100 and 142) at the desktop font.
    auto middle = [](QWidget *w) { return w->geometry().center().y(); };
    // Between 56 and 100 there is room for just one more row of 22, that of the high-value box, so
    // a gap left by a hidden box would show. Centres are compared, with one pixel allowed for
    // rounding.
    EXPECT_NEAR(middle(form->CB_Zero_Quant), ScaledRect(16, 34, 370, 20).center().y(), 1);
    EXPECT_NEAR(middle(form->CB_Zero_UC), ScaledRect(16, 56, 370, 20).center().y(), 1);
    EXPECT_NEAR(middle(form->CB_Excessive_Quant), ScaledRect(16, 100, 370, 20).center().y(), 1);
    EXPECT_NEAR(middle(form->Btn_Print), ScaledRect(100, 142, 90, 27).center().y(), 1);
    // A box that is not offered must also be off, or its check would still be printed.
    EXPECT_FALSE(form->CB_Zero_Dep->isChecked());
}

TEST_F(EstChecksDialogTest, WithoutOverlapTablesTheOverlapBoxIsHiddenAndNotPrinted)
{
    addArea(1, QStringLiteral("Kitchen"));
    addItem(1, 1);
    form->show();
    EXPECT_TRUE(form->CB_RepOverlap->isHidden());
    EXPECT_FALSE(form->CB_RepOverlap->isChecked());
    EXPECT_EQ(form->CB_Miss_Dim->text(), QStringLiteral("Scan Estimate for Missing Area Dimensions"));
    // A mouse click also proves that the button is connected, which the direct calls of
    // Btn_PrintClick in other tests do not.
    QTest::mouseClick(form->Btn_Print, Qt::LeftButton);
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    const QString t = text();
    EXPECT_TRUE(t.contains(QStringLiteral("House Electronic Audit")));
    EXPECT_TRUE(t.contains(QStringLiteral("Zero Quantities")));
    // The item is sound, so the section prints its title followed by this line.
    EXPECT_TRUE(t.contains(QStringLiteral("No Line Items Detected")));
    EXPECT_FALSE(t.contains(QStringLiteral("Overlapped")));
    // The excess check without its table prints not even its title.
    EXPECT_FALSE(t.contains(QStringLiteral("Possible Excessive")));
    EXPECT_TRUE(t.contains(QStringLiteral("Estimate Audit-1/")));
    EXPECT_TRUE(t.contains(QStringLiteral("Page: 1")));
}

TEST_F(EstChecksDialogTest, TheReportListsEveryCheckWithItsColumns)
{
    withReferenceTables();
    addArea(1, QStringLiteral("Kitchen"), {{"Height", 8.0}, {"WallSQFT", 320.0}});
    addComponent(1, 100, QStringLiteral("Room"), {{"M1", 12.0}, {"M2", 10.0}});
    addItem(1, 1, {{"Name", QStringLiteral("Zero qty")}, {"Quantity", 0.0}});
    // This item feeds four sections. Its computed quantity is 320 * 4 / 8 = 160 against the
    // entered 150, its RCV of 3000 is over 2500, its quantity exceeds the group limit of 100, and
    // scope 3 puts it in the first overlap group.
    addItem(2, 1, {{"Name", QStringLiteral("Drywall")}, {"UOMCode", 3}, {"Height", 4.0}, {"Quantity", 150.0},
                   {"RCV", 3000.0}, {"Scope", 3}});
    // Supplies the zero unit cost and, through scope 6, the second half of the overlap pair.
    addItem(3, 1, {{"Name", QStringLiteral("Mold cleaning")}, {"Scope", 6}, {"UCTotal", 0.0}});
    addReference("Excess_Names.DB", {{"MacroID", 5}, {"MacroName", QStringLiteral("Drywall")}, {"NumOver", 100.0}});
    addReference("Excess_Items.DB", {{"MacroID", 5}, {"UID", 2}});
    addReference("OverLapN.DB", {{"UID_1", 1}, {"Name_1", QStringLiteral("A")}, {"UID_2", 2},
                                 {"Name_2", QStringLiteral("B")}});
    addReference("OverLapS.DB", {{"MacroID", 1}, {"UID", 2}, {"Scope", 3}});
    addReference("OverLapS.DB", {{"MacroID", 2}, {"UID", 3}, {"Scope", 6}});
    form->show();
    EXPECT_FALSE(form->CB_RepOverlap->isHidden());
    form->Btn_PrintClick();
    const QString t = text();
    for (const char *s : {"Missing Area Dimensions", "Height is Zero", "Zero Quantities", "Zero Unit Cost",
                          "Items over $2500.00", "$3,000.00", "Line Item Quantity Differs", "From System Computed",
                          "160.0", "Possible Excessive Quantities", "Overlapped / Duplicated / Conflicting Line Items",
                          " 1 - Drywall", " 2 - Mold cleaning", "Item Description", "% Diff"})
        EXPECT_TRUE(t.contains(QLatin1String(s))) << s;
}

TEST_F(EstChecksDialogTest, LongSectionsRepeatTheirTitleAndHeaderOnEveryPage)
{
    addArea(1, QStringLiteral("Kitchen"));
    for (int u = 1; u <= 200; ++u)
        addItem(u, 1, {{"Quantity", 0.0}});
    // With this section off, its title "Zero Unit Cost" cannot supply the words "Unit Cost" that
    // the loop below expects from the column header.
    form->CB_Zero_UC->setChecked(false);
    form->CB_Items_over_XXXk->setChecked(false);
    form->CB_Excessive_Quant->setChecked(false);
    form->CB_Miss_Dim->setChecked(false);
    form->CB_Zero_Dep->setChecked(false);
    form->show();
    form->Btn_PrintClick();
    ASSERT_TRUE(preview);
    // At least three pages are needed, so that a page which is neither the first nor the last is
    // checked as well.
    ASSERT_GT(preview->pageCount(), 2);
    for (int p = 1; p <= preview->pageCount(); ++p) {
        // Reads one page at a time. In the text of the whole report a single title would satisfy
        // the check for all pages.
        const QString page = orv::report::pagesAsText(*preview, orv::report::PageRange(QString::number(p)));
        EXPECT_TRUE(page.contains(QStringLiteral("Zero Quantities"))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("Unit Cost"))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("Page: %1").arg(p))) << p;
    }
}

TEST_F(EstChecksDialogTest, AutoPreviewPrintsAtOnceWithoutTheSetup)
{
    addArea(1, QStringLiteral("Kitchen"));
    addItem(1, 1, {{"Quantity", 0.0}});
    // Has to be set before show(), which is what starts the printing.
    form->AutoPreview = true;
    form->show();
    // The fallback of 0 makes a missing entry fail the comparison.
    EXPECT_EQ(orv::IniFile(PrtDefltsIniPath()).readInteger(QStringLiteral("AUDITOR"),
                                                           QStringLiteral("PrintDefault_Output"), 0),
              2);
    // Events are processed until the pages arrive, so the test does not depend on the printing
    // being finished inside show().
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview != nullptr; }, orv::test::kPatientWaitMs));
    EXPECT_EQ(setups, 0);
    EXPECT_TRUE(form->ReportSystem1->AllowSetup); // on again for the next run
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(EstChecksDialogTest, TheReviewAdvisoryOpensTheAuditAndWritesItsCheckBack)
{
    RegisterEstimateReviewScreens();
    appendRow(root, QStringLiteral("Advisory.db"), {{"UID", 8}, {"Advisory", QStringLiteral("Review the audit.")}});
    QStringList shown;
    // Answers both modal dialogs without a user. In the advisory it clears the check box and
    // accepts; for the audit form it checks that AutoPreview was passed on and accepts without
    // printing. Any other dialog fails the test.
    previousRunner = orv::controls::SetModalRunner([&](QDialog &d) {
        if (auto *box = qobject_cast<TFrm_AuditMessage *>(&d)) {
            shown << box->windowTitle() << box->BitBtn1->text() << box->DBWPRichText1->toPlainText();
            EXPECT_FALSE(box->CheckBox1->isHidden());
            box->CheckBox1->setChecked(false);
            return int(QDialog::Accepted);
        }
        auto *checks = qobject_cast<TFrm_Est_Check *>(&d);
        EXPECT_NE(checks, nullptr);
        if (!checks)
            return int(QDialog::Rejected);
        EXPECT_TRUE(checks->AutoPreview);
        shown << QStringLiteral("checks");
        return int(QDialog::Accepted);
    });
    const TotalPageScreens &screens = GetTotalPageScreens();
    ASSERT_TRUE(screens.estimateChecks && screens.reviewAudit);
    // Starts as true, so the false expected below can only come from the cleared check box,
    // written back through the reference.
    bool alwaysShow = true;
    EXPECT_TRUE(screens.reviewAudit(nullptr, 8, alwaysShow));
    EXPECT_FALSE(alwaysShow);
    const std::unique_ptr<TEstimateChecks> checks = screens.estimateChecks(nullptr);
    // The argument asks for the automatic preview, and the runner above sees it as AutoPreview.
    checks->Show(true);
    EXPECT_EQ(shown, QStringList({"Review Audit", "View Audit Report", "Review the audit.", "checks"}));
    // Clears the global set of screens, so that later tests do not find this registration.
    SetTotalPageScreens({});
}

// ---------------------------------------------------------------- the demonstration data

class DemoAuditTest : public EstChecksDialogTest {};

TEST_F(DemoAuditTest, TheDemonstrationEstimateHasFindingsFromEveryCheck)
{
    // The form and the table object are released before the table files are deleted, and the
    // global is cleared so that it does not point at a destroyed table.
    form.reset();
    estimates.reset();
    EstimateTable = nullptr;
    for (const char *table : {"Estimate.db", "Areas.db", "Repairs.db", "Roofs.db"})
        orv::db::deleteTable(claimDir, QLatin1String(table));
    MakeDemoEstimateClaim(claimDir);
    WriteDemoAuditReferenceRows(DemoCostDatabaseDir(root));
    estimates = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("Estimate.db"));
    estimates->open();
    // The audit works on the estimate at the current row, so the building estimate is located by
    // its number before the checks run.
    ASSERT_TRUE(estimates->locate(QStringLiteral("UniqueTransaction"), {kDemoBuildingEstimateId}));
    EstimateTable = estimates.get();
    form = std::make_unique<TFrm_Est_Check>();
    // SetUp hooked the form that was dropped above. Without hooks of its own, this one would ask
    // for the setup and open a preview window.
    hook(*form);
    EXPECT_TRUE(form->RunChecks());
    form->show();
    EXPECT_FALSE(form->CB_RepOverlap->isHidden());
    form->Btn_PrintClick();
    const QString t = text();
    // A section without findings prints this line, so its absence shows that each printed check
    // found something.
    EXPECT_FALSE(t.contains(QStringLiteral("No Line Items Detected"))) << t.toStdString();
    for (const char *s : {"Sample Dwelling Repairs Electronic Audit", "Length is Zero", "Detach and reset ceiling fan",
                          "Haul debris", "Baseboard - paint grade", "Composition shingles", "Possible Excessive",
                          " 1 - R/R Drywall", " 2 - Clean and treat for mold"})
        EXPECT_TRUE(t.contains(QLatin1String(s))) << s;
    // The hauling is accepted without depreciation; the fan without quantity has none either.
    EXPECT_EQ(names(form->SelectZeroDepreciation()),
              QStringList({"Baseboard - paint grade", "Detach and reset ceiling fan"}));
}

} // namespace
