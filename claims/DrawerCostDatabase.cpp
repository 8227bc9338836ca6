/*
 * Holds one program-wide set of hooks in a function-local static, replaced whole and read by
 * reference.
 */
#include "claims/DrawerCostDatabase.h"

namespace {

DrawerCostDatabaseHooks &hooks()
{
    static DrawerCostDatabaseHooks registered;
    return registered;
}

} // namespace

void SetDrawerCostDatabaseHooks(const DrawerCostDatabaseHooks &newHooks)
{
    hooks() = newHooks;
}

const DrawerCostDatabaseHooks &GetDrawerCostDatabaseHooks()
{
    return hooks();
}
