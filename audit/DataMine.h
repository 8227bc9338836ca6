#pragma once
// The estimate audit engine: examines the estimates of one claim and writes the audit
// files into the claim folder, each a memory table in its text form inside the compressed
// table container:
//   Suffix.ads  the estimate audit table, one row of figures per estimate type;
//   Suffix.adt  the auditor statistics, labelled text rows grouped per estimate type;
//   Suffix.asr  the estimate evaluation (score table), one row per finding and a total
//               per estimate type.
// It reads the claim's own tables (Estimate, Repairs, Areas, SubEst, History, Coverage,
// Claims) directly and never writes to them; a database failure raises out of the
// routine that met it and ends in the build's message.
//
// The engine lives for one build: make it, call Build_DataMine_File once, free it.

#include "audit/AuditBands.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orv::db {
class DataSet;
class MemTable;
class Query;
class Table;
} // namespace orv::db

namespace orv::audit {

// The save options of every audit file and detail table: data, blobs and definitions.
inline constexpr int kAuditSaveFlags = 49;
// The characters of the score table's `Item`.
inline constexpr int kScoreItemLength = 80;

// One line item of the estimate joined to its area, in the shared reading order (area
// OrderID, area id, OrderPicked, Scope, Unique).
struct AuditItem {
    int unique = 0;
    std::optional<int> origUnique; // empty when the field is blank
    int area = 0;
    int scope = 0;
    QString name;
    double rcv = 0;
    QString uom;
    double quantity = 0;
    double dbQuantity = 0;
    double rawUnits = 0;
    double ucEquipment = 0, ucLabor = 0, ucMaterial = 0;
    double dbucEquipment = 0, dbucLabor = 0, dbucMaterial = 0;
    int uomCode = 0;
    int trade = 0, subTrade = 0;
    double depreciation = 0;
    bool recoverable = false;
    double ucTotal = 0;
    double waste = 0;
    double salvage = 0;
    double stAmount = 0;
    // The area's fields.
    QString location;
    bool isGroup = false;
    bool isRoof = false;
    bool isElevation = false;
    double length = 0, width = 0; // feet
};

// A waste average: of one item (scope, item number's name) or of one trade and subtrade.
struct WastePercentItem {
    qint32 Scope = 0;
    qint32 Trade = 0;
    qint32 SubTrade = 0;
    QString Name;
    double WastePercent = 0;
};

// The trade tables of a cost-database folder. The bounds: one more than the distinct trade
// numbers met in ascending order in Trades.db, and one more than the rows of SubTrade.db
// that raise the trade or subtrade number over the row before.
void CountTradesAndSubtrades(const QString &costDatabaseDir, int &tradeBound, int &subtradeBound);
// The subtrade's name (subtrade not 0), else the trade's name (trade not 0), else
// "Uncategorized"; empty when the row is missing. Opens and closes one table per call.
QString GetTradeName(const QString &costDatabaseDir, int trade, int subTrade);
// The names of GetTradeName for many rows of one folder: each of the two tables is opened
// once, on first need, and stays open while the reader lives.
class TradeNameReader {
public:
    explicit TradeNameReader(const QString &costDatabaseDir);
    ~TradeNameReader();
    TradeNameReader(const TradeNameReader &) = delete;
    TradeNameReader &operator=(const TradeNameReader &) = delete;
    QString name(int trade, int subTrade);

private:
    QString m_dir;
    std::unique_ptr<orv::db::Table> m_trades, m_subtrades;
};
// True when the fractional part of the length, or else of the width, is within 0.001 of
// 0 or of 0.5 (whole or half feet).
bool IsEvenDimension(double length, double width);
// A dimension as whole feet and inches: "12' 6.000000\"".
QString DimensionText(double feet);

bool IsItemQuantityOverridden(const AuditItem &item);
bool IsCostOverridden(const AuditItem &item);
void GetItemCosts(const AuditItem &item, double &cost, double &dbCost);

// The grand figures and coverage computation of one Estimate.db row.
struct EstimateClaimFigures {
    double rcv = 0, rec = 0, non = 0, acv = 0; // grand totals, no salvage taken off
    double salvage = 0;
    double deductible = 0;
    double actualLimit = 0;
    double payable = 0;
    double overLimit = 0;
    bool coverageFound = false;
    bool useOnForms = false;
};
// Reads the estimate row that `estimate` stands on; the coverage row is looked up in the
// claim folder's Coverage.db (only read).
EstimateClaimFigures GetEstimateClaimFigures(orv::db::DataSet &estimate, const QString &claimDir);

// One version of an estimate on its supplement chain.
struct EstimateVersion {
    int id = 0;
    int parentId = 0;
    QString description;
    double rcv = 0, rec = 0, non = 0, acv = 0; // the version's own totals
    EstimateClaimFigures grand;
    bool trackMold = false;
};

// The versions that the current estimate (id `currentId`, parent `parentId`) replaced, from
// the one it replaced back to the original, read from the type-1000 rows of the claim's
// Estimate.db. The walk stops at a parent of 0, at a parent not found and at a version
// already reached (a chain that loops), so the last version reached counts as the original.
std::vector<EstimateVersion> SupplementChain(orv::db::Table &estimates, const QString &claimDir, int currentId,
                                             int parentId);

struct HistoryTotals {
    EstimateClaimFigures current;
    EstimateClaimFigures original; // all 0 without supplements
    int count = 0;                 // number of supplements
    bool found = false;            // the type has a current estimate
};
// The current and original grand figures of one estimate type, from the claim's
// Estimate.db (nothing when it is missing).
HistoryTotals GetEstimateTypeHistoryTotals(const QString &claimDir, int estimateType);

// The history dates of one estimate type (null when not found) and the days since its
// first lock (empty when no lock or close event was found).
struct LockHistory {
    QDateTime firstLock;
    QDateTime laterLock;
    QDateTime supplementCreated;
    QDateTime estimateCreated;
    std::optional<int> daysSinceLock;
};
LockHistory GetLockHistory(const QString &claimDir, int estimateType, const QDateTime &today);

// The day counts from assignment and from receipt of the claim to the first lock; 0 when
// the claim has no such date.
void GetServiceDates(const QString &claimDir, const QDateTime &firstLock, int &daysFromAssignment,
                     int &daysFromStart);

// The history action codes of an estimate type.
struct HistoryCodes {
    int created, supplement, locked, closed;
};
std::optional<HistoryCodes> HistoryCodesOf(int estimateType);

class TForm_DataMine : public QObject {
    Q_OBJECT
public:
    // Makes "DATAMINE" and inside it "Network" under the user's own temporary folder;
    // throws orv::EFileError when either cannot be made.
    explicit TForm_DataMine(QObject *owner = nullptr);
    ~TForm_DataMine() override;

    // Builds the chosen audit files `Suffix`.ads, .adt and .asr in `ClaimDir`.
    // `CostDatabaseDirs` holds the cost-database folders of the building, APS and contents
    // estimates. Returns true when the build failed before it could save; the failures
    // met while reading the estimates are shown and the files saved with what was collected.
    bool Build_DataMine_File(int ClaimID, const QString &Suffix, const QString &ClaimDir,
                             const QStringList &CostDatabaseDirs, bool MakeEstimateAudit, bool MakeStatistics,
                             bool MakeScores);

    // The clock of the lock history (the current time unless a test sets it).
    QDateTime Today;

    // ---- the tables (public for the sections' tests) ----
    orv::db::MemTable *kbm_EstAudit;
    orv::db::MemTable *kbmMemTable;
    orv::db::MemTable *kbm_ScoreTable;
    orv::db::MemTable *SummaryTable;
    orv::db::MemTable *SummaryTable2;
    orv::db::Table *EstTable;
    orv::db::Table *ATable;
    orv::db::Query *Query1;
    orv::db::Query *Query2;

    void CreateEstimateAuditTable();
    void CreateStatisticsTable();
    void CreateScoreTable();
    int GetTotalScore(int estimateType);
    void GetDMValues(int estimateType);

    // ---- lookups ----
    void ScoreSupplements(int estimateType, int count, double originalRCV, double currentRCV, QDateTime &firstLock);
    void ScoreDaysOfService(int estimateType, const QDateTime &firstLock);
    void ScoreDepreciation(int estimateType, int estimateId, double rcv, double rec, double non, double acv);
    void ScoreDepreciatedScopes(int estimateId, int estimateType);
    void RecordMoldSplit(int estimateId, int count);
    void RecordSupplementHistory(int estimateType, int estimateId, int count);
    void WriteSupplementStatistics(int estimateType, int count);
    void WriteSupplementDetails(int estimateType, double non, double rec, double acv, double rcv, int parentId);

    // ---- the item sections ----
    // Reads the estimate's items (with their areas) in the shared reading order.
    const std::vector<AuditItem> &LoadItems(int estimateId);
    void AuditDatabaseItems(int estimateType, int estimateId);
    void AuditTearOut(int estimateType, int estimateId);
    void AuditCustomItems(int estimateType, int estimateId);
    void AuditScopePairing(int estimateType, int estimateId);
    void AuditQuantityOverrides(int estimateType, int estimateId);
    void AuditAreas(int estimateType, int estimateId);
    // The pricing sections.
    void AuditCostOverrides(int estimateType, int estimateId);
    void AuditMinimumCharges(int estimateType, int estimateId);
    void AuditLumpSums(int estimateType, int estimateId);
    void AuditAddons(int estimateType, int estimateId);
    void AuditItemsOverAmounts(int estimateType, int estimateId);
    void ScoreItemValueBands(int estimateType, int estimateId);
    void ScoreItemValueBand(int estimateType, int estimateId, int subCatId, double lowerBound,
                            std::optional<double> upperBound, std::optional<double> estimateLimit);
    // The tax, overhead and profit, depreciation and limit sections.
    void AuditSalesTax(int estimateType, int estimateId);
    void AuditOverheadAndProfit(int estimateType, int estimateId);
    void AuditDepreciatedScopes(int estimateType, int estimateId);
    void AuditNonRecoverableDepreciation(int estimateType, int estimateId);
    void AuditLimits(int estimateType, int estimateId);

    // ---- the item scoring ----
    void ScoreEstimateItems(int estimateType, int estimateId);
    void BuildItemWastePercents(int estimateId);
    void BuildTradeWastePercents(int estimateId);
    void ScoreScopeUsage(int estimateId, int estimateType, double estimateTotal, int scope);
    std::vector<WastePercentItem> WasteItems;

    // Defines `table` as the detail table of that BType (2 to 15) and opens it empty.
    static void DefineDetailTable(orv::db::MemTable &table, int bType);

    // ---- engine state ----
    bool HasRepairsTable = false, HasAddonsTable = false, HasAreasTable = false, HasSubEstTable = false,
         HasHistoryTable = false;
    bool CreatedByConstructor = false;
    QString CurrentCostDatabaseDir;
    int TradeCount = -1, SubtradeCount = -1;
    bool MakeEstimateAudit = false, MakeStatistics = false, MakeScores = false;
    QString TempDir; // ends with "/"
    QString ClaimDir;

private:
    // One score row; fields left empty stay null.
    struct ScoreRow {
        ScoreRow(int type_, int categoryId_, int subCatId_, QString category_, bool detailed_, QString item_)
            : type(type_), categoryId(categoryId_), subCatId(subCatId_), category(std::move(category_)),
              detailed(detailed_), item(std::move(item_))
        {
        }
        int type = 0;
        int categoryId = 0;
        int subCatId = 0;
        QString category;
        bool detailed = false;
        QString item;
        std::optional<QString> location, name, detail, scoreParam;
        std::optional<double> value;
        std::optional<int> score;
    };
    void AddScore(const ScoreRow &row);
    // A row about one line item: its trimmed location and name.
    static ScoreRow ItemScore(int type, int categoryId, int subCatId, const QString &category, bool detailed,
                              const QString &item, const AuditItem &i);
    // A row with its parameter and points.
    void AddScored(ScoreRow row, const QString &param, int score);
    void AddScoreBand(ScoreRow row, const OptionalBand &band);
    // One statistics row; with a detail table (BType above 0) the table goes into BVal.
    void AddStat(const QString &stat, int code, const QString &value, int bType = 0,
                 orv::db::MemTable *detail = nullptr);
    void AddAmountStats(const char *const labels[4], const double amounts[4]);
    void SetAudit(const char *field, const QVariant &value);
    bool AuditPending() const;
    double EstimateRCV() const;
    void SaveAuditFile(orv::db::MemTable &table, const QString &fileName);
    void CloseChosenTables();

    std::vector<AuditItem> m_items;
    int m_itemsOf = 0;
    bool m_itemsLoaded = false;
};

} // namespace orv::audit
