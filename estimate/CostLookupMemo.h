#pragma once
// While one of these lives, the item and crew values of the loaded cost database are
// looked up once each and kept: a run over thousands of line items (repricing) asked the
// same rows many times over. The database must not change meanwhile. Memos may nest; the
// outermost one's look-ups serve all.

class CostLookupMemo {
public:
    CostLookupMemo();
    ~CostLookupMemo();
    CostLookupMemo(const CostLookupMemo &) = delete;
    CostLookupMemo &operator=(const CostLookupMemo &) = delete;
};
