// The programs as a person gets them: `cmake --install` into a temporary DESTDIR, the
// installed set-up program making data roots, the installed adjuster program started to
// its login window, and the Debian package made by cpack.

#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Result of one run; the exit code stays -1 for a program that could not start, ran out of time or
// crashed, so comparing it with 0 catches all of these.
struct Finished {
    int exitCode = -1;
    QString out, err;
};

// Runs a program to its end and collects its two output streams, decoded as UTF-8. Standard input
// is the null device, so a program that asks for input reads end of file instead of waiting. The
// limit is 600000 ms, ten minutes, unless the caller gives another.
Finished run(const QString &program, const QStringList &args,
             const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 600000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    Finished r;
    if (!p.waitForFinished(timeoutMs)) {
        // After kill() the second wait lets the process really end before the QProcess object
        // goes. What it printed is dropped, and the error text names the program instead.
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("%1 did not end in time").arg(program);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Every file below `folder` (links as themselves), relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // System adds links whose target is missing and Hidden adds dot files; without a follow flag
    // the iterator does not descend into linked folders.
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Every file below `folder` with its contents.
QMap<QString, QByteArray> contentsBelow(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    for (const QString &file : filesBelow(folder))
        contents.insert(file, orv::test::readFile(QDir(folder).filePath(file)));
    return contents;
}

const QStringList kPrograms = {"Orvane", "KVContractor", "OrvaneSetup", "ZEVAvoz", "orv_scanner"};
const QStringList kLinkedPrograms = {"Orvane", "KVContractor", "OrvaneSetup", "ZEVAvoz"};

// A user of the installed programs: their own configuration, system configuration and
// temporary folders (the single-instance guard lives in the last).
QProcessEnvironment userEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QDir(home).filePath("config"));
    env.insert("XDG_CONFIG_DIRS", QDir(home).filePath("system-config"));
    // TMPDIR has to name an existing folder, so this one is made beforehand. The two configuration
    // folders are not made here, so a test can see whether a program created them.
    QDir().mkpath(QDir(home).filePath("tmp"));
    env.insert("TMPDIR", QDir(home).filePath("tmp"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The loader searches LD_LIBRARY_PATH before an object's RUNPATH, so an inherited value could
    // hide whether the installed programs find their libraries by themselves.
    env.remove("LD_LIBRARY_PATH");
    return env;
}

// One install for the tests of this program.
class InstalledTree : public ::testing::Test {
protected:
    // Googletest calls this once before the first test of the suite, so all its tests share one
    // install. cmake puts DESTDIR in front of the prefix: the files land in stage/usr, while the
    // project is installed as if for /usr.
    static void SetUpTestSuite()
    {
        stage = std::make_unique<orv::test::TempDir>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DESTDIR", stage->file("stage"));
        installRun = run(QStringLiteral(ORV_CMAKE), {"--install", ORV_BUILD_DIR, "--prefix", "/usr"}, env);
    }
    static void TearDownTestSuite() { stage.reset(); }
    // Runs before each test: an install that failed stops the test here with cmake's output
    // instead of with a series of missing files.
    void SetUp() override { ASSERT_EQ(installRun.exitCode, 0) << installRun.out.toStdString() << installRun.err.toStdString(); }

    static QString prefix() { return stage->file("stage/usr"); }
    static QString programFolder() { return stage->file("stage/usr/lib/orvane"); }

    static inline std::unique_ptr<orv::test::TempDir> stage;
    static inline Finished installRun;
    // Not static like `stage`: googletest makes a new fixture object for each test, so each test
    // gets a folder of its own.
    orv::test::TempDir dir;
};

TEST_F(InstalledTree, HoldsTheProgramsTheirLibrariesMenuEntriesAndIconsButNoTests)
{
    const QStringList files = filesBelow(stage->file("stage"));
    for (const QString &program : kPrograms) {
        const QFileInfo info(QDir(programFolder()).filePath(program));
        EXPECT_TRUE(info.isFile() && info.isExecutable()) << program.toStdString();
    }
    for (const QString &program : kLinkedPrograms) {
        const QFileInfo link(prefix() + "/bin/" + program);
        EXPECT_TRUE(link.isSymLink()) << program.toStdString();
        // symLinkTarget() gives an absolute path whatever the link holds, so the raw text is read
        // as well: for Orvane it must be ../lib/orvane/Orvane, which leads from usr/bin to
        // usr/lib/orvane.
        EXPECT_EQ(link.symLinkTarget(), QFileInfo(QDir(programFolder()).filePath(program)).absoluteFilePath());
        EXPECT_EQ(std::filesystem::read_symlink(QFile::encodeName(link.filePath()).toStdString()).string(),
                  "../lib/orvane/" + program.toStdString())
            << "a relative link, that holds wherever the tree is put";
    }
    EXPECT_FALSE(QFileInfo::exists(prefix() + "/bin/orv_scanner")) << "a helper of the programs, not started by hand";
    for (const char *library : {"KRT_Dlgs.so", "liborv_platform.so", "liborv_db.so", "liborv_appmain.so", "liborv_contractor.so"})
        EXPECT_TRUE(files.contains(QStringLiteral("usr/lib/orvane/") + library)) << library;
    for (const QString &file : files) {
        const QString name = QFileInfo(file).fileName();
        EXPECT_FALSE(name.contains("test", Qt::CaseInsensitive) || name.contains("bench", Qt::CaseInsensitive)
                     || name.contains("probe", Qt::CaseInsensitive) || name.endsWith(".a"))
            << file.toStdString();
        EXPECT_TRUE(file.startsWith("usr/lib/orvane/") || file.startsWith("usr/bin/") || file.startsWith("usr/share/"))
            << file.toStdString();
    }

    // Every program and library finds the others beside itself, never in the build folder.
    for (const QString &file : QDir(programFolder()).entryList(QDir::Files)) {
        const QString path = QDir(programFolder()).filePath(file);
        const Finished dynamic = run("readelf", {"-d", path});
        ASSERT_EQ(dynamic.exitCode, 0) << dynamic.err.toStdString();
        // Matches a readelf line such as (RUNPATH) Library runpath: [$ORIGIN]. Group 1 is the tag,
        // group 2 the optional "un" and group 3 the path, so this line becomes RUNPATH=$ORIGIN.
        const QRegularExpression runpath(R"(\((RUNPATH|RPATH)\)\s+Library r(un)?path: \[([^\]]*)\])");
        QStringList paths;
        for (auto m = runpath.globalMatch(dynamic.out); m.hasNext();) {
            const auto match = m.next();
            paths << match.captured(1) + "=" + match.captured(3);
        }
        // The whole list is compared, so an RPATH tag, a second entry or a further folder in the
        // path fails too. $ORIGIN stands for the folder of the file being loaded, which lets the
        // tree be moved.
        EXPECT_EQ(paths, QStringList{"RUNPATH=$ORIGIN"}) << file.toStdString();
        EXPECT_FALSE(dynamic.out.contains(ORV_BUILD_DIR)) << file.toStdString();
    }
    const Finished linked = run("ldd", {QDir(programFolder()).filePath("KVContractor")});
    EXPECT_FALSE(linked.out.contains("not found")) << linked.out.toStdString();
    const QStringList own = linked.out.split('\n').filter("liborv_");
    // The list must not be empty, or the loop over it would pass without having tested anything.
    EXPECT_FALSE(own.isEmpty());
    for (const QString &line : own)
        EXPECT_TRUE(line.contains(" => " + programFolder() + "/")) << line.toStdString();

    // The menu entries are valid, start a program of bin/ and show an installed icon.
    for (const char *entry : {"orvane.desktop", "kvcontractor.desktop"}) {
        const QString path = prefix() + "/share/applications/" + entry;
        ASSERT_TRUE(QFileInfo::exists(path)) << entry;
        const Finished valid = run("desktop-file-validate", {path});
        EXPECT_EQ(valid.exitCode, 0) << valid.out.toStdString() << valid.err.toStdString();
        // The validator can print warnings and still exit with 0, so silence is required too.
        EXPECT_EQ(valid.out.trimmed(), "") << entry;
        // A desktop entry has the form of an INI file. Exec must be the bare program name to be in
        // the list, so an entry with arguments or a path fails; Icon is likewise a bare name, to
        // which the folder and .svg are added.
        QSettings desktop(path, QSettings::IniFormat);
        desktop.beginGroup("Desktop Entry");
        EXPECT_TRUE(kLinkedPrograms.contains(desktop.value("Exec").toString())) << entry;
        EXPECT_TRUE(QFileInfo::exists(prefix() + "/share/icons/hicolor/scalable/apps/" + desktop.value("Icon").toString()
                                      + ".svg"))
            << entry;
    }
}

// The installed adjuster program, started to its login window in `env`; ended when the
// object goes.
class StartedProgram {
public:
    // Starts the program with the probe plugin loaded and returns once the login window was
    // reported, the program ended or the wait ran out. It reports no failure itself, so callers
    // ask atLogin(). `env` is a copy, so the two variables set here do not reach the caller.
    explicit StartedProgram(const QString &program, QProcessEnvironment env)
    {
        env.insert("QT_PLUGIN_PATH", ORV_PROBE_PLUGINS);
        env.insert("QT_QPA_GENERIC_PLUGINS", "orvloginprobe");
        m_process.setProcessEnvironment(env);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.start(program, {});
        QElapsedTimer waited;
        waited.start();
        while (!m_output.contains("shown: LoginDialog") && waited.elapsed() < 4 * orv::test::kPatientWaitMs) {
            if (m_process.state() == QProcess::NotRunning)
                break;
            m_process.waitForReadyRead(500);
            m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        }
    }
    ~StartedProgram()
    {
        // Asks the program to end and kills it only when it does not do so within the wait.
        // Waiting matters in both cases: the process must be gone before the test's folder goes
        // and before the next program starts.
        m_process.terminate();
        if (!m_process.waitForFinished(orv::test::kPatientWaitMs)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Both conditions count: a program that showed the window and then crashed is not at its
    // login.
    bool atLogin() const { return m_output.contains("shown: LoginDialog") && m_process.state() == QProcess::Running; }
    QString report() { return m_output + QString::fromUtf8(m_process.readAllStandardError()); }
    // The libraries the program has loaded.
    QStringList loadedLibraries() const
    {
        // Each line of the maps file is one mapped range, with the path of a mapped file as its
        // last field. A library has several ranges and so several lines, hence the duplicates
        // removed below. The process must still run, or there is no such file and the list is
        // empty.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(m_process.processId()));
        QStringList libraries;
        if (maps.open(QIODevice::ReadOnly))
            for (const QString &line : QString::fromUtf8(maps.readAll()).split('\n'))
                if (line.contains(".so"))
                    libraries << line.section(' ', -1);
        libraries.removeDuplicates();
        return libraries;
    }

private:
    QProcess m_process;
    QString m_output;
};

TEST_F(InstalledTree, TheSetUpMakesADataRootAndTheAdjusterProgramStartsToItsLogin)
{
    const QProcessEnvironment env = userEnvironment(dir.file("user"));
    const QString root = dir.file("data root");
    const Finished setup =
        run(prefix() + "/bin/OrvaneSetup", {"--root", root, "--user", "ADJUSTER", "--password", "a long secret"}, env);
    ASSERT_EQ(setup.exitCode, 0) << setup.out.toStdString() << setup.err.toStdString();
    EXPECT_TRUE(QFileInfo(dir.file("user/config/orvane/DBAlias.ini")).isFile());
    EXPECT_TRUE(QDir(programFolder()).entryList({"*.ini"}).isEmpty()) << "the program's folder is never written";

    StartedProgram program(prefix() + "/bin/Orvane", env);
    ASSERT_TRUE(program.atLogin()) << program.report().toStdString();
    const QStringList libraries = program.loadedLibraries();
    QStringList own = libraries.filter(QRegularExpression("/(liborv_[^/]*|KRT_Dlgs)\\.so$"));
    // The probe comes from its own plugin folder, not from the install, and must not be judged by
    // the check below.
    own.removeIf([](const QString &library) { return library.startsWith(ORV_PROBE_PLUGINS); });
    EXPECT_FALSE(own.filter("liborv_appmain.so").isEmpty()) << libraries.join('\n').toStdString();
    for (const QString &library : own)
        EXPECT_TRUE(library.startsWith(programFolder() + "/")) << library.toStdString();
    EXPECT_TRUE(QDir(programFolder()).entryList({"*.ini"}).isEmpty());
}

// Two users of one workstation, each with a configuration folder and a data root of
// their own: the set-up program points each one's programs at their own data root, and
// each one's running program works on that root alone.
TEST_F(InstalledTree, TwoUsersSettingsAndDataRootsLieApart)
{
    const QString users[] = {"first", "second"};
    for (const QString &user : users) {
        const Finished setup = run(prefix() + "/bin/OrvaneSetup",
                              {"--root", dir.file(user + " root"), "--user", user, "--password", "secret of " + user, "--no-demo"},
                              userEnvironment(dir.file(user)));
        ASSERT_EQ(setup.exitCode, 0) << setup.out.toStdString() << setup.err.toStdString();
    }
    for (const QString &user : users) {
        const QString other = user == users[0] ? users[1] : users[0];
        const QByteArray aliases = orv::test::readFile(dir.file(user + "/config/orvane/DBAlias.ini"));
        EXPECT_TRUE(aliases.contains(QFile::encodeName(dir.file(user + " root")))) << aliases.toStdString();
        EXPECT_FALSE(aliases.contains(QFile::encodeName(dir.file(other + " root")))) << aliases.toStdString();

        // The program joins its data root's network folder under the user's name.
        const auto before = contentsBelow(dir.file(user + " root/Network"));
        // Both snapshots are taken anew for each user, because in the second round the first
        // user's folder already holds what the first program left. That program has ended by then,
        // as its object went at the end of the first round.
        const auto otherBefore = contentsBelow(dir.file(other + " root/Network"));
        StartedProgram program(prefix() + "/bin/Orvane", userEnvironment(dir.file(user)));
        ASSERT_TRUE(program.atLogin()) << user.toStdString() << ": " << program.report().toStdString();
        EXPECT_NE(contentsBelow(dir.file(user + " root/Network")), before) << user.toStdString();
        EXPECT_EQ(contentsBelow(dir.file(other + " root/Network")), otherBefore) << user.toStdString();
    }
    // userEnvironment() names this folder as the system configuration but does not make it, so it
    // would exist only if a program had created it.
    EXPECT_FALSE(QFileInfo::exists(dir.file("first/system-config")));
    EXPECT_TRUE(QDir(programFolder()).entryList({"*.ini"}).isEmpty());
}

// The Debian package: the same files as the install, under /usr, and dependencies
// computed from the libraries the programs link.
TEST(InstalledPackage, HoldsTheProgramsTheLibraryAndTheMenuEntriesAndDependsOnWhatTheyLink)
{
    orv::test::TempDir dir;
    const Finished pack =
        run(QStringLiteral(ORV_CPACK), {"-G", "DEB", "--config", ORV_BUILD_DIR "/CPackConfig.cmake", "-B", dir.path()});
    ASSERT_EQ(pack.exitCode, 0) << pack.out.toStdString() << pack.err.toStdString();
    const QStringList packages = QDir(dir.path()).entryList({"*.deb"});
    ASSERT_EQ(packages.size(), 1) << pack.out.toStdString();
    const QString package = dir.file(packages.first());

    const Finished contents = run("dpkg-deb", {"--contents", package});
    ASSERT_EQ(contents.exitCode, 0) << contents.err.toStdString();
    QStringList entries;
    // dpkg-deb lists mode, owner, size, date and time before the name. These are fields 0 to 4, so
    // everything from field 5 on is the name, and for a link also its target, as in
    // ./usr/bin/Orvane -> ../lib/orvane/Orvane.
    for (const QString &line : contents.out.split('\n', Qt::SkipEmptyParts))
        entries << line.section(QRegularExpression("\\s+"), 5);
    for (const QString &program : kPrograms)
        EXPECT_TRUE(entries.contains("./usr/lib/orvane/" + program)) << program.toStdString();
    for (const QString &program : kLinkedPrograms)
        EXPECT_TRUE(entries.contains("./usr/bin/" + program + " -> ../lib/orvane/" + program)) << program.toStdString();
    for (const char *file : {"./usr/lib/orvane/KRT_Dlgs.so", "./usr/lib/orvane/liborv_appmain.so",
                             "./usr/share/applications/orvane.desktop", "./usr/share/applications/kvcontractor.desktop",
                             "./usr/share/icons/hicolor/scalable/apps/orvane.svg",
                             "./usr/share/icons/hicolor/scalable/apps/kvcontractor.svg"})
        EXPECT_TRUE(entries.contains(file)) << file;
    for (const QString &entry : entries)
        EXPECT_FALSE(QFileInfo(entry).fileName().contains("test", Qt::CaseInsensitive)) << entry.toStdString();

    const Finished depends = run("dpkg-deb", {"--field", package, "Depends"});
    ASSERT_EQ(depends.exitCode, 0) << depends.err.toStdString();
    // Entries can carry version bounds, so the names are looked for as parts of the field.
    for (const char *linked : {"libc6", "libqt6widgets6", "libsqlite3-0", "libsane1"})
        EXPECT_TRUE(depends.out.contains(linked)) << linked << " in " << depends.out.toStdString();
    EXPECT_FALSE(depends.out.contains("orv")) << "the project's own libraries are in the package";
}

} // namespace
