// Self-viewing printouts: the payload's layout, appending to a program file and finding
// the printout again, and damaged printouts.
#include "platform/report/AppendedPrintout.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace orv::report;

namespace {

// The same size and seed give the same bytes, so a failure repeats. The remainder by 7 leaves only
// the letters a to g, which gives deflate something to compress.
QByteArray pseudoRandom(int size, unsigned seed)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        out[i] = char((seed >> 16) % 7 + 'a');
    }
    return out;
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A failed ASSERT returns from this helper only, which is why it must be void; the calling
    // test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST(AppendedPrintout, ThePayloadIsKindOneRawDeflateAndZeroFillToAMultipleOfFour)
{
    bool sawNoFill = false, sawFill = false;
    // The compressed length is not known beforehand, so sizes are tried until one payload needs
    // fill and another needs none. The checks after the loop fail if no size below 400 gave both.
    for (int size = 100; size < 400 && !(sawNoFill && sawFill); size += 7) {
        const QByteArray file = pseudoRandom(size, unsigned(size));
        const QByteArray payload = MakePrintoutPayload(file);
        ASSERT_EQ(qFromLittleEndian<quint32>(payload.constData()), 1u);
        ASSERT_EQ(payload.size() % 4, 0);
        // Raw deflate: inflating without a header gives the file back and tells where the
        // compressed data ends; only zero bytes, fewer than four, follow.
        z_stream z{};
        // A negative window size tells zlib to expect neither header nor checksum.
        ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
        QByteArray out(size + 16, '\0');
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(payload.constData() + 4));
        z.avail_in = uInt(payload.size() - 4);
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        ASSERT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
        // total_in counts the compressed bytes used, so the fill starts at 4 + n, after the four
        // bytes of the kind.
        const qsizetype n = qsizetype(z.total_in);
        inflateEnd(&z);
        EXPECT_EQ(out.left(qsizetype(z.total_out)), file);
        const QByteArray fill = payload.mid(4 + n);
        EXPECT_EQ(fill, QByteArray(fill.size(), '\0'));
        // The kind is four bytes long and does not change the remainder: n = 61 needs 3 zero
        // bytes, n = 64 none.
        EXPECT_EQ(fill.size(), n % 4 == 0 ? 0 : 4 - n % 4);
        (n % 4 == 0 ? sawNoFill : sawFill) = true;
        EXPECT_EQ(ReadPrintoutPayload(payload), file);
    }
    EXPECT_TRUE(sawNoFill);
    EXPECT_TRUE(sawFill);
}

TEST(AppendedPrintout, AnAppendedPrintoutIsFoundAgainAndAPlainProgramHasNone)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("viewer");
    const QByteArray code = pseudoRandom(5000, 1);
    writeFile(program, code);
    // A file without a printout gives an empty result, not an exception.
    EXPECT_FALSE(ReadAppendedPrintout(program).has_value());

    const QByteArray printFile = pseudoRandom(20000, 2);
    AppendPrintout(program, MakePrintoutPayload(printFile));
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith(code)); // the program itself is unchanged
    f.close();
    const auto read = ReadAppendedPrintout(program);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, printFile);

    int step = 0;
    EXPECT_THROW(AppendPrintout(dir.filePath("no/such/file"), "x", &step), orv::EFileError);
    EXPECT_EQ(step, 1); // the copy could not be opened
}

TEST(AppendedPrintout, DamagedPrintoutsAreRefused)
{
    QTemporaryDir dir;
    const QByteArray printFile = pseudoRandom(20000, 3);
    const QByteArray payload = MakePrintoutPayload(printFile);
    const QByteArray marker = "ORVANE__PRINTOUT";
    // The stated length is independent of the bytes before it, so a case can claim more than the
    // file holds. The marker makes the reader take each file for one with a printout, where a
    // plain program would not throw.
    auto trailer = [&](quint64 length) {
        QByteArray t(8, '\0');
        qToLittleEndian<quint64>(length, t.data());
        return t + marker;
    };
    // Each case breaks one thing. The cut payload states its true, halved length, so just its
    // deflate stream is incomplete. The last one has a correct kind and length, 4 + 64 = 68, but
    // 0xff opens with block type 3, which deflate does not allow.
    const struct {
        const char *label;
        QByteArray bytes;
    } cases[] = {
        {"length beyond the file", QByteArray("code") + payload + trailer(1u << 30)},
        {"cut data", QByteArray("code") + payload.left(payload.size() / 2) + trailer(quint64(payload.size() / 2))},
        {"other kind", QByteArray("code") + QByteArray(4, '\x02') + payload.mid(4) + trailer(quint64(payload.size()))},
        {"not deflate", QByteArray("code") + QByteArray(4, '\0').replace(0, 1, "\x01") + QByteArray(64, '\xff')
                            + trailer(68)},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath("p");
        // Opening for writing truncates, so nothing of the previous case remains in the shared
        // path.
        writeFile(path, c.bytes);
        EXPECT_THROW(ReadAppendedPrintout(path), orv::EFileError) << c.label;
    }
}
