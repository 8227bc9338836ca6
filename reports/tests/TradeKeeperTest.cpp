// The trade keeper and the variance percent text: the worked examples, the trades without
// amounts, and an actual cost that moves the variances.
#include "reports/TradeKeeper.h"
#include "reports/tests/JobCostTables.h"

#include "foundation/Formatting.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using namespace orv::test;

// One row of the percent table: the two amounts and the exact text expected for them.
struct PercentCase {
    double estimated;
    double actual;
    const char *text;
};

class VariancePercent : public ::testing::TestWithParam<PercentCase> {};

TEST_P(VariancePercent, GivesTheText)
{
    const PercentCase &c = GetParam();
    EXPECT_EQ(FormatVariancePercent(c.estimated, c.actual), QLatin1String(c.text));
}

// The variance is measured against the actual cost: (120 - 100) / 100 gives 20%, while (100 - 80)
// / 80 gives 25%. With an actual cost of 0 there is nothing to divide by, so an estimate of 500
// gives 100% and two zeros give 0%. Decimals show only when needed: 70 / 30 is 233.33%.
INSTANTIATE_TEST_SUITE_P(Cases, VariancePercent,
                         ::testing::Values(PercentCase{120, 100, "20%"}, PercentCase{100, 80, "25%"},
                                           PercentCase{80, 100, "-20%"}, PercentCase{0, 200, "-100%"},
                                           PercentCase{500, 0, "100%"}, PercentCase{0, 0, "0%"},
                                           PercentCase{100, 30, "233.33%"}, PercentCase{100, 100, "0%"},
                                           PercentCase{1, 3, "-66.67%"}));

TEST(MoneyText, RoundsToCents)
{
    EXPECT_EQ(FormatMoneyText(1234.504), QStringLiteral("$1,234.50"));
    // As a double, 2.005 lies slightly below its decimal value, so rounding the raw binary number
    // would give 2.00. The expected text rounds the half cent away from zero and puts negatives in
    // parentheses.
    EXPECT_EQ(FormatMoneyText(-2.005), QStringLiteral("($2.01)"));
    EXPECT_EQ(FormatMoneyText(0.004), QStringLiteral("$0.00"));
}

class TradeKeeperTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last, after the tables that refer to files inside it.
    TempDir dir;
    QString costDb, claim;
    std::unique_ptr<TKVWEstimate> totals;
    std::unique_ptr<orv::db::Table> trades, jobCost;

    void SetUp() override
    {
        costDb = dir.file(QStringLiteral("db.1"));
        claim = dir.file(QStringLiteral("claim"));
        QDir().mkpath(claim);
        makeTradeTables(costDb, {{1, "Demolition", {{1, "Tear out"}}},
                                 {2, "Drywall", {{1, "Hang"}, {2, "Tape"}}},
                                 {3, "Paint", {{1, "Walls"}}},
                                 {4, "Trim", {{1, "Base"}}}});
        // Each cell is trade, activity and amount. Trade 2 has two cells, 60 + 40 = 100, and trade
        // 3 has none.
        totals = totalsWithCells(dir.file(QStringLiteral("scratch")), {{1, 1, 120}, {2, 1, 60}, {2, 2, 40}, {4, 1, 0.004}});
        // A bare global pointer to an object this fixture owns. TearDown clears it before totals
        // is destroyed.
        CurrentEstimate = totals.get();
        addJobCostRow(claim, 7, 1, 1, 100);
        addJobCostRow(claim, 7, 2, 1, 50);
        addJobCostRow(claim, 7, 2, 2, 30);
        addJobCostRow(claim, 7, 4, 1, 0.004);
        // If rows were not filtered by estimate, trade 1 would show $1,099.00 instead of $100.00.
        addJobCostRow(claim, 8, 1, 1, 999); // another estimate's row
        trades = std::make_unique<orv::db::Table>(costDb, QStringLiteral("Trades.db"));
        jobCost = std::make_unique<orv::db::Table>(claim, QStringLiteral("MTJobCst.db"));
    }
    void TearDown() override { CurrentEstimate = nullptr; }
};

TEST_F(TradeKeeperTest, KeepsEveryTradeWithItsFiguresAndTotals)
{
    const auto keeper = TTradeKeeper::CreateForEstimate(7, jobCost.get(), trades.get());
    EXPECT_EQ(keeper->Trades(), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(keeper->GetEstimateText("1"), QStringLiteral("$120.00"));
    EXPECT_EQ(keeper->GetActualText("1"), QStringLiteral("$100.00"));
    EXPECT_EQ(keeper->GetVarianceText("1"), QStringLiteral("$20.00"));
    EXPECT_EQ(keeper->GetVariancePercentText("1"), QStringLiteral("20%"));
    EXPECT_EQ(keeper->GetEstimateText("2"), QStringLiteral("$100.00"));
    EXPECT_EQ(keeper->GetActualText("2"), QStringLiteral("$80.00"));
    EXPECT_EQ(keeper->GetVariancePercentText("2"), QStringLiteral("25%"));
    EXPECT_EQ(keeper->GetTotalEstimateText(), QStringLiteral("$220.00"));
    EXPECT_EQ(keeper->GetTotalActualText(), QStringLiteral("$180.00"));
    EXPECT_EQ(keeper->GetTotalVarianceText(), QStringLiteral("$40.00"));
    // 40 / 180 is 22.22%. The total percentage comes from the totals and is not a sum or average
    // of the trades' percentages.
    EXPECT_EQ(keeper->GetTotalVariancePercentText(), QStringLiteral("22.22%"));
    // Trade 3 has nothing; trade 4 holds 0.004 on both sides, which rounds to nothing.
    EXPECT_TRUE(keeper->HasAmounts("1"));
    EXPECT_FALSE(keeper->HasAmounts("3"));
    EXPECT_FALSE(keeper->HasAmounts("4"));
    EXPECT_EQ(keeper->CountTradesWithAmounts(), 2);
}

TEST_F(TradeKeeperTest, AnActualCostRaisedBy50MovesBothVariances)
{
    const auto keeper = TTradeKeeper::CreateForEstimate(7, jobCost.get(), trades.get());
    // The argument is a change to add, not the new cost. The variance becomes 120 - 150 = -30, and
    // -30 / 150 gives -20%.
    keeper->AddActualCost("1", 50); // 100 became 150
    EXPECT_DOUBLE_EQ(keeper->Trade("1").ActualCost, 150);
    EXPECT_DOUBLE_EQ(keeper->Trade("1").Variance, -30);
    // 180 + 50, compared as a double: the 0.004 of trade 4 must not turn up in the total, or this
    // would be 230.004.
    EXPECT_DOUBLE_EQ(keeper->TotalActual(), 230);
    EXPECT_DOUBLE_EQ(keeper->TotalVariance(), -10);
    EXPECT_EQ(keeper->GetVarianceText("1"), QStringLiteral("($30.00)"));
    EXPECT_EQ(keeper->GetVariancePercentText("1"), QStringLiteral("-20%"));
    keeper->AddActualCost("3", 0.5);
    EXPECT_TRUE(keeper->HasAmounts("3"));
}

TEST_F(TradeKeeperTest, AnUnknownTradeFailsAndANonNumberIsLeftOut)
{
    const auto keeper = TTradeKeeper::CreateForEstimate(7, jobCost.get(), trades.get());
    EXPECT_THROW(keeper->GetEstimateText("9"), orv::Exception);
    // A trade that isn't a number is skipped without an exception, unlike the lookup of an unknown
    // trade above.
    keeper->AddTrade(QStringLiteral("x"));
    EXPECT_EQ(keeper->Trades().size(), 4);
}
