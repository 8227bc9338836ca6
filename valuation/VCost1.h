#pragma once
// The valuation cost engine: prices one building valuation (a claim document of type 6)
// from a yearly cost-data set. It finds the year's folder in the data root, opens the
// read-only cost tables there, attaches to the claim's valuation tables (components,
// additions and built-ins, floors) and answers what the valuation screens and reports ask:
// the valuation's inputs, the strategy of its building type, the location factor, the
// depreciation, the base cost per square foot, the component rows, the additions and
// built-ins, the totals and the trade breakdown. When it is destroyed it writes the totals
// back into the valuation record and into the valuation lines of the claim's estimates.
//
// The valuation record is the current row of the shared ValueTable; the engine never moves
// it. Every user re-points the one shared engine before use: Reset, SetDatabaseName,
// SetDatabasekey. Whoever finds no engine creates it and frees it when done; a user that
// did not create it never frees it (see VCostEngineUse).

#include <QObject>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace orv::db {
class Table;
class Field;
}

// The nine strategy names that the descriptive texts know, in this order; the last is empty.
inline constexpr const char *AddonStrategyNames[9] = {"% of Main",   "Factor", "Unit Area",
                                                      "Quality Area", "Sq. Ft. Area", "Each",
                                                      "MF Bathroom", "Elevator", ""};

// The standard components take the cost data's numbers, below this; user components are
// numbered from kFirstUserComponent upward.
inline constexpr int kLastStandardComponent = 16000;
inline constexpr int kFirstUserComponent = 16001;

class TVCostForm1 : public QObject {
    Q_OBJECT
public:
    explicit TVCostForm1(QObject *parent = nullptr);
    // Writes the totals back when cost data is present and the engine was attached.
    ~TVCostForm1() override;

    // ---- set-up and state
    void Reset();
    void SetDatabaseName(const QString &folder);
    void SetDatabasekey(int key);
    QString GetDataYear() const;
    void ClearLimitWarnings();
    bool HasZipModFactors() const;
    const QString &DataPath() const { return m_dataPath; }
    const QString &DatabaseName() const { return m_databaseName; }
    int DatabaseKey() const { return m_databaseKey; }
    bool CostDataPresent() const { return m_costDataPresent; }
    bool WallHeight2Present() const { return m_wallHeight2Present; }
    bool TradeTablesPresent() const { return m_tradeTablesPresent; }
    // The quality level of a text: its decimal digits read as one number, divided by ten
    // once when above 9; `defaultLevel` when it has no digit.
    static int GetQualityLevel(const QString &text, int defaultLevel);

    // ---- the valuation record
    int GetCategoryIndex() const;
    int GetTypeIndex() const;
    int GetClassIndex() const;
    double GetArea() const;
    double GetUnits() const;
    QString GetTheState() const;
    QString GetLocationFactorCity() const;
    int GetFloors() const;
    double GetStoryHeight() const;
    int GetEconomicAge() const;
    double GetDepreciationPercent() const;
    bool GetBuildingOutsideMetro() const;
    bool GetBuildingIsRepetitive() const;
    bool GetSubtractBasementCost() const;

    // ---- strategy and floors
    bool GetAreaIsPerUnit() const;
    bool GetUseUpperFloorTable() const;
    double GetSecondFloorPct() const;
    double GetThirdFloorPct() const;
    double GetUpperFloorPct() const;
    double GetBaseWallHeight() const;
    double GetOutsideMetroRatio() const;
    double GetRepetitiveRatio() const;
    double GetFloorNArea(int n) const;
    double GetFirstFloorArea() const { return GetFloorNArea(1); }
    double GetBuildingSlabArea() const;
    double GetSlabSqFtRatio() const;
    bool GetBuildingSlabDeduct() const;
    double GetLocationFactor();
    void UpdateDepreciation();

    // ---- base cost per square foot
    double GetBaseSqFtCost(double quality);
    double GetBaseCost(double quality);
    // `table` is one of the cost grids (STRUCOST.DB, STRUCOS2.DB, STWALHT2.DB); floor 0
    // is the whole building.
    double InterpolateCost(const QString &table, int floor, double area, double quality);
    double BaseCostUsingUpperFloorTable(double quality);
    double BaseCostUsingUpperFloorFactors(double quality);
    double WallCost(double baseCost);
    double FloorNWallCost(int floor, double heightDifference);
    double FloorWallHeight2Cost(int floor);

    // ---- components
    void CreateNewValuation(int qualityIndex, bool defaultTexts);
    void AddComponent(const QString &name, const QString &description, double cost);
    void DeleteComponentByIndex(int componentIndex);
    void UpdateComponents();
    int SetComponentAdjFactByPos(int pos, double factor);
    int GetComponentCount();
    int GetComponentRowCount();
    QString GetComponentNameByPos(int pos);
    QString GetComponentTextByPos(int pos);
    double GetComponentCostByPos(int pos);
    QString GetComponentCostTextByPos(int pos);
    double GetComponentAdjFactorByPos(int pos);
    bool GetComponentCostIsOverrideByPos(int pos);
    double GetComponentQualCost(int pos, double quality);
    QString GetComponentQualCostText(int pos, double quality);
    void StructValueTableByPos(int pos);
    QString GetComponentNameByIndex(int componentIndex);
    double GetComponentCostByIndex(int componentIndex);
    bool GetComponentCostIsOverrideByIndex(int componentIndex);
    void SeekStructValueTable(int componentIndex);
    double GetComponentSubtotal();
    double GetWeightedQuality();
    int GetWeightedQualityIndex();
    int GetNextComponentIndex();
    // The extra row (1 foundation, 2 slab, 3 adjustment) at a position after the
    // component rows; 0 when there is none.
    int ExtraFromPos(int pos);

    // ---- additions (kind 1) and built-ins (kind 2)
    static int GetStrategyIndex(const QString &name);
    void SetUserAddonFilter(int kind);
    int GetAddonBuiltinCount(int kind);
    void SeekAddonTable(int n);
    QString GetAddonBuiltinText(int kind, int n);
    QString GetAddonBuiltinExpandedText(int kind, int n);
    double GetAddonBuiltinCost(int kind, int n);
    double GetAddonBuiltinQuantity(int kind, int n);
    double GetAddonBuiltinUnitCost(int kind, int n);
    bool GetAddonBuiltinCostIsOverride(int kind, int n);
    double GetAddonBuiltinTotal(int kind);
    void UpdateAddonBuiltinCost(int kind);
    void UpdateAddonCost() { UpdateAddonBuiltinCost(1); }
    void UpdateBuiltinCost() { UpdateAddonBuiltinCost(2); }
    double InterpolateData(int group, int item, double x, double y, bool clampFirst, bool clampSecond);
    int GetInitialDimension(const QString &keyword);

    int GetAddonCount() { return GetAddonBuiltinCount(1); }
    int GetBuiltinCount() { return GetAddonBuiltinCount(2); }
    QString GetAddonText(int n) { return GetAddonBuiltinText(1, n); }
    QString GetBuiltinText(int n) { return GetAddonBuiltinText(2, n); }
    QString GetAddonExpandedText(int n) { return GetAddonBuiltinExpandedText(1, n); }
    QString GetBuiltinExpandedText(int n) { return GetAddonBuiltinExpandedText(2, n); }
    double GetAddonCost(int n) { return GetAddonBuiltinCost(1, n); }
    double GetBuiltinCost(int n) { return GetAddonBuiltinCost(2, n); }
    QString GetAddonCostText(int n);
    QString GetBuiltinCostText(int n);
    double GetAddonQuantity(int n) { return GetAddonBuiltinQuantity(1, n); }
    double GetBuiltinQuantity(int n) { return GetAddonBuiltinQuantity(2, n); }
    double GetAddonUnitCost(int n) { return GetAddonBuiltinUnitCost(1, n); }
    double GetBuiltinUnitCost(int n) { return GetAddonBuiltinUnitCost(2, n); }
    bool GetAddonCostIsOverride(int n) { return GetAddonBuiltinCostIsOverride(1, n); }
    bool GetBuiltinCostIsOverride(int n) { return GetAddonBuiltinCostIsOverride(2, n); }

    // ---- totals
    int UpdateAll();
    double GetTotalComponentCost();
    QString GetTotalComponentCostText();
    double GetTotalComponentCostPerSqFt();
    QString GetTotalComponentCostPerSqFtText();
    double GetTotalAddonCost();
    QString GetTotalAddonCostText();
    double GetTotalAddonCostPerSqFt();
    double GetTotalBuiltinCost();
    QString GetTotalBuiltinCostText();
    double GetTotalBuiltinCostPerSqFt();
    double GetReplacementCost();
    QString GetReplacementCostText();
    double GetReplacementCostPerSqFt();
    QString GetReplacementCostPerSqFtText();
    double GetDepreciationAmount();
    QString GetDepreciationAmountText();
    double GetDepreciatedValue();
    QString GetDepreciatedValueText();
    double GetDepreciatedValuePerSqFt();
    QString GetDepreciatedValuePerSqFtText();

    // ---- trade breakdown (no handler of its own: failures reach the caller)
    int OpenTradeBreakdown();
    bool HasTradeBreakdown() { return OpenTradeBreakdown() > 0; }
    QString GetTradeDescription(int n);
    QString GetTradeSpecifierText(int n);
    QString GetTradeCostText(int n);

    // While a scope lives, the valuation's component rows and addition rows are read once:
    // for a caller that reads many rows in a row (a page filling its rows, a report its work
    // tables) and writes none meanwhile through another table. What the engine writes itself
    // is read afresh.
    class RowReadScope {
    public:
        explicit RowReadScope(TVCostForm1 &engine);
        ~RowReadScope();
        RowReadScope(const RowReadScope &) = delete;
        RowReadScope &operator=(const RowReadScope &) = delete;

    private:
        TVCostForm1 &m_engine;
    };

    // The claim's component and addition tables, for screens that show them in grids.
    orv::db::Table *StructValueTable() const { return m_struValu.get(); }
    orv::db::Table *AddonTable() const { return m_addon.get(); }

private:
    struct GridRow {
        double area, quality, cost;
    };
    struct ComponentRow {
        int index = 0;
        QString name, text;
        double quality = 0, fraction = 0, cost = 0, overrideCost = 0, baseAdjustment = 0;
        QVariant qualityIndex; // null where the table has no such column
        bool useOverride = false;
        double costInForce() const { return useOverride ? overrideCost : cost; }
    };
    struct AddonRow {
        int group = -1, item = 0;
        QString description;
        double quantity = 0, dim1 = 0, dim2 = 0, calcCost = 0, overrideCost = 0, unitCost = 0, totalCost = 0;
        bool override = false;
    };
    struct ValueGridRow {
        double dim1, dim2, value;
    };

    // Runs an operation inside the engine's handler: a failure shows the unexpected-error
    // box naming "TVCostForm1." + `op` and goes on to the caller.
    template <typename F> auto guarded(const char *op, F &&f) -> decltype(f());

    orv::db::Field *valueField(const char *name) const;
    double valueNumber(const char *name) const;
    bool valueFlag(const char *name) const;
    bool valueOpen() const;
    bool attached() const;
    double strategyNumber(const char *name) const;
    bool strategyFlag(const char *name) const;
    bool strategyOpen() const;
    orv::db::Table &costTable(const QString &name) const;
    void openCostTables();
    void closeCostTables();
    void attach();
    void SeekValuationTables();
    void refreshDiagnosticView();
    double perUnitArea() const; // GetArea, times GetUnits when the area is per unit
    double divideByArea(double value);

    const std::vector<GridRow> &gridRows(const QString &table);
    const std::vector<GridRow> &wallRows();
    const std::vector<ValueGridRow> &valueGrid(int group, int item);
    std::vector<double> floorAreas() const;
    void limitWarning(int floor, double area, double minArea, double maxArea, double quality, bool areaOut,
                      bool qualityOut);

    std::vector<ComponentRow> componentRows();
    std::vector<ComponentRow> readComponentRows();
    void forgetRowsRead();
    // Marks an operation that writes rows: nothing read before or during it is kept.
    struct RowsWritten {
        explicit RowsWritten(TVCostForm1 &engine);
        ~RowsWritten();
        RowsWritten(const RowsWritten &) = delete;
        RowsWritten &operator=(const RowsWritten &) = delete;
        TVCostForm1 &m_engine;
    };
    ComponentRow componentAt(int pos);
    double extraCost(int extra, double subtotal);
    std::vector<AddonRow> addonRows(int kind);
    std::vector<AddonRow> readAddonRows(); // of the addition table's filter
    AddonRow addonAt(int kind, int n); // fails past the last row
    void writeComponentRow(const ComponentRow &row);
    std::optional<double> costRatio(int component, int qualityIndex);
    QString strategyOfItem(int group, int item, QString *factorText = nullptr);

    QString m_databaseName;
    int m_databaseKey = -1;
    QString m_dataPath;
    QString m_dataYear; // the directory name cut to four characters
    bool m_costDataPresent = false;
    bool m_wallHeight2Present = false;
    bool m_tradeTablesPresent = false;
    bool m_lastLookupOutOfRange = false;
    bool m_lastDimensionOutOfRange = false;
    bool m_limitWarningShown = false;
    QString m_addonFilter;
    QString m_componentText;

    std::map<QString, std::unique_ptr<orv::db::Table>> m_cost; // by upper-cased file name
    std::unique_ptr<orv::db::Table> m_struValu, m_addon, m_floor;
    // The cost tables are read-only while the engine has them open: what it read of them
    // is kept until the next Reset.
    std::map<std::tuple<QString, int, int, int>, std::vector<GridRow>> m_gridCache;
    std::map<std::pair<int, int>, std::vector<GridRow>> m_wallCache;
    std::map<std::pair<int, int>, std::vector<ValueGridRow>> m_valueGridCache;
    std::map<std::tuple<int, int, int, int>, std::optional<double>> m_ratioCache;
    int m_tradeIndex = -1;
    bool m_quietHandlers = false; // while the diagnostic figures are evaluated
    double m_quality = 0; // of the GetBaseSqFtCost call that runs the floor steps
    int m_rowReadScopes = 0;
    // Rows read while an operation writes them are never kept: the operation reads its own
    // writes back, even under a read scope.
    int m_rowsWriting = 0;
    bool keepsRowsRead() const { return m_rowReadScopes > 0 && m_rowsWriting == 0; }
    std::optional<std::vector<ComponentRow>> m_componentRowsRead;
    std::map<int, std::vector<AddonRow>> m_addonRowsRead;
};

// The shared engine; null while nobody uses one.
extern TVCostForm1 *VCostForm1;

// Uses the shared engine for a scope: creates it when there is none and frees it at the
// end only when it created it.
class VCostEngineUse {
public:
    VCostEngineUse();
    ~VCostEngineUse();
    VCostEngineUse(const VCostEngineUse &) = delete;
    VCostEngineUse &operator=(const VCostEngineUse &) = delete;
    TVCostForm1 *operator->() const { return VCostForm1; }
    TVCostForm1 &operator*() const { return *VCostForm1; }
    bool created() const { return m_created; }
    // Frees the engine now when this use created it (its write-back runs then).
    void release();

private:
    bool m_created = false;
};
