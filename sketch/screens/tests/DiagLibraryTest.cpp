// The diagram library dialog, headless.

#include "sketch/screens/DiagLibrary.h"

#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/TemplateTables.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "controls/ModalRunner.h"
#include "sketch/KRDraw.h"
#include "sketch/screens/Diag32.h"
#include "sketch/KRDrawStore.h"
#include "sketch/screens/tests/DiagramFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace orv::sketch;

namespace {

// Every test gets empty library tables in the data root and runs as user 1 with access level 10.
// The form reads the two user globals, so a test that changes them must build a new form to see
// the effect.
class DiagLibraryTest : public DiagramFixture {
public:
    int savedUser = 0, savedLevel = 0;

    void SetUp() override
    {
        DiagramFixture::SetUp();
        for (const char *name : {"DiagLibCat.db", "DiagLib.db"})
            orv::db::createTable(root.path(), QLatin1String(name),
                                 templateLayout(*findTemplateTable(TemplatePlace::Root, QLatin1String(name))));
        // These globals outlive a test, so their old values are kept here and put back in
        // TearDown; otherwise a lowered level would leak into later tests.
        savedUser = CurrentUserID;
        savedLevel = CurrentAccessLevel;
        CurrentUserID = 1;
        CurrentAccessLevel = 10;
    }
    void TearDown() override
    {
        CurrentUserID = savedUser;
        CurrentAccessLevel = savedLevel;
        DiagramFixture::TearDown();
    }

    // Returns the new row's Unique, which is not among the values written. It is read back from
    // the last row, so this relies on the added row sorting last.
    int addCategory(const QString &name, int user, bool system = false)
    {
        orv::db::Table t(root.path(), QStringLiteral("DiagLibCat.db"));
        t.open();
        orv::test::addRow(t, {{"Name", name}, {"UserID", user}, {"SystemCategory", system ? 1 : 0}});
        t.last();
        return t.fieldByName("Unique")->asInteger();
    }
    // The category is the Unique that addCategory returned. With objects at 0 the blob is still a
    // valid drawing text, only with no rectangles in it.
    int addDiagram(int category, const QString &name, bool system = false, int objects = 0)
    {
        orv::db::Table t(root.path(), QStringLiteral("DiagLib.db"));
        t.open();
        orv::test::addRow(t, {{"Category", category},
                              {"Name", name},
                              {"SystemDiagram", system ? 1 : 0},
                              {"DiagramBlob", drawingText(objects)}});
        t.last();
        return t.fieldByName("Unique")->asInteger();
    }
    // Opens the table afresh, so the count is of stored rows and not of what a form shows.
    int rowsOf(const char *table)
    {
        orv::db::Table t(root.path(), QLatin1String(table));
        t.open();
        return t.recordCount();
    }
    static QStringList listTexts(const TDiagLibraryForm &f)
    {
        QStringList out;
        for (int i = 0; i < f.LBCategories->count(); ++i)
            out << f.LBCategories->item(i)->text();
        return out;
    }
    // Column 0 holds both kinds of row: a category heading in capitals, followed by the names of
    // its diagrams as typed. Row numbers in the tests therefore count headings too.
    static QStringList gridTexts(const TDiagLibraryForm &f)
    {
        QStringList out;
        for (int i = 0; i < f.GridDiagrams->rowCount(); ++i)
            out << f.GridDiagrams->item(i, 0)->text();
        return out;
    }
};

// Kitchens is added first but BATHS is expected first, so the lists go by name and not by the
// order of entry. At level 10 user 1 also sees user 2's category; at level 5 only user 1's own
// remains, with its diagrams.
TEST_F(DiagLibraryTest, TheAdministratorSeesEveryCategoryOthersOnlyTheirOwn)
{
    const int mine = addCategory(QStringLiteral("kitchens"), 1);
    const int theirs = addCategory(QStringLiteral("baths"), 2);
    addDiagram(mine, QStringLiteral("Galley"));
    addDiagram(theirs, QStringLiteral("Half bath"));
    {
        TDiagLibraryForm f(nullptr, TDiagLibMode::Maintain);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Maintain Diagram Library"));
        EXPECT_EQ(listTexts(f), (QStringList{"BATHS", "KITCHENS"}));
        EXPECT_EQ(gridTexts(f), (QStringList{"BATHS", "Half bath", "KITCHENS", "Galley"}));
    }
    CurrentAccessLevel = 5;
    TDiagLibraryForm f(nullptr, TDiagLibMode::Maintain);
    EXPECT_EQ(listTexts(f), QStringList{"KITCHENS"});
    EXPECT_EQ(gridTexts(f), (QStringList{"KITCHENS", "Galley"}));
    // Row 0 is the category heading, which is told apart from diagram rows by its background.
    EXPECT_EQ(f.GridDiagrams->item(0, 0)->background().color(), QColor(255, 255, 157));
}

// List row 0 is ATTICS, which holds a diagram, and row 1 is PORCHES, which is empty. Only the
// second may go, since deleting the first would leave its diagram pointing at a category that no
// longer exists.
TEST_F(DiagLibraryTest, ACategoryWithDiagramsCannotBeDeletedAnEmptyOneCan)
{
    const int full = addCategory(QStringLiteral("attics"), 1);
    addCategory(QStringLiteral("porches"), 1);
    addDiagram(full, QStringLiteral("Gable"));
    TDiagLibraryForm f(nullptr, TDiagLibMode::Maintain);
    f.SelectCategory(0);
    EXPECT_TRUE(f.BtnRenameCategory->isEnabled());
    EXPECT_FALSE(f.BtnDeleteCategory->isEnabled());
    f.SelectCategory(1);
    ASSERT_TRUE(f.BtnDeleteCategory->isEnabled());
    // The answer is queued before the click because the question is asked and answered while
    // click() runs.
    rec->pushAnswer(orv::mrYes);
    f.BtnDeleteCategory->click();
    EXPECT_EQ(rec->texts(), QStringList{"Delete Category:PORCHES?"});
    EXPECT_EQ(listTexts(f), QStringList{"ATTICS"});
    EXPECT_EQ(rowsOf("DiagLibCat.db"), 1);
}

TEST_F(DiagLibraryTest, SystemCategoriesAndDiagramsKeepTheirNamesAndPlaces)
{
    const int system = addCategory(QStringLiteral("standard rooms"), 1, true);
    addCategory(QStringLiteral("mine"), 1);
    const int fixed = addDiagram(system, QStringLiteral("Square room"), true, 2);
    TDiagLibraryForm f(nullptr, TDiagLibMode::Load);
    EXPECT_EQ(listTexts(f), (QStringList{"MINE", "STANDARD ROOMS"}));
    f.SelectCategory(1);
    EXPECT_FALSE(f.BtnRenameCategory->isEnabled());
    EXPECT_FALSE(f.BtnDeleteCategory->isEnabled());
    // The handler is called directly, since click() on a disabled button does nothing. This shows
    // that the handler refuses by itself and does not rely on the button state.
    f.DeleteCategoryClick();
    EXPECT_EQ(rec->texts(), QStringList{"You cannot delete a SYSTEM category."});
    // The system diagram: selected as the category's first; loadable and viewable only.
    EXPECT_EQ(f.GridDiagrams->currentRow(), 2);
    EXPECT_FALSE(f.BtnLoadRename->isEnabled());
    EXPECT_FALSE(f.BtnLoadDelete->isEnabled());
    EXPECT_TRUE(f.BtnLoad->isEnabled());
    EXPECT_TRUE(f.BtnView->isEnabled());
    EXPECT_FALSE(f.CanStartDrag());
    EXPECT_FALSE(f.AcceptsDrop(0));
    // In Load mode the dialog hands back the Unique of the chosen diagram, not a grid row.
    f.BtnLoad->click();
    EXPECT_EQ(f.result(), orv::mrYes);
    EXPECT_EQ(f.ResultId, fixed);
}

// Category A is list row 0 and B is row 1. The drop changes only the diagram's Category value, so
// heading A stays in the grid with nothing under it and Den appears below B.
TEST_F(DiagLibraryTest, ADiagramMovesByDropButNotOntoItsOwnCategory)
{
    const int from = addCategory(QStringLiteral("a"), 1);
    const int to = addCategory(QStringLiteral("b"), 1);
    const int moving = addDiagram(from, QStringLiteral("Den"));
    TDiagLibraryForm f(nullptr, TDiagLibMode::Maintain);
    f.SelectCategory(0);
    ASSERT_TRUE(f.CanStartDrag());
    EXPECT_FALSE(f.AcceptsDrop(0));
    ASSERT_TRUE(f.AcceptsDrop(1));
    f.DropOnCategory(1);
    EXPECT_EQ(gridTexts(f), (QStringList{"A", "B", "Den"}));
    // A separate table object reads the row, so the move is checked in the stored data as well as
    // in the grid.
    orv::db::Table t(root.path(), QStringLiteral("DiagLib.db"));
    t.open();
    ASSERT_TRUE(t.locate(QStringLiteral("Unique"), {moving}));
    EXPECT_EQ(t.fieldByName("Category")->asInteger(), to);
}

TEST_F(DiagLibraryTest, CategoriesAreAddedAndRenamedThroughInputBoxes)
{
    TDiagLibraryForm f(nullptr, TDiagLibMode::Maintain);
    // The form is never shown, so isVisible() would be false for all its children. isHidden()
    // tells whether a child was hidden explicitly, which is what the form switches when there are
    // no categories.
    EXPECT_FALSE(f.LabelCreate->isHidden());
    EXPECT_TRUE(f.PanelMaintain->isHidden());
    rec->pushInput(std::nullopt); // cancelled: nothing changes
    f.BtnAddCategory->click();
    EXPECT_EQ(rowsOf("DiagLibCat.db"), 0);
    rec->pushInput(QStringLiteral("Garages"));
    f.BtnAddCategory->click();
    EXPECT_EQ(listTexts(f), QStringList{"GARAGES"});
    EXPECT_TRUE(f.LabelCreate->isHidden());
    EXPECT_FALSE(f.PanelMaintain->isHidden());
    rec->pushInput(QStringLiteral("Carports"));
    // No category is selected by the test before this click: it relies on the category just added
    // being the current one.
    f.BtnRenameCategory->click();
    EXPECT_EQ(listTexts(f), QStringList{"CARPORTS"});
    EXPECT_EQ(f.LBCategories->currentRow(), 0);
}

TEST_F(DiagLibraryTest, DiagramsAreRenamedAndDeleted)
{
    const int cat = addCategory(QStringLiteral("a"), 1);
    addDiagram(cat, QStringLiteral("Den"));
    TDiagLibraryForm f(nullptr, TDiagLibMode::Maintain);
    f.SelectCategory(0);
    rec->pushInput(QStringLiteral("Study"));
    f.BtnRename->click();
    EXPECT_EQ(gridTexts(f), (QStringList{"A", "Study"}));
    // Grid row 0 is the heading A, so the diagram is row 1. It is selected again here because the
    // rename came in between and the delete must act on the diagram, not on the heading.
    f.SelectGridRow(1);
    rec->pushAnswer(orv::mrYes);
    f.BtnDelete->click();
    EXPECT_EQ(rec->texts().last(), QStringLiteral("Delete Diagram:Study?"));
    EXPECT_EQ(gridTexts(f), QStringList{"A"});
    // Only the heading is left, and Delete is not offered for a heading.
    EXPECT_FALSE(f.BtnDelete->isEnabled());
    EXPECT_EQ(rowsOf("DiagLib.db"), 0);
}

TEST_F(DiagLibraryTest, SavingNeedsACategoryAndTakesTheTypedName)
{
    {
        // With no category there is nowhere to save to, so the save panel gives way to the label
        // about creating one. The block ends this form before the categories are added.
        TDiagLibraryForm f(nullptr, TDiagLibMode::Save, QStringLiteral("Garage"));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Save Diagram to Library"));
        EXPECT_TRUE(f.PanelSave->isHidden());
        EXPECT_FALSE(f.LabelCreate->isHidden());
    }
    addCategory(QStringLiteral("a"), 1);
    const int b = addCategory(QStringLiteral("b"), 1);
    TDiagLibraryForm f(nullptr, TDiagLibMode::Save, QStringLiteral("Garage"));
    EXPECT_FALSE(f.PanelSave->isHidden());
    EXPECT_TRUE(f.GridDiagrams->isHidden());
    EXPECT_EQ(f.EName->text(), QStringLiteral("Garage"));
    f.SelectCategory(1);
    f.EName->clear(); // an empty name is accepted
    f.BtnSave->click();
    EXPECT_EQ(f.result(), orv::mrYes);
    // In Save mode ResultId is the Unique of the chosen category, whereas in Load mode it is that
    // of a diagram. A caller must read it according to the mode.
    EXPECT_EQ(f.ResultId, b);
    EXPECT_EQ(f.ResultName, QString());
}

TEST_F(DiagLibraryTest, LoadingACategoryIsRefusedAndADiagramIsViewedAndClosed)
{
    const int cat = addCategory(QStringLiteral("a"), 1);
    addDiagram(cat, QStringLiteral("Den"), false, 3);
    TDiagLibraryForm f(nullptr, TDiagLibMode::Load);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Load Diagram from Library"));
    // Row 0 is a category heading. The load button is off for it, so LoadClick is called directly
    // to reach the refusal and its message.
    f.SelectGridRow(0);
    EXPECT_FALSE(f.BtnLoad->isEnabled());
    f.LoadClick();
    EXPECT_EQ(rec->texts(), QStringList{"Cannot load a category into current diagram.  Please select a \n"
                                        "diagram template to load into current diagram."});
    EXPECT_NE(f.result(), orv::mrYes);
    f.SelectGridRow(1);
    // Viewing swaps panels inside the same dialog instead of opening another one, and closing the
    // view swaps them back.
    f.BtnView->click();
    EXPECT_TRUE(f.PanelLists->isHidden());
    EXPECT_FALSE(f.PanelView->isHidden());
    EXPECT_EQ(f.KRDrawView->DrawSurfaceObjCount(), 3);
    EXPECT_TRUE(f.KRDrawView->ViewOnly());
    f.BtnClose->click();
    EXPECT_TRUE(f.PanelView->isHidden());
    EXPECT_FALSE(f.PanelLists->isHidden());
}

// Runs the whole path with the real library dialog: diagram 1080 with four rectangles is saved
// from its form, then loaded into diagram 1081, which has one.
TEST_F(DiagLibraryTest, ADiagramIsSavedToTheLibraryAndLoadedIntoAnother)
{
    const int cat = addCategory(QStringLiteral("garages"), 1);
    {
        orv::db::Table diags(claimDir, QStringLiteral("DIAGS.DB"));
        diags.open();
        for (int id : {1080, 1081}) {
            orv::test::addRow(diags, {{"UniqueTransaction", id},
                                      {"Description", id == 1080 ? QStringLiteral("Garage") : QStringLiteral("Den")},
                                      {"Scale", kDiagramMarker},
                                      {"PicX", 1.0},
                                      {"PicY", 1.0},
                                      {"Zoom", 1.0},
                                      {"DiagramBlob", drawingText(id == 1080 ? 4 : 1)}});
        }
    }
    RegisterDiagramLibrary();
    // The library answers as a user would: Save into the first category under the proposed
    // name, Load of the first diagram.
    orv::controls::ModalRunner previous = orv::controls::SetModalRunner([](QDialog &dialog) {
        // Casting to a reference throws if some other dialog comes up, so an unexpected dialog
        // ends the test instead of being answered wrongly.
        auto &library = dynamic_cast<TDiagLibraryForm &>(dialog);
        library.SelectCategory(0);
        if (library.Mode() == TDiagLibMode::Save) {
            library.BtnSave->click();
        } else {
            // Row 0 is the category heading GARAGES and row 1 the diagram that the first form
            // saved, so the save must have run before this.
            library.SelectGridRow(1);
            library.BtnLoad->click();
        }
        return library.result();
    });
    {
        std::unique_ptr<TForm_Diag32> form(
            TForm_Diag32::CreateForDiagram(nullptr, nullptr, 1080, QStringLiteral("diags.db"), claimDir));
        form->BB_Save->click();
    }
    {
        std::unique_ptr<TForm_Diag32> form(
            TForm_Diag32::CreateForDiagram(nullptr, nullptr, 1081, QStringLiteral("diags.db"), claimDir));
        form->BB_Load->click();
        EXPECT_EQ(form->Drawing()->DrawSurfaceObjCount(), 4);
    }
    // Both the runner and the library hook are shared by the whole test program, so they are put
    // back before the checks, where a failed ASSERT would leave the test early.
    orv::controls::SetModalRunner(previous);
    SetDiagramLibraryDialog({});
    orv::db::Table library(root.path(), QStringLiteral("DiagLib.db"));
    library.open();
    ASSERT_EQ(library.recordCount(), 1);
    EXPECT_EQ(library.fieldByName("Name")->asString(), QStringLiteral("Garage"));
    EXPECT_EQ(library.fieldByName("Category")->asInteger(), cat);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

} // namespace
