#include "platform/lzh/Crc32.h"
#include "platform/lzh/LhcStream.h"
#include "platform/lzh/Lzh.h"
#include "SampleData.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace orv::lzh;
using orv::lzh::test::randomBytes;
using orv::lzh::test::sampleTableText;

using Routine = std::function<void(QIODevice &, QIODevice &)>;

// Runs a routine from one byte array into another. The source is not at its start: the
// routine rewinds it.
QByteArray run(const Routine &routine, QByteArray source, QByteArray *partial = nullptr)
{
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    in.seek(source.size() / 2);
    QByteArray out;
    QBuffer dest(&out);
    dest.open(QIODevice::WriteOnly);
    try {
        routine(in, dest);
    } catch (...) {
        if (partial)
            *partial = out;
        throw;
    }
    return out;
}

QByteArray compress(const QByteArray &plain)
{
    return run(CompressLHC, plain);
}

// The message of the failure of decompressing `container`; empty when it decompressed to
// `expected` and "accepted other bytes" when it decompressed to anything else.
QString failureOf(const QByteArray &container, const QByteArray &expected = QByteArray())
{
    try {
        return run(DecompressLHC, container) == expected ? QString() : QStringLiteral("accepted other bytes");
    } catch (const orv::Exception &e) {
        return e.message();
    }
}

qint32 intAt(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<qint32>(bytes.constData() + at);
}

TEST(LhcStream, TheContainerHoldsTagSizeCrcAndCode)
{
    for (const QByteArray &plain : {QByteArray("x"), sampleTableText(100000), randomBytes(70000, 5)}) {
        const QByteArray c = compress(plain);
        EXPECT_EQ(c.left(4), QByteArray("@LHC"));
        EXPECT_EQ(intAt(c, 4), plain.size());
        EXPECT_EQ(quint32(intAt(c, 8)), TCRC32().Calc(plain));
        EXPECT_EQ(c.mid(12), TLZH::Encode(plain));
        EXPECT_EQ(run(DecompressLHC, c), plain);
    }
}

TEST(LhcStream, AnEmptySourceGivesTheHeaderAndOneSymbol)
{
    const QByteArray c = compress(QByteArray());
    EXPECT_EQ(c.left(12), QByteArray("@LHC\0\0\0\0\0\0\0\0", 12));
    EXPECT_TRUE(c.size() == 13 || c.size() == 14) << c.size();
    EXPECT_EQ(run(DecompressLHC, c), QByteArray());
    EXPECT_EQ(run(DecompressLHC, c.left(12)), QByteArray()); // no code is no bytes
}

TEST(LhcStream, ATagOtherThanLhcIsRefused)
{
    const QByteArray good = compress("some table text\r\n");
    for (const char *tag : {"@lhc", "@LHc", "LHC@", "@LCH", "CHL@", "PK\x03\x04"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(failureOf(QByteArray(tag) + good.mid(4)), QLatin1String(kNotLzhCompressed));
    }
    // Plain table text and short or empty sources that are no container.
    EXPECT_EQ(failureOf("\"Name\",\"Qty\",\r\n\"a\",\"1\",\r\n"), QLatin1String(kNotLzhCompressed));
    EXPECT_EQ(failureOf(QByteArray()), QLatin1String(kNotLzhCompressed));
    EXPECT_EQ(failureOf("@X"), QLatin1String(kNotLzhCompressed));
}

TEST(LhcStream, AHeaderThatCannotBeTrueIsRefusedBeforeDecoding)
{
    const QByteArray plain = sampleTableText(30000);
    const QByteArray good = compress(plain);
    auto withSize = [&](qint32 size) {
        QByteArray c = good;
        qToLittleEndian(size, c.data() + 4);
        return c;
    };
    const qint64 most = TLZH::MaxDecodedSize(good.size() - 12);
    const struct {
        const char *what;
        QByteArray container;
    } cases[] = {
        {"the tag alone", good.left(4)},
        {"cut in the size", good.left(7)},
        {"cut in the CRC", good.left(11)},
        {"a negative size", withSize(-1)},
        {"the most negative size", withSize(std::numeric_limits<qint32>::min())},
        {"2 GB", withSize(std::numeric_limits<qint32>::max())},
        {"more than the code can hold", withSize(qint32(most + 1))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray written = "not run";
        try {
            run(DecompressLHC, c.container, &written);
            ADD_FAILURE() << "accepted";
        } catch (const orv::Exception &e) {
            EXPECT_EQ(e.message(), QLatin1String(kSizeMismatch));
        }
        EXPECT_TRUE(written.isEmpty()); // nothing was decoded
    }
    // A size the code could hold is decoded, and then found wrong.
    for (const qint32 size : {qint32(most), qint32(plain.size() + 1), qint32(plain.size() - 1), qint32(0)}) {
        const QString failure = failureOf(withSize(size), plain);
        EXPECT_TRUE(failure == QLatin1String(kSizeMismatch) || failure == QLatin1String(kCrcError))
            << size << ": " << failure.toStdString();
    }
}

TEST(LhcStream, AFlippedBitIsCaughtBySizeOrCrc)
{
    // Random bytes code as literals, so each bit but the padding of the last byte matters.
    const QByteArray plain = randomBytes(300, 11);
    const QByteArray good = compress(plain);
    for (int byte = 12; byte < good.size() - 1; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray c = good;
            c[byte] = char(c[byte] ^ (1 << bit));
            const QString failure = failureOf(c, plain);
            EXPECT_TRUE(failure == QLatin1String(kSizeMismatch) || failure == QLatin1String(kCrcError))
                << "byte " << byte << " bit " << bit << ": " << failure.toStdString();
        }
    }
    // A flipped bit of the stored CRC.
    QByteArray c = good;
    c[9] = char(c[9] ^ 0x10);
    EXPECT_EQ(failureOf(c, plain), QLatin1String(kCrcError));
}

TEST(LhcStream, DamagedAndTruncatedContainersFailCleanly)
{
    // 500 damaged or truncated containers: each decompresses to the original bytes (a
    // damage in padding changes nothing) or fails with one of the three messages, quickly.
    const std::vector<QByteArray> plains = {sampleTableText(20000), randomBytes(5000, 21), QByteArray(3000, ' '),
                                            QByteArray("x")};
    std::vector<QByteArray> goods;
    for (const QByteArray &p : plains)
        goods.push_back(compress(p));
    QRandomGenerator random(2024);
    const QStringList allowed = {QLatin1String(kNotLzhCompressed), QLatin1String(kSizeMismatch),
                                 QLatin1String(kCrcError)};
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < 500; ++round) {
        const size_t which = random.bounded(quint32(plains.size()));
        QByteArray c = goods[which];
        switch (random.bounded(4)) {
        case 0: // truncated anywhere, the header too
            c.truncate(random.bounded(int(c.size())));
            break;
        case 1: // bytes overwritten, the header too
            for (int k = 1 + random.bounded(8); k > 0; --k)
                c[random.bounded(int(c.size()))] = char(random.bounded(256));
            break;
        case 2: // a bit flipped in the code
            if (c.size() > 12) {
                const int at = 12 + random.bounded(int(c.size()) - 12);
                c[at] = char(c[at] ^ (1 << random.bounded(8)));
            }
            break;
        default: // garbage appended or inserted
            c.insert(random.bounded(int(c.size()) + 1), randomBytes(1 + random.bounded(64), round));
            break;
        }
        const QString failure = failureOf(c, plains[which]);
        EXPECT_TRUE(failure.isEmpty() || allowed.contains(failure)) << "round " << round << ": " << failure.toStdString();
    }
    EXPECT_LT(clock.elapsed(), 60000);
}

TEST(LhcStream, BlobFormHasSizeAndCodeOnly)
{
    for (const QByteArray &plain : {QByteArray(), QByteArray("\x01\x02\x03", 3), randomBytes(9000, 8)}) {
        const QByteArray blob = run(CompressLZHBlob, plain);
        EXPECT_EQ(intAt(blob, 0), plain.size());
        EXPECT_EQ(blob.mid(4), TLZH::Encode(plain));
        EXPECT_EQ(run(DecompressLZHBlob, blob), plain);
    }
    // The blob form checks neither the length decoded nor a CRC...
    QByteArray blob = run(CompressLZHBlob, randomBytes(500, 9));
    blob[20] = char(blob[20] ^ 0x04);
    EXPECT_NO_THROW(run(DecompressLZHBlob, blob));
    // ...but a size that cannot be true is refused before decoding.
    for (const QByteArray &bad : {QByteArray("\x05\x00", 2), QByteArray("\xFF\xFF\xFF\xFF", 4),
                                  QByteArray("\x00\x00\x00\x7F" "abc", 7)}) {
        try {
            run(DecompressLZHBlob, bad);
            ADD_FAILURE() << "accepted";
        } catch (const orv::Exception &e) {
            EXPECT_EQ(e.message(), QLatin1String(kSizeMismatch));
        }
    }
}

} // namespace
