#pragma once
// The data repairs that the system-file update makes after it has brought the tables to
// their current layout, and the groups of report templates with the template sets
// delivered in the data root's "Updates" folder. The folder repairs log their problems
// in the update's log (which clears the steps' FolderOK); the data-root repairs
// of the template groups raise theirs.

#include <QString>

#include <optional>
#include <vector>

class UpdateSteps;

namespace orv::db {
class TableFileChange;
}

// ---- in each folder (claim folders, and the data root and "NewSetup" where noted)

// Claims.db: rows without a server id, version and version date become version 1 of
// today with server id 0; rows without a version date and version 0 or none become
// version 1 of today. (Claim folders, the data root and "NewSetup".)
void ResetClaimsVersion(UpdateSteps &form, const QString &folder);
// The same inside a change of the Claims.db file (its failure passes to the caller), and
// the title its failure is logged under.
void ResetClaimsVersion(orv::db::TableFileChange &claims);
QString ResetClaimsVersionFailure();
// Custom.db: a blank custom category becomes 0. (The data root and "NewSetup".)
void FixCustomCategory(UpdateSteps &form, const QString &folder);
// Form.db: a blank or 0 form version becomes 1. Errors pass to the caller.
void FixFormVersion(const QString &folder);
void FixFormVersion(orv::db::TableFileChange &form);
// Estimate.db: estimates that track mould and have no break-out label get "Mold".
// `mayNeedLabel` is what EstimatesMayNeedBreakOutLabel found where the caller looked
// already (false: no estimate needs the label); otherwise the step looks itself.
void UpdateClmBreakOutType(UpdateSteps &form, const QString &folder, std::optional<bool> mayNeedLabel = std::nullopt);
bool EstimatesMayNeedBreakOutLabel(orv::db::TableFileChange &estimate);
// Estimate.db: contents estimates without a sales-tax method get method 2 (tax by rate)
// or 4; then every line item of every contents estimate is recalculated. `done` names
// the parts that ran already inside the changes of the tables' new layouts.
struct SalesTaxDone {
    bool methodsSet = false;
    bool itemsRecalculated = false;
};
void FixSalesTaxMethod(UpdateSteps &form, const QString &folder, SalesTaxDone done = {});
// The same parts inside the changes of the files. SetSalesTaxMethods sets the methods in
// a change of Estimate.db and reads back the contents estimates, as the recalculation
// needs them; RecalculateContentsItems recalculates their line items in a change of
// Repairs.db straight on the file. It does so only where nothing can refuse or hold a
// line item (the change holds the table alone and the table checks no field), and gives
// false, having changed nothing, where the items must go through FixSalesTaxMethod
// instead. Failures pass to the caller, logged under the titles below.
struct ContentsEstimate {
    qint64 id = 0;
    bool depMatOnly = false;
    int method = 0;
};
std::vector<ContentsEstimate> SetSalesTaxMethods(orv::db::TableFileChange &estimate);
bool RecalculateContentsItems(orv::db::TableFileChange &items, const std::vector<ContentsEstimate> &estimates);
QString SalesTaxMethodFailure();
QString LineItemRecalculationFailure();
// LocalPB.db: the claim's fixed role rows (MTIndex -6 to -9), each added when missing.
void AddRoleRows(UpdateSteps &form, const QString &folder);

// ---- on the data root

// Rpttmpgr.db and RPTTMPL2.DB: the fixed groups, the older version's templates
// (RPTTMPL1.DB) and the delivered template sets, each of which replaces its group once and
// is removed from "Updates".
void AddTemplateGroups(const QString &root);
// Templates of a group that does not exist move to group 2, renamed "<group>:<name>"
// where group 2 has their name already.
void FixOrphanedTemplates(const QString &root);
// Every claim takes the owner of its drawer.
void FixDrawerOwners(UpdateSteps &form, const QString &root);
// Blank contact names become the no-break space.
void RemoveBlankContactNames(UpdateSteps &form, const QString &root);
