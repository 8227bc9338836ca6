// The estimate review screens over the retotal benchmark's estimate (5,000 line items in
// 200 areas) with a cost database of 600 subtrades: opening the job cost calculator and
// its "Reset"; opening the repair summary with its merged summary, showing a group, and
// printing the whole estimate's summary to PDF.

#include "LargeEstimate.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/Kvwdata.h"
#include "platform/core/MessageService.h"
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"
#include "settlement/GRepList.h"
#include "settlement/MTJobCst.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTreeWidget>

#include <cstdio>

// The program supplies this definition itself, so code linked into it that asks for the edition is
// told Adjuster for the whole run.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

// The trades are numbered 0 to 24, the same range as the Trade value i % 25 of the line items; 25
// trades with 24 subtrades each give the 600 subtrades.
constexpr int kTrades = 25;
constexpr int kSubtradesPerTrade = 24;

// The members are destroyed in reverse order, so the registry goes before the database it points
// to. The shared estimate is finished while this constructor runs and is therefore destroyed after
// it, which keeps the temporary folder alive for both.
struct ReviewSetup {
    std::unique_ptr<orv::ScopedMessageRecorder> messages;
    std::unique_ptr<TKVWDatabase> database;
    std::unique_ptr<TKVWDBRegistry> registry;
    QString costDb;

    ReviewSetup()
    {
        bench::LargeEstimate &e = bench::largeEstimate();
        bench::placeInDataRoot(e);
        messages = std::make_unique<orv::ScopedMessageRecorder>();
        CurrentUserName = QStringLiteral("BENCH");
        // The tree levels: the groups and the rooms at the top on level 1, the groups'
        // rooms on level 2.
        {
            // A row with ParentID 0 gets level 1, any other row level 2: area 1 is a group with no
            // parent and gets 1, area 2 has parent 1 and gets 2. The block closes the scope of the
            // table before the screens read the levels.
            orv::db::Table areas(e.claimDir, QStringLiteral("Areas.db"));
            areas.open();
            for (areas.first(); !areas.eof(); areas.next()) {
                areas.edit();
                bench::set(areas, "Level", areas.fieldByName(QStringLiteral("ParentID"))->asInteger() == 0 ? 1 : 2);
                areas.post();
            }
        }
        // The line items belong to the estimate.
        {
            orv::db::Table items(e.claimDir, QStringLiteral("Repairs.db"));
            items.open();
            // Declared after the table, so it is destroyed first, while the table is still open.
            // It is told of each row after that row is posted.
            orv::db::BulkWrite bulk(items, 1000);
            for (items.first(); !items.eof(); items.next()) {
                items.edit();
                // Matches the UniqueTransaction 1 of the single estimate row; the fill of the
                // shared estimate leaves this field unset.
                bench::set(items, "Estimate", 1);
                items.post();
                bulk.rowDone();
            }
        }
        costDb = QDir(e.dir.path()).filePath(QStringLiteral("db.1"));
        QDir().mkpath(costDb);
        bench::makeTable(costDb, "Trades.db", SchemaGroup::CostDb);
        bench::makeTable(costDb, "Subtrade.db", SchemaGroup::CostDb);
        orv::bench::fill(costDb, "Trades.db", kTrades, [](orv::db::Table &t, int i) {
            bench::set(t, "Trade", i);
            bench::set(t, "Name", QStringLiteral("Trade %1").arg(i));
        });
        // The running number is split into trade and subtrade, so no pair occurs twice: i = 50
        // gives trade 50 / 24 = 2 and subtrade 50 % 24 = 2.
        orv::bench::fill(costDb, "Subtrade.db", kTrades * kSubtradesPerTrade, [](orv::db::Table &t, int i) {
            bench::set(t, "Trade", i / kSubtradesPerTrade);
            bench::set(t, "Subtrade", i % kSubtradesPerTrade);
            bench::set(t, "Name", QStringLiteral("Subtrade %1").arg(i));
        });
        bench::makeTable(e.claimDir, "MTJobCst.db");
        bench::makeTable(e.claimDir, "Roofs.db");
        database = std::make_unique<TKVWDatabase>(QStringLiteral("Bench"), costDb, QString(), false);
        // The registry is given a folder that this setup does not create, so the database is not
        // looked up by name: the next lines set the selection and its flag by hand.
        registry = std::make_unique<TKVWDBRegistry>(QDir(e.dir.path()).filePath(QStringLiteral("none")), QString(),
                                                    QString(), QString(), QString());
        registry->SelectedDatabase = database.get();
        registry->DatabaseSelected = true;
        DBRegistry = registry.get();
        e.estimate.first();
    }
};

// Built on the first call and shared by the benchmarks of this program. Each of them calls it
// before its loop, so the setup is not timed, and changes one benchmark makes to the tables are
// seen by the next.
ReviewSetup &review()
{
    static ReviewSetup s;
    return s;
}

void BM_JobCostOpen(benchmark::State &state)
{
    bench::LargeEstimate &e = bench::largeEstimate();
    review();
    TForm_MTJobCst::CreateForEstimate(nullptr, &e.estimate, e.claimDir); // the rows made once
    for (auto _ : state) {
        // The form is destroyed at the end of each pass, so the time covers closing it as well as
        // opening it.
        auto form = TForm_MTJobCst::CreateForEstimate(nullptr, &e.estimate, e.claimDir);
        benchmark::DoNotOptimize(form.get());
    }
}
BENCHMARK(BM_JobCostOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_JobCostReset(benchmark::State &state)
{
    bench::LargeEstimate &e = bench::largeEstimate();
    ReviewSetup &s = review();
    auto form = TForm_MTJobCst::CreateForEstimate(nullptr, &e.estimate, e.claimDir);
    // A Yes is queued before each click, one answer per pass, so that the reset's question is
    // answered without a user. The form itself is opened once, outside the time.
    for (auto _ : state) {
        (*s.messages)->pushAnswer(orv::mrYes);
        form->SpeedButton1Click();
    }
}
BENCHMARK(BM_JobCostReset)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RepairSummaryOpen(benchmark::State &state)
{
    review();
    for (auto _ : state) {
        // A new form in each pass, so building, filling and destroying it are all timed.
        TForm_ListRepairs form;
        form.FormShow();
        benchmark::DoNotOptimize(form.Summary().size());
    }
}
BENCHMARK(BM_RepairSummaryOpen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RepairSummaryGroup(benchmark::State &state)
{
    review();
    TForm_ListRepairs form;
    form.FormShow();
    QTreeWidgetItem *root = form.TreeView1->topLevelItem(0);
    // The tree must have a root with at least two children here; the pointers stay usable as long
    // as the form does not rebuild its tree.
    QTreeWidgetItem *groups[2] = {root->child(0), root->child(1)};
    int next = 0;
    for (auto _ : state) {
        form.TreeView1->setCurrentItem(groups[next]);
        // Switches between 0 and 1, so each click shows another group than the click before it.
        // The current item is set first because the click handler is called directly, with no
        // mouse event to select a row.
        next = 1 - next;
        form.TreeView1Click();
        benchmark::DoNotOptimize(form.Summary().size());
    }
}
BENCHMARK(BM_RepairSummaryGroup)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RepairSummaryToPdf(benchmark::State &state)
{
    bench::LargeEstimate &e = bench::largeEstimate();
    review();
    TForm_ListRepairs form;
    form.FormShow();
    const QString file = QDir(e.dir.path()).filePath(QStringLiteral("haggle.pdf"));
    // Replaces the setup dialog with one that supplies the file, so printing needs no user. The
    // three passes print to the same path, and the file is read once after the loop.
    form.ReportSystem1->setupDialog = TDBReportSystem::pdfFileSetup(file);
    for (auto _ : state)
        form.bbtnPrintClick();
    QFile pdf(file);
    pdf.open(QIODevice::ReadOnly);
    // The character after "Page" must not be an "s", so the page objects are counted and the
    // "/Type /Pages" tree nodes are not.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    state.counters["pages"] = double(QString::fromLatin1(pdf.readAll()).count(page));
    state.counters["lines"] = double(form.Summary().size());
    // The recorder belongs to the shared setup, not to this benchmark, so messages recorded by
    // benchmarks that ran earlier can be part of the count and of the text printed below.
    state.counters["messages"] = double((*review().messages)->texts().size());
    if (!(*review().messages)->texts().isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable((*review().messages)->texts().join(QLatin1Char('\n'))));
}
BENCHMARK(BM_RepairSummaryToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The forms are widgets, which need a QApplication; a QCoreApplication would not do.
int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
