#pragma once
// Value types of the report engine: units, justification, box lines, fonts, pens and
// brushes. Positions on a page are inches; the page store keeps them as whole
// ten-thousandths of an inch so that a recorded page reads back exactly.

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <cmath>

namespace orv::report {

using Coord = qint32;
inline constexpr double kUnitsPerInch = 10000.0;
// Device pixels per inch of the report canvas: pen widths are given in these.
inline constexpr int kDeviceResolution = 600;
// Coordinates are kept well inside the 32-bit range so that sums and scalings cannot overflow.
inline constexpr Coord kCoordLimit = 1 << 30;

inline Coord toUnits(double inches)
{
    const double u = std::round(inches * kUnitsPerInch);
    if (!(u > -kCoordLimit))
        return -kCoordLimit;
    if (!(u < kCoordLimit))
        return kCoordLimit;
    return Coord(u);
}
inline double toInches(Coord units) { return units / kUnitsPerInch; }

// Horizontal placement of a text in its cell or range; Block spreads the words of a memo
// line over the whole width.
enum class Justify : quint8 { Left, Center, Right, Block };

// Which line of a text the vertical print position names.
enum class TextAlign : quint8 { Baseline, Top, Bottom };

// Box lines of a tab stop, as a bit set.
enum BoxLine : int { BoxNone = 0, BoxLeft = 1, BoxRight = 2, BoxTop = 4, BoxBottom = 8, BoxAll = 15 };

enum class PenStyle : quint8 { Solid, Dash, Dot, DashDot, DashDotDot, Clear };
enum class BrushStyle : quint8 { Solid, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };

struct ReportFont {
    QString family = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int rotation = 0; // degrees counter-clockwise, kept within 0..359
    QRgb color = 0xff000000;

    bool operator==(const ReportFont &) const = default;
};

struct ReportPen {
    QRgb color = 0xff000000;
    Coord width = toUnits(1.0 / kDeviceResolution);
    PenStyle style = PenStyle::Solid;
    bool operator==(const ReportPen &) const = default;
};

struct ReportBrush {
    QRgb color = 0xffffffff;
    BrushStyle style = BrushStyle::Solid;
    bool operator==(const ReportBrush &) const = default;
};

// The colour of shading `percent` in `tint`: each channel v becomes
// v + (255 - v) * (100 - percent) / 100, so 0 is white and 100 the tint itself.
QRgb shadeColor(QRgb tint, int percent);

// A rotation brought into 0..359 degrees.
int normalizedRotation(int degrees);

// Between the engine's styles and Qt's; a Qt style the engine does not have becomes Solid.
Qt::PenStyle toQtPenStyle(PenStyle style);
PenStyle fromQtPenStyle(Qt::PenStyle style);
Qt::BrushStyle toQtBrushStyle(BrushStyle style);
BrushStyle fromQtBrushStyle(Qt::BrushStyle style);

} // namespace orv::report
