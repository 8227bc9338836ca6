/*
 * Registers five set-up wizards by form name, each as an ordered list of page factories, and
 * connects the claim view to them. Registration creates no page: a factory makes one when it is
 * called with an owner and the live flag. The service set at the end creates a wizard from a form
 * name and shows it modally.
 */
#include "wizards/SetupWizards.h"

#include "appcore/DocumentForms.h"
#include "controls/ModalRunner.h"
#include "wizards/ConWiz.h"
#include "wizards/FloodWiz2.h"
#include "wizards/FloodWiz3.h"
#include "wizards/Floodw1b.h"
#include "wizards/Formwizc.h"

#include <memory>

namespace {

// Binds the mode by value at registration, so one page class can serve several wizards:
// TFlood_Wiz3 is listed with modes 1, 2 and 3.
template <typename Page>
TWizardPageFactory modePage(int mode)
{
    return [mode](QWidget *owner, bool live) -> TAbsWizAppForm * { return new Page(owner, mode, live); };
}

TFormWizardRow setupRow(const QString &name, const QString &caption, std::vector<TWizardPageFactory> pages)
{
    TFormWizardRow row;
    row.names = {name};
    row.caption = caption;
    row.pages = std::move(pages);
    row.setupKeyword = true;
    row.page0CaptionEmphasis = true;
    return row;
}

} // namespace

void RegisterSetupWizards()
{
    const QString claimCaption = QStringLiteral("Claim Setup Wizard");
    const TWizardPageFactory claimPage = [](QWidget *owner, bool live) -> TAbsWizAppForm * {
        return new TForm_Floodw1b(owner, live);
    };
    RegisterFormWizard(setupRow(QStringLiteral("FLOOD EST"), claimCaption,
                                {claimPage,
                                 [](QWidget *owner, bool live) -> TAbsWizAppForm * { return new TFlood_Wiz2(owner, live); },
                                 modePage<TFlood_Wiz3>(1), modePage<TFlood_Wiz4>(1)}));
    RegisterFormWizard(setupRow(QStringLiteral("HO EST"), claimCaption,
                                {claimPage, modePage<TFlood_Wiz5>(2), modePage<TFlood_Wiz3>(2), modePage<TFlood_Wiz4>(2)}));
    RegisterFormWizard(setupRow(QStringLiteral("BUS EST"), claimCaption,
                                {claimPage, modePage<TFlood_Wiz5>(3), modePage<TFlood_Wiz3>(3), modePage<TFlood_Wiz4>(3)}));
    const QString jobCaption = QStringLiteral("New Job Set-up Wizard");
    // Both job wizards use the same three page classes and differ in name and mode.
    for (const auto &[name, mode] : {std::pair{QStringLiteral("INS JOB"), 1}, std::pair{QStringLiteral("GEN JOB"), 2}})
        RegisterFormWizard(setupRow(name, jobCaption,
                                    {modePage<TForm_ConWiz1>(mode), modePage<TForm_ConWiz2>(mode),
                                     modePage<TForm_ConWiz3>(mode)}));

    // The current services are fetched, one member is replaced and the whole set is stored again,
    // so services registered earlier are kept.
    ClaimViewServices services = GetClaimViewServices();
    services.runFormsWizard = [](QWidget *owner, const QString &kind) {
        // Owned here, so the wizard is deleted once the modal run returns.
        std::unique_ptr<TFormWizard> wizard(TFormWizard::CreateForFormName(owner, kind));
        orv::controls::ShowModal(*wizard);
    };
    SetClaimViewServices(services);
}
