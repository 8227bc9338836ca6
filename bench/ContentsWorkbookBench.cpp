// The contents workbook:
// - a filled workbook of 2,000 item rows read and shown in the item dialog;
// - the export of a claim with 200 rooms into the blank workbook and its save;
// - the item dialog's category and item trees built over a cost database of 50,000
//   catalogue rows.

#include "BenchTables.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "contents/ContentsWorkbook.h"
#include "contents/ImportExcelItems.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/tests/CostDbFixture.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "platform/db/Field.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kItems = 2000;
constexpr int kRooms = 200;
constexpr int kCatalogueRows = 50000;
const QString kTemplate = QStringLiteral(ORV_CONTENTS_TEMPLATE);

// The blank workbook stamped and filled with kItems rows, as the insured sends it back.
QString filledWorkbook(const QTemporaryDir &dir, int itemCount = kItems)
{
    const QString path = dir.filePath(QStringLiteral("filled%1.xls").arg(itemCount));
    orv::xls::Workbook book;
    book.read(kTemplate);
    constexpr int lists = 3, items = 2;
    book.setText(lists, 1, 1, QStringLiteral("4242"));
    book.setText(lists, 1, 2, QStringLiteral("1"));
    book.setText(lists, 1, 7, QString::number(itemCount + 1));
    book.setText(lists, 1, 8, QString::number(itemCount + 1));
    for (int row = 1; row <= itemCount; ++row) {
        const QStringList cells = {QStringLiteral("Kitchen"), QStringLiteral("2"), QStringLiteral("EA"),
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

void BM_ExportRooms(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        ThfContents holder;
        holder.xlsContents.FileName = kTemplate;
        holder.xlsContents.Read();
        holder.xlsContents.FileName = dir.filePath(QStringLiteral("out.xls"));
        holder.ComputerId = 4242;
        holder.ClaimId = 1;
        for (int i = 0; i < kRooms; ++i) {
            holder.kbmRooms.append();
            holder.kbmRooms.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Room %1").arg(i));
            holder.kbmRooms.post();
        }
        holder.WriteWorkbook();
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

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
