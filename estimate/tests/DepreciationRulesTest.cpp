/*
 * Checks the depreciation percentages, the estimate type tests, the override tests, the value line
 * totals and the validity flags against one open estimate in a temporary folder. GetDepreciation
 * takes its mode from the flags of the current estimate row and its percentages from Deps.db, so
 * the rules helper sets both before a test asks. The override tests work on a single line item
 * that is reset between cases. Edits to the estimate row last until the end of a test, so the
 * order of steps within a test matters.
 */
#include "estimate/DepreciationRules.h"
#include "estimate/CostLookupMemo.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/tests/EstimateTestTables.h"
#include "foundation/TemplateTables.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/TableFileState.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using orv::test::appendRow;
using orv::test::editRow;

// Estimate 1 with its depreciation rules in Deps.db.
class DepreciationTest : public orv::test::OpenEstimateTest {
protected:
    void SetUp() override
    {
        // The base class comes first, since the tables created next go into the folder of the
        // estimate it opens.
        OpenEstimateTest::SetUp();
        for (const char *name : {"Deps.db", "Repairs.db"})
            orv::test::makeClaimTable(dir.path(), name);
    }

    // Sets the estimate's flags and adds rules for estimate 1. A second call would add to the
    // earlier rows, not replace them. The table is local and so closed again on return, which the
    // memo test relies on when it checks that the file is not open.
    void rules(orv::test::FieldValues estimateFlags,
               std::initializer_list<std::tuple<int, int, double, double, double>> rows)
    {
        editRow(estimate, estimateFlags);
        orv::db::Table deps(dir.path(), QStringLiteral("Deps.db"));
        deps.open();
        for (const auto &[scopeOrTrade, subtrade, percent, yearInc, maxDep] : rows)
            appendRow(deps, {{"EstimateID", 1}, {"ScopeOrTrade", scopeOrTrade}, {"Subtrade", subtrade},
                             {"Depreciation", percent}, {"YearInc", yearInc}, {"MaxDep", maxDep}});
    }
};

TEST_F(DepreciationTest, ByScopeAndAge)
{
    rules({{"DepByScope", true}, {"DepByAge", true}}, {{2, -1, 10, 5, 40}});
    struct Case {
        double age, expected;
    } cases[] = {{1, 10}, {1.5, 15}, {3, 20}, {3.000001, 20}, {10, 40}, {0, 0}};
    // The first year takes the rule's percentage and each further year adds the increment, up to
    // the maximum. Age 3 gives 10 + 2 x 5 = 20, and age 10 would give 55 but stops at 40. Age 1.5
    // counts as two years, 3.000001 still as three, and age 0 gives nothing.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(GetDepreciation(2, 0, 0, c.age), c.expected) << "age " << c.age;
    EXPECT_EQ(GetDepreciation(3, 0, 0, 2), 0); // no rule for the scope

    editRow(estimate, {{"DepByAge", false}});
    EXPECT_EQ(GetDepreciation(2, 0, 0, 10), 10);
    // Without depreciation by age the percentage is flat, so even age 0 gets the full 10.
    EXPECT_EQ(GetDepreciation(2, 0, 0, 0), 10);
}

TEST_F(DepreciationTest, ByTradeFallsBackToTheWholeTrade)
{
    // Subtrade 0 marks the rule for a whole trade. Trade 4 has just such a rule, while trade 5 has
    // one for subtrade 3 alone.
    rules({{"DepByScope", false}, {"DepByAge", false}}, {{4, 0, 12, 2, 50}, {5, 3, 7, 1, 50}});
    struct Case {
        const char *what;
        int scope, trade, subtrade;
        double expected;
    } cases[] = {
        {"subtrade without a rule takes the trade's", 2, 4, 2, 12},
        {"own subtrade rule", 2, 5, 3, 7},
        {"no rule at all", 2, 6, 1, 0},
        {"minimum charges are never depreciated", 8, 4, 0, 0},
        {"building repairs are not depreciated", 4, 4, 2, 0},
        {"building removal is not depreciated", 1, 4, 2, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetDepreciation(c.scope, c.trade, c.subtrade, 3), c.expected) << c.what;

    // With original type 9 the estimate is one for contents, so scope 4, which gave 0 above for
    // the same trade and subtrade, now takes the trade's 12.
    editRow(estimate, {{"OrigEstType", 9}});
    EXPECT_EQ(GetDepreciation(4, 4, 2, 3), 12) << "contents repairs are";

    editRow(estimate, {{"DepByAge", true}});
    EXPECT_EQ(GetDepreciation(2, 4, 2, 0), 0);
    // The second year adds the trade rule's increment: 12 + 2 = 14.
    EXPECT_EQ(GetDepreciation(2, 4, 2, 2), 14);
}

// A run over many line items keeps the rules' table open while its memo lives; the answers
// are those read without it, and a table that cannot be opened is tried again.
TEST_F(DepreciationTest, UnderALookUpMemoTheRulesTableStaysOpen)
{
    rules({{"DepByScope", false}, {"DepByAge", true}}, {{4, 0, 12, 2, 50}, {5, 3, 7, 1, 50}});
    const QString deps = orv::db::tablePath(dir.path(), QStringLiteral("Deps.db"));
    const auto values = [] {
        return std::vector<double>{GetDepreciation(2, 4, 2, 3), GetDepreciation(2, 5, 3, 1), GetDepreciation(2, 6, 1, 3),
                                   GetDepreciation(4, 4, 2, 3), GetDepreciation(2, 4, 2, 0)};
    };
    const std::vector<double> plain = values();
    // In order: 12 + 2 x 2 for the third year, the first year of trade 5, a trade without rules, a
    // building repair, and age 0.
    EXPECT_EQ(plain, (std::vector<double>{16, 7, 0, 0, 0}));
    EXPECT_FALSE(orv::db::isTableFileOpen(deps));
    {
        const CostLookupMemo memo;
        EXPECT_EQ(values(), plain);
        EXPECT_TRUE(orv::db::isTableFileOpen(deps));
        EXPECT_EQ(values(), plain);
    }
    EXPECT_FALSE(orv::db::isTableFileOpen(deps));

    orv::ScopedMessageRecorder rec;
    ASSERT_TRUE(QFile::rename(deps, deps + QStringLiteral(".away")));
    // The earlier memo has ended and released the file, so it could be renamed. This new memo
    // lives through the failed lookup and the successful one after it, which shows that a failed
    // opening is not remembered.
    const CostLookupMemo memo;
    EXPECT_THROW(GetDepreciation(2, 4, 2, 3), orv::EDatabaseError);
    EXPECT_FALSE(rec->texts().isEmpty());
    ASSERT_TRUE(QFile::rename(deps + QStringLiteral(".away"), deps));
    EXPECT_EQ(values(), plain);
}

TEST_F(DepreciationTest, NoRulesOrNoEstimateGiveNothing)
{
    editRow(estimate, {{"DepByScope", true}});
    EXPECT_EQ(GetDepreciation(2, 1, 1, 1), 0);
    // Closing leaves EstimateTable set but inactive, and the next step clears the pointer itself.
    // Both states must give 0 and not an error.
    estimate.close();
    EXPECT_EQ(GetDepreciation(2, 1, 1, 1), 0);
    EstimateTable = nullptr;
    EXPECT_EQ(GetDepreciation(2, 1, 1, 1), 0);
}

TEST_F(DepreciationTest, EstimateTypeTests)
{
    EXPECT_TRUE(IsNotContentsEstimate());
    EXPECT_TRUE(IsOrigEstType(2));
    EXPECT_FALSE(IsAPSEstimate());
    editRow(estimate, {{"OrigEstType", 8}, {"EstimateType", 9}});
    EXPECT_TRUE(IsAPSEstimate());
    EXPECT_FALSE(IsNotContentsEstimateRow(&estimate));

    struct Case {
        bool trackMold;
        const char *breakout;
        bool expected;
    } cases[] = {{true, "mOLD remediation", true}, {true, "Mold", true}, {false, "Mold", false}, {true, "Mol", false}};
    // The breakout text must begin with the word Mold in upper or lower case, and the estimate
    // must track mold. Mol is too short to match.
    for (const Case &c : cases) {
        editRow(estimate, {{"TrackMold", c.trackMold}, {"ClmBrkOut", QString::fromLatin1(c.breakout)}});
        EXPECT_EQ(IsMoldBreakout(), c.expected) << c.breakout;
    }

    estimate.close();
    // With no open estimate the answer falls to the building side: not contents, and no original
    // type matches.
    EXPECT_TRUE(IsNotContentsEstimate());
    EXPECT_FALSE(IsOrigEstType(2));
    EXPECT_TRUE(IsNotContentsEstimateRow(&estimate));
}

TEST_F(DepreciationTest, OverrideTestsCompareWithTheDatabaseCopies)
{
    orv::db::Table repairs(dir.path(), QStringLiteral("Repairs.db"));
    repairs.open();
    appendRow(repairs, {{"Unique", 100001}, {"Area", 1}, {"Scope", 2}});
    struct Case {
        const char *what;
        orv::test::FieldValues row;
        bool (*test)(orv::db::DataSet *);
        bool expected;
    } cases[] = {
        {"custom item cost", {{"UCLabor", 12.0}}, IsUnitCostOverridden, false},
        {"custom item waste", {{"Waste", 10.0}}, IsWasteOverridden, true},
        {"within the tolerance", {{"UCMaterial", 10.00004}, {"DBUCMaterial", 10.0}}, IsUnitCostOverridden, false},
        {"beyond the tolerance", {{"UCMaterial", 10.0002}, {"DBUCMaterial", 10.0}}, IsUnitCostOverridden, true},
        {"material", {{"UCMaterial", 11.0}, {"DBUCMaterial", 10.0}}, IsMaterialCostOverridden, true},
        {"labor unchanged", {{"UCMaterial", 11.0}, {"DBUCMaterial", 10.0}}, IsLaborCostOverridden, false},
        {"equipment", {{"UCEquipment", 1.0}, {"DBUCLabor", 3.0}}, IsEquipmentCostOverridden, true},
        {"labor", {{"UCLabor", 1.0}, {"DBUCMaterial", 3.0}}, IsLaborCostOverridden, true},
        {"trade", {{"Trade", 2}, {"DBTrade", 3}}, IsTradeOverridden, true},
        {"subtrade", {{"SubTrade", 2}, {"DBSubTrade", 3}}, IsTradeOrSubtradeOverridden, true},
        {"subtrade only", {{"SubTrade", 2}, {"DBSubTrade", 3}}, IsTradeOverridden, false},
        {"quantity without a database quantity", {{"Quantity", 5.0}}, IsQuantityOverridden, false},
        {"quantity", {{"Quantity", 5.0}, {"DBQuantity", 4.0}}, IsQuantityOverridden, true},
        {"raw units", {{"RawUnits", 5.0}, {"DBRawUnits", 4.0}}, IsRawUnitsOverridden, true},
        {"depreciation against none", {{"DepreciationPercent", 5.0}}, IsDepreciationOverridden, true},
        {"not linked", {{"LinkedToDatabase", false}}, IsCustomLineItem, true},
        {"linked but no database loaded", {{"LinkedToDatabase", true}}, IsCustomLineItem, true},
    };
    const orv::test::FieldValues blank = {
        {"UCLabor", 0.0}, {"UCMaterial", 0.0}, {"UCEquipment", 0.0}, {"DBUCLabor", 0.0}, {"DBUCMaterial", 0.0},
        {"DBUCEquipment", 0.0}, {"Trade", 1}, {"DBTrade", 1}, {"SubTrade", 1}, {"DBSubTrade", 1},
        {"Quantity", 0.0}, {"DBQuantity", 0.0}, {"RawUnits", 0.0}, {"DBRawUnits", 0.0}, {"Waste", 0.0},
        {"DBWaste", 0.0}, {"DepreciationPercent", 0.0}, {"DBDepreciationPercent", 0.0}};
    // The blank row goes in first so that values from the case before cannot leak into this one.
    // Cost and quantity count as overridden just where a database value exists, so labor 12
    // against nothing is not an override, while waste and depreciation are compared even with 0.
    // For costs, one database price is enough: equipment 1 counts because DBUCLabor is 3. The
    // tolerance lies between 0.00004 and 0.0002.
    for (const Case &c : cases) {
        editRow(repairs, blank);
        editRow(repairs, c.row);
        EXPECT_EQ(c.test(&repairs), c.expected) << c.what;
    }
}

TEST_F(DepreciationTest, ValueLinesFillOnlyEmptyDepreciation)
{
    editRow(estimate, {{"Age", 20.0}, {"EconomicAge", 0.0},
                       {"VUser1", true}, {"VCost1", 10.0}, {"VSQFT1", 100.0}, {"VDep1", 0.0},
                       {"VUser2", true}, {"VCost2", 2.0}, {"VSQFT2", 50.0}, {"VDep2", 50.0},
                       {"VUser3", false}, {"VCost3", 1.0}, {"VSQFT3", 1.0}, {"VTotal3", 300.0}, {"VDep3", 30.0}});
    // RecalcValueLines writes into the current row, so the caller puts the table into edit mode
    // first and posts afterwards.
    estimate.edit();
    RecalcValueLines(&estimate);
    estimate.post();
    const auto v = [this](const char *f) { return estimate.fieldByName(QLatin1String(f))->asFloat(); };
    EXPECT_EQ(v("VTotal1"), 1000);
    EXPECT_EQ(v("VDep1"), 200);
    EXPECT_EQ(v("VTotal2"), 100);
    EXPECT_EQ(v("VDep2"), 50);
    // With VUser3 off, the total that was entered stays and is not replaced by cost times area,
    // which would be 1. It still counts in the sums: 1000 + 100 + 300 = 1400, less 200 + 50 + 30 =
    // 280, leaves 1120.
    EXPECT_EQ(v("VTotal3"), 300);
    EXPECT_EQ(v("VRCV"), 1400);
    EXPECT_EQ(v("VDEP"), 280);
    EXPECT_EQ(v("VACV"), 1120);

    // VDep1 is cleared because the 200 from the first run would otherwise be kept. A nonzero
    // economic age takes the place of the age, so 50 percent of 1000 gives 500.
    editRow(estimate, {{"EconomicAge", 50.0}, {"VDep1", 0.0}});
    estimate.edit();
    RecalcValueLines(&estimate);
    estimate.post();
    EXPECT_EQ(v("VDep1"), 500);
}

TEST_F(DepreciationTest, ValidityFlagsOfOneValuation)
{
    const TemplateTable *units = findTemplateTable(TemplatePlace::Empty, QStringLiteral("V2aUnits.db"));
    orv::db::createTable(dir.path(), QStringLiteral("V2aUnits.db"), templateLayout(*units));
    {
        orv::db::Table t(dir.path(), QStringLiteral("V2aUnits.db"));
        t.open();
        // The rows of valuation 1 stand on both sides of valuation 2, so the update must go past a
        // row that does not match and still reach the last one.
        for (int valuation : {1, 2, 1})
            appendRow(t, {{"ValuationID", valuation}, {"MathValid", true}});
    }
    V2ASetValidity(dir.path(), QStringLiteral("MathValid"), 1, false);
    orv::db::Table t(dir.path(), QStringLiteral("V2aUnits.db"));
    t.open();
    QList<bool> flags;
    for (t.first(); !t.eof(); t.next())
        flags << t.fieldByName(QStringLiteral("MathValid"))->asBoolean();
    EXPECT_EQ(flags, QList<bool>({false, true, false}));

    orv::ScopedMessageRecorder messages;
    // A folder without the table raises an exception instead of passing silently, and the recorder
    // is there to take the message that may come with it.
    EXPECT_THROW(V2ASetValidity(dir.file(QStringLiteral("missing")), QStringLiteral("MathValid"), 1, false),
                 orv::Exception);
}

} // namespace
