#pragma once
// The program-wide objects that the estimate screens share while the program runs: the
// open claim's shared tables, the recently used claims of the File menu, the company
// logo of printed headers and the video preference, which the preferences restore at
// each login.
#include <QString>
#include <array>

class QObject;
class QPixmap;
namespace orv::db {
class Table;
}

struct TMRUClaim {
    QString ClaimName; // at most 30 characters
    int ClaimKey = -1; // the claim's ClaimID; -1 in an empty entry
};
inline constexpr int kMRUClaimNameLength = 30;

// Most recent first.
extern std::array<TMRUClaim, 3> MRUClaims;
// The "Video" preference read at login.
extern int VideoPref;

// The data root's "GRAPHICS" folder.
extern QString GraphicsDir;
// The open claim's Estimate.db and Value.db (current row = current estimate, valuation);
// the screens that open a claim point them at its folder. The line items are the shared
// RepairsTable of the foundation.
extern orv::db::Table *EstimateTable;
extern orv::db::Table *ValueTable;
// The logo of printed headers; null when the installation has none.
extern QPixmap *CompanyLogo;
// Set by long database operations; the main window refuses to close while it is set.
extern bool DbOperationBusy;

// Made once while the main window is created (it owns the tables), freed when it closes;
// the shut-down writes the recently used claims to the user's preferences and ignores
// every failure.
void KVWSetupPropertyEnvironment(QObject *mainWindow);
void KVWShutDownPropertyEnvironment();

// Puts a claim first in the list. A claim already in the list keeps its stored name.
void AddMRUClaim(const QString &claimName, int claimKey);
void ClearMRUClaims();
// Writes the list to the current user's preferences ("MRU3Name" .. "MRU1Key"); the main
// window does it when it closes.
void SaveMRUClaims();

// Registers what the shared routines below need of the estimating environment (the
// recent claims, the video preference, the resource library's name). The program does it
// once at start.
void RegisterEstimatingServices();
