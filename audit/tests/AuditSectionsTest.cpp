/*
 * Builds small made-up claims and checks what the audit writes for items, tear-out, custom scope,
 * scope pairing, quantity overrides and areas. Each claim test adds areas, an estimate and mostly
 * items, runs the build, and then reads up to three outputs: the single ads row of totals, the asr
 * score rows and the adt statistics rows, some of which carry a nested detail table. The estimate
 * type picks the captions and decides which score rows appear, so several tests repeat a case with
 * another type. The last test needs no claim and calls the item value helpers directly.
 */
#include "audit/DataMine.h"
#include "audit/tests/AuditFixture.h"
#include "platform/core/MessageService.h"

#include <gtest/gtest.h>

namespace {

using namespace orv::test;

// Adds nothing to the base and gives these tests their own suite name. GoogleTest constructs a new
// fixture object for each TEST_F.
class AuditSections : public orv::test::AuditTest {};

// An area exists but holds no items. The row totals are exact, so a section that starts writing a
// row for an empty estimate fails here even when no caption is checked.
TEST_F(AuditSections, AnEstimateWithoutItemsWritesNothingOfTheSections)
{
    claim.area(10, "Kitchen");
    claim.estimate(5, 2, 1000);
    build();
    const QVariantMap r = adsRow();
    // An empty section leaves its column null, not 0. That holds for Num_of_Areas too, although an
    // area was added.
    for (const char *f : {"Num_DB_Items", "Num_Tearout_Items", "Num_Custom_Items", "Num_Scope_1_No_2",
                          "Num_Quantity_Overrides", "Num_of_Areas"})
        EXPECT_TRUE(at(r, f).isNull()) << f;
    // Version, totals, the sales tax and overhead rows and the evaluation only.
    EXPECT_EQ(claim.adt().rows.size(), 11u);
    // Version, the sales tax setting of the estimate row and the total.
    EXPECT_EQ(claim.asr().rows.size(), 3u);
}

TEST_F(AuditSections, DatabaseItemsOfScopeZeroAndElevenCountButAreInNoSum)
{
    claim.area(10, "Kitchen");
    claim.area(11, "Floor", 0, true); // group areas count here
    claim.estimate(5, 2, 2000);
    claim.item(5, 1, 10, 0, 100);
    claim.item(5, 2, 10, 1, 200);
    claim.item(5, 3, 11, 1, 300);
    claim.item(5, 4, 10, 2, 400);
    claim.item(5, 5, 10, 11, 500);
    claim.item(5, 100001, 10, 3, 50, "Custom"); // not a database item
    build();
    const QVariantMap r = adsRow();
    // Items 1 to 5 count whatever their scope; 100001 is left out by its number.
    EXPECT_EQ(at(r, "Num_DB_Items").toInt(), 5);
    // 200 + 300 + 400 = 900. The 100 of scope 0 and the 500 of scope 11 are counted above but not
    // summed.
    EXPECT_DOUBLE_EQ(at(r, "Total_DB_Items").toDouble(), 900);
    EXPECT_EQ(at(r, "Num_Scope_1").toInt(), 2);
    // 200 from the kitchen plus 300 from the group area.
    EXPECT_DOUBLE_EQ(at(r, "Amt_Scope_1").toDouble(), 500);
    EXPECT_EQ(at(r, "Num_Scope_2").toInt(), 1);
    // The one scope 3 item is the custom one, so the database column for that scope stays null.
    EXPECT_TRUE(at(r, "Num_Scope_3").isNull());
    EXPECT_TRUE(at(r, "Num_Scope_10").isNull());

    const AuditRows adt = claim.adt();
    const QVariantMap count = stat(adt, QStringLiteral("Number of Database Repair Items"));
    EXPECT_EQ(at(count, "StatStrVal").toString(), "5");
    EXPECT_EQ(at(count, "BType").toInt(), 2);
    const AuditRows detail = orv::test::readDetail(count);
    EXPECT_EQ(detail.fields, QStringList({"Detail", "Scope", "NumItems", "Amount"}));
    // Scopes 0 and 11 get no detail row, which keeps the detail in step with the $900.00 total.
    EXPECT_EQ(detail.column("Detail"), QStringList({"Scope 1", "Scope 2"}));
    EXPECT_EQ(detail.column("NumItems"), QStringList({"2", "1"}));
    EXPECT_EQ(at(stat(adt, QStringLiteral("Total $$ Amount of Database Repair Items")), "StatStrVal").toString(),
              "$900.00");
    // 900 of an estimate of 2000 is 45.0%.
    EXPECT_EQ(at(stat(adt, QStringLiteral("Database Repair Items as % of Estimate")), "StatStrVal").toString(),
              "45.0%");
}

TEST_F(AuditSections, ContentsCaptionsAndZeroEstimateRCV)
{
    claim.area(10, "Den");
    claim.estimate(5, 9, 0);
    // Item 200001 counts as a database item even with OrigUnique 0, while 100004 with the same
    // value counts as custom in the custom items test.
    claim.item(5, 200001, 10, 4, 100, "Lamp", {{"OrigUnique", 0}});
    build();
    const AuditRows adt = claim.adt();
    EXPECT_EQ(at(stat(adt, QStringLiteral("Number of Database Content Items")), "StatStrVal").toString(), "1");
    // With an estimate total of 0 the percentage is reported as 0.0%, so the division must be
    // guarded.
    EXPECT_EQ(at(stat(adt, QStringLiteral("Database Content Items as % of Estimate")), "StatStrVal").toString(),
              "0.0%");
}

TEST_F(AuditSections, TearOutBands)
{
    struct Case {
        double amount;
        const char *param; // null: no row
        int score;
    };
    // Amounts are shares of an estimate of 10000. 99 is 0.99% and gets no row; 399 is 3.99% and
    // still falls in the first band, which runs up to 4%. The top band starts just above 6%: 600
    // stays below it and 601, at 6.01%, is in it, so truncating to whole percents would give a
    // wrong band.
    const Case cases[] = {{99, nullptr, 0}, {100, "1 - 3%", 5}, {399, "1 - 3%", 5}, {400, "4 - 6", 25},
                          {600, "4 - 6", 25}, {601, "> 6%", 50}};
    for (const Case &c : cases) {
        // Each case needs its own claim, because items added to a shared one would pile up from
        // case to case.
        AuditClaim one;
        one.area(10, "Kitchen");
        one.area(11, "Group", 0, true);
        one.estimate(5, 2, 10000);
        one.item(5, 1, 10, 1, c.amount, "Tear out");
        // At 5000 this item alone would be 50% of the estimate and push each case into the top
        // band if group areas counted.
        one.item(5, 2, 11, 1, 5000, "In a group"); // not counted
        ASSERT_FALSE(one.build());
        const auto rows = one.asr().where("CategoryID", 5);
        if (!c.param) {
            EXPECT_TRUE(rows.empty()) << c.amount;
        } else {
            ASSERT_EQ(rows.size(), 1u) << c.amount;
            EXPECT_EQ(at(rows[0], "ScoreParam").toString(), c.param) << c.amount;
            EXPECT_EQ(at(rows[0], "Score").toInt(), c.score) << c.amount;
            EXPECT_TRUE(at(rows[0], "Value").isNull());
        }
        // The ads row carries count and amount even for the 99 case, which is too small for a
        // score row.
        const QVariantMap r = one.ads().rows.at(0);
        EXPECT_EQ(at(r, "Num_Tearout_Items").toInt(), 1);
        EXPECT_DOUBLE_EQ(at(r, "Amt_Tearout").toDouble(), c.amount);
    }
}

TEST_F(AuditSections, TearOutStatisticsCarryTheItems)
{
    claim.area(10, "Kitchen ");
    claim.estimate(5, 2, 0);
    claim.item(5, 1, 10, 1, 250, "Remove cabinet");
    build();
    EXPECT_TRUE(claim.asr().where("CategoryID", 5).empty()); // estimate RCV 0
    const AuditRows adt = claim.adt();
    // The statistics do not depend on the estimate total, so they appear although the score row is
    // missing.
    EXPECT_EQ(at(stat(adt, QStringLiteral("Number of Tear Out Repair Items")), "StatCode").toInt(), 1);
    const QVariantMap cost = stat(adt, QStringLiteral("Total $$ Amount of Tear Out Cost"));
    EXPECT_EQ(at(cost, "StatStrVal").toString(), "$250.00");
    const AuditRows detail = orv::test::readDetail(cost);
    EXPECT_EQ(detail.column("Location"), QStringList({"Kitchen "})); // as stored
    EXPECT_EQ(detail.column("Item"), QStringList({"Remove cabinet"}));
}

TEST_F(AuditSections, CustomItemsAndTheirQualityLevels)
{
    claim.area(10, " Kitchen ");
    claim.estimate(5, 2, 1000);
    // The quality level comes from the scope: 3 is low, 2 is medium and 1 is high. The item names
    // merely mirror that.
    claim.item(5, 100001, 10, 3, 10, " Low ");
    claim.item(5, 100002, 10, 2, 20, "Medium");
    claim.item(5, 100003, 10, 1, 30, "High");
    claim.item(5, 100004, 10, 1, 40, "High two", {{"OrigUnique", 0}});
    claim.item(5, 100005, 10, 1, 50, "From db", {{"OrigUnique", 12}}); // not custom
    build();
    const AuditRows asr = claim.asr();
    const auto perItem = asr.where("SubCatID", 10);
    ASSERT_EQ(perItem.size(), 4u);
    // The number in brackets is the total of custom items and is not the position of this row.
    // Location and Name are trimmed here, unlike the tear-out detail, which keeps the trailing
    // blank.
    EXPECT_EQ(at(perItem[0], "Item").toString(), "Use of custom scope [4]");
    EXPECT_EQ(at(perItem[0], "Location").toString(), "Kitchen");
    EXPECT_EQ(at(perItem[0], "Name").toString(), "Low");
    EXPECT_DOUBLE_EQ(at(perItem[0], "Value").toDouble(), 10);
    EXPECT_EQ(at(perItem[0], "ScoreParam").toString(), "Per Occurrence");
    EXPECT_EQ(at(perItem[0], "Score").toInt(), 25);
    EXPECT_TRUE(at(perItem[0], "DetailedItem").toBool());
    const auto levels = asr.where("CategoryID", 17);
    ASSERT_EQ(levels.size(), 3u);
    // The base is the four custom items: one low and one medium give 25.0% each, two high give
    // 50.0%. Item 100005 is in neither the counts nor the base.
    EXPECT_EQ(at(levels[0], "Item").toString(), "Percentage of time low scopes selected [Number: 1  Percent: 25.0%]");
    EXPECT_EQ(at(levels[1], "Item").toString(),
              "Percentage of time medium scopes selected [Number: 1  Percent: 25.0%]");
    EXPECT_EQ(at(levels[2], "Item").toString(), "Percentage of time high scopes selected [Number: 2  Percent: 50.0%]");
    EXPECT_EQ(at(levels[2], "ScoreParam").toString(), "Percent");
    EXPECT_EQ(at(levels[2], "Score").toInt(), 0);

    const QVariantMap r = adsRow();
    EXPECT_EQ(at(r, "Num_Custom_Items").toInt(), 4);
    // 10 + 20 + 30 + 40 = 100, which is 10.0% of the estimate of 1000. The 50 of the item with
    // OrigUnique 12 stays out.
    EXPECT_DOUBLE_EQ(at(r, "Amt_Custom_Items").toDouble(), 100);
    const AuditRows adt = claim.adt();
    EXPECT_EQ(at(stat(adt, QStringLiteral("Number of Custom Repair Items")), "StatCode").toInt(), 4);
    const QVariantMap amount = stat(adt, QStringLiteral("Total $$ Amount of Custom Repair Items"));
    EXPECT_EQ(at(amount, "BType").toInt(), 7);
    EXPECT_EQ(orv::test::readDetail(amount).rows.size(), 4u);
    EXPECT_EQ(at(stat(adt, QStringLiteral("Percentage of Custom Items to Total Estimate")), "StatStrVal").toString(),
              "10.0%");
}

// For type 9 the per-item rows are dropped, while the quality level row and the statistics are
// still written.
TEST_F(AuditSections, ContentsCustomItemsGetNoPerItemScore)
{
    claim.area(10, "Den");
    claim.estimate(5, 9, 1000);
    claim.item(5, 100001, 10, 2, 10, "Chair");
    build();
    const AuditRows asr = claim.asr();
    EXPECT_TRUE(asr.where("SubCatID", 10).empty());
    EXPECT_EQ(asr.where("SubCatID", 8).size(), 1u); // the medium level
    EXPECT_FALSE(stat(claim.adt(), QStringLiteral("Number of Custom Content Items")).isEmpty());
}

TEST_F(AuditSections, ScopePairingAndThePartnersRawUnits)
{
    struct Case {
        int type;
        double partnerUnits;
        bool quantityRow;
    };
    // The paired scope 1 item has 1.0 raw units. A partner that differs by 0.005 passes and one
    // that differs by 0.01 is reported, whether above or below. Type 9 gets no row even for a
    // difference of 0.5.
    const Case cases[] = {{2, 1.005, false}, {2, 1.01, true}, {8, 0.99, true}, {9, 1.5, false}};
    for (const Case &c : cases) {
        AuditClaim one;
        one.area(10, "Kitchen");
        one.area(11, "Bath");
        one.estimate(5, c.type, 1000);
        one.item(5, 1, 10, 1, 10, "Paired", {{"RawUnits", 1.0}});
        one.item(5, 1, 10, 2, 10, "Paired", {{"RawUnits", c.partnerUnits}});
        // Scope 1 with no scope 2 of the same number in its area; this is the single SubCatID 12
        // row for repair types.
        one.item(5, 2, 10, 1, 10, "Lonely tear-out");
        // Pairing goes by item number and area together. Number 1 has a scope 1 item in area 10,
        // but not in area 11, so this scope 5 item counts as lacking one.
        one.item(5, 1, 11, 5, 10, "Other area"); // same number, another area: no partner
        ASSERT_FALSE(one.build());
        const AuditRows asr = one.asr();
        const bool repair = c.type != 9;
        EXPECT_EQ(asr.where("SubCatID", 14).size(), c.quantityRow ? 1u : 0u) << c.type << " " << c.partnerUnits;
        EXPECT_EQ(asr.where("SubCatID", 12).size(), repair ? 1u : 0u);
        const auto reverse = asr.where("SubCatID", 11);
        ASSERT_EQ(reverse.size(), repair ? 1u : 0u);
        if (repair) {
            EXPECT_EQ(at(reverse[0], "Item").toString(), "Use of Scope 2 or 5 , without Scope 1");
            EXPECT_EQ(at(reverse[0], "Location").toString(), "Bath");
            EXPECT_EQ(at(reverse[0], "Score").toInt(), 10);
        }
        if (c.quantityRow) {
            EXPECT_EQ(at(asr.where("SubCatID", 14)[0], "Score").toInt(), 75);
        }
        const QVariantMap r = one.ads().rows.at(0);
        // Both counts are written for each type, contents included; what type 9 suppresses is the
        // score rows.
        EXPECT_EQ(at(r, "Num_Scope_1_No_2").toInt(), 1);
        EXPECT_EQ(at(r, "Num_Scope_2_No_1").toInt(), 1);
        const AuditRows adt = one.adt();
        const QVariantMap noOne = stat(adt, c.type == 9 ? QStringLiteral("Number of Scope 2 or 5 with no Scope 1 Content Items")
                                                        : QStringLiteral("Number of Scope 2 or 5 with no Scope 1 Repair Items"));
        EXPECT_EQ(at(noOne, "BType").toInt(), 9);
        EXPECT_EQ(orv::test::readDetail(noOne).column("Item"), QStringList({"Other area"}));
    }
}

TEST_F(AuditSections, QuantityOverridesLeaveOutEachesAndGroups)
{
    claim.area(10, "Kitchen");
    claim.area(11, "Group", 0, true);
    claim.estimate(5, 2, 1000);
    claim.item(5, 1, 10, 2, 10, "Carpet", {{"Quantity", 15.5}, {"DBQuantity", 12.0}, {"UOM", QStringLiteral("SY")}});
    claim.item(5, 2, 10, 2, 10, "Door", {{"Quantity", 3.0}, {"DBQuantity", 2.0}, {"UOM", QStringLiteral("EA")}});
    claim.item(5, 3, 10, 2, 10, "Paint", {{"Quantity", 8.0}, {"DBQuantity", 10.0}});
    claim.item(5, 4, 10, 2, 10, "Same", {{"Quantity", 10.00005}, {"DBQuantity", 10.0}});
    claim.item(5, 5, 10, 2, 10, "No db", {{"Quantity", 10.0}, {"DBQuantity", 0.0}});
    claim.item(5, 6, 11, 2, 10, "Grouped", {{"Quantity", 5.0}, {"DBQuantity", 1.0}});
    build();
    // Two of the six items remain. Door is measured in EA, Same differs by just 0.00005, No db has
    // no database quantity to compare with, and Grouped lies in a group area.
    const auto rows = claim.asr().where("SubCatID", 19);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(at(rows[0], "Detail").toString(), "DB Quant. 12.00; Quant. 15.50;  (SY)");
    EXPECT_EQ(at(rows[0], "Item").toString(), "Scope quantity (excluding waste) exceeds calculated quantity for area");
    EXPECT_EQ(at(rows[1], "Name").toString(), "Paint"); // below the database quantity alike
    EXPECT_EQ(at(adsRow(), "Num_Quantity_Overrides").toInt(), 2);
    const QVariantMap s = stat(claim.adt(), QStringLiteral("Number Of Quantity Overrides For Repair Items"));
    EXPECT_EQ(at(s, "StatStrVal").toString(), "2");
    const AuditRows detail = orv::test::readDetail(s);
    EXPECT_EQ(detail.fields, QStringList({"Location", "Item", "Quantity", "DBQuantity", "UOM"}));
    // Paint was added without a unit, so its SF comes from the claim builder's default.
    EXPECT_EQ(detail.column("UOM"), QStringList({"SY", "SF"}));
}

TEST_F(AuditSections, AreasOfAContentsEstimate)
{
    // Areas are added out of id order, and their third argument follows yet another order, so the
    // ascending ids expected below cannot come from insertion.
    claim.area(30, "Third", 1);
    claim.area(10, "First", 2);
    claim.area(20, "Second", 3);
    claim.estimate(5, 9, 900);
    int u = 1;
    // Two, three and four items of 100 each make nine items worth 900. The running number keeps
    // item numbers unique across areas.
    for (const auto &[area, n] : {std::pair{10, 2}, {20, 3}, {30, 4}})
        for (int i = 0; i < n; ++i)
            claim.item(5, u++, area, 4, 100);
    build();
    const QVariantMap r = adsRow();
    EXPECT_EQ(at(r, "Num_of_Areas").toInt(), 3);
    // 9 items over 3 areas give 3, and 900 over 3 areas gives 300.
    EXPECT_DOUBLE_EQ(at(r, "Avg_Num_of_Reps_per_Area").toDouble(), 3);
    EXPECT_DOUBLE_EQ(at(r, "Avg_Amt_of_Reps_per_Area").toDouble(), 300);
    const AuditRows asr = claim.asr();
    const auto perArea = asr.where("SubCatID", 3);
    ASSERT_EQ(perArea.size(), 3u);
    EXPECT_EQ(at(perArea[0], "Location").toString(), "First"); // ascending area id
    EXPECT_EQ(at(perArea[0], "Name").toString(), "Total: $200.00");
    EXPECT_EQ(at(asr.where("SubCatID", 1).at(0), "Item").toString(), "Number areas [3]");
    EXPECT_EQ(at(asr.where("SubCatID", 2).at(0), "Item").toString(), "Number of items per area [Avg per Area: 3.0]");
    const AuditRows adt = claim.adt();
    const QStringList stats = adt.column("Stat");
    // indexOf returns -1 for a missing caption, so the count row must be found before the order of
    // the two rows means anything.
    const int count = int(stats.indexOf(QStringLiteral("Number Of Areas In the Contents Estimate")));
    const int each = int(stats.indexOf(QStringLiteral("Number Of Repairs and Cost In Each Area")));
    ASSERT_GE(count, 0);
    EXPECT_GT(each, count);
    const AuditRows detail = orv::test::readDetail(adt.rows.at(size_t(each)));
    EXPECT_EQ(detail.column("Location"), QStringList({"First", "Second", "Third"}));
    EXPECT_EQ(detail.column("Repairs"), QStringList({"2", "3", "4"}));
}

TEST_F(AuditSections, AreasOfABuildingEstimateScoreNothing)
{
    claim.area(10, "Kitchen");
    claim.estimate(5, 8, 900);
    claim.item(5, 1, 10, 4, 100);
    build();
    // Type 8 gets no area scores, yet its area statistics are still written under a caption of
    // their own.
    EXPECT_TRUE(claim.asr().where("CategoryID", 18).empty());
    EXPECT_FALSE(stat(claim.adt(), QStringLiteral("Number Of Areas In the A.P.S. Estimate")).isEmpty());
}

TEST(AuditItemValues, OverrideTests)
{
    struct Case {
        double quantity, dbQuantity;
        double uc, dbuc;
        bool quantityOverridden, costOverridden;
    };
    // A difference of 0.0002 is an override and one of 0.00005 is not, for quantity and unit cost
    // alike. A database value of 0 or 0.0000005 counts as absent, so nothing is overridden however
    // large the difference.
    const Case cases[] = {
        {10, 10, 5, 5, false, false},       {10.0002, 10, 5.0002, 5, true, true},
        {10.00005, 10, 5.00005, 5, false, false}, {10, 0, 5, 0, false, false},
        {10, 0.0000005, 5, 0.0000005, false, false},
    };
    for (const Case &c : cases) {
        orv::audit::AuditItem i;
        i.quantity = c.quantity;
        i.dbQuantity = c.dbQuantity;
        i.ucLabor = c.uc;
        i.dbucLabor = c.dbuc;
        EXPECT_EQ(orv::audit::IsItemQuantityOverridden(i), c.quantityOverridden) << c.quantity << " " << c.dbQuantity;
        EXPECT_EQ(orv::audit::IsCostOverridden(i), c.costOverridden) << c.uc << " " << c.dbuc;
    }
    orv::audit::AuditItem i;
    i.quantity = 2;
    i.ucLabor = 1;
    i.ucMaterial = 2;
    i.ucEquipment = 3;
    i.dbucLabor = 4;
    double cost = 0, dbCost = 0;
    // Both costs are multiplied by the item's own quantity: 2 * (1 + 2 + 3) = 12 and 2 * 4 = 8.
    // The database quantity is not set here and plays no part, and the unset database material and
    // equipment costs add nothing.
    orv::audit::GetItemCosts(i, cost, dbCost);
    EXPECT_DOUBLE_EQ(cost, 12);
    EXPECT_DOUBLE_EQ(dbCost, 8);
}

} // namespace
