// The flood final report wizard's pages over fixture forms: the exclusive groups, the
// prior losses and their radio answers, the duration and excluded-property numbers, the
// other insurance, the mortgagee fields and their write-back into the claim, the claim
// recapitulation's totals and estimate lock, and the closing page.

#include "appcore/NewDocumentRecords.h"
#include "foundation/Formatting.h"
#include "foundation/tests/ClaimFixture.h"
#include "wizards/FinalWizards.h"
#include "wizards/Finalw1.h"
#include "wizards/Finalw2.h"
#include "wizards/Finalw3.h"
#include "wizards/Finalw4.h"
#include "wizards/Formwizc.h"
#include "wizards/SetupParties.h"
#include "wizards/tests/WizardFormFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <array>
#include <tuple>


namespace {

using Answers = QList<std::pair<QString, QString>>;

// The form stores a ticked box as "X" and a clear one as two blanks, not as an empty text. Loading
// also accepts a small "x", which is saved again as "X". The duration and excluded-property boxes
// differ: when clear they store their own number.
const QString kTick = QStringLiteral("X");
const QString kClear = QStringLiteral("  ");
const char *const kFinalForm = "NFIP FINAL REPORT";

// Gives each test an empty phone book, coverage and estimate tables in the claim directory, and an
// address book with known contacts. Most tests follow one path: makeForm writes the answers, a
// page made with `true` loads them, the widgets are changed, and the end of the page's block saves
// the answers. That is why the pages sit in inner blocks and the stored answers are read after
// them.
class FinalReportPagesTest : public WizardFormFixture {
public:
    // The base fixture comes first because it provides `claimDir` and `root`. The contacts get the
    // ids 100 to 102, and the carrier among them lets a test prove that the mortgagee lists filter
    // by role.
    void SetUp() override
    {
        WizardFormFixture::SetUp();
        for (const char *mask : {"localpb.*", "coverage.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QLatin1String(mask))) << mask;
        EnsureEstimateTables(claimDir);
        orv::db::Table contacts(root, QStringLiteral("MTADDS.DB"));
        contacts.open();
        int id = 100;
        // Two mortgagees, and a carrier that the mortgagee lists leave out.
        for (const auto &[company, role] : {std::pair{"First Federal", "Mortgagee"}, std::pair{"Second Savings", "Mortgagee"},
                                            std::pair{"Carrier Co", "Carrier"}})
            orv::test::addRow(contacts, {{"ContactID", id++},
                                         {"Company", QLatin1String(company)},
                                         {"Branch", QStringLiteral("Main")},
                                         {"Phone 1", QStringLiteral("(555)123-4567")},
                                         {role, true}});
    }

    // A form of its own for each case of a test.
    void makeForm(const Answers &answers) { makeNextForm(QLatin1String(kFinalForm), answers); }
    // Replaces the claim's table `name` (its files of every extension) by a file that no
    // table can be read from.
    void damageTable(const QString &name) const
    {
        // Files of every extension are removed, so that no index or side file of the good table is
        // left beside the damaged one. Pages that use the table should be closed by then.
        for (const QString &file : QDir(claimDir).entryList({name + QStringLiteral(".*")}, QDir::Files, QDir::NoSort))
            QFile::remove(QDir(claimDir).filePath(file));
        QFile damaged(QDir(claimDir).filePath(name + QStringLiteral(".db")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, '\x5a'));
        damaged.close();
    }

    // The ticked boxes among `names`.
    static QStringList ticked(QWidget *page, const QStringList &names)
    {
        // The result follows the order of `names`, not the order of clicking, so tests can compare
        // it with a fixed list.
        QStringList out;
        for (const QString &name : names)
            if (box(page, name)->isChecked())
                out << name;
        return out;
    }

    // The phone-book rows of a slot, and the claim row's field as stored.
    QStringList slotCompanies(int slot) const
    {
        // A table object of its own reads what was posted, independent of the page's datasets.
        // Every matching row is returned, so a duplicate row for a slot shows up as an extra
        // entry, and a slot without a row gives an empty list.
        orv::db::Table t(claimDir, QStringLiteral("LocalPB.db"));
        t.open();
        QStringList names;
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName(QStringLiteral("MTIndex"))->asInteger() == slot) {
                EXPECT_TRUE(t.fieldByName(QStringLiteral("Mortgagee"))->asBoolean()) << slot;
                names << t.fieldByName(QStringLiteral("Company"))->asString();
            }
        return names;
    }
    // Changes an existing row and does not add one: the slot must already be in the phone book, or
    // the ASSERT stops the helper.
    void setSlotCompany(int slot, const QString &company) const
    {
        orv::db::Table t(claimDir, QStringLiteral("LocalPB.db"));
        t.open();
        ASSERT_TRUE(t.locate(QStringLiteral("MTIndex"), {slot}));
        t.edit();
        t.fieldByName(QStringLiteral("Company"))->setAsString(company);
        t.post();
    }
    void dropSlotRows() const
    {
        orv::db::Table t(claimDir, QStringLiteral("LocalPB.db"));
        t.open();
        // Repeats until locate finds nothing, so that duplicate rows of a slot go as well.
        for (int slot : {-7, -8})
            while (t.locate(QStringLiteral("MTIndex"), {slot}))
                t.deleteRecord();
    }
    QString storedClaim(const char *field) const
    {
        orv::db::Table t(root, QStringLiteral("Claims.db"));
        t.open();
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(t.locate(QStringLiteral("ClaimId"), {1}));
        return t.fieldByName(QLatin1String(field))->asString();
    }
    // Chooses the list row `row` of a lookup as the user does, and leaves it.
    static void choose(TPartyLookup *lookup, int row)
    {
        // Enter and Exit stand in for the focus moving into the field and out of it. The
        // `activated` signal is sent by hand since no user picks from the list, and `row` counts
        // from 0 within the filtered list.
        lookup->Enter();
        Q_EMIT lookup->Combo()->activated(row);
        lookup->Exit();
    }
    static void type(TPartyLookup *lookup, const QString &text)
    {
        // setEditText alone is not the end of an entry; the company is taken over when the field
        // is left, so Exit has to follow.
        lookup->Enter();
        lookup->Combo()->setEditText(text);
        lookup->Exit();
    }

    void addEstimate(int kind, bool applyCoverage, bool useOnForms) const
    {
        orv::db::Table t(claimDir, QStringLiteral("Estimate.db"));
        t.open();
        // The key is derived from the kind: kind 2 gets 12 and kind 10 gets 20. Adding the same
        // kind twice to one claim would repeat the key.
        orv::test::addRow(t, {{"UniqueTransaction", 10 + kind},
                              {"EstimateType", kind},
                              {"ApplyCoverage", applyCoverage},
                              {"UseOnForms", useOnForms}});
    }

};

// ---------------------------------------------------------------- registration

TEST_F(FinalReportPagesTest, EachFinalReportNameWalksTheFourPages)
{
    // Registration must come before the lookup, which searches the registered names.
    RegisterFinalReportWizards();
    for (const char *name : {"NFIP FINAL REPORT", "(NFIP) FINAL REPORT", "WNC FINAL REPORT", "NFIP MTG FINAL REPORT"}) {
        SCOPED_TRACE(name);
        const TFormWizardRow *row = FindFormWizard(QLatin1String(name));
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->pages.size(), 4u);
        makeForm({});
        std::unique_ptr<TFormWizard> wizard(TFormWizard::CreateForFormName(nullptr, QLatin1String(name)));
        wizard->show();
        QStringList titles, classes;
        // Next is clicked on all four pages; on the fourth it finishes the wizard. The page has to
        // be fetched anew in each round, as ShownPage changes with the click.
        for (int k = 0; k < 4; ++k) {
            auto *page = qobject_cast<TReportWizardPage *>(wizard->ShownPage());
            ASSERT_NE(page, nullptr);
            titles << page->TitleBar->text();
            classes << page->objectName();
            // No page carries a hint: the caption line stays empty.
            EXPECT_TRUE(wizard->Label1->text().isEmpty());
            wizard->NextBtn->click();
        }
        EXPECT_TRUE(wizard->Finished);
        EXPECT_EQ(titles, (QStringList{"Final Report - (1 of 4)", "Final Report - (2 of 4)", "Final Report - (3 of 4)",
                                       "Final Report - (4 of 4)"}));
        EXPECT_EQ(classes, (QStringList{"TFinal_Wiz1", "TFinal_Wiz2", "TFinal_Wiz3", "TFinal_Wiz4"}));
    }
    // The lookup takes the whole name: one extra letter at the end finds no wizard.
    EXPECT_EQ(FindFormWizard(QStringLiteral("NFIP FINAL REPORTS")), nullptr);
}

// ---------------------------------------------------------------- page 1

TEST_F(FinalReportPagesTest, AlterationGroupsClearTheOtherBoxesOfTheirOwnRowOnly)
{
    // Rows 2's boxes start empty while rows 1 and 3 each hold a tick, so a click that cleared
    // beyond its own row would be noticed. CheckBox1 to 3, 6 to 8 and 11 to 13 are the three rows.
    makeForm({{"ALT. 2 REPAIR X", ""}, {"ALT. 2 RECONSTRUCTION X", ""}, {"ALT. 2 IMPROVEMENT X", ""},
              {"ALT. 1 REPAIR X", "X"}, {"ALT. 3 REPAIR X", "X"}});
    const QStringList all = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox6", "CheckBox7", "CheckBox8",
                             "CheckBox11", "CheckBox12", "CheckBox13"};
    {
        TFinal_Wiz1 p(nullptr, true);
        box(&p, "CheckBox6")->click();
        box(&p, "CheckBox7")->click();
        EXPECT_EQ(ticked(&p, all), (QStringList{"CheckBox1", "CheckBox7", "CheckBox11"}));
        box(&p, "CheckBox8")->click();
        EXPECT_EQ(ticked(&p, all), (QStringList{"CheckBox1", "CheckBox8", "CheckBox11"}));
        // Unticking leaves the whole row clear.
        box(&p, "CheckBox8")->click();
        EXPECT_EQ(ticked(&p, all), (QStringList{"CheckBox1", "CheckBox11"}));
        // The Yes/No group of a row is a group of its own.
        box(&p, "CheckBox9")->click();
        box(&p, "CheckBox10")->click();
        EXPECT_EQ(ticked(&p, {"CheckBox9", "CheckBox10", "CheckBox1"}), (QStringList{"CheckBox10", "CheckBox1"}));
    }
    // Read after the block, since the page saves as it is destroyed. The answers of row 2 began as
    // empty texts and come back as two blanks, and row 1 keeps its tick.
    EXPECT_EQ(answers({"ALT. 2 REPAIR X", "ALT. 2 RECONSTRUCTION X", "ALT. 2 IMPROVEMENT X", "ALT. 1 REPAIR X"}),
              (QStringList{kClear, kClear, kClear, kTick}));
}

TEST_F(FinalReportPagesTest, AlterationsLoadWithTheLaterTickOfAGroupAndTheirOwnSpellings)
{
    // Answers are loaded in form order, and a tick clears the others of its group. REPAIR followed
    // by IMPROVEMENT leaves CheckBox3 ticked; the reverse order leaves CheckBox1, even with a
    // small "x" in the first answer.
    const struct {
        Answers form;
        QStringList ticked;
    } cases[] = {
        {{{"ALT. 1 REPAIR X", "X"}, {"ALT. 1 IMPROVEMENT X", "X"}}, {"CheckBox3"}},
        {{{"ALT. 1 IMPROVEMENT X", "x"}, {"ALT. 1 REPAIR X", "X"}}, {"CheckBox1"}},
        // A clear answer loaded later clears only its own box.
        {{{"ALT. 1 SUBSTANTIAL IMPROVEMENT YES X", "X"}, {"ALT. 1 SUBSTANTIAL IMPROVEMENT NO X", "  "}}, {"CheckBox4"}},
        // Row 3's Recondition box has no blank after the stop; the regular spelling is
        // no answer of the page.
        {{{"ALT.3 RECONSTRUCTION X", "X"}}, {"CheckBox12"}},
        {{{"ALT. 3 RECONSTRUCTION X", "X"}}, {}},
    };
    const QStringList boxes = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox12"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form.front().first.toStdString());
        makeForm(c.form);
        {
            TFinal_Wiz1 p(nullptr, true);
            EXPECT_EQ(ticked(&p, boxes), c.ticked);
        }
        if (c.form.front().first == QLatin1String("ALT. 3 RECONSTRUCTION X")) {
            EXPECT_EQ(answer(QStringLiteral("ALT. 3 RECONSTRUCTION X")), kTick); // left as stored
        }
    }
}

// An amount is formatted when its field is left, so 12.5 becomes money text, but words stay as
// typed and an empty field stays empty. No message appears, unlike the recapitulation cells of
// page 3, which reject words.
TEST_F(FinalReportPagesTest, AlterationAmountsFollowTheLenientMoneyRule)
{
    makeForm({{"ALT. 1 MARKET VALUE", ""}, {"COST OF ALTERATION 1", ""}, {"ALT. 3 MARKET VALUE", ""},
              {"RISK CONSTRUCTION DATE", ""}});
    {
        TFinal_Wiz1 p(nullptr, true);
        leave(edit(&p, "Edit5"), QStringLiteral("12.5"));
        leave(edit(&p, "Edit6"), QStringLiteral("about half"));
        leave(edit(&p, "Edit13"), QString());
        // Set without leaving the field: the text is saved from the edit itself when the page
        // closes, so no leave is needed for plain text.
        edit(&p, "Edit1")->setText(QStringLiteral("1962"));
        EXPECT_TRUE(rec->texts().isEmpty());
    }
    EXPECT_EQ(answers({"ALT. 1 MARKET VALUE", "COST OF ALTERATION 1", "ALT. 3 MARKET VALUE", "RISK CONSTRUCTION DATE"}),
              (QStringList{FormatMoneyText(12.5), "about half", "", "1962"}));
}

// ---------------------------------------------------------------- page 2

const QStringList kLoss2Radios = {"LOSS 2 REPAIRS COMPLETED YES X", "LOSS 2 REPAIRS COMPLETED NO X",
                                  "LOSS 2 INSURED YES X", "LOSS 2 INSURED NO X", "LOSS 2 INSURED/ NO CLAIM  X"};
// The order matters to the checks below: the first two names are the repair choices, items 0 and 1
// of their group, and the last three the insurance choices, items 0 to 2. The final name has two
// blanks before its "X", and that spacing is part of the name.
const QStringList kLoss3Radios = {"LOSS 3 REPAIRS COMPLETED YES X", "LOSS 3 REPAIRS COMPLETED NO X",
                                  "LOSS 3 INSURED YES X", "LOSS 3 INSURED NO X", "LOSS 3 INSURED/ NO CLAIM  X"};

// A loss counts once it has an amount; a date alone is not enough. Here the form holds a tick for
// "INSURED YES", but the empty amount disables both groups with no item chosen, and closing the
// page saves all five answers as clear.
TEST_F(FinalReportPagesTest, PriorLossWithoutAnAmountAnswersNoneOfItsQuestions)
{
    Answers form = {{"LOSS 2 DATE", "03/04/1999"}, {"LOSS 2 AMOUNT", ""}};
    for (const QString &name : kLoss2Radios)
        form.append({name, name == QLatin1String("LOSS 2 INSURED YES X") ? kTick : kClear});
    makeForm(form);
    {
        TFinal_Wiz2 p(nullptr, true);
        for (const char *name : {"RadioGroup3", "RadioGroup4"}) {
            EXPECT_FALSE(group(&p, name)->isEnabled()) << name;
            EXPECT_EQ(group(&p, name)->ItemIndex(), -1) << name;
        }
    }
    EXPECT_EQ(answers(kLoss2Radios), QStringList(5, kClear));
}

TEST_F(FinalReportPagesTest, PriorLossAmountEnablesItsGroupsOnBlank)
{
    Answers form = {{"LOSS 3 AMOUNT", ""}};
    for (const QString &name : kLoss3Radios)
        form.append({name, kClear});
    makeForm(form);
    {
        TFinal_Wiz2 p(nullptr, true);
        EXPECT_FALSE(group(&p, "RadioGroup5")->isEnabled());
        // The text change alone enables the groups, without leaving the field. They start on
        // "BLANK", the item after the real choices: index 2 where there are two choices and 3
        // where there are three. It stands for no answer, so all five are saved clear.
        edit(&p, "Edit12")->setText(QStringLiteral("2500"));
        EXPECT_TRUE(group(&p, "RadioGroup5")->isEnabled());
        EXPECT_TRUE(group(&p, "RadioGroup6")->isEnabled());
        EXPECT_EQ(group(&p, "RadioGroup5")->ItemIndex(), 2);
        EXPECT_EQ(group(&p, "RadioGroup6")->ItemIndex(), 3);
        EXPECT_EQ(group(&p, "RadioGroup6")->Buttons[3]->text(), "BLANK");
    }
    EXPECT_EQ(answers(kLoss3Radios), QStringList(5, kClear));
    {
        TFinal_Wiz2 p(nullptr, true);
        // The amount was saved: the groups start enabled, still on "BLANK".
        EXPECT_EQ(group(&p, "RadioGroup6")->ItemIndex(), 3);
        // These choices are there to be lost: emptying the amount resets the group to -1, and
        // entering an amount again does not bring them back. They are therefore clicked a second
        // time before saving.
        group(&p, "RadioGroup6")->Buttons[2]->click();
        group(&p, "RadioGroup5")->Buttons[1]->click();
        // Emptying the amount again takes the choices away.
        edit(&p, "Edit12")->clear();
        EXPECT_EQ(group(&p, "RadioGroup6")->ItemIndex(), -1);
        edit(&p, "Edit12")->setText(QStringLiteral("$2,500.00"));
        group(&p, "RadioGroup6")->Buttons[2]->click();
        group(&p, "RadioGroup5")->Buttons[1]->click();
    }
    // Button 1 of the repair group is the second name, and button 2 of the insurance group is the
    // fifth, which gives the ticks at those two places.
    EXPECT_EQ(answers(kLoss3Radios), (QStringList{kClear, kTick, kClear, kClear, kTick}));
}

// Whatever the order of the answers in the form, a loss with an amount keeps the item its
// answer chose; a near-miss name (one blank before the "X") is no answer of the page.
TEST_F(FinalReportPagesTest, PriorLossChoicesLoadInEitherOrder)
{
    // The first order brings the choice before the amount that enables its group, the second
    // brings the amount first. Both must end on items 0 and 2, so a choice loaded into a group
    // that is still disabled may not be dropped.
    const Answers orders[] = {
        {{"LOSS 1 INSURED/ NO CLAIM  X", "x"}, {"LOSS 1 DATE", "1/2/2001"}, {"LOSS 1 AMOUNT", "$900.00"},
         {"LOSS 1 INSURED/ NO CLAIM X", "X"}, {"LOSS 1 REPAIRS COMPLETED YES X", "X"}},
        {{"LOSS 1 AMOUNT", "$900.00"}, {"LOSS 1 REPAIRS COMPLETED YES X", "X"}, {"LOSS 1 INSURED/ NO CLAIM X", "X"},
         {"LOSS 1 INSURED/ NO CLAIM  X", "x"}, {"LOSS 1 DATE", "1/2/2001"}},
    };
    for (const Answers &form : orders) {
        makeForm(form);
        {
            TFinal_Wiz2 p(nullptr, true);
            EXPECT_EQ(group(&p, "RadioGroup1")->ItemIndex(), 0);
            EXPECT_EQ(group(&p, "RadioGroup2")->ItemIndex(), 2);
        }
        // The small "x" of the real name is saved as "X". The near-miss name also reads "X", but
        // only because the page leaves that answer as it was stored.
        EXPECT_EQ(answers({"LOSS 1 REPAIRS COMPLETED YES X", "LOSS 1 INSURED/ NO CLAIM  X", "LOSS 1 INSURED/ NO CLAIM X"}),
                  (QStringList{kTick, kTick, kTick}));
    }
}

TEST_F(FinalReportPagesTest, DurationBoxesWriteTheirNumberWhenClear)
{
    const QStringList names = {"DURATION 1 X", "DURATION 2 X", "DURATION 3 X", "DURATION 4 X", "DURATION 5 X"};
    // CheckBox8 to 12 stand for durations 1 to 5, so a click on CheckBox10 ticks duration 3 and
    // saves 1, 2, X, 4, 5. With ticks for 2 and 4 in the form, the later one wins and duration 2
    // goes back to its number.
    const struct {
        Answers form;
        const char *click; // null: none
        QStringList saved;
    } cases[] = {
        {{}, "CheckBox10", {"1", "2", "X", "4", "5"}},
        {{}, nullptr, {"1", "2", "3", "4", "5"}},
        // The later tick of the form wins; unticking leaves none ticked.
        {{{"DURATION 2 X", "X"}, {"DURATION 4 X", "x"}}, nullptr, {"1", "2", "3", "X", "5"}},
        {{{"DURATION 4 X", "X"}}, "CheckBox11", {"1", "2", "3", "4", "5"}},
        {{{"DURATION 1 X", "X"}}, "CheckBox12", {"1", "2", "3", "4", "X"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.saved.join(QLatin1Char(',')).toStdString());
        Answers form;
        for (const QString &name : names)
            form.append({name, kClear});
        // The ticks come after the five clear answers, so that all names exist in the form and the
        // case's own entries are the later ones.
        form.append(c.form);
        makeForm(form);
        {
            TFinal_Wiz2 p(nullptr, true);
            if (c.click)
                box(&p, QLatin1String(c.click))->click();
        }
        EXPECT_EQ(answers(names), c.saved);
    }
}

TEST_F(FinalReportPagesTest, CoversFloodCountsOnlyWithAPolicyNumber)
{
    // Without a policy number the click on Yes does not count, and both answers stay clear. With
    // one, Yes and No exclude each other, and clicking No twice leaves neither ticked.
    const struct {
        const char *policy;
        const char *click[2];
        QStringList saved;
    } cases[] = {
        {"", {"CheckBox25", nullptr}, {kClear, kClear}},
        {"P-77", {"CheckBox25", nullptr}, {kTick, kClear}},
        {"P-77", {"CheckBox25", "CheckBox33"}, {kClear, kTick}},
        {"P-77", {"CheckBox33", "CheckBox33"}, {kClear, kClear}},
    };
    for (const auto &c : cases) {
        makeForm({{"OTHER INSURANCE POLICY NUMBER", QLatin1String(c.policy)},
                  {"OTHER INS. COVERS FLOOD YES X", ""},
                  {"OTHER INS. COVERS FLOOD NO X", ""},
                  {"OTHER INS. BLDG. COVERAGE", ""}});
        {
            TFinal_Wiz2 p(nullptr, true);
            for (const char *name : c.click)
                if (name)
                    box(&p, QLatin1String(name))->click();
            // The coverages are plain text.
            leave(edit(&p, "Edit9"), QStringLiteral("100000"));
        }
        EXPECT_EQ(answers({"OTHER INS. COVERS FLOOD YES X", "OTHER INS. COVERS FLOOD NO X"}), c.saved) << c.policy;
        EXPECT_EQ(answer(QStringLiteral("OTHER INS. BLDG. COVERAGE")), "100000");
    }
}

// Opening and closing the page must not mark the loss payees as overridden, or later claim data
// could no longer be told apart from the user's text.
TEST_F(FinalReportPagesTest, LossPayeesAreOverriddenOnlyWhenTypedAndAmountsAreLenient)
{
    makeForm({{"LOSS PAYEE(S)", "Bank"}, {"LOSS 1 AMOUNT", ""}, {"LOSS 2 AMOUNT", ""}});
    { TFinal_Wiz2 untouched(nullptr, true); }
    EXPECT_FALSE(overridden(QStringLiteral("LOSS PAYEE(S)")));
    {
        TFinal_Wiz2 p(nullptr, true);
        EXPECT_EQ(edit(&p, "Edit5")->text(), "Bank");
        // Typing back to the same text is a change all the same.
        edit(&p, "Edit5")->setText(QStringLiteral("Ban"));
        edit(&p, "Edit5")->setText(QStringLiteral("Bank"));
        leave(edit(&p, "Edit13"), QStringLiteral("1234"));
        leave(edit(&p, "Edit11"), QStringLiteral("unknown"));
    }
    EXPECT_TRUE(overridden(QStringLiteral("LOSS PAYEE(S)")));
    EXPECT_EQ(answers({"LOSS 1 AMOUNT", "LOSS 2 AMOUNT"}), (QStringList{FormatMoneyText(1234), "unknown"}));
    EXPECT_TRUE(rec->texts().isEmpty());
}

// ---------------------------------------------------------------- page 2: the mortgagees

TEST_F(FinalReportPagesTest, MortgageeFieldsImportAPickedContactAndKeepATypedCompany)
{
    makeForm({});
    {
        TFinal_Wiz2 p(nullptr, true);
        // Slot -7 is the first mortgagee and -8 the second. The same numbers mark their rows in
        // the phone book's MTIndex field, which is how slotCompanies finds them later.
        TPartyLookup *first = p.MortgageeLookup(-7);
        TPartyLookup *second = p.MortgageeLookup(-8);
        EXPECT_EQ(first->Combo(), p.CB_Mort1);
        EXPECT_EQ(second->Combo()->objectName(), "CB_Mort2");
        // The list is filled on demand, so this call has to come before the count is checked. Two
        // of the three contacts qualify; the carrier does not.
        first->EnsureList();
        // Only the mortgagees of the address book are listed.
        ASSERT_EQ(first->Combo()->count(), 2);
        EXPECT_EQ(first->Combo()->itemText(1), "Second Savings");
        // An empty field: the contact is imported without a question, and the claim row posted.
        rec->clear();
        choose(first, 0);
        EXPECT_TRUE(rec->texts().isEmpty());
        EXPECT_EQ(p.Mortgagee(-7).Book->fieldByName(QStringLiteral("Company"))->asString(), "First Federal");
        EXPECT_EQ(p.Mortgagee(-7).Book->fieldByName(QStringLiteral("Phone 1"))->asString(), "(555)123-4567");
        EXPECT_EQ(storedClaim("Mortgagee1"), "First Federal");
        // A field that showed a company: the question; No puts the company back.
        rec->pushAnswer(orv::mrNo);
        // The answer is queued before the choice, because the question is asked and answered
        // inside choose(). After No the field shows the old company again, although the list row
        // was activated.
        choose(first, 1);
        EXPECT_TRUE(rec->texts().contains("Import Selected Contact Information?"));
        EXPECT_EQ(first->Combo()->currentText(), "First Federal");
        rec->pushAnswer(orv::mrYes);
        choose(first, 1);
        EXPECT_EQ(first->Combo()->currentText(), "Second Savings");
        // A company typed that is not in the address book is stored as typed.
        type(second, QStringLiteral("Corner Credit Union"));
        // The typed company matches no contact, so there is no phone number to import, and none
        // may remain from elsewhere.
        EXPECT_EQ(p.Mortgagee(-8).Book->fieldByName(QStringLiteral("Phone 1"))->asString(), "");
    }
    // Comparing with a list of one entry also proves that the repeated imports changed the slot's
    // row instead of adding more.
    EXPECT_EQ(slotCompanies(-7), QStringList{"Second Savings"});
    EXPECT_EQ(slotCompanies(-8), QStringList{"Corner Credit Union"});
    EXPECT_EQ(storedClaim("Mortgagee1"), "Second Savings");
    EXPECT_EQ(storedClaim("Mortgagee2"), "Corner Credit Union");
}

// Leaving the page by its button bar or by closing the window moves no focus: a company
// typed into the field that still has it reaches the phone book and the claim all the same.
TEST_F(FinalReportPagesTest, ACompanyTypedIntoTheFocusedFieldIsKeptWhenThePageIsFreed)
{
    makeForm({});
    // Held by a bare pointer so that the test decides when the page dies, while the field still
    // has the focus.
    auto *p = new TFinal_Wiz2(nullptr, true);
    p->show();
    // The window has to be active and its events processed, or setFocus would not take effect and
    // the ASSERT on hasFocus would stop the test.
    QApplication::setActiveWindow(p);
    TPartyLookup *second = p->MortgageeLookup(-8);
    second->Combo()->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(second->Combo()->hasFocus());
    second->Enter();
    second->Combo()->setEditText(QStringLiteral("Harbor Bank"));
    // Exit is not called on purpose: the page's destruction alone must carry the typed company
    // into the phone book and the claim.
    delete p;
    EXPECT_EQ(slotCompanies(-8), QStringList{"Harbor Bank"});
    EXPECT_EQ(storedClaim("Mortgagee2"), "Harbor Bank");
}

// A phone book that cannot be opened has shown its message; a mortgagee field could keep
// nothing typed into it, so both stay disabled, and the page still closes.
TEST_F(FinalReportPagesTest, MortgageeFieldsStayDisabledWhenTheirTablesDoNotOpen)
{
    makeForm({{"MORTAGAGEE(S)", "Old Bank"}});
    {
        // Shows first that both fields are enabled while the tables are intact, so the disabled
        // state further down can be put down to the damaged phone book. The block also closes the
        // page before the files are replaced.
        TFinal_Wiz2 p(nullptr, true);
        EXPECT_TRUE(p.CB_Mort1->isEnabled());
        EXPECT_TRUE(p.CB_Mort2->isEnabled());
    }
    damageTable(QStringLiteral("LocalPB"));
    rec->clear();
    // Declared outside the macro, since the page is still needed after the statement that builds
    // it. Resetting it at the end tests closing with the unusable table as well.
    std::unique_ptr<TFinal_Wiz2> p;
    ASSERT_NO_THROW(p = std::make_unique<TFinal_Wiz2>(nullptr, true));
    EXPECT_FALSE(rec->texts().isEmpty());
    EXPECT_FALSE(p->CB_Mort1->isEnabled());
    EXPECT_FALSE(p->CB_Mort2->isEnabled());
    EXPECT_NO_THROW(p.reset());
}

TEST_F(FinalReportPagesTest, MortgageesAnswerJoinsTheTwoCompanies)
{
    // The separator " & " appears only when both companies are filled in. With one empty slot the
    // other company stands alone, and with two the answer is an empty text that replaces "Old
    // Bank".
    const struct {
        const char *first, *second, *saved;
    } cases[] = {
        {"Alpha Bank", "Beta Bank", "Alpha Bank & Beta Bank"},
        {"", "Beta Bank", "Beta Bank"},
        {"Alpha Bank", "", "Alpha Bank"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.saved);
        setSlotCompany(-7, QLatin1String(c.first));
        setSlotCompany(-8, QLatin1String(c.second));
        // The answer is only written: what the form held is no company.
        makeForm({{"MORTAGAGEE(S)", "Old Bank"}});
        {
            TFinal_Wiz2 p(nullptr, true);
            EXPECT_EQ(p.CB_Mort1->currentText(), QLatin1String(c.first));
        }
        // The form's name for this answer is spelled with the extra letters, and answers are found
        // by name, so the spelling has to stay. Writing the joined companies is no user entry, so
        // the override mark stays off.
        EXPECT_EQ(answer(QStringLiteral("MORTAGAGEE(S)")), QLatin1String(c.saved));
        EXPECT_FALSE(overridden(QStringLiteral("MORTAGAGEE(S)")));
    }
}

// The page made only for its button reads and writes no answers, but it writes the phone
// book's companies into the claim row.
TEST_F(FinalReportPagesTest, ThePageMadeForItsButtonWritesTheMortgageesBack)
{
    // The claim row starts with names that differ from the phone book, so a write-back can be
    // seen. Slot -7 is filled and -8 is left empty: the claim must end with "Alpha Bank" and an
    // empty second mortgagee, not with "Stale Two".
    setClaimRow(1, {{"Mortgagee1", QStringLiteral("Stale One")}, {"Mortgagee2", QStringLiteral("Stale Two")}});
    FolderTable->refresh();
    setSlotCompany(-7, QStringLiteral("Alpha Bank"));
    makeForm({{"MORTAGAGEE(S)", "Old Bank"}, {"LOSS PAYEE(S)", "Kept"}});
    RegisterFinalReportWizards();
    {
        // Shown on its first page, the wizard has made every page once for its button.
        std::unique_ptr<TFormWizard> wizard(TFormWizard::CreateForFormName(nullptr, QLatin1String(kFinalForm)));
        wizard->show();
        EXPECT_EQ(wizard->ShownPage()->objectName(), "TFinal_Wiz1");
        EXPECT_EQ(storedClaim("Mortgagee1"), "Alpha Bank");
        // Made with `false`, the page loads no answers, so its loss payee field is empty although
        // the form holds "Kept". It must not save that empty field over the form when it is freed.
        TFinal_Wiz2 forItsButton(nullptr, false);
        EXPECT_TRUE(edit(&forItsButton, "Edit5")->text().isEmpty());
    }
    EXPECT_EQ(storedClaim("Mortgagee1"), "Alpha Bank");
    EXPECT_EQ(storedClaim("Mortgagee2"), "");
    EXPECT_EQ(answer(QStringLiteral("MORTAGAGEE(S)")), "Old Bank");
    EXPECT_EQ(answer(QStringLiteral("LOSS PAYEE(S)")), "Kept");
}

// A phone book without the mortgagee rows gets rows marked with their slot, so that a
// company typed into one is found again, and no unmarked row is left behind.
TEST_F(FinalReportPagesTest, PhoneBookWithoutMortgageeRowsGetsMarkedRows)
{
    dropSlotRows();
    makeForm({{"MORTAGAGEE(S)", ""}});
    {
        TFinal_Wiz2 p(nullptr, true);
        type(p.MortgageeLookup(-8), QStringLiteral("Typed Lender"));
    }
    // One row with an empty company, which is not the same as an empty list: the slot nobody typed
    // into has received its row too.
    EXPECT_EQ(slotCompanies(-7), QStringList{""});
    EXPECT_EQ(slotCompanies(-8), QStringList{"Typed Lender"});
    EXPECT_EQ(answer(QStringLiteral("MORTAGAGEE(S)")), "Typed Lender");
    {
        // A second page on the same phone book must find the marked rows again. The count of one
        // for slot -8 below would fail if it added another.
        TFinal_Wiz2 again(nullptr, true);
        EXPECT_EQ(again.CB_Mort2->currentText(), "Typed Lender");
    }
    orv::db::Table book(claimDir, QStringLiteral("LocalPB.db"));
    book.open();
    for (book.first(); !book.eof(); book.next())
        EXPECT_NE(book.fieldByName(QStringLiteral("MTIndex"))->asInteger(), 0) << "an unmarked row";
    EXPECT_EQ(slotCompanies(-8).size(), 1);
    EXPECT_EQ(storedClaim("Mortgagee2"), "Typed Lender");
}

// ---------------------------------------------------------------- page 3

TEST_F(FinalReportPagesTest, RecapitulationReadingRuleNeverFails)
{
    // Letters, blanks, commas and the dollar sign are skipped, so "about 40 dollars" reads as 40.
    // An opening parenthesis works as a minus sign, as in "($200.00)". Reading stops where the
    // number can no longer go on: "1.2.3" gives 1.2, "12-3" gives 12 and "--5" gives 0. A text
    // without digits counts as 0.
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"", 0},
        {"$1,234.50", 1234.5},
        {"1,234", 1234},
        {"($200.00)", -200},
        {"-$75.25", -75.25},
        {"N/A", 0},
        {"1.2.3", 1.2},
        {"12-3", 12},
        {"-", 0},
        {"--5", 0},
        {".5", 0.5},
        {"5.", 5},
        {"about 40 dollars", 40},
        {"(", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RecapitulationAmount(QLatin1String(c.text)), c.value) << c.text;
    // Only the first 60 kept characters count.
    EXPECT_DOUBLE_EQ(RecapitulationAmount(QString(59, QLatin1Char('0')) + QStringLiteral("$123")), 1);
    // Of 70 ones the first 60 are read. In the check before, the dollar sign is not a kept
    // character, so after 59 zeros the "1" is the sixtieth and "23" falls away, which leaves 1.
    EXPECT_DOUBLE_EQ(RecapitulationAmount(QString(70, QLatin1Char('1'))), QString(60, QLatin1Char('1')).toDouble());
}

TEST_F(FinalReportPagesTest, RecapitulationTotalsFollowTheCells)
{
    // The starting texts are chosen for the reading rule: "1,000" and "($200.00)" enter the totals
    // as 1000 and -200, while "N/A" adds 0 to the salvage row.
    makeForm({{"BLDG. MAIN COVERED DAMAGE ACV", "1,000"},
              {"BLDG. MAIN REMOVAL / PROTECTION", ""},
              {"CONTENTS MAIN COVERED DAMAGE ACV", ""},
              {"CONTENTS MAIN REMOVAL / PROTECTION", ""},
              {"BLDG. UNIT SALVAGE", "($200.00)"},
              {"BLDG. MAIN SALVAGE", "N/A"},
              {"BLDG. MAIN RCV", ""},
              {"OTHER CAUSE", ""}});
    {
        TFinal_Wiz3 p(nullptr, true);
        // Loaded texts count by the reading rule before the user touches them.
        EXPECT_EQ(p.RowTotals[3]->text(), FormatMoneyText(1000));
        EXPECT_EQ(p.RowTotals[5]->text(), FormatMoneyText(-200));
        EXPECT_EQ(edit(&p, "Edit4")->text(), "1,000");
        leave(edit(&p, "Edit5"), QStringLiteral("250"));
        // Total loss adds the covered damage and the removal cost of a column: 1000 + 250 = 1250
        // for the building and 500 + 0 = 500 for the contents. The two columns together give 1750,
        // and the covered damage row gives 1000 + 500 = 1500.
        EXPECT_EQ(p.TotalLoss[TFinal_Wiz3::BuildingMain]->text(), FormatMoneyText(1250));
        leave(edit(&p, "Edit20"), QStringLiteral("500"));
        leave(edit(&p, "Edit21"), QStringLiteral("0"));
        EXPECT_EQ(p.TotalLoss[TFinal_Wiz3::ContentsMain]->text(), FormatMoneyText(500));
        EXPECT_EQ(p.TotalLossTotal->text(), FormatMoneyText(1750));
        EXPECT_EQ(p.RowTotals[3]->text(), FormatMoneyText(1500));
        // Salvage and deductible are not taken off: claim payable is entered.
        leave(edit(&p, "Edit7"), QStringLiteral("500"));
        EXPECT_EQ(p.TotalLossTotal->text(), FormatMoneyText(1750));
        // The bare text is rewritten once the cell is left.
        Q_EMIT edit(&p, "Edit4")->editingFinished();
        EXPECT_EQ(edit(&p, "Edit4")->text(), FormatMoneyText(1000));
        // Tabbing through an empty cell leaves the zero amount.
        Q_EMIT edit(&p, "Edit1")->editingFinished();
        EXPECT_EQ(edit(&p, "Edit1")->text(), FormatMoneyText(0));
        // This field takes words. Leaving it must not run the amount check, which would show a
        // message and put a zero in place of the text.
        edit(&p, "Edit33")->setText(QStringLiteral("Wind-driven rain"));
        Q_EMIT edit(&p, "Edit33")->editingFinished();
        EXPECT_TRUE(rec->texts().isEmpty());
    }
    // Leaving a cell rewrites its text as money and marks the answer as overridden. That holds for
    // the empty cell too, which is now a zero amount set by the user.
    EXPECT_EQ(answer(QStringLiteral("BLDG. MAIN COVERED DAMAGE ACV")), FormatMoneyText(1000));
    EXPECT_TRUE(overridden(QStringLiteral("BLDG. MAIN COVERED DAMAGE ACV")));
    EXPECT_EQ(answer(QStringLiteral("BLDG. MAIN RCV")), FormatMoneyText(0));
    EXPECT_TRUE(overridden(QStringLiteral("BLDG. MAIN RCV")));
    // Cells the user did not leave keep their text and their bits.
    EXPECT_EQ(answer(QStringLiteral("BLDG. UNIT SALVAGE")), "($200.00)");
    EXPECT_FALSE(overridden(QStringLiteral("BLDG. UNIT SALVAGE")));
    EXPECT_EQ(answer(QStringLiteral("OTHER CAUSE")), "Wind-driven rain");
}

TEST_F(FinalReportPagesTest, RecapitulationCellThatIsNoAmountBecomesZero)
{
    makeForm({{"CONTENTS UNIT CLAIM PAYABLE (ACV)", ""}});
    {
        TFinal_Wiz3 p(nullptr, true);
        // Words that load quietly as 0 are refused when the user enters them: a message appears
        // and the cell is rewritten to a zero amount, which is also what gets saved.
        leave(edit(&p, "Edit41"), QStringLiteral("most of it"));
        EXPECT_EQ(rec->texts(), QStringList{"Entry Must Be a Dollar Value"});
        EXPECT_EQ(edit(&p, "Edit41")->text(), FormatMoneyText(0));
        EXPECT_EQ(p.RowTotals[8]->text(), FormatMoneyText(0));
    }
    EXPECT_EQ(answer(QStringLiteral("CONTENTS UNIT CLAIM PAYABLE (ACV)")), FormatMoneyText(0));
}

TEST_F(FinalReportPagesTest, EstimateLockFollowsEstimatesThatApplyCoverageOnForms)
{
    // A column is locked by an estimate of its kind that both applies coverage and is used on
    // forms; one of the two is not enough. Kinds 2, 8 and 9 lock columns 0, 1 and 2. Kind 10 locks
    // nothing, so column 3 is open in every case.
    const struct {
        const char *name;
        std::vector<std::tuple<int, bool, bool>> estimates; // kind, applies coverage, used on forms
        std::array<bool, 4> locked;
    } cases[] = {
        {"none", {}, {false, false, false, false}},
        {"building on forms", {{2, true, true}}, {true, false, false, false}},
        {"building not applying coverage", {{2, false, true}}, {false, false, false, false}},
        {"building not on forms", {{2, true, false}}, {false, false, false, false}},
        {"all kinds", {{2, true, true}, {8, true, true}, {9, true, true}, {10, true, true}}, {true, true, true, false}},
        {"A.P.S. only", {{8, true, true}, {9, false, false}}, {false, true, false, false}},
    };
    // Row numbers of the cells a locked column closes. Rows 0 and 1 are not listed and stay
    // editable even there.
    const int locking[] = {2, 3, 4, 5, 6, 7, 8}; // gross loss .. claim payable
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Empties the table of the previous case's estimates, so that the locks do not add up
            // from case to case. The block closes this table before addEstimate opens its own.
            orv::db::Table t(claimDir, QStringLiteral("Estimate.db"));
            t.open();
            t.first();
            while (!t.isEmpty())
                t.deleteRecord();
        }
        for (const auto &[kind, applies, onForms] : c.estimates)
            addEstimate(kind, applies, onForms);
        makeForm({});
        TFinal_Wiz3 p(nullptr, true);
        for (int column = 0; column < TFinal_Wiz3::Columns; ++column) {
            EXPECT_EQ(p.ColumnLocked(column), c.locked[size_t(column)]) << column;
            for (int row = 0; row < TFinal_Wiz3::kRows; ++row) {
                QLineEdit *cell = p.Cell(row, column);
                const bool locked = c.locked[size_t(column)] && std::find(std::begin(locking), std::end(locking), row)
                                                                   != std::end(locking);
                EXPECT_EQ(cell->isReadOnly(), locked) << cell->objectName().toStdString();
                // A locked cell is also left out of the Tab order and takes the button colour as
                // its background. Comparing with `locked` checks both directions: an open cell
                // must accept Tab and must not have that colour.
                EXPECT_EQ(bool(cell->focusPolicy() & Qt::TabFocus), !locked) << cell->objectName().toStdString();
                EXPECT_EQ(cell->palette().color(QPalette::Base) == cell->palette().color(QPalette::Button), locked)
                    << cell->objectName().toStdString();
            }
        }
    }
}

// A locked cell still loads and saves the value the claim data filled in.
// An estimate table that cannot be read is reported; the page is made with every column
// editable instead of failing to open.
TEST_F(FinalReportPagesTest, ADamagedEstimateTableLeavesEveryColumnEditable)
{
    makeForm({});
    // Done after the form is made and before the page opens, as the page reads the estimates while
    // it is being built. Clearing the recorder makes sure that the message checked below comes
    // from the page.
    damageTable(QStringLiteral("Estimate"));
    rec->clear();
    std::unique_ptr<TFinal_Wiz3> p;
    ASSERT_NO_THROW(p = std::make_unique<TFinal_Wiz3>(nullptr, true));
    EXPECT_FALSE(rec->texts().isEmpty());
    for (int column = 0; column < TFinal_Wiz3::Columns; ++column)
        EXPECT_FALSE(p->ColumnLocked(column)) << column;
}

TEST_F(FinalReportPagesTest, LockedCellsStillCarryTheirAnswers)
{
    // Locks the building column. Its gross loss cell, Edit3, is read-only but still loads, counts
    // in the row total and is saved unchanged without an override mark. Edit1 belongs to row 0,
    // which a lock leaves open.
    addEstimate(2, true, true);
    makeForm({{"BLDG. MAIN GROSS LOSS RCV", "$8,000.00"}, {"BLDG. MAIN RCV", ""}});
    {
        TFinal_Wiz3 p(nullptr, true);
        ASSERT_TRUE(p.ColumnLocked(TFinal_Wiz3::BuildingMain));
        EXPECT_EQ(edit(&p, "Edit3")->text(), "$8,000.00");
        EXPECT_EQ(p.RowTotals[2]->text(), FormatMoneyText(8000));
        EXPECT_FALSE(edit(&p, "Edit1")->isReadOnly());
    }
    EXPECT_EQ(answer(QStringLiteral("BLDG. MAIN GROSS LOSS RCV")), "$8,000.00");
    EXPECT_FALSE(overridden(QStringLiteral("BLDG. MAIN GROSS LOSS RCV")));
}

// A page freed while one of its cells has the focus: the cell reports that it was left
// while the page is being destroyed, which the page must no longer act on.
TEST_F(FinalReportPagesTest, PageFreedWhileACellHasTheFocus)
{
    // The bare "12" works as a detector: had the page still acted on the cell being left, the
    // saved answer would be in money format.
    makeForm({{"BLDG. MAIN RCV", "12"}});
    auto *page = new TFinal_Wiz3(nullptr, true);
    page->show();
    // Both the active window and the processed events are needed for the cell to have the focus,
    // which is the very situation this test is about.
    QApplication::setActiveWindow(page);
    edit(page, "Edit1")->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(edit(page, "Edit1")->hasFocus());
    delete page;
    EXPECT_EQ(answer(QStringLiteral("BLDG. MAIN RCV")), "12");
}

// ---------------------------------------------------------------- page 4

TEST_F(FinalReportPagesTest, ExcludedPropertyCellKeepsOneBoxTicked)
{
    // Every box answers to a short and a long name. CheckBox9 to 14 are the building values 1 to
    // 6, hence the 8 + k.
    QStringList shortNames, longNames, boxes;
    for (int k = 1; k <= 6; ++k) {
        shortNames << QStringLiteral("EBV%1").arg(k);
        longNames << QStringLiteral("EXCLUDED BUILDING VALUE %1 X").arg(k);
        boxes << QStringLiteral("CheckBox%1").arg(8 + k);
    }
    Answers form;
    for (const QString &name : shortNames + longNames)
        form.append({name, kClear});
    form.append({QStringLiteral("EBD1"), kTick});
    makeForm(form);
    {
        TFinal_Wiz4 p(nullptr, true);
        EXPECT_EQ(box(&p, "CheckBox11")->text(), "[3] 2,000 - 5,000");
        EXPECT_EQ(box(&p, "CheckBox14")->text(), "[6]  > 20,000");
        // Two different boxes are clicked so that the second has to clear the first. Unlike the
        // alteration groups of page 1, a further click on the ticked box does not clear it.
        box(&p, "CheckBox10")->click();
        box(&p, "CheckBox11")->click();
        EXPECT_EQ(ticked(&p, boxes), QStringList{"CheckBox11"});
        // Clicking the ticked box leaves it ticked; the other cells are groups of their own.
        box(&p, "CheckBox11")->click();
        EXPECT_EQ(ticked(&p, boxes), QStringList{"CheckBox11"});
        EXPECT_TRUE(box(&p, "CheckBox15")->isChecked());
    }
    // Box 3 is ticked and the other five save their numbers. Both names get the same values, and
    // the tick under "EBD1" is untouched because it belongs to another cell.
    const QStringList saved = {"1", "2", "X", "4", "5", "6"};
    EXPECT_EQ(answers(shortNames), saved);
    EXPECT_EQ(answers(longNames), saved);
    EXPECT_EQ(answer(QStringLiteral("EBD1")), kTick);
}

TEST_F(FinalReportPagesTest, ExcludedPropertyLoadsATickUnderEitherName)
{
    // A tick under one name survives a clear answer under the other, whichever is loaded first. In
    // the last form the tick for 2 comes after the one for 5 and wins, and the "2" that follows is
    // a clear box's number, which does not untick it.
    const Answers orders[] = {
        {{"EBV2", "X"}, {"EXCLUDED BUILDING VALUE 2 X", "  "}},
        {{"EXCLUDED BUILDING VALUE 2 X", "  "}, {"EBV2", "X"}},
        {{"EBV5", "X"}, {"EXCLUDED BUILDING VALUE 2 X", "X"}, {"EBV2", "2"}},
    };
    for (const Answers &form : orders) {
        makeForm(form);
        // Declared in the loop body, so each page is freed, and has saved, before the next form is
        // made.
        TFinal_Wiz4 p(nullptr, true);
        EXPECT_EQ(ticked(&p, {"CheckBox9", "CheckBox10", "CheckBox11", "CheckBox12", "CheckBox13", "CheckBox14"}),
                  QStringList{"CheckBox10"});
    }
}

TEST_F(FinalReportPagesTest, ReplacementCostBoxesAreIndependentClaimFilledAnswers)
{
    makeForm({{"INS. QUAL R/C COV. YES X", ""},
              {"INS. QUAL R/C COV. NO X", "X"},
              {"INS. QUAL R/C COV. N/A X", ""},
              {"R/C CLAIM", "$300.00"},
              {"MAIN BUILDING RCV", "$150,000.00"}});
    { TFinal_Wiz4 untouched(nullptr, true); }
    for (const char *name : {"INS. QUAL R/C COV. YES X", "INS. QUAL R/C COV. NO X", "R/C CLAIM", "MAIN BUILDING RCV"})
        EXPECT_FALSE(overridden(QLatin1String(name))) << name;
    {
        // Clicking Yes and N/A leaves the loaded No ticked: these boxes form no group, so all
        // three are saved as ticks.
        TFinal_Wiz4 p(nullptr, true);
        box(&p, "CheckBox33")->click();
        box(&p, "CheckBox35")->click();
        EXPECT_TRUE(box(&p, "CheckBox34")->isChecked());
        // The R/C claim is text: nothing formats it.
        leave(edit(&p, "Edit7"), QStringLiteral("300"));
        leave(edit(&p, "Edit8"), QStringLiteral("not known"));
        EXPECT_EQ(rec->texts(), QStringList{"Entry Must Be a Dollar Value"});
    }
    // The R/C claim is saved as the typed "300" without money format. The building value does
    // follow the strict amount rule, so "not known" brought the message and became a zero amount.
    EXPECT_EQ(answers({"INS. QUAL R/C COV. YES X", "INS. QUAL R/C COV. NO X", "INS. QUAL R/C COV. N/A X", "R/C CLAIM",
                       "MAIN BUILDING RCV"}),
              (QStringList{kTick, kTick, kTick, "300", FormatMoneyText(0)}));
    for (const char *name : {"INS. QUAL R/C COV. YES X", "INS. QUAL R/C COV. N/A X", "R/C CLAIM", "MAIN BUILDING RCV"})
        EXPECT_TRUE(overridden(QLatin1String(name))) << name;
    // The No box was loaded but not clicked, so its answer keeps its state even though its
    // neighbours are now overridden.
    EXPECT_FALSE(overridden(QStringLiteral("INS. QUAL R/C COV. NO X")));
}

TEST_F(FinalReportPagesTest, EnclosuresAnswerToBothSpellings)
{
    const struct {
        Answers form;
        QStringList names;
    } cases[] = {
        {{{"BLDG. WORKSHEETS X", "X"}, {"BLDG WORKSHEETS COUNT", "3"}, {"OTHRE ENCL. 1 X", "x"}},
         {"BLDG. WORKSHEETS X", "BLDG WORKSHEETS COUNT", "OTHRE ENCL. 1 X"}},
        {{{"BLGD. WORKSHEETS X", "X"}, {"BLGD WORKSHEETS COUNT", "3"}, {"OTHER ENCL. 1 X", "X"}},
         {"BLGD. WORKSHEETS X", "BLGD WORKSHEETS COUNT", "OTHER ENCL. 1 X"}},
    };
    // The same widgets serve either spelling: whichever name the form contains is loaded, and the
    // change is saved under that name. The names are data of the forms and must not be corrected
    // here.
    for (const auto &c : cases) {
        Answers form = c.form;
        form.append({{"CONT. WORKSHEET COUNT", "2"}, {"CONT. WORKSHEETS X", ""}, {"SIGNED YEAR", ""}});
        makeForm(form);
        {
            TFinal_Wiz4 p(nullptr, true);
            EXPECT_TRUE(box(&p, "CheckBox1")->isChecked());
            EXPECT_EQ(edit(&p, "Edit1")->text(), "3");
            EXPECT_TRUE(box(&p, "CheckBox7")->isChecked());
            edit(&p, "Edit1")->setText(QStringLiteral("4"));
            box(&p, "CheckBox2")->click();
            edit(&p, "Edit14")->setText(QStringLiteral("2024"));
        }
        // The count typed as "4" and both ticks return under the names of this case, with the
        // small "x" written as "X". The contents count was not touched and stays "2".
        EXPECT_EQ(answers(c.names), (QStringList{kTick, "4", kTick}));
        EXPECT_EQ(answers({"CONT. WORKSHEET COUNT", "CONT. WORKSHEETS X", "SIGNED YEAR"}),
                  (QStringList{"2", kTick, "2024"}));
    }
}

} // namespace
