/*
 * Copies, clones and deletes areas of a claim, in the area tree and in the areas, roofs and
 * repairs tables, and recalculates an area's line items after its dimensions change. Copies run
 * inside inCopyRun, which notes the new area ids, RoofType settings and tree nodes in one CopyRun
 * that nested copies share through currentRun, so a failure at any depth undoes the whole run. The
 * ids also go into a journal file in the claim folder, from which RepairUnfinishedAreaCopy deletes
 * the rows of an interrupted copy. Deleting works on the tables alone and leaves the tree nodes to
 * the caller. Several functions move the shared AreaTable to another row, so callers must not
 * count on its position afterwards.
 */
#include "scope/AreaOps.h"

#include "appcore/EstimateSupplements.h"
#include "estimate/AreaTable.h"
#include "estimate/EstimateTotals.h"
#include "estimate/LineItemValues.h"
#include "foundation/ClaimRecords.h"
#include "foundation/Counters.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HigherServices.h"
#include "foundation/IniData.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/PrivateFiles.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <set>
#include <vector>

using orv::db::Field;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
constexpr int kAreaCounter = 2;
constexpr int kSectionCounter = 5;
constexpr int kBatchRows = 200;

// Empty unless SetAreaCopyStepHook was called, in which case step() passes on each name. An
// exception from the hook travels through the copy like a table failure and triggers the same
// undo.
std::function<void(const QString &)> stepHook;

void step(const char *name)
{
    if (stepHook)
        stepHook(QLatin1String(name));
}

// The tables opened here lie beside the shared AreaTable, so its database name serves as the claim
// folder. Without an AreaTable the result is an empty string.
QString claimFolder()
{
    return AreaTable ? AreaTable->databaseName() : QString();
}

TAreaTree *tree()
{
    return CurrentEstimate ? CurrentEstimate->Tree() : nullptr;
}

// Answers 0 when there is no current estimate or the node carries no totals.
int areaIdOf(int node)
{
    const TKVWAreaTotals *totals = tree() ? tree()->Data(node) : nullptr;
    return totals ? totals->AreaID : 0;
}

// The area ids of a node and of every node below it.
std::vector<int> subtreeAreaIds(int node)
{
    std::vector<int> ids;
    TAreaTree *t = tree();
    if (!t || !t->Item(node))
        return ids;
    // Positions are depth-first, so a subtree is one unbroken run: a node at 4 whose last
    // descendant is at 7 gives positions 4, 5, 6 and 7. The node's own id comes first, and nodes
    // without totals are passed over.
    for (int n = node; n <= t->LastInSubtree(node); ++n)
        if (const TKVWAreaTotals *totals = t->Data(n))
            ids.push_back(totals->AreaID);
    return ids;
}

// Opens a table of the claim folder on an index (safe operations; failures abort).
void openOn(Table &table, const QString &tableName, const QString &index)
{
    table.setDatabaseName(claimFolder());
    table.setTableName(tableName);
    AbortIfFailed(SafeSetIndex(&table, index, kMsgId));
    AbortIfFailed(SafeOpen(&table, kMsgId));
}

// The rows of the table in the range of one area on its area index.
void rangeOnArea(Table &table, int areaId)
{
    // Needs an active index that starts with the area id. An area without rows leaves the table at
    // its end, so the callers' loops simply do not run.
    table.setRange({areaId}, {areaId});
    table.first();
}

// A field a copied row takes over: the table numbers its own autoincrement fields.
bool copyable(const Field *field)
{
    return field->dataType() != orv::db::FieldType::Autoinc && !field->readOnly();
}

// What one copy run made, so that a failure can take it back.
struct CopyRun {
    std::vector<int> newAreas;   // Areas.db rows (their components and line items follow)
    QStringList roofTypes;          // RoofType items written
    // Nodes are remembered by the address of their totals because positions shift when nodes are
    // added or deleted. The addresses are only compared, and the tree owns the objects.
    std::set<const TKVWAreaTotals *> newNodes;
};
// Set only while the outermost inCopyRun is working. Nested copies add to the same record through
// it, and CopyArea relies on it being non-null inside its lambda.
CopyRun *currentRun = nullptr;

// The forgiving counterpart of deleteOfAreas, used for taking a copy back: it opens its own table,
// accepts that the table may not exist, and swallows a failure so that the caller goes on with the
// next table.
void deleteAreaRows(const QString &folder, const QString &tableName, const QString &index, const std::vector<int> &ids)
{
    orv::IgnoringFailures([&] {
        if (ids.empty() || !orv::db::tableExists(folder, tableName))
            return;
        Table table(folder, tableName);
        table.setIndexName(index);
        table.open();
        orv::db::BulkWrite bulk(table, kBatchRows);
        for (const int id : ids) {
            table.setRange({id}, {id});
            // There is no next() in the loop because deleting a row brings the following one under
            // the cursor; stepping as well would skip every second row.
            for (table.first(); !table.eof();) {
                table.deleteRecord();
                bulk.rowDone();
            }
        }
        bulk.commit();
        table.close();
    });
}

// The areas a copy has made so far, kept on disk while it runs: a copy cut short by a
// kill is taken back when the estimate is next opened (RepairUnfinishedAreaCopy).
QString copyJournal(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral(".areacopy.journal"));
}

void journalAreas(const CopyRun &run)
{
    // The whole list is written again for each new area, one decimal id per line, so areas 41 and
    // 42 give two lines. The file thus names every area of the run so far, including those of
    // nested copies.
    QByteArray text;
    for (const int id : run.newAreas)
        text += QByteArray::number(id) + '\n';
    orv::WriteFileReplacing(copyJournal(claimFolder()), text, orv::kInstallationFile);
}

// Takes back everything a failed copy made; failures here are ignored (the copy's own
// failure has been shown).
void undoCopy(const CopyRun &run)
{
    const QString folder = claimFolder();
    // Line items and components go before the area rows they belong to. Each stage ignores its own
    // failures, so one that cannot finish does not keep the later ones from running.
    deleteAreaRows(folder, QStringLiteral("repairs.db"), QStringLiteral("UserOrder"), run.newAreas);
    deleteAreaRows(folder, QStringLiteral("roofs.db"), QStringLiteral("ByArea"), run.newAreas);
    orv::IgnoringFailures([&] {
        const bool wasOpen = AreaTable && AreaTable->active();
        if (!wasOpen)
            return;
        // The failure may have left an edit pending on the shared table. It is dropped before the
        // key lookups move the cursor.
        if (AreaTable->state() != orv::db::DataSetState::Browse)
            AreaTable->cancel();
        for (const int id : run.newAreas)
            if (AreaTable->findKey({id}))
                AreaTable->deleteRecord();
    });
    if (!run.roofTypes.isEmpty()) {
        orv::IgnoringFailures([&] {
            Table ini(folder, QStringLiteral("INIData.db"));
            ini.open();
            for (ini.first(); !ini.eof();) {
                // Only items this run recorded are removed, so the RoofType settings of other
                // areas stay. The cursor advances only when the row was kept, since a deletion
                // already moves it on.
                if (ini.fieldByName(QStringLiteral("Group"))->asString() == QLatin1String("RoofType") &&
                    run.roofTypes.contains(ini.fieldByName(QStringLiteral("Item"))->asString()))
                    ini.deleteRecord();
                else
                    ini.next();
            }
        });
    }
    if (TAreaTree *t = tree()) {
        // Walks from the last position to the first, so a deletion cannot shift the nodes still to
        // be checked, and copied children go before their copied parent.
        for (int n = t->NodeCount(); n >= 1; --n)
            if (run.newNodes.count(t->Data(n)))
                t->DeleteNode(n);
    }
}

// The outermost copy operation owns the run: when it fails, what the run made goes.
template <typename F> int inCopyRun(F &&copy)
{
    // A nested call just runs inside the existing record. Its exception passes up to the outermost
    // call, which alone does the undoing and removes the journal.
    if (currentRun)
        return copy();
    CopyRun run;
    currentRun = &run;
    try {
        // Only an exception counts as failure. A copy that answers -1 ends the run normally, and
        // nothing is undone.
        const int result = copy();
        currentRun = nullptr;
        // Removing the journal marks the copy as finished. If it stayed behind, the next
        // RepairUnfinishedAreaCopy would delete the good copies.
        QFile::remove(copyJournal(claimFolder()));
        return result;
    } catch (...) {
        // The record is detached before the undo starts, so currentRun does not keep pointing at a
        // local object that ends with this function.
        currentRun = nullptr;
        undoCopy(run);
        QFile::remove(copyJournal(claimFolder()));
        throw;
    }
}

} // namespace

// The parameter hides the helper of the same name, so nothing here depends on the shared
// AreaTable. No journal means that no copy was interrupted, and the answer is 0.
int RepairUnfinishedAreaCopy(const QString &claimFolder)
{
    QFile journal(copyJournal(claimFolder));
    if (!journal.open(QIODevice::ReadOnly))
        return 0;
    std::vector<int> ids;
    // The text ends with a newline, so the last piece is empty. It fails the conversion and is
    // skipped, as is any damaged line or an id below 1.
    for (const QByteArray &line : journal.readAll().split('\n')) {
        bool ok = false;
        const int id = line.trimmed().toInt(&ok);
        if (ok && id > 0)
            ids.push_back(id);
    }
    journal.close();
    deleteAreaRows(claimFolder, QStringLiteral("repairs.db"), QStringLiteral("UserOrder"), ids);
    deleteAreaRows(claimFolder, QStringLiteral("roofs.db"), QStringLiteral("ByArea"), ids);
    deleteAreaRows(claimFolder, QStringLiteral("areas.db"), QString(), ids);
    // The journal goes last, so if the repair is itself cut short, the next attempt finds the same
    // ids. Running it twice does no harm because areas without rows are passed over.
    QFile::remove(journal.fileName());
    // Counts the ids named in the journal. One whose row was not yet written when the copy stopped
    // is included, since ids are noted before their rows.
    return int(ids.size());
}

void SetAreaCopyStepHook(std::function<void(const QString &step)> hook)
{
    // An empty function switches the hook off again.
    stepHook = std::move(hook);
}

int CopyArea(int source, int target, bool asChild)
{
    TAreaTree *t = tree();
    // These checks come before the run starts, so a refused copy touches neither the tables nor
    // the journal.
    if (!t || !AreaTable || source <= 0 || !t->Data(source))
        return -1;
    return inCopyRun([&]() -> int {
        const int sourceId = areaIdOf(source);
        // Puts the shared table on the source row, which is what CopyRecordFields reads from
        // below.
        if (!AreaTable->findKey({sourceId}))
            return -1;
        // The new row is written through a second table object on the same file, so AreaTable can
        // stay on the source row while the copy is filled in and posted.
        Table second(claimFolder(), AreaTable->tableName());
        AbortIfFailed(SafeSetIndex(&second, AreaTable->indexName(), kMsgId));
        AbortIfFailed(SafeOpen(&second, kMsgId));
        SafeCloseScope closeSecond(&second);

        step("area");
        AbortIfFailed(SafeAppend(&second, kMsgId));
        CopyRecordFields(AreaTable, &second);
        // The field copy above also brought over the source's id. The new one must replace it
        // before the post, or two rows would carry the same id.
        const int newId = GetClaimAutoInc(kAreaCounter);
        // Named in the journal before its row is written.
        currentRun->newAreas.push_back(newId);
        journalAreas(*currentRun);
        second.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(newId);
        // The copy does not take over the source's amounts.
        for (const char *money : {"RCV", "Recoverable", "Nonrecoverable", "ACV"})
            second.fieldByName(QLatin1String(money))->setAsFloat(0);
        // Looked up with findField because the table may lack this field; the same holds for
        // IsElevation below.
        if (Field *oldAid = second.findField(QStringLiteral("oldaid")))
            oldAid->setAsInteger(0);
        SafePostOrAbort(&second, kMsgId);
        // Read while AreaTable is still on the source row. The refresh and the lookup of the new
        // id below move it away, and the source's estimate is needed later for the RoofType item.
        const int sourceEstimate = AreaTable->fieldByName(QStringLiteral("EstimateID"))->asInteger();
        const int newEstimate = second.fieldByName(QStringLiteral("EstimateID"))->asInteger();
        const QString description = second.fieldByName(QStringLiteral("Description"))->asString();
        const bool group = second.fieldByName(QStringLiteral("IsGroup"))->asBoolean();
        const bool roof = second.fieldByName(QStringLiteral("IsRoof"))->asBoolean();
        const Field *elevationField = second.findField(QStringLiteral("IsElevation"));
        const bool elevation = roof && elevationField && elevationField->asBoolean();
        // The shared table reads the rows again to see the one the second table added.
        AreaTable->refresh();
        AbortIfFailed(!AreaTable->findKey({newId}));

        std::unique_ptr<TKVWAreaTotals> totals;
        if (group) {
            totals = std::make_unique<TKVWAreaTotals>(newId, akGroup);
        } else {
            // IsRoof with IsElevation gives an elevation, IsRoof alone a roof, and neither a plain
            // area. IsElevation without IsRoof has no effect.
            totals = std::make_unique<TKVWAreaTotals>(newId, elevation ? akElevation : roof ? akRoof : akArea);
            if (roof && !elevation) {
                step("roof type");
                const QString folder = claimFolder();
                // A roof's type is kept as an INI setting named after the estimate and the area,
                // not in the area row, so it has to be copied separately. A source without the
                // setting gives 0.
                const int roofType = IniDataReadInteger(folder, QStringLiteral("RoofType"),
                                                        RoofTypeItem(sourceEstimate, sourceId), 0);
                const QString item = RoofTypeItem(newEstimate, newId);
                // Noted before the write, so the undo also covers a write that fails half-way.
                currentRun->roofTypes.push_back(item);
                // The write reports failure as false. Turning that into an abort makes the run
                // undo itself like any other failed step.
                if (!IniDataWriteInteger(folder, QStringLiteral("RoofType"), item, roofType))
                    orv::SilentAbort();
            }
            step("sections");
            CopyAreaSections(sourceId, newId);
            step("line items");
            CopyAreaLineItems(sourceId, newId);
            // Loaded only after the components and line items are in place. A group has none of
            // its own, so it skips this.
            if (!totals->Load(claimFolder()))
                orv::SilentAbort();
        }
        step("tree");
        // The address must be taken before the next lines move the totals into the tree, after
        // which this pointer is null.
        currentRun->newNodes.insert(totals.get());
        // As a sibling, the copy goes under the target's own parent: with target 5 below node 2 it
        // becomes the last child of 2.
        const int parent = asChild ? target : t->Parent(target);
        return t->AddChild(parent, description, std::move(totals));
    });
}

int CopyAreaTree(int source, int target, bool asChild)
{
    return inCopyRun([&]() -> int {
        // May be null here, but CopyArea then answers -1 and the pointer is not used.
        TAreaTree *t = tree();
        const int newNode = CopyArea(source, target, asChild);
        if (newNode < 0)
            return newNode;
        // The copy comes after the source's subtree, so the source's children keep their
        // positions while they are walked; the copy's own position does not move either,
        // because its new children go below it.
        std::vector<const TKVWAreaTotals *> children;
        // The list is complete before the first child is copied, so nodes added during the loop
        // are not picked up as further children.
        for (int child = t->FirstChild(source); child; child = t->NextChild(child))
            children.push_back(t->Data(child));
        int copy = newNode;
        for (const TKVWAreaTotals *childTotals : children) {
            int child = 0;
            // Finds the child's present position from its totals, since the copy functions take
            // positions.
            for (int n = 1; n <= t->NodeCount() && !child; ++n)
                if (t->Data(n) == childTotals)
                    child = n;
            // A group calls this function again for its own children, within the same run. Each
            // copy is appended as the last child, so the children keep their order.
            if (t->Data(child)->AreaKind == akGroup)
                CopyAreaTree(child, copy, true);
            else
                CopyArea(child, copy, true);
        }
        return copy;
    });
}

int CloneArea(int source, int count, const std::function<void(int done)> &progress)
{
    TAreaTree *t = tree();
    // Held by its totals rather than its position, which is looked up anew in each round because
    // earlier copies have added nodes.
    const TKVWAreaTotals *original = t ? t->Data(source) : nullptr;
    if (!original || count <= 0)
        return -1;
    const bool group = original->AreaKind == akGroup;
    return inCopyRun([&]() -> int {
        int last = -1;
        for (int i = 1; i <= count; ++i) {
            int from = 0;
            for (int n = 1; n <= t->NodeCount() && !from; ++n)
                if (t->Data(n) == original)
                    from = n;
            // The original is both source and target with asChild false, so each copy is made from
            // the original, not from the previous copy, and lands after its last sibling.
            last = group ? CopyAreaTree(from, from, false) : CopyArea(from, from, false);
            // Called inside the run: an exception thrown by the callback takes back all the copies
            // made so far, not just the latest.
            if (progress)
                progress(i);
        }
        return last;
    });
}

namespace {

// Copies the rows of one area (a range on the table's area index) into new rows; `change`
// sets what differs in each copy. The rows are posted in short batches.
void copyAreaRows(const QString &tableName, const QString &index, int sourceId, const std::function<void(Table &)> &change)
{
    Table table;
    openOn(table, tableName, index);
    SafeCloseScope close(&table);
    rangeOnArea(table, sourceId);
    // The rows are read completely before the first one is written, so appending cannot disturb
    // the walk through the range.
    std::vector<std::vector<QVariant>> rows;
    for (; !table.eof(); table.next()) {
        std::vector<QVariant> values;
        // Values of fields that will not be copied are stored too, so that position i in the list
        // matches field i of the table.
        for (int i = 0; i < table.fieldCount(); ++i)
            values.push_back(table.field(i)->value());
        rows.push_back(std::move(values));
    }
    // The new rows belong to another area and would fall outside this range, so it is lifted
    // before appending.
    table.cancelRange();
    orv::db::BulkWrite bulk(table, kBatchRows);
    for (const auto &values : rows) {
        AbortIfFailed(SafeAppend(&table, kMsgId));
        for (int i = 0; i < table.fieldCount(); ++i)
            if (copyable(table.field(i)))
                table.field(i)->setValue(values[size_t(i)]);
        // Runs after the plain field copy and before the post, so what it sets wins over the
        // source's values.
        change(table);
        SafePostOrAbort(&table, kMsgId);
        bulk.rowDone();
    }
    bulk.commit();
}

} // namespace

void CopyAreaSections(int sourceId, int newId)
{
    copyAreaRows(QStringLiteral("roofs.db"), QStringLiteral("ByArea"), sourceId, [newId](Table &roofs) {
        roofs.fieldByName(QStringLiteral("Area"))->setAsInteger(newId);
        // The counter is drawn once per row, so each copied component gets its own Sequence.
        roofs.fieldByName(QStringLiteral("Sequence"))->setAsInteger(GetClaimAutoInc(kSectionCounter));
    });
}

void CopyAreaLineItems(int sourceId, int newId)
{
    copyAreaRows(QStringLiteral("repairs.db"), QStringLiteral("UserOrder"), sourceId, [newId](Table &repairs) {
        repairs.fieldByName(QStringLiteral("Area"))->setAsInteger(newId);
        for (const char *cleared : {"DateOfReceipt", "Datepaid", "CheckNumber"})
            if (Field *f = repairs.findField(QLatin1String(cleared)))
                f->clear();
        for (const char *zero : {"SpentAmt", "SpentTax"})
            if (Field *f = repairs.findField(QLatin1String(zero)))
                f->setAsFloat(0);
        // ItemPaid is fetched with fieldByName because the table must have it; the payment fields
        // above may be absent and are then skipped.
        repairs.fieldByName(QStringLiteral("ItemPaid"))->setAsBoolean(false);
        Field *mold = repairs.findField(QStringLiteral("MQuantity"));
        // Items without mold keep their copied values as they are; only a removed mold quantity
        // makes a new total necessary.
        if (mold && mold->asFloat() != 0) {
            mold->setAsFloat(0);
            // The mold share of the values goes with the mold quantity.
            TotalLineItem(&repairs, true);
        }
    });
}

namespace {

// Deletes the rows of the areas, found by a range on the table's area index, in short
// batches.
void deleteOfAreas(const QString &tableName, const QString &index, const std::vector<int> &areaIds)
{
    Table table;
    openOn(table, tableName, index);
    SafeCloseScope close(&table);
    orv::db::BulkWrite bulk(table, kBatchRows);
    for (const int id : areaIds) {
        // Deleting moves to the next row of the range, so the loop only tests for the end. Unlike
        // deleteAreaRows, a failure here aborts the operation.
        for (rangeOnArea(table, id); !table.eof();) {
            AbortIfFailed(SafeDelete(&table, kMsgId));
            bulk.rowDone();
        }
    }
    bulk.commit();
}

} // namespace

void DeleteAreaSections(int areaId)
{
    deleteOfAreas(QStringLiteral("roofs.db"), QStringLiteral("ByArea"), {areaId});
}

void DeleteAreaLineItems(int areaId)
{
    deleteOfAreas(QStringLiteral("repairs.db"), QStringLiteral("UserOrder"), {areaId});
}

void DeleteAreaNode(int position)
{
    TAreaTree *t = tree();
    if (!t || !t->Item(position))
        return;
    std::vector<int> found;
    // Keeps only areas that have a row in the table. Components and line items of ids unknown to
    // AreaTable are left alone.
    for (const int id : subtreeAreaIds(position))
        if (AreaTable->findKey({id}))
            found.push_back(id);
    // Dependent rows go first, so if a later deletion fails, the area row still exists and the
    // deletion can be started again.
    deleteOfAreas(QStringLiteral("roofs.db"), QStringLiteral("ByArea"), found);
    deleteOfAreas(QStringLiteral("repairs.db"), QStringLiteral("UserOrder"), found);
    orv::db::BulkWrite bulk(*AreaTable, kBatchRows);
    for (const int id : found) {
        if (!AreaTable->findKey({id}))
            continue;
        AbortIfFailed(SafeDelete(AreaTable, kMsgId));
        bulk.rowDone();
    }
    bulk.commit();
}

bool GroupHasPaidItems(int position)
{
    const std::vector<int> ids = subtreeAreaIds(position);
    if (ids.empty())
        return false;
    Table repairs;
    openOn(repairs, QStringLiteral("repairs.db"), QStringLiteral("UserOrder"));
    SafeCloseScope closeRepairs(&repairs);
    // The field object stays the same while the table moves and gives the value of the current
    // row, so one lookup serves all areas.
    Field *paid = repairs.fieldByName(QStringLiteral("ItemPaid"));
    for (const int id : ids) {
        for (rangeOnArea(repairs, id); !repairs.eof(); repairs.next())
            if (paid->asBoolean())
                return true;
    }
    return false;
}

bool AreaHasPaidItems()
{
    // The test borrows the shared table and sets a filter on it, which would disturb whoever has
    // it open. False can therefore also mean that nothing was tested.
    if (!RepairsTable || RepairsTable->active())
        return false;
    const int id = AreaTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    RepairsTable->setFilter(QStringLiteral("area = ") + QString::number(id));
    RepairsTable->setFiltered(true);
    // Declared before the table is opened, so the table is closed and the filter removed even when
    // the open fails. For area 12 the filter reads "area = 12".
    struct Restore {
        ~Restore()
        {
            SafeClose(RepairsTable, kMsgId);
            RepairsTable->setFiltered(false);
            RepairsTable->setFilter(QString());
        }
    } restore;
    AbortIfFailed(SafeOpen(RepairsTable, kMsgId));
    return AnyItemPaid(RepairsTable);
}

void RecomputeAreaQuantities(double oldHeight)
{
    TAreaTable *area = CurrentAreaTable();
    if (!area || !RepairsTable)
        return;
    const int id = area->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    const bool vaulted = area->fieldByName(QStringLiteral("IsVaulted"))->asBoolean();
    const double areaHeight = vaulted ? area->fieldByName(QStringLiteral("VaultHeight"))->asFloat()
                                      : area->fieldByName(QStringLiteral("Height"))->asFloat();
    // The units whose typed quantity survives when the area gives none.
    static const QSet<int> kept = {5,  7,  8,  9,  12, 13, 14, 15, 16, 17, 18, 19, 20, 22,
                                   25, 27, 28, 29, 32, 38, 39, 40, 41, 42, 43, 44, 51, 59, 64};
    // The area's rows by a range on the area index, which their changes do not move.
    const QString previousIndex = RepairsTable->indexName();
    AbortIfFailed(SafeSetIndex(RepairsTable, QStringLiteral("UserOrder"), kMsgId));
    AbortIfFailed(SafeOpen(RepairsTable, kMsgId));
    struct Restore {
        QString index;
        ~Restore()
        {
            // This runs while leaving the function, possibly because of an exception, so a failing
            // cancelRange must not throw from here. The index is put back only once the table is
            // closed.
            orv::IgnoringFailures([] { RepairsTable->cancelRange(); });
            SafeClose(RepairsTable, kMsgId);
            SafeSetIndex(RepairsTable, index, kMsgId);
        }
    } restore{previousIndex};
    RepairsTable->setRange({id}, {id});
    // Declared after the restore object and therefore destroyed before it, while the table is
    // still open.
    orv::db::BulkWrite bulk(*RepairsTable, kBatchRows);
    Field *scope = RepairsTable->fieldByName(QStringLiteral("Scope"));
    Field *rawUnits = RepairsTable->fieldByName(QStringLiteral("RawUnits"));
    Field *dbRawUnits = RepairsTable->fieldByName(QStringLiteral("DBRawUnits"));
    Field *height = RepairsTable->fieldByName(QStringLiteral("Height"));
    Field *uom = RepairsTable->fieldByName(QStringLiteral("uomcode"));
    Field *walls = RepairsTable->fieldByName(QStringLiteral("Walls"));
    Field *waste = RepairsTable->fieldByName(QStringLiteral("Waste"));
    Field *dbQuantity = RepairsTable->fieldByName(QStringLiteral("DBQuantity"));
    Field *quantity = RepairsTable->fieldByName(QStringLiteral("Quantity"));
    Field *mold = RepairsTable->fieldByName(QStringLiteral("MQuantity"));
    for (RepairsTable->first(); !RepairsTable->eof(); RepairsTable->next()) {
        // Raw units that differ from the stored calculated value were not taken from the area and
        // stay untouched: 120.5 against 118 is skipped. Items with Scope 8 are skipped as well.
        if (scope->asInteger() == 8 || !FloatsEqual(rawUnits->asFloat(), dbRawUnits->asFloat(), 0.0001))
            continue;
        AbortIfFailed(SafeEdit(RepairsTable, kMsgId));
        // Only an item that still had the area's old height follows the change. With the area
        // going from 8 to 9, an item at 8 becomes 9, while one at 4 stays at 4.
        if (FloatsEqual(height->asFloat(), oldHeight, 0.001))
            height->setAsFloat(areaHeight);
        const int code = uom->asInteger();
        double q = area->GetQuantity(code, walls->asFloat(), height->asFloat());
        const double oldRaw = rawUnits->asFloat();
        // For a unit in the list, an area result of 0 leaves an earlier quantity of, say, 3 in
        // place. For other units the quantity becomes 0.
        if (q == 0 && oldRaw > 0 && kept.contains(code))
            q = oldRaw;
        rawUnits->setAsFloat(q);
        // Both fields get the same value, so the item still counts as calculated and is updated
        // again after the next change.
        dbRawUnits->setAsFloat(q);
        // Waste is a percentage added on top: 33.33 units with 10 percent waste give 36.663,
        // stored as 36.7.
        dbQuantity->setAsFloat(RoundPlaces((1 + waste->asFloat() / 100) * q, 1));
        quantity->setAsFloat(dbQuantity->asFloat());
        // The mold quantity cannot exceed the whole: when the quantity drops to 36.7, a mold
        // quantity of 40 is cut to 36.7. This has to precede the total below, which works on these
        // values.
        if (quantity->asFloat() < mold->asFloat())
            mold->setAsFloat(quantity->asFloat());
        TotalLineItem(RepairsTable, true);
        SafePostOrAbort(RepairsTable, kMsgId);
        bulk.rowDone();
    }
    bulk.commit();
}
