#include "platform/lzh/Crc32.h"
#include "platform/lzh/Lzh.h"
#include "SampleData.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using orv::lzh::TCRC32;
using orv::lzh::TLZH;
using orv::lzh::test::randomBytes;
using orv::lzh::test::sampleTableText;

struct Sample {
    const char *name;
    QByteArray bytes;
};

// Inputs that reach every part of the coding: literals only, the blank-filled ring,
// matches of every length up to 60 (a long run gives nothing but), positions far back
// in the ring, and enough symbols for the tree to be rebuilt from halved counts.
std::vector<Sample> samples()
{
    QByteArray allBytes;
    for (int i = 0; i < 3 * 256; ++i)
        allBytes += char(i % 256);
    QByteArray farBack = randomBytes(5000, 7);
    farBack += farBack.left(4000); // a repeat near the ring's far end
    QByteArray lengths;
    for (int len = 1; len <= 70; ++len)
        lengths += QByteArray(len, 'a') + "b" + QByteArray(len, 'c');
    return {
        {"empty", QByteArray()},
        {"one byte", QByteArray("x")},
        {"one blank", QByteArray(" ")},
        {"text starting with blanks", QByteArray(100, ' ') + "after the blanks" + QByteArray(7, ' ')},
        {"every byte value", allBytes},
        {"a long run", QByteArray(100000, '\0')},
        {"match lengths", lengths},
        {"far back", farBack},
        {"random bytes", randomBytes(300000, 1)},
        {"table text", sampleTableText(400000)},
    };
}

TEST(Lzh, RoundTrips)
{
    for (const Sample &s : samples()) {
        SCOPED_TRACE(s.name);
        const QByteArray code = TLZH::Encode(s.bytes);
        EXPECT_EQ(TLZH::Decode(code, s.bytes.size()), s.bytes);
        EXPECT_LE(s.bytes.size(), TLZH::MaxDecodedSize(code.size()));
    }
}

TEST(Lzh, TenMegabytesOfTableText)
{
    const QByteArray text = sampleTableText(10 * 1024 * 1024);
    const QByteArray code = TLZH::Encode(text);
    EXPECT_LT(code.size(), text.size() / 3);
    EXPECT_EQ(TLZH::Decode(code, text.size()), text);
}

TEST(Lzh, BlanksBeforeTheDataMatchAtOnce)
{
    // The ring starts filled with blanks: 60 of them are one match of 60 at distance 1,
    // a symbol and a position of 9 bits, where 60 literals would take over 60 bytes.
    EXPECT_LE(TLZH::Encode(QByteArray(60, ' ')).size(), 3);
    EXPECT_GE(TLZH::Encode(QByteArray(60, 'x')).size(), 4); // the same length of another byte
    // An empty source still gives one symbol, one or two bytes.
    const qsizetype empty = TLZH::Encode(QByteArray()).size();
    EXPECT_TRUE(empty == 1 || empty == 2) << empty;
}

TEST(Lzh, DecodingStopsAtTheSizeAndReadsZerosPastTheEnd)
{
    const QByteArray text = sampleTableText(20000);
    const QByteArray code = TLZH::Encode(text);
    // A shorter size gives a prefix (the last match may run on by up to 59 bytes).
    const QByteArray part = TLZH::Decode(code, 1000);
    EXPECT_GE(part.size(), 1000);
    EXPECT_LT(part.size(), 1060);
    EXPECT_EQ(part, text.left(part.size()));
    // Code cut short decodes the bits there are and then zeros; the size bounds the work.
    const QByteArray cut = TLZH::Decode(code.left(code.size() / 2), text.size());
    EXPECT_GE(cut.size(), text.size());
    EXPECT_NE(cut, text);
    const QByteArray zeros = TLZH::Decode(QByteArray(), 500);
    EXPECT_GE(zeros.size(), 500);
    EXPECT_LT(zeros.size(), 560);
    EXPECT_TRUE(TLZH::Decode(code, 0).isEmpty());
    EXPECT_TRUE(TLZH::Decode(code, -5).isEmpty());
}

TEST(Lzh, StreamsFromTheirPositions)
{
    QByteArray source = "skipped:" + sampleTableText(50000);
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    in.seek(8);
    QByteArray code = "kept";
    QBuffer out(&code);
    out.open(QIODevice::ReadWrite);
    out.seek(4);
    TLZH::Encode(in, out);
    EXPECT_TRUE(code.startsWith("kept"));
    EXPECT_EQ(TLZH::Decode(code.mid(4), source.size() - 8), source.mid(8));

    QBuffer codeIn(&code);
    codeIn.open(QIODevice::ReadOnly);
    codeIn.seek(4);
    QByteArray plain;
    QBuffer plainOut(&plain);
    plainOut.open(QIODevice::WriteOnly);
    quint32 crc = TCRC32::Begin();
    EXPECT_EQ(TLZH::Decode(codeIn, plainOut, source.size() - 8, &crc), source.size() - 8);
    EXPECT_EQ(plain, source.mid(8));
    EXPECT_EQ(TCRC32::End(crc), TCRC32().Calc(source.mid(8)));
}

TEST(Crc32, IsZlibsCrc32)
{
    const TCRC32 crc;
    for (const Sample &s : samples()) {
        SCOPED_TRACE(s.name);
        const quint32 expected =
            quint32(::crc32(0L, reinterpret_cast<const Bytef *>(s.bytes.constData()), uInt(s.bytes.size())));
        EXPECT_EQ(crc.Calc(s.bytes), expected);
    }
    EXPECT_EQ(crc.Calc("123456789"), 0xCBF43926u); // the check value of CRC-32
    EXPECT_EQ(crc.Calc(QByteArray()), 0u);
}

TEST(Crc32, CoversTheWholeStreamAndKeepsItsPosition)
{
    QByteArray bytes = randomBytes(25000, 3); // more than two chunks of 10,240
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    stream.seek(12345);
    EXPECT_EQ(TCRC32().CalcStream(stream), TCRC32().Calc(bytes));
    EXPECT_EQ(stream.pos(), 12345);
}

// ---------------------------------------------------------------- an independent decoder

quint16 crc16(const QByteArray &bytes)
{
    quint16 crc = 0;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

// A one-entry LZH archive (level-0 header) of method "-lh1-" holding `code`, the coding
// of `plain`.
QByteArray lh1Archive(const QByteArray &name, const QByteArray &plain, const QByteArray &code)
{
    QByteArray header = "-lh1-";
    char word[4];
    qToLittleEndian<quint32>(quint32(code.size()), word);
    header.append(word, 4);
    qToLittleEndian<quint32>(quint32(plain.size()), word);
    header.append(word, 4);
    qToLittleEndian<quint32>(0x58A16000u, word); // 1 May 2024, 12:00
    header.append(word, 4);
    header += char(0x20); // attribute
    header += char(0);    // header level
    header += char(name.size());
    header += name;
    qToLittleEndian<quint16>(crc16(plain), word);
    header.append(word, 2);
    quint8 sum = 0;
    for (const char c : header)
        sum = quint8(sum + quint8(c));
    return QByteArray(1, char(header.size())) + char(sum) + header + code + QByteArray(1, '\0');
}

TEST(Lzh, AnIndependentDecoderReadsTheCode)
{
    // lha reads method -lh1- with its own decoder of the same coding; what it expands must
    // be the bytes that were coded.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<Sample> inputs = samples();
    inputs.push_back({"ten megabytes of table text", sampleTableText(10 * 1024 * 1024)});
    int n = 0;
    for (const Sample &s : inputs) {
        if (s.bytes.isEmpty())
            continue; // an archive entry of no bytes holds no code at all
        SCOPED_TRACE(s.name);
        const QByteArray name = "entry" + QByteArray::number(++n) + ".dat";
        const QString archive = dir.filePath(QStringLiteral("sample%1.lzh").arg(n));
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lh1Archive(name, s.bytes, TLZH::Encode(s.bytes)));
        file.close();

        QProcess lha;
        lha.setWorkingDirectory(dir.path());
        lha.start(QStringLiteral("lha"), {QStringLiteral("xqf"), archive});
        ASSERT_TRUE(lha.waitForFinished(60000)) << "lha did not run: " << lha.errorString().toStdString();
        EXPECT_EQ(lha.exitCode(), 0) << lha.readAllStandardError().toStdString();
        QFile out(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << "nothing extracted";
        EXPECT_TRUE(out.readAll() == s.bytes) << "lha expanded other bytes";
    }
}

} // namespace
