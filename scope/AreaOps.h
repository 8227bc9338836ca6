#pragma once
// The data operations behind the area tree: copying an area (its row, components and line
// items) or a group with everything in it, deleting an area or a group with everything
// that belongs to it, the paid-items tests, and bringing an area's line-item quantities up
// to date after its dimensions changed.
//
// They work on the claim's Areas.db (the shared AreaTable, whose folder is the claim's),
// Roofs.db and Repairs.db and on the area tree of CurrentEstimate, whose nodes are
// addressed by position (1..count in depth-first order). A failed table operation has
// shown its message and ends the operation with the silent abort. A copy that fails
// part-way, alone or within a group copy or a clone, first removes every row and setting
// it made and the tree nodes it added, so the estimate is as it was.

#include <QString>

#include <functional>

// Copies the area of node `source` and adds the copy as the last child of node `target`
// (asChild) or as the last sibling of it. Returns the new node's position; -1 when
// `source` is 0 or its area is not found (nothing is copied).
int CopyArea(int source, int target, bool asChild);
// CopyArea of `source` and, under the copy, of everything below it.
int CopyAreaTree(int source, int target, bool asChild);
// `count` copies of node `source` (with everything below it), each added as the last
// sibling; returns the last copy's position, -1 when nothing was copied. A failure takes
// back every copy made. `progress` is told the number of copies made so far.
int CloneArea(int source, int count, const std::function<void(int done)> &progress);
// The components (Roofs.db) and the line items (Repairs.db) of an area, copied to another.
// Copied line items carry no payment data and no mold quantity.
void CopyAreaSections(int sourceId, int newId);
void CopyAreaLineItems(int sourceId, int newId);

// Deletes the rows of the node's area and of every area below it (components and line
// items, paid ones too) and frees their totals; the caller then deletes the tree node
// and retotals.
void DeleteAreaNode(int position);
void DeleteAreaSections(int areaId);
void DeleteAreaLineItems(int areaId);

// True when a line item of the node's area, or of an area below it, is paid.
bool GroupHasPaidItems(int position);
// For the area at AreaTable's current row; false at once while RepairsTable is open.
bool AreaHasPaidItems();

// For the area at AreaTable's current row after its dimensions were accepted: the line
// items whose quantity comes from the area get it again. `oldHeight` is the area's
// height (its vault height when it was vaulted) before the dimensions were edited.
void RecomputeAreaQuantities(double oldHeight);

// Takes back the areas (with their components and line items) of a copy that a kill cut
// short in the claim folder; answers how many it took back. Run before the estimate's
// areas are read.
int RepairUnfinishedAreaCopy(const QString &claimFolder);

// Tests: called with the name of each step of a copy ("area", "sections", "line items",
// "roof type", "tree") before it runs; what it throws is a failure of that step.
void SetAreaCopyStepHook(std::function<void(const QString &step)> hook);
