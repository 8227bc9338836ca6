#pragma once
// The estimate total page's money dialogs. They work on the estimating environment's open
// estimate (the current row of EstimateTable) and return when the dialog has closed; the
// total page then retotals the estimate and refills itself.
class QWidget;

// "Tax": the rate dialog for building, A.P.S. and A.L.E. estimates, the line-tax method
// dialog for a contents estimate (each in the edition's own texts).
void ShowSalesTaxDialog(QWidget *owner);

// "Salvage" (mode 0) and "Deductible" (mode 1): the user's own amount with a reason.
// currentDeductible is the deductible of the estimate's coverage as the page holds it.
void ShowSalvageDeductibleOverride(QWidget *owner, double currentDeductible, int mode);
