#pragma once
// Table files: one SQLite file per table, holding the table under its base name with
// exactly its fields, and beside it the engine's own record of the table's definition
// (field types and sizes, validity checks, indexes) and its autoincrement counter.

#include "platform/db/FieldTypes.h"

#include <QString>
#include <QVariant>

#include <functional>

#include <memory>
#include <vector>

namespace orv::db {

class SqliteConnection;

// The name of the engine's own table inside each file.
inline constexpr const char *kMetaTable = "__orv_meta";

// Creates the table file at `path` from `def`. Fails with ErrTableExists when the file is
// already there (a file whose making was cut short counts as absent and is replaced).
// The table inside is named after the file's base name.
void createTableFile(const QString &path, const TableDef &def);

// Hands every row to `row`, one value per field of the definition.
using RowSource = std::function<void(const std::function<void(const std::vector<QVariant> &)> &row)>;
// Creates the table file as createTableFile() does, holding the rows that `rows` gives:
// they are written in the making's own transaction, so that the file appears with all of
// them or not at all (an exception from `rows` leaves no file). Autoincrement fields keep
// their values; the counter becomes the highest of them or `autoincCounter`. Returns the
// number of rows.
int createTableFileWithRows(const QString &path, const TableDef &def, const RowSource &rows, qint64 autoincCounter = 0);

// True for a table file whose making was cut short by a crash: empty, or rolled back by
// its journal to a file that holds neither the engine's record nor any row.
bool isUnfinishedTableFile(const QString &path);

// Reads the definition and the inner table name of an open table file.
struct TableFileInfo {
    QString innerName;
    TableDef def;
};
TableFileInfo readTableFile(SqliteConnection &conn);

// Writes the definition record (after a restructure).
void writeTableDef(SqliteConnection &conn, const TableDef &def);

// Gives the table `fromName` of the file the name `toName` and the CREATE text `createSql`
// in one write of the file's schema, inside the caller's transaction. SQLite's own ALTER
// TABLE re-reads the whole schema after each statement (each added column, a rename), and
// that re-reading is most of what a restructure of a small table costs. The schema's
// version advances by `statements`, as that many ALTER TABLEs would have advanced it, so
// that every connection to the file (this one too) reads the new layout before its next
// statement, and again after a rollback. The text must declare the columns the table's
// rows have (new ones only at the end), as ALTER TABLE ADD COLUMN would.
void replaceTableSchema(SqliteConnection &conn, const QString &fromName, const QString &toName,
                        const QString &createSql, int statements);

// The CREATE text that SQLite keeps for a table of `def`'s fields named `innerName`, as
// the engine makes it.
QString createTableSql(const QString &innerName, const TableDef &def);

// Replaces the SQLite indexes of table `innerName` with those of `def`.
void rebuildIndexes(SqliteConnection &conn, const QString &innerName, const TableDef &def);

// The autoincrement counter of a table file (of the file attached as `schema`, when given).
qint64 readAutoincCounter(SqliteConnection &conn, const QString &schema = QString());
void writeAutoincCounter(SqliteConnection &conn, qint64 counter, const QString &schema = QString());

// Numbers a new row: one counter numbers the rows, and a table with several autoincrement
// fields (`fields` of `values`) gives each blank one the row's number. A copied row keeps
// its number (the highest one given) and the counter never goes back. Returns the number.
qint64 numberAutoincFields(std::vector<QVariant> &values, const std::vector<int> &fields, qint64 &counter);

// The column declaration of a field type.
QString sqlColumnType(FieldType type);

// Serialised form of a definition (kept in the file; also useful to compare layouts).
QString tableDefToJson(const TableDef &def);
// The same text made through Qt's general JSON writer, which tableDefToJson() matches byte
// for byte (it writes the usual definitions directly, for speed).
QString tableDefToJsonGeneral(const TableDef &def);
TableDef tableDefFromJson(const QString &json);

} // namespace orv::db
