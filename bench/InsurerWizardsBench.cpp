// The insurer report wizards: a change of page on each wizard over its sample form, and
// the batch pattern, the MBPIA request for payment and the Tarvell report each completed
// through its wizard with one change per page for each of 1,000 claims and the forms
// printed into one PDF.

#include "BenchFormClaims.h"
#include "BenchWizardPages.h"
#include "QtBenchMain.h"

#include "appcore/ClaimCommandServices.h"
#include "appcore/Edition.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"
#include "wizards/FormWizards.h"
#include "wizards/Formwizc.h"
#include "wizards/ReportWizardPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

using namespace benchforms;

const char *const kWizards[] = {"CIGNA < 10 REPORT",
                                "SHORT FORM REPORT",
                                "TRV SHORT FORM REPORT",
                                "TRV 10-DAY RESERVE REPORT",
                                "TRV MBPIA REQUEST FOR PAYMENT",
                                "TRV PAYMENT REQUEST FORM",
                                "TRV/MBPIA CLAIM PROPERTY REPORT",
                                "TRV/MBPIA 48-HOUR REPORT",
                                "NFIP PRELIMINARY REPORT",
                                "(NFIP) PRELIMINARY REPORT",
                                "TRV SHORT FORM",
                                "TRV REPORT",
                                "TRV FULL ADJUSTMENT RFP",
                                "TRV FILE JACKET",
                                "MBPIA/TRV CAT PAYMENT REQUEST"};

// One claim holding each wizard's sample form, numbered from 1 in the order above.
Claims *g_samples = nullptr;

Claims &samples()
{
    if (!g_samples) {
        g_samples = new Claims(1);
        int id = 0;
        for (const char *form : kWizards)
            g_samples->addSampleForm(g_samples->folders.front(), ++id, QLatin1String(form));
        RegisterFormWizards();
    }
    return *g_samples;
}

void BM_PageChange(benchmark::State &state)
{
    Claims &claims = samples();
    claims.claims->first();
    const int wizard = int(state.range(0));
    FormWizardTransaction = wizard + 1;
    state.SetLabel(kWizards[wizard]);
    std::unique_ptr<TFormWizard> host(TFormWizard::CreateForFormName(nullptr, QLatin1String(kWizards[wizard])));
    host->show();
    QCoreApplication::processEvents();
    const int pages = int(FindFormWizard(QLatin1String(kWizards[wizard]))->pages.size());
    int page = 0;
    for (auto _ : state) {
        // A wizard of one page is left and made again.
        page = (page + 1) % pages;
        host->GoToPage(page);
        QCoreApplication::processEvents();
    }
    host->close();
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PageChange)->DenseRange(0, int(std::size(kWizards)) - 1)->Unit(benchmark::kMillisecond);

void BM_WizardBatch(benchmark::State &state, const char *wizard)
{
    runWizardBatch(state, int(state.range(0)), QLatin1String(wizard), QStringLiteral("forms.pdf"));
}
BENCHMARK_CAPTURE(BM_WizardBatch, RequestForPayment, "TRV MBPIA REQUEST FOR PAYMENT")
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WizardBatch, TrvReport, "TRV REPORT")
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv, [] {
        delete g_samples;
        g_samples = nullptr;
    });
}
