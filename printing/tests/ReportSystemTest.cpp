/*
 * Runs the report system from the set-up choice to the finished output and checks what each
 * destination receives. A replaced setupDialog stands where the user would choose, Report.onPrint
 * draws the pages, and the result is read back from Queue.db, from a print file or from the
 * preview callback. Further tests join saved print files, run a list of print items through the
 * same system, and check the helpers for temporary names, the settings path and number entry. The
 * set-up callback and onPrint must be in place before a run starts, and the data root decides
 * whether there is a queue at all.
 */
#include "printing/Mtprtq.h"
#include "printing/PrintListRun.h"

#include "foundation/DataRoot.h"
#include "foundation/Schemas.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/report/PageStore.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportExport.h"
#include "platform/report/tests/ReportTestUtil.h"
#include "platform/testsupport/TestSupport.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using orv::report::ReportCanvas;

namespace {

// Gives each test its own report system and a data root in a temporary folder. The root starts
// without a queue table, and TearDown takes the setting back before the folder goes.
class ReportSystemTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder messages;
    TDBReportSystem system;

    void SetUp() override
    {
        orv::test::pointDataRootAt(dir.file(QStringLiteral("root")));
        QDir().mkpath(dir.file(QStringLiteral("root")));
        // The default report has two pages, which is the page count the queue test expects; tests
        // that need other pages replace this callback.
        system.Report.onPrint = [](ReportCanvas &r) {
            r.printLeft(QStringLiteral("First"), 1);
            r.newPage();
            r.printLeft(QStringLiteral("Second"), 1);
        };
    }
    void TearDown() override { orv::test::pointDataRootAt(QString()); }

    // Answers the set-up with the queue under `name` (the default name when empty).
    void chooseQueue(const QString &name = QString())
    {
        // The name is captured by value because the callback runs long after chooseQueue has
        // returned. Returning true stands for OK, false for Cancel.
        system.setupDialog = [name](TDBReportSystem &s) {
            s.OutputDest = TReportDest::File;
            // With this flag the File destination means the print queue, and OutputFileName is the
            // job's name instead of a path.
            s.setQueueChosen(true);
            s.OutputFileName = name.isEmpty() ? s.DefaultName : name;
            return true;
        };
    }
    int queueRows()
    {
        orv::db::Table queue(QLatin1String(kDataRootAlias), QStringLiteral("Queue.db"));
        // A table that does not exist counts as no rows, so a run that never touched the queue and
        // one that left it empty both give 0.
        if (!queue.exists())
            return 0;
        queue.open();
        return queue.recordCount();
    }
};

} // namespace

TEST_F(ReportSystemTest, QueuedReportBecomesARowWithNameDateTimeAndUser)
{
    chooseQueue();
    // Taken before the run and compared with "not earlier than", so a run across midnight still
    // passes.
    const QDate before = QDate::currentDate();
    system.ExecuteForUser(QStringLiteral("ANN"), 7);

    orv::db::Table queue(QLatin1String(kDataRootAlias), QStringLiteral("Queue.db"));
    queue.open();
    ASSERT_EQ(queue.recordCount(), 1);
    queue.first();
    // No DefaultName on the form: the untouched job name is sixteen X.
    EXPECT_EQ(queue.fieldByName("MTName")->asString(), "XXXXXXXXXXXXXXXX");
    EXPECT_GE(queue.fieldByName("MTDate")->asDate(), before);
    EXPECT_TRUE(queue.fieldByName("MTTime")->asTime().isValid());
    EXPECT_EQ(queue.fieldByName("UserID")->asInteger(), 7);
    // MTFile holds a whole print file, so the row alone is enough to get the pages back.
    const auto store = orv::report::readPrintFileData(queue.fieldByName("MTFile")->asBytes(), "queue");
    EXPECT_EQ(store.pageCount(), 2);
    EXPECT_EQ(orv::report::test::pageLines(store, 2).join(' ').contains("Second"), true);

    // A second job under its own name is a second row.
    queue.close();
    chooseQueue(QStringLiteral("Estimate for Smith"));
    system.ExecuteForUser(QStringLiteral("ANN"), 7);
    EXPECT_EQ(queueRows(), 2);
}

// The previewer started on its own has no data root and so no queue: choosing the queue
// says where it opens, and nothing is queued.
TEST_F(ReportSystemTest, PreviewerWithoutDataRootSaysWhereTheQueueOpens)
{
    // Undoes the root made by SetUp.
    orv::test::pointDataRootAt(QString());
    chooseQueue();
    system.ExecuteFileForUser(QStringLiteral("adjuster"), 1, std::make_shared<orv::report::PageStore>());
    EXPECT_EQ(messages->texts(), QStringList{"The print queue opens from the main program."});
}

// The steps share one `system`, so each sets again what it depends on, and the row count must stay
// 0 throughout.
TEST_F(ReportSystemTest, CancelOtherOutputsAndFailuresLeaveNoQueueRow)
{
    // A cancelled set-up must stop the run before any page is drawn, which `printed` shows.
    system.setupDialog = [](TDBReportSystem &) { return false; };
    bool printed = false;
    // This callback draws nothing, yet the runs below still give one page.
    system.Report.onPrint = [&printed](ReportCanvas &) { printed = true; };
    system.ExecuteForUser(QStringLiteral("ANN"), 7);
    EXPECT_FALSE(printed);
    EXPECT_EQ(queueRows(), 0);

    // A print file: the report goes to the file, not to the queue.
    const QString file = dir.file(QStringLiteral("out.KVP"));
    // setQueueChosen is not called, so the File destination takes OutputFileName as a path.
    system.setupDialog = [file](TDBReportSystem &s) {
        s.OutputDest = TReportDest::File;
        s.OutputFileName = file;
        return true;
    };
    system.ExecuteForUser(QStringLiteral("ANN"), 7);
    EXPECT_TRUE(printed);
    EXPECT_EQ(orv::report::loadPrintFile(file).pageCount(), 1);
    EXPECT_EQ(queueRows(), 0);

    // An export format writes through its writer.
    const QString html = dir.file(QStringLiteral("out.htm"));
    system.setupDialog = [html](TDBReportSystem &s) {
        s.OutputDest = TReportDest::File;
        s.OutputFileName = html;
        // With a renderer set, the File destination writes through that format instead of as a
        // print file.
        s.Renderer = orv::report::findExportFormat(QStringLiteral("HTML Document (*.htm)"));
        return true;
    };
    system.ExecuteForUser(QStringLiteral("ANN"), 7);
    EXPECT_GT(QFileInfo(html).size(), 0);

    // The preview gets the finished pages.
    int previewPages = 0;
    // The File destination and HTML format picked in the step before must not carry over into this
    // run.
    system.setupDialog = nullptr; // no set-up: the default destination, the preview
    system.showPreview = [&previewPages](TDBReportSystem &, std::shared_ptr<const orv::report::PageStore> s) {
        previewPages = s->pageCount();
    };
    system.ExecuteForUser(QStringLiteral("ANN"), 7);
    EXPECT_EQ(previewPages, 1);

    // A failure while the queued report is made passes on and posts nothing.
    chooseQueue();
    system.Report.onPrint = [](ReportCanvas &) { throw orv::EFileError(QStringLiteral("broken")); };
    // The exception has to reach the caller unchanged, and the job must not be posted before its
    // pages are complete.
    EXPECT_THROW(system.ExecuteForUser(QStringLiteral("ANN"), 7), orv::EFileError);
    EXPECT_EQ(queueRows(), 0);
}

TEST_F(ReportSystemTest, RunWithoutUsableDataSourceShowsTheErrorAndProducesNothing)
{
    // No DataSource is set yet, so the first check fails. Both failures return 2 and show a
    // message instead of throwing.
    EXPECT_EQ(system.RunReport(), 2);
    orv::db::Table queue(QLatin1String(kDataRootAlias), QStringLiteral("Queue.db"));
    MakeRootTable(queue, true);
    queue.open();
    // A real open table gets past the first check, so the second run reaches the test of the
    // field.
    system.DataSource = &queue;
    system.BLOBDataField = QStringLiteral("MTName"); // not a BLOB
    EXPECT_EQ(system.RunReport(), 2);
    EXPECT_EQ(messages->texts(),
              QStringList({"Must have a valid DataSource.", "BlobDataField must have a valid BlobField."}));
}

TEST_F(ReportSystemTest, JoinsTwoSavedReportsNumberingOn)
{
    const QString a = dir.file(QStringLiteral("a.KVP")), b = dir.file(QStringLiteral("b.KVP")),
                  c = dir.file(QStringLiteral("c.KVP"));
    // 30 and 20 pages make 50, so page 31 of the result is the first page of b and must carry
    // number 31, not 1.
    orv::report::savePrintFile(orv::report::test::smallReport(30), a);
    orv::report::savePrintFile(orv::report::test::smallReport(20), b);
    TAddFiles join;
    std::vector<int> progress;
    join.OnProgress = [&progress](TAddFiles &f) { progress.push_back(f.Progress); };
    join.FileA = a;
    join.FileB = b;
    join.FileC = c;
    join.MergeFiles();
    const auto joined = orv::report::loadPrintFile(c);
    ASSERT_EQ(joined.pageCount(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(joined.pages[i].number, i + 1);
    // 0 at the start, then after every block of 1024 bytes the share of the inputs
    // written, rising, and 100 at the end.
    const qint64 size = QFileInfo(c).size(), inputs = QFileInfo(a).size() + QFileInfo(b).size();
    // Rounds up, as a last partial block counts too: 2500 bytes make (2500 + 1023) / 1024 = 3
    // blocks.
    const qint64 blocks = (size + 1023) / 1024;
    // More than two blocks are needed for the rising values below to mean something, and the check
    // also guards progress[1].
    ASSERT_GT(blocks, 2);
    // One call per block plus the 0 at the start and the 100 at the end: 3 blocks give 5 calls.
    ASSERT_EQ(qint64(progress.size()), blocks + 2);
    EXPECT_EQ(progress.front(), 0);
    // Adding half the divisor rounds to the nearest percent: for inputs of 2700 bytes, (102400 +
    // 1350) / 2700 gives 38, where plain division would give 37.
    EXPECT_EQ(progress[1], int((1024 * 100 + inputs / 2) / inputs));
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);

    // The names must differ among all three files: the first case repeats an input, the second
    // would write over b, which is still needed further down.
    const struct {
        QString fileA, fileB, fileC;
        const char *message;
    } failures[] = {
        {a, a, dir.file(QStringLiteral("d.KVP")), "Files must not have the same name."},
        {a, b, b, "Files must not have the same name."},
        {a, dir.file(QStringLiteral("missing.KVP")), dir.file(QStringLiteral("d.KVP")), "FileA and FileB must exists."},
    };
    for (const auto &f : failures) {
        join.FileA = f.fileA;
        join.FileB = f.fileB;
        join.FileC = f.fileC;
        // try and catch are used because the message is checked as well as the type. ADD_FAILURE
        // reports a missing exception and lets the remaining cases run.
        try {
            join.MergeFiles();
            ADD_FAILURE() << f.message;
        } catch (const orv::EFileError &e) {
            EXPECT_EQ(e.message(), f.message);
        }
    }
    // A refused join must not leave an output file behind.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("d.KVP"))));

    // A file that is not a saved report.
    const QString bad = dir.file(QStringLiteral("bad.KVP"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a report");
    // Closed first so that the bytes are on disk when the join reads them.
    f.close();
    join.FileA = bad;
    join.FileB = b;
    join.FileC = dir.file(QStringLiteral("e.KVP"));
    EXPECT_THROW(join.MergeFiles(), orv::EFileError);
    EXPECT_FALSE(QFile::exists(join.FileC));
}

TEST(TempPrintFile, IsANewEmptyFileStartingWithKVW)
{
    const QString a = NewTempPrintFileName();
    const QString b = NewTempPrintFileName();
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith("KVW"));
    EXPECT_EQ(QFileInfo(a).size(), 0);
    EXPECT_TRUE(QFile::exists(b));
    // The function creates the files and leaves them to its caller, so the test removes both.
    QFile::remove(a);
    QFile::remove(b);
}

TEST(PrtDeflts, InTheProgramsFolderUnlessItCannotBeWritten)
{
    // Test mode moves the standard locations aside, so the user's real configuration is not
    // touched.
    QStandardPaths::setTestModeEnabled(true);
    orv::test::TempDir dir;
    SetProgramDir(dir.path());
    EXPECT_EQ(PrtDefltsIniPath(), dir.file(QStringLiteral("PrtDeflts.ini")));
    // A file where the program's folder should be: the user's configuration folder.
    const QString notAFolder = dir.file(QStringLiteral("prog"));
    // A plain file in the folder's place prevents writing whatever rights the user has; a
    // write-protected folder would not stop an administrator.
    QFile f(notAFolder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    SetProgramDir(notAFolder);
    const QString path = PrtDefltsIniPath();
    EXPECT_TRUE(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)));
    EXPECT_TRUE(path.endsWith("/PrtDeflts.ini"));
    // The program folder is a process-wide setting, so it is reset for the tests that follow.
    SetProgramDir(QString());
}

TEST(TnEdit, NormalizesAccountingTexts)
{
    // Parentheses mean a negative number, and a missing one is supplied: "(5" and "5)" both become
    // "(5)", which is -5. A bare point gets a zero on its empty side, so ".5" becomes "0.5" and
    // "12." becomes "12.0". Empty text counts as 0.
    const struct {
        const char *text, *normalized;
        double value;
    } cases[] = {
        {"", "0", 0},          {"-", "-0.0", 0},       {".5", "0.5", 0.5},     {"(5.", "(5.0)", -5},
        {"(5)", "(5)", -5},    {"(5", "(5)", -5},      {"5)", "(5)", -5},      {"(.5)", "(0.5)", -0.5},
        {"-.5", "-0.5", -0.5}, {"12.", "12.0", 12},    {"-3", "-3", -3},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tnedit::normalized(QString::fromLatin1(c.text)), c.normalized) << c.text;
        tnedit e;
        // setText does not go through the typing rules, so texts such as "5)" that cannot be typed
        // are covered here.
        e.setText(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(e.GetNumericValue(), c.value) << c.text;
    }
}

TEST(TnEdit, TypingAcceptsOnlyWhatMakesANumber)
{
    // A refused key is dropped and typing goes on. In "1.2.3" the second point is lost and the 3
    // still arrives, giving "1.23"; with IntOnly "1.2" loses its point and becomes "12".
    const struct {
        bool intOnly;
        const char *typed, *text;
    } cases[] = {
        {false, "(5)", "(5)"},   {false, "(5)7", "(5)"}, // nothing after the closing parenthesis
        {false, "5(", "5"},      {false, "-5-", "-5"},   {false, "(5-", "(5"},
        {false, "1.2.3", "1.23"}, {true, "1.2", "12"},   {false, "a1b", "1"},
        {false, "5)", "5"}, // a closing parenthesis without an opening one
    };
    for (const auto &c : cases) {
        tnedit e;
        e.IntOnly = c.intOnly;
        // Real key events are sent, one per character, so each is judged against the text already
        // accepted.
        QTest::keyClicks(&e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e.text(), c.text) << c.typed;
    }
    tnedit e;
    QTest::keyClicks(&e, "(5)");
    EXPECT_DOUBLE_EQ(e.GetNumericValue(), -5);
}

namespace {

// Prints a fixed number of pages, each showing the item's own page number.
class PageItem : public TForm_ORVPrint {
public:
    explicit PageItem(int pages) : m_pages(pages) {}
    void Print(ReportCanvas &r) override
    {
        for (int p = 1; p <= m_pages; ++p) {
            // The first page is already there when Print is called, so three pages need only two
            // newPage calls.
            if (p > 1)
                r.newPage();
            // PageNumber is not changed in this class; its value comes from the run that calls
            // Print.
            r.printLeft(QStringLiteral("Item page %1").arg(PageNumber), 1);
        }
    }

private:
    int m_pages;
};

} // namespace

TEST_F(ReportSystemTest, PrintListRunsThroughTheReportSystemIntoTheQueue)
{
    PageItem a(3), b(2);
    chooseQueue(QStringLiteral("Claim 12"));
    // RunPrintList gets the report and a callback that starts the system. The five pages expected
    // below come from the items, 3 + 2, and not from the callback set in SetUp.
    RunPrintList({&a, &b}, system.Report, [this] { system.ExecuteForUser(QStringLiteral("ANN"), 7); });

    orv::db::Table queue(QLatin1String(kDataRootAlias), QStringLiteral("Queue.db"));
    queue.open();
    ASSERT_EQ(queue.recordCount(), 1);
    queue.first();
    EXPECT_EQ(queue.fieldByName("MTName")->asString(), "Claim 12");
    const auto store = orv::report::readPrintFileData(queue.fieldByName("MTFile")->asBytes(), "queue");
    ASSERT_EQ(store.pageCount(), 5);
    // Each item numbers its own pages.
    EXPECT_TRUE(orv::report::test::pageLines(store, 3).join(' ').contains("Item page 3"));
    EXPECT_TRUE(orv::report::test::pageLines(store, 4).join(' ').contains("Item page 1"));
    EXPECT_TRUE(orv::report::test::pageLines(store, 5).join(' ').contains("Item page 2"));
}
