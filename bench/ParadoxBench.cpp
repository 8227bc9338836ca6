// Taking in a Paradox table of 100,000 rows of 30 fields (a vendor or cost-database table
// of the usual width): the conversion into a table of this system, every row read,
// checked, converted and written with the table's indexes, against pxlib alone reading the
// same table in the same run.

#include "BenchAnchor.h"
#include "QtBenchMain.h"

#include "platform/db/tests/DbFixtures.h"
#include "platform/paradox/ParadoxTable.h"
#include "platform/paradox/PxLib.h"
#include "platform/paradox/TakeIn.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

using namespace orv::db;
using orv::dbtest::claimsDef;

namespace {

constexpr int kRows = 100000;

// The Paradox files, written once for the run.
struct Source {
    QTemporaryDir dir;
    QString db, mb;
    Source()
    {
        const TableDef def = claimsDef();
        const QString path = dir.filePath(QStringLiteral("SOURCE.DB"));
        orv::paradox::ParadoxWriter w(path, def);
        const QDate base(2001, 1, 1);
        for (int i = 0; i < kRows; ++i) {
            // Every tenth memo is longer than the record keeps and goes to the blob file.
            const QString notes = i % 10 == 0 ? QStringLiteral("Long note %1 ").arg(i).repeated(8) : QStringLiteral("Note %1").arg(i);
            w.addRow({i + 1, QStringLiteral("Claimant %1").arg(i), i % 10, i * 1.25, i % 2 == 0, base.addDays(i % 3000), notes,
                      QStringLiteral("%1 Main Street").arg(i), QStringLiteral("Springfield"), QStringLiteral("IL"),
                      QStringLiteral("62701"), QStringLiteral("217-555-0100"), QStringLiteral("Adjuster %1").arg(i % 50),
                      QStringLiteral("POL-%1").arg(i), 500.0, 250000.0, base.addDays(i % 3000 + 2), QVariant(), i % 100,
                      0.05, 0.0, 1000.0 + i, 900.0, QStringLiteral("O"), i % 7, i % 40,
                      QDateTime(base.addDays(i % 3000), QTime(10, 30)), QTime(9, i % 60), i % 3 == 0, i % 12});
        }
        w.finish();
        db = path;
        mb = dir.filePath(QStringLiteral("SOURCE.MB"));
    }
};

void ignorePxError(pxdoc_t *, int, const char *, void *) {}

// pxlib alone reading the same table: every row's values taken and freed (text as the file
// keeps it, in its code page). Without the blob file, which pxlib 0.6.8 overruns its stack
// on opening: a long memo gives what the record keeps of it. Answers the rows read.
int readWithPxlib(const QString &db)
{
    pxdoc_t *px = PX_new3(ignorePxError, nullptr, nullptr, nullptr, nullptr);
    if (PX_open_file(px, QFile::encodeName(db).constData()) < 0) {
        PX_delete(px);
        return -1;
    }
    const int fields = PX_get_num_fields(px);
    const pxfield_t *fieldList = PX_get_fields(px);
    const int rows = PX_get_num_records(px);
    int read = 0;
    for (int r = 0; r < rows; ++r) {
        pxval_t **values = PX_retrieve_record(px, r);
        if (!values)
            continue;
        for (int f = 0; f < fields; ++f) {
            switch (fieldList[f].px_ftype) {
            case pxfAlpha:
            case pxfMemoBLOb:
            case pxfBLOb:
            case pxfFmtMemoBLOb:
            case pxfOLE:
            case pxfGraphic:
            case pxfBytes:
            case pxfBCD:
                if (!values[f]->isnull)
                    px->free(px, values[f]->value.str.val);
                break;
            default: break;
            }
            FREE_PXVAL(px, values[f]);
        }
        px->free(px, values);
        ++read;
    }
    PX_close(px);
    PX_delete(px);
    return read;
}

// The take-in against pxlib alone reading the same table in the same iteration: wall-clock
// and process CPU time of both, the counters giving the medians and their ratios.
void BM_TakeInParadoxTable(benchmark::State &state)
{
    static Source source;
    // With the indexes a built-in layout would give: the primary key and a name index.
    const TableDef layout = claimsDef();
    SideTimes ours, pxlib;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir work;
        QFile::copy(source.db, work.filePath(QStringLiteral("CLAIMS.DB")));
        QFile::copy(source.mb, work.filePath(QStringLiteral("CLAIMS.MB")));
        state.ResumeTiming();
        const auto taken = ours.time([&] {
            return orv::paradox::takeInTableFile(work.path(), QStringLiteral("CLAIMS.DB"), [&](const QString &) { return layout; });
        });
        state.PauseTiming();
        if (!taken || taken->rows != kRows)
            state.SkipWithError("the table was not taken in whole");
        if (pxlib.time([&] { return readWithPxlib(source.db); }) != kRows)
            state.SkipWithError("pxlib did not read the table whole");
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
    setAnchorCounters(state, ours, pxlib, "pxlib");
}
BENCHMARK(BM_TakeInParadoxTable)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QCoreApplication>(argc, argv);
}
