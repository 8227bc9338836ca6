/*
 * Works out the payable, excess and recap amounts of the statement of loss and finds stored
 * figures that differ from what the estimates give. Offered collects the estimate side and
 * TSOLRow::Read the stored side; SOLOverriddenTabs compares them, and CheckSOLOverrides turns the
 * differences into a question. The same recap routine serves building and checking, so both follow
 * one set of rules. Many helpers move the cursor of a shared table, so the order of calls matters.
 */
#include "settlement/SOLFigures.h"

#include "estimate/ClaimFigures.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kMsgId = 999;

double money(const orv::db::DataSet &row, const char *name)
{
    return row.fieldByName(QLatin1String(name))->asFloat();
}

void setMoney(orv::db::DataSet &row, const char *name, double value)
{
    row.fieldByName(QLatin1String(name))->setAsFloat(value);
}

// Rounds each side before comparing, so 10.001 and 10.00 match, while 10.004 and 10.006 do not.
bool sameCents(double a, double b)
{
    return RoundPlaces(a, 2) == RoundPlaces(b, 2);
}

// The first row of each coverage kind of `sol`, read once.
std::array<std::optional<TSOLRow>, 4> coverageRows(orv::db::Table &sol)
{
    // Slot i belongs to kSOLCoverageKinds[i] and stays empty when the table has no such row; later
    // rows of the same kind are ignored. The cursor ends past the last row.
    std::array<std::optional<TSOLRow>, 4> rows;
    const orv::db::Field *kind = sol.fieldByName(QStringLiteral("EstimateType"));
    for (sol.first(); !sol.eof(); sol.next()) {
        for (size_t i = 0; i < kSOLCoverageKinds.size(); ++i) {
            if (!rows[i] && kind->asInteger() == kSOLCoverageKinds[i])
                rows[i] = TSOLRow::Read(sol);
        }
    }
    return rows;
}

// Puts `sol` on the first row of `kind`; false when there is none.
bool firstRowOfKind(orv::db::Table &sol, int kind)
{
    const orv::db::Field *field = sol.fieldByName(QStringLiteral("EstimateType"));
    for (sol.first(); !sol.eof(); sol.next()) {
        if (field->asInteger() == kind)
            return true;
    }
    return false;
}

// Adds up the rows that exist. The replacement text becomes "YES" as soon as one row has it.
TSOLRecap recapOf(const std::array<std::optional<TSOLRow>, 4> &rows)
{
    TSOLRecap r;
    bool yes = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i])
            continue;
        const TSOLRow &row = *rows[i];
        r.CoverageAmount += row.CoverageAmount;
        r.CoverageDeductible += row.CoverageDeductible;
        r.Rcv += row.Rcv;
        r.Payable += row.Payable;
        r.Excess += row.Excess;
        r.Advances += row.Advance1 + row.Advance2;
        r.PayableNow += row.PayableNow;
        if (row.Replacement == QLatin1String("YES"))
            yes = true;
        // An A.L.E. row counts with its Rcv as actual cash value too, since RecalculateSOLFigures
        // does not set Acv for that kind. Its valuation and depreciation fields are left out.
        if (row.Kind == solALE) {
            r.Acv += row.Rcv;
            continue;
        }
        r.Vrcv += row.Vrcv;
        r.Vdep += row.Vdep;
        r.Vacv += row.Vacv;
        r.Dep += row.Dep;
        r.Salvage += row.Salvage;
        r.Remprot += row.Remprot;
        r.Acv += row.Acv;
        // Depreciation is recoverable only where replacement cost is paid.
        if (row.Replacement == QLatin1String("YES")) {
            r.Rec += row.Rec;
            r.Non += row.Non;
        } else {
            // The amount moves over and is not lost: Rec 300 and Non 100 add 0 to the recoverable
            // and 400 to the nonrecoverable total.
            r.Non += row.Rec + row.Non;
        }
    }
    r.Replacement = yes ? QStringLiteral("YES") : QLatin1String(kSOLNotApplicable);
    return r;
}

// The recap row of the cursor's table, appended when missing; the cursor is left on it.
void gotoRecapRow(orv::db::Table &sol)
{
    if (firstRowOfKind(sol, solRecap))
        return;
    // The new row is posted with nothing set but its kind, so a caller has to put it into edit
    // mode to fill it. SOLOverriddenTabs also comes through here, so a check can add the row.
    AbortIfFailed(SafeAppend(&sol, kMsgId));
    sol.fieldByName(QStringLiteral("EstimateType"))->setAsInteger(solRecap);
    SafePostOrAbort(&sol, kMsgId);
}

} // namespace

QString SOLTableName()
{
    return QStringLiteral("SOL.DB");
}

// ---------------------------------------------------------------- estimates

bool TSOLEstimates::qualifying(int kind) const
{
    // Judges only the first estimate of the kind with a transaction number above 0: it needs both
    // flags, and a later estimate is not tried. The callers read their fields from the row on
    // which the cursor is left. A filter that was set on the table before is gone afterwards.
    orv::db::Table *t = EstimateTable;
    if (m_noEstimates || !t || !t->active())
        return false;
    t->setFilter(QStringLiteral("(UniqueTransaction > 0) and (EstimateType = %1)").arg(kind));
    t->setFiltered(true);
    t->first();
    bool found = false;
    orv::db::Bookmark mark;
    if (!t->eof()) {
        found = t->fieldByName(QStringLiteral("ApplyCoverage"))->asBoolean() &&
                t->fieldByName(QStringLiteral("UseOnForms"))->asBoolean();
        // Taken while the filter is on, because switching it off may move the cursor; the bookmark
        // then brings it back to the estimate just tested.
        mark = t->bookmark();
    }
    t->setFiltered(false);
    t->setFilter(QString());
    if (mark.isValid())
        t->gotoBookmark(mark);
    return found;
}

// On false `value` keeps what the caller put in, so give it a default first.
bool TSOLEstimates::GetEstimateMoney(int kind, const QString &fieldName, double &value) const
{
    if (!qualifying(kind))
        return false;
    value = EstimateTable->fieldByName(fieldName)->asFloat();
    return true;
}

bool TSOLEstimates::GetEstimateInteger(int kind, const QString &fieldName, int &value) const
{
    if (!qualifying(kind))
        return false;
    value = EstimateTable->fieldByName(fieldName)->asInteger();
    return true;
}

// Goes from the estimate to its coverage number and looks that up, which leaves m_coverage on the
// row found for CoverageHeading to read.
bool TSOLEstimates::coverageRow(int kind) const
{
    int coverage = 0;
    if (!GetEstimateInteger(kind, QStringLiteral("Coverage"), coverage))
        return false;
    return m_coverage && m_coverage->active() && m_coverage->findKey({coverage});
}

QString TSOLEstimates::CoverageHeading(int kind) const
{
    if (!coverageRow(kind))
        return QString();
    // The separator is added even when both texts are empty, so an empty heading tells Offered
    // that no estimate or coverage row was found.
    QString heading = m_coverage->fieldByName(QStringLiteral("Title"))->asString() + QStringLiteral(" - ") +
                      m_coverage->fieldByName(QStringLiteral("Description"))->asString();
    if (m_coverage->fieldByName(QStringLiteral("Parent"))->asInteger() != 0)
        heading.prepend(QStringLiteral("Subcoverage of "));
    return heading;
}

// Without a coverage heading the result goes back with its default figures, even if an estimate of
// the kind exists.
TSOLOffered TSOLEstimates::Offered(int kind) const
{
    TSOLOffered o;
    o.Heading = CoverageHeading(kind);
    if (o.Heading.isEmpty())
        return o;
    // CoverageHeading left EstimateTable on the kind's qualifying estimate.
    o.Found = true;
    TEstimateClaimFigures f;
    // No kind is passed, so the cursor position described above must not change between the two
    // calls.
    GetCurrentEstimateClaimFigures(false, f);
    const orv::db::Table &e = *EstimateTable;
    o.CoverageAmount = f.CoverageLimit;
    o.Deductible = f.Deductible;
    // Where replacement cost does not apply, the text keeps its default and is neither "YES" nor
    // "NO".
    if (f.RccApplies)
        o.Replacement = f.Qualifies ? QStringLiteral("YES") : QStringLiteral("NO");
    if (kind == solContents) {
        o.Valuation = money(e, "EstUppRCV");
        o.PropertyACV = money(e, "EstUppACV");
        // Contents depreciation is derived: an RCV of 1,000 and an ACV of 700 give 300. The other
        // kinds have a field for it.
        o.ValuationDep = o.Valuation - o.PropertyACV;
    } else {
        o.Valuation = money(e, "VRCV");
        o.ValuationDep = money(e, "VDEP");
        o.PropertyACV = money(e, "VACV");
    }
    // For A.L.E. the estimate's ACV total fills both the RCV and the ACV figure, in line with
    // recapOf, which takes that kind's Rcv as its Acv.
    o.EstimateRCV = kind == solALE ? f.GrandACV : f.GrandRCV;
    o.Recoverable = f.GrandREC;
    o.Nonrecoverable = f.GrandNON;
    o.EstimateACV = f.GrandACV;
    o.Salvage = f.Salvage;
    o.NonDeductible = money(e, "RemovalProtection");
    o.ClaimSubtotal = f.NetClaim;
    o.Excess = f.OverLimit;
    if (kind == solALE)
        o.AlePayments = money(e, "payment");
    return o;
}

// ---------------------------------------------------------------- rows

TSOLRow TSOLRow::Read(const orv::db::DataSet &row)
{
    // The result is a copy, so it still holds the old values after the cursor moves or the row is
    // edited.
    TSOLRow r;
    r.Kind = row.fieldByName(QStringLiteral("EstimateType"))->asInteger();
    r.CoverageAmount = money(row, "CoverageAmount");
    r.CoverageDeductible = money(row, "CoverageDeductible");
    r.Replacement = row.fieldByName(QStringLiteral("Replacement"))->asString();
    r.Vrcv = money(row, "Vrcv");
    r.Vdep = money(row, "Vdep");
    r.Vacv = money(row, "Vacv");
    r.Rcv = money(row, "Rcv");
    r.Dep = money(row, "Dep");
    r.Acv = money(row, "Acv");
    r.Rec = money(row, "Rec");
    r.Non = money(row, "Non");
    r.Salvage = money(row, "Salvage");
    r.Remprot = money(row, "Remprot");
    r.Payable = money(row, "Payable");
    r.Excess = money(row, "Excess");
    r.Advance1 = money(row, "Advance1");
    r.Advance2 = money(row, "Advance2");
    r.PayableNow = money(row, "PayableNow");
    r.AdvanceD1 = row.fieldByName(QStringLiteral("AdvanceD1"))->asDate();
    r.AdvanceD2 = row.fieldByName(QStringLiteral("AdvanceD2"))->asDate();
    return r;
}

// Writes into the current row without posting, so the caller has to have it in edit or insert
// mode. Example: Rcv 1,000, Rec 200 and Non 100 give Acv 700; less salvage 50 and deductible 500
// that is 150, and Remprot 80 makes 230. With a coverage amount of 200, Payable is 200 and Excess
// 30.
void RecalculateSOLFigures(orv::db::DataSet &row)
{
    const TSOLRow r = TSOLRow::Read(row);
    double payable = 0;
    double excess = 0;
    if (r.Kind == solALE) {
        const double x = std::max(0.0, r.Rcv - r.CoverageDeductible);
        // An A.L.E. coverage amount of 0 is unlimited.
        if (r.CoverageAmount == 0 || r.CoverageAmount >= x) {
            payable = x;
        } else {
            payable = r.CoverageAmount;
            excess = x - r.CoverageAmount;
        }
    } else {
        setMoney(row, "Vacv", r.Vrcv - r.Vdep);
        const double dep = r.Rec + r.Non;
        const double acv = r.Rcv - dep;
        setMoney(row, "Dep", dep);
        setMoney(row, "Acv", acv);
        // Remprot is added after the floor at 0, so the deductible cannot use it up: Acv 400,
        // deductible 500 and Remprot 80 give 80, not 0.
        const double subtotal = std::max(0.0, acv - (r.Salvage + r.CoverageDeductible)) + r.Remprot;
        // Unlike A.L.E., a coverage amount of 0 is a real limit here: nothing is payable and the
        // whole subtotal is excess.
        if (r.CoverageAmount >= subtotal) {
            payable = subtotal;
        } else {
            payable = r.CoverageAmount;
            excess = subtotal - r.CoverageAmount;
        }
    }
    setMoney(row, "Payable", payable);
    setMoney(row, "Excess", excess);
    // Not floored, so advances of 300 against a payable of 230 give -70.
    setMoney(row, "PayableNow", payable - (r.Advance1 + r.Advance2));
}

TSOLRecap ComputeSOLRecap(orv::db::Table &sol)
{
    return recapOf(coverageRows(sol));
}

void BuildSOLRecap(const QString &claimDir)
{
    orv::db::Table sol(claimDir, SOLTableName());
    AbortIfFailed(SafeOpen(&sol, kMsgId));
    SafeCloseScope closing(&sol);
    // Computed before gotoRecapRow, because reading the coverage rows runs the cursor through the
    // table and would leave the recap row.
    const TSOLRecap r = ComputeSOLRecap(sol);
    gotoRecapRow(sol);
    AbortIfFailed(SafeEdit(&sol, kMsgId));
    setMoney(sol, "CoverageAmount", r.CoverageAmount);
    setMoney(sol, "CoverageDeductible", r.CoverageDeductible);
    sol.fieldByName(QStringLiteral("Replacement"))->setAsString(r.Replacement);
    setMoney(sol, "Vacv", r.Vacv);
    setMoney(sol, "Vrcv", r.Vrcv);
    setMoney(sol, "Vdep", r.Vdep);
    setMoney(sol, "Rcv", r.Rcv);
    setMoney(sol, "Dep", r.Dep);
    setMoney(sol, "Acv", r.Acv);
    setMoney(sol, "Rec", r.Rec);
    setMoney(sol, "Non", r.Non);
    setMoney(sol, "Salvage", r.Salvage);
    setMoney(sol, "Remprot", r.Remprot);
    setMoney(sol, "Payable", r.Payable);
    setMoney(sol, "Excess", r.Excess);
    setMoney(sol, "PayableNow", r.PayableNow);
    // The recap keeps both advances of all coverages as one sum in Advance1; recapOverridden
    // compares that field with the same sum.
    setMoney(sol, "Advance1", r.Advances);
    SafePostOrAbort(&sol, kMsgId);
}

// Amounts that round to 0.00 do not count, nor does the not-applicable replacement text, which
// recapOf writes even when there are no coverage rows. The advance dates are not looked at.
bool SOLRowHasFigures(const orv::db::DataSet &row)
{
    static const char *const kAmounts[] = {"CoverageAmount", "CoverageDeductible", "Vrcv", "Vdep", "Vacv", "Rcv",
                                           "Dep", "Rec", "Non", "Acv", "Salvage", "Remprot", "Payable", "Excess",
                                           "Advance1", "Advance2", "PayableNow"};
    for (const char *name : kAmounts) {
        if (RoundPlaces(money(row, name), 2) != 0)
            return true;
    }
    const QString replacement = row.fieldByName(QStringLiteral("Replacement"))->asString();
    return !replacement.isEmpty() && replacement != QLatin1String(kSOLNotApplicable);
}

// ---------------------------------------------------------------- override check

namespace {

// An empty stored replacement text is not a difference, but any other text has to match exactly.
// PayableNow and Advance2 are not compared, and Advance1 only for A.L.E.
bool coverageOverridden(const TSOLRow &row, const TSOLOffered &o, int kind)
{
    if (!sameCents(row.CoverageAmount, o.CoverageAmount) || !sameCents(row.CoverageDeductible, o.Deductible))
        return true;
    if (!row.Replacement.isEmpty() && row.Replacement != o.Replacement)
        return true;
    const std::pair<double, double> pairs[] = {
        {row.Vrcv, o.Valuation},  {row.Vdep, o.ValuationDep}, {row.Vacv, o.PropertyACV},
        {row.Rcv, o.EstimateRCV}, {row.Dep, o.Depreciation()}, {row.Rec, o.Recoverable},
        {row.Non, o.Nonrecoverable}, {row.Acv, o.EstimateACV}, {row.Salvage, o.Salvage},
        {row.Remprot, o.NonDeductible}, {row.Payable, o.ClaimSubtotal}, {row.Excess, o.Excess},
    };
    for (const auto &[stored, offered] : pairs) {
        if (!sameCents(stored, offered))
            return true;
    }
    return kind == solALE && !sameCents(row.Advance1, o.AlePayments);
}

// The recap row against the recap that the coverage rows give now, by the same rules
// that build it. A recap row that was never built (no replacement text) is not counted
// as a different replacement text, as with the coverage rows.
bool recapOverridden(const TSOLRow &row, const TSOLRecap &r)
{
    if (!row.Replacement.isEmpty() && row.Replacement != r.Replacement)
        return true;
    const std::pair<double, double> pairs[] = {
        {row.CoverageAmount, r.CoverageAmount},
        {row.CoverageDeductible, r.CoverageDeductible},
        {row.Vrcv, r.Vrcv},
        {row.Vdep, r.Vdep},
        {row.Vacv, r.Vacv},
        {row.Rcv, r.Rcv},
        {row.Dep, r.Dep},
        {row.Rec, r.Rec},
        {row.Non, r.Non},
        {row.Acv, r.Acv},
        {row.Salvage, r.Salvage},
        {row.Remprot, r.Remprot},
        {row.Payable, r.Payable},
        {row.Excess, r.Excess},
        {row.Advance1, r.Advances},
        {row.PayableNow, r.PayableNow},
    };
    for (const auto &[stored, built] : pairs) {
        if (!sameCents(stored, built))
            return true;
    }
    return false;
}

} // namespace

QStringList SOLOverriddenTabs(const QString &claimDir, const TSOLEstimates &estimates)
{
    // Matched by index with kSOLCoverageKinds, so the two have to keep the same order.
    static const char *const kTabNames[] = {"Building", "A.P.S.", "Contents", "A.L.E."};
    orv::db::Table sol(claimDir, SOLTableName());
    AbortIfFailed(SafeOpen(&sol, kMsgId));
    SafeCloseScope closing(&sol);
    const auto rows = coverageRows(sol);
    QStringList marked;
    for (size_t i = 0; i < kSOLCoverageKinds.size(); ++i) {
        const int kind = kSOLCoverageKinds[i];
        TSOLRow row;
        // A kind without a stored row is compared as a row of zeros, so it is marked when the
        // estimate offers any compared amount that is not 0.00.
        if (rows[i])
            row = *rows[i];
        else
            row.Kind = kind;
        if (coverageOverridden(row, estimates.Offered(kind), kind))
            marked << QLatin1String(kTabNames[i]);
    }
    gotoRecapRow(sol);
    // Uses the rows read above, so the coverage tabs and the recap are judged on the same data. A
    // recap row just added holds no amounts and is marked if the coverage rows have any.
    if (recapOverridden(TSOLRow::Read(sol), recapOf(rows)))
        marked << QStringLiteral("Recap");
    return marked;
}

// No names give an empty string and one name stands alone. Two give "Building and Recap", three
// "Building, Contents, and Recap".
QString JoinSOLTabNames(const QStringList &names)
{
    if (names.size() <= 1)
        return names.join(QString());
    if (names.size() == 2)
        return names[0] + QStringLiteral(" and ") + names[1];
    QString joined;
    for (qsizetype i = 0; i + 1 < names.size(); ++i)
        joined += names[i] + QStringLiteral(", ");
    return joined + QStringLiteral("and ") + names.last();
}

QString SOLOverrideQuestion(const QStringList &names)
{
    return QStringLiteral("The Statement Of Loss values have been overriden on the ") + JoinSOLTabNames(names) +
           QStringLiteral(" tab") + (names.size() > 1 ? QStringLiteral("s") : QString()) +
           QStringLiteral(". Print anyway?");
}

// True when nothing differs or the user answers Yes; every other result of the dialog gives false.
bool CheckSOLOverrides(const QString &claimDir, const TSOLEstimates &estimates)
{
    const QStringList marked = SOLOverriddenTabs(claimDir, estimates);
    if (marked.isEmpty())
        return true;
    return orv::Messages().messageDlg(SOLOverrideQuestion(marked), orv::MsgDlgType::Confirmation,
                                      orv::mbYes | orv::mbNo) == orv::mrYes;
}
