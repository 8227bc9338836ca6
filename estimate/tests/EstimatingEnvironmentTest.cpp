/*
 * Checks the estimating helpers through the globals they share: the recent claims list, the login
 * log, the resource library name, the cut buffer, the virtual scope sheet, the set-up and
 * shut-down of the shared objects, claim type names and the supplement lock journal. Tests that
 * need files build a temporary data root and point the alias at it before calling the code, then
 * read back the result from disk or from the globals. Because those globals outlive a test, the
 * ones that redirect the root, brand, edition, user name or FolderTable put a neutral value back
 * at the end.
 */
#include "appcore/Edition.h"
#include "appcore/tests/TestEdition.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/EstimatingUtilities.h"
#include "estimate/tests/EstimateTestTables.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/testsupport/TestSupport.h"

#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Clearing first leaves the slots beyond the given entries in their cleared state. The index is
// not checked, so pass no more entries than MRUClaims has slots.
void setList(std::initializer_list<std::pair<const char *, int>> entries)
{
    ClearMRUClaims();
    size_t i = 0;
    for (const auto &[name, key] : entries)
        MRUClaims[i++] = TMRUClaim{QString::fromLatin1(name), key};
}

// Joins name and key for each slot, so one list comparison covers names, keys and order. A cleared
// slot reads ":-1".
QStringList keys()
{
    QStringList out;
    for (const TMRUClaim &e : MRUClaims)
        out << e.ClaimName + QLatin1Char(':') + QString::number(e.ClaimKey);
    return out;
}

TEST(RecentClaims, AddingMovesTheClaimToTheFront)
{
    // The key alone decides the outcome; the name passed is "New" in each case but shows up only
    // for the unknown key. Key 3 is found last, so C goes to the front and A and B move down one.
    // Key 9 is not found, so it is inserted in front and C falls off the end.
    struct Case {
        const char *what;
        int key;
        QStringList expected;
    } cases[] = {
        {"first again", 1, {"A:1", "B:2", "C:3"}},
        {"second swaps", 2, {"B:2", "A:1", "C:3"}},
        {"third to front", 3, {"C:3", "A:1", "B:2"}},
        {"new drops third", 9, {"New:9", "A:1", "B:2"}},
    };
    for (const Case &c : cases) {
        setList({{"A", 1}, {"B", 2}, {"C", 3}});
        AddMRUClaim(QStringLiteral("New"), c.key);
        EXPECT_EQ(keys(), c.expected) << c.what;
    }
}

TEST(RecentClaims, NewNamesAreCutAndKnownClaimsKeepTheirName)
{
    ClearMRUClaims();
    EXPECT_EQ(keys(), QStringList({":-1", ":-1", ":-1"}));
    AddMRUClaim(QString(40, QLatin1Char('x')), 5);
    EXPECT_EQ(MRUClaims[0].ClaimName.size(), kMRUClaimNameLength);
    AddMRUClaim(QStringLiteral("Other"), 6);
    // Key 5 now sits second, behind 6. Adding it again brings it to the front with its stored,
    // already shortened name, and "Renamed" is ignored.
    AddMRUClaim(QStringLiteral("Renamed"), 5);
    EXPECT_EQ(MRUClaims[0].ClaimName, QString(30, QLatin1Char('x')));
}

class LoginLogTest : public ::testing::Test {
protected:
    orv::test::TempDir root;
    void SetUp() override
    {
        orv::db::Session::instance().setAlias(kDataRootAlias, root.path());
        GetAliasDir(QStringLiteral("none")); // forget the cached alias folder
        CurrentUserName = QStringLiteral("SMITH");
    }
    // The alias and the user name are process-wide, so they must not carry over into later tests.
    void TearDown() override
    {
        orv::db::Session::instance().removeAlias(kDataRootAlias);
        CurrentUserName = QStringLiteral("FIXCLAIMS");
    }
    // Builds a new IniFile on each call, so a check does not depend on an object made before the
    // log functions wrote.
    orv::IniFile log() const { return orv::IniFile(root.file(QStringLiteral("Log.ini"))); }
};

TEST_F(LoginLogTest, LinesGoUnderTheCountUntilTenThenTheOldestIsDropped)
{
    // Even turns log in and odd turns log out, so key 0 holds a login and key 9 a logout, and the
    // log is exactly full.
    for (int i = 0; i < 10; ++i)
        i % 2 ? LogUserLogout() : LogUserLogin();
    EXPECT_EQ(log().readInteger("Log", "Count", -1), 10);
    EXPECT_TRUE(log().readString("Log", "0", "").startsWith("SMITH logged IN on "));
    EXPECT_TRUE(log().readString("Log", "9", "").startsWith("SMITH logged OUT on "));
    EXPECT_TRUE(log().readString("Log", "0", "").contains(" at "));

    // Marks the second entry so the shift can be seen. The eleventh line moves it from key 1 to
    // key 0 and takes key 9 itself, while Count stays at 10.
    log().writeString("Log", "1", "second line");
    CurrentUserName = QStringLiteral("JONES");
    LogUserLogin();
    EXPECT_EQ(log().readInteger("Log", "Count", -1), 10);
    EXPECT_EQ(log().readString("Log", "0", ""), "second line");
    EXPECT_TRUE(log().readString("Log", "9", "").startsWith("JONES logged IN on "));
    EXPECT_FALSE(log().valueExists("Log", "10"));
}

TEST_F(LoginLogTest, ACountAboveTenBehavesAsAFullLog)
{
    // The stored count stays 25, yet lines still shift within keys 0 to 9. "six" moves from key 5
    // to key 4, and key 5 becomes empty because key 6 had nothing to hand down.
    log().writeInteger("Log", "Count", 25);
    log().writeString("Log", "5", "six");
    LogUserLogout();
    EXPECT_EQ(log().readInteger("Log", "Count", -1), 25);
    EXPECT_EQ(log().readString("Log", "4", ""), "six");
    EXPECT_EQ(log().readString("Log", "5", ""), "");
    EXPECT_TRUE(log().readString("Log", "9", "").startsWith("SMITH logged OUT on "));
}

TEST_F(LoginLogTest, AMissingDataRootIsSwallowed)
{
    orv::db::Session::instance().setAlias(kDataRootAlias, root.file(QStringLiteral("gone")));
    // The alias has changed since SetUp, so the cached folder must be dropped again before
    // logging.
    GetAliasDir(QStringLiteral("none"));
    LogUserLogin();
    EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("gone/Log.ini"))));
}

TEST(ResourceLibrary, NamedByEditionAndBrand)
{
    // The brand alters the name only for the Adjuster edition with BrandGrelland; the Contractor
    // edition gives the same brand no suffix.
    struct Case {
        Edition edition;
        int brand;
        const char *expected;
    } cases[] = {
        {Edition::Adjuster, 0, "KVW_RES.DLL"},
        {Edition::Adjuster, BrandGrelland, "KVW_RESG.DLL"},
        {Edition::Adjuster, BrandNemra, "KVW_RES.DLL"},
        {Edition::Contractor, BrandGrelland, "DORV_RES.DLL"},
    };
    for (const Case &c : cases) {
        TestEdition = c.edition;
        InstallationBrand = c.brand;
        EXPECT_EQ(GetResourceDllName(), c.expected);
    }
    TestEdition = Edition::Adjuster;
    InstallationBrand = 0;
}

TEST(CutBuffer, EntriesAreKeptInOrderUntilCleared)
{
    AddToCutBuffer(512, 2, 10, 100, 8, 9, 12.5);
    AddToCutBuffer(513, 3, 11, 50, 4, 8, 6);
    // An assertion that stops the test, since the lines below index both entries.
    ASSERT_EQ(CutBuffer.size(), 2u);
    EXPECT_EQ(CutBuffer[0].Unique, 512);
    EXPECT_EQ(CutBuffer[0].AreaHeight, 9);
    EXPECT_EQ(CutBuffer[1].RawUnits, 6);
    ClearCutBuffer();
    EXPECT_TRUE(CutBuffer.empty());
}

// A root with three level-1 children, one of which has three children of its own.
class VirtualScopeSheetTest : public ::testing::Test {
protected:
    TCostDbOutline outline;
    TStringGrid grid{0, 3};

    void SetUp() override
    {
        auto header = std::make_unique<TDBHeader>();
        // The sheet for the root takes its row count from this number, not from the children
        // present, which leaves two rows to spare.
        header->Level1Count = 5; // more than the root has children
        outline.SetRoot(QStringLiteral("Test"), std::move(header));
        for (int i = 0; i < 3; ++i) {
            auto node = std::make_unique<TDBRepair>();
            node->Level = 1;
            // Nodes are numbered in the order they are added, with the root as 1. The second child
            // becomes 3 and gets 4, 5 and 6 beneath it before the last level-1 child is added as
            // 7.
            const int index = outline.AddChild(1, std::move(node));
            if (i == 1) {
                for (int j = 0; j < 3; ++j) {
                    auto child = std::make_unique<TDBRepair>();
                    child->Level = 2;
                    outline.AddChild(index, std::move(child));
                }
            }
        }
        grid.FixedRows = 2;
    }
    // Lists the NodeIndex behind each row. -99 means the row has no object, which keeps it
    // distinct from an attached object whose NodeIndex is -1.
    QList<int> rowObjects() const
    {
        QList<int> out;
        for (int row = 0; row < grid.rowCount(); ++row)
            out << (grid.RowObject(row) ? grid.RowObject(row)->NodeIndex : -99);
        return out;
    }
};

TEST_F(VirtualScopeSheetTest, OneRowPerChildBelowTheFixedRows)
{
    orv::ScopedMessageRecorder messages;
    // Node 3 has three children, so the grid grows to 2 fixed rows plus 3.
    BuildVirtualScopeSheet(&grid, &outline, 3, true);
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(rowObjects(), QList<int>({-99, -99, 4, 5, 6}));
    EXPECT_EQ(grid.item(2, 0)->text(), " ");
    EXPECT_EQ(messages->waitCaption(), "Building Virtual Scope Sheet");
    EXPECT_FALSE(messages->waitVisible());

    // Building again over a filled grid replaces its rows. Level1Count gives 2 + 5 = 7 rows; the
    // two without a child carry objects with index -1.
    BuildVirtualScopeSheet(&grid, &outline, 1, false);
    EXPECT_EQ(grid.rowCount(), 7);
    EXPECT_EQ(rowObjects(), QList<int>({-99, -99, 2, 3, 7, -1, -1}));

    // Takes the objects off the rows but leaves the row count at 7.
    DestroyVirtualScopeSheet(&grid, true);
    EXPECT_EQ(rowObjects(), QList<int>({-99, -99, -99, -99, -99, -99, -99}));
    EXPECT_EQ(messages->waitCaption(), "Destroying Virtual Scope Sheet");
}

TEST(EstimatingEnvironment, SetUpMakesTheSharedObjectsAndShutDownFreesThem)
{
    orv::test::TempDir dir;
    orv::test::copyNewDataRoot(dir.file(QStringLiteral("root")));
    orv::test::pointDataRootAt(dir.file(QStringLiteral("root")));
    QObject owner;
    KVWSetupPropertyEnvironment(&owner);
    ASSERT_NE(CostDbOutline, nullptr);
    ASSERT_NE(CostItemsTable, nullptr);
    EXPECT_EQ(CostItemsTable->tableName(), "Items.db");
    EXPECT_EQ(CostCrewsTable->tableName(), "Crews.db");
    EXPECT_EQ(CostDbOutline->ItemCount(), 0);
    EXPECT_NE(EstimateTable, nullptr);
    // Puts an entry in the cut buffer so that the emptiness check after shut-down proves
    // something.
    AddToCutBuffer(1, 1, 1, 1, 1, 1, 1);
    KVWShutDownPropertyEnvironment();
    EXPECT_EQ(CostDbOutline, nullptr);
    EXPECT_EQ(CostRepsTable, nullptr);
    EXPECT_EQ(EstimateTable, nullptr);
    EXPECT_TRUE(CutBuffer.empty());

    // The Nemra brand's company logo comes from the resource library.
    InstallationBrand = BrandNemra;
    // Set-up runs a second time after a shut-down, and the brand must already be set because the
    // logo is loaded here.
    KVWSetupPropertyEnvironment(&owner);
    ASSERT_NE(CompanyLogo, nullptr);
    EXPECT_FALSE(CompanyLogo->isNull());
    KVWShutDownPropertyEnvironment();
    InstallationBrand = 0;
    orv::test::pointDataRootAt(QString());
}

TEST(ClaimTypes, NamesByCode)
{
    struct Case {
        int code;
        const char *name;
    } cases[] = {{0, "N/A"}, {4, "Large Loss"}, {12, "VOSK"}, {13, "Unknown"}, {-1, "Unknown"}};
    for (const Case &c : cases) {
        // Starts with leftover text to show that the output is overwritten even for codes outside
        // the known range, such as 13 and -1.
        QString text = QStringLiteral("stale");
        GetClaimTypeName(c.code, text);
        EXPECT_EQ(text, c.name);
    }
}

TEST(SupplementLocks, TheJournalIsMadeFromTheTemplateWhenMissing)
{
    // Declared first and so destroyed last, after the tables opened on files inside it.
    orv::test::TempDir dir;
    const QString root = dir.file(QStringLiteral("root"));
    orv::test::copyNewDataRoot(root);
    orv::test::pointDataRootAt(root);
    // The folder must match ClaimDir and ClaimSubDir of the row added below, since the journal is
    // created there.
    QDir(root).mkpath(QStringLiteral("KVWUser/1.KVD/2.KVW"));
    orv::db::Table claims(QLatin1String(kDataRootAlias), QStringLiteral("Claims.db"));
    claims.open();
    orv::test::appendRow(claims, {{"ClaimDir", QStringLiteral("KVWUser/1.KVD")}, {"ClaimSubDir", QStringLiteral("2.KVW")}});
    // FolderTable points at a local table, so it has to be reset before this test returns.
    FolderTable = &claims;
    orv::ScopedMessageRecorder messages;

    const QDateTime today(QDate::currentDate(), QTime());
    // The first call finds no journal and creates it; the second appends to it, which gives two
    // rows with the type 4 entry last.
    AddSupplementLock(42, 2, true, today, 0);
    AddSupplementLock(42, 4, false, today, 0);
    orv::db::Table journal(GetClaimDir(), QStringLiteral("suplocks.db"));
    journal.open();
    ASSERT_EQ(journal.recordCount(), 2);
    journal.last();
    EXPECT_EQ(journal.fieldByName(QStringLiteral("LockedItem"))->asInteger(), 42);
    EXPECT_EQ(journal.fieldByName(QStringLiteral("LockType"))->asInteger(), 4);
    EXPECT_FALSE(journal.fieldByName(QStringLiteral("Locked"))->asBoolean());
    EXPECT_EQ(journal.fieldByName(QStringLiteral("LockedOn"))->asDateTime().date(), today.date());
    journal.close();

    // A claim folder that cannot take the table: said, and nothing is added.
    claims.edit();
    claims.fieldByName(QStringLiteral("ClaimSubDir"))->setAsString(QStringLiteral("missing.KVW"));
    claims.post();
    // Drops earlier messages so that the text checked below can only come from the next call.
    messages->clear();
    AddSupplementLock(43, 2, true, today, 0);
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_TRUE(messages->texts().last().startsWith("Could not locate Suplocks Database: " + root + "\nPlease Call "));
    FolderTable = nullptr;
    orv::test::pointDataRootAt(QString());
}

} // namespace
