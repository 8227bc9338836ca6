/*
 * Prints diary items grouped under their due dates, either for one claim or as the report of all
 * claims. The two entry points at the end each fill a DiaryPrintRun with their columns and third
 * title line, then share printDiaryRows, which differs between them only in the heading function
 * and the leading cells it is given. PrintDiaryPageHeader has to run before anything else on a
 * page, because it works out the column widths and sets the tabs that headings and items print
 * into. Rows must arrive in due-date order, since a heading is printed each time the date changes.
 */
#include "reports/DiaryPrint.h"

#include "appcore/ProgInfo.h"
#include "controls/DateText.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "platform/db/Table.h"
#include "platform/report/MemoBuffer.h"
#include "platform/report/ReportCanvas.h"

#include <QLocale>

#include <algorithm>
#include <functional>

using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

// The program's short date format, as the screens show dates.
QString shortDate(const QDate &d)
{
    return orv::controls::DateToText(d);
}

} // namespace

// Gives the name as it is spelled in the table, which may differ in case from CurrentUserName. A
// table that does not open or a user without a row gives an empty string, and the title line then
// prints without a name.
QString DiaryPrintUserName()
{
    orv::db::Table users(QLatin1String(kDataRootAlias), QStringLiteral("CONTROL.DB"));
    if (SafeOpen(&users, 999))
        return QString();
    // Declared after the open has succeeded, so only an open table is closed, on either result of
    // the search.
    SafeCloseScope closing(&users);
    return users.locate(QStringLiteral("UserName"), {CurrentUserName}, {.caseInsensitive = true})
               ? users.fieldByName(QStringLiteral("UserName"))->asString()
               : QString();
}

void PrintDiaryPageHeader(ReportCanvas &r, DiaryPrintRun &run)
{
    // run.page holds the number of the page about to be printed. It is 1 on the first call, which
    // uses the page the canvas is already on, and is raised once the footer has shown it.
    if (run.page > 1)
        r.newPage();
    SetReportMargins(r, 0.5, 0.5, 0.5, 0.5);
    // Added to the margin just set above, so it comes to 0.8 on each page and does not grow from
    // page to page.
    r.setBottomMargin(r.bottomMargin() + 0.3);
    PrintReportFooter(r, QStringLiteral("page ") + QString::number(run.page), QStringLiteral("DIARY-1/") + GetVersionString());
    ++run.page;
    run.width = r.pageWidth() - r.leftMargin() - r.rightMargin();
    const double left = r.leftMargin();
    const double top = r.topMargin();
    r.setBrush(Qt::white, orv::report::BrushStyle::Clear);
    r.drawRect(left, top, r.pageWidth() - r.rightMargin(), top + 0.7);
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(12);
    r.setBold(false);
    r.clearTabs();
    r.setTab(left, Justify::Left, 1.4);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, run.width - 2.9);
    r.gotoXY(left, top);
    r.newLine();
    const QString lines[3][2] = {{QStringLiteral("Diary Items for"), DiaryPrintUserName()},
                                 {QStringLiteral("Date Printed"), shortDate(QDate::currentDate())},
                                 {run.thirdCaption, run.thirdText}};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            r.newLine();
        r.printTab(lines[i][0]);
        r.printTab(QStringLiteral(": ") + lines[i][1]);
    }
    r.clearTabs();
    // Worked out from the untouched column set on every page, so a changed page width cannot leave
    // an old width behind.
    run.resolved = run.columns.widths;
    double fixed = 0;
    for (double w : run.resolved)
        fixed += std::max(0.0, w);
    // The open column takes what the fixed ones leave. With a width of 7.5 the claim diary gives
    // its description 7.5 - 1.5 = 6.0, and the report gives it 7.5 - 4.5 = 3.0. Only one column
    // may be open: two would each get the full rest and run off the page.
    for (double &w : run.resolved)
        if (w <= 0)
            w = run.width - fixed;
    bool first = true;
    for (double w : run.resolved) {
        r.setTab(first ? left : ReportCanvas::kAfterPrevious, Justify::Left, w);
        first = false;
    }
    // The body starts at the lower edge of the title box, whatever the three lines took up.
    r.gotoXY(left, top + 0.7);
    r.setFontSize(10);
}

namespace {

// Sets the font back to 10 and not bold after the large date line; the items that follow print in
// it too.
void printColumnTitles(ReportCanvas &r, const DiaryPrintRun &run)
{
    r.setFontSize(10);
    r.setBold(false);
    r.newLine();
    r.newLine();
    r.setCurrentTab(0);
    for (const QString &t : run.columns.titles)
        r.printTab(t);
    const double right = r.pageWidth() - r.rightMargin();
    r.drawLine(r.leftMargin(), r.yPos() + 0.02, right, r.yPos() + 0.02);
    r.drawLine(r.leftMargin(), r.yPos() + 0.04, right, r.yPos() + 0.04);
}

} // namespace

void PrintClaimDiaryDateHeading(ReportCanvas &r, const DiaryPrintRun &run, const QDate &due)
{
    r.newLine();
    r.newLine();
    r.newLine();
    r.setFontSize(12);
    r.setBold(true);
    // Printed from the left margin without tabs, because the claim diary's first column is the
    // description and offers no separate cells for the weekday and the date.
    r.printLeft(QStringLiteral("Date : ") + QLocale().dayName(due.dayOfWeek(), QLocale::LongFormat) + QLatin1Char(' ') +
                    shortDate(due),
                r.leftMargin());
    printColumnTitles(r, run);
}

void PrintDiaryReportDateHeading(ReportCanvas &r, const DiaryPrintRun &run, const QDate &due)
{
    r.newLine();
    r.newLine();
    r.newLine();
    r.setFontSize(12);
    r.setBold(true);
    // Uses the first three cells, so it suits only a column set that begins with three columns
    // wide enough for this text.
    r.setCurrentTab(0);
    r.printTab(QStringLiteral("Date:"));
    r.printTab(QLocale().dayName(due.dayOfWeek(), QLocale::LongFormat));
    r.printTab(shortDate(due));
    printColumnTitles(r, run);
}

// The leading list must hold exactly as many cells as there are columns before the description:
// none for the claim diary, three for the report. Otherwise the done mark and the date land in the
// wrong columns.
void PrintDiaryItem(ReportCanvas &r, const DiaryPrintRun &run, const QStringList &leading, const QString &description,
                    bool completed, const QString &completedDate)
{
    r.newLine();
    r.newLine();
    r.setCurrentTab(0);
    for (const QString &cell : leading)
        r.printTab(cell);
    // An empty cell steps over the description's tab. The text itself is placed by position
    // further down, once it has been cut to the column width.
    r.printTab(QString());
    r.printTab(completed ? QStringLiteral("Done") : QStringLiteral("____"));
    r.printTab(completed ? completedDate : QStringLiteral("   /   /   "));
    // Only the first wrapped line of the description.
    double x = r.leftMargin();
    // The column's left edge is the margin plus the widths before it, in the report 0.5 + 3 x 1.0
    // = 3.5.
    for (int i = 0; i < run.columns.descriptionColumn; ++i)
        x += run.resolved[size_t(i)];
    const double w = run.resolved[size_t(run.columns.descriptionColumn)];
    const auto lines = orv::report::wrapText(r.font(), description, 0, w, 1);
    if (!lines.empty())
        r.printLeft(lines.front().text, x);
}

namespace {

// The items of `rows` from the first, one heading per due date, a new page when less than
// 1.5 in is left above the bottom margin.
void printDiaryRows(ReportCanvas &r, DiaryPrintRun &run, orv::db::DataSet *rows,
                    void (*heading)(ReportCanvas &, const DiaryPrintRun &, const QDate &),
                    const std::function<QStringList(orv::db::DataSet *)> &leading)
{
    // Printed before the rows are looked at, so a missing or empty set still gives a page with its
    // title box.
    PrintDiaryPageHeader(r, run);
    if (!rows || rows->isEmpty())
        return;
    rows->first();
    QDate current = rows->fieldByName(QStringLiteral("Due Date"))->asDate();
    heading(r, run, current);
    for (; !rows->eof(); rows->next()) {
        // Tested before the heading, so a heading, its titles and the first item stay together. On
        // an 11 inch page with the 0.8 bottom margin the break comes below 8.7. A date that goes
        // on over the break gets no second heading.
        if (r.yPos() > r.pageHeight() - r.bottomMargin() - 1.5)
            PrintDiaryPageHeader(r, run);
        const QDate due = rows->fieldByName(QStringLiteral("Due Date"))->asDate();
        // The first row's date was taken before the loop, so its heading is not printed twice.
        if (due != current) {
            current = due;
            heading(r, run, current);
        }
        const bool completed = rows->fieldByName(QStringLiteral("Completed"))->asBoolean();
        PrintDiaryItem(r, run, leading ? leading(rows) : QStringList(),
                       rows->fieldByName(QStringLiteral("Description"))->asString(), completed,
                       rows->fieldByName(QStringLiteral("Completed Date"))->asString());
    }
}

} // namespace

void PrintClaimDiary(ReportCanvas &r, orv::db::DataSet *diary, const QString &claimNumber)
{
    DiaryPrintRun run;
    run.thirdCaption = QStringLiteral("File Number");
    run.thirdText = claimNumber;
    run.columns.widths = {0, 0.5, 1.0}; // the description takes W - 1.5
    run.columns.titles = {QStringLiteral("Description"), QStringLiteral("Done"), QStringLiteral("Date Done")};
    run.columns.descriptionColumn = 0;
    // No leading function is passed, since the description is the first column here.
    printDiaryRows(r, run, diary, PrintClaimDiaryDateHeading, {});
}

void PrintDiaryReport(ReportCanvas &r, orv::db::DataSet *rows, const QString &rangeText)
{
    DiaryPrintRun run;
    run.thirdCaption = QStringLiteral("Dates Displayed");
    run.thirdText = rangeText;
    run.columns.widths = {1.0, 1.0, 1.0, 0, 0.5, 1.0}; // the description takes W - 4.5
    run.columns.titles = {QStringLiteral("Drawer"), QStringLiteral("OurFile"), QStringLiteral("Insured"),
                          QStringLiteral("Description"), QStringLiteral("Done"), QStringLiteral("Date Done")};
    run.columns.descriptionColumn = 3;
    // The three values stand under the first three titles and must stay as many as
    // descriptionColumn says.
    printDiaryRows(r, run, rows, PrintDiaryReportDateHeading, [](orv::db::DataSet *d) {
        return QStringList{d->fieldByName(QStringLiteral("BoxName"))->asString(),
                           d->fieldByName(QStringLiteral("ClaimNumber"))->asString(),
                           d->fieldByName(QStringLiteral("Insured"))->asString()};
    });
}
