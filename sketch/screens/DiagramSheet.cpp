/*
 * Builds a hand-sketching page in inches and sends it through the report system.
 * PrepareBlankDiagramSheet hands the page and footer functions to the system as callbacks, and
 * PrintBlankDiagramSheet then runs the job for the signed-on user. The page function has to set
 * margins and print the header first, because the frame, the dots and the ruled lines are all
 * placed from the margins that remain afterwards.
 */
#include "sketch/screens/DiagramSheet.h"

#include "appcore/ProgInfo.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CurrentUser.h"
#include "foundation/ReportHeader.h"
#include "foundation/StringTable.h"
#include "platform/report/ReportCanvas.h"
#include "printing/Mtprtq.h"

using orv::report::ReportCanvas;

namespace {

constexpr int kSheetFont = 2319;

void printFooter(ReportCanvas &report)
{
    PrintReportFooter(report, QString(), QStringLiteral("Zeduzeza VEV/") + GetVersionString());
}

} // namespace

void PrintBlankDiagramPage(ReportCanvas &report)
{
    SetReportMargins(report, 0.5, 0.5, 0.5, 0.5);
    PrintReportHeader(report, GetEstimateDateText(nullptr));
    // The header leaves the margins below itself and above the footer.
    const double ml = report.leftMargin(), mr = report.rightMargin();
    const double mt = report.topMargin(), mb = report.bottomMargin();
    const double pw = report.pageWidth(), ph = report.pageHeight();
    // The width between the side margins also sets the heights: the frame is a square of side w -
    // 0.5, and the lower boxes start at mt + w. With w = 7.5 the frame is 7 inches, ends at mt +
    // 7.3 and leaves a gap of 0.2 above the boxes.
    const double w = pw - ml - mr;

    report.setFontName(LoadStr(kSheetFont));
    report.setFontSize(12);
    report.setBrush(Qt::white, orv::report::BrushStyle::Clear);
    report.drawRect(ml + 0.25, mt + 0.3, pw - mr - 0.25, mt + 0.3 + w - 0.5);
    PrintDiagramDotField(report, ml + 0.25, mt + 0.3, w - 0.5);
    report.setFontSize(10);
    PrintDiagramRuledLines(report);
    report.drawRect(ml, mt + w, pw - mr - 1.2, ph - mb);
    report.drawRect(pw - mr - 1, mt + w, pw - mr, ph - mb);
}

void PrintDiagramDotField(ReportCanvas &report, double left, double top, double side)
{
    report.setFontName(LoadStr(kSheetFont));
    report.setFontSize(12);
    // Fifty dots make 51 gaps, so the outer rows stay one step inside the frame: a side of 7
    // inches gives a step of about 0.137.
    const double step = side / 51;
    for (int i = 1; i <= 50; ++i)
        for (int j = 1; j <= 50; ++j)
            report.printXY(left + i * step, top + j * step, QStringLiteral("."));
}

void PrintDiagramRuledLines(ReportCanvas &report)
{
    const double ml = report.leftMargin(), mr = report.rightMargin();
    const double mt = report.topMargin(), mb = report.bottomMargin();
    const double pw = report.pageWidth(), ph = report.pageHeight();
    const double w = pw - ml - mr;
    // Six lines split the notes box into seven equal bands; a box 2.1 inches high gets a line each
    // 0.3. The top mt + w and the right edge repeat the box drawn in PrintBlankDiagramPage, so
    // change them together.
    const double rule = (ph - mb - (mt + w)) / 7;
    for (int k = 1; k <= 6; ++k)
        report.drawLine(ml + 0.1, mt + w + k * rule, pw - mr - 1.3, mt + w + k * rule);
}

void PrepareBlankDiagramSheet(TDBReportSystem &system)
{
    // The job name starts with the current claim's number, so the claim has to be current before
    // this call.
    system.DefaultName = ClaimFieldText("ClaimNumber") + QStringLiteral(" -  Blank Diagram");
    system.Report.onPrint = &PrintBlankDiagramPage;
    system.Report.onPrintFooter = &printFooter;
}

void PrintBlankDiagramSheet()
{
    TDBReportSystem system;
    PrepareBlankDiagramSheet(system);
    system.ExecuteForUser(CurrentUserName, CurrentUserID);
}
