// The Loss Info page of the preference dialog over 10,000 contacts: creating the page,
// finding the six stored contacts and showing it.

#include "appcore/Edition.h"
#include "app/prefs/PrefPages.h"
#include "bench/BenchTables.h"
#include "bench/QtBenchMain.h"
#include "foundation/CurrentUser.h"
#include "foundation/UserPrefs.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kContacts = 10000;

QTemporaryDir *benchDir()
{
    static auto *dir = [] {
        auto *d = new QTemporaryDir;
        const QString root = d->filePath(QStringLiteral("root"));
        orv::bench::makeDataRoot(root);
        // Every contact is of every kind, so that each list's table holds all of them.
        orv::bench::fill(root, "MTADDS.DB", kContacts, [](orv::db::DataSet &t, int i) {
            orv::bench::set(t, "Last Name", QStringLiteral("Last%1").arg(i, 5, 10, QLatin1Char('0')));
            orv::bench::set(t, "First Name", QStringLiteral("First%1").arg(i));
            orv::bench::set(t, "Company", QStringLiteral("Company %1").arg(i, 5, 10, QLatin1Char('0')));
            orv::bench::set(t, "Branch", QStringLiteral("Branch %1").arg(i % 50));
            for (const char *flag : {"Carrier", "Agent", "Adjuster", "Contractor", "AdjCompany", "MT Bool"})
                orv::bench::set(t, flag, true);
        });
        CurrentUserName = QStringLiteral("BENCH");
        // The stored contacts lie near the end of each list's order.
        int n = kContacts - 1;
        for (const char *key : {"LN-Carrier", "LN-Agent", "LN-Adjuster", "LN-Contractor", "LN-AdjCo", "LN-Estimator"})
            WriteUserPrefString(QLatin1String(key), QString::number(n--));
        return d;
    }();
    return dir;
}

void BM_OpenLossInfoPage(benchmark::State &state)
{
    benchDir();
    QWidget owner;
    owner.resize(700, 600);
    owner.show();
    for (auto _ : state) {
        std::unique_ptr<TPrefPage> page(CreateSystemPrefPage(QStringLiteral("Loss Info"), &owner));
        page->LoadPage();
        page->show();
        QApplication::processEvents();
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLossInfoPage)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
