// The pricing sections: cost overrides, minimum charges, lump sums, add-ons, expensive
// items and value bands, and the trade tables of a cost database.

#include "audit/DataMine.h"
#include "audit/tests/AuditFixture.h"
#include "foundation/Formatting.h"
#include "foundation/Schemas.h"
#include "platform/core/MessageService.h"

#include <gtest/gtest.h>

namespace {

using namespace orv::test;

// A cost database folder with two trades and three subtrades.
struct CostDatabase {
    orv::test::TempDir dir;
    CostDatabase()
    {
        // The tables use the cost database layouts instead of the claim ones. Subtrade numbers
        // start again within each trade, so a name needs both numbers: subtrade 1 is "Hanging"
        // under trade 1 and "Shingles" under trade 2.
        orv::test::makeClaimTable(dir.path(), "TRADES.DB", SchemaGroup::CostDb);
        orv::test::makeClaimTable(dir.path(), "SUBTRADE.DB", SchemaGroup::CostDb);
        append("TRADES.DB", {{"Trade", 1}, {"Name", "Drywall"}});
        append("TRADES.DB", {{"Trade", 2}, {"Name", "Roofing"}});
        append("SUBTRADE.DB", {{"Trade", 1}, {"Subtrade", 1}, {"Name", "Hanging"}});
        append("SUBTRADE.DB", {{"Trade", 1}, {"Subtrade", 2}, {"Name", "Taping"}});
        append("SUBTRADE.DB", {{"Trade", 2}, {"Subtrade", 1}, {"Name", "Shingles"}});
    }
    // Opens and closes the table for each row, so that none is left open when the engine reads the
    // folder.
    void append(const char *table, orv::test::FieldValues values)
    {
        orv::db::Table t(dir.path(), QLatin1String(table));
        t.open();
        orv::test::appendRow(t, values);
        t.close();
    }
    QString path() const { return dir.path(); }
};

// An item of quantity 1 whose unit cost is `unit` against a database unit cost of `dbUnit`.
void costItem(AuditClaim &claim, int estimate, int unique, int area, int scope, const char *name, double unit,
              double dbUnit)
{
    // With quantity 1 the RCV equals the unit cost, so tests can choose a variance and a share of
    // the estimate through the same number.
    claim.item(estimate, unique, area, scope, unit, name,
               {{"UCMaterial", unit}, {"DBUCMaterial", dbUnit}, {"Quantity", 1.0}, {"UOMCode", 1}});
}

// Adds nothing to the shared fixture. Tests that need several builds make their own AuditClaim for
// each and leave the inherited claim unused or for a last scenario.
class AuditPricing : public orv::test::AuditTest {};

TEST_F(AuditPricing, CostOverrideVarianceBands)
{
    struct Case {
        double unit;
        int sub; // 0: no row
        const char *param;
        int score;
    };
    // The database cost is 100, so the unit cost less 100 reads directly as the percentage. 110 is
    // the first to get a row and 109.99 gets none; 120.5 stays in the lower band until 121, while
    // 130.01 is already in the top one.
    const Case cases[] = {{110, 1, "10 - 20%", 25}, {120.5, 1, "10 - 20%", 25}, {121, 2, "21 - 30%", 50},
                          {130, 2, "21 - 30%", 50}, {130.01, 3, "> 30%", 100},  {109.99, 0, nullptr, 0}};
    for (const Case &c : cases) {
        AuditClaim one;
        one.area(10, " Kitchen ");
        // An estimate this large keeps the override's share near 0.01%, far below the 1% at which
        // the summary row would get a band.
        one.estimate(5, 2, 1000000);
        costItem(one, 5, 1, 10, 2, " Cabinet ", c.unit, 100);
        ASSERT_FALSE(one.build());
        const AuditRows asr = one.asr();
        std::vector<QVariantMap> rows;
        // Subcategory 0 is the summary, so it is left out. Collecting 1 to 3 together means that a
        // row in the wrong subcategory, or a second row, is noticed too.
        for (int sub = 1; sub <= 3; ++sub)
            for (const QVariantMap &r : scores(asr, 4, sub))
                rows.push_back(r);
        if (!c.param) {
            EXPECT_TRUE(rows.empty()) << c.unit;
            continue;
        }
        ASSERT_EQ(rows.size(), 1u) << c.unit;
        const QVariantMap &r = rows[0];
        EXPECT_EQ(at(r, "SubCatID").toInt(), c.sub) << c.unit;
        EXPECT_EQ(at(r, "ScoreParam").toString(), c.param) << c.unit;
        EXPECT_EQ(at(r, "Score").toInt(), c.score) << c.unit;
        EXPECT_EQ(at(r, "Category").toString(), "Cost Overrides");
        EXPECT_EQ(at(r, "Item").toString(), "Variance of cost override from original unit cost");
        // The area and item names were stored with spaces around them; the score rows carry them
        // trimmed.
        EXPECT_EQ(at(r, "Location").toString(), "Kitchen");
        EXPECT_EQ(at(r, "Name").toString(), "Cabinet");
        // Compared with a tolerance because a difference such as 130.01 - 100 is not exact in
        // binary.
        EXPECT_NEAR(at(r, "Value").toDouble(), c.unit - 100, 1e-9);
        EXPECT_EQ(at(r, "Detail").toString(),
                  QStringLiteral(" Cost:  ") + ::FormatMoneyText(c.unit) + QStringLiteral("  Unit Cost:  $100.00"));
        // 1 % of the estimate or less: the summary row stands without a band.
        const auto summary = scores(asr, 4, 0);
        ASSERT_EQ(summary.size(), 1u);
        // The number in brackets is the count of items with a positive override.
        EXPECT_EQ(at(summary[0], "Item").toString(), "Percent of line items in estimate with positive cost override [1]");
        EXPECT_TRUE(at(summary[0], "ScoreParam").isNull());
        EXPECT_TRUE(at(summary[0], "Score").isNull());
        EXPECT_TRUE(at(summary[0], "Value").isNull());
    }
}

TEST_F(AuditPricing, PositiveOverridesAsAShareOfTheEstimate)
{
    struct Case {
        double overrideCost;
        const char *param; // null: no band
        int score;
    };
    // The share uses the item's whole cost and not the excess over the database cost of 10. In an
    // estimate of 10,000 a cost of 100 is 1% and gets a band, while the excess of 90 would be 0.9%
    // and get none. 501 is 5.01%, already in "6 - 20%".
    const Case cases[] = {{50, nullptr, 0}, {100, "1 - 5%", 10}, {500, "1 - 5%", 10}, {501, "6 - 20%", 50},
                          {2000, "6 - 20%", 50}, {2001, "> 20%", 100}};
    for (const Case &c : cases) {
        AuditClaim one;
        one.area(10, "Kitchen");
        one.estimate(5, 2, 10000);
        costItem(one, 5, 1, 10, 2, "Cabinet", c.overrideCost, 10);
        // Adding its 5 would lift the case of 500 to 5.05% and so into the next band; it must also
        // stay out of the count in brackets.
        costItem(one, 5, 2, 10, 2, "Lowered", 5, 10); // a negative override adds nothing here
        ASSERT_FALSE(one.build());
        const auto summary = scores(one.asr(), 4, 0);
        ASSERT_EQ(summary.size(), 1u) << c.overrideCost;
        EXPECT_EQ(at(summary[0], "Item").toString(), "Percent of line items in estimate with positive cost override [1]");
        if (c.param) {
            EXPECT_EQ(at(summary[0], "ScoreParam").toString(), c.param) << c.overrideCost;
            EXPECT_EQ(at(summary[0], "Score").toInt(), c.score) << c.overrideCost;
        } else {
            EXPECT_TRUE(at(summary[0], "Score").isNull()) << c.overrideCost;
        }
        EXPECT_EQ(one.asr().where("CategoryID", 17).size(), 0u) << "a building estimate has no Pricing override rows";
    }
}

TEST_F(AuditPricing, ContentsOverridesGiveOnlyZeroPointPricingRows)
{
    claim.area(10, "Den");
    // Estimate type 9 sends overrides to category 17 and leaves category 4 empty. The lamp is 50
    // above its database cost and the chair 50 below.
    claim.estimate(5, 9, 1000);
    costItem(claim, 5, 1, 10, 4, "Lamp", 150, 100);
    costItem(claim, 5, 2, 10, 4, "Chair", 50, 100);
    build();
    const AuditRows asr = claim.asr();
    EXPECT_TRUE(asr.where("CategoryID", 4).empty());
    const auto positive = scores(asr, 17, 2);
    ASSERT_EQ(positive.size(), 1u);
    EXPECT_EQ(at(positive[0], "Item").toString(), "Variance of positive cost override from original unit cost");
    EXPECT_DOUBLE_EQ(at(positive[0], "Value").toDouble(), 50);
    EXPECT_EQ(at(positive[0], "ScoreParam").toString(), "Per Occurrence");
    const auto negative = scores(asr, 17, 4);
    ASSERT_EQ(negative.size(), 1u);
    EXPECT_EQ(at(negative[0], "Item").toString(), "Variance of negative cost override from original unit cost");
    EXPECT_DOUBLE_EQ(at(negative[0], "Value").toDouble(), -50);
    const auto share = scores(asr, 17, 1);
    ASSERT_EQ(share.size(), 1u);
    // The share takes the item's full cost again: the lamp's 150 of 1,000 is 15%. The chair's 50
    // makes the 5% of the negative row below, and both together make the 20% of subcategory 5.
    EXPECT_DOUBLE_EQ(at(share[0], "Value").toDouble(), 15);
    // The score table's Item holds 80 characters: a text with no room for the percentage
    // carries it in Value.
    EXPECT_EQ(at(scores(asr, 17, 3).at(0), "Item").toString(),
              "Percentage of line items with negative cost overrides as compared to the total");
    EXPECT_DOUBLE_EQ(at(scores(asr, 17, 3).at(0), "Value").toDouble(), 5);
    // This text has 69 characters, and " [20.0%]" brings it to 77, so it fits in the 80. The
    // negative one already has 78 and cannot take its percentage.
    EXPECT_EQ(at(scores(asr, 17, 5).at(0), "Item").toString(),
              "Percentage of line items with cost overrides as compared to the total [20.0%]");
    for (int sub : {1, 2, 3, 4, 5})
        for (const QVariantMap &r : scores(asr, 17, sub))
            EXPECT_EQ(at(r, "Score").toInt(), 0) << sub;
}

TEST_F(AuditPricing, OverrideStatisticsAndTheChangedUnitText)
{
    claim.area(10, "Kitchen");
    claim.estimate(5, 2, 1000);
    // Same cost, other unit text: no override, no detail row.
    claim.item(5, 1, 10, 2, 100, "Same cost", {{"UCMaterial", 10}, {"DBUCMaterial", 10}, {"Quantity", 10},
                                                {"UOM", "LF"}, {"UOMCode", 1}});
    // The cost differs from the database and the unit text does too, so this item gives the one
    // detail row: 1.25 against 1 is a difference of 0.25, or 25%, with UOMChanged set.
    claim.item(5, 2, 10, 2, 0, "Changed", {{"UCMaterial", 1.25}, {"DBUCMaterial", 1}, {"Quantity", 1},
                                            {"UOM", "XX"}, {"UOMCode", 1}});
    // A database cost this close to zero counts as no cost at all; otherwise the item would show
    // as an override of billions of percent.
    costItem(claim, 5, 3, 10, 2, "No database cost", 5, 0.0000001); // not an override
    build();
    const QVariantMap r = adsRow();
    // One override among the three items, since the first has equal costs and the third has no
    // usable database cost.
    EXPECT_EQ(at(r, "Num_Overriden_Items").toInt(), 1);
    EXPECT_DOUBLE_EQ(at(r, "Amt_Overriden").toDouble(), 0.25);
    const AuditRows adt = claim.adt();
    EXPECT_EQ(at(stat(adt, QStringLiteral("Number of Cost Override Items")), "StatStrVal").toString(), "1");
    const QVariantMap amount = stat(adt, QStringLiteral("Overridden Repair Amount Difference"));
    EXPECT_EQ(at(amount, "StatCode").toInt(), 3);
    EXPECT_EQ(at(amount, "BType").toInt(), 3);
    const AuditRows detail = orv::test::readDetail(amount);
    EXPECT_EQ(detail.fields, QStringList({"Location", "Item", "ORCost", "DBCost", "PerDiff", "UOMChanged"}));
    ASSERT_EQ(detail.rows.size(), 1u);
    EXPECT_EQ(at(detail.rows[0], "Item").toString(), "Changed");
    EXPECT_DOUBLE_EQ(at(detail.rows[0], "ORCost").toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(at(detail.rows[0], "DBCost").toDouble(), 1);
    EXPECT_DOUBLE_EQ(at(detail.rows[0], "PerDiff").toDouble(), 25);
    EXPECT_TRUE(at(detail.rows[0], "UOMChanged").toBool());
}

TEST_F(AuditPricing, MinimumChargeCountsBandsAndTrades)
{
    struct Case {
        std::vector<double> amounts;
        bool countRow;
    };
    // Three minimum charges give no total row and the fourth brings it, with the label "> 3".
    for (const Case &c : {Case{{100, 100, 100}, false}, Case{{100, 100, 100, 100}, true}}) {
        AuditClaim one;
        one.area(10, "Roof");
        one.estimate(5, 2, 1000);
        int unique = 1;
        // C++ does not fix whether unique++ or the read for Trade comes first, so the trades may
        // start at 1 or 2. Either way each item gets a trade of its own.
        for (double a : c.amounts)
            one.item(5, unique++, 10, 8, a, "Minimum", {{"Trade", unique}});
        ASSERT_FALSE(one.build());
        const auto rows = scores(one.asr(), 8, 0);
        EXPECT_EQ(rows.size(), c.countRow ? 1u : 0u);
        if (c.countRow) {
            EXPECT_EQ(at(rows[0], "Item").toString(), "Total number of minimum prices [4]");
            EXPECT_EQ(at(rows[0], "ScoreParam").toString(), "> 3");
            EXPECT_EQ(at(rows[0], "Score").toInt(), 75);
        }
    }

    CostDatabase db;
    claim.area(10, " Roof ");
    claim.area(11, "Group", 0, true);
    claim.estimate(5, 2, 1000);
    claim.item(5, 1, 10, 8, 150.50, "Flashing", {{"Trade", 2}, {"SubTrade", 1}});
    claim.item(5, 2, 11, 8, 151, "Vent", {{"Trade", 2}, {"SubTrade", 1}}); // group areas count here
    // Subtrade 0 means the trade as a whole, so the detail table names this item "Drywall".
    claim.item(5, 3, 10, 8, 250, "Patch", {{"Trade", 1}, {"SubTrade", 0}});
    // The trade tables have neither of these numbers. The pair must still be counted, under an
    // empty name.
    claim.item(5, 4, 10, 8, 251, "Beyond", {{"Trade", 30}, {"SubTrade", 40}});
    // A negative amount has no cost band and so no row per item, but it still enters the count and
    // the sum.
    claim.item(5, 5, 10, 8, -5, "Credit", {{"Trade", 30}, {"SubTrade", 40}});
    // The first of the three folders is the one used for this building estimate.
    build({db.path(), "", ""});
    const AuditRows asr = claim.asr();
    const auto perItem = scores(asr, 8, 2);
    ASSERT_EQ(perItem.size(), 4u); // none for the negative amount
    EXPECT_EQ(at(perItem[0], "ScoreParam").toString(), "$0.00 - $150.00");
    EXPECT_EQ(at(perItem[0], "Score").toInt(), 25);
    EXPECT_EQ(at(perItem[0], "Location").toString(), "Roof");
    EXPECT_EQ(at(perItem[0], "Item").toString(), "Total cost per minimum");
    EXPECT_DOUBLE_EQ(at(perItem[0], "Value").toDouble(), 150.50);
    // Reading order: the group area comes last.
    EXPECT_EQ(at(perItem[1], "ScoreParam").toString(), "$151.00 - $250.00");
    EXPECT_EQ(at(perItem[1], "Score").toInt(), 50);
    EXPECT_EQ(at(perItem[2], "ScoreParam").toString(), "> $250.00");
    EXPECT_EQ(at(perItem[2], "Score").toInt(), 75);
    EXPECT_EQ(at(perItem[3], "ScoreParam").toString(), "$151.00 - $250.00");
    EXPECT_EQ(at(perItem[3], "Name").toString(), "Vent");
    // Five minimum charges in all, the credit included, so the total row is present as well.
    EXPECT_EQ(scores(asr, 8, 0).size(), 1u);

    // Pairs in ascending trade and subtrade; the pair beyond the database's bounds counted.
    const auto perTrade = scores(asr, 8, 1);
    // A trade row needs more than one minimum charge for its pair. Trade 2 with subtrade 1 and
    // trade 30 with subtrade 40 have two each; the single drywall item gets none here, though it
    // is listed in the statistics detail below.
    ASSERT_EQ(perTrade.size(), 2u);
    EXPECT_EQ(at(perTrade[0], "Item").toString(), "Minimums per Trade [2]");
    EXPECT_EQ(at(perTrade[0], "Location").toString(), "Shingles");
    EXPECT_EQ(at(perTrade[0], "Name").toString(), "N/A");
    EXPECT_EQ(at(perTrade[0], "Score").toInt(), 100);
    EXPECT_EQ(at(perTrade[1], "Location").toString(), ""); // not in the trade tables
    const QVariantMap minimums = stat(claim.adt(), QStringLiteral("Number of Minimum Charge Repair Items"));
    EXPECT_EQ(at(minimums, "StatStrVal").toString(), "5");
    EXPECT_EQ(at(minimums, "BType").toInt(), 5);
    const AuditRows detail = orv::test::readDetail(minimums);
    // Ascending by trade and subtrade: 1/0, then 2/1, then 30/40 without a name. The counts 1, 2
    // and 2 add up to the five items.
    EXPECT_EQ(detail.column("Trade"), QStringList({"Drywall", "Shingles", ""}));
    EXPECT_EQ(detail.column("TrSubTrNum"), QStringList({"1", "2", "2"}));
    const QVariantMap r = adsRow();
    EXPECT_EQ(at(r, "Num_MinCharge").toInt(), 5);
    // 150.50 + 151 + 250 + 251 - 5 = 797.50, so the credit lowers the sum.
    EXPECT_DOUBLE_EQ(at(r, "Amt_MinCharge").toDouble(), 797.5);
}

TEST_F(AuditPricing, NoMinimumChargesStillFillTheAuditFieldsAndNoFolderNoStatistics)
{
    claim.area(10, "Kitchen");
    claim.estimate(5, 2, 1000);
    claim.item(5, 1, 10, 2, 100);
    build();
    const QVariantMap r = adsRow();
    EXPECT_EQ(at(r, "Num_MinCharge"), QVariant(0));
    EXPECT_EQ(at(r, "Amt_MinCharge").toDouble(), 0);
    EXPECT_FALSE(at(r, "Amt_MinCharge").isNull());

    AuditClaim other;
    other.area(10, "Kitchen");
    other.estimate(5, 2, 1000);
    other.item(5, 1, 10, 8, 100);
    other.item(5, 2, 10, 8, 100);
    // Built without cost database folders. The two charges share one pair and would otherwise be
    // enough for a row per trade; without the trade tables neither that row nor the statistics row
    // is made.
    ASSERT_FALSE(other.build());
    EXPECT_TRUE(stat(other.adt(), QStringLiteral("Number of Minimum Charge Repair Items")).isEmpty());
    EXPECT_TRUE(scores(other.asr(), 8, 1).empty());
}

TEST(AuditTradeTables, NamesAndBounds)
{
    CostDatabase db;
    struct Case {
        int trade, sub;
        const char *name;
    };
    // Pair 0/0 has a fixed name though the tables have no such row, and subtrade 0 gives the
    // trade's own name. An unknown trade, an unknown subtrade of a known trade, or a subtrade
    // under trade 0 gives an empty text.
    const Case cases[] = {{0, 0, "Uncategorized"}, {1, 0, "Drywall"}, {1, 2, "Taping"}, {2, 1, "Shingles"},
                          {9, 0, ""},              {1, 9, ""},        {0, 1, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(orv::audit::GetTradeName(db.path(), c.trade, c.sub), QLatin1String(c.name)) << c.trade << c.sub;
    int trades = 0, subtrades = 0;
    orv::audit::CountTradesAndSubtrades(db.path(), trades, subtrades);
    // Both figures are one more than the rows stored: two trades give 3 and three subtrades give
    // 4. The highest subtrade number is just 2, so the 4 follows the rows and not the numbers.
    EXPECT_EQ(trades, 3);
    EXPECT_EQ(subtrades, 4);
}

TEST_F(AuditPricing, LumpSumBands)
{
    struct Case {
        double amount;
        const char *param;
        int score;
    };
    // In an estimate of 10,000 these are 0.9%, 5.5%, 6%, 10% and 10.5%. The 5.5% stays in "1 -
    // 5%", since the next band starts at 6.
    const Case cases[] = {{90, nullptr, 0}, {550, "1 - 5%", 50}, {600, "6 - 10%", 75}, {1000, "6 - 10%", 75},
                          {1050, "> 10%", 100}};
    for (const Case &c : cases) {
        AuditClaim one;
        one.area(10, "Kitchen");
        one.area(11, "Group", 0, true);
        one.estimate(5, 9, 10000);
        one.item(5, 1, 10, 4, c.amount, " Cleanup ", {{"UOM", "LS"}});
        // Lump sums in group areas are left out, unlike minimum charges. Counting this one would
        // put every case above 50% and change the count to 2.
        one.item(5, 2, 11, 4, 5000, "In a group", {{"UOM", "LS"}});
        ASSERT_FALSE(one.build());
        const AuditRows asr = one.asr();
        const auto perItem = scores(asr, 9, 0);
        ASSERT_EQ(perItem.size(), 1u);
        EXPECT_EQ(at(perItem[0], "Item").toString(), "Use of Lump Sums [1]");
        EXPECT_EQ(at(perItem[0], "Name").toString(), "Cleanup");
        // The row per item scores 100 whatever its amount; the share of the estimate affects the
        // summary row alone.
        EXPECT_EQ(at(perItem[0], "Score").toInt(), 100);
        const auto summary = scores(asr, 9, 1);
        ASSERT_EQ(summary.size(), 1u);
        EXPECT_EQ(at(summary[0], "Item").toString(), "Lump Sum as percentage of total estimate");
        if (c.param) {
            EXPECT_EQ(at(summary[0], "ScoreParam").toString(), c.param) << c.amount;
            EXPECT_EQ(at(summary[0], "Score").toInt(), c.score) << c.amount;
        } else {
            EXPECT_TRUE(at(summary[0], "Score").isNull());
        }
        const QVariantMap r = one.ads().rows.at(0);
        EXPECT_EQ(at(r, "Num_LumpSum_Items").toInt(), 1);
        EXPECT_DOUBLE_EQ(at(r, "Amt_LumpSum").toDouble(), c.amount);
        const AuditRows adt = one.adt();
        const QVariantMap total = stat(adt, QStringLiteral("Total $$ Amount of Lump Sum Repair Items"));
        EXPECT_EQ(at(total, "StatCode").toInt(), 4);
        EXPECT_EQ(orv::test::readDetail(total).rows.size(), 1u);
        // Dividing by 100 is the percentage of 10,000: 550 gives "5.5%".
        EXPECT_EQ(at(stat(adt, QStringLiteral("Percentage of Lump Sum Items to Total Estimate")), "StatStrVal"),
                  QString::number(c.amount / 100, 'f', 1) + QLatin1Char('%'));
    }
}

TEST_F(AuditPricing, AddOnsOfTheEstimate)
{
    // The AuditClaim constructor does not create this table, so it has to exist before the rows
    // can be appended.
    orv::test::makeClaimTable(claim.path(), "Addons.db");
    claim.area(10, "Kitchen");
    claim.estimate(5, 2, 1000);
    claim.append("Addons.db", {{"EstimateID", 5}, {"Description", " Permit "}, {"RCV", 100.0}});
    // Belongs to another estimate and must not be counted. The expected sum of 250 would become
    // 300 with it.
    claim.append("Addons.db", {{"EstimateID", 6}, {"Description", "Other estimate"}, {"RCV", 50.0}});
    claim.append("Addons.db", {{"EstimateID", 5}, {"Description", "Dumpster"}, {"RCV", 150.0}});
    // The engine is made here instead of through claim.build(), because its ATable is inspected
    // after the build.
    orv::audit::TForm_DataMine engine;
    ASSERT_FALSE(engine.Build_DataMine_File(1, QStringLiteral("Audit"), claim.path(), {"", "", ""}, true, true, true));
    // The engine must leave the add-on table closed and without a filter; a leftover one would
    // hide rows from the next user of the table.
    EXPECT_FALSE(engine.ATable->active());
    EXPECT_FALSE(engine.ATable->filtered());
    EXPECT_TRUE(engine.ATable->filter().isEmpty());
    const auto rows = scores(claim.asr(), 14, 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(at(rows[0], "Location").toString(), " Permit "); // as stored
    EXPECT_TRUE(at(rows[0], "Name").isNull());
    EXPECT_DOUBLE_EQ(at(rows[1], "Value").toDouble(), 150);
    EXPECT_EQ(at(rows[1], "Score").toInt(), 100);
    const QVariantMap r = adsRow();
    EXPECT_EQ(at(r, "Num_Addons").toInt(), 2);
    EXPECT_DOUBLE_EQ(at(r, "Amt_Addons").toDouble(), 250);
    const AuditRows adt = claim.adt();
    const QVariantMap count = stat(adt, QStringLiteral("Number of Add-On Repair Items"));
    EXPECT_EQ(at(count, "BType").toInt(), 8);
    EXPECT_EQ(orv::test::readDetail(count).column("Item"), QStringList({" Permit ", "Dumpster"}));
    // 100 + 150 against an estimate of 1,000.
    EXPECT_EQ(at(stat(adt, QStringLiteral("Add-On Repair Items as % of Estimate")), "StatStrVal").toString(), "25.0%");
}

TEST_F(AuditPricing, ItemsOverAmounts)
{
    claim.area(10, "Kitchen");
    claim.estimate(5, 9, 100000);
    // Exactly 500.00 does not exceed the amount; one cent more does.
    claim.item(5, 1, 10, 4, 500.00, "At");
    claim.item(5, 2, 10, 4, 500.01, "Above");
    claim.item(5, 3, 10, 4, 10000.5, "Big");
    build();
    const QVariantMap r = adsRow();
    // The thresholds overlap rather than form bands: the item of 10,000.50 counts for 500, 1,000
    // and 10,000 alike.
    EXPECT_EQ(at(r, "Num_Items_Exceed_500").toInt(), 2);
    EXPECT_EQ(at(r, "Num_Items_Exceed_1000").toInt(), 1);
    EXPECT_EQ(at(r, "Num_Items_Exceed_10000").toInt(), 1);
    const AuditRows adt = claim.adt();
    const QVariantMap over500 = stat(adt, QStringLiteral("Number Of Content Items That Exceed $500.00"));
    EXPECT_EQ(at(over500, "StatStrVal").toString(), "2");
    EXPECT_EQ(at(over500, "BType").toInt(), 14);
    EXPECT_EQ(orv::test::readDetail(over500).column("Item"), QStringList({"Above", "Big"}));
    EXPECT_EQ(orv::test::readDetail(stat(adt, QStringLiteral("Number Of Content Items That Exceed $10000.00")))
                  .column("Item"),
              QStringList({"Big"}));

    AuditClaim none;
    none.area(10, "Kitchen");
    none.estimate(5, 2, 1000);
    none.item(5, 1, 10, 2, 500.00);
    ASSERT_FALSE(none.build());
    // With nothing above the amount the audit field still holds 0, while the statistics row is
    // left out altogether.
    EXPECT_EQ(at(none.ads().rows.at(0), "Num_Items_Exceed_500"), QVariant(0));
    EXPECT_TRUE(stat(none.adt(), QStringLiteral("Number Of Repair Items That Exceed $500.00")).isEmpty());
}

TEST_F(AuditPricing, ValueBands)
{
    claim.area(10, " Kitchen ");
    claim.estimate(5, 2, 9999);
    claim.item(5, 1, 10, 2, 300, " Sink ");
    // Just above the $500.00 at which the first band ends. It must raise neither that band's count
    // nor give a row in subcategories 22 to 26.
    claim.item(5, 2, 10, 2, 500.995, "Between bands");
    claim.item(5, 3, 10, 2, 6000, "Roof");
    build();
    const AuditRows asr = claim.asr();
    const auto first = scores(asr, 10, 21);
    ASSERT_EQ(first.size(), 1u);
    // The texts are compared character by character, including the double space before "between";
    // the count stands in brackets.
    EXPECT_EQ(at(first[0], "Item").toString(), "Scope has a RCV value  between $250.00 and $500.00 [1]");
    EXPECT_EQ(at(first[0], "Name").toString(), "Sink");
    EXPECT_EQ(at(first[0], "Location").toString(), "Kitchen");
    EXPECT_DOUBLE_EQ(at(first[0], "Value").toDouble(), 300);
    EXPECT_EQ(at(first[0], "Score").toInt(), 0);
    for (int sub = 22; sub <= 26; ++sub)
        EXPECT_TRUE(scores(asr, 10, sub).empty()) << sub;
    EXPECT_EQ(at(scores(asr, 10, 27).at(0), "Item").toString(), "Scope has a RCV value  greater than $5,000.00 [1]");

    AuditClaim large;
    large.area(10, "Den");
    // Exactly 10,000 is no longer below the limit, so the item of 300 gets no row, while the one
    // of 700 still gets its own.
    large.estimate(5, 9, 10000);
    large.item(5, 1, 10, 4, 300);
    large.item(5, 2, 10, 4, 700);
    ASSERT_FALSE(large.build());
    const AuditRows contents = large.asr();
    EXPECT_TRUE(scores(contents, 17, 9).empty()); // the first band needs an estimate below 10,000
    EXPECT_EQ(at(scores(contents, 17, 10).at(0), "Item").toString(), "Scope has RCV value  between $501.00 and $1,000.00 [1]");
}

} // namespace
