/*
 * Registers one wizard row that ties four form names to the same four pages, whose order in the
 * list is the page order.
 */
#include "wizards/FinalWizards.h"

#include "wizards/Finalw1.h"
#include "wizards/Finalw2.h"
#include "wizards/Finalw3.h"
#include "wizards/Finalw4.h"
#include "wizards/Formwizc.h"

namespace {

// The lambda captures nothing, so the row can keep it after this returns.
template<typename Page>
TWizardPageFactory page()
{
    return [](QWidget *owner, bool live) -> TAbsWizAppForm * { return new Page(owner, live); };
}

} // namespace

void RegisterFinalReportWizards()
{
    TFormWizardRow row;
    row.names = {QStringLiteral("NFIP FINAL REPORT"), QStringLiteral("(NFIP) FINAL REPORT"),
                 QStringLiteral("WNC FINAL REPORT"), QStringLiteral("NFIP MTG FINAL REPORT")};
    row.pages = {page<TFinal_Wiz1>(), page<TFinal_Wiz2>(), page<TFinal_Wiz3>(), page<TFinal_Wiz4>()};
    RegisterFormWizard(row);
}
