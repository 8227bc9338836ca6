#pragma once
// Page 4 of the flood final report wizard: the main building's replacement cost and the
// replacement-cost question, the ranges of the excluded building and contents property,
// the enclosures, and the place and date of signing. Each cell of the excluded-property
// grid is a group that always keeps the box last changed ticked; its answers, under a
// short and a long name each, are "X" for the ticked box and the box's number otherwise.

#include "wizards/ReportWizardPage.h"

const TReportPageTable &FinalPage4Table();

using TFinal_Wiz4 = TTableReportPage<&FinalPage4Table>;
