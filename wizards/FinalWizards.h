#pragma once
// Adds the flood final report wizard to the wizard table, under each of the four final
// report forms: the alterations (page 1), the prior losses, mortgagees and other
// insurance (page 2), the claim recapitulation (page 3) and the closing page (page 4).

void RegisterFinalReportWizards();
