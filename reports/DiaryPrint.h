#pragma once
// The diary printouts: a page header with the 0.7 in title box and three title lines, one
// heading per due date with the column titles and a double rule, and one line per item
// ("Done" and its date, or "____" and the blank date pattern, then the first line of the
// description). The claim diary of the activity manager prints with the description, done
// and date columns; the diary report of all claims adds its own columns in front.

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace orv::report {
class ReportCanvas;
}
namespace orv::db {
class DataSet;
}

struct DiaryPrintColumns {
    std::vector<double> widths;  // from the left margin; the description's may be <= 0: W less the rest
    QStringList titles;          // the column titles
    int descriptionColumn = 0;   // the column the description's first line goes into
};

// The run's page state.
struct DiaryPrintRun {
    int page = 1;
    double width = 0; // W
    QString thirdCaption, thirdText;
    DiaryPrintColumns columns;
    std::vector<double> resolved; // the column widths of the current page
};

// The user name of the current user's row of CONTROL.DB, for the first title line.
QString DiaryPrintUserName();

// Starts a page from the second call on; margins, footer "DIARY-1/", the title box and the
// three lines ("Diary Items for", "Date Printed" and the run's third line), the body tabs.
void PrintDiaryPageHeader(orv::report::ReportCanvas &r, DiaryPrintRun &run);
// The claim diary's heading: one cell "Date : <weekday> <date>"; then the column titles and
// the double rule.
void PrintClaimDiaryDateHeading(orv::report::ReportCanvas &r, const DiaryPrintRun &run, const QDate &due);
// The diary report's heading: "Date:", the weekday and the date in the first three cells;
// then the column titles and the double rule.
void PrintDiaryReportDateHeading(orv::report::ReportCanvas &r, const DiaryPrintRun &run, const QDate &due);
// One item: the cells before the description (`leading`), the done mark and date, and the
// first line of the description in its column.
void PrintDiaryItem(orv::report::ReportCanvas &r, const DiaryPrintRun &run, const QStringList &leading,
                    const QString &description, bool completed, const QString &completedDate);

// The claim diary: every row of `diary` in its order, under "File Number".
void PrintClaimDiary(orv::report::ReportCanvas &r, orv::db::DataSet *diary, const QString &claimNumber);
// The diary report of all claims: the rows of `rows` (the work table of one run, in its
// due-date order) under "Dates Displayed" with the range text.
void PrintDiaryReport(orv::report::ReportCanvas &r, orv::db::DataSet *rows, const QString &rangeText);
