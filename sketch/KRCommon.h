#pragma once
// Small routines shared by every part of the sketch: style names, rounding, the feet and
// inches text, colour values and the temporary drawing file.

#include <QColor>
#include <QString>
#include <Qt>

namespace orv::sketch {

// Brush styles, in the order of their stored numbers.
enum TBrushStyle : quint8 { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
// Pen styles, in the order of their stored numbers.
enum TPenStyle : quint8 { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// Colours are kept as the drawing text stores them: blue * 65536 + green * 256 + red, and
// system colours with the top bit set (so they read negative).
using TColor = qint32;
constexpr TColor clBlack = 0;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindowText = qint32(0x80000008u);

QString BrushStyleToName(int style);
// The exact, case-sensitive names; anything else is bsSolid.
quint8 NameToBrushStyle(const QString &name);
QString PenStyleToName(int style);
// Names compared without regard to case; anything else is psSolid.
quint8 NameToPenStyle(const QString &name);

// The integer part, toward zero, of v + 0.5 (2.5 gives 3, -0.7 gives 0). Values beyond the
// integer range saturate and a value that is not a number gives 0.
int RoundHalfUp(double v);
// Whether v pixels can be drawn: finite and small enough for the painting engine.
bool PixelInRange(double v);

// A length in inches as feet and inches: "10'  5\"". An inch remainder that rounds to 12
// is carried into the feet.
QString FeetInchesText(double inches);

QColor ColorToQColor(TColor color);
TColor QColorToColor(const QColor &color);
Qt::PenStyle ToQtPenStyle(int style);
Qt::BrushStyle ToQtBrushStyle(int style);

// A new, empty, uniquely named file ("KVW...") in the user's temporary folder; its path.
QString NewTempDrawFileName();

// The text form of a real value used by the drawing text and the status texts: up to 15
// significant digits without trailing zeros, and the exponent form ("1E-5", "1.5E15")
// below 0.0001 and from 1E15 up. Always with "." as decimal point.
QString FloatToStr(double v);
// Reads a real written with "." or "," as decimal point (and an optional exponent); false
// when the text is not a finite number.
bool StrToFloat(QStringView text, double &out);

} // namespace orv::sketch
