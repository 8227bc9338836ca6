/*
 * Checks how a recorded picture is played back onto a report page. A QPainter draws into a
 * PictureRecorder in pixels, 600 to the inch, and playPictureOnReport repeats the drawing inside a
 * rectangle given in inches. Most results are read from the text dump of the page, where pens,
 * brushes, lines and fills appear in the order they were drawn; the canvas state is read directly
 * while the run is still going. In each test the painter sits in a block of its own, so that it
 * has finished before the picture is used.
 */
#include "platform/report/Picture.h"
#include "platform/report/PictureReplay.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/tests/ReportTestUtil.h"

#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace orv::report;
using orv::report::test::pageLines;

namespace {

// A run of one page on which `body` draws; the page's dump lines.
QStringList onePage(const std::function<void(ReportCanvas &)> &body)
{
    ReportCanvas canvas;
    canvas.setPageSize(QSizeF(8.5, 11));
    canvas.setMargins(0.5, 0.5, 0.5, 0.5);
    // The body runs inside execute, while the canvas is active; playback needs that, as the last
    // test shows.
    canvas.onPrint = body;
    canvas.execute();
    return pageLines(canvas.takePageStore(), 1);
}

// The lines from the first that starts with `from` on.
QStringList from(const QStringList &lines, const QString &first)
{
    // Compares only the start of a line and keeps everything from the first match on, which drops
    // what the canvas itself drew before the picture.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(first))
            return lines.mid(i);
    // No match gives an empty list, so the caller's comparison fails and prints the dump.
    return {};
}

} // namespace

TEST(PictureReplay, RestoresTheCanvasStateAfterThePicture)
{
    PictureRecorder recorder(QSizeF(2, 1), 600);
    {
        QPainter p(&recorder);
        // Pen, brush and font all differ from the ones the canvas sets below, so any setting that
        // leaks out of the picture shows up.
        p.setPen(QPen(Qt::red, 6, Qt::DashLine));
        p.setBrush(QBrush(Qt::yellow, Qt::CrossPattern));
        p.drawRect(QRect(60, 60, 300, 300));
        p.setFont(QFont(QStringLiteral("Courier"), 14, QFont::Bold));
        p.drawText(QPointF(60, 500), QStringLiteral("Plan"));
    }
    const Picture &picture = recorder.picture();
    // The dump is not used here. The checks stand inside the body because they concern the state
    // right after playback, still within the run.
    onePage([&picture](ReportCanvas &r) {
        r.setPen(Qt::blue, 2, PenStyle::Dot);
        r.setBrush(Qt::gray, BrushStyle::Horizontal);
        ReportFont font;
        font.family = QStringLiteral("Times");
        font.size = 8;
        font.italic = true;
        r.setFont(font);
        r.setTextBackground(true, Qt::cyan);
        r.gotoXY(3, 4);
        // A copy taken before playback, so the whole font is compared and not just the members set
        // above.
        const ReportFont before = r.font();
        playPictureOnReport(r, picture, QRectF(1, 1, 2, 1));
        EXPECT_EQ(r.font(), before);
        EXPECT_EQ(r.penColor(), QColor(Qt::blue));
        EXPECT_NEAR(r.penWidth(), 2, 0.05);
        EXPECT_EQ(r.penStyle(), PenStyle::Dot);
        EXPECT_EQ(r.brushColor(), QColor(Qt::gray));
        EXPECT_EQ(r.brushStyle(), BrushStyle::Horizontal);
        EXPECT_TRUE(r.textBackgroundOpaque());
        EXPECT_EQ(r.textBackgroundColor(), QColor(Qt::cyan));
        EXPECT_DOUBLE_EQ(r.xPos(), 3);
        EXPECT_DOUBLE_EQ(r.yPos(), 4);
    });
}

TEST(PictureReplay, ThinFillsBecomeRulesAndBoxesStayBoxes)
{
    PictureRecorder recorder(QSizeF(2, 2), 600);
    {
        QPainter p(&recorder);
        p.fillRect(QRect(60, 120, 300, 5), Qt::black);  // 300 wide, 5 high: a horizontal rule
        p.fillRect(QRect(600, 60, 4, 240), Qt::blue);   // 4 wide: a vertical rule
        p.fillRect(QRect(600, 600, 60, 60), Qt::green); // a box
    }
    const Picture &picture = recorder.picture();
    const QStringList lines = onePage([&picture](ReportCanvas &r) {
        r.drawLine(0.1, 0.1, 0.2, 0.1); // something of the canvas's own before the picture
        playPictureOnReport(r, picture, QRectF(1, 1, 2, 2));
    });
    // 5 pixels / 600 = 0.0083 inch, the width of the first rule; the search for this pen skips the
    // canvas's own line.
    const QStringList replay = from(lines, QStringLiteral("pen #000000 0.0083 solid"));
    // The rule is a line along the top edge, five pixels (0.0083 inch) wide; the narrow
    // fill a line down its left edge, four pixels wide; the box stays a fill.
    EXPECT_EQ(replay, QStringList({"pen #000000 0.0083 solid", "line 1.100 1.200 1.600 1.200",
                                   "pen #0000ff 0.0067 solid", "line 2.000 1.100 2.000 1.500",
                                   "fill 2.000 2.000 2.100 2.100 #00ff00"}))
        << lines.join('\n').toStdString();
}

TEST(PictureReplay, UnrotatedTextGetsAWhiteBoxRotatedTextDoesNot)
{
    PictureRecorder recorder(QSizeF(3, 3), 600);
    {
        QPainter p(&recorder);
        p.setPen(Qt::black);
        p.drawLine(0, 500, 1200, 500); // a line under the text
        p.setFont(QFont(QStringLiteral("Arial"), 12));
        p.drawText(QPointF(60, 500), QStringLiteral("Kitchen"));
        // The order matters: the origin first moves to 1500 pixels, 2.5 inches, both ways, and the
        // turn is then made around that point.
        p.translate(1500, 1500);
        p.rotate(-90);
        p.drawText(QPointF(0, 0), QStringLiteral("Wall"));
    }
    const Picture &picture = recorder.picture();
    const QStringList lines = onePage([&picture](ReportCanvas &r) { playPictureOnReport(r, picture, QRectF(1, 1, 3, 3)); });
    const QString dump = lines.join('\n');
    // The baseline at 500 pixels is 500/600 = 0.833 inch into the picture, so 1.833 on the page.
    const int kitchen = int(lines.indexOf(QRegularExpression(QStringLiteral("^text L 1.100 1.833 \"Kitchen\""))));
    // Pen, brush and box have to come before the text, so it cannot be among the first lines; a
    // missing text gives -1 and stops here as well.
    ASSERT_GT(kitchen, 2) << dump.toStdString();
    // Before the text: a white box with a white outline.
    const QStringList before = lines.mid(0, kitchen);
    // Looks for the last box before the text, the one closest to it. A search by index has to
    // match the whole line, hence the trailing wildcard, while filter below also accepts a part of
    // a line.
    const int box = int(before.lastIndexOf(QRegularExpression(QStringLiteral("rect 1.100 .*"))));
    ASSERT_GE(box, 0) << dump.toStdString();
    // The outline is one recorded pixel wide: 1/600 = 0.0017 inch.
    EXPECT_TRUE(before.mid(0, box).contains("pen #ffffff 0.0017 solid")) << dump.toStdString();
    EXPECT_TRUE(before.mid(0, box).contains("brush #ffffff solid")) << dump.toStdString();
    // The rotated text is printed once, with no box of its own.
    const int wall = int(lines.indexOf(QRegularExpression(QStringLiteral("^text L .* \"Wall\""))));
    ASSERT_GT(wall, kitchen) << dump.toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("\"Wall\"")).size(), 1);
    // Looks only at the lines between the two texts, because the box of the first one is rightly
    // there before it.
    EXPECT_TRUE(lines.mid(kitchen + 1, wall - kitchen - 1).filter(QRegularExpression(QStringLiteral("^rect"))).isEmpty())
        << dump.toStdString();
}

TEST(PictureReplay, OutsideARunNothingHappens)
{
    PictureRecorder recorder(QSizeF(1, 1), 600);
    {
        QPainter p(&recorder);
        p.drawLine(0, 0, 100, 100);
    }
    ReportCanvas canvas;
    // Without execute there is no run to draw on. Playback has to return without starting one or
    // adding a page.
    playPictureOnReport(canvas, recorder.picture(), QRectF(0, 0, 1, 1));
    EXPECT_FALSE(canvas.isActive());
    EXPECT_EQ(canvas.pageStore().pageCount(), 0);
}
