/*
 * Tests the transfer of a desktop claim to the handheld's tables, and the dialog and drag rules
 * that lead to it. The transfer tests build a desktop claim as table rows, install an answer for
 * the dialogs in onDialog, call SendClaimsToHandheld and then read the handheld tables back. The
 * current desktop claim, the CEIO tables and LastIDs are shared state, so a second send within a
 * test meets what the first one left. The later tests drive the options dialog alone, and then the
 * drag and drop handlers with the drag loop replaced by a lambda.
 */
#include "handheld/tests/HandheldClaimsFixture.h"

#include "claims/ClaimDialogs.h"

#include <QCalendarWidget>
#include <QLineEdit>

#include <array>

using namespace orv::handheldtest;

namespace {

// Adds one ready-made desktop claim to the fixture. A test calls startClaimManagement first, then
// makeClaim, and sets onDialog before each send that should go through.
class ClaimsToHandheldTest : public HandheldClaimsFixture {
protected:
    // Folder of the claim's own tables, kept so that a test can add further rows after makeClaim,
    // such as a second estimate of the same kind.
    QString claimDir;

    // Desktop claim 7 in "Mine": a building estimate (id 50) in the demonstration database
    // with an area of three sections and two line items (a database item at its database
    // price and a custom item), and an A.P.S. estimate (id 60) without areas.
    void makeClaim(const QVariant &dateOfLoss = QDate(2024, 3, 4), const char *database = kDemoCostDbName)
    {
        // An invalid QVariant passed as dateOfLoss produces a claim without a date, which makes
        // the send ask for one.
        claimDir = addDesktopClaim(7, 1, {{"DateOfLoss", dateOfLoss}, {"LCity", QStringLiteral("Atlanta")}});
        add(claimDir, "Estimate.db", {{"UniqueTransaction", 50},
                                      {"EstimateType", 2},
                                      {"Description", QStringLiteral("Main house")},
                                      {"DatabaseName", QLatin1String(database)},
                                      {"GMTName", QLatin1String(kDemoGmtName)},
                                      {"LFBasis", QStringLiteral("303 (ATLANTA, GA)")},
                                      {"LFMaterial", 110.0},
                                      {"DateOfEstimate", QDate(2024, 3, 5)}});
        // This estimate has no DateOfEstimate, unlike the building estimate; the test of the
        // default date relies on that.
        add(claimDir, "Estimate.db", {{"UniqueTransaction", 60}, {"EstimateType", 8}, {"Description", QStringLiteral("Pool")}});
        add(claimDir, "Areas.db", {{"UniqueTransaction", 500}, {"EstimateID", 50}, {"Description", QStringLiteral("Kitchen")},
                                   {"IsElevation", true}, {"OrderID", 4}});
        // The sections carry OrderID 20, 19 and 18, falling and not starting at 1, so a plain copy
        // of the desktop numbers cannot pass the check for 1, 2, 3 on the handheld.
        for (int s = 0; s < 3; ++s)
            add(claimDir, "Roofs.db", {{"Sequence", 900 + s}, {"Area", 500}, {"OrderID", 20 - s}, {"M1", 10.0 + s}});
        // The unit costs equal the DBUC costs (0.62 and 0.02, in total 0.64), which marks the item
        // as still having its database price.
        add(claimDir, "Repairs.db", {{"Estimate", 50}, {"Area", 500}, {"Unique", 1001}, {"Scope", 2}, {"Trade", 3}, {"SubTrade", 7},
                                     {"UCTotal", 0.64}, {"UCMaterial", 0.62}, {"UCEquipment", 0.02}, {"DBUCMaterial", 0.62},
                                     {"DBUCEquipment", 0.02}, {"Quantity", 12.0}});
        // A custom item has no DBUC costs and no trade, so its price of 9.5 has to travel with the
        // row.
        add(claimDir, "Repairs.db", {{"Estimate", 50}, {"Area", 500}, {"Unique", 100001}, {"Scope", 0}, {"UCTotal", 9.5},
                                     {"UCLabor", 9.5}, {"Name", QStringLiteral("Own item")}});
        // The send works on the current desktop claim, so the fixture ends positioned on the one
        // it has just built.
        goToClaim(7);
    }
};

} // namespace

// Follows one new claim through all the handheld tables and on to the device. Desktop keys (claim
// 7, estimate 50, area 500) must be replaced by the handheld's own running numbers, with the child
// rows pointing at the new ones.
TEST_F(ClaimsToHandheldTest, ANewClaimGoesToTheInboxWithItsEstimatesInTheHandheldsNumbering)
{
    startClaimManagement({claimRow(3, -600, QStringLiteral("Ames"))});
    // Lists the demonstration database under id 2 before the send; the trade codes checked below
    // are built from that id.
    ASSERT_TRUE(WriteHandheldTable(HandheldWorkFolder(), DBNamesTable(), {{QLatin1String(kDemoCostDbName), 2, 1}}, {}));
    makeClaim();
    // The existing row with CLAIMID 3 sets the starting point, so the new claim must become 4.
    ASSERT_EQ(MainPDAHook->LastIDs.Claim, 3);
    // The second argument of syncAnswer holds the kinds whose boxes are cleared: 2 for the
    // building estimate, 8 for A.P.S. and 0 for the loss information.
    onDialog = syncAnswer([](TsyncDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Synchronize Options"));
        // A claim new to the handheld always takes its row.
        EXPECT_TRUE(d.ckLossInfo->isChecked());
        EXPECT_FALSE(d.ckLossInfo->isEnabled());
        EXPECT_TRUE(d.ckBuildingEst->isChecked() && d.ckBuildingEst->isEnabled());
        EXPECT_TRUE(d.ckAPSEst->isChecked() && d.ckAPSEst->isEnabled());
        // The claim has no contents estimate, so that box can be neither ticked nor enabled.
        EXPECT_FALSE(d.ckContentsEst->isChecked() || d.ckContentsEst->isEnabled());
    }, {8});
    MainPDAHook->SendClaimsToHandheld();
    EXPECT_EQ(dialogsShown, QStringList{QStringLiteral("syncDialog")});
    EXPECT_TRUE(rec->texts().isEmpty()) << joined().toStdString();

    const auto hhClaims = handheldRows(CEIO->tblCBClaims);
    ASSERT_EQ(hhClaims.size(), 2u);
    const auto &c = hhClaims[1];
    EXPECT_EQ(c.at("CLAIMID").toInt(), 4);
    // A claim new to the handheld lands in box -200, its Inbox.
    EXPECT_EQ(c.at("BOXID").toInt(), -200);
    // KVACLAIM holds the desktop claim number. It is the link by which a later send finds this row
    // again.
    EXPECT_EQ(c.at("KVACLAIM").toInt(), 7);
    EXPECT_EQ(c.at("USERID").toInt(), 1);
    EXPECT_EQ(c.at("LDATE").toString(), QStringLiteral("03/04/2024"));
    EXPECT_EQ(c.at("LCITY").toString(), QStringLiteral("Atlanta"));
    EXPECT_EQ(c.at("PLASTNM").toString(), QStringLiteral("Desk7"));

    const auto estimates = handheldRows(CEIO->tblCBEstimates);
    ASSERT_EQ(estimates.size(), 1u); // the A.P.S. box was cleared
    EXPECT_EQ(estimates[0].at("ID").toInt(), 1);
    EXPECT_EQ(estimates[0].at("CLAIMID").toInt(), 4);
    EXPECT_EQ(estimates[0].at("TYPE").toInt(), 2);
    EXPECT_EQ(estimates[0].at("DESCR").toString(), QStringLiteral("Main house"));
    // State and zip prefix are both taken out of the LFBasis text "303 (ATLANTA, GA)".
    EXPECT_EQ(estimates[0].at("LOCSTATE").toString(), QStringLiteral("GA"));
    EXPECT_EQ(estimates[0].at("LOCZIP3").toString(), QStringLiteral("303"));
    EXPECT_EQ(estimates[0].at("EDATE").toString(), QStringLiteral("03/05/2024"));

    const auto areas = handheldRows(CEIO->tblCBAreas);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].at("ESTID").toInt(), 1);
    EXPECT_TRUE(areas[0].at("ISROOF").toBool()); // an elevation
    const auto sections = handheldRows(CEIO->tblCBRoofs);
    ASSERT_EQ(sections.size(), 3u);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(sections[size_t(s)].at("ORDERID").toInt(), s + 1);
        // Sections refer to the handheld id of their area, not to the desktop's 500.
        EXPECT_EQ(sections[size_t(s)].at("AREA").toInt(), areas[0].at("ID").toInt());
        EXPECT_EQ(sections[size_t(s)].at("CLAIMID").toInt(), 4);
    }
    const auto lines = handheldRows(CEIO->tblCBRepairTrx);
    ASSERT_EQ(lines.size(), 2u);
    const int dbId = 2;
    const auto dbLine = rowWith(lines, "UNIQUE", 1001);
    EXPECT_EQ(dbLine.at("UCTOTAL").toDouble(), 0.0); // priced by the handheld
    // The code combines the database id with the trade number, so trade 3 of database 2 differs
    // from trade 3 of an unlisted database, which is stored as plain 3.
    EXPECT_EQ(qint64(dbLine.at("TRADE").toDouble()), TMainPDAHook::EncodeHandheldTrade(dbId, 3));
    EXPECT_EQ(qint64(dbLine.at("SUBTRADE").toDouble()), TMainPDAHook::EncodeHandheldSubTrade(dbId, 3, 7));
    EXPECT_DOUBLE_EQ(rowWith(lines, "UNIQUE", 100001).at("UCTOTAL").toDouble(), 9.5);
    // Last numbers given out: claim 4, then one estimate, one area, three sections and two line
    // items, each of these counted from 1.
    EXPECT_EQ(MainPDAHook->LastIDs, (HandheldLastIDs{4, 1, 1, 3, 2}));

    // "Done" takes the tables to the device, where the independent reader finds them.
    CEIO->btnTransferDone->click();
    EXPECT_TRUE(rec->texts().isEmpty()) << joined().toStdString();
    const QJsonArray onDevice = xbaseRecords(deviceData() + QStringLiteral("CB_RepairTrx.dbf"));
    EXPECT_EQ(onDevice.size(), 2);
    EXPECT_EQ(xbaseRecords(deviceData() + QStringLiteral("CB_Roofs.dbf")).size(), 3);
    // Two claims reach the device: the one that was already there and the new one.
    EXPECT_EQ(xbaseRecords(deviceData() + QStringLiteral("CB_Claims.dbf")).size(), 2);
}

// Sends the same claim three times. The claim row keeps its CLAIMID, while the estimate is removed
// with its children and written again under a fresh id.
TEST_F(ClaimsToHandheldTest, AClaimSentAgainIsUpdatedInPlaceAndItsEstimateReplacedWhole)
{
    startClaimManagement();
    // This database name appears in no list, which leads to the id 0 case below.
    makeClaim(QDate(2024, 3, 4), "Not Listed Anywhere");
    // The list of databases is written when the work folder lacks it.
    QFile::remove(DBNamesTable().tablePath(HandheldWorkFolder()));
    onDialog = syncAnswer({}, {8});
    MainPDAHook->SendClaimsToHandheld();
    EXPECT_EQ(xbaseRecords(DBNamesTable().tablePath(HandheldWorkFolder())).size(), 2);
    // A database the handheld does not list gives id 0 in the codes.
    EXPECT_EQ(rowWith(handheldRows(CEIO->tblCBRepairTrx), "UNIQUE", 1001).at("TRADE").toInt(), 3);
    // Drawer moves on the handheld stay; the row is rewritten.
    CEIO->tblCBClaims->first();
    CEIO->tblCBClaims->edit();
    CEIO->tblCBClaims->fieldByName(QStringLiteral("BOXID"))->setAsInteger(-600);
    CEIO->tblCBClaims->fieldByName(QStringLiteral("LCITY"))->setAsString(QStringLiteral("Elsewhere"));
    CEIO->tblCBClaims->post();

    // The claim now has a handheld row, so its loss information has become optional and the box
    // can be cleared.
    onDialog = syncAnswer([](TsyncDialog &d) { EXPECT_TRUE(d.ckLossInfo->isEnabled()); }, {8});
    MainPDAHook->SendClaimsToHandheld();
    const auto hhClaims = handheldRows(CEIO->tblCBClaims);
    ASSERT_EQ(hhClaims.size(), 1u);
    EXPECT_EQ(hhClaims[0].at("CLAIMID").toInt(), 1);
    EXPECT_EQ(hhClaims[0].at("BOXID").toInt(), -600);
    EXPECT_EQ(hhClaims[0].at("LCITY").toString(), QStringLiteral("Atlanta"));
    const auto estimates = handheldRows(CEIO->tblCBEstimates);
    ASSERT_EQ(estimates.size(), 1u);
    // The replacement takes the next number, 2, instead of reusing 1.
    EXPECT_EQ(estimates[0].at("ID").toInt(), 2);
    // The counts equal those of a single send. Had the old children stayed, there would be 2
    // areas, 6 sections and 4 line items.
    EXPECT_EQ(handheldRows(CEIO->tblCBAreas).size(), 1u);
    EXPECT_EQ(handheldRows(CEIO->tblCBRoofs).size(), 3u);
    EXPECT_EQ(handheldRows(CEIO->tblCBRepairTrx).size(), 2u);
    EXPECT_EQ(handheldRows(CEIO->tblCBAreas)[0].at("ESTID").toInt(), 2);

    // Without the loss information only the estimate goes.
    onDialog = syncAnswer({}, {0, 8});
    CEIO->tblCBClaims->first();
    CEIO->tblCBClaims->edit();
    CEIO->tblCBClaims->fieldByName(QStringLiteral("LCITY"))->setAsString(QStringLiteral("Kept"));
    CEIO->tblCBClaims->post();
    MainPDAHook->SendClaimsToHandheld();
    EXPECT_EQ(handheldRows(CEIO->tblCBClaims)[0].at("LCITY").toString(), QStringLiteral("Kept"));
    EXPECT_EQ(handheldRows(CEIO->tblCBEstimates)[0].at("ID").toInt(), 3);
}

// With two desktop estimates of one kind there is no single one to send, so the handheld keeps
// what it has for that kind while the other kinds are still handled.
TEST_F(ClaimsToHandheldTest, TheHandheldsEstimateStaysWhenTheDesktopHasNoSingleEstimateOfTheKind)
{
    startClaimManagement();
    makeClaim();
    onDialog = syncAnswer({});
    MainPDAHook->SendClaimsToHandheld();
    ASSERT_EQ(handheldRows(CEIO->tblCBEstimates).size(), 2u);
    // A second A.P.S. estimate on the desktop: the handheld's one is neither replaced nor lost.
    add(claimDir, "Estimate.db", {{"UniqueTransaction", 61}, {"EstimateType", 8}, {"Description", QStringLiteral("Pool 2")}});
    onDialog = syncAnswer({});
    MainPDAHook->SendClaimsToHandheld();
    const auto estimates = handheldRows(CEIO->tblCBEstimates);
    ASSERT_EQ(estimates.size(), 2u);
    // Keyed by estimate type, because the replaced building estimate may now stand after the
    // A.P.S. one. With two rows in total, both lookups succeed only if there is one row of each
    // kind.
    std::map<int, QString> byKind;
    for (const auto &e : estimates)
        byKind[e.at("TYPE").toInt()] = e.at("DESCR").toString();
    EXPECT_EQ(byKind[8], QStringLiteral("Pool"));
    EXPECT_EQ(byKind[2], QStringLiteral("Main house"));
}

// The date picker opens after the options dialog is accepted and before anything is written, so
// cancelling it leaves both sides untouched.
TEST_F(ClaimsToHandheldTest, AMissingDateOfLossIsAskedFirstAndWrittenIntoTheDesktopClaim)
{
    startClaimManagement();
    makeClaim(QVariant());
    // Cancelled: nothing is written on either side.
    onDialog = [this](QDialog &d) {
        if (qobject_cast<TsyncDialog *>(&d))
            return syncAnswer({})(d);
        return int(QDialog::Rejected);
    };
    MainPDAHook->SendClaimsToHandheld();
    EXPECT_EQ(dialogsShown, (QStringList{QStringLiteral("syncDialog"), QStringLiteral("TDateOfLossPickerForm")}));
    EXPECT_TRUE(handheldRows(CEIO->tblCBClaims).empty());
    EXPECT_TRUE(handheldRows(CEIO->tblCBEstimates).empty());
    // Positions the desktop table on the claim again, so that the date is read from the right row
    // and the next send starts from claim 7.
    goToClaim(7);
    EXPECT_FALSE(claims->fieldByName(QStringLiteral("DateOfLoss"))->asDate().isValid());

    onDialog = [this](QDialog &d) {
        if (auto *picker = qobject_cast<TDateOfLossPickerForm *>(&d)) {
            picker->MonthCalendar1->setSelectedDate(QDate(2023, 12, 24));
            // Clicking the button closes the picker the way a user would; the result it leaves is
            // then handed back as the dialog's answer.
            picker->findChild<QPushButton *>(QStringLiteral("DoneBtn"))->click();
            return picker->result();
        }
        return syncAnswer({})(d);
    };
    MainPDAHook->SendClaimsToHandheld();
    goToClaim(7);
    EXPECT_EQ(claims->fieldByName(QStringLiteral("DateOfLoss"))->asDate(), QDate(2023, 12, 24));
    ASSERT_EQ(handheldRows(CEIO->tblCBClaims).size(), 1u);
    // The handheld row must carry the date just picked, not the empty one the claim had when the
    // send began.
    EXPECT_EQ(handheldRows(CEIO->tblCBClaims)[0].at("LDATE").toString(), QStringLiteral("12/24/2023"));
    EXPECT_EQ(handheldRows(CEIO->tblCBEstimates).size(), 2u);
}

TEST_F(ClaimsToHandheldTest, CancelSendsNothingAndAnEstimateWithoutADateGoesWithToday)
{
    startClaimManagement();
    makeClaim();
    MainPDAHook->SendClaimsToHandheld(); // the dialog cancelled
    EXPECT_TRUE(handheldRows(CEIO->tblCBClaims).empty());
    // A cancelled send uses up no numbers either.
    EXPECT_EQ(MainPDAHook->LastIDs, HandheldLastIDs{});

    // Clearing kind 2 leaves just the A.P.S. estimate, the one without a date.
    onDialog = syncAnswer({}, {2});
    MainPDAHook->SendClaimsToHandheld();
    const auto estimates = handheldRows(CEIO->tblCBEstimates);
    ASSERT_EQ(estimates.size(), 1u);
    EXPECT_EQ(estimates[0].at("EDATE").toString(), HandheldDateText(QDate::currentDate()));
}

// Checks the dialog by itself: OK follows the ticked boxes, and the result flags are filled on OK
// but not on Cancel.
TEST(SyncDialog, OKIsOfferedWhileABoxIsTicked)
{
    TsyncDialog d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Synchronize Options"));
    for (const char *name : {"ckLossInfo", "ckBuildingEst", "ckAPSEst", "ckContentsEst"}) {
        auto *box = d.findChild<QCheckBox *>(QLatin1String(name));
        ASSERT_NE(box, nullptr) << name;
        EXPECT_FALSE(box->isEnabled()) << name;
    }
    auto *ok = d.findChild<QPushButton *>(QStringLiteral("btnOK"));
    auto *cancel = d.findChild<QPushButton *>(QStringLiteral("btnCancel"));
    ASSERT_TRUE(ok && cancel);
    EXPECT_FALSE(ok->isEnabled());
    // A click on a disabled box has no effect in Qt, so the two boxes used here have to be enabled
    // first.
    d.ckAPSEst->setEnabled(true);
    d.ckContentsEst->setEnabled(true);
    d.show();
    EXPECT_FALSE(ok->isEnabled());
    d.ckAPSEst->click();
    EXPECT_TRUE(ok->isEnabled());
    // The second box is ticked before the first is cleared, so one box stays ticked throughout and
    // OK must not switch off until the last is cleared.
    d.ckContentsEst->click();
    d.ckAPSEst->click();
    EXPECT_TRUE(ok->isEnabled());
    d.ckContentsEst->click();
    EXPECT_FALSE(ok->isEnabled());
    // Ticked before it shows: OK is offered at once.
    TsyncDialog ticked;
    // setChecked works on a disabled box, which matches a claim new to the handheld, where this
    // box is ticked but locked.
    ticked.ckLossInfo->setChecked(true);
    ticked.show();
    EXPECT_TRUE(ticked.btnOK->isEnabled());
    ticked.btnOK->click();
    EXPECT_EQ(ticked.result(), QDialog::Accepted);
    EXPECT_TRUE(ticked.LossInformation);
    EXPECT_FALSE(ticked.BuildingEstimate || ticked.APSEstimate || ticked.ContentsEstimate);
    // The box is ticked when the dialog is cancelled, yet its flag must stay false.
    d.ckContentsEst->click();
    cancel->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.ContentsEstimate);
}

namespace {

// Replaces the platform's drag loop for one test.
class ScopedDragRunner {
public:
    // DragRunner() returns a reference to the shared runner, so the previous one is saved before
    // it is overwritten.
    explicit ScopedDragRunner(std::function<void(TCEIODragDropHook &)> runner) : m_old(TCEIODragDropHook::DragRunner())
    {
        TCEIODragDropHook::DragRunner() = std::move(runner);
    }
    // Restoring in the destructor also covers a test that returns early from a failed ASSERT, so
    // the replacement cannot leak into later tests.
    ~ScopedDragRunner() { TCEIODragDropHook::DragRunner() = m_old; }

private:
    std::function<void(TCEIODragDropHook &)> m_old;
};

} // namespace

// Hovers seven desktop claims over each handheld target, then performs one real drop. A claim with
// a handheld copy in Open or Inbox may go back to that tab alone, and one whose copy is in Outbox
// or Trash may go nowhere.
TEST_F(ClaimsToHandheldTest, WhereADesktopClaimMayBeDroppedOnTheHandheld)
{
    startClaimManagement({claimRow(1, -600, QStringLiteral("Open")), claimRow(2, -200, QStringLiteral("Inbox")),
                          claimRow(3, -300, QStringLiteral("Outbox")), claimRow(4, -400, QStringLiteral("Trash"))});
    // Which handheld row each desktop claim has (by KVACLAIM).
    const std::pair<int, int> copies[] = {{1, 11}, {2, 12}, {3, 13}, {4, 14}};
    // Links handheld rows 1 to 4 to desktop claims 11 to 14. Claims 15, 16 and 17 stay without a
    // copy.
    for (const auto &[handheld, desktop] : copies) {
        CEIO->tblCBClaims->locate(QStringLiteral("CLAIMID"), {handheld});
        CEIO->tblCBClaims->edit();
        CEIO->tblCBClaims->fieldByName(QStringLiteral("KVACLAIM"))->setAsInteger(desktop);
        CEIO->tblCBClaims->post();
    }
    // One desktop claim with its desktop box, and whether each tab and the claim grid must accept
    // it.
    struct Case {
        int claim, box;
        std::array<bool, 4> tabs; // Open, Inbox, Outbox, Trash
        bool grid;
    } cases[] = {
        {11, 1, {true, false, false, false}, true},   {12, 1, {false, true, false, false}, true},
        {13, 1, {false, false, false, false}, false}, {14, 1, {false, false, false, false}, false},
        {15, 1, {false, true, false, false}, true},   // new to the handheld
        {16, -200, {false, false, false, false}, false}, {17, -400, {false, false, false, false}, false},
    };
    for (const Case &c : cases)
        addDesktopClaim(c.claim, c.box, {{"DateOfLoss", QDate(2024, 1, 2)}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.claim);
        goToClaim(c.claim);
        // Shows that the runner was really called. Without it, a drag that never started would
        // skip the checks inside the lambda and still pass.
        bool ran = false;
        // Declared after ran, so the runner that refers to ran is removed before ran goes out of
        // scope.
        const ScopedDragRunner drag([&](TCEIODragDropHook &hook) {
            ran = true;
            for (int tab = 0; tab < 4; ++tab)
                EXPECT_EQ(CEIO->tsPDADragOver(CEIO->tsPDA, CEIO->tsPDA->tabRect(tab).center(), &hook), c.tabs[size_t(tab)]) << tab;
            EXPECT_EQ(CEIO->tsPDADragOver(CEIO->dbgPDAClaimGrid, {5, 5}, &hook), c.grid);
            // The handheld's trash picture takes none of these desktop claims, wherever their
            // copies are.
            EXPECT_EQ(CEIO->tsPDADragOver(CEIO->imgTrash, {1, 1}, &hook), false);
            // Ends the drag without a target, so each claim starts with a new drag and nothing is
            // sent.
            hook.FinishDrag(nullptr, 0, 0);
        });
        // Runs the installed runner before returning, which is why ran can be checked on the next
        // line.
        CEIO->Hooks->DragDropHook->BeginGridDrag(claimGrid, false);
        EXPECT_TRUE(ran);
    }

    // A drop on the handheld's Inbox tab sends the claim.
    goToClaim(15);
    // All boxes stay as offered. The claim has a date of loss, so the options dialog is the only
    // one expected.
    onDialog = syncAnswer({});
    const ScopedDragRunner drop([&](TCEIODragDropHook &hook) {
        const QPoint at = CEIO->tsPDA->tabRect(1).center();
        // Keeps the order of a real drag: the target accepts the position, receives the drop, and
        // then the drag is finished.
        ASSERT_TRUE(CEIO->tsPDADragOver(CEIO->tsPDA, at, &hook));
        CEIO->tsPDADragDrop(CEIO->tsPDA, at, &hook);
        hook.FinishDrag(CEIO->tsPDA, at.x(), at.y());
    });
    CEIO->Hooks->DragDropHook->BeginGridDrag(claimGrid, false);
    EXPECT_EQ(dialogsShown, QStringList{QStringLiteral("syncDialog")}) << joined().toStdString();
    // Besides proving that the row exists, locate makes it the current one, and the box is then
    // read from it.
    EXPECT_TRUE(CEIO->tblCBClaims->locate(QStringLiteral("KVACLAIM"), {15}));
    EXPECT_EQ(CEIO->tblCBClaims->fieldByName(QStringLiteral("BOXID"))->asInteger(), -200);
}
