#pragma once
// What the report wizard benchmarks share: one change of an answer on the page shown, and
// the batch of claims each completed through a wizard and printed into one PDF.

#include "BenchFormClaims.h"

#include "appcore/ClaimCommandServices.h"
#include "wizards/FormWizards.h"
#include "wizards/Formwizc.h"
#include "wizards/ReportWizardPage.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <functional>

namespace benchforms {

// One change on the page shown: an amount left in its first money edit, or a text typed
// into its first edit, whichever comes first in the page's table.
inline void changeOnePage(TFormWizard &host, int claim)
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

// For each of `count` claims holding the library form `form` (as form 1): the form's
// wizard opened, one answer changed on each page, finished; then every claim's form
// printed into one PDF. `prepare` readies the data root before the claims are used.
inline void runWizardBatch(benchmark::State &state, int count, const QString &form, const QString &pdfName,
                           const std::function<void(Claims &)> &prepare = {})
{
    Claims claims(count);
    if (prepare)
        prepare(claims);
    for (const QString &folder : claims.folders)
        claims.addSampleForm(folder, 1, form);
    RegisterFormWizards();
    FormWizardTransaction = 1;
    const QString pdf = claims.dir.filePath(pdfName);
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
    state.counters["ms per claim"] = 1000 * (wizards + printing) / count;
    state.counters["claims"] = count;
    state.counters["pdf bytes"] = double(QFileInfo(pdf).size());
}

} // namespace benchforms
