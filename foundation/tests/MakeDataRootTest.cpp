/*
 * Checks what MakeNewDataRoot leaves on disk and what it refuses, working in a temporary folder
 * for each test. The fixture's spec() gives one complete request; the tests pass it on as it is or
 * change a field or two, then open the resulting tables and compare them with the schema and
 * template lists. Refusals go through messageOf, which turns the exception into its text. Tests
 * that read the alias file first set the program folder, a setting that outlives the test, so
 * TearDown resets it together with the aliases.
 */
#include "foundation/MakeDataRoot.h"
#include "foundation/DemoClaim.h"
#include "foundation/QuerySounds.h"

#include "foundation/DataRoot.h"
#include "foundation/Schemas.h"
#include "foundation/TemplateTables.h"
#include "foundation/UserPasswords.h"
#include "platform/core/Errors.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <iterator>
#include <unistd.h>

using orv::db::Table;

namespace {

// Definitions are compared as JSON text, so one EXPECT_EQ covers a whole table definition and a
// mismatch prints both sides.
QString json(const orv::db::TableDef &def)
{
    return orv::db::tableDefToJson(def);
}

// The entries of `folder` whose names match the pattern ("db.*"), without regard to case.
QStringList entries(const QString &folder, const QString &pattern)
{
    // Both listings are case-sensitive: the first takes the pattern as given, the second in
    // capitals. For "db.*" the second one is what finds DB.DEMO. A pattern without letters would
    // list its matches twice.
    return QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::CaseSensitive)
           + QDir(folder).entryList({pattern.toUpper()}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::CaseSensitive);
}

// A building database as the cost-database registry lists it: a "db.*"
// folder whose id.db has type BUILDING and owner ORVANE, with at least one "gmt.*"
// folder that has an id.db, and a readable subtrade.db with trades 0 to 24.
struct FoundDb {
    QString folder, name;
    QStringList gmts; // GMT folders
};
QList<FoundDb> registryBuildingDatabases(const QString &root)
{
    QList<FoundDb> out;
    for (const QString &entry : entries(root, "db.*")) {
        FoundDb db;
        db.folder = QDir(root).filePath(entry);
        Table id(db.folder, "id.db");
        id.open();
        // A database of another type or owner is passed over before its GMT folders and trades are
        // looked at.
        if (id.fieldByName("Type")->asString() != "BUILDING" || id.fieldByName("Owner")->asString() != "ORVANE")
            continue;
        db.name = id.fieldByName("Name")->asString();
        id.close();
        for (const QString &gmt : entries(db.folder, "gmt.*")) {
            Table gid(QDir(db.folder).filePath(gmt), "id.db");
            gid.open();
            // A GMT folder counts only when its id.db has exactly one row and that row has a name.
            if (gid.recordCount() == 1 && !gid.fieldByName("Name")->asString().isEmpty())
                db.gmts << QDir(db.folder).filePath(gmt);
        }
        Table sub(db.folder, "subtrade.db");
        sub.open();
        // Starts below every valid number, so that an empty subtrade.db leaves -1 and fails the
        // range check after the loop.
        int highest = -1;
        for (sub.first(); !sub.eof(); sub.next())
            highest = std::max({highest, sub.fieldByName("trade")->asInteger(), sub.fieldByName("subtrade")->asInteger()});
        // The highest value covers both columns, so a subtrade of 25 shuts the database out just
        // as a trade of 25 does.
        if (highest < 0 || highest > 24)
            continue;
        if (!db.gmts.isEmpty())
            out << db;
    }
    return out;
}

// Gives each test its own temporary folder with a program folder in it. The data root itself is
// only named here and not made, so a test that needs an existing folder has to make it first.
class MakeDataRootTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    QString root;
    QString program;

    void SetUp() override
    {
        root = dir.file("Orvane Data");
        program = dir.file("program");
        // DBAlias.ini is written into the program folder, which therefore has to exist before a
        // data root is made.
        QDir().mkpath(program);
    }
    void TearDown() override
    {
        // The program folder and the session's net folder and aliases are not members of the
        // fixture; left set, they would point the next test at a folder of this one.
        SetProgramDir(QString());
        orv::db::Session::instance().setNetDir(QString());
        for (const char *a : {kDataRootAlias, kEmptyAlias, kNewSetupAlias})
            orv::db::Session::instance().removeAlias(a);
        GetAliasDir("none");
    }

    // A request that succeeds as it stands. The refusal tests spoil one part of it, so the message
    // they get can come only from that part.
    NewDataRoot spec() const
    {
        NewDataRoot r;
        r.folder = root;
        r.programDir = program;
        r.aliasKey = kAdjusterAliasKey;
        r.userName = "Adjuster One";
        r.password = "correct horse battery";
        return r;
    }

    static QString messageOf(const NewDataRoot &r)
    {
        // Returns an empty text when nothing was thrown, so a test that expects a refusal fails on
        // its contains() check if the data root was made after all. Exceptions of other types are
        // not caught and fail the test themselves.
        try {
            MakeNewDataRoot(r);
        } catch (const orv::Exception &e) {
            return e.message();
        }
        return QString();
    }
};

TEST_F(MakeDataRootTest, MakesTheFoldersTablesAndAliasFile)
{
    MakeNewDataRoot(spec());

    for (const QString &sub : DataRootFolders())
        EXPECT_TRUE(QFileInfo(QDir(root).filePath(sub)).isDir()) << sub.toStdString();
    EXPECT_TRUE(IsDataRoot(root));
    // The unit cost query's picture sounds.
    for (const bool up : {true, false})
        EXPECT_EQ(orv::test::readFile(QDir(root).filePath(up ? "GRAPHICS/Whistlup.wav" : "GRAPHICS/Whistldn.wav")),
                  WhistleWave(up));

    // The empty name stands for the root itself, since QDir::filePath gives the folder's own path
    // for it. NewSetup must hold the same tables with the same layouts.
    for (const char *folder : {"", "NewSetup"})
        for (const TableSchema *s : schemasOf(SchemaGroup::Root)) {
            const QString where = QDir(root).filePath(folder);
            ASSERT_TRUE(orv::db::tableExists(where, s->fileName)) << folder << "/" << s->fileName;
            EXPECT_EQ(json(orv::db::tableDefinition(where, s->fileName)), json(currentLayout(SchemaGroup::Root, *s)))
                << s->fileName;
        }
    for (const TableSchema *s : schemasOf(SchemaGroup::Claim)) {
        const QString empty = QDir(root).filePath("Empty");
        ASSERT_TRUE(orv::db::tableExists(empty, s->fileName)) << s->fileName;
        EXPECT_EQ(json(orv::db::tableDefinition(empty, s->fileName)), json(currentLayout(SchemaGroup::Claim, *s)))
            << s->fileName;
    }

    // DBAlias.ini points at the root under the edition's key, and the engine opens
    // CLAIMS.DB there through the data-root alias with its current fields and key.
    SetProgramDir(program);
    // Both sides go through cleanPath because the file may spell the same folder with other
    // separators or a trailing slash.
    EXPECT_EQ(QDir::cleanPath(ReadDBAliasIni(kAdjusterAliasKey)), QDir::cleanPath(QDir(root).absolutePath()));
    SetupAliases(kAdjusterAliasKey);
    Table claims(kDataRootAlias, "Claims.db");
    claims.open();
    const orv::db::TableDef expected = currentLayout(SchemaGroup::Root, *findSchema(SchemaGroup::Root, "CLAIMS"));
    // Has to be an ASSERT: the loop below uses the expected count to index the fields of the
    // opened table.
    ASSERT_EQ(claims.fieldCount(), expected.fields.size());
    for (int i = 0; i < expected.fields.size(); ++i)
        EXPECT_EQ(claims.field(i)->fieldName(), expected.fields[i].name);
    ASSERT_NE(claims.definition().primaryIndex(), nullptr);
    EXPECT_EQ(claims.definition().primaryIndex()->fields, expected.primaryIndex()->fields);
    EXPECT_TRUE(claims.isEmpty());
    claims.close();
}

TEST_F(MakeDataRootTest, MakesEveryTemplateOnlyTable)
{
    MakeNewDataRoot(spec());
    const QDir r(root);
    const QString db = r.filePath("DB.DEMO");
    const QString gmt = QDir(db).filePath("GMT.0");
    // Says in which folders the tables of each template place are expected; Root tables belong in
    // two. A new place needs an entry here, because looking up a missing key in a const QMap gives
    // an empty list and the inner loop would then check nothing.
    const QMap<TemplatePlace, QStringList> folders = {
        {TemplatePlace::Root, {root, r.filePath("NewSetup")}},
        {TemplatePlace::Help, {r.filePath("Help")}},
        {TemplatePlace::Empty, {r.filePath("Empty")}},
        {TemplatePlace::CostDb, {db}},
        {TemplatePlace::Gmt, {gmt}},
    };
    // Without this an empty template list would let the loops pass without a single check.
    ASSERT_FALSE(templateTables().empty());
    for (const TemplateTable &t : templateTables())
        for (const QString &folder : folders[t.place]) {
            ASSERT_TRUE(orv::db::tableExists(folder, t.schema.fileName)) << folder.toStdString() << " " << t.schema.fileName;
            EXPECT_EQ(json(orv::db::tableDefinition(folder, t.schema.fileName)), json(templateLayout(t)));
        }
    // The help-topic table is there and empty: every screen gets the default topic.
    Table help(r.filePath("Help"), "kvwhelp.db");
    help.open();
    EXPECT_TRUE(help.isEmpty());
}

// The templates come with their first rows: one counter row at 1000 in every counter
// table, one phone-book row per party slot and the three billing lines in the claim template.
TEST_F(MakeDataRootTest, TheTemplatesHoldTheirCounterAndPartyRows)
{
    MakeNewDataRoot(spec());
    for (const char *folder : {"", "NewSetup", "Empty"}) {
        Table counters(QDir(root).filePath(folder), "AUTOINCS.DB");
        counters.open();
        ASSERT_EQ(counters.recordCount(), 1) << folder;
        for (int i = 0; i < counters.fieldCount(); ++i)
            EXPECT_EQ(counters.field(i)->asInteger(), 1000) << folder << " " << counters.field(i)->fieldName().toStdString();
    }
    Table book(QDir(root).filePath("Empty"), "LOCALPB.DB");
    book.open();
    // Together with the locate for each slot below, the equal count rules out extra rows.
    EXPECT_EQ(book.recordCount(), int(std::size(kPhoneBookSlots)));
    for (const PhoneBookSlot &slot : kPhoneBookSlots) {
        ASSERT_TRUE(book.locate("MTIndex", {slot.mtIndex})) << slot.mtIndex;
        // Each role flag must be true exactly when it is the slot's own role field. For a slot
        // with "Agent", the Agent flag has to be set and the other seven cleared.
        for (const char *role : {"Carrier", "Agent", "AdjCompany", "Adjuster", "Contractor", "MT Bool", "Mortgagee", "Other"})
            EXPECT_EQ(book.fieldByName(role)->asBoolean(), qstrcmp(role, slot.roleField) == 0) << slot.mtIndex << role;
    }
    // The five slots without a fixed number elsewhere, and the two mortgagees.
    const std::pair<int, const char *> numbered[] = {{-1, "Carrier"}, {-2, "Agent"},     {-3, "AdjCompany"}, {-4, "Adjuster"},
                                                     {-5, "Contractor"}, {-7, "Mortgagee"}, {-8, "Mortgagee"}};
    // These numbers are written out instead of being taken from kPhoneBookSlots. The loop above
    // compares the table with that list, so a wrong number in the list would pass there and is
    // caught only here.
    for (const auto &[index, role] : numbered) {
        ASSERT_TRUE(book.locate("MTIndex", {index}));
        EXPECT_TRUE(book.fieldByName(role)->asBoolean()) << index;
    }
    // The three billing lines, never billed.
    Table bill(QDir(root).filePath("Empty"), "MTBILL.DB");
    bill.open();
    ASSERT_EQ(bill.recordCount(), 3);
    int index = 0;
    for (bill.first(); !bill.eof(); bill.next(), ++index) {
        // The lines must come back in the order 0, 1, 2 when the table is read from its first row.
        EXPECT_EQ(bill.fieldByName("Index")->asInteger(), index);
        EXPECT_EQ(bill.fieldByName("Invoiced")->asFloat(), -999);
    }
    // The stored-password scrambler's constants.
    EXPECT_TRUE(QFile::exists(ScramblerConstantsFile(root)));
}

TEST_F(MakeDataRootTest, TheFirstUserHasLevelTenAndAHashedPassword)
{
    MakeNewDataRoot(spec());
    Table users(root, "Control.db");
    users.open();
    ASSERT_EQ(users.recordCount(), 1);
    users.first();
    // The request says "Adjuster One"; the name is stored in capitals.
    EXPECT_EQ(users.fieldByName("UserName")->asString(), "ADJUSTER ONE");
    EXPECT_EQ(users.fieldByName("AccessLevel")->asInteger(), 10);
    EXPECT_GT(users.fieldByName("UserID")->asInteger(), 0);
    const QString stored = users.fieldByName("Password")->asString();
    EXPECT_FALSE(stored.contains("correct horse"));
    EXPECT_TRUE(VerifyUserPassword(stored, "correct horse battery"));
    // Differs from the right password only in the case of its last letter, so the check must tell
    // case apart and must use the password to its end.
    EXPECT_FALSE(VerifyUserPassword(stored, "correct horse batterY"));
    EXPECT_FALSE(VerifyUserPassword(stored, ""));
    // The password hashes are no business of anyone outside the installation.
    EXPECT_FALSE(QFile::permissions(QDir(root).filePath("CONTROL.DB"))
                 & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    // The template copy of the data-root tables has no users.
    Table template_(QDir(root).filePath("NewSetup"), "Control.db");
    template_.open();
    EXPECT_TRUE(template_.isEmpty());
}

TEST_F(MakeDataRootTest, TheDemonstrationDatabaseIsRegisteredAndPriced)
{
    MakeNewDataRoot(spec());
    const QList<FoundDb> dbs = registryBuildingDatabases(root);
    // ASSERT, because the lines below read element 0 of the list; the same goes for the GMT
    // folder.
    ASSERT_EQ(dbs.size(), 1);
    EXPECT_TRUE(dbs[0].name.contains("Demonstration"));
    EXPECT_EQ(dbs[0].name, QString(kDemoCostDbName));
    ASSERT_EQ(dbs[0].gmts.size(), 1);
    const QString gmt = dbs[0].gmts[0];

    Table gid(gmt, "id.db");
    gid.open();
    EXPECT_EQ(gid.fieldByName("Owner")->asString(), "ORVANE");
    EXPECT_EQ(gid.fieldByName("Name")->asString(), kDemoGmtName);

    // Every catalogue item has a price row for each of its scopes; labour is its man-hours
    // at its crew's rate.
    Table reps(dbs[0].folder, "reps.db");
    Table items(gmt, "items.db");
    Table crews(gmt, "crews.db");
    reps.open();
    items.open();
    crews.open();
    int priced = 0;
    QSet<int> trades;
    for (reps.first(); !reps.eof(); reps.next()) {
        // Scopes is a bit mask in which bit n stands for scope n. A value of 6, for example, has
        // bits 1 and 2 set and offers scopes 1 and 2. Rows with 0 offer none and carry no price,
        // so they are skipped.
        const int scopes = reps.fieldByName("Scopes")->asInteger();
        if (scopes == 0)
            continue;
        ++priced;
        const int unique = reps.fieldByName("Unique")->asInteger();
        EXPECT_EQ(reps.fieldByName("Level")->asInteger(), 2);
        double unitCost = 0;
        for (int scope = 1; scope <= 9; ++scope) {
            const bool offered = scopes & (1 << scope);
            // Checks both directions: an offered scope must have a price row and a scope that is
            // not offered must have none. A successful findKey also leaves items on the row that
            // the lines below read.
            ASSERT_EQ(items.findKey({unique, scope}), offered) << unique << " scope " << scope;
            if (!offered)
                continue;
            ASSERT_TRUE(crews.findKey({items.fieldByName("Crew")->asString()}));
            const double rate = crews.fieldByName("CostPerManhour")->asFloat();
            EXPECT_GT(rate, 20.0);
            // Labour is rounded to whole cents before it is added. At a rate of 42.50 and 0.013
            // man-hours the product is 0.5525, which becomes 0.55.
            const double labor = std::round(rate * items.fieldByName("UMH")->asFloat() * 100) / 100;
            unitCost += labor + items.fieldByName("Material")->asFloat() + items.fieldByName("Equipment")->asFloat();
            trades.insert(items.fieldByName("Trade")->asInteger());
        }
        // The sum runs over all offered scopes of the item, so a single scope may cost nothing as
        // long as the item does not.
        EXPECT_GT(unitCost, 0.0) << reps.fieldByName("Name")->asString().toStdString();
    }
    EXPECT_GE(priced, 36);
    EXPECT_EQ(trades.size(), 7); // drywall, paint, flooring, roofing, framing, electrical, plumbing

    for (const char *t : {"trades.db", "uom.db", "scopes.db"}) {
        Table table(dbs[0].folder, t);
        table.open();
        EXPECT_FALSE(table.isEmpty()) << t;
    }
    for (const char *t : {"hourly.db", "subcrews.db", "locfacs.db"}) {
        Table table(gmt, t);
        table.open();
        EXPECT_FALSE(table.isEmpty()) << t;
    }
}

// The sample claim is made of what its data root holds: each line item linked to a cost
// database is an item of its estimate's database, priced there for the line's scope and of
// the trade and subtrade the database gives it (so that the estimate comes back whole from
// the handheld and the job cost by trade sums all of it); and its claim row carries the
// totals of its activity log, as the log leaves them when it closes, for the invoice.
TEST_F(MakeDataRootTest, TheSampleClaimUsesTheItemsOfItsDatabasesAndItsActivityTotals)
{
    MakeNewDataRoot(spec());
    // Needs the finished data root, because the claim is made inside it; the returned path is the
    // folder whose tables are opened below.
    const QString claim = MakeDemoClaimInDataRoot(root, spec().userName);
    Table estimates(claim, "Estimate.db");
    estimates.open();
    // Maps the UniqueTransaction of an estimate to the GMT folder that prices its lines. Estimates
    // of type 10 get no entry.
    QMap<int, QString> gmtOfEstimate;
    for (estimates.first(); !estimates.eof(); estimates.next()) {
        const QString name = estimates.fieldByName("DatabaseName")->asString();
        const int type = estimates.fieldByName("EstimateType")->asInteger();
        if (type == 10)
            continue; // living expenses have no database
        EXPECT_EQ(name, QString(type == 9 ? kDemoContentsDbName : kDemoCostDbName)) << type;
        const QString db = QDir(root).filePath(QString(type == 9 ? "DB.CDEMO" : "DB.DEMO"));
        const QStringList gmts = entries(db, "gmt.*");
        ASSERT_EQ(gmts.size(), 1) << db.toStdString();
        gmtOfEstimate[estimates.fieldByName("UniqueTransaction")->asInteger()] = QDir(db).filePath(gmts[0]);
    }
    Table lines(claim, "Repairs.db");
    lines.open();
    int linked = 0;
    for (lines.first(); !lines.eof(); lines.next()) {
        const int unique = lines.fieldByName("Unique")->asInteger();
        // Only lines linked to a database and numbered below 100000 are looked up in items.db; the
        // others have no item to compare with.
        if (!lines.fieldByName("LinkedToDatabase")->asBoolean() || unique >= 100000)
            continue;
        ++linked;
        const int scope = lines.fieldByName("Scope")->asInteger();
        // value() gives an empty text for an estimate that is not in the map, so a linked line
        // under a living-expenses estimate fails at the next check.
        const QString gmt = gmtOfEstimate.value(lines.fieldByName("Estimate")->asInteger());
        ASSERT_FALSE(gmt.isEmpty()) << unique;
        // Opened anew for each line, since neighbouring lines may belong to estimates with
        // different databases.
        Table items(gmt, "items.db");
        items.open();
        ASSERT_TRUE(items.findKey({unique, scope})) << unique << " scope " << scope;
        EXPECT_EQ(lines.fieldByName("Trade")->asInteger(), items.fieldByName("Trade")->asInteger()) << unique;
        EXPECT_EQ(lines.fieldByName("SubTrade")->asInteger(), items.fieldByName("Subtrade")->asInteger()) << unique;
    }
    // The fixed count keeps the loop from passing because it skipped every line. It changes
    // whenever linked lines are added to or taken from the sample claim.
    EXPECT_EQ(linked, 11);

    double sums[4] = {};
    // Runs parallel to rowFields further down: sums[i] adds up logFields[i] and is compared with
    // rowFields[i], so the order of both lists must stay the same.
    const char *const logFields[4] = {"Hours", "Miles", "Photos", "Phone"};
    Table log(claim, "MTTS.DB");
    log.open();
    for (log.first(); !log.eof(); log.next())
        if (log.fieldByName("Billable")->asBoolean())
            for (int i = 0; i < 4; ++i)
                sums[i] += log.fieldByName(logFields[i])->asFloat();
    // If the log had no billable hours, totals of zero would match zero sums and prove little.
    EXPECT_GT(sums[0], 0);
    Table claims(root, "Claims.db");
    claims.open();
    ASSERT_TRUE(claims.locate("ClaimNumber", {QStringLiteral("SAMPLE-0001")}));
    const char *const rowFields[4] = {"Total Hours", "Total Miles", "Total Photos", "Total Phone Bill"};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(claims.fieldByName(rowFields[i])->asFloat(), sums[i]) << rowFields[i];
}

TEST_F(MakeDataRootTest, ASecondRunOnTheSameFolderRefuses)
{
    MakeNewDataRoot(spec());
    NewDataRoot again = spec();
    // With another user name, a second run that went ahead would show in the user table. The
    // single row at the end proves that nothing was added.
    again.userName = "Someone Else";
    const QString message = messageOf(again);
    EXPECT_TRUE(message.contains("already holds a data root")) << message.toStdString();
    Table users(root, "Control.db");
    users.open();
    EXPECT_EQ(users.recordCount(), 1);
}

TEST_F(MakeDataRootTest, RefusesAFolderThatIsNotEmptyOrIsAFile)
{
    orv::test::writeFile(QDir(root).filePath("notes.txt"), "mine");
    EXPECT_TRUE(messageOf(spec()).contains("is not empty"));
    EXPECT_TRUE(QFileInfo::exists(QDir(root).filePath("notes.txt")));
    // KVWUSER must be missing too: the refusal comes before anything is made beside the file that
    // was already there.
    EXPECT_FALSE(QFileInfo::exists(QDir(root).filePath("KVWUSER")));

    NewDataRoot file = spec();
    file.folder = QDir(root).filePath("notes.txt");
    EXPECT_TRUE(messageOf(file).contains("is a file, not a folder"));
}

TEST_F(MakeDataRootTest, AFolderThatCannotBeMadeOrWrittenIsSaidClearly)
{
    orv::test::writeFile(dir.file("plain-file"), "x");
    NewDataRoot below = spec();
    // The parent of this path is a plain file, so no folder can be made under it, not even by the
    // superuser.
    below.folder = dir.file("plain-file/root");
    const QString message = messageOf(below);
    EXPECT_TRUE(message.contains("cannot be made")) << message.toStdString();
    EXPECT_TRUE(message.contains("plain-file/root")) << message.toStdString();
    // A refused request must not leave an alias file that points at a data root which does not
    // exist.
    EXPECT_FALSE(QFileInfo::exists(program + "/DBAlias.ini"));

    // A folder that is made but takes no file, whoever runs the test: its path leaves no
    // room for a file name in it.
    constexpr qsizetype kLength = 4096 - 12; // a path takes 4095 bytes at most
    QString deep = dir.file("deep");
    // Adds a slash and up to 200 letters at a time, as a single name may not be much longer. From
    // 3700 the path grows by 201 to 3901 and then by 183 to 4084. If just one character is
    // missing, the lower bound of 1 makes it one longer than planned.
    while (deep.size() < kLength)
        deep += QStringLiteral("/") + QString(std::clamp<qsizetype>(kLength - deep.size() - 1, 1, 200), QLatin1Char('d'));
    NewDataRoot unwritable = spec();
    unwritable.folder = deep;
    const QString refused = messageOf(unwritable);
    EXPECT_TRUE(refused.contains("cannot be written")) << refused.toStdString();
    EXPECT_FALSE(QFileInfo::exists(deep));
    EXPECT_FALSE(QFileInfo::exists(program + "/DBAlias.ini"));

    if (geteuid() != 0) { // the superuser writes into any folder
        const QString locked = dir.file("locked");
        QDir().mkpath(locked);
        // The owner may list and enter the folder but not create anything in it. A root below it
        // fails when the folder is made, while the folder itself already exists and fails only
        // when a file is written into it.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        NewDataRoot inLocked = spec();
        inLocked.folder = locked + "/root";
        EXPECT_TRUE(messageOf(inLocked).contains("cannot be made"));
        inLocked.folder = locked;
        EXPECT_TRUE(messageOf(inLocked).contains("cannot be written"));
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST_F(MakeDataRootTest, TheFirstUserNeedsANameAndAPassword)
{
    NewDataRoot noPassword = spec();
    noPassword.password.clear();
    EXPECT_TRUE(messageOf(noPassword).contains("needs a password"));
    // The password is checked before the folder is made, so a refusal leaves no trace on disk.
    EXPECT_FALSE(QFileInfo::exists(root));

    NewDataRoot longName = spec();
    // One character over the limit of 50.
    longName.userName = QString(51, 'x');
    EXPECT_TRUE(messageOf(longName).contains("longer than 50"));
}

TEST_F(MakeDataRootTest, TheContractorEditionsKeyAndAnEmptyExistingFolder)
{
    // An existing folder is accepted as long as it is empty; the other tests let the folder be
    // made.
    QDir().mkpath(root);
    NewDataRoot contractor = spec();
    contractor.aliasKey = kContractorAliasKey;
    contractor.demoCostDatabase = false;
    MakeNewDataRoot(contractor);
    SetProgramDir(program);
    EXPECT_EQ(QDir::cleanPath(ReadDBAliasIni(kContractorAliasKey)), QDir::cleanPath(root));
    // Only the key that was asked for is written; the other edition's key reads as empty.
    EXPECT_TRUE(ReadDBAliasIni(kAdjusterAliasKey).isEmpty());
    EXPECT_TRUE(registryBuildingDatabases(root).isEmpty());
    EXPECT_TRUE(entries(root, "db.*").isEmpty()); // nor the contents one
}

} // namespace
