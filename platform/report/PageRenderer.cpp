#include "platform/report/PageRenderer.h"

#include "platform/core/Errors.h"
#include "platform/report/TextMeasure.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <unordered_map>

namespace orv::report {

namespace {

// The texts of a run of pages that come again, each shaped once: a report prints the same
// words and amounts on page after page, and shaping a text costs more than writing it out.
// A text seen for the first time is left to the painter, which shapes it as it draws it:
// most amounts and descriptions are printed once, and laying out the glyphs of such a
// text to keep them would cost more than the drawing.
class ShapedTexts {
public:
    struct Shape {
        QList<QGlyphRun> runs;
        qreal ascent = 0;    // the runs' baseline below their origin
        bool shaped = false; // false while the text has been seen only once
    };

    // `text` in `font` as the painter would lay it out, or none for a text seen for the
    // first time or not plain enough to be drawn from its glyphs alone.
    const Shape *shape(int fontIndex, const QFont &font, QPaintDevice *device, const QString &text)
    {
        if (size_t(fontIndex) >= m_shapes.size())
            m_shapes.resize(size_t(fontIndex) + 1);
        QHash<QString, Shape> &shapes = m_shapes[size_t(fontIndex)];
        const auto it = shapes.find(text);
        if (it == shapes.end()) {
            shapes.insert(text, Shape());
            return nullptr;
        }
        Shape &shape = *it;
        if (!shape.shaped) {
            shape.shaped = true;
            if (plain(text)) {
                QTextLayout layout(text, font, device);
                QTextOption option;
                option.setWrapMode(QTextOption::NoWrap);
                layout.setTextOption(option);
                layout.beginLayout();
                layout.createLine();
                layout.endLayout(); // lays the one line out at its full length
                if (layout.lineCount() == 1) {
                    shape.ascent = layout.lineAt(0).ascent();
                    shape.runs = layout.glyphRuns();
                }
            }
        }
        return shape.runs.isEmpty() ? nullptr : &shape;
    }

private:
    // Left-to-right text without line breaks or other controls: its glyphs at their
    // places are all there is to it.
    static bool plain(const QString &text)
    {
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x0590; });
    }

    std::vector<QHash<QString, Shape>> m_shapes;
};

// What the pages of one output share while they are replayed.
struct ReplayRun {
    ShapedTexts texts;
};

class Replayer {
public:
    Replayer(QPainter &painter, const DrawingResources &res, double ppi, const QPointF &origin, ReplayRun *run = nullptr)
        : m_p(painter), m_res(res), m_ppi(ppi), m_origin(origin), m_run(run)
    {
        const QPaintDevice *device = painter.device();
        const int dpi = device ? device->logicalDpiY() : 0;
        m_fontScale = dpi > 0 ? ppi / dpi : 1.0;
    }

    void play(const Drawing &d)
    {
        m_p.save();
        m_p.setRenderHint(QPainter::Antialiasing, true);
        m_penColor = Coord(0xff000000);
        m_penWidth = toUnits(1.0 / kDeviceResolution);
        m_penStyle = Coord(PenStyle::Solid);
        m_pen = makePen(m_penColor, m_penWidth, m_penStyle);
        m_p.setPen(m_pen);
        m_p.setBrush(QBrush(Qt::white));
        for (const Command &c : d.commands)
            command(d, c);
        drawRules();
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
            if (!drawShaped(at + QPointF(offset, 0), s, spec))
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

    // Draws `s` from the glyphs it was shaped into on an earlier page, when it can be.
    // Underlined and struck-out texts keep the painter's own drawing of their lines.
    bool drawShaped(const QPointF &baseline, const QString &s, const ReportFont &spec)
    {
        if (!m_run || spec.underline || spec.strikeOut)
            return false;
        const ShapedTexts::Shape *shape = m_run->texts.shape(m_fontIndex, qfont(m_fontIndex), m_p.device(), s);
        if (!shape)
            return false;
        const QPointF origin = baseline - QPointF(0, shape->ascent);
        for (const QGlyphRun &run : shape->runs)
            m_p.drawGlyphRun(origin, run);
        return true;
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

    // ---- rules: the box lines of a run of rows drawn as one line each ----
    //
    // Tab cells draw their box lines row by row, and neighbouring cells draw the line
    // between them twice, so that a page of rows holds hundreds of short pieces of a few
    // long lines. In a run's output the solid opaque pieces of one line are drawn as that
    // line: a piece is held back and joined with the next piece of the same line and pen
    // that meets or overlaps it (the square ends of the pieces close any gap up to the
    // pen's width, so the ink is the same). Whatever paints over a held piece in another
    // colour, or paints it in a way that is not one flat colour, has the piece drawn
    // first, so that everything lies over or under the lines as it did.

    struct Rule {
        bool vertical;
        Coord at, from, to; // the fixed and the running coordinate, from <= to
        Coord color, width;
    };
    // Paint of no single flat colour, which never commutes with a line.
    static constexpr qint64 kMixedPaint = -1;

    // Half the painted width of a pen of `width`, in coordinate units.
    double halfPen(Coord width) const { return std::max(toInches(width) * m_ppi, 1.0) / m_ppi * kUnitsPerInch / 2; }

    QRectF ink(const Rule &r) const
    {
        const double h = halfPen(r.width);
        return r.vertical ? QRectF(QPointF(r.at - h, r.from - h), QPointF(r.at + h, r.to + h))
                          : QRectF(QPointF(r.from - h, r.at - h), QPointF(r.to + h, r.at + h));
    }

    // Draws the held rules, or those that `paint` of `color` would cover when it is not
    // their colour.
    void drawRules(const QRectF *paint = nullptr, qint64 color = kMixedPaint)
    {
        const auto covered = [&](const Rule &r) {
            return !paint || ((color == kMixedPaint || Coord(color) != r.color) && ink(r).intersects(*paint));
        };
        // Most paint (every text of a row) covers none of the held rules: they are left as
        // they are, without copying them.
        const auto first = std::find_if(m_rules.begin(), m_rules.end(), covered);
        if (first == m_rules.end())
            return;
        std::vector<QLineF> &lines = m_ruleLines;
        std::vector<Rule> &kept = m_keptRules;
        lines.clear();
        kept.assign(m_rules.begin(), first);
        auto draw = [&](Coord pen, Coord width) {
            if (lines.empty())
                return;
            m_p.setPen(makePen(pen, width, Coord(PenStyle::Solid)));
            m_p.drawLines(lines.data(), int(lines.size()));
            lines.clear();
        };
        Coord pen = first->color, width = first->width;
        for (auto it = first; it != m_rules.end(); ++it) {
            const Rule &r = *it;
            if (!covered(r)) {
                kept.push_back(r);
                continue;
            }
            if (r.color != pen || r.width != width)
                draw(pen, width);
            pen = r.color;
            width = r.width;
            const QPointF a = r.vertical ? pt(r.at, r.from) : pt(r.from, r.at);
            const QPointF b = r.vertical ? pt(r.at, r.to) : pt(r.to, r.at);
            lines.emplace_back(a, b);
        }
        draw(pen, width);
        m_rules.swap(kept);
        m_p.setPen(m_textPenSet ? QPen(m_textPenColor) : m_pen);
    }

    // Holds the line back as a rule when it can be one; false when it is drawn as it is.
    bool holdRule(const Command &c)
    {
        const bool vertical = c.v[0] == c.v[2] && c.v[1] != c.v[3];
        const bool horizontal = c.v[1] == c.v[3] && c.v[0] != c.v[2];
        if (!(vertical || horizontal) || m_penStyle != Coord(PenStyle::Solid) || qAlpha(QRgb(m_penColor)) != 255)
            return false;
        Rule r{vertical, vertical ? c.v[0] : c.v[1], vertical ? std::min(c.v[1], c.v[3]) : std::min(c.v[0], c.v[2]),
               vertical ? std::max(c.v[1], c.v[3]) : std::max(c.v[0], c.v[2]), m_penColor, m_penWidth};
        const QRectF box = ink(r);
        drawRules(&box, r.color);
        const double reach = 2 * halfPen(r.width);
        for (Rule &held : m_rules) {
            if (held.vertical == r.vertical && held.at == r.at && held.color == r.color && held.width == r.width &&
                r.from <= held.to + reach && r.to >= held.from - reach) {
                held.from = std::min(held.from, r.from);
                held.to = std::max(held.to, r.to);
                return true;
            }
        }
        m_rules.push_back(r);
        return true;
    }

    // Before `c` paints: the held rules it would cover drawn first.
    void beforePaint(const Command &c)
    {
        if (m_rules.empty())
            return;
        QRectF box;
        qint64 color = kMixedPaint;
        switch (c.op) {
        case Op::Text: {
            if (m_fontIndex < 0)
                return;
            const ReportFont &spec = m_res.fonts()[size_t(m_fontIndex)];
            if (!m_opaque && !spec.rotation)
                color = m_fontColor.rgba();
            bool other = false;
            for (const Rule &r : m_rules)
                other = other || color == kMixedPaint || Coord(color) != r.color;
            if (!other)
                return;
            // Wide enough for any glyph, however it is turned or leans out of its advance.
            const double reach = toUnits(spec.size / 72.0) + std::abs(c.v[3]);
            box = QRectF(QPointF(c.v[0] - reach, c.v[1] - reach), QPointF(c.v[0] + reach, c.v[1] + reach));
            break;
        }
        case Op::Line: {
            color = qAlpha(QRgb(m_penColor)) == 255 && m_penStyle == Coord(PenStyle::Solid) ? m_penColor : kMixedPaint;
            const double h = halfPen(m_penWidth) * 2;
            box = QRectF(QPointF(c.v[0], c.v[1]), QPointF(c.v[2], c.v[3])).normalized().adjusted(-h, -h, h, h);
            break;
        }
        case Op::FillRect:
            color = qAlpha(QRgb(c.v[4])) == 255 ? c.v[4] : kMixedPaint;
            box = QRectF(QPointF(c.v[0], c.v[1]), QPointF(c.v[2], c.v[3])).normalized();
            break;
        case Op::Polyline:
        case Op::Polygon:
            // Points of any place: every rule is drawn first.
            drawRules();
            return;
        default: {
            const double h = halfPen(m_penWidth) * 4;
            box = QRectF(QPointF(c.v[0], c.v[1]), QPointF(c.v[2], c.v[3])).normalized().adjusted(-h, -h, h, h);
            break;
        }
        }
        drawRules(&box, color);
    }

    void command(const Drawing &d, const Command &c)
    {
        if (m_run && c.op >= Op::Text) {
            if (c.op == Op::Line && holdRule(c))
                return;
            beforePaint(c);
        }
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
            m_penColor = c.v[0];
            m_penWidth = c.v[1];
            m_penStyle = c.v[2];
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
    ReplayRun *m_run;
    double m_fontScale = 1;
    std::unordered_map<int, QFont> m_fonts;
    int m_fontIndex = -1;
    int m_painterFont = -1;
    QColor m_fontColor = Qt::black;
    QPen m_pen;
    Coord m_penColor = 0, m_penWidth = 0, m_penStyle = 0; // as recorded
    std::vector<Rule> m_rules;                            // held back, in the order they came
    std::vector<Rule> m_keptRules;                        // scratch of drawRules
    std::vector<QLineF> m_ruleLines;                      // scratch of drawRules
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
    ReplayRun run;
    for (int i = 0; i < store.pageCount(); ++i) {
        if (i > 0) {
            writer.setPageLayout(pageLayout(store.pages[size_t(i)]));
            writer.newPage();
        }
        Replayer(painter, store, writer.resolution(), QPointF(), &run).play(store.pages[size_t(i)].drawing);
    }
    if (!painter.end())
        throw EFileError(QStringLiteral("Cannot write the PDF file %1.").arg(fileName));
}

} // namespace orv::report
