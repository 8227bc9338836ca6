#include "platform/core/Errors.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportCanvas.h"
#include "platform/testsupport/InstalledTools.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace orv::report;

namespace {

using orv::test::runInstalledTool;

TEST(PdfOutputTest, ATwoPageReportReadsBackAsText)
{
    orv::test::TempDir dir;
    ReportCanvas canvas;
    canvas.onPrintFooter = [](ReportCanvas &r) {
        r.printRight(QStringLiteral("Page: %1").arg(r.currentPage()), r.pageWidth() - r.rightMargin());
    };
    canvas.onPrint = [](ReportCanvas &r) {
        r.setFontSize(20);
        r.setBold(true);
        r.printCenter(QStringLiteral("STATEMENT OF LOSS"), r.pageWidth() / 2);
        r.setFont(ReportFont());
        r.adjustLine();
        r.newLine();
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 2, 2, BoxAll, 10);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.5, 2, BoxAll);
        r.printTab(QStringLiteral("Claim Payable:"));
        r.printTab(QStringLiteral("$1,234.56"));
        r.newLine();
        r.setOrientation(QPageLayout::Landscape);
        r.newPage();
        r.printLeft(QStringLiteral("Recap of Coverages"), r.leftMargin());
    };
    canvas.execute();
    const QString pdf = dir.file(QStringLiteral("Report.pdf"));
    writePdf(canvas.takePageStore(), pdf, QStringLiteral("Statement"));

    const QStringList pages = runInstalledTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                  .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QLatin1String("STATEMENT OF LOSS")));
    EXPECT_TRUE(pages[0].contains(QLatin1String("Claim Payable:")));
    EXPECT_TRUE(pages[0].contains(QLatin1String("$1,234.56")));
    EXPECT_TRUE(pages[0].contains(QLatin1String("Page: 1")));
    EXPECT_TRUE(pages[1].contains(QLatin1String("Recap of Coverages")));
    EXPECT_TRUE(pages[1].contains(QLatin1String("Page: 2")));

    const QString info = runInstalledTool(QStringLiteral("pdfinfo"),
                                          {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("2"), pdf});
    EXPECT_TRUE(info.contains(QLatin1String("Page    1 size:  612 x 792"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QLatin1String("Page    2 size:  792 x 612"))) << info.toStdString();
}

// The pages painted one by one with drawing as it is recorded, command after command:
// what writePdf must come to, however it gets there.
void writePdfByPainting(const PageStore &store, const QString &fileName)
{
    QPdfWriter writer(fileName);
    writer.setResolution(1200);
    writer.setPageLayout(pageLayout(store.pages.front()));
    QPainter painter(&writer);
    for (int i = 0; i < store.pageCount(); ++i) {
        if (i > 0) {
            writer.setPageLayout(pageLayout(store.pages[size_t(i)]));
            writer.newPage();
        }
        paintPage(painter, store, i, writer.resolution());
    }
}

// A word of a PDF page with its box in points, as pdftotext finds it; a page is a word
// "page" with the page's size.
struct PlacedWord {
    QString text;
    double box[4];
};

std::vector<PlacedWord> wordsWithPlaces(const QString &pdf)
{
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)<|"
        "<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    const QString html = runInstalledTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    std::vector<PlacedWord> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(6) > 0)
            out.push_back({QStringLiteral("page"), {0, 0, m.captured(6).toDouble(), m.captured(7).toDouble()}});
        else
            out.push_back({m.captured(5), {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                           m.captured(4).toDouble()}});
    }
    return out;
}

// The pages at 100 dots an inch in grey.
std::vector<QImage> pagePictures(const QString &pdf)
{
    const QString prefix = pdf + QStringLiteral("-page");
    runInstalledTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"),
                                                  QStringLiteral("-png"), pdf, prefix});
    std::vector<QImage> pages;
    const QFileInfo info(prefix);
    for (const QString &name : QDir(info.path()).entryList({info.fileName() + QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        pages.push_back(QImage(QDir(info.path()).filePath(name)).convertToFormat(QImage::Format_Grayscale8));
    return pages;
}

// The largest difference of a pixel between two pictures of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            most = std::max(most, std::abs(a.constScanLine(y)[x] - b.constScanLine(y)[x]));
    return most;
}

// A PDF draws each text shaped once for all its pages and the box lines of a run of rows
// as long lines. Both must leave the pages as they were recorded: every word where and as
// it was printed, in its own font, and every line, shading and colour as it was painted,
// each over or under the others as it was.
TEST(PdfOutputTest, RepeatedTextsAndRunsOfBoxLinesPrintAsRecorded)
{
    orv::test::TempDir dir;
    ReportCanvas canvas;
    canvas.onPrint = [](ReportCanvas &r) {
        for (int page = 0; page < 3; ++page) {
            if (page > 0)
                r.newPage();
            // Rows of boxed cells, a shaded one among them: the same texts on every page,
            // in three fonts, at other places on each page.
            r.clearTabs();
            r.setTab(r.leftMargin() + page * 0.3, Justify::Left, 3, 2, BoxLeft | BoxRight);
            r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.2, 2, BoxLeft | BoxRight);
            r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, 0.8, 2, BoxAll, page == 1 ? 30 : 0);
            for (int row = 0; row < 12; ++row) {
                r.setBold(row % 3 == 1);
                r.setUnderline(row % 3 == 2);
                r.printTab(QStringLiteral("Remove and replace drywall"));
                r.printTab(QStringLiteral("1,250.00"));
                r.printTab(row == 5 ? QStringLiteral("Shaded") : QStringLiteral("C"));
                r.newLine();
            }
            r.setBold(false);
            r.setUnderline(false);
            r.drawTabRule(BoxTop);
            // A rule shaded over in its middle, then drawn on past the shading; one with a
            // gap wider than its pen; a thick one; dashed and see-through ones; a red text
            // and a line in another colour across a black line.
            r.setPen(Qt::black, 30);
            r.drawLine(1, 6, 4, 6);
            r.fillRect(2, 5.9, 3, 6.1, QColor(200, 200, 200));
            r.drawLine(4, 6, 6, 6);
            r.drawLine(1, 6.5, 2, 6.5);
            r.drawLine(2.1, 6.5, 3, 6.5);
            r.setPen(Qt::black, 6);
            r.drawLine(6.5, 5, 6.5, 6);
            r.drawLine(6.5, 6, 6.5, 7);
            r.setPen(Qt::black, 12);
            r.drawLine(1, 7, 4, 7);
            r.drawLine(4, 7, 5, 7);
            r.setPen(Qt::black, 6, PenStyle::Dash);
            r.drawLine(1, 7.5, 3, 7.5);
            r.drawLine(3, 7.5, 5, 7.5);
            r.setPen(QColor(0, 0, 255, 128), 12);
            r.drawLine(1, 8, 3, 8);
            r.drawLine(2, 8, 4, 8);
            r.setPen(Qt::black, 6);
            r.drawLine(1.2, 8.5, 1.2, 9.5);
            r.setFontColor(Qt::red);
            r.gotoXY(1.1, 9);
            r.printLeft(QStringLiteral("Red over the line"), 1.1);
            r.setFontColor(Qt::black);
            r.setPen(Qt::green, 6);
            r.drawLine(1, 9, 2, 9);
            r.setPen(Qt::black, 6);
            r.drawLine(1.2, 9.5, 1.2, 10);
        }
    };
    canvas.execute();
    const PageStore store = canvas.takePageStore();
    const QString pdf = dir.file(QStringLiteral("Report.pdf"));
    const QString painted = dir.file(QStringLiteral("Painted.pdf"));
    writePdf(store, pdf);
    writePdfByPainting(store, painted);

    // Each word in its place to a hundredth of a point (glyphs placed from a text's start
    // and from a shaped text's own origin may round a 76,800th of an inch apart).
    const std::vector<PlacedWord> words = wordsWithPlaces(pdf), paintedWords = wordsWithPlaces(painted);
    EXPECT_EQ(std::count_if(words.begin(), words.end(), [](const PlacedWord &w) { return w.text == "drywall"; }), 36);
    ASSERT_EQ(words.size(), paintedWords.size());
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(words[i].text, paintedWords[i].text) << i;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(words[i].box[k], paintedWords[i].box[k], 0.01) << words[i].text.toStdString();
    }

    const std::vector<QImage> pages = pagePictures(pdf), expected = pagePictures(painted);
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_EQ(expected.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
        ASSERT_EQ(pages[i].size(), expected[i].size());
        // Only the smoothing of an edge may differ where pieces of a line meet.
        EXPECT_LE(largestDifference(pages[i], expected[i]), 40) << "page " << i + 1;
    }
    // The shading lies over the rule's middle; the gap stays open.
    EXPECT_GT(pages[0].pixelColor(250, 600).lightness(), 150);
    EXPECT_LT(pages[0].pixelColor(150, 600).lightness(), 60);
    EXPECT_GT(pages[0].pixelColor(205, 650).lightness(), 200);
}

TEST(PdfOutputTest, AnUnwritablePdfFileIsAFileError)
{
    orv::test::TempDir dir;
    EXPECT_THROW(writePdf(PageStore(), dir.file(QStringLiteral("no/folder/X.pdf"))), orv::EFileError);
}

} // namespace
