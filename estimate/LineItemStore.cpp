/*
 * Writes line-item rows field by field into the claim's repair rows, its LMT.DB and the macro rows
 * under the data root. A new custom item is appended, filled or copied, given its own numbers,
 * totalled while still unposted, posted, and only then announced to the open sheet. RepairsTable,
 * AreaTable and EstimateTable are shared state, so the current area and row must be set before a
 * call. SplitLineItemIntoSingles and SaveCutBufferAsMacro write several rows and wrap them in a
 * batch that a failure rolls back.
 */
#include "estimate/LineItemStore.h"

#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/LineItemValues.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HigherServices.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QVariant>

#include <utility>

using orv::db::DataSet;
using orv::db::Field;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
// The unit-of-measure code of "EA" (each).
constexpr int kEachUOM = 7;

std::function<void()> &storedLineItemShown()
{
    static std::function<void()> shown;
    return shown;
}

// A column the table lacks is skipped without a message, so a misspelt name here shows only as a
// value that never arrives.
void set(DataSet *t, const char *name, const QVariant &value)
{
    if (Field *f = t->findField(QLatin1String(name)))
        f->setValue(value);
}
double num(DataSet *t, const char *name)
{
    const Field *f = t ? t->findField(QLatin1String(name)) : nullptr;
    return f ? f->asFloat() : 0;
}
bool flag(DataSet *t, const char *name)
{
    const Field *f = t ? t->findField(QLatin1String(name)) : nullptr;
    return f && f->asBoolean();
}

// The height a new line item of the current area gets: the vault height of a vaulted
// area, else its height.
double currentAreaHeight()
{
    if (!AreaTable || !AreaTable->active())
        return 0;
    return num(AreaTable, flag(AreaTable, "IsVaulted") ? "VaultHeight" : "Height");
}

int currentAreaId()
{
    return RepairsTable ? RepairsTable->property("Tag").toInt() : 0;
}

// The fields that make a row a custom line item of the current area; gives its number.
int makeCustomOfCurrentArea(DataSet *t)
{
    // The row must already be in insert or edit. The number is returned because
    // AddUntitledCustomItem also stores it as LastTreeIndex.
    const int unique = GetNextCustom();
    set(t, "Unique", unique);
    set(t, "OrigUnique", 0);
    for (const char *name : {"Serial", "Source", "Make", "Model"})
        set(t, name, QString());
    set(t, "Area", currentAreaId());
    set(t, "Scope", 0);
    set(t, "Estimate", int(num(EstimateTable, "UniqueTransaction")));
    set(t, "UserID", 0);
    return unique;
}

void lineItemAdded()
{
    if (const auto &shown = storedLineItemShown())
        shown();
}

// Deletes every row the (filtered) table shows, one after another from the first.
void deleteShownRows(Table &t)
{
    // Going back to the first row keeps the loop right while rows vanish under the cursor. A
    // failed delete has to leave the loop, since the table would otherwise never become empty.
    while (!t.isEmpty()) {
        t.first();
        AbortIfFailed(SafeDelete(&t, kMsgId));
    }
}

} // namespace

void SetStoredLineItemShown(std::function<void()> shown)
{
    storedLineItemShown() = std::move(shown);
}

bool SaveLineItemToLMT()
{
    Table lmt(GetClaimDir(), QStringLiteral("LMT.DB"));
    AbortIfFailed(SafeOpen(&lmt, kMsgId));
    const int unique = int(num(RepairsTable, "Unique"));
    const int scope = int(num(RepairsTable, "Scope"));
    // Item 120 of scope 2 is looked up as 120;0;2 whatever area it sits in, so saving it again
    // from another area edits the same row.
    if (lmt.locate(QStringLiteral("Unique;Area;Scope"), {unique, 0, scope}))
        AbortIfFailed(SafeEdit(&lmt, kMsgId));
    else
        AbortIfFailed(SafeAppend(&lmt, kMsgId));
    // The key fields are written after the copy, which can bring the current area's number along;
    // the next lookup with area 0 would then miss this row.
    CopyRecordFields(RepairsTable, &lmt);
    set(&lmt, "Unique", unique);
    set(&lmt, "Scope", scope);
    set(&lmt, "Area", 0);
    lmt.post();
    return true;
}

void AddUntitledCustomItem()
{
    Table *t = RepairsTable;
    AbortIfFailed(SafeAppend(t, kMsgId));
    const int unique = makeCustomOfCurrentArea(t);
    set(t, "LinkedToDatabase", false);
    set(t, "STPercent", num(EstimateTable, "DefaultST"));
    set(t, "OrderPicked", GetNextHighest());
    for (const char *name : {"Waste", "DBWaste", "Trade", "DBTrade", "SubTrade", "DBSubTrade", "DBUCEquipment",
                             "DBUCMaterial", "UCEquipment", "UCMaterial", "DBUCUMH", "DBCrewRate", "DBCrewBurden",
                             "DBCrewOP", "UCLabor", "Depreciation", "DepreciationPercent"})
        set(t, name, 0);
    set(t, "ApplyTax", true);
    set(t, "Recoverable", true);
    set(t, "PrintLM", false);
    set(t, "PrintTextSpec", false);
    set(t, "PrintGraphSpec", false);
    set(t, "PrintNotes", true);
    set(t, "Name", QStringLiteral("Untitled Custom"));
    set(t, "DBUOM", kEachUOM);
    set(t, "UOMCode", kEachUOM);
    set(t, "DBFloodId", 0);
    set(t, "LastTreeIndex", unique);
    set(t, "Walls", 100.0);
    set(t, "Height", currentAreaHeight());
    set(t, "UOM", QStringLiteral("EA"));
    for (const char *name : {"RawUnits", "DBRawUnits", "Quantity"})
        set(t, name, 1.0);
    set(t, "MQuantity", 0.0);
    // The row is still in insert, so TotalLineItem fills in the values and leaves the posting to
    // the next line: the row is stored once, complete.
    TotalLineItem(t, true);
    SafePostOrAbort(t, kMsgId);
    lineItemAdded();
}

void DuplicateLineItemAsCustom(DataSet *source)
{
    Table *t = RepairsTable;
    AbortIfFailed(SafeAppend(t, kMsgId));
    // The copy comes first and the overrides after it, or the source's number, area, limits and
    // payment data would end up in the new item.
    CopyRecordFieldRange(source, t, 0, t->fieldCount() - 1);
    set(t, "isDTI", false);
    set(t, "ItemLimit", 0.0);
    set(t, "ItemLimitShadow", 0.0);
    set(t, "ItemPaid", false);
    for (const char *name : {"Datepaid", "CheckNumber", "DateOfReceipt"})
        if (Field *f = t->findField(QLatin1String(name)))
            f->clear();
    set(t, "SpentAmt", 0.0);
    set(t, "SpentTax", 0.0);
    set(t, "LinkedToDatabase", false);
    makeCustomOfCurrentArea(t);
    set(t, "OrderPicked", GetNextHighest());
    set(t, "Walls", 100.0);
    const double height = currentAreaHeight();
    set(t, "Height", height);
    TAreaTable *area = CurrentAreaTable();
    // Without a current area the raw amount is 0. Waste is a percent kept from the source row:
    // 12.345 raw units with 10 percent waste give 13.5795, stored as a quantity of 13.6.
    const double raw = area ? RoundPlaces(area->GetQuantity(int(num(t, "UOMCode")), 100, height), 3) : 0;
    set(t, "RawUnits", raw);
    set(t, "Quantity", RoundPlaces(raw * (1 + num(t, "Waste") / 100), 1));
    set(t, "MQuantity", 0.0);
    TotalLineItem(t, true);
    SafePostOrAbort(t, kMsgId);
    lineItemAdded();
}

bool SplitLineItemIntoSingles(Table *line, TDBRepair *item, int count, int origUnique, int scope)
{
    // Needs the row in edit or insert. It draws fresh numbers at each call and totals the row for
    // quantity 1 without posting it.
    auto single = [&](DataSet *row) {
        set(row, "Unique", GetNextSplit());
        set(row, "OrderPicked", GetNextHighest());
        set(row, "OrigUnique", origUnique);
        set(row, "RawUnits", 1.0);
        set(row, "Quantity", 1.0);
        set(row, "MQuantity", 0.0);
        set(row, "Waste", 0.0);
        TotalLineItem(row, true);
    };
    const bool lineEditing = line->state() == orv::db::DataSetState::Edit;
    // The area's counters are drawn in its row held in edit and written once at the end.
    const bool areaHeld = AreaTable && AreaTable->active() && AreaTable->state() == orv::db::DataSetState::Browse;
    // A second table over the same file takes the appends, so `line` stays on the row being
    // copied.
    Table rows(line->databaseName(), line->tableName());
    bool batch = false;
    try {
        AbortIfFailed(SafeOpen(&rows, kMsgId));
        // Pending edits are posted before the batch opens, so its rollback does not undo them.
        if (lineEditing)
            SafePostOrAbort(line, kMsgId);
        // Only an area row found browsing is edited, posted or cancelled here; one the caller is
        // already editing keeps its state.
        if (areaHeld)
            AbortIfFailed(SafeEdit(AreaTable, kMsgId));
        // The copies and the row's own change share one transaction (the tables share the
        // file): a failure never leaves the item counted twice.
        rows.beginBatch();
        batch = true;
        // Starts at 1 because the row itself is one of the singles: a count of 5 appends 4 copies,
        // a count of 1 appends none and still turns the row into a single.
        for (int i = 1; i < count; ++i) {
            AbortIfFailed(SafeAppend(&rows, kMsgId));
            CopyRecordFields(line, &rows);
            single(&rows);
            SafePostOrAbort(&rows, kMsgId);
        }
        AbortIfFailed(SafeEdit(line, kMsgId));
        single(line);
        SafePostOrAbort(line, kMsgId);
        rows.commitBatch();
        batch = false;
        if (areaHeld)
            SafePostOrAbort(AreaTable, kMsgId);
    } catch (const orv::Exception &) {
        if (batch)
            orv::IgnoringFailures([&] { rows.rollbackBatch(); });
        // Each cleanup step ignores its own failures so that the next one still runs. The refresh
        // follows the rollback so that the row shows its stored values again.
        orv::IgnoringFailures([&] {
            if (line->state() != orv::db::DataSetState::Browse)
                line->cancel();
            line->refresh();
        });
        orv::IgnoringFailures([&] {
            if (areaHeld && AreaTable->state() != orv::db::DataSetState::Browse)
                AreaTable->cancel();
        });
        return false;
    }
    if (item)
        for (int i = 1; i < count; ++i)
            item->AddUsage(scope);
    return true;
}

void SaveCutBufferAsMacro(int macroId)
{
    Table macros(QLatin1String(kDataRootAlias), QStringLiteral("Macros.db"));
    // deleteShownRows empties whatever the table shows, so this filter is what keeps the rows of
    // other macros out of it.
    macros.setFilter(QStringLiteral("MacroID = ") + QString::number(macroId));
    macros.setFiltered(true);
    AbortIfFailed(SafeOpen(&macros, kMsgId));
    // An entry as high as the current area is stored with height 0: in an 8 ft area, 8 becomes 0
    // while 7.5 stays 7.5.
    const double areaHeight = currentAreaHeight();
    // The old rows go only together with the writing of the new ones.
    macros.beginBatch();
    // Any exception rolls the batch back and is thrown on, so the abort still reaches the caller.
    // An empty CutBuffer passes through normally and leaves the macro without rows.
    try {
        deleteShownRows(macros);
        for (const TCutBufferData &entry : CutBuffer) {
            AbortIfFailed(SafeAppend(&macros, kMsgId));
            set(&macros, "MacroID", macroId);
            set(&macros, "RUnique", entry.Unique);
            set(&macros, "RScope", entry.Scope);
            set(&macros, "RLTI", entry.TreeIndex);
            set(&macros, "RWalls", entry.Walls);
            set(&macros, "RHeight", FloatsEqual(entry.Height, areaHeight, 0.0001) ? 0.0 : entry.Height);
            SafePostOrAbort(&macros, kMsgId);
        }
        macros.commitBatch();
    } catch (...) {
        orv::IgnoringFailures([&] { macros.rollbackBatch(); });
        throw;
    }
}

void DeleteMacroItems(int macroId)
{
    Table macros(QLatin1String(kDataRootAlias), QStringLiteral("Macros.db"));
    macros.setFilter(QStringLiteral("MacroID = ") + QString::number(macroId));
    macros.setFiltered(true);
    AbortIfFailed(SafeOpen(&macros, kMsgId));
    deleteShownRows(macros);
    AbortIfFailed(SafeClose(&macros, kMsgId));
}
