/*
 * Turns drawing calls into commands in the current Drawing, with strings and points in its side
 * lists and fonts and images in the shared resources, which commands refer to by index. The
 * setters only note the wanted state. Each drawing method first lets the need functions emit the
 * state it depends on, then appends its own command, so replaying in order finds the right state
 * in force. Coordinates are converted to units as they are recorded.
 */
#include "platform/report/DrawingWriter.h"

namespace orv::report {

DrawingWriter::DrawingWriter(Drawing *drawing, DrawingResources *resources)
    : m_drawing(drawing), m_res(resources)
{
}

void DrawingWriter::restart(Drawing *drawing)
{
    m_drawing = drawing;
    // State commands belong to the drawing they were written into, so a new one must get its own.
    // The wanted font, pen and brush survive the restart and are emitted again at first use.
    m_fontEmitted = m_penEmitted = m_brushEmitted = false;
    // A drawing starts with a transparent text background.
    m_textBackgroundEmitted = true;
    m_emittedOpaque = false;
}

void DrawingWriter::setTextBackground(bool opaque, QRgb color)
{
    m_opaque = opaque;
    m_background = color;
}

// The reference points into the command list. Fill it in before the next add, which may move the
// commands.
Command &DrawingWriter::add(Op op)
{
    m_drawing->commands.emplace_back();
    Command &c = m_drawing->commands.back();
    c.op = op;
    return c;
}

// The colour travels in the command, not through the font index: the same face in black and then
// in red gives two Font commands with one index.
void DrawingWriter::needFont()
{
    if (m_fontEmitted && m_font == m_emittedFont)
        return;
    ReportFont face = m_font;
    // Both copies get the same colour, so the comparison below sees only differences of face.
    face.color = 0xff000000;
    ReportFont emittedFace = m_emittedFont;
    emittedFace.color = 0xff000000;
    if (!m_fontEmitted || !(face == emittedFace))
        m_fontIndex = m_res->addFont(m_font);
    Command &c = add(Op::Font);
    c.v[0] = m_fontIndex;
    c.v[1] = Coord(m_font.color);
    m_emittedFont = m_font;
    m_fontEmitted = true;
}

void DrawingWriter::needPen()
{
    if (m_penEmitted && m_pen == m_emittedPen)
        return;
    Command &c = add(Op::Pen);
    c.v[0] = Coord(m_pen.color);
    c.v[1] = m_pen.width;
    c.v[2] = Coord(m_pen.style);
    m_emittedPen = m_pen;
    m_penEmitted = true;
}

void DrawingWriter::needBrush()
{
    if (m_brushEmitted && m_brush == m_emittedBrush)
        return;
    Command &c = add(Op::Brush);
    c.v[0] = Coord(m_brush.color);
    c.v[1] = Coord(m_brush.style);
    m_emittedBrush = m_brush;
    m_brushEmitted = true;
}

void DrawingWriter::needTextBackground()
{
    // The colour counts only while the background is opaque. Changing it under transparent text
    // emits nothing.
    if (m_textBackgroundEmitted && m_opaque == m_emittedOpaque && (!m_opaque || m_background == m_emittedBackground))
        return;
    Command &c = add(Op::TextBackground);
    c.v[0] = m_opaque ? 1 : 0;
    c.v[1] = Coord(m_background);
    m_emittedOpaque = m_opaque;
    m_emittedBackground = m_background;
    m_textBackgroundEmitted = true;
}

void DrawingWriter::text(double x, double y, const QString &text, double width, Justify anchor)
{
    if (text.isEmpty())
        return;
    needFont();
    needTextBackground();
    Command &c = add(Op::Text);
    // Replay shifts a text only for Center and Right, so Block is recorded as Left.
    c.flags = quint8(anchor == Justify::Block ? Justify::Left : anchor);
    c.v[0] = toUnits(x);
    c.v[1] = toUnits(y);
    // The index the string will have once appended, so it is taken before the append below.
    c.v[2] = Coord(m_drawing->texts.size());
    c.v[3] = toUnits(width);
    m_drawing->texts.append(text);
}

Command &DrawingWriter::addBox(Op op, double x1, double y1, double x2, double y2)
{
    Command &c = add(op);
    c.v[0] = toUnits(x1);
    c.v[1] = toUnits(y1);
    c.v[2] = toUnits(x2);
    c.v[3] = toUnits(y2);
    return c;
}

void DrawingWriter::line(double x1, double y1, double x2, double y2)
{
    // A clear pen leaves no mark on a line. The closed figures have no such exit, because their
    // brush may still fill them.
    if (m_pen.style == PenStyle::Clear)
        return;
    needPen();
    addBox(Op::Line, x1, y1, x2, y2);
}

void DrawingWriter::rect(double left, double top, double right, double bottom)
{
    needPen();
    needBrush();
    addBox(Op::Rect, left, top, right, bottom);
}

void DrawingWriter::fillRect(double left, double top, double right, double bottom, QRgb color)
{
    // The colour goes into the command itself, so neither pen nor brush is emitted or changed.
    addBox(Op::FillRect, left, top, right, bottom).v[4] = Coord(color);
}

void DrawingWriter::roundRect(double left, double top, double right, double bottom, double cornerWidth,
                              double cornerHeight)
{
    needPen();
    needBrush();
    Command &c = addBox(Op::RoundRect, left, top, right, bottom);
    // Full corner width and height, which replay halves into radii: 0.2 inch gives a radius of
    // 0.1.
    c.v[4] = toUnits(cornerWidth);
    c.v[5] = toUnits(cornerHeight);
}

void DrawingWriter::ellipse(double left, double top, double right, double bottom)
{
    needPen();
    needBrush();
    addBox(Op::Ellipse, left, top, right, bottom);
}

void DrawingWriter::arc(Op op, double left, double top, double right, double bottom, double startAngle,
                        double spanAngle)
{
    needPen();
    // An open arc has no inside to fill.
    if (op != Op::Arc)
        needBrush();
    Command &c = addBox(op, left, top, right, bottom);
    // Qt takes angles in sixteenths of a degree: 90 degrees is stored as 1440.
    c.v[4] = Coord(std::lround(startAngle * 16));
    c.v[5] = Coord(std::lround(spanAngle * 16));
}

void DrawingWriter::poly(Op op, const QPolygonF &points)
{
    if (points.size() < 2)
        return;
    needPen();
    if (op == Op::Polygon)
        needBrush();
    Command &c = add(op);
    // Start and count within the point list all figures of the drawing share. With 4 points
    // present, a triangle records 4 and 3.
    c.v[0] = Coord(m_drawing->points.size());
    c.v[1] = Coord(points.size());
    for (const QPointF &p : points)
        m_drawing->points.emplace_back(toUnits(p.x()), toUnits(p.y()));
}

void DrawingWriter::polyline(const QPolygonF &points)
{
    poly(Op::Polyline, points);
}

void DrawingWriter::polygon(const QPolygonF &points)
{
    poly(Op::Polygon, points);
}

void DrawingWriter::image(double left, double top, double right, double bottom, const QImage &image, bool photo)
{
    if (image.isNull())
        return;
    const int index = photo ? m_res->addPhoto(image) : m_res->addImage(image);
    addBox(Op::Image, left, top, right, bottom).v[4] = index;
}

} // namespace orv::report
