/*
 * Tests the handheld window against table files written to a local work folder: its starting
 * state, the drawers of the claim page, drags between drawers and into the trash, the grid layout
 * taken from Control.ini, and the file transfer list. Most tests begin with open(), which writes
 * the tables, connects the window to MainPDAHook, docks it and shows the claim page; the others
 * create the bare window. Drags need no mouse, because the shared DragRunner function is replaced
 * by one that acts while the drag is under way. Results are read from the status panel, the main
 * window's command, the recorded messages and the claims file itself.
 */
#include "handheld/tests/HandheldConnectFixture.h"

#include "platform/dataui/DataGridModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

using namespace orv::handheldtest;

namespace {

// The window over local tables of the test's own, with the page handlers a connection
// installs, shown on its claim management page.
class CEIOTest : public HandheldConnectFixture {
protected:
    QString work;
    TCEIO *w = nullptr;
    std::function<void(TCEIODragDropHook &)> oldRunner;

    void SetUp() override
    {
        HandheldConnectFixture::SetUp();
        work = HandheldWorkFolder();
        QDir().mkpath(work);
        // DragRunner() gives access to one function shared by all drags. The tests replace it with
        // lambdas that refer to their own locals, so the old one is kept here and put back in
        // TearDown().
        oldRunner = TCEIODragDropHook::DragRunner();
    }
    void TearDown() override
    {
        TCEIODragDropHook::DragRunner() = oldRunner;
        HandheldConnectFixture::TearDown();
    }

    // Brings the window to the state the claim page tests start from. The access level and user
    // are read here, so a test that needs other values sets them before the call. Without
    // `controlIni` no control file is written or read.
    void open(const HandheldRows &claims, const QString &controlIni = QString())
    {
        ASSERT_TRUE(WriteHandheldTable(work, ClaimsTable(), claims, {}));
        for (const HandheldTableLayout *layout : HandheldTables()) {
            if (layout != &ClaimsTable()) {
                // Each of the other tables gets a single record with no values, so a test can tell
                // whether an action on the claims left their rows alone.
                ASSERT_TRUE(WriteHandheldTable(work, *layout, {std::vector<QVariant>(size_t(layout->fields.size()))}, {}));
            }
        }
        if (!controlIni.isEmpty()) {
            // The control file is written and read before the window is created, so its grid
            // settings are already loaded when the claim page is shown.
            orv::test::writeFile(work + QStringLiteral("Control.ini"), controlIni.toLatin1());
            MainPDAHook->Transfer = std::make_unique<TPDATransfer>(std::make_unique<orv::device::FolderDevice>(device));
            MainPDAHook->Transfer->ControlFile()->ReadControlIni();
        }
        // As at connect: "Empty PDA Trash" shows.
        command("EmptyPDATrash1")->setVisible(true);
        w = TCEIO::CreateForMainForm(main.get());
        // The handlers have to be in place before ShowPage() below, since entering the claim page
        // is itself a page change that must reach MainPDAHook.
        w->Hooks->OnRefresh = [](TCEIO *window) { MainPDAHook->HandheldClaimsRefreshed(window); };
        w->OnPageChanging = [](TPDAPageIndex c, TPDAPageIndex n) { MainPDAHook->PageChanging(c, n); };
        w->OnPageChanged = [](TPDAPageIndex p) { MainPDAHook->PageChanged(p); };
        w->SetTableFolder(work);
        w->xqryCBClaims->setParam(QStringLiteral("SecurityLevel"), CurrentAccessLevel);
        w->xqryCBClaims->setParam(QStringLiteral("UserID"), CurrentUserID);
        w->DockIntoMainForm();
        w->resize(300, 600);
        w->ShowPage(piClaimManagement);
        // As after a download: the list is read again once the page is in view.
        w->RefreshHandheldClaims();
    }

    void selectDrawer(int tab)
    {
        w->tsPDA->setCurrentIndex(tab);
    }
    QPoint tabCentre(int tab) const { return w->tsPDA->tabRect(tab).center(); }
    // The box number of each claim, in file order. It is read from CB_Claims.dbf on disk and not
    // through the window's tables, so it shows what was really written. Claims emptied from the
    // trash do not appear.
    QList<int> boxes()
    {
        QList<int> result;
        for (const QJsonValue &row : xbaseRecords(work + QStringLiteral("CB_Claims.dbf")))
            result << row.toArray()[2].toInt();
        return result;
    }
    // Runs a drag from the handheld grid of the claim in the current row; `during` acts while
    // it is under way.
    void dragFromGrid(const std::function<void()> &during)
    {
        // BeginGridDrag() below calls this runner, which performs the whole drag: first `during`,
        // then an end without a target, so a drop has to be made by `during` itself. The lambda
        // refers to `during`, which lives only as long as this call; a later drag needs a runner
        // of its own.
        TCEIODragDropHook::DragRunner() = [&](TCEIODragDropHook &hook) {
            during();
            hook.FinishDrag(nullptr, 0, 0);
        };
        w->Hooks->DragDropHook->BeginGridDrag(w->dbgPDAClaimGrid, false);
    }
};

} // namespace

TEST_F(CEIOTest, ThePagesControlsAndCaptions)
{
    // Created without open(), so the checks see the window as it is before a connection: no
    // tables, no handlers and no control file.
    w = TCEIO::CreateForMainForm(main.get());
    ASSERT_EQ(w->csNotebookPDA->count(), kPDAPageCount);
    const QStringList captions = {QStringLiteral("PDA Loading"), QStringLiteral("PDA Interface"), QStringLiteral("PDA File Transfer"),
                                  QStringLiteral("PDA Claim Management"), QStringLiteral("PDA Maintain Databases")};
    for (int i = 0; i < kPDAPageCount; ++i) {
        EXPECT_EQ(w->csNotebookPDA->tabText(i), captions[i]);
        EXPECT_EQ(w->StatusPanel(TPDAPageIndex(i))->text(), QStringLiteral("Connecting To PDA"));
    }
    // With the tab strip hidden and disabled, the user cannot switch pages by its tabs; the code
    // does it through ShowPage().
    EXPECT_FALSE(w->csNotebookPDA->tabBar()->isEnabled());
    EXPECT_TRUE(w->csNotebookPDA->tabBar()->isHidden());
    EXPECT_EQ(w->pnClaim->text(), QStringLiteral("PDA Interface"));
    EXPECT_EQ(w->GetPDAPageIndex(), piCEInterface);
    EXPECT_EQ(w->pnlPDA->minimumSize(), QSize(246, 453));
    // The controls are looked up by object name. Renaming one makes findChild() return null, and
    // the call on it then stops the test program instead of failing one expectation.
    for (const char *name : {"lblOSVersion", "lblBatteryLife", "lblNetworkPresent"})
        EXPECT_EQ(w->findChild<QLabel *>(QLatin1String(name))->text(), QStringLiteral("unknown"));
    for (const char *name : {"btnTransferClaims", "btnBackupDatabase", "btnRestoreDatabase", "btnMaintainDatabaseRestore"})
        EXPECT_FALSE(w->findChild<QPushButton *>(QLatin1String(name))->isEnabled()) << name;
    EXPECT_FALSE(w->pbFileTransfer->isEnabled());
    EXPECT_FALSE(w->Image1->pixmap().isNull()) << "the logo of the demonstration data root";
    ASSERT_EQ(w->tsPDA->count(), 4);
    EXPECT_EQ(w->tsPDA->tabText(3), QStringLiteral("Trash"));
    QStringList titles;
    for (const auto &c : w->dbgPDAClaimGrid->gridModel()->columns())
        titles << c.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Insured Name"), QStringLiteral("Policy #"), QStringLiteral("Claim #"),
                                   QStringLiteral("Our File #"), QStringLiteral("Loss Address"), QStringLiteral("Date of Loss")}));
    EXPECT_EQ(w->ModifiedTables, 0);

    // Docking puts the panel and its splitter beside the claim grid; undocking takes them back.
    w->DockIntoMainForm();
    EXPECT_EQ(w->pnlPDA->parentWidget(), dockSite);
    EXPECT_EQ(w->splPDA->parentWidget(), dockSite);
    w->UndockFromMainForm();
    EXPECT_EQ(w->pnlPDA->parentWidget(), w);
    EXPECT_FALSE(dockSite->isVisible());
}

TEST_F(CEIOTest, EnteringTheClaimPageShowsTheOutboxWithItsCount)
{
    // The second argument is the box, which decides the drawer: -600 is tab 0, -200 tab 1, -300
    // tab 2 and -400 tab 3. Cole and Abel therefore give the Outbox "2 Files", Dunn alone gives
    // tab 0 "1 File", and tab 3 stays empty.
    open({claimRow(1, -300, QStringLiteral("Cole")), claimRow(2, -300, QStringLiteral("Abel")), claimRow(3, -600, QStringLiteral("Dunn")),
          claimRow(4, -200, QStringLiteral("Eddy"))});
    EXPECT_EQ(w->tsPDA->currentIndex(), 2);
    EXPECT_EQ(w->pnClaim->text(), QStringLiteral("PDA Claim Management"));
    EXPECT_EQ(w->pnlClaimManagementStatus->text(), QStringLiteral("2 Files in Drawer"));
    // The table's current claim stays selected when it is in the drawer.
    EXPECT_EQ(w->xqryCBClaims->fieldByName(QStringLiteral("PrimaryInsName"))->asString(), QStringLiteral("Cole, Pat Q"));
    for (int tag = 0; tag < 5; ++tag)
        EXPECT_TRUE(w->Table(tag)->active()) << tag;
    selectDrawer(0);
    EXPECT_EQ(w->pnlClaimManagementStatus->text(), QStringLiteral("1 File in Drawer"));
    selectDrawer(3);
    EXPECT_EQ(w->pnlClaimManagementStatus->text(), QStringLiteral("Drawer is Empty"));
    EXPECT_FALSE(command("EmptyPDATrash1")->isEnabled());

    // Leaving the page closes the tables; coming back shows the Outbox again.
    w->ShowPage(piCEInterface);
    for (int tag = 0; tag < 5; ++tag)
        EXPECT_FALSE(w->Table(tag)->active()) << tag;
    w->ShowPage(piClaimManagement);
    EXPECT_EQ(w->tsPDA->currentIndex(), 2);
}

TEST_F(CEIOTest, ALowerAccessLevelSeesOnlyTheUsersOwnClaims)
{
    // Set before open(), which passes it to the claim query. The last argument of claimRow() is
    // the owner: both claims lie in the Outbox, but one belongs to user 1 and one to user 7, so
    // only one is counted.
    CurrentAccessLevel = 5;
    open({claimRow(1, -300, QStringLiteral("Mine"), 1), claimRow(2, -300, QStringLiteral("Theirs"), 7)});
    w->xqryCBClaims->setParam(QStringLiteral("SecurityLevel"), CurrentAccessLevel);
    w->xqryCBClaims->setParam(QStringLiteral("UserID"), CurrentUserID);
    w->RefreshHandheldClaims();
    EXPECT_EQ(w->pnlClaimManagementStatus->text(), QStringLiteral("1 File in Drawer"));
}

// A drawer refuses just the claims that already lie in it. The trash picture stands for the same
// drawer as tab 3, so for a claim in the Trash both of them refuse.
TEST_F(CEIOTest, EachDrawerTakesTheDragsOfTheOthers)
{
    open({claimRow(1, -600, QStringLiteral("Open")), claimRow(2, -200, QStringLiteral("In")), claimRow(3, -300, QStringLiteral("Out")),
          claimRow(4, -400, QStringLiteral("Trash"))});
    // For a claim of each drawer: the tabs, the trash picture and the grid it came from.
    const QList<QList<bool>> expected = {
        {false, true, true, true, true},   // Open
        {true, false, true, true, true},   // Inbox
        {true, true, false, true, true},   // Outbox
        {true, true, true, false, false},  // Trash
    };
    TCEIODragDropHook *hook = w->Hooks->DragDropHook;
    for (int tab = 0; tab < 4; ++tab) {
        selectDrawer(tab);
        QList<bool> accepted;
        dragFromGrid([&] {
            for (int t = 0; t < 4; ++t)
                accepted << w->tsPDADragOver(w->tsPDA, tabCentre(t), hook);
            // Added after the four tabs, to match the fifth value of each expected row.
            accepted << w->tsPDADragOver(w->imgTrash, QPoint(4, 4), hook);
            // Never back onto the grid the drag came from.
            EXPECT_FALSE(w->tsPDADragOver(w->dbgPDAClaimGrid, QPoint(4, 20), hook));
        });
        EXPECT_EQ(accepted, expected[tab]) << tab;
    }
    // A drag from another grid lets the handheld grid take it once its drawers are allowed.
    orv::dataui::DataGrid other;
    TCEIODragDropHook::DragRunner() = [&](TCEIODragDropHook &h) {
        // Bit 2 allows tab 2. The trash picture belongs to tab 3, whose bit is clear, so it
        // refuses, while the drop on tab 2 below is passed on.
        w->AllowedDropTabs = 0b0100;
        EXPECT_TRUE(w->tsPDADragOver(w->dbgPDAClaimGrid, QPoint(4, 20), &h));
        EXPECT_FALSE(w->tsPDADragOver(w->imgTrash, QPoint(4, 4), &h));
        bool dropped = false;
        // A drop from a grid other than the handheld's own is handed to this handler, with the
        // control it landed on as the sender. The handler writes to a local of the runner, so it
        // is good for this drag only.
        w->Hooks->OnDropDesktopClaims = [&](QObject *sender, TCEIODragDropHook *, int, int) { dropped = sender == w->tsPDA; };
        w->tsPDADragDrop(w->tsPDA, tabCentre(2), &h);
        EXPECT_TRUE(dropped);
        h.FinishDrag(nullptr, 0, 0);
    };
    hook->BeginGridDrag(&other, false);
}

TEST_F(CEIOTest, TheTabsScrollWhenADragReachesAnEndOfTheTabSet)
{
    open({claimRow(1, -300, QStringLiteral("Out"))});
    // Room for the first two tabs and 10 pixels more, so the four tabs cannot all be in view and
    // the set has to scroll.
    w->tsPDA->setFixedWidth(w->tsPDA->tabRect(0).width() + w->tsPDA->tabRect(1).width() + 10);
    TCEIODragDropHook *hook = w->Hooks->DragDropHook;
    const int right = w->tsPDA->width() - 3;
    const int y = w->tsPDA->height() / 2;
    EXPECT_EQ(w->FirstTabInView(), 0);
    // Three pixels from the right edge the drag scrolls by one tab and is refused, so this point
    // does not count as a drop on the tab under it.
    EXPECT_FALSE(w->tsPDADragOver(w->tsPDA, QPoint(right, y), hook));
    EXPECT_EQ(w->FirstTabInView(), 1);
    w->tsPDADragOver(w->tsPDA, QPoint(right, y), hook);
    w->tsPDADragOver(w->tsPDA, QPoint(right, y), hook);
    w->tsPDADragOver(w->tsPDA, QPoint(right, y), hook);
    // Three more steps from tab 1 would lead to 4, but the last tab is 3. Where scrolling stops
    // between 2 and 3 depends on the tab widths, so both are accepted.
    EXPECT_LE(w->FirstTabInView(), 3);
    EXPECT_GE(w->FirstTabInView(), 2);
    const int last = w->FirstTabInView();
    EXPECT_FALSE(w->tsPDADragOver(w->tsPDA, QPoint(2, y), hook));
    EXPECT_EQ(w->FirstTabInView(), last - 1);
    // Ends only because each call at the left edge moves the view back by one tab. The further
    // call after the loop checks that the view stays at 0.
    while (w->FirstTabInView() > 0)
        w->tsPDADragOver(w->tsPDA, QPoint(2, y), hook);
    w->tsPDADragOver(w->tsPDA, QPoint(2, y), hook);
    EXPECT_EQ(w->FirstTabInView(), 0);
}

TEST_F(CEIOTest, AClaimMovesToAnotherDrawerAndToTheTrashWhichThenEmpties)
{
    open({claimRow(1, -300, QStringLiteral("Out")), claimRow(2, -600, QStringLiteral("Open"))});
    TCEIODragDropHook *hook = w->Hooks->DragDropHook;
    // Claim 1 is current in the Outbox. Dropping it on tab 1 changes its box from -300 to -200,
    // which leaves the Outbox empty, while claim 2 keeps -600.
    dragFromGrid([&] { w->tsPDADragDrop(w->tsPDA, tabCentre(1), hook); });
    EXPECT_EQ(boxes(), (QList<int>{-200, -600}));
    // Bit 0 alone is set: a move marks the claims table as changed and no other table.
    EXPECT_EQ(w->ModifiedTables, 0b1);
    EXPECT_EQ(w->pnlClaimManagementStatus->text(), QStringLiteral("Drawer is Empty"));
    EXPECT_FALSE(command("EmptyPDATrash1")->isEnabled());

    selectDrawer(0);
    // The trash picture works as a drop on the Trash drawer: claim 2 goes from -600 to -400, and
    // with a claim in the trash the command becomes available.
    dragFromGrid([&] { w->tsPDADragDrop(w->imgTrash, QPoint(4, 4), hook); });
    EXPECT_EQ(boxes(), (QList<int>{-200, -400}));
    EXPECT_TRUE(command("EmptyPDATrash1")->isEnabled());

    // "Empty PDA Trash" from the main window on the claim page.
    rec->clear();
    FindExchangeWindow(QStringLiteral("TCEIO.EmptyPDATrash"))(main.get());
    EXPECT_EQ(boxes(), QList<int>{-200});
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_FALSE(command("EmptyPDATrash1")->isEnabled());
    // Only the claim rows go: the rows of the other tables stay.
    EXPECT_EQ(xbaseRecords(work + QStringLiteral("CB_Estimates.dbf")).size(), 1);
    // An empty trash empties without a word.
    w->EmptyPDATrash();
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_EQ(boxes(), QList<int>{-200});
}

TEST_F(CEIOTest, AClaimThatLeftTheTableCannotBeMoved)
{
    open({claimRow(1, -300, QStringLiteral("Out"))});
    TCEIODragDropHook *hook = w->Hooks->DragDropHook;
    dragFromGrid([&] {
        // The row goes from the table under the list.
        w->tblCBClaims->first();
        w->tblCBClaims->deleteRecord();
        w->tsPDADragDrop(w->tsPDA, tabCentre(0), hook);
    });
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Error - Could not Locate Claim in Table.")});
}

TEST_F(CEIOTest, TheGridTakesItsTitlesWidthsAndOrderFromTheHandheld)
{
    QString ini = QStringLiteral("[SystemInfo]\r\nLocked=0\r\n[Claims Grid]\r\n");
    const char *const titles[] = {"Insured", "Policy", "Claim", "File", "Address", "Loss Date"};
    const int order[] = {5, 4, 3, 2, 1, 0};
    // The first arg(i) fills all three %1 markers at once; the calls after it fill %2, %3 and %4
    // in turn.
    for (int i = 0; i < 6; ++i)
        ini += QStringLiteral("Claim Grid Title %1=%2\r\nClaim Grid Width %1=%3\r\nClaim Column Order %1=%4\r\n")
                   .arg(i)
                   .arg(QLatin1String(titles[i]))
                   .arg(40 + 10 * i)
                   .arg(order[i]);
    open({claimRow(1, -300, QStringLiteral("Out"))}, ini);
    QStringList shown;
    for (const auto &c : w->dbgPDAClaimGrid->gridModel()->columns())
        shown << c.title;
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Loss Date"), QStringLiteral("Address"), QStringLiteral("File"),
                                  QStringLiteral("Claim"), QStringLiteral("Policy"), QStringLiteral("Insured")}));
    // "Loss Date" is entry 5 of the file and is shown first because the order is reversed. Its
    // width is 40 + 10 * 5 = 90 pixels, converted to the grid's own unit for the comparison.
    EXPECT_EQ(w->dbgPDAClaimGrid->gridModel()->columns().first().width, w->dbgPDAClaimGrid->widthForPixels(90));
    EXPECT_EQ(w->pnlClaimManagementStatus->text(), QStringLiteral("1 File in Drawer"));
}

TEST_F(CEIOTest, TheTransferListShowsWhatIsDone)
{
    w = TCEIO::CreateForMainForm(main.get());
    w->FileTransferList->AddFile(QStringLiteral("/a/"), QStringLiteral("\\b\\"), 0, QStringLiteral("CB_Claims.dbf"));
    w->FileTransferList->AddFile(QStringLiteral("/a/"), QStringLiteral("\\b\\"), 0, QStringLiteral("CB_Claims.mdx"));
    ASSERT_EQ(w->FileTransferList->Count(), 2);
    TFileTransferItem *item = w->FileTransferList->Item(0);
    EXPECT_EQ(item->text(1), QStringLiteral("CB_Claims.dbf"));
    EXPECT_TRUE(item->icon(0).isNull());
    // Done belongs to a single item: the first row gets an icon in column 0 and a bold name in
    // column 1, while the second row stays plain.
    item->Data()->Done = true;
    w->ElTFileTransfer->setCurrentItem(item);
    EXPECT_FALSE(item->icon(0).isNull());
    EXPECT_TRUE(item->font(1).bold());
    EXPECT_FALSE(w->FileTransferList->Item(1)->font(1).bold());
    // Without a runner the list does not run.
    EXPECT_FALSE(w->FileTransferList->Execute());
    w->FileTransferList->Clear();
    EXPECT_EQ(w->FileTransferList->Count(), 0);
}
