#include "appcore/ClaimCommandServices.h"

bool PrintingBlankForm = false;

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
