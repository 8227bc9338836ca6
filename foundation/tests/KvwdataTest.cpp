/*
 * Checks the registry that scans a root folder for price databases and their GMT subfolders and
 * keeps one of each as the selection. Tests describe folders with DbSpec and GmtSpec, makeDb
 * writes them as real tables, and a TKVWDBRegistry made on the root reads them in its constructor.
 * Folders made later are seen only after Rescan or by a new registry. The checks cover which
 * databases are listed and in what order, how names and owners compare, and what the selection
 * answers. Databases that cannot be read are left out of the lists, and the recorder shows what
 * was reported.
 */
#include "foundation/Kvwdata.h"
#include "foundation/Schemas.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

using orv::db::Table;

namespace {

// One GMT folder for makeDb to write. The texts are bare pointers, so whatever they point to must
// live until makeDb has returned.
struct GmtSpec {
    const char *folder;
    const char *name;
    const char *owner = "ORVANE";
    bool readOnly = false;
};

// One database folder for makeDb to write. Tests fill it by position, so the order of the members
// matters; with the defaults, folder, type and name are enough for a database that the registry
// lists.
struct DbSpec {
    const char *folder;
    const char *type;
    const char *name;
    const char *owner = "ORVANE";
    // One GMT by default, because a database without a usable GMT is left out of the registry.
    std::vector<GmtSpec> gmts = {{"gmt.0", "Prices"}};
    // trade and subtrade rows; nothing: no subtrade.db at all
    std::optional<std::vector<std::pair<int, int>>> subtrades = std::vector<std::pair<int, int>>{{1, 1}, {2, 3}};
    // Being last, it can be given by position only when the GMTs and subtrades are spelled out
    // too.
    bool readOnly = false;
};

class KvwdataTest : public ::testing::Test {
protected:
    orv::test::TempDir root;
    orv::ScopedMessageRecorder rec;

    QString folder(const char *name) const { return root.file(QLatin1String(name)); }

    // Makes table `name` in `folder` (made when missing) with `make` and appends one row
    // per entry of `rows`, each a list of field values.
    using Row = std::vector<std::pair<const char *, QVariant>>;
    // The function passed as `make` gives the table its layout, and the fields named in `rows`
    // must belong to that layout. With no rows the table is still made, only empty.
    static void makeTable(const QString &folder, const char *name, void (*make)(Table &, bool),
                          const std::vector<Row> &rows)
    {
        // Makes missing parent folders as well, and does nothing for a folder that is already
        // there.
        QDir().mkpath(folder);
        Table t(folder, QLatin1String(name));
        make(t, true);
        t.open();
        for (const Row &row : rows) {
            t.append();
            for (const auto &[field, value] : row)
                t.fieldByName(QLatin1String(field))->setValue(value);
            t.post();
        }
    }

    // One database folder with its id.db, subtrade.db and GMT folders, made with the
    // cost-database and GMT layouts.
    void makeDb(const DbSpec &db) const
    {
        const QString dbFolder = folder(db.folder);
        makeTable(dbFolder, "ID.DB", MakeCostDbTable,
                  {{{"Name", db.name}, {"Type", db.type}, {"Owner", db.owner}, {"ReadOnly", db.readOnly}}});
        // An empty list still makes a table without rows, which the registry accepts; no list at
        // all leaves the file out, and opening it then fails.
        if (db.subtrades) {
            std::vector<Row> rows;
            for (const auto &[trade, subtrade] : *db.subtrades)
                rows.push_back({{"Trade", trade}, {"Subtrade", subtrade}});
            makeTable(dbFolder, "SUBTRADE.DB", MakeCostDbTable, rows);
        }
        for (const GmtSpec &g : db.gmts)
            makeTable(QDir(dbFolder).filePath(QLatin1String(g.folder)), "ID.DB", MakeGmtTable,
                      {{{"Name", g.name}, {"Owner", g.owner}, {"ReadOnly", g.readOnly}}});
    }

    static QStringList names(const TKVWDBRegistry &r)
    {
        QStringList out;
        r.GetDatabaseNames(out);
        return out;
    }
    static QStringList gmtNames(const TKVWDBRegistry &r, const QString &db)
    {
        QStringList out;
        r.GetGMTNames(out, db);
        return out;
    }
};

TEST_F(KvwdataTest, EachTypeGoesToItsListWithItsValues)
{
    // The GMTs are given in reverse, gmt.1 before gmt.0, so the order checked below has to come
    // from the folder names and not from the order of making.
    makeDb({"db.b", "BUILDING", "Build", "ORVANE", {{"gmt.1", "G1", "ACME", true}, {"gmt.0", "G0"}}});
    makeDb({"db.m", "MOBILE HOME", "Mobile"});
    makeDb({"db.k", "COMMERCIAL", "Commercial"});
    makeDb({"db.c", "CONTENTS", "Contents"});
    makeDb({"db.r", "REPLACEMENT", "Replacement", "ORVANE", {{"gmt.0", "Prices"}}, std::vector<std::pair<int, int>>{},
            true});
    TKVWDBRegistry r(root.path(), "", "", "", "");
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();

    // Stops the test here on a wrong count, because the entries are indexed below.
    ASSERT_EQ(r.BuildingList.size(), 3u);
    ASSERT_EQ(r.ContentsList.size(), 2u);
    // The lists keep the folders' name order.
    const TKVWBuildingDB &build = *r.BuildingList[0];
    EXPECT_EQ(build.Name, "Build");
    EXPECT_EQ(build.Path, folder("db.b"));
    EXPECT_EQ(build.Owner, "ORVANE");
    EXPECT_FALSE(build.ReadOnly);
    EXPECT_EQ(build.Kind, 0);
    // The highest values in the default subtrade rows {1, 1} and {2, 3}: trade 2 and subtrade 3.
    EXPECT_EQ(build.HighestTrade, 2);
    EXPECT_EQ(build.HighestSubtrade, 3);
    ASSERT_EQ(build.GMTs.size(), 2u);
    EXPECT_EQ(build.GMTs[0]->Name, "G0");
    EXPECT_EQ(build.GMTs[0]->Path, folder("db.b/gmt.0"));
    EXPECT_EQ(build.GMTs[1]->Name, "G1");
    EXPECT_EQ(build.GMTs[1]->Owner, "ACME");
    EXPECT_TRUE(build.GMTs[1]->ReadOnly);
    // Commercial databases share the building list and its Kind 0; mobile homes are in that list
    // too, but with Kind 1. The folders db.b, db.k and db.m give the order.
    EXPECT_EQ(r.BuildingList[1]->Name, "Commercial");
    EXPECT_EQ(r.BuildingList[1]->Kind, 0);
    EXPECT_EQ(r.BuildingList[2]->Name, "Mobile");
    EXPECT_EQ(r.BuildingList[2]->Kind, 1);

    EXPECT_EQ(r.ContentsList[0]->Name, "Contents");
    EXPECT_FALSE(r.ContentsList[0]->IsReplacement);
    const TKVWContentsDB &repl = *r.ContentsList[1];
    EXPECT_TRUE(repl.IsReplacement);
    EXPECT_TRUE(repl.ReadOnly);
    EXPECT_EQ(repl.Kind, 0);
    // The subtrade table exists but has no rows, and -1 stands for no trade found, as 0 is a
    // number a row can hold.
    EXPECT_EQ(repl.HighestTrade, -1);
    EXPECT_EQ(repl.HighestSubtrade, -1);
}

TEST_F(KvwdataTest, OwnerFiltersAreExactAndAnEmptyFilterAdmitsAll)
{
    makeDb({"db.1", "BUILDING", "Ours", "ORVANE"});
    makeDb({"db.2", "BUILDING", "Lower", "orvane"});
    makeDb({"db.3", "CONTENTS", "Other", "PWB"});
    makeDb({"db.4", "MOBILE HOME", "Mobile", "ACME"});
    makeDb({"db.5", "COMMERCIAL", "Shops", "ACME"});

    TKVWDBRegistry global(root.path(), "ORVANE", "ORVANE", "ORVANE", "ORVANE");
    EXPECT_EQ(names(global), QStringList{"Ours"});

    TKVWDBRegistry open(root.path(), "", "", "", "");
    // Building databases come first and contents databases after them, so "Other" is last although
    // its folder, db.3, comes before db.4 and db.5.
    EXPECT_EQ(names(open), (QStringList{"Ours", "Lower", "Mobile", "Shops", "Other"}));

    // One filter per type.
    TKVWDBRegistry mixed(root.path(), "orvane", "", "ACME", "ORVANE");
    // The filters stand for building, contents, mobile home and commercial, in that order.
    // "orvane" admits Lower but not Ours, the empty one admits Other, "ACME" admits Mobile, and
    // "ORVANE" keeps out Shops, which ACME owns.
    EXPECT_EQ(names(mixed), (QStringList{"Lower", "Mobile", "Other"}));
}

TEST_F(KvwdataTest, DatabasesThatCannotBeUsedAreLeftOutAndTheScanGoesOn)
{
    makeDb({"db.1", "BUILDING", "No GMT", "ORVANE", {}});
    // One GMT that opens is enough: the database stays listed and just the broken GMT is dropped.
    makeDb({"db.2", "BUILDING", "Broken GMT", "ORVANE", {{"gmt.0", "Fine"}}});
    QDir(folder("db.2/gmt.1")).mkpath("."); // a GMT folder without id.db
    makeDb({"db.3", "BUILDING", "Only broken GMT", "ORVANE", {}});
    QDir(folder("db.3/gmt.0")).mkpath(".");
    makeDb({"db.4", "CONTENTS", "No subtrades", "ORVANE", {{"gmt.0", "G"}}, std::nullopt});
    // Types compare with case, so "building" is unknown and gets the "Ignoring" message instead of
    // an open failure.
    makeDb({"db.5", "building", "Unknown type"});
    // The name fits the pattern of a database folder, so the scan tries this file too, fails to
    // open a table in it and goes on.
    orv::test::writeFile(folder("db.txt"), "a plain file");
    QDir(folder("db.6")).mkpath("."); // no id.db
    makeDb({"db.7", "CONTENTS", "Good"});

    TKVWDBRegistry r(root.path(), "", "", "", "");
    EXPECT_EQ(names(r), (QStringList{"Broken GMT", "Good"}));
    EXPECT_EQ(gmtNames(r, "Broken GMT"), QStringList{"Fine"});

    const QStringList shown = rec->texts();
    EXPECT_EQ(shown.count("Unknown Database Type Found, Ignoring"), 1);
    // The GMT folders and database folders that could not be opened each said so.
    int openFailures = 0;
    for (const QString &text : shown)
        if (text.startsWith("General Database Exception\nOpen Table Name : "))
            ++openFailures;
    EXPECT_EQ(openFailures, 5) << shown.join('|').toStdString(); // 2 GMTs, subtrade.db, db.txt, db.6
}

TEST_F(KvwdataTest, TooManyTradesAreReportedAndTheDatabaseStaysListed)
{
    std::vector<std::pair<int, int>> full;
    // Fills 25 rows from {0, 24} to {24, 0}. The highest trade is in the last row and the highest
    // subtrade in the first, so both are found only by looking through the whole table, and both
    // are exactly at the limit of 24.
    for (int t = 0; t <= 24; ++t)
        full.emplace_back(t, 24 - t);
    makeDb({"db.1", "BUILDING", "Full", "ORVANE", {{"gmt.0", "G"}}, full});
    {
        TKVWDBRegistry r(root.path(), "", "", "", "");
        EXPECT_TRUE(rec->texts().isEmpty());
        EXPECT_EQ(r.BuildingList.at(0)->HighestTrade, 24);
        EXPECT_EQ(r.BuildingList.at(0)->HighestSubtrade, 24);
    }
    // Trade 3 is within the limit and subtrade 25 is one above it; one of the two is enough for
    // the report.
    makeDb({"db.2", "CONTENTS", "Too many", "ORVANE", {{"gmt.0", "G"}}, std::vector<std::pair<int, int>>{{3, 25}, {1, 2}}});
    TKVWDBRegistry r(root.path(), "", "", "", "");
    EXPECT_EQ(names(r), (QStringList{"Full", "Too many"}));
    // One message for two databases: "Full" is scanned again here and still gives none.
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Error);
    EXPECT_EQ(rec->shown()[0].buttons, unsigned(orv::mbOK));
    // The numbers are the highest ones found and not row counts: the table has two rows, yet the
    // text says 3 trades and 25 subtrades. Both lines appear even though only the subtrades are
    // over the limit.
    EXPECT_EQ(rec->shown()[0].text, "Trade/Subtrade Totaller Limit Exceeded by Too many.\r"
                                    "3 trades in table - max allowed is 24.\r"
                                    "25 subtrades in table - max allowed is 24.");
}

TEST_F(KvwdataTest, SelectIgnoresCaseForBuildingDatabasesOnly)
{
    makeDb({"db.1", "BUILDING", "House", "ORVANE", {{"gmt.0", "Spring"}}});
    makeDb({"db.2", "CONTENTS", "Goods", "ORVANE", {{"gmt.0", "Autumn"}}});
    TKVWDBRegistry r(root.path(), "", "", "", "");

    EXPECT_TRUE(r.Select("HOUSE", "spring"));
    EXPECT_TRUE(r.Selected);
    EXPECT_EQ(r.SelectedKind, "BUILDING");
    // The getters give the names as stored, not as they were typed into Select.
    EXPECT_EQ(r.GetDatabaseName(), "House");
    EXPECT_EQ(r.GetGMTName(), "Spring");
    EXPECT_EQ(r.GetDatabaseDir(), folder("db.1"));
    EXPECT_EQ(r.GetGMTDir(), folder("db.1/gmt.0"));

    EXPECT_TRUE(r.Select("Goods", "Autumn"));
    EXPECT_EQ(r.SelectedKind, "CONTENTS");
    EXPECT_EQ(r.GetGMTDir(), folder("db.2/gmt.0"));

    // A contents database with the wrong case of its GMT: the database stays selected alone.
    EXPECT_FALSE(r.Select("Goods", "AUTUMN"));
    // Selected needs both a database and a GMT, while DatabaseSelected stays true for the database
    // alone.
    EXPECT_FALSE(r.Selected);
    EXPECT_TRUE(r.DatabaseSelected);
    EXPECT_FALSE(r.GMTSelected);
    EXPECT_EQ(r.GetDatabaseDir(), folder("db.2"));
    EXPECT_EQ(r.GetDatabaseName(), "Goods");
    EXPECT_EQ(r.GetGMTDir(), "");
    EXPECT_EQ(r.GetGMTName(), "");

    // A database name that is not found also clears what the call before had selected, so Goods
    // does not stay behind.
    EXPECT_FALSE(r.Select("GOODS", "Autumn"));
    EXPECT_FALSE(r.DatabaseSelected);
    EXPECT_EQ(r.GetDatabaseDir(), "");
    EXPECT_EQ(r.GetDatabaseName(), "");
}

TEST_F(KvwdataTest, SelectTriesEveryBuildingDatabaseOfTheName)
{
    makeDb({"db.1", "BUILDING", "Twin", "ORVANE", {{"gmt.0", "A"}}});
    makeDb({"db.2", "BUILDING", "twin", "ORVANE", {{"gmt.0", "B"}}});
    TKVWDBRegistry r(root.path(), "", "", "", "");
    // The first database of the name, db.1, has no GMT "b", so the search has to go on to db.2
    // instead of giving up there.
    EXPECT_TRUE(r.Select("TWIN", "b"));
    EXPECT_EQ(r.GetDatabaseDir(), folder("db.2"));
    // Going back to db.1 shows that the search starts from the beginning whatever is selected now.
    EXPECT_TRUE(r.Select("TWIN", "a"));
    EXPECT_EQ(r.GetDatabaseDir(), folder("db.1"));
}

TEST_F(KvwdataTest, NamesListsAndExistsCompareExactly)
{
    makeDb({"db.1", "BUILDING", "House", "ORVANE", {{"gmt.0", "Spring"}, {"gmt.1", "Summer"}}});
    makeDb({"db.2", "CONTENTS", "Goods", "ORVANE", {{"gmt.0", "Autumn"}}});
    makeDb({"db.3", "CONTENTS", "House", "ORVANE", {{"gmt.0", "Winter"}}});
    TKVWDBRegistry r(root.path(), "", "", "", "");

    EXPECT_EQ(names(r), (QStringList{"House", "Goods", "House"}));
    r.ShowBuilding = false;
    EXPECT_EQ(names(r), (QStringList{"Goods", "House"}));
    // Stays off for the rest of the test, and the later lookups in "Goods" still succeed: the two
    // flags limit the list of database names, not GetGMTNames or Exists.
    r.ShowContents = false;
    EXPECT_TRUE(names(r).isEmpty());
    r.ShowBuilding = true;
    EXPECT_EQ(names(r), QStringList{"House"});

    // The building database of a name comes first.
    EXPECT_EQ(gmtNames(r, "House"), (QStringList{"Spring", "Summer"}));
    EXPECT_EQ(gmtNames(r, "Goods"), QStringList{"Autumn"});
    EXPECT_TRUE(gmtNames(r, "HOUSE").isEmpty());
    QStringList kept{"x"};
    r.GetGMTNames(kept, "Goods");
    EXPECT_EQ(kept, (QStringList{"x", "Autumn"})); // appended

    // An empty GMT name asks about the database alone.
    EXPECT_TRUE(r.Exists("House", ""));
    EXPECT_TRUE(r.Exists("House", "Summer"));
    // The contents database "House" does have "Winter", but the building database of that name is
    // found first and the search ends with it.
    EXPECT_FALSE(r.Exists("House", "Winter"));
    EXPECT_FALSE(r.Exists("house", ""));
    EXPECT_FALSE(r.Exists("House", "summer"));
    EXPECT_TRUE(r.Exists("Goods", "Autumn"));
    EXPECT_FALSE(r.Exists("Nothing", ""));
}

TEST_F(KvwdataTest, UserGMTsAreThoseOfNoBuiltInOwner)
{
    // A GMT counts as the user's unless its owner is one of three built-in names, compared as a
    // whole and without case: "orvane" is built in, while "ORVANE2" and an empty owner are not.
    // The readOnly values vary separately, so that neither answer can be taken from the other.
    struct Case {
        const char *owner;
        bool readOnly;
        bool user;
    };
    const Case cases[] = {
        {"ORVANE", true, false}, {"orvane", false, false}, {"Pwb", false, false}, {"VelTrum", true, false},
        {"ACME", false, true},   {"", true, true},         {"ORVANE2", false, true},
    };
    std::vector<GmtSpec> gmts;
    std::vector<QByteArray> names;
    for (const Case &c : cases) {
        names.push_back("G" + QByteArray::number(int(names.size())));
        gmts.push_back({"", "", c.owner, c.readOnly});
    }
    // Like `names`, this keeps the texts alive for the bare pointers in `gmts` until makeDb has
    // read them.
    std::vector<QByteArray> folders;
    for (size_t i = 0; i < gmts.size(); ++i) {
        folders.push_back("gmt." + QByteArray::number(int(i)));
        gmts[i].folder = folders[i].constData();
        gmts[i].name = names[i].constData();
    }
    makeDb({"db.1", "BUILDING", "House", "ORVANE", gmts});
    TKVWDBRegistry r(root.path(), "", "", "", "");
    // With nothing selected both answers are false, so a false IsUserGMT does not by itself mean a
    // built-in GMT.
    EXPECT_FALSE(r.IsUserGMT());
    EXPECT_FALSE(r.IsGMTWritable());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].owner);
        ASSERT_TRUE(r.Select("House", QString::fromLatin1(names[i])));
        EXPECT_EQ(r.IsUserGMT(), cases[i].user);
        // Only the GMT's own ReadOnly decides, whoever owns it.
        EXPECT_EQ(r.IsGMTWritable(), !cases[i].readOnly);
    }
    // The GMT selected last, owned by "ORVANE2", answered true to both questions, so the false
    // answers below come from the clearing.
    r.ClearSelection();
    EXPECT_FALSE(r.IsUserGMT());
    EXPECT_FALSE(r.IsGMTWritable());
    EXPECT_EQ(r.GetGMTDir(), "");
}

TEST_F(KvwdataTest, RescanReadsTheFoldersAgainAndClearsTheSelection)
{
    makeDb({"db.1", "BUILDING", "House"});
    TKVWDBRegistry r(root.path(), "ORVANE", "ORVANE", "ORVANE", "ORVANE");
    ASSERT_TRUE(r.Select("House", "Prices"));
    // Made after the registry has scanned the root, so it can appear only through Rescan.
    makeDb({"db.2", "CONTENTS", "Goods"});
    r.Rescan();
    EXPECT_FALSE(r.Selected);
    EXPECT_FALSE(r.DatabaseSelected);
    EXPECT_FALSE(r.GMTSelected);
    // The pointers are cleared along with the flags, since they would otherwise refer to entries
    // of the earlier scan.
    EXPECT_EQ(r.SelectedDatabase, nullptr);
    EXPECT_EQ(r.SelectedGMT, nullptr);
    EXPECT_EQ(r.GetDatabaseDir(), "");
    EXPECT_EQ(names(r), (QStringList{"House", "Goods"}));
    EXPECT_TRUE(r.Select("Goods", "Prices"));
}

} // namespace
