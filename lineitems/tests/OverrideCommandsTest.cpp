// The override screen's bar: the calculators, the split, the GMT and LMT saves, the
// item's written description and the spell checks.
#include "lineitems/tests/OverrideFixture.h"

#include "calculators/Mtarea.h"
#include "calculators/Mtcalc.h"
#include "calculators/Mtlandm.h"
#include "platform/db/MemTable.h"
#include "platform/spell/SpellChecker.h"
#include "platform/spell/SpellDialog.h"
#include "printing/Mtprtq.h"

#include "foundation/Formatting.h"
#include "platform/core/Errors.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>

namespace override_test {
namespace {

// Works the command buttons of the override screen on a single line item. A test adds a line,
// opens the screen on it, queues message answers or sets onDialog for a calculator, then calls the
// click handler directly. Results are read from the line being edited with value(), from the price
// table with gmt(), or from files in the claim and database folders. The line stays in edit state
// while the screen is open, so tests that reopen the screen destroy the form and cancel the edit
// first.
class OverrideCommandsTest : public OverrideTest {
protected:
    // Holds the ITEMS.DB price rows and the pubs.txt list, which some tests open directly.
    QString gmtDir() const { return QDir(dbDir).filePath(QStringLiteral("gmt.0")); }
    // The GMT price row of (unique, scope) as the screen left it.
    QVariant gmt(int unique, int scope, const char *field)
    {
        // The screen may have saved since this table was last read, so it is refreshed first. The
        // call leaves the cursor on the row it found.
        CostItemsTable->refresh();
        EXPECT_TRUE(CostItemsTable->locate("Unique;Scope", {unique, scope}));
        return CostItemsTable->fieldByName(field)->value();
    }
    // Claim tables are copied from the Empty folder, so a command that needs a new table fails
    // until its template has been made here.
    void makeEmptyTemplate(const char *table)
    {
        const QString empty = root.file("Empty");
        QDir().mkpath(empty);
        orv::db::Table t(empty, table);
        MakeClaimTable(t, true);
    }
    // Counts by OrigUnique because split rows get new Unique numbers and keep the catalogue item's
    // number in that field.
    int kitchenLines(int unique)
    {
        return count("Repairs.db", QStringLiteral("Area = %1 and OrigUnique = %2").arg(kKitchen).arg(unique));
    }
};

TEST_F(OverrideCommandsTest, AreaCalculatorGivesItsWasteOnlyToReplacingScopes)
{
    // The area calculator keeps its measures in a temporary copy of this table.
    makeEmptyTemplate("Diags.db");
    areas->edit();
    // For a roof area the calculator is expected to open with its check box ticked and locked,
    // which each case below verifies.
    areas->fieldByName("IsRoof")->setValue(true);
    areas->post();
    struct Case {
        int uom, scope;
        double m1, m2;
        // raw and waste are expected on the line, and calculatorWaste is what the form keeps. They
        // differ for scope 1, where the calculator's 10 percent is kept but not applied.
        double raw, waste, calculatorWaste;
    } cases[] = {
        {3, 2, 10, 20, 200, 10, 10}, // the line's waste comes back from the calculator
        {3, 1, 10, 20, 200, 0, 10},  // scope 1 keeps no waste
        {6, 2, 10, 20, 2, 10, 10},   // squares: rounded squares over squares
        {6, 2, 0, 0, 0, 0, 0},       // no squares: no waste
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uom * 10 + c.scope);
        addLine(kDrywall, c.scope, {{"UOMCode", c.uom}});
        open(kDrywall, c.scope);
        // Starts false, so the check after the click also fails if the calculator never opened.
        bool squaresSet = false;
        onDialog = [&](QDialog &d) {
            auto *calc = qobject_cast<TForm_MTArea *>(&d);
            if (!calc)
                return int(orv::mrCancel);
            // The handler runs in place of the modal loop, so the show step has to be called
            // before the controls are looked at.
            calc->FormShow();
            squaresSet = calc->DBCheckBox1->isChecked() && !calc->DBCheckBox1->isEnabled();
            // Zero measures stand for a user who enters nothing and just presses Done.
            if (c.m1 > 0) {
                calc->Scratch()->edit();
                calc->Scratch()->fieldByName("M1")->setValue(c.m1);
                calc->Scratch()->fieldByName("M2")->setValue(c.m2);
                calc->BAClick(true);
            }
            // Done has to run before OK is returned, as it hands the calculator's figures over.
            calc->SB_DoneClick();
            return int(orv::mrOk);
        };
        form->SBUOMClick();
        EXPECT_TRUE(squaresSet);
        EXPECT_NEAR(value("RawUnits"), c.raw, 1e-9);
        EXPECT_NEAR(value("Waste"), c.waste, 1e-9);
        EXPECT_NEAR(form->CalculatorWaste, c.calculatorWaste, 1e-9);
        // 200 square feet with 10 percent waste give 220.0, and 200.0 for scope 1. In squares the
        // same area is 2, which gives 2.2.
        EXPECT_NEAR(value("Quantity"), RoundPlaces(c.raw * (1 + c.waste / 100), 1), 1e-9);
        // The calculator's temporary table must be gone from the claim folder once the click
        // returns.
        EXPECT_TRUE(QDir(claimDir).entryList({QStringLiteral("TmpDiags.*")}, QDir::Files).isEmpty());
        // Three cases use drywall with scope 2 in the same area, so each line is removed before
        // the next is added. The form goes first, while the record it is bound to still exists.
        form.reset();
        repairs->cancel();
        repairs->deleteRecord();
    }
}

TEST_F(OverrideCommandsTest, UnitCostCalculatorOfACustomItemStartsFromNothing)
{
    // A custom item that is not linked to the database has no price row, so the calculator must
    // open with zeros and not with catalogue costs.
    addLine(100001, 10, {{"LinkedToDatabase", false}});
    open(100001, 10);
    QStringList seen;
    onDialog = [&](QDialog &d) {
        auto *calc = qobject_cast<TForm_MTLandM *>(&d);
        if (!calc)
            return int(orv::mrCancel);
        seen << calc->tnedit3->text() << calc->tnedit4->text() << calc->tnedit8->text() << calc->tnedit14->text()
             << calc->Label28->text() << calc->Label39->text();
        calc->tnedit8->setText(QStringLiteral("5"));
        // Text set from code needs this call before OK, or the old zero would come back.
        calc->Recalculate();
        return int(orv::mrOk);
    };
    form->SBUnitCostClick();
    // The first four are the empty cost inputs, the last two the line's quantity and unit.
    EXPECT_EQ(seen, (QStringList{"0.0", "0.0", "0.0", "0.0", "10.0000", "EA"}));
    EXPECT_DOUBLE_EQ(value("UCMaterial"), 0.5); // 5 for the 10 units
    EXPECT_DOUBLE_EQ(value("UCLabor"), 0);
    // The calculator's global pointer must be cleared again when the click returns.
    EXPECT_EQ(Form_MTLandM, nullptr);

    // Without a quantity the user may abort.
    setValue("Quantity", 0.0);
    // Emptied so that the check below proves the calculator did not open after the abort.
    seen.clear();
    messages->pushAnswer(orv::mrAbort);
    form->SBUnitCostClick();
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(messages->texts().last().startsWith(QStringLiteral("There is no QUANTITY entered.\nNo Data to haggle over.")));
}

TEST_F(OverrideCommandsTest, SplitMakesSingleItemsOrNothing)
{
    // The split belongs to contents estimates, so the estimate is changed before the screen opens.
    // The next assertion stops the test if the button is hidden.
    makeContents();
    addLine(kLamp, 2, {{"RawUnits", 3.0}, {"Waste", 0.0}, {"Quantity", 3.0}, {"MQuantity", 1.0}});
    open(kLamp, 2);
    ASSERT_FALSE(form->SBSplit->isHidden());
    // Refused quantities.
    for (double q : {2.5, 1.0}) {
        // 2.5 is not a whole number of items, and 1 leaves nothing to divide. Each is refused with
        // its own message, so the last text belongs to 1 and the one before it to 2.5.
        setValue("Quantity", q);
        form->SBSplitClick();
        EXPECT_EQ(kitchenLines(kLamp), 1);
    }
    EXPECT_TRUE(messages->texts().last().startsWith(QStringLiteral("You cannot split")));
    EXPECT_TRUE(messages->texts()[messages->texts().size() - 2].startsWith(QStringLiteral("You can only split")));
    setValue("Quantity", 3.0);

    // A failure part-way leaves the estimate as it was: the second number is taken.
    addLine(200002, 2, {{"OrigUnique", 999}});
    // Adding the blocking row moved away from the lamp, so the cursor goes back and the record is
    // put in edit state again before the split.
    position(kLamp, 2);
    repairs->edit();
    messages->pushAnswer(orv::mrYes);
    orv::Quietly([&] { form->SBSplitClick(); });
    EXPECT_EQ(kitchenLines(kLamp), 1);
    // Just the lamp and the blocking row may remain. A third row would be a piece of the split
    // that was not undone.
    EXPECT_EQ(count("Repairs.db", QStringLiteral("Area = %1").arg(kKitchen)), 2);
    ASSERT_TRUE(repairs->locate("Unique;Area;Scope", {kLamp, kKitchen, 2}));
    EXPECT_DOUBLE_EQ(value("Quantity"), 3);
    // The item's use count is kept in memory apart from the table, so it has to be restored as
    // well.
    EXPECT_EQ(form->DbItem->Usage[2], 1);

    // Without the obstacle: three rows of one item each, all standing for the lamp.
    {
        // Uses its own handle inside a block, so it is closed before repairs is refreshed to see
        // the deletion.
        auto t = openClaimTable("Repairs.db");
        ASSERT_TRUE(t->locate("Unique;Area;Scope", {200002, kKitchen, 2}));
        t->deleteRecord();
    }
    repairs->refresh();
    ASSERT_TRUE(repairs->locate("Unique;Area;Scope", {kLamp, kKitchen, 2}));
    repairs->edit();
    messages->pushAnswer(orv::mrYes);
    form->SBSplitClick();
    EXPECT_EQ(messages->texts().last(), QStringLiteral("This contents item has been split into 3 individual items."));
    auto t = openClaimTable("Repairs.db");
    t->setFilter(QStringLiteral("Area = %1").arg(kKitchen));
    t->setFiltered(true);
    QStringList rows;
    for (t->first(); !t->eof(); t->next()) {
        // Numbers above 200000 mark split rows. The lamp's own number no longer appears as Unique,
        // not even on the row that was split.
        EXPECT_GT(t->fieldByName("Unique")->asInteger(), 200000);
        EXPECT_EQ(t->fieldByName("OrigUnique")->asInteger(), kLamp);
        EXPECT_DOUBLE_EQ(t->fieldByName("Quantity")->asFloat(), 1);
        // The original MQuantity of 1 is not copied into the single items.
        EXPECT_DOUBLE_EQ(t->fieldByName("MQuantity")->asFloat(), 0);
        rows << t->fieldByName("Unique")->asString();
    }
    EXPECT_EQ(rows.size(), 3);
    EXPECT_EQ(form->DbItem->Usage[2], 3);
    // The screen can go on working after the split: it stands on one of the new rows, already in
    // edit state.
    EXPECT_EQ(repairs->state(), orv::db::DataSetState::Edit);
    EXPECT_GT(repairs->fieldByName("Unique")->asInteger(), 200000);
}

TEST_F(OverrideCommandsTest, GmtSaveFixedAndNotFixed)
{
    // Factors are percentages, so 200 doubles a price and 50 halves it.
    setEstimate({{"LFMaterial", 200.0}, {"LFEquipment", 50.0}, {"LFLabor", 200.0}});
    struct Case {
        bool fixed;
        // What the price row should hold. Labor is stored as hours per unit, so the crew's rate
        // has to be divided out.
        double material, equipment, umh;
    } cases[] = {
        {true, 6, 2, 0.2},   // labor 8 at the crew's 40 an hour
        {false, 3, 4, 0.1},  // unfactored: 6 / 2, 2 / 0.5, 8 / 40 / 2
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixed);
        addLine(kDrywall, 2, {{"UCMaterial", 6.0}, {"UCEquipment", 2.0}, {"UCLabor", 8.0}, {"Source", "Book A"},
                              {"Make", "Acme"}, {"Trade", 4}, {"SubTrade", 1}, {"Waste", 15.0},
                              {"Recoverable", false}});
        open(kDrywall, 2);
        messages->clear();
        messages->pushAnswer(orv::mrYes);
        // The first answer confirms the save, the second chooses fixed prices. Fixed ones are
        // stored as they stand, the others with the location factors taken out.
        messages->pushAnswer(c.fixed ? orv::mrYes : orv::mrNo);
        form->SBGMTClick();
        EXPECT_EQ(messages->texts().last(), QStringLiteral("The New Information Saved Will Be Used From Now On.\n"
                                                           "If This Item ALREADY Exists Elsewhere In This Estimate,\n"
                                                           "You Must Use Global Update To Correct Them If Desired."));
        EXPECT_DOUBLE_EQ(gmt(kDrywall, 2, "Material").toDouble(), c.material);
        EXPECT_DOUBLE_EQ(gmt(kDrywall, 2, "Equipment").toDouble(), c.equipment);
        EXPECT_NEAR(gmt(kDrywall, 2, "UMH").toDouble(), c.umh, 1e-9);
        EXPECT_EQ(gmt(kDrywall, 2, "FixMaterial").toBool(), c.fixed);
        EXPECT_EQ(gmt(kDrywall, 2, "FixLabor").toBool(), c.fixed);
        EXPECT_EQ(gmt(kDrywall, 2, "Book").toString(), QStringLiteral("Book A"));
        EXPECT_EQ(gmt(kDrywall, 2, "Trade").toInt(), 4);
        // The line holds a percentage and the price row a fraction: 15 becomes 0.15.
        EXPECT_DOUBLE_EQ(gmt(kDrywall, 2, "Waste").toDouble(), 0.15);
        EXPECT_EQ(gmt(kDrywall, 2, "Options").toInt(), 0);
        // The line's own copy of the database values is updated too, without reopening the screen.
        // Labor gives 8 in both cases, since 0.1 hours * 40 * 2 is also 8.
        EXPECT_DOUBLE_EQ(value("DBUCMaterial"), c.material);
        EXPECT_DOUBLE_EQ(value("DBUCLabor"), 8);
        EXPECT_EQ(repairs->fieldByName("DBTrade")->asInteger(), 4);
        EXPECT_FALSE(red(form->LTrade));
        form.reset();
        repairs->cancel();
        // The next case adds the same item and scope again, so this line has to go first.
        repairs->deleteRecord();
    }
    // The publication is listed once.
    QFile pubs(QDir(gmtDir()).filePath("pubs.txt"));
    // Both cases saved under "Book A", yet the file must hold that name a single time.
    ASSERT_TRUE(pubs.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(pubs.readAll()), QStringLiteral("Book A\n"));
}

TEST_F(OverrideCommandsTest, GmtSaveRefusalsAndSplitRows)
{
    // A split row saves into its database item's price row.
    addLine(200001, 2, {{"OrigUnique", kDrywall}, {"UCMaterial", 7.0}});
    open(200001, 2);
    messages->pushAnswer(orv::mrYes);
    messages->pushAnswer(orv::mrYes);
    form->SBGMTClick();
    // Read under the drywall's number: the split row's 200001 has no price row of its own.
    EXPECT_DOUBLE_EQ(gmt(kDrywall, 2, "Material").toDouble(), 7);
    form.reset();
    repairs->cancel();

    // A zero factor refuses the unfixed save and writes nothing.
    setEstimate({{"LFEquipment", 0.0}});
    open(200001, 2);
    setValue("UCMaterial", 9.0);
    messages->pushAnswer(orv::mrYes);
    messages->pushAnswer(orv::mrNo);
    form->SBGMTClick();
    EXPECT_TRUE(messages->texts().last().contains(QStringLiteral("location factor is not above 0")));
    EXPECT_DOUBLE_EQ(gmt(kDrywall, 2, "Material").toDouble(), 7);
    form.reset();
    repairs->cancel();

    // A standard GMT is never changed.
    DBRegistry->SelectedGMT->ReadOnly = true;
    // The table is made read-only before the screen opens, so the button can be disabled from the
    // start.
    open(200001, 2);
    EXPECT_FALSE(DBRegistry->IsGMTWritable());
    EXPECT_FALSE(form->SBGMT->isEnabled());
    messages->pushAnswer(orv::mrYes);
    // Called directly although the button is disabled, which shows that the handler refuses by
    // itself.
    form->SBGMTClick();
    EXPECT_EQ(messages->texts().last(), QStringLiteral("You Cannot Change A Standard Global Mod Table"));
}

TEST_F(OverrideCommandsTest, LmtSaveMakesTheClaimsTable)
{
    addLine(kDrywall, 2, {{"UCMaterial", 4.0}, {"Notes", "kept"}});
    open(kDrywall, 2);
    messages->pushAnswer(orv::mrYes);
    // No template exists yet, so the first save fails with a message and must not leave an LMT.DB
    // behind.
    form->SBLMTClick();
    EXPECT_TRUE(messages->texts().last().startsWith(QStringLiteral("Can't Make LMT File, Please Call ")));
    EXPECT_FALSE(orv::db::tableExists(claimDir, "LMT.DB"));

    // With the template in place the same save works on the same open screen.
    makeEmptyTemplate("Repairs.db");
    messages->pushAnswer(orv::mrYes);
    form->SBLMTClick();
    EXPECT_TRUE(messages->texts().last().startsWith(QStringLiteral("The New Information Saved")));
    EXPECT_EQ(repairs->state(), orv::db::DataSetState::Edit);
    auto lmt = openClaimTable("LMT.DB");
    // Saved under area 0, not under the kitchen the line came from, so the row applies to the
    // claim as a whole.
    ASSERT_TRUE(lmt->locate("Unique;Area;Scope", {kDrywall, 0, 2}));
    EXPECT_DOUBLE_EQ(lmt->fieldByName("UCMaterial")->asFloat(), 4);
    EXPECT_EQ(lmt->fieldByName("Notes")->asString(), QStringLiteral("kept"));
}

TEST_F(OverrideCommandsTest, TheWrittenDescriptionGoesIntoTheNotesOnOneLine)
{
    {
        // Written through a separate handle that closes with the block, after which CostItemsTable
        // is refreshed to see the text.
        orv::db::Table items(gmtDir(), "ITEMS.DB");
        items.open();
        ASSERT_TRUE(items.locate("Unique;Scope", {kLamp, 2}));
        items.edit();
        items.fieldByName("Tspec")->setValue(QStringLiteral("  Brass lamp\n   with shade  "));
        items.fieldByName("Book")->setValue(QStringLiteral("CAT1"));
        items.fieldByName("Make")->setValue(QStringLiteral("Lumo"));
        items.post();
    }
    CostItemsTable->refresh();
    makeContents();
    // The lamp's number is only in OrigUnique, so the description must be looked up through that
    // field.
    addLine(200001, 2, {{"OrigUnique", kLamp}, {"Notes", "old"}});
    open(200001, 2);
    form->SBSpecClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("  Brass lamp\n   with shade  "));
    // The clipboard keeps the raw text, but the notes get it on one line: the leading spaces go,
    // and the break with its indent becomes one space. The two trailing spaces stay and separate
    // it from the old note.
    EXPECT_EQ(repairs->fieldByName("Notes")->asString(), QStringLiteral("Brass lamp with shade  old"));
    EXPECT_FALSE(repairs->fieldByName("Notes")->asString().contains(QLatin1Char('\n')));
    EXPECT_EQ(repairs->fieldByName("Make")->asString(), QStringLiteral("Lumo"));
    EXPECT_EQ(form->ENotes->textCursor().position(), 0);
}

TEST_F(OverrideCommandsTest, SpellCheckLearnsAWordIntoTheUsersList)
{
    // Stops here when no dictionary is found, because the checks below depend on the ordinary
    // words being known.
    ASSERT_FALSE(orv::spell::InstalledDictionary(QStringLiteral("ENGLISH")).isEmpty())
        << "the English dictionary is not installed: scripts/install-deps.sh installs it";
    QDir().mkpath(root.file("editor"));
    addLine(kDrywall, 2, {{"Notes", "The qwertzy wall"}});
    open(kDrywall, 2);
    QStringList unknown;
    // Replaces the spell dialog with a function that answers "add word". It refers to a local
    // list, so the earlier runner is put back before the test ends.
    auto previous = orv::spell::SetSpellDialogRunner([&](orv::spell::TSpellDialog &dialog) {
        unknown << dialog.NotFoundWord->text();
        return int(orv::spell::TSpellDialog::AddWord);
    });
    form->SBSpellNotesClick();
    orv::spell::SetSpellDialogRunner(previous);
    // A single entry shows that the other words were known and that the added word was not asked
    // about twice.
    EXPECT_EQ(unknown, QStringList{"qwertzy"});
    QFile list(root.file("editor/USERDCT.TXT"));
    // The word must have reached the user's file on disk, not just the checker's memory.
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(list.readAll()).contains(QStringLiteral("qwertzy")));
}

} // namespace
} // namespace override_test
