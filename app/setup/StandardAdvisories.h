#pragma once
// The advisory texts that a new installation starts with (Advisory.db of the data root),
// shown by the "Audit Message" window.
#include <QString>

// Writes the standard advisories into the data root's Advisory.db, replacing rows with
// the same numbers. Engine failures reach the caller.
void WriteStandardAdvisories(const QString &dataRoot);
