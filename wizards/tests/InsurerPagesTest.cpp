// The worked examples and edge cases of the insurer report wizards: independent boxes,
// negated answers, radio pairs, Yes/No groups, strict money and the claim-filled markers.

#include "foundation/Formatting.h"
#include "wizards/CignaWiz.h"
#include "wizards/ShortWiz.h"
#include "wizards/TrvMbpia48Wiz.h"
#include "wizards/TrvMbpiaCprWiz.h"
#include "wizards/TrvMbpiaRfpWiz.h"
#include "wizards/TrvRfpWiz.h"
#include "wizards/TrvTenDayWiz.h"
#include "wizards/tests/InsurerPagesFixture.h"

#include <QMouseEvent>
#include <QTest>

namespace {

using InsurerPagesTest = InsurerPagesFixture;

// Several answer names can share one box: both spellings of "residential" drive CheckBox11 and
// both spellings of "masonry" drive CheckBox21. The page lives in an inner block because it writes
// its controls back to the form when it goes away, so the stored answers are read after the
// closing brace.
TEST_F(InsurerPagesTest, CignaBoxesAreIndependentAndBothSpellingsTakeTheBox)
{
    {
        auto p = page<TCigna1_Wiz1>("CIGNA < 10 REPORT", {{"HANDLE 1 X", ""},
                                                          {"HANDLE 3 X", ""},
                                                          {"COVERAGE IN FILE YES X", ""},
                                                          {"COVERAGE IN FILE NO X", ""},
                                                          {"RESIDENTAIL X", "X"},
                                                          {"RESIDENTIAL X", "  "},
                                                          {"MASONRY X", "x"},
                                                          {"MASONARY X", ""}});
        // The answer delivered later decides the box.
        EXPECT_FALSE(box(p.get(), "CheckBox11")->isChecked());
        // The lower-case x of MASONRY X counts as a tick, but the empty MASONARY X is delivered
        // after it and clears the box again. The order of the answers decides, not the spelling.
        EXPECT_FALSE(box(p.get(), "CheckBox21")->isChecked());
        // These answers are stored empty, so one click on each box ticks it. Clicks are used
        // rather than setChecked, because a click is what would trigger any clearing between
        // boxes.
        for (const char *name : {"CheckBox1", "CheckBox3", "CheckBox5", "CheckBox6"})
            box(p.get(), name)->click();
        box(p.get(), "CheckBox11")->click();
        // The Yes and No boxes of one question stay ticked together here; neither click may clear
        // the other.
        EXPECT_TRUE(box(p.get(), "CheckBox5")->isChecked() && box(p.get(), "CheckBox6")->isChecked());
    }
    // Both halves of "coverage in file" are saved as ticked, so nothing settles the contradiction
    // on the way out either.
    EXPECT_EQ(answers({"HANDLE 1 X", "HANDLE 3 X", "COVERAGE IN FILE YES X", "COVERAGE IN FILE NO X"}),
              (QStringList{kTick, kTick, kTick, kTick}));
    // One click on CheckBox11 is saved under both of its names. CheckBox21 was never touched, yet
    // its stored "x" and "" both become kClear: saving writes the state of the box to every name
    // it serves, whatever was stored before.
    EXPECT_EQ(answers({"RESIDENTAIL X", "RESIDENTIAL X", "MASONRY X", "MASONARY X"}),
              (QStringList{kTick, kTick, kClear, kClear}));
}

// Loading a claim-filled answer is no change of the user's: paging through leaves the
// override bits as they were; typing sets them.
TEST_F(InsurerPagesTest, CignaClaimFilledAnswersAreOverriddenOnlyByTheUser)
{
    // One form serves all the pages of this test, so an override bit set by mistake in an early
    // block would still be seen by the checks further down.
    makeForm(QStringLiteral("CIGNA < 10 REPORT"), {{"LOSS TYPE", "Wind"},
                                                   {"APPLICABLE FORM", "HO-3"},
                                                   {"MORTGAGEE NAME", "First Bank"},
                                                   {"LOSS PAYEE NAME", ""}});
    { TCigna1_Wiz1 untouched(nullptr, true); }
    { TCigna1_wiz3 untouched(nullptr, true); }
    // Both pages have loaded, saved and gone by now. A page that took its own filling of the edits
    // for typing would have set bits here.
    for (const char *name : {"LOSS TYPE", "APPLICABLE FORM", "MORTGAGEE NAME", "LOSS PAYEE NAME"})
        EXPECT_FALSE(overridden(QLatin1String(name))) << name;
    {
        TCigna1_Wiz1 p(nullptr, true);
        // Setting the text after the constructor has finished counts as the user's change, which
        // is why the tests need no key presses for it.
        edit(&p, "Edit5")->setText(QStringLiteral("HO-3 ed. 2000"));
    }
    {
        TCigna1_wiz3 p(nullptr, true);
        // This answer starts empty, so the edit also shows that a claim-filled answer without any
        // stored text can be overridden.
        edit(&p, "Edit12")->setText(QStringLiteral("Payee"));
    }
    // The bits belong to single answers, not to a page or a form: the edits above mark their own
    // two answers and leave LOSS TYPE and MORTGAGEE NAME clear.
    EXPECT_FALSE(overridden(QStringLiteral("LOSS TYPE")));
    EXPECT_TRUE(overridden(QStringLiteral("APPLICABLE FORM")));
    EXPECT_FALSE(overridden(QStringLiteral("MORTGAGEE NAME")));
    EXPECT_TRUE(overridden(QStringLiteral("LOSS PAYEE NAME")));
    EXPECT_EQ(answer(QStringLiteral("LOSS PAYEE NAME")), QStringLiteral("Payee"));
}

TEST_F(InsurerPagesTest, CignaMemoKeepsItsLinesAndMoneyIsLenient)
{
    {
        // The stored text breaks its lines with CR LF, while a QPlainTextEdit hands its text back
        // with plain LF. The expected text therefore differs from the stored one by the carriage
        // return.
        auto p = page<TCigna1_Wiz2>("CIGNA < 10 REPORT", {{"10 DAY CAUSE REMARKS", "Wind\r\nRoof torn"}});
        EXPECT_EQ(memo(p.get(), "Memo1")->toPlainText(), QStringLiteral("Wind\nRoof torn"));
    }
    {
        // The second constructor argument makes a page live. With false the page loads nothing:
        // the memo is empty although the form still holds the remarks of the block above.
        TCigna1_Wiz2 forItsButton(nullptr, false);
        EXPECT_TRUE(memo(&forItsButton, "Memo1")->toPlainText().isEmpty());
    }
    // A new form replaces the one with the remarks, so the money checks start from two empty
    // answers.
    makeForm(QStringLiteral("CIGNA < 10 REPORT"), {{"PRICE PER SF", ""}, {"BLDG.RC TOTAL", ""}});
    {
        TCigna1_wiz3 p(nullptr, true);
        // Leaving an empty lenient field must not put a zero into it; the strict fields of the
        // Travelers pages do the opposite.
        leave(edit(&p, "Edit4"));
        leave(edit(&p, "Edit1"), QStringLiteral("many"));
        // The recorder collects the messages shown to the user. Text that is no amount, such as
        // "many", is accepted without one and is stored as typed below.
        EXPECT_TRUE(rec->texts().isEmpty());
    }
    EXPECT_EQ(answer(QStringLiteral("PRICE PER SF")), QString());
    EXPECT_EQ(answer(QStringLiteral("BLDG.RC TOTAL")), QStringLiteral("many"));
}

TEST_F(InsurerPagesTest, ShortFormNoAnswersAreTheOppositeOfTheirBoxes)
{
    // The rows probe what counts as a tick: "x" and "X" do, "X " with a trailing blank and "Y" do
    // not. Each No answer is stored as "X", so a page that read No instead of Yes would show the
    // wrong state.
    const struct {
        const char *form;
        const char *subrogationYes, *salvageYes;
        bool subrogationShown, salvageShown;
    } cases[] = {
        {"SHORT FORM REPORT", "x", "X ", true, false},
        {"TRV SHORT FORM REPORT", "Y", "X", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        // The form name alone picks the page class below, and also which co-insurance result is
        // expected at the end.
        const bool tarvell = QLatin1String(c.form).startsWith(QLatin1String("TRV"));
        makeForm(QLatin1String(c.form), {{"SUBROGATION YES X", c.subrogationYes},
                                         {"SUBROGATION NO X", "X"},
                                         {"SALVAGE YES X", c.salvageYes},
                                         {"SALVAGE NO X", "X"},
                                         {"CO-INSURANCE YES X", ""},
                                         {"CO-INSURANCE NO X", "kept"},
                                         {"PENALTY PERCENT", "10"}});
        {
            // The pointer has the base type so that the same checks run on either page; the
            // closing brace destroys the page and saves its answers.
            std::unique_ptr<TReportWizardPage> p;
            if (tarvell)
                p = std::make_unique<TnShort_Wiz2>(nullptr, true);
            else
                p = std::make_unique<TShort_Wiz2>(nullptr, true);
            // Only the Yes answer is shown. In the first row subrogation has Yes "x" and No "X"
            // and the box is ticked; salvage has Yes "X " and No "X" and the box is clear.
            EXPECT_EQ(box(p.get(), "CheckBox11")->isChecked(), c.subrogationShown);
            EXPECT_EQ(box(p.get(), "CheckBox12")->isChecked(), c.salvageShown);
            // No claimant on the form: the edit stays empty.
            if (!tarvell) {
                EXPECT_TRUE(edit(p.get(), "Edit9")->text().isEmpty());
            }
        }
        // Saving derives No from the box instead of keeping it. For the first row the stored pair
        // "x", "X" turns into kTick, kClear, so the contradiction is gone after one visit.
        EXPECT_EQ(answers({"SUBROGATION YES X", "SUBROGATION NO X"}),
                  c.subrogationShown ? (QStringList{kTick, kClear}) : (QStringList{kClear, kTick}));
        // The salvage pair runs the other way round in each row, so a page that mixed up its two
        // boxes would fail one of these checks.
        EXPECT_EQ(answers({"SALVAGE YES X", "SALVAGE NO X"}),
                  c.salvageShown ? (QStringList{kTick, kClear}) : (QStringList{kClear, kTick}));
        // The Tarvell page knows no co-insurance: those answers stay as stored.
        EXPECT_EQ(answers({"CO-INSURANCE NO X", "PENALTY PERCENT"}),
                  tarvell ? (QStringList{"kept", "10"}) : (QStringList{kTick, "10"}));
    }
}

TEST_F(InsurerPagesTest, ShortFormOriginIsOverriddenOnlyWhenTyped)
{
    // The payments start empty so that each of the three edits below can show one branch of the
    // money rule by itself.
    makeForm(QStringLiteral("TRV SHORT FORM REPORT"),
             {{"ORIGIN", "Wind"}, {"PAYMENT 1 AMOUNT", ""}, {"PAYMENT 2 AMOUNT", ""}, {"PAYMENT 3 AMOUNT", ""}});
    {
        TnShort_Wiz1 p(nullptr, true);
        EXPECT_EQ(memo(&p, "Memo2")->toPlainText(), QStringLiteral("Wind"));
        // The lenient money rule: empty stays empty, money is formatted, other text stays.
        leave(edit(&p, "Edit1"));
        // The blanks, the dollar sign and the thousands comma are all dropped before the number is
        // read: " $1,234.5 " becomes 1234.5 and is stored as FormatMoneyText writes it.
        leave(edit(&p, "Edit4"), QStringLiteral(" $1,234.5 "));
        leave(edit(&p, "Edit7"), QStringLiteral("tbd"));
        EXPECT_TRUE(rec->texts().isEmpty());
    }
    // The page was edited, but not in the memo. Changes to the payment amounts must not mark the
    // claim-filled origin.
    EXPECT_FALSE(overridden(QStringLiteral("ORIGIN")));
    EXPECT_EQ(answers({"PAYMENT 1 AMOUNT", "PAYMENT 2 AMOUNT", "PAYMENT 3 AMOUNT"}),
              (QStringList{QString(), FormatMoneyText(1234.5), "tbd"}));
    {
        // A second page over the same form repeats the load of "Wind"; only the change made after
        // it may set the bit.
        TnShort_Wiz1 p(nullptr, true);
        memo(&p, "Memo2")->setPlainText(QStringLiteral("Hail"));
    }
    EXPECT_TRUE(overridden(QStringLiteral("ORIGIN")));
    EXPECT_EQ(answer(QStringLiteral("ORIGIN")), QStringLiteral("Hail"));
}

TEST_F(InsurerPagesTest, ShortFormPagesTakeTheFocusTheyName)
{
    // No answers are needed, since the focus depends on the page alone. The same form also serves
    // the TnShort pages.
    makeForm(QStringLiteral("SHORT FORM REPORT"), {});
    const struct {
        // Each entry returns a new page through a raw pointer; the loop below takes ownership at
        // once with a unique_ptr.
        std::function<TReportWizardPage *()> make;
        const char *focus;
    } cases[] = {
        {[] { return new TShort_Wiz1(nullptr, true); }, "Memo2"},
        {[] { return new TShort_Wiz2(nullptr, true); }, "Edit9"},
        {[] { return new TnShort_Wiz1(nullptr, true); }, "Memo2"},
        {[] { return new TnShort_Wiz2(nullptr, true); }, "Edit10"},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TReportWizardPage> p(c.make());
        p->show();
        // focusWidget() of a page names the child that was last given the focus, even when the
        // window is not the active one, so the test does not depend on the desktop. ASSERT keeps
        // the next line from using a null pointer.
        ASSERT_TRUE(p->focusWidget());
        EXPECT_EQ(p->focusWidget()->objectName(), QLatin1String(c.focus));
    }
}

// A strict money field turns an empty entry into a formatted zero as soon as it is left. The table
// covers the strict fields of four pages by pairing each control with the answer it saves.
TEST_F(InsurerPagesTest, StrictMoneyLeavesADollarValueEverywhere)
{
    const struct {
        const char *form;
        std::function<TReportWizardPage *()> make;
        // The names must match the form's answers letter by letter; "ALE  ADVANCE" really has two
        // blanks.
        std::vector<std::pair<const char *, const char *>> fields; // control, answer
    } cases[] = {
        {"TRV 10-DAY RESERVE REPORT",
         [] { return new TTRV_TenDay_Wiz1(nullptr, true); },
         {{"Edit1", "BLDG RESERVE"},
          {"Edit2", "APS RESERVE"},
          {"Edit3", "CONTENTS RESERVE"},
          {"Edit4", "ALEBUS RESERVE"}}},
        {"TRV/MBPIA CLAIM PROPERTY REPORT",
         [] { return new TTRV_MBPIA_CPRW1(nullptr, true); },
         {{"Edit4", "RESERVE COVERAGE A"},
          {"Edit5", "RESERVE COVERAGE B"},
          {"Edit6", "RESERVE COVERAGE C"},
          {"Edit7", "RESERVE COVERAGE D"},
          {"Edit8", "RESERVE COVERAGE O"}}},
        {"TRV/MBPIA 48-HOUR REPORT",
         [] { return new TTRV_MBPIA_48W1(nullptr, true); },
         {{"Edit2", "BUILDING RESERVE"},
          {"Edit3", "APS RESERVE"},
          {"Edit4", "CONTENTS RESERVE"},
          {"Edit5", "ALE RESERVE"},
          {"Edit6", "DEMO RESERVE"},
          {"Edit7", "DEBRIS RESERVE"},
          {"Edit8", "TREE RESERVE"},
          {"Edit9", "OTHER RESERVE"},
          {"Edit10", "BUILDING COVERAGE"}}},
        {"TRV/MBPIA 48-HOUR REPORT",
         [] { return new TTRV_MBPIA_48W2(nullptr, true); },
         {{"Edit6", "BUILDING ADVANCE"}, {"Edit7", "CONTENTS ADVANCE"}, {"Edit8", "ALE  ADVANCE"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        Answers stored;
        // Every amount starts as an empty answer, so a formatted zero found later can only come
        // from leaving the field.
        for (const auto &[control, name] : c.fields)
            stored << std::pair{QLatin1String(name), QString()};
        makeForm(QLatin1String(c.form), stored);
        {
            std::unique_ptr<TReportWizardPage> p(c.make());
            // Nothing is typed. Leaving the field is enough to change it, unlike on the lenient
            // pages.
            for (const auto &[control, name] : c.fields)
                leave(edit(p.get(), control));
        }
        for (const auto &[control, name] : c.fields)
            EXPECT_EQ(answer(QLatin1String(name)), FormatMoneyText(0)) << name;
        // An empty entry is turned into zero silently; the message is kept for text that is no
        // number, as the next test shows.
        EXPECT_TRUE(rec->texts().isEmpty());
    }
}

TEST_F(InsurerPagesTest, TenDayReserveLetterAndContentsNames)
{
    {
        // Two answers share Edit3. The coverage is delivered after the reserve, so "$7.00" is
        // shown and "$5.00" is not.
        auto p = page<TTRV_TenDay_Wiz1>("10-DAY RESERVE", {{"CONTENTS RESERVE", "$5.00"},
                                                           {"CONTENTS COVERAGE", "$7.00"},
                                                           {"10DAYREMARKS", "one\r\ntwo"}});
        EXPECT_EQ(edit(p.get(), "Edit3")->text(), QStringLiteral("$7.00"));
        // Text that is no amount gives exactly one message, and the field falls back to the
        // formatted zero instead of keeping "abc".
        leave(edit(p.get(), "Edit1"), QStringLiteral("abc"));
        EXPECT_EQ(rec->texts().count(QStringLiteral("Entry Must Be a Dollar Value")), 1);
        EXPECT_EQ(edit(p.get(), "Edit1")->text(), FormatMoneyText(0));
        leave(edit(p.get(), "Edit3"), QStringLiteral("2500"));
    }
    // The single entry 2500 is written to both names, so the stored values 5 and 7 can no longer
    // differ after a visit.
    EXPECT_EQ(answers({"CONTENTS RESERVE", "CONTENTS COVERAGE"}),
              (QStringList{FormatMoneyText(2500), FormatMoneyText(2500)}));
    // The remarks were not edited, yet they come back with LF in place of CR LF, because the
    // memo's text is saved in any case.
    EXPECT_EQ(answer(QStringLiteral("10DAYREMARKS")), QStringLiteral("one\ntwo"));
}

TEST_F(InsurerPagesTest, RadioPairs)
{
    // The final question is stored with both halves ticked to see which one wins. The "9" belongs
    // to a name this page does not use and has to survive.
    Answers request{{"FINAL 1 YES X", "X"}, {"FINAL 1 NO X", "X"}, {"BUILDING CLAIM PAYABLE 1", "9"}};
    QStringList amounts;
    // The amounts are taken from the page's own control table, so the request holds just the names
    // the page looks for. Only the first name of each control is used.
    for (const TAnswerControl &c : TrvMbpiaRfpPage2Table().controls)
        if (c.kind == TAnswerKind::StrictMoney) {
            request << std::pair{c.names.first(), QString()};
            amounts << c.names.first();
        }
    // The count ties the table to the list of edit numbers below, which also has 16 entries and
    // leaves out 13. A new strict field makes this fail first.
    ASSERT_EQ(amounts.size(), 16);
    {
        auto p = page<TTRV_MBPIA_RFPW2>("TRV MBPIA REQUEST FOR PAYMENT", request);
        // The one delivered later is ticked; the building amount is named with a blank.
        EXPECT_FALSE(radio(p.get(), "RadioButton1")->isChecked());
        EXPECT_TRUE(radio(p.get(), "RadioButton2")->isChecked());
        EXPECT_TRUE(edit(p.get(), "Edit1")->text().isEmpty());
        // Leaving the empty amounts of the request stores the formatted zero.
        for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17})
            leave(edit(p.get(), QStringLiteral("Edit%1").arg(k).toLatin1().constData()));
    }
    // Loading settles the pair on No, and saving writes both halves, so the stored double tick is
    // repaired. The unknown "9" is left alone.
    EXPECT_EQ(answers({"FINAL 1 YES X", "FINAL 1 NO X", "BUILDING CLAIM PAYABLE 1"}),
              (QStringList{kClear, kTick, "9"}));
    EXPECT_EQ(answers(amounts), QStringList(16, FormatMoneyText(0)));
    {
        auto p = page<TTRV_MBPIA_RFPW1>("TRV MBPIA REQUEST FOR PAYMENT", {{"FILE STATUS YES X", ""},
                                                                          {"FILE STATUS NO X", ""},
                                                                          {"SUBROGATION YES X", "X"},
                                                                          {"SUBROGATION NO X", ""},
                                                                          {"BLDG DEPREC WITHHELD YES X", ""},
                                                                          {"BLDG DEPREC WITHHELD NO X", ""},
                                                                          {"BLDG DEPREC WITHHELD AMOUNT", ""}});
        // Two blank halves leave both buttons clear: a question may stay unanswered, and it is
        // saved as two clear marks.
        EXPECT_FALSE(radio(p.get(), "RadioButton1")->isChecked() || radio(p.get(), "RadioButton2")->isChecked());
        EXPECT_TRUE(radio(p.get(), "RadioButton5")->isChecked());
        // Ticking a button clears its pair only.
        radio(p.get(), "RadioButton4")->click();
        // RadioButton4 was ticked just before, so this click has something to clear. RadioButton5
        // belongs to another pair on the same page and must stay ticked.
        radio(p.get(), "RadioButton3")->click();
        EXPECT_TRUE(radio(p.get(), "RadioButton3")->isChecked());
        EXPECT_FALSE(radio(p.get(), "RadioButton4")->isChecked());
        EXPECT_TRUE(radio(p.get(), "RadioButton5")->isChecked());
        // Page 1's depreciation amount is lenient money.
        leave(edit(p.get(), "Edit5"));
    }
    // The last entry is still empty although the field was left: a zero there would mean that page
    // 1 had been given the strict rule of page 2.
    EXPECT_EQ(answers({"FILE STATUS YES X", "FILE STATUS NO X", "SUBROGATION YES X", "SUBROGATION NO X",
                       "BLDG DEPREC WITHHELD YES X", "BLDG DEPREC WITHHELD NO X", "BLDG DEPREC WITHHELD AMOUNT"}),
              (QStringList{kClear, kClear, kTick, kClear, kTick, kClear, QString()}));
}

TEST_F(InsurerPagesTest, PaymentRequestPolicyNumberAndFreeText)
{
    // The policy number is the claim-filled answer here; the status pair shows that a page which
    // nobody edits still saves its buttons.
    makeForm(QStringLiteral("TRV PAYMENT REQUEST FORM"),
             {{"POLICY NO", "P-1"}, {"STATUS OPEN X", "X"}, {"STATUS CLOSED X", ""}, {"RCV ACV X", ""}});
    { TTRV_RFPW1 untouched(nullptr, true); }
    EXPECT_FALSE(overridden(QStringLiteral("POLICY NO")));
    EXPECT_EQ(answers({"STATUS OPEN X", "STATUS CLOSED X"}), (QStringList{kTick, kClear}));
    {
        TTRV_RFPW1 p(nullptr, true);
        EXPECT_TRUE(radio(&p, "RadioButton1")->isChecked());
        // Typed and taken back: still the user's.
        edit(&p, "Edit1")->setText(QStringLiteral("P-12"));
        edit(&p, "Edit1")->setText(QStringLiteral("P-1"));
    }
    // The bit records that a change happened. It is not worked out by comparing the final text
    // with the loaded one, which are both "P-1" here.
    EXPECT_TRUE(overridden(QStringLiteral("POLICY NO")));
    EXPECT_EQ(answer(QStringLiteral("POLICY NO")), QStringLiteral("P-1"));
    {
        // Despite the X at the end of its name, RCV ACV X is served by a plain edit. Leaving it
        // neither formats "rcv?" nor turns it into a mark.
        TTRV_RFPW2 p(nullptr, true);
        leave(edit(&p, "Edit24"), QStringLiteral("rcv?"));
    }
    EXPECT_EQ(answer(QStringLiteral("RCV ACV X")), QStringLiteral("rcv?"));
}

TEST_F(InsurerPagesTest, YesNoGroups)
{
    {
        // ItemIndex is 0 for Yes, 1 for No and -1 for no choice. The answer names of this form
        // have two blanks before the final X.
        auto p = page<TTRV_MBPIA_CPRW1>("TRV/MBPIA CLAIM PROPERTY REPORT", {{"VACANT YES  X", ""},
                                                                             {"VACANT NO  X", ""},
                                                                             {"SUBROGATION YES  X", "X"},
                                                                             {"SUBROGATION NO  X", "x"},
                                                                             {"PA YES  X", "X"},
                                                                             {"PA NO  X", ""},
                                                                             {"RISK HAZ YES  X", ""},
                                                                             {"RISK HAZ NO  X", ""}});
        EXPECT_EQ(group(p.get(), "RadioGroup4")->ItemIndex(), -1);
        // Both halves are ticked, as "X" and "x"; the No answer comes later and wins, which gives
        // index 1.
        EXPECT_EQ(group(p.get(), "RadioGroup8")->ItemIndex(), 1);
        // A blank answer after the tick does not clear the selection.
        EXPECT_EQ(group(p.get(), "RadioGroup9")->ItemIndex(), 0);
        // Once picked, a group cannot be emptied by the user.
        TRadioGroup *risk = group(p.get(), "RadioGroup16");
        // The second click falls on the button that is already chosen. A check box would be
        // cleared by it; the group keeps index 0.
        risk->Buttons[0]->click();
        risk->Buttons[0]->click();
        EXPECT_EQ(risk->ItemIndex(), 0);
    }
    // A group at -1 saves two clear marks; otherwise one half is ticked and the other cleared.
    // Subrogation was stored with both ticked and comes back as No only.
    EXPECT_EQ(answers({"VACANT YES  X", "VACANT NO  X", "SUBROGATION YES  X", "SUBROGATION NO  X", "PA YES  X",
                       "PA NO  X", "RISK HAZ YES  X", "RISK HAZ NO  X"}),
              (QStringList{kClear, kClear, kClear, kTick, kTick, kClear, kTick, kClear}));
}

TEST_F(InsurerPagesTest, InspectionDateIsClaimFilledItsTimeIsNot)
{
    // The date and the time are edited in the same way below, so a difference in their bits can
    // only come from how the page treats the two answers.
    makeForm(QStringLiteral("MBPIA CLAIM PROPERTY REPORT"),
             {{"DATE INSPECTED", "1/2/2026"}, {"TIME INSPECTED", "9:00"}});
    { TTRV_MBPIA_CPRW1 untouched(nullptr, true); }
    EXPECT_FALSE(overridden(QStringLiteral("DATE INSPECTED")));
    {
        TTRV_MBPIA_CPRW1 p(nullptr, true);
        edit(&p, "Edit9")->setText(QStringLiteral("1/3/2026"));
        edit(&p, "Edit10")->setText(QStringLiteral("10:00"));
    }
    EXPECT_TRUE(overridden(QStringLiteral("DATE INSPECTED")));
    EXPECT_FALSE(overridden(QStringLiteral("TIME INSPECTED")));
}

TEST_F(InsurerPagesTest, FortyEightHourCoverageBoxesAndGroups)
{
    {
        // The two "other insurance" answers are boxes and load ticked together, while the consent
        // question is a group and can show one choice only.
        auto p = page<TTRV_MBPIA_48W1>("TRV/MBPIA 48-HOUR RPT RSV STAT", {{"HO  X", ""},
                                                                           {"DP  X", ""},
                                                                           {"OTHER INS YES  X", "X"},
                                                                           {"OTHER INS NO  X", "X"},
                                                                           {"CONSENT SEARCH YES  X", "X"},
                                                                           {"CONSENT SEARCH NO  X", ""},
                                                                           {"CONTRACTOR", "Bob"},
                                                                           {"OCCUPANCY", "Owner"}});
        box(p.get(), "CheckBox3")->click();
        box(p.get(), "CheckBox4")->click();
        EXPECT_TRUE(box(p.get(), "CheckBox5")->isChecked() && box(p.get(), "CheckBox6")->isChecked());
        EXPECT_EQ(group(p.get(), "RadioGroup1")->ItemIndex(), 0);
        // Named without the TRV prefix: not this page's.
        EXPECT_TRUE(edit(p.get(), "Edit12")->text().isEmpty());
        EXPECT_TRUE(edit(p.get(), "Edit13")->text().isEmpty());
    }
    // The page showed nothing for CONTRACTOR and OCCUPANCY, and it must not save that emptiness
    // over "Bob" and "Owner".
    EXPECT_EQ(answers({"HO  X", "DP  X", "OTHER INS YES  X", "OTHER INS NO  X", "CONSENT SEARCH YES  X",
                       "CONSENT SEARCH NO  X", "CONTRACTOR", "OCCUPANCY"}),
              (QStringList{kTick, kTick, kTick, kTick, kTick, kClear, "Bob", "Owner"}));
}

// The forwarding address is marked by a click into it and, so that an address reached
// with Tab and typed is not refilled from claim data, by a change typed after loading.
TEST_F(InsurerPagesTest, FortyEightHourForwardingAddressMarkers)
{
    // The clicked case expects a set bit with unchanged text: the marker does not need an edit
    // there. Each case gets a new form, since a bit once set would spoil the next one.
    const struct {
        const char *how;
        std::function<void(QPlainTextEdit *)> act;
        bool overridden;
        const char *stored;
    } cases[] = {
        {"untouched", [](QPlainTextEdit *) {}, false, "Adjusting Co\n1 Main St"},
        {"clicked",
         [](QPlainTextEdit *m) { QTest::mouseClick(m->viewport(), Qt::LeftButton, {}, QPoint(5, 5)); },
         true, "Adjusting Co\n1 Main St"},
        {"tabbed into and typed",
         [](QPlainTextEdit *m) {
             // The focus is given without a mouse press, so the click marker cannot set the bit;
             // only the typed text can.
             m->setFocus(Qt::TabFocusReason);
             QTest::keyClicks(m, QStringLiteral(" Suite 4"));
         },
         true, "Adjusting Co\n1 Main St Suite 4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        makeForm(QStringLiteral("TRV/MBPIA 48-HOUR REPORT"),
                 {{"FORWARD ADVANCE TO", "Adjusting Co\r\n1 Main St"}, {"PAY TO", "Insured"}});
        {
            TTRV_MBPIA_48W2 p(nullptr, true);
            p.show();
            QPlainTextEdit *m = memo(&p, "Memo1");
            // The keys go in at the cursor, so it must stand behind "St" for the expected "1 Main
            // St Suite 4". Moving it is no change and leaves the untouched case unmarked.
            m->moveCursor(QTextCursor::End);
            c.act(m);
            // Every case ends with a click on the page itself, outside the memo. It must not mark
            // the address, as the untouched case proves, nor PAY TO.
            QTest::mouseClick(edit(&p, "Edit9")->window(), Qt::LeftButton);
        }
        EXPECT_EQ(overridden(QStringLiteral("FORWARD ADVANCE TO")), c.overridden);
        EXPECT_EQ(answer(QStringLiteral("FORWARD ADVANCE TO")), QLatin1String(c.stored));
        EXPECT_FALSE(overridden(QStringLiteral("PAY TO")));
    }
}

} // namespace
