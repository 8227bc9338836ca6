/*
 * Keeps one program-wide set of services; setting it replaces the whole set, so a member left
 * empty loses its earlier service.
 */
#include "appcore/ClaimCommandServices.h"

bool PrintingBlankForm = false;
int PrintFormVersion = 0;
int FormWizardTransaction = 0;

namespace {

ClaimCommandServices &services()
{
    static ClaimCommandServices s;
    return s;
}

} // namespace

void SetClaimCommandServices(const ClaimCommandServices &s)
{
    services() = s;
}

const ClaimCommandServices &GetClaimCommandServices()
{
    return services();
}
