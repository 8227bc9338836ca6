// The estimate retotal over an estimate of 5,000 line items in 200 areas (ten groups of
// nineteen rooms, and ten rooms at the top), with excluded trades, add-ons and coverages,
// whose edited room holds 2,000 of the line items:
// - after one line item of that room is edited: the room's totals reloaded, the estimate
//   re-summed and written, and the estimate-level money and the claim list recomputed,
//   against the goal of 50 ms;
// - the whole estimate built from its tables, then the same estimate-level retotal.
// Every row is read and written through the table engine.

#include "QtBenchMain.h"

#include "BenchRatios.h"
#include "LargeEstimate.h"

#include "appcore/Edition.h"

#include <QApplication>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

using namespace bench;

constexpr int kRoomItems = 2000;
// From a line-item edit to the totals on screen.
constexpr double kEditGoalMs = 50;

LargeEstimate &roomEstimate()
{
    static LargeEstimate e(kRoomItems);
    return e;
}

bool totalsWritten(const LargeEstimate &e)
{
    return e.estimate.fieldByName(QStringLiteral("RCV"))->asFloat() > 0
           && e.estimate.fieldByName(QStringLiteral("ST_RCV"))->asFloat() > 0
           && e.claims.fieldByName(QStringLiteral("Building_RCV"))->asFloat() > 0;
}

// What follows an edit of one line item on the scope sheet.
void BM_RetotalAfterLineItemEdit(benchmark::State &state)
{
    LargeEstimate &e = roomEstimate();
    double quantity = 1;
    for (auto _ : state) {
        state.PauseTiming();
        quantity = quantity < 50 ? quantity + 1 : 1;
        e.repairs.edit();
        e.repairs.fieldByName(QStringLiteral("Mat_RCV"))->setAsFloat(quantity * 12.5);
        e.repairs.post();
        state.ResumeTiming();

        e.totals->FindArea(e.editedArea)->Load(e.claimDir);
        RetotalCurrentEstimate();
    }
    if (!totalsWritten(e))
        state.SkipWithError("the totals were not written");
    else if (e.repairs.recordCount() != kRoomItems)
        state.SkipWithError("the edited room does not hold its line items");
}
BENCHMARK(BM_RetotalAfterLineItemEdit)->Unit(benchmark::kMillisecond)->Iterations(50);

// The whole estimate built from its tables, as opening or printing it does. The stored
// totals are cleared before each repetition, so that every one writes them again.
void BM_BuildAndRetotal(benchmark::State &state)
{
    LargeEstimate &e = roomEstimate();
    for (auto _ : state) {
        state.PauseTiming();
        e.estimate.edit();
        for (const char *name : {"RCV", "ST_RCV"})
            e.estimate.fieldByName(QLatin1String(name))->setAsFloat(0);
        e.estimate.post();
        e.claims.edit();
        e.claims.fieldByName(QStringLiteral("Building_RCV"))->setAsFloat(0);
        e.claims.post();
        state.ResumeTiming();
        e.totals->Build(e.claimDir);
        RetotalEstimate();
        state.PauseTiming();
        const bool written = totalsWritten(e);
        state.ResumeTiming();
        if (!written) {
            state.SkipWithError("the totals were not written");
            break;
        }
    }
    if (e.totals->Tree()->NodeCount() != kAreas)
        state.SkipWithError("the estimate was not built whole");
}
BENCHMARK(BM_BuildAndRetotal)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    orv::bench::RatioReporter reporter(
        {{"retotal after an edit", "BM_RetotalAfterLineItemEdit", "", kEditGoalMs}});
    return runQtBenchmarks<QApplication>(argc, argv, nullptr, &reporter);
}
