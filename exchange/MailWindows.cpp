/*
 * Ties window names to small functions that open the mail screens, and gives the preference dialog
 * a function that makes its account page. The registered functions run their screen and return a
 * default result, so callers learn nothing from it.
 */
#include "exchange/MailWindows.h"

#include "appcore/PreferenceServices.h"
#include "exchange/ExchangeWindows.h"
#include "exchange/Mtemail.h"
#include "exchange/Mtemails.h"
#include "exchange/Mtread.h"

void RegisterMailWindows()
{
    RegisterExchangeWindow(QStringLiteral("TForm_MTEmailS"), [](QWidget *owner) {
        ShowEmailSetup(owner);
        return TExchangeWindowResult{};
    });
    RegisterExchangeWindow(QStringLiteral("TForm_MTEmail"), [](QWidget *owner) {
        ShowEmailComposer(owner);
        return TExchangeWindowResult{};
    });
    RegisterExchangeWindow(QStringLiteral("TForm_MTRead"), [](QWidget *owner) {
        ShowReceiveEmail(owner);
        return TExchangeWindowResult{};
    });
    // This is a single slot, so registering again replaces the function.
    PreferenceServicesRegistry().emailSettingsPage = [](QWidget *owner, int account) -> QWidget * {
        auto *form = TForm_MTEmailS::CreateForAccount(owner, account);
        EmailSetupFromPrefs = true; // docked: stores when freed
        return form;
    };
}
