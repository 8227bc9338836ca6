#pragma once
// The parts of the estimate report that fill TEstimateReportSections: the measurements of
// an area header (dimensions, floor plan, quantities, pictures), the totals blocks with
// their sign-off box, the cover page, and the row formats the total page prints with.

#include <QRectF>
#include <QString>

#include <functional>

class QPainter;
class TForm_EstimatePrint;
namespace orv::db {
class DataSet;
}
namespace orv::report {
class ReportCanvas;
}

// Fills EstimateReportSections() with the routines of this file set.
void RegisterEstimateReportSections();

// ---- area measurements (one Roofs.db section row)

// The dimension lines of a room-area section (types 100 to 107), 0 for others.
int SectionLineCount(orv::db::DataSet &section);
// Dimension line 1 or 2 of a room-area section.
QString SectionDimensionText(orv::db::DataSet &section, int line);
// The texts of a roof or elevation section.
struct TRoofSectionText {
    double Value = 0;
    QString Amount, Unit, Shape;
};
TRoofSectionText RoofSectionText(orv::db::DataSet &section, bool elevation);

// Whether picture `id` of the claim's Image.db prints: it exists and decodes as one of
// the printable formats. A damaged picture does not print.
bool IsPrintableAreaPicture(TForm_EstimatePrint &form, int id);
// Draws picture `id` stretched into the box (inches) with its comment beside it and gives
// its description; prints nothing and gives an empty text when it does not print.
QString PrintAreaPicture(TForm_EstimatePrint &form, orv::report::ReportCanvas &report, int id, double x1, double y1,
                         double x2, double y2);
// Draws the floor plan of a room area into a pixel box (the arguments of DrawAreaDiagram):
// the area subsystem registers it at start-up; while it is empty the plan box stays empty.
using TAreaDiagramDrawer =
    std::function<void(const QString &claimFolder, int areaId, int selected, QPainter &canvas, int left, int top,
                       int width, int height, int vertResolution, int horizResolution, int penWidth,
                       bool clearBackground, bool colourByType)>;
TAreaDiagramDrawer &AreaDiagramDrawer();
// The lower half of a full area header (see TEstimateReportSections).
void PrintAreaMeasurements(TForm_EstimatePrint &form, orv::report::ReportCanvas &report, int dimensionLines);

// ---- totals block and sign-off

void PrintEstimateTotals(TForm_EstimatePrint &form, orv::report::ReportCanvas &report);
void PrintMoldTotals(TForm_EstimatePrint &form, orv::report::ReportCanvas &report);
void PrintNonMoldTotals(TForm_EstimatePrint &form, orv::report::ReportCanvas &report);
int CountEstimateTotalsLines(TForm_EstimatePrint &form);
int CountMoldTotalsLines(TForm_EstimatePrint &form);
int CountNonMoldTotalsLines(TForm_EstimatePrint &form);
void PrintSignOff(TForm_EstimatePrint &form, orv::report::ReportCanvas &report);

// The total page's row formats; `parenthesize` is the total page's own flag.
void PrintHalfLine(orv::report::ReportCanvas &report);
void PrintTotalPageAmounts(orv::report::ReportCanvas &report, const QString &label, double rcv, double dep, double acv,
                           bool parenthesize);
void PrintTotalPageDeduction(orv::report::ReportCanvas &report, const QString &label, double rcv, double acv,
                             bool parenthesize);

// The columns of the total page and the appendices: a description filling the width less
// three right-justified amount columns; boxed and shaded as a heading band, or plain.
void SetAmountColumns(orv::report::ReportCanvas &report, double amountWidth, bool boxed);
// A page title centred on the page width in Arial 20 bold; the font is kept.
void PrintPageTitle(orv::report::ReportCanvas &report, const QString &title);
// The total page (building and A.P.S. estimates, or the inventory layout of a contents
// estimate), with its notes frame and, when asked, the sign-off.
void PrintTotalPage(TForm_EstimatePrint &form, orv::report::ReportCanvas &report);

// The trades left out of overhead and profit, and the detailed or summary trade breakdown;
// neither prints without a selected cost database.
void PrintExcludedTrades(TForm_EstimatePrint &form, orv::report::ReportCanvas &report);
void PrintTradeBreakdown(TForm_EstimatePrint &form, orv::report::ReportCanvas &report, bool detailed);

// The additional items, the non-deductible (flood protection) items and the salvage items
// of a contents estimate; each prints nothing without rows.
void PrintAdditionalItems(TForm_EstimatePrint &form, orv::report::ReportCanvas &report);
void PrintNonDeductibleItems(TForm_EstimatePrint &form, orv::report::ReportCanvas &report);
void PrintSalvageItems(TForm_EstimatePrint &form, orv::report::ReportCanvas &report);

// The group/area summary: the estimate's areas and groups as an indented tree.
void PrintGroupAreaSummary(TForm_EstimatePrint &form, orv::report::ReportCanvas &report);

// ---- cover page

void PrintCoverPage(TForm_EstimatePrint &form, orv::report::ReportCanvas &report);
// Draws diagram `diagramId` of the claim folder's Diags.db scaled into `square` (inches on
// the current page) without showing a window; false when the diagram is not found or
// nothing can draw it, and the cover page then prints the dot grid. The diagram document
// registers it; until then it is empty and the grid prints.
using TCoverSketchPrinter = std::function<bool(orv::report::ReportCanvas &report, const QString &claimFolder,
                                               int diagramId, const QRectF &square)>;
TCoverSketchPrinter &CoverSketchPrinter();
