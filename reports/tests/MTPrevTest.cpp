/*
 * Works the previewer dialog through its widgets, found by object name, and reads the outcome from
 * labels, page counts and the recorded messages. The tests save small print files in a temporary
 * folder and open them either straight through OpenFile or by a click on the open button. For the
 * click, the message recorder plays the file dialog, so the file name has to be pushed before the
 * button is clicked. Printing is steered the same way, by an outputChoice callback set before the
 * click.
 */
#include "reports/MTPrev.h"

#include "platform/core/MessageService.h"
#include "platform/report/PrintFile.h"
#include "platform/report/tests/ReportTestUtil.h"
#include "platform/testsupport/TestSupport.h"
#include "printing/Mtprtq.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class MTPrevTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder messages;

    // Returns the full path, because the tests compare it with the text of the file name label.
    QString saved(const QString &name, int pages)
    {
        const QString path = dir.file(name);
        orv::report::savePrintFile(orv::report::test::smallReport(pages), path);
        return path;
    }
    // The lookup goes by object name and type, so renaming a widget in the form breaks it; the
    // failure prints the name asked for.
    template <typename T> T *child(TForm_MTPrev &form, const char *name)
    {
        T *w = form.findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

TEST_F(MTPrevTest, OpensFilesThroughOpenOneAfterTheOther)
{
    TForm_MTPrev form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "ORVANE File Previewer");
    EXPECT_FALSE(form.PreviewLoaded);
    EXPECT_FALSE(child<QLineEdit>(form, "ZoomEdit")->isEnabled()); // nothing to zoom yet
    EXPECT_EQ(child<QLabel>(form, "Label_FileName")->text(), "File Name :");
    EXPECT_TRUE(child<QToolButton>(form, "SBSave")->isHidden());

    const QString first = saved("First.KVP", 3);
    const QString second = saved("Second.KVP", 2);
    messages->pushFileName(first);
    child<QToolButton>(form, "SpeedButton1")->click();
    EXPECT_TRUE(form.PreviewLoaded);
    EXPECT_TRUE(child<QLineEdit>(form, "ZoomEdit")->isEnabled());
    EXPECT_EQ(child<QLabel>(form, "Label_FileName")->text(), "File Name : " + first);
    EXPECT_EQ(child<QLabel>(form, "PageLabel")->text(), "Page 1 of 3");

    // Leaves the first file on page 3, a page the second one lacks, so "Page 1 of 2" shows that
    // opening goes back to the first page.
    form.preview()->setCurrentPage(3);
    messages->pushFileName(second);
    child<QToolButton>(form, "SpeedButton1")->click();
    EXPECT_EQ(child<QLabel>(form, "Label_FileName")->text(), "File Name : " + second);
    EXPECT_EQ(child<QLabel>(form, "PageLabel")->text(), "Page 1 of 2");

    // Cancelling the file dialog leaves the open file.
    child<QToolButton>(form, "SpeedButton1")->click();
    EXPECT_EQ(child<QLabel>(form, "Label_FileName")->text(), "File Name : " + second);
}

TEST_F(MTPrevTest, AnUnreadableFileIsReportedAndNothingChanges)
{
    TForm_MTPrev form;
    const QString good = saved("Good.KVP", 2);
    ASSERT_TRUE(form.OpenFile(good));
    const QString bad = dir.file("Bad.KVP");
    orv::test::writeFile(bad, "not a report");
    EXPECT_FALSE(form.OpenFile(bad));
    // The recorder keeps adding up through the test: one text after the bad file, two after the
    // missing one.
    EXPECT_EQ(messages->texts().size(), 1);
    EXPECT_EQ(child<QLabel>(form, "Label_FileName")->text(), "File Name : " + good);
    EXPECT_EQ(form.preview()->pageCount(), 2);

    messages->pushFileName(dir.file("Missing.KVP"));
    child<QToolButton>(form, "SpeedButton1")->click();
    EXPECT_EQ(messages->texts().size(), 2);
    EXPECT_EQ(form.preview()->pageCount(), 2);
}

TEST_F(MTPrevTest, TheMailReadersUseHasNoOpenCommand)
{
    TForm_MTPrev form;
    form.HideOpenButton();
    ASSERT_TRUE(form.OpenFile(saved("Attached.KVP", 1)));
    form.show();
    EXPECT_TRUE(child<QToolButton>(form, "SpeedButton1")->isHidden());
    EXPECT_EQ(child<QLabel>(form, "PageLabel")->text(), "Page 1 of 1");
    child<QToolButton>(form, "SB_ALDone")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace

TEST_F(MTPrevTest, PrintGoesThroughTheOutputOptionsWithTheOpenedFile)
{
    TForm_MTPrev form;
    ASSERT_TRUE(form.OpenFile(saved("Three.KVP", 3)));
    QStringList titles;
    const QString out = dir.file("printed.KVP");
    // Takes the place of the options dialog: it sends the output to a file and returns true to go
    // on with printing.
    form.outputChoice = [&](TDBReportSystem &system) {
        titles << system.TitleSetup;
        system.OutputDest = TReportDest::File;
        system.OutputFileName = out;
        return true;
    };
    child<QToolButton>(form, "SBPrint")->click();
    EXPECT_EQ(titles, QStringList{"Output Options"});
    EXPECT_EQ(orv::report::loadPrintFile(out).pageCount(), 3);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('|').toStdString();

    // Cancelled: nothing is printed.
    QFile::remove(out);
    // The file of the first print is removed beforehand, so its absence after this refusal proves
    // that nothing was written.
    form.outputChoice = [](TDBReportSystem &) { return false; };
    child<QToolButton>(form, "SBPrint")->click();
    EXPECT_FALSE(QFileInfo::exists(out));
}
