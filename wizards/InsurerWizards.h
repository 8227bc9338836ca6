#pragma once
// Adds the insurer report wizards to the wizard table: the CIGNA property report, the
// short form reports, and the Tarvell and MBPIA reserve notice, payment request, claim
// property and 48-hour report wizards, and the Tarvell short form, report, file jacket,
// adjustment request for payment and MBPIA catastrophe payment request wizards.

void RegisterInsurerReportWizards();
