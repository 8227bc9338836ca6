/*
 * Gathers audit figures, printable statistics and evaluation scores from the estimate tables of
 * one claim folder and saves them as up to three files in that folder. Build_DataMine_File points
 * the shared tables at the folder, creates the chosen in-memory tables and runs GetDMValues for
 * the building, APS, contents and ALE estimates in turn. GetDMValues places EstTable on the type's
 * row, opens an audit row and calls the section methods, which write through SetAudit, AddStat and
 * AddScore. Item sections share the repair items cached by LoadItems and use SummaryTable as
 * scratch space for detail rows. Order matters: SetAudit writes only while the audit row is being
 * inserted, and the score total is taken before its own row is added. Earlier versions of an
 * estimate are found by following parent ids in SupplementChain.
 */
#include "audit/DataMine.h"
#include "audit/DataMineFields.h"

#include "foundation/Formatting.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/DateNumbers.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/db/TableText.h"
#include "platform/lzh/LhcStream.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>

#include <cmath>
#include <set>

using orv::db::DataSet;
using orv::db::FieldType;
using orv::db::MemTable;
using orv::db::Table;

namespace orv::audit {

using namespace fields;

namespace {

// Turns a moment into a day number with the time as a fraction, so that subtracting two results
// gives elapsed days. Dividing by 86400000, the milliseconds in a day, makes noon add 0.5 to the
// number of its date.
double dateNumber(const QDateTime &moment)
{
    return orv::DateToNumber(moment.date()) + moment.time().msecsSinceStartOfDay() / 86400000.0;
}

// Builds the filter for the current rows of one type; for type 3 it reads "(EstimateType = 3) and
// (UniqueTransaction > 0)". Rows whose transaction number is zero or negative are left out.
QString typeFilter(int estimateType)
{
    return QStringLiteral("(EstimateType = ") + QString::number(estimateType) +
           QStringLiteral(") and (UniqueTransaction > 0)");
}

// Gives an in-memory table the LHC routines for whole-table saving and loading and the LZH
// routines for blobs. Each direction needs its matching partner, so change a save hook and its
// load hook together.
void hookCompression(MemTable &table)
{
    table.onCompressSave = orv::lzh::CompressLHC;
    table.onDecompressLoad = orv::lzh::DecompressLHC;
    table.onCompressBlobStream = orv::lzh::CompressLZHBlob;
    table.onDecompressBlobStream = orv::lzh::DecompressLZHBlob;
}

void resetTable(MemTable &table)
{
    // Close first, then drop the field definitions: the Create methods append their columns one by
    // one, so without the empty definition a second build would add them again to the old ones.
    if (table.active())
        table.close();
    table.setFieldDefs(orv::db::TableDef{});
}

QString message(const std::exception &e)
{
    // The program's own exceptions carry their text as a QString; others give only what(), which
    // is read in the local 8-bit encoding.
    if (const auto *own = dynamic_cast<const orv::Exception *>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}

// The first row of the filter, or none.
bool firstOf(Table &table, const QString &filter)
{
    // The filter is switched off while its text changes and on again before moving to the first
    // row. The table is left filtered and standing on that row, and callers depend on this: they
    // read the row's fields directly, and GetDMValues also uses the filtered record count.
    table.setFiltered(false);
    table.setFilter(filter);
    table.setFiltered(true);
    table.first();
    return !table.eof();
}

} // namespace

// ---------------------------------------------------------------- item values

bool IsItemQuantityOverridden(const AuditItem &item)
{
    // A database quantity of practically zero means there is nothing to compare with, so it never
    // counts as overridden. For example, 12 against a database 10 is an override, while 12 against
    // 0 is not.
    return !IsWithin(0.0001, item.quantity, item.dbQuantity) && !IsWithin(0.000001, item.dbQuantity, 0);
}

bool IsCostOverridden(const AuditItem &item)
{
    // Only the sums of the three unit costs are compared. Equipment, labor and material of 5, 3
    // and 2 against 4, 4 and 2 both give 10, so money moved between the parts is no override. A
    // database sum near zero never counts as one either.
    const double unit = item.ucEquipment + item.ucLabor + item.ucMaterial;
    const double dbUnit = item.dbucEquipment + item.dbucLabor + item.dbucMaterial;
    return !IsWithin(0.0001, unit, dbUnit) && !IsWithin(0.000001, dbUnit, 0);
}

void GetItemCosts(const AuditItem &item, double &cost, double &dbCost)
{
    // Both results use the item's own quantity, so their difference comes from unit prices alone.
    // With unit costs of 12 and 10 and a quantity of 5, the results are 60 and 50, whatever the
    // database quantity is.
    cost = (item.ucEquipment + item.ucLabor + item.ucMaterial) * item.quantity;
    dbCost = (item.dbucEquipment + item.dbucLabor + item.dbucMaterial) * item.quantity;
}

// ---------------------------------------------------------------- claim figures

EstimateClaimFigures GetEstimateClaimFigures(DataSet &e, const QString &claimDir)
{
    EstimateClaimFigures f;
    f.salvage = flag(e, "ORSalvage") ? num(e, "UserSalvage") : num(e, "Salvage");
    // Each grand figure is the row's base column plus the same five prefixed columns. A new kind
    // of add-on amount has to be added to all four sums, or RCV, depreciation and ACV stop
    // covering the same parts.
    f.rcv = num(e, "RCV") + num(e, "MCA_RCV") + num(e, "O_RCV") + num(e, "P_RCV") + num(e, "ADD_RCV") + num(e, "ST_RCV");
    f.rec = num(e, "Recoverable") + num(e, "MCA_REC") + num(e, "O_REC") + num(e, "P_REC") + num(e, "ADD_REC") +
            num(e, "ST_REC");
    f.non = num(e, "Nonrecoverable") + num(e, "MCA_NON") + num(e, "O_NON") + num(e, "P_NON") + num(e, "ADD_NON") +
            num(e, "ST_NON");
    f.acv = num(e, "ACV") + num(e, "MCA_ACV") + num(e, "O_ACV") + num(e, "P_ACV") + num(e, "ADD_ACV") + num(e, "ST_ACV");
    // Kept in a local because it serves only as the cap on the payable amount below; the figures
    // returned carry the actual limit and not this one.
    double applicableLimit = 0;
    if (flag(e, "ApplyCoverage") && orv::db::tableExists(claimDir, QStringLiteral("Coverage.db"))) {
        Table coverage(claimDir, QStringLiteral("Coverage.db"));
        coverage.setReadOnly(true);
        coverage.open();
        // The estimate's Coverage column holds the id of the coverage row. If no row has that id,
        // coverageFound stays false, and the deductible is settled further down without a
        // coverage.
        if (coverage.locate(QStringLiteral("UniqueTransaction"), {integer(e, "Coverage")})) {
            f.coverageFound = true;
            f.actualLimit = num(coverage, "ActualLimit");
            applicableLimit = num(coverage, "ApplicableLimit");
            // An override flag on the estimate puts the user's deductible ahead of the coverage's
            // own one, in the same way as the salvage override above.
            f.deductible = flag(e, "ORDeductible") ? num(e, "UserDeductible") : num(coverage, "ApplicableDeductible");
        }
        coverage.close();
    }
    // Without a coverage row the only possible deductible is the one the user entered; otherwise
    // it is 0. This also covers an estimate that does not apply coverage or a folder without
    // Coverage.db.
    if (!f.coverageFound)
        f.deductible = flag(e, "ORDeductible") ? num(e, "UserDeductible") : 0;
    // The result is held at zero before the removal protection is added, so a large deductible
    // cannot eat into that part. With ACV 1000, salvage 100, deductible 1500 and protection 200,
    // the first part is -600, raised to 0, and the payable is 200.
    f.payable = std::max(0.0, (f.acv - f.salvage) - f.deductible) + num(e, "RemovalProtection");
    // For an ALE estimate an actual limit of 0 is read as no limit, so nothing is cut. For other
    // types a zero applicable limit still caps the payable at 0.
    const bool aleWithoutLimit = integer(e, "EstimateType") == kALEType && f.actualLimit == 0;
    if (f.coverageFound && !aleWithoutLimit && applicableLimit < f.payable) {
        // The excess must be worked out before the payable is overwritten. A payable of 12000
        // under an applicable limit of 10000 gives 2000 over the limit and a payable of 10000.
        f.overLimit = f.payable - applicableLimit;
        f.payable = applicableLimit;
    }
    f.useOnForms = flag(e, "UseOnForms");
    return f;
}

namespace {
// Copies the table's current row into a value, so that a version can be used after the cursor has
// moved or the table has closed. The rcv, rec, non and acv members hold the plain columns, while
// grand holds the sums with the add-ons and the payable figures.
EstimateVersion versionOf(DataSet &e, const QString &claimDir)
{
    EstimateVersion v;
    v.id = integer(e, "UniqueTransaction");
    v.parentId = integer(e, "ParentID");
    v.description = text(e, "Description");
    v.rcv = num(e, "RCV");
    v.rec = num(e, "Recoverable");
    v.non = num(e, "Nonrecoverable");
    v.acv = num(e, "ACV");
    v.grand = GetEstimateClaimFigures(e, claimDir);
    v.trackMold = optionalFlag(e, "TrackMold");
    return v;
}
} // namespace

// Follows parent ids back through the superseded rows and returns them newest first, without the
// current estimate. If estimate 40 has parent 30, 30 has 20, 20 has 10 and 10 has 0, the result is
// 30, 20, 10. The last element therefore stands for the original, and the length is the number of
// supplements.
std::vector<EstimateVersion> SupplementChain(Table &estimates, const QString &claimDir, int currentId, int parentId)
{
    std::vector<EstimateVersion> chain;
    if (parentId == 0)
        return chain;
    // The superseded versions by id; the first row of an id wins, as a search would find it.
    std::map<int, EstimateVersion> superseded;
    // Callers pass a table filtered to one current type, which would hide the superseded rows, so
    // the filter is lifted for the scan and put back afterwards. The cursor is not put back: read
    // what is needed from the current row before calling.
    const QString filter = estimates.filter();
    const bool filtered = estimates.filtered();
    estimates.setFiltered(false);
    for (estimates.first(); !estimates.eof(); estimates.next()) {
        if (integer(estimates, "EstimateType") != kSupersededType)
            continue;
        const int id = integer(estimates, "UniqueTransaction");
        if (!superseded.count(id))
            superseded.emplace(id, versionOf(estimates, claimDir));
    }
    estimates.setFilter(filter);
    estimates.setFiltered(filtered);
    // The current id counts as seen from the start, and each visited parent is added, so parent
    // ids that form a circle end the walk instead of looping forever.
    std::set<int> seen{currentId};
    for (int parent = parentId; parent != 0 && !seen.count(parent);) {
        // A parent id without a superseded row ends the walk quietly. The chain may then be
        // shorter than the real history, or even empty with a nonzero parent id, so callers check
        // for that.
        const auto found = superseded.find(parent);
        if (found == superseded.end())
            break;
        seen.insert(parent);
        chain.push_back(found->second);
        parent = found->second.parentId;
    }
    return chain;
}

// Finds the first current estimate of a type and sets its grand figures beside those of the
// version it started from. When Estimate.db does not exist or no row matches, the totals come back
// in their initial state with found unset.
HistoryTotals GetEstimateTypeHistoryTotals(const QString &claimDir, int estimateType)
{
    HistoryTotals totals;
    if (!orv::db::tableExists(claimDir, QStringLiteral("Estimate.db")))
        return totals;
    Table estimates(claimDir, QStringLiteral("Estimate.db"));
    estimates.setReadOnly(true);
    estimates.open();
    if (firstOf(estimates, typeFilter(estimateType))) {
        totals.found = true;
        totals.current = GetEstimateClaimFigures(estimates, claimDir);
        // The parent id and the current figures are taken now because SupplementChain moves the
        // cursor of this same table.
        const int parent = integer(estimates, "ParentID");
        if (parent != 0) {
            try {
                const auto chain =
                    SupplementChain(estimates, claimDir, integer(estimates, "UniqueTransaction"), parent);
                totals.count = int(chain.size());
                // The oldest version reached is taken as the original. With an empty chain the
                // original stays at its defaults and the count is 0, which callers treat as an
                // estimate without supplements.
                if (!chain.empty())
                    totals.original = chain.back().grand;
            } catch (const std::exception &) {
                // If the walk fails, the estimate is reported as having no supplements. The
                // current figures were read before and are kept, so the rest of the audit can go
                // on.
                totals.count = 0;
                totals.original = {};
            }
        }
    }
    estimates.close();
    return totals;
}

// ---------------------------------------------------------------- history

std::optional<HistoryCodes> HistoryCodesOf(int estimateType)
{
    // The sixteen codes are all different, so the action code of a history row alone tells both
    // the event and the type of estimate it belongs to. Other types get no codes, and the callers
    // then leave the history out.
    switch (estimateType) {
    case kBuildingType: return HistoryCodes{1, 6, 10, 14};
    case kAPSType: return HistoryCodes{2, 7, 11, 15};
    case kContentsType: return HistoryCodes{3, 8, 12, 16};
    case kALEType: return HistoryCodes{4, 9, 13, 17};
    default: return std::nullopt;
    }
}

// Reads the creation, lock and supplement events of one estimate type from History.db and derives
// the days since the first lock. Any condition that is not met returns early with the dates null
// and the days unset, so a caller must test before using them.
LockHistory GetLockHistory(const QString &claimDir, int estimateType, const QDateTime &today)
{
    LockHistory h;
    const auto codes = HistoryCodesOf(estimateType);
    if (!codes || !orv::db::tableExists(claimDir, QStringLiteral("Estimate.db")))
        return h;
    bool readHistory = false;
    {
        Table estimates(claimDir, QStringLiteral("Estimate.db"));
        estimates.setReadOnly(true);
        estimates.open();
        // The history is read only when the current estimate is locked and its OrigEstType equals
        // the type asked for. The tests run left to right, so the fields are read only once a
        // matching row has been found.
        readHistory = firstOf(estimates, typeFilter(estimateType)) && optionalFlag(estimates, "Locked") &&
                      int(optionalNum(estimates, "OrigEstType")) == estimateType &&
                      orv::db::tableExists(claimDir, QStringLiteral("History.db"));
        estimates.close();
    }
    if (!readHistory)
        return h;
    Table history(claimDir, QStringLiteral("History.db"));
    history.setReadOnly(true);
    history.open();
    // Rows are taken in table order with no sorting, so first and last below mean the order in the
    // table and not a comparison of dates.
    for (history.first(); !history.eof(); history.next()) {
        const int action = integer(history, "HAction");
        const QDateTime date = history.fieldByName(QStringLiteral("HDate"))->asDateTime();
        if (action == codes->created && h.estimateCreated.isNull())
            h.estimateCreated = date;
        // Locking and closing count alike. The first such event fills firstLock, and each later
        // one overwrites laterLock. Events on days 1, 5 and 9 leave firstLock at day 1 and
        // laterLock at day 9.
        if (action == codes->locked || action == codes->closed) {
            if (h.firstLock.isNull())
                h.firstLock = date;
            else
                h.laterLock = date;
        }
        // There is no null test here, unlike for the creation date: the last supplement event
        // wins, while the first creation event does.
        if (action == codes->supplement)
            h.supplementCreated = date;
    }
    history.close();
    if (h.firstLock.isNull())
        return h; // no lock or close event: the days since lock are not known
    // The span ends at the last later lock if there is one, otherwise at the day passed in as
    // today.
    const QDateTime until = h.laterLock.isNull() ? today : h.laterLock;
    // Adding 1 counts the first day as well, and the sum is rounded to the nearest whole day. A
    // lock at 09:00 on the 1st, measured to midnight at the start of the 4th, gives 2.625 + 1 =
    // 3.625, so 4 days.
    h.daysSinceLock = int(std::lround(dateNumber(until) - dateNumber(h.firstLock) + 1));
    return h;
}

// Counts the days from the assigned and received dates of the claim to the first lock. Both
// results are 0 if Claims.db does not exist or neither date is valid. firstLock must not be null;
// ScoreDaysOfService checks that before calling.
void GetServiceDates(const QString &claimDir, const QDateTime &firstLock, int &daysFromAssignment, int &daysFromStart)
{
    daysFromAssignment = 0;
    daysFromStart = 0;
    if (!orv::db::tableExists(claimDir, QStringLiteral("Claims.db")))
        return;
    // The claim folder's own copy of the claim's catalogue row: its first row.
    Table claims(claimDir, QStringLiteral("Claims.db"));
    claims.setReadOnly(true);
    claims.open();
    claims.first();
    QDate assigned, received;
    if (!claims.eof()) {
        assigned = claims.fieldByName(QStringLiteral("DAssigned"))->asDate();
        received = claims.fieldByName(QStringLiteral("DReceived"))->asDate();
    }
    claims.close();
    const double lock = dateNumber(firstLock);
    // The fraction left by the lock's time of day is cut off, and 1 is added so that the starting
    // day counts. A lock at 15:00 on the 10th for a claim assigned on the 8th gives trunc(2.625) +
    // 1 = 3; assigned on the 10th, it gives 1.
    const auto days = [lock](const QDate &from) { return int(std::trunc(lock - orv::DateToNumber(from))) + 1; };
    if (assigned.isValid()) {
        daysFromAssignment = days(assigned);
        // A single known date stands in for both: each branch copies its result to the other count
        // when the other date is not valid.
        if (!received.isValid())
            daysFromStart = daysFromAssignment;
    }
    if (received.isValid()) {
        daysFromStart = days(received);
        if (!assigned.isValid())
            daysFromAssignment = daysFromStart;
    }
}

// ---------------------------------------------------------------- the engine

TForm_DataMine::TForm_DataMine(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("Form_DataMine"));
    CreatedByConstructor = true;
    TempDir = GetTempDir();
    // The folder names below are built by plain joining, so the path must end with exactly this
    // separator before they are added.
    if (!TempDir.endsWith(QLatin1Char('/')))
        TempDir += QLatin1Char('/');
    const QString dataMine = TempDir + QStringLiteral("DATAMINE");
    // The parent comes first in the list because mkdir creates one level only. An existing folder
    // is accepted; one that cannot be created stops the construction with an exception.
    for (const QString &folder : {dataMine, dataMine + QStringLiteral("/Network")}) {
        if (!QDir().exists(folder) && !QDir().mkdir(folder))
            throw orv::EFileError(QStringLiteral("Cannot create the folder ") + QDir::toNativeSeparators(folder));
    }
    // Midnight is used so that the hour at which the program runs does not affect the days since
    // lock.
    Today = QDateTime(QDate::currentDate(), QTime(0, 0));

    auto memTable = [this](const char *name) {
        // The table gets this object as its owner, and the destructor only closes tables and
        // deletes none. The compression hooks are set here once and stay with the table through
        // later redefinitions.
        auto *t = new MemTable(this);
        t->setObjectName(QLatin1String(name));
        hookCompression(*t);
        return t;
    };
    kbm_EstAudit = memTable("kbm_EstAudit");
    kbmMemTable = memTable("kbmMemTable");
    kbm_ScoreTable = memTable("kbm_ScoreTable");
    SummaryTable = memTable("SummaryTable");
    SummaryTable2 = memTable("SummaryTable2");
    EstTable = new Table(this);
    EstTable->setObjectName(QStringLiteral("EstTable"));
    ATable = new Table(this);
    ATable->setObjectName(QStringLiteral("ATable"));
    Query1 = new orv::db::Query(this);
    Query1->setObjectName(QStringLiteral("Query1"));
    Query2 = new orv::db::Query(this);
    Query2->setObjectName(QStringLiteral("Query2"));
}

TForm_DataMine::~TForm_DataMine()
{
    // FormDestroy: the audit tables close; the claim tables were closed by the build.
    orv::IgnoringFailures([this] {
        // Tables may still be open here if a build stopped early. The closing runs inside
        // IgnoringFailures because an exception leaving a destructor would end the program.
        for (MemTable *t : {kbmMemTable, kbm_EstAudit, kbm_ScoreTable})
            if (t->active())
                t->close();
    });
}

// Defines the wide audit table, which gets one row per examined estimate type. The helper calls
// alternate between types because each appends its columns at the end, so the order of calls is
// the order of columns. The names, odd spellings such as "Num_Overriden_Items" and "DEPRECITION"
// included, are the keys that SetAudit looks up, so a change must be made in both places.
void TForm_DataMine::CreateEstimateAuditTable()
{
    MemTable &t = *kbm_EstAudit;
    resetTable(t);
    const auto ints = [&t](std::initializer_list<const char *> names) {
        for (const char *n : names)
            t.addField(QLatin1String(n), FieldType::Long);
    };
    const auto moneys = [&t](std::initializer_list<const char *> names) {
        for (const char *n : names)
            t.addField(QLatin1String(n), FieldType::Money);
    };
    const auto floats = [&t](std::initializer_list<const char *> names) {
        for (const char *n : names)
            t.addField(QLatin1String(n), FieldType::Number);
    };
    const auto bools = [&t](std::initializer_list<const char *> names) {
        for (const char *n : names)
            t.addField(QLatin1String(n), FieldType::Logical);
    };
    const auto dates = [&t](std::initializer_list<const char *> names) {
        for (const char *n : names)
            t.addField(QLatin1String(n), FieldType::Timestamp);
    };
    ints({"CompanyUID", "RegionUID", "OfficeUID", "DepartmentUID", "EmployeeUID", "ClaimUID", "Est_Type",
          "NumberofSupplements"});
    moneys({"Orig_Total_RCV", "Total_RCV", "Orig_Total_Rec_Dep", "Total_Rec_Dep", "Orig_Total_NonRec_Dep",
            "Total_NonRec_Dep", "Orig_Total_ACV", "Total_ACV"});
    ints({"Num_Rep_Added", "Num_Rep_Deleted", "Num_Rep_Changed", "Num_DB_Items"});
    // Ten pairs of count and amount columns, numbered 1 to 10. AuditDatabaseItems builds the same
    // names from the scope number, so the range has to agree in both places.
    for (int scope = 1; scope <= 10; ++scope) {
        t.addField(QStringLiteral("Num_Scope_%1").arg(scope), FieldType::Long);
        t.addField(QStringLiteral("Amt_Scope_%1").arg(scope), FieldType::Money);
    }
    moneys({"Total_DB_Items"});
    ints({"Num_Overriden_Items"});
    moneys({"Amt_Overriden"});
    ints({"Num_Tearout_Items"});
    moneys({"Amt_Tearout"});
    ints({"Num_MinCharge", "Num_LumpSum_Items"});
    moneys({"Amt_LumpSum"});
    ints({"Num_Custom_Items"});
    moneys({"Amt_Custom_Items"});
    ints({"Num_Addons"});
    moneys({"Amt_Addons"});
    ints({"Num_Scope_1_No_2", "Num_Scope_2_No_1"});
    bools({"Sales_Tax_Applied"});
    floats({"Sales_Tax_Rate"});
    moneys({"RCV_Sales_Tax", "Amt_Rec_Sales_Tax", "Amt_NonRec_Sales_Tax", "ACV_Sales_Tax"});
    bools({"O_And_P_Applied"});
    floats({"Contractor_Overhead_Rate"});
    moneys({"Amt_Cont_Overhead_RCV", "Amt_Cont_Overhead_Rec", "Amt_Cont_Overhead_NonRec", "Amt_Cont_Overhead_ACV"});
    floats({"Contractor_Profit_Rate"});
    moneys({"Amt_Cont_Profit_RCV", "Amt_Cont_Profit_Rec", "Amt_Cont_Profit_NonRec", "Amt_Cont_Profit_ACV"});
    ints({"Num_Non_Depr_Scope_Items", "Num_Depr_Scope_Items", "Num_Non_Rec_Depr_Items", "Num_Quantity_Overrides",
          "Num_Items_Exceed_500", "Num_Items_Exceed_1000", "Num_Items_Exceed_2000", "Num_Items_Exceed_3000",
          "Num_Items_Exceed_4000", "Num_Items_Exceed_5000", "Num_Items_Exceed_10000", "Num_of_Areas"});
    floats({"Avg_Num_of_Reps_per_Area"});
    moneys({"Avg_Amt_of_Reps_per_Area"});
    ints({"Audit_Score"});
    floats({"Salvage", "RDep_Percent_RCV", "NRDep_Percent_RCV"});
    moneys({"Amt_MinCharge"});
    bools({"MOLD_EST_ENABLED"});
    moneys({"ORIG_RCV_MOLD", "ORIG_RCV_NON_MOLD", "FIRST_SUPP_RCV", "FIRST_SUPP_RCV_MOLD", "FIRST_SUPP_RCV_NON_MOLD",
            "FIRST_SUPP_REC_DEPRECITION", "FIRST_SUPP_NON_REC_DEPRECITION", "FIRST_SUPP_ACV"});
    dates({"DATE_FIRST_SUPP"});
    moneys({"LAST_SUPP_RCV", "LAST_SUPP_RCV_MOLD", "LAST_SUPP_RCV_NON_MOLD", "LAST_SUPP_REC_DEPRECITION",
            "LAST_SUPP_NON_REC_DEPRECITION", "LAST_SUPP_ACV"});
    dates({"DATE_LAST_SUPP", "LAST_SUPP_LOCKED", "FIRST_SUPP_LOCKED"});
    ints({"NUM_SALVAGE_ITEMS", "NUM_REPAIR_VS_REPLACE"});
    t.open();
}

// Defines the list of statistics lines. BVal holds the saved text of a detail table for lines that
// have one, and BType is the kind number given to DefineDetailTable, which tells a reader which
// columns that text has.
void TForm_DataMine::CreateStatisticsTable()
{
    MemTable &t = *kbmMemTable;
    resetTable(t);
    t.addField(QStringLiteral("Stat"), FieldType::Alpha, 70);
    t.addField(QStringLiteral("StatCode"), FieldType::Long);
    t.addField(QStringLiteral("StatStrVal"), FieldType::Alpha, 60);
    t.addField(QStringLiteral("BType"), FieldType::Long);
    t.addField(QStringLiteral("BVal"), FieldType::Binary);
    t.open();
}

// Defines the table of evaluation rows. EstType is what GetTotalScore filters on, and CategoryID
// with SubCatID numbers the entry. ScoreTableVersion is filled only in the first row, written by
// Build_DataMine_File; AddScore leaves it unset.
void TForm_DataMine::CreateScoreTable()
{
    MemTable &t = *kbm_ScoreTable;
    resetTable(t);
    t.addField(QStringLiteral("ScoreTableVersion"), FieldType::Long);
    t.addField(QStringLiteral("EstType"), FieldType::Long);
    t.addField(QStringLiteral("CategoryID"), FieldType::Long);
    t.addField(QStringLiteral("SubCatID"), FieldType::Long);
    t.addField(QStringLiteral("DetailedItem"), FieldType::Logical);
    t.addField(QStringLiteral("Category"), FieldType::Alpha, 30);
    t.addField(QStringLiteral("Item"), FieldType::Alpha, kScoreItemLength);
    t.addField(QStringLiteral("Location"), FieldType::Alpha, 80);
    t.addField(QStringLiteral("Name"), FieldType::Alpha, 100);
    t.addField(QStringLiteral("Value"), FieldType::Number);
    t.addField(QStringLiteral("Detail"), FieldType::Alpha, 60);
    t.addField(QStringLiteral("Score"), FieldType::Long);
    t.addField(QStringLiteral("ScoreParam"), FieldType::Alpha, 20);
    t.open();
}

// Gives a scratch table the columns for one kind of detail list and opens it empty. The kind must
// be the same number that is later passed to AddStat with the table, and the column names must
// match those that the section hands to appendDetail.
void TForm_DataMine::DefineDetailTable(MemTable &t, int bType)
{
    struct Column {
        const char *name;
        FieldType type;
        int size;
    };
    // Shared by several kinds, so that the place and the item have the same width wherever they
    // appear.
    const Column location{"Location", FieldType::Alpha, 60}, item{"Item", FieldType::Alpha, 60};
    std::vector<Column> columns;
    switch (bType) {
    case 2:
        columns = {{"Detail", FieldType::Alpha, 60}, {"Scope", FieldType::Long, 0}, {"NumItems", FieldType::Long, 0},
                   {"Amount", FieldType::Money, 0}};
        break;
    case 3:
        columns = {location, item, {"ORCost", FieldType::Money, 0}, {"DBCost", FieldType::Money, 0},
                   {"PerDiff", FieldType::Number, 0}, {"UOMChanged", FieldType::Logical, 0}};
        break;
    case 4:
    // These kinds keep RCV as a plain number, while kinds 7 and 14 below keep it as money. They
    // are therefore separate layouts even though the column names are the same.
    case 6:
    case 9: columns = {location, item, {"RCV", FieldType::Number, 0}}; break;
    case 5: columns = {{"Trade", FieldType::Alpha, 40}, {"TrSubTrNum", FieldType::Long, 0}}; break;
    case 7:
    case 14: columns = {location, item, {"RCV", FieldType::Money, 0}}; break;
    case 8: columns = {item, {"RCV", FieldType::Number, 0}}; break;
    case 10:
    case 11:
        columns = {{"Detail", FieldType::Alpha, 60}, {"Scope", FieldType::Long, 0}, {"NumItems", FieldType::Long, 0},
                   location, item, {"RCV", FieldType::Money, 0}};
        break;
    case 12: columns = {location, item, {"Depreciation", FieldType::Money, 0}}; break;
    case 13:
        columns = {location, item, {"Quantity", FieldType::Number, 0}, {"DBQuantity", FieldType::Number, 0},
                   {"UOM", FieldType::Alpha, 60}};
        break;
    case 15: columns = {location, {"Repairs", FieldType::Long, 0}, {"Cost", FieldType::Money, 0}}; break;
    default: throw orv::EDatabaseError(QStringLiteral("No detail table of kind ") + QString::number(bType));
    }
    // The table is touched only after the kind has been recognised; an unknown kind throws above
    // and leaves the table as it was.
    resetTable(t);
    for (const Column &c : columns)
        t.addField(QLatin1String(c.name), c.type, c.size);
    t.open();
}

// ---------------------------------------------------------------- rows

void TForm_DataMine::AddScore(const ScoreRow &r)
{
    // Appends and posts one score row in a single step, so no row stays pending between calls. The
    // first six values are written for every row; the optional ones only when they are present.
    MemTable &t = *kbm_ScoreTable;
    t.append();
    const auto set = [&t](const char *field, const QVariant &v) { t.fieldByName(QLatin1String(field))->setValue(v); };
    set("EstType", r.type);
    set("CategoryID", r.categoryId);
    set("SubCatID", r.subCatId);
    set("Category", r.category);
    set("DetailedItem", r.detailed);
    set("Item", r.item);
    // An absent optional leaves its field unset instead of writing an empty text or a zero, so a
    // real score of 0 can be told from no score.
    if (r.location)
        set("Location", *r.location);
    if (r.name)
        set("Name", *r.name);
    if (r.value)
        set("Value", *r.value);
    if (r.detail)
        set("Detail", *r.detail);
    if (r.scoreParam)
        set("ScoreParam", *r.scoreParam);
    if (r.score)
        set("Score", *r.score);
    t.post();
}

// Starts a row for one repair item with its trimmed location and name. The score is left open, for
// AddScored or AddScoreBand to complete.
TForm_DataMine::ScoreRow TForm_DataMine::ItemScore(int type, int categoryId, int subCatId, const QString &category,
                                                   bool detailed, const QString &item, const AuditItem &i)
{
    ScoreRow row{type, categoryId, subCatId, category, detailed, item};
    row.location = TrimSpaces(i.location);
    row.name = TrimSpaces(i.name);
    return row;
}

// The row is taken by value, so a caller can pass the same prepared row again with another
// parameter and score.
void TForm_DataMine::AddScored(ScoreRow row, const QString &param, int score)
{
    row.scoreParam = param;
    row.score = score;
    AddScore(row);
}

// Writes the row even when there is no band; the entry then appears in the table without a
// parameter or a score. A caller that wants no entry at all must test the band itself, as
// AuditTearOut does.
void TForm_DataMine::AddScoreBand(ScoreRow row, const OptionalBand &band)
{
    if (band) {
        row.scoreParam = band->param;
        row.score = band->score;
    }
    AddScore(row);
}

// Adds one statistics line, with an optional detail table stored inside it as text. The detail is
// copied, so the caller may close or redefine its table straight afterwards.
void TForm_DataMine::AddStat(const QString &stat, int code, const QString &value, int bType, MemTable *detail)
{
    MemTable &t = *kbmMemTable;
    QByteArray saved;
    // The detail is written to the byte array before the new row is opened. If that fails, no
    // half-filled statistics row is left behind.
    if (detail) {
        QBuffer buffer(&saved);
        buffer.open(QIODevice::WriteOnly);
        detail->first();
        orv::db::saveTableText(*detail, buffer, kAuditSaveFlags);
    }
    t.append();
    t.fieldByName(QStringLiteral("Stat"))->setAsString(stat);
    t.fieldByName(QStringLiteral("StatCode"))->setAsInteger(code);
    t.fieldByName(QStringLiteral("StatStrVal"))->setAsString(value);
    t.fieldByName(QStringLiteral("BType"))->setAsInteger(bType);
    if (detail)
        t.fieldByName(QStringLiteral("BVal"))->setValue(saved);
    t.post();
}

// Writes four lines, pairing labels and amounts by index. Callers must keep both arrays in the
// same order: RCV, recoverable, non-recoverable, ACV.
void TForm_DataMine::AddAmountStats(const char *const labels[4], const double amounts[4])
{
    for (int i = 0; i < 4; ++i)
        AddStat(QLatin1String(labels[i]), 3, money(amounts[i]));
}

// Does nothing when the audit table was not asked for or no row is being inserted. The sections
// can therefore call it without a test, but a value set before the append or after the post is
// silently lost.
void TForm_DataMine::SetAudit(const char *field, const QVariant &value)
{
    if (MakeEstimateAudit && AuditPending())
        kbm_EstAudit->fieldByName(QLatin1String(field))->setValue(value);
}

// True only between the append in GetDMValues and the post that ends the type. With several
// current estimates of a type no row is appended, so this stays false for it.
bool TForm_DataMine::AuditPending() const
{
    return kbm_EstAudit->state() == orv::db::DataSetState::Insert;
}

// Reads the plain RCV column of the row EstTable stands on, without the add-on amounts that
// GetEstimateClaimFigures includes. EstTable must still be on the row chosen by GetDMValues.
double TForm_DataMine::EstimateRCV() const
{
    return num(*EstTable, "RCV");
}

// Adds up the scores of one estimate type by filtering the score table. Rows of 25, 50 and 10 give
// 85. Call it before the total row is added, or that row would be counted too.
int TForm_DataMine::GetTotalScore(int estimateType)
{
    MemTable &t = *kbm_ScoreTable;
    int total = 0;
    t.setFilter(QStringLiteral("(EstType = ") + QString::number(estimateType) + QStringLiteral(")"));
    t.setFiltered(true);
    try {
        for (t.first(); !t.eof(); t.next())
            total += t.fieldByName(QStringLiteral("Score"))->asInteger();
    } catch (...) {
        // The filter has to go on the error path as well, since the same table is used for the
        // next types and is saved at the end of the build.
        t.setFiltered(false);
        t.setFilter(QString());
        throw;
    }
    t.setFiltered(false);
    t.setFilter(QString());
    return total;
}

// ---------------------------------------------------------------- the build

void TForm_DataMine::SaveAuditFile(MemTable &table, const QString &fileName)
{
    // Written beside the old file and moved into its place only when complete, so that a
    // failure part-way never leaves a cut file for the warehouse upload to carry.
    QSaveFile file(QDir(ClaimDir).filePath(fileName));
    // QSaveFile opens a temporary file here, so the old file is still untouched when the opening
    // fails.
    if (!file.open(QIODevice::WriteOnly))
        throw orv::EFileError(QStringLiteral("Cannot create ") + QDir::toNativeSeparators(file.fileName()) +
                              QStringLiteral(": ") + file.errorString());
    table.first();
    orv::db::saveTableText(table, file, kAuditSaveFlags);
    // Only the commit replaces the old file. If saving the table throws before this point, the
    // QSaveFile is destroyed without a commit and the earlier file stays in place.
    if (!file.commit())
        throw orv::EFileError(QStringLiteral("Cannot write ") + QDir::toNativeSeparators(file.fileName()) +
                              QStringLiteral(": ") + file.errorString());
}

// Closes just the tables chosen for this build and swallows failures. It is also called from the
// error handler, where a second exception would keep the first error from being shown.
void TForm_DataMine::CloseChosenTables()
{
    orv::IgnoringFailures([this] {
        if (MakeEstimateAudit && kbm_EstAudit->active())
            kbm_EstAudit->close();
        if (MakeStatistics && kbmMemTable->active())
            kbmMemTable->close();
        if (MakeScores && kbm_ScoreTable->active())
            kbm_ScoreTable->close();
    });
}

// Returns true when the build failed and false when it finished. Errors while reading the
// estimates are shown to the user but still count as finished, and the files are saved with what
// was collected. Only an error in the preparation or the saving gives true.
bool TForm_DataMine::Build_DataMine_File(int ClaimID, const QString &Suffix, const QString &claimDir,
                                         const QStringList &CostDatabaseDirs, bool makeEstimateAudit,
                                         bool makeStatistics, bool makeScores)
{
    Q_UNUSED(ClaimID);
    auto &messages = orv::Messages();
    try {
        ClaimDir = claimDir;
        EstTable->setDatabaseName(claimDir);
        Query1->setDatabaseName(claimDir);
        Query2->setDatabaseName(claimDir);
        ATable->setDatabaseName(claimDir);
        // The presence of the optional tables is tested once per build, and the sections ask these
        // flags later instead of looking in the folder again.
        const auto has = [&claimDir](const char *name) { return orv::db::tableExists(claimDir, QLatin1String(name)); };
        HasRepairsTable = has("Repairs.db");
        HasAddonsTable = has("Addons.db");
        HasAreasTable = has("Areas.db");
        HasSubEstTable = has("SubEst.db");
        HasHistoryTable = has("History.db");
        MakeEstimateAudit = makeEstimateAudit;
        MakeStatistics = makeStatistics;
        MakeScores = makeScores;
        // The item cache is keyed by estimate id alone. Another claim folder can hold the same id,
        // so the cache has to be dropped for each build.
        m_itemsLoaded = false;

        if (MakeEstimateAudit)
            CreateEstimateAuditTable();
        if (MakeStatistics) {
            CreateStatisticsTable();
            AddStat(QStringLiteral("ORVANE Auditor Version"), 1, QStringLiteral("1"));
        }
        if (MakeScores) {
            CreateScoreTable();
            // The first row of the score table states the version of the evaluation. It is written
            // field by field because AddScore has no parameter for ScoreTableVersion.
            kbm_ScoreTable->append();
            kbm_ScoreTable->fieldByName(QStringLiteral("CategoryID"))->setAsInteger(0);
            kbm_ScoreTable->fieldByName(QStringLiteral("SubCatID"))->setAsInteger(0);
            kbm_ScoreTable->fieldByName(QStringLiteral("Detail"))
                ->setAsString(QStringLiteral("ORVANE Estimate Evaluation Version"));
            kbm_ScoreTable->fieldByName(QStringLiteral("ScoreTableVersion"))->setAsInteger(1);
            kbm_ScoreTable->post();
        }

        if (has("Estimate.db")) {
            try {
                // Two levels are needed: the inner one catches a failure in one of the types, so
                // that EstTable is still closed afterwards, and the outer one catches a failure
                // while closing. An error in one type also skips the types after it.
                try {
                    EstTable->setTableName(QStringLiteral("Estimate.db"));
                    EstTable->setReadOnly(true);
                    EstTable->open();
                    // A list with fewer than three folders is allowed; the places it does not fill
                    // become an empty path.
                    const auto dir = [&CostDatabaseDirs](int i) {
                        return i < CostDatabaseDirs.size() ? CostDatabaseDirs.at(i) : QString();
                    };
                    // The folder list is in the order building, APS, contents, and each folder
                    // must be set before its GetDMValues call. The ALE run has none, so the last
                    // folder is cleared first.
                    CurrentCostDatabaseDir = dir(0);
                    GetDMValues(kBuildingType);
                    CurrentCostDatabaseDir = dir(1);
                    GetDMValues(kAPSType);
                    CurrentCostDatabaseDir = dir(2);
                    GetDMValues(kContentsType);
                    CurrentCostDatabaseDir.clear();
                    GetDMValues(kALEType);
                    EstTable->setFiltered(false);
                    EstTable->setFilter(QString());
                } catch (const std::exception &e) {
                    messages.messageDlg(QStringLiteral("Build_DataMine_File - error calling GetDMValues :\n") + message(e),
                                        orv::MsgDlgType::Error, orv::mbOK, 0);
                }
                if (EstTable->active())
                    EstTable->close();
            } catch (const std::exception &e) {
                messages.messageDlg(QStringLiteral("Build_DataMine_File - error building audit file :\n") + message(e),
                                    orv::MsgDlgType::Error, orv::mbOK, 0);
            }
        }

        // What was collected is saved, a row still pending included.
        if (MakeEstimateAudit && AuditPending())
            kbm_EstAudit->post();
        // A pending audit row is posted because its figures are useful even when incomplete. A
        // pending score or statistics row is dropped instead, since it was interrupted in the
        // middle of a single entry.
        if (MakeScores && kbm_ScoreTable->state() != orv::db::DataSetState::Browse)
            kbm_ScoreTable->cancel();
        if (MakeStatistics && kbmMemTable->state() != orv::db::DataSetState::Browse)
            kbmMemTable->cancel();
        // The files are written one after the other as the suffix plus ".ads", ".adt" and ".asr".
        // A failure on one leaves those after it unwritten and ends in the handler below.
        if (MakeEstimateAudit)
            SaveAuditFile(*kbm_EstAudit, Suffix + QStringLiteral(".ads"));
        if (MakeStatistics)
            SaveAuditFile(*kbmMemTable, Suffix + QStringLiteral(".adt"));
        if (MakeScores)
            SaveAuditFile(*kbm_ScoreTable, Suffix + QStringLiteral(".asr"));
        CloseChosenTables();
    } catch (const std::exception &e) {
        // The tables are closed before the message is shown, so they do not stay open while the
        // dialog waits for the user.
        CloseChosenTables();
        messages.messageDlg(message(e), orv::MsgDlgType::Error, orv::mbOK, 0);
        return true;
    }
    return false;
}

// Does the whole work for one estimate type. It returns without writing anything if there is no
// current estimate of the type; otherwise it fills the chosen tables, adds the total score and
// posts the audit row.
void TForm_DataMine::GetDMValues(int estimateType)
{
    QString heading;
    switch (estimateType) {
    case kBuildingType: heading = QStringLiteral("Building Estimate Items"); break;
    case kAPSType: heading = QStringLiteral("APS Estimate Items"); break;
    case kContentsType: heading = QStringLiteral("Contents Estimate Items"); break;
    case kALEType: heading = QStringLiteral("ALE Estimate Items"); break;
    default: heading = QStringLiteral("Estimate Items");
    }
    if (!firstOf(*EstTable, typeFilter(estimateType)))
        return;
    // The trade counters and the cached items belong to one estimate, so what the previous type
    // left must not carry over.
    TradeCount = -1;
    SubtradeCount = -1;
    m_itemsLoaded = false;

    // With more than one current estimate of the type nothing of it is examined: no figures,
    // statistics, sections or item scores; only its total (0) is written.
    if (EstTable->recordCount() == 1) {
        // Supplies the figures of the current and the original version and the number of
        // supplements. If the walk through the versions failed, the count is 0 and the estimate is
        // handled as an original.
        const HistoryTotals h = GetEstimateTypeHistoryTotals(ClaimDir, estimateType);
        const EstimateClaimFigures &cur = h.current;
        const EstimateClaimFigures &orig = h.original;
        const int count = h.count;
        // Gives a fraction and not a percentage: 250 out of 1000 is 0.25. An RCV of 0.001 or less
        // gives 0, which avoids dividing by zero.
        const auto ratio = [&cur](double part) { return cur.rcv <= 0.001 ? 0.0 : part / cur.rcv; };
        if (estimateType == kALEType) {
            if (MakeEstimateAudit) {
                // From here until the post at the end of this method the audit row is in insert
                // state, which SetAudit requires.
                kbm_EstAudit->append();
                SetAudit("Est_Type", estimateType);
                SetAudit("Total_RCV", cur.rcv);
                // For ALE the two depreciation sums go into the one recoverable column, and the
                // non-recoverable columns are set to 0. The statistics below show the same sum as
                // normal expenses.
                SetAudit("Total_Rec_Dep", cur.rec + cur.non);
                SetAudit("Total_NonRec_Dep", 0.0);
                SetAudit("Total_ACV", cur.acv);
                SetAudit("RDep_Percent_RCV", ratio(cur.rec + cur.non));
                SetAudit("NRDep_Percent_RCV", 0.0);
                SetAudit("NumberofSupplements", count);
            }
            if (MakeStatistics) {
                AddStat(heading, 0, QString());
                AddStat(QStringLiteral("Number of Estimates"), 1, QStringLiteral("1"));
                AddStat(QStringLiteral("Total Actual Expenses Amount"), 3, money(cur.rcv));
                AddStat(QStringLiteral("Total Normal Expenses Amount"), 3, money(cur.rec + cur.non));
                AddStat(QStringLiteral("Total ALE Estimate Amount"), 3, money(cur.acv));
            }
        } else {
            if (MakeEstimateAudit) {
                kbm_EstAudit->append();
                SetAudit("Est_Type", estimateType);
                SetAudit("Total_RCV", cur.rcv);
                SetAudit("Total_Rec_Dep", cur.rec);
                SetAudit("Total_NonRec_Dep", cur.non);
                SetAudit("Total_ACV", cur.acv);
                SetAudit("RDep_Percent_RCV", ratio(cur.rec));
                SetAudit("NRDep_Percent_RCV", ratio(cur.non));
                SetAudit("NumberofSupplements", count);
            }
            // Filled by ScoreSupplements and used by ScoreDaysOfService, so their order matters.
            // It stays null when scores are off, when there are no supplements or when no lock
            // event is known, and the service days are then left out.
            QDateTime firstLock;
            ScoreSupplements(estimateType, count, orig.rcv, cur.rcv, firstLock);
            ScoreDaysOfService(estimateType, firstLock);
            static const char *const amountLabels[4] = {
                "   RCV Estimate Amount", "   Recoverable Depreciation Estimate Amount",
                "   Non Recoverable Depreciation Estimate Amount", "   ACV Estimate Amount"};
            // Both arrays follow the order of amountLabels, because AddAmountStats pairs them by
            // position.
            const double current[4] = {cur.rcv, cur.rec, cur.non, cur.acv};
            const double original[4] = {orig.rcv, orig.rec, orig.non, orig.acv};
            // With supplements, the current estimate is the latest supplement, so its figures also
            // go into the LAST_SUPP columns, while the original ones come from the end of the
            // version chain.
            if (count > 0) {
                SetAudit("Orig_Total_RCV", orig.rcv);
                SetAudit("Orig_Total_Rec_Dep", orig.rec);
                SetAudit("Orig_Total_NonRec_Dep", orig.non);
                SetAudit("Orig_Total_ACV", orig.acv);
                SetAudit("LAST_SUPP_RCV", cur.rcv);
                SetAudit("LAST_SUPP_REC_DEPRECITION", cur.rec);
                SetAudit("LAST_SUPP_NON_REC_DEPRECITION", cur.non);
                SetAudit("LAST_SUPP_ACV", cur.acv);
                if (MakeStatistics) {
                    AddStat(QStringLiteral("Original Grand Totals (incl. OH&P and tax)"), 4, QStringLiteral(" "));
                    AddAmountStats(amountLabels, original);
                }
            } else {
                // Without supplements the current estimate is itself the original, and the columns
                // for the last supplement are set to 0 instead of being left empty.
                SetAudit("Orig_Total_RCV", cur.rcv);
                SetAudit("Orig_Total_Rec_Dep", cur.rec);
                SetAudit("Orig_Total_NonRec_Dep", cur.non);
                SetAudit("Orig_Total_ACV", cur.acv);
                SetAudit("LAST_SUPP_RCV", 0.0);
                SetAudit("LAST_SUPP_REC_DEPRECITION", 0.0);
                SetAudit("LAST_SUPP_NON_REC_DEPRECITION", 0.0);
                SetAudit("LAST_SUPP_ACV", 0.0);
            }
            if (MakeStatistics) {
                AddStat(heading, 0, QString());
                AddStat(QStringLiteral("Number of Estimates"), 1, QStringLiteral("1"));
                AddStat(QStringLiteral("Current Grand Totals (incl. OH&P and tax)"), 4, QStringLiteral(" "));
                AddAmountStats(amountLabels, current);
            }
            const int id = integer(*EstTable, "UniqueTransaction");
            ScoreDepreciation(estimateType, id, cur.rcv, cur.rec, cur.non, cur.acv);
            RecordMoldSplit(id, count);
            // Must come after the Total_ columns have been set above, because with a single
            // supplement it reads them back from the pending audit row.
            RecordSupplementHistory(estimateType, id, count);
            WriteSupplementStatistics(estimateType, count);
            // The item sections depend on LoadItems, whose query joins both tables, so both must
            // exist.
            if (HasRepairsTable && HasAreasTable) {
                AuditDatabaseItems(estimateType, id);
                AuditCostOverrides(estimateType, id);
                AuditTearOut(estimateType, id);
                AuditMinimumCharges(estimateType, id);
                AuditLumpSums(estimateType, id);
                AuditCustomItems(estimateType, id);
                AuditAddons(estimateType, id);
                AuditScopePairing(estimateType, id);
                AuditSalesTax(estimateType, id);
                AuditOverheadAndProfit(estimateType, id);
                AuditDepreciatedScopes(estimateType, id);
                AuditNonRecoverableDepreciation(estimateType, id);
                AuditQuantityOverrides(estimateType, id);
                AuditLimits(estimateType, id);
                AuditItemsOverAmounts(estimateType, id);
                ScoreItemValueBands(estimateType, id);
                AuditAreas(estimateType, id);
            }
        }
        // The item scoring reads the one current estimate of the type; with several there is
        // no estimate to read, so it is left out with the rest.
        ScoreEstimateItems(estimateType, integer(*EstTable, "UniqueTransaction"));
    }

    if (MakeScores) {
        // Taken after all scoring of the type and before the total row below is added, so the sum
        // holds just the individual entries.
        const int total = GetTotalScore(estimateType);
        SetAudit("Audit_Score", total);
        ScoreRow row{estimateType, 99, 0, QStringLiteral("Score"), false, QStringLiteral("Total Score")};
        row.score = total;
        AddScore(row);
        if (MakeStatistics) {
            QString stat;
            switch (estimateType) {
            case kBuildingType: stat = QStringLiteral("Estimate Evaluation for the Building Estimate"); break;
            case kAPSType: stat = QStringLiteral("Estimate Evaluation for the APS Estimate"); break;
            case kContentsType: stat = QStringLiteral("Estimate Evaluation for the Contents Estimate"); break;
            default: break;
            }
            AddStat(stat, 1, QString::number(total));
        }
    }
    // Posting ends the insert state; SetAudit calls after this have no effect until the next type
    // appends its row.
    if (MakeEstimateAudit && AuditPending())
        kbm_EstAudit->post();
}

// ---------------------------------------------------------------- lookups

void TForm_DataMine::ScoreSupplements(int estimateType, int count, double originalRCV, double currentRCV,
                                      QDateTime &firstLock)
{
    // An early return leaves firstLock as the caller passed it, which is null in GetDMValues.
    if (!MakeScores || count < 1)
        return;
    const QString category = QStringLiteral("Supplements");
    AddScoreBand({estimateType, 2, 0, category, false, QStringLiteral("Total Number of Supplements")},
                 SupplementCountBand(count));
    // The change is measured against the current RCV and not the original one. From 8000 to 10000
    // it is 2000 / 10000 = 20 percent. A supplement that lowered the estimate gives a negative
    // value, and a current RCV near zero gives 0.
    const double pct = IsWithin(0.001, currentRCV, 0) ? 0 : (currentRCV - originalRCV) / currentRCV * 100;
    AddScoreBand({estimateType, 2, 1, category, false,
                  QStringLiteral("Amount of Supplement as a percentage of total estimate")},
                 SupplementPercentBand(estimateType, pct));
    const LockHistory lock = GetLockHistory(ClaimDir, estimateType, Today);
    // Handed back so that the days of service are counted to the same first lock as the entries
    // here.
    if (!lock.firstLock.isNull())
        firstLock = lock.firstLock;
    // Without a lock or close event the days since lock are unknown: no band.
    AddScoreBand({estimateType, 2, 2, category, false, QStringLiteral("Days since original estimate was locked")},
                 lock.daysSinceLock ? DaysSinceLockBand(estimateType, *lock.daysSinceLock) : std::nullopt);
    // This entry is made for building and APS only. It compares the calendar day of the creation
    // event with that of the last supplement event and ignores the time of day.
    if (estimateType == kBuildingType || estimateType == kAPSType) {
        // An unknown creation date is never the same day.
        const bool sameDay = !lock.estimateCreated.isNull() && !lock.supplementCreated.isNull() &&
                             lock.estimateCreated.date() == lock.supplementCreated.date();
        // An entry is written in both cases: 50 points when the days match, and an explicit 0 when
        // they do not or one of them is unknown.
        AddScoreBand({estimateType, 2, 3, category, false, QStringLiteral("Same Day as estimate locked")},
                     sameDay ? ScoreBand{QStringLiteral("Yes"), 50} : ScoreBand{QStringLiteral("No"), 0});
    }
}

void TForm_DataMine::ScoreDaysOfService(int estimateType, const QDateTime &firstLock)
{
    // The service days are counted up to the first lock, so without one nothing can be scored.
    if (!MakeScores || firstLock.isNull())
        return;
    int fromAssignment = 0, fromStart = 0;
    // If neither claim date is known, both counts stay 0 and are still passed to the band lookup.
    GetServiceDates(ClaimDir, firstLock, fromAssignment, fromStart);
    const QString category = QStringLiteral("Days of Service");
    AddScoreBand({estimateType, 3, 0, category, false, QStringLiteral("Days from assignment to lock of estimate")},
                 ServiceDaysBand(fromAssignment));
    AddScoreBand({estimateType, 3, 1, category, false,
                  QStringLiteral("Days from start of estimate to lock of estimate")},
                 ServiceDaysBand(fromStart));
}

void TForm_DataMine::ScoreDepreciation(int estimateType, int estimateId, double rcv, double rec, double non, double acv)
{
    Q_UNUSED(acv);
    if (!MakeScores)
        return;
    // Recoverable and non-recoverable depreciation are taken together. With RCV 2000, 300 and 100
    // give 400 / 2000 = 20 percent. An RCV near zero gives 0.
    const double pct = IsWithin(0.001, rcv, 0) ? 0 : (rec + non) / rcv * 100;
    // An estimate without depreciation gets no entry for the percentage at all, but the single
    // scopes are still examined below.
    if (pct > 0)
        AddScoreBand({estimateType, 1, 0, QStringLiteral("Depreciation"), false,
                      QStringLiteral("Total Depreciation as a percentage of the entire estimate")},
                     DepreciationBand(estimateType, pct));
    ScoreDepreciatedScopes(estimateId, estimateType);
}

void TForm_DataMine::ScoreDepreciatedScopes(int estimateId, int estimateType)
{
    if (!HasRepairsTable)
        return;
    // Contents estimates leave out scope 1; the other types include it. The same list drives both
    // the query and the order of the score rows.
    const std::vector<int> scopes =
        estimateType == kContentsType ? std::vector<int>{4, 5, 6, 8} : std::vector<int>{1, 4, 5, 6, 8};
    QStringList list;
    for (int s : scopes)
        list << QString::number(s);
    Query2->close();
    // Unique is a reserved word in SQL, so the column name has to stand in double quotes, here and
    // in LoadItems.
    Query2->setSql(QStringLiteral("SELECT Estimate, \"Unique\", Area, OrderPicked, Depreciation, Scope FROM Repairs "
                                  "WHERE Estimate = ") +
                   QString::number(estimateId) + QStringLiteral(" AND Depreciation > 0 AND Scope IN (") +
                   list.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY Scope, \"Unique\""));
    Query2->open();
    std::map<int, int> counts;
    for (Query2->first(); !Query2->eof(); Query2->next())
        ++counts[integer(*Query2, "Scope")];
    Query2->close();
    if (estimateType != kBuildingType && estimateType != kAPSType && estimateType != kContentsType)
        return;
    int sub = 0;
    for (int s : scopes) {
        // Looking up a scope without rows in the map gives 0, so it is passed over by the next
        // test.
        const int n = counts[s];
        if (n <= 0)
            continue;
        // The sub-number counts the scopes that were found and is not the scope number: with
        // depreciated items in scopes 4 and 8 only, they get 1 and 2. Number 0 is taken by the
        // percentage entry.
        ScoreRow row{estimateType, 1, ++sub, QStringLiteral("Depreciation"), false,
                     QStringLiteral("Depreciated Labor scope") + QLatin1Char(' ') + QString::number(s)};
        // 25 points for each depreciated item, so three items in one scope give 75.
        row.score = n * 25;
        row.scoreParam = QStringLiteral("Yes");
        AddScore(row);
    }
}

void TForm_DataMine::RecordMoldSplit(int estimateId, int count)
{
    if (!MakeEstimateAudit)
        return;
    const bool trackMold = optionalFlag(*EstTable, "TrackMold");
    SetAudit("MOLD_EST_ENABLED", trackMold);
    // The optionals keep a sub-estimate that was not found apart from one with an amount of 0.
    struct Split {
        std::optional<double> mold, nonMold;
    };
    std::optional<Table> subEst;
    const auto splitOf = [&](int id, bool tracks) {
        Split s;
        if (!HasSubEstTable || !tracks)
            return s;
        // SubEst.db is opened at the first estimate that tracks mold and is then used for the
        // later lookups, so an estimate without mold never opens it.
        if (!subEst) {
            subEst.emplace(ClaimDir, QStringLiteral("SubEst.db"));
            subEst->setReadOnly(true);
            subEst->open();
        }
        const QString base = QStringLiteral("EstimateID = ") + QString::number(id);
        // Sub-estimate type 1 supplies the mold part and type 2 the part without mold, each from
        // its first row for the estimate.
        if (firstOf(*subEst, base + QStringLiteral(" AND SubEstimateType = 1")))
            s.mold = num(*subEst, "RCV");
        if (firstOf(*subEst, base + QStringLiteral(" AND SubEstimateType = 2")))
            s.nonMold = num(*subEst, "RCV");
        return s;
    };
    // With zeroWhenMissing the columns are always filled; without it an unknown amount leaves its
    // column unset, so that it is not taken for a real 0.
    const auto setSplit = [this](const char *mold, const char *nonMold, const Split &s, bool zeroWhenMissing) {
        if (s.mold || zeroWhenMissing)
            SetAudit(mold, s.mold.value_or(0));
        if (s.nonMold || zeroWhenMissing)
            SetAudit(nonMold, s.nonMold.value_or(0));
    };
    const Split current = splitOf(estimateId, trackMold);
    // Without supplements the current split is the original one, and the first and last supplement
    // columns become 0.
    if (count == 0) {
        for (const char *f : {"FIRST_SUPP_RCV_MOLD", "LAST_SUPP_RCV_MOLD", "FIRST_SUPP_RCV_NON_MOLD",
                              "LAST_SUPP_RCV_NON_MOLD"})
            SetAudit(f, 0.0);
        setSplit("ORIG_RCV_MOLD", "ORIG_RCV_NON_MOLD", current, true);
    } else {
        setSplit("LAST_SUPP_RCV_MOLD", "LAST_SUPP_RCV_NON_MOLD", current, false);
        Table estimates(ClaimDir, QStringLiteral("Estimate.db"));
        estimates.setReadOnly(true);
        estimates.open();
        const auto chain =
            SupplementChain(estimates, ClaimDir, estimateId, integer(*EstTable, "ParentID"));
        estimates.close();
        // A single supplement is both the first and the last one, so the current split goes into
        // both column pairs. The only version in the chain is then the original.
        if (count == 1) {
            setSplit("FIRST_SUPP_RCV_MOLD", "FIRST_SUPP_RCV_NON_MOLD", current, false);
            if (!chain.empty())
                setSplit("ORIG_RCV_MOLD", "ORIG_RCV_NON_MOLD", splitOf(chain.front().id, chain.front().trackMold),
                         false);
        } else if (!chain.empty()) {
            // With more supplements the chain runs from the newest replaced version to the oldest.
            // For a current estimate 40 and the chain 30, 20, 10, the original is 10 and the first
            // supplement is 20.
            const EstimateVersion &original = chain.back();
            setSplit("ORIG_RCV_MOLD", "ORIG_RCV_NON_MOLD", splitOf(original.id, original.trackMold), false);
            // The first supplement is the version before the original on the walk.
            if (chain.size() >= 2) {
                const EstimateVersion &first = chain[chain.size() - 2];
                setSplit("FIRST_SUPP_RCV_MOLD", "FIRST_SUPP_RCV_NON_MOLD", splitOf(first.id, first.trackMold), false);
            } else {
                setSplit("FIRST_SUPP_RCV_MOLD", "FIRST_SUPP_RCV_NON_MOLD", current, false);
            }
        }
    }
    // Closed only if a lookup opened it; the optional is empty otherwise.
    if (subEst)
        subEst->close();
}

// Fills the FIRST_SUPP amounts and the dates of the first and last supplement and lock. The audit
// row must already be pending with its Total_ columns set.
void TForm_DataMine::RecordSupplementHistory(int estimateType, int estimateId, int count)
{
    if (!MakeEstimateAudit)
        return;
    const char *const first[4] = {"FIRST_SUPP_RCV", "FIRST_SUPP_REC_DEPRECITION", "FIRST_SUPP_NON_REC_DEPRECITION",
                                  "FIRST_SUPP_ACV"};
    if (count == 0) {
        for (const char *f : first)
            SetAudit(f, 0.0);
        return;
    }
    if (count == 1) {
        // One supplement means that the first supplement is the current estimate, so its figures
        // are copied from the columns already in the audit row.
        const char *const totals[4] = {"Total_RCV", "Total_Rec_Dep", "Total_NonRec_Dep", "Total_ACV"};
        for (int i = 0; i < 4; ++i)
            SetAudit(first[i], kbm_EstAudit->fieldByName(QLatin1String(totals[i]))->value());
    } else {
        Table estimates(ClaimDir, QStringLiteral("Estimate.db"));
        estimates.setReadOnly(true);
        estimates.open();
        const auto chain = SupplementChain(estimates, ClaimDir, estimateId, integer(*EstTable, "ParentID"));
        estimates.close();
        // The first supplement: the version before the original on the walk (the current
        // estimate when the walk reached no further than its parent).
        EstimateClaimFigures figures =
            chain.size() >= 2 ? chain[chain.size() - 2].grand : GetEstimateClaimFigures(*EstTable, ClaimDir);
        // Same order as the four column names in first, which the loop pairs by index.
        const double values[4] = {figures.rcv, figures.rec, figures.non, figures.acv};
        for (int i = 0; i < 4; ++i)
            SetAudit(first[i], values[i]);
    }
    const auto codes = HistoryCodesOf(estimateType);
    if (!HasHistoryTable || !codes)
        return;
    QDateTime firstSupplement, lastSupplement, firstLocked, lastLocked;
    Table history(ClaimDir, QStringLiteral("History.db"));
    history.setReadOnly(true);
    history.open();
    for (history.first(); !history.eof(); history.next()) {
        const int action = integer(history, "HAction");
        // The dates here come from HStamp, whereas GetLockHistory reads HDate from the same table.
        const QDateTime stamp = history.fieldByName(QStringLiteral("HStamp"))->asDateTime();
        if (action == codes->supplement) {
            if (firstSupplement.isNull())
                firstSupplement = stamp;
            // Each supplement event overwrites the last date, while the first date is kept, again
            // in table order. Only lock events count for the two lock dates; close events are
            // passed over.
            lastSupplement = stamp;
        } else if (action == codes->locked) {
            if (firstLocked.isNull())
                firstLocked = stamp;
            lastLocked = stamp;
        }
    }
    history.close();
    // With a single supplement the first and last dates must agree, even if the history holds
    // several events of a kind, so the first one is used for both.
    if (count == 1) {
        lastSupplement = firstSupplement;
        lastLocked = firstLocked;
    }
    // An event that was not found leaves its date column unset.
    const auto setDate = [this](const char *field, const QDateTime &d) {
        if (!d.isNull())
            SetAudit(field, d);
    };
    setDate("DATE_FIRST_SUPP", firstSupplement);
    setDate("DATE_LAST_SUPP", lastSupplement);
    setDate("FIRST_SUPP_LOCKED", firstLocked);
    setDate("LAST_SUPP_LOCKED", lastLocked);
}

void TForm_DataMine::WriteSupplementStatistics(int estimateType, int count)
{
    if (!MakeStatistics || count < 1)
        return;
    AddStat(QStringLiteral("Number of Supplements"), 1, QString::number(count));
    AddStat(QStringLiteral("Supplement Details"), 4, QStringLiteral(" "));
    // The plain columns of the current row are passed, and not the grand totals, because the older
    // versions are also compared by their plain columns. Mixing the two would distort the
    // differences.
    WriteSupplementDetails(estimateType, num(*EstTable, "Nonrecoverable"), num(*EstTable, "Recoverable"),
                           num(*EstTable, "ACV"), num(*EstTable, "RCV"), integer(*EstTable, "ParentID"));
}

void TForm_DataMine::WriteSupplementDetails(int estimateType, double non, double rec, double acv, double rcv,
                                            int parentId)
{
    if (!orv::db::tableExists(ClaimDir, QStringLiteral("Estimate.db")) || parentId == 0)
        return;
    Table estimates(ClaimDir, QStringLiteral("Estimate.db"));
    estimates.setReadOnly(true);
    estimates.open();
    // The current estimate is put into the same form as the superseded versions, so the loop at
    // the end can treat it as the newest link. It is not part of the chain itself.
    EstimateVersion current;
    current.id = integer(*EstTable, "UniqueTransaction");
    current.parentId = parentId;
    current.rcv = rcv;
    current.rec = rec;
    current.non = non;
    current.acv = acv;
    if (firstOf(estimates, QStringLiteral("EstimateType = ") + QString::number(estimateType)))
        current.description = text(estimates, "Description");
    estimates.setFiltered(false);
    const auto chain = SupplementChain(estimates, ClaimDir, current.id, parentId);
    estimates.close();
    if (chain.empty())
        return;

    // The oldest version has nothing before it to compare with, so it is printed with its plain
    // amounts ahead of the supplements.
    const EstimateVersion &original = chain.back();
    AddStat(QStringLiteral("   Original ") + original.description, 4, QString());
    const char *const originalLabels[4] = {"      RCV Cost", "      Recoverable Depreciation Cost",
                                           "      Non Recoverable Cost", "      ACV Cost"};
    const double originalValues[4] = {original.rcv, original.rec, original.non, original.acv};
    for (int i = 0; i < 4; ++i)
        AddStat(QLatin1String(originalLabels[i]), 4, QLatin1Char(' ') + money(originalValues[i]));

    // The links from the first supplement to the current estimate: each newer version N and
    // the version O it replaced.
    const char *const linkLabels[4] = {"      RCV Supplement Amt / Total Cost",
                                       "      Recoverable Depreciation Supplement Amt / Total Cost",
                                       "      Non Recoverable Depreciation Supplement Amt / Total Cost",
                                       "      ACV Supplement Amt / Total Cost"};
    // Runs backwards to print from the oldest change to the newest. For the chain 30, 20, 10 and
    // current estimate 40, the pairs are 10 to 20, 20 to 30 and, at index 0, 30 to 40.
    for (int i = int(chain.size()) - 1; i >= 0; --i) {
        const EstimateVersion &older = chain[size_t(i)];
        const EstimateVersion &newer = i == 0 ? current : chain[size_t(i - 1)];
        AddStat(QStringLiteral("   ") + newer.description, 4, QString());
        const double n[4] = {newer.rcv, newer.rec, newer.non, newer.acv};
        const double o[4] = {older.rcv, older.rec, older.non, older.acv};
        // Each line shows the change and the new total. An RCV that goes from 1000 to 1500 gives
        // 500 and 1500; a reduction gives a negative first amount.
        for (int k = 0; k < 4; ++k)
            AddStat(QLatin1String(linkLabels[k]), 4,
                    QLatin1Char(' ') + money(n[k] - o[k]) + QStringLiteral("  / ") + money(n[k]));
    }
}

// ---------------------------------------------------------------- the item sections

const std::vector<AuditItem> &TForm_DataMine::LoadItems(int estimateId)
{
    // The items are read once per estimate and shared by the sections. The returned reference, and
    // pointers to its items, hold only until the list is loaded again.
    if (m_itemsLoaded && m_itemsOf == estimateId)
        return m_items;
    m_items.clear();
    Query1->close();
    // The join on the area drops repair rows whose area does not exist. The sorting puts the items
    // in area order and then in picking order, and the detail lists and the item score rows take
    // their order from it.
    Query1->setSql(
        QStringLiteral("SELECT R.\"Unique\" AS RUnique, R.OrigUnique, R.Area, R.Scope, R.Name, R.RCV, R.UOM, "
                       "R.Quantity, R.DBQuantity, R.RawUnits, R.UCEquipment, R.UCMaterial, R.UCLabor, "
                       "R.DBUCEquipment, R.DBUCMaterial, R.DBUCLabor, R.Trade, R.SubTrade, R.Depreciation, "
                       "R.Recoverable, R.UOMCode, R.UCTotal, R.Waste, R.Salvage, R.STAmount, "
                       "A.Description AS AreaDescription, A.IsGroup, A.IsRoof, A.IsElevation, A.Length, A.Width "
                       "FROM Repairs R, Areas A WHERE R.Estimate = ") +
        QString::number(estimateId) +
        QStringLiteral(" AND A.UniqueTransaction = R.Area "
                       "ORDER BY A.OrderID, A.UniqueTransaction, R.OrderPicked, R.Scope, R.\"Unique\""));
    Query1->open();
    const auto field = [this](const char *name) { return Query1->fieldByName(QLatin1String(name)); };
    // The fields are looked up by name once, before the loop, and their values then change with
    // the cursor. These pointers belong to the open query, so they must not be used after it is
    // closed.
    const auto *unique = field("RUnique"), *orig = field("OrigUnique"), *area = field("Area"), *scope = field("Scope"),
               *name = field("Name"), *rcv = field("RCV"), *uom = field("UOM"), *quantity = field("Quantity"),
               *dbQuantity = field("DBQuantity"), *raw = field("RawUnits"), *uce = field("UCEquipment"),
               *ucm = field("UCMaterial"), *ucl = field("UCLabor"), *dbuce = field("DBUCEquipment"),
               *dbucm = field("DBUCMaterial"), *dbucl = field("DBUCLabor"), *trade = field("Trade"),
               *subTrade = field("SubTrade"), *dep = field("Depreciation"), *recoverable = field("Recoverable"),
               *location = field("AreaDescription"), *group = field("IsGroup"), *roof = field("IsRoof"),
               *elevation = field("IsElevation"), *uomCode = field("UOMCode"), *ucTotal = field("UCTotal"),
               *waste = field("Waste"), *salvage = field("Salvage"), *stAmount = field("STAmount"),
               *length = field("Length"), *width = field("Width");
    m_items.reserve(size_t(Query1->recordCount()));
    for (Query1->first(); !Query1->eof(); Query1->next()) {
        AuditItem i;
        i.unique = unique->asInteger();
        // A null original number leaves the member at its default instead of storing whatever a
        // null converts to.
        if (!orig->isNull())
            i.origUnique = orig->asInteger();
        i.area = area->asInteger();
        i.scope = scope->asInteger();
        i.name = name->asString();
        i.rcv = rcv->asFloat();
        i.uom = uom->asString();
        i.quantity = quantity->asFloat();
        i.dbQuantity = dbQuantity->asFloat();
        i.rawUnits = raw->asFloat();
        i.ucEquipment = uce->asFloat();
        i.ucMaterial = ucm->asFloat();
        i.ucLabor = ucl->asFloat();
        i.dbucEquipment = dbuce->asFloat();
        i.dbucMaterial = dbucm->asFloat();
        i.dbucLabor = dbucl->asFloat();
        i.trade = trade->asInteger();
        i.subTrade = subTrade->asInteger();
        i.depreciation = dep->asFloat();
        i.recoverable = recoverable->asBoolean();
        i.location = location->asString();
        i.isGroup = group->asBoolean();
        i.isRoof = roof->asBoolean();
        i.isElevation = elevation->asBoolean();
        i.uomCode = uomCode->asInteger();
        i.ucTotal = ucTotal->asFloat();
        i.waste = waste->asFloat();
        i.salvage = salvage->asFloat();
        i.stAmount = stAmount->asFloat();
        i.length = length->asFloat();
        i.width = width->asFloat();
        m_items.push_back(std::move(i));
    }
    Query1->close();
    // The cache is marked as valid only now, after the whole result has been read.
    m_itemsOf = estimateId;
    m_itemsLoaded = true;
    return m_items;
}

void TForm_DataMine::AuditDatabaseItems(int estimateType, int estimateId)
{
    int n = 0;
    // Eleven places, so that scopes 1 to 10 can be used directly as indexes; place 0 is not used.
    int counts[11] = {};
    double sums[11] = {};
    double total = 0;
    for (const AuditItem &i : LoadItems(estimateId)) {
        if (!IsDatabaseItem(estimateType, i.unique, i.origUnique))
            continue;
        // Every database item counts here, whatever its scope. The amounts and the total below
        // cover scopes 1 to 10 only, which are the ones that have columns.
        ++n;
        if (i.scope >= 1 && i.scope <= 10) {
            ++counts[i.scope];
            sums[i.scope] += i.rcv;
            total += i.rcv;
        }
    }
    if (n == 0)
        return;
    SetAudit("Num_DB_Items", n);
    SetAudit("Total_DB_Items", total);
    for (int s = 1; s <= 10; ++s)
        if (counts[s] > 0) {
            // Scopes without items keep their columns unset. The temporary byte array from
            // toLatin1 lives until the end of the whole call, so the pointer stays valid inside
            // SetAudit.
            SetAudit(QStringLiteral("Num_Scope_%1").arg(s).toLatin1().constData(), counts[s]);
            SetAudit(QStringLiteral("Amt_Scope_%1").arg(s).toLatin1().constData(), sums[s]);
        }
    if (!MakeStatistics)
        return;
    // Filled only after the counting, since this list has one row per scope and not one per item.
    // It is stored with the first statistics line only.
    DefineDetailTable(*SummaryTable, 2);
    for (int s = 1; s <= 10; ++s)
        if (counts[s] > 0)
            appendDetail(*SummaryTable, {{"Detail", QStringLiteral("Scope ") + QString::number(s)},
                                         {"Scope", s},
                                         {"NumItems", counts[s]},
                                         {"Amount", sums[s]}});
    AddStat(form(estimateType, "Number of Database Content Items", "Number of Database Repair Items"), 1,
            QString::number(n), 2, SummaryTable);
    AddStat(form(estimateType, "Total $$ Amount of Database Content Items", "Total $$ Amount of Database Repair Items"),
            3, money(total));
    AddStat(form(estimateType, "Database Content Items as % of Estimate", "Database Repair Items as % of Estimate"), 4,
            PercentText(total, EstimateRCV()));
    SummaryTable->close();
}

void TForm_DataMine::AuditTearOut(int estimateType, int estimateId)
{
    // The table has to be defined before the loop because the rows are added while the items are
    // counted.
    if (MakeStatistics)
        DefineDetailTable(*SummaryTable, 4);
    int n = 0;
    double sum = 0;
    for (const AuditItem &i : LoadItems(estimateId)) {
        // Tear-out means scope 1 here. Group rows are skipped, so they add neither to the count
        // nor to the sum.
        if (i.isGroup || i.scope != 1)
            continue;
        ++n;
        sum += i.rcv;
        if (MakeStatistics)
            appendDetail(*SummaryTable, {{"Location", i.location}, {"Item", i.name}, {"RCV", i.rcv}});
    }
    if (n > 0) {
        SetAudit("Num_Tearout_Items", n);
        SetAudit("Amt_Tearout", sum);
        if (MakeStatistics) {
            AddStat(QStringLiteral("Number of Tear Out Repair Items"), 1, QString::number(n));
            AddStat(QStringLiteral("Total $$ Amount of Tear Out Cost"), 3, money(sum), 4, SummaryTable);
        }
        if (MakeScores) {
            // The band is tested first, because AddScoreBand would otherwise still write an entry
            // without a score.
            if (const OptionalBand band = TearOutBand(PercentOfEstimate(sum, EstimateRCV())))
                AddScoreBand({estimateType, 5, 0, QStringLiteral("Tear Out"), false,
                              QStringLiteral("Tear out as a percentage of total estimate")},
                             band);
        }
    }
    // Reached with or without items, so the scratch table never stays open for the next section.
    // The test is needed because it was opened only when statistics were asked for.
    if (SummaryTable->active())
        SummaryTable->close();
}

void TForm_DataMine::AuditCustomItems(int estimateType, int estimateId)
{
    // The custom items are collected first because each score row below shows their total number
    // in its text. The pointers lead into the cached list, which is not reloaded during this
    // method.
    std::vector<const AuditItem *> custom;
    for (const AuditItem &i : LoadItems(estimateId))
        if (!i.isGroup && IsCustomItem(estimateType, i.unique, i.origUnique))
            custom.push_back(&i);
    const int n = int(custom.size());
    if (MakeStatistics)
        DefineDetailTable(*SummaryTable, 7);
    double sum = 0;
    int low = 0, medium = 0, high = 0;
    const bool repair = estimateType == kBuildingType || estimateType == kAPSType;
    for (const AuditItem *i : custom) {
        sum += i->rcv;
        if (MakeStatistics)
            appendDetail(*SummaryTable, {{"Location", i->location}, {"Item", i->name}, {"RCV", i->rcv}});
        // Only building and APS estimates are charged for each custom item: 25 points apiece, so
        // four items add 100.
        if (repair && MakeScores) {
            ScoreRow row{estimateType, 10, 10, QStringLiteral("Scoping"), true,
                         QStringLiteral("Use of custom scope") + QStringLiteral(" [") + QString::number(n) +
                             QStringLiteral("]")};
            row.location = TrimSpaces(i->location);
            row.name = TrimSpaces(i->name);
            row.value = i->rcv;
            row.scoreParam = QStringLiteral("Per Occurrence");
            row.score = 25;
            AddScore(row);
        }
        // Scope 3 counts as low, 2 as medium and 1 as high. Custom items with other scopes fall in
        // none of these groups, so the three percentages need not add up to 100.
        if (i->scope == 3)
            ++low;
        else if (i->scope == 2)
            ++medium;
        else if (i->scope == 1)
            ++high;
    }
    if (n > 0) {
        SetAudit("Num_Custom_Items", n);
        SetAudit("Amt_Custom_Items", sum);
        if (MakeStatistics) {
            AddStat(form(estimateType, "Number of Custom Content Items", "Number of Custom Repair Items"), 4,
                    QString::number(n));
            AddStat(form(estimateType, "Total $$ Amount of Custom Content Items", "Total $$ Amount of Custom Repair Items"),
                    4, money(sum), 7, SummaryTable);
            AddStat(QStringLiteral("Percentage of Custom Items to Total Estimate"), 4, PercentText(sum, EstimateRCV()));
        }
        if (MakeScores) {
            const struct {
                int sub;
                const char *text;
                int count;
            } levels[] = {{7, "Percentage of time low scopes selected", low},
                          {8, "Percentage of time medium scopes selected", medium},
                          {9, "Percentage of time high scopes selected", high}};
            for (const auto &level : levels) {
                if (level.count <= 0)
                    continue;
                // The share is taken of all custom items: 3 low ones out of 8 give "[Number: 3
                // Percent: 37.5%]". The score is 0, so the entry informs without changing the
                // total.
                ScoreRow row{estimateType, 17, level.sub, QStringLiteral("Pricing"), false,
                             QLatin1String(level.text) + QStringLiteral(" [Number: ") + QString::number(level.count) +
                                 QStringLiteral("  Percent: ") +
                                 QString::number(double(level.count) / n * 100, 'f', 1) + QStringLiteral("%]")};
                row.scoreParam = QStringLiteral("Percent");
                row.score = 0;
                AddScore(row);
            }
        }
    }
    if (SummaryTable->active())
        SummaryTable->close();
}

void TForm_DataMine::AuditScopePairing(int estimateType, int estimateId)
{
    // List a holds the items of scope 1 and list b those of scopes 2 and 5, in the order loaded;
    // group rows and other scopes take no part.
    std::vector<const AuditItem *> a, b;
    for (const AuditItem &i : LoadItems(estimateId)) {
        if (i.isGroup)
            continue;
        if (i.scope == 1)
            a.push_back(&i);
        else if (i.scope == 2 || i.scope == 5)
            b.push_back(&i);
    }
    // The partner of an item: the first item of the other list in the same area with the
    // same item number.
    std::map<std::pair<int, int>, const AuditItem *> firstA, firstB;
    // emplace keeps an existing entry, so the first item loaded for an area and item number stays
    // the partner, and later duplicates do not replace it.
    for (const AuditItem *i : a)
        firstA.emplace(std::make_pair(i->area, i->unique), i);
    for (const AuditItem *i : b)
        firstB.emplace(std::make_pair(i->area, i->unique), i);
    const bool repair = estimateType == kBuildingType || estimateType == kAPSType;
    const bool score = repair && MakeScores;
    const auto perItem = [&](const AuditItem &i, int sub, const char *item, int points) {
        ScoreRow row{estimateType, 10, sub, QStringLiteral("Scoping"), true, QLatin1String(item)};
        row.location = TrimSpaces(i.location);
        row.name = TrimSpaces(i.name);
        row.scoreParam = QStringLiteral("Per Occurrence");
        row.score = points;
        AddScore(row);
    };
    int p = 0, r = 0;
    for (const AuditItem *i : a) {
        // Every scope 1 item is looked up by area and item number, and several of them may share
        // one partner. The count of items without a partner is kept for all types, while scoring
        // is limited to building and APS.
        const auto partner = firstB.find({i->area, i->unique});
        if (partner == firstB.end()) {
            ++p;
            if (score)
                perItem(*i, 12, "Use of Scope 1, without Scope 2 or 5", 10);
        } else if (score && !IsWithin(0.01, i->rawUnits, partner->second->rawUnits)) {
            // Raw units are compared, with a tolerance of 0.01. An item with 100 raw units against
            // a partner with 90 gets 75 points; 100 against 100.005 gets none.
            perItem(*i, 14, "Scope 1 quantity does not equal Scope 2 or 5 (excluding waste)", 75);
        }
    }
    if (MakeStatistics)
        DefineDetailTable(*SummaryTable, 9);
    for (const AuditItem *i : b) {
        // The opposite direction: scope 2 or 5 without scope 1. Only these items go into the
        // detail table, which is stored with their statistics line below.
        if (firstA.count({i->area, i->unique}))
            continue;
        ++r;
        if (MakeStatistics)
            appendDetail(*SummaryTable, {{"Location", i->location}, {"Item", i->name}, {"RCV", i->rcv}});
        if (score)
            perItem(*i, 11, "Use of Scope 2 or 5 , without Scope 1", 10);
    }
    if (p > 0) {
        SetAudit("Num_Scope_1_No_2", p);
        if (MakeStatistics)
            AddStat(form(estimateType, "Number of Scope 1 with no Scope 2 or 5 Content Items",
                         "Number of Scope 1 with no Scope 2 or 5 Repair Items"),
                    1, QString::number(p));
    }
    if (r > 0) {
        SetAudit("Num_Scope_2_No_1", r);
        if (MakeStatistics)
            AddStat(form(estimateType, "Number of Scope 2 or 5 with no Scope 1 Content Items",
                         "Number of Scope 2 or 5 with no Scope 1 Repair Items"),
                    1, QString::number(r), 9, SummaryTable);
    }
    if (SummaryTable->active())
        SummaryTable->close();
}

void TForm_DataMine::AuditQuantityOverrides(int estimateType, int estimateId)
{
    if (MakeStatistics)
        DefineDetailTable(*SummaryTable, 13);
    const bool score = MakeScores && (estimateType == kBuildingType || estimateType == kAPSType);
    int n = 0;
    for (const AuditItem &i : LoadItems(estimateId)) {
        // Items measured in "EA" are left out even when their quantity differs. The test works in
        // both directions, so a quantity below the database one is counted as well.
        if (i.isGroup || !IsItemQuantityOverridden(i) || i.uom == QLatin1String("EA"))
            continue;
        ++n;
        if (MakeStatistics)
            appendDetail(*SummaryTable, {{"Location", i.location},
                                         {"Item", i.name},
                                         {"Quantity", i.quantity},
                                         {"DBQuantity", i.dbQuantity},
                                         {"UOM", i.uom}});
        if (score) {
            ScoreRow row{estimateType, 10, 19, QStringLiteral("Scoping"), true,
                         QStringLiteral("Scope quantity (excluding waste) exceeds calculated quantity for area")};
            row.location = TrimSpaces(i.location);
            row.name = TrimSpaces(i.name);
            // For a database quantity of 10, an entered 12.5 and the unit SF, the text starts with
            // "DB Quant. 10.00; Quant. 12.50;" and ends with "(SF)".
            row.detail = QString::asprintf("%s %.2f%s %.2f%s (%s)", "DB Quant.", i.dbQuantity, "; Quant.", i.quantity,
                                           "; ", i.uom.toLatin1().constData());
            row.scoreParam = QStringLiteral("Per Occurrence");
            row.score = 75;
            AddScore(row);
        }
    }
    if (n > 0) {
        SetAudit("Num_Quantity_Overrides", n);
        if (MakeStatistics)
            AddStat(form(estimateType, "Number Of Quantity Overrides For Content Items",
                         "Number Of Quantity Overrides For Repair Items"),
                    1, QString::number(n), 13, SummaryTable);
    }
    if (SummaryTable->active())
        SummaryTable->close();
}

void TForm_DataMine::AuditAreas(int estimateType, int estimateId)
{
    struct Area {
        QString description;
        int items = 0;
        double sum = 0;
    };
    std::map<int, Area> areas; // ascending area id
    // The areas are built from the items, so an area without repair items does not appear and does
    // not lower the averages. Group rows are counted here as well.
    for (const AuditItem &i : LoadItems(estimateId)) {
        Area &area = areas[i.area];
        area.description = i.location;
        ++area.items;
        area.sum += i.rcv;
    }
    // Returning here also keeps the averages below from dividing by zero.
    if (areas.empty())
        return;
    const int m = int(areas.size());
    SetAudit("Num_of_Areas", m);
    if (MakeStatistics) {
        const char *caption = estimateType == kContentsType ? "Number Of Areas In the Contents Estimate"
                              : estimateType == kAPSType    ? "Number Of Areas In the A.P.S. Estimate"
                                                            : "Number Of Areas In the Repair Estimate";
        AddStat(QLatin1String(caption), 1, QString::number(m));
        // The caption line is already written at this point; the per-area table is stored with a
        // later line, once the loop has filled it.
        DefineDetailTable(*SummaryTable, 15);
    }
    const bool contentsScores = MakeScores && estimateType == kContentsType;
    int totalItems = 0;
    double totalRCV = 0;
    for (const auto &[id, area] : areas) {
        totalItems += area.items;
        totalRCV += area.sum;
        if (MakeStatistics)
            appendDetail(*SummaryTable, {{"Location", area.description}, {"Repairs", area.items}, {"Cost", area.sum}});
        if (contentsScores) {
            // The area entries carry a score of 0, so they show the sums without affecting the
            // evaluation. The amount stands as text in the name field.
            ScoreRow row{estimateType, 18, 3, QStringLiteral("Estimating"), true, QStringLiteral("RCV total per area")};
            row.location = TrimSpaces(area.description);
            row.name = QStringLiteral("Total: ") + money(area.sum);
            row.scoreParam = QStringLiteral("Per Occurrence");
            row.score = 0;
            AddScore(row);
        }
    }
    // The conversion to double keeps the fraction: 7 items in 2 areas give 3.5 and not 3.
    const double itemsPerArea = double(totalItems) / m;
    SetAudit("Avg_Num_of_Reps_per_Area", itemsPerArea);
    SetAudit("Avg_Amt_of_Reps_per_Area", totalRCV / m);
    if (MakeStatistics) {
        // The value text is empty because the content of this line is the attached table of kind
        // 15, which AddStat copies before the table is closed.
        AddStat(QStringLiteral("Number Of Repairs and Cost In Each Area"), 1, QString(), 15, SummaryTable);
        SummaryTable->close();
    }
    // Contents estimates also get two summary entries, sub-numbers 1 and 2, after the entries per
    // area. Both have a score of 0.
    if (contentsScores) {
        ScoreRow areasRow{estimateType, 18, 1, QStringLiteral("Estimating"), false,
                          QStringLiteral("Number areas") + QStringLiteral(" [") + QString::number(m) +
                              QStringLiteral("]")};
        areasRow.scoreParam = QStringLiteral("Count");
        areasRow.score = 0;
        AddScore(areasRow);
        ScoreRow perArea{estimateType, 18, 2, QStringLiteral("Estimating"), false,
                         QStringLiteral("Number of items per area") + QStringLiteral(" [Avg per Area: ") +
                             QString::number(itemsPerArea, 'f', 1) + QStringLiteral("]")};
        perArea.scoreParam = QStringLiteral("Count");
        perArea.score = 0;
        AddScore(perArea);
    }
}

} // namespace orv::audit
