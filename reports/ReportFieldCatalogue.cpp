/*
 * Builds the shipped lists of report field groups and fields, and writes them into the two
 * catalogue tables while these are empty. The field list joins claims-row columns, the named
 * fields and the rows used only by the import; it is made once and then shared.
 * FillReportFieldCatalogue creates a table that is missing and leaves one that has rows untouched.
 * Groups are posted row by row in a batch, whereas fields pass through a memory table and one SQL
 * insert so that they keep their index numbers.
 */
#include "reports/ReportFieldCatalogue.h"

#include "foundation/Schemas.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "reports/NamedFields.h"

#include <map>

using orv::db::FieldType;
using orv::db::Table;

namespace {

// What the claim data export makes of a named field's text.
void setValueType(TCatalogueField &f, TFieldValueType type)
{
    // Only Time and Text set a size; for the other types databaseFieldSize stays as the struct has
    // it.
    switch (type) {
    case TFieldValueType::Money: f.databaseFieldType = QStringLiteral("Currency"); break;
    case TFieldValueType::Date: f.databaseFieldType = QStringLiteral("Date"); break;
    case TFieldValueType::Number: f.databaseFieldType = QStringLiteral("Number"); break;
    case TFieldValueType::Time:
        f.databaseFieldType = QStringLiteral("Time");
        f.databaseFieldSize = 12;
        break;
    case TFieldValueType::Text:
        f.databaseFieldType = QStringLiteral("Alpha");
        f.databaseFieldSize = 80;
        break;
    }
}

// Relies on the numbering of TReportFieldGroup: the diary, 19, is offered and the
// statement-of-loss groups, 20 to 24, are not. A new group numbered above these would be withheld
// as well.
bool offeredToContractors(int group)
{
    // The contractor edition has no statement of loss.
    return group < RfgSolBuilding;
}

// The claims-row columns that the claim import writes and the export reads.
struct ClaimColumn {
    int group;
    // Matched to the CLAIMS.DB layout without regard to case; the layout's spelling is the one
    // that reaches the catalogue.
    const char *column;
    const char *code;
    const char *name;
};

// The position of a row decides its UniqueIndex: the first gets 1001, the second 1002, and so on.
// A row added anywhere but at the end shifts the indexes of those behind it, while catalogue
// tables that were filled earlier keep the old numbers.
constexpr ClaimColumn kClaimColumns[] = {
    {RfgClaim, "ClaimNumber", "FileNumber", "Our File Number"},
    {RfgClaim, "UsersClaimName", "ClientClaimNo", "Client Claim Number"},
    {RfgClaim, "PolicyNumber", "PolicyNumber", "Policy Number"},
    {RfgClaim, "TypeOfPolicy", "PolicyType", "Policy Type"},
    {RfgClaim, "PolicyFrom", "PolicyFrom", "Policy Start Date"},
    {RfgClaim, "PolicyTo", "PolicyTo", "Policy End Date"},
    {RfgClaim, "DateOfLoss", "LossDate", "Date of Loss"},
    {RfgClaim, "TimeOfLoss", "LossTime", "Time of Loss"},
    {RfgClaim, "TypeOfLoss", "LossType", "Type of Loss"},
    {RfgClaim, "TypeOfClaim", "ClaimType", "Type of Claim"},
    {RfgClaim, "CatNumber", "CatNumber", "Catastrophe Number"},
    {RfgClaim, "Assignment", "Assignment", "Assignment"},
    {RfgClaim, "AssignmentID", "AssignmentID", "Assignment ID"},
    {RfgClaim, "DReceived", "DateReceived", "Date Received"},
    {RfgClaim, "DAssigned", "DateAssigned", "Date Assigned"},
    {RfgClaim, "DContacted", "DateContacted", "Date Contacted"},
    {RfgClaim, "DInspected", "DateInspected", "Date Inspected"},
    {RfgClaim, "DClosed", "DateClosed", "Date Closed"},
    {RfgClaim, "Dinvoiced", "DateInvoiced", "Date Invoiced"},
    {RfgClaim, "DPaid", "DatePaid", "Date Paid"},
    {RfgClaim, "LStreet", "LossStreet", "Loss Street"},
    {RfgClaim, "LCity", "LossCity", "Loss City"},
    {RfgClaim, "LState", "LossState", "Loss State"},
    {RfgClaim, "LZip", "LossZip", "Loss Zip"},
    {RfgClaim, "CDescription", "ClaimDesc", "Claim Description"},
    {RfgClaim, "Carrier", "ClmCarrier", "Carrier (Claim)"},
    {RfgClaim, "CarrierBranch", "ClmCarrierBr", "Carrier Branch (Claim)"},
    {RfgClaim, "CarrierPhone", "ClmCarrierPh", "Carrier Phone (Claim)"},
    {RfgClaim, "Agency", "ClmAgency", "Agency (Claim)"},
    {RfgClaim, "AgencyBranch", "ClmAgencyBr", "Agency Branch (Claim)"},
    {RfgClaim, "AgencyPhone", "ClmAgencyPh", "Agency Phone (Claim)"},
    {RfgClaim, "ADJFirstName", "ClmAdjFirst", "Adjuster First Name (Claim)"},
    {RfgClaim, "ADJInitial", "ClmAdjMI", "Adjuster Initial (Claim)"},
    {RfgClaim, "ADJLastname", "ClmAdjLast", "Adjuster Last Name (Claim)"},
    {RfgClaim, "AdjCompany", "ClmAdjCo", "Adj. Company (Claim)"},
    {RfgClaim, "AdjCompanyBranch", "ClmAdjCoBr", "Adj. Company Branch (Claim)"},
    {RfgClaim, "AdjCompanyPhone", "ClmAdjCoPh", "Adj. Company Phone (Claim)"},
    {RfgClaim, "Contractor", "ClmContractor", "Contractor (Claim)"},
    {RfgClaim, "ContractorBranch", "ClmContrBr", "Contractor Branch (Claim)"},
    {RfgClaim, "ContractorPhone", "ClmContrPh", "Contractor Phone (Claim)"},
    {RfgClaim, "Mortgagee1", "ClmMortgagee1", "1st Mortgagee (Claim)"},
    {RfgClaim, "Mortgagee2", "ClmMortgagee2", "2nd Mortgagee (Claim)"},
    {RfgClaim, "LossPayee", "LossPayee", "Loss Payee"},
    {RfgClaim, "Billed", "AmountBilled", "Amount Billed"},
    {RfgClaim, "Outstanding", "AmountOwing", "Amount Outstanding"},
    {RfgInsureds, "Primary Ins Prefix", "InsPrefix", "Insured Prefix"},
    {RfgInsureds, "Primary Ins First Name", "InsFirst", "Insured First Name"},
    {RfgInsureds, "Primary Ins Initial", "InsMI", "Insured Initial"},
    {RfgInsureds, "Primary Ins Last Name", "InsLast", "Insured Last Name"},
    {RfgInsureds, "Primary Ins City", "InsCity", "Insured City"},
    {RfgInsureds, "Primary Ins State", "InsState", "Insured State"},
    {RfgInsureds, "Primary Ins Zip", "InsZip", "Insured Zip"},
    {RfgInsureds, "Primary Ins County", "InsCounty", "Insured County"},
    {RfgInsureds, "Primary Ins Home Phone", "InsHomePh", "Insured Home Phone (Entry)"},
    {RfgInsureds, "Primary Ins Work Phone", "InsWorkPh", "Insured Work Phone (Entry)"},
    {RfgInsureds, "Primary Ins Work Ext", "InsWorkExt", "Insured Work Extension"},
    {RfgInsureds, "Primary Ins Fax", "InsFaxNo", "Insured Fax (Entry)"},
    {RfgInsureds, "Secondary Ins Prefix", "Ins2Prefix", "2nd Insured Prefix"},
    {RfgInsureds, "Secondary Ins First name", "Ins2First", "2nd Insured First Name"},
    {RfgInsureds, "Secondary Ins Initial", "Ins2MI", "2nd Insured Initial"},
    {RfgInsureds, "Secondary Ins Last Name", "Ins2Last", "2nd Insured Last Name"},
    {RfgInsureds, "Secondary Ins City", "Ins2City", "2nd Insured City"},
    {RfgInsureds, "Secondary Ins State", "Ins2State", "2nd Insured State"},
    {RfgInsureds, "Secondary Ins Zip", "Ins2Zip", "2nd Insured Zip"},
    {RfgInsureds, "Secondary Ins Home Phone", "Ins2HomePh", "2nd Insured Home Ph. (Entry)"},
    {RfgInsureds, "Secondary Ins Work Phone", "Ins2WorkPh", "2nd Insured Work Ph. (Entry)"},
    {RfgInsureds, "Secondary Ins Work Ext", "Ins2WorkExt", "2nd Insured Work Extension"},
    {RfgInsureds, "Secondary Ins Fax", "Ins2FaxNo", "2nd Insured Fax (Entry)"},
    {RfgInsureds, "Other Ins Prefix", "Ins3Prefix", "Other Insured Prefix"},
    {RfgInsureds, "Other Ins First Name", "Ins3First", "Other Insured First Name"},
    {RfgInsureds, "Other Ins Initial", "Ins3MI", "Other Insured Initial"},
    {RfgInsureds, "Other Ins Last Name", "Ins3Last", "Other Insured Last Name"},
    {RfgInsureds, "Other Ins City", "Ins3City", "Other Insured City"},
    {RfgInsureds, "Other Ins State", "Ins3State", "Other Insured State"},
    {RfgInsureds, "Other Ins Zip", "Ins3Zip", "Other Insured Zip"},
    {RfgInsureds, "Other Ins Home Phone", "Ins3HomePh", "Other Ins. Home Ph. (Entry)"},
    {RfgInsureds, "Other Ins Work Phone", "Ins3WorkPh", "Other Ins. Work Ph. (Entry)"},
    {RfgInsureds, "Other Ins Work Ext", "Ins3WorkExt", "Other Insured Work Extension"},
    {RfgInsureds, "Other Ins Fax", "Ins3FaxNo", "Other Insured Fax (Entry)"},
    {RfgClaimant, "Claimant_Prefix", "ClmtPrefix", "Claimant Prefix"},
    {RfgClaimant, "Claimant_First_Name", "ClmtFirst", "Claimant First Name"},
    {RfgClaimant, "Claimant_Initial", "ClmtMI", "Claimant Initial"},
    {RfgClaimant, "Claimant_Last_Name", "ClmtLast", "Claimant Last Name"},
    {RfgClaimant, "Claimant_City", "ClmtCity", "Claimant City"},
    {RfgClaimant, "Claimant_State", "ClmtState", "Claimant State"},
    {RfgClaimant, "Claimant_Zip", "ClmtZip", "Claimant Zip"},
    {RfgClaimant, "Claimant_County", "ClmtCounty", "Claimant County"},
    {RfgClaimant, "Claimant_Work_Ext", "ClmtWorkExt", "Claimant Work Extension"},
};

// The kind-1 rows are numbered after the named fields.
constexpr int kFirstClaimColumnIndex = 1001;

// Gives a column type the same words that setValueType uses, with Memo and Logical added. A type
// without a case of its own counts as a Number.
QString typeName(FieldType type)
{
    switch (type) {
    case FieldType::Money: return QStringLiteral("Currency");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::Alpha: return QStringLiteral("Alpha");
    case FieldType::Logical: return QStringLiteral("Logical");
    default: return QStringLiteral("Number");
    }
}

// The order of the three loops matters: within a group, claims-row columns come first, then the
// named fields, then the import-only rows.
std::vector<TCatalogueField> makeFields()
{
    std::vector<TCatalogueField> fields;
    // The last order number given out in each group. A group not seen yet starts at 0, so its
    // first field gets 1.
    std::map<int, int> nextOrder;
    // All rows go through here, so the sequence of calls fixes the order numbers. The claimant
    // group has nine claims-row columns, for example, so its first named field gets order 10.
    const auto place = [&](TCatalogueField f) {
        f.order = ++nextOrder[f.group];
        f.inKVW = true;
        f.inContractor = offeredToContractors(f.group);
        fields.push_back(std::move(f));
    };
    // The claims-row columns first, so each group opens with its plain entries.
    const orv::db::TableDef claims =
        currentLayout(SchemaGroup::Root, *findSchema(SchemaGroup::Root, QStringLiteral("CLAIMS.DB")));
    // Counts on through the whole array, across the groups. The 88 columns take 1001 to 1088, so
    // no named field may use an index in that range.
    int index = kFirstClaimColumnIndex;
    for (const ClaimColumn &c : kClaimColumns) {
        TCatalogueField f;
        f.group = c.group;
        f.uniqueIndex = index++;
        f.code = QLatin1String(c.code);
        f.name = QLatin1String(c.name);
        f.database = QStringLiteral("CLAIMS.DB");
        f.databaseField = QLatin1String(c.column);
        // The kind tells the sources apart: 1 is a claims-row column, named fields bring 0 or 3
        // from their own list, and the import-only rows below have 4.
        f.kind = 1;
        // Type and size come from the current table layout, so they follow a change of the schema.
        // A column the layout lacks keeps the name given above and gets neither.
        for (const orv::db::FieldDef &d : claims.fields)
            if (d.name.compare(f.databaseField, Qt::CaseInsensitive) == 0) {
                f.databaseField = d.name;
                f.databaseFieldType = typeName(d.type);
                // Text columns use their declared width, and times the same 12 as in setValueType;
                // for other types the size is 0.
                f.databaseFieldSize = d.type == FieldType::Alpha ? d.size : d.type == FieldType::Time ? 12 : 0;
            }
        place(std::move(f));
    }
    for (const TNamedFieldSpec &s : NamedFieldSpecs()) {
        TCatalogueField f;
        f.group = s.group;
        f.uniqueIndex = s.index;
        f.code = s.code;
        f.name = s.name;
        f.kind = s.kind;
        setValueType(f, s.type);
        f.databaseField = s.databaseField;
        f.record = s.record;
        // The table name is set for the whole billing group, also where the entry has no column of
        // its own in databaseField.
        if (s.group == RfgBilling)
            f.table = QStringLiteral("MTBILL.DB");
        place(std::move(f));
    }
    // Rows that only the claim import writes (kind 4: neither merged, offered nor exported):
    // the imported notes go into the claim's notebook, the coverage status into its
    // CovStatus.dat.
    struct ImportOnly {
        int index;
        const char *code, *name, *type;
        int size;
    };
    // These indexes share one number range with the named fields, so neither may be given to an
    // entry there.
    constexpr ImportOnly kImportOnly[] = {
        {393, "ImportInfo", "Import Information", "Memo", 0},
        {394, "CovStatus", "Coverage Status", "Alpha", 80},
    };
    for (const ImportOnly &i : kImportOnly) {
        TCatalogueField f;
        f.group = RfgClaim;
        f.uniqueIndex = i.index;
        f.code = QLatin1String(i.code);
        f.name = QLatin1String(i.name);
        f.kind = 4;
        f.databaseFieldType = QLatin1String(i.type);
        f.databaseFieldSize = i.size;
        place(std::move(f));
    }
    return fields;
}

const QString kShippedPrefix = QStringLiteral("Shipped_");

// Sets a column of the current row when the table has it; columns of the memory table
// carry `prefix` before their names.
void setIfPresent(orv::db::DataSet &t, const char *name, const QVariant &value, const QString &prefix = QString())
{
    // A column the table lacks is passed over without an error, so a misspelt name shows only as a
    // column that stays unfilled.
    if (orv::db::Field *f = t.findField(prefix + QLatin1String(name)))
        f->setValue(value);
}

// For the memory table of fillFields only; the columns of the real tables have no prefix.
void setShipped(orv::db::DataSet &t, const char *name, const QVariant &value)
{
    setIfPresent(t, name, value, kShippedPrefix);
}

// The edition flags of a group or field row.
void setEditionFlags(orv::db::DataSet &t, bool inKVW, bool inContractor, const QString &prefix = QString())
{
    setIfPresent(t, "InKVW", inKVW, prefix);
    setIfPresent(t, "InContractor", inContractor, prefix);
    // InContents takes the contractor flag, and the two flags after it are off in all shipped
    // rows.
    setIfPresent(t, "InContents", inContractor, prefix);
    setIfPresent(t, "InV2A", false, prefix);
    setIfPresent(t, "InIA", false, prefix);
}

// Whether `tableName` of `dataRoot` holds no row (a missing table is made first); the
// names of its fields are added to `fields`.
bool isEmptyTable(const QString &dataRoot, const char *tableName, QStringList *fields = nullptr)
{
    Table t(dataRoot, QLatin1String(tableName));
    if (!t.exists()) {
        // The name has to be one that the Root schema group knows, because the new table's layout
        // is taken from this entry.
        const TableSchema *schema = findSchema(SchemaGroup::Root, QLatin1String(tableName));
        t.createTable(currentLayout(SchemaGroup::Root, *schema));
    }
    t.setReadOnly(true);
    t.open();
    // The names are read from the opened table and not from the schema, so the insert in
    // fillFields covers just the columns that this table has.
    if (fields)
        for (const orv::db::FieldDef &d : t.definition().fields)
            fields->append(d.name);
    const bool empty = t.isEmpty();
    // Closed before returning, since fillGroups goes on to open the same table exclusively.
    t.close();
    return empty;
}

// Writes the groups as one batch and returns false when the table already has rows. The batch
// matters because of that test: a half-filled table would count as filled, and later calls would
// never complete it.
bool fillGroups(const QString &dataRoot)
{
    if (!isEmptyTable(dataRoot, "RFGROUPS.DB"))
        return false;
    Table t(dataRoot, QStringLiteral("RFGROUPS.DB"));
    t.setExclusive(true);
    t.open();
    t.beginBatch();
    try {
        for (const TCatalogueGroup &g : ShippedReportFieldGroups()) {
            t.append();
            setIfPresent(t, "GroupName", g.name);
            setIfPresent(t, "QWTGroup", g.group);
            setEditionFlags(t, g.inKVW, g.inContractor);
            t.post();
        }
        t.commitBatch();
    } catch (...) {
        // Drops the row still being entered, then takes back those already posted; the error goes
        // on to the caller.
        t.cancel();
        t.rollbackBatch();
        throw;
    }
    return true;
}

// The fields keep their UniqueIndex, which a post would number afresh: they are put in a
// memory table first and go in through one SQL insert that gives it.
bool fillFields(const QString &dataRoot)
{
    QStringList present;
    if (!isEmptyTable(dataRoot, "RPTFIELD.DB", &present))
        return false;
    // Holds the shipped rows until the insert. Its columns copy the layout of the real table,
    // except that an autoincrement column becomes a Long, so that it takes the UniqueIndex given
    // to it instead of counting by itself.
    orv::db::MemTable shipped;
    {
        // Opened for its layout alone; the scope ends this object before the insert writes to the
        // table.
        Table layout(dataRoot, QStringLiteral("RPTFIELD.DB"));
        layout.setReadOnly(true);
        layout.open();
        // Names of their own: a name that both tables carry would be ambiguous in the insert.
        for (const orv::db::FieldDef &d : layout.definition().fields)
            shipped.addField(kShippedPrefix + d.name, d.type == FieldType::Autoinc ? FieldType::Long : d.type, d.size);
    }
    shipped.open();
    for (const TCatalogueField &f : ShippedReportFields()) {
        shipped.append();
        setShipped(shipped, "QWTGroup", f.group);
        setShipped(shipped, "QWTOrder", f.order);
        setShipped(shipped, "UniqueIndex", f.uniqueIndex);
        setShipped(shipped, "FieldCode", f.code);
        setShipped(shipped, "FieldName", f.name);
        setShipped(shipped, "Database", f.database);
        setShipped(shipped, "Table", f.table);
        setShipped(shipped, "DatabaseField", f.databaseField);
        setShipped(shipped, "FieldKind", f.kind);
        setShipped(shipped, "DatabaseFieldType", f.databaseFieldType);
        setShipped(shipped, "DatabaseFieldSize", f.databaseFieldSize);
        // This column and the next two get the same values in all shipped rows.
        setShipped(shipped, "MemoFieldLine", 0);
        setShipped(shipped, "DisplayWidth", 1);
        setShipped(shipped, "Justify", 1);
        setShipped(shipped, "Record", f.record);
        setEditionFlags(shipped, f.inKVW, f.inContractor, kShippedPrefix);
        shipped.post();
    }
    // Both lists are built in one pass, so each source column lines up with its target:
    // "FieldCode" is filled from "Shipped_FieldCode". The quotes are needed because a column name
    // such as Table is also an SQL word.
    QStringList columns, sources;
    for (const QString &c : present) {
        columns << QLatin1Char('"') + c + QLatin1Char('"');
        sources << QLatin1Char('"') + kShippedPrefix + c + QLatin1Char('"');
    }
    orv::db::Query insert(dataRoot, QStringLiteral("INSERT INTO RPTFIELD (%1) SELECT %2 FROM Shipped")
                                        .arg(columns.join(QStringLiteral(", ")), sources.join(QStringLiteral(", "))));
    // Gives the memory table the name used in the FROM clause. The query gets a pointer to it, so
    // `shipped` has to exist until execSql has run.
    insert.addDataSet(QStringLiteral("Shipped"), &shipped);
    insert.execSql();
    return true;
}

} // namespace

// The list is built on the first call and shared afterwards. A group added to TReportFieldGroup
// needs an entry here too, or its fields would refer to a group without a row in RFGROUPS.DB.
const std::vector<TCatalogueGroup> &ShippedReportFieldGroups()
{
    static const std::vector<TCatalogueGroup> groups = [] {
        const std::pair<int, const char *> names[] = {
            {RfgClaim, "Claim"},
            {RfgInsureds, "Insureds"},
            {RfgClaimant, "Claimant"},
            {RfgCarrier, "Carrier"},
            {RfgAgent, "Agent"},
            {RfgBilling, "Billing"},
            {RfgAdjuster, "Adjuster"},
            {RfgEstimator, "Estimator"},
            {RfgAdjCompany, "Adjusting Company"},
            {RfgContractor, "Contractor"},
            {RfgMortgagee1, "First Mortgagee"},
            {RfgMortgagee2, "Second Mortgagee"},
            {RfgOtherParty, "Other Party"},
            {RfgBuilding, "Estimate - Building"},
            {RfgAps, "Estimate - A.P.S."},
            {RfgContents, "Estimate - Contents"},
            {RfgAle, "Estimate - A.L.E."},
            {RfgClaimTotals, "Claim Totals"},
            {RfgDiary, "Diary"},
            {RfgSolBuilding, "Statement of Loss - Building"},
            {RfgSolAps, "Statement of Loss - A.P.S."},
            {RfgSolContents, "Statement of Loss - Contents"},
            {RfgSolAle, "Statement of Loss - A.L.E."},
            {RfgSolOther, "Statement of Loss - Other"},
        };
        std::vector<TCatalogueGroup> list;
        // The `true` puts each group into the KVW edition; the contractor flag comes from the same
        // test that the fields use, so a group and its fields agree.
        for (const auto &[group, name] : names)
            list.push_back({group, QLatin1String(name), true, offeredToContractors(group)});
        return list;
    }();
    return groups;
}

// makeFields runs once, on the first call, and later calls return the same list.
const std::vector<TCatalogueField> &ShippedReportFields()
{
    static const std::vector<TCatalogueField> fields = makeFields();
    return fields;
}

// Returns how many of the two tables were filled: 0 when both already had rows, otherwise 1 or 2.
// Each is judged by itself, so a database that has groups but no fields gets only the fields. An
// error while filling the fields reaches the caller and leaves the groups in place; the next call
// then fills just the fields.
int FillReportFieldCatalogue(const QString &dataRoot)
{
    int filled = fillGroups(dataRoot) ? 1 : 0;
    if (fillFields(dataRoot))
        ++filled;
    return filled;
}
