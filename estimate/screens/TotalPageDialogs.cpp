/*
 * Stands in for the sales tax, salvage and deductible dialogs with a message that they are
 * unavailable; nothing is changed and the amount passed is ignored.
 */
#include "TotalPageDialogs.h"

#include "platform/core/MessageService.h"

#include <QString>

void ShowSalesTaxDialog(QWidget *)
{
    orv::InformUser(QStringLiteral("Sales Tax is not available in this version."));
}

void ShowSalvageDeductibleOverride(QWidget *, double, int mode)
{
    orv::InformUser(mode == 0 ? QStringLiteral("Salvage Override is not available in this version.")
                              : QStringLiteral("Deductible Override is not available in this version."));
}
