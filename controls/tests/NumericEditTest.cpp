/*
 * These tests cover the numeric edit bound to the Length field and the calculator behind its
 * button. A calculator result goes into the text box and puts the table into editing, but the
 * field changes only when the box is left. Cancelling touches neither the text nor the table. A
 * replacement modal runner operates the dialog in place of a user.
 */
#include "ControlTestSupport.h"
#include "controls/ModalRunner.h"
#include "controls/Vzcalcul.h"
#include "controls/XxDBNum.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orv::controls;
using namespace orv::controls::test;

namespace {

// The base class holds the table and source, so they outlive the form and the bound edit that the
// form owns.
struct NumericForm : BoundRecord {
    NumericForm()
    {
        edit = new TXXNumericDBEdit(&form);
        edit->SetDataSource(&source);
        edit->SetDataField(QStringLiteral("Length"));
        edit->setGeometry(0, 0, 117, 25);
        form.show();
    }
    void leave()
    { leaveControl(edit->GetEditBox()); }
    QWidget form;
    TXXNumericDBEdit *edit = nullptr;
};

TEST(TXXNumericDBEdit, CalculatorResultGoesToTheFieldOnLeaving)
{
    NumericForm f;
    QString opened;
    QString title;
    // The runner works on the calculator that opened at 12.5: times 2, evaluated, gives 25. It
    // captures locals by reference, so the previous runner is put back before they go out of
    // scope.
    const ModalRunner previous = SetModalRunner([&](QDialog &d) {
        auto &calc = static_cast<TMagicCalculatorBase &>(d);
        opened = calc.GetDisplay();
        title = calc.windowTitle();
        calc.engine().setOperator(QLatin1Char('x'));
        calc.engine().insert(QStringLiteral("2"));
        calc.engine().evaluate();
        return int(QDialog::Accepted);
    });
    f.edit->SetCalculatorCaption(QStringLiteral("Total Area (S.F.)"));
    f.edit->CalculatorButton()->click();
    SetModalRunner(previous);
    EXPECT_EQ(opened, QStringLiteral("12.5"));
    EXPECT_EQ(title, QStringLiteral("Total Area (S.F.)"));
    EXPECT_EQ(f.edit->GetEditBox()->text(), QStringLiteral("25"));
    EXPECT_EQ(f.edit->GetEditBox()->selectedText(), QStringLiteral("25"));
    // The table is already editing although the field still holds 12.5. Only leaving the box
    // writes the 25.
    EXPECT_EQ(f.table.state(), orv::db::DataSetState::Edit);
    EXPECT_DOUBLE_EQ(f.length(), 12.5);
    f.leave();
    EXPECT_DOUBLE_EQ(f.length(), 25);
}

TEST(TXXNumericDBEdit, CancelAndEmptyField)
{
    NumericForm f;
    // The field is emptied and posted first, so the table is back in Browse and the last check can
    // show that cancelling started no edit.
    f.table.edit();
    f.table.fieldByName(QStringLiteral("Length"))->clear();
    f.table.post();
    QString opened;
    const ModalRunner previous = SetModalRunner([&](QDialog &d) {
        opened = static_cast<TMagicCalculatorBase &>(d).GetDisplay();
        return int(QDialog::Rejected);
    });
    f.edit->CalculatorButton()->click();
    SetModalRunner(previous);
    // An empty field opens the calculator at 0, but that 0 must not find its way into the text box
    // after a cancel.
    EXPECT_EQ(opened, QStringLiteral("0"));
    EXPECT_EQ(f.edit->GetEditBox()->text(), QString());
    EXPECT_EQ(f.table.state(), orv::db::DataSetState::Browse);
}

TEST(TXXNumericDBEdit, KeepsRoomForItsButtonAndFollowsTheDataSet)
{
    NumericForm f;
    f.edit->resize(10, 25);
    // The requested 10 pixels are raised to two button widths plus 2.
    EXPECT_EQ(f.edit->width(), 2 * f.edit->CalculatorButton()->width() + 2);
    f.table.close();
    // Made read-only while closed; the text box takes over the state when the table opens again.
    f.table.setReadOnly(true);
    f.table.open();
    EXPECT_TRUE(f.edit->GetEditBox()->isReadOnly());
}

} // namespace
