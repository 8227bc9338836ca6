#pragma once
// SQL over the table files of one folder or alias, and over memory datasets named to it.
// A SELECT opens as a dataset of its result rows (read once, then held in memory, so no
// lock stays on the files); other statements run with execSql.
//
// Values go into statements only as parameters (":EstimateType"); names that come from
// data go through checkedIdentifier (SqlTranslate.h).
//
// Editing the result:
//   - Live (requestLive): a SELECT of plain columns from one table file writes every
//     post and delete through to that table at once, with the table's locks and checks.
//     A result that cannot be live (a join, grouping, computed columns) opens read-only.
//   - Cached updates: posts and deletes change only the result until applyUpdates. Then
//     each changed row runs the insert, modify or delete statement given by setUpdateSql
//     (":Field" the new value, ":OLD_Field" the value as read), all in one transaction;
//     without statements a result that could be live writes to its table instead.
//     cancelUpdates, and closing, drop what was not applied.

#include "platform/db/MemoryDataSet.h"
#include "platform/db/SqlSession.h"

#include <QHash>

#include <memory>
#include <optional>

namespace orv::db {

class Table;

class Query : public MemoryDataSet {
    Q_OBJECT
public:
    explicit Query(QObject *parent = nullptr);
    Query(const QString &databaseName, const QString &sql, QObject *parent = nullptr);
    ~Query() override;

    // An alias or a folder; with the SQL, it changes only while the query is closed.
    const QString &databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name);
    const QString &sql() const { return m_sql; }
    void setSql(const QString &sql);

    // Parameters by name, without regard to case; a parameter that the SQL uses must have
    // a value (a null QVariant is a blank value) when the query opens or runs.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    void clearParams();

    // A memory table or another query that the SQL names by `name`; a Table given here is
    // read from its file.
    void addDataSet(const QString &name, DataSet *dataSet);
    void clearDataSets();

    bool requestLive() const { return m_requestLive; }
    void setRequestLive(bool live);
    // True while the open result writes through to its table.
    bool live() const { return m_live; }

    bool cachedUpdates() const { return m_cachedUpdates; }
    void setCachedUpdates(bool cached);
    void setUpdateSql(const QString &insertSql, const QString &modifySql, const QString &deleteSql);
    bool updatesPending() const { return !m_changes.empty(); }
    // Writes the pending changes (after posting a pending edit); they stay pending when
    // it fails.
    void applyUpdates();
    void cancelUpdates();

    // Runs a statement that returns no rows; gives the number of rows it changed.
    int execSql();
    int rowsAffected() const { return m_rowsAffected; }

    bool canModify() const override;
    QString displayName() const override;

protected:
    TableDef doOpen() override;
    void doClose() override;
    RowId doInsert(Record &values) override;
    void doUpdate(RowId row, const Record &before, Record &values) override;
    void doDelete(RowId row) override;
    void doBeginEdit(RowId row) override;
    void doEndEdit(RowId row) override;

private:
    enum class Change { Insert, Modify, Delete };

    QString folder() const;
    SqlParams params() const;
    void checkClosed(const char *what) const;
    Table &target();
    void gotoTarget(RowId row);
    void writeTarget(const Record &values);
    void readTarget(Record &values);
    RowId insertIntoTarget(Record &values);
    void keepOriginal();
    void logChange(RowId row, Change kind);
    void applyBySql();
    void applyToTable();

    QString m_databaseName;
    QString m_sql;
    QHash<QString, QVariant> m_params; // by lower-case name
    std::vector<NamedDataSet> m_dataSets;
    bool m_requestLive = false;
    bool m_cachedUpdates = false;
    QString m_insertSql, m_modifySql, m_deleteSql;
    int m_rowsAffected = 0;

    // The open result.
    bool m_live = false;
    bool m_liveCapable = false; // one table's rows, each column a column of it
    QString m_targetPath;
    QStringList m_origins; // the target's field of each result column
    std::unique_ptr<Table> m_target;
    RowId m_nextPending = 0;
    std::vector<std::pair<RowId, Change>> m_changes;
    std::optional<RowStore> m_original; // the rows before the first pending change
};

} // namespace orv::db
