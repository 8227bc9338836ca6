/*
 * Exercises the valuation engine on small cost-data years and claim tables, so the expected prices
 * can be worked out by hand. A typical test writes a year or changes the valuation row, gets the
 * attached engine from engine(), asks for a price or a rebuild, and compares the engine's answers
 * or the stored rows with the figures. The engine in use is the global VCostForm1. Attaching it
 * takes a reset, then the database name, then the key. Recorded messages pile up until
 * rec->clear(), so tests that check messages often clear them first.
 */
#include "valuation/tests/CostDataFixture.h"

#include "foundation/ClaimRecords.h"
#include "foundation/Formatting.h"
#include "foundation/Schemas.h"
#include "platform/core/Errors.h"
#include "platform/db/TableOps.h"
#include "platform/paradox/ParadoxTable.h"

#include <QFile>

namespace {

using orv::db::Table;

// The helpers read and write the claim tables through table objects of their own, so a check on
// stored rows does not depend on what the engine holds in memory.
class VCost : public CostDataFixture {
public:
    // The component rows of the valuation: index -> (name, cost in force).
    std::map<int, std::pair<QString, double>> components()
    {
        // Keyed by ComponentIndex, so comparing two maps shows a changed number as well as a
        // changed name or cost. Rows of different valuations are not told apart.
        std::map<int, std::pair<QString, double>> out;
        Table t(claimDir, QStringLiteral("STRUVALU.DB"));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            // The cost in force is OverrideCost when UseOverride is set and ComponentCost
            // otherwise.
            const bool use = t.fieldByName(QStringLiteral("UseOverride"))->asBoolean();
            out[t.fieldByName(QStringLiteral("ComponentIndex"))->asInteger()] = {
                t.fieldByName(QStringLiteral("ComponentName"))->asString(),
                t.fieldByName(use ? QStringLiteral("OverrideCost") : QStringLiteral("ComponentCost"))->asFloat()};
        }
        return out;
    }

    // Appends one row to the table that additions and built-ins share. Kind 1 is read back through
    // the Addon getters and kind 2 through the Builtin getters. Group -1 makes a row of its own
    // that is priced from its stored UnitCost.
    void addAddon(int kind, int group, int item, double quantity, double dim1, double dim2, Values more = {})
    {
        Table t(claimDir, QStringLiteral("STADDON.DB"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("DBKey"))->setAsInteger(kKey);
        t.fieldByName(QStringLiteral("AddonBuiltinType"))->setAsInteger(kind);
        t.fieldByName(QStringLiteral("GroupIndex"))->setAsInteger(group);
        t.fieldByName(QStringLiteral("ItemIndex"))->setAsInteger(item);
        t.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Item %1").arg(item));
        t.fieldByName(QStringLiteral("Quantity"))->setAsFloat(quantity);
        t.fieldByName(QStringLiteral("Dim1"))->setAsFloat(dim1);
        t.fieldByName(QStringLiteral("Dim2"))->setAsFloat(dim2);
        // Applied last, so a caller can add fields or replace one that was set above.
        for (const auto &[name, value] : more)
            t.fieldByName(QLatin1String(name))->setValue(value);
        t.post();
    }

    // Counts the warnings since the last clear. Messages of another type are left out.
    int warnings() const
    {
        int n = 0;
        for (const orv::ShownMessage &m : rec->shown())
            n += m.type == orv::MsgDlgType::Warning ? 1 : 0;
        return n;
    }
};

// ---------------------------------------------------------------- set-up and cost data

TEST_F(VCost, MissingYearFallsBackToTheGreatestYearWithoutOpeningItsTables)
{
    // The valuation asks for 2031, so the newer of the years on disk, 2027, supplies the path
    // although its data does not count as present.
    makeYear(QStringLiteral("2027V2A"), {});
    setValuation({{"DataYear", QStringLiteral("2031V2A")}});
    TVCostForm1 &e = engine();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("No V2A data for year 2031.\nEntry forms or fields that will "
                                                       "cause\nrecalculation have been disabled")});
    EXPECT_FALSE(e.CostDataPresent());
    EXPECT_TRUE(e.DataPath().endsWith(QStringLiteral("/2027V2A")));
    EXPECT_FALSE(e.GetAreaIsPerUnit());
    EXPECT_FALSE(e.GetBuildingSlabDeduct());
    EXPECT_EQ(e.GetBaseWallHeight(), 8);
    // Nothing is recalculated or written back without the year's data.
    e.UpdateAll();
    e.UpdateDepreciation();
    EXPECT_EQ(e.GetComponentCount(), 0);
    // Deleting the engine is part of the check: the value row must still hold no total afterwards.
    delete VCostForm1;
    values->refresh();
    EXPECT_EQ(values->fieldByName(QStringLiteral("Building TC"))->asFloat(), 0);
}

TEST_F(VCost, DataYearsUpTo1998DoNotNeedZipFactorsButUseThemWhenPresent)
{
    struct Case {
        const char *year;
        bool zip;
        const char *city;
        bool resets;
        double factor;
    };
    // The first three years differ in whether zip factors are required or merely used: 1998 resets
    // without them, 1999 does not. Where zip factors exist, "Burg" takes its factor 0.9 from them.
    const Case cases[] = {
        {"1998V2A", false, "Town", true, 1.0}, {"1998V2B", true, "Burg", true, 0.9},
        {"1999V2A", false, "Town", false, 0}, {"1999V2B", true, "Burg", true, 0.9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.year);
        rec->clear();
        makeYear(QLatin1String(c.year), {.zipFactors = c.zip});
        setValuation({{"DataYear", QLatin1String(c.year)}, {"BuildingNearestCity", QLatin1String(c.city)}});
        // After the first round the engine already exists, and making a second one would lose the
        // pointer to it.
        if (!VCostForm1)
            VCostForm1 = new TVCostForm1();
        // The engine is reset directly here, so that the exception comes from Reset itself and the
        // last box names that operation.
        if (!c.resets) {
            EXPECT_THROW(VCostForm1->Reset(), orv::Exception);
            EXPECT_TRUE(shownTexts().last().contains(QStringLiteral("TVCostForm1.Reset")));
            continue;
        }
        TVCostForm1 &e = engine();
        EXPECT_TRUE(e.CostDataPresent());
        EXPECT_EQ(e.HasZipModFactors(), c.zip);
        EXPECT_DOUBLE_EQ(e.GetLocationFactor(), c.factor);
    }
}

TEST_F(VCost, LocationFactorByCityThenFirstOfStateThenZero)
{
    struct Case {
        bool zip;
        const char *state, *city;
        double factor;
    };
    // A city that is not listed takes the first row of its state: "Nowhere" gets 1.1 from the
    // older table and 0.9 from the zip factors. A state without rows gives 0, not 1, so everything
    // multiplied by it would cost nothing.
    for (const Case &c : {Case{false, "ST", "Alpha", 1.1}, Case{false, "ST", "Nowhere", 1.1},
                          Case{false, "XX", "Town", 0}, Case{true, "ST", "Town", 1.0}, Case{true, "ST", "Nowhere", 0.9}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.zip).arg(QLatin1String(c.state), QLatin1String(c.city)).toStdString());
        const QString year = c.zip ? QStringLiteral("2026V2A") : QStringLiteral("1990V2A");
        // Several cases share the 1990 year, so it is written only once.
        if (!c.zip && !QDir(root + QStringLiteral("/1990V2A")).exists())
            makeYear(year, {.zipFactors = false});
        setValuation({{"DataYear", year}, {"Property State", QLatin1String(c.state)},
                      {"BuildingNearestCity", QLatin1String(c.city)}});
        EXPECT_DOUBLE_EQ(engine().GetLocationFactor(), c.factor);
    }
}

TEST_F(VCost, RepointingWithoutResetFailsWithoutItsBoxAndKeepsTheSetting)
{
    TVCostForm1 &e = engine();
    rec->clear();
    // An attached engine refuses a new name or key until it is reset, because its open tables
    // belong to the old ones. The two attempts are tried apart, since each has its own message.
    try {
        e.SetDatabaseName(root);
        FAIL() << "no failure";
    } catch (const orv::Exception &x) {
        EXPECT_EQ(x.message(), QStringLiteral("Error, cost not reset before changing database name"));
    }
    try {
        e.SetDatabasekey(8);
        FAIL() << "no failure";
    } catch (const orv::Exception &x) {
        EXPECT_EQ(x.message(), QStringLiteral("Error, cost not reset before changing database key"));
    }
    // These two failures reach the caller as exceptions alone, unlike a failed Reset, which also
    // shows a box.
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(e.DatabaseName(), claimDir);
    EXPECT_EQ(e.DatabaseKey(), kKey);
    // Reset is the way out of the refusal: it clears the name and sets the key to -1.
    e.Reset();
    EXPECT_TRUE(e.DatabaseName().isEmpty());
    EXPECT_EQ(e.DatabaseKey(), -1);
}

TEST_F(VCost, QualityLevelOfAText)
{
    struct Case {
        const char *text;
        int def, level;
    };
    // A text without a digit gives the default, so "Average" gives 4 and an empty text gives -1.
    // The longer numbers are not taken whole: "12" gives 1 and "123" gives 12.
    for (const Case &c : {Case{"3.5", 0, 3}, Case{"Good 3 / 5", 0, 3}, Case{"12", 0, 1}, Case{"123", 0, 12},
                          Case{"Average", 4, 4}, Case{"", -1, -1}, Case{"7", 0, 7}})
        EXPECT_EQ(TVCostForm1::GetQualityLevel(QLatin1String(c.text), c.def), c.level) << c.text;
}

TEST_F(VCost, MissingStrategyRowFailsTheAttach)
{
    setValuation({{"QualityDescription", QStringLiteral("Grade 9")}});
    // Attached step by step rather than through engine(), so that the exception is known to come
    // from setting the key and not from the reset or the name.
    VCostForm1 = new TVCostForm1();
    VCostForm1->Reset();
    VCostForm1->SetDatabaseName(claimDir);
    try {
        VCostForm1->SetDatabasekey(kKey);
        FAIL() << "no failure";
    } catch (const orv::Exception &x) {
        // The key that was searched for is listed in the message, and its last part is the 9 from
        // "Grade 9".
        EXPECT_EQ(x.message(), QStringLiteral("1 1 1 9 not found in Strategy Table"));
    }
    EXPECT_TRUE(shownTexts().join(QLatin1Char('|')).contains(QStringLiteral("TVCostForm1.SeekValuationTables")));
}

TEST_F(VCost, RecordGettersAndTheSmallestArea)
{
    setValuation({{"Building Area", 0.0}, {"Building Outside Metro", true}, {"Building is Repetitive", true}});
    TVCostForm1 &e = engine();
    // An area of 0 is raised to 0.1, so that dividing by the area stays possible.
    EXPECT_DOUBLE_EQ(e.GetArea(), 0.1);
    EXPECT_EQ(e.GetDataYear(), QStringLiteral("2026"));
    // Both ratios are what remains after the deduction: 0.95 is 5 per cent off, 0.96 is 4 per cent
    // off.
    EXPECT_DOUBLE_EQ(e.GetOutsideMetroRatio(), 0.95);
    EXPECT_DOUBLE_EQ(e.GetRepetitiveRatio(), 0.96);
    EXPECT_DOUBLE_EQ(e.GetSecondFloorPct(), 1.1);
    EXPECT_DOUBLE_EQ(e.GetThirdFloorPct(), 1.2);
    EXPECT_DOUBLE_EQ(e.GetUpperFloorPct(), 1.05);
    // Below "SmallIsLessThan_SqFt" the small wall height counts.
    EXPECT_EQ(e.GetBaseWallHeight(), 7);
    EXPECT_EQ(e.GetBaseSqFtCost(3), 0); // an area of 1 square foot or less costs nothing
    // With the value table closed the getter answers 0 and does not throw.
    ValueTable->close();
    EXPECT_EQ(e.GetUnits(), 0);
}

TEST_F(VCost, DepreciationStepsBackToTheAgeAtOrBelow)
{
    struct Case {
        int quality, age;
        double depreciation;
    };
    // Age 15 lies between the rows for 10 and 20 and takes the row for 10, and age 30 stays with
    // the row for 20. Nothing is interpolated between ages.
    for (const Case &c : {Case{3, 10, 10}, Case{3, 15, 10}, Case{3, 20, 25}, Case{3, 30, 25}, Case{1, 10, 0}}) {
        SCOPED_TRACE(c.age);
        // The stored 50 is none of the expected results, so a lookup that writes nothing fails the
        // check, also where 0 is expected.
        setValuation({{"QualityIndex", c.quality}, {"Building Economic Age", c.age}, {"Building Depreciation", 50.0}});
        rec->clear();
        engine().UpdateDepreciation();
        values->refresh();
        EXPECT_DOUBLE_EQ(values->fieldByName(QStringLiteral("Building Depreciation"))->asFloat(), c.depreciation);
        EXPECT_TRUE(shownTexts().isEmpty());
    }
}

// The lookup stays within the building's depreciation index and life expectancy: an age
// below the group's first row takes that row, and a group without rows gives none, where
// stepping back would read the row of another life expectancy.
TEST_F(VCost, DepreciationStaysInItsLifeExpectancyGroup)
{
    const QString y = root + QStringLiteral("/2026V2A");
    // Quality 4 leads to a life expectancy of 45, for which no depreciation rows are written
    // below, and quality 5 to 55, which has two.
    rows(y, "LIFEXP1.DB", {{{"Category", 1}, {"Type", 1}, {"QualityIndex", 4}, {"DepreciationIndex", 7}, {"LifeExpectancy", 45}},
                           {{"Category", 1}, {"Type", 1}, {"QualityIndex", 5}, {"DepreciationIndex", 7}, {"LifeExpectancy", 55}}});
    // The table holds the percentage that is still good, so 80 means a depreciation of 20. The row
    // for life expectancy 30 is the trap: a lookup that stepped back out of the group would read
    // it and give 60.
    rows(y, "DEPTABLE.DB", {{{"CategoryIndex", 7}, {"LifeExpectancy", 30}, {"EconomicAge", 0}, {"PercentGood", 40.0}},
                            {{"CategoryIndex", 7}, {"LifeExpectancy", 55}, {"EconomicAge", 10}, {"PercentGood", 80.0}},
                            {{"CategoryIndex", 7}, {"LifeExpectancy", 55}, {"EconomicAge", 30}, {"PercentGood", 60.0}}});
    struct Case {
        int quality, age;
        double depreciation;
    };
    // For quality 5 the rows start at age 10. Age 4 lies before them and takes the first, age 29
    // still takes the row for 10, and age 90 takes the last, 100 - 60 = 40.
    for (const Case &c : {Case{5, 4, 20}, Case{5, 10, 20}, Case{5, 29, 20}, Case{5, 90, 40}, Case{4, 10, 0}}) {
        SCOPED_TRACE(QStringLiteral("quality %1 age %2").arg(c.quality).arg(c.age).toStdString());
        setValuation({{"QualityIndex", c.quality}, {"Building Economic Age", c.age}, {"Building Depreciation", 50.0}});
        engine().UpdateDepreciation();
        values->refresh();
        EXPECT_DOUBLE_EQ(values->fieldByName(QStringLiteral("Building Depreciation"))->asFloat(), c.depreciation);
    }
}

TEST_F(VCost, DeliveredParadoxYearIsTakenInWithItsKeys)
{
    const QString year = root + QStringLiteral("/2026V2A");
    const QString outside = dir.file(QStringLiteral("delivered"));
    QDir().mkpath(outside);
    // Exported to a directory outside the year first, because the table there is deleted before
    // the Paradox files take its place.
    orv::paradox::exportParadoxTable(year, QStringLiteral("STRUCOST.DB"), outside + QStringLiteral("/STRUCOST.DB"));
    orv::db::deleteTable(year, QStringLiteral("STRUCOST.DB"));
    // Every file the export wrote is copied, not just the .DB file, since Paradox keeps its keys
    // in files beside the table.
    for (const QString &f : QDir(outside).entryList(QDir::Files))
        QFile::copy(outside + QLatin1Char('/') + f, year + QLatin1Char('/') + f);
    // Makes sure the year really holds a Paradox file before the engine opens it. Without this
    // check the test could pass on the native table.
    EXPECT_EQ(orv::paradox::tableFileKind(year + QStringLiteral("/STRUCOST.DB")), orv::paradox::TableFileKind::Paradox);
    TVCostForm1 &e = engine();
    EXPECT_DOUBLE_EQ(e.InterpolateCost(QStringLiteral("STRUCOST.DB"), 0, 1500, 2), 105);
}

TEST_F(VCost, DamagedDeliveredTableFailsTheReset)
{
    const QString year = root + QStringLiteral("/2026V2A");
    orv::db::deleteTable(year, QStringLiteral("STABGRP.DB"));
    // The file has the name of a table but not its format, so it is found and then cannot be read.
    orv::test::writeFile(year + QStringLiteral("/STABGRP.DB"), QByteArray("not a table at all"));
    VCostForm1 = new TVCostForm1();
    EXPECT_THROW(VCostForm1->Reset(), orv::Exception);
    EXPECT_TRUE(shownTexts().last().contains(QStringLiteral("TVCostForm1.Reset")));
    // The failed attempt must not leave a table behind in the directory above the year.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/STABGRP.DB")));
}

// ---------------------------------------------------------------- base cost

TEST_F(VCost, InterpolationAtBetweenAndOutsideTheTable)
{
    struct Case {
        double area, quality, cost;
        const char *warning; // the start of the one warning, or empty
    };
    // At quality 3 the cost falls by 10 for each 1000 square feet: 120 at 1000, 125 at 500 and 100
    // at 3000. Areas outside the table are therefore extrapolated, not clamped. At 1500 square
    // feet quality 2 costs 105 and quality 0.5 costs 90, so the same holds below the lowest
    // quality, and even -1 gives a price, 75, along with its warning.
    const Case cases[] = {
        {1000, 3, 120, ""},
        {1500, 2, 105, ""},
        {2000, 5, 140, ""},
        {1000, 1, 100, ""},
        {3000, 3, 100, "Warning.  Building area (3000 Sq. Ft.)\nis beyond allowable limits of\n1000 to 2000 Sq. Ft."},
        {500, 3, 125, "Warning.  Building area (500 Sq. Ft.)"},
        {1500, -1, 75, "Warning.  You have not yet selected building\nquality."},
        {1500, 6, 160, "Warning.  The selected building quality is\ntoo high"},
        {1500, 0.5, 90, "Warning.  The selected building quality is\ntoo high"},
    };
    TVCostForm1 &e = engine();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.area);
        SCOPED_TRACE(c.quality);
        rec->clear();
        // A limit warning is shown once, so without this the later cases would show nothing.
        e.ClearLimitWarnings();
        EXPECT_DOUBLE_EQ(e.InterpolateCost(QStringLiteral("STRUCOST.DB"), 0, c.area, c.quality), c.cost);
        if (*c.warning) {
            ASSERT_EQ(shownTexts().size(), 1);
            EXPECT_TRUE(shownTexts()[0].startsWith(QLatin1String(c.warning))) << shownTexts()[0].toStdString();
        } else {
            EXPECT_TRUE(shownTexts().isEmpty());
        }
    }
}

TEST_F(VCost, LimitWarningShownOnceUntilCleared)
{
    TVCostForm1 &e = engine();
    rec->clear();
    // The first call shows the warning for its area. The second is outside in both area and
    // quality and stays silent, so one flag covers both kinds.
    e.InterpolateCost(QStringLiteral("STRUCOST.DB"), 0, 3000, 3);
    e.InterpolateCost(QStringLiteral("STRUCOST.DB"), 0, 500, 9);
    EXPECT_EQ(warnings(), 1);
    e.ClearLimitWarnings();
    e.InterpolateCost(QStringLiteral("STRUCOST.DB"), 0, 500, 3);
    EXPECT_EQ(warnings(), 2);
    // A reset also makes the warning possible again. The recorder is not cleared in this test, so
    // the count goes on to 3.
    e.Reset();
    e.SetDatabaseName(claimDir);
    e.SetDatabasekey(kKey);
    // The second argument picks the wording: 0 speaks of the building area, 2 of floor 2.
    e.InterpolateCost(QStringLiteral("STRUCOST.DB"), 2, 500, 3);
    EXPECT_EQ(warnings(), 3);
    EXPECT_TRUE(shownTexts().last().startsWith(QStringLiteral("Warning.  Floor 2 area (500 Sq. Ft.)")));
}

TEST_F(VCost, SingleAreaClassFailsAtAndAboveAndBelowItsArea)
{
    setValuation({{"Class", 2}});
    TVCostForm1 &e = engine();
    struct Case {
        double area;
        const char *error;
    };
    // With a single area there is no second point to draw a line through. Even the exact area of
    // 1000 fails, and the code in the message tells an area at or above the row (0x1) from one
    // below it (0x2).
    for (const Case &c : {Case{1000, "Error 0x1 in Cost Database"}, Case{1200, "Error 0x1 in Cost Database"},
                          Case{900, "Error 0x2 in Cost Database"}}) {
        try {
            e.InterpolateCost(QStringLiteral("STRUCOST.DB"), 0, c.area, 2);
            ADD_FAILURE() << c.area;
        } catch (const orv::Exception &x) {
            EXPECT_EQ(x.message(), QLatin1String(c.error));
        }
    }
    // The base cost passes the error on after the box of each operation on its way.
    rec->clear();
    EXPECT_THROW(e.GetBaseSqFtCost(2), orv::Exception);
    const QString shown = shownTexts().join(QLatin1Char('|'));
    EXPECT_TRUE(shown.contains(QStringLiteral("TVCostForm1.BaseCostUsingUpperFloorFactors")));
    EXPECT_TRUE(shown.contains(QStringLiteral("TVCostForm1.GetBaseSqFtCost")));
}

TEST_F(VCost, BaseCostWithQualityIncreaseAndLocationFactor)
{
    TVCostForm1 &e = engine();
    EXPECT_DOUBLE_EQ(e.GetBaseSqFtCost(2), 105);
    // The whole cost is the square-foot cost times the area: 105 * 1500 = 157500.
    EXPECT_DOUBLE_EQ(e.GetBaseCost(2), 105 * 1500.0);
    {
        Table s(root + QStringLiteral("/2026V2A"), QStringLiteral("STCOSTR1.DB"));
        s.open();
        for (s.first(); !s.eof(); s.next()) {
            s.edit();
            s.fieldByName(QStringLiteral("QualityIncPercent"))->setAsFloat(10);
            s.post();
        }
    }
    setValuation({{"BuildingNearestCity", QStringLiteral("Nowhere")}}); // first row of the zip factors: 0.9
    // The quality increase and the location factor multiply: 105 * 1.10 * 0.9 = 103.95.
    EXPECT_DOUBLE_EQ(engine().GetBaseSqFtCost(2), 103.95);
}

TEST_F(VCost, FloorFactors)
{
    // A second or third value of 1 stands for no increase and is written to the table as 0 per
    // cent. The other values are percentages.
    struct Case {
        double second, third;
        std::initializer_list<double> floors;
        double result;
    };
    // d = 105 at 1500 square feet and quality 2.
    const Case cases[] = {
        {1, 1, {375, 375, 375, 375}, 105 * 0.25 * (1 + 1 + 1.05 + 1.1025)}, // compounding upper floors
        {10, 20, {500, 500, 500}, 105 * (1 + 1.1 + 1.2) / 3},
        {10, 20, {}, 105},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        {
            Table s(root + QStringLiteral("/2026V2A"), QStringLiteral("STCOSTR1.DB"));
            s.open();
            for (s.first(); !s.eof(); s.next()) {
                s.edit();
                // Written to the year's own table before the engine is attached again, so that it
                // reads the new percentages.
                s.fieldByName(QStringLiteral("SecondFloorIncPct"))->setAsFloat(c.second == 1 ? 0 : c.second);
                s.fieldByName(QStringLiteral("ThirdFloorIncPct"))->setAsFloat(c.third == 1 ? 0 : c.third);
                s.post();
            }
        }
        // Floors of the case before would otherwise change the share each floor has in the total.
        orv::db::emptyTable(claimDir, QStringLiteral("SFLOOR.DB"));
        addFloors(c.floors);
        // Each floor weighs by its share of the area. Four floors of 375 weigh 0.25 each with
        // factors 1, 1, 1.05 and 1.05 * 1.05. Three floors of 500 give 105 * 3.3 / 3 = 115.5.
        // Without floor rows the base cost stays at 105, whatever the percentages.
        EXPECT_NEAR(engine().BaseCostUsingUpperFloorFactors(2), c.result, 1e-9);
        ++n;
    }
}

TEST_F(VCost, UpperFloorTablePricesEachFloorAtItsOwnAreaPerUnit)
{
    setValuation({{"Type", 2}, {"Building Units", 2}, {"Building Area", 1500.0}});
    addFloors({1500, 1500}); // 750 square feet per unit on each floor
    TVCostForm1 &e = engine();
    rec->clear();
    e.ClearLimitWarnings();
    EXPECT_TRUE(e.GetAreaIsPerUnit());
    // Both floors have 1500 / 2 = 750 square feet per unit, below the table's 1000. The first is
    // extrapolated to 112.5 and the second costs 102.5, each with half the weight, which makes
    // 107.5.
    EXPECT_DOUBLE_EQ(e.BaseCostUsingUpperFloorTable(2), 0.5 * 112.5 + 0.5 * 102.5);
    // Both floors are outside the limits, but the warning appears once and speaks of the unit
    // area, not the building area.
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts()[0].startsWith(QStringLiteral("Warning.  Unit area (750 Sq. Ft.)\nis outside")));
    // Without units a per-unit floor has no area: nothing is divided by 0.
    setValuation({{"Building Units", 0}});
    EXPECT_DOUBLE_EQ(engine().BaseCostUsingUpperFloorTable(2), 0);
    EXPECT_DOUBLE_EQ(VCostForm1->GetTotalComponentCostPerSqFt(), 0);
}

TEST_F(VCost, WallHeightAdjustment)
{
    // The table2 flag picks a year that has the second wall-height table, and useTable is the
    // strategy's switch. The switch decides whether a table is used at all, and the year decides
    // which one.
    struct Case {
        bool table2, useTable;
        double storyHeight;
        double wallCost; // for a base of 105
    };
    // The base height is 8, so a story of 10 is 2 feet too high. Without a table that adds 105 * 2
    // / 8 = 26.25. The first table gives 2.5 a foot, with a factor of 1.2 on the second floor: 5 *
    // 0.5 + 6 * 0.5 = 5.5. A story of 8 adds nothing.
    const Case cases[] = {
        {false, false, 8, 0},
        {false, false, 10, 105 * 2 / 8.0},
        {false, true, 10, (2 * 2.5) * 0.5 + (2 * 2.5 * 1.2) * 0.5},
        {true, false, 10, 105 * 2 / 8.0},
        // At the quality of the last base cost, the valuation's 3: 2.00 a foot of height.
        {true, true, 10, 2 * 2 * 0.5 + 2 * 2 * 0.5},
        {true, true, 8, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wallCost);
        const QString year = c.table2 ? QStringLiteral("2028V2A") : QStringLiteral("2026V2A");
        if (c.table2 && !QDir(root + QLatin1Char('/') + year).exists())
            makeYear(year, {.wallHeight2 = true});
        {
            Table s(root + QLatin1Char('/') + year, QStringLiteral("STCOSTR1.DB"));
            s.open();
            for (s.first(); !s.eof(); s.next()) {
                s.edit();
                s.fieldByName(QStringLiteral("UseWallHgtTable"))->setAsBoolean(c.useTable);
                s.post();
            }
        }
        orv::db::emptyTable(claimDir, QStringLiteral("SFLOOR.DB"));
        // The two floors are equal and add up to the building area set below, so each weighs 0.5.
        addFloors(c.table2 ? std::initializer_list<double>{1000, 1000} : std::initializer_list<double>{750, 750});
        setValuation({{"DataYear", year}, {"Building Stories", 2}, {"Building Story Height", c.storyHeight},
                      {"Building Area", c.table2 ? 2000.0 : 1500.0}});
        TVCostForm1 &e = engine();
        EXPECT_EQ(e.WallHeight2Present(), c.table2);
        EXPECT_NEAR(e.WallCost(105), c.wallCost, 1e-9);
    }
}

// ---------------------------------------------------------------- components

TEST_F(VCost, NewValuationBuildsTheStandardRowsAndPricesThem)
{
    TVCostForm1 &e = engine();
    e.CreateNewValuation(3, false);
    // 115.00 a square foot at 1500 square feet and quality 3.
    EXPECT_EQ(components(), (std::map<int, std::pair<QString, double>>{{10, {QStringLiteral("Foundations"), 34500}},
                                                                       {20, {QStringLiteral("Framing"), 86250}},
                                                                       {30, {QStringLiteral("Roofing"), 51750}}}));
    // Row 2 shows an assembly text from the cost data, while row 1 shows the general text.
    EXPECT_EQ(e.GetComponentTextByPos(2), QStringLiteral("2x4 studs at 16 in."));
    EXPECT_EQ(e.GetComponentTextByPos(1), QStringLiteral("Use Valuator Default Assemblies"));
    EXPECT_DOUBLE_EQ(e.GetWeightedQuality(), 3);
    EXPECT_EQ(e.GetWeightedQualityIndex(), 3);
    values->refresh();
    // The rebuild also stores the quality in the value row and clears the flag for a new category,
    // type or class. The row is read again first, because the engine changed it through another
    // table object.
    EXPECT_EQ(values->fieldByName(QStringLiteral("QualityIndex"))->asInteger(), 3);
    EXPECT_FALSE(values->fieldByName(QStringLiteral("NewCategoryTypeClass"))->asBoolean());
    // The three rows take 20, 50 and 30 per cent of 115 * 1500 = 172500, so together they give the
    // whole cost again.
    EXPECT_DOUBLE_EQ(e.GetTotalComponentCost(), 172500);
    EXPECT_DOUBLE_EQ(e.GetTotalComponentCostPerSqFt(), 115);
    EXPECT_DOUBLE_EQ(e.GetComponentQualCost(2, 1), 0.5 * 1500 * 95); // 95.00 at quality 1
    // The default-texts flag keeps every assembly text fixed.
    e.CreateNewValuation(3, true);
    EXPECT_EQ(e.GetComponentTextByPos(2), QStringLiteral("Use Valuator Default Assemblies"));
}

TEST_F(VCost, MissingCostRatioLeavesTheOldComponents)
{
    TVCostForm1 &e = engine();
    e.CreateNewValuation(3, false);
    // Taken from the stored table, so the later comparison covers what is on disk.
    const auto before = components();
    rec->clear();
    try {
        // The missing ratio has to be noticed before the old rows are given up. Otherwise the
        // valuation would be left without components or with only part of them.
        e.CreateNewValuation(5, false); // the year has no roofing ratio at quality 5
        FAIL() << "no failure";
    } catch (const orv::Exception &x) {
        EXPECT_EQ(x.message(), QStringLiteral("Error 0x37 in Cost Ratio Database"));
    }
    EXPECT_TRUE(shownTexts().join(QLatin1Char('|')).contains(QStringLiteral("TVCostForm1.CreateNewValuation")));
    EXPECT_EQ(components(), before);
    values->refresh();
    // The stored quality also stays at 3, so rows and quality still belong together after the
    // failure.
    EXPECT_EQ(values->fieldByName(QStringLiteral("QualityIndex"))->asInteger(), 3);
}

TEST_F(VCost, FailedWriteDuringRebuildLeavesTheOldComponents)
{
    TVCostForm1 &e = engine();
    e.CreateNewValuation(3, false);
    // A row of the user's own, which has to survive the failed rebuild together with the standard
    // rows.
    e.AddComponent(QStringLiteral("Shed"), QStringLiteral("A garden shed"), 500);
    const auto before = components();
    int posts = 0;
    // Fails on the second post, when one new row has already been written. A rebuild that could
    // not take back that first row would leave a mixture of old and new.
    e.StructValueTable()->beforePost = [&posts](orv::db::DataSet &) {
        if (++posts == 2)
            throw orv::EDatabaseError(QStringLiteral("disk full"));
    };
    EXPECT_THROW(e.CreateNewValuation(1, false), orv::Exception);
    // The handler refers to the local counter, so it is removed as soon as it has done its work.
    e.StructValueTable()->beforePost = nullptr;
    EXPECT_EQ(components(), before);
    // Asks the engine as well as the table: three standard rows and the shed.
    EXPECT_EQ(e.GetComponentCount(), 4);
}

TEST_F(VCost, ExtraRowsFollowTheComponents)
{
    setValuation({{"Subtract Basement Cost", true}, {"Building Outside Metro", true}});
    TVCostForm1 &e = engine();
    e.AddComponent(QStringLiteral("Everything"), QString(), 10000);
    // One stored component and two computed deductions. The extra rows are numbered after the
    // components and have no row in the component table.
    ASSERT_EQ(e.GetComponentRowCount(), 3);
    EXPECT_EQ(e.GetComponentNameByPos(2), QStringLiteral("Foundation"));
    EXPECT_EQ(e.GetComponentNameByPos(3), QStringLiteral("Adjustment"));
    // Both deductions are taken from the component total of 10000, not one from the result of the
    // other: 3.7 per cent is 370 and 5 per cent is 500.
    EXPECT_DOUBLE_EQ(e.GetComponentCostByPos(2), -370);
    EXPECT_DOUBLE_EQ(e.GetComponentCostByPos(3), -500);
    EXPECT_EQ(e.GetComponentTextByPos(2),
              QStringLiteral("Deduct 3.7% of total component value for foundation related construction items."));
    EXPECT_EQ(e.GetComponentTextByPos(3), QStringLiteral("Deduct  5.0% for building outside metropolitan area."));
    EXPECT_EQ(e.GetComponentCostTextByPos(1), QStringLiteral("$10,000.00 "));
    // The positive text ends in a blank where the negative one has its closing bracket, so the
    // digits line up in a right-aligned column.
    EXPECT_EQ(e.GetComponentCostTextByPos(2), QStringLiteral("($370.00)"));
    EXPECT_DOUBLE_EQ(e.GetTotalComponentCost(), 10000 - 370 - 500);

    // A slab with no slab percentage in the strategy adds no row; with one it does.
    setValuation({{"Building Slab Size", 10.0}, {"Building Slab Size is Pct", true}, {"Subtract Basement Cost", false}});
    // The slab is 10 per cent of this floor, and the deduction is 6 per cent of that share of the
    // component total: 10000 * 0.10 * 0.06 = 60.
    addFloors({1000});
    EXPECT_TRUE(engine().GetBuildingSlabDeduct());
    EXPECT_EQ(VCostForm1->GetComponentNameByPos(2), QStringLiteral("Slab"));
    EXPECT_DOUBLE_EQ(VCostForm1->GetComponentCostByPos(2), -60); // 10 % of the floor on slab, 6 % off
    EXPECT_EQ(VCostForm1->GetComponentTextByPos(2), QStringLiteral("Deduct  6.0% for area of building on slab."));
    {
        Table s(root + QStringLiteral("/2026V2A"), QStringLiteral("STCOSTR1.DB"));
        s.open();
        for (s.first(); !s.eof(); s.next()) {
            s.edit();
            s.fieldByName(QStringLiteral("AreaOnSlabDecPct"))->setAsFloat(0);
            s.post();
        }
    }
    EXPECT_FALSE(engine().GetBuildingSlabDeduct());
    // The rows that remain are the component and the deduction for lying outside the metropolitan
    // area, which is still set from the first half of the test.
    EXPECT_EQ(VCostForm1->GetComponentRowCount(), 2);
}

TEST_F(VCost, EmptyValuationCountsOnlyItsExtraRowsAtZero)
{
    setValuation({{"Subtract Basement Cost", true}});
    TVCostForm1 &e = engine();
    // The deduction has its row even when there is nothing to deduct from, and it then costs 0.
    EXPECT_EQ(e.GetComponentRowCount(), 1);
    EXPECT_DOUBLE_EQ(e.GetComponentCostByPos(1), 0);
    // A position beyond the last row gives the text "Error" and throws nothing.
    EXPECT_EQ(e.GetComponentTextByPos(5), QStringLiteral("Error"));
}

TEST_F(VCost, UserComponentsAreNumberedAboveTheStandardOnesAndDeletingKeepsNumbers)
{
    TVCostForm1 &e = engine();
    e.CreateNewValuation(3, false);
    // User rows are numbered from 16001 upwards, far above the cost data's 10, 20 and 30, so the
    // two kinds cannot collide.
    EXPECT_EQ(e.GetNextComponentIndex(), 16001);
    e.AddComponent(QStringLiteral("Shed"), QStringLiteral("Garden shed"), 500);
    e.AddComponent(QStringLiteral("Gate"), QString(), 100);
    EXPECT_EQ(e.GetComponentNameByIndex(16002), QStringLiteral("Gate"));
    // The gate keeps 16002. Closing the gap would change numbers by which rows are found, and for
    // the standard rows those numbers also lead to the cost ratios.
    e.DeleteComponentByIndex(16001);
    // The standard rows keep the cost data's numbers and so their cost ratios.
    EXPECT_EQ(components(), (std::map<int, std::pair<QString, double>>{{10, {QStringLiteral("Foundations"), 34500}},
                                                                       {20, {QStringLiteral("Framing"), 86250}},
                                                                       {30, {QStringLiteral("Roofing"), 51750}},
                                                                       {16002, {QStringLiteral("Gate"), 100}}}));
    // Pricing again after the deletion shows that each standard row still finds its own ratio:
    // roofing is again 30 per cent of 172500.
    e.UpdateComponents();
    EXPECT_DOUBLE_EQ(e.GetComponentCostByIndex(30), 51750);
    try {
        e.DeleteComponentByIndex(16001);
        FAIL() << "no failure";
    } catch (const orv::Exception &x) {
        // Deleting a row that is already gone is an error, not a silent success. The message
        // starts with the valuation's key.
        EXPECT_EQ(x.message(), QStringLiteral("7 16001 not found in Structure Value Table"));
    }
    // A user component added to a valuation whose highest is 16005 takes 16006.
    e.StructValueTable()->findKey({kKey, 16002});
    e.StructValueTable()->edit();
    e.StructValueTable()->fieldByName(QStringLiteral("ComponentIndex"))->setAsInteger(16005);
    e.StructValueTable()->post();
    // The next number is one above the highest in use, not the count of user rows.
    EXPECT_EQ(e.GetNextComponentIndex(), 16006);
    // User rows weigh nothing in the quality.
    EXPECT_DOUBLE_EQ(e.GetWeightedQuality(), 3);
}

TEST_F(VCost, AdjustmentFactorOverridesAndFollowsRecalculation)
{
    TVCostForm1 &e = engine();
    e.AddComponent(QStringLiteral("Shed"), QString(), 1000);
    // The factor is a percentage on top of the calculated cost: 1000 with 10 becomes 1100 and is
    // marked as an override.
    EXPECT_EQ(e.SetComponentAdjFactByPos(1, 10), 0);
    EXPECT_DOUBLE_EQ(e.GetComponentCostByPos(1), 1100);
    EXPECT_TRUE(e.GetComponentCostIsOverrideByPos(1));
    EXPECT_DOUBLE_EQ(e.GetComponentAdjFactorByPos(1), 10);
    // A factor of 0 removes the override, so the calculated cost of 1000, which was kept beside
    // it, counts again.
    e.SetComponentAdjFactByPos(1, 0);
    EXPECT_DOUBLE_EQ(e.GetComponentCostByPos(1), 1000);
    EXPECT_FALSE(e.GetComponentCostIsOverrideByPos(1));

    // A positive factor follows every recalculation of a standard row.
    e.CreateNewValuation(3, false);
    e.SetComponentAdjFactByPos(1, 10); // Foundations, 34500.00
    EXPECT_DOUBLE_EQ(e.GetComponentCostByPos(1), 37950);
    setValuation({{"Building Area", 2000.0}}); // 110.00 a square foot
    e.UpdateComponents();
    // The roles are 1.1 for the factor, 0.2 for the foundations' share, 110 a square foot and 2000
    // square feet, which makes 48400. The stored override of 37950 must not survive the new area.
    EXPECT_DOUBLE_EQ(e.GetComponentCostByPos(1), RoundPlaces(1.1 * 0.2 * 110 * 2000, 2));
}

// ---------------------------------------------------------------- additions and built-ins

TEST_F(VCost, StrategyIndexes)
{
    // Case does not matter in a strategy name, and an empty name gets the same index as "Area
    // Cost".
    EXPECT_EQ(TVCostForm1::GetStrategyIndex(QStringLiteral("each")), 5);
    EXPECT_EQ(TVCostForm1::GetStrategyIndex(QStringLiteral("Area Cost")), 8);
    EXPECT_EQ(TVCostForm1::GetStrategyIndex(QStringLiteral("% OF MAIN")), 0);
    EXPECT_EQ(TVCostForm1::GetStrategyIndex(QString()), 8);
}

TEST_F(VCost, EveryStrategyPricesItsRow)
{
    // The unit column is the price of one piece after the dimensions have been worked in. The
    // total is that price times the quantity, so "Each" with 3 pieces at 15 costs 45.
    struct Case {
        int item;
        double quantity, dim1, dim2, unit;
    };
    // s = 115.00 (quality 3 at 1500 square feet).
    const Case cases[] = {
        {0, 1, 0.1, 2, 15 * 115 * 0.1}, // % of Main
        {1, 1, 150, 2, 25 * 150},       // Factor
        {1, 1, 300, 2, 35 * 300},       // Factor clamped at the grid's edge, no warning
        {2, 1, 50, 2, 15 * 50},         // Unit Area
        {3, 1, 150, 2, 25 * 150},       // Quality Area
        {4, 1, 100, 3, 20 * 100},       // Sq. Ft. Area
        {5, 3, 0, 2, 15},               // Each
        {6, 1, 9, 1, 200 * 2},          // MF Bathroom: Dim1 becomes the 2 units
        {7, 1, 0, 0, 10 + 100 * 2},     // Elevator in three stories
        {8, 1, 2, 3, 20 * 2},           // Quality Cost
        {10, 1, 20, 1, 10 * 20},        // Unit Linear Ft.
        {99, 1, 1, 1, 0},               // not in the catalogue
    };
    setValuation({{"Building Units", 2}, {"Building Stories", 3}});
    // The rows are read back by position from 0 in the order they are added, so the index into
    // cases is also the index of the row.
    for (const Case &c : cases)
        addAddon(1, 1, c.item, c.quantity, c.dim1, c.dim2);
    TVCostForm1 &e = engine();
    rec->clear();
    e.UpdateAddonCost();
    // Neither the dimension beyond the grid nor the item missing from the catalogue may show a
    // message.
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(e.GetAddonCount(), int(std::size(cases)));
    double total = 0;
    for (int n = 0; n < int(std::size(cases)); ++n) {
        SCOPED_TRACE(n);
        // For 300 by 2 the rate stops at the grid's edge, 35, but is still multiplied by the real
        // 300, giving 10500. The elevator pays its base of 10 and 100 for each of the two stories
        // above the first.
        EXPECT_NEAR(e.GetAddonUnitCost(n), cases[n].unit, 1e-9);
        EXPECT_NEAR(e.GetAddonCost(n), cases[n].unit * cases[n].quantity, 1e-9);
        total += cases[n].unit * cases[n].quantity;
    }
    EXPECT_NEAR(e.GetTotalAddonCost(), total, 1e-6);
    Table t(claimDir, QStringLiteral("STADDON.DB"));
    t.open();
    ASSERT_TRUE(t.locate(QStringLiteral("ItemIndex"), {6}));
    // The 9 that was entered is replaced in the stored row by the valuation's 2 units, so the row
    // shows what the price was based on.
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("Dim1"))->asFloat(), 2);
    // In a one-story building the elevator costs nothing.
    setValuation({{"Building Stories", 1}});
    engine().UpdateAddonCost();
    // Row 8 is the elevator. Its base price is dropped too, so the result is 0 and not 10.
    EXPECT_DOUBLE_EQ(VCostForm1->GetAddonUnitCost(8), 0);
}

TEST_F(VCost, OverrideCustomAndUnknownStrategyRows)
{
    // Three kinds of row: one whose price the user has overridden, one of the user's own outside
    // the catalogue, and one whose strategy name the engine does not know.
    addAddon(2, 1, 5, 2, 0, 2, {{"Override", true}, {"OverrideCost", 99.0}});
    addAddon(2, -1, 0, 2, 0, 0, {{"UnitCost", 55.0}});
    addAddon(2, 1, 11, 1, 0, 2);
    TVCostForm1 &e = engine();
    rec->clear();
    e.UpdateBuiltinCost();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("VCost:  Unknown strategy \"Bogus\"")});
    Table t(claimDir, QStringLiteral("STADDON.DB"));
    t.open();
    t.first();
    // The calculated 15 is kept beside the override of 99, and the total uses the override: 2 * 99
    // = 198.
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("CalcCost"))->asFloat(), 15);
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("UnitCost"))->asFloat(), 99);
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("TotalCost"))->asFloat(), 198);
    EXPECT_TRUE(e.GetBuiltinCostIsOverride(0));
    EXPECT_DOUBLE_EQ(e.GetBuiltinCost(1), 110);
    // The unknown strategy is reported and its row costs 0, but the rows before it keep their
    // prices.
    EXPECT_DOUBLE_EQ(e.GetBuiltinCost(2), 0);
    EXPECT_EQ(e.GetBuiltinCostText(1), QStringLiteral("$110.00"));
    EXPECT_EQ(e.GetAddonCount(), 0); // the kinds are apart
    EXPECT_EQ(e.GetBuiltinText(7), QStringLiteral("Error"));
    try {
        e.SeekAddonTable(3);
        // Positions start at 0, so with three rows the position 3 is the first one that does not
        // exist.
        FAIL() << "no failure";
    } catch (const orv::Exception &x) {
        EXPECT_EQ(x.message(), QStringLiteral("7 3 not found in Addon Table"));
    }
}

TEST_F(VCost, DimensionsOutsideTheGridWarnOnceNamingTheLastRowsGroup)
{
    addAddon(1, 1, 2, 1, 50, 5);  // Unit Area beyond Dim2: extrapolates to 30
    addAddon(1, 2, 0, 1, 0, 2);   // Fireplace inside its grid
    TVCostForm1 &e = engine();
    rec->clear();
    e.UpdateAddonCost();
    // The rate is extrapolated to 30 and multiplied by the first dimension of 50, so the row is
    // priced although its size lies outside the grid.
    EXPECT_DOUBLE_EQ(e.GetAddonUnitCost(0), 30 * 50);
    EXPECT_DOUBLE_EQ(e.GetAddonUnitCost(1), 2000); // a single first dimension: priced by Dim2 only
    // The flag follows the last lookup (the fireplace, inside): no warning.
    EXPECT_TRUE(shownTexts().isEmpty());
    // The same two rows in the other order, so that the row outside the grid is now the last one
    // looked up.
    orv::db::emptyTable(claimDir, QStringLiteral("STADDON.DB"));
    addAddon(1, 2, 0, 1, 0, 2);
    addAddon(1, 1, 2, 1, 50, 5);
    e.UpdateAddonCost();
    // The second update repeats the condition but must not repeat the warning.
    e.UpdateAddonCost();
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_EQ(shownTexts()[0], QStringLiteral("Warning.  Dimensions of the \"Porches\"\nare invalid.  The valuation may "
                                              "be inaccurate.\nPlease check and re-enter the dimensions."));
}

TEST_F(VCost, ValueGridLookups)
{
    struct Case {
        int item;
        double x, y;
        bool clamp1, clamp2;
        double value;
        bool outside;
    };
    // At second dimension 2 the value is 25 at 150 and 35 at 200, so 300 gives 55 extrapolated and
    // 35 clamped. The second flag does the same for the second dimension: 0 gives 15 by
    // extrapolation, or 20 when held at the edge. Item 0 has one first dimension and varies only
    // with the second, by 5 a step.
    const Case cases[] = {
        {1, 150, 2, false, false, 25, false}, {1, 100, 3, false, false, 20, false}, {1, 200, 1, false, false, 30, false},
        {1, 300, 2, false, false, 55, true},  {1, 300, 2, true, false, 35, false},  {1, 150, 0, false, false, 15, true},
        {1, 150, 0, false, true, 20, false},  {1, 150, 4, false, false, 45, true},  {0, 0, 2, false, false, 15, false},
        {0, 0, 5, false, false, 30, true},
    };
    TVCostForm1 &e = engine();
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.item).arg(c.x).arg(c.y).toStdString());
        EXPECT_DOUBLE_EQ(e.InterpolateData(1, c.item, c.x, c.y, c.clamp1, c.clamp2), c.value);
    }
    try {
        // A second dimension outside the grid can be extrapolated, but with a single first
        // dimension there is no slope to follow, so another value is an error.
        e.InterpolateData(1, 0, 5, 2, false, false); // beyond a single first dimension
        FAIL() << "no failure";
    } catch (const orv::Exception &x) {
        EXPECT_EQ(x.message(), QStringLiteral("Error 0x1 in Value Database"));
    }
}

TEST_F(VCost, ExpandedTextsByStrategy)
{
    // The valuation has two units to match the first dimension of the bathroom row below.
    setValuation({{"Building Units", 2}});
    addAddon(1, 1, 1, 1, 150, 2);  // Factor
    addAddon(1, -1, 0, 2, 0, 0, {{"UnitCost", 55.0}});
    addAddon(1, 1, 0, 1, 0.1, 2);  // % of Main
    addAddon(1, 1, 5, 3, 0, 2);    // Each
    addAddon(1, 1, 6, 1, 2, 1);    // MF Bathroom
    addAddon(1, 1, 8, 1, 2, 3);    // Quality Cost
    TVCostForm1 &e = engine();
    e.UpdateAddonCost();
    // The price in the text is the rate before the first dimension is worked in: 3750 for the
    // factor row is shown as 25 for each of 150 square feet, and 15 * 115 = 1725 for the share of
    // the main cost. Rows of the user's own and "Each" show only quantity and unit price, and the
    // bathroom shows neither.
    const QStringList expected = {
        QStringLiteral("Item 1 (1 of 2.00 Pitch 150SF @ $25.00/SF)"), QStringLiteral("Item 0 (2 @ $55.00)"),
        QStringLiteral("Item 0 (1 of 0SF @ $1,725.00/SF)"),          QStringLiteral("Item 5 (3 @ $15.00)"),
        QStringLiteral("Item 6"),                                     QStringLiteral("Item 8 <Quality Cost>"),
    };
    for (int n = 0; n < expected.size(); ++n)
        EXPECT_EQ(e.GetAddonExpandedText(n), expected[n]);
}

TEST_F(VCost, InitialDimensions)
{
    setValuation({{"Type", 2}, {"Building Units", 3}, {"Building Area", 800.5}});
    addFloors({1234.9});
    TVCostForm1 &e = engine();
    EXPECT_EQ(e.GetInitialDimension(QStringLiteral("zero")), 0);
    EXPECT_EQ(e.GetInitialDimension(QStringLiteral("One")), 1);
    // Dimensions are cut to whole numbers, not rounded, so 1234.9 gives 1234.
    EXPECT_EQ(e.GetInitialDimension(QStringLiteral("GROUND AREA")), 1234);
    // The area is per unit here, so all three units count: 3 * 800.5 = 2401.5, cut to 2401.
    EXPECT_EQ(e.GetInitialDimension(QStringLiteral("Floor Area")), 2401);
    rec->clear();
    // An unknown name quietly gives 0, where an unknown strategy name shows a message.
    EXPECT_EQ(e.GetInitialDimension(QStringLiteral("Sideways")), 0);
    EXPECT_TRUE(shownTexts().isEmpty());
}

// ---------------------------------------------------------------- totals and write-back

TEST_F(VCost, TotalsDepreciationAndPerSquareFoot)
{
    setValuation({{"Building Depreciation", 25.0}});
    TVCostForm1 &e = engine();
    e.AddComponent(QStringLiteral("Whole building"), QString(), 200000);
    EXPECT_EQ(e.UpdateAll(), 0);
    // Without additions or built-ins the replacement cost is the component cost alone.
    EXPECT_DOUBLE_EQ(e.GetReplacementCost(), e.GetTotalComponentCost());
    EXPECT_DOUBLE_EQ(e.GetReplacementCostPerSqFt(), e.GetTotalComponentCostPerSqFt());
    EXPECT_EQ(e.GetReplacementCostText(), QStringLiteral("$200,000.00"));
    // The depreciation of 25 per cent is taken from the whole replacement cost, so 200000 splits
    // into 50000 lost and 150000 left.
    EXPECT_EQ(e.GetDepreciationAmountText(), QStringLiteral("$50,000.00"));
    EXPECT_EQ(e.GetDepreciatedValueText(), QStringLiteral("$150,000.00"));
    EXPECT_DOUBLE_EQ(e.GetDepreciatedValuePerSqFt(), 0.75 * e.GetReplacementCostPerSqFt());
    addAddon(1, -1, 0, 1, 0, 0, {{"UnitCost", 1000.0}});
    addAddon(2, -1, 0, 1, 0, 0, {{"UnitCost", 500.0}});
    // The new rows went into the table directly, so the totals have to be worked out again before
    // they are read.
    e.UpdateAll();
    EXPECT_DOUBLE_EQ(e.GetReplacementCost(), 201500);
    EXPECT_DOUBLE_EQ(e.GetReplacementCostPerSqFt(), 201500 / 1500.0);

    // Per unit: the square-foot figures divide by the area of all units.
    setValuation({{"Type", 2}, {"Building Area", 1000.0}, {"Building Units", 4}});
    // The area is 1000 for each of 4 units, so the divisor is 4000: 200000 gives 50 a square foot
    // and the 1000 of additions gives 0.25.
    EXPECT_DOUBLE_EQ(engine().GetTotalComponentCostPerSqFt(), 200000 / 4000.0);
    EXPECT_DOUBLE_EQ(VCostForm1->GetTotalAddonCostPerSqFt(), 1000 / 4000.0);
    setValuation({{"Building Units", 0}});
    // Without units there is no area to divide by, and the figures are 0 instead of infinite.
    EXPECT_DOUBLE_EQ(engine().GetReplacementCostPerSqFt(), 0);
    EXPECT_DOUBLE_EQ(VCostForm1->GetDepreciatedValuePerSqFt(), 0);
}

TEST_F(VCost, TradeBreakdown)
{
    TVCostForm1 &e = engine();
    e.AddComponent(QStringLiteral("Whole building"), QString(), 1000);
    // The result is the number of trades, and an ASSERT guards it because the getters below read
    // trades by their position from 1.
    ASSERT_EQ(e.OpenTradeBreakdown(), 2);
    EXPECT_TRUE(e.HasTradeBreakdown());
    EXPECT_EQ(e.GetTradeDescription(2), QStringLiteral("Roofing"));
    EXPECT_EQ(e.GetTradeSpecifierText(1), QStringLiteral("6.0"));
    EXPECT_EQ(e.GetTradeCostText(1), QStringLiteral("$600.00"));
    setValuation({{"Class", 2}});
    // This class has no trades although the year has the table, which gives an empty breakdown. A
    // year without the table answers through HasTradeBreakdown instead.
    EXPECT_EQ(engine().OpenTradeBreakdown(), 0);
    makeYear(QStringLiteral("2029V2A"), {.trades = false});
    setValuation({{"DataYear", QStringLiteral("2029V2A")}, {"Class", 1}});
    EXPECT_FALSE(engine().HasTradeBreakdown());
}

TEST_F(VCost, WriteBackFillsTheCarryingSlotsOnly)
{
    estimates = std::make_unique<Table>(claimDir, QStringLiteral("Estimate.db"));
    estimates->open();
    // Slot 1 holds another valuation and slot 2 this one, so the write-back has to choose by the
    // key in the slot and not by the slot's position.
    orv::test::addRow(*estimates, {{"UniqueTransaction", 1}, {"VID1", 3}, {"VSQFT1", 11.0}, {"VID2", kKey}});
    orv::test::addRow(*estimates, {{"UniqueTransaction", 2}, {"VID1", 99}, {"VID3", 98}});
    orv::test::addRow(*estimates, {{"UniqueTransaction", 3}, {"VID3", kKey}});
    // The shared table is left standing on the second estimate, which does not carry the
    // valuation. The write-back visits other rows and has to return here.
    ASSERT_TRUE(estimates->locate(QStringLiteral("UniqueTransaction"), {2}));
    EstimateTable = estimates.get();
    setValuation({{"Building Depreciation", 10.0}});
    {
        VCostEngineUse use;
        // The first user makes the engine and therefore frees it at the end of its scope. It
        // cannot be attached before it is reset.
        EXPECT_TRUE(use.created());
        use->Reset();
        use->SetDatabaseName(claimDir);
        use->SetDatabasekey(kKey);
        use->CreateNewValuation(3, false);
        use->UpdateAll();
        // A second user borrows it and does not free it.
        VCostEngineUse borrowed;
        // The borrower is destroyed first, being declared last, and must leave the engine alive
        // for the user that made it.
        EXPECT_FALSE(borrowed.created());
    }
    EXPECT_EQ(VCostForm1, nullptr);
    values->refresh();
    EXPECT_DOUBLE_EQ(values->fieldByName(QStringLiteral("Building TC"))->asFloat(), 172500);
    EXPECT_DOUBLE_EQ(values->fieldByName(QStringLiteral("Building CPSF"))->asFloat(), 115);
    // The depreciation is stored as an amount, not a percentage: 10 per cent of 172500.
    EXPECT_DOUBLE_EQ(values->fieldByName(QStringLiteral("Building Dep"))->asFloat(), 17250);
    EXPECT_DOUBLE_EQ(values->fieldByName(QStringLiteral("Building Area"))->asFloat(), 1500);
    // The estimate the shared table stood on is still current.
    EXPECT_EQ(EstimateTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger(), 2);
    // Read through a fresh table, so the checks see the stored rows and do not move the shared
    // one.
    Table t(claimDir, QStringLiteral("Estimate.db"));
    t.open();
    // Every call looks up its estimate again, so the checks can be put in any order.
    auto field = [&t](int estimate, const char *name) {
        EXPECT_TRUE(t.locate(QStringLiteral("UniqueTransaction"), {estimate}));
        return t.fieldByName(QLatin1String(name))->asFloat();
    };
    EXPECT_DOUBLE_EQ(field(1, "VSQFT2"), 1500);
    EXPECT_DOUBLE_EQ(field(1, "VCost2"), 115);
    EXPECT_DOUBLE_EQ(field(1, "VDep2"), 17250);
    EXPECT_DOUBLE_EQ(field(1, "VTotal2"), 172500);
    // The slot of the other valuation keeps its 11, and the empty third slot stays at 0.
    EXPECT_DOUBLE_EQ(field(1, "VSQFT1"), 11);
    EXPECT_DOUBLE_EQ(field(1, "VSQFT3"), 0);
    EXPECT_DOUBLE_EQ(field(2, "VSQFT1"), 0);
    EXPECT_DOUBLE_EQ(field(2, "VSQFT3"), 0);
    // The same valuation may sit in a different slot of each estimate, here the third.
    EXPECT_DOUBLE_EQ(field(3, "VSQFT3"), 1500);
}

// A supplement made after the valuation copies its slot: the earlier version (replaced,
// EstimateType 1000) and a locked estimate are read-only everywhere and keep the figures
// they had; the supplement takes the new ones.
TEST_F(VCost, WriteBackLeavesReplacedAndLockedEstimatesAlone)
{
    estimates = std::make_unique<Table>(claimDir, QStringLiteral("Estimate.db"));
    estimates->open();
    // The old figures 11 and 22 differ from the new 1500 and 172500, so it shows at once whether a
    // slot was written.
    orv::test::addRow(*estimates, {{"UniqueTransaction", 1}, {"EstimateType", kReplacedEstimate}, {"OrigEstType", 2},
                                   {"VID1", kKey}, {"VSQFT1", 11.0}, {"VTotal1", 22.0}});
    orv::test::addRow(*estimates, {{"UniqueTransaction", 2}, {"EstimateType", 2}, {"ParentID", 1}, {"isSupplement", true},
                                   {"VID1", kKey}, {"VSQFT1", 11.0}, {"VTotal1", 22.0}});
    // The lock is tried on an estimate with an ordinary type and in the second slot, so it must be
    // the lock alone that protects it.
    orv::test::addRow(*estimates, {{"UniqueTransaction", 3}, {"EstimateType", 8}, {"Locked", true},
                                   {"VID2", kKey}, {"VSQFT2", 11.0}, {"VTotal2", 22.0}});
    EstimateTable = estimates.get();
    {
        VCostEngineUse use;
        use->Reset();
        use->SetDatabaseName(claimDir);
        use->SetDatabasekey(kKey);
        use->CreateNewValuation(3, false);
        use->UpdateAll();
    }
    Table t(claimDir, QStringLiteral("Estimate.db"));
    t.open();
    const struct {
        int estimate;
        const char *area, *total;
        // The expected values are the old ones for the replaced and the locked estimate and the
        // new ones for the supplement.
        double areaValue, totalValue;
    } cases[] = {{1, "VSQFT1", "VTotal1", 11, 22}, {2, "VSQFT1", "VTotal1", 1500, 172500}, {3, "VSQFT2", "VTotal2", 11, 22}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.estimate);
        ASSERT_TRUE(t.locate(QStringLiteral("UniqueTransaction"), {c.estimate}));
        EXPECT_DOUBLE_EQ(t.fieldByName(QLatin1String(c.area))->asFloat(), c.areaValue);
        EXPECT_DOUBLE_EQ(t.fieldByName(QLatin1String(c.total))->asFloat(), c.totalValue);
    }
}

TEST_F(VCost, EngineNeverAttachedWritesNothingBack)
{
    VCostForm1 = new TVCostForm1();
    VCostForm1->Reset();
    // The engine was reset but never given a name and a key, so on its way out it has no valuation
    // to write to.
    delete VCostForm1;
    values->refresh();
    // Checked as text, because a field that was never filled and a stored 0 both read as 0 when
    // taken as a number.
    EXPECT_TRUE(values->fieldByName(QStringLiteral("Building TC"))->asString().isEmpty());
}

} // namespace

// A run of reads under one scope sees the rows as outside it, and whatever the engine
// itself writes meanwhile.
// A valuation made again while a read scope is open is priced from the rows it writes,
// exactly as without the scope.
TEST_F(VCost, AValuationMadeAgainUnderAReadScopeIsPricedFromItsNewRows)
{
    TVCostForm1 &e = engine();
    // Reads every row through the engine, as name and cost, so one comparison covers the count,
    // the order and the prices.
    const auto costs = [&e] {
        QStringList out;
        for (int pos = 1; pos <= e.GetComponentRowCount(); ++pos)
            out << e.GetComponentNameByPos(pos) + '=' + e.GetComponentCostTextByPos(pos);
        return out;
    };
    e.CreateNewValuation(3, false);
    e.CreateNewValuation(1, false);
    // The figures for quality 1 made without a scope serve as the yardstick. Quality 3 is then
    // restored, so that the scope starts with different rows.
    const QStringList expected = costs();
    e.CreateNewValuation(3, false);
    QStringList inScope;
    {
        const TVCostForm1::RowReadScope reads(e);
        // Reading here matters for more than the comparison: it makes the scope take in the old
        // rows, which the rebuild then has to replace.
        ASSERT_NE(costs(), expected); // the scope now holds the quality-3 rows
        e.CreateNewValuation(1, false);
        // Read while the scope is still open, since rows kept from before the rebuild would show
        // up only now.
        inScope = costs();
    }
    EXPECT_EQ(inScope, expected);
    // The same answer after the scope has ended shows that the stored rows agree with what was
    // read inside it.
    EXPECT_EQ(costs(), expected);
}

TEST_F(VCost, ReadsUnderOneScopeFollowTheEnginesOwnWrites)
{
    TVCostForm1 &e = engine();
    e.CreateNewValuation(3, false);
    {
        orv::db::Table t(claimDir, QStringLiteral("STADDON.DB"));
        t.open();
        orv::test::addRow(t, {{"DBKey", kKey}, {"AddonBuiltinType", 1}, {"GroupIndex", -1},
                              {"Description", QStringLiteral("Porch")}, {"Quantity", 1.0}, {"UnitCost", 500.0}});
    }
    // The porch was added through another table object, so its total is worked out before the
    // scope opens.
    e.UpdateAll();
    const QString before = e.GetComponentCostTextByPos(2);
    // Stays open to the end of the test, so the reads below, before and after each write, all run
    // under this one scope.
    const TVCostForm1::RowReadScope reads(e);
    EXPECT_EQ(e.GetComponentCostTextByPos(2), before);
    EXPECT_EQ(e.GetComponentRowCount(), 3);
    EXPECT_EQ(e.GetAddonCount(), 1);
    // The row count and the rows by position are already known to the scope, so the new fourth row
    // tests that adding a component refreshes both.
    e.AddComponent(QStringLiteral("Shed"), QStringLiteral("Garden shed"), 700);
    EXPECT_EQ(e.GetComponentRowCount(), 4);
    EXPECT_EQ(e.GetComponentNameByPos(4), QStringLiteral("Shed"));
    e.SetComponentAdjFactByPos(2, 10);
    EXPECT_DOUBLE_EQ(e.GetComponentCostByPos(2), 94875); // 110 % of 86,250.00
    // The sum is 181825. It holds only if the changed framing row and the new shed are both seen,
    // and the additions stay at 500 beside it.
    EXPECT_DOUBLE_EQ(e.GetTotalComponentCost(), 34500 + 94875 + 51750 + 700);
    EXPECT_DOUBLE_EQ(e.GetTotalAddonCost(), 500);
}
