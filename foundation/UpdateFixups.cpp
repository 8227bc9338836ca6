/*
 * Corrects the rows of tables whose layout the update has changed: it fills new fields,
 * recalculates contents line items, adds missing phone-book roles and reorganises the report
 * templates. Several steps come in two forms, one that opens the table of a folder itself and one
 * that works in a TableFileChange which the caller opened and has to commit; they share their SQL
 * and log titles. The SQL names fields listed in UpdateFieldLists.cpp, so these must exist before
 * a step runs. Steps that receive an UpdateSteps report failures through LogError, while
 * FixFormVersion and the template steps let them reach the caller.
 */
#include "foundation/UpdateFixups.h"

#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "foundation/SystemUpdate.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Used here for the paths shown in log entries; tables are opened by folder and name separately.
QString join(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

// Runs UPDATE statements (the table named "%1") with their parameters on the rows of one
// table file.
void execUpdates(orv::db::TableFileChange &change, const QStringList &statements, const QVariantList &params = {})
{
    // Every statement receives the same parameter list, so statements run together must agree on
    // what ?1 means. The table name replaces %1 as text, while values stay bound parameters.
    // Nothing is committed here.
    for (const QString &sql : statements)
        change.exec(sql.arg(change.sqlName()), params);
}

// The same on a table of `folder`, straight on its file and in one transaction: a failure
// part-way leaves the table as it was.
void execUpdates(const QString &folder, const QString &table, const QStringList &statements,
                 const QVariantList &params = {})
{
    orv::db::TableFileChange change(folder, table, false);
    execUpdates(change, statements, params);
    change.commit();
}

// The order matters. The first statement takes rows where all three fields are null and gives them
// a date, so the second no longer matches them. The second takes rows that have a server id or a
// version of 0 but no date: SRVClaimID 12, CLVersion 0 and no date becomes version 1 with today's
// date, and keeps the 12. A row with version 3 and no date is left alone. A second run finds
// nothing, because every changed row now has a date.
const QStringList &resetClaimsStatements()
{
    static const QStringList statements{
        QStringLiteral("UPDATE %1 SET SRVClaimID = 0, CLVersion = 1, CLVerDate = ?1 "
                       "WHERE SRVClaimID IS NULL AND CLVersion IS NULL AND CLVerDate IS NULL"),
        QStringLiteral("UPDATE %1 SET CLVersion = 1, CLVerDate = ?1 WHERE CLVerDate IS NULL AND (CLVersion IS NULL OR CLVersion = 0)")};
    return statements;
}

// Null and 0 both count as "no version yet"; a form that already has another version keeps it.
const QStringList &formVersionStatements()
{
    static const QStringList statements{QStringLiteral("UPDATE %1 SET Version = 1 WHERE Version IS NULL OR Version = 0")};
    return statements;
}

// Every row of the table, last to first when `backwards`: edits that move a row in the
// key order do not disturb the walk.
std::vector<orv::db::Bookmark> allRows(orv::db::Table &table, bool backwards = false)
{
    // The bookmarks are gathered before the caller edits anything. An empty table gives an empty
    // list.
    std::vector<orv::db::Bookmark> rows;
    for (table.first(); !table.eof(); table.next())
        rows.push_back(table.bookmark());
    if (backwards)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

// The EstimateType whose line items the sales-tax step recalculates. setMethodStatement() spells
// out the same 9 in its SQL, so both have to change together.
constexpr int kContentsEstimate = 9;

// Runs the UPDATE statements on `table` of the folder; a missing table and a failed
// statement are logged with their titles.
void updateOrLog(UpdateSteps &form, const QString &folder, const QString &table, const QString &missingTitle,
                 const QString &failedTitle, const QStringList &statements, const QVariantList &params = {})
{
    const QString file = join(folder, table);
    // Checked first so that a missing file is logged under its own title, with no error text,
    // instead of as a failed statement.
    if (!orv::db::tableExists(folder, table)) {
        form.LogError(missingTitle, QString(), file);
        return;
    }
    // The statements share one transaction, so when the second fails the first is undone as well,
    // and the log entry stands for the whole list.
    try {
        execUpdates(folder, table, statements, params);
    } catch (const std::exception &e) {
        form.LogError(failedTitle, FailureMessage(e), file);
    }
}

// The sales-tax step's own edit and post of a line item. A record another workstation
// holds is said as the safe edit says it; any other failure leaves the rebuild marker
// and shows what failed. Either ends the step with the silent abort, which the step logs.
void editLineItem(orv::db::Table &items)
{
    // Any EDatabaseError is taken to mean a record in use and does not set the rebuild marker; the
    // other exceptions caught here do.
    try {
        items.edit(); // re-reads the record
    } catch (const orv::EDatabaseError &) {
        orv::Messages().messageDlg(QStringLiteral("Table In Use On The Network, Try Again later: ") + items.displayName(),
                                   orv::MsgDlgType::Information, orv::mbOK, 0);
        orv::SilentAbort();
    } catch (const orv::Exception &e) {
        SetNeedRebuild(true);
        orv::Messages().messageDlg(QStringLiteral("Could not place table in edit mode, TableName :") + items.displayName()
                                       + QStringLiteral("\r\n") + e.message(),
                                   orv::MsgDlgType::Error, orv::mbOK, 0);
        orv::SilentAbort();
    }
}

void postLineItem(orv::db::Table &items)
{
    // Unlike the edit above, a database error gets no milder treatment here: each orv::Exception
    // sets the rebuild marker.
    try {
        items.post();
    } catch (const orv::Exception &e) {
        SetNeedRebuild(true);
        // Drops the pending edit. A failure of the cancel itself is swallowed so that the user
        // still sees why the post failed.
        orv::IgnoringFailures([&] { items.cancel(); });
        orv::Messages().messageDlg(QStringLiteral("Could not post data to Table Name : ") + items.displayName()
                                       + QStringLiteral("\r\n") + e.message(),
                                   orv::MsgDlgType::Error, orv::mbOK, 0);
        orv::SilentAbort();
    }
}

// The update's own recalculation of a contents line item, the same in both editions: the
// item's money from its unit costs and quantity, its depreciation and its sales tax by the
// estimate's method. `value` reads a figure of the item (0 when blank), `flag` a box of
// it, `set` writes a figure; `depMatOnly` and `method` read the estimate's, which without
// an estimate (`estimateOpen` false) are not asked for.
template <typename Value, typename Flag, typename Set, typename DepMatOnly, typename Method>
void contentsFigures(const Value &value, const Flag &flag, const Set &set, bool estimateOpen, const DepMatOnly &depMatOnly,
                     const Method &method)
{
    // Money is rounded to two places at each extended amount, so the order of rounding and
    // subtracting below decides where odd cents go.
    auto r2 = [](double v) { return RoundPlaces(v, 2); };
    const double q = value("Quantity");
    // The percentage becomes a fraction: 25 gives 0.25.
    const double d = value("DepreciationPercent") / 100;
    const double labor = value("UCLabor"), material = value("UCMaterial"), equipment = value("UCEquipment");
    // Stored in UCTotal unrounded; rounding begins with the amounts multiplied by the quantity.
    const double unitTotal = material + labor + equipment;
    set("UCTotal", unitTotal);
    // Labor gets what is left of the rounded total, so the three parts add up to RCV. With
    // quantity 1, material 1.333, labor 2.333 and equipment 0.333, the total 3.999 rounds to 4.00,
    // material to 1.33 and equipment to 0.33, and labor becomes 2.34, although 2.333 alone would
    // round to 2.33.
    const double rcv = r2(unitTotal * q), equipRcv = r2(q * equipment), matRcv = r2(q * material);
    set("RCV", rcv);
    set("Equip_RCV", equipRcv);
    set("Mat_RCV", matRcv);
    set("Lab_RCV", rcv - (matRcv + equipRcv));

    // These zeros stand when there is no open estimate, which makes ACV equal to RCV, and for the
    // parts that a materials-only estimate does not depreciate.
    double dep = 0, matDep = 0, equipDep = 0, labDep = 0;
    // The open check comes first because depMatOnly() may read a field of the estimate table. Here
    // the item's whole depreciation is that of its material: with RCV 100, material 40 and 25
    // percent it is 10, not 25.
    if (estimateOpen && depMatOnly()) {
        dep = r2(d * matRcv);
        matDep = r2(d * matRcv);
    } else if (estimateOpen) {
        // Labor again takes the remainder. Continuing the example above at 10 percent: the total
        // is 0.40, material 0.13 and equipment 0.03, so labor gets 0.24, where 10 percent of 2.34
        // would round to 0.23.
        dep = r2(rcv * d);
        equipDep = r2(d * equipRcv);
        matDep = r2(d * matRcv);
        labDep = dep - (matDep + equipDep);
    }
    set("Depreciation", dep);
    set("Mat_DEP", matDep);
    set("Equip_DEP", equipDep);
    set("Lab_DEP", labDep);
    // Differences of amounts already rounded, so every part keeps RCV minus depreciation equal to
    // ACV. In the example, ACV is 3.60, material 1.20, equipment 0.30 and labor 2.10, which is
    // also 2.34 minus 0.24.
    const double acv = rcv - dep, equipAcv = equipRcv - equipDep, matAcv = matRcv - matDep;
    set("ACV", acv);
    set("Equip_ACV", equipAcv);
    set("Mat_ACV", matAcv);
    set("Lab_ACV", acv - (matAcv + equipAcv));
    set("Hours", RoundPlaces(q * value("DBUCUMH"), 4));

    const double t = value("STPercent");
    // Without an estimate there is no method to ask for, and a zero rate yields no tax under any
    // method.
    if (!estimateOpen || t == 0) {
        // Zeros are written instead of leaving the fields alone, so amounts from an earlier rate
        // do not remain.
        for (const char *name : {"STAmount", "STRDep", "STNRDep", "STACV"})
            set(name, 0);
    } else {
        const bool recoverable = flag("Recoverable");
        // The tax is taken on the full RCV, before depreciation: 8 percent of 200.00 is 16.00. The
        // cases below use these numbers with 25 percent depreciation.
        const double tax = r2(t / 100 * rcv);
        switch (method()) {
        // The whole tax is held back as depreciation and nothing counts toward ACV. The 16.00 goes
        // to STRDep for a recoverable item and to STNRDep for any other.
        case 1:
            set("STAmount", tax);
            set("STRDep", recoverable ? tax : 0);
            set("STNRDep", recoverable ? 0 : tax);
            set("STACV", 0);
            break;
        // The whole tax counts toward ACV. None of it is depreciated, so the item's recoverable
        // flag makes no difference here.
        case 2:
            set("STAmount", tax);
            set("STRDep", 0);
            set("STNRDep", 0);
            set("STACV", tax);
            break;
        // The tax is depreciated at the item's rate: 4.00 of the 16.00 goes to STRDep or STNRDep
        // and 12.00 to STACV, while STAmount still shows the full 16.00.
        case 3: {
            const double depTax = r2(d * tax);
            set("STAmount", tax);
            set("STRDep", recoverable ? depTax : 0);
            set("STNRDep", recoverable ? 0 : depTax);
            set("STACV", r2(tax - depTax));
            break;
        }
        // The tax amount itself is reduced: 16.00 less 4.00 puts 12.00 into both STAmount and
        // STACV, with no depreciation shown. Rounding happens once, at the end, so the result can
        // differ by a cent from method 3, which rounds the tax first.
        case 4: {
            const double amount = r2(t * rcv / 100 - d * (t * rcv / 100));
            set("STAmount", amount);
            set("STRDep", 0);
            set("STNRDep", 0);
            set("STACV", amount);
            break;
        }
        // With any other method, 0 included, no tax figure is set and the four tax fields keep
        // what they hold.
        default: break;
        }
    }
}

// The recalculation of the line item `items` stands on, through the dataset (edited and
// posted by the step's own routines). A paid item keeps its figures.
void recalculateLineItem(orv::db::Table &items, orv::db::Table &estimate)
{
    if (items.fieldByName(QStringLiteral("ItemPaid"))->asBoolean())
        return;
    // A record that the caller already has in edit state is neither edited again nor posted here;
    // its post remains the caller's.
    const bool wasEditing = items.state() == orv::db::DataSetState::Edit;
    if (!wasEditing)
        editLineItem(items);
    // The callbacks go through the dataset's fields, while RecalculateContentsItems passes
    // callbacks over a selected row. The arithmetic is the same for both.
    contentsFigures([&items](const char *name) { return items.fieldByName(QLatin1String(name))->asFloat(); },
                    [&items](const char *name) { return items.fieldByName(QLatin1String(name))->asBoolean(); },
                    [&items](const char *name, double v) { items.fieldByName(QLatin1String(name))->setAsFloat(v); },
                    estimate.active(),
                    [&estimate] { return estimate.fieldByName(QStringLiteral("DepMatonly"))->asBoolean(); },
                    [&estimate] { return estimate.fieldByName(QStringLiteral("NewSTMethod"))->asInteger(); });
    if (!wasEditing)
        postLineItem(items);
}

// The figures the recalculation reads and writes.
const char *const kItemInputs[] = {"Quantity", "DepreciationPercent", "UCLabor", "UCMaterial", "UCEquipment",
                                   "DBUCUMH",  "STPercent",           "Recoverable", "ItemPaid"};
// Has to name every field that contentsFigures can set, because RecalculateContentsItems checks
// just these before it writes them by SQL.
const char *const kItemOutputs[] = {"UCTotal", "RCV",       "Equip_RCV", "Mat_RCV",   "Lab_RCV",  "Depreciation",
                                    "Mat_DEP", "Equip_DEP", "Lab_DEP",   "ACV",       "Equip_ACV", "Mat_ACV",
                                    "Lab_ACV", "Hours",     "STAmount",  "STRDep",    "STNRDep",  "STACV"};

} // namespace

// Today's date is bound as ?1 in both statements, so rows changed in one run carry the same
// CLVerDate.
void ResetClaimsVersion(UpdateSteps &form, const QString &folder)
{
    updateOrLog(form, folder, QStringLiteral("Claims.db"), QStringLiteral("File Not Found when resetting SrvVersion "),
                ResetClaimsVersionFailure(), resetClaimsStatements(), {QDate::currentDate()});
}

// Neither commits nor logs. The caller does both, with ResetClaimsVersionFailure() as the title.
void ResetClaimsVersion(orv::db::TableFileChange &claims)
{
    execUpdates(claims, resetClaimsStatements(), {QDate::currentDate()});
}

// Shared with the folder form above, so a failure reads the same in the log whichever form ran.
QString ResetClaimsVersionFailure()
{
    return QStringLiteral("Failed to Reset Record");
}

// Custom items that have a category are not touched; a null one becomes 0, so a second run finds
// nothing to do.
void FixCustomCategory(UpdateSteps &form, const QString &folder)
{
    updateOrLog(form, folder, QStringLiteral("Custom.db"), QStringLiteral("File Not Found when updating custom items"),
                QStringLiteral("Failed to Update Record"),
                {QStringLiteral("UPDATE %1 SET CustomCat = 0 WHERE CustomCat IS NULL")});
}

// Makes no check that Form.db exists and logs nothing, so a failure reaches the caller as an
// exception.
void FixFormVersion(const QString &folder)
{
    execUpdates(folder, QStringLiteral("Form.db"), formVersionStatements());
}

// The commit is left to the caller, who may have other changes to the same file in the
// transaction.
void FixFormVersion(orv::db::TableFileChange &form)
{
    execUpdates(form, formVersionStatements());
}

// LIMIT 1 ends the query at the first hit. A true answer may cost a needless walk, since the SQL
// also accepts an empty label; a false one means that no row with TrackMold set has a blank label.
bool EstimatesMayNeedBreakOutLabel(orv::db::TableFileChange &estimate)
{
    // The look errs on the side of the walk (any row that could need the label).
    return estimate.hasRows(QStringLiteral("SELECT 1 FROM %1 WHERE TrackMold IS NOT NULL AND TrackMold <> 0 "
                                           "AND (ClmBrkOut IS NULL OR ClmBrkOut = '') LIMIT 1")
                                .arg(estimate.sqlName()));
}

// mayNeedLabel has three states: no value makes the function look for itself, false ends it at
// once, and true goes straight to the walk.
void UpdateClmBreakOutType(UpdateSteps &form, const QString &folder, std::optional<bool> mayNeedLabel)
{
    const QString failed = QStringLiteral("Failed in UpdateClmBreakOutType to %1 the Estimate table");
    // Most folders have no such estimate: one look at the file spares them the walk over
    // every row. A look that fails leaves the walk to find out.
    if (!mayNeedLabel) {
        // Set before the look, because an exception in the query skips the assignment inside the
        // lambda.
        mayNeedLabel = true;
        orv::IgnoringFailures([&] {
            // Lives inside the lambda only, so it is gone before the table is opened exclusively
            // below.
            orv::db::TableFileChange estimate(folder, QStringLiteral("Estimate.db"), false);
            mayNeedLabel = EstimatesMayNeedBreakOutLabel(estimate);
            estimate.commit();
        });
    }
    if (!*mayNeedLabel)
        return;
    orv::db::Table table(folder, QStringLiteral("Estimate.db"));
    // Has to be set before open(), which is where the mode takes effect. If the table cannot be
    // had exclusively, the failure is logged and no estimate is labelled.
    table.setExclusive(true);
    try {
        table.open();
    } catch (const std::exception &e) {
        form.LogError(failed.arg(QStringLiteral("open")), FailureMessage(e), folder);
        return;
    }
    // Fetched once after the open; the field objects follow the table's current row through the
    // loop.
    orv::db::Field *trackMold = table.fieldByName(QStringLiteral("TrackMold"));
    orv::db::Field *breakOut = table.fieldByName(QStringLiteral("ClmBrkOut"));
    for (table.first(); !table.eof(); table.next()) {
        // Touches just mold estimates without a label, so an existing label is never overwritten.
        if (!trackMold->asBoolean() || !breakOut->isNull())
            continue;
        try {
            table.edit();
        } catch (const std::exception &e) {
            form.LogError(failed.arg(QStringLiteral("edit")), FailureMessage(e), folder);
            // The first refusal ends the walk, so the log gets one entry instead of one per row.
            // The close below still runs.
            break;
        }
        try {
            breakOut->setAsString(QStringLiteral("Mold"));
            table.post();
        } catch (const std::exception &e) {
            // The unposted edit is dropped first, so that the close does not meet a record still
            // in edit state.
            orv::IgnoringFailures([&] { table.cancel(); });
            form.LogError(failed.arg(QStringLiteral("post")), FailureMessage(e), folder);
            break;
        }
    }
    try {
        table.close();
    } catch (const std::exception &e) {
        form.LogError(failed.arg(QStringLiteral("close")), FailureMessage(e), folder);
    }
}

namespace {

// Fills in a method just where none is set, so an existing choice survives. A row whose UseRate is
// null matches neither run of the statement and stays without a method.
const QString &setMethodStatement()
{
    static const QString sql = QStringLiteral(
        "UPDATE %1 SET NewSTMethod = ?1 WHERE EstimateType = 9 AND (NewSTMethod IS NULL OR NewSTMethod = 0) AND UseRate = ?2");
    return sql;
}
// Estimates that use a rate get method 2 (full tax in ACV), the others method 4 (tax reduced by
// depreciation). The position in the array also gives the step number in the log titles.
const std::pair<int, bool> kMethods[] = {{2, true}, {4, false}};

QString salesTaxTitle(const QString &what)
{
    return QStringLiteral("Failed to update Sales Tax Method - %1").arg(what);
}

} // namespace

// Works in the caller's transaction and leaves the commit to the caller. The returned list is the
// input of RecalculateContentsItems.
std::vector<ContentsEstimate> SetSalesTaxMethods(orv::db::TableFileChange &estimate)
{
    for (const auto &[method, byRate] : kMethods)
        estimate.exec(setMethodStatement().arg(estimate.sqlName()), {method, byRate});
    // Read after the updates, so the list carries the methods just set. The selected columns
    // follow the order of ContentsEstimate's members, and a method that is still null arrives as
    // 0.
    std::vector<ContentsEstimate> out;
    for (const QVariantList &row : estimate.rows(
             QStringLiteral("SELECT UniqueTransaction, DepMatonly, NewSTMethod FROM %1 WHERE EstimateType = %2 ORDER BY rowid")
                 .arg(estimate.sqlName())
                 .arg(kContentsEstimate)))
        out.push_back({row[0].toLongLong(), row[1].toLongLong() != 0, row[2].toInt()});
    return out;
}

// The same text that FixSalesTaxMethod logs for its first step.
QString SalesTaxMethodFailure()
{
    return salesTaxTitle(QStringLiteral("1 Set NewSTMethod"));
}

QString LineItemRecalculationFailure()
{
    return salesTaxTitle(QStringLiteral("TotalLineItem"));
}

// A false result comes before anything is written, so FixSalesTaxMethod can still do the items
// record by record. After true the new figures wait in the caller's transaction for its commit.
bool RecalculateContentsItems(orv::db::TableFileChange &items, const std::vector<ContentsEstimate> &estimates)
{
    // Only where nobody else can hold a line item, and where a post could refuse nothing:
    // every figure is a field of its kind and in no unique key, and the table checks no
    // field.
    if (!items.exclusive())
        return false;
    const orv::db::TableDef &def = items.definition();
    // SQL updates bypass the dataset's post, so a table with a required field or a minimum or
    // maximum is turned away here, whichever field it is on.
    for (const orv::db::FieldDef &f : def.fields)
        if (f.required || !f.minValue.isNull() || !f.maxValue.isNull())
            return false;
    const auto isNumber = [](orv::db::FieldType t) { return t == orv::db::FieldType::Number || t == orv::db::FieldType::Money; };
    for (const char *name : kItemInputs) {
        const int at = def.fieldIndex(QLatin1String(name));
        if (at < 0)
            return false;
        const orv::db::FieldType t = def.fields[at].type;
        if (!isNumber(t) && t != orv::db::FieldType::Short && t != orv::db::FieldType::Long && t != orv::db::FieldType::Logical)
            return false;
    }
    for (const char *name : kItemOutputs) {
        const int at = def.fieldIndex(QLatin1String(name));
        if (at < 0 || !isNumber(def.fields[at].type))
            return false;
        // A figure that is part of a primary or unique index could collide with another row when
        // it changes, so such a table is refused too.
        for (const orv::db::IndexDef &index : def.indexes)
            if ((index.unique || index.primary) && index.fields.contains(def.fields[at].name, Qt::CaseInsensitive))
                return false;
    }

    QStringList inputs;
    // Quoted as SQL identifiers, in the order of kItemInputs, on which the column lookup below
    // depends.
    for (const char *name : kItemInputs)
        inputs << QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
    const QString select = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE Estimate = ?1")
                               .arg(inputs.join(QLatin1Char(',')), items.sqlName());
    // The column of a figure in a selected row (after the row id).
    const auto at = [](const char *name) {
        // "Quantity" is entry 0 and sits in column 1, "STPercent" is entry 6 and sits in column 7,
        // because the row id takes column 0. The search has no other end than a match, so every
        // name that contentsFigures reads must stand in kItemInputs.
        int i = 0;
        while (qstrcmp(kItemInputs[i], name) != 0)
            ++i;
        return i + 1;
    };
    for (const ContentsEstimate &estimate : estimates) {
        for (const QVariantList &row : items.rows(select, {estimate.id})) {
            // A null ItemPaid converts to 0 and counts as unpaid.
            if (row[at("ItemPaid")].toDouble() != 0)
                continue;
            QStringList sets;
            QVariantList values;
            contentsFigures([&](const char *name) { return row[at(name)].toDouble(); },
                            [&](const char *name) { return row[at(name)].toDouble() != 0; },
                            [&](const char *name, double v) {
                                // Each name and its value are appended together, so the positional
                                // placeholders match the values. For a method without a case the
                                // tax fields are missing from both lists and remain unchanged in
                                // the row.
                                sets << QLatin1Char('"') + QLatin1String(name) + QStringLiteral("\" = ?");
                                values << v;
                            },
                            true, [&] { return estimate.depMatOnly; }, [&] { return estimate.method; });
            // Last, because the placeholder of the WHERE clause follows those of the SET list.
            values << row[0];
            items.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(items.sqlName(), sets.join(QLatin1Char(','))),
                       values);
        }
    }
    return true;
}

// Two halves that `done` can switch off separately: giving estimates their method, and
// recalculating the items. The second reads NewSTMethod from the file, so the first has to be
// committed before it starts.
void FixSalesTaxMethod(UpdateSteps &form, const QString &folder, SalesTaxDone done)
{
    if (!orv::db::tableExists(folder, QStringLiteral("Estimate.db")))
        return;
    const QString file = join(folder, QStringLiteral("Estimate.db"));
    // Both steps in one change of the file; each step's failure is logged under its own
    // title, and a failed commit under the last one (the file then stays as it was).
    const auto stepTitle = [&](int step) { return salesTaxTitle(QStringLiteral("%1 Set NewSTMethod").arg(step + 1)); };
    std::optional<orv::db::TableFileChange> change;
    QString failure;
    if (!done.methodsSet) {
        try {
            change.emplace(folder, QStringLiteral("Estimate.db"), false);
        } catch (const std::exception &e) {
            // Kept as text and thrown again in each step below, so that a file which cannot be
            // opened is logged under both step titles.
            failure = FailureMessage(e);
        }
        // A failed first statement does not stop the second, and the commit afterwards keeps
        // whatever succeeded.
        for (int step = 0; step < 2; ++step) {
            try {
                if (!change)
                    throw orv::EDatabaseError(failure);
                change->exec(setMethodStatement().arg(change->sqlName()), {kMethods[step].first, kMethods[step].second});
            } catch (const std::exception &e) {
                form.LogError(stepTitle(step), FailureMessage(e), file);
            }
        }
    }
    if (change) {
        try {
            change->commit();
        } catch (const std::exception &e) {
            form.LogError(stepTitle(1), FailureMessage(e), file);
        }
        // Ends this hold on the file before the estimate table is opened on it below.
        change.reset();
    }
    if (done.itemsRecalculated || !orv::db::tableExists(folder, QStringLiteral("Repairs.db")))
        return;
    // The form's own table object, pointed at this folder and closed again at the end; its
    // previous folder and table name are not restored.
    orv::db::Table &estimate = *form.EstimateTable;
    estimate.setDatabaseName(folder);
    estimate.setTableName(QStringLiteral("Estimate.db"));
    orv::db::Table items(folder, QStringLiteral("Repairs.db"));
    try {
        estimate.open();
        items.open();
        orv::db::Field *type = estimate.fieldByName(QStringLiteral("EstimateType"));
        orv::db::Field *id = estimate.fieldByName(QStringLiteral("UniqueTransaction"));
        orv::db::BulkWrite bulk(items);
        for (estimate.first(); !estimate.eof(); estimate.next()) {
            if (type->asInteger() != kContentsEstimate)
                continue;
            // The filter is switched off while its text changes and then on again, so that the
            // walk below sees just the items of the current estimate.
            items.setFiltered(false);
            items.setFilter(QStringLiteral("Estimate = ") + QString::number(id->asInteger()));
            items.setFiltered(true);
            for (items.first(); !items.eof(); items.next()) {
                // Reads the depreciation and tax settings from the row on which `estimate` stands,
                // so the estimate cursor must not move inside this loop.
                recalculateLineItem(items, estimate);
                bulk.rowDone();
            }
        }
        // Must come before the items are closed, as bulk writes through that table.
        bulk.commit();
        items.close();
        estimate.close();
    } catch (const std::exception &e) {
        // By now bulk has been destroyed without its commit. The closes are guarded one by one, so
        // that a failure of the first does not skip the second.
        orv::IgnoringFailures([&] { items.close(); });
        orv::IgnoringFailures([&] { estimate.close(); });
        form.LogError(LineItemRecalculationFailure(), FailureMessage(e), file);
    }
}

void AddRoleRows(UpdateSteps &form, const QString &folder)
{
    struct Role {
        int index;
        const char *field;
    };
    // Each role is a row with a fixed negative MTIndex and one logical field set. Two roles share
    // "Mortgagee", so presence is judged by the index and not by the field.
    static constexpr Role kRoles[] = {{-6, "MT Bool"}, {-7, "Mortgagee"}, {-8, "Mortgagee"}, {-9, "Other"}};
    const QString file = join(folder, QStringLiteral("LocalPB.db"));
    if (!orv::db::tableExists(folder, QStringLiteral("LocalPB.db"))) {
        // A missing phone book is logged once, under the first role's name, and not once per role.
        form.LogError(QStringLiteral("File Not Found when adding ") + QLatin1String(kRoles[0].field)
                          + QStringLiteral(" Record"),
                      QString(), file);
        return;
    }
    // Declared before bulk, which refers to it, so that on leaving the function bulk is destroyed
    // first.
    orv::db::Table table(folder, QStringLiteral("LocalPB.db"));
    // The phone book is read once and the missing rows are written together.
    std::unique_ptr<orv::db::BulkWrite> bulk;
    QSet<int> present;
    for (const Role &role : kRoles) {
        if (!form.FolderOK)
            break;
        const QString field = QLatin1String(role.field);
        try {
            // Opened inside the loop's try, so a failed open is logged under the current role and
            // tried again for the next one. Once open, the table is not read again.
            if (!table.active()) {
                table.open();
                bulk = std::make_unique<orv::db::BulkWrite>(table);
                orv::db::Field *index = table.fieldByName(QStringLiteral("MTIndex"));
                for (table.first(); !table.eof(); table.next())
                    present.insert(index->asInteger());
            }
            // Lets the step run again on the same folder without adding a role twice.
            if (present.contains(role.index))
                continue;
            table.append();
            table.fieldByName(QStringLiteral("MTIndex"))->setAsInteger(role.index);
            table.fieldByName(field)->setAsBoolean(true);
            table.post();
            bulk->rowDone();
            present.insert(role.index);
        } catch (const std::exception &e) {
            // Drops the half-filled new row, so that the next role can append its own.
            orv::IgnoringFailures([&] { table.cancel(); });
            form.LogError(QStringLiteral("Failed to add ") + field + QStringLiteral(" Record"), FailureMessage(e), file);
        }
    }
    orv::IgnoringFailures([&] {
        // Null when the table could not be opened, in which case there is nothing to commit.
        if (bulk)
            bulk->commit();
        // Destroyed before the close, since it still refers to the table.
        bulk.reset();
        table.close();
    });
}

// ---------------------------------------------------------------- report-template groups

namespace {

// The groups table of the data root, found by group name on its primary key.
class TemplateGroups {
public:
    explicit TemplateGroups(const QString &root)
        : m_table(root, QStringLiteral("Rpttmpgr.db"))
    {
        m_table.open();
    }
    // Moves the table to the row found. index() reads whatever row the table stands on, so it has
    // to follow a successful find() or an add().
    bool find(const QString &name) { return m_table.findKey({name}); }
    int index() const { return m_table.fieldByName(QStringLiteral("Group Index"))->asInteger(); }
    // Sets the name and the two flags but no "Group Index"; the index is read back from the stored
    // row.
    int add(const QString &name, bool allowDelete, bool orvaneOnly)
    {
        m_table.append();
        m_table.fieldByName(QStringLiteral("Group Name"))->setAsString(name);
        setFlags(allowDelete, orvaneOnly);
        m_table.post();
        // Goes back to the new row by its key, so that index() does not depend on where the post
        // leaves the table.
        find(name);
        return index();
    }
    // Expects the table in edit or append state and leaves the post to the caller.
    void setFlags(bool allowDelete, bool orvaneOnly)
    {
        m_table.fieldByName(QStringLiteral("Allow Delete"))->setAsBoolean(allowDelete);
        m_table.fieldByName(QStringLiteral("Orvane Only"))->setAsBoolean(orvaneOnly);
    }
    orv::db::Table &table() { return m_table; }

private:
    orv::db::Table m_table;
};

// Appends to group `group` of RPTTMPL2.DB every template of `source` whose name the group
// does not have yet.
void copyTemplatesInto(orv::db::Table &source, const QString &root, int group)
{
    orv::db::Table templates(root, QStringLiteral("RPTTMPL2.DB"));
    templates.open();
    orv::db::Field *name = source.fieldByName(QStringLiteral("TemplateName"));
    orv::db::Field *header = source.fieldByName(QStringLiteral("ORVANE Standard Header"));
    orv::db::Field *contents = source.fieldByName(QStringLiteral("Contents"));
    for (source.first(); !source.eof(); source.next()) {
        // The key is group and name, so a template already in the group is not overwritten, and a
        // name that occurs twice in the source is added once.
        if (templates.findKey({group, name->asString()}))
            continue;
        templates.append();
        templates.fieldByName(QStringLiteral("TemplateGroupIndex"))->setAsInteger(group);
        templates.fieldByName(QStringLiteral("TemplateName"))->setAsString(name->asString());
        templates.fieldByName(QStringLiteral("ORVANE Standard Header"))->setValue(header->value());
        // A failure to copy the contents is shown to the user but does not stop the run; the row
        // is still posted with its name and header.
        try {
            templates.fieldByName(QStringLiteral("Contents"))->setValue(contents->value());
        } catch (const orv::Exception &e) {
            orv::Messages().messageDlg(e.message(), orv::MsgDlgType::Error, orv::mbOK);
        }
        templates.post();
    }
    templates.close();
}

// A delivered set replaces its group once: the group's templates are deleted, the set's
// are added, and the set leaves "Updates".
void mergeDeliveredSet(const QString &root, const QString &setName, int group)
{
    const QString updates = ResolvePath(root, QStringLiteral("Updates"));
    // Without a delivered set the group's templates stay as they are; the delete below must not
    // run then.
    if (!orv::db::tableExists(updates, setName + QStringLiteral(".DB")))
        return;
    // Needed before the copy, because copyTemplatesInto skips names that the group already has and
    // would keep the old versions.
    execUpdates(root, QStringLiteral("RPTTMPL2.DB"), {QStringLiteral("DELETE FROM %1 WHERE TemplateGroupIndex = ?1")}, {group});
    {
        // The block ends the set's use before its files are deleted.
        orv::db::Table set(updates, setName + QStringLiteral(".DB"));
        set.open();
        copyTemplatesInto(set, root, group);
        set.close();
    }
    // Removing the files is what makes the replacement happen once. An exception during the copy
    // skips this line and leaves the set in "Updates". The mask also takes files of the same name
    // with other extensions.
    orv::db::deleteFilesByMask(updates, setName + QStringLiteral(".*"));
}

} // namespace

// Creates the groups first, because the templates copied afterwards need a group index to go into.
void AddTemplateGroups(const QString &root)
{
    TemplateGroups groups(root);
    const QString standard = QStringLiteral("Standard Templates");
    if (!groups.find(QStringLiteral("Ungrouped Templates")))
        groups.add(QStringLiteral("Ungrouped Templates"), true, false);
    if (!groups.find(QStringLiteral("User Templates")))
        groups.add(QStringLiteral("User Templates"), false, false);
    // The older name is changed in place, so the group keeps its index and with it its templates.
    // This has to precede the lookup below, which would otherwise add a second group.
    if (groups.find(QStringLiteral("ORVANE Templates"))) {
        groups.table().edit();
        groups.table().fieldByName(QStringLiteral("Group Name"))->setAsString(standard);
        groups.setFlags(false, true);
        groups.table().post();
    }
    const int standardGroup = groups.find(standard) ? groups.index() : groups.add(standard, false, true);

    // Done before the delivered set is merged. If that set is present, it then replaces the whole
    // standard group, including what was copied here.
    if (orv::db::tableExists(root, QStringLiteral("RPTTMPL1.DB"))) {
        {
            orv::db::Table older(root, QStringLiteral("RPTTMPL1.DB"));
            older.open();
            copyTemplatesInto(older, root, standardGroup);
            older.close();
        }
        orv::db::deleteFilesByMask(root, QStringLiteral("RPTTMPL1.*"));
    }
    mergeDeliveredSet(root, QStringLiteral("ORVTmpl"), standardGroup);

    static constexpr std::pair<const char *, const char *> kDeliveredSets[] = {
        {"TRVRep", "TRV Templates"},
        {"DOZORep", "DOZO Templates"},
        {"QY_Rep", "Quenley Templates"},
        {"FB_Reports", "Reva Rarizo Templates"},
    };
    const QString updates = ResolvePath(root, QStringLiteral("Updates"));
    for (const auto &[setName, groupName] : kDeliveredSets) {
        // Checked before the group is touched, so that a set which was not delivered does not
        // leave an empty group behind.
        if (!orv::db::tableExists(updates, QLatin1String(setName) + QStringLiteral(".DB")))
            continue;
        int group;
        if (!groups.find(QLatin1String(groupName))) {
            group = groups.add(QLatin1String(groupName), false, true);
        } else {
            // An existing group just gets its "Orvane Only" flag set; its "Allow Delete" stays as
            // stored.
            groups.table().edit();
            groups.table().fieldByName(QStringLiteral("Orvane Only"))->setAsBoolean(true);
            groups.table().post();
            group = groups.index();
        }
        mergeDeliveredSet(root, QLatin1String(setName), group);
    }
    groups.table().close();
}

// An orphan is a template whose group index has no row in Rpttmpgr.db. Run this after the groups
// have been added, or templates of a group still to come would be moved.
void FixOrphanedTemplates(const QString &root)
{
    QSet<int> groups;
    {
        orv::db::Table table(root, QStringLiteral("Rpttmpgr.db"));
        table.open();
        for (table.first(); !table.eof(); table.next())
            groups.insert(table.fieldByName(QStringLiteral("Group Index"))->asInteger());
        table.close();
    }
    // Written as a fixed index rather than looked up by the name "User Templates".
    constexpr int kUserGroup = 2;
    orv::db::Table templates(root, QStringLiteral("RPTTMPL2.DB"));
    templates.open();
    orv::db::Field *group = templates.fieldByName(QStringLiteral("TemplateGroupIndex"));
    orv::db::Field *name = templates.fieldByName(QStringLiteral("TemplateName"));
    QSet<QString> userNames;
    // Collected first and changed in a second pass, because a new group index moves a row in the
    // key order and would disturb the walk.
    std::vector<orv::db::Bookmark> orphans;
    for (templates.first(); !templates.eof(); templates.next()) {
        if (group->asInteger() == kUserGroup)
            userNames.insert(name->asString());
        if (!groups.contains(group->asInteger()))
            orphans.push_back(templates.bookmark());
    }
    // Renamed first, against the names group 2 had before any template moved there.
    for (const orv::db::Bookmark &row : orphans) {
        templates.gotoBookmark(row);
        const QString oldName = name->asString();
        const int oldGroup = group->asInteger();
        templates.edit();
        // An orphan "Summary" of missing group 7 becomes "7:Summary" if group 2 already has a
        // "Summary"; otherwise it keeps its name. Name and group change in one post, so the row
        // does not pass through a key that is already taken.
        if (userNames.contains(oldName))
            name->setAsString(QString::number(oldGroup) + QLatin1Char(':') + oldName);
        group->setAsInteger(kUserGroup);
        templates.post();
    }
    templates.close();
}

// Copies each drawer's owner to the claims in it. With Boxes rows (5, 12) and (5, 14), drawer 5
// belongs to user 12, and each claim with boxid 5 gets userid 12.
void FixDrawerOwners(UpdateSteps &form, const QString &root)
{
    try {
        QHash<int, int> owners; // drawer -> its owner; the first row of a drawer counts
        {
            orv::db::Table boxes(root, QStringLiteral("Boxes.db"));
            boxes.open();
            for (boxes.first(); !boxes.eof(); boxes.next()) {
                const int box = boxes.fieldByName(QStringLiteral("boxid"))->asInteger();
                if (!owners.contains(box))
                    owners.insert(box, boxes.fieldByName(QStringLiteral("userid"))->asInteger());
            }
            boxes.close();
        }
        orv::db::Table claims(root, QStringLiteral("claims.db"));
        claims.open();
        orv::db::BulkWrite bulk(claims);
        orv::db::Field *box = claims.fieldByName(QStringLiteral("boxid"));
        orv::db::Field *owner = claims.fieldByName(QStringLiteral("userid"));
        for (claims.first(); !claims.eof(); claims.next()) {
            const auto found = owners.constFind(box->asInteger());
            // A claim whose drawer has no row in Boxes.db keeps its owner.
            if (found == owners.constEnd())
                continue;
            claims.edit();
            owner->setAsInteger(*found);
            claims.post();
            bulk.rowDone();
        }
        bulk.commit();
        claims.close();
    } catch (const std::exception &e) {
        // Covers both tables, so the entry carries "NA" in place of a file path.
        form.LogError(QStringLiteral("Failed - CFix"), FailureMessage(e), QStringLiteral("NA"));
    }
}

// Puts a no-break space (character 160) into each of the four name fields that is empty, so none
// of them is blank afterwards.
void RemoveBlankContactNames(UpdateSteps &form, const QString &root)
{
    static const char *const kNameFields[] = {"Last Name", "First Name", "Company", "Branch"};
    try {
        orv::db::Table contacts(root, QStringLiteral("mtadds.DB"));
        contacts.open();
        orv::db::BulkWrite bulk(contacts);
        // Walks a list of bookmarks, since filling in a name can change a row's place in the key
        // order. Rows without an empty name are posted too, unchanged.
        for (const orv::db::Bookmark &row : allRows(contacts, true)) {
            contacts.gotoBookmark(row);
            contacts.edit();
            for (const char *name : kNameFields) {
                orv::db::Field *f = contacts.fieldByName(QLatin1String(name));
                if (f->asString().isEmpty())
                    f->setAsString(QString(QChar(0xA0)));
            }
            contacts.post();
            bulk.rowDone();
        }
        bulk.commit();
        contacts.close();
    } catch (const std::exception &e) {
        form.LogError(QStringLiteral("Failed to change all blanks to #160"), FailureMessage(e), QStringLiteral("NA"));
    }
}
