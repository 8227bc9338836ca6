#include "forms/Form02.h"
#include "forms/Formfrm1.h"
#include "forms/Interp2.h"
#include "forms/SelectFormDlg.h"
#include "platform/report/ReportExport.h"
#include "platform/testsupport/InstalledTools.h"
#include "printing/Mtprtq.h"
#include "wizards/FormWizards.h"
#include "wizards/Formwizc.h"
#include "wizards/MobileWiz.h"
#include "wizards/PILRWiz.h"
#include "wizards/tests/WizardFormFixture.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace {

class SampleFormsTest : public WizardFormFixture {
public:
    void makeLibraryForm(const QString &name)
    {
        newRow(kForm);
        TSelectFormDlg dialog;
        ASSERT_EQ(dialog.CreateFormByName(forms.get(), kForm, name), 1);
        forms->post();
        FormWizardTransaction = kForm;
    }
};

TEST_F(SampleFormsTest, TheSamplesCarryEveryAnswerNameOfTheirPages)
{
    const struct {
        const char *form;
        std::vector<const TReportPageTable *> pages;
    } samples[] = {
        {"P.I.L.R.", {&PILRPage1Table(), &PILRPage2Table(), &PILRPage3Table()}},
        {"MOBILE HOME WORK SHEET", {&MobilePage1Table(), &MobilePage2Table()}},
    };
    int id = kForm;
    for (const auto &sample : samples) {
        SCOPED_TRACE(sample.form);
        newRow(++id);
        TSelectFormDlg dialog;
        ASSERT_EQ(dialog.CreateFormByName(forms.get(), id, QLatin1String(sample.form)), 1);
        forms->post();
        EXPECT_TRUE(formField(id, "HasWizard").toBool());
        orv::db::Table t(claimDir, QStringLiteral("FORMITEM.DB"));
        t.open();
        t.setRange({id}, {id});
        QSet<QString> names;
        for (t.first(); !t.eof(); t.next()) {
            QStringList n, v;
            orv::forms::TInterpreter2().ListPromptAnswers(t.fieldByName(QStringLiteral("Prompt"))->asString(),
                                                          QString(), n, v);
            for (const QString &name : n)
                names.insert(name);
        }
        for (const TReportPageTable *page : sample.pages)
            for (const TAnswerControl &c : page->controls)
                for (const QString &name : c.names)
                    EXPECT_TRUE(names.contains(name)) << name.toStdString();
    }
}

TEST_F(SampleFormsTest, TheLossRegisterCompletedThroughTheWizardPrintsItsAnswers)
{
    RegisterFormWizards();
    makeLibraryForm(QStringLiteral("P.I.L.R."));
    std::unique_ptr<TFormWizard> wizard(TFormWizard::CreateForFormName(nullptr, QStringLiteral("P.I.L.R.")));
    wizard->show();
    const auto edit = [&](const char *name) {
        return wizard->ShownPage()->findChild<QLineEdit *>(QLatin1String(name));
    };
    edit("Edit12")->setText(QStringLiteral("Maidenly"));
    edit("Edit25")->setText(QStringLiteral("4321"));
    Q_EMIT edit("Edit25")->editingFinished();
    wizard->NextBtn->click();
    edit("Edit1")->setText(QStringLiteral("Grease fire"));
    wizard->ShownPage()->findChild<QCheckBox *>(QStringLiteral("CheckBox3"))->setChecked(true);
    wizard->NextBtn->click();
    edit("Edit2")->setText(QStringLiteral("Pat Partner"));
    EXPECT_EQ(wizard->NextBtn->text(), QStringLiteral("Finish"));
    wizard->NextBtn->click();
    EXPECT_TRUE(wizard->Finished);
    wizard.reset();

    const QString pdf = dir.file(QStringLiteral("pilr.pdf"));
    std::unique_ptr<TFormForm01> view(TFormForm01::CreateForForm(nullptr, nullptr, QStringLiteral("form.db"), kForm, claimDir));
    view->Engine()->DBReportSystem1->setupDialog = [pdf](TDBReportSystem &s) {
        s.OutputDest = TReportDest::File;
        s.OutputFileName = pdf;
        s.Renderer = orv::report::findExportFormat(QStringLiteral("Adobe Acrobat Document (*.pdf)"));
        return true;
    };
    PrintActiveFillInForm();
    ASSERT_GT(QFileInfo(pdf).size(), 0);
    const QString text = orv::test::runInstalledTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const char *value : {"Maidenly", "$4,321.00", "Grease fire", "Pat Partner", "P.I.L.R."})
        EXPECT_TRUE(text.contains(QLatin1String(value))) << value << "\n" << text.toStdString();
}

} // namespace
