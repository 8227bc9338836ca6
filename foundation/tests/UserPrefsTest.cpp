/*
 * Runs the user preferences against real files in a temporary data root: plain keys go to
 * UserP.ini in a section named after the user, secret keys to a separate file of the user's own.
 * SeedUserPrefs, the step run at login, fills in defaults, moves old secrets and restores the
 * recent claims. Further tests cover the flag files in a claim's folder, the invoice note, the
 * default GMT name and two processes writing at once. The code under test takes its context from
 * globals such as CurrentUserName and FolderTable, so tests switch user or claim by assigning
 * them.
 */
#include "foundation/UserPrefs.h"

#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/tests/DataRootFixture.h"
#include "foundation/HigherServices.h"
#include "foundation/Schemas.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/PrivateFiles.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <utility>
#include <vector>

using orv::IniFile;
using orv::db::Session;
using orv::db::Table;
using orv::test::TempDir;

namespace {


// Gives each test an empty data root and the user name that applies before a login. The globals
// outlive a test, so TearDown has to put them back for the next one.
class UserPrefsTest : public ::testing::Test {
protected:
    TempDir root;

    void SetUp() override
    {
        orv::test::pointDataRootAt(root.path());
        CurrentUserName = QStringLiteral("FIXCLAIMS");
        CurrentUserID = -1;
    }
    void TearDown() override
    {
        // Comes before root is destroyed, so the data root does not go on naming a folder that is
        // gone.
        orv::test::pointDataRootAt(QString());
        CurrentUserName = QStringLiteral("FIXCLAIMS");
        CurrentUserID = -1;
        // The table belongs to the test: a local one is already destroyed here, and one held by a
        // fixture goes right after. A pointer left behind would dangle.
        FolderTable = nullptr;
        SetEstimatingServices({});
    }
    IniFile prefsFile() const { return IniFile(root.file("UserP.ini")); }
    // Goes round WriteUserPrefString and straight to the shared file, so a test can plant text
    // there that the writers would not put there, even under a secret key.
    void store(const QString &key, const QString &value) { prefsFile().writeString(CurrentUserName, key, value); }
    // The stored text of `key` in the file that holds it.
    QString stored(const QString &key) const
    {
        // The "<missing>" default tells an absent key from one stored with empty text.
        if (IsUserSecretKey(key))
            return IniFile(UserSecretsFileName()).readString(UserSecretsSection(), key, "<missing>");
        return prefsFile().readString(CurrentUserName, key, "<missing>");
    }
};

TEST_F(UserPrefsTest, TypedReadersConvertTheStoredTextOrGiveTheirDefault)
{
    // A locale with "," as decimal separator must not change how numbers are read.
    const QLocale previous;
    // A default-constructed QLocale is the current default, so previous can restore it below. The
    // setting holds for the whole process and would otherwise reach later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // TRUE and FALSE count in any case; other text, empty text included, gives the default. So "1"
    // with the default false reads as false, and "yes" with the default true reads as true.
    struct BoolCase {
        const char *stored; // nullptr: no such key
        bool def, expected;
    } boolCases[] = {
        {"TRUE", false, true}, {"true", false, true}, {"False", true, false}, {"1", false, false},
        {"yes", true, true},   {"", true, true},      {nullptr, true, true},  {nullptr, false, false},
    };
    for (const BoolCase &c : boolCases) {
        // Without this, a row with nullptr would still find the value of the row before it.
        DeleteUserPref("Flag");
        if (c.stored)
            store("Flag", c.stored);
        EXPECT_EQ(ReadUserPrefBool("Flag", c.def), c.expected) << (c.stored ? c.stored : "missing");
    }

    // The whole text must be a decimal integer, apart from blanks around it: " 12 " gives 12,
    // while "12abc", "1.5" and "0x10" give 99 rather than the part that could be read.
    struct IntCase {
        const char *stored;
        int expected; // default 99
    } intCases[] = {
        {"42", 42}, {"-7", -7}, {" 12 ", 12}, {"12abc", 99}, {"1.5", 99}, {"0x10", 99}, {"", 99}, {nullptr, 99},
    };
    for (const IntCase &c : intCases) {
        DeleteUserPref("Number");
        if (c.stored)
            store("Number", c.stored);
        EXPECT_EQ(ReadUserPrefInt("Number", 99), c.expected) << (c.stored ? c.stored : "missing");
    }

    // Only a missing key is rounded: the default 1.2345 becomes the text "1.23" and is read back
    // as 1.23, while a stored "-0.125" keeps its three decimals. "nan" needs refusing on purpose,
    // because Qt's own conversion accepts it as a number.
    struct FloatCase {
        const char *stored;
        double def, expected;
    } floatCases[] = {
        {"2.5", 0, 2.5},        {"-0.125", 0, -0.125}, {"1,5", 7.25, 7.25}, {"abc", 7.25, 7.25},
        {"nan", 7.25, 7.25},    {"", 7.25, 7.25},
        // A missing value is read through its default's two-decimal text.
        {nullptr, 1.2345, 1.23}, {nullptr, -3, -3},
    };
    for (const FloatCase &c : floatCases) {
        DeleteUserPref("Ratio");
        if (c.stored)
            store("Ratio", c.stored);
        EXPECT_DOUBLE_EQ(ReadUserPrefFloat("Ratio", c.def), c.expected) << (c.stored ? c.stored : "missing");
    }
    QLocale::setDefault(previous);

    EXPECT_EQ(ReadUserPrefString("Nothing", "fallback"), "fallback");
    // Unlike the typed readers, the string reader takes empty text as a value, so a user can clear
    // a preference without getting the default back.
    store("Empty", "");
    EXPECT_EQ(ReadUserPrefString("Empty", "fallback"), ""); // present, even when empty
}

TEST_F(UserPrefsTest, ThePreferencesOfEachUserLiveInTheirOwnSection)
{
    // Before the login everything goes to [FIXCLAIMS].
    WriteUserPrefString("Font", "Courier");
    WriteUserPrefBool("Sound", true);
    EXPECT_EQ(prefsFile().readString("FIXCLAIMS", "Font", ""), "Courier");
    EXPECT_EQ(prefsFile().readString("FIXCLAIMS", "Sound", ""), "TRUE");

    // Assigning the name is all it takes to change sections. Nothing is inherited from
    // [FIXCLAIMS], so Font gives the default here although "Courier" is stored there.
    CurrentUserName = "JONES";
    EXPECT_EQ(ReadUserPrefString("Font", "Arial"), "Arial");
    WriteUserPrefBool("Sound", false);
    EXPECT_EQ(prefsFile().readString("JONES", "Sound", ""), "FALSE");
    EXPECT_EQ(ReadUserPrefString("sound", ""), "FALSE"); // keys ignore case

    DeleteUserPref("SOUND");
    EXPECT_FALSE(prefsFile().valueExists("JONES", "Sound"));
    EXPECT_TRUE(prefsFile().valueExists("FIXCLAIMS", "Sound"));
    DeleteUserPref("NeverWritten"); // nothing to delete: no failure
}

TEST_F(UserPrefsTest, FailuresGiveTheDefaultsAndWritesAreDropped)
{
    // No data root at all: nothing is written anywhere (not beside the program either).
    orv::test::pointDataRootAt(QString());
    EXPECT_EQ(UserPrefsFileName(), "");
    EXPECT_EQ(ReadUserPrefInt("Size", 14), 14);
    EXPECT_NO_THROW(WriteUserPrefString("Size", "10"));
    EXPECT_NO_THROW(DeleteUserPref("Size"));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("UserP.ini")));

    // A folder where the file should be: it can be neither read nor written.
    orv::test::pointDataRootAt(root.path());
    // A folder cannot be opened as a file even by root, so the failure does not depend on the
    // account that runs the tests.
    ASSERT_TRUE(QDir(root.path()).mkdir("UserP.ini"));
    EXPECT_EQ(ReadUserPrefString("Font", "Arial"), "Arial");
    EXPECT_TRUE(ReadUserPrefBool("Sound", true));
    EXPECT_NO_THROW(WriteUserPrefString("Font", "Courier"));
    EXPECT_NO_THROW(WriteUserPrefBool("Sound", false));
    EXPECT_NO_THROW(DeleteUserPref("Font"));
    EXPECT_NO_THROW(SeedUserPrefs());
    EXPECT_EQ(ReadUserPrefString("Font", "Arial"), "Arial");
}

TEST_F(UserPrefsTest, AnExistingFileIsFoundWithoutRegardToCase)
{
    // On a file system that tells case apart, a write that insisted on "UserP.ini" would create a
    // second file and split the preferences between the two.
    orv::test::writeFile(root.file("userp.INI"), "[FIXCLAIMS]\r\nFont=Courier\r\n");
    EXPECT_EQ(ReadUserPrefString("Font", "Arial"), "Courier");
    WriteUserPrefString("Size", "9");
    EXPECT_FALSE(QFile::exists(root.file("UserP.ini")));
    EXPECT_EQ(IniFile(root.file("userp.INI")).readString("FIXCLAIMS", "Size", ""), "9");
}

// Every preference that the first login of a user writes, with its value.
const std::vector<std::pair<const char *, const char *>> kSeeded = {
    {"Video", "1"},
    {"Server1", ""},
    {"EMail Address1", ""},
    {"Name1", ""},
    {"PassWord1", ""},
    {"Log File1", ""},
    {"Freehand", "FALSE"},
    {"CanSize", "100*12"},
    {"UnitsPerDot", "12"},
    {"Font", "Arial"},
    {"Size", "14"},
    {"Color", "0"},
    {"OP-EOP", ""},
    {"OP-EPP", ""},
    {"OP-CBCum", "FALSE"},
    {"OP-RGBasis", "2"},
    {"S-CBm", "TRUE"},
    {"S-CBe", "TRUE"},
    {"S-CBl", "TRUE"},
    {"S-CBo", "TRUE"},
    {"S-CBp", "TRUE"},
    {"S-CBa", "TRUE"},
    {"S-Rate", ""},
    {"S-CRate", ""},
    {"S-COpt", "2"},
    {"LN-LDate", ""},
    {"LN-Cat", ""},
    {"LN-LType", ""},
    {"LN-LCity", ""},
    {"LN-LState", ""},
    {"LN-Carrier", "-1"},
    {"LN-Adjuster", "-1"},
    {"LN-Agent", "-1"},
    {"LN-Contractor", "-1"},
    {"LN-AdjCo", "-1"},
    {"R-Serv-Due", "0"},
    {"R-Exp-Due", "0"},
    {"R-Ret-Due", "0"},
    {"R-From", "0"},
    {"R-To", "2"},
    {"R-Basis", "TRUE"},
    {"SOff-Addr", "2"},
    {"SOff-Memo1", ""},
    {"SOff-Memo2", ""},
    {"SOff-Memo3", ""},
    {"SOff-Memo4", ""},
    {"SOff-Line1", "Insured"},
    {"SOff-Line2", "Insured"},
    {"SOff-Line3", "Representative"},
    {"Main-Tab", "-1"},
    {"Main-SysTab", "0"},
    {"Main-Index", "ClaimNumber"},
    {"Sound", "FALSE"},
    {"LFL", "100"},
    {"LFM", "100"},
    {"LFE", "100"},
    {"Based On", "User Override"},
    {"GVU", "0"},
    {"Default Paper Width", "12240"},
    {"Default Paper Height", "15840"},
    {"Default Top Margin", "2520"},
    {"Default Bottom Margin", "1440"},
    {"Default Left Margin", "720"},
    {"Default Right Margin", "720"},
    {"RFontName", "Arial"},
    {"RFontSize", "10"},
};

TEST_F(UserPrefsTest, TheFirstLoginOfANewUserWritesEveryDefault)
{
    CurrentUserName = "NEWUSER";
    SeedUserPrefs();
    // The keys come back in file order, so the comparison at the end also checks the order in
    // which they were written.
    QStringList keys = prefsFile().readSection("NEWUSER");
    // Entries of the secrets section that are not secret keys are left out, so they cannot upset
    // the count.
    for (const QString &key : IniFile(UserSecretsFileName()).readSection(UserSecretsSection()))
        if (IsUserSecretKey(key))
            keys << key;
    ASSERT_EQ(keys.size(), qsizetype(kSeeded.size()));
    QStringList inTableOrder;
    for (const auto &[key, value] : kSeeded) {
        if (!IsUserSecretKey(key))
            inTableOrder << key;
        EXPECT_EQ(stored(key), value) << key;
    }
    // PassWord1 stands between Name1 and Log File1 in the table but comes last here, because the
    // keys of the secrets file were appended after those of the shared file.
    inTableOrder << "PassWord1"; // the one secret, in the user's own file
    EXPECT_EQ(keys, inTableOrder);
    EXPECT_FALSE(prefsFile().sectionExists("FIXCLAIMS"));
}

// Seeding does not treat each key alone. Main-Tab and Main-SysTab are a pair: with one missing
// both are reset, so the stored 3 becomes -1. The memo lines are a group: one that exists keeps
// the other three from being written. An empty text is repaired for Main-Index but kept for R-To.
TEST_F(UserPrefsTest, LaterLoginsKeepWhatTheUserChangedAndRepairWhatIsMissing)
{
    CurrentUserName = "JONES";
    store("font", "Courier");        // any case of the key counts
    store("Size", "dog");            // the missing mark
    store("Main-Tab", "3");          // its partner Main-SysTab is missing
    store("Main-Index", "");         // empty: reset at every login
    store("SOff-Memo3", "Thanks");   // one of the four memo lines exists
    store("R-To", "");               // empty is a value like any other
    SeedUserPrefs();

    EXPECT_EQ(stored("Font"), "Courier");
    EXPECT_EQ(stored("Size"), "14");
    EXPECT_EQ(stored("Main-Tab"), "-1");
    EXPECT_EQ(stored("Main-SysTab"), "0");
    EXPECT_EQ(stored("Main-Index"), "ClaimNumber");
    EXPECT_EQ(stored("SOff-Memo3"), "Thanks");
    for (const char *memo : {"SOff-Memo1", "SOff-Memo2", "SOff-Memo4"})
        EXPECT_EQ(stored(memo), "<missing>") << memo;
    EXPECT_EQ(stored("R-To"), "");

    // A second login changes nothing the user has set since.
    WriteUserPrefString("Main-Tab", "4");
    WriteUserPrefString("Main-Index", "Insured");
    // By now the pair is complete and Main-Index has text, so no rule has anything left to repair,
    // and the file must stay the same to the byte.
    const QByteArray before = orv::test::readFile(root.file("UserP.ini"));
    SeedUserPrefs();
    EXPECT_EQ(orv::test::readFile(root.file("UserP.ini")), before);
}

TEST_F(UserPrefsTest, SecretsAndToolCommandsLiveInTheUsersOwnFileAndOnlyThere)
{
    CurrentUserName = "ADJ";
    // The digits decide for the PassWord keys: "password12" is secret in any case of its letters,
    // "PassWordX" is not. For a tool, the command under Edit is secret and the name is not.
    const struct {
        const char *key;
        bool secret;
    } cases[] = {
        {"WPassWord", true}, {"PassWord1", true}, {"password12", true}, {"ToolM3Edit", true},
        {"ToolM3Name", false}, {"WName", false}, {"PassWordX", false}, {"Crypt32a1", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsUserSecretKey(c.key), c.secret) << c.key;
        // The value contains its key, so a read that returned another key's entry would show.
        WriteUserPrefString(c.key, "value-of-" + QString::fromLatin1(c.key));
        EXPECT_EQ(ReadUserPrefString(c.key, "<none>"), "value-of-" + QString::fromLatin1(c.key)) << c.key;
        // The two checks together demand that a key is in exactly one of the files; a secret
        // copied to both would fail.
        EXPECT_EQ(prefsFile().valueExists("ADJ", c.key), !c.secret) << c.key;
        EXPECT_EQ(IniFile(UserSecretsFileName()).valueExists(UserSecretsSection(), c.key), c.secret) << c.key;
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(UserSecretsFileName()).constData(), &st), 0);
    // The mask keeps the set-id and sticky bits as well as the permissions, so the mode must be
    // exactly read and write for the owner.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(QFileInfo(UserSecretsFileName()).path(), orv::UserConfigFolder());
    DeleteUserPref("WPassWord");
    EXPECT_EQ(ReadUserPrefString("WPassWord", "<none>"), "<none>");
}

TEST_F(UserPrefsTest, TheUsersSecretsInTheSharedFileMoveToTheUsersOwnFileOnTheFirstStart)
{
    const QByteArray old = "[ADJ]\r\nWName=adj\r\nWPassWord=1;2;3;\r\nPassWord2=4;5;\r\nToolM1Name=Calc\r\n"
                           "ToolM1Edit=/usr/bin/calc\r\n[OTHER]\r\nWPassWord=9;9;\r\nToolM1Edit=/usr/bin/other\r\n";
    // The move has two triggers, a login and the first read of a secret, and both must end in the
    // same state.
    for (const bool byLogin : {true, false}) {
        orv::test::writeFile(root.file("UserP.ini"), old);
        // The second pass needs this: with the first move on record, the old values put back into
        // the shared file would not be taken again.
        QFile::remove(UserSecretsFileName());
        CurrentUserName = "ADJ";
        if (byLogin)
            SeedUserPrefs();
        // Read before any login, the first secret read moves them all.
        EXPECT_EQ(ReadUserPrefString("ToolM1Edit", {}), "/usr/bin/calc") << byLogin;
        EXPECT_EQ(ReadUserPrefString("WPassWord", {}), "1;2;3;");
        EXPECT_EQ(ReadUserPrefString("PassWord2", {}), "4;5;");
        EXPECT_EQ(ReadUserPrefString("ToolM1Name", {}), "Calc");
        const QByteArray shared = orv::test::readFile(root.file("UserP.ini"));
        // The raw bytes are searched, so a value left behind under any key or section would be
        // noticed.
        for (const char *gone : {"1;2;3;", "4;5;", "/usr/bin/calc"})
            EXPECT_FALSE(shared.contains(gone)) << gone;
        // Only the current user's secrets move. Those of [OTHER] stay until that user starts the
        // program, since they belong in a different file.
        for (const char *kept : {"WName=adj", "ToolM1Name=Calc", "WPassWord=9;9;", "ToolM1Edit=/usr/bin/other"})
            EXPECT_TRUE(shared.contains(kept)) << kept;
        EXPECT_EQ(IniFile(UserSecretsFileName()).readSections(), QStringList{UserSecretsSection()});
    }

    // What shows up in the shared file after the move was planted there: never taken.
    prefsFile().writeString("ADJ", "ToolM2Edit", "/tmp/planted");
    SeedUserPrefs();
    EXPECT_EQ(ReadUserPrefString("ToolM2Edit", "<none>"), "<none>");

    // A move stopped half-way: the value already in the user's own file is the newer one.
    orv::test::writeFile(root.file("UserP.ini"), old);
    // A single secret in the user's file does not count as a finished move. The rest is still
    // fetched, so ToolM1Edit arrives, while 7;7; wins over the old 1;2;3;, which is then removed
    // from the shared file.
    orv::test::writeFile(UserSecretsFileName(), "[" + UserSecretsSection().toUtf8() + "]\r\nWPassWord=7;7;\r\n");
    SeedUserPrefs();
    EXPECT_EQ(ReadUserPrefString("WPassWord", {}), "7;7;");
    EXPECT_EQ(ReadUserPrefString("ToolM1Edit", {}), "/usr/bin/calc");
    EXPECT_FALSE(prefsFile().valueExists("ADJ", "WPassWord"));
}

// Both are filled by the callbacks that the next test registers. The start value -99 differs from
// the stored 3, so a callback that never ran would be noticed.
std::vector<std::pair<QString, int>> g_recent;
int g_video = -99;

TEST_F(UserPrefsTest, LoginRestoresTheRecentClaimsAndTheVideoPreference)
{
    Table claims(root.path(), "CLAIMS.DB");
    MakeRootTable(claims, true);
    claims.open();
    // Claim numbers that look like the other claim's id: the key is the claim id.
    for (const auto &[id, number] : {std::pair{10, "20"}, std::pair{20, "10"}}) {
        claims.append();
        claims.fieldByName("ClaimId")->setAsInteger(id);
        claims.fieldByName("ClaimNumber")->setAsString(number);
        claims.post();
    }
    // Claims must be found by ClaimId whichever index is active. The numbers are crossed for this:
    // looking up 10 as a claim number would land on the row with id 20.
    claims.setIndexName("File Number");
    FolderTable = &claims;

    store("MRU1Name", "First");
    store("MRU1Key", "10");
    store("MRU2Name", "Gone");
    store("MRU2Key", "99"); // no longer in the claim table
    store("MRU3Name", "Third");
    store("MRU3Key", "20");
    store("Video", "3");

    // Nothing registered: the claims are found and nothing else happens.
    EXPECT_NO_THROW(SeedUserPrefs());

    g_recent.clear();
    // The two callbacks used here are set and the others stay empty, so the login must get by with
    // services that are only partly filled in.
    EstimatingServices services;
    services.addMRUClaim = [](const QString &name, int key) { g_recent.emplace_back(name, key); };
    services.setVideoPref = [](int value) { g_video = value; };
    SetEstimatingServices(services);
    SeedUserPrefs();
    // The slots are added from the highest number down, so First, in slot 1, comes last. Slot 2 is
    // skipped because no claim has the id 99.
    const std::vector<std::pair<QString, int>> expected = {{"Third", 20}, {"First", 10}};
    EXPECT_EQ(g_recent, expected);
    EXPECT_EQ(g_video, 3);
    // The search moves the cursor of the shared table itself, so after a login FolderTable stands
    // on a different row than before.
    EXPECT_EQ(claims.fieldByName("ClaimId")->asInteger(), 10); // the last one found is current

    // Without a claim table the list stays empty.
    FolderTable = nullptr;
    g_recent.clear();
    SeedUserPrefs();
    EXPECT_TRUE(g_recent.empty());
}

TEST_F(UserPrefsTest, TheInvoiceNoteComesFromThePreferenceOrFromTheUsersFile)
{
    CurrentUserID = 7;
    // Starts with text in it to show that the note is emptied when neither the preference nor the
    // file exists, rather than left as it was.
    QByteArray note = "old content";
    LoadUserInvoiceNote(note);
    EXPECT_TRUE(note.isEmpty());

    // The file name ends in CurrentUserID, here 7, so the file ending in 8 must not be picked up.
    orv::test::writeFile(root.file("UserInvoiceNP_7.dat"), "{\\rtf1 Pay within 30 days}");
    orv::test::writeFile(root.file("UserInvoiceNP_8.dat"), "someone else's");
    // An empty R-Memo does not mean an empty note: the key is deleted and the text is read from
    // the file.
    store("R-Memo", "");
    LoadUserInvoiceNote(note);
    EXPECT_EQ(note, "{\\rtf1 Pay within 30 days}");
    EXPECT_EQ(stored("R-Memo"), "<missing>"); // the note has moved to the file

    // Text in the preference wins over the file, which is still there, and this time the key
    // stays.
    store("R-Memo", "Net 30 \u00e9");
    LoadUserInvoiceNote(note);
    EXPECT_EQ(QString::fromUtf8(note), QString::fromUtf8("Net 30 \u00e9"));
    EXPECT_EQ(stored("R-Memo"), QString::fromUtf8("Net 30 \u00e9"));
}

// A claim table whose current row names the claim folder KVWUSER/1.KVD/2.KVW.
class ClaimSettingsFilesTest : public UserPrefsTest {
protected:
    // Members of a derived class are destroyed before those of its base, so the table goes before
    // the temporary folder that holds its files.
    std::unique_ptr<Table> claims;
    QString claimDir;

    void SetUp() override
    {
        // Has to run first, because it points the data root at the folder in which the claim
        // folder and the table are then made.
        UserPrefsTest::SetUp();
        claimDir = root.file("KVWUSER/1.KVD/2.KVW");
        QDir().mkpath(claimDir);
        claims = std::make_unique<Table>(root.path(), "CLAIMS.DB");
        MakeRootTable(*claims, true);
        claims->open();
        claims->append();
        claims->fieldByName("ClaimId")->setAsInteger(1);
        // The claim folder is put together from the data root and these two fields, so they must
        // match claimDir: "KVWUSER/1.KVD" and "2.KVW" give KVWUSER/1.KVD/2.KVW.
        claims->fieldByName("Claimdir")->setAsString("KVWUSER/1.KVD");
        claims->fieldByName("ClaimSubdir")->setAsString("2.KVW");
        claims->post();
        // Assigned after the post, when the appended row is saved and current, since the current
        // row decides which claim is open.
        FolderTable = claims.get();
    }
};

TEST_F(ClaimSettingsFilesTest, ClaimDataFlagsAreOneOrZeroAndTrueWhenMissing)
{
    // Neither the file nor the key exists yet, and a flag nobody has set reads as true.
    EXPECT_TRUE(ReadClaimDataFlag("FloodTax"));
    WriteClaimDataFlag("FloodTax", false);
    // The same object is read again after the next write and must see the "1", so it may not hold
    // on to what it read first.
    IniFile file(claimDir + "/ClaimData.ini");
    EXPECT_EQ(file.readString("ClaimData", "FloodTax", ""), "0");
    EXPECT_FALSE(ReadClaimDataFlag("floodtax"));
    WriteClaimDataFlag("FloodTax", true);
    EXPECT_EQ(file.readString("ClaimData", "FloodTax", ""), "1");
    EXPECT_TRUE(ReadClaimDataFlag("FloodTax"));
    // Text other than "0" and "1" does not switch a flag off: "no" reads as true, as a missing key
    // does.
    file.writeString("ClaimData", "Other", "no");
    EXPECT_TRUE(ReadClaimDataFlag("Other"));

    // Without an open claim the reader has nothing and the writer cannot write.
    FolderTable = nullptr;
    EXPECT_TRUE(ReadClaimDataFlag("FloodTax"));
    // A dropped write would lose a setting of the claim unnoticed, so the writer throws where the
    // reader falls back to true.
    EXPECT_THROW(WriteClaimDataFlag("FloodTax", false), orv::EFileError);
    // A file-system failure reaches the caller.
    FolderTable = claims.get();
    // The file written above has to go first, or the folder could not take its name.
    QFile::remove(claimDir + "/ClaimData.ini");
    QDir(claimDir).mkdir("ClaimData.ini");
    EXPECT_THROW(WriteClaimDataFlag("FloodTax", false), orv::EFileError);
}

TEST_F(ClaimSettingsFilesTest, ExtraClaimFlagsAreTrueOrFalseAndNeverFail)
{
    // Despite its extension, ExtraClm.db is plain INI text and not a database table.
    orv::test::writeFile(claimDir + "/ExtraClm.db", "[Calc]\r\nA=true\r\nB=FALSE\r\nC=1\r\n");
    EXPECT_TRUE(ReadExtraClaimFlag("calc", "a", false));
    EXPECT_FALSE(ReadExtraClaimFlag("Calc", "B", true));
    // "1" means true in ClaimData.ini but is neither TRUE nor FALSE here, so the same entry gives
    // true or false depending on the default passed in.
    EXPECT_TRUE(ReadExtraClaimFlag("Calc", "C", true));
    EXPECT_FALSE(ReadExtraClaimFlag("Calc", "C", false));
    EXPECT_FALSE(ReadExtraClaimFlag("Main", "A", false));
    WriteExtraClaimFlag("Main", "Shown", true);
    EXPECT_EQ(IniFile(claimDir + "/ExtraClm.db").readString("Main", "Shown", ""), "TRUE");
    EXPECT_TRUE(ReadExtraClaimFlag("Main", "Shown", false));

    QFile::remove(claimDir + "/ExtraClm.db");
    QDir(claimDir).mkdir("ExtraClm.db");
    // The opposite of WriteClaimDataFlag: a failed write is swallowed, so callers cannot tell that
    // the flag was not saved.
    EXPECT_NO_THROW(WriteExtraClaimFlag("Main", "Shown", false));
    EXPECT_TRUE(ReadExtraClaimFlag("Main", "Shown", true));
    FolderTable = nullptr;
    EXPECT_NO_THROW(WriteExtraClaimFlag("Main", "Shown", false));
    EXPECT_FALSE(ReadExtraClaimFlag("Main", "Shown", false));
}

TEST_F(UserPrefsTest, TheDefaultGmtOfACostDatabase)
{
    EXPECT_EQ(GetDefaultGMTName("Building"), "");
    // The name of the cost database is the section name, matched without regard to case. [Other]
    // has no GMT key, which gives the same empty text as a missing section or a missing file.
    orv::test::writeFile(root.file("GMTNames.ini"), "[Building Costs]\r\nGMT=Spring Prices\r\n[Other]\r\nX=1\r\n");
    EXPECT_EQ(GetDefaultGMTName("BUILDING COSTS"), "Spring Prices");
    EXPECT_EQ(GetDefaultGMTName("Other"), "");
    EXPECT_EQ(GetDefaultGMTName("Missing"), "");
}

TEST_F(UserPrefsTest, TwoProgramsWritingTheirOwnUsersKeepEveryValue)
{
    const int count = 150;
    QProcess second;
    // The helper program writes the same number of keys for the user SECOND into the same
    // UserP.ini while the loop below writes those of FIRST.
    second.start(QStringLiteral(ORV_FOUNDATION_TOOL), {"write-prefs", root.path(), "SECOND", QString::number(count)});
    // Waiting for the start lets the two runs overlap. Each write changes one key of a shared
    // file, so a process that saved a copy read before the other's write would wipe out that
    // write.
    ASSERT_TRUE(second.waitForStarted(30000));

    CurrentUserName = "FIRST";
    for (int i = 0; i < count; ++i)
        WriteUserPrefString(QStringLiteral("K%1").arg(i), QString::number(i));
    ASSERT_TRUE(second.waitForFinished(120000));
    // The helper's output is read so that its own message appears if it ends with an error.
    const QString output = QString::fromUtf8(second.readAllStandardOutput());
    ASSERT_EQ(second.exitCode(), 0) << output.toStdString();

    for (const char *user : {"FIRST", "SECOND"}) {
        CurrentUserName = user;
        // The count shows lost or surplus keys and the loop shows wrong values: K149 must read
        // 149. The default -1 equals no expected value, so a missing key cannot pass.
        EXPECT_EQ(prefsFile().readSection(user).size(), count) << user;
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(ReadUserPrefInt(QStringLiteral("K%1").arg(i), -1), i) << user;
    }
}

} // namespace
