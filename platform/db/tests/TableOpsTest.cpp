#include "platform/core/Errors.h"
#include "platform/db/DbErrors.h"
#include "platform/db/FileReplacement.h"
#include "platform/db/MemTable.h"
#include "platform/db/NetLocks.h"
#include "platform/db/ScratchFolder.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDb.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sqlite3.h>
#include <gtest/gtest.h>

using namespace orv::db;

namespace {

FieldDef fd(const char *name, FieldType type, int size = 0)
{
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    return f;
}

class TableOpsTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;

    TableDef def() const
    {
        TableDef d;
        d.fields << fd("ID", FieldType::Long) << fd("Name", FieldType::Alpha, 10) << fd("Qty", FieldType::Alpha, 6)
                 << fd("Cost", FieldType::Money);
        d.indexes << IndexDef{QString(), {"ID"}, true, true, false, false};
        return d;
    }

    void fill(const QString &name, int rows)
    {
        createTable(dir.path(), name, def());
        Table t(dir.path(), name);
        t.open();
        for (int i = 1; i <= rows; ++i) {
            t.append();
            t.fieldByName("ID")->setAsInteger(i);
            t.fieldByName("Name")->setAsString(QStringLiteral("N%1").arg(i));
            t.fieldByName("Qty")->setAsString(i == 2 ? QStringLiteral("lots") : QString::number(i * 10));
            t.fieldByName("Cost")->setAsFloat(i * 1.5);
            t.post();
        }
    }

    QStringList column(const QString &name, const QString &field)
    {
        Table t(dir.path(), name);
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName(field)->asString();
        return out;
    }
};

TEST_F(TableOpsTest, RestructureAddsAndDropsFieldsKeepingRows)
{
    fill("Items.db", 3);
    TableDef d = def();
    d.fields.removeAt(3);                          // drop Cost
    d.fields.insert(1, fd("Seq", FieldType::Autoinc)); // a new numbering field in the middle
    d.fields[3] = fd("Qty", FieldType::Long);      // Alpha -> Long: "lots" cannot be a number
    d.fields << fd("Note", FieldType::Memo);
    d.indexes << IndexDef{"ByName", {"Name"}, false, false, true, false};
    restructureTable(dir.path(), "ITEMS.DB", d);

    const TableDef now = tableDefinition(dir.path(), "items");
    QStringList names;
    for (const FieldDef &f : now.fields)
        names << f.name;
    EXPECT_EQ(names, (QStringList{"ID", "Seq", "Name", "Qty", "Note"}));
    EXPECT_EQ(column("Items.db", "Name"), (QStringList{"N1", "N2", "N3"}));
    EXPECT_EQ(column("Items.db", "Seq"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column("Items.db", "Qty"), (QStringList{"10", "", "30"}));
    EXPECT_EQ(column("Items.db", "Note"), (QStringList{"", "", ""}));

    Table t(dir.path(), "Items.db");
    t.open();
    t.setIndexName("byname");
    t.append();
    t.fieldByName("ID")->setAsInteger(9);
    t.post();
    EXPECT_EQ(t.fieldByName("Seq")->asInteger(), 4); // the counter goes on after the numbered rows
}

TEST_F(TableOpsTest, FieldsAddedAtTheEndAreAddedInPlace)
{
    fill("Items.db", 2);
    TableDef d = def();
    d.fields << fd("Extra", FieldType::Logical);
    restructureTable(dir.path(), "Items.db", d);
    EXPECT_EQ(column("Items.db", "Cost"), (QStringList{"1.5", "3"}));
    EXPECT_EQ(column("Items.db", "Extra"), (QStringList{"", ""}));
}

// Adding fields keeps the indexes as they are only while the definition keeps them too:
// an index changed in the same restructure holds from then on.
TEST_F(TableOpsTest, IndexesChangedWithAddedFieldsTakeEffect)
{
    const struct {
        const char *what;
        bool unique, caseInsensitive;
        bool sameNameAllowed, otherCaseAllowed;
    } cases[] = {
        {"unchanged", false, false, true, true},
        {"made unique", true, false, false, true},
        {"made unique without regard to case", true, true, false, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString name = QStringLiteral("T%1.db").arg(++n);
        TableDef d = def();
        d.indexes << IndexDef{"ByName", {"Name"}, false, false, false, false};
        createTable(dir.path(), name, d);
        {
            Table t(dir.path(), name);
            t.open();
            t.append();
            t.fieldByName("ID")->setAsInteger(1);
            t.fieldByName("Name")->setAsString("Smith");
            t.post();
        }
        d.fields << fd("Extra", FieldType::Logical);
        d.indexes[1].unique = c.unique;
        d.indexes[1].caseInsensitive = c.caseInsensitive;
        restructureTable(dir.path(), name, d);

        Table t(dir.path(), name);
        t.open();
        int id = 1;
        for (const auto &[text, allowed] : {std::pair{"Smith", c.sameNameAllowed}, std::pair{"SMITH", c.otherCaseAllowed}}) {
            t.append();
            t.fieldByName("ID")->setAsInteger(++id);
            t.fieldByName("Name")->setAsString(QString::fromLatin1(text));
            if (allowed) {
                EXPECT_NO_THROW(t.post()) << c.what << ": " << text;
            } else {
                EXPECT_THROW(t.post(), orv::EDBEngineError) << c.what << ": " << text;
                t.cancel();
            }
        }
    }
}

TEST_F(TableOpsTest, AFailedRestructureChangesNothing)
{
    fill("Items.db", 3);
    Table t(dir.path(), "Items.db");
    t.open();
    t.edit();
    t.fieldByName("Name")->setAsString("N2");
    t.post();
    t.close();
    TableDef d = def();
    d.fields << fd("Extra", FieldType::Alpha, 5);
    d.indexes << IndexDef{"UniqueName", {"Name"}, false, true, false, false}; // rows break it
    EXPECT_THROW(restructureTable(dir.path(), "Items.db", d), orv::EDatabaseError);
    EXPECT_EQ(tableDefinition(dir.path(), "Items.db").fields.size(), 4);
    EXPECT_EQ(column("Items.db", "Name"), (QStringList{"N2", "N2", "N3"}));

    // Nor does one refused because the table is open.
    Table open(dir.path(), "Items.db");
    open.open();
    EXPECT_THROW(restructureTable(dir.path(), "Items.db", def()), orv::EDBEngineError);
}

// A restructure leaves the file's schema as SQLite's own ALTER TABLE statements would
// (the same CREATE text, the schema's version advanced as far), though it writes the
// schema once: fields added at the end stay in place, a table made anew takes the old
// one's name. A connection kept open to the file reads the new layout, and the old one
// again after a restructure that fails part-way.
TEST_F(TableOpsTest, ARestructureLeavesTheSchemaAsAlterTableWould)
{
    const auto schemaOf = [](const QString &path) {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        QStringList out;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT type || ' ' || name || ' ' || tbl_name || ': ' || sql FROM sqlite_master ORDER BY rowid", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &st, nullptr);
        sqlite3_step(st);
        out << QString::number(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    };
    const auto alter = [](const QString &path, const char *sql) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    fill("Items.db", 3);
    ASSERT_TRUE(QFile::copy(dir.file("Items.db"), dir.file("Raw.db")));

    // Fields added at the end.
    TableDef added = def();
    added.fields << fd("Extra", FieldType::Alpha, 5) << fd("Count", FieldType::Long) << fd("Say \"so\"", FieldType::Memo);
    KeepTableFilesOpen keep;
    EXPECT_EQ(column("Items.db", "Name").size(), 3);
    restructureTable(dir.path(), "Items.db", added);
    alter(dir.file("Raw.db"), "ALTER TABLE \"Items\" ADD COLUMN \"Extra\" TEXT; ALTER TABLE \"Items\" ADD COLUMN \"Count\" INTEGER;"
                              "ALTER TABLE \"Items\" ADD COLUMN \"Say \"\"so\"\"\" TEXT;");
    QStringList raw = schemaOf(dir.file("Raw.db"));
    EXPECT_EQ(schemaOf(dir.file("Items.db")), raw);
    EXPECT_EQ(column("Items.db", "Count"), (QStringList{"", "", ""}));
    EXPECT_EQ(column("Items.db", "Name"), (QStringList{"N1", "N2", "N3"}));

    // A table made anew (a field dropped) takes the old one's place and name.
    TableDef dropped = added;
    dropped.fields.removeAt(1);
    restructureTable(dir.path(), "Items.db", dropped);
    alter(dir.file("Raw.db"), "CREATE TABLE \"__orv_restructure\" (\"ID\" INTEGER, \"Qty\" TEXT, \"Cost\" REAL, \"Extra\" TEXT, "
                              "\"Count\" INTEGER, \"Say \"\"so\"\"\" TEXT); DROP TABLE \"Items\"; "
                              "ALTER TABLE \"__orv_restructure\" RENAME TO \"Items\";");
    raw = schemaOf(dir.file("Raw.db"));
    const QStringList made = schemaOf(dir.file("Items.db"));
    EXPECT_TRUE(made.contains(raw.filter("table Items Items:").value(0))) << made.join('\n').toStdString();
    EXPECT_TRUE(made.filter("__orv_restructure").isEmpty());
    EXPECT_EQ(column("Items.db", "Qty"), (QStringList{"10", "lots", "30"}));
    EXPECT_EQ(tableDefinition(dir.path(), "Items.db").fieldIndex("Name"), -1);

    // A restructure that fails after the schema was written leaves the layout as it was,
    // also for the connection kept open.
    TableDef broken = dropped;
    broken.fields << fd("More", FieldType::Long);
    broken.indexes << IndexDef{"UniqueExtra", {"Extra"}, false, true, false, false}; // the rows break it
    {
        TableFileChange change(dir.path(), "Items.db", false);
        change.exec(QStringLiteral("UPDATE %1 SET Extra = 'x'").arg(change.sqlName()));
        change.commit();
    }
    const QStringList before = schemaOf(dir.file("Items.db"));
    EXPECT_THROW(restructureTable(dir.path(), "Items.db", broken), orv::EDatabaseError);
    EXPECT_EQ(column("Items.db", "Extra"), (QStringList{"x", "x", "x"}));
    EXPECT_EQ(schemaOf(dir.file("Items.db")), before);
    Table t(dir.path(), "Items.db");
    t.open();
    EXPECT_EQ(t.fieldCount(), dropped.fields.size());
    EXPECT_EQ(t.findField("More"), nullptr);
    t.last();
    EXPECT_EQ(t.fieldByName("Count")->asString(), "");
}

// A layout change and statements on the rows go in one transaction: committed together,
// or, when anything fails part-way or the change ends without a commit, not at all.
TEST_F(TableOpsTest, ATableFileChangeIsAllOrNothing)
{
    fill("Items.db", 3);
    TableDef wider = def();
    wider.fields << fd("Extra", FieldType::Alpha, 5);
    const auto setExtra = [](TableFileChange &change) {
        return change.exec(QStringLiteral("UPDATE %1 SET Extra = ?1 WHERE ID >= ?2").arg(change.sqlName()), {"x", 2});
    };
    {
        TableFileChange change(dir.path(), "Items.db", true);
        change.restructure(wider);
        EXPECT_EQ(change.definition().fields.size(), 5);
        EXPECT_EQ(setExtra(change), 2);
        EXPECT_TRUE(change.exclusive());
        // The rows read back in their stored forms, this change's own writes included.
        const std::vector<QVariantList> rows =
            change.rows(QStringLiteral("SELECT ID, Name, Cost, Extra FROM %1 WHERE ID >= ?1 ORDER BY ID").arg(change.sqlName()), {2});
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], (QVariantList{qint64(2), QStringLiteral("N2"), 3.0, QStringLiteral("x")}));
        EXPECT_EQ(rows[1][0].typeId(), QMetaType::LongLong);
        // ends without a commit
    }
    EXPECT_EQ(tableDefinition(dir.path(), "Items.db").fields.size(), 4);
    {
        TableFileChange change(dir.path(), "Items.db", true);
        change.restructure(wider);
        setExtra(change);
        EXPECT_THROW(change.exec(QStringLiteral("UPDATE %1 SET Missing = 1").arg(change.sqlName())), orv::EDatabaseError);
    }
    EXPECT_EQ(tableDefinition(dir.path(), "Items.db").fields.size(), 4);
    EXPECT_EQ(column("Items.db", "Name"), (QStringList{"N1", "N2", "N3"}));
    {
        TableFileChange change(dir.path(), "Items.db", true);
        change.restructure(wider);
        setExtra(change);
        change.commit();
    }
    EXPECT_EQ(column("Items.db", "Extra"), (QStringList{"", "x", "x"}));

    // Statements alone take no lock and work beside an open table; a layout change needs
    // the exclusive lock.
    Table open(dir.path(), "Items.db");
    open.open();
    {
        TableFileChange change(dir.path(), "Items.db", false);
        EXPECT_FALSE(change.exclusive());
        EXPECT_THROW(change.restructure(def()), orv::EDBEngineError);
        EXPECT_EQ(change.exec(QStringLiteral("UPDATE %1 SET Extra = 'y' WHERE ID = 1").arg(change.sqlName())), 1);
        change.commit();
    }
    EXPECT_THROW(TableFileChange(dir.path(), "Items.db", true), orv::EDBEngineError);
    open.close();
    EXPECT_EQ(column("Items.db", "Extra"), (QStringList{"y", "x", "x"}));
}

// The stored definition text is the one Qt's JSON writer makes, whatever the definition
// holds (the usual ones are written directly, the rest by that writer).
TEST(TableDefinitionText, IsTheGeneralWritersText)
{
    struct Case {
        const char *what;
        std::function<void(TableDef &)> change;
    };
    const Case cases[] = {
        {"plain", [](TableDef &) {}},
        {"checks", [](TableDef &d) {
             d.fields[0].required = true;
             d.fields[0].minValue = qint64(-5);
             d.fields[0].maxValue = 1000000;
             d.fields[1].defaultValue = QStringLiteral("Adjuster");
             d.fields[1].picture = QStringLiteral("*#");
             d.fields[2].defaultValue = true;
             d.fields[3].minValue = 0.1;
             d.fields[3].maxValue = 1e6;
             d.fields[3].defaultValue = -0.0;
         }},
        {"dates", [](TableDef &d) {
             d.fields[2] = fd("When", FieldType::Date);
             d.fields[2].minValue = QDate(1999, 12, 31);
         }},
        {"large numbers", [](TableDef &d) {
             d.fields[3].maxValue = 1e21;
             d.fields[0].maxValue = qint64(1) << 60;
         }},
        {"quotes and accents", [](TableDef &d) {
             d.fields[1].name = QStringLiteral("Na\"me\\");
             d.fields[2].name = QStringLiteral("Gr\u00f6\u00dfe\ttab");
             d.indexes << IndexDef{QStringLiteral("By \"name\""), {QStringLiteral("Na\"me\\")}, false, false, true, true};
         }},
        {"no fields or indexes", [](TableDef &d) { d = TableDef(); }},
    };
    for (const Case &c : cases) {
        TableDef d;
        d.fields << fd("ID", FieldType::Long) << fd("Name Two", FieldType::Alpha, 10) << fd("Flag", FieldType::Logical)
                 << fd("Cost", FieldType::Money);
        d.indexes << IndexDef{QString(), {"ID"}, true, true, false, false}
                  << IndexDef{"ByName", {"Name Two", "ID"}, false, false, true, false};
        d.blockSize = 4096;
        c.change(d);
        const QString text = tableDefToJson(d);
        EXPECT_EQ(text, tableDefToJsonGeneral(d)) << c.what;
        EXPECT_EQ(tableDefToJson(tableDefFromJson(text)), text) << c.what;
    }
}

TEST_F(TableOpsTest, CopyRenameAndDeleteByMask)
{
    fill("Estimate.db", 2);
    orv::test::TempDir other;
    copyTable(dir.path(), "ESTIMATE.DB", other.path(), "Estimate.db");
    EXPECT_EQ(column("Estimate.db", "Name"), (QStringList{"N1", "N2"}));
    Table copied(other.path(), "estimate.db");
    copied.open();
    EXPECT_EQ(copied.recordCount(), 2);
    copied.close();

    copyTable(dir.path(), "Estimate.db", dir.path(), "EstCopy.db");
    renameTable(dir.path(), "EstCopy.db", "Renamed.db");
    EXPECT_FALSE(tableExists(dir.path(), "EstCopy.db"));
    EXPECT_EQ(column("Renamed.db", "ID"), (QStringList{"1", "2"}));
    EXPECT_THROW(renameTable(dir.path(), "Renamed.db", "Estimate.db"), orv::EDBEngineError); // exists

    orv::test::writeFile(dir.file("xxyyzz1.txt"), "a");
    orv::test::writeFile(dir.file("XXYYZZ2.DAT"), "b");
    orv::test::writeFile(dir.file("keep.txt"), "c");
    EXPECT_EQ(filesByMask(dir.path(), "xxyyzz*.*").size(), 2);
    EXPECT_TRUE(deleteFilesByMask(dir.path(), "xxyyzz*.*"));
    EXPECT_TRUE(deleteFilesByMask(dir.path(), "renamed.*"));
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(left, (QStringList{"Estimate.db", "keep.txt"}));

    deleteTable(dir.path(), "estimate");
    EXPECT_FALSE(tableExists(dir.path(), "Estimate.db"));
    EXPECT_THROW(deleteTable(dir.path(), "Estimate.db"), orv::EDBEngineError);
}

TEST_F(TableOpsTest, EmptyCopyEmptyAndBatchAppend)
{
    fill("Src.db", 5);
    makeEmptyCopy(dir.path(), "Src.db", dir.path(), "Dst.db");
    EXPECT_TRUE(column("Dst.db", "ID").isEmpty());

    Table src(dir.path(), "Src.db");
    src.open();
    src.setRange({2}, {4});
    EXPECT_EQ(batchAppend(src, dir.path(), "Dst.db"), 3);
    EXPECT_EQ(column("Dst.db", "ID"), (QStringList{"2", "3", "4"}));

    // Fields match by name; the target's own fields stay blank.
    TableDef narrow;
    narrow.fields << fd("name", FieldType::Alpha, 3) << fd("Other", FieldType::Long);
    createTable(dir.path(), "Narrow.db", narrow);
    src.cancelRange();
    EXPECT_EQ(batchAppend(src, dir.path(), "Narrow.db"), 5);
    EXPECT_EQ(column("Narrow.db", "name"), (QStringList{"N1", "N2", "N3", "N4", "N5"}));
    EXPECT_EQ(column("Narrow.db", "Other"), (QStringList{"", "", "", "", ""}));

    // A key violation stops the move with the engine's error.
    src.first();
    EXPECT_THROW(batchAppend(src, dir.path(), "Dst.db"), orv::EDBEngineError);
    src.close();

    emptyTable(dir.path(), "Src.db");
    EXPECT_TRUE(column("Src.db", "ID").isEmpty());
}

// A table-to-table copy passes stored values across, but the target's numbering, defaults,
// narrower fields and checks still apply, and a refused row stops it with the rows before
// kept and the source standing on that row.
TEST_F(TableOpsTest, BatchAppendBetweenTablesKeepsChecksNumbersAndStopsAtARefusedRow)
{
    fill("Src.db", 5);
    TableDef checked;
    FieldDef id = fd("ID", FieldType::Long);
    id.maxValue = 3;
    FieldDef note = fd("Note", FieldType::Alpha, 5);
    note.defaultValue = QStringLiteral("new");
    checked.fields << fd("Seq", FieldType::Autoinc) << id << fd("Name", FieldType::Alpha, 1) << fd("Cost", FieldType::Money)
                   << note;
    createTable(dir.path(), "Checked.db", checked);

    Table src(dir.path(), "Src.db");
    src.open();
    try {
        batchAppend(src, dir.path(), "Checked.db");
        ADD_FAILURE() << "the fourth row must be refused";
    } catch (const orv::EDatabaseError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "Maximum validity check failed: ID");
    }
    EXPECT_EQ(src.fieldByName("ID")->asInteger(), 4);
    EXPECT_EQ(column("Checked.db", "ID"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column("Checked.db", "Seq"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column("Checked.db", "Name"), (QStringList{"N", "N", "N"}));
    EXPECT_EQ(column("Checked.db", "Cost"), (QStringList{"1.5", "3", "4.5"}));
    EXPECT_EQ(column("Checked.db", "Note"), (QStringList{"new", "new", "new"}));

    // The counter went on with the copied rows.
    Table t(dir.path(), "Checked.db");
    t.open();
    t.append();
    t.fieldByName("ID")->setAsInteger(1);
    t.post();
    EXPECT_EQ(t.fieldByName("Seq")->asInteger(), 4);
}

// Record by record (a source that is not a table file) into a numbered table: a row the
// key refuses stops the copy with the key error, the rows of the batch before it stay and
// keep their numbers, the source stands on the refused row, and the refused row uses no
// number.
TEST_F(TableOpsTest, BatchAppendRecordByRecordKeepsTheRowsBeforeARefusedKey)
{
    TableDef numbered;
    numbered.fields << fd("Seq", FieldType::Autoinc) << fd("ID", FieldType::Long) << fd("Name", FieldType::Alpha, 10);
    numbered.indexes << IndexDef{QString(), {"ID"}, true, true, false, false};
    createTable(dir.path(), "Numbered.db", numbered);
    {
        Table t(dir.path(), "Numbered.db");
        t.open();
        t.append();
        t.fieldByName("ID")->setAsInteger(4);
        t.post();
    }

    MemTable src;
    src.addField("ID", FieldType::Long);
    src.addField("Name", FieldType::Alpha, 10);
    src.open();
    for (int i = 1; i <= 6; ++i) {
        src.append();
        src.fieldByName("ID")->setAsInteger(i);
        src.fieldByName("Name")->setAsString(QStringLiteral("N%1").arg(i));
        src.post();
    }
    try {
        batchAppend(src, dir.path(), "Numbered.db");
        ADD_FAILURE() << "the row with ID 4 must be refused";
    } catch (const orv::EDBEngineError &e) {
        EXPECT_EQ(e.errorCode(), ErrKeyViolation);
    }
    EXPECT_EQ(src.fieldByName("ID")->asInteger(), 4);
    EXPECT_EQ(column("Numbered.db", "ID"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(column("Numbered.db", "Seq"), (QStringList{"2", "3", "4", "1"}));

    Table t(dir.path(), "Numbered.db");
    t.open();
    t.append();
    t.fieldByName("ID")->setAsInteger(9);
    t.post();
    EXPECT_EQ(t.fieldByName("Seq")->asInteger(), 5);

    // A batch that its owner rolls back after a refused row still goes as a whole.
    t.beginBatch();
    t.append();
    t.fieldByName("ID")->setAsInteger(10);
    t.post();
    t.append();
    t.fieldByName("ID")->setAsInteger(1);
    EXPECT_THROW(t.post(), orv::EDBEngineError);
    t.cancel();
    t.rollbackBatch();
    EXPECT_EQ(column("Numbered.db", "ID"), (QStringList{"1", "2", "3", "4", "9"}));
}

TEST_F(TableOpsTest, PackVerifyAndRebuild)
{
    fill("Items.db", 20);
    {
        Table t(dir.path(), "Items.db");
        t.open();
        t.setFilter("ID > 5");
        t.setFiltered(true);
        while (!t.isEmpty())
            t.deleteRecord();
    }
    packTable(dir.path(), "Items.db");
    EXPECT_EQ(column("Items.db", "ID"), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(verifyTable(dir.path(), "Items.db").isEmpty());
    EXPECT_EQ(rebuildTable(dir.path(), "Items.db"), 0);
    EXPECT_EQ(column("Items.db", "Name"), (QStringList{"N1", "N2", "N3", "N4", "N5"}));
    EXPECT_TRUE(verifyTable(dir.path(), "Items.db").isEmpty());

    // A file that is not a table is reported, not crashed on.
    orv::test::writeFile(dir.file("Broken.db"), QByteArray(4096, 'x'));
    EXPECT_FALSE(verifyTable(dir.path(), "Broken.db").isEmpty());
    EXPECT_THROW(rebuildTable(dir.path(), "Broken.db"), orv::EDatabaseError);
}

TEST_F(TableOpsTest, BothCheckDepthsFindADamagedPage)
{
    fill("Items.db", 2000);
    EXPECT_TRUE(verifyTable(dir.path(), "Items.db", VerifyDepth::Structure).isEmpty());
    releaseConnections(dir.file("Items.db"));
    QFile f(dir.file("Items.db"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray header = f.read(100);
    int pageSize = (uchar(header[16]) << 8) | uchar(header[17]);
    if (pageSize == 1)
        pageSize = 65536;
    ASSERT_GT(f.size(), qint64(pageSize) * 4);
    // The page header of a page in the middle of the rows: its kind becomes nonsense.
    f.seek(qint64(pageSize) * (f.size() / pageSize / 2));
    f.write(QByteArray(8, char(0xEE)));
    f.close();
    for (VerifyDepth depth : {VerifyDepth::Full, VerifyDepth::Structure})
        EXPECT_FALSE(verifyTable(dir.path(), "Items.db", depth).isEmpty()) << int(depth);
}

TEST_F(TableOpsTest, BulkWriteCommitsInBatches)
{
    createTable(dir.path(), "Bulk.db", def());
    Table t(dir.path(), "Bulk.db");
    t.open();
    {
        BulkWrite bulk(t, 7);
        for (int i = 1; i <= 20; ++i) {
            t.append();
            t.fieldByName("ID")->setAsInteger(i);
            t.post();
            bulk.rowDone();
        }
    }
    Table other(dir.path(), "Bulk.db");
    other.open();
    EXPECT_EQ(other.recordCount(), 20);
}

TEST_F(TableOpsTest, ASearchIndexSpeedsFiltersWithoutChangingTheTable)
{
    fill("Items.db", 30);
    const TableDef before = tableDefinition(dir.path(), "Items.db");
    ensureSearchIndex(dir.path(), "Items.db", {"Name"});
    ensureSearchIndex(dir.path(), "Items.db", {"Name"}); // a second call finds it there

    // The filter is answered through the index, not by reading every row.
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(dir.file("Items.db").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "EXPLAIN QUERY PLAN SELECT rowid FROM Items WHERE Name = 'N7'", -1, &st, nullptr),
                  SQLITE_OK);
        QString plan;
        while (sqlite3_step(st) == SQLITE_ROW)
            plan += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        EXPECT_TRUE(plan.contains("__search_")) << plan.toStdString();
    }

    // The table's own indexes and rows are as they were, and a restructure that keeps
    // them works on.
    const TableDef after = tableDefinition(dir.path(), "Items.db");
    ASSERT_EQ(after.indexes.size(), before.indexes.size());
    EXPECT_EQ(after.indexes[0].fields, before.indexes[0].fields);
    {
        Table t(dir.path(), "Items.db");
        t.setFilter("Name = 'N7'");
        t.setFiltered(true);
        t.open();
        ASSERT_EQ(t.recordCount(), 1);
        EXPECT_EQ(t.fieldByName("ID")->asInteger(), 7);
    }
    TableDef wider = before;
    wider.fields << fd("Note", FieldType::Alpha, 20);
    restructureTable(dir.path(), "Items.db", wider);
    EXPECT_EQ(column("Items.db", "ID").size(), 30);
    EXPECT_TRUE(verifyTable(dir.path(), "Items.db").isEmpty());

    EXPECT_THROW(ensureSearchIndex(dir.path(), "Items.db", {"NoSuchField"}), orv::EDatabaseError);
    EXPECT_THROW(ensureSearchIndex(dir.path(), "Missing.db", {"Name"}), orv::EDatabaseError);
}

// A filter on one field with the rows in the order of one of the table's indexes reads a
// search index made for both, in order: no sorting, no row read. The rows and their order
// are as without it.
TEST_F(TableOpsTest, ASearchIndexServesAFilterInAnIndexOrder)
{
    TableDef d;
    d.fields << fd("ID", FieldType::Long) << fd("Grp", FieldType::Long) << fd("Name", FieldType::Alpha, 10)
             << fd("Cost", FieldType::Money);
    d.indexes << IndexDef{QString(), {"ID"}, true, true, false, false};
    d.indexes << IndexDef{"ByName", {"Name"}, false, false, true, false};
    d.indexes << IndexDef{"ByCost", {"Cost", "Name"}, false, false, false, true};
    createTable(dir.path(), "Grouped.db", d);
    {
        Table t(dir.path(), "Grouped.db");
        t.open();
        const char *names[] = {"delta", "Alpha", "charlie", "Bravo", "echo", "alpha"};
        for (int i = 0; i < 24; ++i) {
            t.append();
            t.fieldByName("ID")->setAsInteger(i);
            t.fieldByName("Grp")->setAsInteger(i % 3);
            t.fieldByName("Name")->setAsString(QLatin1String(names[i % 6]));
            t.fieldByName("Cost")->setAsFloat((i * 7) % 5);
            t.post();
        }
    }
    auto selected = [this](const QString &index) {
        Table t(dir.path(), "Grouped.db");
        t.setIndexName(index);
        t.setFilter("Grp = 1");
        t.setFiltered(true);
        t.open();
        QList<int> ids;
        for (t.first(); !t.eof(); t.next())
            ids << t.fieldByName("ID")->asInteger();
        return ids;
    };
    auto plan = [this](const char *sql) {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(dir.file("Grouped.db").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, (QByteArray("EXPLAIN QUERY PLAN ") + sql).constData(), -1, &st, nullptr),
                  SQLITE_OK);
        QString out;
        while (sqlite3_step(st) == SQLITE_ROW)
            out += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3))) + u'|';
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    };
    struct Case {
        const char *index;
        const char *order; // as the table orders its rows by that index
    } cases[] = {
        {"", R"("ID")"},
        {"ByName", R"("Name" COLLATE NOCASE)"},
        {"ByCost", R"("Cost" DESC, "Name" DESC)"},
    };
    for (const Case &c : cases) {
        const QList<int> before = selected(QLatin1String(c.index));
        ASSERT_EQ(before.size(), 8) << c.index;
        ensureSearchIndex(dir.path(), "Grouped.db", {"Grp"}, QLatin1String(c.index));
        ensureSearchIndex(dir.path(), "Grouped.db", {"Grp"}, QLatin1String(c.index)); // found there
        EXPECT_EQ(selected(QLatin1String(c.index)), before) << c.index;
        const QString used = plan(QByteArray(R"(SELECT rowid FROM Grouped WHERE (("Grp" IS NOT NULL AND "Grp" = 1)) ORDER BY )")
                                  + c.order + ", rowid");
        EXPECT_TRUE(used.contains("COVERING INDEX __search_")) << c.index << ": " << used.toStdString();
        EXPECT_FALSE(used.contains("TEMP B-TREE")) << c.index << ": " << used.toStdString();
    }
    EXPECT_EQ(tableDefinition(dir.path(), "Grouped.db").indexes.size(), 3);
    EXPECT_THROW(ensureSearchIndex(dir.path(), "Grouped.db", {"Grp"}, "NoSuchIndex"), orv::EDatabaseError);
    EXPECT_THROW(ensureSearchIndex(dir.path(), "Grouped.db", {"Nope"}, "ByName"), orv::EDatabaseError);
}

TEST_F(TableOpsTest, ATableFileWhoseMakingWasCutShortCountsAsAbsent)
{
    // What a crash between making the file and filling it left: an empty file, and one
    // whose journal rolls it back to nothing.
    orv::test::writeFile(dir.file("Empty.db"), QByteArray());
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file("Rolled.db").toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; CREATE TABLE x (a); BEGIN; CREATE TABLE Rolled (b);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Keep the journal as a crash would: copy it before the transaction ends.
        ASSERT_TRUE(QFile::copy(dir.file("Rolled.db-journal"), dir.file("journal.keep")));
        sqlite3_exec(db, "ROLLBACK; DROP TABLE x;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QFile::rename(dir.file("journal.keep"), dir.file("Rolled.db-journal"));
    }
    for (const char *name : {"Empty.db", "Rolled.db"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(tableExists(dir.path(), name));
        EXPECT_FALSE(verifyTable(dir.path(), name).isEmpty());
        createTable(dir.path(), name, def()); // replaces it
        EXPECT_TRUE(tableExists(dir.path(), name));
        EXPECT_TRUE(verifyTable(dir.path(), name).isEmpty());
        EXPECT_THROW(createTable(dir.path(), name, def()), orv::EDBEngineError);
    }
    // A rebuild removes such a file (it holds nothing), so it is made again when needed.
    orv::test::writeFile(dir.file("Gone.db"), QByteArray());
    EXPECT_EQ(rebuildTable(dir.path(), "Gone.db"), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.file("Gone.db")));
    // A table with rows, and a file that is damaged, are never taken for one.
    fill("Items.db", 2);
    orv::test::writeFile(dir.file("Broken.db"), QByteArray(4096, 'x'));
    orv::test::writeFile(dir.file("Broken.db-journal"), QByteArray(512, 'y'));
    EXPECT_TRUE(tableExists(dir.path(), "Items.db"));
    EXPECT_TRUE(tableExists(dir.path(), "Broken.db"));
    EXPECT_THROW(createTable(dir.path(), "Broken.db", def()), orv::EDBEngineError);
    EXPECT_EQ(orv::test::readFile(dir.file("Broken.db")), QByteArray(4096, 'x'));
    // No file of the making stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList({"*creating*"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(TableOpsTest, ARefusedCommitIsUndoneByTheCallersRollback)
{
    fill("Items.db", 1);
    auto conn = SqliteConnection::open(dir.file("Items.db"));
    // Another program reading the file keeps the commit from writing it.
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dir.file("Items.db").toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *reading = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT * FROM sqlite_master", -1, &reading, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);
    sqlite3_busy_timeout(conn->handle(), 20);

    conn->begin();
    conn->begin(); // a nested level, released into the outer one
    conn->exec(QStringLiteral("DELETE FROM Items"));
    conn->commit();
    EXPECT_THROW(conn->commit(), orv::Exception);
    EXPECT_TRUE(conn->inTransaction());
    conn->rollback();
    EXPECT_FALSE(conn->inTransaction());
    sqlite3_finalize(reading);
    sqlite3_close(reader);

    // Nothing of the refused work is kept, and the connection takes new work.
    conn->begin();
    conn->commit();
    EXPECT_EQ(column("Items.db", "ID"), QStringList{QStringLiteral("1")});
}

TEST_F(TableOpsTest, AskingWhetherATableExistsLeavesThisProgramsOpenTransactionAlone)
{
    fill("Items.db", 1);
    Table t(dir.path(), "Items.db");
    t.open();
    BulkWrite bulk(t);
    t.append();
    t.fieldByName("ID")->setAsInteger(2);
    t.post();
    ASSERT_TRUE(QFileInfo::exists(dir.file("Items.db-journal"))); // the batch is open
    EXPECT_TRUE(tableExists(dir.path(), "Items.db"));
    EXPECT_TRUE(verifyTable(dir.path(), "Items.db").isEmpty());
    // A second view of this program still shares the connection, and so the batch.
    Table again(dir.path(), "Items.db");
    again.open();
    EXPECT_EQ(again.recordCount(), 2);
    bulk.commit();
}

TEST_F(TableOpsTest, IndexesAndChecksAreSetUnderTheExclusiveLock)
{
    fill("Items.db", 3);
    TableDef layout = def();
    layout.fields[1].required = true;
    layout.indexes << IndexDef{"ByName", {"name"}, false, false, true, false};
    {
        Table open(dir.path(), "Items.db");
        open.open();
        try {
            setIndexesAndChecks(dir.path(), "Items.db", layout);
            FAIL() << "the table is open";
        } catch (const orv::EDBEngineError &e) {
            EXPECT_EQ(e.errorCode(), ErrLocked);
        }
    }
    setIndexesAndChecks(dir.path(), "Items.db", layout);
    const TableDef now = tableDefinition(dir.path(), "Items.db");
    ASSERT_EQ(now.indexes.size(), 2);
    EXPECT_EQ(now.indexes[1].fields, QStringList{"Name"});
    EXPECT_TRUE(now.fields[1].required);
    EXPECT_EQ(column("Items.db", "ID"), (QStringList{"1", "2", "3"}));
    // A unique index that the rows break changes nothing.
    layout.indexes[1].unique = true;
    layout.fields[1].required = false;
    {
        Table t(dir.path(), "Items.db");
        t.open();
        t.append();
        t.fieldByName("ID")->setAsInteger(4);
        t.fieldByName("Name")->setAsString("N1");
        t.post();
    }
    EXPECT_THROW(setIndexesAndChecks(dir.path(), "Items.db", layout), orv::EDatabaseError);
    EXPECT_TRUE(tableDefinition(dir.path(), "Items.db").fields[1].required);
}

TEST_F(TableOpsTest, TheEngineCountsTheTableFilesItHoldsOpen)
{
    fill("A.db", 1);
    fill("B.db", 1);
    const int before = openTableFileCount();
    {
        Table a(dir.path(), "A.db"), b(dir.path(), "B.db"), again(dir.path(), "A.db");
        a.open();
        b.open();
        again.open();
        EXPECT_EQ(openTableFileCount(), before + 2);
    }
    EXPECT_EQ(openTableFileCount(), before);
}

// Files kept open past their tables do not count as open, and a file put in the place of
// one kept open (deleted and copied over) is read as the new file, not the old one.
TEST_F(TableOpsTest, AFileKeptOpenThatIsReplacedIsOpenedAnew)
{
    fill("A.db", 1);
    fill("B.db", 3);
    QDir().mkpath(dir.file("other"));
    ASSERT_TRUE(QFile::copy(dir.file("B.db"), dir.file("other/A.db")));
    const int before = openTableFileCount();
    KeepTableFilesOpen keep;
    EXPECT_EQ(column("A.db", "ID"), (QStringList{"1"}));
    EXPECT_EQ(openTableFileCount(), before);

    ASSERT_TRUE(QFile::remove(dir.file("A.db")));
    ASSERT_TRUE(QFile::copy(dir.file("other/A.db"), dir.file("A.db")));
    EXPECT_EQ(column("A.db", "ID"), (QStringList{"1", "2", "3"}));
    {
        Table t(dir.path(), "A.db");
        t.open();
        t.append();
        t.fieldByName("ID")->setAsInteger(4);
        t.post();
    }
    EXPECT_EQ(column("A.db", "ID"), (QStringList{"1", "2", "3", "4"}));
}

// With a folder's listing kept, a name is found without regard to case, a file removed
// since is not found, and a file added under another case is found once the listing is
// forgotten.
TEST_F(TableOpsTest, AKeptFolderListingFollowsTheDisk)
{
    fill("Items.db", 1);
    FolderListingScope listing;
    EXPECT_EQ(QFileInfo(tablePath(dir.path(), "ITEMS.DB")).fileName(), "Items.db");
    EXPECT_TRUE(tableExists(dir.path(), "items"));
    ASSERT_TRUE(QFile::rename(dir.file("Items.db"), dir.file("Moved.db")));
    EXPECT_FALSE(tableExists(dir.path(), "ITEMS.DB"));
    ASSERT_TRUE(QFile::copy(dir.file("Moved.db"), dir.file("NEW.DB")));
    listing.forget();
    EXPECT_TRUE(tableExists(dir.path(), "new.db"));
}

// A table of a scratch folder is a copy only this program sees: it is changed without
// locks between workstations and without a journal file; once the folder is no scratch
// folder, the same table takes its locks and journal again.
TEST_F(TableOpsTest, AScratchFolderTableTakesNoLocksAndNoJournalFile)
{
    fill("Items.db", 3);
    const QString path = tablePath(dir.path(), "Items.db");
    const auto change = [&](bool scratch) {
        TableFileChange items(dir.path(), "Items.db", true);
        EXPECT_EQ(NetLocks::instance().tableInUse(path), !scratch);
        items.exec(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(items.sqlName()), {scratch ? 1 : 2});
        EXPECT_EQ(QFileInfo::exists(path + "-journal"), !scratch);
        items.commit();
    };
    {
        ScratchFolder scratch(dir.path());
        change(true);
    }
    change(false);
    EXPECT_EQ(column("Items.db", "ID"), QStringList{"3"});
}

TEST_F(TableOpsTest, ARebuiltTableKeepsWhoMayReadIt)
{
    fill("Users.db", 2);
    QFile::setPermissions(dir.file("Users.db"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    rebuildTable(dir.path(), "Users.db");
    const QFile::Permissions now = QFile::permissions(dir.file("Users.db"));
    EXPECT_TRUE(now & QFile::ReadGroup);
    EXPECT_FALSE(now & (QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

} // namespace

// Replacing files as one unit: what a kill leaves is completed or cleared at the next
// use of the folder, and a journal that is not whole is refused.
TEST(FileReplacement, AJournalLeftByAKillIsCompletedAndStrayStagedFilesGo)
{
    orv::test::TempDir dir;
    const QString folder = dir.path();
    orv::test::writeFile(dir.file(QStringLiteral("a.txt")), "old a");
    orv::test::writeFile(dir.file(QStringLiteral("b.txt")), "old b");
    // Killed after the journal was made and the first file moved.
    orv::test::writeFile(dir.file(stagedFileName(QStringLiteral("b.txt"), QStringLiteral("t1"))), "new b");
    orv::test::writeFile(dir.file(QStringLiteral("a.txt")), "new a");
    orv::test::writeFile(dir.file(QStringLiteral(".replacing.journal")),
                         (stagedFileName(QStringLiteral("a.txt"), QStringLiteral("t1")) + "\ta.txt\n" +
                          stagedFileName(QStringLiteral("b.txt"), QStringLiteral("t1")) + "\tb.txt\nend\n")
                             .toUtf8());
    // Staged by a program killed before its journal: the old file is whole, these go.
    orv::test::writeFile(dir.file(stagedFileName(QStringLiteral("c.txt"), QStringLiteral("t2"))), "never");
    EXPECT_TRUE(finishFileReplacement(folder));
    EXPECT_EQ(orv::test::readFile(dir.file(QStringLiteral("a.txt"))), QByteArray("new a"));
    EXPECT_EQ(orv::test::readFile(dir.file(QStringLiteral("b.txt"))), QByteArray("new b"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.txt", "b.txt"}));
    EXPECT_FALSE(finishFileReplacement(folder));

    // A journal cut short (never renamed into place by this program) is refused.
    orv::test::writeFile(dir.file(QStringLiteral(".replacing.journal")),
                         (stagedFileName(QStringLiteral("a.txt"), QStringLiteral("t3")) + "\ta.txt\n").toUtf8());
    EXPECT_THROW(finishFileReplacement(folder), orv::EFileError);
    // Names that would leave the folder are never journalled.
    EXPECT_THROW(replaceFilesAsOneUnit(folder, {{QStringLiteral("x"), QStringLiteral("../a.txt")}}), orv::EFileError);
}

// A table file's stored version stays while the file is only read, and moves with every
// committed write, by this process or by another program, and when another file takes
// its place; a missing file has none.
TEST_F(TableOpsTest, AStoredVersionMovesWithEveryCommittedWriteAndReplacement)
{
    fill("A.db", 2);
    fill("B.db", 2);
    EXPECT_FALSE(tableFileVersion(dir.path(), "Missing.db"));
    struct Case {
        const char *what;
        bool moves;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"rows read", false, [&] { EXPECT_EQ(column("A.db", "ID"), (QStringList{"1", "2"})); }},
        {"a post of this process", true,
         [&] {
             Table t(dir.path(), "A.db");
             t.open();
             t.edit();
             t.fieldByName("Cost")->setAsFloat(9.25);
             t.post();
         }},
        {"an edit posted unchanged", false,
         [&] {
             Table t(dir.path(), "A.db");
             t.open();
             t.edit();
             t.post();
         }},
        {"another program's write", true,
         [&] {
             sqlite3 *db = nullptr;
             ASSERT_EQ(sqlite3_open(QFile::encodeName(tablePath(dir.path(), "A.db")).constData(), &db), SQLITE_OK);
             char *error = nullptr;
             sqlite3_exec(db, "CREATE TABLE OtherProgram (x)", nullptr, nullptr, &error);
             EXPECT_EQ(error, nullptr) << error;
             sqlite3_free(error);
             sqlite3_close(db);
         }},
        {"another file put in its place", true,
         [&] {
             ASSERT_TRUE(QFile::remove(tablePath(dir.path(), "A.db")));
             ASSERT_TRUE(QFile::copy(tablePath(dir.path(), "B.db"), dir.file("A.db")));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TableFileVersion> before = tableFileVersion(dir.path(), "A.db");
        ASSERT_TRUE(before);
        c.change();
        const std::optional<TableFileVersion> after = tableFileVersion(dir.path(), "A.db");
        ASSERT_TRUE(after);
        EXPECT_EQ(*before != *after, c.moves);
    }
}

// A table in the way whose exclusive open lock the caller holds is replaced in one rename
// when the caller says so; otherwise the deletion through the engine refuses it (the
// caller's own lock keeps it in use) and the journal stays for a later completion.
TEST(FileReplacement, ATableTheCallerHoldsIsReplacedWhenItSaysSo)
{
    orv::test::TempDir dir, from;
    TableDef def;
    def.fields << fd("ID", FieldType::Long);
    createTable(dir.path(), "Items.db", def);
    const auto stage = [&](int id) {
        createTable(from.path(), "Items.db", def);
        TableFileChange items(from.path(), "Items.db", false);
        items.exec(QStringLiteral("INSERT INTO %1 (ID) VALUES (?)").arg(items.sqlName()), {id});
        items.commit();
    };
    {
        const NetLocks::OpenLock held = NetLocks::instance().openTable(tablePath(dir.path(), "Items.db"), true);
        stage(7);
        try {
            replaceFilesFrom(dir.path(), from.path(), {"Items.db"});
            ADD_FAILURE() << "replaced without the caller's word";
        } catch (const orv::EDBEngineError &e) {
            EXPECT_EQ(e.errorCode(), ErrLocked);
        }
        EXPECT_TRUE(QFileInfo::exists(dir.file(".replacing.journal")));
        stage(8);
        replaceFilesFrom(dir.path(), from.path(), {"Items.db"}, {"ITEMS.DB"});
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Items.db"});
    }
    Table t(dir.path(), "Items.db");
    t.open();
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.fieldByName("ID")->asInteger(), 8);
}
