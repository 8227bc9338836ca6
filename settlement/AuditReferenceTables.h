#pragma once
// The reference tables of a cost database that the electronic audit reads: the items whose
// zero depreciation is accepted (DepAudit.db), the item groups with a quantity threshold
// (Excess_Names.DB, Excess_Items.DB) and the pairs of item groups that must not appear
// together in one area (OverLapN.DB, OverLapS.DB).
#include <QString>

#include <utility>
#include <vector>

// Makes the five tables, empty, in `folder` (a table that exists is left as it is).
void CreateAuditReferenceTables(const QString &folder);

// The demonstration rows, matching the items of the demonstration claim, written into the
// tables of the cost database `folder` when they are empty.
void WriteDemoAuditReferenceRows(const QString &folder);
// The folder of the demonstration cost database of `dataRoot`; throws orv::Exception when
// it has none.
QString DemoCostDatabaseDir(const QString &dataRoot);
