/*
 * Draws one area's floor plan in two passes over the same rows. DrawAreaDiagram loads them through
 * readRows, measures how many feet they reach, derives whole-pixel scales and then paints the rows
 * in table order. A WallFrame turns distances along and outward from a wall into plan feet, and
 * TAreaPlanScale turns feet into pixels. The painter's pen carries the current colour between
 * steps, so drawing helpers that change it set it back. A level-3 row stands on the last level-2
 * row before it, which makes the row order matter.
 */
#include "areas/AreaDiagram.h"

#include "printing/EstimateSections.h"

#include "areas/Dims.h"
#include "foundation/SafeOps.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kMsgId = 999;

enum TWall : int { wTop = 0, wLeft = 1, wRight = 2, wBottom = 3 };

// Quadrant comes straight from the table and is used as an index into a four-element array, so a
// value such as -1 or 4 has to be caught first. WallFrame does no check of its own.
bool validWall(int q)
{
    return q >= wTop && q <= wBottom;
}

// M1 to M4 change meaning with SectionType. They are length and width for the main area, depth and
// width for an offset or closet (with the door opening in M4), and quantity and width for a window
// or door. An opening keeps its width in M1; a wing has its depth in M1, its length along the wall
// in M3 and its distance from the wall in M4.
struct PlanRow {
    int Sequence = 0, Level = 0, SectionType = 0, Quadrant = 0, DoorType = 0, Hinged = 0, Swings = 0;
    double Offset = 0, M1 = 0, M2 = 0, M3 = 0, M4 = 0;
};

// The area's rows in the order of the entry screen's outline (an offset before its own
// components).
std::vector<PlanRow> readRows(const QString &databaseName, int areaId, bool &opened)
{
    orv::db::Table table(databaseName, QStringLiteral("Roofs.db"));
    AbortIfFailed(SafeSetIndex(&table, QStringLiteral("ByOrder"), kMsgId));
    AbortIfFailed(SafeOpen(&table, kMsgId));
    table.setFilter(QStringLiteral("Area = ") + QString::number(areaId));
    table.setFiltered(true);
    std::vector<PlanRow> rows;
    // Lets the caller tell a table that is not open from an area that simply has no rows, since
    // both give an empty list.
    opened = table.active();
    if (opened) {
        auto *sequence = table.fieldByName(QStringLiteral("Sequence"));
        auto *level = table.fieldByName(QStringLiteral("Level"));
        auto *type = table.fieldByName(QStringLiteral("SectionType"));
        auto *quadrant = table.fieldByName(QStringLiteral("Quadrant"));
        auto *offset = table.fieldByName(QStringLiteral("Offset"));
        auto *doorType = table.fieldByName(QStringLiteral("DoorType"));
        auto *hinged = table.fieldByName(QStringLiteral("Hinged"));
        auto *swings = table.fieldByName(QStringLiteral("Swings"));
        std::array<orv::db::Field *, 4> m{};
        // The field names count from 1 and the array from 0, so m[0] holds M1.
        for (size_t i = 0; i < m.size(); ++i)
            m[i] = table.fieldByName(QStringLiteral("M") + QString::number(i + 1));
        for (table.first(); !table.eof(); table.next()) {
            PlanRow r;
            r.Sequence = sequence->asInteger();
            r.Level = level->asInteger();
            r.SectionType = type->asInteger();
            r.Quadrant = quadrant->asInteger();
            r.Offset = offset->asFloat();
            r.DoorType = doorType->asInteger();
            r.Hinged = hinged->asInteger();
            r.Swings = swings->asInteger();
            r.M1 = m[0]->asFloat();
            r.M2 = m[1]->asFloat();
            r.M3 = m[2]->asFloat();
            r.M4 = m[3]->asFloat();
            rows.push_back(r);
        }
    }
    AbortIfFailed(SafeClose(&table, kMsgId));
    return rows;
}

// The main area has no case of its own and is drawn in the default black, like any type not
// listed.
QColor typeColour(int sectionType)
{
    switch (sectionType) {
    case stOffset:
    case stCustom: return QColor(0, 0, 255);
    case stCloset: return QColor(0, 255, 255);
    case stWindow: return QColor(0, 128, 128);
    case stDoor: return QColor(255, 255, 0);
    case stOpening: return QColor(255, 255, 255);
    case stWing: return QColor(128, 0, 0);
    default: return QColor(0, 0, 0);
    }
}

// Works on a copy of the current pen, so the width is kept. The style goes back to solid unless
// one is given, which means a plain colour change also ends a dotted line.
void setPenColour(QPainter &canvas, const QColor &colour, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen = canvas.pen();
    pen.setColor(colour);
    pen.setStyle(style);
    canvas.setPen(pen);
}

void line(QPainter &canvas, QPoint a, QPoint b)
{
    canvas.drawLine(a, b);
}

// A rectangle in plan feet (x0..x1, y0..y1).
struct PlanRect {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// One wall of a host rectangle: points are given by the distance t along the wall from
// its top or left end and the distance n outward from the wall line.
struct WallFrame {
    PlanRect host;
    int wall = wTop;

    bool horizontal() const { return wall == wTop || wall == wBottom; }
    // +1 when outward runs toward growing plan coordinates (right, down).
    int outwardSign() const { return wall == wRight || wall == wBottom ? 1 : -1; }
    double lineCoord() const
    {
        switch (wall) {
        case wTop: return host.y0;
        case wLeft: return host.x0;
        case wRight: return host.x1;
        default: return host.y1;
        }
    }
    double startCoord() const { return horizontal() ? host.x0 : host.y0; }
    QPointF point(double t, double n) const
    {
        // For a right wall at x = 12 whose host starts at y = 2, point(3, 0.5) gives across 12.5
        // and along 5, so (12.5, 5). On a left or top wall the sign is -1 and the same n lowers
        // the coordinate.
        const double across = lineCoord() + outwardSign() * n;
        const double along = startCoord() + t;
        return horizontal() ? QPointF(along, across) : QPointF(across, along);
    }
};

QPoint pixel(const TAreaPlanScale &s, QPointF p)
{
    return {s.X(p.x()), s.Y(p.y())};
}

// The pixel rectangle with two opposite plan corners.
QRect pixelRect(const TAreaPlanScale &s, QPointF a, QPointF b)
{
    // Outward on a top or left wall runs toward smaller pixels, so the corners can arrive in
    // either order and are sorted here.
    const QPoint pa = pixel(s, a), pb = pixel(s, b);
    return QRect(QPoint(std::min(pa.x(), pb.x()), std::min(pa.y(), pb.y())),
                 QPoint(std::max(pa.x(), pb.x()), std::max(pa.y(), pb.y())));
}

// A swinging door over the opening from t to t + width on the frame's wall; the leaf goes
// outward (+1) or inward (-1).
void drawWallDoor(QPainter &canvas, const TAreaPlanScale &s, const WallFrame &f, double t, double width, int hinged,
                  int outward)
{
    // Turns "outward or inward" into a plan direction. An inward leaf on the top wall gives -1 *
    // -1 = +1, which is down into the room.
    const int leafSide = f.outwardSign() * outward;
    const double start = f.startCoord() + t;
    if (f.horizontal())
        DrawHorizontalWallDoor(canvas, s, start, f.lineCoord(), width, hinged, leafSide);
    else
        DrawVerticalWallDoor(canvas, s, start, f.lineCoord(), width, hinged, leafSide);
}

// The pixel along the wall of a plan point, and its pixel across the wall.
int alongPixel(const TAreaPlanScale &s, const WallFrame &f, QPointF p)
{
    return f.horizontal() ? s.X(p.x()) : s.Y(p.y());
}
QPoint framePixel(const WallFrame &f, int along, int across)
{
    return f.horizontal() ? QPoint(along, across) : QPoint(across, along);
}

void drawClosetDoor(QPainter &canvas, const TAreaPlanScale &s, const WallFrame &f, const PlanRow &r, double a,
                    const QColor &pen, const QColor &brush)
{
    const double opening = r.M4;
    // Centres the door in the closet front: a 6-foot closet at offset 2 with a 3-foot opening
    // starts its door at 2 + (6 - 3) / 2 = 3.5 feet.
    const double start = a + (r.M2 - opening) / 2;
    switch (r.DoorType) {
    case 0: // Std: "In" swings into the closet, that is outward from the host
        if ((r.Swings == 0 || r.Swings == 1) && (r.Hinged == 0 || r.Hinged == 1))
            drawWallDoor(canvas, s, f, start, opening, r.Hinged, r.Swings == 0 ? 1 : -1);
        break;
    case 1: // Sliding
        // Two panels, each 0.6 of the opening long, lie on opposite sides of the wall line and
        // overlap in the middle. With a 5-foot opening they cover 0 to 3 and 2 to 5.
        DrawRectOutline(pixelRect(s, f.point(start, 0), f.point(start + 0.6 * opening, 0.5)), canvas);
        DrawRectOutline(pixelRect(s, f.point(start + 0.4 * opening, 0), f.point(start + opening, -0.5)), canvas);
        break;
    case 2: { // Bi-fold: two folded leaves reaching a foot into the host
        const QPointF faceStart = f.point(start, 0);
        const int s0 = alongPixel(s, f, faceStart);
        const int n = alongPixel(s, f, f.point(start + opening, 0)) - s0;
        // Whole-pixel quarters of the opening, with h as half a leaf pair's width. For n = 48, q1
        // is 12, q3 is 36 and h is 6, so the two peaks stand at 6 and 42 and the middle from 12 to
        // 36 stays open.
        const int q1 = n / 4, q3 = n / 4 + n / 2, h = (n / 2 - n / 4) / 2;
        const QPoint face = pixel(s, faceStart);
        const int faceAcross = f.horizontal() ? face.y() : face.x();
        const int inward = f.horizontal() ? s.DY(1) : s.DX(1);
        // Subtracting the outward sign moves the peaks into the host, away from the closet.
        const int leafAcross = faceAcross - f.outwardSign() * inward;
        line(canvas, framePixel(f, s0, faceAcross), framePixel(f, s0 + q1 - h, leafAcross));
        line(canvas, framePixel(f, s0 + q1 - h, leafAcross), framePixel(f, s0 + q1, faceAcross));
        line(canvas, framePixel(f, s0 + q3, faceAcross), framePixel(f, s0 + q3 + h, leafAcross));
        line(canvas, framePixel(f, s0 + q3 + h, leafAcross), framePixel(f, s0 + n, faceAcross));
        // The closet outline has already drawn a line across the doorway. It is painted over in
        // the brush colour, and then the pen gets its colour back.
        setPenColour(canvas, brush);
        line(canvas, framePixel(f, s0 + n, faceAcross), framePixel(f, s0, faceAcross));
        setPenColour(canvas, pen);
        break;
    }
    default: break;
    }
}

// The swing of a door: the quarter circle about the hinge from the leaf's free end to the
// far end of the opening. Angles are Qt's (degrees, counter-clockwise from 3 o'clock).
void drawSwing(QPainter &canvas, const QRect &square, int leafAngle, int farAngle)
{
    // Brings the sweep to the short way round. A leaf at 270 with the far end at 0 gives -270,
    // which becomes 90; without this the arc would cover three quarters of the circle. drawArc
    // counts in sixteenths of a degree, hence the factor 16.
    int span = farAngle - leafAngle;
    while (span > 180)
        span -= 360;
    while (span <= -180)
        span += 360;
    canvas.drawArc(square, leafAngle * 16, span * 16);
}

// Draws the leaf one unit thicker than the walls, then restores the width so that the swing and
// later rows keep the normal line.
void drawLeaf(QPainter &canvas, QPoint hinge, QPoint end)
{
    QPen pen = canvas.pen();
    const qreal width = pen.widthF();
    pen.setWidthF(width + 1);
    canvas.setPen(pen);
    canvas.drawLine(hinge, end);
    pen.setWidthF(width);
    canvas.setPen(pen);
}

void eraseLine(QPainter &canvas, QPoint a, QPoint b)
{
    // Only the colour is remembered, so a dotted pen comes back solid.
    const QColor colour = canvas.pen().color();
    setPenColour(canvas, CanvasBrushColour(canvas));
    canvas.drawLine(a, b);
    setPenColour(canvas, colour);
}

} // namespace

QColor CanvasBrushColour(const QPainter &Canvas)
{
    return Canvas.brush().style() != Qt::NoBrush ? Canvas.brush().color() : Canvas.background().color();
}

void FillCanvasRect(QPainter &Canvas, int Left, int Top, int Width, int Height)
{
    // An empty or negative box is left alone.
    if (Width <= 0 || Height <= 0)
        return;
    Canvas.fillRect(QRect(Left, Top, Width, Height), CanvasBrushColour(Canvas));
}

void DrawRectOutline(const QRect &Rect, QPainter &Canvas)
{
    // QRect's right and bottom corners lie inside the rectangle, so one built from two points
    // returns exactly those points here.
    const QPoint tl = Rect.topLeft(), tr = Rect.topRight(), br = Rect.bottomRight(), bl = Rect.bottomLeft();
    Canvas.drawLine(tl, tr);
    Canvas.drawLine(tr, br);
    Canvas.drawLine(br, bl);
    Canvas.drawLine(bl, tl);
}

namespace {

// A swinging door in a horizontal or vertical wall; `at` maps a distance along the
// wall and one across it to plan coordinates.
void drawWallDoorOn(QPainter &canvas, const TAreaPlanScale &s, bool horizontal, double start, double wall,
                    double width, int hinged, int leafSide)
{
    if (hinged != 0 && hinged != 1)
        return;
    auto at = [&](double along, double across) {
        return horizontal ? QPoint(s.X(along), s.Y(across)) : QPoint(s.X(across), s.Y(along));
    };
    // Hinged decides which end of the opening is the centre of the swing. With start 4 and width
    // 3, a value of 0 puts the hinge at 4 and the far end at 7, and 1 swaps them.
    const double hinge = hinged == 0 ? start : start + width;
    const double far = hinged == 0 ? start + width : start;
    const QPoint h = at(hinge, wall);
    // The wall is erased before the leaf and the arc are drawn, because both touch the wall line
    // and would lose pixels if it came later.
    eraseLine(canvas, h, at(far, wall));
    drawLeaf(canvas, h, at(hinge, wall + leafSide * width));
    // The circle's bounding square, with the hinge at its centre and the door width as radius.
    const QRect square(at(hinge - width, wall - width), at(hinge + width, wall + width));
    // Qt's angles: the leaf points up, down, left or right; the far end lies along the wall.
    const int leafAngle = horizontal ? (leafSide < 0 ? 90 : 270) : (leafSide < 0 ? 180 : 0);
    // Along a vertical wall the plan runs downward, so a hinge at the start has its far end below,
    // at 270 degrees.
    const int farAngle = horizontal ? (hinged == 0 ? 0 : 180) : (hinged == 0 ? 270 : 90);
    // A QRect made from two points counts both end pixels, so corners at 10 and 70 give a width of
    // 61. Taking one off makes the arc's box the true distance, 60.
    drawSwing(canvas, QRect(square.topLeft(), QSize(square.width() - 1, square.height() - 1)), leafAngle, farAngle);
}

} // namespace

void DrawHorizontalWallDoor(QPainter &Canvas, const TAreaPlanScale &Scale, double Start, double Wall, double Width,
                            int Hinged, int LeafSide)
{
    drawWallDoorOn(Canvas, Scale, true, Start, Wall, Width, Hinged, LeafSide);
}

void DrawVerticalWallDoor(QPainter &Canvas, const TAreaPlanScale &Scale, double Start, double Wall, double Width,
                          int Hinged, int LeafSide)
{
    drawWallDoorOn(Canvas, Scale, false, Start, Wall, Width, Hinged, LeafSide);
}

// Reads the whole area again on each call. An area with no rows can be drawn, as nothing in it
// rules that out.
bool CanDrawAreaDiagram(const QString &DatabaseName, int AreaID)
{
    bool opened = false;
    for (const PlanRow &r : readRows(DatabaseName, AreaID, opened))
        if ((r.SectionType == stWindow || r.SectionType == stDoor) && r.M1 > 1)
            return false;
    return true;
}

void DrawAreaDiagram(const QString &DatabaseName, int AreaID, int SelectedSequence, QPainter &Canvas, int Left,
                     int Top, int Width, int Height, int VertResolution, int HorizResolution, int PenWidth,
                     bool ClearBackground, bool ColourByType)
{
    bool opened = false;
    const std::vector<PlanRow> rows = readRows(DatabaseName, AreaID, opened);
    // Clearing comes before the early returns, so an old picture disappears even when there is
    // nothing to draw.
    if (ClearBackground)
        FillCanvasRect(Canvas, Left, Top, Width, Height);
    if (!opened)
        return;

    // Extents: the main area and how far the components reach out of each wall; what
    // stands on an offset's walls widens a margin kept on all four sides.
    double L = 0, W = 0, margin = 0;
    // The furthest any component stands out of each wall, indexed by TWall. Components on one wall
    // lie side by side, so the largest counts and not the sum.
    std::array<double, 4> reach{};
    for (const PlanRow &r : rows) {
        double out = 0;
        switch (r.SectionType) {
        case stMainArea:
            L = r.M1;
            W = r.M2;
            continue;
        case stOffset:
            if (validWall(r.Quadrant))
                reach[size_t(r.Quadrant)] = std::max(reach[size_t(r.Quadrant)], r.M1);
            continue;
        case stCloset: out = r.M1; break;
        case stWindow: out = 0.5; break;
        // A leaf is as long as the door is wide, so the full width is reserved whichever way the
        // door swings.
        case stDoor: out = r.M2; break;
        default: continue;
        }
        // A component on an offset may face any direction, so its reach is added on all four
        // sides. A 3-foot door there adds 6 feet to both totals below.
        if (r.Level >= 3)
            margin = std::max(margin, out);
        else if (validWall(r.Quadrant))
            reach[size_t(r.Quadrant)] = std::max(reach[size_t(r.Quadrant)], out);
    }
    const double horizontal = 2 * margin + W + reach[wLeft] + reach[wRight];
    const double vertical = 2 * margin + L + reach[wTop] + reach[wBottom];
    // Without a main area or components there is no size to scale to, and the division below needs
    // totals above zero.
    if (horizontal <= 0 || vertical <= 0)
        return;

    // The tighter direction decides. A 12 by 10 foot area with a 2-foot closet on the top wall
    // needs 12 by 12 feet, so a 400 by 300 box gives min(33.3, 25) = 25 pixels per foot.
    const double P = std::min(Width / horizontal, Height / vertical);
    TAreaPlanScale s{Left, Top, 0, 0};
    // When the device's resolutions differ, the axis with fewer pixels per inch gets the smaller
    // scale, so shapes keep their proportions. With P = 25, 200 horizontal and 100 vertical,
    // XScale is 25 and YScale is int(12.5) = 12. Truncating keeps the plan within the box.
    if (HorizResolution > VertResolution) {
        s.XScale = int(P);
        s.YScale = int(P * VertResolution / HorizResolution);
    } else {
        s.XScale = VertResolution > 0 ? int(P * HorizResolution / VertResolution) : 0;
        s.YScale = int(P);
    }

    // Shifts the main area right and down by what stands out at the left and top, so no component
    // measured above gets a negative coordinate.
    const PlanRect main{margin + reach[wLeft], margin + reach[wLeft] + W, margin + reach[wTop],
                        margin + reach[wTop] + L};
    QPen pen(QColor(0, 0, 0), PenWidth);
    Canvas.setPen(pen);

    // The most recent level-2 row: the host of the level-3 rows after it.
    struct Host {
        bool known = false;
        int wall = 0;
        double offset = 0, depth = 0, width = 0;
    } host;

    for (const PlanRow &r : rows) {
        QColor colour(0, 0, 0);
        if (ColourByType) {
            colour = typeColour(r.SectionType);
            // The selection shows only when colouring by type, and the main area is never
            // highlighted.
            if (r.Sequence == SelectedSequence && r.SectionType != stMainArea)
                colour = QColor(255, 0, 0);
        }
        setPenColour(Canvas, colour);

        bool placed = true;
        PlanRect rect = main;
        // Components at level 3 take the host's rectangle in place of the main area. An offset is
        // placed on the main area whatever its level.
        if (r.Level == 3 && r.SectionType != stOffset) {
            placed = host.known && validWall(host.wall);
            if (placed) {
                const double o = host.offset, d = host.depth, w = host.width;
                switch (host.wall) {
                // The host's depth is measured away from its wall and its width along it. An
                // offset 3 deep and 5 wide, 2 feet along the top wall, covers x0 + 2 to x0 + 7 and
                // y0 - 3 to y0.
                case wTop: rect = {main.x0 + o, main.x0 + o + w, main.y0 - d, main.y0}; break;
                case wLeft: rect = {main.x0 - d, main.x0, main.y0 + o, main.y0 + o + w}; break;
                case wRight: rect = {main.x1, main.x1 + d, main.y0 + o, main.y0 + o + w}; break;
                default: rect = {main.x0 + o, main.x0 + o + w, main.y1, main.y1 + d}; break;
                }
            }
        }

        const WallFrame f{rect, r.Quadrant};
        const double a = r.Offset;
        if (r.SectionType == stMainArea) {
            const QPoint c0(s.X(main.x0), s.Y(main.y0));
            // The corners are reached by adding pixel lengths, which can differ by one from
            // scaling the far corner. At 25 pixels per foot, x0 = 0.5 and W = 10.5 give 12 + 262 =
            // 274, whereas scaling 11 feet gives 275.
            const QPoint c1 = c0 + QPoint(s.DX(W), 0), c2 = c1 + QPoint(0, s.DY(L)), c3 = c2 - QPoint(s.DX(W), 0);
            line(Canvas, c0, c1);
            line(Canvas, c1, c2);
            line(Canvas, c2, c3);
            line(Canvas, c3, c0);
        } else if (placed && validWall(r.Quadrant)) {
            switch (r.SectionType) {
            case stOffset: {
                // Pen moves by lengths from the wall point.
                const bool hz = f.horizontal();
                const int sign = f.outwardSign();
                const QPoint p0 = pixel(s, f.point(a, 0));
                const QPoint out = hz ? QPoint(0, sign * s.DY(r.M1)) : QPoint(sign * s.DX(r.M1), 0);
                const QPoint along = hz ? QPoint(s.DX(r.M2), 0) : QPoint(0, s.DY(r.M2));
                const QPoint p1 = p0 + out, p2 = p1 + along, p3 = p2 - out;
                line(Canvas, p0, p1);
                line(Canvas, p1, p2);
                line(Canvas, p2, p3);
                // The solid wall must go before the dots are drawn, or it would show through their
                // gaps. This relies on the main area's row having been painted earlier.
                eraseLine(Canvas, p3, p0);
                setPenColour(Canvas, colour, Qt::DotLine);
                line(Canvas, p0, p3);
                setPenColour(Canvas, colour);
                break;
            }
            case stCloset:
                DrawRectOutline(pixelRect(s, f.point(a, 0), f.point(a + r.M2, r.M1)), Canvas);
                drawClosetDoor(Canvas, s, f, r, a, colour, CanvasBrushColour(Canvas));
                break;
            case stWindow: DrawRectOutline(pixelRect(s, f.point(a, 0.5), f.point(a + r.M2, -0.5)), Canvas); break;
            case stDoor:
                // Here 0 swings into the host and 1 out of it, the reverse of a closet door, whose
                // 0 goes into the closet.
                if (r.Swings == 0 || r.Swings == 1)
                    drawWallDoor(Canvas, s, f, a, r.M2, r.Hinged, r.Swings == 0 ? -1 : 1);
                break;
            case stOpening: {
                const QPoint e0 = pixel(s, f.point(a, 0.5)), e1 = pixel(s, f.point(a, -0.5));
                const QPoint e2 = pixel(s, f.point(a + r.M1, 0.5)), e3 = pixel(s, f.point(a + r.M1, -0.5));
                // The outline is drawn in the brush colour to clear the wall piece. The two end
                // marks follow afterwards because the same outline runs over them.
                setPenColour(Canvas, CanvasBrushColour(Canvas));
                DrawRectOutline(pixelRect(s, f.point(a, 0.5), f.point(a + r.M1, -0.5)), Canvas);
                setPenColour(Canvas, colour);
                line(Canvas, e0, e1);
                line(Canvas, e2, e3);
                break;
            }
            case stWing: {
                // An absolute first corner plus lengths; a wing of no width is one pixel wide.
                const bool hz = f.horizontal();
                // The negative distance goes inward, so M4 = 2 on the left wall puts the corner at
                // x0 + 2.
                const QPoint c0 = pixel(s, f.point(a, -r.M4));
                int along = hz ? s.DX(r.M3) : s.DY(r.M3);
                if (along == 0)
                    along = 1;
                const int inward = -f.outwardSign() * (hz ? s.DY(r.M1) : s.DX(r.M1));
                const QPoint c1 = c0 + (hz ? QPoint(along, inward) : QPoint(inward, along));
                DrawRectOutline(QRect(QPoint(std::min(c0.x(), c1.x()), std::min(c0.y(), c1.y())),
                                      QPoint(std::max(c0.x(), c1.x()), std::max(c0.y(), c1.y()))),
                                Canvas);
                break;
            }
            default: break;
            }
        }

        // Recorded after drawing and for level 2 only, so several level-3 rows in a row share the
        // same host.
        if (r.Level == 2)
            host = {true, r.Quadrant, r.Offset, r.M1, r.M2};
    }
}

void RegisterAreaDiagramPrinting()
{
    // AreaDiagramDrawer() gives access to the stored drawing function, so the printing code can
    // call this one without depending on this unit.
    AreaDiagramDrawer() = DrawAreaDiagram;
}
