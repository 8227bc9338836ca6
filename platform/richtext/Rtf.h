#pragma once
// RTF: reading documents that this program and other word processors write, and writing
// them back. The stored reports, templates and headers are RTF.
//
// Reading takes fonts, sizes, emphasis, colours, super- and subscript, Unicode text
// (\u with its fallback, \'hh in the document's code page), paragraph alignment, indents,
// spacing, tab stops, borders, page breaks, bullets and numbering, the page words of the
// document's header, page header and footer groups, tables, PNG, JPEG and BMP pictures
// (metafiles are kept unchanged and shown as a framed box of their size), MERGEFIELD
// fields, and the cell names and formulas of our own destinations. Unknown control words
// and {\*...} destinations are skipped, \bin data is skipped by its length, nesting and
// sizes are bounded, and input that is not RTF or is damaged is refused with a reason.

#include "platform/richtext/RichDocument.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QTextCursor;

namespace orv::richtext {

// The page words a document's header held; a word that was not there stays empty.
struct RtfPageWords {
    std::optional<int> paperWidth, paperHeight, marginLeft, marginRight, marginTop, marginBottom;
    bool any() const { return paperWidth || paperHeight || marginLeft || marginRight || marginTop || marginBottom; }
    // `page` with each word that was there put in.
    PageSetup appliedTo(PageSetup page) const;
};

// The limits of what is read: deeper nesting or larger input is refused.
constexpr int kMaxRtfNesting = 200;
constexpr qint64 kMaxRtfBytes = 256LL * 1024 * 1024;

// Reads `rtf` into `document` (emptied first; the page becomes the file's where it says
// so, the default page otherwise). False with the reason in `error` when the text is not
// RTF or is damaged; the document is then empty.
bool ReadRtf(const QByteArray &rtf, RichDocument &document, QString *error = nullptr, RtfPageWords *pageWords = nullptr);

// Reads the RTF file; raises orv::EFileError naming the file when it cannot be read.
void LoadRtfFile(const QString &fileName, RichDocument &document, RtfPageWords *pageWords = nullptr);
// Reads RTF kept in memory (a table's BLOB); raises orv::EFileError with `what` in the
// message when it cannot be read. Empty bytes give an empty document.
void LoadRtf(const QByteArray &rtf, RichDocument &document, const QString &what, RtfPageWords *pageWords = nullptr);

// Inserts the body of `rtf` at the cursor (its pictures, fields and tables with it).
// Raises orv::EFileError with `what` when it cannot be read.
void InsertRtf(const QByteArray &rtf, QTextCursor &cursor, const QString &what, RtfPageWords *pageWords = nullptr);

// The document as RTF.
QByteArray WriteRtf(const RichDocument &document);
// Writes the document to a file; raises orv::EFileError naming the file on failure.
void SaveRtfFile(const QString &fileName, const RichDocument &document);

// The page words of an RTF text wherever they stand in it, without reading the rest.
RtfPageWords ScanRtfPageWords(const QByteArray &rtf);

} // namespace orv::richtext
