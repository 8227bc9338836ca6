#pragma once
// The selected cost database and GMT loaded into memory: every catalogue row of Reps.db
// becomes a TDBRepair node in a plain tree under one root (whose data is the TDBHeader),
// and a flat list holds the nodes in load order. The scope sheet picks, shows and marks
// items from it; new line items take their prices through the node's getters, which read
// the GMT's Items.db and Crews.db. A search index (dbsearch.db) is rebuilt beside the
// database when it is missing or older than Reps.db.
#include "foundation/Counters.h"

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace orv::db {
class DataSet;
class Table;
using Record = std::vector<QVariant>;
} // namespace orv::db

// Line-item numbers (kCustomItemBase, kSplitItemBase): below the first a cost-database
// item, from it up to the second a custom item (not in the tree), above the second a split
// item whose database item is its OrigUnique.
// Scope 10 in an item's scope set marks an item with at least one scope; 11 asks
// GetScopeItemCaption for the caption without a scope word.
inline constexpr int kAnyScope = 10;
inline constexpr int kNoScopeWord = 11;

// One loaded catalogue row.
class TDBRepair {
public:
    QString Name; // at most 30 characters
    quint8 UOM = 0;
    quint16 Scopes = 0; // bit n = scope n; scope 10 added when any other is set
    qint32 FloodID = 0; // > 0: the item has replacement details
    qint32 Level = 0;   // 1..3
    qint32 Parent = 0;
    // Bit 0: captions carry the level-1 name; bit 7: a level-3 caption carries its level-2
    // name; bit 8: read by the scope sheet.
    quint16 Options = 0;
    qint32 Unique = 0;
    double Order = 0;
    // Use counters of the current area by scope (Usage[1]..Usage[10]; [0] unused).
    std::array<qint32, 11> Usage = {};
    qint32 UsageTotal = 0;
    bool ForEstimating = false;
    qint32 GSpecID = 0;
    QString Title; // Name when the row has no title
    qint32 TreeIndex = 0; // the node's index in CostDbOutline

    bool HasScope(int scope) const { return scope >= 0 && scope < 16 && (Scopes & (1u << scope)) != 0; }

    void ResetUsage();
    void AddUsage(int scope);
    void RemoveUsage(int scope);
    // Refills the node from the current row of CostRepsTable, its scopes from the item's
    // Items.db rows; the usage counters are zeroed; TreeIndex and ForEstimating stay.
    void ReloadFromReps();

    // The GMT's values of this item for one scope (1..9); the fall-back when the scope is
    // out of range or Items.db has no such row.
    QString GetBook(int scope) const;  // ""
    QString GetMake(int scope) const;  // ""
    QString GetModel(int scope) const; // ""
    int GetFloodID(int scope) const;   // 0
    int GetTrade(int scope) const;     // 1
    int GetSubtrade(int scope) const;  // 1
    QString GetCrew(int scope) const;  // "", else at most 8 characters
    double GetUMH(int scope) const;    // 0
    double GetWaste(int scope) const;  // 0
    bool IsRecoverable(int scope) const; // True
    // Unit costs with the open estimate's location factors (1 without an open estimate);
    // the ...At variants take the factors as fractions (1 = 100 percent). 0 as fall-back.
    double GetMaterialCost(int scope) const;
    double GetEquipmentCost(int scope) const;
    double GetLaborCost(int scope) const;
    double GetUnitCost(int scope) const;
    double GetMaterialCostAt(int scope, double factor) const;
    double GetEquipmentCostAt(int scope, double factor) const;
    double GetLaborCostAt(int scope, double factor) const;
    double GetUnitCostAt(int scope, double materialFactor, double equipmentFactor, double laborFactor) const;
};

// The data of the root node.
class TDBHeader {
public:
    qint32 Level1Count = 0;
    double HighestOrder = 0;
    double LowestOrder = 0;
    qint32 HighestUnique = 0;
    QString DatabaseKind; // "BUILDING" or "CONTENTS"
    QString DatabaseName;
    QString GMTName;
};

// The tree of the loaded database. Indexes count from 1 in depth-first order (parents
// before their children); index 1 is the root. Outline levels: 1 the root, 2..4 the
// catalogue levels 1..3. The tree owns the header and every node.
class TCostDbOutline {
public:
    TCostDbOutline();
    ~TCostDbOutline();
    TCostDbOutline(const TCostDbOutline &) = delete;
    TCostDbOutline &operator=(const TCostDbOutline &) = delete;

    int ItemCount() const { return int(m_nodes.size()); }
    bool IsValidIndex(int index) const { return index >= 1 && index <= ItemCount(); }
    QString Text(int index) const;      // the root's caption, a node's Name
    int Level(int index) const;         // 0 outside the tree
    int ParentIndex(int index) const;   // 0 for the root and outside the tree
    int ChildCount(int index) const;    // direct children
    int FirstChild(int index) const;    // 0 when none
    int NextSibling(int index) const;   // 0 when none
    TDBRepair *Repair(int index) const; // null for the root and outside the tree
    TDBHeader *Header() const { return m_header.get(); }

    // Frees everything.
    void Clear();
    // Makes the root (the tree must be empty); returns 1.
    int SetRoot(const QString &caption, std::unique_ptr<TDBHeader> header);
    // Adds `node` as the last child of `parent` and returns its index; later nodes move
    // down one place (their TreeIndex follows).
    int AddChild(int parent, std::unique_ptr<TDBRepair> node);
    // Takes a node without children out of the tree and returns it.
    std::unique_ptr<TDBRepair> TakeLeaf(int index);

    // Structure edits of the line-item editor. Each keeps every node's TreeIndex right.
    // The node and everything below it.
    int SubtreeSize(int index) const;
    // Inserts `node` just before `sibling` (not the root), at its level; returns its index.
    int InsertBefore(int sibling, std::unique_ptr<TDBRepair> node);
    // Moves the node at `from` with everything below it: before `target` at its level, or
    // as the last child of `target`. Returns the node's new index; 0 when the move cannot
    // be made (the root moved or a root sibling asked for, a target inside the moved rows).
    int MoveSubtree(int from, int target, bool asChild);
    // Takes the node (not the root) and everything below it out of the tree, in outline
    // order.
    std::vector<std::unique_ptr<TDBRepair>> TakeSubtree(int index);

private:
    struct Node {
        int parent = 0;
        int level = 0;
        int subtree = 1; // the node and everything below it
        int children = 0;
        std::unique_ptr<TDBRepair> repair;
    };
    void shiftFrom(int index, int by);
    // Parents, child counts, subtree sizes and TreeIndex again from the levels.
    void reindex();

    QString m_rootCaption;
    std::unique_ptr<TDBHeader> m_header;
    std::vector<Node> m_nodes; // m_nodes[i] has index i + 1
};

// Created by the estimating environment; the tree exists from LoadDatabase to the next
// ClearLoadedDb.
extern TCostDbOutline *CostDbOutline;
// Every loaded node in load order; LoadedDbCount is its size. Every item of the database
// is loaded, however many there are.
extern std::vector<TDBRepair *> LoadedDbItems;
extern int LoadedDbCount;
// The nodes that line items of the current area use (a node may appear more than once).
extern std::vector<TDBRepair *> MarkedDbItems;
// Reps.db, Items.db, Gspecs.db, Crews.db, Scopes.db of the selected database and GMT.
extern orv::db::Table *CostRepsTable;
extern orv::db::Table *CostItemsTable;
extern orv::db::Table *CostGSpecsTable;
extern orv::db::Table *CostCrewsTable;
extern orv::db::Table *CostScopesTable;
// Scope words and screen labels of scopes 1..9 ([0] unused), overwritten from Scopes.db at
// every load.
extern std::array<QString, 10> ScopeWords;
extern std::array<QString, 10> ScopeScreenLabels;

// Fills `tree` (whose root is set) with one node per row of `reps` (open) of catalogue
// level 1, 2 or 3, in table order, each under the last node of the level above, behind
// the "Loading Database..." wait form ("Loading <dbName> Cost Database", `gmtName` under
// the gauge); rows of other levels are skipped. `added` is called for every node that
// entered the tree; when it throws, the node is taken out again and "Corrupted Line Item
// [name]. Call <company>" is shown. Sets the counts and extremes of `header`.
void FillCostDbTree(TCostDbOutline &tree, orv::db::Table &reps, bool forEstimating, const QString &dbName,
                    const QString &gmtName, TDBHeader &header, const std::function<void(TDBRepair &)> &added);
// Loads the registry's selected database and GMT; nothing without a selection. Every
// caller passes true except the maker's line-item editing.
void LoadDatabase(bool forEstimating);
// Frees the tree, the list, the marks and the cut buffer, and closes the database tables.
void ClearLoadedDb();
// A node made after the load (an added or copied line item) joins the list; and nodes
// about to be freed leave the list, the marks and the look-up.
void AddLoadedDbItem(TDBRepair *node);
void ForgetLoadedDbItems(const std::vector<TDBRepair *> &nodes);
// The node of a catalogue item (a split item, above 200000, stands for its origUnique).
// `treeIndex` is tried first and corrected when the node is found elsewhere.
TDBRepair *FindDBRepair(int unique, int origUnique, int &treeIndex);
// Marks the item and scope of the current line item of `lineItems`; writes a corrected
// LastTreeIndex back to the row (message id 4081; a failure aborts silently).
void AddScopeToTree(orv::db::DataSet *lineItems);
// The same for every row of the present selection of `lineItems` that `take` accepts
// (given the row's Unique and the row), read in blocks; the rows whose cached tree index
// is wrong are given back, to be written by WriteTreeIndexes.
struct TMovedTreeIndex {
    int unique, area, scope, treeIndex;
};
std::vector<TMovedTreeIndex> AddScopesToTree(orv::db::DataSet *lineItems,
                                             const std::function<bool(int unique, const orv::db::Record &row)> &take);
// Writes corrected tree indexes into the line items (found by Unique, Area and Scope), in
// short batches (message id 4081; a failure aborts silently).
void WriteTreeIndexes(orv::db::DataSet *lineItems, const std::vector<TMovedTreeIndex> &moved);
void MarkDbItemScope(TDBRepair *node, int scope);
void UnmarkDbItemScope(TDBRepair *node, int scope);

// The crew's hourly rate with (CostPerManhour) or without (BaseCost) burden, as the open
// estimate's IncludeBurden asks; 0 for an unknown crew or without a loaded database.
double GetCrewRate(const QString &crew);
// The same rate with the open estimate's labor location factor, rounded to cents.
double GetFactoredCrewRate(const QString &crew);

// The display text of an item for a scope: the scope word for scopes 1..8, the name, and
// the parent and level-1 names as the item's options ask.
void GetScopeItemCaption(const TDBRepair *node, int scope, int treeIndex, QString &text);
