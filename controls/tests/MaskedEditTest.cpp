/*
 * These tests drive TdsEdit the way a user would and read the result back through Text() and
 * Value(). A typical test sets options and a format, puts text in by key clicks or a setter, then
 * leaves the edit or calls Commit(), which turns the text into a value and formats it again. Focus
 * is mostly imitated by events sent straight to the edit, so no window has to be shown. The last
 * test needs real focus and therefore shows and activates a form.
 */
#include "controls/DateText.h"
#include "controls/dsEdit.h"
#include "platform/core/DateNumbers.h"

#include <QApplication>
#include <QFocusEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv::controls;

namespace {

// Delivers the focus event straight to the widget, so its handler runs even in a window that was
// never shown. hasFocus() is not changed by this. sendEvent() returns only after the event is
// handled, so the event can live on the stack.
void enter(QWidget *w)
{
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &in);
}

// Counterpart of enter(). Callers read Value() and Text() right afterwards, so they depend on the
// edit committing its text while this event is handled.
void leave(QWidget *w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// The initial options with some added and some taken away.
TSuperOptions changedOptions(const std::vector<TSuperOption> &add, const std::vector<TSuperOption> &remove = {})
{
    // A temporary edit supplies the options, so the base set follows whatever the constructor
    // chooses. with() and without() hand back the changed set, which is why each result is
    // assigned again.
    TSuperOptions options = TdsEdit().Options();
    for (TSuperOption o : add)
        options = options.with(o);
    // Removal runs last, so an option named in both lists ends up off.
    for (TSuperOption o : remove)
        options = options.without(o);
    return options;
}

// Expected dates go through the same conversion as the product code, so these tests fix which date
// was read and not how days are numbered.
double dayNumber(const QDate &d)
{
    return orv::DateToNumber(d);
}

TEST(TdsEdit, MasksBecomeQtInputMasks)
{
    // In qt, the character after the semicolon is the blank that Qt shows in unfilled places.
    // keepLiterals tells whether Text() includes the fixed characters.
    struct Case {
        QString mask;
        QString qt;
        bool keepLiterals;
    };
    // The digit codes swap meaning between the two notations: an optional 9 becomes Qt's 0, and a
    // required 0 becomes Qt's 9, so ">LL0" turns into ">AA9". Fixed letters that Qt would read as
    // mask codes need a backslash: in "Box 9" that is B and x, but not o. A middle field of 0, as
    // in ";0;_", turns keepLiterals off; a mask without that field, even an empty one, leaves it
    // on.
    const Case cases[] = {
        {EditMaskOfFormat(foPhone), QStringLiteral("(000)000-0000; "), true},
        {EditMaskOfFormat(foZipCode), QStringLiteral("00000-0000; "), true},
        {EditMaskOfFormat(foSocial), QStringLiteral("000-00-0000; "), true},
        {EditMaskOfFormat(foTime), QStringLiteral("00:00aa; "), true},
        {EditMaskOfFormat(foPhoneExt), QStringLiteral("(000)000-0000 \\x0000; "), true},
        {QStringLiteral(">LL0;0;_"), QStringLiteral(">AA9;_"), false},
        {QStringLiteral("aA-cC#"), QStringLiteral("nN-xX#; "), true},
        {QStringLiteral("Box 9"), QStringLiteral("\\Bo\\x 0; "), true},
        {QString(), QString(), true},
    };
    for (const Case &c : cases) {
        const QtMask qt = TranslateEditMask(c.mask);
        EXPECT_EQ(qt.inputMask, c.qt) << c.mask.toStdString();
        EXPECT_EQ(qt.keepLiterals, c.keepLiterals) << c.mask.toStdString();
    }
}

TEST(TdsEdit, PatternKindsKeepTheTextAsTyped)
{
    struct Case {
        TFormat format;
        const char *typed;
        QString text;
    };
    // Unfilled places come back as spaces, so the length of the text never varies within a format.
    // For "12a34" the letter is refused and takes no place: four digits fill the first group of
    // five, which gives "1234 ", then the hyphen and four blanks.
    const Case cases[] = {
        {foPhone, "", QStringLiteral("(   )   -    ")},
        {foPhone, "5551234567", QStringLiteral("(555)123-4567")},
        {foPhone, "555123", QStringLiteral("(555)123-    ")}, // an incomplete number is kept
        {foZipCode, "12345", QStringLiteral("12345-    ")},
        {foZipCode, "123456789", QStringLiteral("12345-6789")},
        {foZipCode, "12a34", QStringLiteral("1234 -    ")},  // only digits go in
        {foSocial, "123456789", QStringLiteral("123-45-6789")},
    };
    for (const Case &c : cases) {
        TdsEdit edit;
        edit.SetFormat(c.format);
        enter(&edit);
        // Keys go in at the cursor, so it has to stand before the first place. Passing false also
        // drops any selection.
        edit.home(false);
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        leave(&edit);
        EXPECT_EQ(edit.Text(), c.text) << c.typed;
        // Pattern formats carry text only; even a full row of digits leaves the value at 0.
        EXPECT_EQ(edit.Value(), 0);
    }
    // Text written by a form reads back as written.
    TdsEdit edit;
    edit.SetFormat(foPhone);
    edit.SetText(QStringLiteral("(555)123-4567"));
    EXPECT_EQ(edit.Text(), QStringLiteral("(555)123-4567"));
    // alignment() also holds vertical bits, so they are masked off before comparing.
    EXPECT_EQ(edit.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

TEST(TdsEdit, CustomMaskWithoutLiteralsStoresTheTypedPlaces)
{
    // The 0 in the mask's second field separates what is shown from what is stored: the display
    // has the hyphen, "12-34", while Text() returns only the typed places, "1234".
    TdsEdit edit;
    edit.SetFormat(foCustom);
    edit.SetCustomMask(QStringLiteral("99\\-99;0; "));
    QTest::keyClicks(&edit, QStringLiteral("1234"));
    EXPECT_EQ(edit.displayText(), QStringLiteral("12-34"));
    EXPECT_EQ(edit.Text(), QStringLiteral("1234"));
}

TEST(TdsEdit, PercentEntersWithoutTheSign)
{
    // The value is a fraction and the text is a hundred times that: 0.125 shows as "12.50%".
    // Entering drops the sign and selects everything, so typing 7 replaces the whole text, and
    // leaving stores 7 / 100 = 0.07.
    TdsEdit edit;
    edit.SetFormat(foPercent);
    edit.SetValue(0.125);
    EXPECT_EQ(edit.Text(), QStringLiteral("12.50%"));
    EXPECT_EQ(edit.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    enter(&edit);
    EXPECT_EQ(edit.Text(), QStringLiteral("12.50"));
    EXPECT_EQ(edit.selectedText(), QStringLiteral("12.50"));
    QTest::keyClick(&edit, Qt::Key_7);
    leave(&edit);
    EXPECT_DOUBLE_EQ(edit.Value(), 0.07);
    EXPECT_EQ(edit.Text(), QStringLiteral("7.00%"));
}

TEST(TdsEdit, NumberTexts)
{
    // shown is the text while the edit is not entered, and entered is the plain form offered for
    // typing. For 1234.5 the dollar sign and the thousands comma disappear on entering; for -45
    // the brackets become a minus sign.
    struct Case {
        TFormat format;
        double value;
        std::vector<TSuperOption> extra;
        QString shown;
        QString entered;
    };
    // 2.125 is exact in binary, so it is a true half and rounding to even would give 2.12 instead
    // of 2.13. Zero shows as empty text unless soShowZero is on.
    const Case cases[] = {
        {foDollar, -45, {}, QStringLiteral("($45.00)"), QStringLiteral("-45.00")},
        {foDollar, 1234.5, {}, QStringLiteral("$1,234.50"), QStringLiteral("1234.50")},
        {foReal, 3.14159, {}, QStringLiteral("3.14"), QStringLiteral("3.14")},
        {foInteger, 42.4, {}, QStringLiteral("42"), QStringLiteral("42")},
        {foPctNS, 0.5, {}, QStringLiteral("50.00"), QStringLiteral("50.00")},
        {foReal, 2.125, {soRoundValue}, QStringLiteral("2.13"), QStringLiteral("2.13")}, // halves away from zero
        {foReal, -2.125, {soRoundValue}, QStringLiteral("-2.13"), QStringLiteral("-2.13")},
        {foReal, 0, {}, QString(), QString()},
        {foReal, 0, {soShowZero}, QStringLiteral("0.00"), QStringLiteral("0.00")},
    };
    for (const Case &c : cases) {
        TdsEdit edit;
        edit.SetOptions(changedOptions(c.extra));
        edit.SetFormat(c.format);
        edit.SetValue(c.value);
        EXPECT_EQ(edit.Text(), c.shown) << c.value;
        enter(&edit);
        EXPECT_EQ(edit.Text(), c.entered) << c.value;
        // Leaving without typing has to bring back the shown form, so the plain text must be read
        // back correctly even for negative and empty entries.
        leave(&edit);
        EXPECT_EQ(edit.Text(), c.shown) << c.value;
    }
}

TEST(TdsEdit, UnreadableNumberReadsAsFarAsItCan)
{
    // Reading stops at the first character that cannot continue the number, so "12.5.3" yields
    // 12.5. "abc" has no number at its start and yields 0, which shows as empty because soShowZero
    // is off.
    TdsEdit edit;
    edit.SetFormat(foReal);
    edit.setText(QStringLiteral("12.5.3"));
    edit.Commit();
    EXPECT_DOUBLE_EQ(edit.Value(), 12.5);
    edit.setText(QStringLiteral("abc"));
    edit.Commit();
    EXPECT_EQ(edit.Value(), 0);
    EXPECT_EQ(edit.Text(), QString());
}

TEST(TdsEdit, LimitsHoldCommittedValues)
{
    // Limits act when a value is committed, not when they are set. Raising the minimum to 60
    // leaves 50 alone until Commit() lifts it to 60; later 5 becomes 10 and 500 becomes 100. With
    // soMinMaxZero, 0 is let through although it lies below the minimum of 10.
    TdsEdit edit;
    edit.SetFormat(foReal);
    edit.SetOptions(edit.Options().with(soMinMaxUsed));
    edit.SetMaxValue(100);
    edit.SetValue(50);
    edit.SetMinValue(60); // held only at the next commit
    EXPECT_DOUBLE_EQ(edit.Value(), 50);
    edit.Commit();
    EXPECT_DOUBLE_EQ(edit.Value(), 60);
    edit.SetMinValue(10);
    edit.setText(QStringLiteral("5"));
    edit.Commit();
    EXPECT_DOUBLE_EQ(edit.Value(), 10);
    edit.setText(QStringLiteral("500"));
    edit.Commit();
    EXPECT_DOUBLE_EQ(edit.Value(), 100);
    edit.SetOptions(edit.Options().with(soMinMaxZero));
    edit.setText(QStringLiteral("0"));
    edit.Commit();
    EXPECT_EQ(edit.Value(), 0);
}

TEST(TdsEdit, ShortDateReadsTheFirstOfTheMonth)
{
    // The pivot is not a property of the edit, so it is set before any date is read. With 2030,
    // the year 25 reads as 2025 and 45 as 1945.
    SetDatePivot(2030);
    TdsEdit edit;
    edit.SetFormat(foShortDate);
    EXPECT_EQ(edit.Text(), QStringLiteral("  /  "));
    enter(&edit);
    edit.home(false);
    QTest::keyClicks(&edit, QStringLiteral("0325"));
    leave(&edit);
    // The format has no day, so the first of the month is stored.
    EXPECT_EQ(edit.Value(), dayNumber(QDate(2025, 3, 1)));
    EXPECT_EQ(edit.Text(), QStringLiteral("03/25"));
    edit.SetText(QStringLiteral("03/45"));
    edit.Commit();
    EXPECT_EQ(edit.Value(), dayNumber(QDate(1945, 3, 1)));
}

TEST(TdsEdit, UnreadableDateIsEmpty)
{
    // Month 13 cannot be read, so the value falls to 0 and only the separators show. With
    // soShowZero the same 0 is formatted as a date, and day number 0 is 12/30/1899. The final
    // valid leap day shows that the failed reads leave nothing behind.
    TdsEdit edit;
    edit.SetFormat(foFullDate);
    edit.SetText(QStringLiteral("13/45/2020"));
    edit.Commit();
    EXPECT_EQ(edit.Value(), 0);
    EXPECT_EQ(edit.Text(), QStringLiteral("  /  /    "));
    edit.SetOptions(edit.Options().with(soShowZero));
    edit.SetText(QStringLiteral("13/45/2020"));
    edit.Commit();
    EXPECT_EQ(edit.Text(), QStringLiteral("12/30/1899"));
    edit.SetValue(dayNumber(QDate(2024, 2, 29)));
    EXPECT_EQ(edit.Text(), QStringLiteral("02/29/2024"));
}

TEST(TdsEdit, KeyFilters)
{
    struct Case {
        TFormat format;
        std::vector<TSuperOption> add, remove;
        const char *typed;
        QString text;
    };
    // soNumericOnly drops the minus sign that a real number otherwise accepts. soAlphaOnly still
    // lets spaces, commas, hyphens and periods through, and together the two options accept
    // letters and digits but not ";". The underscore replaces a space even when soAllowspaces is
    // off. The last case adds and removes nothing, so it shows that spaces are allowed initially.
    const Case cases[] = {
        {foReal, {soNumericOnly}, {}, "-12", QStringLiteral("12")},
        {foReal, {}, {}, "-1 2a", QStringLiteral("-12")},
        {foText, {soAlphaOnly}, {}, "Ab1, c-d.", QStringLiteral("Ab, c-d.")},
        {foText, {soAlphaOnly, soNumericOnly}, {}, "a1;b", QStringLiteral("a1b")},
        {foText, {soSpaceToUnderscore}, {soAllowspaces}, "a b", QStringLiteral("a_b")},
        {foText, {}, {soAllowspaces}, "a b", QStringLiteral("ab")},
        {foText, {}, {}, "a b", QStringLiteral("a b")},
    };
    for (const Case &c : cases) {
        TdsEdit edit;
        edit.SetOptions(changedOptions(c.add, c.remove));
        edit.SetFormat(c.format);
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        // The text is read without leaving the edit, so only the key filter has acted on it and no
        // commit has.
        EXPECT_EQ(edit.text(), c.text) << c.typed;
    }
}

TEST(TdsEdit, ProperCaseOnCommit)
{
    // Commit() also lowers the letters after the first one, which is how "jOHN" becomes "John".
    TdsEdit edit;
    edit.SetOptions(edit.Options().with(soProperCase));
    edit.SetText(QStringLiteral("jOHN q public"));
    edit.Commit();
    EXPECT_EQ(edit.Text(), QStringLiteral("John Q Public"));
}

TEST(TdsEdit, EnterMovesOnAndReadOnlyRunsNoEvents)
{
    QWidget form;
    auto *phone = new TdsEdit(&form);
    // Created second, this edit follows phone in the tab order, which makes it the target when
    // Return moves on.
    auto *next = new TdsEdit(&form);
    phone->SetFormat(foPhone);
    form.show();
    form.activateWindow();
    // hasFocus() is true only inside the active window, so the test stops here if the form cannot
    // be activated.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    phone->setFocus();
    ASSERT_TRUE(phone->hasFocus());
    QSignalSpy returned(phone, &TdsEdit::OnReturn);
    QTest::keyClick(phone, Qt::Key_Return);
    EXPECT_EQ(returned.size(), 1);
    EXPECT_TRUE(next->hasFocus());

    next->SetReadOnly(true);
    EXPECT_EQ(next->ShownColor(), QApplication::palette().color(QPalette::Button));
    QSignalSpy entered(next, &TdsEdit::OnEnter);
    QSignalSpy exited(next, &TdsEdit::OnExit);
    // Focus starts on the read-only edit, so these three calls leave it, enter it and leave it
    // again. Both spies must still count nothing.
    phone->setFocus();
    next->setFocus();
    phone->setFocus();
    EXPECT_EQ(entered.size(), 0);
    EXPECT_EQ(exited.size(), 0);
    next->SetReadOnly(false);
    // Turning read-only off brings back the edit's own colour, so the palette's button colour was
    // only a temporary display.
    EXPECT_EQ(next->ShownColor(), next->Color());
}

} // namespace
