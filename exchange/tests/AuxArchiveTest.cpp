// Shared-file archives: two kinds packed and taken back, a table of the kind held by
// another program, and archives that carry anything but the kind's files.
#include "exchange/ClaimTransfer.h"

#include "claims/tests/ClaimFolderFixture.h"
#include "platform/db/Session.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/OtherProgram.h"
#include "platform/zip/tests/ZipTestSupport.h"

namespace {

using orv::test::runProgram;

// Works on the data root of the claim fixture. Archives are written to the temporary folder, and
// their contents are listed by the external unzip, so a mistake shared by the packing and
// unpacking code would still show.
class AuxArchiveTest : public ClaimFolderFixture {
protected:
    // Just a path after SetUp; each test builds or crafts the file itself.
    QString archive;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        archive = dir.file(QStringLiteral("PHB.AUX"));
    }
    // Opens the table anew for each count, so the number comes from the table as it stands after a
    // build or an extraction.
    int rows(const char *table) const
    {
        orv::db::Table t(root, QLatin1String(table));
        t.open();
        return t.recordCount();
    }
    QStringList entries(const QString &zip) const
    {
        QString out;
        // -Z1 prints bare names, one a line; skipping empty parts drops the piece after the last
        // line break.
        EXPECT_EQ(runProgram(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip}, dir.path(), &out), 0);
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// Kinds are numbered from 1 to 8, and numbers just outside that range give a null pointer. A kind
// has separate names for upload and download, and masks that cover all files of its tables.
TEST_F(AuxArchiveTest, TheKindsAndTheirFiles)
{
    ASSERT_EQ(AuxFileNames().size(), 8);
    const TAuxFileKind *diary = FindAuxFileKind(6);
    ASSERT_NE(diary, nullptr);
    EXPECT_EQ(diary->code, QStringLiteral("DIA"));
    EXPECT_EQ(diary->uploadName, QStringLiteral("DIA.AUX"));
    EXPECT_EQ(diary->downloadName, QStringLiteral("DIA.DIA"));
    EXPECT_EQ(diary->masks, (QStringList{"mtdiaryl.*", "mtdiarys.*", "mtdiaryp.*"}));
    EXPECT_EQ(FindAuxFileKind(8)->comment, QStringLiteral("Orvane Custom Database Items WareHouse"));
    EXPECT_EQ(FindAuxFileKind(0), nullptr);
    EXPECT_EQ(FindAuxFileKind(9), nullptr);
}

TEST_F(AuxArchiveTest, TwoKindsArePackedAndTakenBack)
{
    // The added row makes sure the table is not empty; otherwise the count after the extraction
    // would equal the count after emptyTable and prove nothing.
    appendRow(root, QStringLiteral("mtadds.db"), {{"Last Name", QStringLiteral("Jones")}});
    ASSERT_EQ(BuildAuxArchive(1, archive), 0) << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(runProgram(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive}, dir.path()), 0);
    for (const QString &e : entries(archive))
        EXPECT_TRUE(e.startsWith(QLatin1String("mtadds."), Qt::CaseInsensitive)) << e.toStdString();
    QString comment;
    runProgram(QStringLiteral("unzip"), {QStringLiteral("-z"), archive}, dir.path(), &comment);
    EXPECT_TRUE(comment.contains(QStringLiteral("Orvane Phone Book WareHouse")));
    const int before = rows("mtadds.db");
    // Emptying the table first means that the rows counted below can have come only from the
    // archive.
    orv::db::emptyTable(root, QStringLiteral("mtadds.db"));
    ASSERT_EQ(ExtractAuxArchive(1, archive), 0) << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows("mtadds.db"), before);

    // Templates: two tables.
    const QString templates = dir.file(QStringLiteral("TPL.AUX"));
    ASSERT_EQ(BuildAuxArchive(3, templates), 0);
    const QStringList names = entries(templates);
    EXPECT_TRUE(names.contains(QStringLiteral("rpttmpgr.db"), Qt::CaseInsensitive)) << names.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("rpttmpl2.db"), Qt::CaseInsensitive));
    EXPECT_EQ(ExtractAuxArchive(3, templates), 0);
    // An old archive of the name is replaced.
    EXPECT_EQ(BuildAuxArchive(3, templates), 0);
    // The work folders start with a dot, so the listing needs the Hidden filter to see one that
    // was left behind by a build or an extraction.
    EXPECT_TRUE(QDir(root).entryList({QStringLiteral(".auxwork*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// Code 2 means that a table is in use, in contrast to 1 for an archive that cannot be taken. The
// check has to cover each table of the kind, not just the first, and has to come before anything
// is changed.
TEST_F(AuxArchiveTest, ATableOfTheKindHeldElsewhereRefusesBothWays)
{
    ASSERT_EQ(BuildAuxArchive(3, archive), 0);
    // Not the main table: the second table of the kind.
    orv::test::OtherProgram other(QStringLiteral(ORV_FOUNDATION_TOOL),
                                  {QStringLiteral("hold-table"), orv::db::Session::instance().netDir(), root,
                                   QStringLiteral("rpttmpl2.db"), QStringLiteral("Other")});
    // Extraction may start only when the other process reports that it has the table; otherwise
    // the test would race with it.
    ASSERT_TRUE(other.ready());
    const QByteArray before = orv::test::readFile(QDir(root).filePath(QStringLiteral("rpttmpgr.db")));
    EXPECT_EQ(ExtractAuxArchive(3, archive), 2);
    ASSERT_FALSE(rec->shown().empty());
    EXPECT_TRUE(rec->shown().back().text.endsWith(QStringLiteral("Cannot unarchive to database directory, Please try later.")));
    // The first table is free, yet it must stay the same byte for byte, because its partner cannot
    // be replaced.
    EXPECT_EQ(orv::test::readFile(QDir(root).filePath(QStringLiteral("rpttmpgr.db"))), before);
    // The first holder must let go and end before the second one starts, so that the build below
    // is refused because of mtadds alone.
    other.release();
    ASSERT_TRUE(other.finish());

    orv::test::OtherProgram main(QStringLiteral(ORV_FOUNDATION_TOOL),
                                 {QStringLiteral("hold-table"), orv::db::Session::instance().netDir(), root,
                                  QStringLiteral("mtadds.DB"), QStringLiteral("Other")});
    ASSERT_TRUE(main.ready());
    rec->clear();
    EXPECT_EQ(BuildAuxArchive(1, dir.file(QStringLiteral("new.AUX"))), 2);
    EXPECT_TRUE(rec->shown().back().text.endsWith(QStringLiteral("Cannot create archive to store, Please try later.")));
    // A refused build leaves no partial archive under the requested name.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("new.AUX"))));
}

TEST_F(AuxArchiveTest, AnArchiveWithAnythingButTheKindsFilesIsRefusedWithNothingWritten)
{
    // The bytes of a foreign table and of the kind's own table are kept for comparison, since a
    // refusal must leave both alone.
    const QByteArray users = orv::test::readFile(QDir(root).filePath(QStringLiteral("control.db")));
    const QByteArray book = orv::test::readFile(QDir(root).filePath(QStringLiteral("mtadds.db")));
    // In order: a foreign table beside a proper one, a proper name that climbs out of the folder,
    // a proper name inside a subfolder, and a file that is not of the kind at all. One bad entry
    // refuses the whole archive, even if a good one comes first.
    const QList<QList<std::pair<QByteArray, QByteArray>>> crafted = {
        {{"mtadds.db", "not a table"}, {"control.db", "replaced users"}},
        {{"mtadds.db", "x"}, {"../mtadds.db", "outside"}},
        {{"sub/mtadds.db", "in a folder"}},
        {{"UserP.ini", "[ADJ]"}},
    };
    for (const auto &entries : crafted) {
        // The last entry is the offending one, so its name labels the case.
        SCOPED_TRACE(entries.back().first.constData());
        orv::test::craftArchive(archive, entries);
        rec->clear();
        EXPECT_EQ(ExtractAuxArchive(1, archive), 1);
        ASSERT_FALSE(rec->shown().empty());
        EXPECT_TRUE(rec->shown().back().text.startsWith(QStringLiteral("Invalid Archive cannot extract Information")));
        EXPECT_EQ(orv::test::readFile(QDir(root).filePath(QStringLiteral("control.db"))), users);
        EXPECT_EQ(orv::test::readFile(QDir(root).filePath(QStringLiteral("mtadds.db"))), book);
        // The data root may have a UserP.ini of its own; the check fails only if the file holds
        // the crafted text.
        EXPECT_FALSE(QFileInfo::exists(QDir(root).filePath(QStringLiteral("UserP.ini"))) &&
                     orv::test::readFile(QDir(root).filePath(QStringLiteral("UserP.ini"))) == "[ADJ]");
    }
    // No zip at all.
    orv::test::writeFile(archive, "not a zip");
    EXPECT_EQ(ExtractAuxArchive(1, archive), 1);
}

// A kind is taken in whole or not at all: when its second table cannot take its place (a
// folder of the name is in the way), the first one, already renamed in, goes back too.
TEST_F(AuxArchiveTest, AKindIsTakenInWholeOrNotAtAll)
{
    ASSERT_EQ(BuildAuxArchive(3, archive), 0);
    // The groups the archive does not hold.
    appendRow(root, QStringLiteral("rpttmpgr.db"), {{"Group Name", QStringLiteral("Added after")}});
    // Counted after the extra group was added, so it is one more than the archive holds. If the
    // archive's table stayed in place, the count below would be one short.
    const int groups = rows("rpttmpgr.db");
    const QString second = ResolvePath(root, QStringLiteral("rpttmpl2.db"));
    orv::db::deleteTable(root, QFileInfo(second).fileName());
    // The folder gets a subfolder so that it is not empty and cannot be removed like an empty one
    // to make room for the table.
    ASSERT_TRUE(QDir().mkpath(second + QStringLiteral("/in the way")));
    EXPECT_EQ(ExtractAuxArchive(3, archive), 1);
    ASSERT_FALSE(rec->shown().empty());
    EXPECT_TRUE(rec->shown().back().text.contains(QStringLiteral("cannot take its place"))) << rec->shown().back().text.toStdString();
    EXPECT_EQ(rows("rpttmpgr.db"), groups);
    // The obstacle itself must also survive the failed extraction.
    EXPECT_TRUE(QFileInfo(second).isDir());
    EXPECT_TRUE(QDir(root).entryList({QStringLiteral(".auxwork*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

} // namespace
