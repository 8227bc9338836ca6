/*
 * Checks that the forms of the form library and the wizards that fill them fit together. One table
 * pairs a form name with its wizard's page tables; one test compares the answer names the form's
 * prompts read with the names the page controls fill. The other tests go the whole way: they
 * create the form in the claim, type into the wizard's widgets page by page, finish, print the
 * form to a PDF and search its text. The wizards have to be registered before one can be created
 * by form name, and the form row has to be posted before its wizard opens.
 */
#include "forms/Form02.h"
#include "forms/Formfrm1.h"
#include "forms/Interp2.h"
#include "forms/SelectFormDlg.h"
#include "platform/report/ReportExport.h"
#include "platform/testsupport/InstalledTools.h"
#include "printing/Mtprtq.h"
#include "foundation/Formatting.h"
#include "wizards/CignaWiz.h"
#include "wizards/Finalw1.h"
#include "wizards/Finalw2.h"
#include "wizards/Finalw3.h"
#include "wizards/Finalw4.h"
#include "wizards/FormWizards.h"
#include "wizards/Formwizc.h"
#include "wizards/MobileWiz.h"
#include "wizards/PILRWiz.h"
#include "wizards/PrelimWiz.h"
#include "wizards/ShortWiz.h"
#include "wizards/TrvMbpia48Wiz.h"
#include "wizards/TrvMbpiaCprWiz.h"
#include "wizards/TrvMbpiaRfpWiz.h"
#include "wizards/TrvRfpWiz.h"
#include "wizards/TrvTenDayWiz.h"
#include "wizards/TrvAdjustmentRfpWiz.h"
#include "wizards/TrvMbpiaCatWiz.h"
#include "wizards/TrvReportWiz.h"
#include "wizards/TrvShortFormWiz.h"
#include "wizards/SetupParties.h"
#include "wizards/tests/WizardFormFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>

namespace {

// The figures the claim fills into the short form reports and the CIGNA report.
const QStringList kShortFormFigures = {"BUILDING TYPE",      "BUILDING AGE",        "LIVING AREA",
                                       "BUILDING COVERAGE",  "BUILDING DEDUCTIBLE", "A.P.S. COVERAGE",
                                       "A.P.S. DEDUCTIBLE",  "CONTENTS COVERAGE",   "CONTENTS DEDUCTIBLE",
                                       "A.L.E. COVERAGE",    "A.L.E. DEDUCTIBLE",   "REPLACEMENT COST",
                                       "DEPRECIATION"};
const QStringList kCignaFigures = {"AGE OF BUILDING", "APS. COVERAGE AMT.", "PRICE PER SF",
                                   "SF.TOTAL",        "BLDG.RC TOTAL",      "BLDG.ACV TOTAL"};
// The claim's figures on the preliminary reports, the A.L.E. ones from its estimate.
const QStringList kPrelimFigures = {"INSURED NAME",      "POLICY NUMBER",     "DATE OF LOSS", "ADJUSTER FILE NO",
                                    "ALE COVERAGE AMT.", "ALE DEDUCTIBLE AMT"};

// The estimate figures of the flood final reports that are no answer of a page of theirs.
const QStringList kFinalFigures = {"MAIN BUILDING RCV", "R/C CLAIM", "INS. QUAL R/C COV. YES X",
                                   "INS. QUAL R/C COV. NO X", "INS. QUAL R/C COV. N/A X"};

// One form of the library with what its wizard is expected to fill. The page order counts, because
// the last test compares the page shown at step k with entry k of this list.
struct Sample {
    const char *form;
    // Pointers to tables that the page functions return by reference; the sample does not own
    // them.
    std::vector<const TReportPageTable *> pages;
    // Names the form must read although they are checked apart from the page controls. Empty for a
    // form without such figures.
    QStringList figures = {};
};

// Some forms share page tables: the two preliminary reports differ in their first two pages only,
// and the FULL and CAT adjustment forms use the same three, so a change to a shared table has to
// suit each form that lists it. The figure lists are copied in while the program starts, in the
// order of definition, so they have to stay above this array.
const Sample kSamples[] = {
    {"P.I.L.R.", {&PILRPage1Table(), &PILRPage2Table(), &PILRPage3Table()}},
    {"MOBILE HOME WORK SHEET", {&MobilePage1Table(), &MobilePage2Table()}},
    {"CIGNA < 10 REPORT", {&CignaPage1Table(), &CignaPage2Table(), &CignaPage3Table()}, kCignaFigures},
    {"SHORT FORM REPORT", {&ShortPage1Table(), &ShortPage2Table()}, kShortFormFigures},
    {"TRV SHORT FORM REPORT", {&TrvShortPage1Table(), &TrvShortPage2Table()}, kShortFormFigures},
    {"TRV 10-DAY RESERVE REPORT", {&TrvTenDayPageTable()}},
    {"TRV MBPIA REQUEST FOR PAYMENT",
     {&TrvMbpiaRfpPage1Table(), &TrvMbpiaRfpPage2Table(), &TrvMbpiaRfpPage3Table(), &TrvMbpiaRfpPage4Table()}},
    {"TRV PAYMENT REQUEST FORM", {&TrvRfpPage1Table(), &TrvRfpPage2Table(), &TrvRfpPage3Table()}},
    {"TRV/MBPIA CLAIM PROPERTY REPORT", {&TrvMbpiaCprPage1Table(), &TrvMbpiaCprPage2Table()}},
    {"TRV/MBPIA 48-HOUR REPORT", {&TrvMbpia48Page1Table(), &TrvMbpia48Page2Table(), &TrvMbpia48Page3Table()}},
    {"NFIP PRELIMINARY REPORT",
     {&PrelimPage1Table(), &PrelimPage2Table(), &PrelimPage3Table(), &PrelimPage4Table()},
     kPrelimFigures},
    {"(NFIP) PRELIMINARY REPORT",
     {&PrelimPageATable(), &PrelimPageBTable(), &PrelimPage3Table(), &PrelimPage4Table()},
     kPrelimFigures},
    {"TRV SHORT FORM", {&TrvShortFormPage1Table(), &TrvShortFormPage2Table()}},
    {"TRV REPORT", {&TrvReportPage1Table(), &TrvReportPage2Table(), &TrvReportPage3Table()}},
    {"TRV FULL ADJUSTMENT RFP",
     {&TrvAdjustmentRfpPage1Table(), &TrvAdjustmentRfpPage2Table(), &TrvAdjustmentRfpPage3Table()}},
    {"TRV CAT ADJUSTMENT RFP",
     {&TrvAdjustmentRfpPage1Table(), &TrvAdjustmentRfpPage2Table(), &TrvAdjustmentRfpPage3Table()}},
    {"TRV FILE JACKET", {&TrvFileJacketPage1Table(), &TrvFileJacketPage2Table()}},
    {"MBPIA/TRV CAT PAYMENT REQUEST",
     {&TrvMbpiaCatPage1Table(), &TrvMbpiaCatPage2Table(), &TrvMbpiaCatPage3Table(), &TrvMbpiaCatPage4Table()}},
    {"NFIP FINAL REPORT", {&FinalPage1Table(), &FinalPage2Table(), &FinalPage3Table(), &FinalPage4Table()}, kFinalFigures},
};

class SampleFormsTest : public WizardFormFixture {
public:
    // Puts the library form `name` into the claim as row `id` and makes it the form the next
    // wizard works on. A failed assertion leaves this helper only, not the test that called it.
    void makeLibraryForm(const QString &name, int id = kForm)
    {
        // The row has to exist first, as CreateFormByName fills it in through the same forms
        // table; the post afterwards stores the result.
        newRow(id);
        TSelectFormDlg dialog;
        ASSERT_EQ(dialog.CreateFormByName(forms.get(), id, name), 1);
        forms->post();
        // CreateForFormName is given a name but no id, so the row to complete is passed on through
        // this variable. It has to be set before the wizard is created.
        FormWizardTransaction = id;
    }

    // Prints form `id` through its view into a PDF file and returns the text of the file.
    QString printedText(int id)
    {
        // The id is part of the file name, so a test that prints several forms gets a separate
        // file for each.
        const QString pdf = dir.file(QStringLiteral("form%1.pdf").arg(id));
        std::unique_ptr<TFormForm01> view(
            TFormForm01::CreateForForm(nullptr, nullptr, QStringLiteral("form.db"), id, claimDir));
        // Replaces the print set-up dialog with one that answers with the PDF file, so that
        // printing does not wait for a user. It has to be in place before the print call.
        view->Engine()->DBReportSystem1->setupDialog = TDBReportSystem::pdfFileSetup(pdf);
        // The call names no form, so the view created above has to be alive here.
        PrintActiveFillInForm();
        // QFileInfo reports size 0 for a file that does not exist, so this also catches a print
        // that wrote nothing.
        EXPECT_GT(QFileInfo(pdf).size(), 0);
        // The dash makes pdftotext write to standard output instead of a text file.
        return orv::test::runInstalledTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    }
};

// Compares names only; no wizard is opened. A name spelled differently in a page table and in a
// form's prompt would lose the answer without an error at run time, and this is where it shows up.
TEST_F(SampleFormsTest, TheSamplesCarryEveryAnswerNameOfTheirPages)
{
    // Raised before use, so the first sample gets kForm + 1 and the samples lie side by side in
    // one claim.
    int id = kForm;
    for (const Sample &sample : kSamples) {
        SCOPED_TRACE(sample.form);
        newRow(++id);
        TSelectFormDlg dialog;
        ASSERT_EQ(dialog.CreateFormByName(forms.get(), id, QLatin1String(sample.form)), 1);
        forms->post();
        EXPECT_TRUE(formField(id, "HasWizard").toBool());
        orv::db::Table t(claimDir, QStringLiteral("FORMITEM.DB"));
        t.open();
        // The items of the samples created earlier are in the same table; the range keeps the loop
        // to the items of this form.
        t.setRange({id}, {id});
        QSet<QString> names;
        for (t.first(); !t.eof(); t.next()) {
            QStringList n, v;
            // Only the names in `n` are used. The answer values in `v` are filled because the call
            // returns both lists.
            orv::forms::TInterpreter2().ListPromptAnswers(t.fieldByName(QStringLiteral("Prompt"))->asString(),
                                                          QString(), n, v);
            for (const QString &name : n)
                names.insert(name);
        }
        // A control fills its answer under each of its names; the form reads it under one
        // of them at least (reading both spellings of one answer would print it twice).
        const auto readsOne = [&names](const QStringList &spellings) {
            // An empty list passes, which is the case of a control without negated names; any_of
            // alone would return false for it.
            return spellings.isEmpty()
                   || std::any_of(spellings.begin(), spellings.end(), [&](const QString &n) { return names.contains(n); });
        };
        for (const TReportPageTable *page : sample.pages)
            for (const TAnswerControl &c : page->controls) {
                EXPECT_TRUE(readsOne(c.names)) << c.names.join(QLatin1Char('/')).toStdString();
                EXPECT_TRUE(readsOne(c.negatedNames)) << c.negatedNames.join(QLatin1Char('/')).toStdString();
            }
        // A figure has one spelling, so here the exact name has to be present.
        for (const QString &name : sample.figures)
            EXPECT_TRUE(names.contains(name)) << name.toStdString();
    }
}

// Drives the three pages with fixed answers and looks for them in the print.
TEST_F(SampleFormsTest, TheLossRegisterCompletedThroughTheWizardPrintsItsAnswers)
{
    RegisterFormWizards();
    makeLibraryForm(QStringLiteral("P.I.L.R."));
    std::unique_ptr<TFormWizard> wizard(TFormWizard::CreateForFormName(nullptr, QStringLiteral("P.I.L.R.")));
    wizard->show();
    // The search starts at the page shown at the moment of the call, so the same object name can
    // mean another field after Next. The name has to exist on that page, as the result is used
    // unchecked.
    const auto edit = [&](const char *name) {
        return wizard->ShownPage()->findChild<QLineEdit *>(QLatin1String(name));
    };
    edit("Edit12")->setText(QStringLiteral("Maidenly"));
    edit("Edit25")->setText(QStringLiteral("4321"));
    // setText does not emit editingFinished as a user leaving the field would, so the test emits
    // it. The amount typed as 4321 is expected in print as $4,321.00.
    Q_EMIT edit("Edit25")->editingFinished();
    wizard->NextBtn->click();
    edit("Edit1")->setText(QStringLiteral("Grease fire"));
    wizard->ShownPage()->findChild<QCheckBox *>(QStringLiteral("CheckBox3"))->setChecked(true);
    wizard->NextBtn->click();
    edit("Edit2")->setText(QStringLiteral("Pat Partner"));
    EXPECT_EQ(wizard->NextBtn->text(), QStringLiteral("Finish"));
    wizard->NextBtn->click();
    EXPECT_TRUE(wizard->Finished);
    // Destroying the wizard before printing makes sure that the text comes from what it stored and
    // not from its open widgets.
    wizard.reset();

    const QString text = printedText(kForm);
    // The last value was not typed: it is the form's own name, which shows that the right form was
    // printed.
    for (const char *value : {"Maidenly", "$4,321.00", "Grease fire", "Pat Partner", "P.I.L.R."})
        EXPECT_TRUE(text.contains(QLatin1String(value))) << value << "\n" << text.toStdString();
}

// The preliminary report completed through its wizard prints its boxes' marks, the codes
// of the coded boxes left clear, money and texts.
TEST_F(SampleFormsTest, ThePreliminaryReportCompletedThroughTheWizardPrintsItsAnswers)
{
    RegisterFormWizards();
    const QString form = QStringLiteral("(NFIP) PRELIMINARY REPORT");
    makeLibraryForm(form);
    std::unique_ptr<TFormWizard> wizard(TFormWizard::CreateForFormName(nullptr, form));
    wizard->show();
    const auto edit = [&](const char *name) {
        return wizard->ShownPage()->findChild<QLineEdit *>(QLatin1String(name));
    };
    // click() toggles the box and emits clicked, as a mouse click does, while setChecked would
    // emit toggled alone. A box that starts ticked would be cleared by it.
    const auto click = [&](const char *name) {
        wizard->ShownPage()->findChild<QCheckBox *>(QLatin1String(name))->click();
    };
    click("CheckBox9");
    edit("Edit5")->setText(QStringLiteral("Drone survey"));
    edit("Edit13")->setText(QStringLiteral("2500"));
    Q_EMIT edit("Edit13")->editingFinished();
    wizard->NextBtn->click();
    click("CheckBox7");
    edit("Edit1")->setText(QStringLiteral("Skyline"));
    click("CheckBox36");
    wizard->NextBtn->click();
    click("CheckBox34");
    edit("Edit1")->setText(QStringLiteral("Crane Creek"));
    wizard->NextBtn->click();
    click("CheckBox6");
    edit("Edit4")->setText(QStringLiteral("18 inches"));
    EXPECT_EQ(wizard->NextBtn->text(), QStringLiteral("Finish"));
    wizard->NextBtn->click();
    EXPECT_TRUE(wizard->Finished);
    wizard.reset();

    const QString text = printedText(kForm);
    // The amount goes through FormatMoneyText, so the test follows that function's money format
    // instead of fixing one.
    for (const QString &value : {QStringLiteral("Drone survey"), FormatMoneyText(2500), QStringLiteral("Skyline"),
                                 QStringLiteral("Crane Creek"), QStringLiteral("18 inches"), form})
        EXPECT_TRUE(text.contains(value)) << value.toStdString() << "\n" << text.toStdString();
    // Matching a mark together with its neighbours shows which box it belongs to; a lone X would
    // prove nothing. The \s+ accepts whatever spaces or line breaks pdftotext puts between the
    // pieces. In the foundation row XX stands between 22 and 24, in the place of one code, and in
    // the last pattern X stands between 2 and 4.
    const char *const patterns[] = {
        R"(X\s+NFIP)",
        R"(X\s+Mobile Home\s+Make:\s+Skyline)",
        R"(X\s+2-4 Weeks)",
        // The foundation boxes: the double mark of the one ticked, the codes of the others.
        R"(11\s+12\s+13\s+21\s+22\s+XX\s+24\s+25\s+30)",
        R"(1\s+2\s+X\s+4)",
    };
    for (const char *pattern : patterns)
        EXPECT_TRUE(text.contains(QRegularExpression(QLatin1String(pattern)))) << pattern << "\n" << text.toStdString();
}

// The sample final report completed through its wizard, a change or two on each page,
// prints its answers, the recapitulation's amounts among them.
TEST_F(SampleFormsTest, TheFinalReportCompletedThroughTheWizardPrintsItsAnswers)
{
    // The second page looks up mortgagees in the claim's phone book, so its table has to be there
    // before the wizard opens.
    ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("localpb.*")));
    RegisterFormWizards();
    makeLibraryForm(QStringLiteral("NFIP FINAL REPORT"));
    std::unique_ptr<TFormWizard> wizard(TFormWizard::CreateForFormName(nullptr, QStringLiteral("NFIP FINAL REPORT")));
    wizard->show();
    const auto edit = [&](const char *name) { return wizard->ShownPage()->findChild<QLineEdit *>(QLatin1String(name)); };
    // Types an amount and then reports the field as left, which setText alone does not do. Plain
    // texts are set with edit() and need no such signal here.
    const auto leave = [&](const char *name, const QString &text) {
        edit(name)->setText(text);
        Q_EMIT edit(name)->editingFinished();
    };
    edit("Edit4")->setText(QStringLiteral("Raised foundation"));
    leave("Edit6", QStringLiteral("18000"));
    wizard->ShownPage()->findChild<QCheckBox *>(QStringLiteral("CheckBox3"))->click();
    wizard->NextBtn->click();
    leave("Edit13", QStringLiteral("1500"));
    // The cast gives access to the lookup and at the same time checks that Next led to the second
    // page.
    auto *page2 = qobject_cast<TFinal_Wiz2 *>(wizard->ShownPage());
    ASSERT_NE(page2, nullptr);
    TPartyLookup *second = page2->MortgageeLookup(-8);
    // Enter and Exit are called directly in place of focus changes. The name has to be typed
    // between them, as a user would between entering and leaving the box.
    second->Enter();
    second->Combo()->setEditText(QStringLiteral("Corner Credit Union"));
    second->Exit();
    wizard->NextBtn->click();
    // The first two amounts belong to the main building and the third to another row: 1000 + 250
    // gives 1250 for the building, and 500 more gives 1750 for the grand total.
    leave("Edit4", QStringLiteral("1000"));
    leave("Edit5", QStringLiteral("250"));
    leave("Edit20", QStringLiteral("500"));
    auto *page3 = qobject_cast<TFinal_Wiz3 *>(wizard->ShownPage());
    ASSERT_NE(page3, nullptr);
    // The totals are read while the third page is still shown, so they test the page's own adding
    // up, before anything is stored or printed.
    EXPECT_EQ(page3->TotalLoss[TFinal_Wiz3::BuildingMain]->text(), FormatMoneyText(1250));
    EXPECT_EQ(page3->TotalLossTotal->text(), FormatMoneyText(1750));
    wizard->NextBtn->click();
    edit("Edit10")->setText(QStringLiteral("Marion"));
    EXPECT_EQ(wizard->NextBtn->text(), QStringLiteral("Finish"));
    wizard->NextBtn->click();
    EXPECT_TRUE(wizard->Finished);
    wizard.reset();

    const QString text = printedText(kForm);
    for (const QString &value : {QStringLiteral("NFIP FINAL REPORT"), QStringLiteral("Raised foundation"),
                                 FormatMoneyText(18000), FormatMoneyText(1500), QStringLiteral("Corner Credit Union"),
                                 FormatMoneyText(1000), FormatMoneyText(250), FormatMoneyText(500),
                                 QStringLiteral("Marion")})
        EXPECT_TRUE(text.contains(value)) << value.toStdString() << "\n" << text.toStdString();
}

// Each insurer sample, completed through its wizard with a text and an amount typed on
// each page, prints what was typed.
TEST_F(SampleFormsTest, EachSampleCompletedThroughItsWizardPrintsItsAnswers)
{
    // The final report's mortgagees live in the claim's phone book.
    ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QStringLiteral("localpb.*")));
    RegisterFormWizards();
    int id = kForm;
    for (const Sample &sample : kSamples) {
        const QString form = QLatin1String(sample.form);
        SCOPED_TRACE(sample.form);
        // Skipped before the id is raised, so the ids stay consecutive. The P.I.L.R. wizard is
        // driven by its own test above.
        if (form == QLatin1String("P.I.L.R.") || form == QLatin1String("MOBILE HOME WORK SHEET"))
            continue;
        // A fresh row for each sample keeps its answers and its PDF apart from those of the
        // samples before it.
        makeLibraryForm(form, ++id);
        QStringList typed;
        std::unique_ptr<TFormWizard> wizard(TFormWizard::CreateForFormName(nullptr, form));
        wizard->show();
        for (size_t k = 0; k < sample.pages.size(); ++k) {
            auto *page = qobject_cast<TReportWizardPage *>(wizard->ShownPage());
            ASSERT_TRUE(page);
            // Shows that the wizard brings up its pages in the order of the sample table.
            EXPECT_EQ(page->PageTable().className, sample.pages[k]->className);
            // Reset for each page: one text and one amount at most are typed, into the first
            // enabled control of each sort. A page that has neither is simply passed with Next.
            bool text = false, amount = false;
            for (const TAnswerControl &c : page->PageTable().controls) {
                QWidget *w = page->Control(c.objectName);
                // Only what the user can type into.
                if (!w->isEnabled())
                    continue;
                if (!text && (c.kind == TAnswerKind::Edit || c.kind == TAnswerKind::Memo)) {
                    // The value names its control and page, so Edit4 on the first page gets
                    // TypedEdit4p1, and equal object names on two pages stay distinct. Without
                    // blanks it cannot be broken between words in the print.
                    const QString value = QStringLiteral("Typed%1p%2").arg(c.objectName).arg(k + 1);
                    // The widget's real class decides how to set the text, not the control's kind.
                    if (auto *m = qobject_cast<QPlainTextEdit *>(w))
                        m->setPlainText(value);
                    else
                        qobject_cast<QLineEdit *>(w)->setText(value);
                    typed << value;
                    text = true;
                } else if (!amount && c.kind == TAnswerKind::StrictMoney) {
                    auto *e = qobject_cast<QLineEdit *>(w);
                    // The page index makes the amounts differ: 1000 on the first page, 1001 on the
                    // second.
                    e->setText(QString::number(1000 + int(k)));
                    Q_EMIT e->editingFinished();
                    typed << FormatMoneyText(1000 + int(k));
                    amount = true;
                }
            }
            // With three pages the button has to read Next for k = 0 and 1, and Finish for k = 2.
            EXPECT_EQ(wizard->NextBtn->text(),
                      k + 1 == sample.pages.size() ? QStringLiteral("Finish") : QStringLiteral("Next"));
            wizard->NextBtn->click();
        }
        EXPECT_TRUE(wizard->Finished);
        wizard.reset();

        const QString printed = printedText(id);
        // The form's name is expected in the print as well, even if nothing could be typed.
        typed << form;
        for (const QString &value : typed)
            EXPECT_TRUE(printed.contains(value)) << value.toStdString() << "\n" << printed.toStdString();
    }
}

} // namespace
