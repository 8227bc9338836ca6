/*
 * Recomputes the money values of one line item in place. TotalLineItem gathers the unit costs,
 * percents and estimate settings into Inputs, then runs computeValues and computeTax over the
 * item's own fields and, if asked, over the same fields with an "M" prefix. The row itself carries
 * results from step to step: values are written, read back as stored, and used by the next step,
 * so cost must come before depreciation, cash value and tax. The estimate's settings count only
 * while EstimateTable is open.
 */
#include "estimate/LineItemValues.h"

#include "appcore/Edition.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/EstimatingUtilities.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"

#include <QHash>

namespace {

constexpr int kMsgId = 4073;

std::function<void(quint8, int)> &globalChangeDialog()
{
    static std::function<void(quint8, int)> dialog;
    return dialog;
}

// A field of a line item found where it was the last time. A dataset searches its fields
// name by name without regard to case; the retotal of every line item of an estimate
// asks for the same few dozen of Repairs.db's fields thousands of times. A remembered
// position is used only while the field there still has that name.
orv::db::Field *lineField(const orv::db::DataSet *row, const QString &name)
{
    // One map serves all datasets of a thread, so a position may come from another table; the
    // range and name checks catch that. Being per thread, it needs no lock.
    thread_local QHash<QString, int> positions;
    const auto known = positions.constFind(name);
    if (known != positions.constEnd() && *known < row->fieldCount()) {
        orv::db::Field *f = row->field(*known);
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    orv::db::Field *f = row->fieldByName(name);
    // Replaces a position that no longer fits, so the next call for this name takes the short way
    // again.
    positions.insert(name, f->index());
    return f;
}

// One set of values: the line item's own or its mold copy, by field-name prefix.
class ValueSet {
public:
    ValueSet(orv::db::DataSet *row, const char *prefix)
        : m_row(row), m_prefix(QLatin1String(prefix))
    {
    }
    double get(const char *name) const { return field(name)->asFloat(); }
    // Writes at once: later steps read the stored value back.
    double set(const char *name, double value) const
    {
        orv::db::Field *f = field(name);
        f->setAsFloat(value);
        return f->asFloat();
    }

private:
    // With the prefix "M" the name "Mat_RCV" becomes "MMat_RCV"; with the empty one it stays as it
    // is.
    orv::db::Field *field(const char *name) const { return lineField(m_row, m_prefix + QLatin1String(name)); }

    orv::db::DataSet *m_row;
    QString m_prefix;
};

struct Inputs {
    double uct, ucl, ucm, uce;
    // A fraction, not a percent: 25 percent arrives as 0.25. `taxPercent` below stays a percent
    // and is divided where it is used.
    double d;
    bool depMaterialOnly;
    bool estimateOpen;
    bool contents;
    int method;
    double taxPercent;
    bool recoverable;
};

void computeValues(const ValueSet &v, double q, const Inputs &in)
{
    const double rcv = v.set("RCV", RoundMoney(q * in.uct));
    const double equipRcv = v.set("Equip_RCV", RoundMoney(q * in.uce));
    const double matRcv = v.set("Mat_RCV", RoundMoney(q * in.ucm));
    // Labor is the remainder, so the three parts add up to RCV despite rounding. For 3 units at
    // 1.118 material and 2.218 labor, RCV is 10.008, rounded to 10.01, and material 3.35; labor
    // becomes 6.66, where rounding it alone would give 6.65.
    v.set("Lab_RCV", rcv - (matRcv + equipRcv));

    // Without an open estimate nothing is depreciated, and the zeros make the cash values below
    // equal the replacement costs.
    if (!in.estimateOpen) {
        for (const char *f : {"Depreciation", "Mat_DEP", "Lab_DEP", "Equip_DEP"})
            v.set(f, 0);
    } else if (in.depMaterialOnly) {
        // Only material loses value here, so the total equals the material part: 200 of material
        // at 0.25 gives 50 for both, whatever labor and equipment cost.
        v.set("Depreciation", RoundMoney(in.d * matRcv));
        v.set("Mat_DEP", RoundMoney(in.d * matRcv));
        v.set("Equip_DEP", 0);
        v.set("Lab_DEP", 0);
    } else {
        const double dep = v.set("Depreciation", RoundMoney(rcv * in.d));
        const double equipDep = v.set("Equip_DEP", RoundMoney(in.d * equipRcv));
        const double matDep = v.set("Mat_DEP", RoundMoney(in.d * matRcv));
        // The remainder again, so that the parts add up to the rounded total.
        v.set("Lab_DEP", dep - (matDep + equipDep));
    }

    // Reads back what the branches above stored, so it has to follow all of them.
    const double acv = v.set("ACV", v.get("RCV") - v.get("Depreciation"));
    const double equipAcv = v.set("Equip_ACV", v.get("Equip_RCV") - v.get("Equip_DEP"));
    const double matAcv = v.set("Mat_ACV", v.get("Mat_RCV") - v.get("Mat_DEP"));
    v.set("Lab_ACV", acv - (matAcv + equipAcv));
}

void setTax(const ValueSet &v, double amount, double rec, double non, double acv)
{
    v.set("STAmount", amount);
    v.set("STRDep", rec);
    v.set("STNRDep", non);
    v.set("STACV", acv);
}

void computeTax(const ValueSet &v, const Inputs &in)
{
    // Zeros are written rather than the fields skipped, so tax left from an earlier percent or
    // setting is cleared.
    if (!in.estimateOpen || !in.contents || in.taxPercent == 0) {
        setTax(v, 0, 0, 0, 0);
        return;
    }
    const double t = in.taxPercent;
    const double rcv = v.get("RCV");
    // This edition records the tax amount alone; the estimate's method plays no part.
    if (CurrentEdition() == Edition::Contractor) {
        setTax(v, RoundMoney(t / 100 * rcv), 0, 0, 0);
        return;
    }
    // Take 8 percent tax on an RCV of 100 with 25 percent depreciation. Method 1 gives an amount
    // of 8, all of it in STRDep or STNRDep; method 2 an amount of 8 and STACV 8; method 3 an
    // amount of 8, 2 depreciated and STACV 6; method 4 an amount of only 6 and STACV 6.
    switch (in.method) {
    case stAllInRCV: {
        const double amount = RoundMoney(t / 100 * rcv);
        setTax(v, amount, in.recoverable ? amount : 0, in.recoverable ? 0 : amount, 0);
        break;
    }
    case stAllInACV: {
        const double amount = RoundMoney(t / 100 * rcv);
        setTax(v, amount, 0, 0, amount);
        break;
    }
    case stDepreciatedInACV: {
        const double amount = v.set("STAmount", RoundMoney(t / 100 * rcv));
        const double dep = RoundMoney(in.d * amount);
        // The depreciated part goes to one of the two fields and 0 to the other, depending on
        // whether the item is recoverable.
        const double rec = v.set("STRDep", in.recoverable ? dep : 0);
        const double non = v.set("STNRDep", in.recoverable ? 0 : dep);
        v.set("STACV", RoundMoney(amount - rec - non));
        break;
    }
    case stOnlyDepreciated: {
        const double a = t * rcv / 100;
        const double amount = RoundMoney(a - in.d * a);
        setTax(v, amount, 0, 0, amount);
        break;
    }
    default:
        break; // an unknown method keeps the row's tax values
    }
}

} // namespace

QString SalesTaxMethodCaption(int method)
{
    switch (method) {
    case stAllInRCV:
        return QStringLiteral("  <All Sales Tax included in RCV Totals>");
    case stAllInACV:
        return QStringLiteral("  <All Sales Tax included in ACV Totals>");
    case stDepreciatedInACV:
        return QStringLiteral("  <Depreciated Sales Tax included in ACV Totals>");
    case stOnlyDepreciated:
        return QStringLiteral("  <Only Depreciated Sales Tax included in Claim Totals>");
    default:
        return QString();
    }
}

void TotalLineItem(orv::db::DataSet *lineItems, bool withMold)
{
    if (!lineItems || !lineItems->active())
        return;
    const bool contents = !IsNotContentsEstimate();
    const auto field = [lineItems](const char *name) { return lineField(lineItems, QLatin1String(name)); };
    if (contents && field("ItemPaid")->asBoolean())
        return;
    const bool editing = lineItems->state() == orv::db::DataSetState::Edit ||
                         lineItems->state() == orv::db::DataSetState::Insert;
    // A nonzero result means failure. The caller's own edit is never reopened here, nor posted at
    // the end.
    if (!editing && SafeEdit(lineItems, kMsgId))
        orv::SilentAbort();

    const bool estimateOpen = EstimateTable && EstimateTable->active();
    Inputs in{};
    const double q = field("Quantity")->asFloat();
    const double mq = withMold ? field("MQuantity")->asFloat() : 0;
    in.d = field("DepreciationPercent")->asFloat() / 100;
    in.ucl = field("UCLabor")->asFloat();
    in.ucm = field("UCMaterial")->asFloat();
    in.uce = field("UCEquipment")->asFloat();
    // Stored and read back, so the values are computed from the total as the row holds it.
    field("UCTotal")->setAsFloat(in.ucm + in.ucl + in.uce);
    in.uct = field("UCTotal")->asFloat();
    in.estimateOpen = estimateOpen;
    in.depMaterialOnly = estimateOpen && EstimateTable->fieldByName(QStringLiteral("DepMatOnly"))->asBoolean();
    in.contents = contents;
    in.method = estimateOpen ? EstimateTable->fieldByName(QStringLiteral("NewSTMethod"))->asInteger() : 0;
    in.taxPercent = field("STPercent")->asFloat();
    in.recoverable = field("Recoverable")->asBoolean();

    const ValueSet own(lineItems, "");
    const ValueSet mold(lineItems, "M");
    computeValues(own, q, in);
    if (withMold)
        computeValues(mold, mq, in);
    // Labor hours come from the item's own quantity; the mold quantity adds none. 10 units at
    // 0.0333 give 0.333.
    field("Hours")->setAsFloat(RoundPlaces(q * field("DBUCUMH")->asFloat(), 4));
    // Reads RCV from the row, so computeValues must have run for the same set.
    computeTax(own, in);
    if (withMold)
        computeTax(mold, in);

    if (!editing && SafePost(lineItems, kMsgId))
        orv::SilentAbort();
}

void RunGlobalChange(quint8 mode, int changeSet)
{
    // Does nothing until a dialog has been registered.
    if (const auto &dialog = globalChangeDialog())
        dialog(mode, changeSet);
}

void SetGlobalChangeDialog(std::function<void(quint8 mode, int changeSet)> dialog)
{
    globalChangeDialog() = std::move(dialog);
}
