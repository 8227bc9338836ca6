// Unpacking a claim archive from the warehouse in each mode, and the archives and claims
// that are refused: no counters table, a damaged entry, crafted names, a local claim held
// by another program.
#include "exchange/ClaimTransfer.h"

#include "claims/tests/ClaimFolderFixture.h"
#include "exchange/tests/ClaimArchiveSupport.h"
#include "foundation/tests/KillRounds.h"
#include "platform/db/Session.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/OtherProgram.h"
#include "platform/zip/tests/ZipTestSupport.h"

#include <iostream>

namespace {

// Claim 1 of the fixture serves both as the local claim and as the source of the warehouse's
// archive. Tests change it, pack it with makeArchive, run ExtractClaimArchive, and then look at
// the claims list, the folders and the messages recorded in rec.
class ClaimDownloadTest : public ClaimFolderFixture {
protected:
    QString archive;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        archive = dir.file(QStringLiteral("1_2.KVZ"));
        // Fills the claim folder with the template files it lacks, so that the archive has a
        // complete set of tables. Files already there are kept.
        const QString empty = ResolvePath(root, QStringLiteral("Empty"));
        for (const QString &name : QDir(empty).entryList(QDir::Files))
            if (!QFileInfo::exists(QDir(claimDir).filePath(name)))
                QFile::copy(QDir(empty).filePath(name), QDir(claimDir).filePath(name));
        // The marker serves twice: as proof that the claim's files arrived, and as a place to find
        // when one byte of the archive is to be damaged.
        orv::test::writeFile(QDir(claimDir).filePath(QStringLiteral("note.txt")), "UNIQUEMARKER in the claim");
        // Values other than 0 and 1 make it visible whether a download kept the server's ids or
        // reset them.
        setClaimRow(1, {{"SRVClaimID", 700}, {"CLVersion", 4}, {"CompanyUID", 11}});
        // The row was changed behind the open claims list, which has to read it again.
        claims->refresh();
    }

    // The warehouse's archive of claim 1 as it is now; without images when `images` is off.
    void makeArchive(bool images = true)
    {
        // An empty function leaves nothing out.
        std::function<bool(const QString &)> leaveOut;
        if (!images)
            leaveOut = [](const QString &name) { return name.toUpper().contains(QLatin1String("IMAGE.")); };
        WriteWarehouseClaimArchive(root, 1, archive, leaveOut);
    }
    int claimCount() const
    {
        // A separate table object reads the list, so the count does not depend on the position or
        // state of claims.
        orv::db::Table t(root, QStringLiteral("Claims.db"));
        t.open();
        return t.recordCount();
    }
    // The row of the newest claim.
    QVariantMap newest() const
    {
        orv::db::Table t(root, QStringLiteral("Claims.db"));
        t.open();
        // Starts empty, so the first row with a positive ClaimID wins and higher ids replace it. A
        // download adds its claim under a new, higher id; an empty table gives an empty map.
        QVariantMap best;
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName(QStringLiteral("ClaimID"))->asInteger() > best.value(QStringLiteral("ClaimID")).toInt())
                for (const char *f : {"ClaimID", "BoxID", "ClaimDir", "ClaimSubDir", "SRVClaimID", "CLVersion", "CompanyUID"})
                    best[QLatin1String(f)] = t.fieldByName(QLatin1String(f))->value();
        return best;
    }
    QString folderOf(const QVariantMap &row) const
    {
        // ClaimDir and ClaimSubDir are stored relative to the data root; ResolvePath turns the
        // pair into the folder on disk.
        return ResolvePath(root, row.value(QStringLiteral("ClaimDir")).toString() + QLatin1Char('/')
                                     + row.value(QStringLiteral("ClaimSubDir")).toString());
    }
    QStringList drawerFolders() const
    {
        return QDir(drawerDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

// In this mode the local claim is not replaced: the list grows by one, and both folders exist
// afterwards. With the reset argument false, the new row keeps server id 700, and the box is the
// one passed in.
TEST_F(ClaimDownloadTest, TheSameVersionIsAddedBesideTheLocalClaim)
{
    makeArchive();
    const int before = claimCount();
    ExtractClaimArchive(claims.get(), archive, emSameVersion, false, 1);
    EXPECT_TRUE(rec->shown().empty()) << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(claimCount(), before + 1);
    const QVariantMap row = newest();
    EXPECT_EQ(row.value(QStringLiteral("BoxID")).toInt(), 1);
    EXPECT_EQ(row.value(QStringLiteral("SRVClaimID")).toInt(), 700);
    EXPECT_TRUE(QFileInfo::exists(QDir(folderOf(row)).filePath(QStringLiteral("note.txt"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(claimDir).filePath(QStringLiteral("note.txt")))); // the local claim stays
    // The new folder's own row names its new place.
    orv::db::Table own(folderOf(row), QStringLiteral("Claims.db"));
    // The archived row carried the old claim's id, 1. It has to be rewritten to the id given in
    // the list, or folder and list would disagree.
    own.open();
    own.first();
    EXPECT_EQ(own.fieldByName(QStringLiteral("ClaimID"))->asInteger(), row.value(QStringLiteral("ClaimID")).toInt());
    // A successful download uses up its archive; after a failure it is kept.
    EXPECT_FALSE(QFileInfo::exists(archive));
}

// A replacement adds the new claim and removes the old one, so the count stays the same while id 1
// and its folder are gone. The photos must be carried over before that folder goes.
TEST_F(ClaimDownloadTest, AReplacementKeepsTheOldPhotosOfAnEstimateDataOnlyArchive)
{
    makeArchive(false);
    const int before = claimCount();
    const QString oldImage = orv::db::findEntryNoCase(claimDir, QStringLiteral("image.db"));
    // If the local claim had no image table, the last check of this test would have nothing to
    // carry over.
    ASSERT_FALSE(oldImage.isEmpty());
    ExtractClaimArchive(claims.get(), archive, emServerNewer, false, 1);
    EXPECT_TRUE(rec->shown().empty()) << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(claimCount(), before);
    EXPECT_FALSE(claims->locate(QStringLiteral("ClaimID"), {1}));
    EXPECT_FALSE(QFileInfo::exists(claimDir));
    const QVariantMap row = newest();
    // makeArchive(false) left this table out, so it did not come from the archive.
    EXPECT_FALSE(orv::db::findEntryNoCase(folderOf(row), QStringLiteral("image.db")).isEmpty());
}

// The Inbox is box -200 with folder "inbox", although 0 is passed as the box. With the reset
// argument true, the server id goes from 700 to 0, the version from 4 to 1 and the company from 11
// to 0.
TEST_F(ClaimDownloadTest, TheInboxCopyWithServerIdsReset)
{
    makeArchive();
    ExtractClaimArchive(claims.get(), archive, emNoLocalClaim, true, 0);
    EXPECT_TRUE(rec->shown().empty()) << rec->texts().join(QLatin1Char('|')).toStdString();
    const QVariantMap row = newest();
    EXPECT_EQ(row.value(QStringLiteral("BoxID")).toInt(), -200);
    EXPECT_EQ(row.value(QStringLiteral("ClaimDir")).toString().toLower(), QStringLiteral("inbox"));
    EXPECT_EQ(row.value(QStringLiteral("SRVClaimID")).toInt(), 0);
    EXPECT_EQ(row.value(QStringLiteral("CLVersion")).toInt(), 1);
    EXPECT_EQ(row.value(QStringLiteral("CompanyUID")).toInt(), 0);
    EXPECT_TRUE(QFileInfo(folderOf(row)).isDir());
}

// Goes from an archive that is well formed but incomplete, through a damaged one, to ones that are
// refused as archives. After a refusal the claims list and the drawer's folders must be as they
// were, which nothingLeft compares with the state taken at the start.
TEST_F(ClaimDownloadTest, RefusedArchivesLeaveNothingBehind)
{
    const int before = claimCount();
    const QStringList folders = drawerFolders();
    auto nothingLeft = [&] {
        EXPECT_EQ(claimCount(), before);
        EXPECT_EQ(drawerFolders(), folders);
    };
    // No counters table in the claim folder.
    orv::db::deleteTable(claimDir, QStringLiteral("Autoincs.db"));
    // Looked up without regard to case, because the file on disk may be spelled differently from
    // the name used to delete it.
    ASSERT_TRUE(orv::db::findEntryNoCase(claimDir, QStringLiteral("autoincs.db")).isEmpty());
    makeArchive();
    ExtractClaimArchive(claims.get(), archive, emSameVersion, false, 1);
    EXPECT_EQ(rec->texts().value(0), QStringLiteral("F-1 is missing from archive."));
    nothingLeft();
    EXPECT_TRUE(QFileInfo::exists(archive)); // kept after a failure

    // A damaged entry: the archive stored without compression, one byte of a file changed.
    ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("autoincs.*")));
    makeArchive();
    QList<std::pair<QByteArray, QByteArray>> entries;
    {
        // The block closes the reader and removes the unpacked copies before the same archive path
        // is written again below.
        orv::zip::ZipReader reader(archive, orv::zip::EntryNames::FileNamesPerFolder);
        orv::test::TempDir unpacked;
        for (const orv::zip::Entry &e : reader.Entries()) {
            const QString target = unpacked.file(QString::number(e.index));
            reader.ExtractFile(e, target);
            // Entry names go back unchanged, so the rebuilt archive differs from the first in how
            // it is stored and not in its contents.
            entries.append({e.name.toUtf8(), orv::test::readFile(target)});
        }
    }
    orv::test::craftArchive(archive, entries);
    QByteArray bytes = orv::test::readFile(archive);
    const qsizetype at = bytes.indexOf("UNIQUEMARKER");
    // Can be found only because the entries are now uncompressed; in a deflated archive the text
    // would not be readable as such.
    ASSERT_GE(at, 0);
    // Turns the "U" into an "X". Length and stored checksum stay the same, so the damage shows
    // only when the data is checked against its checksum.
    bytes[at] = 'X';
    orv::test::writeFile(archive, bytes);
    // Messages are cleared before each attempt, so that value(0) is the first message of that
    // attempt.
    rec->clear();
    ExtractClaimArchive(claims.get(), archive, emSameVersion, false, 1);
    EXPECT_EQ(rec->texts().value(0), QStringLiteral("F-1 is corrupted in archive."));
    nothingLeft();

    // Crafted names and no zip at all.
    const QList<QList<std::pair<QByteArray, QByteArray>>> crafted = {
        {{"arcs.db", "x"}, {"../x", "outside"}},
        {{"arcs.db", "x"}, {"/etc/x", "absolute"}},
        {{"arcs.db", "x"}, {"..\\..\\x", "outside"}},
    };
    // The second name in each archive points outside the target folder: by a relative path, by an
    // absolute one, and by backslashes, which must count as separators too. Each is refused with
    // the same message as a file that is no zip.
    for (const auto &c : crafted) {
        orv::test::craftArchive(archive, c);
        rec->clear();
        ExtractClaimArchive(claims.get(), archive, emSameVersion, false, 1);
        EXPECT_EQ(rec->texts().value(0), QStringLiteral("Invalid Archive File Cannot Extract Claim Information"));
        nothingLeft();
    }
    orv::test::writeFile(archive, "no zip");
    rec->clear();
    ExtractClaimArchive(claims.get(), archive, emSameVersion, false, 1);
    EXPECT_EQ(rec->texts().value(0), QStringLiteral("Invalid Archive File Cannot Extract Claim Information"));
}

// The mode would otherwise deal with the local claim, but a claim locked by another program must
// not be touched. The user is told, and the download still goes in as an additional claim, so the
// list grows by one.
TEST_F(ClaimDownloadTest, ALocalClaimInUseElsewhereIsKeptAndTheDownloadAdded)
{
    makeArchive();
    orv::test::OtherProgram other(QStringLiteral(ORV_FOUNDATION_TOOL), {"lock", claimDir, "F-1", "Other"});
    // The lock must be in place before the download starts.
    ASSERT_TRUE(other.ready());
    const int before = claimCount();
    ExtractClaimArchive(claims.get(), archive, emLocalNewer, false, 1);
    EXPECT_EQ(rec->texts().value(0), QStringLiteral("Our File Number [F-1] is in use by another user, Please try later."));
    EXPECT_EQ(claimCount(), before + 1);
    EXPECT_TRUE(claims->locate(QStringLiteral("ClaimID"), {1}));
    EXPECT_TRUE(QFileInfo::exists(QDir(claimDir).filePath(QStringLiteral("note.txt"))));
}

} // namespace

namespace {

// The second process of the kill test: the claim's archive downloaded into the Inbox again
// and again until it is killed. Its data root lies in a new folder below the one it is given.
class DownloadLoop : public ClaimDownloadTest {
public:
    // Test declares TestBody as pure virtual, so the class needs one to be created outside the
    // test runner.
    void TestBody() override {}
    // Does not return: the process ends when it is killed. The root is passed on before "ready" is
    // printed, so whoever waits for that word can already read it, and endl flushes the output so
    // that the word is not stuck in a buffer.
    int run(const QString &told)
    {
        SetUp();
        makeArchive();
        // A copy under another name outlives the downloads and supplies the archive for each new
        // round.
        const QString served = dir.file(QStringLiteral("served.KVZ"));
        QFile::copy(archive, served);
        orv::test::tellRoot(told, root);
        std::cout << "ready" << std::endl;
        for (;;) {
            // Each download takes its archive away.
            QFile::copy(served, archive);
            ExtractClaimArchive(claims.get(), archive, emNoLocalClaim, true, 0);
        }
    }
};

// Registered during static initialisation, so the loop is known by name when the program is
// started as the second process.
const bool downloadLoopRegistered = orv::test::registerKillLoop<DownloadLoop>("download-loop");

} // namespace

// After a download killed at any moment and the database check, every Inbox claim is whole
// and every Inbox folder is a listed claim's.
TEST(ClaimDownloadKill, ADownloadCutShortIsTakenBackByTheDatabaseCheck)
{
    ASSERT_TRUE(downloadLoopRegistered);
    int listed = 0;
    orv::test::killRounds(QStringLiteral("download-loop"), 20, 10, 1000, [&](const QString &root) {
        // The callback runs for the Inbox claims found after the check, with the claim's folder
        // and its row in the list. The results are added up over the rounds, for the last check of
        // the test.
        listed += orv::test::checkInboxAfterKill(root, [](const QString &folder, orv::db::Table &row) {
            EXPECT_EQ(orv::test::readFile(QDir(folder).filePath(QStringLiteral("note.txt"))), "UNIQUEMARKER in the claim");
            EXPECT_FALSE(orv::db::findEntryNoCase(folder, QStringLiteral("autoincs.db")).isEmpty());
            orv::db::Table own(folder, QStringLiteral("Claims.db"));
            // Looking at a claim must not change it.
            own.setReadOnly(true);
            own.open();
            own.first();
            // A claim that was listed before its own row received the new id would fail here.
            EXPECT_EQ(own.fieldByName(QStringLiteral("ClaimID"))->asInteger(), row.fieldByName(QStringLiteral("ClaimID"))->asInteger());
        });
    }, true);
    // The kills fell after some claims were listed (reported, for a test that would
    // otherwise prove nothing).
    RecordProperty("claims_listed", listed);
    EXPECT_GT(listed, 0);
}
