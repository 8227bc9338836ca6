#pragma once
// The storage layer's connection to one table file. Everything that knows about SQLite
// stays below this header and the table file code; the rest of the system sees tables,
// queries and locks only.

#include "platform/db/DbErrors.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace orv::db {

enum class FieldType;

class SqliteConnection;

// A prepared statement borrowed from a connection; goes back (reset) when destroyed, so
// that no statement keeps a read lock on the file between calls.
class Statement {
public:
    Statement(std::shared_ptr<SqliteConnection> conn, sqlite3_stmt *stmt, QString sql);
    Statement(Statement &&) noexcept;
    Statement &operator=(Statement &&) = delete;
    ~Statement();

    void bind(int index, const QVariant &v);                 // 1-based; generic value
    void bind(int index, const QVariant &v, FieldType type); // in the field type's stored form
    void bindAll(const QVariantList &values, int from = 1);
    // Steps once; true while a row is there. Throws EDBEngineError on failure.
    bool step();
    // Runs a statement that returns no rows.
    void exec();
    QVariant column(int i) const;                  // generic value
    QVariant column(int i, FieldType type) const;  // converted from the stored form
    qint64 columnInt(int i) const;
    int columnCount() const;
    QString columnName(int i) const;
    bool columnIsNull(int i) const;
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    std::shared_ptr<SqliteConnection> m_conn;
    sqlite3_stmt *m_stmt;
    QString m_sql;
};

// A row's stored values copied out of a statement, so that the statement can go back at
// once and each field's value is made only when it is read; the value is exactly the one
// Statement::column(i, type) gives.
class StoredRow {
public:
    StoredRow() = default;
    // Columns firstColumn.. of the statement's current row, one for each of `types`.
    StoredRow(const Statement &st, int firstColumn, const std::vector<FieldType> &types);
    int size() const { return int(m_columns.size()); }
    QVariant value(int field) const;

private:
    struct Column {
        FieldType field;
        int type = 0;
        qint64 integer = 0;
        double real = 0;
        int offset = 0, bytes = 0;
        bool textNull = true, blobNull = true;
    };
    struct Source;
    std::vector<Column> m_columns;
    QByteArray m_bytes;
};

class SqliteConnection : public std::enable_shared_from_this<SqliteConnection> {
public:
    // The shared connection of this process to the file at `path` (created when missing
    // only if `create`). Throws EDBEngineError.
    static std::shared_ptr<SqliteConnection> open(const QString &path, bool create = false);
    // A private in-memory database of the caller's own (for running queries with table
    // files attached to it); shared with no one and gone when the last holder lets go.
    static std::shared_ptr<SqliteConnection> openPrivate();
    ~SqliteConnection();

    const QString &path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

    Statement prepare(const QString &sql);
    void exec(const QString &sql);                     // one or more statements, no rows
    void exec(const QString &sql, const QVariantList &params);
    qint64 lastInsertRowId() const;
    int changes() const;

    // A short write transaction (BEGIN IMMEDIATE ... COMMIT). A nested call joins the outer
    // one through a savepoint: its rollback undoes only its own work and leaves the outer
    // transaction (for example the rows a batch wrote before a refused one) to its owner.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_txDepth > 0; }

    // The version of the file as this connection knows it: SQLite's data version of the
    // file (it moves with every transaction this connection commits and, once this
    // connection reads again, with every one that another connection or program committed)
    // and the count of rows this connection has changed. Read while a statement reads, it
    // is the version of what that statement reads. None when SQLite cannot tell.
    using FileVersion = std::pair<quint32, qint64>;
    std::optional<FileVersion> fileVersion() const;
    // False while a transaction is open: what is read then may hold its changes not yet
    // committed.
    bool readsCommitted() const;
    // SQLite's data version of the file as the last transaction committed on this
    // connection began (so another's change seen as it began counts, its own commit not).
    // forgetCommitVersion() clears it, so that a statement run after it can tell whether it
    // committed a transaction.
    std::optional<quint32> commitVersion() const { return m_commitVersion; }
    void forgetCommitVersion() { m_commitVersion.reset(); }

    // Turns the current SQLite error into the engine's exception.
    [[noreturn]] void raise(const QString &context) const;
    [[noreturn]] static void raise(sqlite3 *db, int rc, const QString &context);

    // Closes every cached statement and forgets this connection (a file that is about to
    // be deleted or replaced); the next open makes a new connection.
    void detach();

    void giveBack(sqlite3_stmt *stmt, const QString &sql);

private:
    SqliteConnection(QString path, sqlite3 *db);

    // True while `path` is still the file this connection opened (not one put in its place).
    bool isFileAt(const QString &path) const;
    std::optional<quint32> dataVersion() const; // see fileVersion

    QString m_path;
    sqlite3 *m_db;
    int m_txDepth = 0;
    quint64 m_device = 0, m_inode = 0;
    std::optional<quint32> m_commitVersion;
    std::vector<std::pair<QString, sqlite3_stmt *>> m_idle;
};

// "name" with inner quotes doubled: a safe SQL identifier.
QString quoteIdent(const QString &name);

// Closes the process's connections to files below `folder` (before a folder is deleted,
// renamed or replaced). Open tables there must be closed first.
void releaseConnections(const QString &pathPrefix);

// True when this process holds a connection to the file at `path`.
bool hasConnection(const QString &path);

// The number of table files this process holds connections to.
int openConnectionCount();

} // namespace orv::db
