#include "appcore/tests/TestEdition.h"
#include "foundation/MessageRoutines.h"
#include "app/main/MainForm.h"
#include "handheld/CEIO.h"
#include "handheld/HandheldTables.h"
#include "handheld/MainPDA.h"
#include "handheld/PDATransfer.h"
#include "app/main/tests/MainWindowFixture.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimFiles.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/HigherServices.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/OutlineRoutines.h"
#include "foundation/UserPrefs.h"
#include "foundation/waitloaddb.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/FileLock.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableFileState.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/OwnTempFolder.h"
#include "platform/testsupport/TestSupport.h"

#include <QTimer>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

using orv::db::Table;

const QString kAdjuster = QStringLiteral("ADJUSTER");
const QString kBob = QStringLiteral("BOB");

class MainDrawersTest : public MainWindowFixture {
protected:
    // Both stay -1 until SetUp has looked the users up, so rows that need an owner can be added
    // only after the base part of SetUp has run.
    int adjusterId = -1, bobId = -1;

    void SetUp() override
    {
        // The base set-up has to come first, because root, which the next lines write to, belongs
        // to it.
        MainWindowFixture::SetUp();
        AddDataRootUser(root, kBob, kPassword, 5);
        // The ids are read back from the data root instead of being assumed, and Bob's can be
        // found only once his row has been added above.
        adjusterId = userIdOf(kAdjuster);
        bobId = userIdOf(kBob);
    }

    // A drawer row with its folder.
    void addDrawer(const QString &name, int boxId, int userId)
    {
        // The qualified name is needed: this method hides the base's method of the same name, and
        // an unqualified call would call itself without end.
        MainWindowFixture::addDrawer(name, boxId, userId);
        QDir().mkpath(path("KVWUSER/" + drawerPath(boxId)));
        // Gives the folder some content, so the test that deletes a drawer has to remove a folder
        // that is not empty.
        orv::test::writeFile(path("KVWUSER/" + drawerPath(boxId) + "/Boxes.db.txt"), "drawer");
    }
    // Gives a claim's parent folder relative to the root, as the ClaimDir field holds it. Trash
    // and inbox are one folder each for all users, so there only UserID tells whose claim it is.
    // The spelling KVWUser matters: the move test compares the stored ClaimDir with exactly this
    // text.
    static QString folderOf(int boxId)
    {
        return boxId == TMainForm::kTrashDrawer   ? QStringLiteral("trash")
               : boxId == TMainForm::kInboxDrawer ? QStringLiteral("inbox")
                                                  : QStringLiteral("KVWUser/") + drawerPath(boxId);
    }

    // A claim row and its folder with one document and the folder's own copy of the row.
    void addClaim(int id, int boxId, int userId, const QString &lastName = QString(), bool ownRow = false)
    {
        // Folder, claim number and report text are all derived from the id, so a test can name
        // them without a lookup: id 2 gives C2.KVW, F-002 and the text "claim 2".
        const QString subDir = QStringLiteral("C%1.KVW").arg(id);
        // The number is padded to three digits so that sorting it as text keeps the order of the
        // ids: F-002 comes before F-012, where F-2 would come after F-12. This holds up to id 999.
        appendRow(root, QStringLiteral("Claims.db"),
                  {{"ClaimId", id},
                   {"BoxID", boxId},
                   {"UserID", userId},
                   {"ClaimNumber", QStringLiteral("F-%1").arg(id, 3, 10, QLatin1Char('0'))},
                   {"Primary Ins Last Name", lastName.isEmpty() ? QStringLiteral("Name%1").arg(id) : lastName},
                   {"ClaimDir", folderOf(boxId)},
                   {"ClaimSubDir", subDir}});
        const QString folder = path(folderOf(boxId)) + "/" + subDir;
        QDir().mkpath(folder);
        // The id in the text lets a test see, after a move, that the folder it finds is this
        // claim's and not another one with the same name.
        orv::test::writeFile(QDir(folder).filePath("Report.txt"), QByteArray("claim ") + QByteArray::number(id));
        if (ownRow) {
            // The empty table has to be in the folder before a row can be appended to it. A failed
            // ASSERT leaves only this helper; the calling test goes on.
            ASSERT_TRUE(CopyEmptyClaimComponent(folder, QStringLiteral("claims.*")));
            appendRow(folder, QStringLiteral("Claims.db"), {{"ClaimId", id}, {"BoxID", boxId}});
        }
    }

    // Makes the window with `user` logged in (the login loads the drawer tabs).
    void start(const QString &user)
    {
        // The login comes before the window is made, and drawers and claims are written before
        // both, so that the window finds them when it loads.
        loginAs(user, kPassword);
        // The new window is built before the assignment destroys an old one. A test that starts
        // twice must close the first window itself, as the layout test does with closeForm, or two
        // main windows would exist for a moment.
        form = std::make_unique<TMainForm>();
        ASSERT_TRUE(StartupOK);
        // Set by hand because start does not show the window; the tests that only read widget
        // state do without show.
        MainWindowShown = true;
    }

    // The claim ids of the view, in the grid's order.
    QList<int> viewIds() const
    {
        QList<int> ids;
        // The slot is the column's position inside a record, looked up once and used for each row.
        // The rows come from the filtered and sorted view, so one list of ids checks both which
        // claims are shown and in what order.
        const int slot = FolderTable->fieldByName("ClaimId")->slot();
        for (const orv::db::Record &row : FolderTable->recordsAt(0, FolderTable->recordCount()))
            ids << row.at(size_t(slot)).toInt();
        return ids;
    }
    // Moves the view's cursor and gives false when the claim is not in the current view. With no
    // rows selected, the drops in these tests act on the claim the cursor stands on.
    bool positionOn(int id) { return FolderTable->locate("ClaimId", {id}); }
    int currentClaim() const { return FolderTable->fieldByName("ClaimId")->asInteger(); }
    int boxOfClaim(int id) const
    {
        // Reads through a table of its own, because a claim that has been moved is no longer in
        // the filtered view and FolderTable would not find it. The check below is an EXPECT since
        // an ASSERT cannot be used in a function that returns a value.
        Table claims(root, QStringLiteral("Claims.db"));
        claims.open();
        EXPECT_TRUE(claims.locate("ClaimId", {id}));
        return claims.fieldByName("BoxID")->asInteger();
    }
    QString prefOf(const QString &user, const QString &key) const
    {
        // Opens the file anew on each call, so it sees what has been written to disk and not a
        // value the window merely remembers. The section is the user's name, and a missing key
        // gives an empty string.
        return orv::IniFile(path("UserP.ini")).readString(user, key, QString());
    }
    // The adjuster's drawer "Mine" shown, with claims 1 to 3 of Zeller, Adams and Miller.
    void startOnThreeInsureds()
    {
        addDrawer("Mine", 11, adjusterId);
        // The names run against the ids on purpose: by claim number the order is 1, 2, 3, by last
        // name it is 2, 3, 1 (Adams, Miller, Zeller), so the two sort orders cannot be mistaken
        // for each other.
        addClaim(1, 11, adjusterId, "Zeller");
        addClaim(2, 11, adjusterId, "Adams");
        addClaim(3, 11, adjusterId, "Miller");
        start(kAdjuster);
        form->SetTabIndex(form->TabSet1, 0);
    }
    // Finds a tab by its caption, so the tests do not depend on the order of the drawers. The
    // result -1 means there is no such tab, and the tests of deletion use it that way.
    int tabOf(const QString &caption) const
    {
        for (int t = 0; t < form->TabSet1->count(); ++t)
            if (form->TabSet1->tabText(t) == caption)
                return t;
        return -1;
    }
};

// Two users' drawers and claims in every kind of view.
class ViewsTest : public MainDrawersTest {
protected:
    void SetUp() override
    {
        MainDrawersTest::SetUp();
        addDrawer("Adjuster's", 11, adjusterId);
        addDrawer("Bob's", 12, bobId);
        // Odd ids belong to the adjuster and even ones to Bob, in pairs: 1 and 2 lie in the
        // drawers, 3 and 4 in the trash, 5 and 6 in the inbox. The expected lists in the tests
        // below rest on this layout.
        addClaim(1, 11, adjusterId);
        addClaim(2, 12, bobId);
        addClaim(3, TMainForm::kTrashDrawer, adjusterId);
        addClaim(4, TMainForm::kTrashDrawer, bobId);
        addClaim(5, TMainForm::kInboxDrawer, adjusterId);
        addClaim(6, TMainForm::kInboxDrawer, bobId);
    }
};

// What one user should see: the captions of the drawer tabs, then the claim ids for the three tabs
// of TabSet2 in their order.
struct ViewCase {
    const char *user;
    QStringList drawers;
    QList<int> all, trash, inbox;
};

// Adds the parameter to a fixture that already derives from the test base class, which is why
// WithParamInterface is used here and not TestWithParam.
class ViewsByUserTest : public ViewsTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewsByUserTest, EachViewShowsWhatTheUsersLevelAllows)
{
    const ViewCase &c = GetParam();
    start(QLatin1String(c.user));
    QStringList tabs;
    for (int t = 0; t < form->TabSet1->count(); ++t)
        tabs << form->TabSet1->tabText(t);
    EXPECT_EQ(tabs, c.drawers);
    EXPECT_TRUE(form->IsUserDrawerTab());
    // After the login the drawer set is the active one, yet none of its tabs is selected; -1
    // stands for that state.
    EXPECT_EQ(form->TabIndex(form->TabSet1), -1);

    for (int t = 0; t < form->TabSet1->count(); ++t) {
        ASSERT_TRUE(form->SetTabIndex(form->TabSet1, t));
        // Each drawer holds one claim, 2 in Bob's and 1 in the adjuster's, so a single id is
        // enough to show that the tab's filter took effect.
        EXPECT_EQ(viewIds(), QList<int>({form->TabSet1->tabText(t) == "Bob's" ? 2 : 1}));
    }
    // The press makes the second tab set the active one before its tabs are selected one after the
    // other.
    form->TabSet2MouseDown(QPoint(1, 1));
    const QList<int> expected[] = {c.all, c.trash, c.inbox};
    for (int t = 0; t < 3; ++t) {
        ASSERT_TRUE(form->SetTabIndex(form->TabSet2, t));
        EXPECT_EQ(viewIds(), expected[t]) << t;
    }
    ASSERT_TRUE(form->SetTabIndex(form->TabSet2, 0));
    // The user part of the filter is left out at level 10. For any other level and a user id of 7,
    // say, the text is "(UserID = 7) and (BoxID <> -400)". The box part is what keeps claims 3 and
    // 4 out of the view of all files.
    const QString own = QStringLiteral("(UserID = %1) and ").arg(CurrentUserID);
    EXPECT_EQ(FolderTable->filter(), (CurrentAccessLevel == 10 ? QString() : own) + "(BoxID <> -400)");
}

// Bob gets his own claims alone in the view of all files and in the trash, so {2, 6} and {4}, but
// the inbox lists claim 5 for him too although it belongs to the adjuster.
INSTANTIATE_TEST_SUITE_P(, ViewsByUserTest,
                         ::testing::Values(ViewCase{"ADJUSTER", {"Adjuster's", "Bob's"}, {1, 2, 5, 6}, {3, 4}, {5, 6}},
                                           ViewCase{"BOB", {"Bob's"}, {2, 6}, {4}, {5, 6}}));

// Goes through the life of a multi-selection: while two rows are selected, neither a tab change
// nor a press on the other set has an effect, and once the selection is cleared both work again.
TEST_F(ViewsTest, APressOnATabSetMakesItActiveAndTabChangesWaitForTheMultiSelection)
{
    start(kAdjuster);
    form->TabSet2MouseDown(QPoint(1, 1));
    EXPECT_TRUE(form->IsAllFilesTab());
    EXPECT_FALSE(form->IsTabSetActive(form->TabSet1));
    EXPECT_EQ(form->TabIndex(form->TabSet2), 0);
    EXPECT_EQ(viewIds(), QList<int>({1, 2, 5, 6}));

    // Two selected rows: no tab change, and the tree panel gives way to the notice.
    orv::dataui::DataGridModel *model = form->ClaimGrid->gridModel();
    model->selectRow(0);
    model->selectRow(1);
    EXPECT_TRUE(form->Panel_Tree->isHidden());
    EXPECT_EQ(form->pnClaim->text(), "MULTI-SELECT ENABLED");
    EXPECT_FALSE(form->sbOpen->isEnabled());
    // The refusal shows twice, in the return value and in the index that stays at 0. The press on
    // the first set below is ignored in the same way, so that set stays inactive and without a
    // selected tab.
    EXPECT_FALSE(form->SetTabIndex(form->TabSet2, 1));
    EXPECT_EQ(form->TabIndex(form->TabSet2), 0);
    form->TabSet1MouseDown(QPoint(1, 1));
    EXPECT_FALSE(form->IsTabSetActive(form->TabSet1));
    EXPECT_EQ(form->TabIndex(form->TabSet1), -1);

    // The click clears the selection, which brings back the tree panel, the open button and the
    // link between OpenClaimId and the row the cursor stands on.
    form->Panel1Click();
    EXPECT_EQ(model->selectedCount(), 0);
    EXPECT_FALSE(form->Panel_Tree->isHidden());
    EXPECT_TRUE(form->sbOpen->isEnabled());
    EXPECT_EQ(form->sbOpen->text(), "SHOW Claim Enclosure Tree");
    EXPECT_EQ(form->OpenClaimId, currentClaim());
    form->TabSet2MouseDown(QPoint(1, 1));
    EXPECT_TRUE(form->SetTabIndex(form->TabSet2, 1));
    EXPECT_TRUE(form->IsTrashTab());
    EXPECT_EQ(viewIds(), QList<int>({3, 4}));
}

// A tab bar always has a current tab: only the active set with a selected tab shows it,
// the other set draws it like its other tabs.
TEST_F(ViewsTest, OnlyTheActiveTabSetShowsACurrentTab)
{
    start(kAdjuster);
    // The check below compares painted pixels, so the window gets a real size and is on screen
    // before the tab bars are grabbed.
    form->resize(1000, 700);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Tells whether the current tab is painted differently from another tab of the same bar. It
    // compares three pixel columns near the left edge of both tabs over the whole height, and not
    // the full tabs, since their captions differ anyway.
    auto showsCurrentTab = [](QTabBar *tabs) {
        const QImage image = tabs->grab().toImage();
        const int current = tabs->currentIndex();
        // The tab to compare with is the first one, or the second when the first is current. The
        // bar therefore needs at least two tabs, which the ASSERT below makes sure of for the
        // drawers.
        const QRect a = tabs->tabRect(current), b = tabs->tabRect(current == 0 ? 1 : 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x : {1, 3, 6})
                if (image.pixel(a.left() + x, y) != image.pixel(b.left() + x, y))
                    return true;
        return false;
    };
    ASSERT_GE(form->TabSet1->count(), 2);
    // The drawer set is pressed first and last, so it is checked both before it has lost the
    // active state and after it has won it back.
    for (QTabBar *pressed : {form->TabSet1, form->TabSet2, form->TabSet1}) {
        QTabBar *other = pressed == form->TabSet1 ? form->TabSet2 : form->TabSet1;
        pressed == form->TabSet1 ? form->TabSet1MouseDown(QPoint(1, 1)) : form->TabSet2MouseDown(QPoint(1, 1));
        // TabIndex gives -1 for the inactive set, while the tab bar itself still has a current
        // index; the painting has to hide that index from the user.
        EXPECT_EQ(form->TabIndex(other), -1);
        EXPECT_TRUE(showsCurrentTab(pressed)) << pressed->objectName().toStdString();
        EXPECT_FALSE(showsCurrentTab(other)) << other->objectName().toStdString();
    }
}

// The claim grid's columns start wide enough for their whole titles.
TEST_F(ViewsTest, TheGridsColumnsShowTheirWholeTitles)
{
    start(kAdjuster);
    const QHeaderView *header = form->ClaimGrid->horizontalHeader();
    const orv::dataui::DataGridModel *model = form->ClaimGrid->gridModel();
    // Without enough columns the loop below would have nothing to check and the test would pass
    // for no reason.
    ASSERT_GT(model->columnCount(), 5);
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // The width must exceed the text's own advance by 8 pixels, so that the title does not
        // touch the edges of its section.
        EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(title) + 8) << title.toStdString();
    }
}

// Each call has to pick tab set and tab from the box the claim lies in: a drawer tab for claim 2,
// the trash for 4, the inbox for 6.
TEST_F(ViewsTest, GotoClaimSelectsTheViewThatHoldsTheClaim)
{
    start(kAdjuster);
    form->GotoClaim(2);
    EXPECT_TRUE(form->IsUserDrawerTab());
    EXPECT_EQ(form->TabIndex(form->TabSet1), tabOf("Bob's"));
    EXPECT_EQ(currentClaim(), 2);

    form->GotoClaim(4);
    EXPECT_TRUE(form->IsTrashTab());
    // Moving to a view of the second set also takes the selection from the drawer tabs, so the two
    // sets never both show one here.
    EXPECT_EQ(form->TabIndex(form->TabSet1), -1);
    EXPECT_EQ(currentClaim(), 4);

    form->GotoClaim(6);
    EXPECT_TRUE(form->IsInboxTab());
    EXPECT_EQ(currentClaim(), 6);

    // No claim has this id. The window falls back to the view of all files and says nothing.
    form->GotoClaim(999);
    EXPECT_TRUE(form->IsAllFilesTab());
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(ViewsTest, GotoClaimOfAnotherUsersDrawerNamesTheOwnerAndKeepsTheView)
{
    start(kBob);
    form->SetTabIndex(form->TabSet1, 0);
    // Kept for comparison, since a change of view would show in the filter text even if the same
    // claims happened to be listed.
    const QString filter = FolderTable->filter();
    form->GotoClaim(1);
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_EQ(rec->texts()[0], "Desired File Belongs to ADJUSTER.");
    EXPECT_EQ(FolderTable->filter(), filter);
    EXPECT_EQ(form->TabIndex(form->TabSet1), 0);
    EXPECT_EQ(currentClaim(), 2);
}

TEST_F(MainDrawersTest, TheStatusBarCountsTheView)
{
    addDrawer("Empty", 21, adjusterId);
    addDrawer("One", 22, adjusterId);
    addDrawer("Twelve", 23, adjusterId);
    addClaim(100, 22, adjusterId);
    for (int id = 1; id <= 12; ++id)
        addClaim(id, 23, adjusterId);
    start(kAdjuster);
    struct Case {
        const char *tab;
        const char *text;
    };
    // The three counts cover the three wordings: none, exactly one with the singular, and several.
    const Case cases[] = {{"Empty", "Drawer is Empty"}, {"One", "1 File in Drawer"}, {"Twelve", "12 Files in Drawer"}};
    for (const Case &c : cases) {
        ASSERT_TRUE(form->SetTabIndex(form->TabSet1, tabOf(c.tab)));
        EXPECT_EQ(form->PLeftStatus->text(), c.text);
        EXPECT_TRUE(form->pnClaim->toolTip().contains(QStringLiteral(" Drawer:         ") + c.tab + "\n"));
    }
    // The loop ended on the drawer Twelve, so the tool tip still describes a claim of that drawer.
    EXPECT_TRUE(form->pnClaim->toolTip().startsWith("\n File Information\n\n Drawer:         Twelve\n Our File #:     F-"));
    EXPECT_EQ(form->Trash->property("ImageIndex").toInt(), 0);
    // The clock keeps running, so only the shape is matched: a two-digit time with am or pm, two
    // spaces, then the date with a four-digit year.
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d (am|pm)  \\d\\d/\\d\\d/\\d{4}$").match(form->RkClockStatus1->text()).hasMatch())
        << form->RkClockStatus1->text().toStdString();

    // The sets are switched by hand here, without a mouse press: one is turned off and the other
    // on before a tab is chosen.
    form->SetTabSetActive(form->TabSet1, false);
    form->SetTabSetActive(form->TabSet2, true);
    form->SetTabIndex(form->TabSet2, 0);
    // The total is the one claim of drawer One plus the twelve of drawer Twelve; drawer Empty adds
    // nothing.
    EXPECT_EQ(form->PLeftStatus->text(), "Total of 13 Files");
    form->SetTabIndex(form->TabSet2, 1);
    EXPECT_EQ(form->PLeftStatus->text(), "Trash is Empty");
    form->SetTabIndex(form->TabSet2, 2);
    EXPECT_EQ(form->PLeftStatus->text(), "Inbox is Empty");

    // A claim in the trash fills the trash image in every view.
    form->SetTabSetActive(form->TabSet2, false);
    form->SetTabSetActive(form->TabSet1, true);
    // Clears the tab chosen earlier in the second set, so that only the drawer set has a selected
    // tab before the drop.
    form->SetTabIndex(form->TabSet2, -1);
    form->SetTabIndex(form->TabSet1, tabOf("One"));
    // Queued before the drop because the question is asked while DropOnTrash is running. The
    // drawer held claim 100 alone, so it is empty afterwards.
    rec->pushAnswer(orv::mrYes);
    form->DropOnTrash();
    EXPECT_EQ(form->PLeftStatus->text(), "Drawer is Empty");
    EXPECT_EQ(form->Trash->property("ImageIndex").toInt(), 1);
}

// What a finished piece of work says stands in its own panel of the status bar, for a
// while, and the drawer's count is read again, since the work may have brought claims in.
TEST_F(MainDrawersTest, ANoticeShowsBesideTheCountAndTheCountIsReadAgain)
{
    addDrawer("One", 22, adjusterId);
    addClaim(1, 22, adjusterId);
    start(kAdjuster);
    ASSERT_TRUE(form->SetTabIndex(form->TabSet1, tabOf("One")));
    EXPECT_EQ(form->PLeftStatus->text(), "1 File in Drawer");
    EXPECT_TRUE(form->PNoticeStatus->isHidden());
    // Another window of the program puts a second claim into the drawer, then says so.
    addClaim(2, 22, adjusterId);
    // The second claim was written straight to the table, past the window, so the count can only
    // rise from 1 to 2 if the notice makes the window read it again.
    ShowStatusNotice(QStringLiteral("F-2 downloaded from the warehouse"));
    EXPECT_EQ(form->PNoticeStatus->text(), "F-2 downloaded from the warehouse");
    EXPECT_FALSE(form->PNoticeStatus->isHidden());
    EXPECT_EQ(form->PLeftStatus->text(), "2 Files in Drawer");
    ASSERT_TRUE(form->NoticeTimer->isActive());
    // Shortens the notice's time to one millisecond and restarts the timer, so the test does not
    // sit through the real duration. The wait below lets events run for at most two seconds.
    form->NoticeTimer->setInterval(1);
    form->NoticeTimer->start();
    EXPECT_TRUE(QTest::qWaitFor([this] { return form->PNoticeStatus->isHidden(); }, 2000));
}

// Going to a claim finds it in the list's own order, which stays.
TEST_F(MainDrawersTest, GotoClaimFindsTheClaimInTheListsOwnOrder)
{
    startOnThreeInsureds();
    orv::dataui::DataGridModel *model = form->ClaimGrid->gridModel();
    // Emitting the header's signal stands in for a click on the column title.
    emit form->ClaimGrid->horizontalHeader()->sectionClicked(model->columnOfField("Primary Ins Last Name"));
    const QList<int> order{2, 3, 1};
    ASSERT_EQ(viewIds(), order);
    for (int id : {1, 2, 3}) {
        form->GotoClaim(id);
        EXPECT_EQ(currentClaim(), id);
        // recNo counts from 1 and the list index from 0. Claim 1, for example, is at index 2 of
        // the order 2, 3, 1 and so must be record 3.
        EXPECT_EQ(FolderTable->recNo(), order.indexOf(id) + 1) << id;
        EXPECT_EQ(viewIds(), order);
    }
}

TEST_F(MainDrawersTest, TitleClicksSortByIndexedColumnsButNotByTheDates)
{
    startOnThreeInsureds();
    ASSERT_EQ(viewIds(), QList<int>({1, 2, 3}));
    QHeaderView *header = form->ClaimGrid->horizontalHeader();
    orv::dataui::DataGridModel *model = form->ClaimGrid->gridModel();
    EXPECT_EQ(model->headerData(model->columnOfField("DClosed"), Qt::Horizontal).toString(), "Date Closed");

    // The index name is kept to show that the click on the date column changes nothing at all: not
    // the rows, not the index and not the stored sort key.
    const QString index = FolderTable->indexName();
    emit header->sectionClicked(model->columnOfField("DClosed"));
    EXPECT_EQ(viewIds(), QList<int>({1, 2, 3}));
    EXPECT_EQ(FolderTable->indexName(), index);
    EXPECT_EQ(prefOf(kAdjuster, "Main-Index"), "ClaimNumber");

    const int insured = model->columnOfField("Primary Ins Last Name");
    EXPECT_EQ(model->headerData(insured, Qt::Horizontal).toString(), "Insured Last Name");
    emit header->sectionClicked(insured);
    EXPECT_EQ(viewIds(), QList<int>({2, 3, 1}));
    EXPECT_EQ(prefOf(kAdjuster, "Main-Index"), "Primary Ins Last Name");
    // The image number 0 marks the column the list is sorted by; the other column asked about here
    // gets -1, for no image.
    EXPECT_EQ(form->ClaimGridCalcTitleImage("Primary Ins Last Name"), 0);
    EXPECT_EQ(form->ClaimGridCalcTitleImage("ClaimNumber"), -1);
    // Puts the cursor on the claim of Adams, because the caption is built from the current row and
    // not from the sort alone.
    positionOn(2);
    EXPECT_EQ(form->ClaimCaption("Primary Ins Last Name", false), "Insured Last Name: Adams");

    // Each order the list took has its index for a drawer's claims in that order.
    emit header->sectionClicked(model->columnOfField("ClaimNumber"));
    EXPECT_EQ(viewIds(), QList<int>({1, 2, 3}));
    // The names are read from the table file, so this checks indexes that were really written.
    // Each order must have exactly one: returning to the claim number must not add a second index
    // for it.
    const QStringList indexes =
        orv::db::tableFileIndexNames(orv::db::findTableFile(root, QStringLiteral("Claims.db")));
    for (const char *order : {"File Number", "Insured"})
        EXPECT_TRUE(indexes.filter(QStringLiteral("_BoxID__by_") + QLatin1String(order)).size() == 1)
            << order << ": " << indexes.join(' ').toStdString();
}

TEST_F(MainDrawersTest, VisibleRowsAlternateAndSelectedRowsAreWhiteOnNavy)
{
    start(kAdjuster);
    struct Case {
        bool selected;
        int visibleRow;
        QColor text, background;
    };
    // Colours alternate with the row's position on screen, counted from 0: rows 0 and 4 are white,
    // row 1 is yellow. The last case takes row 1 again to show that selection overrides the
    // alternation.
    const Case cases[] = {
        {false, 0, Qt::black, Qt::white},
        {false, 1, Qt::black, Qt::yellow},
        {false, 4, Qt::black, Qt::white},
        {true, 1, Qt::white, QColor(0, 0, 128)},
    };
    for (const Case &c : cases) {
        orv::dataui::GridCell cell;
        cell.selected = c.selected;
        cell.visibleRow = c.visibleRow;
        QColor text, background;
        QFont font;
        form->ClaimGridCalcCellColors(cell, text, background, font);
        EXPECT_EQ(text, c.text) << c.visibleRow;
        EXPECT_EQ(background, c.background) << c.visibleRow;
    }
}

TEST_F(MainDrawersTest, MovingAClaimMovesItsFolderAndANameClashGetsANewFolder)
{
    addDrawer("From", 11, adjusterId);
    addDrawer("To", 12, bobId);
    // Only this claim gets its own copy of the row in its folder, for the check further down that
    // the copy follows the move.
    addClaim(1, 11, adjusterId, QString(), true);
    addClaim(2, 11, adjusterId);
    // Occupies the folder name that claim 2 would take in the target drawer, with a file that must
    // survive the move.
    QDir().mkpath(path("KVWUSER/" + drawerPath(12) + "/C2.KVW"));
    orv::test::writeFile(path("KVWUSER/" + drawerPath(12) + "/C2.KVW/Other.txt"), "another claim");
    start(kAdjuster);
    form->SetTabIndex(form->TabSet1, tabOf("From"));

    // Not onto the drawer it is in.
    const QRect own = form->TabSet1->tabRect(tabOf("From"));
    // A drop is refused on the drawer the claim already lies in. For the other drawer the same
    // point is accepted or refused depending on the flag alone.
    EXPECT_FALSE(form->DrawersDragOver(own.center(), true));
    EXPECT_TRUE(form->DrawersDragOver(form->TabSet1->tabRect(tabOf("To")).center(), true));
    EXPECT_FALSE(form->DrawersDragOver(form->TabSet1->tabRect(tabOf("To")).center(), false));

    struct Case {
        int claim;
        bool clash;
    };
    for (const Case &c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.claim);
        ASSERT_TRUE(positionOn(c.claim));
        // Empties the recorded texts, so that the comparison below also proves that the question
        // was the only message of this move, even when the folder name clashes.
        rec->clear();
        rec->pushAnswer(orv::mrYes);
        form->DropOnDrawerTab(tabOf("To"));
        EXPECT_EQ(rec->texts(), QStringList({QStringLiteral("Move [F-00%1] to To").arg(c.claim)}));
        const QString oldFolder = path("KVWUSER/" + drawerPath(11) + QStringLiteral("/C%1.KVW").arg(c.claim));
        EXPECT_FALSE(QFileInfo::exists(oldFolder));
        Table claims(root, QStringLiteral("Claims.db"));
        // The moved claim is no longer in the From view, so its row is read through a separate
        // table.
        claims.open();
        ASSERT_TRUE(claims.locate("ClaimId", {c.claim}));
        EXPECT_EQ(claims.fieldByName("BoxID")->asInteger(), 12);
        // The owner changes with the drawer: the claims began as the adjuster's and end as Bob's,
        // because the target drawer is his.
        EXPECT_EQ(claims.fieldByName("UserID")->asInteger(), bobId);
        EXPECT_EQ(claims.fieldByName("ClaimDir")->asString(), "KVWUser/" + drawerPath(12));
        // In the clash case the new name is not known beforehand, so it is taken from the row and
        // then used to find the folder on disk. Row and folder must agree for the checks below to
        // pass.
        const QString subDir = claims.fieldByName("ClaimSubDir")->asString();
        if (c.clash) {
            EXPECT_NE(subDir, "C2.KVW");
            EXPECT_TRUE(subDir.endsWith(".KVW"));
            EXPECT_EQ(orv::test::readFile(path("KVWUSER/" + drawerPath(12) + "/C2.KVW/Other.txt")), "another claim");
        } else {
            EXPECT_EQ(subDir, "C1.KVW");
        }
        const QString newFolder = path("KVWUSER/" + drawerPath(12) + "/" + subDir);
        EXPECT_EQ(orv::test::readFile(QDir(newFolder).filePath("Report.txt")), QByteArray("claim ") + QByteArray::number(c.claim));
        if (c.claim == 1) {
            Table own(newFolder, QStringLiteral("Claims.db"));
            own.open();
            // The claim's own table holds one row, so the record it stands on after opening is the
            // right one. Its box and folder fields must match the main table's after the move.
            EXPECT_EQ(own.fieldByName("BoxID")->asInteger(), 12);
            EXPECT_EQ(own.fieldByName("ClaimSubDir")->asString(), subDir);
            EXPECT_EQ(own.fieldByName("ClaimDir")->asString(), "KVWUser/" + drawerPath(12));
        }
    }
    EXPECT_EQ(form->PLeftStatus->text(), "Drawer is Empty");
}

TEST_F(MainDrawersTest, AClaimInUseElsewhereIsNotMoved)
{
    addDrawer("From", 11, adjusterId);
    addDrawer("To", 12, adjusterId);
    addClaim(1, 11, adjusterId);
    start(kAdjuster);
    form->SetTabIndex(form->TabSet1, tabOf("From"));
    // Plays the second user by holding the lock file inside the claim's folder. The lock lasts as
    // long as this object, so it has to stay in scope until the drop has been refused.
    orv::FileLock other = orv::FileLock::tryLockDeletable(path("KVWUSER/" + drawerPath(11) + "/C1.KVW/LockOut.txt"), "BOB");
    ASSERT_TRUE(bool(other));
    // The question is answered with yes, so that the refusal can come only from the lock.
    rec->pushAnswer(orv::mrYes);
    form->DropOnDrawerTab(tabOf("To"));
    EXPECT_TRUE(rec->texts().last().contains("is in use by another user"));
    EXPECT_EQ(boxOfClaim(1), 11);
    EXPECT_TRUE(QFileInfo::exists(path("KVWUSER/" + drawerPath(11) + "/C1.KVW/Report.txt")));
    // A refused move must not leave the view's table in the middle of an edit; otherwise the next
    // action on the grid would begin with a half-changed record.
    EXPECT_EQ(FolderTable->state(), orv::db::DataSetState::Browse);
}

TEST_F(MainDrawersTest, ManySelectedClaimsMoveTogetherToTheTrash)
{
    addDrawer("Mine", 11, adjusterId);
    for (int id = 1; id <= 3; ++id)
        addClaim(id, 11, adjusterId);
    start(kAdjuster);
    form->SetTabIndex(form->TabSet1, 0);
    orv::dataui::DataGridModel *model = form->ClaimGrid->gridModel();
    // Rows 0 and 2 are claims 1 and 3. Claim 2 between them is not selected and must be the one
    // that stays in the drawer.
    model->selectRow(0);
    model->selectRow(2);
    EXPECT_TRUE(form->TrashDragOver(true));
    // One answer is enough for the whole selection: the question speaks of the selected claims and
    // is not repeated for each of them.
    rec->pushAnswer(orv::mrYes);
    form->DropOnTrash();
    EXPECT_EQ(rec->texts().first(), "Move Selected Claims to the Trash");
    EXPECT_EQ(viewIds(), QList<int>({2}));
    EXPECT_EQ(boxOfClaim(1), TMainForm::kTrashDrawer);
    EXPECT_EQ(boxOfClaim(3), TMainForm::kTrashDrawer);
    EXPECT_TRUE(QFileInfo::exists(path("trash/C3.KVW/Report.txt")));
    EXPECT_EQ(model->selectedCount(), 0);
    // The wait window shown for longer work must be gone again when the drop returns.
    EXPECT_EQ(WaitForm, nullptr);

    // The trash takes nothing while it is shown.
    form->GotoClaim(1);
    EXPECT_FALSE(form->TrashDragOver(true));
}

TEST_F(MainDrawersTest, DeletingADrawerMovesItsClaimsToTheTrashUnlessOneIsInUse)
{
    addDrawer("Keep", 10, adjusterId);
    addDrawer("Gone", 11, adjusterId);
    addDrawer("Stays", 12, adjusterId);
    addClaim(1, 11, adjusterId);
    addClaim(2, 11, adjusterId);
    addClaim(3, 12, adjusterId);
    addClaim(4, 12, adjusterId);
    start(kAdjuster);

    form->SetTabSetActive(form->TabSet2, true);
    form->SetTabSetActive(form->TabSet1, false);
    form->SetTabIndex(form->TabSet2, 0);
    // The view of all files is no user's drawer, so the command stops with a message and asks no
    // question.
    form->DeleteDrawer1Click();
    EXPECT_EQ(rec->texts(), QStringList({"Cannot Delete a System Drawer."}));

    // A point outside the bar hits no tab: the press makes the drawer set active without choosing
    // a tab, and the tab is then selected explicitly.
    form->TabSet1MouseDown(QPoint(-1, -1));
    ASSERT_TRUE(form->SetTabIndex(form->TabSet1, tabOf("Gone")));
    rec->clear();
    rec->pushAnswer(orv::mrYes);
    form->DeleteDrawer1Click();
    EXPECT_EQ(rec->texts(), QStringList({"Move all files into the trash and delete [Gone]"}));
    EXPECT_EQ(boxOfClaim(1), TMainForm::kTrashDrawer);
    EXPECT_EQ(boxOfClaim(2), TMainForm::kTrashDrawer);
    EXPECT_FALSE(QFileInfo::exists(path("KVWUSER/" + drawerPath(11))));
    EXPECT_EQ(tabOf("Gone"), -1);
    // With its tab gone, the window must choose another one and refilter the grid. It takes the
    // first, which is drawer Keep with box 10.
    EXPECT_EQ(form->TabIndex(form->TabSet1), 0);
    EXPECT_EQ(FolderTable->filter(), "(BoxID = 10)");

    // A claim locked by another workstation keeps itself and its drawer.
    form->SetTabIndex(form->TabSet1, tabOf("Stays"));
    // Claim 3 is locked while claim 4 of the same drawer is free. The free one still goes to the
    // trash, and the drawer survives because it is not empty.
    orv::FileLock other = orv::FileLock::tryLockDeletable(path("KVWUSER/" + drawerPath(12) + "/C3.KVW/LockOut.txt"), "BOB");
    ASSERT_TRUE(bool(other));
    rec->clear();
    rec->pushAnswer(orv::mrYes);
    form->DeleteDrawer1Click();
    EXPECT_EQ(boxOfClaim(3), 12);
    EXPECT_EQ(boxOfClaim(4), TMainForm::kTrashDrawer);
    EXPECT_NE(tabOf("Stays"), -1);
    EXPECT_TRUE(QFileInfo::exists(path("KVWUSER/" + drawerPath(12))));
    EXPECT_EQ(rec->texts().size(), 2); // the question and one warning: the locked claim is tried once
}

TEST_F(MainDrawersTest, ANewDrawerGetsItsTabAndItsFolder)
{
    addDrawer("Old", 11, adjusterId);
    start(kAdjuster);
    // The drawer-properties dialog names the drawer.
    const DialogServices saved = GetDialogServices();
    // Starts from a copy of the current services, so that only the drawer dialog is replaced and
    // the others keep working. Returning true stands for the user's OK.
    DialogServices named = saved;
    named.drawerProperties = [](orv::db::Table *cabinet) {
        cabinet->fieldByName("BoxName")->setAsString("Fresh");
        return true;
    };
    SetDialogServices(named);
    {
        const auto restore = qScopeGuard([&saved] { SetDialogServices(saved); });
        form->NewDrawer1Click();
    }
    ASSERT_EQ(form->TabSet1->count(), 2);
    // The new drawer has to be selected at once. Its position is asked for instead of assumed,
    // since the tabs need not be in order of creation.
    const int tab = form->TabIndex(form->TabSet1);
    ASSERT_GE(tab, 0);
    EXPECT_EQ(form->TabSet1->tabText(tab), "Fresh");
    EXPECT_TRUE(form->IsUserDrawerTab());
    EXPECT_EQ(form->PLeftStatus->text(), "Drawer is Empty");
    EXPECT_TRUE(orv::db::tableExists(GetDrawerDir(), QStringLiteral("Boxes.db")));
}

// With more drawer tabs than fit, the deferred start-up step scrolls them so that the tab
// before the selected one is the first shown.
TEST_F(MainDrawersTest, TheDeferredStartScrollsTheDrawerTabsToTheSelectedOne)
{
    // Thirty drawers are more than a window 900 pixels wide can show. The two-digit numbers keep
    // the captions in the same order when sorted as text and as numbers.
    for (int i = 0; i < 30; ++i)
        addDrawer(QStringLiteral("Drawer number %1").arg(i, 2, 10, QLatin1Char('0')), 100 + i, adjusterId);
    start(kAdjuster);
    WriteUserPrefString(QStringLiteral("MaximizeProgramonStartup1"), QStringLiteral("FALSE"));
    form->resize(900, 600);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(form->SetTabIndex(form->TabSet1, 20));
    QTabBar *tabs = form->TabSet1;
    // Gives the first tab whose left edge is inside the bar. Tabs that are scrolled away to the
    // left have a negative position; -1 means that none qualifies.
    auto firstShown = [tabs] {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabRect(i).left() >= 0)
                return i;
        return -1;
    };
    ASSERT_GT(tabs->tabRect(tabs->count() - 1).right(), tabs->width()); // they do not all fit
    form->DeferredStartup();
    // Tab 20 is selected, so the one before it, 19, must come first. The scrolling must not change
    // the selection itself.
    EXPECT_EQ(firstShown(), 19);
    EXPECT_EQ(form->TabIndex(tabs), 20);
}

TEST_F(MainDrawersTest, TheStoredGridLayoutAndTheLastClaimComeBack)
{
    addDrawer("Mine", 11, adjusterId);
    addClaim(1, 11, adjusterId);
    addClaim(2, 11, adjusterId);
    start(kAdjuster);
    orv::dataui::DataGridModel *model = form->ClaimGrid->gridModel();
    const QStringList before = [&] {
        QStringList names;
        for (int c = 0; c < model->columnCount(); ++c)
            names << model->columnFieldName(c);
        return names;
    }();
    // Pins down the default order first, because the later comparison is only meaningful if the
    // move below really changes something.
    ASSERT_EQ(before.mid(0, 3), QStringList({"ClaimNumber", "Primary Ins Last Name", "Primary Ins First Name"}));
    ASSERT_EQ(before.last(), "NewMessages");
    model->moveColumn(model->columnOfField("DClosed"), 0);
    model->setColumnWidth(model->columnOfField("PolicyNumber"), 25);
    form->SaveGridColumns();
    // A column's position and its width are stored under separate keys, the width key ending in W.
    // The position counts from 0, so the column moved to the front is stored as "0".
    EXPECT_EQ(prefOf(kAdjuster, "Main-Grid-DClosed"), "0");
    EXPECT_EQ(prefOf(kAdjuster, "Main-Grid-PolicyW"), "25");
    form->GotoClaim(2);
    closeForm(); // stores the current claim

    // The next start.
    start(kAdjuster);
    model = form->ClaimGrid->gridModel();
    EXPECT_EQ(model->columnFieldName(0), "ClaimNumber"); // nothing applied before the first show
    // Called directly because the window is not shown in this test, and until then the default
    // order is in place, as the check above confirms.
    form->LoadGridColumns();
    QStringList after;
    for (int c = 0; c < model->columnCount(); ++c)
        after << model->columnFieldName(c);
    QStringList expected = before;
    // Moving one entry to the front pushes the others back by one and keeps their order among
    // themselves, which is what moving a column does.
    expected.move(expected.indexOf("DClosed"), 0);
    EXPECT_EQ(after, expected);
    EXPECT_EQ(model->columnWidth(model->columnOfField("PolicyNumber")), 25);
    // The login alone would not select a claim in a drawer; claim 2 returns because closing the
    // first window stored it.
    EXPECT_EQ(currentClaim(), 2);
    EXPECT_TRUE(form->IsUserDrawerTab());
}

TEST_F(MainDrawersTest, TheCaptionFollowsTheSortKeyTheEditionAndTheStatus)
{
    addDrawer("Mine", 11, adjusterId);
    addClaim(1, 11, adjusterId, "Adams");
    start(kAdjuster);
    form->SetTabIndex(form->TabSet1, 0);
    struct Case {
        Edition edition;
        const char *key;
        const char *caption;
    };
    // LStreet has no caption of its own, so it shows the fallback, which depends on the edition:
    // the file number for the adjuster and the client's last name for the contractor.
    // UsersClaimName was not filled in, so its label stands without a value.
    const Case cases[] = {
        {Edition::Adjuster, "ClaimNumber", "Our File Number: F-001"},
        {Edition::Adjuster, "UsersClaimName", "Claim Number: "},
        {Edition::Adjuster, "LStreet", "Our File Number: F-001"},
        {Edition::Contractor, "ClaimNumber", "TOLK Office: F-001"},
        {Edition::Contractor, "LStreet", "Client Last Name: Adams"},
        {Edition::Contractor, "DateOfLoss", ""},
    };
    for (const Case &c : cases) {
        // The edition holds for one turn of the loop and is put back when this object goes out of
        // scope, so the checks after the loop run under the original one.
        ScopedTestEdition edition(c.edition);
        EXPECT_EQ(form->ClaimCaption(c.key, false), c.caption) << c.key;
    }
    // The status part runs only if the table has the field. The second argument of ClaimCaption
    // adds the status in front, and the panel checked at the end shows the caption without it.
    if (orv::db::Field *status = FolderTable->findField("ClaimStatus")) {
        FolderTable->edit();
        status->setAsInteger(2);
        FolderTable->post();
        EXPECT_EQ(form->ClaimCaption("ClaimNumber", true), "(  RE-OPENED ) - Our File Number: F-001");
    }
    EXPECT_EQ(form->pnClaim->text(), form->ClaimCaption("ClaimNumber", false));
}

TEST_F(MainDrawersTest, RecentClaimsAndTheLeftPaneSide)
{
    start(kAdjuster);
    // The list is global. The first entry is too long for the menu and the second is empty, so one
    // call covers both kinds.
    MRUClaims[0] = TMRUClaim{QStringLiteral("A claim with a rather long name indeed"), 7};
    MRUClaims[1] = TMRUClaim{};
    form->UpdateRecentClaimsMenu(); // without the items nothing happens
    // The menu entry is found by its object name among the form's children, so creating it with
    // this parent and name is enough for the next update to fill it.
    auto *item = new QAction(form.get());
    item->setObjectName(QStringLiteral("mru1"));
    form->UpdateRecentClaimsMenu();
    EXPECT_EQ(item->text(), "&1 A claim with a rather long name i"); // 33 characters
    EXPECT_TRUE(item->isVisible());
    // The recent claims are hidden on this other page of the pager, so the visibility has to
    // follow the page.
    form->Vpager->setCurrentIndex(1);
    EXPECT_FALSE(item->isVisible());
    // The list outlives the window, so it is emptied here to keep the entries out of later tests.
    ClearMRUClaims();

    // The side of the pane is its place in the layout: index 0 is the left edge and the last index
    // the right one.
    auto *layout = form->VPager2->parentWidget()->layout();
    EXPECT_EQ(layout->indexOf(form->VPager2), 0);
    form->RHClick();
    EXPECT_EQ(layout->indexOf(form->VPager2), layout->count() - 1);
    EXPECT_EQ(prefOf(kAdjuster, "MainOutlineLocation"), "RIGHT");
    form->LHClick();
    EXPECT_EQ(layout->indexOf(form->VPager2), 0);
    EXPECT_EQ(prefOf(kAdjuster, "MainOutlineLocation"), "LEFT");
}

// ---------------------------------------------------------------- the routines

TEST_F(MainDrawersTest, ClearingTheTreeFreesWhatItsNodesHold)
{
    addDrawer("Mine", 11, adjusterId);
    start(kAdjuster);
    QTreeWidget *tree = form->ODetails;
    auto *claim = new QTreeWidgetItem(tree, {"Claim Enclosures (OPEN)"});
    new QTreeWidgetItem(claim, {"CLAIM DATA"});
    auto *section = new QTreeWidgetItem(claim, {"REPORTS"});
    auto *table = new QObject(form.get());
    // The section is found through the tag of the object attached to its node, not through the
    // node's text.
    table->setProperty("Tag", 3);
    TMainForm::SetNodeTable(section, table);
    auto *document = new QTreeWidgetItem(section, {"A report"});
    void *block = nullptr;
    ASSERT_TRUE(AllocTrackedMem(block, 4, "test"));
    TMainForm::SetNodeBlock(document, block);
    // Nodes are counted from 1 down the tree: the claim is 1, CLAIM DATA 2, REPORTS 3 and the
    // report 4. Tag 3 thus gives node 3, and the place for the section's next page is 5, just
    // after its last child. A tag that is not found gives 1, the top node.
    EXPECT_EQ(TMainForm::FindSectionNode(tree, 3), 3);
    EXPECT_EQ(TMainForm::FindSectionPageNode(tree, 3), 5);
    EXPECT_EQ(TMainForm::FindSectionNode(tree, 9), 1);
    EXPECT_EQ(TMainForm::FindSectionPageNode(tree, 9), 1);

    // The pointer turns null when the object is destroyed. The object's parent is the form, which
    // lives on, so only the clearing of the tree can have deleted it.
    QPointer<QObject> watched(table);
    form->SetTabIndex(form->TabSet1, 0); // an empty drawer
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    rec->clear();
    // Freeing the block a second time shows that the tree has already freed it: the tracked
    // allocator reports an unknown pointer in place of freeing it. The texts are cleared first so
    // that this report stands alone.
    void *again = block;
    FreeTrackedMem(again, 4, "test");
    EXPECT_EQ(rec->texts(), QStringList({"Bad Pointer Freed"})); // freed already
    EXPECT_EQ(form->OpenClaimId, -1);
    EXPECT_FALSE(form->sbOpen->isEnabled());
    EXPECT_EQ(form->sbOpen->property("Tag").toInt(), 0);
    EXPECT_TRUE(form->Panel_Message->isHidden());
}

TEST_F(MainDrawersTest, OwnersAndUserNamesAreLookedUp)
{
    addDrawer("Bob's", 12, bobId);
    start(kAdjuster);
    EXPECT_EQ(TMainForm::GetDrawerOwner(12), bobId);
    // A lookup that finds nothing still gives a usable value: -1 for the owner of an unknown
    // drawer and a fixed word for an unknown user.
    EXPECT_EQ(TMainForm::GetDrawerOwner(99), -1);
    EXPECT_EQ(TMainForm::GetUserName(bobId), kBob);
    EXPECT_EQ(TMainForm::GetUserName(-7), "Unknown");
}

TEST_F(MainDrawersTest, TooManyClaimsAreWarnedAboutUntilTheUserSaysNoMore)
{
    addDrawer("Bob's", 12, bobId);
    {
        Table claims(root, QStringLiteral("Claims.db"));
        claims.open();
        // Writes the rows through one open table, because addClaim would also make a folder and a
        // report for each of the 249 claims, which the counting does not need. Ids 1 to 9 are
        // closed where the field exists.
        for (int id = 1; id <= 249; ++id) {
            claims.append();
            claims.fieldByName("ClaimId")->setAsInteger(id);
            claims.fieldByName("BoxID")->setAsInteger(12);
            claims.fieldByName("UserID")->setAsInteger(bobId);
            if (orv::db::Field *closed = claims.findField("ClaimIsClosed"))
                closed->setAsBoolean(id <= 9);
            claims.post();
        }
    }
    start(kBob);
    int shown = 0;
    QString counts;
    bool dontShow = false;
    // Runs in place of the user when the dialog of this name opens. The variables are captured by
    // reference, so the test can change the answer by setting dontShow before a later call.
    scripts[QStringLiteral("FormExcessiveClaims")] = [&](QDialog &d) {
        ++shown;
        counts = d.findChild<QLabel *>(QStringLiteral("MessageLabel"))->text();
        d.findChild<QCheckBox *>(QStringLiteral("DontShowCheck"))->setChecked(dontShow);
        d.accept();
    };
    // 249 claims lie one below the limit, so no dialog may open. The claim added next reaches it.
    form->WarnExcessiveClaims();
    EXPECT_EQ(shown, 0);

    addClaim(250, 12, bobId);
    int total = 0, closed = 0;
    form->GetUserClaimCounts(total, closed);
    EXPECT_EQ(total, 250);
    EXPECT_EQ(closed, 9);
    form->WarnExcessiveClaims();
    EXPECT_EQ(shown, 1);
    // The open claims are the total less the closed ones: 250 - 9 = 241.
    EXPECT_TRUE(counts.contains("You currently have 250 claims, of which 241 are open, and 9 are closed."))
        << counts.toStdString();
    EXPECT_EQ(prefOf(kBob, "ShowExcessiveClaimWarn"), "TRUE");

    dontShow = true;
    // The dialog still opens for this call, since the box is ticked only inside it. The call after
    // that finds the stored preference and stays silent.
    form->WarnExcessiveClaims();
    EXPECT_EQ(shown, 2);
    form->WarnExcessiveClaims();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(prefOf(kBob, "ShowExcessiveClaimWarn"), "FALSE");

    // Level 10 counts every user's claims against 500.
    CurrentAccessLevel = 10;
    // Turns the warning on again, so that the missing dialog below is due to the higher limit, 250
    // being under 500, and not to the earlier tick.
    WriteUserPrefBool(QStringLiteral("ShowExcessiveClaimWarn"), true);
    form->WarnExcessiveClaims();
    EXPECT_EQ(shown, 2);
}

// The home screen as a user sees it: three drawers, claims in the grid, the menus and the
// status bar. The picture is saved beside the tests (under xvfb-run it is drawn by X).
TEST_F(MainDrawersTest, Screenshot)
{
    addDrawer(QStringLiteral("Open Claims"), 11, adjusterId);
    addDrawer(QStringLiteral("Storm 2026"), 12, adjusterId);
    addDrawer(QStringLiteral("Closed"), 13, adjusterId);
    // The remainder spreads the twelve claims evenly over boxes 11 to 13, four in each: claim 3
    // goes to 11, claim 1 to 12 and claim 2 to 13.
    for (int id = 1; id <= 12; ++id)
        addClaim(id, 11 + id % 3, adjusterId, QStringLiteral("Insured%1").arg(id));
    start(kAdjuster);
    form->resize(900, 560);
    form->show();
    // Lets the events of the first show run before the columns are loaded; the second call further
    // down gets the changes painted before the picture is taken.
    QApplication::processEvents();
    form->LoadGridColumns();
    form->UpdateStatusBar();
    QApplication::processEvents();
    // The folder comes from the environment, or is the current one when the variable is not set.
    const QString dir = qEnvironmentVariable("ORV_TEST_BINARY_DIR", QDir::currentPath());
    const QPixmap shot = form->grab();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QDir(dir).filePath(QStringLiteral("main-window.png"))));
}

} // namespace

TEST_F(ViewsTest, TheHandheldTransfersSeeTheWindowsDrawersAndViews)
{
    start(kAdjuster);
    // The handheld code reaches the main window through this record of widgets and functions, not
    // through the form itself, so each entry is compared with what the form does.
    const THandheldDesktop &desk = HandheldDesktop();
    EXPECT_EQ(desk.ClaimGrid, form->ClaimGrid);
    EXPECT_EQ(desk.TabSet1, form->TabSet1);
    EXPECT_EQ(desk.TabSet2, form->TabSet2);
    EXPECT_TRUE(form->ClaimGrid->viewport()->acceptDrops());
    EXPECT_EQ(desk.DrawerOfTab(tabOf("Adjuster's")), 11);
    EXPECT_EQ(desk.DrawerOfTab(tabOf("Bob's")), 12);
    // With -1 for both arguments no drawer or user limits the grid, and the filter is the one of
    // the view of all files.
    desk.FilterClaimGrid(-1, -1);
    EXPECT_EQ(FolderTable->filter(), "(BoxID <> -400)");
    desk.FilterClaimGrid(12, -1);
    EXPECT_EQ(viewIds(), QList<int>{2});
    ASSERT_TRUE(form->SetTabIndex(form->TabSet1, tabOf("Bob's")));
    EXPECT_TRUE(desk.IsUserDrawerTab());
    form->TabSet2MouseDown(QPoint(1, 1));
    ASSERT_TRUE(form->SetTabIndex(form->TabSet2, 2));
    EXPECT_TRUE(desk.IsInboxTab());
    EXPECT_FALSE(desk.IsTrashTab() || desk.IsUserDrawerTab());
    desk.SetShownClaimID(5);
    EXPECT_EQ(form->OpenClaimId, 5);
    // Without a handheld's claim page the grid drags as it always did.
    EXPECT_FALSE(form->StartHandheldDrag());
    // Destroying the window must take its widgets out of the record, or the handheld code would
    // keep pointers to deleted objects.
    form.reset();
    EXPECT_EQ(HandheldDesktop().ClaimGrid, nullptr);
}

namespace {

// A drag event over a widget, as the platform's drag loop sends it; whether it was accepted.
bool dragEvent(QWidget *target, QEvent::Type type, const QPoint &at)
{
    // The data lives on the stack, which is enough because sendEvent returns only after the widget
    // has handled the event.
    QMimeData mime;
    mime.setData(QByteArrayLiteral("application/x-orvane-handheld-claim"), QByteArray());
    // Enter and move events derive from the drop event, so one pointer type holds all three kinds.
    std::unique_ptr<QDropEvent> event;
    if (type == QEvent::DragEnter)
        event = std::make_unique<QDragEnterEvent>(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    else if (type == QEvent::DragMove)
        event = std::make_unique<QDragMoveEvent>(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    else
        event = std::make_unique<QDropEvent>(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that a true result can come only from the widget's own handling.
    event->setAccepted(false);
    QCoreApplication::sendEvent(target, event.get());
    return event->isAccepted();
}

// The drag entering `target` at `at` and leaving it again; whether it was accepted there.
bool dragPast(QWidget *target, const QPoint &at)
{
    const bool accepted = dragEvent(target, QEvent::DragEnter, at);
    // An enter event must be followed by a leave or a drop; the leave lets the widget end its drag
    // state, so the next place is tried from a fresh start.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(target, &leave);
    return accepted;
}

// The widget a drag at `at` of `over` is given to, found as Qt finds it: the deepest
// widget there, then up its parents to the first that takes drops.
QWidget *dropTargetAt(QWidget *over, const QPoint &at)
{
    QWidget *window = over->window();
    // childAt expects window coordinates and gives null where there is no child. The climb to the
    // parents can also end in null, when nothing there takes drops, so callers must allow for
    // that.
    QWidget *target = window->childAt(over->mapTo(window, at));
    while (target && !target->acceptDrops())
        target = target->parentWidget();
    return target;
}

} // namespace

// Claims dragged between the claim grid and the handheld's claim page by the mouse and
// drag events the widgets get: the grid's drag goes through the handheld's drag hook, the
// handheld's drawers take the desktop claim that its handheld copy allows, and the
// handheld's claim is taken where the main window allows it.
TEST_F(ViewsTest, ClaimsDragBetweenTheClaimGridAndTheHandheldByTheirEvents)
{
    // Declared first and therefore destroyed last, after the guards below have closed the handheld
    // window and restored the drag runner.
    const orv::test::OwnTempFolder temp;
    start(kAdjuster);
    form->resize(900, 560);
    form->show();
    QApplication::processEvents();
    ASSERT_TRUE(positionOn(1));
    RegisterHandheldTransferWindow();
    ASSERT_TRUE(EnsureHandheldWorkFolder());
    const QString work = HandheldWorkFolder();
    ASSERT_TRUE(MakeEmptyClaimTables(work));
    // The handheld's copy of claim 1 in its Open drawer.
    std::vector<QVariant> row(size_t(ClaimsTable().fields.size()));
    for (const auto &[name, value] : std::initializer_list<std::pair<const char *, QVariant>>{
             {"CLAIMID", 9}, {"BOXID", kHandheldOpenBox}, {"KVACLAIM", 1}, {"USERID", adjusterId}, {"PLASTNM", QStringLiteral("Hand")}})
        for (int i = 0; i < ClaimsTable().fields.size(); ++i)
            if (ClaimsTable().fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                row[size_t(i)] = value;
    ASSERT_TRUE(WriteHandheldTable(work, ClaimsTable(), {row}, {}));
    TCEIO *w = TCEIO::CreateForMainForm(form.get());
    // Runs on early exits as well, so a failed ASSERT does not leave the docked window behind for
    // the next test.
    const auto closeWindow = qScopeGuard([] { delete CEIO; });
    // As the connection wires them.
    w->Hooks->OnStartDrag = [](TCEIODragDropHook *hook, QObject **) { MainPDAHook->StartDrag(hook); };
    w->Hooks->OnDropDesktopClaims = [](QObject *, TCEIODragDropHook *, int, int) { MainPDAHook->SendClaimsToHandheld(); };
    w->Hooks->OnRefresh = [](TCEIO *window) { MainPDAHook->HandheldClaimsRefreshed(window); };
    // The order matters from here: the folder is set before the tables are opened, and the query
    // gets its parameters before the refresh that runs it.
    w->SetTableFolder(work);
    w->OpenTables();
    w->xqryCBClaims->setParam(QStringLiteral("SecurityLevel"), 10);
    w->xqryCBClaims->setParam(QStringLiteral("UserID"), adjusterId);
    w->DockIntoMainForm();
    w->ShowPage(piClaimManagement);
    w->RefreshHandheldClaims();
    w->tsPDA->setCurrentIndex(0);
    w->tsPDAChange(0);
    ASSERT_FALSE(w->xqryCBClaims->isEmpty());
    // The runner is shared by all drag hooks, so the old one is kept inside the guard and put back
    // however the test ends. Replacing it avoids the platform's drag loop, which would wait for a
    // real mouse.
    const auto restoreRunner = qScopeGuard([old = TCEIODragDropHook::DragRunner()] { TCEIODragDropHook::DragRunner() = old; });

    // The claim grid's drag: the handheld's drawers over which it may be dropped.
    QList<bool> overDrawers;
    bool dragged = false;
    // Called when the grid starts its drag. It acts out the whole drag: over the four drawer tabs,
    // one enter and then moves, followed by the drop on the first tab and the hook's own ending.
    TCEIODragDropHook::DragRunner() = [&](TCEIODragDropHook &hook) {
        dragged = hook.Grid() == form->ClaimGrid;
        for (int tab = 0; tab < 4; ++tab)
            overDrawers << dragEvent(w->tsPDA, tab == 0 ? QEvent::DragEnter : QEvent::DragMove, w->tsPDA->tabRect(tab).center());
        dragEvent(w->tsPDA, QEvent::Drop, w->tsPDA->tabRect(0).center());
        hook.FinishDrag(w->tsPDA, 0, 0);
    };
    QWidget *viewport = form->ClaimGrid->viewport();
    const QPoint at = form->ClaimGrid->visualRect(form->ClaimGrid->model()->index(0, 0)).center();
    // Press and move go to the viewport, because that is the widget of a grid which receives mouse
    // events.
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    // Two pixels beyond the distance at which Qt takes a press and move for a drag; a shorter way
    // would count as a click and the runner would not be called.
    const QPoint moved = at + QPoint(QApplication::startDragDistance() + 2, 0);
    QMouseEvent move(QEvent::MouseMove, moved, viewport->mapToGlobal(moved), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    EXPECT_TRUE(dragged);
    EXPECT_EQ(overDrawers, (QList<bool>{true, false, false, false})) << "the copy lies in the Open drawer";
    // The drop asks what goes (cancelled here).
    EXPECT_EQ(dialogsRun.count(QStringLiteral("syncDialog")), 1) << dialogsRun.join(QLatin1Char(' ')).toStdString();

    // The handheld's claim dragged over the main window: taken where the hook allows it.
    w->tsPDA->setCurrentIndex(0);
    w->tsPDAChange(0);
    ASSERT_FALSE(w->xqryCBClaims->isEmpty());
    QList<bool> overDesktop, allowed;
    QWidget *onRow = nullptr, *belowRows = nullptr;
    // Both lists get one entry for each place in the same order, first the grid and then each tab,
    // so they can be compared directly: what the widget's events accepted against what the hook
    // permits.
    TCEIODragDropHook::DragRunner() = [&](TCEIODragDropHook &hook) {
        onRow = dropTargetAt(viewport, at);
        // A point 4 pixels above the bottom edge, to show that the empty area under the rows
        // belongs to the same drop target as a row.
        belowRows = dropTargetAt(viewport, QPoint(at.x(), viewport->height() - 4));
        overDesktop << dragPast(viewport, at);
        allowed << MainPDAHook->CanDropHandheldClaim(form->ClaimGrid, at.x(), at.y());
        for (QTabBar *tabs : {form->TabSet1, form->TabSet2})
            for (int tab = 0; tab < tabs->count(); ++tab) {
                const QPoint centre = tabs->tabRect(tab).center();
                overDesktop << dragPast(tabs, centre);
                allowed << MainPDAHook->CanDropHandheldClaim(tabs, centre.x(), centre.y());
            }
        // A new enter is needed since dragPast has already left the grid. The drop's result goes
        // into overDesktop alone, which makes that list one entry longer than the other.
        dragEvent(viewport, QEvent::DragEnter, at);
        overDesktop << dragEvent(viewport, QEvent::Drop, at);
        hook.FinishDrag(viewport, at.x(), at.y());
    };
    w->Hooks->DragDropHook->BeginGridDrag(w->dbgPDAClaimGrid, false);
    // The handheld's claim has a desktop counterpart, so the drag must not be treated as bringing
    // in a new claim.
    EXPECT_FALSE(MainPDAHook->NewToDesktop);
    EXPECT_EQ(onRow, viewport) << (onRow ? onRow->objectName().toStdString() : "none");
    EXPECT_EQ(belowRows, viewport) << (belowRows ? belowRows->objectName().toStdString() : "none");
    ASSERT_GE(allowed.size(), 3);
    EXPECT_TRUE(allowed[0]) << "the claim grid";
    // At least one refusal is required; otherwise the comparison below would also pass if every
    // place simply took the claim.
    EXPECT_TRUE(allowed.contains(false)) << "a drawer that does not hold the desktop copy";
    EXPECT_EQ(overDesktop.mid(0, allowed.size()), allowed);
    EXPECT_TRUE(overDesktop.last()) << "the drop on the grid";
    // The count includes the dialog of the first drag, so 2 means one more was opened by this
    // drop.
    EXPECT_EQ(dialogsRun.count(QStringLiteral("syncDialog")), 2) << "the drop took the claim in (cancelled here)";

    // Once the drag has ended the same event is no handheld claim's.
    EXPECT_FALSE(dragPast(viewport, at));
}
