/*
 * Wraps LZHUF code in two stream forms, one with a tag, size and CRC and one with the size alone.
 * Compressing writes the header first and then lets TLZH::Encode append the code. Decompressing
 * reads the header, has checkedSize judge the stored size against the bytes that remain, and only
 * then calls TLZH::Decode. Failures of the streams are thrown as EFileError, bad content through
 * fail.
 */
#include "platform/lzh/LhcStream.h"

#include "platform/core/Errors.h"
#include "platform/lzh/Crc32.h"
#include "platform/lzh/Lzh.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace orv::lzh {

namespace {

constexpr char kTag[4] = {'@', 'L', 'H', 'C'};

[[noreturn]] void fail(const char *message)
{
    throw orv::Exception(QLatin1String(message));
}

void rewind(QIODevice &source, QIODevice &destination)
{
    if (!source.seek(0))
        throw EFileError(QStringLiteral("Stream read error: %1").arg(source.errorString()));
    if (!destination.seek(0))
        throw EFileError(QStringLiteral("Stream write error: %1").arg(destination.errorString()));
}

// A write that takes fewer bytes than asked counts as a failure; it is not resumed.
void writeAll(QIODevice &destination, const char *bytes, qint64 length)
{
    if (destination.write(bytes, length) != length)
        throw EFileError(QStringLiteral("Stream write error: %1").arg(destination.errorString()));
}

void writeInt(QIODevice &destination, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    writeAll(destination, bytes, 4);
}

// Reads up to `length` bytes; fewer only at the end of the stream.
qint64 readUpTo(QIODevice &source, char *bytes, qint64 length)
{
    // One read may return less than was asked before the stream ends, so reading goes on until the
    // count is met or a read gives 0.
    qint64 got = 0;
    while (got < length) {
        const qint64 n = source.read(bytes + got, length - got);
        if (n < 0)
            throw EFileError(QStringLiteral("Stream read error: %1").arg(source.errorString()));
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// The stored size, refused before any decoding when it is negative or more than the rest
// of the source can stand for: a damaged size must not make the decoder produce gigabytes.
qint64 checkedSize(QIODevice &source, const char *bytes)
{
    const qint32 size = qFromLittleEndian<qint32>(bytes);
    // The header has already been read, so this counts code bytes only. The limit is 48 decoded
    // bytes for each: 10 bytes of code allow a size of up to 480.
    const qint64 codeBytes = source.size() - source.pos();
    if (size < 0 || size > TLZH::MaxDecodedSize(codeBytes))
        fail(kSizeMismatch);
    return size;
}

} // namespace

void CompressLHC(QIODevice &source, QIODevice &destination)
{
    rewind(source, destination);
    // The CRC stands ahead of the code in the container, so the source is read twice, once for the
    // CRC and once to encode.
    const quint32 crc = TCRC32().CalcStream(source);
    const qint64 size = source.size();
    // The size field is a signed 32-bit number, so 2,147,483,647 bytes is the most it can state.
    if (size > 0x7FFFFFFF)
        throw EFileError(QStringLiteral("The stream is too large to compress (%1 bytes)").arg(size));
    source.seek(0);
    writeAll(destination, kTag, 4);
    writeInt(destination, quint32(size));
    writeInt(destination, crc);
    TLZH::Encode(source, destination);
}

void DecompressLHC(QIODevice &source, QIODevice &destination)
{
    rewind(source, destination);
    char header[12];
    const qint64 got = readUpTo(source, header, 12);
    // A short source is compared over the bytes it has: "@L" passes here and fails below as a size
    // mismatch, while an empty source or "@X" is reported as not compressed.
    if (got == 0 || std::memcmp(header, kTag, size_t(qMin<qint64>(got, 4))) != 0)
        fail(kNotLzhCompressed);
    if (got < 12)
        fail(kSizeMismatch);
    const qint64 size = checkedSize(source, header + 4);
    const quint32 stored = qFromLittleEndian<quint32>(header + 8);
    quint32 crc = TCRC32::Begin();
    // Decoding ends only between symbols, so a last match may overshoot: with size 10, a match of
    // 5 after 8 bytes gives 13 and is refused. The CRC is gathered as the bytes are written, which
    // saves a second pass.
    if (TLZH::Decode(source, destination, size, &crc) != size)
        fail(kSizeMismatch);
    if (TCRC32::End(crc) != stored)
        fail(kCrcError);
}

void CompressLZHBlob(QIODevice &source, QIODevice &destination)
{
    rewind(source, destination);
    const qint64 size = source.size();
    if (size > 0x7FFFFFFF)
        throw EFileError(QStringLiteral("The stream is too large to compress (%1 bytes)").arg(size));
    writeInt(destination, quint32(size));
    TLZH::Encode(source, destination);
}

void DecompressLZHBlob(QIODevice &source, QIODevice &destination)
{
    rewind(source, destination);
    char header[4];
    if (readUpTo(source, header, 4) < 4)
        fail(kSizeMismatch);
    TLZH::Decode(source, destination, checkedSize(source, header));
}

} // namespace orv::lzh
