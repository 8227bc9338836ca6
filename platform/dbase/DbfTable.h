#pragma once
// dBase tables (".dbf"), read and written over shapelib's DBF routines.
//
// Field kinds: C character (text in the table's code page, blank-padded), N numeric with
// a width and decimals (F, dBase IV's float, reads as numeric), D date ("yyyymmdd") and L
// logical. A record starts with its deletion mark: deleted records stay in the file until
// the table is packed; reading skips them and gives them apart. The header records the
// language driver (the code page, CodePage.h) and whether the table has a production
// index, a ".mdx" of the same name (MdxIndex.h).
//
// Values are QVariants: a blank field is a null QVariant; otherwise C gives a QString
// (trailing blanks removed), N a qlonglong when it has no decimals and holds a whole
// number, else a double, D a QDate and L a bool.
//
// A table is outside input: before shapelib sees a file, every count, offset and length
// of its header and field list is checked against each other and against the file's size;
// a damaged or truncated table is refused with an EDbaseError that names the file, and so
// is a record whose fields do not hold what their kind allows.

#include "platform/core/Errors.h"
#include "platform/db/FieldTypes.h"
#include "platform/dbase/CodePage.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace orv::dbase {

// A dBase file that cannot be read or written; the message names the file.
class EDbaseError : public orv::EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

struct DbfField {
    QString name;    // up to 10 characters: letters, digits and "_", starting with a letter
    char type = 'C'; // 'C', 'N', 'D', 'L' ('F' is read, and kept by a pack)
    int width = 1;   // C 1-254 (written), N 1-20, D 8, L 1
    int decimals = 0;

    bool operator==(const DbfField &) const = default;
};

// The engine's field definitions of a table's fields: C as Alpha of its width, N as Long
// when it has no decimals and at most 9 digits, else as Number, D as Date, L as Logical.
orv::db::TableDef engineDefinition(const QList<DbfField> &fields);

enum class Records { Live, Deleted };

// An existing table, opened for reading or for changing records in place.
class DbfTable {
public:
    enum class Mode { Read, ReadWrite };
    // Throws EDbaseError naming the file when it is missing, no dBase table, damaged,
    // truncated, or names a code page or field kind this layer does not know.
    explicit DbfTable(const QString &path, Mode mode = Mode::Read);
    // A table held in memory (read only); `path` names it in messages.
    DbfTable(const QString &path, const QByteArray &bytes);
    ~DbfTable();
    DbfTable(const DbfTable &) = delete;
    DbfTable &operator=(const DbfTable &) = delete;

    const QString &path() const;
    const QList<DbfField> &fields() const;
    int fieldIndex(const QString &name) const; // without regard to case; -1 when absent
    // Records in the file, deleted ones included; numbered from 1.
    int recordCount() const;
    bool productionIndex() const;
    int languageDriver() const;
    const CodePage &codePage() const;
    // The date of the last update in the header; invalid when it holds none.
    QDate lastUpdate() const;

    bool isDeleted(int recno);
    std::vector<QVariant> values(int recno);
    // Calls `record` for each live record (or each deleted one) in file order.
    void readRecords(Records which, const std::function<void(int recno, const std::vector<QVariant> &values)> &record);
    // The record's bytes as they stand in the file, its deletion mark first, once its
    // fields are found to hold what their kinds allow (as values() would read them).
    const char *rawRecord(int recno);
    int recordLength() const;

    // Changes, each written to the file (header included) when the call returns; not in
    // Mode::Read. A value that the field cannot hold (a number too wide, a text that is not
    // a number for N, a wrong kind) throws EDbaseError naming the field; a text longer
    // than its field is cut to the field's width.
    int append(const std::vector<QVariant> &values); // gives the new record's number
    void update(int recno, const std::vector<QVariant> &values);
    void setDeleted(int recno, bool deleted);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// Writes a new table. The file is made under a temporary name beside `path` and renamed
// into place by finish(), so an existing table is replaced whole or not at all; without
// finish() (an exception part-way) nothing is left behind.
class DbfWriter {
public:
    // Throws EDbaseError when a field's name, kind, width or decimals cannot be written.
    DbfWriter(const QString &path, const QList<DbfField> &fields, int languageDriver = kAnsiLanguageDriver);
    ~DbfWriter();
    DbfWriter(const DbfWriter &) = delete;
    DbfWriter &operator=(const DbfWriter &) = delete;

    const QList<DbfField> &fields() const;
    const CodePage &codePage() const;
    // Appends a live record: one value per field, as DbfTable::append takes them.
    void append(const std::vector<QVariant> &values);
    // Appends a record given as its bytes (recordLength() of them, deletion mark first).
    void appendRaw(const char *record);
    // The bytes of the record appended last.
    const char *lastRecord() const;
    int recordLength() const;
    int count() const;
    // Marks the table as having a production index (the ".mdx" of its name).
    void setProductionIndex(bool on);
    void finish();

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// Sets or clears the production-index mark in the header of the table at `path`.
void setProductionIndexFlag(const QString &path, bool on);

} // namespace orv::dbase
