/*
 * Prints a four-page report through QPrinter into PDF files and reads their text back, to check
 * which pages come out and that they are laid out as writePdf lays them out. The fixture's print
 * sets up the printer and calls printReport, pdfPages runs the installed pdftotext on the result,
 * and printedPages reduces each page to its number.
 */
#include "platform/core/MessageService.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/tests/ReportTestUtil.h"
#include "platform/testsupport/InstalledTools.h"
#include "platform/testsupport/TestSupport.h"

#include <QPrinter>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace orv::report;
using orv::report::test::smallReport;

namespace {

// The texts of each page of a PDF file, through poppler's pdftotext.
QStringList pdfPages(const QString &pdf)
{
    // pdftotext ends each page with a form feed, so the split leaves one empty piece after the
    // last page. Only that piece is removed; a blank page before it stays in the list.
    QStringList pages = orv::test::runInstalledTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The page numbers ("Report page n") of the printed pages, in order.
QList<int> printedPages(const QString &pdf)
{
    QList<int> out;
    static const QRegularExpression title(QStringLiteral("Report page (\\d+)"));
    for (const QString &page : pdfPages(pdf)) {
        const QRegularExpressionMatch m = title.match(page);
        // A page without the title counts as 0, so a stray blank page makes the comparison fail
        // instead of going unseen.
        out << (m.hasMatch() ? m.captured(1).toInt() : 0);
    }
    return out;
}

class PrinterOutputTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder messages;
    const PageStore report = smallReport(4);

    QString print(int from, int to, int copies, bool collate)
    {
        // The settings are part of the name, so the cases do not overwrite each other's files.
        const QString pdf = dir.file(QStringLiteral("out%1%2%3%4.pdf").arg(from).arg(to).arg(copies).arg(collate));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // With `from` at 0 no range is set and the whole report is printed.
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        printReport(report, printer);
        return pdf;
    }
};

TEST_F(PrinterOutputTest, ThePageRangeCopiesAndCollationDecideThePrintedPages)
{
    struct Case {
        int from, to, copies;
        bool collate;
        QList<int> pages;
    };
    const Case cases[] = {
        {0, 0, 1, true, {1, 2, 3, 4}},
        {2, 3, 1, true, {2, 3}},
        {2, 3, 2, true, {2, 3, 2, 3}},
        {2, 3, 2, false, {2, 2, 3, 3}},
        {4, 9, 1, true, {4}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(printedPages(print(c.from, c.to, c.copies, c.collate)), c.pages) << c.from << "-" << c.to;
    // This rests on the order of the cases: the last one asks for pages 4 to 9, is cut to page 4
    // and leaves the last message.
    EXPECT_EQ(messages->waitText(), QStringLiteral("Printing page 4"));
    EXPECT_FALSE(messages->waitVisible());
}

TEST_F(PrinterOutputTest, APrintedPageReadsLikeThePdfFile)
{
    const QStringList printed = pdfPages(print(2, 2, 1, true));
    ASSERT_EQ(printed.size(), 1);
    for (const char *text : {"Report page 2", "Item 2", "$2.00", "Page: 2"})
        EXPECT_TRUE(printed[0].contains(QLatin1String(text))) << text;
    // Drawn from the paper's corner at the printer's resolution: laid out as in the PDF file.
    PageStore second;
    second.append(report);
    // The tail goes first, then the first page, which leaves page 2 alone.
    second.pages.erase(second.pages.begin() + 2, second.pages.end());
    second.pages.erase(second.pages.begin());
    const QString pdf = dir.file(QStringLiteral("Second.pdf"));
    writePdf(second, pdf);
    EXPECT_EQ(pdfPages(pdf), printed);
}

} // namespace
