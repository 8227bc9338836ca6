#pragma once
// The CRC-32 of zip and zlib: reflected polynomial 0xEDB88320, register preset to all ones,
// table-driven from the least significant end, the result inverted.

#include <QByteArray>
#include <QtGlobal>

#include <array>

class QIODevice;

namespace orv::lzh {

class TCRC32 {
public:
    TCRC32(); // builds the 256-entry table

    // The CRC of `data`.
    quint32 Calc(const QByteArray &data) const;
    // The CRC of the whole of `stream`, from its first byte to its size, read in chunks of
    // 10,240 bytes whatever its position; the position is restored afterwards. Throws
    // orv::EFileError when the stream cannot be read.
    quint32 CalcStream(QIODevice &stream) const;

    // The running form: start with Begin(), feed the bytes, End() gives the CRC.
    static constexpr quint32 Begin() { return 0xFFFFFFFFu; }
    quint32 Update(quint32 reg, const char *data, qint64 length) const;
    static constexpr quint32 End(quint32 reg) { return reg ^ 0xFFFFFFFFu; }

private:
    std::array<quint32, 256> m_table;
};

} // namespace orv::lzh
