#pragma once
// Claim locks, the test whether a shared root table is in use, and the file operations
// on claim folders: filling a claim from the template folder, copying and moving claim
// files, temporary copies of template tables, deleting files and claim folders, and
// deleting folders later when they cannot be removed now.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace orv::db {
class Table;
}

// ---- claim locks ----
// LockOut.txt in the claim folder, held with a byte-range lock while the claim is open,
// so that a lock left by a program that died never locks the claim; the holder's user
// name is written into it. Slot 1 is the open claim, slot 2 a claim being copied.
// Failures show the "in use" warning and give false; nothing is thrown.
bool LockClaim(const QString &claimDir, const QString &fileNumber);
bool LockCurrentClaim();
void UnlockClaim();
bool LockClaimSlot2(const QString &claimDir, const QString &fileNumber);
bool LockCurrentClaimSlot2();
void UnlockClaimSlot2();
// The full path of the slot-1 lock file; empty when no claim is locked.
QString LockoutFileName();

// ---- shared root tables in use ----
// The distinct user names that hold locks on the open table, each followed by one space.
QString GetTableLockUsers(orv::db::Table *table);
// 0 when the kind's table (1..8) can be opened exclusively, 2 when another program has
// it open (purpose 1 or 2 then shows why nothing can be archived or extracted).
int CheckRootTableFree(int kind, int purpose);
// The same test and warning for the data root's table `name`.
int CheckRootTableNameFree(const QString &name, int purpose);

// ---- claim-folder file operations ----
// File masks ("boxes.*") match names without regard to case. The operations show their
// failures in an error box and return false.

// When the claim folder lacks the table of the mask (its extension made ".db"), copies
// the matching files of the data root's EMPTY folder that the claim folder lacks.
bool CopyEmptyClaimComponent(const QString &claimDir, const QString &mask);
// The template tables of new claims (the files of the data root's EMPTY folder matching
// the masks), read once for a loop that makes many claims. `prepare`, when given, changes
// them first (in a scratch folder, as it would change a new claim's tables). Throws
// orv::EFileError when they cannot be read.
class TNewClaimTables {
public:
    explicit TNewClaimTables(const QStringList &masks, const std::function<void(const QString &)> &prepare = {});
    // Writes the tables into `claimDir`, a folder just made for a new claim that nobody
    // uses yet; files already there are kept. They are durable once
    // MakeClaimFoldersDurable has taken the folder, which must happen before a claim row
    // that names the folder is committed. Throws orv::EFileError "<system message> :
    // Copying <name>".
    void WriteInto(const QString &claimDir) const;

private:
    QList<std::pair<QString, QByteArray>> m_files; // name, contents
};
// Makes the files of new claim folders, the folders and their parents durable, all in
// one pass (the data is sent to the disk for every file before the first waits for it).
// Throws orv::EFileError "<system message> : <folder>".
void MakeClaimFoldersDurable(const QStringList &claimDirs);
// Copies every matching file, overwriting; ERRORLOG.TXT and LOCKOUT.TXT are never copied.
bool CopyClaimComponent(const QString &sourceDir, const QString &targetDir, const QString &mask);
// Moves every matching file but LOCKOUT.TXT: renamed on the same file system, else
// copied and deleted. Files moved before a failure stay moved.
bool MoveClaimComponent(const QString &sourceDir, const QString &targetDir, const QString &mask);
// Copies templateName.* of the data root's "empty" (or "newsetup") folder to
// targetDir/newName.<extension>, keeping files that exist already.
bool MakeTempEmptyCopy(const QString &targetDir, const QString &templateName, const QString &newName);
bool MakeTempSetupCopy(const QString &targetDir, const QString &templateName, const QString &newName);
// Copies with overwrite; throws orv::EFileError "<system message> : Copying <source>".
// A table that some program has open is not overwritten.
void CopyFileOrRaise(const QString &source, const QString &target);
// Deletes the matching files; true when no deletion failed (also when nothing matched).
bool DeleteFilesByMask(const QString &folder, const QString &mask);
// Deletes the files of the current claim's folder and removes the folder; refuses any
// folder outside the drawer, trash and inbox folders.
void DeleteClaimFolder();
// A new, empty file "KVW..." in the temporary folder; empty when none could be made.
QString MakeTempFileName();
// True when the folder holds nothing (also when it cannot be listed).
bool IsFolderEmpty(const QString &folder);
// Opens the first matching file with the desktop's viewer; failures are ignored.
void OpenFirstMatchingFile(const QString &folder, const QString &mask);
// Replaces how OpenFirstMatchingFile opens a file (tests); an empty function restores the
// desktop's viewer.
void SetClaimFileOpener(std::function<bool(const QString &file)> opener);

// Removes a claim folder that a command has just made, with what was copied into it;
// nothing outside the claim storage folders. A folder that cannot be removed now is
// removed later.
void RemoveNewClaimFolder(const QString &folder);

// The marker of an import that has not finished: written into the new claim's folder first
// and removed as the import's last step, so that a claim whose import a kill cut short is
// known (its folder and its claims row) to the database check, which takes it back.
inline constexpr const char *kUnfinishedImportMarker = "Import_Unfinished.txt";
// Throws orv::EFileError when the marker cannot be written or removed.
void MarkImportUnfinished(const QString &claimDir);
void MarkImportFinished(const QString &claimDir);

// ---- a change that writes many tables of a claim ----
// A change that rewrites a claim table after table (a claim taken back from the handheld)
// first keeps every table of the claim folder and the claim's row of the data root's
// claims table aside, in a folder of the claim folder, under a marker written once they
// are whole; the change's last step drops them. The writer holds the claim's lock
// throughout, so whoever takes the lock next (LockClaim puts back) finds the marker of a
// writer that has gone, and puts the kept state back: a claim is never left part old and
// part new. Kept tables that no marker vouches for (a kill while they were being kept)
// are removed.
// Throws what the file system or the engine throws when the tables cannot be kept; the
// claim has not changed then. Refuses (orv::EFileError) while an earlier change waits to
// be put back.
void KeepClaimTablesAside(const QString &claimDir, int claimId);
// The change is whole: the marker goes first (from then on the change stands), then the
// kept tables. Throws orv::EFileError when the marker cannot be removed.
void DropKeptClaimTables(const QString &claimDir);
// Puts back what an unfinished change kept aside (true): the claims row, the tables, and
// no table the change made. Throws when something cannot be put back; the marker then
// stays, and the next lock tries again.
bool PutBackKeptClaimTables(const QString &claimDir);

// ---- deferred folder deletion (deldir.db in the data root) ----
// Records the folder in deldir.db (made when missing); a failed table operation shows
// its message and raises the silent abort.
void DeferFolderDelete(const QString &folder);
// Removes the folder when it holds nothing but empty folders; records it when that fails.
void RemoveFolderOrDefer(const QString &folder);
// Removes every recorded folder and forgets it; a folder that still cannot be removed
// stays recorded.
void PurgeDeferredFolders();
