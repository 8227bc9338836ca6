// The valuation cost engine on a four-floor valuation of 40 components, 100 additions and
// 100 built-ins priced on the demonstration year: the whole recalculation after the area
// changed (every row's figures change and are written), and the detailed building
// valuation report of the same building with 20 additions and 20 built-ins (three pages)
// printed to a PDF file.

#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/DataRoot.h"
#include "foundation/Schemas.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportCanvas.h"
#include "printing/PrintListRun.h"
#include "reports/ValPrint.h"
#include "valuation/DemoValuation.h"
#include "valuation/VCost1.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

// Builds one claim in a temporary folder, with the same building stored under two keys, and times
// work on it. The fixture is made at the first call to bench() and kept, so both benchmarks share
// its tables and the global table pointers it sets. Its constructor follows a fixed order: the
// price year, the claim's tables, their rows, and last an engine pass for each key, which needs
// all the rest. The recalculation then edits the area of one key while the report prints the
// other, so the area edits stay out of the printed valuation's row.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kKey = 1;
constexpr int kReportKey = 2; // the same building with 20 additions and 20 built-ins: three pages

// The table must be open already. The row is posted here, so a caller has nothing to finish, and a
// field that is not named keeps what append() gave it.
void addRow(orv::db::Table &t, std::initializer_list<std::pair<const char *, QVariant>> values)
{
    t.append();
    for (const auto &[name, value] : values)
        t.fieldByName(QLatin1String(name))->setValue(value);
    t.post();
}

// The order of the members matters: they are destroyed in reverse, so the three tables go before
// the recorder and before QTemporaryDir removes the folder with their files.
struct BenchValuation {
    QTemporaryDir dir;
    QString root, claimDir;
    orv::ScopedMessageRecorder messages;
    std::unique_ptr<orv::db::Table> claims, values, estimates;

    BenchValuation()
    {
        root = dir.path();
        // Set before the demonstration year is written, so that code finding its data through the
        // alias lands in the temporary folder.
        orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root);
        WriteDemoValuationYear(root);
        const QString year = root + QLatin1Char('/') + QLatin1String(kDemoValuationYear);
        {
            // Forty components of the one-story type, each its share of the building.
            orv::db::Table components(year, QStringLiteral("STRUCOMP.DB")), ratios(year, QStringLiteral("STCMPRAT.DB"));
            components.open();
            ratios.open();
            components.beginBatch();
            ratios.beginBatch();
            // The loop has no step of its own: after deleteRecord() the cursor is expected to
            // stand on the following row, so next() is called just for the rows that stay. Calling
            // it after a deletion as well would skip a row.
            for (components.first(); !components.eof();) {
                if (components.fieldByName(QStringLiteral("Category"))->asInteger() == 1
                    && components.fieldByName(QStringLiteral("Type"))->asInteger() == 1)
                    components.deleteRecord();
                else
                    components.next();
            }
            for (int c = 1; c <= 40; ++c) {
                addRow(components, {{"Category", 1}, {"Type", 1}, {"ComponentIndex", 1000 + c},
                                    {"Description", QStringLiteral("Component %1").arg(c)}});
                // Each of the five qualities gets 0.025 for each component, so the new ratios of
                // one quality add up to 40 x 0.025 = 1, the whole building. Another number of
                // components needs another ratio.
                for (int q = 1; q <= 5; ++q)
                    addRow(ratios, {{"Category", 1}, {"Type", 1}, {"ComponentIndex", 1000 + c}, {"QualityIndex", q},
                                    {"CostRatio", 0.025}});
            }
            components.commitBatch();
            ratios.commitBatch();
        }
        // Must agree with the claim row added below: the root, then Claimdir (KVWUSER/1.KVD), then
        // ClaimSubdir (2.KVW).
        claimDir = root + QStringLiteral("/KVWUSER/1.KVD/2.KVW");
        QDir().mkpath(claimDir);
        for (const char *name : {"STRUVALU.DB", "STADDON.DB", "SFLOOR.DB", "VALUE.DB", "ESTIMATE.DB", "STRPTTMP.DB",
                                 "RPTXXX01.DB", "AUTOINCS.DB"}) {
            orv::db::Table t(claimDir, QLatin1String(name));
            MakeClaimTable(t, true);
        }
        {
            orv::db::Table t(root, QStringLiteral("CLAIMS.DB"));
            MakeRootTable(t, true);
        }
        claims = std::make_unique<orv::db::Table>(root, QStringLiteral("CLAIMS.DB"));
        claims->open();
        addRow(*claims, {{"ClaimId", 1}, {"ClaimNumber", QStringLiteral("BENCH-1")}, {"PolicyNumber", QStringLiteral("P-1")},
                         {"Claimdir", QStringLiteral("KVWUSER/1.KVD")}, {"ClaimSubdir", QStringLiteral("2.KVW")}});
        // The global pointers borrow tables that the fixture owns; the destructor clears them
        // again.
        FolderTable = claims.get();
        values = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("Value.db"));
        values->open();
        for (int key : {kKey, kReportKey})
            addRow(*values, {{"UniqueTransaction", key}, {"DataYear", QLatin1String(kDemoValuationYear)}, {"Category", 1},
                             {"Type", 1}, {"Class", 1}, {"QualityIndex", 3}, {"QualityDescription", QStringLiteral("3 Average")},
                             {"Building Area", 3000.0}, {"Building Units", 1}, {"Building Stories", 4},
                             {"Building Story Height", 9.0}, {"Building Economic Age", 10},
                             {"Property State", QStringLiteral("CA")}, {"BuildingNearestCity", QStringLiteral("Fresno")},
                             {"CategoryDescription", QStringLiteral("Residential")},
                             {"TypeDescription", QStringLiteral("One Story")}, {"ClassDescription", QStringLiteral("All")}});
        ValueTable = values.get();
        {
            orv::db::Table floors(claimDir, QStringLiteral("SFLOOR.DB"));
            floors.open();
            // Four floors of 750 make up the 3000 given as Building Area above. The benchmark
            // later changes Building Area alone and leaves these rows as they are.
            for (int key : {kKey, kReportKey})
                for (int f = 1; f <= 4; ++f)
                    addRow(floors, {{"UniqueIdentifier", key}, {"FloorNumber", f}, {"FloorArea", 750.0}});
            orv::db::Table addons(claimDir, QStringLiteral("STADDON.DB"));
            addons.open();
            addons.beginBatch();
            // Pairs of GroupIndex and ItemIndex, used in turn through n % 5: n = 7 takes the third
            // pair of each list, {2, 1} for the addition and {4, 1} for the built-in.
            const int items[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {2, 3}};
            const int builtins[][2] = {{3, 1}, {3, 2}, {4, 1}, {5, 1}, {6, 1}};
            for (int n = 0; n < 140; ++n) {
                // n from 0 to 99 goes to the first key and n from 100 to 139 to the report key;
                // each pass adds one addition and one built-in.
                const int key = n < 100 ? kKey : kReportKey;
                // Dim1 grows with n, so additions of the same item still differ in size: n = 0 and
                // n = 5 both use {1, 1}, with 150 and 155.
                addRow(addons, {{"DBKey", key}, {"AddonBuiltinType", 1}, {"GroupIndex", items[n % 5][0]},
                                {"ItemIndex", items[n % 5][1]}, {"Description", QStringLiteral("Addition %1").arg(n)},
                                {"Quantity", 1.0}, {"Dim1", 150.0 + n}, {"Dim2", 3.0}});
                addRow(addons, {{"DBKey", key}, {"AddonBuiltinType", 2}, {"GroupIndex", builtins[n % 5][0]},
                                {"ItemIndex", builtins[n % 5][1]}, {"Description", QStringLiteral("Built-in %1").arg(n)},
                                {"Quantity", 1.0}, {"Dim1", 12.0}, {"Dim2", 3.0}});
            }
            addons.commitBatch();
        }
        estimates = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("Estimate.db"));
        estimates->open();
        EstimateTable = estimates.get();
        for (int key : {kKey, kReportKey}) {
            // ValueTable is this same table, so its current row is brought into step with the key
            // handed to the engine.
            values->locate(QStringLiteral("UniqueTransaction"), {key});
            VCostEngineUse engine;
            engine->Reset();
            engine->SetDatabaseName(claimDir);
            engine->SetDatabasekey(key);
            engine->CreateNewValuation(3, false);
            engine->UpdateAll();
        }
        // BM_UpdateAllAfterAreaChange edits the current row without looking it up, so the cursor
        // has to be left on kKey.
        values->locate(QStringLiteral("UniqueTransaction"), {kKey});
    }
    ~BenchValuation()
    {
        // This body runs before the members are destroyed, so the form goes while the tables it
        // may use still exist.
        delete VCostForm1;
        FolderTable = nullptr;
        ValueTable = nullptr;
        EstimateTable = nullptr;
    }
};

BenchValuation &bench()
{
    // Made on first use, which is before the timed loop of the benchmark that asks for it, so the
    // setup is not measured.
    static BenchValuation b;
    return b;
}

// The whole recalculation after the area changed: every component, addition and built-in
// gets new figures.
void BM_UpdateAllAfterAreaChange(benchmark::State &state)
{
    BenchValuation &b = bench();
    VCostEngineUse engine;
    engine->Reset();
    engine->SetDatabaseName(b.claimDir);
    engine->SetDatabasekey(kKey);
    double area = 3000;
    for (auto _ : state) {
        state.PauseTiming();
        // Goes 3100, 3000, 3100 and so on. With a constant area the figures would stay the same
        // from pass to pass.
        area = area == 3000 ? 3100 : 3000;
        b.values->edit();
        b.values->fieldByName(QStringLiteral("Building Area"))->setAsFloat(area);
        b.values->post();
        state.ResumeTiming();
        engine->UpdateAll();
    }
    if (!b.messages->texts().isEmpty())
        state.SkipWithError(b.messages->texts().join(QLatin1Char('|')).toStdString().c_str());
}
BENCHMARK(BM_UpdateAllAfterAreaChange)->Unit(benchmark::kMillisecond);

// The detailed report of a valuation of three pages printed to PDF.
void BM_DetailedReportToPdf(benchmark::State &state)
{
    BenchValuation &b = bench();
    RegisterValuationPrintItem();
    const QString pdf = b.dir.filePath(QStringLiteral("valuation.pdf"));
    int pages = 0;
    for (auto _ : state) {
        TSourceIdent ident{ptValuation, kReportKey};
        std::unique_ptr<TForm_ORVPrint> item = CreatePrintItem(&ident);
        orv::report::ReportCanvas report;
        // The list takes a plain pointer; the item stays owned by the unique_ptr, which outlives
        // the report as it was declared first.
        RunPrintList({item.get()}, report, [&report] { report.execute(); });
        const orv::report::PageStore store = report.takePageStore();
        orv::report::writePdf(store, pdf);
        pages = store.pageCount();
    }
    // The count of the last pass, shown beside the time so that a change in the report's length is
    // noticed.
    state.counters["pages"] = pages;
}
BENCHMARK(BM_DetailedReportToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
