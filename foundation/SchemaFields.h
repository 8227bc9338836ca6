#pragma once
// The field lists that several table layouts share (Makedb_*.cpp, TemplateTables.cpp,
// UpdateFieldLists.cpp), and the means to put a layout's list together from them at
// compile time: a list of parts, a key field of another type, other checks, the first
// fields of a list.
// Where two tables hold the same fields, the list is written here once, so that the
// tables cannot drift apart by an edit to one of them.

#include "foundation/Schemas.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace schemafields {

// How many fields a part of a list holds.
template <typename Part>
constexpr std::size_t partLength()
{
    using P = std::remove_cvref_t<Part>;
    if constexpr (std::is_same_v<P, SchemaField>)
        return 1;
    else if constexpr (std::is_array_v<P>)
        return std::extent_v<P>;
    else
        return std::tuple_size_v<P>;
}

// The fields of `parts` (single fields, arrays of fields, lists made here) in order.
template <typename... Parts>
constexpr auto join(const Parts &...parts)
{
    std::array<SchemaField, (partLength<Parts>() + ...)> out{};
    std::size_t n = 0;
    auto put = [&](const auto &part) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(part)>, SchemaField>)
            out[n++] = part;
        else
            for (const SchemaField &f : part)
                out[n++] = f;
    };
    (put(parts), ...);
    return out;
}

// The position of `name` in `list`; a name that is not there does not compile.
template <typename List>
constexpr std::size_t position(const List &list, std::string_view name)
{
    for (std::size_t i = 0; i < partLength<List>(); ++i)
        if (std::string_view(list[i].name) == name)
            return i;
    throw "no such field";
}

// `list` with the field `name` of another type (a counted key where the other table keeps
// a plain number, or the reverse).
template <typename List>
constexpr auto retyped(const List &list, std::string_view name, orv::db::FieldType type)
{
    auto out = join(list);
    out[position(list, name)].type = type;
    return out;
}

// `list` with the fields `names` given the default `value`.
template <typename List, std::size_t N>
constexpr auto defaulted(const List &list, const char *const (&names)[N], const char *value)
{
    auto out = join(list);
    for (const char *name : names)
        out[position(list, name)].check.defaultValue = value;
    return out;
}

// The first `N` fields of `list`.
template <std::size_t N, typename List>
constexpr auto leading(const List &list)
{
    static_assert(N <= partLength<List>());
    std::array<SchemaField, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = list[i];
    return out;
}

// `list` without any validity checks.
template <typename List>
constexpr auto unchecked(const List &list)
{
    auto out = join(list);
    for (SchemaField &f : out)
        f.check = {};
    return out;
}

using enum orv::db::FieldType;

// The claim record: the claim list of the data root and the claim folder's own copy.
inline constexpr SchemaField kClaimRecordFields[] = {
    {"ClaimId", Long},
    {"BoxID", Long},
    {"UserID", Long},
    {"ClaimNumber", Alpha, 24},
    {"Claimdir", Alpha, 64},
    {"ClaimSubdir", Alpha, 12},
    {"UsersClaimName", Alpha, 24},
    {"PolicyNumber", Alpha, 30},
    {"Agency", Alpha, 40},
    {"AgencyBranch", Alpha, 40},
    {"AgencyPhone", Alpha, 16},
    {"Carrier", Alpha, 40},
    {"CarrierBranch", Alpha, 40},
    {"CarrierPhone", Alpha, 16},
    {"ADJLastname", Alpha, 24},
    {"ADJFirstName", Alpha, 18},
    {"ADJInitial", Alpha, 1},
    {"ADJssn", Alpha, 11},
    {"AdjCompany", Alpha, 40},
    {"AdjCompanyBranch", Alpha, 40},
    {"AdjCompanyPhone", Alpha, 16},
    {"Contractor", Alpha, 40},
    {"ContractorBranch", Alpha, 40},
    {"ContractorPhone", Alpha, 16},
    {"PALastName", Alpha, 24},
    {"PAFirstName", Alpha, 18},
    {"PAInitial", Alpha, 1},
    {"PAssn", Alpha, 11},
    {"DReceived", Date},
    {"DAssigned", Date},
    {"DContacted", Date},
    {"DInspected", Date},
    {"DClosed", Date},
    {"DPaid", Date},
    {"DNext", Date},
    {"DateOfLoss", Date},
    {"PM", Logical},
    {"NTypeOfClaim", Long},
    {"TypeOfClaim", Alpha, 24},
    {"TypeOfPolicy", Alpha, 24},
    {"TimeOfLoss", Time},
    {"TypeOfLoss", Alpha, 20},
    {"LStreet", Memo, 20},
    {"LCity", Alpha, 30},
    {"LState", Alpha, 2},
    {"LZip", Alpha, 10},
    {"CDescription", Memo, 12},
    {"Assignment", Alpha, 20},
    {"PolicyFrom", Date},
    {"PolicyTo", Date},
    {"CatNumber", Alpha, 10},
    {"PLoss", Money},
    {"Primary Ins Last Name", Alpha, 40},
    {"Primary Ins First Name", Alpha, 18},
    {"Primary Ins Initial", Alpha, 1},
    {"Primary Ins Type", Alpha, 14},
    {"Primary Ins Prefix", Alpha, 4},
    {"Primary Ins Street", Memo, 40},
    {"Primary Ins City", Alpha, 30},
    {"Primary Ins State", Alpha, 10},
    {"Primary Ins Zip", Alpha, 10},
    {"Primary Ins County", Alpha, 24},
    {"Primary Ins Home Phone", Alpha, 16},
    {"Primary Ins Work Phone", Alpha, 16},
    {"Primary Ins Work Ext", Alpha, 6},
    {"Primary Ins Fax", Alpha, 16},
    {"Secondary Ins Last Name", Alpha, 36},
    {"Secondary Ins First name", Alpha, 18},
    {"Secondary Ins Initial", Alpha, 1},
    {"Secondary Ins Type", Alpha, 14},
    {"Secondary Ins Prefix", Alpha, 4},
    {"Secondary Ins Street", Memo, 40},
    {"Secondary Ins City", Alpha, 30},
    {"Secondary Ins State", Alpha, 10},
    {"Secondary Ins Zip", Alpha, 10},
    {"Secondary Ins County", Alpha, 24},
    {"Secondary Ins Home Phone", Alpha, 16},
    {"Secondary Ins Work Phone", Alpha, 16},
    {"Secondary Ins Work Ext", Alpha, 6},
    {"Secondary Ins Fax", Alpha, 16},
    {"Other Ins Last Name", Alpha, 36},
    {"Other Ins First Name", Alpha, 18},
    {"Other Ins Initial", Alpha, 1},
    {"Other Ins Type", Alpha, 14},
    {"Other Ins Prefix", Alpha, 4},
    {"Other Ins Street", Memo, 40},
    {"Other Ins City", Alpha, 30},
    {"Other Ins State", Alpha, 10},
    {"Other Ins Zip", Alpha, 10},
    {"Other Ins County", Alpha, 24},
    {"Other Ins Home Phone", Alpha, 16},
    {"Other Ins Work Phone", Alpha, 16},
    {"Other Ins Work Ext", Alpha, 6},
    {"Other Ins Fax", Alpha, 16},
    {"Mortgagee1", Alpha, 40},
    {"Mortgagee2", Alpha, 40},
    {"LossPayee", Alpha, 40},
    {"Total Hours", Number, 0, {.defaultValue = "0"}},
    {"Total Miles", Number, 0, {.defaultValue = "0"}},
    {"Total Phone Bill", Money, 0, {.defaultValue = "0"}},
    {"Total Photos", Number, 0, {.defaultValue = "0"}},
    {"Total Tolls", Money, 0, {.defaultValue = "0"}},
    {"Total Parking", Money, 0, {.defaultValue = "0"}},
    {"Total Reports", Money, 0, {.defaultValue = "0"}},
    {"Total Other", Money, 0, {.defaultValue = "0"}},
    {"Billed", Money},
    {"Outstanding", Money},
    {"Building_RCV", Money},
    {"APS_RCV", Money},
    {"Contents_RCV", Money},
    {"Building_Claim", Money},
    {"APS_Claim", Money},
    {"Contents_CLaim", Money},
    {"ALE_Claim", Money},
    {"Dinvoiced", Date},
    {"Forms", Alpha, 80},
    {"SRVClaimID", Long},
    {"CLVersion", Long},
    {"CLVerDate", Date},
};

// A drawer of claims (BOXES.DB) and its cost-database defaults.
inline constexpr SchemaField kDrawerFields[] = {
    {"BoxName", Alpha, 20},
    {"BoxID", Long},
    {"UserID", Long},
    {"DataPath", Alpha, 78},
    {"AutoGen", Logical},
    {"Prefix", Alpha, 6},
    {"AutoNumber", Long},
    {"Suffix", Alpha, 6},
    {"Locked", Logical},
    {"Read", Logical},
    {"Write", Logical},
    {"Local", Logical},
    {"Location", Alpha, 60},
    {"DateCreated", Date},
    {"Password", Alpha, 20},
    {"Creator", Alpha, 20},
    {"Version", Long},
    {"Release", Long},
    {"FolderCount", Long},
    {"UseTemplate", Logical},
    {"B_UseFirst", Logical},
    {"B_DB", Alpha, 60},
    {"B_GMT", Alpha, 60},
    {"B_MLF", Number},
    {"B_LLF", Number},
    {"B_ELF", Number},
    {"B_BASIS", Alpha, 24},
    {"C_UseFirst", Logical},
    {"C_DB", Alpha, 60},
    {"C_GMT", Alpha, 60},
    {"C_MLF", Number},
    {"C_LLF", Number},
    {"C_ELF", Number},
    {"C_BASIS", Alpha, 24},
};

// A contact of the phone books, as first designed; MTIndex is the key field that tells
// contacts of the same name apart.
inline constexpr SchemaField kContactFields[] = {
    {"Last Name", Alpha, 24},
    {"First Name", Alpha, 18},
    {"MI", Alpha, 1},
    {"MTIndex", Long},
    {"Salute", Alpha, 4},
    {"Designations", Alpha, 25},
    {"Title", Alpha, 25},
    {"Company", Alpha, 40},
    {"Branch", Alpha, 40},
    {"Department", Alpha, 25},
    {"Address 1", Memo, 1},
    {"City 1", Alpha, 30},
    {"State 1", Alpha, 10},
    {"Zip 1", Alpha, 10},
    {"Address 2", Memo, 1},
    {"City 2", Alpha, 30},
    {"State 2", Alpha, 10},
    {"Zip 2", Alpha, 10},
    {"Address 3", Memo, 1},
    {"City 3", Alpha, 30},
    {"State 3", Alpha, 10},
    {"Zip 3", Alpha, 10},
    {"Address 4", Memo, 1},
    {"City 4", Alpha, 30},
    {"State 4", Alpha, 10},
    {"Zip 4", Alpha, 10},
    {"Phone 1", Alpha, 30},
    {"Ext 1", Alpha, 10},
    {"Phone 2", Alpha, 16},
    {"Ext 2", Alpha, 6},
    {"Phone 3", Alpha, 16},
    {"Ext 3", Alpha, 6},
    {"Phone 4", Alpha, 16},
    {"Ext 4", Alpha, 6},
    {"Phone 5", Alpha, 16},
    {"Ext 5", Alpha, 6},
    {"Phone 6", Alpha, 16},
    {"Ext 6", Alpha, 6},
    {"Phone 7", Alpha, 16},
    {"Ext 7", Alpha, 6},
    {"Phone 8", Alpha, 16},
    {"Ext 8", Alpha, 6},
    {"Phone 9", Alpha, 16},
    {"Ext 9", Alpha, 6},
    {"Email", Alpha, 50},
    {"Website", Alpha, 50},
    {"Assistant's Name", Alpha, 40},
    {"Manager's Name", Alpha, 40},
    {"NotesB", Memo, 1},
    {"Birthdate", Date},
    {"Anniversary", Date},
    {"Nick Name", Alpha, 20},
    {"Spouse's name", Alpha, 40},
    {"Children's Name", Memo, 1},
    {"NotesP", Memo, 1},
    {"Commision", Number},
    {"Hourly", Money},
    {"Photo", Money},
    {"Mileage", Money},
    {"Ssn", Alpha, 11},
    {"FTID", Alpha, 16},
    {"Floodseq", Alpha, 30},
    {"License", Alpha, 30},
    {"State Licensed", Alpha, 10},
    {"NFIP", Alpha, 30},
    {"User 1", Alpha, 40},
    {"User 2", Alpha, 40},
    {"User 3", Alpha, 40},
    {"User 4", Alpha, 40},
    {"User 5", Alpha, 40},
    {"Carrier", Logical, 0, {.defaultValue = "False"}},
    {"AdjCompany", Logical, 0, {.defaultValue = "False"}},
    {"Adjuster", Logical, 0, {.defaultValue = "False"}},
    {"Agent", Logical, 0, {.defaultValue = "False"}},
    {"Contractor", Logical, 0, {.defaultValue = "False"}},
    {"Other", Logical, 0, {.defaultValue = "False"}},
    {"MT Bool", Logical, 0, {.defaultValue = "False"}},
    {"Expense", Number},
    {"Retainage", Number},
};

// What a later version added to the phone books.
inline constexpr SchemaField kContactLaterFields[] = {
    {"Mortgagee", Logical},
    {"ContactID", Alpha, 30},
};

// The counters of AUTOINCS.DB; the data root keeps only the first eight.
inline constexpr SchemaField kCounterFields[] = {
    {"Auto1", Long},
    {"Auto2", Long},
    {"Auto3", Long},
    {"Auto4", Long},
    {"Auto5", Long},
    {"Auto6", Long},
    {"Auto7", Long},
    {"Auto8", Long},
    {"Auto9", Long},
    {"Auto10", Long},
    {"Auto11", Long},
    {"Auto12", Long},
    {"Auto13", Long},
    {"Auto14", Long},
    {"Auto15", Long},
    {"Auto16", Long},
    {"Auto17", Long},
    {"Auto18", Long},
    {"Auto19", Long},
    {"Auto20", Long},
};

// An add-on of an estimate after its key fields.
inline constexpr SchemaField kAddonItemFields[] = {
    {"Description", Alpha, 40},
    {"Notes", Memo, 60},
    {"RCV", Money},
    {"Depreciation", Money},
    {"IsVariableCost", Logical},
    {"Percentage", Number},
    {"ApplyTo", Long},
    {"Trade", Long},
    {"Subtrade", Long},
    {"IsRecoverable", Logical},
    {"IsTaxable", Logical},
    {"IncludeNotes", Logical},
    {"RemProt", Logical},
};

// A line item (REPAIRS.DB, CUSTOM.DB): where it is and how much of it.
inline constexpr SchemaField kItemMeasureFields[] = {
    {"Area", Long},
    {"Scope", Short},
    {"UserID", Long},
    {"Estimate", Long},
    {"LinkedToDatabase", Logical},
    {"RawUnits", Number},
    {"Waste", Number},
    {"Walls", Number},
    {"Height", Number},
    {"Quantity", Number},
    {"UOM", Alpha, 2},
};

// A line item's unit costs and its amounts.
inline constexpr SchemaField kItemCostFields[] = {
    {"UCLabor", Money},
    {"UCMaterial", Money},
    {"UCEquipment", Money},
    {"UCTotal", Money},
    {"RCV", Money},
    {"Depreciation", Money},
    {"DepreciationPercent", Number},
    {"ACV", Money},
    {"Salvage", Money},
    {"Payment", Money},
    {"Hours", Number},
    {"Mat_RCV", Money},
    {"Mat_DEP", Money},
    {"Mat_ACV", Money},
    {"Lab_RCV", Money},
    {"Lab_DEP", Money},
    {"Lab_ACV", Money},
    {"Equip_RCV", Money},
    {"Equip_DEP", Money},
    {"Equip_ACV", Money},
};

// A line item's trade, what prints of it, and where it came from in the cost database.
inline constexpr SchemaField kItemTradeFields[] = {
    {"Age", Number},
    {"Trade", Long},
    {"SubTrade", Long},
    {"UOMCode", Short},
    {"ApplyTax", Logical},
    {"Recoverable", Logical},
    {"PrintLM", Logical},
    {"PrintTextSpec", Logical},
    {"PrintGraphSpec", Logical},
    {"PrintNotes", Logical},
    {"LastTreeIndex", Long},
    {"DBUOM", Short},
    {"DBFloodID", Short},
    {"DBTrade", Long},
    {"DBSubtrade", Long},
    {"DBCrew", Alpha, 8},
};

// The cost database's crew and unit costs of a line item.
inline constexpr SchemaField kItemDbCostFields[] = {
    {"DBCrewRate", Money},
    {"DBCrewBurden", Number},
    {"DBCrewOP", Number},
    {"DBUCLabor", Money},
    {"DBUCEquipment", Money},
    {"DBUCMaterial", Money},
    {"DBUCUMH", Number},
};

// The cost database's quantities of a line item, its order and its article.
inline constexpr SchemaField kItemDbQuantityFields[] = {
    {"DBRawUnits", Number},
    {"DBWaste", Number},
    {"DBQuantity", Number},
    {"DBDepreciationPercent", Number},
    {"OrderPicked", Number},
    {"Source", Alpha, 50},
    {"Make", Alpha, 30},
    {"Model", Alpha, 30},
    {"Serial", Alpha, 30},
    {"STPercent", Number},
    {"STAmount", Money},
};

// What a later version added to the line items: the contents pricing, the sales tax split,
// the spending, the payment and the article's details; RepUniqueID is counted by the table.
inline constexpr SchemaField kItemTrackingFields[] = {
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
    {"RepUniqueID", Autoinc},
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
};

// An item of a fill-in form: what it is and how it is drawn.
inline constexpr SchemaField kFormItemDrawingFields[] = {
    {"ItemName", Alpha, 32},
    {"ParentIndex", Long},
    {"ItemType", Short},
    {"X1", Number},
    {"X2", Number},
    {"Y1", Number},
    {"Y2", Number},
    {"Color", Long, 0, {.defaultValue = "989265920"}},
    {"Font", Alpha, 32, {.defaultValue = "Arial"}},
    {"FontSize", Number, 0, {.defaultValue = "10"}},
    {"Bold", Logical, 0, {.defaultValue = "False"}},
    {"Italic", Logical, 0, {.defaultValue = "False"}},
    {"Underline", Logical, 0, {.defaultValue = "False"}},
    {"Strikeout", Logical, 0, {.defaultValue = "False"}},
    {"Justify", Short, 0, {.defaultValue = "0"}},
    {"PenStyle", Short, 0, {.defaultValue = "0"}},
    {"PenWidthInInches", Logical, 0, {.defaultValue = "False"}},
    {"PenWidth", Short, 0, {.defaultValue = "1"}},
    {"Prompt", Memo, 80},
    {"Text", Memo, 80},
    {"Description", Alpha, 80},
};

// An item of a fill-in form: its values.
inline constexpr SchemaField kFormItemValueFields[] = {
    {"Required", Logical, 0, {.defaultValue = "False"}},
    {"Logical1", Logical, 0, {.defaultValue = "False"}},
    {"Logical2", Logical, 0, {.defaultValue = "False"}},
    {"Logical3", Logical, 0, {.defaultValue = "False"}},
    {"Integer1", Long, 0, {.defaultValue = "0"}},
    {"Integer2", Long, 0, {.defaultValue = "0"}},
    {"Integer3", Long, 0, {.defaultValue = "0"}},
    {"Real1", Number, 0, {.defaultValue = "0"}},
    {"Real2", Number, 0, {.defaultValue = "0"}},
    {"Real3", Number, 0, {.defaultValue = "0"}},
};

// An item of a fill-in form: its subfields and whether it shows.
inline constexpr SchemaField kFormItemSubfieldFields[] = {
    {"Subfield00_07", Long, 0, {.defaultValue = "0"}},
    {"Subfield08_15", Long, 0, {.defaultValue = "0"}},
    {"Subfield16_23", Long, 0, {.defaultValue = "0"}},
    {"Subfield24_31", Long, 0, {.defaultValue = "0"}},
    {"Invisible", Logical, 0, {.defaultValue = "False"}},
    {"UseDefault", Logical, 0, {.defaultValue = "False"}},
};

// A building unit of a claim's valuation.
inline constexpr SchemaField kValuationUnitFields[] = {
    {"UniqueTransaction", Autoinc},
    {"ValuationID", Long},
    {"Description", Alpha, 24},
    {"IsMain", Logical},
    {"SQFT", Number},
    {"BuildingType", Short},
    {"ExteriorWall", Short},
    {"SlabOption", Short},
    {"WallHeight", Short},
    {"TownHouse", Logical},
    {"EndUnit", Logical},
    {"Modular", Logical},
    {"MathValid", Logical},
    {"AssembliesValid", Logical},
    {"BasementValid", Logical},
    {"ModelCode", Short},
};

// What a later version added to an estimate first: debris removal and the sales tax split.
inline constexpr SchemaField kEstimateDebrisFields[] = {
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
};

// A depreciation rate of a scope or trade, after the key of its table.
inline constexpr SchemaField kDepreciationRateFields[] = {
    {"ScopeOrTrade", Long},
    {"Subtrade", Long},
    {"ScreenName", Alpha, 30},
    {"Depreciation", Number},
    {"YearInc", Number},
    {"MaxDep", Number},
};

// A diagram, after its key field.
inline constexpr SchemaField kDiagramFields[] = {
    {"Description", Alpha, 24},
    {"Scale", Number},
    {"DiagramBlob", Binary},
    {"PicX", Number},
    {"PicY", Number},
    {"Zoom", Number},
};

} // namespace schemafields
