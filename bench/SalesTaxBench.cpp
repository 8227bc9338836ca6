// The contents line-tax method changed in the sales-tax dialog on the estimate of the
// retotal benchmark (5,000 line items in 200 areas) made a contents estimate with a 10 %
// tax on every line: every line item recomputed and posted, the estimate rebuilt and
// retotalled. Beside it the same line items recomputed and posted one row at a time, the
// way the dialog would without its batches.

#include "QtBenchMain.h"

#include "LargeEstimate.h"

#include "appcore/Edition.h"
#include "estimate/LineItemValues.h"
#include "estimatesettings/SalesTaxForm.h"
#include "platform/core/MessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>

#include <vector>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

using namespace bench;

struct ContentsData {
    QTemporaryDir dir;
    orv::ScopedMessageRecorder messages;

    ContentsData()
    {
        LargeEstimate &e = largeEstimate();
        orv::bench::makeDataRoot(QDir(dir.path()).filePath(QStringLiteral("root")));
        e.estimate.edit();
        set(e.estimate, "EstimateType", 9);
        set(e.estimate, "OrigEstType", 9);
        set(e.estimate, "NewSTMethod", 1);
        e.estimate.post();
        orv::db::Table items(e.claimDir, QStringLiteral("Repairs.db"));
        items.open();
        orv::db::BulkWrite bulk(items);
        for (items.first(); !items.eof(); items.next()) {
            items.edit();
            set(items, "Estimate", 1);
            set(items, "STPercent", 10.0);
            // The unit costs that give the line's stored replacement cost.
            set(items, "UCMaterial", 12.5);
            set(items, "UCLabor", 20.25);
            set(items, "UCEquipment", 1.5);
            set(items, "DepreciationPercent", 15.0);
            items.post();
            bulk.rowDone();
        }
        bulk.commit();
    }
};

ContentsData &contentsData()
{
    static ContentsData d;
    return d;
}

// Choosing another method in the dialog (methods 1 and 4 in turn, each a change).
void BM_ContentsTaxMethodChange(benchmark::State &state)
{
    contentsData();
    LargeEstimate &e = largeEstimate();
    std::unique_ptr<TForm_UUP_ST> form(TForm_UUP_ST::CreateForTotalPage(nullptr));
    form->show();
    int item = 3;
    for (auto _ : state) {
        form->MethodButtons->button(item)->click();
        item = 3 - item;
    }
    const double tax = e.estimate.fieldByName(QStringLiteral("ST_RCV"))->asFloat();
    form->done(orv::mrOk);
    if (tax <= 0)
        state.SkipWithError("the estimate's tax was not recomputed");
}
BENCHMARK(BM_ContentsTaxMethodChange)->Unit(benchmark::kMillisecond)->Iterations(10);

// The line items alone, each posted in a transaction of its own.
void BM_LineTaxRowByRow(benchmark::State &state)
{
    contentsData();
    LargeEstimate &e = largeEstimate();
    for (auto _ : state) {
        orv::db::Table items(e.claimDir, QStringLiteral("Repairs.db"));
        items.open();
        items.setFilter(QStringLiteral("Estimate = 1"));
        items.setFiltered(true);
        std::vector<orv::db::Bookmark> rows;
        for (items.first(); !items.eof(); items.next())
            rows.push_back(items.bookmark());
        items.setFiltered(false);
        for (const orv::db::Bookmark &row : rows) {
            items.gotoBookmark(row);
            TotalLineItem(&items, true);
        }
    }
}
BENCHMARK(BM_LineTaxRowByRow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
