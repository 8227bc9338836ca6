// The price-database screens over a large claim and a large location table:
// - repricing an estimate of 5,000 line items in 200 areas after a change of GMT and
//   factors (update all items, change set 29), every row posted once in short batches;
// - the location and mark-up factor screen in zip mode over a location table of 42,000
//   zip rows in 50 states: opening it, and refilling its list after a change of state.

#include "BenchTables.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/tests/CostDbFixture.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/Kvwdata.h"
#include "pricing/Gchangep.h"
#include "platform/db/TableOps.h"
#include "pricing/Locfacc.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kAreas = 200;
constexpr int kItemsPerArea = 25;
constexpr int kZipRows = 42000;
constexpr int kStates = 50;

using orv::bench::fill;
using orv::bench::set;

QString stateAbb(int i)
{
    return QString(QChar(u'A' + i / 26)) + QChar(u'A' + i % 26);
}

struct LargeClaim {
    QTemporaryDir dir;
    QString root, claimDir;
    QObject owner;
    orv::db::Table claims;

    LargeClaim()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        claimDir = QDir(dir.path()).filePath(QStringLiteral("claim"));
        orv::bench::makeDataRoot(root);
        // A claim folder holds the claim template's tables.
        const QDir empty(QDir(root).filePath(QStringLiteral("Empty")));
        QDir().mkpath(claimDir);
        for (const QString &file : empty.entryList(QDir::Files))
            QFile::copy(empty.filePath(file), QDir(claimDir).filePath(file));

        std::vector<orv::test::RepRow> reps;
        std::vector<orv::test::ItemRow> items;
        orv::test::generateCatalogue(kAreas * kItemsPerArea * 51 / 50 + 50, reps, items);
        const QString db = orv::test::makeCostDatabase(root, QStringLiteral("db.large"), QStringLiteral("Large"), reps,
                                                       items, {{QStringLiteral("LAB1"), 33, 22}, {QStringLiteral("CRP1"), 51.1, 34}});
        const QString gmt = QDir(db).filePath(QStringLiteral("gmt.0"));
        fill(gmt, "locfacs.db", kZipRows, [](orv::db::Table &t, int i) {
            const int state = i % kStates;
            set(t, "Zip", QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
            set(t, "City", QStringLiteral("City %1").arg(i));
            set(t, "State", QStringLiteral("State %1").arg(state));
            set(t, "StateAbb", stateAbb(state));
            set(t, "Material", 1.0 + (i % 20) / 100.0);
            set(t, "Labor", 0.9 + (i % 30) / 100.0);
            set(t, "Equipment", 1.0);
        });
        orv::db::emptyTable(root, QStringLiteral("STATES.DB"));
        fill(root, "STATES.DB", kStates, [](orv::db::Table &t, int i) {
            set(t, "STATE", stateAbb(i));
            set(t, "Name", QStringLiteral("State %1").arg(i));
        });
        fill(root, "Claims.db", 1, [](orv::db::Table &t, int) {
            set(t, "ClaimId", 1);
            set(t, "LState", stateAbb(7));
            set(t, "LZip", QStringLiteral("00507"));
        });
        fill(claimDir, "Estimate.db", 1, [](orv::db::Table &t, int) {
            set(t, "UniqueTransaction", 1);
            set(t, "EstimateType", 2);
            set(t, "OrigEstType", 2);
            set(t, "DatabaseName", QStringLiteral("Large"));
            set(t, "GMTName", QStringLiteral("Prices"));
            set(t, "LFMaterial", 105.0);
            set(t, "LFLabor", 98.0);
            set(t, "LFEquipment", 100.0);
            set(t, "LFBasis", QStringLiteral("User Override"));
            set(t, "IncludeBurden", true);
        });
        fill(claimDir, "Areas.db", kAreas, [](orv::db::Table &t, int i) {
            set(t, "UniqueTransaction", i + 1);
            set(t, "OrderID", i + 1);
            set(t, "EstimateID", 1);
            set(t, "Description", QStringLiteral("Area %1").arg(i + 1));
        });
        std::vector<int> priced;
        for (const orv::test::RepRow &rep : reps)
            if (rep.level == 2)
                priced.push_back(rep.unique);
        fill(claimDir, "Repairs.db", kAreas * kItemsPerArea, [&priced](orv::db::Table &t, int i) {
            set(t, "Unique", priced[size_t(i)]);
            set(t, "Area", 1 + i / kItemsPerArea);
            set(t, "Scope", 2);
            set(t, "Estimate", 1);
            set(t, "LinkedToDatabase", true);
            set(t, "Quantity", double(1 + i % 17));
            set(t, "UCMaterial", 3.0);
            set(t, "DBUCMaterial", 3.0);
            set(t, "UCLabor", 2.0);
            set(t, "DBUCLabor", 2.0);
            set(t, "DBUCUMH", 0.04);
            set(t, "Trade", 1);
            set(t, "DBTrade", 1);
            set(t, "SubTrade", 1);
            set(t, "DBSubtrade", 1);
        });

        DBRegistry = new TKVWDBRegistry(root, QString(), QString(), QString(), QString());
        KVWSetupPropertyEnvironment(&owner);
        claims.setDatabaseName(root);
        claims.setTableName(QStringLiteral("Claims.db"));
        claims.open();
        FolderTable = &claims;
        EstimateTable->setDatabaseName(claimDir);
        EstimateTable->setTableName(QStringLiteral("Estimate.db"));
        EstimateTable->open();
        DBRegistry->Select(QStringLiteral("Large"), QStringLiteral("Prices"));
        LoadDatabase(true); // the scope sheet has loaded it before the repricing starts
    }
};

LargeClaim &largeClaim()
{
    static LargeClaim c;
    return c;
}

// The line items' material unit costs, to see that a run changed them.
std::vector<double> materialCosts(const QString &claimDir)
{
    std::vector<double> out;
    orv::db::Table repairs(claimDir, QStringLiteral("Repairs.db"));
    repairs.open();
    for (repairs.first(); !repairs.eof(); repairs.next())
        out.push_back(repairs.fieldByName(QStringLiteral("UCMaterial"))->asFloat());
    return out;
}

// Puts the pristine table back over the same file, as another workstation's write would:
// the engine may still hold a connection to it from the run before, and a file deleted and
// copied anew would leave that connection on the old, repriced one.
void restorePristine(const QString &pristine, const QString &repairs)
{
    QFile from(pristine), to(repairs);
    if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "cannot put back %s\n", qPrintable(repairs));
        std::abort();
    }
    const QByteArray bytes = from.readAll();
    if (to.write(bytes) != bytes.size() || !to.resize(bytes.size()) || !to.flush()) {
        std::fprintf(stderr, "cannot put back %s\n", qPrintable(repairs));
        std::abort();
    }
}

// Every repetition reprices the same unpriced line items: the pristine table is put back
// before each, so that every run finds every price to change and writes it.
void BM_RepriceEstimate(benchmark::State &state)
{
    LargeClaim &c = largeClaim();
    // The file as the engine finds it: its name's case is the claim template's.
    const QString repairs = orv::db::tablePath(c.claimDir, QStringLiteral("Repairs.db"));
    const QString pristine = QDir(c.dir.path()).filePath(QStringLiteral("Repairs.pristine"));
    if (!QFile::exists(pristine))
        QFile::copy(repairs, pristine);
    // A repetition finds the prices of the one before it: the comparison is with the
    // pristine prices.
    restorePristine(pristine, repairs);
    const std::vector<double> before = materialCosts(c.claimDir);
    bool ended = true;
    size_t changedLeast = before.size();
    for (auto _ : state) {
        state.PauseTiming();
        restorePristine(pristine, repairs);
        state.ResumeTiming();
        TGlobalChangeForm form;
        form.UpdateMode = UpdateAll;
        form.ChangeSet = ChangePrices | ChangeMaterial | ChangeEquipment | ChangeLabor;
        form.Timer1Timer();
        ended = ended && form.RunEnded();
        state.PauseTiming();
        const std::vector<double> after = materialCosts(c.claimDir);
        size_t changed = 0;
        for (size_t i = 0; i < after.size() && i < before.size(); ++i)
            changed += after[i] != before[i] ? 1 : 0;
        changedLeast = std::min(changedLeast, changed);
        state.ResumeTiming();
    }
    state.counters["rows_changed"] = double(changedLeast);
    if (!ended || EstimateTable->fieldByName(QStringLiteral("RCV"))->asFloat() <= 0)
        state.SkipWithError("the run did not end with the estimate retotalled");
    else if (changedLeast * 10 < before.size() * 9)
        state.SkipWithError("a run left most prices unchanged");
}
BENCHMARK(BM_RepriceEstimate)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FactorScreenOpen(benchmark::State &state)
{
    LargeClaim &c = largeClaim();
    DBRegistry->Select(QStringLiteral("Large"), QStringLiteral("Prices"));
    int listed = 0;
    for (auto _ : state) {
        TForm_LocFacC form(nullptr, EstimateTable, false, c.claimDir);
        form.show();
        listed = form.LBlf->count();
    }
    if (listed != kZipRows / kStates + 1)
        state.SkipWithError("the list does not hold the loss state's zips");
}
BENCHMARK(BM_FactorScreenOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FactorScreenStateChange(benchmark::State &state)
{
    LargeClaim &c = largeClaim();
    DBRegistry->Select(QStringLiteral("Large"), QStringLiteral("Prices"));
    TForm_LocFacC form(nullptr, EstimateTable, false, c.claimDir);
    form.show();
    int n = 0;
    for (auto _ : state) {
        form.LUst->setCurrentIndex(++n % kStates);
        form.LUstChange();
    }
    if (form.LBlf->count() != kZipRows / kStates + 1)
        state.SkipWithError("the list does not hold the state's zips");
}
BENCHMARK(BM_FactorScreenStateChange)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
