// The area tree screen, driven headless by its components' names.
#include "scope/PFScope.h"
#include "scope/AreaOps.h"
#include "areas/tests/AreaFixture.h"

#include "appcore/DocumentForms.h"
#include "appcore/tests/TestEdition.h"
#include "areas/Dims.h"
#include "areas/MTCom1.h"
#include "controls/ModalRunner.h"
#include "estimate/tests/EstimateTestTables.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace orv::test;

// Fixture for the area tree screen. Modal dialogs go to a replacement runner, and message boxes
// and name prompts go to the recorder, which replies from what a test has queued. A test therefore
// adds its rows, calls openForm, queues its replies and only then clicks the button that will ask.
class PFScopeTest : public AreaFixture {
protected:
    std::unique_ptr<TPFScope> form;
    orv::ScopedMessageRecorder messages;
    // Whatever runner was installed before the test. TearDown puts it back, which also covers the
    // tests that install a runner of their own halfway through.
    orv::controls::ModalRunner previousRunner;
    // Counted only by the runner that SetUp installs, so it stands still once a test replaces that
    // runner.
    int dialogsRun = 0;

    void SetUp() override
    {
        AreaFixture::SetUp();
        // Every modal area screen is accepted at once.
        previousRunner = orv::controls::SetModalRunner([this](QDialog &d) {
            ++dialogsRun;
            // The Dims screen is left through its own exit handler so that what it does on leaving
            // really runs. Every other dialog is simply finished with OK.
            if (auto *dims = dynamic_cast<TAreaDimsScreen *>(&d)) {
                dims->show();
                dims->BBExitClick();
                return int(orv::mrOk);
            }
            d.done(orv::mrOk);
            return int(orv::mrOk);
        });
    }
    void TearDown() override
    {
        // The form goes first, while the runner and the fixture's tables and tree that it works on
        // are still there.
        form.reset();
        orv::controls::SetModalRunner(previousRunner);
        AreaFixture::TearDown();
    }
    // Group "Floor 1" (10) with "Kitchen" (11, a paid item) and "Bath" (12); "Porch" (13).
    void standardTree()
    {
        // The fourth argument is the parent's OrderID, not its area ID: Kitchen and Bath carry 1
        // because Floor 1 has OrderID 1, although its ID is 10. Zero means top level.
        addArea(10, "Floor 1", 1, 0, {{"IsGroup", true}});
        addArea(11, "Kitchen", 2, 1, {{"oldaid", 5}});
        addArea(12, "Bath", 3, 1);
        addArea(13, "Porch", 4, 0);
        // Three amounts that differ, so a total tells which areas went into it: 300 for Kitchen,
        // 500 for Floor 1, 600 for the estimate.
        addItem(11, {{"ItemPaid", true}, {"Mat_RCV", 300.0}});
        addItem(12, {{"Mat_RCV", 200.0}});
        addItem(13, {{"Mat_RCV", 100.0}});
    }
    void openForm()
    {
        build();
        // Cleared so that a test sees the screen's own handling of this global: it is set again
        // while the form is open and null after FormClose.
        AreaTable = nullptr;
        form.reset(TPFScope::CreateForEstimate(nullptr, 1, claimDir));
        form->show();
    }
    QPushButton *button(const char *name) { return form->findChild<QPushButton *>(QLatin1String(name)); }
    QString amount(const char *name) { return form->findChild<QLabel *>(QLatin1String(name))->text(); }
    // Nodes count from 1 and the first match wins, so after a copy or clone the earlier node of
    // that name is taken. FAIL leaves only this helper; the test itself runs on.
    void select(const char *text)
    {
        for (int n = 1; n <= tree()->NodeCount(); ++n)
            if (tree()->Text(n) == QLatin1String(text))
                return tree()->SetSelected(n);
        FAIL() << text;
    }
    // Gives 0 for an unknown name without failing. Node numbers shift with every move, so callers
    // look them up anew before each drop.
    int nodeOf(const char *text)
    {
        for (int n = 1; n <= tree()->NodeCount(); ++n)
            if (tree()->Text(n) == QLatin1String(text))
                return n;
        return 0;
    }
    // OrderID, ParentID and PagePrefix of every area row in OrderID order.
    QStringList storedOrder()
    {
        auto t = openClaimTable("Areas.db");
        // Reads the stored rows through a table opened for the purpose, not through the form. Each
        // string is OrderID:Description:ParentID:PagePrefix, so "2:Kitchen:1:1" is the second row,
        // a child of the row with OrderID 1, with prefix 1.
        t->setIndexName("UserOrder");
        QStringList out;
        for (t->first(); !t->eof(); t->next())
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(t->fieldByName("OrderID")->asInteger())
                       .arg(t->fieldByName("Description")->asString())
                       .arg(t->fieldByName("ParentID")->asInteger())
                       .arg(t->fieldByName("PagePrefix")->asInteger());
        return out;
    }
};

// The tree belongs to the estimate and is only lent to the form. The test follows it into the
// form's panel and out again, along with the edit state of the estimate table.
TEST_F(PFScopeTest, ShowsTheBorrowedTreeAndTheRecapAndGivesTheTreeBack)
{
    standardTree();
    openForm();
    EXPECT_EQ(tree()->parentWidget(), form->TreePanel);
    EXPECT_TRUE(tree()->isVisible());
    // The estimate stays in edit for as long as the screen is open and is back in browse after
    // FormClose.
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Edit);
    select("Kitchen");
    // The area column follows the selected node, here Kitchen's 300, while the estimate column
    // adds all three areas: 300 + 200 + 100 = 600.
    EXPECT_EQ(amount("AreaAmount0"), QStringLiteral("300.00"));
    EXPECT_EQ(amount("EstimateAmount0"), QStringLiteral("600.00"));
    // Row 6 is the amount after the deductible. None is set here, so it equals row 0.
    EXPECT_EQ(amount("EstimateAmount6"), QStringLiteral("600.00"));
    EXPECT_EQ(form->EstimatePanel->title(), QStringLiteral("ESTIMATE TOTALS"));
    // Without forced or qualified replacement cost the depreciation rows are hidden.
    EXPECT_FALSE(form->RccRowsShown());
    EXPECT_FALSE(form->AreaRows[1].amount->isVisible());
    EXPECT_FALSE(form->SupplementPanel->findChild<QLabel *>("SupplementText")->isVisible());
    // Closing is called directly and the form object lives on, which lets the lines below tell
    // what closing alone gives back.
    form->FormClose();
    EXPECT_EQ(tree()->parentWidget(), nullptr);
    EXPECT_FALSE(tree()->isVisible());
    EXPECT_EQ(AreaTable, nullptr);
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Browse);
    // The tree still holds its four nodes: closing detaches it from the panel but does not empty
    // it.
    EXPECT_EQ(CurrentEstimate->Tree()->NodeCount(), 4);
}

TEST_F(PFScopeTest, RecapOfAnEmptyEstimateIsBlankAndTheClaimAmountNeverNegative)
{
    openForm();
    EXPECT_TRUE(amount("EstimateAmount0").isEmpty());
    // The open form keeps the estimate in edit, so it is destroyed before the test adds rows and
    // edits the estimate itself.
    form.reset();
    addArea(13, "Porch", 1, 0);
    addItem(13, {{"Mat_RCV", 100.0}});
    estimate->edit();
    estimate->fieldByName("ORDeductible")->setAsBoolean(true);
    estimate->fieldByName("UserDeductible")->setAsFloat(500);
    estimate->fieldByName("ForceRCC")->setAsBoolean(true);
    estimate->post();
    openForm();
    EXPECT_EQ(amount("EstimateAmount5"), QStringLiteral("500.00"));
    // 100 less the deductible of 500 would be -400; the claim amount stops at zero.
    EXPECT_EQ(amount("EstimateAmount6"), QStringLiteral("0.00"));
    // ForceRCC is what brings up the depreciation rows that the first test finds hidden.
    EXPECT_TRUE(form->RccRowsShown());
}

TEST_F(PFScopeTest, NewAreasGoIntoAHighlightedGroupNewGroupsToTheTop)
{
    standardTree();
    openForm();
    select("Floor 1");
    button("BBClaim")->click();
    EXPECT_EQ(dialogsRun, 1);
    // Floor 1 is node 1 with children 2 and 3, so its new last child becomes node 4 and Porch
    // moves to 5.
    EXPECT_EQ(tree()->Text(4), QStringLiteral("Untitled Area"));
    EXPECT_EQ(tree()->Parent(4), 1);
    // The group is opened as well, or the new area would be hidden inside it.
    EXPECT_TRUE(tree()->Item(1)->isExpanded());
    select("Porch");
    button("BBClaim")->click();
    // Porch is no group, so the area is added at the end of the top level and not beneath Porch.
    EXPECT_EQ(tree()->Parent(tree()->NodeCount()), 0);
    // A group is highlighted again, yet the new group must still land at the top level: groups do
    // not go into the highlighted one as areas do.
    select("Floor 1");
    messages->pushInput(QStringLiteral("Upstairs"));
    button("BitBtn2")->click();
    EXPECT_EQ(tree()->Text(tree()->NodeCount()), QStringLiteral("Upstairs"));
    EXPECT_EQ(tree()->Parent(tree()->NodeCount()), 0);
    // Cancelling the group's name adds nothing.
    const int count = tree()->NodeCount();
    // An empty optional stands for a cancelled prompt, which differs from an empty name.
    messages->pushInput(std::nullopt);
    button("BitBtn2")->click();
    EXPECT_EQ(tree()->NodeCount(), count);
    // Only areas use up a PagePrefix. Floor 1 shares the 1 of Kitchen, which follows it, and
    // Upstairs, with nothing after it, takes the next free number, 6.
    EXPECT_EQ(storedOrder(), QStringList({"1:Floor 1:0:1", "2:Kitchen:1:1", "3:Bath:1:2", "4:Untitled Area:1:3",
                                          "5:Porch:0:4", "6:Untitled Area:0:5", "7:Upstairs:0:6"}));
}

TEST_F(PFScopeTest, PagePrefixOfAGroupIsThatOfTheAreaAfterIt)
{
    addArea(10, "Group", 1, 0, {{"IsGroup", true}});
    addArea(11, "Room A", 2, 1);
    addArea(12, "Room B", 3, 0);
    openForm();
    // The rows were added without a tree change, so the numbering is asked for directly. Group
    // borrows 1 from Room A and Room B gets 2, not 3.
    form->SaveTreeOrder();
    EXPECT_EQ(storedOrder(), QStringList({"1:Group:0:1", "2:Room A:1:1", "3:Room B:0:2"}));
}

// The first argument of the drop is the node being moved, the second the node it lands on. A drop
// on a group asks whether to put it inside; the drops build on one another, so their order
// matters.
TEST_F(PFScopeTest, DroppingMovesAndClearsTheOldLink)
{
    standardTree();
    addArea(14, "Garage", 5, 0, {{"IsGroup", true}});
    openForm();
    // On a group, No: before the group.
    messages->pushAnswer(orv::mrNo);
    form->AreaListDragDrop(nodeOf("Porch"), nodeOf("Floor 1"));
    EXPECT_EQ(storedOrder().first(), QStringLiteral("1:Porch:0:1"));
    // On a group, Yes: its last child.
    messages->pushAnswer(orv::mrYes);
    form->AreaListDragDrop(nodeOf("Kitchen"), nodeOf("Garage"));
    // The order is now Porch, Floor 1, Bath, Garage, Kitchen. Kitchen's parent is Garage's new
    // OrderID 4, and its prefix is 3 because the two groups use none.
    EXPECT_EQ(storedOrder().last(), QStringLiteral("5:Kitchen:4:3"));
    ASSERT_TRUE(AreaTable->findKey({11}));
    // Kitchen started with oldaid 5; moving it to another group sets the link to zero.
    EXPECT_EQ(AreaTable->fieldByName("oldaid")->asInteger(), 0);
    // On an area: before it.
    form->AreaListDragDrop(nodeOf("Bath"), nodeOf("Porch"));
    // Bath takes the parent of the area it is dropped on as well as its place, so it leaves Floor
    // 1 for the top level.
    EXPECT_EQ(storedOrder().first(), QStringLiteral("1:Bath:0:1"));
    // A group into its own subtree: nothing changes.
    const QStringList before = storedOrder();
    messages->pushAnswer(orv::mrYes);
    // Kitchen lies inside Garage by now. Accepting the move would make the group its own
    // descendant, so the stored order must stay the same even with Yes queued.
    form->AreaListDragDrop(nodeOf("Garage"), nodeOf("Kitchen"));
    EXPECT_EQ(storedOrder(), before);
}

TEST_F(PFScopeTest, CopyGroupWithoutContentsAndCopyAreaThenDims)
{
    standardTree();
    openForm();
    select("Floor 1");
    messages->pushAnswer(orv::mrNo);
    button("BitBtn3")->click();
    ASSERT_FALSE(messages->texts().isEmpty());
    // The warning comes from Kitchen's paid item: a group counts as paid when an area within it
    // holds one.
    EXPECT_TRUE(messages->texts().first().startsWith(QStringLiteral("The copied from Group has PAID Items.")));
    const int copy = tree()->Selected();
    EXPECT_EQ(tree()->Text(copy), QStringLiteral("Floor 1"));
    // The answer No copies the group's row alone, so the copy has no children.
    EXPECT_EQ(tree()->ChildCount(copy), 0);
    // A room: the copy is selected and measured at once.
    select("Porch");
    // Set back to zero so that the check below counts only the Dims screen that follows the copy
    // of a room.
    dialogsRun = 0;
    messages->pushAnswer(orv::mrYes);
    button("BitBtn3")->click();
    EXPECT_EQ(dialogsRun, 1);
    EXPECT_EQ(tree()->Text(tree()->Selected()), QStringLiteral("Porch"));
    EXPECT_EQ(tree()->Parent(tree()->Selected()), 0);
    // Porch has a single line item, so exactly one row must be stored under the AreaID of the
    // selected node.
    EXPECT_EQ(count("Repairs.db", "Area = " + QString::number(tree()->Data(tree()->Selected())->AreaID)), 1);
}

TEST_F(PFScopeTest, CloneCounts)
{
    standardTree();
    openForm();
    select("Bath");
    dialogsRun = 0;
    // Text that is no number ends the command without adding a node.
    messages->pushInput(QStringLiteral("two"));
    button("BitBtn7")->click();
    EXPECT_EQ(tree()->NodeCount(), 4);
    messages->pushInput(QStringLiteral("3"));
    button("BitBtn7")->click();
    // Four nodes plus three clones make 7. They stand right after Bath at 4 to 6, which pushes
    // Porch to 7 and gives Floor 1 five children.
    EXPECT_EQ(tree()->NodeCount(), 7);
    EXPECT_EQ(tree()->ChildCount(1), 5);
    for (int n = 4; n <= 6; ++n)
        EXPECT_EQ(tree()->Text(n), QStringLiteral("Bath"));
    // The last of the clones is the one left selected.
    EXPECT_EQ(tree()->Selected(), 6);
    EXPECT_EQ(dialogsRun, 0); // no Dims after a clone
}

TEST_F(PFScopeTest, DeletingAPaidGroupAsksAndRemovesEverything)
{
    standardTree();
    openForm();
    select("Floor 1");
    messages->pushAnswer(orv::mrNo);
    button("BitBtn6")->click();
    // Kitchen's paid item gives the group the longer question. With No queued, all four nodes must
    // remain.
    EXPECT_EQ(messages->texts().last(),
              QStringLiteral("Group [Floor 1] has PAID items.\r\nAre you sure you want to delete Entire Group [Floor 1]?"));
    EXPECT_EQ(tree()->NodeCount(), 4);
    messages->pushAnswer(orv::mrYes);
    button("BitBtn6")->click();
    EXPECT_EQ(tree()->NodeCount(), 1);
    // The group and its two areas leave one row in Areas, and their line items leave one in
    // Repairs, so nothing is orphaned.
    EXPECT_EQ(count("Areas.db"), 1);
    EXPECT_EQ(count("Repairs.db"), 1);
    // Porch was fourth; the deletion closes the gap and renumbers it to 1.
    EXPECT_EQ(storedOrder(), QStringList({"1:Porch:0:1"}));
    select("Porch");
    messages->pushAnswer(orv::mrNo);
    button("BitBtn6")->click();
    // An area without paid items gets the short question.
    EXPECT_EQ(messages->texts().last(), QStringLiteral("Delete Area [Porch]"));
}

TEST_F(PFScopeTest, GlobalNeedsAreasGroupsCannotBeScopedAndNoSheetWithoutACostDatabase)
{
    openForm();
    button("BitBtn10")->click();
    EXPECT_EQ(messages->texts().last(), QStringLiteral("Global Mode Doesn't Work Until Areas Are Created"));
    // The form is destroyed first because the areas are added to the tables and a new form has to
    // load them.
    form.reset();
    standardTree();
    openForm();
    select("Floor 1");
    button("BitBtn5")->click();
    EXPECT_EQ(messages->texts().last(), QStringLiteral("You cannot scope a group."));
    // Without a cost database to load neither sheet opens.
    const int shown = int(messages->texts().size());
    select("Porch");
    button("BitBtn5")->click();
    button("BitBtn10")->click();
    EXPECT_EQ(messages->texts().size(), shown);
    EXPECT_EQ(dialogsRun, 0);
}

TEST_F(PFScopeTest, NotesAreStoredWithTheArea)
{
    standardTree();
    openForm();
    select("Porch");
    QString caption;
    // Casting to a reference makes a different dialog throw instead of passing unnoticed. The
    // locals captured here are used only while this test's button runs the dialog.
    orv::controls::SetModalRunner([&](QDialog &d) {
        auto &notes = dynamic_cast<TMTCom1 &>(d);
        caption = notes.windowTitle();
        notes.show();
        notes.DBMemo1->setPlainText(QStringLiteral("water line at 2 ft"));
        // The notes are saved by the dialog's own button, so the text has to travel from the memo
        // to the area row before the table is read back.
        notes.BitBtn1->click();
        return int(orv::mrOk);
    });
    button("BitBtn9")->click();
    EXPECT_EQ(caption, QStringLiteral("Area Notes"));
    auto t = openClaimTable("Areas.db");
    ASSERT_TRUE(t->findKey({13}));
    EXPECT_EQ(t->fieldByName("Notes")->asString(), QStringLiteral("water line at 2 ft"));
}

TEST_F(PFScopeTest, DimensionChangeUpdatesTheLineItems)
{
    addArea(20, "Room", 1, 0, {{"Height", 8.0}});
    addSection(20, 1, {{"SectionType", 100}, {"OrderID", 1}, {"M1", 12.0}, {"M2", 10.0}, {"M3", 8.0}, {"M4", 8.0}});
    // A 12 by 10 room has a perimeter of 44, and 44 times a height of 8 gives the 352 wall units
    // stored here.
    addItem(20, {{"uomcode", 3}, {"Height", 8.0}, {"Walls", 100.0}, {"RawUnits", 352.0}, {"DBRawUnits", 352.0}});
    openForm();
    select("Room");
    orv::controls::SetModalRunner([](QDialog &d) {
        auto &dims = dynamic_cast<TAreaDimsScreen &>(d);
        dims.show();
        dims.RoofTable->fieldByName("M3")->setAsFloat(9);
        // Without a user leaving the field, its exit handler has to be called for the changed
        // measure to be taken up.
        dims.MagicMeasureDBEdit1Exit();
        dims.BBExitClick();
        return int(orv::mrOk);
    });
    button("BitBtn8")->click();
    auto t = openClaimTable("Repairs.db");
    t->first();
    EXPECT_DOUBLE_EQ(t->fieldByName("Height")->asFloat(), 9);
    // The new height of 9 must reach the stored line: 44 x 9 = 396.
    EXPECT_DOUBLE_EQ(t->fieldByName("Quantity")->asFloat(), 396);
}

TEST_F(PFScopeTest, AdjusterEditionEntersComponentsWithTheFloorPlan)
{
    addArea(20, "Room", 1, 0, {{"Height", 8.0}});
    openForm();
    select("Room");
    QString shown;
    orv::controls::SetModalRunner([&shown](QDialog &d) {
        // Both variants of the screen pass the cast below, so the object name is what tells them
        // apart. No edition is set here; the test runs with the fixture's default.
        shown = d.objectName();
        auto &dims = dynamic_cast<TAreaDimsScreen &>(d);
        dims.show();
        dims.BBExitClick();
        return int(orv::mrOk);
    });
    button("BitBtn8")->click();
    EXPECT_EQ(shown, QStringLiteral("AreaDimsScreen2"));
}

TEST_F(PFScopeTest, ContentsEstimateTakesNamesInsteadOfMeasures)
{
    // Type 9 is a contents estimate. It is stored before openForm because captions and buttons are
    // checked right after opening.
    editRow(*estimate, {{"EstimateType", 9}, {"OrigEstType", 9}});
    openForm();
    EXPECT_EQ(form->EstimatePanel->title(), QStringLiteral("INVENTORY TOTALS"));
    for (const char *hidden : {"BitBtn4", "BitBtnElev", "BitBtn10"})
        EXPECT_FALSE(button(hidden)->isVisible()) << hidden;
    EXPECT_EQ(button("BitBtn8")->text(), QStringLiteral("Name"));
    EXPECT_EQ(form->AreaPopup->findChild<QAction *>("Dims1")->text(), QStringLiteral("Edit Name"));
    // The buttons that stay keep their order: Area, Group, Scope, Copy, Clone, Name, Notes, Delete.
    QList<int> lefts;
    // Positions are compared, not exact coordinates, so the row may close up over the hidden
    // buttons but not change its order.
    for (const char *name : {"BBClaim", "BitBtn2", "BitBtn5", "BitBtn3", "BitBtn7", "BitBtn8", "BitBtn9", "BitBtn6"})
        lefts << button(name)->x();
    EXPECT_TRUE(std::is_sorted(lefts.begin(), lefts.end()));
    messages->pushInput(QStringLiteral("Living room"));
    button("BBClaim")->click();
    // The queued name replaces the Dims screen, so no modal dialog may have run.
    EXPECT_EQ(dialogsRun, 0);
    ASSERT_EQ(tree()->NodeCount(), 1);
    EXPECT_EQ(tree()->Text(1), QStringLiteral("Living room"));
}

TEST_F(PFScopeTest, ContractorRecapShowsTheSubTotalOnlyWithADeductible)
{
    // Must be set before openForm and holds to the end of the test body, so both forms below are
    // built for this edition.
    const ScopedTestEdition contractor(Edition::Contractor);
    addArea(13, "Porch", 1, 0);
    addItem(13, {{"Mat_RCV", 100.0}});
    openForm();
    EXPECT_EQ(form->AreaRows[0].caption->text(), QStringLiteral("Area/Group Total:"));
    EXPECT_FALSE(form->AreaRows[4].amount->isVisible());
    EXPECT_EQ(form->EstimateRows[0].caption->text(), QStringLiteral("Line Item Totals:"));
    EXPECT_FALSE(form->EstimateRows[5].amount->isVisible());
    EXPECT_TRUE(form->EstimateRows[7].amount->isVisible());
    EXPECT_EQ(amount("EstimateAmount7"), QStringLiteral("100.00"));
    form.reset();
    editRow(*estimate, {{"ORDeductible", true}, {"UserDeductible", 250.0}});
    openForm();
    EXPECT_TRUE(form->EstimateRows[5].amount->isVisible());
    // 100 less 250 is shown as -150. This row may go negative, unlike the claim amount checked
    // further up.
    EXPECT_EQ(amount("EstimateAmount7"), QStringLiteral("-150.00"));
}

TEST_F(PFScopeTest, IsTheRegisteredDocumentForm)
{
    RegisterScopeDocumentForms();
    EXPECT_TRUE(IsDocumentFormRegistered(QStringLiteral("TPFScope")));
    // The registry is global, so the entry is overwritten with an empty one to keep the form from
    // reaching later tests in the same process.
    RegisterDocumentForm(QStringLiteral("TPFScope"), {});
}

} // namespace
