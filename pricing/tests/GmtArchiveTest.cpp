// The GMT archive dialog, driven as the GMT routines drive it, against real archives.
#include "pricing/Dbarc.h"
#include "foundation/MessageRoutines.h"
#include "pricing/tests/GmtFixture.h"

#include "platform/db/Session.h"
#include "platform/db/TableOps.h"
#include "platform/paradox/ParadoxTable.h"
#include "platform/paradox/tests/ParadoxFixtures.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <zip.h>

namespace orv::test {
namespace {

// Every file below `dir` with its contents, to see that nothing changed.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> all;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/Network/locks"))) // the engine's lock files
            continue;
        all.insert(QDir(dir).relativeFilePath(path), QFileInfo(path).isFile() ? readFile(path) : QByteArray("<dir>"));
    }
    return all;
}

// The names whose presence or contents differ between two snapshots.
QStringList changed(const QMap<QString, QByteArray> &a, const QMap<QString, QByteArray> &b)
{
    QStringList out;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (!b.contains(it.key()) || b.value(it.key()) != it.value())
            out << it.key();
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key()))
            out << it.key();
    return out;
}

class GmtArchiveTest : public GmtTest {
protected:
    QString second, third;

    void SetUp() override
    {
        GmtTest::SetUp();
        second = QDir(building).filePath(QStringLiteral("gmt.1"));
        third = QDir(building).filePath(QStringLiteral("gmt.2"));
        TableRows(second, "ITEMS.DB").add({{"Unique", 7}, {"Scope", 2}, {"Material", 12.5}});
    }

    bool archive(const QString &database, const QString &gmt, const QString &name)
    {
        registry->Rescan();
        TDBArcDialog d(nullptr, nullptr, true);
        d.EArcName->setText(name);
        d.CBDB->setCurrentIndex(d.CBDB->findText(database));
        d.CBDBChange();
        d.CBGMT->setCurrentIndex(d.CBGMT->findText(gmt));
        d.ArchiveBtnClick();
        return d.Succeeded;
    }

    bool unarchive(const QString &name)
    {
        registry->Rescan();
        TDBArcDialog d(nullptr, nullptr, false);
        d.EArcName->setText(name);
        d.ArchiveBtnClick();
        return d.Succeeded;
    }

    QStringList gmtNames(const QString &database)
    {
        registry->Rescan();
        QStringList names;
        registry->GetGMTNames(names, database);
        return names;
    }

    QStringList folders(const QString &dbDir) const
    {
        return QDir(dbDir).entryList({QStringLiteral("gmt.*")}, QDir::Dirs);
    }
};


TEST_F(GmtArchiveTest, ArchivePassesUnzipAndComesBackInPlace)
{
    const QString name = dir.file(QStringLiteral("second.GMT"));
    ASSERT_TRUE(archive(kBuilding, QStringLiteral("Second"), name));
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('|').toStdString();
    // Finishing says what was done, in the status bar rather than in a box.
    EXPECT_EQ(LastStatusNotice(), QStringLiteral("GMT Second of %1 archived to %2").arg(kBuilding, name));
    EXPECT_EQ(runProgram(QStringLiteral("unzip"), {QStringLiteral("-t"), QStringLiteral("-q"), name}, dir.path()), 0);
    QString listing;
    runProgram(QStringLiteral("unzip"), {QStringLiteral("-Z1"), name}, dir.path(), &listing);
    const QStringList entries = listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(entries.contains(QStringLiteral("ITEMS.DB")));
    EXPECT_TRUE(entries.contains(QStringLiteral("ID.DB")));
    for (const QString &e : entries)
        EXPECT_FALSE(e.contains(QLatin1Char('/')) || e.endsWith(QLatin1String("-journal"))) << e.toStdString();

    // Unarchived onto the same GMT with Yes: its files are overwritten in place.
    TableRows(second, "ITEMS.DB").add({{"Unique", 8}, {"Scope", 2}});
    messages->pushAnswer(orv::mrYes);
    ASSERT_TRUE(unarchive(name)) << messages->texts().join('|').toStdString();
    EXPECT_EQ(messages->texts(), QStringList{"Overwrite Existing GMT (Contents WILL BE LOST!!)"});
    EXPECT_EQ(LastStatusNotice(), QStringLiteral("GMT Second of %1 unarchived from %2").arg(kBuilding, name));
    orv::db::Table items(second, QStringLiteral("ITEMS.DB"));
    items.open();
    EXPECT_EQ(items.recordCount(), 1);
    EXPECT_EQ(folders(building).size(), 3);
    EXPECT_EQ(snapshot(privateDir).size(), 0);

    // No leaves the GMT as it is.
    items.close();
    TableRows(second, "ITEMS.DB").add({{"Unique", 9}, {"Scope", 2}});
    const auto before = snapshot(second);
    messages->clear();
    messages->pushAnswer(orv::mrNo);
    EXPECT_FALSE(unarchive(name));
    EXPECT_EQ(changed(snapshot(second), before), QStringList());
}

TEST_F(GmtArchiveTest, ArchiveOfADeletedGmtComesBackIntoTheFirstFreeFolder)
{
    const QString name = dir.file(QStringLiteral("second.GMT"));
    ASSERT_TRUE(archive(kBuilding, QStringLiteral("Second"), name));
    ASSERT_TRUE(QDir(second).removeRecursively());
    ASSERT_FALSE(gmtNames(kBuilding).contains(QStringLiteral("Second")));
    ASSERT_TRUE(unarchive(name));
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_TRUE(QFileInfo(QDir(building).filePath(QStringLiteral("GMT.1/ITEMS.DB"))).isFile());
    EXPECT_TRUE(gmtNames(kBuilding).contains(QStringLiteral("Second")));
}

TEST_F(GmtArchiveTest, FolderZippedByZipUnarchivesIntoANewFolder)
{
    const QString copy = dir.file(QStringLiteral("outside"));
    copyFolder(third, copy);
    setIdField(copy, "Name", QStringLiteral("Zipped"));
    QStringList args{QStringLiteral("-j"), QStringLiteral("-q"), dir.file(QStringLiteral("z.GMT"))};
    for (const QString &f : QDir(copy).entryList(QDir::Files))
        args << f;
    ASSERT_EQ(runProgram(QStringLiteral("zip"), args, copy), 0);
    ASSERT_TRUE(unarchive(dir.file(QStringLiteral("z.GMT"))));
    EXPECT_EQ(idField(QDir(building).filePath(QStringLiteral("GMT.3")), "Name"), QStringLiteral("Zipped"));
    EXPECT_TRUE(gmtNames(kBuilding).contains(QStringLiteral("Zipped")));
}

TEST_F(GmtArchiveTest, AnArchiveOfParadoxTablesComesInAsTablesOfThisSystemWithEveryRow)
{
    // A GMT as another installation archives it: Paradox tables with their blob files.
    TableRows(third, "ITEMS.DB").add({{"Unique", 9}, {"Scope", 3}, {"Material", 1.25}});
    const QString copy = dir.file(QStringLiteral("older"));
    copyFolder(third, copy);
    setIdField(copy, "Name", QStringLiteral("Older"));
    orv::paradox::test::makeParadoxFolder(copy);
    ASSERT_EQ(orv::paradox::tableFileKind(QDir(copy).filePath(QStringLiteral("ITEMS.DB"))), orv::paradox::TableFileKind::Paradox);
    QStringList args{QStringLiteral("-j"), QStringLiteral("-q"), dir.file(QStringLiteral("older.GMT"))};
    args << QDir(copy).entryList(QDir::Files);
    ASSERT_EQ(runProgram(QStringLiteral("zip"), args, copy), 0);

    ASSERT_TRUE(unarchive(dir.file(QStringLiteral("older.GMT")))) << messages->texts().join('|').toStdString();
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts()[0].startsWith(QStringLiteral("Paradox tables converted:\n")));
    EXPECT_TRUE(messages->texts()[0].contains(QStringLiteral("ITEMS.DB: Paradox table converted, ")));
    EXPECT_TRUE(gmtNames(kBuilding).contains(QStringLiteral("Older")));
    const QString made = QDir(building).filePath(QStringLiteral("GMT.3"));
    EXPECT_EQ(idField(made, "Name"), QStringLiteral("Older"));
    for (const QString &name : QDir(third).entryList({QStringLiteral("*.db")}, QDir::Files)) {
        EXPECT_EQ(orv::paradox::tableFileKind(QDir(made).filePath(name)), orv::paradox::TableFileKind::Engine) << name.toStdString();
        orv::db::Table original(third, name), taken(made, name);
        original.open();
        taken.open();
        EXPECT_EQ(taken.recordCount(), original.recordCount()) << name.toStdString();
        EXPECT_EQ(taken.definition().indexes.size(), original.definition().indexes.size()) << name.toStdString();
    }
    EXPECT_TRUE(QDir(made).entryList({QStringLiteral("*.mb"), QStringLiteral("*.px")}, QDir::Files).isEmpty());
}

TEST_F(GmtArchiveTest, RefusalsOfTheArchiveCommand)
{
    const QString name = dir.file(QStringLiteral("a.GMT"));
    // A standard GMT, whatever the letter case of its owner.
    setIdField(second, "Owner", QStringLiteral("Orvane"));
    EXPECT_FALSE(archive(kBuilding, QStringLiteral("Second"), name));
    EXPECT_FALSE(archive(kBuilding, QStringLiteral("Second"), QString()));
    EXPECT_FALSE(archive(QString(), QString(), name));
    EXPECT_FALSE(archive(kBuilding, QStringLiteral("Third"), dir.file(QStringLiteral("nowhere/a.GMT"))));
    EXPECT_EQ(messages->texts(), (QStringList{"Cannot Archive Standard Global Mod Tables.",
                                              "You First Need To Set The Archive File Name",
                                              "You First Need To Choose A Mod Table",
                                              "Path Not Found [" + dir.file(QStringLiteral("nowhere"))
                                                  + "], Select Another Name"}));
    EXPECT_FALSE(QFileInfo::exists(name));

    // A table open anywhere: nothing archived.
    messages->clear();
    orv::db::Table items(third, QStringLiteral("ITEMS.DB"));
    items.open();
    EXPECT_FALSE(archive(kBuilding, QStringLiteral("Third"), name));
    EXPECT_EQ(messages->texts(), QStringList{"Table In Use On The Network, Try Again later: ITEMS.DB"});
    EXPECT_FALSE(QFileInfo::exists(name));
}

TEST_F(GmtArchiveTest, AnExistingArchiveIsReplacedOnlyWhenConfirmedAndComplete)
{
    const QString name = dir.file(QStringLiteral("a.GMT"));
    writeFile(name, "old");
    messages->pushAnswer(orv::mrNo);
    EXPECT_FALSE(archive(kBuilding, QStringLiteral("Third"), name));
    EXPECT_EQ(readFile(name), QByteArray("old"));
    messages->clear();
    messages->pushAnswer(orv::mrYes);
    EXPECT_TRUE(archive(kBuilding, QStringLiteral("Third"), name));
    EXPECT_EQ(messages->texts(), QStringList{"Overwrite Existing Archive (Contents WILL BE LOST!!)"});
    EXPECT_EQ(runProgram(QStringLiteral("unzip"), {QStringLiteral("-t"), QStringLiteral("-q"), name}, dir.path()), 0);
}

TEST_F(GmtArchiveTest, ExtensionRules)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/x/a.zip", "/x/a.GMT"}, {"/x/a", "/x/a.GMT"}, {"/x/a.gmt", "/x/a.gmt"}, {"/x.v/a", "/x.v/a.GMT"},
        {"", ""}, {"/x/a.b.c", "/x/a.b.GMT"}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ForceGMTExtension(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    TDBArcDialog d(nullptr, nullptr, false);
    d.EArcName->setText(QStringLiteral("/x/a.zip"));
    d.EArcNameExit();
    EXPECT_EQ(d.EArcName->text(), QStringLiteral("/x/a.GMT"));
}

TEST_F(GmtArchiveTest, ModesShowTheirControls)
{
    TDBArcDialog a(nullptr, nullptr, true);
    EXPECT_EQ(a.windowTitle(), QStringLiteral("Archive"));
    EXPECT_EQ(a.ArchiveBtn->text(), QStringLiteral("Archive"));
    EXPECT_EQ(a.ArchiveBtn->toolTip(), QStringLiteral("Archive GMT"));
    EXPECT_EQ(a.CBDB->currentIndex(), 0);
    EXPECT_GT(a.CBGMT->count(), 0);
    EXPECT_TRUE(a.EDB->isHidden());
    TDBArcDialog u(nullptr, nullptr, false);
    EXPECT_EQ(u.windowTitle(), QStringLiteral("Unarchive"));
    EXPECT_EQ(u.ArchiveBtn->text(), QStringLiteral("Unarchive"));
    EXPECT_FALSE(u.ArchiveBtn->isEnabled());
    EXPECT_TRUE(u.CBDB->isHidden());
    // A name that is not a zip file leaves the button disabled.
    writeFile(dir.file(QStringLiteral("text.GMT")), "not a zip");
    u.EArcName->setText(dir.file(QStringLiteral("text.GMT")));
    EXPECT_FALSE(u.ArchiveBtn->isEnabled());
    EXPECT_TRUE(u.EDB->text().isEmpty());
}

TEST_F(GmtArchiveTest, ArchiveOfAnUnknownDatabaseCannotBeUnarchived)
{
    const QString name = dir.file(QStringLiteral("a.GMT"));
    ASSERT_TRUE(archive(kBuilding, QStringLiteral("Third"), name));
    setIdField(third, "Parent", QStringLiteral("Nowhere"));
    const QString other = dir.file(QStringLiteral("b.GMT"));
    ASSERT_TRUE(archive(kBuilding, QStringLiteral("Third"), other));
    const auto before = snapshot(root);
    EXPECT_FALSE(unarchive(other));
    EXPECT_EQ(messages->texts(), QStringList{"Database Not Found On This System, Cannot Associate GMT"});
    EXPECT_EQ(changed(snapshot(root), before), QStringList());
}

// Hostile and damaged archives: refused with a message naming them; the GMTs, the
// scratch folder and the archive stay as they were.
struct BadArchive {
    const char *label;
    std::function<void(const QString &archive, const QString &goodArchive)> make;
    const char *reason = ""; // what the refusal must say besides the archive's name
};

class BadGmtArchiveTest : public GmtArchiveTest, public ::testing::WithParamInterface<BadArchive> {};

TEST_P(BadGmtArchiveTest, IsRefusedAndChangesNothing)
{
    const QString good = dir.file(QStringLiteral("good.GMT"));
    ASSERT_TRUE(archive(kBuilding, QStringLiteral("Third"), good));
    const QString bad = dir.file(QStringLiteral("bad.GMT"));
    GetParam().make(bad, good);
    const auto before = snapshot(dir.path());
    messages->clear();
    messages->pushAnswer(orv::mrYes);
    EXPECT_FALSE(unarchive(bad));
    const QStringList texts = messages->texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.last().contains(bad) && texts.last().contains(QLatin1String(GetParam().reason)))
        << texts.join('|').toStdString();
    EXPECT_EQ(changed(snapshot(dir.path()), before), QStringList());
}

QByteArray entryOf(const QString &archive, const char *name)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    zip_stat_t st;
    zip_stat(za, name, ZIP_FL_NOCASE, &st);
    QByteArray data(static_cast<qsizetype>(st.size), '\0');
    zip_file_t *f = zip_fopen(za, name, ZIP_FL_NOCASE);
    zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    zip_discard(za);
    return data;
}

void withId(const QString &bad, const QString &good, const QByteArray &name, const QByteArray &data)
{
    craftArchive(bad, {{"ID.DB", entryOf(good, "ID.DB")}, {name, data}});
}

INSTANTIATE_TEST_SUITE_P(
    Archives, BadGmtArchiveTest,
    ::testing::Values(
        BadArchive{"parent", [](const QString &b, const QString &g) { withId(b, g, "../x", "evil"); }},
        BadArchive{"absolute", [](const QString &b, const QString &g) { withId(b, g, "/x", "evil"); }},
        BadArchive{"drive", [](const QString &b, const QString &g) { withId(b, g, "C:\\x", "evil"); }},
        BadArchive{"backslash", [](const QString &b, const QString &g) { withId(b, g, "a\\..\\x", "evil"); }},
        BadArchive{"case_twins", [](const QString &b, const QString &g) { withId(b, g, "id.db", "evil"); }},
        BadArchive{"damaged_table", [](const QString &b, const QString &g) { withId(b, g, "ITEMS.DB", "not a table"); }},
        BadArchive{"foreign_id", [](const QString &b, const QString &) { craftArchive(b, {{"ID.DB", "Paradox bytes"}}); }},
        BadArchive{"no_id", [](const QString &b, const QString &) { craftArchive(b, {{"ITEMS.DB", "x"}}); }},
        // 1 GB of zeros in some 1 MB beside a sound id table: refused before it is unpacked.
        BadArchive{"zip_bomb",
                   [](const QString &b, const QString &g) {
                       zerosArchive(b, {{"ID.DB", entryOf(g, "ID.DB")}}, "ITEMS.DB", qint64(1) << 30);
                   },
                   "times their stored size"},
        BadArchive{"damaged_paradox",
                   [](const QString &b, const QString &g) {
                       // Paradox tables, ITEMS.DB cut short.
                       const QString folder = QFileInfo(b).absolutePath() + QStringLiteral("/paradox");
                       QDir().mkpath(folder);
                       runProgram(QStringLiteral("unzip"), {QStringLiteral("-q"), g}, folder);
                       orv::paradox::test::makeParadoxFolder(folder);
                       const QString items = QDir(folder).filePath(QStringLiteral("ITEMS.DB"));
                       writeFile(items, readFile(items).left(readFile(items).size() - 700));
                       QStringList args{QStringLiteral("-j"), QStringLiteral("-q"), b};
                       runProgram(QStringLiteral("zip"), args + QDir(folder).entryList(QDir::Files), folder);
                       QDir(folder).removeRecursively();
                   }},
        BadArchive{"truncated",
                   [](const QString &b, const QString &g) { writeFile(b, readFile(g).left(readFile(g).size() - 30)); }},
        BadArchive{"bad_crc",
                   [](const QString &b, const QString &g) {
                       withId(b, g, "ITEMS.DB", entryOf(g, "ITEMS.DB"));
                       QByteArray bytes = readFile(b);
                       // well inside the stored data of ITEMS.DB, past its local header
                       const qsizetype at = bytes.indexOf("ITEMS.DB") + 1000;
                       bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
                       writeFile(b, bytes);
                   }},
        BadArchive{"link", [](const QString &b, const QString &g) {
                       const QString folder = QFileInfo(b).absolutePath() + QStringLiteral("/linkdir");
                       QDir().mkpath(folder);
                       writeFile(folder + QStringLiteral("/ID.DB"), entryOf(g, "ID.DB"));
                       QFile::link(QStringLiteral("/etc/passwd"), folder + QStringLiteral("/ITEMS.DB"));
                       runProgram(QStringLiteral("zip"), {QStringLiteral("-y"), QStringLiteral("-q"), b, QStringLiteral("ID.DB"),
                                                   QStringLiteral("ITEMS.DB")}, folder);
                   }}),
    [](const ::testing::TestParamInfo<BadArchive> &info) { return std::string(info.param.label); });

} // namespace
} // namespace orv::test
