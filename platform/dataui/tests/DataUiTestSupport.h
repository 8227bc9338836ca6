#pragma once
// Fixtures of the data-aware control tests: a memory dataset that keeps its rows across
// close and open, counts the records it is asked for, and can make up any number of rows.

#include "platform/db/MemoryDataSet.h"

#include <functional>

namespace orv::dataui::test {

class TestDataSet : public db::MemoryDataSet {
    Q_OBJECT
public:
    explicit TestDataSet(db::TableDef def, QObject *parent = nullptr);

    // The layout the next open gives (a table restructured while closed).
    void setDefinition(const db::TableDef &def) { m_tableDef = def; }
    void addRow(const db::Record &values) { m_rows.append(values); }
    // Rows made up on demand instead of stored: rows 1..count in that order, read-only.
    void generate(int count, std::function<db::Record(db::RowId)> make);

    qint64 recordsFetched() const { return m_fetched; }

protected:
    db::TableDef doOpen() override { return m_tableDef; }
    void doClose() override {}
    std::vector<db::RowId> doSelect(const db::RowSelection &sel) override;
    void doFetch(const std::vector<db::RowId> &rows, std::unordered_map<db::RowId, db::Record> &out) override;

private:
    db::TableDef m_tableDef;
    int m_generated = 0;
    std::function<db::Record(db::RowId)> m_make;
    qint64 m_fetched = 0;
};

} // namespace orv::dataui::test
