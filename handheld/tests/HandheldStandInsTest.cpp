/*
 * Builds a demonstration data root, has MakeHandheldStandIns fill its PDA folder and checks that
 * what a handheld installation copies from there is present. The checks follow the three
 * subfolders: Binaries with the program and settings files, EmptyUser with the user tables and
 * PDASystem with the price tables. Tables and indexes go through the independent reader, so an
 * error that the program's own writer and reader have in common would still show.
 */
#include "handheld/tests/HandheldTestSupport.h"

#include "handheld/HandheldStandIns.h"

#include "foundation/MakeDataRoot.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/IniFile.h"

#include <QFileInfo>

using namespace orv::handheldtest;
using orv::test::TempDir;

TEST(HandheldStandIns, ADemonstrationDataRootCarriesWhatAnInstallationCopies)
{
    TempDir dir;
    const QString root = dir.file(QStringLiteral("root"));
    orv::test::copyNewDataRoot(root, QString(), QString(), true);
    MakeHandheldStandIns(root);

    const QString binaries = root + QStringLiteral("/PDA/Binaries/");
    // The size is asked rather than mere existence, because an empty file exists too. QFileInfo
    // gives 0 for a missing file, so that case fails here as well.
    for (const char *file : kHandheldProgramFiles)
        EXPECT_GT(QFileInfo(binaries + QLatin1String(file)).size(), 0) << file;
    // The fallback in these reads is an empty string, so a missing file, section or key fails the
    // comparison just as a wrong value does.
    const orv::IniFile ce(binaries + QStringLiteral("OrvaneCE.ini"));
    EXPECT_EQ(ce.readString(QStringLiteral("OrvaneCE"), QStringLiteral("Data"), {}), QStringLiteral("\\Orvane\\Data\\"));
    EXPECT_EQ(ce.readString(QStringLiteral("OrvaneCE"), QStringLiteral("Version"), {}), QStringLiteral("1.03"));
    const orv::IniFile control(binaries + QStringLiteral("Control.ini"));
    EXPECT_EQ(control.readString(QStringLiteral("SystemInfo"), QStringLiteral("Version"), {}), QStringLiteral("1.03"));
    EXPECT_EQ(control.readString(QStringLiteral("SystemInfo"), QStringLiteral("SystemDataVersion"), {}), QStringLiteral("1"));
    for (const char *key : {"0", "1", "2", "4", "5", "6"})
        EXPECT_TRUE(control.valueExists(QStringLiteral("GMT Defaults"), QLatin1String(key))) << key;

    // The twelve user tables, empty, read back by the independent reader.
    const QString emptyUser = root + QStringLiteral("/PDA/EmptyUser/");
    // Taken as a copy because the list tables are appended to it; both lists together must give
    // twelve.
    std::vector<const HandheldTableLayout *> user = HandheldTables();
    user.insert(user.end(), HandheldListTables().begin(), HandheldListTables().end());
    ASSERT_EQ(user.size(), 12u);
    for (const HandheldTableLayout *layout : user) {
        EXPECT_EQ(xbaseFields(layout->tablePath(emptyUser)), layoutFields(*layout)) << layout->name.toStdString();
        EXPECT_TRUE(xbaseRecords(layout->tablePath(emptyUser)).isEmpty()) << layout->name.toStdString();
        // An empty table still needs its complete index: the tags must exist even though they hold
        // no keys yet.
        EXPECT_EQ(xbaseTagOrder(layout->indexPath(emptyUser)).size(), size_t(layout->tags.size())) << layout->name.toStdString();
    }

    // The price tables of the demonstration databases.
    const QString system = root + QStringLiteral("/PDA/PDASystem/");
    const QJsonArray names = xbaseRecords(system + QStringLiteral("CB_DBNames.dbf"));
    // ASSERT rather than EXPECT, since the lines below reach into both rows.
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0].toArray()[0].toString(), QLatin1String(kDemoCostDbName));
    EXPECT_EQ(names[1].toArray()[0].toString(), QLatin1String(kDemoContentsDbName));
    EXPECT_EQ(names[1].toArray()[2].toInt(), 2);
    EXPECT_GT(xbaseRecords(system + QStringLiteral("CB_Reps.dbf")).size(), 10);
    EXPECT_GT(xbaseRecords(system + QStringLiteral("CB_Cat.dbf")).size(), 1);
    EXPECT_GT(xbaseRecords(system + QStringLiteral("CB_UOM.dbf")).size(), 0);
    EXPECT_GT(xbaseRecords(system + QStringLiteral("CB_LocF.dbf")).size(), 0);
    EXPECT_EQ(xbaseRecords(system + QStringLiteral("CB_GMTs.dbf")).size(), 2);
    EXPECT_TRUE(xbaseRecords(system + QStringLiteral("CB_GMTItems.dbf")).isEmpty());
    // The index is spelled CB_Uom.mdx although its table is CB_UOM.dbf; on a case-sensitive file
    // system the two spellings are different names.
    for (const char *index : {"CB_Cat.mdx", "CB_Reps.mdx", "CB_Uom.mdx", "CB_LocF.mdx", "CB_Scopes.mdx", "CB_Trades.mdx",
                              "CB_SubTrades.mdx", "CB_GMTItems.mdx", "CB_GMTs.mdx", "CB_DBNames.mdx"})
        EXPECT_FALSE(xbaseTagOrder(system + QLatin1String(index)).empty()) << index;
}
