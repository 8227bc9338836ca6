/*
 * Feeds the base memory dataset either its stored rows or rows made up by a callback, and adds up
 * the records each fetch delivers.
 */
#include "DataUiTestSupport.h"

namespace orv::dataui::test {

using namespace orv::db;

TestDataSet::TestDataSet(TableDef def, QObject *parent) : MemoryDataSet(parent), m_tableDef(std::move(def)) {}

void TestDataSet::generate(int count, std::function<Record(RowId)> make)
{
    m_generated = count;
    m_make = std::move(make);
}

std::vector<RowId> TestDataSet::doSelect(const RowSelection &sel)
{
    if (!m_make)
        return MemoryDataSet::doSelect(sel);
    // sel is ignored here: ids 1..m_generated come back in ascending order whatever it asks for.
    std::vector<RowId> ids;
    ids.reserve(size_t(m_generated));
    for (RowId id = 1; id <= m_generated; ++id)
        ids.push_back(id);
    return ids;
}

void TestDataSet::doFetch(const std::vector<RowId> &rows, std::unordered_map<RowId, Record> &out)
{
    // Counting the growth of out leaves out ids that were skipped or already present: with 5
    // generated rows, asking for 4, 5 and 6 into an empty map counts 2.
    const size_t before = out.size();
    if (m_make) {
        for (RowId id : rows)
            if (id >= 1 && id <= m_generated)
                out[id] = m_make(id);
    } else {
        MemoryDataSet::doFetch(rows, out);
    }
    m_fetched += qint64(out.size() - before);
}

} // namespace orv::dataui::test
