// The zip layer against the real zip and unzip programs and against crafted archives.
#include "platform/zip/ZipArchive.h"
#include "platform/zip/tests/ZipTestSupport.h"
#include "platform/testsupport/ChildWork.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

#include <iostream>

using namespace orv::zip;
using orv::test::craftArchive;
using orv::test::runProgram;

namespace {

// The ASSERT leaves this helper alone, not the calling test, so a test goes on after a failed open
// with the failure already recorded. The file is created or truncated, and it is closed when `f`
// goes out of scope, so programs started on the next line see the full contents.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that can't be opened reads as an empty array, the same as an empty file. Comparing with
// non-empty contents therefore also proves that the file exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and folder below `dir`, relative to it.
QStringList tree(const QString &dir)
{
    QStringList all;
    // Hidden and System are needed so that dot files and dangling links show up too; a temporary
    // file left behind under such a name would otherwise go unnoticed.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << QDir(dir).relativeFilePath(it.next());
    // The iterator promises no order, and the tests compare this list with literal lists and with
    // earlier snapshots.
    all.sort();
    return all;
}

// Gives each test a temporary folder of its own, removed along with the fixture. The folders src,
// out and out/inner are made up front, so they appear in the expected tree listings.
class ZipTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString path(const QString &name) const { return tmp.filePath(name); }
    void SetUp() override
    {
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("src")));
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("out/inner")));
    }
};

} // namespace

TEST_F(ZipTest, WrittenArchivePassesUnzipAndListsNamesAlone)
{
    writeFile(path("src/items.db"), QByteArray(100000, 'x'));
    writeFile(path("src/id.db"), "identity");
    ZipWriter writer(path("a.GMT"));
    writer.AddFile(path("src/items.db"), "items.db");
    writer.AddFile(path("src/id.db"), "id.db");
    QList<int> percents;
    // The callback must run at least once during the commit; the values it gets are not checked,
    // as they may depend on how the data is cut up.
    writer.Commit([&](int percent, const QString &) { percents << percent; });
    EXPECT_FALSE(percents.isEmpty());
    EXPECT_EQ(runProgram("unzip", {"-t", "-q", "a.GMT"}, tmp.path()), 0);
    QString listing;
    EXPECT_EQ(runProgram("unzip", {"-Z1", "a.GMT"}, tmp.path(), &listing), 0);
    // The -Z1 listing has one name per line. It must show the names given to AddFile, in the order
    // they were added, without the src folder they were read from.
    EXPECT_EQ(listing.split('\n', Qt::SkipEmptyParts), (QStringList{"items.db", "id.db"}));
    // The whole tree is compared so that a temporary file left next to the finished archive would
    // fail the test.
    EXPECT_EQ(tree(tmp.path()), (QStringList{"a.GMT", "out", "out/inner", "src", "src/id.db", "src/items.db"}));
}

TEST_F(ZipTest, FailedWriteKeepsTheOldArchive)
{
    writeFile(path("a.GMT"), "old archive");
    ZipWriter writer(path("a.GMT"));
    // Adding a missing file must not throw here, since nothing in the test would catch it; the
    // error is expected from Commit, which is where the sources have to be readable.
    writer.AddFile(path("src/missing.db"), "missing.db");
    EXPECT_THROW(writer.Commit(), EZipError);
    EXPECT_EQ(readFile(path("a.GMT")), QByteArray("old archive"));
    // Neither a half-written archive nor a temporary file may remain after the failure.
    EXPECT_EQ(tree(tmp.path()), (QStringList{"a.GMT", "out", "out/inner", "src"}));
}

TEST_F(ZipTest, ReplacesAnOldArchiveOnlyWhenComplete)
{
    // The old contents are not a zip, so the reader below can open the file and find one entry
    // only if Commit really replaced it.
    writeFile(path("a.GMT"), "old archive");
    writeFile(path("src/id.db"), "identity");
    ZipWriter writer(path("a.GMT"));
    writer.AddFile(path("src/id.db"), "id.db");
    writer.Commit();
    ZipReader reader(path("a.GMT"));
    ASSERT_EQ(reader.Entries().size(), 1);
    EXPECT_EQ(reader.Entries().at(0).fileName, "id.db");
}

TEST_F(ZipTest, ReadsArchivesOfZipByFileNameAlone)
{
    writeFile(path("src/ID.DB"), "identity");
    writeFile(path("src/items.db"), QByteArray(5000, 'y'));
    // Running zip inside src stores the names relative to that folder, so the reader meets entries
    // made by another program and not by ZipWriter.
    ASSERT_EQ(runProgram("zip", {"-r", "-q", "../r.zip", "."}, path("src")), 0);
    ZipReader reader(path("r.zip"));
    reader.Test();
    reader.ExtractTo(path("out/inner"));
    // The upper-case name must survive extraction as it was stored; on a case-sensitive file
    // system a changed name would read back as empty.
    EXPECT_EQ(readFile(path("out/inner/ID.DB")), QByteArray("identity"));
    EXPECT_EQ(readFile(path("out/inner/items.db")), QByteArray(5000, 'y'));

    // A file in a sub-folder is extracted by its file name; folder entries are ignored.
    craftArchive(path("sub.zip"), {{"GMT.3/", ""}, {"GMT.3/pubs.db", "pubs"}});
    ZipReader sub(path("sub.zip"));
    // The archive holds two entries, but the folder entry "GMT.3/" is not counted.
    ASSERT_EQ(sub.Entries().size(), 1);
    // The filter sees the last part of the name, so "GMT.3/pubs.db" matches as "pubs.db" and lands
    // directly in out, with no GMT.3 folder made.
    sub.ExtractTo(path("out"), [](const Entry &e) { return e.fileName == "pubs.db"; });
    EXPECT_EQ(readFile(path("out/pubs.db")), QByteArray("pubs"));
}

// One crafted archive and the stage at which it must be refused. The label serves both as the
// test's name and as the text shown on failure.
struct HostileCase {
    const char *label;
    QList<std::pair<QByteArray, QByteArray>> entries;
    bool refusedOnOpen; // else the data check (Test/ExtractTo) refuses it
};

// Joins the temporary folder of ZipTest with a parameter, which TEST_P needs in order to run the
// same body once for each HostileCase.
class HostileArchiveTest : public ZipTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileArchiveTest, IsRefusedAndWritesNothing)
{
    const HostileCase &c = GetParam();
    craftArchive(path("h.zip"), c.entries);
    // Taken after the archive is made, so that the archive itself is in both snapshots.
    const QStringList before = tree(tmp.path());
    try {
        ZipReader reader(path("h.zip"));
        // Reached when opening succeeded, which is already a failure for a case that must be
        // refused on opening.
        ASSERT_FALSE(c.refusedOnOpen) << c.label;
        reader.ExtractTo(path("out/inner"));
        FAIL() << c.label << " was extracted";
    } catch (const EZipError &e) {
        // The message must name the archive, so that a user can tell which file was refused.
        EXPECT_TRUE(e.message().contains(path("h.zip"))) << e.message().toStdString();
    }
    // The target is out/inner, so "../x" and "a/../../x" would both land at out/x, still below the
    // temporary folder, where this comparison would show them.
    EXPECT_EQ(tree(tmp.path()), before) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileArchiveTest,
    ::testing::Values(HostileCase{"parent", {{"id.db", "a"}, {"../x", "evil"}}, true},
                      HostileCase{"absolute", {{"/x", "evil"}}, true},
                      HostileCase{"drive", {{"C:\\x", "evil"}}, true},
                      HostileCase{"backslash parent", {{"a\\..\\x", "evil"}}, true},
                      HostileCase{"deep parent", {{"a/../../x", "evil"}}, true},
                      HostileCase{"case twins", {{"items.db", "a"}, {"ITEMS.DB", "b"}}, true},
                      HostileCase{"twins in folders", {{"a/id.db", "a"}, {"b/ID.db", "b"}}, true}),
    [](const ::testing::TestParamInfo<HostileCase> &info) {
        // GoogleTest accepts just letters, digits and underscores in a parameter's name, so
        // "backslash parent" becomes "backslash_parent".
        std::string name = info.param.label;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(ZipTest, LinkEntriesAreRefused)
{
    ASSERT_TRUE(QFile::link("/etc/passwd", path("src/id.db")));
    // With -y zip stores the link itself; without it the linked file's contents would be stored as
    // an ordinary entry and the test would prove nothing.
    ASSERT_EQ(runProgram("zip", {"-y", "-q", "../l.zip", "id.db"}, path("src")), 0);
    const QStringList before = tree(tmp.path());
    EXPECT_THROW(ZipReader(path("l.zip")), EZipError);
    EXPECT_EQ(tree(tmp.path()), before);
}

TEST_F(ZipTest, DamagedArchivesAreRefused)
{
    const QByteArray marker = "MARKER-DATA-0123456789-MARKER";
    craftArchive(path("good.zip"), {{"id.db", "identity"}, {"items.db", marker}});
    const QByteArray good = readFile(path("good.zip"));

    // A bad CRC: one byte of the stored data changed.
    QByteArray bad = good;
    // craftArchive stores the data uncompressed, so the marker can be found as it is. Index 3 of
    // "MARKER" is 'K'; turning it into 'x' keeps the sizes and the directory intact and leaves the
    // checksum as the one thing that no longer fits.
    bad[bad.indexOf(marker) + 3] = 'x';
    writeFile(path("crc.zip"), bad);
    // A truncated file.
    writeFile(path("cut.zip"), good.left(good.size() / 2));
    // Not a zip at all.
    writeFile(path("text.zip"), "just some text");
    writeFile(path("empty.zip"), "");

    const QStringList before = tree(tmp.path());
    {
        // Opening must succeed here, as the damage lies in the data and shows when the data is
        // read by Test or ExtractTo.
        ZipReader reader(path("crc.zip"));
        EXPECT_THROW(reader.Test(), EZipError);
        EXPECT_THROW(reader.ExtractTo(path("out/inner")), EZipError);
    }
    // These four fail in the constructor, before there is a reader to use; missing.zip is
    // deliberately not created.
    for (const char *name : {"cut.zip", "text.zip", "empty.zip", "missing.zip"})
        EXPECT_THROW(ZipReader(path(name)), EZipError) << name;
    // The extraction that failed left nothing behind (the first, sound file included is
    // the caller's to remove; the broken one is gone).
    QStringList after = tree(tmp.path());
    // removeAll does nothing when the name is absent, so the comparison holds whether or not id.db
    // is still there. A left-over items.db would fail it.
    after.removeAll("out/inner/id.db");
    EXPECT_EQ(after, before);
}

TEST_F(ZipTest, ExtractionNeverFollowsALinkInTheTarget)
{
    writeFile(path("victim"), "keep");
    // The link has the same name as the archive's entry, so writing through it would replace the
    // contents of victim.
    ASSERT_TRUE(QFile::link(path("victim"), path("out/id.db")));
    craftArchive(path("a.zip"), {{"id.db", "evil"}});
    ZipReader reader(path("a.zip"));
    EXPECT_THROW(reader.ExtractTo(path("out")), EZipError);
    EXPECT_EQ(readFile(path("victim")), QByteArray("keep"));
}

TEST(ZipEntryNames, SafeNamesPass)
{
    // Two dots are harmless inside a longer name such as "a..b.db" or "..a"; what matters is a
    // path part that consists of ".." alone. An empty reason means that the name is accepted.
    for (const char *name : {"id.db", "GMT.0/items.db", "a..b.db", "..a", "folder/"})
        EXPECT_TRUE(UnsafeEntryNameReason(name).isEmpty()) << name;
}

TEST_F(ZipTest, FolderArchivesMayRepeatAFileNameInOtherFoldersOnly)
{
    craftArchive(path("two.zip"), {{"A/1.kvw/Claims.db", "a"}, {"B\\2.kvw\\CLAIMS.DB", "b"}});
    // Both entries end in the same file name apart from case. The default rule compares file names
    // alone and refuses them; FileNamesPerFolder looks at the folders too and accepts them.
    EXPECT_THROW(ZipReader(path("two.zip")), EZipError);
    ZipReader reader(path("two.zip"), ZipReader::Names::FileNamesPerFolder);
    ASSERT_EQ(reader.Entries().size(), 2);
    // The later entry of the pair is reported, in its own spelling.
    EXPECT_EQ(DuplicateFileName(reader.Entries()), QStringLiteral("CLAIMS.DB"));
    EXPECT_TRUE(DuplicateFileName({reader.Entries().first()}).isEmpty());

    // One full name twice, with either separator and in any case, is still refused.
    craftArchive(path("same.zip"), {{"A/1.kvw/Claims.db", "a"}, {"a\\1.KVW\\claims.db", "b"}});
    EXPECT_THROW(ZipReader(path("same.zip"), ZipReader::Names::FileNamesPerFolder), EZipError);
}

TEST_F(ZipTest, ABadCrcIsReportedAsSuchAndTheFileKeptOnlyWhenAsked)
{
    const QByteArray marker = "MARKER-DATA-0123456789-MARKER";
    craftArchive(path("good.zip"), {{"image.db", marker}});
    QByteArray bad = readFile(path("good.zip"));
    bad[bad.indexOf(marker) + 3] = 'x';
    writeFile(path("crc.zip"), bad);
    ZipReader reader(path("crc.zip"));
    const Entry entry = reader.Entries().first();
    EXPECT_THROW(reader.ExtractFile(entry, path("out/dropped.db")), EZipCrcError);
    EXPECT_FALSE(QFile::exists(path("out/dropped.db")));
    EXPECT_THROW(reader.ExtractFile(entry, path("out/kept.db"), true), EZipCrcError);
    // One byte was changed on purpose, so the kept file is checked by its length and not by its
    // contents.
    EXPECT_EQ(readFile(path("out/kept.db")).size(), marker.size());
}

namespace {

// An archive of one deflated entry of `size` zero bytes whose stored sizes (in the local
// header and the directory both) are changed to declare `declared` bytes.
void bombArchive(const QString &archive, qint64 size, quint32 declared)
{
    orv::test::zerosArchive(archive, {}, "items.db", size);
    // The third bomb case declares its true size of 1 << 30, so its archive stays as libzip wrote
    // it.
    if (declared == size)
        return;
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    char field[4];
    // Zip headers hold their numbers in little-endian order, whatever the machine uses.
    qToLittleEndian<quint32>(declared, field);
    const qsizetype local = bytes.indexOf("PK\x03\x04"), central = bytes.indexOf("PK\x01\x02");
    // indexOf gives -1 for a signature that isn't found, and the local header must come before the
    // directory.
    ASSERT_TRUE(local >= 0 && central > local);
    // The unpacked size is at offset 22 of a local header and at offset 24 of a directory record.
    // Four bytes replace four, so later offsets, among them the one that leads to the directory,
    // stay valid.
    bytes.replace(local + 22, 4, field, 4);
    bytes.replace(central + 24, 4, field, 4);
    // readAll left the position at the end. The length hasn't changed, so writing from the start
    // covers the old contents completely.
    f.seek(0);
    f.write(bytes);
}

} // namespace

TEST_F(ZipTest, BombsAreRefusedQuicklyAndLeaveNothing)
{
    // The declared 0xF0000000 is 4026531840 bytes, which still fits the 32-bit field and stays
    // clear of 0xFFFFFFFF, the mark for a zip64 size.
    const struct {
        const char *label;
        qint64 size;
        quint32 declared;
        bool refusedOnOpen;
    } cases[] = {
        // 200 MB of zeros packed into some 200 KB but declaring 1000 bytes.
        {"unpacks past its declared size", 200 << 20, 1000, false},
        // 2 MB packed declaring 4 GB: no deflated data of that length unpacks to so much.
        {"declares more than it can hold", 2 << 20, 0xF0000000u, true},
        // 1 GB of zeros in some 1 MB, declared truly: within deflate's own bound, far
        // beyond what any archive of the program packs.
        {"a thousandfold", qint64(1) << 30, 1u << 30, true},
    };
    for (const auto &c : cases) {
        bombArchive(path("bomb.zip"), c.size, c.declared);
        // A file that was in the target beforehand must survive the clean-up after a refusal.
        writeFile(path("out/inner/first.db"), "kept");
        const QStringList before = tree(tmp.path());
        // Started after the archive is built, so that packing up to a gigabyte of zeros doesn't
        // count against the limit.
        const orv::test::ThreadCpuTimer clock;
        try {
            ZipReader reader(path("bomb.zip"));
            // EXPECT and ADD_FAILURE don't leave the loop, so the remaining cases still run after
            // one has failed.
            EXPECT_FALSE(c.refusedOnOpen) << c.label;
            reader.ExtractTo(path("out/inner"));
            ADD_FAILURE() << c.label << " was extracted";
        } catch (const EZipError &e) {
            EXPECT_TRUE(e.message().contains(path("bomb.zip"))) << e.message().toStdString();
        }
        EXPECT_LT(clock.elapsed(), 1000) << c.label;
        EXPECT_EQ(tree(tmp.path()), before) << c.label;
    }
}

TEST_F(ZipTest, ArchivesOfNearlyEmptyTablesAndOfPhotosStayWithinTheBoundsOfTheirKind)
{
    // Photos hardly pack; fresh tables are nearly all zeros and pack a thousandfold.
    QByteArray photo(8 << 20, Qt::Uninitialized);
    // A fixed seed gives the same bytes on each run. The top byte of each step is used because the
    // low bits of such a generator repeat after short periods.
    quint32 x = 12345;
    for (char &c : photo) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    // A fresh table: three pages, each with its header and an empty rest.
    QByteArray table(3 * 4096, '\0');
    // Fills 100 bytes at the head of each page, 300 of the 12288 in all. Page 0 starts with 1, 8,
    // 15 and page 1 with 32, so the headers differ from each other.
    for (int page = 0; page < 3; ++page)
        for (int i = 0; i < 100; ++i)
            table[page * 4096 + i] = char(page * 31 + i * 7 + 1);
    const struct {
        const char *label;
        int tables, photos;
    } cases[] = {
        {"a claim of empty tables", 40, 0},
        {"a hundred claims of empty tables", 4000, 0},
        {"a claim with many photos", 40, 6},
    };
    for (const auto &c : cases) {
        // The names t0.db, p0.jpg and so on return in each round, so the last round's files are
        // cleared first. Those of this round must stay until Commit has read them.
        QDir(path("src")).removeRecursively();
        QDir().mkpath(path("src"));
        ZipWriter writer(path("kind.zip"));
        for (int i = 0; i < c.tables; ++i) {
            const QString name = QStringLiteral("t%1.db").arg(i);
            writeFile(path("src/" + name), table);
            writer.AddFile(path("src/" + name), name);
        }
        for (int i = 0; i < c.photos; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i);
            // Turns the photo by i bytes: for i = 1 it starts with byte 1 and ends with byte 0.
            // The photos keep their 8 MB but no two are the same.
            writeFile(path("src/" + name), photo.mid(i) + photo.left(i));
            writer.AddFile(path("src/" + name), name);
        }
        ASSERT_NO_THROW(writer.Commit()) << c.label;
        // Each archive must pass both sets of bounds, and Test has to read the data as well, not
        // just the directory.
        for (const ArchiveBounds &bounds : {kClaimArchiveBounds, kGmtArchiveBounds})
            EXPECT_NO_THROW(ZipReader(path("kind.zip"), EntryNames::UniqueFileNames, bounds).Test()) << c.label;
    }
}

TEST_F(ZipTest, AFailedExtractionRemovesTheFilesItWrote)
{
    craftArchive(path("two.zip"), {{"a.db", "first"}, {"b.db", "second"}});
    // The file already there stops the extraction. It must keep its contents, as the extraction
    // didn't write it, while a.db from the same archive must not remain.
    writeFile(path("out/inner/b.db"), "in the way");
    ZipReader reader(path("two.zip"));
    EXPECT_THROW(reader.ExtractTo(path("out/inner")), EZipError);
    EXPECT_FALSE(QFile::exists(path("out/inner/a.db")));
    EXPECT_EQ(readFile(path("out/inner/b.db")), QByteArray("in the way"));
}

TEST_F(ZipTest, ExtractedFilesAreClosedToOtherUsersWhateverTheUmask)
{
    craftArchive(path("m.zip"), {{"claim.db", "insured"}});
    // A umask of 0 takes no permissions away, so the file is closed to others only if the
    // extraction asks for that itself. The mask belongs to the whole process and is put back
    // before the check.
    const mode_t old = ::umask(0);
    ZipReader(path("m.zip")).ExtractTo(path("out"));
    ::umask(old);
    EXPECT_EQ(QFile::permissions(path("out/claim.db")) & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
}

namespace {

// The second process of the free-space test: extracts the archive into the folder (a
// small file system of its own) and says what happened and how much it left there.
const bool extractRegistered = orv::test::registerChildWork("extract", [](const QStringList &a) {
    if (a.size() != 2)
        return 2;
    try {
        ZipReader(a[1]).ExtractTo(a[0]);
        std::cout << "extracted" << std::endl;
    } catch (const EZipError &e) {
        // A refusal still ends with exit code 0, because the parent judges the printed text; a
        // non-zero code is left for a wrong call or a failed mount.
        std::cout << "refused " << e.message().toStdString() << std::endl;
    }
    std::cout << "left " << tree(a[0]).size() << std::endl;
    return 0;
});

} // namespace

TEST_F(ZipTest, AnArchiveNeedingMoreThanTheFreeSpaceIsRefusedBeforeAnythingIsWritten)
{
    ASSERT_TRUE(extractRegistered);
    // Three files of 600 KB for a file system of 1 MB, mounted in a namespace of the
    // extracting process alone.
    craftArchive(path("big.zip"), {{"a.db", QByteArray(600 << 10, 'a')},
                                   {"b.db", QByteArray(600 << 10, 'b')},
                                   {"c.db", QByteArray(600 << 10, 'c')}});
    const QString target = path("small");
    ASSERT_TRUE(QDir().mkpath(target));
    QProcess p;
    // User and mount namespaces let an ordinary user mount a tmpfs. The parent can't see into that
    // mount, so the child has to report what is left there. For the shell, $0 is the target, $1
    // this test program and $2 the archive; exec makes the child's exit code the one seen here.
    p.start(QStringLiteral("unshare"),
            {"--user", "--map-root-user", "--mount", "sh", "-c",
             "mount -t tmpfs -o size=1m orvtest \"$0\" && exec \"$1\" --child-work extract \"$0\" \"$2\"", target,
             QCoreApplication::applicationFilePath(), path("big.zip")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    EXPECT_TRUE(out.startsWith(QStringLiteral("refused "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("only 1 MB free"))) << out.toStdString();
    // One file of 614400 bytes would fit into the 1048576 available and two would not, so an
    // extraction that simply ran until the disk was full could leave the first file behind.
    EXPECT_TRUE(out.contains(QStringLiteral("\nleft 0\n"))) << out.toStdString();
}
