#pragma once
// Line items kept outside the current area, or made without the cost database: the
// claim's local modification table (LMT.DB), the blank and copied custom items of the
// current area, and the rows of line-item macros (Macros.db of the data root).
//
// The current line items are RepairsTable (its "Tag" property holds the current area's
// id), the current area is AreaTable's row and the current estimate EstimateTable's row.
// A failed safe operation has shown its message and ends the routine with the silent
// abort.

#include <functional>

class TDBRepair;
namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db

// Keeps the current RepairsTable row in the claim's LMT.DB (which must exist) under its
// item number and scope with area 0, replacing an earlier row of that item and scope;
// later picks of the item take its name, notes and unit costs. Returns true.
bool SaveLineItemToLMT();
// Appends an "Untitled Custom" line item (one each) to the current area and totals it.
void AddUntitledCustomItem();
// Appends a copy of the line-item-shaped row at `source` as a new custom item of the
// current area, measured in the current area with the row's own unit and waste.
void DuplicateLineItemAsCustom(orv::db::DataSet *source);
// Splits the current row of `line` (an open table over the claim's Repairs.db, browsing or
// in edit) into `count` single items: count - 1 copies are appended and the row itself
// becomes one of them, each with a new split number and order number of the current area
// (AreaTable), OrigUnique `origUnique`, quantity 1 and no waste or mold quantity; `item`
// (when given) counts the new uses of `scope`. All or nothing: when a step fails, nothing
// of it is written, the row keeps its whole quantity, the use counts stay and false is
// returned (the failure's message has been shown). The row is left posted.
bool SplitLineItemIntoSingles(orv::db::Table *line, TDBRepair *item, int count, int origUnique, int scope);
// Stores CutBuffer as the rows of macro `macroId`, replacing its old rows in one
// transaction: when writing fails the old rows stay.
void SaveCutBufferAsMacro(int macroId);
// Removes the rows of macro `macroId`.
void DeleteMacroItems(int macroId);

// What the open line-item sheet does after a new line item was added here: refresh its
// totals and show the new row. Registered by the sheet; empty while none is open.
void SetStoredLineItemShown(std::function<void()> shown);
