#pragma once
// What the preference dialog needs of the subsystems above it: the e-mail settings page
// that it docks for account 1, the custom header template editor behind the Header page,
// and the main window's Tools menu, rebuilt when the tool programs change. The e-mail page
// and the header editor are set when the program starts, the Tools menu while the main
// window is up.

#include <functional>

class QWidget;

// True while the e-mail settings page was opened from the preference dialog.
extern bool EmailSetupFromPrefs;

struct PreferenceServices {
    // The e-mail settings page of `account`, owned by `owner`; freeing it saves it.
    std::function<QWidget *(QWidget *owner, int account)> emailSettingsPage;
    // The custom header template editor in `mode`, shown modally and freed.
    std::function<void(QWidget *owner, int mode)> customHeaderEditor;
    // Rebuilds the main window's Tools menu from the user's tool preferences.
    std::function<void()> toolsMenuChanged;
};

// The registry; providers set their own member.
PreferenceServices &PreferenceServicesRegistry();
