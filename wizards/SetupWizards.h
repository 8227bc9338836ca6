#pragma once
// Registers the set-up wizards in the forms wizard's table ("FLOOD EST", "HO EST",
// "BUS EST": the "Claim Setup Wizard"; "INS JOB", "GEN JOB": the "New Job Set-up
// Wizard") and the forms wizard as the claim view's runFormsWizard, which the new-claim
// command runs and which leaves NewClaimWizardResult set by the last page.

void RegisterSetupWizards();
