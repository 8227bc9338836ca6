// The scope sheet, opened from the area tree on a fixture estimate and driven headless by
// its components' names.
#include "scope/tests/ScopeSheetFixture.h"
#include "scope/Fpvss.h"
#include "scope/PFScope.h"
#include "areas/tests/AreaFixture.h"

#include "appcore/tests/TestEdition.h"
#include "areas/MTCom1.h"
#include "appcore/Edition.h"
#include "controls/DBShadow.h"
#include "controls/taDBMRO.h"
#include "areas/MTQuant.h"
#include "controls/ModalRunner.h"
#include "printing/Mtprtq.h"
#include "estimate/CostDbTree.h"
#include "estimate/CostLookupMemo.h"
#include "estimate/CostDbTreeModel.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/tests/CostDbFixture.h"
#include "estimate/tests/EstimateTestTables.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/UserPrefs.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QFrame>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace orv::test;
using namespace scope_test;

// The items that a user can choose from a menu of the sheet's menu bar, the menu opened as
// a click on the bar opens it: none when the menu does not open.
QStringList choosable(TScopeSheet &sheet, const char *menuName)
{
    // Both look-ups go by object name and are used unchecked, so a wrong menu name ends in a null
    // pointer and not in an empty list.
    auto *bar = sheet.findChild<QMenuBar *>(QStringLiteral("MainMenu1"));
    auto *menu = bar->findChild<QMenu *>(QLatin1String(menuName));
    QStringList out;
    // A menu switched off on the bar cannot be opened, so its entries count as out of reach even
    // when they are enabled themselves.
    if (!menu->menuAction()->isEnabled())
        return out;
    // Making the action active pops the menu up, which gives the sheet its chance to update the
    // entries before they are read. The names come back in menu order.
    bar->setActiveAction(menu->menuAction());
    if (menu->isVisible())
        for (QAction *a : menu->actions())
            if (a->isEnabled() && a->isVisible() && !a->isSeparator())
                out << a->objectName();
    // An open popup would take the next mouse click or key of the test, so it is closed before
    // returning.
    menu->hide();
    return out;
}

// Follows one item through the pick cycle: a click adds a line, a digit adds another, and the same
// digit on a used scope removes its line. The claim table, the totals grid and the item's usage
// count are compared after the steps.
TEST_F(ScopeSheetTest, OpensFromTheAreaTreeAndPicksByClickAndKey)
{
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Virtual Scope Sheet - Kitchen"));
        EXPECT_FALSE(sheet.GlobalMode());
        // Six catalogue rows give five here, because the patch is a level-2 item and shows only
        // when drywall is opened. The two categories are the two headings.
        ASSERT_EQ(sheet.VSS1->rowCount(), 5);
        EXPECT_EQ(sheet.lbCatBox->count(), 2);
        EXPECT_TRUE(TScopeSheet::IsGroupItem(TScopeSheet::GetRowDbItem(sheet.VSS1, 0)));
        EXPECT_EQ(cell(sheet.TGrid, 1, 0), QStringLiteral("RCV:"));
        EXPECT_EQ(cell(sheet.TGrid, 1, 1), QStringLiteral("$0.00"));

        // Replace drywall: 320 wall square feet and 10 % waste.
        clickScope(sheet, kDrywall, 2);
        // The waste is part of the stored quantity: 320 × 1.10 = 352.
        EXPECT_EQ(lines(), QStringList{QStringLiteral("11:2:352")});
        EXPECT_NE(cell(sheet.TGrid, 1, 1), QStringLiteral("$0.00"));
        EXPECT_EQ(sheet.vssItemTable->recordCount(), 1);
        // The pointer is read again after later picks, so it has to be the catalogue's own item
        // and not a copy made for the row. Usage is indexed by scope number.
        const TDBRepair *drywall = TScopeSheet::GetRowDbItem(sheet.VSS1, rowOf(sheet.VSS1, kDrywall));
        EXPECT_EQ(drywall->Usage[2], 1);

        // The digit picks too, and a used scope is taken away again.
        typeKey(sheet, kDrywall, '4');
        EXPECT_EQ(lines().size(), 2);
        // Scope 2 has a usage of 1 at this point, so the key removes the line. The scope 4 line
        // stays at 320, as that scope carries no waste.
        typeKey(sheet, kDrywall, '2');
        EXPECT_EQ(lines(), QStringList{QStringLiteral("11:4:320")});
        EXPECT_EQ(drywall->Usage[2], 0);
        // "3" is no pick on a building estimate, and upper-case "U" does nothing.
        typeKey(sheet, kDoor, '3');
        EXPECT_EQ(lines().size(), 1);
    });
    EXPECT_EQ(sheetsShown, 1);
    // The area's totals follow the sheet's line items.
    EXPECT_GT(tree()->Data(tree()->Selected())->GetRCV(0), 0);
}

// Opens the sheet by the button and by a double-click. The group is turned down before any dialog
// runs, which the count of shown sheets proves: it is 0 after the button on "Floor 1" and 1 after
// the double-click on "Bath".
TEST_F(ScopeSheetTest, DoubleClickOnAnAreaOpensTheSheetAndAGroupIsRefused)
{
    openTree();
    select("Floor 1");
    form->findChild<QPushButton *>("BitBtn5")->click();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("You cannot scope a group.")});
    EXPECT_EQ(sheetsShown, 0);
    select("Bath");
    // The signal is emitted directly, so the test does not depend on where the node is drawn;
    // select has made "Bath" the current item.
    emit tree()->itemDoubleClicked(tree()->currentItem(), 0);
    EXPECT_EQ(sheetsShown, 1);
}

// One R/R pick makes two lines, scope 1 and scope 2, from one answer. The prompt names the
// tear-out, and its 2 is used for both lines, so the list of questions holds a single entry.
TEST_F(ScopeSheetTest, RRAddsRemoveAndReplaceAskingACountOnce)
{
    answer = 2;
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        EXPECT_EQ(sheet.ScopeCellText(TScopeSheet::GetRowDbItem(sheet.VSS1, rowOf(sheet.VSS1, kDoor)), 3),
                  QStringLiteral("½"));
        clickScope(sheet, kDoor, 3);
        EXPECT_EQ(lines(), (QStringList{QStringLiteral("21:1:2"), QStringLiteral("21:2:2")}));
        EXPECT_EQ(askedQuantities, QStringList{QStringLiteral("Enter EA of (Tear Out) Door :")});
        // The flag is down again once both halves have been added; left up, it would carry over
        // into the next pick.
        EXPECT_FALSE(sheet.RRSplit);
        // With a Remove line R/R does nothing.
        typeKey(sheet, kDoor, '2');
        clickScope(sheet, kDoor, 3);
        EXPECT_EQ(lines(), QStringList{QStringLiteral("21:1:2")});
    });
}

// Trim's unit has no measure in the kitchen, so the pick asks for the amount. The answer is kept
// in Remembered along with the item number, and the line gets exactly 12 because no waste is
// added.
TEST_F(ScopeSheetTest, AQuantityTheAreaCannotMeasureIsAskedAndRemembered)
{
    answer = 12;
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        clickScope(sheet, kTrim, 2);
        EXPECT_EQ(askedQuantities.size(), 1);
        EXPECT_EQ(lines(), QStringList{QStringLiteral("22:2:12")});
        EXPECT_EQ(sheet.Remembered.Unique, kTrim);
        EXPECT_DOUBLE_EQ(sheet.Remembered.RawUnits, 12);
        // The table is put on its only line before a field is read, so the check does not rest on
        // where the pick left the cursor.
        sheet.vssItemTable->first();
        EXPECT_DOUBLE_EQ(sheet.vssItemTable->fieldByName("Waste")->asFloat(), 0);
    });
}

// With a look-up memo living as the lines are added (as in a run over many line items)
// the lines are the same: the claim's modification is read from its table kept open.
class ScopeSheetLinesTest : public ScopeSheetTest, public ::testing::WithParamInterface<bool> {};

// Runs the test twice, with the parameter false and true; the expected columns are the same for
// both.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutMemo, ScopeSheetLinesTest, ::testing::Bool());

// Picks four kinds of drywall scope and compares the stored columns one by one: an ordinary
// replace, the minimum charge, a scope the claim has modified, and the custom scope. Prices come
// from the catalogue except where the claim's own table has a row for the item and scope.
TEST_P(ScopeSheetLinesTest, NewLineColumnsByScopeKind)
{
    // The claim's own modification of the drywall repair.
    {
        // The modification table takes its structure from Repairs.db, so the field names set below
        // exist in it. The block ends before the sheet opens, which destroys this table object
        // after its row is posted.
        orv::db::makeEmptyCopy(claimDir, QStringLiteral("Repairs.db"), claimDir, QStringLiteral("LMT.DB"));
        orv::db::Table lmt(claimDir, "LMT.DB");
        lmt.open();
        lmt.append();
        for (const auto &[field, value] : RowValues{{"Unique", kDrywall}, {"Area", 0}, {"Scope", 4}, {"Name", "Patch and sand"},
                                                    {"UCLabor", 1.25}, {"UCMaterial", 0.5}, {"UCEquipment", 0.0},
                                                    {"Trade", 5}, {"SubTrade", 2}})
            lmt.fieldByName(field)->setValue(value);
        lmt.post();
    }
    // The memo has to be alive while the lines are added and is dropped before the results are
    // read, so the comparison uses plain table reads in both runs.
    std::optional<CostLookupMemo> memo;
    if (GetParam())
        memo.emplace();
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        clickScope(sheet, kDrywall, 2);
        clickScope(sheet, kDrywall, 8);
        clickScope(sheet, kDrywall, 4);
        clickScope(sheet, kDrywall, 10);
    });
    memo.reset();
    // Replace costs 0.02 hours × 40 = 0.80 labour and shows its waste as the percentage 10. The
    // minimum charge is one unit of 50.00 whatever the wall area. Scope 4 takes 1.25, 0.50, its
    // name and trade 5 from the claim's modification, while DBTrade keeps the catalogue's 1. Scope
    // 10 has no catalogue price, so both costs are 0.
    struct Case {
        int scope;
        const char *uom;
        double quantity, waste, material, labor;
        int trade, dbTrade;
        const char *name;
        bool linked;
    } cases[] = {
        {2, "SF", 352, 10, 1.00, 0.80, 3, 3, "", true},
        {8, "MC", 1, 0, 50.00, 0, 1, 1, "", true},
        {4, "SF", 320, 0, 0.5, 1.25, 5, 1, "Patch and sand", true},
        {10, "SF", 320, 0, 0, 0, 3, 3, "", true},
    };
    auto t = openClaimTable("Repairs.db");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scope);
        // The four lines share one item number, so the scope has to be part of the key.
        ASSERT_TRUE(t->locate("Unique;Scope", {kDrywall, c.scope}));
        EXPECT_EQ(t->fieldByName("UOM")->asString(), QLatin1String(c.uom));
        EXPECT_DOUBLE_EQ(t->fieldByName("Quantity")->asFloat(), c.quantity);
        EXPECT_DOUBLE_EQ(t->fieldByName("Waste")->asFloat(), c.waste);
        // Unit costs are products of decimal fractions and are compared with a small tolerance,
        // not bit for bit.
        EXPECT_NEAR(t->fieldByName("UCMaterial")->asFloat(), c.material, 1e-9);
        EXPECT_NEAR(t->fieldByName("UCLabor")->asFloat(), c.labor, 1e-9);
        EXPECT_EQ(t->fieldByName("Trade")->asInteger(), c.trade);
        EXPECT_EQ(t->fieldByName("DBTrade")->asInteger(), c.dbTrade);
        EXPECT_EQ(t->fieldByName("Area")->asInteger(), 11);
        EXPECT_EQ(t->fieldByName("Estimate")->asInteger(), 1);
        EXPECT_EQ(t->fieldByName("LinkedToDatabase")->asBoolean(), c.linked);
        // Most cases leave the name empty, which means it is not checked, not that the line has no
        // name.
        if (*c.name) {
            EXPECT_EQ(t->fieldByName("Name")->asString(), QLatin1String(c.name));
        }
        // A line picked by hand covers 100 percent of the walls at the area's own height of 8.
        EXPECT_DOUBLE_EQ(t->fieldByName("Walls")->asFloat(), 100);
        EXPECT_DOUBLE_EQ(t->fieldByName("Height")->asFloat(), 8);
    }
    // Scope 10 without the override screen: the line stays as added.
    EXPECT_TRUE(messages->texts().isEmpty());
}

// The door is picked before the drywall, yet the drywall is listed first, because its place in the
// catalogue is earlier. After the switch to user order a further drywall scope goes to the end,
// where database order would have put it in front of the door.
TEST_F(ScopeSheetTest, NewLinesLandInDatabaseOrderUnlessStoredInUserOrder)
{
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        clickScope(sheet, kDoor, 2);
        clickScope(sheet, kDrywall, 2);
        EXPECT_EQ(lines(), (QStringList{QStringLiteral("11:2:352"), QStringLiteral("21:2:1")}));
        sheet.StoreUserOrder->trigger();
        EXPECT_TRUE(sheet.StoreInUserOrder);
        clickScope(sheet, kDrywall, 4);
        EXPECT_EQ(lines().last(), QStringLiteral("11:4:320"));
    });
    // The default passed is false, so true can only come from a stored preference.
    EXPECT_TRUE(ReadUserPrefBool(QStringLiteral("VSS_DBOrderView"), false));
}

// Space opens the level below the current item and a right click closes it. A pick made on level 2
// marks the parent row on level 1, so that a user sees that something beneath it is in use.
TEST_F(ScopeSheetTest, LevelsOpenAndCloseByColumnKeyAndRightButton)
{
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        const int row = rowOf(sheet.VSS1, kDrywall);
        sheet.VSS1->setCurrentCell(row, 0);
        QTest::keyClick(sheet.VSS1, Qt::Key_Space);
        EXPECT_EQ(sheet.GridLevel(), 2);
        EXPECT_TRUE(sheet.VSS2->isVisible());
        EXPECT_EQ(sheet.LLevel->text(), QStringLiteral("L2"));
        EXPECT_TRUE(sheet.SpeedButton1->isVisible());
        // The fixture's answer is 3, so the quantity of 1 shows that a plain replace of an item
        // counted by the each asks nothing.
        clickScope(sheet, kPatch, 2);
        EXPECT_EQ(lines(), QStringList{QStringLiteral("12:2:1")});
        QTest::mouseClick(sheet.VSS2->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        EXPECT_EQ(sheet.GridLevel(), 1);
        EXPECT_EQ(sheet.pnL1Title->text(), QStringLiteral("LEVEL 1 ITEMS"));
        // The level-1 row now carries the used-descendant mark.
        EXPECT_TRUE(TScopeSheet::HasUsedDescendant(TScopeSheet::GetRowNodeIndex(sheet.VSS1, row)));
        // The door is the counter-check: the mark belongs to the parent of the used item, not to
        // the whole grid.
        EXPECT_FALSE(TScopeSheet::HasUsedDescendant(TScopeSheet::GetRowNodeIndex(sheet.VSS1, rowOf(sheet.VSS1, kDoor))));
        sheet.lbCatBox->setCurrentRow(1);
        // Changing the list's row in code is not a click, so the click handler is called as well.
        // It lands on the door, the row under the "DOORS" heading.
        sheet.lbCatBoxClick();
        EXPECT_EQ(sheet.VSS1->currentRow(), rowOf(sheet.VSS1, kDoor));
    });
}

// Opens the sheet from the tree's other button, which puts it in global mode. Picks there hand
// over to the registered global edit instead of adding lines, and the commands that act on a
// single area are switched off.
TEST_F(ScopeSheetTest, GlobalModeShowsNotAvailableTotalsAndARedBar)
{
    RegisteredScreens restore;
    QStringList globalEdits;
    // Records the captions only; it changes no line, so the door line must come out of the test as
    // it went in.
    ScopeSheetScreens().globalEdit = [&](QWidget *, int, int, TDBRepair *, const QString &caption) {
        globalEdits << caption;
    };
    // The line has to exist before the tree is built. It is given no quantity, which is why it
    // reads "21:2:0" further down.
    addItem(11, {{"Unique", kDoor}, {"Scope", 2}});
    openTree();
    select("Kitchen");
    // Set by hand because withSheet clicks the ordinary scope button, and that would not open
    // global mode.
    onSheet = [&](TScopeSheet &sheet) {
        EXPECT_TRUE(sheet.GlobalMode());
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Virtual Scope Sheet - GLOBAL MODE"));
        EXPECT_EQ(cell(sheet.TGrid, 1, 1), QStringLiteral(" N/A"));
        EXPECT_EQ(sheet.SBPanel->palette().color(QPalette::Window), QColor(Qt::red));
        EXPECT_FALSE(sheet.SBExpand->isEnabled());
        // The menus follow the buttons.
        for (const char *menu : {"Edit1", "Custom1", "Macros1"})
            EXPECT_TRUE(choosable(sheet, menu).isEmpty()) << menu;
        EXPECT_FALSE(choosable(sheet, "Tools1").contains(QStringLiteral("DimChecker1")));
        for (QPushButton *b : {sheet.SpeedButton7, sheet.SBCopy, sheet.SBMacro, sheet.SBDimChecker})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        // The pick opens the global edit, which belongs to the line-item screens.
        clickScope(sheet, kDoor, 2);
        ASSERT_EQ(globalEdits.size(), 1);
        EXPECT_TRUE(globalEdits[0].startsWith(QStringLiteral("Global Edit - ")));
        EXPECT_EQ(lines(), QStringList{QStringLiteral("21:2:0")});
        // The request for the list is ignored in global mode, so the sheet still reports the item
        // grids.
        sheet.SetDisplayMode(vmList);
        EXPECT_EQ(sheet.DisplayMode(), vmVSS);
    };
    form->findChild<QPushButton *>("BitBtn10")->click();
    EXPECT_EQ(sheetsShown, 1);
}

TEST_F(ScopeSheetTest, AMissingCostDatabaseStopsTheOpening)
{
    // The name is changed in the estimate before the tree opens, so the database look-up fails on
    // the way in. The user gets a message with the missing name, and no sheet is shown.
    estimate->edit();
    estimate->fieldByName("DatabaseName")->setAsString("Gone");
    estimate->post();
    withSheet("Kitchen", [](TScopeSheet &) {});
    EXPECT_EQ(sheetsShown, 0);
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_TRUE(messages->texts().last().startsWith(QStringLiteral("Repair Database Not Found [Gone]")));
}

// ---- line-item editing

class ScopeSheetEditTest : public ScopeSheetTest {
protected:
    // Picks replace drywall and runs `body` on its line in the record panel.
    void editDrywall(std::function<void(TScopeSheet &, orv::db::Table &)> body)
    {
        // The picked line is the only one in the kitchen, so first() is sure to land on it. The
        // body gets the sheet's own table, which makes its edits subject to the sheet's rules.
        withSheet("Kitchen", [&](TScopeSheet &sheet) {
            clickScope(sheet, kDrywall, 2);
            orv::db::Table &t = *sheet.vssItemTable;
            t.first();
            body(sheet, t);
        });
    }
    static void setRow(orv::db::Table &t, RowValues values)
    {
        // Starts an edit only from Browse. Several calls in a row therefore gather in one open
        // edit, and nothing is stored until the sheet or the test posts.
        if (t.state() == orv::db::DataSetState::Browse)
            t.edit();
        for (const auto &[field, value] : values)
            t.fieldByName(field)->setValue(value);
    }
    static double f(orv::db::Table &t, const char *name) { return t.fieldByName(name)->asFloat(); }
};

TEST_F(ScopeSheetEditTest, QuantityRule)
{
    editDrywall([](TScopeSheet &sheet, orv::db::Table &t) {
        // Unchanged: nothing posted, the mold quantity still capped.
        setRow(t, {{"RawUnits", 10.0}, {"Waste", 10.0}, {"Quantity", 11.0}, {"MQuantity", 20.0}});
        sheet.EQuantExit();
        EXPECT_EQ(t.state(), orv::db::DataSetState::Edit);
        EXPECT_DOUBLE_EQ(f(t, "MQuantity"), 11);
        EXPECT_DOUBLE_EQ(f(t, "RawUnits"), 10);
        // Typed by hand: the typed value is the measure, without waste.
        setRow(t, {{"Quantity", 12.34}});
        // Now 12.34 differs from what the parts give, so it is taken as typed: the raw units keep
        // 12.34, the waste falls to 0, and the quantity is rounded to one decimal, 12.3. This time
        // the row is posted.
        sheet.EQuantExit();
        EXPECT_EQ(t.state(), orv::db::DataSetState::Browse);
        EXPECT_DOUBLE_EQ(f(t, "RawUnits"), 12.34);
        EXPECT_DOUBLE_EQ(f(t, "Waste"), 0);
        EXPECT_DOUBLE_EQ(f(t, "Quantity"), 12.3);
        // The typed measure is remembered unrounded together with its item.
        EXPECT_EQ(sheet.Remembered.Unique, kDrywall);
        EXPECT_DOUBLE_EQ(sheet.Remembered.RawUnits, 12.34);
    });
}

TEST_F(ScopeSheetEditTest, UnitCostIsSharedOutInTheOldProportions)
{
    // A typed total of 30 over an old total of 20 is a factor of 1.5, so 5, 10 and 5 become 7.5,
    // 15 and 7.5. With all parts at 0 there is no proportion to keep, and the whole 30 goes to
    // labour.
    struct Case {
        double labor, material, equipment, typed;
        double newLabor, newMaterial, newEquipment;
        bool byExit;
    } cases[] = {
        {5, 10, 5, 30, 7.5, 15, 7.5, true},
        {0, 0, 0, 30, 30, 0, 0, true},
        // Posted by a move to another row: the before-post rule re-splits.
        {5, 10, 5, 30, 7.5, 15, 7.5, false},
    };
    for (const Case &c : cases) {
        editDrywall([&](TScopeSheet &sheet, orv::db::Table &t) {
            setRow(t, {{"UCLabor", c.labor}, {"UCMaterial", c.material}, {"UCEquipment", c.equipment},
                       {"UCTotal", c.labor + c.material + c.equipment}});
            // Stores the old split first, so that the next change is to the total alone.
            t.post();
            setRow(t, {{"UCTotal", c.typed}});
            // Setting the field does not type in the box, so the box's change handler is called by
            // hand, as typing would do. The split is then reached either by leaving the box or by
            // posting the row.
            sheet.EUCChange();
            if (c.byExit)
                sheet.EUCExit();
            else
                t.post();
            EXPECT_EQ(t.state(), orv::db::DataSetState::Browse);
            EXPECT_NEAR(f(t, "UCLabor"), c.newLabor, 1e-9);
            EXPECT_NEAR(f(t, "UCMaterial"), c.newMaterial, 1e-9);
            EXPECT_NEAR(f(t, "UCEquipment"), c.newEquipment, 1e-9);
            EXPECT_FALSE(sheet.UnitCostEdited);
            // The totals grid follows the post.
            EXPECT_EQ(cell(sheet.TGrid, 1, 1), QStringLiteral("$%1").arg(f(t, "RCV"), 0, 'f', 2));
        });
        auto t = openClaimTable("Repairs.db");
        // The table is opened again after each deletion, and the loop ends when a fresh one has no
        // rows. The next case needs an empty area: a replace line left behind would make its first
        // click remove the line instead of adding one.
        for (t->first(); !t->eof(); t = openClaimTable("Repairs.db"))
            t->deleteRecord();
    }
}

// The wall percentage drives the measure: 50 percent of 320 is 160, and 10 percent waste makes
// 176. Leaving either box posts the row.
TEST_F(ScopeSheetEditTest, WallsHeightAndTheirWarning)
{
    editDrywall([](TScopeSheet &sheet, orv::db::Table &t) {
        t.edit();
        sheet.EWallsChange(QStringLiteral("50.0"));
        EXPECT_DOUBLE_EQ(f(t, "RawUnits"), 160);
        EXPECT_DOUBLE_EQ(f(t, "DBRawUnits"), 160);
        EXPECT_DOUBLE_EQ(f(t, "Quantity"), 176);
        // Text that is no number leaves the last good measure in place.
        sheet.EWallsChange(QStringLiteral("abc"));
        EXPECT_DOUBLE_EQ(f(t, "RawUnits"), 160);
        t.fieldByName("Walls")->setValue(50.0);
        sheet.EWallsExit();
        EXPECT_EQ(t.state(), orv::db::DataSetState::Browse);
        // 10 is above the kitchen's 8, so leaving the box warns, but the row is still posted. Only
        // the start and end of the message are compared, as the figure in the middle depends on
        // formatting.
        setRow(t, {{"Height", 10.0}});
        sheet.EHeightExit();
        EXPECT_EQ(t.state(), orv::db::DataSetState::Browse);
    });
    EXPECT_TRUE(messages->texts().last().startsWith(QStringLiteral("Height entry has exceeded area maximum (")));
    EXPECT_TRUE(messages->texts().last().endsWith(QStringLiteral("Please verify calculated unit quantities before continuing.")));
}

TEST_F(ScopeSheetEditTest, WallsAndHeightBoxesFollowTheUnit)
{
    editDrywall([](TScopeSheet &sheet, orv::db::Table &) {
        // An item counted by the each has use for neither box, wall square feet use both, and unit
        // code 2 takes the wall percentage without a height.
        struct Case {
            int code;
            bool walls, height;
        } cases[] = {{7, false, false}, {3, true, true}, {2, true, false}};
        for (const Case &c : cases) {
            sheet.SetWallsHeight(c.code);
            EXPECT_EQ(sheet.EWalls->isEnabled(), c.walls) << c.code;
            EXPECT_EQ(sheet.EHeight->isEnabled(), c.height) << c.code;
        }
        // The list climbs in steps of 2 up to the area's height: a kitchen of 8 gives 2.0, 4.0,
        // 6.0 and 8.0.
        sheet.EHeightDropDown();
        EXPECT_EQ(sheet.EHeight->count(), 4);
        EXPECT_EQ(sheet.EHeight->itemText(0), QStringLiteral("2.0"));
    });
}

// Walks one line through several boxes. Only the first step may raise a message, which the check
// of the last message at the end relies on.
TEST_F(ScopeSheetEditTest, MoldUnitAndDepreciation)
{
    editDrywall([](TScopeSheet &sheet, orv::db::Table &t) {
        // 1000 is far above the line's 352, so leaving the box cuts it to the quantity and tells
        // the user.
        setRow(t, {{"MQuantity", 1000.0}});
        sheet.MoldQuantExit();
        EXPECT_DOUBLE_EQ(f(t, "MQuantity"), f(t, "Quantity"));
        // Cleared and posted first, so that the double-click has to fill the whole quantity in by
        // itself.
        setRow(t, {{"MQuantity", 0.0}});
        t.post();
        sheet.cmoldquantDblClick();
        EXPECT_DOUBLE_EQ(f(t, "MQuantity"), f(t, "Quantity"));
        // The code is noted before the unit is retyped: leaving the box puts the text in capitals
        // but must not change the code behind it.
        const int code = t.fieldByName("UOMCode")->asInteger();
        setRow(t, {{"UOM", "sy"}});
        sheet.euomExit();
        EXPECT_EQ(t.fieldByName("UOM")->asString(), QStringLiteral("SY"));
        EXPECT_EQ(t.fieldByName("UOMCode")->asInteger(), code);
        setRow(t, {{"DepreciationPercent", 25.0}});
        sheet.EDeprPercentExit();
        EXPECT_EQ(t.state(), orv::db::DataSetState::Browse);
        // The amount follows from the percentage, a quarter of the RCV here, with a cent allowed
        // for rounding.
        EXPECT_NEAR(f(t, "Depreciation"), f(t, "RCV") * 0.25, 0.01);
    });
    EXPECT_EQ(messages->texts().last(), QStringLiteral("The Mold related Quantity may not exceed the Item Quantity,\r\n"
                                                       "it has been set equal to the Item Quantity."));
}

// The bath starts without lines, so the inserted row is the only one. It gets an item number from
// the custom range and no link to the database, and it is left in edit for the user to type on.
TEST_F(ScopeSheetEditTest, InsertInManualModeAppendsACustomEachLine)
{
    withSheet("Bath", [](TScopeSheet &sheet) {
        sheet.SetDisplayMode(vmManual);
        EXPECT_EQ(sheet.DisplayMode(), vmManual);
        EXPECT_FALSE(sheet.MainPanel->isVisible());
        sheet.InsertManualRow();
        orv::db::Table &t = *sheet.vssItemTable;
        EXPECT_EQ(t.state(), orv::db::DataSetState::Edit);
        EXPECT_EQ(t.fieldByName("UOM")->asString(), QStringLiteral("EA"));
        EXPECT_DOUBLE_EQ(t.fieldByName("Quantity")->asFloat(), 1);
        EXPECT_GE(t.fieldByName("Unique")->asInteger(), kCustomItemBase);
        EXPECT_EQ(t.fieldByName("Area")->asInteger(), 12);
        EXPECT_FALSE(t.fieldByName("LinkedToDatabase")->asBoolean());
    });
}

// ---- the line-item panel grid

TEST_F(ScopeSheetEditTest, TheBuildingPanelEditsTheCurrentLineInThePanelGrid)
{
    // Needed before the override screen is replaced below, as the registered screens are shared by
    // all sheets.
    RegisteredScreens restore;
    int overrides = 0;
    ScopeSheetScreens().overrideForm = [&](QWidget *, int, const QString &) { ++overrides; };
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        // Focus changes reach a widget only in the active window. Without this call the focus
        // steps below would not run the exit rule of the quantity box.
        QApplication::setActiveWindow(&sheet);
        // Without line items the grid is detached and hidden.
        EXPECT_FALSE(sheet.MRO->isVisible());
        EXPECT_EQ(sheet.MRO->DataSource(), nullptr);
        clickScope(sheet, kDrywall, 2);
        clickScope(sheet, kDoor, 2);
        EXPECT_TRUE(sheet.MRO->isVisible());
        EXPECT_EQ(sheet.MRO->DataSource(), sheet.DSVSSItem);
        EXPECT_EQ(sheet.MRO->RecordPanel(), sheet.BuildingMRO);
        EXPECT_TRUE(sheet.BuildingMRO->isVisible());
        EXPECT_FALSE(sheet.ContentsMRO->isVisible());
        EXPECT_FALSE(sheet.dbcbCondition->isVisible());
        EXPECT_EQ(sheet.pnMainBottom->height(), ScaleY(78));
        EXPECT_FALSE(sheet.MoldQuant->isEnabled());

        // A quantity typed into the panel: leaving the edit runs the quantity rule.
        orv::db::Table &t = *sheet.vssItemTable;
        // Two lines exist, and the last pick may be current; the drywall comes first in database
        // order, so this puts it in the panel.
        t.first();
        auto *quantity = sheet.findChild<QLineEdit *>("EQuant");
        ASSERT_TRUE(quantity);
        EXPECT_EQ(quantity->text().toDouble(), 352);
        // Selecting everything makes the typed text replace 352 instead of joining it. Moving the
        // focus to another button is what ends the edit and posts the row.
        quantity->setFocus();
        quantity->selectAll();
        QTest::keyClicks(quantity, "12.34");
        sheet.BBDone->setFocus();
        EXPECT_EQ(t.state(), orv::db::DataSetState::Browse);
        EXPECT_DOUBLE_EQ(f(t, "RawUnits"), 12.34);
        EXPECT_DOUBLE_EQ(f(t, "Quantity"), 12.3);

        // The record keys of the panel move through the lines.
        const int first = t.fieldByName("Unique")->asInteger();
        quantity->setFocus();
        QTest::keyClick(quantity, Qt::Key_Down);
        EXPECT_NE(t.fieldByName("Unique")->asInteger(), first);
        QTest::keyClick(quantity, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(t.fieldByName("Unique")->asInteger(), first);

        // Manual mode heads the rows with the building titles; VSS mode shows none.
        sheet.SetDisplayMode(vmManual);
        EXPECT_EQ(sheet.MRO->TitlePanel(), sheet.BuildingTitle);
        EXPECT_TRUE(sheet.MRO->Options() & orv::controls::dgTitles);
        EXPECT_TRUE(sheet.MRO->KeyOptions() & orv::controls::dgAllowInsert);
        EXPECT_EQ(sheet.BuildingMRO->frameShape(), QFrame::Box);
        sheet.SetDisplayMode(vmVSS);
        EXPECT_EQ(sheet.MRO->TitlePanel(), nullptr);
        EXPECT_FALSE(sheet.MRO->Options() & orv::controls::dgTitles);
        EXPECT_FALSE(sheet.MRO->KeyOptions() & orv::controls::dgAllowInsert);
        EXPECT_EQ(sheet.BuildingMRO->frameShape(), QFrame::NoFrame);

        // The button leads to the registered override screen; the count shows that it was opened
        // once and by nothing earlier in the test.
        sheet.SpeedButton6->click();
        EXPECT_EQ(overrides, 1);
    });
}

TEST_F(ScopeSheetEditTest, MoldTrackingShowsTheBreakOutRow)
{
    // The estimate is changed before the sheet opens, because the sheet lays out its panel from
    // these fields.
    estimate->edit();
    estimate->fieldByName("TrackMold")->setValue(true);
    estimate->fieldByName("ClmBrkOut")->setAsString("Mold remediation");
    estimate->post();
    editDrywall([](TScopeSheet &sheet, orv::db::Table &) {
        EXPECT_EQ(sheet.pnMainBottom->height(), ScaleY(110));
        EXPECT_EQ(sheet.BuildingMRO->height(), ScaleY(105));
        // The break-out name is cut to its first eight characters and given a colon: "Mold
        // remediation" becomes "Mold rem:".
        EXPECT_EQ(sheet.LBreakOut->text(), QStringLiteral("Mold rem:"));
        EXPECT_TRUE(sheet.MoldQuant->isEnabled());
        EXPECT_TRUE(sheet.MoldQuant->isVisible());
    });
}

// A contents estimate whose kitchen holds database, custom, paid and Dataware lines.
class ScopeContentsPanelTest : public ScopeSheetEditTest {
protected:
    void SetUp() override
    {
        // The base goes first because it creates the estimate record edited here.
        ScopeSheetEditTest::SetUp();
        estimate->edit();
        estimate->fieldByName("OrigEstType")->setValue(9);
        estimate->fieldByName("EstimateType")->setValue(9);
        estimate->post();
    }
    void TearDown() override
    {
        // The brand is a global that outlives the test. Resetting it here also covers a test that
        // stopped at a failed assertion.
        InstallationBrand = 0;
        ScopeSheetEditTest::TearDown();
    }
    // The kitchen's line with `unique`, made current in the panel grid.
    static void goTo(TScopeSheet &sheet, int unique)
    {
        // Moving the table's cursor is enough; the panel grid and its edits follow the current
        // record.
        ASSERT_TRUE(sheet.vssItemTable->locate(QStringLiteral("Unique"), {unique}));
    }
    // Anything that is not a line edit is taken for a plain text edit without a check, so only
    // those two kinds may be passed in.
    static bool editable(QWidget *edit)
    {
        if (auto *line = qobject_cast<QLineEdit *>(edit))
            return !line->isReadOnly();
        return !static_cast<QPlainTextEdit *>(edit)->isReadOnly();
    }
};

TEST_F(ScopeContentsPanelTest, PaidDatawareCustomAndSplitRulesFollowTheRow)
{
    constexpr int kCustom = kCustomItemBase + 5;
    // OrderPicked numbers the lines, and each one stands for one rule: a plain database item, one
    // measured by wall area, a paid one, a Dataware one and a custom one.
    addItem(11, {{"Unique", kDoor}, {"LinkedToDatabase", true}, {"UOMCode", 7}, {"OrderPicked", 1}});
    addItem(11, {{"Unique", kDrywall}, {"LinkedToDatabase", true}, {"UOMCode", 3}, {"OrderPicked", 2}});
    addItem(11, {{"Unique", kPatch}, {"LinkedToDatabase", true}, {"UOMCode", 33}, {"OrderPicked", 3}, {"ItemPaid", true}});
    addItem(11, {{"Unique", kTrim}, {"LinkedToDatabase", true}, {"UOMCode", 33}, {"OrderPicked", 4}, {"isDTI", true}});
    addItem(11, {{"Unique", kCustom}, {"LinkedToDatabase", false}, {"UOMCode", 7}, {"OrderPicked", 5}});
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        EXPECT_EQ(sheet.MRO->RecordPanel(), sheet.ContentsMRO);
        EXPECT_TRUE(sheet.ContentsMRO->isVisible());
        EXPECT_FALSE(sheet.BuildingMRO->isVisible());
        // Without mold tracking the contents mold edit and its unit are hidden.
        EXPECT_FALSE(sheet.cmoldquant->isVisible());
        // In a contents estimate without a brand the focus goes to the repair box, not to the
        // quantity.
        EXPECT_EQ(sheet.QuantityFocusEdit(), sheet.ECrep);
        const QList<QWidget *> all = {sheet.ECrep, sheet.ecquant, sheet.ecuom, sheet.ecage, sheet.ecuc, sheet.ecnotes,
                                      sheet.EST, sheet.ecdepp, sheet.ecmake, sheet.ecmodel, sheet.DBShadowEdit1};
        // The edits that describe and price an item. A Dataware line locks these and leaves the
        // others open, while a paid line locks them all.
        const QList<QWidget *> priced = {sheet.ECrep, sheet.ecuom, sheet.ecuc, sheet.ecmake, sheet.ecmodel};
        struct Case {
            int unique;
            bool split;
            const char *what;
        } cases[] = {
            {kDoor, true, "each"}, {kDrywall, false, "wall area"}, {kPatch, false, "paid"},
            {kTrim, true, "Dataware"}, {kCustom, false, "custom"},
        };
        for (const Case &c : cases) {
            goTo(sheet, c.unique);
            // Only the door and the Dataware line may be split. The wall-area, paid and custom
            // lines are each refused.
            EXPECT_EQ(sheet.Btn_CntSplit->isEnabled(), c.split) << c.what;
            for (QWidget *e : all) {
                const bool expected = c.unique == kPatch ? false : c.unique == kTrim ? !priced.contains(e) : true;
                EXPECT_EQ(editable(e), expected) << c.what << " " << e->objectName().toStdString();
            }
        }
        // Moving from the paid line to another makes the edits editable again.
        goTo(sheet, kPatch);
        goTo(sheet, kDoor);
        EXPECT_TRUE(editable(sheet.ECrep));
        // The door line was added without a quantity, so the command is enabled but the split
        // itself is turned down with a message.
        sheet.Btn_CntSplit->click();
        EXPECT_EQ(messages->texts().last(), QStringLiteral("You cannot split an item when the Total Quantity is less than two."));
    });
}

TEST_F(ScopeContentsPanelTest, TheQuenleyBrandFocusesTheContentsQuantityAndShowsTheCondition)
{
    // Set before the sheet opens, since the sheet arranges its boxes by brand; the fixture's
    // TearDown puts it back to 0.
    InstallationBrand = BrandQuenley;
    addItem(11, {{"Unique", kDoor}, {"LinkedToDatabase", true}, {"UOMCode", 7}, {"OrderPicked", 1}});
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        EXPECT_TRUE(sheet.dbcbConditionC->isVisible());
        EXPECT_TRUE(sheet.LConditionC->isVisible());
        EXPECT_EQ(sheet.QuantityFocusEdit(), sheet.ecquant);
        // The contents rule makes the unpaid row's unit editable after the brand's rule.
        EXPECT_TRUE(editable(sheet.ecuom));
        // The condition combo writes the line's condition.
        sheet.dbcbConditionC->setCurrentIndex(6);
        // Choosing an index in code does not send activated, which Qt keeps for the user's own
        // choice, so it is emitted by hand. The stored condition counts from 1, which makes index
        // 6 a "7".
        emit sheet.dbcbConditionC->activated(6);
        sheet.vssItemTable->post();
        EXPECT_EQ(sheet.vssItemTable->fieldByName("Condition")->asString(), QStringLiteral("7"));
    });
}

// On a building estimate with this brand the unit is locked for a database item and open for a
// custom one. The two lines differ only in their item number, link and order.
TEST_F(ScopeSheetEditTest, TheQuenleyBrandLetsOnlyACustomLineChangeItsUnit)
{
    InstallationBrand = BrandQuenley;
    constexpr int kCustom = kCustomItemBase + 5;
    addItem(11, {{"Unique", kDoor}, {"LinkedToDatabase", true}, {"UOMCode", 7}, {"OrderPicked", 1}});
    addItem(11, {{"Unique", kCustom}, {"LinkedToDatabase", false}, {"UOMCode", 7}, {"OrderPicked", 2}});
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        EXPECT_TRUE(sheet.dbcbCondition->isVisible());
        EXPECT_EQ(sheet.QuantityFocusEdit(), sheet.EQuant);
        ASSERT_TRUE(sheet.vssItemTable->locate(QStringLiteral("Unique"), {kDoor}));
        EXPECT_TRUE(sheet.euom->isReadOnly());
        ASSERT_TRUE(sheet.vssItemTable->locate(QStringLiteral("Unique"), {kCustom}));
        EXPECT_FALSE(sheet.euom->isReadOnly());
        // The split is a contents command only.
        EXPECT_FALSE(sheet.Btn_CntSplit->isEnabled());
    });
    // This fixture's TearDown does not touch the brand, so the test puts it back itself.
    InstallationBrand = 0;
}

// ---- modes and preferences

TEST_F(ScopeSheetTest, ModesPanelsAndPreferences)
{
    // The first sheet checks the defaults, goes through the display modes and then changes the
    // layout. The preferences are read from the store after it closes, and a second sheet shows
    // whether they are taken up again.
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        // Defaults of a user without preferences.
        EXPECT_EQ(sheet.CategoryLocation(), 1);
        EXPECT_TRUE(sheet.pnClientClient->isVisible());
        EXPECT_FALSE(sheet.PNew->isVisible());
        EXPECT_EQ(sheet.TopCombo->currentIndex(), 0);
        // Gives the area one line, so that the list and its total have something to show.
        clickScope(sheet, kDrywall, 2);
        sheet.SetDisplayMode(vmList);
        EXPECT_TRUE(sheet.PNew->isVisible());
        EXPECT_FALSE(sheet.MainPanel->isVisible());
        EXPECT_TRUE(sheet.Label_Cont->text().startsWith(QStringLiteral("Area Total:        RCV: ")));
        EXPECT_TRUE(sheet.SBContract->font().bold());
        sheet.SetDisplayMode(vmManual);
        EXPECT_TRUE(sheet.pnMainBottom->isVisible());
        EXPECT_FALSE(sheet.SBCopy->isEnabled());
        sheet.SetDisplayMode(vmVSS);
        EXPECT_TRUE(sheet.MainPanel->isVisible());

        // From here on the layout is changed: categories to the centre, the totals pane closed,
        // and another view in each combo. The command for the pane renames itself to offer the
        // opposite.
        sheet.CategoriesCenter1->trigger();
        sheet.CloseTotalsPane1->trigger();
        EXPECT_FALSE(sheet.pnClientClient->isVisible());
        EXPECT_EQ(sheet.CloseTotalsPane1->text(), QStringLiteral("Show Total Pane"));
        sheet.TopCombo->setCurrentIndex(1);
        // The combo's index is set in code, so the change handler is called directly; it is what
        // switches the view and keeps the choice.
        sheet.TopComboChange();
        EXPECT_EQ(sheet.ViewPanel->currentWidget(), sheet.pnScopes);
        sheet.BottomCombo->setCurrentIndex(2);
        sheet.BottomComboChange();
        EXPECT_EQ(sheet.TGrid->rowCount(), 5);
        EXPECT_TRUE(cell(sheet.TGrid, 0, 1).startsWith(QLatin1Char('$')));
    });
    // Choices are stored as text: the place of the categories as a word, the pane's state and the
    // combo positions as digits.
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("CategoryLocation"), {}), QStringLiteral("CENTER"));
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("VSSClose_Total_Pane"), {}), QStringLiteral("0"));
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("VSSESTTopStatus"), {}), QStringLiteral("1"));
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("VSSESTBottomStatus"), {}), QStringLiteral("2"));
    // The next sheet comes back as the user left it; a stored picture view without
    // pictures falls back to the first view.
    WriteUserPrefString(QStringLiteral("VSSESTTopStatus"), QStringLiteral("4"));
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        EXPECT_EQ(sheet.CategoryLocation(), 2);
        EXPECT_FALSE(sheet.pnClientClient->isVisible());
        EXPECT_EQ(sheet.TopCombo->currentIndex(), 0);
        EXPECT_EQ(sheet.BottomCombo->currentIndex(), 2);
    });
}

TEST_F(ScopeSheetTest, DragAndDropReordersOnlyInUserOrderWarningOnce)
{
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        clickScope(sheet, kDrywall, 2);
        clickScope(sheet, kDrywall, 4);
        clickScope(sheet, kDoor, 2);
        sheet.SetDisplayMode(vmList);
        // The move is refused twice but the message is counted once, so the warning must not be
        // repeated at each attempt.
        EXPECT_FALSE(sheet.PreviewGridDragDrop(2, 0));
        EXPECT_FALSE(sheet.PreviewGridDragDrop(2, 0));
        EXPECT_EQ(messages->texts().count(QStringLiteral("You cannot move items when viewing in\r\nScreen Order Mode.\r\n\r\n"
                                                         "Please change to \"View Item in User Order\"\r\nto rearrange line items.")),
                  1);
        sheet.ViewUserOrder->trigger();
        // Moves the third row, the door, to the second place. The order becomes drywall replace,
        // door, drywall scope 4, and it is read from the table after the sheet has closed.
        EXPECT_TRUE(sheet.PreviewGridDragDrop(2, 1));
    });
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("11:2:352"), QStringLiteral("21:2:1"), QStringLiteral("11:4:320")}));
}

TEST(ScopeSheetSplits, ALoneSplitRowBecomesItsDatabaseItemAgain)
{
    // No sheet or estimate is needed: the clean-up is a static function that works on the
    // Repairs.db of the folder it is given.
    TempDir dir;
    orv::db::Table repairs(dir.path(), "Repairs.db");
    MakeClaimTable(repairs, true);
    repairs.open();
    auto add = [&](int unique, int orig, int area, int scope) {
        repairs.append();
        repairs.fieldByName("Unique")->setValue(unique);
        repairs.fieldByName("OrigUnique")->setValue(orig);
        repairs.fieldByName("Area")->setValue(area);
        repairs.fieldByName("Scope")->setValue(scope);
        repairs.post();
    };
    // All three split rows come from item 11, but this one is alone in scope 2 while the other two
    // share scope 3. The group is therefore not the original item alone.
    add(200001, 11, 1, 2); // alone: back to 11
    add(200002, 11, 1, 3); // two of a group: they stay
    add(200003, 11, 1, 3);
    add(5, 0, 1, 2);
    // Closed for the clean-up and opened again after it, so the rows read back are the ones it
    // left on disk.
    repairs.close();
    TScopeSheet::SplitCleanUp(dir.path());
    repairs.open();
    QStringList out;
    for (repairs.first(); !repairs.eof(); repairs.next())
        out << QStringLiteral("%1/%2").arg(repairs.fieldByName("Unique")->asInteger()).arg(repairs.fieldByName("OrigUnique")->asInteger());
    // The texts are sorted as strings, not numbers, which is why "5/0" comes last.
    out.sort();
    EXPECT_EQ(out, (QStringList{QStringLiteral("11/0"), QStringLiteral("200002/11"), QStringLiteral("200003/11"),
                                QStringLiteral("5/0")}));
}

// ---- outline, category list, search, item details

// Makes a table of the cost database's folder with the given fields.
void makeDbTable(const QString &folder, const char *name,
                 std::initializer_list<std::pair<const char *, orv::db::FieldType>> fields)
{
    orv::db::TableDef def;
    for (const auto &[field, type] : fields) {
        orv::db::FieldDef f;
        f.name = QLatin1String(field);
        f.type = type;
        // Only text fields carry a length; 60 is enough for the names and descriptions used here.
        f.size = type == orv::db::FieldType::Alpha ? 60 : 0;
        def.fields.append(f);
    }
    orv::db::createTable(folder, QLatin1String(name), def);
}

TEST_F(ScopeSheetTest, MoreDetailOutlineFollowsTheGridsAndLeadsThem)
{
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        // "MORE DETAIL" is the first view: the outline is lent to the sheet, fully open.
        ASSERT_TRUE(sheet.OutlineBorrowed());
        EXPECT_TRUE(sheet.Outline1->isVisible());
        QAbstractItemModel *model = sheet.Outline1->model();
        EXPECT_EQ(model->rowCount(), 1);
        const QModelIndex root = model->index(0, 0);
        // One root with the five level-1 rows under it; the patch sits one deeper, under drywall.
        EXPECT_EQ(model->rowCount(root), 5);

        // A click on a grid row brings the outline to its item.
        sheet.VSS1->setCurrentCell(rowOf(sheet.VSS1, kDoor), 0);
        // The click handler is called as well as the current cell being set, since the outline
        // follows the click.
        sheet.VSS1Click(sheet.VSS1, rowOf(sheet.VSS1, kDoor), 0);
        EXPECT_EQ(TCostDbTreeModel::TreeIndexOf(sheet.Outline1->currentIndex()), treeIndexOf(kDoor));

        // A click on a level-2 item of the outline opens its level in the grids.
        const QModelIndexList patch =
            model->match(root, Qt::DisplayRole, QStringLiteral("Drywall Patch"), 1, Qt::MatchRecursive | Qt::MatchExactly);
        ASSERT_EQ(patch.size(), 1);
        // The item must be in view, or its rectangle would lie outside the viewport and the click
        // would miss it.
        sheet.Outline1->scrollTo(patch.first());
        // Sent by hand, so that the outline counts as focused whether or not the window is active
        // in a run without a screen.
        QFocusEvent focus(QEvent::FocusIn);
        QApplication::sendEvent(sheet.Outline1, &focus);
        QTest::mouseClick(sheet.Outline1->viewport(), Qt::LeftButton, {}, sheet.Outline1->visualRect(patch.first()).center());
        EXPECT_EQ(sheet.GridLevel(), 2);
        EXPECT_EQ(sheet.VSS2->currentRow(), rowOf(sheet.VSS2, kPatch));
        EXPECT_NE(sheet.pnL1Title->text(), QStringLiteral("LEVEL 1 ITEMS"));
        EXPECT_EQ(TCostDbTreeModel::TreeIndexOf(sheet.Outline1->currentIndex()), treeIndexOf(kPatch));
        // Going up keeps the outline in step.
        sheet.SpeedButton1Click();
        EXPECT_EQ(TCostDbTreeModel::TreeIndexOf(sheet.Outline1->currentIndex()), treeIndexOf(kDrywall));

        // Another view gives the outline back.
        sheet.TopCombo->setCurrentIndex(1);
        sheet.TopComboChange();
        EXPECT_FALSE(sheet.OutlineBorrowed());
        EXPECT_FALSE(sheet.Outline1->isVisible());
        sheet.TopCombo->setCurrentIndex(0);
        sheet.TopComboChange();
        EXPECT_TRUE(sheet.OutlineBorrowed());
        // Closing gives it back too.
        sheet.hide();
        EXPECT_FALSE(sheet.OutlineBorrowed());
    });
}

TEST_F(ScopeSheetTest, ScrollingTheLevelOneGridSelectsItsCategoryWithoutJumping)
{
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        // Two rows and the frame's two edges are all the height the grid gets, so its five rows
        // have to scroll.
        sheet.VSS1->setFixedHeight(sheet.VSS1->verticalHeader()->defaultSectionSize() * 2 + 2 * sheet.VSS1->frameWidth());
        // The scroll range is worked out when the layout is processed; read earlier, its maximum
        // could still be 0.
        QApplication::processEvents();
        ASSERT_GT(sheet.VSS1->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(sheet.lbCatBox->currentRow(), 0);
        // The top row is now the "DOORS" heading: its category is chosen, the current row
        // comes into view and the grid stays where the user scrolled it.
        sheet.VSS1->verticalScrollBar()->setValue(2);
        EXPECT_EQ(sheet.lbCatBox->currentRow(), 1);
        EXPECT_EQ(sheet.VSS1->verticalScrollBar()->value(), 2);
        EXPECT_EQ(sheet.VSS1->currentRow(), 2);
        // One row back has "Drywall" on top, which belongs to the first category although the
        // heading itself is out of view.
        sheet.VSS1->verticalScrollBar()->setValue(1);
        EXPECT_EQ(sheet.lbCatBox->currentRow(), 0);
        // A category jump puts its heading on top and the row below it current.
        sheet.lbCatBox->setCurrentRow(1);
        sheet.lbCatBoxClick();
        EXPECT_EQ(sheet.VSS1->verticalScrollBar()->value(), 2);
        EXPECT_EQ(sheet.VSS1->currentRow(), rowOf(sheet.VSS1, kDoor));
    });
}

// A catalogue whose categories are headings with their items one level down, so that
// the level-1 grid is all headings.
class ScopeSheetHeadingsTest : public ScopeSheetTest {
protected:
    // Set in the constructor because SetUp writes the rows to the database; a change after that
    // would come too late.
    ScopeSheetHeadingsTest()
    {
        reps = {
            {1, 1, 1, 0, "DRYWALL", 7, 0, 0, "DRYWALL"},   {2, kDrywall, 2, 1, "Drywall", 3, 0b10100011110},
            {3, 2, 1, 0, "PAINTING", 7, 0, 0, "PAINTING"}, {4, kDoor, 2, 2, "Door", 7, 0b1110},
            {5, 3, 1, 0, "FLOORING", 7, 0, 0, "FLOORING"}, {6, kTrim, 2, 3, "Trim", 5, 0b100},
        };
    }
};

TEST_F(ScopeSheetHeadingsTest, TheListTheGridAndTheOutlineShowTheSameCategory)
{
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        ASSERT_EQ(sheet.lbCatBox->count(), 3);
        // Climbs from the outline's current item to its level-1 ancestor and gives that name. The
        // loop stops at index 1, the root, so it ends even when nothing below the root is current.
        auto categoryOfOutline = [&] {
            int t = TCostDbTreeModel::TreeIndexOf(sheet.Outline1->currentIndex());
            while (t > 1 && CostDbOutline->Repair(t) && CostDbOutline->Repair(t)->Level > 1)
                t = CostDbOutline->ParentIndex(t);
            return CostDbOutline->Repair(t) ? CostDbOutline->Repair(t)->Name : QString();
        };
        // A click on "PAINTING" in the list: the grid's current row is its heading, not the
        // next category's, and the outline names it too.
        const int painting = 1;
        // The list's text may carry padding, so it is trimmed before the comparison.
        ASSERT_EQ(sheet.lbCatBox->item(painting)->text().trimmed(), QStringLiteral("PAINTING"));
        QTest::mouseClick(sheet.lbCatBox->viewport(), Qt::LeftButton, {},
                          sheet.lbCatBox->visualItemRect(sheet.lbCatBox->item(painting)).center());
        EXPECT_EQ(sheet.lbCatBox->currentRow(), painting);
        EXPECT_EQ(TScopeSheet::GetRowDbItem(sheet.VSS1, sheet.VSS1->currentRow())->Name, QStringLiteral("PAINTING"));
        EXPECT_EQ(categoryOfOutline(), QStringLiteral("PAINTING"));

        // Opening "FLOORING" from the grid moves the list to it.
        const int flooring = sheet.lbCatBox->item(2)->data(Qt::UserRole).toInt();
        sheet.VSS1->setCurrentCell(flooring, 0);
        QTest::keyClick(sheet.VSS1, Qt::Key_Space);
        EXPECT_EQ(sheet.GridLevel(), 2);
        EXPECT_EQ(sheet.lbCatBox->currentRow(), 2);
        EXPECT_EQ(categoryOfOutline(), QStringLiteral("FLOORING"));

        // Back at level 1 through the list: "DRYWALL" everywhere.
        QTest::mouseClick(sheet.lbCatBox->viewport(), Qt::LeftButton, {},
                          sheet.lbCatBox->visualItemRect(sheet.lbCatBox->item(0)).center());
        EXPECT_EQ(sheet.GridLevel(), 1);
        EXPECT_EQ(TScopeSheet::GetRowDbItem(sheet.VSS1, sheet.VSS1->currentRow())->Name, QStringLiteral("DRYWALL"));
        EXPECT_EQ(categoryOfOutline(), QStringLiteral("DRYWALL"));
    });
}

TEST_F(ScopeSheetTest, CategoryListAndScopeLabelsAreDrawnInTheirColours)
{
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        // A selected row would be drawn in the highlight colours, so the selection is cleared
        // before the picture is taken.
        sheet.lbCatBox->clearSelection();
        const QImage list = sheet.lbCatBox->viewport()->grab().toImage();
        const QRect first = sheet.lbCatBox->visualItemRect(sheet.lbCatBox->item(0));
        // One pixel in from the left edge lies clear of the text and shows the bare background;
        // the bottom row of pixels is the dividing line.
        EXPECT_EQ(list.pixelColor(first.left() + 1, first.top() + 2), QColor(0xFF, 0xFF, 0x9D));
        EXPECT_EQ(list.pixelColor(first.left() + 1, first.bottom()), QColor(Qt::black));
        const QPalette pal = QApplication::palette();
        EXPECT_EQ(TScopeSheet::CategoryRowColors(true, false, pal).second, QColor(0x80, 0x80, 0x00));
        EXPECT_EQ(TScopeSheet::CategoryRowColors(true, true, pal).second, pal.color(QPalette::Highlight));

        sheet.TopCombo->setCurrentIndex(1);
        sheet.TopComboChange();
        QLabel *ls3 = sheet.findChild<QLabel *>("ls3");
        // Clicking one scope label highlights it alone; ls0 is compared to show that the others
        // keep the plain colour.
        QTest::mouseClick(ls3, Qt::LeftButton);
        EXPECT_EQ(ls3->palette().color(QPalette::Window), pal.color(QPalette::Highlight));
        EXPECT_EQ(sheet.findChild<QLabel *>("ls0")->palette().color(QPalette::Window), pal.color(QPalette::Base));
    });
}

TEST_F(ScopeSheetTest, SearchMovesTheGridsToTheChosenItem)
{
    RegisteredScreens restore;
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        QLineEdit *edit = sheet.findChild<QLineEdit *>("DBShadowEdit2");
        QString firstField;
        // Plays the search screen: it hands back a level and a tree index through its reference
        // arguments, and true means that an item was chosen. The sheet then has to open level 2
        // under drywall and stop on the patch.
        ScopeSheetScreens().lineItemSearch = [&](QWidget *, const QString &first, int &level, int &treeIndex) {
            firstField = first;
            level = 2;
            treeIndex = treeIndexOf(kPatch);
            return true;
        };
        edit->setText(QStringLiteral("patch"));
        // Return starts the search with the typed text as its first field. The box is emptied
        // afterwards, ready for the next search.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(firstField, QStringLiteral("patch"));
        EXPECT_TRUE(edit->text().isEmpty());
        EXPECT_EQ(sheet.GridLevel(), 2);
        EXPECT_TRUE(sheet.VSS2->isVisible());
        EXPECT_EQ(sheet.VSS2->currentRow(), rowOf(sheet.VSS2, kPatch));
        EXPECT_TRUE(sheet.pnL1Title->text().contains(QStringLiteral("Drywall")));
    });
}

TEST_F(ScopeSheetTest, ItemDetailsShowTheCurrentItemOfEachMode)
{
    RegisteredScreens restore;
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        EXPECT_EQ(sheet.Graphical1->text(), QStringLiteral("Spec"));
        EXPECT_EQ(sheet.Graphical1->toolTip(), QStringLiteral("Display Estimate Item Textual Specification"));
        EXPECT_EQ(sheet.BtnGraphic->toolTip(), QStringLiteral("Display Estimate Item Graphical Specification"));
        sheet.VSS1->setCurrentCell(rowOf(sheet.VSS1, kDrywall), 0);

        // Collects a copy of each request, so that the calls from the two modes can be compared
        // after both are made.
        std::vector<TSpecViewRequest> shown;
        ScopeSheetScreens().specViewer = [&](QWidget *, const TSpecViewRequest &request) { shown.push_back(request); };
        sheet.Graphical1->click();
        clickScope(sheet, kDoor, 2);
        sheet.SetDisplayMode(vmList);
        // In list mode the item comes from the preview's own table, so that table is placed on the
        // door line first.
        sheet.VssItemTable2->first();
        sheet.BtnGraphicClick();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].item->Unique, kDrywall);
        // From the item grid the request names scope 3 and lets the viewer switch scopes. From the
        // list it carries the line's own scope, 2, and the scope buttons are off.
        EXPECT_EQ(shown[0].scope, 3);
        EXPECT_TRUE(shown[0].showScopeButtons);
        EXPECT_FALSE(shown[0].showSourcePanel);
        EXPECT_EQ(shown[1].item->Unique, kDoor);
        EXPECT_EQ(shown[1].scope, 2);
        EXPECT_FALSE(shown[1].showScopeButtons);
        // The outline's popup: nothing for the root.
        const auto *popupEntry = sheet.findChild<QAction *>(QStringLiteral("DisplaySpecInformation1"));
        ASSERT_TRUE(popupEntry);
        EXPECT_EQ(popupEntry->text(), QStringLiteral("Show Spec Info"));
        // Index 1 is the root, which has no item to show, so the count of requests stays at 2.
        sheet.DisplaySpecInformation1Click(1);
        EXPECT_EQ(shown.size(), 2u);
        sheet.DisplaySpecInformation1Click(treeIndexOf(kPatch));
        EXPECT_EQ(shown.back().item->Unique, kPatch);
    });
}

// ---- notices

class ScopeSheetNoticeTest : public ScopeSheetTest {
protected:
    QList<int> advisories;
    bool keep = true;
    void SetUp() override
    {
        // The base writes the cost database first; the notice tables are then added to its folder,
        // before any sheet opens.
        ScopeSheetTest::SetUp();
        const QString db = QDir(root.path()).filePath(QStringLiteral("db.1"));
        using orv::db::FieldType;
        makeDbTable(db, "Macro_Cat.db",
                    {{"UniqueID", FieldType::Long}, {"TypeCode", FieldType::Long}, {"Flood", FieldType::Logical},
                     {"ININame", FieldType::Alpha}, {"MacroOrTrade", FieldType::Long}, {"ContCov", FieldType::Logical},
                     {"NoticeID", FieldType::Long}, {"ShowOK", FieldType::Logical}, {"Notice", FieldType::Memo}});
        makeDbTable(db, "Macro_Reps.db", {{"MacroID", FieldType::Long}, {"RUnique", FieldType::Long}, {"RScope", FieldType::Long}});
        {
            TableRows notices(db, "Macro_Cat.db");
            // With MacroOrTrade at 0 the linked ids mean an item and a scope, and with 1 they mean
            // a trade and a subtrade. Of the five rows only the first two can speak in this setup:
            // the third has another type, the fourth is for flood claims, and the last holds the
            // item notes.
            notices.add({{"UniqueID", 1}, {"TypeCode", 1}, {"Flood", false}, {"ININame", "DrywallNotice"}, {"MacroOrTrade", 0},
                         {"NoticeID", 41}});
            notices.add({{"UniqueID", 2}, {"TypeCode", 1}, {"Flood", false}, {"ININame", "DoorTrade"}, {"MacroOrTrade", 1},
                         {"NoticeID", 42}});
            notices.add({{"UniqueID", 3}, {"TypeCode", 2}, {"Flood", false}, {"ININame", "Other"}, {"MacroOrTrade", 0},
                         {"NoticeID", 43}});
            notices.add({{"UniqueID", 4}, {"TypeCode", 1}, {"Flood", true}, {"ININame", "FloodOnly"}, {"MacroOrTrade", 0},
                         {"NoticeID", 44}});
            notices.add({{"UniqueID", 999}, {"TypeCode", 0}, {"ININame", "TrimNotes"}, {"Notice", "Measure the trim twice."}});
        }
        {
            TableRows ids(db, "Macro_Reps.db");
            ids.add({{"MacroID", 1}, {"RUnique", kDrywall}, {"RScope", 2}});
            // The door's trade and subtrade.
            ids.add({{"MacroID", 2}, {"RUnique", 1}, {"RScope", 1}});
            // Two links to the same pick, drywall scope 4, whose notices must both stay silent;
            // they prove that type and flood are looked at, not just the link.
            ids.add({{"MacroID", 3}, {"RUnique", kDrywall}, {"RScope", 4}});
            ids.add({{"MacroID", 4}, {"RUnique", kDrywall}, {"RScope", 4}});
            ids.add({{"MacroID", 999}, {"RUnique", kTrim}, {"RScope", 2}});
        }
    }
    void registerNotices()
    {
        // Notes the id and answers with the test's current choice. Tests register it themselves,
        // because one of them first checks a pick with no screen set.
        ScopeSheetScreens().auditMessage = [this](QWidget *, int id, bool, bool &) {
            advisories << id;
            return keep;
        };
    }
};

// The same pick is made with no notice screen, with a refusing one and with an accepting one. A
// refused pick must leave neither a line nor a usage count behind, or the next click would be
// taken for a removal.
TEST_F(ScopeSheetNoticeTest, ANoticeMayDropThePickedItem)
{
    RegisteredScreens restore;
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        EXPECT_TRUE(sheet.AuditTools);
        // Unregistered: nothing is shown and the item is added.
        clickScope(sheet, kDrywall, 2);
        EXPECT_EQ(lines().size(), 1);
        // Removes the first line, so that the next click is a pick again.
        typeKey(sheet, kDrywall, '2');
        registerNotices();
        keep = false;
        clickScope(sheet, kDrywall, 2);
        EXPECT_EQ(advisories, QList<int>{41});
        EXPECT_TRUE(lines().isEmpty());
        EXPECT_EQ(TScopeSheet::GetRowDbItem(sheet.VSS1, rowOf(sheet.VSS1, kDrywall))->Usage[2], 0);
        keep = true;
        clickScope(sheet, kDrywall, 2);
        EXPECT_EQ(lines(), QStringList{QStringLiteral("11:2:352")});
        // Notices of another type, and flood notices on a claim without a flood policy,
        // say nothing; a trade notice speaks for every item scope of its trade.
        clickScope(sheet, kDrywall, 4);
        // 41 came twice, once refused and once accepted. Drywall scope 2 is in trade 3 and so
        // raises no trade notice, while scope 4 is in trade 1 and raises 42.
        EXPECT_EQ(advisories, (QList<int>{41, 41, 42}));
        clickScope(sheet, kDoor, 2);
        EXPECT_EQ(advisories, (QList<int>{41, 41, 42, 42}));
    });
}

TEST_F(ScopeSheetNoticeTest, ADroppedRemoveOfAnRRPickDropsItsReplaceToo)
{
    RegisteredScreens restore;
    registerNotices();
    keep = false;
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        // R/R adds two lines in turn. Refusing the first must also call off the second, so only
        // one notice is seen, no line is left and the flag for the split pick is down.
        clickScope(sheet, kDoor, 3);
        EXPECT_EQ(advisories, QList<int>{42});
        EXPECT_TRUE(lines().isEmpty());
        EXPECT_FALSE(sheet.RRSplit);
    });
}

TEST_F(ScopeSheetNoticeTest, ItemNotesOfAReplaceLineAreShownOnItsNotes)
{
    answer = 10;
    QString caption, label;
    bool boxChecked = false;
    // Reached through the fixture's runner, as the notes window is neither the sheet nor the
    // quantity prompt. The cast to a reference throws on another dialog, so an unexpected window
    // fails the test. The texts are copied out because they are compared after the window has
    // closed.
    onDialog = [&](QDialog &d) {
        auto &notes = dynamic_cast<TMTCom1 &>(d);
        caption = notes.windowTitle();
        label = notes.Label1->text();
        boxChecked = notes.CheckBox1->isChecked();
        return int(orv::mrCancel);
    };
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        clickScope(sheet, kTrim, 2);
        // Cancelling the notes does not undo the pick: the line is there with the answered
        // quantity of 10.
        EXPECT_EQ(lines(), QStringList{QStringLiteral("22:2:10")});
        // The sheet closes its notice tables with itself.
        sheet.hide();
        EXPECT_FALSE(sheet.Kbm_Rep_Notices->active());
    });
    EXPECT_EQ(caption, QStringLiteral("Item Notes"));
    EXPECT_EQ(label, QStringLiteral("Measure the trim twice."));
    EXPECT_TRUE(boxChecked);
}

// ---- paste with heights

TEST_F(ScopeSheetTest, PastedItemsTakeTheirHeightsAsThePasteChoicesSay)
{
    RegisteredScreens restore;
    // One row per way a pasted item can get its wall percentage and height. A raw value of -1
    // stands for whatever the area measures with the expected percentage and height.
    struct Case {
        const char *what;
        bool notInteractive;
        double walls, height;
        bool acceptAll;        // the paste-all choices: default percent 75, own height
        bool dialog;           // the Paste Override dialog answers
        TPasteOverrideAnswer answer;
        bool added;
        double rowWalls, rowHeight;
        double raw, dbRaw; // -1: the measured quantity
    };
    TPasteOverrideAnswer typed;
    typed.raw = 100;
    typed.percent = 100;
    typed.itemHeight = 8;
    // Starts from the typed answer, so that a line added by mistake would have usable values and
    // be noticed.
    TPasteOverrideAnswer skip = typed;
    skip.skip = true;
    TPasteOverrideAnswer all;
    all.acceptAll = true;
    all.areaPercent = true;
    all.defaultPercent = 25;
    all.affectedWallHeight = true;
    all.defaultHeight = 4;
    // The kitchen is 8 high. A height of 10 is brought down to 8, giving 320, while 6 is kept.
    // Accept-all uses its 75 percent at the area's height. A typed quantity of 100 changes the raw
    // units only, and the database's own measure stays 320.
    const Case cases[] = {
        {"handheld import", true, 50, 6, false, false, {}, true, 50, 6, -1, -1},
        {"lower than the area", false, 100, 6, false, false, {}, true, 100, 6, -1, -1},
        {"higher than the area", false, 100, 10, false, false, {}, true, 100, 8, 320, 320},
        {"accept all", false, 100, 10, true, false, {}, true, 75, 8, -1, -1},
        {"typed quantity", false, 100, 8, false, true, typed, true, 100, 8, 100, 320},
        {"skip", false, 100, 8, false, true, skip, false, 0, 0, 0, 0},
        {"accept all chosen", false, 100, 8, false, true, all, true, 25, 4, -1, -1},
    };
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        TDBRepair *drywall = TScopeSheet::GetRowDbItem(sheet.VSS1, rowOf(sheet.VSS1, kDrywall));
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            // An accept-all answer stays in force for later pastes, so the choices are put back
            // before each case. The last case leaves its own in place for the checks after the
            // loop.
            sheet.PasteAll = {};
            sheet.PasteAll.AcceptAll = c.acceptAll;
            sheet.PasteAll.DefaultPercent = 75;
            TPasteOverrideRequest asked;
            // The hook refers to variables of the current pass, so the one from the pass before is
            // removed before anything can call it.
            ScopeSheetScreens().pasteOverride = nullptr;
            if (c.dialog)
                ScopeSheetScreens().pasteOverride = [&](QWidget *, const TPasteOverrideRequest &request,
                                                        TPasteOverrideAnswer &answer) {
                    asked = request;
                    answer = c.answer;
                };
            const bool added = sheet.AddDBItemToArea(drywall, 2, drywall->TreeIndex, c.walls, c.height, 9, 0, c.notInteractive);
            EXPECT_EQ(added, c.added || c.notInteractive);
            auto t = openClaimTable("Repairs.db");
            if (!c.added) {
                EXPECT_TRUE(lines().isEmpty());
                continue;
            }
            ASSERT_TRUE(t->locate("Unique;Scope", {kDrywall, 2}));
            EXPECT_DOUBLE_EQ(t->fieldByName("Walls")->asFloat(), c.rowWalls);
            EXPECT_DOUBLE_EQ(t->fieldByName("Height")->asFloat(), c.rowHeight);
            // Computed by the same area function with the expected percentage and height, so the
            // check is on which values were passed, not on the geometry.
            const double measured = CurrentAreaTable()->GetQuantity(drywall->UOM, c.rowWalls, c.rowHeight);
            EXPECT_NEAR(t->fieldByName("RawUnits")->asFloat(), c.raw < 0 ? measured : c.raw, 1e-3);
            EXPECT_NEAR(t->fieldByName("DBRawUnits")->asFloat(), c.dbRaw < 0 ? measured : c.dbRaw, 1e-3);
            if (c.dialog) {
                // The 9 is the area height handed to the paste, and the dialog is offered the full
                // measure of 320 as its proposal.
                EXPECT_DOUBLE_EQ(asked.areaHeight, 9);
                EXPECT_NEAR(asked.proposedRaw, 320, 1e-3);
            }
            // The usage is set to one line by hand, so that the deletion starts from the same
            // state in each pass and the next case finds an empty area.
            drywall->Usage[2] = 1;
            drywall->UsageTotal = std::max(1, drywall->UsageTotal);
            sheet.DeleteDBItem(drywall, 2);
            EXPECT_TRUE(lines().isEmpty());
        }
        EXPECT_TRUE(sheet.PasteAll.AcceptAll);
        EXPECT_DOUBLE_EQ(sheet.PasteAll.DefaultHeight, 4);
    });
}

// ---- contents: replacement catalogue and inventory classifications

class ScopeSheetContentsTest : public ScopeSheetTest {
protected:
    void SetUp() override
    {
        // Both type fields are changed after the base has made the estimate and before a sheet
        // opens, which turns the same fixture into a contents estimate.
        ScopeSheetTest::SetUp();
        estimate->edit();
        estimate->fieldByName("EstimateType")->setValue(9);
        estimate->fieldByName("OrigEstType")->setValue(9);
        estimate->post();
        const QString db = QDir(root.path()).filePath(QStringLiteral("db.1"));
        using orv::db::FieldType;
        makeDbTable(db, "replace.db",
                    {{"manlink", FieldType::Long}, {"sourcelink", FieldType::Long}, {"itemname", FieldType::Alpha},
                     {"price", FieldType::Number}, {"manpartno", FieldType::Alpha}, {"category", FieldType::Alpha},
                     {"KRTL1", FieldType::Long}, {"KRTL2", FieldType::Long}});
        makeDbTable(db, "mans.db", {{"manlink", FieldType::Long}, {"manufacturer", FieldType::Alpha}});
        makeDbTable(db, "sources.db", {{"sourcelink", FieldType::Long}, {"sourcename", FieldType::Alpha}});
        // Each of these tables lives for one statement only; the offers refer to the two rows by
        // their link numbers.
        TableRows(db, "mans.db").add({{"manlink", 1}, {"manufacturer", "Acme"}});
        TableRows(db, "sources.db").add({{"sourcelink", 1}, {"sourcename", "Hardware Store"}});
        // The dearer door is stored first, so finding the pine door in front later shows that the
        // offers are sorted by price.
        TableRows offers(db, "replace.db");
        offers.add({{"manlink", 1}, {"sourcelink", 1}, {"itemname", "Oak door"}, {"price", 180.0}, {"manpartno", "OD-1"},
                    {"category", "Doors"}, {"KRTL1", kDoor}});
        offers.add({{"manlink", 1}, {"sourcelink", 1}, {"itemname", "Pine door"}, {"price", 120.0}, {"manpartno", "PD-1"},
                    {"category", "Doors"}, {"KRTL1", kDoor}});
    }
};

TEST_F(ScopeSheetTest, CopyPasteAndMacroMenusFollowTheDisplayMode)
{
    // The cut buffer outlives the sheet. The guard empties it on each way out of the test, so no
    // other test starts with something to paste.
    const auto cleanup = qScopeGuard([] { ClearCutBuffer(); });
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        AddToCutBuffer(kDoor, 2, 40, 100, 8, 8, 3);
        // The buffer is filled behind the sheet's back, so a refresh is needed before the paste
        // command can become available.
        sheet.RefreshScopeSheet(false, false);
        const QStringList all = {"RecordMacro1", "PlayMacro1", "Deletemacro1"};
        EXPECT_EQ(choosable(sheet, "Edit1"), QStringList{"PasteLineItems1"});
        EXPECT_EQ(choosable(sheet, "Macros1"), all);
        EXPECT_EQ(choosable(sheet, "Custom1"), QStringList({"NewCustom1", "CustomMiniDB1"}));
        EXPECT_TRUE(choosable(sheet, "Tools1").contains(QStringLiteral("DimChecker1")));
        // Copying needs lines to choose from and is offered in the list only. Manual mode also
        // drops the recording of macros but still plays and deletes them.
        sheet.SetDisplayMode(vmList);
        EXPECT_EQ(choosable(sheet, "Edit1"), QStringList({"CopyLineItems1", "PasteLineItems1"}));
        EXPECT_EQ(choosable(sheet, "Macros1"), all);
        EXPECT_TRUE(sheet.SBCopy->isEnabled());
        sheet.SetDisplayMode(vmManual);
        EXPECT_EQ(choosable(sheet, "Edit1"), QStringList{"PasteLineItems1"});
        EXPECT_EQ(choosable(sheet, "Macros1"), QStringList({"PlayMacro1", "Deletemacro1"}));
    });
}

TEST_F(ScopeSheetContentsTest, AContentsEstimateHasNoCopyPasteOrMacrosInAnyMode)
{
    const auto cleanup = qScopeGuard([] { ClearCutBuffer(); });
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        // Something to paste is put in the buffer, so that an empty Edit menu is due to the kind
        // of estimate and not to an empty buffer.
        AddToCutBuffer(kDoor, 2, 40, 100, 8, 8, 3);
        sheet.RefreshScopeSheet(false, false);
        for (int mode : {vmVSS, vmList, vmManual}) {
            SCOPED_TRACE(mode);
            sheet.SetDisplayMode(mode);
            EXPECT_TRUE(choosable(sheet, "Edit1").isEmpty());
            EXPECT_EQ(choosable(sheet, "Macros1"), QStringList{"Deletemacro1"});
            for (QPushButton *b : {sheet.SpeedButton7, sheet.SBCopy, sheet.SBMacro})
                EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        }
    });
}

// The same pick is made without a chooser, with one that is cancelled and with one that chooses.
// Cancelling must leave no line and no usage; choosing fills price, make, model and notes from the
// offer.
TEST_F(ScopeSheetContentsTest, AContentsPickIsPricedFromTheReplacementCatalogue)
{
    RegisteredScreens restore;
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        EXPECT_TRUE(sheet.ReplaceDbAvailable);
        // Unregistered: the ordinary way.
        clickScope(sheet, kDoor, 2);
        EXPECT_EQ(lines().size(), 1);
        typeKey(sheet, kDoor, '2');
        EXPECT_TRUE(lines().isEmpty());

        TReplaceRequest seen;
        bool choose = false;
        // Keeps the request for the checks and takes the first offer when told to. Returning false
        // stands for closing the chooser.
        ScopeSheetScreens().replaceChooser = [&](QWidget *, const TReplaceRequest &request, TReplaceOffer &chosen) {
            seen = request;
            if (choose)
                chosen = request.offers.front();
            return choose;
        };
        clickScope(sheet, kDoor, 2);
        EXPECT_TRUE(lines().isEmpty());
        EXPECT_EQ(TScopeSheet::GetRowDbItem(sheet.VSS1, rowOf(sheet.VSS1, kDoor))->Usage[2], 0);
        ASSERT_EQ(seen.offers.size(), 2u);
        EXPECT_EQ(seen.offers.front().itemname, QStringLiteral("Pine door"));
        // Over the two offers of 120 and 180 the average is 150.
        EXPECT_DOUBLE_EQ(seen.minval, 120);
        EXPECT_DOUBLE_EQ(seen.maxval, 180);
        EXPECT_DOUBLE_EQ(seen.avgval, 150);
        EXPECT_TRUE(seen.caption.startsWith(QStringLiteral("Choose Item For [ ")));

        choose = true;
        clickScope(sheet, kDoor, 2);
        auto t = openClaimTable("Repairs.db");
        ASSERT_TRUE(t->locate("Unique;Scope", {kDoor, 2}));
        EXPECT_DOUBLE_EQ(t->fieldByName("UCMaterial")->asFloat(), 120);
        EXPECT_EQ(t->fieldByName("Make")->asString(), QStringLiteral("Acme"));
        EXPECT_EQ(t->fieldByName("Model")->asString(), QStringLiteral("PD-1"));
        // The note is put together from the offer's name, the source found through its link
        // number, and the category.
        EXPECT_EQ(t->fieldByName("Notes")->asString(), QStringLiteral("Pine door (Hardware Store category: Doors)"));
        EXPECT_TRUE(t->fieldByName("PrintTextSpec")->asBoolean());
        // Scopes above 3 other than the custom scope are never priced from the catalogue.
        seen = {};
        clickScope(sheet, kDrywall, 4);
        EXPECT_TRUE(seen.offers.empty());

        // A contents estimate's totals list classifications.
        ASSERT_EQ(sheet.BottomCombo->count(), 3);
        EXPECT_EQ(sheet.BottomCombo->itemText(2), QStringLiteral("INVENTORY CLASSIFICATIONS"));
        sheet.BottomCombo->setCurrentIndex(2);
        sheet.BottomComboChange();
        EXPECT_TRUE(cell(sheet.TGrid, 0, 1).startsWith(QLatin1Char('$')));
    });
}

// ---- pictures

TEST_F(ScopeSheetTest, APicturePartNamesItsItemAndLeadsToIt)
{
    const QString db = QDir(root.path()).filePath(QStringLiteral("db.1"));
    using orv::db::FieldType;
    makeDbTable(db, "CImages.DB",
                {{"UniqueID", FieldType::Long}, {"Description", FieldType::Alpha}, {"Image", FieldType::Binary},
                 {"ImgWidth", FieldType::Long}, {"ImgHeight", FieldType::Long}, {"ImageMap", FieldType::Binary},
                 {"ImgMapWidth", FieldType::Long}, {"ImgMapHeight", FieldType::Long}});
    makeDbTable(db, "CImgMap.DB",
                {{"ImageUID", FieldType::Long}, {"Color", FieldType::Long}, {"Description", FieldType::Alpha},
                 {"RepairUID", FieldType::Alpha}});
    // Encodes a picture in memory as PNG bytes, the form in which the binary columns are filled.
    auto png = [](const QImage &image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    // The visible picture is plain white; what counts is the map of the same size, with its left
    // half red and its right half blue. A point of the picture is looked up by the map's colour at
    // that place.
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QImage map(300, 200, QImage::Format_RGB32);
    map.fill(Qt::blue);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 150; ++x)
            map.setPixelColor(x, y, Qt::red);
    TableRows(db, "CImages.DB").add({{"UniqueID", 5}, {"Description", "Kitchen"}, {"Image", png(picture)}, {"ImgWidth", 300},
                                     {"ImgHeight", 200}, {"ImageMap", png(map)}, {"ImgMapWidth", 300}, {"ImgMapHeight", 200}});
    {
        TableRows regions(db, "CImgMap.DB");
        // The colour number has red in its lowest byte, so 0x0000FF is the red half and 0xFF0000
        // the blue one.
        regions.add({{"ImageUID", 5}, {"Color", 0x0000FF}, {"Description", "Door"}, {"RepairUID", QString::number(kDoor)}});
        // Two regions of one colour name nothing.
        regions.add({{"ImageUID", 5}, {"Color", 0xFF0000}, {"Description", "Wall"}, {"RepairUID", "11"}});
        regions.add({{"ImageUID", 5}, {"Color", 0xFF0000}, {"Description", "Window"}, {"RepairUID", "12"}});
    }
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        // Made only once the sheet is open, because the tree index comes from the loaded outline;
        // before that treeIndexOf would give -1.
        if (!orv::db::tableExists(db, "dbsearch.db")) {
            makeDbTable(db, "dbsearch.db", {{"Description", FieldType::Alpha}, {"Unique", FieldType::Long},
                                             {"lti", FieldType::Long}, {"lvl", FieldType::Long}});
            TableRows(db, "dbsearch.db").add({{"Description", "Door"}, {"Unique", kDoor}, {"lti", treeIndexOf(kDoor)}, {"lvl", 1}});
        }
        // With pictures in the database the combo has a fifth view, at index 4.
        ASSERT_EQ(sheet.TopCombo->count(), 5);
        sheet.TopCombo->setCurrentIndex(4);
        sheet.TopComboChange();
        EXPECT_EQ(sheet.ViewPanel->currentWidget(), sheet.ImgPanel);
        EXPECT_EQ(sheet.ComboBox1->currentText(), QStringLiteral("Kitchen"));
        EXPECT_EQ(sheet.DBImage1->size(), QSize(300, 200));

        // A move over the picture starts the half-second timer. Its handler is called directly, so
        // the test need not wait.
        sheet.DBImage1MouseMove(QPoint(20, 20));
        EXPECT_TRUE(sheet.Timer1->isActive());
        EXPECT_EQ(sheet.Timer1->interval(), 500);
        sheet.Timer1Timer();
        ASSERT_NE(sheet.ImageHint, nullptr);
        EXPECT_TRUE(sheet.ImageHint->isVisible());
        EXPECT_EQ(sheet.ImageHint->text(), QStringLiteral("Door"));
        // The next move takes the hint's flag away; on the wall nothing is named.
        sheet.DBImage1MouseMove(QPoint(200, 20));
        sheet.DBImage1MouseMove(QPoint(200, 20));
        sheet.Timer1Timer();
        EXPECT_FALSE(sheet.ImageHint->isVisible());

        // Starts on another item, so that arriving at the door row can only be the work of the
        // click on the door's region.
        sheet.VSS1->setCurrentCell(rowOf(sheet.VSS1, kDrywall), 0);
        sheet.DBImage1MouseUp(QPoint(20, 20));
        EXPECT_EQ(sheet.VSS1->currentRow(), rowOf(sheet.VSS1, kDoor));
        sheet.hide();
    });
}

// ---- preview list, layout and the opening's errors

TEST_F(ScopeSheetTest, PreviewListColoursAndPopup)
{
    RegisteredScreens restore;
    int overrides = 0;
    ScopeSheetScreens().overrideForm = [&](QWidget *, int, const QString &) { ++overrides; };
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        clickScope(sheet, kDrywall, 2);
        clickScope(sheet, kDoor, 2);
        sheet.SetDisplayMode(vmList);
        struct Case {
            // The two plain rows come out yellow and white. The colours passed in start as dark
            // blue, and for a selected row dark blue is also what must come out.
            int row;
            bool selected;
            QColor background;
        } cases[] = {{0, false, Qt::yellow}, {1, false, Qt::white}, {1, true, Qt::darkBlue}};
        for (const Case &c : cases) {
            orv::dataui::GridCell cell;
            cell.row = c.row;
            cell.selected = c.selected;
            QColor text = Qt::darkBlue, background = Qt::darkBlue;
            sheet.PreviewGridCalcCellColors(cell, text, background);
            EXPECT_EQ(background, c.background) << c.row << c.selected;
        }
        orv::dataui::DataGridModel *rows = sheet.PreviewGrid->gridModel();
        rows->clearSelection();
        sheet.PreviewGrid->setCurrentIndex(sheet.PreviewGrid->model()->index(0, 0));
        // With nothing selected, a right click selects the current row, and a single row may be
        // overridden.
        sheet.PreviewGridRightClick(QPoint(5, 5));
        EXPECT_TRUE(sheet.Override1->isEnabled());
        EXPECT_EQ(rows->selectedCount(), 1);
        sheet.PopupMenu2->hide();
        // A second selected row makes the choice ambiguous, so the override entry has to be off.
        rows->selectRow(1);
        sheet.PreviewGridRightClick(QPoint(5, 5));
        EXPECT_FALSE(sheet.Override1->isEnabled());
        sheet.PopupMenu2->hide();
        // A disabled action ignores trigger, so it is switched on by hand before the command is
        // run.
        sheet.Override1->setEnabled(true);
        sheet.Override1->trigger();
        EXPECT_EQ(overrides, 1);

        // The progress bar is laid out again on a resize and keeps 4 pixels' worth of margin for
        // each side, 8 in all.
        sheet.resize(900, 600);
        EXPECT_EQ(sheet.FP_Prog->width(), sheet.width() - 8);
    });
}

TEST_F(ScopeSheetTest, AMissingGMTStopsTheOpening)
{
    // The second name an opening depends on. As with the cost database, the estimate is changed
    // first, the message carries the name that was not found, and the body is never run.
    estimate->edit();
    estimate->fieldByName("GMTName")->setAsString("Gone");
    estimate->post();
    withSheet("Kitchen", [](TScopeSheet &) {});
    EXPECT_EQ(sheetsShown, 0);
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_TRUE(messages->texts().last().startsWith(QStringLiteral("GMT Not Found [Gone]")));
}


// Brings the remaining notice rules together on one claim. The notices are narrowed down first, so
// that each later pick can raise only the one it is meant to show.
TEST_F(ScopeSheetNoticeTest, FloodNoticesFlooringOverlapAndContentsCoverage)
{
    RegisteredScreens restore;
    const QString db = QDir(root.path()).filePath(QStringLiteral("db.1"));
    using orv::db::FieldType;
    makeDbTable(db, "FlooringMacros.db", {{"Unique", FieldType::Long}});
    makeDbTable(db, "FlooringReps.db", {{"MacroId", FieldType::Long}, {"RUnique", FieldType::Long}, {"RScope", FieldType::Long}});
    {
        TableRows groups(db, "FlooringMacros.db");
        // Two flooring groups, the patch in one and the door in the other, so that having both in
        // one area is an overlap.
        groups.add({{"Unique", 1}});
        groups.add({{"Unique", 2}});
        TableRows items(db, "FlooringReps.db");
        items.add({{"MacroId", 1}, {"RUnique", kPatch}, {"RScope", 2}});
        items.add({{"MacroId", 2}, {"RUnique", kDoor}, {"RScope", 2}});
    }
    // A contents notice is not shown when the claim covers contents.
    {
        TableRows notices(db, "Macro_Cat.db");
        notices.add({{"UniqueID", 5}, {"TypeCode", 1}, {"Flood", false}, {"ININame", "ContentsOnly"}, {"MacroOrTrade", 0},
                     {"ContCov", true}, {"NoticeID", 45}});
        TableRows ids(db, "Macro_Reps.db");
        // Linked to drywall scope 1, which none of the other notices uses, so silence on that pick
        // is down to the coverage rule.
        ids.add({{"MacroID", 5}, {"RUnique", kDrywall}, {"RScope", 1}});
    }
    // The limit on contents is what makes the sheet report contents coverage further down.
    addRow(*openClaimTable("Coverage.db"), {{"Description", "Contents"}, {"LimitAmount", 50000.0}});
    // Without the trade notice, which every item of trade 1 would raise.
    {
        orv::db::Table ids(db, "Macro_Reps.db");
        ids.open();
        // Drops the link of notice 42 and not the notice itself; without a linked trade it has
        // nothing to speak for.
        ASSERT_TRUE(ids.locate("MacroID", {2}));
        ids.deleteRecord();
    }
    registerNotices();
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        EXPECT_TRUE(sheet.Flooring);
        EXPECT_TRUE(sheet.ContentsCoverage);
        clickScope(sheet, kDrywall, 1);
        EXPECT_TRUE(advisories.isEmpty());
        // On a flood claim the flood notices speak, and flooring of another group in the
        // area is pointed out.
        sheet.FloodAdvisory = true;
        clickScope(sheet, kDrywall, 4);
        EXPECT_EQ(advisories, QList<int>{44});
        clickScope(sheet, kDoor, 2);
        // Clears what the earlier picks noted, so that the list holds only what the patch raises.
        advisories.clear();
        sheet.VSS1->setCurrentCell(rowOf(sheet.VSS1, kDrywall), 0);
        // The patch is on level 2, so drywall is opened before it can be clicked.
        QTest::keyClick(sheet.VSS1, Qt::Key_Space);
        keep = false;
        // The door of the other flooring group is already in the area, so the overlap notice comes
        // up, and the refusal keeps the patch out.
        clickScope(sheet, kPatch, 2);
        EXPECT_EQ(advisories, QList<int>{7});
        EXPECT_EQ(lines().filter(QStringLiteral("12:")).size(), 0);
        // The line items table stays where it was.
        EXPECT_EQ(sheet.GridLevel(), 2);
    });
}

TEST_F(ScopeSheetTest, GridCellsShowHeadingsUsedScopesAndOfferedScopes)
{
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        TDBRepair *drywall = TScopeSheet::GetRowDbItem(sheet.VSS1, rowOf(sheet.VSS1, kDrywall));
        TDBRepair *trim = TScopeSheet::GetRowDbItem(sheet.VSS1, rowOf(sheet.VSS1, kTrim));
        // Trim offers scope 2 alone, so scope 1 shows a dash. The custom scope 10 is shown by its
        // key, 0.
        EXPECT_EQ(sheet.ScopeCellText(trim, 1), QStringLiteral("-"));
        EXPECT_EQ(sheet.ScopeCellText(trim, 2), QStringLiteral("2"));
        EXPECT_EQ(sheet.ScopeCellText(drywall, 10), QStringLiteral("0"));
        // "ESTIMATE TRADES" before anything is priced.
        sheet.BottomCombo->setCurrentIndex(2);
        sheet.BottomComboChange();
        EXPECT_EQ(cell(sheet.TGrid, 0, 0), QStringLiteral("No Items"));

        // Reads the colour two pixels inside the cell's corner from a picture of the grid, where
        // the text does not reach.
        auto colourAt = [&](int unique, int column) {
            const int row = rowOf(sheet.VSS1, unique);
            const QRect r = sheet.VSS1->visualRect(sheet.VSS1->model()->index(row, column));
            return sheet.VSS1->viewport()->grab().toImage().pixelColor(r.topLeft() + QPoint(2, 2));
        };
        // The door is made current so that the highlight of the current row does not cover the
        // drywall cells read below.
        sheet.VSS1->setCurrentCell(rowOf(sheet.VSS1, kDoor), 0);
        // A heading spans the grid in light yellow, out to the scope columns.
        EXPECT_EQ(colourAt(1, 12), QColor(255, 255, 157));
        // Column 5 is scope 2. One line colours the cell red, and a second line of the same scope
        // turns it yellow.
        sheet.AddDBItemToArea(drywall, 2, drywall->TreeIndex, 100, 0, 0, 0, false);
        EXPECT_EQ(drywall->Usage[2], 1);
        EXPECT_EQ(colourAt(kDrywall, 5), QColor(Qt::red));
        sheet.AddDBItemToArea(drywall, 2, drywall->TreeIndex, 100, 0, 0, 0, false);
        EXPECT_EQ(colourAt(kDrywall, 5), QColor(Qt::yellow));
        // "SPEC INFO" lists the offered scopes with their prices.
        sheet.VSS1->setCurrentCell(rowOf(sheet.VSS1, kDrywall), 0);
        sheet.TopCombo->setCurrentIndex(3);
        sheet.TopComboChange();
        const QString spec = sheet.MContents->toPlainText();
        EXPECT_TRUE(spec.startsWith(QStringLiteral("1. ")));
        EXPECT_TRUE(spec.contains(QStringLiteral("2. ") + ScopeScreenLabels[2] + QStringLiteral(" - $")));
        // Drywall's scope mask has no bit 5, so the list must skip that number.
        EXPECT_FALSE(spec.contains(QStringLiteral("5. ")));
    });
}


TEST_F(ScopeSheetTest, SheetKeysAndTheOutlinesDigits)
{
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        // Enter in List mode goes back to the item grids; elsewhere it presses no button.
        sheet.SetDisplayMode(vmList);
        // Sent to the sheet itself and not to a grid. By Qt's default, Enter in a dialog presses
        // its default button; the second press shows that the sheet stays open.
        QTest::keyClick(&sheet, Qt::Key_Return);
        EXPECT_EQ(sheet.DisplayMode(), vmVSS);
        QTest::keyClick(&sheet, Qt::Key_Return);
        EXPECT_TRUE(sheet.isVisible());
        // A digit typed in the outline picks that scope of the grid's current item.
        sheet.VSS1->setCurrentCell(rowOf(sheet.VSS1, kDrywall), 0);
        // The key goes to the outline, but the item comes from the grid's current row, which is
        // why that row is set first.
        QTest::keyClick(sheet.Outline1, '2');
        EXPECT_EQ(lines(), QStringList{QStringLiteral("11:2:352")});
    });
}


TEST_F(ScopeSheetTest, TheLineItemPanelMakesRoomForMoldQuantities)
{
    struct Case {
        bool mold;
        int height;
    } cases[] = {{true, 110}, {false, 78}};
    // The tree stays open for both passes and only the estimate changes, so each new sheet has to
    // read the mold setting afresh.
    for (const Case &c : cases) {
        estimate->edit();
        estimate->fieldByName("TrackMold")->setValue(c.mold);
        estimate->fieldByName("ClmBrkOut")->setValue(QStringLiteral("Mold remediation"));
        estimate->post();
        withSheet("Kitchen", [&](TScopeSheet &sheet) {
            EXPECT_EQ(sheet.pnMainBottom->maximumHeight(), ScaleY(c.height)) << c.mold;
            // Asked relative to the panel grid: there are no line items here, so the grid's own
            // state must not hide whether the edit itself is on.
            EXPECT_EQ(sheet.MoldQuant->isEnabledTo(sheet.MRO), c.mold);
            // Manual mode gives the panel the whole window.
            sheet.SetDisplayMode(vmManual);
            EXPECT_GT(sheet.pnMainBottom->maximumHeight(), 1000);
        });
    }
}

} // namespace

TEST_F(ScopeSheetTest, LineItemPopupsMenusAndPreviewDoubleClick)
{
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        // Without line items the panel grid offers no popup.
        EXPECT_EQ(sheet.MRO->contextMenuPolicy(), Qt::NoContextMenu);
        // The first line brings the panel grid to life, and its popup with it.
        clickScope(sheet, kDrywall, 2);
        EXPECT_EQ(sheet.MRO->contextMenuPolicy(), Qt::CustomContextMenu);
        emit sheet.MRO->customContextMenuRequested(QPoint(5, 5));
        EXPECT_TRUE(sheet.PopupMenu1->isVisible());
        sheet.PopupMenu1->hide();
        EXPECT_TRUE(sheet.miImportExcel->isVisible());
        EXPECT_FALSE(sheet.Menu_WebMall->isVisible());

        // Each command opens the screen registered for it.
        RegisteredScreens restore;
        QStringList reached;
        ScopeSheetScreens().overrideForm = [&](QWidget *, int, const QString &) { reached << "override"; };
        ScopeSheetScreens().datawareSearch = [&](QWidget *) {
            reached << "dataware";
            return false;
        };
        ScopeSheetScreens().webMall = [&](QWidget *) {
            reached << "web mall";
            return false;
        };
        ScopeSheetScreens().importExcel = [&](QWidget *) { reached << "import"; };
        ScopeSheetScreens().lineItemSearch = [&](QWidget *, const QString &, int &, int &) {
            reached << "search";
            return false;
        };
        // The actions are run in the same order as the expected names, so a command wired to
        // another screen shows up as a wrong or misplaced name.
        for (QAction *action : {sheet.Override2, sheet.Dataware1, sheet.Menu_WebMall, sheet.miImportExcel, sheet.Search2})
            action->trigger();
        EXPECT_EQ(reached, QStringList({"override", "dataware", "web mall", "import", "search"}));
        ScopeSheetScreens().overrideForm = nullptr;

        // A double-click on a preview row overrides it, through the override screen.
        sheet.SetDisplayMode(vmList);
        const QRect cell = sheet.PreviewGrid->visualRect(sheet.PreviewGrid->model()->index(0, 0));
        // The number of messages is noted here, so that the last check can show that neither way
        // to the override screen raised one.
        const qsizetype before = messages->texts().size();
        int overrides = 0;
        ScopeSheetScreens().overrideForm = [&](QWidget *, int, const QString &) { ++overrides; };
        // The double-click counts once and the menu command once more, which makes the expected 2.
        QTest::mouseDClick(sheet.PreviewGrid->viewport(), Qt::LeftButton, {}, cell.center());
        sheet.Override2->trigger();
        ScopeSheetScreens().overrideForm = nullptr;
        EXPECT_EQ(overrides, 2);
        EXPECT_EQ(messages->texts().size(), before);
    });
}

TEST_F(ScopeSheetEditTest, TheHeightListFollowsTheAreaWhenItDropsDown)
{
    editDrywall([](TScopeSheet &sheet, orv::db::Table &) {
        struct Case {
            // In steps of 2 a height of 12 gives six entries and 8 gives four, while 1.5 is below
            // the first step and leaves the list empty.
            double height;
            int items;
        } cases[] = {{12.0, 6}, {1.5, 0}, {8.0, 4}};
        for (const Case &c : cases) {
            AreaTable->edit();
            AreaTable->fieldByName("Height")->setValue(c.height);
            AreaTable->post();
            // Opening the list is what fills it; the area is changed while the sheet is open, so a
            // list built only once would show old heights.
            sheet.EHeight->showPopup();
            sheet.EHeight->hidePopup();
            EXPECT_EQ(sheet.EHeight->count(), c.items) << c.height;
        }
        EXPECT_EQ(sheet.EHeight->itemText(3), QStringLiteral("8.0"));
    });
}

// Looks at what a contents estimate under this brand changes outside the panel: the title over the
// name column of the preview, and the web mall entry, which the unbranded building sheet hides.
TEST_F(ScopeContentsPanelTest, TheContentsPreviewAndTheQuenleyWebMall)
{
    InstallationBrand = BrandQuenley;
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        QString title;
        // The column is found by its field name, so the check holds wherever the column stands.
        for (const orv::dataui::GridColumn &c : sheet.PreviewGrid->gridModel()->columns())
            if (c.fieldName == QLatin1String("Name"))
                title = c.title;
        EXPECT_EQ(title, QStringLiteral("Contents Item Description"));
        EXPECT_TRUE(sheet.Menu_WebMall->isVisible());
        EXPECT_TRUE(sheet.miImportExcel->isVisible());
    });
}
