// Loading a cost database of 50,000 catalogue items (100,000 priced scopes) into the item
// tree: with its search index current, and with the search index rebuilt in the same pass.

#include "BenchTables.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/tests/CostDbFixture.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/Kvwdata.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

// Times LoadDatabase on a generated cost database that both benchmarks share. The first use of the
// database builds it in a temporary folder, selects it in the global registry and loads it once,
// which leaves a search index on disk. One benchmark then loads again with that index in place;
// the other deletes the index file before each load. Both compare the global count of loaded items
// with the number generated.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

// The environment variable changes the size of the catalogue without a rebuild. A value that is
// not a number reads as 0 and so asks for an empty catalogue.
const int kItems = qEnvironmentVariableIsSet("ORV_BENCH_ITEMS") ? qEnvironmentVariableIntValue("ORV_BENCH_ITEMS") : 50000;

struct LargeCostDatabase {
    QTemporaryDir dir;
    QString root;
    QString dbDir;
    QObject owner;

    LargeCostDatabase()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        orv::bench::makeDataRoot(root);
        std::vector<orv::test::RepRow> reps;
        std::vector<orv::test::ItemRow> items;
        orv::test::generateCatalogue(kItems, reps, items);
        dbDir = orv::test::makeCostDatabase(root, QStringLiteral("db.large"), QStringLiteral("Large"), reps, items,
                                            {{QStringLiteral("LAB1"), 33, 22}, {QStringLiteral("CRP1"), 51.1, 34}});
        DBRegistry = new TKVWDBRegistry(root, QString(), QString(), QString(), QString());
        DBRegistry->Select(QStringLiteral("Large"), QStringLiteral("Prices"));
        KVWSetupPropertyEnvironment(&owner);
        LoadDatabase(true); // makes the search index
    }
    QString searchIndex() const { return QDir(dbDir).filePath(QStringLiteral("dbsearch.db")); }
};

LargeCostDatabase &database()
{
    static LargeCostDatabase db;
    return db;
}

void BM_LoadWithCurrentSearchIndex(benchmark::State &state)
{
    LargeCostDatabase &db = database();
    for (auto _ : state)
        LoadDatabase(true);
    // The index file is checked as well as the count, because a load that left no index would not
    // be the case named here.
    if (LoadedDbCount != kItems || !QFile::exists(db.searchIndex()))
        state.SkipWithError("the database did not load whole");
    state.counters["items"] = LoadedDbCount;
}
BENCHMARK(BM_LoadWithCurrentSearchIndex)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LoadRebuildingSearchIndex(benchmark::State &state)
{
    LargeCostDatabase &db = database();
    for (auto _ : state) {
        state.PauseTiming();
        // The timer is stopped for the deletion, so only the load and the rebuilding of the index
        // are measured.
        QFile::remove(db.searchIndex());
        state.ResumeTiming();
        LoadDatabase(true);
    }
    if (LoadedDbCount != kItems || !QFile::exists(db.searchIndex()))
        state.SkipWithError("the database did not load whole");
    state.counters["items"] = LoadedDbCount;
}
BENCHMARK(BM_LoadRebuildingSearchIndex)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
