// Taking in a Paradox table of 100,000 rows of 30 fields (a vendor or cost-database table
// of the usual width): the conversion into a table of this system, every row read,
// checked, converted and written with the table's indexes.

#include "QtBenchMain.h"

#include "platform/db/tests/DbFixtures.h"
#include "platform/paradox/ParadoxTable.h"
#include "platform/paradox/TakeIn.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

void BM_TakeInParadoxTable(benchmark::State &state)
{
    static Source source;
    // With the indexes a built-in layout would give: the primary key and a name index.
    const TableDef layout = claimsDef();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir work;
        QFile::copy(source.db, work.filePath(QStringLiteral("CLAIMS.DB")));
        QFile::copy(source.mb, work.filePath(QStringLiteral("CLAIMS.MB")));
        state.ResumeTiming();
        const auto taken = orv::paradox::takeInTableFile(work.path(), QStringLiteral("CLAIMS.DB"),
                                                         [&](const QString &) { return layout; });
        if (!taken || taken->rows != kRows)
            state.SkipWithError("the table was not taken in whole");
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_TakeInParadoxTable)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QCoreApplication>(argc, argv);
}
