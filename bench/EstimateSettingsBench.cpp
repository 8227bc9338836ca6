// The estimate settings screens:
// - the cover page opened on the estimate of the retotal benchmark (5,000 line items in
//   200 areas), which retotals the estimate and reads its coverage, line items, rules and
//   the breakout names;
// - an A.L.E. estimate of 500 items in 5 categories beside it: one cell changed, then
//   the worksheet's totals and claim figures;
// - a cost database of 600 subtrades in 30 trades: the estimate's rules rebuilt as one row
//   per subtrade, and a trade table stored in and recalled from the database's library.
// Every row goes through the table engine.

#include "QtBenchMain.h"

#include "BenchCostDatabase.h"
#include "LargeEstimate.h"

#include "appcore/Edition.h"
#include "areas/Listsave.h"
#include "controls/ModalRunner.h"
#include "estimatesettings/Ale.h"
#include "estimatesettings/Deplocal.h"
#include "estimatesettings/Ecover.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/Schemas.h"
#include "platform/core/MessageService.h"
#include "platform/db/MemTable.h"
#include "platform/db/Session.h"
#include "platform/db/TableText.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

using namespace bench;

constexpr int kTrades = 30;
constexpr int kSubtradesPerTrade = 20;

// A data root with the breakout names and one cost database of 600 subtrades, the large
// estimate's claim holding its rules table.
struct SettingsData {
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<orv::bench::BenchCostDatabase> costDb;
    orv::ScopedMessageRecorder messages;

    SettingsData()
    {
        LargeEstimate &e = largeEstimate();
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        NewDataRoot r;
        r.folder = root;
        MakeNewDataRoot(r);
        orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root);
        {
            orv::db::MemTable names;
            names.addField(QStringLiteral("Index"), orv::db::FieldType::Long);
            names.addField(QStringLiteral("ClmBrkOut"), orv::db::FieldType::Alpha, 24);
            names.open();
            names.append();
            set(names, "Index", 1);
            set(names, "ClmBrkOut", QStringLiteral("Mold"));
            names.post();
            names.first();
            QFile f(QDir(root).filePath(QStringLiteral("ClmBrkOut.kbm")));
            f.open(QIODevice::WriteOnly);
            orv::db::saveTableText(names, f, orv::db::mtfSaveData | orv::db::mtfSaveDef);
        }
        makeTable(e.claimDir, "Deps.db");

        costDb = std::make_unique<orv::bench::BenchCostDatabase>(root, kTrades, kSubtradesPerTrade);
    }
};

// The data, with the bench database chosen in the registry (the cover page chooses the
// estimate's own).
SettingsData &settingsData()
{
    static SettingsData d;
    orv::bench::BenchCostDatabase::select();
    return d;
}

void BM_OpenCoverPage(benchmark::State &state)
{
    settingsData();
    LargeEstimate &e = largeEstimate();
    for (auto _ : state) {
        auto page = std::unique_ptr<TECoverForm>(TECoverForm::CreateForEstimate(nullptr, nullptr));
        page->show();
        state.PauseTiming();
        page->FormClose();
        page.reset();
        state.ResumeTiming();
    }
    if (e.estimate.fieldByName(QStringLiteral("RCV"))->asFloat() <= 0)
        state.SkipWithError("the estimate was not retotalled");
}
BENCHMARK(BM_OpenCoverPage)->Unit(benchmark::kMillisecond)->Iterations(20);

// The estimate's rules as one zeroed row per subtrade (what choosing "Trade" does).
void BM_BuildTradeRules(benchmark::State &state)
{
    settingsData();
    LargeEstimate &e = largeEstimate();
    std::unique_ptr<TFLocalDepEdit> editor(TFLocalDepEdit::CreateForEstimate(nullptr, &e.estimate, e.claimDir));
    for (auto _ : state)
        editor->BuildTradeRules();
    if (editor->DepTbl->recordCount() != kTrades * kSubtradesPerTrade)
        state.SkipWithError("the rules were not built");
    editor->FormClose();
}
BENCHMARK(BM_BuildTradeRules)->Unit(benchmark::kMillisecond)->Iterations(20);

// Storing the 600 rules under one name of the library, again and again (the stored rows
// are replaced each time).
void BM_StoreTradeTable(benchmark::State &state)
{
    settingsData();
    LargeEstimate &e = largeEstimate();
    std::unique_ptr<TFLocalDepEdit> editor(TFLocalDepEdit::CreateForEstimate(nullptr, &e.estimate, e.claimDir));
    editor->BuildTradeRules();
    int stored = 0;
    orv::controls::SetModalRunner([&stored](QDialog &d) {
        auto &list = static_cast<TListSaveForm &>(d);
        const int at = list.cb->findText(QStringLiteral("Bench trades"));
        if (at >= 0)
            list.cb->setCurrentIndex(at);
        else
            list.cb->setEditText(QStringLiteral("Bench trades"));
        ++stored;
        return int(QDialog::Accepted);
    });
    for (auto _ : state)
        editor->SpeedButton2Click();
    orv::controls::SetModalRunner({});
    if (stored != int(state.iterations()))
        state.SkipWithError("the table was not stored");
    editor->FormClose();
}
BENCHMARK(BM_StoreTradeTable)->Unit(benchmark::kMillisecond)->Iterations(20);

// Recalling the stored trade table into the estimate (no question: the method is "None").
void BM_RecallTradeTable(benchmark::State &state)
{
    settingsData();
    LargeEstimate &e = largeEstimate();
    std::unique_ptr<TFLocalDepEdit> editor(TFLocalDepEdit::CreateForEstimate(nullptr, &e.estimate, e.claimDir));
    orv::controls::SetModalRunner([](QDialog &d) {
        auto &box = static_cast<TDLGOpenBox &>(d);
        box.CabinetList->setCurrentRow(0);
        box.OKBtnClick();
        return int(orv::mrOk);
    });
    for (auto _ : state) {
        state.PauseTiming();
        editor->SetMethodIndex(0);
        state.ResumeTiming();
        editor->SpeedButton1Click();
    }
    orv::controls::SetModalRunner({});
    if (editor->DepTbl->recordCount() != kTrades * kSubtradesPerTrade)
        state.SkipWithError("the table was not recalled");
    editor->FormClose();
}
BENCHMARK(BM_RecallTradeTable)->Unit(benchmark::kMillisecond)->Iterations(20);

// An A.L.E. estimate of 500 items: one amount typed, then what the worksheet's timer
// does (post the item, sum every item, work out the claim figures).
void BM_AleCellChange(benchmark::State &state)
{
    settingsData();
    LargeEstimate &e = largeEstimate();
    constexpr int kAleId = 2;
    constexpr int kItems = 500;
    static const bool made = [&e] {
        makeTable(e.claimDir, "ALECATS.DB");
        makeTable(e.claimDir, "ALEITEMS.DB");
        orv::bench::fill(e.claimDir, "ALECATS.DB", 5, [](orv::db::Table &t, int i) {
            set(t, "Catid", i + 1);
            set(t, "Category", QStringLiteral("Category %1").arg(i + 1));
        });
        orv::bench::fill(e.claimDir, "ALEITEMS.DB", kItems, [](orv::db::Table &t, int i) {
            set(t, "CatID", 1 + i % 5);
            set(t, "EstID", kAleId);
            set(t, "Title", QStringLiteral("Expense %1").arg(i + 1));
            set(t, "Normal", 10.0 + i % 7);
            set(t, "Actual", 25.0 + i % 11);
        });
        e.estimate.append();
        set(e.estimate, "UniqueTransaction", kAleId);
        set(e.estimate, "EstimateType", 10);
        set(e.estimate, "OrigEstType", 10);
        set(e.estimate, "Description", QStringLiteral("Living expenses"));
        e.estimate.post();
        return true;
    }();
    (void)made;
    std::unique_ptr<TForm_ALE> sheet(TForm_ALE::CreateForEstimate(nullptr, e.claimDir, kAleId, QString(), nullptr));
    orv::db::Field *actual = sheet->TblAleItems()->fieldByName(QStringLiteral("Actual"));
    double amount = 30;
    for (auto _ : state) {
        sheet->TblAleItems()->edit();
        actual->setAsFloat(amount);
        amount += 1;
        sheet->Timer1Timer();
    }
    if (e.estimate.fieldByName(QStringLiteral("RCV"))->asFloat() <= 0)
        state.SkipWithError("the worksheet did not total");
    sheet->FormClose();
    e.estimate.findKey({1});
}
BENCHMARK(BM_AleCellChange)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
