#pragma once
// The CIGNA property report wizard ("CIGNA < 10 REPORT"): the report data, handling,
// coverage and the building and contents questions (page 1), the cause and further action
// (page 2), the reserves, the building value and what was considered in adjustment and
// closing (page 3). Every box is an answer of its own: any of them may be ticked together.

#include "wizards/ReportWizardPage.h"

const TReportPageTable &CignaPage1Table();
const TReportPageTable &CignaPage2Table();
const TReportPageTable &CignaPage3Table();

using TCigna1_Wiz1 = TTableReportPage<&CignaPage1Table>;
using TCigna1_Wiz2 = TTableReportPage<&CignaPage2Table>;
using TCigna1_wiz3 = TTableReportPage<&CignaPage3Table>;
