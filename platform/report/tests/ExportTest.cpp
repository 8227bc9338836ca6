/*
 * Checks what a finished report looks like once it is exported, by writing real files into a
 * temporary folder and reading them back with libtiff, QImage or plain byte searches. The fixture
 * gives each test its own three-page store, folder and message recorder; where other contents are
 * needed, a ReportCanvas prints them through onPrint, and takePageStore hands the pages over after
 * execute. A PageRange chooses the pages for every writer here. The export resolution lives
 * outside the fixture, so the tests that depend on image sizes set it before they write.
 */
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"
#include "platform/report/tests/ReportTestUtil.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <tiffio.h>

using namespace orv::report;
using orv::report::test::smallReport;

namespace {

// The positions of `texts` in `content`, which must find each one after the one before.
void expectInOrder(const QString &content, const QStringList &texts)
{
    // Each search goes on behind the last match, so a text that occurs too early in the content
    // cannot satisfy a later entry.
    qsizetype from = 0;
    for (const QString &t : texts) {
        const qsizetype at = content.indexOf(t, from);
        // A fatal assertion leaves only this helper; the test that called it still runs its
        // remaining checks.
        ASSERT_GE(at, 0) << "missing or out of order: " << t.toStdString();
        // A match of "Item 1" at 40 moves the next search to 46, so one occurrence is never
        // counted twice.
        from = at + t.size();
    }
}

// Page by page as smallReport(3) prints them: title, row text, amount, page number. The HTML and
// RTF tests share the list, so the order is part of what they check.
const QStringList kReportTexts = {
    QStringLiteral("Report page 1"), QStringLiteral("Item 1"), QStringLiteral("$1.00"), QStringLiteral("Page: 1"),
    QStringLiteral("Report page 2"), QStringLiteral("Item 2"), QStringLiteral("$2.00"), QStringLiteral("Page: 2"),
    QStringLiteral("Report page 3"), QStringLiteral("Item 3"), QStringLiteral("$3.00"), QStringLiteral("Page: 3"),
};

TEST(PageRangeTest, ListsOfPagesAndSpansSelectPages)
{
    struct Case {
        const char *text;
        std::vector<int> indices; // of a 6-page report
    };
    // Texts count pages from 1, indices from 0. In "5-9, 2" the span is cut to pages 5 and 6 of
    // the six, and the result is in page order whatever the order of the text: 1, 4, 5. A page
    // past the end, as in "7", selects nothing and is no error, while an empty or blank text
    // selects all pages.
    const Case cases[] = {
        {"", {0, 1, 2, 3, 4, 5}},
        {" ", {0, 1, 2, 3, 4, 5}},
        {"2", {1}},
        {"1,3-5", {0, 2, 3, 4}},
        {"5-9, 2", {1, 4, 5}},
        {"4-4", {3}},
        {"7", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PageRange(QString::fromLatin1(c.text)).indices(6), c.indices) << c.text;
    // Malformed texts throw, unlike pages that are merely past the end: page 0, a span that runs
    // backwards, letters, a double span, an empty entry and spans open at either side.
    for (const char *bad : {"0", "3-1", "a", "1-2-3", "1,,2", "-2", "2-"})
        EXPECT_THROW(PageRange(QString::fromLatin1(bad)), orv::EConvertError) << bad;
}

class ExportTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder messages;
    PageStore report = smallReport(3);
};

// TIFFGetField writes through untyped variable arguments, so the compiler cannot check these
// types: width and length need 32-bit fields, the other three 16-bit ones. A wrong size would
// overwrite a neighbour or leave part of the value unset.
struct TiffPage {
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, compression = 0;
};

std::vector<TiffPage> readTiff(const QString &fileName)
{
    std::vector<TiffPage> pages;
    // The encoded name is a temporary that lives until the end of this statement, long enough for
    // the pointer passed to TIFFOpen.
    TIFF *tif = TIFFOpen(QFile::encodeName(fileName).constData(), "r");
    // A file that cannot be opened comes back as no pages, so the caller's check of the page count
    // fails.
    if (!tif)
        return pages;
    // Opening for reading has already loaded the first directory, so the tags are read before
    // moving on. TIFFReadDirectory returns 0 after the last one.
    do {
        TiffPage p;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &p.bits);
        TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &p.compression);
        pages.push_back(p);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

TEST_F(ExportTest, ATiffHoldsOnePageImageOfTheSelectedPagesIn24BitLzw)
{
    // Starts below the 120 that the writer is expected to raise the resolution to; the sizes below
    // then show that the raised value was used: 8.5 x 120 = 1020 and 11 x 120 = 1320.
    setExportResolution(96);
    // The name asks for .pdf, but the writer puts its own extension there and returns the name it
    // really used. Callers have to go on with the returned name.
    const QString written = writeTiff(report, dir.file(QStringLiteral("report.pdf")));
    EXPECT_EQ(written, dir.file(QStringLiteral("report.tif")));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("report.pdf"))));
    const std::vector<TiffPage> pages = readTiff(written);
    ASSERT_EQ(pages.size(), 3u);
    for (const TiffPage &p : pages) {
        EXPECT_EQ(p.width, 1020u); // 8.5 inches at 120 dots per inch
        EXPECT_EQ(p.height, 1320u);
        // Three samples of 8 bits each make the 24 bits of a pixel.
        EXPECT_EQ(p.bits, 8);
        EXPECT_EQ(p.samples, 3);
        EXPECT_EQ(p.compression, COMPRESSION_LZW);
    }
    EXPECT_EQ(exportResolution(), 120); // and it stays there for the other image outputs
    // The recorder keeps the wait text after the wait message is gone, so the last page's progress
    // can still be read here. The run of blanks has to match exactly.
    EXPECT_TRUE(messages->waitText().contains(QLatin1String("Building TIFF File          Page 3")));
    EXPECT_FALSE(messages->waitVisible());

    // This name has no extension at all, so the file is read back under the returned name.
    EXPECT_EQ(readTiff(writeTiff(report, dir.file(QStringLiteral("second")), PageRange(QStringLiteral("2")))).size(), 1u);
}

TEST_F(ExportTest, AnUnwritableTiffIsAFileErrorAndLeavesNoFile)
{
    // A plain file in the place of a folder makes the path impossible to open whatever rights the
    // user running the tests has.
    orv::test::writeFile(dir.file(QStringLiteral("blocked")), "a file where a folder should be");
    EXPECT_THROW(writeTiff(report, dir.file(QStringLiteral("blocked/report.tif"))), orv::EFileError);
    // The wait message has to be taken down on the way out through an exception too.
    EXPECT_FALSE(messages->waitVisible());
    // Nothing selected: nothing is written.
    EXPECT_EQ(writeTiff(report, dir.file(QStringLiteral("none.tif")), PageRange(QStringLiteral("9"))), QString());
    // An empty selection returns an empty name and must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("none.tif"))));
}

TEST_F(ExportTest, JpegWritesOneImagePerPage)
{
    // At 50 dots per inch a Letter page is 8.5 x 50 = 425 by 11 x 50 = 550 pixels. Unlike the TIFF
    // writer, this one keeps a low resolution.
    setExportResolution(50);
    const QStringList files = writeJpegPages(report, dir.file(QStringLiteral("Report.jpg")), PageRange(), 80);
    // With several pages the page number, counted from 1, goes between the base name and the
    // extension.
    ASSERT_EQ(files, QStringList({dir.file(QStringLiteral("Report_1.jpg")), dir.file(QStringLiteral("Report_2.jpg")),
                                  dir.file(QStringLiteral("Report_3.jpg"))}));
    for (const QString &f : files) {
        QImage image(f, "JPEG");
        ASSERT_FALSE(image.isNull()) << f.toStdString();
        EXPECT_EQ(image.size(), QSize(425, 550));
        // QImage holds the density in dots per metre as a whole number: 50 per inch is about 1969,
        // and 1969 x 0.0254 = 50.01, hence the rounding.
        EXPECT_EQ(qRound(image.dotsPerMeterX() * 0.0254), 50);
    }
    // A single page keeps the name as given; its title's text is dark where it is drawn.
    const QStringList one = writeJpegPages(report, dir.file(QStringLiteral("One.jpg")), PageRange(QStringLiteral("2")));
    ASSERT_EQ(one, QStringList{dir.file(QStringLiteral("One.jpg"))});
    const QImage page = QImage(one[0]).convertToFormat(QImage::Format_Grayscale8);
    // Counts pixels darker than mid-grey in the top quarter, 137 of the 550 rows, where the title
    // is. A blank page would give 0; the low limit of 20 leaves room for differences in fonts and
    // smoothing.
    int dark = 0;
    for (int y = 0; y < page.height() / 4; ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);
}

TEST_F(ExportTest, HtmlHasAPageSectionPerPageAndTheTextsInOrder)
{
    const QString file = dir.file(QStringLiteral("Report.htm"));
    // The angle brackets in the title show that it is escaped like the page texts.
    writeHtml(report, file, PageRange(), QStringLiteral("Loss <Report>"));
    const QString html = QString::fromUtf8(orv::test::readFile(file));
    expectInOrder(html, kReportTexts);
    EXPECT_TRUE(html.contains(QLatin1String("<title>Loss &lt;Report&gt;</title>")));
    EXPECT_EQ(html.count(QLatin1String("class=\"page\"")), 3);
    EXPECT_EQ(html.count(QLatin1String("data:image/png;base64,")), 3); // the boxes of the rows

    // Texts are escaped; a range leaves the other pages out.
    ReportCanvas canvas;
    // Holds the four characters that need escaping in HTML: both angle brackets, the ampersand and
    // the double quote.
    canvas.onPrint = [](ReportCanvas &r) { r.printLeft(QStringLiteral("A <b> & \"c\""), 1); };
    canvas.execute();
    writeHtml(canvas.takePageStore(), file);
    EXPECT_TRUE(QString::fromUtf8(orv::test::readFile(file)).contains(QLatin1String(">A &lt;b&gt; &amp; &quot;c&quot;</span>")));
    // Writes over the same file again. The checks for missing texts below also depend on the old
    // contents being replaced, since the first export held Item 1 and Item 3.
    writeHtml(report, file, PageRange(QStringLiteral("2")));
    const QString second = QString::fromUtf8(orv::test::readFile(file));
    EXPECT_TRUE(second.contains(QLatin1String("Item 2")));
    EXPECT_FALSE(second.contains(QLatin1String("Item 1")));
    EXPECT_FALSE(second.contains(QLatin1String("Item 3")));
}

TEST_F(ExportTest, RtfPlacesTheTextsInFramesPageByPage)
{
    ReportCanvas canvas;
    // Braces and the backslash are RTF's own control characters, and the accented letter lies
    // outside ASCII, so each needs its own kind of escape.
    canvas.onPrint = [](ReportCanvas &r) {
        r.printLeft(QStringLiteral("{Brace} \\ back"), 1);
        r.newLine();
        r.printLeft(QStringLiteral("Caf\u00e9"), 1);
    };
    canvas.execute();
    PageStore store = smallReport(3);
    // The printed page goes behind the three of the small report, which makes it the fourth.
    store.append(canvas.takePageStore());
    const QString file = dir.file(QStringLiteral("Report.rtf"));
    writeRtf(store, file);
    const QByteArray rtf = orv::test::readFile(file);
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    expectInOrder(QString::fromLatin1(rtf), kReportTexts);
    EXPECT_TRUE(rtf.contains("\\{Brace\\} \\\\ back\\par"));
    // Code point 233 is the accented e; the question mark is what a reader without Unicode support
    // shows instead.
    EXPECT_TRUE(rtf.contains("Caf\\u233?"));
    // A section break stands between two pages, so there is one fewer than there are pages.
    EXPECT_EQ(rtf.count("\\sect\\sectd"), 3); // four pages
    // RTF positions are in twips, 1440 to the inch.
    EXPECT_TRUE(rtf.contains("\\pvpg\\phpg\\posx1440"));  // "Report page 1" at the left margin of 1 inch
    // Groups are balanced (escaped braces aside).
    QByteArray groups = rtf;
    // Doubled backslashes have to go first. In an escaped backslash followed by a real brace,
    // removing the escaped braces first would take the real brace away and upset the count.
    groups.replace("\\\\", "").replace("\\{", "").replace("\\}", "");
    int depth = 0;
    for (char c : groups) {
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        // A depth below zero means a group was closed before it was opened, which the final total
        // alone would not show.
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
}

TEST_F(ExportTest, TheTextWriterPutsTextsOnAGridOf16ColumnsAnd6LinesPerInch)
{
    ReportCanvas canvas;
    canvas.onPrint = [](ReportCanvas &r) {
        r.printXY(1, 1, QStringLiteral("One inch")); // column 16 of line 6
        r.printXY(0.5, 0.5, QStringLiteral("Top"));  // column 8 of line 3
        r.printXY(1.25, 1, QStringLiteral("Clash")); // would cover "One inch": moves right of it
        r.gotoXY(0, 2);
        r.printRight(QStringLiteral("Right"), 2);    // ends near column 32 of line 12
        r.newPage();
        r.printXY(0, 1.0 / 6, QStringLiteral("Second page"));
    };
    canvas.execute();
    const PageStore store = canvas.takePageStore();
    // A form feed separates the pages and none follows the last, or the split would give a third,
    // empty entry.
    const QStringList pages = pagesAsText(store).split(QLatin1Char('\f'));
    ASSERT_EQ(pages.size(), 2);
    const QStringList lines = pages[0].split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[2], QStringLiteral("        Top"));
    EXPECT_EQ(lines[5].indexOf(QLatin1String("One inch")), 16);
    // "Clash" belongs at column 20, but "One inch" fills columns 16 to 23. It moves to column 25,
    // with one blank kept between the two.
    EXPECT_TRUE(lines[5].contains(QLatin1String("One inch Clash"))) << lines[5].toStdString();
    ASSERT_GE(lines.size(), 12);
    EXPECT_NEAR(lines[11].size(), 32, 1) << lines[11].toStdString();
    EXPECT_TRUE(lines[11].endsWith(QLatin1String("Right")));
    EXPECT_EQ(pages[1], QStringLiteral("Second page\n"));

    const QString file = dir.file(QStringLiteral("Report.txt"));
    writeText(store, file, PageRange(QStringLiteral("2")));
    EXPECT_EQ(orv::test::readFile(file), QByteArray("Second page\n"));
}

TEST_F(ExportTest, TheTextWriterGivesEveryPrintedLineARowOfItsOwn)
{
    // Lines a tenth of an inch apart: more than the grid's six rows an inch.
    ReportCanvas canvas;
    canvas.onPrint = [](ReportCanvas &r) {
        // The eight lines run from 1.0 to 1.7 inches, positions 6 to 10.2 on the grid. That is too
        // few rows for all of them, so the writer has to push lines down.
        for (int i = 0; i < 8; ++i) {
            r.printXY(0, 1 + 0.1 * i, QStringLiteral("Line %1").arg(i + 1));
            r.printXY(2, 1 + 0.1 * i, QStringLiteral("amount %1").arg(i + 1));
        }
        r.printXY(0, 3, QStringLiteral("Later"));
    };
    canvas.execute();
    const QStringList rows = pagesAsText(canvas.takePageStore()).split(QLatin1Char('\n'));
    // The first line keeps the row of its position (line 6), each next one the row below,
    // with the texts of one printed line together; a line far below keeps its own row.
    ASSERT_GE(rows.size(), 18);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rows[5 + i], QStringLiteral("Line %1").arg(i + 1) + QString(26, QLatin1Char(' ')) +
                                   QStringLiteral("amount %1").arg(i + 1));
    EXPECT_EQ(rows[17], QStringLiteral("Later"));
}

TEST_F(ExportTest, EveryFormatIsOfferedUnderItsDisplayNameAndWritesItsFile)
{
    QStringList names;
    for (const ExportFormat &f : exportFormats())
        names << f.displayName;
    EXPECT_EQ(names, QStringList({QStringLiteral("Adobe Acrobat Document (*.pdf)"), QStringLiteral("HTML Document (*.htm)"),
                                  QStringLiteral("RTF Document (*.rtf)"), QStringLiteral("JPEG Image File (*.jpg)"),
                                  QStringLiteral("TIFF File (*.tif)")}));
    // The lookup goes by display name and answers null when there is no such format.
    EXPECT_EQ(findExportFormat(QStringLiteral("Word")), nullptr);
    const ExportFormat *pdf = findExportFormat(QStringLiteral("Adobe Acrobat Document (*.pdf)"));
    ASSERT_NE(pdf, nullptr);
    pdf->write(report, dir.file(QStringLiteral("Range.pdf")), PageRange(QStringLiteral("2-3")));
    const QByteArray data = orv::test::readFile(dir.file(QStringLiteral("Range.pdf")));
    EXPECT_TRUE(data.startsWith("%PDF"));
    // The lookahead keeps out the /Pages node of the page tree, so only the two page objects
    // count. Latin-1 maps every byte to one character, so the binary parts do no harm to the
    // search.
    EXPECT_EQ(QString::fromLatin1(data).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))), 2);
}

} // namespace
