/*
 * Checks the advisories that CheckFlood1stTime shows when an estimate on a flood claim is opened,
 * and what it changes after the answer. The function takes no arguments: it works from the shared
 * EstimateTable, the claim's policy type, its stored flags and the user preferences, so these must
 * be in place and the table on its row before the call. Building and A.P.S. estimates, types 2 and
 * 8, may get the excluded trades added, while contents, type 9, may get its sales tax overridden.
 * A replaced modal runner answers the window and records its text, and the tests then read the
 * tables and flags back.
 */
#include "settlement/AuditMsg_Form.h"
#include "settlement/FloodAdvisories.h"

#include "appcore/DocumentForms.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using orv::db::Table;
using TradeKey = std::pair<int, int>;

constexpr int kEstimateId = 700;

struct TradeRow {
    int trade;
    const char *name;
};
struct SubtradeRow {
    int trade, subtrade;
    const char *name;
};
constexpr TradeRow kTrades[] = {{1, "GENERAL CONDITIONS"}, {2, "CONTRACT CLEANING"}, {3, "MECHANICAL"}, {4, "FINISHES"},
                                {5, "EQUIPMENT"},          {6, "ELECTRICAL"},        {7, "FRAMING"}};
// Some rows are here to be passed over. Subtrade 7,1 is named CLEANING like 1,1 but belongs to
// another trade, and 6,2 repeats the name of 6,1 in lower case; neither is among the expected
// pairs.
constexpr SubtradeRow kSubtrades[] = {{1, 1, "CLEANING"}, {1, 2, "PERMITS"},  {2, 1, "WINDOWS"},     {2, 2, "FLOORS"},
                                      {3, 1, "H.V.A.C."}, {3, 2, "SERVICE CALL"}, {4, 1, "CARPET & PAD"}, {4, 2, "PAINT"},
                                      {5, 1, "KITCHEN"},  {5, 2, "LAUNDRY"},  {6, 1, "SERVICE CALL"}, {7, 1, "CLEANING"},
                                      {6, 2, "service call"}};
// Nine of the thirteen subtrades above. PERMITS, PAINT, the CLEANING under FRAMING and the
// lower-case "service call" stay out.
const std::set<TradeKey> kAllExcluded{{1, 1}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {4, 1}, {5, 1}, {5, 2}, {6, 1}};

// A claim with one estimate priced from a cost database that holds the flood-excluded
// trades; the advisory window is answered by the test and its showings recorded.
class FloodAdvisoriesTest : public ClaimFolderFixture {
public:
    QString dbFolder;
    std::unique_ptr<Table> estimates;
    bool answerApply = true;
    QStringList shown; // the text of each advisory shown
    QStringList applyCaptions;
    orv::controls::ModalRunner previousRunner;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        dbFolder = MakeDemoCostDatabase(root);
        // Replaces the demo trades with known ones, so the expected pairs don't depend on what the
        // demo database holds.
        fillCostTrades(true);
        DBRegistry = new TKVWDBRegistry(root, QString(), QString(), QString(), QString());
        ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("estimate.*")));
        ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("trades.*")));
        // UID 1 is the text expected for building and A.P.S. estimates, UID 10 the one for
        // contents. Different texts let a test tell which advisory came up.
        appendRow(root, QStringLiteral("Advisory.db"), {{"UID", 1}, {"Advisory", QStringLiteral("advisory one")}});
        appendRow(root, QStringLiteral("Advisory.db"), {{"UID", 10}, {"Advisory", QStringLiteral("advisory ten")}});
        setRow(claims.get(), {{"TypeOfPolicy", QStringLiteral("FLOOD - GENERAL")}});
        previousRunner = orv::controls::SetModalRunner([this](QDialog &d) {
            // The cast is to a reference, so any other dialog throws here instead of being
            // answered as if it were the advisory.
            auto &advisory = dynamic_cast<TFrm_AuditMessage &>(d);
            shown << advisory.DBWPRichText1->toPlainText();
            applyCaptions << advisory.BitBtn1->text();
            EXPECT_TRUE(advisory.BitBtn2->isHidden());
            EXPECT_EQ(advisory.BitBtn1->x(), advisory.BitBtn3->x());
            answerApply ? d.accept() : d.reject();
            return d.result();
        });
    }
    void TearDown() override
    {
        orv::controls::SetModalRunner(previousRunner);
        // Cleared before the table is destroyed, so the shared pointer never refers to a deleted
        // object.
        EstimateTable = nullptr;
        estimates.reset();
        delete DBRegistry;
        DBRegistry = nullptr;
        // Preferences are not part of the claim folder, so a false left by one case would switch
        // the advisory off in later tests.
        for (const char *key : {"FloodOAndP_Del", "FloodSalesTax"})
            DeleteUserPref(QLatin1String(key));
        ClaimFolderFixture::TearDown();
    }

    void fillCostTrades(bool withMechanical)
    {
        orv::db::emptyTable(dbFolder, QStringLiteral("TRADES.DB"));
        orv::db::emptyTable(dbFolder, QStringLiteral("SUBTRADE.DB"));
        // Without MECHANICAL, trade 3 loses its row in this table, but its two subtrade rows are
        // still written below. They must then be ignored for lack of a parent.
        for (const TradeRow &t : kTrades)
            if (withMechanical || t.trade != 3)
                appendRow(dbFolder, QStringLiteral("TRADES.DB"), {{"Trade", t.trade}, {"Name", QLatin1String(t.name)}});
        for (const SubtradeRow &s : kSubtrades)
            appendRow(dbFolder, QStringLiteral("SUBTRADE.DB"),
                      {{"Trade", s.trade}, {"Subtrade", s.subtrade}, {"Name", QLatin1String(s.name)}});
    }
    // Opens the estimate of `type` as the claim view does: the shared table on its row.
    void openEstimate(int type)
    {
        // The row is appended when no table object exists yet, so `type` counts on the first call
        // alone; a later call reopens the same estimate. Reset `estimates` and replace the files
        // to start with another type.
        if (!estimates) {
            appendRow(claimDir, QStringLiteral("Estimate.db"),
                      {{"UniqueTransaction", kEstimateId},
                       {"EstimateType", type},
                       {"DatabaseName", QString::fromUtf8(kDemoCostDbName)},
                       {"GMTName", QString::fromUtf8(kDemoGmtName)},
                       {"UserRCV_ST", 12.5}});
            estimates = std::make_unique<Table>(claimDir, QStringLiteral("Estimate.db"));
        }
        estimates->open();
        ASSERT_TRUE(estimates->findKey({kEstimateId}));
        EstimateTable = estimates.get();
    }
    // Reads through a table object of its own, and checks on the way that each row belongs to the
    // test's estimate. The result is a set, so the order of the rows doesn't matter.
    std::set<TradeKey> claimTrades() const
    {
        std::set<TradeKey> out;
        Table t(claimDir, QStringLiteral("Trades.db"));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            EXPECT_EQ(t.fieldByName(QStringLiteral("EstimateID"))->asInteger(), kEstimateId);
            out.emplace(t.fieldByName(QStringLiteral("Trade"))->asInteger(), t.fieldByName(QStringLiteral("Subtrade"))->asInteger());
        }
        return out;
    }
    // A claim that has stored no flag reads as true, meaning that the advisory is still to be
    // shown.
    static bool flag(const char *key) { return ReadExtraClaimFlag(QStringLiteral("Flood"), QLatin1String(key), true); }
};

// One row of the table below: the claim, estimate, flag, preferences and answer going in, then the
// window, table changes and flags expected out. For example, "contents, ignored" still shows
// advisory ten and ends with its flag false, but leaves the tax alone.
struct FloodCase {
    const char *name;
    bool flood;
    int type;
    const char *clearedFlag; // a claim flag already false, or null
    bool tradesPref, salesTaxPref;
    bool apply;
    QStringList expectShown;
    bool expectTrades;  // the excluded trades added
    bool expectNoTax;   // the sales tax overridden
    bool oAndPDel, oAndPDelAPS, contentsSalesTax; // the flags afterwards
};

TEST_F(FloodAdvisoriesTest, EachAdvisoryFollowsTheClaimTheEstimateKindTheFlagsThePreferencesAndTheAnswer)
{
    const QString one = QStringLiteral("advisory one"), ten = QStringLiteral("advisory ten");
    // The cases pair up to separate the conditions. A.P.S. has a flag of its own, so it still
    // shows after the building one was seen. Each preference governs its own kind: switching the
    // trades off leaves contents unaffected. An advisory that is switched off or doesn't apply
    // leaves its flag true, while either answer to one that was shown sets it to false.
    const FloodCase cases[] = {
        {"building, removed", true, 2, nullptr, true, true, true, {one}, true, false, false, true, true},
        {"building, ignored", true, 2, nullptr, true, true, false, {one}, false, false, false, true, true},
        {"A.P.S., removed", true, 8, nullptr, true, true, true, {one}, true, false, true, false, true},
        {"building, shown before", true, 2, "OAndPDel", true, true, true, {}, false, false, false, true, true},
        {"A.P.S. after the building one", true, 8, "OAndPDel", true, true, true, {one}, true, false, false, false, true},
        {"building, switched off", true, 2, nullptr, false, true, true, {}, false, false, true, true, true},
        {"building, not flood", false, 2, nullptr, true, true, true, {}, false, false, true, true, true},
        {"contents, removed", true, 9, nullptr, true, true, true, {ten}, false, true, true, true, false},
        {"contents, ignored", true, 9, nullptr, true, true, false, {ten}, false, false, true, true, false},
        {"contents, switched off", true, 9, nullptr, true, false, true, {}, false, false, true, true, true},
        {"contents, trades switched off", true, 9, nullptr, false, true, true, {ten}, false, true, true, true, false},
        {"contents, not flood", false, 9, nullptr, true, true, true, {}, false, false, true, true, true},
        {"contents, shown before", true, 9, "Contents_SalesTax", true, true, true, {}, false, false, true, true, false},
        {"A.L.E.", true, 10, nullptr, true, true, true, {}, false, false, true, true, true},
    };
    for (const FloodCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The table is released before its files are deleted, and its absence makes openEstimate
        // append a new row. Deleting ExtraClm.* as well returns the flags to true, so no case
        // inherits the previous one's state.
        estimates.reset();
        EstimateTable = nullptr;
        for (const char *mask : {"Estimate.*", "Trades.*", "ExtraClm.*"})
            ASSERT_TRUE(DeleteFilesByMask(claimDir, QLatin1String(mask)));
        ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("estimate.*")));
        ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("trades.*")));
        // The spelling differs from the "FLOOD - GENERAL" of SetUp on purpose of coverage: both
        // must count as flood, so neither case nor trailing text may matter.
        setRow(claims.get(), {{"TypeOfPolicy", c.flood ? QStringLiteral("Flood") : QStringLiteral("HOMEOWNERS")}});
        if (c.clearedFlag)
            WriteExtraClaimFlag(QStringLiteral("Flood"), QLatin1String(c.clearedFlag), false);
        // Both are written for each case, including the true ones, because the previous case may
        // have left false.
        WriteUserPrefBool(QStringLiteral("FloodOAndP_Del"), c.tradesPref);
        WriteUserPrefBool(QStringLiteral("FloodSalesTax"), c.salesTaxPref);
        answerApply = c.apply;
        shown.clear();
        openEstimate(c.type);

        CheckFlood1stTime();

        EXPECT_EQ(shown, c.expectShown);
        EXPECT_EQ(claimTrades(), c.expectTrades ? kAllExcluded : std::set<TradeKey>{});
        // Rereads the row, so the checks see what is stored in the table.
        estimates->refresh();
        EXPECT_EQ(estimates->fieldByName(QStringLiteral("ORST"))->asBoolean(), c.expectNoTax);
        // The estimate starts with 12.5, a value other than zero, so an override that sets the tax
        // to 0 can be told from one that never happened.
        EXPECT_DOUBLE_EQ(estimates->fieldByName(QStringLiteral("UserRCV_ST"))->asFloat(), c.expectNoTax ? 0.0 : 12.5);
        EXPECT_EQ(estimates->fieldByName(QStringLiteral("WhyORSalesTax"))->asString(),
                  c.expectNoTax ? QLatin1String(kFloodSalesTaxReason) : QString());
        EXPECT_EQ(flag("OAndPDel"), c.oAndPDel);
        EXPECT_EQ(flag("OAndPDelAPS"), c.oAndPDelAPS);
        EXPECT_EQ(flag("Contents_SalesTax"), c.contentsSalesTax);
    }
}

TEST_F(FloodAdvisoriesTest, TheSecondOpeningShowsNothing)
{
    for (const bool apply : {true, false}) {
        SCOPED_TRACE(apply);
        // The first pass has cleared the flag, so it is set again to let the second answer be
        // tried on the same estimate.
        WriteExtraClaimFlag(QStringLiteral("Flood"), QStringLiteral("OAndPDel"), true);
        answerApply = apply;
        shown.clear();
        openEstimate(2);
        CheckFlood1stTime();
        // Applying and ignoring both clear the flag, so the second call must find nothing to show.
        CheckFlood1stTime();
        EXPECT_EQ(shown.size(), 1);
    }
}

TEST_F(FloodAdvisoriesTest, AnExistingTradeRowIsKeptAndOnlyMissingPairsAreAdded)
{
    // This pair is one of the excluded ones, but entered with an amount and not excluded, so
    // overwriting it would be noticed.
    appendRow(claimDir, QStringLiteral("Trades.db"),
              {{"EstimateID", kEstimateId}, {"Trade", 3}, {"Subtrade", 1}, {"RCV", 250.0}, {"IsExcluded", false}});
    openEstimate(2);
    CheckFlood1stTime();
    EXPECT_EQ(claimTrades(), kAllExcluded);
    Table t(claimDir, QStringLiteral("Trades.db"));
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        const bool kept = t.fieldByName(QStringLiteral("Trade"))->asInteger() == 3 &&
                          t.fieldByName(QStringLiteral("Subtrade"))->asInteger() == 1;
        // Expects the old row unexcluded with its 250 and the added ones excluded with zeros. A
        // second row for 3,1 would fail here too, since it would be held to the old row's values.
        EXPECT_EQ(t.fieldByName(QStringLiteral("IsExcluded"))->asBoolean(), !kept);
        EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("RCV"))->asFloat(), kept ? 250.0 : 0.0);
        if (!kept) {
            for (const char *zero : {"Recoverable", "Nonrecoverable", "ACV", "MinChargeAdj"})
                EXPECT_DOUBLE_EQ(t.fieldByName(QLatin1String(zero))->asFloat(), 0.0);
            EXPECT_FALSE(t.fieldByName(QStringLiteral("ApplyMinCharge"))->asBoolean());
        }
    }
}

TEST_F(FloodAdvisoriesTest, ACostDatabaseWithoutOneTradeStillGetsTheOthers)
{
    fillCostTrades(false);
    openEstimate(2);
    CheckFlood1stTime();
    std::set<TradeKey> expected = kAllExcluded;
    // The two MECHANICAL pairs drop out and the other seven remain: a trade that isn't found is
    // skipped and doesn't end the work.
    expected.erase({3, 1});
    expected.erase({3, 2});
    EXPECT_EQ(claimTrades(), expected);
}

TEST_F(FloodAdvisoriesTest, AnEstimateWhoseCostDatabaseIsGoneShowsNoAdvisory)
{
    openEstimate(9);
    estimates->edit();
    // Contents need no trades from the cost database, yet a name that can't be found still stops
    // the advisory. The flag stays true because nothing was shown.
    estimates->fieldByName(QStringLiteral("DatabaseName"))->setAsString(QStringLiteral("No Such Database"));
    estimates->post();
    CheckFlood1stTime();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(flag("Contents_SalesTax"));
}

TEST_F(FloodAdvisoriesTest, AFailedTableOperationLeavesTheFlagSetSoTheAdvisoryShowsAgain)
{
    // The claim's trade table held exclusively elsewhere: the trades cannot be added.
    {
        // The exclusive hold lasts to the end of this block, where the destructor releases the
        // file for the second half.
        Table holder(claimDir, QStringLiteral("Trades.db"));
        holder.setExclusive(true);
        holder.open();
        openEstimate(2);
        EXPECT_ANY_THROW(CheckFlood1stTime());
        // The flag may be cleared only once the table work has succeeded; clearing it earlier
        // would lose the advisory after a failure.
        EXPECT_TRUE(flag("OAndPDel"));
    }
    // The estimate cannot be edited: its sales tax stays.
    estimates.reset();
    ASSERT_TRUE(DeleteFilesByMask(claimDir, QStringLiteral("Estimate.*")));
    ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("estimate.*")));
    openEstimate(9);
    // Read-only can be set only while the table is closed, and reopening loses the position, so
    // the estimate has to be found again before the call.
    estimates->close();
    estimates->setReadOnly(true);
    estimates->open();
    ASSERT_TRUE(estimates->findKey({kEstimateId}));
    EXPECT_ANY_THROW(CheckFlood1stTime());
    EXPECT_TRUE(flag("Contents_SalesTax"));
    EXPECT_FALSE(estimates->fieldByName(QStringLiteral("ORST"))->asBoolean());
}

TEST_F(FloodAdvisoriesTest, TheClaimViewHookIsRegistered)
{
    // Registration changes services shared by the whole program, so the earlier set is kept and
    // put back at the end.
    const ClaimViewServices before = GetClaimViewServices();
    RegisterSettlementServices();
    EXPECT_EQ(GetClaimViewServices().checkFlood1stTime, &CheckFlood1stTime);
    SetClaimViewServices(before);
}

} // namespace
