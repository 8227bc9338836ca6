/*
 * Runs the database check against a data root prepared with damage, leftovers and cut-short
 * imports, first by calling RunDatabaseCheck directly, then through InitCommonData as at program
 * start. The outcome is read in three places: the files on disk, the error log, and the list of
 * files shown to the user. The check's result tells whether tables were left unrepaired, and at
 * start-up that decides whether the rebuild marker stays. The start-up tests share global state,
 * so InitCommonData and DoneCommonData have to be paired and StartupOK set before each start.
 */
#include "foundation/DatabaseCheck.h"
#include "foundation/ClaimFiles.h"
#include "foundation/SystemUpdate.h"

#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/HigherServices.h"
#include "foundation/SafeOps.h"
#include "foundation/tests/DataRootFixture.h"
#include "foundation/tests/KillRounds.h"
#include "foundation/tests/OldDataRootFixture.h"
#include "foundation/tests/UpdateRunFixture.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/paradox/ParadoxTable.h"
#include "platform/paradox/tests/ParadoxFixtures.h"
#include "platform/testsupport/TestSupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Enough rows to spread over many pages, so that overwriting one page loses some of them and
// leaves others.
constexpr int kRows = 300;

// Every file below the folder with a digest of its bytes.
QStringList digests(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        out << file + ' '
                   + QCryptographicHash::hash(orv::test::readFile(file), QCryptographicHash::Sha1).toHex();
    }
    // The directory iterator promises no order, so two lists can be compared only after sorting.
    // As an entry holds path and digest, added, removed and changed files all show up.
    out.sort();
    return out;
}

// The root folder, path(), log(), the recorder and the list of viewed files come from
// UpdateRunTest.
class DatabaseCheckTest : public orv::test::UpdateRunTest {
protected:
    // A table of the data root whose file has one page of rows overwritten.
    void makeDamagedTable()
    {
        orv::db::TableDef def;
        def.fields = {orv::test::fieldDef(QStringLiteral("Id"), orv::db::FieldType::Long),
                      orv::test::fieldDef(QStringLiteral("Text"), orv::db::FieldType::Alpha, 250)};
        orv::db::createTable(root, QStringLiteral("Notes.db"), def);
        orv::db::Table t(root, QStringLiteral("Notes.db"));
        t.open();
        orv::db::BulkWrite bulk(t);
        for (int i = 1; i <= kRows; ++i) {
            t.append();
            t.fieldByName("Id")->setAsInteger(i);
            t.fieldByName("Text")->setAsString(QString(200, QChar('a' + i % 26)));
            t.post();
            bulk.rowDone();
        }
        bulk.commit();
        t.close();
        QByteArray bytes = orv::test::readFile(path("Notes.db"));
        // The page size is stored high byte first at offset 16: the bytes 0x10 0x00 give 4096.
        const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
        const int pages = int(bytes.size() / pageSize);
        // Integer arithmetic picks a page well past the start of the file, which holds the layout
        // a rebuild needs. With 20 pages it is page 13, counted from 0.
        const int damaged = pages * 2 / 3;
        for (int i = 0; i < pageSize; ++i)
            bytes[damaged * pageSize + i] = char(0xA5 ^ i);
        orv::test::writeFile(path("Notes.db"), bytes);
        // Makes sure the damage is noticed, or the rebuild tests could pass on a sound table. A
        // failed ASSERT leaves only this helper; the calling test carries on with the failure
        // recorded.
        ASSERT_FALSE(orv::db::verifyTable(root, QStringLiteral("Notes.db")).isEmpty());
    }
    // Opens the table anew for each count, so it reflects the file as the check left it.
    int notesRows()
    {
        orv::db::Table t(root, QStringLiteral("Notes.db"));
        t.open();
        return t.recordCount();
    }
};

TEST_F(DatabaseCheckTest, ASoundDataRootIsLeftAsItIs)
{
    // Put there before the digests are taken, so that an empty log made by the check cannot count
    // as a change.
    orv::test::writeFile(path("errorlog.txt"), "");
    const QStringList before = digests(root);
    EXPECT_TRUE(RunDatabaseCheck(root));
    EXPECT_EQ(digests(root), before);
    // With nothing logged, the log is not opened for the user either.
    EXPECT_TRUE(viewed.isEmpty());
    EXPECT_TRUE(rec->shown().empty());
}

TEST_F(DatabaseCheckTest, ADamagedTableIsRebuiltWithTheRowsThatCanBeRead)
{
    makeDamagedTable();
    // Work files of an earlier rebuild. Their content is no table, so the check has to recognise
    // them by name and delete them instead of trying to repair them.
    orv::test::writeFile(path("XXX_.DB"), "left over");
    orv::test::writeFile(path("xxyyzzaa.px"), "left over");

    // Losing unreadable rows still counts as success; what matters for the result is that the
    // table is sound afterwards.
    EXPECT_TRUE(RunDatabaseCheck(root));

    EXPECT_TRUE(orv::db::verifyTable(root, QStringLiteral("Notes.db")).isEmpty());
    const int kept = notesRows();
    EXPECT_GT(kept, 0);
    // Strictly fewer than were written: the overwritten page cannot be recovered, and the log says
    // so.
    EXPECT_LT(kept, kRows);
    EXPECT_FALSE(QFile::exists(path("XXX_.DB")));
    EXPECT_FALSE(QFile::exists(path("xxyyzzaa.px")));
    EXPECT_TRUE(log().contains("   Error       :\tTable Rebuilt\r\n")) << log().toStdString();
    EXPECT_TRUE(log().contains("Some rows could not be read")) << log().toStdString();
    EXPECT_TRUE(log().contains("   File Name   :\t" + path("Notes.db") + "\r\n"));
    EXPECT_EQ(viewed, QStringList{path("errorlog.txt")});
}

TEST_F(DatabaseCheckTest, ATableWithoutAReadableLayoutIsLoggedAndLeft)
{
    // One repeated byte leaves no layout to rebuild from, so the check returns false and the file
    // must stay byte for byte.
    const QByteArray garbage(8192, char(0x5A));
    orv::test::writeFile(path("Broken.db"), garbage);

    EXPECT_FALSE(RunDatabaseCheck(root));

    EXPECT_EQ(orv::test::readFile(path("Broken.db")), garbage);
    EXPECT_TRUE(log().contains("   Error       :\tCould not fix Table\r\n   E.Message   :\tErrorLevel 3\r\n"
                               "   File Name   :\t" + path("Broken.db") + "\r\n"))
        << log().toStdString();
}

TEST_F(DatabaseCheckTest, ATableWhoseMakingWasCutShortGoesAndIsLogged)
{
    // An empty file holds nothing that could be lost, so unlike the garbage above it is deleted
    // and the check succeeds. The log uses the same "Table Rebuilt" wording although no table
    // remains.
    orv::test::writeFile(path("Half.db"), QByteArray());

    EXPECT_TRUE(RunDatabaseCheck(root));

    EXPECT_FALSE(QFileInfo::exists(path("Half.db")));
    EXPECT_TRUE(log().contains("   Error       :\tTable Rebuilt\r\n")) << log().toStdString();
    EXPECT_TRUE(log().contains("   File Name   :\t" + path("Half.db") + "\r\n")) << log().toStdString();
}

TEST_F(DatabaseCheckTest, ClaimFoldersOfAnImportThatStoredNoClaimGoOnceSettled)
{
    // What a crash in the middle of an import's batch leaves: folders with the import's
    // marker that no claims row names.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-2 * 3600);
    // Makes a claim folder with a data file and, if asked, an import marker dated as given. The
    // folder's own time stays new, so it is the marker's age that decides.
    auto claimFolder = [&](const QString &name, bool marker, const QDateTime &made) {
        const QString folder = path(QStringLiteral("KVWUSER/D1/") + name);
        orv::test::writeFile(QDir(folder).filePath(QStringLiteral("Claims.db")), "claim data");
        if (marker) {
            QFile file(QDir(folder).filePath(QStringLiteral("Import_Claim.txt")));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            EXPECT_TRUE(file.setFileTime(made, QFileDevice::FileModificationTime));
        }
        return folder;
    };
    // Only the first folder meets the three conditions: it has a marker, the marker is old, and no
    // claims row names it. Each of the others misses exactly one of them.
    const QString lost = claimFolder(QStringLiteral("00000001.KVW"), true, old);
    const QString stored = claimFolder(QStringLiteral("00000002.KVW"), true, old);
    const QString young = claimFolder(QStringLiteral("00000003.KVW"), true, QDateTime::currentDateTime());
    const QString own = claimFolder(QStringLiteral("00000004.KVW"), false, old);
    {
        // The inner block closes the table before the check runs. The row spells the folder in
        // lower case while the disk has 00000002.KVW, so the match must ignore case; otherwise a
        // stored claim's folder would be deleted.
        orv::db::Table claims(root, QStringLiteral("Claims.db"));
        claims.open();
        claims.append();
        claims.fieldByName(QStringLiteral("ClaimID"))->setAsInteger(77);
        claims.fieldByName(QStringLiteral("ClaimDir"))->setAsString(QStringLiteral("KVWUSER/D1"));
        claims.fieldByName(QStringLiteral("ClaimSubDir"))->setAsString(QStringLiteral("00000002.kvw"));
        claims.post();
    }

    EXPECT_TRUE(RunDatabaseCheck(root));

    EXPECT_FALSE(QFileInfo::exists(lost));
    for (const QString &kept : {stored, young, own})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    EXPECT_TRUE(log().contains("   Error       :\tClaim Folder Removed\r\n")) << log().toStdString();
}

// An import that a kill cut short leaves its unfinished marker (the claim it listed goes
// with its folder) or, right after making the folder, an empty claim folder.
TEST_F(DatabaseCheckTest, UnfinishedImportsAreTakenBackOnceSettled)
{
    enum Content { Unfinished, Empty };
    // An unfinished marker that has settled takes the folder and its row, if there is one, while a
    // recent one leaves both. An empty folder goes only if it is old, unlisted and named like a
    // claim folder: 15 is listed, 16 is recent and Scans has another kind of name. Where listed is
    // false, rowKept is false simply because no row existed.
    struct Case {
        const char *name;
        Content content;
        bool listed, old, folderKept, rowKept;
    } cases[] = {
        {"00000011.KVW", Unfinished, true, true, false, false},
        {"00000012.KVW", Unfinished, false, true, false, false},
        {"00000013.KVW", Unfinished, true, false, true, true},
        {"00000014.KVW", Empty, false, true, false, false},
        {"00000015.KVW", Empty, true, true, true, true},
        {"00000016.KVW", Empty, false, false, true, false},
        {"Scans", Empty, false, true, true, false},
    };
    int id = 100;
    for (const Case &c : cases) {
        const QString folder = path(QStringLiteral("INBOX/") + QLatin1String(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        if (c.content == Unfinished) {
            orv::test::writeFile(QDir(folder).filePath(QStringLiteral("Claims.db")), "claim data");
            MarkImportUnfinished(folder);
        }
        // Dating back comes after the files are written, and the folder comes last, because
        // creating a file inside would set the folder's time to now.
        if (c.old) {
            for (const QString &file : QDir(folder).entryList(QDir::Files))
                orv::test::dateBack(QDir(folder).filePath(file));
            orv::test::dateBack(folder);
        }
        if (c.listed)
            orv::test::appendRow(root, "Claims.db",
                                 {{"ClaimID", id++}, {"ClaimDir", "INBOX"}, {"ClaimSubDir", QString::fromLatin1(c.name).toLower()}});
    }

    EXPECT_TRUE(RunDatabaseCheck(root));

    orv::db::Table claims(root, QStringLiteral("Claims.db"));
    claims.open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QFileInfo::exists(path(QStringLiteral("INBOX/") + QLatin1String(c.name))), c.folderKept);
        // locate returns whether the row is found, so one comparison covers both rows that stay
        // and rows that are gone or never existed.
        EXPECT_EQ(claims.locate(QStringLiteral("ClaimSubDir"), {QString::fromLatin1(c.name).toLower()}), c.rowKept);
    }
    EXPECT_TRUE(log().contains("An import did not finish; its claim was taken back.")) << log().toStdString();
}

TEST_F(DatabaseCheckTest, AuxiliaryTablesAreNeverVerified)
{
    // The same filler makes the check fail for Broken.db above, so success and an empty log here
    // mean that these tables were passed over.
    const QByteArray garbage(4096, char(0x5A));
    for (const char *name : {"states.db", "ZFORMS.DB", "ExtraClm.db"})
        orv::test::writeFile(ResolvePath(root, QLatin1String(name)), garbage);

    EXPECT_TRUE(RunDatabaseCheck(root));
    EXPECT_EQ(QFileInfo(path("errorlog.txt")).size(), 0);
}

TEST_F(DatabaseCheckTest, AreasWhoseCountersSitBelowTheirBasesAreRaised)
{
    const QString claim = path(QStringLiteral("KVWUSER/100.kvd/1.kvw"));
    // A claim folder is a copy of the Empty template, which brings the Areas table that the rows
    // below go into.
    orv::test::copyFolder(path(QStringLiteral("Empty")), claim);
    struct Row {
        int id, custom, split, customAfter, splitAfter;
    };
    // The bases are 100000 for custom and 200000 for split, and each counter is judged by itself.
    // In row 3 the custom value 7 is raised to 100000 while the split value 200009 stays; lowering
    // a counter already in use could hand out a number twice.
    const Row rows[] = {
        {1, 0, 0, 100000, 200000},
        {2, 100004, 0, 100004, 200000},
        {3, 7, 200009, 100000, 200009},
        {4, 100002, 200001, 100002, 200001},
    };
    for (const Row &r : rows)
        orv::test::appendRow(claim, "Areas.db",
                             {{"UniqueTransaction", r.id}, {"HighestCustom", r.custom}, {"HighestSplit", r.split}});

    EXPECT_TRUE(RunDatabaseCheck(root));

    orv::db::Table areas(claim, QStringLiteral("Areas.db"));
    areas.open();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        ASSERT_TRUE(areas.locate(QStringLiteral("UniqueTransaction"), {r.id}));
        EXPECT_EQ(areas.fieldByName("HighestCustom")->asInteger(), r.customAfter);
        EXPECT_EQ(areas.fieldByName("HighestSplit")->asInteger(), r.splitAfter);
    }
    // Raising counters is routine and does not bring up the log.
    EXPECT_TRUE(viewed.isEmpty());
}

// ---------------------------------------------------------------- at start-up

class StartupCheckTest : public DatabaseCheckTest {
protected:
    QObject owner;

    // Prepares the globals that InitCommonData relies on. The base class comes first because it
    // provides the root that path() needs.
    void SetUp() override
    {
        DatabaseCheckTest::SetUp();
        EstimatingServices est;
        est.resourceDllName = [] { return QStringLiteral("TEST_RES.DLL"); };
        SetEstimatingServices(est);
        SetMaintenanceServices({});
        orv::IniFile(path("UserP.ini")).writeString("FIXCLAIMS", "FIXED", "TRUE");
        // Set to true beforehand, so that a test finding it still true knows the start was not
        // refused.
        StartupOK = true;
    }
    void TearDown() override
    {
        // An exception from closing down must not keep the lines below from restoring the globals
        // for the next test.
        try {
            DoneCommonData();
        } catch (...) {
        }
        // In these tests the caller of DoneCommonData also deletes FolderTable, after that call
        // and before the next InitCommonData. Deleting a null pointer does nothing.
        delete FolderTable;
        SetEstimatingServices({});
        CurrentUserName = QStringLiteral("FIXCLAIMS");
        StartupOK = false;
        DatabaseCheckTest::TearDown();
    }
};

TEST_F(StartupCheckTest, TheRebuildMarkerGoesOnlyWhenEveryTableIsSoundOrRebuilt)
{
    makeDamagedTable();
    SetNeedRebuild(true);
    // The start asks before it rebuilds, so the answer has to be queued before InitCommonData is
    // called.
    rec->pushAnswer(orv::mrYes);
    InitCommonData(&owner);
    EXPECT_TRUE(StartupOK);
    EXPECT_FALSE(NeedsRebuild());
    EXPECT_TRUE(orv::db::verifyTable(root, QStringLiteral("Notes.db")).isEmpty());
    DoneCommonData();
    delete FolderTable;

    orv::test::writeFile(path("Broken.db"), QByteArray(8192, char(0x5A)));
    SetNeedRebuild(true);
    rec->pushAnswer(orv::mrYes);
    StartupOK = true;
    InitCommonData(&owner);
    EXPECT_TRUE(StartupOK);
    // Broken.db could not be repaired, so the marker survives and the next start asks again. The
    // start itself still succeeds, since one bad table does not lock the user out.
    EXPECT_TRUE(NeedsRebuild());
    EXPECT_TRUE(log().contains("Could not fix Table"));
}

TEST_F(StartupCheckTest, AForcedUpdateRunsTheProgramsOwnUpdate)
{
    orv::test::writeFile(path("Updates/force.txt"), "x");
    InitCommonData(&owner);
    EXPECT_TRUE(StartupOK);
    // The request file is used up, or the update would run again at the next start.
    EXPECT_FALSE(QFile::exists(path("Updates/force.txt")));
    orv::db::Table groups(root, QStringLiteral("Rpttmpgr.db"));
    groups.open();
    EXPECT_EQ(groups.recordCount(), 3); // the template-group fix-up ran
    // The lockout that keeps others away during an update must not be left behind.
    EXPECT_FALSE(QFile::exists(path("Lockout.txt")));
}

// Before the update converts them, the check at start-up reads the root's tables: a
// Paradox table there goes through the converter first, and a damaged one is left whole.
TEST_F(StartupCheckTest, ParadoxTablesOfTheRootAreConvertedBeforeTheCheckReadsThem)
{
    // The row is written while the table is still in the engine's format; makeParadoxTable then
    // turns the file into a Paradox table holding that row, hence the one row in the log.
    orv::test::appendRow(root, "Custom.db", {{"Area", 1}, {"Scope", 1}});
    orv::paradox::test::makeParadoxTable(root, "Custom.db");
    SetNeedRebuild(true);
    rec->pushAnswer(orv::mrYes);
    InitCommonData(&owner);
    EXPECT_TRUE(StartupOK);
    EXPECT_FALSE(NeedsRebuild());
    EXPECT_EQ(orv::paradox::tableFileKind(path("Custom.db")), orv::paradox::TableFileKind::Engine);
    {
        orv::db::Table custom(root, QStringLiteral("Custom.db"));
        custom.open();
        EXPECT_EQ(custom.recordCount(), 1);
    }
    EXPECT_TRUE(log().contains("Custom.db: Paradox table converted, 1 rows")) << log().toStdString();
    DoneCommonData();
    delete FolderTable;

    // A damaged one is left whole, and keeps the check asking at the next start.
    orv::db::TableDef notes;
    notes.fields = {orv::test::fieldDef(QStringLiteral("Id"), orv::db::FieldType::Long)};
    orv::db::createTable(root, QStringLiteral("Notes2.db"), notes);
    orv::test::appendRow(root, "Notes2.db", {{"Id", 1}});
    orv::paradox::test::makeParadoxTable(root, "Notes2.db");
    // The first 1500 bytes still identify a Paradox table, but the file is incomplete and cannot
    // be converted. It has to stay exactly as it is, because it is the only copy of its rows.
    const QByteArray cut = orv::test::readFile(path("Notes2.db")).left(1500);
    orv::test::writeFile(path("Notes2.db"), cut);
    SetNeedRebuild(true);
    rec->pushAnswer(orv::mrYes);
    StartupOK = true;
    InitCommonData(&owner);
    EXPECT_TRUE(StartupOK);
    EXPECT_EQ(orv::test::readFile(path("Notes2.db")), cut);
    EXPECT_TRUE(log().contains("Paradox table not converted")) << log().toStdString();
    EXPECT_TRUE(NeedsRebuild());
}

TEST_F(StartupCheckTest, DrawersWithoutANameAreNamedAndToldOnce)
{
    // Drawer 6 already bears the plain default name, so numbering starts at 2: drawer 5 becomes
    // "Untitled Drawer 2" and drawer 7, whose name is only blanks, "Untitled Drawer 3".
    for (const auto &[id, name] : {std::pair{5, ""}, std::pair{6, "Untitled Drawer"}, std::pair{7, "  "}})
        orv::test::appendRow(root, "Boxes.db", {{"BoxID", id}, {"UserID", 1}, {"BoxName", QLatin1String(name)}});
    InitCommonData(&owner);
    EXPECT_TRUE(StartupOK);
    EXPECT_EQ(rec->texts(), QStringList{"Drawers without a name were named \"Untitled Drawer 2\", \"Untitled Drawer 3\"."});
    // Reads the drawers from disk as sorted "id=name" texts, so the comparison does not depend on
    // the table's row order.
    const auto names = [this] {
        orv::db::Table boxes(root, QStringLiteral("Boxes.db"));
        boxes.open();
        QStringList out;
        for (boxes.first(); !boxes.eof(); boxes.next())
            out << QString::number(boxes.fieldByName("BoxID")->asInteger()) + '=' + boxes.fieldByName("BoxName")->asString();
        out.sort();
        return out;
    };
    EXPECT_EQ(names(), QStringList({"5=Untitled Drawer 2", "6=Untitled Drawer", "7=Untitled Drawer 3"}));
    DoneCommonData();
    delete FolderTable;

    // Named once: the next start says nothing.
    rec->clear();
    StartupOK = true;
    InitCommonData(&owner);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

} // namespace
