/*
 * Opens the total page's money dialogs modally over `owner` and destroys each one once its modal
 * run has ended. The kind of estimate picks which of the two sales-tax dialogs is built.
 */
#include "TotalPageDialogs.h"

#include "controls/ModalRunner.h"
#include "estimate/DepreciationRules.h"
#include "estimatesettings/Saldedor.h"
#include "estimatesettings/SalesTaxForm.h"

#include <memory>

void ShowSalesTaxDialog(QWidget *owner)
{
    if (IsNotContentsEstimate()) {
        auto form = std::make_unique<TSalesTaxForm>(owner);
        orv::controls::ShowModal(*form);
    } else {
        // The factory puts the estimate row into edit; when that fails it aborts, so no dialog
        // appears.
        std::unique_ptr<TForm_UUP_ST> form(TForm_UUP_ST::CreateForTotalPage(owner));
        orv::controls::ShowModal(*form);
    }
}

void ShowSalvageDeductibleOverride(QWidget *owner, double currentDeductible, int mode)
{
    std::unique_ptr<TSal_DedORForm> form(TSal_DedORForm::CreateOverride(owner, currentDeductible, mode));
    orv::controls::ShowModal(*form);
}
