#pragma once
// What the shared routines need of the subsystems above them: the estimating
// environment's recent-claims list and shared tables, the drawer-properties dialog, the
// plain text dialog, and the database check and system-file update that start-up may
// run. Each higher subsystem registers its part when the program starts; until then
// every call below does its documented "nothing registered" thing.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db

// The estimating environment's shared tables; null while no claim is open (or before the
// environment exists).
extern orv::db::Table *AreaTable;    // the open claim's Areas.db, current row = current area
extern orv::db::Table *RepairsTable; // the open claim's line items (index: item id, area id, scope)

// One loaded cost-database item that line items of the current area use.
struct MarkedDbItem {
    int id = 0;
    int markCount = 0;                // positive while used
    std::array<bool, 10> scopes = {}; // scope 1..10 marked
};

struct EstimatingServices {
    // Adds a claim to the recently used claims.
    void (*addMRUClaim)(const QString &claimName, int claimKey) = nullptr;
    // Stores the "Video" preference read at login.
    void (*setVideoPref)(int value) = nullptr;
    // The marked items of the current area.
    std::vector<MarkedDbItem> (*markedDbItems)() = nullptr;
    // The file name of the resource library that holds the product's pictures.
    QString (*resourceDllName)() = nullptr;
};
void SetEstimatingServices(const EstimatingServices &services);
const EstimatingServices &GetEstimatingServices();

struct DialogServices {
    // Shows the drawer-properties dialog over the appended row of the drawer table;
    // true when the user pressed OK. Nothing registered: OK.
    bool (*drawerProperties)(orv::db::Table *cabinetTable) = nullptr;
    // A modal read-only text dialog with one OK button. Nothing registered: an
    // information message with the lines.
    void (*showTextDialog)(const QString &caption, const QStringList &lines) = nullptr;
};
void SetDialogServices(const DialogServices &services);
const DialogServices &GetDialogServices();

// Replacements for the database check, the system-file update and the auxiliary-file
// validation. Nothing registered: the shared start-up state runs this library's own
// (SystemUpdate.h).
struct MaintenanceServices {
    void (*runDatabaseCheck)(const QString &folder) = nullptr;
    void (*runSystemUpdate)(const QString &folder, bool singleFolder) = nullptr;
    void (*runAuxFileValidation)(const QString &folder) = nullptr;
};
void SetMaintenanceServices(const MaintenanceServices &services);
const MaintenanceServices &GetMaintenanceServices();
