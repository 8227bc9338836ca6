// The scope sheet's commands (delete, copy and paste, macros, custom and own items, the
// contents split, the tools), the Paste Override dialog and the line-item store routines,
// driven headless by the components' names.
#include "scope/tests/ScopeSheetFixture.h"

#include "scope/EGPstOvr.h"

#include "areas/Dims.h"
#include "areas/Listsave.h"
#include "estimate/LineItemStore.h"
#include "foundation/Counters.h"
#include "foundation/CurrentUser.h"
#include "foundation/HelpTopics.h"
#include "foundation/Schemas.h"
#include "printing/GPrint.h"
#include "platform/core/Errors.h"
#include "platform/dataui/DataGridModel.h"

#include <QCheckBox>

namespace {

using namespace orv::test;
using namespace scope_test;

// Adds to the scope sheet fixture what the commands store outside the sheet: a signed-in user,
// empty macro and custom item tables, the LMT table and a clean cut buffer. Tests work inside
// withSheet, which opens the sheet on a named area. Dialogs go to onDialog, and questions are
// answered from the queue in messages.
class ScopeCommandsTest : public ScopeSheetTest {
protected:
    void SetUp() override
    {
        ScopeSheetTest::SetUp();
        // Macros and saved custom items are kept per user, so the tests below expect 7 in stored
        // rows and add macros of user 8 to be left alone.
        CurrentUserID = 7;
        for (const char *name : {"MACRON.DB", "MACROS.DB", "CUSTOM.DB"}) {
            orv::db::Table t(root.path(), name);
            MakeRootTable(t, true);
        }
        // LMT has the same columns as the line items, so a kept row can be read and copied like
        // any line.
        orv::db::makeEmptyCopy(claimDir, QStringLiteral("Repairs.db"), claimDir, QStringLiteral("LMT.DB"));
        // The cut buffer is global and outlives a sheet, which is what lets a test copy in one
        // area and paste in another. It is emptied before and after each test so that no items
        // carry over.
        ClearCutBuffer();
    }
    void TearDown() override
    {
        ClearCutBuffer();
        CurrentUserID = 0;
        ScopeSheetTest::TearDown();
    }
    // Turns the estimate into a contents estimate, type 9. Call it before withSheet, as the tests
    // here do, so that the sheet opens on the changed type.
    void makeContents()
    {
        estimate->edit();
        estimate->fieldByName("OrigEstType")->setValue(9);
        estimate->fieldByName("EstimateType")->setValue(9);
        estimate->post();
    }
    // The cost database item behind a sheet row. The tests read its Usage counters, which must
    // agree with the stored lines after each command.
    static TDBRepair *itemOf(TScopeSheet &sheet, int unique)
    {
        return TScopeSheet::GetRowDbItem(sheet.VSS1, rowOf(sheet.VSS1, unique));
    }
    // Sets fields of the area's line item (`unique`, `scope`) on disk.
    void changeLine(int unique, int scope, RowValues values, int area = 11)
    {
        // Writes through a table of its own, behind the sheet's back. Refresh the sheet's table
        // afterwards, or a command may act on the old values.
        auto t = openClaimTable("Repairs.db");
        ASSERT_TRUE(t->locate("Unique;Area;Scope", {unique, area, scope})) << unique;
        t->edit();
        for (const auto &[field, value] : values)
            t->fieldByName(field)->setValue(value);
        t->post();
    }
    // The preview rows (in the sheet's order) whose Unique is in `uniques` become selected.
    static void selectPreview(TScopeSheet &sheet, std::initializer_list<int> uniques)
    {
        // Picks up rows added on disk since the sheet last read them; they could not be selected
        // otherwise.
        sheet.VssItemTable2->refresh();
        orv::dataui::DataGridModel *grid = sheet.PreviewGrid->gridModel();
        grid->clearSelection();
        // Counts along with the table, which works because the grid shows the records in the
        // table's order. The table is left at its end, so a test that needs a current row has to
        // locate it.
        int row = 0;
        for (sheet.VssItemTable2->first(); !sheet.VssItemTable2->eof(); sheet.VssItemTable2->next(), ++row)
            if (std::find(uniques.begin(), uniques.end(), sheet.VssItemTable2->fieldByName("Unique")->asInteger()) !=
                uniques.end())
                grid->selectRow(row);
    }
    int macroRows(int macroId) { return countRoot("Macros.db", QStringLiteral("MacroID = %1").arg(macroId)); }
    int countRoot(const char *table, const QString &filter = {})
    {
        // Opens a table of its own for every call, so the count shows what is stored at that
        // moment. An empty filter counts the whole table.
        orv::db::Table t(root.path(), table);
        if (!filter.isEmpty()) {
            t.setFilter(filter);
            t.setFiltered(true);
        }
        t.open();
        return t.recordCount();
    }
    // A macro of the loaded cost database unless `database` names another.
    int addMacro(const char *name, int user, const char *database = nullptr)
    {
        // Without a database name the macro gets the one shown by the cost database tree, so call
        // this while a sheet is open. The result is the ID that addMacroItem needs.
        orv::db::Table t(root.path(), "Macron.db");
        t.open();
        addRow(t, {{"MacroName", name}, {"UserID", user},
                   {"DatabaseName", database ? QString::fromLatin1(database) : CostDbOutline->Text(1)}});
        return int(t.lastAutoinc());
    }
    // A height of 0 means the height of the area the macro is played in; any other value is a
    // height of its own.
    void addMacroItem(int id, int unique, int scope, double height, double walls = 100)
    {
        orv::db::Table t(root.path(), "Macros.db");
        t.open();
        addRow(t, {{"MacroID", id}, {"RUnique", unique}, {"RScope", scope}, {"RHeight", height}, {"RWalls", walls},
                   {"RLTI", treeIndexOf(unique)}});
    }
    void setArea(int area, RowValues values)
    {
        // Moves the shared AreaTable to this area and leaves it there. The commands work on the
        // current area, so inside a sheet pass the area that is open.
        ASSERT_TRUE(AreaTable->locate("UniqueTransaction", {area}));
        AreaTable->edit();
        for (const auto &[field, value] : values)
            AreaTable->fieldByName(field)->setValue(value);
        AreaTable->post();
    }
};

// ---- the line-item store routines

TEST_F(ScopeCommandsTest, TheLocalModificationTableKeepsOneRowPerItemAndScopeAndLaterPicksTakeIt)
{
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        clickScope(sheet, kDrywall, 2);
        // The same item and scope is saved twice under different names. The second save must
        // overwrite the first row and not add another.
        for (const char *name : {"First name", "Drywall kept"}) {
            ASSERT_TRUE(RepairsTable->locate("Unique;Area;Scope", {kDrywall, 11, 2}));
            RepairsTable->edit();
            RepairsTable->fieldByName("Name")->setAsString(name);
            RepairsTable->fieldByName("UCLabor")->setValue(9.5);
            RepairsTable->post();
            EXPECT_TRUE(SaveLineItemToLMT());
        }
        auto lmt = openClaimTable("LMT.DB");
        ASSERT_EQ(lmt->recordCount(), 1);
        lmt->first();
        // The kept row has no area of its own, which is why it can serve a later pick in any area.
        EXPECT_EQ(lmt->fieldByName("Area")->asInteger(), 0);
        EXPECT_EQ(lmt->fieldByName("Name")->asString(), QStringLiteral("Drywall kept"));
        // Taken away and picked again: the kept values come back.
        clickScope(sheet, kDrywall, 2);
        EXPECT_TRUE(lines().isEmpty());
        clickScope(sheet, kDrywall, 2);
        auto t = openClaimTable("Repairs.db");
        ASSERT_TRUE(t->locate("Unique;Area;Scope", {kDrywall, 11, 2}));
        EXPECT_EQ(t->fieldByName("Name")->asString(), QStringLiteral("Drywall kept"));
        EXPECT_DOUBLE_EQ(t->fieldByName("UCLabor")->asFloat(), 9.5);
    });
}

TEST_F(ScopeCommandsTest, CustomItemsAreMadeForTheCurrentArea)
{
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        // The vault height of 12 must win over the plain height, and HighestCustom is the counter
        // from which the next custom number is taken.
        setArea(11, {{"IsVaulted", true}, {"VaultHeight", 12.0}, {"HighestCustom", kCustomItemBase}});
        AddUntitledCustomItem();
        auto t = openClaimTable("Repairs.db");
        ASSERT_TRUE(t->locate("Name", {"Untitled Custom"}));
        // Numbers from kCustomItemBase upwards mark custom items, which keeps them apart from the
        // items of the cost database.
        EXPECT_GE(t->fieldByName("Unique")->asInteger(), kCustomItemBase);
        EXPECT_EQ(t->fieldByName("Scope")->asInteger(), 0);
        EXPECT_EQ(t->fieldByName("UOM")->asString(), QStringLiteral("EA"));
        EXPECT_DOUBLE_EQ(t->fieldByName("Quantity")->asFloat(), 1);
        EXPECT_DOUBLE_EQ(t->fieldByName("Height")->asFloat(), 12);
        // The sheet shows the new row.
        EXPECT_EQ(sheet.vssItemTable->fieldByName("Name")->asString(), QStringLiteral("Untitled Custom"));

        // A copy of an own item of wall square feet is measured in this area with its own
        // waste; its payment fields are cleared.
        setArea(11, {{"IsVaulted", false}});
        // Any table with line item columns will do as the source; LMT is merely at hand. The row
        // just added is the current one and so the one that is copied.
        orv::db::Table source(claimDir, "LMT.DB");
        source.open();
        addRow(source, {{"Unique", 5}, {"Area", 3}, {"Scope", 2}, {"Name", "Own drywall"}, {"UOMCode", 3},
                        {"Waste", 10.0}, {"RawUnits", 5.0}, {"Quantity", 5.5}, {"ItemPaid", true},
                        {"LinkedToDatabase", true}, {"SpentAmt", 40.0}});
        DuplicateLineItemAsCustom(&source);
        // This table was opened before the copy was made and has to be read again to see it.
        t->refresh();
        ASSERT_TRUE(t->locate("Name", {"Own drywall"}));
        EXPECT_EQ(t->fieldByName("Area")->asInteger(), 11);
        EXPECT_EQ(t->fieldByName("Scope")->asInteger(), 0);
        EXPECT_GE(t->fieldByName("Unique")->asInteger(), kCustomItemBase);
        // The source's 5 units and area 3 are dropped. The kitchen's walls give 320, and the
        // item's own waste of 10 percent makes that 352.
        EXPECT_DOUBLE_EQ(t->fieldByName("RawUnits")->asFloat(), 320);
        EXPECT_DOUBLE_EQ(t->fieldByName("Quantity")->asFloat(), 352);
        EXPECT_FALSE(t->fieldByName("ItemPaid")->asBoolean());
        EXPECT_FALSE(t->fieldByName("LinkedToDatabase")->asBoolean());
        EXPECT_DOUBLE_EQ(t->fieldByName("SpentAmt")->asFloat(), 0);
    });
}

TEST_F(ScopeCommandsTest, AMacroStoresTheAreaHeightAsZeroAndIsReplacedInOneGo)
{
    withSheet("Kitchen", [&](TScopeSheet &) {
        setArea(11, {{"IsVaulted", true}, {"VaultHeight", 12.0}});
        // The area is 12 high. 12 and 12.00005 count as that height and are stored as 0, while 8
        // and 12.5 differ from it and are kept.
        struct Case {
            double height, stored;
        } cases[] = {{12, 0}, {12.00005, 0}, {8, 8}, {12.5, 12.5}};
        ClearCutBuffer();
        // The arguments after the tree index are the percentage of the walls, the item's height,
        // the area's height and the raw units.
        for (const Case &c : cases)
            AddToCutBuffer(kDrywall, 2, treeIndexOf(kDrywall), 100, c.height, 12, 320);
        // The items are stored under the ID alone; no name row for macro 3 exists or is needed
        // here.
        SaveCutBufferAsMacro(3);
        orv::db::Table macros(root.path(), "Macros.db");
        macros.open();
        QList<double> stored;
        for (macros.first(); !macros.eof(); macros.next())
            stored << macros.fieldByName("RHeight")->asFloat();
        // The rows come back in the order in which they were added to the buffer.
        EXPECT_EQ(stored, (QList<double>{0, 0, 8, 12.5}));
        // Closed before the table's definition is changed below.
        macros.close();

        // Writing the new rows fails part-way (the table refuses a scope below 1): the
        // old macro stays whole.
        orv::db::TableDef def = orv::db::tableDefinition(root.path(), QStringLiteral("Macros.db"));
        for (orv::db::FieldDef &f : def.fields)
            if (f.name.compare(QLatin1String("RScope"), Qt::CaseInsensitive) == 0)
                f.minValue = 1;
        orv::db::setIndexesAndChecks(root.path(), QStringLiteral("Macros.db"), def);
        ClearCutBuffer();
        // The first row has scope 2 and is accepted, the second has scope 0 and is refused. The
        // failure thus comes after one new row has already been written.
        AddToCutBuffer(kDoor, 2, treeIndexOf(kDoor), 100, 8, 8, 1);
        AddToCutBuffer(kDoor, 0, treeIndexOf(kDoor), 100, 8, 8, 1);
        EXPECT_THROW(SaveCutBufferAsMacro(3), orv::Exception);
        // All four old rows must still be there: neither the removal of the old macro nor the
        // first new row may survive the failure.
        EXPECT_EQ(macroRows(3), 4);

        // An empty buffer leaves the macro without rows.
        ClearCutBuffer();
        // Saving replaces whatever was stored, so an empty buffer is a valid input that clears the
        // macro.
        SaveCutBufferAsMacro(3);
        EXPECT_EQ(macroRows(3), 0);
    });
}

// ---- the Paste Override dialog

TEST_F(ScopeCommandsTest, PasteOverrideProposesRecomputesAndOffersThePasteAllChoices)
{
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        TDBRepair *drywall = itemOf(sheet, kDrywall);
        // An item copied from a room with 400 units at height 10 goes into one 8 high. The same 40
        // running feet give a proposal of 40 x 8 = 320.
        TPasteOverrideRequest request;
        request.item = drywall;
        request.scope = 2;
        request.walls = 100;
        request.height = 8;
        request.areaHeight = 10;
        request.proposedRaw = 320;
        request.name = QStringLiteral("R&R Drywall");
        request.sourceHeight = 10;
        request.sourceRaw = 400;
        // The sheet is the dialog's parent, but the pointer destroys it first, at the end of the
        // body.
        std::unique_ptr<TEGPstOvrDlg> dialog(TEGPstOvrDlg::CreateForItem(&sheet, 2, drywall));
        dialog->SetUp(request);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Paste Override"));
        // The ampersand is doubled because a Qt label would otherwise take it as the mark of a
        // shortcut key and not show it.
        EXPECT_EQ(dialog->Label7->text(), QStringLiteral("R&&R Drywall"));
        // Edit7 and Edit3 show the source's units and height, Edit8 and Edit4 those proposed for
        // the target.
        EXPECT_EQ(dialog->Edit7->text(), QStringLiteral("400.0"));
        EXPECT_EQ(dialog->Edit8->text(), QStringLiteral("320.0"));
        EXPECT_EQ(dialog->Edit3->text(), QStringLiteral("10.0"));
        EXPECT_EQ(dialog->Edit4->text(), QStringLiteral("8.0"));
        EXPECT_EQ(dialog->ComboBox2->currentText(), QStringLiteral("100.0"));
        EXPECT_TRUE(dialog->ComboBox1->isEnabled());
        // "50.0" halves the proposal at once.
        dialog->ComboBox2->setCurrentText(QStringLiteral("50.0"));
        // The proposal follows the percentage: 320 at 100 percent becomes 160 at 50.
        EXPECT_EQ(dialog->Edit8->text(), QStringLiteral("160.0"));
        // The drop-down lists the heights up to the area's.
        dialog->ComboBox1->showPopup();
        dialog->ComboBox1->hidePopup();
        EXPECT_EQ(dialog->ComboBox1->count(), 4);

        // Accept-all disables Skip and the target row; the source-values box clears it.
        dialog->GlobalAccept->click();
        EXPECT_FALSE(dialog->BitBtn1->isEnabled());
        EXPECT_FALSE(dialog->Edit8->isEnabled());
        EXPECT_TRUE(dialog->DefUOMAffected->isEnabled());
        EXPECT_FALSE(dialog->CB_UOM->isEnabled());
        // The unit list needs both: accept-all enables this box, and only ticking the box enables
        // the list.
        dialog->DefUOMAffected->click();
        EXPECT_TRUE(dialog->CB_UOM->isEnabled());
        dialog->GlobalImportCB->click();
        EXPECT_FALSE(dialog->GlobalAccept->isChecked());
        EXPECT_TRUE(dialog->BitBtn1->isEnabled());
        EXPECT_FALSE(dialog->Edit8->isEnabled());
        EXPECT_FALSE(dialog->DefUOMAffected->isEnabled());
        TPasteOverrideAnswer answer;
        // Reads the boxes as they stand now: ticking the source-values box has unticked
        // accept-all, so just one of the two may be true.
        dialog->ReadAnswer(answer);
        EXPECT_TRUE(answer.useSourceValues);
        EXPECT_FALSE(answer.acceptAll);

        // A minimum charge shows "MC" and offers no height or percent; a macro says so.
        request.macro = true;
        // The request still says scope 2. The minimum charge comes from the 8 passed when the
        // dialog is created.
        std::unique_ptr<TEGPstOvrDlg> minimum(TEGPstOvrDlg::CreateForItem(&sheet, 8, drywall));
        minimum->SetUp(request);
        EXPECT_EQ(minimum->windowTitle(), QStringLiteral("Macro"));
        EXPECT_TRUE(minimum->GlobalImportCB->text().startsWith(QStringLiteral("Process all macro items")));
        EXPECT_EQ(minimum->Edit5->text(), QStringLiteral("MC"));
        EXPECT_EQ(minimum->Edit6->text(), QStringLiteral("MC"));
        EXPECT_FALSE(minimum->ComboBox1->isEnabled());
        EXPECT_FALSE(minimum->ComboBox2->isEnabled());
    });
}

// The cut buffer survives the change of area, and each paste goes through it again. A line already
// present is passed over without a question, so only what was skipped is offered another time.
TEST_F(ScopeCommandsTest, PastingAsksPerItemSkipLeavesNoLineAndTheSecondPasteAddsNothing)
{
    // Copy drywall and door from the kitchen.
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        clickScope(sheet, kDrywall, 2);
        clickScope(sheet, kDoor, 2);
        // Copying works from the preview grid, which takes its selection in List mode.
        sheet.SetDisplayMode(vmList);
        selectPreview(sheet, {kDrywall, kDoor});
        sheet.SBCopy->click();
        EXPECT_EQ(CutBuffer.size(), 2u);
        EXPECT_TRUE(sheet.SpeedButton7->isEnabled());
    });
    // Into the bath (walls 200): drywall is skipped, the door accepted.
    QStringList asked;
    onDialog = [&](QDialog &d) {
        auto *paste = dynamic_cast<TEGPstOvrDlg *>(&d);
        if (!paste)
            return int(orv::mrCancel);
        asked << paste->Label7->text() + QLatin1Char('=') + paste->Edit8->text();
        // Only the first question is skipped. Every later one is accepted, so the skipped drywall
        // can go in on the second paste.
        return asked.size() == 1 ? int(orv::mrIgnore) : int(orv::mrOk);
    };
    withSheet("Bath", [&](TScopeSheet &sheet) {
        sheet.SpeedButton7->click();
        EXPECT_EQ(asked.size(), 2);
        // The proposal is measured in the bath, whose walls are 200, and not carried over from the
        // kitchen.
        EXPECT_TRUE(asked.value(0).endsWith(QStringLiteral("=200.0"))) << asked.value(0).toStdString();
        // The skipped drywall must not leave a line behind; the door, item 21 in scope 2, is the
        // only one.
        EXPECT_EQ(lines(12), QStringList{QStringLiteral("21:2:1")});
        // The door is there already; drywall asks again.
        sheet.PasteLineItems1->trigger();
        // One question more and not two, because the door is passed over. The paste after it finds
        // both lines present and asks nothing.
        EXPECT_EQ(asked.size(), 3);
        EXPECT_EQ(lines(12).size(), 2);
        sheet.SpeedButton7->click();
        EXPECT_EQ(asked.size(), 3);
        EXPECT_EQ(lines(12).size(), 2);
    });
}

TEST_F(ScopeCommandsTest, CopyTakesOnlyDatabaseItemsAndPasteMakesAMissingItemACustomOne)
{
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        clickScope(sheet, kDrywall, 2);
        clickScope(sheet, kDoor, 2);
        addItem(11, {{"Unique", kCustomItemBase + 1}, {"Name", "Own"}, {"LinkedToDatabase", false}});
        // Two split rows of the door: they have numbers of their own from 200001 on and name the
        // door in OrigUnique. They count as splits even though they are linked to the database.
        addItem(11, {{"Unique", 200001}, {"OrigUnique", kDoor}, {"Scope", 3}, {"LinkedToDatabase", true}});
        addItem(11, {{"Unique", 200002}, {"OrigUnique", kDoor}, {"Scope", 3}, {"LinkedToDatabase", true}});
        // Copy is List mode's, in the menu as on the button.
        sheet.SetDisplayMode(vmList);
        selectPreview(sheet, {kDrywall, kDoor, kCustomItemBase + 1, 200001, 200002});
        messages->clear();
        sheet.CopyLineItems1->trigger();
        // Of five selected rows only the drywall and the door are taken. The one message stands
        // for the custom item and both splits together.
        ASSERT_EQ(CutBuffer.size(), 2u);
        EXPECT_EQ(messages->texts(), QStringList{QStringLiteral(
                                         "Macros and Copy/Paste Do Not Support Custom Items or Splits\nThey Will Be Ignored.")});
        // Copying clears the selection, and the next step relies on it: with nothing selected the
        // current row is taken.
        EXPECT_EQ(sheet.PreviewGrid->gridModel()->selectedCount(), 0);
        // With nothing selected, the current row is copied.
        ASSERT_TRUE(sheet.VssItemTable2->locate("Unique", {kDrywall}));
        sheet.SBCopy->click();
        // The buffer is replaced by each copy, not added to, so it drops from two entries to one.
        EXPECT_EQ(CutBuffer.size(), 1u);
    });
    ClearCutBuffer();
    // Item 999 does not exist in the loaded cost database, as happens when a copy outlives the
    // database it was made from.
    AddToCutBuffer(999, 2, 40, 100, 8, 8, 3); // no longer in the database
    withSheet("Bath", [&](TScopeSheet &sheet) {
        sheet.SpeedButton7->click();
        auto t = openClaimTable("Repairs.db");
        // The missing item is not dropped: the bath gets one untitled custom line in its place.
        ASSERT_TRUE(t->locate("Area;Name", {12, "Untitled Custom"}));
        EXPECT_EQ(lines(12).size(), 1);
    });
}

// ---- deleting

TEST_F(ScopeCommandsTest, APaidRowIsRefusedOnlyOnAContentsEstimate)
{
    // The contents case has to come last, since makeContents changes the estimate for the rest of
    // the test.
    struct Case {
        bool contents;
        bool deleted;
    } cases[] = {{false, true}, {true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.contents);
        if (c.contents)
            makeContents();
        withSheet("Kitchen", [&](TScopeSheet &sheet) {
            clickScope(sheet, kDoor, 2);
            changeLine(kDoor, 2, {{"ItemPaid", true}});
            // The paid flag was set on disk, so the sheet must read the row again and stand on it
            // before the delete.
            sheet.vssItemTable->refresh();
            sheet.vssItemTable->first();
            messages->clear();
            sheet.Delete1->trigger();
            EXPECT_EQ(lines().isEmpty(), c.deleted);
            EXPECT_EQ(messages->texts().contains(QStringLiteral("You cannot Delete an item that has already been paid.")),
                      !c.deleted);
            // Clearing the flag and deleting once more shows that the flag alone held the row, and
            // lets both cases end with a usage count of 0.
            if (!c.deleted) {
                changeLine(kDoor, 2, {{"ItemPaid", false}});
                sheet.vssItemTable->refresh();
                sheet.Delete1->trigger();
            }
            EXPECT_EQ(itemOf(sheet, kDoor)->UsageTotal, 0);
        });
    }
}

TEST_F(ScopeCommandsTest, DeletingOneRowAsksByItsKind)
{
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        clickScope(sheet, kDoor, 2);
        // A custom row beside a database row, because the two take different paths: only the
        // database item has a usage count to lower.
        addItem(11, {{"Unique", kCustomItemBase + 1}, {"Name", "Own"}, {"Scope", 0}, {"OrderPicked", 1.0}});
        sheet.vssItemTable->refresh();
        ASSERT_TRUE(sheet.vssItemTable->locate("Unique", {kCustomItemBase + 1}));
        // No keeps the row.
        messages->pushAnswer(orv::mrNo);
        sheet.Delete1->trigger();
        EXPECT_EQ(messages->texts().last(), QStringLiteral("Delete [Own]"));
        EXPECT_EQ(lines().size(), 2);
        // No answer is queued this time, and the recorder then lets the question pass as
        // confirmed.
        sheet.Delete1->trigger();
        EXPECT_EQ(lines(), QStringList{QStringLiteral("21:2:1")});
        sheet.vssItemTable->refresh();
        sheet.vssItemTable->first();
        sheet.Delete1->trigger();
        // The question for a database item ends in a question mark, the one for a custom item does
        // not. The texts are compared as they are.
        EXPECT_TRUE(messages->texts().last().startsWith(QStringLiteral("Delete [")));
        EXPECT_TRUE(messages->texts().last().endsWith(QStringLiteral("]?")));
        EXPECT_TRUE(lines().isEmpty());
        EXPECT_EQ(itemOf(sheet, kDoor)->UsageTotal, 0);

        // A split row whose item is not in the loaded database goes as a custom row does.
        addItem(11, {{"Unique", 200005}, {"OrigUnique", 999}, {"Scope", 2}, {"Name", "Lost split"}});
        sheet.vssItemTable->refresh();
        ASSERT_TRUE(sheet.vssItemTable->locate("Unique", {200005}));
        sheet.Delete1->trigger();
        EXPECT_EQ(messages->texts().last(), QStringLiteral("Delete [Lost split]?"));
        EXPECT_TRUE(lines().isEmpty());
    });
}

TEST_F(ScopeCommandsTest, DeletingSelectedRowsWithYesNoAllReportsPaidRowsOnce)
{
    makeContents();
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        // Five custom rows of which the second and fourth are paid, so paid and unpaid rows
        // alternate along the selection.
        for (int i = 1; i <= 5; ++i)
            addItem(11, {{"Unique", kCustomItemBase + i}, {"Name", QStringLiteral("Own %1").arg(i)}, {"Scope", 0},
                         {"OrderPicked", double(i)}, {"ItemPaid", i == 2 || i == 4}});
        selectPreview(sheet, {kCustomItemBase + 1, kCustomItemBase + 2, kCustomItemBase + 3, kCustomItemBase + 4,
                              kCustomItemBase + 5});
        messages->clear();
        messages->pushAnswer(orv::mrNo);  // own 1 stays
        messages->pushAnswer(orv::mrAll); // own 3 and 5 go without asking
        sheet.Delete2->trigger();
        // Only questions that offer All are collected, which leaves out the notice about paid
        // rows.
        QStringList questions;
        for (const orv::ShownMessage &m : messages->shown())
            if (m.kind == orv::ShownMessage::Dialog && (m.buttons & orv::mbAll))
                questions << m.text;
        // Own 2 is paid and never asked about. All, given at Own 3, also covers Own 5, so there
        // are two questions for five rows.
        EXPECT_EQ(questions, (QStringList{QStringLiteral("Delete [Own 1]"), QStringLiteral("Delete [Own 3]")}));
        // Two paid rows were passed over but reported together, once.
        EXPECT_EQ(messages->texts().count(QStringLiteral("You cannot Delete Items that have already been paid.")), 1);
        QStringList left;
        auto t = openClaimTable("Repairs.db");
        for (t->first(); !t->eof(); t->next())
            left << t->fieldByName("Name")->asString();
        left.sort();
        // Own 1 stays because of the No, Own 2 and Own 4 because they are paid.
        EXPECT_EQ(left, (QStringList{QStringLiteral("Own 1"), QStringLiteral("Own 2"), QStringLiteral("Own 4")}));
        EXPECT_EQ(sheet.PreviewGrid->gridModel()->selectedCount(), 0);
    });
}

// ---- the contents split

class ScopeSplitTest : public ScopeCommandsTest {
protected:
    // Splitting is a command of contents estimates, so every test of this class starts as one.
    void SetUp() override
    {
        ScopeCommandsTest::SetUp();
        makeContents();
    }
    // Picks the door and gives its line `quantity`.
    void withDoor(double quantity, std::function<void(TScopeSheet &)> body)
    {
        withSheet("Kitchen", [&](TScopeSheet &sheet) {
            clickScope(sheet, kDoor, 2);
            // Quantity and raw units are set alike so that the line holds the same number in both.
            changeLine(kDoor, 2, {{"Quantity", quantity}, {"RawUnits", quantity}});
            sheet.vssItemTable->refresh();
            sheet.vssItemTable->first();
            // The split button's state depends on the current row. The row was changed on disk, so
            // the handler is called to bring the button up to date.
            sheet.MRORowChanged();
            body(sheet);
        });
    }
    // Each row as number/OrigUnique/Quantity. Numbers from 200001 on are written as "split", so a
    // check does not depend on which number a row was given.
    QStringList splitRows()
    {
        QStringList out;
        auto t = openClaimTable("Repairs.db");
        for (t->first(); !t->eof(); t->next())
            out << QStringLiteral("%1/%2/%3")
                       .arg(t->fieldByName("Unique")->asInteger() >= 200001 ? QStringLiteral("split")
                                                                             : QString::number(t->fieldByName("Unique")->asInteger()))
                       .arg(t->fieldByName("OrigUnique")->asInteger())
                       .arg(t->fieldByName("Quantity")->asFloat());
        return out;
    }
};

// The first case splits, the other two are refused with their own message. Each case removes its
// lines at the end so that the next one starts from an empty area.
TEST_F(ScopeSplitTest, AWholeQuantitySplitsIntoSingleItemsAndOtherQuantitiesAreRefused)
{
    struct Case {
        double quantity;
        const char *message; // null: split
    } cases[] = {
        {4, nullptr},
        {1, "You cannot split an item when the Total Quantity is less than two."},
        {2.5, "You can only split an item when the Total Quantity is an whole number.  If you require a non whole number "
              "split simply create the split then change the quantity."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity);
        withDoor(c.quantity, [&](TScopeSheet &sheet) {
            ASSERT_TRUE(sheet.Btn_CntSplit->isEnabled());
            messages->clear();
            sheet.Btn_CntSplit->click();
            if (c.message) {
                EXPECT_EQ(messages->texts(), QStringList{QString::fromLatin1(c.message)});
                EXPECT_EQ(lines().size(), 1);
                // The refused line is still an ordinary one and can be deleted.
                sheet.Delete1->trigger();
                EXPECT_TRUE(lines().isEmpty());
                return;
            }
            EXPECT_EQ(messages->texts(), (QStringList{QStringLiteral("Split this Scope into 4 individual items?"),
                                                      QStringLiteral("This contents item has been split into 4 individual items.")}));
            // A quantity of 4 becomes four rows of 1, all pointing to the door, number 21.
            EXPECT_EQ(splitRows(), QStringList(4, QStringLiteral("split/21/1")));
            // Usage is indexed by scope and counts rows, so the split raises scope 2 from 1 to 4.
            EXPECT_EQ(itemOf(sheet, kDoor)->Usage[2], 4);
            // Deleting three of the four, the last becomes the door's own row again.
            selectPreview(sheet, {200001, 200002, 200003});
            messages->pushAnswer(orv::mrAll);
            sheet.Delete2->trigger();
            // A single remaining part is no longer a split: it takes the door's own number back
            // and its OrigUnique returns to 0.
            EXPECT_EQ(splitRows(), QStringList{QStringLiteral("21/0/1")});
            EXPECT_EQ(itemOf(sheet, kDoor)->Usage[2], 1);
            sheet.Delete1->trigger();
            EXPECT_TRUE(lines().isEmpty());
        });
    }
}

// A split writes several rows, the area's counters and the usage in memory. The two cases fail at
// different points, and after both the stored row and the counters must be as before.
TEST_F(ScopeSplitTest, AFailedSplitLeavesTheRowAndTheCountersAsTheyWere)
{
    // The line items refuse split numbers above 200002: a quantity of 5 fails at its third
    // new row. With a quantity of 3 the rows are written and the area's counters fail.
    orv::db::TableDef def = orv::db::tableDefinition(claimDir, QStringLiteral("Repairs.db"));
    for (orv::db::FieldDef &f : def.fields)
        if (f.name == QLatin1String("Unique"))
            f.maxValue = 200002;
    orv::db::setIndexesAndChecks(claimDir, QStringLiteral("Repairs.db"), def);
    struct Case {
        const char *what;
        double quantity;
        bool areaFails;
    } cases[] = {{"third new row", 5, false}, {"area counters", 3, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        withDoor(c.quantity, [&](TScopeSheet &sheet) {
            // The handler sits on the shared AreaTable. It is put back right after the click, so
            // the delete at the end of the case can post to the area again.
            auto previous = AreaTable->beforePost;
            if (c.areaFails)
                AreaTable->beforePost = [](orv::db::DataSet &) { throw orv::EDatabaseError(QStringLiteral("Disk full")); };
            messages->clear();
            sheet.Btn_CntSplit->click();
            AreaTable->beforePost = previous;
            // One row with its full quantity: parts written before the failure must be gone, and
            // the original must not be left reduced to 1.
            EXPECT_EQ(splitRows(), QStringList{QStringLiteral("21/0/%1").arg(c.quantity)});
            // The counts in the tree are not part of the table, so they are checked apart from the
            // stored rows.
            EXPECT_EQ(itemOf(sheet, kDoor)->Usage[2], 1);
            EXPECT_EQ(itemOf(sheet, kDoor)->UsageTotal, 1);
            EXPECT_EQ(messages->texts().last(), QStringLiteral("The item could not be split; it was left as it was."));
            // An ordinary delete has to work afterwards, which also clears the area for the second
            // case.
            sheet.Delete1->trigger();
            EXPECT_TRUE(lines().isEmpty());
        });
    }
}

// ---- macros

TEST_F(ScopeCommandsTest, RecordingAMacroChecksItsNameAndReplacesAChosenOne)
{
    // What the next dialog should do. It is set before each command, while onDialog notes the
    // caption and prompt and then runs it.
    std::function<void(TListSaveForm &)> answer;
    QString caption, prompt;
    onDialog = [&](QDialog &d) {
        auto *list = dynamic_cast<TListSaveForm *>(&d);
        if (!list)
            return int(orv::mrCancel);
        caption = list->windowTitle();
        prompt = list->Message1->text() + QLatin1Char('|') + list->Message2->text();
        answer(*list);
        return int(orv::mrOk);
    };
    // Typing a name and choosing one from the list are different inputs: a typed name must be new,
    // a chosen one means replace.
    auto typed = [&](const QString &name) {
        answer = [name](TListSaveForm &list) { list.cb->setEditText(name); };
    };
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        clickScope(sheet, kDrywall, 2);
        clickScope(sheet, kDoor, 2);
        sheet.SetDisplayMode(vmList);
        selectPreview(sheet, {kDrywall, kDoor});
        // An empty name is refused, and no name row may be stored for it.
        typed(QString());
        sheet.RecordMacro1->trigger();
        EXPECT_EQ(caption, QStringLiteral("Macro Save"));
        EXPECT_EQ(prompt, QStringLiteral("Enter a New Name for this Line|Item Macro."));
        EXPECT_EQ(messages->texts().last(), QStringLiteral("Line Item Macros Must Be Named."));
        EXPECT_EQ(countRoot("Macron.db"), 0);

        // The apostrophe is deliberate: the name is looked up in the table again, and a quote must
        // not break that search.
        typed(QStringLiteral("Kitchen's walls"));
        selectPreview(sheet, {kDrywall, kDoor});
        sheet.RecordMacro1->trigger();
        ASSERT_EQ(countRoot("Macron.db"), 1);
        const int id = sheet.MacroId(QStringLiteral("Kitchen's walls"));
        ASSERT_GT(id, 0);
        // One item row for each of the two selected lines.
        EXPECT_EQ(macroRows(id), 2);

        typed(QStringLiteral("Kitchen's walls"));
        sheet.RecordMacro1->trigger();
        // With a macro stored, the prompt now offers the list as well.
        EXPECT_EQ(prompt, QStringLiteral("Enter a Name for this Line Item|Macro, or choose one from the list."));
        // Typing a name that exists is refused instead of overwriting the macro, so there is still
        // one name row.
        EXPECT_EQ(messages->texts().last(), QStringLiteral("Line Item Macros Name already exist.\r\nPlease select a new name"));
        EXPECT_EQ(countRoot("Macron.db"), 1);

        // Chosen from the list: the macro's items are replaced.
        answer = [](TListSaveForm &list) { list.cb->setCurrentIndex(0); };
        selectPreview(sheet, {kDoor});
        sheet.RecordMacro1->trigger();
        EXPECT_EQ(countRoot("Macron.db"), 1);
        // The macro keeps its ID while its items go from two to one: the old rows are removed, not
        // added to.
        EXPECT_EQ(macroRows(id), 1);
        EXPECT_EQ(CutBuffer.size(), 1u);
    });
}

// Plays a macro of four items in the bath, accepting all pastes at once, then compares the totals
// kept by the sheet with an estimate built from the tables alone.
TEST_F(ScopeCommandsTest, PlayingAMacroMeasuresInTheTargetAreaAndSkipsMissingItems)
{
    int lists = 0;
    onDialog = [&](QDialog &d) {
        if (auto *list = dynamic_cast<TListSaveForm *>(&d)) {
            // Counts the choice dialogs, since playing a macro must ask for it only once.
            ++lists;
            EXPECT_EQ(list->windowTitle(), QStringLiteral("Choose Macro"));
            EXPECT_EQ(list->Message2->text(), QStringLiteral("Choose a line item macro to execute"));
            EXPECT_EQ(list->List1->count(), 1);
            EXPECT_TRUE(list->DblClickAccept());
            return int(orv::mrOk);
        }
        if (auto *paste = dynamic_cast<TEGPstOvrDlg *>(&d)) {
            EXPECT_EQ(paste->windowTitle(), QStringLiteral("Macro"));
            // Ticked at the first question so that the remaining items follow without the user.
            paste->GlobalAccept->click();
            return int(orv::mrOk);
        }
        return int(orv::mrCancel);
    };
    // The bath is set to 9 before the sheet opens, a height none of the macro's items carries.
    setArea(12, {{"Height", 9.0}});
    withSheet("Bath", [&](TScopeSheet &sheet) {
        const int id = addMacro("Bath set", 7);
        // The stored heights cover each case: 0 takes the area's height, 12 is higher than the
        // bath and is cut to 9, and 6 fits and stays. Item 999 is in no database and is passed
        // over.
        addMacroItem(id, kDrywall, 2, 0);
        addMacroItem(id, 999, 2, 0); // gone from the database
        addMacroItem(id, kDoor, 2, 12);
        addMacroItem(id, kDrywall, 4, 6);
        sheet.SBMacro->click();
        EXPECT_EQ(lists, 1);
        // The flag must be down again after the run, even though one item was missing.
        EXPECT_FALSE(sheet.MacroRunning);
        auto t = openClaimTable("Repairs.db");
        QStringList heights;
        for (t->first(); !t->eof(); t->next())
            heights << QStringLiteral("%1:%2:%3")
                           .arg(t->fieldByName("Unique")->asInteger())
                           .arg(t->fieldByName("Scope")->asInteger())
                           .arg(t->fieldByName("Height")->asFloat());
        // Sorted because only the set of lines matters here, not the order in which they were
        // stored.
        heights.sort();
        EXPECT_EQ(heights, (QStringList{QStringLiteral("11:2:9"), QStringLiteral("11:4:6"), QStringLiteral("21:2:9")}));
        // Retotalled once at the end of the run: the figures of totalling afresh.
        const double area = sheet.AreaTotals->GetRCV(ckAll);
        const double whole = CurrentEstimate->GetRCV(ckAll);
        EXPECT_GT(area, 0);
        // Built from the stored tables without the sheet's running totals, so a line left out of
        // the final retotalling would show as a difference.
        TKVWEstimate fresh(EstimateTable);
        fresh.Build(claimDir);
        EXPECT_NEAR(fresh.GetRCV(ckAll), whole, 0.005);
        ASSERT_TRUE(fresh.FindArea(12));
        EXPECT_NEAR(fresh.FindArea(12)->GetRCV(ckAll), area, 0.005);
    });
}

TEST_F(ScopeCommandsTest, DeletingAMacroRemovesOnlyTheUsersMacroOfTheLoadedDatabase)
{
    onDialog = [&](QDialog &d) {
        auto *list = dynamic_cast<TListSaveForm *>(&d);
        if (!list)
            return int(orv::mrCancel);
        EXPECT_EQ(list->windowTitle(), QStringLiteral("Delete Macro"));
        // Four macros exist but only two are listed: user 8's and the one of the other database
        // stay out of sight.
        EXPECT_EQ(list->List1->count(), 2);
        for (int i = 0; i < list->List1->count(); ++i)
            list->List1->item(i)->setSelected(true);
        return int(orv::mrOk);
    };
    std::vector<int> ids;
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        // Three macros share the name Walls. A delete that went by name alone would take the other
        // user's and the other database's along.
        ids = {addMacro("Walls", 7), addMacro("Walls", 8), addMacro("Walls", 7, "Other Database"),
               addMacro("Quote's", 7)};
        for (int id : ids)
            addMacroItem(id, kDrywall, 2, 0);
        // The answers are used in the order of the questions, one for each selected macro: Walls
        // goes, the other stays.
        messages->pushAnswer(orv::mrYes);
        messages->pushAnswer(orv::mrNo); // "Quote's" stays
        sheet.Deletemacro1->trigger();
    });
    // Four less the one confirmed. The loop below makes sure that the other three have kept their
    // items too.
    EXPECT_EQ(countRoot("Macron.db"), 3);
    EXPECT_EQ(macroRows(ids[0]), 0);
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_EQ(macroRows(ids[i]), 1) << i;
}

// ---- own items and the tools

TEST_F(ScopeCommandsTest, TheSheetsOtherCommandsReachTheirScreensOrSayTheyAreMissing)
{
    RegisteredScreens restore;
    std::vector<std::function<void()>> checks;
    QStringList opened;
    // Notes which screen was opened and how it was set up, then cancels it so that nothing is
    // changed.
    onDialog = [&](QDialog &d) {
        if (auto *dims = dynamic_cast<TAreaDimsScreen *>(&d))
            opened << QStringLiteral("dims:%1").arg(dims->ReadOnlyView);
        else if (auto *print = dynamic_cast<TForm_GPrint *>(&d))
            opened << QStringLiteral("print:%1:%2:%3").arg(print->Kind).arg(print->SingleArea).arg(print->AreaID);
        return int(orv::mrCancel);
    };
    int helpTopic = -1;
    // A help file has to be in place for the Help command to have something to open.
    writeFile(root.file("help/ORVANEADJUSTER.chm"), "help");
    // The viewer is global and writes to a local of this test, so it is taken out again at the
    // end.
    SetHelpViewer([&](const QString &, int topic) {
        helpTopic = topic;
        return true;
    });
    withSheet("Kitchen", [&](TScopeSheet &sheet) {
        sheet.SBDimChecker->click();
        sheet.SBPrint->click();
        // The Dims screen opens read-only, and the print screen is set to kind 2, a single area,
        // area 11.
        EXPECT_EQ(opened, (QStringList{QStringLiteral("dims:1"), QStringLiteral("print:2:1:11")}));

        int calculators = 0;
        ScopeSheetScreens().constructionCalculators = [&](QWidget *) { ++calculators; };
        sheet.CurrentUOM1->trigger();
        EXPECT_EQ(calculators, 1);

        // A cancelled custom item entry leaves no row; an accepted one stays.
        for (bool accept : {false, true}) {
            QString caption;
            ScopeSheetScreens().customItemEntry = [&](QWidget *, const QString &c) {
                caption = c;
                return accept;
            };
            sheet.SBCustom->click();
            EXPECT_EQ(caption, QStringLiteral("Custom Item Entry"));
            EXPECT_EQ(lines().size(), accept ? 1 : 0);
        }

        // Save in My DB keeps the line as the user's own item.
        sheet.vssItemTable->refresh();
        sheet.vssItemTable->first();
        sheet.SaveinMiniDB1->trigger();
        EXPECT_EQ(messages->texts().last(), QStringLiteral("Custom Item Saved."));
        orv::db::Table custom(root.path(), "Custom.db");
        custom.open();
        ASSERT_EQ(custom.recordCount(), 1);
        // The row is stored under the signed-in user, whom SetUp sets to 7.
        EXPECT_EQ(custom.fieldByName("UserID")->asInteger(), 7);
        EXPECT_EQ(custom.fieldByName("EstimateType")->asInteger(), 2);
        EXPECT_EQ(custom.fieldByName("Name")->asString(), QStringLiteral("Untitled Custom"));

        // The Dataware search and the web mall: the line item they added opens in the
        // override as a custom item entry and goes again when that is cancelled.
        for (std::function<bool(QWidget *)> *source : {&ScopeSheetScreens().datawareSearch, &ScopeSheetScreens().webMall}) {
            *source = [&](QWidget *) {
                // Plays the part of the outside screen: it adds a line by itself and returns true
                // to say so. The sheet then has to find that line and open it for entry.
                RepairsTable->append();
                RepairsTable->fieldByName("Unique")->setValue(GetNextCustom());
                RepairsTable->fieldByName("Area")->setValue(11);
                RepairsTable->fieldByName("Scope")->setValue(0);
                RepairsTable->fieldByName("Name")->setValue(QStringLiteral("Vendor item"));
                RepairsTable->post();
                return true;
            };
            for (bool accept : {false, true}) {
                // Accepted lines pile up across the passes, so each check compares with the count
                // just before the command.
                const qsizetype before = lines().size();
                QString caption;
                ScopeSheetScreens().customItemEntry = [&](QWidget *, const QString &c) {
                    caption = c;
                    return accept;
                };
                (source == &ScopeSheetScreens().webMall ? sheet.Menu_WebMall : sheet.Dataware1)->trigger();
                EXPECT_EQ(caption, QStringLiteral("Custom Item Entry"));
                EXPECT_EQ(lines().size(), before + (accept ? 1 : 0));
            }
            *source = {};
        }

        // The viewer receives the sheet's own help topic; starting from -1, the check also fails
        // if it is never called.
        sheet.Help1->trigger();
        EXPECT_EQ(helpTopic, sheet.HelpContext());
        sheet.Exit1->trigger();
        EXPECT_EQ(sheet.result(), int(orv::mrOk));
    });
    SetHelpViewer({});
}

} // namespace
