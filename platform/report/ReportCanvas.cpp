#include "platform/report/ReportCanvas.h"

#include "platform/core/Errors.h"
#include "platform/report/DrawingWriter.h"
#include "platform/report/Picture.h"
#include "platform/report/TextMeasure.h"

#include <cmath>

namespace orv::report {

namespace {

// Sets a flag for the life of a scope.
class FlagGuard {
public:
    explicit FlagGuard(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

constexpr double kEpsilon = 1e-6;

// The numbered slots of saved fonts and tab sets, 1 to 15.
template <typename T, size_t N>
void checkSlot(const std::array<std::optional<T>, N> &, int slot, const char *what)
{
    if (slot < 1 || slot >= int(N))
        throw Exception(QStringLiteral("%1 number %2 is outside 1 to %3.").arg(QLatin1String(what)).arg(slot).arg(N - 1));
}

template <typename T, size_t N>
void saveInSlot(std::array<std::optional<T>, N> &table, int slot, const char *what, const T &value)
{
    checkSlot(table, slot, what);
    table[size_t(slot)] = value;
}

template <typename T, size_t N>
const T &savedInSlot(const std::array<std::optional<T>, N> &table, int slot, const char *what)
{
    checkSlot(table, slot, what);
    if (!table[size_t(slot)])
        throw Exception(QStringLiteral("%1 %2 was not saved.").arg(QLatin1String(what)).arg(slot));
    return *table[size_t(slot)];
}

} // namespace

ReportCanvas::ReportCanvas()
    : m_paperSize(QPageSize(QPageSize::Letter).size(QPageSize::Inch)), m_margins(0.5, 0.5, 0.5, 0.5),
      m_store(std::make_unique<PageStore>()), m_writer(std::make_unique<DrawingWriter>(nullptr, m_store.get()))
{
}

ReportCanvas::~ReportCanvas() = default;

// ---- page set-up ----

void ReportCanvas::setPageSize(const QPageSize &size)
{
    m_paperSize = size.size(QPageSize::Inch);
}

void ReportCanvas::setPageSize(const QSizeF &portraitInches)
{
    if (portraitInches.width() > 0 && portraitInches.height() > 0)
        m_paperSize = portraitInches;
}

void ReportCanvas::setOrientation(QPageLayout::Orientation orientation)
{
    m_orientation = orientation;
}

QSizeF ReportCanvas::configuredPageSize() const
{
    return m_orientation == QPageLayout::Landscape ? m_paperSize.transposed() : m_paperSize;
}

const Page *ReportCanvas::openPage() const
{
    return m_pageOpen && !m_store->pages.empty() ? &m_store->pages.back() : nullptr;
}

double ReportCanvas::pageWidth() const
{
    if (const Page *p = openPage())
        return p->widthInches();
    return configuredPageSize().width();
}

double ReportCanvas::pageHeight() const
{
    if (const Page *p = openPage())
        return p->heightInches();
    return configuredPageSize().height();
}

void ReportCanvas::setMinimumMargins(const QMarginsF &inches)
{
    m_minMargins = inches;
    setMargins(m_margins.left(), m_margins.top(), m_margins.right(), m_margins.bottom());
}

void ReportCanvas::setLeftMargin(double inches)
{
    m_margins.setLeft(std::max(inches, m_minMargins.left()));
}

void ReportCanvas::setTopMargin(double inches)
{
    m_margins.setTop(std::max(inches, m_minMargins.top()));
}

void ReportCanvas::setRightMargin(double inches)
{
    m_margins.setRight(std::max(inches, m_minMargins.right()));
}

void ReportCanvas::setBottomMargin(double inches)
{
    m_margins.setBottom(std::max(inches, m_minMargins.bottom()));
}

void ReportCanvas::setMargins(double left, double top, double right, double bottom)
{
    setLeftMargin(left);
    setTopMargin(top);
    setRightMargin(right);
    setBottomMargin(bottom);
}

// ---- the run ----

void ReportCanvas::execute()
{
    try {
        begin();
        if (onPrint)
            onPrint(*this);
        end();
    } catch (...) {
        m_active = false;
        m_pageOpen = false;
        m_inPageEvent = false;
        throw;
    }
}

void ReportCanvas::begin()
{
    if (m_active)
        throw Exception(QStringLiteral("The report is already running."));
    *m_store = PageStore();
    m_pageNumber = 0;
    m_posStack.clear();
    m_fontStack.clear();
    m_tabStack.clear();
    m_active = true;
    startPage();
}

void ReportCanvas::end()
{
    if (!m_active)
        return;
    finishPage();
    m_active = false;
}

void ReportCanvas::newPage()
{
    if (!m_active)
        throw Exception(QStringLiteral("No report is running."));
    if (m_inPageEvent) // a page event cannot start another page
        return;
    finishPage();
    startPage();
}

void ReportCanvas::startPage()
{
    FlagGuard guard(m_inPageEvent);
    Page page;
    page.number = ++m_pageNumber;
    const QSizeF size = configuredPageSize();
    page.width = toUnits(size.width());
    page.height = toUnits(size.height());
    m_store->pages.push_back(std::move(page));
    m_pageOpen = true;
    m_writer->restart(&m_store->pages.back().drawing);
    home();
    if (onNewPage)
        onNewPage(*this);
    if (onPrintHeader)
        onPrintHeader(*this);
    home();
    const auto listeners = m_listeners;
    for (PageListener *l : listeners)
        l->pageStarted(*this);
}

void ReportCanvas::finishPage()
{
    if (!m_pageOpen)
        return;
    FlagGuard guard(m_inPageEvent);
    const auto listeners = m_listeners;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        (*it)->pageEnding(*this);
    if (onPrintFooter)
        onPrintFooter(*this);
    m_pageOpen = false;
}

PageStore ReportCanvas::takePageStore()
{
    if (m_active)
        throw Exception(QStringLiteral("The report is still running."));
    PageStore out = std::move(*m_store);
    *m_store = PageStore();
    return out;
}

void ReportCanvas::addPageListener(PageListener *listener)
{
    m_listeners.push_back(listener);
}

void ReportCanvas::removePageListener(PageListener *listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void ReportCanvas::breakIfNeeded()
{
    if (!m_autoPageBreak || !m_active || m_inPageEvent || linesLeft() > 0)
        return;
    // The line goes on at the top of the next page as it was: the page events may set
    // tabs and fonts of their own (a page header leaves its tab stops), which must not
    // reach the rest of a row or memo broken here.
    const std::vector<TabStop> tabs = m_tabs;
    const int tab = m_tabIndex;
    const ReportFont font = m_font;
    const std::optional<double> fixedLineHeight = m_fixedLineHeight;
    const TextAlign align = m_textAlign;
    newPage();
    const double top = lineTop(); // below whatever the page events printed
    m_tabs = tabs;
    m_tabIndex = tab;
    m_font = font;
    m_fixedLineHeight = fixedLineHeight;
    m_textAlign = align;
    const double x = m_x;
    setLineTop(top);
    m_x = x;
    m_tabIndex = tab;
}

// ---- position ----

double ReportCanvas::lineHeight() const
{
    return m_fixedLineHeight ? *m_fixedLineHeight : fontLineHeight();
}

double ReportCanvas::refOffset() const
{
    const FontMetrics &m = fontMetrics(m_font);
    const double lh = lineHeight();
    switch (m_textAlign) {
    case TextAlign::Top: return lh - m.descent - m.ascent;
    case TextAlign::Bottom: return lh;
    case TextAlign::Baseline: break;
    }
    return lh - m.descent;
}

double ReportCanvas::baseline() const
{
    const FontMetrics &m = fontMetrics(m_font);
    switch (m_textAlign) {
    case TextAlign::Top: return m_y + m.ascent;
    case TextAlign::Bottom: return m_y - m.descent;
    case TextAlign::Baseline: break;
    }
    return m_y;
}

double ReportCanvas::lineBottom() const
{
    return baseline() + fontMetrics(m_font).descent;
}

double ReportCanvas::lineTop() const
{
    return lineBottom() - lineHeight();
}

void ReportCanvas::setYPos(double y)
{
    m_y = y;
    m_lineRef = refOffset();
}

void ReportCanvas::gotoXY(double x, double y)
{
    m_x = x;
    setYPos(y);
}

void ReportCanvas::setLineTop(double y)
{
    m_x = m_margins.left();
    m_lineRef = refOffset();
    m_y = y + m_lineRef;
    m_tabIndex = 0;
}

void ReportCanvas::home()
{
    m_x = m_margins.left();
    m_lineRef = refOffset();
    m_y = m_margins.top() + m_lineRef;
    m_tabIndex = 0;
}

void ReportCanvas::newLine()
{
    m_y += lineHeight();
    m_x = m_margins.left();
    m_tabIndex = 0;
}

void ReportCanvas::pushPos()
{
    m_posStack.push_back({m_x, m_y, m_lineRef, m_tabIndex});
}

void ReportCanvas::popPos()
{
    if (m_posStack.empty())
        return;
    const SavedPos p = m_posStack.back();
    m_posStack.pop_back();
    m_x = p.x;
    m_y = p.y;
    m_lineRef = p.lineRef;
    m_tabIndex = p.tab;
}

void ReportCanvas::setLineHeight(double inches)
{
    const double top = m_y - m_lineRef;
    m_fixedLineHeight = std::max(inches, 0.0);
    m_lineRef = refOffset();
    m_y = top + m_lineRef;
}

void ReportCanvas::adjustLine()
{
    const double top = m_y - m_lineRef;
    m_fixedLineHeight.reset();
    m_lineRef = refOffset();
    m_y = top + m_lineRef;
}

int ReportCanvas::linesLeft() const
{
    const double lh = lineHeight();
    if (lh <= 0)
        return 0;
    const double n = std::floor((bottomLimit() - lineBottom()) / lh + kEpsilon) + 1;
    return n < 0 ? 0 : n > 1e6 ? 1000000 : int(n);
}

// ---- fonts ----

void ReportCanvas::setFont(const ReportFont &font)
{
    m_font = font;
    m_font.rotation = normalizedRotation(font.rotation);
}

void ReportCanvas::setFontName(const QString &family)
{
    m_font.family = family;
}

void ReportCanvas::setFontSize(double points)
{
    m_font.size = points > 0 ? points : 1;
}

void ReportCanvas::setBold(bool on)
{
    m_font.bold = on;
}

void ReportCanvas::setItalic(bool on)
{
    m_font.italic = on;
}

void ReportCanvas::setUnderline(bool on)
{
    m_font.underline = on;
}

void ReportCanvas::setStrikeOut(bool on)
{
    m_font.strikeOut = on;
}

void ReportCanvas::setFontColor(const QColor &color)
{
    m_font.color = color.rgba();
}

void ReportCanvas::setFontRotation(int degrees)
{
    m_font.rotation = normalizedRotation(degrees);
}

double ReportCanvas::fontAscent() const
{
    return fontMetrics(m_font).ascent;
}

double ReportCanvas::fontDescent() const
{
    return fontMetrics(m_font).descent;
}

double ReportCanvas::fontLineHeight() const
{
    return fontMetrics(m_font).lineSpacing;
}

double ReportCanvas::textWidth(const QString &text) const
{
    return report::textWidth(m_font, text);
}

QString ReportCanvas::fitText(const QString &text, double width) const
{
    if (textWidth(text) <= width + kEpsilon)
        return text;
    // The longest prefix that fits, found by halving.
    int lo = 0, hi = int(text.size());
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (textWidth(text.left(mid)) <= width + kEpsilon)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

void ReportCanvas::saveFont(int slot)
{
    saveInSlot(m_savedFonts, slot, "Font", m_font);
}

void ReportCanvas::restoreFont(int slot)
{
    m_font = savedInSlot(m_savedFonts, slot, "Font");
}

void ReportCanvas::pushFont()
{
    m_fontStack.push_back(m_font);
}

void ReportCanvas::popFont()
{
    if (m_fontStack.empty())
        return;
    m_font = m_fontStack.back();
    m_fontStack.pop_back();
}

// ---- text ----

void ReportCanvas::emitText(double x, double baselineY, const QString &text, Justify anchor)
{
    if (text.isEmpty())
        return;
    if (DrawingWriter *w = figures())
        w->text(x, baselineY, text, textWidth(text), anchor);
}

void ReportCanvas::print(const QString &text)
{
    emitText(m_x, baseline(), text, Justify::Left);
    m_x += textWidth(text);
}

void ReportCanvas::printLeft(const QString &text, double x)
{
    emitText(x, baseline(), text, Justify::Left);
}

void ReportCanvas::printCenter(const QString &text, double x)
{
    emitText(x, baseline(), text, Justify::Center);
}

void ReportCanvas::printRight(const QString &text, double x)
{
    emitText(x, baseline(), text, Justify::Right);
}

void ReportCanvas::printXY(double x, double y, const QString &text)
{
    gotoXY(x, y);
    print(text);
}

void ReportCanvas::printDecimal(const QString &text, double x)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString before = dot < 0 ? text : text.left(dot);
    emitText(x - textWidth(before), baseline(), text, Justify::Left);
}

// ---- tabs ----

void ReportCanvas::clearTabs()
{
    m_tabs.clear();
    m_tabIndex = 0;
}

void ReportCanvas::setTab(double position, Justify justify, double width, int margin, int boxLines, int shade)
{
    TabStop t;
    if (std::isnan(position))
        t.left = m_tabs.empty() ? m_margins.left() : m_tabs.back().right();
    else
        t.left = position;
    t.width = std::max(width, 0.0);
    t.justify = justify;
    t.margin = std::max(margin, 0);
    t.boxLines = boxLines & BoxAll;
    t.shade = std::clamp(shade, 0, 100);
    m_tabs.push_back(t);
}

const TabStop &ReportCanvas::tabStop(int index) const
{
    if (index < 0 || index >= int(m_tabs.size()))
        throw Exception(QStringLiteral("There is no tab stop %1.").arg(index));
    return m_tabs[size_t(index)];
}

void ReportCanvas::drawCell(const TabStop &t, int lines, bool shade)
{
    if (!m_pageOpen)
        return;
    const double top = lineTop(), bottom = lineBottom();
    if (shade && t.shade > 0)
        m_writer->fillRect(t.left, top, t.right(), bottom, shadeColor(m_shadeTint, t.shade));
    if (!(lines & BoxAll))
        return;
    DrawingWriter *w = figures();
    if (lines & BoxLeft)
        w->line(t.left, top, t.left, bottom);
    if (lines & BoxRight)
        w->line(t.right(), top, t.right(), bottom);
    if (lines & BoxTop)
        w->line(t.left, top, t.right(), top);
    if (lines & BoxBottom)
        w->line(t.left, bottom, t.right(), bottom);
}

void ReportCanvas::printTab(const QString &text, int extraLines)
{
    const int i = m_tabIndex;
    if (i >= int(m_tabs.size())) {
        ++m_tabIndex;
        return;
    }
    breakIfNeeded();
    if (i >= int(m_tabs.size()))
        return;
    const TabStop t = m_tabs[size_t(i)];
    drawCell(t, t.boxLines | (extraLines & BoxAll), true);
    if (!text.isEmpty()) {
        const double inner = t.width - 2 * t.margin / 100.0;
        const QString s = fitText(text, inner);
        switch (t.justify) {
        case Justify::Center: emitText((t.left + t.right()) / 2, baseline(), s, Justify::Center); break;
        case Justify::Right: emitText(t.innerRight(), baseline(), s, Justify::Right); break;
        case Justify::Left:
        case Justify::Block: emitText(t.innerLeft(), baseline(), s, Justify::Left); break;
        }
    }
    m_tabIndex = i + 1;
    m_x = t.right();
}

void ReportCanvas::saveTabs(int slot)
{
    saveInSlot(m_savedTabs, slot, "Tab set", m_tabs);
}

void ReportCanvas::restoreTabs(int slot)
{
    m_tabs = savedInSlot(m_savedTabs, slot, "Tab set");
    m_tabIndex = 0;
}

void ReportCanvas::pushTabs()
{
    m_tabStack.emplace_back(m_tabs, m_tabIndex);
}

void ReportCanvas::popTabs()
{
    if (m_tabStack.empty())
        return;
    m_tabs = std::move(m_tabStack.back().first);
    m_tabIndex = m_tabStack.back().second;
    m_tabStack.pop_back();
}

void ReportCanvas::drawTabRule(int lines)
{
    for (const TabStop &t : m_tabs)
        drawCell(t, lines, false);
}

void ReportCanvas::drawTabCells()
{
    for (const TabStop &t : m_tabs)
        drawCell(t, t.boxLines, true);
}

// ---- memo buffers ----

void ReportCanvas::setMemoTabs(MemoBuffer &memo, int first, int last) const
{
    memo.setPrintStart(tabStop(first).innerLeft());
    memo.setPrintEnd(tabStop(last).innerRight());
}

int ReportCanvas::memoLines(const MemoBuffer &memo) const
{
    return int(wrapText(m_font, memo.m_text, memo.m_pos, memo.width()).size());
}

std::vector<WrappedLine> ReportCanvas::wrap(const QString &text, double width) const
{
    return wrapText(m_font, text, 0, width);
}

int ReportCanvas::printMemo(MemoBuffer &memo, int maxLines, bool printTabs)
{
    int printed = 0;
    // Each line starts where the one before it ended, so the lines to print are wrapped at
    // once and printed one after another; only a memo that a page event on the way moved
    // or narrowed is wrapped again from where it now stands.
    std::vector<WrappedLine> lines;
    size_t next = 0;
    int expected = -1;
    double wrappedWidth = 0;
    while ((maxLines < 0 || printed < maxLines) && !memo.atEnd()) {
        if (memo.m_pos != expected || memo.width() != wrappedWidth || next >= lines.size()) {
            wrappedWidth = memo.width();
            lines = wrapText(m_font, memo.m_text, memo.m_pos, wrappedWidth, maxLines < 0 ? -1 : maxLines - printed);
            next = 0;
        }
        if (next >= lines.size())
            break;
        const WrappedLine line = lines[next++];
        expected = line.end;
        breakIfNeeded();
        if (printTabs)
            drawTabCells();
        const double start = memo.printStart(), end = memo.printEnd(), y = baseline();
        Justify j = memo.justify();
        if (j == Justify::Block) {
            const QStringList words = line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (line.paragraphEnd || words.size() < 2) {
                j = Justify::Left;
            } else {
                double total = 0;
                std::vector<double> widths;
                for (const QString &w : words) {
                    widths.push_back(textWidth(w));
                    total += widths.back();
                }
                const double gap = (end - start - total) / double(words.size() - 1);
                double x = start;
                for (qsizetype k = 0; k < words.size(); ++k) {
                    emitText(x, y, words[k], Justify::Left);
                    x += widths[size_t(k)] + gap;
                }
            }
        }
        switch (j) {
        case Justify::Left: emitText(start, y, line.text, Justify::Left); break;
        case Justify::Center: emitText((start + end) / 2, y, line.text, Justify::Center); break;
        case Justify::Right: emitText(end, y, line.text, Justify::Right); break;
        case Justify::Block: break;
        }
        memo.m_pos = line.end;
        newLine();
        ++printed;
    }
    return printed;
}

// ---- pens, brushes and figures ----

void ReportCanvas::writerState()
{
    m_writer->setFont(m_font);
    m_writer->setPen(m_pen);
    m_writer->setBrush(m_brush);
    m_writer->setTextBackground(m_opaqueText, m_textBackground);
}

void ReportCanvas::setPen(const QColor &color, double widthPixels, PenStyle style)
{
    m_pen.color = color.rgba();
    m_pen.style = style;
    setPenWidth(widthPixels);
}

void ReportCanvas::setPenWidth(double widthPixels)
{
    m_pen.width = toUnits(std::max(widthPixels, 0.0) / kDeviceResolution);
}

QColor ReportCanvas::penColor() const
{
    return QColor::fromRgba(m_pen.color);
}

double ReportCanvas::penWidth() const
{
    return toInches(m_pen.width) * kDeviceResolution;
}

void ReportCanvas::setBrush(const QColor &color, BrushStyle style)
{
    m_brush.color = color.rgba();
    m_brush.style = style;
}

QColor ReportCanvas::brushColor() const
{
    return QColor::fromRgba(m_brush.color);
}

void ReportCanvas::setTextBackground(bool opaque, const QColor &color)
{
    m_opaqueText = opaque;
    m_textBackground = color.rgba();
}

void ReportCanvas::moveTo(double x, double y)
{
    m_penX = x;
    m_penY = y;
}

void ReportCanvas::lineTo(double x, double y)
{
    drawLine(m_penX, m_penY, x, y);
    m_penX = x;
    m_penY = y;
}

DrawingWriter *ReportCanvas::figures()
{
    if (!m_pageOpen)
        return nullptr;
    writerState();
    return m_writer.get();
}

void ReportCanvas::drawLine(double x1, double y1, double x2, double y2)
{
    if (DrawingWriter *w = figures())
        w->line(x1, y1, x2, y2);
}

void ReportCanvas::drawRect(double left, double top, double right, double bottom)
{
    if (DrawingWriter *w = figures())
        w->rect(left, top, right, bottom);
}

void ReportCanvas::fillRect(double left, double top, double right, double bottom, const QColor &color)
{
    if (m_pageOpen)
        m_writer->fillRect(left, top, right, bottom, color.rgba());
}

void ReportCanvas::shadeRect(double left, double top, double right, double bottom, int percent)
{
    if (m_pageOpen && percent > 0)
        m_writer->fillRect(left, top, right, bottom, shadeColor(m_shadeTint, percent));
}

void ReportCanvas::drawRoundRect(double left, double top, double right, double bottom, double cornerWidth,
                                 double cornerHeight)
{
    if (DrawingWriter *w = figures())
        w->roundRect(left, top, right, bottom, cornerWidth, cornerHeight);
}

void ReportCanvas::drawEllipse(double left, double top, double right, double bottom)
{
    if (DrawingWriter *w = figures())
        w->ellipse(left, top, right, bottom);
}

void ReportCanvas::drawArc(double left, double top, double right, double bottom, double startAngle, double spanAngle)
{
    if (DrawingWriter *w = figures())
        w->arc(Op::Arc, left, top, right, bottom, startAngle, spanAngle);
}

void ReportCanvas::drawChord(double left, double top, double right, double bottom, double startAngle,
                             double spanAngle)
{
    if (DrawingWriter *w = figures())
        w->arc(Op::Chord, left, top, right, bottom, startAngle, spanAngle);
}

void ReportCanvas::drawPie(double left, double top, double right, double bottom, double startAngle, double spanAngle)
{
    if (DrawingWriter *w = figures())
        w->arc(Op::Pie, left, top, right, bottom, startAngle, spanAngle);
}

void ReportCanvas::drawPolyline(const QPolygonF &points)
{
    if (DrawingWriter *w = figures())
        w->polyline(points);
}

void ReportCanvas::drawPolygon(const QPolygonF &points)
{
    if (DrawingWriter *w = figures())
        w->polygon(points);
}

void ReportCanvas::drawImage(const QRectF &rect, const QImage &image)
{
    if (!m_pageOpen)
        return;
    m_writer->image(rect.left(), rect.top(), rect.right(), rect.bottom(), image);
}

void ReportCanvas::drawPhoto(const QRectF &rect, const QImage &image)
{
    if (!m_pageOpen)
        return;
    m_writer->image(rect.left(), rect.top(), rect.right(), rect.bottom(), image, true);
}

void ReportCanvas::drawPicture(const QRectF &rect, const Picture &picture)
{
    const QSizeF size = picture.size();
    if (!m_pageOpen || size.width() <= 0 || size.height() <= 0)
        return;
    CoordMap map;
    map.sx = rect.width() / size.width();
    map.sy = rect.height() / size.height();
    map.dx = rect.left();
    map.dy = rect.top();
    Drawing &page = m_store->pages.back().drawing;
    copyDrawing(picture.drawing(), picture, page, *m_store, map);
    // The picture changed the state in force on the page: the canvas states its own again.
    m_writer->restart(&page);
}

} // namespace orv::report
