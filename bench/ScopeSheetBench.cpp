// The scope sheet over the estimate of the retotal benchmark (5,000 line items in 200
// areas) and a cost database of 50,000 items, with one more room of 2,000 line items:
// - the first opening, which loads the cost database through the estimate's selection;
// - opening the sheet of that room with the database loaded;
// - a pick (added, then taken away again) until the totals grid shows the new figures;
// - a quantity edit posted until the totals grid shows the new figures;
// - switching to List mode with the room's 2,000 rows;
// - the commands: playing a macro of 100 items with the accept-all choice, deleting 500
//   selected preview rows answering "All", splitting a contents row of quantity 100, and
//   copying 500 preview rows.

#include "QtBenchMain.h"

#include "LargeEstimate.h"

#include "appcore/Edition.h"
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
#include "scope/EGPstOvr.h"
#include "areas/Listsave.h"
#include "foundation/CurrentUser.h"
#include "estimate/EstimatingEnvironment.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataGridModel.h"
#include "platform/db/TableOps.h"

#include <QCheckBox>
#include <QListWidget>

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>

#include <functional>

// Needs external linkage for the application code linked into this program, hence its place
// outside the unnamed namespace.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

using namespace bench;

// The key of the extra room: its area row carries it in UniqueTransaction, its line items in Area,
// and the totals tree in AreaID.
constexpr int kRoom = 5000;
constexpr int kRoomItems = 2000;
constexpr int kDbItems = 50000;

// The constructor builds the claim, the cost database and the globals that the scope sheet reads,
// then selects the great room in the totals tree. After that, open() brings up the sheet, and the
// modal runner hands it to inSheet while it is showing.
struct SheetBench {
    // Not owned: the message service keeps the recorder, and this pointer lets the benchmarks
    // queue answers and read texts.
    orv::RecordingMessageService *messages = nullptr;
    LargeEstimate &e = largeEstimate();
    QObject owner;
    std::unique_ptr<TKVWDBRegistry> registry;
    std::unique_ptr<TPFScope> tree;
    // What to do with the sheet while it is open; when empty, the sheet is only shown and closed.
    std::function<void(TScopeSheet &)> inSheet;

    SheetBench()
    {
        auto recorder = std::make_unique<orv::RecordingMessageService>();
        // The pointer has to be taken before the recorder is moved into the service.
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
        // The divisor 49 jumps over one heading in every 50 numbers: i = 48 gives 50, i = 49 gives
        // 52, so heading 51 is left out. The last row, i = 1999, gets 2041, below the 3002 where
        // unusedItems starts. Mat_RCV is the quantity times the unit cost, 10 x 2.5 = 25.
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
            set(t, "LinkedToDatabase", true);
        });
        for (const char *t : {"MACRON.DB", "MACROS.DB"})
            makeTable(root, t, SchemaGroup::Root);
        // DatabaseName has to match the name "Large" under which the cost database was made above.
        e.estimate.edit();
        set(e.estimate, "DatabaseName", QStringLiteral("Large"));
        set(e.estimate, "GMTName", QStringLiteral("Prices"));
        for (const char *factor : {"LFMaterial", "LFEquipment", "LFLabor"})
            set(e.estimate, factor, 100.0);
        e.estimate.post();
        registry = std::make_unique<TKVWDBRegistry>(root, QString(), QString(), QString(), QString());
        // A borrowed pointer; the registry member keeps the object alive for as long as the
        // fixture exists.
        DBRegistry = registry.get();
        orv::db::Table *estimate = &e.estimate;
        KVWSetupPropertyEnvironment(&owner);
        RegisterEstimatingServices();
        // Assigned after the two setup calls, so it ends up on the fixture's estimate whatever
        // they put there.
        EstimateTable = estimate;
        RepairsTable->setDatabaseName(e.claimDir);
        // Takes the place of modal execution, so no dialog waits for a user. A scope sheet is
        // shown, its events are run, and the benchmark's body works on it inside this call; any
        // other dialog is simply answered with OK.
        orv::controls::SetModalRunner([this](QDialog &d) {
            if (auto *sheet = qobject_cast<TScopeSheet *>(&d)) {
                sheet->show();
                QApplication::processEvents();
                if (inSheet)
                    inSheet(*sheet);
            }
            // The first Paste Override of a run accepts all the others.
            if (auto *paste = dynamic_cast<TEGPstOvrDlg *>(&d))
                paste->GlobalAccept->click();
            return int(orv::mrOk);
        });
        // The totals are built before they become CurrentEstimate and before the tree form is
        // created, and the room's node is looked up in them below.
        e.totals->Build(e.claimDir);
        CurrentEstimate = e.totals.get();
        AreaTable = nullptr;
        tree.reset(TPFScope::CreateForEstimate(nullptr, 1, e.claimDir));
        tree->show();
        // Nodes count from 1. Selecting the great room's node is what makes open() bring up the
        // sheet of that room.
        for (int n = 1; n <= e.totals->Tree()->NodeCount(); ++n)
            if (e.totals->Tree()->Data(n)->AreaID == kRoom)
                e.totals->Tree()->SetSelected(n);
    }

    // Returns once the sheet's modal run is over, so the body has finished by then. The body is
    // dropped afterwards because it captures the caller's locals by reference.
    void open(std::function<void(TScopeSheet &)> body = {})
    {
        inSheet = std::move(body);
        tree->BitBtn5Click(true);
        inSheet = nullptr;
    }
};

// Built on the first call, ahead of the timed loops, and shared by all benchmarks here: rows that
// one of them leaves in the room are there for the next.
SheetBench &sheetBench()
{
    static SheetBench b;
    return b;
}

// Turns any recorded message into an error of the run. The recorder is shared, so benchmarks whose
// commands ask questions clear it in each round.
void report(benchmark::State &state, const SheetBench &b)
{
    if (!b.messages->texts().isEmpty())
        state.SkipWithError(b.messages->texts().join(QStringLiteral(" | ")).toStdString().c_str());
}

void BM_FirstOpeningLoadsTheDatabase(benchmark::State &state)
{
    SheetBench &b = sheetBench();
    for (auto _ : state) {
        // Unloading the cost database is not timed, but it is needed in each round; otherwise only
        // the first opening would load it.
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
    // An untimed opening first, so the database is loaded even when this benchmark is run alone.
    b.open();
    for (auto _ : state)
        b.open();
    report(state, b);
}
BENCHMARK(BM_OpeningWithTheDatabaseLoaded)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PickToTotals(benchmark::State &state)
{
    SheetBench &b = sheetBench();
    // The timed loop runs inside the body, so opening the sheet does not count.
    b.open([&](TScopeSheet &sheet) {
        // The catalogue's items stand below its level-1 headings.
        sheet.OpenChildren(TScopeSheet::GetRowNodeIndex(sheet.VSS1, 0));
        TStringGrid *grid = sheet.VSS2;
        const int row = 0;
        grid->setCurrentCell(row, 0);
        // A trial pick proves that the clicked cell really adds a line. The second click removes
        // it, so the loop starts from the original rows and each round can add and remove in turn.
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
        // Starts at the rows' own quantity and rises by one before each use, so the rounds write
        // 11, 12 and so on and never repeat the value already stored.
        double q = 10;
        for (auto _ : state) {
            t.edit();
            t.fieldByName(QStringLiteral("Quantity"))->setValue(q += 1);
            // The row is still in edit state here with its new quantity; nothing in this loop
            // posts it directly.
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
            // Only the change into List mode is measured; going back is untimed and lets the next
            // round switch again.
            state.PauseTiming();
            sheet.SetDisplayMode(vmVSS);
            QApplication::processEvents();
            state.ResumeTiming();
        }
    });
    report(state, b);
}
BENCHMARK(BM_ListModeWith2000Rows)->Unit(benchmark::kMillisecond)->Iterations(10);

// Appends `rows` line items to the great room through a table of its own (the sheet keeps
// Repairs.db open).
template <typename Row> void appendLines(const QString &claimDir, int rows, Row row)
{
    orv::db::Table t(claimDir, QStringLiteral("Repairs.db"));
    t.open();
    orv::db::BulkWrite bulk(t);
    for (int i = 0; i < rows; ++i) {
        t.append();
        set(t, "Area", kRoom);
        set(t, "Estimate", 1);
        // Runs after Area and Estimate are set and before the post, so the callback supplies the
        // remaining fields and may override those two.
        row(t, i);
        t.post();
        bulk.rowDone();
    }
    bulk.commit();
}

// Selects the preview rows that `take` accepts; gives their number.
int selectPreview(TScopeSheet &sheet, const std::function<bool(orv::db::DataSet &)> &take)
{
    // The refresh picks up rows that were added through another table. Grid rows and records are
    // walked in step, so record n is grid row n. The predicate is called once for each record, in
    // order, which the copy benchmark relies on to count.
    orv::db::Table *t = sheet.VssItemTable2;
    t->refresh();
    orv::dataui::DataGridModel *grid = sheet.PreviewGrid->gridModel();
    // Drops the selection of an earlier round, so the commands act only on the rows accepted now.
    grid->clearSelection();
    int row = 0, selected = 0;
    for (t->first(); !t->eof(); t->next(), ++row)
        if (take(*t)) {
            grid->selectRow(row);
            ++selected;
        }
    t->first();
    return selected;
}

int uniqueOf(orv::db::DataSet &t)
{
    return t.fieldByName(QStringLiteral("Unique"))->asInteger();
}

// Items of the catalogue that the great room does not use (headings skipped).
std::vector<int> unusedItems(int count)
{
    // Starts well above the room's highest number, 2041, and leaves out the headings 3051, 3101
    // and so on. For a count of 100 the result runs from 3002 to 3103. The numbers ascend, so
    // front() and back() bound the set.
    std::vector<int> out;
    for (int unique = 3002; int(out.size()) < count; ++unique)
        if ((unique - 1) % 50 != 0)
            out.push_back(unique);
    return out;
}

void BM_PlayMacroOf100Items(benchmark::State &state)
{
    SheetBench &b = sheetBench();
    const std::vector<int> items = unusedItems(100);
    b.open([&](TScopeSheet &sheet) {
        orv::db::Table macron(b.e.dir.path(), QStringLiteral("Macron.db"));
        macron.open();
        macron.append();
        set(macron, "MacroName", QStringLiteral("Hundred"));
        set(macron, "DatabaseName", CostDbOutline->Text(1));
        set(macron, "UserID", CurrentUserID);
        macron.post();
        // The macro's number exists only after the post; the item rows below carry it as their
        // MacroID.
        const int macroId = int(macron.lastAutoinc());
        orv::db::Table macros(b.e.dir.path(), QStringLiteral("Macros.db"));
        macros.open();
        for (int unique : items) {
            int treeIndex = 0;
            // Fills treeIndex with the item's place in the loaded cost database, which is stored
            // with the macro row as RLTI.
            FindDBRepair(unique, unique, treeIndex);
            macros.append();
            set(macros, "MacroID", macroId);
            set(macros, "RUnique", unique);
            set(macros, "RScope", 2);
            set(macros, "RWalls", 100.0);
            set(macros, "RHeight", 0.0);
            set(macros, "RLTI", treeIndex);
            macros.post();
        }
        // Recognises the played rows by their number range, 3002 to 3103, which the room's own
        // items do not reach.
        auto played = [&](orv::db::DataSet &t) { return uniqueOf(t) >= items.front() && uniqueOf(t) <= items.back(); };
        for (auto _ : state) {
            sheet.SpeedButton10Click();
            QApplication::processEvents();
            // Checking and deleting are untimed. The deletion brings the room back to its earlier
            // rows, so the next round again has 100 items to add.
            state.PauseTiming();
            if (selectPreview(sheet, played) != int(items.size())) {
                state.SkipWithError("the macro did not add its 100 items");
                break;
            }
            // The answer is queued first because the question comes up inside Delete2Click.
            // Clearing the recorder afterwards keeps that exchange from failing the run in
            // report().
            b.messages->pushAnswer(orv::mrAll);
            sheet.Delete2Click();
            b.messages->clear();
            state.ResumeTiming();
        }
    });
    report(state, b);
}
BENCHMARK(BM_PlayMacroOf100Items)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Delete500SelectedRowsAnsweringAll(benchmark::State &state)
{
    SheetBench &b = sheetBench();
    b.open([&](TScopeSheet &sheet) {
        // Keeps rising across rounds, so each batch of 500 gets numbers not used before.
        int next = kCustomItemBase + 1;
        auto custom = [](orv::db::DataSet &t) { return uniqueOf(t) >= kCustomItemBase && uniqueOf(t) < 200000; };
        for (auto _ : state) {
            state.PauseTiming();
            appendLines(b.e.claimDir, 500, [&](orv::db::Table &t, int i) {
                set(t, "Unique", next++);
                set(t, "Scope", 0);
                set(t, "Name", QStringLiteral("Own %1").arg(i));
                set(t, "OrderPicked", 10000.0 + i);
                set(t, "Quantity", 2.0);
                set(t, "UCMaterial", 3.0);
                set(t, "Mat_RCV", 6.0);
            });
            // This both checks that the new rows have arrived and makes the selection that the
            // deletion works on.
            if (selectPreview(sheet, custom) != 500) {
                state.SkipWithError("the rows to delete are not there");
                break;
            }
            b.messages->pushAnswer(orv::mrAll);
            state.ResumeTiming();
            sheet.Delete2Click();
            QApplication::processEvents();
            state.PauseTiming();
            // Any row left over would also spoil the count of 500 in the next round, so the loop
            // stops here.
            if (selectPreview(sheet, custom) != 0) {
                state.SkipWithError("rows were left");
                break;
            }
            b.messages->clear();
            state.ResumeTiming();
        }
    });
    report(state, b);
}
BENCHMARK(BM_Delete500SelectedRowsAnsweringAll)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SplitAContentsRowOfQuantity100(benchmark::State &state)
{
    SheetBench &b = sheetBench();
    const std::vector<int> items = unusedItems(400);
    b.open([&](TScopeSheet &sheet) {
        // Each split leaves its rows: every run splits an item of its own.
        static size_t next = 200;
        for (auto _ : state) {
            state.PauseTiming();
            const int unique = items[next++];
            appendLines(b.e.claimDir, 1, [&](orv::db::Table &t, int) {
                set(t, "Unique", unique);
                set(t, "Scope", 2);
                set(t, "Name", QStringLiteral("Chair"));
                set(t, "uomcode", 7);
                set(t, "Quantity", 100.0);
                set(t, "RawUnits", 100.0);
                set(t, "UCMaterial", 40.0);
                set(t, "LinkedToDatabase", true);
            });
            // The row was written through another table, so the sheet's table has to be refreshed
            // before it can find it. The split then works on the row that locate leaves current.
            sheet.vssItemTable->refresh();
            if (!sheet.vssItemTable->locate(QStringLiteral("Unique;Scope"), {unique, 2})) {
                state.SkipWithError("the row to split is not there");
                break;
            }
            state.ResumeTiming();
            sheet.Btn_CntSplitClick();
            QApplication::processEvents();
            state.PauseTiming();
            // The new rows are counted through a separate table by the number of the item they
            // came from: a quantity of 100 must give 100 rows.
            orv::db::Table t(b.e.claimDir, QStringLiteral("Repairs.db"));
            t.setFilter(QStringLiteral("OrigUnique = ") + QString::number(unique));
            t.setFiltered(true);
            t.open();
            if (t.recordCount() != 100) {
                state.SkipWithError("the split did not give 100 rows");
                break;
            }
            b.messages->clear();
            state.ResumeTiming();
        }
    });
    report(state, b);
}
BENCHMARK(BM_SplitAContentsRowOfQuantity100)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Copy500Rows(benchmark::State &state)
{
    SheetBench &b = sheetBench();
    b.open([&](TScopeSheet &sheet) {
        for (auto _ : state) {
            state.PauseTiming();
            int n = 0;
            // Accepts the first 500 rows by counting calls; n starts again at 0 in each round.
            selectPreview(sheet, [&](orv::db::DataSet &) { return n++ < 500; });
            state.ResumeTiming();
            sheet.SpeedButton8Click();
            state.PauseTiming();
            // Exactly 500 in each round also shows that a copy replaces the earlier contents of
            // the buffer; adding to them would give 1,000 in the second round.
            if (CutBuffer.size() != 500) {
                state.SkipWithError("the copy did not take 500 rows");
                break;
            }
            state.ResumeTiming();
        }
    });
    report(state, b);
}
BENCHMARK(BM_Copy500Rows)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    // The fixture is a function-local static and would otherwise be destroyed at program exit. A
    // widget must not outlive the application object, so the tree form is destroyed early, through
    // this callback.
    return runQtBenchmarks<QApplication>(argc, argv, [] { sheetBench().tree.reset(); });
}
