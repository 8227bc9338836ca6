// The flood final report wizard over its sample form (about 180 answers): a change of
// page to each of its four pages, the recapitulation's totals when a cell is left, and the
// batch: the wizard opened for each of 1,000 claims, one answer changed on each page,
// finished, and the forms printed into one PDF through the report system.

#include "BenchFormClaims.h"
#include "BenchWizardPages.h"
#include "QtBenchMain.h"

#include "appcore/ClaimCommandServices.h"
#include "appcore/Edition.h"
#include "wizards/FormWizards.h"
#include "wizards/Finalw3.h"
#include "wizards/Formwizc.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

using namespace benchforms;

const QString kForm = QStringLiteral("NFIP FINAL REPORT");

// The address book's mortgagees, which page 2 lists.
void addMortgagees(const QString &root)
{
    Table contacts(root, QStringLiteral("MTADDS.DB"));
    MakeRootTable(contacts, true);
    contacts.open();
    for (int i = 1; i <= 200; ++i) {
        contacts.append();
        contacts.fieldByName(QStringLiteral("ContactID"))->setValue(i);
        contacts.fieldByName(QStringLiteral("Company"))->setValue(QStringLiteral("Lender %1").arg(i, 3, 10, QLatin1Char('0')));
        contacts.fieldByName(QStringLiteral("Mortgagee"))->setValue(i % 2 == 0);
        contacts.fieldByName(QStringLiteral("Carrier"))->setValue(i % 2 == 1);
        contacts.post();
    }
}

Claims *g_one = nullptr;

Claims &oneClaim()
{
    if (!g_one) {
        g_one = new Claims(1);
        addMortgagees(g_one->dir.path());
        g_one->addSampleForm(g_one->folders.front(), 1, kForm);
        RegisterFormWizards();
    }
    g_one->claims->first();
    FormWizardTransaction = 1;
    return *g_one;
}

// Each iteration changes to the page of the argument from the page before it.
void BM_FinalPageChange(benchmark::State &state)
{
    oneClaim();
    const int page = int(state.range(0));
    std::unique_ptr<TFormWizard> host(TFormWizard::CreateForFormName(nullptr, kForm));
    host->show();
    QCoreApplication::processEvents();
    const int from = (page + 3) % 4;
    for (auto _ : state) {
        state.PauseTiming();
        host->GoToPage(from);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        host->GoToPage(page);
        QCoreApplication::processEvents();
    }
    state.SetLabel(qPrintable(QStringLiteral("to page %1").arg(page + 1)));
    host->close();
}
BENCHMARK(BM_FinalPageChange)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Leaving a cell of the recapitulation: the amount rewritten and every total recomputed.
void BM_LeaveRecapitulationCell(benchmark::State &state)
{
    oneClaim();
    TFinal_Wiz3 page(nullptr, true);
    QLineEdit *cell = page.Cell(0, TFinal_Wiz3::BuildingMain);
    int amount = 0;
    for (auto _ : state) {
        cell->setText(QString::number(1000 + (++amount % 100)));
        Q_EMIT cell->editingFinished();
    }
    benchmark::DoNotOptimize(page.TotalLossTotal->text());
}
BENCHMARK(BM_LeaveRecapitulationCell)->Unit(benchmark::kMicrosecond);

// One claim's run through the wizard, step by step: the wizard shown (its button bar and
// page 1) and closed, and each Next with its change (the last one is Finish).
void BM_FinalReportSteps(benchmark::State &state)
{
    oneClaim();
    double show = 0, next[4] = {0, 0, 0, 0};
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        std::unique_ptr<TFormWizard> host(TFormWizard::CreateForFormName(nullptr, kForm));
        host->show();
        show += double(t.nsecsElapsed()) / 1e6;
        int k = 0;
        while (!host->Finished) {
            t.restart();
            changeOnePage(*host, n);
            host->NextBtn->click();
            next[k++] += double(t.nsecsElapsed()) / 1e6;
        }
        t.restart();
        host.reset();
        show += double(t.nsecsElapsed()) / 1e6;
        ++n;
    }
    state.counters["show and close"] = show / n;
    for (int k = 0; k < 4; ++k)
        state.counters["next " + std::to_string(k + 1)] = next[k] / n;
}
BENCHMARK(BM_FinalReportSteps)->Unit(benchmark::kMillisecond);

void BM_FinalReportBatch(benchmark::State &state)
{
    runWizardBatch(state, int(state.range(0)), kForm, QStringLiteral("finals.pdf"),
                   [](Claims &claims) { addMortgagees(claims.dir.path()); });
}
BENCHMARK(BM_FinalReportBatch)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv, [] {
        delete g_one;
        g_one = nullptr;
    });
}
