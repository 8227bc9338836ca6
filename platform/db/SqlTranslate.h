#pragma once
// The one place where the program's SQL (the local SQL dialect of the tables this engine
// replaces) becomes SQLite SQL. The text is cut into tokens and only tokens are rewritten;
// values never enter the text: parameters (":Name") become numbered placeholders that the
// runner binds.
//
// What changes on the way:
//   - Table names (Claims, "Claims.db", creplace.db, Query.dbf) become the schema and inner
//     name that the resolver gives; a table without an alias keeps its base name as alias,
//     so that "creplace.IsDeleted" and claims."BoxID" still name its columns.
//   - A text literal compared with a Logical column ('T', 'F', 'True', ...) becomes 1 or 0,
//     the stored form; compared with a Date, Time or Timestamp column a date text such as
//     '12/31/1999' becomes the stored form. The same holds for such literals in the VALUES
//     of an INSERT with a column list and in UPDATE ... SET.
//   - CAST(x AS BOOLEAN | DATE | TIME | TIMESTAMP) converts to the stored form (orv_cast);
//     CAST to CHAR(n), INTEGER, SMALLINT, FLOAT, NUMERIC, MONEY uses SQLite's types, and
//     the result column takes the named type.
//   - SUBSTRING(x FROM n [FOR m]) becomes substr(x, n, m); EXTRACT(YEAR|MONTH|DAY|HOUR|
//     MINUTE|SECOND FROM x) becomes an integer taken from the stored date or time.
//   - "+" next to a text (a literal, a text column, UPPER(...) and the like) becomes "||".
//   - A bare OUTER JOIN is a LEFT OUTER JOIN.
//   - CREATE TABLE with the table types CHAR(n), SMALLINT, INTEGER, AUTOINC, FLOAT,
//     NUMERIC, MONEY, DATE, TIME, TIMESTAMP, BOOLEAN, BLOB(n[,subtype]), BYTES(n) is not
//     passed to SQLite: it gives a table definition from which the runner makes the file.
// UPPER and LOWER (whole Unicode) and LIKE (case-sensitive, as in the dialect) are the
// runner's business: it defines them on its connection.

#include "platform/db/FieldTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace orv::db {

// A table that a statement names, as the runner reaches it.
struct SqlTable {
    QString schema; // the schema it is attached under ("s0", "main")
    QString inner;  // its name inside that schema
    QString path;   // the table file; empty for a copy of a dataset
    TableDef def;   // its fields: the types of its columns
};

class SqlTableResolver {
public:
    virtual ~SqlTableResolver() = default;
    // `name` as the statement writes it, without quotes. `write`: the statement changes
    // that table (INSERT INTO, UPDATE, DELETE FROM). Throws EDBEngineError with
    // ErrTableNotFound for a table that does not exist.
    virtual SqlTable resolveTable(const QString &name, bool write) = 0;
};

enum class SqlKind { Select, Insert, Update, Delete, CreateTable };

// The result column that carries the rowid of a single-table SELECT.
inline constexpr const char *kRowidColumn = "__orv_rowid";

struct SqlTranslation {
    SqlKind kind = SqlKind::Select;
    QString sql;        // SQLite text; parameters as ?1, ?2, ...
    QStringList params; // parameter names by number: ?1 is params[0]

    struct TableRef {
        QString name;  // as written
        QString alias; // as given, else the base name
        SqlTable table;
        bool write = false;
    };
    std::vector<TableRef> tables;

    // A SELECT from one table without join, grouping, DISTINCT, aggregate or union: its
    // rows are rows of that table.
    bool singleTable = false;
    bool rowidColumn = false; // kRowidColumn was added as the last result column

    // Result columns whose type the text fixes (CAST ... AS t, MIN or MAX of a column), by
    // lower-case alias.
    QHash<QString, FieldDef> hints;

    // CREATE TABLE: the name as written and the definition.
    QString createName;
    TableDef createDef;
};

// Translates one statement. With `addRowid`, a single-table SELECT also returns the
// table's rowid as its last column. Throws EDBEngineError for a statement it cannot
// read (with the engine's message) and whatever the resolver throws.
SqlTranslation translateSql(const QString &sql, SqlTableResolver &resolver, bool addRowid = false);

// A column or table name that comes from data ("KRTL" + level, a table picked from a
// list), checked against the names that may appear there (case-insensitively) and quoted
// for SQL. Throws orv::EDatabaseError for any other name.
QString checkedIdentifier(const QString &name, const QStringList &allowed);

} // namespace orv::db
