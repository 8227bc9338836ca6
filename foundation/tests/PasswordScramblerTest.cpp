#include "foundation/PasswordScrambler.h"
#include "foundation/WorkstationSettings.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/testsupport/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class ScramblerTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    void SetUp() override { SetWorkstationSettingsFile(dir.file("config/Workstation.ini")); }
    void TearDown() override { SetWorkstationSettingsFile(QString()); }
};

TEST(ScrambleString, InvertsForAllByteValues)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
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
    const QString s = ScramblePassword("abc");
    // Without the final ";" the last byte is lost.
    EXPECT_EQ(UnscramblePassword(s.left(s.size() - 1)), "ab");
    // Numbers are taken modulo 256.
    QStringList parts = s.split(';', Qt::SkipEmptyParts);
    parts[0] = QString::number(parts[0].toInt() + 256);
    EXPECT_EQ(UnscramblePassword(parts.join(';') + ';'), "abc");
    EXPECT_THROW(UnscramblePassword("12;x;"), orv::EConvertError);
    EXPECT_THROW(UnscramblePassword(";"), orv::EConvertError);
}

TEST_F(ScramblerTest, ConstantsAreMadeOnceInAPrivateSettingsFile)
{
    const QString file = WorkstationSettingsFile();
    ASSERT_FALSE(QFile::exists(file));
    const ScramblerConstants first = GetScramblerConstants();
    ASSERT_TRUE(QFile::exists(file));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_FALSE(QFile(file).permissions() & others);

    const ScramblerConstants again = GetScramblerConstants();
    EXPECT_EQ(again.key, first.key);
    EXPECT_EQ(again.multiplier, first.multiplier);
    EXPECT_EQ(again.addend, first.addend);
    orv::IniFile ini(file);
    EXPECT_EQ(ini.readInteger("Scrambler", "Key", -1), first.key);

    // The installation's values are used: a password scrambled with them reads back only
    // with them.
    ini.writeInteger("Scrambler", "Key", 1);
    ini.writeInteger("Scrambler", "Multiplier", 2);
    ini.writeInteger("Scrambler", "Addend", 3);
    const QByteArray expected = ScrambleString("pw", 1, 2, 3);
    EXPECT_EQ(ScramblePassword("pw"),
              QString::number(quint8(expected[0])) + ";" + QString::number(quint8(expected[1])) + ";");

    // A settings file that others could read is narrowed to its owner.
    QFile(file).setPermissions(QFile::permissions(file) | QFile::ReadOther);
    GetScramblerConstants();
    EXPECT_FALSE(QFile(file).permissions() & others);
}

} // namespace
