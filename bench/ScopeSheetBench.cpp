// The scope sheet over the estimate of the retotal benchmark (5,000 line items in 200
// areas) and a cost database of 50,000 items, with one more room of 2,000 line items:
// - the first opening, which loads the cost database through the estimate's selection;
// - opening the sheet of that room with the database loaded;
// - a pick (added, then taken away again) until the totals grid shows the new figures;
// - a quantity edit posted until the totals grid shows the new figures;
// - switching to List mode with the room's 2,000 rows.

#include "QtBenchMain.h"

#include "LargeEstimate.h"

#include "app/core/Edition.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/tests/CostDbFixture.h"
#include "foundation/CommonData.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "foundation/TemplateTables.h"
#include "controls/ModalRunner.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "scope/Fpvss.h"
#include "scope/PFScope.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>

#include <functional>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

using namespace bench;

constexpr int kRoom = 5000;
constexpr int kRoomItems = 2000;
constexpr int kDbItems = 50000;

struct SheetBench {
    orv::RecordingMessageService *messages = nullptr;
    LargeEstimate &e = largeEstimate();
    QObject owner;
    std::unique_ptr<TKVWDBRegistry> registry;
    std::unique_ptr<TPFScope> tree;
    std::function<void(TScopeSheet &)> inSheet;

    SheetBench()
    {
        auto recorder = std::make_unique<orv::RecordingMessageService>();
        messages = recorder.get();
        orv::setMessageService(std::move(recorder));
        const QString root = e.dir.path();
        orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root);
        e.repairs.close();
        e.claims.edit();
        set(e.claims, "ClaimDir", QStringLiteral("claim"));
        e.claims.post();
        const QString help = QDir(root).filePath(QStringLiteral("Help"));
        QDir().mkpath(help);
        for (const TemplateTable *t : templateTablesOf(TemplatePlace::Help))
            orv::db::createTable(help, QLatin1String(t->schema.fileName), templateLayout(*t));
        for (const char *t : {"Roofs.db", "Autoincs.db", "INIData.db", "Deps.db"})
            makeTable(e.claimDir, t);
        std::vector<orv::test::RepRow> reps;
        std::vector<orv::test::ItemRow> items;
        orv::test::generateCatalogue(kDbItems, reps, items);
        orv::test::makeCostDatabase(root, QStringLiteral("db.1"), QStringLiteral("Large"), reps, items,
                                    {{QStringLiteral("LAB1"), 33, 22}, {QStringLiteral("CRP1"), 51.1, 34}});
        orv::bench::fill(e.claimDir, "Areas.db", 1, [](orv::db::Table &t, int) {
            set(t, "UniqueTransaction", kRoom);
            set(t, "OrderID", 201);
            set(t, "EstimateID", 1);
            set(t, "Description", QStringLiteral("Great room"));
            set(t, "Height", 8.0);
            set(t, "WallSQFT", 480.0);
            set(t, "FloorSQFT", 200.0);
        });
        orv::bench::fill(e.claimDir, "Repairs.db", kRoomItems, [](orv::db::Table &t, int i) {
            set(t, "Unique", 2 + i + i / 49); // the catalogue's items, headings skipped
            set(t, "Area", kRoom);
            set(t, "Scope", 2);
            set(t, "Estimate", 1);
            set(t, "OrderPicked", i);
            set(t, "uomcode", 2);
            set(t, "Quantity", 10.0);
            set(t, "RawUnits", 10.0);
            set(t, "UCMaterial", 2.5);
            set(t, "Mat_RCV", 25.0);
        });
        e.estimate.edit();
        set(e.estimate, "DatabaseName", QStringLiteral("Large"));
        set(e.estimate, "GMTName", QStringLiteral("Prices"));
        for (const char *factor : {"LFMaterial", "LFEquipment", "LFLabor"})
            set(e.estimate, factor, 100.0);
        e.estimate.post();
        registry = std::make_unique<TKVWDBRegistry>(root, QString(), QString(), QString(), QString());
        DBRegistry = registry.get();
        orv::db::Table *estimate = &e.estimate;
        KVWSetupPropertyEnvironment(&owner);
        RegisterEstimatingServices();
        EstimateTable = estimate;
        RepairsTable->setDatabaseName(e.claimDir);
        orv::controls::SetModalRunner([this](QDialog &d) {
            if (auto *sheet = qobject_cast<TScopeSheet *>(&d)) {
                sheet->show();
                QApplication::processEvents();
                if (inSheet)
                    inSheet(*sheet);
            }
            return int(orv::mrOk);
        });
        e.totals->Build(e.claimDir);
        CurrentEstimate = e.totals.get();
        AreaTable = nullptr;
        tree.reset(TPFScope::CreateForEstimate(nullptr, 1, e.claimDir));
        tree->show();
        for (int n = 1; n <= e.totals->Tree()->NodeCount(); ++n)
            if (e.totals->Tree()->Data(n)->AreaID == kRoom)
                e.totals->Tree()->SetSelected(n);
    }

    void open(std::function<void(TScopeSheet &)> body = {})
    {
        inSheet = std::move(body);
        tree->BitBtn5Click(true);
        inSheet = nullptr;
    }
};

SheetBench &sheetBench()
{
    static SheetBench b;
    return b;
}

void report(benchmark::State &state, const SheetBench &b)
{
    if (!b.messages->texts().isEmpty())
        state.SkipWithError(b.messages->texts().join(QStringLiteral(" | ")).toStdString().c_str());
}

void BM_FirstOpeningLoadsTheDatabase(benchmark::State &state)
{
    SheetBench &b = sheetBench();
    for (auto _ : state) {
        state.PauseTiming();
        ClearLoadedDb();
        state.ResumeTiming();
        b.open();
    }
    report(state, b);
}
BENCHMARK(BM_FirstOpeningLoadsTheDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpeningWithTheDatabaseLoaded(benchmark::State &state)
{
    SheetBench &b = sheetBench();
    b.open();
    for (auto _ : state)
        b.open();
    report(state, b);
}
BENCHMARK(BM_OpeningWithTheDatabaseLoaded)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PickToTotals(benchmark::State &state)
{
    SheetBench &b = sheetBench();
    b.open([&](TScopeSheet &sheet) {
        // The catalogue's items stand below its level-1 headings.
        sheet.OpenChildren(TScopeSheet::GetRowNodeIndex(sheet.VSS1, 0));
        TStringGrid *grid = sheet.VSS2;
        const int row = 0;
        grid->setCurrentCell(row, 0);
        const int before = sheet.vssItemTable->recordCount();
        sheet.VSS1Click(grid, row, 4);
        if (sheet.vssItemTable->recordCount() != before + 1)
            state.SkipWithError("the pick added no line");
        sheet.VSS1Click(grid, row, 4);
        for (auto _ : state) {
            sheet.VSS1Click(grid, row, 4); // Tear Out, added
            QApplication::processEvents();
            sheet.VSS1Click(grid, row, 4); // taken away again
            QApplication::processEvents();
        }
    });
    report(state, b);
}
BENCHMARK(BM_PickToTotals)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_QuantityEditToTotals(benchmark::State &state)
{
    SheetBench &b = sheetBench();
    b.open([&](TScopeSheet &sheet) {
        orv::db::Table &t = *sheet.vssItemTable;
        t.first();
        double q = 10;
        for (auto _ : state) {
            t.edit();
            t.fieldByName(QStringLiteral("Quantity"))->setValue(q += 1);
            sheet.EQuantExit();
            QApplication::processEvents();
        }
    });
    report(state, b);
}
BENCHMARK(BM_QuantityEditToTotals)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ListModeWith2000Rows(benchmark::State &state)
{
    SheetBench &b = sheetBench();
    b.open([&](TScopeSheet &sheet) {
        for (auto _ : state) {
            sheet.SetDisplayMode(vmList);
            QApplication::processEvents();
            state.PauseTiming();
            sheet.SetDisplayMode(vmVSS);
            QApplication::processEvents();
            state.ResumeTiming();
        }
    });
    report(state, b);
}
BENCHMARK(BM_ListModeWith2000Rows)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv, [] { sheetBench().tree.reset(); });
}
