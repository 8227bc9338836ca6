/*
 * Drives the two date edits the way a user would, by calendar, double click, Enter and typing, and
 * checks what reaches the text, the value and the record. A modal runner plays the user's part in
 * the calendar dialog and is put back after each use. In the bound edit a picked date goes into
 * the text and puts the table into Edit, and the field is written when the focus leaves. The
 * unbound edit keeps a value apart from its text, and typing changes just the text.
 */
#include "ControlTestSupport.h"
#include "controls/Calendun.h"
#include "controls/DateText.h"
#include "controls/ModalRunner.h"
#include "controls/XxDBDate.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orv::controls;
using namespace orv::controls::test;

namespace {

// BoundRecord fills Length but not Taken, so the edit starts on an empty date with the table in
// Browse.
struct DateForm : BoundRecord {
    DateForm()
    {
        edit = new TXXDateDBEdit(&form);
        // The calendar dialog takes its title from here, as the first test checks.
        edit->setWindowTitle(QStringLiteral("Date Taken"));
        edit->SetDataSource(&source);
        edit->SetDataField(QStringLiteral("Taken"));
        edit->setGeometry(0, 0, 117, 25);
        form.show();
        recorder().clear();
    }
    QDate taken() const { return table.fieldByName(QStringLiteral("Taken"))->asDate(); }
    // Sends the focus-out event straight to the inner edit box, so the form need not be the active
    // window.
    void leave()
    { leaveControl(edit->GetEditBox()); }
    QWidget form;
    TXXDateDBEdit *edit = nullptr;
};

// The runner notes the date and title while the dialog exists and then cancels. The text must stay
// empty and the table in Browse: opening the calendar alone starts no edit.
TEST(TXXDateDBEdit, CalendarOpensOnTodayForAnEmptyFieldAndCancelKeepsIt)
{
    DateForm f;
    QDate shown;
    QString title;
    const ModalRunner previous = SetModalRunner([&](QDialog &d) {
        shown = d.findChild<QCalendarWidget *>(QStringLiteral("Calendar1"))->selectedDate();
        title = d.windowTitle();
        return int(QDialog::Rejected);
    });
    f.edit->CalendarButton()->click();
    SetModalRunner(previous);
    EXPECT_EQ(shown, QDate::currentDate());
    EXPECT_EQ(title, QStringLiteral("Date Taken"));
    EXPECT_TRUE(f.edit->GetEditBox()->text().isEmpty());
    EXPECT_EQ(f.table.state(), orv::db::DataSetState::Browse);
}

// One month up from 12/15/2024 must carry into the next year and keep the day: 2025, January,
// 01/15/2025.
TEST(TXXDateDBEdit, PickedDateEntersEditAndIsWrittenOnLeaving)
{
    DateForm f;
    const ModalRunner previous = SetModalRunner([](QDialog &d) {
        // The cast holds because the calendar button opens a TCalendarDlg; the runner itself is
        // handed a plain QDialog.
        auto &dlg = static_cast<TCalendarDlg &>(d);
        d.findChild<QCalendarWidget *>(QStringLiteral("Calendar1"))->setSelectedDate(QDate(2024, 12, 15));
        dlg.SpinButton1UpClick();
        EXPECT_EQ(d.findChild<QSpinBox *>(QStringLiteral("SpinEdit1"))->value(), 2025);
        EXPECT_EQ(d.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QStringLiteral("January"));
        d.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        // Returns what the click on OK left in the dialog, so the control sees the true outcome.
        return d.result();
    });
    f.edit->CalendarButton()->click();
    SetModalRunner(previous);
    EXPECT_EQ(f.table.state(), orv::db::DataSetState::Edit);
    // The new date stands selected in the box, and the field gets it only with the leave() below.
    EXPECT_EQ(f.edit->GetEditBox()->selectedText(), QStringLiteral("01/15/2025"));
    f.leave();
    EXPECT_EQ(f.taken(), QDate(2025, 1, 15));
}

TEST(TXXDateDBEdit, DoubleClickEntersToday)
{
    DateForm f;
    QTest::mouseDClick(f.edit->GetEditBox(), Qt::LeftButton);
    EXPECT_EQ(f.table.state(), orv::db::DataSetState::Edit);
    EXPECT_EQ(f.edit->GetEditBox()->text(), DateToText(QDate::currentDate()));
}

// Return checks the text without the focus leaving. An empty text counts as malformed here and is
// quoted in the message as a pair of empty quotes.
TEST(TXXDateDBEdit, EnterChecksTheTypedDate)
{
    DateForm f;
    QTest::keyClick(f.edit->GetEditBox(), Qt::Key_Return);
    ASSERT_EQ(recorder().texts().size(), 1);
    EXPECT_EQ(recorder().texts().front(),
              QStringLiteral("Invalid Date format: \"\"\r\n\r\nPlease format the date as: mm/dd/yyyy"));
    recorder().clear();
    f.edit->GetEditBox()->setText(QStringLiteral("03/04/2025"));
    QTest::keyClick(f.edit->GetEditBox(), Qt::Key_Return);
    EXPECT_TRUE(recorder().texts().isEmpty());
}

TEST(TXXDateDBEdit, FollowsTheDataSet)
{
    DateForm f;
    f.table.edit();
    f.table.fieldByName(QStringLiteral("Taken"))->setAsDate(QDate(2025, 3, 4));
    EXPECT_EQ(f.edit->GetEditBox()->text(), QStringLiteral("03/04/2025"));
    f.table.cancel();
    f.table.close();
    // The flag is set while the table is closed, and the edit must take it up when the table opens
    // again.
    f.table.setReadOnly(true);
    f.table.open();
    EXPECT_TRUE(f.edit->GetEditBox()->isReadOnly());
}

} // namespace

#include "controls/VZMGDate.h"

namespace {

// Value and Text part when something is typed or double-clicked, and meet again when a date is
// picked or SetValue is called.
TEST(TMagicDateEdit, ValueChangesOnlyWhenWrittenOrPicked)
{
    QWidget form;
    auto *edit = new TMagicDateEdit(&form);
    edit->SetCaption(QStringLiteral("Date 1"));
    form.show();
    QDate opened;
    // Starts as a text the dialog would not give, so that the empty title expected below proves
    // the runner has set it.
    QString title = QStringLiteral("unset");
    const ModalRunner previous = SetModalRunner([&](QDialog &d) {
        opened = d.findChild<QCalendarWidget *>(QStringLiteral("Calendar1"))->selectedDate();
        title = d.windowTitle();
        d.findChild<QCalendarWidget *>(QStringLiteral("Calendar1"))->setSelectedDate(QDate(2025, 6, 1));
        d.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        return d.result();
    });
    edit->CalendarButton()->click();
    EXPECT_EQ(opened, QDate::currentDate());
    EXPECT_EQ(title, QString());
    EXPECT_EQ(edit->Value(), QDate(2025, 6, 1));
    EXPECT_EQ(edit->Text(), QStringLiteral("06/01/2025"));

    edit->SetText(QStringLiteral("07/04/2025"));
    edit->CalendarButton()->click();
    SetModalRunner(previous);
    // The typed 07/04/2025 never became the value, so the calendar opens on the 06/01/2025 picked
    // before.
    EXPECT_EQ(opened, QDate(2025, 6, 1));

    QTest::mouseDClick(edit->EditBox(), Qt::LeftButton);
    EXPECT_EQ(edit->Text(), DateToText(QDate::currentDate()));
    // The double click put today into the text; the value is still the date picked in the
    // calendar.
    EXPECT_EQ(edit->Value(), QDate(2025, 6, 1));
    edit->SetValue(QDate(2024, 2, 29));
    EXPECT_EQ(edit->Text(), QStringLiteral("02/29/2024"));
}

} // namespace
