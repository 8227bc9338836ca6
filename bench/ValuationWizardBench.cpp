// The valuation wizard on the demonstration valuation: opening it (the host with every
// page made and the engine reset on the demonstration year, then saved when it is hidden),
// and a page change that rebuilds the components and recalculates.

#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/DataRoot.h"
#include "foundation/Schemas.h"
#include "foundation/TemplateTables.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "valuation/DemoValuation.h"
#include "valuation/TemplateRooms.h"
#include "valuation/VCost1.h"
#include "valuation/screens/I2vwizc.h"
#include "valuation/screens/ValuationDocument.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

struct BenchWizard {
    QTemporaryDir dir;
    QString root, claimDir;
    orv::ScopedMessageRecorder messages;
    std::unique_ptr<orv::db::Table> claims, values, estimates;
    int key = 0;

    BenchWizard()
    {
        root = dir.path();
        orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root);
        WriteDemoValuationYear(root);
        claimDir = root + QStringLiteral("/KVWUSER/1.KVD/2.KVW");
        QDir().mkpath(claimDir);
        for (const char *name : {"STRUVALU.DB", "STADDON.DB", "SFLOOR.DB", "VALUE.DB", "ESTIMATE.DB", "SROOMS.DB",
                                 "LOCALPB.DB", "MTINV.DB", "AUTOINCS.DB"}) {
            orv::db::Table t(claimDir, QLatin1String(name));
            MakeClaimTable(t, true);
        }
        orv::db::Table units(claimDir, QStringLiteral("V2aUnits.db"));
        units.createTable(templateLayout(*findTemplateTable(TemplatePlace::Empty, QStringLiteral("V2aUnits.db"))));
        WriteDefaultValuationRooms(claimDir);
        for (const char *name : {"CLAIMS.DB", "MTADDS.DB", "CONTROL.DB"}) {
            orv::db::Table t(root, QLatin1String(name));
            MakeRootTable(t, true);
        }
        QDir().mkpath(root + QStringLiteral("/Help"));
        orv::db::Table help(root + QStringLiteral("/Help"), QStringLiteral("kvwhelp.db"));
        help.createTable(templateLayout(*findTemplateTable(TemplatePlace::Help, QStringLiteral("kvwhelp.db"))));
        {
            orv::db::Table book(claimDir, QStringLiteral("LOCALPB.DB"));
            book.open();
            int slot = 0;
            for (const char *kind : {"Carrier", "Agent", "AdjCompany", "Adjuster"}) {
                book.append();
                book.fieldByName(QStringLiteral("MTIndex"))->setAsInteger(--slot);
                book.fieldByName(QLatin1String(kind))->setAsBoolean(true);
                book.post();
            }
        }
        claims = std::make_unique<orv::db::Table>(root, QStringLiteral("CLAIMS.DB"));
        claims->open();
        claims->append();
        claims->fieldByName(QStringLiteral("ClaimId"))->setAsInteger(1);
        claims->fieldByName(QStringLiteral("Claimdir"))->setAsString(QStringLiteral("KVWUSER/1.KVD"));
        claims->fieldByName(QStringLiteral("ClaimSubdir"))->setAsString(QStringLiteral("2.KVW"));
        claims->post();
        FolderTable = claims.get();
        estimates = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("Estimate.db"));
        estimates->open();
        estimates->append();
        estimates->fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(1);
        estimates->post();
        EstimateTable = estimates.get();
        key = AddDemoValuation(root, claimDir, 1);
        values = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("Value.db"));
        values->open();
        values->findKey({key});
        ValueTable = values.get();
        RegisterValuationWizard();
    }
    ~BenchWizard()
    {
        FolderTable = nullptr;
        ValueTable = nullptr;
        EstimateTable = nullptr;
    }
};

BenchWizard &bench()
{
    static BenchWizard b;
    return b;
}

void checkQuiet(benchmark::State &state, BenchWizard &b)
{
    if (!b.messages->texts().isEmpty())
        state.SkipWithError(b.messages->texts().join(QLatin1Char('|')).toStdString().c_str());
}

// The valuation opened as the claim view opens it, and left again.
void BM_OpenValuation(benchmark::State &state)
{
    BenchWizard &b = bench();
    for (auto _ : state) {
        std::unique_ptr<TWizardControllerForm> host(TWizardControllerForm::CreateForValuation(nullptr, b.key, b.claimDir));
        host->SetCancelVisible(false);
        host->SetHideDoneIfDisabled(true);
        host->resize(900, 650);
        host->show();
        benchmark::DoNotOptimize(host->Pages.size());
        state.PauseTiming();
        host->hide();
        host.reset();
        state.ResumeTiming();
    }
    checkQuiet(state, b);
}
BENCHMARK(BM_OpenValuation)->Unit(benchmark::kMillisecond);

// Leaving the building information page after the building type changed and the area was
// changed: the components are rebuilt and the valuation recalculated.
void BM_PageChangeRebuildsAndRecalculates(benchmark::State &state)
{
    BenchWizard &b = bench();
    std::unique_ptr<TWizardControllerForm> host(TWizardControllerForm::CreateForValuation(nullptr, b.key, b.claimDir));
    host->resize(900, 650);
    host->show();
    host->GoToPage(2);
    double area = 1850;
    for (auto _ : state) {
        state.PauseTiming();
        area = area == 1850 ? 1900 : 1850;
        b.values->fieldByName(QStringLiteral("Building Area"))->setAsFloat(area);
        b.values->fieldByName(QStringLiteral("NewCategoryTypeClass"))->setAsBoolean(true);
        state.ResumeTiming();
        host->GoToPage(3);
        state.PauseTiming();
        host->GoToPage(2);
        state.ResumeTiming();
    }
    host->hide();
    checkQuiet(state, b);
}
BENCHMARK(BM_PageChangeRebuildsAndRecalculates)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
