// A 200-page report of tab rows and memos, as the estimate report prints its line items:
// recording the pages, writing the PDF, and writing and reading the saved print file.

#include "platform/report/PageRenderer.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportCanvas.h"

#include "QtBenchMain.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orv::report;

namespace {

// Draws a long report of line items and times recording it, writing it as PDF, and saving and
// loading it as a print file. buildReport installs header, footer and body callbacks on a canvas,
// lets execute() run them and takes the recorded pages. The recording benchmark builds a new
// report on each pass, while the others work on the single copy that report() keeps.
constexpr int kPages = 200;

const QString kDescription = QStringLiteral(
    "Remove and replace 1/2\" drywall - hung, taped, floated, ready for paint, including the corner bead and the "
    "cleanup of the work area");

// Prints line items (a quantity, a wrapped description, four amounts) with a boxed title row
// on every page until the report has `pages` pages.
PageStore buildReport(int pages)
{
    ReportCanvas canvas;
    canvas.onPrintHeader = [](ReportCanvas &r) {
        r.setMargins(0.5, 0.5, 0.5, 0.65);
        r.pushFont();
        r.setFontSize(14);
        r.setBold(true);
        r.printCenter(QStringLiteral("ESTIMATE"), r.pageWidth() / 2);
        r.popFont();
        // Moves the body below the title. The setMargins call at the top of this callback undoes
        // it for the next page.
        r.setTopMargin(0.9);
    };
    canvas.onPrintFooter = [](ReportCanvas &r) {
        r.pushFont();
        r.setFontSize(8);
        r.printRight(QStringLiteral("Page: %1").arg(r.currentPage()), r.pageWidth() - r.rightMargin());
        r.popFont();
    };
    canvas.onPrint = [pages](ReportCanvas &r) {
        const double w = r.pageWidth() - r.leftMargin() - r.rightMargin();
        // The other five columns take 0.75 + 0.75 + 3 x 0.9 = 4.2, so the six together fill the
        // width between the margins. Changing a column width below means changing this sum too.
        const double description = w - 4.2;
        r.clearTabs();
        for (const auto &[width, justify] : {std::pair{0.75, Justify::Center}, {description, Justify::Center},
                                             {0.75, Justify::Center}, {0.9, Justify::Center},
                                             {0.9, Justify::Center}, {0.9, Justify::Center}})
            r.setTab(ReportCanvas::kAfterPrevious, justify, width, 2, BoxAll, 10);
        r.saveTabs(6);
        // The row tabs are placed one after another, so the title tabs must be cleared first or
        // the new ones would follow them. The two sets are saved under 6 and 2, the numbers
        // restoreTabs uses later.
        r.clearTabs();
        for (const auto &[width, justify] : {std::pair{0.75, Justify::Right}, {description, Justify::Left},
                                             {0.75, Justify::Right}, {0.9, Justify::Right},
                                             {0.9, Justify::Right}, {0.9, Justify::Right}})
            r.setTab(ReportCanvas::kAfterPrevious, justify, width, 2, BoxLeft | BoxRight);
        r.saveTabs(2);
        // Zero matches no page number, so the first page gets its title row like the later ones.
        int titlesOnPage = 0, item = 0;
        MemoBuffer memo;
        while (r.currentPage() <= pages) {
            if (titlesOnPage != r.currentPage()) {
                titlesOnPage = r.currentPage();
                r.restoreTabs(6);
                r.setBold(true);
                for (const char *title : {"Quantity", "Description", "Unit Cost", "RCV", "DEP", "ACV"})
                    r.printTab(QString::fromLatin1(title));
                r.newLine();
                r.setBold(false);
                r.restoreTabs(2);
            }
            ++item;
            memo.setText(kDescription + QStringLiteral(" (item %1)").arg(item));
            r.setMemoTabs(memo, 1, 1);
            const int lines = r.memoLines(memo);
            // An item is kept whole: a description of three lines needs four lines left. Otherwise
            // the table is closed with a rule and a new page begins, except on the last page,
            // where the loop stops so that the report has exactly `pages` pages.
            if (r.linesLeft() < lines + 1) {
                r.drawTabRule();
                if (r.currentPage() == pages)
                    break;
                r.newPage();
                continue;
            }
            r.printTab(QStringLiteral("%1.0 SF").arg(item * 3));
            // The amounts stand beside the description's last line, so that line is held back.
            // With three lines, two are printed here, the two empty tabs step over the quantity
            // and description columns, the four amounts follow, and the final printMemo adds the
            // third line.
            if (lines > 1)
                r.printMemo(memo, lines - 1, true);
            r.printTab(QString());
            r.printTab(QString());
            r.printTab(QStringLiteral("$2.15"));
            r.printTab(QStringLiteral("$1,234.56"));
            r.printTab(QStringLiteral("$123.45"));
            r.printTab(QStringLiteral("$1,111.11"));
            r.printMemo(memo, 1);
        }
    };
    canvas.execute();
    return canvas.takePageStore();
}

const PageStore &report()
{
    static const PageStore store = buildReport(kPages);
    return store;
}

void BM_RecordPages(benchmark::State &state)
{
    // DoNotOptimize keeps the compiler from discarding a result that nothing else uses.
    for (auto _ : state)
        benchmark::DoNotOptimize(buildReport(kPages).pageCount());
    size_t commands = 0;
    for (const Page &p : report().pages)
        commands += p.drawing.commands.size();
    state.counters["commands/page"] = double(commands) / double(report().pageCount());
}
BENCHMARK(BM_RecordPages)->Unit(benchmark::kMillisecond);

void BM_WritePdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Report.pdf"));
    for (auto _ : state)
        writePdf(report(), file);
    // Each pass writes to the same path, so this is the size of the last PDF, not a total.
    state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond);

void BM_WritePrintFile(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state)
        savePrintFile(report(), dir.filePath(QStringLiteral("Report.KVP")));
    state.counters["bytes"] = double(printFileData(report()).size());
}
BENCHMARK(BM_WritePrintFile)->Unit(benchmark::kMillisecond);

void BM_ReadPrintFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Report.KVP"));
    // Written once before the loop, so only loading is measured.
    savePrintFile(report(), file);
    for (auto _ : state)
        benchmark::DoNotOptimize(loadPrintFile(file).pageCount());
}
BENCHMARK(BM_ReadPrintFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // No widgets are created here, so QGuiApplication is enough.
    return runQtBenchmarks<QGuiApplication>(argc, argv);
}
