#pragma once
// The single-byte code page in which a dBase table keeps its text, converted through
// glibc's iconv. The table's header names it by a language driver number; the handheld's
// and the vendor's tables are Windows-1252.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace orv::dbase {

// The language driver of the tables this program writes: Windows-1252 ("ANSI").
inline constexpr int kAnsiLanguageDriver = 0x57;

// The iconv name of the code page of a language driver number; nullptr for a number this
// layer does not know. A table that names none (0) is taken as Windows-1252.
const char *codePageOfLanguageDriver(int languageDriver);

class CodePage {
public:
    // `iconvName` as codePageOfLanguageDriver() gives it. Throws EDbaseError when iconv
    // cannot convert it.
    explicit CodePage(const char *iconvName);
    ~CodePage();
    CodePage(const CodePage &) = delete;
    CodePage &operator=(const CodePage &) = delete;

    const char *name() const { return m_name; }

    // The text of `length` bytes. A byte that the code page leaves undefined stands for
    // the control character of its own number, as Windows reads it, so that it comes back
    // as it went.
    QString decode(const char *bytes, int length) const;
    // The bytes of `text`; a character outside the code page becomes "?".
    QByteArray encode(const QString &text) const;

private:
    const char *m_name;
    void *m_toUnicode;   // iconv_t
    void *m_fromUnicode; // iconv_t
    uint32_t m_undefined = 0; // bit n: byte 0x80 + n has no character (n < 32)
};

} // namespace orv::dbase
