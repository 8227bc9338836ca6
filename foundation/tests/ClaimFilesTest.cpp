/*
 * Runs the claim folder routines (locking, copying, moving, deleting, deferred deletion) against
 * real files in a temporary data root. The root is built once per suite and copied for each test,
 * which may then change it freely. A second program, started as a process of its own, plays the
 * other workstation, because locks and open tables have to be seen from outside. Messages go into
 * a recorder, where the tests compare their texts. Locks, hooks, the user name and the current
 * claim table belong to the whole process, so SetUp sets what the tests need and TearDown puts it
 * back.
 */
#include "foundation/ClaimFiles.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/tests/DataRootFixture.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/ProductHooks.h"
#include "foundation/Schemas.h"
#include "platform/core/Errors.h"
#include "platform/core/FileLock.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/FileReplacement.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/testsupport/OtherProgram.h"
#include "platform/testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using orv::test::readFile;
using orv::test::writeFile;

namespace {

// Starts with the bracket that closes the claim's number: "Our File Number [77" and this tail give
// "Our File Number [77] is in use by another user, Please try later."
const QString kInUse = QStringLiteral("] is in use by another user, Please try later.");

// The claim-lock tool as another workstation.
struct OtherProgram : orv::test::OtherProgram {
    // Tests wait for ready() before they rely on what the other program holds; without that they
    // would race its start.
    explicit OtherProgram(const QStringList &arguments)
        : orv::test::OtherProgram(QStringLiteral(ORV_FOUNDATION_TOOL), arguments)
    {
    }
};

// Runs the tool to its end and gives what it printed.
QString runTool(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(ORV_FOUNDATION_TOOL), arguments);
    // A tool that cannot start or does not end within 30 seconds gives whatever it printed so far,
    // mostly nothing, and the caller's comparison then fails.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Tells a rename from a copy: a renamed file keeps its inode within a file system, while a copy
// beside the original gets another. A path that cannot be read gives 0.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

class ClaimFilesTest : public ::testing::Test {
protected:
    // Shared by all tests of the suite and just read by them; each one changes its own copy.
    static std::unique_ptr<orv::test::TempDir> templateRoot;
    orv::test::TempDir dir;
    QString root;
    QString claim;  // a claim folder in a drawer
    QString claim2; // another one
    // Catches the messages that the routines would show, so that no dialog waits for an answer and
    // a test can also prove that nothing was said.
    orv::ScopedMessageRecorder rec;
    // Owns the table that FolderTable points to after openClaim. FolderTable must be cleared
    // before this is reset, or it would point at a deleted table.
    std::unique_ptr<orv::db::Table> claims;

    // The parts of a data root that these tests use: its folders, the tables named below
    // and two claim tables in the template folder.
    static void SetUpTestSuite()
    {
        // Held by pointer so that the folder goes in TearDownTestSuite and not at some point of
        // the program's exit.
        templateRoot = std::make_unique<orv::test::TempDir>();
        const QDir r(templateRoot->file(QStringLiteral("root")));
        for (const QString &sub : DataRootFolders())
            QDir().mkpath(r.filePath(sub));
        for (const char *name : {"CLAIMS.DB", "DELDIR.DB", "MTADDS.DB", "CUSTOM.DB"}) {
            orv::db::Table t(r.path(), QLatin1String(name));
            MakeRootTable(t, true);
        }
        // "Empty" is the folder that CopyEmptyClaimComponent takes its files from; two real tables
        // are enough for the tests that open a copy.
        for (const char *name : {"BOXES.DB", "COVERAGE.DB"}) {
            orv::db::Table t(r.filePath(QStringLiteral("Empty")), QLatin1String(name));
            MakeClaimTable(t, true);
        }
    }
    static void TearDownTestSuite() { templateRoot.reset(); }

    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        // A copy for each test keeps the template as it was, and copying is less work than making
        // the tables anew.
        orv::test::copyFolder(templateRoot->file(QStringLiteral("root")), root);
        orv::test::pointDataRootAt(root);
        // file() builds on `root`, so the claim paths can be set only after it.
        claim = file(QStringLiteral("KVWUSER/D1/C1"));
        claim2 = file(QStringLiteral("KVWUSER/D1/C2"));
        QDir().mkpath(claim);
        QDir().mkpath(claim2);
        ProductHooks hooks;
        // Failure messages end in "Call" and this name; the tests look for "Call ACME."
        hooks.companyName = [] { return QStringLiteral("ACME"); };
        SetProductHooks(hooks);
        // The name that a lock file has to contain while this program holds the claim.
        CurrentUserName = QStringLiteral("ALICE");
    }
    void TearDown() override
    {
        // Both slots are released even when a test failed halfway; a lock left over would belong
        // to a folder that is about to vanish.
        UnlockClaim();
        UnlockClaimSlot2();
        // Cleared before the table is destroyed, and the table is destroyed before its alias is
        // removed.
        FolderTable = nullptr;
        claims.reset();
        // An opener set by a test may refer to that test's local variables, which are gone by now.
        SetClaimFileOpener({});
        SetProductHooks({});
        CurrentUserName = QStringLiteral("FIXCLAIMS");
        orv::db::Session::instance().setNetDir(QString());
        orv::db::Session::instance().removeAlias(QLatin1String(kDataRootAlias));
    }

    QString file(const QString &name) const { return QDir(root).filePath(name); }

    // Opens the claims table as the current claim table, on a claim in `claimDir`/`subDir`.
    void openClaim(const QString &claimDir, const QString &subDir, const QString &number)
    {
        // Replaces the table of an earlier call. Tests that open several claims in turn clear
        // FolderTable themselves first.
        claims = std::make_unique<orv::db::Table>(QLatin1String(kDataRootAlias), QStringLiteral("CLAIMS.DB"));
        claims->open();
        // Each call adds a row, and the posted row stays the current one, from which the routines
        // read the claim's folder and number.
        claims->append();
        claims->fieldByName(QStringLiteral("ClaimNumber"))->setAsString(number);
        claims->fieldByName(QStringLiteral("Claimdir"))->setAsString(claimDir);
        claims->fieldByName(QStringLiteral("ClaimSubdir"))->setAsString(subDir);
        claims->post();
        FolderTable = claims.get();
    }

    QStringList deferredFolders() const
    {
        // Reads through a table object of its own, in the table's order. The short lower-case name
        // finds DELDIR.DB.
        QStringList out;
        orv::db::Table t(QLatin1String(kDataRootAlias), QStringLiteral("deldir"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName(QStringLiteral("Directory"))->asString();
        return out;
    }

    static QStringList entries(const QString &folder)
    {
        // Hidden entries are listed so that leftovers such as a journal show up in a comparison.
        // The order by name puts capitals first: "B.DAT" comes before "a.dat", and the expected
        // lists below are written that way.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

std::unique_ptr<orv::test::TempDir> ClaimFilesTest::templateRoot;

// ---- claim locks ----

TEST_F(ClaimFilesTest, LockWritesTheHolderAndUnlockDeletesTheLockFile)
{
    ASSERT_TRUE(LockClaim(claim, QStringLiteral("100")));
    const QString lockFile = QDir(claim).filePath(QStringLiteral("LockOut.txt"));
    EXPECT_EQ(LockoutFileName(), lockFile);
    EXPECT_EQ(readFile(lockFile), QByteArray("ALICE"));
    // Not even a shared lock can be had meanwhile, so the claim's lock shuts out readers of the
    // lock file's lock as well as writers.
    EXPECT_TRUE(orv::FileLock::isLockedByOther(lockFile, orv::FileLock::Mode::Shared));

    UnlockClaim();
    EXPECT_FALSE(QFileInfo::exists(lockFile));
    EXPECT_TRUE(LockoutFileName().isEmpty());
    EXPECT_TRUE(rec->texts().isEmpty());
}

// The lock is the hold on the file and not the file's existence. The old file is reused under its
// own spelling, so the folder does not end up with both "LOCKOUT.TXT" and "LockOut.txt".
TEST_F(ClaimFilesTest, ALockFileNobodyHoldsIsTakenOver)
{
    // Left behind by a workstation that crashed; found whatever its case.
    const QString left = QDir(claim).filePath(QStringLiteral("LOCKOUT.TXT"));
    writeFile(left, "BOB");
    ASSERT_TRUE(LockClaim(claim, QStringLiteral("100")));
    EXPECT_EQ(LockoutFileName(), left);
    // An exact match: the old holder's name is replaced and nothing of it stays behind the new
    // one.
    EXPECT_EQ(readFile(left), QByteArray("ALICE"));
    EXPECT_EQ(entries(claim), QStringList{QStringLiteral("LOCKOUT.TXT")});
}

// A replacement of the claim's tables that a kill cut short (after its journal was made)
// is completed before anyone reads the claim: its tables are never a mix of old and new.
TEST_F(ClaimFilesTest, LockingAClaimCompletesAReplacementOfItsTablesThatAKillCutShort)
{
    const QString staged = orv::db::stagedFileName(QStringLiteral("Notes.txt"), QStringLiteral("t1"));
    writeFile(QDir(claim).filePath(QStringLiteral("Notes.txt")), "old");
    writeFile(QDir(claim).filePath(staged), "new");
    // The journal has one line per file, the staged name and the final name with a tab between
    // them, and a closing "end". Here it promises that the staged file becomes Notes.txt.
    writeFile(QDir(claim).filePath(QStringLiteral(".replacing.journal")), (staged + "\tNotes.txt\nend\n").toUtf8());

    ASSERT_TRUE(LockClaim(claim, QStringLiteral("100")));

    EXPECT_EQ(readFile(QDir(claim).filePath(QStringLiteral("Notes.txt"))), QByteArray("new"));
    // The listing includes hidden files, so this also proves that the journal and the staged file
    // are gone.
    EXPECT_EQ(entries(claim), (QStringList{QStringLiteral("LockOut.txt"), QStringLiteral("Notes.txt")}));
}

TEST_F(ClaimFilesTest, AClaimLockedByAnotherProgramCannotBeLocked)
{
    OtherProgram other({QStringLiteral("lock"), claim, QStringLiteral("F-7"), QStringLiteral("BOB")});
    ASSERT_TRUE(other.ready());
    // LockCurrentClaim takes folder and number from the current claim table, so the message can
    // name F-7.
    openClaim(QStringLiteral("KVWUSER/D1"), QStringLiteral("C1"), QStringLiteral("F-7"));

    EXPECT_FALSE(LockCurrentClaim());
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].text, QStringLiteral("Our File Number [F-7") + kInUse);
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Warning);
    // A failed attempt leaves no lock file name behind; otherwise the unlock below would have a
    // file to delete.
    EXPECT_TRUE(LockoutFileName().isEmpty());

    // The other program keeps its lock and its file.
    const QString lockFile = QDir(claim).filePath(QStringLiteral("LockOut.txt"));
    EXPECT_EQ(readFile(lockFile), QByteArray("BOB"));
    EXPECT_TRUE(orv::FileLock::isLockedByOther(lockFile, orv::FileLock::Mode::Shared));
    UnlockClaim(); // holds nothing: must not delete the other program's file
    EXPECT_TRUE(QFileInfo::exists(lockFile));

    other.release();
    // The lock is asked for again only after the other program has ended, so its release is
    // certain by then.
    EXPECT_TRUE(other.finish());
    EXPECT_TRUE(LockCurrentClaim());
}

TEST_F(ClaimFilesTest, AnotherProgramCannotLockAClaimWeHold)
{
    ASSERT_TRUE(LockClaim(claim, QStringLiteral("F-8")));
    // Without an open claim table the other program says so without the number.
    EXPECT_EQ(runTool({QStringLiteral("try"), claim, QStringLiteral("F-8")}),
              QStringLiteral("File is in use by another user, Please try later."));
    // The refused attempt must not have written its own name over the holder's.
    EXPECT_EQ(readFile(LockoutFileName()), QByteArray("ALICE"));
    EXPECT_TRUE(orv::FileLock::isLockedByOther(LockoutFileName(), orv::FileLock::Mode::Shared));
}

// The operating system drops the locks of a process that dies. The lock file may stay behind, but
// with no holder it is taken over, and the user sees no message.
TEST_F(ClaimFilesTest, TheLockOfAKilledProgramDoesNotBlock)
{
    OtherProgram other({QStringLiteral("lock"), claim, QStringLiteral("F-9"), QStringLiteral("BOB")});
    ASSERT_TRUE(other.ready());
    other.kill();
    EXPECT_TRUE(LockClaim(claim, QStringLiteral("F-9")));
    EXPECT_TRUE(rec->texts().isEmpty());
}

// LockClaim has room for one claim at a time. Taking the second gives up the first completely: its
// file is deleted and another program can lock it.
TEST_F(ClaimFilesTest, LockingASecondClaimReleasesTheFirst)
{
    ASSERT_TRUE(LockClaim(claim, QStringLiteral("1")));
    ASSERT_TRUE(LockClaim(claim2, QStringLiteral("2")));
    EXPECT_FALSE(QFileInfo::exists(QDir(claim).filePath(QStringLiteral("LockOut.txt"))));
    EXPECT_EQ(LockoutFileName(), QDir(claim2).filePath(QStringLiteral("LockOut.txt")));
    EXPECT_EQ(runTool({QStringLiteral("try"), claim, QStringLiteral("1")}), QStringLiteral("locked"));
}

TEST_F(ClaimFilesTest, SlotTwoIsASecondLockThatAlwaysNamesTheClaim)
{
    ASSERT_TRUE(LockClaim(claim, QStringLiteral("1")));
    // The claim is held by this same program in the first slot, and that is enough for a refusal.
    // The message carries the number 77 although no claim table is open.
    EXPECT_FALSE(LockClaimSlot2(claim, QStringLiteral("77")));
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Our File Number [77") + kInUse});

    ASSERT_TRUE(LockClaimSlot2(claim2, QStringLiteral("2")));
    UnlockClaimSlot2();
    EXPECT_FALSE(QFileInfo::exists(QDir(claim2).filePath(QStringLiteral("LockOut.txt"))));
    // Releasing the second slot leaves the first alone, and LockoutFileName still gives the first
    // slot's file.
    EXPECT_EQ(LockoutFileName(), QDir(claim).filePath(QStringLiteral("LockOut.txt")));
}

TEST_F(ClaimFilesTest, AMissingClaimFolderCannotBeLocked)
{
    // No lock file can be made in a folder that is not there, and the user is told the same as for
    // a claim in use.
    EXPECT_FALSE(LockClaim(file(QStringLiteral("KVWUSER/D1/none")), QStringLiteral("5")));
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("File is in use by another user, Please try later.")});
    EXPECT_FALSE(LockCurrentClaim()); // no claim table: nothing shown
    EXPECT_EQ(rec->texts().size(), 1);
}

TEST_F(ClaimFilesTest, ProgramsTakingTurnsNeverHoldTheLockTogether)
{
    // Each program adds one to a counter only while it holds the lock and deletes the
    // lock file when it lets go: a lost update would show that two held it at once.
    const QString counter = dir.file(QStringLiteral("counter.txt"));
    writeFile(counter, "0");
    QProcess a, b;
    // Both processes get the same claim and the same counter file, and run at the same time.
    const QStringList args{QStringLiteral("count"), claim, counter, QStringLiteral("1000")};
    a.start(QStringLiteral(ORV_FOUNDATION_TOOL), args);
    b.start(QStringLiteral(ORV_FOUNDATION_TOOL), args);
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    const int held = a.readAllStandardOutput().trimmed().toInt() + b.readAllStandardOutput().trimmed().toInt();
    // Without this check two programs that never got the lock would pass, with 0 equal to 0.
    EXPECT_GT(held, 0);
    // Each program prints how often it held the lock. With 600 and 700 the counter must be 1300;
    // had both read 41 and written 42, one step would be lost and the sum would not match.
    EXPECT_EQ(readFile(counter).toInt(), held);
}

// ---- shared root tables ----

TEST_F(ClaimFilesTest, RootTableFreeUnlessAnotherProgramHasItOpen)
{
    // The first argument picks the table (1 is MTADDS.DB, as the message below shows), the second
    // the purpose that words the message. The result 0 means free.
    EXPECT_EQ(CheckRootTableFree(1, 1), 0);
    EXPECT_TRUE(rec->texts().isEmpty());

    // The other program opens the table as BOB with the same network folder, which is how his name
    // can reach the message.
    OtherProgram other({QStringLiteral("hold-table"), file(QStringLiteral("Network")), root,
                        QStringLiteral("mtadds.DB"), QStringLiteral("BOB")});
    ASSERT_TRUE(other.ready());
    const struct {
        int purpose;
        QString tail; // empty: nothing shown
    } cases[] = {
        {1, QStringLiteral("Cannot create archive to store, Please try later.")},
        {2, QStringLiteral("Cannot unarchive to database directory, Please try later.")},
        {3, QString()},
    };
    for (const auto &c : cases) {
        rec->clear();
        // The result is 2 for each purpose, also for 3, which shows nothing: a caller must go by
        // the result and not by a message.
        EXPECT_EQ(CheckRootTableFree(1, c.purpose), 2) << c.purpose;
        if (c.tail.isEmpty()) {
            EXPECT_TRUE(rec->texts().isEmpty());
            continue;
        }
        ASSERT_EQ(rec->shown().size(), 1u);
        EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Warning);
        // The whole text for purpose 1 has three lines: the table, then "BOB", then "Cannot create
        // archive to store, Please try later."
        EXPECT_EQ(rec->shown()[0].text,
                  QStringLiteral("Database table \"MTADDS.DB\" is in use by \r\nBOB \r\n") + c.tail);
    }
    // Another table of the list is free meanwhile.
    EXPECT_EQ(CheckRootTableFree(8, 1), 0);
}

// ---- copying ----

TEST_F(ClaimFilesTest, CopyEmptyClaimComponentFillsOnlyWhatTheClaimLacks)
{
    const QString empty = file(QStringLiteral("Empty"));
    // The names differ in case on purpose: one lower-case mask has to find them all, and the
    // claim's own "ZZParts.X02" has to count as the template's "zzparts.x02".
    writeFile(QDir(empty).filePath(QStringLiteral("ZZPARTS.DB")), "table");
    writeFile(QDir(empty).filePath(QStringLiteral("zzparts.px")), "index");
    writeFile(QDir(empty).filePath(QStringLiteral("zzparts.x02")), "template");
    writeFile(QDir(claim).filePath(QStringLiteral("ZZParts.X02")), "mine");

    EXPECT_TRUE(CopyEmptyClaimComponent(claim, QStringLiteral("zzparts.*")));
    // Table and index arrive under the template's spelling. The claim's X02 file keeps its own
    // name and content, and no second one in lower case appears.
    EXPECT_EQ(entries(claim), (QStringList{QStringLiteral("ZZPARTS.DB"), QStringLiteral("ZZParts.X02"),
                                           QStringLiteral("zzparts.px")}));
    EXPECT_EQ(readFile(QDir(claim).filePath(QStringLiteral("ZZParts.X02"))), QByteArray("mine"));
    EXPECT_EQ(readFile(QDir(claim).filePath(QStringLiteral("zzparts.px"))), QByteArray("index"));

    // The error log and the lock file of the template are never copied.
    writeFile(QDir(empty).filePath(QStringLiteral("ERRORLOG.TXT")), "x");
    writeFile(QDir(empty).filePath(QStringLiteral("LockOut.txt")), "x");
    writeFile(QDir(empty).filePath(QStringLiteral("notes.txt")), "x");
    EXPECT_TRUE(CopyEmptyClaimComponent(claim, QStringLiteral("*.txt")));
    // This file matches the same mask, so the mask did work and the other two were passed over by
    // name.
    EXPECT_TRUE(QFileInfo::exists(QDir(claim).filePath(QStringLiteral("notes.txt"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(claim).filePath(QStringLiteral("ERRORLOG.TXT"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(claim).filePath(QStringLiteral("LockOut.txt"))));
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(ClaimFilesTest, NewClaimTablesAreReadOnceAndWrittenIntoEachNewClaim)
{
    const QString empty = file(QStringLiteral("Empty"));
    writeFile(QDir(empty).filePath(QStringLiteral("zzparts.px")), "index");
    writeFile(QDir(empty).filePath(QStringLiteral("LockOut.txt")), "x");
    int prepared = 0;
    // The constructor reads the files of all three masks and calls the function once with a folder
    // in which it can change the tables. Here it adds one row to Coverage, which every claim must
    // then contain.
    const TNewClaimTables tables({QStringLiteral("coverage.*"), QStringLiteral("zzparts.*"), QStringLiteral("*.txt")},
                                [&prepared](const QString &folder) {
                                    ++prepared;
                                    orv::db::Table t(folder, QStringLiteral("Coverage"));
                                    t.open();
                                    t.append();
                                    t.post();
                                });
    EXPECT_EQ(prepared, 1);
    // What the template holds later is not what the import's claims get.
    writeFile(QDir(empty).filePath(QStringLiteral("zzparts.px")), "changed");

    // A file that the claim has already is kept, as CopyEmptyClaimComponent does.
    writeFile(QDir(claim2).filePath(QStringLiteral("zzparts.px")), "mine");
    for (const QString &folder : {claim, claim2})
        tables.WriteInto(folder);
    // The mask *.txt covers the template's LockOut.txt, yet it is not handed on; a new claim would
    // otherwise seem to have a lock file from the start.
    EXPECT_EQ(entries(claim), (QStringList{QStringLiteral("COVERAGE.DB"), QStringLiteral("zzparts.px")}));
    EXPECT_EQ(readFile(QDir(claim).filePath(QStringLiteral("zzparts.px"))), QByteArray("index"));
    EXPECT_EQ(readFile(QDir(claim2).filePath(QStringLiteral("zzparts.px"))), QByteArray("mine"));
    for (const QString &folder : {claim, claim2}) {
        orv::db::Table t(folder, QStringLiteral("Coverage"));
        t.open();
        EXPECT_EQ(t.recordCount(), 1);
    }
    // The added row is absent here: the function worked on a copy and the template itself stayed
    // as it was.
    orv::db::Table original(empty, QStringLiteral("Coverage"));
    original.open();
    EXPECT_EQ(original.recordCount(), 0);

    // Made durable together; a folder that is not there says so.
    EXPECT_NO_THROW(MakeClaimFoldersDurable({claim, claim2}));
    const QString gone = file(QStringLiteral("KVWUSER/D1/C3"));
    // Caught by hand because the message matters too: it has to end in the folder that failed,
    // here the second of the list.
    try {
        MakeClaimFoldersDurable({claim, gone});
        ADD_FAILURE() << "a missing folder made durable";
    } catch (const orv::EFileError &e) {
        EXPECT_TRUE(e.message().endsWith(gone)) << e.message().toStdString();
    }

    // A folder that cannot take them says why.
    try {
        tables.WriteInto(gone);
        ADD_FAILURE() << "written into a missing folder";
    } catch (const orv::EFileError &e) {
        // The error names the file that could not be written, the table of the first mask.
        EXPECT_TRUE(e.message().contains(QStringLiteral("COVERAGE.DB"), Qt::CaseInsensitive)) << e.message().toStdString();
    }
}

// When the claim has the table, the whole set is passed over, index and all: a fresh index beside
// an older table would not belong to it. The file here is no real table, so its name alone
// decides.
TEST_F(ClaimFilesTest, CopyEmptyClaimComponentDoesNothingWhenTheTableIsThere)
{
    writeFile(QDir(claim).filePath(QStringLiteral("Boxes.db")), "mine");
    EXPECT_TRUE(CopyEmptyClaimComponent(claim, QStringLiteral("boxes.*")));
    EXPECT_EQ(entries(claim), QStringList{QStringLiteral("Boxes.db")});
    EXPECT_EQ(readFile(QDir(claim).filePath(QStringLiteral("Boxes.db"))), QByteArray("mine"));
}

TEST_F(ClaimFilesTest, CopyEmptyClaimComponentGivesTheTemplateTable)
{
    ASSERT_TRUE(CopyEmptyClaimComponent(claim, QStringLiteral("coverage.*")));
    // Opening proves more than the file's presence: the copy is a complete table.
    orv::db::Table t(claim, QStringLiteral("Coverage"));
    EXPECT_NO_THROW(t.open());
}

TEST_F(ClaimFilesTest, CopyEmptyClaimComponentReportsAFailedCopy)
{
    const QString missing = file(QStringLiteral("KVWUSER/D1/none"));
    EXPECT_FALSE(CopyEmptyClaimComponent(missing, QStringLiteral("boxes.*")));
    ASSERT_EQ(rec->shown().size(), 1u);
    const QString text = rec->shown()[0].text;
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Error);
    // The message names the source under its real spelling on disk, which ResolvePath finds for
    // the upper-case path given here.
    EXPECT_TRUE(text.contains(QStringLiteral(" : Copying ") + ResolvePath(root, QStringLiteral("EMPTY/BOXES.DB"))))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nCopyEmptyClaimComponent Failed, Call ACME."))) << text.toStdString();
}

TEST_F(ClaimFilesTest, CopyClaimComponentOverwritesAndSkipsLogAndLock)
{
    // The log and the lock file are spelled unlike elsewhere in these tests, since they have to be
    // skipped in any case.
    for (const char *name : {"a.dat", "B.DAT", "ErrorLog.txt", "LOCKOUT.TXT"})
        writeFile(QDir(claim).filePath(QLatin1String(name)), "new");
    writeFile(QDir(claim2).filePath(QStringLiteral("A.DAT")), "old");

    EXPECT_TRUE(CopyClaimComponent(claim, claim2, QStringLiteral("*.*")));
    // "a.dat" replaces the content of "A.DAT" and the target keeps its spelling. A copy that
    // minded case would leave both files.
    EXPECT_EQ(entries(claim2), (QStringList{QStringLiteral("A.DAT"), QStringLiteral("B.DAT")}));
    EXPECT_EQ(readFile(QDir(claim2).filePath(QStringLiteral("A.DAT"))), QByteArray("new"));
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(ClaimFilesTest, CopyClaimComponentLeavesATableThatIsInUse)
{
    ASSERT_TRUE(CopyEmptyClaimComponent(claim2, QStringLiteral("coverage.*")));
    writeFile(QDir(claim).filePath(QStringLiteral("Coverage.db")), "other");
    const QByteArray before = readFile(QDir(claim2).filePath(QStringLiteral("COVERAGE.DB")));
    // The other program has the target's table open, not the source's.
    OtherProgram other({QStringLiteral("hold-table"), file(QStringLiteral("Network")), claim2,
                        QStringLiteral("Coverage"), QStringLiteral("BOB")});
    ASSERT_TRUE(other.ready());

    EXPECT_FALSE(CopyClaimComponent(claim, claim2, QStringLiteral("coverage.*")));
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_TRUE(rec->shown()[0].text.endsWith(QStringLiteral("\r\nCoy Claim Component Failed")));
    // The refusal comes before the first byte is written, so the table in use is unchanged.
    EXPECT_EQ(readFile(QDir(claim2).filePath(QStringLiteral("COVERAGE.DB"))), before);
}

TEST_F(ClaimFilesTest, CopyFileOrRaiseSaysWhatItCopied)
{
    const QString source = dir.file(QStringLiteral("nothing.txt"));
    try {
        CopyFileOrRaise(source, dir.file(QStringLiteral("target.txt")));
        FAIL() << "no error";
    } catch (const orv::EFileError &e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(" : Copying ") + source)) << e.message().toStdString();
        // A reason must stand before " : Copying"; a message without one would begin with the
        // separator.
        EXPECT_FALSE(e.message().startsWith(QStringLiteral(" : ")));
    }
    // A failed copy leaves no empty target behind.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("target.txt"))));
}

TEST_F(ClaimFilesTest, MakeTempCopiesRenameTheTemplateFiles)
{
    // Both routines have the same parameters and rules and differ in the template folder and in
    // the name they put into messages, so one loop checks both.
    const struct {
        bool (*routine)(const QString &, const QString &, const QString &);
        QString folder;
        QString name;
    } cases[] = {
        {MakeTempEmptyCopy, QStringLiteral("Empty"), QStringLiteral("MakeTempEmptyCopy")},
        {MakeTempSetupCopy, QStringLiteral("NewSetup"), QStringLiteral("MakeTempSetupCopy")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString target = dir.file(QStringLiteral("tmp-") + c.name);
        QDir().mkpath(target);
        writeFile(QDir(file(c.folder)).filePath(QStringLiteral("tmpl.txt")), "template");
        writeFile(QDir(file(c.folder)).filePath(QStringLiteral("tmpl.x02")), "template");
        // The name starts with "tmpl" too, but its base name is another, so it must not be copied.
        writeFile(QDir(file(c.folder)).filePath(QStringLiteral("tmplate.x02")), "other");
        writeFile(QDir(target).filePath(QStringLiteral("New.TXT")), "kept");

        EXPECT_TRUE(c.routine(target, QStringLiteral("tmpl"), QStringLiteral("new")));
        // "tmpl.x02" became "new.x02". "tmpl.txt" would have become "new.txt", but "New.TXT" is
        // there already and counts as the same name.
        EXPECT_EQ(entries(target), (QStringList{QStringLiteral("New.TXT"), QStringLiteral("new.x02")}));
        EXPECT_EQ(readFile(QDir(target).filePath(QStringLiteral("New.TXT"))), QByteArray("kept"));

        rec->clear();
        EXPECT_FALSE(c.routine(dir.file(QStringLiteral("none")), QStringLiteral("tmpl"), QStringLiteral("new")));
        ASSERT_EQ(rec->shown().size(), 1u);
        EXPECT_TRUE(rec->shown()[0].text.endsWith(QStringLiteral("\r\n") + c.name + QStringLiteral(" Failed, Call ACME.")));
        rec->clear();
    }
}

TEST_F(ClaimFilesTest, MakeTempEmptyCopyOfATableOpensUnderItsNewName)
{
    // The new name is given without an extension; each file of the template table keeps its own.
    ASSERT_TRUE(MakeTempEmptyCopy(claim, QStringLiteral("Coverage"), QStringLiteral("TmpCov")));
    orv::db::Table t(claim, QStringLiteral("TmpCov"));
    EXPECT_NO_THROW(t.open());
}

// ---- moving ----

TEST_F(ClaimFilesTest, MoveClaimComponentRenamesOnOneFileSystem)
{
    for (const char *name : {"a.dat", "b.dat", "LockOut.txt"})
        writeFile(QDir(claim).filePath(QLatin1String(name)), name);
    // Taken before the move, for comparison with the file in the new folder.
    const ino_t inode = inodeOf(QDir(claim).filePath(QStringLiteral("a.dat")));

    EXPECT_TRUE(MoveClaimComponent(claim, claim2, QStringLiteral("*.*")));
    // The lock file stays although *.* matches it: it belongs to the lock on the old folder and
    // not to the claim's data.
    EXPECT_EQ(entries(claim), QStringList{QStringLiteral("LockOut.txt")});
    EXPECT_EQ(entries(claim2), (QStringList{QStringLiteral("a.dat"), QStringLiteral("b.dat")}));
    // The same inode means that the file was renamed and its data not copied.
    EXPECT_EQ(inodeOf(QDir(claim2).filePath(QStringLiteral("a.dat"))), inode);
    // A mask without a match counts as success and shows nothing.
    EXPECT_TRUE(MoveClaimComponent(claim, claim2, QStringLiteral("none.*")));
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(ClaimFilesTest, MoveClaimComponentCopiesAndDeletesAcrossFileSystems)
{
    // The tests' temporary folders may lie in memory (/dev/shm) or on the disk: the other
    // file system is the memory's or the disk's where this test program lies.
    const auto device = [](const QString &path) {
        struct stat st {};
        // A path that cannot be read gives device 0, which differs from the claim's device; the
        // temporary folder then cannot be made there and isValid() fails.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t(0);
    };
    const dev_t claims = device(claim);
    QString base = QStringLiteral("/dev/shm");
    if (device(base) == claims)
        base = QCoreApplication::applicationDirPath();
    QTemporaryDir other(QDir(base).filePath(QStringLiteral("orv-move-XXXXXX")));
    ASSERT_TRUE(other.isValid());
    // On one file system the move would be a rename, and the test would pass without having tried
    // the copy and the delete.
    ASSERT_NE(device(other.path()), claims) << "no second file system";
    writeFile(QDir(claim).filePath(QStringLiteral("a.dat")), "moved");

    EXPECT_TRUE(MoveClaimComponent(claim, other.path(), QStringLiteral("A.*")));
    // The source goes once the copy is there. The mask "A.*" also found "a.dat".
    EXPECT_TRUE(entries(claim).isEmpty());
    EXPECT_EQ(readFile(QDir(other.path()).filePath(QStringLiteral("a.dat"))), QByteArray("moved"));
}

TEST_F(ClaimFilesTest, MoveClaimComponentIntoAMissingFolderMovesNothing)
{
    writeFile(QDir(claim).filePath(QStringLiteral("a.dat")), "x");
    const QString missing = file(QStringLiteral("KVWUSER/D1/NewClaim"));
    EXPECT_FALSE(MoveClaimComponent(claim, missing, QStringLiteral("*.*")));
    // The message gives the path in lower case, so the expected text is lowered too.
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Directory ") + missing.toLower() + QStringLiteral(" does not exist")});
    EXPECT_EQ(entries(claim), QStringList{QStringLiteral("a.dat")});
}

TEST_F(ClaimFilesTest, MoveClaimComponentStopsAtTheFirstFailure)
{
    for (const char *name : {"a.dat", "b.dat", "c.dat"})
        writeFile(QDir(claim).filePath(QLatin1String(name)), "source");
    // Unlike CopyClaimComponent, a move does not overwrite: this file, the same name in another
    // case, has to stop it.
    writeFile(QDir(claim2).filePath(QStringLiteral("B.DAT")), "there");

    EXPECT_FALSE(MoveClaimComponent(claim, claim2, QStringLiteral("*.dat")));
    // The files go in order of name: a.dat has moved, b.dat fails, and c.dat is not tried although
    // nothing stands in its way. What has moved is not moved back.
    EXPECT_EQ(entries(claim), (QStringList{QStringLiteral("b.dat"), QStringLiteral("c.dat")}));
    EXPECT_EQ(entries(claim2), (QStringList{QStringLiteral("B.DAT"), QStringLiteral("a.dat")}));
    EXPECT_EQ(readFile(QDir(claim2).filePath(QStringLiteral("B.DAT"))), QByteArray("there"));
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_TRUE(rec->shown()[0].text.startsWith(QStringLiteral("In MoveClaimComponent\nCould not copy file\n")
                                                + QDir(claim).filePath(QStringLiteral("b.dat")) + QStringLiteral(" to ")
                                                + QDir(claim2).filePath(QStringLiteral("B.DAT")) + QStringLiteral("\r\n")))
        << rec->shown()[0].text.toStdString();
}

// ---- deleting ----

TEST_F(ClaimFilesTest, DeleteFilesByMask)
{
    EXPECT_TRUE(DeleteFilesByMask(claim, QStringLiteral("none.*")));
    for (const char *name : {"Roofs.db", "ROOFS.PX", "roofsx.db"})
        writeFile(QDir(claim).filePath(QLatin1String(name)), "x");
    // A folder whose name fits the mask is no file and stays.
    QDir().mkpath(QDir(claim).filePath(QStringLiteral("roofs.dir")));
    EXPECT_TRUE(DeleteFilesByMask(claim, QStringLiteral("roofs.*")));
    // "roofsx.db" stays because the mask's dot has to follow "roofs" directly.
    EXPECT_EQ(entries(claim), (QStringList{QStringLiteral("roofs.dir"), QStringLiteral("roofsx.db")}));

    // A table that is open is not deleted, and the result says so.
    ASSERT_TRUE(CopyEmptyClaimComponent(claim, QStringLiteral("coverage.*")));
    orv::db::Table open(claim, QStringLiteral("Coverage"));
    open.open();
    // The table is open in this same program, and that already keeps it from being deleted.
    EXPECT_FALSE(DeleteFilesByMask(claim, QStringLiteral("coverage.*")));
    EXPECT_TRUE(QFileInfo::exists(open.filePath()));
}

TEST_F(ClaimFilesTest, DeleteClaimFolderRemovesTheCurrentClaimFolder)
{
    writeFile(QDir(claim).filePath(QStringLiteral("a.dat")), "x");
    // A hidden file must not keep the folder from being removed.
    writeFile(QDir(claim).filePath(QStringLiteral(".hidden")), "x");
    // The table holds the folder in lower case while the disk has KVWUSER/D1, so the path is
    // resolved before anything is deleted.
    openClaim(QStringLiteral("kvwuser/d1"), QStringLiteral("C1"), QStringLiteral("1"));
    DeleteClaimFolder();
    EXPECT_FALSE(QFileInfo::exists(claim));
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(ClaimFilesTest, DeleteClaimFolderRefusesFoldersOutsideTheClaimStorage)
{
    writeFile(file(QStringLiteral("Elsewhere/a.dat")), "x");
    writeFile(file(QStringLiteral("KVWUSER/userp.ini")), "x");
    const struct {
        QString claimDir, subDir;
    } cases[] = {
        {QStringLiteral("Elsewhere"), QString()},
        {QStringLiteral("KVWUSER/../Elsewhere"), QString()},
        {QStringLiteral("KVWUSER"), QString()}, // the drawer folder itself
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.claimDir.toStdString());
        rec->clear();
        openClaim(c.claimDir, c.subDir, QStringLiteral("1"));
        DeleteClaimFolder();
        EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Path Invalid for Delete, Call ACME.")});
        // The next openClaim replaces the table, so the pointer to the old one is cleared first.
        FolderTable = nullptr;
        claims.reset();
    }
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("Elsewhere/a.dat"))));
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("KVWUSER/userp.ini"))));
}

TEST_F(ClaimFilesTest, DeleteClaimFolderNeverDeletesADrawer)
{
    for (const char *drawer : {"KVWUSER/D1", "KVWUSER/D2"})
        for (const char *name : {"Boxes.db", "Inidata.ini"})
            writeFile(file(QStringLiteral("%1/%2").arg(QLatin1String(drawer), QLatin1String(name))), "keep");
    writeFile(QDir(claim).filePath(QStringLiteral("sub/a.dat")), "keep");
    // The link looks like a claim folder in a drawer but leads to a whole drawer; following it
    // would delete D2's files.
    ASSERT_TRUE(QFile::link(file(QStringLiteral("KVWUSER/D2")), file(QStringLiteral("KVWUSER/D1/C9"))));
    ASSERT_TRUE(QFile::link(claim2, file(QStringLiteral("Inbox/7.KVW"))));
    const struct {
        QString claimDir, subDir;
    } cases[] = {
        {QStringLiteral("KVWUSER/D1"), QString()},            // the drawer
        {QStringLiteral("KVWUSER/D1"), QStringLiteral(".")},  // the drawer again
        {QStringLiteral("kvwuser/d1"), QStringLiteral("./")}, // and again
        {QStringLiteral("KVWUSER"), QStringLiteral("D1")},    // a drawer named as a claim
        {QStringLiteral("KVWUSER/D1"), QStringLiteral("C9")}, // a link to another drawer
        {QStringLiteral("Inbox"), QStringLiteral("7.KVW")},   // a link to a claim folder elsewhere
        {QStringLiteral("KVWUSER/D1/C1"), QStringLiteral("sub")}, // inside a claim folder
        {QStringLiteral("Inbox"), QString()},                 // a storage folder itself
        {QStringLiteral("Trash"), QStringLiteral(".")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.claimDir + " / " + c.subDir).toStdString());
        rec->clear();
        openClaim(c.claimDir, c.subDir, QStringLiteral("1"));
        DeleteClaimFolder();
        EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Path Invalid for Delete, Call ACME.")});
        // The same folder goes through the other way of removal as well, which must neither delete
        // nor note it. GetClaimDir reads the current claim table, so this comes before that is
        // cleared.
        RemoveFolderOrDefer(GetClaimDir());
        FolderTable = nullptr;
        claims.reset();
    }
    for (const char *drawer : {"KVWUSER/D1", "KVWUSER/D2"})
        for (const char *name : {"Boxes.db", "Inidata.ini"})
            EXPECT_EQ(readFile(file(QStringLiteral("%1/%2").arg(QLatin1String(drawer), QLatin1String(name)))), "keep");
    EXPECT_TRUE(QFileInfo::exists(QDir(claim).filePath(QStringLiteral("sub/a.dat"))));
    EXPECT_TRUE(QFileInfo(claim2).isDir());
    // Nothing was put off either; an entry here could delete the folder at a later start.
    EXPECT_TRUE(deferredFolders().isEmpty());

    // A claim folder in the inbox is one.
    writeFile(file(QStringLiteral("Inbox/5.KVW/a.dat")), "x");
    rec->clear();
    // The counterpart to the refusals: a real folder in the inbox is deleted, so the checks above
    // do not simply turn everything down.
    openClaim(QStringLiteral("INBOX"), QStringLiteral("5.KVW"), QStringLiteral("5"));
    DeleteClaimFolder();
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("Inbox/5.KVW"))));
}

TEST_F(ClaimFilesTest, DeferredDeletionsRemoveOnlyEmptyClaimFoldersAndDrawers)
{
    const QString full = file(QStringLiteral("KVWUSER/D1"));
    const QString emptyDrawer = file(QStringLiteral("KVWUSER/D3"));
    const QString deeper = QDir(claim).filePath(QStringLiteral("sub"));
    writeFile(QDir(full).filePath(QStringLiteral("Boxes.db")), "keep");
    // The drawer still has an empty claim folder in it. That does not count as content, and both
    // go together.
    QDir().mkpath(QDir(emptyDrawer).filePath(QStringLiteral("9.KVW")));
    QDir().mkpath(deeper);
    QFile::link(emptyDrawer, file(QStringLiteral("Inbox/8.KVW")));
    for (const QString &f : {full, deeper, file(QStringLiteral("Inbox/8.KVW")), file(QStringLiteral("KVWUSER"))})
        DeferFolderDelete(f); // not removable, or not a claim folder or drawer: forgotten
    DeferFolderDelete(emptyDrawer); // a drawer whose claims have gone
    PurgeDeferredFolders();
    EXPECT_EQ(readFile(QDir(full).filePath(QStringLiteral("Boxes.db"))), "keep");
    // Empty, yet kept: it lies inside a claim folder and is itself neither claim nor drawer.
    EXPECT_TRUE(QFileInfo(deeper).isDir());
    EXPECT_FALSE(QFileInfo::exists(emptyDrawer));
    // The drawer with a file in it stays listed, so a later purge can try again. The other entries
    // are dropped for good.
    EXPECT_EQ(deferredFolders(), QStringList{full});
}

TEST_F(ClaimFilesTest, AHalfMadeDeferredDeletionTableIsMadeAgain)
{
    // What a crash while making the table left behind.
    writeFile(orv::db::findEntryNoCase(root, QStringLiteral("deldir.db")), "");
    DeferFolderDelete(claim);
    EXPECT_EQ(deferredFolders(), QStringList{claim});
}

TEST_F(ClaimFilesTest, MakeTempFileNameMakesANewEmptyFile)
{
    const QString a = MakeTempFileName();
    const QString b = MakeTempFileName();
    ASSERT_FALSE(a.isEmpty());
    // The first file still exists when the second name is chosen, so the two must differ.
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("KVW")));
    EXPECT_EQ(QFileInfo(a).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(a).size(), 0);
    // These files lie in the system's temporary folder and not in the test's own, so nothing else
    // would remove them.
    QFile::remove(a);
    QFile::remove(b);
}

TEST_F(ClaimFilesTest, IsFolderEmpty)
{
    EXPECT_TRUE(IsFolderEmpty(claim));
    EXPECT_TRUE(IsFolderEmpty(dir.file(QStringLiteral("none")))); // cannot be listed
    // A hidden file of no bytes is enough to make the folder count as filled.
    writeFile(QDir(claim).filePath(QStringLiteral(".x")), "");
    EXPECT_FALSE(IsFolderEmpty(claim));
    QDir().mkpath(QDir(claim2).filePath(QStringLiteral("sub")));
    // A subfolder counts as well, even an empty one. This is stricter than RemoveFolderOrDefer,
    // which looks for files inside.
    EXPECT_FALSE(IsFolderEmpty(claim2));
}

TEST_F(ClaimFilesTest, OpenFirstMatchingFileOpensOnlyTheFirstMatch)
{
    QStringList opened;
    SetClaimFileOpener([&opened](const QString &f) {
        opened << f;
        return true;
    });
    OpenFirstMatchingFile(claim, QStringLiteral("*.pdf"));
    EXPECT_TRUE(opened.isEmpty());
    writeFile(QDir(claim).filePath(QStringLiteral("b.pdf")), "x");
    writeFile(QDir(claim).filePath(QStringLiteral("A.PDF")), "x");
    OpenFirstMatchingFile(claim, QStringLiteral("*.pdf"));
    // "A.PDF" was written second but comes first by name, so the order of names decides; "b.pdf"
    // is not opened at all.
    EXPECT_EQ(opened, QStringList{QDir(claim).filePath(QStringLiteral("A.PDF"))});
    EXPECT_TRUE(rec->texts().isEmpty());
}

// ---- deferred folder deletion ----

TEST_F(ClaimFilesTest, DeferFolderDeleteMakesTheTableWhenMissing)
{
    // Without the table the first call has to make it; the second then adds to it, and both
    // entries come back in the order given.
    QFile::remove(orv::db::findEntryNoCase(root, QStringLiteral("deldir.db")));
    DeferFolderDelete(claim);
    DeferFolderDelete(claim2);
    EXPECT_EQ(deferredFolders(), (QStringList{claim, claim2}));
}

TEST_F(ClaimFilesTest, RemoveFolderOrDeferRemovesOnlyEmptyFolders)
{
    // Empty: removed now.
    RemoveFolderOrDefer(claim);
    EXPECT_FALSE(QFileInfo::exists(claim));

    // A file inside: left alone.
    writeFile(QDir(claim2).filePath(QStringLiteral("sub/a.dat")), "x");
    // The file lies one level down, so the search for files goes through subfolders. A folder with
    // files is not noted for later either.
    RemoveFolderOrDefer(claim2);
    EXPECT_TRUE(QFileInfo::exists(QDir(claim2).filePath(QStringLiteral("sub/a.dat"))));
    EXPECT_TRUE(deferredFolders().isEmpty());

    // Only an empty folder inside: cannot be removed now, removed at the next start.
    QFile::remove(QDir(claim2).filePath(QStringLiteral("sub/a.dat")));
    RemoveFolderOrDefer(claim2);
    EXPECT_TRUE(QFileInfo::exists(claim2));
    // The entry is the sign that the removal was put off and not forgotten.
    EXPECT_EQ(deferredFolders(), QStringList{claim2});

    // Stands for the program's next start. The purge takes the empty subfolder along and then
    // drops the entry.
    PurgeDeferredFolders();
    EXPECT_FALSE(QFileInfo::exists(claim2));
    EXPECT_TRUE(deferredFolders().isEmpty());
}

TEST_F(ClaimFilesTest, PurgeDeferredFoldersKeepsWhatItCannotRemove)
{
    const QString outside = file(QStringLiteral("Elsewhere"));
    QDir().mkpath(outside);
    writeFile(QDir(claim).filePath(QStringLiteral("a.dat")), "x");
    // The four entries cover the outcomes of a purge: two are forgotten without deleting anything,
    // one is removed, and one stays.
    DeferFolderDelete(claim);                                   // holds a file: kept
    DeferFolderDelete(outside);                                 // not claim storage: forgotten, untouched
    DeferFolderDelete(file(QStringLiteral("KVWUSER/D1/gone"))); // gone already: forgotten
    DeferFolderDelete(claim2);                                  // removed

    PurgeDeferredFolders();
    // Of the four just one is left, the claim that still holds a file.
    EXPECT_EQ(deferredFolders(), QStringList{claim});
    EXPECT_TRUE(QFileInfo::exists(QDir(claim).filePath(QStringLiteral("a.dat"))));
    EXPECT_TRUE(QFileInfo(outside).isDir());
    EXPECT_FALSE(QFileInfo::exists(claim2));
    // A purge says nothing, not even about a folder that it could not remove.
    EXPECT_TRUE(rec->texts().isEmpty());
}

} // namespace
