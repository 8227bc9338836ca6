#pragma once
// The handheld's price tables as the registry of cost databases gives them: the number of
// a database (DBID), the year-and-quarter of a GMT, and the rows of CB_DBNames and CB_GMTs
// with their writers, which the connect flows use besides the price database export.

#include "handheld/HandheldTables.h"

#include <QString>

#include <functional>

class TKVWDBRegistry;
class TKVWDatabase;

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

// The rows of the price tables while a conversion collects them. The category and item
// numbers run on over all databases of one conversion; the category number is not
// advanced between databases, so the last category of one and the first of the next share
// it.
struct HandheldPriceRows {
    HandheldRows DBNames, Categories, Scopes, Trades, SubTrades, Items, UOM, LocF, GMTs, GMTItems;
    int CatID = 1;
    int RepID = 1;
};

// One database (kind 0 building, 1 contents) into the rows: its CB_DBNames row, the
// categories and items of its "REPS.DB" in table order, its scopes, trades and subtrades.
// `progress` (when set) hears the rows walked of the catalogue after each category. False
// when "REPS.DB" cannot be opened (after the safe open's message).
bool ConvertDatabaseRows(HandheldPriceRows &rows, const TKVWDatabase &database, int kind,
                         const std::function<void(int done, int total)> &progress);
// The units of "UOM.db" in `databaseDir` and the location factors of `gmtDir` ("locfacs5.db"
// when it holds one, else "locfacs.db"); false when either cannot be opened.
bool ReadUnitsAndFactors(HandheldPriceRows &rows, const QString &databaseDir, const QString &gmtDir);
// One GMT's "Items.db" into the GMT item rows; a table that cannot be read adds nothing.
void ReadGMTItems(HandheldPriceRows &rows, int databaseId, const QString &gmtDir);
// Writes CB_DBNames, CB_Cat, CB_Scopes, CB_Trades, CB_SubTrades, CB_Reps and, with
// `withUnits`, CB_UOM and CB_LocF into `folder`; stops at the first that cannot be written.
bool WriteDatabaseTables(const QString &folder, const HandheldPriceRows &rows, bool withUnits);
