#include "platform/dbase/CodePage.h"

#include "platform/dbase/DbfTable.h"

#include <QtEndian>

#include <cerrno>
#include <iconv.h>

namespace orv::dbase {

namespace {

// QString's units in the byte order of this machine.
const char *const kUtf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";

iconv_t handle(void *h)
{
    return static_cast<iconv_t>(h);
}

// The cast matters where char is signed: there a byte such as 0xE9 is negative and would pass for
// ASCII.
bool isAscii(const char *bytes, int length)
{
    for (int i = 0; i < length; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

} // namespace

const char *codePageOfLanguageDriver(int languageDriver)
{
    switch (languageDriver) {
    case 0x00: // none named
    case 0x03: // Windows ANSI
    case 0x57: // ANSI
    case 0x58: // Western European ANSI
    case 0x59: // Spanish ANSI
        return "WINDOWS-1252";
    case 0x01: return "CP437";
    case 0x02: return "CP850";
    case 0x64: return "CP852";
    case 0x65: return "CP866";
    case 0x66: return "CP865";
    case 0xC8: return "WINDOWS-1250";
    case 0xC9: return "WINDOWS-1251";
    case 0xCA: return "WINDOWS-1254";
    case 0xCB: return "WINDOWS-1253";
    default: return nullptr;
    }
}

CodePage::CodePage(const char *iconvName) :
    m_name(iconvName),
    m_toUnicode(iconv_open(kUtf16, iconvName)),
    m_fromUnicode(iconv_open(iconvName, kUtf16))
{
    // The destructor does not run when a constructor throws, so a handle that did open is closed
    // here.
    if (m_toUnicode == reinterpret_cast<void *>(-1) || m_fromUnicode == reinterpret_cast<void *>(-1)) {
        if (m_toUnicode != reinterpret_cast<void *>(-1))
            iconv_close(handle(m_toUnicode));
        if (m_fromUnicode != reinterpret_cast<void *>(-1))
            iconv_close(handle(m_fromUnicode));
        throw EDbaseError(QStringLiteral("The code page %1 cannot be converted").arg(QLatin1String(iconvName)));
    }
    // Each byte is tried alone. In Windows-1252, for example, 0x81 has no character, so n = 1 sets
    // bit 1.
    for (int n = 0; n < 32; ++n) {
        const char byte = char(0x80 + n);
        char16_t out;
        char *in = const_cast<char *>(&byte);
        size_t inLeft = 1, outLeft = sizeof out;
        char *o = reinterpret_cast<char *>(&out);
        // Puts the handle back into its initial state, so that a refused byte leaves nothing
        // behind for the next one.
        iconv(handle(m_toUnicode), nullptr, nullptr, nullptr, nullptr);
        if (iconv(handle(m_toUnicode), &in, &inLeft, &o, &outLeft) == size_t(-1))
            m_undefined |= 1u << n;
    }
}

CodePage::~CodePage()
{
    iconv_close(handle(m_toUnicode));
    iconv_close(handle(m_fromUnicode));
}

// Both conversions change the state of the shared handles although they are const, so one CodePage
// must not convert in two threads at once.
QString CodePage::decode(const char *bytes, int length) const
{
    if (length <= 0)
        return QString();
    if (isAscii(bytes, length))
        return QString::fromLatin1(bytes, length);
    // One byte gives one UTF-16 unit in every single-byte code page.
    QString text(length, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes);
    size_t inLeft = size_t(length);
    char *out = reinterpret_cast<char *>(text.data());
    size_t outLeft = size_t(length) * 2;
    iconv(handle(m_toUnicode), nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        // Success means that the whole rest was converted. On a refused byte iconv leaves `in` on
        // it and `out` behind the text made so far, so the loop can put in one unit and go on.
        if (iconv(handle(m_toUnicode), &in, &inLeft, &out, &outLeft) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // A byte without a character: its own number.
        const char16_t c = static_cast<unsigned char>(*in);
        std::memcpy(out, &c, 2);
        out += 2;
        outLeft -= 2;
        ++in;
        --inLeft;
    }
    text.truncate(int((reinterpret_cast<QChar *>(out) - text.constData())));
    return text;
}

QByteArray CodePage::encode(const QString &text) const
{
    const qsizetype n = text.size();
    QByteArray bytes(n, Qt::Uninitialized);
    bool ascii = true;
    // Copies and tests in one pass. When a character from 0x80 up turns up, the copied bytes are
    // dropped and iconv writes from the start of the buffer.
    for (qsizetype i = 0; i < n && ascii; ++i) {
        const char16_t c = text[i].unicode();
        ascii = c < 0x80;
        bytes[i] = char(c);
    }
    if (ascii)
        return bytes;

    char *in = reinterpret_cast<char *>(const_cast<QChar *>(text.constData()));
    size_t inLeft = size_t(n) * 2;
    char *out = bytes.data();
    size_t outLeft = size_t(n);
    iconv(handle(m_fromUnicode), nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0 && outLeft > 0) {
        if (iconv(handle(m_fromUnicode), &in, &inLeft, &out, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG)
            break;
        // A character outside the code page (or half of a pair): "?", or the undefined
        // byte that it stands for when it was read from one.
        char16_t c;
        std::memcpy(&c, in, 2);
        // A whole surrogate pair becomes a single "?", a lone half one of its own.
        size_t units = 1;
        if (QChar::isHighSurrogate(c) && inLeft >= 4) {
            char16_t low;
            std::memcpy(&low, in + 2, 2);
            if (QChar::isLowSurrogate(low))
                units = 2;
        }
        *out++ = (c >= 0x80 && c < 0xA0 && (m_undefined & (1u << (c - 0x80)))) ? char(c) : '?';
        // U+0081 in Windows-1252 finds bit 1 set and goes out as byte 0x81; U+0416 has no place
        // there and becomes "?".
        --outLeft;
        in += 2 * units;
        inLeft -= 2 * units;
    }
    // Pairs take two units but give one byte, so the result can be shorter than the text.
    bytes.truncate(out - bytes.data());
    return bytes;
}

} // namespace orv::dbase
