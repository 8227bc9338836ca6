#pragma once
// The short form report wizards ("SHORT FORM REPORT", and the Tarvell version "TRV SHORT
// FORM REPORT"): the origin, the adjustment and up to four payments (page 1), the
// reserves, subrogation and salvage and the enclosures (page 2). The origin is claim
// data that the user may override; the NO answers of subrogation, salvage and
// co-insurance are written as the opposite of their YES boxes.

#include "wizards/ReportWizardPage.h"

const TReportPageTable &ShortPage1Table();
const TReportPageTable &ShortPage2Table();
const TReportPageTable &TrvShortPage1Table();
const TReportPageTable &TrvShortPage2Table();

using TShort_Wiz1 = TTableReportPage<&ShortPage1Table>;
using TShort_Wiz2 = TTableReportPage<&ShortPage2Table>;
using TnShort_Wiz1 = TTableReportPage<&TrvShortPage1Table>;
using TnShort_Wiz2 = TTableReportPage<&TrvShortPage2Table>;
