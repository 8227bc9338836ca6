#pragma once
// What the claim commands do to a claim's documents: locking every estimate, fill-in form
// and report when the claim is closed (with a supplement-lock row for each form and
// report), and the claim tree's document commands on a section table: soft delete,
// restore, pack and locking an estimate.
//
// Documents are deleted softly by negating their UniqueTransaction; restore negates it
// back, pack removes the negative rows for good. A failed safe table operation has shown
// its message and ends the routine with the silent abort; rows posted before it stay.

#include <QString>

#include <functional>

class TKVWHistory;
namespace orv::db {
class Table;
}

// Deletes the current claim (FolderTable's row) for good: under its claim lock, first the
// claim folder with all its files, then the row through `deleteRow`; the lock is let go
// afterwards, so no other workstation can open the claim while its folder goes. False,
// after the lock routine's in-use warning, when another program holds the claim.
bool DeleteClaimUnderLock(const std::function<void()> &deleteRow);

// Supplement-lock kinds of suplocks.db.
inline constexpr int kSupLockForm = 1;
inline constexpr int kSupLockReport = 2;

// Locks every estimate of Estimate.db (when the folder has one) that is not locked and not
// an A.L.E. estimate (type 10), adding the closing action of its kind: 14 to 16, for a
// supplement 21 to 23. Other types get no action.
void LockEstimatesForClose(const QString &claimDir, TKVWHistory &history);
// Locks every unlocked fill-in form of Form.db, with one supplement-lock row each.
void LockFormsForClose(const QString &claimDir);
// Locks every unlocked report of Report.db, with one supplement-lock row each, and then
// has `lockReport` (when given) store the report's locked copy.
void LockReportsForClose(const QString &claimDir, const std::function<void(int reportId)> &lockReport);

// The section's name in the restore and pack windows ("..." for other kinds).
QString RestoreKindName(int kind);
QString PackKindName(int kind);

// Deletes document `id` of the section table softly. `beforeChange` runs once the row is
// found, before it changes (the shown document is closed there). Deleting an estimate
// also frees its coverage row (ApplyCoverage) and removes its mould sub-estimate
// (TrackMold). False when there is no such row. The table is closed afterwards.
bool DeleteSectionDocument(orv::db::Table *section, int id, const std::function<void()> &beforeChange);
// Restores the first deleted document of the section in table order; false when there is
// none or the table file does not exist. The table is closed afterwards.
bool RestoreSectionDocument(orv::db::Table *section);
// Removes the deleted documents for good and packs the table. Failures (the exclusive open
// included) reach the caller as exceptions; the table is left closed.
void PackSectionTable(orv::db::Table *section);
// Locks the first live estimate of `kind` in the section's estimate table after the
// question naming `nodeText`, adding the locking action (10 to 12, supplements 18 to 20)
// to `history`. Returns the locked estimate's Description; empty when it was locked
// already, the user said No or there is none. The table is closed afterwards.
QString LockSectionEstimate(orv::db::Table *estimates, int kind, const QString &nodeText, TKVWHistory &history);
