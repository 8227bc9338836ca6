#pragma once
// Operations on whole tables: the files as units (create, delete, rename, copy, delete by
// mask), their rows in bulk (empty, batch append) and their layout (restructure, pack,
// verify, rebuild). A database name is an alias or a folder, as for Table.
//
// Operations that replace or remove a table take its exclusive open lock first, so that
// they fail (EDBEngineError, ErrLocked) while any workstation has the table open, and
// nobody can open it while they run.

#include "platform/db/FieldTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

namespace orv::db {

class DataSet;
class Table;

QString tablePath(const QString &databaseName, const QString &tableName);
// A table file whose making a crash cut short (it holds no row) does not count.
bool tableExists(const QString &databaseName, const QString &tableName);
void createTable(const QString &databaseName, const QString &tableName, const TableDef &def);
TableDef tableDefinition(const QString &databaseName, const QString &tableName);

void deleteTable(const QString &databaseName, const QString &tableName);
void renameTable(const QString &databaseName, const QString &tableName, const QString &newName);
// Copies a consistent snapshot of the table (also while others write to it) to the
// target, replacing a target table that nobody has open.
void copyTable(const QString &databaseName, const QString &tableName, const QString &targetDatabase,
               const QString &targetName);
// A new, empty table with the layout of an existing one.
void makeEmptyCopy(const QString &databaseName, const QString &tableName, const QString &targetDatabase,
                   const QString &targetName);
// Deletes every row; the autoincrement counter keeps counting.
void emptyTable(const QString &databaseName, const QString &tableName);

// Deletes the files of `folder` whose names match `mask` ("mtroofs.*", "xxyyzz*.*"),
// without regard to case. A table that some dataset has open is not deleted. Returns true
// when every matching file was deleted.
bool deleteFilesByMask(const QString &folder, const QString &mask);
// Names of the files of `folder` matching `mask`, without regard to case.
QStringList filesByMask(const QString &folder, const QString &mask);

// Appends the rows of `source` (from its first row, in its order, with its range and
// filter) to the target table, field by field by name; fields the target lacks are
// skipped. Returns the number of rows appended. The target's checks apply; a failing
// row stops the move with the engine's error, and the rows before it stay appended.
int batchAppend(DataSet &source, const QString &targetDatabase, const QString &targetName);

// Gives the table the layout `def`, keeping its rows: fields are matched by name (or by
// `renamed`, new name -> old name); new fields are blank (an added autoincrement field
// numbers the rows in their stored order); dropped fields are lost; changed types are
// converted (values that cannot be converted become blank). Indexes and checks become
// those of `def`. A restructure that fails leaves the table as it was.
void restructureTable(const QString &databaseName, const QString &tableName, const TableDef &def,
                      const QHash<QString, QString> &renamed = {});

class SqliteConnection;

// One change of a table file made in one transaction on one connection: a new layout and
// statements on the rows together, written and synced once by commit(). Destroyed
// without commit() (a failure part-way), it leaves the file as it was. `exclusive` takes
// the table's exclusive open lock for the change's length, as a restructure needs (it
// fails with ErrLocked while anyone has the table open); statements alone need no lock,
// as for a query.
class TableFileChange {
public:
    TableFileChange(const QString &databaseName, const QString &tableName, bool exclusive);
    ~TableFileChange();
    TableFileChange(const TableFileChange &) = delete;
    TableFileChange &operator=(const TableFileChange &) = delete;

    // The table's definition as this change has made it so far.
    const TableDef &definition() const;
    // The table's name inside the file, quoted for SQL.
    QString sqlName() const;
    // The table takes the layout `def`, as restructureTable() says (needs `exclusive`).
    void restructure(const TableDef &def, const QHash<QString, QString> &renamed = {});
    // Runs one statement (the table named by sqlName()) with its parameters in their
    // stored forms; returns the number of rows it changed.
    int exec(const QString &sql, const QVariantList &params = {});
    // True when the query returns a row.
    bool hasRows(const QString &sql, const QVariantList &params = {});
    // The rows the query returns, each value in its stored form (a whole number, a
    // floating-point number, text, bytes, or null for a blank).
    std::vector<QVariantList> rows(const QString &sql, const QVariantList &params = {});
    // True when the change holds the table's exclusive open lock: no one else has the
    // table open (nor a record of it locked) while it lasts.
    bool exclusive() const;
    void commit();

private:
    struct State;
    std::unique_ptr<State> d;
};

// Holds a table file against every other change while it lives, without reading the
// table: by its exclusive open lock (no dataset opens it; ErrLocked while anyone has it
// open, as for an exclusive open) and by a write lock on the file (no statement writes
// it: another writer waits, and one that waited past the file's replacement is refused,
// as SQLite refuses writes to a file that has moved). A change that a kill cut short is
// rolled back first. For work that changes a copy of the table and puts it in place.
class TableFileHold {
public:
    TableFileHold(const QString &databaseName, const QString &tableName);
    ~TableFileHold();
    TableFileHold(const TableFileHold &) = delete;
    TableFileHold &operator=(const TableFileHold &) = delete;

private:
    struct State;
    std::unique_ptr<State> d;
};

// Makes sure that the table can find its rows by `fields` quickly (a filter on them is
// then answered without reading every row), without adding an index to its definition:
// the table's index list, key and order stay as they are. Costs nothing when already
// there; a restructure or rebuild drops it, and the next call makes it again.
void ensureSearchIndex(const QString &databaseName, const QString &tableName, const QStringList &fields);
// The same for a filter on `fields` (each equal to a value) whose rows come in the order of
// the table's index `indexName` (empty: the primary index): `fields` followed by that
// index's key, so that such a selection reads one index in order, without sorting and
// without reading the rows. Fails on an unknown field or index.
void ensureSearchIndex(const QString &databaseName, const QString &tableName, const QStringList &fields,
                       const QString &indexName);

// Gives the table the indexes and validity checks of `layout` (fields matched by name
// without regard to case; fields `layout` lacks lose their checks), keeping its fields and
// rows. Takes the table's exclusive open lock; when anything fails (a unique index that
// the rows violate, a key field the table lacks) the table stays as it was.
void setIndexesAndChecks(const QString &databaseName, const QString &tableName, const TableDef &layout);

// Compacts the file, dropping the space of deleted rows.
void packTable(const QString &databaseName, const QString &tableName);
// How far a table check goes. `Full` also compares every index with the rows it indexes;
// `Structure` checks every page and tree and the stored definition, which is enough for a
// file whose bytes a checksum already vouched for (an unpacked archive entry) and takes
// about a third of the time on a large table.
enum class VerifyDepth { Full, Structure };
// Problems found in the table file; empty when it is sound.
QStringList verifyTable(const QString &databaseName, const QString &tableName,
                        VerifyDepth depth = VerifyDepth::Full);
// Makes the table anew from its definition with every row that can still be read.
// Returns the number of rows that could not be read. A file whose making was cut short
// holds neither rows nor layout: it is removed, and the table counts as absent.
int rebuildTable(const QString &databaseName, const QString &tableName);

// The number of table files this process holds open (the engine's connections); files
// kept open only by a KeepTableFilesOpen do not count.
int openTableFileCount();

// A table file's version as stored, told from the file itself without opening it as a
// table: two looks give the same version only when nothing was committed to the file in
// between (by this process or any other) and no other file was put in its place. Work
// that reads a table and keeps what it made can ask later whether it still holds.
struct TableFileVersion {
    quint64 device = 0, inode = 0;
    qint64 size = 0, modifiedNs = 0;
    quint32 changeCounter = 0; // moves with every committed write
    bool operator==(const TableFileVersion &) const = default;
};
// None when the table file does not exist or cannot be read as one.
std::optional<TableFileVersion> tableFileVersion(const QString &databaseName, const QString &tableName);

// While one lives (on this thread), a table file that the engine opens stays open until
// it ends, instead of closing with the last table on it: work that opens the same few
// files over and over (the system-file update of a folder) then opens and reads each
// file's layout once. It holds no lock: other workstations see the files as closed. A
// file replaced meanwhile (deleted, copied over) is opened anew.
class KeepTableFilesOpen {
public:
    KeepTableFilesOpen();
    ~KeepTableFilesOpen();
    KeepTableFilesOpen(const KeepTableFilesOpen &) = delete;
    KeepTableFilesOpen &operator=(const KeepTableFilesOpen &) = delete;

    // Called by the engine for each file it opens.
    static void keep(const std::shared_ptr<SqliteConnection> &conn);
    static bool active();
    // How many live scopes keep `conn`.
    static int keeping(const SqliteConnection *conn);

private:
    std::vector<std::shared_ptr<SqliteConnection>> m_kept;
    KeepTableFilesOpen *m_outer;
};

// Writes a table in short transactions (one transaction for a table opened exclusively),
// for loops that post many rows.
class BulkWrite {
public:
    explicit BulkWrite(Table &table, int batchRows = 500);
    ~BulkWrite();
    BulkWrite(const BulkWrite &) = delete;
    BulkWrite &operator=(const BulkWrite &) = delete;
    // Counts one row; commits the batch when it is full.
    void rowDone();
    void commit();

private:
    Table &m_table;
    int m_batchRows;
    int m_pending = 0;
    bool m_open = false;
};

} // namespace orv::db
