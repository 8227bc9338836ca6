/*
 * Ties two page identifiers to factories, so that a page is built with its host form when its
 * factory is called.
 */
#include "valuationwizard/AddonBuiltinPages.h"

#include "valuationwizard/Fi2vwz6.h"
#include "valuationwizard/Fi2vwz7.h"
#include "valuationwizard/I2vwizc.h"

void RegisterAddonBuiltinPages()
{
    RegisterValuationPage(ValuationPage::Additions, [](TWizardControllerForm *host) { return new TFI2vWizForm6(host); });
    RegisterValuationPage(ValuationPage::BuiltIns, [](TWizardControllerForm *host) { return new TFI2vWizForm7(host); });
}
