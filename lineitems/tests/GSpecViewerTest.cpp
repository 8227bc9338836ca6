// The item details viewer over a claim's areas and a loaded cost database.
#include "lineitems/GSpecViewer.h"

#include "lineitems/tests/LineItemsFixture.h"
#include "estimate/tests/EstimateTestTables.h"
#include "platform/media/MediaView.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

using namespace lineitems_test;

// Checks which scope, texts, costs and picture the item viewer shows for an item of the loaded
// database. SetUp writes a graphic and a specification text into the database tables on disk, then
// loads the database and makes the kitchen the current area. The tests add line items to areas and
// open the viewer through shown(), which sets view, item and scope before showing it. They then
// compare its labels with the database's prices and the line's quantity.
class GSpecViewerTest : public LineItemsClaim {
protected:
    void SetUp() override
    {
        LineItemsClaim::SetUp();
        ClearLoadedDb(); // the loaded database holds its tables
        TableRows(root.file("db.1"), "GSPECS.DB").add({{"Description", "Board"}, {"ImageData", orv::test::pngBytes(3, 3, Qt::green)}});
        orv::db::Table items(root.file("db.1/gmt.0"), QStringLiteral("Items.db"));
        items.open();
        ASSERT_TRUE(items.locate(QStringLiteral("Unique;Scope"), {kDrywall, 2}));
        // Only scope 2 of the drywall item gets this text, and it must be written before
        // LoadDatabase. The scope 5 test relies on its own text being empty.
        editRow(items, {{"Tspec", "Hang, tape and finish."}});
        items.close();
        LoadDatabase(true);
        goToArea(kKitchen);
    }
    // The viewer as the text view shows it, asked for `scope`.
    std::unique_ptr<TGSpecViewer> shown(int unique, int scope, bool buttons = true)
    {
        auto v = std::make_unique<TGSpecViewer>();
        v->ShowScopeButtons(buttons);
        // The two views are opposites here: with scope buttons it is the text view, without them
        // the graphic view.
        v->SetGraphicView(!buttons);
        v->SetRepToShow(node(unique));
        v->SetScope(scope);
        v->show();
        return v;
    }
};

// The asked scope is only a request. With lines at 5 and 3 and 2 asked, the viewer opens 3, the
// lower one, although 5 was added first. With no line in the area, 3 asked opens 2.
struct ScopeCase {
    const char *name;
    std::vector<int> usedScopes; // the item's line items in the current area
    int asked, opened;
};

class GSpecViewerScope : public GSpecViewerTest, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(GSpecViewerScope, TheScopeComesFromTheCurrentArea)
{
    const ScopeCase &c = GetParam();
    for (int s : c.usedScopes)
        addItem(kKitchen, {{"Unique", kDrywall}, {"Scope", s}, {"Quantity", 4.0}});
    // A line in another area must not count. If it did, scope 1 would be a candidate in each case.
    addItem(kBath, {{"Unique", kDrywall}, {"Scope", 1}});
    auto v = shown(kDrywall, c.asked);
    EXPECT_EQ(v->Scope(), c.opened);
    // Scopes count from 1 and the buttons from 0, so scope 5 is button 4.
    EXPECT_TRUE(v->ScopeButtons[size_t(c.opened - 1)]->isChecked());
    EXPECT_EQ(v->Panel10->isVisible(), !c.usedScopes.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, GSpecViewerScope,
                         ::testing::Values(ScopeCase{"OnlyScope5", {5}, 3, 5}, ScopeCase{"OnlyScope5Asked2", {5}, 2, 5},
                                           ScopeCase{"NotUsedHere", {}, 3, 2}, ScopeCase{"FirstOfTwo", {5, 3}, 2, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GSpecViewerTest, AnOverriddenLineShowsTheDatabaseCostsAtItsQuantity)
{
    // The line's own unit costs, 99.00 and 7.00, must not show up below. Only its quantity of 10
    // is used.
    addItem(kKitchen, {{"Unique", kDrywall}, {"Scope", 2}, {"Quantity", 10.0}, {"UCMaterial", 99.0}, {"UCLabor", 7.0}});
    auto v = shown(kDrywall, 3);
    ASSERT_EQ(v->Scope(), 2);
    EXPECT_EQ(v->TSpecDisplay->toPlainText(), "Hang, tape and finish.");
    EXPECT_EQ(v->Lmuc->text(), "    1.00");
    EXPECT_EQ(v->Leuc->text(), "    0.10");
    EXPECT_EQ(v->Lluc->text(), "    0.80"); // 0.02 h at 40.00
    // Material 1.00, equipment 0.10 and labor 0.80 add up to 1.90.
    EXPECT_EQ(v->Ltuc->text(), "    1.90");
    EXPECT_EQ(v->LCrewRate->text(), "   40.00");
    EXPECT_EQ(v->LUMH->text(), "  0.0200");
    // Units per man-hour, the reciprocal: 1 / 0.02 = 50.
    EXPECT_EQ(v->LMHPU->text(), " 50.0000");
    EXPECT_EQ(v->LUQTA->text(), "   10.00");
    // 10 units at 0.02 h give 0.20 h, which at 40.00 is the 8.00 of labor below.
    EXPECT_EQ(v->LTLH->text(), "    0.20");
    EXPECT_EQ(v->LTLC->text(), "    8.00");
    EXPECT_EQ(v->LTMC->text(), "   10.00");
    EXPECT_EQ(v->LTEC->text(), "    1.00");
    // 10.00 + 8.00 + 1.00, the same as 10 times the unit total of 1.90.
    EXPECT_EQ(v->LTIC->text(), "   19.00");
    EXPECT_EQ(v->Panel10->height(), 110);
    EXPECT_TRUE(v->Image->isPicture());
}

TEST_F(GSpecViewerTest, NoManHoursAndAScopeWithoutPriceRow)
{
    addItem(kKitchen, {{"Unique", kDrywall}, {"Scope", 5}, {"Quantity", 2.0}});
    auto v = shown(kDrywall, 3);
    ASSERT_EQ(v->Scope(), 5);
    EXPECT_EQ(v->LUMH->text(), "  0.0000");
    // With zero man-hours the reciprocal is shown as zero instead of being divided out.
    EXPECT_EQ(v->LMHPU->text(), "  0.0000");
    EXPECT_TRUE(v->TSpecDisplay->toPlainText().isEmpty()); // priced, without text

    v->ScopeButtons[6]->click(); // scope 7: no price row
    EXPECT_EQ(v->Scope(), 7);
    EXPECT_EQ(v->TSpecDisplay->toPlainText(), "No Specification Available");
    EXPECT_EQ(v->windowTitle(), "Item Specification");
    EXPECT_EQ(v->Lmuc->text(), "    0.00");
    EXPECT_EQ(v->Ltuc->text(), "    0.00");
    EXPECT_FALSE(v->Panel10->isVisible());
    // Without a line item at this scope the panel is hidden and also collapsed, against a height
    // of 110 when it is in use.
    EXPECT_EQ(v->Panel10->height(), 0);
}

TEST_F(GSpecViewerTest, TheGraphicViewNamesTheItemWithItsParentsAndFallsBackToTheFirstGraphic)
{
    auto v = shown(kPatch, 2, false);
    EXPECT_EQ(v->Panel9->text(), "Patch Drywall WALLS");
    EXPECT_FALSE(v->ScopeButtons[0]->isVisible());
    EXPECT_FALSE(v->Panel1->isVisible());
    EXPECT_TRUE(v->Image->isPicture()); // no graphic of its own: the first one
    auto text = shown(kPatch, 2, true);
    QString caption;
    // The expected caption comes from the same function, so this checks that the text view uses
    // it, not how it is worded.
    GetScopeItemCaption(node(kPatch), 2, node(kPatch)->TreeIndex, caption);
    EXPECT_EQ(text->Panel9->text(), caption);
}

} // namespace
