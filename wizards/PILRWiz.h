#pragma once
// The Property Insurance Loss Register wizard ("P.I.L.R.", "P.I.L.R. REPORT"): the
// insureds, their addresses and the amounts (page 1), the kind of loss (page 2) and the
// other parties to the loss (page 3).

#include "wizards/ReportWizardPage.h"

const TReportPageTable &PILRPage1Table();
const TReportPageTable &PILRPage2Table();
const TReportPageTable &PILRPage3Table();

class TPILR_Wiz1 : public TReportWizardPage {
    Q_OBJECT
public:
    TPILR_Wiz1(QWidget *owner, bool live) : TReportWizardPage(owner, PILRPage1Table(), live) {}
};

class TPILR_Wiz2 : public TReportWizardPage {
    Q_OBJECT
public:
    TPILR_Wiz2(QWidget *owner, bool live) : TReportWizardPage(owner, PILRPage2Table(), live) {}
};

class TPILR_Wiz3 : public TReportWizardPage {
    Q_OBJECT
public:
    TPILR_Wiz3(QWidget *owner, bool live) : TReportWizardPage(owner, PILRPage3Table(), live) {}
};
