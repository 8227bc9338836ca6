#pragma once
// The Tarvell report wizard ("TRV REPORT"): the source, the reserves, the coverages and
// the subrogation, salvage and other-insurance questions (page 1), the interested
// parties, who gets copies, the scope of the assignment and remarks (page 2), the dates,
// the enclosures and the adjusting office (page 3). The file jacket wizard ("TRV FILE
// JACKET") opens on the same reserves and coverages page under a title of its own and
// ends on the interested parties and remarks, leaving the copies and the scope alone.
// The coverages, the deductible, the parties and the office are claim data that the user
// may override.

#include "wizards/ReportWizardPage.h"

const TReportPageTable &TrvReportPage1Table();
const TReportPageTable &TrvReportPage2Table();
const TReportPageTable &TrvReportPage3Table();
const TReportPageTable &TrvFileJacketPage1Table();
const TReportPageTable &TrvFileJacketPage2Table();

using TTRV_REPW1 = TTableReportPage<&TrvReportPage1Table>;
using TTRV_REPW2 = TTableReportPage<&TrvReportPage2Table>;
using TTRV_REPW3 = TTableReportPage<&TrvReportPage3Table>;
using Ttrv_fcw1 = TTableReportPage<&TrvFileJacketPage1Table>;
using Ttrv_fcw2 = TTableReportPage<&TrvFileJacketPage2Table>;
