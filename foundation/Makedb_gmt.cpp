// The built-in layouts of the tables of a GMT folder (a "GMT.n" folder inside a cost
// database): the prices per item and scope (ITEMS.DB), crews and their make-up, hourly
// labour rates, location factors, and ID.DB that names the GMT (with a Parent field).
// A GMT folder also holds "pubs" and "locfacs5", which have no built-in layout.
//
// One definition per table: its fields in order (type, size, validity checks), then its
// indexes (the primary index first) with their index ids, then the table itself.

#include "foundation/Schemas.h"

namespace {

using enum orv::db::FieldType;
using enum SchemaIndexKind;

// ------------------------------------------------------------ CREWS.DB

constexpr SchemaField kCREWSFields[] = {
    {"Craftcode", Alpha, 8},
    {"CostPerManhour", Money},
    {"BaseCost", Money},
    {"BaseWithFringe", Money},
    {"BaseWithBurden", Money},
};
constexpr SchemaIndex kCREWSIndexes[] = {
    {"", {"Craftcode"}, Primary, 0},
};
constexpr TableSchema kCREWS{"CREWS.DB", kCREWSFields, kCREWSIndexes};

// ------------------------------------------------------------ HOURLY.DB

constexpr SchemaField kHOURLYFields[] = {
    {"LaborCode", Autoinc},
    {"Residential", Logical},
    {"Craft", Alpha, 30},
    {"Base", Money},
    {"TFringe", Money},
    {"InsuranceAndTaxes", Money},
    {"TotalHourly", Money},
    {"HourlyWithFringe", Money},
    {"HourlyWithBurden", Money},
    {"Book", Alpha, 24},
    {"DateOfEntry", Date},
};
constexpr SchemaIndex kHOURLYIndexes[] = {
    {"", {"LaborCode"}, Primary, 0},
};
constexpr TableSchema kHOURLY{"HOURLY.DB", kHOURLYFields, kHOURLYIndexes};

// ------------------------------------------------------------ ID.DB

constexpr SchemaField kIDFields[] = {
    {"Name", Alpha, 60},
    {"Type", Alpha, 16},
    {"Owner", Alpha, 16},
    {"Version", Number},
    {"Parent", Alpha, 60},
    {"ReadOnly", Logical},
};
constexpr TableSchema kID{"ID.DB", kIDFields, {}};

// ------------------------------------------------------------ ITEMS.DB

constexpr SchemaField kITEMSFields[] = {
    {"Unique", Long},
    {"Scope", Long},
    {"Trade", Short},
    {"Subtrade", Short},
    {"Material", Money},
    {"Equipment", Money},
    {"UMH", Number},
    {"Waste", Number},
    {"Crew", Alpha, 8},
    {"Tspec", Memo, 1},
    {"Item", Alpha, 16},
    {"Book", Alpha, 50},
    {"Page", Alpha, 8},
    {"Make", Alpha, 30},
    {"Model", Alpha, 30},
    {"FloodID", Short},
    {"Options", Short},
    {"FixMaterial", Logical},
    {"FixLabor", Logical},
    {"FixEquipment", Logical},
};
constexpr SchemaIndex kITEMSIndexes[] = {
    {"", {"Unique", "Scope"}, Primary, 0},
};
constexpr TableSchema kITEMS{"ITEMS.DB", kITEMSFields, kITEMSIndexes};

// ------------------------------------------------------------ LOCFACS.DB

constexpr SchemaField kLOCFACSFields[] = {
    {"UniqueTransaction", Autoinc},
    {"State", Alpha, 30},
    {"City", Alpha, 50},
    {"StateAbb", Alpha, 2},
    {"Material", Number},
    {"Labor", Number},
    {"Equipment", Number},
    {"Average", Number},
    {"Zip", Alpha, 5},
};
constexpr SchemaIndex kLOCFACSIndexes[] = {
    {"", {"UniqueTransaction", "State", "City"}, Primary, 0},
    {"byZip", {"Zip"}, CaseInsensitive, 257},
    {"By State", {"State"}, CaseInsensitive, 256},
};
constexpr TableSchema kLOCFACS{"LOCFACS.DB", kLOCFACSFields, kLOCFACSIndexes};

// ------------------------------------------------------------ SUBCREWS.DB

constexpr SchemaField kSUBCREWSFields[] = {
    {"UNIQUE", Autoinc},
    {"CREWCODE", Alpha, 8},
    {"QUANTITY", Number},
    {"CRAFTCODE", Long},
};
constexpr SchemaIndex kSUBCREWSIndexes[] = {
    {"", {"UNIQUE"}, Primary, 0},
};
constexpr TableSchema kSUBCREWS{"SUBCREWS.DB", kSUBCREWSFields, kSUBCREWSIndexes};

constexpr const TableSchema *kSchemas[] = {
    &kCREWS,
    &kHOURLY,
    &kID,
    &kITEMS,
    &kLOCFACS,
    &kSUBCREWS,
};

} // namespace

std::span<const TableSchema *const> gmtSchemas()
{
    return kSchemas;
}

void MakeGmtTable(orv::db::Table &table, bool force)
{
    makeTableFromSchema(SchemaGroup::Gmt, table, force);
}
