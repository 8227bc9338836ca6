// Archiving and unarchiving a GMT of 50,000 priced items, against the zip and unzip
// programs doing the same work on the same folder in the same run.

#include "bench/BenchProgram.h"
#include "BenchTables.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "estimate/tests/CostDbFixture.h"
#include "platform/db/Session.h"
#include "pricing/GmtArchive.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// Times packing a generated GMT folder into an archive and unpacking it again, each paired with
// the command-line zip or unzip on the same input. gmt() builds the data root, the cost database
// and a ready archive on first use, and the four benchmarks share them. That archive is separate
// from the file BM_ArchiveGMT writes, so the unpacking benchmarks also work when run alone.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

// Setting ORV_BENCH_ITEMS to 2000 gives a shorter run with 2,000 items; a value that isn't a
// number reads as 0, not as the default.
const int kItems = qEnvironmentVariableIsSet("ORV_BENCH_ITEMS") ? qEnvironmentVariableIntValue("ORV_BENCH_ITEMS") : 50000;

struct LargeGmt {
    QTemporaryDir dir;
    QString gmtDir;
    QString archive;

    LargeGmt()
    {
        const QString root = QDir(dir.path()).filePath(QStringLiteral("root"));
        orv::bench::makeDataRoot(root);
        std::vector<orv::test::RepRow> reps;
        std::vector<orv::test::ItemRow> items;
        orv::test::generateCatalogue(kItems, reps, items);
        const QString dbDir = orv::test::makeCostDatabase(root, QStringLiteral("db.large"), QStringLiteral("Large"), reps,
                                                          items, {{QStringLiteral("LAB1"), 33, 22}});
        gmtDir = QDir(dbDir).filePath(QStringLiteral("gmt.0"));
        archive = QDir(dir.path()).filePath(QStringLiteral("large.GMT"));
        QDir().mkpath(QDir(dir.path()).filePath(QStringLiteral("private")));
        orv::db::Session::instance().setPrivateDir(QDir(dir.path()).filePath(QStringLiteral("private")));
        ArchiveGMTFolder(gmtDir, archive);
    }
    // Deletes and recreates the folder, so each pass unpacks into an empty one; unzip would
    // otherwise stop to ask about overwriting files.
    QString fresh(const char *name) const
    {
        const QString out = QDir(dir.path()).filePath(QLatin1String(name));
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        return out;
    }
};

LargeGmt &gmt()
{
    static LargeGmt g;
    return g;
}

void BM_ArchiveGMT(benchmark::State &state)
{
    LargeGmt &g = gmt();
    const QString out = QDir(g.dir.path()).filePath(QStringLiteral("bench.GMT"));
    for (auto _ : state)
        ArchiveGMTFolder(g.gmtDir, out);
}
BENCHMARK(BM_ArchiveGMT)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ZipRecursive(benchmark::State &state)
{
    LargeGmt &g = gmt();
    const QString out = QDir(g.dir.path()).filePath(QStringLiteral("bench.zip"));
    for (auto _ : state) {
        state.PauseTiming();
        // zip updates an archive that already exists, so the old one is removed, off the clock, to
        // make each pass build a full one.
        QFile::remove(out);
        state.ResumeTiming();
        runBenchProgram(state, QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), out, QStringLiteral(".")}, g.gmtDir);
    }
}
BENCHMARK(BM_ZipRecursive)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UnarchiveGMT(benchmark::State &state)
{
    LargeGmt &g = gmt();
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = g.fresh("unarchived");
        state.ResumeTiming();
        UnarchiveGMTInto(g.archive, out);
    }
}
BENCHMARK(BM_UnarchiveGMT)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Unzip(benchmark::State &state)
{
    LargeGmt &g = gmt();
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = g.fresh("unzipped");
        state.ResumeTiming();
        // Reads the archive that ArchiveGMTFolder wrote, the same input as BM_UnarchiveGMT, so the
        // two times can be compared directly.
        runBenchProgram(state, QStringLiteral("unzip"), {QStringLiteral("-q"), g.archive, QStringLiteral("-d"), out}, g.dir.path());
    }
}
BENCHMARK(BM_Unzip)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
