/*
 * Tests the dialog that gathers the diary items of many claims into one shared work table,
 * MTDIARYP.DB, and prints them. SetUp lays out claims that differ in drawer, due date and
 * completion; compute() sets the range and starts a run, and runRows() reads that run back. Each
 * computation gets a higher run number, by which dialogs that share the table keep their rows
 * apart. The later tests rely on this: they compute in two dialogs, and then in two processes, and
 * count what is left after closing.
 */
#include "practice/MTDiaryP.h"

#include "controls/DateText.h"
#include "controls/VZMGDate.h"
#include "platform/core/Errors.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataGridModel.h"
#include "platform/db/Session.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/ChildWork.h"
#include "practice/tests/PracticeFixture.h"
#include "printing/tests/PreviewText.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <iostream>

using orv::db::Table;

namespace {

// The rows of a dialog's run: "due drawer claim description".
QStringList runRows(TForm_MTDiaryP &form)
{
    QStringList out;
    // The form's work table shows its own run, even while the table on disk also holds rows of
    // other dialogs. A claim whose drawer has no row gives an empty name, which leaves two spaces
    // in a row: "03-03  F-N N1".
    Table *t = form.WorkTable();
    for (t->first(); !t->eof(); t->next())
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(t->fieldByName(QStringLiteral("Due Date"))->asDate().toString(QStringLiteral("MM-dd")),
                        t->fieldByName(QStringLiteral("BoxName"))->asString(),
                        t->fieldByName(QStringLiteral("ClaimNumber"))->asString(),
                        t->fieldByName(QStringLiteral("Description"))->asString());
    return out;
}

// Both dates are filled in for each range, though the second one matters just for drDate1ToDate2;
// the other ranges are worked out from the first.
void compute(TForm_MTDiaryP &form, int range, const QDate &date1, const QDate &date2, bool completed)
{
    form.CBRange->setCurrentIndex(range);
    form.Date1->SetText(orv::controls::DateToText(date1));
    form.Date2->SetText(orv::controls::DateToText(date2));
    form.CBShowCompleted->setChecked(completed);
    // The handler is called directly because a run disables the button. Repeating a run with
    // unchanged settings leaves it disabled, and click() would then do nothing.
    form.SB_ComputeClick();
}

} // namespace

class DiaryReportTest : public PracticeFixture {
public:
    inline static const QDate kMar1{2026, 3, 1};

    void SetUp() override
    {
        // The base comes first, since the lines below use the data root and the claim folder it
        // provides.
        PracticeFixture::SetUp();
        CopyEmptyClaimComponent(claimDir, QStringLiteral("mtdiary.*"));
        appendRow(root, QStringLiteral("Boxes.db"), {{"BoxID", 2}, {"BoxName", QStringLiteral("Alpha")}});
        // F-1 in "Mine", F-2 in "Alpha", F-T in the trash, F-N in a drawer without a row,
        // F-X in "Mine" without a diary table.
        addDiary(claimDir, 0, "A1");
        // Completed and due on day 6, 03-07. It is the one item by which runs with and without
        // completed items differ.
        addDiary(claimDir, 6, "A2", true);
        addDiary(claimDir, 7, "A3");
        // Two days before 1 March 2026 is 02-27, the one item due before the reference date.
        addDiary(claimDir, -2, "A4");
        addDiary(addClaim(2, 2, "F-2", "Baker"), 0, "B1");
        addDiary(addClaim(3, -400, "F-T", "Trash"), 0, "T1");
        addDiary(addClaim(4, 77, "F-N", "Nobody"), 2, "N1");
        // Computing has to pass over a claim folder that holds no diary table, without an error.
        addClaim(5, 1, "F-X", "Nodiary", false);
    }

    // A claim of the data root with its folder (and an empty diary table).
    QString addClaim(int id, int box, const char *number, const char *insured, bool diary = true)
    {
        const QString sub = QStringLiteral("C%1.KVW").arg(id);
        const QString folder = drawerDir + QLatin1Char('/') + sub;
        QDir().mkpath(folder);
        appendRow(root, QStringLiteral("Claims.db"),
                  {{"ClaimId", id},
                   {"BoxID", box},
                   {"ClaimNumber", QLatin1String(number)},
                   {"Primary Ins Last Name", QLatin1String(insured)},
                   {"Claimdir", QStringLiteral("KVWUSER/D1.KVD")},
                   {"ClaimSubdir", sub}});
        if (diary)
            CopyEmptyClaimComponent(folder, QStringLiteral("mtdiary.*"));
        // The folder is returned so that a call can go straight into addDiary().
        return folder;
    }
    static void addDiary(const QString &folder, int day, const char *description, bool completed = false)
    {
        // A completed item gets its due day as completion date, and an open one has that field
        // empty.
        appendRow(folder, QStringLiteral("MTDIARY.DB"),
                  {{"Due Date", kMar1.addDays(day)},
                   {"Description", QLatin1String(description)},
                   {"Completed", completed},
                   {"Completed Date", completed ? QVariant(kMar1.addDays(day)) : QVariant()}});
    }
};

TEST_F(DiaryReportTest, EachRangeWithAndWithoutCompletedItems)
{
    // The expected rows are in due date order, and within a date by drawer name, so B1 in "Alpha"
    // comes before A1 in "Mine" on 03-01.
    const QString a1 = "03-01 Mine F-1 A1", a2 = "03-07 Mine F-1 A2", a3 = "03-08 Mine F-1 A3",
                  a4 = "02-27 Mine F-1 A4", b1 = "03-01 Alpha F-2 B1", n1 = "03-03  F-N N1";
    const QString d = orv::controls::DateToText(kMar1);
    struct Case {
        int range;
        bool completed;
        QStringList rows;
        QString text;
    };
    // The cases fix the edges of the ranges. A week from 03-01 lists items up to 03-07, so A3 on
    // 03-08 is not in it. Date1 to Date2 includes both days, and "before" includes the items due
    // on the day itself. T1 is in none of them, because its claim is in the trash.
    const Case cases[] = {
        {drDate1, false, {b1, a1}, d},
        {drDate1, true, {b1, a1}, d},
        {drWeek, false, {b1, a1, n1}, d + " to " + orv::controls::DateToText(QDate(2026, 3, 8))},
        {drWeek, true, {b1, a1, n1, a2}, d + " to " + orv::controls::DateToText(QDate(2026, 3, 8))},
        {drFromDate1, false, {b1, a1, n1, a3}, d + " on..."},
        {drFromDate1, true, {b1, a1, n1, a2, a3}, d + " on..."},
        {drDate1ToDate2, false, {b1, a1, n1}, d + " to " + orv::controls::DateToText(QDate(2026, 3, 7))},
        {drDate1ToDate2, true, {b1, a1, n1, a2}, d + " to " + orv::controls::DateToText(QDate(2026, 3, 7))},
        {drBeforeDate1, false, {a4, b1, a1}, "before " + d},
        {drBeforeDate1, true, {a4, b1, a1}, "before " + d},
        {drAll, false, {a4, b1, a1, n1, a3}, "All"},
        {drAll, true, {a4, b1, a1, n1, a2, a3}, "All"},
    };
    TForm_MTDiaryP form(nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " completed " << c.completed);
        // One form runs through the cases, so each run must get a higher number than the one
        // before.
        const int before = form.RunNumber();
        compute(form, c.range, kMar1, QDate(2026, 3, 7), c.completed);
        EXPECT_GT(form.RunNumber(), before);
        EXPECT_EQ(runRows(form), c.rows);
        EXPECT_EQ(form.RangeText(), c.text);
        EXPECT_EQ(form.LRange->text(), c.text);
        EXPECT_FALSE(form.SB_Compute->isEnabled());
    }
    // The earlier runs' rows are gone; only the last run is left.
    Table all(root, QStringLiteral("MTDIARYP.DB"));
    // This table is opened apart from the form and without its restriction to one run, so rows
    // left by earlier runs would be counted. Six is the size of the last case.
    all.open();
    EXPECT_EQ(all.recordCount(), 6);
}

TEST_F(DiaryReportTest, ShowingComputesAllOpenItemsAndChangesEnableCompute)
{
    TForm_MTDiaryP form(nullptr);
    EXPECT_EQ(form.RangeText(), "All");
    // isVisibleTo() tells whether the field would show once the form does. Before show(),
    // isVisible() would be false for any child.
    EXPECT_FALSE(form.Date2->isVisibleTo(&form));
    form.show();
    // Showing the form starts a run by itself: the six items outside the trash less the completed
    // A2 make five.
    EXPECT_EQ(runRows(form).size(), 5);
    EXPECT_FALSE(form.SB_Compute->isEnabled());
    EXPECT_TRUE(rec->waitCaption() == "Searching for Diary Items");
    // The description takes what the other columns leave of the grid.
    form.resize(1200, 600);
    // Lets the resize reach the grid, so that the column widths read below are the new ones.
    QApplication::processEvents();
    auto *model = form.wwDBGrid1->gridModel();
    const int description = model->columnOfField("Description");
    int others = 0;
    for (int c = 0; c < model->columnCount(); ++c)
        if (c != description)
            others += form.wwDBGrid1->columnWidth(c);
    EXPECT_EQ(form.wwDBGrid1->columnWidth(description),
              form.wwDBGrid1->width() - form.wwDBGrid1->verticalHeader()->width() - others - 32);
    // A changed range shows the second date and enables Compute, and the run that follows disables
    // it again.
    form.CBRange->setCurrentIndex(drDate1ToDate2);
    EXPECT_TRUE(form.Date2->isVisibleTo(&form));
    EXPECT_TRUE(form.SB_Compute->isEnabled());
    form.SB_ComputeClick();
    EXPECT_FALSE(form.SB_Compute->isEnabled());
    form.Date1->SetText("03/05/2026");
    form.SB_Date1Up->click();
    EXPECT_EQ(form.Date1->Text(), orv::controls::DateToText(QDate(2026, 3, 6)));
    EXPECT_TRUE(form.SB_Compute->isEnabled());
    // A date that is no date stops the computation with the conversion error.
    form.Date1->SetText("13/45/2026");
    // Messages from earlier are dropped, so the one found below must come from the click with
    // month 13.
    rec->clear();
    form.SB_Compute->click();
    EXPECT_FALSE(rec->texts().isEmpty());
}

TEST_F(DiaryReportTest, TheRangeTextStaysWhenNoClaimHasADiary)
{
    // These are the folders with a diary table; claim 5 never got one. With the four deleted, no
    // claim has anything to search.
    for (const char *folder : {"C1.KVW", "C2.KVW", "C3.KVW", "C4.KVW"})
        orv::db::deleteTable(drawerDir + QLatin1Char('/') + QLatin1String(folder), QStringLiteral("MTDIARY.DB"));
    TForm_MTDiaryP form(nullptr);
    // The range is set to a single day, yet the text keeps its starting value "All", because a run
    // that finds no diary does not renew it.
    compute(form, drDate1, kMar1, kMar1, false);
    EXPECT_TRUE(runRows(form).isEmpty());
    EXPECT_EQ(form.RangeText(), "All");
}

TEST_F(DiaryReportTest, ThePrintoutOfTwoDates)
{
    TForm_MTDiaryP form(nullptr);
    // The range takes in the completed A2 beside open items, so the printout has both kinds of
    // line.
    compute(form, drDate1ToDate2, kMar1, QDate(2026, 3, 7), true);
    const QString text = PreviewText(*form.ReportSystem1, [&form] { form.SB_Print->click(); });
    EXPECT_EQ(form.ReportSystem1->DefaultName, "Diary Report - " + form.RangeText());
    for (const char *s : {"Diary Items for", ": ADJ", "Date Printed", "Dates Displayed", "DIARY-1/", "Drawer",
                          "OurFile", "Insured", "Date Done", "Done", "____", "   /   /"})
        EXPECT_TRUE(text.contains(QLatin1String(s))) << s << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(": " + form.RangeText()));
    // Three due dates: 03/01, 03/03 and 03/07, each with its weekday.
    EXPECT_EQ(text.count("Date:"), 3) << text.toStdString();
    EXPECT_TRUE(text.contains(QLocale().dayName(QDate(2026, 3, 1).dayOfWeek())));
    EXPECT_TRUE(text.contains(orv::controls::DateToText(QDate(2026, 3, 3))));
    // Two drawers on one date: by drawer, then file number.
    EXPECT_LT(text.indexOf("Alpha"), text.indexOf("Mine"));
    EXPECT_LT(text.indexOf("B1"), text.indexOf("A1"));
    // T1 is due on 03/01, inside the range, so it is its drawer that keeps it out.
    EXPECT_FALSE(text.contains("T1"));

    // A day without items: the page header only.
    compute(form, drDate1, QDate(2026, 4, 1), QDate(2026, 4, 1), false);
    const QString none = PreviewText(*form.ReportSystem1, [&form] { form.SB_Print->click(); });
    EXPECT_TRUE(none.contains("Dates Displayed"));
    EXPECT_FALSE(none.contains("Date:"));
}

TEST_F(DiaryReportTest, OnlyTheFirstLineOfADescriptionPrintsAndLongListsTakeNewPages)
{
    // Forty items spread over the days 20, 21 and 22 after 1 March, enough to overflow a page. The
    // first one has a second line that must not print.
    for (int i = 0; i < 40; ++i)
        addDiary(claimDir, 20 + i % 3, i == 0 ? "First line\nsecond line" : "Filler");
    TForm_MTDiaryP form(nullptr);
    // Starting at day 20 leaves out the items of SetUp, the latest of which is due on day 7. The
    // second date lies earlier but plays no part in this range.
    compute(form, drFromDate1, kMar1.addDays(20), kMar1, false);
    const auto pages = PreviewPages(*form.ReportSystem1, [&form] { form.SB_PrintClick(); });
    // Stops here when there are no pages, since the next line dereferences them.
    ASSERT_TRUE(pages);
    const QString text = orv::report::pagesAsText(*pages);
    EXPECT_TRUE(text.contains("First line"));
    EXPECT_FALSE(text.contains("second line"));
    EXPECT_GT(pages->pageCount(), 1);
    EXPECT_TRUE(text.contains("page 2"));
}

TEST_F(DiaryReportTest, ClosingTakesItsRunsRowsAndEmptiesTheTableOnlyWhenNobodyElseHasItOpen)
{
    {
        auto first = std::make_unique<TForm_MTDiaryP>(nullptr);
        compute(*first, drAll, kMar1, kMar1, false);
        {
            // Opened while the first dialog still holds its run, so the table has 5 + 2 rows and
            // each dialog must see just its own.
            TForm_MTDiaryP second(nullptr);
            compute(second, drDate1, kMar1, kMar1, false);
            EXPECT_EQ(runRows(second).size(), 2);
            EXPECT_EQ(runRows(*first).size(), 5);
            // Cleared as the last act before the dialog is destroyed, so a message recorded after
            // this comes from its closing.
            rec->clear();
        }
        // The second took its own rows away, silently; the first still has the table open
        // and keeps its rows.
        EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(runRows(*first).size(), 5);
        {
            // Kept in its own block so that it is closed before the first dialog goes. Left open,
            // it would count as another user, and the table would not be emptied.
            Table left(root, QStringLiteral("MTDIARYP.DB"));
            left.open();
            EXPECT_EQ(left.recordCount(), 5);
        }
    }
    EXPECT_TRUE(rec->texts().isEmpty());
    Table all(root, QStringLiteral("MTDIARYP.DB"));
    all.open();
    // The first dialog was the last to have the table open, so its closing leaves no row at all.
    EXPECT_EQ(all.recordCount(), 0);
}

namespace {

// The second workstation: a diary report of every item, its row count printed; when its
// input closes it computes once more, prints the count again and ends.
// Arguments: DATAROOT NETDIR.
const bool secondRegistered = orv::test::registerChildWork("diary-report", [](const QStringList &a) {
    if (a.size() != 2)
        return 2;
    orv::ScopedMessageRecorder rec;
    try {
        orv::test::pointDataRootAt(a[0]);
        // Data root and net directory are set before the form is built and equal those of the
        // parent, so both processes work on the same MTDIARYP.DB.
        orv::db::Session::instance().setNetDir(a[1]);
        TForm_MTDiaryP form(nullptr);
        compute(form, drAll, QDate::currentDate(), QDate::currentDate(), true);
        std::cout << "ready" << std::endl;
        // std::endl flushes each answer. Without that the line could stay in the buffer while the
        // parent waits for it.
        std::cout << runRows(form).size() << std::endl;
        std::string line;
        // Input is read and dropped until it ends. That end is the signal to compute again, and
        // until then the form stays open with its rows in the table.
        while (std::getline(std::cin, line)) {
        }
        compute(form, drAll, QDate::currentDate(), QDate::currentDate(), true);
        std::cout << runRows(form).size() << std::endl;
    } catch (const orv::Exception &e) {
        std::cout << "error " << e.message().toStdString() << std::endl;
        return 1;
    }
    return 0;
});

} // namespace

TEST_F(DiaryReportTest, TwoWorkstationsComputingAtOnceEachSeeOnlyTheirOwnRows)
{
    ASSERT_TRUE(secondRegistered);
    TForm_MTDiaryP mine(nullptr);
    compute(mine, drDate1, kMar1, kMar1, false);
    auto other = orv::test::startChildWork(QStringLiteral("diary-report"),
                                           {root, orv::db::Session::instance().netDir()});
    ASSERT_TRUE(other->ready());
    // The child takes the completed item too, so it counts six where this side's single day has
    // two.
    EXPECT_EQ(other->readLine(30000), "6");
    // Each computes again while the other's rows are in the table.
    compute(mine, drDate1, kMar1, kMar1, false);
    EXPECT_EQ(runRows(mine), QStringList({"03-01 Alpha F-2 B1", "03-01 Mine F-1 A1"}));
    {
        Table all(root, QStringLiteral("MTDIARYP.DB"));
        all.open();
        // Both runs are in the table side by side: 2 rows of this process and 6 of the child.
        EXPECT_EQ(all.recordCount(), 8);
    }
    other->release();
    EXPECT_EQ(other->readLine(30000), "6");
    EXPECT_TRUE(other->finish());
    // The child has closed its dialog by now. Its cleaning up must spare these rows, because this
    // dialog still has the table open.
    EXPECT_EQ(runRows(mine), QStringList({"03-01 Alpha F-2 B1", "03-01 Mine F-1 A1"}));
}
