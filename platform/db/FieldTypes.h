#pragma once
// The field types of the tables, as the table definitions name them, and the definition
// records from which tables are created and restructured.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orv::db {

enum class FieldType {
    Unknown,
    Alpha,     // text of at most `size` characters
    Date,
    Time,
    Timestamp,
    Memo,      // text of any length
    Binary,    // bytes of any length
    Logical,
    Short,     // 16-bit integer
    Long,      // 32-bit integer
    Autoinc,   // 32-bit integer given by the table on insert
    Number,    // double
    Money,     // double, shown as money
};

QString fieldTypeName(FieldType t);          // "Alpha", "Date", ...
FieldType fieldTypeFromName(const QString &); // case-insensitive; Unknown when not a type name
bool isTextType(FieldType t);    // Alpha, Memo
bool isIntegerType(FieldType t); // Short, Long, Autoinc
bool isFloatType(FieldType t);   // Number, Money
bool isNumericType(FieldType t); // integer or float

struct FieldDef {
    QString name;
    FieldType type = FieldType::Alpha;
    int size = 0; // Alpha: characters; Memo and Binary: bytes kept in the record (informative)

    // Validity checks; a null QVariant means "no such check".
    bool required = false;
    QVariant minValue;
    QVariant maxValue;
    QVariant defaultValue;
    QString picture;
};

struct IndexDef {
    QString name;        // empty for the primary index
    QStringList fields;  // key fields in order
    bool primary = false;
    bool unique = false;
    bool caseInsensitive = false;
    bool descending = false;
};

struct TableDef {
    QList<FieldDef> fields;
    QList<IndexDef> indexes; // the primary index, when there is one, comes first
    int blockSize = 2048;    // informative

    int fieldIndex(const QString &name) const; // case-insensitive; -1 when absent
    const IndexDef *primaryIndex() const;
    const IndexDef *index(const QString &name) const; // case-insensitive; "" = primary
};

} // namespace orv::db
