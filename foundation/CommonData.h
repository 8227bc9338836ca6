#pragma once
// The state the whole program shares while it runs, built when the main window is made
// and torn down when it closes: the cost-database registry, the global drawer and claim
// tables (CabinetTable, FolderTable of DataRoot.h), the count of new warehouse messages
// per claim, the tracked memory blocks, and the user globals in their before-login values
// (CurrentUser.h). On the way it decides, once per start, whether the data root must be
// checked or upgraded, keeping other workstations out while that happens.
#include <QString>
#include <cstddef>

class QObject;
class TKVWDBRegistry;

// Start-up and login succeeded; the main window refuses to show and work while false.
extern bool StartupOK;
extern TKVWDBRegistry *DBRegistry;

// Builds the shared state (the tables are owned by `mainWindow`); clears StartupOK when
// the program must not go on.
void InitCommonData(QObject *mainWindow);
void DoneCommonData();

// True when the resource library of this edition and brand is present and holds the
// pictures "Logo_BMP", "Wall_BMP" and "About_BMP".
bool CheckResourceDll();

// Moves CabinetTable to its first row of that drawer id; true when found.
bool FindDrawerRow(int drawerId);
// One-time repair: every claim of an existing drawer gets the drawer's owner.
void FixClaimOwners();
// Re-reads the new-messages counts after warehouse messages were fetched.
void RefreshNewMessages();
// The auxiliary-file validation over the data root, after shared files were downloaded.
void RunClaimsRootUpdate();

// Blocks handed out and not yet freed are kept in a list, so that a block freed twice (or
// never handed out) is caught instead of corrupting memory.
bool AllocTrackedMem(void *&block, std::size_t size, const QString &tag);
void FreeTrackedMem(void *&block, std::size_t size, const QString &tag);
