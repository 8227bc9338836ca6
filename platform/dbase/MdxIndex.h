#pragma once
// dBase IV production indexes (".mdx"): one file beside a table holding up to 47 tags,
// each a B-tree of the keys of one key expression (KeyExpression.h) with the numbers of
// their records. The handheld program opens its tables through them.
//
// The writer is our own. The file is dBase IV's: a 512-byte header and a table of 48 tag
// slots (the first unused, the tags threaded as a binary tree by name), then blocks of
// 1024 bytes, numbered in 512-byte pages: per tag a header block (root page, key kind and
// length, keys per block, the expression) and its tree. A tree block holds the count of
// its keys and entries of a 4-byte number and the key, each entry padded to a multiple of
// 4; a leaf's numbers are record numbers and the number after its last entry is 0, a
// branch's are pages of the blocks below, its keys the last key below each, and the
// number after its last entry the page of its rightmost block. Text keys are the bytes in
// the table's code page padded with blanks and ordered byte by byte; numeric keys are
// dBase IV's 12-byte decimal form (numericKeyBytes) ordered by value. Equal keys are in
// record order. Deleted records keep their keys, as in dBase, until the table is packed.
// Tags here have no filter, are not unique and are ascending.
//
// The reader checks every page number, count and length before it uses it, so that a
// damaged index is refused with an EDbaseError naming the file.

#include "platform/dbase/DbfTable.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace orv::dbase {

struct MdxTag {
    QString name;       // up to 10 characters are kept (dBase's limit), in upper case
    QString expression; // KeyExpression.h
};

// The index file of a table: `indexName` (a base name, "CB_Uom") or the table's own base
// name, with ".mdx", beside the table; an existing file is found without regard to case.
QString indexPathOf(const QString &dbfPath, const QString &indexName = QString());

// Writes the index of the table at `dbfPath` anew with `tags` (all of its records, the
// deleted ones included) and renames it into place. An index of the table's own name is
// its production index, and the table's header is marked so. Throws EDbaseError (the
// index unchanged) for a damaged table, a key expression that cannot be used (naming an
// unknown function or field) or a record whose key cannot be made.
void writeIndex(const QString &dbfPath, const QList<MdxTag> &tags, const QString &indexName = QString());
// The same index written to `indexPath` (any name) for the table named `tableName` there,
// for a table written under a name of its own before it is put in place; the table's
// header is left as it is.
void writeIndexFile(const QString &dbfPath, const QList<MdxTag> &tags, const QString &indexPath, const QString &tableName);

// Writes the table anew without its deleted records and renames it into place, so that a
// failure leaves the old file. Returns the records kept.
int packTable(const QString &dbfPath);
// The same, and then the table's production index written anew with `tags` and renamed
// into place beside it. The keys are made before anything is renamed, so a tag that cannot
// be used leaves both files as they were.
int packTable(const QString &dbfPath, const QList<MdxTag> &tags);

// dBase IV's numeric key: the exponent (0x34 + the digits before the point, for the value
// written as 0.ddd x 10^e), the count of significant digits (bits 2-6) with the sign (bit 7)
// and bit 0 set, then up to 20 digits, two to a byte, first digit in the high half.
QByteArray numericKeyBytes(double value);
double numericKeyValue(const QByteArray &key);

// An index as read back.
struct MdxEntry {
    QByteArray key;
    quint32 recno = 0;
};
struct MdxTagInfo {
    QString name;
    QString expression;
    char keyType = 'C'; // 'C', 'N' or 'D'
    int keyLength = 0;
    bool unique = false;
    bool descending = false;
    std::vector<MdxEntry> entries; // in key order
};
struct MdxFile {
    QString dataName; // the table's name as the header records it
    bool production = false;
    std::vector<MdxTagInfo> tags; // in slot order
};

// Reads an index: its tags and the keys of each in order. Throws EDbaseError naming the
// file when it is missing, no ".mdx", damaged or cut short.
MdxFile readIndex(const QString &path);
MdxFile readIndex(const QString &path, const QByteArray &bytes);

} // namespace orv::dbase
