/*
 * Gives each test its own temporary data root, claim folder and cost-data year, with one valuation
 * row open and published through the global ValueTable. SetUp builds these in the order in which
 * they depend on each other, and TearDown takes the globals and tables down again. Tests adjust
 * the claim with setValuation and addFloors, or make a further year, and get the shared engine,
 * pointed at the claim folder and kKey, from engine(). The rows are chosen so that a result shows
 * which table, row or column it came from; changing a number here changes what the tests expect.
 */
#pragma once
// A small data root for the valuation: a cost-data year made in the test from the engine's
// own layouts (one building class with a full cost grid, one with a single area, strategy
// rows, components, depreciation, location factors, a catalogue with every strategy) and a
// claim folder holding the valuation tables with one valuation (key 7) as the current row
// of ValueTable. Messages are recorded.

#include "estimate/EstimatingEnvironment.h"
#include "foundation/Schemas.h"
#include "foundation/tests/ClaimFixture.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"
#include "valuation/CostDataTables.h"
#include "valuation/VCost1.h"

#include <QDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>

// Members are destroyed in reverse order, so the two tables go before `dir`, the folder that their
// files lie in.
class CostDataFixture : public ::testing::Test {
public:
    using Values = orv::test::RowValues;
    // The valuation row, the floor rows and the engine are tied together by this key, so all three
    // must use the constant.
    static constexpr int kKey = 7;

    orv::test::TempDir dir;
    QString root;
    QString claimDir;
    // As a member it exists before SetUp runs and until after TearDown, so it spans messages shown
    // while the data is being made too.
    orv::ScopedMessageRecorder rec;
    std::unique_ptr<orv::db::Table> values;
    // Not filled by SetUp. A test that needs estimates opens the table itself; TearDown releases
    // it and clears EstimateTable.
    std::unique_ptr<orv::db::Table> estimates;

    // Which optional tables a year has. makeYearIn uses the three flags as its cache key, so a new
    // option must be added there too, or years made with different options would be mixed up.
    struct YearOptions {
        bool zipFactors = true;
        // Off by default, and then STWALHT2.DB is not there at all, which is different from an
        // empty table.
        bool wallHeight2 = false;
        bool trades = true;
    };

    // The folders come first, then the tables in them, then the open valuation table with its row.
    // ValueTable is set last and only borrows the pointer; `values` stays the owner.
    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        QDir().mkpath(root);
        orv::test::pointDataRootAt(root);
        claimDir = root + QStringLiteral("/KVWUSER/D1.KVD/C1.KVW");
        QDir().mkpath(claimDir);
        makeValuationTables(claimDir);
        makeYear(QStringLiteral("2026V2A"), {});
        values = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("Value.db"));
        values->open();
        addValuation(*values);
        ValueTable = values.get();
    }

    // The valuation tables of a claim folder that lacks them.
    static void makeValuationTables(const QString &claimDir)
    {
        // Only tables that do not exist yet are made, so calling this on a claim folder already in
        // use keeps its rows.
        for (const char *name : {"STRUVALU.DB", "STADDON.DB", "SFLOOR.DB", "VALUE.DB", "ESTIMATE.DB", "STRPTTMP.DB",
                                 "RPTXXX01.DB"}) {
            orv::db::Table t(claimDir, QLatin1String(name));
            if (!t.exists())
                MakeClaimTable(t, true);
        }
    }

    // The valuation kKey of building (1, 1, 1), 1500 square feet at quality 3.
    static void addValuation(orv::db::Table &table)
    {
        // The values meet the cost data made below: 1500 lies between the grid's areas 1000 and
        // 2000, quality 3 is a row of the grid, the story height equals the base wall height of 8,
        // age 10 is a row of the depreciation table, and "Town" has a location factor of 1.0.
        // DataYear must name the year folder that SetUp makes.
        orv::test::addRow(table, {{"UniqueTransaction", kKey},
                                    {"Description", QStringLiteral("Main house")},
                                    {"DataYear", QStringLiteral("2026V2A")},
                                    {"Category", 1},
                                    {"Type", 1},
                                    {"Class", 1},
                                    {"QualityIndex", 3},
                                    {"QualityDescription", QStringLiteral("Average 3")},
                                    {"Building Area", 1500.0},
                                    {"Building Units", 1},
                                    {"Building Stories", 1},
                                    {"Building Story Height", 8.0},
                                    {"Building Economic Age", 10},
                                    {"Property State", QStringLiteral("ST")},
                                    {"BuildingNearestCity", QStringLiteral("Town")}});
    }

    // The engine goes first, while the tables are still open. The global pointers are cleared
    // before the tables they point at are released, and the data root is taken off the temporary
    // folder last.
    void TearDown() override
    {
        delete VCostForm1;
        ValueTable = nullptr;
        EstimateTable = nullptr;
        estimates.reset();
        values.reset();
        orv::test::pointDataRootAt(QString());
    }

    // Opens the table for this one call and closes it when `t` goes out of scope. The file must
    // exist already, so rows of an optional table may be added only under the option that makes
    // it.
    static void rows(const QString &folder, const char *table, std::initializer_list<Values> list)
    {
        orv::db::Table t(folder, QLatin1String(table));
        t.open();
        for (const Values &v : list)
            orv::test::addRow(t, v);
    }

    // A cost-data year: building (1, 1, 1) with the full grid, (1, 1, 2) with one area only,
    // (1, 2, 1) per-unit on the upper-floor table.
    void makeYear(const QString &name, const YearOptions &o) { makeYearIn(root, name, o); }

    // A year is made once per set of options and program, and copied for each test.
    static void makeYearIn(const QString &root, const QString &name, const YearOptions &o)
    {
        // Static, so it lasts from one test to the next within the program. Making a year means
        // creating and filling many tables; copying the finished folder is much less work.
        static std::map<std::tuple<bool, bool, bool>, std::unique_ptr<orv::test::TempDir>> made;
        // A reference into the map: the assignment below stores the new folder in the cache
        // itself.
        std::unique_ptr<orv::test::TempDir> &source = made[{o.zipFactors, o.wallHeight2, o.trades}];
        // Also builds the year again if its folder has disappeared since the last test.
        if (!source || !QDir(source->file(QStringLiteral("year"))).exists()) {
            source = std::make_unique<orv::test::TempDir>();
            buildYear(source->file(QStringLiteral("year")), o);
        }
        // Each test gets its own copy under the given name and can change it without touching the
        // cached year or other tests.
        orv::test::copyFolder(source->file(QStringLiteral("year")), root + QLatin1Char('/') + name);
    }

    // Makes the tables of the schema list that the options allow, then fills them. The inserts for
    // optional tables repeat the same conditions, because their files are otherwise missing.
    static void buildYear(const QString &y, const YearOptions &o)
    {
        QDir().mkpath(y);
        for (const TableSchema *s : CostDataSchemas()) {
            const QString file = QLatin1String(s->fileName);
            // The comparisons respect case, so these names must be spelled exactly as in the
            // schemas.
            if ((!o.zipFactors && file == QLatin1String("szipmod.db"))
                || (!o.wallHeight2 && file == QLatin1String("STWALHT2.DB"))
                || (!o.trades && file.startsWith(QLatin1String("Trade"))))
                continue;
            MakeCostDataTable(y, file);
        }
        // Ten rows, two classes with five quality levels each. Every percentage in a row is
        // different, so a result shows which adjustment was applied.
        for (int cls : {1, 2})
            for (int level = 1; level <= 5; ++level)
                rows(y, "STCOSTR1.DB", {{{"Category", 1}, {"Type", 1}, {"Class", cls}, {"QualityLevel", level},
                                         {"SmallIsLessThan_SqFt", 800.0}, {"BaseWallHeight", 8.0},
                                         {"BaseWallHeightSmall", 7.0}, {"OutOfMetroDecPct", 5.0},
                                         {"RepetitiveDecPct", 4.0}, {"AreaOnSlabDecPct", 6.0},
                                         {"SecondFloorIncPct", 10.0}, {"ThirdFloorIncPct", 20.0},
                                         {"AdditionalFloorIncPercent", 5.0}, {"WallHeightAdjForUpperFl", 1.2}}});
        // Type 2 has the area per unit and the upper-floor table switched on, and the same wall
        // height of 8 in both height fields.
        for (int level = 1; level <= 5; ++level)
            rows(y, "STCOSTR1.DB", {{{"Category", 1}, {"Type", 2}, {"Class", 1}, {"QualityLevel", level},
                                     {"AreaIsPerUnit", true}, {"UseUpperFloorTable", true}, {"BaseWallHeight", 8.0},
                                     {"BaseWallHeightSmall", 8.0}}});
        // Base costs: areas 1000 and 2000, qualities 1, 3 and 5.
        for (const char *table : {"STRUCOST.DB", "STRUCOS2.DB"}) {
            // Every cost in STRUCOS2.DB is 10 lower, so the result tells which table was read:
            // area 1000 at quality 3 costs 120 in STRUCOST.DB and 110 here.
            const double less = QLatin1String(table) == QLatin1String("STRUCOS2.DB") ? 10 : 0;
            for (int type : {1, 2})
                rows(y, table, {{{"Category", 1}, {"Type", type}, {"Class", 1}, {"Area", 1000.0}, {"QualityValue", 1.0}, {"Cost", 100 - less}},
                                {{"Category", 1}, {"Type", type}, {"Class", 1}, {"Area", 1000.0}, {"QualityValue", 3.0}, {"Cost", 120 - less}},
                                {{"Category", 1}, {"Type", type}, {"Class", 1}, {"Area", 1000.0}, {"QualityValue", 5.0}, {"Cost", 150 - less}},
                                {{"Category", 1}, {"Type", type}, {"Class", 1}, {"Area", 2000.0}, {"QualityValue", 1.0}, {"Cost", 90 - less}},
                                {{"Category", 1}, {"Type", type}, {"Class", 1}, {"Area", 2000.0}, {"QualityValue", 3.0}, {"Cost", 110 - less}},
                                {{"Category", 1}, {"Type", type}, {"Class", 1}, {"Area", 2000.0}, {"QualityValue", 5.0}, {"Cost", 140 - less}}});
        }
        // Class 2 has no second area to interpolate towards, no quality 5, and no rows in
        // STRUCOS2.DB.
        rows(y, "STRUCOST.DB", {{{"Category", 1}, {"Type", 1}, {"Class", 2}, {"Area", 1000.0}, {"QualityValue", 1.0}, {"Cost", 80.0}},
                                {{"Category", 1}, {"Type", 1}, {"Class", 2}, {"Area", 1000.0}, {"QualityValue", 3.0}, {"Cost", 90.0}}});
        // Filled for qualities 1 and 3 only, and with the same cost at both areas, so this cost
        // changes with quality but not with area.
        if (o.wallHeight2)
            rows(y, "STWALHT2.DB", {{{"Category", 1}, {"Type", 1}, {"Class", 1}, {"Area", 1000.0}, {"QualityValue", 1.0}, {"Cost", 1.0}},
                                    {{"Category", 1}, {"Type", 1}, {"Class", 1}, {"Area", 1000.0}, {"QualityValue", 3.0}, {"Cost", 2.0}},
                                    {{"Category", 1}, {"Type", 1}, {"Class", 1}, {"Area", 2000.0}, {"QualityValue", 1.0}, {"Cost", 1.0}},
                                    {{"Category", 1}, {"Type", 1}, {"Class", 1}, {"Area", 2000.0}, {"QualityValue", 3.0}, {"Cost", 2.0}}});
        // These rows carry neither class nor quality; the cost depends on the area alone, 2.0 at
        // 1000 and 3.0 at 2000.
        rows(y, "STWALHGT.DB", {{{"Category", 1}, {"Type", 1}, {"Area", 1000.0}, {"Cost", 2.0}},
                                {{"Category", 1}, {"Type", 1}, {"Area", 2000.0}, {"Cost", 3.0}}});
        // Components numbered 10, 20, 30 (not 0, 1, 2).
        rows(y, "STRUCOMP.DB", {{{"Category", 1}, {"Type", 1}, {"ComponentIndex", 10}, {"Description", QStringLiteral("Foundations")}},
                                {{"Category", 1}, {"Type", 1}, {"ComponentIndex", 20}, {"Description", QStringLiteral("Framing")}},
                                {{"Category", 1}, {"Type", 1}, {"ComponentIndex", 30}, {"Description", QStringLiteral("Roofing")}}});
        // The ratios add up to 0.2 + 0.5 + 0.3 = 1, so at qualities 1 and 3 the components share
        // out the whole cost. Without roofing, quality 5 below reaches only 0.7.
        for (int qi : {1, 3})
            rows(y, "STCMPRAT.DB", {{{"Category", 1}, {"Type", 1}, {"ComponentIndex", 10}, {"QualityIndex", qi}, {"CostRatio", 0.2}},
                                    {{"Category", 1}, {"Type", 1}, {"ComponentIndex", 20}, {"QualityIndex", qi}, {"CostRatio", 0.5}},
                                    {{"Category", 1}, {"Type", 1}, {"ComponentIndex", 30}, {"QualityIndex", qi}, {"CostRatio", 0.3}}});
        // Quality 5 lacks the roofing ratio.
        rows(y, "STCMPRAT.DB", {{{"Category", 1}, {"Type", 1}, {"ComponentIndex", 10}, {"QualityIndex", 5}, {"CostRatio", 0.2}},
                                {{"Category", 1}, {"Type", 1}, {"ComponentIndex", 20}, {"QualityIndex", 5}, {"CostRatio", 0.5}}});
        // Quality 5 has no heading, although the cost grid has costs for it.
        rows(y, "STCOMPHD.DB", {{{"Category", 1}, {"Type", 1}, {"QualityIndex", 3}, {"Description", QStringLiteral("Average 3")}},
                                {{"Category", 1}, {"Type", 1}, {"QualityIndex", 1}, {"Description", QStringLiteral("Economy")}}});
        // Only framing at quality 3 has a description; foundations and roofing have none.
        rows(y, "STRUQUAL.DB", {{{"Category", 1}, {"Type", 1}, {"ComponentIndex", 20}, {"QualityIndex", 3},
                                 {"Description", QStringLiteral("2x4 studs at 16 in.")}}});
        // DepreciationIndex 7 leads to the rows with CategoryIndex 7 in DEPTABLE.DB. It has
        // nothing to do with kKey, which is also 7.
        rows(y, "LIFEXP1.DB", {{{"Category", 1}, {"Type", 1}, {"QualityIndex", 3}, {"DepreciationIndex", 7}, {"LifeExpectancy", 50}}});
        // For a life of 50 years, age 10 is 90 percent good, which is 10 percent depreciation, and
        // age 15 falls between 90 and 75. The row for 60 years belongs to another life expectancy
        // and must not be mixed into that series.
        rows(y, "DEPTABLE.DB", {{{"CategoryIndex", 7}, {"LifeExpectancy", 50}, {"EconomicAge", 0}, {"PercentGood", 100.0}},
                                {{"CategoryIndex", 7}, {"LifeExpectancy", 50}, {"EconomicAge", 10}, {"PercentGood", 90.0}},
                                {{"CategoryIndex", 7}, {"LifeExpectancy", 50}, {"EconomicAge", 20}, {"PercentGood", 75.0}},
                                {{"CategoryIndex", 7}, {"LifeExpectancy", 60}, {"EconomicAge", 0}, {"PercentGood", 100.0}}});
        // Alpha comes first in the same state with 1.1, so a lookup by state alone would not give
        // Town's 1.0.
        rows(y, "SCITYMOD.DB", {{{"State", QStringLiteral("ST")}, {"City", QStringLiteral("Alpha")}, {"Area Modification Factor", 1.1}},
                                {{"State", QStringLiteral("ST")}, {"City", QStringLiteral("Town")}, {"Area Modification Factor", 1.0}}});
        if (o.zipFactors)
            rows(y, "szipmod.db", {{{"Zip", QStringLiteral("100")}, {"State", QStringLiteral("ST")}, {"City", QStringLiteral("Burg")}, {"Area Modification Factor", 0.9}},
                                   {{"Zip", QStringLiteral("101")}, {"State", QStringLiteral("ST")}, {"City", QStringLiteral("Town")}, {"Area Modification Factor", 1.0}}});
        // The catalogue: group 1 additions, group 2 built-ins, one item per strategy.
        rows(y, "STABGRP.DB", {{{"GroupIndex", 1}, {"Description", QStringLiteral("Porches")}},
                               {{"GroupIndex", 2}, {"Description", QStringLiteral("Equipment")}}});
        // Strategies that look up at a first dimension of 0 get a grid with that one first
        // dimension; the others a 2 x 2 grid (Dim1 100 / 200, Dim2 1 / 3).
        const char *strategies[] = {"% of Main", "Factor", "Unit Area", "Quality Area", "Sq. Ft. Area", "Each",
                                    "MF Bathroom", "Elevator", "Quality Cost", "Area Cost", "Unit Linear Ft.", "Bogus"};
        // The position in the list becomes the ItemIndex, from 0 for "% of Main" to 11 for
        // "Bogus". Add new strategies at the end, or the items after them change their numbers.
        for (int i = 0; i < int(std::size(strategies)); ++i) {
            // Every item gets a FactorText, whether or not its strategy uses a factor.
            rows(y, "STABITM.DB", {{{"GroupIndex", 1}, {"ItemIndex", i}, {"Description", QLatin1String(strategies[i])},
                                    {"Strategy", QLatin1String(strategies[i])}, {"FactorText", QStringLiteral("Pitch")}}});
            const QString s = QLatin1String(strategies[i]);
            // This strategy has its own first dimensions, 1 and 4, in place of 100 and 200. The
            // four values differ, so a result of 500 can only be the cell (4, 3).
            if (s == QLatin1String("MF Bathroom"))
                rows(y, "STABCOST.DB", {{{"GroupIndex", 1}, {"ItemIndex", i}, {"Dim1", 1.0}, {"Dim2", 1.0}, {"Value", 100.0}},
                                        {{"GroupIndex", 1}, {"ItemIndex", i}, {"Dim1", 1.0}, {"Dim2", 3.0}, {"Value", 200.0}},
                                        {{"GroupIndex", 1}, {"ItemIndex", i}, {"Dim1", 4.0}, {"Dim2", 1.0}, {"Value", 400.0}},
                                        {{"GroupIndex", 1}, {"ItemIndex", i}, {"Dim1", 4.0}, {"Dim2", 3.0}, {"Value", 500.0}}});
            else if (QStringList{QStringLiteral("Factor"), QStringLiteral("Quality Area"), QStringLiteral("Sq. Ft. Area"),
                                 QStringLiteral("Elevator"), QStringLiteral("Area Cost")}
                         .contains(s))
                rows(y, "STABCOST.DB", {{{"GroupIndex", 1}, {"ItemIndex", i}, {"Dim1", 100.0}, {"Dim2", 1.0}, {"Value", 10.0}},
                                        {{"GroupIndex", 1}, {"ItemIndex", i}, {"Dim1", 100.0}, {"Dim2", 3.0}, {"Value", 20.0}},
                                        {{"GroupIndex", 1}, {"ItemIndex", i}, {"Dim1", 200.0}, {"Dim2", 1.0}, {"Value", 30.0}},
                                        {{"GroupIndex", 1}, {"ItemIndex", i}, {"Dim1", 200.0}, {"Dim2", 3.0}, {"Value", 40.0}}});
            else
                rows(y, "STABCOST.DB", {{{"GroupIndex", 1}, {"ItemIndex", i}, {"Dim1", 0.0}, {"Dim2", 1.0}, {"Value", 10.0}},
                                        {{"GroupIndex", 1}, {"ItemIndex", i}, {"Dim1", 0.0}, {"Dim2", 3.0}, {"Value", 20.0}}});
        }
        // An item with a single first dimension.
        rows(y, "STABITM.DB", {{{"GroupIndex", 2}, {"ItemIndex", 0}, {"Description", QStringLiteral("Fireplace")},
                                {"Strategy", QStringLiteral("Each")}}});
        // The cost rises from 1000 at 1 to 3000 at 3 in the second dimension, far above the values
        // of group 1, so the two groups' totals are easy to tell apart.
        rows(y, "STABCOST.DB", {{{"GroupIndex", 2}, {"ItemIndex", 0}, {"Dim1", 0.0}, {"Dim2", 1.0}, {"Value", 1000.0}},
                                {{"GroupIndex", 2}, {"ItemIndex", 0}, {"Dim1", 0.0}, {"Dim2", 3.0}, {"Value", 3000.0}}});
        if (o.trades) {
            // Building (1, 1, 1) leads to trade index 4, whose two lines have fractions of 60 and
            // 40, together 100. The other buildings have no trades.
            rows(y, "TradeIdx.db", {{{"Category", 1}, {"Type", 1}, {"Class", 1}, {"TradeIndex", 4}}});
            rows(y, "TradeDat.db", {{{"TradeIndex", 4}, {"LineNumber", 1}, {"TradeDescription", QStringLiteral("Carpentry")}, {"TradeSpecifier", 6.0}, {"Fraction", 60.0}},
                                    {{"TradeIndex", 4}, {"LineNumber", 2}, {"TradeDescription", QStringLiteral("Roofing")}, {"TradeSpecifier", 7.0}, {"Fraction", 40.0}}});
        }
    }

    // Changes fields of the valuation row.
    void setValuation(Values v)
    {
        // The row must be in edit mode before a field is set; post then writes all the changes
        // together.
        values->edit();
        for (const auto &[name, value] : v)
            values->fieldByName(QLatin1String(name))->setValue(value);
        values->post();
    }

    // Floors are numbered from 1 in the order given: {1000, 500} makes floor 1 with 1000 and floor
    // 2 with 500. Each call begins at 1 again, so pass all the floors of a test in one call.
    void addFloors(std::initializer_list<double> areas)
    {
        orv::db::Table t(claimDir, QStringLiteral("SFLOOR.DB"));
        t.open();
        int n = 0;
        for (double a : areas)
            orv::test::addRow(t, {{"UniqueIdentifier", kKey}, {"FloorNumber", ++n}, {"FloorArea", a}});
    }

    // A reset and attached engine (the shared one).
    TVCostForm1 &engine()
    {
        // Created on first use and then shared. A second call in the same test resets the very
        // object that earlier references point to. The folder and the key are set after Reset, so
        // that they hold for the engine handed out.
        if (!VCostForm1)
            VCostForm1 = new TVCostForm1();
        VCostForm1->Reset();
        VCostForm1->SetDatabaseName(claimDir);
        VCostForm1->SetDatabasekey(kKey);
        return *VCostForm1;
    }

    QStringList shownTexts() const { return rec->texts(); }
};
