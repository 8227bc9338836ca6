// The scoring of an estimate's line items and the salvage columns of the audit table.

#include "audit/DataMine.h"
#include "audit/tests/AuditFixture.h"
#include "platform/core/MessageService.h"

#include <gtest/gtest.h>

namespace {

using namespace orv::test;

// Fills the tables of a claim with areas, estimates and items, runs the audit over them and checks
// the rows that come out. A test appends its rows first, then calls build(), and only afterwards
// reads the score rows through asr() or the estimate rows through ads(); scores() narrows the
// score rows to one category and subcategory. The tests that loop over claim cases make a fresh
// AuditClaim in each pass, so that no row of one case can reach the next. The last test needs no
// claim and calls the dimension helper directly.
class ItemScoring : public orv::test::AuditTest {
protected:
    // An area whose dimensions are not in whole or half feet, so that it adds no row.
    void area(int id, const char *description, bool group = false)
    {
        // The id is what a test passes to item() as the area, so the two must match. OrderID takes
        // the same value, which makes areas with rising ids rise in order as well.
        claim.append("Areas.db", {{"UniqueTransaction", id},
                                  {"OrderID", id},
                                  {"Description", QLatin1String(description)},
                                  {"IsGroup", group},
                                  {"Length", 10.3},
                                  {"Width", 7.7}});
    }
};

// The area 10, " Kitchen ", of `length` by `width` feet.
void measuredArea(AuditClaim &claim, double length, double width)
{
    // The spaces around the name are deliberate test data: the dimension test expects "Kitchen" as
    // the Location, which shows that the audit trims it. The id 10 must stay equal to the area
    // that the callers give their items.
    claim.append("Areas.db", {{"UniqueTransaction", 10},
                              {"OrderID", 1},
                              {"Description", QStringLiteral(" Kitchen ")},
                              {"Length", length},
                              {"Width", width}});
}

// Items 1, 2 and 3 cost 0 in an ordinary area, hence "[3]". Item 6 costs 0 as well but lies in the
// group area 11 and is left out of the count.
TEST_F(ItemScoring, ZeroCostsZeroQuantitiesAndSquareFeetOfOne)
{
    area(10, " Kitchen ");
    area(11, "Group", true);
    claim.estimate(5, 2, 1000);
    claim.item(5, 1, 10, 2, 0, " Paint ", {{"Quantity", 1.0}});
    // A quantity of 1.0005 still counts as one: Trim is expected among the square-foot rows below,
    // so an exact comparison with 1 would fail this test.
    claim.item(5, 2, 10, 2, 0, "Trim", {{"Quantity", 1.0005}});
    claim.item(5, 3, 10, 2, 0, "Base", {{"Quantity", 0.0}, {"UOM", "LF"}});
    claim.item(5, 4, 10, 2, 10, "Wall", {{"Quantity", 5.0}});
    claim.item(5, 5, 10, 2, 10, "Ceiling", {{"Quantity", 5.0}});
    claim.item(5, 6, 11, 2, 0, "In a group", {{"Quantity", 1.0}});
    build();
    const AuditRows asr = claim.asr();
    const auto zeroCost = scores(asr, 10, 4);
    ASSERT_EQ(zeroCost.size(), 3u);
    EXPECT_EQ(at(zeroCost[0], "Item").toString(), "Cost equal $0.00 [3]");
    EXPECT_EQ(at(zeroCost[0], "Location").toString(), "Kitchen");
    EXPECT_EQ(at(zeroCost[0], "Name").toString(), "Paint");
    EXPECT_EQ(at(zeroCost[0], "Score").toInt(), 25);
    const auto zeroQuantity = scores(asr, 10, 5);
    ASSERT_EQ(zeroQuantity.size(), 1u);
    EXPECT_EQ(at(zeroQuantity[0], "Item").toString(), "Quantity equal zero [1]");
    const auto squareFeet = scores(asr, 10, 6);
    ASSERT_EQ(squareFeet.size(), 2u);
    EXPECT_EQ(at(squareFeet[0], "Item").toString(), "Square Foot equal 1 [4]");
    EXPECT_FALSE(at(squareFeet[0], "DetailedItem").toBool());
    EXPECT_EQ(at(squareFeet[1], "Name").toString(), "Trim");
}

// Estimate type 9 reports the same two findings elsewhere than type 2 does: the zero cost under
// category 17, subcategory 10, and the zero quantity under category 10, subcategory 102 instead of
// 5.
TEST_F(ItemScoring, ContentsZeroCostAndQuantity)
{
    area(10, "Den");
    claim.estimate(5, 9, 1000);
    // The sales tax of 1.0 does not lift the item out of the zero-cost count, which looks at the
    // amount of 0 alone.
    claim.item(5, 1, 10, 4, 0, "Lamp", {{"Quantity", 0.0}, {"STAmount", 1.0}});
    build();
    const AuditRows asr = claim.asr();
    EXPECT_EQ(at(scores(asr, 17, 10).at(0), "Item").toString(), "Cost = $0.00 [1]");
    EXPECT_EQ(at(scores(asr, 10, 102).at(0), "Item").toString(), "Items with Quantity equal to zero");
    EXPECT_TRUE(scores(asr, 10, 6).empty());
}

TEST_F(ItemScoring, OneItemAtDifferentPricesInDifferentAreas)
{
    // An item is in an area once; the groups are taken per item number and scope across
    // the areas, so one item priced differently in two rooms is reported at each price.
    area(10, "Kitchen");
    area(11, "Bath");
    area(12, "Hall");
    claim.estimate(5, 2, 1000);
    // The description has spaces here and none in the next row. Both rows still end up in one
    // group, because the item number and scope decide it, and the name is trimmed before the price
    // is added.
    claim.item(5, 7, 10, 2, 10, " Paint ", {{"UCTotal", 1.5}});
    claim.item(5, 7, 11, 2, 10, "Paint", {{"UCTotal", 3.25}});
    // One price in two rooms, and another scope of the item, give no row.
    claim.item(5, 8, 10, 2, 10, "Trim", {{"UCTotal", 2.0}});
    claim.item(5, 8, 11, 2, 10, "Trim", {{"UCTotal", 2.0}});
    claim.item(5, 7, 12, 3, 10, "Paint", {{"UCTotal", 9.0}});
    build();
    const auto rows = scores(claim.asr(), 10, 13);
    ASSERT_EQ(rows.size(), 2u);
    // The unit price in brackets is what tells the two rows apart, since item number, scope and
    // trimmed name are the same.
    EXPECT_EQ(at(rows[0], "Name").toString(), "Paint(1.5)");
    EXPECT_EQ(at(rows[1], "Name").toString(), "Paint(3.25)");
    EXPECT_EQ(at(rows[0], "Item").toString(), "Same Scope with different prices in different in areas");
    EXPECT_EQ(at(rows[0], "Score").toInt(), 75);
}

TEST_F(ItemScoring, AreaDimensionsInWholeOrHalfFeet)
{
    struct Case {
        double length, width;
        const char *detail; // null: no row
    };
    // One side on a whole or half foot is enough: 10.25 is on neither, but 12.5 beside it makes
    // the row. The detail turns the fraction of a foot into inches, so 0.5 * 12 gives 6 and 0.25 *
    // 12 gives 3. A length of 12.0005 counts as whole, yet its 0.0005 * 12 = 0.006 inches are
    // still printed: the tolerance decides whether there is a row, not what it says.
    const Case cases[] = {{12.5, 10.25, "Dim: 12' 6.000000\" x 10' 3.000000\""},
                          {12.3, 10.7, nullptr},
                          {12.3, 10.0, "Dim: 12' 3.600000\" x 10' 0.000000\""},
                          {12.0005, 9.1, "Dim: 12' 0.006000\" x 9' 1.200000\""},
                          // An area without length and width is not measured in feet.
                          {0, 0, nullptr},
                          {0, 10.3, "Dim: 0' 0.000000\" x 10' 3.600000\""}};
    for (const Case &c : cases) {
        AuditClaim one;
        measuredArea(one, c.length, c.width);
        one.estimate(5, 2, 1000);
        one.item(5, 1, 10, 2, 10);
        one.item(5, 2, 10, 2, 10); // the same area is reported once
        // ASSERT leaves the whole test, not just this case, so no score rows are read after a
        // build that did not go as expected.
        ASSERT_FALSE(one.build());
        const auto rows = scores(one.asr(), 10, 18);
        if (!c.detail) {
            EXPECT_TRUE(rows.empty()) << c.length;
            continue;
        }
        // The size must be asserted before rows[0] is used, because indexing an empty list is
        // undefined.
        ASSERT_EQ(rows.size(), 1u) << c.length;
        EXPECT_EQ(at(rows[0], "Detail").toString(), QString::fromUtf8(c.detail));
        EXPECT_EQ(at(rows[0], "Location").toString(), "Kitchen");
        EXPECT_EQ(at(rows[0], "Item").toString(), "Area dimensions in even or half foot increments");
        EXPECT_EQ(at(rows[0], "Score").toInt(), 50);
    }
}

// Values no area or waste can have (a damaged table) end the scoring with a clear error.
TEST(ItemScoringDamage, ValuesNoIntHoldsAreRefused)
{
    struct Case {
        const char *what;
        double length, width, quantity, waste;
        const char *error;
    };
    // Both 1e300 values are finite doubles far outside the range of int, where a plain conversion
    // would be undefined behaviour in C++. Each case spoils a single field and keeps the others
    // ordinary, so the expected text belongs to that field: a measure for the length, a whole
    // number for the waste.
    const Case cases[] = {{"a length of 1e300 feet", 1e300, 10.5, 1, 0, "is not a valid measure"},
                          {"a waste of 1e300 times the quantity", 10.3, 7.7, 1, 1e300, "is not a valid whole number"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder has to exist before build() runs, or the message would not be caught. A new
        // one for each case keeps the text of the first from satisfying the second.
        orv::ScopedMessageRecorder messages;
        AuditClaim one;
        measuredArea(one, c.length, c.width);
        one.estimate(5, 2, 1000);
        one.item(5, 1, 10, 2, 10, "Paint", {{"Quantity", c.quantity}, {"Waste", c.waste}});
        // The result is not checked here; the recorded text alone decides the case.
        one.build();
        EXPECT_TRUE(messages->texts().join(QLatin1Char('|')).contains(QLatin1String(c.error)))
            << messages->texts().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(ItemScoring, OverheadAndProfitAboveTwentyOnePercent)
{
    struct Case {
        int type;
        double overhead, profit;
        bool incO;
        const char *item; // null: no row
    };
    // With a total of 10000, 1000 + 1100 is exactly 21 % and gives no row, so the limit itself is
    // still allowed; 1500 + 1000 is 25 % and does. For type 9 the amounts do not matter: 5000 +
    // 5000 gives nothing while IncO is false, and 0 + 0 gives a row once IncO is true.
    const Case cases[] = {{2, 1000, 1100, false, nullptr},
                          {2, 1500, 1000, false, "Overhead and Profit > 21% of estimate[Percent: 25.0]"},
                          {9, 5000, 5000, false, nullptr},
                          {9, 0, 0, true, "Overhead and Profit included in estimate"}};
    for (const Case &c : cases) {
        AuditClaim one;
        one.area(10, "Kitchen");
        one.estimate(5, c.type, 10000, 0, 0, 0, 0, "Estimate",
                     {{"O_RCV", c.overhead}, {"P_RCV", c.profit}, {"IncO", c.incO}, {"IncMat", true}});
        ASSERT_FALSE(one.build());
        const auto rows = one.asr().where("CategoryID", 11);
        if (!c.item) {
            EXPECT_TRUE(rows.empty()) << c.overhead;
            continue;
        }
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(at(rows[0], "Item").toString(), c.item);
        // The category text and the subcategory both depend on the estimate type, although the
        // rows share category 11 and the score.
        EXPECT_EQ(at(rows[0], "Category").toString(), c.type == 9 ? "OH&&P" : "Overhead and Profit");
        EXPECT_EQ(at(rows[0], "SubCatID").toInt(), c.type == 9 ? 1 : 0);
        EXPECT_EQ(at(rows[0], "Score").toInt(), 75);
    }
}

TEST_F(ItemScoring, SalesTaxSettings)
{
    struct Case {
        int type;
        orv::test::FieldValues fields;
        QStringList items; // the sales-tax rows in order
    };
    // Type 2 goes by the IncLab, IncMat and IncP flags, and a flag left out, as in the second
    // case, adds no row. Type 9 looks at the items' scopes as well: the two scope rows appear in
    // all three of its cases, whatever ORst says. NewSTMethod then adds a last row for -2 or -5
    // and none for -3, and IncO puts the OH&&P row before it.
    const Case cases[] = {
        {2, {{"IncLab", true}, {"IncMat", false}, {"IncP", true}},
         {"Sales tax applied to labor", "Sales tax not applied to materials", "Sales tax applied to OH&&P"}},
        {2, {{"IncMat", true}}, {}},
        {9, {{"ORst", false}, {"NewSTMethod", -2}}, {"Sales tax not applied to scope 1, 2, or 3",
                                                     "Sales tax applied to scopes 4, 5, 6, 7 or 8",
                                                     "All Sales Tax included in RCV"}},
        {9, {{"ORst", false}, {"NewSTMethod", -5}, {"IncO", true}},
         {"Sales tax not applied to scope 1, 2, or 3", "Sales tax applied to scopes 4, 5, 6, 7 or 8",
          "Sales tax applied to OH&&P", "Only Depreciated Sales tax included in Claim total"}},
        {9, {{"ORst", true}, {"NewSTMethod", -3}},
         {"Sales tax not applied to scope 1, 2, or 3", "Sales tax applied to scopes 4, 5, 6, 7 or 8"}},
    };
    for (const Case &c : cases) {
        AuditClaim one;
        one.area(10, "Den");
        one.estimate(5, c.type, 10000, 0, 0, 0, 0, "Estimate", c.fields);
        // A tax of 0.0004 counts as none, so the row for scopes 1, 2 or 3 is still expected. The
        // scope 5 item supplies the taxed side, and scope 9 lies outside both ranges.
        one.item(5, 1, 10, 2, 10.5, "Untaxed", {{"STAmount", 0.0004}});
        one.item(5, 2, 10, 5, 10.5, "Taxed", {{"STAmount", 1.0}});
        one.item(5, 3, 10, 9, 10.5, "Other scope", {{"STAmount", 1.0}});
        ASSERT_FALSE(one.build());
        const auto rows = one.asr().where("CategoryID", 12);
        QStringList items;
        for (const QVariantMap &r : rows) {
            items << at(r, "Item").toString();
            EXPECT_EQ(at(r, "Score").toInt(), 75);
            EXPECT_EQ(at(r, "Category").toString(), "Sales Tax");
        }
        // Comparing the whole list checks the order and the number of rows too, so a surplus or
        // swapped row fails.
        EXPECT_EQ(items, c.items) << c.type;
    }
}

TEST_F(ItemScoring, WasteAveragesAndBands)
{
    area(10, "Kitchen");
    area(11, "Group", true);
    area(12, "Bath");
    claim.estimate(5, 2, 10000);
    // Item 1 of scope 2: 15.9 % and 15.9 % on average: "10 - 15%".
    claim.item(5, 1, 10, 2, 10, "Drywall", {{"Waste", 15.9}, {"Quantity", 100.0}, {"Trade", 3}, {"SubTrade", 1}});
    claim.item(5, 1, 12, 2, 10, "Drywall last", {{"Waste", 1.59}, {"Quantity", 10.0}, {"Trade", 3}, {"SubTrade", 1}});
    // Item 2 of scope 1: 0.8 %, no band; also waste on scope 1.
    claim.item(5, 2, 10, 1, 10, " Tile ", {{"Waste", 0.8}, {"Quantity", 100.0}, {"Trade", 4}});
    // No quantity: counted but adds nothing; 20 % over two rows gives 10 %.
    claim.item(5, 3, 10, 2, 10, "Carpet", {{"Waste", 20.0}, {"Quantity", 100.0}, {"Trade", 4}});
    // The zero quantity must not be divided by. The row still raises the count, so (20 + 0) / 2 =
    // 10 lands on the lower edge of the band, which belongs to it.
    claim.item(5, 3, 12, 2, 10, "Carpet", {{"Waste", 5.0}, {"Quantity", 0.0}, {"Trade", 4}});
    claim.item(5, 4, 11, 2, 10, "Grouped", {{"Waste", 50.0}, {"Quantity", 100.0}, {"Trade", 5}});
    build();
    const AuditRows asr = claim.asr();
    const auto items = scores(asr, 13, 0);
    ASSERT_EQ(items.size(), 3u); // in scope and item-number order
    // In these rows the item's description stands in Location, and Name holds "N/A". Tile comes
    // first because scope 1 precedes scope 2, although its item number is higher than Drywall's.
    EXPECT_EQ(at(items[0], "Location").toString(), "Tile");
    EXPECT_EQ(at(items[0], "Name").toString(), "N/A");
    EXPECT_TRUE(at(items[0], "ScoreParam").isNull());
    EXPECT_TRUE(at(items[0], "Score").isNull());
    // The two rows of item 1 have different descriptions, and the later one is reported.
    EXPECT_EQ(at(items[1], "Location").toString(), "Drywall last");
    EXPECT_EQ(at(items[1], "ScoreParam").toString(), "10 - 15%");
    EXPECT_EQ(at(items[1], "Score").toInt(), 50);
    EXPECT_EQ(at(items[2], "ScoreParam").toString(), "10 - 15%");

    const auto trades = scores(asr, 13, 1);
    ASSERT_EQ(trades.size(), 3u); // all areas, group areas included
    EXPECT_EQ(at(trades[0], "Name").toString(), "Trade: 3  SubTrade: 1");
    EXPECT_NEAR(at(trades[0], "Value").toDouble(), 15.9, 1e-9);
    // Trade 4 joins Tile and both Carpet rows across the scopes: (0.8 + 20 + 0) / 3 is about 6.93,
    // again with the zero quantity in the count.
    EXPECT_NEAR(at(trades[1], "Value").toDouble(), (0.8 + 20.0) / 3, 1e-9);
    EXPECT_TRUE(at(trades[0], "Location").isNull());
    EXPECT_EQ(at(trades[2], "Name").toString(), "Trade: 5  SubTrade: 0");

    const auto scopeOne = scores(asr, 13, 2);
    ASSERT_EQ(scopeOne.size(), 1u);
    EXPECT_EQ(at(scopeOne[0], "Name").toString(), "Tile");
    EXPECT_EQ(at(scopeOne[0], "Score").toInt(), 50);
}

TEST_F(ItemScoring, ContentsScopeUsageAndWholeDollarPrices)
{
    area(10, " Den ");
    claim.estimate(5, 9, 1000);
    claim.item(5, 1, 10, 4, 125.00, " Lamp ", {{"Trade", 2}});
    // 125.0004 is near enough to a whole dollar to be listed, while 125.01 is not. The trade
    // numbers run against the item numbers, so the two orders can be told apart below.
    claim.item(5, 2, 10, 4, 125.0004, "Chair", {{"Trade", 1}});
    claim.item(5, 3, 10, 6, 125.01, "Rug");
    build();
    const AuditRows asr = claim.asr();
    const auto counts = scores(asr, 10, 100);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(at(counts[0], "Item").toString(), "Number of Times scope 4 used [2]");
    EXPECT_EQ(at(counts[1], "Item").toString(), "Number of Times scope 6 used [1]");
    const auto shares = scores(asr, 10, 101);
    ASSERT_EQ(shares.size(), 3u);
    EXPECT_EQ(at(shares[0], "Item").toString(), "Scope 4 items as a percentage of total estimate");
    // The percentage is that of the whole scope, not of the item: Chair and Lamp together are
    // about 250 of 1000, so both show 25.0 %. Rug is alone in scope 6 with 125.01, which rounds to
    // 12.5 %.
    EXPECT_EQ(at(shares[0], "Name").toString(), "Chair -- (25.0%)"); // trade order
    // These rows keep the spaces of the description and the area, unlike the whole-dollar rows
    // below, which are trimmed and follow the item order.
    EXPECT_EQ(at(shares[1], "Name").toString(), " Lamp  -- (25.0%)");
    EXPECT_EQ(at(shares[1], "Location").toString(), " Den ");
    EXPECT_EQ(at(shares[2], "Name").toString(), "Rug -- (12.5%)");

    const auto even = scores(asr, 17, 6);
    ASSERT_EQ(even.size(), 2u);
    EXPECT_EQ(at(even[0], "Name").toString(), "Lamp");
    EXPECT_EQ(at(even[1], "Name").toString(), "Chair");
    EXPECT_EQ(at(even[0], "ScoreParam").toString(), "Count");
    EXPECT_EQ(at(even[0], "Score").toInt(), 10);
}

TEST_F(ItemScoring, Salvage)
{
    area(10, "Den");
    // ORSalvage makes UserSalvage win over Salvage, so 75 is expected and not 5.
    claim.estimate(5, 2, 1000, 0, 0, 0, 0, "Building", {{"ORSalvage", true}, {"UserSalvage", 75.0}, {"Salvage", 5.0}});
    // Contents: every item with salvage counts, whatever its amount.
    claim.estimate(6, 9, 2000, 0, 0, 0, 0, "Contents", {{"Salvage", 0.0}});
    claim.item(6, 1, 10, 4, 100, "Sofa", {{"Salvage", 10.0}});
    claim.item(6, 2, 10, 4, 100, "Chair", {{"Salvage", 20.0}});
    // The same amount as the row before, to show that equal amounts are counted separately: 10, 20
    // and 20 make 3, and the 0 of the Lamp is left out.
    claim.item(6, 3, 10, 4, 100, "Table", {{"Salvage", 20.0}});
    claim.item(6, 4, 10, 4, 100, "Lamp", {{"Salvage", 0.0}});
    claim.estimate(7, 8, 1000);
    build();
    const AuditRows ads = claim.ads();
    EXPECT_DOUBLE_EQ(at(ads.rows[0], "Salvage").toDouble(), 75);
    EXPECT_EQ(at(ads.rows[0], "NUM_SALVAGE_ITEMS").toInt(), 0);
    EXPECT_FALSE(at(ads.rows[0], "NUM_SALVAGE_ITEMS").isNull());
    // The contents estimate was added second but is read at index 2, so the rows do not follow the
    // order in which the estimates were appended.
    EXPECT_EQ(at(ads.rows[2], "Est_Type").toInt(), 9);
    EXPECT_EQ(at(ads.rows[2], "NUM_SALVAGE_ITEMS").toInt(), 3);
    EXPECT_DOUBLE_EQ(at(ads.rows[2], "Salvage").toDouble(), 0);
    const AuditRows asr = claim.asr();
    std::vector<QVariantMap> building, aps, contents;
    for (const QVariantMap &r : asr.where("CategoryID", 19))
        (at(r, "EstType").toInt() == 2 ? building : at(r, "EstType").toInt() == 8 ? aps : contents).push_back(r);
    ASSERT_EQ(building.size(), 1u);
    EXPECT_EQ(at(building[0], "Item").toString(), "Salvage Amount");
    EXPECT_DOUBLE_EQ(at(building[0], "Value").toDouble(), 75);
    EXPECT_TRUE(aps.empty()); // no salvage
    ASSERT_EQ(contents.size(), 1u); // salvage of 0 on the estimate row: the count only
    EXPECT_EQ(at(contents[0], "Item").toString(), "Number of times salvage used [3]");
    EXPECT_EQ(at(contents[0], "ScoreParam").toString(), "Count");

    AuditClaim withSalvage;
    withSalvage.area(10, "Den");
    // An estimate with its own salvage also gets the share of its total: 50 / 2000 = 2.5 %. The
    // item's salvage of 10 plays no part in that figure.
    withSalvage.estimate(6, 9, 2000, 0, 0, 0, 0, "Contents", {{"Salvage", 50.0}});
    withSalvage.item(6, 1, 10, 4, 100, "Sofa", {{"Salvage", 10.0}});
    ASSERT_FALSE(withSalvage.build());
    const auto rows = scores(withSalvage.asr(), 19, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(at(rows[0], "Item").toString(), "Percentage of Salvage compared to total [2.500000%]");
    EXPECT_EQ(at(rows[0], "ScoreParam").toString(), "Percent");
}

// Without the areas table the zero-cost item gives no row, and the salvage columns stay null. That
// differs from the 0 which the salvage test expects for an estimate without salvage items.
TEST_F(ItemScoring, NoAreasTableNoRowsAndNoSalvageColumns)
{
    claim.removeTable("Areas.db");
    claim.estimate(5, 9, 1000, 0, 0, 0, 0, "Contents", {{"Salvage", 50.0}});
    claim.item(5, 1, 10, 4, 0, "Sofa", {{"Salvage", 10.0}});
    build();
    const AuditRows asr = claim.asr();
    ASSERT_EQ(asr.rows.size(), 2u); // the version and total rows
    EXPECT_TRUE(at(claim.ads().rows.at(0), "NUM_SALVAGE_ITEMS").isNull());
    EXPECT_TRUE(at(claim.ads().rows.at(0), "Salvage").isNull());
}

TEST(ItemScoringHelpers, EvenDimensions)
{
    struct Case {
        double length, width;
        bool even;
    };
    // The tolerance lies between 0.0009, which still counts as whole, and 0.002, which does not.
    // It also works from below: 12.4995 is 0.0005 short of a half foot and passes.
    const Case cases[] = {{12, 10.3, true},     {12.5, 10.3, true},  {12.3, 10.5, true}, {12.3, 10.7, false},
                          {12.0009, 10.3, true}, {12.002, 10.3, false}, {12.4995, 1.3, true}};
    for (const Case &c : cases)
        EXPECT_EQ(orv::audit::IsEvenDimension(c.length, c.width), c.even) << c.length << " x " << c.width;
}

} // namespace
