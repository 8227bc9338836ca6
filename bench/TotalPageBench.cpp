// The total pages over the estimate of the retotal benchmark (5,000 line items in 200
// areas, with excluded trades, add-ons and coverages), whose first 1,000 line items carry
// a tracked mold share:
// - the total page made (retotal and fill) and freed;
// - the page refilled after a settings screen closed (retotal and fill);
// - the breakout subtotal page made, filled from SubEst.db and freed.

#include "QtBenchMain.h"

#include "LargeEstimate.h"

#include "appcore/Edition.h"
#include "foundation/TemplateTables.h"
#include "platform/core/MessageService.h"
#include "totals/TMpage.h"
#include "totals/Tpage.h"

#include <QApplication>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

using namespace bench;

constexpr int kMoldItems = 1000;

struct TotalPageBench {
    orv::RecordingMessageService *messages;
    LargeEstimate &e = largeEstimate();

    TotalPageBench()
    {
        auto recorder = std::make_unique<orv::RecordingMessageService>();
        messages = recorder.get();
        orv::setMessageService(std::move(recorder));
        placeInDataRoot(e);
        const TemplateTable *subEst = findTemplateTable(TemplatePlace::Empty, QStringLiteral("SubEst.db"));
        orv::db::createTable(e.claimDir, QStringLiteral("SubEst.db"), templateLayout(*subEst));
        // A mold share on the first line items.
        orv::db::Table repairs(e.claimDir, QStringLiteral("Repairs.db"));
        repairs.open();
        int n = 0;
        for (repairs.first(); !repairs.eof() && n < kMoldItems; repairs.next(), ++n) {
            repairs.edit();
            set(repairs, "MMat_RCV", repairs.fieldByName(QStringLiteral("Mat_RCV"))->asFloat() / 2);
            repairs.post();
        }
        repairs.close();
        e.estimate.edit();
        set(e.estimate, "TrackMold", true);
        set(e.estimate, "ClmBrkOut", QStringLiteral("Mold"));
        e.estimate.post();
        e.totals->Build(e.claimDir);
    }
};

TotalPageBench &fixture()
{
    static TotalPageBench b;
    return b;
}

void reportShown(benchmark::State &state, const QStringList &shown)
{
    if (!shown.isEmpty())
        state.SkipWithError(shown.join(QStringLiteral(" | ")).toStdString().c_str());
}

void BM_TotalPageCreateAndFill(benchmark::State &state)
{
    TotalPageBench &b = fixture();
    b.messages->clear();
    for (auto _ : state) {
        auto page = std::unique_ptr<TPFTotalPage>(TPFTotalPage::CreateForEstimate(nullptr, false));
        benchmark::DoNotOptimize(page->TPage->GetCell(1, 20));
    }
    reportShown(state, b.messages->texts());
}
BENCHMARK(BM_TotalPageCreateAndFill)->Unit(benchmark::kMillisecond)->Iterations(30);

// The sales-tax button: its screen (here the notice that stands for it) and the retotal
// and refill that follow every settings screen.
void BM_TotalPageRefillAfterSettings(benchmark::State &state)
{
    TotalPageBench &b = fixture();
    auto page = std::unique_ptr<TPFTotalPage>(TPFTotalPage::CreateForEstimate(nullptr, false));
    b.messages->clear();
    for (auto _ : state)
        page->SBSalesTaxClick();
    QStringList shown = b.messages->texts();
    shown.removeAll(QStringLiteral("Sales Tax is not available in this version."));
    reportShown(state, shown);
}
BENCHMARK(BM_TotalPageRefillAfterSettings)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_BreakoutPage(benchmark::State &state)
{
    TotalPageBench &b = fixture();
    auto page = std::unique_ptr<TPFTotalPage>(TPFTotalPage::CreateForEstimate(nullptr, false));
    b.messages->clear();
    for (auto _ : state) {
        auto breakout = std::unique_ptr<TPFMTotalPage>(TPFMTotalPage::CreateForTotalPage(page.get()));
        benchmark::DoNotOptimize(breakout->TPage->GetCell(1, 14));
    }
    if (page->findChild<TPFMTotalPage *>() == nullptr && b.messages->texts().isEmpty()) {
        auto check = std::unique_ptr<TPFMTotalPage>(TPFMTotalPage::CreateForTotalPage(page.get()));
        if (check->TPage->GetCell(1, 1).trimmed().isEmpty())
            state.SkipWithError("the breakout page shows no figures");
    }
    reportShown(state, b.messages->texts());
}
BENCHMARK(BM_BreakoutPage)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
