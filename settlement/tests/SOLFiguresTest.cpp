/*
 * Checks the statement of loss arithmetic from a single row up to the question asked before
 * printing. The row tests write inputs into one table row and compare the derived columns with
 * figures worked by hand. The recap tests add rows of several kinds and read back row 100, which
 * BuildSOLRecap totals from them. The estimate tests add coverage and estimate rows, run
 * ApplyCoverageLimits, open Coverage.db and then look at what TSOLEstimates offers and which tabs
 * differ from it. Table work goes through the fixture's claimDir, and its rec object supplies
 * answers and keeps the question texts.
 */
#include "settlement/SOLFigures.h"

#include "estimate/tests/EstimateTestTables.h"
#include "settlement/tests/SOLFixture.h"

#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------- one row

struct RowCase {
    const char *name;
    int kind;
    // Inputs, filled by position from kRowCases, so a column added or moved here must be added or
    // moved in that table too.
    double coverage, deductible, rcv, rec, non, salvage, remprot, advance1, advance2;
    double payable, excess, payableNow, acv;
};

// GoogleTest finds this overload through the namespace of RowCase and then shows the case name in
// its messages instead of the raw bytes of the struct.
void PrintTo(const RowCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecalculateRow : public SOLFixture, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RecalculateRow, DerivedFigures)
{
    const RowCase &c = GetParam();
    orv::db::Table t(claimDir, SOLTableName());
    t.open();
    t.append();
    // Vrcv and Vdep are the same for every case, 1000 and 250. The zero Vacv expected for A.L.E.
    // therefore shows that the inputs were ignored, not that they were missing.
    orv::test::setFields(t, {{"EstimateType", c.kind}, {"CoverageAmount", c.coverage},
                             {"CoverageDeductible", c.deductible}, {"Rcv", c.rcv}, {"Rec", c.rec}, {"Non", c.non},
                             {"Salvage", c.salvage}, {"Remprot", c.remprot}, {"Advance1", c.advance1},
                             {"Advance2", c.advance2}, {"Vrcv", 1000.0}, {"Vdep", 250.0}});
    // Works on the row still being appended and leaves posting to the caller. The figures are read
    // back only after post().
    RecalculateSOLFigures(t);
    t.post();
    const TSOLRow r = TSOLRow::Read(t);
    // EXPECT_DOUBLE_EQ allows for the last bits of floating-point sums but is far too tight to
    // hide rounding to cents, which the CentsAreNotRounded case depends on.
    EXPECT_DOUBLE_EQ(r.Payable, c.payable);
    EXPECT_DOUBLE_EQ(r.Excess, c.excess);
    EXPECT_DOUBLE_EQ(r.PayableNow, c.payableNow);
    if (c.kind != solALE) {
        EXPECT_DOUBLE_EQ(r.Acv, c.acv);
        EXPECT_DOUBLE_EQ(r.Dep, c.rec + c.non);
        EXPECT_DOUBLE_EQ(r.Vacv, 750.0);
    } else {
        // The A.L.E. row has no depreciation or valuation of its own.
        EXPECT_DOUBLE_EQ(r.Acv, 0);
        EXPECT_DOUBLE_EQ(r.Vacv, 0);
    }
}

// Payable is ACV less salvage and deductible, not below zero, plus Remprot, capped at the limit;
// what the cap cuts off is Excess. TheLimitCaps: 8000 against 5000 pays 5000 with 3000 excess.
// Salvage case: 1000 - 500 - 600 is below zero, so only the 75 remains. PayableNow takes off both
// advances without a floor: 1000 - 800 - 700 = -500. A zero limit pays nothing on a building row
// but means no cap for A.L.E.: 12000 - 250 = 11750.
const RowCase kRowCases[] = {
    {"WithinTheLimit", solBuilding, 100000, 500, 10000, 1000, 500, 0, 0, 0, 0, 8000, 0, 8000, 8500},
    {"NoCoverageAmountPaysNothing", solBuilding, 0, 500, 10000, 0, 0, 0, 0, 0, 0, 0, 9500, 0, 10000},
    {"TheLimitCaps", solContents, 5000, 0, 8000, 0, 0, 0, 0, 0, 0, 5000, 3000, 5000, 8000},
    {"SalvageAndDeductibleAboveTheAcvLeaveTheNonDeductibleItems", solAPS, 10000, 600, 1000, 0, 0, 500, 75, 0, 0,
     75, 0, 75, 1000},
    {"AdvancesAboveThePayableGoNegative", solBuilding, 100000, 0, 1000, 0, 0, 0, 0, 800, 700, 1000, 0, -500, 1000},
    {"CentsAreNotRounded", solBuilding, 100000, 0.005, 10.0, 0.0025, 0, 0, 0, 0, 0, 9.9925, 0, 9.9925, 9.9975},
    {"AleWithoutLimitPaysItsWholeTotal", solALE, 0, 250, 12000, 0, 0, 0, 0, 1000, 0, 11750, 0, 10750, 0},
    {"AleLimitCaps", solALE, 5000, 250, 12000, 0, 0, 0, 0, 0, 0, 5000, 6750, 5000, 0},
    {"AleBelowItsDeductible", solALE, 5000, 250, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// The case name becomes part of the test name, so it has to be unique within the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sol, RecalculateRow, ::testing::ValuesIn(kRowCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- recap

class SOLRecap : public SOLFixture {};

TEST_F(SOLRecap, SplitsDepreciationByReplacementAndKeepsItsOwnEntries)
{
    addSOLRow({{"EstimateType", 2}, {"CoverageAmount", 100000.0}, {"CoverageDeductible", 500.0},
               {"Replacement", QStringLiteral("YES")}, {"Vrcv", 200000.0}, {"Vdep", 20000.0}, {"Vacv", 180000.0},
               {"Rcv", 10000.0}, {"Rec", 1000.0}, {"Non", 500.0}, {"Dep", 1500.0}, {"Acv", 8500.0},
               {"Payable", 8000.0}, {"Advance1", 100.0}, {"Advance2", 50.0}, {"PayableNow", 7850.0}});
    // "NO" pays no replacement cost: its recoverable depreciation is not recoverable.
    addSOLRow({{"EstimateType", 9}, {"CoverageAmount", 50000.0}, {"Replacement", QStringLiteral("NO")},
               {"Rcv", 4000.0}, {"Rec", 300.0}, {"Non", 200.0}, {"Dep", 500.0}, {"Acv", 3500.0},
               {"Salvage", 25.0}, {"Remprot", 10.0}, {"Payable", 3485.0}, {"Advance1", 40.0},
               {"PayableNow", 3445.0}});
    // The A.L.E. row carries a Rec of 999 that must turn up in neither depreciation total of the
    // recap.
    addSOLRow({{"EstimateType", 10}, {"Rcv", 2000.0}, {"Rec", 999.0}, {"Payable", 2000.0}, {"Advance2", 5.0},
               {"PayableNow", 1995.0}});
    // A second building row is never read.
    addSOLRow({{"EstimateType", 2}, {"CoverageAmount", 1.0}, {"Rcv", 1.0}});
    // The recap row exists beforehand with entries of its own. Its Advance2 of 77 must survive the
    // rebuild and must not be mixed into the advances summed from the coverage rows.
    addSOLRow({{"EstimateType", 100}, {"Advance2", 77.0}, {"AdvanceD2", QDate(2024, 5, 1)},
               {"ENotes", QStringLiteral("recap note")}});

    BuildSOLRecap(claimDir);
    const TSOLRow r = solRow(100);
    // 100000 + 50000. Had the second building row been read, this would be 150001.
    EXPECT_DOUBLE_EQ(r.CoverageAmount, 150000);
    EXPECT_DOUBLE_EQ(r.CoverageDeductible, 500);
    // One coverage with YES is enough, although the contents row says NO.
    EXPECT_EQ(r.Replacement, QStringLiteral("YES"));
    EXPECT_DOUBLE_EQ(r.Vrcv, 200000);
    EXPECT_DOUBLE_EQ(r.Vacv, 180000);
    EXPECT_DOUBLE_EQ(r.Rcv, 16000);
    // 1500 + 500, which also equals the recap's Rec of 1000 plus its Non of 1000: moving
    // depreciation between the two leaves the total alone.
    EXPECT_DOUBLE_EQ(r.Dep, 2000);
    EXPECT_DOUBLE_EQ(r.Acv, 8500 + 3500 + 2000); // the A.L.E. total counts as ACV
    EXPECT_DOUBLE_EQ(r.Rec, 1000);
    EXPECT_DOUBLE_EQ(r.Non, 500 + 300 + 200); // the A.L.E. row has no depreciation
    EXPECT_DOUBLE_EQ(r.Salvage, 25);
    EXPECT_DOUBLE_EQ(r.Remprot, 10);
    EXPECT_DOUBLE_EQ(r.Payable, 13485);
    // The sum of the rows' own PayableNow, 13290. The recap's Advance2 of 77 is not taken off.
    EXPECT_DOUBLE_EQ(r.PayableNow, 7850 + 3445 + 1995);
    // Both advances of each coverage row are gathered into this one field, 195 in all, which
    // leaves Advance2 free for the recap's own entry.
    EXPECT_DOUBLE_EQ(r.Advance1, 100 + 50 + 40 + 5);
    EXPECT_DOUBLE_EQ(r.Advance2, 77);
    EXPECT_EQ(r.AdvanceD2, QDate(2024, 5, 1));
    // Five rows were added, the recap among them, so it was updated in place and not appended a
    // second time.
    EXPECT_EQ(solRowCount(), 5);
}

TEST_F(SOLRecap, IsAppendedWhenMissingAndNotApplicableWithoutYes)
{
    addSOLRow({{"EstimateType", 8}, {"Replacement", QStringLiteral("yes")}, {"Rec", 10.0}});
    BuildSOLRecap(claimDir);
    const TSOLRow r = solRow(100);
    // An ASSERT, because the figures below mean nothing unless the recap row was found.
    ASSERT_EQ(r.Kind, 100);
    EXPECT_EQ(r.Replacement, QStringLiteral("Not Applicable")); // only exactly "YES" counts
    // Without an exact YES the recoverable 10 moves over to the non-recoverable side.
    EXPECT_DOUBLE_EQ(r.Non, 10);
    EXPECT_DOUBLE_EQ(r.Rec, 0);
}

// ---------------------------------------------------------------- worth printing

struct FiguresCase {
    const char *name;
    const char *field;
    // A QVariant, so that one table can hold both amounts and texts.
    QVariant value;
    bool expected;
};

class RowHasFigures : public SOLFixture, public ::testing::WithParamInterface<FiguresCase> {};

TEST_P(RowHasFigures, ByField)
{
    const FiguresCase &c = GetParam();
    orv::db::Table t(claimDir, SOLTableName());
    t.open();
    t.append();
    t.fieldByName(QStringLiteral("EstimateType"))->setAsInteger(2);
    // A null field leaves just the EstimateType set, which shows that the kind alone does not
    // count as a figure.
    if (c.field)
        t.fieldByName(QLatin1String(c.field))->setValue(c.value);
    // The row has not been posted: the check reads the values as they stand in the edit buffer.
    EXPECT_EQ(SOLRowHasFigures(t), c.expected);
}

const FiguresCase kFiguresCases[] = {
    {"Empty", nullptr, {}, false},
    {"HalfACentRoundsUp", "Excess", 0.005, true},
    {"LessRoundsToZero", "PayableNow", 0.004, false},
    {"NegativeAdvance", "Advance2", -3.0, true},
    {"NotApplicable", "Replacement", QStringLiteral("Not Applicable"), false},
    {"No", "Replacement", QStringLiteral("NO"), true},
    {"TypedText", "Replacement", QStringLiteral("Partial"), true},
};

INSTANTIATE_TEST_SUITE_P(Sol, RowHasFigures, ::testing::ValuesIn(kFiguresCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- override question

struct QuestionCase {
    QStringList tabs;
    const char *question;
};

class OverrideQuestion : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(OverrideQuestion, JoinsTheTabNames)
{
    EXPECT_EQ(SOLOverrideQuestion(GetParam().tabs), QLatin1String(GetParam().question));
}

// The three lengths cover the three ways of joining: a single name with "tab", two with "and",
// three with commas and a comma before "and". The text is compared character for character.
INSTANTIATE_TEST_SUITE_P(
    Sol, OverrideQuestion,
    ::testing::Values(
        QuestionCase{{"Contents"}, "The Statement Of Loss values have been overriden on the Contents tab. Print anyway?"},
        QuestionCase{{"Building", "Recap"},
                     "The Statement Of Loss values have been overriden on the Building and Recap tabs. Print anyway?"},
        QuestionCase{{"Building", "Contents", "A.L.E."},
                     "The Statement Of Loss values have been overriden on the Building, Contents, and A.L.E. tabs. "
                     "Print anyway?"}));

// ---------------------------------------------------------------- estimates and overrides

class SOLEstimates : public SOLFixture {
public:
    std::unique_ptr<orv::db::Table> coverage;

    void openCoverage()
    {
        coverage = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("Coverage.db"));
        coverage->open();
    }
    void TearDown() override
    {
        // Releases the table before the base fixture takes down what the table was opened on.
        coverage.reset();
        SOLFixture::TearDown();
    }

    // Needs openEstimates() first. The defaults make an estimate that qualifies for its coverage.
    void addEstimate(int id, int type, int coverageKey, orv::test::RowValues more = {})
    {
        estimates->append();
        orv::test::setFields(*estimates, {{"UniqueTransaction", id}, {"EstimateType", type},
                                          {"Coverage", coverageKey}, {"ApplyCoverage", true},
                                          {"UseOnForms", true}});
        // Applied after the defaults, so a caller can override them, as the contents estimate with
        // UseOnForms false does.
        for (const auto &[field, value] : more)
            estimates->fieldByName(QLatin1String(field))->setValue(value);
        estimates->post();
    }
};

TEST_F(SOLEstimates, BuildingEstimateOffersItsClaimFigures)
{
    openEstimates();
    const int key = addCoverage(QStringLiteral("Coverage A"), QStringLiteral("Dwelling"), 100000, 500);
    addEstimate(1001, 1000, key, {{"RCV", 99.0}}); // a superseded copy is never used
    addEstimate(1002, 2, key,
                {{"RCV", 10000.0}, {"Recoverable", 1000.0}, {"Nonrecoverable", 500.0}, {"ACV", 8500.0},
                 {"VRCV", 200000.0}, {"VDEP", 20000.0}, {"VACV", 180000.0}, {"RemovalProtection", 40.0},
                 {"RccApplies", true}, {"Coinsurance", 80.0}});
    addEstimate(1003, 9, key, {{"EstUppRCV", 3000.0}, {"EstUppACV", 2000.0}, {"UseOnForms", false}});
    ApplyCoverageLimits(claimDir);
    openCoverage();
    // Parks the cursor on the last estimate, so the later check for 1002 proves that Offered()
    // moved it there.
    estimates->last();
    // The flag is false where the estimate table is open and true in the tests that run without
    // estimates. The object gets a plain pointer, so coverage has to outlive it.
    const TSOLEstimates e(coverage.get(), false);

    const TSOLOffered o = e.Offered(solBuilding);
    ASSERT_TRUE(o.Found);
    EXPECT_EQ(o.Heading, QStringLiteral("Coverage A - Dwelling"));
    EXPECT_DOUBLE_EQ(o.CoverageAmount, 100000);
    EXPECT_DOUBLE_EQ(o.Deductible, 500);
    EXPECT_EQ(o.Replacement, QStringLiteral("NO")); // 80 % of 200,000 is above the limit
    EXPECT_DOUBLE_EQ(o.Valuation, 200000);
    EXPECT_DOUBLE_EQ(o.ValuationDep, 20000);
    EXPECT_DOUBLE_EQ(o.PropertyACV, 180000);
    EXPECT_DOUBLE_EQ(o.EstimateRCV, 10000);
    EXPECT_DOUBLE_EQ(o.Depreciation(), 1500);
    EXPECT_DOUBLE_EQ(o.EstimateACV, 8500);
    EXPECT_DOUBLE_EQ(o.NonDeductible, 40);
    // 8500 ACV - 500 deductible + 40 non-deductible.
    EXPECT_DOUBLE_EQ(o.ClaimSubtotal, 8040);
    // The estimate table is left unfiltered on the qualifying row.
    EXPECT_FALSE(estimates->filtered());
    EXPECT_EQ(estimates->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger(), 1002);

    // A contents estimate that is not used on forms does not qualify.
    const TSOLOffered contents = e.Offered(solContents);
    EXPECT_FALSE(contents.Found);
    EXPECT_EQ(contents.Replacement, QStringLiteral("Not Applicable"));
    // The estimate's EstUppRCV of 3000 must not leak through when nothing qualifies.
    EXPECT_DOUBLE_EQ(contents.Valuation, 0);
}

TEST_F(SOLEstimates, ContentsValuationAndAleFiguresAndSubcoverageHeading)
{
    openEstimates();
    const int main = addCoverage(QStringLiteral("Coverage C"), QStringLiteral("Contents"), 50000, 0);
    // Passing the key of main makes this a subcoverage, which gives the heading its prefix.
    const int sub = addCoverage(QStringLiteral("D"), QStringLiteral("Living"), 0, 0, main);
    addEstimate(1001, 9, main, {{"EstUppRCV", 3000.0}, {"EstUppACV", 2000.0}, {"RCV", 1200.0}, {"ACV", 1000.0},
                                {"VRCV", 9.0}});
    addEstimate(1002, 10, sub, {{"RCV", 5000.0}, {"ACV", 4500.0}, {"payment", 600.0}});
    ApplyCoverageLimits(claimDir);
    openCoverage();
    const TSOLEstimates e(coverage.get(), false);

    const TSOLOffered c = e.Offered(solContents);
    // Contents take their valuation from EstUppRCV and EstUppACV, not from the VRCV of 9, and the
    // depreciation is their difference, 3000 - 2000.
    EXPECT_DOUBLE_EQ(c.Valuation, 3000);
    EXPECT_DOUBLE_EQ(c.ValuationDep, 1000);
    EXPECT_DOUBLE_EQ(c.PropertyACV, 2000);
    EXPECT_DOUBLE_EQ(c.EstimateRCV, 1200);

    const TSOLOffered a = e.Offered(solALE);
    EXPECT_EQ(a.Heading, QStringLiteral("Subcoverage of D - Living"));
    EXPECT_DOUBLE_EQ(a.EstimateRCV, 4500); // the A.L.E. total is its ACV
    EXPECT_DOUBLE_EQ(a.AlePayments, 600);
}

TEST_F(SOLEstimates, WithoutEstimatesAnEmptyStatementIsNotOverridden)
{
    openCoverage();
    const TSOLEstimates e(coverage.get(), true);
    addSOLRow({{"EstimateType", 2}, {"Replacement", QStringLiteral("Not Applicable")}});
    addSOLRow({{"EstimateType", 9}});
    // Nothing is offered here, and both a blank Replacement and "Not Applicable" pass as
    // unchanged.
    EXPECT_TRUE(SOLOverriddenTabs(claimDir, e).isEmpty());
    EXPECT_EQ(solRow(100).Kind, 100); // the recap row is made
    EXPECT_TRUE(CheckSOLOverrides(claimDir, e));
    EXPECT_TRUE(rec->texts().isEmpty());
}

// A statement with replacement cost paid on one coverage and depreciation entered on a
// coverage without it: the recap built from them is no override.
TEST_F(SOLEstimates, ABuiltRecapIsNotAnOverride)
{
    openCoverage();
    const TSOLEstimates e(coverage.get(), true);
    addSOLRow({{"EstimateType", 2}, {"Replacement", QStringLiteral("YES")}, {"Rcv", 100.0}, {"Rec", 10.0}});
    addSOLRow({{"EstimateType", 9}, {"Rec", 30.0}, {"Non", 5.0}});
    BuildSOLRecap(claimDir);
    // With no estimates, every amount entered on the two coverage rows is an override. The recap
    // holds Rec 10 and Non 30 + 5 = 35, just what its rows add up to, so it is left out.
    EXPECT_EQ(SOLOverriddenTabs(claimDir, e), (QStringList{"Building", "Contents"}));

    // A figure typed over the recap is.
    orv::db::Table t(claimDir, SOLTableName());
    t.open();
    // Stops at the recap row, which BuildSOLRecap has already created.
    for (t.first(); t.fieldByName(QStringLiteral("EstimateType"))->asInteger() != 100; t.next()) {
    }
    orv::test::editRow(t, {{"Non", 1.0}});
    // The typed 1 differs from the computed 35. An existing recap is thus compared as it stands
    // and not rebuilt first.
    EXPECT_EQ(SOLOverriddenTabs(claimDir, e), (QStringList{"Building", "Contents", "Recap"}));
}

TEST_F(SOLEstimates, CopiedFiguresAreNoOverrideAndAnswerNoStopsPrinting)
{
    openEstimates();
    const int key = addCoverage(QStringLiteral("A"), QStringLiteral("Dwelling"), 100000, 500);
    addEstimate(1001, 2, key, {{"RCV", 10000.0}, {"ACV", 10000.0}});
    ApplyCoverageLimits(claimDir);
    openCoverage();
    const TSOLEstimates e(coverage.get(), false);
    const TSOLOffered o = e.Offered(solBuilding);
    addSOLRow({{"EstimateType", 2}, {"CoverageAmount", o.CoverageAmount}, {"CoverageDeductible", o.Deductible},
               {"Rcv", o.EstimateRCV}, {"Acv", o.EstimateACV}, {"Payable", o.ClaimSubtotal}});
    BuildSOLRecap(claimDir);
    EXPECT_TRUE(SOLOverriddenTabs(claimDir, e).isEmpty());
    // Added after the recap was built, so two tabs differ: Contents has no estimate behind its
    // 1.00, and the recap still shows a coverage of 100000 where its rows now give 100001.
    addSOLRow({{"EstimateType", 9}, {"CoverageAmount", 1.0}});
    // The answer has to be queued before the call that asks for it.
    rec->pushAnswer(orv::mrNo);
    EXPECT_FALSE(CheckSOLOverrides(claimDir, e));
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_EQ(rec->texts()[0], SOLOverrideQuestion({"Contents", "Recap"}));
}

} // namespace
