/*
 * Drives the print set-up form as a user would and checks what it leaves in the report system and
 * in PrtDeflts.ini. A form is built on a shared TDBReportSystem for a named user, a destination is
 * clicked and OK pressed; the choice then goes both to the system, for the coming run, and to that
 * user's section of the file, for the next form. The last two tests cover the file extension
 * helpers by themselves. The program folder and the printer description are process-wide, so the
 * fixture sets them before a form is built and puts them back afterwards.
 */
#include "printing/MTSetupForm.h"
#include "printing/Mtprtq.h"

#include "foundation/DataRoot.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/report/ReportExport.h"
#include "platform/report/tests/ReportTestUtil.h"
#include "platform/testsupport/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SetupFormTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder messages;
    TDBReportSystem system;
    // Member initialisation runs before SetUp, so this keeps the original function for TearDown to
    // restore.
    std::function<QString()> savedPrinter = TMTSetupForm::printerDescription;

    void SetUp() override
    {
        SetProgramDir(dir.path());
        // A fixed description makes the forms independent of the printers on the machine.
        TMTSetupForm::printerDescription = [] { return QStringLiteral("Laser on lp0"); };
    }
    void TearDown() override
    {
        TMTSetupForm::printerDescription = savedPrinter;
        SetProgramDir(QString());
    }
    // Opens the file anew at each call, so a check reads what the form has written by then.
    orv::IniFile ini() const { return orv::IniFile(dir.file(QStringLiteral("PrtDeflts.ini"))); }
};

} // namespace

TEST_F(SetupFormTest, RemembersEachUsersOutputChoice)
{
    {
        // The form lives only in this block, so the checks after it see what outlasts the form.
        TMTSetupForm form(system, QStringLiteral("ANN"), 7, QStringLiteral("Smith estimate"));
        EXPECT_EQ(form.PrinterLabel->text(), "Laser on lp0");
        EXPECT_TRUE(form.PreviewRB->isChecked()); // the system's default destination
        EXPECT_TRUE(form.RB_PDF->isEnabled());
        EXPECT_EQ(form.cboxFormat->itemText(0), "Orvane Format (KVP)");
        EXPECT_EQ(form.cboxFormat->findText(QStringLiteral("Native Printer Output (PRN)")), -1);
        EXPECT_EQ(form.cboxFormat->findText(QStringLiteral("Adobe Acrobat Document (*.pdf)")), -1);

        // This button is the print queue, and its edit box takes a job name, not a path; the name
        // given to the constructor is offered first.
        form.FileRB->click();
        EXPECT_TRUE(form.FileNameED->isEnabled());
        EXPECT_EQ(form.FileNameED->text(), "Smith estimate");
        EXPECT_FALSE(form.SetupBB->isEnabled());
        form.FileNameED->setText(QStringLiteral("  "));
        EXPECT_FALSE(form.OKBB->isEnabled()); // a blank queue name
        form.FileNameED->setText(QStringLiteral("Job 1"));
        EXPECT_TRUE(form.OKBB->isEnabled());
        form.OKBB->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(system.QueueChosen());
    EXPECT_EQ(system.OutputDest, TReportDest::File);
    EXPECT_EQ(system.OutputFileName, "Job 1");
    // The values stored across these tests are 1 for the printer, 3 for PDF, 4 for a file and 5
    // for the queue.
    EXPECT_EQ(ini().readInteger("ANN", "PrintDefault_Output", 0), 5);

    {
        TMTSetupForm bob(system, QStringLiteral("BOB"), 8, QString());
        // ANN's run left the system on File, yet BOB gets the preview: what is remembered belongs
        // to the user, not to the shared system.
        EXPECT_TRUE(bob.PreviewRB->isChecked());
        bob.PrinterRB->click();
        EXPECT_TRUE(bob.SetupBB->isEnabled());
        bob.OKBB->click();
    }
    EXPECT_EQ(system.OutputDest, TReportDest::Printer);
    // Choosing the printer must also clear the queue flag, or the earlier choice would linger in
    // the system.
    EXPECT_FALSE(system.QueueChosen());
    EXPECT_EQ(ini().readInteger("BOB", "PrintDefault_Output", 0), 1);

    TMTSetupForm again(system, QStringLiteral("ANN"), 7, QStringLiteral("Next"));
    EXPECT_TRUE(again.FileRB->isChecked());
    // The destination is remembered but the job name is not: "Next" appears, not "Job 1".
    EXPECT_EQ(again.FileNameED->text(), "Next");
}

TEST_F(SetupFormTest, FileChoicesNameTheirFilesAndAskBeforeOverwriting)
{
    const QString existing = dir.file(QStringLiteral("out/report.KVP"));
    QDir().mkpath(dir.file(QStringLiteral("out")));
    // An empty file is enough, as only its existence triggers the question.
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    TMTSetupForm form(system, QStringLiteral("ANN"), 7, QString());
    form.RadioButton1->click();
    EXPECT_TRUE(form.cboxFormat->isEnabled());
    form.editFileName->setText(dir.file(QStringLiteral("out/")));
    EXPECT_FALSE(form.OKBB->isEnabled()); // a folder without a file name
    // Typed as .txt, yet the question below names report.KVP: this format's extension replaces the
    // typed one before the file is looked for.
    form.editFileName->setText(dir.file(QStringLiteral("out/report.txt")));
    EXPECT_TRUE(form.OKBB->isEnabled());
    messages->pushAnswer(orv::mrNo);
    form.OKBB->click();
    EXPECT_NE(form.result(), QDialog::Accepted); // left open
    EXPECT_EQ(messages->texts().last(), "File " + existing + "  exists,\r\nDo you want to overwrite the file?");
    messages->pushAnswer(orv::mrYes);
    form.OKBB->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(system.OutputFileName, existing);
    // A null renderer means the system's own print file format, so no export writer is involved.
    EXPECT_EQ(system.Renderer, nullptr);
    EXPECT_EQ(ini().readInteger("ANN", "PrintDefault_Output", 0), 4);
    // Only the folder is remembered here, without the file name.
    EXPECT_EQ(ini().readString("ANN", "PrintDefault_OutFile", ""), dir.file(QStringLiteral("out")));
    EXPECT_EQ(ini().readInteger("ANN", "PrintDefault_OF_Index", -1), 0);

    // The next time the file box offers the folder and the print manager's file name.
    ini().writeString("ANN", "PrintDefault_OutFileName", "Claim_12");
    TMTSetupForm next(system, QStringLiteral("ANN"), 7, QString());
    EXPECT_TRUE(next.RadioButton1->isChecked());
    EXPECT_EQ(next.editFileName->text(), dir.file(QStringLiteral("out/Claim_12")));
    // Another format keeps the name as typed and uses its writer.
    next.cboxFormat->setCurrentIndex(next.cboxFormat->findText(QStringLiteral("HTML Document (*.htm)")));
    next.editFileName->setText(dir.file(QStringLiteral("out/page.html")));
    next.OKBB->click();
    ASSERT_NE(system.Renderer, nullptr);
    EXPECT_EQ(system.Renderer->displayName, "HTML Document (*.htm)");
    EXPECT_EQ(system.OutputFileName, dir.file(QStringLiteral("out/page.html")));

    // PDF: the name typed is kept, ".PDF" comes only to a name without an extension,
    // and the folder is remembered.
    for (auto [typed, written] : {std::pair{"out/estimate.pdf", "out/estimate.pdf"}, std::pair{"out/claim", "out/claim.PDF"}}) {
        // A new form for each name, since OK finishes the one before.
        TMTSetupForm pdf(system, QStringLiteral("ANN"), 7, QString());
        pdf.RB_PDF->click();
        pdf.Edit_PDF->setText(dir.file(QLatin1String(typed)));
        pdf.OKBB->click();
        EXPECT_EQ(system.OutputFileName, dir.file(QLatin1String(written)));
    }
    ASSERT_NE(system.Renderer, nullptr);
    EXPECT_EQ(ini().readString("ANN", "PrintDefault_PDFFile", ""), dir.file(QStringLiteral("out")));
    EXPECT_EQ(ini().readInteger("ANN", "PrintDefault_Output", 0), 3);
}

TEST_F(SetupFormTest, WithoutPrintersOnlyThePreviewRemains)
{
    // An empty description means that no printer is installed. It must be set before the form is
    // built.
    TMTSetupForm::printerDescription = [] { return QString(); };
    TMTSetupForm form(system, QStringLiteral("ANN"), 7, QString());
    EXPECT_EQ(form.PrinterLabel->text(), "No printers installed!");
    EXPECT_FALSE(form.PrinterRB->isEnabled());
    // The queue is closed off together with the printer.
    EXPECT_FALSE(form.FileRB->isEnabled());
    EXPECT_TRUE(form.PreviewRB->isChecked());
    EXPECT_FALSE(form.CopiesED->isEnabled());
    EXPECT_FALSE(form.SetupBB->isEnabled());
}

TEST(ChangeFileExt, ReplacesTheExtensionOfTheNamePart)
{
    EXPECT_EQ(ChangeFileExt("/a/report.txt", ".KVP"), "/a/report.KVP");
    // A point in a folder name is not an extension, so ".KVP" is added and "/a.b" stays whole.
    EXPECT_EQ(ChangeFileExt("/a.b/report", ".KVP"), "/a.b/report.KVP");
    EXPECT_EQ(ChangeFileExt("report", ".PDF"), "report.PDF");
}

TEST(DefaultFileExt, AddsTheExtensionOnlyToANameWithoutOne)
{
    // Unlike ChangeFileExt, a differing extension such as ".doc" is kept. A name that ends in a
    // point counts as having none, and the point is not doubled: "estimate." becomes
    // "estimate.PDF".
    struct Case {
        const char *typed;
        const char *kept;
    } cases[] = {
        {"/a/estimate.pdf", "/a/estimate.pdf"}, {"/a/estimate.Pdf", "/a/estimate.Pdf"}, {"/a/claim.doc", "/a/claim.doc"},
        {"/a/estimate", "/a/estimate.PDF"},     {"/a.b/estimate", "/a.b/estimate.PDF"}, {"/a/estimate.", "/a/estimate.PDF"}
    };
    for (const Case &c : cases)
        EXPECT_EQ(DefaultFileExt(QLatin1String(c.typed), ".PDF"), QLatin1String(c.kept)) << c.typed;
}
