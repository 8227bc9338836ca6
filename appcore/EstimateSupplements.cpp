/*
 * Makes a supplement of an estimate by copying its row and child rows under a new id and then
 * marking the old row as replaced. CreateSupplement sets the order: the estimate row, its child
 * tables, its settings, its areas with their roofs and repairs, and last the replacement. Each
 * child copy reads its rows into memory, closes the table and appends them with changed keys. When
 * a step fails after the new row is posted, removeSupplementCopy deletes what was copied and the
 * exception goes on to the caller. FixEstimateOrigTypes works apart from this and repairs the
 * original type of stored estimates.
 */
#include "appcore/EstimateSupplements.h"

#include "appcore/NewDocumentRecords.h"
#include "foundation/Counters.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/IniData.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDate>
#include <QSet>

#include <vector>

using orv::db::Field;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
// Numbers of the claim counters that give new ids to copied areas, addons and roofs. Each must
// stay with its own table, or copies take ids from another table's series.
constexpr int kAreaCounter = 2;
constexpr int kAddonCounter = 4;
constexpr int kRoofCounter = 5;

std::function<void(const QString &)> stepHook;

// Announces a step before its work begins. The calls made under CreateSupplement run inside its
// try block, so a hook that throws takes the same undo path as a real failure at that point.
void step(const QString &name)
{
    if (stepHook)
        stepHook(name);
}

// Opens the table with the filter, or raises the silent abort after the message.
void openFiltered(Table &table, const QString &filter)
{
    // An empty filter also switches filtering off, so the whole table is shown.
    table.setFilter(filter);
    table.setFiltered(!filter.isEmpty());
    AbortIfFailed(SafeOpen(&table, kMsgId));
}

using RowValues = std::vector<QVariant>;

// The rows the table shows now, field by field. The copies are appended after all rows
// are read, so that the reading never meets a row it wrote.
std::vector<RowValues> readRows(Table &table)
{
    std::vector<RowValues> rows;
    for (table.first(); !table.eof(); table.next()) {
        RowValues values;
        values.reserve(size_t(table.fieldCount()));
        for (int i = 0; i < table.fieldCount(); ++i)
            values.push_back(table.field(i)->value());
        rows.push_back(std::move(values));
    }
    return rows;
}

// Appends one copy of `values`; `change` then sets the fields that differ. A table's own
// autoincrement numbers its copies anew.
void appendCopy(Table &target, const RowValues &values, const std::function<void(Table &)> &change)
{
    // Values are matched by field position, so they must come from a table with the same field
    // order. The changes run after the plain copy and before the post; they therefore win over the
    // copied values, and no row is stored with the old key.
    AbortIfFailed(SafeAppend(&target, kMsgId));
    for (int i = 0; i < target.fieldCount(); ++i) {
        Field *field = target.field(i);
        if (field->dataType() != orv::db::FieldType::Autoinc && !field->readOnly())
            field->setValue(values.at(size_t(i)));
    }
    change(target);
    SafePostOrAbort(&target, kMsgId);
}

QString numberFilter(const QString &field, int value)
{
    return field + QStringLiteral(" = ") + QString::number(value);
}

// Copies the rows of the table that `filter` shows, each with the changes `change` makes;
// a table the folder lacks is skipped.
void copyRows(const QString &folder, const QString &tableName, const QString &filter,
              const std::function<void(Table &)> &change)
{
    if (!orv::db::tableExists(folder, tableName))
        return;
    Table source(folder, tableName);
    openFiltered(source, filter);
    const std::vector<RowValues> rows = readRows(source);
    // The source is closed before the same table is opened again for appending. The target has no
    // filter, and with no rows read it is opened and closed unchanged.
    SafeClose(&source, kMsgId);
    Table target(folder, tableName);
    AbortIfFailed(SafeOpen(&target, kMsgId));
    for (const RowValues &values : rows)
        appendCopy(target, values, change);
    SafeClose(&target, kMsgId);
}

// Deletes the rows the predicate accepts; failures are ignored (used only to undo a copy
// that failed, whose failure has been shown).
void deleteRowsWhere(const QString &folder, const QString &tableName, const std::function<bool(Table &)> &accept)
{
    orv::IgnoringFailures([&] {
        if (!orv::db::tableExists(folder, tableName))
            return;
        Table table(folder, tableName);
        table.open();
        table.first();
        // Deleting moves the cursor on to the following row, so the loop advances only past rows
        // it keeps; advancing after a delete as well would skip a row.
        while (!table.eof()) {
            if (accept(table))
                table.deleteRecord();
            else
                table.next();
        }
        table.close();
    });
}

// Removes everything a failed supplement copied, so that the claim is as before it.
void removeSupplementCopy(const QString &folder, int newId)
{
    // The predicate keeps the bare pointer, so the field name must outlive it; string literals do.
    auto ofEstimate = [newId](const char *field) {
        return [newId, field](Table &t) { return t.fieldByName(QLatin1String(field))->asInteger() == newId; };
    };
    // Repairs and roofs are found through their area, so the ids of the new areas are collected
    // before the rows of areas.db are deleted. Each table is handled in its own failure guard, so
    // trouble with one does not stop the removal from the others.
    QSet<int> newAreas;
    orv::IgnoringFailures([&] {
        if (!orv::db::tableExists(folder, QStringLiteral("areas.db")))
            return;
        Table areas(folder, QStringLiteral("areas.db"));
        areas.setFilter(numberFilter(QStringLiteral("EstimateID"), newId));
        areas.setFiltered(true);
        areas.open();
        for (areas.first(); !areas.eof(); areas.next())
            newAreas.insert(areas.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger());
    });
    auto inNewArea = [&newAreas](Table &t) { return newAreas.contains(t.fieldByName(QStringLiteral("Area"))->asInteger()); };
    deleteRowsWhere(folder, QStringLiteral("repairs.db"), inNewArea);
    deleteRowsWhere(folder, QStringLiteral("roofs.db"), inNewArea);
    deleteRowsWhere(folder, QStringLiteral("areas.db"), ofEstimate("EstimateID"));
    for (const char *table : {"Addons.db", "Deps.db", "Subest.db", "Trades.db", "MTJobCst.db"})
        deleteRowsWhere(folder, QLatin1String(table), ofEstimate("EstimateID"));
    const QString group = QStringLiteral("LocFac") + QString::number(newId);
    // The closing dash keeps other estimates out: for estimate 15 the prefix "EstID-15-" matches
    // "EstID-15-RoofID-40" but not "EstID-150-RoofID-40".
    const QString roofPrefix = QStringLiteral("EstID-") + QString::number(newId) + QLatin1Char('-');
    deleteRowsWhere(folder, QStringLiteral("IniData.db"), [&](Table &t) {
        const QString g = t.fieldByName(QStringLiteral("Group"))->asString();
        return g == group ||
               (g == QLatin1String("RoofType") && t.fieldByName(QStringLiteral("Item"))->asString().startsWith(roofPrefix));
    });
    deleteRowsWhere(folder, QStringLiteral("Estimate.db"), ofEstimate("UniqueTransaction"));
}

QString supplementDescription(int kind)
{
    switch (kind) {
    case 2: return QStringLiteral("Building Supplement");
    case 8: return QStringLiteral("A.P.S. Supplement");
    case 9: return QStringLiteral("Contents Supplement");
    default: return QStringLiteral("Unknown Supplement");
    }
}

} // namespace

// Estimate 15 with area 40 gives "EstID-15-RoofID-40". removeSupplementCopy builds the front part
// of this text itself, so the two must change together.
QString RoofTypeItem(int estimateId, int areaId)
{
    return QStringLiteral("EstID-") + QString::number(estimateId) + QStringLiteral("-") + QStringLiteral("RoofID-") +
           QString::number(areaId);
}

void SetSupplementStepHook(std::function<void(const QString &step)> hook)
{
    stepHook = std::move(hook);
}

// Copies the rows whose number key is oldId and gives them newId. Where the table has an id of its
// own, idField names it and each copy draws a fresh number from the counter; with an empty idField
// the counter is not used, which is why callers may pass -1.
void CopyChildRowsByNumber(const QString &folder, const QString &table, const QString &keyField, int counter,
                           const QString &idField, int newId, int oldId)
{
    copyRows(folder, table, numberFilter(keyField, oldId), [&](Table &t) {
        t.fieldByName(keyField)->setAsInteger(newId);
        if (!idField.isEmpty())
            t.fieldByName(idField)->setAsInteger(GetClaimAutoInc(counter));
    });
}

void CopyChildRowsByText(const QString &folder, const QString &table, const QString &keyField, const QString &newText,
                         const QString &oldText)
{
    if (!orv::db::tableExists(folder, table))
        return;
    // The table is read unfiltered and the rows are picked in memory by an exact, case-sensitive
    // match. The key's position is taken from the open source, so the picking is finished before
    // it is closed.
    Table source(folder, table);
    AbortIfFailed(SafeOpen(&source, kMsgId));
    // The key is compared as a value, not written into a filter text.
    Field *key = source.fieldByName(keyField);
    std::vector<RowValues> rows;
    for (const RowValues &values : readRows(source))
        if (values.at(size_t(key->index())).toString() == oldText)
            rows.push_back(values);
    SafeClose(&source, kMsgId);
    Table target(folder, table);
    AbortIfFailed(SafeOpen(&target, kMsgId));
    for (const RowValues &values : rows)
        appendCopy(target, values, [&](Table &t) { t.fieldByName(keyField)->setAsString(newText); });
    SafeClose(&target, kMsgId);
}

void CopyAreaRoofs(const QString &folder, int oldArea, int newArea)
{
    copyRows(folder, QStringLiteral("roofs.db"), numberFilter(QStringLiteral("Area"), oldArea), [newArea](Table &t) {
        t.fieldByName(QStringLiteral("Area"))->setAsInteger(newArea);
        t.fieldByName(QStringLiteral("Sequence"))->setAsInteger(GetClaimAutoInc(kRoofCounter));
    });
}

void CopyAreaRepairs(const QString &folder, int oldArea, int newArea, int newEstimate)
{
    // A repair names both its area and its estimate, so both keys change; leaving the old estimate
    // number would tie the copy to the replaced estimate.
    copyRows(folder, QStringLiteral("repairs.db"), numberFilter(QStringLiteral("Area"), oldArea),
             [newArea, newEstimate](Table &t) {
                 t.fieldByName(QStringLiteral("Area"))->setAsInteger(newArea);
                 t.fieldByName(QStringLiteral("Estimate"))->setAsInteger(newEstimate);
             });
}

void CopyEstimateAreas(const QString &folder, int oldId, int newId)
{
    if (!orv::db::tableExists(folder, QStringLiteral("areas.db")))
        return;
    Table source(folder, QStringLiteral("areas.db"));
    openFiltered(source, numberFilter(QStringLiteral("EstimateID"), oldId));
    const std::vector<RowValues> rows = readRows(source);
    SafeClose(&source, kMsgId);

    Table target(folder, QStringLiteral("areas.db"));
    AbortIfFailed(SafeOpen(&target, kMsgId));
    // Positions are looked up in the target but used on rows read from the source; this holds
    // because both are the same table.
    const int idIndex = target.fieldByName(QStringLiteral("UniqueTransaction"))->index();
    const int oldAidIndex = target.fieldByName(QStringLiteral("OldAID"))->index();
    const int groupIndex = target.fieldByName(QStringLiteral("IsGroup"))->index();
    const int roofIndex = target.fieldByName(QStringLiteral("IsRoof"))->index();
    const int elevationIndex = target.fieldByName(QStringLiteral("IsElevation"))->index();
    for (const RowValues &values : rows) {
        step(QStringLiteral("area"));
        const int p = values.at(size_t(idIndex)).toInt();
        const int q = values.at(size_t(oldAidIndex)).toInt();
        // Suppose area 7 has OldAID 0 and its copy gets id 20: the copy stores OldAID 7. When 20
        // is later copied as 33, q is already 7 and is passed on, so 33 also points to 7 and not
        // to 20.
        const int r = GetClaimAutoInc(kAreaCounter);
        // OldAID always names the area of the chain's first estimate.
        appendCopy(target, values, [&](Table &t) {
            t.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(r);
            t.fieldByName(QStringLiteral("EstimateID"))->setAsInteger(newId);
            t.fieldByName(QStringLiteral("OldAID"))->setAsInteger(q != 0 ? q : p);
        });
        // For a group only the area row itself is copied; it gets no roof type, roofs or repairs.
        if (values.at(size_t(groupIndex)).toBool())
            continue;
        // Roof types of all estimates share one settings group and are told apart by item name, so
        // each is written again under the new estimate and area ids. An area without a stored type
        // gets 0.
        if (values.at(size_t(roofIndex)).toBool() && !values.at(size_t(elevationIndex)).toBool()) {
            TIniData ini(folder);
            ini.Open();
            const QString group = QStringLiteral("RoofType");
            ini.WriteInteger(group, RoofTypeItem(newId, r), ini.ReadInteger(group, RoofTypeItem(oldId, p), 0));
        }
        CopyAreaRoofs(folder, p, r);
        CopyAreaRepairs(folder, p, r, newId);
    }
    SafeClose(&target, kMsgId);
}

// Replaces the first estimate of the given kind with a supplement and returns the new id, or 0
// when there is none. On success and on failure the caller's table ends up unfiltered; on success
// it stands on the new row if that can be found. A pending edit in the table is discarded first.
int CreateSupplement(Table *estimates, int kind)
{
    if (IsInEditMode(estimates))
        estimates->cancel();
    estimates->setFilter(QStringLiteral("(EstimateType = ") + QString::number(kind) +
                         QStringLiteral(") and (UniqueTransaction > 0)"));
    estimates->setFiltered(true);
    estimates->first();
    if (estimates->eof()) {
        estimates->setFiltered(false);
        estimates->setFilter(QString());
        estimates->first();
        return 0;
    }
    const QString folder = estimates->databaseName();
    const int oldId = estimates->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    // The number is drawn before copying starts, because the child rows need it as their key. A
    // failed supplement does not give it back.
    const int newId = GetClaimAutoInc(kEstimateCounter);

    // The copy is made whole before the old estimate is marked as replaced: a failure on
    // the way then leaves the claim's estimates as they were.
    bool copied = false;
    try {
        step(QStringLiteral("estimate"));
        Table copy(estimates->databaseName(), estimates->tableName());
        AbortIfFailed(SafeOpen(&copy, kMsgId));
        AbortIfFailed(SafeAppend(&copy, kMsgId));
        // The whole record is copied first, so the fields set below override the old values. For
        // old estimate 12 and new id 15, row 15 gets ParentID 12 and starts unlocked even if 12
        // was locked.
        CopyRecordFields(estimates, &copy);
        copy.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(newId);
        copy.fieldByName(QStringLiteral("ParentID"))->setAsInteger(oldId);
        copy.fieldByName(QStringLiteral("Description"))->setAsString(supplementDescription(kind));
        copy.fieldByName(QStringLiteral("isSupplement"))->setAsBoolean(true);
        copy.fieldByName(QStringLiteral("OrigEstType"))->setAsInteger(kind);
        copy.fieldByName(QStringLiteral("Locked"))->setAsBoolean(false);
        SafePostOrAbort(&copy, kMsgId);
        // Set only once the row is posted: before that nothing is stored under the new id and
        // there is nothing to remove.
        copied = true;
        SafeClose(&copy, kMsgId);

        step(QStringLiteral("Addons.db"));
        CopyChildRowsByNumber(folder, QStringLiteral("Addons.db"), QStringLiteral("EstimateID"), kAddonCounter,
                              QStringLiteral("sequence"), newId, oldId);
        for (const char *table : {"Deps.db", "Subest.db", "Trades.db", "MTJobCst.db"}) {
            step(QLatin1String(table));
            CopyChildRowsByNumber(folder, QLatin1String(table), QStringLiteral("EstimateID"), -1, QString(), newId, oldId);
        }
        step(QStringLiteral("IniData.db"));
        CopyChildRowsByText(folder, QStringLiteral("IniData.db"), QStringLiteral("group"),
                            QStringLiteral("LocFac") + QString::number(newId),
                            QStringLiteral("LocFac") + QString::number(oldId));
        step(QStringLiteral("areas"));
        CopyEstimateAreas(folder, oldId, newId);

        step(QStringLiteral("replace"));
        // The table still has the filter by kind, which the new row meets too, so the old estimate
        // is looked up by its id before it is edited.
        if (!estimates->locate(QStringLiteral("UniqueTransaction"), {oldId}))
            throw orv::EDatabaseError(QStringLiteral("The estimate to be replaced is gone."));
        AbortIfFailed(SafeEdit(estimates, kMsgId));
        // The old row leaves its kind here, so the next supplement of that kind no longer picks it
        // and starts from the newer estimate.
        estimates->fieldByName(QStringLiteral("EstimateType"))->setAsInteger(kReplacedEstimate);
        estimates->fieldByName(QStringLiteral("DateOfSupplement"))->setAsDate(QDate::currentDate());
        estimates->fieldByName(QStringLiteral("Description"))
            ->setAsString(QStringLiteral("Estimate (") +
                          orv::db::valueToString(QDate::currentDate(), orv::db::FieldType::Date) + QLatin1Char(')'));
        SafePostOrAbort(estimates, kMsgId);
    } catch (...) {
        // An edit still open on the old row is cancelled before the filter is changed. The
        // clean-up steps swallow their own failures so that the rethrow below passes on the
        // original exception.
        if (IsInEditMode(estimates))
            orv::IgnoringFailures([estimates] { estimates->cancel(); });
        if (copied)
            removeSupplementCopy(folder, newId);
        orv::IgnoringFailures([estimates] {
            estimates->setFiltered(false);
            estimates->setFilter(QString());
            estimates->first();
        });
        throw;
    }

    estimates->setFiltered(false);
    estimates->setFilter(QString());
    // The new row was written through another table object, so the data is read again before it is
    // looked up.
    estimates->refresh();
    if (!estimates->locate(QStringLiteral("UniqueTransaction"), {newId}))
        estimates->first();

    RecordNewEstimate(kind, true);
    return newId;
}

// Goes through all estimates and gives each a usable original type, taken from its own type or,
// failing that, from the supplement that replaced it.
void FixEstimateOrigTypes(const QString &folder)
{
    if (!orv::db::tableExists(folder, QStringLiteral("Estimate.db")))
        return;
    auto valid = [](int kind) { return kind == 2 || kind == 8 || kind == 9 || kind == 10; };
    Table scan(folder, QStringLiteral("Estimate.db"));
    AbortIfFailed(SafeOpen(&scan, kMsgId));
    // A second table object does the look-ups, so that searching for a child does not move the
    // scan's position.
    Table lookup(folder, QStringLiteral("Estimate.db"));
    if (SafeOpen(&lookup, kMsgId)) {
        SafeClose(&scan, kMsgId);
        orv::SilentAbort();
    }
    Field *orig = scan.fieldByName(QStringLiteral("OrigEstType"));
    Field *type = scan.fieldByName(QStringLiteral("EstimateType"));
    auto setOrig = [&](int kind) {
        AbortIfFailed(SafeEdit(&scan, kMsgId));
        orig->setAsInteger(kind);
        SafePostOrAbort(&scan, kMsgId);
    };
    for (scan.first(); !scan.eof(); scan.next()) {
        const int origType = orig->asInteger();
        const int estimateType = type->asInteger();
        // A replaced estimate keeps its valid original type, since its current type no longer
        // tells the kind. For others the current type wins: original 8 with type 2 becomes 2.
        if (valid(origType)) {
            if (estimateType != kReplacedEstimate && estimateType != origType)
                setOrig(estimateType);
            continue;
        }
        if (valid(estimateType)) {
            setOrig(estimateType);
            continue;
        }
        const QString description = scan.fieldByName(QStringLiteral("Description"))->asString();
        // Neither type is usable, so the row whose ParentID names this estimate is asked. If 15
        // has ParentID 12 and type 2, estimate 12 gets 2; if 15 has itself been replaced, its
        // original type is used. When that fails too, the row is left unchanged, the user is told
        // and the scan goes on.
        if (lookup.locate(QStringLiteral("ParentID"), {scan.fieldByName(QStringLiteral("UniqueTransaction"))->value()})) {
            const int childType = lookup.fieldByName(QStringLiteral("EstimateType"))->asInteger();
            const int childOrig = lookup.fieldByName(QStringLiteral("OrigEstType"))->asInteger();
            if (valid(childType))
                setOrig(childType);
            else if (valid(childOrig))
                setOrig(childOrig);
            else
                orv::Messages().messageDlg(QStringLiteral("Estimate Chain Error Type 1\r\nEstimate:") + description +
                                               QStringLiteral("\r\n") + QStringLiteral("Parent:") +
                                               lookup.fieldByName(QStringLiteral("Description"))->asString() +
                                               QStringLiteral("\r\n") + QStringLiteral("Please Call Tech Support"),
                                           orv::MsgDlgType::Error, orv::mbOK);
        } else {
            orv::Messages().messageDlg(QStringLiteral("Estimate Chain Error Type 2 Cannot Locate Parent\r\nEstimate:") +
                                           description + QStringLiteral("\r\n") + QStringLiteral("Please Call Tech Support"),
                                       orv::MsgDlgType::Error, orv::mbOK);
        }
    }
    SafeClose(&lookup, kMsgId);
    SafeClose(&scan, kMsgId);
}
