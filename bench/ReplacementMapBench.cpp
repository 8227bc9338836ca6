// The contents replacement mapping over a master of 100,000 products from 10 sources in
// 2,000 categories, every product mapped onto one of the line items of a 50,000-item
// contents catalogue:
// - "Refresh" of the replacement tree with all three "Show" options on (every product);
// - the regeneration of replace.db and the FloodID counts from the mappings.

#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "estimate/tests/CostDbFixture.h"
#include "platform/core/MessageService.h"
#include "pricing/ReplacementMap.h"
#include "pricing/tests/ReplacementFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTreeWidget>

// Times a refresh of the replacement tree and a regeneration of the replacement data, both over
// one product master in a temporary cost database. The master is built on first use, before the
// timed loop, and then shared by both benchmarks. Each one compares its last result with the
// number of products and reports an error on a mismatch, so a run that skipped work cannot pass
// for a fast one.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kProducts = 100000;
constexpr int kCatalogue = 50000;
constexpr int kSources = 10;
// With 10 sources this makes 2,000 categories, and 100,000 products put 50 in each.
constexpr int kCategories = 200; // per source

struct LargeMaster {
    QTemporaryDir dir;
    QString dbDir;

    LargeMaster()
    {
        std::vector<orv::test::RepRow> reps;
        std::vector<orv::test::ItemRow> items;
        orv::test::generateCatalogue(kCatalogue, reps, items);
        dbDir = orv::test::makeCostDatabase(dir.path(), QStringLiteral("db.1"), QStringLiteral("Large Contents"), reps,
                                            items, {});
        std::vector<int> lineItems;
        for (const orv::test::RepRow &r : reps)
            if (r.level == 2)
                lineItems.push_back(r.unique);
        std::vector<std::pair<int, QString>> sources, makers;
        for (int s = 1; s <= kSources; ++s) {
            sources.emplace_back(s, QStringLiteral("Source %1").arg(s));
            makers.emplace_back(s, QStringLiteral("Maker %1").arg(s));
        }
        std::vector<orv::test::ReplacementProduct> products;
        products.reserve(kProducts);
        for (int i = 0; i < kProducts; ++i) {
            // Wraps round when there are more products than line items, so several products can
            // share one item. The list must not be empty, or the modulo would divide by zero.
            const int unique = lineItems[size_t(i) % lineItems.size()];
            // Dividing by kSources before taking the category keeps it independent of the source;
            // a plain i % kCategories would give each source only 20 categories. For i = 12345 the
            // source and maker are 6, the category is 1234 % 200 = 34 and the amount is 5 + 45 =
            // 50.
            products.push_back({1 + i % kSources, QStringLiteral("P%1").arg(i),
                                QStringLiteral("Category %1").arg(i / kSources % kCategories),
                                QStringLiteral("Product %1").arg(i), 1 + i % kSources, 5.0 + i % 300, true, false, true,
                                unique, 2});
        }
        orv::test::makeReplacementMaster(dbDir, sources, makers, products);
    }
};

LargeMaster &largeMaster()
{
    static LargeMaster m;
    return m;
}

void BM_RefreshReplacementTree(benchmark::State &state)
{
    LargeMaster &m = largeMaster();
    orv::ScopedMessageRecorder messages;
    TReplacementPage page(m.dbDir, [] { return 0; });
    page.CBShowMapped->setChecked(true);
    page.CBShowIgnored->setChecked(true);
    int shown = 0;
    for (auto _ : state) {
        page.RefreshClick();
        // Starts again on each pass, so the check after the loop sees the last refresh alone. The
        // count is part of the timed loop but visits only the category nodes, taking the products
        // from childCount.
        shown = 0;
        for (int s = 0; s < page.ReplaceTree->topLevelItemCount(); ++s)
            for (int c = 0; c < page.ReplaceTree->topLevelItem(s)->childCount(); ++c)
                shown += page.ReplaceTree->topLevelItem(s)->child(c)->childCount();
    }
    if (shown != kProducts)
        state.SkipWithError("the tree does not hold every product");
}
BENCHMARK(BM_RefreshReplacementTree)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RegenerateReplacement(benchmark::State &state)
{
    LargeMaster &m = largeMaster();
    TRegenerationResult result;
    for (auto _ : state)
        result = RegenerateReplacement(m.dbDir);
    if (!result.failure.isEmpty() || result.generated != kProducts)
        state.SkipWithError("the regeneration did not write every product");
}
BENCHMARK(BM_RegenerateReplacement)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
