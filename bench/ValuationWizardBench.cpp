// The valuation wizard on the demonstration valuation: opening it (the host with every
// page made and the engine reset on the demonstration year, then saved when it is hidden),
// and a page change that rebuilds the components and recalculates. On a larger valuation
// of the same claim (60 component rows, 50 additions, 50 built-ins): the components page
// rebuilt, the totals page shown, and the detailed valuation report printed to PDF.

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
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"
#include "valuationwizard/Fi2vwz4.h"
#include "valuationwizard/I2vwizc.h"
#include "valuationwizard/Ni2vwz8.h"
#include "valuationwizard/ValuationDocument.h"
#include "valuationwizard/Vreport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

// Drives the valuation wizard and its report from code, with messages recorded in place of being
// answered by a user. One fixture, made at the first bench() call, sets up a claim in a temporary
// folder and points the global tables at it. Two valuations share that claim: the small one the
// fixture adds, and a larger one that largeValuation() makes when it is first needed. Both are
// rows of the same Value.db table, so its cursor is shared state: work on the larger one moves it,
// and restoreValuation() has to bring it back afterwards.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

// The folder and the recorder are declared before the tables and so outlive them, since members
// are destroyed in reverse order.
struct BenchWizard {
    QTemporaryDir dir;
    QString root, claimDir;
    orv::ScopedMessageRecorder messages;
    std::unique_ptr<orv::db::Table> claims, values, estimates;
    // Handed out by AddDemoValuation(), so it is known only once the constructor has run that far.
    int key = 0;

    BenchWizard()
    {
        root = dir.path();
        orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root);
        WriteDemoValuationYear(root);
        claimDir = root + QStringLiteral("/KVWUSER/1.KVD/2.KVW");
        QDir().mkpath(claimDir);
        for (const char *name : {"STRUVALU.DB", "STADDON.DB", "SFLOOR.DB", "VALUE.DB", "ESTIMATE.DB", "SROOMS.DB",
                                 "LOCALPB.DB", "MTINV.DB", "AUTOINCS.DB", "STRPTTMP.DB", "RPTXXX01.DB", "STEXTRA.DB"}) {
            orv::db::Table t(claimDir, QLatin1String(name));
            MakeClaimTable(t, true);
        }
        orv::db::Table units(claimDir, QStringLiteral("V2aUnits.db"));
        // The result of the lookup is dereferenced at once, so the name must be one the template
        // tables hold. The same goes for kvwhelp.db below.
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
                // Counts down before use: Carrier gets -1, Agent -2, AdjCompany -3 and Adjuster
                // -4, each row with the flag of its own kind set.
                book.fieldByName(QStringLiteral("MTIndex"))->setAsInteger(--slot);
                book.fieldByName(QLatin1String(kind))->setAsBoolean(true);
                book.post();
            }
        }
        claims = std::make_unique<orv::db::Table>(root, QStringLiteral("CLAIMS.DB"));
        claims->open();
        claims->append();
        claims->fieldByName(QStringLiteral("ClaimId"))->setAsInteger(1);
        // Claimdir and ClaimSubdir joined to the root must give claimDir, the folder where the
        // tables were made.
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
        // Opened after the valuation was added, so findKey() meets its row. largeValuation() adds
        // a row while this table is already open and therefore has to refresh it first.
        values = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("Value.db"));
        values->open();
        values->findKey({key});
        ValueTable = values.get();
        RegisterValuationWizard();
    }
    ~BenchWizard()
    {
        // Cleared before the members are destroyed, so that the globals are not left pointing at
        // freed tables.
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
    // Nothing here empties the recorder between benchmarks, so a message from the fixture or from
    // an earlier benchmark also fails the later ones that check.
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
        // Hiding and freeing the host stay out of the time, yet belong in each pass so that the
        // next one opens a new host.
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
    // The loop measures leaving page 2, so the host has to stand there before the first pass.
    host->GoToPage(2);
    double area = 1850;
    for (auto _ : state) {
        state.PauseTiming();
        // Alternates 1900 and 1850, so that each pass recalculates with an area unlike that of the
        // pass before.
        area = area == 1850 ? 1900 : 1850;
        b.values->fieldByName(QStringLiteral("Building Area"))->setAsFloat(area);
        // Stands in for the user picking another building type. ValueTable is this same table, so
        // the wizard sees both changes.
        b.values->fieldByName(QStringLiteral("NewCategoryTypeClass"))->setAsBoolean(true);
        state.ResumeTiming();
        host->GoToPage(3);
        state.PauseTiming();
        // The way back is not timed; it puts the host where the next pass starts.
        host->GoToPage(2);
        state.ResumeTiming();
    }
    // Hidden before the check, so that messages raised on closing are counted too.
    host->hide();
    checkQuiet(state, b);
}
BENCHMARK(BM_PageChangeRebuildsAndRecalculates)->Unit(benchmark::kMillisecond);

// The larger valuation, made once: its key. ValueTable stays on it while a benchmark runs.
int largeValuation(BenchWizard &b)
{
    // 0 means not made yet. Later calls skip the building and just move the cursor.
    static int key = 0;
    if (key == 0) {
        key = AddDemoValuation(b.root, b.claimDir, 1);
        b.values->refresh();
        b.values->findKey({key});
        VCostEngineUse engine;
        engine->Reset();
        engine->SetDatabaseName(b.claimDir);
        engine->SetDatabasekey(key);
        {
            orv::db::Table addons(b.claimDir, QStringLiteral("STADDON.DB"));
            addons.open();
            // Tops each kind up to 50. The engine's count is read once, as the start of i: if a
            // kind had 3 rows, 47 would be added, numbered 3 to 49, with unit costs from 103 to
            // 149.
            for (int kind : {1, 2})
                for (int i = engine->GetAddonBuiltinCount(kind); i < 50; ++i) {
                    addons.append();
                    addons.fieldByName(QStringLiteral("DBKey"))->setAsInteger(key);
                    addons.fieldByName(QStringLiteral("AddonBuiltinType"))->setAsInteger(kind);
                    // These rows have -1 for a group and no ItemIndex; they bring their own
                    // UnitCost.
                    addons.fieldByName(QStringLiteral("GroupIndex"))->setAsInteger(-1);
                    addons.fieldByName(QStringLiteral("Description"))
                        ->setAsString(QStringLiteral("Custom item %1 with a description of some length").arg(i));
                    addons.fieldByName(QStringLiteral("Quantity"))->setAsFloat(1);
                    addons.fieldByName(QStringLiteral("UnitCost"))->setAsFloat(100 + i);
                    addons.post();
                }
        }
        // The rows above went straight into STADDON.DB, not through the engine, so it is reset and
        // pointed at the valuation again before it goes on.
        engine->Reset();
        engine->SetDatabaseName(b.claimDir);
        engine->SetDatabasekey(key);
        // The engine's own count ends the loop, so AddComponent() has to raise it. The description
        // is one, two or three sentences long in turn (i = 0, 1, 2, then one again), which varies
        // the text the rows must hold.
        for (int i = 0; engine->GetComponentRowCount() < 60; ++i)
            engine->AddComponent(QStringLiteral("Custom component %1").arg(i),
                                 QStringLiteral("An assembly described over a line or two of text. ").repeated(1 + i % 3),
                                 250 + i);
        engine->UpdateAll();
    }
    // Done on each call, as restoreValuation() may have moved the cursor since the valuation was
    // made.
    b.values->findKey({key});
    return key;
}

// Puts the demonstration valuation back as the current row.
void restoreValuation(BenchWizard &b)
{
    // BM_PageChangeRebuildsAndRecalculates writes to the current row without looking it up, so a
    // cursor left on the larger valuation would change the wrong one.
    b.values->findKey({b.key});
}

// Leaves the wizard of the larger valuation.
void leaveLarge(benchmark::State &state, BenchWizard &b, std::unique_ptr<TWizardControllerForm> &host)
{
    // Hiding saves the valuation, so it comes while the cursor is still on the larger one. The
    // messages are checked last, to include those from closing.
    host->hide();
    host.reset();
    restoreValuation(b);
    checkQuiet(state, b);
}

// The wizard on the larger valuation, showing the page of `kind`.
template <typename Page> Page *showLargePage(BenchWizard &b, std::unique_ptr<TWizardControllerForm> &host, ValuationPage kind)
{
    // The argument is evaluated before the call, so ValueTable is already on the larger valuation
    // when the host is made.
    host.reset(TWizardControllerForm::CreateForValuation(nullptr, largeValuation(b), b.claimDir));
    host->resize(900, 650);
    host->show();
    const std::vector<ValuationPage> sequence = ValuationPageSequence(true);
    // The page number is looked up by kind, so it follows the sequence if pages are moved. A kind
    // that is not in it leaves the host on the page it opened with.
    for (size_t i = 0; i < sequence.size(); ++i)
        if (sequence[i] == kind)
            host->GoToPage(int(i));
    // Null when the page shown is of another type, so callers test the result before they use it.
    return qobject_cast<Page *>(host->ShownPage());
}

// The components page of 60 rows made afresh, as after a click or a resize.
void BM_ComponentsPageRebuild(benchmark::State &state)
{
    BenchWizard &b = bench();
    std::unique_ptr<TWizardControllerForm> host;
    auto *page = showLargePage<TFI2VWizForm4>(b, host, ValuationPage::Components);
    if (!page || page->RowCount() < 60) {
        state.SkipWithError("the components page did not show 60 rows");
        return;
    }
    for (auto _ : state) {
        page->FreeRows();
        page->BuildRows();
        page->LayoutRows();
        benchmark::DoNotOptimize(page->RowCount());
    }
    leaveLarge(state, b, host);
}
BENCHMARK(BM_ComponentsPageRebuild)->Unit(benchmark::kMillisecond);

// The totals page shown with 50 additions and 50 built-ins: recalculated and laid out.
void BM_TotalsPageShow(benchmark::State &state)
{
    BenchWizard &b = bench();
    std::unique_ptr<TWizardControllerForm> host;
    auto *page = showLargePage<TNI2VWizForm8>(b, host, ValuationPage::Totals);
    // largeValuation() fills both kinds up to 50, so another number here means the page would be
    // timed on different work.
    if (!page || page->Additions.left.size() != 50 || page->Builtins.left.size() != 50) {
        state.SkipWithError("the totals page did not show 50 additions and 50 built-ins");
        return;
    }
    for (auto _ : state) {
        // Called directly, so that the time holds the page's own work and no page change.
        page->Rebuild();
        benchmark::DoNotOptimize(page->Additions.left.size());
    }
    leaveLarge(state, b, host);
}
BENCHMARK(BM_TotalsPageShow)->Unit(benchmark::kMillisecond);

// The detailed report of 60 component rows, 50 additions and 50 built-ins printed to PDF.
void BM_DetailedReportToPdf(benchmark::State &state)
{
    BenchWizard &b = bench();
    // Called for its effect and not for the key: it makes the valuation if needed and leaves
    // ValueTable on it for the report.
    largeValuation(b);
    const QString file = b.root + QStringLiteral("/valuation.pdf");
    TValuationReportForm report(nullptr);
    report.RB_Detailed->setChecked(true);
    report.InsuranceValuesCheckBox->setChecked(true);
    // Supplies the PDF file as the print setup, so that no dialog waits for an answer during the
    // run.
    report.ReportSystem1->setupDialog = TDBReportSystem::pdfFileSetup(file);
    for (auto _ : state) {
        report.OKBtnClick();
        benchmark::DoNotOptimize(QFileInfo(file).size());
    }
    // QFileInfo gives a size of 0 for a file that does not exist as well, so this covers both a
    // missing and an empty PDF.
    if (QFileInfo(file).size() == 0)
        state.SkipWithError("no PDF was written");
    // There is no host to close here, so the cursor is put back directly and not through
    // leaveLarge().
    restoreValuation(b);
    checkQuiet(state, b);
}
BENCHMARK(BM_DetailedReportToPdf)->Unit(benchmark::kMillisecond);

} // namespace

// The wizard's host and pages are widgets, which Qt allows only under a QApplication.
int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
