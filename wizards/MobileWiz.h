#pragma once
// The mobile home worksheet wizard ("MOBILE HOME WORK SHEET", "NFIP MOBILE HOME
// WORKSHEET"): the unit, its repair or salvage and its other insurance (page 1), the book
// value and the dealer appraisals (page 2). Yes/No check boxes keep each other consistent
// and the two other-insurance amounts always hold money.

#include "wizards/ReportWizardPage.h"

const TReportPageTable &MobilePage1Table();
const TReportPageTable &MobilePage2Table();

class TMobile_Wiz1 : public TReportWizardPage {
    Q_OBJECT
public:
    TMobile_Wiz1(QWidget *owner, bool live) : TReportWizardPage(owner, MobilePage1Table(), live) {}
};

class TMobile_Wiz2 : public TReportWizardPage {
    Q_OBJECT
public:
    TMobile_Wiz2(QWidget *owner, bool live) : TReportWizardPage(owner, MobilePage2Table(), live) {}
};
