#pragma once
// The LZHUF coding (sliding-window string matching with adaptive Huffman coding, as in the
// public-domain LZHUF program of 1988) in which the company data warehouse keeps its
// compressed tables: a ring of 4096 bytes that starts filled with blanks, look-ahead 60,
// matches of 3 to 60 bytes, 314 symbols in an adaptive tree, match positions as six upper
// bits in a fixed prefix code and six raw bits. The stream has neither length nor end
// marker: its reader must know how many bytes to expect.

#include "platform/core/Errors.h"

#include <QByteArray>

class QIODevice;

namespace orv::lzh {

// The codec's working tables could not be had; the message is the underlying error's,
// CR LF, and one of the two texts below.
class ElzhException : public orv::Exception {
public:
    using orv::Exception::Exception;
};

inline constexpr const char *kLzhNoMemory = "LZH : Cannot get memory for dictionary tables";
inline constexpr const char *kLzhFreeError = "LZH : Error freeing memory for dictionary tables";

class TLZH {
public:
    // Codes every byte of `source` from its position to its end into `destination` at its
    // position. Throws ElzhException when the working tables cannot be allocated and
    // orv::EFileError when the destination does not take the code.
    static void Encode(QIODevice &source, QIODevice &destination);
    // Decodes from `source` at its position into `destination` until at least `size`
    // bytes are out (the last match of a damaged stream may run past it) and returns the
    // number written, adding them to `crc` (a CRC-32 as TCRC32 keeps it) when given. Bits
    // past the end of the source read as 0; nothing beyond it is read.
    static qint64 Decode(QIODevice &source, QIODevice &destination, qint64 size, quint32 *crc = nullptr);

    // The same on bytes in memory.
    static QByteArray Encode(const QByteArray &data);
    static QByteArray Decode(const QByteArray &code, qint64 size);

    // The most bytes that `codeBytes` bytes of code can stand for: a match of 60 bytes
    // costs at least 10 bits (one for its symbol, nine for its position), a literal at
    // least one bit.
    static qint64 MaxDecodedSize(qint64 codeBytes);
};

} // namespace orv::lzh
