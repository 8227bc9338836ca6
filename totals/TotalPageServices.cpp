/*
 * Keeps the registered screens and contractor routines in function-local statics, which are made
 * on first use and so are ready whenever registration happens.
 */
#include "totals/TotalPageServices.h"

#include "platform/core/MessageService.h"

#include <optional>

namespace {
TotalPageScreens &screens()
{
    static TotalPageScreens s;
    return s;
}
std::optional<ContractorTotalPages> &contractorPages()
{
    static std::optional<ContractorTotalPages> p;
    return p;
}
} // namespace

void SetTotalPageScreens(const TotalPageScreens &s)
{
    screens() = s;
}

const TotalPageScreens &GetTotalPageScreens()
{
    return screens();
}

void SetContractorTotalPages(const ContractorTotalPages &pages)
{
    // One pointer is enough to register, so users must check the ones they call; an all-null set
    // clears the registration.
    if (pages.buildTotalPage || pages.calcTradeOP || pages.buildMoldTotalPage || pages.calcMoldTradeOP)
        contractorPages() = pages;
    else
        contractorPages().reset();
}

const ContractorTotalPages *GetContractorTotalPages()
{
    return contractorPages() ? &*contractorPages() : nullptr;
}
