/*
 * Tests the dBase dataset, its use in the engine's SQL, packing, and taking a table into the
 * engine's own format. Most tables come from xbaseCreate, and changes made through DbfDataSet are
 * checked with the separate Perl reader, so a mistake shared by this layer's reader and writer
 * would still show. The claims fixture fixes the record order on which most expected ids and
 * record numbers depend. Within a test the steps build on each other, as each one changes the same
 * file.
 */
#include "platform/dbase/tests/DbaseFixtures.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/dbase/DbfDataSet.h"
#include "platform/dbase/DbfTakeIn.h"
#include "platform/testsupport/TestSupport.h"

#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace orv::dbase;
using namespace orv::dbasetest;
using orv::db::FieldType;
using orv::db::Query;
using orv::test::readFile;
using orv::test::TempDir;

namespace {

// The handheld's claims as its program leaves them: a deleted row among the live ones.
QString claimsFixture(const TempDir &dir)
{
    const QString path = dir.file("CB_Claims.dbf");
    QJsonArray records;
    // The values follow the order of claimFields, so BOXID is value 2, PLASTNM value 8 and
    // KVACLAIM, given here as est, value 10. The tests use these positions.
    const auto add = [&](bool deleted, int id, int box, int est, const char *last) {
        records.append(QJsonObject{{"deleted", deleted},
                                   {"values", QJsonArray{id, 0, box, QStringLiteral("C-%1").arg(id), "", "P", "Main St",
                                                         "03/04/2024", last, "Ann", est, 5}}});
    };
    // The order sets the record numbers: ids 4, 9, 2, 7, 5 become records 1 to 5. Record 2 is
    // deleted, so a dataset shows 4, 2, 7, 5. Id 9 is the highest and shares box and estimate with
    // live rows, so a deleted record that slipped through would change the results.
    add(false, 4, -600, 12, "Smith");
    add(true, 9, -400, 12, "Gone");
    add(false, 2, -200, 7, "Jones");
    add(false, 7, -400, 12, "Ärger");
    add(false, 5, -600, 3, "Brown");
    xbaseCreate(path, claimFields(), records, true, kAnsiLanguageDriver);
    return path;
}

QJsonArray xbaseRecords(const QString &path)
{
    // The dump holds the deleted records too, so a place in the array matches the record number in
    // the file.
    return xbase({QStringLiteral("dump"), path})[QStringLiteral("records")].toArray();
}

QJsonArray valuesOf(const QJsonArray &records, int recno)
{
    // Record numbers count from 1 and the array from 0: record 3 is element 2.
    return records[recno - 1].toObject()[QStringLiteral("values")].toArray();
}

std::vector<int> ids(orv::db::DataSet &ds)
{
    std::vector<int> out;
    // Walks the cursor, so a filter applies, and leaves it at the end; a test that needs a certain
    // row must locate it afterwards.
    for (ds.first(); !ds.eof(); ds.next())
        out.push_back(ds.fieldByName(QStringLiteral("CLAIMID"))->asInteger());
    return out;
}

} // namespace

// Takes one dataset through filtering, locating, editing, appending and deleting, and reads the
// file after each change while the dataset is still open.
TEST(DbfDataSet, ShowsLiveRecordsFiltersLocatesAndWritesEachChangeAtOnce)
{
    TempDir dir;
    const QString path = claimsFixture(dir);
    DbfDataSet ds(path);
    ds.open();
    EXPECT_EQ(ds.displayName(), QStringLiteral("CB_Claims"));
    EXPECT_EQ(ds.findField(QStringLiteral("claimno"))->definition().type, FieldType::Alpha);
    EXPECT_EQ(ds.findField(QStringLiteral("CLAIMID"))->definition().type, FieldType::Number);
    // Five records in the file, one of them deleted.
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ids(ds), (std::vector<int>{4, 2, 7, 5}));

    // Filters as the handheld flows write them.
    ds.setFilter(QStringLiteral("KVACLAIM=12"));
    ds.setFiltered(true);
    EXPECT_EQ(ids(ds), (std::vector<int>{4, 7}));
    // The filter is already switched on, so the new text takes effect at once. Id 9 is in this box
    // too but is deleted.
    ds.setFilter(QStringLiteral("(BOXID = -400)"));
    EXPECT_EQ(ids(ds), (std::vector<int>{7}));
    ds.setFiltered(false);

    // The lower-case "ärger" finds "Ärger", so ignoring case works beyond ASCII letters.
    ASSERT_TRUE(ds.locate(QStringLiteral("PLASTNM"), {QStringLiteral("ärger")}, {true, false}));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("CLAIMID"))->asInteger(), 7);
    // A value not found gives false, not an exception.
    EXPECT_FALSE(ds.locate(QStringLiteral("CLAIMID"), {99}));

    // Edit: in the file when the post returns, the record number kept.
    ASSERT_TRUE(ds.locate(QStringLiteral("CLAIMID"), {2}));
    ds.edit();
    ds.fieldByName(QStringLiteral("BOXID"))->setValue(-300);
    // The ANSI code page has no Ō, so it is written as a question mark; ä, ö and the like do fit.
    ds.fieldByName(QStringLiteral("PLASTNM"))->setAsString(QStringLiteral("Jones-Ōkubo"));
    ds.post();
    QJsonArray records = xbaseRecords(path);
    // Id 2 is still record 3: the edit wrote over it in place.
    EXPECT_EQ(valuesOf(records, 3)[2].toInt(), -300);
    EXPECT_EQ(valuesOf(records, 3)[8].toString(), QStringLiteral("Jones-?kubo"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("PLASTNM"))->asString(), QStringLiteral("Jones-?kubo")) << "as the file holds it";

    // Append: a new record at the end of the file.
    ds.append();
    ds.fieldByName(QStringLiteral("CLAIMID"))->setValue(10);
    ds.fieldByName(QStringLiteral("BOXID"))->setValue(-200);
    ds.fieldByName(QStringLiteral("CLAIMNO"))->setAsString(QStringLiteral("NEW-10"));
    ds.fieldByName(QStringLiteral("LDATE"))->setAsString(QStringLiteral("05/06/2024"));
    ds.post();
    records = xbaseRecords(path);
    // Five records and the new one. The space of the deleted record 2 is not used again.
    ASSERT_EQ(records.size(), 6);
    EXPECT_EQ(valuesOf(records, 6)[0].toInt(), 10);
    EXPECT_EQ(valuesOf(records, 6)[3].toString(), QStringLiteral("NEW-10"));
    // PLASTNM was not set before the post and reads back as null.
    EXPECT_TRUE(valuesOf(records, 6)[8].isNull());

    // Delete: marked in the file, gone from the dataset.
    ASSERT_TRUE(ds.locate(QStringLiteral("CLAIMID"), {4}));
    ds.deleteRecord();
    records = xbaseRecords(path);
    // Id 4 was record 1; it stays in the file with its mark, so the other records keep their
    // numbers.
    EXPECT_TRUE(records[0].toObject()[QStringLiteral("deleted")].toBool());
    EXPECT_EQ(ids(ds), (std::vector<int>{2, 7, 5, 10}));

    // A value the field cannot hold fails the post; the file keeps what it had.
    ASSERT_TRUE(ds.locate(QStringLiteral("CLAIMID"), {5}));
    ds.edit();
    // 1e12 needs 13 digits and KVACLAIM is 10 wide.
    ds.fieldByName(QStringLiteral("KVACLAIM"))->setValue(1e12);
    EXPECT_THROW(ds.post(), EDbaseError);
    // Drops the refused edit, so that the dataset can be closed and reopened below.
    ds.cancel();
    // Id 5 is record 5, and its estimate is still the 3 from the fixture.
    EXPECT_EQ(valuesOf(xbaseRecords(path), 5)[10].toInt(), 3);

    // Reopened: what the file holds.
    ds.close();
    ds.open();
    EXPECT_EQ(ids(ds), (std::vector<int>{2, 7, 5, 10}));
    ds.close();

    DbfDataSet readOnly(path);
    readOnly.setReadOnly(true);
    readOnly.open();
    // Refused at edit, before a value can be set, and as the general EDatabaseError.
    EXPECT_THROW(readOnly.edit(), orv::EDatabaseError);
}

// Lends an open DbfDataSet to queries under a table name, so that SQL runs over its live records.
TEST(DbfDataSet, TheEnginesSqlReadsItAsAMemoryDataSet)
{
    TempDir dir;
    const QString path = claimsFixture(dir);
    DbfDataSet claims(path);
    claims.open();

    Query last(dir.path(), QStringLiteral("SELECT MAX(Claim.CLAIMID) as LastClaimID FROM CB_Claims Claim"));
    // The query gets a pointer, so the dataset must live as long as the query uses it; claims is
    // declared first and destroyed last.
    last.addDataSet(QStringLiteral("CB_Claims"), &claims);
    last.open();
    EXPECT_EQ(last.fieldByName(QStringLiteral("LastClaimID"))->asInteger(), 7) << "the deleted record 9 does not count";
    last.close();

    // The drawer query, with its drawer as a parameter.
    Query drawer(dir.path(), QStringLiteral("SELECT CLAIMID, PLASTNM FROM CB_Claims WHERE BOXID = :Box ORDER BY PLASTNM"));
    drawer.addDataSet(QStringLiteral("CB_Claims"), &claims);
    drawer.setParam(QStringLiteral("Box"), -600);
    drawer.open();
    // Box -600 holds ids 4 (Smith) and 5 (Brown); by last name Brown comes first.
    EXPECT_EQ(ids(drawer), (std::vector<int>{5, 4}));
    drawer.close();

    // A change through the dataset is in the next query.
    claims.append();
    claims.fieldByName(QStringLiteral("CLAIMID"))->setValue(31);
    claims.post();
    // The same query is opened again without adding the dataset anew, and it sees the posted row.
    last.open();
    EXPECT_EQ(last.fieldByName(QStringLiteral("LastClaimID"))->asInteger(), 31);
    last.close();

    // An empty table gives no number: the counters start from 0.
    {
        // Finished without a record, which gives a table with fields but no rows.
        DbfWriter w(dir.file("CB_RepairTrx.dbf"), {field("ID", 'N', 10), field("AREA", 'N', 10)});
        w.finish();
    }
    DbfDataSet repairs(dir.file("CB_RepairTrx.dbf"));
    repairs.open();
    Query lastRepair(dir.path(), QStringLiteral("SELECT MAX(Repair.ID) as LastRepairID FROM CB_RepairTrx Repair"));
    lastRepair.addDataSet(QStringLiteral("CB_RepairTrx"), &repairs);
    lastRepair.open();
    // MAX over no rows is null, and asInteger reads a null as 0.
    EXPECT_TRUE(lastRepair.fieldByName(QStringLiteral("LastRepairID"))->isNull());
    EXPECT_EQ(lastRepair.fieldByName(QStringLiteral("LastRepairID"))->asInteger(), 0);
}

// Deletes one more record, packs the file, and checks the table and its new index against each
// other.
TEST(DbfDataSet, APackLeavesOnlyLiveRecordsWithTheIndexesRegenerated)
{
    TempDir dir;
    const QString path = claimsFixture(dir);
    {
        // The scope closes the dataset before packTable rewrites the file beneath it.
        DbfDataSet ds(path);
        ds.open();
        ASSERT_TRUE(ds.locate(QStringLiteral("CLAIMID"), {2}));
        ds.deleteRecord();
    }
    // Ids 9 and 2 are marked deleted, so three of the five records stay, and the pack returns that
    // count.
    EXPECT_EQ(packTable(path, claimTags()), 3);
    const QJsonArray records = xbaseRecords(path);
    ASSERT_EQ(records.size(), 3);
    for (const QJsonValue &r : records)
        EXPECT_FALSE(r.toObject()[QStringLiteral("deleted")].toBool());
    const MdxFile index = readIndex(dir.file("CB_Claims.mdx"));
    std::vector<quint32> byId;
    // Tag 0 is TAG_CID, the first in claimTags. Record numbers that still counted the removed
    // records would show up here.
    for (const MdxEntry &e : index.tags[0].entries)
        byId.push_back(e.recno);
    // Ids 4, 7, 5 in records 1 to 3: in key order 4, 5, 7.
    EXPECT_EQ(byId, (std::vector<quint32>{1, 3, 2}));
    DbfDataSet ds(path);
    ds.open();
    // The live records keep their order and close up to records 1 to 3.
    EXPECT_EQ(ids(ds), (std::vector<int>{4, 7, 5}));
}

TEST(DbfTakeIn, ATableTakenInKeepsItsFieldsRowsAndDate)
{
    TempDir dir;
    const QString dbf = dir.file("Query.dbf");
    // Covers the choices of engine type: whole numbers narrow and wide, numbers with decimals,
    // text, date and logical.
    const QList<DbfField> fields{field("MFG", 'C', 10), field("MODEL", 'C', 20), field("YR", 'N', 4),
                                 field("LIST", 'N', 10, 2), field("QCOST", 'N', 12, 2), field("VDATE", 'D', 8),
                                 field("SHOWN", 'L', 1), field("BIG", 'N', 12)};
    // The last record mixes nulls with a real 0 in LIST, to show that the two stay apart.
    // 12345678901 is too large for 32 bits.
    const QJsonArray records{
        QJsonObject{{"deleted", false}, {"values", QJsonArray{"SONY", "KV-27", 1999, 499.99, 350.5, "20010203", 1, 12345678901LL}}},
        QJsonObject{{"deleted", true}, {"values", QJsonArray{"GONE", "X", 1, 1, 1, "20010203", 0, 1}}},
        QJsonObject{{"deleted", false}, {"values", QJsonArray{"Bräun", QJsonValue::Null, QJsonValue::Null, 0, QJsonValue::Null,
                                                             QJsonValue::Null, QJsonValue::Null, QJsonValue::Null}}},
    };
    xbaseCreate(dbf, fields, records, false, 0);
    // The milliseconds are deliberate: the date must come back exactly, not rounded to the second.
    const QDateTime delivered(QDate(2003, 7, 14), QTime(9, 30, 15, 250));
    {
        QFile f(dbf);
        // Qt sets a file's time only while the file is open; the scope then closes it before the
        // table is read.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(delivered, QFileDevice::FileModificationTime));
    }
    // With nothing taken in yet, the dBase file counts as newer and the date of the table is
    // invalid.
    EXPECT_TRUE(dbfIsNewer(dbf, dir.path(), QStringLiteral("Query")));
    EXPECT_FALSE(takenInModified(dir.path(), QStringLiteral("Query")).isValid());

    const DbfTakenIn taken = takeInDbf(dbf, dir.path(), QStringLiteral("Query"));
    EXPECT_EQ(taken.table, QStringLiteral("Query.db"));
    // The deleted record is left out.
    EXPECT_EQ(taken.rows, 2);
    EXPECT_EQ(taken.modified, delivered);
    EXPECT_EQ(takenInModified(dir.path(), QStringLiteral("Query")), delivered);
    // The table carries the same date as its source, and an equal date isn't newer.
    EXPECT_FALSE(dbfIsNewer(dbf, dir.path(), QStringLiteral("Query")));

    const orv::db::TableDef def = orv::db::tableDefinition(dir.path(), QStringLiteral("Query"));
    ASSERT_EQ(def.fields.size(), fields.size());
    // YR, 4 wide without decimals, becomes Long, while BIG, 12 wide, becomes Number because such
    // values can pass 32 bits.
    const FieldType types[] = {FieldType::Alpha, FieldType::Alpha, FieldType::Long, FieldType::Number,
                               FieldType::Number, FieldType::Date, FieldType::Logical, FieldType::Number};
    for (int i = 0; i < def.fields.size(); ++i) {
        EXPECT_EQ(def.fields[i].name, fields[i].name);
        EXPECT_EQ(def.fields[i].type, types[i]) << i;
    }
    // The text width carries over: MODEL is 20 wide in both.
    EXPECT_EQ(def.fields[1].size, 20);

    // Reading the table through the engine leaves its date alone.
    {
        Query q(dir.path(), QStringLiteral("SELECT MFG, MODEL, YR, LIST, QCOST, VDATE, SHOWN, BIG FROM Query ORDER BY MFG"));
        q.open();
        ASSERT_EQ(q.recordCount(), 2);
        q.first();
        // Sorted by MFG, Bräun comes before SONY, so the row with the nulls is first.
        EXPECT_EQ(q.fieldByName(QStringLiteral("MFG"))->asString(), QStringLiteral("Bräun"));
        EXPECT_TRUE(q.fieldByName(QStringLiteral("MODEL"))->isNull());
        // A stored 0 stays 0, while the null MODEL above stays null.
        EXPECT_EQ(q.fieldByName(QStringLiteral("LIST"))->asFloat(), 0.0);
        q.next();
        EXPECT_EQ(q.fieldByName(QStringLiteral("MODEL"))->asString(), QStringLiteral("KV-27"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("YR"))->asInteger(), 1999);
        EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("LIST"))->asFloat(), 499.99);
        EXPECT_EQ(q.fieldByName(QStringLiteral("VDATE"))->asDate(), QDate(2001, 2, 3));
        EXPECT_TRUE(q.fieldByName(QStringLiteral("SHOWN"))->asBoolean());
        EXPECT_EQ(q.fieldByName(QStringLiteral("BIG"))->asLargeInt(), 12345678901LL);
        orv::db::Table t(dir.path(), QStringLiteral("Query"));
        t.open();
        t.close();
    }
    // Neither the query nor opening and closing the table may touch the date, or later deliveries
    // would be compared with the wrong time.
    EXPECT_EQ(takenInModified(dir.path(), QStringLiteral("Query")), delivered);

    // A newer delivery is taken in again, over the old table.
    xbaseCreate(dbf, fields, QJsonArray{records[0]}, false, 0);
    // Writing the file again gives it the current time, which is later than the 2003 date on the
    // table.
    EXPECT_TRUE(dbfIsNewer(dbf, dir.path(), QStringLiteral("Query")));
    // The new delivery has one row, so a result of 1 means the old rows were replaced, not added
    // to.
    EXPECT_EQ(takeInDbf(dbf, dir.path(), QStringLiteral("Query")).rows, 1);
    EXPECT_FALSE(dbfIsNewer(dbf, dir.path(), QStringLiteral("Query")));
    EXPECT_EQ(filesOf(dir.path()), (QStringList{QStringLiteral("Query.db"), QStringLiteral("Query.dbf")}));

    // A damaged delivery is refused by name and takes nothing in.
    const QByteArray before = readFile(dir.file("Query.db"));
    QByteArray cut = readFile(dbf);
    // A record here is 78 bytes long, so cutting 40 ends the file inside its one record.
    cut.chop(40);
    orv::test::writeFile(dbf, cut);
    try {
        takeInDbf(dbf, dir.path(), QStringLiteral("Query"));
        ADD_FAILURE() << "a cut table was taken in";
    } catch (const EDbaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Query.dbf"))) << e.message().toStdString();
    }
    // The table from the last good delivery must survive the refusal byte for byte.
    EXPECT_EQ(readFile(dir.file("Query.db")), before);
    EXPECT_EQ(filesOf(dir.path()), (QStringList{QStringLiteral("Query.db"), QStringLiteral("Query.dbf")}));
}
