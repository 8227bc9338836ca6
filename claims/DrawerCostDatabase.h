#pragma once
// What the drawer dialog needs of the price-database screens, which register it when the
// program starts: the database selection dialog and the location and mark-up factor
// entry over the drawer's defaults. Both programs register them when they start.

#include <QString>

#include <functional>

class QWidget;

// The kinds of location and mark-up factors a drawer keeps defaults for.
enum class DrawerCostKind { Building = 0, Contents = 1 };

struct DrawerCostDatabaseHooks {
    // The "Database Selection" dialog limited to the kinds allowed. OK selects the chosen
    // database and GMT in DBRegistry and answers true; Cancel clears the selection and
    // answers false.
    std::function<bool(bool contentsAllowed, bool buildingAllowed)> pickEstimateDatabaseOfKind;
    // The location and mark-up factor entry, shown modally over `owner`, for the current
    // CabinetTable row's defaults of `kind` in the cost database `databaseName`.
    std::function<void(QWidget *owner, DrawerCostKind kind, const QString &databaseName)> editDrawerLocationFactors;
};

void SetDrawerCostDatabaseHooks(const DrawerCostDatabaseHooks &hooks);
const DrawerCostDatabaseHooks &GetDrawerCostDatabaseHooks();
