/*
 * Recomputes the money that sits above the line items on an estimate or sub-estimate row: overhead
 * and profit, add-ons, removal and protection, sales tax, and the figures copied to the claim
 * list. Each step reads what earlier steps left on the row and writes its own fields there, so the
 * order counts: add-ons can be a percentage of a base with O and P in it, and the tax base can
 * take in O, P and the taxable add-ons. RetotalEstimate chains the steps on the estimate row and
 * posts it once, while a mold row is posted by each step in turn. A failed table operation raises
 * through AbortIfFailed, which ends the chain at that point.
 */
#include "estimate/EstimateRetotal.h"

#include "estimate/ClaimFigures.h"
#include "estimate/EstimateFolderTable.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/EstimatingUtilities.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <memory>
#include <optional>

namespace {

constexpr int kOPMsgId = 4060;     // "Common:RetotalOP"
constexpr int kAddonsMsgId = 4061; // "Common:RetotalAddons"
constexpr int kMsgId = 999;

// Field access by name on one row.
class Row {
public:
    // The data set is borrowed and read at whatever row it stands on, so one Row follows a loop
    // through a table. Callers put the data set into edit before they use set.
    explicit Row(orv::db::DataSet *ds) : m_ds(ds) {}
    double num(const QString &name) const { return m_ds->fieldByName(name)->asFloat(); }
    double num(const char *name) const { return num(QLatin1String(name)); }
    bool flag(const char *name) const { return m_ds->fieldByName(QLatin1String(name))->asBoolean(); }
    int integer(const char *name) const { return m_ds->fieldByName(QLatin1String(name))->asInteger(); }
    void set(const QString &name, double v) const { m_ds->fieldByName(name)->setAsFloat(v); }
    void set(const char *name, double v) const { set(QLatin1String(name), v); }

private:
    orv::db::DataSet *m_ds;
};

// A money set: RCV, recoverable and non-recoverable depreciation, ACV.
struct Money4 {
    // Lists such as {rcv, rcv - acv, 0, acv} rely on this member order, and members left out of a
    // list are 0.
    double rcv = 0, rec = 0, non = 0, acv = 0;
    Money4 &operator+=(const Money4 &o)
    {
        rcv += o.rcv;
        rec += o.rec;
        non += o.non;
        acv += o.acv;
        return *this;
    }
};

// The prefix comes without its underscore: "O" reads O_RCV, O_REC, O_NON and O_ACV.
Money4 readSet(const Row &row, const QString &prefix)
{
    return {row.num(prefix + QStringLiteral("_RCV")), row.num(prefix + QStringLiteral("_REC")),
            row.num(prefix + QStringLiteral("_NON")), row.num(prefix + QStringLiteral("_ACV"))};
}

// All four fields are written, so passing {} clears a set that an earlier retotal filled.
void writeSet(const Row &row, const QString &prefix, const Money4 &m)
{
    row.set(prefix + QStringLiteral("_RCV"), m.rcv);
    row.set(prefix + QStringLiteral("_REC"), m.rec);
    row.set(prefix + QStringLiteral("_NON"), m.non);
    row.set(prefix + QStringLiteral("_ACV"), m.acv);
}

// Read afresh at each call, because EstimateTable can move to another estimate between calls.
int openEstimateId()
{
    return EstimateTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
}

// Overhead or profit at `percent` of the basis, by the estimate's basis; nothing for an
// unknown basis.
void percentOfBasis(const Row &row, const QString &prefix, int basis, bool apartNonRecoverable, double fraction,
                    const Money4 &b)
{
    const QString rcv = prefix + QStringLiteral("_RCV"), rec = prefix + QStringLiteral("_REC"),
                  non = prefix + QStringLiteral("_NON"), acv = prefix + QStringLiteral("_ACV");
    switch (basis) {
    case 0:
    case 1:
        // Bases 0 and 1 carry no depreciation, so ACV is copied from the rounded RCV. With a
        // fraction of 0.1, an RCV of 1000 and an ACV of 800, basis 0 writes 100 to both fields and
        // basis 1 writes 80 to both.
        row.set(rcv, RoundMoney((basis == 0 ? b.rcv : b.acv) * fraction));
        row.set(rec, 0);
        row.set(acv, row.num(rcv));
        break;
    case 2:
        row.set(rcv, RoundMoney(b.rcv * fraction));
        // With non-recoverable depreciation apart, ACV is what the rounded parts leave, so the
        // four fields balance. A fraction of 0.1 on RCV 1000, recoverable 150 and non-recoverable
        // 50 gives RCV 100, NON 5, REC 15 and ACV 80.
        if (apartNonRecoverable) {
            row.set(non, RoundMoney(fraction * b.non));
            row.set(rec, RoundMoney(b.rec * fraction));
            row.set(acv, row.num(rcv) - (row.num(rec) + row.num(non)));
        } else {
            // Here ACV is rounded and the whole difference counts as recoverable: the same
            // fraction on RCV 1000 and ACV 800 gives ACV 80 and REC 20, and NON keeps the 0 that
            // RetotalOP put there.
            row.set(acv, RoundMoney(fraction * b.acv));
            row.set(rec, row.num(rcv) - row.num(acv));
        }
        break;
    // The RCV, REC and ACV already on the row stay as they are.
    default:
        break;
    }
}

// The open estimate's totals: CurrentEstimate when it is this estimate's, else totals
// built for the occasion (another estimate's trade matrix must never price this one).
class EstimateTotals {
public:
    EstimateTotals()
    {
        // The table object and the estimate's number must both match, since the one table can
        // stand on another row by now. Building a TKVWEstimate ends in its Retotal, which in mode
        // mmAll also writes the line totals into the row, so they are current before the steps
        // read them.
        if (!CurrentEstimate || CurrentEstimate->EstimateDataSet() != EstimateTable
            || CurrentEstimate->EstimateID != openEstimateId())
            m_own = std::make_unique<TKVWEstimate>(EstimateTable);
    }
    // Not null after construction, because a missing CurrentEstimate makes the constructor build
    // m_own. The pointer is borrowed and ends with this object or with CurrentEstimate.
    const TKVWTotals *get() const { return m_own ? m_own.get() : CurrentEstimate; }

private:
    std::unique_ptr<TKVWEstimate> m_own;
};

// The add-ons of the open estimate in the row's folder, ordinary or removal and
// protection ones. A blank RemProt is an ordinary add-on.
void openAddons(EstimateFolderTable &addons, bool removalProtection)
{
    // For estimate 12 the ordinary filter reads "(EstimateID =12) and (remprot <> True)"; the two
    // filters split the estimate's add-ons, so none is counted both here and under removal and
    // protection.
    AbortIfFailed(addons.open(kAddonsMsgId, QStringLiteral("(EstimateID =") + QString::number(openEstimateId())
                                                 + (removalProtection ? QStringLiteral(") and (remprot = True)")
                                                                      : QStringLiteral(") and (remprot <> True)"))));
}

} // namespace

void SumTradeTotals(double &rcv, double &rec, double &non, double &acv, bool excludedOnly, orv::db::DataSet *trades,
                    int trade, const TKVWTotals *totals)
{
    // Cleared before the early returns, so a caller without totals or without an open trades table
    // gets zeros and not its old values.
    rcv = rec = non = acv = 0;
    if (!totals)
        return;
    if (!excludedOnly) {
        if (trade < 0) {
            rcv = totals->GetRCV(ckAll);
            rec = totals->GetRecDep(ckAll);
            non = totals->GetNonRecDep(ckAll);
            acv = totals->GetACV(ckAll);
        } else {
            rcv = totals->GetTradeRCV(ckAll, trade);
            rec = totals->GetTradeRecDep(ckAll, trade);
            non = totals->GetTradeNonRecDep(ckAll, trade);
            acv = totals->GetTradeACV(ckAll, trade);
        }
        return;
    }
    if (!trades || !trades->active())
        return;
    const int estimateId = openEstimateId();
    // The walk below leaves the data set at its end, so the caller's place is noted first and
    // taken up again afterwards.
    const orv::db::Bookmark keep = trades->bookmark();
    orv::db::Field *estimate = trades->fieldByName(QStringLiteral("EstimateID"));
    orv::db::Field *excluded = trades->fieldByName(QStringLiteral("IsExcluded"));
    orv::db::Field *rowTrade = trades->fieldByName(QStringLiteral("Trade"));
    orv::db::Field *rowSubtrade = trades->fieldByName(QStringLiteral("Subtrade"));
    for (trades->first(); !trades->eof(); trades->next()) {
        // The rows are tested here and not filtered, because the data set belongs to the caller
        // and can hold the trades of several estimates.
        if (estimate->asInteger() != estimateId || !excluded->asBoolean())
            continue;
        const int t = rowTrade->asInteger();
        if (trade >= 0 && t != trade)
            continue;
        const int s = rowSubtrade->asInteger();
        // A row whose trade and subtrade have no cell in the totals, or lie outside the matrix,
        // adds 0.
        rcv += totals->GetCellRCV(ckAll, t, s);
        rec += totals->GetCellRecDep(ckAll, t, s);
        non += totals->GetCellNonRecDep(ckAll, t, s);
        acv += totals->GetCellACV(ckAll, t, s);
    }
    if (keep.isValid() && trades->bookmarkValid(keep))
        trades->gotoBookmark(keep);
}

void SumEstimateTradeTotals(double &rcv, double &rec, double &non, double &acv, bool excludedOnly,
                            orv::db::DataSet *trades, int trade)
{
    // Without a current estimate the null pointer goes through and the four sums come back as 0.
    SumTradeTotals(rcv, rec, non, acv, excludedOnly, trades, trade, CurrentEstimate);
}

namespace {

// The row that RetotalEstimate keeps in edit through its steps, to post it once.
orv::db::Table *g_heldRow = nullptr;

// The held row stays in edit for the next step, and RetotalEstimate posts it at the end. A step
// called alone finds g_heldRow null and posts its own change.
void postRetotalled(orv::db::Table *rowTable, int msgId)
{
    if (rowTable != g_heldRow)
        AbortIfFailed(SafePost(rowTable, msgId));
}

} // namespace

void RetotalOP(orv::db::Table *rowTable, const TKVWTotals *totals)
{
    // Opened before the row goes into edit, so a trades table that cannot be opened leaves the row
    // untouched.
    EstimateFolderTable trades(rowTable->databaseName(), QStringLiteral("Trades.db"));
    AbortIfFailed(trades.open(kOPMsgId));
    AbortIfFailed(SafeEdit(rowTable, kOPMsgId));
    const Row row(rowTable);
    const Row settings(EstimateTable);

    // percentOfBasis writes the NON field in just one of its branches; the others count on the 0
    // set here.
    row.set("O_NON", 0);
    row.set("P_NON", 0);
    // With fixed amounts only ACV is derived: an O_RCV of 500 and an O_REC of 60 give an O_ACV of
    // 440.
    if (!settings.flag("IsOPVariable")) {
        // The user's amounts stand.
        row.set("O_ACV", row.num("O_RCV") - row.num("O_REC"));
        row.set("P_ACV", row.num("P_RCV") - row.num("P_REC"));
    } else {
        Money4 all, excluded;
        SumTradeTotals(all.rcv, all.rec, all.non, all.acv, false, trades.get(), -1, totals);
        SumTradeTotals(excluded.rcv, excluded.rec, excluded.non, excluded.acv, true, trades.get(), -1, totals);
        // Excluded trades earn no overhead or profit: with 10000 in all and 2000 in excluded
        // cells, the percentages apply to 8000.
        Money4 basis{all.rcv - excluded.rcv, all.rec - excluded.rec, all.non - excluded.non, all.acv - excluded.acv};

        const int opBasis = settings.integer("OPBasis");
        const bool apart = settings.flag("ExclOPNRDep");
        percentOfBasis(row, QStringLiteral("O"), opBasis, apart, settings.num("O_Percent") / 100, basis);
        // Cumulative profit is also earned on overhead, so O must be on the row before this read.
        // With a basis RCV of 8000 and 10 percent each, O is 800 and P becomes 880 instead of 800.
        if (settings.flag("IsOPCumulative"))
            basis += readSet(row, QStringLiteral("O"));
        percentOfBasis(row, QStringLiteral("P"), opBasis, apart, settings.num("P_Percent") / 100, basis);
    }
    postRetotalled(rowTable, kOPMsgId);
}

// Recalculates the percentage add-ons, takes the fixed ones as stored, and sums them into ADD and
// its two tax parts. It has to run after RetotalOP, whose O and P enter two of the bases, and
// before RetotalSalesTax, which can read ADDT. With moldMode 1 the add-on rows are only read,
// since their stored amounts belong to the estimate row.
void RetotalAddons(orv::db::Table *rowTable, int moldMode)
{
    // The add-ons open first: a table that cannot be opened leaves the row as it was.
    EstimateFolderTable addonTable(EstimateTable->databaseName(), QStringLiteral("Addons.db"));
    openAddons(addonTable, false);
    orv::db::Table &addons = *addonTable;
    AbortIfFailed(SafeEdit(rowTable, kAddonsMsgId));

    const Row row(rowTable);
    const double rcv = row.num("RCV"), acv = row.num("ACV");
    const double rcvPlus = rcv + row.num("O_RCV") + row.num("P_RCV");
    const double acvPlus = acv + row.num("O_ACV") + row.num("P_ACV");

    Money4 all, taxable, nonTaxable;
    const Row addon(&addons);
    // The changed add-on rows are written together.
    std::optional<orv::db::BulkWrite> batch;
    for (addons.first(); !addons.eof(); addons.next()) {
        double amount = 0, depreciation = 0;
        if (addon.flag("IsVariableCost")) {
            // ApplyTo is the index: 1 is RCV, 2 is ACV, and 3 and 4 are the same with O and P
            // added. With RCV 1000, O 100, P 100 and ApplyTo 3, 5 percent gives 60. The leading 0
            // keeps the numbering, and a value outside 1 to 4 leaves the amount at 0.
            const double base[] = {0, rcv, acv, rcvPlus, acvPlus};
            const int applyTo = addon.integer("ApplyTo");
            if (applyTo >= 1 && applyTo <= 4)
                amount = RoundMoney(base[applyTo] * addon.num("Percentage") / 100);
            // Only a changed amount is written: an add-on row that another workstation
            // holds must not stop every retotal.
            if (moldMode == 0 && (addon.num("RCV") != amount || addon.num("Depreciation") != 0)) {
                // The batch begins with the first changed row, so a retotal that changes no add-on
                // starts none.
                if (!batch)
                    batch.emplace(addons);
                AbortIfFailed(SafeEdit(&addons, kAddonsMsgId));
                addon.set("RCV", amount);
                addon.set("Depreciation", 0);
                AbortIfFailed(SafePost(&addons, kAddonsMsgId));
            }
        } else {
            // A fixed amount reaches the mold row only when marked for it. A percentage add-on
            // needs no mark, because its amount follows from the mold row's own figures.
            if (moldMode == 1 && !addon.flag("IsInMold"))
                continue;
            amount = addon.num("RCV");
            depreciation = addon.num("Depreciation");
        }
        // The flag only decides which kind of depreciation it is; ACV falls either way. An amount
        // of 200 with a depreciation of 30 gives ACV 170.
        Money4 m{amount, 0, 0, amount - depreciation};
        (addon.flag("IsRecoverable") ? m.rec : m.non) = depreciation;
        // Each counted add-on enters the full sum and one of the two tax sums, so ADD splits into
        // ADDT and ADDN.
        all += m;
        (addon.flag("IsTaxable") ? taxable : nonTaxable) += m;
    }
    if (batch)
        batch->commit();
    writeSet(row, QStringLiteral("ADD"), all);
    writeSet(row, QStringLiteral("ADDT"), taxable);
    writeSet(row, QStringLiteral("ADDN"), nonTaxable);
    postRetotalled(rowTable, kAddonsMsgId);
}

// Sums the stored RCV of these add-ons as it is, with no percentage and no depreciation. The
// result goes on the estimate row in each case, as sub-estimate rows take no part in this step.
void RetotalRemovalProtection()
{
    EstimateFolderTable addonTable(EstimateTable->databaseName(), QStringLiteral("Addons.db"));
    openAddons(addonTable, true);
    orv::db::Table &addons = *addonTable;
    AbortIfFailed(SafeEdit(EstimateTable, kAddonsMsgId));
    double sum = 0;
    orv::db::Field *rcv = addons.fieldByName(QStringLiteral("RCV"));
    for (addons.first(); !addons.eof(); addons.next())
        sum += rcv->asFloat();
    Row(EstimateTable).set("RemovalProtection", sum);
    postRetotalled(EstimateTable, kAddonsMsgId);
}

// Takes the tax from one of three places: the line items' own tax for type 9, a rate on chosen
// parts of the row, or amounts entered by the user. It runs after the other steps because O, P and
// ADDT can be part of the taxed base.
void RetotalSalesTax(orv::db::Table *rowTable, int moldMode)
{
    AbortIfFailed(SafeEdit(rowTable, kAddonsMsgId));
    const Row row(rowTable);
    const Row settings(EstimateTable);
    const QString st = QStringLiteral("ST");
    // For this type the tax was summed per line item and stands in the STAmount fields, unless
    // ORST puts the user's amount in its place. That amount has no depreciation and goes to the
    // estimate row alone; the mold row gets zeros.
    if (settings.integer("OrigEstType") == 9) {
        if (!settings.flag("ORST"))
            writeSet(row, st, {row.num("STAmount"), row.num("STRDep"), row.num("STNRDep"), row.num("STACV")});
        else if (moldMode == 0)
            writeSet(row, st, {settings.num("UserRCV_ST"), 0, 0, settings.num("UserRCV_ST")});
        else
            writeSet(row, st, {});
    } else if (settings.flag("UseRate")) {
        struct Component {
            const char *flag;
            const char *prefix;
        };
        // Each flag admits one set of the row to the taxed base. Of the add-ons only the taxable
        // part, ADDT, can enter.
        static constexpr Component components[] = {{"IncMat", "MAT"}, {"IncLab", "LAB"}, {"IncEquip", "EQUIP"},
                                                   {"IncO", "O"},     {"IncP", "P"},     {"IncAddon", "ADDT"}};
        Money4 base;
        for (const Component &c : components)
            if (settings.flag(c.flag))
                base += readSet(row, QLatin1String(c.prefix));
        const double r = settings.num("SalesTaxRate") / 100;
        Money4 tax;
        tax.rcv = RoundMoney(r * base.rcv);
        // At 6 percent on RCV 1000, recoverable 150, non-recoverable 50 and ACV 800, the tax RCV
        // is 60. Kept apart, NON is 3, REC 9 and ACV 48; otherwise ACV is 48 and the remaining 12
        // is all recoverable.
        if (settings.flag("ExclSTNRDep")) {
            tax.non = RoundMoney(r * base.non);
            tax.rec = RoundMoney(r * base.rec);
            tax.acv = tax.rcv - (tax.rec + tax.non);
        } else {
            tax.acv = RoundMoney(r * base.acv);
            tax.rec = tax.rcv - tax.acv;
        }
        writeSet(row, st, tax);
    } else if (moldMode == 0) {
        // The gap between the two entered amounts counts as recoverable: 100 and 80 give REC 20.
        // The mold row gets zeros below, so deriveNonMoldRow leaves the entered tax wholly on the
        // row of everything but mold.
        const double rcv = settings.num("UserRCV_ST"), acv = settings.num("UserACV_ST");
        writeSet(row, st, {rcv, rcv - acv, 0, acv});
    } else {
        writeSet(row, st, {});
    }
    postRetotalled(rowTable, kAddonsMsgId);
}

namespace {

// Writes an RCV and a claim into the current claim's row under the names the estimate's
// type gives them; nothing for other types. A row that already holds those values is left
// alone: each write of the claim list is a durable commit of its own, and most retotals do
// not change the estimate's figures. The row is posted only when this put it into edit.
void storeBreakout(int estimateType, double rcv, double claim, const char *prefix)
{
    // The prefix is "" for the estimate and "M" for mold, so type 2 fills Building_RCV and
    // Building_Claim or MBuilding_RCV and MBuilding_Claim.
    const char *name = estimateType == 2 ? "Building" : estimateType == 8 ? "APS" : estimateType == 9 ? "Contents" : nullptr;
    if (!name)
        return;
    const QString base = QLatin1String(prefix) + QLatin1String(name);
    orv::db::Field *rcvField = FolderTable->fieldByName(base + QStringLiteral("_RCV"));
    orv::db::Field *claimField = FolderTable->fieldByName(base + QStringLiteral("_Claim"));
    // A null field does not count as holding 0, so a first figure of 0 is still written.
    const auto holds = [](const orv::db::Field *f, double v) { return !f->isNull() && f->asFloat() == v; };
    if (holds(rcvField, rcv) && holds(claimField, claim))
        return;
    const bool wasEditing = IsInEditMode(FolderTable);
    // The && skips SafeEdit and SafePost when the row was already in edit; the new values then go
    // out with the post of whoever began that edit.
    AbortIfFailed(!wasEditing && SafeEdit(FolderTable, kMsgId));
    rcvField->setAsFloat(rcv);
    claimField->setAsFloat(claim);
    AbortIfFailed(!wasEditing && SafePost(FolderTable, kMsgId));
}

} // namespace

// RetotalEstimate calls this after its post, so the figures are drawn from a row whose steps are
// all done.
void StoreClaimBreakoutTotals()
{
    if (!FolderTable || !FolderTable->active())
        return;
    TEstimateClaimFigures figures;
    GetEstimateClaimFigures(EstimateTable, true, figures);
    storeBreakout(Row(EstimateTable).integer("OrigEstType"), figures.GrandRCV, figures.NetClaim, "");
}

void StoreMoldBreakoutTotals(orv::db::Table *subEstimateRow)
{
    // The mold RCV is the line total plus the RCV of the five sets below, and the claim is the
    // same sum over ACV, with nothing else taken off.
    const Row row(subEstimateRow);
    double rcv = row.num("RCV"), claim = row.num("ACV");
    for (const char *prefix : {"MCA", "O", "P", "ADD", "ST"}) {
        const Money4 m = readSet(row, QLatin1String(prefix));
        rcv += m.rcv;
        claim += m.acv;
    }
    if (!FolderTable || !FolderTable->active())
        return;
    // Type 0 has no name in storeBreakout, so a row that is not the mold row writes nothing.
    const int type = row.integer("SubEstimateType") == 1 ? Row(EstimateTable).integer("OrigEstType") : 0;
    storeBreakout(type, rcv, claim, "M");
}

void RetotalEstimate()
{
    if (!EstimateTable || !EstimateTable->active())
        return;
    const EstimateTotals totals;
    // The steps change the estimate row one after the other: it is written once, after
    // the last (and, when a step fails, with what the steps before it changed).
    g_heldRow = EstimateTable;
    // g_heldRow has to be null again on both ways out, or a later step called alone on this table
    // would leave its change unposted.
    try {
        RetotalOP(EstimateTable, totals.get());
        RetotalAddons(EstimateTable, 0);
        RetotalRemovalProtection();
        RetotalSalesTax(EstimateTable, 0);
    } catch (...) {
        g_heldRow = nullptr;
        // The result of this post is not tested, because the exception already under way is the
        // one passed on.
        if (IsInEditMode(EstimateTable))
            SafePost(EstimateTable, kAddonsMsgId);
        throw;
    }
    g_heldRow = nullptr;
    AbortIfFailed(SafePost(EstimateTable, kAddonsMsgId));
    StoreClaimBreakoutTotals();
}

void RetotalCurrentEstimate()
{
    if (!CurrentEstimate) {
        RetotalEstimate();
        return;
    }
    // The line totals stay in the row's edit for the estimate-level steps, which post the
    // row after the last of them (or, when one fails, with what was changed until then).
    const bool oneWrite = EstimateTable && EstimateTable->active() && CurrentEstimate->EstimateDataSet() == EstimateTable
                          && !IsInEditMode(EstimateTable);
    // With oneWrite the row comes back in edit and RetotalOP carries on in that edit, so
    // RetotalEstimate must follow directly to post it.
    CurrentEstimate->Retotal(oneWrite);
    RetotalEstimate();
}

namespace {

// The money fields of a sub-estimate row, summed field by field with the estimate row.
QStringList subEstimateMoneyFields()
{
    // The names number 4 + 10 x 4 + 4 = 48. deriveNonMoldRow matches its sums to them by position
    // and reads each from both tables.
    QStringList names{QStringLiteral("RCV"), QStringLiteral("Recoverable"), QStringLiteral("NonRecoverable"),
                      QStringLiteral("ACV")};
    for (const char *prefix : {"Mat", "Lab", "Equip", "MCA", "O", "P", "ADD", "ADDT", "ADDN", "ST"})
        for (const char *suffix : {"_RCV", "_REC", "_NON", "_ACV"})
            names << QLatin1String(prefix) + QLatin1String(suffix);
    names << QStringLiteral("STAmount") << QStringLiteral("STRDep") << QStringLiteral("STNRDep")
          << QStringLiteral("STACV");
    return names;
}

// Type 1 is the mold row and type 2 the row of everything but mold.
QString subEstimateFilter(int estimateId, int type)
{
    return QStringLiteral("(EstimateID = ") + QString::number(estimateId) + QStringLiteral(") and (SubEstimateType = ")
           + QString::number(type) + QStringLiteral(" )");
}

void retotalMoldRow(const TKVWTotals *totals)
{
    // Mold totals built here write the mold row's line totals first, so the row read
    // below is current.
    std::unique_ptr<TKVWEstimate> own;
    if (!totals) {
        own = std::make_unique<TKVWEstimate>(EstimateTable, mmMold);
        totals = own.get();
    }
    orv::db::Table subEst(EstimateTable->databaseName(), QStringLiteral("subest.db"));
    AbortIfFailed(SafeOpen(&subEst, kMsgId));
    SafeCloseScope closing(&subEst);
    subEst.setFilter(subEstimateFilter(openEstimateId(), 1));
    subEst.setFiltered(true);
    // No row is added here. TKVWEstimate::writeMoldRow does that when mold totals are built, so
    // totals handed in without a stored row leave nothing to do.
    if (subEst.isEmpty())
        return;
    subEst.first();
    // The order is that of RetotalEstimate, for the same reasons. This table is not the held row,
    // so each step posts it and the breakout reads finished figures.
    RetotalOP(&subEst, totals);
    RetotalAddons(&subEst, 1);
    RetotalSalesTax(&subEst, 1);
    StoreMoldBreakoutTotals(&subEst);
}

void deriveNonMoldRow()
{
    const int estimateId = openEstimateId();
    orv::db::Table subEst(EstimateTable->databaseName(), QStringLiteral("subest.db"));
    AbortIfFailed(SafeOpen(&subEst, kMsgId));
    SafeCloseScope closing(&subEst);
    const QStringList fields = subEstimateMoneyFields();
    std::vector<double> others(size_t(fields.size()), 0.0);
    // Every other sub-estimate row of this estimate, summed field by field.
    subEst.setFilter(QStringLiteral("(EstimateID = ") + QString::number(estimateId)
                     + QStringLiteral(") and (SubEstimateType <> 2)"));
    subEst.setFiltered(true);
    const Row row(&subEst);
    for (subEst.first(); !subEst.eof(); subEst.next())
        for (qsizetype i = 0; i < fields.size(); ++i)
            others[size_t(i)] += row.num(fields[i]);

    subEst.setFilter(subEstimateFilter(estimateId, 2));
    if (subEst.isEmpty()) {
        // The new row is posted with its keys alone and then edited like an existing one, so the
        // amounts are written in one place.
        AbortIfFailed(SafeAppend(&subEst, kMsgId));
        subEst.fieldByName(QStringLiteral("EstimateID"))->setAsInteger(estimateId);
        subEst.fieldByName(QStringLiteral("SubEstimateType"))->setAsInteger(2);
        AbortIfFailed(SafePost(&subEst, kMsgId));
    }
    subEst.first();
    AbortIfFailed(SafeEdit(&subEst, kMsgId));
    const Row estimate(EstimateTable);
    // The row is a remainder: an estimate RCV of 10000 with 3000 on the mold row leaves 7000 here.
    // The estimate row must therefore be retotalled before this runs.
    for (qsizetype i = 0; i < fields.size(); ++i)
        row.set(fields[i], estimate.num(fields[i]) - others[size_t(i)]);
    AbortIfFailed(SafePost(&subEst, kMsgId));
}

} // namespace

// A kind other than 0, 1 and 2 does nothing.
void RetotalSubEstimate(int kind, const TKVWTotals *totals)
{
    if (kind == 0) {
        RetotalEstimate();
        return;
    }
    if (!EstimateTable || !EstimateTable->active()
        || !orv::db::tableExists(EstimateTable->databaseName(), QStringLiteral("subest.db")))
        return;
    if (kind == 1)
        retotalMoldRow(totals);
    else if (kind == 2)
        deriveNonMoldRow();
}
