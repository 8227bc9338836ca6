/*
 * Checks how a claim's logged actions become its state: open or closed, which estimate types can
 * still be created and which are locked. The first tests pass action codes straight to
 * ReplayHistoryActions and touch no log. The later ones build a TKVWHistory on the fixture's claim
 * folder, then read History.db and Claims.db through separate tables to see what was really
 * stored. Constructing a history seeds an empty log, so the claim and estimate rows a test needs
 * must be in place before that.
 */
#include "claims/ClaimHistory.h"
#include "claims/tests/ClaimFolderFixture.h"

#include "platform/db/Table.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// ---- the replay ----

struct ReplayCase {
    const char *name;
    std::vector<int> actions;
    int status;
    std::array<bool, 4> canCreate; // building, A.P.S., contents, A.L.E.
    // Same type order as canCreate. The two sets are independent: after {0, 1} building can't be
    // created again, yet it isn't locked.
    std::array<bool, 4> locked;
};

constexpr std::array<bool, 4> kAll{true, true, true, true};
constexpr std::array<bool, 4> kNone{false, false, false, false};

TEST(ClaimHistoryReplay, ActionSequencesGiveTheClaimStateAndFlags)
{
    // A close (5) locks building, A.P.S. and contents even when they have no estimate, but leaves
    // A.L.E. unlocked. In {0, 1, 10, 5, 6} the close sets those three locks and 6 lifts the
    // building one alone, which leaves {false, true, true, false}. A second close gives csReClosed
    // with or without a supplement between. Code 129 replays as 1, but 99 must not be cut down to
    // a known code such as 3.
    const ReplayCase cases[] = {
        {"empty log", {}, csOpen, kAll, kNone},
        {"claim created", {0}, csOpen, kAll, kNone},
        {"building estimate", {0, 1}, csOpen, {false, true, true, true}, kNone},
        {"every estimate", {0, 1, 2, 3, 4}, csOpen, kNone, kNone},
        {"locked and closed", {0, 1, 10, 5}, csClosed, {false, true, true, true}, {true, true, true, false}},
        {"supplement after close", {0, 1, 10, 5, 6}, csReOpened, {false, true, true, true}, {false, true, true, false}},
        {"closed again", {0, 1, 10, 5, 6, 5}, csReClosed, {false, true, true, true}, {true, true, true, false}},
        {"two closes", {0, 5, 5}, csReClosed, kAll, {true, true, true, false}},
        {"supplement closed alone", {0, 21}, csOpen, kAll, {true, false, false, false}},
        {"A.P.S. locked", {0, 2, 11}, csOpen, {true, false, true, true}, {false, true, false, false}},
        {"contents rows", {0, 3, 16}, csOpen, {true, true, false, true}, {false, false, true, false}},
        {"contents supplement locked", {0, 8, 20}, csReOpened, {true, true, false, true}, {false, false, true, false}},
        {"A.L.E. never locked", {0, 4, 13, 17, 5}, csClosed, {true, true, true, false}, {true, true, true, false}},
        {"A.L.E. supplement", {0, 9}, csReOpened, {true, true, true, false}, kNone},
        {"claim created again starts over", {0, 1, 10, 5, 0}, csOpen, kAll, kNone},
        {"high bits ignored", {0, 128 + 1}, csOpen, {false, true, true, true}, kNone},
        {"unknown codes change nothing", {0, 24, 99}, csOpen, kAll, kNone},
    };
    // Estimate types in the order of the flag arrays, so index 0 is building and index 3 is A.L.E.
    const int types[] = {2, 8, 9, 10};
    for (const ReplayCase &c : cases) {
        const ClaimHistoryState state = ReplayHistoryActions(c.actions);
        EXPECT_EQ(state.status, c.status) << c.name;
        // A re-opened claim counts as open, although a close may stand earlier in its log.
        EXPECT_EQ(state.isClosed(), c.status == csClosed || c.status == csReClosed) << c.name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(state.CanCreateEstimate(types[i]), c.canCreate[i]) << c.name << " type " << types[i];
            EXPECT_EQ(state.IsEstimateLocked(types[i]), c.locked[i]) << c.name << " type " << types[i];
        }
    }
}

TEST(ClaimHistoryReplay, UntrackedTypesAreNeitherCreatableNorLocked)
{
    // The close sets locks on tracked types, so the false results below show that other types pick
    // up neither a lock nor a default of creatable.
    const ClaimHistoryState state = ReplayHistoryActions({0, 5});
    for (const int type : {1000, 0, 1, 3})
        EXPECT_FALSE(state.CanCreateEstimate(type) || state.IsEstimateLocked(type)) << type;
}

TEST(ClaimHistoryReplay, ActionTextsAreTheStoredOnes)
{
    EXPECT_EQ(HistoryActionText(0), "Claim Created");
    EXPECT_EQ(HistoryActionText(5), "Claim Closed");
    EXPECT_EQ(HistoryActionText(9), "ALE Supplement Created");
    EXPECT_EQ(HistoryActionText(13), "ALE Estimate Locked");
    EXPECT_EQ(HistoryActionText(23), "Contents Supplement Closed");
    // Code 23 is the last one with a text; a code past either end gives an empty string.
    EXPECT_EQ(HistoryActionText(24), "");
    EXPECT_EQ(HistoryActionText(-1), "");
}

// ---- the log of a claim ----

class ClaimHistoryLog : public ClaimFolderFixture {
public:
    struct Row {
        QDateTime stamp;
        int action;
        QString text;
    };
    // Reads through a table of its own, so it returns the rows stored in History.db, in table
    // order, and not what a live history object holds in memory.
    std::vector<Row> logRows() const
    {
        std::vector<Row> rows;
        orv::db::Table log(claimDir, QStringLiteral("History.db"));
        log.open();
        for (log.first(); !log.eof(); log.next())
            rows.push_back({log.fieldByName("HStamp")->asDateTime(), log.fieldByName("HAction")->asInteger(),
                             log.fieldByName("HDescription")->asString()});
        return rows;
    }
    QVariant claimRow(const char *field) const
    {
        orv::db::Table t(root, QStringLiteral("Claims.db"));
        t.open();
        // No locate is needed because the fixture's Claims.db has one row. A separate table sees
        // posted values only, which the edit test relies on.
        return t.fieldByName(QLatin1String(field))->value();
    }
};

TEST_F(ClaimHistoryLog, AnEmptyLogIsSeededFromTheClaimAndItsEstimates)
{
    ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("estimate.*")));
    appendRow(claimDir, QStringLiteral("Estimate.db"),
              {{"UniqueTransaction", 1001}, {"EstimateType", 2}, {"DateOfEstimate", kReceived.addDays(2)}});
    appendRow(claimDir, QStringLiteral("Estimate.db"),
              {{"UniqueTransaction", 1002}, {"EstimateType", 1000}, {"DateOfEstimate", kReceived}});
    // Dated before the claim was received: logged at the claim's moment.
    appendRow(claimDir, QStringLiteral("Estimate.db"),
              {{"UniqueTransaction", 1003}, {"EstimateType", 10}, {"DateOfEstimate", kReceived.addDays(-9)}});

    // The constructor does the seeding. Type 2 becomes action 1 and type 10 becomes action 4,
    // while type 1000 is not tracked and logs nothing, so three estimates and the claim give three
    // rows.
    TKVWHistory history(claimDir);
    const std::vector<Row> rows = logRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].action, 0);
    EXPECT_EQ(rows[0].text, "Claim Created");
    EXPECT_EQ(rows[0].stamp.date(), kReceived);
    // DReceived is a date without a time, but the seeded stamp must carry one.
    EXPECT_NE(rows[0].stamp.time(), QTime(0, 0));
    EXPECT_EQ(rows[1].action, 1);
    EXPECT_EQ(rows[1].stamp.date(), kReceived.addDays(2));
    EXPECT_EQ(rows[2].action, 4);
    // Nine days before receipt would put the estimate ahead of "Claim Created", and replaying a
    // creation starts the state over.
    EXPECT_EQ(rows[2].stamp, rows[0].stamp);

    EXPECT_FALSE(history.CanCreateEstimate(2));
    EXPECT_FALSE(history.CanCreateEstimate(10));
    EXPECT_TRUE(history.CanCreateEstimate(8));
    EXPECT_EQ(claimRow("ClaimStatus").toInt(), csOpen);
    EXPECT_FALSE(claimRow("ClaimIsClosed").toBool());

    // Opened again, the log is read, not seeded a second time.
    TKVWHistory again(claimDir);
    EXPECT_EQ(logRows().size(), 3u);
}

TEST_F(ClaimHistoryLog, AnEmptyReceivedDateCountsFromTheZeroDate)
{
    setRow(claims.get(), {{"DReceived", QVariant()}});
    // The claim folder keeps its own copy of the row, so it has to be refreshed after the date is
    // cleared and before the history is built.
    CopyClaimRowToClaimDir();
    TKVWHistory history(claimDir);
    const std::vector<Row> rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    // Day zero of the Delphi TDateTime calendar. No estimate table was copied here, so the claim's
    // row is the only one.
    EXPECT_EQ(rows[0].stamp.date(), QDate(1899, 12, 30));
}

TEST_F(ClaimHistoryLog, ActionsAreLoggedReplayedAndWrittenToTheClaimRow)
{
    // Set before any action is added, because each logged row below is expected to carry these
    // numbers in MajorVer, MinorVer and SP.
    SetHistoryProgramVersion(2, 6, 3);
    {
        // The scope ends this history before the log is opened below, so the later checks rest on
        // stored rows alone.
        TKVWHistory history(claimDir);
        history.AddAction(haBuildingEstimateCreated);
        history.AddAction(haBuildingEstimateLocked);
        history.AddAction(haClaimClosed);
        EXPECT_TRUE(history.IsEstimateLocked(2));
        EXPECT_FALSE(history.CanCreateEstimate(2));
        EXPECT_EQ(claimRow("ClaimStatus").toInt(), csClosed);
        EXPECT_TRUE(claimRow("ClaimIsClosed").toBool());
        EXPECT_EQ(claims->fieldByName("ClaimStatus")->asInteger(), csClosed); // the shared table shows it
    }
    orv::db::Table log(claimDir, QStringLiteral("History.db"));
    log.open();
    log.last();
    EXPECT_EQ(log.fieldByName("HDescription")->asString(), "Claim Closed");
    EXPECT_EQ(log.fieldByName("HDate")->asDateTime(), log.fieldByName("HStamp")->asDateTime());
    EXPECT_EQ(log.fieldByName("MajorVer")->asInteger(), 2);
    EXPECT_EQ(log.fieldByName("MinorVer")->asInteger(), 6);
    EXPECT_EQ(log.fieldByName("SP")->asInteger(), 3);
    log.close();

    // A new object replays the stored log; a supplement re-opens the claim.
    TKVWHistory reopened(claimDir);
    // The building lock can only come from the stored log here, since this object has added no
    // action yet.
    EXPECT_TRUE(reopened.IsEstimateLocked(2));
    reopened.AddAction(haBuildingSupplementCreated);
    EXPECT_FALSE(reopened.IsEstimateLocked(2));
    EXPECT_EQ(claimRow("ClaimStatus").toInt(), csReOpened);
    EXPECT_FALSE(claimRow("ClaimIsClosed").toBool());
}

TEST_F(ClaimHistoryLog, AClaimRowBeingEditedTakesTheStateIntoItsEdit)
{
    // Built before the edit starts, so that the seeding is finished and the close is the only
    // change that falls inside the edit.
    TKVWHistory history(claimDir);
    claims->edit();
    history.AddAction(haClaimClosed);
    EXPECT_EQ(claims->fieldByName("ClaimStatus")->asInteger(), csClosed);
    // claimRow opens its own table and so still sees the old status. Cancelling the edit instead
    // of posting it would lose the new state.
    EXPECT_NE(claimRow("ClaimStatus").toInt(), csClosed); // stored only with the edit
    claims->post();
    EXPECT_EQ(claimRow("ClaimStatus").toInt(), csClosed);
}

TEST_F(ClaimHistoryLog, ReplacingTheOpenClaimsHistoryFreesTheOldOne)
{
    ReplaceClaimHistory(claimDir);
    ASSERT_NE(ClaimHistory, nullptr);
    ClaimHistory->AddAction(haAPSEstimateCreated);
    ReplaceClaimHistory(claimDir);
    // The A.P.S. estimate was added through the previous object; the replacement knows of it
    // because it replays the same folder's log.
    EXPECT_FALSE(ClaimHistory->CanCreateEstimate(8));
    // The fixture's TearDown frees once more after this, so freeing must also work when there is
    // no current history.
    FreeClaimHistory();
    EXPECT_EQ(ClaimHistory, nullptr);
}

} // namespace
