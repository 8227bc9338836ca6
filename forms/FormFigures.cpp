/*
 * Answers named fields of insurance forms with figures from the estimates table.
 * LookupFormGroupValue finds the families that list the form, takes the first one with a rule for
 * the name, and runs that rule against a TFormEstimateFigures. That class finds one estimate row
 * per estimate type, remembers it along with the costlier results, and moves the table back to
 * that row before reading. Rules are small functions built once by the family functions and kept
 * for the rest of the run. An estimate that is not on forms mostly counts as zero or blank text
 * instead of an error.
 */
#include "forms/FormFigures.h"

#include "foundation/Formatting.h"
#include "platform/db/Table.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace orv::forms {

using orv::db::Table;

TFormEstimateFigures::TFormEstimateFigures(orv::db::Table *estimates) : m_estimates(estimates) {}

// Finds the first estimate of a type with a UniqueTransaction above 0 and remembers its row and
// whether it belongs on forms. The search runs once per type, so a later change to those two flags
// is not noticed by the same object. A repeated call does not move the table, which is why the
// readers call goTo themselves.
TFormEstimateFigures::TypeState &TFormEstimateFigures::lookup(int type)
{
    TypeState &state = m_types[type];
    if (state.looked)
        return state;
    // Set before the search, so that a type without an estimate, or a null table, is also
    // remembered and not tried again.
    state.looked = true;
    if (!m_estimates)
        return state;
    m_estimates->setFilter(QStringLiteral("(UniqueTransaction > 0) and (EstimateType = %1)").arg(type));
    m_estimates->setFiltered(true);
    orv::db::Bookmark found;
    if (!m_estimates->isEmpty()) {
        m_estimates->first();
        found = m_estimates->bookmark();
        // Both flags must be set. An estimate with UseOnForms but without ApplyCoverage counts as
        // not on forms.
        state.onForms = m_estimates->fieldByName(QStringLiteral("ApplyCoverage"))->asBoolean()
                        && m_estimates->fieldByName(QStringLiteral("UseOnForms"))->asBoolean();
    }
    // The filter must come off before anyone else uses the table, or they would see the estimates
    // of this type only. The row was noted while the filter was still on.
    m_estimates->setFiltered(false);
    m_estimates->setFilter(QString());
    state.row = found.row;
    // The row found stays the current estimate once the filter is gone.
    goTo(state);
    return state;
}

// A negative row means that no estimate was found, and the table then stays where it is.
void TFormEstimateFigures::goTo(const TypeState &state)
{
    if (state.row >= 0)
        m_estimates->gotoBookmark(orv::db::Bookmark{state.row});
}

bool TFormEstimateFigures::IsEstimateTypeOnForms(int type) { return lookup(type).onForms; }

// The answer is true even when the estimate is not on forms, and value is then 0. Callers can
// therefore add the result without a test. The field is read afresh on every call, unlike the
// figures and coverage terms.
bool TFormEstimateFigures::GetEstimateTypeFieldValue(int type, const QString &field, double &value)
{
    value = 0;
    const TypeState &state = lookup(type);
    if (state.onForms) {
        goTo(state);
        value = m_estimates->fieldByName(field)->asFloat();
    }
    return true;
}

// An estimate that is not on forms gives the money text of 0 here, while GetEstimateTypeFieldText
// gives an empty text.
bool TFormEstimateFigures::GetEstimateTypeMoneyText(int type, const QString &field, QString &text)
{
    double value = 0;
    GetEstimateTypeFieldValue(type, field, value);
    text = FormatMoneyText(value);
    return true;
}

bool TFormEstimateFigures::GetEstimateTypeFieldText(int type, const QString &field, QString &text)
{
    text.clear();
    const TypeState &state = lookup(type);
    if (state.onForms) {
        goTo(state);
        text = m_estimates->fieldByName(field)->asString();
    }
    return true;
}

// The claim figures are computed from the table's current row, so the table is moved first. They
// are computed once per type; a type that is not on forms keeps the figures its state began with.
const TEstimateClaimFigures &TFormEstimateFigures::Figures(int type)
{
    TypeState &state = lookup(type);
    if (state.onForms && !state.figuresRead) {
        goTo(state);
        GetEstimateClaimFigures(m_estimates, false, state.figures);
    }
    state.figuresRead = true;
    return state.figures;
}

// One read fills both the limit and the deductible, and termsRead covers the two together. Whether
// the coverage applies is also reported, but not used here.
double TFormEstimateFigures::CoverageLimit(int type)
{
    TypeState &state = lookup(type);
    if (state.onForms && !state.termsRead) {
        goTo(state);
        bool applies = false;
        GetCoverageTerms(m_estimates, applies, state.limit, state.deductible);
    }
    state.termsRead = true;
    return state.limit;
}

double TFormEstimateFigures::CoverageDeductible(int type)
{
    // Called for its side effect: it makes sure the deductible has been read. Its return value is
    // not needed.
    CoverageLimit(type);
    return m_types[type].deductible;
}

// Kept apart from CoverageLimit, with its own flag, because this limit comes from another routine
// and the two may differ.
double TFormEstimateFigures::EnteredCoverageLimit(int type)
{
    TypeState &state = lookup(type);
    if (state.onForms && !state.enteredRead) {
        goTo(state);
        bool applies = false;
        GetEstimateCoverageLimit(m_estimates, applies, state.entered);
    }
    state.enteredRead = true;
    return state.entered;
}

// ---------------------------------------------------------------- the form families

namespace {

using Figures = TFormEstimateFigures;
// A rule gives the answer's text and whether it is supplied.
using Rule = std::function<bool(Figures &, QString &)>;
using FigureOf = double (*)(const TEstimateClaimFigures &);

constexpr int B = kBuildingEstimate, APS = kAPSEstimate, C = kContentsEstimate, ALE = kALEEstimate;

double grossRCV(const TEstimateClaimFigures &f) { return f.GrandRCV; }
double recDep(const TEstimateClaimFigures &f) { return f.GrandREC; }
double nonDep(const TEstimateClaimFigures &f) { return f.GrandNON; }
// Recoverable and non-recoverable depreciation together: 1,200 and 300 give 1,500.
double allDep(const TEstimateClaimFigures &f) { return f.GrandREC + f.GrandNON; }
double acvTotal(const TEstimateClaimFigures &f) { return f.GrandACV; }
double salvage(const TEstimateClaimFigures &f) { return f.Salvage; }
double deductible(const TEstimateClaimFigures &f) { return f.Deductible; }
double payable(const TEstimateClaimFigures &f) { return f.NetClaim; }
double overLimit(const TEstimateClaimFigures &f) { return f.OverLimit; }
double actualLimit(const TEstimateClaimFigures &f) { return f.CoverageLimit; }
// Everything taken off the loss, not the deductible alone. A deductible of 500, salvage of 100 and
// 250 over the limit give 850.
double lossesDeductible(const TEstimateClaimFigures &f) { return f.Deductible + f.Salvage + f.OverLimit; }

// The replacement-cost claim of a type's figures: the recoverable depreciation under
// coverage, at most the limit remaining; 0 unless replacement cost applies and qualifies.
double rcClaimOf(const TEstimateClaimFigures &f)
{
    if (!f.RccApplies || !f.Qualifies)
        return 0;
    // With a holdback of 3,000 and 2,000 of the limit remaining the claim is 2,000; with 5,000
    // remaining it is the full 3,000.
    return f.RecoverableHoldback > f.RemainingLimit ? f.RemainingLimit : f.RecoverableHoldback;
}

// Returns true so that a rule can end with it in one statement.
bool money(QString &out, double value)
{
    out = FormatMoneyText(value);
    return true;
}

double value(Figures &f, int type, const char *field)
{
    double v = 0;
    f.GetEstimateTypeFieldValue(type, QLatin1String(field), v);
    return v;
}

// The test gives a plain 0 for an estimate that is not on forms, without asking for its figures.
double figure(Figures &f, int type, FigureOf of)
{
    return f.IsEstimateTypeOnForms(type) ? of(f.Figures(type)) : 0;
}

// Types that are not on forms are skipped before the term is called, so a term may read figures
// without testing for itself.
double sumOver(Figures &f, const std::vector<int> &types, const std::function<double(int)> &term)
{
    double sum = 0;
    for (int type : types)
        if (f.IsEstimateTypeOnForms(type))
            sum += term(type);
    return sum;
}

// The rule keeps the field pointer, not a copy of the text, and lives as long as the program. The
// field must therefore be a string literal or something else that lasts as long.
Rule moneyOf(int type, const char *field)
{
    return [=](Figures &f, QString &out) { return f.GetEstimateTypeMoneyText(type, QLatin1String(field), out); };
}
Rule textOf(int type, const char *field)
{
    return [=](Figures &f, QString &out) { return f.GetEstimateTypeFieldText(type, QLatin1String(field), out); };
}
Rule figureOf(int type, FigureOf of)
{
    return [=](Figures &f, QString &out) { return money(out, figure(f, type, of)); };
}
Rule limitOf(int type)
{
    return [=](Figures &f, QString &out) { return money(out, f.CoverageLimit(type)); };
}
Rule deductibleOf(int type)
{
    return [=](Figures &f, QString &out) { return money(out, f.CoverageDeductible(type)); };
}
Rule sumOf(std::initializer_list<int> types, FigureOf of)
{
    // An initializer list refers to a temporary array that is gone after the call, so the rule
    // needs its own copy of the types.
    const std::vector<int> list(types);
    return [=](Figures &f, QString &out) {
        return money(out, sumOver(f, list, [&](int type) { return of(f.Figures(type)); }));
    };
}
// The sum of estimate values, each 0 when its estimate is not on forms.
Rule valuesOf(std::initializer_list<std::pair<int, const char *>> terms)
{
    // Copied for the same reason as in sumOf. Pairing each type with its field lets one sum mix
    // contents fields with building fields, which have different names.
    const std::vector<std::pair<int, const char *>> list(terms);
    return [=](Figures &f, QString &out) {
        double sum = 0;
        for (const auto &[type, field] : list)
            sum += value(f, type, field);
        return money(out, sum);
    };
}

// Adds three area fields of the building estimate. The result is 0 when that estimate is not on
// forms, so anything dividing by it has to test first.
double squareFeet(Figures &f)
{
    return value(f, B, "VSQFT1") + value(f, B, "VSQFT2") + value(f, B, "VSQFT3");
}

// The three amount prefixes and the estimate type of each.
struct Prefix {
    const char *text;
    int type;
};
// Joined with a suffix to make a full field name: "CONTENTS MAIN" and " SALVAGE" give "CONTENTS
// MAIN SALVAGE". The leading blank belongs to the suffix.
constexpr Prefix kPrefixes[] = {{"BLDG. MAIN", B}, {"BLDG. UNIT", APS}, {"CONTENTS MAIN", C}};

using NameSet = QHash<QString, Rule>;

// Several names can share one rule. Inserting a name that is already in the set replaces its rule,
// so the later call wins.
void add(NameSet &set, std::initializer_list<const char *> names, const Rule &rule)
{
    for (const char *name : names)
        set.insert(QLatin1String(name), rule);
}

// P + suffix with the figure of P's type, for the three prefixes.
void addPrefixed(NameSet &set, const char *suffix, FigureOf of)
{
    for (const Prefix &p : kPrefixes)
        set.insert(QLatin1String(p.text) + QLatin1String(suffix), figureOf(p.type, of));
}

NameSet lossRegister()
{
    NameSet s;
    add(s, {"BUILDING POLICY AMT", "TOTAL BLDG INSURANCE"}, limitOf(B));
    add(s, {"CONTENTS POLICY AMT", "TOT CONTENTS"}, limitOf(C));
    add(s, {"RCV BLDG AMT"}, moneyOf(B, "VRCV"));
    add(s, {"RCV CONT AMT"}, moneyOf(C, "EstUPPRCV"));
    add(s, {"ACV BLDG AMT"}, moneyOf(B, "VACV"));
    add(s, {"ACV CONT AMT"}, moneyOf(C, "EstUPPACV"));
    // Claim payable on this form is the ACV grand total. The final report's claim payable uses
    // NetClaim instead.
    add(s, {"CLAIM PAYABLE BLDG"}, figureOf(B, acvTotal));
    add(s, {"CLAIM PAYABLE CONT"}, figureOf(C, acvTotal));
    return s;
}

// The replacement-cost check boxes of the final report: "X" or two blanks.
Rule checkBox(bool (*ticked)(Figures &))
{
    return [=](Figures &f, QString &out) {
        out = ticked(f) ? QStringLiteral("X") : QStringLiteral("  ");
        return true;
    };
}

NameSet finalReport()
{
    NameSet s;
    for (const Prefix &p : kPrefixes) {
        // The contents estimate keeps its totals in other fields than the two building types, so
        // the field name depends on the prefix. RemovalProtection has the same name in all three.
        const bool contents = p.type == C;
        s.insert(QLatin1String(p.text) + QLatin1String(" RCV"), moneyOf(p.type, contents ? "EstUPPRCV" : "VRCV"));
        s.insert(QLatin1String(p.text) + QLatin1String(" ACV"), moneyOf(p.type, contents ? "EstUPPACV" : "VACV"));
        s.insert(QLatin1String(p.text) + QLatin1String(" REMOVAL / PROTECTION"), moneyOf(p.type, "RemovalProtection"));
    }
    add(s, {"MAIN BUILDING RCV"}, moneyOf(B, "VRCV"));
    addPrefixed(s, " GROSS LOSS RCV", grossRCV);
    addPrefixed(s, " COVERED DAMAGE ACV", acvTotal);
    addPrefixed(s, " SALVAGE", salvage);
    addPrefixed(s, " DEDUCTIBLE", deductible);
    addPrefixed(s, " EXCESS OVER LIMIT", overLimit);
    addPrefixed(s, " CLAIM PAYABLE (ACV)", payable);
    add(s, {"R/C CLAIM"}, figureOf(B, rcClaimOf));
    // The three boxes exclude each other and one of them is ticked in every case. Replacement cost
    // that applies and qualifies ticks YES, one that applies without qualifying ticks NO, and a
    // missing building estimate or cover that does not apply ticks N/A. A change to one condition
    // must keep the other two in step.
    add(s, {"INS. QUAL R/C COV. YES X"}, checkBox([](Figures &f) {
            return f.IsEstimateTypeOnForms(B) && f.Figures(B).RccApplies && f.Figures(B).Qualifies;
        }));
    add(s, {"INS. QUAL R/C COV. NO X"}, checkBox([](Figures &f) {
            return f.IsEstimateTypeOnForms(B) && f.Figures(B).RccApplies && !f.Figures(B).Qualifies;
        }));
    add(s, {"INS. QUAL R/C COV. N/A X"},
        checkBox([](Figures &f) { return !f.IsEstimateTypeOnForms(B) || !f.Figures(B).RccApplies; }));
    return s;
}

NameSet preliminaryReport()
{
    NameSet s;
    add(s, {"ALE DEDUCTIBLE AMT"}, deductibleOf(ALE));
    add(s, {"ALE COVERAGE AMT."}, limitOf(ALE));
    return s;
}

// The building replacement-cost proofs; `nfip` for group 5, else group 4.
NameSet buildingRCProof(bool nfip)
{
    NameSet s;
    add(s, {"RISK TYPE"}, textOf(B, "TypeOfRisk"));
    // Uses the entered limit, where the contents proof and the proof of loss take the limit from
    // the claim figures.
    add(s, {"PROPERTY INSURANCE"}, [](Figures &f, QString &out) {
        return money(out, sumOver(f, {B, APS}, [&](int t) { return f.EnteredCoverageLimit(t); }));
    });
    // The full replacement cost is read from the estimates' own VRCV fields, while the cost of
    // repair below is the gross RCV of the claim figures.
    add(s, {"FULL REPLACEMENT COST"}, valuesOf({{B, "VRCV"}, {APS, "VRCV"}}));
    add(s, {"FULL COST OF REPAIR"}, sumOf({B, APS}, grossRCV));
    add(s, {"TOTAL DEPRECIATION"}, sumOf({B, APS}, allDep));
    add(s, {"DEDUCTIBLE"}, sumOf({B, APS}, lossesDeductible));
    // In group 5 the claim and the recoverable depreciation cover the main building only, though
    // the totals above include APS. Group 4 adds the APS claim and does not answer the two
    // separate depreciation names.
    if (nfip) {
        add(s, {"RECOVERABLE DEPRECIATION"}, figureOf(B, recDep));
        add(s, {"NON-RECOVERABLE DEPRECIATION"}, sumOf({B, APS}, nonDep));
        add(s, {"RC CLAIM"}, figureOf(B, rcClaimOf));
    } else {
        add(s, {"RC CLAIM"}, sumOf({B, APS}, rcClaimOf));
    }
    return s;
}

NameSet contentsRCProof()
{
    NameSet s;
    // The risk type is taken from the building estimate even on this contents form, so it is blank
    // when there is no building estimate on forms.
    add(s, {"RISK TYPE"}, textOf(B, "TypeOfRisk"));
    add(s, {"PROPERTY INSURANCE"}, figureOf(C, actualLimit));
    add(s, {"FULL REPLACEMENT COST"}, moneyOf(C, "EstUPPRCV"));
    add(s, {"FULL COST OF REPAIR"}, figureOf(C, grossRCV));
    add(s, {"TOTAL DEPRECIATION"}, figureOf(C, allDep));
    add(s, {"DEDUCTIBLE"}, figureOf(C, lossesDeductible));
    // Written out instead of using figureOf, because a missing contents estimate must leave the
    // field blank and not show a zero amount.
    add(s, {"RC CLAIM"}, [](Figures &f, QString &out) {
        if (!f.IsEstimateTypeOnForms(C)) {
            out.clear();
            return true;
        }
        return money(out, rcClaimOf(f.Figures(C)));
    });
    return s;
}

NameSet iccProof()
{
    NameSet s;
    add(s, {"OCCUPANCY"}, textOf(B, "TypeOfRisk"));
    add(s, {"AMT OF BLDG COV"}, figureOf(B, actualLimit));
    add(s, {"BLDG RCV AMT"}, moneyOf(B, "VRCV"));
    add(s, {"ACV BUILDING", "BLDG ACV AMT"}, moneyOf(B, "VACV"));
    return s;
}

NameSet iccAdjusterReport()
{
    NameSet s;
    add(s, {"OCCUPANCY TYPE"}, textOf(B, "TypeOfRisk"));
    add(s, {"BUILDING COVERAGE"}, figureOf(B, actualLimit));
    return s;
}

// The four names that the proof-of-loss parts share with the proof of loss.
void addProofTotals(NameSet &s)
{
    add(s, {"ACV VALUE"}, valuesOf({{B, "VACV"}, {APS, "VACV"}, {C, "EstUPPACV"}}));
    // Removal and protection is not taken from the claim figures but added per estimate from its
    // own field. A GrandRCV of 10,000 with 200 for removal counts as 10,200.
    add(s, {"TOTAL RCV AMT."}, [](Figures &f, QString &out) {
        return money(out, sumOver(f, {B, APS, C}, [&](int t) {
                         return f.Figures(t).GrandRCV + value(f, t, "RemovalProtection");
                     }));
    });
    // The ALE amount is added outside the sum, since it comes from a field of its own and has no
    // removal part. Building 10,000 plus 200, contents 3,000 and ALE 500 give 13,700; without an
    // ALE estimate on forms the last term is 0.
    add(s, {"TOTAL LOSS ACV"}, [](Figures &f, QString &out) {
        return money(out, sumOver(f, {B, APS, C}, [&](int t) {
                         return f.Figures(t).GrandACV + value(f, t, "RemovalProtection");
                     }) + value(f, ALE, "ACV"));
    });
    // Includes ALE, unlike "TOTAL DEDUCTIBLE AMT." in proofOfLoss, so the two can differ on the
    // same claim.
    add(s, {"TOTAL LOSS DEDUCTIBLE"}, sumOf({B, APS, C, ALE}, lossesDeductible));
}

NameSet proofOfLoss()
{
    NameSet s;
    add(s, {"OCCUPANCY DETAIL"}, textOf(B, "TypeOfRisk"));
    // Coverage is summed over all four types, while the depreciation totals below leave ALE out
    // and the recoverable depreciation is for the main building alone.
    add(s, {"TOTAL POLICY COVERAGE AMT."}, sumOf({B, APS, C, ALE}, actualLimit));
    add(s, {"BLDG. MAIN COVERAGE AMT."}, figureOf(B, actualLimit));
    add(s, {"CONTS. COVERAGE AMT."}, figureOf(C, actualLimit));
    add(s, {"BLDG. ACV AMT."}, valuesOf({{B, "VACV"}, {APS, "VACV"}}));
    add(s, {"CONTS. ACV AMT."}, moneyOf(C, "EstUPPACV"));
    add(s, {"TOTAL DEP. AMT."}, sumOf({B, APS, C}, allDep));
    add(s, {"RECOVERABLE DEP. AMT."}, figureOf(B, recDep));
    add(s, {"NON-RECOVERABLE DEP. AMT."}, sumOf({B, APS, C}, nonDep));
    add(s, {"TOTAL DEDUCTIBLE AMT."}, sumOf({B, APS, C}, lossesDeductible));
    addProofTotals(s);
    return s;
}

// Serves the sworn proof of loss directly and is the base of proofParts, so a name added here
// appears on both.
NameSet swornProof()
{
    NameSet s;
    addPrefixed(s, " COVERED DAMAGE ACV", acvTotal);
    addPrefixed(s, " GROSS LOSS RCV", grossRCV);
    addPrefixed(s, " CLAIM PAYABLE (ACV)", payable);
    return s;
}

// Shared by the short form report and the property loss notice. These answers come from the
// coverage terms and do not need the claim figures.
void addCoverageNames(NameSet &s)
{
    add(s, {"BUILDING COVERAGE"}, limitOf(B));
    add(s, {"BUILDING DEDUCTIBLE"}, deductibleOf(B));
    add(s, {"A.P.S. COVERAGE"}, limitOf(APS));
    add(s, {"A.P.S. DEDUCTIBLE"}, deductibleOf(APS));
    add(s, {"CONTENTS COVERAGE"}, limitOf(C));
    add(s, {"CONTENTS DEDUCTIBLE"}, deductibleOf(C));
    add(s, {"A.L.E. COVERAGE"}, limitOf(ALE));
    add(s, {"A.L.E. DEDUCTIBLE"}, deductibleOf(ALE));
}

bool areaText(Figures &f, QString &out)
{
    out = FloatToText(1, 1, squareFeet(f));
    return true;
}

NameSet shortFormReport()
{
    NameSet s;
    add(s, {"BUILDING TYPE"}, textOf(B, "TypeOfRisk"));
    add(s, {"BUILDING AGE"}, textOf(B, "Age"));
    add(s, {"LIVING AREA"}, areaText);
    addCoverageNames(s);
    add(s, {"REPLACEMENT COST"}, moneyOf(B, "VRCV"));
    add(s, {"DEPRECIATION"}, moneyOf(B, "VDEP"));
    return s;
}

NameSet cignaReport()
{
    NameSet s;
    add(s, {"AGE OF BUILDING"}, textOf(B, "Age"));
    add(s, {"APS. COVERAGE AMT."}, limitOf(APS));
    // The one rule here that can answer false. Without a positive area and cost there is no price,
    // and the test also prevents a division by zero. A cost of 240,000 over 1,500 square feet
    // gives 160.
    add(s, {"PRICE PER SF"}, [](Figures &f, QString &out) {
        const double area = squareFeet(f);
        const double cost = value(f, B, "VRCV");
        if (area > 0 && cost > 0)
            return money(out, cost / area);
        return false;
    });
    add(s, {"SF.TOTAL"}, areaText);
    add(s, {"BLDG.RC TOTAL"}, moneyOf(B, "VRCV"));
    add(s, {"BLDG.ACV TOTAL"}, moneyOf(B, "VACV"));
    return s;
}

NameSet prelimAssessment()
{
    NameSet s;
    // RCV and ACV are read from the estimate's own fields; the gross loss comes from the computed
    // claim figures.
    add(s, {"BLDG. MAIN RCV"}, moneyOf(B, "VRCV"));
    add(s, {"BLDG. MAIN ACV"}, moneyOf(B, "VACV"));
    add(s, {"BLDG. MAIN GROSS LOSS RCV"}, figureOf(B, grossRCV));
    return s;
}

NameSet propertyLossNotice()
{
    NameSet s;
    addCoverageNames(s);
    return s;
}

NameSet proofParts()
{
    // Works on its own copy, so adding the totals does not change the set of the sworn proof.
    NameSet s = swornProof();
    addProofTotals(s);
    return s;
}

struct FormGroup {
    QStringList forms;
    NameSet names;
};

// The families in the order in which they are tried; a form of two families ("SWORN
// PROOF OF LOSS") tries the proof of loss first.
const std::vector<FormGroup> &formGroups()
{
    // Built at the first call and shared by all later ones. The rules hold no claim data; the
    // figures object is passed in at each lookup, so one table can serve any number of claims.
    static const std::vector<FormGroup> groups = [] {
        std::vector<FormGroup> g;
        g.push_back({{"P.I.L.R.", "P.I.L.R. REPORT"}, lossRegister()});
        g.push_back({{"NFIP FINAL REPORT", "NFIP MTG FINAL REPORT", "WNC FINAL REPORT", "(NFIP) FINAL REPORT"},
                     finalReport()});
        g.push_back({{"NFIP PRELIMINARY REPORT", "WNC PRELIMINARY REPORT", "NFIP MTG PRELIMINARY REPORT",
                      "(NFIP) PRELIMINARY REPORT"},
                     preliminaryReport()});
        g.push_back({{"BUILDING RC PROOF OF LOSS", "DOZO - BLDG RC PROOF OF LOSS", "GERM RC PROOF"},
                     buildingRCProof(false)});
        g.push_back({{"NFIP MTG RC PROOF OF LOSS", "NFIP RC PROOF OF LOSS", "WNC RC PROOF OF LOSS", "NFIP RC PROOF",
                      "REPLACEMENT COST PROOF OF LOSS"},
                     buildingRCProof(true)});
        g.push_back({{"CONTENTS RC PROOF OF LOSS"}, contentsRCProof()});
        g.push_back({{"ICC PROOF OF LOSS"}, iccProof()});
        g.push_back({{"ICC ADJUSTER REPORT"}, iccAdjusterReport()});
        g.push_back({{"PROOF OF LOSS", "PROOF OF LOSS W/FRAUD", "(NY) PROOF OF LOSS W/FRAUD", "(NFIP) PROOF OF LOSS",
                      "NFIP PROOF OF LOSS", "NFIP MTG PROOF OF LOSS", "WNC PROOF OF LOSS", "SWORN PROOF OF LOSS",
                      "DOZO - PROOF OF LOSS", "PROOF OF LOSS W/SUBROGATION"},
                     proofOfLoss()});
        // Reached only for names the proof of loss lacks. On this form "ACV VALUE" is answered by
        // the group above, and "BLDG. MAIN GROSS LOSS RCV" by this one.
        g.push_back({{"SWORN PROOF OF LOSS"}, swornProof()});
        g.push_back({{"SHORT FORM REPORT", "TRV SHORT FORM REPORT"}, shortFormReport()});
        g.push_back({{"CIGNA < 10 REPORT"}, cignaReport()});
        g.push_back({{"NFIP ADJUSTER PRELIM ASSESSMENT"}, prelimAssessment()});
        g.push_back({{"PROPERTY LOSS NOTICE"}, propertyLossNotice()});
        g.push_back({{"PROOF OF LOSS PART 1", "PROOF OF LOSS PART 2"}, proofParts()});
        return g;
    }();
    return groups;
}

} // namespace

// Returns true when a rule exists for the form and name, and `handled` then says whether the rule
// supplied an answer. With no rule it returns false and leaves value and handled as they were.
bool LookupFormGroupValue(TFormEstimateFigures &figures, const QString &form, const QString &name, QString &value,
                          bool &handled)
{
    for (const FormGroup &group : formGroups()) {
        // Form and field names must match exactly, including case, blanks and punctuation.
        if (!group.forms.contains(form))
            continue;
        const auto rule = group.names.constFind(name);
        // A family that lacks the name does not end the search, because a later family may list
        // the same form.
        if (rule == group.names.cend())
            continue;
        // The rule writes to a fresh text, so a rule that supplies nothing empties value instead
        // of leaving the caller's old text in it.
        QString text;
        handled = (*rule)(figures, text);
        value = text;
        return true;
    }
    return false;
}

} // namespace orv::forms
