#include "foundation/UpdateFieldLists.h"

#include <array>
#include <string_view>

namespace {

using enum orv::db::FieldType;

// LocalPB (claim folders) and Mtadds (data root): the contact tables.
constexpr TMyFieldType kContactFields[] = {
    {"Mortgagee", Logical},
    {"ContactID", Alpha, 30},
};

constexpr TMyFieldType kClaimsFields[] = {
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

constexpr TMyFieldType kCustomFields[] = {
    {"SimUCCost", Money},
    {"ContUCCost", Money},
    {"OrigUnique", Long},
    {"STRDep", Money},
    {"STNRDep", Money},
    {"STACV", Money},
    {"SpentAmt", Money},
    {"SpentTax", Money},
    {"ItemLimit", Money},
    {"ItemLimitShadow", Money},
    {"DateOfReceipt", Date},
    {"DatePaid", Date},
    {"CheckNumber", Alpha, 10},
    {"ItemPaid", Logical},
    {"RepUniqueID", Long},
    {"isDTI", Logical},
    {"MSRP", Money},
    {"Year", Long},
    {"Features", Memo, 1},
    {"OrigModel", Alpha, 13},
    {"OrigYear", Long},
    {"OrigFeatures", Memo, 1},
    {"ExperationDate", Date},
    {"PrintFeatures", Logical},
    {"VCode", Alpha, 3},
    {"CustomCat", Long},
    {"OrderNo", Number},
};

// The mould amounts of the line items.
constexpr TMyFieldType kMouldFields[] = {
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

// The line items: the first 25 fields of the custom-item list (up to VCode), the item
// tracking number counted by the table, then the mould amounts.
constexpr size_t kRepairsFromCustom = 25;
constexpr auto kRepairsFields = [] {
    std::array<TMyFieldType, kRepairsFromCustom + std::size(kMouldFields)> list{};
    for (size_t i = 0; i < kRepairsFromCustom; ++i) {
        list[i] = kCustomFields[i];
        if (std::string_view(list[i].name) == "RepUniqueID")
            list[i].type = Autoinc;
    }
    for (size_t i = 0; i < std::size(kMouldFields); ++i)
        list[kRepairsFromCustom + i] = kMouldFields[i];
    return list;
}();

constexpr TMyFieldType kEstimateFields[] = {
    {"DebrisPercentofEst", Logical},
    {"DebrisPercent", Number},
    {"DebrisIsTax", Logical},
    {"DebrisBeforeOandP", Logical},
    {"DebrisRCV", Money},
    {"NewSTMethod", Long},
    {"STRDep", Money},
    {"STNRDep", Money},
    {"STACV", Money},
    {"DTIDiff", Money},
    {"DateOfEstimate", Date},
    {"VelixID", Alpha, 30},
    {"TrackMold", Logical},
    {"ParentID", Long},
    {"DateOfSupplement", Date},
    {"Locked", Logical},
    {"isSupplement", Logical},
    {"OrigEstType", Long},
    {"ClmBrkOut", Alpha, 20},
    {"ExclSTNRDep", Logical},
    {"ExclOPNRDep", Logical},
};

// The location-factor basis holds longer texts than it was first made for.
constexpr FieldWidening kLFBasisWidening{"LFBasis", 36};

constexpr TMyFieldType kAreasFields[] = {
    {"HighestSplit", Long},
    {"IsElevation", Logical},
    {"DrawMe", Logical},
    {"Pic1", Long},
    {"Pic2", Long},
    {"OldAID", Long},
};

constexpr TMyFieldType kHistoryFields[] = {
    {"MajorVer", Long},
    {"MinorVer", Long},
    {"SP", Long},
};

constexpr TMyFieldType kReportFields[] = {
    {"Locked", Logical},
    {"LockedReport", Binary},
};

// MTAddons (data root) and Addons (claim folders): the add-on tables.
constexpr TMyFieldType kAddonFields[] = {
    {"Mitigation", Long},
    {"IsInMold", Logical},
    {"ComputeAmt", Logical},
    {"HrsLabor", Number},
    {"MatAmt", Money},
};

constexpr TMyFieldType kRoofsFields[] = {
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

constexpr TMyFieldType kStruValuFields[] = {
    {"BaseAdjustment", Number},
};

constexpr TMyFieldType kFormFields[] = {
    {"Version", Short},
};

constexpr TMyFieldType kMessagesFields[] = {
    {"HasFlagChanged", Logical},
};

// Data root and "NewSetup".
constexpr TableUpdate kRootUpdates[] = {
    {"MTADDS.DB", "Mtadds", kContactFields},
    {"Claims.db", "Claims", kClaimsFields, kClaimsDropped},
    {"Custom.db", "Custom", kCustomFields},
    {"MTADDONS.DB", "MTAddons", kAddonFields},
    {"Messages.db", "Messages", kMessagesFields},
};

// Claim folders and "Empty".
constexpr TableUpdate kClaimUpdates[] = {
    {"LocalPB.db", "LocalPB", kContactFields},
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

std::span<const TableUpdate> tableUpdates(SchemaGroup group)
{
    switch (group) {
    case SchemaGroup::Root: return kRootUpdates;
    case SchemaGroup::Claim: return kClaimUpdates;
    case SchemaGroup::CostDb:
    case SchemaGroup::Gmt: break;
    }
    return {};
}

const TableUpdate *findTableUpdate(SchemaGroup group, const QString &tableName)
{
    const QString key = schemaKey(tableName);
    for (const TableUpdate &u : tableUpdates(group))
        if (schemaKey(QLatin1String(u.fileName)) == key)
            return &u;
    return nullptr;
}
