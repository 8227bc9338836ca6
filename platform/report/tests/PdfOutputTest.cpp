#include "platform/core/Errors.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportCanvas.h"
#include "platform/testsupport/InstalledTools.h"
#include "platform/testsupport/TestSupport.h"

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

TEST(PdfOutputTest, AnUnwritablePdfFileIsAFileError)
{
    orv::test::TempDir dir;
    EXPECT_THROW(writePdf(PageStore(), dir.file(QStringLiteral("no/folder/X.pdf"))), orv::EFileError);
}

} // namespace
