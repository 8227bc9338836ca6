#pragma once
// The money totals of an estimate: bucket sets split by cost kind and by whether the
// depreciation is recoverable, with a trade x subtrade matrix of the same buckets, summed
// from the line items of each area and up the estimate's area tree. The scope sheet keeps
// them current line item by line item; the total pages, overhead and profit, sales tax and
// the reports read them by cost kind, by trade or by cell.
#include <QString>
#include <QTreeWidget>

#include "platform/db/TableOps.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace orv::db {
class DataSet;
class Field;
class Table;
} // namespace orv::db

// Cost kinds of every getter and setter; any other code reads as 0 and is ignored by the
// setters.
enum CostKind : int {
    ckAll = 0, // the sum of the three
    ckLabor = 1,
    ckMaterial = 2,
    ckEquipment = 3,
};

// One bucket set.
class TKVWBaseTotals {
public:
    // Sets every bucket to 0.
    void Clear();
    void Add(const TKVWBaseTotals &other);
    void Subtract(const TKVWBaseTotals &other);

    double GetRCV(int kind) const;
    double GetNonRecDep(int kind) const;
    double GetRecDep(int kind) const;
    // Kind 0 puts the value into material and sets labor and equipment to 0.
    void SetRCV(int kind, double value);
    void SetNonRecDep(int kind, double value);
    void SetRecDep(int kind, double value);
    double GetTotalDep(int kind) const;
    double GetACV(int kind) const; // RCV - total depreciation
    double GetDTIDiff() const { return m_dtiDiff; }
    void SetDTIDiff(double value) { m_dtiDiff = value; }

    double Payment = 0;
    double Salvage = 0;
    double Hours = 0;
    // Line sales tax: amount, recoverable and non-recoverable tax depreciation, tax ACV.
    double STAmount = 0;
    double STRDep = 0;
    double STNRDep = 0;
    double STACV = 0;

private:
    // [kind - 1] for labor, material, equipment.
    struct Kind {
        double rcv = 0, nonRec = 0, rec = 0;
    };
    static int slot(int kind) { return kind == ckLabor ? 0 : kind == ckMaterial ? 1 : 2; }
    std::array<Kind, 3> m_kinds;
    double m_dtiDiff = 0; // how far DTI items' list price exceeds their material cost
};

// A bucket set with the trade x subtrade matrix: a cell exists exactly when a line item of
// that trade and subtrade was added.
class TKVWTotals : public TKVWBaseTotals {
public:
    static constexpr int kTrades = 25; // trades and subtrades 0..24

    TKVWTotals() = default;
    TKVWTotals(const TKVWTotals &) = delete;
    TKVWTotals &operator=(const TKVWTotals &) = delete;

    // Frees the used cells and zeroes the buckets; the highest trade and subtrade stay.
    void Clear();
    // Adds the other's buckets and each of its used cells into the same cell here.
    void AddTotals(const TKVWTotals &other);
    // The current line item of `lineItems` (a Repairs.db dataset); nothing when it is
    // closed. A trade or subtrade outside 0..24 is reported and changes the buckets only.
    void AddLineItem(orv::db::DataSet *lineItems);
    void AddMoldLineItem(orv::db::DataSet *lineItems); // the mold copies of the values
    // Subtracts the line item's ordinary values; a cell left holding nothing is freed.
    void SubtractLineItem(orv::db::DataSet *lineItems);

    bool CellUsed(int trade, int subtrade) const;
    double GetCellRCV(int kind, int trade, int subtrade) const;
    double GetCellTotalDep(int kind, int trade, int subtrade) const;
    double GetCellNonRecDep(int kind, int trade, int subtrade) const;
    double GetCellRecDep(int kind, int trade, int subtrade) const;
    double GetCellACV(int kind, int trade, int subtrade) const;
    double GetTradeRCV(int kind, int trade) const;
    double GetTradeTotalDep(int kind, int trade) const;
    double GetTradeNonRecDep(int kind, int trade) const;
    double GetTradeRecDep(int kind, int trade) const;
    double GetTradeACV(int kind, int trade) const;
    // Trades with a trade RCV other than exactly 0, and the highest of them (0 for none).
    int CountTradesWithRCV() const;
    int GetLastTradeWithRCV() const;
    // -1 while no cell was ever made.
    int HighestTrade() const { return m_highTrade; }
    int HighestSubtrade() const { return m_highSubtrade; }

    // The same as the public routines with the line item's fields already found: loading
    // many rows of one dataset finds them once.
    struct LineItemFields;
    void addLineItem(const LineItemFields &row, bool mold);
    void subtractLineItem(const LineItemFields &row);

    // A line item's buckets as read from its row (its ordinary values or their mold
    // copies), kept to be added later exactly as addLineItem adds the row.
    struct ReadLineItem {
        TKVWBaseTotals buckets;
        int trade = 0, subtrade = 0;
        QString name; // read only when the trade or subtrade is outside the matrix
    };
    static ReadLineItem readLineItem(const LineItemFields &row, bool mold);
    void addLineItem(const ReadLineItem &item);

private:
    const TKVWBaseTotals *cell(int trade, int subtrade) const;
    TKVWBaseTotals *makeCell(int trade, int subtrade);
    template <typename Get> double tradeSum(int trade, Get get) const;

    std::array<std::array<std::unique_ptr<TKVWBaseTotals>, kTrades>, kTrades> m_cells;
    int m_highTrade = -1;
    int m_highSubtrade = -1;
};

// The fields of a Repairs.db dataset that the totals read; a field the layout lacks reads
// as 0.
struct TKVWTotals::LineItemFields {
    explicit LineItemFields(orv::db::DataSet *lineItems);
    struct Values {
        orv::db::Field *matRcv, *labRcv, *equipRcv, *matDep, *labDep, *equipDep;
        orv::db::Field *stAmount, *stRDep, *stNRDep, *stACV;
    };
    Values plain, mold;
    orv::db::Field *recoverable, *payment, *salvage, *hours;
    orv::db::Field *isDTI, *quantity, *msrp, *ucMaterial;
    orv::db::Field *trade, *subtrade, *name;
};

class TKVWEstimate;

// A read-only view of the totals of all items minus those of the mold items.
class TKVWNonMoldTotals {
public:
    TKVWNonMoldTotals(const TKVWTotals *all, const TKVWTotals *mold) : m_all(all), m_mold(mold) {}
    double GetRCV(int kind) const;
    double GetRecDep(int kind) const;
    double GetNonRecDep(int kind) const;
    double GetACV(int kind) const;

private:
    const TKVWTotals *m_all;
    const TKVWTotals *m_mold;
};

// What an area's totals load from its line items.
enum TMoldMode : int {
    mmAll = 0,  // the ordinary values
    mmMold = 1, // the mold copies
    // any other value: nothing is loaded (estimate totals: kept in memory only)
};

// Area kinds.
enum TAreaKind : int { akArea = 0, akGroup = 1, akRoof = 2, akElevation = 3 };

// The totals of one area, loaded from its line items; a group's are its children's.
class TKVWAreaTotals : public TKVWTotals {
public:
    TKVWAreaTotals(int areaId, int areaKind, int moldMode = mmAll)
        : AreaID(areaId), AreaKind(areaKind), MoldMode(moldMode)
    {
    }
    // Reloads from the claim folder's Repairs.db (read-only, on "UserOrder"). True also when
    // the file does not exist (the totals are then unchanged); false on any failure.
    bool Load(const QString &claimFolder);
    // Clears the totals and adds the rows of `repairs` (open on "UserOrder") whose area is
    // this one; false on any failure.
    bool LoadFromRepairs(orv::db::DataSet *repairs);
    // The same without catching: a failure goes to the caller.
    void loadFromRepairs(orv::db::DataSet *repairs, const LineItemFields &fields);
    // Clears the totals and adds `rows` (this area's line items read in user order).
    void loadFromRows(const std::vector<ReadLineItem> &rows);

    int AreaID;   // UniqueTransaction in Areas.db
    int AreaKind; // TAreaKind
    int MoldMode; // TMoldMode

private:
    // Clears the totals and adds the rows of `rows` from the current one to the last.
    void addRows(orv::db::DataSet *rows, const LineItemFields &fields);
};

// The estimate's area tree: nodes numbered 1..NodeCount() in the order they were added,
// each with the area's description and its owned totals. It is built hidden; the area
// tree screen borrows it to show it.
class TAreaTree : public QTreeWidget {
public:
    explicit TAreaTree(QWidget *parent = nullptr);
    ~TAreaTree() override;

    int NodeCount() const { return int(m_nodes.size()); }
    // Adds a node as the last child of node `parent` (0 = top level); returns its number.
    // The tree owns `totals`.
    int AddChild(int parent, const QString &text, std::unique_ptr<TKVWAreaTotals> totals);
    // Frees every node and its totals.
    void ClearNodes();
    TKVWAreaTotals *Data(int node) const; // null outside 1..NodeCount()
    QString Text(int node) const;
    int Level(int node) const;  // 1 for a top-level node, 0 outside the tree
    int Parent(int node) const; // 0 for a top-level node
    int FirstChild(int node) const; // node 0: the first top-level node; 0 when none
    int NextChild(int node) const;  // the next node under the same parent; 0 when none
    int Selected() const;           // 0 when none
    void SetSelected(int node);

    // Node numbers are positions in the tree's depth-first order: every change of the
    // tree's shape numbers the nodes anew.
    // Deletes the node with everything below it and frees their totals.
    void DeleteNode(int node);
    // Moves the node with its subtree: before node `before` (under that node's parent), or
    // with `before` 0 as the last child of `parent`. Moving a node into its own subtree
    // changes nothing. Returns the node's new number.
    int MoveNode(int node, int parent, int before);
    void SetText(int node, const QString &text);
    int ChildCount(int node) const;
    // The node whose subtree ends last: itself when it has no children.
    int LastInSubtree(int node) const;
    bool IsInSubtree(int node, int root) const; // node is root or below it
    QTreeWidgetItem *Item(int node) const;      // null outside 1..NodeCount()
    int NodeOf(const QTreeWidgetItem *item) const { return numberOf(item); }

private:
    void renumber();
    int numberOf(const QTreeWidgetItem *item) const;
    std::vector<QTreeWidgetItem *> m_nodes;
    std::vector<std::unique_ptr<TKVWAreaTotals>> m_totals;
};

// The totals of one estimate: its area tree summed bottom-up and written into its
// Estimate.db row (or, for the mold part, into the claim's SubEst.db).
class TKVWEstimate : public TKVWTotals {
public:
    // Takes the estimate from the current row of `estimate` and builds it from the
    // dataset's claim folder; a closed dataset gives empty totals and no area tree.
    explicit TKVWEstimate(orv::db::Table *estimate, int moldMode = mmAll);
    ~TKVWEstimate();

    // Rebuilds the area tree from the claim folder's Areas.db and Repairs.db, then
    // Retotal.
    void Build(const QString &claimFolder);
    // Re-sums the tree (groups from their children) and writes the totals. With
    // `leaveRowInEdit`, an estimate row this puts into edit is left in edit for the caller
    // to post (RetotalCurrentEstimate writes it once with the estimate-level money).
    void Retotal(bool leaveRowInEdit = false);
    // The totals of the first node of the area; null when no node carries it.
    TKVWAreaTotals *FindArea(int areaId) const;

    TAreaTree *Tree() const { return m_tree; }
    orv::db::Table *EstimateDataSet() const { return m_dataSet; }
    // Numbers the builds of this process: a later build has a higher number.
    quint64 BuildNumber() const { return m_build; }

    QString Description;
    int EstimateID = 0;
    int EstimateType = 0;
    int MoldMode;

private:
    void sumGroup(int node);
    void writeEstimateRow(bool leaveInEdit);
    void writeMoldRow();

    orv::db::Table *m_dataSet;
    TAreaTree *m_tree;
    quint64 m_build = 0;
};

// The stored versions of the files that an estimate's totals are built from (the claim
// folder's Areas.db and Repairs.db), taken before a build: while the files are found as
// taken, totals built since still hold.
class TKVWEstimateSources {
public:
    explicit TKVWEstimateSources(const QString &claimFolder);
    bool unchanged() const { return TKVWEstimateSources(m_folder).m_versions == m_versions; }

private:
    QString m_folder;
    std::array<std::optional<orv::db::TableFileVersion>, 2> m_versions;
};

// The estimate being edited or printed; made and freed by the screens that open one.
extern TKVWEstimate *CurrentEstimate;
// Frees CurrentEstimate and makes it anew on the current row of `estimate`.
void ReplaceCurrentEstimate(orv::db::Table *estimate);
// The same, unless CurrentEstimate is still build `build` of this row's estimate and the
// files were found as `sources` took them before that build: its totals are then only
// summed and written again, as a build ends. Gives whether they were kept.
bool RenewCurrentEstimate(orv::db::Table *estimate, quint64 build, const TKVWEstimateSources &sources);
