// The built-in layouts of the claim tables (those of every claim folder and of the claim
// template "Empty"): the claim record, estimates, line items, documents, practice records
// and the building valuations.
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

constexpr auto kADDONSFields = join(SchemaField{"Sequence", Long}, SchemaField{"EstimateID", Long}, kAddonItemFields);
// Sequence alone is the key, so it must be unique over the whole table and not just within one
// EstimateID. Two estimates cannot both have an add-on with Sequence 1.
constexpr SchemaIndex kADDONSIndexes[] = {
    {"", {"Sequence"}, Primary, 0},
};
// join() lays its arguments end to end, so Sequence is field 1, EstimateID field 2 and the shared
// add-on list starts at field 3. A change to kAddonItemFields therefore changes this table too.
constexpr TableSchema kADDONS{"ADDONS.DB", kADDONSFields, kADDONSIndexes};

// ------------------------------------------------------------ ALECATS.DB

constexpr SchemaField kALECATSFields[] = {
    {"Catid", Long},
    {"Category", Alpha, 24},
};
// No index is given, so nothing in the layout stops two rows with the same Catid. Code that adds a
// category has to pick a free number itself, and rows are found by reading through the table.
constexpr TableSchema kALECATS{"ALECATS.DB", kALECATSFields, {}};

// ------------------------------------------------------------ ALEITEMS.DB

constexpr SchemaField kALEITEMSFields[] = {
    {"CatID", Long},
    {"EstID", Long},
    {"Title", Alpha, 50},
    {"Normal", Money},
    {"Actual", Money},
};
// Without a key the same CatID, EstID and Title can occur more than once. Normal and Actual have
// no default, so an amount that was not entered is blank rather than zero, and code that adds them
// up has to allow for that.
constexpr TableSchema kALEITEMS{"ALEITEMS.DB", kALEITEMSFields, {}};

// The amounts of an estimate, of an area and of a trade after the total replacement cost:
// actual cash value, the split by material, labor and equipment, payment, salvage and hours.
constexpr SchemaField kSplitAmountFields[] = {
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
};

// ------------------------------------------------------------ AREAS.DB

constexpr auto kAREASFields = join(
    SchemaField{"UniqueTransaction", Long},
    SchemaField{"OrderID", Long},
    SchemaField{"ParentID", Long},
    SchemaField{"Level", Long},
    SchemaField{"PagePrefix", Long},
    SchemaField{"IsGroup", Logical},
    SchemaField{"IsRoof", Logical},
    SchemaField{"IsBasement", Logical},
    SchemaField{"IsElevated", Logical},
    SchemaField{"Description", Alpha, 40},
    SchemaField{"EstimateID", Long},
    SchemaField{"HighestPicked", Number},
    SchemaField{"HighestCustom", Long},
    SchemaField{"LowerPerimeter", Number},
    SchemaField{"UpperPerimeter", Number},
    SchemaField{"FloorSQFT", Number},
    SchemaField{"WallSQFT", Number},
    SchemaField{"CeilingSQFT", Number},
    SchemaField{"RoofingSquares", Number},
    SchemaField{"RoofingWaste", Number},
    SchemaField{"RCV", Money},
    SchemaField{"Recoverable", Money},
    SchemaField{"NonRecoverable", Money},
    kSplitAmountFields,
    SchemaField{"Length", Number},
    SchemaField{"Width", Number},
    SchemaField{"Height", Number},
    SchemaField{"VaultHeight", Number},
    SchemaField{"VaultLocation", Number},
    SchemaField{"IsVaulted", Logical},
    SchemaField{"Notes", Memo, 2},
    SchemaField{"STAmount", Money},
    SchemaField{"HighestSplit", Long});
// The key is the area's own number and the order lives in OrderID, which has a separate index.
// Areas can thus be renumbered for display without changing the key. OrderID needs no unique
// values, since UserOrder is a secondary index.
constexpr SchemaIndex kAREASIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
    {"UserOrder", {"OrderID"}, CaseInsensitive, 256},
};
// The 16 shared amounts sit in the middle: 23 fields come before them, so ACV is field 24, Hours
// is field 39 and Length is field 40 of 48. Adding a field to kSplitAmountFields moves the later
// fields here and in ESTIMATE.DB and TRADES.DB as well.
constexpr TableSchema kAREAS{"AREAS.DB", kAREASFields, kAREASIndexes};

// ------------------------------------------------------------ AUTOINCS.DB

constexpr auto kAUTOINCSFields = join(kCounterFields);
// The whole layout is the shared counter list, passed through join() although nothing is added to
// it. With no index, a counter row is found by reading, and the layout does not prevent a second
// row for the same counter.
constexpr TableSchema kAUTOINCS{"AUTOINCS.DB", kAUTOINCSFields, {}};

// A photo of the claim (IMAGE.DB); a photo of a block of photos (BLKPHOTO.DB) has its order first.
constexpr SchemaField kPictureFields[] = {
    {"UniqueTransaction", Long},
    {"Description", Alpha, 24},
    {"ImageData", Binary},
    {"TakenBy", Alpha, 24, {.defaultValue = "Adjuster"}},
    {"Date", Date},
    {"Comment", Memo, 1},
    {"ScalePicture", Logical, 0, {.defaultValue = "True"}},
};

// ------------------------------------------------------------ BLKPHOTO.DB

constexpr auto kBLKPHOTOFields = join(SchemaField{"Order", Number}, kPictureFields);
// Order comes first so that the key itself keeps the photos in their order. UniqueTransaction is
// added because two photos may have the same Order: (2, 7) and (2, 9) can both exist. Moving a
// photo to another Order changes its primary key.
constexpr SchemaIndex kBLKPHOTOIndexes[] = {
    {"", {"Order", "UniqueTransaction"}, Primary, 0},
};
// Order is put before the 7 picture fields, which gives 8 in all and makes it the leading key
// field. It is a Number and not a Long, so a photo can go between 1 and 2 as 1.5 without
// renumbering the others.
constexpr TableSchema kBLKPHOTO{"BLKPHOTO.DB", kBLKPHOTOFields, kBLKPHOTOIndexes};

// ------------------------------------------------------------ BOOKS.DB

constexpr SchemaField kBOOKSFields[] = {
    {"UniqueTransaction", Long},
    {"Description", Alpha, 24},
    {"BookData", Memo, 1},
};
// The number is a plain Long, not an Autoinc, so the code that adds a row must supply one that is
// not yet used. A duplicate breaks the primary key.
constexpr SchemaIndex kBOOKSIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
};
// BookData is a memo, so the text is not held to a fixed length as Description is with its 24
// characters. The 1 after Memo is the field's declared size in the layout and not a limit on the
// text.
constexpr TableSchema kBOOKS{"BOOKS.DB", kBOOKSFields, kBOOKSIndexes};

// ------------------------------------------------------------ BOXES.DB

constexpr auto kBOXESFields = join(kDrawerFields);
// The drawer fields come unchanged from the shared list, and a change made for another table that
// uses that list reaches this one. The table has no key, so the layout does not make its rows
// distinct.
constexpr TableSchema kBOXES{"BOXES.DB", kBOXESFields, {}};

// ------------------------------------------------------------ CLAIMS.DB

constexpr auto kCLAIMSFields = join(kClaimRecordFields);
// The claim record uses the shared claim fields, so its layout stays the same as that of other
// tables built from kClaimRecordFields. There is no index, and the layout itself does not limit
// the table to one row.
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
// Here the key is an Autoinc: the table gives each new coverage its number when the row is posted,
// unlike the Long keys of ESTIMATE.DB and AREAS.DB. Code that needs the number, for example to
// store it in another row, has to read it after posting.
constexpr SchemaIndex kCOVERAGEIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
};
// Limits and deductibles are each described by a type, an amount, a percent and a parent, followed
// by the actual and applicable figures. Those results are stored fields, not computed by the
// table, so code that changes an input must also store the new results. InUse starts as False,
// while the other fields start blank.
constexpr TableSchema kCOVERAGE{"COVERAGE.DB", kCOVERAGEFields, kCOVERAGEIndexes};

// ------------------------------------------------------------ DEPS.DB

constexpr auto kDEPSFields = join(SchemaField{"EstimateID", Long}, kDepreciationRateFields);
// One rate row exists per estimate, scope or trade, and subtrade. With EstimateID leading, all
// rates of an estimate lie together and can be read as one range.
constexpr SchemaIndex kDEPSIndexes[] = {
    {"", {"EstimateID", "ScopeOrTrade", "Subtrade"}, Primary, 0},
};
// The cost database has a DEPS.DB as well, with the same rate fields but TableID in place of
// EstimateID as its first field and first key part. Rates can be carried over field by field, but
// the first field must be set to the estimate's number.
constexpr TableSchema kDEPS{"DEPS.DB", kDEPSFields, kDEPSIndexes};

// ------------------------------------------------------------ DIAGS.DB

constexpr auto kDIAGSFields = join(
    SchemaField{"UniqueTransaction", Long},
    kDiagramFields,
    SchemaField{"ItemCount", Alpha, 6},
    SchemaField{"Orientation", Alpha, 10},
    SchemaField{"Comment", Memo, 1},
    SchemaField{"FontSize", Alpha, 3},
    SchemaField{"FontColor", Alpha, 3},
    SchemaField{"FontName", Alpha, 50},
    SchemaField{"Calc", Memo, 1},
    SchemaField{"Waste", Number, 0, {.defaultValue = "0"}},
    SchemaField{"Fl/Sq", Logical, 0, {.defaultValue = "True"}},
    SchemaField{"UOM", Logical},
    SchemaField{"SToG", Logical}
);
// A diagram is found by its number alone. As the field is a Long, the adding code chooses the
// number.
constexpr SchemaIndex kDIAGSIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
};
// The shared diagram fields stand between the key and the fields this table adds. The defaults are
// texts whatever the field type: Waste starts at 0 from "0" and Fl/Sq at true from "True". UOM and
// SToG have no default and start blank, which is a third state beside true and false. "Fl/Sq"
// contains a slash, and code must use the name exactly so.
constexpr TableSchema kDIAGS{"DIAGS.DB", kDIAGSFields, kDIAGSIndexes};

// ------------------------------------------------------------ ESTIMATE.DB

constexpr auto kESTIMATEFields = join(
    SchemaField{"UniqueTransaction", Long},
    SchemaField{"EstimateType", Long},
    SchemaField{"Description", Alpha, 24},
    SchemaField{"Notes", Memo, 2},
    SchemaField{"Tnotes", Memo, 2},
    SchemaField{"Coverage", Long},
    SchemaField{"ApplyCoverage", Logical},
    SchemaField{"DatabaseID", Long},
    SchemaField{"GMTID", Long},
    SchemaField{"DatabaseName", Alpha, 60},
    SchemaField{"GMTName", Alpha, 60},
    SchemaField{"DepTableID", Long},
    SchemaField{"DepTableName", Alpha, 40},
    SchemaField{"DepByScope", Logical},
    SchemaField{"DepByAge", Logical},
    SchemaField{"DepMatOnly", Logical},
    SchemaField{"LFMaterial", Number},
    SchemaField{"LFLabor", Number},
    SchemaField{"LFEquipment", Number},
    SchemaField{"LFBasis", Alpha, 24},
    SchemaField{"RCV", Money},
    SchemaField{"Recoverable", Money},
    SchemaField{"Nonrecoverable", Money},
    kSplitAmountFields,
    SchemaField{"TypeOfRisk", Alpha, 40},
    SchemaField{"Foundation", Alpha, 40},
    SchemaField{"InteriorWall", Alpha, 40},
    SchemaField{"ExteriorWall", Alpha, 40},
    SchemaField{"Stories", Number},
    SchemaField{"Rooms", Number},
    SchemaField{"Baths", Number},
    SchemaField{"YearBuilt", Long},
    SchemaField{"Age", Number},
    SchemaField{"EconomicAge", Number},
    SchemaField{"Roof", Alpha, 20},
    SchemaField{"RoofAge", Number},
    SchemaField{"Basement", Alpha, 12},
    SchemaField{"Elevated", Alpha, 12},
    SchemaField{"MCA_RCV", Money},
    SchemaField{"MCA_REC", Money},
    SchemaField{"MCA_NON", Money},
    SchemaField{"MCA_ACV", Money},
    SchemaField{"IsOPCumulative", Logical},
    SchemaField{"IsOPVariable", Logical},
    SchemaField{"OPBasis", Long},
    SchemaField{"O_Percent", Number},
    SchemaField{"O_RCV", Money},
    SchemaField{"O_REC", Money},
    SchemaField{"O_NON", Money},
    SchemaField{"O_ACV", Money},
    SchemaField{"P_Percent", Number},
    SchemaField{"P_RCV", Money},
    SchemaField{"P_REC", Money},
    SchemaField{"P_NON", Money},
    SchemaField{"P_ACV", Money},
    SchemaField{"ADD_RCV", Money},
    SchemaField{"ADD_REC", Money},
    SchemaField{"ADD_NON", Money},
    SchemaField{"ADD_ACV", Money},
    SchemaField{"ADDT_RCV", Money},
    SchemaField{"ADDT_REC", Money},
    SchemaField{"ADDT_NON", Money},
    SchemaField{"ADDT_ACV", Money},
    SchemaField{"ADDN_RCV", Money},
    SchemaField{"ADDN_REC", Money},
    SchemaField{"ADDN_NON", Money},
    SchemaField{"ADDN_ACV", Money},
    SchemaField{"ST_RCV", Money},
    SchemaField{"ST_REC", Money},
    SchemaField{"ST_NON", Money},
    SchemaField{"ST_ACV", Money},
    SchemaField{"VDescription1", Alpha, 24},
    SchemaField{"VDescription2", Alpha, 24},
    SchemaField{"VDescription3", Alpha, 24},
    SchemaField{"VUser1", Logical},
    SchemaField{"VUser2", Logical},
    SchemaField{"VUser3", Logical},
    SchemaField{"VID1", Long},
    SchemaField{"VID2", Long},
    SchemaField{"VID3", Long},
    SchemaField{"VSQFT1", Number},
    SchemaField{"VSQFT2", Number},
    SchemaField{"VSQFT3", Number},
    SchemaField{"VCost1", Money},
    SchemaField{"VCost2", Money},
    SchemaField{"VCost3", Money},
    SchemaField{"VDep1", Money},
    SchemaField{"VDep2", Money},
    SchemaField{"VDep3", Money},
    SchemaField{"VTotal1", Money},
    SchemaField{"VTotal2", Money},
    SchemaField{"VTotal3", Money},
    SchemaField{"VRCV", Money},
    SchemaField{"VDEP", Money},
    SchemaField{"VACV", Money},
    SchemaField{"EstUppRCV", Money},
    SchemaField{"EstUppACV", Money},
    SchemaField{"IncMat", Logical},
    SchemaField{"IncLab", Logical},
    SchemaField{"IncEquip", Logical},
    SchemaField{"IncO", Logical},
    SchemaField{"IncP", Logical},
    SchemaField{"IncAddon", Logical},
    SchemaField{"UseRate", Logical},
    SchemaField{"SalesTaxRate", Number},
    SchemaField{"UserRCV_ST", Money},
    SchemaField{"UserACV_ST", Money},
    SchemaField{"ORSalvage", Logical},
    SchemaField{"UserSalvage", Money},
    SchemaField{"WhyORSalvage", Memo, 1},
    SchemaField{"ORDeductible", Logical},
    SchemaField{"UserDeductible", Money},
    SchemaField{"WhyORDeductible", Memo, 1},
    SchemaField{"IncludeOP", Logical},
    SchemaField{"IncludeBurden", Logical},
    SchemaField{"InsuredIncome", Money},
    SchemaField{"Residents", Long},
    SchemaField{"CostOfRepairs", Money},
    SchemaField{"TimeToRepair", Alpha, 30},
    SchemaField{"TimeAgreedWith", Alpha, 30},
    SchemaField{"MonthlyFRV", Money},
    SchemaField{"FRVBasis", Alpha, 30},
    SchemaField{"FRVSource", Alpha, 30},
    SchemaField{"Coinsurance", Number},
    SchemaField{"RCCApplies", Logical, 0, {.defaultValue = "False"}},
    SchemaField{"ForceRCC", Logical, 0, {.defaultValue = "False"}},
    SchemaField{"DefaultST", Number},
    SchemaField{"STAmount", Money},
    SchemaField{"WhyORsalestax", Memo, 1},
    SchemaField{"ORst", Logical, 0, {.defaultValue = "False"}},
    SchemaField{"UseOnForms", Logical},
    SchemaField{"RemovalProtection", Money, 0, {.defaultValue = "0"}},
    kEstimateDebrisFields);
// Other claim tables carry an EstimateID of type Long, as this key is. The table does not number
// its own rows, so a new estimate's number has to be fixed before its rows are written.
constexpr SchemaIndex kESTIMATEIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
};
// The shared amounts stand at the same places as in AREAS.DB: 23 fields precede them, so ACV is
// field 24 and Hours field 39. The field before them is spelled "Nonrecoverable" here and in
// TRADES.DB but "NonRecoverable" in AREAS.DB, which matters to code that compares names exactly.
// Of the fields listed here directly, RCCApplies, ForceRCC, ORst and RemovalProtection have
// defaults; the other flags and amounts start blank.
constexpr TableSchema kESTIMATE{"ESTIMATE.DB", kESTIMATEFields, kESTIMATEIndexes, 16384};

// ------------------------------------------------------------ FORM.DB

constexpr SchemaField kFORMFields[] = {
    {"UniqueTransaction", Long},
    {"Description", Alpha, 36},
    {"TemplateId", Long},
    {"LockForm", Logical, 0, {.defaultValue = "False"}},
    {"HasWizard", Logical},
};
// Each form has one row under its number, supplied by the code that adds it. Description is no key
// part, so two forms may have the same description.
constexpr SchemaIndex kFORMIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
};
// LockForm starts as False, so a new form is open for changes unless the code says otherwise.
// HasWizard has no default and must be set, or it stays blank.
constexpr TableSchema kFORM{"FORM.DB", kFORMFields, kFORMIndexes};

// ------------------------------------------------------------ FORMEDIT.DB

constexpr SchemaField kFORMEDITFields[] = {
    {"ExternalDataName", Alpha, 32},
    {"ExternalDataText", Alpha, 255},
    {"ExternalDataTextOriginal", Alpha, 255},
};
// The current text and the original text are kept side by side, each up to 255 characters, so that
// both are at hand in one row. No key makes ExternalDataName unique, so code that stores a value
// must look for an existing row first.
constexpr TableSchema kFORMEDIT{"FORMEDIT.DB", kFORMEDITFields, {}};

// ------------------------------------------------------------ FORMITEM.DB

constexpr auto kFORMITEMFields = join(
    SchemaField{"Index", Long},
    SchemaField{"ItemIndex", Long},
    kFormItemDrawingFields,
    unchecked(kFormItemValueFields),
    kFormItemSubfieldFields,
    SchemaField{"Default", Memo, 2});
// ItemIndex has to be unique just within one Index: (1, 5) and (2, 5) are different rows. All
// items with one Index lie together, in ItemIndex order, so they can be read as one range.
constexpr SchemaIndex kFORMITEMIndexes[] = {
    {"", {"Index", "ItemIndex"}, Primary, 0},
};
// Three shared lists make up the middle of the layout, and the value fields pass through
// unchecked() first, so their definition here is not simply that of the shared list. Fields placed
// straight into the join, such as Default, belong to this table alone. Their order fixes the field
// order of the table.
constexpr TableSchema kFORMITEM{"FORMITEM.DB", kFORMITEMFields, kFORMITEMIndexes};

// ------------------------------------------------------------ IMAGE.DB

constexpr auto kIMAGEFields = join(kPictureFields);
// A photo outside a block has no Order field, so its number alone is the key. Reading by this
// index gives the photos by number.
constexpr SchemaIndex kIMAGEIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
};
// The picture fields are the same as in BLKPHOTO.DB, where they follow Order. Copying between the
// two is best done by field name, because UniqueTransaction is field 1 here and field 2 there.
// Both tables fill TakenBy with "Adjuster" and ScalePicture with True when a row gives no value.
constexpr TableSchema kIMAGE{"IMAGE.DB", kIMAGEFields, kIMAGEIndexes};

// ------------------------------------------------------------ INIDATA.DB

constexpr SchemaField kINIDATAFields[] = {
    {"Group", Alpha, 30},
    {"Item", Alpha, 30},
    {"Unique", Autoinc},
    {"Data", Alpha, 255},
};
// Unique, an Autoinc, ends the key so that one Group and Item can have several rows. They then
// come in the order they were added: the rows numbered 4 and 9 of the same item are read as 4,
// then 9. Looking up a single setting means searching by the first two fields.
constexpr SchemaIndex kINIDATAIndexes[] = {
    {"", {"Group", "Item", "Unique"}, Primary, 0},
};
// Group and Item hold 30 characters each and Data 255. The values are text whatever they stand
// for, so numbers and flags have to be converted by the code that reads and writes them.
constexpr TableSchema kINIDATA{"INIDATA.DB", kINIDATAFields, kINIDATAIndexes};

// ------------------------------------------------------------ LOCALPB.DB

constexpr auto kLOCALPBFields = join(kContactFields, kContactLaterFields);
// The name leads the key, and MTIndex keeps two people with the same last name, first name and
// initial apart. Correcting a name therefore changes the key of the row. The two secondary indexes
// give the list by company or by person without regard to case. Their ids, 257 and 256, do not
// follow the order in the list and must stay distinct within the table.
constexpr SchemaIndex kLOCALPBIndexes[] = {
    {"", {"Last Name", "First Name", "MI", "MTIndex"}, Primary, 0},
    {"Company Name", {"Company", "Branch", "Last Name", "First Name"}, CaseInsensitive, 257},
    {"LastName", {"Last Name", "First Name", "Company", "Branch"}, CaseInsensitive, 256},
};
// The contact fields come from two shared lists, the later ones after the first. New fields that
// belong to every contact table go into those lists, while the four key fields must stay present
// under exactly these names, spaces included, for the indexes above to be made.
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
// The field is named "ORDER" in capitals, and the index has to name it the same way. Each row
// needs an order number of its own, since it is the whole key.
constexpr SchemaIndex kMASTERIndexes[] = {
    {"", {"ORDER"}, Primary, 0},
};
// Six separate flags, RunMode0 to RunMode5, allow a table to be marked for several run modes at
// once. None has a default, so a flag left out is blank and not False. Version and Revision are
// whole numbers, kept as two fields rather than one decimal number.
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
// Each amount has its own date, for invoiced, owed and paid, so one row can hold all three steps.
// Index is an ordinary Number field here and not a key: the table neither numbers its rows nor
// refuses a repeated Index.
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
// The key gives each entry a lasting number, and duedate lists the entries by date. Entries due on
// one day are ordered by SecIndex, which the writing code must fill. An entry without a due date
// still has its key and remains reachable by it.
constexpr SchemaIndex kMTDIARYIndexes[] = {
    {"", {"Index"}, Primary, 0},
    {"duedate", {"Due Date", "SecIndex"}, CaseInsensitive, 256},
};
// Start Day begins as "Manual" and Completed as False, so a new entry counts as open from the
// start. SecIndex is a Number, so 1.5 fits between 1 and 2 when an entry is put between two others
// of the same date.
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
// The invoice number in Index comes from the table on posting. Numbers of deleted invoices leave
// gaps, so the count of invoices cannot be taken from the highest number.
constexpr SchemaIndex kMTINVIndexes[] = {
    {"", {"Index"}, Primary, 0},
};
// The totals of the single kinds start at 0 so that they can be added at once, but Total Misc,
// Schedule Sub Total, Claim Amount and Misc1 to Misc5 have no default and start blank. The rates
// Hourly, Photo and Mileage are stored in the invoice itself, so a later change of rates elsewhere
// does not alter this row. "Commision" is spelled so in the table, and code must use that
// spelling.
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
// One row holds the costs of a subtrade within an estimate. A second entry for the same three
// numbers has to update that row, because inserting it would break the key.
constexpr SchemaIndex kMTJOBCSTIndexes[] = {
    {"", {"EstimateID", "Trade", "Subtrade"}, Primary, 0},
};
// Both costs have a lower bound of 0 and start at 0. A credit of -50 is thus outside the allowed
// range and cannot be stored as a negative cost. There is no upper bound beyond that of the Money
// type.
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
// MtDate orders the entries by day and then by SecIndex, while the key keeps the order in which
// they were added. An entry that is written up late takes a high MTIndex but still appears at its
// own date through the secondary index.
constexpr SchemaIndex kMTTSIndexes[] = {
    {"", {"MTIndex"}, Primary, 0},
    {"MtDate", {"Date", "SecIndex"}, CaseInsensitive, 256},
};
// Quantities and money start at 0 and Billable and Print in Notes at True, so an entry with
// nothing but a date and a text is complete. Total cost is a stored field: the table does not add
// Phone, Tolls, Parking and the rest, so code that changes one of them must store the total again.
// SecIndex has no default and needs a value for a definite order within a day.
constexpr TableSchema kMTTS{"MTTS.DB", kMTTSFields, kMTTSIndexes};

// ------------------------------------------------------------ REPAIRS.DB

constexpr auto kREPAIRSFields = join(
    SchemaField{"Unique", Long},
    kItemMeasureFields,
    SchemaField{"Name", Memo, 34},
    kItemCostFields,
    SchemaField{"Notes", Memo, 1},
    kItemTradeFields,
    defaulted(kItemDbCostFields, {"DBCrewRate", "DBUCLabor", "DBUCEquipment", "DBUCMaterial", "DBUCUMH"}, "0"),
    kItemDbQuantityFields,
    SchemaField{"OrvUCCost", Money},
    kItemTrackingFields);
// An item has one row per area and scope, so Unique 12 in area 3 may have rows for scopes 1 and 2.
// The three other indexes all begin with Area, which lets the items of a single area be read as a
// range in trade order, in picked order or in the order of the tree. Their ids run downwards, 258
// to 256, and each must keep its own id.
constexpr SchemaIndex kREPAIRSIndexes[] = {
    {"", {"Unique", "Area", "Scope"}, Primary, 0},
    {"TradeOrder", {"Area", "Trade", "SubTrade", "Unique", "Scope"}, CaseInsensitive, 258},
    {"UserOrder", {"Area", "OrderPicked", "Scope", "Unique"}, CaseInsensitive, 257},
    {"ScreenOrder", {"Area", "LastTreeIndex", "Scope"}, CaseInsensitive, 256},
};
// Six shared item lists are joined with three fields of this table between them, so the order of
// the arguments is the field order. defaulted() gives "0" to the five named cost fields of
// kItemDbCostFields for this table. The names in that list must match the shared fields, so
// renaming a field there requires the same change here.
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
// Reports are kept by number, and StandardReportNumber is not part of the key. Several rows can
// therefore have the same standard report number, including its default 0.
constexpr SchemaIndex kREPORTIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
};
// The report itself is one Binary field, while its description and its six Number settings are
// separate fields that can be read without unpacking it. New Report starts as True and the
// standard header as False. The six settings have no default and stay blank until they are
// written.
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
// ByArea collects the roof sections of one area, and ByOrder lists sections by OrderID over the
// whole table. Since ByArea has no second field, code that needs the sections of an area in a
// particular order must sort them or select them from ByOrder.
constexpr SchemaIndex kROOFSIndexes[] = {
    {"", {"Sequence"}, Primary, 0},
    {"ByArea", {"Area"}, CaseInsensitive, 257},
    {"ByOrder", {"OrderID"}, CaseInsensitive, 256},
};
// The measures M1 to M6 are general fields beside SectionType and have no default, so a measure
// that was not entered is blank and must not be taken for zero. RoofingSquares is stored too, so
// it has to be written again when a measure changes.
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
// The table has no key, so the layout permits several rows with the same EstimateType, and code
// that expects one row per type has to see to that itself. The amounts are stored results without
// defaults. PayableNow, for instance, does not follow a change of Advance1 or Advance2 on its own.
constexpr TableSchema kSOL{"SOL.DB", kSOLFields, {}};

// ------------------------------------------------------------ TRADES.DB

constexpr auto kTRADESFields = join(
    SchemaField{"EstimateID", Long},
    SchemaField{"Trade", Long},
    SchemaField{"Subtrade", Long},
    SchemaField{"RCV", Money},
    SchemaField{"Recoverable", Money},
    SchemaField{"Nonrecoverable", Money},
    kSplitAmountFields,
    SchemaField{"IsExcluded", Logical},
    SchemaField{"ApplyMinCharge", Logical},
    SchemaField{"MinChargeAdj", Money});
// Totals are kept per estimate, trade and subtrade, and the leading EstimateID keeps the rows of
// an estimate together. The key has the same parts as that of MTJOBCST.DB, so a row of one can be
// looked up in the other by the same three values.
constexpr SchemaIndex kTRADESIndexes[] = {
    {"", {"EstimateID", "Trade", "Subtrade"}, Primary, 0},
};
// Six fields come before the shared amounts, which puts ACV at field 7 and Hours at field 22 of
// 25. They stand elsewhere in ESTIMATE.DB and AREAS.DB, so code that handles all three should go
// by name and not by position. The cost database's TRADES.DB is another layout, with just a number
// and a name for each trade.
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
// SectionID alone is unique over all valuations. ValuationIndex exists because the key does not
// start with the valuation: through it the sections of one valuation form a range, ordered by
// SectionID.
constexpr SchemaIndex kI2VSECTSIndexes[] = {
    {"", {"SectionID"}, Primary, 0},
    {"ValuationIndex", {"ValuationID", "SectionID"}, CaseInsensitive, 256},
};
// The percent fields here are plain numbers without bounds or defaults, unlike those made with
// share() further down. A value of 130 passes the layout, and a material that was not entered is
// blank, so code that adds up shares must handle both. MathValid and AssembliesValid have no
// default either, so a new section is neither valid nor invalid until they are set. WallHeight
// starts at 8.
constexpr TableSchema kI2VSECTS{"I2VSECTS.DB", kI2VSECTSFields, kI2VSECTSIndexes};

// ------------------------------------------------------------ I2VUNITS.DB

constexpr auto kI2VUNITSFields = join(kValuationUnitFields);
// The indexes follow the pattern of I2VSECTS.DB: a key that is unique over the whole table, and a
// second index that gathers the units of one valuation. Both rely on field names in the shared
// unit list.
constexpr SchemaIndex kI2VUNITSIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
    {"ValuationIndex", {"ValuationID", "UniqueTransaction"}, CaseInsensitive, 256},
};
// The field list comes entirely from kValuationUnitFields, so a field added there for another
// table also appears here. This is the place to join further fields if they should belong to this
// table alone.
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
// The size range is part of the key, so one assembly can be listed several times in a subdivision:
// ranges 0 to 1000 and 1000 to 2000 are two rows. ValuationDivision puts DivisionCode before
// SectionId, which gathers a division across all sections of a valuation. GroupIndex instead finds
// the assemblies of one GroupCode within a subdivision.
constexpr SchemaIndex kMASSM1Indexes[] = {
    {"", {"ValuationId", "SectionId", "DivisionCode", "SubdivisionCode", "Assembly_num", "SF_Start_Range", "SF_End_Range"}, Primary, 0},
    {"ValuationDivision", {"ValuationId", "DivisionCode", "SectionId"}, CaseInsensitive, 257},
    {"GroupIndex", {"ValuationId", "SectionId", "DivisionCode", "SubdivisionCode", "GroupCode"}, CaseInsensitive, 256},
};
// Calculated and overriding costs are held side by side, and Override, False at first, is there to
// tell which set applies. The calculated figures can so stay in place when a user enters others.
// The overriding fields have no default, so they are blank until written, and Override should not
// be set before them.
constexpr TableSchema kMASSM1{"MASSM1.DB", kMASSM1Fields, kMASSM1Indexes};

// A share of a building in percent, from 0 to 100, none at first.
constexpr SchemaField share(const char *name)
{
    // The limits apply to each field by itself: 60 in one siding share and 60 in another are both
    // accepted although they make 120. Code that needs a group to total 100 must check that
    // itself. The default of 0 lets the shares be added without a test for blanks. The function is
    // constexpr so that the field lists can be built at compile time.
    return {name, Number, 0, {.minValue = "0", .maxValue = "100", .defaultValue = "0"}};
}

// The parts of a building by material, as a building valuation and its model give them.
// The shares of the siding materials.
constexpr SchemaField kSidingShares[] = {
    share("Stucco %"),
    share("Plywood %"),
    share("Aluminum %"),
    share("Vinyl %"),
    share("Wood Boards %"),
    share("Wood Shingles %"),
    share("Brick Veneer %"),
    share("Stone Veneer %"),
};
// The shares of the foundations.
constexpr SchemaField kFoundationShares[] = {
    share("Concrete Slab %"),
    share("Unfinished Basement %"),
    share("Finished Basement %"),
    share("Crawlspace with slab %"),
    share("Crawlspace without slab %"),
    share("Pier Foundation %"),
};
// The shares of the roofing materials.
constexpr SchemaField kRoofingShares[] = {
    share("Roll %"),
    share("Preformed Metal %"),
    share("Clay Tile %"),
    share("Asphalt Shingles %"),
    share("Laminated Shingles %"),
    share("Slate %"),
    share("Wood Shingles/Shakes %"),
    share("Concrete Tiles %"),
    share("Copper %"),
};
// The first shares of the floorings.
constexpr SchemaField kFlooringShares[] = {
    share("Sheet Vinyl %"),
    share("Vinyl Tiles %"),
    share("Asphalt Tiles %"),
    share("Nylon Carpet %"),
};
// The last shares of the floorings, the heating and the baths.
constexpr SchemaField kLastFlooringAndRoomFields[] = {
    share("Ceramic Tile %"),
    share("Wool Carpet %"),
    share("Wood %"),
    share("Olefin Carpet %"),
    {"HVAC", Short, 0, {.defaultValue = "-1"}},
    {"Full Baths", Short},
    {"Half Baths", Short},
    {"Master Baths", Short},
};

// ------------------------------------------------------------ MVALUE.DB

constexpr auto kMVALUEFields = join(
    SchemaField{"UniqueTransaction", Long},
    SchemaField{"Description", Alpha, 24},
    SchemaField{"QualityIndex", Short, 0, {.defaultValue = "0"}},
    kSidingShares,
    kFoundationShares,
    SchemaField{"Town House", Logical, 0, {.defaultValue = "False"}},
    SchemaField{"End Unit", Logical, 0, {.defaultValue = "False"}},
    SchemaField{"Modular", Logical, 0, {.defaultValue = "False"}},
    kRoofingShares,
    kFlooringShares,
    share("Nylon Carpet Over Wood %"),
    share("Wool Carpet Over Wood %"),
    kLastFlooringAndRoomFields,
    SchemaField{"DataYear", Alpha, 12},
    SchemaField{"Property Street", Memo, 64},
    SchemaField{"Property City", Alpha, 32},
    SchemaField{"Property State", Alpha, 2},
    SchemaField{"Property Zip", Alpha, 10});
// ByDescription lists the models by name without regard to case. It is no key, so two models may
// have the same description, and a search by name can meet more than one row.
constexpr SchemaIndex kMVALUEIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
    {"ByDescription", {"Description"}, CaseInsensitive, 256},
};
// The joined groups give 48 fields, 33 of them shares; the roofing starts at field 21, after 3 + 8
// + 6 + 3 others. The two "Over Wood" shares are written here and not in kFlooringShares because
// VALUE.DB spells them "over". Adding a material to a shared group changes both tables, while
// these two must be changed in each.
constexpr TableSchema kMVALUE{"MVALUE.DB", kMVALUEFields, kMVALUEIndexes, 4096};

// ------------------------------------------------------------ RPTXXX01.DB

constexpr SchemaField kRPTXXX01Fields[] = {
    {"Description", Memo, 240},
    {"Cost", Money},
};
// Each row is a text with a cost, and no field gives its place. Without an index or an order
// field, the sequence of the lines rests on the order in which they are written.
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
// A subdivision has one selection per section, since SelectionCode is not part of the key:
// choosing another code updates the row. SelectionIndex starts with the same three fields but
// sorts by SelectionCode next, so it answers which subdivisions use a given code.
constexpr SchemaIndex kSELECTIndexes[] = {
    {"", {"ValuationId", "SectionId", "DivisionCode", "SubdivisionCode"}, Primary, 0},
    {"SelectionIndex", {"ValuationId", "SectionId", "DivisionCode", "SelectionCode", "SubdivisionCode"}, CaseInsensitive, 256},
};
// Qty and Pct start at 0, whereas Original Qty and Original Pct start blank, so an original of
// zero can be told from none stored. Changed starts as True, which marks a new row as changed
// until code clears it. QtySuppress and PctSuppress have to be set explicitly.
constexpr TableSchema kSELECT{"SELECT.DB", kSELECTFields, kSELECTIndexes};

// ------------------------------------------------------------ SFLOOR.DB

constexpr SchemaField kSFLOORFields[] = {
    {"UniqueIdentifier", Long},
    {"FloorNumber", Long},
    {"FloorArea", Number, 0, {.defaultValue = "0"}},
};
// FloorNumber repeats from building to building, so the identifier is needed before it: (10, 1)
// and (11, 1) are two first rows. The floors of one identifier are read in number order.
constexpr SchemaIndex kSFLOORIndexes[] = {
    {"", {"UniqueIdentifier", "FloorNumber"}, Primary, 0},
};
// The number of floors is not stored here but follows from the rows. A floor without a given area
// counts as 0 in a sum, so a missing entry does not stop the addition but makes the total too
// small.
constexpr TableSchema kSFLOOR{"SFLOOR.DB", kSFLOORFields, kSFLOORIndexes};

// An add-in, an alternative or a built-in of a building valuation, each in a table of its own.
constexpr SchemaField kSmItemFields[] = {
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
// The Autoinc runs through the whole table and does not restart for each valuation: if valuation 1
// has items 1 and 2, the first item of valuation 2 gets 3. Each of the three tables that share
// this index and field list still counts for itself, so an item is identified by its table
// together with its number.
constexpr SchemaIndex kSmItemIndexes[] = {
    {"", {"Valuationid", "UniqueIdentifier"}, Primary, 0},
};

// ------------------------------------------------------------ SMADDIN.DB


constexpr TableSchema kSMADDIN{"SMADDIN.DB", kSmItemFields, kSmItemIndexes};

// ------------------------------------------------------------ SMALTERN.DB


constexpr TableSchema kSMALTERN{"SMALTERN.DB", kSmItemFields, kSmItemIndexes};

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
// The key holds neither ValuationId nor UnitsId, so the table has room for one row per assembly
// and unit, whatever valuation it belongs to. Writing the same assembly for another valuation has
// to replace or update the row that is there.
constexpr SchemaIndex kSMASSMIndexes[] = {
    {"", {"Assembly_num", "Unit"}, Primary, 0},
};
// Assembly_num has 10 characters here and in MASSM1.DB but 8 in SMVALU.DB, so numbers should be
// checked for length before they are copied there. The costs are kept both as a whole and per sf,
// and all four must be written together to stay consistent.
constexpr TableSchema kSMASSM{"SMASSM.DB", kSMASSMFields, kSMASSMIndexes};

// ------------------------------------------------------------ SMBLTIN.DB


constexpr TableSchema kSMBLTIN{"SMBLTIN.DB", kSmItemFields, kSmItemIndexes};

// ------------------------------------------------------------ SMUSRDEF.DB

constexpr SchemaField kSMUSRDEFFields[] = {
    {"Valuationid", Long},
    {"UniqueIdentifier", Autoinc},
    {"Description", Alpha, 75},
    {"Quantity", Number, 0, {.defaultValue = "1"}},
    {"Cost", Money, 0, {.defaultValue = "0"}},
};
// The key is built as for the three tables with kSmItemFields, so rows are read by valuation in
// the same way. The entries of one valuation come in the order in which they were added.
constexpr SchemaIndex kSMUSRDEFIndexes[] = {
    {"", {"Valuationid", "UniqueIdentifier"}, Primary, 0},
};
// Quantity starts at 1 rather than 0, so an entry with just a cost counts once. A single Cost
// field replaces the four quality costs and the override of the other item tables, so code written
// for kSmItemFields cannot be used on this table unchanged.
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
// Five parts are needed because a valuation's unit can use several assemblies for one component,
// and the same assembly in different units of measure. IsBasement is not part of the key, so one
// assembly cannot have separate basement and other rows under the same five values.
constexpr SchemaIndex kSMVALUIndexes[] = {
    {"", {"ValuationId", "UnitsId", "Component_num", "Assembly_num", "Unit"}, Primary, 0},
};
// The costs are stored step by step, from the base cost through factors and overrides to the net
// cost, with one field for material and one for installation at each step. They start at 0, so a
// step that was not run looks the same as one that gave nothing. After a change every later step
// has to be stored again, because the table computes none of them.
constexpr TableSchema kSMVALU{"SMVALU.DB", kSMVALUFields, kSMVALUIndexes};

// ------------------------------------------------------------ SROOMS.DB

constexpr SchemaField kSROOMSFields[] = {
    {"UniqueId", Long},
    {"RoomName", Alpha, 16},
    {"Width", Number},
    {"Length", Number},
};
// The room name is part of the key, so it must be unique within one UniqueId and is limited to 16
// characters. Two bedrooms need names such as "Bedroom 1" and "Bedroom 2", and renaming a room
// changes its key.
constexpr SchemaIndex kSROOMSIndexes[] = {
    {"", {"UniqueId", "RoomName"}, Primary, 0},
};
// Width and Length are stored without an area, so code multiplies them when it needs one. Neither
// has a default, and a room with a blank measure has no known area rather than an area of 0.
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
// AddonBuiltinType in the middle of the key keeps the rows of one type together within a DBKey.
// Inverse leaves the type out and sorts all rows of a DBKey by InverseIndex, which is a plain Long
// that the adding code must fill.
constexpr SchemaIndex kSTADDONIndexes[] = {
    {"", {"DBKey", "AddonBuiltinType", "UniqueIndex"}, Primary, 0},
    {"Inverse", {"DBKey", "InverseIndex"}, CaseInsensitive, 256},
};
// CalcCost and OverrideCost are kept apart, and Override starts as False, so the calculated cost
// can remain when the user gives another. UnitCost and TotalCost are stored as well and have to be
// written again after a change of Quantity or of the override.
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
// In contrast to STADDON.DB the key has no type part, so rows of a DBKey come simply in the order
// they were added. The second index has the same name and the same fields as there, and code can
// open either table by it.
constexpr SchemaIndex kSTBUILTIndexes[] = {
    {"", {"DBKey", "UniqueIndex"}, Primary, 0},
    {"Inverse", {"DBKey", "InverseIndex"}, CaseInsensitive, 256},
};
// Quantity is a whole number that starts at 1, while in STADDON.DB it is a Number without a
// default. Override has no default here, so a new row has it blank: code should test for true and
// treat a blank as no override.
constexpr TableSchema kSTBUILT{"STBUILT.DB", kSTBUILTFields, kSTBUILTIndexes};

// ------------------------------------------------------------ STEXTRA.DB

constexpr SchemaField kSTEXTRAFields[] = {
    {"ComponentName", Alpha, 41},
    {"ComponentText", Memo, 240},
    {"ComponentCost", Money},
};
// ComponentName is 41 characters long as in STRUVALU.DB, so a name from there fits. The table has
// no number that ties a row to a valuation and no key, so its rows cannot be told apart by owner.
constexpr TableSchema kSTEXTRA{"STEXTRA.DB", kSTEXTRAFields, {}};

// ------------------------------------------------------------ STRPTTMP.DB

constexpr SchemaField kSTRPTTMPFields[] = {
    {"ComponentName", Alpha, 63},
    {"ComponentText", Memo, 240},
    {"ComponentCost", Alpha, 20},
};
// The cost is text of up to 20 characters here, not Money as in STEXTRA.DB, so a row can hold a
// cost that is already formatted or none at all. It cannot be added up, and sorted as text "900"
// comes after "1000". Names may have 63 characters, so copying back to a field of 41 can lose the
// end.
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
// Each component has one row per valuation, and ComponentIndex gives the reading order. As both
// parts are plain Longs, the same component numbers can be used again in every valuation.
constexpr SchemaIndex kSTRUVALUIndexes[] = {
    {"", {"UniqueTransaction", "ComponentIndex"}, Primary, 0},
};
// OverrideCost stands beside ComponentCost and does not replace it; UseOverride, False at first,
// decides between them. Turning the override off again thus brings back the earlier cost.
// ComponentQuality is a Number and ComponentQualityIndex a separate Long, so a change of quality
// has to keep the two in step.
constexpr TableSchema kSTRUVALU{"STRUVALU.DB", kSTRUVALUFields, kSTRUVALUIndexes};

// ------------------------------------------------------------ VALUE.DB

constexpr auto kVALUEFields = join(
    SchemaField{"UniqueTransaction", Long},
    SchemaField{"Description", Alpha, 24},
    SchemaField{"Category", Short, 0, {.defaultValue = "0"}},
    SchemaField{"Type", Short, 0, {.defaultValue = "0"}},
    SchemaField{"Class", Short, 0, {.defaultValue = "0"}},
    SchemaField{"CategoryDescription", Alpha, 24},
    SchemaField{"TypeDescription", Alpha, 96},
    SchemaField{"ClassDescription", Alpha, 72},
    SchemaField{"NewCategoryTypeClass", Logical, 0, {.defaultValue = "True"}},
    SchemaField{"QualityIndex", Number, 0, {.defaultValue = "-1"}},
    SchemaField{"QualityDescription", Alpha, 32},
    SchemaField{"Building CPSF", Money},
    SchemaField{"Building TC", Money},
    SchemaField{"Building Dep", Money},
    SchemaField{"Building Area", Number},
    SchemaField{"Building Stories", Short, 0, {.defaultValue = "1"}},
    SchemaField{"Building Story Table Name", Alpha, 10},
    SchemaField{"Building Story Height", Number},
    SchemaField{"Building Units", Short, 0, {.defaultValue = "1"}},
    SchemaField{"Building Year Built", Short},
    SchemaField{"Building Economic Age", Short},
    SchemaField{"Building Depreciation", Number},
    SchemaField{"Building Outside Metro", Logical, 0, {.defaultValue = "False"}},
    SchemaField{"Building is Repetitive", Logical, 0, {.defaultValue = "False"}},
    SchemaField{"Subtract Basement Cost", Logical, 0, {.defaultValue = "False"}},
    SchemaField{"Building Slab Size", Number},
    SchemaField{"Building Slab Size is Pct", Logical, 0, {.defaultValue = "False"}},
    SchemaField{"BuildingNearestCity", Alpha, 30},
    SchemaField{"Owner Last Name", Alpha, 36},
    SchemaField{"Owner First Name", Alpha, 18},
    SchemaField{"Owner Middle Initial", Alpha, 1},
    SchemaField{"Property Street", Memo, 100},
    SchemaField{"Property City", Alpha, 30},
    SchemaField{"Property State", Alpha, 2},
    SchemaField{"Property Zip", Alpha, 10},
    SchemaField{"Date of Appraisal", Date},
    SchemaField{"User Defined 1", Alpha, 32},
    SchemaField{"User Defined 2", Alpha, 32},
    SchemaField{"Q1", Short},
    SchemaField{"Q2", Short},
    SchemaField{"Q3", Short},
    SchemaField{"Q4", Short},
    SchemaField{"Q5", Short},
    SchemaField{"Q6", Short},
    SchemaField{"DataYear", Alpha, 12},
    SchemaField{"SidingChanged", Logical, 0, {.defaultValue = "False"}},
    kSidingShares,
    SchemaField{"FoundationChanged", Logical},
    kFoundationShares,
    SchemaField{"Town House", Logical},
    SchemaField{"End Unit", Logical},
    SchemaField{"Modular", Logical},
    SchemaField{"RoofingChanged", Logical, 0, {.defaultValue = "False"}},
    kRoofingShares,
    SchemaField{"FlooringChanged", Logical, 0, {.defaultValue = "False"}},
    kFlooringShares,
    share("Nylon Carpet over Wood %"),
    share("Wool Carpet over Wood %"),
    kLastFlooringAndRoomFields);
// The indexes are those of MVALUE.DB, so valuations and models can be looked up by the same code.
// Descriptions may repeat, and UniqueTransaction is what identifies a valuation.
constexpr SchemaIndex kVALUEIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
    {"ByDescription", {"Description"}, CaseInsensitive, 256},
};
// The share groups are the same as in MVALUE.DB, so those fields can be copied by name, but other
// fields differ. QualityIndex is a Number starting at -1 here and a Short starting at 0 there;
// Property City has 30 characters here and 32 there; Town House, End Unit and Modular have no
// default here. The two "over Wood" shares are spelled with a small "o", so an exact comparison of
// names does not match them.
constexpr TableSchema kVALUE{"VALUE.DB", kVALUEFields, kVALUEIndexes, 4096};

// A table belongs to the claim group by being in this list, so a new definition above has no
// effect until its address is added. The 50 entries are in two alphabetical runs, the claim tables
// from ADDONS to TRADES and the building valuations from I2VSECTS to VALUE. The definitions are in
// the unnamed namespace, so kDEPS and kTRADES do not clash with the cost database's tables of the
// same names.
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

// Gives read access to the claim layouts for code outside this unit, which cannot reach the
// definitions by name. The span and the pointers in it remain valid for the whole run, because the
// layouts are constants with static storage, so the caller has nothing to free.
std::span<const TableSchema *const> claimSchemas()
{
    // The array converts to a span that takes its length from the array, so no count has to be
    // kept up to date when a table is added.
    return kSchemas;
}

// Makes one claim table from its built-in layout by handing the table to the common maker, as
// MakeCostDbTable does for cost databases. The caller supplies the table object, and force is
// passed on unchanged.
void MakeClaimTable(orv::db::Table &table, bool force)
{
    // The group has to be named because a file name alone is not enough: DEPS.DB and TRADES.DB
    // exist both here and in a cost database, with different fields and keys. With the other group
    // a claim's TRADES.DB would be matched to a layout without EstimateID or amounts.
    makeTableFromSchema(SchemaGroup::Claim, table, force);
}
