#pragma once
// Appends drawing commands to a Drawing. Fonts, pens, brushes and the text background are
// state: the writer emits a state command only when a drawing operation needs a state that
// differs from the one last emitted, so a page holds no redundant state changes. Both the
// report canvas and the picture recorder write through it.

#include "platform/report/PageStore.h"

#include <QPolygonF>

namespace orv::report {

class DrawingWriter {
public:
    DrawingWriter(Drawing *drawing, DrawingResources *resources);

    // Starts writing into `drawing`; nothing of the state is taken as emitted.
    void restart(Drawing *drawing);

    void setFont(const ReportFont &font) { m_font = font; }
    void setPen(const ReportPen &pen) { m_pen = pen; }
    void setBrush(const ReportBrush &brush) { m_brush = brush; }
    void setTextBackground(bool opaque, QRgb color);

    // A text with its baseline at `y`; `x` is its left edge, centre or right edge by `anchor`.
    void text(double x, double y, const QString &text, double width, Justify anchor);
    void line(double x1, double y1, double x2, double y2);
    void rect(double left, double top, double right, double bottom);
    void fillRect(double left, double top, double right, double bottom, QRgb color);
    void roundRect(double left, double top, double right, double bottom, double cornerWidth, double cornerHeight);
    void ellipse(double left, double top, double right, double bottom);
    // Arc, Chord or Pie; angles in degrees, counter-clockwise from three o'clock.
    void arc(Op op, double left, double top, double right, double bottom, double startAngle, double spanAngle);
    void polyline(const QPolygonF &points);
    void polygon(const QPolygonF &points);
    // A photograph may be kept packed.
    void image(double left, double top, double right, double bottom, const QImage &image, bool photo = false);

private:
    Command &add(Op op);
    Command &addBox(Op op, double x1, double y1, double x2, double y2);
    void needFont();
    void needPen();
    void needBrush();
    void needTextBackground();
    void poly(Op op, const QPolygonF &points);

    Drawing *m_drawing;
    DrawingResources *m_res;
    ReportFont m_font, m_emittedFont;
    ReportPen m_pen, m_emittedPen;
    ReportBrush m_brush, m_emittedBrush;
    bool m_opaque = false, m_emittedOpaque = false;
    QRgb m_background = 0xffffffff, m_emittedBackground = 0xffffffff;
    bool m_fontEmitted = false, m_penEmitted = false, m_brushEmitted = false, m_textBackgroundEmitted = true;
    int m_fontIndex = -1;
};

} // namespace orv::report
