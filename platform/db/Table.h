#pragma once
// A dataset over one table file: the database name (an alias or a folder) and the table
// name select the file; the rows come in the order of the active index.

#include "platform/db/DataSet.h"
#include "platform/db/NetLocks.h"

#include <memory>

namespace orv::db {

class SqliteConnection;
class Statement;

class Table : public DataSet {
    Q_OBJECT
public:
    explicit Table(QObject *parent = nullptr);
    Table(const QString &databaseName, const QString &tableName, QObject *parent = nullptr);
    ~Table() override;

    // The database name is an alias or a folder path; both may change while the table is
    // closed (a claim table is pointed at another claim's folder and reopened).
    const QString &databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name);
    const QString &tableName() const { return m_tableName; }
    void setTableName(const QString &name);
    // The file the table reads (resolved now, without regard to case).
    QString filePath() const;
    bool exists() const;

    bool exclusive() const { return m_exclusive; }
    void setExclusive(bool e);

    QString displayName() const override;

    // Makes the table file from `def` (fails when it exists).
    void createTable(const TableDef &def);

    // A write transaction around many posts (see BulkWrite); posts inside it are durable
    // when the batch commits.
    void beginBatch();
    void commitBatch();
    void rollbackBatch();

    // Appends this table's rows (from the first, in its order, with its range and filter) to
    // the open table `target` as batchAppend does, copying stored values from file to file.
    // Returns the number of rows appended, or -1 when this table cannot be copied that way
    // (batchAppend then copies record by record).
    int appendRowsTo(Table &target);

    // The autoincrement value that the last insert gave (also readable through the field).
    qint64 lastAutoinc() const { return m_lastAutoinc; }

protected:
    TableDef doOpen() override;
    void doClose() override;
    std::vector<RowId> doSelect(const RowSelection &sel) override;
    void doFetch(const std::vector<RowId> &rows, std::unordered_map<RowId, Record> &out) override;
    std::optional<quint64> doFetchedEpoch() const override { return m_fetchedEpoch; }
    Reread doReread(RowId row, std::optional<quint64> heldEpoch, Record &out) override;
    bool selectsEveryStoredRow() const override { return true; }
    RowId doInsert(Record &values) override;
    void doUpdate(RowId row, const Record &before, Record &values) override;
    void doDelete(RowId row) override;
    void doBeginEdit(RowId row) override;
    void doEndEdit(RowId row) override;
    std::optional<RowId> doFindFirst(const RowSelection &sel, const std::vector<int> &fields,
                                     const QVariantList &values, LocateOptions options, bool nearest) override;

    SqliteConnection &connection() const;
    const QString &innerName() const { return m_inner; }

private:
    QString whereClause(const RowSelection &sel, QVariantList &params) const;
    QString orderClause(const RowSelection &sel) const;
    QString columnExpr(int field, bool caseInsensitive) const;
    QString tupleCompare(const std::vector<KeyPart> &parts, const QVariantList &values, bool greater,
                         QVariantList &params) const;
    void checkWritable() const;
    QString findSql(const RowSelection &sel, const std::vector<int> &fields, const QVariantList &values,
                    LocateOptions options, bool nearest, QVariantList &params) const;
    // The fields of a row read by a statement whose columns are m_selectColumns.
    Record readRecord(const Statement &st) const;
    // The statement that reads `width` rows (1 or kBlock) by row id.
    const QString &fetchSql(int width);
    // The epoch of what the statement now reading reads: it moves on whenever the file's
    // version is not the one this table last saw or made by its own updates (anyone else's
    // change, of this program or another). None inside a transaction, whose reads may see
    // changes not committed yet.
    std::optional<quint64> observeEpoch();

    QString m_databaseName;
    QString m_tableName;
    bool m_exclusive = false;
    std::shared_ptr<SqliteConnection> m_conn;
    QString m_inner;
    TableDef m_tableDef;
    QString m_selectColumns;
    // Statements that depend only on the layout, built on first use while the table is open.
    QString m_fetchOneSql, m_fetchBlockSql, m_insertSql;
    QString m_updateSql; // for the fields m_updateFields
    std::vector<int> m_updateFields;
    // The last search's shape and statement text (see doFindFirst).
    struct FindShape {
        std::vector<KeyPart> order;
        std::vector<int> fields;
        std::vector<int> valueKinds; // -1 blank, 0 a value, n > 0 a partial text of n characters
        bool caseInsensitive = false, partialKey = false;
        bool operator==(const FindShape &o) const
        {
            return fields == o.fields && valueKinds == o.valueKinds && caseInsensitive == o.caseInsensitive
                   && partialKey == o.partialKey && order.size() == o.order.size()
                   && std::equal(order.begin(), order.end(), o.order.begin(), [](const KeyPart &a, const KeyPart &b) {
                          return a.field == b.field && a.caseInsensitive == b.caseInsensitive && a.descending == b.descending;
                      });
        }
    };
    FindShape m_findShape;
    QString m_findSql;
    qint64 m_lastAutoinc = 0;
    std::optional<std::pair<quint32, qint64>> m_expectedVersion; // see observeEpoch
    quint64 m_epoch = 0;
    std::optional<quint64> m_fetchedEpoch; // of the rows the last doFetch or doReread read
    QString m_path;
    NetLocks::OpenLock m_openLock;
    std::unordered_map<RowId, FileLock> m_recordLocks;
    std::shared_ptr<const LockFile> m_recordLockFile; // kept open for the next row's lock
    std::vector<int> m_autoincFields;
    std::vector<FieldType> m_fieldTypes; // of the open layout, for rows read by a search
};

} // namespace orv::db
