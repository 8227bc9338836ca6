/*
 * Exercises how the data root's folder is found and how paths below it are resolved. The fixture
 * builds a program folder and a data root in temporary directories; a test then writes an alias
 * file naming the root, and SetupAliases turns it into session aliases that GetAliasDir and the
 * drawer, claim and storage-path functions work from. Aliases, program folder, net folder and the
 * current-table pointers are process-wide, so a test that sets them has to undo it before the next
 * one runs.
 */
#include "foundation/DataRoot.h"
#include "platform/core/MessageService.h"
#include "platform/db/NetLocks.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/ScopedEnv.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace orv::db;

namespace {

class DataRootTest : public ::testing::Test {
protected:
    orv::test::TempDir program, root;

    void SetUp() override
    {
        SetProgramDir(program.path());
        // The mixed case is deliberate: later lookups spell these folders differently, such as
        // KVWUSER or 12.kvd, and expect the spelling on disk to come back.
        QDir(root.path()).mkpath("KVWUser/12.KVD/34.KVW");
        QDir(root.path()).mkpath("Inbox/5.KVW");
        QDir(root.path()).mkpath("Trash");
        QDir(root.path()).mkpath("Empty");
        QDir(root.path()).mkpath("NewSetup");
    }
    void TearDown() override
    {
        // Program folder, net folder and aliases outlive the fixture object, and the temporary
        // folders they name vanish with it, so they are cleared here.
        SetProgramDir(QString());
        Session::instance().setNetDir(QString());
        for (const char *a : {kDataRootAlias, kEmptyAlias, kNewSetupAlias})
            Session::instance().removeAlias(a);
        // This lookup has to stay last: GetAliasDir keeps a cache, and only now does the lookup
        // run against a session without the three aliases.
        GetAliasDir("none");
    }
    // Writes the root under the given key in the alias file beside the program. The key is a
    // parameter because the two editions look under different keys.
    void writeAliasIni(const QString &key)
    {
        orv::test::writeFile(program.file("DBAlias.ini"), ("[BDEAlias]\r\n" + key + "=" + root.path() + "\r\n").toUtf8());
    }
};

TEST_F(DataRootTest, SetupAliasesForBothEditions)
{
    // The second round starts with the aliases of the first still registered, so SetupAliases also
    // has to cope with aliases that exist.
    for (const char *key : {kAdjusterAliasKey, kContractorAliasKey}) {
        writeAliasIni(key);
        SetupAliases(key);
        EXPECT_EQ(GetAliasDir("duzuririvad"), root.path()) << key;
        EXPECT_EQ(GetAliasDir("DUZURIRIVAD"), root.path()) << key; // from the cache
        EXPECT_EQ(GetAliasDir("KVWEMPTY"), root.file("Empty"));
        EXPECT_EQ(GetAliasDir("KVWNEWSETUP"), root.file("NewSetup"));
        // SetUp makes no Network folder, so finding one shows that setting up the aliases created
        // it.
        EXPECT_TRUE(QDir(root.file("Network")).exists());
        // The count includes the caller: nobody else uses this fresh root, and the answer is 1,
        // not 0.
        EXPECT_EQ(GetNetUserCount(), 1);
    }
    // Repointing an existing alias.
    orv::test::TempDir other;
    orv::test::writeFile(program.file("DBAlias.ini"), ("[BDEAlias]\r\nDUZURIRIVAD=" + other.path() + "\r\n").toUtf8());
    SetupAliases(kAdjusterAliasKey);
    EXPECT_EQ(GetAliasDir(kDataRootAlias), other.path());
    EXPECT_EQ(ReadDBAliasIni("NoSuchKey"), "");
}

TEST_F(DataRootTest, MissingAliasFileGivesEmptyPaths)
{
    orv::ScopedMessageRecorder rec;
    SetupAliases(kAdjusterAliasKey);
    EXPECT_EQ(GetAliasDir(kDataRootAlias), "");
    // A missing alias file is no exception: the root's path is just empty, and a single message
    // tells the user about the net folder.
    EXPECT_EQ(rec->shown().size(), 1u); // the network folder could not be set
    EXPECT_TRUE(rec->texts().value(0).startsWith("Net Directory was not set"));
}

// Two users of one program folder, each with a configuration folder and a data root of
// their own: neither reaches the other's; without a file of their own both reach the
// workstation's, and without that the one beside the program.
TEST_F(DataRootTest, EachUsersAliasFileComesBeforeTheWorkstationsAndTheProgramsOne)
{
    orv::test::TempDir config, secondRoot, siteRoot;
    // Keeps the machine's real system-wide settings out of the test. The site folder holds no
    // alias file until later, so the first part sees only the users' own files.
    orv::test::ScopedEnv dirs("XDG_CONFIG_DIRS", QFile::encodeName(config.file("site")));
    const auto aliasFile = [](const QString &dataRoot) {
        return ("[BDEAlias]\r\nDUZURIRIVAD=" + dataRoot + "\r\n").toUtf8();
    };
    orv::test::writeFile(config.file("first/orvane/DBAlias.ini"), aliasFile(root.path()));
    orv::test::writeFile(config.file("second/orvane/DBAlias.ini"), aliasFile(secondRoot.path()));
    // The third user has no file, and at this point neither the site nor the program folder has
    // one either, hence the empty path. It also shows that the second user's root does not linger
    // from the round before.
    const struct {
        const char *user;
        QString expected;
    } users[] = {{"first", root.path()}, {"second", secondRoot.path()}, {"third", ""}};
    for (const auto &u : users) {
        orv::test::ScopedEnv home("XDG_CONFIG_HOME", QFile::encodeName(config.file(u.user)));
        SetupAliases(kAdjusterAliasKey);
        EXPECT_EQ(GetAliasDir(kDataRootAlias), u.expected) << u.user;
    }

    // From here the files appear in rising order of precedence, program, then workstation, then
    // user, so each step shows that the newly reachable file wins over those before it.
    orv::test::writeFile(program.file("DBAlias.ini"), aliasFile(root.path()));
    orv::test::ScopedEnv third("XDG_CONFIG_HOME", QFile::encodeName(config.file("third")));
    EXPECT_EQ(ReadDBAliasIni(kAdjusterAliasKey), root.path()) << "beside the program when no other holds it";
    orv::test::writeFile(config.file("site/orvane/DBAlias.ini"), aliasFile(siteRoot.path()));
    EXPECT_EQ(ReadDBAliasIni(kAdjusterAliasKey), siteRoot.path()) << "the workstation's comes first";
    // Set on top of the third user's value for the same variable. The two guards are destroyed in
    // reverse order, which brings the original value back.
    orv::test::ScopedEnv second("XDG_CONFIG_HOME", QFile::encodeName(config.file("second")));
    EXPECT_EQ(ReadDBAliasIni(kAdjusterAliasKey), secondRoot.path());
}

TEST_F(DataRootTest, DrawerAndClaimFolders)
{
    writeAliasIni(kAdjusterAliasKey);
    SetupAliases(kAdjusterAliasKey);
    // No current drawer or claim table has been set by this test yet, and the answer is an empty
    // path rather than a failure.
    EXPECT_EQ(GetDrawerDir(), "");
    EXPECT_EQ(GetClaimDir(), "");

    TableDef boxes;
    FieldDef path;
    path.name = "DataPath";
    path.size = 40;
    boxes.fields << path;
    createTable(root.path(), "Boxes.db", boxes);
    TableDef claims;
    FieldDef dir = path, sub = path;
    dir.name = "ClaimDir";
    sub.name = "ClaimSubDir";
    claims.fields << dir << sub;
    createTable(root.path(), "Claims.db", claims);

    Table cab(kDataRootAlias, "Boxes.db"), fold(kDataRootAlias, "Claims.db");
    cab.open();
    cab.append();
    cab.fieldByName("DataPath")->setAsString("12.kvd"); // found without regard to case
    cab.post();
    fold.open();
    fold.append();
    fold.fieldByName("ClaimDir")->setAsString("KVWUSER\\12.KVD"); // stored with the old separator
    fold.fieldByName("ClaimSubDir")->setAsString("34.KVW");
    fold.post();
    // Both functions read the row on which these global tables stand. After post that is the row
    // just added.
    CabinetTable = &cab;
    FolderTable = &fold;
    // DataPath holds only the drawer's own folder name. KVWUser is put in front and the spelling
    // is taken from disk, so 12.kvd becomes KVWUser/12.KVD.
    EXPECT_EQ(GetDrawerDir(), root.file("KVWUser/12.KVD"));
    EXPECT_EQ(GetClaimDir(), root.file("KVWUser/12.KVD/34.KVW"));
    // The pointers refer to locals of this test and must be cleared before those are destroyed, or
    // later code would follow them into dead objects.
    CabinetTable = FolderTable = nullptr;
}

TEST_F(DataRootTest, ClaimStoragePaths)
{
    writeAliasIni(kAdjusterAliasKey);
    SetupAliases(kAdjusterAliasKey);
    QDir(root.path()).mkpath("Elsewhere/KVWUSER");
    QFile::link(root.file("Empty"), root.file("KVWUser/link"));
    // Relative paths count from the data root, and a folder need not exist yet, as new.kvw shows.
    // The climbing case resolves step by step: from KVWUSER/12.KVD the first .. gives KVWUSER, the
    // second the root, and Empty then lies outside claim storage.
    struct Case {
        QString path;
        bool accepted;
    } cases[] = {
        {"trash", true},
        {"inbox", true},
        {"INBOX/5.KVW", true},
        {root.file("KVWUser/12.KVD/34.KVW"), true},
        {root.file("kvwuser/12.kvd/new.kvw"), true},
        {"KVWUSER/12.KVD/../../Empty", false},  // climbs out
        {root.file("Elsewhere/KVWUSER"), false}, // contains the word, lies elsewhere
        {"/tmp/KVWUSER/x", false},
        {root.file("KVWUser/link"), false},      // a link that leads out
        {root.path(), false},
        {"Empty", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsClaimStoragePath(c.path), c.accepted) << c.path.toStdString();
}

TEST_F(DataRootTest, AClaimStorageLinkIsFollowedWhateverTheSpellingsCase)
{
    writeAliasIni(kAdjusterAliasKey);
    SetupAliases(kAdjusterAliasKey);
    QDir(root.path()).mkpath("KVWUser/12.KVD");
    QFile::link(root.file("Empty"), root.file("KVWUser/12.KVD/Out"));
    // The last spelling names a file that does not exist below the link; it is refused because the
    // link above it already leads out of claim storage.
    for (const char *path : {"KVWUSER/12.KVD/OUT", "kvwuser/12.kvd/out", "KVWUser/12.KVD/Out", "KVWUSER/12.KVD/OUT/x.db"})
        EXPECT_FALSE(IsClaimStoragePath(root.file(path))) << path;
    EXPECT_TRUE(IsClaimStoragePath(root.file("kvwuser/12.kvd/34.KVW")));
}

TEST_F(DataRootTest, UniqueNames)
{
    const QString parent = root.file("KVWUser");
    QSet<QString> seen;
    const QStringList before = QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (int i = 0; i < 20; ++i) {
        // Creates the folder as well as choosing its name, and returns the bare name without the
        // parent's path.
        const QString name = CreateUniqueFolder(parent, ".KVD");
        ASSERT_FALSE(name.isEmpty());
        EXPECT_FALSE(name.contains('/'));
        EXPECT_TRUE(name.endsWith(".KVD"));
        EXPECT_FALSE(before.contains(name));
        EXPECT_FALSE(seen.contains(name));
        seen.insert(name);
        EXPECT_TRUE(QDir(parent).exists(name));
        // chopped(4) removes ".KVD", so a folder named 12.KVD is compared as 12.
        EXPECT_LT(name.chopped(4).toInt(), 65535);
    }
    const QString file = MakeUniqueFileName(root.path(), ".txt");
    EXPECT_TRUE(file.endsWith(".txt"));
    // Unlike CreateUniqueFolder, this only picks a name; the caller has to create the file.
    EXPECT_FALSE(QFile::exists(root.file(file)));
}

} // namespace
