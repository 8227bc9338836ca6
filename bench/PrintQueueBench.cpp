// The print queue: joining 20 queued reports of 10 pages each (the first step of every
// output of the selected list), and a self-viewing printout of a 100-page report.

#include "BenchTables.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Schemas.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportCanvas.h"
#include "printing/MTQueue.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Times two print-queue operations on data prepared beforehand: a temporary data root whose queue
// table holds 20 ten-page reports, and a separate print file of 100 pages. Both benchmarks get
// this fixture from data(), which builds it on the first call, before the timed loop starts. The
// fixture also keeps a form, so main passes a callback that frees it while the application object
// still exists.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

orv::report::PageStore report(int pages)
{
    orv::report::ReportCanvas canvas;
    canvas.onPrint = [pages](orv::report::ReportCanvas &r) {
        for (int n = 1; n <= pages; ++n) {
            // The break comes before each page except the first, so 10 pages take nine breaks and
            // no blank page trails the report.
            if (n > 1)
                r.newPage();
            for (int line = 0; line < 50; ++line) {
                r.printLeft(QStringLiteral("Page %1 line %2: 12 LF wall, drywall 1/2\" hung, taped and finished").arg(n).arg(line),
                            r.leftMargin());
                r.newLine();
            }
        }
    };
    canvas.execute();
    return canvas.takePageStore();
}

struct Queue {
    // Declared first and so destroyed last: the form is gone before the folder with its tables is
    // removed.
    QTemporaryDir dir;
    QString root;
    QString hundred;
    std::unique_ptr<TForm_MTQueue> form;

    Queue()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        orv::bench::makeDataRoot(root);
        const QString program = QDir(dir.path()).filePath(QStringLiteral("program"));
        QDir().mkpath(program);
        SetProgramDir(program);
        QFile::copy(QStringLiteral(ORV_PREVIEWER), PreviewerProgramPath());
        CurrentUserID = 1;
        orv::db::Table queue(root, QStringLiteral("Queue.db"));
        if (!queue.exists())
            MakeRootTable(queue, true);
        queue.open();
        // Serialized once and stored in all 20 rows, so a join handles 20 x 10 = 200 pages.
        const QByteArray ten = orv::report::printFileData(report(10));
        for (int i = 0; i < 20; ++i) {
            queue.append();
            orv::bench::set(queue, "MTName", QStringLiteral("Report %1").arg(i));
            queue.fieldByName(QStringLiteral("MTFile"))->setAsBytes(ten);
            orv::bench::set(queue, "UserID", 1);
            queue.post();
        }
        queue.close();
        hundred = QDir(dir.path()).filePath(QStringLiteral("hundred.KVP"));
        orv::report::savePrintFile(report(100), hundred);
        form = std::make_unique<TForm_MTQueue>();
        form->OpenQueue();
        form->IncAllBtnClick();
        form->printFile = [](const QString &) {};
    }
};

// A function-local static would be destroyed only after the application object, which lives inside
// runQtBenchmarks. The pointer lets main choose an earlier moment.
std::unique_ptr<Queue> made;

Queue &data()
{
    if (!made)
        made = std::make_unique<Queue>();
    return *made;
}

void BM_Join20QueuedReportsOf10Pages(benchmark::State &state)
{
    Queue &q = data();
    for (auto _ : state)
        q.form->SB_PrintClick();
}
BENCHMARK(BM_Join20QueuedReportsOf10Pages)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SelfViewingPrintoutOf100Pages(benchmark::State &state)
{
    Queue &q = data();
    for (auto _ : state) {
        QString program;
        BuildSelfViewingPrintout(q.hundred, program);
        // Deleting the built program is kept out of the measured time.
        state.PauseTiming();
        QFile::remove(program);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelfViewingPrintoutOf100Pages)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    // Declared ahead of the run so that it outlasts the benchmarks and the callback that frees the
    // form.
    orv::ScopedMessageRecorder messages;
    return runQtBenchmarks<QApplication>(argc, argv, [] { made.reset(); });
}
