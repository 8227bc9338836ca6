#include "platform/report/PageRenderer.h"

#include "platform/core/Errors.h"
#include "platform/report/TextMeasure.h"

#include <QPainter>
#include <QPdfWriter>

#include <unordered_map>

namespace orv::report {

namespace {

class Replayer {
public:
    Replayer(QPainter &painter, const DrawingResources &res, double ppi, const QPointF &origin)
        : m_p(painter), m_res(res), m_ppi(ppi), m_origin(origin)
    {
        const QPaintDevice *device = painter.device();
        const int dpi = device ? device->logicalDpiY() : 0;
        m_fontScale = dpi > 0 ? ppi / dpi : 1.0;
    }

    void play(const Drawing &d)
    {
        m_p.save();
        m_p.setRenderHint(QPainter::Antialiasing, true);
        m_pen = makePen(0xff000000, toUnits(1.0 / kDeviceResolution), Coord(PenStyle::Solid));
        m_p.setPen(m_pen);
        m_p.setBrush(QBrush(Qt::white));
        for (const Command &c : d.commands)
            command(d, c);
        m_p.restore();
    }

private:
    QPointF pt(Coord x, Coord y) const { return m_origin + QPointF(toInches(x) * m_ppi, toInches(y) * m_ppi); }
    QRectF rect(const Command &c) const { return QRectF(pt(c.v[0], c.v[1]), pt(c.v[2], c.v[3])).normalized(); }

    QPen makePen(Coord color, Coord width, Coord style) const
    {
        QPen pen(QColor::fromRgba(QRgb(color)));
        pen.setWidthF(std::max(toInches(width) * m_ppi, 1.0));
        pen.setStyle(toQtPenStyle(PenStyle(style)));
        pen.setCapStyle(pen.style() == Qt::SolidLine ? Qt::SquareCap : Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    }

    const QFont &qfont(int index)
    {
        auto it = m_fonts.find(index);
        if (it == m_fonts.end()) {
            QFont f = toQFont(m_res.fonts()[size_t(index)]);
            f.setPointSizeF(f.pointSizeF() * m_fontScale);
            it = m_fonts.emplace(index, f).first;
        }
        return it->second;
    }

    void text(const Drawing &d, const Command &c)
    {
        if (c.v[2] < 0 || c.v[2] >= d.texts.size() || m_fontIndex < 0)
            return;
        const QString &s = d.texts[c.v[2]];
        const ReportFont &spec = m_res.fonts()[size_t(m_fontIndex)];
        const double w = toInches(c.v[3]) * m_ppi;
        const double offset = c.flags == quint8(Justify::Center) ? -w / 2 : c.flags == quint8(Justify::Right) ? -w : 0;
        if (m_painterFont != m_fontIndex) {
            m_p.setFont(qfont(m_fontIndex));
            m_painterFont = m_fontIndex;
        }
        useTextPen();
        const QPointF at = pt(c.v[0], c.v[1]);
        if (!spec.rotation && !m_opaque) { // the common case, kept cheap: no state to save
            m_p.drawText(at + QPointF(offset, 0), s);
            return;
        }
        m_p.save();
        m_p.translate(at);
        if (spec.rotation)
            m_p.rotate(-spec.rotation);
        if (m_opaque) {
            const FontMetrics &m = fontMetrics(spec);
            m_p.fillRect(QRectF(offset, -m.ascent * m_ppi, w, (m.ascent + m.descent) * m_ppi), m_background);
        }
        m_p.drawText(QPointF(offset, 0), s);
        m_p.restore();
    }

    // Texts are drawn with a pen of the font's colour, figures with the recorded pen; the
    // painter's pen changes only when the kind of drawing does.
    void useTextPen()
    {
        if (!m_textPenSet && m_pen.color() == m_fontColor)
            return; // the figures' pen writes in the font's colour
        if (!m_textPenSet || m_textPenColor != m_fontColor) {
            m_p.setPen(QPen(m_fontColor));
            m_textPenColor = m_fontColor;
            m_textPenSet = true;
        }
    }
    void useFigurePen()
    {
        if (m_textPenSet) {
            m_p.setPen(m_pen);
            m_textPenSet = false;
        }
    }

    QPolygonF polygon(const Drawing &d, const Command &c) const
    {
        QPolygonF poly;
        const qint64 first = c.v[0], count = c.v[1];
        if (first < 0 || count < 0 || first + count > qint64(d.points.size()))
            return poly;
        poly.reserve(count);
        for (qint64 k = first; k < first + count; ++k)
            poly.append(pt(d.points[size_t(k)].x(), d.points[size_t(k)].y()));
        return poly;
    }

    void command(const Drawing &d, const Command &c)
    {
        if (c.op >= Op::Line && c.op != Op::FillRect && c.op != Op::Image)
            useFigurePen();
        switch (c.op) {
        case Op::Font:
            if (c.v[0] >= 0 && size_t(c.v[0]) < m_res.fonts().size()) {
                m_fontIndex = c.v[0];
                m_fontColor = QColor::fromRgba(QRgb(c.v[1]));
            }
            break;
        case Op::Pen:
            m_pen = makePen(c.v[0], c.v[1], c.v[2]);
            if (!m_textPenSet)
                m_p.setPen(m_pen);
            break;
        case Op::Brush: m_p.setBrush(QBrush(QColor::fromRgba(QRgb(c.v[0])), toQtBrushStyle(BrushStyle(c.v[1])))); break;
        case Op::TextBackground:
            m_opaque = c.v[0] != 0;
            m_background = QColor::fromRgba(QRgb(c.v[1]));
            break;
        case Op::Text: text(d, c); break;
        case Op::Line: m_p.drawLine(pt(c.v[0], c.v[1]), pt(c.v[2], c.v[3])); break;
        case Op::Rect: m_p.drawRect(rect(c)); break;
        case Op::FillRect: m_p.fillRect(rect(c), QColor::fromRgba(QRgb(c.v[4]))); break;
        case Op::RoundRect:
            m_p.drawRoundedRect(rect(c), toInches(c.v[4]) * m_ppi / 2, toInches(c.v[5]) * m_ppi / 2);
            break;
        case Op::Ellipse: m_p.drawEllipse(rect(c)); break;
        case Op::Arc: m_p.drawArc(rect(c), c.v[4], c.v[5]); break;
        case Op::Chord: m_p.drawChord(rect(c), c.v[4], c.v[5]); break;
        case Op::Pie: m_p.drawPie(rect(c), c.v[4], c.v[5]); break;
        case Op::Polyline: m_p.drawPolyline(polygon(d, c)); break;
        case Op::Polygon: m_p.drawPolygon(polygon(d, c)); break;
        case Op::Image:
            if (c.v[4] >= 0 && c.v[4] < m_res.imageCount())
                m_p.drawImage(rect(c), m_res.image(c.v[4]));
            break;
        }
    }

    QPainter &m_p;
    const DrawingResources &m_res;
    double m_ppi;
    QPointF m_origin;
    double m_fontScale = 1;
    std::unordered_map<int, QFont> m_fonts;
    int m_fontIndex = -1;
    int m_painterFont = -1;
    QColor m_fontColor = Qt::black;
    QPen m_pen;
    bool m_textPenSet = false;
    QColor m_textPenColor;
    bool m_opaque = false;
    QColor m_background = Qt::white;
};

} // namespace

QPageLayout pageLayout(const Page &page)
{
    QSizeF size(page.widthInches(), page.heightInches());
    if (size.width() <= 0 || size.height() <= 0)
        size = QSizeF(8.5, 11);
    const bool landscape = size.width() > size.height();
    const QPageSize pageSize(landscape ? size.transposed() : size, QPageSize::Inch, QString(), QPageSize::ExactMatch);
    return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

void paintDrawing(QPainter &painter, const Drawing &drawing, const DrawingResources &resources,
                  double pixelsPerInch, const QPointF &origin)
{
    Replayer(painter, resources, pixelsPerInch, origin).play(drawing);
}

void paintPage(QPainter &painter, const PageStore &store, int index, double pixelsPerInch)
{
    if (index < 0 || index >= store.pageCount())
        return;
    paintDrawing(painter, store.pages[size_t(index)].drawing, store, pixelsPerInch);
}

void writePdf(const PageStore &store, const QString &fileName, const QString &title)
{
    QPdfWriter writer(fileName);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("Orvane"));
    if (!title.isEmpty())
        writer.setTitle(title);
    Page blank;
    blank.width = toUnits(8.5);
    blank.height = toUnits(11);
    writer.setPageLayout(pageLayout(store.pages.empty() ? blank : store.pages.front()));
    QPainter painter;
    if (!painter.begin(&writer))
        throw EFileError(QStringLiteral("Cannot write the PDF file %1.").arg(fileName));
    for (int i = 0; i < store.pageCount(); ++i) {
        if (i > 0) {
            writer.setPageLayout(pageLayout(store.pages[size_t(i)]));
            writer.newPage();
        }
        paintPage(painter, store, i, writer.resolution());
    }
    if (!painter.end())
        throw EFileError(QStringLiteral("Cannot write the PDF file %1.").arg(fileName));
}

} // namespace orv::report
