/*
 * Packs a print file into a compressed payload, attaches it to the end of a program file, and
 * later finds and unpacks it again. MakePrintoutPayload and ReadPrintoutPayload are mirror images,
 * so a change to the kind number, the compression settings or the padding must be made in both.
 * AppendPrintout writes the payload first and the trailer last, because ReadAppendedPrintout works
 * backwards from the end of the file. Failures surface as EFileError, while a file without a
 * trailer gives an empty optional.
 */
#include "platform/report/AppendedPrintout.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace orv::report {

namespace {

const QByteArray kMarker = QByteArrayLiteral("ORVANE__PRINTOUT");
// The 8-byte length plus the 16 characters of kMarker; changing the marker's length means changing
// this too.
constexpr qint64 kTrailerSize = 8 + 16;
// A print file larger than this is not a printout of this program (and no archive bomb
// is unpacked into memory).
constexpr qint64 kMaxPrintFile = qint64(1) << 31;

[[noreturn]] void damaged(const QString &why)
{
    throw EFileError(QStringLiteral("The appended printout is damaged: ") + why);
}

} // namespace

QByteArray MakePrintoutPayload(const QByteArray &printFile)
{
    QByteArray payload(4, '\0');
    qToLittleEndian<quint32>(1, payload.data());
    z_stream z{};
    // Negative window bits select raw deflate without a zlib header, so inflateInit2 must be given
    // the same -15.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EFileError(QStringLiteral("The printout could not be compressed"));
    // The buffer is sized for the worst case, which lets a single deflate call with Z_FINISH
    // complete the stream.
    const uLong bound = deflateBound(&z, uLong(printFile.size()));
    payload.resize(4 + qsizetype(bound));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(printFile.constData()));
    z.avail_in = uInt(printFile.size());
    z.next_out = reinterpret_cast<Bytef *>(payload.data() + 4);
    z.avail_out = uInt(bound);
    const int result = deflate(&z, Z_FINISH);
    const qsizetype written = qsizetype(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        throw EFileError(QStringLiteral("The printout could not be compressed"));
    payload.resize(4 + written);
    // With 10 compressed bytes the payload is 14 long and gets 2 zeros, making 16; at 12 nothing
    // is added. Reading ignores the zeros because inflate stops at the end of its stream.
    if (payload.size() % 4 != 0)
        payload.append(QByteArray(4 - payload.size() % 4, '\0'));
    return payload;
}

QByteArray ReadPrintoutPayload(const QByteArray &payload)
{
    if (payload.size() < 4 || qFromLittleEndian<quint32>(payload.constData()) != 1)
        damaged(QStringLiteral("unknown kind"));
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        damaged(QStringLiteral("cannot be unpacked"));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(payload.constData() + 4));
    z.avail_in = uInt(payload.size() - 4);
    QByteArray out;
    char buffer[1 << 16];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        // Leaving with result still Z_OK makes the check after the loop reject the data.
        if (out.size() > kMaxPrintFile)
            break;
        if (result == Z_BUF_ERROR && z.avail_in == 0)
            break;
    }
    inflateEnd(&z);
    if (result != Z_STREAM_END)
        damaged(QStringLiteral("cut short or not compressed data"));
    return out;
}

void AppendPrintout(const QString &programFile, const QByteArray &payload, int *failedStep)
{
    auto fail = [failedStep](int step, const QString &text) {
        if (failedStep)
            *failedStep = step;
        throw EFileError(text);
    };
    QFile file(programFile);
    if (!file.open(QIODevice::Append))
        fail(1, file.errorString());
    QByteArray trailer(8, '\0');
    qToLittleEndian<quint64>(quint64(payload.size()), trailer.data());
    trailer += kMarker;
    if (file.write(payload) != payload.size() || file.write(trailer) != trailer.size())
        fail(2, file.errorString());
    if (!file.flush())
        fail(3, file.errorString());
    // Closing explicitly lets an error at this point still be reported as step 3.
    file.close();
    if (file.error() != QFileDevice::NoError)
        fail(3, file.errorString());
}

std::optional<QByteArray> ReadAppendedPrintout(const QString &programFile)
{
    QFile file(programFile);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(programFile + QStringLiteral(": ") + file.errorString());
    const qint64 size = file.size();
    if (size < kTrailerSize)
        return std::nullopt;
    file.seek(size - kTrailerSize);
    const QByteArray trailer = file.read(kTrailerSize);
    if (trailer.size() != kTrailerSize || trailer.mid(8) != kMarker)
        return std::nullopt;
    const quint64 length = qFromLittleEndian<quint64>(trailer.constData());
    // Bounding the length first keeps the cast and the seek below in range: in a 1000-byte file it
    // may be at most 976, and a payload of 100 starts at 876.
    if (length < 4 || length > quint64(size - kTrailerSize))
        damaged(QStringLiteral("its length is wrong"));
    file.seek(size - kTrailerSize - qint64(length));
    const QByteArray payload = file.read(qint64(length));
    if (payload.size() != qsizetype(length))
        damaged(QStringLiteral("cut short"));
    return ReadPrintoutPayload(payload);
}

} // namespace orv::report
