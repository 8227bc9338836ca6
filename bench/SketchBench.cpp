// A drawing of 2,000 objects (rectangles, texts, plain and dimension lines, ellipses):
// loading it from its field, a full repaint, storing it after an edit, and the feedback
// of one mouse move while a rectangle is dragged; and the same drawing drawn onto a report
// page into its frame.

#include "QtBenchMain.h"

#include "platform/db/MemTable.h"
#include "platform/report/ReportCanvas.h"
#include "sketch/KRDraw.h"
#include "sketch/KRReportDraw.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

using namespace orv;
using namespace orv::sketch;

namespace {

// Builds the drawing by arithmetic alone, without random numbers, so every fixture holds the same
// one and runs can be compared.
QByteArray LargeDrawing()
{
    TKRCanvasSettings settings;
    TKRObjectList objects;
    for (int i = 0; i < 2000; ++i) {
        // Cycles through kinds 2 to 5, giving 500 objects of each.
        const int kind = 2 + i % 4;
        auto o = TKRDrawObject::Create(kind);
        // Spreads the corners over a 900 by 900 area. Object 100 starts at x = 3700 % 900 = 100
        // and y = 5300 % 900 = 800; its width is 24 + 40 = 64, so it ends at 164, 836.
        const double x = (i * 37) % 900, y = (i * 53) % 900;
        o->SetPoints(x, y, x + 24 + i % 60, y + (kind == otLine && i % 8 == 2 ? 0 : 36));
        o->Visible = true;
        // Lines take the modes 0 to 3 in turn; the other kinds keep 0.
        o->LineMode = kind == otLine ? (i / 4) % 4 : 0;
        o->Text = kind == otText ? QStringLiteral("Room %1").arg(i) : QString();
        o->Angle = kind == otText ? (i * 15) % 360 : 0;
        o->PenStyle = psSolid;
        o->BrushStyle = bsClear;
        o->Font.Name = QStringLiteral("Arial");
        o->Font.Size = 26;
        objects.push_back(std::move(o));
    }
    return DrawingToText(settings, objects);
}

// A one-row table in memory with the drawing control bound to it. The control is declared last, so
// it is destroyed before the source and the table it reads from. Each benchmark makes its own, so
// an edit in one does not reach another.
struct Fixture {
    db::MemTable table;
    dataui::DataSource source;
    TKRDraw draw;

    Fixture()
    {
        table.addField("ID", db::FieldType::Long);
        table.addField("DiagramBlob", db::FieldType::Binary);
        table.open();
        table.append();
        table.fieldByName("ID")->setAsInteger(1);
        table.fieldByName("DiagramBlob")->setAsBytes(LargeDrawing());
        // The row is posted before the control is connected, so the drawing is there when the
        // field is bound.
        table.post();
        draw.resize(800, 600);
        draw.show();
        source.setDataSet(&table);
        draw.SetDataSource(&source);
        draw.SetDataField("DiagramBlob");
    }
};

} // namespace

static void BM_SketchLoadFromField(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state)
        f.draw.LoadFromField();
    state.counters["objects"] = f.draw.DrawSurfaceObjCount();
}
BENCHMARK(BM_SketchLoadFromField)->Unit(benchmark::kMillisecond);

static void BM_SketchFullRepaint(benchmark::State &state)
{
    Fixture f;
    TKRDrawSurface *s = f.draw.Surface();
    // The image has the size of the surface, so the whole of it is painted with no scaling.
    QImage image(s->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        s->DrawAll(p, image.rect());
    }
    state.counters["pixels"] = s->width();
}
BENCHMARK(BM_SketchFullRepaint)->Unit(benchmark::kMillisecond);

static void BM_SketchStoreAfterEdit(benchmark::State &state)
{
    Fixture f;
    // The style change applies to the selection, so one object is selected before the loop.
    f.draw.Objects()[10]->Selected = true;
    int style = 0;
    for (auto _ : state)
        f.draw.SetSelectedBrushStyle(quint8(++style % 8)); // the edit and its store
}
BENCHMARK(BM_SketchStoreAfterEdit)->Unit(benchmark::kMillisecond);

static void BM_SketchMouseMoveFeedback(benchmark::State &state)
{
    Fixture f;
    TKRDrawSurface *s = f.draw.Surface();
    f.draw.SetDrawSurfaceMode(dmRect);
    s->grab(); // the drawing painted once, as on screen
    // The button is pressed and not released, so every move in the loop belongs to the same drag.
    s->MouseDown(Qt::LeftButton, Qt::NoModifier, 50, 50);
    int i = 0;
    for (auto _ : state) {
        // The moving corner alternates between 120 and 160, so each move changes the rectangle.
        // Both sizes, starting at 50, lie within the grabbed area, which spans 40 to 239.
        const int x = 120 + (i++ % 2) * 40;
        s->MouseMove(Qt::LeftButton, Qt::NoModifier, x, x);
        s->grab(QRect(40, 40, 200, 200)); // the overlay painted over the kept drawing
    }
}
BENCHMARK(BM_SketchMouseMoveFeedback)->Unit(benchmark::kMillisecond);

static void BM_SketchDrawToReportPage(benchmark::State &state)
{
    Fixture f;
    // The argument selects the mode: 0 runs without stretch printing and 1 with it.
    f.draw.SetStretchPrinting(state.range(0) != 0);
    for (auto _ : state) {
        report::ReportCanvas r;
        r.setPageSize(QSizeF(8.5, 11));
        // The handler is set before execute, which runs it to draw the page. It holds the fixture
        // by reference, which outlives the canvas.
        r.onPrint = [&f](report::ReportCanvas &c) { StretchDrawToReport(f.draw, c, 0.75, 0.8, 7, 7); };
        r.execute();
        // Uses the result so that the compiler cannot drop the work.
        benchmark::DoNotOptimize(r.pageStore().pageCount());
    }
    state.counters["objects"] = f.draw.DrawSurfaceObjCount();
}
BENCHMARK(BM_SketchDrawToReportPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
