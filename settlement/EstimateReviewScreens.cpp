/*
 * Connects the estimate total page to its review screens by filling in the page's set of screen
 * functions. The estimate checks go through an adapter that owns one check form, so a run of the
 * detections and a later showing use the same form.
 */
#include "settlement/EstimateReviewScreens.h"

#include "controls/ModalRunner.h"
#include "settlement/AuditMsg_Form.h"
#include "settlement/Est_Checks.h"
#include "settlement/GRepList.h"
#include "settlement/MTJobCst.h"
#include "settlement/Payments.h"
#include "totals/TotalPageServices.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

class EstimateChecks : public TEstimateChecks {
public:
    explicit EstimateChecks(QWidget *owner) : m_form(owner) {}
    bool RunChecks() override { return m_form.RunChecks(); }
    void Show(bool immediateReport) override
    {
        m_form.AutoPreview = immediateReport;
        orv::controls::ShowModal(m_form);
    }

private:
    TFrm_Est_Check m_form;
};

// The caller's alwaysShow sets the check box and takes back its state, also when the box is
// dismissed and the result is false.
bool ReviewAudit(QWidget *owner, int advisoryId, bool &alwaysShow)
{
    TFrm_AuditMessage box(owner);
    box.LocateAdvisory(advisoryId);
    box.setWindowTitle(QStringLiteral("Review Audit"));
    box.BitBtn1->setText(QStringLiteral("View Audit Report"));
    box.CheckBox1->setVisible(true);
    box.CheckBox1->setChecked(alwaysShow);
    const int result = orv::controls::ShowModal(box);
    alwaysShow = box.CheckBox1->isChecked();
    return result == QDialog::Accepted;
}

} // namespace

void RegisterEstimateReviewScreens()
{
    // Starting from the registered set keeps the entries that are not assigned here.
    TotalPageScreens screens = GetTotalPageScreens();
    screens.estimateChecks = [](QWidget *owner) -> std::unique_ptr<TEstimateChecks> {
        return std::make_unique<EstimateChecks>(owner);
    };
    screens.reviewAudit = &ReviewAudit;
    screens.payments = &ShowPaymentSchedule;
    screens.jobCost = &ShowJobCostCalculator;
    screens.listRepairs = &ShowRepairSummary;
    SetTotalPageScreens(screens);
}
