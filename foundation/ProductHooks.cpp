/*
 * Answers each product question through a registered function pointer, or with a fixed fallback
 * where that pointer is null.
 */
#include "foundation/ProductHooks.h"

namespace {
ProductHooks &hooks()
{
    // Made on first use, so it is ready even for callers that run during static initialisation.
    static ProductHooks h;
    return h;
}
} // namespace

void SetProductHooks(const ProductHooks &h)
{
    // Replaces the whole set, so a pointer left null in h brings its fallback back.
    hooks() = h;
}

QString ProductCompanyName()
{
    return hooks().companyName ? hooks().companyName() : QString();
}

bool IsContractorEdition()
{
    return hooks().contractorEdition && hooks().contractorEdition();
}

QString ProductName()
{
    return hooks().productName ? hooks().productName() : QString();
}

QString ProductVersionText()
{
    return hooks().versionText ? hooks().versionText() : QString();
}
