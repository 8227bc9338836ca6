/*
 * Adds up an estimate's line items in memory, by cost kind and by trade and subtrade, first for
 * each area and then through the area groups to the whole estimate. TKVWEstimate reads the areas
 * into a tree, hands each area that is not a group its line items, and in Retotal sums the groups
 * from the bottom up and writes the result to the estimate row or the mold row. A single line item
 * can be added or subtracted, and one area can be reloaded alone, but the sums above it change
 * only with the next Retotal. The mold mode chooses between the ordinary line-item values and
 * their mold copies. CurrentEstimate is the shared instance, and a failed read aborts a build
 * before partial totals are written.
 */
#include "estimate/EstimateTotals.h"

#include "estimate/EstimatingUtilities.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/WaitAnim.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <iterator>
#include <unordered_map>
#include <utility>

// An owning raw pointer: ReplaceCurrentEstimate deletes the old object, and the destructor sets
// this to null when the current estimate is deleted elsewhere.
TKVWEstimate *CurrentEstimate = nullptr;

namespace {

constexpr int kMsgId = 999;
// Above this many line items, building an estimate's totals shows the wait window.
constexpr int kQuietBuildRows = 250;

// A field that the table's layout lacks is a null pointer in LineItemFields and counts as 0.
double value(const orv::db::Field *f)
{
    return f ? f->asFloat() : 0.0;
}

// One bound serves trade and subtrade, because the matrix is square. Index 0 is valid, and it is
// also what a missing trade field reads as.
bool inMatrix(int index)
{
    return index >= 0 && index < TKVWTotals::kTrades;
}

void reportTradeOutOfRange(const QString &name)
{
    orv::Messages().messageDlg(QStringLiteral("Trade/Subtrade Limit Exceeded in Line Item.") + QLatin1Char('\r')
                                   + name + QLatin1Char('\r')
                                   + QStringLiteral("Fix Trade/Subtrade Values in Item Override Screen")
                                   + QLatin1Char('\r') + QStringLiteral("or Call ORVANE Tech Support."),
                               orv::MsgDlgType::Error, orv::mbOK);
}

// The buckets one line item adds: its ordinary values or their mold copies.
TKVWBaseTotals lineItemBuckets(const TKVWTotals::LineItemFields &row, bool mold)
{
    const TKVWTotals::LineItemFields::Values &v = mold ? row.mold : row.plain;
    TKVWBaseTotals b;
    b.SetRCV(ckMaterial, value(v.matRcv));
    b.SetRCV(ckLabor, value(v.labRcv));
    b.SetRCV(ckEquipment, value(v.equipRcv));
    // One flag decides for all three depreciations of the item; without the field they count as
    // non-recoverable.
    const bool recoverable = row.recoverable && row.recoverable->asBoolean();
    auto setDep = [&](int kind, const orv::db::Field *f) {
        recoverable ? b.SetRecDep(kind, value(f)) : b.SetNonRecDep(kind, value(f));
    };
    setDep(ckMaterial, v.matDep);
    setDep(ckLabor, v.labDep);
    setDep(ckEquipment, v.equipDep);
    b.STAmount = value(v.stAmount);
    b.STRDep = value(v.stRDep);
    b.STNRDep = value(v.stNRDep);
    b.STACV = value(v.stACV);
    // These values have no mold copy, so mold totals keep them at 0.
    if (!mold) {
        b.Payment = value(row.payment);
        b.Salvage = value(row.salvage);
        b.Hours = value(row.hours);
        if (row.isDTI && row.isDTI->asBoolean()) {
            const double q = value(row.quantity);
            // The difference is rounded once, after both products: 3 pieces at an MSRP of 12.50
            // and a unit cost of 10.00 give 37.50 - 30.00 = 7.50.
            b.SetDTIDiff(RoundMoney(q * value(row.msrp) - q * value(row.ucMaterial)));
        }
    }
    return b;
}

// The claim folder's line items, read-only in area order; null when the folder has none.
// True in `failed` when the table exists but could not be opened (its message is shown).
std::unique_ptr<orv::db::Table> openLineItems(const QString &claimFolder, bool &failed)
{
    // A null result means that there are no line items, which is no failure. After a failed open
    // the table object is still returned, so callers test `failed` before they use it.
    failed = false;
    if (!orv::db::tableExists(claimFolder, QStringLiteral("repairs.db")))
        return nullptr;
    auto repairs = std::make_unique<orv::db::Table>(claimFolder, QStringLiteral("repairs.db"));
    repairs->setReadOnly(true);
    repairs->setIndexName(QStringLiteral("UserOrder"));
    failed = SafeOpen(repairs.get(), kMsgId);
    return repairs;
}

} // namespace

// ------------------------------------------------------------------ TKVWBaseTotals

void TKVWBaseTotals::Clear()
{
    *this = TKVWBaseTotals();
}

// Add and Subtract list the members one by one, so a new member has to go into both; Clear takes
// it in by itself through the fresh object it assigns.
void TKVWBaseTotals::Add(const TKVWBaseTotals &o)
{
    for (size_t i = 0; i < m_kinds.size(); ++i) {
        m_kinds[i].rcv += o.m_kinds[i].rcv;
        m_kinds[i].nonRec += o.m_kinds[i].nonRec;
        m_kinds[i].rec += o.m_kinds[i].rec;
    }
    Payment += o.Payment;
    Salvage += o.Salvage;
    Hours += o.Hours;
    STAmount += o.STAmount;
    STRDep += o.STRDep;
    STNRDep += o.STNRDep;
    STACV += o.STACV;
    m_dtiDiff += o.m_dtiDiff;
}

// The mirror of Add. Floating-point sums need not cancel exactly, so adding and then subtracting
// an item can leave a trace.
void TKVWBaseTotals::Subtract(const TKVWBaseTotals &o)
{
    for (size_t i = 0; i < m_kinds.size(); ++i) {
        m_kinds[i].rcv -= o.m_kinds[i].rcv;
        m_kinds[i].nonRec -= o.m_kinds[i].nonRec;
        m_kinds[i].rec -= o.m_kinds[i].rec;
    }
    Payment -= o.Payment;
    Salvage -= o.Salvage;
    Hours -= o.Hours;
    STAmount -= o.STAmount;
    STRDep -= o.STRDep;
    STNRDep -= o.STNRDep;
    STACV -= o.STACV;
    m_dtiDiff -= o.m_dtiDiff;
}

namespace {

// Kind 0 sums labor + material + equipment in that order; unknown kinds read 0.
template <typename Member> double kindValue(const auto &kinds, int kind, Member m)
{
    switch (kind) {
    case ckAll:
        // Slot 0 is labor, 1 material and 2 equipment. The order of the additions can change the
        // last bit of a sum, and some callers compare the result with exactly 0.
        return kinds[0].*m + kinds[1].*m + kinds[2].*m;
    case ckLabor:
        return kinds[0].*m;
    case ckMaterial:
        return kinds[1].*m;
    case ckEquipment:
        return kinds[2].*m;
    default:
        return 0;
    }
}

// Kind 0 puts everything into material; unknown kinds are ignored.
template <typename Member> void setKindValue(auto &kinds, int kind, Member m, double v)
{
    switch (kind) {
    case ckAll:
        // The other two slots are cleared so that reading kind ckAll gives back v: setting 100
        // leaves material 100, labor 0 and equipment 0.
        kinds[1].*m = v;
        kinds[0].*m = 0;
        kinds[2].*m = 0;
        break;
    case ckLabor:
        kinds[0].*m = v;
        break;
    case ckMaterial:
        kinds[1].*m = v;
        break;
    case ckEquipment:
        kinds[2].*m = v;
        break;
    default:
        break;
    }
}

} // namespace

double TKVWBaseTotals::GetRCV(int kind) const
{
    return kindValue(m_kinds, kind, &Kind::rcv);
}

double TKVWBaseTotals::GetNonRecDep(int kind) const
{
    return kindValue(m_kinds, kind, &Kind::nonRec);
}

double TKVWBaseTotals::GetRecDep(int kind) const
{
    return kindValue(m_kinds, kind, &Kind::rec);
}

void TKVWBaseTotals::SetRCV(int kind, double v)
{
    setKindValue(m_kinds, kind, &Kind::rcv, v);
}

void TKVWBaseTotals::SetNonRecDep(int kind, double v)
{
    setKindValue(m_kinds, kind, &Kind::nonRec, v);
}

void TKVWBaseTotals::SetRecDep(int kind, double v)
{
    setKindValue(m_kinds, kind, &Kind::rec, v);
}

double TKVWBaseTotals::GetTotalDep(int kind) const
{
    return GetNonRecDep(kind) + GetRecDep(kind);
}

// Derived at each call and not stored, so it cannot drift from its parts: RCV 100 with 10
// non-recoverable and 15 recoverable gives 75.
double TKVWBaseTotals::GetACV(int kind) const
{
    return GetRCV(kind) - GetTotalDep(kind);
}

// ------------------------------------------------------------------ TKVWTotals

namespace {

// The fields of a line item that the totals read: the ordinary values (in the order of
// LineItemFields::Values), their mold copies, then the rest in the order of the members.
constexpr const char *kPlainValueFields[] = {"Mat_RCV", "Lab_RCV", "Equip_RCV", "Mat_DEP", "Lab_DEP",
                                             "Equip_DEP", "STAmount", "STRDep", "STNRDep", "STACV"};
// Both lists are read into Values by position, so a name added or moved in one needs the same
// change in the other.
constexpr const char *kMoldValueFields[] = {"MMat_RCV", "MLab_RCV", "MEquip_RCV", "MMat_DEP", "MLab_DEP",
                                            "MEquip_DEP", "MSTAmount", "MSTRDep", "MSTNRDep", "MSTACV"};
// The constructor below pairs these with its own list of members by position.
constexpr const char *kOtherFields[] = {"Recoverable", "Payment", "Salvage", "Hours", "isDTI", "Quantity",
                                        "MSRP", "UCMaterial", "Trade", "Subtrade", "name"};

} // namespace

// Looks the fields up once, so that a walk over many rows does not search by name each time. The
// pointers belong to the data set and give the values of its current row, so this object must not
// outlive it.
TKVWTotals::LineItemFields::LineItemFields(orv::db::DataSet *lineItems)
{
    auto f = [lineItems](const char *name) { return lineItems->findField(QLatin1String(name)); };
    // The reference to an array of 10 makes a list of another length fail to compile.
    auto values = [&f](const char *const (&n)[10]) {
        return Values{f(n[0]), f(n[1]), f(n[2]), f(n[3]), f(n[4]), f(n[5]), f(n[6]), f(n[7]), f(n[8]), f(n[9])};
    };
    plain = values(kPlainValueFields);
    mold = values(kMoldValueFields);
    orv::db::Field **other[] = {&recoverable, &payment, &salvage, &hours, &isDTI, &quantity,
                                &msrp, &ucMaterial, &trade, &subtrade, &name};
    // This checks the count only; the order of the two lists has to be kept by hand.
    static_assert(std::size(other) == std::size(kOtherFields));
    for (size_t i = 0; i < std::size(other); ++i)
        *other[i] = f(kOtherFields[i]);
}

namespace {

// Cells freed by a clear, kept for the next cells made on this thread: a retotal clears
// and fills the group totals again each time, and making every cell anew cost more than
// the sums themselves. Bounded, so that a large estimate closed leaves little behind.
constexpr size_t kSpareCells = 4096;

// One pool for each thread, so cells are taken and given back without a lock. They keep their old
// sums here until makeCell clears them.
std::vector<std::unique_ptr<TKVWBaseTotals>> &spareCells()
{
    thread_local std::vector<std::unique_ptr<TKVWBaseTotals>> spare;
    return spare;
}

} // namespace

void TKVWTotals::Clear()
{
    std::vector<std::unique_ptr<TKVWBaseTotals>> &spare = spareCells();
    // No cell lies beyond the two high marks, so the walk can stop there. The marks are not
    // lowered by a clear; they stay upper limits for the next filling.
    for (int t = 0; t <= m_highTrade && t < kTrades; ++t)
        for (int s = 0; s <= m_highSubtrade && s < kTrades; ++s) {
            std::unique_ptr<TKVWBaseTotals> &c = m_cells[size_t(t)][size_t(s)];
            if (c && spare.size() < kSpareCells)
                spare.push_back(std::move(c));
            // A cell that went to the pool is already null here; this frees the ones for which the
            // pool had no room.
            c.reset();
        }
    TKVWBaseTotals::Clear();
}

// Null stands both for an index outside the matrix and for a pair with no line item, and the
// readers below take either as 0.
const TKVWBaseTotals *TKVWTotals::cell(int trade, int subtrade) const
{
    if (!inMatrix(trade) || !inMatrix(subtrade))
        return nullptr;
    return m_cells[size_t(trade)][size_t(subtrade)].get();
}

// Does not test its indexes: callers check them with inMatrix or copy them from an existing cell.
TKVWBaseTotals *TKVWTotals::makeCell(int trade, int subtrade)
{
    std::unique_ptr<TKVWBaseTotals> &c = m_cells[size_t(trade)][size_t(subtrade)];
    if (!c) {
        std::vector<std::unique_ptr<TKVWBaseTotals>> &spare = spareCells();
        if (spare.empty()) {
            c = std::make_unique<TKVWBaseTotals>();
        } else {
            c = std::move(spare.back());
            spare.pop_back();
            // A pooled cell still has the sums of its former owner.
            c->Clear();
        }
        // Clear, AddTotals and the trade counts walk only up to these marks, so a new cell beyond
        // them would be missed if they were not raised.
        m_highTrade = std::max(m_highTrade, trade);
        m_highSubtrade = std::max(m_highSubtrade, subtrade);
    }
    return c.get();
}

// A cell counts as used once a line item reaches it, even one without money; subtractLineItem
// drops it again when its money comes to exactly 0.
bool TKVWTotals::CellUsed(int trade, int subtrade) const
{
    return cell(trade, subtrade) != nullptr;
}

void TKVWTotals::AddTotals(const TKVWTotals &other)
{
    // The overall sums are added by themselves and not rebuilt from the cells, since a line item
    // with a trade outside the matrix is in the former alone.
    Add(other);
    for (int t = 0; t <= other.m_highTrade; ++t)
        for (int s = 0; s <= other.m_highSubtrade; ++s)
            if (const TKVWBaseTotals *c = other.m_cells[size_t(t)][size_t(s)].get())
                makeCell(t, s)->Add(*c);
}

TKVWTotals::ReadLineItem TKVWTotals::readLineItem(const LineItemFields &row, bool mold)
{
    ReadLineItem item{lineItemBuckets(row, mold), row.trade ? row.trade->asInteger() : 0,
                      row.subtrade ? row.subtrade->asInteger() : 0, QString()};
    // Only the message for an out-of-range trade needs the name, so ordinary rows are spared the
    // string.
    if ((!inMatrix(item.trade) || !inMatrix(item.subtrade)) && row.name)
        item.name = row.name->asString();
    return item;
}

void TKVWTotals::addLineItem(const ReadLineItem &item)
{
    // Added before the range test, so an item with an unusable trade still counts in the overall
    // money and is missing from the trade matrix alone.
    Add(item.buckets);
    if (!inMatrix(item.trade) || !inMatrix(item.subtrade)) {
        reportTradeOutOfRange(item.name);
        return;
    }
    makeCell(item.trade, item.subtrade)->Add(item.buckets);
}

void TKVWTotals::addLineItem(const LineItemFields &row, bool mold)
{
    addLineItem(readLineItem(row, mold));
}

// Takes off the ordinary values, not the mold copies. To undo an addition, the row must still hold
// the values it was added with, so this has to run before an edit or a delete reaches it.
void TKVWTotals::subtractLineItem(const LineItemFields &row)
{
    const ReadLineItem item = readLineItem(row, false);
    Subtract(item.buckets);
    const int t = item.trade, s = item.subtrade;
    if (!inMatrix(t) || !inMatrix(s)) {
        reportTradeOutOfRange(item.name);
        return;
    }
    // If the pair has no cell yet, one is made and ends up with negative amounts.
    TKVWBaseTotals *c = makeCell(t, s);
    c->Subtract(item.buckets);
    // Exact: a cell that rounding leaves with a trace of money still holds something.
    if (c->GetRCV(ckAll) == 0 && c->GetTotalDep(ckAll) == 0)
        m_cells[size_t(t)][size_t(s)].reset();
}

// Adds the current row only and leaves the data set's position alone. A null or closed data set is
// ignored.
void TKVWTotals::AddLineItem(orv::db::DataSet *lineItems)
{
    if (lineItems && lineItems->active())
        addLineItem(LineItemFields(lineItems), false);
}

void TKVWTotals::AddMoldLineItem(orv::db::DataSet *lineItems)
{
    if (lineItems && lineItems->active())
        addLineItem(LineItemFields(lineItems), true);
}

void TKVWTotals::SubtractLineItem(orv::db::DataSet *lineItems)
{
    if (lineItems && lineItems->active())
        subtractLineItem(LineItemFields(lineItems));
}

// The cell readers give 0 for an unused pair, which lets SumTradeTotals ask for a pair without
// testing it first.
double TKVWTotals::GetCellRCV(int kind, int trade, int subtrade) const
{
    const TKVWBaseTotals *c = cell(trade, subtrade);
    return c ? c->GetRCV(kind) : 0;
}

double TKVWTotals::GetCellTotalDep(int kind, int trade, int subtrade) const
{
    const TKVWBaseTotals *c = cell(trade, subtrade);
    return c ? c->GetTotalDep(kind) : 0;
}

double TKVWTotals::GetCellNonRecDep(int kind, int trade, int subtrade) const
{
    const TKVWBaseTotals *c = cell(trade, subtrade);
    return c ? c->GetNonRecDep(kind) : 0;
}

double TKVWTotals::GetCellRecDep(int kind, int trade, int subtrade) const
{
    const TKVWBaseTotals *c = cell(trade, subtrade);
    return c ? c->GetRecDep(kind) : 0;
}

double TKVWTotals::GetCellACV(int kind, int trade, int subtrade) const
{
    const TKVWBaseTotals *c = cell(trade, subtrade);
    return c ? c->GetACV(kind) : 0;
}

// Adds one value over all subtrades of a trade, with `get` choosing the value; a trade outside the
// matrix gives 0.
template <typename Get> double TKVWTotals::tradeSum(int trade, Get get) const
{
    double sum = 0;
    if (!inMatrix(trade))
        return sum;
    for (const auto &c : m_cells[size_t(trade)])
        if (c)
            sum += get(*c);
    return sum;
}

double TKVWTotals::GetTradeRCV(int kind, int trade) const
{
    return tradeSum(trade, [kind](const TKVWBaseTotals &c) { return c.GetRCV(kind); });
}

double TKVWTotals::GetTradeTotalDep(int kind, int trade) const
{
    return tradeSum(trade, [kind](const TKVWBaseTotals &c) { return c.GetTotalDep(kind); });
}

double TKVWTotals::GetTradeNonRecDep(int kind, int trade) const
{
    return tradeSum(trade, [kind](const TKVWBaseTotals &c) { return c.GetNonRecDep(kind); });
}

double TKVWTotals::GetTradeRecDep(int kind, int trade) const
{
    return tradeSum(trade, [kind](const TKVWBaseTotals &c) { return c.GetRecDep(kind); });
}

double TKVWTotals::GetTradeACV(int kind, int trade) const
{
    return tradeSum(trade, [kind](const TKVWBaseTotals &c) { return c.GetACV(kind); });
}

// A trade counts when its sum is not 0, so a negative one counts, while one whose subtrades
// cancel, such as 100 and -100, does not.
int TKVWTotals::CountTradesWithRCV() const
{
    int count = 0;
    for (int t = 0; t <= m_highTrade; ++t)
        if (GetTradeRCV(ckAll, t) != 0)
            ++count;
    return count;
}

// The result 0 means either trade 0 or no trade at all; CountTradesWithRCV tells the two apart.
int TKVWTotals::GetLastTradeWithRCV() const
{
    for (int t = m_highTrade; t >= 0; --t)
        if (GetTradeRCV(ckAll, t) != 0)
            return t;
    return 0;
}

// ------------------------------------------------------------------ TKVWNonMoldTotals

double TKVWNonMoldTotals::GetRCV(int kind) const
{
    // Subtracted at each call, so a change in either totals shows at once: 1000 in all with 300 of
    // mold reads as 700.
    return m_all->GetRCV(kind) - m_mold->GetRCV(kind);
}

double TKVWNonMoldTotals::GetRecDep(int kind) const
{
    return m_all->GetRecDep(kind) - m_mold->GetRecDep(kind);
}

double TKVWNonMoldTotals::GetNonRecDep(int kind) const
{
    return m_all->GetNonRecDep(kind) - m_mold->GetNonRecDep(kind);
}

double TKVWNonMoldTotals::GetACV(int kind) const
{
    return m_all->GetACV(kind) - m_mold->GetACV(kind);
}

// ------------------------------------------------------------------ TKVWAreaTotals

namespace {

// The area's line items (the parameter :Area), or with `allAreas` every line item with its
// area first, in user order, with the fields that the totals read of them in `mode`, as far
// as the table's layout has them: a field the layout lacks is left out and reads as 0, as it
// does from the table. The order is the one a table on the index gives (its keys compared
// as the index compares them, then the row's place in the file), so that the rows are added
// in the order of a walk through the table.
QString areaLineItemsSql(const orv::db::TableDef &layout, int mode, bool allAreas = false)
{
    QStringList names;
    for (const orv::db::FieldDef &f : layout.fields)
        names << f.name;
    QStringList columns;
    // The rows of all areas arrive in one result, and lineItemsByArea needs this column to sort
    // them out.
    if (allAreas)
        columns << orv::db::checkedIdentifier(QStringLiteral("Area"), names);
    auto take = [&](const auto &fields) {
        for (const char *name : fields)
            if (layout.fieldIndex(QLatin1String(name)) >= 0)
                columns << orv::db::checkedIdentifier(QLatin1String(name), names);
    };
    // Only the value set of the mode is fetched. The fields of the other set are then null in
    // LineItemFields, which does no harm because lineItemBuckets reads just one set.
    take(mode == mmMold ? kMoldValueFields : kPlainValueFields);
    take(kOtherFields);
    const orv::db::IndexDef *userOrder = layout.index(QStringLiteral("UserOrder"));
    // The sorting below leaves out the first key for a single area, which is right only when that
    // key is the area itself.
    if (!userOrder || userOrder->fields.isEmpty()
        || userOrder->fields.front().compare(QLatin1String("Area"), Qt::CaseInsensitive) != 0)
        throw orv::EDatabaseError(QStringLiteral("The line-item table has no user order by area."));
    QStringList order;
    // Within one area the leading key is the same for each row, so it is left out there; for all
    // areas it stays and keeps each area's rows together.
    for (const QString &key : userOrder->fields.mid(allAreas ? 0 : 1)) {
        const int field = layout.fieldIndex(key);
        // NOCASE applies to text alone, and only when the index itself ignores case; otherwise the
        // query could order rows differently from the index.
        const bool noCase = userOrder->caseInsensitive && field >= 0 && orv::db::isTextType(layout.fields[field].type);
        order << orv::db::checkedIdentifier(key, names) + (noCase ? QStringLiteral(" COLLATE NOCASE") : QString())
                     + (userOrder->descending ? QStringLiteral(" DESC") : QString());
    }
    order << QStringLiteral("rowid");
    // If the layout has none of the wanted fields, Area is selected so that the statement stays
    // valid and still gives one row per line item.
    return QStringLiteral("SELECT ") + (columns.isEmpty() ? QStringLiteral("Area") : columns.join(QStringLiteral(", ")))
           + QStringLiteral(" FROM Repairs") + (allAreas ? QString() : QStringLiteral(" WHERE Area = :Area"))
           + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

// The line items of the claim folder (whose Repairs.db has the layout `layout`) by area,
// each area's in user order, read as totals in `mode` read them. A failure to read is
// shown and aborts.
std::unordered_map<int, std::vector<TKVWTotals::ReadLineItem>> lineItemsByArea(const QString &claimFolder,
                                                                               const orv::db::TableDef &layout, int mode)
{
    std::unordered_map<int, std::vector<TKVWTotals::ReadLineItem>> byArea;
    // Other modes add no line items, so the query is not run for them.
    if (mode != mmAll && mode != mmMold)
        return byArea;
    orv::db::Query rows(claimFolder, areaLineItemsSql(layout, mode, true));
    rows.setObjectName(QStringLiteral("repairs.db")); // a failure names the table
    AbortIfFailed(SafeOpen(&rows, kMsgId));
    // Bound once to the query; readLineItem then copies the values out of each row, so the items
    // outlive the query.
    const TKVWTotals::LineItemFields fields(&rows);
    orv::db::Field *area = rows.fieldByName(QStringLiteral("Area"));
    // A line item without an area belongs to none (a range on an area never reaches it).
    for (rows.first(); !rows.eof(); rows.next())
        if (!area->isNull())
            byArea[area->asInteger()].push_back(TKVWTotals::readLineItem(fields, mode == mmMold));
    return byArea;
}

} // namespace

bool TKVWAreaTotals::Load(const QString &claimFolder)
{
    try {
        const QString table = QStringLiteral("repairs.db");
        // A folder without line items counts as loaded, and the totals are left as they were.
        if (!orv::db::tableExists(claimFolder, table))
            return true;
        orv::db::TableDef layout;
        try {
            layout = orv::db::tableDefinition(claimFolder, table);
        } catch (const orv::Exception &) {
            // Said as opening the table says it (with the rebuild marker).
            orv::db::Table probe(claimFolder, table);
            probe.setReadOnly(true);
            // The answer is not used: the open is there for its message, and the load has failed
            // either way.
            SafeOpen(&probe, kMsgId);
            return false;
        }
        // An area is reloaded after each line-item edit, and walking the whole rows of a
        // room of 2,000 line items through the table took most of the time from the edit
        // to the totals on screen. The same rows in the same order with only the fields
        // the totals read are a fraction of that, and added in that order they give the
        // walk's totals to the last bit.
        orv::db::Query rows(claimFolder, areaLineItemsSql(layout, MoldMode));
        rows.setObjectName(table); // a failure names the table
        rows.setParam(QStringLiteral("Area"), AreaID);
        if (SafeOpen(&rows, kMsgId))
            return false;
        // addRows begins at the current row, and a newly opened query stands on its first.
        addRows(&rows, LineItemFields(&rows));
        return true;
    } catch (...) {
        // A failure before addRows leaves the earlier totals and one during the walk leaves a
        // partial sum, so after false the totals are not to be used.
        return false;
    }
}

bool TKVWAreaTotals::LoadFromRepairs(orv::db::DataSet *repairs)
{
    try {
        loadFromRepairs(repairs, LineItemFields(repairs));
        return true;
    } catch (...) {
        return false;
    }
}

void TKVWAreaTotals::loadFromRepairs(orv::db::DataSet *repairs, const LineItemFields &fields)
{
    // The range works on the table's current index, whose first key must be the area, as with the
    // UserOrder index. It stays set after the call.
    repairs->setRange({AreaID}, {AreaID});
    repairs->first();
    addRows(repairs, fields);
}

void TKVWAreaTotals::loadFromRows(const std::vector<ReadLineItem> &rows)
{
    // Cleared before the mode is tested, so an area in another mode ends up empty instead of
    // keeping old sums. The rows must have been read in this area's mode, because the choice of
    // mold or ordinary values was made then.
    Clear();
    if (MoldMode != mmAll && MoldMode != mmMold)
        return;
    for (const ReadLineItem &row : rows)
        addLineItem(row);
}

// Starts at the current row and does not rewind, so callers position the rows first.
void TKVWAreaTotals::addRows(orv::db::DataSet *rows, const LineItemFields &fields)
{
    Clear();
    if (MoldMode != mmAll && MoldMode != mmMold)
        return;
    for (; !rows->eof(); rows->next())
        addLineItem(fields, MoldMode == mmMold);
}

// ------------------------------------------------------------------ TAreaTree

namespace {
// The item data under this role is the node's number, which leads from a tree item back to its
// place in m_nodes and m_totals.
constexpr int kNodeRole = Qt::UserRole + 1;
}

TAreaTree::TAreaTree(QWidget *parent) : QTreeWidget(parent)
{
    setVisible(false);
    setFont(QFont(QStringLiteral("Arial"), 9));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    // Equal heights let Qt skip measuring each row; the style sheet below gives all items the same
    // 16 pixels.
    setUniformRowHeights(true);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setStyleSheet(QStringLiteral("QTreeView::item { height: 16px; }"));
}

TAreaTree::~TAreaTree() = default;

// Takes over the totals and returns the node's number, counted from 1 in depth-first order. A
// later insertion, move or deletion can change that number, so keep the item or its totals across
// such calls and not the number.
int TAreaTree::AddChild(int parent, const QString &text, std::unique_ptr<TKVWAreaTotals> totals)
{
    auto *item = new QTreeWidgetItem(QStringList{text});
    m_nodes.push_back(item);
    m_totals.push_back(std::move(totals));
    const int number = int(m_nodes.size());
    item->setData(0, kNodeRole, number);
    // A parent that is not (yet) in the tree puts the node at the top level.
    const bool underParent = parent >= 1 && parent < number;
    // Appended last in depth-first order (the usual case while a tree is built) the
    // numbers stay as they are.
    const bool lastInOrder = !underParent || IsInSubtree(number - 1, parent);
    // The test above has to come before the item is attached: afterwards the new item would itself
    // be the last of the parent's subtree and the answer would always be true.
    if (underParent)
        m_nodes[size_t(parent - 1)]->addChild(item);
    else
        addTopLevelItem(item);
    // With top-level nodes A = 1 and B = 2, a child of B becomes 3 and nothing moves. A child of A
    // has to become 2 and push B to 3, so the tree is numbered again.
    if (lastInOrder)
        return number;
    renumber();
    return numberOf(item);
}

// Walks the items in depth-first order and gives them the numbers 1, 2, 3 and so on, moving each
// totals object along with its item. IsInSubtree and LastInSubtree rely on this order, so each
// change of the tree's shape must end here.
void TAreaTree::renumber()
{
    std::vector<QTreeWidgetItem *> order;
    order.reserve(m_nodes.size());
    std::vector<QTreeWidgetItem *> stack;
    // Pushed last to first, so the stack gives them back first to last.
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        stack.push_back(topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem *item = stack.back();
        stack.pop_back();
        order.push_back(item);
        for (int i = item->childCount() - 1; i >= 0; --i)
            stack.push_back(item->child(i));
    }
    std::vector<std::unique_ptr<TKVWAreaTotals>> totals;
    totals.reserve(order.size());
    // Each setData would otherwise announce a changed item while the numbers are half old and half
    // new.
    const QSignalBlocker quiet(this);
    for (size_t i = 0; i < order.size(); ++i) {
        // The item's old number finds its totals, so it has to be read before the next line
        // overwrites it.
        totals.push_back(std::move(m_totals[size_t(numberOf(order[i]) - 1)]));
        order[i]->setData(0, kNodeRole, int(i + 1));
    }
    // The new list comes from the tree alone, so pointers to deleted items disappear with the old
    // one.
    m_nodes = std::move(order);
    m_totals = std::move(totals);
}

// Number 0 means no node, and a number out of range gives null, so callers can pass either without
// a test.
QTreeWidgetItem *TAreaTree::Item(int node) const
{
    return node >= 1 && node <= NodeCount() ? m_nodes[size_t(node - 1)] : nullptr;
}

int TAreaTree::ChildCount(int node) const
{
    const QTreeWidgetItem *item = Item(node);
    return item ? item->childCount() : 0;
}

// In depth-first order the highest number of a subtree is found by following the last child down;
// a node without children is its own last.
int TAreaTree::LastInSubtree(int node) const
{
    const QTreeWidgetItem *item = Item(node);
    if (!item)
        return 0;
    while (item->childCount() > 0)
        item = item->child(item->childCount() - 1);
    return numberOf(item);
}

bool TAreaTree::IsInSubtree(int node, int root) const
{
    if (!Item(node) || !Item(root))
        return false;
    // A subtree's numbers have no gaps, so two comparisons are enough: node 2 with children 3 and
    // 4 spans 2 to 4. A node counts as part of its own subtree.
    return node >= root && node <= LastInSubtree(root);
}

void TAreaTree::DeleteNode(int node)
{
    QTreeWidgetItem *item = Item(node);
    if (!item)
        return;
    // Worked out while the item still exists, since its children are needed for it.
    const int last = LastInSubtree(node);
    for (int n = node; n <= last; ++n)
        m_totals[size_t(n - 1)].reset();
    // Qt deletes the children too and detaches the item from the tree. m_nodes holds dead pointers
    // from here until renumber replaces it, so nothing may read it in between.
    delete item;
    renumber();
}

// Moves a node with its whole subtree and returns its new number. When `before` is given it
// decides the place and `parent` is ignored; a move that cannot be made returns the old number and
// changes nothing.
int TAreaTree::MoveNode(int node, int parent, int before)
{
    QTreeWidgetItem *item = Item(node);
    if (!item)
        return node;
    if (before) {
        // A node cannot go into its own subtree, because it is taken out with all its children
        // first and the target would leave with it. This also turns away a node placed before
        // itself.
        if (!Item(before) || IsInSubtree(before, node))
            return node;
        parent = Parent(before);
    } else if (parent && (!Item(parent) || IsInSubtree(parent, node))) {
        return node;
    }
    // Taking the current item out of the tree makes Qt choose another, so the selection is noted
    // here and set again at the end.
    const bool wasCurrent = currentItem() == item;
    if (QTreeWidgetItem *p = item->parent())
        p->takeChild(p->indexOfChild(item));
    else
        takeTopLevelItem(indexOfTopLevelItem(item));
    // The old numbers still hold at this point, as m_nodes is not rebuilt until renumber. The
    // target's index is looked up after the removal, so a shift among siblings is already in it.
    QTreeWidgetItem *target = Item(before);
    if (target) {
        if (QTreeWidgetItem *p = target->parent())
            p->insertChild(p->indexOfChild(target), item);
        else
            insertTopLevelItem(indexOfTopLevelItem(target), item);
    } else if (QTreeWidgetItem *p = Item(parent)) {
        p->addChild(item);
    } else {
        addTopLevelItem(item);
    }
    renumber();
    if (wasCurrent)
        setCurrentItem(item);
    return numberOf(item);
}

void TAreaTree::SetText(int node, const QString &text)
{
    if (QTreeWidgetItem *item = Item(node))
        item->setText(0, text);
}

void TAreaTree::ClearNodes()
{
    // This deletes the items that m_nodes points to, so the lists are emptied right after it.
    clear();
    m_nodes.clear();
    m_totals.clear();
}

// The tree keeps ownership. Renumbering moves the owning pointers and not the objects, so the
// result stays valid until its node is deleted or the tree is cleared.
TKVWAreaTotals *TAreaTree::Data(int node) const
{
    return node >= 1 && node <= NodeCount() ? m_totals[size_t(node - 1)].get() : nullptr;
}

QString TAreaTree::Text(int node) const
{
    return node >= 1 && node <= NodeCount() ? m_nodes[size_t(node - 1)]->text(0) : QString();
}

// Null gives 0, so a missing child, sibling or parent from Qt turns into "no node" without further
// tests.
int TAreaTree::numberOf(const QTreeWidgetItem *item) const
{
    return item ? item->data(0, kNodeRole).toInt() : 0;
}

// A top-level node has level 1, and 0 means that there is no such node.
int TAreaTree::Level(int node) const
{
    if (node < 1 || node > NodeCount())
        return 0;
    int level = 1;
    for (const QTreeWidgetItem *p = m_nodes[size_t(node - 1)]->parent(); p; p = p->parent())
        ++level;
    return level;
}

int TAreaTree::Parent(int node) const
{
    return node >= 1 && node <= NodeCount() ? numberOf(m_nodes[size_t(node - 1)]->parent()) : 0;
}

int TAreaTree::FirstChild(int node) const
{
    // Node 0 stands for the root above the top level, which lets Retotal walk the top nodes with
    // the same loop as any group.
    if (node == 0)
        return numberOf(topLevelItem(0));
    if (node < 1 || node > NodeCount())
        return 0;
    return numberOf(m_nodes[size_t(node - 1)]->child(0));
}

// The next sibling, not the next number: the index after the last one yields null from Qt and so
// 0, which ends the loops in sumGroup and Retotal.
int TAreaTree::NextChild(int node) const
{
    if (node < 1 || node > NodeCount())
        return 0;
    const QTreeWidgetItem *item = m_nodes[size_t(node - 1)];
    if (const QTreeWidgetItem *p = item->parent())
        return numberOf(p->child(p->indexOfChild(const_cast<QTreeWidgetItem *>(item)) + 1));
    return numberOf(topLevelItem(indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) + 1));
}

int TAreaTree::Selected() const
{
    return numberOf(currentItem());
}

void TAreaTree::SetSelected(int node)
{
    // A number without a node clears the selection.
    setCurrentItem(node >= 1 && node <= NodeCount() ? m_nodes[size_t(node - 1)] : nullptr);
}

// ------------------------------------------------------------------ TKVWEstimate

TKVWEstimate::TKVWEstimate(orv::db::Table *estimate, int moldMode)
    : MoldMode(moldMode), m_dataSet(estimate), m_tree(new TAreaTree)
{
    // Without an open table the object stays empty and nothing is read or written.
    if (!estimate || !estimate->active())
        return;
    EstimateID = estimate->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    EstimateType = estimate->fieldByName(QStringLiteral("EstimateType"))->asInteger();
    Description = estimate->fieldByName(QStringLiteral("Description"))->asString();
    try {
        Build(estimate->databaseName());
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the tree has to
        // be freed here.
        delete m_tree;
        throw;
    }
}

TKVWEstimate::~TKVWEstimate()
{
    // Other code reaches the estimate through this pointer, so it must not survive the object.
    if (CurrentEstimate == this)
        CurrentEstimate = nullptr;
    delete m_tree;
}

void ReplaceCurrentEstimate(orv::db::Table *estimate)
{
    // Never left pointing at a freed estimate, even when building the new one fails.
    delete std::exchange(CurrentEstimate, nullptr);
    // The old totals are gone before the new ones are built, so until the constructor returns
    // there is no current estimate.
    CurrentEstimate = new TKVWEstimate(estimate);
}

// These are the two tables that Build turns into totals; their versions let RenewCurrentEstimate
// judge whether a finished build still matches the files.
TKVWEstimateSources::TKVWEstimateSources(const QString &claimFolder)
    : m_folder(claimFolder),
      m_versions{orv::db::tableFileVersion(claimFolder, QStringLiteral("areas.db")),
                 orv::db::tableFileVersion(claimFolder, QStringLiteral("repairs.db"))}
{
}

// Reuses the current totals when they are those of the given build and the estimate and its
// sources have not changed, and builds anew otherwise. It returns true for reuse.
bool RenewCurrentEstimate(orv::db::Table *estimate, quint64 build, const TKVWEstimateSources &sources)
{
    const TKVWEstimate *current = CurrentEstimate;
    // Build numbers start at 1, so a caller with no earlier build passes 0 and gets a new one. The
    // type and description are compared because the object copies them when it is built.
    const bool same = current && estimate && estimate->active() && build != 0 && current->BuildNumber() == build
                      && current->EstimateDataSet() == estimate && current->MoldMode == mmAll
                      && current->EstimateID == estimate->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger()
                      && current->EstimateType == estimate->fieldByName(QStringLiteral("EstimateType"))->asInteger()
                      && current->Description == estimate->fieldByName(QStringLiteral("Description"))->asString()
                      && sources.unchanged();
    if (!same) {
        ReplaceCurrentEstimate(estimate);
        return false;
    }
    // Reuse saves reading the tables, but the sums are still made again and written to the row, as
    // after a build.
    CurrentEstimate->Retotal();
    return true;
}

// Area numbers come from the table and have nothing to do with node numbers, so the nodes are
// searched in order. Null means that no node has this area.
TKVWAreaTotals *TKVWEstimate::FindArea(int areaId) const
{
    for (int n = 1; n <= m_tree->NodeCount(); ++n)
        if (m_tree->Data(n)->AreaID == areaId)
            return m_tree->Data(n);
    return nullptr;
}

void TKVWEstimate::Build(const QString &claimFolder)
{
    static quint64 builds = 0;
    // The count runs across all estimates of the process, so no two builds share a number.
    m_build = ++builds;
    m_tree->ClearNodes();
    Clear();

    bool failed = false;
    const std::unique_ptr<orv::db::Table> repairs = openLineItems(claimFolder, failed);
    AbortIfFailed(failed);
    SafeCloseScope closeRepairs(repairs.get());
    orv::db::Table areas(claimFolder, QStringLiteral("areas.db"));
    // The index is set before the open so that the areas arrive in user order, which decides the
    // order of siblings and which nodes exist when a child is added.
    if (SafeSetIndex(&areas, QStringLiteral("UserOrder"), kMsgId) || SafeOpen(&areas, kMsgId))
        orv::SilentAbort();
    SafeCloseScope closeAreas(&areas);

    TForm_WaitAnim *wait = nullptr;
    if (repairs && repairs->recordCount() > kQuietBuildRows)
        wait = ShowWaitAnim((MoldMode == mmMold ? QStringLiteral("Building Mold Estimate Totaller for ")
                                                : QStringLiteral("Building Estimate Totaller for "))
                                + Description,
                            aviCopyFile);
    // Closes the wait window however Build is left, an exception included.
    struct CloseWait {
        TForm_WaitAnim *&w;
        ~CloseWait() { CloseWaitAnim(w); }
    } closeWait{wait};

    // An area's rows taken by a range on the table each time cost most of the build: all
    // line items are read in one query instead, in the same order.
    std::unordered_map<int, std::vector<ReadLineItem>> lineItems;
    if (repairs)
        lineItems = lineItemsByArea(claimFolder, repairs->definition(), MoldMode);
    static const std::vector<ReadLineItem> noRows;
    orv::db::Field *estimateId = areas.fieldByName(QStringLiteral("EstimateID"));
    orv::db::Field *unique = areas.fieldByName(QStringLiteral("UniqueTransaction"));
    orv::db::Field *parent = areas.fieldByName(QStringLiteral("ParentID"));
    orv::db::Field *description = areas.fieldByName(QStringLiteral("Description"));
    orv::db::Field *isRoof = areas.fieldByName(QStringLiteral("IsRoof"));
    // Looked up with findField because the table may lack it; a roof row then counts as a plain
    // roof.
    orv::db::Field *isElevation = areas.findField(QStringLiteral("IsElevation"));
    orv::db::Field *isGroup = areas.fieldByName(QStringLiteral("IsGroup"));
    for (areas.first(); !areas.eof(); areas.next()) {
        // The folder's table holds the areas of all its estimates.
        if (estimateId->asInteger() != EstimateID)
            continue;
        const bool roof = isRoof->asBoolean();
        // IsRoof is tested first, so a row marked both as roof and as group becomes a roof or an
        // elevation and gets line items of its own.
        const int kind = roof ? (isElevation && isElevation->asBoolean() ? akElevation : akRoof)
                              : isGroup->asBoolean() ? akGroup
                                                     : akArea;
        auto totals = std::make_unique<TKVWAreaTotals>(unique->asInteger(), kind, MoldMode);
        TKVWAreaTotals *area = totals.get();
        // The parent value goes to AddChild as a node number, not as an area's key, so it means
        // the right node only while the areas are added in their user order.
        m_tree->AddChild(parent->asInteger(), description->asString(), std::move(totals));
        // A failure while reading goes to the caller with its message: totals missing an
        // area must not be written as if they were whole.
        if (kind != akGroup && repairs) {
            // Groups are left out, because sumGroup fills them from their children. An area
            // without line items gets the empty list, which leaves it cleared.
            const auto rows = lineItems.find(area->AreaID);
            area->loadFromRows(rows == lineItems.end() ? noRows : rows->second);
        }
    }
    // Building therefore also writes: in mode mmAll the estimate row and in mode mmMold the mold
    // row receive the new sums.
    Retotal();
}

// Child groups are summed before they are added, so one call brings a whole branch up to date.
// Clearing first keeps a repeated retotal from counting the children twice.
void TKVWEstimate::sumGroup(int node)
{
    TKVWAreaTotals *group = m_tree->Data(node);
    group->Clear();
    for (int child = m_tree->FirstChild(node); child; child = m_tree->NextChild(child)) {
        if (m_tree->Data(child)->AreaKind == akGroup)
            sumGroup(child);
        group->AddTotals(*m_tree->Data(child));
    }
}

// Works from the area totals in memory and does not read the tables, so areas whose line items
// changed must be reloaded or adjusted first.
void TKVWEstimate::Retotal(bool leaveRowInEdit)
{
    Clear();
    for (int node = m_tree->FirstChild(0); node; node = m_tree->NextChild(node)) {
        if (m_tree->Data(node)->AreaKind == akGroup)
            sumGroup(node);
        // Only the top level is added here, because a group's sums already contain everything
        // below it.
        AddTotals(*m_tree->Data(node));
    }
    if (MoldMode == mmAll)
        writeEstimateRow(leaveRowInEdit);
    else if (MoldMode == mmMold)
        writeMoldRow();
}

namespace {

// The line-item money of the totals, as the estimate row and the sub-estimate rows name it.
void writeLineTotals(orv::db::DataSet *row, const TKVWTotals &t)
{
    // Expects the row in edit and leaves the post to the caller. RCV comes out as the sum of
    // Mat_RCV, Lab_RCV and Equip_RCV, since ckAll adds the same three slots.
    struct Kind {
        int kind;
        const char *prefix;
    };
    static constexpr Kind kinds[] = {{ckMaterial, "Mat_"}, {ckLabor, "Lab_"}, {ckEquipment, "Equip_"}};
    auto set = [row](const QString &name, double v) { row->fieldByName(name)->setAsFloat(v); };
    set(QStringLiteral("RCV"), t.GetRCV(ckAll));
    set(QStringLiteral("Recoverable"), t.GetRecDep(ckAll));
    set(QStringLiteral("NonRecoverable"), t.GetNonRecDep(ckAll));
    set(QStringLiteral("ACV"), t.GetACV(ckAll));
    for (const Kind &k : kinds) {
        const QString p = QLatin1String(k.prefix);
        set(p + QStringLiteral("RCV"), t.GetRCV(k.kind));
        set(p + QStringLiteral("REC"), t.GetRecDep(k.kind));
        set(p + QStringLiteral("NON"), t.GetNonRecDep(k.kind));
        set(p + QStringLiteral("ACV"), t.GetACV(k.kind));
    }
    set(QStringLiteral("STAmount"), t.STAmount);
    set(QStringLiteral("STRDep"), t.STRDep);
    set(QStringLiteral("STNRDep"), t.STNRDep);
    set(QStringLiteral("STACV"), t.STACV);
}

} // namespace

void TKVWEstimate::writeEstimateRow(bool leaveInEdit)
{
    orv::db::Table *row = m_dataSet;
    // The shared estimate table may have moved to another estimate since these totals were
    // built: they are never written into another estimate's row.
    if (!row || !row->active()
        || row->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger() != EstimateID)
        return;
    // A locked estimate and an earlier version are never edited again: their totals are
    // built for showing and printing, and the row keeps the figures it was locked with.
    if (IsEstimateRowReadOnly(row))
        return;
    // Whoever began the edit posts it. A row already in edit is filled and left so, and
    // leaveInEdit matters only when the edit begins here.
    const bool wasEditing = IsInEditMode(row);
    if (!wasEditing && SafeEdit(row, kMsgId))
        orv::SilentAbort();
    writeLineTotals(row, *this);
    auto set = [row](const char *name, double v) { row->fieldByName(QLatin1String(name))->setAsFloat(v); };
    set("Payment", Payment);
    set("Salvage", Salvage);
    // When ORSalvage is set, the user's own salvage figure stands and only the computed one is
    // renewed.
    if (!row->fieldByName(QStringLiteral("ORSalvage"))->asBoolean())
        set("UserSalvage", Salvage);
    set("Hours", Hours);
    set("DTIDiff", GetDTIDiff());
    if (!wasEditing && !leaveInEdit && SafePost(row, kMsgId))
        orv::SilentAbort();
}

void TKVWEstimate::writeMoldRow()
{
    // The mold row lives beside the estimate row: a claim folder without SubEst.db keeps
    // its mold totals in memory only.
    if (!m_dataSet || !orv::db::tableExists(m_dataSet->databaseName(), QStringLiteral("subest.db")))
        return;
    orv::db::Table subEst(m_dataSet->databaseName(), QStringLiteral("subest.db"));
    if (SafeOpen(&subEst, kMsgId))
        orv::SilentAbort();
    SafeCloseScope closing(&subEst);
    subEst.setFilter(QStringLiteral("(EstimateID = ") + QString::number(EstimateID)
                     + QStringLiteral(") and (SubEstimateType = 1 )"));
    subEst.setFiltered(true);
    // The first mold build of an estimate adds its row, posted with its keys and description
    // before the amounts are written. RetotalSubEstimate then finds it by the same type 1.
    if (subEst.isEmpty()) {
        if (SafeAppend(&subEst, kMsgId))
            orv::SilentAbort();
        subEst.fieldByName(QStringLiteral("EstimateID"))->setAsInteger(EstimateID);
        subEst.fieldByName(QStringLiteral("SubEstimateType"))->setAsInteger(1);
        subEst.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Mold Estimate"));
        if (SafePost(&subEst, kMsgId))
            orv::SilentAbort();
    }
    subEst.first();
    if (SafeEdit(&subEst, kMsgId))
        orv::SilentAbort();
    // Only the line-item money is written here; overhead, profit, add-ons and tax of the mold row
    // come from retotalMoldRow, which reads these fields.
    writeLineTotals(&subEst, *this);
    if (SafePost(&subEst, kMsgId))
        orv::SilentAbort();
}
