#pragma once
// The page makers of the preference dialog's two groups of pages.

#include "app/prefs/PrefPage.h"

// Print options, date format, diagram, G.C. O&P, header, notes, reporter, sales tax.
TPrefPage *CreateEstimatePrefPage(const QString &category, QWidget *owner);
// Billing, loss information, sign-off, tools menu, warnings, minimum wage, warehouse.
TPrefPage *CreateSystemPrefPage(const QString &category, QWidget *owner);
// The Loss Info page.
TPrefPage *CreateLossInfoPrefPage(QWidget *owner);
