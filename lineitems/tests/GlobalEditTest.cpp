// The global line item edit and its two dialogs over a claim with a group and two areas.
#include "lineitems/GlobalEdit.h"

#include "lineitems/GlobalEditDialogs.h"
#include "lineitems/tests/LineItemsFixture.h"

#include "appcore/Edition.h"
#include "appcore/tests/TestEdition.h"
#include "controls/VZStGrid.h"
#include "estimate/tests/EstimateTestTables.h"
#include "foundation/ClaimFiles.h"
#include "foundation/Formatting.h"
#include "foundation/ProductHooks.h"
#include "calculators/Mtlandm.h"
#include "printing/Mtprtq.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

using namespace lineitems_test;

// Opens the global edit screen for one catalogue item and scope, works its buttons and reads the
// claim's Repairs table back to see which areas changed. SetUp installs a modal runner that
// answers dialogs from the fixture's fields, while message boxes take their answers from a queue,
// so both must be filled before the click that needs them. The screen keeps its own template row
// in a work table, which work() reads; countIn and valueIn read the stored line items instead.
// Later tests build the two dialogs directly, without the runner.
class GlobalEditTest : public LineItemsClaim {
protected:
    // What the options dialog is to answer: the boxes to set (by object name) and OK.
    QStringList optionBoxes;
    // When false the boxes are still set before Cancel is returned, so a test can tell whether a
    // cancelled choice was applied.
    bool optionsOk = true;
    QStringList optionsShown; // "label|box=0/1|..." as the dialog was offered
    // Returned for the recoverable status dialog without touching its controls: mrYes for
    // recoverable, mrNo for non-recoverable, mrAbort for cancelled.
    int depAnswer = orv::mrYes;
    std::function<int(QDialog &)> onOther; // any other dialog: cancelled when unset

    void SetUp() override
    {
        // The base fixture runs first because it builds the claim, the cost database and the root
        // folder used below.
        LineItemsClaim::SetUp();
        // The empty claim template that the work table is copied from.
        const QString empty = root.file("Empty");
        QDir().mkpath(empty);
        orv::db::Table repairsTemplate(empty, "Repairs.db");
        MakeClaimTable(repairsTemplate, true);
        // The dialog's dynamic type picks the answer. The lambda captures this, so it reads the
        // fields at the moment a dialog opens and a test can change them between clicks.
        orv::controls::SetModalRunner([this](QDialog &d) {
            if (auto *o = dynamic_cast<TFormGOpts *>(&d)) {
                QString shown = o->Label1->text();
                for (QCheckBox *b : o->findChildren<QCheckBox *>())
                    shown += QLatin1Char('|') + b->objectName() + QLatin1Char('=') +
                             QString::number(b->isChecked()) + (b->isEnabled() ? "" : "d");
                // Recorded before any box is touched, so it holds what the screen itself
                // preselected. A trailing "d" marks a disabled box, as in "cbnotes=1d".
                optionsShown << shown;
                // Each enabled box that is missing from optionBoxes is cleared, even if the screen
                // had ticked it, so a test must name all the boxes it wants. Disabled boxes keep
                // their state.
                for (QCheckBox *b : o->findChildren<QCheckBox *>())
                    if (b->isEnabled())
                        b->setChecked(optionBoxes.contains(b->objectName()));
                return int(optionsOk ? orv::mrOk : orv::mrCancel);
            }
            if (dynamic_cast<TRCDepForm *>(&d))
                return depAnswer;
            return onOther ? onOther(d) : int(orv::mrCancel);
        });
    }
    void TearDown() override
    {
        repairs->close();
        // The edition is a global that the contractor test changes, so it is put back here for the
        // tests that follow.
        TestEdition = Edition::Adjuster;
        LineItemsClaim::TearDown();
    }
    // Gives null when the screen cannot be created, as with a missing template. The caller owns
    // the screen, and destroying it also removes its work table.
    std::unique_ptr<TGlobalEdit> edit(int unique, int scope)
    {
        TDBRepair *item = node(unique);
        repairs->close(); // the sheet's line items, with the rows the test added
        repairs->open();
        std::unique_ptr<TGlobalEdit> e(TGlobalEdit::CreateForItem(nullptr, item, scope, item->TreeIndex));
        return e;
    }
    // The line items of the item in an area: (scope, quantity) pairs.
    int countIn(int area, int unique, int scope)
    {
        // Opens the table afresh instead of using the shared repairs cursor, which stays where it
        // is. The result is the number of rows matching all three keys: 0 means absent, 2 would
        // mean a duplicate.
        orv::db::Table t(claimDir, "Repairs.db");
        t.open();
        int n = 0;
        for (t.first(); !t.eof(); t.next())
            n += t.fieldByName("Area")->asInteger() == area && t.fieldByName("Unique")->asInteger() == unique &&
                 t.fieldByName("Scope")->asInteger() == scope;
        return n;
    }
    // An absent row gives an invalid QVariant, which converts to 0, false or an empty string. Use
    // countIn as well where one of those is the expected value.
    QVariant valueIn(int area, int unique, int scope, const char *field)
    {
        orv::db::Table t(claimDir, "Repairs.db");
        t.open();
        if (!t.locate("Unique;Area;Scope", {unique, area, scope}))
            return QVariant();
        return t.fieldByName(QLatin1String(field))->value();
    }
    // Starts from ClearAll because the screen opens with areas already selected. Rows are matched
    // through AreaIdOfRow, since a row number is not an area id: Kitchen is row 1 but id 11.
    static void selectOnly(TGlobalEdit &e, std::initializer_list<int> areaIds)
    {
        e.ClearAll->click();
        for (int r = 0; r < e.AreaList->count(); ++r)
            for (int id : areaIds)
                if (e.AreaIdOfRow(r) == id)
                    e.AreaList->item(r)->setSelected(true);
    }
    // Reads the screen's template row, not a line item of the claim.
    double work(TGlobalEdit &e, const char *field) { return e.Work()->fieldByName(QLatin1String(field))->asFloat(); }
};

// Takes the expected quantity from the area table itself, rounded to three places, so it follows
// the fixture's measures. It leaves the areas cursor on the given area.
double areaQuantityOf(TAreaTable *areas, int id, int uom, double walls, double height)
{
    EXPECT_TRUE(areas->locate("UniqueTransaction", {id}));
    return RoundPlaces(areas->GetQuantity(uom, walls, height), 3);
}

// ---- the template row

struct TemplateCase {
    // Becomes part of the generated test name, so it must be unique and hold just letters, digits
    // or underscores.
    const char *name;
    int unique, scope;
    const char *uom;
    // The one quantity is expected in all four quantity fields. Waste is a percentage here, 10 for
    // the 0.10 kept in the cost database.
    double quantity, material, labor, waste;
    // These differ when the scope has no price row: the template falls back to trade 1 while the
    // database's trade stays 0.
    int trade, dbTrade;
};

class GlobalEditTemplate : public GlobalEditTest, public ::testing::WithParamInterface<TemplateCase> {};

// Traces the price row into the template. For drywall scope 2 the labor is 0.02 hours at the
// crew's 40 an hour, which makes 0.80 a unit.
TEST_P(GlobalEditTemplate, TheTemplateRowComesFromTheCostDatabase)
{
    const TemplateCase &c = GetParam();
    auto e = edit(c.unique, c.scope);
    ASSERT_TRUE(e);
    orv::db::Table *w = e->Work();
    EXPECT_EQ(w->fieldByName("Unique")->asInteger(), c.unique);
    // Area 0 marks the row as a template that belongs to no area.
    EXPECT_EQ(w->fieldByName("Area")->asInteger(), 0);
    EXPECT_EQ(w->fieldByName("Scope")->asInteger(), c.scope);
    EXPECT_EQ(w->fieldByName("UOM")->asString(), QLatin1String(c.uom));
    for (const char *f : {"RawUnits", "DBRawUnits", "DBQuantity", "Quantity"})
        EXPECT_EQ(w->fieldByName(f)->asFloat(), c.quantity) << f;
    EXPECT_DOUBLE_EQ(w->fieldByName("UCMaterial")->asFloat(), c.material);
    EXPECT_DOUBLE_EQ(w->fieldByName("UCLabor")->asFloat(), c.labor);
    EXPECT_DOUBLE_EQ(w->fieldByName("Waste")->asFloat(), c.waste);
    EXPECT_EQ(w->fieldByName("Trade")->asInteger(), c.trade);
    EXPECT_EQ(w->fieldByName("DBTrade")->asInteger(), c.dbTrade);
    EXPECT_EQ(w->fieldByName("Walls")->asFloat(), 100.0);
    EXPECT_TRUE(w->fieldByName("LinkedToDatabase")->asBoolean());
    EXPECT_TRUE(w->fieldByName("PrintNotes")->asBoolean());
    EXPECT_FALSE(w->fieldByName("PrintLM")->asBoolean());
    EXPECT_EQ(w->fieldByName("Estimate")->asInteger(), 1);
    QString caption;
    // The expected name comes from the same caption function the catalogue uses, so the row and
    // the description box must both agree with it.
    GetScopeItemCaption(node(c.unique), c.scope, node(c.unique)->TreeIndex, caption);
    EXPECT_EQ(w->fieldByName("Name")->asString(), caption);
    EXPECT_EQ(e->EDescription->toPlainText(), caption);
    EXPECT_TRUE(orv::db::tableExists(claimDir, "greps.db"));
    // Destroying the screen must delete its work table, so that no greps.db stays behind in the
    // claim folder.
    e.reset();
    EXPECT_FALSE(orv::db::tableExists(claimDir, "greps.db"));
}

// Scope 2 is an ordinary priced scope. Scope 8 switches the unit to MC with a quantity of 1,
// although drywall is measured in SF. Scope 10 has no price row, so it keeps SF and gets zero
// costs.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlobalEditTemplate,
    ::testing::Values(TemplateCase{"Replace", kDrywall, 2, "SF", 0, 1.00, 0.80, 10, 3, 3},
                      TemplateCase{"MinimumCharge", kDrywall, 8, "MC", 1, 50.00, 0, 0, 1, 1},
                      TemplateCase{"NoPricedScope", kDrywall, 10, "SF", 0, 0, 0, 0, 1, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GlobalEditTest, TheClaimsLocalModificationWins)
{
    // LMT.DB is made as an empty copy of the claim's line item table, so the local row has the
    // same fields as a line item.
    ASSERT_TRUE(MakeTempEmptyCopy(claimDir, "repairs", "LMT"));
    orv::db::Table lmt(claimDir, "LMT.DB");
    lmt.open();
    // Local modifications are stored under area 0, which is how the screen finds them by item and
    // scope.
    appendRow(lmt, {{"Unique", kDrywall}, {"Area", 0}, {"Scope", 2}, {"Name", "Our drywall"}, {"UCMaterial", 2.5},
                    {"Notes", "Local"}, {"Trade", 4}});
    lmt.close();
    auto e = edit(kDrywall, 2);
    EXPECT_EQ(e->Work()->fieldByName("Name")->asString(), "Our drywall");
    EXPECT_EQ(work(*e, "UCMaterial"), 2.5);
    EXPECT_EQ(e->Work()->fieldByName("Notes")->asString(), "Local");
    EXPECT_EQ(e->Work()->fieldByName("Trade")->asInteger(), 4);
    EXPECT_EQ(work(*e, "UCEquipment"), 0.0); // the local row's, blank as it is
    EXPECT_EQ(work(*e, "Waste"), 10.0);      // not among the local values: the database's
}

TEST_F(GlobalEditTest, AMissingTemplateSaysItCannotMakeTheWorkFile)
{
    // Removes the template SetUp made, so the copy for the work table fails and the factory gives
    // null instead of a half-built screen.
    orv::db::deleteTable(root.file("Empty"), "Repairs.db");
    EXPECT_FALSE(edit(kDrywall, 2));
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_TRUE(messages->texts().last().startsWith("Can't Make Temporary File, Please Call "));
}

// ---- add, delete, update

TEST_F(GlobalEditTest, AddAsksOncePerAreaHoldingTheItemAndAppendsToTheOthers)
{
    // Only Kitchen holds the item, so one Add run meets both cases: a question for Kitchen and a
    // new row for Bath.
    addItem(kKitchen, {{"Unique", kDrywall}, {"Scope", 2}, {"Quantity", 5.0}, {"Notes", "old"}});
    auto e = edit(kDrywall, 2);
    // List rows follow the area tree: row 0 is Floor 1, row 1 Kitchen and row 2 Bath.
    EXPECT_TRUE(e->RowHoldsItem(1));
    EXPECT_TRUE(e->AddBtn->isEnabled());
    messages->pushAnswer(orv::mrNo); // Kitchen: leave it
    e->AddBtn->click();
    ASSERT_EQ(optionsShown.size(), 1);
    EXPECT_TRUE(optionsShown[0].startsWith("Global Add Option Automatically Includes All Line Item Components"));
    // Add takes every component, so its boxes are offered ticked and locked, and the runner cannot
    // clear them.
    EXPECT_TRUE(optionsShown[0].contains("cbnotes=1d"));
    EXPECT_TRUE(optionsShown[0].contains("CBappend=1d"));
    EXPECT_TRUE(messages->texts().contains("Item Found In Kitchen, Update This Item"));
    EXPECT_EQ(messages->texts().count("Item Found In Kitchen, Update This Item"), 1);
    EXPECT_EQ(countIn(kKitchen, kDrywall, 2), 1);
    // The refused area keeps its own quantity, not a recalculated one.
    EXPECT_EQ(valueIn(kKitchen, kDrywall, 2, "Quantity").toDouble(), 5.0);
    EXPECT_EQ(countIn(kBath, kDrywall, 2), 1);
    EXPECT_EQ(countIn(kFloor, kDrywall, 2), 0); // groups are skipped
    // Bath: 200 wall square feet at 100 % and the area's height, plus 10 % waste.
    EXPECT_EQ(valueIn(kBath, kDrywall, 2, "RawUnits").toDouble(), areaQuantityOf(areas.get(), kBath, 3, 100, 8));
    EXPECT_EQ(valueIn(kBath, kDrywall, 2, "Height").toDouble(), 8.0);
    // With 200 square feet this is 200 * 1.1 = 220.0, rounded to one decimal. Waste goes into
    // Quantity while RawUnits stays without it.
    EXPECT_EQ(valueIn(kBath, kDrywall, 2, "Quantity").toDouble(),
              RoundPlaces(areaQuantityOf(areas.get(), kBath, 3, 100, 8) * 1.1, 1));
    EXPECT_GT(valueIn(kBath, kDrywall, 2, "RCV").toDouble(), 0);
    EXPECT_EQ(valueIn(kBath, kDrywall, 2, "OrderPicked").toDouble(), 5.0);
    // The recap shows the change and the list marks the areas holding the item.
    EXPECT_EQ(e->SGRecap->GetCell(1, 1), "0.00");
    // Cells are read as column, then row. In this layout row 1 is the total before the run and row
    // 2 the total after it.
    EXPECT_NE(e->SGRecap->GetCell(1, 2), "0.00");
    EXPECT_EQ(e->AreaList->item(2)->text(), "* Bath *");
    EXPECT_TRUE(e->AreaList->item(2)->font().bold());

    // Yes updates the copy there with every component.
    messages->pushAnswer(orv::mrYes);
    // Bath holds the item since the first run, so two questions now come, in list order: yes for
    // Kitchen, no for Bath.
    messages->pushAnswer(orv::mrNo);
    e->Enotes->setPlainText("new");
    e->AddBtn->click();
    // The template's note is appended to the old one after a line feed and does not replace it.
    EXPECT_EQ(valueIn(kKitchen, kDrywall, 2, "Notes").toString(), "old\nnew");
    EXPECT_EQ(countIn(kBath, kDrywall, 2), 1);
}

TEST_F(GlobalEditTest, AnEachItemAsksItsQuantityOnceInTheScreensLife)
{
    auto e = edit(kDoor, 2);
    // One input is queued for two areas, so asking a second time would find no answer waiting. The
    // door has no waste, so the quantity stays 3.
    messages->pushInput(QStringLiteral("3"));
    e->AddBtn->click();
    EXPECT_EQ(valueIn(kKitchen, kDoor, 2, "Quantity").toDouble(), 3.0);
    EXPECT_EQ(valueIn(kBath, kDoor, 2, "Quantity").toDouble(), 3.0);
    messages->pushAnswer(orv::mrYes); // delete
    e->DeleteBtn->click();
    EXPECT_EQ(countIn(kKitchen, kDoor, 2), 0);
    EXPECT_EQ(countIn(kBath, kDoor, 2), 0);
    // The rows are gone by now, so the 3 can only come from what the screen remembered.
    e->AddBtn->click();
    EXPECT_EQ(valueIn(kBath, kDoor, 2, "Quantity").toDouble(), 3.0);
    int inputs = 0;
    // Counts input boxes alone, because the recorder also holds the delete question.
    for (const auto &m : messages->shown())
        inputs += m.kind == orv::ShownMessage::Input;
    EXPECT_EQ(inputs, 1);
    EXPECT_EQ(e->EachQuantity(), 3.0);
}

TEST_F(GlobalEditTest, DeleteAsksAndRemovesPaidItemsToo)
{
    // The paid flag must not protect the row. The Bath row has the same item under scope 3, to
    // show that the scope is part of the match.
    addItem(kKitchen, {{"Unique", kDrywall}, {"Scope", 2}, {"ItemPaid", true}});
    addItem(kBath, {{"Unique", kDrywall}, {"Scope", 3}});
    auto e = edit(kDrywall, 2);
    // Refusing comes first and must leave the row in place, so the later yes still has something
    // to delete.
    messages->pushAnswer(orv::mrNo);
    e->DeleteBtn->click();
    EXPECT_EQ(countIn(kKitchen, kDrywall, 2), 1);
    EXPECT_EQ(messages->texts().last(), "Delete Item From Selected Areas");
    messages->pushAnswer(orv::mrYes);
    e->DeleteBtn->click();
    EXPECT_EQ(countIn(kKitchen, kDrywall, 2), 0);
    EXPECT_EQ(countIn(kBath, kDrywall, 3), 1); // another scope stays
}

TEST_F(GlobalEditTest, UpdateWithOnlyNotesAppendsAfterALineFeed)
{
    // Quantity 7 and material 9 differ from the template's values, so an update that touched more
    // than the notes would show.
    addItem(kKitchen, {{"Unique", kDrywall}, {"Scope", 2}, {"Quantity", 7.0}, {"UCMaterial", 9.0}, {"Notes", "first"}});
    // With no notes of its own, Bath shows that the line feed is added only between two texts.
    addItem(kBath, {{"Unique", kDrywall}, {"Scope", 2}, {"Quantity", 4.0}});
    auto e = edit(kDrywall, 2);
    e->Enotes->setPlainText("second");
    // Both names are needed: the runner would clear CBappend if it were left out.
    optionBoxes = {"cbnotes", "CBappend"};
    e->BBGlobal->click();
    ASSERT_EQ(optionsShown.size(), 1);
    EXPECT_TRUE(optionsShown[0].startsWith("Please Select Which Items to Update in Existing Line Items."));
    // A field changed on the screen has its box ticked in advance, and append comes ticked with
    // it. Unit costs were not touched, so theirs is clear.
    EXPECT_TRUE(optionsShown[0].contains("cbnotes=1|"));
    EXPECT_TRUE(optionsShown[0].contains("CBappend=1"));
    EXPECT_TRUE(optionsShown[0].contains("cbuc=0|"));
    EXPECT_EQ(valueIn(kKitchen, kDrywall, 2, "Notes").toString(), "first\nsecond");
    EXPECT_EQ(valueIn(kBath, kDrywall, 2, "Notes").toString(), "second");
    EXPECT_EQ(valueIn(kKitchen, kDrywall, 2, "Quantity").toDouble(), 7.0);
    EXPECT_EQ(valueIn(kKitchen, kDrywall, 2, "UCMaterial").toDouble(), 9.0);
    // A finished update clears the mark, so the next run does not offer the same change again.
    EXPECT_FALSE(e->Changed(TGlobalEdit::cNotes));
}

TEST_F(GlobalEditTest, UpdateWithOnlyPercentOfQuantityClampsTheHeightAndCutsTheMold)
{
    // The starting row breaks two limits on purpose: height 10 in an area 8 high, and an MQuantity
    // of 400 above the quantity of 352.
    addItem(kKitchen, {{"Unique", kDrywall}, {"Scope", 2}, {"UOMCode", 3}, {"Waste", 10.0}, {"Height", 10.0},
                       {"Walls", 100.0}, {"Quantity", 352.0}, {"MQuantity", 400.0}});
    auto e = edit(kDrywall, 2);
    e->Ewalls->setEditText("75.0");
    // Setting the text from code moves no focus, so the exit handler is called by hand to take the
    // value into the template.
    e->CostExit();
    EXPECT_TRUE(e->Changed(TGlobalEdit::cWalls));
    optionBoxes = {"cbwalls"};
    e->BBGlobal->click();
    EXPECT_TRUE(optionsShown[0].contains("cbwalls=1|"));
    // The area's height of 8 is used, not the row's 10. For 320 square feet, 75 percent is 240 and
    // the waste makes it 264.0.
    const double expected = RoundPlaces(areaQuantityOf(areas.get(), kKitchen, 3, 75, 8) * 1.1, 1);
    EXPECT_EQ(valueIn(kKitchen, kDrywall, 2, "Walls").toDouble(), 75.0);
    EXPECT_EQ(valueIn(kKitchen, kDrywall, 2, "Height").toDouble(), 8.0);
    EXPECT_EQ(valueIn(kKitchen, kDrywall, 2, "Quantity").toDouble(), expected);
    // MQuantity may not exceed the new quantity, so it is cut down from 400 to the same figure.
    EXPECT_EQ(valueIn(kKitchen, kDrywall, 2, "MQuantity").toDouble(), expected);
    EXPECT_FALSE(e->Changed(TGlobalEdit::cWalls));
}

TEST_F(GlobalEditTest, CancelledOptionsChangeNothing)
{
    addItem(kKitchen, {{"Unique", kDrywall}, {"Scope", 2}, {"Notes", "kept"}});
    auto e = edit(kDrywall, 2);
    e->Enotes->setPlainText("lost");
    optionBoxes = {"cbnotes"};
    optionsOk = false;
    e->BBGlobal->click();
    EXPECT_EQ(valueIn(kKitchen, kDrywall, 2, "Notes").toString(), "kept");
    EXPECT_TRUE(e->Chosen(TGlobalEdit::cNotes)); // the choice stays for the next time
}

TEST_F(GlobalEditTest, OnlyGroupsSelectedChangeNothingYetTheRecapIsShown)
{
    auto e = edit(kDrywall, 2);
    // A group alone gives the run nothing to add to, yet the recap must still be filled, with a
    // difference of 0.00.
    selectOnly(*e, {kFloor});
    e->AddBtn->click();
    EXPECT_EQ(countIn(kFloor, kDrywall, 2), 0);
    EXPECT_EQ(e->SGRecap->GetCell(1, 3), "0.00");
    EXPECT_EQ(e->SGRecap->GetCell(0, 2), "Updated Total");
    e->ClearAll->click();
    // The buttons depend on the selection: none selected disables them, and SelectAll brings them
    // back.
    EXPECT_FALSE(e->AddBtn->isEnabled());
    EXPECT_FALSE(e->DeleteBtn->isEnabled());
    e->SelectAll->click();
    EXPECT_TRUE(e->BBGlobal->isEnabled());
}

TEST_F(GlobalEditTest, AnAreaMissingFromTheAreaTableIsReportedAndSkipped)
{
    auto e = edit(kDrywall, 2);
    goToArea(kBath);
    // Deleted after the screen has built its list, so Bath is still selected there but has no area
    // record. The run must report it and still finish Kitchen.
    areas->deleteRecord();
    e->AddBtn->click();
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_TRUE(messages->texts().contains(QStringLiteral("Area Table Discrepency, Please Call ") + ProductCompanyName() +
                                           QLatin1Char('.')));
    EXPECT_EQ(countIn(kKitchen, kDrywall, 2), 1);
    EXPECT_EQ(countIn(kBath, kDrywall, 2), 0);
}

TEST_F(GlobalEditTest, AContentsEstimateNamesClassificationsAndHidesTheQuantityControls)
{
    // The type is set before the screen is created, because the labels and hidden controls are
    // checked straight after opening.
    editRow(*estimate, {{"EstimateType", 9}, {"OrigEstType", 9}});
    auto e = edit(kDrywall, 2);
    EXPECT_EQ(e->LTrade->text(), "Major Classification");
    EXPECT_EQ(e->LSubtrade->text(), "Sub-classification");
    // isHidden tells whether a control was hidden explicitly, which works even though the screen
    // is never shown.
    EXPECT_TRUE(e->Ewalls->isHidden());
    EXPECT_TRUE(e->EHeight->isHidden());
}

TEST_F(GlobalEditTest, TheCalculatorsUnitCostsComeBackIntoTheTemplate)
{
    auto e = edit(kDrywall, 2);
    QStringList offered;
    onOther = [&](QDialog &d) {
        // The cast to a reference throws if another dialog opens, so a wrong dialog cannot pass
        // unnoticed.
        auto &c = dynamic_cast<TForm_MTLandM &>(d);
        offered << c.Label28->text() << c.tnedit3->text() << c.tnedit4->text() << c.tnedit8->text()
                << c.tnedit14->text();
        c.tnedit8->setText("2.5");
        // Text set from code needs an explicit recalculation before OK, or the result would still
        // be based on the old 1.00.
        c.Recalculate();
        return int(orv::mrOk);
    };
    e->BBlm->click();
    // 40.00 is the crew's hourly rate and 50.0000 the units an hour, 1 / 0.02. The first value is
    // the quantity of one unit the costs are divided by.
    EXPECT_EQ(offered, QStringList({"1.0000", "40.00", "50.0000", "1.00", "0.10"}));
    EXPECT_EQ(e->EMaterials->text(), "2.50");
    EXPECT_EQ(work(*e, "UCMaterial"), 2.5);
    // Only material was changed, so labor must come back as it went in, 0.02 * 40.
    EXPECT_EQ(work(*e, "UCLabor"), 0.8);
    EXPECT_TRUE(e->Changed(TGlobalEdit::cUnitCosts));
}

TEST_F(GlobalEditTest, TheWrittenDescriptionGoesIntoTheNotes)
{
    ASSERT_TRUE(CostItemsTable->locate("Unique;Scope", {kDrywall, 2}));
    // The text is stored in the price row before the screen opens, under the same item and scope.
    editRow(*CostItemsTable, {{"Tspec", "Tape all joints."}});
    auto e = edit(kDrywall, 2);
    e->Enotes->setPlainText("mine");
    // The text goes in at the cursor, without a separator, so the cursor's place decides the
    // result. Afterwards it returns to the start.
    e->Enotes->moveCursor(QTextCursor::End);
    e->BBspec->click();
    EXPECT_EQ(e->Enotes->toPlainText(), "mineTape all joints.");
    EXPECT_EQ(e->Enotes->textCursor().position(), 0);
    auto none = edit(kDrywall, 5); // no text: nothing happens
    none->BBspec->click();
    EXPECT_TRUE(none->Enotes->toPlainText().isEmpty());
}

// ---- the template's unit costs

struct SplitCase {
    const char *name;
    double total;
    // Expected as the boxes show them, with two decimals.
    const char *labor, *material, *equipment;
};

class GlobalEditSplit : public GlobalEditTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(GlobalEditSplit, ATypedTotalIsSplitOverTheComponents)
{
    const SplitCase &c = GetParam();
    auto e = edit(kDrywall, 2);
    // The parts add up to 100, so they stand for shares of 30, 30 and 40 percent. CostExit takes
    // them over before the total is typed.
    e->ELabor->setText("30");
    e->EMaterials->setText("30");
    e->EEquipment->setText("40");
    e->CostExit();
    e->EUCTotal->setText(QString::number(c.total));
    e->EUCTotalExit();
    EXPECT_EQ(e->ELabor->text(), QLatin1String(c.labor));
    EXPECT_EQ(e->EMaterials->text(), QLatin1String(c.material));
    EXPECT_EQ(e->EEquipment->text(), QLatin1String(c.equipment));
    EXPECT_DOUBLE_EQ(work(*e, "UCTotal"), c.total);
}

// A total of 120 is 1.2 times the sum, so each part grows by that: 36, 36 and 48. An unchanged
// total leaves the parts alone.
INSTANTIATE_TEST_SUITE_P(Cases, GlobalEditSplit,
                         ::testing::Values(SplitCase{"Same", 100, "30.00", "30.00", "40.00"},
                                           SplitCase{"More", 120, "36.00", "36.00", "48.00"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GlobalEditTest, ReturningTheUnitCostsClearsTheirMark)
{
    auto e = edit(kDrywall, 2);
    const QString loaded = e->EMaterials->text();
    e->EMaterials->setText("2.00");
    // setText does not emit textEdited, so the signal is sent by hand to act as typing.
    emit e->EMaterials->textEdited("2.00");
    EXPECT_TRUE(e->Changed(TGlobalEdit::cUnitCosts));
    e->EMaterials->setText(loaded);
    emit e->EMaterials->textEdited(loaded);
    // The mark comes from comparing with the loaded values, so typing the old cost back removes
    // it.
    EXPECT_FALSE(e->Changed(TGlobalEdit::cUnitCosts));
    e->BBGlobal->click();
    EXPECT_TRUE(optionsShown[0].contains("cbuc=0|"));
}

// ---- recoverable status

TEST_F(GlobalEditTest, TheRecoverableRunMarksTheChosenAreas)
{
    // Both areas start as recoverable and only Kitchen is selected, which leaves Bath as the check
    // that other areas are not touched.
    addItem(kKitchen, {{"Unique", kDrywall}, {"Scope", 2}, {"Recoverable", true}});
    addItem(kBath, {{"Unique", kDrywall}, {"Scope", 2}, {"Recoverable", true}});
    auto e = edit(kDrywall, 2);
    selectOnly(*e, {kKitchen});
    depAnswer = orv::mrAbort;
    e->DepBtn->click();
    EXPECT_TRUE(valueIn(kKitchen, kDrywall, 2, "Recoverable").toBool());
    EXPECT_TRUE(e->SGRecap->GetCell(1, 1).isEmpty()); // nothing ran
    // The same click now runs, with the non-recoverable answer.
    depAnswer = orv::mrNo;
    e->DepBtn->click();
    EXPECT_FALSE(valueIn(kKitchen, kDrywall, 2, "Recoverable").toBool());
    EXPECT_TRUE(valueIn(kBath, kDrywall, 2, "Recoverable").toBool());
    EXPECT_EQ(e->SGRecap->GetCell(0, 3), "Difference");
    EXPECT_FALSE(e->SGRecap->GetCell(1, 2).isEmpty());
}

// ---- the contractor edition

TEST_F(GlobalEditTest, TheContractorLayoutAndRecap)
{
    // Must be set before the screen is created, since the layout is checked as soon as it opens.
    TestEdition = Edition::Contractor;
    auto e = edit(kDrywall, 2);
    EXPECT_TRUE(e->DepBtn->isHidden());
    EXPECT_TRUE(e->EDeprPercent->isHidden());
    EXPECT_EQ(e->Label6->text(), "Height of Area");
    EXPECT_EQ(e->Label5->text(), "UOM Quantity %");
    EXPECT_TRUE(e->LHeightNote->isHidden());
    EXPECT_FALSE(e->LMaxHeightNote->isHidden());
    EXPECT_EQ(e->SelectAll->toolTip(), "Select All Areas in Estimate for Global Editing");
    // The table is turned round for this edition: the totals stand side by side in row 1, under
    // headings in row 0. Column 4 has width 0 and so is not seen.
    EXPECT_EQ(e->SGRecap->RowCount(), 2);
    EXPECT_EQ(e->SGRecap->GetCell(0, 1), "Estimate Totals");
    EXPECT_EQ(e->SGRecap->GetCell(1, 0), "Original Total");
    EXPECT_EQ(e->SGRecap->ColWidths(4), 0);
    e->AddBtn->click();
    // Locked for Add like the others, and still ticked, although this edition hides the
    // depreciation controls.
    EXPECT_TRUE(optionsShown[0].contains("cbdep=1d"));
    EXPECT_EQ(e->SGRecap->GetCell(1, 1), "0.00");
    EXPECT_NE(e->SGRecap->GetCell(2, 1), "0.00");
}

// ---- the dialogs

TEST_F(GlobalEditTest, TheRecoverableStatusAnswers)
{
    TRCDepForm f;
    EXPECT_TRUE(f.Recoverable->isChecked());
    f.OKBtn->click();
    EXPECT_EQ(f.result(), orv::mrYes);
    f.NonRecoverable->setChecked(true);
    f.OKBtn->click();
    EXPECT_EQ(f.result(), orv::mrNo);
    // Non-recoverable is still chosen here, yet cancelling must give mrAbort and not the mrNo that
    // OK would give.
    f.CancelBtn->click();
    EXPECT_EQ(f.result(), orv::mrAbort);
}

TEST_F(GlobalEditTest, TheOptionsAllButtonAndTheContractorsDepreciationBox)
{
    TFormGOpts f;
    for (QCheckBox *b : f.findChildren<QCheckBox *>())
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_TRUE(f.AllBtn->isHidden());
    // click() works on a hidden button as long as it is enabled, so the handler can be tried
    // without showing it.
    f.AllBtn->click();
    EXPECT_EQ(f.result(), orv::mrOk);
    for (QCheckBox *b : {f.cbdesc, f.cbuc, f.cbdep, f.cbtrade, f.cbwalls, f.cbheight, f.cbnotes})
        EXPECT_TRUE(b->isChecked());
    // Append only says how notes are written, so choosing all components does not tick it.
    EXPECT_FALSE(f.CBappend->isChecked());

    TestEdition = Edition::Contractor;
    TFormGOpts c;
    c.cbdep->setChecked(true);
    // The edition takes effect by the time the dialog is shown, so the global may be put back
    // right after this line and before the checks.
    c.show();
    TestEdition = Edition::Adjuster;
    EXPECT_FALSE(c.cbdep->isEnabled());
    EXPECT_EQ(c.cbdep->text(), " Depreciation (ADJUSTER Ver. Only)");
}

} // namespace
