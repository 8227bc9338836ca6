// The print queue on recorded reports: the selected list, joining in list order, deleting
// queue rows, packing, the attach rules, PDF and self-viewing printouts.
#include "printing/MTQueue.h"

#include "appcore/MailFormLink.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Schemas.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Table.h"
#include "platform/report/AppendedPrintout.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreviewWindow.h"
#include "platform/testsupport/OtherProgram.h"
#include "platform/testsupport/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QToolButton>

#include <gtest/gtest.h>

using orv::report::PageStore;
using orv::report::ReportCanvas;

namespace {

// A report of `pages` pages, each saying "<name> <n>".
PageStore namedReport(const QString &name, int pages)
{
    // Builds the report in memory. The handler runs inside execute(), so the pages can be taken
    // only after that call.
    ReportCanvas canvas;
    canvas.onPrint = [name, pages](ReportCanvas &r) {
        // A new page is started before every page but the first, so a report of two pages has no
        // blank one at either end.
        for (int n = 1; n <= pages; ++n) {
            if (n > 1)
                r.newPage();
            r.printLeft(QStringLiteral("%1 %2").arg(name).arg(n), r.leftMargin());
        }
    };
    canvas.execute();
    return canvas.takePageStore();
}

// The texts of each page of a print file, one string a page.
QStringList pageTexts(const PageStore &store)
{
    QStringList out;
    // Page ranges count from 1, the loop from 0. simplified() removes the layout's spacing, which
    // leaves texts such as "B 2" to compare.
    for (int i = 0; i < store.pageCount(); ++i)
        out << orv::report::pagesAsText(store, orv::report::PageRange(QString::number(i + 1))).simplified();
    return out;
}

// A mail form that only supplies a working folder and notes the names attached to it; its other
// methods do nothing. Giving it to the queue form switches that form from printing to attaching.
class StandInMailForm : public TMailFormLink {
public:
    QString folder;
    QStringList attached;
    QList<TMailClaimEntry> ClaimsToSend() const override { return {}; }
    void SetGauge(int) override {}
    void SetStatus(const QString &) override {}
    QString Caption() const override { return {}; }
    void SetCaption(const QString &) override {}
    QString WorkingFolder() const override { return folder; }
    void AddAttachedPrintFile(const QString &name) override { attached << name; }
};

// Gives each test a fresh data root with four recorded reports in its queue, three of them for the
// current user. open() builds the form over that queue and catches its prints, go() picks the
// current row, and rows() counts the table itself. Answers and file names for dialogs are queued
// in `rec` before the click that asks for them.
class MTQueueTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder rec;
    QString root;
    QStringList printed; // the pages of each print, joined by "|"

    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        // The copy has to exist before the data root points at it, and both come before the queue
        // table is opened through the alias.
        orv::test::copyNewDataRoot(root);
        orv::test::pointDataRootAt(root);
        SetProgramDir(dir.file(QStringLiteral("program")));
        QDir().mkpath(dir.file(QStringLiteral("program")));
        // The queue form lists only rows with this user's number, so it has to be set before a
        // form is opened.
        CurrentUserID = 7;
        orv::db::Table queue(QLatin1String(kDataRootAlias), QStringLiteral("Queue.db"));
        // Makes the table only when the copied root has none.
        if (!queue.exists())
            MakeRootTable(queue, true);
        queue.open();
        const struct {
            const char *name;
            int pages, user;
        } rows[] = {{"A", 1, 7}, {"B", 2, 7}, {"Other", 1, 8}, {"C", 1, 7}};
        // The row of user 8 lies between B and C, so a selection or deletion that ran over the raw
        // table would hit it.
        for (const auto &r : rows) {
            queue.append();
            queue.fieldByName("MTName")->setAsString(QLatin1String(r.name));
            queue.fieldByName("MTFile")->setAsBytes(orv::report::printFileData(namedReport(QLatin1String(r.name), r.pages)));
            queue.fieldByName("UserID")->setAsInteger(r.user);
            queue.post();
        }
    }
    void TearDown() override
    {
        // Both settings lead into `dir`, which is removed together with the fixture.
        SetProgramDir(QString());
        orv::test::pointDataRootAt(QString());
    }

    std::unique_ptr<TForm_MTQueue> open(TMailFormLink *mail = nullptr)
    {
        auto form = std::make_unique<TForm_MTQueue>(nullptr, mail);
        // EXPECT, not ASSERT, because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(form->OpenQueue());
        // Takes the place of the printer: each job is read back from its print file and kept as
        // one entry, its pages joined by a bar.
        form->printFile = [this](const QString &file) {
            printed << pageTexts(orv::report::loadPrintFile(file)).join('|');
        };
        return form;
    }
    // Makes the queue row of that name current.
    static void go(TForm_MTQueue &form, const char *name)
    {
        ASSERT_TRUE(form.Queue()->locate("MTName", {QLatin1String(name)}));
    }
    static QStringList listed(TForm_MTQueue &form)
    {
        QStringList out;
        for (int i = 0; i < form.SelectedListBox->count(); ++i)
            out << form.SelectedListBox->item(i)->text();
        return out;
    }
    // Counts through a table object of its own, with the rows of all users: 4 at the start, where
    // the form shows 3.
    int rows()
    {
        orv::db::Table queue(QLatin1String(kDataRootAlias), QStringLiteral("Queue.db"));
        queue.open();
        return queue.recordCount();
    }
    void installPreviewer() const
    {
        // The copy fails when the target already exists, so call this once in a test. Saving with
        // the previewer box ticked is refused when the program is not there.
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_PREVIEWER), PreviewerProgramPath()));
    }
};

} // namespace

TEST_F(MTQueueTest, ShowsTheUsersRowsAndJoinsTheListInItsOrderARowTwicePrintingTwice)
{
    auto form = open();
    EXPECT_EQ(form->Queue()->recordCount(), 3); // the other user's row is not shown
    // With an empty selected list there is nothing to print, preview, save or convert, so the four
    // outputs start disabled.
    for (QToolButton *b : {form->SB_Print, form->SB_Prev, form->SB_Save, form->SB_PDF})
        EXPECT_FALSE(b->isEnabled());

    go(*form, "A");
    form->IncludeBtnClick();
    form->IncludeBtnClick();
    EXPECT_TRUE(form->SB_Print->isEnabled());
    form->SB_PrintClick();
    // Two entries of one row make one print job holding the report twice, not two jobs.
    EXPECT_EQ(printed, QStringList{"A 1|A 1"});

    // Three entries: (first then second) then third, in list order after moving.
    form->SpeedButton1Click();
    // The click above took out one of the two A entries. The other stays first in the list, and C
    // and B are added after it.
    go(*form, "C");
    form->IncludeBtnClick();
    go(*form, "B");
    form->IncludeBtnClick(); // list: A C B, B selected
    form->MoveUpClick();     // A B C
    EXPECT_EQ(listed(*form), (QStringList{"A", "B", "C"}));
    // The selection moves up with B, from row 2 to row 1, so a further click would go on moving
    // the same entry.
    EXPECT_EQ(form->SelectedListBox->currentRow(), 1);
    form->SB_PrintClick();
    // The job follows the list and not the order of adding: C was added before B but prints after
    // it.
    EXPECT_EQ(printed.last(), "A 1|B 1|B 2|C 1");

    // Emptying the list switches the outputs off again.
    for (int i = 0; i < 3; ++i)
        form->SpeedButton1Click();
    EXPECT_FALSE(form->SB_Print->isEnabled());
    EXPECT_FALSE(form->SB_Prev->isEnabled());
}

TEST_F(MTQueueTest, PreviewsShowTheRowOrTheJoinedListInThePane)
{
    auto form = open();
    // The pane stays disabled until there is something to show.
    EXPECT_FALSE(form->PreviewPane->isEnabled());
    go(*form, "B");
    // Previews the current queue row; the selected list is still empty and is not needed for this.
    form->SpeedButton24Click();
    EXPECT_TRUE(form->PreviewPane->isEnabled());
    EXPECT_EQ(form->PreviewPane->preview()->pageCount(), 2);
    EXPECT_EQ(form->FileLabel->text(), "Currently Previewed File: B");
    form->IncAllBtnClick();
    EXPECT_EQ(listed(*form), (QStringList{"A", "B", "C"}));
    form->SB_PrevClick();
    // All three reports joined make 1 + 2 + 1 = 4 pages, and they replace the two of B in the same
    // pane.
    EXPECT_EQ(form->PreviewPane->preview()->pageCount(), 4);
    EXPECT_EQ(form->FileLabel->text(), "Currently Previewed File: Selected Items");
}

TEST_F(MTQueueTest, DeletingAListedRowAsksAndRemovesItsEntries)
{
    // The list becomes A, C, A, so one deletion of A has two entries to remove.
    auto form = open();
    go(*form, "A");
    form->IncludeBtnClick();
    go(*form, "C");
    form->IncludeBtnClick();
    go(*form, "A");
    form->IncludeBtnClick();

    rec->pushAnswer(orv::mrNo);
    // Answered No: all four rows must still be there.
    form->SpeedButton2Click();
    EXPECT_EQ(rec->texts(), QStringList{"A is in use. Delete from Queue and Print Job?"});
    EXPECT_EQ(rows(), 4);

    rec->clear();
    // No answer is queued here, and the recorder then answers Yes. Both A entries go along with
    // the row, and C stays.
    form->SpeedButton2Click(); // Yes
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(listed(*form), QStringList{"C"});

    rec->clear();
    go(*form, "B");
    form->SpeedButton2Click();
    // B is not in the selected list, so the plain question is asked. This leaves C and the other
    // user's row.
    EXPECT_EQ(rec->texts(), QStringList{"Delete \"B\" from Queue"});
    EXPECT_EQ(rows(), 2);

    // A grid selection: one question, then the "in use" question for a listed row.
    form->QueueGrid->gridModel()->selectRange(0, form->QueueGrid->gridModel()->rowCount() - 1);
    rec->clear();
    // Yes answers the question for the whole selection, No the one for C, which is still in the
    // list. The answers are used in the order they were queued.
    rec->pushAnswer(orv::mrYes);
    rec->pushAnswer(orv::mrNo);
    form->SpeedButton2Click();
    EXPECT_EQ(rec->texts(), (QStringList{"Delete selected items from Queue?", "C is in use. Delete from Queue and Print Job?"}));
    EXPECT_EQ(rows(), 2); // C kept, the other user's row untouched
}

TEST_F(MTQueueTest, DonePacksOnlyAnEmptyQueue)
{
    // A second process keeps Queue.db open, because the need for sole use can only be tested
    // against another holder.
    orv::test::OtherProgram other(QStringLiteral(ORV_FOUNDATION_TOOL),
                                  {"hold-table", QDir(root).filePath("Network"), root, "Queue.db", "Other"});
    // Waits until the other process has the table; before that, the closes below would prove
    // nothing.
    ASSERT_TRUE(other.ready());
    {
        // Rows left: closes without packing, so another holder does not matter.
        auto form = open();
        form->SB_ALDoneClick();
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
    }
    {
        // Empty: packing needs the table to itself, so another holder keeps the screen open.
        auto form = open();
        form->QueueGrid->gridModel()->selectRange(0, form->QueueGrid->gridModel()->rowCount() - 1);
        form->SpeedButton2Click();
        // The user's rows are all gone, so there is nothing left to include.
        EXPECT_FALSE(form->IncludeBtn->isEnabled());
        rec->clear();
        form->SB_ALDoneClick();
        // The refused packing gives one message and the form is not accepted, so the user can try
        // again.
        EXPECT_NE(form->result(), QDialog::Accepted);
        EXPECT_EQ(rec->texts().size(), 1);
    }
    // The holder must let go and end before the next close, which then goes through without a
    // message.
    other.release();
    ASSERT_TRUE(other.finish());
    auto form = open();
    rec->clear();
    form->SB_ALDoneClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
    // An empty queue means empty for this user: the other user's row is still in the table after
    // the close.
    EXPECT_EQ(rows(), 1);
}

TEST_F(MTQueueTest, AttachSavesTheJoinedListUnderATypedNameOfTheWorkingFolderOnly)
{
    StandInMailForm mail;
    mail.folder = dir.file("mail");
    QDir().mkpath(mail.folder);
    orv::test::writeFile(mail.folder + "/taken.KVP", "x");
    auto form = open(&mail);
    // With a mail link the form offers Attach in place of Print.
    EXPECT_TRUE(form->SB_Print->isHidden());
    EXPECT_FALSE(form->SB_Attach->isHidden());
    form->Edit1->setText("123456789");
    // The name field holds eight characters at most; the ninth is dropped.
    EXPECT_EQ(form->Edit1->text(), "12345678");
    go(*form, "B");
    form->IncludeBtnClick();

    // Empty names, names with either kind of slash and the parent folder are all answered as if
    // nothing had been entered. TAKEN clashes with taken.KVP, so the comparison ignores case even
    // where the file system does not.
    const struct {
        const char *name, *warning;
    } refused[] = {{"", "File name must be entered."},     {"../x", "File name must be entered."},
                   {"a/b", "File name must be entered."},  {"..", "File name must be entered."},
                   {"a\\b", "File name must be entered."}, {"TAKEN", "Name already exists."}};
    for (const auto &c : refused) {
        rec->clear();
        form->Edit1->setText(QLatin1String(c.name));
        form->SB_AttachClick();
        EXPECT_EQ(rec->texts(), QStringList{QLatin1String(c.warning)}) << c.name;
    }
    EXPECT_TRUE(mail.attached.isEmpty());
    EXPECT_EQ(QDir(mail.folder).entryList(QDir::Files), QStringList{"taken.KVP"});
    // This is where "../x" would have ended up, one level above the mail folder.
    EXPECT_FALSE(QFileInfo::exists(dir.file("x.KVP")));

    rec->clear();
    form->Edit1->setText("report");
    form->SB_AttachClick();
    EXPECT_EQ(rec->texts(), QStringList{"File attached"});
    // The mail form is told the bare name; the .KVP ending is only on the file.
    EXPECT_EQ(mail.attached, QStringList{"report"});
    EXPECT_EQ(pageTexts(orv::report::loadPrintFile(mail.folder + "/report.KVP")), (QStringList{"B 1", "B 2"}));
}

TEST_F(MTQueueTest, PdfOfTheJoinedListReadsBackWithPdftotext)
{
    auto form = open();
    form->IncAllBtnClick();
    // The chosen name has a space at its end, which must be gone from the file that is written.
    rec->pushFileName(dir.file("out.pdf "));
    form->SB_PDFClick();
    // The name chosen is kept as it stands.
    const QString pdf = dir.file("out.pdf");
    // The lower-case ending stays as typed and is not changed to capitals.
    EXPECT_FALSE(QFileInfo::exists(dir.file("out.PDF")));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << rec->texts().join('|').toStdString();
    QProcess p;
    // The dash sends the extracted text to standard output, where the test reads it.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends each page with a form feed; skipping empty parts drops the empty piece after
    // the last one.
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    // Asserted, because the loop below reads four pages by index.
    ASSERT_GE(pages.size(), 4);
    const char *expected[] = {"A1", "B1", "B2", "C1"}; // the text extraction may drop the blank
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(QString(pages[i]).remove(' ').contains(QLatin1String(expected[i]))) << pages[i].toStdString();
}

TEST_F(MTQueueTest, ASelfViewingPrintoutCarriesTheReportAndShowsItHeadless)
{
    // Without this the save below would be refused and no program written.
    installPreviewer();
    auto form = open();
    EXPECT_TRUE(form->CBAttachPreviewer->isEnabled());
    form->IncAllBtnClick();
    form->CBAttachPreviewer->setChecked(true);
    const QString program = dir.file("printout.exe");
    rec->pushFileName(program);
    form->SB_SaveClick();
    ASSERT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
    // Reads the print file back out of the saved program, first without running it; the viewer is
    // then started to show that it finds the same report.
    const auto printout = orv::report::ReadAppendedPrintout(program);
    ASSERT_TRUE(printout.has_value());
    EXPECT_EQ(pageTexts(orv::report::readPrintFileData(*printout, "printout")),
              (QStringList{"A 1", "B 1", "B 2", "C 1"}));
    // No program file is left beside the temporary files.
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"KVW*.exe"}, QDir::Files).isEmpty());

    QProcess viewer;
    // Starts from the test's own environment so that the viewer still finds its libraries, then
    // adds the two settings for a run without a screen.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Makes the viewer quit once it has shown the report; a window left open would use up the 30
    // seconds below.
    env.insert("ORV_ZEVAVOZ_QUIT_AFTER_SHOW", "1");
    viewer.setProcessEnvironment(env);
    viewer.start(program, {});
    ASSERT_TRUE(viewer.waitForFinished(30000));
    EXPECT_EQ(viewer.exitCode(), 0);
    // The viewer reports the number of pages it loaded, the 1 + 2 + 1 of the joined list.
    EXPECT_EQ(QString::fromUtf8(viewer.readAllStandardOutput()).trimmed(), "4 pages");

    // Unticked, the plain print file is saved, whatever pattern the name has.
    form->CBAttachPreviewer->setChecked(false);
    rec->pushFileName(dir.file("plain.QVR"));
    form->SB_SaveClick();
    EXPECT_EQ(pageTexts(orv::report::loadPrintFile(dir.file("plain.QVR"))).size(), 4);
}

TEST_F(MTQueueTest, WithoutThePreviewerTheBoxStartsOffAndASaveWithItSaysSo)
{
    // A form whose queue was not opened has the box off and disabled.
    TForm_MTQueue unopened;
    EXPECT_FALSE(unopened.CBAttachPreviewer->isEnabled());
    EXPECT_FALSE(unopened.CBAttachPreviewer->isChecked());
    auto form = open();
    // Opening the queue enables the box even though no previewer is installed here; its absence is
    // reported only when a save needs it.
    EXPECT_TRUE(form->CBAttachPreviewer->isEnabled());
    form->IncAllBtnClick();
    form->CBAttachPreviewer->setChecked(true);
    rec->pushFileName(dir.file("printout.exe"));
    form->SB_SaveClick();
    // Asserted before the index below. The message about the missing program has to be the first.
    ASSERT_GE(rec->texts().size(), 2);
    EXPECT_EQ(rec->texts()[0], "Unable to locate ZEVAvoz.EXE program, \nplease contact Technical Support.");
    // A refused save must leave no partial program under the chosen name.
    EXPECT_FALSE(QFileInfo::exists(dir.file("printout.exe")));
}
