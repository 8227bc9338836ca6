#pragma once
// Hands the estimate settings screens to the windows that open them: the cover page as the
// claim view's "TECoverForm" and the coverage worksheet as the loss information page's
// "Cover.". The program does it once at start.
class QWidget;

void RegisterEstimateSettingsScreens();

// The main window's "Depreciation Tables...": the user picks a cost database (Cancel
// stops), the loaded item tree is let go and the database's table library is edited.
void EditDepreciationTables(QWidget *owner);
