/*
 * Runs SQL statements through Query against table files built in a temporary directory, and
 * compares the rows that come back, or the rows left in the files, as text. The fixtures share a
 * few small tables and two ways of reading: run() returns what a statement yields, tableRows()
 * what a file holds. The tests go from the dialect's forms, result types and parameters to
 * statements that write, then to live results, whose posts go straight to the table, and cached
 * results, whose posts wait for applyUpdates(). The last group covers refused statements, locks
 * and queries that read other datasets. Parameters, extra datasets and the live or cached mode are
 * set before open() or execSql(), because the statement runs there.
 */
#include "platform/core/Errors.h"
#include "platform/db/DbErrors.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/tests/DbFixtures.h"
#include "platform/testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace orv::db;
using namespace orv::dbtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with its own empty
// directory and may reuse file names such as People.db.
class QueryTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;

    // Binds the parameters, opens the query and turns its rows into strings: fields joined by "|",
    // null as "null", logicals as T or F. The query is local, so only the text outlives the call.
    // Errors from open() pass to the caller, which the tests that expect a throw rely on.
    QStringList run(const QString &sql, const QVariantMap &params = {})
    {
        Query q(dir.path(), sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.setParam(it.key(), it.value());
        q.open();
        return rowsOf(q);
    }

    // Reads through a new Table instead of an open Query, so it shows what has reached the file.
    // The cached tests depend on this to tell written changes from those still held in a result.
    QStringList tableRows(const QString &file)
    {
        Table t(dir.path(), file);
        t.open();
        return rowsOf(t);
    }

    // The rows are chosen for their gaps. Person 3 has null Closed, DLoss and MT Bool; person 2
    // points to box -400, which does not exist; box 7 belongs to nobody. Outer joins therefore
    // have an unmatched row on both sides, and changing a row here shifts the expected results of
    // many tests.
    void makePeople()
    {
        makeTable(dir.path(), "People.db",
                  tableDef({field("ID", FieldType::Long), field("First", FieldType::Alpha, 15),
                            field("Last", FieldType::Alpha, 15), field("Closed", FieldType::Logical),
                            field("DLoss", FieldType::Date), field("Amount", FieldType::Money),
                            field("MT Bool", FieldType::Logical), field("BoxID", FieldType::Long)}),
                  {{1, "Ann", "Adams", true, QDate(2001, 3, 15), 10.5, false, -200},
                   {2, "bob", "Baker", false, QDate(1999, 12, 31), 20.0, true, -400},
                   {3, "Cy", "Carter", {}, {}, 30.0, {}, 5}});
        makeTable(dir.path(), "Boxes.db", tableDef({field("BoxID", FieldType::Long), field("BoxName", FieldType::Alpha, 20)}),
                  {{-200, "Inbox"}, {5, "Drawer 5"}, {7, "Empty drawer"}});
    }
};

// ---------------------------------------------------------------- the dialect

struct DialectCase {
    const char *sql;
    // Only the actual result is sorted before the comparison, so this list must be written in
    // string order: digits come before "null", and "Drawer 5" before "Empty drawer".
    QStringList rows; // sorted
};

// The cases check rows and not their order, as most of the statements have no ORDER BY and the
// engine may return rows in any order.
TEST_F(QueryTest, LocalSqlFormsSelectTheRightRows)
{
    makePeople();
    // Two cases worth tracing: "+" joins text but adds numbers, so First + Last gives "CyCarter"
    // while (ID + 1) + (2) gives 6 for ID 3. In the GROUP BY case the true group sums to 10.5 and
    // fails HAVING > 15, while false (20) and null (30) stay; null Closed forms a group of its
    // own.
    const DialectCase cases[] = {
        // Logical fields against 'T'/'F' and TRUE/FALSE; quoted and blank-holding names.
        {"SELECT ID FROM People WHERE Closed = 'T'", {"1"}},
        {"SELECT ID FROM People WHERE 'F' = Closed", {"2"}},
        {"SELECT ID FROM People WHERE Closed = FALSE", {"2"}},
        {"SELECT ID FROM People P WHERE P.\"MT Bool\" = 'T'", {"2"}},
        {"Select ID from \"People.db\" people Where people.\"BoxID\" = -400", {"2"}},
        {"SELECT ID FROM people.db WHERE people.BoxID = 5", {"3"}},
        // Date literals in the dialect's forms.
        {"SELECT ID FROM People WHERE DLoss > '12/31/1999'", {"1"}},
        {"SELECT ID FROM People WHERE DLoss = '1999-12-31'", {"2"}},
        // Functions and operators.
        {"SELECT SUBSTRING(Last FROM 2 FOR 3) AS S FROM People WHERE ID = 1", {"dam"}},
        {"SELECT SUBSTRING(Last FROM 3) AS S FROM People WHERE ID = 3", {"rter"}},
        {"SELECT EXTRACT(YEAR FROM DLoss) AS Y, EXTRACT(MONTH FROM DLoss) AS M FROM People WHERE ID = 1", {"2001|3"}},
        {"SELECT First + ' ' + Last AS N FROM People WHERE ID = 1", {"Ann Adams"}},
        {"SELECT First + Last AS N FROM People WHERE ID = 3", {"CyCarter"}},
        {"SELECT ((P.Last)+(', ')+(P.First)) AS N FROM People P WHERE ID = 1", {"Adams, Ann"}},
        {"SELECT (ID + 1) + (2) AS N FROM People WHERE ID = 3", {"6"}},
        {"SELECT ID + 1 AS N FROM People WHERE ID = 3", {"4"}},
        {"SELECT First || '/' || Last AS N FROM People WHERE ID = 2", {"bob/Baker"}},
        {"SELECT UPPER(First) AS U FROM People WHERE ID = 2", {"BOB"}},
        {"SELECT LOWER(Last) AS L, UPPER(Last + ' 1/2\" x-9') AS U FROM People WHERE ID = 1", {"adams|ADAMS 1/2\" X-9"}},
        {"SELECT LOWER('\u00c9RABLE Z') AS L, UPPER('\u00e9rable z') AS U FROM People WHERE ID = 1",
         {"\u00e9rable z|\u00c9RABLE Z"}},
        {"SELECT UPPER(ID) AS U FROM People WHERE ID = 3", {"3"}},
        {"SELECT ID FROM People WHERE First LIKE 'b%'", {"2"}},
        {"SELECT ID FROM People WHERE First LIKE 'B%'", {}}, // LIKE tells capitals apart
        {"SELECT CAST(0 AS Integer) AS Z, CAST('F' AS Boolean) AS B, CAST(Amount AS CHAR(4)) AS C FROM People WHERE ID = 1",
         {"0|F|10.5"}},
        // Grouping, DISTINCT, aggregates.
        {"SELECT DISTINCT Closed FROM People WHERE Closed IS NOT NULL", {"F", "T"}},
        {"SELECT Closed, SUM(Amount) AS S, AVG(Amount) AS A, COUNT(*) AS N FROM People GROUP BY Closed HAVING SUM(Amount) > 15",
         {"F|20|20|1", "null|30|30|1"}},
        {"SELECT MIN(ID) AS Lo, MAX(Amount) AS Hi FROM People", {"1|30"}},
        // Joins of every kind, comma joins and sub-selects.
        {"SELECT P.ID, B.BoxName FROM People P INNER JOIN Boxes B ON P.BoxID = B.BoxID", {"1|Inbox", "3|Drawer 5"}},
        {"SELECT P.ID, B.BoxName FROM People P LEFT JOIN Boxes B ON P.BoxID = B.BoxID",
         {"1|Inbox", "2|null", "3|Drawer 5"}},
        {"SELECT B.BoxName, P.ID FROM People P RIGHT OUTER JOIN Boxes B ON P.BoxID = B.BoxID",
         {"Drawer 5|3", "Empty drawer|null", "Inbox|1"}},
        {"SELECT P.ID, B.BoxName FROM People P FULL OUTER JOIN Boxes B ON P.BoxID = B.BoxID",
         {"1|Inbox", "2|null", "3|Drawer 5", "null|Empty drawer"}},
        {"SELECT B.BoxName FROM Boxes B OUTER JOIN People P ON P.BoxID = B.BoxID WHERE P.ID IS NULL", {"Empty drawer"}},
        {"SELECT P.ID FROM People P, Boxes B WHERE P.BoxID = B.BoxID AND B.BoxName = 'Inbox'", {"1"}},
        {"SELECT ID FROM People WHERE BoxID IN (SELECT BoxID FROM Boxes)", {"1", "3"}},
        {"SELECT X.ID FROM (SELECT ID, Amount FROM People WHERE Amount > 15) X WHERE X.ID > 2", {"3"}},
        {"SELECT ID FROM People -- a comment naming FROM Nowhere\n WHERE ID = 2", {"2"}},
    };
    // The try stands inside the loop, so a statement that throws is reported as one failure and
    // the remaining cases still run.
    for (const DialectCase &c : cases) {
        // All cases fail on the same source line; the trace adds the statement to the message so
        // the case can be found.
        SCOPED_TRACE(c.sql);
        try {
            // The text is decoded as UTF-8 because the accented cases hold characters beyond
            // ASCII.
            EXPECT_EQ(sorted(run(QString::fromUtf8(c.sql))), c.rows);
        } catch (const orv::Exception &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}

// Columns taken straight from a table keep its type and size, also through a join and GROUP BY.
// Computed ones get a type from their function: COUNT gives Long, AVG gives Number although Amount
// is Money, MIN keeps the Date of its argument, and CAST decides for itself.
TEST_F(QueryTest, ResultColumnsTakeTheTypesOfTheirSource)
{
    makePeople();
    Query q(dir.path(),
            "SELECT P.Last, P.DLoss, COUNT(*) AS N, AVG(Amount) AS A, MIN(DLoss) AS D, "
            "CAST('T' AS Boolean) AS B, CAST(ID AS CHAR(4)) AS C, P.ID, B.BoxID "
            "FROM People P LEFT JOIN Boxes B ON P.BoxID = B.BoxID GROUP BY P.Last, P.DLoss, P.ID, B.BoxID");
    q.open();
    const TableDef &d = q.definition();
    // Fatal on purpose, since the loop below indexes nine fields.
    ASSERT_EQ(d.fields.size(), 9);
    const std::pair<const char *, FieldType> want[] = {
        {"Last", FieldType::Alpha},  {"DLoss", FieldType::Date},   {"N", FieldType::Long},
        {"A", FieldType::Number},    {"D", FieldType::Date},       {"B", FieldType::Logical},
        {"C", FieldType::Alpha},     {"ID", FieldType::Long},      {"BoxID", FieldType::Long},
    };
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(d.fields[i].name, QLatin1String(want[i].first));
        EXPECT_EQ(d.fields[i].type, want[i].second) << want[i].first;
    }
    // Last was declared with 15 characters in the table; field 6 takes its size from CHAR(4) in
    // the cast.
    EXPECT_EQ(d.fields[0].size, 15);
    EXPECT_EQ(d.fields[6].size, 4);
    // P.ID is among the grouping columns, so each group holds one person and MIN(DLoss) must equal
    // that person's own DLoss, whichever row comes first.
    q.first();
    EXPECT_EQ(q.fieldByName("D")->asDate(), q.fieldByName("DLoss")->asDate());
    EXPECT_TRUE(q.fieldByName("B")->asBoolean());

    // Two columns of one name: the second is told apart.
    Query dup(dir.path(), "SELECT P.BoxID, B.BoxID FROM People P, Boxes B WHERE P.BoxID = B.BoxID");
    dup.open();
    EXPECT_EQ(dup.definition().fields[1].name, "BoxID_1");
}

TEST_F(QueryTest, ParametersAreBoundByNameWithoutRegardToCase)
{
    makePeople();
    // One value given as "Name" fills both :name and :NAME. Baker is the last name of person 2 and
    // nobody's first name, so one row comes back.
    EXPECT_EQ(run("SELECT ID FROM People WHERE Last = :name OR First = :NAME", {{"Name", "Baker"}}), QStringList{"2"});
    EXPECT_EQ(run("SELECT ID FROM People WHERE DLoss = :d AND Closed = :c", {{"d", QDate(2001, 3, 15)}, {"c", true}}),
              QStringList{"1"});
    // The quotes in the value stay part of the text being compared. Were the value pasted into the
    // statement, the OR would select all three people.
    EXPECT_EQ(run("SELECT ID FROM People WHERE Last = :n", {{"n", "x' OR '1'='1"}}), QStringList{});

    // A parameter that was never set is an error at open() and not a null. The message names it,
    // and the query stays inactive.
    Query q(dir.path(), "SELECT ID FROM People WHERE ID = :Missing");
    try {
        q.open();
        FAIL() << "opened without the parameter";
    } catch (const orv::EDatabaseError &e) {
        EXPECT_THAT(e.message().toStdString(), HasSubstr("Missing"));
    }
    EXPECT_FALSE(q.active());
}

// ---------------------------------------------------------------- statements of the system

TEST_F(QueryTest, NewMessagesPerClaimCountsWithLeftJoin)
{
    makeTable(dir.path(), "CLAIMS.DB",
              tableDef({field("ClaimId", FieldType::Long), field("SRVClaimId", FieldType::Long)}),
              {{1, 100}, {2, 200}, {3, {}}});
    makeTable(dir.path(), "MESSAGES.DB",
              tableDef({field("UMESSAGEID", FieldType::Autoinc), field("SRVClaimId", FieldType::Long),
                        field("IsOwner", FieldType::Logical), field("IsNew", FieldType::Logical)}),
              {{{}, 100, false, true},
               {{}, 100, false, true},
               {{}, 100, true, true},   // own message
               {{}, 100, false, false}, // read
               {{}, 200, false, false},
               {{}, {}, false, true}});
    // The tests on M stand in the ON clause. In WHERE they would drop claims without a matching
    // message, as M's columns are null there. COUNT(M.UMESSAGEID) skips nulls, so such claims show
    // 0. Claim 1 has four messages, of which two are new and not its own, giving 2; claim 3 has a
    // null key, which does not equal the null key of the last message.
    Query q(dir.path(), "SELECT C.ClaimId, COUNT(M.UMESSAGEID) AS NewMessages\n"
                        "FROM CLAIMS C LEFT JOIN MESSAGES M ON C.SRVClaimId = M.SRVClaimId AND M.IsOwner = 'F' AND M.IsNew = 'T'\n"
                        "GROUP BY C.ClaimId");
    q.open();
    // GROUP BY promises no order, so the result is ordered by ClaimId before the exact sequence is
    // compared.
    q.setIndexFieldNames("ClaimId");
    EXPECT_THAT(rowsOf(q), ElementsAre("1|2", "2|0", "3|0"));
    EXPECT_EQ(q.fieldByName("NewMessages")->dataType(), FieldType::Long);
    // A lookup reads the count of a claim.
    EXPECT_EQ(q.lookup("ClaimId", {1}, "NewMessages").toInt(), 2);
}

// Both sides of LIKE go through UPPER because LIKE itself tells capitals apart. The rows include
// mixed case, an apostrophe and an accented capital to cover each way a match could be missed.
TEST_F(QueryTest, LineItemSearchMatchesBothTextsInAnyCase)
{
    makeTable(dir.path(), "dbsearch.db",
              tableDef({field("description", FieldType::Alpha, 60), field("lvl", FieldType::Short), field("lti", FieldType::Long)}),
              {{"Roof vent - turbine", 3, 10}, {"VENT cap for ROOF", 3, 11}, {"Roofing felt", 2, 12},
               {"Wall vent", 2, 13}, {"O'Brien roof vent", 3, 14}, {"\u00c9rable trim", 1, 15}});
    const char *sql = "SELECT * FROM dbsearch\n  WHERE UPPER(description) LIKE UPPER(:srch)\n  AND UPPER(description) LIKE UPPER(:srch2)";
    auto search = [&](const QString &primary, const QString &secondary) {
        // "roof" becomes "%roof%", which matches anywhere in the text. An empty term becomes "%",
        // so it matches every description and leaves the other term to decide.
        auto pattern = [](const QString &t) { return t.isEmpty() ? QStringLiteral("%") : QLatin1Char('%') + t + QLatin1Char('%'); };
        QStringList out;
        // Rows arrive as "description|lvl|lti"; section 0 keeps the description alone.
        for (const QString &row : run(sql, {{"srch", pattern(primary)}, {"srch2", pattern(secondary)}}))
            out << row.section(QLatin1Char('|'), 0, 0);
        return sorted(out);
    };
    EXPECT_EQ(search("", "").size(), 6);
    // "Roofing felt" has no vent and "Wall vent" no roof, so three rows hold both, in either order
    // of the words.
    EXPECT_EQ(search("roof", "vent"), sorted({"Roof vent - turbine", "VENT cap for ROOF", "O'Brien roof vent"}));
    EXPECT_EQ(search("vent%turbine", ""), QStringList{"Roof vent - turbine"}); // "%" typed is a wildcard
    EXPECT_EQ(search("o'brien", ""), QStringList{"O'Brien roof vent"});
    EXPECT_EQ(search("\u00e9rable", ""), QStringList{"\u00c9rable trim"}); // UPPER beyond ASCII
}

// Rows a, b and c are mapped to KRTPrimary 7. The other three each fail for one reason: d is
// deleted, e names maker 9, which mans.db lacks, and f is inactive. The tests below count on
// exactly these roles.
class ReplacementTest : public QueryTest {
protected:
    void SetUp() override
    {
        makeTable(dir.path(), "creplace.db",
                  tableDef({field("sourcelink", FieldType::Long), field("iunique", FieldType::Alpha, 20),
                            field("category", FieldType::Alpha, 30), field("itemname", FieldType::Alpha, 40),
                            field("manlink", FieldType::Long), field("price", FieldType::Number),
                            field("IsMapped", FieldType::Logical), field("IsDeleted", FieldType::Logical),
                            field("IsActive", FieldType::Logical), field("KRTPrimary", FieldType::Long),
                            field("KRTLevel", FieldType::Short), field("KRTL1", FieldType::Long),
                            field("KRTL2", FieldType::Long)}),
                  {{1, "a", "Chairs", "Oak chair", 1, 20.0, true, false, true, 7, 1, 7, 0},
                   {1, "b", "Chairs", "Pine chair", 1, 10.0, true, false, true, 7, 1, 7, 0},
                   {2, "c", "Tables", "Glass table", 2, 60.0, true, false, true, 7, 1, 7, 0},
                   {2, "d", "Tables", "Old table", 2, 99.0, false, true, true, 0, 0, 0, 0},
                   {2, "e", "Tables", "Lost maker", 9, 5.0, false, false, true, 0, 0, 0, 0},
                   {1, "f", "Chairs", "Ignored", 1, 1.0, false, false, false, 0, 0, 0, 0}});
        makeTable(dir.path(), "mans.db", tableDef({field("manlink", FieldType::Long), field("manufacturer", FieldType::Alpha, 30)}),
                  {{1, "Acme"}, {2, "Brio"}});
        makeTable(dir.path(), "sources.db", tableDef({field("sourcelink", FieldType::Long), field("sourcename", FieldType::Alpha, 30)}),
                  {{1, "Shop"}, {2, "Mall"}});
    }
};

TEST_F(ReplacementTest, StatisticsOfMappedPrices)
{
    const char *sql = "SELECT min(price) as minval,\n       max(price) as maxval,\n       avg(price) as avgval\n"
                      "       from creplace.db\nWHERE KRTPrimary = :unique";
    Query q(dir.path(), sql);
    q.setParam("unique", 7);
    q.open();
    // The mapped prices are 20, 10 and 60, so the minimum is 10, the maximum 60 and the average 90
    // / 3 = 30.
    EXPECT_THAT(rowsOf(q), ElementsAre("10|60|30"));
    for (const char *f : {"minval", "maxval", "avgval"})
        EXPECT_EQ(q.fieldByName(f)->dataType(), FieldType::Number) << f;
    // A new parameter value takes effect by closing and opening again. No row has 12345, yet an
    // aggregate without GROUP BY still returns one row, with null in each column.
    q.close();
    q.setParam("unique", 12345);
    q.open();
    EXPECT_THAT(rowsOf(q), ElementsAre("null|null|null"));
}

TEST_F(ReplacementTest, TreeQueryJoinsMakersAndSourcesAndKeepsActiveRows)
{
    const QString sql = "SELECT category,sourcename,itemname,manufacturer,price,manpartno,ismapped,isdeleted,isactive,\n"
                        "       sourcelink,iunique,KRTPrimary\n  FROM creplace,mans,sources\n"
                        " WHERE creplace.manlink = mans.manlink\n       AND creplace.sourcelink = sources.sourcelink\n"
                        "       AND creplace.IsDeleted = false\n       AND creplace.IsActive = true\n"
                        " ORDER BY  Sourcename,Category,KRTPrimary";
    // manpartno is not a field of the fixture: the engine's message, no crash.
    try {
        // run() throws from open(), so reaching the next line means the unknown column was let
        // through.
        run(sql);
        FAIL() << "an unknown column was accepted";
    } catch (const orv::EDBEngineError &e) {
        EXPECT_THAT(e.message().toStdString(), HasSubstr("manpartno"));
    }
    // With the unknown column removed the same statement must run, which shows that the failure
    // above came from that column alone.
    QString fixed = sql;
    fixed.replace("manpartno,", "");
    QStringList names;
    // itemname is the third column of the SELECT list, hence section 2.
    for (const QString &row : run(fixed))
        names << row.section('|', 2, 2);
    // Row e drops out of the join for want of a maker, d by IsDeleted and f by IsActive. Glass
    // table comes first because its source Mall sorts before Shop.
    EXPECT_THAT(names, ElementsAre("Glass table", "Oak chair", "Pine chair"));
}

TEST_F(ReplacementTest, LiveQueryCorrectsMappingLevelsInTheTable)
{
    // Rows a, b and c have KRTPrimary 7 and level 1, so with :lvl set to 2 all three are selected
    // for correction.
    Query q(dir.path(), "SELECT KRTPrimary,KRTLevel,KRTL1,KRTL2\n  FROM creplace\n WHERE KRTPrimary = :u\n   AND KRTLevel <> :lvl");
    q.setParam("u", 7);
    q.setParam("lvl", 2);
    q.setRequestLive(true);
    q.open();
    // Asking for a live result does not guarantee one. Without this check a read-only result would
    // show up only later, as an error from edit().
    ASSERT_TRUE(q.live());
    EXPECT_EQ(q.recordCount(), 3);
    // Once posted, a row has level 2 and no longer meets the WHERE clause. The walk must still
    // visit all three rows, so an edited row may not vanish from the open result and shift the
    // cursor.
    for (q.first(); !q.eof(); q.next()) {
        q.edit();
        q.fieldByName("KRTLevel")->setAsInteger(2);
        q.fieldByName("KRTL1")->setAsInteger(0);
        q.fieldByName("KRTL2")->setAsInteger(7);
        q.post();
    }
    // A separate Table reads the file back, so the check does not rest on what the query still
    // holds in its own result.
    Table t(dir.path(), "creplace.db");
    t.open();
    t.setFilter("KRTPrimary = 7");
    t.setFiltered(true);
    for (t.first(); !t.eof(); t.next()) {
        EXPECT_EQ(t.fieldByName("KRTLevel")->asInteger(), 2);
        EXPECT_EQ(t.fieldByName("KRTL2")->asInteger(), 7);
        EXPECT_EQ(t.fieldByName("itemname")->isNull(), false); // other fields untouched
    }
}

// Follows one task through three linked datasets: rooms in memory, the areas of one estimate as a
// live query, and a third query that joins the two to find rooms without an area. The user's marks
// go into the joined result, and the marked rooms are then appended through the live query.
TEST_F(QueryTest, WorkbookRoomsWithoutAreaOverAMemoryTableAndALiveQuery)
{
    TableDef areas = tableDef({field("UniqueTransaction", FieldType::Long), field("EstimateID", FieldType::Long),
                               field("Description", FieldType::Alpha, 40), field("IsGroup", FieldType::Logical),
                               field("Height", FieldType::Number)});
    // Height gets a default of 8. The rows appended further down never set Height, so the 8 in the
    // final comparison proves that the default is applied.
    areas.fields[4].defaultValue = 8;
    makeTable(dir.path(), "Areas.db", areas,
              {{1, 1, "Kitchen", false, 9.0}, {2, 1, "Bath", false, 9.0}, {3, 2, "Attic", false, 9.0}});

    MemTable rooms;
    rooms.addField("Description", FieldType::Alpha, 40);
    rooms.open();
    // "Den" appears twice on purpose: both copies must be listed as missing, though only one of
    // them is marked later.
    for (const char *r : {"Kitchen", "Den", "Den", "Attic"}) {
        rooms.append();
        rooms.fieldByName("Description")->setAsString(r);
        rooms.post();
    }

    Query qryAreas(dir.path(), "SELECT A.* \nFROM Areas A\nWHERE A.EstimateID = :EstimateID");
    // The live query sees estimate 1 only. Attic exists under estimate 2, so for this join it
    // counts as a room without an area.
    qryAreas.setParam("EstimateID", 1);
    qryAreas.setRequestLive(true);
    qryAreas.open();
    ASSERT_TRUE(qryAreas.live());

    // OUTER JOIN with no side named works as a left join here, keeping every room. A.Description
    // is null just where no area matched, so Kitchen drops out and Den, Den and Attic remain.
    Query xqry(dir.path(), "SELECT (R.Description) AS RoomDesc, A.*, Cast('F' as Boolean) as Imported\n"
                           "FROM TempkbmRooms R Outer Join TempqryAreas A on (R.Description = A.Description)\n"
                           "WHERE A.Description is null");
    // The names given here are the ones the FROM clause uses; there are no files of those names.
    // The datasets are passed by address, and both are declared before xqry, so they outlive it.
    xqry.addDataSet("TempqryAreas", &qryAreas);
    xqry.addDataSet("TempkbmRooms", &rooms);
    xqry.setCachedUpdates(true); // marks are kept in the result only
    xqry.open();
    EXPECT_EQ(xqry.fieldByName("RoomDesc")->dataType(), FieldType::Alpha);
    EXPECT_EQ(xqry.fieldByName("UniqueTransaction")->dataType(), FieldType::Long);
    EXPECT_EQ(xqry.fieldByName("Imported")->dataType(), FieldType::Logical);
    QStringList listed;
    for (xqry.first(); !xqry.eof(); xqry.next()) {
        listed << xqry.fieldByName("RoomDesc")->asString();
        // Imported must be false and not null, since the loop below reads it as the mark of a
        // chosen room.
        EXPECT_FALSE(xqry.fieldByName("Imported")->isNull());
        EXPECT_FALSE(xqry.fieldByName("Imported")->asBoolean());
        // Description belongs to the area side of the join, which is empty for these rows. That is
        // why the room's name travels under the alias RoomDesc.
        EXPECT_TRUE(xqry.fieldByName("Description")->isNull());
    }
    EXPECT_EQ(sorted(listed), QStringList({"Attic", "Den", "Den"}));

    // Mark the attic and one den, then add them as areas through the live query.
    ASSERT_TRUE(xqry.locate("RoomDesc", {"Attic"}));
    xqry.edit();
    xqry.fieldByName("Imported")->setAsBoolean(true);
    xqry.post();
    // locate() stops at one of the two Den rows, so a single Den is marked and later added.
    ASSERT_TRUE(xqry.locate("RoomDesc", {"Den"}));
    xqry.edit();
    xqry.fieldByName("Imported")->setAsBoolean(true);
    xqry.post();
    // Starts well above the keys 1 to 3 already in the table. Den comes before Attic in the walk,
    // so Den gets 10 and Attic 11.
    int next = 10;
    for (xqry.first(); !xqry.eof(); xqry.next()) {
        if (!xqry.fieldByName("Imported")->asBoolean())
            continue;
        // Appending to qryAreas while walking xqry is possible because xqry keeps its own rows;
        // the new areas do not change the list being walked.
        qryAreas.append();
        qryAreas.fieldByName("UniqueTransaction")->setAsInteger(next++);
        qryAreas.fieldByName("EstimateID")->setAsInteger(1);
        qryAreas.fieldByName("IsGroup")->setAsBoolean(false);
        qryAreas.fieldByName("Description")->setAsString(xqry.fieldByName("RoomDesc")->asString());
        qryAreas.post();
    }
    // Kitchen and Bath from the start plus the two appended rows. The Attic of estimate 2 is in
    // the file but outside this query.
    EXPECT_EQ(qryAreas.recordCount(), 4);
    EXPECT_EQ(sorted(tableRows("Areas.db")),
              sorted({"1|1|Kitchen|F|9", "2|1|Bath|F|9", "3|2|Attic|F|9", "10|1|Den|F|8", "11|1|Attic|F|8"}));
}

// ---------------------------------------------------------------- statements without rows

TEST_F(QueryTest, UpdateAndDeleteWithParametersReportTheRowsChanged)
{
    makeTable(dir.path(), "Coverage.db",
              tableDef({field("Description", FieldType::Alpha, 20), field("DeductibleType", FieldType::Short),
                        field("LimitAmount", FieldType::Money), field("Active", FieldType::Logical)}),
              {{"Dwelling", 0, 200000.0, false}, {"Contents", 0, 50000.0, false}, {"Other", 0, 0.0, false}});
    // Two limits, 200000 and 50000, exceed 1000, so the count is 2 and the row "Other" keeps its
    // type 0 and F.
    Query q(dir.path(), "UPDATE Coverage \n  SET  DeductibleType= :t, Active = 'T' WHERE LimitAmount > :m");
    q.setParam("t", 2);
    q.setParam("m", 1000);
    EXPECT_EQ(q.execSql(), 2);
    EXPECT_EQ(q.rowsAffected(), 2);
    EXPECT_THAT(tableRows("Coverage.db"), ElementsAre("Dwelling|2|200000|T", "Contents|2|50000|T", "Other|0|0|F"));

    // Without WHERE the statement reaches all three rows, including "Other", so the count covers
    // rows already holding other values.
    Query all(dir.path(), "UPDATE Coverage \n  SET  DeductibleType= 1");
    EXPECT_EQ(all.execSql(), 3);

    Query del(dir.path(), "DELETE FROM Coverage\n  WHERE Description = :d");
    del.setParam("d", "Other");
    EXPECT_EQ(del.execSql(), 1);
    // Two rows left of three confirm the delete in the file and not just in the returned count.
    EXPECT_EQ(tableRows("Coverage.db").size(), 2);

    // A statement without a result set has to go through execSql(); open() refuses it.
    Query sel(dir.path(), "UPDATE Coverage SET DeductibleType = 3");
    EXPECT_THROW(sel.open(), orv::EDatabaseError); // no rows to open
}

// Statements and posts must draw on one counter. "first" has 1, the INSERT without a number gets
// 2, the INSERT that gives 7 moves the counter up, and the later post gets 8 instead of 3.
TEST_F(QueryTest, InsertNumbersAutoincRowsFromTheTableCounter)
{
    makeTable(dir.path(), "Messages.db",
              tableDef({field("UMessageId", FieldType::Autoinc), field("Subject", FieldType::Alpha, 20),
                        field("IsNew", FieldType::Logical), field("Sent", FieldType::Date)}),
              {{{}, "first", false, {}}});
    // The date literal is converted on the way in: '12/31/1999' is read back as 1999-12-31, a real
    // date and not the typed text.
    Query q(dir.path(), "INSERT INTO Messages (Subject, IsNew, Sent) VALUES (:s, 'T', '12/31/1999')");
    q.setParam("s", "second");
    EXPECT_EQ(q.execSql(), 1);
    Query given(dir.path(), "INSERT INTO \"Messages.db\" (UMessageId, Subject) VALUES (7, 'given')");
    given.execSql();
    // A post after the statements continues the same counter.
    Table t(dir.path(), "Messages.db");
    t.open();
    t.append();
    t.fieldByName("Subject")->setAsString("third");
    t.post();
    EXPECT_THAT(rowsOf(t), ElementsAre("1|first|F|null", "2|second|T|1999-12-31", "7|given|null|null", "8|third|null|null"));
}

TEST_F(QueryTest, CreateTableWithTableTypes)
{
    // The declared types are checked by reading the table's definition back. Several SQL names
    // share one field type: NUMERIC(10,2) and FLOAT both become Number, while BLOB(1) becomes Memo
    // and BLOB(10,2) Binary.
    Query q(dir.path(), "CREATE TABLE \"Import.db\" (Name CHAR(30) NOT NULL, Qty SMALLINT, Cnt INTEGER, Cost MONEY, "
                        "Rate NUMERIC(10,2), Amt FLOAT, Seen DATE, At TIME, Stamp TIMESTAMP, Done BOOLEAN, "
                        "Notes BLOB(1), Pic BLOB(10,2), ID AUTOINC, PRIMARY KEY (Name))");
    q.execSql();
    // The name is given without its extension, and Table still finds Import.db.
    Table t(dir.path(), "Import");
    t.open();
    const TableDef &d = t.definition();
    const FieldType want[] = {FieldType::Alpha,     FieldType::Short,   FieldType::Long,  FieldType::Money,
                              FieldType::Number,    FieldType::Number,  FieldType::Date,  FieldType::Time,
                              FieldType::Timestamp, FieldType::Logical, FieldType::Memo,  FieldType::Binary,
                              FieldType::Autoinc};
    ASSERT_EQ(d.fields.size(), 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(d.fields[i].type, want[i]) << d.fields[i].name.toStdString();
    EXPECT_EQ(d.fields[0].size, 30);
    EXPECT_TRUE(d.fields[0].required);
    // Fatal, because the next line follows the pointer.
    ASSERT_NE(d.primaryIndex(), nullptr);
    EXPECT_EQ(d.primaryIndex()->fields, QStringList{"Name"});
    t.close();

    try {
        // The same Query object runs its statement a second time. The existing table must raise an
        // error and not be replaced.
        q.execSql();
        FAIL() << "created twice";
    } catch (const orv::EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), ErrTableExists);
    }
    // An unknown column type must fail before a file is made; a leftover Other.db would make a
    // corrected statement fail as "table exists".
    Query bad(dir.path(), "CREATE TABLE Other (Name VARIANT)");
    EXPECT_THROW(bad.execSql(), orv::EDBEngineError);
    EXPECT_FALSE(QFileInfo::exists(dir.file("Other.db")));
}

// ---------------------------------------------------------------- editing results

class LiveTest : public QueryTest {
protected:
    void SetUp() override
    {
        TableDef d = tableDef({field("ID", FieldType::Autoinc), field("Name", FieldType::Alpha, 20),
                               field("BoxID", FieldType::Long), field("Qty", FieldType::Short)});
        d.fields[1].required = true;
        d.fields[3].minValue = 0;
        d.indexes << IndexDef{QString(), {"ID"}, true, true, false, false};
        makeTable(dir.path(), "Items.db", d, {{{}, "bolt", 1, 5}, {{}, "nut", 1, 6}, {{}, "gear", 2, 7}});
    }

    // Returns an open query that the caller owns. The live request comes before open(), where it
    // is decided whether the result can be edited.
    std::unique_ptr<Query> liveBox(int box)
    {
        auto q = std::make_unique<Query>(dir.path(), "SELECT * FROM Items WHERE BoxID = :b");
        q->setParam("b", box);
        q->setRequestLive(true);
        q->open();
        return q;
    }
};

TEST_F(LiveTest, EditsInsertsAndDeletesReachTheTable)
{
    auto q = liveBox(1);
    ASSERT_TRUE(q->canModify());
    ASSERT_TRUE(q->locate("Name", {"nut"}));
    q->edit();
    q->fieldByName("Qty")->setAsInteger(60);
    q->post();

    q->append();
    q->fieldByName("Name")->setAsString("washer");
    q->fieldByName("BoxID")->setAsInteger(1);
    q->post();
    // The result shows only two rows, yet the new ID is 4: the number comes from the table, which
    // also holds gear as 3.
    EXPECT_EQ(q->fieldByName("ID")->asInteger(), 4); // numbered by the table

    ASSERT_TRUE(q->locate("Name", {"bolt"}));
    q->deleteRecord();
    // The same edits are checked twice, in the open result and in the file. Gear appears only in
    // the file because it lies in another box.
    EXPECT_THAT(rowsOf(*q), ElementsAre("2|nut|1|60", "4|washer|1|null"));
    EXPECT_THAT(tableRows("Items.db"), ElementsAre("2|nut|1|60", "3|gear|2|7", "4|washer|1|null"));
}

// A live post obeys the rules of the table definition: -1 is below the minimum of Qty, and a row
// without Name lacks a required value.
TEST_F(LiveTest, TheTablesChecksApplyAndAFailedPostChangesNothing)
{
    auto q = liveBox(1);
    q->first();
    q->edit();
    q->fieldByName("Qty")->setAsInteger(-1);
    EXPECT_THROW(q->post(), orv::EDatabaseError);
    // A refused post leaves the change unfinished, so it is cancelled before the next one begins.
    q->cancel();
    q->append();
    q->fieldByName("BoxID")->setAsInteger(1); // no Name: required
    EXPECT_THROW(q->post(), orv::EDatabaseError);
    q->cancel();
    EXPECT_THAT(tableRows("Items.db"), ElementsAre("1|bolt|1|5", "2|nut|1|6", "3|gear|2|7"));
    // The query can still write after the failures.
    q->first();
    q->edit();
    q->fieldByName("Qty")->setAsInteger(9);
    q->post();
    EXPECT_EQ(tableRows("Items.db").first(), "1|bolt|1|9");
}

TEST_F(LiveTest, EditStartsFromTheTableAndFailsForARowDeletedMeanwhile)
{
    auto q = liveBox(1);
    {
        // Changes the table behind the query's back after the query has read its rows. The block
        // ends the Table's life before the query is used again.
        Table t(dir.path(), "Items.db");
        t.open();
        ASSERT_TRUE(t.locate("Name", {"bolt"}));
        t.edit();
        t.fieldByName("Qty")->setAsInteger(50);
        t.post();
        ASSERT_TRUE(t.locate("Name", {"nut"}));
        t.deleteRecord();
    }
    ASSERT_TRUE(q->locate("Name", {"bolt"}));
    q->edit();
    // The query read 5 when it opened; edit() fetches the row again and sees 50. Starting from the
    // old copy would let a post overwrite the other change.
    EXPECT_EQ(q->fieldByName("Qty")->asInteger(), 50);
    q->cancel();
    // The result still lists nut, since it is not refreshed by outside deletes. The missing row is
    // noticed only when edit() looks for it in the table.
    ASSERT_TRUE(q->locate("Name", {"nut"}));
    try {
        q->edit();
        FAIL() << "edited a deleted row";
    } catch (const orv::EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), ErrRecordDeleted);
    }
    // A failed edit() must not leave the dataset in edit mode, where a later post would have no
    // row to write to.
    EXPECT_EQ(q->state(), DataSetState::Browse);
}

// A join, a computed column, DISTINCT and GROUP BY each break the link between a result row and
// one table row. The live request is then not granted: open() succeeds, and edit() throws.
TEST_F(LiveTest, ResultsThatAreNotOneTablesRowsAreReadOnly)
{
    for (const char *sql : {"SELECT I.Name, J.Name FROM Items I, Items J WHERE I.ID = J.ID",
                            "SELECT Name, Qty * 2 AS Double FROM Items", "SELECT DISTINCT BoxID FROM Items",
                            "SELECT BoxID, COUNT(*) AS N FROM Items GROUP BY BoxID"}) {
        SCOPED_TRACE(sql);
        Query q(dir.path(), sql);
        q.setRequestLive(true);
        q.open();
        EXPECT_FALSE(q.live());
        EXPECT_FALSE(q.canModify());
        EXPECT_THROW(q.edit(), orv::EDatabaseError);
    }
    // This statement could be live, but nothing asked for it, so the result stays read-only.
    Query plain(dir.path(), "SELECT * FROM Items");
    plain.open();
    EXPECT_FALSE(plain.canModify());
}

// Sets up pending changes on a table in which user 5 owns Beta and alpha, and user 6 owns Other.
// Other lies outside the query and must come through every test unchanged.
class CachedTest : public QueryTest {
protected:
    void SetUp() override
    {
        TableDef d = tableDef({field("Unique", FieldType::Autoinc), field("Name", FieldType::Alpha, 30),
                               field("UserID", FieldType::Long), field("OrderNo", FieldType::Number)});
        d.indexes << IndexDef{QString(), {"Unique"}, true, true, false, false};
        makeTable(dir.path(), "CustomCat.db", d, {{{}, "Beta", 5, 1.0}, {{}, "alpha", 5, 2.0}, {{}, "Other", 6, 3.0}});
    }

    // Returns an open cached query, owned by the caller, with its own statements for insert,
    // update and delete. Parameters are filled from the fields of the changed row; the OLD_ prefix
    // takes the value from before the change, so the row is found by its former key. The insert
    // leaves out Unique, so the table assigns it.
    std::unique_ptr<Query> categories()
    {
        auto q = std::make_unique<Query>(dir.path(), "Select * from CustomCat cc\nwhere cc.UserID=:UserID\norder by cc.Name");
        q->setParam("UserID", 5);
        q->setCachedUpdates(true);
        q->setUpdateSql("INSERT INTO CustomCat (Name, UserID, OrderNo) VALUES (:Name, :UserID, :OrderNo)",
                        "UPDATE CustomCat SET Name = :Name, UserID = :UserID, OrderNo = :OrderNo WHERE \"Unique\" = :OLD_Unique",
                        "DELETE FROM CustomCat WHERE \"Unique\" = :OLD_Unique");
        q->open();
        return q;
    }

    // Makes one change of each kind: adds Gamma, renames Beta and deletes alpha. It needs Beta and
    // alpha in the result, so it can run twice only if the first round was dropped. A failed
    // ASSERT leaves this method but not the calling test.
    void change(Query &q)
    {
        q.append();
        q.fieldByName("Name")->setAsString("Gamma");
        q.fieldByName("UserID")->setAsInteger(5);
        q.post();
        ASSERT_TRUE(q.locate("Name", {"Beta"}));
        q.edit();
        q.fieldByName("Name")->setAsString("Beta2");
        q.post();
        ASSERT_TRUE(q.locate("Name", {"alpha"}));
        q.deleteRecord();
    }

    // The file's content before any change, as tableRows() prints it; the row numbers come from
    // the autoinc field.
    const QStringList original{"1|Beta|5|1", "2|alpha|5|2", "3|Other|6|3"};
};

TEST_F(CachedTest, ChangesWaitForApplyAndThenRunTheStatements)
{
    auto q = categories();
    change(*q);
    EXPECT_TRUE(q->updatesPending());
    EXPECT_EQ(tableRows("CustomCat.db"), original);
    q->applyUpdates();
    EXPECT_FALSE(q->updatesPending());
    // All three kinds of change arrive together: row 1 is renamed, row 2 is gone and Gamma is row
    // 4. Its OrderNo is null because change() never sets it.
    EXPECT_THAT(tableRows("CustomCat.db"), ElementsAre("1|Beta2|5|1", "3|Other|6|3", "4|Gamma|5|null"));
}

TEST_F(CachedTest, CancelAndCloseDropPendingChanges)
{
    auto q = categories();
    const QStringList shown = rowsOf(*q);
    change(*q);
    q->cancelUpdates();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(rowsOf(*q), shown);
    // The second round works only because cancelUpdates() brought Beta and alpha back. This time
    // the changes are dropped by closing, and reopening must not revive them.
    change(*q);
    q->close();
    q->open();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(tableRows("CustomCat.db"), original);
}

// applyUpdates() is all or nothing. With Beta deleted in the file, its update finds no row, so the
// insert of Gamma and the delete of alpha must not stay in the file either.
TEST_F(CachedTest, AStaleRowFailsTheWholeApply)
{
    auto q = categories();
    change(*q);
    {
        Table t(dir.path(), "CustomCat.db");
        t.open();
        ASSERT_TRUE(t.locate("Name", {"Beta"}));
        t.deleteRecord(); // the row the query modifies
    }
    try {
        q->applyUpdates();
        FAIL() << "applied a change to a deleted row";
    } catch (const orv::EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), ErrRecordDeleted);
    }
    // The changes remain pending after the failure, so the caller can still cancel them or try
    // again.
    EXPECT_TRUE(q->updatesPending());
    EXPECT_THAT(tableRows("CustomCat.db"), ElementsAre("2|alpha|5|2", "3|Other|6|3")); // nothing else written
}

// When no update statements are given, a result that comes from one table can be written back row
// by row, with the same outcome as the explicit statements.
TEST_F(CachedTest, WithoutStatementsAOneTableResultWritesToItsTable)
{
    Query q(dir.path(), "SELECT * FROM CustomCat WHERE UserID = 5");
    q.setCachedUpdates(true);
    q.open();
    change(q);
    EXPECT_EQ(tableRows("CustomCat.db"), original);
    q.applyUpdates();
    EXPECT_THAT(tableRows("CustomCat.db"), ElementsAre("1|Beta2|5|1", "3|Other|6|3", "4|Gamma|5|null"));
    // The inserted row now carries the table's number, and edits of it reach the table.
    ASSERT_TRUE(q.locate("Name", {"Gamma"}));
    // Gamma was posted before it had a number. Applying must bring the assigned 4 back into the
    // result, or the next edit could not find its row.
    EXPECT_EQ(q.fieldByName("Unique")->asInteger(), 4);
    q.edit();
    q.fieldByName("OrderNo")->setAsFloat(4);
    q.post();
    q.applyUpdates();
    EXPECT_EQ(tableRows("CustomCat.db").last(), "4|Gamma|5|4");

    // A self join has no single table to write to, and no statements are set. Edits are still
    // accepted into the cache, so the error comes only when they are applied.
    Query join(dir.path(), "SELECT A.Name FROM CustomCat A, CustomCat B WHERE A.\"Unique\" = B.\"Unique\"");
    join.setCachedUpdates(true);
    join.open();
    join.first();
    join.edit();
    join.fieldByName("Name")->setAsString("x");
    join.post(); // kept in the result
    EXPECT_THROW(join.applyUpdates(), orv::EDatabaseError);
}

// ---------------------------------------------------------------- errors and safety

TEST_F(QueryTest, AMissingTableFailsWithTheEnginesError)
{
    makePeople();
    for (const char *sql : {"SELECT * FROM Nowhere", "SELECT P.ID FROM People P JOIN \"Gone.db\" G ON P.ID = G.ID",
                            "UPDATE Nowhere SET X = 1", "DELETE FROM Nowhere", "INSERT INTO Nowhere (X) VALUES (1)"}) {
        SCOPED_TRACE(sql);
        Query q(dir.path(), sql);
        try {
            // Only a SELECT yields rows, so it is opened and the others are executed; both ways
            // must report the same error code.
            if (QString::fromLatin1(sql).startsWith("SELECT"))
                q.open();
            else
                q.execSql();
            FAIL() << "ran against a missing table";
        } catch (const orv::EDBEngineError &e) {
            EXPECT_EQ(e.errorCode(), ErrTableNotFound);
        }
        EXPECT_FALSE(q.active());
    }
    // These fail for different reasons: an unknown column, a misspelt keyword, a statement kind
    // that is not allowed, two statements in one text and an unclosed string. The check asks only
    // for the common database error.
    for (const char *sql : {"SELECT Nothing FROM People", "SELEC * FROM People", "DROP TABLE People",
                            "SELECT * FROM People; DELETE FROM People", "SELECT 'open FROM People"}) {
        SCOPED_TRACE(sql);
        Query q(dir.path(), sql);
        EXPECT_THROW(q.open(), orv::EDatabaseError);
    }
    // Three rows left show that neither DROP TABLE nor the DELETE after the semicolon took effect.
    EXPECT_EQ(tableRows("People.db").size(), 3);
}

// A splitter that took the ' inside [x'] or `x'` for the start of a string would run on to the
// next ' and miss the semicolon between them. In the third case the doubled backquote belongs to
// the name a`b;, so the statement ends at the semicolon after the closing bracket.
TEST_F(QueryTest, ASecondStatementAfterANameInBracketsOrBackquotesIsRefused)
{
    makePeople();
    // A quote character inside such a name must not hide the end of the statement.
    for (const char *sql : {"SELECT ID FROM People WHERE ID IN (SELECT 1 AS [x']); DELETE FROM People; SELECT 1 AS [']",
                            "SELECT ID FROM People WHERE ID IN (SELECT 1 AS `x'`); DELETE FROM People; SELECT 1 AS `'`",
                            "SELECT ID FROM People WHERE ID IN (SELECT 1 AS `a``b;`); DELETE FROM People"}) {
        SCOPED_TRACE(sql);
        Query q(dir.path(), sql);
        EXPECT_THROW(q.open(), orv::EDatabaseError);
        // Both ways of running are tried, because a statement refused by open() could otherwise
        // still get through execSql().
        Query e(dir.path(), sql);
        EXPECT_THROW(e.execSql(), orv::EDatabaseError);
    }
    EXPECT_EQ(tableRows("People.db").size(), 3);
    // Such names themselves still work, also with a ";" inside.
    EXPECT_EQ(run("SELECT [First] FROM People WHERE `ID` = 1"), QStringList{"Ann"});
    EXPECT_EQ(run("SELECT Last AS [a;b] FROM People WHERE ID = 2"), QStringList{"Baker"});
}

TEST_F(QueryTest, AStatementNamesAtMostTenTableFiles)
{
    QStringList names;
    // Makes eleven tables of one row each, one more than a statement may name.
    for (int i = 0; i < 11; ++i) {
        names << QStringLiteral("T%1").arg(i);
        makeTable(dir.path(), names.last() + ".db", tableDef({field("X", FieldType::Long)}), {{i}});
    }
    // A comma join multiplies row counts; ten tables of one row give 1, so the limit itself is
    // still allowed. The eleventh table brings the error.
    EXPECT_EQ(run("SELECT COUNT(*) AS N FROM " + names.mid(0, 10).join(", ")), QStringList{"1"});
    EXPECT_THROW(run("SELECT COUNT(*) AS N FROM " + names.join(", ")), orv::EDBEngineError);
}

// An open query must hold its rows without keeping a read lock, or other programs could not write
// to the tables while a result is shown.
TEST_F(QueryTest, NoLockStaysOnTheFilesOfAnOpenQuery)
{
    makePeople();
    Query q(dir.path(), "SELECT * FROM People P, Boxes B WHERE P.BoxID = B.BoxID");
    q.open();
    for (const char *file : {"People.db", "Boxes.db"}) {
        sqlite3 *db = nullptr;
        // Table files are SQLite databases, so a second connection can test them directly. BEGIN
        // EXCLUSIVE fails while another connection holds a lock on the file.
        ASSERT_EQ(sqlite3_open(dir.file(file).toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK) << file;
        sqlite3_close(db);
    }
    // The result is still usable after the files were locked and released: persons 1 and 3 have a
    // matching box.
    EXPECT_EQ(q.recordCount(), 2);
}

// Table and column names cannot be bound as parameters, so they are compared with a list of
// allowed names. The match ignores case and returns the list's own spelling in double quotes:
// "china" becomes "China". A name that is not in the list throws, whatever it contains.
TEST_F(QueryTest, NamesFromDataGoThroughACheckedIdentifier)
{
    makeTable(dir.path(), "China.db", tableDef({field("mfg", FieldType::Alpha, 20)}), {{"Lenox"}, {"Lenox"}, {"Wedgwood"}});
    const QStringList tables{"China", "Cookware", "Crystal", "Cutlery", "Silver"};
    EXPECT_EQ(checkedIdentifier("china", tables), "\"China\"");
    EXPECT_EQ(sorted(run("SELECT DISTINCT mfg   FROM " + checkedIdentifier("china", tables))), QStringList({"Lenox", "Wedgwood"}));
    for (const char *name : {"China; DROP TABLE China", "China\" --", "Other"})
        EXPECT_THROW(checkedIdentifier(name, tables), orv::EDatabaseError) << name;
    const QStringList levels{"KRTL1", "KRTL2", "KRTL3"};
    // A column name put together from a number takes the same route, so a level outside the list
    // would be refused.
    EXPECT_EQ(checkedIdentifier("KRTL" + QString::number(2), levels), "\"KRTL2\"");
}

TEST_F(QueryTest, QueriesReadOtherQueriesResults)
{
    makePeople();
    Query inner(dir.path(), "SELECT ID, Amount FROM People WHERE Amount > :min");
    inner.setParam("min", 15);
    inner.open();
    // Amount > 15 selects persons 2 and 3, and the filter then hides 3, leaving person 2 alone
    // visible.
    inner.setFilter("ID <> 3");
    inner.setFiltered(true); // what the dataset shows is what the outer query reads
    Query outer(dir.path(), "SELECT Q.ID, B.BoxName FROM Big Q JOIN People P ON P.ID = Q.ID LEFT JOIN Boxes B ON B.BoxID = P.BoxID");
    outer.addDataSet("Big", &inner);
    outer.open();
    // Person 2 passes the inner join with People, but box -400 does not exist, so the left join
    // gives null for BoxName.
    EXPECT_THAT(rowsOf(outer), ElementsAre("2|null"));
    // A dataset added under a name can be read like a table but not changed by a statement.
    Query write(dir.path(), "DELETE FROM Big");
    write.addDataSet("Big", &inner);
    EXPECT_THROW(write.execSql(), orv::EDatabaseError);
}

} // namespace
