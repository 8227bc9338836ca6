// The additions and built-ins pages on the test year's catalogue: the category filter,
// adding items by pricing strategy, the user list's order and its "Category" column,
// editing a row in the override dialog, custom rows and deleting.

#include "WizardFixture.h"

#include "foundation/DataSetRoutines.h"
#include "platform/dataui/DataGrid.h"
#include "valuation/DemoValuation.h"
#include "valuationwizard/AddonBuiltinPages.h"
#include "valuationwizard/Fi2vwz6.h"
#include "valuationwizard/Fi2vwz7.h"
#include "valuationwizard/Vaqdlg.h"
#include "valuationwizard/Vbltinov.h"
#include "valuationwizard/Vcfadlg.h"
#include "valuationwizard/Vcusbltn.h"
#include "valuationwizard/Vqualdlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStackedWidget>

namespace {

using orv::controls::ScopedModalRunner;

// Items added to the test year's catalogue: group 1 "Porches" holds one item per
// strategy (ItemIndex 0 to 11, "Bogus" the last); these come after them.
constexpr int kAreaItem = 20;
// Unlike item 1, whose row is edited with a typed factor captioned "Pitch", this Factor item
// carries a height above grade as its factor text, and its row is edited with a list of heights.
constexpr int kDeckItem = 21;
// Item indexes are looked up within a group, so item 1 here does not clash with item 1 of group 1.
constexpr int kRedwoodGroup = 3, kRedwoodItem = 1;

// A copy of a stored row by value. It stays comparable after the cursor has moved or the row has
// been posted again.
struct Row {
    int group, item;
    QString description;
    // With the override on, unitCost takes the override cost and totalCost is that times the
    // quantity (75 * 4 = 300), while calcCost keeps the calculated figure.
    double quantity, dim1, dim2, calcCost, overrideCost, unitCost, totalCost;
    bool override;
    // The costs and dimensions are compared exactly, without a tolerance. That suits the Cancel
    // test, where the old values must come back and not merely similar ones.
    bool operator==(const Row &) const = default;
};

// GoogleTest finds this through the namespace of Row, so it has to stay beside the struct. Without
// it a failed comparison would print raw bytes.
void PrintTo(const Row &r, std::ostream *os)
{
    *os << r.group << '/' << r.item << ' ' << r.description.toStdString() << " q" << r.quantity << " d" << r.dim1
        << '/' << r.dim2 << " c" << r.calcCost << '/' << r.overrideCost << '/' << r.unitCost << '/' << r.totalCost
        << (r.override ? " override" : "");
}

// Reads the record the cursor stands on and does not move it, so the caller positions the table
// first.
Row rowOf(orv::db::DataSet &t)
{
    auto f = [&](const char *name) { return t.fieldByName(QLatin1String(name)); };
    // The values follow the member order of Row. Two doubles swapped here would still compile and
    // would mix up the columns unnoticed.
    return {f("GroupIndex")->asInteger(), f("ItemIndex")->asInteger(), f("Description")->asString(),
            f("Quantity")->asFloat(),     f("Dim1")->asFloat(),        f("Dim2")->asFloat(),
            f("CalcCost")->asFloat(),     f("OverrideCost")->asFloat(), f("UnitCost")->asFloat(),
            f("TotalCost")->asFloat(),    f("Override")->asBoolean()};
}

} // namespace

// Adds the catalogue rows these tests need to the base fixture's year folder. Catalogue rows go to
// the year folder under root, the user's additions and built-ins to claimDir. A test that changes
// the valuation calls engine() again before it shows a page.
class AddonBuiltinPagesTest : public WizardFixture {
public:
    // The catalogue rows are written before engine() is called at the end, and the tests create
    // their pages later still.
    void SetUp() override
    {
        WizardFixture::SetUp();
        const QString y = root + QStringLiteral("/2026V2A");
        rows(y, "STABGRP.DB", {{{"GroupIndex", kRedwoodGroup}, {"Order", 5}, {"Description", QStringLiteral("Decks")}}});
        // Building (1, 1): Porches and Decks hold additions, Equipment built-ins; the
        // two-story type (1, 2) has built-ins only.
        rows(y, "STABTYPE.DB", {{{"Category", 1}, {"Type", 1}, {"GroupIndex", 1}, {"AddonBuiltinType", 1}},
                                {{"Category", 1}, {"Type", 1}, {"GroupIndex", kRedwoodGroup}, {"AddonBuiltinType", 1}},
                                {{"Category", 1}, {"Type", 1}, {"GroupIndex", 2}, {"AddonBuiltinType", 2}},
                                {{"Category", 1}, {"Type", 2}, {"GroupIndex", 2}, {"AddonBuiltinType", 2}}});
        // The three items cover what the fixture's own items leave out: a strategy that adds
        // nothing, a factor that is a height, and an area that starts from the building's floor
        // area instead of 0.
        rows(y, "STABITM.DB", {{{"GroupIndex", 1}, {"ItemIndex", kAreaItem}, {"Description", QStringLiteral("Area")},
                                {"Strategy", QStringLiteral("Area")}},
                               {{"GroupIndex", 1}, {"ItemIndex", kDeckItem}, {"Description", QStringLiteral("Concrete deck")},
                                {"Strategy", QStringLiteral("Factor")},
                                {"FactorText", QStringLiteral("Height above grade (ft.)")}},
                               {{"GroupIndex", kRedwoodGroup}, {"ItemIndex", kRedwoodItem},
                                {"Description", QStringLiteral("Redwood deck")}, {"Strategy", QStringLiteral("Sq. Ft. Area")},
                                {"Initialization", QStringLiteral("FLOOR AREA")}}});
        // The grid points enclose the dimensions the tests use: 200 SF lies between 100 and 400,
        // 1500 SF between 100 and 2000, heights of 1.75 and 2 ft between 0 and 4. The values
        // differ along both axes, so a changed dimension can show in the cost.
        rows(y, "STABCOST.DB", {{{"GroupIndex", 1}, {"ItemIndex", kDeckItem}, {"Dim1", 100.0}, {"Dim2", 0.0}, {"Value", 5.0}},
                                {{"GroupIndex", 1}, {"ItemIndex", kDeckItem}, {"Dim1", 100.0}, {"Dim2", 4.0}, {"Value", 9.0}},
                                {{"GroupIndex", 1}, {"ItemIndex", kDeckItem}, {"Dim1", 400.0}, {"Dim2", 0.0}, {"Value", 4.0}},
                                {{"GroupIndex", 1}, {"ItemIndex", kDeckItem}, {"Dim1", 400.0}, {"Dim2", 4.0}, {"Value", 8.0}},
                                {{"GroupIndex", kRedwoodGroup}, {"ItemIndex", kRedwoodItem}, {"Dim1", 100.0}, {"Dim2", 1.0}, {"Value", 12.0}},
                                {{"GroupIndex", kRedwoodGroup}, {"ItemIndex", kRedwoodItem}, {"Dim1", 100.0}, {"Dim2", 5.0}, {"Value", 16.0}},
                                {{"GroupIndex", kRedwoodGroup}, {"ItemIndex", kRedwoodItem}, {"Dim1", 2000.0}, {"Dim2", 1.0}, {"Value", 6.0}},
                                {{"GroupIndex", kRedwoodGroup}, {"ItemIndex", kRedwoodItem}, {"Dim1", 2000.0}, {"Dim2", 5.0}, {"Value", 8.0}}});
        engine();
    }
    // The pages go before the base fixture is taken down, because they still hold tables of the
    // claim folder. Left to the member destructors, they would outlive that step.
    void TearDown() override
    {
        additions.reset();
        builtIns.reset();
        WizardFixture::TearDown();
    }

    // Both stay null until a test creates its page, and resetting a null pointer in TearDown does
    // nothing.
    std::unique_ptr<TFI2vWizForm6> additions;
    std::unique_ptr<TFI2vWizForm7> builtIns;

    TFI2vWizForm6 *showAdditions()
    {
        // On a repeated call the new page is built before the assignment destroys the old one. A
        // pointer returned earlier dangles from then on.
        additions = std::make_unique<TFI2vWizForm6>(nullptr);
        // A fixed size gives the lists room and keeps the layout test independent of the
        // platform's default window size.
        additions->resize(800, 500);
        additions->show();
        return additions.get();
    }

    // Moves the page's item list to a catalogue item.
    static void pick(TAddonBuiltinWizPage &page, int group, int item)
    {
        // The group comes first because the item is then looked up within it. A failed ASSERT
        // leaves just this helper and marks the test as failed; the calling test runs on.
        ASSERT_TRUE(page.CategoryTable()->locate("GroupIndex", {group})) << group;
        ASSERT_TRUE(page.ItemTable()->locate("ItemIndex", {item})) << item;
    }

    // The stored rows of a kind, newest first.
    std::vector<Row> stored(int kind)
    {
        // A table object of its own reads what has been posted to the file, not an edit still
        // pending in the page's table.
        orv::db::Table t(claimDir, "STADDON.DB");
        // This index puts the latest row first, so front() is the row a test has just added.
        t.setIndexName("Inverse");
        t.open();
        std::vector<Row> out;
        // Additions (kind 1) and built-ins (kind 2) share STADDON.DB, so the rows of the other
        // kind are skipped.
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName("AddonBuiltinType")->asInteger() == kind)
                out.push_back(rowOf(t));
        return out;
    }

    // The rows the user list shows, top first, with their "Category".
    static QStringList shownCategories(TAddonBuiltinWizPage &page)
    {
        // Goes through the grid's model instead of the table, so that it checks what the user
        // sees. An entry reads like "Custom|Hot tub".
        QStringList out;
        orv::dataui::DataGridModel *model = page.UserGrid->gridModel();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->value(r, "Category").toString() + '|' + model->value(r, "Description").toString();
        return out;
    }
};

// The host's sequence carries both pages, which differ only in their kind and texts.
TEST_F(AddonBuiltinPagesTest, TheWizardShowsBothPagesWithTheirOwnTexts)
{
    // Registration outlives the test, so the guard below replaces the page entries with empty
    // ones, also when an ASSERT returns early.
    RegisterValuationWizard();
    const auto unregister = qScopeGuard([] {
        for (ValuationPage kind : ValuationPageSequence(true))
            RegisterValuationPage(kind, {});
    });
    // An existing engine form is dropped before the wizard opens, and the global is cleared so
    // that it does not point to the deleted form.
    delete VCostForm1;
    VCostForm1 = nullptr;
    TWizardControllerForm *w = openWizard();
    // Fatal on a mismatch, since the cases below index the pages and their buttons by position.
    ASSERT_EQ(w->Pages.size(), 7);
    struct Case {
        int page;
        const char *name, *caption, *instruction, *buttonHint, *itemGroup, *categoryTitle, *categoryHint, *custom;
    };
    // The leading blank of the group titles is part of the compared text, and so is the closing
    // point that only the first button hint has.
    const Case cases[] = {
        {4, "TFI2vWizForm6", "Construction Additions to the Building", "Add Construction Additions to the Building and Press Next",
         "Construction Additions to the Building.", " 2. SELECT Addition Description", "Addition Categories",
         "Select Addition Category", "Custom Additions"},
        {5, "TFI2vWizForm7", "Building Systems and Equipment", "Select Building Systems and Equipment and Press Next",
         "Building Systems and Equipment", " 2. SELECT Built-in Description", "Built-in Categories",
         "Select Built-in Category", "Custom Built-ins"},
    };
    for (const Case &c : cases) {
        w->GoToPage(c.page);
        // Both pages are reached through their common base class. The cast gives null if another
        // kind of page stands at this position.
        auto *page = qobject_cast<TAddonBuiltinWizPage *>(w->ShownPage());
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(page->objectName(), QLatin1String(c.name));
        EXPECT_EQ(control<QLabel>(page, "TitleBar")->text(), QLatin1String(c.caption));
        EXPECT_EQ(w->Label1->text(), QLatin1String(c.instruction));
        EXPECT_EQ(w->PageButtons.at(c.page)->toolTip(), QLatin1String(c.buttonHint));
        EXPECT_EQ(control<QGroupBox>(page, "CategoryGroup")->title(), QStringLiteral(" 1. SELECT Category"));
        EXPECT_EQ(control<QGroupBox>(page, "ItemGroup")->title(), QLatin1String(c.itemGroup));
        auto *categories = control<orv::dataui::DataGrid>(page, "CategoryGrid");
        EXPECT_EQ(categories->model()->headerData(0, Qt::Horizontal).toString(), QLatin1String(c.categoryTitle));
        EXPECT_EQ(categories->toolTip(), QLatin1String(c.categoryHint));
        EXPECT_EQ(control<QPushButton>(page, "CustomBtn")->text(), QLatin1String(c.custom));
        EXPECT_EQ(control<orv::dataui::DataGrid>(page, "ItemGrid")->toolTip(), QStringLiteral("Double Click to Add"));
        EXPECT_EQ(control<orv::dataui::DataGrid>(page, "UserGrid")->toolTip(), QStringLiteral("Double Click to Edit"));
    }
}

// A group is offered only where STABTYPE.DB gives it the page's kind for the building's
// category and type; the list follows a change of type at the next showing.
TEST_F(AddonBuiltinPagesTest, TheCategoryListShowsTheGroupsOfThePagesKindForTheBuilding)
{
    struct Case {
        int type;
        QStringList additions, builtIns;
    };
    // Type 2 has no STABTYPE.DB row of kind 1, hence no additions, while Equipment is listed as a
    // built-in for both types.
    const Case cases[] = {{1, {"Porches", "Decks"}, {"Equipment"}}, {2, {}, {"Equipment"}}};
    for (const Case &c : cases) {
        // The new type has to be stored before engine() runs and the pages are built. Both pages
        // are created anew in each round, so no list is left over from the previous type.
        setValuation({{"Type", c.type}});
        values->first();
        engine();
        TFI2vWizForm6 *page6 = showAdditions();
        builtIns = std::make_unique<TFI2vWizForm7>(nullptr);
        builtIns->show();
        auto names = [](TAddonBuiltinWizPage &page) {
            QStringList out;
            orv::dataui::DataGridModel *model = page.CategoryGrid->gridModel();
            for (int r = 0; r < model->rowCount(); ++r)
                out << model->value(r, "Description").toString();
            return out;
        };
        EXPECT_EQ(names(*page6), c.additions) << c.type;
        EXPECT_EQ(names(*builtIns), c.builtIns) << c.type;
        // An empty category list leaves the item list empty too.
        if (c.additions.isEmpty()) {
            EXPECT_EQ(page6->ItemGrid->gridModel()->rowCount(), 0);
        }
    }
}

// Each strategy's first values, the dialog that asks for them, and what is stored.
TEST_F(AddonBuiltinPagesTest, AnItemIsAddedWithTheDialogOfItsStrategy)
{
    // Four units make the MF Bathroom case telling: its stored Dim1 must be 4, which neither the
    // default 0 nor the quantity 1 could produce.
    setValuation({{"Building Units", 4}});
    values->first();
    engine();
    struct Case {
        int item;
        const char *dialog;   // the dialog shown; null: none
        double offeredArea;   // in the dialog's area slot
        bool added;
        double dim1, dim2;    // stored (Dim1 after the engine's update)
        QStringList messages;
    };
    const QStringList none;
    // The dialogs are accepted without typing, so the stored dimensions are the starting values.
    // Dim2 starts at 3, but at 0 for the Factor and Elevator strategies.
    const Case cases[] = {
        {0, "TAreaQualityDialog", 0, true, 0, 3, none},              // % of Main
        {1, "TCostFactorAreaDialog", 0, true, 0, 0, none},           // Factor
        {4, "TAreaQualityDialog", 0, true, 0, 3, none},              // Sq. Ft. Area, no initialization
        {5, "TQualityDialog", 0, true, 0, 3, none},                  // Each
        {6, nullptr, 0, true, 4, 3, none},                           // MF Bathroom: Dim1 becomes the units
        {7, "TQualityDialog", 0, true, 0, 0, none},                  // Elevator
        {10, "TAreaQualityDialog", 0, true, 0, 3, none},             // Unit Linear Ft., in length mode
        {kAreaItem, nullptr, 0, false, 0, 0, none},                  // Area: nothing happens
        {11, nullptr, 0, false, 0, 0, {"Unknown strategy \"Bogus\"", "Unknown strategy \"Bogus\""}},
    };
    TFI2vWizForm6 *page = showAdditions();
    // The rows of earlier cases stay in the table, so this running count tells whether the present
    // case added one.
    size_t count = 0;
    for (const Case &c : cases) {
        QString shown;
        QString areaLabel;
        // Minus one means that no area dialog came up; the area check further down is then
        // skipped.
        double offered = -1;
        // While the runner is in scope, the lambda plays the user for a modal dialog, and its
        // return value serves as the dialog's result.
        ScopedModalRunner runner([&](QDialog &d) {
            shown = d.objectName();
            if (auto *area = qobject_cast<TAreaQualityDialog *>(&d)) {
                areaLabel = area->AreaLabel->text();
                offered = area->AreaEdit->text().toDouble();
            }
            return int(QDialog::Accepted);
        });
        rec->clear();
        pick(*page, 1, c.item);
        page->ItemGridDblClick();
        // When no dialog is expected, the name must still be the empty string it started as.
        EXPECT_EQ(shown, c.dialog ? QLatin1String(c.dialog) : QString()) << c.item;
        QStringList unknown;
        // Adding an item can record other messages too, such as warnings about dimensions; just
        // those about the strategy are compared.
        for (const QString &text : rec->texts())
            if (text.startsWith(QLatin1String("Unknown strategy")))
                unknown << text;
        // The Bogus item is expected to report its strategy twice for one double click, and to add
        // no row.
        EXPECT_EQ(unknown, c.messages) << c.item;
        // Item 10 shares the dialog class with the area strategies, so the caption is what tells
        // the length mode apart.
        if (c.item == 10) {
            EXPECT_EQ(areaLabel, QStringLiteral("Length"));
        }
        if (offered >= 0) {
            EXPECT_DOUBLE_EQ(offered, c.offeredArea) << c.item;
        }
        std::vector<Row> rows = stored(1);
        if (!c.added) {
            EXPECT_EQ(rows.size(), count) << c.item;
            continue;
        }
        // The count rises within the assertion, which evaluates it once. Cases that add nothing
        // have already left through the continue above.
        ASSERT_EQ(rows.size(), ++count) << c.item;
        const Row &newest = rows.front();
        EXPECT_EQ(newest.item, c.item);
        EXPECT_DOUBLE_EQ(newest.quantity, 1) << c.item;
        EXPECT_DOUBLE_EQ(newest.dim1, c.dim1) << c.item;
        EXPECT_DOUBLE_EQ(newest.dim2, c.dim2) << c.item;
        EXPECT_TRUE(page->UserGrid->isEnabled());
    }
}

// The offered description is the group's, a point, two blanks and the item's; the area
// starts at the item's initial dimension. Cancel adds nothing.
TEST_F(AddonBuiltinPagesTest, TheOfferedDescriptionJoinsGroupAndItemWithTwoBlanks)
{
    TFI2vWizForm6 *page = showAdditions();
    // Cancel comes first and OK second on the same page, so the single row found afterwards shows
    // that the cancelled round stored nothing.
    for (int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        QString description, area;
        ScopedModalRunner runner([&](QDialog &d) {
            // The cast is unchecked. It holds because the picked item has the "Sq. Ft. Area"
            // strategy, which brings up this dialog.
            auto &dialog = static_cast<TAreaQualityDialog &>(d);
            description = dialog.DescriptionMemo->toPlainText();
            area = dialog.AreaEdit->text();
            return result;
        });
        pick(*page, kRedwoodGroup, kRedwoodItem);
        page->ItemGridDblClick();
        EXPECT_EQ(description, QStringLiteral("Decks.  Redwood deck"));
        // The figure comes from the item's FLOOR AREA initialization. Item 4 has the same strategy
        // without an initialization and is offered 0.
        EXPECT_EQ(area, QStringLiteral("1500"));
    }
    const std::vector<Row> rows = stored(1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().description, QStringLiteral("Decks.  Redwood deck"));
    EXPECT_DOUBLE_EQ(rows.front().dim1, 1500);
    EXPECT_GT(rows.front().totalCost, 0);
    EXPECT_EQ(shownCategories(*page), QStringList{"Decks|Decks.  Redwood deck"});
}

// The newest row heads the list; a custom row shows "Custom" as its category. Deleting
// every row disables the list, after which neither the menu nor a double click acts.
TEST_F(AddonBuiltinPagesTest, TheUserListShowsTheNewestRowFirstAndDeletingTheLastDisablesIt)
{
    TFI2vWizForm6 *page = showAdditions();
    EXPECT_FALSE(page->UserGrid->isEnabled());
    {
        ScopedModalRunner runner([](QDialog &) { return int(QDialog::Accepted); });
        pick(*page, 1, 5);
        page->ItemGridDblClick();
    }
    {
        // The test calls the dialog's own OK handler and passes on the result it sets, so the
        // handler's work is part of the test.
        ScopedModalRunner runner([](QDialog &d) {
            auto &dialog = static_cast<TCustomBuiltinForm &>(d);
            dialog.DescriptionEdit->setPlainText(QStringLiteral("Hot tub"));
            dialog.OKBtnClick();
            return dialog.result();
        });
        page->CustomBtn->click();
    }
    {
        ScopedModalRunner runner([](QDialog &) { return int(QDialog::Accepted); });
        pick(*page, kRedwoodGroup, kRedwoodItem);
        page->ItemGridDblClick();
    }
    // The rows were added as Each, Hot tub, Redwood deck, so the list shows them in reverse. The
    // custom row keeps its place in that order and is not set apart.
    EXPECT_EQ(shownCategories(*page),
              (QStringList{"Decks|Decks.  Redwood deck", "Custom|Hot tub", "Porches|Porches.  Each"}));
    ASSERT_TRUE(page->UserGrid->isEnabled());
    // The list shows no built-in.
    builtIns = std::make_unique<TFI2vWizForm7>(nullptr);
    builtIns->show();
    // The three rows just added are of kind 1, and the built-ins page shows kind 2 from the same
    // table.
    EXPECT_TRUE(shownCategories(*builtIns).isEmpty());

    // Deleting starts at the head of the list, and the cursor is not moved between deletions.
    // After each one it must therefore stand on a remaining row by itself.
    page->UserTable()->first();
    // Counts the rows left after each deletion: 2, 1 and 0 for the three rows stored so far.
    for (int left = 2; left >= 0; --left) {
        page->DeleteAction->trigger();
        EXPECT_EQ(int(stored(1).size()), left);
        EXPECT_EQ(page->UserGrid->isEnabled(), left > 0);
    }
    // Put a row back behind the page's back: the disabled list still does nothing.
    rows(claimDir, "STADDON.DB", {{{"DBKey", kKey}, {"AddonBuiltinType", 1}, {"GroupIndex", 1}, {"ItemIndex", 5},
                                   {"Description", QStringLiteral("Stray")}}});
    // The row was written through another table object, so the page's table has to reread the file
    // before the cursor can stand on it.
    page->UserTable()->refresh();
    bool dialogShown = false;
    ScopedModalRunner runner([&](QDialog &) {
        dialogShown = true;
        return int(QDialog::Accepted);
    });
    page->EditAction->trigger();
    page->DeleteAction->trigger();
    EXPECT_FALSE(dialogShown);
    // The stray row is still stored, so the delete action did nothing, just as the edit action
    // opened no dialog.
    EXPECT_EQ(stored(1).size(), 1u);
}

// Typing a dimension posts and reprices the row at each key; Cancel then puts back exactly
// what the row had, while the other rows keep their recalculation.
TEST_F(AddonBuiltinPagesTest, TheOverrideDialogCancelledAfterDimensionChangesLeavesTheRowAsItWas)
{
    TFI2vWizForm6 *page = showAdditions();
    // Two rows of 150 SF are added so that the edited row has a neighbour. Item 4 comes last and
    // heads the list.
    for (int item : {0, 4}) {
        ScopedModalRunner runner([](QDialog &d) {
            static_cast<TAreaQualityDialog &>(d).AreaEdit->setText(QStringLiteral("150"));
            return int(QDialog::Accepted);
        });
        pick(*page, 1, item);
        page->ItemGridDblClick();
    }
    // The newest row (Sq. Ft. Area, 150 SF) is edited, and left by Cancel or by Escape.
    page->UserTable()->first();
    // Taken by value before the dialog opens, since the table's current record changes with the
    // typing.
    const Row before = rowOf(*page->UserTable());
    ASSERT_EQ(before.item, 4);
    // A cost above zero is needed for the later check that repricing changed it.
    ASSERT_GT(before.calcCost, 0);
    // The second round starts from the same values, because the first must have put them back.
    for (bool escape : {false, true}) {
        Row during{};
        QString shownPage;
        ScopedModalRunner runner([&](QDialog &d) {
            auto &dialog = static_cast<TVBuiltinOverrideForm &>(d);
            // The dialog is shown so that the area edit can take the focus and receive real key
            // events.
            dialog.show();
            shownPage = dialog.Notebook1->currentWidget()->objectName();
            dialog.DescriptionMemo->setPlainText(QStringLiteral("Changed"));
            dialog.QuantityEdit->setValue(5);
            dialog.AreaEdit->setFocus();
            // With the old text selected, the first key replaces 150 instead of adding to it.
            dialog.AreaEdit->selectAll();
            // The keys pass through 1, 18 and 180, each posting and repricing the row, so 180 is
            // stored at the end.
            QTest::keyClicks(dialog.AreaEdit, QStringLiteral("180"));
            // Reading through a second table proves that the typing was posted and is not just
            // pending in the page's table.
            orv::db::Table t(claimDir, "STADDON.DB");
            t.setIndexName("Inverse");
            t.open();
            t.first();
            during = rowOf(t);
            // Typed after the last recalculation, and not posted.
            dialog.DescriptionMemo->setPlainText(QStringLiteral("Changed again"));
            // Escape reaches the dialog as a key event instead of a call to the Cancel handler,
            // and must restore the row just the same.
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.CancelBtnClick();
            return dialog.result();
        });
        page->EditAction->trigger();
        EXPECT_EQ(shownPage, QStringLiteral("AreaPage"));
        // The typing was posted and priced while the dialog was open.
        EXPECT_DOUBLE_EQ(during.dim1, 180) << escape;
        // The quantity was set before the typing and reached the file along with the dimension.
        EXPECT_DOUBLE_EQ(during.quantity, 5) << escape;
        EXPECT_NE(during.calcCost, before.calcCost) << escape;
        const std::vector<Row> rows = stored(1);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows.front(), before) << escape;
        // Cancel must also leave the page's table out of edit mode.
        EXPECT_FALSE(IsInEditMode(page->UserTable()));
    }
}

// Worked through with an override cost of 75 and a quantity of 4: the unit cost becomes 75 and the
// total 300. The calculated cost keeps its earlier value, so it is still there to compare with.
TEST_F(AddonBuiltinPagesTest, WithUseOverrideTheTotalIsTheOverrideCostTimesTheQuantity)
{
    TFI2vWizForm6 *page = showAdditions();
    {
        ScopedModalRunner runner([](QDialog &) { return int(QDialog::Accepted); });
        pick(*page, 1, 5);
        page->ItemGridDblClick();
    }
    page->UserTable()->first();
    const double calculated = rowOf(*page->UserTable()).calcCost;
    ASSERT_GT(calculated, 0);
    ScopedModalRunner runner([](QDialog &d) {
        auto &dialog = static_cast<TVBuiltinOverrideForm &>(d);
        EXPECT_EQ(dialog.Notebook1->currentWidget()->objectName(), QStringLiteral("EachPage"));
        // A catalogue row has its cost calculated, so this edit is locked. For a custom row the
        // same edit is open and takes the typed unit cost.
        EXPECT_TRUE(dialog.CalcCostEdit->isReadOnly());
        dialog.OverrideCostEdit->setText(QStringLiteral("75"));
        // In Qt setText does not emit textEdited, which stands for typing by the user, so the
        // signal is sent by hand.
        emit dialog.OverrideCostEdit->textEdited(dialog.OverrideCostEdit->text());
        dialog.UseOverrideCheck->click();
        dialog.QuantityEdit->setValue(4);
        dialog.DoneBtnClick();
        return dialog.result();
    });
    page->EditRow();
    const Row r = stored(1).front();
    EXPECT_TRUE(r.override);
    EXPECT_DOUBLE_EQ(r.quantity, 4);
    EXPECT_DOUBLE_EQ(r.totalCost, 300);
    EXPECT_DOUBLE_EQ(r.unitCost, 75);
    EXPECT_DOUBLE_EQ(r.calcCost, calculated);
}

// A custom row has no strategy: its unit cost is typed, without override controls.
TEST_F(AddonBuiltinPagesTest, ACustomRowIsEditedByItsUnitCost)
{
    // A group and item of -1 mark a row that belongs to no catalogue entry. It is stored before
    // the page is created, so the page opens with an enabled list.
    rows(claimDir, "STADDON.DB", {{{"DBKey", kKey}, {"AddonBuiltinType", 2}, {"GroupIndex", -1}, {"ItemIndex", -1},
                                   {"InverseIndex", -1}, {"Description", QStringLiteral("Sauna")}, {"Quantity", 1.0},
                                   {"UnitCost", 100.0}, {"TotalCost", 100.0}}});
    builtIns = std::make_unique<TFI2vWizForm7>(nullptr);
    builtIns->show();
    ASSERT_TRUE(builtIns->UserGrid->isEnabled());
    EXPECT_EQ(shownCategories(*builtIns), QStringList{"Custom|Sauna"});
    ScopedModalRunner runner([](QDialog &d) {
        auto &dialog = static_cast<TVBuiltinOverrideForm &>(d);
        // isVisible is false for every child of a hidden dialog, so the checks below would prove
        // nothing unless it is shown first.
        dialog.show();
        EXPECT_EQ(dialog.Notebook1->currentWidget()->objectName(), QStringLiteral("Default"));
        EXPECT_EQ(dialog.CalcCostLabel->text(), QStringLiteral("Unit Cost"));
        EXPECT_FALSE(dialog.CalcCostEdit->isReadOnly());
        for (QWidget *w : std::initializer_list<QWidget *>{dialog.OverrideCostEdit, dialog.UseOverrideCheck,
                                                           dialog.OverrideLabel})
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        dialog.CalcCostEdit->setText(QStringLiteral("120"));
        // Sent by hand for the same reason as with the override cost: setText alone does not count
        // as typing.
        emit dialog.CalcCostEdit->textEdited(dialog.CalcCostEdit->text());
        dialog.QuantityEdit->setValue(2);
        dialog.DoneBtnClick();
        return dialog.result();
    });
    builtIns->EditRow();
    const Row r = stored(2).front();
    EXPECT_DOUBLE_EQ(r.unitCost, 120);
    // Without a strategy the typed unit cost also becomes the calculated cost, and the total is
    // 120 * 2 = 240.
    EXPECT_DOUBLE_EQ(r.calcCost, 120);
    EXPECT_DOUBLE_EQ(r.totalCost, 240);
}

// A stored height of 1.75 ft shows as 1' 6"; choosing 2' 0" stores 2 and reprices.
TEST_F(AddonBuiltinPagesTest, TheOverrideDialogShowsAConcreteDeckHeightAsAnEntryOfTheList)
{
    TFI2vWizForm6 *page = showAdditions();
    {
        ScopedModalRunner runner([](QDialog &d) {
            auto &dialog = static_cast<TCostFactorAreaDialog &>(d);
            // The area stays at 200 SF throughout, so a later change of cost comes from the
            // height.
            dialog.AreaEdit->setText(QStringLiteral("200"));
            return int(QDialog::Accepted);
        });
        pick(*page, 1, kDeckItem);
        page->ItemGridDblClick();
    }
    page->UserTable()->first();
    // The list has no entry for 1.75 ft, so the value is written straight through the page's table
    // and posted before the editor opens.
    page->UserTable()->edit();
    page->UserTable()->fieldByName("Dim2")->setAsFloat(1.75);
    page->UserTable()->post();
    const double costBefore = rowOf(*page->UserTable()).calcCost;
    int shownEntry = -1;
    double duringCost = 0;
    ScopedModalRunner runner([&](QDialog &d) {
        auto &dialog = static_cast<TVBuiltinOverrideForm &>(d);
        EXPECT_EQ(dialog.Notebook1->currentWidget()->objectName(), QStringLiteral("FactorPage"));
        // The dialog is not shown here, so isVisibleTo asks whether the control would be visible
        // if it were.
        EXPECT_TRUE(dialog.HeightPanel->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.FactorEdit->isVisibleTo(&dialog));
        // Read before the selection changes. A height of 1.75 lies halfway between entry 3 (1.5
        // ft) and entry 4 (2 ft), and the lower one is shown.
        shownEntry = dialog.HeightCombo->currentIndex();
        // Setting the index in code is enough to reprice the row; no signal has to be sent by hand
        // as with the text edits.
        dialog.HeightCombo->setCurrentIndex(4);
        // Read while the dialog is still open, which shows that the choice reprices at once and
        // does not wait for Done.
        duringCost = rowOf(*page->UserTable()).calcCost;
        dialog.DoneBtnClick();
        return dialog.result();
    });
    page->EditRow();
    EXPECT_EQ(shownEntry, 3);
    const Row r = stored(1).front();
    EXPECT_DOUBLE_EQ(r.dim2, 2);
    EXPECT_NE(duringCost, costBefore);
    EXPECT_DOUBLE_EQ(r.calcCost, duringCost);
}

// A list's row height is its number of text lines times its font height. The upper spin edit
// drives the item list and the lower one the user list, without affecting each other.
TEST_F(AddonBuiltinPagesTest, TheSpinEditsSetTheRowHeightsOfTheLists)
{
    TFI2vWizForm6 *page = showAdditions();
    const int line = page->ItemGrid->fontMetrics().height();
    EXPECT_EQ(page->UpperLinesSpin->value(), 2);
    EXPECT_EQ(page->ItemGrid->verticalHeader()->defaultSectionSize(), line * 2);
    page->UpperLinesSpin->setValue(4);
    page->LowerLinesSpin->setValue(1);
    EXPECT_EQ(page->ItemGrid->verticalHeader()->defaultSectionSize(), line * 4);
    // The user list is measured with its own font, which need not match the item list's.
    EXPECT_EQ(page->UserGrid->verticalHeader()->defaultSectionSize(), page->UserGrid->fontMetrics().height());
    EXPECT_EQ(page->UpperLinesSpin->maximum(), 4);
    EXPECT_EQ(page->UpperLinesSpin->minimum(), 1);
}

// The page body gives the user list a third of its height and the category list 40 % of
// the upper width; the right button opens the row menu only on an enabled list and
// without Shift.
TEST_F(AddonBuiltinPagesTest, TheListsShareThePageAndTheRightButtonOpensTheRowMenu)
{
    TFI2vWizForm6 *page = showAdditions();
    // Lets pending layout and resize events run, so that the sizes read below are final.
    QApplication::processEvents();
    QWidget *body = page->UpperPanel->parentWidget();
    EXPECT_EQ(page->UserPanel->height(), qRound(body->height() * 0.33));
    EXPECT_EQ(page->CategoryGroup->width(), qRound(page->UpperPanel->width() * 0.40));
    // Columns 2 and 3 and two more pixels are taken off first. Column 0 gets a third of the rest
    // and column 1 what remains: of 600 pixels, about 198 and 402. The checks allow one pixel for
    // rounding.
    const int rest = page->UserGrid->viewport()->width() - (page->UserGrid->columnWidth(2) + page->UserGrid->columnWidth(3) + 2);
    EXPECT_NEAR(page->UserGrid->columnWidth(0), rest * 0.33, 1);
    EXPECT_NEAR(page->UserGrid->columnWidth(0) + page->UserGrid->columnWidth(1), rest, 1);

    // The event goes to the viewport, where an item view receives its mouse input. The menu is
    // hidden again before returning, so one call cannot make the next one look successful.
    auto rightClick = [page](Qt::KeyboardModifiers modifiers) {
        QTest::mouseRelease(page->UserGrid->viewport(), Qt::RightButton, modifiers, QPoint(10, 10));
        const bool shown = page->UserMenu->isVisible();
        page->UserMenu->hide();
        return shown;
    };
    EXPECT_FALSE(rightClick(Qt::NoModifier)); // no rows: the list is disabled
    {
        ScopedModalRunner runner([](QDialog &) { return int(QDialog::Accepted); });
        pick(*page, 1, 5);
        page->ItemGridDblClick();
    }
    EXPECT_TRUE(rightClick(Qt::NoModifier));
    EXPECT_FALSE(rightClick(Qt::ShiftModifier));
}

// The demonstration data root's valuation offers its year's catalogue on both pages and
// lists its rows, the newest first.
TEST(AddonBuiltinDemonstration, TheDemonstrationValuationShowsItsCatalogueAndRows)
{
    // Declared first and therefore destroyed last, after the pages and tables that keep files open
    // in it.
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder rec;
    const QString root = dir.file(QStringLiteral("root"));
    const QString claim = root + QStringLiteral("/KVWUSER/D.KVD/C.KVW");
    QDir().mkpath(claim);
    orv::test::pointDataRootAt(root);
    CostDataFixture::makeValuationTables(claim);
    {
        // The block closes these two tables before the demonstration valuation is written to the
        // same folder.
        orv::db::Table counters(claim, QStringLiteral("AUTOINCS.DB"));
        MakeClaimTable(counters, true);
        orv::db::Table estimates(claim, QStringLiteral("Estimate.db"));
        estimates.open();
        orv::test::addRow(estimates, {{"UniqueTransaction", 1}, {"Description", QStringLiteral("Building")}});
    }
    WriteDemoValuationYear(root);
    const int key = AddDemoValuation(root, claim, 1);
    orv::db::Table values(claim, QStringLiteral("Value.db"));
    values.open();
    // The table has to stand on the new valuation's row before it becomes the global ValueTable.
    ASSERT_TRUE(values.locate(QStringLiteral("UniqueTransaction"), {key}));
    ValueTable = &values;
    // Declared after values, the guard runs before that table is destroyed, so the global does not
    // outlive what it points to.
    const auto cleanup = qScopeGuard([] {
        delete VCostForm1;
        VCostForm1 = nullptr;
        ValueTable = nullptr;
        orv::test::pointDataRootAt(QString());
    });
    // The pages are not told their valuation when they are created, so the engine form and
    // ValueTable are both set up before the first page is made.
    VCostForm1 = new TVCostForm1();
    VCostForm1->Reset();
    VCostForm1->SetDatabaseName(claim);
    VCostForm1->SetDatabasekey(key);
    auto column = [](orv::dataui::DataGrid *grid, const char *field) {
        QStringList out;
        for (int r = 0; r < grid->gridModel()->rowCount(); ++r)
            out << grid->gridModel()->value(r, QLatin1String(field)).toString();
        return out;
    };
    {
        // This page lives in its own block and is gone before the built-ins page is created.
        TFI2vWizForm6 page(nullptr);
        page.show();
        EXPECT_EQ(column(page.CategoryGrid, "Description"), (QStringList{"Porches and Decks", "Garages and Carports"}));
        // No category has been picked, so the items are those of the first one, "Porches and
        // Decks".
        EXPECT_TRUE(column(page.ItemGrid, "Description").contains(QStringLiteral("Concrete deck")));
        EXPECT_EQ(column(page.UserGrid, "Description"), (QStringList{"Attached two-car garage", "Rear wood deck"}));
        // Row by row this matches the descriptions above: the garage is the newer row and comes
        // first with its own category.
        EXPECT_EQ(column(page.UserGrid, "Category"), (QStringList{"Garages and Carports", "Porches and Decks"}));
        EXPECT_TRUE(page.UserGrid->isEnabled());
    }
    TFI2vWizForm7 page(nullptr);
    page.show();
    EXPECT_EQ(column(page.CategoryGrid, "Description"),
              (QStringList{"Fireplaces", "Appliances", "Elevators", "Plumbing"}));
    EXPECT_EQ(column(page.UserGrid, "Description"), (QStringList{"Kitchen appliances", "Living room fireplace"}));
}

// Each key typed into a dimension reprices the row, yet what is being typed stays as typed:
// "2." is not shown back as "2", and a text that is no number yet ("-", "1e") waits for the
// next key without a message.
TEST_F(AddonBuiltinPagesTest, TypingADimensionKeepsTheTextAsTyped)
{
    TFI2vWizForm6 *page = showAdditions();
    {
        ScopedModalRunner runner([](QDialog &d) {
            static_cast<TAreaQualityDialog &>(d).AreaEdit->setText(QStringLiteral("10"));
            return int(QDialog::Accepted);
        });
        pick(*page, 1, 10); // Unit Linear Ft.
        page->ItemGridDblClick();
    }
    struct Case {
        const char *typed;
        double stored;
    };
    // The row is repriced after "2", "2." and "2.5". If "2." were written back as "2", the next
    // key would make it 25. Likewise "1e" must survive until "1e2" gives 100, and "-" until "-3".
    const Case cases[] = {{"2.5", 2.5}, {"1e2", 100}, {"-3", -3}};
    for (const Case &c : cases) {
        QString shown;
        double during = 0;
        ScopedModalRunner runner([&](QDialog &d) {
            auto &dialog = static_cast<TVBuiltinOverrideForm &>(d);
            dialog.show();
            dialog.LengthEdit->setFocus();
            dialog.LengthEdit->selectAll();
            // Cleared once the dialog is up, so that the messages collected are those of the
            // typing and of Done.
            rec->clear();
            QTest::keyClicks(dialog.LengthEdit, QLatin1String(c.typed));
            shown = dialog.LengthEdit->text();
            // Read from the page's table before Done, which shows that the last key already
            // updated the row.
            during = page->UserTable()->fieldByName("Dim1")->asFloat();
            dialog.DoneBtnClick();
            return dialog.result();
        });
        page->EditRow();
        EXPECT_EQ(shown, QLatin1String(c.typed));
        EXPECT_DOUBLE_EQ(during, c.stored) << c.typed;
        EXPECT_DOUBLE_EQ(stored(1).front().dim1, c.stored) << c.typed;
        // Warnings about dimensions are allowed, since the typed lengths include a negative one.
        // Any other message counts as a failure, such as a complaint about an unfinished number.
        QStringList errors;
        for (const QString &text : rec->texts())
            if (!text.startsWith(QLatin1String("Warning.  Dimensions")))
                errors << text;
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    }
}

// The row editor shows the page of the row's strategy; a strategy without a page of its
// own leaves the empty first page.
TEST_F(AddonBuiltinPagesTest, TheRowEditorShowsThePageOfTheRowsStrategy)
{
    struct Case {
        int item;
        const char *page;
        const char *factorLabel; // the factor edit's caption; null: no factor edit
    };
    const Case cases[] = {{0, "AreaPage", nullptr},  {1, "FactorPage", "Pitch"},     {5, "EachPage", nullptr},
                          {6, "EachPage", nullptr},  {10, "LinearPage", nullptr},    {kAreaItem, "Default", nullptr},
                          {11, "Default", nullptr}};
    // Counts down so that each row gets an index of its own, from -1 for item 0 to -7 for item 11.
    int n = 0;
    for (const Case &c : cases)
        rows(claimDir, "STADDON.DB", {{{"DBKey", kKey}, {"AddonBuiltinType", 1}, {"GroupIndex", 1}, {"ItemIndex", c.item},
                                       {"InverseIndex", --n}, {"Quantity", 1.0}, {"Dim2", 1.5}}});
    // The page is created after the rows are stored, so it starts with them in its list.
    TFI2vWizForm6 *page = showAdditions();
    for (const Case &c : cases) {
        QString shown, label, factor;
        bool factorShown = false;
        ScopedModalRunner runner([&](QDialog &d) {
            auto &dialog = static_cast<TVBuiltinOverrideForm &>(d);
            shown = dialog.Notebook1->currentWidget()->objectName();
            // Asks whether the edit would show within its own page, whatever page is in front and
            // although the dialog is not shown.
            factorShown = dialog.FactorEdit->isVisibleTo(dialog.FactorPage);
            label = dialog.FactorLabel->text();
            factor = dialog.FactorEdit->text();
            dialog.CancelBtnClick();
            return dialog.result();
        });
        // One row was stored per item, so the item index alone identifies it.
        ASSERT_TRUE(page->UserTable()->locate("ItemIndex", {c.item}));
        page->EditRow();
        EXPECT_EQ(shown, QLatin1String(c.page)) << c.item;
        // The typed factor is the row's Dim2, stored as 1.5 for these rows. Other pages have no
        // factor edit to compare.
        if (c.factorLabel) {
            EXPECT_TRUE(factorShown);
            EXPECT_EQ(label, QLatin1String(c.factorLabel));
            EXPECT_EQ(factor, QStringLiteral("1.5"));
        }
    }
}
