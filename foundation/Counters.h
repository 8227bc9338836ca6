#pragma once
// The program's own record numbers: the global counters (Autoincs.db in the data root),
// the claim counters (Autoincs.db in the claim folder) and the per-area counters of the
// current area row; and the making of a new drawer, which needs one of those numbers.
//
// Every database failure has shown the safe operation's message and then ends the
// caller's command with the silent abort (orv::SilentAbort()).

#include <QString>

namespace orv::db {
class DataSet;
}

// Line item numbers within an area: below kCustomItemBase a cost-database item, custom
// items above it and split items above kSplitItemBase (whose database item is OrigUnique).
inline constexpr int kCustomItemBase = 100000;
inline constexpr int kSplitItemBase = 200000;

// The next number of a global counter slot (0..7), stored back at once. Slot 0 numbers
// drawers, 1 new claims, 2 diary entries, 3 add-on entries.
int GetGAutoInc(int slot);
// Takes `count` numbers of a global counter slot at once, stored back at once; returns the
// first. A loop that numbers many new rows draws them from the block and then gives back
// what it did not use with ReturnGAutoInc, so the numbers are those that one
// GetGAutoInc per row would have given, and none is handed out twice even when the
// program stops in between.
int ReserveGAutoInc(int slot, int count);
// Sets the slot back to `lastUsed` when it still stands at `reservedLast`, the end of a
// block taken with ReserveGAutoInc (otherwise someone drew after the block: the unused
// numbers stay unused).
void ReturnGAutoInc(int slot, int reservedLast, int lastUsed);
// The next number of a counter slot (0..19) of the current claim (GetClaimDir()).
int GetClaimAutoInc(int slot);
// The same for the claim in `claimFolder`.
int GetClaimFolderAutoInc(const QString &claimFolder, int slot);

// The next line-item order number (HighestPicked + 5), custom item number
// (HighestCustom + 1, at least 100001) and split item number (HighestSplit + 1, at least
// 200001) of the
// current row of AreaTable. When the area table is in edit or insert mode the value is
// only stored in the field and the caller posts; otherwise it is posted here.
double GetNextHighest();
int GetNextCustom();
int GetNextSplit();

// Whether the current area row's HighestCustom or HighestSplit sits below its base.
bool AreaCountersBelowBases(const orv::db::DataSet &areas);
// Raises them to their bases; the row is in edit or insert mode and the caller posts.
void RaiseAreaCountersToBases(orv::db::DataSet &areas);

// Makes a new drawer owned by `userId`: its folder under KVWUSER, its row in CabinetTable
// with its default location factors also in the folder's settings table, and lets the
// user edit it in the drawer-properties dialog. On return `drawerName` holds the new
// drawer's name (CabinetTable stays on the new row), or the cancel mark (LoadStr(SCancelMark))
// when the user cancelled or the drawer could not be stored; then the table is back on
// the row that was current before and the folder is gone (or queued for deletion). When
// no folder can be made, "Could Not Make New Cabinet" is shown and the name is unchanged.
void AddDrawer(int userId, QString &drawerName);

// Copies the current CabinetTable row into the one-row Boxes.db inside the drawer's folder.
void RefreshShadowBoxes();
