#pragma once
// Self-viewing printouts: a copy of the previewer program with a print file appended to
// it. The printout is the payload (a 32-bit little-endian 1, the print file compressed
// with raw deflate, zero bytes up to a multiple of 4) followed by a trailer by which the
// copy finds it: the payload's length as a 64-bit little-endian number and the marker
// "ORVANE__PRINTOUT". A program file without the trailer holds no printout.

#include "platform/core/Errors.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orv::report {

// The payload of a print file's bytes.
QByteArray MakePrintoutPayload(const QByteArray &printFile);
// The print file's bytes of a payload; throws EFileError when the payload is damaged.
QByteArray ReadPrintoutPayload(const QByteArray &payload);

// Appends the payload and the trailer to `programFile`. Throws EFileError with the
// system's error text when the file cannot be opened or written; `failedStep` (when
// given) then tells which step failed: 1 opening, 2 writing, 3 completing the file.
void AppendPrintout(const QString &programFile, const QByteArray &payload, int *failedStep = nullptr);
// The print file appended to `programFile`; nothing when it carries none. Throws
// EFileError when a printout is there but damaged, or the file cannot be read.
std::optional<QByteArray> ReadAppendedPrintout(const QString &programFile);

} // namespace orv::report
