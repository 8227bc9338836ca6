/*
 * Drives the claim part of the main window the way a user does, from opening a claim to its locks,
 * pages, estimates, valuations, diagrams, messages, print commands and set-up wizards. A fixture
 * writes a drawer and a claim folder to disk, start() makes the window over them, and the tests
 * then choose nodes in the enclosure tree. A chosen node opens its document after a pause, so the
 * tests wait for the result instead of reading it at once. Modal dialogs are answered by functions
 * stored in `scripts` under the dialog's name, which have to be in place before the command that
 * opens the dialog. Form factories, service sets, CurrentEstimate and ClaimHistory are shared by
 * the whole process, so tests that register or replace something put it back at their end. Results
 * are mostly checked by opening the claim's tables afresh.
 */
#include "platform/testsupport/TestSupport.h"
#include "appcore/ClaimCommandServices.h"
#include "appcore/DocumentForms.h"
#include "appcore/tests/TestEdition.h"
#include "app/main/MainForm.h"
#include "app/main/ProgramEntry.h"
#include "app/main/tests/MainWindowFixture.h"
#include "claims/ClaimDocumentForms.h"
#include "claims/ClaimHistory.h"
#include "claims/LossInf.h"
#include "contents/ContInventory.h"
#include "contents/ContentsScreens.h"
#include "contents/DataWare.h"
#include "contents/VendorDemo.h"
#include "controls/XxDBNum.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimateTotals.h"
#include "estimatesettings/Ale.h"
#include "estimatesettings/Ecover.h"
#include "estimatesettings/EstimateSettingsScreens.h"
#include "exchange/fMessages.h"
#include "foundation/ClaimFiles.h"
#include "foundation/DemoClaim.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/OutlineRoutines.h"
#include "foundation/WindowRoutines.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportExport.h"
#include "practice/MTInv.h"
#include "printing/EstimatePrint.h"
#include "printing/GPrint.h"
#include "scope/Fpvss.h"
#include "scope/PFScope.h"
#include "settlement/EstimateReviewScreens.h"
#include "settlement/GRepList.h"
#include "settlement/MTJobCst.h"
#include "sketch/KRDraw.h"
#include "sketch/KRDrawHooks.h"
#include "sketch/screens/Diag32.h"
#include "sketch/screens/SketchScreens.h"
#include "totals/Tpage.h"
#include "totals/TotalPageServices.h"
#include "forms/Formfrm1.h"
#include "forms/SelectFormDlg.h"
#include "forms/FormLibrary.h"
#include "platform/dataui/FieldLink.h"
#include "wizards/FloodWiz2.h"
#include "wizards/FormWizards.h"
#include "wizards/Formwizc.h"
#include "wizards/Floodw1b.h"
#include "wizards/ReportWizardPage.h"
#include "wizards/SetupParties.h"
#include "valuation/DemoValuation.h"
#include "valuationwizard/FI2vw1.h"
#include "valuationwizard/Fi2vwz7.h"
#include "valuationwizard/I2vwizc.h"
#include "valuationwizard/ValuationDocument.h"
#include "valuationwizard/Ni2vwz8.h"
#include "valuationwizard/Vcusbltn.h"
#include "valuationwizard/Vreport.h"
#include "valuation/VCost1.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using orv::db::Table;

// The report set-up of a print that goes to the print file `file`.
std::function<bool(TDBReportSystem &)> printToFile(const QString &file)
{
    // The path is captured by value because the returned function is kept in a report system's
    // setupDialog and runs later, when the caller's reference may no longer be valid.
    return [file](TDBReportSystem &s) {
        s.OutputDest = TReportDest::File;
        s.OutputFileName = file;
        return true;
    };
}

// Control character U+0001, expected in front of the text of a locked node: a report "Letter" with
// Locked set reads U+0001 followed by "Letter". An earlier version of an estimate carries it too,
// even when its row has no Locked value.
const QChar kLock(1);

// A logged-in main window over the drawer "Mine" (KVWUSER/D11.KVD) with one claim (C1.KVW).
class ClaimView : public MainWindowFixture {
public:
    // Stays -1 until SetUp() has logged in. The drawer and the claim row both take this id, so
    // they belong to the same user.
    int userId = -1;
    // Folder of drawer 11 on disk. The new-claim tests list its subfolders before and after a
    // command to see what was made or left behind.
    QString drawerDir;
    // Folder of claim 100. The claim row stores the same place in two parts, Claimdir relative to
    // the data root and ClaimSubdir, so this path and that row have to change together.
    QString claimDir;

    // The base set-up goes first because root, path() and the login helpers come from it. Login
    // comes before the drawer, which needs the user's id. No window exists yet when this ends: a
    // test can still add tables and rows before it calls start().
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        loginAs(kUser, kPassword);
        userId = userIdOf(kUser);
        addDrawer(QStringLiteral("Mine"), 11, userId);
        drawerDir = path(QStringLiteral("KVWUSER")) + QStringLiteral("/") + drawerPath(11);
        claimDir = drawerDir + QStringLiteral("/C1.KVW");
        // mkpath() also makes the missing parents, so this one call brings the drawer folder into
        // being as well.
        QDir().mkpath(claimDir);
        // ClaimId 100 and the number F-1 are what the tests look for later, both to know that this
        // claim is current and to see that a failed new claim left it alone.
        appendRow(root, QStringLiteral("Claims.db"),
                  {{"ClaimId", 100},
                   {"BoxID", 11},
                   {"UserID", userId},
                   {"ClaimNumber", QStringLiteral("F-1")},
                   {"Claimdir", QStringLiteral("KVWUSER/") + drawerPath(11)},
                   {"ClaimSubdir", QStringLiteral("C1.KVW")},
                   {"DReceived", QDate(2024, 3, 5)}});
        // Empty copies of the template tables. Tests that need estimates, areas, forms or diagrams
        // copy those tables themselves, so a claim starts without any such documents.
        for (const char *table : {"CLAIMS.DB", "AUTOINCS.DB"})
            orv::db::copyTable(path(QStringLiteral("Empty")), QLatin1String(table), claimDir, QLatin1String(table));
    }
    // The global ClaimHistory is freed after the base teardown, so whatever that teardown still
    // does with an open claim finds the history in place. Freeing it here keeps one test's history
    // out of the next.
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        FreeClaimHistory();
    }

    // The valuation wizard with its pages, registered until the guard goes.
    [[nodiscard]] static auto useValuationWizard()
    {
        // The returned guard has to be held in a variable: a dropped one is destroyed at once and
        // would unregister the wizard and its pages before the test begins, which is what
        // [[nodiscard]] warns of. Its function puts empty factories in place of the wizard form
        // and of each page kind in the sequence.
        RegisterValuationWizard();
        return qScopeGuard([] {
            RegisterDocumentForm(QStringLiteral("TWizardControllerForm"), {});
            for (ValuationPage kind : ValuationPageSequence(true))
                RegisterValuationPage(kind, {});
        });
    }
    // The claim's valuation tables that it lacks, from the claim template.
    void copyValuationTables()
    {
        // Tables already in the claim folder are left with their rows. That matters after
        // MakeDemoEstimateClaim(), whose estimates have to survive this call; what is missing
        // comes empty from the template.
        for (const char *table : {"VALUE.DB", "STRUVALU.DB", "STADDON.DB", "SFLOOR.DB", "SROOMS.DB", "LOCALPB.DB",
                                  "V2aUnits.db", "ESTIMATE.DB", "STEXTRA.DB", "STRPTTMP.DB", "RPTXXX01.DB", "MTINV.DB"})
            if (!orv::db::tableExists(claimDir, QLatin1String(table)))
                orv::db::copyTable(path(QStringLiteral("Empty")), QLatin1String(table), claimDir, QLatin1String(table));
    }

    // Makes the main window and brings the drawer "Mine" to the front. The asserts here return
    // from this function and not from the calling test. What the window should read while it is
    // built, such as the edition or the drawer numbering, has to be set before the call.
    void start()
    {
        form = std::make_unique<TMainForm>();
        ASSERT_TRUE(StartupOK);
        // Set by hand because the form is made here without being shown; tests that need a visible
        // window call show() themselves.
        MainWindowShown = true;
        form->resize(1000, 700);
        // The tab is found by its text, so the position of the drawer among the other tabs does
        // not matter. If no tab has that text the loop changes nothing and the check after it
        // fails.
        for (int t = 0; t < form->TabSet1->count(); ++t)
            if (form->TabSet1->tabText(t) == QLatin1String("Mine")) {
                // A mouse press comes before a tab change when a user clicks, so the handler is
                // run first and the index set after it.
                form->TabSet1MouseDown(QPoint(1, 1));
                ASSERT_TRUE(form->SetTabIndex(form->TabSet1, t));
            }
        ASSERT_TRUE(form->IsUserDrawerTab());
    }

    // The drawer numbers its claims AB-0007, AB-0008, ...
    void setDrawerNumbering()
    {
        // Writes straight to Boxes.db, behind the back of a running window. Call it before
        // start(), or refresh CabinetTable afterwards as the contractor test does; otherwise the
        // window may still hold the old drawer row.
        Table boxes(root, QStringLiteral("Boxes.db"));
        boxes.open();
        // Makes drawer 11 the current row; edit() works on the current row, so without this
        // another drawer could be changed.
        ASSERT_TRUE(boxes.locate(QStringLiteral("BoxID"), {11}));
        boxes.edit();
        boxes.fieldByName("AutoGen")->setAsBoolean(true);
        boxes.fieldByName("Prefix")->setAsString(QStringLiteral("AB-"));
        // The next number to give out. With 7 here the first new claim becomes AB-0007, and the
        // field reads 8 afterwards.
        boxes.fieldByName("AutoNumber")->setAsInteger(7);
        boxes.fieldByName("FolderCount")->setAsInteger(4);
        boxes.post();
    }

    // The shown document once the deferred click has opened it.
    QString shownDocument() const
    {
        // Gives the object name of the document, or an empty string when none is open. The name
        // follows the name a form was registered under: a TestDocumentForm made for "TForm_ToDO"
        // is reported as "TForm_ToDO".
        const QWidget *document = form->ShownDocument();
        return document ? document->objectName() : QString();
    }
    // Waits for the deferred click to open the document form `name`.
    bool opens(const char *name) const
    {
        // Polls while events are processed, so the tree's timer can fire, and gives false when the
        // time runs out. It is true at once if a document of that name is already shown; to see
        // one page replaced by another of the same name, a test has to wait for something else,
        // such as the estimate's id.
        return QTest::qWaitFor([&] { return shownDocument() == QLatin1String(name); }, orv::test::kPatientWaitMs);
    }
    // Looks the name up without regard to case, so the check holds on file systems that tell
    // LockOut.txt from lockout.txt. An empty result means no such entry.
    bool lockFileExists() const { return !orv::db::findEntryNoCase(claimDir, QStringLiteral("LockOut.txt")).isEmpty(); }
    // Finds a button by its object name. The result is null for an unknown name, and the callers
    // use it without checking.
    QToolButton *button(const char *name) const { return form->findChild<QToolButton *>(QLatin1String(name)); }
};

// Follows one claim from the double click to leaving it: lock file and history appear at once, the
// first page only after the pause, a second page takes its place, and a click on sbOpen undoes it
// all.
TEST_F(ClaimView, OpeningAClaimLocksItAndShowsLossInformationAfterThePause)
{
    start();
    // Shown, so that the work area has its size.
    WriteUserPrefString(QStringLiteral("MaximizeProgramonStartup1"), QStringLiteral("FALSE"));
    form->show();
    // Until the window is exposed its layout has not settled, and the panel sizes compared further
    // down would be taken from an unfinished geometry. The resize and processEvents() that follow
    // apply the wanted size before anything is measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->resize(1000, 700);
    QApplication::processEvents();
    ASSERT_EQ(form->sbOpen->property("Tag").toInt(), 1);
    // Runs the grid's handler directly. The drawer holds one claim, so the current row is claim
    // 100 without any selection.
    form->ClaimGridDblClick();

    EXPECT_TRUE(lockFileExists());
    ASSERT_NE(ClaimHistory, nullptr);
    EXPECT_TRUE(orv::db::tableExists(claimDir, QStringLiteral("History.db")));
    EXPECT_EQ(form->sbOpen->text(), "HIDE Claim Enclosure Tree");
    EXPECT_TRUE(form->Panel_Message->isHidden());
    QTreeWidgetItem *claim = form->ODetails->topLevelItem(0);
    ASSERT_NE(claim, nullptr);
    EXPECT_EQ(claim->text(0), "Claim Enclosures (OPEN)");
    EXPECT_EQ(children(claim),
              QStringList({"CLAIM DATA", "BUILDING ESTIMATE", "A. P. S. ESTIMATE", "CONTENTS ESTIMATE", "A. L. E. ESTIMATE",
                           "SQFT VALUATIONS", "REPORTS", "FORMS", "DIAGRAMS", "DIGITAL PHOTOS", "SCANNED DOCUMENTS",
                           "ATTACHED DOCUMENTS", "NOTEBOOKS"}));
    EXPECT_EQ(children(claim->child(0)),
              QStringList({"Loss Information", "Activity Log/Diary", "Invoice/Billing", "Messages", "Claim History"}));
    // Opening the claim has already chosen the first page's node. The choice starts the pause,
    // which is why the next checks find the timer running and still no document.
    EXPECT_EQ(form->ODetails->currentItem(), claim->child(0)->child(0));

    // Nothing opens before the pause is over.
    EXPECT_TRUE(form->Timer_TreeClick->isActive());
    EXPECT_EQ(shownDocument(), "");
    EXPECT_TRUE(opens("TForm_LossInf")) << shownDocument().toStdString();
    // Page 1 of Vpager holds an open document. The same pager stands on 0 with the claim list once
    // the claim is left, and on 2 while the wall is shown.
    EXPECT_EQ(form->Vpager->currentIndex(), 1);
    EXPECT_FALSE(form->DocumentFillsPanel);
    // A bounded panel: the work area less 6 pixels each way, at most 560 x 424 design
    // pixels at the desktop font, or what the page's text needs.
    const QSize bound = ScaledSize(560, 424).expandedTo(form->ShownDocument()->minimumSizeHint());
    // Worked through at a scale of 1 with a small minimum size hint: a work area of 700 x 500
    // leaves 694 x 494, so the panel is 560 x 424; a work area of 500 x 400 leaves 494 x 394, and
    // that smaller size wins.
    EXPECT_EQ(form->FP1->size(), bound.boundedTo(form->Vpager->size() - QSize(6, 6)));
    // Loss Information stands for no row of a document table, so no id is kept. For a report the
    // print tests put the row's UniqueTransaction here.
    EXPECT_EQ(form->LastOpenedDocumentId, -1);

    // Another claim-data page replaces it, filling the panel.
    form->ODetails->setCurrentItem(claim->child(0)->child(4));
    EXPECT_TRUE(opens("TForm_History")) << shownDocument().toStdString();
    EXPECT_TRUE(form->DocumentFillsPanel);
    EXPECT_EQ(form->FP1->size(), form->Vpager->size() - QSize(6, 6));
    // findChildren() counts hidden children too, so a count of one shows that the earlier page has
    // left the panel and is not merely covered by the new one.
    EXPECT_EQ(form->FP1->findChildren<TOrvaneReportForm *>().size(), 1);

    // Leaving the claim closes the document and removes the lock.
    form->sbOpen->click();
    EXPECT_FALSE(lockFileExists());
    EXPECT_TRUE(LockoutFileName().isEmpty());
    // The history belongs to the open claim: the global pointer goes back to null with it, and
    // code that runs with no claim open must expect that.
    EXPECT_EQ(ClaimHistory, nullptr);
    EXPECT_EQ(form->Vpager->currentIndex(), 0);
    EXPECT_EQ(form->ShownDocument(), nullptr);
    EXPECT_EQ(form->sbOpen->text(), "SHOW Claim Enclosure Tree");
}

// Each new choice replaces the one still waiting, so a user who runs down the tree with the arrow
// keys does not make a form for every node passed.
TEST_F(ClaimView, AQuickRunOfChoicesOpensOnlyTheLastAndASecondClickFoldsTheNode)
{
    // The claim-data forms count how often they are made.
    int made = 0;
    // In the order of the nodes under CLAIM DATA, so child(1) is TForm_ToDO and child(4) is
    // TForm_History.
    const char *const forms[] = {"TForm_LossInf", "TForm_ToDO", "TForm_MTInv", "TfrmMessages", "TForm_History"};
    for (const char *name : forms)
        RegisterDocumentForm(QLatin1String(name), [&made](const DocumentFormRequest &r) -> TOrvaneReportForm * {
            ++made;
            return new TestDocumentForm(r.owner);
        });
    start();
    form->ClaimGridDblClick();
    QTreeWidgetItem *data = form->ODetails->topLevelItem(0)->child(0);
    // Five choices without letting events run in between; the last one is page 1. Opening the
    // claim had itself chosen page 0, so the count of one made form also shows that Loss
    // Information was dropped.
    for (const int page : {4, 1, 2, 3, 1})
        form->ODetails->setCurrentItem(data->child(page));
    EXPECT_TRUE(opens("TForm_ToDO")) << shownDocument().toStdString();
    // opens() returns as soon as the right form is there. This extra wait lets a late timer fire,
    // so that a second form would be counted.
    QTest::qWait(400);
    EXPECT_EQ(made, 1);

    // The same node chosen again folds it, and again unfolds it; nothing is reopened.
    form->ODetails->setCurrentItem(data);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Vpager->currentIndex() == 2; }, orv::test::kPatientWaitMs)); // the wall
    EXPECT_EQ(form->ShownDocument(), nullptr);
    ASSERT_TRUE(data->isExpanded());
    // The current node does not change here, so no choice is signalled; the click handler alone
    // has to recognise a second click on the same node. Folding is deferred as well, which is why
    // its result is awaited.
    form->ODetailsClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !data->isExpanded(); }, orv::test::kPatientWaitMs));
    form->ODetailsClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return data->isExpanded(); }, orv::test::kPatientWaitMs));
    EXPECT_EQ(made, 1);
    // The factories hold a reference to the local counter `made`, so they have to be replaced
    // before it goes out of scope.
    for (const char *name : forms)
        RegisterDocumentForm(QLatin1String(name), {});
}

// Leaving the invoice page is what matters here: the page is opened and then replaced without any
// input, and the work is done by the check that runs on its closing.
TEST_F(ClaimView, TheInvoiceNodeOpensTheInvoiceGeneratorAndItsCloseCheckBillsTheClaim)
{
    RegisterInvoiceDocument();
    const auto unregister = qScopeGuard([] { RegisterDocumentForm(QStringLiteral("TForm_MTInv"), {}); });
    start();
    form->ClaimGridDblClick();
    QTreeWidgetItem *data = form->ODetails->topLevelItem(0)->child(0);
    form->ODetails->setCurrentItem(data->child(2));
    ASSERT_TRUE(opens("TForm_MTInv")) << shownDocument().toStdString();
    // Another document replaces it: the close check fills the never-billed lines.
    form->ODetails->setCurrentItem(data->child(4));
    // Waits for the invoice page to be gone rather than for a certain successor, since the close
    // check has run by the time another document is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownDocument() != QLatin1String("TForm_MTInv"); }, orv::test::kPatientWaitMs));
    orv::db::Table bill(claimDir, QStringLiteral("MTBILL.DB"));
    bill.open();
    bill.first();
    // A first line still holding -999 would be one that the close check had not filled.
    EXPECT_NE(bill.fieldByName(QStringLiteral("Invoiced"))->asFloat(), -999);
}

// Walks a table of nodes with the menu state each one should give, so a new kind of node is
// covered by adding a row to it.
TEST_F(ClaimView, ThePopUpMenuOffersWhatTheChosenNodeAllows)
{
    start();
    form->show();
    form->ClaimGridDblClick();
    // The two history entries put the claim in the state "building estimate made and locked". That
    // turns the building node's "New" into "Supplement" and makes the lock entry visible there.
    ClaimHistory->AddAction(haBuildingEstimateCreated);
    ClaimHistory->AddAction(haBuildingEstimateLocked);
    // The document page is set by hand because the test does not wait for the first page to open.
    // UpdateCommands() then works out the commands again from that page and the history just
    // written.
    form->Vpager->setCurrentIndex(1);
    form->UpdateCommands();
    QTreeWidgetItem *claim = form->ODetails->topLevelItem(0);
    auto item = [this](const char *name) { return form->findChild<QAction *>(QLatin1String(name)); };
    struct Case {
        QTreeWidgetItem *node;
        const char *newCaption;
        // "On" means the action is enabled, "shown" that it is visible in the menu at all; the two
        // are checked separately.
        bool newOn, restoreOn, printOn, deleteOn, packShown, lockShown;
    } cases[] = {
        {section("DIGITAL PHOTOS"), "New", true, true, false, false, true, false},
        {section("BUILDING ESTIMATE"), "Supplement", true, false, false, false, false, true},
        {section("SQFT VALUATIONS"), "New", true, true, false, false, false, false},
        {claim->child(0)->child(0), "New", false, false, false, false, false, false},
        {claim->child(0), "New", false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        // visualItemRect() gives an empty rectangle for an item outside the viewport, and the
        // press would then land elsewhere, so the item is scrolled into view first.
        form->ODetails->scrollToItem(c.node);
        // The right press has to do two things: make the node under the point the current one and
        // set up the menu for it. The node is not chosen beforehand, so the check on currentItem()
        // tests the first of them.
        form->ODetailsMouseDown(Qt::RightButton, form->ODetails->visualItemRect(c.node).center());
        const QString name = c.node->text(0);
        EXPECT_EQ(form->ODetails->currentItem(), c.node) << name.toStdString();
        EXPECT_EQ(item("New2")->text(), c.newCaption) << name.toStdString();
        EXPECT_EQ(item("New2")->isEnabled(), c.newOn) << name.toStdString();
        EXPECT_EQ(item("Restore2")->isEnabled(), c.restoreOn) << name.toStdString();
        EXPECT_EQ(item("Print3")->isEnabled(), c.printOn) << name.toStdString();
        EXPECT_EQ(item("Delete2")->isEnabled(), c.deleteOn) << name.toStdString();
        // QAction::isVisible() is the action's own property and not a sign that the menu is on the
        // screen.
        EXPECT_EQ(item("Pack1")->isVisible(), c.packShown) << name.toStdString();
        EXPECT_EQ(item("Lock1")->isVisible(), c.lockShown) << name.toStdString();
        EXPECT_FALSE(item("MultiDeleteMenu")->isVisible()) << name.toStdString();
        // The menu stays open after the press, so it is closed before the next node gets its own.
        form->findChild<QMenu *>(QStringLiteral("OutlinePopupMenu"))->close();
    }
    EXPECT_TRUE(DetailsOpenedByMouse);
}

// The marker file Import_Claim.txt in the claim folder turns a double click into a set-up of the
// claim. Values that came with the import stay, blank ones are filled with defaults, and the
// marker is removed.
TEST_F(ClaimView, AnImportedClaimIsSetUpInsteadOfOpened)
{
    {
        // No search is needed, as the table holds the one row from SetUp(). The block ends before
        // start(), so the table object is gone by the time the window opens its own.
        Table claims(root, QStringLiteral("Claims.db"));
        claims.open();
        claims.edit();
        claims.fieldByName("TypeOfPolicy")->setAsString(QStringLiteral("Flood Policy"));
        claims.fieldByName("DReceived")->clear();
        claims.post();
    }
    orv::test::writeFile(claimDir + QStringLiteral("/Import_Claim.txt"), "imported");
    start();
    form->findChild<QAction *>(QStringLiteral("UseSetupWizard1"))->setChecked(false);
    // The answer has to wait in the queue before the double click, since the phonebook question is
    // asked while that call is still running.
    rec->pushAnswer(orv::mrNo);
    form->ClaimGridDblClick();
    EXPECT_TRUE(orv::db::findEntryNoCase(claimDir, QStringLiteral("Import_Claim.txt")).isEmpty());
    EXPECT_EQ(FolderTable->fieldByName("ClaimId")->asInteger(), 100);
    // Filled from the claim number, which the row already had.
    EXPECT_EQ(FolderTable->fieldByName("UsersClaimName")->asString(), "F-1");
    EXPECT_EQ(FolderTable->fieldByName("TypeOfPolicy")->asString(), "Flood Policy"); // an imported value stays
    EXPECT_EQ(FolderTable->fieldByName("TypeOfClaim")->asString(), "PROPERTY");
    // The test cleared the date of 5 March 2024 above, so today's date can only have been put
    // there by the set-up.
    EXPECT_EQ(FolderTable->fieldByName("DReceived")->asDate(), QDate::currentDate());
    EXPECT_TRUE(rec->texts().contains("Do you want to initialize the claim information\r\nwith your default phonebook settings?"));
    EXPECT_TRUE(lockFileExists());
    EXPECT_TRUE(opens("TForm_LossInf")) << shownDocument().toStdString();
}

TEST_F(ClaimView, TheContractorEditionListsThreeFilePagesAndFilesTheNumberAsPolicy)
{
    // Has to exist before start(), so that the window is built for this edition, and stays in
    // force until the end of the test.
    ScopedTestEdition contractor(Edition::Contractor);
    start();
    form->ClaimGridDblClick();
    QTreeWidgetItem *file = form->ODetails->topLevelItem(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->text(0), "File Enclosures (OPEN)");
    EXPECT_EQ(file->child(0)->text(0), "FILE DATA");
    EXPECT_EQ(children(file->child(0)), QStringList({"File Information", "Activity Log/Diary", "Invoice/Billing"}));
    EXPECT_EQ(form->sbOpen->text(), "HIDE File Enclosure Tree");
    EXPECT_TRUE(opens("TLegalWizForm")) << shownDocument().toStdString();

    // A new file keeps its number as the policy number and opens on its first page.
    form->SBUpClick();
    setDrawerNumbering();
    // The numbering was written to disk after the window had loaded its drawers; without the
    // refresh the new file would be numbered from the old row.
    CabinetTable->refresh();
    int verified = 0;
    // A static local can be used in a lambda without being captured, so the service function stays
    // captureless and still counts into `verified`.
    static int *verifications = nullptr;
    verifications = &verified;
    ClaimViewServices services;
    services.showAssetVerification = [](QWidget *) { ++*verifications; };
    // This replaces the whole set of services and not just one entry: while the new file is made,
    // showAssetVerification is the one function set. The empty set after the command takes it away
    // again, along with its pointer to a local counter.
    SetClaimViewServices(services);
    form->SpeedNewClaimClick();
    SetClaimViewServices({});
    EXPECT_EQ(verified, 1);
    // The drawer's next number, AB-0007, goes to the policy number in this edition, and the claim
    // number is left blank.
    EXPECT_EQ(FolderTable->fieldByName("PolicyNumber")->asString(), "AB-0007");
    EXPECT_TRUE(FolderTable->fieldByName("ClaimNumber")->asString().isEmpty());
    EXPECT_TRUE(opens("TLegalWizForm")) << shownDocument().toStdString();
}

// The rows cover the cases the tree has to tell apart: a current estimate with an earlier version,
// a locked estimate, a row with a negative id and a locked report.
TEST_F(ClaimView, TheTreeListsEachSectionsDocumentsAndTheEarlierVersionsOfAnEstimate)
{
    // Opening an estimate builds its totals from its areas and line items.
    for (const char *table : {"ESTIMATE.DB", "REPORT.DB", "AREAS.DB", "REPAIRS.DB"})
        orv::db::copyTable(path(QStringLiteral("Empty")), QLatin1String(table), claimDir, QLatin1String(table));
    // The chain behind the total of 125 checked later: the line item points to area 1, and area 1
    // points to estimate 1002.
    appendRow(claimDir, QStringLiteral("Areas.db"), {{"UniqueTransaction", 1}, {"OrderID", 1}, {"EstimateID", 1002}});
    appendRow(claimDir, QStringLiteral("Repairs.db"), {{"Unique", 7}, {"Area", 1}, {"Scope", 1}, {"Mat_RCV", 125.0}});
    // An earlier version: its EstimateType is 1000, its OrigEstType still 2, and estimate 1002
    // names it as its parent. It has to appear below the current estimate, marked as locked
    // although its row has no Locked value.
    appendRow(claimDir, QStringLiteral("Estimate.db"),
              {{"UniqueTransaction", 1001}, {"EstimateType", 1000}, {"OrigEstType", 2}, {"Description", "Estimate (01/02/2024)"}});
    appendRow(claimDir, QStringLiteral("Estimate.db"),
              {{"UniqueTransaction", 1002}, {"EstimateType", 2}, {"OrigEstType", 2}, {"ParentID", 1001},
               {"Description", "Building Supplement"}});
    appendRow(claimDir, QStringLiteral("Estimate.db"),
              {{"UniqueTransaction", 1003}, {"EstimateType", 9}, {"Locked", true}, {"Description", "Contents Estimate"}});
    // A row with a negative UniqueTransaction must not reach the tree; if it did, the building
    // section would list three nodes and not two.
    appendRow(claimDir, QStringLiteral("Estimate.db"), {{"UniqueTransaction", -1004}, {"EstimateType", 2}, {"Description", "Gone"}});
    appendRow(claimDir, QStringLiteral("Report.db"), {{"UniqueTransaction", 1001}, {"Locked", true}, {"Description", "Letter"}});
    start();
    form->ClaimGridDblClick();

    QTreeWidgetItem *building = section("BUILDING ESTIMATE");
    EXPECT_EQ(children(building), QStringList({"Building Supplement", kLock + QStringLiteral("Estimate (01/02/2024)")}));
    // A current estimate has its page nodes below it. The locked contents estimate has none and
    // opens its total page from its own node.
    EXPECT_EQ(children(building->child(0)), QStringList({"Scope of Damage", "Total Page"}));
    EXPECT_EQ(children(section("CONTENTS ESTIMATE")), QStringList({kLock + QStringLiteral("Contents Estimate")}));
    EXPECT_EQ(section("CONTENTS ESTIMATE")->child(0)->childCount(), 0);
    EXPECT_EQ(children(section("REPORTS")), QStringList({kLock + QStringLiteral("Letter")}));
    // The history was seeded from the estimates found.
    EXPECT_FALSE(ClaimHistory->CanCreateEstimate(2));
    // Type 2 has a row, so another one is refused; no row has type 8, so that kind can still be
    // made.
    EXPECT_TRUE(ClaimHistory->CanCreateEstimate(8));

    // A collapsed section shows the wall, opens its first estimate and then that
    // estimate's first page.
    building->setExpanded(false);
    // One choice leads through three nodes: the collapsed section, its first estimate and that
    // estimate's first page. The section is folded beforehand because this walk depends on it.
    form->ODetails->setCurrentItem(building);
    EXPECT_TRUE(opens("TPFScope")) << shownDocument().toStdString();
    ASSERT_NE(CurrentEstimate, nullptr);
    EXPECT_EQ(CurrentEstimate->EstimateID, 1002);
    EXPECT_DOUBLE_EQ(CurrentEstimate->GetRCV(ckAll), 125);
    EXPECT_TRUE(building->isExpanded());
    EXPECT_EQ(form->ODetails->currentItem(), building->child(0)->child(0));
    EXPECT_TRUE(form->DocumentFillsPanel);
    // The print commands follow what the claim holds: there is a building estimate but no A.L.E.
    // estimate.
    EXPECT_TRUE(form->findChild<QAction *>(QStringLiteral("PrintBuildingEstimate1"))->isEnabled());
    EXPECT_FALSE(form->findChild<QAction *>(QStringLiteral("PrintAL1"))->isEnabled());

    // A locked estimate shows its total page, read-only.
    form->ODetails->setCurrentItem(section("CONTENTS ESTIMATE")->child(0));
    EXPECT_TRUE(opens("TPFTotalPage")) << shownDocument().toStdString();
    EXPECT_TRUE(qobject_cast<TOrvaneReportForm *>(form->ShownDocument())->bReadOnly());
    // Leaves the claim with the document still open, so closing it is part of what the test runs
    // through.
    form->SBUpClick();
}

// CurrentEstimate is one global set of totals, so each page has to build the totals of its own
// estimate when it opens. The steps go from a locked estimate to another one and then to a form.
TEST_F(ClaimView, EachEstimatePageWorksOnItsOwnTotalsAndAFormLetsTheCostDatabaseGo)
{
    for (const char *table : {"ESTIMATE.DB", "AREAS.DB", "REPAIRS.DB", "FORM.DB", "FORMITEM.DB"})
        orv::db::copyTable(path(QStringLiteral("Empty")), QLatin1String(table), claimDir, QLatin1String(table));
    appendRow(claimDir, QStringLiteral("Areas.db"), {{"UniqueTransaction", 1}, {"OrderID", 1}, {"EstimateID", 1002}});
    appendRow(claimDir, QStringLiteral("Repairs.db"), {{"Unique", 7}, {"Area", 1}, {"Scope", 1}, {"Mat_RCV", 125.0}});
    appendRow(claimDir, QStringLiteral("Estimate.db"),
              {{"UniqueTransaction", 1002}, {"EstimateType", 2}, {"OrigEstType", 2}, {"Description", "Building Estimate"}});
    // The stored RCV of 999 differs on purpose from what the empty areas add up to. The page shows
    // the calculated 0, while the locked row has to keep its 999.
    appendRow(claimDir, QStringLiteral("Estimate.db"),
              {{"UniqueTransaction", 1003}, {"EstimateType", 9}, {"OrigEstType", 9}, {"Locked", true}, {"RCV", 999.0},
               {"Description", "Contents Estimate"}});
    appendRow(claimDir, QStringLiteral("Form.db"), {{"UniqueTransaction", 1001}, {"Description", "Proof of Loss"}});
    start();
    form->ClaimGridDblClick();
    QTreeWidgetItem *building = section("BUILDING ESTIMATE");
    ASSERT_NE(building, nullptr);
    ASSERT_EQ(children(building->child(0)), QStringList({"Scope of Damage", "Total Page"}));

    // The read-only total page of a locked estimate shows that estimate's totals, and
    // building them leaves its row as it was locked.
    form->ODetails->setCurrentItem(section("CONTENTS ESTIMATE")->child(0));
    ASSERT_TRUE(opens("TPFTotalPage")) << shownDocument().toStdString();
    ASSERT_NE(CurrentEstimate, nullptr);
    EXPECT_EQ(CurrentEstimate->EstimateID, 1003);
    EXPECT_DOUBLE_EQ(CurrentEstimate->GetRCV(ckAll), 0);
    {
        Table estimates(claimDir, QStringLiteral("Estimate.db"));
        estimates.open();
        ASSERT_TRUE(estimates.findKey({1003}));
        EXPECT_DOUBLE_EQ(estimates.fieldByName("RCV")->asFloat(), 999);
    }

    // The total page of another estimate replaces them with its own.
    form->ODetails->setCurrentItem(building->child(0)->child(1));
    // Both pages are called TPFTotalPage, so opens() would return at once while the old page is
    // still up. The estimate's id tells them apart.
    ASSERT_TRUE(QTest::qWaitFor([] { return CurrentEstimate && CurrentEstimate->EstimateID == 1002; }, orv::test::kPatientWaitMs));
    EXPECT_DOUBLE_EQ(CurrentEstimate->GetRCV(ckAll), 125);

    // A form does not use the cost database: what was loaded is let go.
    LoadedDbCount = 3;
    QTreeWidgetItem *forms = section("FORMS");
    ASSERT_NE(forms, nullptr);
    ASSERT_EQ(children(forms), QStringList({"Proof of Loss"}));
    form->ODetails->setCurrentItem(forms->child(0));
    ASSERT_TRUE(opens("TFormForm01")) << shownDocument().toStdString();
    // The count was set to 3 by hand with nothing loaded, so a 0 here comes from opening the form.
    EXPECT_EQ(LoadedDbCount, 0);
    form->SBUpClick();
}

// The total page opened again for the same estimate, with no other document of the claim
// in between, does not ask for the estimate check again; after the estimate's scope page
// it asks again.
TEST_F(ClaimView, TheSameTotalPageOpenedAgainDoesNotAskForTheCheckAgain)
{
    for (const char *table : {"ESTIMATE.DB", "AREAS.DB", "REPAIRS.DB"})
        orv::db::copyTable(path(QStringLiteral("Empty")), QLatin1String(table), claimDir, QLatin1String(table));
    appendRow(claimDir, QStringLiteral("Estimate.db"),
              {{"UniqueTransaction", 1002}, {"EstimateType", 2}, {"OrigEstType", 2}, {"Description", "Building Estimate"}});
    // Static so that the captureless factory can reach it, and cleared because a static keeps its
    // contents if the test runs again in the same process.
    static QList<bool> reopened;
    reopened.clear();
    RegisterDocumentForm(QStringLiteral("TPFTotalPage"), [](const DocumentFormRequest &request) -> TOrvaneReportForm * {
        // The answer is in the request, not in the page: the window tells the form whether this is
        // the same total page again, and the form decides whether to ask.
        reopened << request.reopenedTotalPage;
        return new TestDocumentForm;
    });
    const auto unregister = qScopeGuard([] { RegisterDocumentForm(QStringLiteral("TPFTotalPage"), {}); });
    start();
    form->ClaimGridDblClick();
    QTreeWidgetItem *estimate = section("BUILDING ESTIMATE")->child(0);
    ASSERT_EQ(children(estimate), QStringList({"Scope of Damage", "Total Page"}));
    auto open = [&](QTreeWidgetItem *node, const char *name) {
        form->ODetails->setCurrentItem(node);
        return opens(name);
    };
    ASSERT_TRUE(open(estimate->child(1), "TPFTotalPage"));
    form->ODetails->setCurrentItem(section("REPORTS")); // the wall, no document
    // Without this wait the next choice would replace the pending one and the wall would never
    // show. It also makes the following opens() meaningful, since no page of that name is left to
    // satisfy it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->ShownDocument() == nullptr; }, orv::test::kPatientWaitMs));
    ASSERT_TRUE(open(estimate->child(1), "TPFTotalPage"));
    ASSERT_TRUE(open(estimate->child(0), "TPFScope"));
    ASSERT_TRUE(open(estimate->child(1), "TPFTotalPage"));
    // One entry for each total page made: the first opening is not a repeat, the second follows
    // only the wall and counts as one, and the third comes after the scope page and does not.
    EXPECT_EQ(reopened, QList<bool>({false, true, false}));
    form->SBUpClick();
}

// Goes through the life of a new claim in one run: numbering, folder and lock, its first page, a
// building estimate from the tool bar, and a supplement once that estimate is locked.
TEST_F(ClaimView, ANewClaimWithoutTheWizardOpensOnItsFirstPageAndTakesNewEstimates)
{
    setDrawerNumbering();
    start();
    form->findChild<QAction *>(QStringLiteral("UseSetupWizard1"))->setChecked(false);
    const QStringList foldersBefore = QDir(drawerDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // trigger() does nothing on a disabled action, so the action is enabled first and the test
    // does not depend on when the commands were last updated.
    form->findChild<QAction *>(QStringLiteral("NewClaim1"))->setEnabled(true);
    form->findChild<QAction *>(QStringLiteral("NewClaim1"))->trigger();

    EXPECT_EQ(FolderTable->fieldByName("ClaimNumber")->asString(), "AB-0007");
    EXPECT_EQ(FolderTable->fieldByName("UsersClaimName")->asString(), "AB-0007");
    EXPECT_EQ(FolderTable->fieldByName("TypeOfClaim")->asString(), "PROPERTY");
    EXPECT_EQ(CabinetTable->fieldByName("AutoNumber")->asInteger(), 8);
    // GetClaimDir() follows the current claim, so from here on it names the folder just made and
    // no longer claimDir.
    const QString newDir = GetClaimDir();
    EXPECT_NE(newDir, claimDir);
    EXPECT_TRUE(orv::db::tableExists(newDir, QStringLiteral("Claims.db")));
    // Exactly one folder more: neither a second one nor a leftover from a trial name.
    EXPECT_EQ(QDir(drawerDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), foldersBefore.size() + 1);
    EXPECT_FALSE(LockoutFileName().isEmpty());
    ASSERT_NE(ClaimHistory, nullptr);
    EXPECT_TRUE(opens("TForm_LossInf")) << shownDocument().toStdString();

    // A new building estimate from the tool bar.
    ASSERT_TRUE(button("SBEstimate")->isEnabled());
    EXPECT_EQ(button("SBEstimate")->toolTip(), "New Building Estimate");
    button("SBEstimate")->click();
    {
        Table estimates(newDir, QStringLiteral("Estimate.db"));
        estimates.open();
        ASSERT_EQ(estimates.recordCount(), 1);
        EXPECT_EQ(estimates.fieldByName("Description")->asString(), "Building Estimate");
        EXPECT_EQ(estimates.fieldByName("EstimateType")->asInteger(), 2);
        EXPECT_EQ(estimates.fieldByName("LFBasis")->asString(), "SYSTEM DEFAULT");
        EXPECT_EQ(estimates.fieldByName("Coinsurance")->asFloat(), 80.0);
    }
    EXPECT_EQ(form->ODetails->currentItem()->text(0), "Building Estimate");
    // The claim now has its building estimate, so a second one of that kind is refused until the
    // first is locked, and then it becomes a supplement.
    EXPECT_FALSE(ClaimHistory->CanCreateEstimate(2));
    EXPECT_TRUE(opens("TECoverForm")) << shownDocument().toStdString();

    // Once locked, the same button makes a supplement copy.
    ClaimHistory->AddAction(haBuildingEstimateLocked);
    // The lock was written to the history directly and not through a command, so the buttons have
    // to be told to read it again.
    form->UpdateCommands();
    EXPECT_EQ(button("SBEstimate")->toolTip(), "New Building Supplement");
    button("SBEstimate")->click();
    QTreeWidgetItem *building = section("BUILDING ESTIMATE");
    // The supplement is a new row, and the estimate it was made from stays as an earlier version,
    // so the section has two nodes with the newer one first.
    ASSERT_EQ(building->childCount(), 2);
    EXPECT_EQ(building->child(0)->text(0), "Building Supplement");
    // Only the start of the text is compared because the rest of it is not fixed.
    EXPECT_TRUE(building->child(1)->text(0).startsWith(kLock + QStringLiteral("Estimate (")));
    EXPECT_EQ(form->ODetails->currentItem(), building->child(0));
    // A supplement to a locked estimate opens the claim again, and the history's status has to say
    // so.
    EXPECT_EQ(ClaimHistory->State().status, csReOpened);
    form->SBUpClick();
    EXPECT_TRUE(LockoutFileName().isEmpty());
}

TEST_F(ClaimView, AFailedNewClaimLeavesNeitherRowNorFolder)
{
    setDrawerNumbering();
    start();
    // A preference that is not a date makes the creation fail while the default values are filled
    // in.
    WriteUserPrefString(QStringLiteral("LN-Ldate"), QStringLiteral("not a date"));
    form->findChild<QAction *>(QStringLiteral("UseSetupWizard1"))->setChecked(false);
    const QStringList foldersBefore = QDir(drawerDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Messages collected while the window started are dropped, so the text looked for below must
    // come from this command.
    rec->clear();
    form->SpeedNewClaimClick();
    EXPECT_TRUE(rec->texts().contains("Could Not Create Claim, Check Preferences for Invalid Data."))
        << rec->texts().join('|').toStdString();
    // The whole list is compared and not just its length, so a folder removed by mistake while
    // another was left would be noticed too.
    EXPECT_EQ(QDir(drawerDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot), foldersBefore);
    Table claims(root, QStringLiteral("Claims.db"));
    claims.open();
    EXPECT_EQ(claims.recordCount(), 1);
    // The current row has to be back on the old claim, or later commands would work on a claim
    // that no longer exists.
    EXPECT_EQ(FolderTable->fieldByName("ClaimId")->asInteger(), 100);
    EXPECT_TRUE(LockoutFileName().isEmpty());
    EXPECT_EQ(form->Vpager->currentIndex(), 0);
}

// The drawer table stands on a drawer that the view does not show (as a drawer without a
// name once put it): the new claim is not the current row of the claim table, so nothing
// is written through that table, no blank row is added and what was made is removed.
TEST_F(ClaimView, ANewClaimOutsideTheViewIsRemovedWithoutBlankRows)
{
    addDrawer(QStringLiteral("Other"), 12, userId);
    const QString otherDir = path(QStringLiteral("KVWUSER")) + QStringLiteral("/") + drawerPath(12);
    QDir().mkpath(otherDir);
    start();
    form->findChild<QAction *>(QStringLiteral("UseSetupWizard1"))->setChecked(false);
    // Moves the drawer table alone; the tab and the claim list still show "Mine". New claims are
    // filed by this table's row, so the claim would go to drawer 12.
    ASSERT_TRUE(CabinetTable->locate(QStringLiteral("BoxID"), {12}));
    rec->clear();
    // This drawer has no automatic numbering, so the number is asked for; the answer is queued
    // before the command.
    rec->pushInput(QStringLiteral("X-1"));
    form->SpeedNewClaimClick();
    EXPECT_TRUE(rec->texts().contains("Could Not Create Claim, Check Preferences for Invalid Data."))
        << rec->texts().join('|').toStdString();
    Table claims(root, QStringLiteral("Claims.db"));
    claims.open();
    EXPECT_EQ(claims.recordCount(), 1);
    // One row is left, and its id and number show that it is the old claim with its own values,
    // not overwritten by those of the new one.
    EXPECT_EQ(claims.fieldByName("ClaimId")->asInteger(), 100);
    EXPECT_EQ(claims.fieldByName("ClaimNumber")->asString(), "F-1");
    EXPECT_TRUE(QDir(otherDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(FolderTable->fieldByName("ClaimId")->asInteger(), 100);
    EXPECT_TRUE(LockoutFileName().isEmpty());
}

// The question depends on two things set up here: a flood policy and an inventory value of zero.
// The second opening, with both values filled, is the counter-check.
TEST_F(ClaimView, AFloodContentsEstimateAsksForItsInventoryValuesWhileEitherIsZero)
{
    RegisterScopeDocumentForms();
    RegisterContentsScreens();
    for (const char *table : {"ESTIMATE.DB", "AREAS.DB", "REPAIRS.DB", "ROOFS.DB", "TRADES.DB", "ADDONS.DB", "COVERAGE.DB"})
        orv::db::copyTable(path(QStringLiteral("Empty")), QLatin1String(table), claimDir, QLatin1String(table));
    // One zero is enough: the replacement value is 0 while the actual cash value is already 250.
    appendRow(claimDir, QStringLiteral("Estimate.db"),
              {{"UniqueTransaction", 1003}, {"EstimateType", 9}, {"OrigEstType", 9}, {"Description", "Contents"},
               {"EstUppRCV", 0.0}, {"EstUppACV", 250.0}});
    {
        Table claims(root, QStringLiteral("Claims.db"));
        claims.open();
        ASSERT_TRUE(claims.locate(QStringLiteral("ClaimId"), {100}));
        claims.edit();
        claims.fieldByName("TypeOfPolicy")->setAsString(QStringLiteral("Flood Dwelling"));
        claims.post();
    }
    // The user types both values and presses OK.
    scripts[QStringLiteral("Frm_ContInventory")] = [](QDialog &d) {
        auto &dialog = static_cast<TFrm_ContInventory &>(d);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Contents Inventory "));
        // std::pair deduces const char * for both literals despite their different lengths, so the
        // two pairs have one type and can stand in the same list.
        for (auto [edit, text] : {std::pair{dialog.EditRCV, "1200"}, std::pair{dialog.EditACV, "800"}}) {
            // setText() does not emit textEdited, which Qt keeps for input by the user, so the
            // signal is sent by hand for the dialog to take the value as typed.
            edit->GetEditBox()->setText(QLatin1String(text));
            emit edit->GetEditBox()->textEdited(QLatin1String(text));
        }
        dialog.BitBtn1->click();
    };
    start();
    form->ClaimGridDblClick();
    // A local function because it runs twice. It returns nothing, as the assert macros inside it
    // require, and it finds the section anew because the tree is built again when the claim is
    // opened again.
    auto openInventory = [&] {
        QTreeWidgetItem *contents = section("CONTENTS ESTIMATE");
        ASSERT_NE(contents, nullptr);
        form->ODetails->setCurrentItem(contents->child(0)->child(0));
        ASSERT_TRUE(opens("TPFScope")) << shownDocument().toStdString();
    };
    openInventory();
    EXPECT_EQ(dialogsRun.count(QStringLiteral("Frm_ContInventory")), 1);
    // The page posts what the dialog left in the estimate row.
    form->SBUpClick();
    {
        // Read after the claim was left, since the row is posted when the page closes; the values
        // that began as 0 and 250 are now 1200 and 800.
        Table estimates(claimDir, QStringLiteral("Estimate.db"));
        estimates.open();
        ASSERT_TRUE(estimates.locate(QStringLiteral("UniqueTransaction"), {1003}));
        EXPECT_DOUBLE_EQ(estimates.fieldByName("EstUppRCV")->asFloat(), 1200);
        EXPECT_DOUBLE_EQ(estimates.fieldByName("EstUppACV")->asFloat(), 800);
    }
    // Both values set: the inventory opens without the question.
    form->ClaimGridDblClick();
    openInventory();
    // Still the one run from the first opening: a second question would make this 2.
    EXPECT_EQ(dialogsRun.count(QStringLiteral("Frm_ContInventory")), 1);
    RegisterDocumentForm(QStringLiteral("TPFScope"), {});
    ClaimViewServices services = GetClaimViewServices();
    // Only this entry is taken out of the current set; the other services stay as they were.
    services.showContentsInventory = nullptr;
    SetClaimViewServices(services);
}

TEST_F(ClaimView, TheScopeOfDamagePageShowsTheEstimatesAreaTree)
{
    RegisterScopeDocumentForms();
    for (const char *table : {"ESTIMATE.DB", "AREAS.DB", "REPAIRS.DB", "ROOFS.DB", "TRADES.DB", "ADDONS.DB", "COVERAGE.DB"})
        orv::db::copyTable(path(QStringLiteral("Empty")), QLatin1String(table), claimDir, QLatin1String(table));
    appendRow(claimDir, QStringLiteral("Areas.db"),
              {{"UniqueTransaction", 1}, {"OrderID", 1}, {"EstimateID", 1002}, {"Description", "Kitchen"}});
    appendRow(claimDir, QStringLiteral("Repairs.db"), {{"Unique", 7}, {"Area", 1}, {"Scope", 1}, {"Mat_RCV", 125.0}});
    appendRow(claimDir, QStringLiteral("Estimate.db"),
              {{"UniqueTransaction", 1002}, {"EstimateType", 2}, {"OrigEstType", 2}, {"Description", "Building"}});
    start();
    form->ClaimGridDblClick();
    QTreeWidgetItem *building = section("BUILDING ESTIMATE");
    ASSERT_NE(building, nullptr);
    // Folded so that choosing the section goes on to the first estimate's first page, the scope of
    // damage.
    building->setExpanded(false);
    form->ODetails->setCurrentItem(building);
    ASSERT_TRUE(opens("TPFScope")) << shownDocument().toStdString();
    auto *scope = qobject_cast<TPFScope *>(form->ShownDocument());
    ASSERT_NE(scope, nullptr);
    form->show(); // the page borrows the tree when it is shown
    // The tree is lent to the page and not made by it, so its parent tells whether the page has it
    // at the moment.
    EXPECT_EQ(scope->Tree()->parentWidget(), scope->TreePanel);
    // Nodes are numbered from 1, so this is the first area.
    EXPECT_EQ(scope->Tree()->Text(1), QStringLiteral("Kitchen"));
    EXPECT_EQ(scope->findChild<QLabel *>(QStringLiteral("EstimateAmount0"))->text(), QStringLiteral("125.00"));
    RegisterDocumentForm(QStringLiteral("TPFScope"), {});
}

// Choosing the estimate's own node opens its cover; the pages below it are chosen through their
// own nodes.
TEST_F(ClaimView, AnEstimateNodeOpensItsCoverPage)
{
    RegisterEstimateSettingsScreens();
    for (const char *table : {"ESTIMATE.DB", "AREAS.DB", "REPAIRS.DB", "ROOFS.DB", "TRADES.DB", "ADDONS.DB", "COVERAGE.DB",
                              "DEPS.DB"})
        orv::db::copyTable(path(QStringLiteral("Empty")), QLatin1String(table), claimDir, QLatin1String(table));
    appendRow(claimDir, QStringLiteral("Estimate.db"),
              {{"UniqueTransaction", 1002}, {"EstimateType", 2}, {"OrigEstType", 2}, {"Description", "Building"}});
    start();
    form->ClaimGridDblClick();
    QTreeWidgetItem *building = section("BUILDING ESTIMATE");
    ASSERT_NE(building, nullptr);
    ASSERT_EQ(building->childCount(), 1);
    form->ODetails->setCurrentItem(building->child(0));
    ASSERT_TRUE(opens("TECoverForm")) << shownDocument().toStdString();
    auto *cover = qobject_cast<TECoverForm *>(form->ShownDocument());
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->EName->text(), "Building");
    RegisterDocumentForm(QStringLiteral("TECoverForm"), {});
}

// An A.L.E. estimate opens its worksheet; a locked one is shown disabled.
TEST_F(ClaimView, AnAleEstimateNodeOpensItsWorksheet)
{
    RegisterEstimateSettingsScreens();
    const auto unregister = qScopeGuard([] { RegisterDocumentForm(QStringLiteral("TForm_ALE"), {}); });
    for (const char *table : {"ESTIMATE.DB", "COVERAGE.DB", "ALECATS.DB", "ALEITEMS.DB", "AUTOINCS.DB"})
        orv::db::copyTable(path(QStringLiteral("Empty")), QLatin1String(table), claimDir, QLatin1String(table));
    appendRow(claimDir, QStringLiteral("Estimate.db"),
              {{"UniqueTransaction", 1003}, {"EstimateType", 10}, {"OrigEstType", 10}, {"Description", "Motel"}});
    appendRow(claimDir, QStringLiteral("Estimate.db"),
              {{"UniqueTransaction", 1004}, {"EstimateType", 10}, {"OrigEstType", 10}, {"Description", "Locked"},
               {"Locked", true}});
    // The item belongs to the first sheet through EstID 1003; its actual cost of 60 is the amount
    // that sheet shows as $60.00.
    appendRow(claimDir, QStringLiteral("ALEITEMS.DB"), {{"CatID", 0}, {"EstID", 1003}, {"Title", "Room"}, {"Actual", 60.0}});
    start();
    form->ClaimGridDblClick();
    QTreeWidgetItem *ale = section("A. L. E. ESTIMATE");
    ASSERT_NE(ale, nullptr);
    ASSERT_EQ(ale->childCount(), 2);
    form->ODetails->setCurrentItem(ale->child(0));
    ASSERT_TRUE(opens("TForm_ALE")) << shownDocument().toStdString();
    auto *sheet = qobject_cast<TForm_ALE *>(form->ShownDocument());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->DBEdit1->text(), "Motel");
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("LActual"))->text(), "$60.00");
    EXPECT_TRUE(sheet->isEnabled());
    // The second sheet may take the first one's address once that is deleted: compare
    // through a guarded pointer, not by address.
    const QPointer<TForm_ALE> first(sheet);
    // The next wait needs both conditions: the name alone is already true for the first sheet, and
    // a different pointer alone would also hold while no document is shown.
    form->ODetails->setCurrentItem(ale->child(1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (first.isNull() || form->ShownDocument() != first) && shownDocument() == "TForm_ALE"; },
        orv::test::kPatientWaitMs));
    EXPECT_TRUE(qobject_cast<TForm_ALE *>(form->ShownDocument())->bReadOnly());
}

} // namespace

// ---------------------------------------------------------------- the print commands

// The demonstration claim's estimates open their total pages from the claim tree: the
// building estimate with its tracked mold breakout, the contents inventory's summary.
TEST_F(ClaimView, TheEstimateNodesOpenTheTotalPages)
{
    // Writes the demonstration estimates into the claim folder. It has to come before start(), so
    // that the tree finds them when the claim is opened.
    MakeDemoEstimateClaim(claimDir);
    RegisterTotalPageForms();
    const auto unregister = qScopeGuard([] { RegisterDocumentForm(QStringLiteral("TPFTotalPage"), {}); });
    start();
    form->ClaimGridDblClick();
    QTreeWidgetItem *building = section("BUILDING ESTIMATE");
    ASSERT_NE(building, nullptr);
    ASSERT_EQ(children(building->child(0)), QStringList({"Scope of Damage", "Total Page"}));
    form->ODetails->setCurrentItem(building->child(0)->child(1));
    ASSERT_TRUE(opens("TPFTotalPage")) << shownDocument().toStdString();
    auto *page = qobject_cast<TPFTotalPage *>(form->ShownDocument());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->IsContentsLayout());
    EXPECT_FALSE(page->SBMold->isHidden());
    EXPECT_NE(page->TPage->GetCell(1, 1), QStringLiteral("$ 0.00"));
    EXPECT_EQ(page->TPage->GetCell(0, 20), QStringLiteral("BUILDING FINAL TOTALS"));

    QTreeWidgetItem *contents = section("CONTENTS ESTIMATE");
    ASSERT_NE(contents, nullptr);
    ASSERT_EQ(children(contents->child(0)).value(1), QStringLiteral("Inventory Summary"));
    form->ODetails->setCurrentItem(contents->child(0)->child(1));
    // The building page and the contents page have the same name, so the test waits for the
    // contents layout and not for the name.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            auto *shown = qobject_cast<TPFTotalPage *>(form->ShownDocument());
            return shown && shown->IsContentsLayout();
        },
        orv::test::kPatientWaitMs));
    EXPECT_EQ(qobject_cast<TPFTotalPage *>(form->ShownDocument())->TPage->GetCell(0, 19),
              QStringLiteral("CONTENTS FINAL TOTALS"));
    form->SBUpClick();
}

// The building estimate's total page opens the repair summary ("Haggle") and the job
// cost calculator ("Job Cost") on the demonstration claim.
TEST_F(ClaimView, TheTotalPageOpensTheRepairSummaryAndTheJobCost)
{
    MakeDemoEstimateClaim(claimDir);
    // Goes into the data root and not into the claim folder: the cost database is shared by the
    // claims.
    MakeDemoCostDatabase(root);
    RegisterTotalPageForms();
    RegisterEstimateReviewScreens();
    const auto unregister = qScopeGuard([] {
        RegisterDocumentForm(QStringLiteral("TPFTotalPage"), {});
        SetTotalPageScreens({});
    });
    // Start at -1 and are set inside the dialog scripts. The checks for more than 0 therefore fail
    // both when a dialog never ran and when it ran with an empty list.
    int summaryLines = -1, jobCostRows = -1;
    scripts[QStringLiteral("Form_ListRepairs")] = [&summaryLines](QDialog &d) {
        auto &summary = static_cast<TForm_ListRepairs &>(d);
        summary.FormShow();
        summaryLines = int(summary.Summary().size());
        d.accept();
    };
    scripts[QStringLiteral("Form_MTJobCst")] = [&jobCostRows](QDialog &d) {
        jobCostRows = static_cast<TForm_MTJobCst &>(d).TblTrades->recordCount();
        d.accept();
    };
    start();
    form->ClaimGridDblClick();
    QTreeWidgetItem *building = section("BUILDING ESTIMATE");
    ASSERT_NE(building, nullptr);
    form->ODetails->setCurrentItem(building->child(0)->child(1));
    ASSERT_TRUE(opens("TPFTotalPage")) << shownDocument().toStdString();
    auto *page = qobject_cast<TPFTotalPage *>(form->ShownDocument());
    ASSERT_NE(page, nullptr);
    // The script runs inside this call, so `summaryLines` is filled when it returns; the job cost
    // below works the same way.
    page->SBHaggleClick();
    EXPECT_GT(summaryLines, 0);
    page->SB_MTJobCstClick();
    EXPECT_GT(jobCostRows, 0) << rec->texts().join(QLatin1Char('|')).toStdString();
    form->SBUpClick();
}

// Adds the demonstration estimates, one report and a scripted print manager to the claim. The
// script prints nothing: it notes the title and the listed items and accepts, so a test can read
// what a command had preset.
class PrintCommands : public ClaimView {
public:
    QStringList printList; // the print manager's list as it opened
    QString title;

    void SetUp() override
    {
        ClaimView::SetUp();
        MakeDemoEstimateClaim(claimDir);
        // The id 7 is used again below as LastOpenedDocumentId, to preset this letter.
        appendRow(claimDir, QStringLiteral("Report.db"), {{"UniqueTransaction", 7}, {"Description", "Letter"}});
        RegisterEstimatePrintItem();
        scripts[QStringLiteral("Form_GPrint")] = [this](QDialog &d) {
            auto &manager = static_cast<TForm_GPrint &>(d);
            title = manager.windowTitle();
            // Emptied on each opening. Without this the list of an earlier command would still be
            // there when a later one opens the manager with nothing preset.
            printList.clear();
            for (int i = 0; i < manager.TV_Dest->topLevelItemCount(); ++i)
                printList << manager.TV_Dest->topLevelItem(i)->text(0);
            // The estimate table is open while the print manager runs.
            EXPECT_TRUE(EstimateTable && EstimateTable->active());
            d.accept();
        };
    }
    void TearDown() override
    {
        // Print item classes are registered for the whole process, so those of types 7, 8 and 9
        // are taken out again before the next test.
        for (int type : {7, 8, 9})
            UnregisterPrintItemClass(type);
        ClaimView::TearDown();
    }
};

TEST_F(PrintCommands, EachCommandOpensThePrintManagerWithItsPreset)
{
    start();
    form->ClaimGridDblClick();
    ASSERT_NE(section("BUILDING ESTIMATE"), nullptr);

    const struct {
        // A pointer to the form's handler, so the three commands run through the same checks.
        void (TMainForm::*command)();
        const char *item;
    } estimates[] = {{&TMainForm::PrintBuildingEstimate1Click, "Building Estimate"},
                     {&TMainForm::PrintAPSEstimate1Click, "APS Estimate"},
                     {&TMainForm::PrintContentsEstimate1Click, "Contents Estimate"}};
    for (const auto &c : estimates) {
        // Cleared for each command, so that a dialog left in the list by the one before cannot
        // pass for this one's.
        dialogsRun.clear();
        (form.get()->*c.command)();
        EXPECT_TRUE(dialogsRun.contains(QStringLiteral("Form_GPrint")));
        EXPECT_EQ(printList, QStringList{QLatin1String(c.item)});
        // The shared ending closes the estimate table.
        EXPECT_FALSE(EstimateTable->active());
    }
    EXPECT_EQ(title, QStringLiteral("Global Print Screen"));

    // The tool button never presets, even with a document opened last.
    form->LastOpenedLevel = 3;
    // The position of the node is noted the way the window does it after opening a document.
    // Together with level 3 and the id this describes the letter as the last document, although it
    // was never opened.
    form->LastOpenedIndex = OutlineIndex(form->ODetails, section("REPORTS")->child(0));
    form->LastOpenedDocumentId = 7;
    button("SBQuickReport")->click();
    EXPECT_TRUE(printList.isEmpty());
    // The menu command presets the last opened document.
    form->LastOpenedLevel = 3;
    // The values are set again so that the menu command starts from the same state as the tool
    // button did; the difference in the lists then comes from the command alone.
    form->LastOpenedIndex = OutlineIndex(form->ODetails, section("REPORTS")->child(0));
    form->LastOpenedDocumentId = 7;
    form->Print1Click();
    EXPECT_EQ(printList, QStringList{"Letter"});
    // ... or its kind; a section node gives the plain print manager.
    form->LastOpenedLevel = 3;
    // The same level, but an estimate node: the preset is now the kind of estimate, "Contents
    // Estimate", and not a single document.
    form->LastOpenedIndex = OutlineIndex(form->ODetails, section("CONTENTS ESTIMATE")->child(0));
    form->Print1Click();
    EXPECT_EQ(printList, QStringList{"Contents Estimate"});
    // Level 2 is a section such as CONTENTS ESTIMATE itself. It names no document, so the manager
    // opens with an empty list.
    form->LastOpenedLevel = 2;
    form->Print1Click();
    EXPECT_TRUE(printList.isEmpty());

    // A maximized work area is restored first.
    button("SBMax")->setChecked(true);
    // setChecked() changes the button alone; the handler has to be called for the work area to
    // grow. The print command then has to put it back, which leaves the other button checked.
    form->SBMaxClick();
    form->PrintBuildingEstimate1Click();
    EXPECT_TRUE(button("SBMin")->isChecked());
    form->SBUpClick();
}

TEST_F(PrintCommands, TheSampleBuildingEstimatePrintsFromTheClaim)
{
    const QString file = dir.file(QStringLiteral("printed.KVP"));
    // Replaces the script from the fixture's set-up under the same name, so this time the manager
    // really prints.
    scripts[QStringLiteral("Form_GPrint")] = [file](QDialog &d) {
        auto &manager = static_cast<TForm_GPrint &>(d);
        // The output goes to a file without a set-up dialog on the way. It has to be set before
        // the print button is clicked.
        manager.ReportSystem1->setupDialog = printToFile(file);
        manager.BitBtn_Print->click();
        d.accept();
    };
    start();
    form->ClaimGridDblClick();
    form->PrintBuildingEstimate1Click();
    // The print file is read back as plain text, so the checks look at what was printed and not at
    // the layout.
    const QString text = orv::report::pagesAsText(orv::report::loadPrintFile(file));
    EXPECT_TRUE(text.contains(QLatin1String("Totals For Kitchen")));
    EXPECT_TRUE(text.contains(QLatin1String("Estimate - Mold Related Items")));
    form->SBUpClick();
}

// "New Valuation" makes a valuation of the claim and opens its wizard; leaving the
// document saves it, and its node opens the wizard again.
TEST_F(ClaimView, NewValuationOpensTheValuationWizardAndItsNodeOpensItAgain)
{
    const auto unregister = useValuationWizard();
    // The demonstration year goes into the data root, where the wizard takes its cost figures
    // from; the claim folder gets just the claim's own tables.
    WriteDemoValuationYear(root);
    copyValuationTables();
    start();
    form->show(); // the wizard sets itself up when it is shown
    form->ClaimGridDblClick();
    ASSERT_TRUE(opens("TForm_LossInf"));
    form->findChild<QAction *>(QStringLiteral("NewValuation1"))->trigger();
    ASSERT_TRUE(opens("TWizardControllerForm")) << shownDocument().toStdString() << rec->texts().join('|').toStdString();
    auto *document = qobject_cast<TValuationDocumentForm *>(form->ShownDocument());
    ASSERT_NE(document, nullptr);
    TWizardControllerForm *wizard = document->Wizard();
    EXPECT_TRUE(wizard->IsOpen());
    EXPECT_EQ(wizard->Pages.size(), 7);
    // isVisibleTo() asks whether the button would show if the wizard did, so a false here comes
    // from the button itself being hidden.
    EXPECT_FALSE(wizard->CancelBtn->isVisibleTo(wizard));
    auto *page = qobject_cast<TFI2VWizForm1 *>(wizard->ShownPage());
    ASSERT_NE(page, nullptr);
    page->OwnerLastEdit->setText(QStringLiteral("Owner"));
    // setText() alone does not count as typing, so the name is also written to the field; the
    // checks below can then see that the row was saved.
    ValueTable->fieldByName(QStringLiteral("Owner Last Name"))->setAsString(QStringLiteral("Owner"));
    // Taken while the document is open, as the row is looked up by it in a separately opened table
    // after the document is gone.
    const int id = ValueTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();

    // Closing the claim removes the document, which saves the valuation first.
    form->sbOpen->click();
    EXPECT_EQ(form->ShownDocument(), nullptr);
    {
        Table values(claimDir, QStringLiteral("Value.db"));
        values.open();
        ASSERT_TRUE(values.findKey({id}));
        EXPECT_EQ(values.fieldByName(QStringLiteral("Owner Last Name"))->asString(), QStringLiteral("Owner"));
    }
    form->ClaimGridDblClick();
    QTreeWidgetItem *valuations = section("SQFT VALUATIONS");
    ASSERT_NE(valuations, nullptr);
    // One node: leaving and returning must not make a second valuation.
    ASSERT_EQ(valuations->childCount(), 1);
    form->ODetails->setCurrentItem(valuations->child(0));
    ASSERT_TRUE(opens("TWizardControllerForm")) << shownDocument().toStdString();
    document = qobject_cast<TValuationDocumentForm *>(form->ShownDocument());
    EXPECT_EQ(qobject_cast<TFI2VWizForm1 *>(document->Wizard()->ShownPage())->OwnerLastEdit->text(), QStringLiteral("Owner"));
}

// A new valuation of a claim in Springfield, IL, as the set-up program's sample claim is,
// runs with the demonstration year from its first page to its totals the way a user goes:
// the claim's state is in the state list, the building type tree has the types of the
// first category when its page first shows, the building information page offers their
// qualities, and neither a refused Back nor leaving the document from that page leaves the
// wizard without a page.
TEST_F(ClaimView, ANewValuationOfTheSampleClaimsKindRunsToItsTotals)
{
    const auto unregister = useValuationWizard();
    WriteDemoValuationYear(root);
    copyValuationTables();
    {
        Table claims(root, QStringLiteral("Claims.db"));
        claims.open();
        // Address fields are set before start(), since the new valuation takes the state from the
        // claim row.
        ASSERT_TRUE(claims.locate(QStringLiteral("ClaimId"), {100}));
        claims.edit();
        claims.fieldByName(QStringLiteral("LCity"))->setAsString(QStringLiteral("Springfield"));
        claims.fieldByName(QStringLiteral("LState"))->setAsString(QStringLiteral("IL"));
        claims.fieldByName(QStringLiteral("LZip"))->setAsString(QStringLiteral("62701"));
        claims.post();
    }
    start();
    form->show();
    form->ClaimGridDblClick();
    ASSERT_TRUE(opens("TForm_LossInf"));
    form->findChild<QAction *>(QStringLiteral("NewValuation1"))->trigger();
    ASSERT_TRUE(opens("TWizardControllerForm")) << shownDocument().toStdString() << rec->texts().join('|').toStdString();
    TWizardControllerForm *wizard = qobject_cast<TValuationDocumentForm *>(form->ShownDocument())->Wizard();
    ASSERT_EQ(wizard->Pages.size(), 7);
    auto *info = qobject_cast<TFI2VWizForm1 *>(wizard->ShownPage());
    ASSERT_NE(info, nullptr);
    auto *states = info->findChild<QComboBox *>(QStringLiteral("StateList"));
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(states->currentText(), QStringLiteral("IL"));
    EXPECT_GE(states->findText(QStringLiteral("IL")), 0);

    wizard->NextBtnClick();
    // A page that refuses to be left shows a message and stays, so the collected texts are printed
    // when the page number is not the expected one.
    ASSERT_EQ(wizard->CurrentPage, 1) << rec->texts().join('|').toStdString();
    auto *tree = wizard->ShownPage()->findChild<QTreeWidget *>(QStringLiteral("Outline1"));
    ASSERT_NE(tree, nullptr);
    EXPECT_GT(tree->topLevelItemCount(), 0);
    // A type has to be chosen already when the page first shows; the test goes on without choosing
    // one itself.
    ASSERT_NE(tree->currentItem(), nullptr);

    wizard->NextBtnClick();
    ASSERT_EQ(wizard->CurrentPage, 2) << rec->texts().join('|').toStdString();
    QWidget *building = wizard->ShownPage();
    auto *qualities = building->findChild<QComboBox *>(QStringLiteral("QualityList"));
    ASSERT_NE(qualities, nullptr);
    ASSERT_GT(qualities->count(), 0);
    // Back before the area is entered: the page says so and stays.
    rec->clear();
    wizard->BackBtnClick();
    // The whole list is compared, which shows that the page gave this message and no other; rec
    // was cleared just before for that reason.
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Please enter Building Area before exiting.")});
    EXPECT_EQ(wizard->CurrentPage, 2);
    ASSERT_NE(wizard->ShownPage(), nullptr);
    EXPECT_TRUE(wizard->ShownPage()->isVisible());
    // Leaving the document from there warns that nothing is calculated; the valuation opens
    // again on its first page, not on an empty panel.
    rec->clear();
    // Chooses the top node of the tree, which is not a valuation, so the wizard's document is left
    // from the page that had just refused Back.
    form->ODetails->setCurrentItem(form->ODetails->topLevelItem(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownDocument() != QLatin1String("TWizardControllerForm"); },
                                orv::test::kPatientWaitMs));
    QTreeWidgetItem *valuations = section("SQFT VALUATIONS");
    ASSERT_NE(valuations, nullptr);
    ASSERT_EQ(valuations->childCount(), 1);
    form->ODetails->setCurrentItem(valuations->child(0));
    ASSERT_TRUE(opens("TWizardControllerForm")) << shownDocument().toStdString();
    // Checked after the valuation has been opened again, so it covers both steps: one warning on
    // leaving and none on returning.
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("No area specified.  Valuation will not be calculated.")});
    wizard = qobject_cast<TValuationDocumentForm *>(form->ShownDocument())->Wizard();
    ASSERT_NE(wizard->ShownPage(), nullptr);
    EXPECT_TRUE(wizard->ShownPage()->isVisible());
    // The wizard starts again on page 0, so two steps lead back to the building information on
    // page 2.
    for (int page = 0; page < 2; ++page) {
        wizard->NextBtnClick();
        ASSERT_EQ(wizard->CurrentPage, page + 1) << rec->texts().join('|').toStdString();
    }
    building = wizard->ShownPage();
    qualities = building->findChild<QComboBox *>(QStringLiteral("QualityList"));
    // The middle of the list, rounded down: with 5 qualities that is index 2, with a single one
    // index 0, so the index is valid for any list that is not empty.
    qualities->setCurrentIndex(qualities->count() / 2);
    // The area that was missing before is now given, so the page can be left and a value
    // calculated.
    ValueTable->fieldByName(QStringLiteral("Building Area"))->setAsFloat(1850);
    ValueTable->fieldByName(QStringLiteral("Building Story Height"))->setAsFloat(8);
    // Goes from page 2 to page 6, the last of seven. Each round asserts that the page has moved on
    // by one, so a page that refuses ends the test and does not keep the loop running.
    while (wizard->CurrentPage < wizard->Pages.size() - 1) {
        const int before = wizard->CurrentPage;
        wizard->NextBtnClick();
        ASSERT_EQ(wizard->CurrentPage, before + 1) << rec->texts().join('|').toStdString();
    }
    auto *totals = qobject_cast<TNI2VWizForm8 *>(wizard->ShownPage());
    ASSERT_NE(totals, nullptr);
    EXPECT_NE(totals->StructureValue->text(), QStringLiteral("$0.00"));
    form->sbOpen->click();
    EXPECT_EQ(form->ShownDocument(), nullptr);
}

// The demonstration claim's valuation, as the set-up program makes it, runs through every
// page of its wizard to the totals and prints its report from there.
TEST_F(ClaimView, TheDemonstrationValuationRunsToItsTotalsAndPrintsItsReport)
{
    const auto unregister = useValuationWizard();
    MakeDemoEstimateClaim(claimDir);
    WriteDemoValuationYear(root);
    // Comes after the demonstration claim so that its tables are kept, and before
    // AddDemoValuation(), which needs the valuation tables in the folder.
    copyValuationTables();
    AddDemoValuation(root, claimDir, kDemoBuildingEstimateId);
    const QString file = dir.file(QStringLiteral("valuation.kvp"));
    scripts[QStringLiteral("TValuationReportForm")] = [file](QDialog &d) {
        auto &report = static_cast<TValuationReportForm &>(d);
        report.ReportSystem1->setupDialog = printToFile(file);
        report.OKBtn->click();
    };
    // A custom built-in added on its page on the way must reach the totals and the report.
    scripts[QStringLiteral("TCustomBuiltinForm")] = [](QDialog &d) {
        auto &custom = static_cast<TCustomBuiltinForm &>(d);
        custom.DescriptionEdit->setPlainText(QStringLiteral("Sauna"));
        // Selects what the control holds so that the typed digits replace it and are not added to
        // it. Key clicks go through the control's own input handling, unlike setText().
        custom.UnitCostEdit->selectAll();
        QTest::keyClicks(custom.UnitCostEdit, QStringLiteral("1234"));
        custom.OKBtn->click();
    };
    start();
    form->show();
    form->ClaimGridDblClick();
    QTreeWidgetItem *valuations = section("SQFT VALUATIONS");
    ASSERT_NE(valuations, nullptr);
    ASSERT_EQ(valuations->childCount(), 1);
    form->ODetails->setCurrentItem(valuations->child(0));
    ASSERT_TRUE(opens("TWizardControllerForm")) << shownDocument().toStdString();
    TWizardControllerForm *wizard = qobject_cast<TValuationDocumentForm *>(form->ShownDocument())->Wizard();
    ASSERT_EQ(wizard->Pages.size(), 7);
    QStringList shown;
    while (wizard->CurrentPage < wizard->Pages.size() - 1) {
        const int before = wizard->CurrentPage;
        wizard->NextBtnClick();
        ASSERT_EQ(wizard->CurrentPage, before + 1) << rec->texts().join('|').toStdString();
        // Notes the page after each step, so the first page is not in the list: seven pages give
        // six names.
        shown << wizard->ShownPage()->objectName();
        // On the built-ins page the custom item is added at once, before the next step leaves the
        // page. The click runs the scripted dialog to its end.
        if (auto *builtIns = qobject_cast<TFI2vWizForm7 *>(wizard->ShownPage()))
            builtIns->CustomBtn->click();
    }
    EXPECT_EQ(shown, (QStringList{"TFI2VWizForm2", "TFI2VWizForm3", "TFI2VWizForm4", "TFI2vWizForm6", "TFI2vWizForm7",
                                  "TNI2VWizForm8"}));
    EXPECT_TRUE(dialogsRun.contains(QStringLiteral("TCustomBuiltinForm")));
    auto *totals = qobject_cast<TNI2VWizForm8 *>(wizard->ShownPage());
    ASSERT_NE(totals, nullptr);
    EXPECT_FALSE(totals->Components.left.empty());
    EXPECT_FALSE(totals->Additions.left.empty());
    // The page and the calculation are compared with each other, so no amount is written down
    // here. The check against $0.00 keeps two empty results from passing.
    EXPECT_EQ(totals->StructureValue->text(), VCostForm1->GetReplacementCostText());
    EXPECT_NE(totals->StructureValue->text(), QStringLiteral("$0.00"));
    totals->PrintReportBtn->click();
    EXPECT_TRUE(dialogsRun.contains(QStringLiteral("TValuationReportForm")));
    const QString text = orv::report::pagesAsText(orv::report::loadPrintFile(file));
    EXPECT_TRUE(text.contains(QLatin1String("Building Valuation Report"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("(demonstration data)")));
    EXPECT_TRUE(text.contains(QLatin1String("Construction Additions to the Building")));
    EXPECT_TRUE(text.contains(totals->StructureValue->text()));
    QStringList builtIns;
    for (QLabel *l : totals->Builtins.left)
        builtIns << l->text();
    // Exactly one line, so the item was neither lost nor added twice on the way to the totals.
    EXPECT_TRUE(builtIns.filter(QStringLiteral("Sauna")).size() == 1) << builtIns.join('|').toStdString();
    EXPECT_EQ(totals->BuiltinTotalValue->text(), VCostForm1->GetTotalBuiltinCostText());
    EXPECT_TRUE(text.contains(QLatin1String("Sauna"))) << text.toStdString();
    // The 1234 typed into the dialog, as the report writes an amount.
    EXPECT_TRUE(text.contains(QLatin1String("1,234.00"))) << text.toStdString();
    form->sbOpen->click(); // leaving the claim saves the valuation
    EXPECT_EQ(form->ShownDocument(), nullptr);
}

// A diagram node opens the diagram editor on its row; leaving it keeps the drawing.
TEST_F(ClaimView, ADiagramNodeOpensTheDiagramEditor)
{
    RegisterSketchScreens();
    // Registering the sketch screens also sets a print service and a text dialog hook, so the
    // guard takes back three things. The services are read first and one entry emptied, which
    // leaves the others in place.
    const auto unregister = qScopeGuard([] {
        RegisterDocumentForm(QStringLiteral("TForm_Diag32"), {});
        ClaimCommandServices services = GetClaimCommandServices();
        services.printBlankDiagramSheet = {};
        SetClaimCommandServices(services);
        orv::sketch::SetTextDialogHook({});
    });
    orv::db::copyTable(path(QStringLiteral("Empty")), QStringLiteral("DIAGS.DB"), claimDir, QStringLiteral("DIAGS.DB"));
    appendRow(claimDir, QStringLiteral("DIAGS.DB"), {{"UniqueTransaction", 1001}, {"Description", "Untitled Diagram #1"}});
    start();
    form->ClaimGridDblClick();
    QTreeWidgetItem *diagrams = section("DIAGRAMS");
    ASSERT_NE(diagrams, nullptr);
    ASSERT_EQ(diagrams->childCount(), 1);
    form->ODetails->setCurrentItem(diagrams->child(0));
    ASSERT_TRUE(opens("TForm_Diag32")) << shownDocument().toStdString();
    auto *diagram = qobject_cast<TForm_Diag32 *>(form->ShownDocument());
    ASSERT_NE(diagram, nullptr);
    ASSERT_TRUE(diagram->Editable());
    // Drawn through the surface and not with the mouse, so that the drawing has something to save.
    diagram->Drawing()->Surface()->AddRect(12, 12, 120, 96);
    EXPECT_FALSE(diagram->CloseDocument());
    form->sbOpen->click();
    orv::db::Table diags(claimDir, QStringLiteral("DIAGS.DB"));
    diags.open();
    ASSERT_TRUE(diags.findKey({1001}));
    // The closed diagram is read from its row in the table. The marker is expected in Scale and
    // the drawing itself in the blob, where the rectangle shows up as ObjType=2.
    EXPECT_EQ(diags.fieldByName(QStringLiteral("Scale"))->asFloat(), kDiagramMarker);
    EXPECT_TRUE(diags.fieldByName(QStringLiteral("DiagramBlob"))->asBytes().contains("ObjType=2"));
}

// The claim's "Messages" node shows the claim's warehouse messages by thread.
TEST_F(ClaimView, TheMessagesNodeShowsTheClaimsMessages)
{
    {
        Table claims(root, QStringLiteral("Claims.db"));
        claims.open();
        ASSERT_TRUE(claims.locate(QStringLiteral("ClaimId"), {100}));
        claims.edit();
        // Links the claim to its messages: they are matched by this server id, not by ClaimId 100.
        claims.fieldByName(QStringLiteral("SRVClaimID"))->setAsInteger(4321);
        claims.post();
        Table messages(root, QStringLiteral("Messages.db"));
        messages.open();
        // Two messages that differ in their claim id. 4321 is ours and 9999 is not, so a list
        // without a filter would show two entries. std::tuple deduces const char * for both
        // subjects, which gives the list a single type.
        for (const auto &[serverId, claimId, subject] : {std::tuple{1, 4321, "Ours"}, std::tuple{2, 9999, "Another claim's"}}) {
            messages.append();
            messages.fieldByName(QStringLiteral("SRVMessageId"))->setAsInteger(serverId);
            messages.fieldByName(QStringLiteral("SRVClaimId"))->setAsInteger(claimId);
            messages.fieldByName(QStringLiteral("Subject"))->setAsString(QLatin1String(subject));
            messages.fieldByName(QStringLiteral("IsOwner"))->setAsBoolean(false);
            messages.fieldByName(QStringLiteral("IsNew"))->setAsBoolean(true);
            messages.post();
        }
    }
    RegisterWarehouseMessages();
    const auto unregister = qScopeGuard([] { RegisterDocumentForm(QStringLiteral("TfrmMessages"), {}); });
    start();
    form->ClaimGridDblClick();
    QTreeWidgetItem *claim = form->ODetails->topLevelItem(0);
    ASSERT_NE(claim, nullptr);
    QTreeWidgetItem *node = claim->child(0)->child(3);
    EXPECT_EQ(node->text(0), QStringLiteral("Messages"));
    form->ODetails->setCurrentItem(node);
    ASSERT_TRUE(opens("TfrmMessages")) << shownDocument().toStdString();
    auto *tree = form->ShownDocument()->findChild<QTreeWidget *>(QStringLiteral("tvMessages"));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    // Column 3 of the message tree holds the subject.
    EXPECT_EQ(tree->topLevelItem(0)->text(3), QStringLiteral("Ours"));
}

// The claim's own documents open their real screens from the enclosure tree.
TEST_F(ClaimView, LossInformationAndClaimHistoryOpenTheirScreens)
{
    // The real pages read these tables, so they are put in place from the empty claim before the
    // window opens; the masks take along the files that go with each table.
    for (const char *mask : {"localpb.*", "history.*", "diary.*"})
        CopyEmptyClaimComponent(claimDir, QLatin1String(mask));
    RegisterLossInformationPage();
    RegisterClaimDocumentForms();
    const auto unregister = qScopeGuard([] {
        for (const char *name : {"TForm_LossInf", "TForm_History", "TNotepad", "TAttachFiles"})
            RegisterDocumentForm(QLatin1String(name), {});
    });
    start();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->ClaimGridDblClick();
    QTreeWidgetItem *claim = form->ODetails->topLevelItem(0);
    ASSERT_NE(claim, nullptr);
    EXPECT_TRUE(opens("TForm_LossInf")) << shownDocument().toStdString();
    auto *page = qobject_cast<TForm_LossInf *>(form->ShownDocument());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("ClaimNumberEdit"))->text(), "F-1");
    // The page edits the shared claims row itself and keeps it in edit state while it is open.
    // Closing the page posts the row, which the check for Browse further down relies on.
    EXPECT_EQ(FolderTable->state(), orv::db::DataSetState::Edit);

    form->ODetails->setCurrentItem(claim->child(0)->child(4));
    EXPECT_TRUE(opens("TForm_History")) << shownDocument().toStdString();
    // Closing the loss information page posted the claims row.
    EXPECT_EQ(FolderTable->state(), orv::db::DataSetState::Browse);
    EXPECT_EQ(form->ShownDocument()->findChild<QLabel *>(QStringLiteral("SupplementLabel"))->text(), "No Supplements");
    form->sbOpen->click();
}

// "Use Set-up Wizard" ticked and the choice "Flood Claim": the claim set-up wizard walks its
// four pages and Finish opens the destination chosen, a new preliminary report.
TEST_F(ClaimView, ANewFloodClaimGoesThroughTheClaimSetupWizardToItsDestination)
{
    setDrawerNumbering();
    // Policy 2 and the three coverages with the same PolicyID are what the wizard's policy page
    // has to choose from.
    appendRow(root, QStringLiteral("policies.db"), {{"PolicyName", QStringLiteral("Flood Dwelling Form")}, {"PolicyID", 2}});
    int unique = 1;
    for (const char *description : {"Dwelling", "Contents", "Detached Garage"})
        appendRow(root, QStringLiteral("covs.db"),
                  {{"PolicyID", 2}, {"Unique", unique++}, {"Title", QStringLiteral("Cov")},
                   {"Description", QLatin1String(description)}, {"Limittype", 1}});
    // The Carrier flag puts this address in the wizard's carrier list; as the one entry there it
    // is chosen with index 0.
    appendRow(root, QStringLiteral("MTADDS.DB"),
              {{"ContactID", 1}, {"Company", QStringLiteral("Flood Carrier")}, {"Carrier", true}});
    start();
    form->findChild<QAction *>(QStringLiteral("UseSetupWizard1"))->setChecked(true);
    // A copy taken before the registrations below, so the guard puts back the services as they
    // were and not a set that already contains the wizards.
    const ClaimViewServices saved = GetClaimViewServices();
    const auto restore = qScopeGuard([saved] { SetClaimViewServices(saved); });
    FillFormLibrary(root);
    RegisterFillInFormServices();
    RegisterFormLibraryServices();
    RegisterFormWizards();
    // Read again after the registrations so that what they set is kept; only the choice of set-up
    // is replaced.
    ClaimViewServices services = GetClaimViewServices();
    // Answers the question for the kind of claim with the flood choice, so no dialog is needed for
    // it.
    services.runClaimSetupChoice = [](QWidget *, bool) { return 6; };
    SetClaimViewServices(services);
    // The destination offered on the last page. The same number comes back in
    // NewClaimWizardResult, where 2 stands for the new preliminary report.
    WriteUserPrefString(QStringLiteral("FloodWizExitChoice"), QStringLiteral("2"));

    QStringList pages;
    // Runs in place of a modal dialog's own loop and returns its result. A dialog that is not the
    // wizard, or a page that is not the expected one, is rejected, and the list of pages then
    // shows how far it came.
    orv::controls::ScopedModalRunner runner([&pages](QDialog &dialog) {
        auto *wizard = qobject_cast<TFormWizard *>(&dialog);
        if (!wizard)
            return int(QDialog::Rejected);
        wizard->show();
        pages << wizard->windowTitle();
        auto *claimPage = qobject_cast<TForm_Floodw1b *>(wizard->ShownPage());
        if (!claimPage)
            return int(QDialog::Rejected);
        pages << claimPage->objectName();
        TPartyLookup *carrier = claimPage->Lookup(-1);
        // Entering the lookup, choosing and leaving it are given in the order a user causes them,
        // as the choice is taken over through these events.
        carrier->Enter();
        Q_EMIT carrier->Combo()->activated(0);
        carrier->Exit();
        wizard->NextBtnClick();
        auto *policy = qobject_cast<TFlood_Wiz2 *>(wizard->ShownPage());
        if (!policy)
            return int(QDialog::Rejected);
        pages << policy->objectName();
        policy->LUPolicy->setCurrentIndex(0);
        // Setting the index from code does not close the list, so the handler that takes over the
        // policy is called by hand.
        policy->LUPolicyCloseUp(0);
        for (const char *name : {"EdDwellingLimit", "EdContentsLimit"}) {
            auto *edit = policy->findChild<QLineEdit *>(QLatin1String(name));
            edit->setText(QStringLiteral("1000"));
            Q_EMIT edit->textEdited(edit->text());
            auto *link = edit->findChild<orv::dataui::FieldLink *>();
            // Carries the text from the edit into the record; the signal after it tells the page
            // that the field was left, as a move of the focus would.
            link->updateRecord();
            Q_EMIT link->exited();
        }
        wizard->NextBtnClick();
        pages << wizard->ShownPage()->objectName();
        wizard->NextBtnClick();
        pages << wizard->ShownPage()->objectName() << wizard->NextBtn->text();
        // The button now reads "Finish", and the same click that led from page to page ends the
        // wizard.
        wizard->NextBtnClick();
        return wizard->result();
    });
    form->SpeedNewClaimClick();
    EXPECT_EQ(pages, (QStringList{"Claim Setup Wizard", "TForm_Floodw1b", "TFlood_Wiz2", "TFlood_Wiz3", "TFlood_Wiz4",
                                  "Finish"}));
    EXPECT_EQ(NewClaimWizardResult, 2);
    EXPECT_EQ(FolderTable->fieldByName("TypeOfPolicy")->asString(), "Flood Dwelling Form");
    EXPECT_EQ(FolderTable->fieldByName("Carrier")->asString(), "Flood Carrier");
    const QString newClaim = GetClaimDir();
    Table estimates(newClaim, QStringLiteral("Estimate.db"));
    estimates.open();
    QList<int> kinds;
    // Finishing the flood set-up makes three estimates, of the types 2, 8 and 9, in this order.
    for (estimates.first(); !estimates.eof(); estimates.next())
        kinds << estimates.fieldByName("EstimateType")->asInteger();
    EXPECT_EQ(kinds, (QList<int>{2, 8, 9}));
    // The new claim's history records its three estimates; the claim shown before has none.
    auto creations = [](const QString &folder) {
        QList<int> actions;
        // The claim shown before was not opened in this test. Its folder may have no history
        // table, which counts as no entries.
        if (!orv::db::tableExists(folder, QStringLiteral("History.db")))
            return actions;
        Table history(folder, QStringLiteral("History.db"));
        history.open();
        for (history.first(); !history.eof(); history.next())
            for (int kind : {2, 8, 9})
                if (history.fieldByName("HAction")->asInteger() == HistoryCreationAction(kind, false))
                    actions << kind;
        return actions;
    };
    EXPECT_EQ(creations(newClaim), (QList<int>{2, 8, 9}));
    EXPECT_TRUE(creations(claimDir).isEmpty());
    Table forms(newClaim, QStringLiteral("Form.db"));
    forms.open();
    ASSERT_EQ(forms.recordCount(), 1);
    EXPECT_EQ(forms.fieldByName("Description")->asString(), "NFIP PRELIMINARY REPORT");
    EXPECT_EQ(form->ODetails->currentItem()->text(0), "NFIP PRELIMINARY REPORT");

    // The report opens, and its "Form Wizard" walks the four pages of the preliminary report.
    ASSERT_TRUE(QTest::qWaitFor([this] { return qobject_cast<TFormForm01 *>(form->ShownDocument()) != nullptr; },
                                orv::test::kPatientWaitMs));
    QStringList walked;
    {
        // Takes over from the outer runner inside this block, because the form wizard has to be
        // walked differently from the claim set-up.
        orv::controls::ScopedModalRunner walker([&walked](QDialog &dialog) {
            auto *wizard = qobject_cast<TFormWizard *>(&dialog);
            if (!wizard)
                return int(QDialog::Rejected);
            wizard->show();
            // Four pages are expected. The limit of five ends the loop even if the wizard does not
            // finish, and a fifth entry then makes the comparison fail.
            while (!wizard->Finished && walked.size() < 5) {
                walked << qobject_cast<TReportWizardPage *>(wizard->ShownPage())->TitleBar->text();
                wizard->NextBtn->click();
            }
            return int(QDialog::Accepted);
        });
        qobject_cast<TFormForm01 *>(form->ShownDocument())->FormWizardBtn->click();
    }
    // Two pages share the title "Risk", so the list has it twice; that is not a page that failed
    // to move on.
    EXPECT_EQ(walked, (QStringList{"Preliminary Report - Enclosures", "Preliminary Report - Risk",
                                   "Preliminary Report - Risk", "Preliminary Report - Origin"}));
}

// The vendor search as a user reaches it: the sample claim of a new data root, the scope
// sheet of its contents estimate's inventory on the living room, the "Dataware" command, a china pattern found
// in the demonstration vendor tables and added; the custom item entry that follows is
// accepted, and the line item stays in the living room, priced from the vendor row.
class VendorSearchFromTheSampleClaim : public MainWindowFixture {
public:
    // Given by MakeDemoClaimInDataRoot() and not put together here, since that function decides
    // where the sample claim goes.
    QString claimDir;

    // Set in the constructor because the base class's SetUp() comes too early for any later
    // assignment to count.
    VendorSearchFromTheSampleClaim() { demoCostDatabase = true; }
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterProgramScreens();
        loginAs(kUser, kPassword);
        claimDir = MakeDemoClaimInDataRoot(root, kUser);
        // The vendor tables belong below the data root in this folder, where the search looks for
        // them, and have to be there before the search is opened.
        MakeDemoVendorTables(QDir(root).filePath(QStringLiteral("DataWare/Version.1")));
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        FreeClaimHistory();
    }
};

TEST_F(VendorSearchFromTheSampleClaim, AChinaPatternBecomesALineItemOfTheArea)
{
    startOnTheSampleClaim();
    QTreeWidgetItem *scopeNode = nullptr;
    // Goes through the whole tree because the node is known by its own text and its parent's.
    // Top-level items have no parent, so that is checked before its text is read.
    for (QTreeWidgetItemIterator it(form->ODetails); *it; ++it)
        if ((*it)->text(0) == QLatin1String("Inventory of Items") && (*it)->parent()
            && (*it)->parent()->text(0) == QLatin1String("Sample Contents"))
            scopeNode = *it;
    ASSERT_NE(scopeNode, nullptr);
    form->ODetails->setCurrentItem(scopeNode);
    ASSERT_TRUE(QTest::qWaitFor([this] { return qobject_cast<TPFScope *>(form->ShownDocument()) != nullptr; },
                                orv::test::kPatientWaitMs));
    auto *scope = qobject_cast<TPFScope *>(form->ShownDocument());
    TAreaTree *areas = scope->Tree();
    // 0 means not found, as the nodes of this tree are numbered from 1.
    int livingRoom = 0;
    for (int node = 1; node <= areas->NodeCount(); ++node)
        if (areas->Text(node) == QLatin1String("Living Room Contents"))
            livingRoom = node;
    ASSERT_GT(livingRoom, 0);
    // The selected area decides where the new line item goes; the check at the end finds the item
    // in it.
    areas->SetSelected(livingRoom);

    QString counter;
    bool entryShown = false;
    scripts[QStringLiteral("Form_DataWare")] = [&](QDialog &d) {
        // A cast to a reference throws if the dialog is of another class, so a wrong dialog cannot
        // be used by mistake.
        auto &search = dynamic_cast<TForm_DataWare &>(d);
        // Chooses by text as a user would. setCurrentIndex() does not emit activated, which Qt
        // keeps for the user's own choice, so the signal is sent by hand. A text that is not in
        // the list stops this helper with the text in the message.
        const auto choose = [](QComboBox *box, const char *text) {
            const int i = box->findText(QLatin1String(text));
            ASSERT_GE(i, 0) << text;
            box->setCurrentIndex(i);
            emit box->activated(i);
        };
        choose(search.CBCategory, "China");
        // Each category has its own page of lists, at the same index as in the category box, so
        // the category has to be chosen first.
        TForm_DataWare::Page &china = search.Pages[size_t(search.CBCategory->currentIndex())];
        // The order counts: manufacturer, then pattern, then setting, each choice narrowing what
        // the next list offers.
        choose(china.cbMfg, "Lenmore");
        choose(china.cbPattern, "Blue Rose");
        choose(china.cbSetting, "ALL");
        // Copied while the dialog is open, since the label cannot be read after the search has
        // closed.
        counter = search.LCounter->text();
        ASSERT_TRUE(search.SBAdd->isEnabled());
        search.SBAdd->click();
    };
    scripts[QStringLiteral("OverrideForm")] = [&](QDialog &d) {
        entryShown = d.windowTitle() == QLatin1String("Custom Item Entry");
        d.accept();
    };
    scripts[QStringLiteral("ScopeSheet")] = [&](QDialog &d) {
        auto &sheet = dynamic_cast<TScopeSheet &>(d);
        // The dialogs are nested: this opens the search, whose Add button opens the custom item
        // entry, and both are finished before the sheet is left by the next line.
        sheet.Dataware1->trigger();
        sheet.Exit1->trigger();
    };
    dialogsRun.clear();
    scope->BitBtn5Click(true);
    // Only the first three dialogs are compared, so one that comes after them does not disturb the
    // check.
    EXPECT_EQ(dialogsRun.mid(0, 3), (QStringList{"ScopeSheet", "Form_DataWare", "OverrideForm"}));
    EXPECT_EQ(counter, QStringLiteral("DTI Database Search Results: 1 <Matches Found>"));
    EXPECT_TRUE(entryShown);

    Table repairs(claimDir, QStringLiteral("Repairs.db"));
    repairs.open();
    QStringList added;
    for (repairs.first(); !repairs.eof(); repairs.next())
        if (repairs.fieldByName("Source")->asString() == QLatin1String("DTI")
            && repairs.fieldByName("Model")->asString() == QLatin1String("Blue Rose"))
            added << QStringLiteral("%1|%2|%3|%4")
                         .arg(repairs.fieldByName("Area")->asInteger())
                         .arg(repairs.fieldByName("Make")->asString(), repairs.fieldByName("Name")->asString())
                         .arg(repairs.fieldByName("UCMaterial")->asFloat());
    // Area, make, name and unit cost of the added item: area 201 is the living room and 95 the
    // price from the vendor row. A single entry shows that the item was added once.
    EXPECT_EQ(added, QStringList{QStringLiteral("201|Lenmore|Place Setting|95")});
}
