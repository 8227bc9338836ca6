// Fill-in forms: a form of 2,000 items with 300 answer items built, evaluated, printed
// into the preview and shown; a zoom change with the field outlines; and 20 blank forms
// printed to PDF.

#include "appcore/ClaimCommandServices.h"
#include "appcore/Edition.h"
#include "forms/Form02.h"
#include "forms/FormLibrary.h"
#include "foundation/DataRoot.h"
#include "foundation/Schemas.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreview.h"
#include "printing/Mtprtq.h"

#include "QtBenchMain.h"

#include <QApplication>
#include <QScrollArea>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orv::forms;
using orv::db::Table;

// Times the fill-in form engine on two forms stored in one temporary folder: a generated one of
// 2,000 items and a sample copied from the form library. The folder is built on the first call of
// folder() and shared by the three benchmarks, which reach it through engineOn, so its cost falls
// outside the timed loops. Two benchmarks paint the big form's preview in a shown scroll area; the
// third prints the sample to PDF with the scroll area left hidden. In each benchmark the scroll
// area is declared before the engine and so outlives it.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kBigForm = 1;
constexpr int kSampleForm = 2;

struct Folder {
    QTemporaryDir dir;

    Folder()
    {
        Table forms(dir.path(), QStringLiteral("FORM.DB"));
        MakeClaimTable(forms, true);
        Table items(dir.path(), QStringLiteral("FORMITEM.DB"));
        MakeClaimTable(items, true);
        forms.open();
        // Each form gets a header row whose UniqueTransaction equals the Index its items carry;
        // this is the id later passed to SelectForm.
        for (int id : {kBigForm, kSampleForm}) {
            forms.append();
            forms.fieldByName(QStringLiteral("UniqueTransaction"))->setValue(id);
            forms.post();
        }
        items.open();
        items.beginBatch();
        int n = 0;
        // Appends one item to the big form and returns its ItemIndex, which callers pass as the
        // parent of the items inside it, so a parent has to be added before its children. n is
        // captured by reference and the numbering runs on from 1 across calls. The page, with
        // parent 0, is the root.
        const auto add = [&items, &n](int parent, int type, double x1, double y1, double x2, double y2,
                                      const QString &name = QString(), const QString &prompt = QString(),
                                      const QString &text = QString()) {
            items.append();
            items.fieldByName(QStringLiteral("Index"))->setValue(kBigForm);
            items.fieldByName(QStringLiteral("ItemIndex"))->setValue(++n);
            items.fieldByName(QStringLiteral("ParentIndex"))->setValue(parent);
            items.fieldByName(QStringLiteral("ItemType"))->setValue(type);
            items.fieldByName(QStringLiteral("X1"))->setValue(x1);
            items.fieldByName(QStringLiteral("Y1"))->setValue(y1);
            items.fieldByName(QStringLiteral("X2"))->setValue(x2);
            items.fieldByName(QStringLiteral("Y2"))->setValue(y2);
            items.fieldByName(QStringLiteral("ItemName"))->setValue(name);
            items.fieldByName(QStringLiteral("Prompt"))->setValue(prompt);
            items.fieldByName(QStringLiteral("Text"))->setValue(text);
            items.fieldByName(QStringLiteral("FontSize"))->setValue(6);
            items.fieldByName(QStringLiteral("Justify"))->setValue(1);
            items.post();
            return n;
        };
        const int page = add(0, 0, 0, 0, 8.5, 11);
        const int margins = add(page, 1, 0.25, 0.25, 8.25, 10.75);
        // 100 field frames, each with 6 static texts, 3 answer items (of every third one
        // a sum of two others) and 9 lines: 2,000 items in all with the page and margins.
        int answers = 0;
        for (int f = 0; f < 100 && n < 2000; ++f) {
            // Four frames to a row, the row number coming from integer division: frame 5 gets x =
            // 2.0 and y = 0.42. Frame 99, the last, ends at x = 7.95 and y = 10.48, just inside
            // the margins' 8.0 by 10.5.
            const double x = (f % 4) * 2.0, y = (f / 4) * 0.42;
            const int frame = add(margins, 2, x, y, x + 1.95, y + 0.4);
            for (int s = 0; s < 6; ++s)
                add(frame, 4, 0.02 + (s % 3) * 0.6, 0.02 + (s / 3) * 0.12, 0.6 + (s % 3) * 0.6, 0.13 + (s / 3) * 0.12,
                    QString(), QString(), QStringLiteral("Label %1").arg(s));
            for (int a = 0; a < 3; ++a) {
                const QString name = QStringLiteral("F%1 A%2").arg(f).arg(a);
                // The sum refers to answers by name, so its names must match the pattern above:
                // the third answer of frame 3 gets CURRENCY('F3 A0 + F3 A1'), while that of frame
                // 4 gets GETMONEY('F4 A2').
                const QString prompt = a == 2 && f % 3 == 0
                                           ? QStringLiteral("CURRENCY('F%1 A0 + F%1 A1')").arg(f)
                                           : QStringLiteral("GETMONEY('%1')").arg(name);
                // The stored text ends in a single backslash: answer 1 of frame 3 holds 31.25
                // followed by it.
                add(frame, 5, 0.02 + a * 0.6, 0.26, 0.6 + a * 0.6, 0.38, name, prompt, QStringLiteral("%1.25\\").arg(f * 10 + a));
                ++answers;
            }
            for (int l = 0; l < 9 && n < 2000; ++l)
                add(frame, 3, 0, 0.04 * l, 1.95, 0.04 * l);
        }
        // A frame takes 19 items, so 100 frames after the page and margins bring n to 1,902, and
        // 98 identical lines make up the rest.
        while (n < 2000)
            add(margins, 3, 0, 10, 8, 10);
        // The sample claim summary as form 2.
        QTemporaryDir library;
        FillFormLibrary(library.path());
        Table sample(library.path(), QStringLiteral("ZFORMITM.DB"));
        sample.open();
        // Limits the walk to the library rows whose leading key field is 1.
        sample.setRange({1}, {1});
        for (sample.first(); !sample.eof(); sample.next()) {
            items.append();
            // Copies by field name and passes over library fields that the claim table lacks. The
            // two assignments below must follow this loop: Index has to be this form's id whatever
            // was copied, and DefaultValue is called Default here, so matching by name can't carry
            // it.
            for (orv::db::Field *f : sample.fieldList())
                if (orv::db::Field *t = items.findField(f->fieldName()))
                    t->setValue(f->value());
            items.fieldByName(QStringLiteral("Index"))->setValue(kSampleForm);
            items.fieldByName(QStringLiteral("Default"))->setValue(sample.fieldByName(QStringLiteral("DefaultValue"))->value());
            items.post();
        }
        // Ends the batch begun before the first item; the rows of both forms belong to it.
        items.commitBatch();
    }
};

Folder &folder()
{
    static Folder f;
    return f;
}

// The engine on form `id`, its preview in `area` (shown when `shown`).
std::unique_ptr<TFormProcessForm> engineOn(QScrollArea &area, int id, bool shown)
{
    area.resize(1000, 800);
    if (shown)
        area.show();
    std::unique_ptr<TFormProcessForm> engine(TFormProcessForm::CreateWithPreview(nullptr, &area));
    engine->OpenFormTables(folder().dir.path());
    engine->SelectForm(id);
    return engine;
}

void BM_BuildEvaluatePrintShow(benchmark::State &state)
{
    QScrollArea area;
    const auto engine = engineOn(area, kBigForm, true);
    for (auto _ : state) {
        // The grab right after the refresh paints the preview into a pixmap at once, without
        // waiting for the event loop, so painting is part of the measured time.
        engine->RefreshForm();
        benchmark::DoNotOptimize(engine->FilePreview1->grab());
    }
}
BENCHMARK(BM_BuildEvaluatePrintShow)->Unit(benchmark::kMillisecond);

void BM_ZoomChangeWithOutlines(benchmark::State &state)
{
    QScrollArea area;
    const auto engine = engineOn(area, kBigForm, true);
    engine->RefreshForm();
    bool wide = false;
    for (auto _ : state) {
        // Alternating between 100 and 150 makes each pass after the first a real change of zoom.
        engine->SetZoom(wide ? 150 : 100);
        wide = !wide;
        // The visible part of the page, outlines included.
        const QRect visible = engine->FilePreview1->visibleRegion().boundingRect();
        // An empty visible region falls back to a rectangle of the size given to the scroll area,
        // so there is still something to paint.
        benchmark::DoNotOptimize(engine->FilePreview1->grab(visible.isEmpty() ? QRect(0, 0, 1000, 800) : visible));
    }
}
BENCHMARK(BM_ZoomChangeWithOutlines)->Unit(benchmark::kMillisecond);

void BM_TwentyBlankFormsToPdf(benchmark::State &state)
{
    QTemporaryDir out;
    // The report system keeps its print queue in the data root.
    orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), out.path());
    QScrollArea area;
    const auto engine = engineOn(area, kSampleForm, false);
    int file = 0;
    // Supplies the print settings in code; returning true lets the printing go on. The hook keeps
    // references to out and file, which outlive the engine because they are declared before it.
    // The counter is raised before the remainder is taken, giving blank1 to blank19, then blank0,
    // then blank1 again.
    engine->DBReportSystem1->setupDialog = [&out, &file](TDBReportSystem &s) {
        s.OutputDest = TReportDest::File;
        s.OutputFileName = out.filePath(QStringLiteral("blank%1.pdf").arg(++file % 20));
        s.Renderer = orv::report::findExportFormat(QStringLiteral("Adobe Acrobat Document (*.pdf)"));
        return true;
    };
    // A global flag, cleared after the loop so that a later benchmark in this process doesn't
    // inherit it.
    PrintingBlankForm = true;
    for (auto _ : state)
        for (int i = 0; i < 20; ++i) {
            // The form is rebuilt before each print and both steps are timed; one reported
            // iteration covers twenty forms.
            engine->RefreshForm();
            engine->PrintForm();
        }
    PrintingBlankForm = false;
}
BENCHMARK(BM_TwentyBlankFormsToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return runQtBenchmarks<QApplication>(argc, argv); }
