#pragma once
// While one of these lives, the item and crew values of the loaded cost database are
// looked up once each and kept: a run over thousands of line items (repricing, a
// handheld's estimate taken in) asked the same rows many times over. Tables that such a
// run reads for every line item (the estimate's depreciation rules, the claim's item
// modifications) are opened once and kept open. Neither the database nor those tables
// may change meanwhile. Memos may nest; the outermost one's look-ups serve all.

#include <QString>

#include <memory>

namespace orv::db {
class Table;
}

class CostLookupMemo {
public:
    CostLookupMemo();
    ~CostLookupMemo();
    CostLookupMemo(const CostLookupMemo &) = delete;
    CostLookupMemo &operator=(const CostLookupMemo &) = delete;
};

// A table kept for the living memo under `key` (its folder and name): `looked` tells
// whether the caller has already tried to open it, `table` holds it when that worked.
// nullptr without a memo; the caller then opens and closes the table itself.
struct KeptLookupTable {
    bool looked = false;
    std::unique_ptr<orv::db::Table> table;
};
KeptLookupTable *KeptMemoTable(const QString &key);
