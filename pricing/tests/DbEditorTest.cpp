/*
 * Drives the cost database editor over a small catalogue and checks the outline, the edit fields
 * and the tables on disk together. A test selects a database and GMT, loads it into the shared
 * outline, creates the editor on it, calls its handlers and reads the result back through tables
 * of its own. Edits of prices and single rows reach the tables at once, while the renumbering
 * after a move or an insertion waits until the editor is destroyed. Answers to questions asked at
 * that point must therefore be queued before closing. The last group adds a contents database with
 * a replacement master and checks that mappings follow the structure and are regenerated on
 * closing.
 */
#include "estimate/CostDbTreeModel.h"
#include "photos/Imager.h"
#include "pricing/DbEditor.h"
#include "pricing/DbListing.h"
#include "pricing/ReplacementMap.h"
#include "pricing/tests/PricingFixture.h"
#include "pricing/tests/ReplacementFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <map>

namespace orv::test {
namespace {

using orv::db::Table;

// The catalogue (Order, Unique, name):
//   1000  1 Walls
//   1001  2   Drywall       scope 2 priced (12.34 material, 0.5 hours of CRP1 at 50.00)
//   1002  3     Half Inch   scopes 1 and 2
//   1003  4     Five Eighths
//   1004  5   Paneling
//   1005  6 Floors
//   1006  7   Carpet
//   1007  8     Wool
// in "Standard" (read-only: the maker's) and "User GMT" (writable) of "Edit DB".
class DbEditorTest : public PricingTest {
protected:
    QString db, standardGmt, userGmt;
    std::unique_ptr<TDBEditor> editor;

    void makeDatabases() override
    {
        // The second number is the Unique, the third the level and the fourth the parent's Unique.
        // The binary value at the end has one bit per priced scope: 0b110 sets bits 1 and 2 for
        // scopes 1 and 2, matching the two item rows of Unique 3 below.
        const std::vector<RepRow> reps = {
            {1000, 1, 1, 0, QStringLiteral("Walls")},
            {1001, 2, 2, 1, QStringLiteral("Drywall"), 2, 0b100},
            {1002, 3, 3, 2, QStringLiteral("Half Inch"), 2, 0b110},
            {1003, 4, 3, 2, QStringLiteral("Five Eighths")},
            {1004, 5, 2, 1, QStringLiteral("Paneling")},
            {1005, 6, 1, 0, QStringLiteral("Floors")},
            {1006, 7, 2, 6, QStringLiteral("Carpet")},
            {1007, 8, 3, 7, QStringLiteral("Wool")},
        };
        std::vector<ItemRow> items = {
            {2, 2, 12.34, 1.00, 0.5, QStringLiteral("CRP1"), false, false, false, 4, 3, 4, 0.10, QStringLiteral("Book A")},
            {3, 1, 0, 0, 0.1, QStringLiteral("CRP1")},
            {3, 2, 5.00, 0, 0.2, QStringLiteral("CRP1")},
        };
        db = makeCostDatabase(root, QStringLiteral("db.1"), QStringLiteral("Edit DB"), reps, items,
                              {{QStringLiteral("CRP1"), 50, 40}}, QStringLiteral("Standard"));
        shapeCostDatabase(db, QStringLiteral("BUILDING"), {QStringLiteral("User GMT")});
        standardGmt = QDir(db).filePath(QStringLiteral("gmt.0"));
        userGmt = QDir(db).filePath(QStringLiteral("gmt.1"));
        Table id(standardGmt, QStringLiteral("ID.DB"));
        id.open();
        // The read-only mark is what leaves the structure editable under "Standard". "User GMT"
        // stays without it, and its structure is locked.
        editRow(id, {{"ReadOnly", true}, {"Owner", QStringLiteral("ORVANE")}});
        Table spec(standardGmt, QStringLiteral("ITEMS.DB"));
        spec.open();
        // ITEMS.DB is keyed by Unique and then scope, so this is scope 2 of Drywall.
        ASSERT_TRUE(spec.findKey({2, 2}));
        editRow(spec, {{"Tspec", QStringLiteral("Hang and tape")}, {"Make", QStringLiteral("Acme")}});
    }

    void TearDown() override
    {
        // The editor goes first, because closing it may still renumber rows from the loaded
        // outline. ClearLoadedDb would take that outline away.
        editor.reset();
        ClearLoadedDb();
        PricingTest::TearDown();
    }

    // The order is fixed: the registry's selection decides what LoadDatabase reads, and the editor
    // opens on the outline that was loaded. A failed assertion here leaves only this helper, not
    // the calling test.
    void open(const char *gmt = "Standard", bool forEstimating = false)
    {
        ASSERT_TRUE(DBRegistry->Select(QStringLiteral("Edit DB"), QLatin1String(gmt)));
        LoadDatabase(forEstimating);
        editor = std::make_unique<TDBEditor>();
    }
    // Destroying the editor is what closes it. Pending renumbering, the publication list and the
    // replacement questions are all dealt with here.
    void close() { editor.reset(); }

    int indexOf(const QString &name) const
    {
        // Row 1 is the outline's root, so the search starts at 2 and 0 can mean not found. With
        // equal names, such as several "Untitled" rows, the first one wins.
        for (int i = 2; i <= CostDbOutline->ItemCount(); ++i)
            if (CostDbOutline->Text(i) == name)
                return i;
        return 0;
    }
    void select(const QString &name)
    {
        const int i = indexOf(name);
        ASSERT_GT(i, 1) << name.toStdString();
        // Moving the selection and handling the click are separate calls. Both are made so that
        // the edits are filled as they are for a user's click.
        editor->SelectRow(i);
        editor->Outline1Click();
    }
    QString gmtDir() const { return DBRegistry->GetGMTDir(); }
    // A price field of an item and scope; null when the row is missing.
    QVariant price(int unique, int scope, const char *field) const
    {
        Table items(gmtDir(), QStringLiteral("ITEMS.DB"));
        items.open();
        return items.findKey({unique, scope}) ? items.fieldByName(QLatin1String(field))->value() : QVariant();
    }
    // Needed beside price(), which gives null both for a missing row and for an existing row whose
    // field is empty.
    bool hasPrice(int unique, int scope) const
    {
        Table items(gmtDir(), QStringLiteral("ITEMS.DB"));
        items.open();
        return items.findKey({unique, scope});
    }
    struct Rep {
        double order;
        int unique, level, parent;
        QString name;
        int scopes;
    };
    // Returns the rows in the table's key order, which is by Order. Comparing positions in this
    // list therefore checks the stored sequence.
    std::vector<Rep> reps() const
    {
        std::vector<Rep> out;
        Table t(db, QStringLiteral("REPS.DB"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            out.push_back({t.fieldByName(QStringLiteral("Order"))->asFloat(), t.fieldByName(QStringLiteral("Unique"))->asInteger(),
                           t.fieldByName(QStringLiteral("Level"))->asInteger(),
                           t.fieldByName(QStringLiteral("Parent"))->asInteger(), t.fieldByName(QStringLiteral("Name"))->asString(),
                           t.fieldByName(QStringLiteral("Scopes"))->asInteger()});
        return out;
    }
    QVariant repField(int unique, const char *field) const
    {
        Table t(db, QStringLiteral("REPS.DB"));
        t.open();
        return t.lookup(QStringLiteral("Unique"), {unique}, QLatin1String(field));
    }
    // An unknown Unique gives a row of zeros. Catalogue numbers start at 1, so a unique of 0 tells
    // the caller that the row is gone.
    Rep rep(int unique) const
    {
        for (const Rep &r : reps())
            if (r.unique == unique)
                return r;
        return {};
    }
};

TEST_F(DbEditorTest, OpensOnTheLoadedOutlineWithTheFirstItemShown)
{
    open();
    EXPECT_EQ(editor->windowTitle(), "Maintain - Edit DB - Standard");
    QStringList captions;
    for (const QLabel *l : editor->findChildren<QLabel *>())
        captions << l->text();
    EXPECT_TRUE(captions.contains("Graphic Specification")) << captions.join('|').toStdString();
    // The scope count is the number of price rows: one for Drywall and two for Half Inch.
    EXPECT_EQ(editor->LItemCount->text(), "Items: 8  Scopes: 3");
    EXPECT_EQ(editor->SelectedIndex(), 2);
    EXPECT_EQ(editor->PageControl1->tabText(0), "Standard");
    EXPECT_EQ(editor->PageControl1->count(), 1);
    EXPECT_EQ(editor->SBMaterial->text(), "M");
    EXPECT_EQ(editor->SBMaterial->toolTip(), "+/- Percent of Materials");
    EXPECT_EQ(editor->SBLabor->toolTip(), "+/- Percent of Labor");
    // "Walls" has no price: every scope is not applicable.
    EXPECT_EQ(editor->LCaption->text(), "SCOPE 1 NOT APPLICABLE");
    EXPECT_FALSE(editor->PScope->isEnabled());

    select(QStringLiteral("Drywall"));
    editor->ScopeButtonClick(2);
    EXPECT_EQ(editor->CurrentScope(), 2);
    EXPECT_TRUE(editor->PScope->isEnabled());
    EXPECT_EQ(editor->LCaption->text(), "Replace Drywall");
    EXPECT_EQ(editor->EMaterial->text(), "12.34");
    EXPECT_EQ(editor->EUMH->text(), "0.50000");
    // Labor is man-hours times the crew rate, 0.5 × 50 = 25.00. The unit cost adds the row's other
    // two amounts: 12.34 + 1.00 + 25.00 = 38.34. Waste is stored as the fraction 0.10 and shown as
    // a percentage.
    EXPECT_EQ(editor->ELabor->text(), "$ 25.00");
    EXPECT_EQ(editor->EUnitCost->text(), "$ 38.34");
    EXPECT_EQ(editor->EWaste->text(), "10.00");
    EXPECT_EQ(editor->CBCrew->currentText(), "CRP1");
    EXPECT_EQ(editor->CBPub->currentText(), "Book A");
    EXPECT_EQ(editor->EMake->text(), "Acme");
    EXPECT_EQ(editor->MTSpec->toPlainText(), "Hang and tape");
    EXPECT_TRUE(editor->CBRecoverable->isChecked());
    EXPECT_TRUE(editor->CBScope[2]->isChecked());
    EXPECT_FALSE(editor->CBScope[1]->isChecked());
    EXPECT_EQ(editor->LRecap[2]->text(), "2: $ 38.34");
    EXPECT_TRUE(editor->LRecap[2]->font().bold());
    EXPECT_EQ(editor->LRecap[1]->text(), "1: $ 0.00");
    EXPECT_FALSE(editor->LRecap[1]->font().bold());
    // The row click gave the row its catalogue picture default.
    EXPECT_EQ(repField(2, "GSpecID").toInt(), 1);
}

TEST_F(DbEditorTest, AUserGmtLocksTheStructure)
{
    open("User GMT", true);
    EXPECT_TRUE(editor->StructureLocked());
    EXPECT_FALSE(editor->PCommon->isEnabled());
    for (QWidget *w : std::initializer_list<QWidget *>{editor->SBAdd, editor->SBDelete, editor->SBCopy, editor->SBSearch,
                                                       editor->SBCopyScope, editor->SBPasteScope, editor->SBTitle,
                                                       editor->BGS})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(editor->SBMaterial->isEnabled());
    EXPECT_TRUE(editor->SBLabor->isEnabled());

    select(QStringLiteral("Drywall"));
    const int before = CostDbOutline->ItemCount();
    // The handlers are called directly, past the disabled buttons, so each must refuse by itself.
    // No answers are queued, and the empty message list below shows that nothing was even asked.
    editor->AddClick();
    editor->CopyClick();
    editor->DeleteClick();
    editor->Outline1DragDrop(indexOf(QStringLiteral("Paneling")), indexOf(QStringLiteral("Half Inch")));
    editor->SearchClick();
    editor->ChangeTitleClick();
    editor->GSClick();
    EXPECT_EQ(CostDbOutline->ItemCount(), before);
    EXPECT_TRUE(messages->texts().isEmpty());
    // A scope without a price stays not applicable; the prices of a priced one change.
    EXPECT_EQ(editor->LCaption->text(), "SCOPE 1 NOT APPLICABLE");
    editor->ScopeButtonClick(2);
    messages->pushInput(QStringLiteral("10"));
    editor->PercentClick(true);
    // Prices stay editable under a user GMT: 0.5 hours plus 10 percent is 0.55.
    EXPECT_DOUBLE_EQ(price(2, 2, "UMH").toDouble(), 0.55);
    close();
    EXPECT_EQ(reps().size(), 8u);
    // Closing without a structural change keeps the old order numbers, so Drywall is still at 1001
    // and not renumbered from 2.
    EXPECT_EQ(rep(2).order, 1001);
}

TEST_F(DbEditorTest, ScopeCheckBoxesMakeAndDeletePriceRowsAtOnce)
{
    open();
    select(QStringLiteral("Drywall"));
    // Ticking the box is enough to create the row. The material is left null, meaning not priced
    // yet, while options, flood ID and the fixed labor flag get definite values.
    editor->CBScope[5]->setChecked(true);
    ASSERT_TRUE(hasPrice(2, 5));
    EXPECT_TRUE(price(2, 5, "Material").isNull());
    EXPECT_EQ(price(2, 5, "Options").toInt(), 0);
    EXPECT_EQ(price(2, 5, "FloodID").toInt(), 0);
    EXPECT_FALSE(price(2, 5, "FixLabor").toBool());
    // Bit 5 joins bit 2, giving 0b100100. The mask in REPS.DB must agree with the price rows in
    // ITEMS.DB after each tick.
    EXPECT_EQ(rep(2).scopes, 0b100100);
    EXPECT_EQ(editor->LItemCount->text(), "Items: 8  Scopes: 4");
    editor->ScopeButtonClick(5);
    EXPECT_TRUE(editor->PScope->isEnabled());

    // Clearing the priced scope drops its prices without a question.
    editor->CBScope[2]->setChecked(false);
    EXPECT_FALSE(hasPrice(2, 2));
    EXPECT_EQ(rep(2).scopes, 0b100000);
    EXPECT_TRUE(messages->texts().isEmpty());
    editor->CBScope[5]->setChecked(false);
    EXPECT_FALSE(hasPrice(2, 5));
    EXPECT_EQ(editor->LCaption->text(), "SCOPE 5 NOT APPLICABLE");
    // Checked again: an empty row.
    editor->CBScope[2]->setChecked(true);
    EXPECT_TRUE(hasPrice(2, 2));
    EXPECT_TRUE(price(2, 2, "Material").isNull());
    // Filling the boxes from another row changes nothing.
    select(QStringLiteral("Half Inch"));
    EXPECT_TRUE(hasPrice(3, 1));
    EXPECT_TRUE(hasPrice(3, 2));
}

// A null `typed` stands for a cancelled prompt, and a null `message` means that no message is
// expected.
struct PercentCase {
    bool labor;
    const char *typed;
    const char *field;
    double expected;
    const char *message;
};

TEST_F(DbEditorTest, MaterialAndLaborByPercentRound)
{
    const PercentCase cases[] = {
        {true, "10", "UMH", 0.55, nullptr},
        {false, "-10", "Material", 11.11, nullptr},
        {false, "abc", "Material", 12.34, "Bad number, try again"},
        {true, nullptr, "UMH", 0.5, nullptr}, // cancelled
    };
    open();
    select(QStringLiteral("Drywall"));
    editor->ScopeButtonClick(2);
    for (const PercentCase &c : cases) {
        Table items(gmtDir(), QStringLiteral("ITEMS.DB"));
        items.open();
        ASSERT_TRUE(items.findKey({2, 2}));
        // Each case starts from the same prices, written past the editor. The handler has to work
        // from the stored row, not from a value it kept from the case before.
        editRow(items, {{"UMH", 0.5}, {"Material", 12.34}});
        items.close();
        messages->clear();
        messages->pushInput(c.typed ? std::optional<QString>(QLatin1String(c.typed)) : std::nullopt);
        editor->PercentClick(c.labor);
        EXPECT_DOUBLE_EQ(price(2, 2, c.field).toDouble(), c.expected) << c.typed;
        EXPECT_EQ(messages->texts(), c.message ? QStringList{QLatin1String(c.message)} : QStringList()) << c.typed;
        ASSERT_FALSE(messages->shown().empty());
        EXPECT_EQ(messages->shown().front().caption, c.labor ? "Labor By %" : "Material By %");
        EXPECT_EQ(messages->shown().front().text, "Enter +/- % Change");
    }
    // The labor follows the man-hours at the same crew rate.
    editor->SetEdits(2, false);
    EXPECT_EQ(editor->ELabor->text(), "$ 25.00");
    // No price row: nothing is asked.
    editor->ScopeButtonClick(1);
    messages->clear();
    editor->PercentClick(false);
    for (const ShownMessage &m : messages->shown())
        EXPECT_NE(m.kind, ShownMessage::Input);
}

TEST_F(DbEditorTest, LaborIsTypedThroughTheManHours)
{
    const struct {
        const char *typed;
        const char *crew;
        double umh;
    } cases[] = {
        {"25.00", "CRP1", 0.5}, {"$25.00", "CRP1", 0.5}, {"$ 1,000.00", "CRP1", 20}, {"25.00", "NOPE", 0.3},
        {"junk", "CRP1", 0.3},
    };
    open();
    select(QStringLiteral("Drywall"));
    editor->ScopeButtonClick(2);
    for (const auto &c : cases) {
        Table items(gmtDir(), QStringLiteral("ITEMS.DB"));
        items.open();
        ASSERT_TRUE(items.findKey({2, 2}));
        editRow(items, {{"UMH", 0.3}, {"Crew", QLatin1String(c.crew)}});
        items.close();
        editor->SetEdits(2, false);
        editor->ELabor->setText(QLatin1String(c.typed));
        // setText clears the modified flag of a line edit. It has to be set again to make the text
        // count as typed, as LaborExit leaves an unmodified amount alone.
        editor->ELabor->setModified(true);
        editor->LaborExit();
        EXPECT_DOUBLE_EQ(price(2, 2, "UMH").toDouble(), c.umh) << c.typed << " " << c.crew;
    }
    // Leaving the shown amount untouched keeps the man-hours as they are.
    Table items(gmtDir(), QStringLiteral("ITEMS.DB"));
    items.open();
    ASSERT_TRUE(items.findKey({2, 2}));
    // 0.03338 × 50 = 1.669 is shown as 1.67. Writing the shown amount back would store 1.67 / 50 =
    // 0.0334 and change the price just by passing through the field.
    editRow(items, {{"UMH", 0.03338}, {"Crew", QStringLiteral("CRP1")}});
    items.close();
    editor->SetEdits(2, false);
    EXPECT_EQ(editor->ELabor->text(), "$ 1.67");
    editor->LaborExit();
    EXPECT_DOUBLE_EQ(price(2, 2, "UMH").toDouble(), 0.03338);
    EXPECT_EQ(editor->ELabor->text(), "$ 1.67");
    // Materials and waste written from their edits.
    editor->EMaterial->setText(QStringLiteral("$1,234.50"));
    editor->EMaterial->setModified(true);
    // Emitting the signal checks the connection to the handler too, which a direct call would not
    // do.
    emit editor->EMaterial->editingFinished();
    EXPECT_DOUBLE_EQ(price(2, 2, "Material").toDouble(), 1234.5);
    editor->EWaste->setText(QStringLiteral("15"));
    editor->WasteChange();
    EXPECT_DOUBLE_EQ(price(2, 2, "Waste").toDouble(), 0.15);
}

TEST_F(DbEditorTest, CopyAndPasteScope)
{
    open();
    select(QStringLiteral("Drywall"));
    editor->ScopeButtonClick(2);
    editor->CopyScopeClick();
    select(QStringLiteral("Paneling"));
    editor->ScopeButtonClick(3);
    // Pasting does not create a price row. Scope 3 of Paneling has none yet, so the paste is
    // refused with a message and the table stays as it is.
    editor->PasteScopeClick();
    EXPECT_EQ(messages->texts(), QStringList{"First Make Scope Applicable"});
    EXPECT_FALSE(hasPrice(5, 3));

    editor->CBScope[3]->setChecked(true);
    {
        Table items(gmtDir(), QStringLiteral("ITEMS.DB"));
        items.open();
        ASSERT_TRUE(items.findKey({5, 3}));
        // Gives the target row options and a flag of its own, so that the checks below can tell
        // whether the paste overwrites them.
        editRow(items, {{"Options", 0}, {"FixMaterial", true}});
    }
    // The row was changed through another table, so the editor is made to load it again before
    // pasting.
    editor->SetEdits(3, true);
    editor->PasteScopeClick();
    EXPECT_DOUBLE_EQ(price(5, 3, "Material").toDouble(), 12.34);
    EXPECT_DOUBLE_EQ(price(5, 3, "UMH").toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(price(5, 3, "Waste").toDouble(), 0.10);
    EXPECT_EQ(price(5, 3, "Crew").toString(), "CRP1");
    EXPECT_EQ(price(5, 3, "Book").toString(), "Book A");
    EXPECT_EQ(price(5, 3, "Trade").toInt(), 3);
    EXPECT_EQ(price(5, 3, "Tspec").toString(), "Hang and tape");
    // The options and fixed-cost flags are the row's own.
    EXPECT_EQ(price(5, 3, "Options").toInt(), 0);
    EXPECT_TRUE(price(5, 3, "FixMaterial").toBool());
    // Material and labor alone make 12.34 + 25.00 = 37.34. The full 38.34 shows that the remaining
    // 1.00 was pasted as well.
    EXPECT_EQ(editor->EUnitCost->text(), "$ 38.34");
}

TEST_F(DbEditorTest, AddPlacesTheItemAtTheSameLevelOrAsChild)
{
    open();
    select(QStringLiteral("Drywall"));
    const int drywall = indexOf(QStringLiteral("Drywall"));
    // Yes places the new item at the same level, No makes it a child, and Cancel adds nothing. The
    // count of 9 is the eight items plus the root.
    messages->pushAnswer(mrCancel);
    editor->AddClick();
    EXPECT_EQ(CostDbOutline->ItemCount(), 9);
    EXPECT_FALSE(editor->StructureChanged());

    messages->pushAnswer(mrYes);
    editor->AddClick();
    EXPECT_EQ(messages->texts().last(), "Place at same level");
    // The new row takes the selected row's place and pushes Drywall down by one.
    EXPECT_EQ(editor->SelectedIndex(), drywall);
    EXPECT_EQ(CostDbOutline->Text(drywall), "Untitled");
    // Outline levels count the root, so they are one higher than the levels in REPS.DB. Level 3
    // here is stored as level 2.
    EXPECT_EQ(CostDbOutline->Level(drywall), 3);
    // The new row gets the next free number, 8 + 1, and the next free order, 1007 + 1. For now it
    // sorts last in the table although it stands before Drywall in the outline. Closing puts that
    // right.
    EXPECT_EQ(CostDbOutline->Repair(drywall)->Unique, 9);
    EXPECT_EQ(rep(9).order, 1008);
    EXPECT_EQ(rep(9).name, "Untitled");
    EXPECT_TRUE(editor->StructureChanged());
    EXPECT_EQ(LoadedDbCount, 9);

    // As child: the last child of the selected row.
    select(QStringLiteral("Drywall"));
    messages->pushAnswer(mrNo);
    editor->AddClick();
    const int child = editor->SelectedIndex();
    EXPECT_EQ(CostDbOutline->Level(child), 4);
    EXPECT_EQ(CostDbOutline->ParentIndex(child), indexOf(QStringLiteral("Drywall")));
    EXPECT_EQ(CostDbOutline->Text(child - 1), "Five Eighths");
    EXPECT_TRUE(editor->Outline1->isExpanded(editor->OutlineModel()->IndexOf(indexOf(QStringLiteral("Drywall")))));

    // A level-3 row takes no child.
    messages->clear();
    select(QStringLiteral("Half Inch"));
    // A child of Half Inch would be on level 4 of the table. After the refusal the item is still
    // added, but beside Half Inch and in front of it.
    messages->pushAnswer(mrNo);
    editor->AddClick();
    EXPECT_EQ(messages->texts(), (QStringList{"Place at same level", "At Level 3 - Cannot be a Child"}));
    EXPECT_EQ(CostDbOutline->Level(editor->SelectedIndex()), 4);
    EXPECT_EQ(CostDbOutline->Text(editor->SelectedIndex() + 1), "Half Inch");

    // Closing renumbers: every row's order, level and parent follow the outline.
    close();
    const std::vector<Rep> rows = reps();
    ASSERT_EQ(rows.size(), 11u);
    const std::vector<std::pair<QString, int>> expected = {
        {"Walls", 1}, {"Untitled", 2}, {"Drywall", 2}, {"Untitled", 3}, {"Half Inch", 3},
        {"Five Eighths", 3}, {"Untitled", 3}, {"Paneling", 2}, {"Floors", 1}, {"Carpet", 2}, {"Wool", 3}};
    for (size_t i = 0; i < rows.size(); ++i) {
        // The new order is the row's index in the outline. The first item has index 2 because the
        // root is 1, so eleven rows run from 2 to 12.
        EXPECT_EQ(rows[i].order, double(i + 2)) << i;
        EXPECT_EQ(rows[i].name, expected[i].first) << i;
        EXPECT_EQ(rows[i].level, expected[i].second) << i;
    }
    // Parents are stored as the Unique of the parent row, not as its order or outline index. That
    // is why they hold through the renumbering, and a top row has 0.
    EXPECT_EQ(rows[4].parent, 2); // Half Inch under Drywall
    EXPECT_EQ(rows[9].parent, 6); // Carpet under Floors
    EXPECT_EQ(rows[0].parent, 0);
}

TEST_F(DbEditorTest, CopyOfASubtreeTakesNewNumbersAndThePrices)
{
    open();
    select(QStringLiteral("Drywall"));
    messages->pushAnswer(mrYes);
    editor->CopyClick();
    EXPECT_EQ(messages->texts(), QStringList{"Copy Entire Tree ?"});
    // The copy stands in front of its source and becomes the selection. Three copied rows
    // therefore come before the original Drywall.
    const int copy = editor->SelectedIndex();
    EXPECT_EQ(CostDbOutline->Text(copy), "Drywall (copy)");
    EXPECT_EQ(CostDbOutline->Text(copy + 1), "Half Inch (copy)");
    EXPECT_EQ(CostDbOutline->Text(copy + 2), "Five Eighths (copy)");
    EXPECT_EQ(CostDbOutline->Text(copy + 3), "Drywall");
    EXPECT_EQ(CostDbOutline->Level(copy), 3);
    EXPECT_EQ(CostDbOutline->ParentIndex(copy + 1), copy);
    const int newDrywall = CostDbOutline->Repair(copy)->Unique;
    const int newHalf = CostDbOutline->Repair(copy + 1)->Unique;
    EXPECT_GT(newDrywall, 8);
    EXPECT_NE(newHalf, newDrywall);
    // The prices are copied under the new numbers, row by row for the children too. Source and
    // copy share no price row, so editing one leaves the other alone.
    EXPECT_DOUBLE_EQ(price(newDrywall, 2, "Material").toDouble(), 12.34);
    EXPECT_EQ(price(newDrywall, 2, "Tspec").toString(), "Hang and tape");
    EXPECT_TRUE(hasPrice(newHalf, 1));
    EXPECT_DOUBLE_EQ(price(newHalf, 2, "Material").toDouble(), 5.0);
    EXPECT_TRUE(hasPrice(2, 2)); // the source keeps its prices
    EXPECT_EQ(reps().size(), 11u);
    EXPECT_EQ(rep(newHalf).scopes, 0b110);

    // A long name is cut to the field; a row alone is copied without a question.
    select(QStringLiteral("Paneling"));
    editor->DescriptionExit();
    // The text is exactly 30 characters long, the size of the name field. Appending " (copy)" and
    // cutting to 30 gives the same text again, so copy and source end up with equal names.
    editor->EDescription->setText(QStringLiteral("Carpet with a very long name!!"));
    editor->EDescription->setModified(true);
    editor->DescriptionExit();
    messages->clear();
    editor->CopyClick();
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_EQ(CostDbOutline->Text(editor->SelectedIndex()), "Carpet with a very long name!!");
    EXPECT_EQ(CostDbOutline->Text(editor->SelectedIndex() + 1), "Carpet with a very long name!!");
    EXPECT_EQ(rep(CostDbOutline->Repair(editor->SelectedIndex())->Unique).name.size(), 30);
}

TEST_F(DbEditorTest, DeleteRemovesTheSubtreeAndItsPrices)
{
    open();
    select(QStringLiteral("Drywall"));
    // A No leaves the table complete. The second round asks again and goes through.
    messages->pushAnswer(mrNo);
    editor->DeleteClick();
    EXPECT_EQ(reps().size(), 8u);
    messages->clear();
    messages->pushAnswer(mrYes);
    editor->DeleteClick();
    EXPECT_EQ(messages->texts(), QStringList{"Delete All Levels of [Drywall]"});
    EXPECT_EQ(reps().size(), 5u);
    // The zero comes from rep(), which gives an empty row for a number it cannot find. The
    // children 3 and 4 have to go with Drywall.
    for (int unique : {2, 3, 4})
        EXPECT_EQ(rep(unique).unique, 0) << unique;
    EXPECT_FALSE(hasPrice(2, 2));
    EXPECT_FALSE(hasPrice(3, 1));
    EXPECT_EQ(CostDbOutline->ItemCount(), 6);
    EXPECT_EQ(LoadedDbCount, 5);
    // Paneling has moved up into the place of the deleted subtree and is selected. No priced row
    // is left, as the three scopes all belonged to Drywall and Half Inch.
    EXPECT_EQ(CostDbOutline->Text(editor->SelectedIndex()), "Paneling");
    EXPECT_EQ(editor->LItemCount->text(), "Items: 5  Scopes: 0");
    // Deleting alone does not renumber.
    EXPECT_FALSE(editor->StructureChanged());
    close();
    // The gap in the order numbers is harmless to the sequence, so Paneling keeps 1004.
    EXPECT_EQ(rep(5).order, 1004);
}

TEST_F(DbEditorTest, DragsThatWouldGoBelowLevelThreeAreRefused)
{
    open();
    const auto walls = [&] { return indexOf(QStringLiteral("Walls")); };
    // Walls is three levels deep: as a child of Floors it would reach level 4.
    messages->pushAnswer(mrNo);
    // The first argument is the row being dragged and the second the row it is dropped on.
    editor->Outline1DragDrop(walls(), indexOf(QStringLiteral("Floors")));
    EXPECT_EQ(messages->texts(), (QStringList{"Place at same level", "Move Exceeds Level Maximum"}));
    // Onto a level-3 row nothing is asked, and Drywall with its children is too deep.
    messages->clear();
    // Beside Wool, Drywall would stand on level 3 and its children on level 4. The check has to
    // look at the deepest row of the moved subtree, not only at the dragged one.
    editor->Outline1DragDrop(indexOf(QStringLiteral("Drywall")), indexOf(QStringLiteral("Wool")));
    EXPECT_EQ(messages->texts(), QStringList{"Move Exceeds Level Maximum"});
    EXPECT_EQ(CostDbOutline->ParentIndex(indexOf(QStringLiteral("Drywall"))), walls());
    EXPECT_FALSE(editor->StructureChanged());

    // Paneling onto Half Inch: level 3 without a question, before it.
    messages->clear();
    // Half Inch can take no child, which leaves only one possible place, so no question is asked.
    editor->Outline1DragDrop(indexOf(QStringLiteral("Paneling")), indexOf(QStringLiteral("Half Inch")));
    EXPECT_TRUE(messages->texts().isEmpty());
    const int paneling = indexOf(QStringLiteral("Paneling"));
    EXPECT_EQ(CostDbOutline->Level(paneling), 4);
    EXPECT_EQ(CostDbOutline->Text(paneling + 1), "Half Inch");
    EXPECT_TRUE(editor->StructureChanged());
    // Walls at the same level as Floors: it goes before Floors with its rows.
    messages->pushAnswer(mrYes);
    // Floors is the dragged row and Walls the target. With Yes, Floors goes in front of Walls and
    // takes Carpet and Wool along.
    editor->Outline1DragDrop(indexOf(QStringLiteral("Floors")), walls());
    EXPECT_EQ(CostDbOutline->Text(2), "Floors");
    EXPECT_EQ(CostDbOutline->Text(3), "Carpet");
    EXPECT_EQ(CostDbOutline->Text(4), "Wool");
    EXPECT_EQ(CostDbOutline->Text(5), "Walls");

    close();
    // The final outline is Floors, Carpet, Wool, Walls, Drywall, Paneling, Half Inch, Five
    // Eighths, numbered 2 to 9. Paneling is sixth and gets 7, with Drywall's Unique 2 as its
    // parent.
    const Rep moved = rep(5);
    EXPECT_EQ(moved.level, 3);
    EXPECT_EQ(moved.parent, 2);
    EXPECT_EQ(rep(6).order, 2);
    EXPECT_EQ(rep(7).order, 3);
    EXPECT_EQ(rep(8).order, 4);
    EXPECT_EQ(rep(8).parent, 7);
    EXPECT_EQ(rep(1).order, 5);
    EXPECT_EQ(moved.order, 7);
}

TEST_F(DbEditorTest, ADragWithTheMouseMovesTheRow)
{
    open();
    editor->show();
    // Expanding twice opens both levels. A row inside a collapsed parent has no valid rectangle to
    // press on.
    editor->ExpandClick();
    editor->ExpandClick();
    QTreeView *view = editor->Outline1;
    const QRect from = view->visualRect(editor->OutlineModel()->IndexOf(indexOf(QStringLiteral("Paneling"))));
    const QRect to = view->visualRect(editor->OutlineModel()->IndexOf(indexOf(QStringLiteral("Five Eighths"))));
    ASSERT_TRUE(from.isValid() && to.isValid());
    QWidget *vp = view->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, from.center());
    // The move event is built by hand so that it reports the left button as held down. That, with
    // the distance from the press, is what turns it into a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(from.center() + QPoint(0, -20)), vp->mapToGlobal(QPointF(from.center())),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    EXPECT_TRUE(editor->Dragging());
    EXPECT_FALSE(editor->PageControl1->isEnabled());
    // Five Eighths is on level 3, so the drop asks nothing and puts Paneling directly before it.
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to.center());
    EXPECT_FALSE(editor->Dragging());
    EXPECT_TRUE(editor->PageControl1->isEnabled());
    EXPECT_EQ(CostDbOutline->Text(indexOf(QStringLiteral("Five Eighths")) - 1), "Paneling");
}

TEST_F(DbEditorTest, TheReKeyBaseKeepsNewKeysClearOfTheOldOnes)
{
    // The arguments are the last new number, the lowest old order and the highest old order.
    // Numbers up to 501 stay below 1000, so the base is 0. If they reach the lowest old order,
    // numbering starts above the highest instead. The third call shows that touching it, 501
    // against 501, is already enough.
    EXPECT_EQ(TDBEditor::ReKeyBase(501, 1000, 1499), 0);
    EXPECT_EQ(TDBEditor::ReKeyBase(501, 1, 800), 800);
    EXPECT_EQ(TDBEditor::ReKeyBase(501, 501, 900), 900);
}

// Catalogues of 500 rows renumbered after a move.
TEST_F(DbEditorTest, CataloguesAreRenumberedFromTheirBase)
{
    const struct {
        double lowest, highest;
        double expectFirst, expectLast;
    } cases[] = {{1000, 1499, 2, 501}, {1, 800, 802, 1301}};
    // The first catalogue has room below it and is renumbered 2 to 501. The second starts at 1, so
    // its base is 800 and the rows run from 800 + 2 to 800 + 501.
    int n = 0;
    for (const auto &c : cases) {
        std::vector<RepRow> rows;
        for (int i = 0; i < 500; ++i)
            rows.push_back({i == 499 ? c.highest : c.lowest + i, i + 1, i % 10 == 0 ? 1 : 2, 0, QStringLiteral("Row %1").arg(i)});
        const QString name = QStringLiteral("Big %1").arg(n);
        const QString big = makeCostDatabase(root, QStringLiteral("db.%1").arg(10 + n++), name, rows, {}, {});
        Table id(QDir(big).filePath(QStringLiteral("gmt.0")), QStringLiteral("ID.DB"));
        id.open();
        // Without the read-only mark the structure would be locked and the drag below refused.
        editRow(id, {{"ReadOnly", true}});
        id.close();
        // The database was made after the registry was set up, so it must scan again before the
        // name can be selected.
        registry->Rescan();
        ASSERT_TRUE(DBRegistry->Select(name, QStringLiteral("Prices")));
        LoadDatabase(false);
        EXPECT_EQ(CostDbOutline->Header()->LowestOrder, c.lowest);
        editor = std::make_unique<TDBEditor>();
        messages->pushAnswer(mrYes);
        // Outline index 12 is the row with i = 10, as indexes start at 2. Its Unique is 11, which
        // is then expected on the first row of the table.
        editor->Outline1DragDrop(12, 2); // the second heading before the first
        EXPECT_TRUE(editor->StructureChanged()) << messages->texts().join('|').toStdString();
        close();
        Table t(DBRegistry->GetDatabaseDir(), QStringLiteral("REPS.DB"));
        t.open();
        EXPECT_EQ(t.recordCount(), 500);
        t.first();
        EXPECT_EQ(t.fieldByName(QStringLiteral("Order"))->asFloat(), c.expectFirst);
        EXPECT_EQ(t.fieldByName(QStringLiteral("Unique"))->asInteger(), 11);
        t.last();
        EXPECT_EQ(t.fieldByName(QStringLiteral("Order"))->asFloat(), c.expectLast);
        t.close();
        ClearLoadedDb();
    }
}

TEST_F(DbEditorTest, AReKeyThatFailsPartWayLeavesEveryRowAsItWas)
{
    open();
    messages->pushAnswer(mrYes);
    editor->Outline1DragDrop(indexOf(QStringLiteral("Floors")), indexOf(QStringLiteral("Walls")));
    ASSERT_TRUE(editor->StructureChanged());
    // Taken after the drag but before closing: the move so far exists only in the outline, so
    // these are the old orders, levels and parents.
    const std::vector<Rep> before = reps();
    // Another row holds a key that the renumbering gives out half-way (8 rows: 8 down to 2).
    {
        Table stray(db, QStringLiteral("REPS.DB"));
        stray.open();
        // The row is added after loading, so the outline knows nothing of it. Its key 4 lies among
        // the new orders 2 to 9, and the renumbering collides after some rows have already been
        // changed. Those changes must be undone.
        appendRow(stray, {{"Order", 4.0}, {"Unique", 99}, {"Level", 1}, {"Name", QStringLiteral("Stray")}});
    }
    close();
    EXPECT_FALSE(messages->texts().isEmpty());
    std::vector<Rep> after = reps();
    ASSERT_EQ(after.size(), before.size() + 1);
    after.erase(after.begin()); // the stray row, first by its key
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].order, before[i].order) << i;
        EXPECT_EQ(after[i].unique, before[i].unique) << i;
        EXPECT_EQ(after[i].level, before[i].level) << i;
        EXPECT_EQ(after[i].parent, before[i].parent) << i;
    }
}

TEST_F(DbEditorTest, PublicationsAreKeptInPubsTxt)
{
    {
        QFile pubs(QDir(standardGmt).filePath(QStringLiteral("pubs.txt")));
        ASSERT_TRUE(pubs.open(QIODevice::WriteOnly));
        // One name per line with CR LF endings. The same form is expected when the list is written
        // back on closing, with the new name last.
        pubs.write("Book A\r\nBook B\r\n");
    }
    open();
    EXPECT_EQ(editor->Publications(), (QStringList{"Book A", "Book B"}));
    messages->pushInput(QStringLiteral("New Book"));
    editor->AddPubClick();
    EXPECT_EQ(messages->shown().back().caption, "Add Publication");
    close();
    QFile pubs(QDir(standardGmt).filePath(QStringLiteral("pubs.txt")));
    ASSERT_TRUE(pubs.open(QIODevice::ReadOnly));
    EXPECT_EQ(pubs.readAll(), QByteArray("Book A\r\nBook B\r\nNew Book\r\n"));
}

TEST_F(DbEditorTest, ADamagedPubsTxtIsRefusedAndLeftAsItIs)
{
    // The length is given because the text contains a NUL byte, where a plain C string would end.
    // It counts the literal's closing NUL too.
    const QByteArray damaged("Book A\0\x01\x02garbage", 17);
    {
        QFile pubs(QDir(standardGmt).filePath(QStringLiteral("pubs.txt")));
        ASSERT_TRUE(pubs.open(QIODevice::WriteOnly));
        pubs.write(damaged);
    }
    open();
    EXPECT_TRUE(editor->Publications().isEmpty());
    EXPECT_EQ(messages->texts(), QStringList{"The publication list pubs.txt is damaged and is left unchanged."});
    // Closing is when the list would be saved. An empty list must not replace the file that could
    // not be read.
    close();
    QFile pubs(QDir(standardGmt).filePath(QStringLiteral("pubs.txt")));
    ASSERT_TRUE(pubs.open(QIODevice::ReadOnly));
    EXPECT_EQ(pubs.readAll(), damaged);
}

TEST_F(DbEditorTest, ExpandAndCollapseGoALevelAtATime)
{
    open();
    const auto expanded = [&](const char *name) {
        return editor->Outline1->isExpanded(editor->OutlineModel()->IndexOf(indexOf(QLatin1String(name))));
    };
    // The outline opens with only the root expanded. Each click then opens or closes one level,
    // and the caption names the level.
    EXPECT_FALSE(expanded("Walls"));
    editor->ExpandClick();
    EXPECT_EQ(messages->waitCaption(), "Expanding Level 2...");
    EXPECT_TRUE(expanded("Walls"));
    EXPECT_FALSE(expanded("Drywall"));
    editor->ExpandClick();
    EXPECT_EQ(messages->waitCaption(), "Expanding Level 3...");
    EXPECT_TRUE(expanded("Drywall"));
    EXPECT_FALSE(editor->Outline1->isHidden());
    editor->CollapseClick();
    EXPECT_EQ(messages->waitCaption(), "Collapsing Level 3...");
    EXPECT_FALSE(expanded("Drywall"));
    EXPECT_TRUE(expanded("Walls"));
    editor->CollapseClick();
    // One click more than there are levels left to close. The root must stay expanded, or the
    // whole outline would disappear from view.
    editor->CollapseClick();
    EXPECT_FALSE(expanded("Walls"));
    EXPECT_TRUE(editor->Outline1->isExpanded(editor->OutlineModel()->IndexOf(1)));
}

TEST_F(DbEditorTest, SearchTitleAndCataloguePicture)
{
    open();
    // The search ignores case. A search without a hit keeps the current selection, so the title
    // below still goes to Five Eighths.
    messages->pushInput(QStringLiteral("five EIGHTHS"));
    editor->SearchClick();
    EXPECT_EQ(CostDbOutline->Text(editor->SelectedIndex()), "Five Eighths");
    messages->pushInput(QStringLiteral("nothing like it"));
    editor->SearchClick();
    EXPECT_EQ(CostDbOutline->Text(editor->SelectedIndex()), "Five Eighths");

    messages->pushInput(QStringLiteral("5/8 Board"));
    editor->ChangeTitleClick();
    // The title is kept in the table and in the loaded outline, and both have to change together.
    EXPECT_EQ(repField(4, "Title").toString(), "5/8 Board");
    EXPECT_EQ(CostDbOutline->Repair(editor->SelectedIndex())->Title, "5/8 Board");

    QString imagerTitle;
    // Runs in place of the modal dialog, which would otherwise wait for a user, and accepts it at
    // once.
    controls::SetModalRunner([&](QDialog &d) {
        imagerTitle = d.windowTitle();
        EXPECT_NE(d.findChild<TImager *>(), nullptr);
        return int(QDialog::Accepted);
    });
    editor->GSClick();
    EXPECT_EQ(imagerTitle, "Digital Imager");
    Table gspecs(db, QStringLiteral("GSPECS.DB"));
    gspecs.open();
    // The new picture entry is the last one in the table. Its description is the item's name, and
    // its number must appear both in the catalogue row and in the combo box.
    gspecs.last();
    const int id = gspecs.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    EXPECT_EQ(gspecs.fieldByName(QStringLiteral("Description"))->asString(), "Five Eighths");
    EXPECT_EQ(repField(4, "GSpecID").toInt(), id);
    EXPECT_EQ(editor->CBGSpec->currentData().toInt(), id);
}

// "Print Preview" posts what is being typed and then offers the listing of the database and
// GMT being edited.
TEST_F(DbEditorTest, PrintPreviewPostsTheTypedTextAndOffersTheListing)
{
    open();
    select(QStringLiteral("Drywall"));
    editor->ScopeButtonClick(2);
    // As typed: the text changed and not yet left.
    editor->MTSpec->setPlainText(QStringLiteral("Hang, tape and sand"));
    // Text set by program does not count as edited, so the flag is set to imitate typing.
    editor->MTSpec->document()->setModified(true);
    QString title, specWhenOffered;
    answerDialogs<TToolPrintDLG>(
        [&](TToolPrintDLG &d) {
            title = d.windowTitle();
            // The table is read while the dialog is open. This shows that the text was posted
            // before the offer, not when the dialog closed. Rejecting the dialog then ends it
            // without a listing.
            Table items(standardGmt, QStringLiteral("ITEMS.DB"));
            items.open();
            specWhenOffered = items.lookup(QStringLiteral("Unique;Scope"), {2, 2}, QStringLiteral("Tspec")).toString();
        },
        QDialog::Rejected);
    editor->SBPrint->click();
    EXPECT_EQ(title, "Database Printing Options");
    EXPECT_EQ(specWhenOffered, "Hang, tape and sand");
}

// ---- the contents replacement mapping hosted by the editor

// The editor's catalogue as a contents database with a replacement master: one product
// mapped to Paneling (Unique 5, level 2), one to Half Inch (Unique 3, level 3), one free.
class DbEditorReplacementTest : public DbEditorTest {
protected:
    QString masterDir;

    void makeDatabases() override
    {
        DbEditorTest::makeDatabases();
        shapeCostDatabase(db, QStringLiteral("CONTENTS"), {});
        // The last two numbers of a product are the Unique it is mapped to and that item's level.
        // Product p3 has none and is the free one.
        masterDir = makeReplacementMaster(db, {{1, QStringLiteral("Alpha Store")}}, {{1, QStringLiteral("Maker One")}},
                                          {{1, "p1", "Panels", "Oak panel", 1, 30, true, false, true, 5, 2},
                                           {1, "p2", "Boards", "Board", 1, 12, true, false, true, 3, 3},
                                           {1, "p3", "Boards", "Free board", 1, 8}});
    }
    void TearDown() override
    {
        // A chooser set by a test refers to that test's local variables, so it must not outlive
        // the test.
        SetReplaceChooser({});
        DbEditorTest::TearDown();
    }
    std::map<QString, QString> product(const QString &iunique) const
    {
        Table t(masterDir, QStringLiteral("creplace.db"));
        t.open();
        // An unknown product gives an empty map, and looking up a field in it then gives an empty
        // string.
        std::map<QString, QString> row;
        if (t.locate(QStringLiteral("sourcelink;iunique"), {1, iunique}))
            for (orv::db::Field *f : t.fieldList())
                row[f->fieldName()] = f->asString();
        return row;
    }
    int generated() const
    {
        Table t(db, QStringLiteral("replace.db"));
        t.open();
        return t.recordCount();
    }
};

TEST_F(DbEditorReplacementTest, ThePageIsShownForAContentsDatabaseWithAMasterOnly)
{
    const struct {
        const char *kind;
        bool master;
        bool shown;
    } cases[] = {{"BUILDING", true, false}, {"CONTENTS", true, true}, {"CONTENTS", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.master ? " with master" : " without master"));
        shapeCostDatabase(db, QLatin1String(c.kind), {});
        if (!c.master)
            QDir(masterDir).removeRecursively();
        registry->Rescan();
        open();
        EXPECT_EQ(editor->Replacement != nullptr, c.shown);
        EXPECT_EQ(editor->findChild<TReplacementPage *>(QStringLiteral("Replacement")) != nullptr, c.shown);
        EXPECT_EQ(editor->PageControl1->count(), c.shown ? 2 : 1);
        if (c.shown) {
            EXPECT_EQ(editor->PageControl1->tabText(1), "Replacement");
        }
        messages->pushAnswer(mrNo); // the regeneration question, when there is a master
        close();
        ClearLoadedDb();
        messages->clear();
    }
}

TEST_F(DbEditorReplacementTest, ARightClickOnTheOutlineOffersShowMappingsWhileTheStructureIsEditable)
{
    TReplaceRequest seen;
    SetReplaceChooser([&](QWidget *, const TReplaceRequest &request, TReplaceOffer &) {
        seen = request;
        return true;
    });
    for (const char *gmt : {"User GMT", "Standard"}) {
        SCOPED_TRACE(gmt);
        open(gmt);
        editor->show();
        editor->ExpandClick();
        editor->ExpandClick();
        const int halfInch = indexOf(QStringLiteral("Half Inch"));
        // Marks the item as mapped in the loaded outline only. REPS.DB gets the same value for a
        // mapped item when the replacements are regenerated.
        CostDbOutline->Repair(halfInch)->FloodID = 1;
        const QRect row = editor->Outline1->visualRect(editor->OutlineModel()->IndexOf(halfInch));
        ASSERT_TRUE(row.isValid());
        ASSERT_NE(editor->Replacement, nullptr);
        QTest::mousePress(editor->Outline1->viewport(), Qt::RightButton, {}, row.center());
        const bool editable = QLatin1String(gmt) == QLatin1String("Standard");
        // The menu follows the lock on the structure: it appears under "Standard" and stays hidden
        // under "User GMT", although both show the replacement page.
        EXPECT_EQ(editor->Replacement->OutlinePopup->isVisible(), editable);
        if (editable) {
            editor->Replacement->OutlinePopup->hide();
            // The action is triggered directly. The chooser hook records the request, which must
            // carry the clicked item's Unique 3 and the one product mapped to it.
            editor->Replacement->findChild<QAction *>(QStringLiteral("ShowMappings1"))->trigger();
            EXPECT_EQ(seen.unique, 3);
            EXPECT_EQ(seen.caption, "Mapped Items.");
            ASSERT_EQ(seen.offers.size(), 1u);
            EXPECT_EQ(seen.offers[0].itemname, "Board");
        }
        messages->pushAnswer(mrNo);
        close();
        ClearLoadedDb();
    }
}

TEST_F(DbEditorReplacementTest, ClosingCorrectsTheMovedMappingsThenRegenerates)
{
    open();
    // Paneling onto Half Inch: from level 2 to level 3.
    editor->Outline1DragDrop(indexOf(QStringLiteral("Paneling")), indexOf(QStringLiteral("Half Inch")));
    ASSERT_TRUE(editor->StructureChanged());
    messages->clear();
    messages->pushAnswer(mrYes);
    close();
    auto moved = product(QStringLiteral("p1"));
    // The mapping names its item in the field of the item's level. Moving Paneling from level 2 to
    // 3 therefore shifts its Unique 5 from KRTL2 to KRTL3 and clears the old field.
    EXPECT_EQ(moved["KRTLevel"], "3");
    EXPECT_EQ(moved["KRTL3"], "5");
    EXPECT_EQ(moved["KRTL2"], "0");
    EXPECT_EQ(product(QStringLiteral("p2"))["KRTL3"], "3");
    // The mappings are corrected before the question is asked, so the regeneration itself finds
    // none to correct. It generates two rows, for p1 and p2, as p3 is not mapped.
    EXPECT_EQ(messages->texts(), (QStringList{"Would You Like to Re-generate Replacement Database ?",
                                              "2 Replacement Items Generated... 0 items corrected."}));
    EXPECT_EQ(generated(), 2);
    EXPECT_EQ(repField(5, "FloodID").toInt(), 1);
}

TEST_F(DbEditorReplacementTest, MappingInThePageTellsThatTheRegenerationFollows)
{
    open();
    select(QStringLiteral("Wool"));
    editor->Replacement->CBHideConfirms->setChecked(true);
    editor->Replacement->RefreshClick();
    QTreeWidgetItem *free = nullptr;
    for (QTreeWidgetItemIterator it(editor->Replacement->ReplaceTree); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->text(0).contains(QStringLiteral("Free board")))
            free = *it;
    ASSERT_NE(free, nullptr);
    free->setSelected(true);
    editor->Replacement->MapItems1Click();
    EXPECT_TRUE(editor->Replacement->MappingsChanged());
    EXPECT_EQ(product(QStringLiteral("p3"))["KRTPrimary"], "8");
    messages->clear();
    close();
    ASSERT_FALSE(messages->texts().isEmpty());
    // After a change of mappings the regeneration is announced and carried out, so no answer is
    // queued here. With p3 mapped to Wool, three rows are generated.
    EXPECT_EQ(messages->texts()[0], "Replacement Database Needs to be Re-generated.");
    EXPECT_EQ(generated(), 3);
}

TEST_F(DbEditorReplacementTest, AReKeyThatFailsLeavesTheMappingsAlone)
{
    open();
    editor->Outline1DragDrop(indexOf(QStringLiteral("Paneling")), indexOf(QStringLiteral("Half Inch")));
    {
        Table stray(db, QStringLiteral("REPS.DB"));
        stray.open();
        // Key 4 is one of the new orders, so the renumbering fails and is undone, as in the test
        // of the plain editor.
        appendRow(stray, {{"Order", 4.0}, {"Unique", 99}, {"Level", 1}, {"Name", QStringLiteral("Stray")}});
    }
    messages->pushAnswer(mrNo);
    close();
    // Paneling is still on level 2 in the table, so its mapping must stay there too. Correcting it
    // after a failed renumbering would make the two disagree.
    EXPECT_EQ(product(QStringLiteral("p1"))["KRTLevel"], "2");
    EXPECT_EQ(product(QStringLiteral("p1"))["KRTL2"], "5");
}

} // namespace
} // namespace orv::test
