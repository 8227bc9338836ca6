#pragma once
// Datasets whose rows live in memory: memory tables and query results. The rows are
// selected, ordered and ranged here with the same rules as a table file (blank before
// every value, texts by code point or with SQLite's NOCASE folding, a descending part
// turned round, ties in natural order), and filter texts are evaluated on the records, so
// that a memory dataset and a table file with the same rows show the same rows.

#include "platform/db/DataSet.h"

#include <set>
#include <unordered_map>
#include <vector>

namespace orv::db {

// The rows of a memory dataset in their natural order.
class RowStore {
public:
    void clear();
    void reserve(size_t rows);
    // Appends `rec`; `id` < 0 takes the next free id. Returns the id.
    RowId append(Record rec, RowId id = -1);
    bool contains(RowId id) const { return m_rows.count(id) != 0; }
    const Record &at(RowId id) const { return m_rows.at(id); }
    void replace(RowId id, Record rec) { m_rows.at(id) = std::move(rec); }
    void remove(RowId id);
    // Gives row `from` the id `to`, keeping its place.
    void rekey(RowId from, RowId to);
    const std::vector<RowId> &naturalOrder() const { return m_order; }
    size_t size() const { return m_order.size(); }

    std::vector<RowId> select(const RowSelection &sel, const TableDef &def) const;
    // Puts the natural order in the order of `keys` (stable).
    void sortNatural(const std::vector<KeyPart> &keys, const TableDef &def);
    // The first other row whose `keys` equal those of `rec`; -1 when none. A key with a
    // blank part equals no other key, as in a unique index of a table file.
    RowId findDuplicate(const Record &rec, const std::vector<KeyPart> &keys, const TableDef &def, RowId self) const;

private:
    std::unordered_map<RowId, Record> m_rows;
    std::vector<RowId> m_order;
    RowId m_next = 1;
};

// The keys of one unique index over the rows of a store, kept in order while many rows are
// added: each new row is checked against them in log time, where findDuplicate walks every
// row (a table of thousands of rows loaded from a text would take a time growing with the
// square of its rows). Rows with a blank key part are left out: they equal no other key.
class UniqueKeys {
public:
    UniqueKeys(const RowStore &rows, std::vector<KeyPart> keys, const TableDef &def);
    UniqueKeys(const UniqueKeys &) = delete;
    UniqueKeys &operator=(const UniqueKeys &) = delete;
    // Whether a row held has the key of `rec` (never when a part of it is blank).
    bool contains(const Record &rec) const;
    // Takes in the key of the row `id`, once the store holds it.
    void add(RowId id);

private:
    struct Less {
        const UniqueKeys *owner;
        bool operator()(const Record *a, const Record *b) const;
    };
    bool blankPart(const Record &rec) const;

    const RowStore &m_rows;
    std::vector<KeyPart> m_keys;
    const TableDef &m_def;
    std::set<const Record *, Less> m_held;
};

// Compares two values of a field of type `type` as a table file orders them.
int compareFieldValues(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive);

class MemoryDataSet : public DataSet {
    Q_OBJECT
public:
    using DataSet::DataSet;

protected:
    std::vector<RowId> doSelect(const RowSelection &sel) override;
    void doFetch(const std::vector<RowId> &rows, std::unordered_map<RowId, Record> &out) override;
    RowId doInsert(Record &values) override;
    void doUpdate(RowId row, const Record &before, Record &values) override;
    void doDelete(RowId row) override;
    std::optional<RowId> doFindFirst(const RowSelection &sel, const std::vector<int> &fields,
                                     const QVariantList &values, LocateOptions options, bool nearest) override;

    RowStore m_rows;
};

// The records that `source` shows (its filters, range and order applied), first to last,
// each with its data fields; read without moving the source and without events.
std::vector<Record> shownRecords(DataSet &source);

} // namespace orv::db
