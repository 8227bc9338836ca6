/*
 * Checks the translation between the desktop claim tables and the handheld's dBASE tables. The
 * first tests take the building blocks alone: date text, packed trade codes, database ids, last
 * used ids, and the location basis with its factors. The fixture tests then send whole rows to the
 * handheld and fetch them back. A map fills the current record of a dataset that the caller has
 * already put into append or edit state, and the caller posts it afterwards. Ids are not carried
 * over as they stand: the caller passes the new ones in, and the tests use different numbers on
 * each side to show which one was stored.
 */
#include "handheld/tests/HandheldTestSupport.h"

#include "handheld/HandheldClaimMaps.h"
#include "handheld/HandheldTables.h"

#include "estimate/tests/CostDbFixture.h"
#include "estimate/tests/EstimateTestTables.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "foundation/Schemas.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/dbase/DbfDataSet.h"

#include <QLocale>

using namespace orv::handheldtest;
using orv::test::appendRow;
using orv::test::FieldValues;
using orv::test::TempDir;

TEST(HandheldDates, TravelAsMonthDayYearWhateverTheLocale)
{
    // Keeps the default locale so the last line can restore it; it is global to the process and
    // would reach later tests.
    const QLocale old;
    // German writes dates with dots and the day first, so any use of the default locale would show
    // in the results.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(HandheldDateText(QDate(2024, 3, 4)), QStringLiteral("03/04/2024"));
    // One-digit parts and outer blanks are accepted. Month 13, 30 February, year-first and dotted
    // dates and an empty text are refused.
    struct Case {
        const char *text;
        QDate date;
    } cases[] = {
        {"03/04/2024", QDate(2024, 3, 4)}, {"3/4/2024", QDate(2024, 3, 4)}, {" 12/31/1999 ", QDate(1999, 12, 31)},
        {"13/01/2024", QDate()},           {"02/30/2024", QDate()},         {"2024-03-04", QDate()},
        {"04.03.2024", QDate()},           {"", QDate()},
    };
    for (const Case &c : cases) {
        // An invalid QDate in the table stands for a text that must throw, not for a returned
        // empty date.
        if (c.date.isValid())
            EXPECT_EQ(HandheldTextDate(QLatin1String(c.text)), c.date) << c.text;
        else
            EXPECT_THROW(HandheldTextDate(QLatin1String(c.text)), orv::EConvertError) << c.text;
    }
    QLocale::setDefault(old);
}

TEST(HandheldCodes, TradeAndSubtradeCarryTheDatabaseId)
{
    // The trade code is database * 256 + trade, so database 2 and trade 3 give 515. The subtrade
    // code is database * 2^24 + trade * 2^16 + subtrade, so 2, 3, 7 give 33554432 + 196608 + 7 =
    // 33751047. With database 0 the trade code is the plain trade number.
    struct Case {
        int db, trade, subtrade;
        // 64 bits wide, because a database id of 128 shifted by 24 bits would already pass the
        // range of a 32-bit int.
        qint64 tradeCode, subtradeCode;
    } cases[] = {
        {2, 3, 7, 515, 2 * (qint64(1) << 24) + 3 * (1 << 16) + 7},
        {0, 24, 24, 24, 24 * (1 << 16) + 24},
        {5, 0, 0, 5 * 256, 5 * (qint64(1) << 24)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(HandheldTradeCode(c.db, c.trade), c.tradeCode);
        EXPECT_EQ(HandheldSubTradeCode(c.db, c.trade, c.subtrade), c.subtradeCode);
    }
}

TEST(HandheldCodes, TheDatabaseIdComesFromTheListOfDatabases)
{
    TempDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // The folder has no list of databases yet, and that gives 0 without an error.
    EXPECT_EQ(HandheldDatabaseID(folder, QStringLiteral("Any")), 0);
    ASSERT_TRUE(WriteHandheldTable(folder, DBNamesTable(),
                                   {{QStringLiteral("First"), 0, 1}, {QStringLiteral("Second"), 2, 1}, {QStringLiteral("Third"), 1, 2}},
                                   QString()));
    // Second is in position 1 but has id 2, so the id must be read from the row and not counted.
    EXPECT_EQ(HandheldDatabaseID(folder, QStringLiteral("Second")), 2);
    EXPECT_EQ(HandheldDatabaseID(folder, QStringLiteral("Third")), 1);
    // Names are compared with their case. A miss gives 0, which is also the real id of First, so a
    // caller cannot tell the two apart by the result.
    EXPECT_EQ(HandheldDatabaseID(folder, QStringLiteral("second")), 0);
    EXPECT_EQ(HandheldDatabaseID(folder, QStringLiteral("Missing")), 0);
}

TEST(HandheldNumbering, StartsFromTheHighestIdOfEachLocalTable)
{
    TempDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(MakeEmptyClaimTables(folder));
    // Tables without rows count as a highest id of 0, so numbering can start at 1.
    EXPECT_EQ(ReadHandheldLastIDs(folder), HandheldLastIDs{});

    // Appends rows that carry nothing but an id. The table object ends with the lambda, before the
    // ids are read from the files.
    const auto addIds = [&](const HandheldTableLayout &layout, std::initializer_list<int> ids) {
        orv::dbase::DbfTable table(layout.tablePath(folder), orv::dbase::DbfTable::Mode::ReadWrite);
        for (const int id : ids) {
            // One value for each field of the layout; the untouched ones stay invalid QVariants,
            // and the id goes into the first column.
            std::vector<QVariant> row(size_t(layout.fields.size()));
            row[0] = id;
            table.append(row);
        }
    };
    // The highest id is in the middle, so taking the last row or counting rows would give a wrong
    // answer.
    addIds(ClaimsTable(), {3, 9, 5});
    addIds(EstimatesTable(), {1});
    addIds(AreasTable(), {12, 4});
    addIds(RepairTrxTable(), {700});
    // The fourth number stays 0 because its table received no rows.
    EXPECT_EQ(ReadHandheldLastIDs(folder), (HandheldLastIDs{9, 1, 12, 0, 700}));
}

TEST(HandheldBasis, TheDesktopBasisBecomesTheHandheldsPair)
{
    // A basis of the form "zip (city, state)" is split into state and zip. The default and an
    // empty basis become XX with 0, the user's own factors YY with 0. "Atlanta" fits none of these
    // and gives no pair, so the caller has nothing to write.
    struct Case {
        const char *basis;
        const char *state; // nullptr: nothing written
        const char *zip;
    } cases[] = {
        {"30301 (ATLANTA, GA)", "GA", "30301"}, {"303 (ATLANTA, GA)", "GA", "303"}, {"SYSTEM DEFAULT", "XX", "0"},
        {"", "XX", "0"},                        {"User Override", "YY", "0"},      {"Atlanta", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        const auto pair = HandheldBasisOf(QLatin1String(c.basis));
        // Fatal, so a missing or unexpected pair ends the test before the values are compared.
        ASSERT_EQ(pair.has_value(), c.state != nullptr) << c.basis;
        if (pair) {
            EXPECT_EQ(pair->LocState, QLatin1String(c.state)) << c.basis;
            EXPECT_EQ(pair->LocZip3, QLatin1String(c.zip)) << c.basis;
        }
    }
}

namespace {

// Adds a Georgia row to a location table. Labor is fixed at 0.954, which is not a whole
// percentage, so the factor tests also cover rounding: it comes out as 95.
void addFactorRow(const QString &folder, const char *table, const char *zip, const char *city, double material)
{
    orv::db::Table t(folder, QLatin1String(table));
    t.open();
    appendRow(t, {{"State", "Georgia"}, {"City", city}, {"StateAbb", "GA"}, {"Zip", zip}, {"Material", material},
                  {"Labor", 0.954}, {"Equipment", 1.0}, {"Average", 1.0}});
}

} // namespace

TEST(HandheldBasis, TheHandheldsPairBecomesTheDesktopFactors)
{
    TempDir dir;
    const QString gmt = dir.path();
    orv::test::makeClaimTable(gmt, "LOCFACS.DB", SchemaGroup::Gmt);
    addFactorRow(gmt, "LOCFACS.DB", "303", "ATLANTA", 1.1);
    // Same zip again with another factor: the first matching row has to win, or the material
    // factor below would be 200 instead of 110.
    addFactorRow(gmt, "LOCFACS.DB", "303", "SECOND ROW", 2.0);

    const DesktopFactors system{100, 100, 100, QStringLiteral("SYSTEM DEFAULT")};
    // The table stores factors as multipliers and the desktop as whole percentages: 1.1 becomes
    // 110 and 0.954 becomes 95. XX or an empty state gives 100 throughout, YY takes the three
    // numbers passed in, and a state with a zip is looked up. An unknown zip gives nothing.
    struct Case {
        const char *state, *zip;
        QString folder;
        std::optional<DesktopFactors> factors;
    } cases[] = {
        {"XX", "0", gmt, system},
        {"", "", gmt, system},
        {"YY", "0", gmt, DesktopFactors{80, 90, 70, QStringLiteral("User Override")}},
        {"GA", "303", gmt, DesktopFactors{110, 95, 100, QStringLiteral("303 (ATLANTA, GA)")}},
        {"GA", "30301", gmt, std::nullopt},
        {"XX", "0", QString(), std::nullopt}, // database or GMT not registered
    };
    // 80, 90 and 70 are passed in each case but may show up only for YY; elsewhere they would mean
    // that the handheld's numbers were wrongly kept.
    for (const Case &c : cases)
        EXPECT_EQ(DesktopFactorsOf(QLatin1String(c.state), QLatin1String(c.zip), 80, 90, 70, c.folder), c.factors)
            << c.state << " " << c.zip;

    // The five-digit table is used when the GMT holds one.
    orv::db::makeEmptyCopy(gmt, QStringLiteral("LOCFACS.DB"), gmt, QStringLiteral("locfacs5.db"));
    addFactorRow(gmt, "locfacs5.db", "30301", "ATLANTA", 1.05);
    EXPECT_EQ(DesktopFactorsOf(QStringLiteral("GA"), QStringLiteral("30301"), 0, 0, 0, gmt),
              (DesktopFactors{105, 95, 100, QStringLiteral("30301 (ATLANTA, GA)")}));
    // LOCFACS.DB still has 303, yet it is not found: once the five-digit table exists there is no
    // falling back to the other.
    EXPECT_EQ(DesktopFactorsOf(QStringLiteral("GA"), QStringLiteral("303"), 0, 0, 0, gmt), std::nullopt);
}

// ---------------------------------------------------------------- the maps

namespace {

// Gives each test an empty desktop claim folder and a handheld folder with its empty tables.
// Desktop tables are made when a test asks for them, and only tests that call registerDatabase
// have a registry.
class HandheldMapsTest : public ::testing::Test {
protected:
    TempDir dir;
    QString claim, hhFolder;
    // Stays empty unless registerDatabase fills it; the global DBRegistry then points into it.
    std::unique_ptr<TKVWDBRegistry> registry;

    void SetUp() override
    {
        claim = dir.file(QStringLiteral("claim"));
        QDir().mkpath(claim);
        hhFolder = dir.file(QStringLiteral("hh/"));
        QDir().mkpath(hhFolder);
        // A fatal failure in SetUp keeps googletest from running the test body, so no test works
        // on missing tables.
        ASSERT_TRUE(MakeEmptyClaimTables(hhFolder));
    }
    // Runs before the members are destroyed, so the global never points at a registry that is
    // gone.
    void TearDown() override { DBRegistry = nullptr; }

    // Opens a desktop table of the claim by file name and hands it to the caller, who keeps it
    // open as long as the pointer lives.
    std::unique_ptr<orv::db::Table> desktop(const char *name)
    {
        auto t = std::make_unique<orv::db::Table>();
        orv::test::openClaimTable(*t, claim, name);
        return t;
    }
    // Opens one of the tables SetUp created. The path comes from the layout, so test and maps
    // agree on the file name.
    std::unique_ptr<orv::dbase::DbfDataSet> handheld(const HandheldTableLayout &layout)
    {
        auto t = std::make_unique<orv::dbase::DbfDataSet>(layout.tablePath(hhFolder));
        t->open();
        return t;
    }
    // A registered database "Homes" with the GMT "Prices" whose location table has the zip 303.
    void registerDatabase()
    {
        const QString db = orv::test::makeCostDatabase(dir.path(), QStringLiteral("db.4"), QStringLiteral("Homes"), {}, {}, {});
        addFactorRow(QDir(db).filePath(QStringLiteral("gmt.0")), "LOCFACS.DB", "303", "ATLANTA", 1.1);
        // Built after the database folder is complete, since the registry reads the folders when
        // it is constructed.
        registry = std::make_unique<TKVWDBRegistry>(dir.path(), QString(), QString(), QString(), QString());
        DBRegistry = registry.get();
    }
};

} // namespace

TEST_F(HandheldMapsTest, AClaimGoesToTheHandheldAndComesBack)
{
    auto claims = desktop("Claims.db");
    appendRow(*claims, {{"ClaimId", 41},
                        {"UserID", 3},
                        {"ClaimNumber", "CL-1"},
                        {"UsersClaimName", "Mine"},
                        {"PolicyNumber", "P-9"},
                        {"TypeOfLoss", "Wind"},
                        {"LStreet", "1 Main St"},
                        {"LState", "GA"},
                        {"DateOfLoss", QDate(2024, 3, 4)},
                        {"Primary Ins Last Name", "Smith"},
                        {"Primary Ins Fax", "555-1234"}});
    auto hh = handheld(ClaimsTable());
    // The row must be in append state before the map writes to it; the map itself does not post.
    hh->append();
    ClaimToHandheld(*claims, *hh, 17);
    hh->post();
    EXPECT_EQ(hh->fieldByName(QStringLiteral("CLAIMID"))->asInteger(), 17);
    // Where a new claim starts: the drawer is set by the map, as the desktop row has no value for
    // it.
    EXPECT_EQ(hh->fieldByName(QStringLiteral("BOXID"))->asInteger(), -200);
    EXPECT_EQ(hh->fieldByName(QStringLiteral("VERSION"))->asInteger(), 0);
    // The desktop's own id travels along next to the new handheld id 17, so the row can be matched
    // to claim 41 later.
    EXPECT_EQ(hh->fieldByName(QStringLiteral("KVACLAIM"))->asInteger(), 41);
    EXPECT_EQ(hh->fieldByName(QStringLiteral("USERID"))->asInteger(), 3);
    EXPECT_EQ(hh->fieldByName(QStringLiteral("LDATE"))->asString(), QStringLiteral("03/04/2024"));
    EXPECT_EQ(hh->fieldByName(QStringLiteral("PFAX"))->asString(), QStringLiteral("555-1234"));

    // Sent again, the row keeps its id and drawer.
    hh->edit();
    hh->fieldByName(QStringLiteral("BOXID"))->setAsInteger(-600);
    // The row is in edit state and 0 is passed as the id. Neither that 0 nor the starting drawer
    // may overwrite what the row has, or a claim filed elsewhere on the handheld would move.
    ClaimToHandheld(*claims, *hh, 0);
    hh->post();
    EXPECT_EQ(hh->fieldByName(QStringLiteral("CLAIMID"))->asInteger(), 17);
    EXPECT_EQ(hh->fieldByName(QStringLiteral("BOXID"))->asInteger(), -600);

    hh->edit();
    // A one-digit day, as a user may type it, has to be understood on the way back.
    hh->fieldByName(QStringLiteral("LDATE"))->setAsString(QStringLiteral("12/1/2023"));
    hh->fieldByName(QStringLiteral("PLASTNM"))->setAsString(QStringLiteral("Jones"));
    hh->post();
    claims->append();
    // Goes into a new desktop row, so the values checked below can only have come from the
    // handheld.
    ClaimFromHandheld(*hh, *claims);
    claims->post();
    EXPECT_EQ(claims->fieldByName(QStringLiteral("DateOfLoss"))->asDate(), QDate(2023, 12, 1));
    EXPECT_EQ(claims->fieldByName(QStringLiteral("Primary Ins Last Name"))->asString(), QStringLiteral("Jones"));
    EXPECT_EQ(claims->fieldByName(QStringLiteral("ClaimNumber"))->asString(), QStringLiteral("CL-1"));
    EXPECT_EQ(claims->fieldByName(QStringLiteral("UserID"))->asInteger(), 3);

    // A date of loss that is no month/day/year date, or none, stops the claim.
    for (const char *date : {"2023-12-01", ""}) {
        hh->edit();
        hh->fieldByName(QStringLiteral("LDATE"))->setAsString(QLatin1String(date));
        hh->post();
        claims->edit();
        EXPECT_THROW(ClaimFromHandheld(*hh, *claims), orv::EConvertError) << date;
        // Throws away what the map may have written before it failed, so the next date starts from
        // the stored row.
        claims->cancel();
    }
}

TEST_F(HandheldMapsTest, AnEstimateGoesToTheHandheldAndComesBackWithItsFactors)
{
    // The factors can only be looked up when the registry knows the database and GMT named in the
    // estimate.
    registerDatabase();
    auto estimates = desktop("Estimate.db");
    appendRow(*estimates, {{"UniqueTransaction", 5}, {"EstimateType", 2}, {"Description", "Main house"},
                           {"DatabaseName", "Homes"}, {"GMTName", "Prices"}, {"Age", 12.0}, {"EconomicAge", 40.0},
                           {"RoofAge", 3.0}, {"LFBasis", "303 (ATLANTA, GA)"}, {"LFMaterial", 110.0}, {"LFLabor", 95.0},
                           {"LFEquipment", 100.0}});
    auto hh = handheld(EstimatesTable());
    hh->append();
    // 8 is the new handheld id of the estimate and 17 the handheld id of its claim; the desktop id
    // 5 is not used for either.
    EstimateToHandheld(*estimates, *hh, 8, 17);
    hh->post();
    const auto text = [&](const char *f) { return hh->fieldByName(QLatin1String(f))->asString(); };
    EXPECT_EQ(hh->fieldByName(QStringLiteral("ID"))->asInteger(), 8);
    EXPECT_EQ(hh->fieldByName(QStringLiteral("CLAIMID"))->asInteger(), 17);
    EXPECT_EQ(hh->fieldByName(QStringLiteral("TYPE"))->asInteger(), 2);
    EXPECT_EQ(text("REPAIRDB"), QStringLiteral("Homes"));
    // The desktop has one basis text, "303 (ATLANTA, GA)", while the handheld has two fields, so
    // the text is split.
    EXPECT_EQ(text("LOCSTATE"), QStringLiteral("GA"));
    EXPECT_EQ(text("LOCZIP3"), QStringLiteral("303"));
    EXPECT_EQ(text("EDATE"), HandheldDateText(QDate::currentDate())); // no date of estimate
    EXPECT_DOUBLE_EQ(hh->fieldByName(QStringLiteral("LFMAT"))->asFloat(), 110);

    // An empty desktop description is filled with the name of the estimate's kind, and one with
    // text is replaced by the handheld's "Main house". The factors follow the state: XX gives 100
    // although the handheld sent 50, YY takes the handheld's 85, and GA finds 1.1 for zip 303 and
    // gives 110.
    struct Case {
        const char *what;
        const char *description; // the desktop row's before the map
        const char *locState;
        double lfMat;
        const char *gmt;
        const char *wantDescription;
        double wantMaterial;
        const char *wantBasis;
    } cases[] = {
        {"an existing estimate takes its kind's name", "", "XX", 50, "Prices", "Building Estimate", 100, "SYSTEM DEFAULT"},
        {"a new estimate takes the handheld's", "Building Estimate", "YY", 85, "Prices", "Main house", 85, "User Override"},
        {"the zip's row", "x", "GA", 0, "Prices", "Main house", 110, "303 (ATLANTA, GA)"},
        {"an unregistered GMT keeps the factors", "x", "XX", 0, "Other", "Main house", 7, "kept"},
    };
    for (const Case &c : cases) {
        hh->edit();
        // LOCZIP3 keeps its 303 through the loop, so XX and YY must be recognised by the state
        // alone.
        hh->fieldByName(QStringLiteral("LOCSTATE"))->setAsString(QLatin1String(c.locState));
        hh->fieldByName(QStringLiteral("LFMAT"))->setAsFloat(c.lfMat);
        hh->fieldByName(QStringLiteral("PRICETB"))->setAsString(QLatin1String(c.gmt));
        // Ages come back rounded to whole years: 12.6 gives 13.
        hh->fieldByName(QStringLiteral("AGE"))->setAsFloat(12.6);
        hh->fieldByName(QStringLiteral("EDATE"))->setAsString(QStringLiteral("02/29/2024"));
        hh->post();
        estimates->edit();
        estimates->fieldByName(QStringLiteral("Description"))->setAsString(QLatin1String(c.description));
        // Marker values. Where no factors can be found, as for the GMT "Other", 7 and "kept" must
        // survive; in the other cases they must be gone.
        estimates->fieldByName(QStringLiteral("LFMaterial"))->setAsFloat(7);
        estimates->fieldByName(QStringLiteral("LFBasis"))->setAsString(QStringLiteral("kept"));
        EstimateFromHandheld(*hh, *estimates);
        estimates->post();
        EXPECT_EQ(estimates->fieldByName(QStringLiteral("Description"))->asString(), QLatin1String(c.wantDescription)) << c.what;
        EXPECT_DOUBLE_EQ(estimates->fieldByName(QStringLiteral("LFMaterial"))->asFloat(), c.wantMaterial) << c.what;
        EXPECT_EQ(estimates->fieldByName(QStringLiteral("LFBasis"))->asString(), QLatin1String(c.wantBasis)) << c.what;
        EXPECT_EQ(estimates->fieldByName(QStringLiteral("Age"))->asFloat(), 13) << c.what;
        EXPECT_EQ(estimates->fieldByName(QStringLiteral("DateOfEstimate"))->asDate(), QDate(2024, 2, 29)) << c.what;
        // The GMT name is taken over even when it is not registered and the factors were left
        // alone.
        EXPECT_EQ(estimates->fieldByName(QStringLiteral("GMTName"))->asString(), QLatin1String(c.gmt)) << c.what;
    }
}

TEST_F(HandheldMapsTest, AnElevationTravelsAsARoofAndAreasAndSectionsComeBackRenumbered)
{
    auto areas = desktop("Areas.db");
    // An elevation that is not marked as a roof on the desktop; the handheld row must carry both
    // marks.
    appendRow(*areas, {{"UniqueTransaction", 30}, {"EstimateID", 5}, {"OrderID", 2}, {"ParentID", 1}, {"Level", 2},
                       {"IsElevation", true}, {"IsRoof", false}, {"Description", "Front"}, {"Length", 20.5},
                       {"DrawMe", true}, {"Pic1", 4}});
    auto hhAreas = handheld(AreasTable());
    hhAreas->append();
    // 6 is the new handheld id of the area and 8 that of its estimate, in place of 30 and 5.
    AreaToHandheld(*areas, *hhAreas, 6, 8);
    hhAreas->post();
    EXPECT_TRUE(hhAreas->fieldByName(QStringLiteral("ISROOF"))->asBoolean());
    EXPECT_TRUE(hhAreas->fieldByName(QStringLiteral("ISELEV"))->asBoolean());
    EXPECT_TRUE(hhAreas->fieldByName(QStringLiteral("DRAWME"))->asBoolean());
    EXPECT_EQ(hhAreas->fieldByName(QStringLiteral("ESTID"))->asInteger(), 8);
    EXPECT_DOUBLE_EQ(hhAreas->fieldByName(QStringLiteral("LENGTH"))->asFloat(), 20.5);

    hhAreas->edit();
    // Cleared by hand, so that only ISELEV is left to turn the area into a roof on the way back.
    hhAreas->fieldByName(QStringLiteral("ISROOF"))->setAsBoolean(false);
    hhAreas->post();
    areas->append();
    AreaFromHandheld(*hhAreas, *areas, 77, 9);
    areas->post();
    EXPECT_EQ(areas->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger(), 77);
    EXPECT_EQ(areas->fieldByName(QStringLiteral("EstimateID"))->asInteger(), 9);
    EXPECT_TRUE(areas->fieldByName(QStringLiteral("IsRoof"))->asBoolean()); // ISELEV makes it one
    // DRAWME was true on the handheld, so the map does not copy it but resets it.
    EXPECT_FALSE(areas->fieldByName(QStringLiteral("DrawMe"))->asBoolean());
    // The source row sets neither this number nor the next, so they do not come from the
    // handheld's copy of it.
    EXPECT_EQ(areas->fieldByName(QStringLiteral("HighestCustom"))->asInteger(), 100000);
    EXPECT_EQ(areas->fieldByName(QStringLiteral("HighestSplit"))->asInteger(), 200000);
    EXPECT_EQ(areas->fieldByName(QStringLiteral("Pic1"))->asInteger(), 4);
    EXPECT_EQ(areas->fieldByName(QStringLiteral("Description"))->asString(), QStringLiteral("Front"));

    auto roofs = desktop("Roofs.db");
    appendRow(*roofs, {{"Sequence", 3}, {"OrderID", 40}, {"Area", 30}, {"Description", "Door"}, {"SectionType", 2},
                       {"M1", 3.0}, {"RoofingSquares", 1.5}, {"Quadrant", 3}, {"Offset", 2.0}, {"Hinged", 1}});
    auto hhRoofs = handheld(RoofsTable());
    hhRoofs->append();
    // The new order number 1 is passed in and replaces the desktop's 40; 6 is the handheld area
    // and 17 the claim the section belongs to.
    SectionToHandheld(*roofs, *hhRoofs, 11, 1, 6, 8, 17);
    hhRoofs->post();
    EXPECT_EQ(hhRoofs->fieldByName(QStringLiteral("ORDERID"))->asInteger(), 1);
    EXPECT_EQ(hhRoofs->fieldByName(QStringLiteral("AREA"))->asInteger(), 6);
    EXPECT_EQ(hhRoofs->fieldByName(QStringLiteral("CLAIMID"))->asInteger(), 17);
    EXPECT_DOUBLE_EQ(hhRoofs->fieldByName(QStringLiteral("ROOFSQ"))->asFloat(), 1.5);
    EXPECT_EQ(hhRoofs->fieldByName(QStringLiteral("QUADRANT"))->asInteger(), 3);

    roofs->append();
    // 90 becomes the section's Sequence and 77 the area it hangs on, the same id the area received
    // above, which keeps the two linked.
    SectionFromHandheld(*hhRoofs, *roofs, 90, 77);
    roofs->post();
    EXPECT_EQ(roofs->fieldByName(QStringLiteral("Sequence"))->asInteger(), 90);
    EXPECT_EQ(roofs->fieldByName(QStringLiteral("Area"))->asInteger(), 77);
    // The handheld's order number comes back, not the 40 the section had before it was sent.
    EXPECT_EQ(roofs->fieldByName(QStringLiteral("OrderID"))->asInteger(), 1);
    EXPECT_EQ(roofs->fieldByName(QStringLiteral("Hinged"))->asInteger(), 1);
    EXPECT_TRUE(roofs->fieldByName(QStringLiteral("RoofingSquares"))->isNull()); // not read back
}

TEST_F(HandheldMapsTest, ALineItemGoesWithoutPricesUnlessTheUserChangedThem)
{
    auto repairs = desktop("Repairs.db");
    auto hh = handheld(RepairTrxTable());
    // Costs are sent only when they differ from the database's or the item is custom. With labor
    // 4.0 on both sides the total is sent as 0, although the desktop row has 5.5. With labor 5.0
    // against 4.0 the total is 5.0 + 1.5 = 6.5.
    struct Case {
        const char *what;
        int unique;
        double ucLabor, dbLabor;
        double wantTotal;
    } cases[] = {
        {"an unchanged database item", 1001, 4.0, 4.0, 0},
        {"a database item with the user's cost", 1001, 5.0, 4.0, 6.5},
        {"a custom item", 100004, 5.0, 0, 6.5},
    };
    int id = 0;
    for (const Case &c : cases) {
        // The appended row stays current, and that is the row the map reads.
        appendRow(*repairs, {{"Unique", c.unique}, {"Scope", 2}, {"UCLabor", c.ucLabor}, {"UCMaterial", 1.5},
                             {"UCEquipment", 0.0}, {"UCTotal", c.ucLabor + 1.5}, {"DBUCLabor", c.dbLabor},
                             {"DBUCMaterial", 1.5}, {"DBUCEquipment", 0.0}, {"Trade", 3}, {"SubTrade", 7},
                             {"Name", "Drywall"}, {"Quantity", 12.0}, {"Walls", 50.0}, {"Recoverable", false},
                             {"LinkedToDatabase", true}});
        hh->append();
        // The ids run 1, 2, 3 over the cases; the last argument is the database id that goes into
        // the trade codes.
        LineItemToHandheld(*repairs, *hh, ++id, 6, 8, 2);
        hh->post();
        EXPECT_DOUBLE_EQ(hh->fieldByName(QStringLiteral("UCTOTAL"))->asFloat(), c.wantTotal) << c.what;
        // The single costs follow the total: material is 1.5 when costs are sent and 0 when they
        // are held back.
        EXPECT_DOUBLE_EQ(hh->fieldByName(QStringLiteral("UCMAT"))->asFloat(), c.wantTotal ? 1.5 : 0) << c.what;
        // 2 * 256 + 3, the packed code from the database id passed in and the row's trade 3.
        EXPECT_EQ(hh->fieldByName(QStringLiteral("TRADE"))->asInteger(), 515) << c.what;
        EXPECT_EQ(hh->fieldByName(QStringLiteral("SUBTRADE"))->asLargeInt(), 2 * (qint64(1) << 24) + 3 * (1 << 16) + 7) << c.what;
        EXPECT_EQ(hh->fieldByName(QStringLiteral("ID"))->asInteger(), id) << c.what;
        EXPECT_EQ(hh->fieldByName(QStringLiteral("UNIQUE"))->asInteger(), c.unique) << c.what;
        EXPECT_DOUBLE_EQ(hh->fieldByName(QStringLiteral("WALLS"))->asFloat(), 50) << c.what;
        EXPECT_FALSE(hh->fieldByName(QStringLiteral("RECOVER"))->asBoolean()) << c.what;
        EXPECT_EQ(hh->fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("Drywall")) << c.what;
    }
    // The rows read back as the handheld sees them.
    hh->close();
    EXPECT_EQ(xbaseRecords(RepairTrxTable().tablePath(hhFolder)).size(), 3);
    // The highest id on disk matches the last one handed out, so the next line item would get 4.
    EXPECT_EQ(ReadHandheldLastIDs(hhFolder).Repair, 3);
}
