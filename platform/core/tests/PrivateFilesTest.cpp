/*
 * Checks how files and folders get their permissions, and where configuration files are looked up.
 * Each test that touches the disk works in its own temporary folder and reads the results back
 * through modeOf and contents, so a permission is judged by what is on disk and not by a return
 * value alone. Several tests change the umask or environment variables, which belong to the whole
 * process, and so put the old values back. Links are set up as traps: their targets are inspected
 * afterwards to show that nothing went through them.
 */
#include "platform/core/Errors.h"
#include "platform/core/PrivateFiles.h"
#include "platform/testsupport/ScopedEnv.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using orv::test::ScopedEnv;
using orv::test::TempDir;

namespace {

// Uses lstat, so a link reports its own mode and never that of its target. The mask 07777 drops
// the file type and keeps the permission bits with setuid, setgid and sticky. If lstat fails, the
// test is marked failed and the zeroed struct gives 0.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// A file that cannot be opened reads as empty, so an empty result does not prove that the file
// exists.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(PrivateFiles, WrittenFilesGetTheirModeWhateverTheUmaskAndReplaceAPlantedLink)
{
    // A umask of 0 removes nothing from a mode that is too wide, while 022 would turn a requested
    // 0660 into 0640. Only a mode that is set regardless of the umask passes both turns.
    for (const mode_t mask : {mode_t(0), mode_t(022)}) {
        TempDir dir;
        const QString victim = dir.file("victim");
        // The link's target starts empty, so any byte found in it later was written through the
        // link.
        ASSERT_TRUE(QFile(victim).open(QIODevice::WriteOnly));
        ASSERT_TRUE(QFile::link(victim, dir.file("Archive.Log")));
        const mode_t old = ::umask(mask);
        orv::WriteFileReplacing(dir.file("Archive.Log"), "listing", orv::kOwnerOnlyFile);
        orv::WriteFileReplacing(dir.file("shared.ini"), "[A]", orv::kInstallationFile);
        orv::MakePrivateFolder(dir.file("scratch"));
        ::umask(old);
        EXPECT_EQ(modeOf(dir.file("Archive.Log")), 0600u);
        EXPECT_EQ(contents(dir.file("Archive.Log")), QByteArray("listing"));
        EXPECT_TRUE(contents(victim).isEmpty()) << "the link was followed";
        EXPECT_EQ(modeOf(dir.file("shared.ini")), 0660u);
        EXPECT_EQ(modeOf(dir.file("scratch")), 0700u);
    }
}

TEST(PrivateFiles, FailuresAreReported)
{
    TempDir dir;
    // The parent folders are missing, and the write must throw rather than create them.
    EXPECT_THROW(orv::WriteFileReplacing(dir.file("no/such/folder/file"), "x", orv::kOwnerOnlyFile), orv::EFileError);
    ASSERT_TRUE(QDir(dir.path()).mkdir("target"));
    // The target is a real folder, so a check that followed the link would accept it.
    ASSERT_TRUE(QFile::link(dir.file("target"), dir.file("linked")));
    EXPECT_THROW(orv::MakePrivateFolder(dir.file("linked")), orv::EFileError);
}

TEST(PrivateFiles, RestrictingTakesOnlyTheBitsNotAllowed)
{
    TempDir dir;
    const QString path = dir.file("UserP.ini");
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    // chmod is not subject to the umask, so the starting mode is exactly 0666; of that, 0660 is
    // allowed and remains.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    EXPECT_TRUE(orv::RestrictPermissions(path, orv::kInstallationFile));
    EXPECT_EQ(modeOf(path), 0660u);
    // 0640 already lies within 0660. It must stay 0640, as restricting never adds the missing
    // group write bit.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    EXPECT_TRUE(orv::RestrictPermissions(path, orv::kInstallationFile));
    EXPECT_EQ(modeOf(path), 0640u);
    // A missing file counts as success, since there is nothing to restrict.
    EXPECT_TRUE(orv::RestrictPermissions(dir.file("missing"), orv::kInstallationFile));
    ASSERT_TRUE(QFile::link(path, dir.file("link")));
    // Following the link would have cut the target from 0640 to 0600, which the next check would
    // show.
    EXPECT_TRUE(orv::RestrictPermissions(dir.file("link"), orv::kOwnerOnlyFile));
    EXPECT_EQ(modeOf(path), 0640u) << "a link is left alone";
}

TEST(PrivateFiles, TheUserConfigFolderFollowsXdgConfigHomeAndIsPrivate)
{
    TempDir dir;
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing; the restore at the end relies on that difference.
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.file("xdg")));
    EXPECT_EQ(orv::UserConfigFolder(), dir.file("xdg/orvane"));
    // The test made neither xdg nor orvane, so the call itself has to create both levels.
    EXPECT_EQ(modeOf(dir.file("xdg/orvane")), 0700u);
    // A relative XDG_CONFIG_HOME is ignored, as the base directory rules say.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    qputenv("HOME", QFile::encodeName(dir.file("home")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("home"));
    EXPECT_EQ(orv::UserConfigFolder(), dir.file("home/.config/orvane"));
    // A planted link in place of the folder is refused.
    ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("linked"));
    ASSERT_TRUE(QFile::link(dir.file("elsewhere"), dir.file("linked/orvane")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.file("linked")));
    EXPECT_THROW(orv::UserConfigFolder(), orv::EFileError);
    if (oldXdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldXdg);
    qputenv("HOME", oldHome);
}

TEST(PrivateFiles, TheSystemConfigFoldersFollowXdgConfigDirs)
{
    const struct {
        const char *dirs; // null: unset
        QStringList expected;
    } cases[] = {
        {nullptr, {"/etc/xdg/orvane"}},
        {"", {"/etc/xdg/orvane"}},
        {"/opt/site:/etc/xdg/", {"/opt/site/orvane", "/etc/xdg/orvane"}},
        // Relative entries are ignored, as the base directory rules say.
        {"relative:/srv/conf", {"/srv/conf/orvane"}},
        {"relative", {"/etc/xdg/orvane"}},
    };
    // The value changes on each turn, so the folders must be worked out afresh at every call. A
    // null pointer is passed on as a null QByteArray, distinct from the empty one made from "".
    for (const auto &c : cases) {
        ScopedEnv dirs("XDG_CONFIG_DIRS", c.dirs ? QByteArray(c.dirs) : QByteArray());
        EXPECT_EQ(orv::SystemConfigFolders(), c.expected) << (c.dirs ? c.dirs : "(unset)");
    }
}

TEST(PrivateFiles, ASettingsFileIsFoundInTheUsersFolderThenTheSystemsThenBesideTheProgram)
{
    TempDir dir;
    ScopedEnv home("XDG_CONFIG_HOME", QFile::encodeName(dir.file("home")));
    ScopedEnv dirs("XDG_CONFIG_DIRS", QFile::encodeName(dir.file("site1") + ":" + dir.file("site2")));
    const QString program = dir.file("program");
    ASSERT_TRUE(QDir().mkpath(program));
    EXPECT_EQ(orv::FindConfigFile("DBAlias.ini", program), QString()) << "no place holds it";

    // The places run from the last searched to the first and earlier files stay, so each new file
    // has to win over those already there. The differing spellings show that case is ignored and
    // that the path comes back as spelled on disk.
    const struct {
        const char *place; // where the file is added, in the order of the turns
        const char *spelling;
    } turns[] = {{"program", "dbalias.INI"}, {"site2/orvane", "DBAlias.ini"}, {"site1/orvane", "DBALIAS.ini"},
                 {"home/orvane", "DBAlias.ini"}};
    for (const auto &t : turns) {
        const QString path = dir.file(QString::fromLatin1(t.place) + "/" + t.spelling);
        orv::test::writeFile(path, "[BDEAlias]\r\n");
        EXPECT_EQ(orv::FindConfigFile("DBAlias.ini", program), path) << "the nearest place holding it wins";
    }
    EXPECT_EQ(orv::FindConfigFile("Device.ini", program), QString()) << "another file is looked up on its own";

    // A folder of the name is no file; a user's folder that fails its check is not read.
    ASSERT_TRUE(QFile::remove(dir.file("home/orvane/DBAlias.ini")));
    ASSERT_TRUE(QDir().mkpath(dir.file("home/orvane/DBAlias.ini")));
    EXPECT_EQ(orv::FindConfigFile("DBAlias.ini", program), dir.file("site1/orvane/DBALIAS.ini"));
    orv::test::writeFile(dir.file("planted/orvane/DBAlias.ini"), "[BDEAlias]\r\n");
    ASSERT_TRUE(QDir().mkpath(dir.file("linked")));
    ASSERT_TRUE(QFile::link(dir.file("planted/orvane"), dir.file("linked/orvane")));
    // The linked folder does hold a matching file, so following the link would return it. The
    // search goes on to site1 instead of passing on the exception that UserConfigFolder throws for
    // such a link.
    ScopedEnv linked("XDG_CONFIG_HOME", QFile::encodeName(dir.file("linked")));
    EXPECT_EQ(orv::FindConfigFile("DBAlias.ini", program), dir.file("site1/orvane/DBALIAS.ini"));
}

TEST(PrivateFiles, ASharedFolderIsARealFolderWithTheStickyBit)
{
    TempDir dir;
    // This umask would cut 0770 down to 0700 if the mode were left to folder creation alone.
    const mode_t old = ::umask(077);
    orv::MakeSharedFolder(dir.file("Attach"));
    ::umask(old);
    EXPECT_EQ(modeOf(dir.file("Attach")), mode_t(S_ISVTX | 0770));

    // One made before, without the sticky bit, gets it and keeps what it allowed.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Older"));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.file("Older")).constData(), 0755), 0);
    orv::MakeSharedFolder(dir.file("Older"));
    // 0755 combined with 0770 gives 0775: group write is added and the access of others is kept.
    EXPECT_EQ(modeOf(dir.file("Older")), mode_t(S_ISVTX | 0775));

    ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere"));
    ASSERT_TRUE(QFile::link(dir.file("elsewhere"), dir.file("Linked")));
    ASSERT_TRUE(QFile(dir.file("plain")).open(QIODevice::WriteOnly));
    for (const char *bad : {"Linked", "plain", "no/parent"})
        EXPECT_THROW(orv::MakeSharedFolder(dir.file(bad)), orv::EFileError) << bad;
    // Throwing is not enough: the link's target must not have received the sticky bit on the way.
    EXPECT_EQ(modeOf(dir.file("elsewhere")) & S_ISVTX, 0u);
}
