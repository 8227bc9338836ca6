/*
 * Adds the rows of a three-page and a two-page wizard, calls the other registration functions,
 * then installs the runner that shows a wizard modally by its form description.
 */
#include "wizards/FormWizards.h"

#include "controls/ModalRunner.h"
#include "forms/Formfrm1.h"
#include "wizards/FinalWizards.h"
#include "wizards/Formwizc.h"
#include "wizards/InsurerWizards.h"
#include "wizards/MobileWiz.h"
#include "wizards/PILRWiz.h"
#include "wizards/PrelimWiz.h"
#include "wizards/SetupWizards.h"

#include <memory>

namespace {

// Wraps a page class in a factory, so listing it in a row constructs nothing; the wizard makes the
// page when it needs it.
template<typename Page>
TWizardPageFactory page()
{
    return [](QWidget *owner, bool live) -> TAbsWizAppForm * { return new Page(owner, live); };
}

} // namespace

void RegisterFormWizards()
{
    TFormWizardRow pilr;
    pilr.names = {QStringLiteral("P.I.L.R."), QStringLiteral("P.I.L.R. REPORT")};
    pilr.pages = {page<TPILR_Wiz1>(), page<TPILR_Wiz2>(), page<TPILR_Wiz3>()};
    RegisterFormWizard(pilr);

    TFormWizardRow mobile;
    mobile.names = {QStringLiteral("MOBILE HOME WORK SHEET"), QStringLiteral("NFIP MOBILE HOME WORKSHEET")};
    mobile.pages = {page<TMobile_Wiz1>(), page<TMobile_Wiz2>()};
    RegisterFormWizard(mobile);

    RegisterSetupWizards();
    RegisterInsurerReportWizards();
    RegisterPrelimReportWizards();
    RegisterFinalReportWizards();

    // The result is true only when the wizard was finished on its last page. The pointer keeps the
    // wizard alive until Finished has been read.
    SetFormWizardRunner([](QWidget *owner, const QString &description) {
        std::unique_ptr<TFormWizard> wizard(TFormWizard::CreateForFormName(owner, description));
        orv::controls::ShowModal(*wizard);
        return wizard->Finished;
    });
}
