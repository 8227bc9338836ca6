#pragma once
// The flood preliminary report wizard: the enclosures and the insurance (page 1, and its
// variant a with the A.L.E. row), the building at risk (page 2, and its variant b with the
// duration not habitable), the construction, contents and nearest water (page 3) and the
// origin of the flood (page 4). The pages only hold the answers: tick-one questions keep
// one box ticked, money is reformatted and the answers the claim fills are marked when
// the user changes them.

#include "wizards/ReportWizardPage.h"

const TReportPageTable &PrelimPage1Table();
const TReportPageTable &PrelimPageATable();
const TReportPageTable &PrelimPage2Table();
const TReportPageTable &PrelimPageBTable();
const TReportPageTable &PrelimPage3Table();
const TReportPageTable &PrelimPage4Table();

// Page 1 and variant a: without an "EDITION YEAR" answer on the form the edition row is
// hidden and the term edits take its room, 20 pixels wider each.
class TPrelimInsurancePage : public TReportWizardPage {
    Q_OBJECT
public:
    TPrelimInsurancePage(QWidget *owner, const TReportPageTable &pageTable, bool live);

    // The form handed the page an "EDITION YEAR" answer.
    bool EditionFlag = false;
    QLabel *InsuranceBar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_laidOut = false;
};

class TPrelim_Wiz1 : public TPrelimInsurancePage {
    Q_OBJECT
public:
    TPrelim_Wiz1(QWidget *owner, bool live) : TPrelimInsurancePage(owner, PrelimPage1Table(), live) {}
};

class TPrelim_Wiza : public TPrelimInsurancePage {
    Q_OBJECT
public:
    TPrelim_Wiza(QWidget *owner, bool live) : TPrelimInsurancePage(owner, PrelimPageATable(), live) {}
};

using TPrelim_Wiz2 = TTableReportPage<&PrelimPage2Table>;
using TPrelim_Wizb = TTableReportPage<&PrelimPageBTable>;
using TPrelim_Wiz3 = TTableReportPage<&PrelimPage3Table>;
using TPrelim_Wiz4 = TTableReportPage<&PrelimPage4Table>;

// The term edits' width with the edition row shown.
inline constexpr int kPrelimTermWidth = 90;

// Adds the rows "NFIP PRELIMINARY REPORT", "NFIP MTG PRELIMINARY REPORT",
// "(NFIP) PRELIMINARY REPORT" and "WNC PRELIMINARY REPORT" to the wizard table.
void RegisterPrelimReportWizards();
