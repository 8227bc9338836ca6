// The line item screens over a cost database of 50,000 items and the estimate of the
// retotal benchmark (5,000 line items in 200 areas):
// - one description search (both patterns, the query and the first page of the grid);
// - the unit cost query's cost computation after a change of the result row;
// - a global add of one item to all 200 areas, with the estimate rebuilt and retotalled.

#include "QtBenchMain.h"

#include "LargeEstimate.h"

#include "appcore/Edition.h"
#include "controls/ModalRunner.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/tests/CostDbFixture.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "lineitems/DescriptionSearch.h"
#include "lineitems/GlobalEdit.h"
#include "lineitems/GlobalEditDialogs.h"
#include "lineitems/PriceChk.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// Fixes the edition for the whole program, so the line item screens run as they do for the
// Adjuster edition.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

using namespace bench;

constexpr int kDbItems = 50000;
// The line items are numbered 1 to 5,000 in their Unique field, far below this number.
constexpr int kAddedItem = 49999; // no line item of the estimate uses it
constexpr int kFirstPage = 30;

// The shared estimate is fetched by a member initializer, before the constructor body, so it is
// complete first and destroyed after this object. The message recorder is a plain pointer, since
// the message service owns it.
struct LineItemsBench {
    orv::RecordingMessageService *messages = nullptr;
    LargeEstimate &e = largeEstimate();
    QObject owner;
    std::unique_ptr<TKVWDBRegistry> registry;
    std::unique_ptr<TAreaTable> areas;

    LineItemsBench()
    {
        auto recorder = std::make_unique<orv::RecordingMessageService>();
        // The pointer is taken before the move; afterwards the unique_ptr is empty and the
        // recorder could not be reached through it.
        messages = recorder.get();
        orv::setMessageService(std::move(recorder));
        placeInDataRoot(e);
        const QString root = e.dir.path();
        const QString empty = QDir(root).filePath(QStringLiteral("Empty"));
        QDir().mkpath(empty);
        makeTable(empty, "Repairs.db");
        makeTable(empty, "INIData.db");
        // Of the templates for the Empty folder just dbsearch.db is made; the comparison ignores
        // case, so the spelling in the schema does not matter.
        for (const TemplateTable *t : templateTablesOf(TemplatePlace::Empty))
            if (QLatin1String(t->schema.fileName).compare(QLatin1String("dbsearch.db"), Qt::CaseInsensitive) == 0)
                orv::db::createTable(empty, QLatin1String(t->schema.fileName), templateLayout(*t));
        for (const char *t : {"Roofs.db", "Autoincs.db", "INIData.db", "Deps.db"})
            makeTable(e.claimDir, t);
        std::vector<orv::test::RepRow> reps;
        std::vector<orv::test::ItemRow> items;
        orv::test::generateCatalogue(kDbItems, reps, items);
        // The cost database is written under the root before the registry is built over that root.
        // Its name "Large" is the one selected further down, so the two have to be changed
        // together.
        orv::test::makeCostDatabase(root, QStringLiteral("db.1"), QStringLiteral("Large"), reps, items,
                                    {{QStringLiteral("LAB1"), 33, 22}, {QStringLiteral("CRP1"), 51.1, 34}});
        registry = std::make_unique<TKVWDBRegistry>(root, QString(), QString(), QString(), QString());
        DBRegistry = registry.get();
        KVWSetupPropertyEnvironment(&owner);
        RegisterEstimatingServices();
        EstimateTable = &e.estimate;
        // The shared estimate leaves this table limited to area 100; the global edit works on all
        // 200 areas, so the range is lifted before the table becomes RepairsTable.
        e.repairs.cancelRange();
        RepairsTable = &e.repairs;
        areas = std::make_unique<TAreaTable>();
        areas->setDatabaseName(e.claimDir);
        areas->setTableName(QStringLiteral("Areas.db"));
        areas->open();
        AreaTable = areas.get();
        DBRegistry->Select(QStringLiteral("Large"), QStringLiteral("Prices"));
        LoadDatabase(true);
        // Dialogs are answered by their type instead of being shown: the global edit's options
        // dialog gets OK, any other dialog Cancel. Without this a benchmark would wait for a user.
        orv::controls::SetModalRunner([](QDialog &d) {
            if (dynamic_cast<TFormGOpts *>(&d))
                return int(orv::mrOk);
            return int(orv::mrCancel);
        });
    }
};

LineItemsBench &lineItemsBench()
{
    static LineItemsBench b;
    return b;
}

void BM_SearchWithTheFirstPage(benchmark::State &state)
{
    lineItemsBench();
    TDescriptionSearch search(500, nullptr);
    // Declared after the search, so the grid is destroyed first and does not outlive the data
    // source it shows.
    orv::dataui::DataGrid grid;
    grid.setDataSource(search.Source);
    grid.setColumns({orv::dataui::makeColumn(QStringLiteral("description"), QStringLiteral("Description"), 60)});
    grid.resize(600, 600);
    int rows = 0;
    int n = 0;
    for (auto _ : state) {
        // Another text each time, so that no engine cache answers.
        search.Open(QStringLiteral("Item %1").arg(1 + n % 9), QStringLiteral("%1").arg(n % 10));
        // The two numbers repeat together only after 90 passes, as 9 and 10 have no common factor,
        // so the 20 passes search for 20 different pairs: "Item 1" with "0", "Item 2" with "1" and
        // so on.
        ++n;
        QAbstractItemModel *model = grid.model();
        rows = 0;
        // Reading the cells stands in for painting, as the grid is not shown. A result shorter
        // than 30 rows ends the loop early, and the counter keeps the number of the last pass.
        for (int r = 0; r < kFirstPage && r < model->rowCount(); ++r, ++rows)
            benchmark::DoNotOptimize(model->data(model->index(r, 0)));
    }
    if (rows == 0)
        state.SkipWithError("the search found nothing");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SearchWithTheFirstPage)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_QueryCostsAfterARowChange(benchmark::State &state)
{
    lineItemsBench();
    TForm_PriceChk query;
    query.show();
    orv::db::Query &rows = *query.Search->Query;
    // An inactive query has no rows to step through, so the benchmark ends with the recorded
    // messages as its error text, before the loop starts.
    if (!rows.active()) {
        state.SkipWithError(lineItemsBench().messages->texts().join(QStringLiteral(" | ")).toStdString().c_str());
        return;
    }
    rows.first();
    for (auto _ : state) {
        rows.next();
        // Goes back to the first row after the last, so the number of passes does not depend on
        // how many rows the search returned.
        if (rows.eof())
            rows.first();
        query.ComputeCosts();
    }
    // Checked once after the loop: an empty field means the last computation produced no price,
    // and the measured time would then say nothing.
    if (query.Edit3->text().isEmpty())
        state.SkipWithError("no item was priced");
}
BENCHMARK(BM_QueryCostsAfterARowChange)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_GlobalAddTo200Areas(benchmark::State &state)
{
    LineItemsBench &b = lineItemsBench();
    TDBRepair *item = nullptr;
    int treeIndex = 0;
    // Also fills treeIndex through its reference parameter, so it has to run before the global
    // edit is created with both values.
    item = FindDBRepair(kAddedItem, 0, treeIndex);
    std::unique_ptr<TGlobalEdit> edit(TGlobalEdit::CreateForItem(nullptr, item, 2, treeIndex));
    if (!edit) {
        state.SkipWithError("the global edit did not open");
        return;
    }
    for (auto _ : state) {
        edit->SelectAll->click();
        edit->AddBtn->click();
        // The deletion runs with the clock stopped, so only the selection and the add are
        // measured. It takes the added items out again, so that the next pass does not start from
        // a larger estimate. The Yes is queued before the click that asks for it.
        state.PauseTiming();
        b.messages->pushAnswer(orv::mrYes);
        edit->DeleteBtn->click();
        state.ResumeTiming();
    }
    // Searches the messages of the shared recorder for the error text, since an add that failed
    // with a message would otherwise pass as a fast one.
    if (!b.messages->texts().filter(QStringLiteral("Please Call")).isEmpty())
        state.SkipWithError(b.messages->texts().join(QStringLiteral(" | ")).toStdString().c_str());
    state.counters["areas"] = edit->AreaList->count();
}
BENCHMARK(BM_GlobalAddTo200Areas)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
