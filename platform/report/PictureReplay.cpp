/*
 * Draws a recorded picture by walking its command list once, in order, and issuing the matching
 * canvas call for each command. Coordinates are scaled and shifted into the target rectangle on
 * the way. Font, pen and brush commands change the canvas itself, and later commands draw with
 * what they find there, so helpers that borrow the pen or brush must put it back. The caller's own
 * state is saved around the whole replay.
 */
#include "platform/report/PictureReplay.h"

#include "platform/report/Picture.h"
#include "platform/report/ReportCanvas.h"

#include <cmath>

namespace orv::report {

namespace {

// A box this many device pixels high or wide, or less, is a rule.
constexpr double kRulePixels = 10;

// Takes a copy of the canvas state on construction and puts it back on destruction, so the state
// also returns when a drawing call throws. A state that the replay starts to change must be added
// to the constructor, the destructor and the members.
struct SavedState {
    explicit SavedState(ReportCanvas &r)
        : report(r), font(r.font()), penColor(r.penColor()), penWidth(r.penWidth()), penStyle(r.penStyle()),
          brushColor(r.brushColor()), brushStyle(r.brushStyle()), opaque(r.textBackgroundOpaque()),
          background(r.textBackgroundColor()), align(r.textAlign())
    {
        report.pushPos();
    }
    ~SavedState()
    {
        report.popPos();
        report.setFont(font);
        report.setPen(penColor, penWidth, penStyle);
        report.setBrush(brushColor, brushStyle);
        report.setTextBackground(opaque, background);
        report.setTextAlign(align);
    }
    ReportCanvas &report;
    ReportFont font;
    QColor penColor;
    double penWidth;
    PenStyle penStyle;
    QColor brushColor;
    BrushStyle brushStyle;
    bool opaque;
    QColor background;
    TextAlign align;
};

class Replay {
public:
    // Divides by the picture's size, so neither side may be zero; playPictureOnReport checks that.
    // A 4 x 2 inch picture in a 6 x 4 inch rectangle at (2, 1) gets sx = 1.5 and sy = 2, and its
    // point (2, 1) lands at (2 * 1.5 + 2, 1 * 2 + 1) = (5, 3).
    Replay(ReportCanvas &report, const Picture &picture, const QRectF &rect) : r(report), pic(picture)
    {
        const QSizeF size = picture.size();
        sx = rect.width() / size.width();
        sy = rect.height() / size.height();
        dx = rect.left();
        dy = rect.top();
    }

    void run()
    {
        // A picture need not record the state it starts with, so the replay sets it here;
        // otherwise the caller's pen or font would show in the picture.
        ReportFont start;
        r.setFont(start);
        r.setBrush(Qt::white, BrushStyle::Solid);
        r.setPen(Qt::black, 1, PenStyle::Solid);
        r.setTextBackground(false, Qt::white);
        r.setTextAlign(TextAlign::Baseline);
        const Drawing &d = pic.drawing();
        for (const Command &c : d.commands)
            command(c, d);
    }

private:
    double x(Coord v) const { return toInches(v) * sx + dx; }
    double y(Coord v) const { return toInches(v) * sy + dy; }
    // A pen has one width but the picture two scales, so the width follows their mean: 0.5 across
    // and 1.5 down leave it unchanged.
    double meanScale() const { return (std::abs(sx) + std::abs(sy)) / 2; }
    QPolygonF points(const Drawing &d, const Command &c) const
    {
        QPolygonF out;
        // The command holds the index of its first point and a count. A range that leaves the
        // point table gives an empty polygon instead of a partial one.
        const Coord first = c.v[0], count = c.v[1];
        if (first < 0 || count < 0 || size_t(first) + size_t(count) > d.points.size())
            return out;
        for (Coord i = first; i < first + count; ++i)
            out.append(QPointF(x(d.points[size_t(i)].x()), y(d.points[size_t(i)].y())));
        return out;
    }

    void command(const Command &c, const Drawing &d)
    {
        switch (c.op) {
        case Op::Font: {
            if (c.v[0] < 0 || size_t(c.v[0]) >= pic.fonts().size())
                return; // refers to nothing: ignored
            ReportFont f = pic.fonts()[size_t(c.v[0])];
            // Text follows the vertical scale only: 10 points at sy = 0.5 become 5, and an uneven
            // scale does not stretch the letters. The absolute value keeps the size positive in a
            // flipped rectangle.
            f.size *= std::abs(sy);
            f.color = QRgb(c.v[1]);
            r.setFont(f);
            return;
        }
        case Op::Pen:
            // The recorded width is a length like any coordinate, while the canvas takes pen
            // widths in device pixels.
            r.setPen(QColor::fromRgba(QRgb(c.v[0])), toInches(c.v[1]) * kDeviceResolution * meanScale(),
                     PenStyle(c.v[2]));
            return;
        case Op::Brush:
            r.setBrush(QColor::fromRgba(QRgb(c.v[0])), BrushStyle(c.v[1]));
            return;
        case Op::TextBackground:
            r.setTextBackground(c.v[0] != 0, QColor::fromRgba(QRgb(c.v[1])));
            return;
        case Op::Text:
            text(c, d);
            return;
        case Op::Line:
            r.drawLine(x(c.v[0]), y(c.v[1]), x(c.v[2]), y(c.v[3]));
            return;
        case Op::Rect:
            // Depends on the pen and brush that earlier commands left on the canvas: with no
            // outline and a solid brush the box is a bare fill and may become a rule.
            if (r.penStyle() == PenStyle::Clear && r.brushStyle() == BrushStyle::Solid)
                fill(c, r.brushColor());
            else
                r.drawRect(x(c.v[0]), y(c.v[1]), x(c.v[2]), y(c.v[3]));
            return;
        case Op::FillRect:
            fill(c, QColor::fromRgba(QRgb(c.v[4])));
            return;
        case Op::RoundRect:
            // The corner values are lengths, so they are scaled but not shifted.
            r.drawRoundRect(x(c.v[0]), y(c.v[1]), x(c.v[2]), y(c.v[3]), toInches(c.v[4]) * sx, toInches(c.v[5]) * sy);
            return;
        case Op::Ellipse:
            r.drawEllipse(x(c.v[0]), y(c.v[1]), x(c.v[2]), y(c.v[3]));
            return;
        case Op::Arc:
        case Op::Chord:
        case Op::Pie: {
            // Angles are recorded in sixteenths of a degree, so 1440 becomes 90. They are not
            // adjusted for an uneven scale.
            const double start = c.v[4] / 16.0, span = c.v[5] / 16.0;
            if (c.op == Op::Arc)
                r.drawArc(x(c.v[0]), y(c.v[1]), x(c.v[2]), y(c.v[3]), start, span);
            else if (c.op == Op::Chord)
                r.drawChord(x(c.v[0]), y(c.v[1]), x(c.v[2]), y(c.v[3]), start, span);
            else
                r.drawPie(x(c.v[0]), y(c.v[1]), x(c.v[2]), y(c.v[3]), start, span);
            return;
        }
        case Op::Polyline:
            r.drawPolyline(points(d, c));
            return;
        case Op::Polygon:
            r.drawPolygon(points(d, c));
            return;
        case Op::Image:
            if (c.v[4] >= 0 && c.v[4] < pic.imageCount())
                r.drawImage(QRectF(QPointF(x(c.v[0]), y(c.v[1])), QPointF(x(c.v[2]), y(c.v[3]))),
                            pic.image(c.v[4]));
            return;
        }
    }

    // A bare fill: a box, or a rule when it is thin.
    void fill(const Command &c, const QColor &color)
    {
        const double left = x(c.v[0]), top = y(c.v[1]), right = x(c.v[2]), bottom = y(c.v[3]);
        // Measured after scaling, so the same box can be a rule in a small rectangle and a box in
        // a large one: 30 pixels high at sy = 0.25 is 7.5, a rule.
        const double w = (right - left) * kDeviceResolution, h = (bottom - top) * kDeviceResolution;
        if (w > kRulePixels && h > kRulePixels) {
            r.fillRect(left, top, right, bottom, color);
            return;
        }
        const QColor penColor = r.penColor();
        const double penWidth = r.penWidth();
        const PenStyle penStyle = r.penStyle();
        if (w > kRulePixels) {
            r.setPen(color, h, PenStyle::Solid);
            r.drawLine(left, top, right, top);
        } else {
            r.setPen(color, w, PenStyle::Solid);
            r.drawLine(left, top, left, bottom);
        }
        // Later commands rely on the pen the picture last set, not on the rule's.
        r.setPen(penColor, penWidth, penStyle);
    }

    void text(const Command &c, const Drawing &d)
    {
        if (c.v[2] < 0 || c.v[2] >= d.texts.size())
            return;
        const QString s = d.texts[c.v[2]];
        const double px = x(c.v[0]), baseline = y(c.v[1]);
        const Justify anchor = Justify(c.flags & 3);
        if (r.font().rotation == 0) {
            // Measured with the canvas's current, already scaled font, so the white box fits the
            // text as printed here. For a width of 2 anchored at 5, the left edge is 3 when
            // right-justified, 4 when centred and 5 otherwise.
            const double width = r.textWidth(s);
            const double left = anchor == Justify::Right ? px - width : anchor == Justify::Center ? px - width / 2 : px;
            const QColor penColor = r.penColor(), brushColor = r.brushColor();
            const double penWidth = r.penWidth();
            const PenStyle penStyle = r.penStyle();
            const BrushStyle brushStyle = r.brushStyle();
            r.setPen(Qt::white, 1, PenStyle::Solid);
            r.setBrush(Qt::white, BrushStyle::Solid);
            // Drawn directly and not through fill(), which would turn the box of very small text
            // into a rule.
            r.drawRect(left, baseline - r.fontAscent(), left + width, baseline + r.fontDescent());
            r.setPen(penColor, penWidth, penStyle);
            r.setBrush(brushColor, brushStyle);
        }
        // The print calls take only the horizontal position; the vertical one comes from here and
        // counts as the baseline because run() chose TextAlign::Baseline.
        r.setYPos(baseline);
        switch (anchor) {
        case Justify::Right: r.printRight(s, px); break;
        case Justify::Center: r.printCenter(s, px); break;
        default: r.printLeft(s, px); break;
        }
    }

    ReportCanvas &r;
    const Picture &pic;
    double sx = 1, sy = 1, dx = 0, dy = 0;
};

} // namespace

void playPictureOnReport(ReportCanvas &report, const Picture &picture, const QRectF &rect)
{
    const QSizeF size = picture.size();
    if (!report.isActive() || size.width() <= 0 || size.height() <= 0)
        return;
    // Comes after the checks, so a refused picture leaves the canvas untouched, and lives until
    // the replay below has finished.
    SavedState saved(report);
    Replay(report, picture, rect).run();
}

} // namespace orv::report
