#pragma once
// The program-wide objects that the estimate screens share while the program runs: the
// open claim's shared tables, the cost-database tables and item tree (CostDbTree.h), the
// scope sheet's cut buffer, the recently used claims of the File menu, the company logo
// of printed headers and the video preference, which the preferences restore at each
// login.
#include <QMetaType>
#include <QString>
#include <QTableWidget>
#include <array>
#include <optional>
#include <vector>

class QObject;
class QPixmap;
class TCostDbOutline;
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

// One copied line item of the scope sheet.
struct TCutBufferData {
    qint32 Unique = 0;    // the database item's Unique
    qint32 Scope = 0;
    qint32 TreeIndex = 0; // the line item's LastTreeIndex
    double Walls = 0;     // percent affected
    double Height = 0;
    double AreaHeight = 0; // the source area's VaultHeight when vaulted, else its Height
    double RawUnits = 0;
};
// Emptied on Copy, by every database load (its entries refer to tree items) and at shut-down.
extern std::vector<TCutBufferData> CutBuffer;
void AddToCutBuffer(int unique, int scope, int treeIndex, double walls, double height, double areaHeight,
                    double rawUnits);
void ClearCutBuffer();

// The row object of an item grid: the CostDbOutline index of the node a row shows, -1 for
// a row without a node.
struct TTreePtr {
    qint32 NodeIndex = -1;
};
Q_DECLARE_METATYPE(TTreePtr)

// A grid whose top FixedRows rows hold headings, with one row object per row (kept in
// column 0).
class TStringGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    int FixedRows = 0;
    // The row object of a row; empty when the row has none.
    std::optional<TTreePtr> RowObject(int row) const;
    void SetRowObject(int row, std::optional<TTreePtr> object);
};

// Gives the grid one row per child of the outline's node (for the root, the header's
// level-1 count) below its fixed rows, each with a " " in column 0 and a row object with
// the child's index (-1 once the children are used up).
void BuildVirtualScopeSheet(TStringGrid *grid, const TCostDbOutline *outline, int nodeIndex, bool showProgress);
// Frees every row object (fixed rows included) and collapses the selection to the top row.
void DestroyVirtualScopeSheet(TStringGrid *grid, bool showProgress);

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
