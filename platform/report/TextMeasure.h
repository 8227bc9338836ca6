#pragma once
// Measures report text the same way on every machine: the fonts are measured on an image
// device of a fixed resolution, unhinted and without kerning, never on a screen, so that
// layouts come out the same headless and on any workstation.

#include "platform/report/ReportTypes.h"

#include <QFont>

namespace orv::report {

struct FontMetrics {
    double ascent = 0;      // inches above the baseline
    double descent = 0;     // inches below it
    double lineSpacing = 0; // ascent + descent + the font's leading
};

// The Qt font for `font` at its point size, as the measurements and the renderers use it.
QFont toQFont(const ReportFont &font);

const FontMetrics &fontMetrics(const ReportFont &font);
double textWidth(const ReportFont &font, const QString &text);

} // namespace orv::report
