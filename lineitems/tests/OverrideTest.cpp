// The "Details" page of the line item override screen: loading, locks, marks and
// restores, the field rules, walls and height, the scope buttons and closing.
#include "lineitems/tests/OverrideFixture.h"

#include "areas/MTQuant.h"
#include "foundation/WindowRoutines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>

namespace override_test {
namespace {

// Each case opens the screen on a database line (kDrywall, scope 2) or on one not linked to the
// database (100001, scope 10) and compares the button captions together with their left offsets.
// Visible buttons close up: "My DB" sits at 354 after seven others, but at 204 when GMT, LMT and
// "+ Spec" are absent.
TEST_F(OverrideTest, LoadsEachKindOfLineItemWithItsButtonsInOrder)
{
    addLine(kDrywall, 2);
    addLine(100001, 10, {{"LinkedToDatabase", false}});
    struct Case {
        int unique, scope;
        TOverrideMode mode;
        bool contents;
        QStringList buttons;
        bool scopes;
    } cases[] = {
        {kDrywall, 2, EditLineItem, false,
         {"Done@4", "Area@54", "Unit Cost@104", "10 Key@154", "GMT@204", "LMT@254", "+ Spec@304", "My DB@354"}, true},
        {100001, 10, EditLineItem, false, {"Done@4", "Area@54", "Unit Cost@104", "10 Key@154", "My DB@204"}, false},
        {100001, 10, NewCustomItem, false,
         {"Done@4", "Area@54", "Unit Cost@104", "10 Key@154", "My DB@204", "Cancel@254"}, false},
        {kDrywall, 2, NewCustomItem, false, {}, true},
        {100001, 10, NewCustomItem, true, {"Done@4", "Calc@54", "My DB@104", "Cancel@154"}, false},
        {kDrywall, 2, EditLineItem, true, {"Done@4", "Calc@54", "GMT@104", "LMT@154", "+ Spec@204", "My DB@254", "Split@304"},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buttons.join(' ').toStdString());
        // Contents mode is switched on here and not switched off again within the loop, so the
        // cases that need it must stay at the end of the table. A building case placed after them
        // would open with the contents layout.
        if (c.contents)
            makeContents();
        open(c.unique, c.scope, c.mode);
        EXPECT_EQ(shownButtons(), c.buttons);
        EXPECT_FALSE(form->SBHelp->isHidden());
        EXPECT_EQ(!form->GBScopes->isHidden(), c.scopes);
        EXPECT_EQ(!form->PQuantity->isHidden(), !c.contents);
        EXPECT_EQ(!form->PContents->isHidden(), c.contents);
        EXPECT_EQ(form->LTrade->text(), c.contents ? QStringLiteral("Major Classification") : QStringLiteral("Major Trade"));
        EXPECT_EQ(form->LSubTrade->text(), c.contents ? QStringLiteral("Sub-classification") : QStringLiteral("Subtrade"));
        // DbItem is expected exactly where the scope buttons are, on the linked kDrywall line. The
        // unlinked line has no database item behind it, so the pointer must be null there.
        EXPECT_EQ(form->DbItem != nullptr, c.scopes);
        EXPECT_EQ(repairs->state(), orv::db::DataSetState::Edit);
        // Opening left the row in Edit, as the check above proves. The form goes first, then the
        // edit is cancelled, so the next case opens on the stored row instead of on a pending
        // change.
        form.reset();
        repairs->cancel();
    }
}

// Two different locks are compared in contents mode. A paid line shows the banner and locks
// description, costs, notes spelling and most buttons, while the isDTI line locks its description
// and make without a banner and leaves the notes editable.
TEST_F(OverrideTest, PaidAndDatawareContentsItemsAreLocked)
{
    makeContents();
    addLine(kLamp, 2, {{"ItemPaid", true}});
    addLine(100001, 10, {{"LinkedToDatabase", false}, {"isDTI", true}});
    open(kLamp, 2);
    EXPECT_FALSE(form->LPaid->isHidden());
    EXPECT_EQ(form->LPaid->text(), QStringLiteral("THIS ITEM IS PAID AND LOCKED"));
    EXPECT_TRUE(form->EDescription->isReadOnly());
    EXPECT_TRUE(form->ELabor->isReadOnly());
    EXPECT_FALSE(form->CBRecoverable->isEnabled());
    EXPECT_FALSE(form->SBSpellNotes->isEnabled());
    // These buttons must all be dead on a paid line. The loop after this one covers the three that
    // must keep working, since the user still has to be able to leave the screen, open My DB and
    // get help.
    for (QPushButton *b : {form->SBGMT, form->SBLMT, form->SBSpec, form->SBUOM, form->SBSplit})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    for (QPushButton *b : {form->SBMyDB, form->SBDone, form->SBHelp})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    form.reset();
    repairs->cancel();

    // The second line is opened as a new custom item, which is why a Cancel button counts towards
    // the position checked at the end.
    open(100001, 10, NewCustomItem);
    EXPECT_TRUE(form->LPaid->isHidden());
    EXPECT_TRUE(form->EDescription->isReadOnly());
    EXPECT_TRUE(form->EMake->isReadOnly());
    EXPECT_FALSE(form->ENotes->isReadOnly());
    EXPECT_FALSE(form->CBPrintFeatures->isHidden());
    // The order button takes the slot after the four ordinary buttons. Its expected position is
    // built from the real width of Done plus the scaled gap, so the check does not depend on a
    // fixed pixel size.
    EXPECT_FALSE(form->BBOrder->isHidden());
    // After Done, Calc, My DB, Cancel.
    EXPECT_EQ(form->BBOrder->x(), ScaleX(4) + 4 * (form->SBDone->width() + ScaleX(2)));
}

// The same labor cost of 2.5 is stored on a linked and on an unlinked line. On the first it
// differs from the database value and turns the label red; on the second there is nothing to
// compare with, so it is neither marked nor restorable.
TEST_F(OverrideTest, OverriddenValuesAreMarkedAndRestoredOnlyForDatabaseItems)
{
    addLine(kDrywall, 2, {{"UCLabor", 2.5}, {"Trade", 4}, {"SubTrade", 1}});
    addLine(100001, 10, {{"LinkedToDatabase", false}, {"UCLabor", 2.5}});
    open(kDrywall, 2);
    EXPECT_TRUE(red(form->LLabor));
    // The unit cost label is red although only labor was overridden, because a changed component
    // changes the total as well. Material and raw quantity were left at their database values and
    // stay unmarked.
    EXPECT_TRUE(red(form->LUnitCost));
    EXPECT_TRUE(red(form->LTrade));
    EXPECT_FALSE(red(form->LMaterial));
    EXPECT_FALSE(red(form->LRawQuantity));

    // "No" keeps the value, "Yes" restores it; a label that is not red asks nothing.
    messages->pushAnswer(orv::mrNo);
    // The answer has to be queued before the click, because the question is asked and answered
    // inside RestoreLabelClick.
    form->RestoreLabelClick(form->LLabor);
    EXPECT_EQ(messages->texts().last(), QStringLiteral("Restore [Labor Cost] to Database Value "));
    EXPECT_DOUBLE_EQ(value("UCLabor"), 2.5);
    messages->pushAnswer(orv::mrYes);
    form->RestoreLabelClick(form->LLabor);
    EXPECT_DOUBLE_EQ(value("UCLabor"), 1.0);
    // Restoring has to recompute the line as well as the field: quantity 11 (10 raw plus 10 %
    // waste) times a unit cost of 3 (1 each for labor, material and equipment) gives 33.
    EXPECT_DOUBLE_EQ(value("RCV"), 33.0);
    EXPECT_FALSE(red(form->LLabor));
    // The number of messages is remembered so that a click on an unmarked label can be shown to
    // ask nothing; checking the last text would not reveal the absence of a new one.
    const auto asked = messages->texts().size();
    form->RestoreLabelClick(form->LMaterial);
    EXPECT_EQ(messages->texts().size(), asked);

    // The trade comes back with the table depreciation of its scope.
    messages->pushAnswer(orv::mrYes);
    form->RestoreLabelClick(form->LTrade);
    EXPECT_EQ(repairs->fieldByName("Trade")->asInteger(), 3);
    EXPECT_FALSE(red(form->LTrade));
    form.reset();
    repairs->cancel();

    open(100001, 10);
    EXPECT_FALSE(red(form->LLabor));
    const auto before = messages->texts().size();
    form->RestoreLabelClick(form->LLabor);
    EXPECT_EQ(messages->texts().size(), before);
    EXPECT_DOUBLE_EQ(value("UCLabor"), 2.5);
}

// The steps build on one another within a single edit, so their order matters: the final
// depreciation check relies on the quantity of 2 and the unit cost of 10 typed before it.
TEST_F(OverrideTest, TypedValuesFollowTheFieldRules)
{
    addLine(kDrywall, 2, {{"MQuantity", 5.0}});
    setEstimate({{"TrackMold", true}, {"ClmBrkOut", "Mold"}});
    open(kDrywall, 2);
    EXPECT_EQ(form->LMQuantity->text(), QStringLiteral("Mold Quantity"));

    // A typed total quantity equal to the rule's result changes nothing.
    type(form->EQuantity, "11");
    EXPECT_DOUBLE_EQ(value("RawUnits"), 10);
    EXPECT_DOUBLE_EQ(value("Waste"), 10);
    // Another becomes the raw quantity without waste.
    type(form->EQuantity, "12.34");
    EXPECT_DOUBLE_EQ(value("RawUnits"), 12.34);
    EXPECT_DOUBLE_EQ(value("Waste"), 0);
    // RawUnits keeps both typed decimals while Quantity is rounded to one, so 12.34 becomes 12.3.
    EXPECT_DOUBLE_EQ(value("Quantity"), 12.3);
    EXPECT_TRUE(red(form->LQuantity));

    // The mold quantity never exceeds the total.
    type(form->EUnits, "2");
    EXPECT_DOUBLE_EQ(value("Quantity"), 2);
    EXPECT_DOUBLE_EQ(value("MQuantity"), 2);
    type(form->EMQuantity, "9");
    EXPECT_DOUBLE_EQ(value("MQuantity"), 2);

    // A typed total unit cost is spread over the three costs, labor taking the remainder.
    type(form->EUnitCost, "10");
    EXPECT_DOUBLE_EQ(value("UCEquipment"), 3.33);
    EXPECT_DOUBLE_EQ(value("UCMaterial"), 3.33);
    EXPECT_DOUBLE_EQ(value("UCLabor"), 3.34);
    // With all three costs at zero there are no proportions to spread by, so the whole typed
    // amount has to go to labor.
    setValue("UCLabor", 0.0);
    setValue("UCMaterial", 0.0);
    setValue("UCEquipment", 0.0);
    type(form->EUnitCost, "10");
    EXPECT_DOUBLE_EQ(value("UCLabor"), 10);
    EXPECT_DOUBLE_EQ(value("UCMaterial"), 0);

    // A typed depreciation amount becomes a percent of the RCV.
    type(form->EDepAmount, "5");
    EXPECT_DOUBLE_EQ(value("DepreciationPercent"), 25);
    EXPECT_DOUBLE_EQ(value("Depreciation"), 5);
}

// The static rule is called directly on the row, without a form. Each case has 10 units and no
// equipment cost, so labor 1 and material 1 give an RCV of 20, of which 10 is material: a typed 2
// is 20 % of the material part but 10 % of the whole.
TEST_F(OverrideTest, TypedDepreciationUsesMaterialOnlyAndSurvivesNoRCV)
{
    struct Case {
        bool matOnly;
        double labor, material, typed, percent;
    } cases[] = {
        {false, 0, 0, 5, 0},     // no RCV: the percent is 0
        {true, 1, 1, 2, 20},     // material RCV 10 of an RCV of 20
        {false, 1, 1, 2, 10},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        setEstimate({{"DepMatOnly", c.matOnly}});
        // Each case gets its own scope, so its row can be located without meeting those of earlier
        // cases. The counter is advanced in the position call below, after both calls have used
        // the same value.
        addLine(kLamp, 1 + n, {{"UCLabor", c.labor}, {"UCMaterial", c.material}, {"UCEquipment", 0.0},
                               {"RawUnits", 10.0}, {"Waste", 0.0}, {"Quantity", 10.0}});
        position(kLamp, 1 + n++);
        // Field values can be set only while the row is being edited. The cancel at the end of the
        // loop drops the result again.
        repairs->edit();
        setValue("Depreciation", c.typed);
        TOverrideForm::ApplyTypedDepreciation(repairs.get(), true);
        EXPECT_NEAR(value("DepreciationPercent"), c.percent, 1e-9);
        repairs->cancel();
    }
}

// The flags are bits, each choosing one typed value to work back from: 1 derives the raw units
// from Quantity, 2 the three costs from UCTotal, 4 the percent from Depreciation. 7 applies them
// all. Every case types all three values, so a rule that runs without its bit shows up as a
// changed column.
TEST_F(OverrideTest, ReconcileRunsTheChosenRules)
{
    struct Case {
        int flags;
        bool recalc;
        double raw, labor, percent, rcv;
    } cases[] = {
        {1, true, 12.34, 1, 0, 36.9},     // 12.3 x 3
        {2, true, 10, 3.34, 0, 123.4},    // the typed 12.34 x 10
        {4, false, 10, 1, 50, 33.0},      // not recomputed: RCV as it was
        {7, false, 12.34, 3.34, 50, 33.0} // the handheld import's flags
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        const int scope = ++n;
        addLine(kLamp, scope, {{"Scope", scope}});
        // ReconcileLineItem receives no row, so the table has to stand on the right line, in Edit,
        // before the call.
        position(kLamp, scope);
        repairs->edit();
        setValue("Quantity", 12.34);
        setValue("UCTotal", 10.0);
        // 16.5 is half of the stored RCV of 33 (11 units at 3), hence the 50 % expected wherever
        // bit 4 is set. The last case still gets 50 although quantity and costs change, because
        // the RCV is not recomputed.
        setValue("Depreciation", 16.5);
        TOverrideForm::ReconcileLineItem(c.flags, c.recalc);
        EXPECT_NEAR(value("RawUnits"), c.raw, 1e-9);
        EXPECT_NEAR(value("UCLabor"), c.labor, 1e-9);
        EXPECT_NEAR(value("DepreciationPercent"), c.percent, 1e-9);
        // RCV is compared just for the cases that ask for recalculation.
        if (c.recalc) {
            EXPECT_NEAR(value("RCV"), c.rcv, 1e-9);
        }
        repairs->cancel();
    }
}

// Trade 3 has a miscellaneous subtrade, 2, which is taken over; trade 4 has none, so the field
// becomes 0. Trade 4 must come last, because the refusal to close further down depends on the
// missing subtrade.
TEST_F(OverrideTest, TradeChangeTakesTheMiscSubtradeOrNone)
{
    addLine(100001, 10, {{"LinkedToDatabase", false}, {"Trade", 1}, {"SubTrade", 1}});
    open(100001, 10);
    struct Case {
        int trade, subtrade;
    } cases[] = {{3, 2}, {4, 0}};
    for (const Case &c : cases) {
        // Setting the index in code does not emit activated, which Qt sends for a user's choice
        // only, so the signal is emitted by hand to run the handler.
        form->CBTrade->setCurrentIndex(form->CBTrade->findData(c.trade));
        emit form->CBTrade->activated(form->CBTrade->currentIndex());
        EXPECT_EQ(repairs->fieldByName("Trade")->asInteger(), c.trade);
        EXPECT_EQ(repairs->fieldByName("SubTrade")->asInteger(), c.subtrade);
    }
    // "Done" without a subtrade keeps the screen open.
    form->SBExitClick();
    EXPECT_EQ(messages->texts().last(), QStringLiteral("Please Select a Subtrade"));
    EXPECT_EQ(form->result(), 0);
}

// Waste is set to 0 so that Quantity equals RawUnits and the measured figures can be read
// directly. The line starts in a unit without walls, where the walls box is disabled.
TEST_F(OverrideTest, WallsHeightAndUnitChangeRemeasureTheLine)
{
    addLine(100001, 10, {{"LinkedToDatabase", false}, {"UOMCode", 7}, {"Waste", 0.0}, {"DBWaste", 0.0}});
    open(100001, 10);
    EXPECT_FALSE(form->CBWalls->isEnabled());
    // Wall square feet of the kitchen: 320 at 8 feet.
    form->CBUOM->setCurrentIndex(form->CBUOM->findData(3));
    emit form->CBUOM->activated(form->CBUOM->currentIndex());
    EXPECT_EQ(repairs->fieldByName("UOM")->asString(), QStringLiteral("SF"));
    EXPECT_DOUBLE_EQ(value("RawUnits"), 320);
    EXPECT_DOUBLE_EQ(value("Quantity"), 320);
    EXPECT_TRUE(form->CBWalls->isEnabled());
    EXPECT_EQ(form->CBUOM->findData(10), -1); // not shown to the user
    // Unlike setCurrentIndex with activated, setEditText already raises the text change signal, so
    // nothing has to be emitted. Half of the 320 square feet leaves 160, and DBRawUnits moves
    // along with RawUnits.
    form->CBWalls->setEditText(QStringLiteral("50.0"));
    EXPECT_DOUBLE_EQ(value("RawUnits"), 160);
    EXPECT_DOUBLE_EQ(value("DBRawUnits"), 160);
    // Both reductions apply together: 320 x 50 % x 4/8 feet = 80.
    form->CBHeight->setEditText(QStringLiteral("4.0"));
    EXPECT_DOUBLE_EQ(value("Height"), 4);
    EXPECT_DOUBLE_EQ(value("RawUnits"), 80);
    form->FillHeightList();
    EXPECT_EQ(form->CBHeight->count(), 4); // 2, 4, 6, 8
    // Above the area's height: a warning, and the value stays.
    form->CBHeight->setEditText(QStringLiteral("10.0"));
    form->HeightExit();
    EXPECT_TRUE(messages->texts().last().startsWith(QStringLiteral("Height entry has exceeded area maximum (")));
    EXPECT_DOUBLE_EQ(value("Height"), 10);
    EXPECT_EQ(repairs->state(), orv::db::DataSetState::Edit);
}

// Button index is scope minus one, so index 0 is scope 1, which has no row and is disabled. The
// two extra rows carry kDrywall as OrigUnique, which makes them split parts of the same item:
// scope 3 holds three rows and its button is underlined, scope 2 holds one and is not.
TEST_F(OverrideTest, ScopeButtonsStepThroughSplitRows)
{
    addLine(kDrywall, 2);
    addLine(kDrywall, 3);
    addLine(200001, 3, {{"OrigUnique", kDrywall}, {"LinkedToDatabase", true}});
    addLine(200002, 3, {{"OrigUnique", kDrywall}, {"LinkedToDatabase", true}});
    open(kDrywall, 2);
    EXPECT_FALSE(form->ScopeButtons[0]->isEnabled());
    EXPECT_TRUE(form->ScopeButtons[1]->isEnabled());
    EXPECT_TRUE(form->ScopeButtons[2]->font().underline());
    EXPECT_FALSE(form->ScopeButtons[1]->font().underline());
    EXPECT_TRUE(form->LSplit->isHidden());

    form->ScopeButtons[2]->click();
    EXPECT_EQ(repairs->fieldByName("Scope")->asInteger(), 3);
    EXPECT_EQ(form->LSplit->text(), QStringLiteral("This inventory currently contains 3 of these items."));
    QStringList seen{repairs->fieldByName("Unique")->asString()};
    // The first click on the button moved to scope 3; each further click on the same button moves
    // to the next row there. With three rows, the third extra click must return to the row seen
    // first, so four entries hold three distinct values.
    for (int i = 0; i < 3; ++i) {
        form->ScopeButtons[2]->click();
        seen << repairs->fieldByName("Unique")->asString();
    }
    // Every row of the scope is visited, then the walk starts over.
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), 3);
    EXPECT_EQ(seen[0], seen[3]);
    // Stepping between rows must leave the new row in Edit, or typing after a scope change would
    // have no open record to go to.
    EXPECT_EQ(repairs->state(), orv::db::DataSetState::Edit);
}

// The quantity is checked before the unit cost, and one question is asked at most: with both at
// zero, accepting the quantity warning closes the screen without the second one. Cancel on either
// question keeps it open.
TEST_F(OverrideTest, ClosingAsksForQuantityThenUnitCost)
{
    addLine(100001, 10, {{"LinkedToDatabase", false}});
    struct Case {
        double quantity, unitCost;
        std::vector<int> answers;
        QStringList asked;
        bool closed;
    } cases[] = {
        {0, 0, {orv::mrOk}, {"There is no QUANTITY entered."}, true},
        {0, 3, {orv::mrCancel}, {"There is no QUANTITY entered."}, false},
        {5, 0, {orv::mrCancel}, {"There is no UNIT COST entered."}, false},
        {5, 3, {}, {}, true},
    };
    for (const Case &c : cases) {
        open(100001, 10, NewCustomItem);
        // All the values are written in each case, because a case that closed the screen saved its
        // own values to the row that the next one opens.
        setValue("RawUnits", c.quantity);
        setValue("Waste", 0.0);
        setValue("Quantity", c.quantity);
        setValue("UCLabor", c.unitCost);
        setValue("UCMaterial", 0.0);
        setValue("UCEquipment", 0.0);
        // The totals are brought up to date before Done looks at them, and the recorder is cleared
        // afterwards so that it holds nothing but the questions of the close.
        TotalLineItem(repairs.get(), true);
        messages->clear();
        for (int a : c.answers)
            messages->pushAnswer(a);
        form->SBExitClick();
        EXPECT_EQ(messages->texts(), c.asked);
        EXPECT_EQ(form->result() == QDialog::Accepted, c.closed);
        if (c.closed) {
            EXPECT_EQ(repairs->state(), orv::db::DataSetState::Browse);
        }
        form.reset();
        // A refused close leaves the row in Edit. It is cancelled here, whereas an accepted close
        // has already returned the table to Browse.
        if (repairs->state() != orv::db::DataSetState::Browse)
            repairs->cancel();
    }
}

// Enter has to apply the pending total before closing; if it closed first, the typed 10 would be
// lost. The stored row is read back afterwards to show that the spread costs were saved.
TEST_F(OverrideTest, EnterInTheUnitCostSpreadsItThenCloses)
{
    addLine(kDrywall, 2);
    open(kDrywall, 2);
    // Escape and Enter elsewhere close nothing.
    form->show();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    QTest::keyClick(form->ELabor, Qt::Key_Return);
    // A result of 0 is also what a rejected dialog returns, so the visibility check is needed to
    // prove that Escape did not close it.
    EXPECT_EQ(form->result(), 0);
    EXPECT_TRUE(form->isVisible());
    // setText does not emit textEdited, so the signal is sent by hand to make the change count as
    // typed.
    form->EUnitCost->setText(QStringLiteral("10"));
    emit form->EUnitCost->textEdited(QStringLiteral("10"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form->EUnitCost, &enter);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    position(kDrywall, 2);
    EXPECT_DOUBLE_EQ(value("UCLabor"), 3.34);
    EXPECT_DOUBLE_EQ(value("UCTotal"), 10);
}

// The two fields are tested from opposite sides: one receives focus, the other loses it. Both must
// end with the cursor at 0 and no selection, although selectAll left them selected with the cursor
// at the end.
TEST_F(OverrideTest, TheDescriptionAndNotesAreReadFromTheirStart)
{
    addLine(kDrywall, 2);
    open(kDrywall, 2);
    form->show();
    for (QPlainTextEdit *edit : {form->EDescription, form->ENotes}) {
        edit->setPlainText(QStringLiteral("First line\nSecond line"));
        edit->selectAll();
    }
    // The focus events are sent directly, so the outcome does not depend on whether the window
    // system activates the test window.
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QApplication::sendEvent(form->EDescription, &in);
    QApplication::sendEvent(form->ENotes, &out);
    for (QPlainTextEdit *edit : {form->EDescription, form->ENotes}) {
        EXPECT_EQ(edit->textCursor().position(), 0) << edit->objectName().toStdString();
        EXPECT_FALSE(edit->textCursor().hasSelection()) << edit->objectName().toStdString();
    }
}

TEST_F(OverrideTest, TheSheetsOverrideOpensTheScreenOnTheCurrentLine)
{
    addLine(kDrywall, 2);
    position(kDrywall, 2);
    QString caption;
    bool unitsFocused = false;
    // The hook stands in for the modal loop: it receives the dialog, inspects and closes it, and
    // its return value becomes the modal result. Both returns must be int for the lambda's type to
    // be deduced, hence the cast.
    onDialog = [&](QDialog &d) {
        auto *screen = qobject_cast<TOverrideForm *>(&d);
        if (!screen)
            return int(orv::mrCancel);
        caption = screen->windowTitle();
        d.show();
        // Without an active window QApplication reports no focus widget. The screen's own
        // focusWidget still names the child that would receive the focus, so any of the three
        // counts.
        unitsFocused = QApplication::focusWidget() == screen->EUnits || screen->EUnits->hasFocus() ||
                       screen->focusWidget() == screen->EUnits;
        screen->SBDone->click();
        return screen->result();
    };
    ShowLineItemOverride(nullptr, 0, QStringLiteral(" - Kitchen"));
    EXPECT_EQ(caption, QStringLiteral("Line Item Override - Kitchen"));
    EXPECT_TRUE(unitsFocused);
    EXPECT_EQ(repairs->state(), orv::db::DataSetState::Browse);
}

// The edition is set before the form is opened, so that captions, tooltips and visibility are
// built for it. Depreciation, age and the totals box disappear, and a few labels specific to this
// layout appear instead.
TEST_F(OverrideTest, ContractorLayout)
{
    TestEdition = Edition::Contractor;
    addLine(kDrywall, 2);
    open(kDrywall, 2);
    EXPECT_EQ(form->SBGMT->text(), QStringLiteral("GPT"));
    EXPECT_EQ(form->SBLMT->text(), QStringLiteral("LPT"));
    EXPECT_EQ(form->SBGMT->toolTip(), QStringLiteral("Send To Global Pricing Table"));
    EXPECT_EQ(form->SBSpec->toolTip(), QStringLiteral("Add Textual Specification to Estimator Comments"));
    EXPECT_EQ(form->LNotes->text(), QStringLiteral("Estimator Comments"));
    EXPECT_EQ(form->CBPrintNotes->text(), QStringLiteral("Print Estimator Comments with Estimate"));
    // The element type is spelled out because the list mixes edits, labels and boxes, from which
    // no common type could be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{form->EAge, form->EDepPercent, form->EDepAmount, form->GBTotals,
                                                        form->CBRecoverable, form->LHeight, form->LWalls})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    for (QWidget *w : std::initializer_list<QWidget *>{form->LEstTotal, form->LWallHeight, form->LUOMAffected})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
}

} // namespace
} // namespace override_test
