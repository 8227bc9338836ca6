/*
 * Lays rich documents out into pages and looks at what was drawn. Two tests count pages or render
 * one to a picture and search its texts, and the print test runs a report and counts its stored
 * pages. The number of pages comes from the length of the text in the first test and from explicit
 * page breaks in the others.
 */
#include "platform/richtext/PagedRenderer.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/tests/RichTextDump.h"

#include "platform/core/MessageService.h"
#include "platform/report/ReportCanvas.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace orv::richtext;
using namespace orv::report;

namespace {

QStringList textsOf(const Picture &picture)
{
    return picture.drawing().texts;
}

TEST(PagedRenderer, LaysTheBodyIntoPagesWithHeaderAndFooterOnEach)
{
    RichDocument doc;
    QTextCursor cursor(doc.body());
    for (int i = 0; i < 120; ++i)
        cursor.insertText(QStringLiteral("Line %1\n").arg(i));
    QTextCursor(doc.header()).insertText(QStringLiteral("HEAD"));
    QTextCursor(doc.footer()).insertText(QStringLiteral("FOOT"));
    const int pages = PageCount(doc);
    // The exact count depends on font metrics, so the test asks for at least two pages and takes
    // the last page's index from the count.
    ASSERT_GE(pages, 2);
    for (int p = 0; p < pages; ++p) {
        const QStringList texts = textsOf(RenderPage(doc, p));
        EXPECT_TRUE(texts.contains(QStringLiteral("HEAD"))) << p;
        EXPECT_TRUE(texts.contains(QStringLiteral("FOOT"))) << p;
    }
    EXPECT_TRUE(textsOf(RenderPage(doc, 0)).join(' ').contains(QStringLiteral("Line 0")));
    EXPECT_FALSE(textsOf(RenderPage(doc, 1)).join(' ').contains(QStringLiteral("Line 0 ")));
    EXPECT_TRUE(textsOf(RenderPage(doc, pages - 1)).join(' ').contains(QStringLiteral("Line 119")));
}

TEST(PagedRenderer, APageBreakStartsANewPage)
{
    RichDocument doc;
    ASSERT_TRUE(ReadRtf(CorpusFile(QStringLiteral("paragraphs.rtf")), doc));
    EXPECT_EQ(PageCount(doc), 3);
}

TEST(PagedRenderer, PrintsEveryPageOnTheReportAsText)
{
    RichDocument doc;
    QTextCursor cursor(doc.body());
    cursor.insertText(QStringLiteral("first page"));
    QTextBlockFormat brk;
    // The break belongs to the second block, so two short paragraphs still take two pages.
    brk.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertBlock(brk);
    cursor.insertText(QStringLiteral("second page"));
    ReportCanvas report;
    report.setPageSize(QSizeF(8.5, 11));
    // Runs during execute() and holds doc by reference, so doc has to be alive until execute()
    // returns.
    report.onPrint = [&](ReportCanvas &r) { PrintDocumentPages(r, doc); };
    report.execute();
    ASSERT_EQ(report.pageStore().pageCount(), 2);
}

} // namespace
