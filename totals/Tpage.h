#pragma once
// The estimate total page ("Total Page", a contents inventory's "Inventory Summary"): how
// the open estimate's line-item totals grow into the final amount, row by row as RCV,
// depreciation and ACV, with the buttons that open the screens setting those amounts.
// Docked in the main window's document panel; it keeps EstimateTable in edit while it
// lives and posts it when it closes. After a screen that changes money the page retotals
// the estimate and refills its grid.
#include "foundation/OrvaneReportForm.h"
#include "totals/TotalRows.h"

#include <QFont>

class QPushButton;
class QKeyEvent;

class TPFTotalPage : public TOrvaneReportForm {
    Q_OBJECT
public:
    // Puts EstimateTable into edit (a failure raises the silent abort), reads the coverage
    // terms and the flood flag, lays out, retotals and fills.
    TPFTotalPage(QWidget *owner, bool readOnly);
    ~TPFTotalPage() override;
    static TPFTotalPage *CreateForEstimate(QWidget *owner, bool readOnly);

    void PrintDocument() override;

    // Handlers.
    void FormShow();
    void FormClose();
    void FormResize();
    void Panel3Resize();
    void TPageDblClick();
    void TPageKeyUp(int key);
    void SBOandPClick();
    void SBAddonsClick();
    void SBSalesTaxClick();
    void SBDeductibleClick();
    void SBSalvageClick();
    void SBNotesClick();
    void SBremprotClick();
    void SB_MTJobCstClick();
    void SBHaggleClick();
    void SBPaymentsClick();
    void SBMoldClick();
    void SBNmoldClick();
    void Btn_AuditClick();
    void HelpBtnClick();
    // The audit review that showing the page queues (only once the page is made).
    void AuditReviewOnShow();
    // The claim view switches the review off when the same estimate's page opens again.
    void SetAuditReviewOnShow(bool on) { m_reviewOnShow = on; }

    // The deductible the page shows: the user's when overridden, else the coverage's.
    double Deductible() const;
    double Salvage() const;
    double RemovalProtection() const;
    bool IsContentsLayout() const { return m_contents; }
    // 1 every estimate except contents, 2 contents.
    int Layout() const { return m_contents ? 2 : 1; }
    bool IsContractorLayout() const { return m_contractor; }
    bool ReadOnly() const { return m_readOnly; }
    bool FloodPolicy() const { return m_flood; }
    double CoverageDeductible() const { return m_coverageDeductible; }
    int HelpContext() const { return m_helpContext; }

    // The layout helpers that the contractor edition's layout uses as well.
    // Places the shown buttons from the left in `order`, 46 pixels apart from 2, the help
    // button at the right edge; every other button is hidden.
    void PlaceButtons(const QList<QPushButton *> &order);
    void LayGrid(const QStringList &headings, const QStringList &captions);
    TTotalGridFrame &GridFrame() { return m_frame; }
    const QFont &BoldFont() const { return m_boldFont; }

    QWidget *Panel1; // the buttons
    QWidget *Panel3; // the grid
    QPushButton *SBOandP, *SBAddons, *SBSalesTax, *SBDeductible, *SBNotes, *SBSalvage, *SBremprot, *SBHaggle,
        *SB_MTJobCst, *SBPayments, *SBMold, *SBNmold, *Btn_Audit, *HelpBtn, *SBNotused;
    orv::controls::TMagicStringGrid *TPage;

protected:
    // Read-only leaves "Audit", "BrkOut" and "NonBOut" working and disables the rest.
    void ApplyReadOnly(bool readOnly) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildScreen();
    void layOut();
    void layOutBuilding();
    void layOutContents();
    void retotal();
    // Retotals the estimate and refills the grid; the quiet form runs while an exception
    // goes on to the caller.
    void retotalAndFill();
    // Runs a screen that changes money, then retotals and refills, also when it fails.
    template <typename F> void runAndRetotal(F &&screen);
    void openAddons(bool removalProtection, QPushButton *button);
    void openBreakout(bool breakout);

    bool m_coverageApplies = false;
    double m_coverageLimit = 0;
    double m_coverageDeductible = 0;
    bool m_flood = false;
    bool m_readOnly = false;
    QFont m_boldFont;
    bool m_created = false;
    bool m_reviewOnShow = true;
    bool m_contents = false;
    bool m_contractor = false;
    bool m_closed = false;
    int m_helpContext = 0;
    int m_helpLeftMost = 2; // the help button never covers the others
    TTotalGridFrame m_frame;
};

// Fills the page's grid from the open estimate (EstimateTable), in the page's layout; the
// overhead-and-profit and add-ons screens call it after each change they post. Nothing
// while EstimateTable is closed; a failure to open or close the estimate's Trades.db has
// shown its message and raises the silent abort.
void FillTotalPage(TPFTotalPage *page);

// Registers "TPFTotalPage" with the claim view and, in the contractor edition, the
// contractor layout of the total pages.
void RegisterTotalPageForms();
