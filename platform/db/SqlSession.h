#pragma once
// Runs translated statements on a private SQLite connection of its own: the table files
// that a statement names are attached to it, the memory datasets it names are copied into
// it. All of it goes when the session ends, so no lock and no attachment stays on a file.

#include "platform/db/SqlTranslate.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace orv::db {

class DataSet;
class SqliteConnection;
class Statement;

// A dataset that SQL names by `name` (Query::addDataSet).
struct NamedDataSet {
    QString name;
    QPointer<DataSet> dataSet;
};

// The value of a parameter by its name as the SQL writes it; throws when there is none.
using SqlParams = std::function<QVariant(const QString &name)>;

class SqlSession : public SqlTableResolver {
public:
    // `folder`: where table names are looked for.
    SqlSession(QString folder, std::vector<NamedDataSet> dataSets);
    ~SqlSession() override;
    SqlSession(const SqlSession &) = delete;
    SqlSession &operator=(const SqlSession &) = delete;

    SqlTranslation translate(const QString &sql, bool addRowid = false);
    // A prepared statement with its parameters bound.
    Statement prepare(const SqlTranslation &tr, const SqlParams &params);
    // Runs a statement that returns no rows; gives the number of rows it changed. Rows that
    // an INSERT adds to a table with an autoincrement field get their numbers from the
    // table's counter, as a post does.
    int exec(const SqlTranslation &tr, const SqlParams &params);

    SqliteConnection &connection() { return *m_conn; }
    // A table of the session by the schema and inner name that SQLite reports for a column.
    const SqlTable *table(const QString &schema, const QString &inner) const;

    SqlTable resolveTable(const QString &name, bool write) override;

private:
    SqlTable attach(const QString &path);
    SqlTable copy(DataSet &dataSet);
    void numberNewRows(const SqlTable &table, const std::vector<int> &fields, qint64 afterRowid);

    QString m_folder;
    std::vector<NamedDataSet> m_dataSets;
    std::shared_ptr<SqliteConnection> m_conn;
    std::vector<SqlTable> m_tables;
    std::vector<std::pair<DataSet *, SqlTable>> m_copies;
    int m_attached = 0;
};

} // namespace orv::db
