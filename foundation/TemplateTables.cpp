// The definitions of the tables that ship with the templates and have no built-in
// schema (TemplateTables.h), each from the code that owns it: the fields it reads and
// writes, the keys it searches. Sizes that nothing fixes are chosen to hold what is put
// there.
//
// One definition per table: its fields in order, then its indexes (the primary index
// first), then the entry of the list with its place.
//
// Not here, on purpose (tables without a built-in schema that a new data root does not get):
// - opened only when the file is there, whose mere presence changes what the program does:
//   locfacs5.db of a GMT (zip-based location factors instead of locfacs.db),
//   CImages.DB and CImgMap of a cost database (item pictures), DepAudit.db,
//   Excess_Names.DB, Excess_Items.DB, OverLapN.DB, OverLapS.DB of a cost database, RPTTMPL1.DB of the data root (an older version's templates);
// - made by the program itself from another table: ID_ORIG.DB of a copied GMT, the scratch copies mtroofs, TmpDiags, greps, LMT, Arcs and Arcs1 (from the
//   Empty template's roofs, Diags, repairs and Claims tables);
// - no table at all: ExtraClm.db (INI text), pubs of a GMT (only copied and
//   deleted by mask; the publication list is pubs.txt);
// - other folders: the valuation cost tables (STCOSTR1.DB ... STABCOST.DB, TradeIdx.db,
//   TradeDat.db, szipmod.db) of the data root's "????V2A" folders, which come
//   with the valuation data, and LinkTrades.DB / LinkVeltrum.DB of a conversion's target
//   database.

#include "foundation/TemplateTables.h"

#include "foundation/SchemaFields.h"
#include "foundation/UpdateFieldLists.h"

namespace {

using enum orv::db::FieldType;
using enum SchemaIndexKind;

// ============================================================ data root and NewSetup

// ------------------------------------------------------------ Messages.db
// The warehouse messages about claims. The system-file
// update adds HasFlagChanged to older copies (UpdateFieldLists.cpp).

constexpr SchemaField kMessagesFields[] = {
    {"UMessageId", Autoinc},
    {"SRVMessageId", Long},
    {"SRVParentMessageId", Long},
    {"SRVParentReplyMessageId", Long},
    {"SRVClaimId", Long},
    {"From", Alpha, 60},
    {"To", Alpha, 60},
    {"Sent", Timestamp},
    {"Received", Timestamp},
    {"Subject", Alpha, 128},
    {"Message", Memo, 1},
    {"IsOwner", Logical},
    {"IsNew", Logical},
    {"IsUrgent", Logical},
    {"IsFlagged", Logical},
    {"IsFlagComplete", Logical},
    {"ReplyBy", Timestamp},
    {"HasFlagChanged", Logical},
};
constexpr SchemaIndex kMessagesIndexes[] = {
    {"", {"UMessageId"}, Primary, 0},
    {"IndexSRVMessageId", {"SRVMessageId"}, CaseInsensitive, 256},
};

// ------------------------------------------------------------ PGT.db, PGTI.db
// The print-group templates and their items, in print order (PGTI.db has no
// key: its rows are read back in the order they were appended). The system-file update
// adds PGT.db's indexes when they are missing.

constexpr SchemaField kPGTFields[] = {
    {"PGTID", Autoinc},
    {"Description", Alpha, 60},
};
constexpr SchemaIndex kPGTIndexes[] = {
    {"", {"PGTID"}, Primary, 0},
    {"DescrIndex", {"Description"}, CaseInsensitive, 256},
};

constexpr SchemaField kPGTIFields[] = {
    {"PGTID", Long},
    {"Description", Alpha, 80},
    {"PrtType", Long},
    {"StoredOptions", Binary},
};

// ------------------------------------------------------------ Advisory.db
// The advisory texts that the "Audit Message" box shows, found by UID. Its
// rows come with the program's data; the new data root ships it empty.

constexpr SchemaField kAdvisoryFields[] = {
    {"UID", Long},
    {"Advisory", Memo, 1},
};
constexpr SchemaIndex kAdvisoryIndexes[] = {
    {"", {"UID"}, Primary, 0},
};

// ------------------------------------------------------------ CustomCat.db
// The categories of the users' custom line items (Custom.db).

constexpr SchemaField kCustomCatFields[] = {
    {"Unique", Autoinc},
    {"Name", Alpha, 40},
    {"UserID", Long},
    {"OrderNo", Long},
};
constexpr SchemaIndex kCustomCatIndexes[] = {
    {"", {"Unique"}, Primary, 0},
};

// ------------------------------------------------------------ DiagLibCat.db, DiagLib.db
// The diagram library, its categories and its diagrams.

constexpr SchemaField kDiagLibCatFields[] = {
    {"Unique", Autoinc},
    {"Name", Alpha, 40},
    {"UserID", Long},
    {"OrderNo", Long},
    {"SystemCategory", Short},
};
constexpr SchemaIndex kDiagLibCatIndexes[] = {
    {"", {"Unique"}, Primary, 0},
};

constexpr SchemaField kDiagLibFields[] = {
    {"Unique", Autoinc},
    {"Category", Long},
    {"Name", Alpha, 40},
    {"DiagramBlob", Binary},
    {"Calc", Memo, 1},
    {"SystemDiagram", Short},
};
constexpr SchemaIndex kDiagLibIndexes[] = {
    {"", {"Unique"}, Primary, 0},
};

// ------------------------------------------------------------ Form_TmplGrp.db, Form_TmplItm.db
// The fill-in form templates and their forms.

constexpr SchemaField kFormTmplGrpFields[] = {
    {"UID", Autoinc},
    {"Name", Alpha, 60},
    {"UserID", Long},
    {"KRT_Template", Logical},
};
constexpr SchemaIndex kFormTmplGrpIndexes[] = {
    {"", {"UID"}, Primary, 0},
};

constexpr SchemaField kFormTmplItmFields[] = {
    {"Form_Template_GID", Long},
    {"Form_Group", Long},
    {"Form_ID", Long},
};

// ============================================================ Help folder

// ------------------------------------------------------------ kvwhelp.db, kvchelp.db
// The help context of each screen; read filtered on "screen = name". It
// ships with the help files; the new data root has it empty, so every screen gets the
// default topic.

constexpr SchemaField kHelpFields[] = {
    {"screen", Alpha, 60},
    {"HelpTopic", Long},
};

// ============================================================ Empty (claim folders)

// ------------------------------------------------------------ SubEst.db
// The totals of the mold sub-estimate (type 1) and of the
// rest (type 2) of each estimate, summed field by field with the Estimate.db row.

#define ORV_MONEY4(p) {p "_RCV", Money}, {p "_REC", Money}, {p "_NON", Money}, {p "_ACV", Money}

constexpr SchemaField kSubEstFields[] = {
    {"EstimateID", Long},
    {"SubEstimateType", Long},
    {"Description", Alpha, 40},
    {"RCV", Money},
    {"Recoverable", Money},
    {"NonRecoverable", Money},
    {"ACV", Money},
    ORV_MONEY4("Mat"),
    ORV_MONEY4("Lab"),
    ORV_MONEY4("Equip"),
    ORV_MONEY4("MCA"),
    ORV_MONEY4("O"),
    ORV_MONEY4("P"),
    ORV_MONEY4("ADD"),
    ORV_MONEY4("ADDT"),
    ORV_MONEY4("ADDN"),
    ORV_MONEY4("ST"),
    {"STAmount", Money},
    {"STRDep", Money},
    {"STNRDep", Money},
    {"STACV", Money},
};
#undef ORV_MONEY4
constexpr SchemaIndex kSubEstIndexes[] = {
    {"", {"EstimateID", "SubEstimateType"}, Primary, 0},
};

// ------------------------------------------------------------ History.db
// The claim's event log, in the order written (no key). The system-file
// update adds MajorVer, MinorVer and SP to older copies.

constexpr SchemaField kHistoryFields[] = {
    {"HStamp", Timestamp},
    {"HDate", Timestamp},
    {"HTime", Timestamp},
    {"HAction", Long},
    {"HDescription", Alpha, 40},
    {"MajorVer", Long},
    {"MinorVer", Long},
    {"SP", Long},
};

// ------------------------------------------------------------ SCNDOC.DB
// Like IMAGE.DB, one scanned document per row.

constexpr SchemaField kScnDocFields[] = {
    {"UniqueTransaction", Long},
    {"Description", Alpha, 40},
    {"ImageData", Binary},
    {"Date", Date},
    {"TakenBy", Alpha, 24, {.defaultValue = "Adjuster"}},
    {"ScalePicture", Logical, 0, {.defaultValue = "False"}},
};
constexpr SchemaIndex kDocIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
};

// ------------------------------------------------------------ ATTACHDOC.DB
// A file's bytes per row.

constexpr SchemaField kAttachDocFields[] = {
    {"UniqueTransaction", Long},
    {"Description", Alpha, 128},
    {"DataFile", Binary},
    {"Notes", Memo, 1},
    {"Filename", Alpha, 128},
};

// ------------------------------------------------------------ suplocks.db
// The supplement-lock journal, one row appended per lock or unlock.

constexpr SchemaField kSupLocksFields[] = {
    {"LockedItem", Long},
    {"LockType", Long},
    {"Locked", Logical},
    {"LockedOn", Timestamp},
    {"LockedBy", Long},
};

// ------------------------------------------------------------ dbsearch.db
// The search index of the loaded cost database, copied from this template
// into the database's folder (MakeTempEmptyCopy) and filled there; fields by position.
// The sixth field (the item's category) has no name of its own; it is read by position.

constexpr SchemaField kDbSearchFields[] = {
    {"Description", Alpha, 80},
    {"Unique", Long},
    {"LTI", Long},
    {"lvl", Short},
    {"GSpecID", Long},
    {"Category", Long},
};

// ------------------------------------------------------------ V2aUnits.db
// The building units of a claim's valuation, whose validity flags
// V2ASetValidity clears; laid out like the built-in I2VUNITS.DB of the same units.

constexpr auto kV2aUnitsFields = schemafields::join(schemafields::kValuationUnitFields);
constexpr SchemaIndex kV2aUnitsIndexes[] = {
    {"", {"UniqueTransaction"}, Primary, 0},
    {"ValuationID", {"ValuationID"}, CaseSensitive, 2},
};

// ============================================================ the list

constexpr TemplateTable kTables[] = {
    {TemplatePlace::Root, {"Messages.db", kMessagesFields, kMessagesIndexes}},
    {TemplatePlace::Root, {"PGT.db", kPGTFields, kPGTIndexes}},
    {TemplatePlace::Root, {"PGTI.db", kPGTIFields, {}}},
    {TemplatePlace::Root, {"Advisory.db", kAdvisoryFields, kAdvisoryIndexes}},
    {TemplatePlace::Root, {"CustomCat.db", kCustomCatFields, kCustomCatIndexes}},
    {TemplatePlace::Root, {"DiagLibCat.db", kDiagLibCatFields, kDiagLibCatIndexes}},
    {TemplatePlace::Root, {"DiagLib.db", kDiagLibFields, kDiagLibIndexes}},
    {TemplatePlace::Root, {"Form_TmplGrp.db", kFormTmplGrpFields, kFormTmplGrpIndexes}},
    {TemplatePlace::Root, {"Form_TmplItm.db", kFormTmplItmFields, {}}},
    {TemplatePlace::Help, {"kvwhelp.db", kHelpFields, {}}},
    {TemplatePlace::Help, {"kvchelp.db", kHelpFields, {}}},
    {TemplatePlace::Empty, {"SubEst.db", kSubEstFields, kSubEstIndexes}},
    {TemplatePlace::Empty, {"History.db", kHistoryFields, {}}},
    {TemplatePlace::Empty, {"SCNDOC.DB", kScnDocFields, kDocIndexes}},
    {TemplatePlace::Empty, {"ATTACHDOC.DB", kAttachDocFields, kDocIndexes}},
    {TemplatePlace::Empty, {"suplocks.db", kSupLocksFields, {}}},
    {TemplatePlace::Empty, {"dbsearch.db", kDbSearchFields, {}}},
    {TemplatePlace::Empty, {"V2aUnits.db", kV2aUnitsFields, kV2aUnitsIndexes}},
};

SchemaGroup groupOf(TemplatePlace place)
{
    switch (place) {
    case TemplatePlace::Root:
    case TemplatePlace::Help: return SchemaGroup::Root;
    case TemplatePlace::Empty: return SchemaGroup::Claim;
    case TemplatePlace::CostDb: return SchemaGroup::CostDb;
    case TemplatePlace::Gmt: return SchemaGroup::Gmt;
    }
    return SchemaGroup::Root;
}

} // namespace

std::span<const TemplateTable> templateTables()
{
    return kTables;
}

QList<const TemplateTable *> templateTablesOf(TemplatePlace place)
{
    QList<const TemplateTable *> out;
    for (const TemplateTable &t : kTables)
        if (t.place == place)
            out << &t;
    return out;
}

const TemplateTable *findTemplateTable(TemplatePlace place, const QString &tableName)
{
    const QString key = schemaKey(tableName);
    for (const TemplateTable &t : kTables)
        if (t.place == place && schemaKey(QLatin1String(t.schema.fileName)) == key)
            return &t;
    return nullptr;
}

orv::db::TableDef templateLayout(const TemplateTable &table)
{
    // The Help folder's tables are no data-root tables: no update applies to them.
    if (table.place == TemplatePlace::Help)
        return table.schema.tableDef();
    return currentLayout(groupOf(table.place), table.schema);
}
