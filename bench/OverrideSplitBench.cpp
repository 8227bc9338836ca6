// The override screen's "Split": a contents item of quantity 1,000 split into 1,000
// single items (all rows written in one transaction).

#include "BenchTables.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/tests/CostDbFixture.h"
#include "foundation/CommonData.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "lineitems/Override.h"
#include "platform/core/MessageService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Builds one claim with a single contents item and times only the click that splits it. The claim,
// its cost database and the tables the form works on are set up once and shared through globals
// such as EstimateTable, RepairsTable and AreaTable. Since a split changes those tables, reset()
// has to run before each repetition, and before the form is made. The number of rows left after
// the last split decides whether the run counts.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

// Serves as the item's quantity and as the row count expected at the end: 1,000 units must give
// exactly 1,000 rows, with no original row left over beside them.
constexpr int kQuantity = 1000;
constexpr int kItem = 2; // the first priced item of the generated catalogue

using orv::bench::fill;
using orv::bench::set;

struct ContentsClaim {
    QTemporaryDir dir;
    QString root, claimDir;
    QObject owner;
    std::unique_ptr<TAreaTable> areas;

    ContentsClaim()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        claimDir = QDir(dir.path()).filePath(QStringLiteral("claim"));
        orv::bench::makeDataRoot(root);
        const QDir empty(QDir(root).filePath(QStringLiteral("Empty")));
        QDir().mkpath(claimDir);
        // The claim starts as a copy of the data root's empty tables, which the fill() calls here
        // and in reset() then add rows to.
        for (const QString &file : empty.entryList(QDir::Files))
            QFile::copy(empty.filePath(file), QDir(claimDir).filePath(file));
        std::vector<orv::test::RepRow> reps;
        std::vector<orv::test::ItemRow> items;
        orv::test::generateCatalogue(60, reps, items);
        // Unit code 7 is also the UOMCode that reset() gives the item, so the catalogue and the
        // claim agree on the unit.
        for (orv::test::RepRow &r : reps)
            r.uom = 7;
        orv::test::makeCostDatabase(root, QStringLiteral("db.contents"), QStringLiteral("Contents"), reps, items,
                                    {{QStringLiteral("LAB1"), 33, 22}, {QStringLiteral("CRP1"), 51.1, 34}});
        // The database and price names must match those made above and those passed to Select()
        // below. The key 1 is what the area's EstimateID and the item's Estimate refer to.
        fill(claimDir, "Estimate.db", 1, [](orv::db::Table &t, int) {
            set(t, "UniqueTransaction", 1);
            set(t, "EstimateType", 9);
            set(t, "OrigEstType", 9);
            set(t, "DatabaseName", QStringLiteral("Contents"));
            set(t, "GMTName", QStringLiteral("Prices"));
            set(t, "LFMaterial", 100.0);
            set(t, "LFLabor", 100.0);
            set(t, "LFEquipment", 100.0);
        });
        fill(claimDir, "Areas.db", 1, [](orv::db::Table &t, int) {
            set(t, "UniqueTransaction", 1);
            set(t, "OrderID", 1);
            set(t, "EstimateID", 1);
            set(t, "Description", QStringLiteral("Living room"));
        });
        DBRegistry = new TKVWDBRegistry(root, QString(), QString(), QString(), QString());
        KVWSetupPropertyEnvironment(&owner);
        EstimateTable->setDatabaseName(claimDir);
        EstimateTable->setTableName(QStringLiteral("Estimate.db"));
        EstimateTable->open();
        // Only pointed at its file here; reset() opens it once the item has been written.
        RepairsTable->setDatabaseName(claimDir);
        RepairsTable->setTableName(QStringLiteral("Repairs.db"));
        areas = std::make_unique<TAreaTable>();
        areas->setDatabaseName(claimDir);
        areas->setTableName(QStringLiteral("Areas.db"));
        areas->open();
        // The global only borrows the table: this struct keeps ownership, so AreaTable is valid no
        // longer than the struct is.
        AreaTable = areas.get();
        DBRegistry->Select(QStringLiteral("Contents"), QStringLiteral("Prices"));
        LoadDatabase(true);
    }

    // The item alone in the area again, with its whole quantity.
    void reset()
    {
        // Open from the previous repetition, though not on the first call. It is closed before the
        // file beneath it is emptied and filled through other table objects.
        if (RepairsTable->active())
            RepairsTable->close();
        // Without this the rows of the last split would stay, and the next count would include
        // them.
        orv::db::emptyTable(claimDir, QStringLiteral("Repairs.db"));
        fill(claimDir, "Repairs.db", 1, [](orv::db::Table &t, int) {
            set(t, "Unique", kItem);
            set(t, "OrigUnique", kItem);
            set(t, "Area", 1);
            set(t, "Scope", 2);
            set(t, "Estimate", 1);
            set(t, "LinkedToDatabase", true);
            set(t, "UOMCode", 7);
            set(t, "UOM", QStringLiteral("EA"));
            set(t, "RawUnits", double(kQuantity));
            set(t, "Quantity", double(kQuantity));
            set(t, "UCMaterial", 12.5);
            set(t, "DBUCMaterial", 12.5);
        });
        // The area row is not rewritten between repetitions, so its HighestSplit is set back here;
        // each split then starts from 0 and not from what the one before left.
        areas->edit();
        areas->fieldByName(QStringLiteral("HighestSplit"))->setValue(0);
        areas->post();
        RepairsTable->open();
        RepairsTable->setProperty("Tag", 1);
        // Old marks are cleared before the area's items are marked again, because the item row has
        // just been replaced.
        areas->UnmarkAreaItems(RepairsTable);
        areas->MarkAreaItems(RepairsTable);
        // The form is given no row when it is made, so the table is left standing on the one item
        // to be split.
        RepairsTable->first();
    }
};

ContentsClaim &contentsClaim()
{
    static ContentsClaim c;
    return c;
}

void BM_SplitThousandItems(benchmark::State &state)
{
    ContentsClaim &c = contentsClaim();
    orv::ScopedMessageRecorder answers;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.reset();
        std::unique_ptr<TOverrideForm> form(TOverrideForm::CreateMode(nullptr, EditLineItem));
        // The answer must be queued before the click, since the split asks for a confirmation
        // while it runs and nobody is there to give it.
        answers->pushAnswer(orv::mrYes);
        state.ResumeTiming();
        form->SBSplitClick();
        state.PauseTiming();
        // The form goes while the clock is stopped, so neither its making nor its destruction
        // counts as splitting time.
        form.reset();
        // Reads the table again so that the count reflects the rows as stored after the split.
        RepairsTable->refresh();
        rows = RepairsTable->recordCount();
        state.ResumeTiming();
    }
    // rows is overwritten in each repetition, so this tests the count the last one left.
    if (rows != kQuantity)
        state.SkipWithError("the item was not split into single items");
}
BENCHMARK(BM_SplitThousandItems)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
