/*
 * Checks the conversion between Windows-1252 bytes and QString both ways: the 256 byte values
 * survive a round trip, and characters without a byte of their own become question marks.
 */
#include "platform/core/Windows1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Windows1252, EveryByteComesBackAsItWent)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString text = orv::fromWindows1252(all);
    // An assertion, because the indexing below needs the full length.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x41], QChar(u'A'));
    EXPECT_EQ(text[0x80], QChar(u'\u20AC')); // euro sign
    EXPECT_EQ(text[0x8A], QChar(u'\u0160'));
    EXPECT_EQ(text[0x81], QChar(u'\u0081')); // undefined: its own control character
    EXPECT_EQ(text[0xE9], QChar(u'\u00E9'));
    EXPECT_EQ(orv::toWindows1252(text), all);
}

TEST(Windows1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // A surrogate pair is two QChars but gives one question mark. The literal "\x80" "5" is split
    // because the hex escape would otherwise take in the 5, and the embedded null byte needs an
    // explicit length.
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QString(), QByteArray()},
        {QStringLiteral("Caf\u00E9 \u20AC5"), QByteArray("Caf\xE9 \x80" "5")},
        {QStringLiteral("a\u0101b"), QByteArray("a?b")},                       // a-macron
        {QStringLiteral("\u4E2D\u6587"), QByteArray("??")},                    // one each
        {QString::fromUtf8("x\xF0\x9F\x98\x80y"), QByteArray("x?y")},           // outside the BMP
        {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), QByteArray("a?b")}, // lone surrogate
        {QString(QChar(0)) + QStringLiteral("%"), QByteArray("\0%", 2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(orv::toWindows1252(c.text), c.bytes);
    }
}

} // namespace
