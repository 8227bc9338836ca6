#pragma once
// The handheld's price tables as the registry of cost databases gives them: the number of
// a database (DBID), the year-and-quarter of a GMT, and the rows of CB_DBNames and CB_GMTs
// with their writers, which the connect flows use besides the price database export.

#include "handheld/HandheldTables.h"

#include <QString>

class TKVWDBRegistry;

// A database's DBID: the extension of its folder ("DB.3" gives 3); 0 when the extension
// is no number.
int DatabaseDBID(const QString &databaseFolder);
// A GMT folder's extension ("GMT.041" gives "041").
QString GMTYearQtr(const QString &gmtFolder);

// One row per database: the building list, then the contents list, in registry order;
// Type 1 for building, 2 for contents.
HandheldRows DBNamesRows(const TKVWDBRegistry &registry);
// One row per GMT of every database in the same order; a GMT whose "id.db" cannot be
// opened or read is left out.
HandheldRows GMTsRows(const TKVWDBRegistry &registry);

// CB_DBNames and CB_GMTs into `folder` (ending with "/"), from the program's registry.
bool BuildDBNamesTable(const QString &folder);
bool BuildGMTsTable(const QString &folder);
