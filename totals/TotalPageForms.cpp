#include "totals/Tpage.h"

#include "appcore/DocumentForms.h"
#include "appcore/Edition.h"
#include "totals/ContractorTotals.h"

// The total page's registration sits apart from the page, so that the page and the
// contractor layouts, which fill the page, do not include each other.
void RegisterTotalPageForms()
{
    RegisterDocumentForm(QStringLiteral("TPFTotalPage"), [](const DocumentFormRequest &request) -> TOrvaneReportForm * {
        TPFTotalPage *page = TPFTotalPage::CreateForEstimate(request.owner, request.readOnly);
        page->SetAuditReviewOnShow(!request.reopenedTotalPage);
        return page;
    });
    if (CurrentEdition() == Edition::Contractor)
        RegisterContractorTotalPages();
}
