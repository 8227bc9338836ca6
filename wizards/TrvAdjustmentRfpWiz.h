#pragma once
// The Tarvell adjustment request for payment wizard, the same three pages for the full
// and the catastrophe adjustment ("TRV FULL ADJUSTMENT RFP", "TRV CAT ADJUSTMENT RFP"):
// the report number, the examiner, the policy types, withheld building depreciation,
// subrogation and the adjustment procedures (page 1), and up to two payment requests, one
// per page (pages 2 and 3). On a request page a coverage box enables its options, and
// clearing it clears them.

#include "wizards/ReportWizardPage.h"

const TReportPageTable &TrvAdjustmentRfpPage1Table();
const TReportPageTable &TrvAdjustmentRfpPage2Table();
const TReportPageTable &TrvAdjustmentRfpPage3Table();

using TFTRVRFPW1 = TTableReportPage<&TrvAdjustmentRfpPage1Table>;
using TFtrvrfpw2 = TTableReportPage<&TrvAdjustmentRfpPage2Table>;
using TFtrvrfpw3 = TTableReportPage<&TrvAdjustmentRfpPage3Table>;
