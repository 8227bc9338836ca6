// The Tarvell short form, report, file jacket, adjustment request for payment and MBPIA
// catastrophe payment request wizards: their money rules, Yes/No groups, claim-filled
// markers, the page the report and the file jacket share, and the coverage option rules.

#include "foundation/Formatting.h"
#include "wizards/TrvAdjustmentRfpWiz.h"
#include "wizards/TrvMbpiaCatWiz.h"
#include "wizards/TrvReportWiz.h"
#include "wizards/TrvShortFormWiz.h"
#include "wizards/tests/InsurerPagesFixture.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTest>

namespace {

using TrvReportWizardsTest = InsurerPagesFixture;

// Message text the tests look up in rec->texts(). The counts compare whole strings, so a changed
// wording in the pages fails the tests that expect one message and goes unseen by those that
// expect none.
const QString kDollarValue = QStringLiteral("Entry Must Be a Dollar Value");

// Runs in two parts. The table enters one text per freshly opened page and looks at what the field
// shows, then one form goes through both pages in turn to see what is saved. A strict field turns
// unreadable text into zero money with a message, while a lenient one keeps it without any.
TEST_F(TrvReportWizardsTest, ShortFormStrictAndLenientMoney)
{
    // Each row gives the field, the text entered, the text it shows after being left, and whether
    // the message comes. In the last row the parentheses make the amount negative and the dollar
    // sign and blank are skipped, so "($ 40.00)" reads as -40.
    const struct {
        const char *control;
        const char *typed;
        QString shown;
        bool message;
    } cases[] = {
        {"Edit4", "", FormatMoneyText(0), false},            // BLDG: empty is zero
        {"Edit4", "12,5O0", FormatMoneyText(12500), false},  // a capital O read as a zero
        {"Edit10", "a lot", FormatMoneyText(0), true},       // DEDUCT
        {"Edit8", "($ 40.00)", FormatMoneyText(-40), false}, // NR DEP
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.control) + " '" + c.typed + "'");
        auto p = page<TTRV_SFW1>("TRV SHORT FORM", {});
        // Drops whatever was recorded while the page opened, so the count below belongs to this
        // one entry.
        rec->clear();
        leave(edit(p.get(), c.control), QLatin1String(c.typed));
        EXPECT_EQ(edit(p.get(), c.control)->text(), c.shown);
        EXPECT_EQ(rec->texts().count(kDollarValue), c.message ? 1 : 0);
    }
    // All three answers start as "old", so a page that failed to save would show up in the
    // comparison below. Each page sits in a block of its own because the answers are read only
    // after it has been closed.
    makeForm(QStringLiteral("TRV SHORT FORM"),
             {{"GROSS BLDG AMT", "old"}, {"INSURED AMT.", "old"}, {"MTG. & INSURED AMT.", "old"}});
    {
        TTRV_SFW1 p1(nullptr, true);
        leave(edit(&p1, "Edit4"), QStringLiteral("nothing"));
    }
    {
        TTRV_SFW2 p2(nullptr, true);
        // Without a text, leave() empties the field. The stored "old" is therefore saved as an
        // empty string, and this lenient field does not turn it into zero money.
        leave(edit(&p2, "Edit1"));
        leave(edit(&p2, "Edit2"), QStringLiteral("tbd"));
    }
    // What is saved is what shows: zero money after the message, the lenient text as typed.
    EXPECT_EQ(answers({"GROSS BLDG AMT", "INSURED AMT.", "MTG. & INSURED AMT."}),
              (QStringList{FormatMoneyText(0), QString(), "tbd"}));
    // The last rec->clear() was in the table's last row, which produced no message. The single one
    // counted here comes from "nothing" in the strict field; neither the emptied field nor "tbd"
    // on the second page adds to it.
    EXPECT_EQ(rec->texts().count(kDollarValue), 1);
}

// The YES answer has two blanks before its X and the NO answer one; nothing marked opens
// nothing selected and saves two blanks for both.
TEST_F(TrvReportWizardsTest, ShortFormYesNoGroupsWithTheirSpellings)
{
    // selected is the item index: 0 for Yes, 1 for No, -1 for neither. A lone X in either case
    // counts as a mark; words such as "Yes" or "N" do not. With both marked, YES is read first and
    // sets 0, then NO sets 1.
    const struct {
        const char *yes, *no;
        int selected;
    } cases[] = {
        {"  ", "  ", -1},
        {"X", "", 0},
        {"", "x", 1},
        {"X", "X", 1}, // the answer read later decides
        {"Yes", "N", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("'") + c.yes + "' '" + c.no + "'");
        {
            // The two "near" answers differ from the real ones by a single blank. They are stored
            // beside them to prove that the page matches names exactly and neither reads nor
            // writes the similar spelling.
            auto p = page<TTRV_SFW1>("TRV SHORT FORM", {{"VERIFIED YES  X", c.yes},
                                                        {"VERIFIED NO X", c.no},
                                                        {"VERIFIED YES X", "near"},
                                                        {"VERIFIED NO  X", "near"}});
            TRadioGroup *verified = group(p.get(), "RadioGroup1");
            EXPECT_EQ(verified->ItemIndex(), c.selected);
            EXPECT_EQ(verified->Buttons[0]->text(), QStringLiteral("Yes"));
        }
        // Saving rewrites both answers of the group from the selected item, whatever was stored.
        // In the last row "Yes" and "N" select nothing, so both are replaced by kClear.
        EXPECT_EQ(answers({"VERIFIED YES  X", "VERIFIED NO X", "VERIFIED YES X", "VERIFIED NO  X"}),
                  (QStringList{c.selected == 0 ? kTick : kClear, c.selected == 1 ? kTick : kClear, "near", "near"}));
    }
}

// Follows the override mark through three cases: a name left alone stays unmarked, a street that
// is edited gets the mark, and a city line marked beforehand keeps it although this page does not
// change it.
TEST_F(TrvReportWizardsTest, ShortFormPayeeIsOverriddenOnlyWhenEdited)
{
    makeForm(QStringLiteral("TRV SHORT FORM"), {{"INSURED NAME", "Ann Lee"},
                                                {"INSURED MAIL STREET ADDRESS", "1 River Rd"},
                                                {"INSURED MAIL CITY STATE ZIP ADDRESS", "Dover, DE 19901"},
                                                {"NONE X", "X"},
                                                {"NO DAMAGE  X", "X"},
                                                {"NO COVERAGE X", ""}});
    setOverridden(QStringLiteral("INSURED MAIL CITY STATE ZIP ADDRESS"));
    {
        TTRV_SFW2 p(nullptr, true);
        // The payment boxes are independent.
        EXPECT_TRUE(box(&p, "CheckBox1")->isChecked() && box(&p, "CheckBox2")->isChecked());
        // CheckBox3 holds NO COVERAGE X, which is stored empty, so this click ticks it. The two
        // boxes already ticked must not be cleared by it, as they would be in a radio group.
        box(&p, "CheckBox3")->click();
        EXPECT_TRUE(box(&p, "CheckBox1")->isChecked());
        // setText() does not emit editingFinished, so this also shows that a changed text is saved
        // and marked when the page closes even if the field was never left.
        edit(&p, "Edit4")->setText(QStringLiteral("PO Box 9"));
    }
    EXPECT_FALSE(overridden(QStringLiteral("INSURED NAME")));
    EXPECT_TRUE(overridden(QStringLiteral("INSURED MAIL STREET ADDRESS")));
    EXPECT_TRUE(overridden(QStringLiteral("INSURED MAIL CITY STATE ZIP ADDRESS")));
    EXPECT_EQ(answers({"INSURED NAME", "INSURED MAIL STREET ADDRESS", "NONE X", "NO COVERAGE X"}),
              (QStringList{"Ann Lee", "PO Box 9", kTick, kTick}));
}

// Checks the layout only. The page is built with false and no form is made, so no stored answer
// plays a part.
TEST_F(TrvReportWizardsTest, ShortFormEnclosuresFillTheirColumnsInTableOrder)
{
    TTRV_SFW2 p(nullptr, false);
    // The grid is reached through the parent of one of its boxes, so the test depends on CheckBox7
    // sitting directly in the widget that owns the grid layout.
    auto *grid = qobject_cast<QGridLayout *>(box(&p, "CheckBox7")->parentWidget()->layout());
    ASSERT_TRUE(grid);
    // Returns the (row, column) of a named widget in the grid. getItemPosition() also fills in the
    // spans, which are not used.
    const auto cell = [grid](const char *name) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(grid->parentWidget()->findChild<QWidget *>(QLatin1String(name))), &row,
                              &column, &rows, &columns);
        return std::pair{row, column};
    };
    // Column by column: CONTENTS ESTIMATE under ADJUSTER ESTIMATE, P.A. CONTRACT beside it.
    EXPECT_EQ(cell("CheckBox8").second, cell("CheckBox7").second);
    EXPECT_EQ(cell("CheckBox8").first, cell("CheckBox7").first + 1);
    // CheckBox11 is back on the top row, so the first column ends after four boxes, CheckBox7 to
    // CheckBox10.
    EXPECT_EQ(cell("CheckBox11").first, cell("CheckBox7").first);
    // With four boxes to a column, CheckBox18 comes eleven places after CheckBox7. Eleven divided
    // by four leaves 3, so it stands three rows below the top.
    EXPECT_EQ(cell("CheckBox18").first, cell("CheckBox7").first + 3);
    EXPECT_TRUE(p.findChild<QLabel *>(QStringLiteral("Panel3Caption1")));
    EXPECT_EQ(p.findChild<QLabel *>(QStringLiteral("Panel3Caption1"))->text(), QStringLiteral("BASED ON:"));
}

// The reserves and coverages page of the report is the first page of the file jacket,
// under a title of its own.
TEST_F(TrvReportWizardsTest, ReportAndFileJacketShareTheirFirstPage)
{
    const TReportPageTable &report = TrvReportPage1Table();
    const TReportPageTable &jacket = TrvFileJacketPage1Table();
    EXPECT_EQ(report.title, QStringLiteral("TRV Report (1 of 3)"));
    EXPECT_EQ(jacket.title, QStringLiteral("TRV File Jacket (1 of 2)"));
    // Has to stop the test on a mismatch, because the loop below uses the report's index on the
    // jacket's controls.
    ASSERT_EQ(report.controls.size(), jacket.controls.size());
    // Compares everything that ties a control to its answers: object name, kind, answer names,
    // label, claim-filled marker and items. A change made to only one of the two tables fails
    // here, naming the field that differs.
    for (size_t i = 0; i < report.controls.size(); ++i) {
        const TAnswerControl &a = report.controls[i], &b = jacket.controls[i];
        EXPECT_EQ(a.objectName, b.objectName);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.names, b.names);
        EXPECT_EQ(a.label, b.label);
        EXPECT_EQ(a.claimFilled, b.claimFilled);
        EXPECT_EQ(a.items, b.items);
    }
    const Answers stored{{"SOURCE NAME", "Agent"},        {"BUILDING COVERAGE A", "$200,000.00"},
                         {"CLAIM DEDUCT AMT", "$500.00"}, {"SALVAGE YES  X", "X"},
                         {"SALVAGE NO  X", ""},           {"OTHER INSURANCE NO  X", "X"}};
    // Runs the same stored answers through both forms. makeForm() comes before the page is built
    // because the page reads its answers while it is constructed, and calling it in each round
    // puts "Agent" back after the previous round saved "Neighbour".
    for (const char *form : {"TRV REPORT", "TRV FILE JACKET"}) {
        SCOPED_TRACE(form);
        std::unique_ptr<TReportWizardPage> p;
        makeForm(QLatin1String(form), stored);
        if (QLatin1String(form) == QLatin1String("TRV REPORT"))
            p = std::make_unique<TTRV_REPW1>(nullptr, true);
        else
            p = std::make_unique<Ttrv_fcw1>(nullptr, true);
        EXPECT_EQ(edit(p.get(), "Edit13")->text(), QStringLiteral("$200,000.00"));
        // Three states of a group from the stored answers: salvage has its YES marked and gives 0,
        // other insurance has only its NO marked and gives 1, and RadioGroup1 has no stored mark
        // and gives -1.
        EXPECT_EQ(group(p.get(), "RadioGroup2")->ItemIndex(), 0);
        EXPECT_EQ(group(p.get(), "RadioGroup3")->ItemIndex(), 1);
        EXPECT_EQ(group(p.get(), "RadioGroup1")->ItemIndex(), -1);
        EXPECT_EQ(group(p.get(), "RadioGroup1")->Buttons[1]->text(), QStringLiteral("NO"));
        edit(p.get(), "Edit1")->setText(QStringLiteral("Neighbour"));
        // The page has to be gone before the answers are read, since closing it is what saves
        // them. This does the work that the closing brace of a block does in the other tests.
        p.reset();
        // Besides the new name, the untouched groups must come back in the same state: salvage
        // still YES with its NO clear, and other insurance still NO.
        EXPECT_EQ(answers({"SOURCE NAME", "SALVAGE YES  X", "SALVAGE NO  X", "OTHER INSURANCE NO  X"}),
                  (QStringList{"Neighbour", kTick, kClear, kTick}));
    }
}

// Opens the same form twice. The first visit changes no coverage and must mark nothing as
// overridden; the second changes one coverage and must mark that one alone.
TEST_F(TrvReportWizardsTest, ReportCoveragesAreOverriddenOnlyWhenChanged)
{
    const Answers coverages{{"BUILDING COVERAGE A", "$200,000.00"},  {"APS COVERAGE B", "$20,000.00"},
                            {"CONTENTS COVERAGE AMT", "$100,000.00"}, {"ALE COVERAGE AMT", "$40,000.00"},
                            {"CLAIM DEDUCT AMT", "$500.00"},          {"EDIT COVERAGE AMT", ""},
                            {"BUILDING RESERVE", ""},                 {"CONTENTS RESERVE", ""}};
    makeForm(QStringLiteral("TRV REPORT"), coverages);
    // An earlier correction of coverage D stays the user's.
    setOverridden(QStringLiteral("ALE COVERAGE AMT"));
    {
        TTRV_REPW1 untouched(nullptr, true);
        // This field and the next are stored empty, so the empty text that leave() enters is no
        // change to either. Being left is still enough to turn the strict one into zero money.
        leave(edit(&untouched, "Edit5"));
        leave(edit(&untouched, "Edit17"));
    }
    for (const char *name : {"BUILDING COVERAGE A", "APS COVERAGE B", "CONTENTS COVERAGE AMT", "CLAIM DEDUCT AMT"})
        EXPECT_FALSE(overridden(QLatin1String(name))) << name;
    // Saving an unchanged value must not take away a mark that was already there.
    EXPECT_TRUE(overridden(QStringLiteral("ALE COVERAGE AMT")));
    // An empty reserve is left as zero money, an empty coverage as it was.
    EXPECT_EQ(answers({"BUILDING RESERVE", "EDIT COVERAGE AMT"}), (QStringList{FormatMoneyText(0), QString()}));
    {
        TTRV_REPW1 p(nullptr, true);
        leave(edit(&p, "Edit15"), QStringLiteral("about half"));
        // Coverages are lenient, so words are accepted silently. rec is not cleared between the
        // two visits, so this also covers the empty fields left during the first one.
        EXPECT_TRUE(rec->texts().isEmpty());
    }
    EXPECT_TRUE(overridden(QStringLiteral("CONTENTS COVERAGE AMT")));
    EXPECT_EQ(answer(QStringLiteral("CONTENTS COVERAGE AMT")), QStringLiteral("about half"));
    // The mark belongs to a single answer: changing the contents coverage leaves its neighbours on
    // the page unmarked.
    for (const char *name : {"BUILDING COVERAGE A", "APS COVERAGE B", "CLAIM DEDUCT AMT"})
        EXPECT_FALSE(overridden(QLatin1String(name))) << name;
}

TEST_F(TrvReportWizardsTest, ReportOfficeBlockIsClaimDataWithItsCaptions)
{
    makeForm(QStringLiteral("TRV REPORT"), {{"BRANCH NAME", "North"},
                                            {"ADJUSTING FIRM ADDRESS", "1 Main St\r\nSalem"},
                                            {"BRANCH TELEPHONE #", "555-0100"},
                                            {"BRANCH FAX #", "555-0101"},
                                            {"REPORT DATE", "next week"}});
    {
        TTRV_REPW3 p(nullptr, true);
        // The stored line break is a carriage return and a line feed, but a plain text edit
        // returns a line feed alone. A comparison with the stored text has to allow for that, or
        // an untouched address would look edited.
        EXPECT_EQ(memo(&p, "Memo2")->toPlainText(), QStringLiteral("1 Main St\nSalem"));
        // The dates are plain text.
        EXPECT_EQ(edit(&p, "Edit1")->text(), QStringLiteral("next week"));
        QStringList captions;
        // Picks the caption labels by object name, so other labels on the page do not matter. The
        // comparison below also fixes their order, which is the order of the child widgets.
        for (const QLabel *label : p.findChildren<QLabel *>())
            if (label->objectName().contains(QLatin1String("Caption")))
                captions << label->text();
        EXPECT_EQ(captions, (QStringList{"THE TRV GROUP", "ADJUSTING SERVICES"}));
        memo(&p, "Memo2")->setPlainText(QStringLiteral("2 Main St\nSalem"));
    }
    EXPECT_TRUE(overridden(QStringLiteral("ADJUSTING FIRM ADDRESS")));
    // The report date is in this list although "next week" is no date: it passes through the page
    // as it stands, without being corrected or marked.
    for (const char *name : {"BRANCH NAME", "BRANCH TELEPHONE #", "BRANCH FAX #", "REPORT DATE"})
        EXPECT_FALSE(overridden(QLatin1String(name))) << name;
    // The edited address is saved with the line feed the memo returns; it is not turned back into
    // the stored two-character form.
    EXPECT_EQ(answer(QStringLiteral("ADJUSTING FIRM ADDRESS")), QStringLiteral("2 Main St\nSalem"));
}

// The file jacket's second page is the report's without the copies and the scope, which
// stay as stored through the whole wizard.
TEST_F(TrvReportWizardsTest, FileJacketLeavesTheCopiesAndTheScopeAlone)
{
    // The copy and the scope are stored although the jacket has no field for them. The
    // two-character line break in the scope would reveal a page that had passed the text through a
    // memo and written it back.
    makeForm(QStringLiteral("TRV FILE JACKET"), {{"MORTGAGEE/OTHER INTEREST", "First Bank"},
                                                 {"AGENT NAME LOC", "Agency, Salem"},
                                                 {"CC REPORT 1", "Examiner"},
                                                 {"SCOPE OF ASSIGNMENT", "Inspect roof\r\nand attic"},
                                                 {"REMARKS", ""}});
    {
        Ttrv_fcw2 p(nullptr, true);
        // Memo4 must be missing altogether. A hidden memo would still be found here and could
        // write its answer back on closing.
        EXPECT_FALSE(p.findChild<QPlainTextEdit *>(QStringLiteral("Memo4")));
        edit(&p, "Edit2")->setText(QStringLiteral("Agency, Dover"));
        memo(&p, "Memo5")->setPlainText(QStringLiteral("Closed"));
    }
    { Ttrv_fcw1 first(nullptr, true); }
    EXPECT_TRUE(overridden(QStringLiteral("AGENT NAME LOC")));
    EXPECT_FALSE(overridden(QStringLiteral("MORTGAGEE/OTHER INTEREST")));
    EXPECT_EQ(answers({"AGENT NAME LOC", "REMARKS", "CC REPORT 1", "SCOPE OF ASSIGNMENT"}),
              (QStringList{"Agency, Dover", "Closed", "Examiner", "Inspect roof\r\nand attic"}));
}

// Adds colour helpers to the shared fixture, because these pages show a disabled field by changing
// its base colour as well as by disabling it.
class AdjustmentRequestTest : public InsurerPagesFixture {
public:
    // The base colour an edit shows, and the colour of `role` in the standard palette.
    static QColor base(QWidget *w) { return w->palette().color(QPalette::Active, QPalette::Base); }
    // Asks the application for the palette of the widget's class rather than asking the widget, so
    // a colour the page has set on the widget does not affect the expected value. Both helpers
    // read the Active group even for a disabled widget, which keeps the two comparable.
    static QColor standard(QWidget *w, QPalette::ColorRole role)
    {
        return QApplication::palette(w).color(QPalette::Active, role);
    }
};

// The four options that depend on coverage A, whose own box is CheckBox1. The option boxes are not
// numbered in one run, so the tests go through these lists.
const char *const kOptionsA[] = {"CheckBox2", "CheckBox3", "CheckBox12", "CheckBox13"};
// The same four options for coverage B, whose own box is CheckBox4.
const char *const kOptionsB[] = {"CheckBox5", "CheckBox6", "CheckBox14", "CheckBox15"};

TEST_F(AdjustmentRequestTest, DesignedStateDisablesTheOptionsAndTheOtherCoverage)
{
    // Tries the page both ways with nothing stored, so the disabled state must come from the page
    // itself and not from a rule set off by an answer.
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live);
        makeForm(QStringLiteral("TRV FULL ADJUSTMENT RFP"), {});
        TFtrvrfpw2 p(nullptr, live);
        for (const char *name : kOptionsA)
            EXPECT_FALSE(box(&p, name)->isEnabled()) << name;
        for (const char *name : kOptionsB)
            EXPECT_FALSE(box(&p, name)->isEnabled()) << name;
        // CheckBox16 is the advance option under contents, whose own box is CheckBox7. Edit13 is
        // the text that belongs to the other coverage, CheckBox9.
        EXPECT_FALSE(box(&p, "CheckBox16")->isEnabled());
        EXPECT_FALSE(edit(&p, "Edit13")->isEnabled());
        // The field is painted in the button colour while disabled, and goes back to the normal
        // base colour once the other coverage is ticked.
        EXPECT_EQ(base(edit(&p, "Edit13")), standard(edit(&p, "Edit13"), QPalette::Button));
        // The coverages, D-ALE and the final payment boxes are always there to tick.
        for (const char *name : {"CheckBox1", "CheckBox4", "CheckBox7", "CheckBox8", "CheckBox9", "CheckBox10",
                                 "CheckBox11"})
            EXPECT_TRUE(box(&p, name)->isEnabled()) << name;
    }
}

// Drives the rules by clicks alone. Ticking a coverage enables its options without ticking them,
// and clearing it both clears and disables them. What is saved must agree with what is shown at
// the end.
TEST_F(AdjustmentRequestTest, CoverageClicksEnableAndClearTheirOptions)
{
    makeForm(QStringLiteral("TRV CAT ADJUSTMENT RFP"), {{"A-BUILDING 1 X", ""},
                                                        {"A-BUILDING RC 1 X", ""},
                                                        {"A-BUILDING ACV 1 X", ""},
                                                        {"A-BUILDING HOLDBACK 1 X", ""},
                                                        {"A-BUILDING PA495 1 X", ""},
                                                        {"B-APS 1 X", ""},
                                                        {"B-APS RC 1 X", ""},
                                                        {"D-ALE 1 X", ""}});
    {
        TFtrvrfpw2 p(nullptr, true);
        box(&p, "CheckBox1")->click();
        for (const char *name : kOptionsA) {
            EXPECT_TRUE(box(&p, name)->isEnabled()) << name;
            EXPECT_FALSE(box(&p, name)->isChecked()) << name;
        }
        // Row B is not row A's.
        EXPECT_FALSE(box(&p, "CheckBox5")->isEnabled());
        // R/C and ACV do not exclude each other, nor do R/C HOLDBACK and P.A. 495.
        for (const char *name : {"CheckBox2", "CheckBox3", "CheckBox12", "CheckBox13"})
            box(&p, name)->click();
        for (const char *name : kOptionsA)
            EXPECT_TRUE(box(&p, name)->isChecked()) << name;
        box(&p, "CheckBox4")->click();
        // Works only after the click on CheckBox4 above, because click() does nothing on a
        // disabled button. With the two lines swapped, the check of CheckBox5 further down would
        // fail.
        box(&p, "CheckBox5")->click();
        box(&p, "CheckBox8")->click();
        // Clearing A clears and disables its options.
        box(&p, "CheckBox1")->click();
        for (const char *name : kOptionsA) {
            EXPECT_FALSE(box(&p, name)->isEnabled()) << name;
            EXPECT_FALSE(box(&p, name)->isChecked()) << name;
        }
        // Row B keeps its tick while row A is being cleared, so the rule reaches only the options
        // of its own coverage.
        EXPECT_TRUE(box(&p, "CheckBox5")->isChecked());
    }
    // The four options of A were ticked for a while but are saved clear, together with the
    // coverage. D-ALE has no options in these lists and is saved as clicked.
    EXPECT_EQ(answers({"A-BUILDING 1 X", "A-BUILDING RC 1 X", "A-BUILDING ACV 1 X", "A-BUILDING HOLDBACK 1 X",
                       "A-BUILDING PA495 1 X", "B-APS 1 X", "B-APS RC 1 X", "D-ALE 1 X"}),
              (QStringList{kClear, kClear, kClear, kClear, kClear, kTick, kTick, kTick}));
}

// Uses the page of request 2, whose answers end in that number while the control names are the
// same as on request 1.
TEST_F(AdjustmentRequestTest, OtherCoverageFieldAndTheFinalPaymentBoxes)
{
    makeForm(QStringLiteral("TRV FULL ADJUSTMENT RFP"), {{"OTHER 2 X", "X"},
                                                         {"OTHER COVERAGE 2", "Fence"},
                                                         {"FINAL YES 2 X", ""},
                                                         {"FINAL NO 2 X", ""}});
    {
        TFtrvrfpw3 p(nullptr, true);
        QLineEdit *other = edit(&p, "Edit13");
        EXPECT_TRUE(other->isEnabled());
        EXPECT_EQ(base(other), standard(other, QPalette::Base));
        // Reading the tick enables the field but must not empty it. Only clearing the box does
        // that, as the click below shows.
        EXPECT_EQ(other->text(), QStringLiteral("Fence"));
        box(&p, "CheckBox9")->click();
        EXPECT_TRUE(other->text().isEmpty());
        EXPECT_FALSE(other->isEnabled());
        EXPECT_EQ(base(other), standard(other, QPalette::Button));

        QCheckBox *yes = box(&p, "CheckBox10");
        QCheckBox *no = box(&p, "CheckBox11");
        // After both clicks only NO is ticked, because ticking one box clears the other. They are
        // check boxes and not a radio pair so that a second click on the ticked one can clear it
        // again.
        yes->click();
        no->click();
        EXPECT_FALSE(yes->isChecked());
        EXPECT_TRUE(no->isChecked());
        // Clearing one leaves the other clear too: both may be clear.
        no->click();
        EXPECT_FALSE(yes->isChecked() || no->isChecked());
    }
    // The text "Fence" was emptied along with its box, so the stored answer is overwritten with an
    // empty string instead of staying behind a clear tick.
    EXPECT_EQ(answers({"OTHER 2 X", "OTHER COVERAGE 2", "FINAL YES 2 X", "FINAL NO 2 X"}),
              (QStringList{kClear, QString(), kClear, kClear}));
}

// The rules run while the answers are read too, whenever a box changes its state.
TEST_F(AdjustmentRequestTest, RulesWhileTheAnswersLoad)
{
    // The first two rows form a pair. An option stored ticked under a clear coverage stays ticked
    // though disabled, because the coverage box never changes its state during loading and so no
    // rule runs. Once the user ticks and clears the coverage, the rule does run and the option is
    // saved clear.
    const struct {
        const char *how;
        Answers stored;
        std::vector<std::pair<const char *, std::pair<bool, bool>>> shown; // box: ticked, enabled
        // Optional user action, run after the shown states have been checked and before the page
        // closes.
        std::function<void(QWidget *)> act;
        QStringList saved; // the stored answers in turn, after the page
    } cases[] = {
        {"an option read ticked under a clear coverage",
         {{"C-CONTENTS ADVANCE 1 X", "X"}, {"C-CONTENTS 1 X", "  "}},
         {{"CheckBox16", {true, false}}, {"CheckBox7", {false, true}}},
         {},
         {kTick, kClear}},
        {"the coverage checked and cleared again by the user",
         {{"C-CONTENTS ADVANCE 1 X", "X"}, {"C-CONTENTS 1 X", "  "}},
         {},
         [](QWidget *p) {
             // The first click ticks the coverage and only enables the option, which keeps its
             // tick. The second one clears the coverage and with it the option.
             box(p, "CheckBox7")->click();
             box(p, "CheckBox7")->click();
         },
         {kClear, kClear}},
        {"a coverage read ticked enables its options, ticking none",
         {{"B-APS 1 X", "x"}, {"B-APS ACV 1 X", ""}, {"B-APS PA495 1 X", "X"}},
         {{"CheckBox4", {true, true}}, {"CheckBox6", {false, true}}, {"CheckBox15", {true, true}}},
         {},
         {kTick, kClear, kTick}},
        {"both final answers ticked: the one read later stays",
         {{"FINAL YES 1 X", "X"}, {"FINAL NO 1 X", "X"}},
         {{"CheckBox10", {false, true}}, {"CheckBox11", {true, true}}},
         {},
         {kClear, kTick}},
        {"the other coverage read ticked after its text",
         {{"OTHER COVERAGE 1", "Trees"}, {"OTHER 1 X", "X"}},
         {{"CheckBox9", {true, true}}},
         {},
         {"Trees", kTick}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        makeForm(QStringLiteral("TRV FULL ADJUSTMENT RFP"), c.stored);
        {
            TFtrvrfpw2 p(nullptr, true);
            // Busy must be false as soon as the constructor returns, before any click.
            EXPECT_FALSE(p.Busy);
            for (const auto &[name, state] : c.shown) {
                EXPECT_EQ(box(&p, name)->isChecked(), state.first) << name;
                EXPECT_EQ(box(&p, name)->isEnabled(), state.second) << name;
            }
            // Most rows leave act empty, and calling an empty std::function throws.
            if (c.act)
                c.act(&p);
        }
        // The names are collected in the order of the stored list, so each row's saved list has to
        // follow that same order.
        QStringList names;
        for (const auto &[name, stored] : c.stored)
            names << name;
        EXPECT_EQ(answers(names), c.saved);
    }
}

// Sets the strict check amount of request 1 against the lenient withheld amount on the first page.
// Both are left empty; one is saved as zero money and the other stays empty.
TEST_F(AdjustmentRequestTest, AmountsAndPayeeLines)
{
    makeForm(QStringLiteral("TRV FULL ADJUSTMENT RFP"),
             {{"CHECK AMOUNT 1", ""}, {"BLDG DEPREC WITHHELD AMOUNT", ""}, {"PAYABLE TO 1", ""}, {"PAYABLE TO 1A", ""}});
    const QString longName(120, QLatin1Char('n'));
    {
        TFtrvrfpw2 p(nullptr, true);
        leave(edit(&p, "Edit17"));
        for (const char *name : {"Edit20", "Edit1"}) {
            QLineEdit *payee = edit(&p, name);
            payee->setFocus();
            // The text is sent as key presses because the limit is one on typing. Of the 120
            // characters the first 90 are taken and the other 30 are dropped.
            QTest::keyClicks(payee, longName);
            EXPECT_EQ(payee->text().size(), 90) << name;
        }
    }
    {
        TFTRVRFPW1 p(nullptr, true);
        leave(edit(&p, "Edit5"));
    }
    // The payee lines are saved as they were shown, cut to 90 characters.
    EXPECT_EQ(answers({"CHECK AMOUNT 1", "BLDG DEPREC WITHHELD AMOUNT", "PAYABLE TO 1", "PAYABLE TO 1A"}),
              (QStringList{FormatMoneyText(0), QString(), longName.left(90), longName.left(90)}));
}

// Tabbing through an empty strict money field, without typing, leaves zero money in it.
TEST_F(AdjustmentRequestTest, TabbingThroughAnEmptyAmountLeavesZeroMoney)
{
    makeForm(QStringLiteral("TRV FULL ADJUSTMENT RFP"), {{"CHECK AMOUNT 1", ""}});
    TFtrvrfpw2 p(nullptr, true);
    // Keyboard focus needs a visible, active window, so the page is shown and activated before the
    // field gets the focus. The other tests do without this because leave() stands in for it.
    p.show();
    QApplication::setActiveWindow(&p);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    QLineEdit *amount = edit(&p, "Edit17");
    amount->setFocus();
    ASSERT_TRUE(amount->hasFocus());
    // The Tab key moves the focus on, and losing it makes the line edit emit editingFinished. That
    // exercises the real path to the money rule even though nothing was typed.
    QTest::keyClick(amount, Qt::Key_Tab);
    EXPECT_FALSE(amount->hasFocus());
    EXPECT_EQ(amount->text(), FormatMoneyText(0));
}

// The 90-character limit holds for typing: a longer stored payee line is shown and saved whole.
TEST_F(AdjustmentRequestTest, AStoredPayeeLineLongerThanTheLimitIsKeptWhole)
{
    const QString longName(120, QLatin1Char('n'));
    makeForm(QStringLiteral("TRV FULL ADJUSTMENT RFP"), {{"PAYABLE TO 1", longName}, {"PAYABLE TO 1A", longName}});
    {
        TFtrvrfpw2 p(nullptr, true);
        for (const char *name : {"Edit20", "Edit1"})
            EXPECT_EQ(edit(&p, name)->text(), longName) << name;
    }
    // Opening and closing the page without typing must not shorten the 120 characters to 90.
    EXPECT_EQ(answers({"PAYABLE TO 1", "PAYABLE TO 1A"}), (QStringList{longName, longName}));
}

// Covers answer names that differ only by a blank at the end, then the money rules over the whole
// page of request 1. The field lists are taken from the page table, so a field added there is
// tested as well once the counts below are adjusted.
TEST_F(TrvReportWizardsTest, CatastropheRequestTrailingBlanksAndTheDeductibleField)
{
    // The first name lacks the blank at its end, so its "9" must neither appear on the page nor be
    // changed by it. The full name is added below from the table.
    Answers stored{{"BUILDING CLAIM PAYABLE 1", "9"}, {"FINAL 1 YES X", "X"}, {"FINAL 1 NO X", "X"}, {"DED1", ""}};
    QStringList amounts, texts;
    for (const TAnswerControl &c : TrvMbpiaCatPage2Table().controls) {
        if (c.kind == TAnswerKind::StrictMoney)
            amounts << c.names.first();
        else if (c.kind == TAnswerKind::Edit)
            texts << c.names.first();
    }
    // These two counts are relied on at the end, where the saved answers are compared with lists
    // of 16 and 7 entries.
    ASSERT_EQ(amounts.size(), 16);
    ASSERT_EQ(texts.size(), 7);
    // Stores an empty answer for every field in the two lists. DED1 is skipped because it is
    // already in stored and would otherwise be there twice.
    for (const QString &name : amounts + texts)
        if (name != QLatin1String("DED1"))
            stored << std::pair{name, QString()};
    {
        auto p = page<TTRV_MBPIA_RFCPW2>("MBPIA/TRV CAT PAYMENT REQUEST", stored);
        // Named without the trailing blank: not request 1's building amount.
        EXPECT_TRUE(edit(p.get(), "Edit1")->text().isEmpty());
        // Both final answers are stored ticked. NO is read after YES and radio buttons exclude
        // each other, so NO remains.
        EXPECT_FALSE(radio(p.get(), "RadioButton1")->isChecked());
        EXPECT_TRUE(radio(p.get(), "RadioButton2")->isChecked());
        // The small field sits inside the parentheses of its label.
        QLineEdit *ded = edit(p.get(), "Edit19");
        // The field's parent is the label itself, so its position is measured from the label's
        // corner. That is what lets the two checks below compare it with 0 and with the label's
        // width.
        auto *label = qobject_cast<QLabel *>(ded->parentWidget());
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), QStringLiteral("Ded.(           )"));
        EXPECT_GT(ded->x(), 0);
        EXPECT_LT(ded->geometry().right(), label->width());
        // Finishes every money and text field without typing. Empty strict amounts become zero
        // money and plain texts stay empty, neither with a message.
        for (const TAnswerControl &c : p->PageTable().controls)
            if (c.kind == TAnswerKind::StrictMoney || c.kind == TAnswerKind::Edit)
                Q_EMIT edit(p.get(), c.objectName.toLatin1().constData())->editingFinished();
        EXPECT_TRUE(rec->texts().isEmpty());
        leave(edit(p.get(), "Edit16"), QStringLiteral("half"));
        EXPECT_EQ(rec->texts().count(kDollarValue), 1);
    }
    // Edit16 is among these sixteen: "half" brought up the message and was then replaced by zero,
    // like the empty amounts.
    EXPECT_EQ(answers(amounts), QStringList(16, FormatMoneyText(0)));
    // The deductible is one of these seven plain texts, so it stays empty instead of becoming zero
    // money.
    EXPECT_EQ(answers(texts), QStringList(7, QString()));
    EXPECT_EQ(answers({"BUILDING CLAIM PAYABLE 1", "FINAL 1 YES X", "FINAL 1 NO X"}), (QStringList{"9", kClear, kTick}));
    // Pages 3 and 4 take their building amounts without the blank; every demolition
    // amount ends in one.
    EXPECT_EQ(TrvMbpiaCatPage3Table().controls[2].names, QStringList{"BUILDING CLAIM PAYABLE 2"});
    EXPECT_EQ(TrvMbpiaCatPage4Table().controls[6].names, QStringList{"DEMO BUILDING PAYABLE 3 "});
    // The RC and ACV boxes head each request, numbered by request.
    EXPECT_EQ(TrvMbpiaCatPage2Table().controls[0].names, QStringList{"RC X 1"});
    EXPECT_EQ(TrvMbpiaCatPage4Table().controls[1].names, QStringList{"ACV X 3"});
    EXPECT_EQ(TrvMbpiaCatPage4Table().title, QStringLiteral("MBPIA Catastrophe Request For Payment (2 of 4) - Request 3"));
}

// Mixes the three kinds of choice on one page: independent boxes, two radio pairs that must not
// affect each other, and a lenient amount.
TEST_F(TrvReportWizardsTest, CatastropheRequestFirstPage)
{
    {
        auto p = page<TTRV_MBPIA_RFCPW1>("MBPIA/TRV CAT PAYMENT REQUEST", {{"HO X", "X"},
                                                                            {"DP X", ""},
                                                                            {"BLDG DEPREC WITHHELD YES X", ""},
                                                                            {"BLDG DEPREC WITHHELD NO X", "X"},
                                                                            {"SUBROGATION YES X", "X"},
                                                                            {"SUBROGATION NO X", ""},
                                                                            {"SUBROGATION EXPLANATION", "Neighbour"},
                                                                            {"BLDG DEPREC WITHHELD AMOUNT", ""}});
        EXPECT_TRUE(radio(p.get(), "RadioButton4")->isChecked());
        EXPECT_TRUE(radio(p.get(), "RadioButton5")->isChecked());
        EXPECT_EQ(memo(p.get(), "Memo1")->toPlainText(), QStringLiteral("Neighbour"));
        // Ticks DP X while HO X stays ticked; both are expected as kTick below.
        box(p.get(), "CheckBox2")->click();
        // Moves the withheld answer from NO to YES, which clears RadioButton4. The subrogation
        // choice in RadioButton5 must survive, so the two pairs have to be grouped separately.
        radio(p.get(), "RadioButton3")->click();
        leave(edit(p.get(), "Edit5"));
    }
    EXPECT_EQ(answers({"HO X", "DP X", "BLDG DEPREC WITHHELD YES X", "BLDG DEPREC WITHHELD NO X", "SUBROGATION YES X",
                       "BLDG DEPREC WITHHELD AMOUNT"}),
              (QStringList{kTick, kTick, kTick, kClear, kTick, QString()}));
    // This wizard has no claim-filled answers.
    for (const TReportPageTable *t : {&TrvMbpiaCatPage1Table(), &TrvMbpiaCatPage2Table()})
        for (const TAnswerControl &c : t->controls)
            EXPECT_FALSE(c.claimFilled) << c.objectName.toStdString();
}

} // namespace

