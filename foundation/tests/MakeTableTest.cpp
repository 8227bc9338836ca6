/*
 * Tests the four make procedures, one for each kind of folder, which create a missing table or
 * bring an existing one to the indexes and checks of its layout. Each test prepares a temporary
 * folder, sometimes with an old or damaged table file, calls a procedure through make() and then
 * reads the stored definition, the rows and the file names back from disk. The force argument
 * decides whether a missing table is created. Failures come out in two ways, as a recorded warning
 * for claim tables and as an exception for data-root tables, so the tests check both the messages
 * and what is thrown.
 */
#include "foundation/Schemas.h"

#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using orv::db::FieldDef;
using orv::db::FieldType;
using orv::db::Table;
using orv::db::TableDef;

namespace {

using MakeProc = void (*)(Table &, bool);

// Ties a schema group to the procedure that makes its tables, so that one loop can run the same
// check on every kind of folder. The name labels failures and also serves as the folder's name.
struct Kind {
    SchemaGroup group;
    MakeProc make;
    const char *name;
};

// The order counts: the cases of ForceCreatesAMissingTableWithItsCurrentLayout pick their kind by
// its position here, 0 for root up to 3 for gmt.
const Kind kKinds[] = {
    {SchemaGroup::Root, MakeRootTable, "root"},
    {SchemaGroup::Claim, MakeClaimTable, "claim"},
    {SchemaGroup::CostDb, MakeCostDbTable, "costdb"},
    {SchemaGroup::Gmt, MakeGmtTable, "gmt"},
};

using enum FieldType;

QString json(const TableDef &def)
{
    return orv::db::tableDefToJson(def);
}

// The indexes and block size of a definition, without its fields.
TableDef indexesOf(TableDef def)
{
    // Works on its own copy of the definition, so the caller's fields stay as they are.
    def.fields.clear();
    return def;
}

class MakeTableTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    // Records the message boxes, so a test can check what was shown or that nothing was. Messages
    // pile up until clear() is called, which is why a test that expects one clears the list before
    // its next step.
    orv::ScopedMessageRecorder messages;

    QString folder(const QString &name)
    {
        QDir(dir.path()).mkpath(name);
        return dir.file(name);
    }

    static void make(MakeProc proc, const QString &database, const QString &table, bool force)
    {
        // The table is named but not opened, as the procedures refuse to rebuild an open one.
        Table t(database, table);
        proc(t, force);
    }

    static TableDef stored(const QString &database, const QString &table)
    {
        // Opens the table afresh, so the result is what the file holds and not what an earlier
        // Table object remembers.
        Table t(database, table);
        t.open();
        return t.definition();
    }

    static QStringList files(const QString &folder)
    {
        QStringList out = QDir(folder).entryList(QDir::Files);
        // Sorted, so that comparisons do not depend on the order in which the folder lists its
        // files.
        out.sort();
        return out;
    }

    // MTINV.DB of an older version: the layout's key field without its key, a field that
    // the layout lacks (with a check and a unique index of its own) and some rows.
    static void makeOldInvoices(const QString &folder, const QString &fileName, const QList<int> &indexValues)
    {
        const SchemaField fields[] = {
            {"Index", Long},
            {"Invoice Date", Date},
            {"Total Hours", Number},
            {"Adjuster Code", Alpha, 10, {.required = true}},
            {"TandE Boolean", Logical},
        };
        const SchemaIndex indexes[] = {{"", {"Adjuster Code"}, SchemaIndexKind::Primary, 0}};
        const TableDef def = TableSchema{"MTINV.DB", fields, indexes}.tableDef();
        // Writes the file directly from the old definition; a make procedure would give it the
        // current layout.
        orv::db::createTableFile(QDir(folder).filePath(fileName), def);
        Table t(folder, fileName);
        t.open();
        int n = 0;
        for (int i : indexValues) {
            t.append();
            t.fieldByName("Index")->setAsInteger(i);
            t.fieldByName("Total Hours")->setAsFloat(i * 1.5);
            // The codes are numbered by row and not by index value, so they stay unique under the
            // old key even when index values repeat. The values 1, 2, 2 give the rows 1/A1, 2/A2
            // and 2/A3.
            t.fieldByName("Adjuster Code")->setAsString(QStringLiteral("A%1").arg(++n));
            t.post();
        }
    }

    // Appends a row with the code of the first old row; false when the table refuses it.
    static bool appendCodeA1(const QString &folder, const QString &table, int index)
    {
        // Tells which unique index is in force. While the old key on Adjuster Code stands, A1 is
        // already taken and the row is refused; under the layout's key only the index value
        // matters. A successful call leaves its row in the table.
        Table t(folder, table);
        t.open();
        t.append();
        t.fieldByName("Index")->setAsInteger(index);
        t.fieldByName("Adjuster Code")->setAsString("A1");
        try {
            t.post();
            return true;
        } catch (const orv::EDatabaseError &) {
            // Drops the pending row, which is still being edited after the failed post.
            t.cancel();
            return false;
        }
    }

    static QStringList rows(const QString &folder, const QString &table)
    {
        Table t(folder, table);
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName("Index")->asString() + "/" + t.fieldByName("Total Hours")->asString() + "/"
                       + t.fieldByName("Adjuster Code")->asString();
        // A rebuild with a new key changes the order of the rows, so they are sorted to compare
        // contents alone.
        out.sort();
        return out;
    }
};

} // namespace

TEST_F(MakeTableTest, ForceCreatesAMissingTableWithItsCurrentLayout)
{
    struct Case {
        int kind;
        const char *tableName;
        const char *fileName;
    };
    // The names vary in case and come with or without extension; the file must in each case get
    // the spelling of the schema, with "control" giving CONTROL.DB.
    const Case cases[] = {
        {0, "Claims.db", "CLAIMS.DB"},   {0, "control", "CONTROL.DB"}, {1, "MTInv.db", "MTINV.DB"},
        {1, "estimate", "ESTIMATE.DB"},  {2, "Reps.db", "REPS.DB"},    {3, "items", "ITEMS.DB"},
        {3, "LOCFACS.DB", "LOCFACS.DB"},
    };
    for (const Case &c : cases) {
        const Kind &k = kKinds[c.kind];
        SCOPED_TRACE(c.tableName);
        const QString f = folder(QStringLiteral("%1-%2").arg(k.name, c.tableName));
        make(k.make, f, c.tableName, true);
        EXPECT_EQ(files(f), QStringList{c.fileName});
        const TableSchema *s = findSchema(k.group, c.tableName);
        EXPECT_EQ(json(stored(f, c.fileName)), json(currentLayout(k.group, *s)));
    }
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(MakeTableTest, CreatedTablesHaveTheLaterFields)
{
    const QString root = folder("root");
    make(MakeRootTable, root, "CLAIMS.DB", true);
    const TableDef claims = stored(root, "CLAIMS.DB");
    // ASSERT, since the lines below read fields up to position 147.
    ASSERT_EQ(claims.fields.size(), 148);
    EXPECT_EQ(claims.fields[119].name, "AssignmentID");
    EXPECT_EQ(claims.fields[120].name, "MBuilding_RCV");
    EXPECT_EQ(claims.fields[147].name, "Claimant_Fax");
    EXPECT_EQ(claims.indexes.size(), 11);
    EXPECT_EQ(claims.blockSize, 16384);

    const QString claim = folder("claim");
    make(MakeClaimTable, claim, "Estimate.db", true);
    Table estimate(claim, "Estimate.db");
    estimate.open();
    for (const char *name : {"Locked", "ParentID", "IsSupplement", "OrigEstType", "DateOfEstimate"})
        EXPECT_NE(estimate.findField(name), nullptr) << name;
    EXPECT_EQ(estimate.fieldByName("LFBasis")->size(), 36);

    // The checks of the layout work in the new table.
    estimate.close();
    make(MakeClaimTable, claim, "MTTS", true);
    Table mtts(claim, "MTTS.DB");
    mtts.open();
    // Posts a row with nothing filled in, so each value checked below must have come from the
    // table itself.
    mtts.append();
    mtts.post();
    EXPECT_EQ(mtts.fieldByName("Activity by")->asString(), "Adjuster");
    EXPECT_TRUE(mtts.fieldByName("Billable")->asBoolean());
    EXPECT_FALSE(mtts.fieldByName("Paid")->asBoolean());
    EXPECT_EQ(mtts.fieldByName("Hours")->asFloat(), 0.0);
    EXPECT_EQ(mtts.fieldByName("MTIndex")->asInteger(), 1);
}

TEST_F(MakeTableTest, EachKindOfFolderGetsAllItsTables)
{
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.name);
        const QString f = folder(k.name);
        QStringList expected;
        for (const TableSchema *s : schemasOf(k.group)) {
            // The name is passed in lower case, while the files expected below are in capitals.
            make(k.make, f, QString::fromUtf8(s->fileName).toLower(), true);
            expected << QString::fromUtf8(s->fileName);
        }
        expected.sort();
        // Comparing the whole listing also shows that no other file is left behind in the folder.
        EXPECT_EQ(files(f), expected);
        for (const TableSchema *s : schemasOf(k.group))
            EXPECT_EQ(json(stored(f, s->fileName)), json(currentLayout(k.group, *s))) << s->fileName;
    }
    EXPECT_TRUE(messages->shown().empty());
}

// A cost database with one GMT made through the make procedures holds what the
// cost-database registry and the item tree read there.
TEST_F(MakeTableTest, CostDatabaseAndGmtFoldersHoldWhatIsReadThere)
{
    const QString db = folder("DB.Test");
    const QString gmt = folder("DB.Test/GMT.0");
    for (const TableSchema *s : schemasOf(SchemaGroup::CostDb))
        make(MakeCostDbTable, db, s->fileName, true);
    // The GMT folder lies inside the cost database's folder, and both have an id.db. Each must
    // come from its own schema group, which the check for Parent below tells apart.
    for (const TableSchema *s : schemasOf(SchemaGroup::Gmt))
        make(MakeGmtTable, gmt, s->fileName, true);

    struct Case {
        QString folder;
        const char *table;
        QStringList fields;
    };
    const Case cases[] = {
        {db, "id.db", {"Type", "Owner", "ReadOnly", "Name"}},
        {db, "subtrade.db", {"trade", "subtrade"}},
        {db, "Scopes.db", {"scopeindex", "description", "screen"}},
        {db, "Gspecs.db", {"Description"}},
        {gmt, "id.db", {"Owner", "ReadOnly", "Name", "Parent"}},
        {gmt, "Items.db", {"Book", "Make", "Model", "FloodID", "trade", "subtrade", "crew", "UMH", "material",
                           "equipment", "Fixlabor", "FixMaterial", "FixEquipment", "waste", "options"}},
        {gmt, "Crews.db", {"CostPerManHour", "BaseCost"}},
        {gmt, "subcrews.db", {"CREWCODE"}},
        {gmt, "hourly.db", {"Craft"}},
        {gmt, "locfacs.db", {"Zip"}},
    };
    // findField gives null for a field that is not there, so every missing field is reported by
    // name and the loop goes on.
    for (const Case &c : cases) {
        Table t(c.folder, c.table);
        t.open();
        for (const QString &field : c.fields)
            EXPECT_NE(t.findField(field), nullptr) << c.table << " " << field.toStdString();
    }
    Table dbId(db, "id.db");
    dbId.open();
    EXPECT_EQ(dbId.findField("Parent"), nullptr);

    // The item catalogue is read by position.
    Table reps(db, "Reps.db");
    reps.open();
    // The order is part of the check here: a reader that takes fields by position would get the
    // wrong column if one were moved or inserted.
    const QStringList repsFields{"Order", "Unique", "Level", "Parent", "Name", "UOM",
                                 "Scopes", "FloodID", "Options", "ORVANEUpdate", "GSpecID", "Title"};
    ASSERT_EQ(reps.fieldCount(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(reps.field(i)->fieldName(), repsFields[i]);

    // Prices are kept per item and scope.
    const TableDef items = stored(gmt, "Items.db");
    ASSERT_NE(items.primaryIndex(), nullptr);
    // With both fields in the key, an item can have one price row for each scope, and a search
    // needs the item's number before the scope.
    EXPECT_EQ(items.primaryIndex()->fields, QStringList({"Unique", "Scope"}));
}

TEST_F(MakeTableTest, NameVariantsFindTheSameTable)
{
    const QString reference = folder("reference");
    make(MakeClaimTable, reference, "MTINV.DB", true);
    const QString expected = json(stored(reference, "MTINV.DB"));
    for (const char *name : {"MTInv.db", "MTINV.DB", "mtinv"}) {
        const QString f = folder(name);
        make(MakeClaimTable, f, name, true);
        EXPECT_EQ(files(f), QStringList{"MTINV.DB"}) << name;
        EXPECT_EQ(json(stored(f, "MTINV.DB")), expected) << name;
    }

    // An existing file is found in whatever case it is written.
    const QString old = folder("old");
    // The file keeps its own spelling when it is rebuilt. The listing below would show two names
    // if the procedure had written MTINV.DB beside it.
    makeOldInvoices(old, "MTInv.db", {1, 2});
    make(MakeClaimTable, old, "mtinv", false);
    EXPECT_EQ(files(old), QStringList{"MTInv.db"});
    EXPECT_NE(stored(old, "MTInv.db").primaryIndex(), nullptr);
}

TEST_F(MakeTableTest, WithoutForceAMissingTableStaysMissing)
{
    for (const Kind &k : kKinds) {
        const QString f = folder(k.name);
        for (const TableSchema *s : schemasOf(k.group))
            make(k.make, f, s->fileName, false);
        // A missing table is no error without force: the calls neither throw nor leave a file.
        EXPECT_TRUE(files(f).isEmpty()) << k.name;
    }
}

TEST_F(MakeTableTest, ExistingTableKeepsFieldsAndRowsAndGetsTheLayoutsIndexesAndChecks)
{
    const QString f = folder("claim");
    // The index values are out of order on purpose, so that the reading order after the rebuild
    // shows whether the layout's key is used.
    makeOldInvoices(f, "MTINV.DB", {2, 1, 3});
    const TableDef before = stored(f, "MTINV.DB");
    const QStringList rowsBefore = rows(f, "MTINV.DB");

    // The first pass rebuilds the old table. The second meets a table that already has the
    // layout's indexes and checks, and shows that force does not replace an existing table with an
    // empty one.
    for (bool force : {false, true}) {
        SCOPED_TRACE(force);
        make(MakeClaimTable, f, "MTInv.db", force);
        EXPECT_TRUE(messages->shown().empty());
        EXPECT_EQ(files(f), QStringList{"MTINV.DB"});

        const TableDef after = stored(f, "MTINV.DB");
        ASSERT_EQ(after.fields.size(), before.fields.size());
        for (int i = 0; i < after.fields.size(); ++i) {
            EXPECT_EQ(after.fields[i].name, before.fields[i].name);
            EXPECT_EQ(after.fields[i].type, before.fields[i].type);
            EXPECT_EQ(after.fields[i].size, before.fields[i].size);
        }
        EXPECT_EQ(rows(f, "MTINV.DB"), rowsBefore);

        const TableDef layout = findSchema(SchemaGroup::Claim, "MTINV.DB")->tableDef();
        // Only the indexes and block size are compared with the layout, because the fields stay
        // those of the old table.
        EXPECT_EQ(json(indexesOf(after)), json(indexesOf(layout)));
        const FieldDef &code = after.fields[after.fieldIndex("Adjuster Code")];
        // The layout has no Adjuster Code, so the old rule that it must be filled in goes, while
        // the field and its values stay.
        EXPECT_FALSE(code.required);
        EXPECT_EQ(after.fields[after.fieldIndex("Total Hours")].defaultValue, QVariant(0.0));
        EXPECT_EQ(after.fields[after.fieldIndex("TandE Boolean")].defaultValue, QVariant(true));
    }

    // The old index is gone, the layout's key is there.
    EXPECT_TRUE(appendCodeA1(f, "MTINV.DB", 9));
    // The call before this one stored index 9 with code A1, which the old key would have refused.
    // The same row again now breaks the key on Index.
    EXPECT_FALSE(appendCodeA1(f, "MTINV.DB", 9));

    // The table works in its new order and with its new checks.
    Table t(f, "MTINV.DB");
    t.open();
    t.first();
    // The row with index 2 was written first, so finding 1 at the start shows the order of the new
    // key.
    EXPECT_EQ(t.fieldByName("Index")->asInteger(), 1);
    t.append();
    t.fieldByName("Index")->setAsInteger(4);
    // Goes through although Adjuster Code is empty, and the two fields checked next get their
    // default values.
    t.post();
    EXPECT_EQ(t.fieldByName("Total Hours")->asFloat(), 0.0);
    EXPECT_TRUE(t.fieldByName("TandE Boolean")->asBoolean());
    t.append();
    t.fieldByName("Index")->setAsInteger(4);
    EXPECT_THROW(t.post(), orv::EDatabaseError);
    t.cancel();
}

TEST_F(MakeTableTest, RebuildThatFailsLeavesTheTableAsItWas)
{
    // Rows that the layout's primary key does not allow.
    const QString claim = folder("claim");
    // Two rows share index 2. The old key on the code allows that, the layout's key does not.
    makeOldInvoices(claim, "MTINV.DB", {1, 2, 2});
    const QString before = json(stored(claim, "MTINV.DB"));
    const QStringList rowsBefore = rows(claim, "MTINV.DB");
    // For a claim table the failure is shown as a warning and the call returns normally, so there
    // is no exception to expect here.
    make(MakeClaimTable, claim, "MTINV.DB", false);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].type, orv::MsgDlgType::Warning);
    EXPECT_EQ(messages->shown()[0].buttons, orv::MsgDlgButtons(orv::mbOK));
    EXPECT_FALSE(messages->shown()[0].text.isEmpty());
    EXPECT_EQ(json(stored(claim, "MTINV.DB")), before);
    EXPECT_EQ(rows(claim, "MTINV.DB"), rowsBefore);
    EXPECT_FALSE(appendCodeA1(claim, "MTINV.DB", 9)); // the old unique index is still there
    messages->clear();

    // A table that lacks a key field of the layout.
    const SchemaField mttsFields[] = {{"MTIndex", Autoinc}, {"Date", Date}};
    const TableDef noSecIndex = TableSchema{"MTTS.DB", mttsFields, {}}.tableDef();
    orv::db::createTableFile(QDir(claim).filePath("MTTS.DB"), noSecIndex);
    make(MakeClaimTable, claim, "MTTS.DB", false);
    EXPECT_EQ(messages->shown().size(), 1u);
    // The definition must be the one written above, without any part of the new layout.
    EXPECT_EQ(json(stored(claim, "MTTS.DB")), json(noSecIndex));
    messages->clear();

    // The other kinds of folder raise the error.
    const QString root = folder("root");
    const SchemaField claimsFields[] = {{"ClaimId", Long}, {"ClaimNumber", Alpha, 24}};
    const TableDef oldClaims = TableSchema{"CLAIMS.DB", claimsFields, {}}.tableDef();
    orv::db::createTableFile(QDir(root).filePath("CLAIMS.DB"), oldClaims);
    {
        Table t(root, "CLAIMS.DB");
        t.open();
        // Both rows get ClaimId 7 and leave ClaimNumber unset, so they cannot both stay under the
        // layout's indexes.
        for (int i = 0; i < 2; ++i) {
            t.append();
            t.fieldByName("ClaimId")->setAsInteger(7);
            t.post();
        }
    }
    EXPECT_THROW(make(MakeRootTable, root, "CLAIMS.DB", true), orv::EDatabaseError);
    EXPECT_EQ(json(stored(root, "CLAIMS.DB")), json(oldClaims));
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(MakeTableTest, ATableWhoseMakingWasCutShortIsMadeAnew)
{
    // An empty file is what a crash right after the file was made leaves.
    const QString root = folder("root");
    orv::test::writeFile(QDir(root).filePath("STATES.DB"), QByteArray());
    orv::test::writeFile(QDir(root).filePath("DelDir.db"), QByteArray());
    // Without force a missing table stays missing, but a file of zero bytes is replaced by a
    // proper table all the same. The second call does this with force and with a name in another
    // spelling.
    make(MakeRootTable, root, "STATES.DB", false);
    make(MakeRootTable, root, "deldir", true);
    for (const char *name : {"STATES.DB", "DelDir.db"}) {
        const TableSchema *schema = findSchema(SchemaGroup::Root, name);
        EXPECT_EQ(orv::db::tableDefToJson(orv::db::tableDefinition(root, name)),
                  orv::db::tableDefToJson(currentLayout(SchemaGroup::Root, *schema)))
            << name;
    }
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(MakeTableTest, TheUserTableIsClosedToEveryoneButTheInstallationsUsers)
{
    const QString root = folder("root");
    // With a umask of 0 the system takes no permissions away, so what CONTROL.DB lacks must have
    // been removed by the make procedure. STATES.DB is made under the same umask for comparison.
    // The umask belongs to the whole process and is put back right after the two calls.
    const mode_t old = ::umask(0);
    make(MakeRootTable, root, "CONTROL.DB", true);
    make(MakeRootTable, root, "STATES.DB", true);
    ::umask(old);
    const QFile::Permissions others = QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_FALSE(QFile::permissions(QDir(root).filePath("CONTROL.DB")) & others);
    // The group must still be able to read the table; only the permissions of others are taken
    // away.
    EXPECT_TRUE(QFile::permissions(QDir(root).filePath("CONTROL.DB")) & QFile::ReadGroup);
    // One that an earlier version made readable by everyone is closed when it is made again.
    QFile::setPermissions(QDir(root).filePath("CONTROL.DB"), QFile::permissions(QDir(root).filePath("STATES.DB")));
    // Confirms the starting point: if STATES.DB were not readable by others, the copied
    // permissions would already be closed and the check after the next call would prove nothing.
    ASSERT_TRUE(QFile::permissions(QDir(root).filePath("CONTROL.DB")) & QFile::ReadOther);
    make(MakeRootTable, root, "CONTROL.DB", false);
    EXPECT_FALSE(QFile::permissions(QDir(root).filePath("CONTROL.DB")) & others);
}

TEST_F(MakeTableTest, AnOpenTableIsNotRebuilt)
{
    const QString root = folder("root");
    make(MakeRootTable, root, "STATES.DB", true);
    Table t(root, "STATES.DB");
    t.open();
    // Calls the procedure directly, because make() would build a Table of its own that is not
    // open.
    EXPECT_THROW(MakeRootTable(t, false), orv::EDatabaseError);
    // The refusal leaves the caller's table open and usable.
    EXPECT_TRUE(t.active());
}

TEST_F(MakeTableTest, DatabaseNameIsAnAliasOrAFolder)
{
    const QString gmt = folder("gmt");
    orv::db::Session::instance().setAlias("ORVSCHEMATEST", gmt);
    // The alias was set in capitals and is used here in lower case, so its case does not matter.
    make(MakeGmtTable, "orvschematest", "Items", true);
    // Taken out before the first check, as the session outlives this test.
    orv::db::Session::instance().removeAlias("ORVSCHEMATEST");
    EXPECT_EQ(files(gmt), QStringList{"ITEMS.DB"});

    for (const Kind &k : kKinds) {
        const QString table = QString::fromUtf8(schemasOf(k.group).front()->fileName);
        EXPECT_THROW(make(k.make, "NOSUCHALIAS", table, true), orv::EDBEngineError) << k.name;
        // A folder that does not exist is an error even without force, unlike a missing table in
        // an existing folder.
        EXPECT_THROW(make(k.make, dir.file("missing"), table, false), orv::EDBEngineError) << k.name;
    }
    // The unknown alias must not have been taken for a relative path and made as a folder in the
    // working directory.
    EXPECT_FALSE(QFileInfo::exists("NOSUCHALIAS"));
}

TEST_F(MakeTableTest, ANameWithoutLayoutDoesNothing)
{
    const QString claim = folder("claim");
    for (const Kind &k : kKinds) {
        for (const char *name : {"History.db", "SubEst", "pubs", "locfacs5", ""}) {
            make(k.make, claim, name, true);
            // Even a folder that does not exist raises nothing here, whereas a name with a layout
            // throws for it. The name therefore has to be looked up before the folder is touched.
            make(k.make, dir.file("missing"), name, true);
        }
    }
    // Each procedure knows only the tables of its own group, so a name that has a layout in
    // another group counts as unknown, even with force.
    make(MakeRootTable, claim, "MTINV.DB", true); // a claim table, not a data-root one
    make(MakeGmtTable, claim, "REPS.DB", true);
    make(MakeCostDbTable, claim, "ITEMS.DB", true);
    EXPECT_TRUE(files(claim).isEmpty());
    EXPECT_TRUE(messages->shown().empty());
}
