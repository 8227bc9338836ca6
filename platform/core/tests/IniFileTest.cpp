/*
 * Checks how IniFile reads, changes and protects settings files. Most tests write a file in a
 * temporary directory of their own, act on it through IniFile, and then compare either the values
 * read back or the exact bytes on disk. Others look at the permissions and identity of the files,
 * and the last one lets two separate processes write to one file at the same time.
 */
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>

using orv::IniFile;
using orv::test::TempDir;

namespace {

TEST(IniFile, SectionsAndKeysIgnoreCase)
{
    // Each test has its own directory, so the file names can repeat between tests.
    TempDir dir;
    orv::test::writeFile(dir.file("a.ini"), "[BDEAlias]\r\nDUZURIRIVAD=/data/root\r\n");
    IniFile ini(dir.file("a.ini"));
    EXPECT_EQ(ini.readString("bdealias", "duzuririvad", "x"), "/data/root");
    EXPECT_TRUE(ini.sectionExists("BDEALIAS"));
    EXPECT_TRUE(ini.valueExists("BdeAlias", "DuzuriRivad"));

    // Writing under another case changes the existing entry and keeps its spelling.
    ini.writeString("BDEALIAS", "duzuririvad", "/other");
    EXPECT_EQ(orv::test::readFile(dir.file("a.ini")), "[BDEAlias]\r\nDUZURIRIVAD=/other\r\n");
}

TEST(IniFile, BooleansAndDefaults)
{
    TempDir dir;
    orv::test::writeFile(dir.file("u.ini"),
                         "[Ann]\nA=TRUE\nB=false\nC=True\nD=yes\nE=1\nF=\nN=42\nBadN=4x2\nQ=\"quoted\"\n");
    IniFile ini(dir.file("u.ini"));
    // For A, B and C the default is the opposite of the expected answer, so merely returning the
    // default would fail. The remaining rows expect the default itself; D is asked with both, to
    // show that it is not a fixed answer.
    struct Case {
        const char *key;
        bool def;
        bool expected;
    } cases[] = {
        {"A", false, true}, {"B", true, false}, {"C", false, true},
        {"D", false, false}, {"D", true, true},  // neither TRUE nor FALSE: the default
        {"E", false, false}, {"F", true, true}, {"Missing", true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ini.readBool("Ann", c.key, c.def), c.expected) << c.key << " def " << c.def;
    EXPECT_EQ(ini.readInteger("ann", "n", 7), 42);
    // The whole value must be a number: "4x2" gives the default 7, not the leading 4.
    EXPECT_EQ(ini.readInteger("ann", "BadN", 7), 7);
    EXPECT_EQ(ini.readInteger("ann", "nothing", 7), 7);
    // Quotes around a value are not part of what is read.
    EXPECT_EQ(ini.readString("ann", "q", ""), "quoted");
    EXPECT_EQ(ini.readString("Bob", "A", "dflt"), "dflt");

    ini.writeBool("Ann", "G", true);
    ini.writeBool("Ann", "H", false);
    // Read as text, to fix the exact spelling that writeBool() puts in the file.
    EXPECT_EQ(ini.readString("Ann", "G", ""), "TRUE");
    EXPECT_EQ(ini.readString("Ann", "H", ""), "FALSE");
}

TEST(IniFile, MissingFileReadsDefaultsAndIsCreatedOnWrite)
{
    TempDir dir;
    IniFile ini(dir.file("none.ini"));
    EXPECT_EQ(ini.readString("S", "K", "d"), "d");
    EXPECT_FALSE(ini.sectionExists("S"));
    EXPECT_TRUE(ini.readSections().isEmpty());
    ini.deleteKey("S", "K"); // nothing to delete, nothing created
    ini.eraseSection("S");
    // Must come before the first write below, which creates the file.
    EXPECT_FALSE(QFile::exists(dir.file("none.ini")));

    ini.writeString("S", "K", "v");
    ini.writeString("T", "K2", "w");
    // T has been added by now, yet K3 must go into S, beside K, and not at the end of the file.
    ini.writeString("S", "K3", "x");
    EXPECT_EQ(ini.readSections(), (QStringList{"S", "T"}));
    EXPECT_EQ(ini.readSection("S"), (QStringList{"K", "K3"}));
    EXPECT_EQ(ini.readSectionValues("S"), (QStringList{"K=v", "K3=x"}));
    // Deleting ignores case as reading does, and takes away the one key while K3 stays.
    ini.deleteKey("s", "k");
    EXPECT_EQ(ini.readSection("S"), QStringList{"K3"});
    ini.eraseSection("s");
    EXPECT_EQ(ini.readSections(), QStringList{"T"});
    EXPECT_EQ(ini.readString("T", "K2", ""), "w");
}

TEST(IniFile, KeepsCommentsAndOtherLines)
{
    TempDir dir;
    orv::test::writeFile(dir.file("c.ini"), "; note\n[A]\nx=1\n\n[B]\ny=2\n");
    IniFile ini(dir.file("c.ini"));
    ini.writeString("A", "z", "3");
    // The new key follows the last entry of its section, before the blank line that parts it from
    // B. The write also turns the bare line feeds of the whole file into CR LF.
    EXPECT_EQ(orv::test::readFile(dir.file("c.ini")), "; note\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");
}

TEST(IniFile, LineBreaksInValuesCannotAddEntries)
{
    TempDir dir;
    IniFile ini(dir.file("n.ini"));
    // Written as it stands, this value would end its own line and start a section with an Admin
    // entry. It must stay one entry under Name.
    ini.writeString("A", "Name", "x\r\n[Evil]\r\nAdmin=TRUE");
    EXPECT_FALSE(ini.sectionExists("Evil"));
    EXPECT_EQ(ini.readSection("A"), QStringList{"Name"});
}

TEST(IniFile, NamesThatWouldNotReadBackAreRefused)
{
    TempDir dir;
    IniFile ini(dir.file("names.ini"));
    // FALSE is the value to watch: a refused name that got through could turn it into TRUE, as
    // "BOB]", a line break and "[Users" would by opening the Users section a second time.
    ini.writeString("Users", "Admin", "FALSE");
    // Each would write an entry that reads back as another one, or never.
    const std::pair<QString, QString> bad[] = {
        {"BOB]\r\n[Users", "Admin"}, {"BOB]X", "Key"}, {"Line\nBreak", "Key"}, {" Padded", "Key"},
        {"", "Key"},                   {"Users", "Admin=TRUE"}, {"Users", ";Admin"}, {"Users", "[Users]"},
        {"Users", "Admin\r\nAdmin"}, {"Users", ""},          {"Users", "Admin "},
    };
    for (const auto &[section, key] : bad) {
        SCOPED_TRACE((section + " / " + key).toStdString());
        EXPECT_THROW(ini.writeString(section, key, "TRUE"), orv::EFileError);
    }
    // The default "x" tells a lost entry from an unchanged one.
    EXPECT_EQ(ini.readString("Users", "Admin", "x"), "FALSE");
    EXPECT_EQ(ini.readSections(), QStringList{"Users"});
    // Every name that is written reads back as itself.
    const std::pair<QString, QString> good[] = {
        {"O'BRIEN", "Key"}, {"A=B", "x"}, {"[Odd", "y"}, {"Semi;colon", "k;2"}, {"Users", "Name [1]"}, {"Ünïcode", "Ключ"},
    };
    // The characters refused above are allowed where they cannot mislead: "=" in a section name,
    // ";" or brackets after a key's first character. Each pair gets a value of its own, so reading
    // the wrong entry would show.
    for (const auto &[section, key] : good) {
        SCOPED_TRACE((section + " / " + key).toStdString());
        ini.writeString(section, key, section + key);
        EXPECT_EQ(ini.readString(section, key, "missing"), section + key);
        EXPECT_TRUE(ini.readSection(section).contains(key));
    }
}

// Many entries written in one replacement end as writing them one by one does: existing
// keys changed in place in their spelling, new keys after their section's last entry, new
// sections at the end, a key written twice keeping the later value, line breaks blanked.
// A bad name refuses the whole write.
TEST(IniFile, WritingManyEntriesAtOnceEqualsWritingThemOneByOne)
{
    TempDir dir;
    const QByteArray start = "; kept\r\n[Photos]\r\nA.JPG=old\r\n\r\n[Other]\r\nx=1\r\n";
    // The entries mix the cases on purpose: A.JPG changes under another spelling, b.jpg comes
    // twice and must end as b2, New is opened once for two separate entries, x keeps its value,
    // and y loses its line break.
    const std::vector<IniFile::Entry> entries = {
        {"photos", "a.jpg", "new"}, {"Photos", "b.jpg", "b"},     {"New", "k", "v"},  {"Other", "x", "1"},
        {"photos", "b.jpg", "b2"},  {"Other", "y", "two\nlines"}, {"New", "k2", "v2"},
    };
    orv::test::writeFile(dir.file("one.ini"), start);
    orv::test::writeFile(dir.file("all.ini"), start);
    IniFile one(dir.file("one.ini"));
    for (const IniFile::Entry &e : entries)
        one.writeString(e.section, e.key, e.value);
    IniFile(dir.file("all.ini")).writeStrings(entries);
    EXPECT_EQ(orv::test::readFile(dir.file("all.ini")), orv::test::readFile(dir.file("one.ini")));
    EXPECT_EQ(IniFile(dir.file("all.ini")).readString("Photos", "B.JPG", ""), "b2");

    // The first entry is good and the second is not. Neither may be written, so the file must
    // still equal the other one, without c.jpg.
    EXPECT_THROW(IniFile(dir.file("all.ini")).writeStrings({{"Photos", "c.jpg", "c"}, {"Photos", "bad=key", "x"}}), orv::EFileError);
    EXPECT_EQ(orv::test::readFile(dir.file("all.ini")), orv::test::readFile(dir.file("one.ini")));
}

TEST(IniFile, TheWritersLockFileIsForTheInstallationsUsersOnly)
{
    TempDir dir;
    // With an empty umask nothing is masked away, so the mode seen below is the one the code asked
    // for.
    const mode_t old = ::umask(0);
    IniFile(dir.file("u.ini")).writeString("A", "b", "c");
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.file("u.ini.lck")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
}

TEST(IniFile, SettingsFilesAreTheInstallationsWhateverTheUmask)
{
    // A settings file another user could write would let that user set what the program
    // runs (the Tools menu's command lines).
    for (const mode_t mask : {mode_t(0), mode_t(022)}) {
        // Three starting points: no file, a file open to everyone, and a file for its owner only.
        // The first two must end as 0660, while the third keeps its tighter 0600.
        TempDir dir;
        // Under 022 a file simply created with 0660 would come out as 0640, so this round fails
        // unless the mode is set regardless of the umask.
        const mode_t old = ::umask(mask);
        IniFile(dir.file("new.ini")).writeString("A", "b", "c");
        QFile open(dir.file("open.ini"));
        ASSERT_TRUE(open.open(QIODevice::WriteOnly));
        open.close();
        ASSERT_EQ(::chmod(QFile::encodeName(dir.file("open.ini")).constData(), 0666), 0);
        IniFile(dir.file("open.ini")).writeString("A", "b", "c");
        QFile own(dir.file("own.ini"));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.close();
        ASSERT_EQ(::chmod(QFile::encodeName(dir.file("own.ini")).constData(), 0600), 0);
        IniFile(dir.file("own.ini")).writeString("A", "b", "c");
        ::umask(old);
        for (const auto &[name, expected] : {std::pair{"new.ini", 0660u}, {"open.ini", 0660u}, {"own.ini", 0600u}}) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(dir.file(name)).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, expected) << name << " under umask " << mask;
        }
    }
}

TEST(IniFile, WriteReplacesTheFileAtomically)
{
    TempDir dir;
    const QString path = dir.file("w.ini");
    IniFile ini(path);
    ini.writeString("A", "k", "1");
    // The inode number identifies the file itself, whatever its name, so it tells a replaced file
    // from one rewritten in place.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    ini.writeString("A", "k", "2");
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    // A new file took the old one's place in one rename: a reader holds either whole file.
    EXPECT_NE(before.st_ino, after.st_ino);
    // Nothing but the file and its writers' lock is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"w.ini", "w.ini.lck"}));
}

TEST(IniFile, TwoProgramsWritingDifferentSectionsKeepBothWrites)
{
    TempDir dir;
    const QString path = dir.file("shared.ini");
    const int count = 150;
    QProcess a, b;
    // Separate processes, since the lock has to work between programs. Each write replaces the
    // whole file, so a writer starting from an outdated copy would wipe out entries of the other
    // section.
    a.start(ORV_INI_WRITER, {path, "First", QString::number(count)});
    b.start(ORV_INI_WRITER, {path, "Second", QString::number(count)});
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    ASSERT_EQ(a.exitCode(), 0);
    ASSERT_EQ(b.exitCode(), 0);
    IniFile ini(path);
    EXPECT_EQ(ini.readSection("First").size(), count);
    EXPECT_EQ(ini.readSection("Second").size(), count);
    for (int i = 0; i < count; ++i) {
        // The values run from 0 to 149, so -1 can only mean a missing key.
        EXPECT_EQ(ini.readInteger("First", QStringLiteral("K%1").arg(i), -1), i);
        EXPECT_EQ(ini.readInteger("Second", QStringLiteral("K%1").arg(i), -1), i);
    }
}

} // namespace
