/*
 * Turns sketch objects held in inches into pixels on a painter and answers whether a point or a
 * box touches them. Paint and OffPaint set DrawOffset and call the kind's own Draw, which scales
 * RealPts, draws, and stores the covered outline in RegPts. Hit reads that outline, so it depends
 * on an earlier Draw at the same scale. DrawOffset is added only to what is painted and to Region,
 * not to RegPts. Drawing also fills in the derived entries of RealPts, so it changes the object.
 */
#include "sketch/KRDrawObjects.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <numbers>

namespace orv::sketch {

namespace {

// A painter's font is never made larger than this many pixels, however large a stored size is.
constexpr int kMaxFontPixels = 4096;

// Sine and cosine of whole degrees, exact on the axes.
void SinCosDeg(double degrees, double &s, double &c)
{
    // fmod keeps the sign of its first argument, so a negative angle needs a full turn added
    // before the axis tests: -90 becomes 270.
    const double m = std::fmod(degrees, 360.0);
    const double r = m < 0 ? m + 360 : m;
    if (r == 0) { s = 0; c = 1; return; }
    if (r == 90) { s = 1; c = 0; return; }
    if (r == 180) { s = 0; c = -1; return; }
    if (r == 270) { s = -1; c = 0; return; }
    const double a = degrees * std::numbers::pi / 180;
    s = std::sin(a);
    c = std::cos(a);
}

// Gives 0 for NaN, infinities and magnitudes from 2e9 up, because converting a double that does
// not fit an int is undefined.
int Trunc(double v)
{
    return std::isfinite(v) && std::fabs(v) < 2e9 ? int(std::trunc(v)) : 0;
}

} // namespace

QFont TKRFont::toQFont(int points) const
{
    QFont f(Name);
    // A point is 1/72 inch and a pixel here 1/96, so 12 points give 16 pixels. Sizes above 3072
    // points all end at the pixel cap.
    const double pixels = std::max(1, points) * 96.0 / 72.0;
    f.setPixelSize(std::clamp(RoundHalfUp(pixels), 1, kMaxFontPixels));
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStrikeOut(StrikeOut);
    return f;
}

// A size of 8 at scale 1.5 gives 12 points; a tiny scale still gives 1, so the font size stays
// valid.
int ScaledFontPoints(int size, double drawScale)
{
    const double v = double(size) * drawScale;
    return std::clamp(RoundHalfUp(v), 1, kMaxFontPixels);
}

TKRDrawObject::~TKRDrawObject() = default;

// The object starts with Visible false and its geometry at zero, so the caller must set both
// before a figure appears.
std::unique_ptr<TKRDrawObject> TKRDrawObject::Create(int objType)
{
    std::unique_ptr<TKRDrawObject> o;
    switch (objType) {
    case otRect: o = std::make_unique<TKRDrawRectObject>(); break;
    case otText: o = std::make_unique<TKRDrawTextObject>(); break;
    case otLine: o = std::make_unique<TKRDrawDimLineObject>(); break;
    case otEllipse: o = std::make_unique<TKRDrawEllipseObject>(); break;
    default: return nullptr;
    }
    o->ObjType = objType;
    return o;
}

void TKRDrawObject::Draw(QPainter &, double) {}

// Holds one entry per object. The returned reference points into that entry, and a later call with
// another text, size or font overwrites it, so finish with one layout before asking for the next.
const TKRDrawObject::TextLayout &TKRDrawObject::Layout(const QString &text, int points) const
{
    TextLayout &l = m_layout;
    if (l.valid && l.points == points && l.text == text && l.font == Font)
        return l;
    l.font = Font;
    l.points = points;
    l.text = text;
    l.qfont = Font.toQFont(points);
    const QFontMetrics fm(l.qfont);
    l.width = fm.horizontalAdvance(text);
    l.height = fm.height();
    l.staticText.setText(text);
    // Plain text is forced so that a label containing something like markup is shown as typed.
    l.staticText.setTextFormat(Qt::PlainText);
    l.staticText.prepare(QTransform(), l.qfont);
    l.valid = true;
    return l;
}

void TKRDrawObject::DrawLayout(QPainter &canvas, const QPoint &topLeft, double degrees, const TextLayout &layout,
                               const QColor &background) const
{
    // Moving the origin to the corner before turning makes that corner the pivot. QPainter turns
    // clockwise for positive angles, hence the minus sign. The box is filled in the turned
    // coordinates, so it tilts with the text.
    canvas.save();
    canvas.translate(topLeft);
    if (degrees != 0)
        canvas.rotate(-degrees);
    if (background.isValid())
        canvas.fillRect(QRect(0, 0, layout.width, layout.height), background);
    canvas.setFont(layout.qfont);
    canvas.setPen(ColorToQColor(Font.Color));
    canvas.drawStaticText(QPointF(0, 0), layout.staticText);
    canvas.restore();
}

// The pixel is written even when the result is false, so callers can still fill RegPts for an
// object they will not draw.
bool TKRDrawObject::ScreenPoint(const QPointF &real, double drawScale, QPoint &out)
{
    const double x = real.x() * drawScale;
    const double y = real.y() * drawScale;
    out = QPoint(RoundHalfUp(x), RoundHalfUp(y));
    return PixelInRange(x) && PixelInRange(y);
}

// Takes the point in inches. An object that has not been drawn yet has four equal points in
// RegPts, which enclose nothing.
bool TKRDrawObject::Hit(double drawScale, double x, double y) const
{
    const QPolygon poly(QList<QPoint>(RegPts.begin(), RegPts.end()));
    const QRegion region(poly, Qt::WindingFill);
    return region.contains(QPoint(RoundHalfUp(x * drawScale), RoundHalfUp(y * drawScale)));
}

// Sets only the two defining points; the other two are worked out in Draw. For a text, Draw also
// replaces the second point with a corner of the measured text.
void TKRDrawObject::SetPoints(double x1, double y1, double x2, double y2)
{
    RealPts[0] = QPointF(x1, y1);
    RealPts[1] = QPointF(x2, y2);
}

// Tests the four corners of the box spanned by the first two points and stores the opposite corner
// in Anchor. The reach is under 5 pixels on each axis: for a box from (1,1) to (3,2) at scale 20,
// a press at (3.2,2) is 4 pixels off and sets Anchor to (1,1). If several corners are in reach the
// last one wins; without a hit Anchor keeps its value.
bool TKRDrawObject::HandleHit(double drawScale, double x, double y)
{
    const double x1 = RealPts[0].x(), y1 = RealPts[0].y(), x2 = RealPts[1].x(), y2 = RealPts[1].y();
    const QPointF corners[4] = {{x1, y1}, {x2, y2}, {x1, y2}, {x2, y1}};
    const QPointF anchors[4] = {{x2, y2}, {x1, y1}, {x2, y1}, {x1, y2}};
    bool hit = false;
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(corners[i].x() - x) * drawScale < 5 && std::fabs(corners[i].y() - y) * drawScale < 5) {
            Anchor = anchors[i];
            hit = true;
        }
    }
    return hit;
}

void TKRDrawObject::Paint(QPainter &canvas, double drawScale)
{
    DrawOffset = QPoint(0, 0);
    Draw(canvas, drawScale);
}

void TKRDrawObject::OffPaint(QPainter &canvas, int offsetX, int offsetY, double drawScale)
{
    // Clearing the selection keeps the handles out of the output, and it stays cleared afterwards.
    // RegPts are left at this call's scale, so hit testing at another scale needs a new Paint.
    Selected = false;
    DrawOffset = QPoint(offsetX, offsetY);
    Draw(canvas, drawScale);
    DrawOffset = QPoint(0, 0);
}

// The two box corners may come in any order. Both defining points must lie strictly inside; one on
// the border does not count.
bool TKRDrawObject::BndsHit(double, double x1, double y1, double x2, double y2) const
{
    const double left = std::min(x1, x2), right = std::max(x1, x2);
    const double top = std::min(y1, y2), bottom = std::max(y1, y2);
    auto inside = [&](const QPointF &p) { return p.x() > left && p.x() < right && p.y() > top && p.y() < bottom; };
    return inside(RealPts[0]) && inside(RealPts[1]);
}

void TKRDrawObject::DrawHandleAtPoint(QPainter &canvas, int x, int y, double)
{
    canvas.setBrush(QBrush(Qt::red, Qt::SolidPattern));
    canvas.setPen(QPen(Qt::red, 1, Qt::SolidLine));
    // This rectangle is 4 pixels wide, and the 1-pixel outline adds one more, so the handle covers
    // x-2 to x+2 and is centred on the point.
    canvas.drawRect(QRect(QPoint(x - 2, y - 2), QPoint(x + 1, y + 1)));
}

// Reads RegPts, so Draw must fill them first. It leaves the red pen and brush on the painter.
void TKRDrawObject::DrawHandles(QPainter &canvas, double drawScale, int count) const
{
    for (int i = 0; i < count; ++i)
        DrawHandleAtPoint(canvas, RegPts[size_t(i)].x() + DrawOffset.x(), RegPts[size_t(i)].y() + DrawOffset.y(), drawScale);
}

void TKRDrawObject::ApplyPenAndBrush(QPainter &canvas) const
{
    QBrush brush;
    brush.setStyle(ToQtBrushStyle(BrushStyle));
    if (BrushStyle != bsClear)
        brush.setColor(ColorToQColor(BrushColor));
    canvas.setBrush(brush);
    int style = PenStyle;
    int width = 1;
    // Thick overrides the pen style, so even a clear pen comes out as a solid 3-pixel line in
    // PenColor.
    if (Thick) {
        width = 3;
        style = psSolid;
    }
    QPen pen(ToQtPenStyle(style));
    pen.setWidth(width);
    if (style != psClear)
        pen.setColor(ColorToQColor(PenColor));
    canvas.setPen(pen);
}

namespace {

// Shared by rectangles and ellipses. Hit uses the corner polygon for both, so an ellipse answers
// over its whole box.
void DrawBox(TKRDrawObject &o, QPainter &canvas, double drawScale, bool ellipse)
{
    o.RealPts[2] = QPointF(o.RealPts[0].x(), o.RealPts[1].y());
    o.RealPts[3] = QPointF(o.RealPts[1].x(), o.RealPts[0].y());
    QPoint p1, p2, p3, p4;
    const double s = drawScale;
    auto px = [&](const QPointF &r, QPoint &out) {
        const double x = r.x() * s, y = r.y() * s;
        out = QPoint(RoundHalfUp(x), RoundHalfUp(y));
        return PixelInRange(x) && PixelInRange(y);
    };
    // Every corner is converted, whichever is out of range.
    const bool in1 = px(o.RealPts[0], p1), in3 = px(o.RealPts[2], p3);
    const bool in2 = px(o.RealPts[1], p2), in4 = px(o.RealPts[3], p4);
    const bool ok = in1 && in3 && in2 && in4;
    // The order p1, p3, p2, p4 walks round the box; in index order the sides would cross.
    o.RegPts = {p1, p3, p2, p4};
    const int left = std::min(p1.x(), p2.x()), right = std::max(p1.x(), p2.x());
    const int top = std::min(p1.y(), p2.y()), bottom = std::max(p1.y(), p2.y());
    if (!ok) {
        o.Region = QRegion();
        return;
    }
    const QRect box = QRect(QPoint(left, top), QPoint(right, bottom)).translated(o.DrawOffset);
    o.Region = ellipse ? QRegion(box, QRegion::Ellipse) : QRegion(box);
    if (o.Visible) {
        // QRect built from two points includes both, while drawRect's outline adds a pixel to the
        // size. With left 10 and right 30 the figure is 20 wide, and its outline ends on 30 like
        // the region.
        const QRect figure(box.topLeft(), QSize(right - left, bottom - top));
        if (ellipse)
            canvas.drawEllipse(figure);
        else
            canvas.drawRect(figure);
    }
}

} // namespace

void TKRDrawRectObject::Draw(QPainter &canvas, double drawScale)
{
    ApplyPenAndBrush(canvas);
    DrawBox(*this, canvas, drawScale, false);
    if (Selected)
        DrawHandles(canvas, drawScale, 4);
}

void TKRDrawEllipseObject::Draw(QPainter &canvas, double drawScale)
{
    ApplyPenAndBrush(canvas);
    DrawBox(*this, canvas, drawScale, true);
    if (Selected)
        DrawHandles(canvas, drawScale, 4);
}

void TKRDrawTextObject::Draw(QPainter &canvas, double drawScale)
{
    if (!Visible)
        return;
    QPoint origin;
    const bool ok = ScreenPoint(RealPts[0], drawScale, origin);
    ApplyPenAndBrush(canvas);
    const TextLayout &layout = Layout(Text, ScaledFontPoints(Font.Size, drawScale));
    const int w = layout.width;
    const int h = layout.height;
    // With a solid brush the text stands on a box of the fill colour; otherwise it is transparent.
    if (ok)
        DrawLayout(canvas, origin + DrawOffset, Angle, layout, BrushStyle == bsSolid ? ColorToQColor(BrushColor) : QColor());
    // Converts the measured size back to inches and finds the other corners: b runs along the
    // text, d down its height. A 40 by 16 pixel text at (1,3), scale 20 and angle 90 gets (1,1),
    // (1.8,1) and (1.8,3). Between 181 and 270 degrees the corners are listed the other way round.
    // Outside 0 to 360 the earlier corners stay.
    if (Angle >= 0 && Angle <= 360 && drawScale > 0) {
        const double W = w / drawScale, H = h / drawScale;
        double s, c;
        SinCosDeg(Angle, s, c);
        const QPointF b(c, -s), d(s, c);
        const QPointF p1 = RealPts[0];
        if (Angle >= 181 && Angle <= 270) {
            RealPts[1] = p1 + H * d;
            RealPts[2] = p1 + W * b + H * d;
            RealPts[3] = p1 + W * b;
        } else {
            RealPts[1] = p1 + W * b;
            RealPts[2] = p1 + W * b + H * d;
            RealPts[3] = p1 + H * d;
        }
    }
    for (size_t i = 0; i < 4; ++i)
        ScreenPoint(RealPts[i], drawScale, RegPts[i]);
    if (Selected)
        DrawHandles(canvas, drawScale, 4);
}

// A text's box follows from its content and font, so the handles it shows cannot be grabbed and
// Anchor is left alone.
bool TKRDrawTextObject::HandleHit(double, double, double)
{
    return false;
}

QString TKRDrawDimLineObject::LabelText() const
{
    if (LineMode == 0)
        return QString();
    // Modes 3 and 4 show Text even when it is empty; the other labelled modes fall back to the
    // measured length in inches.
    if (LineMode == 3 || LineMode == 4 || !Text.isEmpty())
        return Text;
    const QPointF d = RealPts[1] - RealPts[0];
    return FeetInchesText(std::hypot(d.x(), d.y()));
}

void TKRDrawDimLineObject::Draw(QPainter &canvas, double drawScale)
{
    if (!Visible)
        return;
    // G is a gap of 10 inches in pixels between the line and its label; O is the user's extra
    // shift, whose sign picks the side.
    const int G = Trunc(10 * drawScale);
    int O = RoundHalfUp(TextLocation * drawScale);
    QPoint e1, e2;
    // Both ends are converted, whichever is out of range.
    const bool in1 = ScreenPoint(RealPts[0], drawScale, e1), in2 = ScreenPoint(RealPts[1], drawScale, e2);
    const bool ok = in1 && in2;
    const QString label = LabelText();

    ApplyPenAndBrush(canvas);
    int tw = 0, th = 0;
    const TextLayout *layout = nullptr;
    if (LineMode == 0) {
        // A plain line has no label, so the offsets below only give it a band to click in: at
        // scale 2 it reaches 22 pixels to either side. The 2 keeps the band open when G truncates
        // to 0.
        O = 2;
    } else {
        layout = &Layout(label, ScaledFontPoints(Font.Size, drawScale));
        tw = layout->width;
        th = layout->height;
    }

    const int x1 = e1.x(), y1 = e1.y(), x2 = e2.x(), y2 = e2.y();
    double Q = 0;
    bool positive = false;
    const bool zeroLength = x1 == x2 && y1 == y2;
    if (zeroLength) {
        Q = 0;
    } else if (y1 == y2) {
        Q = 0;
        positive = x1 < x2 ? O > 0 : O >= 0;
    } else if (x1 == x2) {
        Q = 90;
        positive = y1 > y2 ? O > 0 : O >= 0;
    } else {
        // Equal x values were handled above, so the division is never by zero. Q is the line's
        // slope in whole degrees, the same whichever end comes first.
        const double theta = std::trunc(std::atan(std::fabs(double(y2 - y1)) / std::fabs(double(x2 - x1))) * 180 / std::numbers::pi);
        if (x2 > x1 && y2 < y1) {
            Q = theta;
            positive = O > 0;
        } else if (x2 < x1 && y2 < y1) {
            Q = 180 - theta;
            positive = O > 0;
        } else if (x2 < x1 && y2 > y1) {
            Q = theta;
            positive = O >= 0;
        } else {
            Q = 180 - theta;
            positive = O >= 0;
        }
    }

    double ns, nc;
    SinCosDeg(Q, ns, nc);
    // The normal to the line on a canvas whose y grows downward: for a horizontal line it points
    // down.
    const QPointF n(ns, nc);
    QPoint nearOff, farOff, midOff;
    if (!zeroLength) {
        // Either way the distance is G plus the size of O. At scale 2 with TextLocation 5 or -5 it
        // is 30 pixels, below a horizontal line for 5 and above it for -5. When O is 0 the label
        // goes to the left as seen going from the first end to the second.
        const int base = positive ? O + G : G - O;
        const int sign = positive ? 1 : -1;
        auto along = [&](int distance) {
            return QPoint(sign * Trunc(n.x() * distance), sign * Trunc(n.y() * distance));
        };
        nearOff = along(base);
        farOff = along(base + th);
        midOff = along(base + th / 2);
    }
    QPoint mid(x1 + (x2 >= x1 ? 1 : -1) * (std::abs(x2 - x1) / 2), y1 + (y2 >= y1 ? 1 : -1) * (std::abs(y2 - y1) / 2));
    const QPoint centre = mid + midOff;

    if (LineMode == 0)
        RegPts = {e1 - farOff, e1 + farOff, e2 + farOff, e2 - farOff};
    else
        RegPts = {e1, e1 + farOff, e2 + farOff, e2};
    if (!ok)
        return; // an end too far out to be drawn: the line is left out, drawing goes on

    const QPoint off = DrawOffset;
    if (LineMode != 0) {
        canvas.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
        canvas.drawLine(e1 + nearOff + off, e1 + farOff + off);
        canvas.drawLine(e2 + nearOff + off, e2 + farOff + off);
        // This dotted line runs through the middle of the label, so the label with its white box
        // has to be drawn after it.
        canvas.drawLine(e1 + midOff + off, e2 + midOff + off);
    }
    // Needed again because the dotted lines replaced the object's pen.
    ApplyPenAndBrush(canvas);
    canvas.drawLine(e1 + off, e2 + off);

    if (LineMode != 0) {
        // Modes 2 and 4 turn the label upside down about its centre.
        const double q = (LineMode == 2 || LineMode == 4) ? Q + 180 : Q;
        double qs, qc;
        SinCosDeg(q, qs, qc);
        // DrawLayout turns around the top-left corner, so the corner is worked back from the
        // centre by half the width and half the height along the turned axes. At 90 degrees a 40
        // by 12 label starts 6 pixels left of the centre and 20 below it.
        const QPoint topLeft(centre.x() - Trunc(qc * tw / 2.0) - Trunc(qs * th / 2.0),
                             centre.y() + Trunc(qs * tw / 2.0) - Trunc(qc * th / 2.0));
        DrawLayout(canvas, topLeft + off, q, *layout, Qt::white);
    }

    if (Selected) {
        // For a plain line RegPts are the corners of the click band, so the handles go on the two
        // ends instead.
        if (LineMode == 0) {
            DrawHandleAtPoint(canvas, e1.x() + off.x(), e1.y() + off.y(), drawScale);
            DrawHandleAtPoint(canvas, e2.x() + off.x(), e2.y() + off.y(), drawScale);
        } else {
            DrawHandles(canvas, drawScale, 4);
        }
    }
}

} // namespace orv::sketch
