/*
 * Checks the message format without a process or a scanner, by handing bytes and value lists
 * straight to the protocol functions. Good data comes from encode and pictureValues and is then
 * split, cut or altered, so both directions are tested against each other. The bad cases sit in
 * tables whose names are printed when an expectation fails.
 */
#include "platform/scan/ScanProtocol.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace p = orv::scan::protocol;
using orv::scan::EScanError;

namespace {

TEST(ScanProtocol, MessagesArriveWholeHoweverTheBytesAreSplit)
{
    const QByteArray bytes = p::encode({p::Progress, {42}}) + p::encode({p::Done, {QStringList{"a", "b"}}});
    QByteArray buffer;
    std::vector<p::Message> got;
    // One byte at a time makes every split occur, inside a length as well as inside a body.
    for (char c : bytes) {
        buffer.append(c);
        for (p::Message &m : p::takeMessages(buffer))
            got.push_back(std::move(m));
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, p::Progress);
    EXPECT_EQ(got[0].values, QVariantList{42});
    EXPECT_EQ(got[1].kind, p::Done);
    EXPECT_EQ(got[1].values.value(0).toStringList(), (QStringList{"a", "b"}));
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(ScanProtocol, ADamagedMessageIsRefused)
{
    auto lengthOnly = [](quint32 length) {
        QByteArray b(4, '\0');
        qToBigEndian(length, b.data());
        return b;
    };
    const QByteArray whole = p::encode({p::Failed, {QStringLiteral("jammed")}});
    QByteArray shortBody = whole;
    // The length is lowered along with the bytes. Left as it was, the message would merely look
    // incomplete, and takeMessages would wait for more instead of throwing.
    qToBigEndian(quint32(whole.size() - 4 - 3), shortBody.data()); // values cut off inside
    shortBody.chop(3);
    QByteArray longBody = whole + "xyz";
    qToBigEndian(quint32(longBody.size() - 4), longBody.data()); // bytes after the values
    // In the last case two bytes follow the kind, fewer than the four of a list's count, so the
    // stream runs out.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", lengthOnly(0)},
        {"too long", lengthOnly(p::kMaxMessage + 1)},
        {"short body", shortBody},
        {"trailing bytes", longBody},
        {"not a stream", lengthOnly(3) + "\x01\xff\xff"},
    };
    for (const auto &c : cases) {
        QByteArray buffer = c.bytes;
        EXPECT_THROW(p::takeMessages(buffer), EScanError) << c.name;
    }
}

TEST(ScanProtocol, PicturesTravelWholeAndAnInconsistentOneIsRefused)
{
    for (QImage::Format format : {QImage::Format_Mono, QImage::Format_Grayscale8, QImage::Format_RGB888}) {
        // A width of 37 makes every format pad its lines: 5 bytes to 8 in mono, 111 to 112 in
        // colour.
        QImage picture(37, 11, format);
        picture.fill(0);
        // The colour table does not travel, so the original needs the same one that pictureFrom
        // sets, or the two would differ.
        if (format == QImage::Format_Mono)
            picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        picture.setPixel(5, 3, 1);
        const QImage back = p::pictureFrom(p::pictureValues(picture));
        EXPECT_EQ(back, picture) << format;
    }
    // Only the sizes matter here: 8 bytes a line and 32 in all, which the 7 and the 5 below
    // contradict.
    const QVariantList good = p::pictureValues(QImage(8, 4, QImage::Format_Grayscale8));
    auto with = [&](int index, QVariant value) {
        QVariantList v = good;
        v[index] = std::move(value);
        return v;
    };
    const struct {
        const char *name;
        QVariantList values;
    } cases[] = {
        {"too few values", good.mid(0, 4)},
        {"other format", with(0, int(QImage::Format_ARGB32))},
        {"no width", with(1, 0)},
        {"huge height", with(2, 1 << 30)},
        {"wrong line length", with(3, 7)},
        {"bits missing", with(4, QByteArray(5, '\0'))},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(p::pictureFrom(c.values).isNull()) << c.name;
}

} // namespace
