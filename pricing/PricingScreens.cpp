/*
 * Installs the price-database screens as function pointers, so the drawer and estimate code can
 * open them without including them.
 */
#include "pricing/PricingScreens.h"

#include "claims/DrawerCostDatabase.h"
#include "controls/ModalRunner.h"
#include "estimate/LineItemValues.h"
#include "pricing/Dbpick.h"
#include "pricing/Gchangep.h"
#include "pricing/Locfacc.h"

#include <memory>

namespace {

void editDrawerLocationFactors(QWidget *owner, DrawerCostKind kind, const QString &)
{
    // The null estimate makes the screen edit the drawer's defaults; the form is destroyed once
    // the modal run returns.
    std::unique_ptr<TForm_LocFacC> form(
        TForm_LocFacC::CreateForEstimate(owner, nullptr, kind == DrawerCostKind::Contents, QString()));
    orv::controls::ShowModal(*form);
}

} // namespace

void RegisterPriceDatabaseScreens()
{
    DrawerCostDatabaseHooks hooks;
    hooks.pickEstimateDatabaseOfKind = &PickEstimateDatabaseOfKind;
    hooks.editDrawerLocationFactors = &editDrawerLocationFactors;
    SetDrawerCostDatabaseHooks(hooks);
    SetGlobalChangeDialog(&ShowGlobalChange);
}
