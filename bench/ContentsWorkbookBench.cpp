// The contents workbook:
// - a filled workbook of 2,000 item rows read and shown in the item dialog;
// - the export of a claim with 200 rooms into the blank workbook and its save;
// - the item dialog's category and item trees built over a cost database of 50,000
//   catalogue rows;
// - the rows read from a workbook of 200 rooms and 2,000 items going into the claim: the
//   200 rooms marked in the room dialog made areas by its "Done", and each item row made
//   a custom line item of the room shown by the item dialog's "Custom", each against the
//   same number of plain inserts into the same tables (one durable post a row, as both
//   make them), with a table of the ratios at the end.

#include "BenchRatios.h"
#include "BenchTables.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "contents/ContentsWorkbook.h"
#include "contents/ImportExcelItems.h"
#include "contents/ImportExcelRooms.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/tests/CostDbFixture.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "platform/db/Field.h"
#include "platform/db/TableOps.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>
#include <utility>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kItems = 2000;
constexpr int kRooms = 200;
constexpr int kCatalogueRows = 50000;
const QString kTemplate = QStringLiteral(ORV_CONTENTS_TEMPLATE);

// The workbook `source` (the blank one unless given) stamped and filled with `itemCount`
// rows, as the insured sends it back: all in the kitchen, or spread over its user rooms
// "Room 1" to "Room <rooms>" when given.
QString filledWorkbook(const QTemporaryDir &dir, int itemCount = kItems, const QString &source = kTemplate, int rooms = 0)
{
    const QString path = dir.filePath(QStringLiteral("filled%1-%2.xls").arg(itemCount).arg(rooms));
    orv::xls::Workbook book;
    book.read(source);
    constexpr int lists = 3, items = 2;
    book.setText(lists, 1, 1, QStringLiteral("4242"));
    book.setText(lists, 1, 2, QStringLiteral("1"));
    book.setText(lists, 1, 7, QString::number(itemCount + 1));
    book.setText(lists, 1, 8, QString::number(itemCount + 1));
    for (int row = 1; row <= itemCount; ++row) {
        const QString room = rooms > 0 ? QStringLiteral("Room %1").arg(1 + row % rooms) : QStringLiteral("Kitchen");
        const QStringList cells = {room, QStringLiteral("2"), QStringLiteral("EA"),
                                   QStringLiteral("Item %1").arg(row), QStringLiteral("3"), QStringLiteral("4"),
                                   QStringLiteral("Comment"), QStringLiteral("Make"), QStringLiteral("Model"),
                                   QStringLiteral("S%1").arg(row), QStringLiteral("Store"), QStringLiteral("12.5"),
                                   QString(), QStringLiteral("25")};
        for (int col = 0; col < cells.size(); ++col)
            if (!cells[col].isEmpty())
                book.setText(items, col, row, cells[col]);
    }
    book.save(path);
    return path;
}

void BM_ReadAndShowItems(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = filledWorkbook(dir);
    for (auto _ : state) {
        ThfContents holder;
        hfContents = &holder;
        holder.xlsContents.FileName = path;
        holder.ReadWorkbook();
        TfrmImportExcelItems dialog;
        dialog.show();
        QApplication::processEvents();
        if (dialog.xqryImportExcel->recordCount() != kItems)
            state.SkipWithError("not every item was read");
        hfContents = nullptr;
    }
}
BENCHMARK(BM_ReadAndShowItems)->Unit(benchmark::kMillisecond);

// The blank workbook exported to `path` with kRooms rooms of a claim ("Room 1" on).
void exportRooms(ThfContents &holder, const QString &path)
{
    holder.xlsContents.FileName = kTemplate;
    holder.xlsContents.Read();
    holder.xlsContents.FileName = path;
    holder.ComputerId = 4242;
    holder.ClaimId = 1;
    for (int i = 0; i < kRooms; ++i) {
        holder.kbmRooms.append();
        holder.kbmRooms.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Room %1").arg(i + 1));
        holder.kbmRooms.post();
    }
    holder.WriteWorkbook();
}

void BM_ExportRooms(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        ThfContents holder;
        exportRooms(holder, dir.filePath(QStringLiteral("out.xls")));
    }
}
BENCHMARK(BM_ExportRooms)->Unit(benchmark::kMillisecond);

// The cost database of the scope sheet, loaded as the sheet has it.
struct LargeCostDatabase {
    QTemporaryDir dir;
    QObject owner;

    LargeCostDatabase()
    {
        const QString root = QDir(dir.path()).filePath(QStringLiteral("root"));
        orv::bench::makeDataRoot(root);
        std::vector<orv::test::RepRow> reps;
        std::vector<orv::test::ItemRow> items;
        orv::test::generateCatalogue(kCatalogueRows, reps, items);
        orv::test::makeCostDatabase(root, QStringLiteral("db.large"), QStringLiteral("Large"), reps, items,
                                    {{QStringLiteral("LAB1"), 33, 22}, {QStringLiteral("CRP1"), 51.1, 34}});
        DBRegistry = new TKVWDBRegistry(root, QString(), QString(), QString(), QString());
        DBRegistry->Select(QStringLiteral("Large"), QStringLiteral("Prices"));
        KVWSetupPropertyEnvironment(&owner);
        LoadDatabase(true);
    }
};

void BM_ItemTrees(benchmark::State &state)
{
    static LargeCostDatabase database;
    QTemporaryDir dir;
    ThfContents holder;
    hfContents = &holder;
    holder.xlsContents.FileName = filledWorkbook(dir, 1);
    holder.ReadWorkbook();
    int nodes = 0;
    for (auto _ : state) {
        TfrmImportExcelItems dialog;
        nodes = dialog.NodeOfRow(kCatalogueRows) ? kCatalogueRows : 0;
        state.PauseTiming();
        dialog.tvItems->clear();
        state.ResumeTiming();
    }
    hfContents = nullptr;
    if (nodes != kCatalogueRows)
        state.SkipWithError("the trees do not hold every catalogue row");
    state.counters["rows"] = nodes;
}
BENCHMARK(BM_ItemTrees)->Unit(benchmark::kMillisecond)->Iterations(5);

// A workbook of kRooms rooms of its own and kItems item rows spread over them, read as
// the import reads it, and the claim its rows go into: a contents estimate whose one
// area is the room the scope sheet shows, with the shared claim, estimate, area and
// line-item tables standing on it as the sheet leaves them for the import.
struct ImportClaim {
    static constexpr int kShownRoom = 1;
    QTemporaryDir dir;
    QString claimDir;
    orv::db::Table claims, estimate, repairs;
    TAreaTable areas;
    ThfContents holder;

    ImportClaim()
    {
        const QString root = dir.filePath(QStringLiteral("root"));
        orv::bench::makeDataRoot(root);
        claimDir = orv::bench::makeClaim(root, {"Areas.db", "Roofs.db", "Repairs.db", "Estimate.db", "Autoincs.db"});
        orv::bench::fill(claimDir, "Estimate.db", 1, [](orv::db::Table &t, int) {
            orv::bench::set(t, "UniqueTransaction", 1);
            orv::bench::set(t, "EstimateType", 9);
            orv::bench::set(t, "OrigEstType", 9);
            orv::bench::set(t, "Description", QStringLiteral("Contents"));
        });
        orv::db::Table counters(claimDir, QStringLiteral("Autoincs.db"));
        counters.open();
        if (counters.isEmpty()) {
            counters.append();
            counters.post();
        }
        counters.close();
        orv::bench::openTable(claims, root, "Claims.db");
        FolderTable = &claims;
        orv::bench::openTable(estimate, claimDir, "Estimate.db");
        EstimateTable = &estimate;
        // Opened by reset.
        areas.setDatabaseName(claimDir);
        areas.setTableName(QStringLiteral("Areas.db"));
        repairs.setDatabaseName(claimDir);
        repairs.setTableName(QStringLiteral("Repairs.db"));
        AreaTable = &areas;
        RepairsTable = &repairs;
        readWorkbook();
        reset();
    }
    ~ImportClaim()
    {
        hfContents = nullptr;
        FolderTable = EstimateTable = AreaTable = RepairsTable = nullptr;
    }

    void readWorkbook()
    {
        const QString rooms = dir.filePath(QStringLiteral("rooms.xls"));
        exportRooms(holder, rooms);
        holder.xlsContents.FileName = filledWorkbook(dir, kItems, rooms, kRooms);
        hfContents = &holder;
        holder.ReadWorkbook();
    }

    // Before each run: no line item, and the shown room the estimate's only area, with its
    // counters where a new area has them.
    void reset()
    {
        areas.close();
        repairs.close();
        for (const char *table : {"Areas.db", "Repairs.db"})
            orv::db::emptyTable(claimDir, QLatin1String(table));
        orv::bench::fill(claimDir, "Areas.db", 1, [](orv::db::Table &t, int) {
            orv::bench::set(t, "UniqueTransaction", kShownRoom);
            orv::bench::set(t, "EstimateID", 1);
            orv::bench::set(t, "OrderID", 1);
            orv::bench::set(t, "Description", QStringLiteral("Living room"));
            orv::bench::set(t, "HighestCustom", 100000);
            orv::bench::set(t, "HighestSplit", 200000);
        });
        areas.open();
        repairs.open();
        repairs.setProperty("Tag", kShownRoom);
    }

    int count(const char *table) const
    {
        orv::db::Table t(claimDir, QLatin1String(table));
        t.open();
        return t.recordCount();
    }
};

ImportClaim &importClaim()
{
    static ImportClaim claim;
    return claim;
}

// Times `work` on what `ready` makes (not timed) over the claim emptied again, once a
// repetition; afterwards the claim's `table` must hold `rows` rows.
template <typename Ready, typename Work>
void timeOnEmptiedClaim(benchmark::State &state, Ready ready, Work work, const char *table, int rows)
{
    ImportClaim &c = importClaim();
    for (auto _ : state) {
        state.PauseTiming();
        c.reset();
        auto prepared = ready(c);
        state.ResumeTiming();
        work(*prepared);
        state.PauseTiming();
        const int stored = c.count(table);
        state.ResumeTiming();
        if (stored != rows) {
            state.SkipWithError("not every row was stored");
            break;
        }
    }
}

std::unique_ptr<orv::db::Table> openedTable(const ImportClaim &c, const char *name)
{
    auto t = std::make_unique<orv::db::Table>(c.claimDir, QLatin1String(name));
    t->open();
    return t;
}

// Every room of the room dialog marked, then "Done".
void BM_RoomRowsIntoAreas(benchmark::State &state)
{
    timeOnEmptiedClaim(
        state,
        [](ImportClaim &) {
            auto dialog = std::make_unique<TfrmImportExcelRooms>();
            auto *rows = dialog->xqryImportExcel;
            for (rows->first(); !rows->eof(); rows->next())
                dialog->btnAddRoomClick();
            return dialog;
        },
        [](TfrmImportExcelRooms &dialog) { dialog.btnDoneClick(); }, "Areas.db", kRooms + 1);
}
BENCHMARK(BM_RoomRowsIntoAreas)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same number of areas appended through the table with the fields Done gives them.
void BM_PlainAreaInserts(benchmark::State &state)
{
    timeOnEmptiedClaim(
        state, [](ImportClaim &c) { return openedTable(c, "Areas.db"); },
        [](orv::db::Table &areas) {
            for (int i = 0; i < kRooms; ++i) {
                areas.append();
                orv::bench::set(areas, "UniqueTransaction", 1000 + i);
                for (const char *flag : {"IsGroup", "IsRoof", "IsElevation", "IsBasement", "IsElevated"})
                    orv::bench::set(areas, flag, false);
                orv::bench::set(areas, "EstimateID", 1);
                orv::bench::set(areas, "HighestPicked", 0);
                orv::bench::set(areas, "HighestCustom", 100000);
                orv::bench::set(areas, "HighestSplit", 200000);
                orv::bench::set(areas, "Description", QStringLiteral("Room %1").arg(i + 1));
                areas.post();
            }
        },
        "Areas.db", kRooms + 1);
}
BENCHMARK(BM_PlainAreaInserts)->Unit(benchmark::kMillisecond)->Iterations(1);

// "Custom" on every row of the item dialog.
void BM_ItemRowsIntoLineItems(benchmark::State &state)
{
    timeOnEmptiedClaim(
        state, [](ImportClaim &) { return std::make_unique<TfrmImportExcelItems>(); },
        [](TfrmImportExcelItems &dialog) {
            auto *rows = dialog.xqryImportExcel;
            for (rows->first(); !rows->eof(); rows->next())
                dialog.btnCustomClick();
        },
        "Repairs.db", kItems);
}
BENCHMARK(BM_ItemRowsIntoLineItems)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same number of line items appended through the table: each workbook row's values
// and a note of the same length in a custom line item of the shown room.
void BM_PlainLineItemInserts(benchmark::State &state)
{
    const QString note = QStringLiteral("Imported from SpreadSheet\r\n") + QString(80, QLatin1Char('-'))
                         + QStringLiteral("\r\nRoom: Room 1\r\nQuantity: 2\r\nUnits: EA\r\nItem Description: Item 1\r\n"
                                          "Age Years: 3\r\nAge Months: 4\r\nComments: Comment\r\nMake: Make\r\n"
                                          "Model: Model\r\nSerial: S1\r\nPurchased From: Store\r\n"
                                          "Estimated Unit Cost: $12.50\r\nDepreciation: 0%\r\n"
                                          "Total Replacement Cost: $25.00\r\n")
                         + QString(80, QLatin1Char('-'));
    orv::db::MemTable &items = importClaim().holder.kbmItems;
    timeOnEmptiedClaim(
        state, [](ImportClaim &c) { return openedTable(c, "Repairs.db"); },
        [&](orv::db::Table &lines) {
            auto item = [&](const char *name) { return items.fieldByName(QLatin1String(name)); };
            int unique = 100001;
            for (items.first(); !items.eof(); items.next()) {
                lines.append();
                orv::bench::set(lines, "Unique", unique++);
                orv::bench::set(lines, "Area", ImportClaim::kShownRoom);
                orv::bench::set(lines, "Scope", 0);
                orv::bench::set(lines, "Estimate", 1);
                for (const auto &[field, from] : {std::pair{"Name", "ItemDescription"}, {"Make", "Make"},
                                                  {"Model", "Model"}, {"Serial", "Serial"}, {"UOM", "UOM"}})
                    orv::bench::set(lines, field, item(from)->asString());
                orv::bench::set(lines, "Age", item("AgeYear")->asInteger());
                orv::bench::set(lines, "Trade", 15);
                orv::bench::set(lines, "SubTrade", 15);
                const double quantity = item("Quantity")->asInteger();
                for (const char *units : {"RawUnits", "DBRawUnits", "Quantity", "MQuantity"})
                    orv::bench::set(lines, units, quantity);
                orv::bench::set(lines, "UCMaterial", item("EstimatedUnitCost")->asFloat());
                orv::bench::set(lines, "Mat_RCV", quantity * item("EstimatedUnitCost")->asFloat());
                orv::bench::set(lines, "Notes", note);
                lines.post();
            }
        },
        "Repairs.db", kItems);
}
BENCHMARK(BM_PlainLineItemInserts)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    orv::bench::RatioReporter reporter({{"rooms into areas", "BM_RoomRowsIntoAreas", "BM_PlainAreaInserts"},
                                        {"items into line items", "BM_ItemRowsIntoLineItems",
                                         "BM_PlainLineItemInserts"}});
    return runQtBenchmarks<QApplication>(argc, argv, nullptr, &reporter);
}
