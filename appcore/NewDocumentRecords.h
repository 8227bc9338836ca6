#pragma once
// The records of new claim documents. Every document of a claim is a row of one of the
// claim's own tables, copied from the data root's Empty template when the claim first
// needs them: the Ensure routines make sure the claim holds a kind's tables, the Init
// routines fill a new row (appended by the caller, who posts it) with its first values.
// Also the routines of new and imported claims: the claim's table set, the default
// coverages, the automatic claim file name, the claim's parties in its phone book, and
// the check that a valuation comes from this program's valuation data.
//
// They work on the current claim (FolderTable, GetClaimDir()) and drawer (CabinetTable).
// A failed table operation has shown the safe operation's message and ends the routine
// with the silent abort; what was posted before stays.

#include <QString>
#include <QStringList>

namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db

// The claim counters that number each kind's rows.
inline constexpr int kEstimateCounter = 6;

// ---- the claim's tables, copied from the template when missing ----
// The template files that every claim folder holds.
const QStringList &ClaimTableMasks();
void EnsureClaimTables(const QString &claimDir);
void EnsureEstimateTables(const QString &claimDir);
void EnsureValuationTables(const QString &claimDir);
void EnsureFormTables(const QString &claimDir);
void EnsureReportTable(const QString &claimDir);
void EnsureImageTable(const QString &claimDir);
void EnsureScanDocTable(const QString &claimDir);
void EnsureAttachmentTable(const QString &claimDir);
void EnsureDiagramTable(const QString &claimDir);
void EnsureNotebookTable(const QString &claimDir);
void EnsureBlankPhotoTable(const QString &claimDir);

// ---- first values of a new row (the row is in insert state) ----
void InitImageRecord(orv::db::DataSet *row);
void InitBlankPhotoRecord(orv::db::DataSet *row);
void InitScanDocRecord(orv::db::DataSet *row);
void InitAttachmentRecord(orv::db::DataSet *row);
void InitReportRecord(orv::db::DataSet *row);
void InitDiagramRecord(orv::db::DataSet *row);
void InitNotebookRecord(orv::db::DataSet *row);
void InitValuationRecord(orv::db::DataSet *row);
// A library form chosen by the user, or the library form `formName`. When none is taken
// the row is cancelled and the routine ends with the silent abort.
void InitFormRecord(orv::db::DataSet *row);
void InitNamedFormRecord(orv::db::DataSet *row, const QString &formName);
// What records a new estimate or supplement of `kind` in the open claim's history. The
// history belongs to a subsystem above this library, so the program registers it at
// start; while nothing is registered nothing is recorded.
using NewEstimateRecorder = void (*)(int kind, bool supplement);
void SetNewEstimateRecorder(NewEstimateRecorder recorder);
void RecordNewEstimate(int kind, bool supplement);

// A new estimate of `kind` (2 building, 8 A.P.S., 9 contents, 10 A.L.E.) in the claim's
// Estimate.db; `supplement` marks a supplement row. The claim history, when one is open,
// records it (RecordNewEstimate).
void InitEstimateRecord(orv::db::Table *row, int kind, bool supplement);

// ---- new and imported claims ----
// The coverage rows that the set-up wizards start a claim with.
void AddDefaultCoverages(const QString &claimDir);
void ClearCoverageRows(const QString &claimDir);
// Copies the claim row's parties into the role rows of the claim's LocalPB.db.
void CopyClaimPartiesToPhoneBook();
// True when the valuation row comes from this program's valuation data; otherwise, unless
// `quiet`, says so.
bool CheckValuationOrigin(orv::db::DataSet *row, bool quiet);
