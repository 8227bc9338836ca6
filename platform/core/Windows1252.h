#pragma once
// Texts in the single-byte Windows code page 1252, which the company data warehouse reads
// and writes, converted through the C library's iconv.

#include <QByteArray>
#include <QString>

namespace orv {

// One byte per character; a character that the code page lacks is written as "?". The
// five bytes that the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for
// the control characters of their own numbers, as Windows reads them, so that every byte
// comes back as it went. Throws orv::Exception when the C library has no such converter.
QByteArray toWindows1252(const QString &text);
QString fromWindows1252(const QByteArray &bytes);

} // namespace orv
