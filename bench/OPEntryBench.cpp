// The overhead and profit entry over the estimate of the retotal benchmark (5,000 line
// items in 200 areas), opened from its total page on a cost database of eight trades of
// 24 subtrades each:
// - an overhead and profit setting changed ("Cumulative" clicked): the estimate retotalled
//   and the total page refilled;
// - a trade with 24 subtrades moved into the excluded list, with the retotal and refill
//   that follow;
// - an add-on's amount changed in the add-ons store opened from the same total page: the
//   row posted, the estimate retotalled and the total page refilled.

#include "QtBenchMain.h"

#include "BenchCostDatabase.h"
#include "LargeEstimate.h"

#include "appcore/Edition.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimatesettings/Addons.h"
#include "estimatesettings/Opcalc.h"
#include "foundation/SafeOps.h"
#include "platform/core/MessageService.h"
#include "totals/Tpage.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

using namespace bench;

constexpr int kTrades = 8;
constexpr int kSubtrades = 24;

struct OPEntryBench {
    orv::ScopedMessageRecorder messages;
    LargeEstimate &e = largeEstimate();
    QString costDb;
    std::unique_ptr<TPFTotalPage> page;
    std::unique_ptr<TOPEntry> form;

    OPEntryBench()
    {
        placeInDataRoot(e);
        costDb = QDir(e.dir.path()).filePath(QStringLiteral("costdb"));
        QDir().mkpath(costDb);
        makeTable(costDb, "TRADES.DB", SchemaGroup::CostDb);
        makeTable(costDb, "SUBTRADE.DB", SchemaGroup::CostDb);
        orv::db::Table trades(costDb, QStringLiteral("Trades.db")), subtrades(costDb, QStringLiteral("Subtrade.db"));
        trades.open();
        subtrades.open();
        for (int t = 1; t <= kTrades; ++t) {
            trades.append();
            set(trades, "Trade", t);
            set(trades, "Name", QStringLiteral("Trade %1").arg(t));
            trades.post();
            for (int s = 1; s <= kSubtrades; ++s) {
                subtrades.append();
                set(subtrades, "Trade", t);
                set(subtrades, "Subtrade", s);
                set(subtrades, "Name", QStringLiteral("Subtrade %1.%2").arg(t).arg(s));
                subtrades.post();
            }
        }
        e.estimate.edit();
        set(e.estimate, "IsOPVariable", true);
        set(e.estimate, "O_Percent", 10.0);
        set(e.estimate, "P_Percent", 10.0);
        e.estimate.post();
        page.reset(TPFTotalPage::CreateForEstimate(nullptr, false));
        form = std::make_unique<TOPEntry>(page.get(), costDb, [this] { FillTotalPage(page.get()); });
        // The estimate comes with excluded trades: the moves start from an empty list.
        form->SpeedButton4Click();
    }
};

OPEntryBench &fixture()
{
    static OPEntryBench b;
    return b;
}

void reportShown(benchmark::State &state, const QStringList &shown)
{
    if (!shown.isEmpty())
        state.SkipWithError(shown.join(QStringLiteral(" | ")).toStdString().c_str());
}

void BM_OPChangeRetotalAndRefill(benchmark::State &state)
{
    OPEntryBench &b = fixture();
    b.messages->clear();
    for (auto _ : state)
        b.form->CBCum->click();
    reportShown(state, b.messages->texts());
}
BENCHMARK(BM_OPChangeRetotalAndRefill)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_MoveTradeWith24Subtrades(benchmark::State &state)
{
    OPEntryBench &b = fixture();
    b.messages->clear();
    for (auto _ : state) {
        b.form->TradesInEst->setCurrentItem(b.form->TradesInEst->topLevelItem(0));
        b.form->SpeedButton1Click();
        state.PauseTiming();
        const bool moved = b.form->TradesExcluded->topLevelItemCount() == 1 &&
                           b.form->TradesExcluded->topLevelItem(0)->childCount() == kSubtrades;
        b.form->SpeedButton4Click();
        state.ResumeTiming();
        if (!moved) {
            state.SkipWithError("the trade was not moved with all its subtrades");
            break;
        }
    }
    reportShown(state, b.messages->texts());
}
BENCHMARK(BM_MoveTradeWith24Subtrades)->Unit(benchmark::kMillisecond)->Iterations(20);

// The add-ons store calls back as the total page's own button sets it up: retotal, the
// estimate row back in edit, the page refilled.
void BM_AddonChangeRetotalAndRefill(benchmark::State &state)
{
    OPEntryBench &b = fixture();
    TPFTotalPage *page = b.page.get();
    // The store opens on the estimate's own cost database.
    static const orv::bench::BenchCostDatabase costDb(b.e.dir.path(), 1, 1);
    AbortIfFailed(SafeEdit(EstimateTable, 999));
    EstimateTable->fieldByName(QStringLiteral("DatabaseName"))->setAsString(QStringLiteral("Bench Building"));
    EstimateTable->fieldByName(QStringLiteral("GMTName"))->setAsString(QStringLiteral("Bench Prices"));
    static int retotals = 0;
    auto screen = TPFAddon::CreateForEstimate(page, b.e.claimDir, 1, false, [page] {
        ++retotals;
        RetotalEstimate();
        AbortIfFailed(SafeEdit(EstimateTable, 999));
        FillTotalPage(page);
    });
    if (!screen) {
        state.SkipWithError("the add-ons store cannot be opened");
        return;
    }
    screen->EDescription->setText(QStringLiteral("Permit"));
    emit screen->EDescription->editingFinished();
    b.messages->clear();
    retotals = 0;
    int n = 0;
    for (auto _ : state) {
        screen->ERCV->setText(QString::number(250 + (++n % 7)));
        emit screen->ERCV->editingFinished();
    }
    if (retotals < n)
        state.SkipWithError("a change was not retotalled");
    reportShown(state, b.messages->texts());
}
BENCHMARK(BM_AddonChangeRetotalAndRefill)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
