/*
 * Holds the changes that the system-file update makes to older tables as constant lists, one list
 * for the data root and one for claim folders, and looks them up by table name. tableUpdates()
 * picks the list of a folder kind, and findTableUpdate() searches that list for one table. Both
 * hand out views of constexpr arrays, so a result stays valid for the whole run and nobody frees
 * it. Several entries share one field array, so an edit to that array changes more than one table.
 */
#include "foundation/UpdateFieldLists.h"

#include "foundation/SchemaFields.h"

namespace {

using enum orv::db::FieldType;
using namespace schemafields;

// Used by the Claims.db entries of both the data root and the claim folders, so a field added here
// reaches both tables. ResetClaimsVersion (UpdateFixups.cpp) fills the first three where they are
// null.
constexpr SchemaField kClaimsFields[] = {
    {"SRVClaimID", Long},
    {"CLVersion", Long},
    {"CLVerDate", Date},
    {"AssignmentID", Alpha, 30},
    {"MBuilding_RCV", Money},
    {"MAPS_RCV", Money},
    {"MContents_RCV", Money},
    {"MBuilding_Claim", Money},
    {"MAPS_Claim", Money},
    {"MContents_Claim", Money},
    {"ClaimType", Long},
    {"ClaimStatus", Long},
    {"ClaimIsClosed", Logical},
    {"CompanyUID", Long},
    {"RegionUID", Long},
    {"OfficeUID", Long},
    {"DepartmentUID", Long},
    {"EmployeeUID", Long},
    {"Claimant_Last_Name", Alpha, 36},
    {"Claimant_First_Name", Alpha, 18},
    {"Claimant_Initial", Alpha, 1},
    {"Claimant_Type", Alpha, 14},
    {"Claimant_Prefix", Alpha, 4},
    {"Claimant_Street", Memo, 40},
    {"Claimant_City", Alpha, 30},
    {"Claimant_State", Alpha, 10},
    {"Claimant_Zip", Alpha, 10},
    {"Claimant_County", Alpha, 24},
    {"Claimant_Home_Phone", Alpha, 16},
    {"Claimant_Work_Phone", Alpha, 16},
    {"Claimant_Work_Ext", Alpha, 6},
    {"Claimant_Fax", Alpha, 16},
};

// Fields that the claim lists no longer use.
constexpr const char *kClaimsDropped[] = {"Est_LastName", "Est_FirstName", "Est_Initial"};

// RepUniqueID is retyped to a plain Long here, while the line items' list below keeps the type
// that kItemTrackingFields gives it. FixCustomCategory later turns a null CustomCat into 0.
constexpr auto kCustomFields = join(SchemaField{"SimUCCost", Money}, retyped(kItemTrackingFields, "RepUniqueID", Long),
                                   SchemaField{"CustomCat", Long}, SchemaField{"OrderNo", Number});

// The mould amounts of the line items.
constexpr SchemaField kMouldFields[] = {
    {"MQuantity", Number},
    {"MRCV", Money},
    {"MDepreciation", Money},
    {"MACV", Money},
    {"MMat_RCV", Money},
    {"MMat_DEP", Money},
    {"MMat_ACV", Money},
    {"MLab_RCV", Money},
    {"MLab_DEP", Money},
    {"MLab_ACV", Money},
    {"MEquip_RCV", Money},
    {"MEquip_Dep", Money},
    {"MEquip_ACV", Money},
    {"MSTAmount", Money},
    {"MSTRDep", Money},
    {"MSTNRDep", Money},
    {"MSTACV", Money},
    {"Condition", Long},
};

// The line items: the contents pricing and the tracking fields (the item tracking number
// counted by the table), then the mould amounts.
constexpr auto kRepairsFields = join(SchemaField{"SimUCCost", Money}, kItemTrackingFields, kMouldFields);

// TrackMold and ClmBrkOut belong together: UpdateClmBreakOutType looks for estimates with the
// first set and the second blank, and writes the label "Mold" there.
constexpr auto kEstimateFields = join(
    kEstimateDebrisFields,
    SchemaField{"DateOfEstimate", Date},
    SchemaField{"VelixID", Alpha, 30},
    SchemaField{"TrackMold", Logical},
    SchemaField{"ParentID", Long},
    SchemaField{"DateOfSupplement", Date},
    SchemaField{"Locked", Logical},
    SchemaField{"isSupplement", Logical},
    SchemaField{"OrigEstType", Long},
    SchemaField{"ClmBrkOut", Alpha, 20},
    SchemaField{"ExclSTNRDep", Logical},
    SchemaField{"ExclOPNRDep", Logical});

// The location-factor basis holds longer texts than it was first made for.
constexpr FieldWidening kLFBasisWidening{"LFBasis", 36};

constexpr SchemaField kAreasFields[] = {
    {"HighestSplit", Long},
    {"IsElevation", Logical},
    {"DrawMe", Logical},
    {"Pic1", Long},
    {"Pic2", Long},
    {"OldAID", Long},
};

// The same three fields with the same types end the History.db definition in TemplateTables.cpp;
// keep the two in step.
constexpr SchemaField kHistoryFields[] = {
    {"MajorVer", Long},
    {"MinorVer", Long},
    {"SP", Long},
};

constexpr SchemaField kReportFields[] = {
    {"Locked", Logical},
    {"LockedReport", Binary},
};

// MTAddons (data root) and Addons (claim folders): the add-on tables.
constexpr SchemaField kAddonFields[] = {
    {"Mitigation", Long},
    {"IsInMold", Logical},
    {"ComputeAmt", Logical},
    {"HrsLabor", Number},
    {"MatAmt", Money},
};

constexpr SchemaField kRoofsFields[] = {
    {"WallSQFT", Number},
    {"CeilingSQFT", Number},
    {"FloorSQFT", Number},
    {"UpperPerimeter", Number},
    {"LowerPerimeter", Number},
    {"Quadrant", Long},
    {"Offset", Number},
    {"DoorType", Long},
    {"Hinged", Long},
    {"Swings", Long},
};

constexpr SchemaField kStruValuFields[] = {
    {"BaseAdjustment", Number},
};

// FixFormVersion sets the version to 1 in rows where it is null or 0.
constexpr SchemaField kFormFields[] = {
    {"Version", Short},
};

constexpr SchemaField kMessagesFields[] = {
    {"HasFlagChanged", Logical},
};

// Data root and "NewSetup".
constexpr TableUpdate kRootUpdates[] = {
    {"MTADDS.DB", "Mtadds", kContactLaterFields},
    {"Claims.db", "Claims", kClaimsFields, kClaimsDropped},
    {"Custom.db", "Custom", kCustomFields},
    {"MTADDONS.DB", "MTAddons", kAddonFields},
    {"Messages.db", "Messages", kMessagesFields},
};

// Claim folders and "Empty".
constexpr TableUpdate kClaimUpdates[] = {
    {"LocalPB.db", "LocalPB", kContactLaterFields},
    {"Claims.db", "Claims", kClaimsFields, kClaimsDropped},
    {"Repairs.db", "Repairs", kRepairsFields},
    {"Estimate.db", "Estimate", kEstimateFields, {}, &kLFBasisWidening},
    {"Areas.db", "Areas", kAreasFields},
    {"Roofs.db", "Roofs", kRoofsFields},
    {"Addons.db", "Addons", kAddonFields},
    {"Form.db", "Form", kFormFields},
    {"History.db", "History", kHistoryFields},
    {"Report.db", "Report", kReportFields},
    {"StruValu.db", "STRUVALU", kStruValuFields},
};

} // namespace

// Cost databases and GMT folders have no updates and get an empty span, so callers can loop over
// the result without a check of their own.
std::span<const TableUpdate> tableUpdates(SchemaGroup group)
{
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // out a new group here.
    switch (group) {
    case SchemaGroup::Root: return kRootUpdates;
    case SchemaGroup::Claim: return kClaimUpdates;
    case SchemaGroup::CostDb:
    case SchemaGroup::Gmt: break;
    }
    return {};
}

// A linear search that returns the first match, so a table should stand once in its group's list.
const TableUpdate *findTableUpdate(SchemaGroup group, const QString &tableName)
{
    // Both sides of the comparison go through schemaKey(), which lets "claims" find the entry
    // "Claims.db". The wanted key is made once, before the loop.
    const QString key = schemaKey(tableName);
    for (const TableUpdate &u : tableUpdates(group))
        if (schemaKey(QLatin1String(u.fileName)) == key)
            return &u;
    // Also reached for a group without updates, where the loop has nothing to visit.
    return nullptr;
}
