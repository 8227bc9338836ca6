/*
 * Checks the byte scrambler, the text form of scrambled passwords and the storage of the three
 * constants: key, multiplier and addend. ScramblePassword and UnscramblePassword take no
 * constants, so they use those of the current data root. The fixture therefore points the
 * workstation settings and the data root into a temporary folder, and some tests change one of
 * them midway to act as another workstation or as one without a data root.
 */
#include "foundation/PasswordScrambler.h"
#include "foundation/WorkstationSettings.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class ScramblerTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    QString root;
    void SetUp() override
    {
        SetWorkstationSettingsFile(dir.file("config/Workstation.ini"));
        root = dir.file("root");
        QDir().mkpath(root);
        orv::test::pointDataRootAt(root);
    }
    void TearDown() override
    {
        // Both paths are global, so without this reset later tests would be left with paths into
        // this test's folder.
        orv::test::pointDataRootAt(QString());
        SetWorkstationSettingsFile(QString());
    }
};

TEST(ScrambleString, InvertsForAllByteValues)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    // Empty input, single extreme bytes, embedded zero bytes and longer runs. The explicit length
    // of 4 keeps the zero bytes, at which a plain C string would stop.
    const QByteArray texts[] = {QByteArray(), QByteArray(1, '\0'), QByteArray(1, char(255)),
                                QByteArray("\0\xff\0\xff", 4), all, QByteArray(255, 'x')};
    for (const QByteArray &t : texts) {
        const QByteArray s = ScrambleString(t, 0xBEEF, 0x1234, 0x5678);
        EXPECT_EQ(s.size(), t.size());
        EXPECT_EQ(UnscrambleString(s, 0xBEEF, 0x1234, 0x5678), t);
    }
    // The key advances with every scrambled byte: equal input bytes scramble differently.
    const QByteArray same = ScrambleString(QByteArray(8, 'a'), 0xBEEF, 0x1234, 0x5678);
    EXPECT_NE(same[0], same[1]);
    // First byte: input XOR the initial key's high byte.
    EXPECT_EQ(quint8(ScrambleString("A", 0x4200, 1, 1)[0]), quint8('A' ^ 0x42));
}

TEST_F(ScramblerTest, PasswordsRoundTripThroughTheScrambledForm)
{
    // The second password starts with a null character, and the last has a euro sign, which
    // Latin-1 lacks, so a plain Latin-1 conversion would not bring it back.
    const QString passwords[] = {QStringLiteral("secret"), QString(QChar(0)) + QChar(0xFF) + "x",
                                 QString(255, QLatin1Char('p')), QStringLiteral("ünïcødé €")};
    for (const QString &p : passwords) {
        const QString s = ScramblePassword(p);
        EXPECT_TRUE(s.endsWith(';'));
        EXPECT_NE(s, p);
        EXPECT_EQ(UnscramblePassword(s), p);
    }
    EXPECT_EQ(ScramblePassword(QString()), QString());
    EXPECT_EQ(UnscramblePassword(QString()), QString());
}

TEST_F(ScramblerTest, ReadingTheScrambledForm)
{
    // Each byte becomes a decimal number followed by a semicolon, so "abc" gives three numbers.
    const QString s = ScramblePassword("abc");
    // Without the final ";" the last byte is lost.
    EXPECT_EQ(UnscramblePassword(s.left(s.size() - 1)), "ab");
    // Numbers are taken modulo 256.
    QStringList parts = s.split(';', Qt::SkipEmptyParts);
    // If the first number is 7, it becomes 263, and 263 modulo 256 is 7 again.
    parts[0] = QString::number(parts[0].toInt() + 256);
    EXPECT_EQ(UnscramblePassword(parts.join(';') + ';'), "abc");
    EXPECT_THROW(UnscramblePassword("12;x;"), orv::EConvertError);
    EXPECT_THROW(UnscramblePassword(";"), orv::EConvertError);
}

// Scrambled passwords live in the shared preferences: every workstation of a data root
// uses the data root's constants, which are kept readable by the installation's users.
TEST_F(ScramblerTest, TheConstantsAreTheDataRootsAndEveryWorkstationReadsThem)
{
    const QString file = ScramblerConstantsFile(root);
    // The file must be absent here, because the first ScramblePassword call is what creates it.
    ASSERT_FALSE(QFile::exists(file));
    const QString scrambled = ScramblePassword("mail password");
    ASSERT_TRUE(QFile::exists(file));
    const QFile::Permissions perms = QFile(file).permissions();
    EXPECT_TRUE(perms & QFile::ReadGroup);
    EXPECT_FALSE(perms & (QFile::ReadOther | QFile::WriteOther));
    const ScramblerConstants first = GetScramblerConstants();
    EXPECT_EQ(first.multiplier % 2, 1);

    // Another workstation, with settings of its own, reads the password.
    SetWorkstationSettingsFile(dir.file("other/Workstation.ini"));
    EXPECT_EQ(UnscramblePassword(scrambled), "mail password");
    const ScramblerConstants again = GetScramblerConstants();
    EXPECT_EQ(again.key, first.key);
    EXPECT_EQ(again.multiplier, first.multiplier);
    EXPECT_EQ(again.addend, first.addend);

    // The values an administrator sets are the ones used.
    SetScramblerConstants(root, {1, 2, 3});
    // Ties the password text to ScrambleString with the same constants: two input bytes give two
    // numbers, each with its semicolon.
    const QByteArray expected = ScrambleString("pw", 1, 2, 3);
    EXPECT_EQ(ScramblePassword("pw"),
              QString::number(quint8(expected[0])) + ";" + QString::number(quint8(expected[1])) + ";");

    // A file that everyone could read is narrowed again.
    QFile(file).setPermissions(QFile::permissions(file) | QFile::ReadOther);
    // Reading the constants is enough to narrow the permissions; nothing new has to be set.
    GetScramblerConstants();
    EXPECT_FALSE(QFile(file).permissions() & QFile::ReadOther);
}

TEST_F(ScramblerTest, ADataRootWithoutConstantsTakesThoseThisWorkstationUsedBefore)
{
    // The data root has no constants file yet, so the first read takes these values from the
    // workstation settings and also stores them in the data root.
    orv::IniFile old = WorkstationSettings();
    old.writeInteger("Scrambler", "Key", 10);
    old.writeInteger("Scrambler", "Multiplier", 11);
    old.writeInteger("Scrambler", "Addend", 12);
    const ScramblerConstants c = GetScramblerConstants();
    EXPECT_EQ(c.key, 10);
    EXPECT_EQ(c.multiplier, 11);
    EXPECT_EQ(c.addend, 12);
    EXPECT_EQ(orv::IniFile(ScramblerConstantsFile(root)).readInteger("Scrambler", "Addend", -1), 12);

    // Damaged values are replaced; no data root at all is an error.
    orv::IniFile(ScramblerConstantsFile(root)).writeString("Scrambler", "Key", "x");
    // "x" is not a number, so the key comes back as the 10 written to the workstation settings
    // above.
    EXPECT_EQ(GetScramblerConstants().key, 10);
    orv::test::pointDataRootAt(QString());
    EXPECT_THROW(GetScramblerConstants(), orv::Exception);
}

TEST(ScramblerConstantsText, ThreeNumbersFrom0To65535)
{
    ScramblerConstants c;
    // Blanks around the numbers and hexadecimal notation are accepted: 0x10 reads as 16.
    ASSERT_TRUE(ParseScramblerConstants(" 0x10, 3 ,65535", c));
    EXPECT_EQ(c.key, 16);
    EXPECT_EQ(c.multiplier, 3);
    EXPECT_EQ(c.addend, 65535);
    for (const char *bad : {"", "1,2", "1,2,3,4", "1,2,65536", "-1,2,3", "a,2,3"})
        EXPECT_FALSE(ParseScramblerConstants(bad, c)) << bad;
}

} // namespace
