// The user's own line items: maintenance of categories and items, the pick into an area
// and the save of a line item into "My DB".
#include "lineitems/tests/OverrideFixture.h"

#include "areas/MTQuant.h"
#include "areas/dDescription.h"
#include "printing/Mtprtq.h"

#include <QListWidget>
#include <QStackedWidget>
#include <QTableWidget>

namespace override_test {
namespace {

// Drives the override screen through the user's own items in three ways: maintaining categories
// and items, picking items into an area, and saving a claim line to "My DB". Rows are written
// straight to Custom.db and CustomCat.db, the form's handlers are called as clicks would call
// them, and results are read from the grid, the category list and freshly opened tables. Dialogs
// are answered by the hook set in SetUp from typedName and typedQuantity, so a test sets those
// before the call that opens one. In maintenance the form works on the filtered table `custom`; in
// the pick and save tests it works on the claim's lines.
class OverrideCustomTest : public OverrideTest {
protected:
    std::unique_ptr<orv::db::Table> custom;
    QString typedName;
    double typedQuantity = 4;
    // Label text of each quantity dialog in the order opened; its size tells how many items asked
    // for a quantity.
    QStringList askedQuantities;

    void SetUp() override
    {
        OverrideTest::SetUp();
        // Replaces the fixture's cancel-everything default. typedName and typedQuantity are read
        // when a dialog opens, not here, so a test can change them between clicks. A dialog of
        // another type is still cancelled.
        onDialog = [this](QDialog &d) {
            if (auto *name = qobject_cast<TdlgDescription *>(&d)) {
                name->edtDescription->setText(typedName);
                return int(QDialog::Accepted);
            }
            if (auto *quantity = dynamic_cast<TForm_MTQuant *>(&d)) {
                askedQuantities << quantity->Label1->text();
                quantity->tnedit1->setText(QString::number(typedQuantity));
                return int(orv::mrOk);
            }
            return int(orv::mrCancel);
        };
    }
    void TearDown() override
    {
        custom.reset();
        OverrideTest::TearDown();
    }
    int addCategory(const char *name, int user = 7)
    {
        // The row is added without a number, and its number is read back from the last row, so
        // this relies on the new row coming last in the table's order.
        TableRows(root.path(), "CustomCat.db").add({{"Name", QString::fromLatin1(name)}, {"UserID", user}});
        orv::db::Table t(root.path(), "CustomCat.db");
        t.open();
        t.last();
        return t.fieldByName("Unique")->asInteger();
    }
    int addCustom(const char *name, int category, int user = 7, int type = 2, int unique = 0)
    {
        orv::db::Table t(root.path(), "Custom.db");
        t.open();
        t.append();
        // With 0 the field is left unset and the number is the one found after the post; another
        // value is written as given.
        if (unique)
            t.fieldByName("Unique")->setValue(unique);
        // The defaults make an item that a building estimate offers; type 9 makes it a contents
        // item, and category 0 puts it under (DEFAULT).
        for (const auto &[field, v] : RowValues{{"Name", QString::fromLatin1(name)}, {"CustomCat", category},
                                                {"UserID", user}, {"EstimateType", type}, {"Scope", 10},
                                                {"UOMCode", 5}, {"UOM", "LF"}, {"UCMaterial", 5.0},
                                                {"LinkedToDatabase", false}})
            t.fieldByName(field)->setValue(v);
        t.post();
        return t.fieldByName("Unique")->asInteger();
    }
    // The screen in mode 2 over the user's rows, as the main window opens it.
    void maintain()
    {
        custom = std::make_unique<orv::db::Table>(root.path(), "Custom.db");
        // User 7 is the CurrentUserID the fixture sets and the default owner in addCategory and
        // addCustom, so rows added for user 8 stay out of this table.
        custom->setFilter(QStringLiteral("UserID = 7"));
        custom->setFiltered(true);
        custom->open();
        // The form edits through RepairsTable, so a test can read or change the row being edited
        // through `custom`.
        RepairsTable = custom.get();
        form.reset(TOverrideForm::CreateMode(nullptr, MaintainCustomItems));
        form->show();
    }
    QStringList gridRows() const
    {
        QStringList out;
        // Header rows get a "#" in front, so one list checks both order and grouping:
        // "#(DEFAULT)", "Shelf" is a category header followed by its item.
        for (int r = 0; r < form->GridItems->rowCount(); ++r)
            out << (form->RowObject(r)->IsCategory ? QStringLiteral("#") : QString()) + form->GridItems->item(r, 0)->text();
        return out;
    }
    QStringList categories() const
    {
        QStringList out;
        for (int i = 0; i < form->LBCategories->count(); ++i)
            out << form->LBCategories->item(i)->text();
        return out;
    }
    int rowOf(const QString &text) const
    {
        // Compares the bare cell text, without the "#" of gridRows(). With duplicates, such as two
        // "Pendant" rows, the first one wins; -1 means no such row.
        for (int r = 0; r < form->GridItems->rowCount(); ++r)
            if (form->GridItems->item(r, 0)->text() == text)
                return r;
        return -1;
    }
    void selectRow(int row)
    {
        // Moving the current cell from code is not a mouse click, so the click handler is called
        // by hand afterwards, once the grid already stands on the row.
        form->GridItems->setCurrentCell(row, 0);
        form->GridRowClick(row);
    }
};

// Walks one category through its whole life: added, renamed, filled, emptied and deleted. Another
// user's item and category are there from the start and must neither show nor be touched.
TEST_F(OverrideCustomTest, MaintenanceShowsOnlyTheUsersItemsAndKeepsCategories)
{
    addCustom("Shelf", 0);
    addCustom("Somebody's shelf", 0, 8);
    addCategory("Other's", 8);
    maintain();
    EXPECT_EQ(categories(), QStringList{"(DEFAULT)"});
    EXPECT_EQ(gridRows(), (QStringList{"#(DEFAULT)", "Shelf"}));
    EXPECT_TRUE(form->SBCancel->isHidden());
    // Index 0 is (DEFAULT), which can be neither renamed nor deleted.
    form->CategoryClick(0);
    EXPECT_FALSE(form->BRenameCategory->isEnabled());
    EXPECT_FALSE(form->BDeleteCategory->isEnabled());
    EXPECT_TRUE(form->BEditItem->isEnabled()); // the row after the header is chosen

    // Add, rename and delete a category.
    typedName = QStringLiteral("Kitchen");
    form->AddCategoryClick();
    // The name typed as "Kitchen" is listed in capitals.
    EXPECT_EQ(categories(), (QStringList{"(DEFAULT)", "KITCHEN"}));
    form->CategoryClick(1);
    EXPECT_TRUE(form->BRenameCategory->isEnabled());
    EXPECT_TRUE(form->BDeleteCategory->isEnabled());
    typedName = QStringLiteral("Pantry");
    form->RenameCategoryClick();
    EXPECT_EQ(categories(), (QStringList{"(DEFAULT)", "PANTRY"}));
    // Maintenance shows the header of an empty category too; the pick leaves such a category out.
    EXPECT_EQ(gridRows(), (QStringList{"#(DEFAULT)", "Shelf", "#PANTRY"}));

    // An item dragged into it makes it undeletable; dragged out again, deletable.
    selectRow(rowOf("Shelf"));
    form->DropItemOnCategory(1);
    EXPECT_EQ(gridRows(), (QStringList{"#(DEFAULT)", "#PANTRY", "Shelf"}));
    form->CategoryClick(1);
    EXPECT_FALSE(form->BDeleteCategory->isEnabled());
    // The move changed the row order, Shelf going from row 1 to row 2, so the row is looked up
    // again before the second drop.
    selectRow(rowOf("Shelf"));
    form->DropItemOnCategory(0);
    form->CategoryClick(1);
    EXPECT_TRUE(form->BDeleteCategory->isEnabled());
    // The answer must be queued first, because the confirmation is asked inside
    // DeleteCategoryClick.
    messages->pushAnswer(orv::mrYes);
    form->DeleteCategoryClick();
    EXPECT_EQ(messages->texts().last(), QStringLiteral("Remove Category PANTRY"));
    EXPECT_EQ(categories(), QStringList{"(DEFAULT)"});
    orv::db::Table cats(root.path(), "CustomCat.db");
    cats.open();
    EXPECT_EQ(cats.recordCount(), 1); // the other user's
}

// Saves the same claim line twice from one open form, then checks that editing and deleting in
// maintenance hit the selected row although its category also holds two rows with equal names.
TEST_F(OverrideCustomTest, MyDbSavesTwiceAndMaintenanceActsOnTheRightRow)
{
    const int category = addCategory("Lights");
    addLine(100001, 10, {{"LinkedToDatabase", false}, {"Name", "Pendant"}});
    open(100001, 10);
    // The second round shows that the first one left the save mode completely; otherwise the form
    // would not be back on Details and ready for another save.
    for (int round = 0; round < 2; ++round) {
        form->SBMyDBClick();
        EXPECT_EQ(form->Notebook->currentWidget(), form->CustomItems);
        EXPECT_EQ(form->LCustomTitle->text(), QStringLiteral("Please Select the Categorie you wish to add this item to..."));
        EXPECT_TRUE(form->GridItems->isHidden());
        EXPECT_EQ(categories(), (QStringList{"(DEFAULT)", "LIGHTS"}));
        // Index 1 is LIGHTS, since (DEFAULT) comes first. The category has to be chosen before
        // SBDone, which stores the item under it.
        form->CategoryClick(1);
        form->SBDone->click();
        EXPECT_EQ(form->Notebook->currentWidget(), form->Details);
        EXPECT_FALSE(form->InMode(SaveToMyDB));
    }
    form.reset();
    // Drops changes still pending on the claim line once the form is gone; the saved rows are then
    // checked through a table of their own.
    repairs->cancel();
    // Two rows, each with its own number, in the chosen category.
    orv::db::Table rows(root.path(), "Custom.db");
    rows.open();
    ASSERT_EQ(rows.recordCount(), 2);
    // A set drops duplicates, so a size of 2 proves the two rows have different numbers. Neither
    // may be 100001, the number of the claim line they were saved from.
    QSet<int> numbers;
    for (rows.first(); !rows.eof(); rows.next()) {
        numbers << rows.fieldByName("Unique")->asInteger();
        EXPECT_EQ(rows.fieldByName("CustomCat")->asInteger(), category);
        EXPECT_EQ(rows.fieldByName("UserID")->asInteger(), 7);
        EXPECT_FALSE(rows.fieldByName("LinkedToDatabase")->asBoolean());
    }
    EXPECT_EQ(numbers.size(), 2);
    EXPECT_FALSE(numbers.contains(100001));

    // Another claim's line with the same number is saved too; edit and delete find their own rows.
    addCustom("Sconce", category, 7, 2);
    maintain();
    EXPECT_EQ(gridRows(), (QStringList{"#(DEFAULT)", "#LIGHTS", "Pendant", "Pendant", "Sconce"}));
    selectRow(rowOf("Sconce"));
    form->EditItemClick();
    EXPECT_EQ(form->Notebook->currentWidget(), form->Details);
    // EditItemClick must have moved the table to the selected row, past the two Pendants that
    // precede it.
    EXPECT_EQ(custom->fieldByName("Name")->asString(), QStringLiteral("Sconce"));
    EXPECT_FALSE(form->EUnits->isEnabled());
    EXPECT_TRUE(form->EMQuantity->isHidden());
    // Changed on the table while the form is open on Details; leaving with SBExitClick must store
    // the change and rebuild the grid with it.
    custom->fieldByName("Name")->setValue(QStringLiteral("Wall sconce"));
    form->SBExitClick();
    EXPECT_EQ(form->Notebook->currentWidget(), form->CustomItems);
    EXPECT_EQ(gridRows(), (QStringList{"#(DEFAULT)", "#LIGHTS", "Pendant", "Pendant", "Wall sconce"}));
    selectRow(rowOf("Wall sconce"));
    messages->pushAnswer(orv::mrYes);
    form->DeleteItemClick();
    EXPECT_EQ(gridRows(), (QStringList{"#(DEFAULT)", "#LIGHTS", "Pendant", "Pendant"}));
    // Counted without the user filter: the two Pendants remain, so exactly one row was deleted.
    orv::db::Table left(root.path(), "Custom.db");
    left.open();
    EXPECT_EQ(left.recordCount(), 2);
}

// Picks a selection that spans a category header and follows it to the lines written into the
// kitchen.
TEST_F(OverrideCustomTest, PickAddsTheRangeSkippingHeadersAndAsksForQuantities)
{
    const int lights = addCategory("Lights");
    const int doors = addCategory("Doors");
    addCustom("Pendant", lights);
    addCustom("Door stop", doors);
    addCustom("Rug", lights, 7, 9); // a contents item: not offered in a building estimate
    addCategory("Empty");
    openKitchen();
    form.reset(TOverrideForm::CreateMode(nullptr, PickCustomItems));
    // LIGHTS was added first but DOORS is listed first, so the order is by name. EMPTY and
    // (DEFAULT) are missing because neither holds an item to offer.
    EXPECT_EQ(categories(), (QStringList{"DOORS", "LIGHTS"}));
    EXPECT_EQ(gridRows(), (QStringList{"#DOORS", "Door stop", "#LIGHTS", "Pendant"}));
    // A header is never chosen: the mouse takes the row below it.
    form->GridItems->setCurrentCell(2, 0);
    form->GridRowClick(2);
    EXPECT_EQ(form->GridItems->currentRow(), 3);
    // With both flags false the search goes upwards: from the header in row 2 to the item in row
    // 1, and from the header in row 0 to -1, as nothing lies above it.
    EXPECT_EQ(form->SkipHeaderRow(2, false, false), 1);
    EXPECT_EQ(form->SkipHeaderRow(0, false, false), -1);
    form->GridItems->clearSelection();
    // Rows 1 to 3 are Door stop, the LIGHTS header and Pendant: three selected rows, but two items
    // to add.
    form->GridItems->setRangeSelected(QTableWidgetSelectionRange(1, 0, 3, 0), true);
    // NoUpdate moves the current cell and keeps the range; a plain setCurrentCell would replace
    // the selection with a single cell.
    form->GridItems->setCurrentCell(3, 0, QItemSelectionModel::NoUpdate);
    form->SBDone->click();
    EXPECT_EQ(askedQuantities.size(), 2);
    // After adding, the same form goes on as the entry screen for the last item picked, here
    // Pendant with the quantity 4 typed in the dialog.
    EXPECT_TRUE(form->InMode(NewCustomItem));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Custom Item Entry"));
    EXPECT_EQ(form->Notebook->currentWidget(), form->Details);
    EXPECT_FALSE(form->SBUnitCost->isEnabled());
    EXPECT_EQ(repairs->fieldByName("Name")->asString(), QStringLiteral("Pendant"));
    EXPECT_DOUBLE_EQ(repairs->fieldByName("RawUnits")->asFloat(), 4);
    // The kitchen had no lines before, so each row counted was added by the pick. Reading through
    // a separate table shows that both are stored while the form is still open.
    auto lines = openClaimTable("Repairs.db");
    int added = 0;
    for (lines->first(); !lines->eof(); lines->next()) {
        ++added;
        EXPECT_GE(lines->fieldByName("Unique")->asInteger(), 100000);
        EXPECT_EQ(lines->fieldByName("Area")->asInteger(), kKitchen);
    }
    EXPECT_EQ(added, 2);
}

// The one item is of the contents type and the estimate is a building one, so nothing is left to
// offer. The result reports this in noItems, apart from `added`.
TEST_F(OverrideCustomTest, NothingToPickSaysSo)
{
    addCustom("Rug", 0, 7, 9);
    openKitchen();
    const TMyDbPickResult result = PickMyDbItems(nullptr);
    EXPECT_TRUE(result.noItems);
    EXPECT_FALSE(result.added);
}

} // namespace
} // namespace override_test
