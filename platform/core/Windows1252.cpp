/*
 * Converts between QString and Windows-1252 bytes by way of UTF-32, in which each character takes
 * four bytes. Both directions let iconv run until it stops at something it cannot convert, deal
 * with that one character by hand, and let it go on from there. The byte order is named as
 * little-endian and the values are swapped to match, so the result does not depend on the machine.
 */
#include "platform/core/Windows1252.h"

#include "platform/core/Errors.h"

#include <QtEndian>

#include <cerrno>
#include <iconv.h>

namespace orv {

namespace {

bool undefinedByte(uint c)
{
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// An open converter, closed when it goes.
class Converter {
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from))
    {
        // Throwing here means that the destructor does not run, so the invalid handle is never
        // closed.
        if (m_cd == iconv_t(-1))
            throw Exception(QStringLiteral("No conversion from %1 to %2").arg(QLatin1String(from), QLatin1String(to)));
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts as much as it can; false with errno set where it stopped.
    bool run(char *&in, size_t &inLeft, char *&out, size_t &outLeft)
    {
        return iconv(m_cd, &in, &inLeft, &out, &outLeft) != size_t(-1);
    }

private:
    iconv_t m_cd;
};

} // namespace

QByteArray toWindows1252(const QString &text)
{
    QList<uint> ucs4 = text.toUcs4();
    for (uint &c : ucs4)
        c = qToLittleEndian(c);
    // One byte per character is enough, as a character beyond the 16-bit range is a single entry
    // in ucs4 and becomes a single "?".
    QByteArray out(ucs4.size(), Qt::Uninitialized);
    Converter cd("WINDOWS-1252", "UTF-32LE");
    char *in = reinterpret_cast<char *>(ucs4.data());
    size_t inLeft = size_t(ucs4.size()) * 4;
    char *to = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0 && !cd.run(in, inLeft, to, outLeft)) {
        // Only an unconvertible character can be stepped over; other errors end the conversion.
        if (errno != EILSEQ || outLeft == 0)
            throw Exception(QStringLiteral("The text cannot be converted to Windows-1252"));
        // iconv leaves the input pointer at the character it refused: U+0081 becomes the byte
        // 0x81, U+4E2D becomes "?".
        const uint c = qFromLittleEndian<quint32>(in);
        *to++ = undefinedByte(c) ? char(c) : '?';
        --outLeft;
        in += 4;
        inLeft -= 4;
    }
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

QString fromWindows1252(const QByteArray &bytes)
{
    QList<uint> ucs4(bytes.size());
    // iconv wants a pointer to non-const input, so it works on a copy.
    QByteArray source = bytes;
    Converter cd("UTF-32LE", "WINDOWS-1252");
    char *in = source.data();
    size_t inLeft = size_t(source.size());
    char *to = reinterpret_cast<char *>(ucs4.data());
    size_t outLeft = size_t(ucs4.size()) * 4;
    while (inLeft > 0 && !cd.run(in, inLeft, to, outLeft)) {
        if (errno != EILSEQ || outLeft < 4)
            throw Exception(QStringLiteral("The text cannot be converted from Windows-1252"));
        // A refused byte becomes the character of the same number, which toWindows1252() turns
        // back into that byte.
        qToLittleEndian<quint32>(quint8(*in), to);
        to += 4;
        outLeft -= 4;
        ++in;
        --inLeft;
    }
    ucs4.resize(ucs4.size() - qsizetype(outLeft / 4));
    for (uint &c : ucs4)
        c = qFromLittleEndian(c);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(ucs4.constData()), ucs4.size());
}

} // namespace orv
