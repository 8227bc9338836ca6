// Claim archives against the real zip and unzip programs: archiving selected claims,
// loading and restoring archives as new Inbox claims, refused and damaged archives, the
// listing and the e-mail sender's archive.
#include "appcore/MailFormLink.h"
#include "claims/Arcdlg.h"
#include "foundation/MessageRoutines.h"
#include "claims/ClaimArchive.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/TableOps.h"
#include "platform/paradox/ParadoxTable.h"
#include "platform/paradox/tests/ParadoxFixtures.h"
#include "foundation/tests/KillRounds.h"
#include "platform/testsupport/OtherProgram.h"
#include "platform/zip/tests/ZipTestSupport.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <iostream>

using orv::db::Table;
using orv::test::runProgram;

namespace {

// Sets up three claims, F-1 to F-3, in folders C1.KVW to C3.KVW of drawer D1, and a multi-select
// grid over the claim list. Tests pick rows in the grid, call archiveSelected, and bring the
// result back with restoreAll or loaded, which work from the archive file alone. The outcome is
// read from the messages in rec, from the Inbox rows and folders, and from the status notice.
class ClaimArchiveTest : public ClaimFolderFixture {
protected:
    // Claim n's folder is claimDirs[n - 1]: F-2 lies in claimDirs[1], and the grid shows it as row
    // 1.
    QStringList claimDirs;
    std::unique_ptr<orv::dataui::DataSource> source;
    std::unique_ptr<orv::dataui::DataGrid> grid;
    QString archive;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        archive = dir.file(QStringLiteral("out/claims.KVZ"));
        QDir().mkpath(dir.file(QStringLiteral("out")));
        // Three claims made from the template, each with a notebook row of its own.
        for (int n = 1; n <= 3; ++n) {
            const QString folder = drawerDir + QStringLiteral("/C%1.KVW").arg(n);
            QDir().mkpath(folder);
            // Files that the folder has already are kept, so a claim folder made by the base
            // fixture is filled up from the template and not overwritten.
            for (const QString &name : QDir(path("Empty")).entryList(QDir::Files))
                if (!QFileInfo::exists(QDir(folder).filePath(name)))
                    QFile::copy(QDir(path("Empty")).filePath(name), QDir(folder).filePath(name));
            if (n > 1)
                appendRow(root, QStringLiteral("Claims.db"),
                          {{"ClaimId", n},
                           {"BoxID", 1},
                           {"UserID", 1},
                           {"ClaimNumber", QStringLiteral("F-%1").arg(n)},
                           {"PolicyNumber", QStringLiteral("P-%1").arg(n)},
                           {"Primary Ins Last Name", QStringLiteral("Insured%1").arg(n)},
                           {"Claimdir", QStringLiteral("KVWUSER/D1.KVD")},
                           {"ClaimSubdir", QStringLiteral("C%1.KVW").arg(n)}});
            // The number ties the note to its claim: 11, 12 and 13 for claims 1 to 3. A restored
            // folder that got another claim's notebook shows up by it.
            appendRow(folder, QStringLiteral("BOOKS.DB"),
                      {{"UniqueTransaction", 10 + n}, {"Description", QStringLiteral("Note of claim %1").arg(n)}});
            // 5000 bytes of one letter, b for claim 1 up to d for claim 3. The kill test compares
            // this size to tell a whole photo from a partly written one.
            orv::test::writeFile(folder + QStringLiteral("/photos/p%1.jpg").arg(n), QByteArray(5000, char('a' + n)));
            for (const char *never : {"LockOut.txt", "errorlog.txt", "x.LCK", "y.net"})
                orv::test::writeFile(QDir(folder).filePath(QLatin1String(never)), "never");
            claimDirs << folder;
        }
        claims->refresh();
        source = std::make_unique<orv::dataui::DataSource>(claims.get());
        grid = std::make_unique<orv::dataui::DataGrid>();
        grid->setDataSource(source.get());
        grid->setMultiSelect(true);
        // An empty viewer takes the place of whatever would show the listing. It is held for the
        // class, not for one dialog, so TearDown has to set it again.
        TArcDialog::SetListingViewer([](const QString &) {});
    }
    void TearDown() override
    {
        TArcDialog::SetListingViewer({});
        // The grid points to the source and the source to the claims table, so they go in that
        // order, before the base class's own clean-up.
        grid.reset();
        source.reset();
        ClaimFolderFixture::TearDown();
    }

    QString path(const QString &relative) const { return ResolvePath(root, relative); }

    void selectAll() { grid->gridModel()->selectRange(0, grid->gridModel()->rowCount() - 1); }

    void archiveSelected(const QString &name)
    {
        // The dialog takes its list from the grid's selection, so rows have to be selected before
        // this. With nobody to press the button, OKBtnClick is called directly and has finished
        // the archive, or given up, when it returns.
        TArcDialog dialog(nullptr, grid.get(), true);
        dialog.EArcName->setText(name);
        dialog.OKBtnClick();
    }

    // The unarchive dialog with the archive loaded; every claim selected when asked.
    std::unique_ptr<TArcDialog> loaded(const QString &name)
    {
        auto dialog = std::make_unique<TArcDialog>(nullptr, nullptr, false);
        // Setting the name is enough to load the archive: OKBtn is enabled afterwards if the
        // catalogue was accepted, and a refusal is in rec. Selecting claims is left to the caller.
        dialog->EArcName->setText(name);
        return dialog;
    }

    void restoreAll(const QString &name)
    {
        auto dialog = loaded(name);
        // An ASSERT leaves this helper, not the test that called it. After a refused archive the
        // test goes on to its own checks on the Inbox.
        ASSERT_TRUE(dialog->OKBtn->isEnabled()) << rec->texts().join('|').toStdString();
        dialog->SelectAllBtnClick();
        dialog->OKBtnClick();
    }

    QStringList inboxFolders() const
    {
        // Hidden ones too: a restore's work folder never stays behind.
        return QDir(ResolvePath(root, QStringLiteral("Inbox"))).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // ClaimNumber|ClaimID|BoxID|ClaimDir|ClaimSubDir of the Inbox rows.
    QStringList inboxRows() const
    {
        // Parts of a row, split at the bar: 0 claim number, 1 ClaimDir, 2 ClaimSubDir, 3 ClaimID.
        // BoxID is not among them; -200 there is what marks a claim as being in the Inbox. Callers
        // take f[2] for the folder name and f[3] for the new id.
        QStringList rows;
        Table t(root, QStringLiteral("Claims.db"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName("BoxID")->asInteger() == -200)
                rows << t.fieldByName("ClaimNumber")->asString() + '|' + t.fieldByName("ClaimDir")->asString() + '|'
                            + t.fieldByName("ClaimSubDir")->asString() + '|' + t.fieldByName("ClaimID")->asString();
        return rows;
    }

    static QStringList notes(const QString &folder)
    {
        QStringList out;
        Table t(folder, QStringLiteral("BOOKS.DB"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName("UniqueTransaction")->asString() + ' ' + t.fieldByName("Description")->asString();
        return out;
    }

    // A copy of `from` with the archive's files changed by `edit` in a folder, zipped again
    // with the zip program.
    QString rezipped(const QString &from, const std::function<void(const QString &folder)> &edit)
    {
        const QString work = dir.file(QStringLiteral("rezip"));
        // Files of an earlier call would be zipped along. The folder is left in place afterwards,
        // which ALinkEntryIsRefused uses to pack it once more.
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        EXPECT_EQ(runProgram("unzip", {"-q", from}, work), 0);
        edit(work);
        const QString to = dir.file(QStringLiteral("out/rezipped.KVZ"));
        // The target has one fixed name, so a later call replaces an earlier result, and `from`
        // may be that very file: it has been unpacked by now. Without the removal, zip would
        // update the old archive and keep entries that `edit` deleted.
        QFile::remove(to);
        EXPECT_EQ(runProgram("zip", {"-q", "-r", to, "."}, work), 0);
        return to;
    }
};

} // namespace

TEST_F(ClaimArchiveTest, AnArchiveOfThreeClaimsPassesUnzipAndHoldsEachClaimUnderItsFolder)
{
    selectAll();
    archiveSelected(dir.file(QStringLiteral("out/claims.zip")));
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
    ASSERT_TRUE(QFileInfo::exists(archive)); // the name was given the archive extension
    // Finishing says what was done, in the status bar rather than in a box.
    EXPECT_EQ(LastStatusNotice(), QStringLiteral("3 claims archived to ") + QFileInfo(archive).absoluteFilePath());

    QString listing;
    // With -t unzip reads the entries and checks their CRCs, so an outside program vouches for the
    // format; -Z1 then prints bare entry names, one a line.
    EXPECT_EQ(runProgram("unzip", {"-t", "-q", archive}, dir.path()), 0);
    ASSERT_EQ(runProgram("unzip", {"-Z1", archive}, dir.path(), &listing), 0);
    const QStringList names = listing.split('\n', Qt::SkipEmptyParts);
    for (int n = 1; n <= 3; ++n) {
        const QString claim = QStringLiteral("KVWUSER/D1.KVD/C%1.KVW/").arg(n);
        EXPECT_TRUE(names.contains(claim + "BOOKS.DB")) << listing.toStdString();
        EXPECT_TRUE(names.contains(claim + "AUTOINCS.DB", Qt::CaseInsensitive));
        EXPECT_TRUE(names.contains(claim + QStringLiteral("photos/p%1.jpg").arg(n)));
    }
    EXPECT_EQ(names.last(), QStringLiteral("arcs1.db"));
    for (const QString &name : names) {
        const QString upper = name.toUpper();
        EXPECT_FALSE(upper.contains("LOCKOUT.TXT") || upper.contains("ERRORLOG.TXT") || upper.endsWith(".LCK")
                     || upper.endsWith(".NET") || upper.endsWith("-JOURNAL"))
            << name.toStdString();
    }
}

TEST_F(ClaimArchiveTest, AClaimHeldElsewhereIsSkippedAndTheOthersGoIn)
{
    // The second program holds F-2's lock until release. Waiting for ready matters: archiving
    // before the lock is taken would put all three claims in.
    orv::test::OtherProgram other(QStringLiteral(ORV_FOUNDATION_TOOL),
                                  {"lock", claimDirs[1], "F-2", "Other"});
    ASSERT_TRUE(other.ready());
    selectAll();
    archiveSelected(archive);
    EXPECT_EQ(rec->texts(), QStringList{"Our File Number [F-2] is in use by another user, Please try later."});
    other.release();

    EXPECT_EQ(LastStatusNotice(), QStringLiteral("2 claims archived to ") + QFileInfo(archive).absoluteFilePath());

    rec->clear();
    restoreAll(archive);
    QStringList numbers;
    for (const QString &row : inboxRows())
        numbers << row.section('|', 0, 0);
    EXPECT_EQ(numbers, (QStringList{"F-1", "F-3"}));
    EXPECT_EQ(LastStatusNotice(), QStringLiteral("2 claims unarchived into the Inbox: drag them to a drawer to edit them."));
}

TEST_F(ClaimArchiveTest, RestoringGivesNewInboxClaimsWithTheSameRowsAndTwiceGivesTwo)
{
    // One claim's tables are of an older version: no history table, and an estimate table
    // without its newest column.
    ASSERT_TRUE(orv::db::deleteFilesByMask(claimDirs[2], "History.*"));
    orv::db::TableDef older = orv::db::tableDefinition(claimDirs[2], "ESTIMATE.DB");
    older.fields.removeAt(older.fieldIndex("DTIDiff"));
    orv::db::restructureTable(claimDirs[2], "ESTIMATE.DB", older);
    // Guards the setup: if the column were still there, the check after the restore would pass
    // without any upgrade.
    ASSERT_EQ(orv::db::tableDefinition(claimDirs[2], "ESTIMATE.DB").fieldIndex("DTIDiff"), -1);
    selectAll();
    archiveSelected(archive);
    ASSERT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();

    restoreAll(archive);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
    QStringList rows = inboxRows();
    ASSERT_EQ(rows.size(), 3);
    QSet<int> ids;
    for (const QString &row : rows) {
        const QStringList f = row.split('|');
        // F-2 without its first two characters is 2, the number that the claim's note, photo and
        // source folder share.
        const int n = f[0].mid(2).toInt();
        EXPECT_EQ(f[1], "inbox");
        EXPECT_GT(f[3].toInt(), 3); // a new id
        ids.insert(f[3].toInt());
        const QString folder = ResolvePath(root, "Inbox/" + f[2]);
        EXPECT_EQ(notes(folder), notes(claimDirs[n - 1]));
        // Archived as photos/p1.jpg, restored as p1.jpg: the photo comes back directly in the
        // claim's folder, without the subfolder.
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/p%1.jpg").arg(n)));
        EXPECT_FALSE(QFileInfo::exists(folder + "/LockOut.txt"));
        // For claim 3 the archive held neither the history table nor the newest estimate column,
        // so the restore has to have added both.
        EXPECT_TRUE(orv::db::tableExists(folder, "History.db"));
        EXPECT_GE(orv::db::tableDefinition(folder, "ESTIMATE.DB").fieldIndex("DTIDiff"), 0);
        if (n != 1)
            continue; // only the first claim keeps a copy of its row
        // The claim's own row and the list's row carry the new identity and version.
        Table own(folder, "Claims.db");
        own.open();
        own.first();
        EXPECT_EQ(own.fieldByName("ClaimID")->asInteger(), f[3].toInt());
        EXPECT_EQ(own.fieldByName("BoxID")->asInteger(), -200);
        EXPECT_EQ(own.fieldByName("CLVersion")->asInteger(), 1);
    }
    EXPECT_EQ(ids.size(), 3);

    // Claims from the same archive are not matched with those restored before: three more rows and
    // folders, six in all.
    restoreAll(archive);
    EXPECT_EQ(inboxRows().size(), 6);
    EXPECT_EQ(inboxFolders().size(), 6);
}

namespace {

// The second process of the kill test: the three claims archived, then restored again and
// again until it is killed. Its data root lies in a new folder below the one it is given.
class RestoreLoop : public ClaimArchiveTest {
public:
    // Needed to make the class concrete. The work is in run, which calls SetUp itself because no
    // test runner does it here.
    void TestBody() override {}
    int run(const QString &told)
    {
        SetUp();
        selectAll();
        archiveSelected(archive);
        // The root is told before "ready" is printed, so whoever waits for that line finds it. The
        // endl also flushes; a plain newline could stay in a pipe's buffer while the loop runs.
        orv::test::tellRoot(told, root);
        std::cout << "ready" << std::endl;
        // Runs until the process is killed, so TearDown is not reached and the data stays as the
        // kill left it. Each full pass adds three more Inbox claims.
        for (;;)
            restoreAll(archive);
    }
};

// Set while the program starts, before main, so the loop is known by its name before any test
// runs.
const bool restoreLoopRegistered = orv::test::registerKillLoop<RestoreLoop>("restore-loop");

} // namespace

// Every claim the list shows after a restore cut short at any moment is whole: its folder
// holds every table, sound, with the archived rows and its photo.
TEST(ClaimRestoreKill, AClaimListedAfterAKillIsWhole)
{
    ASSERT_TRUE(restoreLoopRegistered);
    int listed = 0;
    // The lambda looks at what a killed process left under root. An ASSERT in it ends that look
    // alone, and the count in listed runs on over the rounds.
    orv::test::killRounds(QStringLiteral("restore-loop"), 20, 10, 800, [&](const QString &root) {
        ASSERT_TRUE(orv::db::verifyTable(root, QStringLiteral("Claims.db")).isEmpty());
        const QStringList templateTables =
            QDir(ResolvePath(root, QStringLiteral("Empty"))).entryList({QStringLiteral("*.db")}, QDir::Files);
        Table claims(root, QStringLiteral("Claims.db"));
        claims.setReadOnly(true);
        claims.open();
        for (claims.first(); !claims.eof(); claims.next()) {
            if (claims.fieldByName("BoxID")->asInteger() != -200)
                continue;
            ++listed;
            const QString number = claims.fieldByName("ClaimNumber")->asString();
            const QString folder = ResolvePath(root, QStringLiteral("Inbox/") + claims.fieldByName("ClaimSubDir")->asString());
            SCOPED_TRACE(folder.toStdString());
            // F-3 gives 3; text that is no number gives 0, which the range check turns into a
            // failure.
            const int n = number.mid(2).toInt();
            ASSERT_TRUE(n >= 1 && n <= 3) << number.toStdString();
            for (const QString &table : templateTables) {
                ASSERT_TRUE(orv::db::tableExists(folder, table)) << table.toStdString();
                EXPECT_TRUE(orv::db::verifyTable(folder, table).isEmpty()) << table.toStdString();
            }
            Table books(folder, QStringLiteral("BOOKS.DB"));
            books.setReadOnly(true);
            books.open();
            ASSERT_TRUE(books.locate(QStringLiteral("UniqueTransaction"), {10 + n}));
            EXPECT_EQ(books.fieldByName("Description")->asString(), QStringLiteral("Note of claim %1").arg(n));
            // A missing file has size 0, so this covers both a lost and a shortened photo.
            EXPECT_EQ(QFileInfo(folder + QStringLiteral("/p%1.jpg").arg(n)).size(), 5000);
        }
    });
    // The kills fell after some claims were listed (reported, for a test that would
    // otherwise prove nothing).
    RecordProperty("claims_listed", listed);
    EXPECT_GT(listed, 0);
}

TEST_F(ClaimArchiveTest, AnOlderArchiveOfParadoxTablesIsRestoredWithEveryRowAndADamagedClaimIsNot)
{
    grid->gridModel()->selectRow(0);
    grid->gridModel()->selectRow(1);
    archiveSelected(archive);
    ASSERT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
    // The same archive as an older installation wrote it: the catalogue and every table of
    // the claims are Paradox tables.
    const QString older = rezipped(archive, [](const QString &folder) { orv::paradox::test::makeParadoxFolder(folder); });
    {
        // Proves that the rewrite gave the notebook a Paradox memo file, .mb, beside its table;
        // otherwise the conversion might not be tested at all.
        orv::zip::ZipReader zip(older, orv::zip::ZipReader::Names::FileNamesPerFolder);
        QStringList names;
        for (const orv::zip::Entry &e : zip.Entries())
            names << e.fileName.toLower();
        ASSERT_TRUE(names.contains("arcs1.db") && names.contains("books.db") && names.contains("books.mb"));
    }
    restoreAll(older);
    ASSERT_EQ(rec->texts().size(), 1) << rec->texts().join('|').toStdString();
    EXPECT_TRUE(rec->texts()[0].startsWith("Paradox tables converted:\narcs1.db: Paradox table converted, 2 rows"))
        << rec->texts()[0].toStdString();
    const QString books = QFileInfo(orv::db::findEntryNoCase(claimDirs[1], "books.db")).fileName();
    EXPECT_TRUE(rec->texts()[0].contains(QStringLiteral("F-2: %1: Paradox table converted, %2 rows")
                                             .arg(books)
                                             .arg(notes(claimDirs[1]).size())))
        << rec->texts()[0].toStdString();
    QStringList rows = inboxRows();
    ASSERT_EQ(rows.size(), 2);
    for (const QString &row : rows) {
        const QStringList f = row.split('|');
        const int n = f[0].mid(2).toInt();
        const QString folder = ResolvePath(root, "Inbox/" + f[2]);
        EXPECT_EQ(notes(folder), notes(claimDirs[n - 1]));
        // Every table is one of this system with every row of the original; no Paradox
        // file is left.
        for (const QString &name : QDir(claimDirs[n - 1]).entryList({"*.db"}, QDir::Files)) {
            // The restored name may differ in case from the archived one, so it is looked up; an
            // empty result means the table is missing.
            const QString table = QFileInfo(orv::db::findEntryNoCase(folder, name)).fileName();
            ASSERT_FALSE(table.isEmpty()) << name.toStdString();
            EXPECT_EQ(orv::paradox::tableFileKind(QDir(folder).filePath(table)), orv::paradox::TableFileKind::Engine);
            Table original(claimDirs[n - 1], name), restored(folder, table);
            original.open();
            restored.open();
            EXPECT_EQ(restored.recordCount(), original.recordCount()) << name.toStdString();
        }
        EXPECT_TRUE(QDir(folder).entryList({"*.mb", "*.px"}, QDir::Files).isEmpty());
    }

    // One claim's estimate table cut short: that claim is refused, the other restored.
    const QString damaged = rezipped(older, [](const QString &folder) {
        QDirIterator it(folder, {"estimate.db"}, QDir::Files, QDirIterator::Subdirectories);
        QString estimate;
        while (it.hasNext())
            if (const QString p = it.next(); p.contains("C1.KVW"))
                estimate = p;
        ASSERT_FALSE(estimate.isEmpty());
        QByteArray bytes = orv::test::readFile(estimate);
        // The size check makes sure that chopping 1500 bytes leaves a part of the table and not an
        // empty file. The zip program packs the shortened file with a matching CRC, so the refusal
        // has to come from the table's content and not from the archive check.
        ASSERT_GT(bytes.size(), 3000);
        bytes.chop(1500);
        orv::test::writeFile(estimate, bytes);
    });
    rec->clear();
    const QStringList before = inboxFolders();
    restoreAll(damaged);
    ASSERT_GE(rec->texts().size(), 1);
    EXPECT_EQ(rec->texts()[0], "F-1 is corrupted in archive.");
    // Two claims from the first restore plus F-2 from this one.
    EXPECT_EQ(inboxRows().size(), 3);
    EXPECT_EQ(inboxFolders().size(), before.size() + 1);
}

TEST_F(ClaimArchiveTest, AnArchiveWithTheOtherCatalogueNameRestoresAndOneWithoutIsNotValid)
{
    grid->gridModel()->selectRow(0);
    archiveSelected(archive);
    const QString arcs = rezipped(archive, [](const QString &folder) {
        QFile::rename(folder + "/arcs1.db", folder + "/arcs.db");
    });
    restoreAll(arcs);
    EXPECT_EQ(inboxRows().size(), 1);

    const QString none = rezipped(archive, [](const QString &folder) { QFile::remove(folder + "/arcs1.db"); });
    rec->clear();
    auto dialog = loaded(none);
    EXPECT_FALSE(dialog->OKBtn->isEnabled());
    EXPECT_EQ(dialog->CatalogueName(), "NEWVERSION");
    EXPECT_EQ(rec->texts(), QStringList{"Archive was not valid."});

    // A catalogue that is no table at all is refused by name.
    const QString foreign = rezipped(archive, [](const QString &folder) {
        // The length is given because the second byte is zero and would end the string there. 17
        // counts the 16 characters and the closing zero.
        orv::test::writeFile(folder + "/arcs1.db", QByteArray("\x03\x00 Paradox table", 17));
    });
    rec->clear();
    dialog = loaded(foreign);
    EXPECT_FALSE(dialog->OKBtn->isEnabled());
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].contains("arcs1.db is neither a table of this system nor a Paradox table")) << rec->texts()[0].toStdString();
}

namespace {

// One bad entry name per case. The label becomes the end of the test's name, so it has to be
// unique and plain; entry is the path written into the archive.
struct Hostile {
    const char *label;
    QByteArray entry;
};

class HostileClaimArchiveTest : public ClaimArchiveTest, public ::testing::WithParamInterface<Hostile> {};

} // namespace

TEST_P(HostileClaimArchiveTest, IsRefusedBeforeAnythingIsWritten)
{
    grid->gridModel()->selectRow(0);
    archiveSelected(archive);
    const QString catalogue = dir.file("cat");
    QDir().mkpath(catalogue);
    ASSERT_EQ(runProgram("unzip", {"-q", archive, "arcs1.db"}, catalogue), 0);
    const QString hostile = dir.file("out/hostile.KVZ");
    // A sound first entry and the real catalogue surround the bad one, so that the name of the
    // middle entry is the one reason to refuse the archive.
    orv::test::craftArchive(hostile, {{"KVWUSER/D1.KVD/C1.KVW/Autoincs.db", "x"},
                                      {GetParam().entry, "evil"},
                                      {"arcs1.db", orv::test::readFile(catalogue + "/arcs1.db")}});
    const QStringList before = inboxFolders();
    rec->clear();
    auto dialog = loaded(hostile);
    EXPECT_FALSE(dialog->OKBtn->isEnabled());
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].startsWith("Archive was not valid.")) << rec->texts()[0].toStdString();
    EXPECT_TRUE(rec->texts()[0].contains("hostile.KVZ"));
    EXPECT_EQ(inboxFolders(), before);
    EXPECT_FALSE(QFileInfo::exists(dir.file("x")));
}

// The duplicate case differs from Autoincs.db by case and subfolder alone. Since a restore drops
// subfolders, both would land on the same file of the claim. The backslash case goes down one
// folder and up two, which ends one above the start.
INSTANTIATE_TEST_SUITE_P(Names, HostileClaimArchiveTest,
                         ::testing::Values(Hostile{"Parent", "../x"}, Hostile{"Absolute", "/x"},
                                           Hostile{"Drive", "C:\\x"}, Hostile{"BackslashParent", "a\\..\\..\\x"},
                                           Hostile{"DuplicateInClaim", "KVWUSER/D1.KVD/C1.KVW/sub/AUTOINCS.DB"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(ClaimArchiveTest, ALinkEntryIsRefused)
{
    grid->gridModel()->selectRow(0);
    archiveSelected(archive);
    const QString linked = rezipped(archive, [](const QString &folder) {
        QFile::link("/etc/passwd", folder + "/KVWUSER/D1.KVD/C1.KVW/link.db");
    });
    // rezipped stores links as files; store it as a link.
    const QString work = dir.file("rezip");
    // Removed because zip would update the existing file. The folder rezipped worked in still
    // holds the link, and -y stores the link itself where plain -r follows it to its target.
    QFile::remove(linked);
    ASSERT_EQ(runProgram("zip", {"-q", "-r", "-y", linked, "."}, work), 0);
    rec->clear();
    auto dialog = loaded(linked);
    EXPECT_FALSE(dialog->OKBtn->isEnabled());
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].contains("link")) << rec->texts()[0].toStdString();
}

namespace {

// How the first claim's memo is damaged in an archive rewritten by the zip program:
// stored with one byte changed (its CRC fails), or compressed with its data garbled (it
// cannot be unpacked whole).
struct Damage {
    const char *label;
    // True packs with -0, so the archive holds the memo's bytes as they are and one can be changed
    // in place.
    bool stored;
};

class DamagedEntryTest : public ClaimArchiveTest, public ::testing::WithParamInterface<Damage> {};

} // namespace

TEST_P(DamagedEntryTest, MakesItsClaimCorruptedAndLeavesNothingOfItBehind)
{
    // 29 bytes once, or 200 times for 5800 bytes. The long run compresses well, which gives the
    // garbled case a compressed stream to spoil.
    const QByteArray marker = QByteArray("MARKER-DATA-0123456789-MARKER").repeated(GetParam().stored ? 1 : 200);
    orv::test::writeFile(claimDirs[0] + "/memo.txt", marker);
    orv::test::writeFile(claimDirs[1] + "/memo.txt", marker);
    grid->gridModel()->selectRow(0);
    grid->gridModel()->selectRow(1);
    archiveSelected(archive);
    const QString work = dir.file("rezip");
    QDir().mkpath(work);
    ASSERT_EQ(runProgram("unzip", {"-q", archive}, work), 0);
    const QString damaged = dir.file("out/damaged.KVZ");
    QStringList args{"-q", "-r"};
    if (GetParam().stored)
        args << "-0";
    ASSERT_EQ(runProgram("zip", args + QStringList{damaged, "."}, work), 0);
    QByteArray bytes = orv::test::readFile(damaged);
    // The first claim's memo: its local header, then its name, extra field and data.
    const qsizetype name = bytes.indexOf("C1.KVW/memo.txt");
    ASSERT_GT(name, 30);
    const qsizetype header = bytes.lastIndexOf("PK\x03\x04", name);
    ASSERT_GE(header, 0);
    const auto u16 = [&](qsizetype at) { return int(uchar(bytes[at])) | int(uchar(bytes[at + 1])) << 8; };
    // The fixed part of a local header is 30 bytes, with the name length at offset 26 and the
    // extra field's length at 28. With a 30-byte name and 28 extra bytes, the data starts 88 bytes
    // after the header's start.
    const qsizetype data = header + 30 + u16(header + 26) + u16(header + 28);
    // Stored: the K of MARKER becomes x, so the length still fits and the CRC does not.
    // Compressed: eight bytes, 2 to 9, are overwritten with 0xff and the stream breaks.
    if (GetParam().stored)
        bytes[data + 3] = 'x';
    else
        for (int i = 2; i < 10; ++i)
            bytes[data + i] = char(0xff);
    orv::test::writeFile(damaged, bytes);

    restoreAll(damaged);
    EXPECT_EQ(rec->texts(), QStringList{"F-1 is corrupted in archive."});
    QStringList numbers;
    for (const QString &row : inboxRows())
        numbers << row.section('|', 0, 0);
    // F-2 carries the same memo undamaged; its return shows that one bad claim does not stop the
    // rest.
    EXPECT_EQ(numbers, QStringList{"F-2"});
    EXPECT_EQ(inboxFolders().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Entries, DamagedEntryTest,
                         ::testing::Values(Damage{"BadCrc", true}, Damage{"GarbledData", false}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(ClaimArchiveTest, ADamagedPhotoTableIsNamedAndReplacedAndTheClaimRestored)
{
    grid->gridModel()->selectRow(0);
    archiveSelected(archive);
    const QString work = dir.file("rezip");
    QDir().mkpath(work);
    ASSERT_EQ(runProgram("unzip", {"-q", archive}, work), 0);
    const QString image = orv::db::findEntryNoCase(work + "/KVWUSER/D1.KVD/C1.KVW", "Image.db");
    ASSERT_GT(orv::test::readFile(image).size(), 100);
    const QString stored = dir.file("out/stored.KVZ");
    ASSERT_EQ(runProgram("zip", {"-q", "-r", "-0", stored, "."}, work), 0);
    QByteArray bytes = orv::test::readFile(stored);
    // The header of the stored photo table: the CRC fails and the engine cannot read it.
    const QByteArray marker = orv::test::readFile(image).left(16);
    // The search starts at the entry's name because other tables of the same engine can begin with
    // the same 16 bytes. Packing with -0 is what makes these bytes findable.
    const qsizetype at = bytes.indexOf(marker, bytes.indexOf("C1.KVW/" + QFileInfo(image).fileName().toUtf8()));
    ASSERT_GT(at, 0);
    bytes[at + 2] = 'X';
    orv::test::writeFile(stored, bytes);

    restoreAll(stored);
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].contains(" : IMAGE.DB\nFor Claim number \" F-1\nVerify your Images and Scan Documents for this claim."))
        << rec->texts()[0].toStdString();
    EXPECT_TRUE(rec->texts()[0].contains("replaced by an empty one"));
    const QStringList rows = inboxRows();
    ASSERT_EQ(rows.size(), 1);
    const QString folder = ResolvePath(root, "Inbox/" + rows[0].section('|', 2, 2));
    EXPECT_TRUE(orv::db::verifyTable(folder, "Image.db").isEmpty());
}

TEST_F(ClaimArchiveTest, TheListingHasTheHeadingAndOneLinePerClaim)
{
    selectAll();
    archiveSelected(archive);
    auto dialog = loaded(archive);
    QString shown;
    // The lambda refers to the local variable shown, so it must not outlive this test; TearDown
    // replaces it.
    TArcDialog::SetListingViewer([&](const QString &path) { shown = path; });
    dialog->PrtListBtnClick();
    ASSERT_FALSE(shown.isEmpty());
    const QStringList lines = QString::fromLocal8Bit(orv::test::readFile(shown)).split("\r\n");
    const QString rule(75, '-');
    ASSERT_EQ(lines.size(), 10); // nine lines and the empty rest after the last line end
    EXPECT_EQ(lines[0], rule);
    // The path is centred on column 35: 40 characters get 35 - 20 = 15 blanks, and from 70 on
    // there are none.
    EXPECT_EQ(lines[1], QString(35 - int(archive.size()) / 2 > 0 ? 35 - int(archive.size()) / 2 : 0, ' ') + archive);
    EXPECT_EQ(lines[3], " DATE       FILE           POLICY                  INSURED");
    // The second claim's line. The 11 blank columns are the date's; then come 14, 23 and 23
    // columns with a blank between, in line with the heading.
    EXPECT_EQ(lines[6], " " + QString(11, ' ') + QStringLiteral("F-2").leftJustified(14) + " "
                            + QStringLiteral("P-2").leftJustified(23) + " " + QStringLiteral("Insured2").leftJustified(23));
    EXPECT_EQ(lines[8], rule);
}

namespace {

// Hands the dialog its claims and keeps the caption, status lines and gauge it is given, so the
// test can look at them without a mail window.
class StandInMailForm : public TMailFormLink {
public:
    QList<TMailClaimEntry> claims;
    QString caption = "before";
    QStringList statuses;
    int gauge = 0;
    QList<TMailClaimEntry> ClaimsToSend() const override { return claims; }
    void SetGauge(int percent) override { gauge = percent; }
    void SetStatus(const QString &text) override { statuses << text; }
    QString Caption() const override { return caption; }
    void SetCaption(const QString &c) override { caption = c; }
    QString WorkingFolder() const override { return {}; }
    void AddAttachedPrintFile(const QString &) override {}
};

} // namespace

TEST_F(ClaimArchiveTest, TheMailArchiveCaptionNamesTheClaimsThatWentInAndAFailureIsReported)
{
    StandInMailForm form;
    for (int n = 1; n <= 3; ++n)
        form.claims << TMailClaimEntry{QStringLiteral("F-%1").arg(n), "KVWUSER/D1.KVD", QStringLiteral("C%1.KVW").arg(n), n};
    orv::test::OtherProgram other(QStringLiteral(ORV_FOUNDATION_TOOL), {"lock", claimDirs[1], "F-2", "Other"});
    ASSERT_TRUE(other.ready());
    const QString eclaim = dir.file("out/Eclaim.kvz");
    {
        std::unique_ptr<TArcDialog1> mail(TArcDialog1::CreateForMail(&form, true));
        mail->EArcName->setText(eclaim);
        EXPECT_TRUE(mail->OKBtnClick());
    }
    // Claim 2 is locked, so the run from 1 to 3 is broken, and 1 and 3 are each named as a range
    // of their own.
    EXPECT_EQ(form.caption, "(1-1)(3-3)");
    EXPECT_TRUE(form.statuses.contains("Archiving --- Gathering Selected Files"));
    EXPECT_EQ(runProgram("unzip", {"-t", "-q", eclaim}, dir.path()), 0);

    // Nothing that can go in: the sender is told, and no file is left to attach.
    QFile::remove(eclaim);
    // Leaves F-2 as the one claim to send, while the other program still holds it.
    form.claims = {form.claims[1]};
    rec->clear();
    std::unique_ptr<TArcDialog1> mail(TArcDialog1::CreateForMail(&form, true));
    mail->EArcName->setText(eclaim);
    EXPECT_FALSE(mail->OKBtnClick());
    EXPECT_FALSE(QFileInfo::exists(eclaim));
    EXPECT_EQ(form.caption, "");
    EXPECT_EQ(rec->texts().last(), "All selected claims are in use. Please recreate archive.");
}

TEST_F(ClaimArchiveTest, AFailedArchiveLeavesTheOldOneAndAMissingFolderIsRefused)
{
    orv::test::writeFile(archive, "old archive");
    // Queued in advance for the question about the existing file. The selected claim is locked, so
    // nothing can go in, and the old bytes have to stay although the answer was Yes.
    rec->pushAnswer(orv::mrYes);
    orv::test::OtherProgram other(QStringLiteral(ORV_FOUNDATION_TOOL), {"lock", claimDirs[0], "F-1", "Other"});
    ASSERT_TRUE(other.ready());
    grid->gridModel()->selectRow(0);
    archiveSelected(archive);
    EXPECT_EQ(orv::test::readFile(archive), "old archive");
    EXPECT_EQ(rec->texts().last(), "All selected claims are in use. Please recreate archive.");

    rec->clear();
    archiveSelected(dir.file("nowhere/a.KVZ"));
    // F-1 is still locked, yet this is the sole message: the folder is checked before the claims
    // are tried.
    EXPECT_EQ(rec->texts(), QStringList{"Path Not Found [" + dir.file("nowhere") + "], Select Another Name"});
}

TEST_F(ClaimArchiveTest, EachModeShowsItsControlsAndTheMailReaderLoadsTheAttachmentAtOnce)
{
    grid->gridModel()->selectRow(0);
    grid->gridModel()->selectRow(2);
    {
        TArcDialog dialog(nullptr, grid.get(), true);
        EXPECT_EQ(dialog.windowTitle(), "Archive");
        EXPECT_EQ(dialog.OKBtn->text(), "Archive");
        EXPECT_EQ(dialog.LFiles->text(), "Files To Archive");
        EXPECT_FALSE(dialog.FileList->isEnabled());
        ASSERT_EQ(dialog.FileList->count(), 2);
        EXPECT_EQ(dialog.FileList->item(1)->text(), "F-3");
        // The dialog is not shown, so isVisible would be false for all its controls; isHidden
        // tells which ones were hidden on purpose.
        EXPECT_TRUE(dialog.ArcGrid->isHidden());
        // Any other extension becomes the archive's once the name box is left.
        dialog.EArcName->setText(dir.file("a.zip"));
        // Stands for leaving the box, since no focus moves in this test.
        dialog.EArcNameExit();
        EXPECT_EQ(dialog.EArcName->text(), dir.file("a.KVZ"));
    }
    archiveSelected(archive);
    {
        TArcDialog dialog(nullptr, nullptr, false);
        EXPECT_EQ(dialog.windowTitle(), "Unarchive");
        EXPECT_FALSE(dialog.OKBtn->isEnabled());
        EXPECT_FALSE(dialog.PrtListBtn->isEnabled());
        EXPECT_TRUE(dialog.ArcGrid->isHidden());
        EXPECT_EQ(dialog.ArcGrid->toolTip(), "Select file or files for unarching.\rUse Ctrl-Left Click to select multiple files");
        dialog.EArcName->setText(archive);
        EXPECT_TRUE(dialog.OKBtn->isEnabled());
        EXPECT_FALSE(dialog.ArcGrid->isHidden());
        EXPECT_EQ(dialog.ArcGrid->gridModel()->rowCount(), 2);
    }
    // The reader shows the attachment's name while the archive itself lies at another path, and it
    // loads without a name being typed.
    std::unique_ptr<TArcDialog> reader(TArcDialog::CreateForMailReader(nullptr, "Eclaim.kvz", archive));
    EXPECT_TRUE(reader->SpeedButton1->isHidden());
    EXPECT_EQ(reader->LArcName->text(), "Archive Name");
    EXPECT_EQ(reader->EArcNameShow->text(), "Eclaim.kvz");
    EXPECT_TRUE(reader->EArcName->isHidden());
    EXPECT_EQ(reader->CatalogueName(), "arcs1.db");
    EXPECT_TRUE(reader->OKBtn->isEnabled());
}
