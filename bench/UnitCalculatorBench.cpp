// The unit calculator in area mode on a claim whose Roofs.db holds 10,000 component rows
// (200 areas of 50 components) and whose roofs.ini lists every one of them: the
// calculator made for one area, shown (its components listed and totalled) and freed
// (roofs.ini written back).

#include "QtBenchMain.h"

#include "calculators/Mtcalc.h"
#include "foundation/HigherServices.h"
#include "foundation/Schemas.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include "BenchTables.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "appcore/Edition.h"

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kAreas = 200;
constexpr int kComponents = 50; // per area: the main area, 9 offsets with 4 windows or doors each

void makeTable(const QString &folder, const char *name)
{
    orv::db::createTable(folder, QLatin1String(name),
                         currentLayout(SchemaGroup::Claim, *findSchema(SchemaGroup::Claim, QLatin1String(name))));
}

void BM_UnitCalculatorAreaMode(benchmark::State &state)
{
    orv::setMessageService(std::make_unique<orv::RecordingMessageService>());
    QTemporaryDir dir;
    const QString claim = dir.path();
    makeTable(claim, "Areas.db");
    makeTable(claim, "Roofs.db");
    orv::bench::fill(claim, "Areas.db", kAreas, [](orv::db::Table &t, int i) {
        orv::bench::set(t, "UniqueTransaction", i + 1);
        orv::bench::set(t, "Description", QStringLiteral("Room %1").arg(i + 1));
    });
    QByteArray ini;
    orv::bench::fill(claim, "Roofs.db", kAreas * kComponents, [&ini](orv::db::Table &t, int i) {
        const int n = i % kComponents;
        const int sequence = i + 1;
        orv::bench::set(t, "Sequence", sequence);
        orv::bench::set(t, "Area", i / kComponents + 1);
        orv::bench::set(t, "OrderID", n + 1);
        // Position 1 is the main area; offsets at 2, 7, 12, ... each followed by 4 openings.
        const bool offset = n > 0 && (n - 1) % 5 == 0;
        orv::bench::set(t, "ParentID", n == 0 ? 0 : offset ? 1 : n - (n - 1) % 5 + 1);
        orv::bench::set(t, "SectionType", n == 0 ? 100 : offset ? 101 : (n % 2 ? 103 : 104));
        orv::bench::set(t, "Description", QStringLiteral("Component %1").arg(n));
        for (const char *m : {"M1", "M2", "M3"})
            orv::bench::set(t, m, 3.0 + n % 7);
        orv::bench::set(t, "IsVaulted", false);
        ini += QByteArray::number(sequence) + (sequence % 3 ? "=0\n" : "=1\n");
    });
    QFile file(QDir(claim).filePath(QStringLiteral("roofs.ini")));
    if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size()) {
        state.SkipWithError("roofs.ini cannot be written");
        return;
    }
    file.close();

    orv::db::Table areas(claim, QStringLiteral("Areas.db"));
    areas.open();
    areas.findKey({kAreas / 2});
    AreaTable = &areas;
    for (auto _ : state) {
        TForm_MTCalc calc(nullptr, 3);
        calc.show();
        benchmark::DoNotOptimize(calc.L_TotalValue->text());
        if (calc.Items().isEmpty())
            state.SkipWithError("no components listed");
    }
    AreaTable = nullptr;
}
BENCHMARK(BM_UnitCalculatorAreaMode)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
