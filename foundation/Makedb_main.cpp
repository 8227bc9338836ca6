// The built-in layouts of the data-root tables (also those of its "NewSetup" template):
// the claim list, drawers, users, contacts, practice records, line-item macros, report
// fields and templates, fill-in form templates and settings.
//
// One definition per table: its fields in order (type, size, validity checks), then its
// indexes (the primary index first) with their index ids, then the table itself. Fields
// that other tables hold too come from the shared lists of SchemaFields.h.

#include "foundation/SchemaFields.h"

namespace {

using enum orv::db::FieldType;
using enum SchemaIndexKind;
using namespace schemafields;

// ------------------------------------------------------------ ADDONS.DB

constexpr SchemaField kADDONSFields[] = {
    {"Sequence", Long},
    {"EstimateID", Long},
    {"Description", Alpha, 40},
    {"Notes", Memo, 60},
    {"IsFixedCost", Logical},
    {"RCV", Money},
    {"Depreciation", Money},
    {"IsVariableCost", Logical},
    {"Percentage", Number},
    {"IsAfterOP", Logical},
    {"Trade", Long},
    {"Subtrade", Long},
    {"IsRecoverable", Logical},
    {"IsTaxable", Logical},
    {"IsInTradeBreakdowns", Logical},
    {"IncludeNotes", Logical},
};
// The key is the leading field or fields of the table, in field order, as Paradox requires; a new
// field therefore belongs after them. Sequence is a plain Long, not an Autoinc, so the code that
// adds a row has to supply a number not yet used. EstimateID is outside the key, which means that
// two estimates cannot both hold a row with Sequence 1.
constexpr SchemaIndex kADDONSIndexes[] = {
    {"", {"Sequence"}, Primary, 0},
};
// The size of a Memo field, such as the 60 of Notes, is the part of the text held in the record
// itself, not a limit on its length; longer text continues in the table's separate memo file.
constexpr TableSchema kADDONS{"ADDONS.DB", kADDONSFields, kADDONSIndexes};

// ------------------------------------------------------------ AUTOINCS.DB

constexpr auto kAUTOINCSFields = leading<8>(kCounterFields);
// The layout is cut from a shared list by count, so a field inserted among the first eight of
// kCounterFields pushes the present eighth one out of this table. There is no index, hence nothing
// in the layout that keeps two rows from being the same.
constexpr TableSchema kAUTOINCS{"AUTOINCS.DB", kAUTOINCSFields, {}};

// ------------------------------------------------------------ BOXES.DB

constexpr auto kBOXESFields = join(kDrawerFields);
// The same BoxName may occur more than once as long as BoxID or UserID differs. The three names
// must stay in kDrawerFields, since this table declares no fields of its own.
constexpr SchemaIndex kBOXESIndexes[] = {
    {"", {"BoxName", "BoxID", "UserID"}, Primary, 0},
};
constexpr TableSchema kBOXES{"BOXES.DB", kBOXESFields, kBOXESIndexes};

// ------------------------------------------------------------ CHAOSDEF.DB

constexpr SchemaField kCHAOSDEFFields[] = {
    {"KeyLink", Long},
    {"Orderer", Autoinc},
    {"Field", Alpha, 30},
    {"Totals", Logical},
    {"Shade", Short},
    {"ColTitle", Alpha, 24},
};
// KeyLink leads, so the rows of one KeyLink lie together, and Orderer keeps them in the order they
// were added. Rows added with KeyLink 7, 9, 7 and numbered 1, 2, 3 are read as (7,1), (7,3),
// (9,2).
constexpr SchemaIndex kCHAOSDEFIndexes[] = {
    {"", {"KeyLink", "Orderer"}, Primary, 0},
};
constexpr TableSchema kCHAOSDEF{"CHAOSDEF.DB", kCHAOSDEFFields, kCHAOSDEFIndexes};

// ------------------------------------------------------------ CHAOSRPT.DB

constexpr SchemaField kCHAOSRPTFields[] = {
    {"Unique", Autoinc},
    {"Name", Alpha, 20},
    {"Heading", Alpha, 80},
    {"IndexName", Alpha, 40},
};
constexpr SchemaIndex kCHAOSRPTIndexes[] = {
    {"", {"Unique"}, Primary, 0},
};
constexpr TableSchema kCHAOSRPT{"CHAOSRPT.DB", kCHAOSRPTFields, kCHAOSRPTIndexes};

// ------------------------------------------------------------ CLAIMS.DB

constexpr auto kCLAIMSFields = join(kClaimRecordFields, SchemaField{"AssignmentID", Alpha, 30});
// The secondary indexes have ids that run down without a gap from 265 to 256, the last one listed
// having the lowest. Ids from 256 up go to indexes that ignore case or span several fields; a
// case-sensitive index on one field has the number of that field instead (see HEADER.DB). In the
// indexes of several fields the later ones sort rows that agree on the earlier ones: two branches
// of one carrier stand next to each other, ordered by branch and then phone.
constexpr SchemaIndex kCLAIMSIndexes[] = {
    {"", {"ClaimId"}, Primary, 0},
    {"Insured", {"Primary Ins Last Name", "Primary Ins First Name", "Primary Ins Initial"}, CaseInsensitive, 265},
    {"Client Claim #", {"UsersClaimName"}, CaseInsensitive, 264},
    {"Date Of Loss", {"DateOfLoss"}, CaseInsensitive, 263},
    {"File Number", {"ClaimNumber"}, CaseInsensitive, 262},
    {"Policy Number", {"PolicyNumber"}, CaseInsensitive, 261},
    {"Date Received", {"DReceived"}, CaseInsensitive, 260},
    {"ByAdjuster", {"ADJLastname", "ADJFirstName", "ADJInitial", "ADJssn"}, CaseInsensitive, 259},
    {"ByAgency", {"Agency", "AgencyBranch", "AgencyPhone"}, CaseInsensitive, 258},
    {"Carrier Name", {"Carrier", "CarrierBranch", "CarrierPhone"}, CaseInsensitive, 257},
    {"ByAdjCompany", {"AdjCompany", "AdjCompanyBranch", "AdjCompanyPhone"}, CaseInsensitive, 256},
};
// The fourth value is set for three tables of this file: 16384 here and for MTADDS.DB, 4096 for
// MTAPPT.DB. The others leave it at the default of TableSchema.
constexpr TableSchema kCLAIMS{"CLAIMS.DB", kCLAIMSFields, kCLAIMSIndexes, 16384};

// ------------------------------------------------------------ CONTROL.DB

// `Password` holds the salted hash of the password (UserPasswords.h), not the password:
// it is widened from the specified 50 characters to hold the hash text.
constexpr SchemaField kCONTROLFields[] = {
    {"UserName", Alpha, 50},
    {"Password", Alpha, 128},
    {"AccessLevel", Short},
    {"UserID", Autoinc},
    {"MT User 1", Alpha, 20},
    {"MT User 2", Alpha, 20},
    {"MT User 3", Alpha, 20},
    {"MT User 4", Alpha, 20},
    {"MT User 5", Alpha, 20},
    {"MT Carrier", Logical, 0, {.defaultValue = "False"}},
    {"MT Agent", Logical, 0, {.defaultValue = "False"}},
    {"MT AdjCompany", Logical, 0, {.defaultValue = "False"}},
    {"MT Contractor", Logical, 0, {.defaultValue = "False"}},
    {"MT Adjuster", Logical, 0, {.defaultValue = "False"}},
    {"MT Other", Logical, 0, {.defaultValue = "False"}},
    {"MT All", Logical, 0, {.defaultValue = "True"}},
    {"LoggedUser", Long},
};
// UserName is the key, so a name can be entered once. UserID is numbered by the table but lies
// outside the key: renaming a user moves the row in key order and leaves its UserID as it was,
// which matters because EPOPTS.DB, HEADER.DB and other tables store a UserID and not a name.
constexpr SchemaIndex kCONTROLIndexes[] = {
    {"", {"UserName"}, Primary, 0},
};
// A row added without setting the MT flags starts with MT All true and the other six false. The
// defaults are given as text and have to be readable as a value of the field's type.
constexpr TableSchema kCONTROL{"CONTROL.DB", kCONTROLFields, kCONTROLIndexes};

// ------------------------------------------------------------ COVS.DB

constexpr SchemaField kCOVSFields[] = {
    {"Unique", Long},
    {"PolicyID", Long},
    {"Parent", Long},
    {"Title", Alpha, 16},
    {"Description", Alpha, 30},
    {"Limittype", Long},
    {"Limitamount", Money},
    {"Limitpercent", Number},
    {"Limitparent", Long},
    {"Deductibletype", Long},
    {"Deductibleamount", Money},
    {"Deductiblepercent", Number},
    {"Deductibleparent", Long},
};
// Without a primary index the table neither numbers its rows nor refuses a repeated Unique, which
// is a plain Long here; the code that adds rows has to choose the number.
constexpr TableSchema kCOVS{"COVS.DB", kCOVSFields, {}};

// ------------------------------------------------------------ CUSTOM.DB

constexpr auto kCUSTOMFields = join(
    SchemaField{"Unique", Autoinc},
    kItemMeasureFields,
    SchemaField{"Name", Memo, 60},
    kItemCostFields,
    SchemaField{"Notes", Memo, 8},
    kItemTradeFields,
    kItemDbCostFields,
    kItemDbQuantityFields,
    SchemaField{"EstimateType", Long},
    SchemaField{"OrvUCCost", Money},
    kItemTrackingFields);
// Unique comes from the field list below, but Area and Scope must come from one of the shared
// lists joined into it. Renaming either of them there breaks this key, though nothing in this
// definition changes.
constexpr SchemaIndex kCUSTOMIndexes[] = {
    {"", {"Unique", "Area", "Scope"}, Primary, 0},
};
// The order of the arguments to join is the order of the fields in the record. Moving a list or a
// single field between them gives a different table layout, even with the same set of fields.
constexpr TableSchema kCUSTOM{"CUSTOM.DB", kCUSTOMFields, kCUSTOMIndexes};

// ------------------------------------------------------------ DELDIR.DB

constexpr SchemaField kDELDIRFields[] = {
    {"Directory", Alpha, 255, {.required = true}},
};
// Directory is required, so a row that leaves it empty is refused. With no index, the same
// directory can be listed twice, and a path longer than 255 characters does not fit.
constexpr TableSchema kDELDIR{"DELDIR.DB", kDELDIRFields, {}};

// ------------------------------------------------------------ EPOPTS.DB

constexpr SchemaField kEPOPTSFields[] = {
    {"OptionName", Alpha, 30},
    {"UserID", Long},
    {"IsBuilding", Logical},
    {"CoverPage", Logical},
    {"BInfo", Logical},
    {"DiagramID", Long},
    {"BVal", Logical},
    {"EstRecap", Logical},
    {"EstNotes", Logical},
    {"EstVitals", Logical},
    {"Estimate", Logical},
    {"Paging", Logical},
    {"Uoms", Logical},
    {"Dims", Logical},
    {"AreaNotes", Logical},
    {"EstShade", Short},
    {"ShowDep", Logical},
    {"ShowUNotes", Logical},
    {"ShowOvr", Logical},
    {"ShowWH", Logical},
    {"TotalPage", Logical},
    {"TPShade", Short},
    {"Addons", Logical},
    {"LTorSalvage", Logical},
    {"AreaList", Logical},
    {"TradeBD", Logical},
    {"Detailed", Logical},
    {"AShade", Short},
    {"PriceOption", Short},
    {"UserOrder", Logical},
    {"ShowRec", Logical},
    {"ShowOP", Logical},
    {"RemProt", Logical},
};
// Two users can each have a set of options under the same name, but one user cannot have two. As
// OptionName leads, the key helps to find a name and then a user; the rows of one user are
// scattered over it.
constexpr SchemaIndex kEPOPTSIndexes[] = {
    {"", {"OptionName", "UserID"}, Primary, 0},
};
constexpr TableSchema kEPOPTS{"EPOPTS.DB", kEPOPTSFields, kEPOPTSIndexes};

// ------------------------------------------------------------ HEADER.DB

constexpr SchemaField kHEADERFields[] = {
    {"UserID", Long},
    {"HeaderIndex", Autoinc},
    {"Contents", Binary},
};
// The key groups the headers by user. The second index finds a header from its number alone, with
// no user known. Its id is 2 because HeaderIndex is the second field: a case-sensitive index on a
// single field bears the field's name and its position, counted from 1. If a field is put in front
// of HeaderIndex, the id has to become 3.
constexpr SchemaIndex kHEADERIndexes[] = {
    {"", {"UserID", "HeaderIndex"}, Primary, 0},
    {"HeaderIndex", {"HeaderIndex"}, CaseSensitive, 2},
};
constexpr TableSchema kHEADER{"HEADER.DB", kHEADERFields, kHEADERIndexes};

// ------------------------------------------------------------ IMGLIB.DB

constexpr auto kIMGLIBFields = join(SchemaField{"UniqueTransaction", Autoinc}, kDiagramFields, SchemaField{"ItemCount", Alpha, 4});
constexpr SchemaIndex kIMGLIBIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
};
// ItemCount is text of up to four characters, not a number, so the largest count it can hold is
// 9999, and compared as text "10" comes before "9". Code that does sums with it has to convert it
// first.
constexpr TableSchema kIMGLIB{"IMGLIB.DB", kIMGLIBFields, kIMGLIBIndexes};

// ------------------------------------------------------------ INIDATA.DB

constexpr SchemaField kINIDATAFields[] = {
    {"Group", Alpha, 30},
    {"Item", Alpha, 30},
    {"Unique", Autoinc},
    {"Data", Alpha, 255},
};
// Unique as the last part lets one Group and Item have several rows, which are then read in the
// order they were added. A search on Group and Item can use the key without knowing Unique.
constexpr SchemaIndex kINIDATAIndexes[] = {
    {"", {"Group", "Item", "Unique"}, Primary, 0},
};
constexpr TableSchema kINIDATA{"INIDATA.DB", kINIDATAFields, kINIDATAIndexes};

// ------------------------------------------------------------ MACRON.DB

constexpr SchemaField kMACRONFields[] = {
    {"Unique", Autoinc},
    {"DatabaseName", Alpha, 60},
    {"UserID", Long},
    {"MacroName", Alpha, 30},
};
// Unique already tells the rows apart, so DatabaseName adds nothing to the order as long as the
// numbers differ. Because Unique leads, the key does not help in finding the macros of one
// database; that takes a filter.
constexpr SchemaIndex kMACRONIndexes[] = {
    {"", {"Unique", "DatabaseName"}, Primary, 0},
};
constexpr TableSchema kMACRON{"MACRON.DB", kMACRONFields, kMACRONIndexes};

// ------------------------------------------------------------ MACROS.DB

constexpr SchemaField kMACROSFields[] = {
    {"Unique", Autoinc},
    {"MacroID", Long},
    {"RUnique", Long},
    {"RScope", Long},
    {"Rwalls", Number},
    {"RHeight", Number},
    {"RLTI", Long},
};
// MacroID is not indexed, so collecting the rows of one macro means filtering on it. Read in key
// order, they come out in the order they were added.
constexpr SchemaIndex kMACROSIndexes[] = {
    {"", {"Unique"}, Primary, 0},
};
constexpr TableSchema kMACROS{"MACROS.DB", kMACROSFields, kMACROSIndexes};

// ------------------------------------------------------------ MGCOLSEL.DB

constexpr SchemaField kMGCOLSELFields[] = {
    {"FieldName", Alpha, 25},
    {"ColTitle", Alpha, 32},
    {"Shade", Short, 0, {.defaultValue = "0"}},
    {"Totals", Logical, 0, {.defaultValue = "False"}},
};
// FieldName and ColTitle have the same sizes, 25 and 32, as FieldName and DefaultColumnTitle of
// MGRPTCOL.DB, so a value from one table fits the other. Widening one alone would lose that.
constexpr TableSchema kMGCOLSEL{"MGCOLSEL.DB", kMGCOLSELFields, {}};

// ------------------------------------------------------------ MGRPTCOL.DB

constexpr SchemaField kMGRPTCOLFields[] = {
    {"FieldName", Alpha, 25},
    {"DefaultColumnTitle", Alpha, 32},
    {"Type", Alpha, 30},
    {"Size", Number},
    {"Export", Logical, 0, {.defaultValue = "True"}},
    {"Import", Logical, 0, {.defaultValue = "True"}},
    {"Old", Logical, 0, {.defaultValue = "True"}},
};
// FieldName is the key and so occurs once, while two fields may share a title. The title index
// ignores case, hence an id from 256 up, and has a name that differs from that of its field.
constexpr SchemaIndex kMGRPTCOLIndexes[] = {
    {"", {"FieldName"}, Primary, 0},
    {"UCDefaultColumnTitle", {"DefaultColumnTitle"}, CaseInsensitive, 256},
};
constexpr TableSchema kMGRPTCOL{"MGRPTCOL.DB", kMGRPTCOLFields, kMGRPTCOLIndexes};

// ------------------------------------------------------------ MTACTION.DB

constexpr SchemaField kMTACTIONFields[] = {
    {"Count", Autoinc},
    {"Description", Memo, 1},
    {"Activity by", Alpha, 15, {.defaultValue = "Adjuster"}},
    {"Hours", Number, 0, {.picture = "[*#][.][#][#]"}},
    {"Miles", Number, 0, {.picture = "[*#][.][#][#]"}},
    {"Photos", Number, 0, {.picture = "[*#]"}},
    {"Phone", Money, 0, {.picture = "[*#][.][#][#]"}},
    {"Tolls", Money, 0, {.picture = "[*#][.][#][#]"}},
    {"Parking", Money, 0, {.picture = "[*#][.][#][#]"}},
    {"Official Reports", Money, 0, {.picture = "[*#][.][#][#]"}},
    {"Other", Money, 0, {.picture = "[*#][.][#][#]"}},
    {"Billable", Logical, 0, {.defaultValue = "True"}},
};
constexpr SchemaIndex kMTACTIONIndexes[] = {
    {"", {"Count"}, Primary, 0},
};
// In the pictures a bracketed part is optional, # is a digit and * repeats what follows.
// "[*#][.][#][#]" therefore takes 3, 12.5 and 12.50, but refuses 1.255 for its third decimal and
// -4 for its sign. Photos has "[*#]", which takes whole numbers and no decimal point. An entry
// left empty passes both, as each part may be absent.
constexpr TableSchema kMTACTION{"MTACTION.DB", kMTACTIONFields, kMTACTIONIndexes};

// ------------------------------------------------------------ MTADDONS.DB

constexpr auto kMTADDONSFields = join(SchemaField{"Unq", Long}, SchemaField{"ItemName", Alpha, 15}, kAddonItemFields);
// Unq is a plain Long, so the table does not number these rows; a new one needs an unused Unq from
// the code that adds it.
constexpr SchemaIndex kMTADDONSIndexes[] = {
    {"", {"Unq"}, Primary, 0},
};
constexpr TableSchema kMTADDONS{"MTADDONS.DB", kMTADDONSFields, kMTADDONSIndexes};

// ------------------------------------------------------------ MTADDS.DB

constexpr auto kMTADDSFields = retyped(join(kContactFields, kContactLaterFields), "MTIndex", Autoinc);
// MTIndex at the end of the key keeps people of the same name apart: two rows for Smith, John, A
// with MTIndex 11 and 12 are both accepted. That works because the retyped call above makes
// MTIndex an Autoinc in this table, so the number comes from the table. The secondary indexes
// leave MTIndex out, and contacts that agree on their fields simply stand side by side.
constexpr SchemaIndex kMTADDSIndexes[] = {
    {"", {"Last Name", "First Name", "MI", "MTIndex"}, Primary, 0},
    {"LastName", {"Last Name", "First Name", "Company", "Branch"}, CaseInsensitive, 258},
    {"City", {"City 1"}, CaseInsensitive, 257},
    {"Company Name", {"Company", "Branch", "Last Name", "First Name"}, CaseInsensitive, 256},
};
constexpr TableSchema kMTADDS{"MTADDS.DB", kMTADDSFields, kMTADDSIndexes, 16384};

// ------------------------------------------------------------ MTADHOCD.DB

constexpr SchemaField kMTADHOCDFields[] = {
    {"Order", Number},
    {"MTUniqueIndex", Autoinc},
    {"Database", Alpha, 32},
    {"Table", Alpha, 12},
    {"DatabaseField", Alpha, 32},
    {"FieldName", Alpha, 30},
    {"FieldCode", Alpha, 16},
    {"FieldKind", Short},
    {"DatabaseFieldType", Alpha, 12},
    {"DatabaseFieldSize", Short},
    {"MemoFieldLine", Short, 0, {.defaultValue = "0"}},
    {"DisplayWidth", Number},
    {"Record", Short, 0, {.defaultValue = "0"}},
    {"Justify", Short, 0, {.defaultValue = "1"}},
    {"ColTitle", Alpha, 30},
    {"Shade", Short, 0, {.defaultValue = "0"}},
    {"RunTotal", Logical, 0, {.defaultValue = "False"}},
    {"RunAvg", Logical, 0, {.defaultValue = "False"}},
    {"Total", Number},
    {"GroupNum", Long},
    {"UniqueIndex", Long},
};
// These secondary ids are the positions of the fields: Table is the fourth field and has 4,
// DatabaseFieldSize is the tenth and has 10. A field inserted before Table would shift the
// positions of Table and of the fields after it, and their ids would have to follow. In the key,
// MTUniqueIndex separates rows that have the same Order.
constexpr SchemaIndex kMTADHOCDIndexes[] = {
    {"", {"Order", "MTUniqueIndex"}, Primary, 0},
    {"DatabaseFieldSize", {"DatabaseFieldSize"}, CaseSensitive, 10},
    {"FieldCode", {"FieldCode"}, CaseSensitive, 7},
    {"FieldName", {"FieldName"}, CaseSensitive, 6},
    {"DatabaseField", {"DatabaseField"}, CaseSensitive, 5},
    {"Table", {"Table"}, CaseSensitive, 4},
    {"MTUniqueIndex", {"MTUniqueIndex"}, CaseSensitive, 2},
};
constexpr TableSchema kMTADHOCD{"MTADHOCD.DB", kMTADHOCDFields, kMTADHOCDIndexes};

// ------------------------------------------------------------ MTADHOCF.DB

constexpr SchemaField kMTADHOCFFields[] = {
    {"UniqueIndex", Autoinc},
    {"GroupNum", Long},
    {"FieldName", Alpha, 50},
    {"DisplayLabel", Alpha, 50},
    {"Matchtype", Number},
    {"FilterValue", Alpha, 50},
    {"MinValue", Alpha, 50},
    {"MaxValue", Alpha, 50},
    {"CaseSensitive", Logical},
};
// Both indexes cover the same single field and give the same row order. The second has id 1
// because UniqueIndex is the first field.
constexpr SchemaIndex kMTADHOCFIndexes[] = {
    {"", {"UniqueIndex"}, Primary, 0},
    {"UniqueIndex", {"UniqueIndex"}, CaseSensitive, 1},
};
constexpr TableSchema kMTADHOCF{"MTADHOCF.DB", kMTADHOCFFields, kMTADHOCFIndexes};

// ------------------------------------------------------------ MTADHOCS.DB

constexpr SchemaField kMTADHOCSFields[] = {
    {"GroupNum", Autoinc},
    {"SaveName", Alpha, 25},
    {"ReportName", Alpha, 30, {.defaultValue = "AdHoc Report"}},
    {"SortBy", Short, 0, {.defaultValue = "0"}},
    {"BoxType", Number},
    {"BoxName", Alpha, 50},
    {"BoxID", Number},
};
// GroupNum is numbered by this table, whereas MTADHOCD.DB and MTADHOCF.DB hold a GroupNum of type
// Long, where many rows can have the same value. In those two it is not indexed, so picking out
// one group there takes a filter.
constexpr SchemaIndex kMTADHOCSIndexes[] = {
    {"", {"GroupNum"}, Primary, 0},
};
constexpr TableSchema kMTADHOCS{"MTADHOCS.DB", kMTADHOCSFields, kMTADHOCSIndexes};

// ------------------------------------------------------------ MTAPPT.DB

constexpr SchemaField kMTAPPTFields[] = {
    {"AIndex", Autoinc},
    {"UserID", Long},
    {"ADate", Date},
    {"ATime", Time},
    {"AAllocated Time", Number, 0, {.defaultValue = "1"}},
    {"ATime End", Time},
    {"ALast Name", Alpha, 15},
    {"AFirst Name", Alpha, 15},
    {"AMiddle Init", Alpha, 1},
    {"ASalute", Alpha, 4},
    {"AWhat", Memo, 1},
    {"AWhere", Memo, 1},
    {"APhone 1", Alpha, 25},
    {"AExt 1", Alpha, 4},
    {"APhone 2", Alpha, 25},
    {"AExt 2", Alpha, 4},
    {"APhone 3", Alpha, 25},
    {"AExt 3", Alpha, 4},
    {"APhone 4", Alpha, 25},
    {"AExt 4", Alpha, 4},
    {"APhone 5", Alpha, 25},
    {"AExt 5", Alpha, 4},
    {"APhone 6", Alpha, 25},
    {"AExt 6", Alpha, 4},
};
// The key keeps appointments in the order they were entered; the second index puts them by day and
// then by time. UserID is in neither, so the appointments of different users are mixed and have to
// be filtered.
constexpr SchemaIndex kMTAPPTIndexes[] = {
    {"", {"AIndex"}, Primary, 0},
    {"Date/Time", {"ADate", "ATime"}, CaseInsensitive, 256},
};
constexpr TableSchema kMTAPPT{"MTAPPT.DB", kMTAPPTFields, kMTAPPTIndexes, 4096};

// ------------------------------------------------------------ MTDIARYL.DB

constexpr SchemaField kMTDIARYLFields[] = {
    {"Description", Alpha, 50},
    {"Sub Index", Autoinc},
};
// Description leads, so the list reads alphabetically, and Sub Index allows the same description
// twice. Sub Index numbers the rows over the whole table, not anew for each description.
constexpr SchemaIndex kMTDIARYLIndexes[] = {
    {"", {"Description", "Sub Index"}, Primary, 0},
};
constexpr TableSchema kMTDIARYL{"MTDIARYL.DB", kMTDIARYLFields, kMTDIARYLIndexes};

// ------------------------------------------------------------ MTDIARYP.DB

constexpr SchemaField kMTDIARYPFields[] = {
    {"Due Date", Date},
    {"BoxName", Alpha, 20},
    {"ClaimNumber", Alpha, 24},
    {"Index", Autoinc},
    {"IncNum", Number},
    {"Description", Memo, 1},
    {"Completed", Logical, 0, {.defaultValue = "False"}},
    {"Completed Date", Date},
    {"Insured", Alpha, 40},
};
// Rows run from the earliest due date on, and Index separates entries that have the same date, box
// and claim. The second index has the same first three fields but ignores case and leaves Index
// out, so BoxName "north" and "North" fall together in it.
constexpr SchemaIndex kMTDIARYPIndexes[] = {
    {"", {"Due Date", "BoxName", "ClaimNumber", "Index"}, Primary, 0},
    {"duedate", {"Due Date", "BoxName", "ClaimNumber"}, CaseInsensitive, 256},
};
constexpr TableSchema kMTDIARYP{"MTDIARYP.DB", kMTDIARYPFields, kMTDIARYPIndexes};

// ------------------------------------------------------------ MTDIARYS.DB

constexpr SchemaField kMTDIARYSFields[] = {
    {"Sub Index", Number},
    {"Index", Autoinc},
    {"Start Day", Alpha, 15},
    {"Number of Days", Number},
    {"Description", Memo, 1},
    {"Comments", Memo, 1},
};
// Sub Index is a Number to be filled in here, while MTDIARYL.DB generates its field of that name.
// Index is what this table generates: rows added with Sub Index 4, 5, 4 and numbered 1, 2, 3 are
// read as (4,1), (4,3), (5,2).
constexpr SchemaIndex kMTDIARYSIndexes[] = {
    {"", {"Sub Index", "Index"}, Primary, 0},
};
constexpr TableSchema kMTDIARYS{"MTDIARYS.DB", kMTDIARYSFields, kMTDIARYSIndexes};

// ------------------------------------------------------------ MTREAD.DB

constexpr SchemaField kMTREADFields[] = {
    {"Index", Autoinc},
    {"Subject", Alpha, 50},
    {"Blob", Binary},
    {"Date", Alpha, 50},
    {"From", Alpha, 50},
    {"UserID", Long},
};
constexpr SchemaIndex kMTREADIndexes[] = {
    {"", {"Index"}, Primary, 0},
};
// Date is text of up to 50 characters, so sorting on it gives alphabetical and not calendar order.
// The one order the layout offers is that of Index, in which the rows were added.
constexpr TableSchema kMTREAD{"MTREAD.DB", kMTREADFields, kMTREADIndexes};

// ------------------------------------------------------------ MTSCHDAT.DB

constexpr SchemaField kMTSCHDATFields[] = {
    {"Index", Number},
    {"Range", Alpha, 40},
    {"Fee", Money},
    {"Percent", Number},
    {"Flag", Number, 0, {.defaultValue = "1"}},
    {"Display", Alpha, 25},
};
// Index is an ordinary Number without a key, so several rows may have the same one. The rows of
// one Index are found by filtering, and their order is not fixed by an index.
constexpr TableSchema kMTSCHDAT{"MTSCHDAT.DB", kMTSCHDATFields, {}};

// ------------------------------------------------------------ MTSCHIDX.DB

constexpr SchemaField kMTSCHIDXFields[] = {
    {"Schedule Name", Alpha, 40},
    {"INDEX", Autoinc},
};
// A schedule name can be used once. INDEX is generated and lies outside the key, so it stays the
// same when the schedule is renamed.
constexpr SchemaIndex kMTSCHIDXIndexes[] = {
    {"", {"Schedule Name"}, Primary, 0},
};
constexpr TableSchema kMTSCHIDX{"MTSCHIDX.DB", kMTSCHIDXFields, kMTSCHIDXIndexes};

// ------------------------------------------------------------ MTTIPS.DB

constexpr SchemaField kMTTIPSFields[] = {
    {"Order", Number},
    {"AutoInc", Autoinc},
    {"Tip", Memo, 1},
    {"Source", Alpha, 50},
    {"Veltrum", Logical, 0, {.defaultValue = "False"}},
    {"KVW", Logical, 0, {.defaultValue = "True"}},
    {"RUZ", Logical, 0, {.defaultValue = "True"}},
};
// Order may repeat, because AutoInc separates the rows: two tips with Order 5 are read one after
// the other, the one added first in front.
constexpr SchemaIndex kMTTIPSIndexes[] = {
    {"", {"Order", "AutoInc"}, Primary, 0},
};
constexpr TableSchema kMTTIPS{"MTTIPS.DB", kMTTIPSFields, kMTTIPSIndexes};

// ------------------------------------------------------------ ORVTMPL.DB

constexpr SchemaField kORVTMPLFields[] = {
    {"TemplateName", Alpha, 24},
    {"TemplateIndex", Autoinc},
    {"Contents", Binary},
    {"ORVANE Standard Header", Logical, 0, {.defaultValue = "False"}},
};
// A template is found by its name through the key or by its number through the second index, whose
// id 2 is the position of TemplateIndex. Renaming a template does not change that number.
constexpr SchemaIndex kORVTMPLIndexes[] = {
    {"", {"TemplateName"}, Primary, 0},
    {"TemplateIndex", {"TemplateIndex"}, CaseSensitive, 2},
};
constexpr TableSchema kORVTMPL{"ORVTMPL.DB", kORVTMPLFields, kORVTMPLIndexes};

// ------------------------------------------------------------ POLICIES.DB

constexpr SchemaField kPOLICIESFields[] = {
    {"PolicyName", Alpha, 30},
    {"PolicyID", Long},
};
// The key makes PolicyName unique, not PolicyID. PolicyID is a plain Long, so the code that adds a
// policy supplies the number and has to see to it that it is not in use.
constexpr SchemaIndex kPOLICIESIndexes[] = {
    {"", {"PolicyName"}, Primary, 0},
};
constexpr TableSchema kPOLICIES{"POLICIES.DB", kPOLICIESFields, kPOLICIESIndexes};

// ------------------------------------------------------------ QDATA.DB

constexpr SchemaField kQDATAFields[] = {
    {"Unique", Autoinc},
    {"QID", Long},
    {"Fieldname", Alpha, 36},
    {"DisplayLabel", Alpha, 36},
    {"MatchType", Long},
    {"FilterValue", Alpha, 128},
    {"MinValue", Alpha, 128},
    {"MaxValue", Alpha, 128},
    {"CaseSensitive", Logical},
};
// QID is not part of an index, so the conditions of one QID are gathered with a filter. The value
// fields hold 128 characters against 50 in MTADHOCF.DB, so a long value from here may not fit
// there.
constexpr SchemaIndex kQDATAIndexes[] = {
    {"", {"Unique"}, Primary, 0},
};
constexpr TableSchema kQDATA{"QDATA.DB", kQDATAFields, kQDATAIndexes};

// ------------------------------------------------------------ QUERIES.DB

constexpr SchemaField kQUERIESFields[] = {
    {"Unique", Autoinc},
    {"UserID", Long},
    {"Name", Alpha, 36},
};
// Name and UserID are outside the key, so one user can have two queries of the same name; Unique
// is what tells them apart.
constexpr SchemaIndex kQUERIESIndexes[] = {
    {"", {"Unique"}, Primary, 0},
};
constexpr TableSchema kQUERIES{"QUERIES.DB", kQUERIESFields, kQUERIESIndexes};

// ------------------------------------------------------------ QUEUE.DB

constexpr SchemaField kQUEUEFields[] = {
    {"MTKey", Autoinc},
    {"MTName", Alpha, 100},
    {"MTFile", Binary, 1},
    {"MTDate", Date},
    {"MTTime", Time},
    {"UserID", Long},
};
// MTKey gets its number from the field type and not from an index. As there is no primary index,
// finding a row by MTKey means searching through the table.
constexpr TableSchema kQUEUE{"QUEUE.DB", kQUEUEFields, {}};

// The items of a fill-in form template (ZFORMITM.DB); RESTTEM1.DB holds them without checks.
constexpr auto kZFORMITMFields = join(
    SchemaField{"Index", Long},
    SchemaField{"ItemIndex", Autoinc},
    kFormItemDrawingFields,
    kFormItemValueFields,
    kFormItemSubfieldFields,
    SchemaField{"DefaultValue", Memo, 2});

// ------------------------------------------------------------ RESTTEM1.DB

constexpr auto kRESTTEM1Fields = unchecked(kZFORMITMFields);
// The fields are derived from those of ZFORMITM.DB, so a field added to kZFORMITMFields shows up
// in both tables. That list has to be defined before this point, which is why it stands here and
// not in the ZFORMITM.DB section. Neither of the indexes of ZFORMITM.DB is taken over, so the same
// Index and ItemIndex may occur more than once.
constexpr TableSchema kRESTTEM1{"RESTTEM1.DB", kRESTTEM1Fields, {}};

// ------------------------------------------------------------ RFGROUPS.DB

constexpr SchemaField kRFGROUPSFields[] = {
    {"GroupName", Alpha, 50},
    {"QWTGroup", Long},
    {"InKVW", Logical, 0, {.defaultValue = "True"}},
    {"InContractor", Logical, 0, {.defaultValue = "True"}},
    {"InContents", Logical},
    {"InV2A", Logical},
    {"InIA", Logical},
};
// GroupName leads, so the groups read alphabetically, and the same name may occur again with a
// different QWTGroup. Finding a group by its QWTGroup alone gets no help from this key.
constexpr SchemaIndex kRFGROUPSIndexes[] = {
    {"", {"GroupName", "QWTGroup"}, Primary, 0},
};
// InKVW and InContractor start as true. The other three flags have no default, so a row that does
// not set them leaves them blank, which is neither true nor false; code that reads them has to
// allow for that.
constexpr TableSchema kRFGROUPS{"RFGROUPS.DB", kRFGROUPSFields, kRFGROUPSIndexes};

// ------------------------------------------------------------ RPTFIELD.DB

constexpr SchemaField kRPTFIELDFields[] = {
    {"QWTGroup", Long},
    {"QWTOrder", Long},
    {"UniqueIndex", Autoinc},
    {"FieldCode", Alpha, 16},
    {"FieldName", Alpha, 30},
    {"Database", Alpha, 32},
    {"Table", Alpha, 12},
    {"DatabaseField", Alpha, 32},
    {"FieldKind", Short},
    {"DatabaseFieldType", Alpha, 12},
    {"DatabaseFieldSize", Short},
    {"MemoFieldLine", Short, 0, {.defaultValue = "0"}},
    {"DisplayWidth", Number, 0, {.defaultValue = "1"}},
    {"Justify", Short, 0, {.defaultValue = "1"}},
    {"Record", Short, 0, {.defaultValue = "0"}},
    {"InKVW", Logical, 0, {.defaultValue = "True"}},
    {"InContractor", Logical, 0, {.defaultValue = "True"}},
    {"InContents", Logical},
    {"InV2A", Logical},
    {"InIA", Logical},
};
// The key puts the fields in QWTGroup and then QWTOrder; UniqueIndex separates two with the same
// order. The secondary ids are field positions, from Justify as field 14 down to QWTGroup as field
// 1. Number 9 is skipped because the ninth field, FieldKind, has no index. Inserting or moving a
// field means renumbering the ids of the fields it shifts.
constexpr SchemaIndex kRPTFIELDIndexes[] = {
    {"", {"QWTGroup", "QWTOrder", "UniqueIndex", "FieldCode"}, Primary, 0},
    {"Justify", {"Justify"}, CaseSensitive, 14},
    {"DisplayWidth", {"DisplayWidth"}, CaseSensitive, 13},
    {"MemoFieldLine", {"MemoFieldLine"}, CaseSensitive, 12},
    {"DatabaseFieldSize", {"DatabaseFieldSize"}, CaseSensitive, 11},
    {"DatabaseFieldType", {"DatabaseFieldType"}, CaseSensitive, 10},
    {"DatabaseField", {"DatabaseField"}, CaseSensitive, 8},
    {"Table", {"Table"}, CaseSensitive, 7},
    {"Database", {"Database"}, CaseSensitive, 6},
    {"FieldName", {"FieldName"}, CaseSensitive, 5},
    {"FieldCode", {"FieldCode"}, CaseSensitive, 4},
    {"UniqueIndex", {"UniqueIndex"}, CaseSensitive, 3},
    {"QWTOrder", {"QWTOrder"}, CaseSensitive, 2},
    {"QWTGroup", {"QWTGroup"}, CaseSensitive, 1},
};
constexpr TableSchema kRPTFIELD{"RPTFIELD.DB", kRPTFIELDFields, kRPTFIELDIndexes};

// ------------------------------------------------------------ RPTTMPGR.DB

constexpr SchemaField kRPTTMPGRFields[] = {
    {"Group Name", Alpha, 32},
    {"Group Index", Autoinc},
    {"Allow Delete", Logical, 0, {.defaultValue = "True"}},
    {"Orvane Only", Logical, 0, {.defaultValue = "False"}},
};
// A group name can be used once. Group Index is generated outside the key and so is kept when the
// group is renamed.
constexpr SchemaIndex kRPTTMPGRIndexes[] = {
    {"", {"Group Name"}, Primary, 0},
};
constexpr TableSchema kRPTTMPGR{"RPTTMPGR.DB", kRPTTMPGRFields, kRPTTMPGRIndexes};

// ------------------------------------------------------------ RPTTMPL0.DB

constexpr SchemaField kRPTTMPL0Fields[] = {
    {"TemplateName", Alpha, 24},
    {"TemplateType", Short, 0, {.defaultValue = "0"}},
};
constexpr SchemaIndex kRPTTMPL0Indexes[] = {
    {"", {"TemplateName"}, Primary, 0},
};
constexpr TableSchema kRPTTMPL0{"RPTTMPL0.DB", kRPTTMPL0Fields, kRPTTMPL0Indexes};

// ------------------------------------------------------------ RPTTMPL2.DB

constexpr SchemaField kRPTTMPL2Fields[] = {
    {"TemplateGroupIndex", Long, 0, {.defaultValue = "2"}},
    {"TemplateName", Alpha, 24},
    {"Contents", Binary},
    {"ORVANE Standard Header", Logical, 0, {.defaultValue = "False"}},
};
// The same template name may be used in different groups, but once within a group.
// TemplateGroupIndex defaults to 2, so a template stored without a group lands in group 2 and
// clashes with one of the same name already there.
constexpr SchemaIndex kRPTTMPL2Indexes[] = {
    {"", {"TemplateGroupIndex", "TemplateName"}, Primary, 0},
};
constexpr TableSchema kRPTTMPL2{"RPTTMPL2.DB", kRPTTMPL2Fields, kRPTTMPL2Indexes};

// ------------------------------------------------------------ STATES.DB

constexpr SchemaField kSTATESFields[] = {
    {"STATE", Alpha, 2},
    {"Name", Alpha, 20},
};
// The two-letter code is the key; the second index lists the states by name without regard to
// case. It is called NameIndex, as Paradox keeps a field's own name for the case-sensitive index
// on that field.
constexpr SchemaIndex kSTATESIndexes[] = {
    {"", {"STATE"}, Primary, 0},
    {"NameIndex", {"Name"}, CaseInsensitive, 256},
};
constexpr TableSchema kSTATES{"STATES.DB", kSTATESFields, kSTATESIndexes};

// ------------------------------------------------------------ ZFMITMNA.DB

constexpr SchemaField kZFMITMNAFields[] = {
    {"Index", Short},
    {"Name", Alpha, 16},
};
constexpr SchemaIndex kZFMITMNAIndexes[] = {
    {"", {"Index"}, Primary, 0},
};
constexpr TableSchema kZFMITMNA{"ZFMITMNA.DB", kZFMITMNAFields, kZFMITMNAIndexes};

// ------------------------------------------------------------ ZFMMAP.DB

constexpr SchemaField kZFMMAPFields[] = {
    {"SourceIndex", Long},
    {"DestinationIndex", Long},
};
// A source has one destination, but several sources may lead to the same one: 3 to 8 and 5 to 8
// are both accepted, a second row for 3 is not. Going from a destination back to its sources has
// no index to use.
constexpr SchemaIndex kZFMMAPIndexes[] = {
    {"", {"SourceIndex"}, Primary, 0},
};
constexpr TableSchema kZFMMAP{"ZFMMAP.DB", kZFMMAPFields, kZFMMAPIndexes};

// ------------------------------------------------------------ ZFORMGRP.DB

constexpr SchemaField kZFORMGRPFields[] = {
    {"DisplayOrder", Long},
    {"GroupName", Alpha, 32},
    {"GroupIndex", Short},
    {"GroupKey", Short},
};
// DisplayOrder leads so that key order is display order; groups with the same number follow by
// name. GroupIndex and GroupKey are outside the key, so the table accepts repeated values in them.
constexpr SchemaIndex kZFORMGRPIndexes[] = {
    {"", {"DisplayOrder", "GroupName"}, Primary, 0},
};
constexpr TableSchema kZFORMGRP{"ZFORMGRP.DB", kZFORMGRPFields, kZFORMGRPIndexes};

// ------------------------------------------------------------ ZFORMITM.DB

constexpr SchemaIndex kZFORMITMIndexes[] = {
    {"", {"Index", "ItemIndex"}, Primary, 0},
    {"IndexItemName", {"Index", "ItemName"}, CaseInsensitive, 256},
};
// The fields are the list defined above RESTTEM1.DB. The key keeps the items of one form together
// in the order they were added, and IndexItemName gives the same items by name, ignoring case.
// ItemName has to remain in one of the shared lists joined there, or that index names a field that
// does not exist.
constexpr TableSchema kZFORMITM{"ZFORMITM.DB", kZFORMITMFields, kZFORMITMIndexes};

// ------------------------------------------------------------ ZFORMS.DB

constexpr SchemaField kZFORMSFields[] = {
    {"Index", Autoinc},
    {"Name", Alpha, 32, {.defaultValue = "Undefined"}},
    {"Group", Short},
    {"SnapToGrid", Logical, 0, {.defaultValue = "True"}},
    {"GridSpacing", Number, 0, {.defaultValue = "0.25"}},
    {"ShowMargins", Logical, 0, {.defaultValue = "True"}},
    {"ShowFields", Logical, 0, {.defaultValue = "True"}},
    {"ShowTestText", Logical, 0, {.defaultValue = "False"}},
    {"LockPositions", Logical, 0, {.defaultValue = "False"}},
    {"HasWizard", Logical},
    {"Order", Long},
    {"Version", Long},
};
// Form names may repeat, as Index alone is the key. UCOrder sorts by Order and then by name
// without regard to case: "b" and "A" with Order 1 and "a" with Order 2 come out as A, b, a.
constexpr SchemaIndex kZFORMSIndexes[] = {
    {"", {"Index"}, Primary, 0},
    {"UCName", {"Name"}, CaseInsensitive, 257},
    {"UCOrder", {"Order", "Name"}, CaseInsensitive, 256},
};
constexpr TableSchema kZFORMS{"ZFORMS.DB", kZFORMSFields, kZFORMSIndexes};

// ------------------------------------------------------------ ZFORMTMP.DB

constexpr SchemaField kZFORMTMPFields[] = {
    {"ClaimNumber", Autoinc},
    {"Dummy", Short},
};
// ClaimNumber is a generated number in this table, while MTDIARYP.DB has a text field of the same
// name with 24 characters. The two cannot be compared without converting one of them.
constexpr SchemaIndex kZFORMTMPIndexes[] = {
    {"", {"ClaimNumber"}, Primary, 0},
};
constexpr TableSchema kZFORMTMP{"ZFORMTMP.DB", kZFORMTMPFields, kZFORMTMPIndexes};

// A table defined above becomes part of the root layouts only by being listed here; one left out
// still compiles but is missing from what rootSchemas returns. The entries are in alphabetical
// order of the table names. The array can share its name with the one for the GMT tables because
// both are in unnamed namespaces.
constexpr const TableSchema *kSchemas[] = {
    &kADDONS,
    &kAUTOINCS,
    &kBOXES,
    &kCHAOSDEF,
    &kCHAOSRPT,
    &kCLAIMS,
    &kCONTROL,
    &kCOVS,
    &kCUSTOM,
    &kDELDIR,
    &kEPOPTS,
    &kHEADER,
    &kIMGLIB,
    &kINIDATA,
    &kMACRON,
    &kMACROS,
    &kMGCOLSEL,
    &kMGRPTCOL,
    &kMTACTION,
    &kMTADDONS,
    &kMTADDS,
    &kMTADHOCD,
    &kMTADHOCF,
    &kMTADHOCS,
    &kMTAPPT,
    &kMTDIARYL,
    &kMTDIARYP,
    &kMTDIARYS,
    &kMTREAD,
    &kMTSCHDAT,
    &kMTSCHIDX,
    &kMTTIPS,
    &kORVTMPL,
    &kPOLICIES,
    &kQDATA,
    &kQUERIES,
    &kQUEUE,
    &kRESTTEM1,
    &kRFGROUPS,
    &kRPTFIELD,
    &kRPTTMPGR,
    &kRPTTMPL0,
    &kRPTTMPL2,
    &kSTATES,
    &kZFMITMNA,
    &kZFMMAP,
    &kZFORMGRP,
    &kZFORMITM,
    &kZFORMS,
    &kZFORMTMP,
};

} // namespace

// Gives a view of the constant array and copies nothing. The array exists for the whole run of the
// program, so the span and the pointers in it may be kept, and its length follows from the array,
// so a new entry needs no count to be changed.
std::span<const TableSchema *const> rootSchemas()
{
    return kSchemas;
}

// Fixes the group to Root and passes the table and the force flag on as they are; the choice of
// the layout and the effect of force lie in makeTableFromSchema. MakeGmtTable differs in the group
// alone, so calling the wrong one of the two asks for a layout from the wrong set of tables.
void MakeRootTable(orv::db::Table &table, bool force)
{
    makeTableFromSchema(SchemaGroup::Root, table, force);
}
