#pragma once
// The upgrade of a data root's tables when a newer program first runs on it.
#include <QString>

// True when the data root's "Empty" template lacks the newest column (the query
// "SELECT DTIDiff FROM Estimate" cannot be opened there), or when Updates/force.txt asks
// for the upgrade.
bool IsSystemUpdateNeeded(const QString &dataRoot);
