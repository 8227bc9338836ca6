#pragma once
// The MBPIA catastrophe request for payment wizard ("MBPIA/TRV CAT PAYMENT REQUEST"): the
// policy types, withheld building depreciation, subrogation and special comments (page 1)
// and up to three payment requests, one per page (pages 2 to 4), whose amounts are always
// left as dollar values. The deductible's coverage letters go in a small field inside the
// deductible's label.

#include "wizards/ReportWizardPage.h"

const TReportPageTable &TrvMbpiaCatPage1Table();
const TReportPageTable &TrvMbpiaCatPage2Table();
const TReportPageTable &TrvMbpiaCatPage3Table();
const TReportPageTable &TrvMbpiaCatPage4Table();

using TTRV_MBPIA_RFCPW1 = TTableReportPage<&TrvMbpiaCatPage1Table>;
using TTRV_MBPIA_RFCPW2 = TTableReportPage<&TrvMbpiaCatPage2Table>;
using TTRV_MBPIA_RFCPW3 = TTableReportPage<&TrvMbpiaCatPage3Table>;
using TTRV_MBPIA_RFCPW4 = TTableReportPage<&TrvMbpiaCatPage4Table>;
