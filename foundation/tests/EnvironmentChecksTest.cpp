/*
 * Tests the checks a program makes at start-up: that the data root's folders can be written, that
 * disk space is not short, that the user has a private temporary folder, and that user files are
 * copied. The first fixture builds a fresh data root and registers it with the session; the second
 * points TMPDIR at an empty folder, so that the temporary folder is made there. Both change
 * process-wide state (session, hooks, environment), so what SetUp or a test installs must be taken
 * back in TearDown. Messages the routines would show go to a recorder, and the tests compare the
 * recorded texts and types.
 */
#include "foundation/EnvironmentChecks.h"
#include "foundation/DataRoot.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/ProductHooks.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using orv::test::readFile;
using orv::test::writeFile;

namespace {

// Gives each test a complete, writable data root of its own; a test then breaks one part of it and
// calls CheckEnvironment.
class EnvironmentChecksTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    QString root;
    orv::ScopedMessageRecorder rec;

    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        for (const QString &sub : DataRootFolders())
            QDir().mkpath(QDir(root).filePath(sub));
        // The alias name is the same in every test while the folder behind it changes, so a folder
        // remembered from an earlier test would point to a root that is gone.
        orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root);
        GetAliasDir(QStringLiteral("none")); // forget the cached alias folder
        orv::db::Session::instance().setNetDir(file(QStringLiteral("Network")));
        ProductHooks hooks;
        // This name opens the access message that accessMessage() builds.
        hooks.productName = [] { return QStringLiteral("Orvane Test"); };
        SetProductHooks(hooks);
        // Plenty of free space is reported whatever the machine has, so the disk notice cannot
        // turn up in tests about folders.
        SetDiskSpaceQuery([](const QString &) { return DiskSpace{1'000'000'000, 2'000'000'000, QStringLiteral("/")}; });
    }
    void TearDown() override
    {
        // Empty values take out what SetUp or the test installed. This also drops query lambdas
        // that refer to a test's local variables.
        SetDiskSpaceQuery({});
        SetProductHooks({});
        orv::db::Session::instance().setNetDir(QString());
        orv::db::Session::instance().removeAlias(QLatin1String(kDataRootAlias));
    }

    // Path of an entry of the data root; an empty name gives the root itself.
    QString file(const QString &name) const { return QDir(root).filePath(name); }

    // The whole text of the access error. `failures` holds one line for each folder, each with its
    // own closing newline, since none is added here.
    QString accessMessage(const QString &failures) const
    {
        return QStringLiteral("Orvane Test needs full access to...\n") + failures
               + QStringLiteral("Your Network Administrator Needs to Grant Such Access.");
    }

    // Every test name of `folder` taken by a plain file.
    static void takeEveryTestName(const QString &folder)
    {
        // The numbers 0 to 65534 are the full range of test names, the same bound that
        // TestNamesAreRandomNumbersInTheFolder checks. Leaving one out would let the search find a
        // free name.
        for (int n = 0; n < 65535; ++n) {
            const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::number(n) + QStringLiteral(".tmp")));
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
            // A failed ASSERT leaves only this helper; the calling test goes on.
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
};

TEST_F(EnvironmentChecksTest, AWritableDataRootPassesAndLeavesNothingBehind)
{
    EXPECT_TRUE(CheckEnvironment());
    EXPECT_TRUE(rec->texts().isEmpty());
    // The empty name stands for the root. AllEntries makes the search cover test folders as well
    // as test files, since both kinds end in .tmp.
    for (const char *sub : {"", "Network", "GGMT", "KVWUSER", "Trash", "Inbox"})
        EXPECT_TRUE(QDir(file(QLatin1String(sub))).entryList({QStringLiteral("*.tmp")}, QDir::AllEntries).isEmpty()) << sub;
}

// Low space gives an information box, yet CheckEnvironment still returns true.
TEST_F(EnvironmentChecksTest, LowDiskSpaceIsANoticeOnly)
{
    // The notice comes at 9'000'000 bytes and no longer at 10'240'000, which is 10,000 Kbytes of
    // 1024 bytes. Zero and negative values are not taken as a full disk and give no notice.
    const struct {
        qint64 freeBytes;
        bool notice;
    } cases[] = {{9'000'000, true}, {10'240'000, false}, {-1, false}, {0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.freeBytes);
        // The recorder collects over all passes, so without this the count of one message would
        // fail on a later case.
        rec->clear();
        QString asked;
        // The lambda refers to variables of this pass, so a new one is installed before each call
        // of CheckEnvironment.
        SetDiskSpaceQuery([&](const QString &path) {
            asked = path;
            return DiskSpace{c.freeBytes, 100'000'000, QStringLiteral("/mnt/data")};
        });
        EXPECT_TRUE(CheckEnvironment());
        // The space is asked for the data root, not for the working or temporary folder.
        EXPECT_EQ(asked, root);
        if (!c.notice) {
            EXPECT_TRUE(rec->texts().isEmpty());
            continue;
        }
        // ASSERT rather than EXPECT, because the lines below index the first message.
        ASSERT_EQ(rec->shown().size(), 1u);
        EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Information);
        EXPECT_EQ(rec->shown()[0].buttons, orv::mbOK);
        // 9'000'000 of 100'000'000 bytes is 9.0 percent, and 9'000'000 / 1024 = 8789.06 is shown
        // as 8,789 Kbytes.
        EXPECT_EQ(rec->shown()[0].text,
                  QStringLiteral("Less than 10 Megabytes of disk space is available.\r\nLow disk space may cause system "
                                 "errors\r\nand affect system performance.\r\n\r\n9.0 percent of the space on drive "
                                 "'/mnt/data' is free. \r\n8,789 Kbytes free. "));
    }
}

TEST_F(EnvironmentChecksTest, TheRealFreeSpaceQueryFindsTheFileSystem)
{
    // An empty query brings back the built-in one, which asks the real file system.
    SetDiskSpaceQuery({});
    EXPECT_TRUE(CheckEnvironment()); // a test machine has room: nothing to say
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(EnvironmentChecksTest, AnUnwritableGgmtFolderStopsTheStart)
{
    SetDiskSpaceQuery([](const QString &) { return DiskSpace{}; }); // the query fails: the tests still run
    const QString ggmt = file(QStringLiteral("GGMT"));
    // A plain file in the folder's place makes every attempt to create something below it fail
    // with ENOTDIR. Unlike removed write permission, this also works when the tests run as root.
    QDir(ggmt).removeRecursively();
    writeFile(ggmt, "a file where a folder should be");

    EXPECT_FALSE(CheckEnvironment());
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Error);
    // For GGMT the system's error number follows the path after a colon; on Linux, where ENOTDIR
    // is 20, the line ends in "GGMT:20".
    EXPECT_EQ(rec->shown()[0].text, accessMessage(ggmt + QStringLiteral(":") + QString::number(ENOTDIR) + QStringLiteral("\n")));
}

TEST_F(EnvironmentChecksTest, EveryFailingFolderIsListedOnce)
{
    // Neither a test file nor a test folder can be made below these names, but each path must
    // appear one time, and all of them in a single message.
    for (const char *sub : {"GGMT", "KVWUSER", "Inbox"}) {
        QDir(file(QLatin1String(sub))).removeRecursively();
        writeFile(file(QLatin1String(sub)), "x");
    }
    EXPECT_FALSE(CheckEnvironment());
    // Only the GGMT line carries an error number. The lines come in a fixed order, so a change in
    // the order of the checks shows up here.
    EXPECT_EQ(rec->texts(), QStringList{accessMessage(file(QStringLiteral("GGMT")) + QStringLiteral(":")
                                                      + QString::number(ENOTDIR) + QStringLiteral("\n")
                                                      + file(QStringLiteral("KVWUSER")) + QStringLiteral("\n")
                                                      + file(QStringLiteral("Inbox")) + QStringLiteral("\n"))});
}

TEST_F(EnvironmentChecksTest, ATrashFolderWithoutRoomForFoldersStopsTheStart)
{
    // Files can still be written there; no test folder can be made.
    const QString trash = file(QStringLiteral("Trash"));
    // With a file under every test name, the search for a file name finds none free and returns an
    // empty text. The search for a folder name does not count plain files as taken, so it still
    // returns a name, but creating that folder must fail because the file is in the way.
    takeEveryTestName(trash);
    writeFile(QDir(trash).filePath(QStringLiteral("note.txt")), "writable");
    EXPECT_TRUE(UniqueTempFileName(trash).isEmpty());
    EXPECT_FALSE(UniqueTempFolderName(trash).isEmpty());

    EXPECT_FALSE(CheckEnvironment());
    EXPECT_EQ(rec->texts(), QStringList{accessMessage(trash + QStringLiteral("\n"))});
}

TEST_F(EnvironmentChecksTest, TestNamesAreRandomNumbersInTheFolder)
{
    // A number without leading zeros and of at most five digits, then .tmp: "0.tmp" and "417.tmp"
    // fit, "007.tmp" does not.
    const QRegularExpression form(QStringLiteral("^(0|[1-9][0-9]{0,4})\\.tmp$"));
    // A folder given with a closing slash must give the same kind of path, without a doubled
    // slash.
    for (const QString &folder : {root, root + QLatin1Char('/')}) {
        for (const QString &name : {UniqueTempFileName(folder), UniqueTempFolderName(folder)}) {
            EXPECT_EQ(QFileInfo(name).absolutePath(), root);
            EXPECT_FALSE(name.contains(QStringLiteral("//")));
            const QString bare = QFileInfo(name).fileName();
            EXPECT_TRUE(form.match(bare).hasMatch()) << bare.toStdString();
            // chopped(4) takes off ".tmp", so "417.tmp" gives 417. The upper bound is exclusive:
            // 65534 is the largest number.
            EXPECT_LT(bare.chopped(4).toInt(), 65535);
            EXPECT_FALSE(QFileInfo::exists(name)); // nothing is made
        }
    }
}

// Runs GetTempDir and SetPrivateDirectory against a temporary folder of the test's own by changing
// TMPDIR, and puts back the variable and the session's private folder afterwards.
class PrivateDirectoryTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder rec;
    QByteArray savedTmp = qgetenv("TMPDIR");
    QString savedPrivate = orv::db::Session::instance().privateDir();

    void TearDown() override
    {
        // A null array means the variable was not set at all, which is not the same as set to an
        // empty text.
        if (savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
        // setPrivateDir throws for an empty path or a missing folder, so the old value is put back
        // only while it still names a folder.
        if (QFileInfo(savedPrivate).isDir())
            orv::db::Session::instance().setPrivateDir(savedPrivate);
    }
    void useTemp(const QString &path) { qputenv("TMPDIR", QFile::encodeName(path)); }
};

TEST_F(PrivateDirectoryTest, TheUsersTemporaryFolderIsMadeOwnerOnlyWithKvwInside)
{
    useTemp(dir.path());
    // The folder's name carries the effective user ID, so users who share one temporary folder get
    // separate folders: user 1000 gets "orvane-1000".
    const QString own = dir.file(QStringLiteral("orvane-%1").arg(::geteuid()));
    const mode_t umask = ::umask(0); // the folder's mode does not rest on the umask
    // EXPECT rather than ASSERT, so that a wrong path does not skip the line that restores the
    // umask.
    EXPECT_EQ(GetTempDir(), own);
    ::umask(umask);
    struct stat st {};
    // lstat looks at the entry itself; stat would follow a link and report the folder behind it.
    ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(GetTempDir(), own); // found again as it is

    SetPrivateDirectory();
    EXPECT_EQ(orv::db::Session::instance().privateDir(), QDir(own).filePath(QStringLiteral("kvw")));
    EXPECT_TRUE(QFileInfo(QDir(own).filePath(QStringLiteral("kvw"))).isDir());
    // While the private folder exists it is preferred to the user's temporary folder that contains
    // it.
    EXPECT_EQ(PrivateOrTempDir(), QDir(own).filePath(QStringLiteral("kvw")));
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("kvw")))); // nothing in the shared folder
}

TEST_F(PrivateDirectoryTest, FallsBackToTheUsersFolderSilently)
{
    useTemp(dir.path());
    const QString own = GetTempDir();
    // The file takes the name that the private folder needs, so that folder cannot be made. This
    // is no error for the user: the parent folder, already known to be the user's own, serves
    // instead.
    writeFile(QDir(own).filePath(QStringLiteral("kvw")), "not a folder");
    SetPrivateDirectory();
    EXPECT_EQ(orv::db::Session::instance().privateDir(), own);
    EXPECT_TRUE(rec->texts().isEmpty());

    // Work files go to the user's folder, never the shared one, also when the private
    // folder has gone.
    const QString gone = dir.file(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkdir(gone));
    // The folder has to exist at this moment, or setPrivateDir throws; it is removed only
    // afterwards.
    orv::db::Session::instance().setPrivateDir(gone);
    EXPECT_EQ(PrivateOrTempDir(), gone);
    ASSERT_TRUE(QDir().rmdir(gone));
    // The session still names the removed folder, so PrivateOrTempDir has to look at the disk on
    // each call.
    EXPECT_EQ(PrivateOrTempDir(), own);
}

TEST_F(PrivateDirectoryTest, AFolderThatIsNotTheUsersOwnIsRefused)
{
    const QString own = dir.file(QStringLiteral("orvane-%1").arg(::geteuid()));
    const QByteArray ownPath = QFile::encodeName(own);
    const QString elsewhere = dir.file(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    // One way to occupy the user's folder name with something unfit: `make` creates it and
    // `reason` is the part of the message that explains the refusal.
    struct Case {
        const char *what;
        std::function<void()> make;
        QString reason;
    };
    // Both links get the same reason, whether or not their target exists, so the link itself is
    // judged and not what it points to.
    const std::vector<Case> cases = {
        {"a link to a folder", [&] { ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), ownPath.constData()), 0); },
         QStringLiteral("is a link, not a folder of this user's own")},
        {"a dangling link", [&] { ASSERT_EQ(::symlink("/nonexistent/orv", ownPath.constData()), 0); },
         QStringLiteral("is a link, not a folder of this user's own")},
        {"a folder others may read",
         [&] {
             ASSERT_EQ(::mkdir(ownPath.constData(), 0700), 0);
             // The mode given to mkdir is reduced by the umask; chmod sets exactly the bits the
             // case needs.
             ASSERT_EQ(::chmod(ownPath.constData(), 0755), 0);
         },
         QStringLiteral("is open to other users (permissions 755)")},
        {"a folder others may write",
         [&] {
             ASSERT_EQ(::mkdir(ownPath.constData(), 0700), 0);
             // The message shows only the nine permission bits, so 01777 is reported as 777. The
             // sticky bit does not make the folder acceptable.
             ASSERT_EQ(::chmod(ownPath.constData(), 01777), 0);
         },
         QStringLiteral("is open to other users (permissions 777)")},
        {"a file", [&] { writeFile(own, "x"); }, QStringLiteral("is not a folder")},
    };
    useTemp(dir.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left. The file or link goes first: QFile::remove deletes a
        // link itself, whereas removeRecursively on a link would empty the folder behind it.
        QFile::remove(own);
        QDir(own).removeRecursively();
        c.make();
        try {
            GetTempDir();
            ADD_FAILURE() << "accepted";
        } catch (const orv::EFileError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("The temporary folder %1 %2; it is not used.").arg(own, c.reason));
        }
        // Start-up says so and sets nothing in the shared folder.
        rec->clear();
        const QString before = orv::db::Session::instance().privateDir();
        // Unlike GetTempDir, SetPrivateDirectory does not let the error out; it shows it and keeps
        // the session's private folder as it was.
        SetPrivateDirectory();
        EXPECT_EQ(orv::db::Session::instance().privateDir(), before);
        ASSERT_EQ(rec->shown().size(), 1u);
        EXPECT_TRUE(rec->shown()[0].text.contains(c.reason)) << rec->shown()[0].text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("kvw"))));
        // A kvw folder here would mean that the link had been followed.
        EXPECT_FALSE(QFileInfo::exists(QDir(elsewhere).filePath(QStringLiteral("kvw"))));
    }
}

TEST_F(PrivateDirectoryTest, AFolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    useTemp(dir.path());
    const QString own = dir.file(QStringLiteral("orvane-0"));
    // The mode is right and the entry is a real folder, so only the owner can be the reason for
    // the refusal.
    ASSERT_EQ(::mkdir(QFile::encodeName(own).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 65534, 65534), 0);
    try {
        GetTempDir();
        ADD_FAILURE() << "accepted";
    } catch (const orv::EFileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The temporary folder %1 belongs to another user; it is not used.").arg(own));
    }
}

TEST_F(PrivateDirectoryTest, ARefusedFolderIsReportedAndStartUpGoesOn)
{
    useTemp(dir.path());
    // A first call that works gives the session a real private folder, so the check after the
    // failing call shows that an earlier good value survives.
    SetPrivateDirectory();
    const QString before = orv::db::Session::instance().privateDir();
    const QString bad = dir.file(QStringLiteral("plain"));
    writeFile(bad, "x");
    // TMPDIR now names a plain file, so the user's folder below it cannot be made.
    useTemp(bad);

    SetPrivateDirectory();
    EXPECT_EQ(orv::db::Session::instance().privateDir(), before);
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Error);
    const QString text = rec->shown()[0].text;
    // Only the start and the end of the text are compared; the user ID and the reason lie between
    // them.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Could not set BDE Private Directory to\r\n  \r\nERROR: The temporary folder ")
                                + bad + QStringLiteral("/orvane-")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nPlease contact Technical Support")));
}

// The TearDown of this fixture relies on this rule when it tests the saved folder first.
TEST_F(PrivateDirectoryTest, TheEngineRefusesWhatIsNoFolder)
{
    auto &session = orv::db::Session::instance();
    EXPECT_THROW(session.setPrivateDir(QString()), orv::EDBEngineError);
    EXPECT_THROW(session.setPrivateDir(dir.file(QStringLiteral("none"))), orv::EDBEngineError);
    EXPECT_NO_THROW(session.setPrivateDir(dir.path()));
    EXPECT_EQ(session.privateDir(), dir.path());
}

TEST_F(EnvironmentChecksTest, CopyUserFilesToUserFolder)
{
    // The source names differ in case from those already in KVWUSER. The copy has to replace
    // UserP.ini there, not put a second userp.ini beside it, which the count of three files below
    // proves.
    writeFile(file(QStringLiteral("userp.ini")), "[ALICE]\nVideo=1\n");
    writeFile(file(QStringLiteral("CONTROL.DB")), "users");
    writeFile(file(QStringLiteral("control.px")), "index");
    writeFile(file(QStringLiteral("KVWUSER/UserP.ini")), "old");
    writeFile(file(QStringLiteral("KVWUSER/CONTROL.DB")), "old");

    CopyUserFilesToUserFolder();
    const QString user = file(QStringLiteral("KVWUSER"));
    EXPECT_EQ(readFile(QDir(user).filePath(QStringLiteral("UserP.ini"))), QByteArray("[ALICE]\nVideo=1\n"));
    EXPECT_EQ(readFile(QDir(user).filePath(QStringLiteral("CONTROL.DB"))), QByteArray("users"));
    EXPECT_EQ(readFile(QDir(user).filePath(QStringLiteral("control.px"))), QByteArray("index"));
    EXPECT_EQ(QDir(user).entryList(QDir::Files).size(), 3);

    // Without its source the copy fails, although KVWUSER still holds the file from the first run.
    // The error ends with the full path of the source.
    QFile::remove(file(QStringLiteral("userp.ini")));
    try {
        CopyUserFilesToUserFolder();
        FAIL() << "no error";
    } catch (const orv::EFileError &e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(" : Copying ") + file(QStringLiteral("userp.ini"))));
    }
}

} // namespace

TEST_F(EnvironmentChecksTest, SharedSettingsFilesLeftOpenToOthersAreClosedAtStart)
{
    // Left by an earlier version under a loose umask: any local user could set what the
    // Tools menu runs for every user.
    for (const char *name : {"UserP.ini", "GMTNames.ini", "UserInvoiceNP_3.dat"}) {
        QFile f(file(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        // Sets the loose mode directly, since the mode of a newly created file depends on the
        // umask of the test run.
        ASSERT_EQ(::chmod(QFile::encodeName(f.fileName()).constData(), 0666), 0);
    }
    EXPECT_TRUE(CheckEnvironment());
    // Only the rights of other users are checked; what the group may do is left open here.
    for (const char *name : {"UserP.ini", "GMTNames.ini", "UserInvoiceNP_3.dat"})
        EXPECT_EQ(QFile::permissions(file(QLatin1String(name))) & (QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions())
            << name;
}
