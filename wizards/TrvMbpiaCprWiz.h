#pragma once
// The MBPIA claim property report wizard ("MBPIA CLAIM PROPERTY REPORT", "TRV/MBPIA CLAIM
// PROPERTY REPORT"): the report's page and number, the requests, the reserves, the
// inspection, a row of Yes/No findings and the coverage comments (page 1), five comment
// sections and the enclosed documents (page 2). The inspection date is claim data that
// the user may override.

#include "wizards/ReportWizardPage.h"

const TReportPageTable &TrvMbpiaCprPage1Table();
const TReportPageTable &TrvMbpiaCprPage2Table();

using TTRV_MBPIA_CPRW1 = TTableReportPage<&TrvMbpiaCprPage1Table>;
using TTRV_MBPIA_CPRW2 = TTableReportPage<&TrvMbpiaCprPage2Table>;
