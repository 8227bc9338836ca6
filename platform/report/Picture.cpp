/*
 * Records what is painted with a QPainter as a picture of drawing commands. PictureRecorder is the
 * paint device; it owns a RecordingPaintEngine, which QPainter calls with state changes and
 * primitives. The engine keeps the latest transform, pen, brush and background, and applies them
 * when a primitive arrives, turning device pixels into inches before passing it to the
 * DrawingWriter. Because positions are divided by the engine's resolution, it must be the same one
 * that the device reports in metric().
 */
#include "platform/report/Picture.h"

#include "platform/report/DrawingWriter.h"
#include "platform/report/TextMeasure.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace orv::report {

// Turns what a QPainter paints into picture commands. It claims every feature, so the
// painter hands it untransformed primitives and the transform, which it applies itself.
class RecordingPaintEngine : public QPaintEngine {
public:
    RecordingPaintEngine(const QSizeF &size, int dpi)
        : QPaintEngine(AllFeatures), m_picture(size), m_writer(&m_picture.drawing(), &m_picture), m_dpi(dpi)
    {
    }

    const report::Picture &picture() const { return m_picture; }

    bool begin(QPaintDevice *) override
    {
        // Each QPainter that starts on the recorder comes through here, and the writer is set to
        // the same drawing again.
        m_writer.restart(&m_picture.drawing());
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState &state) override
    {
        // Only the flagged parts have changed, so the others keep their earlier copies. Nothing is
        // written yet: pen and brush go to the writer when a primitive needs them.
        const DirtyFlags f = state.state();
        if (f & DirtyTransform)
            m_transform = state.transform();
        if (f & DirtyPen)
            m_pen = state.pen();
        if (f & DirtyBrush)
            m_brush = state.brush();
        if (f & DirtyBackground)
            m_background = state.backgroundBrush().color();
        if (f & DirtyBackgroundMode)
            m_opaque = state.backgroundMode() == Qt::OpaqueMode;
    }

    using QPaintEngine::drawLines;
    using QPaintEngine::drawRects;
    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawPoints;

    void drawLines(const QLineF *lines, int count) override
    {
        usePen();
        for (int i = 0; i < count; ++i) {
            const QPointF a = map(lines[i].p1()), b = map(lines[i].p2());
            m_writer.line(a.x(), a.y(), b.x(), b.y());
        }
    }

    void drawRects(const QRectF *rects, int count) override
    {
        usePen();
        useBrush();
        for (int i = 0; i < count; ++i) {
            // Up to scaling, a rectangle stays parallel to the axes and can be recorded as one.
            // Under rotation or shear its corners are mapped singly and recorded as a polygon.
            if (m_transform.type() <= QTransform::TxScale) {
                const QRectF r = mapRect(rects[i]);
                m_writer.rect(r.left(), r.top(), r.right(), r.bottom());
            } else {
                m_writer.polygon(mapPolygon(QPolygonF(rects[i])));
            }
        }
    }

    void drawEllipse(const QRectF &rect) override
    {
        usePen();
        useBrush();
        if (m_transform.type() <= QTransform::TxScale) {
            const QRectF r = mapRect(rect);
            m_writer.ellipse(r.left(), r.top(), r.right(), r.bottom());
            return;
        }
        // The ellipse command knows only an upright bounding box, so a turned ellipse is recorded
        // through its outline.
        QPainterPath path;
        path.addEllipse(rect);
        drawPath(path);
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        usePen();
        useBrush();
        QPolygonF poly;
        poly.reserve(count);
        for (int i = 0; i < count; ++i)
            poly.append(points[i]);
        // Only PolylineMode stays open and unfilled; the other modes become a polygon.
        if (mode == PolylineMode)
            m_writer.polyline(mapPolygon(poly));
        else
            m_writer.polygon(mapPolygon(poly));
    }

    void drawPath(const QPainterPath &path) override
    {
        // QTransform applies the left factor first: the painter's transform gives pixels, and the
        // scaling then turns them into inches.
        const QTransform toInches = m_transform * QTransform::fromScale(1.0 / m_dpi, 1.0 / m_dpi);
        if (m_brush.style() != Qt::NoBrush) {
            const ReportPen pen = reportPen();
            // The fill is recorded with a clear pen, since a polygon command would otherwise
            // outline each piece. The real pen is set again below, before the outline is drawn.
            m_writer.setPen(ReportPen{pen.color, pen.width, PenStyle::Clear});
            useBrush();
            for (const QPolygonF &poly : path.toFillPolygons(toInches))
                m_writer.polygon(poly);
        }
        usePen();
        if (m_pen.style() != Qt::NoPen) {
            for (const QPolygonF &poly : path.toSubpathPolygons(toInches))
                m_writer.polyline(poly);
        }
    }

    void drawPoints(const QPointF *points, int count) override
    {
        usePen();
        for (int i = 0; i < count; ++i) {
            const QPointF p = map(points[i]);
            // There is no command for a point, so it becomes a line of no length.
            m_writer.line(p.x(), p.y(), p.x(), p.y());
        }
    }

    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QString text = item.text();
        if (text.isEmpty())
            return;
        const QFont qf = item.font();
        // The determinant is the factor by which areas grow, so its root is the mean scale of
        // lengths: scaling by 2 and 8 gives 4.
        const double scale = std::sqrt(std::fabs(m_transform.determinant()));
        ReportFont font;
        font.family = qf.family();
        // A font set in pixels reports a point size of -1. At 300 dots per inch, 50 pixels make 50
        // * 72 / 300 = 12 points.
        const double points = qf.pointSizeF() > 0 ? qf.pointSizeF() : qf.pixelSize() * 72.0 / m_dpi;
        font.size = points * scale;
        font.bold = qf.weight() >= QFont::DemiBold;
        font.italic = qf.italic();
        font.underline = qf.underline();
        font.strikeOut = qf.strikeOut();
        // QPainter turns clockwise for positive angles, and the sign is reversed here: rotate(-90)
        // is recorded as 90, rotate(90) as 270.
        font.rotation = normalizedRotation(int(std::lround(-std::atan2(m_transform.m12(), m_transform.m11()) * 180 / M_PI)));
        // QPainter draws text in the colour of the pen; the brush plays no part.
        font.color = m_pen.color().rgba();
        m_writer.setFont(font);
        m_writer.setTextBackground(m_opaque, m_background.rgba());
        const QPointF at = map(p);
        m_writer.text(at.x(), at.y(), text, textWidth(font, text), Justify::Left);
    }

    void drawImage(const QRectF &rect, const QImage &image, const QRectF &source, Qt::ImageConversionFlags) override
    {
        const QRect whole = image.rect();
        // Cropped only when a part is asked for. Handing on the image itself keeps its cache key,
        // by which DrawingResources recognises an image it already holds.
        const QImage part = source.toAlignedRect() == whole ? image : image.copy(source.toAlignedRect());
        const QRectF r = m_transform.mapRect(rect);
        m_writer.image(r.left() / m_dpi, r.top() / m_dpi, r.right() / m_dpi, r.bottom() / m_dpi, part);
    }

    void drawPixmap(const QRectF &rect, const QPixmap &pixmap, const QRectF &source) override
    {
        drawImage(rect, pixmap.toImage(), source, Qt::AutoColor);
    }

private:
    QPointF map(const QPointF &p) const { return m_transform.map(p) / m_dpi; }
    QRectF mapRect(const QRectF &r) const
    {
        const QRectF m = m_transform.mapRect(r);
        return QRectF(m.topLeft() / m_dpi, m.size() / m_dpi);
    }
    QPolygonF mapPolygon(const QPolygonF &p) const
    {
        QPolygonF out = m_transform.map(p);
        for (QPointF &pt : out)
            pt /= m_dpi;
        return out;
    }

    ReportPen reportPen() const
    {
        ReportPen pen;
        pen.color = m_pen.color().rgba();
        // A cosmetic pen keeps its width under any transform.
        const double scale = m_pen.isCosmetic() ? 1.0 : std::sqrt(std::fabs(m_transform.determinant()));
        // A width of 0 stands for the thinnest line, one pixel. A pen of 3 pixels under a scale of
        // 2 at 600 dots per inch is 6 / 600 = 0.01 inch wide.
        const double pixels = m_pen.widthF() > 0 ? m_pen.widthF() * scale : 1.0;
        pen.width = toUnits(pixels / m_dpi);
        pen.style = fromQtPenStyle(m_pen.style());
        return pen;
    }

    void usePen() { m_writer.setPen(reportPen()); }

    void useBrush()
    {
        // Gradients and textures come out as solid, in the colour the QBrush reports.
        m_writer.setBrush(ReportBrush{m_brush.color().rgba(), fromQtBrushStyle(m_brush.style())});
    }

    // Must stay declared before m_writer, which receives pointers into it while being constructed.
    report::Picture m_picture;
    DrawingWriter m_writer;
    double m_dpi;
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    QColor m_background = Qt::white;
    bool m_opaque = false;
};

// A resolution of 0 or less falls back to kDeviceResolution. The engine is given the corrected
// m_dpi, so that member has to be initialised before m_engine.
PictureRecorder::PictureRecorder(const QSizeF &sizeInches, int dotsPerInch)
    : m_size(sizeInches), m_dpi(dotsPerInch > 0 ? dotsPerInch : kDeviceResolution),
      m_engine(std::make_unique<RecordingPaintEngine>(sizeInches, m_dpi))
{
}

// Defined here because the unique_ptr needs the complete engine class to delete it.
PictureRecorder::~PictureRecorder() = default;

QPaintEngine *PictureRecorder::paintEngine() const
{
    return m_engine.get();
}

const Picture &PictureRecorder::picture() const
{
    // Refers into the engine, so the reference is valid only as long as the recorder lives.
    return m_engine->picture();
}

int PictureRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    // Four inches at 600 dots per inch give 2400 pixels; the metrics in millimetres do not depend
    // on the resolution.
    case PdmWidth: return qRound(m_size.width() * m_dpi);
    case PdmHeight: return qRound(m_size.height() * m_dpi);
    case PdmWidthMM: return qRound(m_size.width() * 25.4);
    case PdmHeightMM: return qRound(m_size.height() * 25.4);
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return m_dpi;
    case PdmDevicePixelRatio: return 1;
    // Qt expects the ratio multiplied by this scale, so the bare scale means a ratio of 1, in
    // agreement with the metric above.
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    }
    return 0;
}

} // namespace orv::report
