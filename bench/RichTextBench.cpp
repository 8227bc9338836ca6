// A 50-page word-processor report (text, 20 tables, 10 pictures, 300 merge fields):
// opening its RTF, merging its fields, printing it to PDF, and one keystroke in the editor.
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportCanvas.h"
#include "platform/richtext/PagedRenderer.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichTextEditor.h"
#include "platform/richtext/Rtf.h"

#include "QtBenchMain.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <benchmark/benchmark.h>

using namespace orv::richtext;

namespace {

// The report is built and written to RTF once, on the first call; later calls return the same
// bytes. The benchmarks call it before their timed loops, so building it is not measured.
const QByteArray &largeReport()
{
    static const QByteArray rtf = [] {
        RichDocument doc;
        QTextCursor c(doc.body());
        QImage image(200, 120, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray png;
        // The buffer writes straight into png, which holds the encoded picture once save returns;
        // the same bytes are then inserted ten times.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        QTextCharFormat plain, bold;
        plain.setFontFamilies({QStringLiteral("Arial")});
        plain.setFontPointSize(11);
        // Copied after the family and size are set, so the two formats differ only in weight.
        bold = plain;
        bold.setFontWeight(QFont::Bold);
        int fields = 0;
        for (int section = 0; section < 20; ++section) {
            c.insertText(QStringLiteral("Section %1").arg(section + 1), bold);
            c.insertBlock();
            for (int p = 0; p < 22; ++p) {
                c.insertText(QStringLiteral("The insured reported water damage to the kitchen and the hall. Our inspection on "
                                            "the date of the visit found stained drywall, swollen base cabinets and lifted "
                                            "vinyl flooring. Moisture readings were taken in every room, and the affected "
                                            "materials were photographed and measured before the drying equipment was set. "
                                            "The contractor's scope agrees with ours except for the cabinet toe kicks. "),
                             plain);
                // With 22 paragraphs a section, the first 13 sections take 286 fields and the 14th
                // takes the last 14; later paragraphs have none.
                if (fields < 300) {
                    // Only 40 names exist, each used several times, while the placeholders stay
                    // distinct: field 41 is named FIELD1 and shows [[Field 41]].
                    RichDocument::insertMergeField(c, QStringLiteral("FIELD%1").arg(fields % 40), QStringLiteral("[[Field %1]]").arg(fields));
                    ++fields;
                }
                c.insertBlock();
            }
            QTextTable *table = c.insertTable(6, 4);
            for (int r = 0; r < 6; ++r)
                for (int col = 0; col < 4; ++col)
                    table->cellAt(r, col).firstCursorPosition().insertText(QStringLiteral("%1.%2").arg(r).arg(col), plain);
            // Inserting the table leaves the cursor in its first cell. Without this move the next
            // section would be written inside the table.
            c.movePosition(QTextCursor::End);
            // Even sections only, which gives 10 pictures. The size keeps the 5:3 shape of the 200
            // by 120 image.
            if (section % 2 == 0)
                RichDocument::insertPicture(c, png, PictureKind::Png, QSizeF(3000, 1800));
            c.insertBlock();
        }
        QTextCursor(doc.header()).insertText(QStringLiteral("Header"));
        QTextCursor(doc.footer()).insertText(QStringLiteral("Form REP-1/Rev B"));
        return WriteRtf(doc);
    }();
    return rtf;
}

void BM_OpenReport(benchmark::State &state)
{
    const QByteArray &rtf = largeReport();
    int pages = 0;
    for (auto _ : state) {
        // A fresh document each time, so that every pass reads the whole RTF. PageCount is inside
        // the loop, so the time covers paging as well as reading.
        RichDocument doc;
        ReadRtf(rtf, doc);
        pages = PageCount(doc);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_OpenReport)->Unit(benchmark::kMillisecond);

void BM_MergeReport(benchmark::State &state)
{
    RichDocument doc;
    // Read once, outside the timing; every pass merges the same document, so from the second on
    // the fields already hold merged values.
    ReadRtf(largeReport(), doc);
    int fields = 0;
    for (auto _ : state) {
        fields = doc.merge([](const QString &name, const QString &) { return QStringLiteral("Value of ") + name; });
        doc.recalculateFormulas(true);
    }
    state.counters["fields"] = fields;
}
BENCHMARK(BM_MergeReport)->Unit(benchmark::kMillisecond);

void BM_PrintReportToPdf(benchmark::State &state)
{
    RichDocument doc;
    ReadRtf(largeReport(), doc);
    QTemporaryDir dir;
    for (auto _ : state) {
        orv::report::ReportCanvas report;
        report.setPageSize(QSizeF(8.5, 11));
        // The document is captured by reference and outlives each canvas; only printing and PDF
        // writing are timed, not reading.
        report.onPrint = [&doc](orv::report::ReportCanvas &r) { PrintDocumentPages(r, doc); };
        report.execute();
        orv::report::writePdf(report.pageStore(), dir.filePath(QStringLiteral("report.pdf")));
    }
}
BENCHMARK(BM_PrintReportToPdf)->Unit(benchmark::kMillisecond);

void BM_Keystroke(benchmark::State &state)
{
    RichDocument doc;
    ReadRtf(largeReport(), doc);
    RichTextEditor editor;
    editor.setRichDocument(&doc);
    editor.resize(900, 700);
    editor.show();
    QTextCursor cursor(doc.body());
    // Typing happens 200 blocks into the report, with text before and after the change, and not at
    // its very start.
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, 200);
    // The cursor was made on the body of doc, so the editor must have been given doc before this.
    editor.setTextCursor(cursor);
    // Works off the events from showing the editor, so that the first timed keystroke does not pay
    // for them.
    QApplication::processEvents();
    for (auto _ : state) {
        editor.textCursor().insertText(QStringLiteral("x"));
        // repaint draws at once instead of queuing an update, so the drawing falls inside the
        // measured keystroke; processEvents then runs whatever the change posted.
        editor.viewport()->repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return runQtBenchmarks<QApplication>(argc, argv); }
