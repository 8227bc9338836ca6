/*
 * Checks the on-screen preview in two layers: the page widget inside a scroll area, and the whole
 * window around it. The widget tests fix the screen resolution at 96, so every pixel position
 * follows from inches x 96 x zoom / 100. The window tests find the controls by object name, work
 * them as a user would, and compare the labels, the edit fields and the files written. File names
 * and printers come from the message recorder and a callback, so no dialog has to be answered.
 */
#include "platform/core/MessageService.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPreviewWindow.h"
#include "platform/report/tests/ReportTestUtil.h"
#include "platform/testsupport/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orv::report;
using orv::report::test::smallReport;

namespace {

class PreviewTest : public ::testing::Test {
protected:
    QScrollArea area;
    ReportPreview *preview = new ReportPreview;

    void SetUp() override
    {
        // Smaller than a Letter page at zoom 100, which is 816 x 1056 pixels, so fitting and
        // scrolling have something to do.
        area.resize(600, 500);
        preview->setScrollArea(&area);
        // Fixed here so that the expected pixels do not depend on the screen of the machine
        // running the tests.
        preview->setScreenResolution(96);
        preview->setPages(smallReport(3));
        area.show();
        // The viewport has its real size only once the window is shown. A fatal failure in SetUp
        // also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    }
};

TEST_F(PreviewTest, PagePointsMapToWidgetPixelsByZoomAndScreenResolution)
{
    // Zoom 200 gives 96 x 2 = 192 pixels to the inch, zoom 50 gives 48.
    preview->setZoom(200);
    EXPECT_EQ(preview->pageToWidget(QPointF(1, 0)).x(), 192);
    EXPECT_EQ(preview->pageToWidget(QPointF(0, 0.5)).y(), 96);
    EXPECT_EQ(preview->widgetToPage(QPointF(192, 96)), QPointF(1, 0.5));
    EXPECT_EQ(preview->size(), QSize(1632, 2112)); // the page: 8.5 x 11 inches at 192 pixels per inch
    preview->setZoom(50);
    EXPECT_EQ(preview->pageToWidget(QPointF(1, 0)).x(), 48);

    // The zoom stays within its bounds and moves in steps.
    preview->setZoom(1);
    // A zoom outside the bounds ends at the nearer bound and is not refused.
    EXPECT_EQ(preview->zoom(), ReportPreview::kMinZoom);
    preview->setZoom(5000);
    EXPECT_EQ(preview->zoom(), ReportPreview::kMaxZoom);
    preview->setZoom(100);
    preview->zoomIn();
    // One step is 10 here: 100 goes to 110, and two steps back lead over 100 to 90.
    EXPECT_EQ(preview->zoom(), 110);
    preview->zoomOut();
    preview->zoomOut();
    EXPECT_EQ(preview->zoom(), 90);
}

TEST_F(PreviewTest, TheFittingZoomsShowTheWholePageOrItsWidth)
{
    preview->zoomWholePage();
    // The room the viewport has when no scroll bars are shown, which is what a fitted page can
    // use.
    const QSize viewport = area.maximumViewportSize();
    EXPECT_LE(preview->width(), viewport.width());
    EXPECT_LE(preview->height(), viewport.height());
    EXPECT_NEAR(preview->height(), viewport.height(), 1); // a Letter page is limited by its height here
    preview->zoomPageWidth();
    EXPECT_LE(preview->width(), viewport.width());
    // At full width the page is about 776 pixels high, more than the area's 500, so it needs a
    // vertical scroll bar; the 30 pixels leave room for that.
    EXPECT_GT(preview->width(), viewport.width() - 30);
}

TEST_F(PreviewTest, AnOverlayPaintsOverThePageAndPressesComeInPageInches)
{
    preview->setZoom(100);
    // The overlay paints in widget pixels, so it has to map its page positions itself.
    preview->overlay = [this](QPainter &p) {
        p.fillRect(QRectF(preview->pageToWidget(QPointF(4, 5)), preview->pageToWidget(QPointF(4.5, 5.5))), Qt::blue);
    };
    preview->update();
    const QImage shot = preview->grab(QRect(0, 0, 600, 600)).toImage();
    // The square starts at 4 x 96 = 384 and 5 x 96 = 480. The first sample lies 10 pixels inside
    // it, the second 10 pixels to the left of it on bare paper.
    EXPECT_EQ(shot.pixelColor(4 * 96 + 10, 5 * 96 + 10), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(4 * 96 - 10, 5 * 96 + 10), QColor(Qt::white));

    // A spy records only what is emitted after it was made, so it has to come before the presses.
    QSignalSpy pressed(preview, &ReportPreview::pagePressed);
    QTest::mousePress(preview, Qt::LeftButton, Qt::NoModifier, QPoint(144, 48));
    // This point is below the visible part of the area, but the event goes straight to the widget;
    // 960 / 96 = 10 inches down the page.
    QTest::mousePress(preview, Qt::RightButton, Qt::ShiftModifier, QPoint(96, 960));
    ASSERT_EQ(pressed.size(), 2);
    EXPECT_EQ(pressed[0][0].toPointF(), QPointF(1.5, 0.5));
    EXPECT_EQ(pressed[0][1].value<Qt::MouseButton>(), Qt::LeftButton);
    EXPECT_EQ(pressed[1][0].toPointF(), QPointF(1, 10));
    EXPECT_EQ(pressed[1][1].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(pressed[1][2].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    // The last argument stays in widget pixels, unlike the first, which is in page inches.
    EXPECT_EQ(pressed[1][3].toPoint(), QPoint(96, 960));
}

TEST_F(PreviewTest, PagesAreBroughtIntoRangeAndAnnounced)
{
    QSignalSpy changed(preview, &ReportPreview::pageChanged);
    EXPECT_EQ(preview->currentPage(), 1);
    preview->prevPage();
    EXPECT_EQ(preview->currentPage(), 1);
    // A move that leaves the page as it was sends no signal.
    EXPECT_EQ(changed.size(), 0);
    preview->setCurrentPage(9);
    // Page 9 of 3 becomes the last page, and the signal carries the page reached, not the one
    // asked for.
    EXPECT_EQ(preview->currentPage(), 3);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 3);
    EXPECT_EQ(changed[0][1].toInt(), 3);
    preview->clear();
    // Page 0 stands for no page at all; moving on from there has to stay at 0.
    EXPECT_EQ(preview->currentPage(), 0);
    EXPECT_EQ(preview->pageCount(), 0);
    preview->nextPage();
    EXPECT_EQ(preview->currentPage(), 0);
}

TEST_F(PreviewTest, TheScrollingKeysMoveWithinTheScrollRange)
{
    // At this zoom the page is 1632 x 2112 pixels, larger than the area both ways, so the moves
    // below have room in either direction.
    preview->setZoom(200);
    QScrollBar *v = area.verticalScrollBar();
    QScrollBar *h = area.horizontalScrollBar();
    // Read after the zoom, since scroll bars that appear take their space from the viewport.
    const int pageHeight = area.viewport()->height();
    const int pageWidth = area.viewport()->width();
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int v, h; // scroll positions afterwards, from (100, 100); -1 the maximum
        bool handled;
    };
    // Horizontal moves need Ctrl, and Shift on top of it turns a step into a viewport width. The
    // vertical keys with Ctrl work too, but Down with Shift alone does not. From 100, a move back
    // by more than 100 stops at 0. Keys that are not handled leave both positions alone and return
    // false, so that the caller can use them otherwise.
    const Case cases[] = {
        {Qt::Key_PageDown, Qt::NoModifier, 100 + pageHeight, 100, true},
        {Qt::Key_PageUp, Qt::ControlModifier, 0, 100, true},
        {Qt::Key_End, Qt::NoModifier, -1, 100, true},
        {Qt::Key_Home, Qt::ControlModifier, 0, 100, true},
        {Qt::Key_Down, Qt::NoModifier, 100 + v->singleStep(), 100, true},
        {Qt::Key_Up, Qt::ControlModifier, 100 - v->singleStep(), 100, true},
        {Qt::Key_Right, Qt::ControlModifier, 100, 100 + h->singleStep(), true},
        {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, 100, 0, true},
        {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, 100, 100 + pageWidth, true},
        {Qt::Key_Left, Qt::NoModifier, 100, 100, false},
        {Qt::Key_Down, Qt::ShiftModifier, 100, 100, false},
        {Qt::Key_A, Qt::NoModifier, 100, 100, false},
    };
    for (const Case &c : cases) {
        // Every case starts from the same place, so none depends on the one before it.
        v->setValue(100);
        h->setValue(100);
        EXPECT_EQ(preview->scrollByKey(c.key, c.mods), c.handled) << c.key;
        EXPECT_EQ(v->value(), c.v < 0 ? v->maximum() : c.v) << c.key;
        EXPECT_EQ(h->value(), c.h) << c.key;
    }
    // Keys typed into another widget that hands them over scroll too.
    QLineEdit edit;
    preview->takeScrollKeysFrom(&edit);
    // The last case left the bar at 100; from 0 the new position is exactly one viewport height.
    v->setValue(0);
    QTest::keyClick(&edit, Qt::Key_PageDown);
    EXPECT_EQ(v->value(), pageHeight);
}

class PreviewWindowTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder messages;

    // Both the type and the object name have to match, so renaming a control in the window breaks
    // these tests.
    template <typename T>
    static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
};

TEST_F(PreviewWindowTest, TheWindowOpensMaximizedAtZoom100PagesAndCloses)
{
    ReportPreviewWindow window;
    // The window gets shared, read-only pages, so it can show them but not change them.
    window.setPages(std::make_shared<const PageStore>(smallReport(3)));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Report Preview"));
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window.preview()->zoom(), 100);
    auto *zoomEdit = child<QLineEdit>(window, "ZoomEdit");
    auto *pageEdit = child<QLineEdit>(window, "PageEdit");
    auto *pageLabel = child<QLabel>(window, "PageLabel");
    EXPECT_EQ(zoomEdit->text(), QStringLiteral("100.0"));
    EXPECT_EQ(pageLabel->text(), QStringLiteral("Page 1 of 3"));
    EXPECT_NE(window.findChild<QWidget *>(QStringLiteral("HorzRuler")), nullptr);
    EXPECT_NE(window.findChild<QWidget *>(QStringLiteral("VertRuler")), nullptr);

    QTest::mouseClick(child<QToolButton>(window, "SBNextPage"), Qt::LeftButton);
    // The label, the edit field and the preview have to move together whichever of them starts the
    // change.
    EXPECT_EQ(pageLabel->text(), QStringLiteral("Page 2 of 3"));
    EXPECT_EQ(pageEdit->text(), QStringLiteral("2"));
    QTest::mouseClick(child<QToolButton>(window, "SBZoomIn"), Qt::LeftButton);
    EXPECT_EQ(zoomEdit->text(), QStringLiteral("110.0"));

    zoomEdit->setText(QStringLiteral("75"));
    // Setting the text from code does not count as finished editing, so the signal is sent by
    // hand.
    emit zoomEdit->editingFinished();
    EXPECT_EQ(window.preview()->zoom(), 75);
    pageEdit->setText(QStringLiteral("3"));
    emit pageEdit->editingFinished();
    EXPECT_EQ(pageLabel->text(), QStringLiteral("Page 3 of 3"));
    pageEdit->setText(QStringLiteral("x"));
    emit pageEdit->editingFinished();
    // A text that is no number leaves the page alone, and the field goes back to the current page.
    EXPECT_EQ(pageEdit->text(), QStringLiteral("3"));

    QTest::mouseClick(child<QToolButton>(window, "SBClose"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(PreviewWindowTest, SaveWritesThePrintFileOrTheFormatOfTheExtension)
{
    ReportPreviewWindow window;
    window.setPages(std::make_shared<const PageStore>(smallReport(2)));
    // Queues the answer to the next question for a file name; saveReport uses it up.
    messages->pushFileName(dir.file(QStringLiteral("Saved.KVP")));
    window.saveReport();
    EXPECT_EQ(loadPrintFile(dir.file(QStringLiteral("Saved.KVP"))).pageCount(), 2);

    // Goes straight to the given file without asking, and the extension alone chooses the writer.
    window.saveTo(dir.file(QStringLiteral("Saved.htm")));
    EXPECT_TRUE(orv::test::readFile(dir.file(QStringLiteral("Saved.htm"))).contains("Item 2"));
    window.saveTo(dir.file(QStringLiteral("Saved.txt")));
    EXPECT_TRUE(orv::test::readFile(dir.file(QStringLiteral("Saved.txt"))).contains("Report page 1"));

    messages->pushFileName(dir.file(QStringLiteral("Saved.doc")));
    window.saveReport();
    // An extension without a writer is reported to the user as a message and does not throw.
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Reports cannot be saved as 'doc' files.")});
    // Empties the recorder, so the last check sees only the cancelled save. No file name is queued
    // for it, and giving up has to pass without a message.
    messages->clear();
    window.saveReport(); // cancelled
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(PreviewWindowTest, PrintGoesToThePrinterTheUserChose)
{
    ReportPreviewWindow window;
    window.setPages(std::make_shared<const PageStore>(smallReport(2)));
    const QString pdf = dir.file(QStringLiteral("Printed.pdf"));
    int asked = 0;
    // Takes the place of the printer dialog: it sets up the printer it is handed, and true lets
    // printing go on. Output to a PDF file means no real printer is needed.
    window.choosePrinter = [&](QPrinter &printer, int pageCount) {
        ++asked;
        EXPECT_EQ(pageCount, 2);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    window.printReport();
    // Asked once for the whole job, though it has two pages.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(orv::test::readFile(pdf).startsWith("%PDF"));
}

} // namespace
