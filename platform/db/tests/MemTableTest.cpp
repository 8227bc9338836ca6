/*
 * Holds the in-memory table to the behaviour of a table file, then checks its sorting, its loading
 * from other datasets, its use in SQL and its text form. One definition and one set of rows feed
 * both kinds of table, and the same steps run on each through the DataSet interface, so their
 * transcripts can be compared as text. Fields and indexes are set up before a table is opened, and
 * rows go in by append and post, which is where required fields and unique keys are checked. The
 * text tests share a two-row table, built anew for each test, that is written to a buffer and read
 * back.
 */
#include "platform/core/Errors.h"
#include "platform/db/DbErrors.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/TableText.h"
#include "platform/db/tests/DbFixtures.h"
#include "platform/testsupport/TestSupport.h"

#include <QBuffer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace orv::db;
using namespace orv::dbtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Gives the table an unnamed unique index on ID, one on Name that ignores case and one that runs
// downwards.
TableDef peopleDef()
{
    TableDef d = tableDef({field("ID", FieldType::Long), field("Name", FieldType::Alpha, 12),
                           field("Amount", FieldType::Money), field("Closed", FieldType::Logical),
                           field("Day", FieldType::Date)});
    d.indexes << IndexDef{QString(), {"ID"}, true, true, false, false};
    d.indexes << IndexDef{"ByName", {"Name"}, false, false, true, false};
    // Name comes second to settle equal amounts: carter and Davis both have 30.0.
    d.indexes << IndexDef{"ByAmountDesc", {"Amount", "Name"}, false, false, false, true};
    return d;
}

// The rows stand out of ID order, so an index that does nothing is noticed. They hold blanks in
// every field but ID, two names that differ only in case (baker, Baker), two equal amounts and a
// name that starts with a letter outside ASCII.
const std::vector<QVariantList> kPeople = {
    {5, "carter", 30.0, true, QDate(2020, 1, 5)}, {1, "Adams", 10.0, false, QDate(2019, 6, 1)},
    {3, "baker", {}, true, {}},                    {2, "Baker", 20.0, {}, QDate(2021, 2, 2)},
    {4, "Davis", 30.0, false, QDate(2018, 3, 3)},  {6, {}, 5.0, true, {}},
    {7, "\u00e9mile", 15.0, false, {}},
};

// Value i of a row goes to field i. Null values are skipped, not assigned, so an Autoinc field can
// take its number and a field left out stays as append() made it.
void fill(MemTable &m, const std::vector<QVariantList> &rows)
{
    for (const QVariantList &row : rows) {
        m.append();
        for (int i = 0; i < row.size(); ++i)
            if (!row[i].isNull())
                m.field(i)->setValue(row[i]);
        m.post();
    }
}

// Reads in the order and within the range and filter now set on the dataset. It moves the cursor
// and leaves it at the end, so callers must position again before reading a field.
QStringList ids(DataSet &ds)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName("ID")->asString();
    return out;
}

// The same steps on a table file and on a memory table give the same rows.
QStringList transcript(DataSet &ds)
{
    QStringList t;
    for (const char *index : {"", "ByName", "ByAmountDesc"}) {
        ds.setIndexName(index);
        t << QStringLiteral("order %1: %2").arg(index, ids(ds).join(','));
    }
    ds.setIndexName("ByName");
    ds.setRange({"b"}, {"c"});
    t << "range b..c: " + ids(ds).join(',');
    // Both bounds are the same key; as ByName ignores case, baker and Baker both belong to it.
    ds.setRange({"Baker"}, {"Baker"});
    t << "range =Baker: " + ids(ds).join(',');
    // An empty list of values leaves the lower end of the range open.
    ds.setRange({}, {"Baker"});
    t << "range ..Baker: " + ids(ds).join(',');
    // The range is lifted before the index changes, because its bounds are names and the next
    // index begins with Amount.
    ds.cancelRange();
    ds.setIndexName("ByAmountDesc");
    // In a descending index the larger value is the start of the range. Only the first of the
    // index's two fields is given.
    ds.setRange({30.0}, {10.0});
    t << "desc range: " + ids(ds).join(',');
    ds.cancelRange();
    // No row has 25, so the search has to settle on a neighbour, and both kinds of table must
    // choose the same one.
    ds.findNearest({25.0});
    t << "nearest 25: " + ds.fieldByName("ID")->asString();
    ds.setIndexName("ByName");
    ds.findNearest({"c"});
    t << "nearest c: " + ds.fieldByName("ID")->asString();
    // Since C++17 the first arg() call is complete before the argument of the second is evaluated,
    // so the ID read here is that of the row findKey() has moved to. The locate line below relies
    // on the same order.
    t << QStringLiteral("findKey BAKER: %1 %2").arg(ds.findKey({"BAKER"})).arg(ds.fieldByName("ID")->asString());
    // Only ID 5 meets both conditions; ID 2 has an amount of 20 but a blank Closed.
    ds.setFilter("(Amount >= 15) and (Closed = True)");
    ds.setFiltered(true);
    t << "filter: " + ids(ds).join(',');
    // The expression and its case option are replaced while filtering stays on, so the new filter
    // must take effect without being switched on again.
    ds.setFilter("Name = 'b*'");
    ds.setFilterCaseInsensitive(true);
    t << "filter b*: " + ids(ds).join(',');
    ds.setFiltered(false);
    LocateOptions partial;
    partial.caseInsensitive = partial.partialKey = true;
    t << QStringLiteral("locate DA: %1 %2").arg(ds.locate("Name", {"DA"}, partial)).arg(ds.fieldByName("ID")->asString());
    // Adams exists with 10.0, not 11.0, so a locate that matched on the first field alone would
    // wrongly succeed.
    t << QStringLiteral("locate none: %1").arg(ds.locate("Name;Amount", {"Adams", 11.0}));
    return t;
}

class MemTableTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
};

TEST_F(MemTableTest, OrdersRangesFiltersAndSearchesLikeATableFile)
{
    makeTable(dir.path(), "People.db", peopleDef(), kPeople);
    Table table(dir.path(), "People.db");
    table.open();
    MemTable mem;
    mem.setFieldDefs(peopleDef());
    mem.open();
    fill(mem, kPeople);
    // Nothing here states which rows are right, only that both tables agree. The label on each
    // line of the transcript shows which step parted them.
    EXPECT_EQ(transcript(mem).join('\n').toStdString(), transcript(table).join('\n').toStdString());
}

TEST_F(MemTableTest, DeclaredFieldsBehaveAsInATable)
{
    MemTable m;
    m.addField("ID", FieldType::Autoinc);
    m.addField("Name", FieldType::Alpha, 5, true);
    m.addField("Qty", FieldType::Short);
    // The key is unique and ignores case, which is why "PEAR" is refused below while "pear" is
    // held.
    m.addIndex(IndexDef{QString(), {"Name"}, true, true, true, false});
    EXPECT_THROW(m.edit(), orv::EDatabaseError); // closed
    m.open();
    EXPECT_THROW(m.addField("Late", FieldType::Long), orv::EDatabaseError);
    // The IDs are left null and are numbered in order of posting, pear 1 and apple 2; the index on
    // Name then lists apple first.
    fill(m, {{{}, "pear", 1}, {{}, "apple", 2}});
    EXPECT_THAT(rowsOf(m), ElementsAre("2|apple|2", "1|pear|1"));

    m.append();
    m.fieldByName("Name")->setAsString("toolongname");
    EXPECT_EQ(m.fieldByName("Name")->asString(), "toolo"); // cut to the size
    m.fieldByName("Name")->setAsString("PEAR");
    try {
        m.post();
        FAIL() << "a second key was posted";
    } catch (const orv::EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), ErrKeyViolation);
    }
    // A refused post leaves the new row in edit, so it can be changed and posted again, here to
    // fail for the blank name, until cancel() drops it.
    m.fieldByName("Name")->clear();
    EXPECT_THROW(m.post(), orv::EDatabaseError); // required
    m.cancel();

    ASSERT_TRUE(m.locate("Name", {"pear"}));
    m.deleteRecord();
    m.append();
    m.fieldByName("Name")->setAsString("fig");
    m.post();
    // Two rows were posted before, so 3 also shows that the refused and cancelled row used up no
    // number.
    EXPECT_EQ(m.fieldByName("ID")->asInteger(), 3); // numbers are not reused
    m.emptyTable();
    EXPECT_TRUE(m.isEmpty());
    m.close();
    m.open();
    EXPECT_TRUE(m.isEmpty()); // the rows live while the table is open

    MemTable bad;
    // Two names that differ only in case clash. That is found when the table is opened, not when
    // the field is added, and the table stays closed.
    bad.addField("A", FieldType::Long);
    bad.addField("a", FieldType::Alpha, 2);
    EXPECT_THROW(bad.open(), orv::EDatabaseError);
    EXPECT_FALSE(bad.active());
}

TEST_F(MemTableTest, SortOnOrdersTheRowsIgnoringCase)
{
    MemTable m;
    m.addField("Name", FieldType::Alpha, 10);
    m.addField("Zip", FieldType::Alpha, 5);
    m.open();
    fill(m, {{"baker", "2"}, {"Adams", "9"}, {"BAKER", "1"}, {"adams", "3"}});
    // Zip decides between names that are equal without regard to case: adams with 3 comes before
    // Adams with 9.
    m.sortOn("Name;Zip", true);
    EXPECT_THAT(rowsOf(m), ElementsAre("adams|3", "Adams|9", "BAKER|1", "baker|2"));
    // sortOn() arranges the rows once and sets up no lasting order; otherwise Aaron would come
    // first here.
    fill(m, {{"Aaron", "0"}});
    EXPECT_EQ(rowsOf(m).last(), "Aaron|0"); // a later append goes last
    m.sortOn("Zip");
    EXPECT_EQ(rowsOf(m).first(), "Aaron|0");
    EXPECT_THROW(m.sortOn("Nope"), orv::EDatabaseError);
}

// Each field type sorts with blanks first and ties in the order they stood in (a sort
// rearranges the rows themselves, so each case starts from the order of the IDs).
TEST_F(MemTableTest, SortOnOrdersEveryFieldTypeWithBlanksFirstAndTiesKept)
{
    MemTable m;
    m.setFieldDefs(tableDef({field("ID", FieldType::Long), field("Name", FieldType::Alpha, 10),
                             field("Amount", FieldType::Money), field("Closed", FieldType::Logical),
                             field("Day", FieldType::Date), field("At", FieldType::Time),
                             field("Stamp", FieldType::Timestamp), field("Qty", FieldType::Short)}));
    m.open();
    const auto at = [](int h, int min) { return QTime(h, min); };
    const auto stamp = [](int y, int mo, int d, int h, int min) { return QDateTime(QDate(y, mo, d), QTime(h, min)); };
    // Every field after ID has at least one blank, and each has a value that occurs twice, so both
    // blanks and ties are tested for each type.
    fill(m, {{1, "baker", 20.0, true, QDate(2021, 2, 2), at(10, 0), stamp(2021, 2, 2, 10, 0), 3},
             {2, "Adams", {}, false, {}, at(9, 30), {}, -2},
             {3, "BAKER", 5.5, true, QDate(2019, 6, 1), {}, stamp(2019, 6, 1, 23, 59), 3},
             {4, {}, 20.0, {}, QDate(2021, 2, 2), at(8, 0), stamp(2021, 2, 2, 9, 0), {}},
             {5, "\u00e9mile", -1.0, false, QDate(2018, 3, 3), at(10, 0), stamp(2018, 3, 3, 0, 0), 100},
             {6, "adams", 5.5, true, QDate(2019, 6, 1), at(23, 0), {}, -2}});
    // For Qty the order is the blank (4), then -2 (2, 6), then 3 (1, 3), then 100 (5), with equal
    // values in ID order. With case respected, capitals sort before small letters, so BAKER (3)
    // comes before adams (6); ignoring case, 2 and 6 tie, as do 1 and 3.
    const struct {
        const char *fields;
        bool caseInsensitive;
        const char *ids;
    } cases[] = {
        {"Name", true, "4,2,6,1,3,5"},   {"Name", false, "4,2,3,6,1,5"}, {"Amount", false, "2,5,3,6,1,4"},
        {"Closed", false, "4,2,5,1,3,6"}, {"Day", false, "2,5,3,6,1,4"},  {"At", false, "3,4,2,1,5,6"},
        {"Stamp", false, "2,6,5,3,4,1"},  {"Qty", false, "4,2,6,1,3,5"},  {"Closed;Name", true, "4,2,5,6,1,3"},
        {"Day;Name", true, "2,5,6,3,4,1"},
    };
    for (const auto &c : cases) {
        m.sortOn("ID");
        m.sortOn(QString::fromLatin1(c.fields), c.caseInsensitive);
        EXPECT_EQ(ids(m).join(',').toStdString(), c.ids) << c.fields << (c.caseInsensitive ? " ignoring case" : "");
    }
}

// Values are converted to the fields they land in; the source keeps its rows.
TEST_F(MemTableTest, LoadingConvertsValuesToTheTargetFieldsAndLeavesTheSource)
{
    MemTable source;
    source.setFieldDefs(tableDef({field("Code", FieldType::Alpha, 10), field("Name", FieldType::Alpha, 12),
                                  field("Amount", FieldType::Money), field("Day", FieldType::Date)}));
    source.open();
    fill(source, {{"12", "Bartholomew", 3.25, QDate(2024, 5, 6)}, {" 7 ", "Al", {}, {}}});
    const QStringList before = rowsOf(source);

    MemTable copy;
    // The copy has no fields and is not open; with true it takes both structure and rows from the
    // source.
    copy.loadFromDataSet(source, true);
    EXPECT_EQ(rowsOf(copy), before);
    EXPECT_EQ(rowsOf(source), before);

    MemTable target;
    // The fields stand in another order than in the source and some have other types, so values
    // must be matched by name, not by position.
    target.setFieldDefs(tableDef({field("Day", FieldType::Date), field("Code", FieldType::Long),
                                  field("Name", FieldType::Alpha, 4), field("Amount", FieldType::Alpha, 10)}));
    target.open();
    target.loadFromDataSet(source, false);
    // The text " 7 " becomes the number 7, Bartholomew is cut to the four characters of its field,
    // and blanks stay null in each type.
    EXPECT_THAT(rowsOf(target), ElementsAre("2024-05-06|12|Bart|3.25", "null|7|Al|null"));
    EXPECT_EQ(rowsOf(source), before);

    // The leading fields in their places, the source's last one not taken.
    MemTable leading;
    leading.setFieldDefs(tableDef({field("Code", FieldType::Alpha, 10), field("Name", FieldType::Alpha, 12),
                                   field("Amount", FieldType::Money)}));
    leading.open();
    leading.loadFromDataSet(source, false);
    EXPECT_THAT(rowsOf(leading), ElementsAre("12|Bartholomew|3.25", " 7 |Al|null"));

    // "x1" is no number, so loading it into a Long field must raise an error and not store a zero
    // or a blank.
    source.append();
    source.fieldByName("Code")->setAsString("x1");
    source.post();
    MemTable numbers;
    numbers.addField("Code", FieldType::Long);
    numbers.open();
    EXPECT_THROW(numbers.loadFromDataSet(source, false), orv::EConvertError);
}

TEST_F(MemTableTest, LoadsTheRowsAnotherDataSetShows)
{
    makeTable(dir.path(), "People.db", peopleDef(), kPeople);
    // The SQL leaves IDs 1, 2, 4, 5 and 7, the filter then removes the two amounts of 30, and the
    // order by Amount gives 1, 7, 2. The load must follow all three.
    Query q(dir.path(), "SELECT ID, Name, Amount FROM People WHERE Amount >= 10");
    q.open();
    q.setFilter("Amount < 30");
    q.setFiltered(true);
    q.setIndexFieldNames("Amount");
    MemTable m;
    m.loadFromDataSet(q, true);
    EXPECT_THAT(rowsOf(m), ElementsAre("1|Adams|10", "7|\u00e9mile|15", "2|Baker|20"));
    EXPECT_EQ(m.fieldByName("Name")->size(), 12);
    EXPECT_EQ(m.fieldByName("Amount")->dataType(), FieldType::Money);

    // Without the structure: appended field by field of the same name.
    MemTable names;
    // Extra has no counterpart in the source and stays null, while source fields unknown to the
    // target are passed over. Names are cut to three characters.
    names.addField("Name", FieldType::Alpha, 3);
    names.addField("Extra", FieldType::Long);
    names.open();
    Table t(dir.path(), "People.db");
    t.open();
    t.setRange({1}, {2});
    names.loadFromDataSet(t, false);
    EXPECT_THAT(rowsOf(names), ElementsAre("Ada|null", "Bak|null"));
}

TEST_F(MemTableTest, SqlJoinsASortedFilteredMemoryTableWithATableFile)
{
    // Unique is a word of SQL itself, so the query has to quote this field name.
    makeTable(dir.path(), "Repairs.db",
              tableDef({field("Unique", FieldType::Long), field("Scope", FieldType::Short), field("Quantity", FieldType::Number),
                        field("Area", FieldType::Long)}),
              {{100, 1, 3.0, 1}, {100, 2, 9.0, 1}, {200, 1, 4.0, 1}, {300, 1, 50.0, 2}, {100, 1, 12.0, 2}});
    MemTable group;
    group.addField("UID", FieldType::Long);
    group.addField("Scope", FieldType::Short);
    group.addField("NumOver", FieldType::Number);
    group.open();
    // UID 200 has a limit of 0 and is removed by the filter. If the join ignored the filter, the
    // repair with quantity 4 would appear, since 4 is more than 0.
    fill(group, {{300, 1, 10.0}, {100, 1, 5.0}, {200, 1, 0.0}});
    group.sortOn("UID");
    group.setFilter("NumOver > 0");
    group.setFiltered(true);

    Query q(dir.path(), "SELECT R.\"Unique\" AS UID, R.Area, R.Quantity FROM Repairs R "
                        "INNER JOIN kbm_OL_1 K ON (R.\"Unique\" = K.UID AND R.Scope = K.Scope) "
                        "WHERE R.Quantity > K.NumOver ORDER BY R.Area, R.\"Unique\"");
    // The query is given the address of the memory table, which must outlive it; group is declared
    // first and so is destroyed last.
    q.addDataSet("kbm_OL_1", &group);
    q.open();
    // Of the repairs for 100, quantity 3 does not exceed the limit of 5 and the one with Scope 2
    // finds no partner, which leaves 12. For 300, 50 exceeds 10.
    EXPECT_THAT(rowsOf(q), ElementsAre("100|2|12", "300|2|50"));
    EXPECT_EQ(q.fieldByName("Quantity")->dataType(), FieldType::Number);

    // The memory table was read, not moved.
    group.first();
    // The cursor is put on the second visible row, so a query that reset it to the first would be
    // noticed.
    group.next();
    const int before = group.fieldByName("UID")->asInteger();
    q.close();
    q.open();
    EXPECT_EQ(group.fieldByName("UID")->asInteger(), before);
}

// ---------------------------------------------------------------- text form

class TableTextTest : public ::testing::Test {
protected:
    MemTable m;

    void SetUp() override
    {
        TableDef d = tableDef({field("Name", FieldType::Alpha, 10), field("Qty", FieldType::Short),
                               field("Price", FieldType::Money), field("Rate", FieldType::Number),
                               field("Done", FieldType::Logical), field("Day", FieldType::Date),
                               field("Pic", FieldType::Binary), field("Note", FieldType::Memo, 1)});
        d.fields[0].required = true;
        d.fields[1].defaultValue = 0;
        m.setFieldDefs(d);
        m.open();
        m.fieldByName("Price")->setDisplayLabel("Unit Price");
        // Rate is read-only while the first row is made and stays blank in it. The mark is lifted
        // to give the second row 0.25 and set again at the end, so that it appears in the saved
        // definition.
        m.fieldByName("Rate")->setReadOnly(true);
        m.append();
        m.fieldByName("Name")->setAsString("a\"b%");
        m.fieldByName("Qty")->setAsInteger(3);
        m.fieldByName("Price")->setAsFloat(-1234.5);
        m.fieldByName("Done")->setAsBoolean(true);
        m.fieldByName("Day")->setAsDate(QDate(2024, 1, 31));
        m.fieldByName("Pic")->setAsBytes(QByteArray("\x01\x02\x03", 3));
        m.fieldByName("Note")->setAsString("x\r\ny");
        m.post();
        m.fieldByName("Rate")->setReadOnly(false);
        m.append();
        m.fieldByName("Name")->setAsString("z");
        // Qty has a default of 0, so it is cleared to make this row's value blank.
        m.fieldByName("Qty")->clear();
        m.fieldByName("Rate")->setAsFloat(0.25);
        m.fieldByName("Pic")->setAsBytes(QByteArray());
        m.post();
        m.fieldByName("Rate")->setReadOnly(true);
    }

    QByteArray save(int flags)
    {
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        saveTableText(m, buf, flags);
        return buf.data();
    }
};

TEST_F(TableTextTest, WritesTheDefinitionHeaderAndRecords)
{
    // Each definition line is one quoted value, so the quotes inside it are doubled. In the
    // records a percent sign is doubled too, a carriage return and line feed become %c%n, and a
    // blank is nothing between two commas. The column headings are the display labels, hence "Unit
    // Price", and each ends with a comma.
    const QByteArray expected =
        "\"@@FILE VERSION@@\",\"251\"\r\n"
        "\"@@TABLEDEF START@@\"\r\n"
        "\"Name=String,10,\"\"Name\"\",\"\"\"\",10,REQ,Data,\"\"\"\"\"\r\n"
        "\"Qty=SmallInt,0,\"\"Qty\"\",\"\"\"\",6,Data,\"\"0\"\"\"\r\n"
        "\"Price=Currency,0,\"\"Unit Price\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"Rate=Float,0,\"\"Rate\"\",\"\"\"\",10,RO,Data,\"\"\"\"\"\r\n"
        "\"Done=Boolean,0,\"\"Done\"\",\"\"\"\",5,Data,\"\"\"\"\"\r\n"
        "\"Day=Date,0,\"\"Day\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"Pic=Blob,0,\"\"Pic\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"Note=Memo,1,\"\"Note\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
        "\"@@TABLEDEF END@@\"\r\n"
        "\"Name\",\"Qty\",\"Unit Price\",\"Rate\",\"Done\",\"Day\",\"Pic\",\"Note\",\r\n"
        "\"a\"\"b%%\",\"3\",\"-1,234.50\",,\"True\",\"31/01/2024\",\"!(P \",\"x%c%ny\",\r\n"
        "\"z\",,,\"0.25\",,,,,\r\n";
    EXPECT_EQ(save(mtfSaveData | mtfSaveBlobs | mtfSaveDef), expected);
    // The command tables' form: no definition; without mtfSaveBlobs the blobs stay empty.
    const QByteArray plain = save(mtfSaveData | mtfSaveBlobs);
    EXPECT_TRUE(plain.startsWith("\"Name\",\"Qty\""));
    // After the date both Pic and Note are empty: the memo counts as a blob here.
    EXPECT_THAT(save(mtfSaveData).toStdString(), HasSubstr("\"31/01/2024\",,,\r\n"));
    // A flag bit that is not known is refused, not ignored.
    EXPECT_THROW(save(mtfSaveData | (1 << 8)), orv::EDatabaseError);
}

TEST_F(TableTextTest, ReadsBackWhatItWrote)
{
    QBuffer buf;
    // QBuffer takes new data only while it is closed, so setData() comes before open().
    buf.setData(save(mtfSaveData | mtfSaveBlobs | mtfSaveDef));
    buf.open(QIODevice::ReadOnly);
    MemTable copy;
    // The copy has neither fields nor an open state; the definition in the text supplies the first
    // and loading opens the table.
    loadTableText(copy, buf);
    ASSERT_TRUE(copy.active());
    EXPECT_EQ(rowsOf(copy), rowsOf(m));
    copy.first();
    EXPECT_EQ(copy.fieldByName("Pic")->asBytes(), QByteArray("\x01\x02\x03", 3));
    EXPECT_EQ(copy.fieldByName("Note")->asString(), "x\r\ny");
    EXPECT_EQ(copy.fieldByName("Price")->displayLabel(), "Unit Price");
    EXPECT_TRUE(copy.fieldByName("Rate")->readOnly());
    EXPECT_TRUE(copy.fieldByName("Name")->required());
    EXPECT_EQ(copy.fieldByName("Qty")->definition().defaultValue.toInt(), 0);
}

TEST_F(TableTextTest, ReadsIntoAnOpenTableByDisplayName)
{
    MemTable target;
    target.addField("Price", FieldType::Money);
    target.addField("Done", FieldType::Logical);
    target.addField("Name", FieldType::Alpha, 10);
    target.open();
    // The label differs in case from the heading in the text and must still match it. The heading
    // "Unknown" matches no field, and its values are dropped.
    target.fieldByName("Price")->setDisplayLabel("UNIT PRICE");
    QBuffer buf;
    buf.setData("\"Name\",\"Unit Price\",\"Unknown\",\"Done\",\r\n"
                "\"p%%q\",\"2,000.75\",\"x\",\"true\",\r\n"
                ",,,\"True\",\r\n");
    buf.open(QIODevice::ReadOnly);
    loadTableText(target, buf);
    EXPECT_THAT(rowsOf(target), ElementsAre("2000.75|F|p%q", "null|T|null")); // "true" is not True

    // A type that a table here cannot hold, and a name outside the list, in any case.
    for (const char *type : {"Cursor", "Widget", "blobby"}) {
        QBuffer badType;
        badType.setData(QByteArray("\"@@TABLEDEF START@@\"\r\n\"A=") + type
                        + ",0,\"\"A\"\",\"\"\"\",5,Data,\"\"\"\"\"\r\n\"@@TABLEDEF END@@\"\r\n");
        badType.open(QIODevice::ReadOnly);
        try {
            loadTableText(target, badType);
            ADD_FAILURE() << "an unknown type was read: " << type;
        } catch (const orv::EDatabaseError &e) {
            // The message quotes the definition line with the doubled quotes already undone. Both
            // %1 places are filled by the one arg() call.
            EXPECT_EQ(e.message(), QStringLiteral("Unknown field type (%1) in CSV file. (A=%1,0,\"A\",\"\",5,Data,\"\")")
                                       .arg(QLatin1String(type)));
        }
    }
    // Type names are read without regard to case.
    QBuffer lower;
    lower.setData("\"@@TABLEDEF START@@\"\r\n\"A=integer,0,\"\"A\"\",\"\"\"\",5,Data,\"\"\"\"\"\r\n\"@@TABLEDEF END@@\"\r\n"
                  "\"A\",\r\n\"7\",\r\n");
    lower.open(QIODevice::ReadOnly);
    // A text with a definition replaces the fields and rows the open table had: afterwards there
    // is only A with its one row.
    loadTableText(target, lower);
    EXPECT_EQ(target.fieldByName("A")->dataType(), FieldType::Long);
    EXPECT_THAT(rowsOf(target), ElementsAre("7"));
}

// A loaded text is checked against the table's unique keys as a posted row is (a key once,
// ignoring case where the index does; blank keys clash with nothing), in time that grows with
// the rows, not with their square: the form library loads tens of thousands of items so.
TEST_F(TableTextTest, ALoadedTextKeepsEachUniqueKeyOnceInTimeAlongItsRows)
{
    const auto keyed = [] {
        auto t = std::make_unique<MemTable>();
        t->addField("Name", FieldType::Alpha, 12);
        t->addField("Qty", FieldType::Long);
        t->addIndex(IndexDef{QString(), {"Name"}, true, true, true, false});
        t->open();
        return t;
    };
    // The header is added here, so the cases hold only records. Without a definition, loading adds
    // to the rows already there.
    const auto load = [](MemTable &t, const QByteArray &rows) {
        QBuffer buf;
        buf.setData("\"Name\",\"Qty\",\r\n" + rows);
        buf.open(QIODevice::ReadOnly);
        loadTableText(t, buf);
    };
    struct Case {
        const char *label;
        QByteArray held; // loaded first
        QByteArray rows;
        bool refused;
    };
    const Case cases[] = {
        {"distinct keys", "", "\"pear\",\"1\",\r\n\"apple\",\"2\",\r\n", false},
        {"a key twice in the text, in another case", "", "\"pear\",\"1\",\r\n\"PEAR\",\"2\",\r\n", true},
        {"a key the table holds", "\"pear\",\"1\",\r\n", "\"fig\",\"2\",\r\n\"Pear\",\"3\",\r\n", true},
        {"blank keys", "", ",\"1\",\r\n,\"2\",\r\n\"fig\",\"3\",\r\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        auto t = keyed();
        // Stands outside the try block, so an error in the rows meant to load first fails the test
        // and is not taken for the expected refusal.
        load(*t, c.held);
        try {
            load(*t, c.rows);
            EXPECT_FALSE(c.refused);
        } catch (const orv::EDBEngineError &e) {
            EXPECT_TRUE(c.refused) << e.message().toStdString();
            EXPECT_EQ(e.errorCode(), ErrKeyViolation);
        }
    }

    QByteArray many;
    // Comparing each row with all those before it would take about 800 million comparisons (40000
    // * 39999 / 2).
    const int rows = 40000;
    for (int i = 0; i < rows; ++i)
        many += "\"n" + QByteArray::number(i) + "\",\"" + QByteArray::number(i) + "\",\r\n";
    auto t = keyed();
    const orv::test::ThreadCpuTimer clock;
    load(*t, many);
    // A walk of every held row for each loaded one takes minutes here.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(t->recordCount(), rows);
}

TEST(TableTextPieces, BytesAndEscapes)
{
    const QString three = encodeTableTextBytes(QByteArray("\x01\x02\x03", 3));
    EXPECT_EQ(three, QString(QStringLiteral("\x21\x28\x50\x20")));
    // Lengths 0 to 6 cover whole groups of three bytes as well as one and two bytes left over.
    for (int n = 0; n < 7; ++n) {
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes += char(0xA5 ^ (i * 37));
        const QString text = encodeTableTextBytes(bytes);
        // Three bytes make four characters, and a rest is rounded up without padding: 1 byte gives
        // 2 characters, 2 give 3, and 4 give 6.
        EXPECT_EQ(text.size(), (4 * n + 2) / 3);
        EXPECT_EQ(decodeTableTextBytes(text), bytes) << n;
    }
    EXPECT_THROW(decodeTableTextBytes("a"), orv::EConvertError); // 'a' is above 0x5F

    // The text ends in a literal %c, which must come back as those two characters and not as a
    // carriage return; doubling its percent sign keeps them apart.
    const QString raw = QStringLiteral("100%\r\nnull:") + QChar(0) + QStringLiteral("%c");
    EXPECT_EQ(escapeTableText(raw), QStringLiteral("100%%%c%nnull:%0%%c"));
    EXPECT_EQ(unescapeTableText(escapeTableText(raw)), raw);
    // A percent sign followed by a letter that is no escape is left as it stands.
    EXPECT_EQ(unescapeTableText("50%x"), "50%x");
}

} // namespace
