#pragma once
// The screens that the total page opens but that other subsystems make (the repair
// summary, the job cost calculator, the payment schedule, the estimate checks and the
// advisory box of the audit review), and the contractor edition's layout and fill of the
// total pages. Each is registered when the program starts.
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TKVWEstimate;
class TPFTotalPage;
class TPFMTotalPage;
namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db

// The "Estimate Checks" screen, made for one use.
class TEstimateChecks {
public:
    virtual ~TEstimateChecks() = default;
    // Runs the checks; true at the first check that finds issues.
    virtual bool RunChecks() = 0;
    // Shows the screen modally; with `immediateReport` it prints its report at once.
    virtual void Show(bool immediateReport) = 0;
};

struct TotalPageScreens {
    // "Haggle": the estimate repair summary, modal over the page.
    std::function<void(QWidget *owner)> listRepairs;
    // "Job Cost" (contractor edition): the job cost calculator over the estimate row and
    // its claim folder.
    std::function<void(QWidget *owner, orv::db::Table *estimate, const QString &claimFolder)> jobCost;
    // "Payments": the schedule of deferred depreciation payments.
    std::function<void(QWidget *owner)> payments;
    // "Audit" and the audit review on show: the estimate checks screen.
    std::function<std::unique_ptr<TEstimateChecks>(QWidget *owner)> estimateChecks;
    // The "Review Audit" advisory box on advisory `advisoryId`, its first button captioned
    // "View Audit Report" and its check box shown holding `alwaysShow`, which it gives
    // back as the user left it; true when the user accepted.
    std::function<bool(QWidget *owner, int advisoryId, bool &alwaysShow)> reviewAudit;
};
void SetTotalPageScreens(const TotalPageScreens &screens);
const TotalPageScreens &GetTotalPageScreens();

// The contractor edition's own layout and fill, used by the pages in place of theirs
// while registered. Layout 1 is every estimate except contents, 2 contents.
struct ContractorTotalPages {
    void (*buildTotalPage)(TPFTotalPage *page, int layout) = nullptr;
    void (*calcTradeOP)(TPFTotalPage *page, double salvage, double deductible, double removalProtection) = nullptr;
    void (*buildMoldTotalPage)(TPFMTotalPage *page, int layout) = nullptr;
    void (*calcMoldTradeOP)(TPFMTotalPage *page, const TKVWEstimate *moldTotals, orv::db::DataSet *subEstimate) =
        nullptr;
};
void SetContractorTotalPages(const ContractorTotalPages &pages);
// Null while none is registered.
const ContractorTotalPages *GetContractorTotalPages();
