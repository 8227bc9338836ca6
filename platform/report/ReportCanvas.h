#pragma once
// The report canvas: what the printing code draws on. Positions are inches from the page's
// top-left corner. A report run begins, fires its print event, and ends; every page it
// makes is recorded once into a page store, which the outputs replay.
//
// The print position. yPos() is the text line that the vertical text alignment names: by
// default the baseline of the current line. The current line is a box of lineHeight()
// whose bottom is the descent below the baseline; tab cells fill that box, and lines
// printed one after another with newLine() tile without gaps. The line height follows the
// current font (its line spacing) unless it is set to a fixed value. adjustLine() refits
// the current line to the font now in force, keeping the line's top where it is.
//
// Page flow. linesLeft() counts the lines that still fit above the bottom margin, the
// current one included. Printing into a tab or a memo line on a line that no longer fits
// starts a new page first (unless automatic page breaks are off), and the row goes on there
// in its own tab stops and font, below whatever the page events printed; other texts and
// the figures never start a page. newPage() ends the page (its footer event), records it,
// and starts the next one (new-page and header events), after which the position is at the
// top of the printable area.

#include "platform/report/MemoBuffer.h"
#include "platform/report/PageStore.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPolygonF>
#include <QRectF>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace orv::report {

class DrawingWriter;
class Picture;

// A tab stop as it stands on the page.
struct TabStop {
    double left = 0;   // inches from the page's left edge
    double width = 0;
    Justify justify = Justify::Left;
    int margin = 0;    // inner margin, hundredths of an inch
    int boxLines = BoxNone;
    int shade = 0;     // percent

    double right() const { return left + width; }
    double innerLeft() const { return left + margin / 100.0; }
    double innerRight() const { return right() - margin / 100.0; }
};

class ReportCanvas {
public:
    // A tab stop position that means "where the previous stop ends" (the left margin for
    // the first stop).
    static constexpr double kAfterPrevious = std::numeric_limits<double>::quiet_NaN();
    static constexpr int kSavedSlots = 15;

    ReportCanvas();
    ~ReportCanvas();
    ReportCanvas(const ReportCanvas &) = delete;
    ReportCanvas &operator=(const ReportCanvas &) = delete;

    // ---- page set-up (a change of size or orientation applies from the next page) ----
    void setPageSize(const QPageSize &size);
    void setPageSize(const QSizeF &portraitInches);
    void setOrientation(QPageLayout::Orientation orientation);
    QPageLayout::Orientation orientation() const { return m_orientation; }
    // The size of the current page (of the first page before the run begins).
    double pageWidth() const;
    double pageHeight() const;

    // The printer's unprintable border; margins are never set below it.
    void setMinimumMargins(const QMarginsF &inches);
    QMarginsF minimumMargins() const { return m_minMargins; }
    void setLeftMargin(double inches);
    void setTopMargin(double inches);
    void setRightMargin(double inches);
    void setBottomMargin(double inches);
    void setMargins(double left, double top, double right, double bottom);
    double leftMargin() const { return m_margins.left(); }
    double topMargin() const { return m_margins.top(); }
    double rightMargin() const { return m_margins.right(); }
    double bottomMargin() const { return m_margins.bottom(); }

    // ---- the run ----
    std::function<void(ReportCanvas &)> onPrint;       // the body of the report
    std::function<void(ReportCanvas &)> onNewPage;     // each page as it starts, the first included
    std::function<void(ReportCanvas &)> onPrintHeader; // each page, after onNewPage
    std::function<void(ReportCanvas &)> onPrintFooter; // each page as it ends, the last included

    // Runs the report: begin(), onPrint, end(). An exception from an event ends the run
    // (the report is no longer active) and passes to the caller.
    void execute();
    void begin();
    void end();
    // Started and not yet finished.
    bool isActive() const { return m_active; }
    void newPage();
    // The number of the page being printed, counted from 1 through the whole run.
    int currentPage() const { return m_pageNumber; }
    void setAutoPageBreak(bool on) { m_autoPageBreak = on; }
    bool autoPageBreak() const { return m_autoPageBreak; }

    const PageStore &pageStore() const { return *m_store; }
    // Hands over the recorded pages once the run has ended; the canvas keeps an empty store.
    PageStore takePageStore();

    // Shells and table printers follow the page flow through a listener.
    class PageListener {
    public:
        virtual ~PageListener() = default;
        virtual void pageStarted(ReportCanvas &) {}
        virtual void pageEnding(ReportCanvas &) {}
    };
    void addPageListener(PageListener *listener);
    void removePageListener(PageListener *listener);

    // ---- position ----
    double xPos() const { return m_x; }
    double yPos() const { return m_y; }
    void setXPos(double x) { m_x = x; }
    void setYPos(double y);
    void gotoXY(double x, double y);
    // Makes `y` the top of the current line, at the left margin.
    void setLineTop(double y);
    // To the left margin and the first line below the top margin.
    void home();
    // To the left margin of the next line; the next tab is the first.
    void newLine();
    void pushPos();
    void popPos();
    TextAlign textAlign() const { return m_textAlign; }
    void setTextAlign(TextAlign align) { m_textAlign = align; }

    double lineHeight() const;
    // A fixed line height; setLineHeightFromFont() lets it follow the font again.
    void setLineHeight(double inches);
    void setLineHeightFromFont() { m_fixedLineHeight.reset(); }
    bool lineHeightFromFont() const { return !m_fixedLineHeight; }
    // Refits the current line to the current font (keeping its top); the line height then
    // follows the font.
    void adjustLine();
    double lineTop() const;
    double lineBottom() const;
    // The y below which no line of the body goes: the bottom margin line.
    double bottomLimit() const { return pageHeight() - m_margins.bottom(); }
    int linesLeft() const;

    // ---- fonts ----
    const ReportFont &font() const { return m_font; }
    void setFont(const ReportFont &font);
    void setFontName(const QString &family);
    void setFontSize(double points);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setStrikeOut(bool on);
    void setFontColor(const QColor &color);
    void setFontRotation(int degrees);
    double fontAscent() const;
    double fontDescent() const;
    double fontHeight() const { return fontAscent() + fontDescent(); }
    // The line spacing of the current font.
    double fontLineHeight() const;
    double textWidth(const QString &text) const;
    // `text` cut from its end, character by character, until it is at most `width` wide.
    QString fitText(const QString &text, double width) const;
    void saveFont(int slot);    // slots 1 to 15
    void restoreFont(int slot);
    void pushFont();
    void popFont();

    // ---- text ----
    // At the current position; the position moves past the text.
    void print(const QString &text);
    void printLeft(const QString &text, double x);
    void printCenter(const QString &text, double x);
    void printRight(const QString &text, double x);
    // Goes to (x, y) and prints there.
    void printXY(double x, double y, const QString &text);
    // The part before the first full stop ends at `x`, the rest starts there.
    void printDecimal(const QString &text, double x);

    // ---- tabs ----
    void clearTabs();
    // `position` is inches from the page's left edge, or kAfterPrevious; `margin` is in
    // hundredths of an inch, `shade` in percent.
    void setTab(double position, Justify justify, double width, int margin = 0, int boxLines = BoxNone,
                int shade = 0);
    int tabCount() const { return int(m_tabs.size()); }
    const TabStop &tabStop(int index) const; // 0-based
    const std::vector<TabStop> &tabs() const { return m_tabs; }
    // The next tab, 0-based; newLine() and the tab set operations set it to 0.
    int currentTab() const { return m_tabIndex; }
    void setCurrentTab(int index) { m_tabIndex = std::max(0, index); }
    // Prints `text` into the next tab: its shading, its box lines (with `extraLines` added)
    // and the text, cut to the tab's width less twice its margin. Past the last tab nothing
    // prints.
    void printTab(const QString &text, int extraLines = BoxNone);
    // Moves to the next tab without printing.
    void skipTab() { ++m_tabIndex; }
    void saveTabs(int slot); // slots 1 to 15
    void restoreTabs(int slot);
    void pushTabs();
    void popTabs();
    // The tint that tab shading is a percentage of (black unless set).
    void setTabShadeColor(const QColor &color) { m_shadeTint = color.rgb(); }
    QColor tabShadeColor() const { return QColor::fromRgb(m_shadeTint); }
    // Draws the given box lines of every tab stop on the current line (a rule across the
    // columns), without moving.
    void drawTabRule(int lines = BoxTop);
    // Draws every tab stop's shading and box lines on the current line, without text.
    void drawTabCells();

    // ---- memo buffers ----
    // The range of a memo: from the inner left of tab `first` to the inner right of tab `last`.
    void setMemoTabs(MemoBuffer &memo, int first, int last) const;
    // The lines the unprinted rest of the memo takes in its range in the current font.
    int memoLines(const MemoBuffer &memo) const;
    // Prints at most `maxLines` lines (all when negative) of the rest of the memo, one per
    // line, each followed by newLine(); with `printTabs` every tab stop's shading and box
    // lines are drawn on each line too. Returns the number of lines printed.
    int printMemo(MemoBuffer &memo, int maxLines = -1, bool printTabs = false);
    // The lines `text` takes at `width` in the current font.
    std::vector<WrappedLine> wrap(const QString &text, double width) const;

    // ---- pens, brushes and figures ----
    void setPen(const QColor &color, double widthPixels = 1, PenStyle style = PenStyle::Solid);
    void setPenWidth(double widthPixels);
    QColor penColor() const;
    double penWidth() const; // device pixels
    PenStyle penStyle() const { return m_pen.style; }
    void setBrush(const QColor &color, BrushStyle style = BrushStyle::Solid);
    QColor brushColor() const;
    BrushStyle brushStyle() const { return m_brush.style; }
    void setTextBackground(bool opaque, const QColor &color = Qt::white);
    bool textBackgroundOpaque() const { return m_opaqueText; }
    QColor textBackgroundColor() const { return QColor::fromRgba(m_textBackground); }

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void drawLine(double x1, double y1, double x2, double y2);
    // Outlined with the pen and filled with the brush.
    void drawRect(double left, double top, double right, double bottom);
    void fillRect(double left, double top, double right, double bottom, const QColor &color);
    // Shading of `percent` in the tab shade tint.
    void shadeRect(double left, double top, double right, double bottom, int percent);
    void drawRoundRect(double left, double top, double right, double bottom, double cornerWidth,
                       double cornerHeight);
    void drawEllipse(double left, double top, double right, double bottom);
    // Angles in degrees, counter-clockwise from three o'clock.
    void drawArc(double left, double top, double right, double bottom, double startAngle, double spanAngle);
    void drawChord(double left, double top, double right, double bottom, double startAngle, double spanAngle);
    void drawPie(double left, double top, double right, double bottom, double startAngle, double spanAngle);
    void drawPolyline(const QPolygonF &points);
    void drawPolygon(const QPolygonF &points);
    // The image stretched into the rectangle.
    void drawImage(const QRectF &rect, const QImage &image);
    // The same for a photograph, which the pages may keep packed until they are drawn.
    void drawPhoto(const QRectF &rect, const QImage &image);
    // The picture's drawing scaled into the rectangle.
    void drawPicture(const QRectF &rect, const Picture &picture);

private:
    friend class TablePrinter;

    struct SavedPos { double x, y, lineRef; int tab; };

    QSizeF configuredPageSize() const;
    const Page *openPage() const;
    void startPage();
    void finishPage();
    double refOffset() const;
    double baseline() const;
    void breakIfNeeded();
    void emitText(double x, double baseline, const QString &text, Justify anchor);
    void drawCell(const TabStop &tab, int lines, bool shade);
    void writerState();
    // The writer with the canvas's state, or none while no page is open.
    DrawingWriter *figures();

    // page set-up
    QSizeF m_paperSize; // inches, as given (portrait)
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_minMargins;
    QMarginsF m_margins;

    // the run
    bool m_active = false;
    bool m_inPageEvent = false;
    bool m_pageOpen = false;
    bool m_autoPageBreak = true;
    int m_pageNumber = 0;
    std::unique_ptr<PageStore> m_store;
    std::unique_ptr<DrawingWriter> m_writer;
    std::vector<PageListener *> m_listeners;

    // position
    double m_x = 0;
    double m_y = 0;
    double m_lineRef = 0; // distance from the current line's top to m_y when the line was set
    TextAlign m_textAlign = TextAlign::Baseline;
    std::optional<double> m_fixedLineHeight;
    std::vector<SavedPos> m_posStack;
    double m_penX = 0, m_penY = 0;

    // fonts
    ReportFont m_font;
    std::array<std::optional<ReportFont>, kSavedSlots + 1> m_savedFonts;
    std::vector<ReportFont> m_fontStack;

    // tabs
    std::vector<TabStop> m_tabs;
    int m_tabIndex = 0;
    std::array<std::optional<std::vector<TabStop>>, kSavedSlots + 1> m_savedTabs;
    std::vector<std::pair<std::vector<TabStop>, int>> m_tabStack;
    QRgb m_shadeTint = 0xff000000;

    // drawing state
    ReportPen m_pen;
    ReportBrush m_brush;
    bool m_opaqueText = false;
    QRgb m_textBackground = 0xffffffff;
};

} // namespace orv::report
