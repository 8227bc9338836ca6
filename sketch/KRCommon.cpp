/*
 * Turns the sketch's stored numbers into style names, Qt pens, brushes and colours, and text, and
 * reads such values back. The routines share no changing state; FeetInchesText builds on
 * RoundHalfUp, and the style names rest on two tables indexed by style number. Unsuitable input
 * mostly falls back to a plain value: an unknown style becomes solid and a number that is not
 * finite is written as 0. StrToFloat and NewTempDrawFileName instead report failure, with false
 * and an empty string. Real numbers are converted with to_chars and from_chars, which ignore the
 * locale.
 */
#include "sketch/KRCommon.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryFile>

#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <cmath>
#include <limits>

namespace orv::sketch {

namespace {

// A name's position is its style number, so the order must stay that of TBrushStyle; the pen names
// below follow TPenStyle in the same way.
constexpr std::array<const char *, 8> kBrushNames = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                                     "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
constexpr std::array<const char *, 7> kPenNames = {"psSolid",      "psDash",  "psDot",        "psDashDot",
                                                   "psDashDotDot", "psClear", "psInsideFrame"};

// Pixels beyond this are not handed to the painter.
constexpr double kPixelLimit = 1 << 24;

} // namespace

// A number outside the table gives an empty name, which NameToBrushStyle reads back as bsSolid.
QString BrushStyleToName(int style)
{
    return style >= 0 && style < int(kBrushNames.size()) ? QLatin1String(kBrushNames[size_t(style)]) : QString();
}

quint8 NameToBrushStyle(const QString &name)
{
    for (size_t i = 0; i < kBrushNames.size(); ++i)
        if (name == QLatin1String(kBrushNames[i]))
            return quint8(i);
    return bsSolid;
}

QString PenStyleToName(int style)
{
    return style >= 0 && style < int(kPenNames.size()) ? QLatin1String(kPenNames[size_t(style)]) : QString();
}

quint8 NameToPenStyle(const QString &name)
{
    const QString upper = name.toUpper();
    for (size_t i = 0; i < kPenNames.size(); ++i)
        if (upper == QString::fromLatin1(kPenNames[i]).toUpper())
            return quint8(i);
    return psSolid;
}

int RoundHalfUp(double v)
{
    if (std::isnan(v))
        return 0;
    const double t = std::trunc(v + 0.5);
    // The limits are compared as doubles before the cast, because converting a double outside the
    // range of int is undefined. Infinities end here too.
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(t);
}

bool PixelInRange(double v)
{
    return std::isfinite(v) && std::fabs(v) < kPixelLimit;
}

QString FeetInchesText(double inches)
{
    if (!std::isfinite(inches))
        inches = 0;
    double feet = std::trunc(inches / 12);
    int rest = RoundHalfUp(inches - 12 * feet);
    // For 119.6 inches, feet is 9 and the remainder 11.6 rounds to 12; the carry makes it 10 feet
    // 0 instead of 9 feet 12.
    if (rest >= 12) {
        feet += 1;
        rest -= 12;
    }
    return QString::number(qint64(feet)) + QLatin1String("' ") + QStringLiteral("%1").arg(rest, 2) + QLatin1Char('"');
}

QColor ColorToQColor(TColor color)
{
    // The unsigned copy lets the top bit be tested and the bytes be shifted without the sign
    // getting in the way.
    const quint32 v = quint32(color);
    if (v & 0x80000000u) {
        // The system colours the drawings use, in a fixed light scheme.
        switch (v & 0xFF) {
        case 5: return Qt::white;                   // window
        case 15: return QColor(240, 240, 240);      // button face
        case 16: return QColor(160, 160, 160);      // button shadow
        case 13: return QColor(0, 120, 215);        // highlight
        case 14: return Qt::white;                  // highlight text
        case 1: return QColor(0, 128, 128);         // desktop
        default: return Qt::black;                  // window text and the rest
        }
    }
    // Red is the lowest byte: 0xFF0000 gives red 0, green 0, blue 255.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The alpha value is dropped. The result fits in 24 bits, so it cannot be mistaken for a system
// colour.
TColor QColorToColor(const QColor &color)
{
    return TColor(quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16));
}

Qt::PenStyle ToQtPenStyle(int style)
{
    switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    // psInsideFrame has no case of its own and is drawn solid, as is an unknown number.
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle ToQtBrushStyle(int style)
{
    switch (style) {
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

QString NewTempDrawFileName()
{
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("KVWXXXXXX.tmp")));
    // Otherwise the file would be deleted when this object goes out of scope; removing it is left
    // to the caller.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

QString FloatToStr(double v)
{
    if (!std::isfinite(v))
        v = 0;
    char buf[64];
    // Fifteen digits hide binary noise, so 0.1 + 0.2 gives "0.3". The longest result has about 22
    // characters, well within the buffer.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    std::string_view text(buf, size_t(r.ptr - buf));
    const size_t e = text.find('e');
    if (e == std::string_view::npos)
        return QString::fromLatin1(text.data(), qsizetype(text.size()));
    // "1.5e+15" -> "1.5E15", "1e-05" -> "1E-5".
    std::string out(text.substr(0, e));
    out += 'E';
    std::string_view exponent = text.substr(e + 1);
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
        if (exponent.front() == '-')
            out += '-';
        exponent.remove_prefix(1);
    }
    // The last digit stays even when it is a zero.
    while (exponent.size() > 1 && exponent.front() == '0')
        exponent.remove_prefix(1);
    out += exponent;
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

bool StrToFloat(QStringView text, double &out)
{
    const QStringView t = text.trimmed();
    // The length limit also keeps the loop within buf, as each character adds at most one byte.
    if (t.isEmpty() || t.size() > 64)
        return false;
    // Only plain decimal numbers with "." or "," as decimal point: no "inf", "nan" or
    // hexadecimal forms.
    char buf[66];
    qsizetype n = 0;
    int points = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        // A comma is a decimal point and never a thousands separator: "1,234" reads as 1.234, and
        // "1,234.5" is refused for having two points.
        if (c == ',' || c == '.') {
            ++points;
            buf[n++] = '.';
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E') {
            buf[n++] = char(c);
        } else {
            return false;
        }
    }
    if (points > 1)
        return false;
    // from_chars does not accept a leading plus sign.
    const char *first = buf;
    if (*first == '+')
        ++first;
    double v = 0;
    const auto r = std::from_chars(first, buf + n, v, std::chars_format::general);
    // The whole text must have been used: "5-3" stops after the 5 and is refused. On failure out
    // keeps its old value.
    if (r.ec != std::errc() || r.ptr != buf + n || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace orv::sketch
