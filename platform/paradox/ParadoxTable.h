#pragma once
// Paradox tables: a ".DB" file with, for a keyed table, its ".PX" primary index and, for
// a table with memo or binary fields, its ".MB" blob file. Other installations, cost-
// database makers and vendors hand tables over in this form.
//
// Reading checks every count, offset and size of the header, the data blocks and the
// blob file before it uses them, so that a damaged or hostile file gives an error naming
// the file, never a crash. The field types map one to one onto the engine's:
//   Alpha n, Date, Short, Long, Money, Number, Logical, Memo n, Binary n, Time,
//   Timestamp, Autoinc
// where the n of Memo and Binary is the number of bytes kept in the record (the Paradox
// field is n + 10 bytes long). Other Paradox types (BCD, bytes, formatted memo, OLE,
// graphic) have no counterpart and are refused.

#include "platform/core/Errors.h"
#include "platform/db/FieldTypes.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace orv::paradox {

// A Paradox file that cannot be read or written; the message names the file.
class EParadoxError : public orv::Exception {
public:
    using Exception::Exception;
};

// The code page in which tables are written.
inline constexpr int kWriteCodePage = 1252;

// The first bytes of a file tell what it holds, whatever its name says.
enum class TableFileKind {
    Missing, // no such file, or it cannot be read
    Engine,  // a table file of this system (an SQLite file)
    Paradox, // a Paradox table (.DB)
    Other,
};
TableFileKind tableFileKind(const QString &path);

// A Paradox table opened for reading: the header and field list are read and checked at
// once; the rows when readRows() is called.
class ParadoxReader {
public:
    // Throws EParadoxError naming the file when it is no Paradox table, is damaged or
    // truncated, has a field of a type without counterpart, is encrypted, or has memo or
    // binary fields and no ".MB" file beside it (any case of the name).
    explicit ParadoxReader(const QString &dbPath);
    // Reads a table held in memory (the bytes of its ".DB" and, when it has memo or binary
    // fields, of its ".MB"); `dbPath` names it in the messages.
    ParadoxReader(const QString &dbPath, const QByteArray &db, const QByteArray &mb);
    ~ParadoxReader();
    ParadoxReader(const ParadoxReader &) = delete;
    ParadoxReader &operator=(const ParadoxReader &) = delete;

    // The fields; the primary index (the leading key fields) when the table is keyed.
    const orv::db::TableDef &definition() const;
    int rowCount() const;
    int codePage() const;
    // The highest autoincrement value given so far (the header's counter).
    qint64 autoincCounter() const;

    // Calls `row` for every row in the table's order, with one value per field (a null
    // QVariant for a blank; QString, QDate, QTime, QDateTime, bool, int, double or
    // QByteArray otherwise; a timestamp's QDateTime is in UTC, its date and time those of
    // the file). Throws EParadoxError at the first damaged block, row or blob.
    void readRows(const std::function<void(const std::vector<QVariant> &)> &row);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// Writes a Paradox table at `dbPath` (".DB", and the ".MB" beside it when the table has
// memo or binary fields) from the engine's definition and rows. pxlib writes the header,
// field list and data blocks from record bytes made here; the blob file is our own.
// The table is written without a primary index: pxlib 0.6.8 writes a ".PX" that gives
// the index no key fields, which its own reader (and so any other) refuses. Text is
// written in `codePage`. Throws EParadoxError naming the file when a field has a type or
// size that Paradox cannot take, a value Paradox cannot hold (a character the code page
// lacks, a text longer than its field, a number out of range), or a file cannot be
// written; nothing is left behind then.
class ParadoxWriter {
public:
    ParadoxWriter(const QString &dbPath, const orv::db::TableDef &def, int codePage = kWriteCodePage);
    ~ParadoxWriter();
    ParadoxWriter(const ParadoxWriter &) = delete;
    ParadoxWriter &operator=(const ParadoxWriter &) = delete;

    // One value per field of the definition, as ParadoxReader gives them.
    void addRow(const std::vector<QVariant> &values);
    // Writes the files complete. Without it (an exception part-way) they are removed.
    void finish();

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// Writes the engine table `tableName` of `databaseName` (alias or folder), every row in
// its primary index order, as the Paradox table `dbPath`.
void exportParadoxTable(const QString &databaseName, const QString &tableName, const QString &dbPath);

} // namespace orv::paradox
