/*
 * Pins the score bands and the small percentage helpers of orv::audit at their edges, so that a
 * moved threshold, a changed label or a changed score fails a test. The tests either compare
 * single calls or loop over a table of inputs and expected bands, streaming the input so that a
 * failure names its row. Expected bands are built by band(), and std::nullopt stands for an input
 * that falls in no band. The labels do not give the exact limits, which is why fractional values
 * sit beside the whole ones. The tests share no state and can run in any order.
 */
#include "audit/AuditBands.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using orv::audit::OptionalBand;
using orv::audit::ScoreBand;

// One row for the bands that depend on the estimate type. The value is a double even for whole
// days, so that one struct serves the three tables that use it.
struct BandCase {
    int type;
    double value;
    OptionalBand expected;
};

// Wraps label and score in the optional that the functions return, so that EXPECT_EQ compares both
// at once; a right label with a wrong score still fails.
OptionalBand band(const char *param, int score)
{
    return ScoreBand{QLatin1String(param), score};
}

TEST(AuditBands, SupplementCount)
{
    EXPECT_EQ(orv::audit::SupplementCountBand(0), std::nullopt);
    EXPECT_EQ(orv::audit::SupplementCountBand(1), band("1", 10));
    EXPECT_EQ(orv::audit::SupplementCountBand(2), band("2 - 3", 45));
    EXPECT_EQ(orv::audit::SupplementCountBand(3), band("2 - 3", 45));
    EXPECT_EQ(orv::audit::SupplementCountBand(4), band("> 3", 50));
}

TEST(AuditBands, SupplementPercentEdges)
{
    // Types 2 and 8 share one set of limits and type 9 has its own. The gaps are treated
    // differently: for type 2, 10.01 is already in the second band, while for type 9 a value of
    // 5.5 stays in "0 - 5%" and the next band is reached by 6. Negative percentages have no band.
    const BandCase cases[] = {
        {2, 0, band("0 - 10%", 25)},   {2, 10, band("0 - 10%", 25)},  {2, 10.01, band("10 - 20%", 50)},
        {2, 20, band("10 - 20%", 50)}, {2, 20.5, band("> 20%", 75)},  {8, 15, band("10 - 20%", 50)},
        {9, 0, band("0 - 5%", 25)},    {9, 5.5, band("0 - 5%", 25)},  {9, 6, band("6 - 15%", 50)},
        {9, 15, band("6 - 15%", 50)},  {9, 15.1, band("> 15%", 75)},  {2, -0.5, std::nullopt},
        {9, -3, std::nullopt},
    };
    for (const BandCase &c : cases)
        EXPECT_EQ(orv::audit::SupplementPercentBand(c.type, c.value), c.expected) << c.type << " " << c.value;
}

TEST(AuditBands, DaysSinceLockEdges)
{
    const BandCase cases[] = {
        {2, 0, band("0 - 29", 0)},   {2, 29, band("0 - 29", 0)},  {2, 30, band("30 - 60", 10)},
        {2, 60, band("30 - 60", 10)}, {8, 61, band("61 - 90", 25)}, {2, 90, band("61 - 90", 25)},
        {2, 91, band("> 90", 50)},    {9, 6, band("0 - 6", 0)},     {9, 7, band("7 - 14", 10)},
        {9, 14, band("7 - 14", 10)},  {9, 15, band("> 14", 50)},    {2, -1, std::nullopt},
    };
    // The engine function takes whole days, hence the cast; every value in this table is whole, so
    // it loses nothing.
    for (const BandCase &c : cases)
        EXPECT_EQ(orv::audit::DaysSinceLockBand(c.type, int(c.value)), c.expected) << c.type << " " << c.value;
}

TEST(AuditBands, ServiceDays)
{
    EXPECT_EQ(orv::audit::ServiceDaysBand(0), std::nullopt);
    EXPECT_EQ(orv::audit::ServiceDaysBand(-4), std::nullopt);
    EXPECT_EQ(orv::audit::ServiceDaysBand(1), band("1 - 3", 10));
    EXPECT_EQ(orv::audit::ServiceDaysBand(3), band("1 - 3", 10));
    EXPECT_EQ(orv::audit::ServiceDaysBand(4), band("4 - 5", 50));
    EXPECT_EQ(orv::audit::ServiceDaysBand(5), band("4 - 5", 50));
    EXPECT_EQ(orv::audit::ServiceDaysBand(6), band("> 5", 75));
}

TEST(AuditBands, DepreciationEdges)
{
    // Scores fall as depreciation rises, the reverse of the supplement bands. Fractions mostly
    // stay in the lower band, so 10.9 is still "6 - 10%" and 11 starts the next, but the open top
    // band is reached by 30.5 for type 2 and by 40.5 for type 9.
    const BandCase cases[] = {
        {2, 5.5, band("0 - 5%", 100)},  {2, 6, band("6 - 10%", 75)},    {2, 10.9, band("6 - 10%", 75)},
        {2, 11, band("11 - 20%", 50)},  {2, 20.5, band("11 - 20%", 50)}, {2, 21, band("21 - 30%", 10)},
        {2, 30, band("21 - 30%", 10)},  {2, 30.5, band("> 30%", 5)},     {8, 31, band("> 30%", 5)},
        {9, 20.5, band("0 - 20%", 100)}, {9, 21, band("21 - 30%", 75)},  {9, 30.9, band("21 - 30%", 75)},
        {9, 31, band("31 - 40%", 50)},  {9, 40, band("31 - 40%", 50)},  {9, 40.5, band("> 40%", 25)},
    };
    for (const BandCase &c : cases)
        EXPECT_EQ(orv::audit::DepreciationBand(c.type, c.value), c.expected) << c.type << " " << c.value;
}

TEST(AuditBands, TearOutEdges)
{
    // Below 1 there is no band at all. 3.99 remains in "1 - 3%", while 6.01 is already past 6.
    const BandCase cases[] = {
        {2, 0, std::nullopt},          {2, 0.99, std::nullopt},     {2, 1, band("1 - 3%", 5)},
        {2, 3.99, band("1 - 3%", 5)},  {2, 4, band("4 - 6", 25)},   {2, 6, band("4 - 6", 25)},
        {2, 6.01, band("> 6%", 50)},
    };
    for (const BandCase &c : cases)
        EXPECT_EQ(orv::audit::TearOutBand(c.value), c.expected) << c.value;
}

TEST(AuditBands, ItemNumberClasses)
{
    struct Case {
        int type;
        int unique;
        // A blank origin and an origin of 0 are different inputs: for type 9 and number 200001,
        // origin 0 makes a database item and a blank origin makes neither kind.
        std::optional<int> orig;
        bool database;
        bool custom;
    };
    const Case cases[] = {
        {2, 500, std::nullopt, true, false},      // a price-database item
        {2, 100005, std::nullopt, false, true},   // custom, blank origin
        {2, 100005, 0, false, true},              // custom, origin 0
        {2, 100005, 4711, true, false},           // made from a database item
        {2, 100005, 150000, false, false},        // made from a custom item
        {9, 100005, std::nullopt, false, true},   // a contents custom item
        {9, 150000, 4711, false, true},           // contents custom whatever its origin
        {9, 200001, 0, true, false},              // contents made from item 0 counts
        {9, 200001, 4711, true, false},
        {9, 200001, std::nullopt, false, false},
        {9, 200001, 120000, false, false},
    };
    // Both predicates are checked for each row because they are not opposites: number 100005 with
    // origin 150000 is neither a database item nor a custom one.
    for (const Case &c : cases) {
        EXPECT_EQ(orv::audit::IsDatabaseItem(c.type, c.unique, c.orig), c.database) << c.type << " " << c.unique;
        EXPECT_EQ(orv::audit::IsCustomItem(c.type, c.unique, c.orig), c.custom) << c.type << " " << c.unique;
    }
}

TEST(AuditBands, PercentTexts)
{
    // A total of zero, or one as small as 0.0005, gives "0.0%" instead of a quotient; 25 of 0.0005
    // would otherwise be 5,000,000%.
    EXPECT_EQ(orv::audit::PercentText(25, 0), "0.0%");
    EXPECT_EQ(orv::audit::PercentText(25, 0.0005), "0.0%");
    EXPECT_EQ(orv::audit::PercentText(25, 200), "12.5%");
    EXPECT_DOUBLE_EQ(orv::audit::PercentOfEstimate(4, 100), 4);
    // The first argument is the tolerance: a difference of 0.005 is within 0.01, a difference of
    // 0.01 is not.
    EXPECT_TRUE(orv::audit::IsWithin(0.01, 1.0, 1.005));
    EXPECT_FALSE(orv::audit::IsWithin(0.01, 1.0, 1.01));
}

} // namespace

namespace {

// The bands of one figure: the value and the band it falls in.
struct ValueBand {
    double value;
    OptionalBand expected;
};

TEST(AuditBands, PricingAndWasteEdges)
{
    // The first two bands meet between 150.99 and 151, although the label ends at $150.00; the top
    // band already holds 250.01.
    const ValueBand minimums[] = {{-0.01, std::nullopt},
                                  {0, band("$0.00 - $150.00", 25)},
                                  {150.99, band("$0.00 - $150.00", 25)},
                                  {151, band("$151.00 - $250.00", 50)},
                                  {250, band("$151.00 - $250.00", 50)},
                                  {250.01, band("> $250.00", 75)}};
    for (const ValueBand &c : minimums)
        EXPECT_EQ(orv::audit::MinimumChargeBand(c.value), c.expected) << c.value;
    const ValueBand lumpSums[] = {{0.99, std::nullopt},
                                  {1, band("1 - 5%", 50)},
                                  {5.99, band("1 - 5%", 50)},
                                  {6, band("6 - 10%", 75)},
                                  {10, band("6 - 10%", 75)},
                                  {10.01, band("> 10%", 100)}};
    for (const ValueBand &c : lumpSums)
        EXPECT_EQ(orv::audit::LumpSumBand(c.value), c.expected) << c.value;
    // Same first label as the lump sums but another limit: 5.01 moves up here, whereas a lump sum
    // share of 5.99 stays in "1 - 5%".
    const ValueBand shares[] = {{0.99, std::nullopt},       {1, band("1 - 5%", 10)},     {5, band("1 - 5%", 10)},
                                {5.01, band("6 - 20%", 50)}, {20, band("6 - 20%", 50)}, {20.01, band("> 20%", 100)}};
    for (const ValueBand &c : shares)
        EXPECT_EQ(orv::audit::CostOverrideShareBand(c.value), c.expected) << c.value;
    const ValueBand waste[] = {{0, std::nullopt},          {1, band("1 - 5%", 10)},     {5, band("1 - 5%", 10)},
                               {6, band("6 - 9%", 25)},    {9, band("6 - 9%", 25)},     {10, band("10 - 15%", 50)},
                               {15, band("10 - 15%", 50)}, {16, band("> 15%", 75)}};
    for (const ValueBand &c : waste)
        EXPECT_EQ(orv::audit::WasteBand(int(c.value)), c.expected) << c.value;
}

} // namespace
