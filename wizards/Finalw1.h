#pragma once
// Page 1 of the flood final report wizard: when the risk was built and since when the
// insured has been at the premises, and up to three alterations, each with its type
// (repair, recondition or improvement) and whether it was a substantial improvement.
// Each row's type boxes and its Yes/No boxes are groups in which ticking a box clears the
// others; the page derives nothing from the amounts.

#include "wizards/ReportWizardPage.h"

const TReportPageTable &FinalPage1Table();

class TFinal_Wiz1 : public TReportWizardPage {
    Q_OBJECT
public:
    TFinal_Wiz1(QWidget *owner, bool live);
};
