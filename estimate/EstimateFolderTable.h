#pragma once
// A table of a claim folder for one step of a retotal or of the claim figures. While the
// open estimate's table (EstimateTable) is open on that same folder, the table stays open
// from one step to the next and closes when the estimate table closes: opening and closing
// the few small tables of a retotal cost more than the retotal's own work. For any other
// folder the table is opened for the step and closed after it.
//
// Each step starts from the rows as they are stored now (the rows are selected again),
// without a pending edit, filtered as the step asks.

#include <QString>

#include <memory>

namespace orv::db {
class Table;
} // namespace orv::db

class EstimateFolderTable {
public:
    EstimateFolderTable(const QString &folder, const QString &tableName);
    ~EstimateFolderTable();
    EstimateFolderTable(const EstimateFolderTable &) = delete;
    EstimateFolderTable &operator=(const EstimateFolderTable &) = delete;

    // Whether the table file exists.
    bool exists() const;
    // Opens the table, or takes up the held one, with `filter` (none when empty), through
    // the safe open with `msgId`; true when that failed (the safe open said why), as the
    // safe operations answer.
    bool open(int msgId, const QString &filter = QString());

    orv::db::Table *get() const { return m_table; }
    orv::db::Table *operator->() const { return m_table; }
    orv::db::Table &operator*() const { return *m_table; }

private:
    QString m_folder, m_name;
    orv::db::Table *m_table = nullptr;
    std::unique_ptr<orv::db::Table> m_own; // the table of a step outside the open estimate
    std::shared_ptr<orv::db::Table> m_held; // the table held for the open estimate
};
