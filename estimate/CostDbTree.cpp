/*
 * Loads the selected cost database into an outline tree in memory, prices its items and counts how
 * often line items use them. LoadDatabase opens the tables, has FillCostDbTree turn Reps.db rows
 * into nodes, and registers the nodes in LoadedDbItems and a look-up by Unique. The outline owns
 * the nodes; the lists and the look-up hold bare pointers, so they must let go of a node before it
 * is freed. Cost getters read Items.db and Crews.db rows on demand, or kept copies while a
 * CostLookupMemo lives. Outline indexes start at 1 and follow tree order, so insertions shift
 * them.
 */
#include "estimate/CostDbTree.h"

#include "appcore/Edition.h"
#include "appcore/ProgInfo.h"
#include "estimate/CostLookupMemo.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/EstimatingUtilities.h"
#include "foundation/ClaimFiles.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/waitloaddb.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

TCostDbOutline *CostDbOutline = nullptr;
// Bare pointers to nodes the outline owns, in load order, with later additions at the end. A node
// has to leave through ForgetLoadedDbItems before it is freed.
std::vector<TDBRepair *> LoadedDbItems;
// Mirrors LoadedDbItems.size(). During a load it is set only once the whole tree is filled.
int LoadedDbCount = 0;
// Each recorded use adds an entry, so a node marked three times in a row stands here three times.
std::vector<TDBRepair *> MarkedDbItems;
// LoadDatabase closes this table again once the nodes are built; ReloadFromReps needs it open and
// on the node's row.
orv::db::Table *CostRepsTable = nullptr;
orv::db::Table *CostItemsTable = nullptr;
orv::db::Table *CostGSpecsTable = nullptr;
orv::db::Table *CostCrewsTable = nullptr;
orv::db::Table *CostScopesTable = nullptr;
std::array<QString, 10> ScopeWords = {
    QString(),           QStringLiteral("Remove"),     QStringLiteral("Replace"),
    QStringLiteral("R/R"), QStringLiteral("Repair"),   QStringLiteral("Re-install"),
    QStringLiteral("Clean"), QStringLiteral("Paint/Finish"), QStringLiteral("Min. Charge"),
    QStringLiteral("If Selected")};
// Copied from ScopeWords at start-up. This relies on the order of definition within one source
// file, so it must stay below ScopeWords.
std::array<QString, 10> ScopeScreenLabels = ScopeWords;

namespace {

// Message ids handed to the safe table operations: one for loading, one for clearing, one for
// writing tree indexes back to line items.
constexpr int kMsgLoad = 4083;
constexpr int kMsgClear = 4082;
constexpr int kMsgMark = 4081;
constexpr int kScopeTextLength = 20;
constexpr int kNameLength = 30;
constexpr int kCrewLength = 8;
// Reading Reps.db in blocks keeps the memory of one read small and lets the progress move.
constexpr int kReadBlock = 2000;

// Positions of the Reps.db fields read by position (from 0).
enum RepsField : int {
    rfOrder = 0,
    rfUnique = 1,
    rfLevel = 2,
    rfParent = 3,
    rfName = 4,
    rfUOM = 5,
    rfScopes = 6,
    rfFloodID = 7,
    rfOptions = 8,
    // Position 9 is not read, so the numbering jumps from 8 to 10.
    rfGSpecID = 10,
    rfTitle = 11,
};

// Fast look-up of the first node with a Unique, built with the list.
std::unordered_map<int, TDBRepair *> g_firstByUnique;

bool isOpen(const orv::db::Table *t)
{
    return t && t->active();
}

// Turns a bit set of scopes (bit n stands for scope n) into the set a node keeps. The any-scope
// bit joins only when some scope is present, so a heading without scopes stays 0. The contractor
// mask clears bits 4 to 9: scopes 1 and 4, 0x0012, lose bit 4 and keep bit 1.
quint16 scopeSet(int scopes)
{
    quint16 set = quint16(scopes);
    if (set != 0)
        set |= quint16(1u << kAnyScope);
    // The contractor edition prices only removal, replacement and R/R.
    if (CurrentEdition() == Edition::Contractor)
        set &= quint16(~0x03F0u);
    return set;
}

// Reads the row by field position, so the record must have the field order of Reps.db. Usage
// counters, TreeIndex and ForEstimating are not touched here; the callers look after them.
void fillFromRecord(TDBRepair &node, const orv::db::Record &r)
{
    node.Order = r[rfOrder].toDouble();
    node.Unique = r[rfUnique].toInt();
    node.Level = r[rfLevel].toInt();
    node.Parent = r[rfParent].toInt();
    node.Name = r[rfName].toString().left(kNameLength);
    node.UOM = quint8(r[rfUOM].toInt());
    node.Scopes = scopeSet(r[rfScopes].toInt());
    node.FloodID = r[rfFloodID].toInt();
    node.Options = quint16(r[rfOptions].toInt());
    node.GSpecID = r[rfGSpecID].toInt();
    node.Title = r[rfTitle].toString().left(kNameLength);
    if (node.Title.isEmpty())
        node.Title = node.Name;
}

// The open estimate's location factor as a fraction; 1 without an open estimate.
double locationFactor(const char *field)
{
    if (!isOpen(EstimateTable))
        return 1;
    // The field holds a percentage: 95 gives a factor of 0.95.
    return EstimateTable->fieldByName(QLatin1String(field))->asFloat() / 100;
}

// The kept look-ups of a CostLookupMemo: the item rows by item and scope (none where
// there is no row), and both rates of each crew asked for.
struct LookupMemo {
    // An empty optional records that the table has no such row, so a miss is remembered as well
    // and not searched again.
    std::unordered_map<qint64, std::optional<orv::db::Record>> items;
    QHash<QString, int> itemFields;
    QHash<QString, std::optional<std::pair<double, double>>> crews;
    std::map<QString, KeptLookupTable> tables;
};
LookupMemo *g_lookupMemo = nullptr;
int g_lookupMemoDepth = 0; // an inner memo shares the outer one's look-ups

// The crew's rates with and without burden; nothing for an unknown crew.
std::optional<std::pair<double, double>> crewRates(const QString &crew)
{
    if (g_lookupMemo) {
        const auto kept = g_lookupMemo->crews.constFind(crew);
        if (kept != g_lookupMemo->crews.constEnd())
            return kept.value();
    }
    std::optional<std::pair<double, double>> rates;
    if (CostCrewsTable->findKey({crew}))
        rates = std::make_pair(CostCrewsTable->fieldByName(QStringLiteral("CostPerManhour"))->asFloat(),
                               CostCrewsTable->fieldByName(QStringLiteral("BaseCost"))->asFloat());
    // Both rates are kept rather than the chosen one, so the burden setting of the open estimate
    // is still read on every call.
    if (g_lookupMemo)
        g_lookupMemo->crews.insert(crew, rates);
    return rates;
}

// The crew rate column the open estimate asks for; nothing for an unknown crew or without
// a loaded database.
std::optional<double> crewRate(const QString &crew)
{
    if (!CostDbOutline || !CostDbOutline->Header() || !isOpen(CostCrewsTable))
        return std::nullopt;
    if (crew.isEmpty())
        return std::nullopt;
    const std::optional<std::pair<double, double>> rates = crewRates(crew);
    if (!rates)
        return std::nullopt;
    // Without an open estimate the rate with burden is used.
    const bool burden = !isOpen(EstimateTable) ||
                        EstimateTable->fieldByName(QStringLiteral("IncludeBurden"))->asBoolean();
    return burden ? rates->first : rates->second;
}

// The result of SafeClose is not checked, so a table that reports a failed close does not keep the
// caller from closing the rest.
void closeQuietly(orv::db::Table *table, int msgId)
{
    if (isOpen(table))
        SafeClose(table, msgId);
}

} // namespace

// ---------------------------------------------------------------- TDBRepair

void TDBRepair::ResetUsage()
{
    Usage.fill(0);
    UsageTotal = 0;
}

void TDBRepair::AddUsage(int scope)
{
    if (scope < 1 || scope > kAnyScope)
        return;
    ++Usage[size_t(scope)];
    ++UsageTotal;
}

void TDBRepair::RemoveUsage(int scope)
{
    // A scope whose count is already 0 is left alone, so neither the count nor the total can go
    // negative.
    if (scope < 1 || scope > kAnyScope || Usage[size_t(scope)] <= 0)
        return;
    --Usage[size_t(scope)];
    if (UsageTotal > 0)
        --UsageTotal;
}

// Refills the node from the current row of CostRepsTable, which the caller must have opened and
// positioned. The usage counters start again from 0, and the scopes come from the item's actual
// Items.db rows instead of the Scopes field of Reps.db.
void TDBRepair::ReloadFromReps()
{
    ResetUsage();
    const orv::db::Record r = [] {
        orv::db::Record rec;
        for (int i = 0; i < CostRepsTable->fieldCount(); ++i)
            rec.push_back(CostRepsTable->field(i)->value());
        return rec;
    }();
    const qint32 keepIndex = TreeIndex;
    fillFromRecord(*this, r);
    TreeIndex = keepIndex;
    int scopes = 0;
    // The range limits the loop to this item's rows. It has to be cancelled afterwards, because
    // the table is shared with the cost look-ups of all other items.
    CostItemsTable->setRange({Unique}, {Unique});
    for (CostItemsTable->first(); !CostItemsTable->eof(); CostItemsTable->next()) {
        const int scope = CostItemsTable->fieldByName(QStringLiteral("Scope"))->asInteger();
        // The set has 16 bits, so other scope numbers are passed over. Scopes 1 and 3 give 0x000A
        // before scopeSet adds its bit.
        if (scope >= 0 && scope < 16)
            scopes |= 1 << scope;
    }
    CostItemsTable->cancelRange();
    Scopes = scopeSet(scopes);
}

namespace {

// The Items.db row of an item and scope: the table's current row, or under a memo the
// kept copy of it.
class ItemRow {
public:
    // Without a kept record the values come from the table's current row, so they must be read
    // before CostItemsTable moves. With one, the pointer stays good until the outermost memo ends.
    explicit ItemRow(bool found, const orv::db::Record *kept = nullptr) : m_found(found), m_kept(kept) {}
    explicit operator bool() const { return m_found; }
    QString text(const char *field) const { return m_kept ? kept(field).toString() : f(field)->asString(); }
    double number(const char *field) const { return m_kept ? kept(field).toDouble() : f(field)->asFloat(); }
    bool flag(const char *field) const { return m_kept ? kept(field).toBool() : f(field)->asBoolean(); }

private:
    static orv::db::Field *f(const char *field) { return CostItemsTable->fieldByName(QLatin1String(field)); }
    QVariant kept(const char *field) const
    {
        const int index = g_lookupMemo->itemFields.value(QLatin1String(field).toString().toLower(), -1);
        if (index < 0)
            return f(field)->value(); // a field the row lacks: the table names it in its error
        return (*m_kept)[size_t(index)];
    }
    bool m_found;
    const orv::db::Record *m_kept;
};

// Finds the row for scopes 1 to 9 only; another scope, a closed table or a missing row gives an
// ItemRow that tests false. Under a memo the table is searched once per item and scope, and the
// outcome is kept whether or not a row was found.
ItemRow findItemRow(const TDBRepair &node, int scope)
{
    if (scope < 1 || scope > 9 || !isOpen(CostItemsTable))
        return ItemRow(false);
    if (!g_lookupMemo)
        return ItemRow(CostItemsTable->findKey({node.Unique, scope}));
    // Scopes stay below 16, so item and scope never collide in the key: item 120 with scope 3
    // gives 120 * 16 + 3 = 1923.
    const qint64 key = qint64(node.Unique) * 16 + scope;
    auto kept = g_lookupMemo->items.find(key);
    if (kept == g_lookupMemo->items.end()) {
        std::optional<orv::db::Record> row;
        if (CostItemsTable->findKey({node.Unique, scope})) {
            // The field positions are the same for every row of the table, so they are noted once,
            // with the first row found. Names are lowercased to make the later look-up independent
            // of case.
            if (g_lookupMemo->itemFields.isEmpty())
                for (int i = 0; i < CostItemsTable->fieldCount(); ++i)
                    g_lookupMemo->itemFields.insert(CostItemsTable->field(i)->fieldName().toLower(), i);
            orv::db::Record rec;
            for (int i = 0; i < CostItemsTable->fieldCount(); ++i)
                rec.push_back(CostItemsTable->field(i)->value());
            row = std::move(rec);
        }
        kept = g_lookupMemo->items.emplace(key, std::move(row)).first;
    }
    return kept->second ? ItemRow(true, &*kept->second) : ItemRow(false);
}

QString itemText(const TDBRepair &node, int scope, const char *field)
{
    const ItemRow row = findItemRow(node, scope);
    return row ? row.text(field) : QString();
}

double itemFloat(const TDBRepair &node, int scope, const char *field, double fallback)
{
    const ItemRow row = findItemRow(node, scope);
    return row ? row.number(field) : fallback;
}

} // namespace

// Nested memos only raise the depth; the outermost one creates the store. Kept rows are not
// refreshed while it lives, so a memo should not span an edit of Items.db or Crews.db or a change
// of the loaded database.
CostLookupMemo::CostLookupMemo()
{
    if (g_lookupMemoDepth++ == 0)
        g_lookupMemo = new LookupMemo;
}

CostLookupMemo::~CostLookupMemo()
{
    if (--g_lookupMemoDepth == 0) {
        // A kept table that cannot close cleanly is dropped all the same.
        for (auto &entry : g_lookupMemo->tables) {
            KeptLookupTable &kept = entry.second;
            orv::IgnoringFailures([&kept] { kept.table.reset(); });
        }
        delete g_lookupMemo;
        g_lookupMemo = nullptr;
    }
}

// Returns the kept table for a key in any case, adding an empty entry when the key is new, or null
// when no memo is active. The pointer stays valid while other keys are added, because map entries
// do not move, and dies with the outermost memo.
KeptLookupTable *KeptMemoTable(const QString &key)
{
    return g_lookupMemo ? &g_lookupMemo->tables[key.toLower()] : nullptr;
}

QString TDBRepair::GetBook(int scope) const { return itemText(*this, scope, "Book"); }
QString TDBRepair::GetMake(int scope) const { return itemText(*this, scope, "Make"); }
QString TDBRepair::GetModel(int scope) const { return itemText(*this, scope, "Model"); }
int TDBRepair::GetFloodID(int scope) const { return int(itemFloat(*this, scope, "FloodID", 0)); }
// An item without a row for the scope falls under trade 1 and subtrade 1, not 0.
int TDBRepair::GetTrade(int scope) const { return int(itemFloat(*this, scope, "Trade", 1)); }
int TDBRepair::GetSubtrade(int scope) const { return int(itemFloat(*this, scope, "Subtrade", 1)); }
QString TDBRepair::GetCrew(int scope) const { return itemText(*this, scope, "Crew").left(kCrewLength); }
double TDBRepair::GetUMH(int scope) const { return itemFloat(*this, scope, "UMH", 0); }
double TDBRepair::GetWaste(int scope) const { return itemFloat(*this, scope, "Waste", 0); }

bool TDBRepair::IsRecoverable(int scope) const
{
    const ItemRow row = findItemRow(*this, scope);
    if (!row)
        return true;
    // This is the Options field of the Items.db row, not the node's own Options. Bit value 4 marks
    // the scope as recoverable, and a missing row counts as recoverable too.
    return (qint64(row.number("Options")) & 4) != 0;
}

double TDBRepair::GetMaterialCostAt(int scope, double factor) const
{
    const ItemRow row = findItemRow(*this, scope);
    if (!row)
        return 0;
    const double price = row.number("Material");
    // A fixed price ignores the location factor: 12.50 at factor 1.10 costs 13.75, or 12.50 when
    // FixMaterial is set.
    return row.flag("FixMaterial") ? RoundMoney(price) : RoundMoney(price * factor);
}

double TDBRepair::GetEquipmentCostAt(int scope, double factor) const
{
    const ItemRow row = findItemRow(*this, scope);
    if (!row)
        return 0;
    const double price = row.number("Equipment");
    return row.flag("FixEquipment") ? RoundMoney(price) : RoundMoney(price * factor);
}

double TDBRepair::GetLaborCostAt(int scope, double factor) const
{
    const ItemRow row = findItemRow(*this, scope);
    if (!row)
        return 0;
    const double umh = row.number("UMH");
    const bool fixed = row.flag("FixLabor");
    const double rate = GetCrewRate(row.text("Crew"));
    // The factored rate is rounded before it is multiplied by the hours, as GetFactoredCrewRate
    // rounds it, so the cost agrees with that rate. A rate of 40 at factor 0.9 becomes 36, and
    // 0.25 hours cost 9.00; fixed labor would cost 10.00. An unknown crew has rate 0 and so costs
    // nothing.
    return fixed ? RoundMoney(rate * umh) : RoundMoney(umh * RoundMoney(rate * factor));
}

double TDBRepair::GetUnitCostAt(int scope, double materialFactor, double equipmentFactor, double laborFactor) const
{
    // Adds the parts after each has been rounded, so the unit cost equals the sum of the three
    // costs obtained one by one. Each part finds the item row anew, which is where an active memo
    // saves searches.
    return GetMaterialCostAt(scope, materialFactor) + GetEquipmentCostAt(scope, equipmentFactor) +
           GetLaborCostAt(scope, laborFactor);
}

double TDBRepair::GetMaterialCost(int scope) const { return GetMaterialCostAt(scope, locationFactor("LFMaterial")); }
double TDBRepair::GetEquipmentCost(int scope) const { return GetEquipmentCostAt(scope, locationFactor("LFEquipment")); }
double TDBRepair::GetLaborCost(int scope) const { return GetLaborCostAt(scope, locationFactor("LFLabor")); }

double TDBRepair::GetUnitCost(int scope) const
{
    return GetUnitCostAt(scope, locationFactor("LFMaterial"), locationFactor("LFEquipment"),
                         locationFactor("LFLabor"));
}

// ---------------------------------------------------------------- TCostDbOutline

TCostDbOutline::TCostDbOutline() = default;
TCostDbOutline::~TCostDbOutline() = default;

QString TCostDbOutline::Text(int index) const
{
    // The root has a caption but no repair node, so Repair(1) is null and the caption must be
    // answered here.
    if (index == 1 && !m_nodes.empty())
        return m_rootCaption;
    const TDBRepair *r = Repair(index);
    return r ? r->Name : QString();
}

int TCostDbOutline::Level(int index) const
{
    return IsValidIndex(index) ? m_nodes[size_t(index - 1)].level : 0;
}

int TCostDbOutline::ParentIndex(int index) const
{
    return IsValidIndex(index) ? m_nodes[size_t(index - 1)].parent : 0;
}

int TCostDbOutline::ChildCount(int index) const
{
    return IsValidIndex(index) ? m_nodes[size_t(index - 1)].children : 0;
}

int TCostDbOutline::FirstChild(int index) const
{
    // Nodes are stored parent first, followed by its descendants, so a first child directly
    // follows its parent.
    return ChildCount(index) > 0 ? index + 1 : 0;
}

int TCostDbOutline::NextSibling(int index) const
{
    const int parent = ParentIndex(index);
    if (parent == 0)
        return 0;
    // Skipping the node's whole subtree lands on the next sibling, if that is still inside the
    // parent's subtree. Parent 4 with subtree size 5 covers 4 to 8: child 5 of size 2 leads to 7,
    // while child 7 of size 2 leads to 9, which is outside, so the result is 0.
    const int next = index + m_nodes[size_t(index - 1)].subtree;
    return next < parent + m_nodes[size_t(parent - 1)].subtree ? next : 0;
}

TDBRepair *TCostDbOutline::Repair(int index) const
{
    return IsValidIndex(index) ? m_nodes[size_t(index - 1)].repair.get() : nullptr;
}

// Destroys every node, so pointers to nodes or to the header are dead afterwards. ClearLoadedDb
// empties the global lists before it calls this.
void TCostDbOutline::Clear()
{
    m_nodes.clear();
    m_header.reset();
    m_rootCaption.clear();
}

int TCostDbOutline::SetRoot(const QString &caption, std::unique_ptr<TDBHeader> header)
{
    Clear();
    m_rootCaption = caption;
    m_header = std::move(header);
    // The root sits at level 1, so a catalogue item of level 1 normally stands at outline level 2.
    m_nodes.push_back(Node{0, 1, 1, 0, nullptr});
    return 1;
}

void TCostDbOutline::shiftFrom(int index, int by)
{
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        Node &n = m_nodes[i];
        if (n.parent >= index)
            n.parent += by;
        // The position itself gives the new TreeIndex, so the stored value need not have been
        // right before.
        if (int(i) + 1 >= index && n.repair)
            n.repair->TreeIndex = int(i) + 1;
    }
}

int TCostDbOutline::AddChild(int parent, std::unique_ptr<TDBRepair> node)
{
    if (!IsValidIndex(parent))
        throw orv::Exception(QStringLiteral("No outline item %1").arg(parent));
    // The new node goes behind the parent's last descendant: parent 4 with subtree size 3 covers 4
    // to 6, so the child gets index 7.
    const int index = parent + m_nodes[size_t(parent - 1)].subtree;
    const int level = m_nodes[size_t(parent - 1)].level + 1;
    node->TreeIndex = index;
    // Rows that arrive in tree order are appended, which skips the walk over the whole tree in
    // shiftFrom and keeps a large load fast.
    const bool atEnd = index == ItemCount() + 1;
    m_nodes.insert(m_nodes.begin() + (index - 1), Node{parent, level, 1, 0, std::move(node)});
    if (!atEnd)
        shiftFrom(index + 1, 1);
    ++m_nodes[size_t(parent - 1)].children;
    // Every ancestor up to the root grows by one, since subtree sizes include the node itself and
    // all its descendants.
    for (int p = parent; p != 0; p = m_nodes[size_t(p - 1)].parent)
        ++m_nodes[size_t(p - 1)].subtree;
    return index;
}

std::unique_ptr<TDBRepair> TCostDbOutline::TakeLeaf(int index)
{
    // Refuses the root and any node with children, as removing one of those alone would leave
    // descendants without a parent. Null tells the caller that nothing was taken.
    if (!IsValidIndex(index) || index == 1 || m_nodes[size_t(index - 1)].children != 0)
        return nullptr;
    const int parent = m_nodes[size_t(index - 1)].parent;
    std::unique_ptr<TDBRepair> node = std::move(m_nodes[size_t(index - 1)].repair);
    m_nodes.erase(m_nodes.begin() + (index - 1));
    --m_nodes[size_t(parent - 1)].children;
    // The ancestors stand before the removed node, so their indexes still hold at this point.
    for (int p = parent; p != 0; p = m_nodes[size_t(p - 1)].parent)
        --m_nodes[size_t(p - 1)].subtree;
    if (index <= ItemCount())
        shiftFrom(index, -1);
    return node;
}

int TCostDbOutline::SubtreeSize(int index) const
{
    return IsValidIndex(index) ? m_nodes[size_t(index - 1)].subtree : 0;
}

// Rebuilds parents, child counts, subtree sizes and tree indexes from nothing but the order and
// level of the nodes. Levels 1, 2, 3, 3, 2 give parents 0, 1, 2, 2, 1 and subtree sizes 5, 3, 1,
// 1, 1. A node may be at most one level deeper than the one before it; otherwise the parent found
// is wrong or 0.
void TCostDbOutline::reindex()
{
    std::vector<int> lastAt; // the last index seen at each level
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        Node &n = m_nodes[i];
        const int index = int(i) + 1;
        n.children = 0;
        n.subtree = 1;
        if (size_t(n.level) >= lastAt.size())
            lastAt.resize(size_t(n.level) + 1, 0);
        n.parent = n.level > 1 ? lastAt[size_t(n.level - 1)] : 0;
        lastAt[size_t(n.level)] = index;
        if (n.repair)
            n.repair->TreeIndex = index;
        if (n.parent)
            ++m_nodes[size_t(n.parent - 1)].children;
    }
    // Runs backwards because descendants follow their parent: each size is complete before it is
    // added to the parent's.
    for (size_t i = m_nodes.size(); i-- > 0;) {
        const int parent = m_nodes[i].parent;
        if (parent)
            m_nodes[size_t(parent - 1)].subtree += m_nodes[i].subtree;
    }
}

// The new node takes over the sibling's index and level, and the sibling moves down by one. The
// root is refused, since nothing can stand beside it.
int TCostDbOutline::InsertBefore(int sibling, std::unique_ptr<TDBRepair> node)
{
    if (!IsValidIndex(sibling) || sibling == 1)
        throw orv::Exception(QStringLiteral("No outline item %1").arg(sibling));
    const int level = m_nodes[size_t(sibling - 1)].level;
    m_nodes.insert(m_nodes.begin() + (sibling - 1), Node{0, level, 1, 0, std::move(node)});
    reindex();
    return sibling;
}

// Moves a node with its descendants in front of `target`, or makes it the last child of `target`.
// Returns the new index, or 0 when the move is refused. The repair nodes themselves stay where
// they are in memory, so pointers to them remain valid; only their TreeIndex changes.
int TCostDbOutline::MoveSubtree(int from, int target, bool asChild)
{
    if (!IsValidIndex(from) || from == 1 || !IsValidIndex(target) || (target == 1 && !asChild))
        return 0;
    const int size = SubtreeSize(from);
    // A subtree cannot be moved into itself, which also rules out moving a node onto its own
    // place.
    if (target >= from && target < from + size)
        return 0;
    const int delta = (asChild ? Level(target) + 1 : Level(target)) - Level(from);
    std::vector<Node> block(std::make_move_iterator(m_nodes.begin() + (from - 1)),
                            std::make_move_iterator(m_nodes.begin() + (from - 1 + size)));
    m_nodes.erase(m_nodes.begin() + (from - 1), m_nodes.begin() + (from - 1 + size));
    // Needed before SubtreeSize(target) is asked below: when the target is an ancestor of the
    // moved block, its size must no longer count that block.
    reindex();
    // The removal pulled everything behind the block forward. Moving node 3 of size 2 in front of
    // node 7 turns the target into 5, and the block lands at 5.
    if (target > from)
        target -= size;
    const int at = asChild ? target + SubtreeSize(target) : target;
    for (Node &n : block)
        n.level += delta;
    m_nodes.insert(m_nodes.begin() + (at - 1), std::make_move_iterator(block.begin()),
                   std::make_move_iterator(block.end()));
    reindex();
    return at;
}

// Hands the nodes over in tree order, the top one first, or nothing for the root or an invalid
// index. The global lists still point at them, so ForgetLoadedDbItems is due before the result is
// destroyed.
std::vector<std::unique_ptr<TDBRepair>> TCostDbOutline::TakeSubtree(int index)
{
    std::vector<std::unique_ptr<TDBRepair>> taken;
    if (!IsValidIndex(index) || index == 1)
        return taken;
    const int size = SubtreeSize(index);
    for (int i = 0; i < size; ++i)
        taken.push_back(std::move(m_nodes[size_t(index - 1 + i)].repair));
    m_nodes.erase(m_nodes.begin() + (index - 1), m_nodes.begin() + (index - 1 + size));
    reindex();
    return taken;
}

// ---------------------------------------------------------------- loading

namespace {

// The search index being rebuilt in this load: one transaction on a table this process
// holds alone, committed when the load ends.
class SearchIndex {
public:
    explicit SearchIndex(const QString &folder)
        : m_table(folder, QStringLiteral("dbsearch.db"))
    {
        // Exclusive use makes the open fail while another process has the table. The destructor
        // does not run when the constructor throws, so the file is not removed from under that
        // process.
        m_table.setExclusive(true);
        m_table.open();
        m_bulk = std::make_unique<orv::db::BulkWrite>(m_table);
        for (int i = 0; i < 6; ++i)
            m_fields[size_t(i)] = m_table.field(i);
    }
    void add(const QString &description, int unique, int treeIndex, int level, int gspecId, int category)
    {
        m_table.append();
        try {
            m_fields[0]->setAsString(description);
            m_fields[1]->setAsInteger(unique);
            m_fields[2]->setAsInteger(treeIndex);
            m_fields[3]->setAsInteger(level);
            m_fields[4]->setAsInteger(gspecId);
            m_fields[5]->setAsInteger(category);
            m_table.post();
        } catch (...) {
            // Drops the half-filled row so that the table is ready for the next append; the caller
            // skips the item and carries on.
            m_table.cancel();
            throw;
        }
        m_bulk->rowDone();
    }
    void finish()
    {
        // The index counts as finished only after commit and close. If either fails, m_finished
        // stays false and the destructor removes the file.
        m_bulk->commit();
        m_bulk.reset();
        m_table.close();
        m_finished = true;
    }
    // A load that stops half-way leaves no index behind: a partial one would pass for
    // current at the next load.
    ~SearchIndex()
    {
        if (m_finished)
            return;
        orv::IgnoringFailures([this] {
            m_bulk.reset();
            m_table.close();
            QFile::remove(m_table.filePath());
        });
    }

private:
    orv::db::Table m_table;
    std::unique_ptr<orv::db::BulkWrite> m_bulk;
    std::array<orv::db::Field *, 6> m_fields = {};
    bool m_finished = false;
};

// Deletes a search index older than Reps.db; makes a missing one from the empty template.
// True when the index is new and must be filled in this load.
bool prepareSearchIndex(const QString &dbDir)
{
    const QString search = ResolvePath(dbDir, QStringLiteral("dbsearch.db"));
    const QFileInfo reps(ResolvePath(dbDir, QStringLiteral("reps.db")));
    const QFileInfo index(search);
    // The index holds tree positions, which changes to Reps.db make useless. Equal times count as
    // current.
    if (index.exists() && index.lastModified() < reps.lastModified())
        QFile::remove(search);
    if (QFile::exists(search))
        return false;
    return MakeTempEmptyCopy(dbDir, QStringLiteral("dbsearch"), QStringLiteral("dbsearch")) && QFile::exists(search);
}

void showCorrupted(const QString &name)
{
    orv::Messages().messageDlg(QStringLiteral("Corrupted Line Item [") + name + QStringLiteral("]. Call ") +
                                   GetCompanyName(),
                               orv::MsgDlgType::Error, orv::mbOK);
}

} // namespace

// Places rows by Level and by their order in the table; the Parent field is not consulted, so
// Reps.db must be read in catalogue order. The tree needs its root already, because level 1 items
// are added under index 1. `added` is called for each node placed, and an orv::Exception from it
// removes that node again.
void FillCostDbTree(TCostDbOutline &tree, orv::db::Table &reps, bool forEstimating, const QString &dbName,
                    const QString &gmtName, TDBHeader &header, const std::function<void(TDBRepair &)> &added)
{
    TWaitForm wait;
    wait.SetCaption(QStringLiteral("Loading ") + dbName + QStringLiteral(" Cost Database"));
    wait.SetMessage(gmtName);
    wait.SetStep(5);

    const int repsCount = reps.recordCount();
    // These figures include rows that are later skipped or dropped, so their Unique numbers still
    // count as used. An empty table leaves the lowest order at 99999999 and the highest at 0.
    double highestOrder = 0;
    double lowestOrder = 99999999;
    int highestUnique = 0;
    int level1Count = 0;
    const TDBRepair *lastLevel1 = nullptr;
    const TDBRepair *lastLevel2 = nullptr;
    int lastPercent = -1;

    for (int from = 0; from < repsCount; from += kReadBlock) {
        const std::vector<orv::db::Record> rows = reps.recordsAt(from, kReadBlock);
        for (size_t i = 0; i < rows.size(); ++i) {
            auto node = std::make_unique<TDBRepair>();
            fillFromRecord(*node, rows[i]);
            node->ForEstimating = forEstimating;
            TDBRepair *n = node.get();
            // Copied because the node may already be freed when the error message needs its name.
            const QString name = n->Name;
            highestOrder = std::max(highestOrder, n->Order);
            lowestOrder = std::min(lowestOrder, n->Order);
            highestUnique = std::max(highestUnique, n->Unique);

            int index = 0;
            try {
                // A row before any parent of its level hangs on the nearest level above.
                // Parents are held as nodes: an insertion higher up moves their indexes.
                const auto indexOf = [](const TDBRepair *p, int fallback) { return p ? p->TreeIndex : fallback; };
                switch (n->Level) {
                case 1:
                    index = tree.AddChild(1, std::move(node));
                    lastLevel1 = n;
                    ++level1Count;
                    break;
                case 2:
                    index = tree.AddChild(indexOf(lastLevel1, 1), std::move(node));
                    lastLevel2 = n;
                    break;
                case 3:
                    index = tree.AddChild(indexOf(lastLevel2, indexOf(lastLevel1, 1)), std::move(node));
                    break;
                default:
                    break; // not a catalogue level: the row is skipped
                }
                if (index != 0 && added)
                    added(*n);
            } catch (const orv::Exception &) {
                // The item is dropped; the rest of the database still loads.
                if (index != 0) {
                    // A node about to be freed must not remain a parent for later rows. After a
                    // lost level 1 item, level 2 rows hang on the root until the next level 1 item
                    // arrives.
                    if (lastLevel1 == n) {
                        lastLevel1 = nullptr;
                        --level1Count;
                    }
                    if (lastLevel2 == n)
                        lastLevel2 = nullptr;
                    // The returned owner is discarded, which frees the node. It was only just
                    // added and has no children yet, so it is still a leaf.
                    tree.TakeLeaf(n->TreeIndex);
                }
                showCorrupted(name);
            }
            const int done = from + int(i) + 1;
            const int percent = int(qint64(done) * 100 / std::max(1, repsCount));
            // The window is updated only when the whole percentage changes, so at most 101 times
            // for any number of rows.
            if (percent != lastPercent) {
                lastPercent = percent;
                wait.SetProgress(done, repsCount);
            }
        }
        // Ends the load if the table yields fewer rows than it counted at the start.
        if (rows.empty())
            break;
    }
    header.Level1Count = level1Count;
    header.HighestOrder = highestOrder;
    header.LowestOrder = lowestOrder;
    header.HighestUnique = highestUnique;
}

void LoadDatabase(bool forEstimating)
{
    // No selected database is not an error: the call does nothing and whatever is loaded stays.
    if (!DBRegistry || !DBRegistry->DatabaseSelected || !DBRegistry->GMTSelected)
        return;
    if (!CostDbOutline || !CostRepsTable)
        throw orv::Exception(QStringLiteral("The cost database cannot be loaded before the estimating environment is set up."));
    // Frees the old nodes and closes the shared tables before they are pointed at other files
    // below.
    ClearLoadedDb();

    const QString dbDir = DBRegistry->GetDatabaseDir();
    const QString gmtDir = DBRegistry->GetGMTDir();
    CostRepsTable->setDatabaseName(dbDir);
    CostRepsTable->setTableName(QStringLiteral("Reps.db"));
    CostGSpecsTable->setDatabaseName(dbDir);
    CostGSpecsTable->setTableName(QStringLiteral("Gspecs.db"));
    CostScopesTable->setDatabaseName(dbDir);
    CostScopesTable->setTableName(QStringLiteral("Scopes.db"));
    // Item prices and crews come from the folder of the selected GMT, while repairs,
    // specifications and scopes come from the database folder.
    CostItemsTable->setDatabaseName(gmtDir);
    CostItemsTable->setTableName(QStringLiteral("Items.db"));
    CostCrewsTable->setDatabaseName(gmtDir);
    CostCrewsTable->setTableName(QStringLiteral("Crews.db"));

    std::unique_ptr<SearchIndex> search;
    if (prepareSearchIndex(dbDir)) {
        try {
            search = std::make_unique<SearchIndex>(dbDir);
        } catch (const orv::Exception &) {
            // Another workstation is filling the new index; this load goes on without it.
        }
    }

    for (orv::db::Table *t : {CostRepsTable, CostItemsTable, CostGSpecsTable, CostCrewsTable, CostScopesTable})
        AbortIfFailed(SafeOpen(t, kMsgLoad));

    const QString dbName = DBRegistry->GetDatabaseName();
    const int repsCount = CostRepsTable->recordCount();
    auto header = std::make_unique<TDBHeader>();
    // The outline takes ownership of the header, so this pointer is kept to fill in the figures
    // known only after the load.
    TDBHeader *h = header.get();
    CostDbOutline->SetRoot(dbName + QStringLiteral(" - ") + QString::number(repsCount) + QStringLiteral(" Items / ") +
                               QString::number(CostItemsTable->recordCount()) + QStringLiteral(" Scopes Available"),
                           std::move(header));

    int category = 0;
    LoadedDbItems.reserve(size_t(repsCount));
    g_firstByUnique.reserve(size_t(repsCount));
    FillCostDbTree(*CostDbOutline, *CostRepsTable, forEstimating, dbName, DBRegistry->GetGMTName(), *h,
                   [&](TDBRepair &n) {
                       // The search index goes first: when it fails the node is taken out
                       // again before any list holds it.
                       if (search) {
                           // A row without scopes and without a parent opens a new category, and
                           // the items after it belong to it until the next such row. This depends
                           // on the rows arriving in order.
                           if (n.Scopes == 0 && n.Parent == 0) {
                               category = n.Unique;
                           } else if (n.Scopes != 0) {
                               QString description;
                               GetScopeItemCaption(&n, kNoScopeWord, n.TreeIndex, description);
                               search->add(description, n.Unique, n.TreeIndex, n.Level, n.GSpecID, category);
                           }
                       }
                       LoadedDbItems.push_back(&n);
                       // emplace keeps the existing entry, so the first of several nodes with the
                       // same Unique is the one found later.
                       g_firstByUnique.emplace(n.Unique, &n);
                   });
    LoadedDbCount = int(LoadedDbItems.size());

    if (search)
        search->finish();
    h->DatabaseKind = DBRegistry->SelectedKind;
    h->DatabaseName = dbName;
    h->GMTName = DBRegistry->GetGMTName();
    // The nodes now hold what was needed from Reps.db. The items, crews and specifications stay
    // open for later look-ups.
    AbortIfFailed(SafeClose(CostRepsTable, kMsgLoad));

    for (CostScopesTable->first(); !CostScopesTable->eof(); CostScopesTable->next()) {
        const int index = CostScopesTable->fieldByName(QStringLiteral("ScopeIndex"))->asInteger();
        // The arrays have ten entries, and entry 0 stays reserved for no scope. An index without a
        // row in Scopes.db keeps the word it had.
        if (index < 1 || index > 9)
            continue;
        ScopeWords[size_t(index)] =
            CostScopesTable->fieldByName(QStringLiteral("Description"))->asString().left(kScopeTextLength);
        ScopeScreenLabels[size_t(index)] =
            CostScopesTable->fieldByName(QStringLiteral("Screen"))->asString().left(kScopeTextLength);
    }
    if (CurrentEdition() == Edition::Contractor) {
        // Runs after the table has been read, as the table's words would otherwise replace these.
        for (size_t i = 1; i <= 3; ++i)
            ScopeWords[i] = ScopeScreenLabels[i] = QStringLiteral("Debtors Used");
    }
    SafeClose(CostScopesTable, kMsgLoad);
}

void ClearLoadedDb()
{
    if (!CostDbOutline)
        return;
    ClearCutBuffer();
    // The marks point at the nodes freed here.
    MarkedDbItems.clear();
    // This map and LoadedDbItems point at the nodes as well, so both are emptied before the
    // outline frees them.
    g_firstByUnique.clear();
    LoadedDbItems.clear();
    LoadedDbItems.shrink_to_fit();
    LoadedDbCount = 0;
    CostDbOutline->Clear();
    closeQuietly(CostGSpecsTable, kMsgClear);
    closeQuietly(CostCrewsTable, kMsgClear);
    closeQuietly(CostItemsTable, kMsgClear);
    closeQuietly(CostRepsTable, kMsgClear);
    closeQuietly(CostScopesTable, kMsgClear);
}

void AddLoadedDbItem(TDBRepair *node)
{
    if (!node)
        return;
    LoadedDbItems.push_back(node);
    LoadedDbCount = int(LoadedDbItems.size());
    // A node already registered under this Unique keeps its place in the look-up; the new one is
    // then found only by its tree index.
    g_firstByUnique.emplace(node->Unique, node);
}

// Must run while the nodes still exist, since their Unique is read here. The set makes each test
// quick, so a large subtree costs one pass over each list.
void ForgetLoadedDbItems(const std::vector<TDBRepair *> &nodes)
{
    if (nodes.empty())
        return;
    const std::unordered_set<const TDBRepair *> gone(nodes.begin(), nodes.end());
    const auto isGone = [&gone](const TDBRepair *n) { return gone.count(n) != 0; };
    std::erase_if(LoadedDbItems, isGone);
    std::erase_if(MarkedDbItems, isGone);
    LoadedDbCount = int(LoadedDbItems.size());
    for (const TDBRepair *n : nodes) {
        const auto it = g_firstByUnique.find(n->Unique);
        // The entry may belong to another node with the same Unique, which has to stay findable.
        if (it != g_firstByUnique.end() && it->second == n)
            g_firstByUnique.erase(it);
    }
}

// `treeIndex` is both a hint and a result. A split item, with a number above kSplitItemBase, is
// searched under the number of the item it came from. When nothing is found, `treeIndex` keeps its
// value.
TDBRepair *FindDBRepair(int unique, int origUnique, int &treeIndex)
{
    if (unique > kSplitItemBase)
        unique = origUnique;
    if (!CostDbOutline)
        return nullptr;
    // The hint is trusted only if the node there has the right Unique, because the tree may have
    // changed since it was stored. If 57 now holds another item and the look-up finds the wanted
    // one at 61, the caller gets 61. Index 1 is the root and has no node.
    if (treeIndex > 1 && treeIndex <= CostDbOutline->ItemCount()) {
        TDBRepair *cached = CostDbOutline->Repair(treeIndex);
        if (cached && cached->Unique == unique)
            return cached;
    }
    const auto it = g_firstByUnique.find(unique);
    if (it == g_firstByUnique.end())
        return nullptr;
    treeIndex = it->second->TreeIndex;
    return it->second;
}

void AddScopeToTree(orv::db::DataSet *lineItems)
{
    const int unique = lineItems->fieldByName(QStringLiteral("Unique"))->asInteger();
    const int origUnique = lineItems->fieldByName(QStringLiteral("OrigUnique"))->asInteger();
    const int scope = lineItems->fieldByName(QStringLiteral("Scope"))->asInteger();
    orv::db::Field *lastTreeIndex = lineItems->fieldByName(QStringLiteral("LastTreeIndex"));
    const int cached = lastTreeIndex->asInteger();
    int treeIndex = cached;
    TDBRepair *node = FindDBRepair(unique, origUnique, treeIndex);
    // The line item is written only when its stored index was out of date, so an unchanged tree
    // causes no writes.
    if (treeIndex != cached) {
        AbortIfFailed(SafeEdit(lineItems, kMsgMark));
        lineItems->fieldByName(QStringLiteral("LastTreeIndex"))->setAsInteger(treeIndex);
        AbortIfFailed(SafePost(lineItems, kMsgMark));
    }
    if (node && scope >= 1 && scope <= kAnyScope) {
        node->AddUsage(scope);
        MarkedDbItems.push_back(node);
    }
}

// Does for a whole table what AddScopeToTree does for one row, but writes nothing: outdated tree
// indexes are returned for WriteTreeIndexes. Rows that `take` refuses are neither counted nor
// reported.
std::vector<TMovedTreeIndex> AddScopesToTree(orv::db::DataSet *lineItems,
                                             const std::function<bool(int unique, const orv::db::Record &row)> &take)
{
    const auto at = [&](const char *name) { return size_t(lineItems->fieldByName(QLatin1String(name))->index()); };
    const size_t uniqueAt = at("Unique"), origUniqueAt = at("OrigUnique"), scopeAt = at("Scope"),
                 treeAt = at("LastTreeIndex"), areaAt = at("Area");
    std::vector<TMovedTreeIndex> moved;
    const int count = lineItems->recordCount();
    for (int from = 0; from < count; from += kReadBlock) {
        const std::vector<orv::db::Record> rows = lineItems->recordsAt(from, kReadBlock);
        for (const orv::db::Record &row : rows) {
            const int unique = row[uniqueAt].toInt();
            if (!take(unique, row))
                continue;
            const int cached = row[treeAt].toInt();
            int treeIndex = cached;
            TDBRepair *node = FindDBRepair(unique, row[origUniqueAt].toInt(), treeIndex);
            const int scope = row[scopeAt].toInt();
            // Keeps the row's own Unique even when a split item was found through OrigUnique,
            // because WriteTreeIndexes searches for the row by Unique, Area and Scope.
            if (treeIndex != cached)
                moved.push_back({unique, row[areaAt].toInt(), scope, treeIndex});
            MarkDbItemScope(node, scope);
        }
        if (rows.empty())
            break;
    }
    return moved;
}

void WriteTreeIndexes(orv::db::DataSet *lineItems, const std::vector<TMovedTreeIndex> &moved)
{
    if (moved.empty())
        return;
    std::optional<orv::db::BulkWrite> batch;
    // Only a real table can be written as a batch; other data sets get the same edits one at a
    // time. A failed edit leaves the routine before the commit.
    if (auto *table = dynamic_cast<orv::db::Table *>(lineItems))
        batch.emplace(*table);
    for (const TMovedTreeIndex &m : moved) {
        // A row that is no longer there is passed over without an error. The search moves the data
        // set's current row.
        if (lineItems->locate(QStringLiteral("Unique;Area;Scope"), {m.unique, m.area, m.scope})) {
            AbortIfFailed(SafeEdit(lineItems, kMsgMark));
            lineItems->fieldByName(QStringLiteral("LastTreeIndex"))->setAsInteger(m.treeIndex);
            AbortIfFailed(SafePost(lineItems, kMsgMark));
        }
        if (batch)
            batch->rowDone();
    }
    if (batch)
        batch->commit();
}

// Counts one use and adds one entry to the marked list. A null node, as FindDBRepair gives for an
// unknown item, is ignored, so callers need not test for it.
void MarkDbItemScope(TDBRepair *node, int scope)
{
    if (!node || scope < 1 || scope > kAnyScope)
        return;
    node->AddUsage(scope);
    MarkedDbItems.push_back(node);
}

void UnmarkDbItemScope(TDBRepair *node, int scope)
{
    if (!node)
        return;
    node->RemoveUsage(scope);
    if (node->UsageTotal == 0) {
        const auto it = std::find(MarkedDbItems.begin(), MarkedDbItems.end(), node);
        if (it != MarkedDbItems.end())
            MarkedDbItems.erase(it);
    }
}

double GetCrewRate(const QString &crew)
{
    // An unknown crew, an empty name or a missing database gives 0, which cannot be told from a
    // crew whose rate is 0.
    return crewRate(crew).value_or(0);
}

double GetFactoredCrewRate(const QString &crew)
{
    const std::optional<double> rate = crewRate(crew);
    // A rate of 40 with a labor factor of 90 percent gives 36. The result uses the same rounding
    // as the rate inside GetLaborCostAt.
    return rate ? RoundMoney(*rate * locationFactor("LFLabor")) : 0;
}

// Builds the caption from the scope word, the item's name and, where its Options ask for them, the
// names of its ancestors. Only scopes 1 to 8 bring a word. A null node leaves just that word and a
// space.
void GetScopeItemCaption(const TDBRepair *node, int scope, int treeIndex, QString &text)
{
    text.clear();
    if (scope >= 1 && scope <= 8)
        text = ScopeWords[size_t(scope)] + QLatin1Char(' ');
    if (!node)
        return;
    text += node->Name;
    if (!CostDbOutline)
        return;
    const auto nameOf = [](int index) {
        const TDBRepair *r = CostDbOutline->Repair(index);
        return r ? r->Name : QString();
    };
    const int parent = CostDbOutline->ParentIndex(treeIndex);
    // These are outline levels, one more than the catalogue's because of the root. In both cases
    // bit 0x0001 adds the name of the ancestor at outline level 2: the parent of a level 3 item,
    // the grandparent of a level 4 item.
    switch (CostDbOutline->Level(treeIndex)) {
    case 3:
        if (node->Options & 0x0001)
            text += QLatin1Char(' ') + nameOf(parent);
        break;
    case 4:
        // The nearer ancestor comes first. Item "A" under "B" under "C" with both bits set reads
        // "A B C"; with only 0x0001 set it reads "A C".
        if (node->Options & 0x0080)
            text += QLatin1Char(' ') + nameOf(parent);
        if (node->Options & 0x0001)
            text += QLatin1Char(' ') + nameOf(CostDbOutline->ParentIndex(parent));
        break;
    default:
        break;
    }
}
