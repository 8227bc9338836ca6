#pragma once
// Pages 3 and 4 of the claim set-up wizard: TFlood_Wiz3 sets each created estimate's cost
// database, GMT, location factors and depreciation table; TFlood_Wiz4 chooses where the
// main window goes after Finish (NewClaimWizardResult, remembered per user as
// "FloodWizExitChoice").

#include "wizards/SetupPage.h"

#include <array>
#include <memory>

class TFlood_Wiz3 : public TSetupWizardPage {
    Q_OBJECT
public:
    // Mode 1 flood, 2 homeowner, 3 business; the live flag is ignored.
    TFlood_Wiz3(QWidget *owner, int mode, bool live);
    ~TFlood_Wiz3() override;

    void UpdateEstimateControls();
    void FormShow();

    // The rows: dwelling or building (kind 2), A.P.S. (8), contents (9).
    TEstimateRowControls *Row(int index) const { return m_rows[size_t(index)]; }
    orv::db::Table &View(int index) const { return *m_views[size_t(index)]; }

    int Mode;
    bool Initialising = true;
    bool Applying = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void lockFactorsForBrand();
    std::array<std::unique_ptr<orv::db::Table>, 3> m_views;
    std::array<TEstimateRowControls *, 3> m_rows{};
    bool m_shown = false;
    bool m_closed = false;
};

class TFlood_Wiz4 : public TSetupWizardPage {
    Q_OBJECT
public:
    TFlood_Wiz4(QWidget *owner, int mode, bool live);
    ~TFlood_Wiz4() override;

    void UpdateExitChoices();
    void SelectExitChoice(int option) { Choices->Select(option); }

    int Mode;
    TExitChoices *Choices = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::array<std::unique_ptr<orv::db::Table>, 4> m_views; // kinds 2, 8, 9, 10
    bool m_shown = false;
    bool m_closed = false;
};
