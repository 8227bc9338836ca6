#pragma once
// The Tarvell payment request wizard ("TRV PAYMENT REQUEST FORM"): the policy, the
// examiner, the file status, withheld building depreciation and subrogation (page 1),
// and up to two payment requests, one per page (pages 2 and 3). The policy number is
// claim data that the user may override.

#include "wizards/ReportWizardPage.h"

const TReportPageTable &TrvRfpPage1Table();
const TReportPageTable &TrvRfpPage2Table();
const TReportPageTable &TrvRfpPage3Table();

using TTRV_RFPW1 = TTableReportPage<&TrvRfpPage1Table>;
using TTRV_RFPW2 = TTableReportPage<&TrvRfpPage2Table>;
using TTRV_RFPW3 = TTableReportPage<&TrvRfpPage3Table>;
