/*
 * Turns a TContentsItem into a custom line item of the open scope sheet. AddContentsLineItem
 * appends a row, gives it its Unique, fills it, totals it and posts it, in that order.
 * FillContentsLineItem can also be used alone on a row that is already in edit or insert. Each
 * failure path cancels the pending row before the error goes on, so later commands do not meet a
 * half-filled row.
 */
#include "contents/ContentsLineItem.h"

#include "estimate/EstimatingEnvironment.h"
#include "estimate/LineItemValues.h"
#include "foundation/Counters.h"
#include "foundation/HigherServices.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace {

constexpr int kMsgId = 999;
constexpr int kEach = 7;

// fieldByName is used with the literal field names, so these must match the line item table's
// structure.
void set(orv::db::DataSet *t, const char *field, const QVariant &value)
{
    t->fieldByName(QLatin1String(field))->setValue(value);
}

// A number written as text into a number field; empty text empties it.
void setNumberText(orv::db::DataSet *t, const char *field, const QString &text)
{
    orv::db::Field *f = t->fieldByName(QLatin1String(field));
    if (text.trimmed().isEmpty())
        f->clear();
    else
        f->setAsString(text.trimmed());
}

// The height of the current area: VaultHeight when it is vaulted, otherwise Height. Without an
// open area it is 0.
double areaHeight()
{
    if (!AreaTable || !AreaTable->active())
        return 0;
    return AreaTable->fieldByName(QStringLiteral("IsVaulted"))->asBoolean()
               ? AreaTable->fieldByName(QStringLiteral("VaultHeight"))->asFloat()
               : AreaTable->fieldByName(QStringLiteral("Height"))->asFloat();
}

} // namespace

// Writes fixed defaults first and the item's values among them. The area comes from the data set's
// Tag property, which must therefore be set. Without an EstimateTable the estimate number and tax
// percent are 0.
void FillContentsLineItem(orv::db::DataSet *t, const TContentsItem &item, const TContentsFill &how, void (*nameFailed)())
{
    set(t, "Area", t->property("Tag").toInt());
    set(t, "Scope", 0);
    set(t, "Estimate", EstimateTable ? EstimateTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger() : 0);
    set(t, "UserID", 0);
    set(t, "LinkedToDatabase", false);
    set(t, "STPercent", EstimateTable ? EstimateTable->fieldByName(QStringLiteral("DefaultST"))->asFloat() : 0.0);
    // When this is off, the row keeps its order and no new number is drawn from the counter.
    if (how.setOrderPicked)
        set(t, "OrderPicked", GetNextHighest());
    set(t, "Serial", QString());
    set(t, "Source", item.source);
    set(t, "Make", item.make);
    set(t, "Model", item.model);
    for (const char *zero : {"Waste", "DBWaste", "DBUCEquipment", "UCEquipment", "UCLabor", "DBUCUMH", "DBCrewRate",
                             "DBCrewBurden", "DBCrewOP", "Depreciation", "DepreciationPercent"})
        set(t, zero, 0.0);
    for (const char *zero : {"Trade", "DBTrade", "SubTrade", "DBSubTrade", "DBFloodId"})
        set(t, zero, 0);
    set(t, "ApplyTax", true);
    set(t, "Recoverable", true);
    for (const char *no : {"PrintLM", "PrintTextSpec", "PrintGraphSpec", "PrintFeatures"})
        set(t, no, false);
    set(t, "PrintNotes", item.printNotes);
    // Only the name has its own handler: with nameFailed given, the remaining fields are still
    // written; without it the exception goes to the caller.
    try {
        QString name = item.name;
        if (how.appendName) {
            // An existing name "Sofa" and a new name "Chair" give "Sofa", a line break and
            // "Chair". An empty old name adds no leading break.
            const QString old = t->fieldByName(QStringLiteral("Name"))->asString();
            if (!old.isEmpty())
                name = old + QStringLiteral("\r\n") + name;
        }
        set(t, "Name", name);
    } catch (const orv::Exception &) {
        if (!nameFailed)
            throw;
        nameFailed();
    }
    set(t, "Notes", QString());
    set(t, "DBUOM", kEach);
    set(t, "UOMCode", kEach);
    set(t, "UOM", QStringLiteral("EA"));
    set(t, "LastTreeIndex", t->fieldByName(QStringLiteral("Unique"))->asInteger());
    set(t, "Walls", 100.0);
    set(t, "Height", areaHeight());
    for (const char *one : {"RawUnits", "DBRawUnits", "Quantity"})
        set(t, one, 1.0);
    set(t, "MQuantity", 0.0);
    set(t, "DBUCMaterial", 0.0);
    set(t, "UCMaterial", 0.0);
    set(t, "DBUCMaterial", item.unitPrice);
    set(t, "UCMaterial", item.unitPrice);
    set(t, "isDTI", item.isDTI);
    set(t, "MSRP", item.msrp);
    // The year arrives as text. " 2004 " is trimmed before it is written, and blank text clears
    // the field instead of storing a 0.
    setNumberText(t, "Year", item.year);
    set(t, "Features", item.features);
    set(t, "OrigModel", item.origModel);
    setNumberText(t, "OrigYear", item.origYear);
    set(t, "OrigFeatures", item.origFeatures);
    if (item.expiration.isValid())
        set(t, "ExperationDate", item.expiration);
    else
        t->fieldByName(QStringLiteral("ExperationDate"))->clear();
    set(t, "VCode", item.vcode);
}

void CancelPendingRow(orv::db::DataSet *lines)
{
    orv::IgnoringFailures([&] { SafeCancel(lines, kMsgId); });
}

void AppendContentsRow(orv::db::DataSet *lines)
{
    // The Safe calls return true on failure, so this branch is the error path.
    if (SafeAppend(lines, kMsgId)) {
        CancelPendingRow(lines);
        orv::SilentAbort();
    }
}

void PostContentsRow(orv::db::DataSet *lines)
{
    if (SafePost(lines, kMsgId)) {
        CancelPendingRow(lines);
        orv::SilentAbort();
    }
}

void AddContentsLineItem(const TContentsItem &item)
{
    orv::db::Table *t = RepairsTable;
    AppendContentsRow(t);
    // Covers the steps between append and post. Whatever is thrown, the row is cancelled and the
    // same exception goes on.
    try {
        set(t, "Unique", GetNextCustom());
        // Unique has to be written before this, because the fill copies it into LastTreeIndex.
        FillContentsLineItem(t, item);
        TotalLineItem(t, true);
    } catch (...) {
        CancelPendingRow(t);
        throw;
    }
    // Outside the try block, since PostContentsRow cancels the row itself when the post fails.
    PostContentsRow(t);
}
