#include "platform/lzh/Lzh.h"

#include "platform/core/ByteStreams.h"
#include "platform/lzh/Crc32.h"

#include <QIODevice>
#include <QtAlgorithms>
#include <QtEndian>

#include <cstring>
#include <memory>
#include <new>

namespace orv::lzh {

namespace {

constexpr int N = 4096;                       // ring buffer size
constexpr int F = 60;                         // look-ahead, the longest match
constexpr int THRESHOLD = 2;                  // a match must be longer than this
constexpr int NIL = N;                        // no node in the search trees
constexpr int N_CHAR = 256 - THRESHOLD + F;   // 314 symbols: 256 bytes, 58 match lengths
constexpr int T = N_CHAR * 2 - 1;             // 627 nodes of the Huffman tree
constexpr int R = T - 1;                      // its root
constexpr unsigned MAX_FREQ = 0x8000;         // the tree is rebuilt when the root gets there

// The fixed prefix code of a match position's upper six bits: 1 code of 3 bits, 3 of 4,
// 8 of 5, 12 of 6, 24 of 7 and 16 of 8, assigned in increasing order.
struct PositionCode {
    quint8 length[64];
    quint8 code[64];   // the code left-aligned in 8 bits
    quint8 upper[256]; // the upper six bits of the code that the next 8 bits begin with
    quint8 bits[256];  // and its length
};

constexpr PositionCode makePositionCode()
{
    PositionCode p{};
    const int counts[] = {1, 3, 8, 12, 24, 16};
    int symbol = 0;
    int code = 0;
    for (int i = 0; i < 6; ++i) {
        const int len = 3 + i;
        for (int k = 0; k < counts[i]; ++k, ++symbol) {
            p.length[symbol] = quint8(len);
            p.code[symbol] = quint8(code);
            for (int b = code; b < code + (1 << (8 - len)); ++b) {
                p.upper[b] = quint8(symbol);
                p.bits[b] = quint8(len);
            }
            code += 1 << (8 - len);
        }
    }
    return p;
}

constexpr PositionCode kPosition = makePositionCode();
static_assert(kPosition.code[63] == 0xFF && kPosition.code[1] == 0x20 && kPosition.length[4] == 5);

[[noreturn]] void writeFailed(QIODevice &device)
{
    throw EFileError(QStringLiteral("Stream write error: %1").arg(device.errorString()));
}

// Reads a device in large pieces and hands out single bytes.
class ByteSource {
public:
    explicit ByteSource(QIODevice &device) : m_device(device) {}
    int get()
    {
        if (m_at == m_end && !fill())
            return -1;
        return quint8(m_buffer[m_at++]);
    }

private:
    bool fill()
    {
        const qint64 n = m_device.read(m_buffer, sizeof m_buffer);
        if (n < 0)
            throw EFileError(QStringLiteral("Stream read error: %1").arg(m_device.errorString()));
        m_at = 0;
        m_end = n;
        return n > 0;
    }

    QIODevice &m_device;
    char m_buffer[65536];
    qint64 m_at = 0, m_end = 0;
};

// Gathers single bytes and writes them to a device in large pieces.
class ByteSink {
public:
    explicit ByteSink(QIODevice &device, quint32 *crc = nullptr) : m_device(device), m_crc(crc) {}
    void put(quint8 byte)
    {
        m_buffer[m_used++] = char(byte);
        if (m_used == qint64(sizeof m_buffer))
            flush();
    }
    void flush()
    {
        if (m_used == 0)
            return;
        if (m_crc)
            *m_crc = m_crcTable.Update(*m_crc, m_buffer, m_used);
        if (m_device.write(m_buffer, m_used) != m_used)
            writeFailed(m_device);
        m_used = 0;
    }

private:
    QIODevice &m_device;
    quint32 *m_crc;
    TCRC32 m_crcTable;
    char m_buffer[65536];
    qint64 m_used = 0;
};

// The working memory of one call: the search trees, the ring and the Huffman tree.
struct Tables {
    int lson[N + 1];
    int rson[N + 257]; // N + 1 .. N + 256: the roots of the trees, one per first byte
    int dad[N + 1];
    quint8 text[N + F - 1]; // the ring, its first F - 1 bytes mirrored past its end
    unsigned freq[T + 1];
    int prnt[T + N_CHAR]; // parents of the nodes; [T ..] the nodes of the symbols
    int son[T];           // son[c] and son[c] + 1 are the children; >= T a symbol's leaf

    int matchPosition = 0;
    int matchLength = 0;
};

std::unique_ptr<Tables> allocateTables()
{
    try {
        auto tables = std::make_unique<Tables>();
        std::memset(tables->text, 0, sizeof tables->text);
        std::memset(tables->text, ' ', N - F);
        return tables;
    } catch (const std::exception &e) {
        throw ElzhException(QString::fromLocal8Bit(e.what()) + QStringLiteral("\r\n") + QLatin1String(kLzhNoMemory));
    }
}

// ---------------------------------------------------------------- adaptive Huffman tree

void startHuff(Tables &t)
{
    for (int i = 0; i < N_CHAR; ++i) {
        t.freq[i] = 1;
        t.son[i] = i + T;
        t.prnt[i + T] = i;
    }
    for (int i = 0, j = N_CHAR; j <= R; i += 2, ++j) {
        t.freq[j] = t.freq[i] + t.freq[i + 1];
        t.son[j] = i;
        t.prnt[i] = t.prnt[i + 1] = j;
    }
    t.freq[T] = 0xFFFF; // a sentinel above every frequency
    t.prnt[R] = 0;
}

// Rebuilds the tree from the leaves' halved frequencies.
void reconst(Tables &t)
{
    int j = 0;
    for (int i = 0; i < T; ++i) {
        if (t.son[i] >= T) {
            t.freq[j] = (t.freq[i] + 1) / 2;
            t.son[j] = t.son[i];
            ++j;
        }
    }
    for (int i = 0, k = 0; j < T; i += 2, ++j) {
        const unsigned f = t.freq[i] + t.freq[i + 1];
        t.freq[j] = f;
        for (k = j - 1; f < t.freq[k]; --k) {
        }
        ++k;
        const size_t moved = size_t(j - k);
        std::memmove(&t.freq[k + 1], &t.freq[k], moved * sizeof t.freq[0]);
        t.freq[k] = f;
        std::memmove(&t.son[k + 1], &t.son[k], moved * sizeof t.son[0]);
        t.son[k] = i;
    }
    for (int i = 0; i < T; ++i) {
        const int k = t.son[i];
        if (k >= T)
            t.prnt[k] = i;
        else
            t.prnt[k] = t.prnt[k + 1] = i;
    }
}

// Counts one more of symbol `c` and keeps the nodes ordered by frequency.
void update(Tables &t, int c)
{
    if (t.freq[R] == MAX_FREQ)
        reconst(t);
    c = t.prnt[c + T];
    do {
        const unsigned k = ++t.freq[c];
        int l = c + 1;
        if (k > t.freq[l]) {
            while (k > t.freq[++l]) {
            }
            --l;
            t.freq[c] = t.freq[l];
            t.freq[l] = k;

            const int i = t.son[c];
            t.prnt[i] = l;
            if (i < T)
                t.prnt[i + 1] = l;

            const int j = t.son[l];
            t.son[l] = i;

            t.prnt[j] = c;
            if (j < T)
                t.prnt[j + 1] = c;
            t.son[c] = j;

            c = l;
        }
    } while ((c = t.prnt[c]) != 0);
}

// ---------------------------------------------------------------- encoder

class BitWriter {
public:
    explicit BitWriter(ByteSink &sink) : m_sink(sink) {}
    // The `length` low bits of `code`, most significant first.
    void put(int length, quint32 code)
    {
        for (int b = length - 1; b >= 0; --b) {
            m_byte = quint8((m_byte << 1) | ((code >> b) & 1));
            if (++m_bits == 8) {
                m_sink.put(m_byte);
                m_bits = 0;
                m_byte = 0;
            }
        }
    }
    // The last bits padded with zeros.
    void finish()
    {
        if (m_bits > 0)
            m_sink.put(quint8(m_byte << (8 - m_bits)));
        m_bits = 0;
        m_byte = 0;
    }

private:
    ByteSink &m_sink;
    quint8 m_byte = 0;
    int m_bits = 0;
};

void initTree(Tables &t)
{
    for (int i = N + 1; i <= N + 256; ++i)
        t.rson[i] = NIL;
    for (int i = 0; i < N; ++i)
        t.dad[i] = NIL;
}

// How many of the first F bytes of `key` and `node` agree (their first bytes always do),
// with `cmp` the difference of the first pair that does not. Eight bytes are compared at
// a time: table text repeats itself, so most strings share long runs.
inline int commonLength(const quint8 *key, const quint8 *node, int &cmp)
{
    int i = 1;
    for (; i + 8 <= F; i += 8) {
        quint64 a, b;
        std::memcpy(&a, key + i, 8);
        std::memcpy(&b, node + i, 8);
        if (a != b) {
            const quint64 diff = qFromBigEndian(a) ^ qFromBigEndian(b);
            i += qCountLeadingZeroBits(diff) / 8;
            cmp = int(key[i]) - int(node[i]);
            return i;
        }
    }
    for (; i < F; ++i)
        if ((cmp = int(key[i]) - int(node[i])) != 0)
            return i;
    return i;
}

// Adds the string at `r` to its tree, leaving in matchLength and matchPosition the
// longest match among the strings there (the nearest of equal length); a match of F bytes
// takes the older node's place.
void insertNode(Tables &t, int r)
{
    int cmp = 1;
    const quint8 *key = &t.text[r];
    int p = N + 1 + key[0];
    t.rson[r] = t.lson[r] = NIL;
    t.matchLength = 0;
    for (;;) {
        int &next = cmp >= 0 ? t.rson[p] : t.lson[p];
        if (next == NIL) {
            next = r;
            t.dad[r] = p;
            return;
        }
        p = next;
        const int i = commonLength(key, &t.text[p], cmp);
        if (i > THRESHOLD) {
            const int distance = ((r - p) & (N - 1)) - 1;
            if (i > t.matchLength) {
                t.matchPosition = distance;
                if ((t.matchLength = i) >= F)
                    break;
            } else if (i == t.matchLength && distance < t.matchPosition) {
                t.matchPosition = distance;
            }
        }
    }
    t.dad[r] = t.dad[p];
    t.lson[r] = t.lson[p];
    t.rson[r] = t.rson[p];
    t.dad[t.lson[p]] = r;
    t.dad[t.rson[p]] = r;
    if (t.rson[t.dad[p]] == p)
        t.rson[t.dad[p]] = r;
    else
        t.lson[t.dad[p]] = r;
    t.dad[p] = NIL;
}

void deleteNode(Tables &t, int p)
{
    if (t.dad[p] == NIL)
        return;
    int q;
    if (t.rson[p] == NIL) {
        q = t.lson[p];
    } else if (t.lson[p] == NIL) {
        q = t.rson[p];
    } else {
        q = t.lson[p];
        if (t.rson[q] != NIL) {
            do {
                q = t.rson[q];
            } while (t.rson[q] != NIL);
            t.rson[t.dad[q]] = t.lson[q];
            t.dad[t.lson[q]] = t.dad[q];
            t.lson[q] = t.lson[p];
            t.dad[t.lson[p]] = q;
        }
        t.rson[q] = t.rson[p];
        t.dad[t.rson[p]] = q;
    }
    t.dad[q] = t.dad[p];
    if (t.rson[t.dad[p]] == p)
        t.rson[t.dad[p]] = q;
    else
        t.lson[t.dad[p]] = q;
    t.dad[p] = NIL;
}

void encodeChar(Tables &t, BitWriter &out, int c)
{
    // The path from the leaf up to the root, sent from the root down: an odd node is the
    // second child (bit 1). A path fits in 64 bits: the frequencies below 0x8000 keep the
    // tree far shallower.
    quint64 code = 0;
    int length = 0;
    int k = t.prnt[c + T];
    do {
        code |= quint64(k & 1) << length;
        ++length;
    } while ((k = t.prnt[k]) != R);
    while (length > 32) {
        length -= 32;
        out.put(32, quint32(code >> length));
    }
    out.put(length, quint32(code));
    update(t, c);
}

void encodePosition(BitWriter &out, int c)
{
    const int upper = c >> 6;
    out.put(kPosition.length[upper], quint32(kPosition.code[upper]) >> (8 - kPosition.length[upper]));
    out.put(6, quint32(c & 0x3F));
}

void encode(Tables &t, ByteSource &in, ByteSink &sink)
{
    BitWriter out(sink);
    startHuff(t);
    initTree(t);
    int s = 0;
    int r = N - F;
    int len = 0;
    for (int c; len < F && (c = in.get()) >= 0; ++len)
        t.text[r + len] = quint8(c);
    for (int i = 1; i <= F; ++i)
        insertNode(t, r - i);
    insertNode(t, r);
    // Even an empty source gives one symbol: the reader stops by the stored size.
    do {
        if (t.matchLength > len)
            t.matchLength = len;
        if (t.matchLength <= THRESHOLD) {
            t.matchLength = 1;
            encodeChar(t, out, t.text[r]);
        } else {
            encodeChar(t, out, 255 - THRESHOLD + t.matchLength);
            encodePosition(out, t.matchPosition);
        }
        const int lastMatchLength = t.matchLength;
        int i = 0;
        for (int c; i < lastMatchLength && (c = in.get()) >= 0; ++i) {
            deleteNode(t, s);
            t.text[s] = quint8(c);
            if (s < F - 1)
                t.text[s + N] = quint8(c);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            insertNode(t, r);
        }
        while (i++ < lastMatchLength) {
            deleteNode(t, s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len)
                insertNode(t, r);
        }
    } while (len > 0);
    out.finish();
    sink.flush();
}

// ---------------------------------------------------------------- decoder

class BitReader {
public:
    explicit BitReader(ByteSource &source) : m_source(source) {}
    int bit()
    {
        if (m_bits == 0) {
            const int c = m_ended ? -1 : m_source.get();
            m_ended = c < 0;
            m_byte = m_ended ? 0 : quint8(c);
            m_bits = 8;
        }
        --m_bits;
        return (m_byte >> m_bits) & 1;
    }
    int byte()
    {
        int v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 1) | bit();
        return v;
    }

private:
    ByteSource &m_source;
    quint8 m_byte = 0;
    int m_bits = 0;
    bool m_ended = false;
};

int decodeChar(Tables &t, BitReader &in)
{
    int c = t.son[R];
    while (c < T) {
        c += in.bit();
        c = t.son[c];
    }
    c -= T;
    update(t, c);
    return c;
}

int decodePosition(BitReader &in)
{
    int i = in.byte();
    const int upper = kPosition.upper[i] << 6;
    for (int j = kPosition.bits[i] - 2; j > 0; --j)
        i = (i << 1) + in.bit();
    return upper | (i & 0x3F);
}

qint64 decode(Tables &t, ByteSource &source, ByteSink &out, qint64 size)
{
    BitReader in(source);
    startHuff(t);
    int r = N - F;
    qint64 count = 0;
    while (count < size) {
        const int c = decodeChar(t, in);
        if (c < 256) {
            out.put(quint8(c));
            t.text[r++] = quint8(c);
            r &= N - 1;
            ++count;
        } else {
            const int from = (r - decodePosition(in) - 1) & (N - 1);
            const int length = c - 255 + THRESHOLD;
            for (int k = 0; k < length; ++k) {
                const quint8 b = t.text[(from + k) & (N - 1)];
                out.put(b);
                t.text[r++] = b;
                r &= N - 1;
                ++count;
            }
        }
    }
    out.flush();
    return count;
}

} // namespace

void TLZH::Encode(QIODevice &source, QIODevice &destination)
{
    const std::unique_ptr<Tables> tables = allocateTables();
    const auto in = std::make_unique<ByteSource>(source);
    const auto out = std::make_unique<ByteSink>(destination);
    encode(*tables, *in, *out);
}

qint64 TLZH::Decode(QIODevice &source, QIODevice &destination, qint64 size, quint32 *crc)
{
    const std::unique_ptr<Tables> tables = allocateTables();
    const auto in = std::make_unique<ByteSource>(source);
    const auto out = std::make_unique<ByteSink>(destination, crc);
    return decode(*tables, *in, *out, size);
}

QByteArray TLZH::Encode(const QByteArray &data)
{
    return RunOnBytes([](QIODevice &in, QIODevice &out) { Encode(in, out); }, data);
}

QByteArray TLZH::Decode(const QByteArray &code, qint64 size)
{
    return RunOnBytes([size](QIODevice &in, QIODevice &out) { Decode(in, out, size); }, code);
}

qint64 TLZH::MaxDecodedSize(qint64 codeBytes)
{
    return codeBytes * 8 * 6;
}

} // namespace orv::lzh
