#pragma once
// The Tarvell ten-day reserve notice wizard ("10-DAY RESERVE", "TRV 10-DAY RESERVE
// REPORT"): one page of four reserves, always left as dollar values, and the remarks.

#include "wizards/ReportWizardPage.h"

const TReportPageTable &TrvTenDayPageTable();

using TTRV_TenDay_Wiz1 = TTableReportPage<&TrvTenDayPageTable>;
