#pragma once
// Drawing a sketch onto a report page. The objects are drawn with the report's own
// operations (lines, figures, texts), never as a screen image, so that a drawing keeps the
// printer's resolution on paper, in the preview and in every export.

#include "sketch/KRDrawObjects.h"

namespace orv::report {
class ReportCanvas;
}

namespace orv::sketch {

class TKRDraw;

// Draws the objects of `drawing` into the square of side min(width, height) whose top-left
// corner is (left, top), all in page inches. Unstretched, the whole virtual canvas fills the
// square; with StretchPrinting the square is fitted to the objects with a margin of 25
// drawing inches. Only objects whose real coordinates are all 0 or more are measured and
// drawn. The report's pen, brush, font and text background mode are as before afterwards;
// the text background colour is left white.
void StretchDrawToReport(const TKRDraw &drawing, orv::report::ReportCanvas &report, double left, double top,
                         double width, double height);
// The same for an object list of a canvas of `virtualSize` inches.
void StretchDrawToReport(const TKRObjectList &objects, int virtualSize, bool stretchPrinting,
                         orv::report::ReportCanvas &report, double left, double top, double width, double height);

// The label of a dimension line on paper: its text, or, for a measuring line without text,
// the length rounded to whole inches as feet and inches ("10' 5\"").
QString ReportDimensionLabel(const TKRDrawObject &line);

} // namespace orv::sketch
