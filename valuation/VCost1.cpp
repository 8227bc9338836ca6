/*
 * Works out what it would cost to replace a structure, from a year's cost tables and the valuation
 * record behind ValueTable, and stores the figures row by row. A run starts with Reset, then takes
 * the folder and the key in either order, then updates and reads. Base cost per square foot is
 * interpolated from cost grids; components take fractions of it, additions and built-ins use their
 * own rates, and the totals add up those rows. Table cursors, ranges and filters are shared state
 * that many methods rely on. Destroying the engine writes the totals back to the record and its
 * estimates.
 */
#include "valuation/VCost1.h"

#include "estimate/DepreciationRules.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/VCommon.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "valuation/CostDataTables.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

using orv::db::Record;
using orv::db::Table;

// The engine shared by the program. VCostEngineUse creates it when there is none, and the engine's
// destructor sets this back to null, so test the pointer again after a use has been released.
TVCostForm1 *VCostForm1 = nullptr;

namespace {

constexpr int kMsgId = 999;
// Besides being the text a user sees, this is compared with a new row's text in CreateNewValuation
// to choose how the text field is written, so both uses must keep the same string.
const QString kDefaultAssemblies = QStringLiteral("Use Valuator Default Assemblies");

// The two "not reset" errors go to the caller without the engine's box.
class ENotReset : public orv::Exception {
public:
    using orv::Exception::Exception;
};

// Throws the plain exception type, which guarded reports to the user before passing it on. Since
// it does not return, callers can use it in the middle of a function that must yield a value.
[[noreturn]] void fail(const QString &text)
{
    throw orv::Exception(text);
}

// The rows of the table's active index whose leading key fields equal `key`.
std::vector<Record> rangeRecords(Table &t, const QVariantList &key)
{
    // The records are copied out before the range is cancelled, so callers hold plain rows and may
    // move the table while going through them. A range the caller had set on the same table does
    // not survive this call.
    t.setRange(key, key);
    std::vector<Record> rows = t.recordsAt(0, t.recordCount());
    t.cancelRange();
    return rows;
}

// Looks a column up once so that loops can index records by number. A missing column throws here,
// because -1 converted to size_t would index far outside the record.
int column(const Table &t, const char *name)
{
    const int i = t.definition().fieldIndex(QLatin1String(name));
    if (i < 0)
        fail(QStringLiteral("Field '%1' not found in %2").arg(QLatin1String(name), t.tableName()));
    return i;
}

// Restores the mouse cursor of a box shown in the middle of a computation.
struct ArrowCursor {
    // The engine can also run under a plain QCoreApplication, where there is no cursor to
    // override. Constructor and destructor make the same test, so each override that is pushed is
    // popped exactly once.
    ArrowCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
};

// The open cost tables are keyed by upper-case file name, so "TradeIdx.db" is stored as
// "TRADEIDX.DB". Code that searches m_cost directly, without this function, has to spell the name
// in capitals.
QString costDataTableKey(const QString &name)
{
    return name.toUpper();
}

// Canonical paths resolve links and relative parts, so two spellings of one folder compare equal.
// An empty first name gives false whatever the second is.
bool sameFolder(const QString &a, const QString &b)
{
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath() && !a.isEmpty();
}

} // namespace

// Wraps the body of an engine method: a failure is shown under the method's name and then thrown
// on, so the caller still has to deal with it. ENotReset passes without a box, and m_quietHandlers
// suppresses the box for the others. The return type is that of the lambda, so every return in one
// body must have the same type, which is why some bodies return 0.0 and not 0.
template <typename F> auto TVCostForm1::guarded(const char *op, F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (const ENotReset &) {
        throw;
    } catch (const std::exception &) {
        if (!m_quietHandlers)
            ShowUnexpectedException(QStringLiteral("TVCostForm1.") + QLatin1String(op));
        throw;
    }
}

// ---------------------------------------------------------------- life cycle

TVCostForm1::TVCostForm1(QObject *parent) : QObject(parent)
{
    // The three valuation tables get only their file names here. Their folder is set and they are
    // opened in attach, once both the folder and the key are known.
    setObjectName(QStringLiteral("VCostForm1"));
    m_struValu = std::make_unique<Table>();
    m_struValu->setTableName(QStringLiteral("STRUVALU.DB"));
    m_addon = std::make_unique<Table>();
    m_addon->setTableName(QStringLiteral("STADDON.DB"));
    m_floor = std::make_unique<Table>();
    m_floor->setTableName(QStringLiteral("SFLOOR.DB"));
}

// Writes the results back only when the year's cost data was found and a valuation is attached.
// After a Reset with no new folder and key, the engine therefore goes away without touching the
// record or the estimates.
TVCostForm1::~TVCostForm1()
{
    if (m_costDataPresent && attached()) {
        try {
            guarded("FormDestroy", [this] {
                // The valuation record first, then every estimate that carries it.
                if (ValueTable && ValueTable->active()) {
                    AbortIfFailed(SafeEdit(ValueTable, kMsgId));
                    // GetArea does not go below 0.1, so a record with no area is stored with 0.1
                    // here.
                    ValueTable->fieldByName(QStringLiteral("Building Area"))->setAsFloat(GetArea());
                    ValueTable->fieldByName(QStringLiteral("Building CPSF"))->setAsFloat(GetReplacementCostPerSqFt());
                    ValueTable->fieldByName(QStringLiteral("Building TC"))->setAsFloat(GetReplacementCost());
                    ValueTable->fieldByName(QStringLiteral("Building Dep"))->setAsFloat(GetDepreciationAmount());
                    SafePostOrAbort(ValueTable, kMsgId);
                }
                // With no estimate table, or no estimate file in its folder, there is nothing to
                // carry the figures to. The return leaves just this lambda; the tables are still
                // closed further down.
                if (!EstimateTable || EstimateTable->databaseName().isEmpty()
                    || !orv::db::tableExists(EstimateTable->databaseName(), QStringLiteral("Estimate.DB")))
                    return;
                // The estimate table is re-pointed at this claim; the estimate it stood on
                // stays current, so that the next user (an estimate printed after the
                // valuation) finds its row.
                const bool wasHere = EstimateTable->active() && sameFolder(EstimateTable->databaseName(), m_databaseName);
                // The value stays invalid when the table was closed, stood in another folder or
                // was past its end. The search for the old row after the loop is then skipped.
                const QVariant current = wasHere && !EstimateTable->eof()
                                             ? EstimateTable->fieldByName(QStringLiteral("UniqueTransaction"))->value()
                                             : QVariant();
                AbortIfFailed(SafeClose(EstimateTable, kMsgId));
                EstimateTable->setDatabaseName(m_databaseName);
                EstimateTable->setTableName(QStringLiteral("Estimate.DB"));
                AbortIfFailed(SafeOpen(EstimateTable, kMsgId));
                // The figures are read back from the valuation record and not computed again, so
                // the estimates carry what was stored there.
                const double area = ValueTable->fieldByName(QStringLiteral("Building Area"))->asFloat();
                const double cpsf = ValueTable->fieldByName(QStringLiteral("Building CPSF"))->asFloat();
                const double dep = ValueTable->fieldByName(QStringLiteral("Building Dep"))->asFloat();
                const double total = ValueTable->fieldByName(QStringLiteral("Building TC"))->asFloat();
                for (EstimateTable->first(); !EstimateTable->eof(); EstimateTable->next()) {
                    // A locked estimate and an earlier version keep the figures they had.
                    if (IsEstimateRowReadOnly(EstimateTable))
                        continue;
                    // An estimate has three valuation slots, numbered 1 to 3, and the same
                    // valuation may sit in more than one. Slots with another key are left alone.
                    // RecalcValueLines runs before the post, while the row is still being edited,
                    // so what it changes in the row is stored together with the new figures.
                    for (int j = 1; j <= 3; ++j) {
                        const QString n = QString::number(j);
                        if (EstimateTable->fieldByName(QStringLiteral("VID") + n)->asInteger() != m_databaseKey)
                            continue;
                        AbortIfFailed(SafeEdit(EstimateTable, kMsgId));
                        EstimateTable->fieldByName(QStringLiteral("VSQFT") + n)->setAsFloat(area);
                        EstimateTable->fieldByName(QStringLiteral("VCost") + n)->setAsFloat(cpsf);
                        EstimateTable->fieldByName(QStringLiteral("VDep") + n)->setAsFloat(dep);
                        EstimateTable->fieldByName(QStringLiteral("VTotal") + n)->setAsFloat(total);
                        RecalcValueLines(EstimateTable);
                        SafePostOrAbort(EstimateTable, kMsgId);
                    }
                }
                if (current.isValid())
                    EstimateTable->locate(QStringLiteral("UniqueTransaction"), {current});
            });
        } catch (const std::exception &) {
            // Shown by the handler; a destructor passes nothing on.
        }
    }
    // The cost tables are closed after the write-back, because the totals stored there still read
    // the strategy row.
    closeCostTables();
    for (Table *t : {m_struValu.get(), m_addon.get(), m_floor.get()})
        SafeClose(t, kMsgId);
    m_componentText.clear();
    // An engine that is not the registered one leaves the shared pointer to its owner.
    if (VCostForm1 == this)
        VCostForm1 = nullptr;
}

// The first use creates the engine and remembers that it did. Uses nested inside it find the
// engine there and share it, and releasing them changes nothing.
VCostEngineUse::VCostEngineUse()
{
    if (!VCostForm1) {
        VCostForm1 = new TVCostForm1();
        m_created = true;
    }
}

VCostEngineUse::~VCostEngineUse()
{
    release();
}

// May be called early and again by the destructor: the flag is cleared before the delete, so the
// second call returns at once. The delete is also the moment when the totals are written back.
void VCostEngineUse::release()
{
    if (!m_created)
        return;
    m_created = false;
    delete VCostForm1; // clears VCostForm1
}

// ---------------------------------------------------------------- set-up

void TVCostForm1::closeCostTables()
{
    for (auto &[name, table] : m_cost)
        SafeClose(table.get(), kMsgId);
    // The caches hold rows copied from the tables of one year, and their keys do not contain the
    // year. They must be emptied together with the tables, or the next year would be computed with
    // the old year's costs.
    m_cost.clear();
    m_gridCache.clear();
    m_wallCache.clear();
    m_valueGridCache.clear();
    m_ratioCache.clear();
    m_tradeIndex = -1;
}

void TVCostForm1::openCostTables()
{
    // A year delivered as Paradox tables becomes this system's tables the first time it
    // is opened.
    static std::set<QString> takenIn;
    // The set lasts as long as the process, so each folder is taken in once even when several
    // engines follow one another. The path is added after the call, so an attempt that throws is
    // made again next time.
    if (!takenIn.count(m_dataPath)) {
        TakeInCostData(m_dataPath);
        takenIn.insert(m_dataPath);
    }
    // The table goes into the map before it is opened. If opening fails, the entry is still there
    // for closeCostTables to clear, and costTable refuses it because it is not active.
    auto open = [this](const QString &name) {
        auto table = std::make_unique<Table>(m_dataPath, name);
        table->setReadOnly(true);
        Table *raw = table.get();
        m_cost[costDataTableKey(name)] = std::move(table);
        AbortIfFailed(SafeOpen(raw, kMsgId));
    };
    for (const char *name : {"STCOSTR1.DB", "SCITYMOD.DB", "STRUCOMP.DB", "STCMPRAT.DB", "STRUQUAL.DB", "DEPTABLE.DB",
                             "LIFEXP1.DB"})
        open(QLatin1String(name));
    // Only one of the two wall height tables is opened. The flag recorded here later decides which
    // formula WallCost uses, so the two must agree.
    m_wallHeight2Present = orv::db::tableExists(m_dataPath, QStringLiteral("STWALHT2.DB"));
    open(m_wallHeight2Present ? QStringLiteral("STWALHT2.DB") : QStringLiteral("STWALHGT.DB"));
    // The trade tables are optional. When the index is missing neither table is opened, and
    // OpenTradeBreakdown reports 0 lines.
    m_tradeTablesPresent = orv::db::tableExists(m_dataPath, QStringLiteral("TradeIdx.db"));
    if (m_tradeTablesPresent) {
        open(QStringLiteral("TradeIdx.db"));
        open(QStringLiteral("TradeDat.db"));
    }
    // This compares text, which works because the year has four digits: "1999" is greater than
    // "1998", while "1998" itself is not. For earlier years GetLocationFactor opens the zip
    // factors by itself when the file exists.
    if (m_dataYear > QLatin1String("1998"))
        open(QStringLiteral("szipmod.db"));
    for (const char *name : {"STCOMPHD.DB", "STRUCOST.DB", "STRUCOS2.DB", "STABITM.DB", "STABGRP.DB", "STABCOST.DB"})
        open(QLatin1String(name));
}

void TVCostForm1::Reset()
{
    forgetRowsRead();
    guarded("Reset", [this] {
        m_lastLookupOutOfRange = m_lastDimensionOutOfRange = m_limitWarningShown = false;
        closeCostTables();
        m_wallHeight2Present = m_tradeTablesPresent = false;
        // The year comes from the valuation record, so ValueTable has to be open and on the right
        // record before Reset is called. A closed table or an empty field counts as a year without
        // cost data.
        const QString year = valueField("DataYear") ? valueField("DataYear")->asString() : QString();
        QString dirName = year;
        m_costDataPresent = !year.isEmpty() && IsClaimsRootSubdir(year);
        if (!m_costDataPresent) {
            ArrowCursor arrow;
            orv::Messages().messageDlg(QStringLiteral("No V2A data for year ") + year.left(4)
                                           + QStringLiteral(".\nEntry forms or fields that will cause\n"
                                                            "recalculation have been disabled"),
                                       orv::MsgDlgType::Information, orv::mbOK);
            // The latest folder found supplies a path and a year, but m_costDataPresent stays
            // false. The cost tables are therefore not opened and the update methods return
            // without recalculating.
            dirName = FindLastV2AName();
        }
        m_dataPath = dirName.isEmpty() ? DataRoot() + QLatin1Char('/') : MakeClaimsRootPath(dirName);
        m_dataYear = dirName.left(4);
        if (m_costDataPresent)
            openCostTables();
        for (Table *t : {m_struValu.get(), m_addon.get(), m_floor.get()})
            AbortIfFailed(SafeClose(t, kMsgId));
        // An empty name and a key of -1 mean "not set". SetDatabaseName and SetDatabasekey accept
        // a value only in this state, so a change of valuation has to pass through Reset.
        m_databaseName.clear();
        m_databaseKey = -1;
        refreshDiagnosticView();
    });
}

// Folder and key may arrive in either order; whichever comes second attaches the tables. Setting
// the folder twice without a Reset throws, even for the same folder, and the test stands outside
// guarded so that no box appears.
void TVCostForm1::SetDatabaseName(const QString &folder)
{
    forgetRowsRead();
    if (!m_databaseName.isEmpty())
        throw ENotReset(QStringLiteral("Error, cost not reset before changing database name"));
    guarded("SetDatabaseName", [&] {
        m_databaseName = folder;
        if (m_databaseKey != -1)
            attach();
        refreshDiagnosticView();
    });
}

// The counterpart of SetDatabaseName. The value -1 is reserved for "no key", so a valuation cannot
// use it.
void TVCostForm1::SetDatabasekey(int key)
{
    forgetRowsRead();
    if (m_databaseKey != -1)
        throw ENotReset(QStringLiteral("Error, cost not reset before changing database key"));
    guarded("SetDatabasekey", [&] {
        m_databaseKey = key;
        if (!m_databaseName.isEmpty())
            attach();
        refreshDiagnosticView();
    });
}

void TVCostForm1::attach()
{
    for (Table *t : {m_struValu.get(), m_addon.get(), m_floor.get()}) {
        t->setDatabaseName(m_databaseName);
        AbortIfFailed(SafeOpen(t, kMsgId));
    }
    // The range limits the component table to this valuation, so its record count and positions
    // cover these rows alone. The addition table is narrowed by a filter instead, in
    // SetUserAddonFilter.
    m_struValu->setRange({m_databaseKey}, {m_databaseKey});
    SeekValuationTables();
}

// Puts the strategy table on the row for category, type, class and quality level. The strategy
// getters read whatever row is current, so this has to run again after one of those four values
// changes.
void TVCostForm1::SeekValuationTables()
{
    guarded("SeekValuationTables", [this] {
        if (m_costDataPresent) {
            const int level = GetQualityLevel(valueField("QualityDescription") ? valueField("QualityDescription")->asString()
                                                                                : QString(),
                                              int(valueNumber("QualityIndex")));
            // A level below 0, as when no quality has been chosen, skips the search and leaves the
            // strategy table on the row where it stands. For other levels a missing row is an
            // error.
            if (level >= 0) {
                Table &strategy = costTable(QStringLiteral("STCOSTR1.DB"));
                if (!strategy.findKey({GetCategoryIndex(), GetTypeIndex(), GetClassIndex(), level}))
                    fail(QString::asprintf("%d %d %d %d not found in Strategy Table", GetCategoryIndex(), GetTypeIndex(),
                                           GetClassIndex(), level));
            }
        }
        m_floor->setRange({m_databaseKey}, {m_databaseKey});
    });
}

bool TVCostForm1::attached() const
{
    return !m_databaseName.isEmpty() && m_databaseKey != -1 && m_struValu->active();
}

QString TVCostForm1::GetDataYear() const
{
    return valueField("DataYear") ? valueField("DataYear")->asString().left(4) : QString();
}

// A limit warning is shown once and then held back. Clearing the flags lets the next lookup
// outside the grid warn again; Reset does the same.
void TVCostForm1::ClearLimitWarnings()
{
    m_lastLookupOutOfRange = m_lastDimensionOutOfRange = m_limitWarningShown = false;
}

bool TVCostForm1::HasZipModFactors() const
{
    return !m_dataPath.isEmpty() && orv::db::tableExists(m_dataPath, QStringLiteral("szipmod.db"));
}

// Takes the digits out of a description and treats the first of them as the level. "Class 4" gives
// 4, and "4 - 5" becomes 45, which is divided by 10 to give 4. The division happens once, so 100
// gives 10. Text without digits returns the default.
int TVCostForm1::GetQualityLevel(const QString &text, int defaultLevel)
{
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    if (digits.isEmpty())
        return defaultLevel;
    bool ok = false;
    // Eighteen digits always fit a 64-bit integer, so long text cannot overflow the conversion.
    // The result may still exceed an int, hence the limit at the end.
    qint64 n = digits.left(18).toLongLong(&ok);
    if (!ok)
        return defaultLevel;
    if (n > 9)
        n /= 10;
    return int(std::min<qint64>(n, std::numeric_limits<int>::max()));
}

void TVCostForm1::refreshDiagnosticView()
{
    // The view itself is not shown anywhere; what users see of it is that its base-cost
    // figures raise the area and quality limit warnings, so those are evaluated in the
    // view's order.
    if (!attached() || !m_costDataPresent)
        return;
    // A figure that cannot be computed only leaves the view without it: its failure is
    // neither shown nor passed on.
    const bool quiet = m_quietHandlers;
    // guarded looks at this flag, so failures in the nested calls raise no box. The former value
    // is put back rather than false, because the caller may itself be running quietly.
    m_quietHandlers = true;
    try {
        const double quality = GetWeightedQuality();
        GetLocationFactor();
        GetBaseSqFtCost(quality);
        GetBaseCost(quality);
    } catch (const std::exception &) {
    }
    m_quietHandlers = quiet;
}

// ---------------------------------------------------------------- valuation record

orv::db::Field *TVCostForm1::valueField(const char *name) const
{
    // Returns null when the record is closed or has no such field. The readers below turn that
    // into 0, false or empty text, so an older record with fewer fields can still be valued.
    if (!ValueTable || !ValueTable->active())
        return nullptr;
    return ValueTable->findField(QLatin1String(name));
}

bool TVCostForm1::valueOpen() const
{
    return ValueTable && ValueTable->active();
}

double TVCostForm1::valueNumber(const char *name) const
{
    const orv::db::Field *f = valueField(name);
    return f ? f->asFloat() : 0;
}

bool TVCostForm1::valueFlag(const char *name) const
{
    const orv::db::Field *f = valueField(name);
    return f && f->asBoolean();
}

int TVCostForm1::GetCategoryIndex() const { return int(valueNumber("Category")); }
int TVCostForm1::GetTypeIndex() const { return int(valueNumber("Type")); }
int TVCostForm1::GetClassIndex() const { return int(valueNumber("Class")); }
// The lower limit keeps the area usable as a divisor. A building without an area gets 0.1 here,
// and GetBaseSqFtCost treats 1 or less as no area and returns 0.
double TVCostForm1::GetArea() const { return std::max(valueNumber("Building Area"), 0.1); }
double TVCostForm1::GetUnits() const { return valueNumber("Building Units"); }
QString TVCostForm1::GetTheState() const
{
    return valueField("Property State") ? valueField("Property State")->asString() : QString();
}
QString TVCostForm1::GetLocationFactorCity() const
{
    return valueField("BuildingNearestCity") ? valueField("BuildingNearestCity")->asString() : QString();
}
int TVCostForm1::GetFloors() const { return int(valueNumber("Building Stories")); }
double TVCostForm1::GetStoryHeight() const { return valueNumber("Building Story Height"); }
int TVCostForm1::GetEconomicAge() const { return int(valueNumber("Building Economic Age")); }
double TVCostForm1::GetDepreciationPercent() const { return valueNumber("Building Depreciation"); }
bool TVCostForm1::GetBuildingOutsideMetro() const { return valueFlag("Building Outside Metro"); }
bool TVCostForm1::GetBuildingIsRepetitive() const { return valueFlag("Building is Repetitive"); }
bool TVCostForm1::GetSubtractBasementCost() const { return valueFlag("Subtract Basement Cost"); }

// ---------------------------------------------------------------- strategy and floors

Table &TVCostForm1::costTable(const QString &name) const
{
    // Throws when the table was never opened or has been closed. Methods that may run without cost
    // data therefore test m_costDataPresent or strategyOpen first.
    const auto it = m_cost.find(costDataTableKey(name));
    if (it == m_cost.end() || !it->second || !it->second->active())
        fail(QStringLiteral("Nil object detected"));
    return *it->second;
}

// The quiet test to make before strategyNumber or strategyFlag, which throw when the table is not
// open.
bool TVCostForm1::strategyOpen() const
{
    const auto it = m_cost.find(QStringLiteral("STCOSTR1.DB"));
    return it != m_cost.end() && it->second->active() && !it->second->isEmpty();
}

double TVCostForm1::strategyNumber(const char *name) const
{
    return costTable(QStringLiteral("STCOSTR1.DB")).fieldByName(QLatin1String(name))->asFloat();
}

bool TVCostForm1::strategyFlag(const char *name) const
{
    return costTable(QStringLiteral("STCOSTR1.DB")).fieldByName(QLatin1String(name))->asBoolean();
}

bool TVCostForm1::GetAreaIsPerUnit() const
{
    return m_costDataPresent && strategyOpen() && strategyFlag("AreaIsPerUnit");
}

bool TVCostForm1::GetUseUpperFloorTable() const { return strategyFlag("UseUpperFloorTable"); }
// The table holds a percentage and callers need a multiplier: 5 becomes 1.05, and 0 gives exactly
// 1, which BaseCostUsingUpperFloorFactors tests for.
double TVCostForm1::GetSecondFloorPct() const { return 1 + strategyNumber("SecondFloorIncPct") / 100; }
double TVCostForm1::GetThirdFloorPct() const { return 1 + strategyNumber("ThirdFloorIncPct") / 100; }
double TVCostForm1::GetUpperFloorPct() const { return 1 + strategyNumber("AdditionalFloorIncPercent") / 100; }

// A building exactly at the size limit counts as large. Without a strategy row the height is taken
// as 8.
double TVCostForm1::GetBaseWallHeight() const
{
    if (!m_costDataPresent || !strategyOpen())
        return 8;
    return GetArea() >= strategyNumber("SmallIsLessThan_SqFt") ? strategyNumber("BaseWallHeight")
                                                               : strategyNumber("BaseWallHeightSmall");
}

// Turns a percentage deduction into a multiplier: 4 percent gives 0.96, and a building inside the
// area gives 1.
double TVCostForm1::GetOutsideMetroRatio() const
{
    return GetBuildingOutsideMetro() ? 1 - strategyNumber("OutOfMetroDecPct") / 100 : 1;
}

double TVCostForm1::GetRepetitiveRatio() const
{
    return GetBuildingIsRepetitive() ? 1 - strategyNumber("RepetitiveDecPct") / 100 : 1;
}

// The areas come in table order, one for each floor row, so an index into this list is also the
// index of the matching floor record. The base cost methods depend on that when they read both
// side by side.
std::vector<double> TVCostForm1::floorAreas() const
{
    std::vector<double> out;
    if (!m_floor->active())
        return out;
    const int area = column(*m_floor, "FloorArea");
    for (const Record &r : m_floor->recordsAt(0, m_floor->recordCount()))
        out.push_back(r[size_t(area)].toDouble());
    return out;
}

// The number counts floor rows from 1 in table order; the FloorNumber field is not consulted. A
// number outside the rows gives 0, which adds nothing to an area-weighted sum.
double TVCostForm1::GetFloorNArea(int n) const
{
    const std::vector<double> areas = floorAreas();
    return n >= 1 && size_t(n) <= areas.size() ? areas[size_t(n - 1)] : 0;
}

// The slab size is either an area or a percentage of the first floor. With a first floor of 1500
// and a size of 40, the percentage form gives 600 and the plain form 40.
double TVCostForm1::GetBuildingSlabArea() const
{
    const double slab = valueNumber("Building Slab Size");
    return valueFlag("Building Slab Size is Pct") ? slab * GetFirstFloorArea() / 100 : slab;
}

// The share of the cost that remains after the slab deduction. With 600 of 1500 square feet on
// slab and 5 percent in the strategy it is 1 - 0.4 * 0.05 = 0.98. A first floor of 0 returns 1,
// meaning no deduction, and avoids a division by zero.
double TVCostForm1::GetSlabSqFtRatio() const
{
    const double first = GetFirstFloorArea();
    if (first == 0)
        return 1;
    const double pct = m_costDataPresent && strategyOpen() ? strategyNumber("AreaOnSlabDecPct") : 0;
    return 1 - GetBuildingSlabArea() / first * pct / 100;
}

bool TVCostForm1::GetBuildingSlabDeduct() const
{
    return m_costDataPresent && strategyOpen() && GetBuildingSlabArea() > 0 && strategyNumber("AreaOnSlabDecPct") != 0;
}

// Looks for the exact state and city, then falls back on the first row of the state. When the
// state has no row either the factor is 0, and the base cost multiplied by it becomes 0 too.
double TVCostForm1::GetLocationFactor()
{
    return guarded("GetLocationFactor", [this] {
        const QString state = GetTheState();
        const QString city = GetLocationFactorCity();
        Table *table = nullptr;
        // A table opened just for this call has to live until the lambda returns, because the
        // plain pointer used for the search may refer to it.
        std::unique_ptr<Table> own;
        if (HasZipModFactors()) {
            const auto it = m_cost.find(QStringLiteral("SZIPMOD.DB"));
            if (it != m_cost.end() && it->second->active()) {
                table = it->second.get();
            } else {
                // A year up to 1998 does not open its zip factors, but they count when there.
                own = std::make_unique<Table>(m_dataPath, QStringLiteral("szipmod.db"));
                own->setReadOnly(true);
                AbortIfFailed(SafeOpen(own.get(), kMsgId));
                table = own.get();
            }
            // The search key is state and city, so the table must stand on the index with those
            // leading fields before findKey or a range is used.
            table->setIndexName(QStringLiteral("StateCity"));
        } else {
            table = &costTable(QStringLiteral("SCITYMOD.DB"));
        }
        const QString factor = QStringLiteral("Area Modification Factor");
        if (table->findKey({state, city}))
            return table->fieldByName(factor)->asFloat();
        const std::vector<Record> rows = rangeRecords(*table, {state});
        return rows.empty() ? 0.0 : rows.front()[size_t(column(*table, "Area Modification Factor"))].toDouble();
    });
}

// Finds the life expectancy for the type and quality, then the wear for the building's age, and
// stores the percentage in the valuation record. It stores 0 when no matching row is found.
void TVCostForm1::UpdateDepreciation()
{
    guarded("UpdateDepreciation", [this] {
        if (!m_costDataPresent)
            return;
        const int quality = int(valueNumber("QualityIndex"));
        Table &life = costTable(QStringLiteral("LIFEXP1.DB"));
        double depreciation = 0;
        if (life.findKey({GetCategoryIndex(), GetTypeIndex(), quality})) {
            const int d = life.fieldByName(QStringLiteral("DepreciationIndex"))->asInteger();
            const int l = life.fieldByName(QStringLiteral("LifeExpectancy"))->asInteger();
            const int age = GetEconomicAge();
            // The row of the highest age up to the building's within its own depreciation
            // index and life expectancy; an age below the group's first takes the first
            // row, and a group without rows gives no depreciation, as a missing life
            // expectancy does. Stepping back across the group would read another table.
            Table &dep = costTable(QStringLiteral("DEPTABLE.DB"));
            const std::vector<Record> group = rangeRecords(dep, {d, l});
            if (!group.empty()) {
                const size_t ageColumn = size_t(column(dep, "EconomicAge"));
                const auto rowAge = [ageColumn](const Record &r) { return r[ageColumn].toInt(); };
                const Record *row = &group.front();
                for (const Record &r : group) {
                    const bool rowFits = rowAge(*row) <= age;
                    // Works whatever the order of the rows. With ages 5, 10 and 15 and a building
                    // of 12, the choice moves from 5 to 10 and stays, since 15 is too old. With a
                    // building of 3 no row fits, and the lowest age, 5, is kept.
                    if (rowAge(r) <= age ? !rowFits || rowAge(r) > rowAge(*row) : !rowFits && rowAge(r) < rowAge(*row))
                        row = &r;
                }
                // The table gives the percentage of value that is left, so 85 percent good means
                // 15 percent depreciation.
                depreciation = 100 - (*row)[size_t(column(dep, "PercentGood"))].toDouble();
            }
        } else if (quality != -1) {
            // A quality of -1 means that none has been chosen and is passed over silently. For
            // other values a missing row is logged.
            DebugError(QString::asprintf("Life expctancy for %d %d %d not found.", GetCategoryIndex(), GetTypeIndex(),
                                         quality));
        }
        if (valueOpen()) {
            // When the caller is already editing the record, the new value is put into that edit
            // and left for the caller to post. Otherwise the change is a complete edit and post of
            // its own.
            const bool editing = ValueTable->state() == orv::db::DataSetState::Edit
                                 || ValueTable->state() == orv::db::DataSetState::Insert;
            if (!editing)
                AbortIfFailed(SafeEdit(ValueTable, kMsgId));
            ValueTable->fieldByName(QStringLiteral("Building Depreciation"))->setAsFloat(depreciation);
            if (!editing)
                SafePostOrAbort(ValueTable, kMsgId);
        }
        refreshDiagnosticView();
    });
}

// ---------------------------------------------------------------- base cost per square foot

double TVCostForm1::perUnitArea() const
{
    // In a per-unit class the recorded area is that of one unit: 900 square feet and 10 units give
    // 9000. This is the area that cost totals are multiplied and divided by.
    return GetAreaIsPerUnit() ? GetArea() * GetUnits() : GetArea();
}

// Reads a cost grid for the current category, type and class once and keeps it. The returned
// reference points into the cache, so it must not be held across closeCostTables.
const std::vector<TVCostForm1::GridRow> &TVCostForm1::gridRows(const QString &table)
{
    const auto key = std::make_tuple(table.toUpper(), GetCategoryIndex(), GetTypeIndex(), GetClassIndex());
    auto it = m_gridCache.find(key);
    if (it != m_gridCache.end())
        return it->second;
    Table &t = costTable(table);
    const int area = column(t, "Area"), quality = column(t, "QualityValue"), cost = column(t, "Cost");
    std::vector<GridRow> rows;
    // The rows keep the order of the table's index. InterpolateCost needs them by rising area and,
    // within one area, by rising quality, because it takes the first and last rows as the limits.
    for (const Record &r : rangeRecords(t, {GetCategoryIndex(), GetTypeIndex(), GetClassIndex()}))
        rows.push_back({r[size_t(area)].toDouble(), r[size_t(quality)].toDouble(), r[size_t(cost)].toDouble()});
    return m_gridCache.emplace(key, std::move(rows)).first->second;
}

// Wall costs depend on area alone, so the quality column is filled with 0 and the class is not
// part of the key. This table is open only in years without STWALHT2, so the method may be called
// only then.
const std::vector<TVCostForm1::GridRow> &TVCostForm1::wallRows()
{
    const auto key = std::make_pair(GetCategoryIndex(), GetTypeIndex());
    auto it = m_wallCache.find(key);
    if (it != m_wallCache.end())
        return it->second;
    Table &t = costTable(QStringLiteral("STWALHGT.DB"));
    const int area = column(t, "Area"), cost = column(t, "Cost");
    std::vector<GridRow> rows;
    for (const Record &r : rangeRecords(t, {GetCategoryIndex(), GetTypeIndex()}))
        rows.push_back({r[size_t(area)].toDouble(), 0, r[size_t(cost)].toDouble()});
    return m_wallCache.emplace(key, std::move(rows)).first->second;
}

// Interpolates along quality at two neighbouring areas and then between those areas. Suppose area
// 1000 costs 80 and 90 at qualities 4 and 5, and area 2000 costs 70 and 78. For 1500 and 4.5 the
// two areas give 85 and 74, and the result is 79.5. Values outside the grid are extrapolated from
// the nearest bracket.
double TVCostForm1::InterpolateCost(const QString &table, int floor, double a, double q)
{
    const std::vector<GridRow> &rows = gridRows(table);
    if (rows.empty())
        fail(QStringLiteral("Error 0x1 in Cost Database"));
    const double minArea = rows.front().area, maxArea = rows.back().area;

    // Area bracket.
    double lo = 0, hi = 0;
    // The comparison is strict, so an area equal to a grid area becomes the lower end of its
    // bracket. An area equal to the largest one finds nothing above it and is handled as the upper
    // end of the last bracket.
    const auto above = std::find_if(rows.begin(), rows.end(), [a](const GridRow &r) { return r.area > a; });
    if (above == rows.end()) {
        // At or above the largest area, the last two different areas form the bracket. Stepping
        // back over the rows that share the largest area finds the one before; a grid with a
        // single area cannot be interpolated and fails.
        hi = maxArea;
        auto it = rows.end();
        while (it != rows.begin() && std::prev(it)->area == hi)
            --it;
        if (it == rows.begin())
            fail(QStringLiteral("Error 0x1 in Cost Database"));
        lo = std::prev(it)->area;
    } else if (above == rows.begin()) {
        // Below the smallest area, the first two different areas form the bracket, and the line
        // through them is extended downwards.
        lo = minArea;
        const auto next = std::find_if(rows.begin(), rows.end(), [lo](const GridRow &r) { return r.area != lo; });
        if (next == rows.end())
            fail(QStringLiteral("Error 0x2 in Cost Database"));
        hi = next->area;
    } else {
        hi = above->area;
        lo = std::prev(above)->area;
    }

    // Quality bracket among the rows of area lo.
    std::vector<GridRow> atLo;
    for (const GridRow &r : rows)
        if (r.area == lo)
            atLo.push_back(r);
    double lq = 0, hq = 0, cl = 0, ch = 0;
    // Here an equal quality ends the search, unlike the area search above. A quality over the
    // highest uses the last two rows, and one at or under the lowest uses the first two different
    // ones.
    const auto qAt = std::find_if(atLo.begin(), atLo.end(), [q](const GridRow &r) { return r.quality >= q; });
    if (qAt == atLo.end()) {
        if (atLo.size() < 2)
            fail(QStringLiteral("Error 0x3 in Cost Database"));
        hq = atLo.back().quality;
        ch = atLo.back().cost;
        lq = atLo[atLo.size() - 2].quality;
        cl = atLo[atLo.size() - 2].cost;
    } else if (qAt == atLo.begin()) {
        lq = qAt->quality;
        cl = qAt->cost;
        const auto next = std::find_if(atLo.begin(), atLo.end(), [lq](const GridRow &r) { return r.quality != lq; });
        if (next == atLo.end())
            fail(QStringLiteral("Error 0x4 in Cost Database"));
        hq = next->quality;
        ch = next->cost;
    } else {
        hq = qAt->quality;
        ch = qAt->cost;
        lq = std::prev(qAt)->quality;
        cl = std::prev(qAt)->cost;
    }

    // Comparing doubles exactly is sound here because the areas and qualities asked for were
    // copied from these same rows. It also means that the upper area must list both qualities
    // found at the lower one, or the lookup fails.
    auto costAt = [&rows](double area, double quality) -> std::optional<double> {
        for (const GridRow &r : rows)
            if (r.area == area && r.quality == quality)
                return r.cost;
        return std::nullopt;
    };
    const std::optional<double> dl = costAt(hi, lq);
    if (!dl)
        fail(QStringLiteral("Error 0x5 in Cost Database"));
    const std::optional<double> dh = costAt(hi, hq);
    if (!dh)
        fail(QStringLiteral("Error ox6 in Cost Database"));

    // When both ends cost the same the division is skipped, so a bracket without width does no
    // harm as long as its costs are equal.
    const double vLo = ch == cl ? cl : cl + (q - lq) * (ch - cl) / (hq - lq);
    const double vHi = *dh == *dl ? *dl : *dl + (q - lq) * (*dh - *dl) / (hq - lq);
    const double result = vHi == vLo ? vLo : vLo + (vHi - vLo) * (a - lo) / (hi - lo);

    const bool areaOut = a < lo || a > hi;
    const bool qualityOut = q < lq || q > hq;
    // Being outside the grid does not stop the calculation; the extrapolated cost is still
    // returned. The flag tells of this lookup, while m_limitWarningShown holds back further boxes
    // until the warnings are cleared.
    m_lastLookupOutOfRange = areaOut || qualityOut;
    if (m_lastLookupOutOfRange && !m_limitWarningShown)
        limitWarning(floor, a, minArea, maxArea, q, areaOut, qualityOut);
    m_limitWarningShown = m_limitWarningShown || m_lastLookupOutOfRange;
    return result;
}

// Area comes before quality, so a lookup that is out on both counts warns of the area. Floor 0
// stands for the whole building, and in a per-unit class the text speaks of unit area whatever the
// floor number.
void TVCostForm1::limitWarning(int floor, double area, double minArea, double maxArea, double quality, bool areaOut,
                               bool qualityOut)
{
    QString text;
    if (areaOut) {
        if (GetAreaIsPerUnit())
            text = QString::asprintf("Warning.  Unit area (%1.0f Sq. Ft.)\nis outside allowable limits of\n%1.0f to "
                                     "%1.0f Sq. Ft.\nThe valuation may be inaccurate.",
                                     area, minArea, maxArea);
        else if (floor != 0)
            text = QString::asprintf("Warning.  Floor %d area (%1.0f Sq. Ft.)\nis beyond allowable limits of\n%1.0f to "
                                     "%1.0f Sq. Ft.\nThe valuation may be inaccurate.",
                                     floor, area, minArea, maxArea);
        else
            text = QString::asprintf("Warning.  Building area (%1.0f Sq. Ft.)\nis beyond allowable limits of\n%1.0f "
                                     "to %1.0f Sq. Ft.\nThe valuation may be inaccurate.",
                                     area, minArea, maxArea);
    } else if (qualityOut) {
        text = quality >= 0 ? QStringLiteral("Warning.  The selected building quality is\ntoo high for the specified "
                                             "building floor area\nThe valuation will be inaccurate.")
                            : QStringLiteral("Warning.  You have not yet selected building\nquality.  The valuation "
                                             "will be inaccurate.");
    }
    ArrowCursor arrow;
    orv::Messages().messageDlg(text, orv::MsgDlgType::Warning, orv::mbOK);
}

// Takes the floors' base cost, adds the wall cost, then applies the quality percentage and the
// location factor and rounds to cents. A base of 80 with walls of 5, a 10 percent increase and a
// factor of 1.2 gives 85 * 1.1 * 1.2 = 112.20.
double TVCostForm1::GetBaseSqFtCost(double quality)
{
    return guarded("GetBaseSqFtCost", [&] {
        if (GetArea() <= 1)
            return 0.0;
        m_lastLookupOutOfRange = false;
        double base = GetUseUpperFloorTable() ? BaseCostUsingUpperFloorTable(quality)
                                              : BaseCostUsingUpperFloorFactors(quality);
        // FloorWallHeight2Cost takes its quality from this member and not from a parameter, so it
        // has to be set before WallCost is called.
        m_quality = quality;
        base += WallCost(base);
        return RoundPlaces(base * (1 + strategyNumber("QualityIncPercent") / 100) * GetLocationFactor(), 2);
    });
}

// The price per square foot is already rounded to cents before it is multiplied by the area, so
// the total agrees with the printed unit price.
double TVCostForm1::GetBaseCost(double quality)
{
    return guarded("GetBaseCost", [&] { return GetBaseSqFtCost(quality) * perUnitArea(); });
}

// Averages the floors' costs by area. With 1000 square feet at 80 and 500 at 60, the sum is 1000 *
// 80 / 1500 + 500 * 60 / 1500 = 73.33.
double TVCostForm1::BaseCostUsingUpperFloorTable(double q)
{
    return guarded("BaseCostUsingUpperFloorTable", [&] {
        m_quality = q;
        const double a = GetArea();
        // Looked up even when floors follow: it is the result for a building without floor rows,
        // and it checks the whole building's area against the grid before the single floors are
        // checked.
        const double whole = InterpolateCost(QStringLiteral("STRUCOST.DB"), 0, a, q);
        const std::vector<double> floors = floorAreas();
        if (floors.empty() || !(a > 0))
            return whole;
        const bool perUnit = GetAreaIsPerUnit();
        const double units = GetUnits();
        double sum = 0;
        const int numberField = column(*m_floor, "FloorNumber");
        const std::vector<Record> rows = m_floor->recordsAt(0, m_floor->recordCount());
        for (size_t i = 0; i < rows.size(); ++i) {
            // With no units a per-unit floor has no area of its own.
            const double f = perUnit ? (units != 0 ? floors[i] / units : 0) : floors[i];
            const int n = rows[i][size_t(numberField)].toInt();
            // The first floor is priced from the main grid and the others from the upper floor
            // grid. The floor number is passed along so that a limit warning can name the floor.
            const double k = n == 1 ? InterpolateCost(QStringLiteral("STRUCOST.DB"), 1, f, q)
                                    : InterpolateCost(QStringLiteral("STRUCOS2.DB"), n, f, q);
            sum += f * k / a;
        }
        return sum;
    });
}

// Prices the floors from one grid value for the whole building, scaled by percentages for upper
// floors, and averages them by area as the table method does.
double TVCostForm1::BaseCostUsingUpperFloorFactors(double q)
{
    return guarded("BaseCostUsingUpperFloorFactors", [&] {
        m_quality = q;
        const double a = GetArea();
        const double d = InterpolateCost(QStringLiteral("STRUCOST.DB"), 0, a, q);
        const std::vector<double> floors = floorAreas();
        if (floors.empty() || !(a > 0))
            return d;
        const bool perUnit = GetAreaIsPerUnit();
        const double units = GetUnits();
        const double second = GetSecondFloorPct(), third = GetThirdFloorPct(), upper = GetUpperFloorPct();
        const int numberField = column(*m_floor, "FloorNumber");
        const std::vector<Record> rows = m_floor->recordsAt(0, m_floor->recordCount());
        double sum = 0;
        double e = upper;
        for (size_t i = 0; i < rows.size(); ++i) {
            const double f = perUnit ? (units != 0 ? floors[i] / units : 0) : floors[i];
            const int n = rows[i][size_t(numberField)].toInt();
            // Factors of exactly 1 for the second and third floors select the compounding scheme.
            // Floors 1 and 2 cost the plain rate, and each further row multiplies by the upper
            // factor again: with 1.1, the third floor costs 1.1 times and the fourth 1.21 times as
            // much. The rows must therefore come in floor order.
            if (second == 1 && third == 1) {
                if (n == 1 || n == 2) {
                    sum += d * f / a;
                } else {
                    sum += d * e * f / a;
                    e *= upper;
                }
            } else {
                // In this scheme nothing compounds: the third floor's factor serves all floors
                // from the third up.
                sum += d * (n == 1 ? 1 : n == 2 ? second : third) * f / a;
            }
        }
        return sum;
    });
}

// Returns what a story height other than the base height adds per square foot. Without a table the
// cost grows in proportion: a base of 80, a height of 9 and a base height of 8 add 80 * 1 / 8 =
// 10. A lower story gives a negative amount.
double TVCostForm1::WallCost(double b)
{
    return guarded("WallCost", [&] {
        const double t = perUnitArea();
        const double base = GetBaseWallHeight();
        const double story = GetStoryHeight();
        const bool useTable = strategyFlag("UseWallHgtTable");
        // Weights each floor's wall cost by its share of the total area. With a per-unit class and
        // no units the total is 0, and so is the result, without any division.
        auto overFloors = [&](auto &&floorCost) {
            double sum = 0;
            if (t == 0)
                return 0.0;
            for (int i = 1; i <= GetFloors(); ++i)
                sum += floorCost(i) * GetFloorNArea(i) / t;
            return sum;
        };
        // The newer wall table is priced by area and quality, the older one by area alone, so the
        // table that was opened decides which floor method is used.
        if (m_wallHeight2Present) {
            if (useTable)
                return overFloors([this](int i) { return FloorWallHeight2Cost(i); });
            return base > 0 ? b * (story - base) / base : 0.0;
        }
        const double h = story - base;
        if (h == 0)
            return 0.0;
        if (useTable)
            return overFloors([this, h](int i) { return FloorNWallCost(i, h); });
        return base > 0 ? b * h / base : 0.0;
    });
}

// Interpolates the older wall table by the whole building's area, not the floor's. With 2.00 at
// 1000 and 1.50 at 2000, an area of 1500 costs 1.75 for each foot of height difference. Outside
// the table the nearest row is used as it stands, with no extrapolation and no warning. Floors
// above the first are scaled by the strategy's adjustment.
double TVCostForm1::FloorNWallCost(int floor, double h)
{
    return guarded("FloorNWallCost", [&] {
        const std::vector<GridRow> &rows = wallRows();
        const double a = GetArea();
        size_t i = 0;
        while (i < rows.size() && a > rows[i].area)
            ++i;
        double cost = 0;
        if (rows.empty())
            cost = 0;
        else if (i == rows.size())
            cost = rows.back().cost;
        else if (i == 0)
            cost = rows.front().cost;
        else {
            const GridRow &r0 = rows[i - 1], &r1 = rows[i];
            if (!(r1.area - r0.area > 0))
                fail(QStringLiteral("Error 0x1 in Wall Height Database"));
            cost = r0.cost + (a - r0.area) * (r1.cost - r0.cost) / (r1.area - r0.area);
        }
        double result = h * cost;
        if (floor > 1)
            result *= strategyNumber("WallHeightAdjForUpperFl");
        return result;
    });
}

double TVCostForm1::FloorWallHeight2Cost(int floor)
{
    return guarded("FloorWallHeight2Cost", [&] {
        // Uses the floor's own area, and the quality that GetBaseSqFtCost left in m_quality. Floor
        // 0 is passed, so a limit warning from this lookup speaks of the building and not of a
        // floor.
        const double k = InterpolateCost(QStringLiteral("STWALHT2.DB"), 0, GetFloorNArea(floor), m_quality);
        return k * (GetStoryHeight() - GetBaseWallHeight());
    });
}

// ---------------------------------------------------------------- components

std::vector<TVCostForm1::ComponentRow> TVCostForm1::componentRows()
{
    // Rows already read are returned again while keepsRowsRead() allows it. Callers get a copy, so
    // they can change or delete table rows while looping over it.
    if (keepsRowsRead() && m_componentRowsRead)
        return *m_componentRowsRead;
    std::vector<ComponentRow> out = readComponentRows();
    if (keepsRowsRead())
        m_componentRowsRead = out;
    return out;
}

std::vector<TVCostForm1::ComponentRow> TVCostForm1::readComponentRows()
{
    std::vector<ComponentRow> out;
    if (!m_struValu->active())
        return out;
    Table &t = *m_struValu;
    const int index = column(t, "ComponentIndex"), name = column(t, "ComponentName"), text = column(t, "ComponentText"),
              quality = column(t, "ComponentQuality"), fraction = column(t, "ComponentFraction"),
              cost = column(t, "ComponentCost"), over = column(t, "OverrideCost"), use = column(t, "UseOverride");
    // These two columns may be missing. Looking them up directly gives -1 in that case, where
    // column() would throw.
    const int adj = t.definition().fieldIndex(QStringLiteral("BaseAdjustment"));
    const int qi = t.definition().fieldIndex(QStringLiteral("ComponentQualityIndex"));
    for (const Record &r : t.recordsAt(0, t.recordCount())) {
        ComponentRow row;
        row.index = r[size_t(index)].toInt();
        row.name = r[size_t(name)].toString();
        row.text = r[size_t(text)].toString();
        // Text is cut at its first null character, so leftovers behind it are not shown.
        row.text.truncate(row.text.indexOf(QChar(0)) < 0 ? row.text.size() : row.text.indexOf(QChar(0)));
        row.quality = r[size_t(quality)].toDouble();
        row.fraction = r[size_t(fraction)].toDouble();
        row.cost = r[size_t(cost)].toDouble();
        row.overrideCost = r[size_t(over)].toDouble();
        row.useOverride = r[size_t(use)].toBool();
        row.baseAdjustment = adj >= 0 ? r[size_t(adj)].toDouble() : 0;
        // An empty value in an existing column counts as index 0. Without the column the field is
        // not set, and readers that find it null use the quality value instead.
        if (qi >= 0)
            row.qualityIndex = r[size_t(qi)].isNull() ? QVariant(0) : QVariant(r[size_t(qi)].toInt());
        out.push_back(std::move(row));
    }
    return out;
}

// Positions count from 1 in table order and are not component indexes. Positions past the last
// component, such as those of the deduction lines, throw, so callers test ExtraFromPos first.
TVCostForm1::ComponentRow TVCostForm1::componentAt(int pos)
{
    std::vector<ComponentRow> rows = componentRows();
    if (pos < 1 || size_t(pos) > rows.size())
        fail(QString::asprintf("%d %d not found in Structure Value Table", m_databaseKey, pos));
    return rows[size_t(pos - 1)];
}

// Moves the component table's cursor to the row with this index. Methods that read fields straight
// after it rely on the cursor staying there.
void TVCostForm1::SeekStructValueTable(int componentIndex)
{
    guarded("SeekStructValueTable", [&] {
        if (!m_struValu->active() || !m_struValu->findKey({m_databaseKey, componentIndex}))
            fail(QString::asprintf("%d %d not found in Structure Value Table", m_databaseKey, componentIndex));
    });
}

void TVCostForm1::StructValueTableByPos(int pos)
{
    guarded("StructValueTableByPos", [&] {
        if (!m_struValu->active())
            fail(QStringLiteral("Nil object detected"));
        const int n = m_struValu->recordCount();
        if (n == 0)
            return;
        // A position outside the table goes to the nearest row: 0 goes to the first, and 12 in a
        // table of 10 goes to the tenth.
        m_struValu->setRecNo(std::clamp(pos, 1, n));
    });
}

void TVCostForm1::writeComponentRow(const ComponentRow &row)
{
    // What was read before the write, and what is read while it runs, goes after it.
    const RowsWritten written(*this);
    Table &t = *m_struValu;
    // The row is searched by its key each time, since the cursor may have moved after the rows
    // were read.
    if (!t.findKey({m_databaseKey, row.index}))
        fail(QString::asprintf("%d %d not found in Structure Value Table", m_databaseKey, row.index));
    AbortIfFailed(SafeEdit(&t, kMsgId));
    t.fieldByName(QStringLiteral("ComponentFraction"))->setAsFloat(row.fraction);
    t.fieldByName(QStringLiteral("ComponentCost"))->setAsFloat(row.cost);
    // An amount of 0 with no override in use is stored as an empty field. An override of 0 that is
    // in use is written as a number, so a component can be set to cost nothing.
    if (row.useOverride || row.overrideCost != 0)
        t.fieldByName(QStringLiteral("OverrideCost"))->setAsFloat(row.overrideCost);
    else
        t.fieldByName(QStringLiteral("OverrideCost"))->clear();
    t.fieldByName(QStringLiteral("UseOverride"))->setAsBoolean(row.useOverride);
    if (orv::db::Field *adj = t.findField(QStringLiteral("BaseAdjustment")))
        adj->setAsFloat(row.baseAdjustment);
    SafePostOrAbort(&t, kMsgId);
}

// Remembers failed searches as well as ratios, so a component without a ratio is looked up once.
// The empty result lets callers choose between an error and skipping the row.
std::optional<double> TVCostForm1::costRatio(int component, int qualityIndex)
{
    const auto key = std::make_tuple(GetCategoryIndex(), GetTypeIndex(), component, qualityIndex);
    auto it = m_ratioCache.find(key);
    if (it != m_ratioCache.end())
        return it->second;
    Table &t = costTable(QStringLiteral("STCMPRAT.DB"));
    std::optional<double> ratio;
    if (t.findKey({GetCategoryIndex(), GetTypeIndex(), component, qualityIndex}))
        ratio = t.fieldByName(QStringLiteral("CostRatio"))->asFloat();
    m_ratioCache.emplace(key, ratio);
    return ratio;
}

// Replaces the standard components with those of the category and type at one quality, keeps the
// user's own rows, and then computes the costs. Nothing is deleted until the complete list of new
// rows has been gathered.
void TVCostForm1::CreateNewValuation(int qi, bool defaultTexts)
{
    // What was read before the write, and what is read while it runs, goes after it.
    const RowsWritten written(*this);
    guarded("CreateNewValuation", [&] {
        const int cat = GetCategoryIndex(), type = GetTypeIndex();
        // Two values are stored for each row: the index qi, which is the key into the ratios, and
        // the quality v, by which the cost grids are interpolated. They differ when the heading's
        // description carries another number than its index.
        double v = qi;
        Table &headings = costTable(QStringLiteral("STCOMPHD.DB"));
        if (headings.findKey({cat, type, qi}))
            v = GetQualityLevel(headings.fieldByName(QStringLiteral("Description"))->asString(), qi);

        struct NewRow {
            int index;
            QString name, text;
            double ratio;
        };
        std::vector<NewRow> fresh;
        Table &components = costTable(QStringLiteral("STRUCOMP.DB"));
        const int indexField = column(components, "ComponentIndex"), nameField = column(components, "Description");
        Table &assemblies = costTable(QStringLiteral("STRUQUAL.DB"));
        // Every ratio is checked before a row changes, so that a year missing one leaves
        // the valuation's components as they were.
        for (const Record &r : rangeRecords(components, {cat, type})) {
            NewRow row{r[size_t(indexField)].toInt(), r[size_t(nameField)].toString(), kDefaultAssemblies, 0};
            const std::optional<double> ratio = costRatio(row.index, qi);
            if (!ratio)
                fail(QStringLiteral("Error 0x37 in Cost Ratio Database"));
            row.ratio = *ratio;
            // The description of the assembly for this quality replaces the default text only when
            // the caller wants it and the catalogue has one.
            if (!defaultTexts && assemblies.findKey({cat, type, row.index, qi}))
                row.text = assemblies.fieldByName(QStringLiteral("Description"))->asString();
            fresh.push_back(std::move(row));
        }

        Table &t = *m_struValu;
        if (!t.active())
            fail(QStringLiteral("Nil object detected"));
        const bool hasQualityIndex = t.findField(QStringLiteral("ComponentQualityIndex")) != nullptr;
        // Deleting the old rows and inserting the new ones forms one batch, so a failure halfway
        // brings the old components back.
        t.beginBatch();
        try {
            for (const ComponentRow &old : componentRows()) {
                // Rows numbered above the standard components were added by the user and stay, as
                // do any with a negative number.
                if (old.index < 0 || old.index > kLastStandardComponent)
                    continue;
                if (!t.findKey({m_databaseKey, old.index}))
                    continue;
                AbortIfFailed(SafeDelete(&t, kMsgId));
            }
            for (const NewRow &row : fresh) {
                AbortIfFailed(SafeInsert(&t, kMsgId));
                t.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(m_databaseKey);
                t.fieldByName(QStringLiteral("ComponentIndex"))->setAsInteger(row.index);
                t.fieldByName(QStringLiteral("ComponentQuality"))->setAsFloat(v);
                if (hasQualityIndex)
                    t.fieldByName(QStringLiteral("ComponentQualityIndex"))->setAsInteger(qi);
                t.fieldByName(QStringLiteral("ComponentFraction"))->setAsFloat(row.ratio);
                t.fieldByName(QStringLiteral("ComponentName"))->setAsString(row.name);
                if (row.text == kDefaultAssemblies)
                    WriteMemoFieldText(&t, QStringLiteral("ComponentText"), row.text);
                else
                    t.fieldByName(QStringLiteral("ComponentText"))->setAsString(row.text);
                AbortIfFailed(SafePost(&t, kMsgId));
            }
            t.commitBatch();
        } catch (...) {
            // A row still being inserted or edited is given up before the batch is rolled back, so
            // that the table is browsing again when it is refreshed.
            if (t.state() != orv::db::DataSetState::Browse)
                t.cancel();
            t.rollbackBatch();
            t.refresh();
            throw;
        }
        t.refresh();

        if (valueOpen()) {
            const bool editing = ValueTable->state() != orv::db::DataSetState::Browse;
            if (!editing)
                AbortIfFailed(SafeEdit(ValueTable, kMsgId));
            // The record is updated only once the new components are committed. After a rollback
            // it keeps its old quality and its flag.
            ValueTable->fieldByName(QStringLiteral("QualityIndex"))->setAsInteger(qi);
            ValueTable->fieldByName(QStringLiteral("NewCategoryTypeClass"))->setAsBoolean(false);
            if (!editing)
                SafePostOrAbort(ValueTable, kMsgId);
        }
        // The new rows were inserted without a cost; this call fills it in from each row's ratio.
        UpdateComponents();
    });
}

// Gives each component its ratio's share of the building's base cost at the component's own
// quality. A base cost of 120000 and a ratio of 0.08 make 9600.
void TVCostForm1::UpdateComponents()
{
    guarded("UpdateComponents", [this] {
        if (!m_costDataPresent)
            return;
        std::map<double, double> baseCosts; // by quality, within this pass
        std::vector<ComponentRow> rows = componentRows();
        orv::db::BulkWrite batch(*m_struValu, 100);
        for (ComponentRow row : rows) {
            const int qi = row.qualityIndex.isNull() ? int(row.quality) : row.qualityIndex.toInt();
            const std::optional<double> ratio = costRatio(row.index, qi);
            if (!ratio) {
                DebugError(QString::asprintf("Can't find CostRatio for %d %d %d %d", GetCategoryIndex(), GetTypeIndex(),
                                             row.index, qi));
                // A component without a ratio keeps the cost it has; it is not set to 0.
                continue;
            }
            // Several rows usually share a quality, so the base cost, with all its interpolation,
            // is computed once for each quality in this pass.
            auto base = baseCosts.find(row.quality);
            if (base == baseCosts.end())
                base = baseCosts.emplace(row.quality, GetBaseCost(row.quality)).first;
            ComponentRow updated = row;
            updated.fraction = *ratio;
            updated.cost = base->second * *ratio;
            // An override made from a percentage follows the new cost: 9600 with 10 percent
            // becomes 10560. An amount typed in directly has an adjustment of 0 and stays as
            // entered.
            if (updated.baseAdjustment > 0 && updated.useOverride)
                updated.overrideCost = RoundPlaces((1 + updated.baseAdjustment / 100) * updated.cost, 2);
            // Only a row whose figures changed is written.
            if (updated.fraction == row.fraction && std::abs(updated.cost - row.cost) < 0.005
                && updated.overrideCost == row.overrideCost)
                continue;
            writeComponentRow(updated);
            batch.rowDone();
        }
        batch.commit();
        refreshDiagnosticView();
    });
}

// The factor is a percentage on the computed cost and is stored as an override: on 9600, 10 gives
// 10560 and -5 gives 9120. A factor of 0 removes the override, including one that was typed in as
// an amount.
int TVCostForm1::SetComponentAdjFactByPos(int pos, double factor)
{
    return guarded("SetComponentAdjFactByPos", [&] {
        ComponentRow row = componentAt(pos);
        row.baseAdjustment = factor;
        if (factor != 0) {
            row.useOverride = true;
            row.overrideCost = RoundPlaces((1 + factor / 100) * row.cost, 2);
        } else {
            row.useOverride = false;
            row.overrideCost = 0;
        }
        writeComponentRow(row);
        return 0;
    });
}

// Takes one more than the highest number in use, with a fixed lower limit for the user's rows.
// Gaps left by deleted rows are not filled.
int TVCostForm1::GetNextComponentIndex()
{
    int highest = 0;
    for (const ComponentRow &r : componentRows())
        highest = std::max(highest, r.index);
    return std::max(highest + 1, kFirstUserComponent);
}

void TVCostForm1::AddComponent(const QString &name, const QString &description, double cost)
{
    // What was read before the write, and what is read while it runs, goes after it.
    const RowsWritten written(*this);
    guarded("AddComponent", [&] {
        Table &t = *m_struValu;
        if (!t.active())
            fail(QStringLiteral("Nil object detected"));
        // Index and qualities are worked out before the insert begins, because they read through
        // the component rows of the same table.
        const int index = GetNextComponentIndex();
        const double quality = GetWeightedQuality();
        const int qualityIndex = GetWeightedQualityIndex();
        AbortIfFailed(SafeInsert(&t, kMsgId));
        t.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(m_databaseKey);
        t.fieldByName(QStringLiteral("ComponentIndex"))->setAsInteger(index);
        t.fieldByName(QStringLiteral("ComponentName"))->setAsString(name);
        t.fieldByName(QStringLiteral("ComponentQuality"))->setAsFloat(quality);
        if (orv::db::Field *qi = t.findField(QStringLiteral("ComponentQualityIndex")))
            qi->setAsInteger(qualityIndex);
        // With a fraction of 0 the added row has no weight in the averages of GetWeightedQuality
        // and GetWeightedQualityIndex.
        t.fieldByName(QStringLiteral("ComponentFraction"))->setAsFloat(0);
        t.fieldByName(QStringLiteral("ComponentText"))->setAsString(description);
        t.fieldByName(QStringLiteral("ComponentCost"))->setAsFloat(cost);
        SafePostOrAbort(&t, kMsgId);
    });
}

void TVCostForm1::DeleteComponentByIndex(int componentIndex)
{
    // What was read before the write, and what is read while it runs, goes after it.
    const RowsWritten written(*this);
    // The other rows keep their numbers: a standard row's number is its key into the
    // year's cost ratios.
    guarded("DeleteComponentByIndex", [&] {
        SeekStructValueTable(componentIndex);
        AbortIfFailed(SafeDelete(m_struValu.get(), kMsgId));
    });
}

int TVCostForm1::GetComponentCount()
{
    return int(componentRows().size());
}

// Rounds each row to cents before adding, as GetComponentCostByPos does, so the subtotal equals
// the sum of the lines a user sees.
double TVCostForm1::GetComponentSubtotal()
{
    double sum = 0;
    for (const ComponentRow &r : componentRows())
        sum += RoundPlaces(r.costInForce(), 2);
    return sum;
}

// The deductions appear as extra lines after the components, and only those that apply take up a
// line. With 20 components, a slab deduction and a building outside the metropolitan area,
// position 21 gives 2, 22 gives 3 and 23 gives 0.
int TVCostForm1::ExtraFromPos(int pos)
{
    const int k = pos - GetComponentCount();
    if (k < 1)
        return 0;
    std::vector<int> extras;
    if (GetSubtractBasementCost())
        extras.push_back(1);
    if (GetBuildingSlabDeduct())
        extras.push_back(2);
    if (GetBuildingOutsideMetro())
        extras.push_back(3);
    return size_t(k) <= extras.size() ? extras[size_t(k - 1)] : 0;
}

int TVCostForm1::GetComponentRowCount()
{
    // Counts the same three conditions as ExtraFromPos. A new kind of deduction has to be added in
    // both, or lines would be lost or point at nothing.
    return GetComponentCount() + (GetSubtractBasementCost() ? 1 : 0) + (GetBuildingSlabDeduct() ? 1 : 0)
           + (GetBuildingOutsideMetro() ? 1 : 0);
}

// Each deduction is taken from the plain component subtotal, so they do not compound. From 100000,
// the first takes 3700, and a slab ratio of 0.98 takes 2000.
double TVCostForm1::extraCost(int extra, double subtotal)
{
    switch (extra) {
    // The same percentage is written out in the text of GetComponentTextByPos, so the two have to
    // be changed together.
    case 1: return -0.037 * subtotal;
    case 2: return -(1 - GetSlabSqFtRatio()) * subtotal;
    case 3:
        // Without the year's strategy the outside-metro percentage is unknown: no deduction.
        return m_costDataPresent && strategyOpen() ? -(1 - GetOutsideMetroRatio()) * subtotal : 0;
    default: return 0;
    }
}

QString TVCostForm1::GetComponentNameByPos(int pos)
{
    return guarded("GetComponentNameByPos", [&] {
        switch (ExtraFromPos(pos)) {
        case 1: return QStringLiteral("Foundation");
        case 2: return QStringLiteral("Slab");
        case 3: return QStringLiteral("Adjustment");
        default: return componentAt(pos).name;
        }
    });
}

// Lists call this for display, so a failure gives the word "Error" in place of an exception or a
// box. The last text is also kept in a member.
QString TVCostForm1::GetComponentTextByPos(int pos)
{
    try {
        const double slabPct = m_costDataPresent && strategyOpen() ? strategyNumber("AreaOnSlabDecPct") : 0;
        const double metroPct = m_costDataPresent && strategyOpen() ? strategyNumber("OutOfMetroDecPct") : 0;
        switch (ExtraFromPos(pos)) {
        case 1:
            m_componentText = QStringLiteral(
                "Deduct 3.7% of total component value for foundation related construction items.");
            break;
        case 2: m_componentText = QString::asprintf("Deduct %4.1f%% for area of building on slab.", slabPct); break;
        case 3:
            m_componentText = QString::asprintf("Deduct %4.1f%% for building outside metropolitan area.", metroPct);
            break;
        default: m_componentText = componentAt(pos).text; break;
        }
    } catch (const std::exception &) {
        m_componentText = QStringLiteral("Error");
    }
    return m_componentText;
}

double TVCostForm1::GetComponentCostByPos(int pos)
{
    return guarded("GetComponentCostByPos", [&] {
        // The subtotal is built from all component rows again for each deduction line. It leaves
        // out the deductions themselves, so there is no circular sum.
        if (const int extra = ExtraFromPos(pos))
            return RoundPlaces(extraCost(extra, GetComponentSubtotal()), 2);
        return RoundPlaces(componentAt(pos).costInForce(), 2);
    });
}

QString TVCostForm1::GetComponentCostTextByPos(int pos)
{
    QString text = FormatMoneyText(GetComponentCostByPos(pos));
    // Positive amounts get a blank where negative ones have their ")", so both align.
    if (!text.endsWith(QLatin1Char(')')))
        text += QLatin1Char(' ');
    return text;
}

double TVCostForm1::GetComponentAdjFactorByPos(int pos)
{
    return guarded("GetComponentAdjFactorByPos", [&] { return ExtraFromPos(pos) ? 0.0 : componentAt(pos).baseAdjustment; });
}

bool TVCostForm1::GetComponentCostIsOverrideByPos(int pos)
{
    return guarded("GetComponentCostIsOverrideByPos",
                   [&] { return ExtraFromPos(pos) ? false : componentAt(pos).useOverride; });
}

// Shows what the component would cost at another quality. It uses the row's stored fraction, not
// the ratio that belongs to that quality.
double TVCostForm1::GetComponentQualCost(int pos, double quality)
{
    return guarded("GetComponentQualCost", [&] { return componentAt(pos).fraction * GetBaseCost(quality); });
}

QString TVCostForm1::GetComponentQualCostText(int pos, double quality)
{
    return FormatMoneyText(GetComponentQualCost(pos, quality));
}

QString TVCostForm1::GetComponentNameByIndex(int componentIndex)
{
    return guarded("GetComponentNameByIndex", [&] {
        SeekStructValueTable(componentIndex);
        return m_struValu->fieldByName(QStringLiteral("ComponentName"))->asString();
    });
}

// Reads the stored amount as it is, without the rounding to cents that GetComponentCostByPos
// applies.
double TVCostForm1::GetComponentCostByIndex(int componentIndex)
{
    return guarded("GetComponentCostByIndex", [&] {
        SeekStructValueTable(componentIndex);
        const bool use = m_struValu->fieldByName(QStringLiteral("UseOverride"))->asBoolean();
        return m_struValu->fieldByName(use ? QStringLiteral("OverrideCost") : QStringLiteral("ComponentCost"))->asFloat();
    });
}

bool TVCostForm1::GetComponentCostIsOverrideByIndex(int componentIndex)
{
    return guarded("GetComponentCostIsOverrideByIndex", [&] {
        SeekStructValueTable(componentIndex);
        return m_struValu->fieldByName(QStringLiteral("UseOverride"))->asBoolean();
    });
}

double TVCostForm1::GetWeightedQuality()
{
    double fractions = 0, weighted = 0;
    for (const ComponentRow &r : componentRows()) {
        fractions += r.fraction;
        weighted += r.fraction * r.quality;
    }
    if (fractions == 0)
        return valueOpen() ? valueNumber("QualityIndex") : 0;
    return weighted / fractions;
}

int TVCostForm1::GetWeightedQualityIndex()
{
    double fractions = 0, weighted = 0;
    for (const ComponentRow &r : componentRows()) {
        fractions += r.fraction;
        weighted += r.fraction * (r.qualityIndex.isNull() ? r.quality : r.qualityIndex.toDouble());
    }
    if (fractions == 0)
        return valueOpen() ? int(valueNumber("QualityIndex")) : 0;
    // The average index is cut to a whole number, not rounded: 4.9 gives 4.
    return int(weighted / fractions);
}

// ---------------------------------------------------------------- additions and built-ins

int TVCostForm1::GetStrategyIndex(const QString &name)
{
    // Compares without regard to case. A name that is not in the list gives the same number as its
    // last entry, so callers cannot tell the two apart by the number.
    const QString upper = name.toUpper();
    for (int i = 0; i < 9; ++i)
        if (upper == QString::fromLatin1(AddonStrategyNames[i]).toUpper())
            return i;
    return 8;
}

void TVCostForm1::forgetRowsRead()
{
    m_componentRowsRead.reset();
    m_addonRowsRead.clear();
}

TVCostForm1::RowsWritten::RowsWritten(TVCostForm1 &engine) : m_engine(engine)
{
    // Rows are forgotten at the start and again at the end, and the counter marks the time
    // between. It is a counter and not a flag because writes nest: CreateNewValuation calls
    // UpdateComponents, which calls writeComponentRow.
    ++m_engine.m_rowsWriting;
    m_engine.forgetRowsRead();
}

TVCostForm1::RowsWritten::~RowsWritten()
{
    --m_engine.m_rowsWriting;
    m_engine.forgetRowsRead();
}

TVCostForm1::RowReadScope::RowReadScope(TVCostForm1 &engine) : m_engine(engine)
{
    // Scopes may nest as well; the rows kept are dropped when the outermost one ends.
    ++m_engine.m_rowReadScopes;
}

TVCostForm1::RowReadScope::~RowReadScope()
{
    if (--m_engine.m_rowReadScopes == 0)
        m_engine.forgetRowsRead();
}

// The key and the kind are both part of the text, so a change of either gives a new filter, and an
// unchanged one is not set again. Record numbers then count only the rows that pass, which lets a
// position in addonRows be used with setRecNo.
void TVCostForm1::SetUserAddonFilter(int kind)
{
    const QString text = QString::asprintf("(DBKey = %d) AND (AddonBuiltinType = %d)", m_databaseKey, kind);
    if (m_addon->active() && text != m_addonFilter) {
        m_addon->setFilter(text);
        m_addon->setFiltered(true);
    }
    m_addonFilter = text;
}

std::vector<TVCostForm1::AddonRow> TVCostForm1::addonRows(int kind)
{
    // The filter is set even when the rows come from memory, since callers go on to move the table
    // by record number and need it to show this kind.
    SetUserAddonFilter(kind);
    if (keepsRowsRead()) {
        const auto read = m_addonRowsRead.find(kind);
        if (read != m_addonRowsRead.end())
            return read->second;
    }
    std::vector<AddonRow> out = readAddonRows();
    if (keepsRowsRead())
        m_addonRowsRead[kind] = out;
    return out;
}

std::vector<TVCostForm1::AddonRow> TVCostForm1::readAddonRows()
{
    std::vector<AddonRow> out;
    if (!m_addon->active())
        return out;
    Table &t = *m_addon;
    const int group = column(t, "GroupIndex"), item = column(t, "ItemIndex"), desc = column(t, "Description"),
              qty = column(t, "Quantity"), d1 = column(t, "Dim1"), d2 = column(t, "Dim2"), calc = column(t, "CalcCost"),
              over = column(t, "OverrideCost"), unit = column(t, "UnitCost"), total = column(t, "TotalCost"),
              flag = column(t, "Override");
    for (const Record &r : t.recordsAt(0, t.recordCount())) {
        AddonRow row;
        row.group = r[size_t(group)].toInt();
        row.item = r[size_t(item)].toInt();
        row.description = r[size_t(desc)].toString();
        row.quantity = r[size_t(qty)].toDouble();
        row.dim1 = r[size_t(d1)].toDouble();
        row.dim2 = r[size_t(d2)].toDouble();
        row.calcCost = r[size_t(calc)].toDouble();
        row.overrideCost = r[size_t(over)].toDouble();
        row.unitCost = r[size_t(unit)].toDouble();
        row.totalCost = r[size_t(total)].toDouble();
        row.override = r[size_t(flag)].toBool();
        out.push_back(std::move(row));
    }
    return out;
}

int TVCostForm1::GetAddonBuiltinCount(int kind)
{
    return guarded("GetAddonBuiltinCount", [&] { return int(addonRows(kind).size()); });
}

// Positions here count from 0 and record numbers from 1. The row is sought within the kind
// filtered last, so that kind has to be chosen beforehand. The catalogue item is positioned too,
// and an item it does not have is no error.
void TVCostForm1::SeekAddonTable(int n)
{
    guarded("SeekAddonTable", [&] {
        if (!m_addon->active())
            fail(QStringLiteral("Nil object detected"));
        if (n < 0 || n >= m_addon->recordCount())
            fail(QString::asprintf("%d %d not found in Addon Table", m_databaseKey, n));
        m_addon->setRecNo(n + 1);
        const auto it = m_cost.find(QStringLiteral("STABITM.DB"));
        if (it != m_cost.end() && it->second->active())
            it->second->findKey({m_addon->fieldByName(QStringLiteral("GroupIndex"))->asInteger(),
                                 m_addon->fieldByName(QStringLiteral("ItemIndex"))->asInteger()});
    });
}

QString TVCostForm1::GetAddonBuiltinText(int kind, int n)
{
    try {
        const std::vector<AddonRow> rows = addonRows(kind);
        if (n < 0 || size_t(n) >= rows.size())
            return QStringLiteral("Error");
        return rows[size_t(n)].description;
    } catch (const std::exception &) {
        return QStringLiteral("Error");
    }
}

// Returns empty text when the item is not in the year's catalogue, and leaves the factor text
// untouched in that case.
QString TVCostForm1::strategyOfItem(int group, int item, QString *factorText)
{
    const auto it = m_cost.find(QStringLiteral("STABITM.DB"));
    if (it == m_cost.end() || !it->second->active() || !it->second->findKey({group, item}))
        return QString();
    if (factorText)
        *factorText = it->second->fieldByName(QStringLiteral("FactorText"))->asString();
    return it->second->fieldByName(QStringLiteral("Strategy"))->asString();
}

// Adds quantity, size and price to the description in the form that suits the item's way of
// pricing. A failure or a bad position gives the word "Error", as in the other display texts.
QString TVCostForm1::GetAddonBuiltinExpandedText(int kind, int n)
{
    try {
        const std::vector<AddonRow> rows = addonRows(kind);
        if (n < 0 || size_t(n) >= rows.size())
            return QStringLiteral("Error");
        const AddonRow &r = rows[size_t(n)];
        const int quantity = int(r.quantity);
        const int dim1 = int(r.dim1);
        // Turns the price of one item into a price per square foot: 4800 for 240 square feet gives
        // 20. A size of 0 gives 0 and avoids the division.
        const QString perSqFt = FormatMoneyText(r.dim1 != 0 ? r.unitCost / r.dim1 : 0);
        // Items with a negative group are the user's own and have no catalogue entry, so they are
        // described before the catalogue is searched.
        if (r.group < 0)
            return r.description + QStringLiteral(" (%1 @ %2)").arg(quantity).arg(FormatMoneyText(r.unitCost));
        QString factorText;
        const QString strategy = strategyOfItem(r.group, r.item, &factorText);
        switch (GetStrategyIndex(strategy)) {
        case 0:
        case 2:
        case 3:
        case 4: return r.description + QStringLiteral(" (%1 of %2SF @ %3/SF)").arg(quantity).arg(dim1).arg(perSqFt);
        case 1:
            return r.description
                   + QStringLiteral(" (%1 of %2 %3 %4SF @ %5/SF)")
                         .arg(quantity)
                         .arg(QString::number(r.dim2, 'f', 2), factorText)
                         .arg(dim1)
                         .arg(perSqFt);
        case 5: return r.description + QStringLiteral(" (%1 @ %2)").arg(quantity).arg(FormatMoneyText(r.unitCost));
        case 6:
        case 7: return r.description;
        default: return r.description + QStringLiteral(" <%1>").arg(strategy);
        }
    } catch (const std::exception &) {
        return QStringLiteral("Error");
    }
}

// The throwing counterpart of the text methods: a position outside 0 to the row count less one is
// an error, because a cost has no value that could stand for a failure.
TVCostForm1::AddonRow TVCostForm1::addonAt(int kind, int n)
{
    const std::vector<AddonRow> rows = addonRows(kind);
    if (n < 0 || size_t(n) >= rows.size())
        fail(QString::asprintf("%d %d not found in Addon Table", m_databaseKey, n));
    return rows[size_t(n)];
}

double TVCostForm1::GetAddonBuiltinCost(int kind, int n)
{
    return guarded("GetAddonBuiltinCost", [&] { return addonAt(kind, n).totalCost; });
}

double TVCostForm1::GetAddonBuiltinQuantity(int kind, int n)
{
    return guarded("GetAddonBuiltinQuantity", [&] { return addonAt(kind, n).quantity; });
}

double TVCostForm1::GetAddonBuiltinUnitCost(int kind, int n)
{
    return guarded("GetAddonBuiltinUnitCost", [&] { return addonAt(kind, n).unitCost; });
}

bool TVCostForm1::GetAddonBuiltinCostIsOverride(int kind, int n)
{
    return guarded("GetAddonBuiltinCostIsOverride", [&] { return addonAt(kind, n).override; });
}

// Adds the totals as stored. After a change of area, stories or quality they are up to date only
// once UpdateAddonBuiltinCost has run for this kind.
double TVCostForm1::GetAddonBuiltinTotal(int kind)
{
    return guarded("GetAddonBuiltinTotal", [&] {
        double sum = 0;
        for (const AddonRow &r : addonRows(kind))
            sum += r.totalCost;
        return sum;
    });
}

QString TVCostForm1::GetAddonCostText(int n)
{
    return FormatMoneyText(GetAddonCost(n));
}

QString TVCostForm1::GetBuiltinCostText(int n)
{
    return FormatMoneyText(GetBuiltinCost(n));
}

// Keeps the value rows of each catalogue item after the first read. An item without rows is
// remembered too, as an empty list.
const std::vector<TVCostForm1::ValueGridRow> &TVCostForm1::valueGrid(int group, int item)
{
    const auto key = std::make_pair(group, item);
    auto it = m_valueGridCache.find(key);
    if (it != m_valueGridCache.end())
        return it->second;
    Table &t = costTable(QStringLiteral("STABCOST.DB"));
    const int d1 = column(t, "Dim1"), d2 = column(t, "Dim2"), value = column(t, "Value");
    std::vector<ValueGridRow> rows;
    for (const Record &r : rangeRecords(t, {group, item}))
        rows.push_back({r[size_t(d1)].toDouble(), r[size_t(d2)].toDouble(), r[size_t(value)].toDouble()});
    return m_valueGridCache.emplace(key, std::move(rows)).first->second;
}

// Interpolates an item's value over two dimensions. With values 10 and 14 at second dimensions 1
// and 2, all under first dimension 0, the point (0, 1.5) gives 12. The two flags choose, for each
// dimension, whether a value outside its bracket is pulled back to the edge or extended along the
// line.
double TVCostForm1::InterpolateData(int group, int item, double x, double y, bool clampFirst, bool clampSecond)
{
    return guarded("InterpolateData", [&] {
        m_lastDimensionOutOfRange = false;
        const std::vector<ValueGridRow> &rows = valueGrid(group, item);
        // First dimension.
        double lo1 = 0, hi1 = 0;
        const auto at = std::find_if(rows.begin(), rows.end(), [x](const ValueGridRow &r) { return r.dim1 >= x; });
        if (at == rows.end()) {
            if (rows.empty())
                fail(QStringLiteral("Error 0x1 in Value Database"));
            hi1 = rows.back().dim1;
            auto it = rows.end();
            while (it != rows.begin() && std::prev(it)->dim1 == hi1)
                --it;
            if (it == rows.begin())
                fail(QStringLiteral("Error 0x1 in Value Database"));
            lo1 = std::prev(it)->dim1;
        } else if (at == rows.begin()) {
            lo1 = at->dim1;
            const auto next = std::find_if(rows.begin(), rows.end(), [lo1](const ValueGridRow &r) { return r.dim1 != lo1; });
            // Unlike the cost grids, an item may have a single first dimension. The bracket then
            // has no width, and further down the division by it is avoided.
            hi1 = next == rows.end() ? lo1 : next->dim1;
        } else {
            hi1 = at->dim1;
            lo1 = std::prev(at)->dim1;
        }
        // Second dimension, among the rows from lo1 to hi1.
        std::vector<ValueGridRow> band;
        for (const ValueGridRow &r : rows)
            if (r.dim1 >= lo1 && r.dim1 <= hi1)
                band.push_back(r);
        double lo2 = 0, hi2 = 0, vl = 0, vh = 0;
        const auto at2 = std::find_if(band.begin(), band.end(), [y](const ValueGridRow &r) { return r.dim2 >= y; });
        if (at2 == band.end()) {
            if (band.size() < 2)
                fail(QStringLiteral("Error 0x3 in Value Database"));
            hi2 = band.back().dim2;
            vh = band.back().value;
            lo2 = band[band.size() - 2].dim2;
            vl = band[band.size() - 2].value;
        } else if (at2 == band.begin()) {
            lo2 = at2->dim2;
            vl = at2->value;
            auto next = std::find_if(band.begin(), band.end(), [lo2](const ValueGridRow &r) { return r.dim2 != lo2; });
            // With one second dimension, both ends of the bracket are the same. Such an item can
            // be priced only for exactly that dimension, unless the values are equal or the second
            // dimension is clamped.
            if (next == band.end())
                next = std::prev(band.end());
            hi2 = next->dim2;
            vh = next->value;
        } else {
            hi2 = at2->dim2;
            vh = at2->value;
            lo2 = std::prev(at2)->dim2;
            vl = std::prev(at2)->value;
        }
        auto valueAt = [&rows](double d1, double d2) -> std::optional<double> {
            for (const ValueGridRow &r : rows)
                if (r.dim1 == d1 && r.dim2 == d2)
                    return r.value;
            return std::nullopt;
        };
        const std::optional<double> w1 = valueAt(hi1, lo2);
        if (!w1)
            fail(QStringLiteral("Error 0x4 in Value Database"));
        const std::optional<double> w2 = valueAt(hi1, hi2);
        if (!w2)
            fail(QStringLiteral("Error 0x5 in Value Database"));
        // Clamping comes before the range check at the end, so a dimension that is clamped does
        // not count as out of range and leads to no warning.
        if (clampFirst)
            x = std::clamp(x, lo1, hi1);
        if (clampSecond)
            y = std::clamp(y, lo2, hi2);
        auto along2 = [&](double low, double high, const char *error) {
            if (high == low)
                return low;
            if (hi2 == lo2) {
                if (y == lo2)
                    return low;
                fail(QLatin1String(error));
            }
            return low + (y - lo2) * (high - low) / (hi2 - lo2);
        };
        const double a = along2(vl, vh, "Error 0x7 in Value Database");
        const double b = along2(*w1, *w2, "Error 0x8 in Value Database");
        double result = a;
        if (b != a) {
            if (hi1 == lo1) {
                if (x != lo1)
                    fail(QStringLiteral("Error 0x6 in Value Database"));
            } else {
                result = a + (b - a) * (x - lo1) / (hi1 - lo1);
            }
        }
        m_lastDimensionOutOfRange = x < lo1 || x > hi1 || y < lo2 || y > hi2;
        return result;
    });
}

// Prices each addition or built-in of one kind by its catalogue strategy, applies overrides and
// quantities, and writes the rows that changed.
void TVCostForm1::UpdateAddonBuiltinCost(int kind)
{
    // What was read before the write, and what is read while it runs, goes after it.
    const RowsWritten written(*this);
    guarded("UpdateAddonBuiltinCost", [&] {
        if (!m_costDataPresent)
            return;
        const double q = GetWeightedQuality();
        // Items priced as a share of the main building need the cost per square foot at the
        // average quality, so the components should be up to date before this runs.
        const double s = GetBaseSqFtCost(q);
        const std::vector<AddonRow> rows = addonRows(kind);
        const bool wasOut = m_lastDimensionOutOfRange;
        if (rows.empty())
            return;
        const double units = GetUnits();
        const int stories = GetFloors();
        Table &t = *m_addon;
        orv::db::BulkWrite batch(t, 100);
        for (size_t n = 0; n < rows.size(); ++n) {
            const AddonRow &r = rows[n];
            double dim1 = r.dim1;
            double u = 0;
            const QString strategy = r.group < 0 ? QStringLiteral("Custom") : strategyOfItem(r.group, r.item);
            const double d1 = r.dim1, d2 = r.dim2;
            auto v = [&](double x, double y, bool c1, bool c2) { return InterpolateData(r.group, r.item, x, y, c1, c2); };
            if (strategy.isEmpty()) {
                u = 0; // the item is not in this year's catalogue
            } else if (strategy == QLatin1String("% of Main")) {
                // The grid value is a share of the building's price per square foot. A value of
                // 0.5, a price of 100 and an area of 200 give 10000.
                u = v(0, d2, false, false) * s * d1;
            } else if (strategy == QLatin1String("Factor")) {
                // The rate is held at the edge of the grid, but the full size is multiplied by it.
                // If the grid ends at 500 with a rate of 3, a size of 600 costs 1800.
                u = v(d1, d2, true, false) * d1;
            } else if (strategy == QLatin1String("Unit Area") || strategy == QLatin1String("Quality Cost")
                       || strategy == QLatin1String("Unit Linear Ft.")) {
                u = v(0, d2, false, false) * d1;
            } else if (strategy == QLatin1String("Quality Area") || strategy == QLatin1String("Sq. Ft. Area")) {
                u = v(d1, d2, false, true) * d1;
            } else if (strategy == QLatin1String("Each")) {
                u = v(0, d2, false, true);
            } else if (strategy == QLatin1String("MF Bathroom")) {
                // Bathrooms follow the number of units in the building, so the size entered is
                // replaced by that number and stored with the row.
                dim1 = units;
                u = v(units, d2, false, true) * units;
            } else if (strategy == QLatin1String("Elevator")) {
                const std::vector<ValueGridRow> &grid = valueGrid(r.group, r.item);
                // The first grid row holds a starting price and, in its first dimension, an amount
                // for each story above the first. With 50000, 8000 and 4 stories the price is
                // 50000 + 3 * 8000 = 74000. Below 2 stories it is 0.
                u = stories < 2 || grid.empty() ? 0 : grid.front().value + grid.front().dim1 * (stories - 1);
            } else if (strategy == QLatin1String("Area Cost")) {
                u = v(d1, 0, false, false) * d1;
            } else if (strategy == QLatin1String("Custom")) {
                u = r.unitCost;
            } else {
                orv::Messages().messageDlg(QStringLiteral("VCost:  Unknown strategy \"") + strategy + QLatin1Char('"'),
                                           orv::MsgDlgType::Error, orv::mbOK);
                u = 0;
            }
            // The calculated price is kept in its own field even when an override takes its place,
            // so it is still there when the override is removed.
            const double calc = u;
            if (r.override)
                u = r.overrideCost;
            const double total = u * r.quantity;
            if (calc == r.calcCost && u == r.unitCost && total == r.totalCost && dim1 == r.dim1)
                continue;
            // The rows were read in the filtered order, so row n is record n + 1. This holds
            // because none of the fields written here belongs to the filter.
            t.setRecNo(int(n) + 1);
            AbortIfFailed(SafeEdit(&t, kMsgId));
            if (dim1 != r.dim1)
                t.fieldByName(QStringLiteral("Dim1"))->setAsFloat(dim1);
            t.fieldByName(QStringLiteral("CalcCost"))->setAsFloat(calc);
            t.fieldByName(QStringLiteral("UnitCost"))->setAsFloat(u);
            t.fieldByName(QStringLiteral("TotalCost"))->setAsFloat(total);
            SafePostOrAbort(&t, kMsgId);
            batch.rowDone();
        }
        batch.commit();
        if (m_lastDimensionOutOfRange && !wasOut) {
            QString group;
            Table &groups = costTable(QStringLiteral("STABGRP.DB"));
            if (groups.findKey({rows.back().group}))
                group = groups.fieldByName(QStringLiteral("Description"))->asString();
            orv::Messages().messageDlg(QStringLiteral("Warning.  Dimensions of the \"") + group
                                           + QStringLiteral("\"\nare invalid.  The valuation may be inaccurate.\n"
                                                            "Please check and re-enter the dimensions."),
                                       orv::MsgDlgType::Warning, orv::mbOK);
        }
    });
}

// Translates a catalogue keyword into the first suggestion for a dimension. Areas are cut to whole
// square feet, and a keyword that is not known is logged and gives 0.
int TVCostForm1::GetInitialDimension(const QString &keyword)
{
    const QString k = keyword.toUpper();
    if (k == QLatin1String("ZERO"))
        return 0;
    if (k == QLatin1String("ONE"))
        return 1;
    if (k == QLatin1String("GROUND AREA"))
        return int(GetFirstFloorArea());
    if (k == QLatin1String("FLOOR AREA"))
        return int(perUnitArea());
    DebugError(QStringLiteral("Unknown Initialization:  \"") + keyword + QLatin1Char('"'));
    return 0;
}

// ---------------------------------------------------------------- totals

int TVCostForm1::UpdateAll()
{
    return guarded("UpdateAll", [this] {
        // The strategy row comes first, since all later prices read it. Components follow, because
        // their fractions set the average quality by which additions and built-ins are then
        // priced.
        if (attached())
            SeekValuationTables();
        UpdateComponents();
        UpdateAddonCost();
        UpdateBuiltinCost();
        return 0;
    });
}

double TVCostForm1::divideByArea(double value)
{
    // A per-unit valuation without units has no per-square-foot figures: 0.
    if (!(GetArea() > 0))
        return 0;
    const double divisor = perUnitArea();
    return divisor != 0 ? value / divisor : 0;
}

// Runs over the components and the deduction lines after them. The deductions are negative, so a
// plain sum of the rounded lines gives the total.
double TVCostForm1::GetTotalComponentCost()
{
    return guarded("GetTotalComponentCost", [this] {
        double sum = 0;
        const int rows = GetComponentRowCount();
        for (int pos = 1; pos <= rows; ++pos)
            sum += GetComponentCostByPos(pos);
        return sum;
    });
}

QString TVCostForm1::GetTotalComponentCostText() { return FormatMoneyText(GetTotalComponentCost()); }
double TVCostForm1::GetTotalComponentCostPerSqFt() { return divideByArea(GetTotalComponentCost()); }
QString TVCostForm1::GetTotalComponentCostPerSqFtText() { return FormatMoneyText(GetTotalComponentCostPerSqFt()); }
// Kind 1 stands for additions and kind 2 for built-ins, both here and in the filter of the shared
// table.
double TVCostForm1::GetTotalAddonCost() { return GetAddonBuiltinTotal(1); }
QString TVCostForm1::GetTotalAddonCostText() { return FormatMoneyText(GetTotalAddonCost()); }
double TVCostForm1::GetTotalAddonCostPerSqFt() { return divideByArea(GetTotalAddonCost()); }
double TVCostForm1::GetTotalBuiltinCost() { return GetAddonBuiltinTotal(2); }
QString TVCostForm1::GetTotalBuiltinCostText() { return FormatMoneyText(GetTotalBuiltinCost()); }
double TVCostForm1::GetTotalBuiltinCostPerSqFt() { return divideByArea(GetTotalBuiltinCost()); }

double TVCostForm1::GetReplacementCost()
{
    return GetTotalComponentCost() + GetTotalAddonCost() + GetTotalBuiltinCost();
}

QString TVCostForm1::GetReplacementCostText() { return FormatMoneyText(GetReplacementCost()); }

double TVCostForm1::GetReplacementCostPerSqFt()
{
    return GetTotalComponentCostPerSqFt() + GetTotalAddonCostPerSqFt() + GetTotalBuiltinCostPerSqFt();
}

QString TVCostForm1::GetReplacementCostPerSqFtText() { return FormatMoneyText(GetReplacementCostPerSqFt()); }
// Depreciation is a percentage of the whole replacement cost: 15 percent of 200000 is 30000, which
// leaves a depreciated value of 170000.
double TVCostForm1::GetDepreciationAmount() { return GetDepreciationPercent() * GetReplacementCost() / 100; }
QString TVCostForm1::GetDepreciationAmountText() { return FormatMoneyText(GetDepreciationAmount()); }
double TVCostForm1::GetDepreciatedValue() { return GetReplacementCost() - GetDepreciationAmount(); }
QString TVCostForm1::GetDepreciatedValueText() { return FormatMoneyText(GetDepreciatedValue()); }

double TVCostForm1::GetDepreciatedValuePerSqFt()
{
    return (1 - GetDepreciationPercent() / 100) * GetReplacementCostPerSqFt();
}

QString TVCostForm1::GetDepreciatedValuePerSqFtText() { return FormatMoneyText(GetDepreciatedValuePerSqFt()); }

// ---------------------------------------------------------------- trade breakdown

int TVCostForm1::OpenTradeBreakdown()
{
    // Has to be called before the trade getters: it limits the trade table to the lines of this
    // category, type and class and returns their number. Without trade tables or a matching entry
    // it returns 0, and the getters should not be used.
    if (!m_tradeTablesPresent)
        return 0;
    Table &index = costTable(QStringLiteral("TradeIdx.db"));
    if (!index.findKey({GetCategoryIndex(), GetTypeIndex(), GetClassIndex()}))
        return 0;
    m_tradeIndex = index.fieldByName(QStringLiteral("TradeIndex"))->asInteger();
    Table &data = costTable(QStringLiteral("TradeDat.db"));
    data.setRange({m_tradeIndex}, {m_tradeIndex});
    return data.recordCount();
}

QString TVCostForm1::GetTradeDescription(int n)
{
    Table &data = costTable(QStringLiteral("TradeDat.db"));
    // Trade lines count from 1 up to the number that OpenTradeBreakdown returned, within the range
    // it set.
    data.setRecNo(n);
    return data.fieldByName(QStringLiteral("TradeDescription"))->asString();
}

QString TVCostForm1::GetTradeSpecifierText(int n)
{
    Table &data = costTable(QStringLiteral("TradeDat.db"));
    data.setRecNo(n);
    return QString::number(data.fieldByName(QStringLiteral("TradeSpecifier"))->asFloat(), 'f', 1);
}

QString TVCostForm1::GetTradeCostText(int n)
{
    Table &data = costTable(QStringLiteral("TradeDat.db"));
    data.setRecNo(n);
    // The fraction is stored as a percentage of the whole replacement cost, so 12.5 of 200000
    // gives 25000.
    return FormatMoneyText(GetReplacementCost() * data.fieldByName(QStringLiteral("Fraction"))->asFloat() / 100);
}
