/*
 * These tests bind a measure edit to the Length field, which starts at 12.5 feet, and check the
 * way from typed text to the field and back to formatted text. Typing changes only the text box;
 * leaving it parses the text, writes the field and shows the stored measure again. Bad input goes
 * to the shared message recorder instead, and the field keeps its value. The calculator dialog is
 * replaced by a function, so no test waits for a user.
 */
#include "ControlTestSupport.h"
#include "controls/ModalRunner.h"
#include "controls/Vzcalclm.h"
#include "controls/XXDBLinM.h"
#include "platform/dataui/FieldLink.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orv::controls;
using namespace orv::controls::test;

namespace {

// The table and source belong to the base class, so they are built before the form and destroyed
// after it; the edit never outlives its data. The form owns both child widgets and deletes them.
struct MeasureForm : BoundRecord {
    MeasureForm()
    {
        edit = new TXXMeasureDBEdit(&form);
        edit->setObjectName(QStringLiteral("LengthEdit"));
        edit->SetDataSource(&source);
        edit->SetDataField(QStringLiteral("Length"));
        edit->setGeometry(0, 0, 117, 25);
        other = new QLineEdit(&form);
        other->move(0, 40);
        form.show();
        form.activateWindow();
        // The recorder is shared between tests. Clearing it last means that later counts include
        // only messages from the test itself.
        recorder().clear();
    }
    // Types into the text box and leaves it.
    void typeAndLeave(const QString &text)
    {
        edit->FocusEditBox();
        // Selecting all makes the typed text replace the shown measure instead of being added to
        // it.
        edit->TextBox()->lineEdit()->selectAll();
        QTest::keyClicks(edit->TextBox()->lineEdit(), text);
        leave();
    }
    void leave()
    { leaveControl(edit->TextBox()); }

    QWidget form;
    TXXMeasureDBEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

TEST(TXXMeasureDBEdit, ShowsTheFieldAsFeetAndInches)
{
    MeasureForm f;
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("12' 6.00\""));
    EXPECT_DOUBLE_EQ(f.edit->Value(), 12.5);
    // The field can be written only while the table is editing. The edit follows the change at
    // once, without a post.
    f.table.edit();
    f.table.fieldByName(QStringLiteral("Length"))->setAsFloat(5.9999999);
    // Whole feet are cut, not rounded: 5 stays, and the remaining 0.9999999 × 12 = 11.9999988
    // inches rounds to 12.00 without carrying into the feet.
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("5' 12.00\""));
}

TEST(TXXMeasureDBEdit, WritesTheFieldOnLeavingBeforeTheExitHandler)
{
    MeasureForm f;
    // The handler copies the field at the moment of OnExit, which proves the order: the field
    // already holds 12 + 6.333 / 12 = 12.52775 by then.
    double seenByExit = 0;
    QObject::connect(f.edit, &TXXAbstractControl::OnExit, [&] { seenByExit = f.length(); });
    f.typeAndLeave(QStringLiteral("12' 6.333\""));
    EXPECT_DOUBLE_EQ(f.length(), 12.52775);
    EXPECT_DOUBLE_EQ(seenByExit, 12.52775);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("12' 6.33\""));
}

TEST(TXXMeasureDBEdit, MalformedMeasureIsReportedAndTheFieldKept)
{
    // M is a unit of its own but not an inch mark, so parsing fails after the 6. The error appears
    // as one message, and the box goes back to the field's 12.5 feet.
    MeasureForm f;
    f.typeAndLeave(QStringLiteral("12'6M"));
    EXPECT_DOUBLE_EQ(f.length(), 12.5);
    ASSERT_EQ(recorder().texts().size(), 1);
    EXPECT_EQ(recorder().texts().front(), QStringLiteral("EConvertError\n\rM is not a valid inch specifier."));
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("12' 6.00\""));
}

TEST(TXXMeasureDBEdit, FiltersKeysAndEscapeRestoresTheField)
{
    MeasureForm f;
    f.edit->FocusEditBox();
    QLineEdit *line = f.edit->TextBox()->lineEdit();
    line->clear();
    QTest::keyClicks(line, QStringLiteral("-1x2cM"));
    // The minus sign and the x are filtered out, while c and M stay because they can spell a unit.
    EXPECT_EQ(line->text(), QStringLiteral("12cM"));
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("12' 6.00\""));
}

TEST(TXXMeasureDBEdit, FollowsTheDataSetsState)
{
    MeasureForm f;
    EXPECT_FALSE(f.edit->TextBox()->lineEdit()->isReadOnly());
    f.table.close();
    EXPECT_EQ(f.edit->GetText(), QString());
    // The table is closed while it is made read-only; on reopening, the edit picks up the new
    // state and disables the calculator button too.
    f.table.setReadOnly(true);
    f.table.open();
    EXPECT_TRUE(f.edit->TextBox()->lineEdit()->isReadOnly());
    EXPECT_FALSE(f.edit->CalculatorButton()->isEnabled());
}

TEST(TXXMeasureDBEdit, CalculatorResultIsStoredAndReformatted)
{
    MeasureForm f;
    QString opened;
    // The replacement runner receives the dialog instead of showing it, keys in 5'6 and accepts.
    // The result, 5 + 6 / 12 = 5.5, reaches the field without leaving the edit.
    const ModalRunner previous = SetModalRunner([&opened](QDialog &d) {
        auto &calc = static_cast<TMagicCalcLM &>(d);
        opened = calc.GetDisplay();
        // The calculator opens on the field's measure, so it is emptied before the new keys go in.
        calc.engine().clearAll();
        calc.engine().insert(QStringLiteral("5"));
        calc.engine().insert(QStringLiteral("'"));
        calc.engine().insert(QStringLiteral("6"));
        return int(QDialog::Accepted);
    });
    f.edit->CalculatorButton()->click();
    // The runner refers to a local variable, so it must be taken out before the test ends.
    SetModalRunner(previous);
    EXPECT_EQ(opened, QStringLiteral("12' 6.00\""));
    EXPECT_DOUBLE_EQ(f.length(), 5.5);
    EXPECT_EQ(f.edit->GetText(), QStringLiteral("5' 6.00\""));
}

TEST(TXXMeasureDBEdit, KeepsRoomForItsButton)
{
    MeasureForm f;
    // A width of 10 is too small, so the edit grows to two button widths plus 2 pixels, with the
    // button against its right edge.
    f.edit->resize(10, 25);
    EXPECT_EQ(f.edit->width(), 2 * f.edit->CalculatorButton()->width() + 2);
    EXPECT_EQ(f.edit->CalculatorButton()->x() + f.edit->CalculatorButton()->width(), f.edit->width());
}

} // namespace
