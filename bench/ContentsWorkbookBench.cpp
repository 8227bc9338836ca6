// The contents workbook:
// - a filled workbook of 2,000 item rows read and shown in the item dialog;
// - the export of a claim with 200 rooms into the blank workbook and its save.

#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "contents/ContentsWorkbook.h"
#include "contents/ImportExcelItems.h"
#include "platform/db/Field.h"

#include <QApplication>
#include <QTemporaryDir>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kItems = 2000;
constexpr int kRooms = 200;
const QString kTemplate = QStringLiteral(ORV_CONTENTS_TEMPLATE);

// The blank workbook stamped and filled with kItems rows, as the insured sends it back.
QString filledWorkbook(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("filled.xls"));
    orv::xls::Workbook book;
    book.read(kTemplate);
    constexpr int lists = 3, items = 2;
    book.setText(lists, 1, 1, QStringLiteral("4242"));
    book.setText(lists, 1, 2, QStringLiteral("1"));
    book.setText(lists, 1, 7, QString::number(kItems + 1));
    book.setText(lists, 1, 8, QString::number(kItems + 1));
    for (int row = 1; row <= kItems; ++row) {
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

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
