/*
 * Draws the frame of a practice report page and supplies two texts for it, the user's name and
 * today's date. The header routine works from the outside in: margins, footer, box, then the three
 * captioned lines. It ends by moving the top margin and the print position, so whatever the caller
 * prints next starts below the box.
 */
#include "practice/PracticePrint.h"

#include "appcore/ProgInfo.h"
#include "controls/DateText.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/ReportHeader.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"

#include <QDate>

using orv::report::ReportCanvas;

void PrintPracticePageHeader(ReportCanvas &report, int page, const QString &formTag, const PracticePageHeader &header)
{
    SetReportMargins(report, 0.5, 0.5, 0.5, 0.5);
    report.setBottomMargin(report.bottomMargin() + 0.3);
    PrintReportFooter(report, QStringLiteral("page ") + QString::number(page), formTag + GetVersionString());
    const double left = report.leftMargin();
    const double right = report.pageWidth() - report.rightMargin();
    const double top = report.topMargin();
    report.setPen(Qt::black);
    report.setBrush(Qt::white, orv::report::BrushStyle::Clear);
    report.drawRect(left, top, right, top + 0.7);
    report.setFontName(QStringLiteral("Arial"));
    report.setFontSize(12);
    report.setBold(false);
    report.setItalic(false);
    // Of the 0.7 inch box, 0.05 stays free above and below, so each of the three lines gets 0.6 /
    // 3 = 0.2 inch.
    const double line = (0.7 - 0.1) / 3;
    for (int i = 0; i < 3; ++i) {
        const double baseline = top + 0.05 + line * i + report.fontAscent();
        report.printXY(left + 0.1, baseline, header.labels[i]);
        report.printXY(left + 1.4, baseline, QStringLiteral(": ") + header.values[i]);
    }
    report.setTopMargin(top + 0.7);
    report.home();
}

QString CurrentUserNameText()
{
    orv::db::Table users(QLatin1String(kDataRootAlias), QStringLiteral("CONTROL.DB"));
    users.setReadOnly(true);
    users.open();
    // A signed-on name with no row in the table is returned as it stands.
    return users.locate(QStringLiteral("UserName"), {CurrentUserName})
               ? users.fieldByName(QStringLiteral("UserName"))->asString()
               : CurrentUserName;
}

QString TodayText()
{
    return orv::controls::DateToText(QDate::currentDate());
}
