// The insurer report wizards: a change of page on each wizard over its sample form, and
// the batch pattern, the MBPIA request for payment and the Tarvell report each completed
// through its wizard with one change per page for each of 1,000 claims and the forms
// printed into one PDF.

#include "BenchFormClaims.h"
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

// One change on the page shown: a text typed into its first edit or memo, or an amount
// left in its first money edit.
void changeOnePage(TFormWizard &host, int claim)
{
    auto *page = qobject_cast<TReportWizardPage *>(host.ShownPage());
    for (const TAnswerControl &c : page->PageTable().controls) {
        QWidget *w = page->Control(c.objectName);
        if (c.kind == TAnswerKind::StrictMoney) {
            auto *edit = qobject_cast<QLineEdit *>(w);
            edit->setText(QString::number(100 + claim));
            Q_EMIT edit->editingFinished();
            return;
        }
        if (c.kind == TAnswerKind::Edit) {
            qobject_cast<QLineEdit *>(w)->setText(QStringLiteral("Claim %1").arg(claim));
            return;
        }
    }
}

void BM_WizardBatch(benchmark::State &state, const char *wizard)
{
    const int count = int(state.range(0));
    const QString form = QLatin1String(wizard);
    Claims claims(count);
    for (const QString &folder : claims.folders)
        claims.addSampleForm(folder, 1, form);
    RegisterFormWizards();
    FormWizardTransaction = 1;
    const QString pdf = claims.dir.filePath(QStringLiteral("forms.pdf"));
    double wizards = 0, printing = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        int claim = 0;
        for (claims.claims->first(); !claims.claims->eof(); claims.claims->next()) {
            std::unique_ptr<TFormWizard> host(TFormWizard::CreateForFormName(nullptr, form));
            host->show();
            while (!host->Finished) {
                changeOnePage(*host, claim);
                host->NextBtn->click();
            }
            ++claim;
        }
        wizards += double(timer.restart()) / 1000;
        claims.printEachClaimsForm(1, pdf);
        printing += double(timer.elapsed()) / 1000;
    }
    state.counters["wizards s"] = wizards;
    state.counters["print s"] = printing;
    state.counters["claims"] = count;
    state.counters["pdf bytes"] = double(QFileInfo(pdf).size());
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
