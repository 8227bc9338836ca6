#pragma once
// Registers the forms wizard with the form document view and the rows of the wizard
// table that this folder's wizards fill.

void RegisterFormWizards();
