#pragma once
// Supplements: a locked estimate is never edited again; its work goes on in a complete
// copy (areas, line items, roofs, add-ons, depreciation, trades and the rest) while the
// old estimate stays in the claim as an earlier version. And the repair, run when a claim
// is opened, that makes every estimate row record its kind in OrigEstType, replaced ones
// included.
//
// A failed table operation has shown the safe operation's message and ends the routine
// with the silent abort.

#include "foundation/ClaimRecords.h"

#include <QString>

#include <functional>

namespace orv::db {
class Table;
}

// Copies the claim's current estimate of `kind` (the first row of that EstimateType with a
// positive id) into a new supplement whose ParentID names the old one, and only when the
// whole copy is made marks the old estimate as replaced (EstimateType 1000). A failure
// part-way removes what was copied and leaves the old estimate as it was. `estimates` is
// the claim's Estimate.db; a pending new row in it is dropped. Afterwards it is unfiltered
// and stands on the supplement. Returns the supplement's id; 0 when the claim has no
// estimate of that kind (nothing changes).
int CreateSupplement(orv::db::Table *estimates, int kind);

// Copies the rows of `table` in `folder` whose `keyField` equals the old value, with the
// key set to the new value; with a counter (0 to 19) each copy also takes the counter's
// next value in `idField`. A table the folder lacks is skipped.
void CopyChildRowsByNumber(const QString &folder, const QString &table, const QString &keyField, int counter,
                           const QString &idField, int newId, int oldId);
void CopyChildRowsByText(const QString &folder, const QString &table, const QString &keyField, const QString &newText,
                         const QString &oldText);
// The areas of an estimate, with the roofs and line items of each area that is not a group.
void CopyEstimateAreas(const QString &folder, int oldId, int newId);
void CopyAreaRoofs(const QString &folder, int oldArea, int newArea);
void CopyAreaRepairs(const QString &folder, int oldArea, int newArea, int newEstimate);

// The item of a roof's roof-type setting (group "RoofType") in the claim's INIData.db:
// "EstID-<estimate>-RoofID-<area>".
QString RoofTypeItem(int estimateId, int areaId);

// The chain repair of the folder's Estimate.db; chains it cannot repair are reported.
void FixEstimateOrigTypes(const QString &folder);

// Tests: called with the name of each step of a supplement ("estimate", "Addons.db", ...,
// "areas", "replace") before it runs; what it throws is a failure of that step.
void SetSupplementStepHook(std::function<void(const QString &step)> hook);
