// The flood preliminary report wizard: its rows in the wizard table, the tick-one groups
// and the independent boxes, the edition row, the variants, money and the markers of the
// answers the claim fills, and the coded boxes of the construction and origin pages.

#include "foundation/Formatting.h"
#include "wizards/FormWizards.h"
#include "wizards/Formwizc.h"
#include "wizards/PrelimWiz.h"
#include "wizards/tests/WizardFormFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Answers = QList<std::pair<QString, QString>>;
using PageMaker = std::function<TReportWizardPage *()>;

const QString kTick = QStringLiteral("X");
// Two blanks, not an empty string: a box that was saved as clear can be told from an answer that
// no page has written.
const QString kClear = QStringLiteral("  ");

// Turns a page class into a function that makes a live page without a parent, so pages of
// different types fit into one table. The caller owns the result.
template<typename Page>
PageMaker maker()
{
    return [] { return new Page(nullptr, true); };
}

// The helpers return a whole list of states at once, in the order of the names passed in, so one
// EXPECT_EQ compares a group and prints it completely on failure.
class PrelimPagesTest : public WizardFormFixture {
public:
    // A form of its own for each case of a test.
    void makeForm(const char *form, const Answers &answers) { makeNextForm(QLatin1String(form), answers); }
    // The bits come back in the order of the names, so expected lists have to be written in that
    // same order.
    QList<bool> overrides(const QStringList &names) const
    {
        QList<bool> bits;
        for (const QString &name : names)
            bits << overridden(name);
        return bits;
    }
    static QList<bool> ticked(QWidget *p, const QStringList &names)
    {
        QList<bool> states;
        for (const QString &name : names)
            states << box(p, name)->isChecked();
        return states;
    }
};

TEST_F(PrelimPagesTest, EachFormNameWalksItsPages)
{
    // The wizard is looked up by form name below, so the table of names has to be filled before
    // the first lookup.
    RegisterFormWizards();
    // The lower-case row shows that case does not matter, while the last row ends in a blank and
    // finds no pages: names are not trimmed. The two variant pages replace page 1 and page 2
    // independently, as the WNC row uses only the first.
    const struct {
        const char *name;
        QStringList pages;
    } cases[] = {
        {"NFIP PRELIMINARY REPORT", {"TPrelim_Wiz1", "TPrelim_Wiz2", "TPrelim_Wiz3", "TPrelim_Wiz4"}},
        {"NFIP MTG PRELIMINARY REPORT", {"TPrelim_Wiz1", "TPrelim_Wiz2", "TPrelim_Wiz3", "TPrelim_Wiz4"}},
        {"(nfip) preliminary report", {"TPrelim_Wiza", "TPrelim_Wizb", "TPrelim_Wiz3", "TPrelim_Wiz4"}},
        {"WNC PRELIMINARY REPORT", {"TPrelim_Wiza", "TPrelim_Wiz2", "TPrelim_Wiz3", "TPrelim_Wiz4"}},
        {"NFIP PRELIMINARY REPORT ", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeForm(c.name, {});
        // An unknown name still gives a wizard that can be shown. It simply has no buttons and no
        // shown page, so the loop below is not entered.
        std::unique_ptr<TFormWizard> wizard(TFormWizard::CreateForFormName(nullptr, QLatin1String(c.name)));
        wizard->show();
        EXPECT_EQ(wizard->PageButtons.size(), c.pages.size());
        QStringList walked;
        QStringList titles;
        // The limit of five ends the loop if Finished is never set. It is one more than the
        // longest list, so a surplus page still shows up in the comparison.
        while (wizard->ShownPage() && !wizard->Finished && walked.size() < 5) {
            auto *page = qobject_cast<TReportWizardPage *>(wizard->ShownPage());
            walked << page->objectName();
            titles << page->TitleBar->text();
            // The pages carry no hint: the caption line stays empty.
            EXPECT_TRUE(wizard->Label1->text().isEmpty());
            // Next on the last page sets Finished instead of showing another page, which ends the
            // walk.
            wizard->NextBtn->click();
        }
        EXPECT_EQ(walked, c.pages);
        // The titles are the same for the variants and the standard pages, so one list serves each
        // form that has pages.
        if (!c.pages.isEmpty()) {
            EXPECT_TRUE(wizard->Finished);
            EXPECT_EQ(titles, (QStringList{"Preliminary Report - Enclosures", "Preliminary Report - Risk",
                                           "Preliminary Report - Risk", "Preliminary Report - Origin"}));
        }
    }
}

// Every tick-one question, and the boxes that are not one: a click that ticks a box of a
// group clears the rest of it, one that clears it changes nothing; independent boxes never
// touch each other.
TEST_F(PrelimPagesTest, GroupsKeepOneBoxTickedIndependentBoxesDoNot)
{
    // Groups are questions with at most one answer after a click; independent lists are boxes that
    // may all be ticked. The numbers do not follow the groups: CheckBox34 stands with CheckBox14
    // on page 2 and opens a group on variant b.
    const struct {
        const char *page;
        PageMaker make;
        std::vector<QStringList> groups;
        std::vector<QStringList> independent;
    } cases[] = {
        {"page 1",
         maker<TPrelim_Wiz1>(),
         {{"CheckBox9", "CheckBox10", "CheckBox11"},
          {"CheckBox12", "CheckBox13"},
          {"CheckBox14", "CheckBox15", "CheckBox16", "CheckBox17"},
          {"CheckBox18", "CheckBox19", "CheckBox20"},
          {"CheckBox21", "CheckBox22"}},
         {{"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6", "CheckBox7", "CheckBox8"}}},
        {"variant a", maker<TPrelim_Wiza>(), {{"CheckBox9", "CheckBox10", "CheckBox11"}, {"CheckBox21", "CheckBox22"}}, {}},
        {"page 2",
         maker<TPrelim_Wiz2>(),
         {{"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6", "CheckBox7"},
          {"CheckBox8", "CheckBox9", "CheckBox10", "CheckBox11"},
          {"CheckBox12", "CheckBox13"},
          {"CheckBox34", "CheckBox14"},
          {"CheckBox15", "CheckBox16", "CheckBox17"},
          {"CheckBox18", "CheckBox31"},
          {"CheckBox26", "CheckBox32"},
          {"CheckBox25", "CheckBox33"},
          {"CheckBox27", "CheckBox28", "CheckBox29", "CheckBox30"}},
         {{"CheckBox19", "CheckBox20", "CheckBox21"}, {"CheckBox22", "CheckBox23", "CheckBox24"}}},
        {"variant b",
         maker<TPrelim_Wizb>(),
         {{"CheckBox34", "CheckBox35", "CheckBox36", "CheckBox37", "CheckBox38"}, {"CheckBox39", "CheckBox14"}},
         {{"CheckBox22", "CheckBox23", "CheckBox24"}}},
        {"page 3",
         maker<TPrelim_Wiz3>(),
         {{"CheckBox1", "CheckBox2", "CheckBox3"},
          {"CheckBox4", "CheckBox5", "CheckBox6", "CheckBox7"},
          {"CheckBox8", "CheckBox9", "CheckBox10", "CheckBox11"}},
         {{"CheckBox12", "CheckBox13", "CheckBox17"},
          {"CheckBox18", "CheckBox24"},
          {"CheckBox29", "CheckBox34", "CheckBox45"},
          {"CheckBox25", "CheckBox26"},
          {"CheckBox27", "CheckBox28", "CheckBox46", "CheckBox47", "CheckBox48"}}},
        {"page 4",
         maker<TPrelim_Wiz4>(),
         {{"CheckBox1", "CheckBox2"}, {"CheckBox12", "CheckBox13"}, {"CheckBox14", "CheckBox15"}},
         {{"CheckBox4", "CheckBox5", "CheckBox6", "CheckBox7"},
          {"CheckBox3", "CheckBox8", "CheckBox9", "CheckBox10", "CheckBox11"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        // A fresh form without answers makes every box start clear, which the single clicks on the
        // independent boxes rely on. The same form name serves the variant pages too.
        makeForm("NFIP PRELIMINARY REPORT", {});
        std::unique_ptr<TReportWizardPage> p(c.make());
        for (const QStringList &g : c.groups) {
            SCOPED_TRACE(g.join(QLatin1Char(' ')).toStdString());
            // setChecked does not trigger the clearing, so a whole group can be ticked at once.
            // For three boxes the clicks below then lead from all ticked to 110, to 001 and to
            // 000.
            for (const QString &name : g)
                box(p.get(), name)->setChecked(true);
            box(p.get(), g.last())->click(); // clears it: the others stay
            EXPECT_EQ(ticked(p.get(), g.mid(0, g.size() - 1)), QList<bool>(g.size() - 1, true));
            box(p.get(), g.last())->click(); // ticks it: the others clear
            QList<bool> expected(g.size(), false);
            expected.last() = true;
            EXPECT_EQ(ticked(p.get(), g), expected);
            // A click on the only ticked box clears it and ticks no other, so a group may end
            // without an answer.
            box(p.get(), g.last())->click();
            EXPECT_EQ(ticked(p.get(), g), QList<bool>(g.size(), false));
        }
        for (const QStringList &g : c.independent) {
            SCOPED_TRACE(g.join(QLatin1Char(' ')).toStdString());
            for (const QString &name : g)
                box(p.get(), name)->click();
            // Every box was clicked once from clear. Had one click cleared a neighbour, its entry
            // in the list would be false.
            EXPECT_EQ(ticked(p.get(), g), QList<bool>(g.size(), true));
        }
    }
}

TEST_F(PrelimPagesTest, StoredAnswersLoadAsStoredAndTheNextTickSettlesTheGroup)
{
    // The form holds answers that clicking could not produce: both programs ticked and two sources
    // for the verified coverage.
    makeForm("NFIP PRELIMINARY REPORT", {{"EMERG. PRGM. X", "X"},
                                         {"REG. PRGM. X", "x"},
                                         {"COVERAGE VERIFIED FROM NFIP X", ""},
                                         {"COVERAGE VERIFIED FROM AGENT'S DAILY X", "X"},
                                         {"COVERAGE VERIFIED FROM INSURED'S POLICY X", "X"},
                                         {"OTHER ENCL. 1 X", "X"},
                                         {"OTHRE ENCL. 1 X", ""}});
    {
        TPrelim_Wiz1 p(nullptr, true);
        // Loading keeps the contradiction visible instead of choosing a winner, so opening the
        // page alone does not change what the form says. The radio pairs of other wizards settle
        // it while loading.
        EXPECT_EQ(ticked(&p, {"CheckBox12", "CheckBox13"}), (QList<bool>{true, true}));
        EXPECT_EQ(ticked(&p, {"CheckBox9", "CheckBox10", "CheckBox11"}), (QList<bool>{false, true, true}));
        // The misspelt answer came later: it decides the box.
        EXPECT_FALSE(box(&p, "CheckBox7")->isChecked());
        box(&p, "CheckBox12")->click(); // only unticks Emergency
        EXPECT_EQ(ticked(&p, {"CheckBox12", "CheckBox13"}), (QList<bool>{false, true}));
        // Now the click ticks Emergency, and this is the moment at which Regular is cleared.
        box(&p, "CheckBox12")->click();
        EXPECT_EQ(ticked(&p, {"CheckBox12", "CheckBox13"}), (QList<bool>{true, false}));
        // The newly ticked box clears both stored ticks of its group, not just one neighbour.
        box(&p, "CheckBox9")->click();
        EXPECT_EQ(ticked(&p, {"CheckBox9", "CheckBox10", "CheckBox11"}), (QList<bool>{true, false, false}));
        box(&p, "CheckBox7")->click();
    }
    // CheckBox7 loaded clear and was clicked once, so both spellings of the enclosure answer are
    // saved as ticked, and the two questions are left with one tick each.
    EXPECT_EQ(answers({"EMERG. PRGM. X", "REG. PRGM. X", "COVERAGE VERIFIED FROM NFIP X",
                       "COVERAGE VERIFIED FROM AGENT'S DAILY X", "COVERAGE VERIFIED FROM INSURED'S POLICY X",
                       "OTHER ENCL. 1 X", "OTHRE ENCL. 1 X"}),
              (QStringList{kTick, kClear, kTick, kClear, kClear, kTick, kTick}));
}

// Without an "EDITION YEAR" answer the edition row is hidden and the term edits are 20
// pixels wider each, so the "to" label sits 20 pixels further right; the edition boxes
// still read and save their answers.
TEST_F(PrelimPagesTest, TheEditionRowShowsOnlyWithAnEditionYear)
{
    // Both insurance pages share this layout rule, so each runs through the same measurements.
    const struct {
        const char *page;
        PageMaker make;
    } pages[] = {{"page 1", maker<TPrelim_Wiz1>()}, {"variant a", maker<TPrelim_Wiza>()}};
    for (const auto &c : pages) {
        SCOPED_TRACE(c.page);
        struct Shown {
            bool edition;
            int fromWidth, toWidth, toLabelX, toX;
        };
        // Entry 0 is measured with the edition year and entry 1 without it; the comparisons below
        // depend on this order of the loop.
        std::vector<Shown> shown;
        for (bool withYear : {true, false}) {
            Answers stored{{"96 EDITION X", "X"}, {"97 EDITION X", ""}};
            // The answer is added with empty text: its presence on the form shows the row, not its
            // value.
            if (withYear)
                stored << std::pair{QStringLiteral("EDITION YEAR"), QString()};
            makeForm("NFIP PRELIMINARY REPORT", stored);
            std::unique_ptr<TReportWizardPage> p(c.make());
            // Both runs use the same page size, otherwise the widths could not be compared.
            p->resize(592, 600);
            p->show();
            // The cast relies on both page classes being derived from TPrelimInsurancePage.
            EXPECT_EQ(static_cast<TPrelimInsurancePage *>(p.get())->EditionFlag, withYear);
            EXPECT_TRUE(box(p.get(), "CheckBox15")->isChecked());
            QWidget *from = edit(p.get(), "Edit7");
            QWidget *to = edit(p.get(), "Edit8");
            auto *toLabel = p->findChild<QLabel *>(QStringLiteral("Edit8Label"));
            ASSERT_TRUE(toLabel);
            // Pending layout events must be handled first, or the positions read below could be
            // those from before the layout.
            QCoreApplication::processEvents();
            shown.push_back({box(p.get(), "CheckBox14")->isVisible(), from->width(), to->width(), toLabel->x(),
                             to->x()});
            EXPECT_EQ(edit(p.get(), "Edit17")->isVisible(), withYear);
            // CheckBox16 is clicked while CheckBox15 is ticked. They are in one group, so the
            // click moves the answer from the 96 to the 97 edition, in the hidden row as well.
            box(p.get(), "CheckBox16")->click();
        }
        EXPECT_TRUE(shown[0].edition);
        EXPECT_FALSE(shown[1].edition);
        // The first edit grows by 20 and pushes the label and the second edit 20 to the right. The
        // second edit grows by 20 as well, so its right end lies 40 further right.
        EXPECT_EQ(shown[1].fromWidth, shown[0].fromWidth + 20);
        EXPECT_EQ(shown[1].toWidth, shown[0].toWidth + 20);
        EXPECT_EQ(shown[1].toLabelX, shown[0].toLabelX + 20);
        EXPECT_EQ(shown[1].toX, shown[0].toX + 20);
        // The hidden boxes saved what was clicked.
        EXPECT_EQ(answers({"96 EDITION X", "97 EDITION X"}), (QStringList{kClear, kTick}));
    }
}

TEST_F(PrelimPagesTest, VariantAHasTheAleRowAndDesignedTermDates)
{
    // The form has no answers, so whatever the edits show comes from the design of the page.
    makeForm("WNC PRELIMINARY REPORT", {});
    {
        TPrelim_Wiza a(nullptr, true);
        for (const char *name : {"Edit18", "Edit19", "Edit20", "Edit21"})
            EXPECT_TRUE(edit(&a, name)) << name;
        EXPECT_EQ(edit(&a, "Edit7")->text(), QStringLiteral("12/31/2001"));
        EXPECT_EQ(edit(&a, "Edit8")->text(), QStringLiteral("12/31/2001"));
        EXPECT_EQ(a.findChild<QLabel *>(QStringLiteral("Edit16Label"))->text(), QStringLiteral("Cnts:"));
        // The standard page is made over the same WNC form. The differences therefore belong to
        // the page class and not to the form name.
        TPrelim_Wiz1 one(nullptr, true);
        for (const char *name : {"Edit18", "Edit19", "Edit20", "Edit21"})
            EXPECT_FALSE(one.findChild<QLineEdit *>(QLatin1String(name))) << name;
        EXPECT_TRUE(edit(&one, "Edit7")->text().isEmpty());
        EXPECT_EQ(one.findChild<QLabel *>(QStringLiteral("Edit16Label"))->text(), QStringLiteral("Contents:"));
        EXPECT_TRUE(one.findChild<QLabel *>(QStringLiteral("AdvancePaymentNote")));
        EXPECT_EQ(one.InsuranceBar->text(), QStringLiteral("Insurance"));
    }
    // A term answer on the form replaces the designed date.
    makeForm("WNC PRELIMINARY REPORT", {{"COV. TERM FROM", "1/1/2026"}});
    TPrelim_Wiza a(nullptr, true);
    EXPECT_EQ(edit(&a, "Edit7")->text(), QStringLiteral("1/1/2026"));
    // Only the answer found on the form replaces its date; the other edit keeps the designed one.
    EXPECT_EQ(edit(&a, "Edit8")->text(), QStringLiteral("12/31/2001"));
}

TEST_F(PrelimPagesTest, MoneyAndTheOverrideBitsOfTheClaimFilledFigures)
{
    // The order of this list fixes the order of the expected answers and bits further down.
    const QStringList figures = {"BLDG. COVERAGE AMT.", "CONT. DEDUCTIBLE AMT", "ALE DEDUCTIBLE AMT",
                                 "ALE COVERAGE AMT.",   "BLDG. RESERVE AMT.",   "ADV. PAYMT. ALE $",
                                 "COV. TERM TO"};
    // Builds the same starting answers for both passes: the building coverage holds the bare
    // number 1000 and the others are empty.
    const auto form = [&figures] {
        Answers stored;
        for (const QString &name : figures)
            stored << std::pair{name, name == QLatin1String("BLDG. COVERAGE AMT.") ? QStringLiteral("1000") : QString()};
        return stored;
    };
    makeForm("(NFIP) PRELIMINARY REPORT", form());
    { TPrelim_Wiza untouched(nullptr, true); }
    EXPECT_EQ(overrides(figures), QList<bool>(figures.size(), false));
    // The answer is on the form, though empty, and so it replaces the designed date of the edit.
    // Saving must not write 12/31/2001 into it.
    EXPECT_EQ(answer(QStringLiteral("COV. TERM TO")), QString());

    // A new form keeps this pass apart from the untouched one, so the bits found at the end come
    // from these edits alone.
    makeForm("(NFIP) PRELIMINARY REPORT", form());
    {
        TPrelim_Wiza p(nullptr, true);
        // Leaving a bare number reformats it: a change, although nothing was typed.
        Q_EMIT edit(&p, "Edit9")->editingFinished();
        // The stored 1000 is shown as loaded until the field is left. The new text differs from
        // the loaded one, and that difference is what sets the override bit.
        EXPECT_EQ(edit(&p, "Edit9")->text(), FormatMoneyText(1000));
        leave(edit(&p, "Edit12"), QStringLiteral("250"));
        // Blanks are not the same as empty: three blanks become a formatted zero, while the empty
        // Edit13 below stays empty.
        leave(edit(&p, "Edit20"), QStringLiteral("   "));
        leave(edit(&p, "Edit13"), QStringLiteral(""));
        leave(edit(&p, "Edit19"), QStringLiteral("later"));
    }
    EXPECT_EQ(answers(figures), (QStringList{FormatMoneyText(1000), FormatMoneyText(250), FormatMoneyText(0), "",
                                             "", "later", ""}));
    // The contents and A.L.E. deductibles each keep their own bit; the reserve and the
    // advance are not claim-filled.
    EXPECT_EQ(overrides(figures), (QList<bool>{true, true, true, false, false, false, false}));
}

TEST_F(PrelimPagesTest, ElevatedBoxesMarkEachOtherBasementBoxesOnlyThemselves)
{
    // The first two names are the elevated pair and the last three the basement boxes; the bits at
    // the end are read in this order.
    const QStringList filled = {"BLDG. ELEVATED YES X", "BLDG. ELEVATED NO X", "NO BASEMENT X", "UNFIN. BASEMENT X",
                                "FINISHED BASEMENT X"};
    // Starts with "not elevated" and "no basement" ticked, so that the clicks below each meet an
    // existing answer.
    const auto stored = [&filled] {
        Answers a;
        for (const QString &name : filled)
            a << std::pair{name, name == QLatin1String("BLDG. ELEVATED NO X") || name == QLatin1String("NO BASEMENT X")
                                     ? kTick
                                     : QString()};
        return a;
    };
    makeForm("NFIP PRELIMINARY REPORT", stored());
    { TPrelim_Wiz2 untouched(nullptr, true); }
    EXPECT_EQ(overrides(filled), QList<bool>(filled.size(), false));

    // Page 2 and variant b use the same box numbers for these questions, so one set of clicks
    // tests both.
    for (const char *form : {"NFIP PRELIMINARY REPORT", "(NFIP) PRELIMINARY REPORT"}) {
        SCOPED_TRACE(form);
        makeForm(form, stored());
        {
            std::unique_ptr<TReportWizardPage> p;
            if (QLatin1String(form).startsWith(QLatin1Char('(')))
                p = std::make_unique<TPrelim_Wizb>(nullptr, true);
            else
                p = std::make_unique<TPrelim_Wiz2>(nullptr, true);
            // The click ticks Yes and clears No. Both answers change, so both get their bit,
            // although only one box was clicked.
            box(p.get(), "CheckBox26")->click(); // Yes clears No
            // The basement boxes are independent: None stays ticked and its answer unmarked, since
            // nothing changed it.
            box(p.get(), "CheckBox24")->click(); // Finished beside None
            EXPECT_EQ(ticked(p.get(), {"CheckBox26", "CheckBox32", "CheckBox22", "CheckBox24"}),
                      (QList<bool>{true, false, true, true}));
        }
        EXPECT_EQ(answers(filled), (QStringList{kTick, kClear, kTick, kClear, kTick}));
        // Read in order: Yes and No of the elevated pair are marked, None and Unfinished are not,
        // Finished is.
        EXPECT_EQ(overrides(filled), (QList<bool>{true, true, false, false, true}));
    }
}

TEST_F(PrelimPagesTest, VariantBDurationAndTitleBoxes)
{
    // The basement depth is stored too, although variant b has no edit for it; it has to come
    // through unchanged.
    makeForm("(NFIP) PRELIMINARY REPORT", {{"DURATION 1 X", "X"},
                                           {"DURATION 2 X", ""},
                                           {"TITLE VERIFIED YES X", "X"},
                                           {"FT_BASEMENT X", "7"}});
    {
        TPrelim_Wizb b(nullptr, true);
        EXPECT_TRUE(box(&b, "CheckBox34")->isChecked());
        EXPECT_TRUE(box(&b, "CheckBox39")->isChecked());
        EXPECT_EQ(box(&b, "CheckBox34")->text(), QStringLiteral("0-2 Days"));
        // Picking the second duration clears the first. The title box is in a different group and
        // keeps its tick.
        box(&b, "CheckBox35")->click();
        EXPECT_FALSE(box(&b, "CheckBox34")->isChecked());
        EXPECT_TRUE(box(&b, "CheckBox39")->isChecked());
        EXPECT_FALSE(b.findChild<QLineEdit *>(QStringLiteral("Edit5")));
    }
    // The "7" is still there: a page leaves answers alone for which it has no control.
    EXPECT_EQ(answers({"DURATION 1 X", "DURATION 2 X", "TITLE VERIFIED YES X", "FT_BASEMENT X"}),
              (QStringList{kClear, kTick, kTick, "7"}));
    // On page 2 the title's "Yes" is CheckBox34.
    makeForm("NFIP PRELIMINARY REPORT", {{"TITLE VERIFIED YES X", "X"}, {"FT_BASEMENT X", "7"}});
    TPrelim_Wiz2 two(nullptr, true);
    // The same box name carries another question here: it is "0-2 Days" on variant b and the
    // title's "Yes" on page 2.
    EXPECT_EQ(box(&two, "CheckBox34")->text(), QStringLiteral("Yes"));
    EXPECT_TRUE(box(&two, "CheckBox34")->isChecked());
    EXPECT_EQ(edit(&two, "Edit5")->text(), QStringLiteral("7"));
}

// A coded box writes its mark when ticked and its own code number when clear, under both
// of its names; page 3 also reads the double mark, page 4 does not.
TEST_F(PrelimPagesTest, CodedBoxesWriteTheirMarkOrTheirCode)
{
    // The written text depends on the box: ticked it is "XX" for CheckBox34 but "X" for
    // CheckBox24, and clear it is the number from the box's own names, such as 23 for FS23.
    const struct {
        const char *box;
        bool tick;
        QStringList names;
        const char *written;
    } cases[] = {
        {"CheckBox34", true, {"FS23", "FOUNDATION STRUCTURE 23 X"}, "XX"},
        {"CheckBox34", false, {"FS23", "FOUNDATION STRUCTURE 23 X"}, "23"},
        {"CheckBox45", false, {"FS60", "FOUNDATION STRUCTURE 60 X"}, "60"},
        {"CheckBox24", false, {"ET7", "EXTERIOR WALL SURFACE TREATMENT 7 X"}, "7"},
        {"CheckBox24", true, {"ET7", "EXTERIOR WALL SURFACE TREATMENT 7 X"}, "X"},
        {"CheckBox12", true, {"ES1", "EXTERIOR WALL STRUCTURE 1 X"}, "X"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.box) + (c.tick ? " ticked" : " clear"));
        // Stored as the opposite, so that the page must change it.
        makeForm("NFIP PRELIMINARY REPORT",
                 {{c.names[0], c.tick ? QStringLiteral("3") : QStringLiteral("xx")}, {c.names[1], QString()}});
        {
            TPrelim_Wiz3 p(nullptr, true);
            // setChecked states the wanted end directly, so it does not matter for the test how
            // the opposite value was loaded.
            box(&p, QLatin1String(c.box))->setChecked(c.tick);
        }
        // Both names receive the same text. The second one was stored empty, so it can only have
        // been filled by the page.
        EXPECT_EQ(answers(c.names), QStringList(2, QLatin1String(c.written)));
    }

    // Stored code numbers load clear and are saved again; "XX" ticks any box of page 3.
    makeForm("NFIP PRELIMINARY REPORT", {{"FS11", "11"}, {"ES6", "XX"}, {"RISK IS NEW BLDG. X", "xx"}});
    {
        TPrelim_Wiz3 p(nullptr, true);
        // "11" is a code and loads clear; "XX" and "xx" tick boxes even where the single mark is
        // the usual one.
        EXPECT_EQ(ticked(&p, {"CheckBox29", "CheckBox17", "CheckBox2"}), (QList<bool>{false, true, true}));
    }
    // Saving writes the box's own mark, so the "XX" read for ES6 comes back as "X". The clear FS11
    // gets its code 11 again.
    EXPECT_EQ(answers({"FS11", "ES6", "RISK IS NEW BLDG. X"}), (QStringList{"11", "X", "X"}));

    makeForm("NFIP PRELIMINARY REPORT", {{"C2", "XX"}, {"CAUSE OF LOSS 3 X", "x"}, {"GEN. FLOOD YES X", "XX"}});
    {
        TPrelim_Wiz4 p(nullptr, true);
        // On this page "XX" does not tick a box, neither the coded C2 nor the plain "general
        // flood" one; the single "x" does.
        EXPECT_EQ(ticked(&p, {"CheckBox5", "CheckBox6", "CheckBox2"}), (QList<bool>{false, true, false}));
    }
    // The two clear boxes are saved differently: the coded one writes its number 2, the plain one
    // writes the two blanks.
    EXPECT_EQ(answers({"C2", "CAUSE OF LOSS 3 X", "GEN. FLOOD YES X"}), (QStringList{"2", "X", kClear}));
}

TEST_F(PrelimPagesTest, OnlyTheDateTheWaterEnteredIsClaimFilledOnTheOriginPage)
{
    // The first and the last name differ only by the leading blank and are two separate answers.
    // Trimming the names would make the page use the wrong one.
    const QStringList names = {" DATE/TIME WATER ENTERED BLDG.", " DATE/TIME WATER RECEDED FROM BLDG.",
                               "DATE/TIME WATER ENTERED BLDG."};
    makeForm("NFIP PRELIMINARY REPORT", {{names[0], "4/1/2026"}, {names[1], ""}, {names[2], "near"}});
    { TPrelim_Wiz4 untouched(nullptr, true); }
    EXPECT_EQ(overrides(names), (QList<bool>{false, false, false}));
    {
        TPrelim_Wiz4 p(nullptr, true);
        EXPECT_EQ(edit(&p, "Edit1")->text(), QStringLiteral("4/1/2026"));
        edit(&p, "Edit1")->setText(QStringLiteral("4/2/2026 9:00"));
        edit(&p, "Edit2")->setText(QStringLiteral("4/5/2026"));
        // The box is ticked without a click, so that the click on CheckBox1 has a tick to clear.
        // The next click on CheckBox2 then takes the answer back, leaving CheckBox1 clear.
        box(&p, "CheckBox2")->setChecked(true);
        box(&p, "CheckBox1")->click();
        box(&p, "CheckBox2")->click();
        EXPECT_FALSE(box(&p, "CheckBox1")->isChecked());
    }
    // The answer without the leading blank still holds "near", so neither edit of this page writes
    // to it.
    EXPECT_EQ(answers(names), (QStringList{"4/2/2026 9:00", "4/5/2026", "near"}));
    EXPECT_EQ(overrides(names), (QList<bool>{true, false, false}));
}

TEST_F(PrelimPagesTest, EachPageTakesTheFocusItNames)
{
    makeForm("NFIP PRELIMINARY REPORT", {});
    // The two arrays are matched by index: a page added here needs its focus text at the same
    // place below.
    const PageMaker pages[] = {maker<TPrelim_Wiz1>(), maker<TPrelim_Wiza>(), maker<TPrelim_Wiz2>(),
                               maker<TPrelim_Wizb>(), maker<TPrelim_Wiz3>(), maker<TPrelim_Wiz4>()};
    const char *const focus[] = {"Building Worksheets  (", "Building Worksheets  (", "Single Family",
                                 "Single Family",          "No",                     "No: Explain fully in Narrative"};
    for (size_t k = 0; k < std::size(pages); ++k) {
        std::unique_ptr<TReportWizardPage> p(pages[k]());
        p->show();
        // The cast gives null if the focus is on anything but a check box, and the ASSERT stops
        // before it is used.
        auto *focused = qobject_cast<QCheckBox *>(p->focusWidget());
        ASSERT_TRUE(focused) << k;
        EXPECT_EQ(focused->objectName(), QStringLiteral("CheckBox1"));
        // The focused box is called CheckBox1 on every page, so its caption is compared as well to
        // show that it is the intended control.
        EXPECT_EQ(focused->text(), QLatin1String(focus[k]));
    }
}

} // namespace
