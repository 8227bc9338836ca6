#pragma once
// The screen preview of a recorded report: the image of one page, drawn into a scroll
// area that its user owns (a preview window, a pane of a screen, the document view of a
// fill-in form). The widget is exactly the page: a point (x, y) inches from the page's
// top-left corner is at widget pixel (x, y) * pixelsPerInch(), where pixelsPerInch() is
// the screen's resolution times the zoom percent / 100.
//
// Users can paint over the page (the overlay hook, in widget pixels, after the page) and
// receive mouse presses on it in page inches (pagePressed).

#include "platform/report/PageStore.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <memory>

class QKeyEvent;

namespace orv::report {

class ReportPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 10;
    static constexpr double kMaxZoom = 400;
    static constexpr double kZoomStep = 10;

    explicit ReportPreview(QWidget *parent = nullptr);
    ~ReportPreview() override;

    // Makes the preview the widget of `area` (the area owns it from then on). The fitting
    // zooms fit the page into the area's viewport.
    void setScrollArea(QScrollArea *area);
    QScrollArea *scrollArea() const { return m_area; }

    // The pages to show; the first page is shown. An empty store shows nothing.
    void setPages(std::shared_ptr<const PageStore> store);
    void setPages(PageStore store);
    void clear();
    const PageStore *pages() const { return m_store.get(); }
    int pageCount() const { return m_store ? m_store->pageCount() : 0; }
    // From 1; 0 while there is no page.
    int currentPage() const { return m_page; }
    // Brought into 1..pageCount().
    void setCurrentPage(int page);
    void nextPage() { setCurrentPage(m_page + 1); }
    void prevPage() { setCurrentPage(m_page - 1); }

    // The zoom in percent, kept within kMinZoom..kMaxZoom.
    double zoom() const { return m_zoom; }
    void setZoom(double percent);
    void zoomIn() { setZoom(m_zoom + kZoomStep); }
    void zoomOut() { setZoom(m_zoom - kZoomStep); }
    // The zooms that show the whole page, and the page's width, in the viewport.
    double wholePageZoom() const;
    double pageWidthZoom() const;
    void zoomWholePage() { setZoom(wholePageZoom()); }
    void zoomPageWidth() { setZoom(pageWidthZoom()); }

    // The screen's pixels per inch at zoom 100: the widget's logical resolution unless set.
    double screenResolution() const;
    void setScreenResolution(double dotsPerInch);
    double pixelsPerInch() const { return screenResolution() * m_zoom / 100; }

    QPointF pageToWidget(const QPointF &inches) const;
    QPointF widgetToPage(const QPointF &pixels) const;
    // The size of the current page in inches (Letter while there is none).
    QSizeF pageSizeInches() const;

    // Painted after the page with the painter in widget pixels.
    std::function<void(QPainter &painter)> overlay;

    // The scrolling keys: Page Up/Down and Home/End (alone or with Ctrl) scroll by the
    // viewport's height or to the top or bottom, Up/Down (alone or with Ctrl) by a step,
    // Ctrl+Left/Right by a step and Ctrl+Shift+Left/Right by the viewport's width. True
    // when the key is one of these (it is then consumed).
    bool scrollByKey(int key, Qt::KeyboardModifiers modifiers);
    // Lets `widget` (a zoom or page box, a screen) scroll the preview with those keys.
    void takeScrollKeysFrom(QWidget *widget);

signals:
    void pagePressed(const QPointF &inches, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                     const QPoint &widgetPos);
    void pageChanged(int page, int pageCount);
    void zoomChanged(double percent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void resizeToPage();
    QSize viewportSize() const;

    std::shared_ptr<const PageStore> m_store;
    QPointer<QScrollArea> m_area;
    int m_page = 0;
    double m_zoom = 100;
    double m_screenDpi = 0;
};

} // namespace orv::report
