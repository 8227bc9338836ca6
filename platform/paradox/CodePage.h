#pragma once
// The single-byte code pages in which Paradox tables keep their text (the table's header
// names its code page), converted to and from Unicode by tables of our own.

#include <QByteArray>
#include <QString>

#include <optional>

namespace orv::paradox {

// True for a code page this converter knows: 437, 850, 852, 1250, 1251, 1252.
bool isKnownCodePage(int codePage);

// The text of `bytes` (stopping at the first zero byte) in `codePage`, which must be known.
QString decodeText(const char *bytes, int length, int codePage);

// The bytes of `text` in `codePage`; nothing when a character has no byte there (a zero
// character counts as none: it would end the text).
std::optional<QByteArray> encodeText(const QString &text, int codePage);

} // namespace orv::paradox
