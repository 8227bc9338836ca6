// The built-in layouts of the tables of a cost-database folder: the item catalogue
// (REPS.DB) with its scopes, trades, subtrades, units of measure, graphics (GSPECS)
// and depreciation tables, and ID.DB that names the database (without a Parent field).
// The prices per item and scope, the crews and the location factors live in each GMT
// folder inside it (Makedb_gmt.cpp).
//
// One definition per table: its fields in order (type, size, validity checks), then its
// indexes (the primary index first) with their index ids, then the table itself. Fields
// that other tables hold too come from the shared lists of SchemaFields.h.

#include "foundation/SchemaFields.h"

namespace {

using enum orv::db::FieldType;
using enum SchemaIndexKind;
using namespace schemafields;

// ------------------------------------------------------------ DEPS.DB

constexpr auto kDEPSFields = join(SchemaField{"TableID", Long}, kDepreciationRateFields);
constexpr SchemaIndex kDEPSIndexes[] = {
    {"", {"TableID", "ScopeOrTrade", "Subtrade"}, Primary, 0},
};
constexpr TableSchema kDEPS{"DEPS.DB", kDEPSFields, kDEPSIndexes};

// ------------------------------------------------------------ DEPTABLE.DB

constexpr SchemaField kDEPTABLEFields[] = {
    {"TableID", Autoinc},
    {"TableName", Alpha, 40},
    {"ByScope", Logical},
    {"MaterialOnly", Logical},
    {"ByAge", Logical},
};
constexpr SchemaIndex kDEPTABLEIndexes[] = {
    {"", {"TableID"}, Primary, 0},
};
constexpr TableSchema kDEPTABLE{"DEPTABLE.DB", kDEPTABLEFields, kDEPTABLEIndexes};

// ------------------------------------------------------------ FLOOD.DB

constexpr SchemaField kFLOODFields[] = {
    {"FloodID", Long},
    {"Name", Alpha, 20},
};
constexpr SchemaIndex kFLOODIndexes[] = {
    {"", {"FloodID"}, Primary, 0},
};
constexpr TableSchema kFLOOD{"FLOOD.DB", kFLOODFields, kFLOODIndexes};

// ------------------------------------------------------------ GSPECS.DB

constexpr SchemaField kGSPECSFields[] = {
    {"UniqueTransaction", Autoinc},
    {"Description", Alpha, 24},
    {"ImageData", Binary},
    {"TakenBy", Alpha, 24},
    {"Date", Date},
    {"Comment", Memo, 1},
    {"ScalePicture", Logical},
};
constexpr SchemaIndex kGSPECSIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
    {"ByDescription", {"Description"}, CaseInsensitive, 256},
};
constexpr TableSchema kGSPECS{"GSPECS.DB", kGSPECSFields, kGSPECSIndexes};

// ------------------------------------------------------------ ID.DB

constexpr SchemaField kIDFields[] = {
    {"Name", Alpha, 60},
    {"Type", Alpha, 16},
    {"Owner", Alpha, 16},
    {"Version", Number},
    {"ReadOnly", Logical},
};
constexpr TableSchema kID{"ID.DB", kIDFields, {}};

// ------------------------------------------------------------ LSUBS.DB

constexpr SchemaField kLSUBSFields[] = {
    {"KeyLink", Long},
    {"Trade", Long},
    {"Subtrade", Long},
};
constexpr SchemaIndex kLSUBSIndexes[] = {
    {"", {"KeyLink", "Trade", "Subtrade"}, Primary, 0},
};
constexpr TableSchema kLSUBS{"LSUBS.DB", kLSUBSFields, kLSUBSIndexes};

// ------------------------------------------------------------ LTRADES.DB

constexpr SchemaField kLTRADESFields[] = {
    {"Unique", Autoinc},
    {"Name", Alpha, 20},
};
constexpr SchemaIndex kLTRADESIndexes[] = {
    {"", {"Unique"}, Primary, 0},
};
constexpr TableSchema kLTRADES{"LTRADES.DB", kLTRADESFields, kLTRADESIndexes};

// ------------------------------------------------------------ REPS.DB

constexpr SchemaField kREPSFields[] = {
    {"Order", Number},
    {"Unique", Long},
    {"Level", Short},
    {"Parent", Long},
    {"Name", Alpha, 30},
    {"UOM", Short},
    {"Scopes", Short},
    {"FloodID", Short},
    {"Options", Short},
    {"ORVANEUpdate", Date},
    {"GSpecID", Long},
    {"Title", Alpha, 30},
};
constexpr SchemaIndex kREPSIndexes[] = {
    {"", {"Order"}, Primary, 0},
    {"ByUnique", {"Unique"}, CaseInsensitive, 256},
};
constexpr TableSchema kREPS{"REPS.DB", kREPSFields, kREPSIndexes, 4096};

// ------------------------------------------------------------ SCOPES.DB

constexpr SchemaField kSCOPESFields[] = {
    {"ScopeIndex", Long},
    {"Description", Alpha, 20},
    {"Screen", Alpha, 20},
};
constexpr SchemaIndex kSCOPESIndexes[] = {
    {"", {"ScopeIndex"}, Primary, 0},
};
constexpr TableSchema kSCOPES{"SCOPES.DB", kSCOPESFields, kSCOPESIndexes};

// ------------------------------------------------------------ SUBTRADE.DB

constexpr SchemaField kSUBTRADEFields[] = {
    {"Trade", Long},
    {"Subtrade", Long},
    {"Name", Alpha, 40},
};
constexpr SchemaIndex kSUBTRADEIndexes[] = {
    {"", {"Trade", "Subtrade"}, Primary, 0},
};
constexpr TableSchema kSUBTRADE{"SUBTRADE.DB", kSUBTRADEFields, kSUBTRADEIndexes};

// ------------------------------------------------------------ TRADES.DB

constexpr SchemaField kTRADESFields[] = {
    {"Trade", Long},
    {"Name", Alpha, 40},
};
constexpr SchemaIndex kTRADESIndexes[] = {
    {"", {"Trade"}, Primary, 0},
};
constexpr TableSchema kTRADES{"TRADES.DB", kTRADESFields, kTRADESIndexes};

// ------------------------------------------------------------ UOM.DB

constexpr SchemaField kUOMFields[] = {
    {"Code", Long},
    {"Name", Alpha, 20},
    {"Label", Alpha, 2},
    {"ShowUser", Logical},
};
constexpr SchemaIndex kUOMIndexes[] = {
    {"", {"Code"}, Primary, 0},
};
constexpr TableSchema kUOM{"UOM.DB", kUOMFields, kUOMIndexes};

constexpr const TableSchema *kSchemas[] = {
    &kDEPS,
    &kDEPTABLE,
    &kFLOOD,
    &kGSPECS,
    &kID,
    &kLSUBS,
    &kLTRADES,
    &kREPS,
    &kSCOPES,
    &kSUBTRADE,
    &kTRADES,
    &kUOM,
};

} // namespace

std::span<const TableSchema *const> costDbSchemas()
{
    return kSchemas;
}

void MakeCostDbTable(orv::db::Table &table, bool force)
{
    makeTableFromSchema(SchemaGroup::CostDb, table, force);
}
