// The built-in layouts of the claim tables (those of every claim folder and of the claim
// template "Empty"): the claim record, estimates, line items, documents, practice records
// and the building valuations.
//
// One definition per table: its fields in order (type, size, validity checks), then its
// indexes (the primary index first) with their index ids, then the table itself.

#include "foundation/Schemas.h"

namespace {

using enum orv::db::FieldType;
using enum SchemaIndexKind;

// ------------------------------------------------------------ ADDONS.DB

constexpr SchemaField kADDONSFields[] = {
    {"Sequence", Long},
    {"EstimateID", Long},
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
constexpr SchemaIndex kADDONSIndexes[] = {
    {"", {"Sequence"}, Primary, 0},
};
constexpr TableSchema kADDONS{"ADDONS.DB", kADDONSFields, kADDONSIndexes};

// ------------------------------------------------------------ ALECATS.DB

constexpr SchemaField kALECATSFields[] = {
    {"Catid", Long},
    {"Category", Alpha, 24},
};
constexpr TableSchema kALECATS{"ALECATS.DB", kALECATSFields, {}};

// ------------------------------------------------------------ ALEITEMS.DB

constexpr SchemaField kALEITEMSFields[] = {
    {"CatID", Long},
    {"EstID", Long},
    {"Title", Alpha, 50},
    {"Normal", Money},
    {"Actual", Money},
};
constexpr TableSchema kALEITEMS{"ALEITEMS.DB", kALEITEMSFields, {}};

// ------------------------------------------------------------ AREAS.DB

constexpr SchemaField kAREASFields[] = {
    {"UniqueTransaction", Long},
    {"OrderID", Long},
    {"ParentID", Long},
    {"Level", Long},
    {"PagePrefix", Long},
    {"IsGroup", Logical},
    {"IsRoof", Logical},
    {"IsBasement", Logical},
    {"IsElevated", Logical},
    {"Description", Alpha, 40},
    {"EstimateID", Long},
    {"HighestPicked", Number},
    {"HighestCustom", Long},
    {"LowerPerimeter", Number},
    {"UpperPerimeter", Number},
    {"FloorSQFT", Number},
    {"WallSQFT", Number},
    {"CeilingSQFT", Number},
    {"RoofingSquares", Number},
    {"RoofingWaste", Number},
    {"RCV", Money},
    {"Recoverable", Money},
    {"NonRecoverable", Money},
    {"ACV", Money},
    {"Mat_RCV", Money},
    {"Mat_REC", Money},
    {"Mat_NON", Money},
    {"Mat_ACV", Money},
    {"Lab_RCV", Money},
    {"Lab_REC", Money},
    {"Lab_NON", Money},
    {"Lab_ACV", Money},
    {"Equip_RCV", Money},
    {"Equip_REC", Money},
    {"Equip_NON", Money},
    {"Equip_ACV", Money},
    {"Payment", Money},
    {"Salvage", Money},
    {"Hours", Number},
    {"Length", Number},
    {"Width", Number},
    {"Height", Number},
    {"VaultHeight", Number},
    {"VaultLocation", Number},
    {"IsVaulted", Logical},
    {"Notes", Memo, 2},
    {"STAmount", Money},
    {"HighestSplit", Long},
};
constexpr SchemaIndex kAREASIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
    {"UserOrder", {"OrderID"}, CaseInsensitive, 256},
};
constexpr TableSchema kAREAS{"AREAS.DB", kAREASFields, kAREASIndexes};

// ------------------------------------------------------------ AUTOINCS.DB

constexpr SchemaField kAUTOINCSFields[] = {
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
constexpr TableSchema kAUTOINCS{"AUTOINCS.DB", kAUTOINCSFields, {}};

// ------------------------------------------------------------ BLKPHOTO.DB

constexpr SchemaField kBLKPHOTOFields[] = {
    {"Order", Number},
    {"UniqueTransaction", Long},
    {"Description", Alpha, 24},
    {"ImageData", Binary},
    {"TakenBy", Alpha, 24, {.defaultValue = "Adjuster"}},
    {"Date", Date},
    {"Comment", Memo, 1},
    {"ScalePicture", Logical, 0, {.defaultValue = "True"}},
};
constexpr SchemaIndex kBLKPHOTOIndexes[] = {
    {"", {"Order", "UniqueTransaction"}, Primary, 0},
};
constexpr TableSchema kBLKPHOTO{"BLKPHOTO.DB", kBLKPHOTOFields, kBLKPHOTOIndexes};

// ------------------------------------------------------------ BOOKS.DB

constexpr SchemaField kBOOKSFields[] = {
    {"UniqueTransaction", Long},
    {"Description", Alpha, 24},
    {"BookData", Memo, 1},
};
constexpr SchemaIndex kBOOKSIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
};
constexpr TableSchema kBOOKS{"BOOKS.DB", kBOOKSFields, kBOOKSIndexes};

// ------------------------------------------------------------ BOXES.DB

constexpr SchemaField kBOXESFields[] = {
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
constexpr TableSchema kBOXES{"BOXES.DB", kBOXESFields, {}};

// ------------------------------------------------------------ CLAIMS.DB

constexpr SchemaField kCLAIMSFields[] = {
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
constexpr TableSchema kCLAIMS{"CLAIMS.DB", kCLAIMSFields, {}};

// ------------------------------------------------------------ COVERAGE.DB

constexpr SchemaField kCOVERAGEFields[] = {
    {"UniqueTransaction", Autoinc},
    {"Parent", Long},
    {"Title", Alpha, 30},
    {"Description", Alpha, 30},
    {"LimitType", Long},
    {"LimitAmount", Money},
    {"LimitPercent", Number},
    {"LimitParent", Long},
    {"DeductibleType", Long},
    {"DeductibleAmount", Money},
    {"DeductiblePercent", Number},
    {"DeductibleParent", Long},
    {"LiveComputedFieldsBelow", Logical},
    {"ActualLimit", Money},
    {"ApplicableLimit", Money},
    {"ActualDeductible", Money},
    {"ApplicableDeductible", Money},
    {"InUse", Logical, 0, {.defaultValue = "False"}},
};
constexpr SchemaIndex kCOVERAGEIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
};
constexpr TableSchema kCOVERAGE{"COVERAGE.DB", kCOVERAGEFields, kCOVERAGEIndexes};

// ------------------------------------------------------------ DEPS.DB

constexpr SchemaField kDEPSFields[] = {
    {"EstimateID", Long},
    {"ScopeOrTrade", Long},
    {"Subtrade", Long},
    {"ScreenName", Alpha, 30},
    {"Depreciation", Number},
    {"YearInc", Number},
    {"MaxDep", Number},
};
constexpr SchemaIndex kDEPSIndexes[] = {
    {"", {"EstimateID", "ScopeOrTrade", "Subtrade"}, Primary, 0},
};
constexpr TableSchema kDEPS{"DEPS.DB", kDEPSFields, kDEPSIndexes};

// ------------------------------------------------------------ DIAGS.DB

constexpr SchemaField kDIAGSFields[] = {
    {"UniqueTransaction", Long},
    {"Description", Alpha, 24},
    {"Scale", Number},
    {"DiagramBlob", Binary},
    {"PicX", Number},
    {"PicY", Number},
    {"Zoom", Number},
    {"ItemCount", Alpha, 6},
    {"Orientation", Alpha, 10},
    {"Comment", Memo, 1},
    {"FontSize", Alpha, 3},
    {"FontColor", Alpha, 3},
    {"FontName", Alpha, 50},
    {"Calc", Memo, 1},
    {"Waste", Number, 0, {.defaultValue = "0"}},
    {"Fl/Sq", Logical, 0, {.defaultValue = "True"}},
    {"UOM", Logical},
    {"SToG", Logical},
};
constexpr SchemaIndex kDIAGSIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
};
constexpr TableSchema kDIAGS{"DIAGS.DB", kDIAGSFields, kDIAGSIndexes};

// ------------------------------------------------------------ ESTIMATE.DB

constexpr SchemaField kESTIMATEFields[] = {
    {"UniqueTransaction", Long},
    {"EstimateType", Long},
    {"Description", Alpha, 24},
    {"Notes", Memo, 2},
    {"Tnotes", Memo, 2},
    {"Coverage", Long},
    {"ApplyCoverage", Logical},
    {"DatabaseID", Long},
    {"GMTID", Long},
    {"DatabaseName", Alpha, 60},
    {"GMTName", Alpha, 60},
    {"DepTableID", Long},
    {"DepTableName", Alpha, 40},
    {"DepByScope", Logical},
    {"DepByAge", Logical},
    {"DepMatOnly", Logical},
    {"LFMaterial", Number},
    {"LFLabor", Number},
    {"LFEquipment", Number},
    {"LFBasis", Alpha, 24},
    {"RCV", Money},
    {"Recoverable", Money},
    {"Nonrecoverable", Money},
    {"ACV", Money},
    {"Mat_RCV", Money},
    {"Mat_REC", Money},
    {"Mat_NON", Money},
    {"Mat_ACV", Money},
    {"Lab_RCV", Money},
    {"Lab_REC", Money},
    {"Lab_NON", Money},
    {"Lab_ACV", Money},
    {"Equip_RCV", Money},
    {"Equip_REC", Money},
    {"Equip_NON", Money},
    {"Equip_ACV", Money},
    {"Payment", Money},
    {"Salvage", Money},
    {"Hours", Number},
    {"TypeOfRisk", Alpha, 40},
    {"Foundation", Alpha, 40},
    {"InteriorWall", Alpha, 40},
    {"ExteriorWall", Alpha, 40},
    {"Stories", Number},
    {"Rooms", Number},
    {"Baths", Number},
    {"YearBuilt", Long},
    {"Age", Number},
    {"EconomicAge", Number},
    {"Roof", Alpha, 20},
    {"RoofAge", Number},
    {"Basement", Alpha, 12},
    {"Elevated", Alpha, 12},
    {"MCA_RCV", Money},
    {"MCA_REC", Money},
    {"MCA_NON", Money},
    {"MCA_ACV", Money},
    {"IsOPCumulative", Logical},
    {"IsOPVariable", Logical},
    {"OPBasis", Long},
    {"O_Percent", Number},
    {"O_RCV", Money},
    {"O_REC", Money},
    {"O_NON", Money},
    {"O_ACV", Money},
    {"P_Percent", Number},
    {"P_RCV", Money},
    {"P_REC", Money},
    {"P_NON", Money},
    {"P_ACV", Money},
    {"ADD_RCV", Money},
    {"ADD_REC", Money},
    {"ADD_NON", Money},
    {"ADD_ACV", Money},
    {"ADDT_RCV", Money},
    {"ADDT_REC", Money},
    {"ADDT_NON", Money},
    {"ADDT_ACV", Money},
    {"ADDN_RCV", Money},
    {"ADDN_REC", Money},
    {"ADDN_NON", Money},
    {"ADDN_ACV", Money},
    {"ST_RCV", Money},
    {"ST_REC", Money},
    {"ST_NON", Money},
    {"ST_ACV", Money},
    {"VDescription1", Alpha, 24},
    {"VDescription2", Alpha, 24},
    {"VDescription3", Alpha, 24},
    {"VUser1", Logical},
    {"VUser2", Logical},
    {"VUser3", Logical},
    {"VID1", Long},
    {"VID2", Long},
    {"VID3", Long},
    {"VSQFT1", Number},
    {"VSQFT2", Number},
    {"VSQFT3", Number},
    {"VCost1", Money},
    {"VCost2", Money},
    {"VCost3", Money},
    {"VDep1", Money},
    {"VDep2", Money},
    {"VDep3", Money},
    {"VTotal1", Money},
    {"VTotal2", Money},
    {"VTotal3", Money},
    {"VRCV", Money},
    {"VDEP", Money},
    {"VACV", Money},
    {"EstUppRCV", Money},
    {"EstUppACV", Money},
    {"IncMat", Logical},
    {"IncLab", Logical},
    {"IncEquip", Logical},
    {"IncO", Logical},
    {"IncP", Logical},
    {"IncAddon", Logical},
    {"UseRate", Logical},
    {"SalesTaxRate", Number},
    {"UserRCV_ST", Money},
    {"UserACV_ST", Money},
    {"ORSalvage", Logical},
    {"UserSalvage", Money},
    {"WhyORSalvage", Memo, 1},
    {"ORDeductible", Logical},
    {"UserDeductible", Money},
    {"WhyORDeductible", Memo, 1},
    {"IncludeOP", Logical},
    {"IncludeBurden", Logical},
    {"InsuredIncome", Money},
    {"Residents", Long},
    {"CostOfRepairs", Money},
    {"TimeToRepair", Alpha, 30},
    {"TimeAgreedWith", Alpha, 30},
    {"MonthlyFRV", Money},
    {"FRVBasis", Alpha, 30},
    {"FRVSource", Alpha, 30},
    {"Coinsurance", Number},
    {"RCCApplies", Logical, 0, {.defaultValue = "False"}},
    {"ForceRCC", Logical, 0, {.defaultValue = "False"}},
    {"DefaultST", Number},
    {"STAmount", Money},
    {"WhyORsalestax", Memo, 1},
    {"ORst", Logical, 0, {.defaultValue = "False"}},
    {"UseOnForms", Logical},
    {"RemovalProtection", Money, 0, {.defaultValue = "0"}},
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
constexpr SchemaIndex kESTIMATEIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
};
constexpr TableSchema kESTIMATE{"ESTIMATE.DB", kESTIMATEFields, kESTIMATEIndexes, 16384};

// ------------------------------------------------------------ FORM.DB

constexpr SchemaField kFORMFields[] = {
    {"UniqueTransaction", Long},
    {"Description", Alpha, 36},
    {"TemplateId", Long},
    {"LockForm", Logical, 0, {.defaultValue = "False"}},
    {"HasWizard", Logical},
};
constexpr SchemaIndex kFORMIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
};
constexpr TableSchema kFORM{"FORM.DB", kFORMFields, kFORMIndexes};

// ------------------------------------------------------------ FORMEDIT.DB

constexpr SchemaField kFORMEDITFields[] = {
    {"ExternalDataName", Alpha, 32},
    {"ExternalDataText", Alpha, 255},
    {"ExternalDataTextOriginal", Alpha, 255},
};
constexpr TableSchema kFORMEDIT{"FORMEDIT.DB", kFORMEDITFields, {}};

// ------------------------------------------------------------ FORMITEM.DB

constexpr SchemaField kFORMITEMFields[] = {
    {"Index", Long},
    {"ItemIndex", Long},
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
    {"Required", Logical},
    {"Logical1", Logical},
    {"Logical2", Logical},
    {"Logical3", Logical},
    {"Integer1", Long},
    {"Integer2", Long},
    {"Integer3", Long},
    {"Real1", Number},
    {"Real2", Number},
    {"Real3", Number},
    {"Subfield00_07", Long, 0, {.defaultValue = "0"}},
    {"Subfield08_15", Long, 0, {.defaultValue = "0"}},
    {"Subfield16_23", Long, 0, {.defaultValue = "0"}},
    {"Subfield24_31", Long, 0, {.defaultValue = "0"}},
    {"Invisible", Logical, 0, {.defaultValue = "False"}},
    {"UseDefault", Logical, 0, {.defaultValue = "False"}},
    {"Default", Memo, 2},
};
constexpr SchemaIndex kFORMITEMIndexes[] = {
    {"", {"Index", "ItemIndex"}, Primary, 0},
};
constexpr TableSchema kFORMITEM{"FORMITEM.DB", kFORMITEMFields, kFORMITEMIndexes};

// ------------------------------------------------------------ IMAGE.DB

constexpr SchemaField kIMAGEFields[] = {
    {"UniqueTransaction", Long},
    {"Description", Alpha, 24},
    {"ImageData", Binary},
    {"TakenBy", Alpha, 24, {.defaultValue = "Adjuster"}},
    {"Date", Date},
    {"Comment", Memo, 1},
    {"ScalePicture", Logical, 0, {.defaultValue = "True"}},
};
constexpr SchemaIndex kIMAGEIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
};
constexpr TableSchema kIMAGE{"IMAGE.DB", kIMAGEFields, kIMAGEIndexes};

// ------------------------------------------------------------ INIDATA.DB

constexpr SchemaField kINIDATAFields[] = {
    {"Group", Alpha, 30},
    {"Item", Alpha, 30},
    {"Unique", Autoinc},
    {"Data", Alpha, 255},
};
constexpr SchemaIndex kINIDATAIndexes[] = {
    {"", {"Group", "Item", "Unique"}, Primary, 0},
};
constexpr TableSchema kINIDATA{"INIDATA.DB", kINIDATAFields, kINIDATAIndexes};

// ------------------------------------------------------------ LOCALPB.DB

constexpr SchemaField kLOCALPBFields[] = {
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
    {"Mortgagee", Logical},
    {"ContactID", Alpha, 30},
};
constexpr SchemaIndex kLOCALPBIndexes[] = {
    {"", {"Last Name", "First Name", "MI", "MTIndex"}, Primary, 0},
    {"Company Name", {"Company", "Branch", "Last Name", "First Name"}, CaseInsensitive, 257},
    {"LastName", {"Last Name", "First Name", "Company", "Branch"}, CaseInsensitive, 256},
};
constexpr TableSchema kLOCALPB{"LOCALPB.DB", kLOCALPBFields, kLOCALPBIndexes, 16384};

// ------------------------------------------------------------ MASTER.DB

constexpr SchemaField kMASTERFields[] = {
    {"ORDER", Long},
    {"TableName", Alpha, 12},
    {"TableDesc", Alpha, 26},
    {"ProcessLink", Alpha, 3},
    {"ProcessTag", Long},
    {"RunMode0", Logical},
    {"RunMode1", Logical},
    {"RunMode2", Logical},
    {"RunMode3", Logical},
    {"RunMode4", Logical},
    {"RunMode5", Logical},
    {"Version", Long},
    {"Revision", Long},
};
constexpr SchemaIndex kMASTERIndexes[] = {
    {"", {"ORDER"}, Primary, 0},
};
constexpr TableSchema kMASTER{"MASTER.DB", kMASTERFields, kMASTERIndexes};

// ------------------------------------------------------------ MTBILL.DB

constexpr SchemaField kMTBILLFields[] = {
    {"Index", Number},
    {"Invoiced", Money},
    {"Invoiced Date", Date},
    {"Owed", Money},
    {"Owed Date", Date},
    {"Paid", Money},
    {"Paid Date", Date},
};
constexpr TableSchema kMTBILL{"MTBILL.DB", kMTBILLFields, {}};

// ------------------------------------------------------------ MTDIARY.DB

constexpr SchemaField kMTDIARYFields[] = {
    {"Index", Autoinc},
    {"Due Date", Date},
    {"Start Day", Alpha, 15, {.defaultValue = "Manual"}},
    {"Number of Days", Number},
    {"Start Date", Date},
    {"Description", Memo, 1},
    {"Comments", Memo, 1},
    {"Completed", Logical, 0, {.defaultValue = "False"}},
    {"Completed Date", Date},
    {"SecIndex", Number},
};
constexpr SchemaIndex kMTDIARYIndexes[] = {
    {"", {"Index"}, Primary, 0},
    {"duedate", {"Due Date", "SecIndex"}, CaseInsensitive, 256},
};
constexpr TableSchema kMTDIARY{"MTDIARY.DB", kMTDIARYFields, kMTDIARYIndexes};

// ------------------------------------------------------------ MTINV.DB

constexpr SchemaField kMTINVFields[] = {
    {"Index", Autoinc},
    {"Invoice Date", Date},
    {"Total Hours", Number, 0, {.defaultValue = "0"}},
    {"Total Miles", Number, 0, {.defaultValue = "0"}},
    {"Total Photos", Number, 0, {.defaultValue = "0"}},
    {"Total Phone Bill", Money, 0, {.defaultValue = "0"}},
    {"Total Tolls", Money, 0, {.defaultValue = "0"}},
    {"Total Parking", Money, 0, {.defaultValue = "0"}},
    {"Total Reports", Money, 0, {.defaultValue = "0"}},
    {"Total Other", Money, 0, {.defaultValue = "0"}},
    {"Total Misc", Money},
    {"Schedule Sub Total", Money},
    {"Schedule Cost", Money, 0, {.defaultValue = "0"}},
    {"Time and Expense Cost", Money, 0, {.defaultValue = "0"}},
    {"Claim Amount", Money},
    {"Schedule Name", Alpha, 40},
    {"Misc1", Money},
    {"Misc2", Money},
    {"Misc3", Money},
    {"Misc4", Money},
    {"Misc5", Money},
    {"Misc Desc1", Alpha, 40},
    {"Misc Desc2", Alpha, 40},
    {"Misc Desc3", Alpha, 40},
    {"Misc Desc4", Alpha, 40},
    {"Misc Desc5", Alpha, 40},
    {"Comment", Memo, 1},
    {"Commision", Number},
    {"Hourly", Money},
    {"Photo", Money},
    {"Mileage", Money},
    {"TandE Boolean", Logical, 0, {.defaultValue = "True"}},
    {"Include in Notes", Logical, 0, {.defaultValue = "True"}},
    {"Retainage", Number},
    {"Expense", Number},
    {"To", Alpha, 20},
    {"From", Alpha, 20},
};
constexpr SchemaIndex kMTINVIndexes[] = {
    {"", {"Index"}, Primary, 0},
};
constexpr TableSchema kMTINV{"MTINV.DB", kMTINVFields, kMTINVIndexes};

// ------------------------------------------------------------ MTJOBCST.DB

constexpr SchemaField kMTJOBCSTFields[] = {
    {"EstimateID", Long},
    {"Trade", Long},
    {"Subtrade", Long},
    {"ScreenName", Alpha, 30},
    {"ActualCost", Money, 0, {.minValue = "0", .defaultValue = "0"}},
    {"EstimatedCost", Money, 0, {.minValue = "0", .defaultValue = "0"}},
};
constexpr SchemaIndex kMTJOBCSTIndexes[] = {
    {"", {"EstimateID", "Trade", "Subtrade"}, Primary, 0},
};
constexpr TableSchema kMTJOBCST{"MTJOBCST.DB", kMTJOBCSTFields, kMTJOBCSTIndexes};

// ------------------------------------------------------------ MTTS.DB

constexpr SchemaField kMTTSFields[] = {
    {"MTIndex", Autoinc},
    {"Date", Date},
    {"Description", Memo, 1},
    {"Comments", Memo, 1},
    {"Print in Notes", Logical, 0, {.defaultValue = "True"}},
    {"Activity by", Alpha, 15, {.defaultValue = "Adjuster"}},
    {"Hours", Number, 0, {.defaultValue = "0"}},
    {"Miles", Number, 0, {.defaultValue = "0"}},
    {"Photos", Number, 0, {.defaultValue = "0"}},
    {"Phone", Money, 0, {.defaultValue = "0"}},
    {"Tolls", Money, 0, {.defaultValue = "0"}},
    {"Parking", Money, 0, {.defaultValue = "0"}},
    {"Official Reports", Money, 0, {.defaultValue = "0"}},
    {"Other", Money, 0, {.defaultValue = "0"}},
    {"Total cost", Money, 0, {.defaultValue = "0"}},
    {"Paid", Logical, 0, {.defaultValue = "False"}},
    {"Billable", Logical, 0, {.defaultValue = "True"}},
    {"SecIndex", Number},
};
constexpr SchemaIndex kMTTSIndexes[] = {
    {"", {"MTIndex"}, Primary, 0},
    {"MtDate", {"Date", "SecIndex"}, CaseInsensitive, 256},
};
constexpr TableSchema kMTTS{"MTTS.DB", kMTTSFields, kMTTSIndexes};

// ------------------------------------------------------------ REPAIRS.DB

constexpr SchemaField kREPAIRSFields[] = {
    {"Unique", Long},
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
    {"Name", Memo, 34},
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
    {"Notes", Memo, 1},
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
    {"DBCrewRate", Money, 0, {.defaultValue = "0"}},
    {"DBCrewBurden", Number},
    {"DBCrewOP", Number},
    {"DBUCLabor", Money, 0, {.defaultValue = "0"}},
    {"DBUCEquipment", Money, 0, {.defaultValue = "0"}},
    {"DBUCMaterial", Money, 0, {.defaultValue = "0"}},
    {"DBUCUMH", Number, 0, {.defaultValue = "0"}},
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
    {"OrvUCCost", Money},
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
constexpr SchemaIndex kREPAIRSIndexes[] = {
    {"", {"Unique", "Area", "Scope"}, Primary, 0},
    {"TradeOrder", {"Area", "Trade", "SubTrade", "Unique", "Scope"}, CaseInsensitive, 258},
    {"UserOrder", {"Area", "OrderPicked", "Scope", "Unique"}, CaseInsensitive, 257},
    {"ScreenOrder", {"Area", "LastTreeIndex", "Scope"}, CaseInsensitive, 256},
};
constexpr TableSchema kREPAIRS{"REPAIRS.DB", kREPAIRSFields, kREPAIRSIndexes};

// ------------------------------------------------------------ REPORT.DB

constexpr SchemaField kREPORTFields[] = {
    {"UniqueTransaction", Long},
    {"Description", Alpha, 24},
    {"Report", Binary},
    {"StandardReportNumber", Short, 0, {.defaultValue = "0"}},
    {"ORVANE Standard Header", Logical, 0, {.defaultValue = "False"}},
    {"New Report", Logical, 0, {.defaultValue = "True"}},
    {"Pw", Number},
    {"Ph", Number},
    {"Lm", Number},
    {"Rm", Number},
    {"Tm", Number},
    {"Bm", Number},
};
constexpr SchemaIndex kREPORTIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
};
constexpr TableSchema kREPORT{"REPORT.DB", kREPORTFields, kREPORTIndexes};

// ------------------------------------------------------------ ROOFS.DB

constexpr SchemaField kROOFSFields[] = {
    {"Sequence", Long},
    {"OrderID", Long},
    {"ParentID", Long},
    {"Level", Long},
    {"Description", Alpha, 40},
    {"Area", Long},
    {"SectionType", Long},
    {"M1", Number},
    {"M2", Number},
    {"M3", Number},
    {"M4", Number},
    {"M5", Number},
    {"M6", Number},
    {"IsVaulted", Logical},
    {"RoofingSquares", Number},
};
constexpr SchemaIndex kROOFSIndexes[] = {
    {"", {"Sequence"}, Primary, 0},
    {"ByArea", {"Area"}, CaseInsensitive, 257},
    {"ByOrder", {"OrderID"}, CaseInsensitive, 256},
};
constexpr TableSchema kROOFS{"ROOFS.DB", kROOFSFields, kROOFSIndexes};

// ------------------------------------------------------------ SOL.DB

constexpr SchemaField kSOLFields[] = {
    {"EstimateType", Long},
    {"CoverageAmount", Money},
    {"CoverageDeductible", Money},
    {"Replacement", Alpha, 20},
    {"Vrcv", Money},
    {"Vdep", Money},
    {"Vacv", Money},
    {"Rcv", Money},
    {"Dep", Money},
    {"Acv", Money},
    {"Rec", Money},
    {"Non", Money},
    {"Salvage", Money},
    {"Remprot", Money},
    {"Payable", Money},
    {"Excess", Money},
    {"Advance1", Money},
    {"Advance2", Money},
    {"AdvanceD1", Date},
    {"AdvanceD2", Date},
    {"PayableNow", Money},
    {"PrintThisPage", Logical},
    {"CNotes", Memo, 2},
    {"VNotes", Memo, 2},
    {"ENotes", Memo, 2},
};
constexpr TableSchema kSOL{"SOL.DB", kSOLFields, {}};

// ------------------------------------------------------------ TRADES.DB

constexpr SchemaField kTRADESFields[] = {
    {"EstimateID", Long},
    {"Trade", Long},
    {"Subtrade", Long},
    {"RCV", Money},
    {"Recoverable", Money},
    {"Nonrecoverable", Money},
    {"ACV", Money},
    {"Mat_RCV", Money},
    {"Mat_REC", Money},
    {"Mat_NON", Money},
    {"Mat_ACV", Money},
    {"Lab_RCV", Money},
    {"Lab_REC", Money},
    {"Lab_NON", Money},
    {"Lab_ACV", Money},
    {"Equip_RCV", Money},
    {"Equip_REC", Money},
    {"Equip_NON", Money},
    {"Equip_ACV", Money},
    {"Payment", Money},
    {"Salvage", Money},
    {"Hours", Number},
    {"IsExcluded", Logical},
    {"ApplyMinCharge", Logical},
    {"MinChargeAdj", Money},
};
constexpr SchemaIndex kTRADESIndexes[] = {
    {"", {"EstimateID", "Trade", "Subtrade"}, Primary, 0},
};
constexpr TableSchema kTRADES{"TRADES.DB", kTRADESFields, kTRADESIndexes};

// ------------------------------------------------------------ I2VSECTS.DB

constexpr SchemaField kI2VSECTSFields[] = {
    {"SectionID", Long},
    {"ValuationID", Long},
    {"Description", Alpha, 32},
    {"Section", Short},
    {"SQFT", Number},
    {"BuildingType", Short},
    {"Siding", Short},
    {"Stucco %", Number},
    {"Plywood %", Number},
    {"Aluminum %", Number},
    {"Vinyl %", Number},
    {"Wood Boards %", Number},
    {"Wood Shingles %", Number},
    {"Brick Veneer %", Number},
    {"Stone Veneer %", Number},
    {"Roofing", Short},
    {"Roll %", Number},
    {"Preformed Metal %", Number},
    {"Clay Tile %", Number},
    {"Asphalt Shingles %", Number},
    {"Laminated Shingles %", Number},
    {"Slate %", Number},
    {"Wood Shingles/Shakes %", Number},
    {"Concrete Tiles %", Number},
    {"Copper %", Number},
    {"Flooring", Short},
    {"Asphalt Tiles %", Number},
    {"Sheet Vinyl %", Number},
    {"Vinyl Tiles %", Number},
    {"Nylon Carpet %", Number},
    {"Nylon Carpet Over Wood %", Number},
    {"Wool Carpet Over Wood %", Number},
    {"Ceramic Tile %", Number},
    {"Wool Carpet %", Number},
    {"Wood %", Number},
    {"Olefin Carpet %", Number},
    {"BasementOption", Short},
    {"Concrete Slab %", Number},
    {"Unfinished Basement %", Number},
    {"Finished Basement %", Number},
    {"Crawlspace with slab %", Number},
    {"Crawlspace without slab %", Number},
    {"Pier Foundation %", Number},
    {"WallHeight", Number, 0, {.defaultValue = "8"}},
    {"TownHouse", Logical, 0, {.defaultValue = "False"}},
    {"EndUnit", Logical, 0, {.defaultValue = "False"}},
    {"Modular", Logical, 0, {.defaultValue = "False"}},
    {"MathValid", Logical},
    {"AssembliesValid", Logical},
    {"GroundArea", Number},
    {"Perimeter", Number},
    {"Bldg_r_idoor", Number},
    {"Bldg_r_edoor", Number},
    {"Bldg_r_part", Number},
    {"Bldg_s_factor", Number},
    {"Building_factor", Number},
    {"Window_area", Number},
    {"Bldg_f_height", Number},
    {"Quality_level_op_factor", Number},
};
constexpr SchemaIndex kI2VSECTSIndexes[] = {
    {"", {"SectionID"}, Primary, 0},
    {"ValuationIndex", {"ValuationID", "SectionID"}, CaseInsensitive, 256},
};
constexpr TableSchema kI2VSECTS{"I2VSECTS.DB", kI2VSECTSFields, kI2VSECTSIndexes};

// ------------------------------------------------------------ I2VUNITS.DB

constexpr SchemaField kI2VUNITSFields[] = {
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
constexpr SchemaIndex kI2VUNITSIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
    {"ValuationIndex", {"ValuationID", "UniqueTransaction"}, CaseInsensitive, 256},
};
constexpr TableSchema kI2VUNITS{"I2VUNITS.DB", kI2VUNITSFields, kI2VUNITSIndexes};

// ------------------------------------------------------------ MASSM1.DB

constexpr SchemaField kMASSM1Fields[] = {
    {"ValuationId", Long},
    {"SectionId", Long},
    {"DivisionCode", Short},
    {"SubdivisionCode", Short},
    {"Assembly_num", Alpha, 10},
    {"SF_Start_Range", Number},
    {"SF_End_Range", Number},
    {"Assembly_desc", Alpha, 75},
    {"GroupCode", Long},
    {"Material_cost", Money},
    {"Install_cost", Money},
    {"Material_cost_per_sf", Money},
    {"Install_cost_per_sf", Money},
    {"Total_cost", Money},
    {"Total_cost_per_sf", Money},
    {"Assembly_pct", Number},
    {"Section_Area", Number},
    {"Override", Logical, 0, {.defaultValue = "False"}},
    {"Material_cost_ovr", Money},
    {"Material_cost_per_sf_ovr", Money},
    {"Install_cost_ovr", Money},
    {"Install_cost_per_sf_ovr", Money},
    {"Total_cost_ovr", Money},
    {"Total_cost_per_sf_ovr", Money},
    {"Factor", Number},
    {"Unit", Alpha, 3},
    {"Assembly_mat_cost_op_c", Money},
    {"Assembly_inst_cost_op_c", Money},
    {"ReplaceCode", Short, 0, {.defaultValue = "0"}},
};
constexpr SchemaIndex kMASSM1Indexes[] = {
    {"", {"ValuationId", "SectionId", "DivisionCode", "SubdivisionCode", "Assembly_num", "SF_Start_Range", "SF_End_Range"}, Primary, 0},
    {"ValuationDivision", {"ValuationId", "DivisionCode", "SectionId"}, CaseInsensitive, 257},
    {"GroupIndex", {"ValuationId", "SectionId", "DivisionCode", "SubdivisionCode", "GroupCode"}, CaseInsensitive, 256},
};
constexpr TableSchema kMASSM1{"MASSM1.DB", kMASSM1Fields, kMASSM1Indexes};

// ------------------------------------------------------------ MVALUE.DB

constexpr SchemaField kMVALUEFields[] = {
    {"UniqueTransaction", Long},
    {"Description", Alpha, 24},
    {"QualityIndex", Short, 0, {.defaultValue = "0"}},
    {"Stucco %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Plywood %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Aluminum %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Vinyl %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Wood Boards %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Wood Shingles %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Brick Veneer %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Stone Veneer %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Concrete Slab %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Unfinished Basement %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Finished Basement %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Crawlspace with slab %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Crawlspace without slab %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Pier Foundation %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Town House", Logical, 0, {.defaultValue = "False"}},
    {"End Unit", Logical, 0, {.defaultValue = "False"}},
    {"Modular", Logical, 0, {.defaultValue = "False"}},
    {"Roll %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Preformed Metal %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Clay Tile %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Asphalt Shingles %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Laminated Shingles %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Slate %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Wood Shingles/Shakes %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Concrete Tiles %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Copper %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Sheet Vinyl %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Vinyl Tiles %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Asphalt Tiles %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Nylon Carpet %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Nylon Carpet Over Wood %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Wool Carpet Over Wood %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Ceramic Tile %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Wool Carpet %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Wood %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Olefin Carpet %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"HVAC", Short, 0, {.defaultValue = "-1"}},
    {"Full Baths", Short},
    {"Half Baths", Short},
    {"Master Baths", Short},
    {"DataYear", Alpha, 12},
    {"Property Street", Memo, 64},
    {"Property City", Alpha, 32},
    {"Property State", Alpha, 2},
    {"Property Zip", Alpha, 10},
};
constexpr SchemaIndex kMVALUEIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
    {"ByDescription", {"Description"}, CaseInsensitive, 256},
};
constexpr TableSchema kMVALUE{"MVALUE.DB", kMVALUEFields, kMVALUEIndexes, 4096};

// ------------------------------------------------------------ RPTXXX01.DB

constexpr SchemaField kRPTXXX01Fields[] = {
    {"Description", Memo, 240},
    {"Cost", Money},
};
constexpr TableSchema kRPTXXX01{"RPTXXX01.DB", kRPTXXX01Fields, {}};

// ------------------------------------------------------------ SELECT.DB

constexpr SchemaField kSELECTFields[] = {
    {"ValuationId", Long},
    {"SectionId", Long},
    {"DivisionCode", Short},
    {"SubdivisionCode", Short},
    {"SubdivisionDesc", Alpha, 60},
    {"SelectionCode", Long},
    {"QtySuppress", Logical},
    {"PctSuppress", Logical},
    {"Qty", Long, 0, {.defaultValue = "0"}},
    {"Pct", Number, 0, {.defaultValue = "0"}},
    {"Changed", Logical, 0, {.defaultValue = "True"}},
    {"Original Qty", Long},
    {"Original Pct", Number},
    {"Custom", Logical, 0, {.defaultValue = "False"}},
};
constexpr SchemaIndex kSELECTIndexes[] = {
    {"", {"ValuationId", "SectionId", "DivisionCode", "SubdivisionCode"}, Primary, 0},
    {"SelectionIndex", {"ValuationId", "SectionId", "DivisionCode", "SelectionCode", "SubdivisionCode"}, CaseInsensitive, 256},
};
constexpr TableSchema kSELECT{"SELECT.DB", kSELECTFields, kSELECTIndexes};

// ------------------------------------------------------------ SFLOOR.DB

constexpr SchemaField kSFLOORFields[] = {
    {"UniqueIdentifier", Long},
    {"FloorNumber", Long},
    {"FloorArea", Number, 0, {.defaultValue = "0"}},
};
constexpr SchemaIndex kSFLOORIndexes[] = {
    {"", {"UniqueIdentifier", "FloorNumber"}, Primary, 0},
};
constexpr TableSchema kSFLOOR{"SFLOOR.DB", kSFLOORFields, kSFLOORIndexes};

// ------------------------------------------------------------ SMADDIN.DB

constexpr SchemaField kSMADDINFields[] = {
    {"Valuationid", Long},
    {"UniqueIdentifier", Autoinc},
    {"Description", Alpha, 75},
    {"Unit", Alpha, 4},
    {"Quantity", Number},
    {"Cost_econ", Money},
    {"Cost_ave", Money},
    {"Cost_cust", Money},
    {"Cost_lux", Money},
    {"Calc_Cost", Money, 0, {.defaultValue = "0"}},
    {"Override_cost", Money, 0, {.defaultValue = "0"}},
    {"Use_override", Logical, 0, {.defaultValue = "False"}},
    {"Cost", Money, 0, {.defaultValue = "0"}},
};
constexpr SchemaIndex kSMADDINIndexes[] = {
    {"", {"Valuationid", "UniqueIdentifier"}, Primary, 0},
};
constexpr TableSchema kSMADDIN{"SMADDIN.DB", kSMADDINFields, kSMADDINIndexes};

// ------------------------------------------------------------ SMALTERN.DB

constexpr SchemaField kSMALTERNFields[] = {
    {"Valuationid", Long},
    {"UniqueIdentifier", Autoinc},
    {"Description", Alpha, 75},
    {"Unit", Alpha, 4},
    {"Quantity", Number},
    {"Cost_econ", Money},
    {"Cost_ave", Money},
    {"Cost_cust", Money},
    {"Cost_lux", Money},
    {"Calc_Cost", Money, 0, {.defaultValue = "0"}},
    {"Override_cost", Money, 0, {.defaultValue = "0"}},
    {"Use_override", Logical, 0, {.defaultValue = "False"}},
    {"Cost", Money, 0, {.defaultValue = "0"}},
};
constexpr SchemaIndex kSMALTERNIndexes[] = {
    {"", {"Valuationid", "UniqueIdentifier"}, Primary, 0},
};
constexpr TableSchema kSMALTERN{"SMALTERN.DB", kSMALTERNFields, kSMALTERNIndexes};

// ------------------------------------------------------------ SMASSM.DB

constexpr SchemaField kSMASSMFields[] = {
    {"Assembly_num", Alpha, 10},
    {"Unit", Alpha, 2},
    {"ValuationId", Long},
    {"UnitsId", Long},
    {"Quantity", Number},
    {"Assembly_mat_cost", Money},
    {"Assembly_inst_cost", Money},
    {"Assembly_mat_cost_sf", Money},
    {"Assembly_inst_cost_sf", Money},
    {"Assembly_desc", Alpha, 75},
};
constexpr SchemaIndex kSMASSMIndexes[] = {
    {"", {"Assembly_num", "Unit"}, Primary, 0},
};
constexpr TableSchema kSMASSM{"SMASSM.DB", kSMASSMFields, kSMASSMIndexes};

// ------------------------------------------------------------ SMBLTIN.DB

constexpr SchemaField kSMBLTINFields[] = {
    {"Valuationid", Long},
    {"UniqueIdentifier", Autoinc},
    {"Description", Alpha, 75},
    {"Unit", Alpha, 4},
    {"Quantity", Number},
    {"Cost_econ", Money},
    {"Cost_ave", Money},
    {"Cost_cust", Money},
    {"Cost_lux", Money},
    {"Calc_Cost", Money, 0, {.defaultValue = "0"}},
    {"Override_cost", Money, 0, {.defaultValue = "0"}},
    {"Use_override", Logical, 0, {.defaultValue = "False"}},
    {"Cost", Money, 0, {.defaultValue = "0"}},
};
constexpr SchemaIndex kSMBLTINIndexes[] = {
    {"", {"Valuationid", "UniqueIdentifier"}, Primary, 0},
};
constexpr TableSchema kSMBLTIN{"SMBLTIN.DB", kSMBLTINFields, kSMBLTINIndexes};

// ------------------------------------------------------------ SMUSRDEF.DB

constexpr SchemaField kSMUSRDEFFields[] = {
    {"Valuationid", Long},
    {"UniqueIdentifier", Autoinc},
    {"Description", Alpha, 75},
    {"Quantity", Number, 0, {.defaultValue = "1"}},
    {"Cost", Money, 0, {.defaultValue = "0"}},
};
constexpr SchemaIndex kSMUSRDEFIndexes[] = {
    {"", {"Valuationid", "UniqueIdentifier"}, Primary, 0},
};
constexpr TableSchema kSMUSRDEF{"SMUSRDEF.DB", kSMUSRDEFFields, kSMUSRDEFIndexes};

// ------------------------------------------------------------ SMVALU.DB

constexpr SchemaField kSMVALUFields[] = {
    {"ValuationId", Long},
    {"UnitsId", Long},
    {"Component_num", Alpha, 2},
    {"Assembly_num", Alpha, 8},
    {"Unit", Alpha, 2},
    {"IsBasement", Logical, 0, {.defaultValue = "False"}},
    {"Quantity", Number},
    {"Window_area", Number},
    {"Assembly_mat_cost_op", Money, 0, {.defaultValue = "0"}},
    {"Assembly_inst_cost_op", Money, 0, {.defaultValue = "0"}},
    {"Assembly_mat_cost_sf", Money, 0, {.defaultValue = "0"}},
    {"Assembly_inst_cost_sf", Money, 0, {.defaultValue = "0"}},
    {"Assembly_mat_cost", Money, 0, {.defaultValue = "0"}},
    {"Assembly_inst_cost", Money, 0, {.defaultValue = "0"}},
    {"Assembly_mat_row_factor", Number, 0, {.defaultValue = "0"}},
    {"Assembly_inst_row_factor", Number, 0, {.defaultValue = "0"}},
    {"Assembly_mat_op", Money, 0, {.defaultValue = "0"}},
    {"Assembly_inst_op", Money, 0, {.defaultValue = "0"}},
    {"Assembly_mat_spec_line", Money, 0, {.defaultValue = "0"}},
    {"Assembly_inst_spec_line", Money, 0, {.defaultValue = "0"}},
    {"Assembly_mat_calc_cost", Money, 0, {.defaultValue = "0"}},
    {"Assembly_inst_calc_cost", Money, 0, {.defaultValue = "0"}},
    {"Assembly_use_overrides", Logical, 0, {.defaultValue = "False"}},
    {"Assembly_mat_over_cost", Money, 0, {.defaultValue = "0"}},
    {"Assembly_inst_over_cost", Money, 0, {.defaultValue = "0"}},
    {"Assembly_mat_net_cost", Money, 0, {.defaultValue = "0"}},
    {"Assembly_inst_net_cost", Money, 0, {.defaultValue = "0"}},
    {"Assembly_desc", Alpha, 75},
    {"Assembly_type_desc", Alpha, 35},
};
constexpr SchemaIndex kSMVALUIndexes[] = {
    {"", {"ValuationId", "UnitsId", "Component_num", "Assembly_num", "Unit"}, Primary, 0},
};
constexpr TableSchema kSMVALU{"SMVALU.DB", kSMVALUFields, kSMVALUIndexes};

// ------------------------------------------------------------ SROOMS.DB

constexpr SchemaField kSROOMSFields[] = {
    {"UniqueId", Long},
    {"RoomName", Alpha, 16},
    {"Width", Number},
    {"Length", Number},
};
constexpr SchemaIndex kSROOMSIndexes[] = {
    {"", {"UniqueId", "RoomName"}, Primary, 0},
};
constexpr TableSchema kSROOMS{"SROOMS.DB", kSROOMSFields, kSROOMSIndexes};

// ------------------------------------------------------------ STADDON.DB

constexpr SchemaField kSTADDONFields[] = {
    {"DBKey", Long},
    {"AddonBuiltinType", Short},
    {"UniqueIndex", Autoinc},
    {"InverseIndex", Long},
    {"GroupIndex", Long},
    {"ItemIndex", Long},
    {"Description", Alpha, 255},
    {"Quantity", Number},
    {"Dim1", Number},
    {"Dim2", Number},
    {"CalcCost", Money},
    {"OverrideCost", Money},
    {"UnitCost", Money},
    {"TotalCost", Money},
    {"Override", Logical, 0, {.defaultValue = "False"}},
};
constexpr SchemaIndex kSTADDONIndexes[] = {
    {"", {"DBKey", "AddonBuiltinType", "UniqueIndex"}, Primary, 0},
    {"Inverse", {"DBKey", "InverseIndex"}, CaseInsensitive, 256},
};
constexpr TableSchema kSTADDON{"STADDON.DB", kSTADDONFields, kSTADDONIndexes};

// ------------------------------------------------------------ STBUILT.DB

constexpr SchemaField kSTBUILTFields[] = {
    {"DBKey", Long},
    {"UniqueIndex", Autoinc},
    {"InverseIndex", Long},
    {"BuiltinGroupIndex", Long},
    {"Description", Alpha, 255},
    {"LowCost", Money},
    {"HighCost", Money},
    {"CalcCost", Money},
    {"OverrideCost", Money},
    {"Quality", Number},
    {"Quantity", Long, 0, {.defaultValue = "1"}},
    {"UnitCost", Money},
    {"TotalCost", Money},
    {"Override", Logical},
};
constexpr SchemaIndex kSTBUILTIndexes[] = {
    {"", {"DBKey", "UniqueIndex"}, Primary, 0},
    {"Inverse", {"DBKey", "InverseIndex"}, CaseInsensitive, 256},
};
constexpr TableSchema kSTBUILT{"STBUILT.DB", kSTBUILTFields, kSTBUILTIndexes};

// ------------------------------------------------------------ STEXTRA.DB

constexpr SchemaField kSTEXTRAFields[] = {
    {"ComponentName", Alpha, 41},
    {"ComponentText", Memo, 240},
    {"ComponentCost", Money},
};
constexpr TableSchema kSTEXTRA{"STEXTRA.DB", kSTEXTRAFields, {}};

// ------------------------------------------------------------ STRPTTMP.DB

constexpr SchemaField kSTRPTTMPFields[] = {
    {"ComponentName", Alpha, 63},
    {"ComponentText", Memo, 240},
    {"ComponentCost", Alpha, 20},
};
constexpr TableSchema kSTRPTTMP{"STRPTTMP.DB", kSTRPTTMPFields, {}};

// ------------------------------------------------------------ STRUVALU.DB

constexpr SchemaField kSTRUVALUFields[] = {
    {"UniqueTransaction", Long},
    {"ComponentIndex", Long},
    {"ComponentQuality", Number},
    {"ComponentFraction", Number},
    {"ComponentName", Alpha, 41},
    {"ComponentText", Memo, 240},
    {"ComponentCost", Money},
    {"OverrideCost", Money},
    {"UseOverride", Logical, 0, {.defaultValue = "False"}},
    {"ComponentQualityIndex", Long},
};
constexpr SchemaIndex kSTRUVALUIndexes[] = {
    {"", {"UniqueTransaction", "ComponentIndex"}, Primary, 0},
};
constexpr TableSchema kSTRUVALU{"STRUVALU.DB", kSTRUVALUFields, kSTRUVALUIndexes};

// ------------------------------------------------------------ VALUE.DB

constexpr SchemaField kVALUEFields[] = {
    {"UniqueTransaction", Long},
    {"Description", Alpha, 24},
    {"Category", Short, 0, {.defaultValue = "0"}},
    {"Type", Short, 0, {.defaultValue = "0"}},
    {"Class", Short, 0, {.defaultValue = "0"}},
    {"CategoryDescription", Alpha, 24},
    {"TypeDescription", Alpha, 96},
    {"ClassDescription", Alpha, 72},
    {"NewCategoryTypeClass", Logical, 0, {.defaultValue = "True"}},
    {"QualityIndex", Number, 0, {.defaultValue = "-1"}},
    {"QualityDescription", Alpha, 32},
    {"Building CPSF", Money},
    {"Building TC", Money},
    {"Building Dep", Money},
    {"Building Area", Number},
    {"Building Stories", Short, 0, {.defaultValue = "1"}},
    {"Building Story Table Name", Alpha, 10},
    {"Building Story Height", Number},
    {"Building Units", Short, 0, {.defaultValue = "1"}},
    {"Building Year Built", Short},
    {"Building Economic Age", Short},
    {"Building Depreciation", Number},
    {"Building Outside Metro", Logical, 0, {.defaultValue = "False"}},
    {"Building is Repetitive", Logical, 0, {.defaultValue = "False"}},
    {"Subtract Basement Cost", Logical, 0, {.defaultValue = "False"}},
    {"Building Slab Size", Number},
    {"Building Slab Size is Pct", Logical, 0, {.defaultValue = "False"}},
    {"BuildingNearestCity", Alpha, 30},
    {"Owner Last Name", Alpha, 36},
    {"Owner First Name", Alpha, 18},
    {"Owner Middle Initial", Alpha, 1},
    {"Property Street", Memo, 100},
    {"Property City", Alpha, 30},
    {"Property State", Alpha, 2},
    {"Property Zip", Alpha, 10},
    {"Date of Appraisal", Date},
    {"User Defined 1", Alpha, 32},
    {"User Defined 2", Alpha, 32},
    {"Q1", Short},
    {"Q2", Short},
    {"Q3", Short},
    {"Q4", Short},
    {"Q5", Short},
    {"Q6", Short},
    {"DataYear", Alpha, 12},
    {"SidingChanged", Logical, 0, {.defaultValue = "False"}},
    {"Stucco %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Plywood %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Aluminum %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Vinyl %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Wood Boards %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Wood Shingles %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Brick Veneer %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Stone Veneer %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"FoundationChanged", Logical},
    {"Concrete Slab %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Unfinished Basement %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Finished Basement %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Crawlspace with slab %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Crawlspace without slab %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Pier Foundation %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Town House", Logical},
    {"End Unit", Logical},
    {"Modular", Logical},
    {"RoofingChanged", Logical, 0, {.defaultValue = "False"}},
    {"Roll %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Preformed Metal %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Clay Tile %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Asphalt Shingles %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Laminated Shingles %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Slate %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Wood Shingles/Shakes %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Concrete Tiles %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Copper %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"FlooringChanged", Logical, 0, {.defaultValue = "False"}},
    {"Sheet Vinyl %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Vinyl Tiles %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Asphalt Tiles %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Nylon Carpet %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Nylon Carpet over Wood %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Wool Carpet over Wood %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Ceramic Tile %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Wool Carpet %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Wood %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"Olefin Carpet %", Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}},
    {"HVAC", Short, 0, {.defaultValue = "-1"}},
    {"Full Baths", Short},
    {"Half Baths", Short},
    {"Master Baths", Short},
};
constexpr SchemaIndex kVALUEIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
    {"ByDescription", {"Description"}, CaseInsensitive, 256},
};
constexpr TableSchema kVALUE{"VALUE.DB", kVALUEFields, kVALUEIndexes, 4096};

constexpr const TableSchema *kSchemas[] = {
    &kADDONS,
    &kALECATS,
    &kALEITEMS,
    &kAREAS,
    &kAUTOINCS,
    &kBLKPHOTO,
    &kBOOKS,
    &kBOXES,
    &kCLAIMS,
    &kCOVERAGE,
    &kDEPS,
    &kDIAGS,
    &kESTIMATE,
    &kFORM,
    &kFORMEDIT,
    &kFORMITEM,
    &kIMAGE,
    &kINIDATA,
    &kLOCALPB,
    &kMASTER,
    &kMTBILL,
    &kMTDIARY,
    &kMTINV,
    &kMTJOBCST,
    &kMTTS,
    &kREPAIRS,
    &kREPORT,
    &kROOFS,
    &kSOL,
    &kTRADES,
    &kI2VSECTS,
    &kI2VUNITS,
    &kMASSM1,
    &kMVALUE,
    &kRPTXXX01,
    &kSELECT,
    &kSFLOOR,
    &kSMADDIN,
    &kSMALTERN,
    &kSMASSM,
    &kSMBLTIN,
    &kSMUSRDEF,
    &kSMVALU,
    &kSROOMS,
    &kSTADDON,
    &kSTBUILT,
    &kSTEXTRA,
    &kSTRPTTMP,
    &kSTRUVALU,
    &kVALUE,
};

} // namespace

std::span<const TableSchema *const> claimSchemas()
{
    return kSchemas;
}

void MakeClaimTable(orv::db::Table &table, bool force)
{
    makeTableFromSchema(SchemaGroup::Claim, table, force);
}
