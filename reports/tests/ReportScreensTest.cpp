/*
 * Tests the report form, the report's print item and the lock service against the fixture's
 * tables. A typical test adds a row to REPORT.DB, opens the form or print item on it, and checks
 * the document, the stored row or the printed text. Message answers are queued before the call
 * that asks, and dialogs are answered by a runner function. The report runner and modal runner are
 * global hooks: SetUp replaces them and TearDown puts the saved ones back.
 */
#include "reports/ReportForm02.h"
#include "reports/ReportPrint.h"
#include "reports/tests/ReportScreensFixture.h"

#include "controls/ModalRunner.h"
#include "platform/report/PageStore.h"
#include "platform/richtext/PagedRenderer.h"
#include "platform/richtext/RichTextEditor.h"
#include "printing/Mtprtq.h"
#include "reports/ReportTemplates.h"
#include "appcore/ClaimCommandServices.h"
#include "appcore/DocumentForms.h"

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace orv::richtext;

namespace {

class ReportScreens : public orv::test::ReportScreensFixture {
protected:
    std::function<void(TDBReportSystem &)> savedRunner;
    orv::controls::ModalRunner savedModal;
    // Filled by the runner hook: the lines of the latest run here, and the number of runs in
    // prints, which stays 0 when a print is cancelled.
    QStringList printedTexts;
    int prints = 0;

    void SetUp() override
    {
        ReportScreensFixture::SetUp();
        savedRunner = TReportForm02::ReportRunner();
        // Executes the report so that its pages land in the page store, then dumps them as text.
        // The lambda captures this, so the hook must not outlive the fixture.
        TReportForm02::ReportRunner() = [this](TDBReportSystem &system) {
            ++prints;
            system.Report.execute();
            printedTexts = orv::report::textDump(system.Report.pageStore()).split('\n');
        };
        // Dialogs are rejected at once unless a test installs its own runner. Such a test may drop
        // the returned runner, because TearDown restores the one saved here.
        savedModal = orv::controls::SetModalRunner([](QDialog &) { return int(QDialog::Rejected); });
    }
    void TearDown() override
    {
        TReportForm02::ReportRunner() = savedRunner;
        orv::controls::SetModalRunner(savedModal);
        ReportScreensFixture::TearDown();
    }
    // Leaves the fixture's reports table closed, so a test must reopen it before reading rows
    // through it. The returned pointer owns the form; where the stored row is checked afterwards,
    // the form is let go first.
    std::unique_ptr<TReportForm02> openForm(int id)
    {
        reports.close(); // the screen keeps the row in edit
        std::unique_ptr<TReportForm02> form(TReportForm02::CreateForReport(nullptr, nullptr, QStringLiteral("REPORT.DB"), id, folder));
        form->show();
        return form;
    }
    // Opens its own table object on each call, so it counts rows the form has added since. Locking
    // and unlocking both add a row, so the count goes to 1 and then 2.
    int lockRows()
    {
        orv::db::Table locks(folder, QStringLiteral("suplocks.db"));
        if (!QFile::exists(QDir(folder).filePath(QStringLiteral("suplocks.db"))))
            return 0;
        locks.open();
        return locks.recordCount();
    }
    bool printedContains(const QString &text) const { return printedTexts.join('\n').contains(text); }
};

TEST_F(ReportScreens, ANewReportTakesTheDefaultPageAndIsNoLongerNew)
{
    reports.append();
    reports.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(5);
    reports.post();
    {
        // The inner scope destroys the form before the table is reopened. The row holds no page
        // sizes, so these are the defaults: 2520 twips is 1.75 inches, 720 is half an inch and
        // 15840 is 11 inches.
        auto form = openForm(5);
        ASSERT_TRUE(form->found());
        EXPECT_EQ(form->document().page(), DefaultReportPage());
        EXPECT_EQ(form->document().page().marginTop, 2520);
        EXPECT_EQ(form->document().page().marginLeft, 720);
        EXPECT_EQ(form->document().page().paperHeight, 15840);
    }
    reports.open();
    ASSERT_TRUE(reports.findKey({5}));
    EXPECT_FALSE(reports.fieldByName(QStringLiteral("New Report"))->asBoolean());
    EXPECT_DOUBLE_EQ(reports.fieldByName(QStringLiteral("Tm"))->asFloat(), 1.75);
    EXPECT_DOUBLE_EQ(reports.fieldByName(QStringLiteral("Pw"))->asFloat(), 8.5);
}

// A report id that is not there: the message, and an empty read-only screen rather than
// another report's text in edit.
TEST_F(ReportScreens, AMissingReportOpensEmptyAndReadOnly)
{
    // Gives the form a row it could wrongly land on when 99 is not found.
    addReport(1, letter());
    auto form = openForm(99);
    EXPECT_EQ(messages->texts().last(), QStringLiteral("Can not find report 99"));
    EXPECT_FALSE(form->found());
    EXPECT_TRUE(form->bReadOnly());
    EXPECT_TRUE(form->document().body()->isEmpty());
    EXPECT_NE(form->reportTable()->state(), orv::db::DataSetState::Edit);
}

TEST_F(ReportScreens, PrintingShowsPlaceholdersAndKeepsTheStoredReport)
{
    addReport(1, letter(), {{"ORVANE Standard Header", true}});
    const QByteArray stored = reportField(1, "Report");
    auto form = openForm(1);
    form->PrintDocument();
    ASSERT_EQ(prints, 1);
    // The unlocked report prints its merge field as a name in brackets, not as F-100.
    EXPECT_TRUE(printedContains(QStringLiteral("[[Our File Number]]")));
    EXPECT_TRUE(printedContains(QStringLiteral("Form REP-1/Rev B")));
    EXPECT_TRUE(printedContains(QStringLiteral("DATE OF REPORT"))) << printedTexts.join('\n').toStdString();
    // The header belongs to the print run only: afterwards the field has the same text and the
    // form's document has no header.
    EXPECT_EQ(plainText(form->reportTable()->fieldByName(QStringLiteral("Report"))->asBytes()), plainText(stored));
    EXPECT_TRUE(form->document().header()->isEmpty());
    // A top margin of exactly 2520 twips asked nothing.
    for (const QString &t : messages->texts())
        EXPECT_FALSE(t.startsWith(QStringLiteral("Top Margin")));
}

TEST_F(ReportScreens, ATopMarginBelowTheHeaderAsksAndCancelStops)
{
    // One twip short of 2520, so this is the largest margin that still asks. The divisor must be
    // floating point, since 2519 / 1440 in integers would store 1 inch.
    addReport(1, letter(), {{"ORVANE Standard Header", true}, {"Tm", 2519 / 1440.0}});
    auto form = openForm(1);
    messages->pushAnswer(orv::mrCancel);
    form->PrintDocument();
    EXPECT_TRUE(messages->texts().last().startsWith(QStringLiteral("Top Margin Is Too Small to Support Header.")));
    EXPECT_EQ(prints, 0);
    // Ignore prints with the margin as it is. The count becomes 1 and not 2 because the cancelled
    // attempt never reached the runner.
    messages->pushAnswer(orv::mrIgnore);
    form->PrintDocument();
    EXPECT_EQ(prints, 1);
}

TEST_F(ReportScreens, LockingStoresTheMergedCopyAndUnlockingNoKeepsIt)
{
    addReport(1, letter());
    auto form = openForm(1);
    // The box is set first and the handler is then called with the same state, because setChecked
    // does not emit clicked.
    form->LockedBox->setChecked(true);
    form->LockedClick(true);
    EXPECT_TRUE(form->DBWP1->isReadOnly());
    EXPECT_FALSE(form->ReportNameDBEdit->isEnabled());
    EXPECT_EQ(lockRows(), 1);
    // The merged text goes to its own field, LockedReport, and is also what the form now shows.
    EXPECT_EQ(plainText(form->reportTable()->fieldByName(QStringLiteral("LockedReport"))->asBytes()), QStringLiteral("File F-100 closed."));
    EXPECT_EQ(form->document().body()->toPlainText(), QStringLiteral("File F-100 closed."));

    // Answering No must undo the click: the handler checks the box again, the row stays locked and
    // nothing is added to the journal.
    messages->pushAnswer(orv::mrNo);
    form->LockedBox->setChecked(false);
    form->LockedClick(false);
    EXPECT_TRUE(form->LockedBox->isChecked());
    EXPECT_TRUE(form->reportTable()->fieldByName(QStringLiteral("Locked"))->asBoolean());
    EXPECT_EQ(lockRows(), 1);

    // Answering Yes brings the placeholder text back, which works only because locking did not
    // replace the original report with the merged copy.
    messages->pushAnswer(orv::mrYes);
    form->LockedBox->setChecked(false);
    form->LockedClick(false);
    EXPECT_FALSE(form->DBWP1->isReadOnly());
    EXPECT_EQ(lockRows(), 2);
    EXPECT_EQ(form->document().body()->toPlainText(), QStringLiteral("File [[Our File Number]] closed."));
}

// Reports that Close Claim locked before locked copies were kept: the copy is made when
// the report is first opened.
TEST_F(ReportScreens, AnEarlierLockedReportGetsItsCopyWhenOpened)
{
    // Locked is set but LockedReport is not, so the merged text can only come from a merge done at
    // opening.
    addReport(1, letter(), {{"Locked", true}});
    auto form = openForm(1);
    EXPECT_EQ(form->document().body()->toPlainText(), QStringLiteral("File F-100 closed."));
    EXPECT_TRUE(form->DBWP1->isReadOnly());
}

TEST_F(ReportScreens, InsertTemplateTakesThePageWordsWhereverTheyStand)
{
    addReport(1, letter());
    // Page words in another order and on other lines than the old reader expected, and no
    // bottom margin: the report keeps its own there.
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\n\\margl500\n\\paperh20160\\margr600\\paperw12240\\margt2880\n"
                           "\\pard Template text\\par}";
    // The template sets the header flag and the report row does not, so the checked InsHeaderBox
    // shows that the flag is taken over with the text.
    orv::test::appendRow(templates, {{"TemplateGroupIndex", 3}, {"TemplateName", "Wide"}, {"Contents", rtf},
                                     {"ORVANE Standard Header", true}});
    auto form = openForm(1);
    // Plays the user pressing Open on the current template, the only one in the table. The handler
    // sets the dialog's result, which is passed on; other dialogs are rejected.
    orv::controls::SetModalRunner([](QDialog &d) {
        auto *open = dynamic_cast<TOpenTemplateDlg *>(&d);
        if (!open)
            return int(QDialog::Rejected);
        open->OpenBtnClick();
        return d.result();
    });
    form->InsertTemplateClick();
    // Values are in twips: 20160 is 14 inches and 2880 is 2 inches. The template has no margb
    // word, so the bottom margin stays at the 1.0 inch from addReport, 1440 twips.
    const PageSetup page = form->document().page();
    EXPECT_EQ(page.marginLeft, 500);
    EXPECT_EQ(page.marginRight, 600);
    EXPECT_EQ(page.marginTop, 2880);
    EXPECT_EQ(page.paperHeight, 20160);
    EXPECT_EQ(page.marginBottom, 1440); // the report's own
    EXPECT_TRUE(form->document().body()->toPlainText().contains(QStringLiteral("Template text")));
    EXPECT_TRUE(form->InsHeaderBox->isChecked());
    EXPECT_EQ(form->ReportNameDBEdit->text(), QStringLiteral("Wide"));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("Memo.RTF"))));
}

TEST_F(ReportScreens, InsertTemplateWithoutPageWordsKeepsThePage)
{
    addReport(1, letter());
    // RTF defines defaults for missing page words, such as a left margin of 1800 twips. They must
    // not replace the report's own 1440.
    orv::test::appendRow(templates, {{"TemplateGroupIndex", 3}, {"TemplateName", "Plain"},
                                     {"Contents", QByteArray("{\\rtf1\\ansi\\pard Plain template\\par}")}});
    auto form = openForm(1);
    const PageSetup before = form->document().page();
    // A dialog of another kind keeps its initial result, which is 0, the same as Rejected.
    orv::controls::SetModalRunner([](QDialog &d) {
        if (auto *open = dynamic_cast<TOpenTemplateDlg *>(&d))
            open->OpenBtnClick();
        return d.result();
    });
    form->InsertTemplateClick();
    EXPECT_EQ(form->document().page(), before);
}

TEST_F(ReportScreens, InsertGraphicRefusesOtherKinds)
{
    addReport(1, letter());
    auto form = openForm(1);
    // The test creates no such file, so the kind is refused without an image to read.
    messages->pushFileName(QDir(folder).filePath(QStringLiteral("picture.png")));
    form->InsertGraphicClick();
    EXPECT_TRUE(messages->texts().last().startsWith(QStringLiteral("The Orvane Reporting system only supports")));
}

// A damaged stored report: its reason is shown, the screen is read-only, and the stored
// bytes stay as they were.
TEST_F(ReportScreens, ADamagedReportIsShownReadOnlyAndNeverWrittenOver)
{
    // Two groups are opened and none is closed, which gives the reason quoted in the message
    // below.
    const QByteArray damaged = "{\\rtf1\\ansi {\\b cut off";
    addReport(1, damaged);
    {
        auto form = openForm(1);
        EXPECT_EQ(messages->texts().last(), QStringLiteral("The report \"Report 1\" cannot be read: it ends before its last group is closed."));
        EXPECT_TRUE(form->unreadable());
        EXPECT_TRUE(form->DBWP1->isReadOnly());
        // Printing an unreadable report must stop before the runner, so the count stays 0.
        form->PrintDocument();
        EXPECT_EQ(prints, 0);
    }
    reports.open();
    // Compared byte for byte after the form is gone, so even a save that kept the same text would
    // fail here.
    EXPECT_EQ(reportField(1, "Report"), damaged);
}

TEST_F(ReportScreens, TheProgramFindsTheScreenThePrintItemAndTheLock)
{
    RegisterReportScreens();
    EXPECT_TRUE(IsDocumentFormRegistered(QStringLiteral("TReportForm02")));
    addReport(1, letter());
    reports.close();
    // The print item is made from the ident alone: Type selects the registered class and RecordID
    // names the report.
    TSourceIdent ident;
    ident.Type = ptReport;
    ident.RecordID = 1;
    auto item = CreatePrintItem(&ident);
    EXPECT_NE(dynamic_cast<TForm_ReportPrint *>(item.get()), nullptr);
    ASSERT_TRUE(bool(GetClaimCommandServices().lockReport));
    // Locks by folder and id with no form open. The fixture's table was closed before this and is
    // reopened to read the result.
    GetClaimCommandServices().lockReport(folder, 1);
    reports.open();
    EXPECT_EQ(plainText(reportField(1, "LockedReport")), QStringLiteral("File F-100 closed."));
    // The registrations are global and would carry over into later tests, so all three are emptied
    // again.
    RegisterDocumentForm(QStringLiteral("TReportForm02"), {});
    UnregisterPrintItemClass(ptReport);
    SetClaimCommandServices({});
}

// ---------------------------------------------------------------- print item and lock

class ReportPrintItem : public ReportScreens {};

TEST_F(ReportPrintItem, ALockedReportPrintsItsLockedTextAndTheOptionIsDisabled)
{
    // The locked copy is made to differ from a fresh merge: "[[X]]" is replaced by OLD-1, while
    // the claim's number is F-100. Finding OLD-1 shows that the stored copy is used and not merged
    // again.
    addReport(1, letter(), {{"Locked", true}, {"LockedReport", letter(QStringLiteral("FileNumber"), QStringLiteral("X")).replace("[[X]]", "OLD-1")}});
    TForm_ReportPrint item;
    item.RecordID = 1;
    item.BeginPrint();
    // The option chooses between field names and values, and a locked text no longer has that
    // choice.
    EXPECT_FALSE(item.CB_PrintDefs->isEnabled());
    EXPECT_TRUE(item.document().body()->toPlainText().contains(QStringLiteral("OLD-1")));
    item.EndPrint();
}

TEST_F(ReportPrintItem, PrintMergeFieldsPrintsPlaceholdersOtherwiseValues)
{
    addReport(1, letter());
    // The option is set before BeginPrint because the document is built there, as the check right
    // after it shows. Each pass uses a fresh item.
    for (bool placeholders : {true, false}) {
        TForm_ReportPrint item;
        item.RecordID = 1;
        item.CB_PrintDefs->setChecked(placeholders);
        item.BeginPrint();
        EXPECT_EQ(item.document().body()->toPlainText(),
                  placeholders ? QStringLiteral("File [[Our File Number]] closed.") : QStringLiteral("File F-100 closed."));
        EXPECT_TRUE(item.document().footer()->toPlainText().contains(QStringLiteral("Form REP-1/Rev B")));
        orv::report::ReportCanvas report;
        // The canvas calls back into the item during execute. The item is captured by reference,
        // so it must outlive that call.
        report.onPrint = [&item](orv::report::ReportCanvas &r) { item.Print(r); };
        report.execute();
        EXPECT_EQ(report.pageStore().pageCount(), 1);
        item.EndPrint();
    }
}

TEST_F(ReportPrintItem, RetryStoresTheNewPageBeforePrinting)
{
    // A top margin of 1.0 inch is 1440 twips, under the 2520 the header needs, so BeginPrint asks.
    addReport(1, letter(), {{"ORVANE Standard Header", true}, {"Tm", 1.0}});
    // Plays the page setup dialog that Retry opens. The spin box is found by its object name; if
    // MarginTop were renamed, the dialog would be accepted with the margin unchanged.
    orv::controls::SetModalRunner([](QDialog &d) {
        if (auto *top = d.findChild<QDoubleSpinBox *>(QStringLiteral("MarginTop")))
            top->setValue(2.0);
        return int(QDialog::Accepted);
    });
    messages->pushAnswer(orv::mrRetry);
    TForm_ReportPrint item;
    item.RecordID = 1;
    item.BeginPrint();
    item.EndPrint();
    // Print is not called in this test, so the new margin reached the row without a page being
    // drawn. 2.0 inches is 2880 twips.
    reports.refresh();
    ASSERT_TRUE(reports.findKey({1}));
    EXPECT_DOUBLE_EQ(reports.fieldByName(QStringLiteral("Tm"))->asFloat(), 2.0);
    EXPECT_EQ(item.document().page().marginTop, 2880);
}

TEST_F(ReportPrintItem, OptionsRoundTripAndOnlyExactTrueChecks)
{
    orv::test::makeClaimTable(dir.path(), "RPTFIELD.DB", SchemaGroup::Root);
    // The row only lends its Contents field to hold the options. It is never posted, and the
    // cancel at the end drops it.
    orv::db::Table blob(root, QStringLiteral("RPTTMPL2.DB"));
    blob.open();
    blob.append();
    orv::db::Field &field = *blob.fieldByName(QStringLiteral("Contents"));
    TForm_ReportPrint item;
    item.CB_PrintDefs->setChecked(true);
    item.SaveOptions(field);
    EXPECT_TRUE(field.asBytes().contains("CB_PrintDefs=TRUE"));
    item.CB_PrintDefs->setChecked(false);
    item.LoadOptions(field);
    EXPECT_TRUE(item.CB_PrintDefs->isChecked());
    // The box is checked at this point, so loading lower-case "true" has to clear it, not just
    // leave it alone.
    field.setAsBytes("[ORVPrint]\r\nCB_PrintDefs=true\r\n");
    item.LoadOptions(field);
    EXPECT_FALSE(item.CB_PrintDefs->isChecked());
    blob.cancel();
}

TEST_F(ReportPrintItem, LockReportStoresTheMergedCopyOnly)
{
    addReport(1, letter());
    reports.close();
    TForm_ReportLock().LockReport(folder, 1);
    reports.open();
    EXPECT_EQ(plainText(reportField(1, "LockedReport")), QStringLiteral("File F-100 closed."));
    EXPECT_EQ(plainText(reportField(1, "Report")), QStringLiteral("File [[Our File Number]] closed."));
    // Reads the row that reportField left current. LockReport writes the copy but does not set the
    // Locked flag.
    EXPECT_FALSE(reports.fieldByName(QStringLiteral("Locked"))->asBoolean());
}

} // namespace
