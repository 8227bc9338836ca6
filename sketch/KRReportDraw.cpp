/*
 * Draws the objects of a sketch on a report page. StretchDrawToReport saves the report's settings,
 * has FitSquare work out one scale and origin from the canvas or from the extent of the objects,
 * then draws the objects in list order with their points mapped through TMapping. Dimension lines
 * go on to DrawDimension, which adds the extension lines and the label. Mapped points are relative
 * to the square, so left and top are added in each call to the report. Measuring and drawing share
 * the Eligible test and must keep doing so, or objects could land outside the square.
 */
#include "sketch/KRReportDraw.h"

#include "sketch/KRDraw.h"

#include "platform/report/ReportCanvas.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace orv::sketch {

using orv::report::ReportCanvas;

namespace {

constexpr double kStretchMargin = 25; // drawing inches around the content
constexpr double kDimensionGap = 10;  // drawing inches between a dimension line and its extension lines

// Cuts towards zero. The clamp keeps the value inside the int range, where the conversion is
// defined; NaN and infinity give 0.
int Trunc(double v)
{
    return std::isfinite(v) ? int(std::clamp(v, -2e9, 2e9)) : 0;
}

bool Eligible(const TKRDrawObject &o)
{
    return std::all_of(o.RealPts.begin(), o.RealPts.end(), [](const QPointF &p) { return p.x() >= 0 && p.y() >= 0; });
}

bool IsDimensionLine(const TKRDrawObject &o)
{
    return o.ObjType == otLine && o.LineMode >= 1;
}

// The object font's size as points: the character height the screen shows, in drawing
// inches at one pixel per inch.
double FontPoints(const TKRDrawObject &o)
{
    return o.Font.Size;
}

// The cast relies on both enumerations having the same order up to psClear; a higher number prints
// solid.
orv::report::PenStyle ReportPenStyle(quint8 style)
{
    return style <= psClear ? orv::report::PenStyle(style) : orv::report::PenStyle::Solid;
}

orv::report::BrushStyle ReportBrushStyle(quint8 style)
{
    return style <= bsDiagCross ? orv::report::BrushStyle(style) : orv::report::BrushStyle::Solid;
}

// (left, top) is the square's corner on the page, (ox, oy) the drawing point that falls on it, and
// k the page inches per drawing inch. Map leaves out left and top. Example: a 1200 inch canvas in
// a 6 inch square has k = 0.005, so (600, 300) maps to (3, 1.5).
struct TMapping {
    double left = 0, top = 0, ox = 0, oy = 0, k = 0;
    QPointF Map(const QPointF &p) const { return {(p.x() - ox) * k, (p.y() - oy) * k}; }
};

TMapping FitSquare(const TKRObjectList &objects, int virtualSize, bool stretch, double left, double top, double side)
{
    TMapping m;
    m.left = left;
    m.top = top;
    double d = virtualSize;
    if (stretch) {
        // The extremes start crossed over. If no object is eligible, a canvas of 1200 gives d =
        // -1200 + 50 = -1150, so k becomes 0 and the caller draws nothing.
        double maxX = 0, maxY = 0, minX = virtualSize, minY = virtualSize;
        for (const auto &obj : objects) {
            const TKRDrawObject &o = *obj;
            if (!Eligible(o))
                continue;
            const QPointF &p1 = o.RealPts[0], &p2 = o.RealPts[1], &p3 = o.RealPts[2], &p4 = o.RealPts[3];
            if (IsDimensionLine(o)) {
                // Room for the label and extension lines on either side: a TextLocation of 12 or
                // -12 with font size 14 needs 12 + 10 + 14 = 36 drawing inches.
                const double mg = std::abs(o.TextLocation) + kDimensionGap + FontPoints(o);
                maxX = std::max({maxX, p1.x() + mg, p2.x() + mg});
                maxY = std::max({maxY, p1.y() + mg, p2.y() + mg});
                minX = std::min({minX, p1.x() - mg, p2.x() - mg});
                minY = std::min({minY, p1.y() - mg, p2.y() - mg});
            } else {
                // An unused point at 0 cannot raise a maximum, so all four points count here,
                // while the minimum takes the third and fourth only through the test below.
                maxX = std::max({maxX, p1.x(), p2.x(), p3.x(), p4.x()});
                maxY = std::max({maxY, p1.y(), p2.y(), p3.y(), p4.y()});
                minX = std::min({minX, p1.x(), p2.x()});
                minY = std::min({minY, p1.y(), p2.y()});
            }
            // Points an object does not use hold 0 and must not pull the minimum to the edge.
            for (const QPointF *p : {&p3, &p4}) {
                if (p->x() > 0)
                    minX = std::min(minX, p->x());
                if (p->y() > 0)
                    minY = std::min(minY, p->y());
            }
        }
        // The longer side sets the scale for both directions, so shapes are not distorted.
        // Example: objects from (100, 200) to (400, 300) give the origin (75, 175) and d = 300 +
        // 50 = 350; in a 7 inch square k is 0.02.
        m.ox = minX - kStretchMargin;
        m.oy = minY - kStretchMargin;
        d = std::max(maxX - minX, maxY - minY) + 2 * kStretchMargin;
    }
    m.k = d > 0 ? side / d : 0;
    return m;
}

// p1 and p2 are mapped points, without left and top. The object's font must already be set,
// because textWidth measures the label with it. The line's direction picks a case with a rotation
// R, the middle Q and a normal n; the label and the extension lines are then placed along n.
void DrawDimension(ReportCanvas &report, const TKRDrawObject &o, const TMapping &map, const QPointF &p1,
                   const QPointF &p2)
{
    const QString label = ReportDimensionLabel(o);
    const double K = map.k;
    const double dx = std::abs(o.RealPts[0].x() - o.RealPts[1].x());
    const double dy = std::abs(o.RealPts[0].y() - o.RealPts[1].y());
    const double off = o.TextLocation * K;
    const double gap = kDimensionGap * K;
    const double th = FontPoints(o) * K;
    const double tw = report.textWidth(label);
    const double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();
    const double A = dx > 0 ? qRadiansToDegrees(std::atan(dy / dx)) : 90;

    // Cases by direction from p1 to p2: 1 no length, 2 right, 3 up, 4 left, 5 down, 6 up right, 7
    // up left, 8 down left, 9 down right. zeroPositive makes a TextLocation of 0 put the label on
    // the left-hand side when going from p1 to p2, so a room drawn clockwise has its labels
    // outside.
    int kase = 1;
    int R = 0;
    QPointF Q = p1;
    bool zeroPositive = false;
    if (x1 == x2 && y1 == y2) {
        kase = 1;
    } else if (y1 == y2 && x2 > x1) {
        kase = 2, Q = {x1 + dx / 2 * K, y1};
    } else if (x1 == x2 && y1 > y2) {
        kase = 3, R = 90, Q = {x1, y1 - dy / 2 * K};
    } else if (y1 == y2) {
        kase = 4, Q = {x1 - dx / 2 * K, y1}, zeroPositive = true;
    } else if (x1 == x2) {
        kase = 5, R = 90, Q = {x1, y1 + dy / 2 * K}, zeroPositive = true;
    } else if (y1 > y2 && x2 > x1) {
        kase = 6, R = Trunc(A), Q = {x1 + dx / 2 * K, y1 - dy / 2 * K};
    } else if (y1 > y2) {
        kase = 7, R = Trunc(180 - A), Q = {x1 - dx / 2 * K, y1 - dy / 2 * K};
    } else if (x2 < x1) {
        kase = 8, R = Trunc(A), Q = {x1 - dx / 2 * K, y1 + dy / 2 * K}, zeroPositive = true;
    } else {
        kase = 9, R = Trunc(180 - A), Q = {x1 + dx / 2 * K, y1 + dy / 2 * K}, zeroPositive = true;
    }
    report.setFontRotation(R);

    QPointF n(0, 0);
    if (kase == 2 || kase == 4)
        n = {0, 1};
    else if (kase == 3 || kase == 5)
        n = {1, 0};
    else if (kase >= 6)
        n = {std::cos(qDegreesToRadians(90.0 - R)), std::sin(qDegreesToRadians(90.0 - R))};

    // offP is where the extension lines start, m the centre of the label half a text height
    // further out. With off 0.12, gap 0.1 and th 0.14, offP is 0.22, m is 0.29 and the extension
    // lines end at 0.36.
    double offP = 0, s = 0, m = 0;
    if (kase != 1) {
        if (off > 0 || (off == 0 && zeroPositive))
            offP = off + gap, s = 1;
        else
            offP = off - gap, s = -1;
        m = offP + s * th / 2;
    }
    const QPointF centre = Q + n * m;
    const double lx = centre.x(), ly = centre.y();

    if (o.LineMode == 2 || o.LineMode == 4)
        report.setFontRotation(R + 180);
    const double Rp = qDegreesToRadians(double(report.font().rotation));
    const double c = std::cos(Rp), sn = std::sin(Rp);

    // This pen replaces the object's own, which is why the line itself is drawn before this
    // function is called.
    report.setPen(Qt::black, 1, orv::report::PenStyle::Dot);
    auto line = [&](const QPointF &a, const QPointF &b) {
        report.drawLine(map.left + a.x(), map.top + a.y(), map.left + b.x(), map.top + b.y());
    };
    const double extEnd = kase == 1 ? 0 : offP + s * th;
    line(p1 + n * offP, p1 + n * extEnd);
    line(p2 + n * offP, p2 + n * extEnd);

    const QPointF q1 = p1 + n * m, q2 = p2 + n * m;
    // For a label at rotation R, a level or upright dimension line is drawn in two parts that stop
    // at the label's edges. The signs differ between the cases because p1 lies on the other side.
    switch (kase) {
    case 2:
        line(q1, {lx - c * tw / 2, q1.y()});
        line(q2, {lx + c * tw / 2, q2.y()});
        break;
    case 4:
        line(q1, {lx + c * tw / 2, q1.y()});
        line(q2, {lx - c * tw / 2, q2.y()});
        break;
    case 3:
        line(q1, {q1.x(), ly + sn * tw / 2});
        line(q2, {q2.x(), ly - sn * tw / 2});
        break;
    case 5:
        line(q1, {q1.x(), ly - sn * tw / 2});
        line(q2, {q2.x(), ly + sn * tw / 2});
        break;
    case 1:
        break;
    default:
        line(q1, q2);
        break;
    }

    // The label stands centred on (lx, ly) along its turned base line, on a white box that
    // covers a slanted dimension line running through it.
    report.setTextBackground(true, Qt::white);
    // The print position is half the width back along the text and half the height below the
    // centre: (lx - tw/2, ly + th/2) at rotation 0, (lx + th/2, ly + tw/2) at 90.
    report.printXY(map.left + lx - c * tw / 2 + sn * th / 2, map.top + ly + sn * tw / 2 + c * th / 2, label);
}

} // namespace

QString ReportDimensionLabel(const TKRDrawObject &line)
{
    // Modes 3 and 4 return their text even when it is empty; the other modes fall back to the
    // measured length.
    if (line.LineMode == 3 || line.LineMode == 4 || !line.Text.isEmpty())
        return line.Text;
    const double dx = std::abs(line.RealPts[0].x() - line.RealPts[1].x());
    const double dy = std::abs(line.RealPts[0].y() - line.RealPts[1].y());
    // Rounded before it is split, so that 11.7 inches become 1' 0" and not 0' 12". With dx 90 and
    // dy 120 the length is 150, which gives 12' 6".
    const int L = Trunc(std::sqrt(dx * dx + dy * dy) + 0.5);
    return QStringLiteral("%1' %2\"").arg(L / 12).arg(L % 12);
}

void StretchDrawToReport(const TKRDraw &drawing, ReportCanvas &report, double left, double top, double width,
                         double height)
{
    StretchDrawToReport(drawing.Objects(), drawing.DrawSurfaceVirtualSize(), drawing.StretchPrinting(), report, left,
                        top, width, height);
}

void StretchDrawToReport(const TKRObjectList &objects, int virtualSize, bool stretchPrinting, ReportCanvas &report,
                         double left, double top, double width, double height)
{
    // The loop changes all of these settings, and the page goes on with them afterwards. They are
    // put back at the end, also when nothing was drawn; pushFont needs its popFont there.
    const QColor penColor = report.penColor();
    const double penWidth = report.penWidth();
    const auto penStyle = report.penStyle();
    const QColor brushColor = report.brushColor();
    const auto brushStyle = report.brushStyle();
    const bool opaque = report.textBackgroundOpaque();
    report.pushFont();
    report.setTextBackground(false, Qt::white);

    const TMapping map = FitSquare(objects, virtualSize, stretchPrinting, left, top, std::min(width, height));
    if (map.k > 0) {
        for (const auto &obj : objects) {
            const TKRDrawObject &o = *obj;
            if (!Eligible(o))
                continue;
            const QColor pen = ColorToQColor(o.PenColor);
            report.setPen(pen, 1, ReportPenStyle(o.PenStyle));
            if (o.Thick)
                report.setPen(pen, 10, ReportPenStyle(o.PenStyle));
            report.setBrush(ColorToQColor(o.BrushColor), ReportBrushStyle(o.BrushStyle));
            report.setFontColor(ColorToQColor(o.Font.Color));
            report.setFontName(o.Font.Name);
            // A font cannot be smaller than one point; anything smaller prints at one.
            report.setFontSize(std::max(1, Trunc(FontPoints(o) * 72 * map.k + 0.5)));

            const QPointF p1 = map.Map(o.RealPts[0]), p2 = map.Map(o.RealPts[1]);
            switch (o.ObjType) {
            case otRect:
            case otEllipse:
                report.setTextBackground(false, Qt::white);
                if (o.ObjType == otRect)
                    report.drawRect(left + p1.x(), top + p1.y(), left + p2.x(), top + p2.y());
                else
                    report.drawEllipse(left + p1.x(), top + p1.y(), left + p2.x(), top + p2.y());
                break;
            case otText: {
                report.setTextBackground(o.BrushStyle != bsClear, Qt::white);
                report.setFontRotation(o.Angle);
                const int R = report.font().rotation;
                // The rotation is read back from the report, so the choice of corner follows the
                // value in effect there.
                const QPointF at = map.Map(R > 180 && R <= 270 ? o.RealPts[1] : o.RealPts[3]);
                report.printXY(left + at.x(), top + at.y(), o.Text);
                break;
            }
            case otLine:
                report.moveTo(left + p1.x(), top + p1.y());
                report.lineTo(left + p2.x(), top + p2.y());
                if (o.LineMode >= 1)
                    DrawDimension(report, o, map, p1, p2);
                break;
            default:
                break;
            }
        }
    }

    report.popFont();
    report.setTextBackground(opaque, Qt::white);
    report.setPen(penColor, penWidth, penStyle);
    report.setBrush(brushColor, brushStyle);
}

} // namespace orv::sketch
