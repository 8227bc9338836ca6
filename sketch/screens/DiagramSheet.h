#pragma once
// The blank diagram sheet: a page headed with the current claim, a square frame with a
// field of 50 by 50 dots to sketch on by hand, ruled lines and boxes for notes and the
// orientation below it.

class TDBReportSystem;
namespace orv::report {
class ReportCanvas;
}

// Sets up `system` for the sheet: job name, body and footer.
void PrepareBlankDiagramSheet(TDBReportSystem &system);
// The sheet's page (margins, header and body).
void PrintBlankDiagramPage(orv::report::ReportCanvas &report);
// The field of 50 by 50 dots in the square of side `side` at (left, top), inches.
void PrintDiagramDotField(orv::report::ReportCanvas &report, double left, double top, double side);
// The six ruled note lines below the drawing frame of a diagram page with half-inch margins.
void PrintDiagramRuledLines(orv::report::ReportCanvas &report);
// Prints the sheet for the signed-on user, who picks the output in the report set-up.
void PrintBlankDiagramSheet();
