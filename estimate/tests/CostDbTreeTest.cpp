/*
 * Builds a small cost database in a temporary data root, loads it through the registry and checks
 * the shared state LoadDatabase leaves behind: outline, loaded items, search index, scope words
 * and usage marks. SetUp writes the database before creating DBRegistry, and the load helper makes
 * a selection before loading. The outline's caption takes index 1, so the test catalogue runs
 * Kitchen 2, Cabinets 3, Base 4, Upper 5, Counter 6, Sink 7, Bath 8, Nothing 9, Tub 10, Shelf 11,
 * Garage 12. Later tests rely on these positions when they check cached indexes, marking, pricing
 * and reloading.
 */
#include "appcore/Edition.h"
#include "appcore/ProgInfo.h"
#include "appcore/tests/TestEdition.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/CostLookupMemo.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/tests/CostDbFixture.h"
#include "estimate/tests/EstimateTestTables.h"
#include "foundation/CommonData.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "foundation/TemplateTables.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>
#include <utime.h>

namespace {

using orv::test::appendRow;
using orv::test::editRow;
using orv::test::ItemRow;
using orv::test::RepRow;

// Counts the rows straight from the table file, so that captions and counters produced by a load
// are compared with what is on disk and not with another loaded value.
int rowCount(const QString &folder, const char *table)
{
    orv::db::Table t(folder, QLatin1String(table));
    t.open();
    return t.recordCount();
}

// Makes a file look older than it is.
void age(const QString &path, int seconds)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Both times move back by the same amount, and repeated calls add up: a file aged by 100 and
    // later by 200 ends 300 seconds behind its first date.
    struct utimbuf times {st.st_atime - seconds, st.st_mtime - seconds};
    ::utime(QFile::encodeName(path).constData(), &times);
}

// A data root with the demonstration database and a small test database; the estimating
// environment is set up over it.
class CostDbTreeTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    QString root;
    QString testDb;
    QObject owner;
    // Records messages for the whole life of a test, so a test can check both the text of an error
    // and that a good load reported none.
    orv::ScopedMessageRecorder messages;

    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        orv::test::copyNewDataRoot(root, QString(), QString(), true);
        orv::test::pointDataRootAt(root);
        // Kitchen > Cabinets > Base, Upper; Kitchen > Counter, Sink; Bath > Nothing, Tub;
        // a row of level 4 that is skipped; then a level-1 Garage and a level-3 Shelf that
        // hangs on the last level-2 item (Tub), moving Garage down.
        const std::vector<RepRow> reps = {
            {1, 1000, 1, 0, QStringLiteral("Kitchen")},
            {2, 1100, 2, 1000, QStringLiteral("Cabinets")},
            {3, 1101, 3, 1100, QStringLiteral("Base"), 7, 0b110, 0x81},
            {4, 1102, 3, 1100, QStringLiteral("Upper"), 7, 0b100100, 0, QStringLiteral("Upper cabinets")},
            {5, 1200, 2, 1000, QStringLiteral("Counter"), 7, 0b100, 0x01},
            {6, 1300, 4, 1200, QStringLiteral("Bogus"), 7, 0b100},
            {7, 1400, 2, 1000, QStringLiteral("Sink"), 7, 0b100},
            {8, 2000, 1, 0, QStringLiteral("Bath")},
            {9, 2001, 2, 2000, QStringLiteral("Nothing")},
            {10, 512, 2, 2000, QStringLiteral("Tub"), 7, 0b100},
            {11, 4000, 1, 0, QStringLiteral("Garage")},
            {12, 4001, 3, 4000, QStringLiteral("Shelf"), 7, 0b100},
        };
        // The scope is the second value of a price row. The third to fifth are material, equipment
        // and labor hours, so row 1101 for scope 2 means 10, 2 and half an hour of crew CRP1. The
        // flag after the crew fixes the material price and the next one the labor price. Sink and
        // Shelf have no price row at all.
        const std::vector<ItemRow> items = {
            {1101, 1, 0, 0, 1, QStringLiteral("CRP1")},
            {1101, 2, 10, 2, 0.5, QStringLiteral("CRP1"), true},
            {1102, 2, 5, 0, 0, QStringLiteral("CRP1")},
            {1102, 5, 5, 0, 0, QStringLiteral("CRP1")},
            {1200, 2, 1, 0, 0, QStringLiteral("CRP1")},
            {512, 2, 100, 0, 2, QStringLiteral("PLUMBER12"), false, true, false, 0, 7, 2, 5, QStringLiteral("Tubs")},
        };
        // Crew rates are given with burden first and without it second: CRP1 costs 40 or 30. The
        // Tub row names PLUMBER12 while the crew here is PLUMBER1, which the labor price test uses
        // to check the name the getter returns.
        testDb = orv::test::makeCostDatabase(root, QStringLiteral("db.test"), QStringLiteral("Test DB"), reps, items,
                                             {{QStringLiteral("CRP1"), 40, 30}, {QStringLiteral("PLUMBER1"), 50, 45}});
        // The registry is created once the database folder exists. A database added afterwards
        // needs a Rescan before it can be selected, as the large database test does.
        DBRegistry = new TKVWDBRegistry(root, QString(), QString(), QString(), QString());
        KVWSetupPropertyEnvironment(&owner);
        RegisterEstimatingServices();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, with the environment going before the registry
        // it was set up over.
        KVWShutDownPropertyEnvironment();
        delete DBRegistry;
        DBRegistry = nullptr;
        // The edition and the scope words are globals that outlive the fixture. The contractor
        // test changes them, and without this reset its wording for scope 2 would carry over into
        // the next test in the same process.
        TestEdition = Edition::Adjuster;
        ScopeWords[2] = ScopeScreenLabels[2] = QStringLiteral("Replace");
        orv::test::pointDataRootAt(QString());
    }
    // A failed ASSERT leaves just this helper, not the calling test, so after a failed selection
    // the load is skipped while the test's own checks still run.
    void load(const char *database, const char *gmt)
    {
        ASSERT_TRUE(DBRegistry->Select(QString::fromUtf8(database), QString::fromUtf8(gmt)));
        LoadDatabase(true);
    }
    void loadTest() { load("Test DB", "Prices"); }
    // Looks an item up by its unique number with no cached position to start from, and drops the
    // index found. The result is null for an item that was not loaded.
    TDBRepair *node(int unique)
    {
        int index = 0;
        return FindDBRepair(unique, 0, index);
    }
    // Gives the cost getters an open estimate whose current row holds the factors and the burden
    // choice. Before this call they work with factors of 1 and the rate with burden.
    void openEstimate(orv::test::FieldValues values)
    {
        orv::test::openClaimTable(*EstimateTable, dir.path(), "Estimate.db");
        appendRow(*EstimateTable, values);
    }
};

TEST_F(CostDbTreeTest, TheDemonstrationDatabaseLoadsWithItsSearchIndex)
{
    const QString demo = QDir(root).filePath(QStringLiteral("DB.DEMO"));
    load(kDemoCostDbName, kDemoGmtName);
    const int reps = rowCount(demo, "REPS.DB");
    EXPECT_EQ(CostDbOutline->Text(1), QString::fromUtf8(kDemoCostDbName) + QStringLiteral(" - ") +
                                          QString::number(reps) + QStringLiteral(" Items / ") +
                                          QString::number(rowCount(demo + QStringLiteral("/GMT.0"), "ITEMS.DB")) +
                                          QStringLiteral(" Scopes Available"));
    // The count equals the catalogue's rows, so no row of this database is skipped. The outline
    // holds one item more, its caption.
    EXPECT_EQ(LoadedDbCount, reps);
    EXPECT_EQ(CostDbOutline->ItemCount(), reps + 1);
    EXPECT_EQ(CostDbOutline->Header()->Level1Count, 7);
    EXPECT_EQ(CostDbOutline->Header()->DatabaseKind, "BUILDING");
    EXPECT_EQ(CostDbOutline->Header()->GMTName, kDemoGmtName);
    EXPECT_EQ(messages->waitCaption(), QStringLiteral("Loading ") + kDemoCostDbName + QStringLiteral(" Cost Database"));
    EXPECT_EQ(messages->waitText(), kDemoGmtName);
    EXPECT_EQ(messages->waitPosition(), 100);
    EXPECT_FALSE(messages->waitVisible());

    // One search row per priced item, each with its heading as category.
    orv::db::Table search(demo, QStringLiteral("dbsearch.db"));
    search.open();
    // The seven level-1 headings get no search row, which accounts for the whole difference from
    // the catalogue's row count.
    EXPECT_EQ(search.recordCount(), reps - 7);
    search.first();
    EXPECT_EQ(search.field(0)->asString(), "1/2\" drywall - hung & finished");
    EXPECT_EQ(search.field(1)->asInteger(), 1001);
    // This field is the tree index: the caption is 1, the first heading 2 and its first item 3.
    EXPECT_EQ(search.field(2)->asInteger(), 3);
    EXPECT_EQ(search.field(3)->asInteger(), 2);
    EXPECT_EQ(search.field(5)->asInteger(), 1000);
    search.last();
    EXPECT_EQ(search.field(5)->asInteger(), 7000);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
}

TEST_F(CostDbTreeTest, TheSearchIndexIsRebuiltOnlyWhenOlderThanTheCatalogue)
{
    const QString search = QDir(testDb).filePath(QStringLiteral("dbsearch.db"));
    loadTest();
    ASSERT_TRUE(QFile::exists(search));
    // The index ends about 100 seconds newer than the catalogue, and both lie in the past. A
    // rebuild would stamp the index with the present time, so an unchanged date proves that it was
    // kept.
    age(search, 100);
    age(QDir(testDb).filePath(QStringLiteral("REPS.DB")), 200);
    const QDateTime kept = QFileInfo(search).lastModified();
    loadTest();
    EXPECT_EQ(QFileInfo(search).lastModified(), kept) << "a current index is kept";
    // A second reload is needed to see whether the first one touched REPS.DB. Had it done so, the
    // index would now be the older file and would be rebuilt here.
    loadTest();
    EXPECT_EQ(QFileInfo(search).lastModified(), kept) << "loading leaves the catalogue's date alone";

    // The index is now 300 seconds back against the catalogue's 200, so it counts as out of date
    // and the next load must write it again.
    age(search, 200);
    loadTest();
    EXPECT_GT(QFileInfo(search).lastModified(), kept);
    EXPECT_EQ(rowCount(testDb, "dbsearch.db"), 6);
}

TEST_F(CostDbTreeTest, ATableThatCannotOpenStopsTheLoadAndLeavesNoHalfIndex)
{
    // The crew table is removed before the load, so the failure comes from opening a table and not
    // from reading a row.
    QFile::remove(QDir(testDb).filePath(QStringLiteral("gmt.0/CREWS.DB")));
    DBRegistry->Select(QStringLiteral("Test DB"), QStringLiteral("Prices"));
    EXPECT_THROW(LoadDatabase(true), orv::Exception);
    EXPECT_FALSE(messages->texts().isEmpty());
    // A partly written index would be newer than the catalogue, and a later load would take it as
    // current and keep it.
    EXPECT_FALSE(QFile::exists(QDir(testDb).filePath(QStringLiteral("dbsearch.db"))));
}

TEST_F(CostDbTreeTest, TreeShapeCaptionsAndSearchRows)
{
    loadTest();
    // The caption counts the catalogue's 12 rows, including the skipped one, while LoadedDbCount
    // covers the 11 that became nodes. The 6 is the number of price rows.
    EXPECT_EQ(CostDbOutline->Text(1), "Test DB - 12 Items / 6 Scopes Available");
    EXPECT_EQ(LoadedDbCount, 11) << "the level-4 row is skipped";
    EXPECT_EQ(node(1300), nullptr);
    EXPECT_EQ(CostDbOutline->Header()->HighestUnique, 4001);
    EXPECT_EQ(CostDbOutline->Header()->LowestOrder, 1);
    EXPECT_EQ(CostDbOutline->Header()->HighestOrder, 12);
    EXPECT_EQ(CostDbOutline->Header()->Level1Count, 3);
    // Shelf is inserted ahead of Garage, which shifts Garage from 11 to 12. The loop proves that
    // the stored indexes were renumbered to match the outline after that move.
    for (const TDBRepair *n : LoadedDbItems)
        EXPECT_EQ(CostDbOutline->Repair(n->TreeIndex), n) << n->Name.toStdString();
    EXPECT_EQ(node(4001)->TreeIndex, 11) << "Shelf hangs on Tub";
    EXPECT_EQ(node(4000)->TreeIndex, 12);
    EXPECT_EQ(CostDbOutline->ParentIndex(11), 10);
    EXPECT_EQ(CostDbOutline->ChildCount(2), 3);
    // The next sibling of Cabinets at 3 is Counter at 6, because Base and Upper at 4 and 5 are its
    // children.
    EXPECT_EQ(CostDbOutline->NextSibling(3), 6);
    // Outline levels are one deeper than catalogue levels because of the caption: Base is level 3
    // in its row and level 4 here.
    EXPECT_EQ(CostDbOutline->Level(4), 4);

    EXPECT_EQ(node(2001)->Scopes, 0) << "no scope, no scope 10";
    EXPECT_TRUE(node(1101)->HasScope(kAnyScope));
    EXPECT_EQ(node(1102)->Title, "Upper cabinets");
    EXPECT_EQ(node(1101)->Title, "Base");
    EXPECT_EQ(ScopeWords[1], "Tear Out");
    EXPECT_EQ(ScopeScreenLabels[1], "TEAR OUT");

    struct Case {
        int unique, scope;
        const char *caption;
    } cases[] = {
        {1101, 2, "Replace Base Cabinets Kitchen"}, {1101, 9, "Base Cabinets Kitchen"},
        {1200, 1, "Tear Out Counter Kitchen"},      {1102, 2, "Replace Upper"},
        {512, kNoScopeWord, "Tub"},
    };
    // How much of the path a caption carries depends on the item's flags: Base with 0x81 gets both
    // ancestors, Counter with 0x01 its parent, and Upper with 0 none. Captions use the name and
    // not the title, so 1102 gives Upper. Scope 9 and kNoScopeWord put no word in front.
    for (const Case &c : cases) {
        QString text;
        GetScopeItemCaption(node(c.unique), c.scope, node(c.unique)->TreeIndex, text);
        EXPECT_EQ(text, c.caption);
    }

    orv::db::Table search(testDb, QStringLiteral("dbsearch.db"));
    search.open();
    // The columns gathered are description, unique number, tree index and level-1 heading. Shelf
    // keeps Garage, 4000, as its heading although it hangs below Tub in the tree. Headings and the
    // scopeless Nothing get no row, while Sink and Shelf are indexed without having a price row.
    QStringList rows;
    for (search.first(); !search.eof(); search.next())
        rows << QStringLiteral("%1|%2|%3|%4").arg(search.field(0)->asString()).arg(search.field(1)->asInteger())
                    .arg(search.field(2)->asInteger()).arg(search.field(5)->asInteger());
    EXPECT_EQ(rows, QStringList({"Base Cabinets Kitchen|1101|4|1000", "Upper|1102|5|1000", "Counter Kitchen|1200|6|1000",
                                 "Sink|1400|7|1000", "Tub|512|10|2000", "Shelf|4001|11|4000"}));
}

TEST_F(CostDbTreeTest, FindingItemsAndMarkingTheirUse)
{
    loadTest();
    int index = 4; // Base: a stale cache for the item looked for
    // The first number is unknown to the database, so the second one, the original item, decides.
    // The stale 4 is replaced by Tub's position, 10.
    EXPECT_EQ(FindDBRepair(200001, 512, index), node(512));
    EXPECT_EQ(index, 10);
    EXPECT_EQ(FindDBRepair(512, 0, index), node(512));
    index = 4;
    EXPECT_EQ(FindDBRepair(99999, 0, index), nullptr);
    // A failed search leaves the caller's cached index as it was.
    EXPECT_EQ(index, 4);

    // The line item's cached index is corrected in the row.
    orv::db::Table repairs;
    orv::test::openClaimTable(repairs, dir.path(), "Repairs.db");
    appendRow(repairs, {{"Unique", 512}, {"Area", 1}, {"Scope", 2}, {"LastTreeIndex", 4}});
    AddScopeToTree(&repairs);
    EXPECT_EQ(repairs.fieldByName(QStringLiteral("LastTreeIndex"))->asInteger(), 10);
    // Browse state shows that the corrected index was posted and that the caller's row was not
    // left in edit mode.
    EXPECT_EQ(repairs.state(), orv::db::DataSetState::Browse);
    TDBRepair *tub = node(512);
    EXPECT_EQ(tub->Usage[2], 1);
    EXPECT_EQ(tub->UsageTotal, 1);
    ASSERT_EQ(MarkedDbItems.size(), 1u);

    // A second scope for an item already marked adds a second entry to the list, while the invalid
    // scope 11 adds neither an entry nor usage.
    MarkDbItemScope(tub, 3);
    MarkDbItemScope(tub, 11); // no such scope
    EXPECT_EQ(tub->UsageTotal, 2);
    const std::vector<MarkedDbItem> shared = GetEstimatingServices().markedDbItems();
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0].id, 512);
    // Scopes in the shared list count from zero, so scope 2 is at position 1 and scope 3 at
    // position 2. The first entry shows both, since an entry reports the item's whole usage and
    // not just the scope that created it.
    EXPECT_TRUE(shared[0].scopes[1]);
    EXPECT_TRUE(shared[0].scopes[2]);
    EXPECT_FALSE(shared[0].scopes[0]);

    UnmarkDbItemScope(tub, 5); // never marked: nothing changes
    EXPECT_EQ(tub->UsageTotal, 2);
    // Two marks made two entries. Taking both back brings the usage to 0 but removes a single
    // entry, so the length of the list is no measure of usage.
    UnmarkDbItemScope(tub, 2);
    UnmarkDbItemScope(tub, 3);
    EXPECT_EQ(tub->UsageTotal, 0);
    EXPECT_EQ(MarkedDbItems.size(), 1u) << "only the first entry leaves the list";

    repairs.edit();
    repairs.fieldByName(QStringLiteral("LinkedToDatabase"))->setAsBoolean(true);
    repairs.post();
    EXPECT_FALSE(IsCustomLineItem(&repairs));

    AddToCutBuffer(512, 2, 10, 100, 8, 8, 12);
    // The marked list holds pointers to nodes, so it has to be emptied together with them. The
    // same linked row then counts as custom, because there is no loaded database left to find it
    // in.
    ClearLoadedDb();
    EXPECT_TRUE(CutBuffer.empty());
    EXPECT_TRUE(MarkedDbItems.empty());
    EXPECT_EQ(LoadedDbCount, 0);
    EXPECT_TRUE(IsCustomLineItem(&repairs));
}

TEST_F(CostDbTreeTest, MarkingTheItemsOfAnAreaOrEstimate)
{
    loadTest();
    orv::test::makeClaimTable(dir.path(), "Roofs.db");
    orv::db::Table repairs;
    orv::test::openClaimTable(repairs, dir.path(), "Repairs.db");
    // The four lines cover a plain database item, a number the database does not know, a changed
    // item that leads back to 1101 through OrigUnique, and a line of another area and estimate.
    appendRow(repairs, {{"Unique", 512}, {"Area", 1}, {"Scope", 2}, {"Estimate", 1}, {"OrderPicked", 1.0}});
    appendRow(repairs, {{"Unique", 100005}, {"Area", 1}, {"Scope", 2}, {"Estimate", 1}, {"OrderPicked", 2.0}});
    appendRow(repairs, {{"Unique", 200001}, {"OrigUnique", 1101}, {"Area", 1}, {"Scope", 1}, {"Estimate", 1},
                        {"OrderPicked", 3.0}});
    appendRow(repairs, {{"Unique", 1200}, {"Area", 2}, {"Scope", 2}, {"Estimate", 2}});
    TAreaTable areas;
    orv::test::openClaimTable(areas, dir.path(), "Areas.db");
    appendRow(areas, {{"UniqueTransaction", 1}});

    const auto cachedIndexes = [&repairs] {
        std::map<int, int> cached;
        // Rereads the table so that the map shows what was stored. A line whose index was never
        // written reads as 0.
        repairs.refresh();
        for (repairs.first(); !repairs.eof(); repairs.next())
            cached[repairs.fieldByName(QStringLiteral("Unique"))->asInteger()] =
                repairs.fieldByName(QStringLiteral("LastTreeIndex"))->asInteger();
        return cached;
    };
    areas.MarkAreaItems(&repairs);
    // The area's lines of the database get their tree indexes written back; the rest stay.
    EXPECT_EQ(cachedIndexes(), (std::map<int, int>{{512, 10}, {1200, 0}, {100005, 0}, {200001, node(1101)->TreeIndex}}));
    ASSERT_EQ(MarkedDbItems.size(), 2u);
    EXPECT_EQ(MarkedDbItems[0], node(512));
    EXPECT_EQ(MarkedDbItems[1], node(1101));
    EXPECT_EQ(node(1101)->Usage[1], 1);
    EXPECT_EQ(repairs.property("Tag").toInt(), 1);
    EXPECT_TRUE(areas.RoofsTable()->active());
    // Marking also opens the roofs table narrowed to the area of the current row, which is why
    // Roofs.db must exist beforehand. Unmarking closes it again.
    EXPECT_EQ(areas.RoofsTable()->filter(), "Area = 1");

    // The cursor of repairs stands at its end after the lambda's loop, so unmarking has to find
    // the area's lines by itself.
    areas.UnmarkAreaItems(&repairs);
    EXPECT_TRUE(MarkedDbItems.empty());
    EXPECT_EQ(node(1101)->UsageTotal, 0);
    EXPECT_EQ(repairs.property("Tag").toInt(), 0);
    EXPECT_FALSE(areas.RoofsTable()->active());

    areas.MarkEstimateItems(&repairs, 2);
    ASSERT_EQ(MarkedDbItems.size(), 1u);
    EXPECT_EQ(MarkedDbItems[0], node(1200));
    EXPECT_EQ(cachedIndexes()[1200], node(1200)->TreeIndex);
    areas.ClearMarkedItems();
    EXPECT_EQ(node(1200)->UsageTotal, 0);
}

TEST_F(CostDbTreeTest, UnitCostsAndCrewRates)
{
    loadTest();
    const TDBRepair *base = node(1101);
    // No estimate open: factors 1, the rate with burden.
    EXPECT_EQ(GetCrewRate(QStringLiteral("CRP1")), 40);
    EXPECT_EQ(GetCrewRate(QStringLiteral("NONE")), 0);
    EXPECT_DOUBLE_EQ(base->GetMaterialCost(2), 10);
    EXPECT_DOUBLE_EQ(base->GetEquipmentCost(2), 2);
    // Half an hour at 40 gives 20, and together with material 10 and equipment 2 the unit cost is
    // 32.
    EXPECT_DOUBLE_EQ(base->GetLaborCost(2), 20);
    EXPECT_DOUBLE_EQ(base->GetUnitCost(2), 32);

    openEstimate({{"LFMaterial", 110.0}, {"LFEquipment", 90.0}, {"LFLabor", 125.0}, {"IncludeBurden", false}});
    EXPECT_EQ(GetCrewRate(QStringLiteral("CRP1")), 30);
    EXPECT_DOUBLE_EQ(GetFactoredCrewRate(QStringLiteral("CRP1")), 37.5);
    EXPECT_DOUBLE_EQ(base->GetMaterialCost(2), 10) << "a fixed price is not factored";
    EXPECT_DOUBLE_EQ(base->GetEquipmentCost(2), 1.8);
    // The rate without burden, 30, times the labor factor 1.25 is 37.5, and half an hour of that
    // is 18.75. With the fixed material 10 and equipment 2 x 0.9 = 1.8, the unit cost becomes
    // 30.55.
    EXPECT_DOUBLE_EQ(base->GetLaborCost(2), 18.75);
    EXPECT_DOUBLE_EQ(base->GetUnitCost(2), 30.55);
    // Factors passed by the caller replace those of the estimate, but the burden choice still
    // comes from the estimate. Labor is therefore 15 instead of 20, which gives 27.
    EXPECT_DOUBLE_EQ(base->GetUnitCostAt(2, 1, 1, 1), 32 - 20 + 15);
    EXPECT_EQ(base->GetUnitCost(3), 0);

    const TDBRepair *tub = node(512);
    // The price row says PLUMBER12, but the crew comes back with eight characters and so matches
    // the crew table's PLUMBER1.
    EXPECT_EQ(tub->GetCrew(2), "PLUMBER1");
    // Two hours at 45, the rate without burden, make 90. The factor 2 would give 180 if the price
    // were not fixed.
    EXPECT_DOUBLE_EQ(tub->GetLaborCostAt(2, 2), 90) << "a fixed labor price is not factored";
}

TEST_F(CostDbTreeTest, GettersFallBackOutsideThePricedScopes)
{
    loadTest();
    const TDBRepair *tub = node(512);
    struct Case {
        int scope;
        const char *book;
        int trade, subtrade;
        double waste;
        bool recoverable;
    } cases[] = {{2, "Tubs", 7, 2, 5, false}, {3, "", 1, 1, 0, true}, {0, "", 1, 1, 0, true}, {10, "", 1, 1, 0, true}};
    // Tub is priced for scope 2 alone. Scope 3 has no price row, while 0 and 10 lie at the ends of
    // the range, and all three must give the same defaults: trade 1, subtrade 1, no waste,
    // recoverable.
    for (const Case &c : cases) {
        EXPECT_EQ(tub->GetBook(c.scope), c.book) << c.scope;
        EXPECT_EQ(tub->GetTrade(c.scope), c.trade) << c.scope;
        EXPECT_EQ(tub->GetSubtrade(c.scope), c.subtrade) << c.scope;
        EXPECT_EQ(tub->GetWaste(c.scope), c.waste) << c.scope;
        EXPECT_EQ(tub->IsRecoverable(c.scope), c.recoverable) << c.scope;
        EXPECT_EQ(tub->GetMake(c.scope), "");
    }
    EXPECT_DOUBLE_EQ(tub->GetUMH(2), 2);
}

TEST_F(CostDbTreeTest, AMemoAnswersAsTheDatabaseDoes)
{
    loadTest();
    // Scopes 0 to 4 mix priced and unpriced ones, and NONE is an unknown crew, so a memo must also
    // repeat the answers for rows that do not exist.
    const auto values = [this] {
        QVariantList out;
        for (int unique : {1101, 512})
            for (int scope = 0; scope <= 4; ++scope) {
                const TDBRepair *n = node(unique);
                out << n->GetMaterialCost(scope) << n->GetEquipmentCost(scope) << n->GetLaborCost(scope)
                    << n->GetCrew(scope) << n->GetTrade(scope) << n->GetSubtrade(scope) << n->GetUMH(scope)
                    << n->GetWaste(scope) << n->IsRecoverable(scope) << n->GetBook(scope);
            }
        out << GetCrewRate(QStringLiteral("CRP1")) << GetCrewRate(QStringLiteral("NONE"));
        return out;
    };
    const QVariantList plain = values();
    {
        const CostLookupMemo memo;
        EXPECT_EQ(values(), plain);
        EXPECT_EQ(values(), plain) << "answered from the kept rows";
        // Memos may be nested. The inner one is destroyed first, and lookups made while both live
        // still agree with the database.
        const CostLookupMemo inner;
        EXPECT_EQ(values(), plain);
    }
    // The estimate's factors and burden choice apply to kept rows as to read ones.
    openEstimate({{"LFMaterial", 110.0}, {"LFEquipment", 90.0}, {"LFLabor", 125.0}, {"IncludeBurden", false}});
    const QVariantList factored = values();
    // Guards the comparison below: if the factors changed nothing, equal lists would not show that
    // a memo applies them.
    EXPECT_NE(factored, plain);
    const CostLookupMemo memo;
    EXPECT_EQ(values(), factored);
    EXPECT_EQ(values(), factored);
}

TEST_F(CostDbTreeTest, ReloadingANodeFromTheCatalogue)
{
    loadTest();
    TDBRepair *upper = node(1102);
    // Usage is added first so that the reload has something to reset. The node keeps its place in
    // the tree but loses its marks.
    upper->AddUsage(2);
    CostRepsTable->open();
    // The index has to be chosen before findKey, because the key 1102 is a unique number and not
    // the row's order.
    CostRepsTable->setIndexName(QStringLiteral("ByUnique"));
    ASSERT_TRUE(CostRepsTable->findKey({1102}));
    editRow(*CostRepsTable, {{"Name", QStringLiteral("Wall cabinets")}, {"Title", QString()}});
    upper->ReloadFromReps();
    EXPECT_EQ(upper->Name, "Wall cabinets");
    // An empty title falls back to the new name, replacing the old title Upper cabinets.
    EXPECT_EQ(upper->Title, "Wall cabinets");
    EXPECT_EQ(upper->UsageTotal, 0);
    EXPECT_EQ(upper->TreeIndex, 5);
    EXPECT_EQ(upper->Scopes, (1u << 2) | (1u << 5) | (1u << 10)) << "scopes as priced in Items.db";
}

TEST_F(CostDbTreeTest, ContractorEditionPricesOnlyTheFirstThreeScopes)
{
    // The edition is set before loading because the load decides which scopes a node keeps. Item
    // 1102 is priced for scopes 2 and 5, and here bit 5 is dropped while bit 10 stays.
    TestEdition = Edition::Contractor;
    loadTest();
    EXPECT_EQ(node(1102)->Scopes, (1u << 2) | (1u << 10));
    EXPECT_EQ(ScopeWords[2], "Debtors Used");
    EXPECT_EQ(ScopeScreenLabels[2], "Debtors Used");
    EXPECT_EQ(ScopeWords[5], "Re-install");
}

TEST_F(CostDbTreeTest, AnItemThatCannotBeIndexedIsDroppedAndTheRestLoads)
{
    // A search template whose description takes only numbers: every priced item fails.
    const QString empty = ResolvePath(root, QStringLiteral("Empty"));
    // The template is replaced before the load, which builds its new search index from it.
    QFile::remove(ResolvePath(empty, QStringLiteral("dbsearch.db")));
    orv::db::TableDef broken = templateLayout(*findTemplateTable(TemplatePlace::Empty, QStringLiteral("dbsearch.db")));
    broken.fields[0].type = orv::db::FieldType::Long;
    orv::db::createTable(empty, QStringLiteral("dbsearch.db"), broken);

    loadTest();
    QStringList kept;
    for (const TDBRepair *n : LoadedDbItems) {
        kept << n->Name;
        EXPECT_EQ(CostDbOutline->Repair(n->TreeIndex), n);
    }
    // Base, Upper, Counter, Sink, Tub and Shelf are dropped, with one message each. The five items
    // left have no scopes and need no search row, and their indexes close up, so Garage moves from
    // 12 to 6.
    EXPECT_EQ(kept, QStringList({"Kitchen", "Cabinets", "Bath", "Nothing", "Garage"}));
    EXPECT_EQ(CostDbOutline->ItemCount(), 6);
    EXPECT_EQ(CostDbOutline->ChildCount(2), 1);
    EXPECT_EQ(CostDbOutline->Header()->Level1Count, 3);
    ASSERT_EQ(messages->texts().size(), 6);
    EXPECT_EQ(messages->texts().first(), "Corrupted Line Item [Base]. Call " + GetCompanyName());
}

TEST_F(CostDbTreeTest, NoSelectionKeepsTheLoadedTree)
{
    loadTest();
    DBRegistry->ClearSelection();
    LoadDatabase(true);
    EXPECT_EQ(LoadedDbCount, 11);
}

TEST_F(CostDbTreeTest, EveryItemOfALargeDatabaseIsLoaded)
{
    std::vector<RepRow> reps;
    std::vector<ItemRow> items;
    orv::test::generateCatalogue(8100, reps, items);
    orv::test::makeCostDatabase(root, QStringLiteral("db.large"), QStringLiteral("Large"), reps, items, {});
    // The registry was filled in SetUp, before this database was written, so it must look again
    // before Large can be selected.
    DBRegistry->Rescan();
    load("Large", "Prices");
    EXPECT_EQ(LoadedDbCount, 8100);
    // The last item's index is one above its number because the caption takes index 1.
    EXPECT_EQ(node(8100)->TreeIndex, 8101);
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_EQ(rowCount(QDir(root).filePath(QStringLiteral("db.large")), "dbsearch.db"), 8100 - 162);
}

} // namespace
