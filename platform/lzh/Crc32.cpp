/*
 * Computes a CRC-32 one byte at a time from a table built in the constructor; Calc and CalcStream
 * both run Begin, Update and End, so the same bytes give the same value however they are split.
 */
#include "platform/lzh/Crc32.h"

#include "platform/core/Errors.h"

#include <QIODevice>

namespace orv::lzh {

namespace {
constexpr qint64 kChunk = 10240;
}

TCRC32::TCRC32()
{
    // Entry n is the register left after shifting byte n out bit by bit. For n = 128 seven shifts
    // leave 1, and the eighth gives 0xEDB88320.
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        m_table[n] = c;
    }
}

quint32 TCRC32::Update(quint32 reg, const char *data, qint64 length) const
{
    for (qint64 i = 0; i < length; ++i)
        reg = m_table[(reg ^ quint8(data[i])) & 0xFF] ^ (reg >> 8);
    return reg;
}

quint32 TCRC32::Calc(const QByteArray &data) const
{
    return End(Update(Begin(), data.constData(), data.size()));
}

quint32 TCRC32::CalcStream(QIODevice &stream) const
{
    const qint64 kept = stream.pos();
    if (!stream.seek(0))
        throw EFileError(QStringLiteral("Stream read error: %1").arg(stream.errorString()));
    quint32 reg = Begin();
    char chunk[kChunk];
    for (;;) {
        const qint64 n = stream.read(chunk, kChunk);
        if (n < 0)
            throw EFileError(QStringLiteral("Stream read error: %1").arg(stream.errorString()));
        if (n == 0)
            break;
        // The register carries over between chunks, so short reads do not change the result.
        reg = Update(reg, chunk, n);
    }
    stream.seek(kept);
    return End(reg);
}

} // namespace orv::lzh
