#pragma once
// The Tarvell short form wizard ("TRV SHORT FORM"): the adjuster and report numbers, the
// gross amounts by coverage and what is taken off them, the loss, remarks and the
// verification of title (page 1); salvage and subrogation, how the payment is made and
// mailed, what the settlement is based on and the enclosures (page 2). The payee's name
// and address are claim data that the user may override.

#include "wizards/ReportWizardPage.h"

const TReportPageTable &TrvShortFormPage1Table();
const TReportPageTable &TrvShortFormPage2Table();

using TTRV_SFW1 = TTableReportPage<&TrvShortFormPage1Table>;
using TTRV_SFW2 = TTableReportPage<&TrvShortFormPage2Table>;
