// The sales tax, overhead and profit, depreciation and limit sections.

#include "audit/DataMine.h"
#include "audit/tests/AuditFixture.h"
#include "platform/core/MessageService.h"

#include <gtest/gtest.h>

namespace {

using namespace orv::test;

// Gives each test a fresh claim folder and a message recorder; the inherited build() also fails
// the test if the engine reports any message.
class AuditMoney : public orv::test::AuditTest {};

TEST_F(AuditMoney, SalesTaxOffAndOn)
{
    claim.area(10, "Kitchen");
    // The rate and the tax amount are filled in although UseRate is false, so the test shows that
    // the flag decides and not the presence of amounts.
    claim.estimate(5, 2, 1000, 0, 0, 0, 0, "Building", {{"UseRate", false}, {"SalesTaxRate", 7.25}, {"ST_RCV", 72.5}});
    claim.estimate(6, 9, 1000, 0, 0, 0, 0, "Contents",
                   {{"UseRate", true}, {"SalesTaxRate", 7.25}, {"ST_RCV", 72.5}, {"ST_REC", 1.0}, {"ST_NON", 2.0},
                    {"ST_ACV", 69.5}});
    build();
    const AuditRows ads = claim.ads();
    EXPECT_FALSE(at(ads.rows[0], "Sales_Tax_Applied").toBool());
    // toBool() is false for a null too, so this second check is what tells a recorded "No" from a
    // field left blank.
    EXPECT_FALSE(at(ads.rows[0], "Sales_Tax_Applied").isNull());
    // With the tax off, the stored 7.25 and 72.5 must not reach the audit row.
    EXPECT_TRUE(at(ads.rows[0], "Sales_Tax_Rate").isNull());
    EXPECT_TRUE(at(ads.rows[0], "RCV_Sales_Tax").isNull());
    EXPECT_TRUE(at(ads.rows[1], "Sales_Tax_Applied").toBool());
    EXPECT_DOUBLE_EQ(at(ads.rows[1], "Sales_Tax_Rate").toDouble(), 7.25);
    EXPECT_DOUBLE_EQ(at(ads.rows[1], "ACV_Sales_Tax").toDouble(), 69.5);
    EXPECT_DOUBLE_EQ(at(ads.rows[1], "Amt_NonRec_Sales_Tax").toDouble(), 2);

    const AuditRows adt = claim.adt();
    const QVariantMap off = stat(adt, QStringLiteral("Was Sales Tax Applied To Repair Items"));
    EXPECT_EQ(at(off, "StatStrVal").toString(), "No");
    EXPECT_EQ(at(off, "StatCode").toInt(), 4);
    EXPECT_EQ(at(stat(adt, QStringLiteral("Was Sales Tax Applied To Content Items")), "StatStrVal").toString(), "Yes");
    EXPECT_EQ(adt.where("Stat", QStringLiteral("Sales Tax Rate")).size(), 1u); // the contents estimate only
    const QVariantMap rate = stat(adt, QStringLiteral("Sales Tax Rate"));
    EXPECT_EQ(at(rate, "StatStrVal").toString(), "7.25%");
    EXPECT_EQ(at(rate, "StatCode").toInt(), 2);
    const QStringList c = adt.column("Stat");
    // The four amount rows carry no rate of their own, so their place directly after the rate row
    // is part of what is checked. The contents estimate is the only one with a rate row, hence
    // indexOf finds the right block.
    const qsizetype first = c.indexOf(QStringLiteral("Sales Tax Rate"));
    EXPECT_EQ(c.mid(first + 1, 4), QStringList({"Amount of RCV Sales Tax", "Amount of REC Sales Tax",
                                                 "Amount of NON-REC Sales Tax", "Amount of ACV Sales Tax"}));
    EXPECT_EQ(at(adt.rows[size_t(first + 1)], "StatStrVal").toString(), "$72.50");
}

TEST_F(AuditMoney, OverheadAndProfit)
{
    struct Case {
        double oRCV, pRCV;
        bool variable;
        const char *applied;
        QStringList rows; // the rows after "Was ... Applied"
    };
    const QStringList amounts = {"Amount of RCV Contractor Overhead", "Amount of REC Contractor Overhead",
                                 "Amount of NonREC Contractor Overhead", "Amount of ACV Contractor Overhead"};
    const QStringList profits = {"Amount of RCV Contractor Profit", "Amount of REC Contractor Profit",
                                 "Amount of NonREC Contractor Profit", "Amount of ACV Contractor Profit"};
    // Overhead and profit count as applied when an RCV amount is there: with both at 0 the answer
    // is "No" even though the ACV and REC amounts below are set. An overhead of 100 alone is
    // enough to bring the profit rows as well. IsOPVariable adds the two rate rows, each ahead of
    // its amounts.
    const Case cases[] = {
        {0, 0, true, "No", {}},
        {0, 0, false, "No", {}},
        {100, 0, false, "Yes", amounts + profits},
        {100, 50, true, "Yes",
         QStringList{"Contractor Overhead Rate"} + amounts + QStringList{"Contractor Profit Rate"} + profits},
    };
    for (const Case &c : cases) {
        // A claim of its own for every case, since a second estimate in the fixture's folder would
        // add rows to the same audit files.
        AuditClaim one;
        one.area(10, "Kitchen");
        one.estimate(5, 2, 1000, 0, 0, 0, 0, "Building",
                     {{"O_RCV", c.oRCV}, {"P_RCV", c.pRCV}, {"O_ACV", 80.0}, {"P_ACV", 40.0}, {"O_REC", 1.0},
                      {"IsOPVariable", c.variable}, {"O_Percent", 10.0}, {"P_Percent", 5.0}});
        ASSERT_FALSE(one.build());
        const AuditRows adt = one.adt();
        const QStringList stats = adt.column("Stat");
        const qsizetype at0 = stats.indexOf(QStringLiteral("Was Overhead and Profit Applied To Repair Items"));
        // indexOf gives -1 for a missing row, which the size_t cast below would turn into a huge
        // index; the assertion stops the test first.
        ASSERT_GE(at0, 0);
        EXPECT_EQ(at(adt.rows[size_t(at0)], "StatStrVal").toString(), c.applied) << c.oRCV;
        // For the "No" cases the slice has length 0 and equals the empty list whatever follows.
        // The next check therefore makes sure separately that no overhead rate row was written.
        EXPECT_EQ(stats.mid(at0 + 1, c.rows.size()), c.rows) << c.oRCV;
        EXPECT_FALSE(stats.contains(QStringLiteral("Contractor Overhead Rate")) && c.rows.isEmpty());
        const QVariantMap r = one.ads().rows.at(0);
        EXPECT_EQ(at(r, "O_And_P_Applied").toBool(), QLatin1String(c.applied) == QLatin1String("Yes"));
        // The rates depend on IsOPVariable alone: the first case is not applied, yet its audit row
        // holds 10 and 5.
        EXPECT_DOUBLE_EQ(at(r, "Contractor_Overhead_Rate").toDouble(), c.variable ? 10 : 0);
        EXPECT_DOUBLE_EQ(at(r, "Contractor_Profit_Rate").toDouble(), c.variable ? 5 : 0);
        EXPECT_DOUBLE_EQ(at(r, "Amt_Cont_Overhead_RCV").toDouble(), c.oRCV);
        // The ACV and recoverable amounts are copied to the audit row in every case, including the
        // two that answer "No".
        EXPECT_DOUBLE_EQ(at(r, "Amt_Cont_Overhead_ACV").toDouble(), 80);
        EXPECT_DOUBLE_EQ(at(r, "Amt_Cont_Profit_ACV").toDouble(), 40);
        EXPECT_DOUBLE_EQ(at(r, "Amt_Cont_Overhead_Rec").toDouble(), 1);
        if (c.variable && !c.rows.isEmpty()) {
            EXPECT_EQ(at(stat(adt, QStringLiteral("Contractor Overhead Rate")), "StatStrVal").toString(), "10.00%");
        }
    }
}

TEST_F(AuditMoney, DepreciatedScopesInRoofsAndElevations)
{
    claim.area(10, "Roof", 0, false);
    claim.area(11, " Front ", 0, false);
    claim.area(12, "Kitchen");
    claim.area(13, "Roof group", 0, true);
    {
        // The area() helper has no argument for these flags, so they are set on the stored rows.
        // Each row must be located before it is edited, and the table is closed again before the
        // engine opens the folder.
        orv::db::Table areas(claim.path(), QStringLiteral("Areas.db"));
        areas.open();
        // The first element is spelled as std::pair so that the type of the list can be deduced;
        // the braces after it take the same type.
        for (const auto &[id, field] : {std::pair{10, "IsRoof"}, {11, "IsElevation"}, {13, "IsRoof"}}) {
            ASSERT_TRUE(areas.locate(QStringLiteral("UniqueTransaction"), {id}));
            orv::test::editRow(areas, {{field, true}});
        }
        areas.close();
    }
    claim.estimate(5, 2, 1000);
    // Areas 10 and 13 are roofs and 11 is an elevation; 12 is neither, so its item stays out
    // although it has no depreciation. The scope decides as well: a roof item of scope 3 or 0 is
    // counted on neither side.
    claim.item(5, 1, 10, 2, 100, "Shingles", {{"Depreciation", 0.0}});             // missing
    claim.item(5, 2, 10, 2, 100, "Tiny", {{"Depreciation", 0.0000005}});           // missing: nearly 0
    claim.item(5, 3, 13, 9, 100, "In group", {{"Depreciation", 0.0}});             // missing, group counts
    claim.item(5, 4, 11, 1, 100, " Siding ", {{"Depreciation", 10.0}});            // taken
    claim.item(5, 5, 11, 11, 100, "Scope eleven", {{"Depreciation", 5.0}});        // taken
    claim.item(5, 6, 11, 11, 100, "Scope eleven again", {{"Depreciation", 5.0}});  // taken
    claim.item(5, 7, 12, 2, 100, "Ordinary room", {{"Depreciation", 0.0}});        // nowhere
    claim.item(5, 8, 10, 3, 100, "Depreciated", {{"Depreciation", 1.0}});          // nowhere
    claim.item(5, 9, 10, 0, 100, "No scope", {{"Depreciation", 0.0}});             // nowhere
    build();
    const QVariantMap r = adsRow();
    EXPECT_EQ(at(r, "Num_Non_Depr_Scope_Items").toInt(), 3);
    EXPECT_EQ(at(r, "Num_Depr_Scope_Items").toInt(), 3);
    const AuditRows adt = claim.adt();
    const QVariantMap missing =
        stat(adt, QStringLiteral("# Of Replaced Depreciable Repair Items with No Depreciation Applied"));
    EXPECT_EQ(at(missing, "BType").toInt(), 10);
    const AuditRows first = orv::test::readDetail(missing);
    EXPECT_EQ(first.fields, QStringList({"Detail", "Scope", "NumItems", "Location", "Item", "RCV"}));
    // One row per item rather than per scope. NumItems repeats the number of listed items with the
    // same scope, so both rows of scope 2 say 2 and the single row of scope 9 says 1.
    EXPECT_EQ(first.column("Detail"), QStringList({"Scope 2", "Scope 2", "Scope 9"}));
    EXPECT_EQ(first.column("NumItems"), QStringList({"2", "2", "1"}));
    const QVariantMap taken = stat(adt, QStringLiteral("Number Of Scopes where Depreciation Was Taken"));
    // The caption speaks of scopes, but the figure counts items: three items in the two scopes 1
    // and 11 give 3.
    EXPECT_EQ(at(taken, "StatStrVal").toString(), "3");
    EXPECT_EQ(at(taken, "BType").toInt(), 11);
    const AuditRows second = orv::test::readDetail(taken);
    EXPECT_EQ(second.column("Scope"), QStringList({"1", "11", "11"}));
    EXPECT_EQ(second.column("NumItems"), QStringList({"1", "2", "2"}));
    EXPECT_EQ(second.column("Location").at(0), " Front "); // as stored
}

TEST_F(AuditMoney, NonRecoverableDepreciation)
{
    claim.area(10, "Kitchen");
    claim.area(11, "Group", 0, true);
    claim.estimate(5, 9, 1000);
    // Of the three items this one alone is counted. The lamp has depreciation but is recoverable;
    // the third is non-recoverable but lies in a group area and has no depreciation set.
    claim.item(5, 1, 10, 4, 100, "Sofa", {{"Recoverable", false}, {"Depreciation", 25.0}});
    claim.item(5, 2, 10, 4, 100, "Lamp", {{"Recoverable", true}, {"Depreciation", 5.0}});
    claim.item(5, 3, 11, 4, 100, "Grouped", {{"Recoverable", false}});
    build();
    EXPECT_EQ(at(adsRow(), "Num_Non_Rec_Depr_Items").toInt(), 1);
    const QVariantMap row = stat(claim.adt(), QStringLiteral("Number Of Non Recoverable Depreciation Contents Items"));
    EXPECT_EQ(at(row, "BType").toInt(), 12);
    const AuditRows detail = orv::test::readDetail(row);
    EXPECT_EQ(detail.column("Item"), QStringList({"Sofa"}));
    EXPECT_DOUBLE_EQ(at(detail.rows[0], "Depreciation").toDouble(), 25);
}

TEST_F(AuditMoney, LimitsAndDeductible)
{
    struct Case {
        bool apply;
        double acv, deductible, limit;
        bool overLimit, deductibleRow;
    };
    // The first two rows use the same ACV and deductible, so the coverage flag decides between
    // them. In the last row the ACV less the deductible is 9,900, which is 4,900 over the limit of
    // 5,000, the figure expected in the Location text.
    const Case cases[] = {
        {false, 1000, 5000, 100, false, false}, // coverage off: nothing whatever the amounts
        {true, 1000, 5000, 100000, false, true}, // deductible above the ACV
        {true, 1000, 100, 100000, false, false}, // deductible taken
        {true, 10000, 100, 5000, true, false},   // over the limit
    };
    for (const Case &c : cases) {
        AuditClaim one;
        one.area(10, "Kitchen");
        one.append("Coverage.db", {{"ActualLimit", c.limit},
                                   {"ApplicableLimit", c.limit},
                                   {"ApplicableDeductible", c.deductible}});
        one.estimate(5, 2, c.acv, 0, 0, c.acv, 0, "Building", {{"ApplyCoverage", c.apply}, {"Coverage", 1}});
        ASSERT_FALSE(one.build());
        const AuditRows asr = one.asr();
        const auto limits = asr.where("CategoryID", 16);
        // An assertion rather than an expectation, because limits[0] is read below and must exist.
        ASSERT_EQ(limits.size(), c.overLimit ? 1u : 0u) << c.acv;
        if (c.overLimit) {
            EXPECT_EQ(at(limits[0], "Item").toString(), "Estimate Exceeds Limits");
            EXPECT_EQ(at(limits[0], "Name").toString(), "N/A");
            EXPECT_EQ(at(limits[0], "Location").toString(), "$5,000.00  Limit;  $4,900.00  over coverage limit");
            EXPECT_EQ(at(limits[0], "Score").toInt(), 100);
        }
        // A deductible row appears when the deductible is larger than the ACV, here 5,000 against
        // 1,000. A deductible of 100 fits within the ACV and gives no row.
        const auto deductible = asr.where("CategoryID", 15);
        ASSERT_EQ(deductible.size(), c.deductibleRow ? 1u : 0u) << c.acv << " " << c.deductible;
        if (c.deductibleRow) {
            EXPECT_EQ(at(deductible[0], "Item").toString(), "Deductible not taken");
            EXPECT_EQ(at(deductible[0], "ScoreParam").toString(), "Yes");
            EXPECT_EQ(at(deductible[0], "Score").toInt(), 100);
            EXPECT_FALSE(at(deductible[0], "DetailedItem").toBool());
        }
    }
}

} // namespace
