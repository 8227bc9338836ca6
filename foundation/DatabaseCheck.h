#pragma once
// The database check: every table directly in a folder (the data root) is verified by
// the table engine, and a damaged one is rebuilt from its own layout with every row that
// can still be read. Problems go to the update window's log. Over a sound claims table,
// the claim folders that an import made but never stored a claim for (a crash in the
// middle of a batch) are removed once they are an hour old.

#include <QString>

class UpdateSteps;

// Checks the tables of `folder`, skipping the auxiliary tables that other programs
// bring and ExtraClm.db. Returns true when every table was sound or was rebuilt; false
// when a table could not be fixed or the check ended early (the log says which).
bool CheckDatabaseFolder(UpdateSteps &form, const QString &folder);

// Raises the numbering bases of the areas of one claim folder (Areas.db) that sit below
// them, so that a new custom or split item cannot take a number of the cost database's
// range. A folder without the table is left alone; a failure goes to the log.
void RepairAreaCounters(UpdateSteps &form, const QString &claimFolder);
