#pragma once
// The MBPIA 48-hour report wizard ("TRV/MBPIA 48-HOUR REPORT", "TRV/MBPIA 48-HOUR RPT RSV
// STAT"): the report kind, the examiner, the reserves, the coverage and the first findings
// (page 1), the insured's situation and an advance payment request (page 2), what the
// adjuster needs from the insurer and general comments (page 3). The address the advance
// is forwarded to is claim data that the user overrides by clicking into it or typing.

#include "wizards/ReportWizardPage.h"

const TReportPageTable &TrvMbpia48Page1Table();
const TReportPageTable &TrvMbpia48Page2Table();
const TReportPageTable &TrvMbpia48Page3Table();

using TTRV_MBPIA_48W1 = TTableReportPage<&TrvMbpia48Page1Table>;
using TTRV_MBPIA_48W2 = TTableReportPage<&TrvMbpia48Page2Table>;
using TTRV_MBPIA_48W3 = TTableReportPage<&TrvMbpia48Page3Table>;
