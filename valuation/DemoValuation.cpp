/*
 * Builds a small made-up cost-data year and a sample valuation that uses it. The first part makes
 * the tables that are absent, fills them from the constant lists and formulas below, and writes
 * the disclaimer text. The second part draws a key from the claim's counter, stores the building,
 * its floor and its additions under that key, links the estimate to it, and lets the engine price
 * the result. The sample names the year folder written by the first part, so the year has to be
 * there first. The engine reaches the open valuation and estimate tables through two global
 * pointers, which are set only while it works.
 */
#include "valuation/DemoValuation.h"

#include "estimate/EstimatingEnvironment.h"
#include "foundation/DataRoot.h"
#include "platform/core/Errors.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "valuation/CostDataTables.h"
#include "valuation/VCost1.h"

#include <QDir>
#include <QDate>
#include <QFile>

#include <cmath>

#include <initializer_list>
#include <utility>

namespace {

using Values = std::initializer_list<std::pair<const char *, QVariant>>;

// Appends rows to one table in one transaction.
class Rows {
public:
    // The table must already exist in the folder. It is opened before the batch begins, and all
    // rows added through this object belong to that one batch.
    Rows(const QString &folder, const char *table) : m_table(folder, QLatin1String(table))
    {
        m_table.open();
        m_table.beginBatch();
    }
    ~Rows()
    {
        // The commit happens when the object goes out of scope, so the blocks in writeYear decide
        // when each table is finished. Failures are held back here because an exception leaving a
        // destructor would end the program.
        orv::IgnoringFailures([this] { m_table.commitBatch(); });
    }
    // The names must be column names of the table's layout. Columns that are not listed are not
    // set, and the row is stored by the post at the end.
    void add(Values values)
    {
        m_table.append();
        for (const auto &[name, value] : values)
            m_table.fieldByName(QLatin1String(name))->setValue(value);
        m_table.post();
    }

private:
    orv::db::Table m_table;
};

// The three numbers together form the key of a class, and costFactor scales its whole cost grid.
struct BuildingClass {
    int category, type, cls;
    const char *description;
    double costFactor; // of the base grid
};
// writeYear derives special cases from these numbers: category 2 is priced per unit, and category
// 1 with type 2 gets the two-story settings. A row with other numbers gets neither.
constexpr BuildingClass kClasses[] = {
    {1, 1, 1, "All", 1.0},     // one story: trade breakdown
    {1, 2, 1, "Frame", 1.08},  // two story: wall heights by quality
    {1, 2, 2, "Masonry", 1.22},
    {2, 1, 1, "All", 0.92},    // apartments, priced per unit
};

// The assemblies are one text for each quality from 1 to 5, read as assemblies[q - 1], so all five
// must be given.
struct Component {
    int index;
    const char *name;
    double ratio;
    const char *assemblies[5];
};
// The ratios add up to 1: 0.10 + 0.22 + 0.12 + 0.14 + 0.26 + 0.16. Change one and another has to
// make up for it if the components are still to cover the whole cost.
constexpr Component kComponents[] = {
    {10, "Foundation", 0.10, {"Block piers, dirt crawl space", "Poured footings, block walls", "Poured concrete walls",
                              "Poured walls, waterproofed", "Engineered poured walls, drained"}},
    {20, "Framing", 0.22, {"2x4 studs at 24 in.", "2x4 studs at 16 in.", "2x6 studs at 16 in.",
                           "2x6 studs, engineered joists", "Engineered framing throughout"}},
    {30, "Roofing", 0.12, {"Roll roofing", "Three-tab shingles", "Architectural shingles", "Concrete tile",
                           "Slate or standing seam metal"}},
    {40, "Exterior Walls", 0.14, {"Hardboard siding", "Vinyl siding", "Fiber cement siding", "Brick veneer",
                                  "Stone veneer"}},
    {50, "Interior Finish", 0.26, {"Drywall, sheet vinyl, carpet", "Drywall, vinyl plank, carpet",
                                   "Drywall, hardwood in living areas", "Plaster, hardwood and tile",
                                   "Custom millwork, stone and hardwood"}},
    {60, "Mechanical", 0.16, {"Wall heater, basic plumbing", "Forced air, standard plumbing",
                              "Forced air with cooling", "Zoned heating and cooling", "Geothermal, zoned"}},
};
// Each text starts with one digit and a space. STQLDESC.DB is filled with those two characters cut
// off, so a new text must keep that form.
constexpr const char *kQualities[5] = {"1 Economy", "2 Fair", "3 Average", "4 Good", "5 Excellent"};

// Cost per square foot by area and quality before the class factor.
constexpr double kAreas[] = {600, 1200, 2000, 3200, 5000};
double baseCost(double area, int quality)
{
    const double byQuality[] = {78, 96, 118, 146, 182};
    const double scale = 1.0 + 0.18 * (1200.0 / (area + 600.0) - 0.5);
    return byQuality[quality - 1] * scale;
}

// One entry yields one STABITM.DB row and a STABCOST.DB row for each pair of dim1 and dim2 values.
// The two lists do not own their numbers; they stay valid because kItems is static.
struct Item {
    int group, item;
    const char *description, *strategy, *init, *factorText;
    // The value grid: Dim1 values x Dim2 values -> value(d1, d2).
    std::initializer_list<double> dim1, dim2;
    double base, perDim1, perDim2;
};
// Item numbers start again at 1 in each group. A list with one value, such as {0}, means that the
// price does not change along that axis.
const Item kItems[] = {
    {1, 1, "Wood deck", "Sq. Ft. Area", "ZERO", "", {100, 400, 800}, {1, 3, 5}, 14, -0.004, 3},
    {1, 2, "Covered porch", "% of Main", "ZERO", "", {0}, {1, 3, 5}, 0.35, 0, 0.05},
    {1, 3, "Porch roof", "Factor", "GROUND AREA", "Pitch", {100, 1000, 3000}, {1, 1.5, 2}, 6, -0.0005, 2},
    // Its factor is a height above grade, chosen from a list of heights.
    {1, 4, "Concrete deck", "Factor", "ZERO", "Height above grade (ft.)", {100, 400, 800}, {0, 2, 4}, 11, -0.002, 1.5},
    {2, 1, "Attached garage", "Quality Area", "ZERO", "", {200, 500, 900}, {1, 3, 5}, 38, -0.008, 6},
    {2, 2, "Carport", "Unit Area", "ZERO", "", {0}, {1, 3, 5}, 16, 0, 3},
    {2, 3, "Garage slab", "Area Cost", "ZERO", "", {100, 600, 1200}, {0}, 6, -0.001, 0},
    {3, 1, "Masonry fireplace", "Each", "ONE", "", {0}, {1, 3, 5}, 3800, 0, 1200},
    {3, 2, "Chimney flue", "Unit Linear Ft.", "ZERO", "", {0}, {1, 3, 5}, 85, 0, 25},
    {4, 1, "Built-in appliances", "Quality Cost", "ONE", "", {0}, {1, 3, 5}, 2400, 0, 900},
    {5, 1, "Passenger elevator", "Elevator", "ZERO", "", {12000}, {1}, 38000, 0, 0},
    {6, 1, "Apartment bathrooms", "MF Bathroom", "ZERO", "", {1, 10, 40}, {1, 3, 5}, 7200, -40, 1500},
};

// Rows are appended without looking for existing ones, so the tables to be filled are expected to
// be empty. Tables that no block below mentions, such as STABMITM.DB, are made but get no rows.
void writeYear(const QString &y)
{
    // The folder has to exist before MakeCostDataTable is called; mkpath also makes missing
    // parents and accepts a folder that is already there.
    QDir().mkpath(y);
    // MakeCostDataTable throws for a table that exists, so those are passed over.
    for (const TableSchema *s : CostDataSchemas())
        if (!orv::db::tableExists(y, QLatin1String(s->fileName)))
            MakeCostDataTable(y, QLatin1String(s->fileName));
    {
        Rows cat(y, "STRUCCAT.DB");
        cat.add({{"CategoryIndex", 1}, {"Order", 1}, {"Description", QStringLiteral("Residential")}});
        cat.add({{"CategoryIndex", 2}, {"Order", 2}, {"Description", QStringLiteral("Multi-Family")}});
        Rows type(y, "STRUTYPE.DB");
        type.add({{"CategoryIndex", 1}, {"TypeIndex", 1}, {"Order", 1}, {"Description", QStringLiteral("One Story")}});
        type.add({{"CategoryIndex", 1}, {"TypeIndex", 2}, {"Order", 2}, {"Description", QStringLiteral("Two Story")}});
        type.add({{"CategoryIndex", 2}, {"TypeIndex", 1}, {"Order", 1},
                  {"Description", QStringLiteral("Apartment Building (per unit)")}});
    }
    // These six tables are declared outside a block, so their batches stay open until writeYear
    // ends and are committed after those of the blocks below.
    Rows classes(y, "STRUCLAS.DB"), strategy(y, "STCOSTR1.DB"), cost(y, "STRUCOST.DB"), cost2(y, "STRUCOS2.DB"),
        wall2(y, "STWALHT2.DB"), qualityText(y, "STQLDESC.DB");
    for (const BuildingClass &c : kClasses) {
        classes.add({{"CategoryIndex", c.category}, {"TypeIndex", c.type}, {"ClassIndex", c.cls},
                     {"Description", QLatin1String(c.description)}});
        const bool perUnit = c.category == 2;
        const bool twoStory = c.category == 1 && c.type == 2;
        for (int level = 1; level <= 5; ++level) {
            // The five levels of a class get the same figures. Only a two-story class has floor
            // percentages other than zero, and they are negative, so the increase is in fact a
            // reduction.
            strategy.add({{"Category", c.category}, {"Type", c.type}, {"Class", c.cls}, {"QualityLevel", level},
                          {"AreaIsPerUnit", perUnit}, {"UseUpperFloorTable", perUnit},
                          {"SecondFloorIncPct", twoStory ? -6.0 : 0.0}, {"ThirdFloorIncPct", twoStory ? -4.0 : 0.0},
                          {"AdditionalFloorIncPercent", 3.0}, {"SmallIsLessThan_SqFt", 900.0},
                          {"BaseWallHeight", 8.0}, {"BaseWallHeightSmall", 7.5}, {"OutOfMetroDecPct", 4.0},
                          {"RepetitiveDecPct", 3.0}, {"AreaOnSlabDecPct", 5.0}, {"QualityIncPercent", 0.0},
                          {"UseWallHgtTable", twoStory}, {"WallHeightAdjForUpperFl", 1.0}});
            // mid(2) drops the digit and the space, turning "3 Average" into "Average". The
            // headings in STCOMPHD.DB keep the full text.
            qualityText.add({{"Category", c.category}, {"Type", c.type}, {"ClassIndex", c.cls}, {"QualityIndex", level},
                             {"Description", QLatin1String(kQualities[level - 1]).mid(2)}});
        }
        for (double area : kAreas)
            for (int q = 1; q <= 5; ++q) {
                // Multiplying by 100, rounding and dividing again keeps whole cents. For the Frame
                // class at 1200 square feet and quality 3, 121.54 * 1.08 = 131.2632 is stored as
                // 131.26.
                const double v = std::round(baseCost(area, q) * c.costFactor * 100) / 100;
                cost.add({{"Category", c.category}, {"Type", c.type}, {"Class", c.cls}, {"Area", area},
                          {"QualityValue", double(q)}, {"Cost", v}});
                // The second grid is 88 percent of the first, again in whole cents: v * 88 is
                // already the amount in cents, so 121.54 gives 10695.52, rounded to 10696 and
                // stored as 106.96.
                cost2.add({{"Category", c.category}, {"Type", c.type}, {"Class", c.cls}, {"Area", area},
                           {"QualityValue", double(q)}, {"Cost", std::round(v * 88) / 100}});
                // Only the two-story classes have UseWallHgtTable set, so only they need these
                // rows. The value depends on quality and not on area: quality 3 gives 1.2 + 1.05 =
                // 2.25.
                if (twoStory)
                    wall2.add({{"Category", c.category}, {"Type", c.type}, {"Class", c.cls}, {"Area", area},
                               {"QualityValue", double(q)}, {"Cost", 1.2 + 0.35 * q}});
            }
    }
    {
        Rows wall(y, "STWALHGT.DB");
        // The category and type pairs are written out and not taken from kClasses, which holds 1/2
        // twice. With no class in this key, the second pass would repeat the same keys. The value
        // falls from 2.48 at 600 square feet to 1.6 at 5000.
        for (const auto &[cat, type] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}})
            for (double area : kAreas)
                wall.add({{"Category", cat}, {"Type", type}, {"Area", area}, {"Cost", 2.6 - area / 5000.0}});
    }
    {
        Rows headings(y, "STCOMPHD.DB"), components(y, "STRUCOMP.DB"), ratios(y, "STCMPRAT.DB"),
            assemblies(y, "STRUQUAL.DB"), life(y, "LIFEXP1.DB");
        for (const auto &[cat, type] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}}) {
            for (int q = 1; q <= 5; ++q) {
                headings.add({{"Category", cat}, {"Type", type}, {"QualityIndex", q},
                              {"Description", QLatin1String(kQualities[q - 1])}});
                // Life runs from 45 years at quality 1 to 65 at quality 5. The DEPTABLE.DB loop
                // below covers just these lives under index 1, so a change here needs the same
                // change there.
                life.add({{"Category", cat}, {"Type", type}, {"QualityIndex", q}, {"DepreciationIndex", 1},
                          {"LifeExpectancy", 40 + 5 * q}});
            }
            for (const Component &c : kComponents) {
                components.add({{"Category", cat}, {"Type", type}, {"ComponentIndex", c.index},
                                {"Description", QLatin1String(c.name)}});
                for (int q = 1; q <= 5; ++q) {
                    ratios.add({{"Category", cat}, {"Type", type}, {"ComponentIndex", c.index}, {"QualityIndex", q},
                                {"CostRatio", c.ratio}});
                    assemblies.add({{"Category", cat}, {"Type", type}, {"ComponentIndex", c.index}, {"QualityIndex", q},
                                    {"Description", QLatin1String(c.assemblies[q - 1])}});
                }
            }
        }
    }
    {
        Rows dep(y, "DEPTABLE.DB");
        // Percent good falls in a straight line to 20 at the end of the life and stays there. With
        // a life of 55 and an age of 15, 100 - 15 * 80 / 55 = 78.18 is stored as 78; with a life
        // of 45, any age from 45 on gives 20.
        for (int lifeYears = 45; lifeYears <= 65; lifeYears += 5)
            for (int age = 0; age <= 80; age += 5)
                dep.add({{"CategoryIndex", 1}, {"LifeExpectancy", lifeYears}, {"EconomicAge", age},
                         {"PercentGood", std::max(20.0, std::round(100.0 - age * 80.0 / lifeYears))}});
    }
    {
        Rows states(y, "STATES.DB"), cities(y, "SCITYMOD.DB"), zips(y, "szipmod.db");
        const struct {
            const char *state, *name, *city, *zip;
            double factor;
        } places[] = {{"CA", "California", "Sacramento", "958", 1.14}, {"CA", "California", "Fresno", "937", 1.06},
                      {"TX", "Texas", "Austin", "787", 0.91},          {"TX", "Texas", "Dallas", "752", 0.93},
                      {"OH", "Ohio", "Columbus", "432", 0.97},         {"FL", "Florida", "Tampa", "336", 0.94},
                      // The sample claim's state, so that a new valuation on it has its factor.
                      {"IL", "Illinois", "Springfield", "627", 1.02},  {"IL", "Illinois", "Chicago", "606", 1.12}};
        QString lastState;
        for (const auto &p : places) {
            // STATES.DB holds a state once, while the list has one entry per city. Only the
            // previous state is compared, so entries of one state must stand next to each other.
            if (lastState != QLatin1String(p.state))
                states.add({{"STATE", QLatin1String(p.state)}, {"Name", QLatin1String(p.name)}});
            lastState = QLatin1String(p.state);
            cities.add({{"State", QLatin1String(p.state)}, {"City", QLatin1String(p.city)},
                        {"Area Modification Factor", p.factor}});
            // The city's factor is repeated under its zip prefix, so both tables agree. The
            // sample's zip 95814 begins with 958, the Sacramento entry.
            zips.add({{"Zip", QLatin1String(p.zip)}, {"State", QLatin1String(p.state)}, {"City", QLatin1String(p.city)},
                      {"Area Modification Factor", p.factor}});
        }
    }
    {
        Rows groups(y, "STABGRP.DB"), kinds(y, "STABTYPE.DB"), items(y, "STABITM.DB"), grid(y, "STABCOST.DB");
        const struct {
            int group;
            const char *name;
            int kind;
        } groupList[] = {{1, "Porches and Decks", 1}, {2, "Garages and Carports", 1}, {3, "Fireplaces", 2},
                         {4, "Appliances", 2},        {5, "Elevators", 2},           {6, "Plumbing", 2}};
        for (const auto &g : groupList) {
            groups.add({{"GroupIndex", g.group}, {"Order", g.group}, {"Description", QLatin1String(g.name)}});
            // Each group is entered for all three category and type pairs with the same kind, so a
            // group is additions everywhere or built-ins everywhere.
            for (const auto &[cat, type] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}})
                kinds.add({{"Category", cat}, {"Type", type}, {"GroupIndex", g.group}, {"AddonBuiltinType", g.kind}});
        }
        // The counter runs on across groups and does not restart: the first item of group 2 gets
        // 5. That is enough, since the items are indexed by group first.
        int order = 0;
        for (const Item &i : kItems) {
            items.add({{"GroupIndex", i.group}, {"ItemIndex", i.item}, {"Order", ++order},
                       {"Description", QLatin1String(i.description)}, {"Strategy", QLatin1String(i.strategy)},
                       {"Initialization", QLatin1String(i.init)}, {"FactorText", QLatin1String(i.factorText)}});
            // The value is base + perDim1 * d1 + perDim2 * (d2 - 1), rounded to four decimals, so
            // base belongs to a d2 of 1. The wood deck at 400 and 3 gives 14 - 1.6 + 6 = 18.4. A
            // d2 of 0 takes one step off: the concrete deck at 100 and 0 gives 11 - 0.2 - 1.5 =
            // 9.3.
            for (double d1 : i.dim1)
                for (double d2 : i.dim2)
                    grid.add({{"GroupIndex", i.group}, {"ItemIndex", i.item}, {"Dim1", d1}, {"Dim2", d2},
                              {"Value", std::round((i.base + i.perDim1 * d1 + i.perDim2 * (d2 - 1)) * 10000) / 10000}});
        }
    }
    {
        Rows index(y, "TradeIdx.db"), trades(y, "TradeDat.db");
        // Only class 1/1/1 is given a trade breakdown; the other classes have no row here.
        index.add({{"Category", 1}, {"Type", 1}, {"Class", 1}, {"TradeIndex", 1}});
        const struct {
            const char *trade;
            double specifier, fraction;
        } tradeList[] = {{"Site work and foundation", 2.0, 10}, {"Rough carpentry", 6.0, 22}, {"Roofing", 7.0, 12},
                         {"Exterior finish", 9.0, 14},          {"Interior finish", 12.0, 26}, {"Mechanical", 15.0, 16}};
        int line = 0;
        // The fractions are percentages that add up to 100, unlike the component ratios, which add
        // up to 1. Each line gets the next number because TradeIndex and LineNumber form the key.
        for (const auto &t : tradeList)
            trades.add({{"TradeIndex", 1}, {"LineNumber", ++line}, {"TradeDescription", QLatin1String(t.trade)},
                        {"TradeSpecifier", t.specifier}, {"Fraction", t.fraction}});
    }
}

// Points the data-root alias at `dataRoot` while the engine works, as the program has it.
// Draws the claim's next valuation number (the claim counter of valuations).
int nextValuationKey(const QString &claimFolder)
{
    orv::db::Table counters(claimFolder, QStringLiteral("Autoincs.db"));
    counters.open();
    // The counters are read from the first row, so the table must have one. The raised number is
    // posted before it is returned, so the next call draws a different one.
    counters.first();
    counters.edit();
    const int key = counters.fieldByName(QStringLiteral("Auto8"))->asInteger() + 1;
    counters.fieldByName(QStringLiteral("Auto8"))->setAsInteger(key);
    counters.post();
    return key;
}

} // namespace

void WriteDemoValuationYear(const QString &dataRoot)
{
    writeYear(QDir(dataRoot).filePath(QLatin1String(kDemoValuationYear)));
    QFile disclaimer(QDir(dataRoot).filePath(QStringLiteral("disclmyy.txt")));
    // An existing text is overwritten. If opening fails, the write is not tried, and either
    // failure leads to the same exception. The %s goes into the file as it stands, as write does
    // no formatting.
    if (!disclaimer.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || disclaimer.write("This valuation estimates the cost to rebuild the building new, at the prices of the %s "
                            "cost data, in the quality and the size described. It is an estimate for insurance "
                            "purposes only and no appraisal of market value: land, site improvements, permits and "
                            "demolition are not included. Figures of the demonstration data are made up.")
               < 0)
        throw orv::EFileError(QStringLiteral("The valuation disclaimer could not be written: ") + disclaimer.fileName());
}

int AddDemoValuation(const QString &dataRoot, const QString &claimFolder, int estimateId)
{
    // Declared first, so the alias is undone last, after the engine and all tables of this
    // function are gone.
    const ScopedDataRootAlias alias(dataRoot);
    const int key = nextValuationKey(claimFolder);
    orv::db::Table values(claimFolder, QStringLiteral("Value.db"));
    values.open();
    values.append();
    // The numbers and the descriptions beside them repeat rows of the demonstration year: category
    // 1, type 1 and class 1 are Residential, One Story and All. Change a number and its
    // description has to follow.
    const Values fields = {
        {"UniqueTransaction", key},
        {"Description", QStringLiteral("Sample Dwelling")},
        {"DataYear", QLatin1String(kDemoValuationYear)},
        {"Date of Appraisal", QDate(2026, 3, 12)},
        {"Owner First Name", QStringLiteral("Sample")},
        {"Owner Last Name", QStringLiteral("(demonstration data)")},
        {"Property Street", QStringLiteral("100 Example Avenue")},
        {"Property City", QStringLiteral("Sacramento")},
        {"Property State", QStringLiteral("CA")},
        {"Property Zip", QStringLiteral("95814")},
        {"BuildingNearestCity", QStringLiteral("Sacramento")},
        {"Category", 1},
        {"Type", 1},
        {"Class", 1},
        {"CategoryDescription", QStringLiteral("Residential")},
        {"TypeDescription", QStringLiteral("One Story")},
        {"ClassDescription", QStringLiteral("All")},
        {"QualityIndex", 3},
        {"QualityDescription", QStringLiteral("3 Average")},
        {"Building Area", 1850.0},
        {"Building Units", 1},
        {"Building Stories", 1},
        {"Building Story Height", 8.0},
        {"Building Year Built", 1998},
        {"Building Economic Age", 15},
        {"NewCategoryTypeClass", false},
    };
    for (const auto &[name, value] : fields)
        values.fieldByName(QLatin1String(name))->setValue(value);
    values.post();
    {
        // The single floor has the same 1850 square feet as Building Area above, so the two agree.
        // Both tables of this block go out of scope before the engine starts.
        orv::db::Table floors(claimFolder, QStringLiteral("SFLOOR.DB"));
        floors.open();
        floors.append();
        floors.fieldByName(QStringLiteral("UniqueIdentifier"))->setAsInteger(key);
        floors.fieldByName(QStringLiteral("FloorNumber"))->setAsInteger(1);
        floors.fieldByName(QStringLiteral("FloorArea"))->setAsFloat(1850);
        floors.post();
        orv::db::Table addons(claimFolder, QStringLiteral("STADDON.DB"));
        addons.open();
        // The kinds match STABTYPE.DB: groups 1 and 2 are additions (1), groups 3 and 4 built-ins
        // (2). A dimension need not be a grid point: the deck's 320 lies between the grid values
        // 100 and 400.
        const struct {
            int kind, group, item;
            const char *description;
            double quantity, dim1, dim2;
        } rows[] = {{1, 1, 1, "Rear wood deck", 1, 320, 3},
                    {1, 2, 1, "Attached two-car garage", 1, 480, 3},
                    {2, 3, 1, "Living room fireplace", 1, 1, 3},
                    {2, 4, 1, "Kitchen appliances", 1, 1, 3}};
        for (const auto &r : rows) {
            addons.append();
            addons.fieldByName(QStringLiteral("DBKey"))->setAsInteger(key);
            addons.fieldByName(QStringLiteral("AddonBuiltinType"))->setAsInteger(r.kind);
            addons.fieldByName(QStringLiteral("GroupIndex"))->setAsInteger(r.group);
            addons.fieldByName(QStringLiteral("ItemIndex"))->setAsInteger(r.item);
            addons.fieldByName(QStringLiteral("Description"))->setAsString(QLatin1String(r.description));
            addons.fieldByName(QStringLiteral("Quantity"))->setAsFloat(r.quantity);
            addons.fieldByName(QStringLiteral("Dim1"))->setAsFloat(r.dim1);
            addons.fieldByName(QStringLiteral("Dim2"))->setAsFloat(r.dim2);
            addons.post();
            // Numbered as the wizard numbers its rows: the newest first in its lists.
            addons.edit();
            // UniqueIndex is not set by this function but read back from the stored row, which is
            // why the row is posted first and then edited. The minus sign turns the sequence
            // round: -7 sorts before -6.
            addons.fieldByName(QStringLiteral("InverseIndex"))
                ->setAsInteger(-addons.fieldByName(QStringLiteral("UniqueIndex"))->asInteger());
            addons.post();
        }
    }
    orv::db::Table estimates(claimFolder, QStringLiteral("Estimate.db"));
    estimates.open();
    // locate also moves the table to the estimate's row. The edit below and the engine, which is
    // handed this same table object, work from that position.
    if (!estimates.locate(QStringLiteral("UniqueTransaction"), {estimateId}))
        throw orv::EDatabaseError(QStringLiteral("The demonstration claim has no building estimate."));
    estimates.edit();
    estimates.fieldByName(QStringLiteral("VID1"))->setAsInteger(key);
    estimates.post();

    // Priced as the valuation screens price it; freeing the engine writes the totals into
    // the valuation and the estimate.
    orv::db::Table *const previousValues = ValueTable, *const previousEstimates = EstimateTable;
    // The globals now point to local variables of this function, so each way out must put the
    // earlier pointers back, or they would point to tables that no longer exist.
    ValueTable = &values;
    EstimateTable = &estimates;
    try {
        // The engine lives inside the try block, so it is freed before the pointers are restored,
        // both on success and when an exception is caught. Declared outside, it would write its
        // totals after the tables had been taken away.
        VCostEngineUse engine;
        engine->Reset();
        // The folder and the key tell the engine which valuation it works on, so both are given
        // before the calls that create and price it.
        engine->SetDatabaseName(claimFolder);
        engine->SetDatabasekey(key);
        engine->CreateNewValuation(3, false);
        engine->UpdateDepreciation();
        engine->UpdateAll();
    } catch (...) {
        ValueTable = previousValues;
        EstimateTable = previousEstimates;
        // The exception goes on to the caller; it is caught only to put the pointers back.
        throw;
    }
    ValueTable = previousValues;
    EstimateTable = previousEstimates;
    return key;
}
