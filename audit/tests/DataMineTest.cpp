/*
 * Runs the estimate evaluation on small claims and reads back its three files: Audit.ads with a
 * row per evaluated estimate type, Audit.adt with readable statistics, and Audit.asr with the
 * scored findings. A test first fills the claim's tables, then calls build, which returns true on
 * failure, and then reads ads(), adt() or asr(); the three flags of build choose the files in that
 * order. The estimate helper takes id, type, RCV, recoverable and non-recoverable depreciation,
 * ACV, the id of the replaced estimate and a name. Type 1000 marks a replaced version, so
 * supplements form a chain back from the current estimate.
 */
#include "audit/DataMine.h"
#include "audit/tests/AuditFixture.h"
#include "foundation/Schemas.h"
#include "platform/core/MessageService.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using orv::test::AuditClaim;
using orv::test::AuditRows;
using orv::test::at;

class DataMine : public ::testing::Test {
protected:
    // Declared before claim, so it is already recording while the claim is set up.
    orv::ScopedMessageRecorder messages;
    AuditClaim claim;

    // Gives the bytes as they lie on disk, without unpacking, for tests that look at the container
    // mark or at untouched marker files.
    QByteArray fileBytes(const char *name) const
    {
        return orv::test::readFile(QDir(claim.path()).filePath(QLatin1String(name)));
    }
};

// A full pass with one contents estimate and no supplements: 1000 in all, 100 recoverable and 50
// non-recoverable depreciation.
TEST_F(DataMine, OnlyAContentsEstimateGivesRowsOfTypeNineOnly)
{
    claim.estimate(5, 9, 1000, 100, 50, 850);
    ASSERT_FALSE(claim.build());
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();

    const AuditRows ads = claim.ads();
    ASSERT_EQ(ads.rows.size(), 1u);
    EXPECT_EQ(at(ads.rows[0], "Est_Type").toInt(), 9);
    EXPECT_DOUBLE_EQ(at(ads.rows[0], "Total_RCV").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(at(ads.rows[0], "Orig_Total_RCV").toDouble(), 1000);
    // Without an earlier version the supplement amounts are 0, but the supplement date further
    // down is null. Readers of this file can tell a missing date from a real one, yet not a
    // missing supplement from an amount of zero.
    EXPECT_DOUBLE_EQ(at(ads.rows[0], "LAST_SUPP_RCV").toDouble(), 0);
    // Ratios are kept as fractions, not percentages: 100 / 1000 = 0.1 and 50 / 1000 = 0.05.
    EXPECT_DOUBLE_EQ(at(ads.rows[0], "RDep_Percent_RCV").toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(at(ads.rows[0], "NRDep_Percent_RCV").toDouble(), 0.05);
    EXPECT_DOUBLE_EQ(at(ads.rows[0], "FIRST_SUPP_RCV").toDouble(), 0);
    EXPECT_TRUE(at(ads.rows[0], "DATE_FIRST_SUPP").isNull());
    EXPECT_TRUE(at(ads.rows[0], "CompanyUID").isNull());
    // 15 % depreciation on contents: 100 points.
    EXPECT_EQ(at(ads.rows[0], "Audit_Score").toInt(), 100);

    const AuditRows adt = claim.adt();
    // The whole column is compared, so a statistic that is added, dropped or moved breaks the
    // test. Stat, StatStrVal and StatCode run in parallel: the same position in each belongs to
    // the same row.
    EXPECT_EQ(adt.column("Stat"),
              QStringList({"ORVANE Auditor Version", "Contents Estimate Items", "Number of Estimates",
                           "Current Grand Totals (incl. OH&P and tax)", "   RCV Estimate Amount",
                           "   Recoverable Depreciation Estimate Amount",
                           "   Non Recoverable Depreciation Estimate Amount", "   ACV Estimate Amount",
                           "Was Sales Tax Applied To Content Items", "Was Overhead and Profit Applied To Content Items",
                           "Estimate Evaluation for the Contents Estimate"}));
    EXPECT_EQ(adt.column("StatStrVal"), QStringList({"1", "", "1", " ", "$1,000.00", "$100.00", "$50.00", "$850.00",
                                                     "No", "No", "100"}));
    // In this list code 3 goes with the money amounts and code 1 with the whole numbers.
    EXPECT_EQ(adt.column("StatCode"), QStringList({"1", "0", "1", "4", "3", "3", "3", "3", "4", "4", "1"}));

    const AuditRows asr = claim.asr();
    ASSERT_GE(asr.rows.size(), 2u);
    // The first row holds the version and belongs to no estimate type. It is written even when
    // there is nothing to evaluate, so code that reads findings has to step over it.
    EXPECT_EQ(at(asr.rows[0], "Detail").toString(), "ORVANE Estimate Evaluation Version");
    EXPECT_EQ(at(asr.rows[0], "ScoreTableVersion").toInt(), 1);
    EXPECT_TRUE(at(asr.rows[0], "EstType").isNull());
    const auto totals = asr.where("CategoryID", 99);
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(at(totals[0], "EstType").toInt(), 9);
    EXPECT_EQ(at(totals[0], "Item").toString(), "Total Score");
    EXPECT_EQ(at(totals[0], "Category").toString(), "Score");
    EXPECT_EQ(at(totals[0], "Score").toInt(), 100);
    EXPECT_TRUE(at(totals[0], "ScoreParam").isNull());
    const auto dep = asr.where("CategoryID", 1);
    ASSERT_EQ(dep.size(), 1u);
    // Both kinds of depreciation count: 100 + 50 out of 1000 is 15 %, which falls into this band.
    EXPECT_EQ(at(dep[0], "ScoreParam").toString(), "0 - 20%");
}

TEST_F(DataMine, FilesAreCompressedContainers)
{
    claim.estimate(5, 2, 1000);
    ASSERT_FALSE(claim.build());
    for (const char *name : {"Audit.ads", "Audit.adt", "Audit.asr"})
        EXPECT_TRUE(fileBytes(name).startsWith("@LHC")) << name;
}

// Neither a replaced version (type 1000) nor an estimate with id 0 is evaluated. Audit.ads has no
// version row and so ends up empty, while the other two files keep theirs.
TEST_F(DataMine, NoCurrentEstimateLeavesOnlyTheVersionRows)
{
    claim.estimate(5, 1000, 800);
    claim.estimate(0, 2, 900); // not current: UniqueTransaction 0
    ASSERT_FALSE(claim.build());
    EXPECT_TRUE(claim.ads().rows.empty());
    EXPECT_EQ(claim.adt().column("Stat"), QStringList({"ORVANE Auditor Version"}));
    EXPECT_EQ(claim.asr().rows.size(), 1u);
}

// A missing table is taken as a claim without estimates and raises no message. A damaged one is
// treated differently and is reported, as a later test shows.
TEST_F(DataMine, WithoutEstimateTableTheFilesHoldOnlyVersionRows)
{
    claim.removeTable("Estimate.db");
    ASSERT_FALSE(claim.build());
    EXPECT_TRUE(claim.ads().rows.empty());
    EXPECT_EQ(claim.adt().rows.size(), 1u);
    EXPECT_EQ(claim.asr().rows.size(), 1u);
    EXPECT_TRUE(messages->texts().isEmpty());
}

// Original 1 (1000) <- first supplement 2 (1100) <- current 3 (1200), building.
class TwoSupplements : public DataMine {
protected:
    void SetUp() override
    {
        // The seventh argument names the estimate that this one replaced, and 0 ends the chain.
        claim.estimate(1, 1000, 1000, 100, 10, 890, 0, "Original");
        // Only this version carries overhead, so a figure that includes it stands out as 1150
        // instead of 1100.
        claim.estimate(2, 1000, 1100, 110, 11, 979, 1, "First Supp", {{"O_RCV", 50.0}});
        claim.estimate(3, 2, 1200, 120, 12, 1068, 2, "Current", {{"Locked", true}});
        claim.history(1, QDateTime(QDate(2026, 1, 5), QTime(9, 0)));  // created
        claim.history(10, QDateTime(QDate(2026, 1, 6), QTime(9, 0))); // first lock
        // Code 6 marks a supplement. The events of 10 and 20 January become the dates of the first
        // and the last supplement, with locks before, between and after them.
        claim.history(6, QDateTime(QDate(2026, 1, 10), QTime(9, 0)));
        claim.history(10, QDateTime(QDate(2026, 1, 12), QTime(9, 0)));
        claim.history(6, QDateTime(QDate(2026, 1, 20), QTime(9, 0)));
        claim.history(10, QDateTime(QDate(2026, 1, 25), QTime(9, 0)));
        claim.append("Claims.db", {{"DAssigned", QDate(2026, 1, 2)}, {"DReceived", QDate(2026, 1, 4)}});
    }
};

TEST_F(TwoSupplements, AuditRowHoldsOriginalFirstAndLastSupplement)
{
    ASSERT_FALSE(claim.build());
    const AuditRows ads = claim.ads();
    ASSERT_EQ(ads.rows.size(), 1u);
    const QVariantMap &r = ads.rows[0];
    EXPECT_EQ(at(r, "NumberofSupplements").toInt(), 2);
    EXPECT_DOUBLE_EQ(at(r, "Orig_Total_RCV").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(at(r, "Total_RCV").toDouble(), 1200);
    // The last supplement is the current estimate itself, so both show 1200.
    EXPECT_DOUBLE_EQ(at(r, "LAST_SUPP_RCV").toDouble(), 1200);
    EXPECT_DOUBLE_EQ(at(r, "FIRST_SUPP_RCV").toDouble(), 1150); // grand: its own 1100 and 50 overhead
    EXPECT_DOUBLE_EQ(at(r, "FIRST_SUPP_ACV").toDouble(), 979);
    EXPECT_EQ(at(r, "DATE_FIRST_SUPP").toDateTime(), QDateTime(QDate(2026, 1, 10), QTime(9, 0)));
    EXPECT_EQ(at(r, "DATE_LAST_SUPP").toDateTime(), QDateTime(QDate(2026, 1, 20), QTime(9, 0)));
    // The first lock of all is taken, although it lies before the first supplement of 10 January.
    // The lock of 12 January appears in neither of the two fields.
    EXPECT_EQ(at(r, "FIRST_SUPP_LOCKED").toDateTime(), QDateTime(QDate(2026, 1, 6), QTime(9, 0)));
    EXPECT_EQ(at(r, "LAST_SUPP_LOCKED").toDateTime(), QDateTime(QDate(2026, 1, 25), QTime(9, 0)));
}

TEST_F(TwoSupplements, StatisticsShowOriginalTotalsThenTheBlocksInTimeOrder)
{
    ASSERT_FALSE(claim.build());
    const AuditRows adt = claim.adt();
    const QStringList stats = adt.column("Stat");
    ASSERT_GE(stats.size(), 29);
    // The totals of the first version come right after the version row and before the heading of
    // the estimate type. An estimate without supplements has no such block.
    EXPECT_EQ(stats.mid(1, 6), QStringList({"Original Grand Totals (incl. OH&P and tax)", "   RCV Estimate Amount",
                                             "   Recoverable Depreciation Estimate Amount",
                                             "   Non Recoverable Depreciation Estimate Amount", "   ACV Estimate Amount",
                                             "Building Estimate Items"}));
    EXPECT_EQ(adt.column("StatStrVal").at(2), "$1,000.00");
    // The offsets below count from this heading: +1 is the title of the first version and +2 its
    // RCV, +6 and +7 are the same for the first supplement, +11 and +12 for the current estimate.
    const int details = int(stats.indexOf(QStringLiteral("Supplement Details")));
    ASSERT_GT(details, 0);
    EXPECT_EQ(stats.at(details - 1), "Number of Supplements");
    EXPECT_EQ(adt.column("StatStrVal").at(details - 1), "2");
    // The first "Original" is added by the statistics, the second is the name given to the
    // estimate in SetUp.
    EXPECT_EQ(stats.mid(details + 1, 15),
              QStringList({"   Original Original", "      RCV Cost", "      Recoverable Depreciation Cost",
                           "      Non Recoverable Cost", "      ACV Cost", "   First Supp",
                           "      RCV Supplement Amt / Total Cost",
                           "      Recoverable Depreciation Supplement Amt / Total Cost",
                           "      Non Recoverable Depreciation Supplement Amt / Total Cost",
                           "      ACV Supplement Amt / Total Cost", "   Current",
                           "      RCV Supplement Amt / Total Cost",
                           "      Recoverable Depreciation Supplement Amt / Total Cost",
                           "      Non Recoverable Depreciation Supplement Amt / Total Cost",
                           "      ACV Supplement Amt / Total Cost"}));
    const QStringList values = adt.column("StatStrVal");
    EXPECT_EQ(values.at(details + 2), " $1,000.00");
    EXPECT_EQ(values.at(details + 7), " $100.00  / $1,100.00");
    EXPECT_EQ(values.at(details + 12), " $100.00  / $1,200.00");
    EXPECT_EQ(stats.last(), "Estimate Evaluation for the Building Estimate");
}

TEST_F(TwoSupplements, SupplementAndServiceScores)
{
    ASSERT_FALSE(claim.build());
    const AuditRows asr = claim.asr();
    const auto supplements = asr.where("CategoryID", 2);
    ASSERT_EQ(supplements.size(), 4u);
    // Two supplements were made, so the count falls into the band from 2 to 3.
    EXPECT_EQ(at(supplements[0], "ScoreParam").toString(), "2 - 3");
    EXPECT_EQ(at(supplements[0], "Score").toInt(), 45);
    // (1200 - 1000) / 1200 = 16.7 %
    EXPECT_EQ(at(supplements[1], "ScoreParam").toString(), "10 - 20%");
    // first lock 6 January, later lock 25 January: 20 days counted inclusively
    EXPECT_EQ(at(supplements[2], "Item").toString(), "Days since original estimate was locked");
    EXPECT_EQ(at(supplements[2], "ScoreParam").toString(), "0 - 29");
    EXPECT_EQ(at(supplements[3], "ScoreParam").toString(), "No");
    const auto service = asr.where("CategoryID", 3);
    ASSERT_EQ(service.size(), 2u);
    // assigned 2 January, received 4 January, first lock 6 January 9:00
    EXPECT_EQ(at(service[0], "ScoreParam").toString(), "4 - 5");
    EXPECT_EQ(at(service[0], "Score").toInt(), 50);
    // From receipt on 4 January to the lock on 6 January is 2 days, or 3 with both ends counted,
    // so this band fits either way. The row before it measures from the assignment and gets 4 or
    // 5.
    EXPECT_EQ(at(service[1], "ScoreParam").toString(), "1 - 3");
    // The order: supplements, days of service, then the rest, the total last.
    const QStringList categories = asr.column("CategoryID");
    // Position 0 is the version row, so the comparison starts at 1.
    EXPECT_EQ(categories.mid(1, 6), QStringList({"2", "2", "2", "2", "3", "3"}));
    EXPECT_EQ(categories.last(), "99");
}

// With no received date both rows land in the same band, measured from the assignment. From 1 to 6
// January makes 6 days with both ends counted, which is over 5.
TEST_F(DataMine, DaysOfServiceFromTheAssignmentDateAlone)
{
    claim.estimate(1, 1000, 1000);
    claim.estimate(2, 2, 1000, 0, 0, 0, 1, "Current", {{"Locked", true}});
    claim.history(10, QDateTime(QDate(2026, 1, 6), QTime(9, 0)));
    claim.append("Claims.db", {{"DAssigned", QDate(2026, 1, 1)}});
    ASSERT_FALSE(claim.build(false, false, true));
    const auto service = claim.asr().where("CategoryID", 3);
    ASSERT_EQ(service.size(), 2u);
    EXPECT_EQ(at(service[0], "ScoreParam").toString(), "> 5");
    EXPECT_EQ(at(service[1], "ScoreParam").toString(), "> 5");
}

// Null and 0 mean different things in a score row. The days since the lock cannot be worked out,
// so band and score stay null, while the row of subcategory 3 is answered with "No" and scores 0.
TEST_F(DataMine, WithoutALockEventTheDaysSinceLockHaveNoBand)
{
    claim.estimate(1, 1000, 1000);
    claim.estimate(2, 2, 1000, 0, 0, 0, 1, "Current", {{"Locked", false}});
    claim.history(6, QDateTime(QDate(2026, 1, 6), QTime(9, 0)));
    ASSERT_FALSE(claim.build(false, false, true));
    const AuditRows asr = claim.asr();
    // The filter looks at the subcategory alone, so it relies on no other category writing a
    // subcategory 2 for this claim.
    const auto days = asr.where("SubCatID", 2);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_TRUE(at(days[0], "ScoreParam").isNull());
    EXPECT_TRUE(at(days[0], "Score").isNull());
    const auto same = asr.where("SubCatID", 3);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(at(same[0], "ScoreParam").toString(), "No");
    EXPECT_EQ(at(same[0], "Score").toInt(), 0);
    EXPECT_TRUE(asr.where("CategoryID", 3).empty()); // no days of service without a lock
}

// Going from 1200 down to 1000 gives a negative share, (1000 - 1200) / 1000 = -20 %. The row is
// still written, but its band stays null.
TEST_F(DataMine, SupplementThatLowersTheEstimateHasNoBand)
{
    claim.estimate(1, 1000, 1200);
    claim.estimate(2, 2, 1000, 0, 0, 0, 1);
    ASSERT_FALSE(claim.build(false, false, true));
    std::vector<QVariantMap> rows;
    // Other categories use subcategory 1 too, such as depreciated labor in category 1, so the
    // category has to be checked as well.
    for (const QVariantMap &r : claim.asr().where("SubCatID", 1))
        if (at(r, "CategoryID").toInt() == 2)
            rows.push_back(r);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(at(rows[0], "Item").toString(), "Amount of Supplement as a percentage of total estimate");
    EXPECT_TRUE(at(rows[0], "ScoreParam").isNull());
}

// The walk back from estimate 3 has to end when it meets 2 again, or it would run forever. That
// leaves 1 as the original with 900, 2 as the first supplement with 950, and a count of two
// supplements.
TEST_F(DataMine, ALooppingChainStopsAtAVersionAlreadySeen)
{
    // 3 replaced 2, 2 replaced 1, and 1 names 2 again.
    claim.estimate(1, 1000, 900, 0, 0, 0, 2, "One");
    claim.estimate(2, 1000, 950, 0, 0, 0, 1, "Two");
    claim.estimate(3, 2, 1000, 0, 0, 0, 2, "Three");
    ASSERT_FALSE(claim.build());
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
    const AuditRows ads = claim.ads();
    ASSERT_EQ(ads.rows.size(), 1u);
    EXPECT_EQ(at(ads.rows[0], "NumberofSupplements").toInt(), 2);
    EXPECT_DOUBLE_EQ(at(ads.rows[0], "Orig_Total_RCV").toDouble(), 900);
    EXPECT_DOUBLE_EQ(at(ads.rows[0], "FIRST_SUPP_RCV").toDouble(), 950);
    EXPECT_TRUE(claim.adt().column("Stat").contains(QStringLiteral("   Original One")));
}

// The oldest version that can be reached takes the place of the original. Its 950 become the
// original total, and only estimate 3 counts as a supplement.
TEST_F(DataMine, AChainWithAMissingParentStopsThere)
{
    claim.estimate(2, 1000, 950, 0, 0, 0, 77, "Two"); // 77 does not exist
    claim.estimate(3, 2, 1000, 0, 0, 0, 2, "Three");
    ASSERT_FALSE(claim.build());
    const AuditRows ads = claim.ads();
    EXPECT_EQ(at(ads.rows[0], "NumberofSupplements").toInt(), 1);
    EXPECT_DOUBLE_EQ(at(ads.rows[0], "Orig_Total_RCV").toDouble(), 950);
}

TEST_F(DataMine, MoldSplitOfOriginalFirstAndLastSupplement)
{
    const orv::test::FieldValues mold = {{"TrackMold", true}};
    claim.estimate(1, 1000, 1000, 0, 0, 0, 0, "Orig", mold);
    claim.estimate(2, 1000, 1100, 0, 0, 0, 1, "Supp", mold);
    claim.estimate(3, 2, 1200, 0, 0, 0, 2, "Cur", mold);
    // Each version gets a row of type 1 for mold and one of type 2 for the rest. Together they
    // give the RCV set above: 100 + 900 = 1000, 150 + 950 = 1100 and 200 + 1000 = 1200.
    for (const auto &[id, moldRcv, other] : {std::tuple{1, 100.0, 900.0}, {2, 150.0, 950.0}, {3, 200.0, 1000.0}}) {
        claim.append("SubEst.db", {{"EstimateID", id}, {"SubEstimateType", 1}, {"RCV", moldRcv}});
        claim.append("SubEst.db", {{"EstimateID", id}, {"SubEstimateType", 2}, {"RCV", other}});
    }
    ASSERT_FALSE(claim.build(true, false, false));
    const QVariantMap r = claim.ads().rows.at(0);
    EXPECT_TRUE(at(r, "MOLD_EST_ENABLED").toBool());
    EXPECT_DOUBLE_EQ(at(r, "ORIG_RCV_MOLD").toDouble(), 100);
    EXPECT_DOUBLE_EQ(at(r, "ORIG_RCV_NON_MOLD").toDouble(), 900);
    EXPECT_DOUBLE_EQ(at(r, "FIRST_SUPP_RCV_MOLD").toDouble(), 150);
    EXPECT_DOUBLE_EQ(at(r, "FIRST_SUPP_RCV_NON_MOLD").toDouble(), 950);
    EXPECT_DOUBLE_EQ(at(r, "LAST_SUPP_RCV_MOLD").toDouble(), 200);
    EXPECT_DOUBLE_EQ(at(r, "LAST_SUPP_RCV_NON_MOLD").toDouble(), 1000);
}

TEST_F(DataMine, MoldSplitWithoutSupplementsAndWithoutSubEstimateRows)
{
    claim.estimate(3, 2, 1200, 0, 0, 0, 0, "Cur", {{"TrackMold", true}});
    ASSERT_FALSE(claim.build(true, false, false));
    const QVariantMap r = claim.ads().rows.at(0);
    EXPECT_DOUBLE_EQ(at(r, "ORIG_RCV_MOLD").toDouble(), 0);
    EXPECT_FALSE(at(r, "ORIG_RCV_MOLD").isNull());
    EXPECT_DOUBLE_EQ(at(r, "FIRST_SUPP_RCV_MOLD").toDouble(), 0);
}

// For type 10 both depreciation amounts are put together as recoverable: 500 + 700 = 1200, and
// 1200 / 3000 = 0.4. The non-recoverable fields are left at 0.
TEST_F(DataMine, TheALEEstimate)
{
    claim.estimate(4, 10, 3000, 500, 700, 1800);
    ASSERT_FALSE(claim.build());
    const QVariantMap r = claim.ads().rows.at(0);
    EXPECT_EQ(at(r, "Est_Type").toInt(), 10);
    EXPECT_DOUBLE_EQ(at(r, "Total_Rec_Dep").toDouble(), 1200);
    EXPECT_DOUBLE_EQ(at(r, "Total_NonRec_Dep").toDouble(), 0);
    EXPECT_DOUBLE_EQ(at(r, "NRDep_Percent_RCV").toDouble(), 0);
    EXPECT_DOUBLE_EQ(at(r, "RDep_Percent_RCV").toDouble(), 0.4);
    EXPECT_EQ(at(r, "Audit_Score").toInt(), 0);
    // The statistics use other names for the same figures: the 1200 appear as normal expenses, and
    // 3000 - 1200 = 1800 is the ALE amount.
    const AuditRows adt = claim.adt();
    EXPECT_EQ(adt.column("Stat"), QStringList({"ORVANE Auditor Version", "ALE Estimate Items", "Number of Estimates",
                                               "Total Actual Expenses Amount", "Total Normal Expenses Amount",
                                               "Total ALE Estimate Amount", ""}));
    EXPECT_EQ(adt.column("StatStrVal").mid(3), QStringList({"$3,000.00", "$1,200.00", "$1,800.00", "0"}));
}

// Plain division would give 5 / 0.001 = 5000. An RCV this close to zero is treated as zero, and
// the ratios are set to 0 instead.
TEST_F(DataMine, TinyRCVGivesZeroRatios)
{
    claim.estimate(5, 2, 0.001, 5, 5, 0);
    ASSERT_FALSE(claim.build(true, false, false));
    const QVariantMap r = claim.ads().rows.at(0);
    EXPECT_DOUBLE_EQ(at(r, "RDep_Percent_RCV").toDouble(), 0);
    EXPECT_DOUBLE_EQ(at(r, "NRDep_Percent_RCV").toDouble(), 0);
}

// Without the repair items the scores that need only the estimate's own totals are still made,
// here depreciation of 100 on 1000. Num_of_Areas stays null although the claim has an area, so
// null there means "not counted" and not "none".
TEST_F(DataMine, WithoutRepairsTableNoSectionsRunAndNothingFails)
{
    claim.area(10, "Kitchen");
    claim.estimate(5, 2, 1000, 100, 0, 900);
    claim.removeTable("Repairs.db");
    ASSERT_FALSE(claim.build());
    EXPECT_TRUE(messages->texts().isEmpty());
    const AuditRows asr = claim.asr();
    EXPECT_EQ(asr.where("CategoryID", 1).size(), 1u); // the percentage, no scope rows
    EXPECT_TRUE(at(claim.ads().rows.at(0), "Num_of_Areas").isNull());
}

TEST_F(DataMine, DepreciatedLaborScopes)
{
    claim.area(10, "Kitchen");
    claim.estimate(5, 2, 1000, 100, 0, 900);
    // The arguments are estimate, item number, area, scope, amount and description. This test
    // turns on the fourth, the scope.
    for (int u : {1, 2, 3})
        claim.item(5, u, 10, 1, 10, "Tear", {{"Depreciation", 1.0}});
    for (int u : {4, 5})
        claim.item(5, u, 10, 5, 10, "Detach", {{"Depreciation", 2.0}});
    claim.item(5, 6, 10, 2, 10, "Replace", {{"Depreciation", 2.0}}); // scope 2 is not among them
    claim.item(5, 7, 10, 4, 10, "Nothing", {{"Depreciation", 0.0}});
    ASSERT_FALSE(claim.build(false, false, true));
    const auto rows = claim.asr().where("CategoryID", 1);
    // The percentage row comes first, then one row for scope 1 and one for scope 5. Scope 4 gets
    // none, as its depreciation is 0. The subcategory is not the scope number, since scope 5 has
    // subcategory 2. The scores equal 25 points per item: 3 * 25 = 75 and 2 * 25 = 50.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(at(rows[1], "Item").toString(), "Depreciated Labor scope 1");
    EXPECT_EQ(at(rows[1], "SubCatID").toInt(), 1);
    EXPECT_EQ(at(rows[1], "Score").toInt(), 75);
    EXPECT_EQ(at(rows[1], "ScoreParam").toString(), "Yes");
    EXPECT_EQ(at(rows[2], "Item").toString(), "Depreciated Labor scope 5");
    EXPECT_EQ(at(rows[2], "SubCatID").toInt(), 2);
    EXPECT_EQ(at(rows[2], "Score").toInt(), 50);
}

// No depreciation at all does not count as the lowest band: the whole category is left out, even
// the percentage row, although the claim has a scope 1 item.
TEST_F(DataMine, AnEstimateWithoutDepreciationHasNoDepreciationRows)
{
    claim.area(10, "Kitchen");
    claim.estimate(5, 2, 1000, 0, 0, 1000);
    claim.item(5, 1, 10, 1, 10);
    ASSERT_FALSE(claim.build(false, false, true));
    EXPECT_TRUE(claim.asr().where("CategoryID", 1).empty());
}

// With the first two flags off, the marker texts must come through byte for byte, while the score
// file is written with its one total.
TEST_F(DataMine, ScoresOnlyLeavesTheOtherFilesUntouched)
{
    claim.estimate(5, 2, 1000);
    orv::test::writeFile(QDir(claim.path()).filePath(QStringLiteral("Audit.ads")), "old ads");
    orv::test::writeFile(QDir(claim.path()).filePath(QStringLiteral("Audit.adt")), "old adt");
    ASSERT_FALSE(claim.build(false, false, true));
    EXPECT_EQ(fileBytes("Audit.ads"), "old ads");
    EXPECT_EQ(fileBytes("Audit.adt"), "old adt");
    EXPECT_EQ(claim.asr().where("CategoryID", 99).size(), 1u);
}

TEST_F(DataMine, ASecondBuildReplacesTheFilesAndLeavesNoOtherFiles)
{
    claim.estimate(5, 2, 1000);
    ASSERT_FALSE(claim.build());
    // The list of names after the first build is the yardstick: any extra file left behind by the
    // second build would make the two lists differ.
    const QStringList before = QDir(claim.path()).entryList(QDir::Files);
    claim.estimate(6, 9, 500);
    ASSERT_FALSE(claim.build());
    EXPECT_EQ(claim.ads().column("Est_Type"), QStringList({"2", "9"}));
    EXPECT_EQ(QDir(claim.path()).entryList(QDir::Files), before);
}

// With two current estimates of type 2 neither is evaluated, and Audit.ads gets no row for that
// type. Its total is still written with 0 points, and so is its closing line in the statistics.
// The contents estimate is not affected.
TEST_F(DataMine, TwoCurrentEstimatesOfATypeGetOnlyAZeroTotal)
{
    claim.estimate(5, 2, 1000, 500, 0, 500);
    claim.estimate(6, 2, 2000, 500, 0, 1500);
    claim.estimate(7, 9, 100);
    ASSERT_FALSE(claim.build());
    EXPECT_EQ(claim.ads().column("Est_Type"), QStringList({"9"}));
    const auto building = claim.asr().where("EstType", 2);
    ASSERT_EQ(building.size(), 1u);
    EXPECT_EQ(at(building[0], "CategoryID").toInt(), 99);
    EXPECT_EQ(at(building[0], "Score").toInt(), 0);
    EXPECT_TRUE(claim.adt().column("Stat").contains(QStringLiteral("Estimate Evaluation for the Building Estimate")));
}

TEST_F(DataMine, AFolderThatCannotBeWrittenFailsTheBuildWithItsMessage)
{
    claim.estimate(5, 2, 1000);
    QDir(claim.path()).mkdir(QStringLiteral("Audit.asr")); // a folder where the file goes
    // True means failure, so here it is the wanted result.
    EXPECT_TRUE(claim.build(false, false, true));
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].type, orv::MsgDlgType::Error);
}

// A table that cannot be read does not fail the build: the error is shown, build returns false and
// the version rows are saved. Only the write error in the test before this one gives true.
TEST_F(DataMine, ADamagedEstimateTableIsReportedAndTheVersionRowsSaved)
{
    claim.estimate(5, 2, 1000);
    claim.removeTable("Estimate.db");
    orv::test::writeFile(QDir(claim.path()).filePath(QStringLiteral("Estimate.db")), "not a table at all");
    EXPECT_FALSE(claim.build());
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_TRUE(messages->texts().first().startsWith(QStringLiteral("Build_DataMine_File - error calling GetDMValues :\n")));
    EXPECT_EQ(claim.asr().rows.size(), 1u);
}

// Follows one estimate through its coverage. The limit that counts is the applicable one of 600;
// against the actual limit of 1000 the 775 worked out below would not be cut.
TEST_F(DataMine, CoverageFiguresOfAnEstimate)
{
    claim.append("Coverage.db", {{"ActualLimit", 1000.0}, {"ApplicableLimit", 600.0},
                                 {"ApplicableDeductible", 100.0}});
    claim.estimate(5, 2, 1000, 0, 0, 900, 0, "E",
                   {{"ApplyCoverage", true}, {"Coverage", 1}, {"Salvage", 50.0}, {"RemovalProtection", 25.0}});
    orv::db::Table estimates(claim.path(), QStringLiteral("Estimate.db"));
    estimates.open();
    // The function gets no estimate id, only the open table, and this claim holds a single
    // estimate.
    const auto f = orv::audit::GetEstimateClaimFigures(estimates, claim.path());
    EXPECT_TRUE(f.coverageFound);
    EXPECT_DOUBLE_EQ(f.deductible, 100);
    // (900 - 50) - 100 + 25 = 775, over the limit of 600 by 175
    EXPECT_DOUBLE_EQ(f.payable, 600);
    EXPECT_DOUBLE_EQ(f.overLimit, 175);
    // The ACV comes back as stored, before the salvage of 50 is taken off.
    EXPECT_DOUBLE_EQ(f.acv, 900);
}

} // namespace

namespace {

// The position of each text of `wanted` in `all`, which must rise.
void expectInOrder(const QStringList &all, const QStringList &wanted)
{
    // Starts at -1 so that the first search begins at position 0. A missing text gives -1 as well,
    // which is not greater than -1, so a miss on the very first text is also caught.
    qsizetype last = -1;
    for (const QString &w : wanted) {
        // Searching from one past the last hit lets other texts stand in between, but a text
        // wanted twice must occur twice. After a miss the position stays where it was, so the
        // remaining texts are still checked.
        const qsizetype at = all.indexOf(w, last + 1);
        EXPECT_GT(at, last) << w.toStdString() << " missing or out of order";
        if (at > last)
            last = at;
    }
}

// One claim gives many sections something to report at once, so the test fixes the order in which
// they write. Sections added later may stand between the listed ones, but moving one of these
// breaks it.
TEST_F(DataMine, EverySectionWritesInItsPlace)
{
    // The trade tables get a folder of their own, which is handed to build as the first path. No
    // rows are added to them here.
    orv::test::TempDir costDb;
    orv::test::makeClaimTable(costDb.path(), "TRADES.DB", SchemaGroup::CostDb);
    orv::test::makeClaimTable(costDb.path(), "SUBTRADE.DB", SchemaGroup::CostDb);
    orv::test::makeClaimTable(claim.path(), "Addons.db");
    claim.append("Addons.db", {{"EstimateID", 5}, {"Description", "Permit"}, {"RCV", 100.0}});
    claim.append("Coverage.db", {{"ActualLimit", 100.0}, {"ApplicableLimit", 100.0}, {"ApplicableDeductible", 0.0}});
    claim.area(10, "Roof");
    {
        // The fields for roof and size are set by editing the stored row. The table is closed
        // again before build reads the claim.
        orv::db::Table areas(claim.path(), QStringLiteral("Areas.db"));
        areas.open();
        ASSERT_TRUE(areas.locate(QStringLiteral("UniqueTransaction"), {10}));
        // Measured in whole feet: the "even dimensions" row.
        orv::test::editRow(areas, {{"IsRoof", true}, {"Length", 12.0}, {"Width", 10.0}});
        areas.close();
    }
    claim.estimate(5, 2, 10000, 0, 0, 10000, 0, "Building",
                   {{"UseRate", true}, {"SalesTaxRate", 5.0}, {"O_RCV", 1500.0}, {"P_RCV", 1500.0},
                    {"ApplyCoverage", true}, {"Coverage", 1}});
    // This item serves several checks: 600 is the only amount over $500, the quantity of 10
    // differs from the database's 9, the material cost of 60 from its 50, and the item is not
    // recoverable.
    claim.item(5, 1, 10, 1, 600, "Tear off", {{"Waste", 2.0}, {"Quantity", 10.0}, {"UCMaterial", 60.0},
                                               {"DBUCMaterial", 50.0}, {"DBQuantity", 9.0}, {"Recoverable", false}});
    // Together with the next line this makes two scope 8 items, the Num_MinCharge of 2 checked at
    // the end.
    claim.item(5, 2, 10, 8, 200, "Minimum", {{"Trade", 1}});
    claim.item(5, 3, 10, 8, 200, "Minimum", {{"Trade", 1}});
    claim.item(5, 100001, 10, 2, 300, "Custom", {{"UOM", "LS"}, {"Quantity", 1.0}});
    claim.estimate(6, 9, 1000);
    claim.item(6, 200001, 10, 4, 125, "Lamp", {{"OrigUnique", 5}, {"Salvage", 5.0}});
    ASSERT_FALSE(claim.build(true, true, true, {costDb.path(), "", ""}));
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();

    // The closing evaluation line of the building estimate comes before the contents heading, so
    // one estimate type is finished before the next one starts.
    expectInOrder(claim.adt().column("Stat"),
                  {"Building Estimate Items", "Number of Database Repair Items", "Number of Cost Override Items",
                   "Number of Tear Out Repair Items", "Number of Minimum Charge Repair Items",
                   "Total Number of Lump Sum Repair Items", "Number of Custom Repair Items",
                   "Number of Add-On Repair Items", "Number of Scope 1 with no Scope 2 or 5 Repair Items",
                   "Was Sales Tax Applied To Repair Items", "Sales Tax Rate",
                   "Was Overhead and Profit Applied To Repair Items", "Amount of RCV Contractor Overhead",
                   "# Of Replaced Depreciable Repair Items with No Depreciation Applied",
                   "Number Of Non Recoverable Depreciation Repair Items",
                   "Number Of Quantity Overrides For Repair Items", "Number Of Repair Items That Exceed $500.00",
                   "Number Of Areas In the Repair Estimate", "Estimate Evaluation for the Building Estimate",
                   "Contents Estimate Items", "Number of Database Content Items",
                   "Was Sales Tax Applied To Content Items", "Estimate Evaluation for the Contents Estimate"});

    // The version row has no type, category or subcategory, and since toInt makes 0 of null it
    // appears here as "0:0/0".
    QStringList kinds; // "type:category/sub" of every score row
    for (const QVariantMap &r : claim.asr().rows)
        kinds << QStringLiteral("%1:%2/%3")
                     .arg(at(r, "EstType").toInt())
                     .arg(at(r, "CategoryID").toInt())
                     .arg(at(r, "SubCatID").toInt());
    // The order is that of the sections, not of the numbers: 8/2 comes before 8/1, and 14/0 and
    // 16/0 stand between rows of category 10. Each type ends with its total, category 99.
    expectInOrder(kinds, {"2:4/0",   "2:5/0",  "2:8/2",  "2:8/1",  "2:9/0",  "2:9/1",   "2:10/10", "2:14/0",
                          "2:10/12", "2:10/19", "2:16/0", "2:10/22", "2:10/18", "2:11/0", "2:12/1",  "2:13/0",
                          "2:13/1",  "2:13/2", "2:99/0", "9:19/0", "9:10/100", "9:17/6", "9:99/0"});
    const QVariantMap building = claim.ads().rows.at(0);
    EXPECT_EQ(at(building, "Num_MinCharge").toInt(), 2);
    EXPECT_EQ(at(building, "Num_Non_Depr_Scope_Items").toInt(), 1);
    EXPECT_EQ(at(building, "Num_Items_Exceed_500").toInt(), 1);
    // Only the lamp in the contents estimate has salvage, so the building row counts 0 and the
    // contents row 1.
    EXPECT_EQ(at(building, "NUM_SALVAGE_ITEMS").toInt(), 0);
    EXPECT_EQ(at(claim.ads().rows.at(1), "NUM_SALVAGE_ITEMS").toInt(), 1);
}

} // namespace
