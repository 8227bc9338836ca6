#pragma once
// The text form of a memory table ("TableText"), in which memory tables are saved to
// files and sent to the warehouse (inside the compressed container, which the table's
// hooks make). Lines end with CR LF; values are quoted with inner quotes doubled and separated
// by ","; the header line and each record line end with one more ",".
//
//   "@@FILE VERSION@@","251"                       with mtfSaveDef only
//   "@@TABLEDEF START@@"
//   "Name=String,30,""Name"","""",30,Data,"""""   one line per field: name=type,size,
//   "@@TABLEDEF END@@"                              "label","mask",width[,REQ][,RO],kind,"default"
//   "Name","Amount",                               the display names of the fields
//   "Smith","1,234.50",                            one line per row, in the active index's order
//
// Values: a blank is nothing; texts are escaped ("%" as "%%", NUL, CR and LF as "%0", "%c",
// "%n"); bytes are written six bits to a character (TableTextBytes below); Booleans are
// "True" or "False"; dates "dd/mm/yyyy", times "hh:mm:ss", money with thousands
// separators and 2 decimals ("-1,234.50"), other numbers with a decimal point. Calculated
// and lookup fields have their columns with empty values.
//
// The table's compression hooks (MemTable.h) put the text into a container: a save
// through onCompressSave writes it in Windows-1252 (a character outside it as "?"), as
// the warehouse that reads these files expects, and a load through onDecompressLoad reads
// it so; without them the text is UTF-8. Blob values are always written plain.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace orv::db {

class MemTable;

// Save flags (bit values of the memory table's save options); only these are supported.
enum TableTextFlag : int {
    mtfSaveData = 1 << 0,  // the rows
    mtfSaveBlobs = 1 << 4, // memo and bytes values (else written empty)
    mtfSaveDef = 1 << 5,   // the definition block
};

// Writes `table` (open) to `out` from its current position, or through the table's
// onCompressSave. Throws orv::EDatabaseError for flags outside those above and
// orv::EFileError when the device does not take the text.
void saveTableText(MemTable &table, QIODevice &out, int flags);

// Reads the text form from `in` (through the table's onDecompressLoad, whose failure
// passes on, when it has one). A definition block replaces the table's fields (the
// table is reopened empty); otherwise the table must be open and the header's columns are
// matched to its fields by display name without regard to case (unknown columns are
// skipped). Each record line appends a row.
void loadTableText(MemTable &table, QIODevice &in);

// The pieces of the form.
QString escapeTableText(const QString &text);
QString unescapeTableText(const QString &text);
// Bytes as characters 0x20..0x5F: the bytes as one bit string, least significant bit of
// the first byte first, cut into groups of six from that end; n bytes give (4n + 2) / 3
// characters.
QString encodeTableTextBytes(const QByteArray &bytes);
QByteArray decodeTableTextBytes(const QString &text); // throws orv::EConvertError

} // namespace orv::db
