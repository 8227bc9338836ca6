/*
 * Shows one page of a page store as a widget exactly as large as that page at the current zoom.
 * Changes of page and zoom take one path: the value is brought into range, stored, the widget
 * resized, a repaint requested and then a signal emitted, so listeners read the new state.
 * Painting and mouse presses convert between inches and pixels with the same factor, which keeps
 * clicks in step with the drawing. Scrolling keys reach one handler, either from the widget itself
 * or through an event filter on other widgets.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/PageRenderer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

namespace orv::report {

ReportPreview::ReportPreview(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resizeToPage();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setScrollArea(QScrollArea *area)
{
    m_area = area;
    // A null area only drops the link: scrollByKey() then refuses every key, and viewportSize()
    // falls back to the parent or the widget itself.
    if (!area)
        return;
    area->setWidgetResizable(false);
    area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area->setBackgroundRole(QPalette::Dark);
    area->setWidget(this);
    takeScrollKeysFrom(area);
}

void ReportPreview::setPages(std::shared_ptr<const PageStore> store)
{
    m_store = std::move(store);
    // Page 0 stands for an empty or absent store. Painting and pageSizeInches() test for it before
    // they index the store with m_page - 1.
    m_page = pageCount() > 0 ? 1 : 0;
    resizeToPage();
    update();
    emit pageChanged(m_page, pageCount());
}

void ReportPreview::setPages(PageStore store)
{
    setPages(std::make_shared<const PageStore>(std::move(store)));
}

void ReportPreview::clear()
{
    setPages(std::shared_ptr<const PageStore>());
}

void ReportPreview::setCurrentPage(int page)
{
    const int count = pageCount();
    // The empty store is handled apart because std::clamp needs a lower bound no greater than the
    // upper one. With 5 pages, nextPage() on page 5 asks for 6, gets 5 and returns below without a
    // signal.
    const int to = count == 0 ? 0 : std::clamp(page, 1, count);
    if (to == m_page)
        return;
    m_page = to;
    resizeToPage();
    update();
    emit pageChanged(m_page, count);
}

void ReportPreview::setZoom(double percent)
{
    // NaN would pass through the clamp and compare unequal to everything, so it is refused before
    // it can become the zoom.
    if (!std::isfinite(percent))
        return;
    const double to = std::clamp(percent, kMinZoom, kMaxZoom);
    if (to == m_zoom)
        return;
    m_zoom = to;
    resizeToPage();
    update();
    emit zoomChanged(m_zoom);
}

QSize ReportPreview::viewportSize() const
{
    // This is the viewport's size as if the scroll bars were hidden, so a fit does not depend on
    // whether they are showing now.
    if (m_area)
        return m_area->maximumViewportSize();
    if (parentWidget())
        return parentWidget()->size();
    return size();
}

double ReportPreview::wholePageZoom() const
{
    const QSize vp = viewportSize();
    const QSizeF page = pageSizeInches();
    const double dpi = screenResolution();
    // The tighter direction decides. A Letter page at 96 dots per inch is 816 by 1056 pixels; in a
    // viewport of 1000 by 800 the ratios are 1.23 and 0.76, giving about 75.8 percent.
    return std::clamp(std::min(vp.width() / (page.width() * dpi), vp.height() / (page.height() * dpi)) * 100,
                      kMinZoom, kMaxZoom);
}

double ReportPreview::pageWidthZoom() const
{
    QSize vp = viewportSize();
    // The page is then taller than the viewport: leave room for the vertical scroll bar.
    if (m_area && m_area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        vp.rwidth() -= m_area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return std::clamp(vp.width() / (pageSizeInches().width() * screenResolution()) * 100, kMinZoom, kMaxZoom);
}

double ReportPreview::screenResolution() const
{
    if (m_screenDpi > 0)
        return m_screenDpi;
    const int dpi = logicalDpiX();
    return dpi > 0 ? dpi : 96;
}

void ReportPreview::setScreenResolution(double dotsPerInch)
{
    // Zero or a negative value goes back to the widget's own logical resolution.
    m_screenDpi = dotsPerInch > 0 ? dotsPerInch : 0;
    resizeToPage();
    update();
}

QPointF ReportPreview::pageToWidget(const QPointF &inches) const
{
    return inches * pixelsPerInch();
}

QPointF ReportPreview::widgetToPage(const QPointF &pixels) const
{
    return pixels / pixelsPerInch();
}

QSizeF ReportPreview::pageSizeInches() const
{
    if (m_page > 0 && m_store) {
        const Page &p = m_store->pages[size_t(m_page - 1)];
        if (p.width > 0 && p.height > 0)
            return QSizeF(p.widthInches(), p.heightInches());
    }
    // The fallback keeps both sides above zero, which the fitting zooms need because they divide
    // by them.
    return QSizeF(8.5, 11);
}

void ReportPreview::resizeToPage()
{
    const QSizeF page = pageSizeInches() * pixelsPerInch();
    resize(qMax(1, qRound(page.width())), qMax(1, qRound(page.height())));
}

void ReportPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The widget is marked as painting itself opaquely, so Qt does not erase it first and this
    // fill has to cover all of it.
    painter.fillRect(rect(), Qt::white);
    if (m_page > 0 && m_store)
        paintPage(painter, *m_store, m_page - 1, pixelsPerInch());
    if (overlay)
        overlay(painter);
}

void ReportPreview::mousePressEvent(QMouseEvent *event)
{
    emit pagePressed(widgetToPage(event->position()), event->button(), event->modifiers(), event->position().toPoint());
}

bool ReportPreview::scrollByKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!m_area)
        return false;
    QScrollBar *v = m_area->verticalScrollBar();
    QScrollBar *h = m_area->horizontalScrollBar();
    // Other modifier bits, such as the one Qt sets for keypad keys, are masked out so that they
    // don't make a plain key look modified.
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool plainOrCtrl = mods == Qt::NoModifier || mods == Qt::ControlModifier;
    const QSize vp = m_area->viewport()->size();
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!plainOrCtrl)
            return false;
        v->setValue(v->value() + (key == Qt::Key_PageUp ? -vp.height() : vp.height()));
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!plainOrCtrl)
            return false;
        v->setValue(key == Qt::Key_Home ? v->minimum() : v->maximum());
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!plainOrCtrl)
            return false;
        v->setValue(v->value() + (key == Qt::Key_Up ? -v->singleStep() : v->singleStep()));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int sign = key == Qt::Key_Left ? -1 : 1;
        if (mods == Qt::ControlModifier)
            h->setValue(h->value() + sign * h->singleStep());
        else if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
            h->setValue(h->value() + sign * vp.width());
        else
            return false;
        return true;
    }
    default:
        return false;
    }
}

void ReportPreview::takeScrollKeysFrom(QWidget *widget)
{
    if (widget)
        widget->installEventFilter(this);
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    if (!scrollByKey(event->key(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // The widget's own key presses are left to keyPressEvent(). Returning true for a watched
    // widget keeps the key from reaching it.
    if (event->type() == QEvent::KeyPress && watched != this) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (scrollByKey(key->key(), key->modifiers()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orv::report
