// The layouts of a valuation cost-data year. Each table lists the fields that the engine,
// the valuation screens and the worksheets read, and the key by which they search it; a
// delivered year may carry more columns, which are kept as they come.

#include "valuation/CostDataTables.h"

#include "platform/core/Errors.h"
#include "platform/db/TableOps.h"

#include <algorithm>

namespace {

using enum orv::db::FieldType;
using enum SchemaIndexKind;

// ---- building types and strategies

constexpr SchemaField kSTRUCCATFields[] = {{"CategoryIndex", Long}, {"Order", Long}, {"Description", Alpha, 96}};
// The primary key admits one row per category. The second index on Order lets the rows be walked
// in their Order sequence, whatever their CategoryIndex.
constexpr SchemaIndex kSTRUCCATIndexes[] = {{"", {"CategoryIndex"}, Primary, 0},
                                            {"Order", {"Order"}, CaseInsensitive, 256}};
constexpr TableSchema kSTRUCCAT{"STRUCCAT.DB", kSTRUCCATFields, kSTRUCCATIndexes};

// TypeIndex counts within a category, so a type is named by both numbers: the demonstration year
// has 1/1, 1/2 and 2/1, and the two types numbered 1 are different buildings.
constexpr SchemaField kSTRUTYPEFields[] = {
    {"CategoryIndex", Long}, {"TypeIndex", Long}, {"Order", Long}, {"Description", Alpha, 96}};
// CatOrder starts with CategoryIndex so that the types of one category stand together, sorted by
// Order inside it.
constexpr SchemaIndex kSTRUTYPEIndexes[] = {{"", {"CategoryIndex", "TypeIndex"}, Primary, 0},
                                            {"CatOrder", {"CategoryIndex", "Order"}, CaseInsensitive, 256}};
constexpr TableSchema kSTRUTYPE{"STRUTYPE.DB", kSTRUTYPEFields, kSTRUTYPEIndexes};

// There is no Order column here, unlike the category and type tables, so the key sequence by
// ClassIndex is the only one this layout offers.
constexpr SchemaField kSTRUCLASFields[] = {
    {"CategoryIndex", Long}, {"TypeIndex", Long}, {"ClassIndex", Long}, {"Description", Alpha, 96}};
constexpr SchemaIndex kSTRUCLASIndexes[] = {{"", {"CategoryIndex", "TypeIndex", "ClassIndex"}, Primary, 0}};
constexpr TableSchema kSTRUCLAS{"STRUCLAS.DB", kSTRUCLASFields, kSTRUCLASIndexes};

// One row per quality level holds the switches and percentages for a building class. The first
// three columns are called Category, Type and Class here, but CategoryIndex, TypeIndex and
// ClassIndex in the description tables above. Fields are looked up by these texts, so a misspelt
// name shows up only when the program runs.
constexpr SchemaField kSTCOSTR1Fields[] = {
    {"Category", Long},
    {"Type", Long},
    {"Class", Long},
    {"QualityLevel", Long},
    {"AreaIsPerUnit", Logical},
    {"UseUpperFloorTable", Logical},
    {"SecondFloorIncPct", Number},
    {"ThirdFloorIncPct", Number},
    {"AdditionalFloorIncPercent", Number},
    {"SmallIsLessThan_SqFt", Number},
    {"BaseWallHeight", Number},
    {"BaseWallHeightSmall", Number},
    {"OutOfMetroDecPct", Number},
    {"RepetitiveDecPct", Number},
    {"AreaOnSlabDecPct", Number},
    {"QualityIncPercent", Number},
    {"UseWallHgtTable", Logical},
    {"WallHeightAdjForUpperFl", Number},
};
// QualityLevel is part of the key, so a class needs a row for each level: four classes with five
// levels make 20 rows in the demonstration year.
constexpr SchemaIndex kSTCOSTR1Indexes[] = {{"", {"Category", "Type", "Class", "QualityLevel"}, Primary, 0}};
constexpr TableSchema kSTCOSTR1{"STCOSTR1.DB", kSTCOSTR1Fields, kSTCOSTR1Indexes};

// ---- location factors and states

constexpr SchemaField kSCITYMODFields[] = {
    {"State", Alpha, 2}, {"City", Alpha, 40}, {"Area Modification Factor", Number}};
// State comes first in the key because a city name alone is not unique across states.
constexpr SchemaIndex kSCITYMODIndexes[] = {{"", {"State", "City"}, Primary, 0}};
constexpr TableSchema kSCITYMOD{"SCITYMOD.DB", kSCITYMODFields, kSCITYMODIndexes};

// One row per three-digit zip prefix.
constexpr SchemaField kSZIPMODFields[] = {
    {"Zip", Alpha, 3}, {"State", Alpha, 2}, {"City", Alpha, 40}, {"Area Modification Factor", Number}};
// The zip prefix is the key, while state and city form only a second index, because several
// prefixes can belong to one city.
constexpr SchemaIndex kSZIPMODIndexes[] = {{"", {"Zip"}, Primary, 0},
                                           {"StateCity", {"State", "City"}, CaseInsensitive, 256}};
// The lower-case name is also the spelling a newly made file gets. Searches do not depend on it,
// since FindCostDataSchema passes both names through schemaKey.
constexpr TableSchema kSZIPMOD{"szipmod.db", kSZIPMODFields, kSZIPMODIndexes};

constexpr SchemaField kSTATESFields[] = {{"STATE", Alpha, 2}, {"Name", Alpha, 40}};
constexpr SchemaIndex kSTATESIndexes[] = {{"", {"STATE"}, Primary, 0}};
constexpr TableSchema kSTATES{"STATES.DB", kSTATESFields, kSTATESIndexes};

// ---- components

constexpr SchemaField kSTRUCOMPFields[] = {
    {"Category", Long}, {"Type", Long}, {"ComponentIndex", Long}, {"Description", Alpha, 41}};
// Class is not in the key, so all classes of a type share one list of components.
constexpr SchemaIndex kSTRUCOMPIndexes[] = {{"", {"Category", "Type", "ComponentIndex"}, Primary, 0}};
constexpr TableSchema kSTRUCOMP{"STRUCOMP.DB", kSTRUCOMPFields, kSTRUCOMPIndexes};

constexpr SchemaField kSTCMPRATFields[] = {
    {"Category", Long}, {"Type", Long}, {"ComponentIndex", Long}, {"QualityIndex", Long}, {"CostRatio", Number}};
// The ratio is kept per component and per quality, so a component's share of the cost may differ
// from one quality to the next.
constexpr SchemaIndex kSTCMPRATIndexes[] = {
    {"", {"Category", "Type", "ComponentIndex", "QualityIndex"}, Primary, 0}};
constexpr TableSchema kSTCMPRAT{"STCMPRAT.DB", kSTCMPRATFields, kSTCMPRATIndexes};

// Description is a Memo here and not an Alpha field as in the neighbouring tables, because it
// carries free text about a component at one quality.
constexpr SchemaField kSTRUQUALFields[] = {
    {"Category", Long}, {"Type", Long}, {"ComponentIndex", Long}, {"QualityIndex", Long}, {"Description", Memo, 240}};
constexpr SchemaIndex kSTRUQUALIndexes[] = {
    {"", {"Category", "Type", "ComponentIndex", "QualityIndex"}, Primary, 0}};
constexpr TableSchema kSTRUQUAL{"STRUQUAL.DB", kSTRUQUALFields, kSTRUQUALIndexes};

constexpr SchemaField kSTCOMPHDFields[] = {
    {"Category", Long}, {"Type", Long}, {"QualityIndex", Long}, {"Description", Alpha, 64}};
// This key has no component: a row describes a quality column as a whole for a category and type.
constexpr SchemaIndex kSTCOMPHDIndexes[] = {{"", {"Category", "Type", "QualityIndex"}, Primary, 0}};
constexpr TableSchema kSTCOMPHD{"STCOMPHD.DB", kSTCOMPHDFields, kSTCOMPHDIndexes};

constexpr SchemaField kSTQLDESCFields[] = {
    {"Category", Long}, {"Type", Long}, {"ClassIndex", Long}, {"QualityIndex", Long}, {"Description", Alpha, 64}};
// Unlike STCOMPHD.DB, the quality text here also depends on the class, so two classes of one type
// can name the same level differently.
constexpr SchemaIndex kSTQLDESCIndexes[] = {{"", {"Category", "Type", "ClassIndex", "QualityIndex"}, Primary, 0}};
constexpr TableSchema kSTQLDESC{"STQLDESC.DB", kSTQLDESCFields, kSTQLDESCIndexes};

// ---- depreciation

constexpr SchemaField kLIFEXP1Fields[] = {{"Category", Long},
                                          {"Type", Long},
                                          {"QualityIndex", Long},
                                          {"DepreciationIndex", Long},
                                          {"LifeExpectancy", Long}};
// A row gives the depreciation index and the life expectancy for a quality. Both are needed to go
// on to DEPTABLE.DB: in the demonstration year quality 3 gives index 1 and 55 years, and with an
// economic age of 15 the row 1/55/15 there holds 78 percent good.
constexpr SchemaIndex kLIFEXP1Indexes[] = {{"", {"Category", "Type", "QualityIndex"}, Primary, 0}};
constexpr TableSchema kLIFEXP1{"LIFEXP1.DB", kLIFEXP1Fields, kLIFEXP1Indexes};

// "CategoryIndex" holds the depreciation index of LIFEXP1.DB.
constexpr SchemaField kDEPTABLEFields[] = {
    {"CategoryIndex", Long}, {"LifeExpectancy", Long}, {"EconomicAge", Long}, {"PercentGood", Number}};
constexpr SchemaIndex kDEPTABLEIndexes[] = {{"", {"CategoryIndex", "LifeExpectancy", "EconomicAge"}, Primary, 0}};
constexpr TableSchema kDEPTABLE{"DEPTABLE.DB", kDEPTABLEFields, kDEPTABLEIndexes};

// ---- base costs and wall heights

constexpr SchemaField kCostGridFields[] = {
    {"Category", Long}, {"Type", Long}, {"Class", Long}, {"Area", Number}, {"QualityValue", Number}, {"Cost", Number}};
// Area and QualityValue are Number fields inside the key, so each row is one point of a grid. An
// area of 1850 has no row of its own when the grid has points at 1200 and 2000. The three tables
// below share this layout, and a change to it alters all of them.
constexpr SchemaIndex kCostGridIndexes[] = {{"", {"Category", "Type", "Class", "Area", "QualityValue"}, Primary, 0}};
constexpr TableSchema kSTRUCOST{"STRUCOST.DB", kCostGridFields, kCostGridIndexes};
constexpr TableSchema kSTRUCOS2{"STRUCOS2.DB", kCostGridFields, kCostGridIndexes};
constexpr TableSchema kSTWALHT2{"STWALHT2.DB", kCostGridFields, kCostGridIndexes};

constexpr SchemaField kSTWALHGTFields[] = {{"Category", Long}, {"Type", Long}, {"Area", Number}, {"Cost", Number}};
// Neither class nor quality is in this key, so the value varies by area alone within a category
// and type. STWALHT2.DB has the finer grid.
constexpr SchemaIndex kSTWALHGTIndexes[] = {{"", {"Category", "Type", "Area"}, Primary, 0}};
constexpr TableSchema kSTWALHGT{"STWALHGT.DB", kSTWALHGTFields, kSTWALHGTIndexes};

// ---- additions and built-ins

constexpr SchemaField kSTABGRPFields[] = {{"GroupIndex", Long}, {"Order", Long}, {"Description", Alpha, 64}};
constexpr SchemaIndex kSTABGRPIndexes[] = {{"", {"GroupIndex"}, Primary, 0},
                                           {"Order", {"Order"}, CaseInsensitive, 256}};
constexpr TableSchema kSTABGRP{"STABGRP.DB", kSTABGRPFields, kSTABGRPIndexes};

constexpr SchemaField kSTABITMFields[] = {
    {"GroupIndex", Long},        {"ItemIndex", Long},     {"Order", Long},
    {"Description", Alpha, 255}, {"FactorText", Alpha, 255}, {"Strategy", Alpha, 16},
    {"Initialization", Alpha, 16},
};
// ItemIndex counts within its group. GrpOrder keeps a group's items together, so Order values need
// to rise only inside a group.
constexpr SchemaIndex kSTABITMIndexes[] = {{"", {"GroupIndex", "ItemIndex"}, Primary, 0},
                                           {"GrpOrder", {"GroupIndex", "Order"}, CaseInsensitive, 256}};
constexpr TableSchema kSTABITM{"STABITM.DB", kSTABITMFields, kSTABITMIndexes};
// Extended items that stand for a group's STABITM.DB rows on the worksheets.
constexpr TableSchema kSTABMITM{"STABMITM.DB", kSTABITMFields, kSTABITMIndexes};

constexpr SchemaField kSTABCOSTFields[] = {
    {"GroupIndex", Long}, {"ItemIndex", Long}, {"Dim1", Number}, {"Dim2", Number}, {"Value", Number}};
// Each pair of Dim1 and Dim2 is one grid point of an item: three values on each axis make nine
// rows. An item that does not vary along an axis has a single value there.
constexpr SchemaIndex kSTABCOSTIndexes[] = {{"", {"GroupIndex", "ItemIndex", "Dim1", "Dim2"}, Primary, 0}};
constexpr TableSchema kSTABCOST{"STABCOST.DB", kSTABCOSTFields, kSTABCOSTIndexes};

// Whether a group holds additions (1) or built-ins (2) for a building category and type.
constexpr SchemaField kSTABTYPEFields[] = {
    {"Category", Long}, {"Type", Long}, {"GroupIndex", Long}, {"AddonBuiltinType", Short}};
// AddonBuiltinType stays outside the key, so a group is either additions or built-ins for a given
// category and type, not both.
constexpr SchemaIndex kSTABTYPEIndexes[] = {{"", {"Category", "Type", "GroupIndex"}, Primary, 0}};
constexpr TableSchema kSTABTYPE{"STABTYPE.DB", kSTABTYPEFields, kSTABTYPEIndexes};

// ---- trade breakdown

constexpr SchemaField kTradeIdxFields[] = {{"Category", Long}, {"Type", Long}, {"Class", Long}, {"TradeIndex", Long}};
// TradeIndex is a value and not part of the key, so several building classes can point to the same
// breakdown in TradeDat.db.
constexpr SchemaIndex kTradeIdxIndexes[] = {{"", {"Category", "Type", "Class"}, Primary, 0}};
constexpr TableSchema kTradeIdx{"TradeIdx.db", kTradeIdxFields, kTradeIdxIndexes};

constexpr SchemaField kTradeDatFields[] = {{"TradeIndex", Long},
                                           {"LineNumber", Long},
                                           {"TradeDescription", Alpha, 64},
                                           {"TradeSpecifier", Number},
                                           {"Fraction", Number}};
constexpr SchemaIndex kTradeDatIndexes[] = {{"", {"TradeIndex", "LineNumber"}, Primary, 0}};
constexpr TableSchema kTradeDat{"TradeDat.db", kTradeDatFields, kTradeDatIndexes};

// A new table must be entered here as well as defined above, or searching, making and taking in
// will not know it. Keep the name order, which the header promises to callers of CostDataSchemas.
// The search itself goes through the list from the start and does not rely on it.
constexpr const TableSchema *kAll[] = {
    &kDEPTABLE, &kLIFEXP1,  &kSCITYMOD, &kSTABCOST, &kSTABGRP,  &kSTABITM,  &kSTABMITM, &kSTABTYPE,
    &kSTATES,   &kSTCMPRAT, &kSTCOMPHD, &kSTCOSTR1, &kSTQLDESC, &kSTRUCCAT, &kSTRUCLAS, &kSTRUCOMP,
    &kSTRUCOS2, &kSTRUCOST, &kSTRUQUAL, &kSTRUTYPE, &kSTWALHGT, &kSTWALHT2, &kSZIPMOD,  &kTradeDat,
    &kTradeIdx,
};

} // namespace

// The span looks at a static array of pointers to static layouts, so callers may keep it and must
// free nothing.
std::span<const TableSchema *const> CostDataSchemas()
{
    return kAll;
}

const TableSchema *FindCostDataSchema(const QString &tableName)
{
    // Both the wanted name and each file name go through schemaKey, so they are compared in the
    // same form.
    const QString key = schemaKey(tableName);
    const auto it = std::find_if(std::begin(kAll), std::end(kAll),
                                 [&key](const TableSchema *s) { return schemaKey(QLatin1String(s->fileName)) == key; });
    return it == std::end(kAll) ? nullptr : *it;
}

orv::paradox::LayoutLookup CostDataLayouts()
{
    // The function captures nothing, so it may be kept after this call returns. An unknown name
    // gives nullopt and not an exception, which leaves it to the take-in to deal with a table that
    // has no layout.
    return [](const QString &fileName) -> std::optional<orv::db::TableDef> {
        if (const TableSchema *schema = FindCostDataSchema(fileName))
            return schema->tableDef();
        return std::nullopt;
    };
}

void MakeCostDataTable(const QString &folder, const QString &tableName)
{
    const TableSchema *schema = FindCostDataSchema(tableName);
    if (!schema)
        throw orv::EDatabaseError(QStringLiteral("No cost-data table is called ") + tableName);
    // The layout's own spelling of the file name is used and not the caller's, so asking for
    // "strucost" still makes STRUCOST.DB.
    orv::db::createTable(folder, QLatin1String(schema->fileName), schema->tableDef());
}

void TakeInCostData(const QString &folder)
{
    orv::paradox::takeInParadoxTables(folder, CostDataLayouts());
}
