/*
 * Checks the claim arithmetic: how deductibles, limits, salvage and removal and protection turn an
 * estimate's totals into the amount payable. The fixtures build table files in a temporary folder,
 * fill them through small row helpers, call the functions under test and read the figures back.
 * ApplyCoverageLimits takes a folder path and writes its results into Coverage.db, while
 * GetEstimateClaimFigures takes the open estimate table at its current row and uses those stored
 * results. A test must therefore either store the computed columns itself or have the limits run
 * first. The later tests deal with gross loss, supplement history and coverage terms, and end with
 * the sample claim.
 */
#include "estimate/ClaimFigures.h"
#include "estimate/tests/EstimateTestTables.h"
#include "foundation/DemoClaim.h"
#include "foundation/DataRoot.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using orv::test::appendRow;
using orv::test::editRow;

// Field values kept in a table of cases.
using Fields = std::vector<std::pair<const char *, QVariant>>;

// Works on the row the table stands on, so the caller must have placed or just appended it. The
// fields arrive in a variable, which lets one test body run over cases that each set different
// columns.
void editFields(orv::db::DataSet &t, const Fields &values)
{
    t.edit();
    // Columns missing from the list keep what they had, so a case names only the fields that
    // matter to it.
    for (const auto &[name, value] : values)
        t.fieldByName(QLatin1String(name))->setValue(value);
    t.post();
}

// Entered terms of one coverage; keys are given in the order of appending, from 1.
struct Terms {
    // 0 makes a main coverage. Any other key makes a sub-coverage of that row, which changes how
    // the two type fields below are read.
    int parent = 0;
    // The main coverages here use 1 with an amount. On a sub-coverage 1 takes limitPercent of the
    // limit of limitParent, so 10 % of 100000 is 10000, and 2 takes limitAmount as it stands.
    int limitType = 1;
    double limitAmount = 0;
    double limitPercent = 0;
    // A key that no row has gives a limit of 0, as the sub-coverage with parent 99 shows.
    int limitParent = 0;
    // On a main coverage 1 is its own amount, 2 a percentage of its own limit and 3 a share in the
    // deductible of deductibleParent. On a sub-coverage 2 is the shared kind, so the same number
    // means different things by level.
    int deductibleType = 1;
    double deductibleAmount = 0;
    double deductiblePercent = 0;
    int deductibleParent = 0;
};

// One estimate charged to a coverage.
struct Charge {
    int id;
    int coverage;
    double acv;
    // Type 1000 is a superseded copy, which is passed over when the estimate of a coverage is
    // looked for.
    int type = 2;
    bool useOnForms = true;
    double overheadACV = 0;
    double userSalvage = 0; // overrides the salvage when not 0
    // Paid on top, after the deductible: a claim of 200 under a deductible of 500 still pays 30
    // when this is 30. The limit caps the sum.
    double removalProtection = 0;
};

// The computed columns of a coverage row.
struct Computed {
    // The limit that the terms give, for a sub-coverage cut to what its parent has left.
    double actualLimit = 0;
    // What is payable once the passes have settled: the claim less applicableDeductible plus
    // removal and protection, at most actualLimit. A claim of 8000 less 500 under a limit of 5000
    // gives 5000.
    double applicableLimit = 0;
    double actualDeductible = 0;
    // The part of actualDeductible charged to this claim. It is no more than the claim itself, nor
    // more than other coverages have left of a shared deductible.
    double applicableDeductible = 0;
    // Compares the doubles exactly, with no tolerance, so the expected figures must be values that
    // the calculation reproduces to the last bit.
    bool operator==(const Computed &) const = default;
};

// GoogleTest finds this by its name and argument type and uses it in failure messages. Without it
// a mismatch would show the raw bytes of the struct.
void PrintTo(const Computed &c, std::ostream *os)
{
    *os << "{limit " << c.actualLimit << ", applicable " << c.applicableLimit << ", deductible "
        << c.actualDeductible << ", applicable " << c.applicableDeductible << "}";
}

// A claim folder with its coverage and estimate tables open.
class ClaimFolderTables : public ::testing::Test {
protected:
    // Declared before the tables so that it is destroyed after them: members go in reverse order
    // of declaration.
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder messages;
    orv::db::Table coverage;
    orv::db::Table estimates;

    void SetUp() override
    {
        orv::test::openClaimTable(coverage, dir.path(), "Coverage.db");
        orv::test::openClaimTable(estimates, dir.path(), "Estimate.db");
    }

    // Returns the key read back from the appended row. Tests count on the keys running from 1 in
    // order, because Terms written in advance name their parents by number.
    int addCoverage(const Terms &t)
    {
        appendRow(coverage, {{"Parent", t.parent},
                             {"LimitType", t.limitType},
                             {"LimitAmount", t.limitAmount},
                             {"LimitPercent", t.limitPercent},
                             {"LimitParent", t.limitParent},
                             {"DeductibleType", t.deductibleType},
                             {"DeductibleAmount", t.deductibleAmount},
                             {"DeductiblePercent", t.deductiblePercent},
                             {"DeductibleParent", t.deductibleParent}});
        return coverage.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    }

    // The stored Salvage is 0, so salvage can only come from UserSalvage, and ORSalvage is
    // switched on just when that is not 0.
    void addCharge(const Charge &c)
    {
        appendRow(estimates, {{"UniqueTransaction", c.id},
                              {"EstimateType", c.type},
                              {"Coverage", c.coverage},
                              {"ApplyCoverage", true},
                              {"UseOnForms", c.useOnForms},
                              {"ACV", c.acv},
                              {"O_ACV", c.overheadACV},
                              {"Salvage", 0.0},
                              {"ORSalvage", c.userSalvage != 0},
                              {"UserSalvage", c.userSalvage},
                              {"RemovalProtection", c.removalProtection}});
    }

    // Puts settled figures straight into a coverage row, so that a test can feed
    // GetEstimateClaimFigures without running the limits. On a missing key ASSERT_TRUE leaves only
    // this helper; the calling test goes on.
    void setComputed(int key, const Computed &c)
    {
        ASSERT_TRUE(coverage.findKey({key}));
        editRow(coverage, {{"ActualLimit", c.actualLimit},
                           {"ApplicableLimit", c.applicableLimit},
                           {"ActualDeductible", c.actualDeductible},
                           {"ApplicableDeductible", c.applicableDeductible}});
    }

    Computed computed(int key)
    {
        // The function under test is given a path and not this table object, so its writes go past
        // it. The refresh must come before the lookup, or old values could be compared.
        coverage.refresh();
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and does not
        // compile in a function that returns one.
        EXPECT_TRUE(coverage.findKey({key}));
        auto money = [this](const char *name) { return coverage.fieldByName(QLatin1String(name))->asFloat(); };
        return {money("ActualLimit"), money("ApplicableLimit"), money("ActualDeductible"),
                money("ApplicableDeductible")};
    }
};

// ---------------------------------------------------------------- coverage limits

struct LimitsCase {
    const char *name;
    std::vector<Terms> coverages;
    std::vector<Charge> charges;
    std::vector<Computed> expected; // by key
};

void PrintTo(const LimitsCase &c, std::ostream *os)
{
    *os << c.name;
}

class CoverageLimits : public ClaimFolderTables, public ::testing::WithParamInterface<LimitsCase> {};

// Two passes, as the coverage screens leave it: sub-coverage limits read the deductibles of
// the pass before.
TEST_P(CoverageLimits, SettledValues)
{
    const LimitsCase &c = GetParam();
    for (const Terms &t : c.coverages)
        addCoverage(t);
    for (const Charge &e : c.charges)
        addCharge(e);
    ApplyCoverageLimits(dir.path());
    ApplyCoverageLimits(dir.path());
    // Keys start at 1 and the list at 0, hence i + 1. Only as many coverages are checked as the
    // case lists, so a new case needs one expected entry for each coverage.
    for (size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_EQ(computed(int(i) + 1), c.expected[i]) << "coverage " << i + 1;
    EXPECT_TRUE(messages->texts().isEmpty());
}

// In the first case coverage 1 uses 300 of its 500, which leaves 200 for coverage 2: 1000 less 200
// pays 800. In the percent case 2 % of 150000 is 3000, so 10000 pays 7000. Where a parent of
// 100000 pays 95000, the sub-coverage's 10 %, or 10000, is cut to the 5000 left. In the last case
// the parent uses 300 of 1000, and the sub-coverage sharing it takes the other 700: 2000 less 700
// pays 1300.
const LimitsCase kLimitsCases[] = {
    {"TheFirstDeductibleIsSharedWithIncludedCoverages",
     {{.limitAmount = 100000, .deductibleAmount = 500}, {.limitAmount = 50000, .deductibleType = 3, .deductibleParent = 1}},
     {{1, 1, 300}, {2, 2, 1000}},
     {{100000, 0, 500, 300}, {50000, 800, 500, 200}}},
    // The second coverage's own deductible eats the 200 left; the third gets nothing
    // rather than a negative deductible that would raise its payment.
    {"TheSharedRemainderNeverGoesBelowZero",
     {{.limitAmount = 100000, .deductibleAmount = 500},
      {.limitAmount = 100000, .deductibleAmount = 1000},
      {.limitAmount = 100000, .deductibleType = 3, .deductibleParent = 1}},
     {{1, 1, 300}, {2, 2, 5000}, {3, 3, 2000}},
     {{100000, 0, 500, 300}, {100000, 4000, 1000, 1000}, {100000, 2000, 500, 0}}},
    {"PercentDeductibleOfTheLimit",
     {{.limitAmount = 150000, .deductibleType = 2, .deductiblePercent = 2}},
     {{1, 1, 10000}},
     {{150000, 7000, 3000, 3000}}},
    {"TheLimitCapsThePayment",
     {{.limitAmount = 5000, .deductibleAmount = 500}},
     {{1, 1, 8000}},
     {{5000, 5000, 500, 500}}},
    {"AClaimBelowTheDeductibleTakesOnlyTheClaim",
     {{.limitAmount = 5000, .deductibleAmount = 500}},
     {{1, 1, 200, 2, true, 0, 0, 30}},
     {{5000, 30, 500, 200}}},
    // Grand ACV 1000 + 150 less the salvage 150; removal and protection is paid on top.
    {"ClaimIsGrandACVLessSalvagePlusRemovalProtection",
     {{.limitAmount = 100000, .deductibleAmount = 200}, {.limitAmount = 500, .deductibleAmount = 200}},
     {{1, 1, 1000, 2, true, 150, 150, 75}, {2, 2, 1000, 2, true, 150, 150, 75}},
     {{100000, 875, 200, 200}, {500, 500, 200, 200}}},
    {"OnlyTheFirstCountingEstimateOfACoverageCounts",
     {{.limitAmount = 100000, .deductibleAmount = 100}},
     {{1, 1, 9000, 1000}, {2, 1, 8000, 2, false}, {3, 1, 400}, {4, 1, 600}},
     {{100000, 300, 100, 100}}},
    {"NoCountingEstimateClaimsNothing",
     {{.limitAmount = 100000, .deductibleAmount = 100}},
     {{1, 1, 9000, 1000}, {2, 1, 8000, 2, false}},
     {{100000, 0, 100, 0}}},
    {"ASubCoverageIsCutToWhatItsParentLeaves",
     {{.limitAmount = 100000},
      {.parent = 1, .limitType = 1, .limitPercent = 10, .limitParent = 1},
      {.parent = 1, .limitType = 2, .limitAmount = 2500, .limitParent = 1, .deductibleAmount = 100}},
     {{1, 1, 95000}, {2, 2, 8000}},
     {{100000, 95000, 0, 0}, {5000, 5000, 0, 0}, {2500, 0, 100, 0}}},
    {"SubCoverageDeductibles",
     {{.limitAmount = 100000, .deductibleAmount = 1000},
      {.parent = 1, .limitType = 2, .limitAmount = 10000, .limitParent = 1, .deductibleType = 2, .deductibleParent = 1},
      {.parent = 1, .limitType = 2, .limitAmount = 10000, .limitParent = 1, .deductibleAmount = 250},
      {.parent = 1, .limitType = 1, .limitPercent = 10, .limitParent = 99, .deductibleType = 2, .deductibleParent = 99}},
     {{1, 1, 300}, {2, 2, 2000}, {3, 3, 100}, {4, 4, 500}},
     {{100000, 0, 1000, 300}, {10000, 1300, 1000, 700}, {10000, 0, 250, 100}, {0, 0, 0, 0}}},
};

// The case name becomes part of the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(ClaimFigures, CoverageLimits, ::testing::ValuesIn(kLimitsCases),
                         [](const ::testing::TestParamInfo<LimitsCase> &info) { return info.param.name; });

using CoverageLimitsTest = ClaimFolderTables;

// In the first pass the sub-coverage's deductible columns are not worked out yet, so the whole
// 2000 is payable while 400 is being stored. The second pass finds the 400 and pays 1600. One pass
// alone is therefore not enough after a deductible changes.
TEST_F(CoverageLimitsTest, SubCoverageLimitsReadTheDeductibleOfThePassBefore)
{
    addCoverage({.limitAmount = 100000, .deductibleAmount = 1000});
    addCoverage({.parent = 1, .limitType = 2, .limitAmount = 10000, .limitParent = 1, .deductibleAmount = 400});
    addCharge({1, 1, 50000});
    addCharge({2, 2, 2000});
    ApplyCoverageLimits(dir.path());
    EXPECT_EQ(computed(2), (Computed{10000, 2000, 400, 400}));
    ApplyCoverageLimits(dir.path());
    EXPECT_EQ(computed(2), (Computed{10000, 1600, 400, 400}));
}

TEST_F(CoverageLimitsTest, WithoutCoverageTableNothingIsMade)
{
    // Closed first, so that this object does not hold the file open when it is removed.
    coverage.close();
    ASSERT_TRUE(QFile::remove(coverage.filePath()));
    // An absent coverage table is no error: the call returns without a message and does not create
    // an empty table in its place.
    ApplyCoverageLimits(dir.path());
    EXPECT_FALSE(coverage.exists());
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(CoverageLimitsTest, WithoutEstimateTableTheComputedColumnsAreZero)
{
    addCoverage({.limitAmount = 100000, .deductibleAmount = 500});
    addCoverage({.parent = 1, .limitType = 2, .limitAmount = 100, .limitParent = 1});
    // Old figures are planted in both rows, so that the zeros expected below must have been
    // written by the call and cannot be left over from a new row.
    setComputed(1, {100000, 5000, 500, 500});
    setComputed(2, {100, 100, 0, 0});
    estimates.close();
    ASSERT_TRUE(QFile::remove(estimates.filePath()));
    ApplyCoverageLimits(dir.path());
    EXPECT_EQ(computed(1), Computed{});
    EXPECT_EQ(computed(2), Computed{});
}

// A recalculation that changes nothing writes nothing, so a row that another workstation
// is editing does not stop it; one that must change the row says so and stops.
TEST_F(CoverageLimitsTest, UnchangedRowsAreNotWritten)
{
    addCoverage({.limitAmount = 100000, .deductibleAmount = 500});
    addCharge({1, 1, 3000});
    ApplyCoverageLimits(dir.path());
    ASSERT_EQ(computed(1), (Computed{100000, 2500, 500, 500}));

    // A second Table on the same file plays the other workstation. It opens on the only row, and
    // edit() holds that row until cancel().
    orv::db::Table other(dir.path(), QStringLiteral("Coverage.db"));
    other.open();
    other.edit();
    ApplyCoverageLimits(dir.path());
    EXPECT_TRUE(messages->texts().isEmpty());

    // An ACV of 4000 moves the payable amount from 2500 to 3500. The held row must now be written,
    // so the call shows one message and throws.
    editRow(estimates, {{"ACV", 4000.0}});
    EXPECT_THROW(ApplyCoverageLimits(dir.path()), orv::Exception);
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts().first().startsWith("Table In Use On The Network, Try Again later: "));
    other.cancel();
    // With the row let go the same call succeeds, so the stopped attempt left nothing behind that
    // blocks a retry.
    ApplyCoverageLimits(dir.path());
    EXPECT_EQ(computed(1), (Computed{100000, 3500, 500, 500}));
}

// ---------------------------------------------------------------- figures of one estimate

struct FiguresCase {
    const char *name;
    Computed coverage;
    Fields estimate;
    // True when the coverage limit reaches the Coinsurance percentage of VRCV, rounded to cents,
    // or when ForceRCC is set. A percentage of 0 does not qualify by itself.
    bool qualifies;
    // The coverage's applicable deductible, not its actual one, unless ORDeductible puts
    // UserDeductible in its place.
    double deductible;
    double netClaim;
    // The part of the claim after the deductible that the applicable limit does not cover: 12000
    // less 500 is 11500, and a limit of 10000 leaves 1500 over.
    double overLimit;
};

void PrintTo(const FiguresCase &c, std::ostream *os)
{
    *os << c.name;
}

class EstimateFigures : public ClaimFolderTables, public ::testing::WithParamInterface<FiguresCase> {};

TEST_P(EstimateFigures, AgainstTheCoverage)
{
    const FiguresCase &c = GetParam();
    // The limits are not run in these cases. The coverage figures are stored as an earlier run
    // would leave them, and the estimate starts as a charge of 0 before the case's own fields go
    // over it.
    setComputed(addCoverage({.limitAmount = c.coverage.actualLimit}), c.coverage);
    addCharge({1, 1, 0});
    editFields(estimates, c.estimate);

    TEstimateClaimFigures f;
    // With false the stored coverage figures are used as they are. With true the limits would be
    // run first and would overwrite what the case has just set.
    GetEstimateClaimFigures(&estimates, false, f);
    EXPECT_TRUE(f.ApplyCoverage);
    EXPECT_EQ(f.Qualifies, c.qualifies);
    EXPECT_DOUBLE_EQ(f.CoverageLimit, c.coverage.actualLimit);
    EXPECT_DOUBLE_EQ(f.Deductible, c.deductible);
    EXPECT_DOUBLE_EQ(f.NetClaim, c.netClaim);
    EXPECT_DOUBLE_EQ(f.OverLimit, c.overLimit);
}

// The coverage braces hold actual limit, applicable limit, actual deductible and applicable
// deductible. One case sets the last two to 0 and 500, so that reading the wrong column shows.
// With every limit at 0, type 10 keeps its 1200 as the net claim, while type 2 gets nothing and
// counts all 1200 as over the limit.
const FiguresCase kFiguresCases[] = {
    // 80 % of 123456.78 is 98765.424, which rounds to 98765.42.
    {"CoinsuranceThresholdReached", {98765.42, 98765.42, 0, 0}, {{"Coinsurance", 80.0}, {"VRCV", 123456.78}}, true, 0, 0, 0},
    {"CoinsuranceThresholdMissed", {98765.41, 98765.41, 0, 0}, {{"Coinsurance", 80.0}, {"VRCV", 123456.78}}, false, 0, 0, 0},
    {"QualificationForced",
     {98765.41, 98765.41, 0, 0},
     {{"Coinsurance", 80.0}, {"VRCV", 123456.78}, {"ForceRCC", true}},
     true, 0, 0, 0},
    {"NoThresholdNoQualification", {1000, 1000, 0, 0}, {{"Coinsurance", 0.0}, {"VRCV", 123456.78}}, false, 0, 0, 0},
    {"NetClaimAfterTheApplicableDeductible", {100000, 9500, 0, 500}, {{"ACV", 10000.0}}, false, 500, 9500, 0},
    {"AmountOverTheApplicableLimit", {10000, 10000, 500, 500}, {{"ACV", 12000.0}}, false, 500, 10000, 1500},
    {"UserDeductibleOverrides",
     {100000, 100000, 500, 500},
     {{"ACV", 10000.0}, {"ORDeductible", true}, {"UserDeductible", 250.0}},
     false, 250, 9750, 0},
    {"ClaimBelowTheDeductibleLeavesRemovalProtection",
     {100000, 40, 500, 300},
     {{"ACV", 300.0}, {"RemovalProtection", 40.0}},
     false, 300, 40, 0},
    {"AleWithoutLimitKeepsItsNetClaim", {0, 0, 0, 0}, {{"ACV", 1200.0}, {"EstimateType", 10}}, false, 0, 1200, 0},
    {"OtherEstimatesWithoutLimitAreAllOverIt", {0, 0, 0, 0}, {{"ACV", 1200.0}}, false, 0, 0, 1200},
};

INSTANTIATE_TEST_SUITE_P(ClaimFigures, EstimateFigures, ::testing::ValuesIn(kFiguresCases),
                         [](const ::testing::TestParamInfo<FiguresCase> &info) { return info.param.name; });

using EstimateFiguresTest = ClaimFolderTables;

// GrandRCV is 1000 + 1 + 100 + 110 + 10 + 50 = 1271, and GrandACV adds up the same way to 1100.
// The uneven small amounts make a skipped or doubled group show in the sum. The user's salvage of
// 100 replaces the stored 999 and comes off the net claim, not off the grand totals.
TEST_F(EstimateFiguresTest, GrandTotalsAddEveryGroupAndKeepTheSalvage)
{
    setComputed(addCoverage({.limitAmount = 100000}), {100000, 100000, 0, 0});
    appendRow(estimates, {{"UniqueTransaction", 1},   {"EstimateType", 2},       {"Coverage", 1},
                          {"ApplyCoverage", true},    {"UseOnForms", false},     {"RccApplies", true},
                          {"RCV", 1000.0},            {"MCA_RCV", 1.0},          {"O_RCV", 100.0},
                          {"P_RCV", 110.0},           {"ADD_RCV", 10.0},         {"ST_RCV", 50.0},
                          {"Recoverable", 100.0},     {"O_REC", 10.0},           {"ST_REC", 5.0},
                          {"Nonrecoverable", 50.0},   {"P_NON", 5.5},            {"ADD_NON", 0.5},
                          {"ACV", 850.0},             {"MCA_ACV", 1.0},          {"O_ACV", 90.0},
                          {"P_ACV", 104.5},           {"ADD_ACV", 9.5},          {"ST_ACV", 45.0},
                          {"Salvage", 999.0},         {"ORSalvage", true},       {"UserSalvage", 100.0}});

    TEstimateClaimFigures f;
    // The result reports UseOnForms and not success: the figures are filled in even when it is
    // false.
    EXPECT_FALSE(GetEstimateClaimFigures(&estimates, false, f)); // UseOnForms
    EXPECT_DOUBLE_EQ(f.GrandRCV, 1271);
    EXPECT_DOUBLE_EQ(f.GrandREC, 115);
    EXPECT_DOUBLE_EQ(f.GrandNON, 56);
    EXPECT_DOUBLE_EQ(f.GrandACV, 1100);
    EXPECT_DOUBLE_EQ(f.Salvage, 100);
    EXPECT_DOUBLE_EQ(f.NetClaim, 1000);
    // Here the holdback is the whole of GrandREC, 100 + 10 + 5.
    EXPECT_DOUBLE_EQ(f.RecoverableHoldback, 115);
    EXPECT_TRUE(f.RccApplies);
}

// A charge switched off and a key without a row are treated alike. 1000 less the salvage of 100
// plus 25 gives 925, and the coverage's stored deductible of 500 plays no part. The overriding
// 2000 is more than the 900 left after salvage, so only the 25 remains. RccApplies, Recoverable
// and Coinsurance are filled in on the row to show that they have no effect without a coverage.
TEST_F(EstimateFiguresTest, WithoutAnAppliedCoverage)
{
    setComputed(addCoverage({.limitAmount = 1000}), {1000, 1000, 500, 500});
    struct Case {
        bool apply;
        int coverage;
        bool overridden;
        double netClaim;
    } cases[] = {
        {false, 1, false, 925},
        {true, 42, false, 925}, // no such coverage
        {false, 1, true, 25},   // deductible above the working ACV: removal and protection only
    };
    appendRow(estimates, {{"UniqueTransaction", 1}, {"EstimateType", 2}, {"UseOnForms", true}, {"RccApplies", true},
                          {"ACV", 1000.0}, {"Recoverable", 80.0}, {"Salvage", 100.0}, {"RemovalProtection", 25.0},
                          {"UserDeductible", 2000.0}, {"Coinsurance", 80.0}, {"VRCV", 1000.0}});
    for (const Case &c : cases) {
        editRow(estimates, {{"ApplyCoverage", c.apply}, {"Coverage", c.coverage}, {"ORDeductible", c.overridden}});
        TEstimateClaimFigures f;
        EXPECT_TRUE(GetEstimateClaimFigures(&estimates, false, f));
        EXPECT_FALSE(f.ApplyCoverage);
        EXPECT_FALSE(f.RccApplies);
        EXPECT_FALSE(f.Qualifies);
        EXPECT_DOUBLE_EQ(f.CoverageLimit, 0);
        EXPECT_DOUBLE_EQ(f.Deductible, c.overridden ? 2000 : 0);
        EXPECT_DOUBLE_EQ(f.NetClaim, c.netClaim);
        EXPECT_DOUBLE_EQ(f.OverLimit, 0);
        EXPECT_DOUBLE_EQ(f.RecoverableHoldback, 0);
        EXPECT_DOUBLE_EQ(f.GrandACV, 1000);
    }
}

// Coverage 1 has 100000 less its own 60000 less the 5000 of its first sub-coverage, which leaves
// 35000. The 3000 of the second sub-coverage is not taken off. The other main coverage has no
// sub-coverages, so 5000 less 1000 leaves 4000.
TEST_F(EstimateFiguresTest, RemainingLimitCountsTheFirstSubCoverageOnly)
{
    setComputed(addCoverage({.limitAmount = 100000}), {100000, 60000, 0, 0});
    const int other = addCoverage({.limitAmount = 5000});
    setComputed(other, {5000, 1000, 0, 0});
    setComputed(addCoverage({.parent = 1, .limitType = 2, .limitAmount = 9000, .limitParent = 1}), {9000, 5000, 0, 0});
    setComputed(addCoverage({.parent = 1, .limitType = 2, .limitAmount = 9000, .limitParent = 1}), {9000, 3000, 0, 0});
    addCharge({1, 1, 0});
    TEstimateClaimFigures f;
    GetEstimateClaimFigures(&estimates, false, f);
    EXPECT_DOUBLE_EQ(f.RemainingLimit, 35000);
    editRow(estimates, {{"Coverage", other}});
    GetEstimateClaimFigures(&estimates, false, f);
    EXPECT_DOUBLE_EQ(f.RemainingLimit, 4000);
}

TEST_F(EstimateFiguresTest, RecalcWorksTheLimitsOutFirst)
{
    addCoverage({.limitAmount = 100000, .deductibleAmount = 500});
    addCharge({1, 1, 3000});
    TEstimateClaimFigures f;
    GetEstimateClaimFigures(&estimates, false, f);
    EXPECT_DOUBLE_EQ(f.NetClaim, 0); // nothing worked out yet: no applicable limit
    // 3000 less 500 pays 2500, and 100000 less 2500 leaves 97500. Asking with true also changes
    // Coverage.db, as the last check shows, so it is more than a read.
    GetEstimateClaimFigures(&estimates, true, f);
    EXPECT_DOUBLE_EQ(f.Deductible, 500);
    EXPECT_DOUBLE_EQ(f.NetClaim, 2500);
    EXPECT_DOUBLE_EQ(f.RemainingLimit, 97500);
    EXPECT_EQ(computed(1), (Computed{100000, 2500, 500, 500}));
}

// ---------------------------------------------------------------- readers

TEST_F(EstimateFiguresTest, GrossLossOfTheClaim)
{
    struct Row {
        int id, type;
        double rcv, overheadRCV, acv, taxACV;
    } rows[] = {
        {0, 2, 3333, 0, 3333, 0},       // no estimate
        {1, 2, 9000, 1000, 8000, 0},    // building: RCV
        {2, 9, 5000, 0, 4000, 0},       // contents: RCV
        {3, 10, 5555, 0, 1000, 200},    // additional living expense: ACV
        {4, 1000, 7777, 0, 7777, 0},    // superseded copy
        {5, 8, 0, 0, 0, 0},             // A.P.S.
    };
    for (const Row &r : rows)
        appendRow(estimates, {{"UniqueTransaction", r.id}, {"EstimateType", r.type}, {"RCV", r.rcv},
                              {"O_RCV", r.overheadRCV}, {"ACV", r.acv}, {"ST_ACV", r.taxACV}});
    estimates.first();
    // Row 1 adds 9000 + 1000, row 2 adds 5000 and row 3 adds 1000 + 200 of ACV, which makes 16200.
    // The large amounts in rows 0 and 4 would show at once if either were counted.
    EXPECT_DOUBLE_EQ(GetClaimGrossLoss(&estimates), 16200);
    // The walk moves the caller's own table and leaves it on the last row. A caller that needs its
    // place has to find it again.
    EXPECT_EQ(estimates.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger(), 5);
}

// For type 2, row 3 names row 2, which names row 1, whose parent 0 ends the walk: two steps, with
// the first figures taken from row 1. Row 5 counts the one copy it names although that row is
// gone, but has no first figures. Rows 6 and 7 name each other, so the walk from row 8 must end by
// itself and then reports no supplements.
TEST_F(EstimateFiguresTest, TypeHistoryWalksBackToTheFirstVersion)
{
    struct Row {
        int id, type, parent;
        double rcv;
    } rows[] = {
        {1, 1000, 0, 100}, {2, 1000, 1, 200}, {3, 2, 2, 300}, {4, 9, 0, 400}, {5, 10, 77, 500},
        // Two earlier versions that name each other as parents.
        {6, 1000, 7, 600}, {7, 1000, 6, 700}, {8, 8, 6, 800},
    };
    // The other amounts are fixed fractions of RCV, so 300 gives 30, 15 and 255. The checks below
    // can then work out each expected figure from the RCV alone.
    for (const Row &r : rows)
        appendRow(estimates, {{"UniqueTransaction", r.id}, {"EstimateType", r.type}, {"ParentID", r.parent},
                              {"RCV", r.rcv}, {"Recoverable", r.rcv / 10}, {"Nonrecoverable", r.rcv / 20},
                              {"ACV", r.rcv * 0.85}});
    struct Case {
        int type;
        int count;
        double currentRCV, firstRCV;
    } cases[] = {
        {2, 2, 300, 100}, // two superseded copies; the root is the first version
        {9, 0, 400, 0},   // never supplemented
        {3, 0, 0, 0},     // no such estimate
        {10, 1, 500, 0},  // the copy it names is gone
        {8, 0, 800, 0},   // a looped chain ends the walk as a broken history
    };
    for (const Case &c : cases) {
        TEstimateTypeHistoryTotals t;
        GetEstimateTypeHistoryTotals(dir.path(), c.type, t);
        EXPECT_EQ(t.SupplementCount, c.count) << c.type;
        EXPECT_DOUBLE_EQ(t.CurrentRCV, c.currentRCV) << c.type;
        EXPECT_DOUBLE_EQ(t.CurrentREC, c.currentRCV / 10) << c.type;
        EXPECT_DOUBLE_EQ(t.CurrentNON, c.currentRCV / 20) << c.type;
        EXPECT_DOUBLE_EQ(t.CurrentACV, c.currentRCV * 0.85) << c.type;
        EXPECT_DOUBLE_EQ(t.FirstRCV, c.firstRCV) << c.type;
        EXPECT_DOUBLE_EQ(t.FirstREC, c.firstRCV / 10) << c.type;
        EXPECT_DOUBLE_EQ(t.FirstNON, c.firstRCV / 20) << c.type;
        EXPECT_DOUBLE_EQ(t.FirstACV, c.firstRCV * 0.85) << c.type;
    }

    // A folder that does not exist gives zeros and no exception, the same as a type with no
    // estimate.
    TEstimateTypeHistoryTotals none;
    GetEstimateTypeHistoryTotals(dir.file(QStringLiteral("nowhere")), 2, none);
    EXPECT_EQ(none.SupplementCount, 0);
    EXPECT_DOUBLE_EQ(none.CurrentRCV, 0);
}

// ---------------------------------------------------------------- coverage terms

// The coverage terms are read from the current claim's folder.
class CoverageTermsTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder messages;
    QString claimDir;
    orv::db::Table claims;
    orv::db::Table coverage;
    orv::db::Table estimate;

    // GetCoverageTerms and GetEstimateCoverageLimit are given no folder. They depend on the data
    // root and on the claim row that FolderTable stands on, so the two directory fields of that
    // row must spell the same path as claimDir.
    void SetUp() override
    {
        const QString root = dir.path();
        QDir(root).mkpath(QStringLiteral("Network"));
        claimDir = dir.file(QStringLiteral("KVWUSER/D1.KVD/C1.KVW"));
        QDir().mkpath(claimDir);
        orv::test::pointDataRootAt(root);
        orv::test::openClaimTable(claims, root, "Claims.db");
        appendRow(claims, {{"ClaimDir", QStringLiteral("KVWUSER/D1.KVD")}, {"ClaimSubDir", QStringLiteral("C1.KVW")}});
        // FolderTable is shared by the whole program but points here to a member of the fixture,
        // so TearDown must clear it before that member is destroyed.
        FolderTable = &claims;
        orv::test::openClaimTable(coverage, claimDir, "Coverage.db");
        orv::test::openClaimTable(estimate, claimDir, "Estimate.db");
        appendRow(estimate, {{"UniqueTransaction", 1}, {"EstimateType", 2}});

        const std::vector<Fields> rows = {
            {{"LimitAmount", 150000.0}, {"DeductibleType", 1}, {"DeductibleAmount", 750.0}},
            {{"LimitAmount", 100000.0}, {"DeductibleType", 2}, {"DeductiblePercent", 1.0}},
            {{"LimitAmount", 80000.0}, {"DeductibleType", 3}, {"DeductibleParent", 1}},
            {{"Parent", 1}, {"LimitType", 1}, {"LimitPercent", 10.0}, {"LimitParent", 1}, {"DeductibleType", 1},
             {"DeductibleAmount", 250.0}},
            {{"Parent", 1}, {"LimitType", 1}, {"LimitPercent", 10.0}, {"LimitParent", 99}, {"DeductibleType", 3}},
            {{"Parent", 1}, {"LimitType", 2}, {"LimitAmount", 2500.0}, {"DeductibleType", 2}},
        };
        for (const Fields &row : rows) {
            // Each row starts as a main coverage with Parent 0, and the listed fields go over it,
            // so only sub-coverages need to name a parent.
            appendRow(coverage, {{"Parent", 0}});
            editFields(coverage, row);
        }
        // Closed once filled, since the functions under test get at the coverage table by
        // themselves and one test removes the file.
        coverage.close();
    }
    void TearDown() override
    {
        FolderTable = nullptr;
        orv::test::pointDataRootAt(QString());
    }
    void chargeTo(bool apply, int id) { editRow(estimate, {{"ApplyCoverage", apply}, {"Coverage", id}}); }
};

// limit and deductible belong to GetCoverageTerms, mainLimit to GetEstimateCoverageLimit. The two
// limits agree for main coverages, but the second is 0 for the sub-coverages 4 to 6 even though
// the coverage still applies.
TEST_F(CoverageTermsTest, TermsOfTheChargedCoverage)
{
    struct Case {
        bool apply;
        int coverage;
        bool applies;
        double limit, deductible, mainLimit;
    } cases[] = {
        {false, 1, false, 0, 0, 0},
        {true, 42, false, 0, 0, 0},          // no such coverage
        {true, 1, true, 150000, 750, 150000},
        {true, 2, true, 100000, 1000, 100000}, // 1 % of the limit
        {true, 3, true, 80000, 0, 80000},      // included in another: none of its own
        {true, 4, true, 15000, 250, 0},        // 10 % of the parent's 150000
        {true, 5, true, 0, 0, 0},              // its limit parent is gone; shared deductible
        {true, 6, true, 2500, 0, 0},
    };
    for (const Case &c : cases) {
        chargeTo(c.apply, c.coverage);
        // The outputs start at values the call must not leave: the opposite flag and -1. An output
        // that is never assigned then fails the check instead of passing by chance.
        bool applies = !c.applies;
        double limit = -1, deductible = -1;
        GetCoverageTerms(&estimate, applies, limit, deductible);
        EXPECT_EQ(applies, c.applies) << c.coverage;
        EXPECT_DOUBLE_EQ(limit, c.limit) << c.coverage;
        EXPECT_DOUBLE_EQ(deductible, c.deductible) << c.coverage;

        applies = !c.applies;
        limit = -1;
        GetEstimateCoverageLimit(&estimate, applies, limit);
        EXPECT_EQ(applies, c.applies) << c.coverage;
        EXPECT_DOUBLE_EQ(limit, c.mainLimit) << c.coverage;
    }
    EXPECT_TRUE(messages->texts().isEmpty());
}

// With the charge switched off the missing file goes unnoticed and the outputs are still set to
// false and 0. Once the estimate is charged the table is needed, and its absence shows one message
// and throws.
TEST_F(CoverageTermsTest, CoverageTableIsOnlyOpenedForAChargedEstimate)
{
    ASSERT_TRUE(QFile::remove(coverage.filePath()));
    chargeTo(false, 1);
    bool applies = true;
    double limit = -1, deductible = -1;
    GetCoverageTerms(&estimate, applies, limit, deductible);
    EXPECT_FALSE(applies);
    EXPECT_DOUBLE_EQ(limit, 0);
    EXPECT_DOUBLE_EQ(deductible, 0);
    EXPECT_TRUE(messages->texts().isEmpty());

    chargeTo(true, 1);
    EXPECT_THROW(GetCoverageTerms(&estimate, applies, limit, deductible), orv::Exception);
    EXPECT_EQ(messages->texts().size(), 1);
}

} // namespace

// ---------------------------------------------------------------- the sample claim

// The set-up program's sample claim charges its building estimate to its dwelling
// coverage, whose limit is far above the estimate: nothing is over the limit, and what the
// proof of loss prints as the deductible (deductible, salvage and the amount over the
// limit) is the coverage's deductible, none.
TEST(SampleClaimFigures, TheBuildingEstimateIsPaidWithinItsCoverage)
{
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder messages;
    MakeDemoEstimateClaim(dir.path());
    orv::db::Table estimates(dir.path(), QStringLiteral("Estimate.db"));
    estimates.open();
    // The figures are taken from the current row, so the table must stand on the building estimate
    // before it is edited and passed on.
    ASSERT_TRUE(estimates.locate(QStringLiteral("UniqueTransaction"), {kDemoBuildingEstimateId}));
    // The totals its retotal leaves.
    estimates.edit();
    estimates.fieldByName(QStringLiteral("RCV"))->setAsFloat(9059.00);
    estimates.fieldByName(QStringLiteral("ACV"))->setAsFloat(7667.01);
    estimates.post();
    TEstimateClaimFigures f;
    // The amount payable depends on the totals just posted, so the limits are run again before the
    // figures are read.
    GetEstimateClaimFigures(&estimates, true, f);
    EXPECT_TRUE(f.ApplyCoverage);
    EXPECT_DOUBLE_EQ(f.CoverageLimit, 250000);
    EXPECT_DOUBLE_EQ(f.OverLimit, 0);
    // The three parts are added as the proof of loss does. A sum of 0 shows that none of them adds
    // to the printed deductible.
    EXPECT_DOUBLE_EQ(f.Deductible + f.Salvage + f.OverLimit, 0);
    EXPECT_NEAR(f.NetClaim, 7667.01 + 240, 0.005); // with the non-deductible board-up
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('|').toStdString();
}
