/*
 * Turns the registered cost databases and their GMTs into rows for the handheld's price tables and
 * hands them to WriteHandheldTable. A conversion calls ConvertDatabaseRows for one database after
 * another on the same HandheldPriceRows, whose counters run on between calls, then adds units and
 * factors and ends with WriteDatabaseTables. The name and GMT tables can also be built alone from
 * the registry. Values in a row follow the field order of the table's layout, so the two must be
 * changed together. SafeOpen returns true on failure, which is why a true result leads to a skip
 * or a false return.
 */
#include "handheld/HandheldPriceTables.h"

#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QFileInfo>

// The suffix is the text after the last dot, read as a decimal number, so "DB.041" would give 41
// and "DB.old" gives 0.
int DatabaseDBID(const QString &databaseFolder)
{
    bool ok = false;
    const int id = QFileInfo(databaseFolder).suffix().toInt(&ok);
    return ok ? id : 0;
}

QString GMTYearQtr(const QString &gmtFolder)
{
    // Kept as text, so that a leading zero survives into the three-character YearQtr field.
    return QFileInfo(gmtFolder).suffix();
}

namespace {

// Calls `each` for every database of the building list, then of the contents list, with
// its handheld type.
template <typename Each>
void forEachDatabase(const TKVWDBRegistry &registry, Each each)
{
    // The order of the two loops is the row order of CB_DBNames and CB_GMTs.
    for (const auto &db : registry.BuildingList)
        each(*db, 1);
    for (const auto &db : registry.ContentsList)
        each(*db, 2);
}

} // namespace

HandheldRows DBNamesRows(const TKVWDBRegistry &registry)
{
    HandheldRows rows;
    forEachDatabase(registry, [&](const TKVWDatabase &db, int type) {
        rows.push_back({db.Name, DatabaseDBID(db.Path), type});
    });
    return rows;
}

HandheldRows GMTsRows(const TKVWDBRegistry &registry)
{
    HandheldRows rows;
    forEachDatabase(registry, [&](const TKVWDatabase &db, int) {
        for (const auto &gmt : db.GMTs) {
            // Opened inside the loop and closed by the scope guard, which is set up after the open
            // has succeeded; a failed open therefore closes nothing.
            orv::db::Table id(gmt->Path, QStringLiteral("id.db"));
            try {
                if (SafeOpen(&id, 999))
                    continue;
                const SafeCloseScope closer(&id);
                id.first();
                // An "id.db" without a row has no name or version to give, so its GMT is left out
                // as well.
                if (id.eof())
                    continue;
                rows.push_back({DatabaseDBID(db.Path), GMTYearQtr(gmt->Path), id.fieldByName(QStringLiteral("Name"))->asString(),
                                id.fieldByName(QStringLiteral("Type"))->asString(),
                                id.fieldByName(QStringLiteral("Owner"))->asString(),
                                id.fieldByName(QStringLiteral("Version"))->asFloat()});
            } catch (const std::exception &) {
                // A GMT that cannot be read is left out.
            }
        }
    });
    return rows;
}

bool BuildDBNamesTable(const QString &folder)
{
    // Without a registry there is nothing to list, and the table in the folder is left as it is.
    if (!DBRegistry)
        return false;
    return WriteHandheldTable(folder, DBNamesTable(), DBNamesRows(*DBRegistry),
                              QStringLiteral("Codebase not initialized in Build DBNames"));
}

bool BuildGMTsTable(const QString &folder)
{
    if (!DBRegistry)
        return false;
    return WriteHandheldTable(folder, GMTsTable(), GMTsRows(*DBRegistry), QStringLiteral("Codebase not initialized in Build GMTs"));
}

// Walks "REPS.DB" once in table order: the outer loop finds a category row and the inner one takes
// the items below it, both moving the same cursor. The order of the rows is thus what ties an item
// to its category.
bool ConvertDatabaseRows(HandheldPriceRows &rows, const TKVWDatabase &database, int kind,
                         const std::function<void(int done, int total)> &progress)
{
    const int dbId = DatabaseDBID(database.Path);
    // The kind goes in as 0 or 1 here; WriteDatabaseTables raises it to the stored Type. The row
    // is added before "REPS.DB" is opened, so it stays in the rows when the function returns
    // false.
    rows.DBNames.push_back({database.Name, dbId, kind});

    orv::db::Table repairs(database.Path, QStringLiteral("REPS.DB"));
    if (SafeOpen(&repairs, 999))
        return false;
    const SafeCloseScope closer(&repairs);
    // The fields are looked up once and read the current row, so their values change with each
    // move of the cursor.
    orv::db::Field *level = repairs.fieldByName(QStringLiteral("Level"));
    orv::db::Field *parent = repairs.fieldByName(QStringLiteral("Parent"));
    orv::db::Field *scopes = repairs.fieldByName(QStringLiteral("Scopes"));
    orv::db::Field *unique = repairs.fieldByName(QStringLiteral("Unique"));
    orv::db::Field *name = repairs.fieldByName(QStringLiteral("Name"));
    orv::db::Field *uom = repairs.fieldByName(QStringLiteral("UOM"));
    orv::db::Field *floodId = repairs.fieldByName(QStringLiteral("FloodID"));
    orv::db::Field *options = repairs.fieldByName(QStringLiteral("Options"));
    const auto isCategory = [&] { return level->asInteger() == 1 && parent->asInteger() == 0 && scopes->asInteger() == 0; };
    // The item rows of the category from the current row on, up to the next category.
    const auto convertCategoryItems = [&] {
        // Stops on the next category without moving past it, so that the outer loop meets that row
        // and starts a new category there.
        while (!repairs.eof()) {
            const int s = scopes->asInteger();
            const int p = parent->asInteger();
            // True unless Scopes and Parent are both zero or both negative. Scopes 3 with Parent 0
            // is an item, and so is Scopes 0 with Parent 5; 0 and 0 is not, which keeps category
            // rows out, and -1 with -1 is passed over.
            if ((s != 0 && p >= 0) || (s >= 0 && p != 0)) {
                // The category number is the one of the category row pushed last, while the item
                // number rises by one for each item and does not restart with a category.
                rows.Items.push_back({dbId, rows.CatID, rows.RepID++, unique->asInteger(), level->asInteger(),
                                      name->asString(), p, uom->asInteger(), s, floodId->asInteger(), options->asInteger()});
            } else if (isCategory()) {
                return;
            }
            repairs.next();
        }
    };
    const int count = repairs.recordCount();
    repairs.first();
    while (!repairs.eof()) {
        // Rows ahead of the first category belong to none and are skipped.
        if (!isCategory()) {
            repairs.next();
            continue;
        }
        rows.Categories.push_back({dbId, rows.CatID, name->asString(), unique->asInteger()});
        repairs.next();
        convertCategoryItems();
        // At the end of the table there is no current record to ask for, so the full count is
        // reported.
        if (progress)
            progress(repairs.eof() ? count : repairs.recNo(), count);
        // Leaving before the increment keeps CatID at the last category used. From CatID 1, three
        // categories take 1, 2 and 3, and the next database starts at 3; the keys still begin with
        // the database number.
        if (repairs.eof())
            break;
        ++rows.CatID;
    }

    // A side table that does not open adds no rows and does not make the conversion fail.
    const auto readAll = [&](const char *table, auto row) {
        orv::db::Table t(database.Path, QLatin1String(table));
        if (SafeOpen(&t, 999))
            return;
        for (t.first(); !t.eof(); t.next())
            row(t);
        SafeClose(&t, 999);
    };
    const auto text = [](orv::db::Table &t, const char *f) { return t.fieldByName(QLatin1String(f))->asString(); };
    const auto number = [](orv::db::Table &t, const char *f) { return t.fieldByName(QLatin1String(f))->asInteger(); };
    readAll("Scopes.DB", [&](orv::db::Table &t) {
        rows.Scopes.push_back({dbId, number(t, "ScopeIndex"), text(t, "Description"), text(t, "Screen")});
    });
    readAll("Trades.DB", [&](orv::db::Table &t) { rows.Trades.push_back({dbId, number(t, "Trade"), text(t, "Name")}); });
    readAll("SubTrade.DB", [&](orv::db::Table &t) {
        rows.SubTrades.push_back({dbId, number(t, "Trade"), number(t, "SubTrade"), text(t, "Name")});
    });
    return true;
}

bool ReadUnitsAndFactors(HandheldPriceRows &rows, const QString &databaseDir, const QString &gmtDir)
{
    orv::db::Table uom(databaseDir, QStringLiteral("UOM.db"));
    // Looked up before the open, because the five-digit table is preferred wherever the GMT has
    // one.
    const bool fiveDigit = orv::db::tableExists(gmtDir, QStringLiteral("locfacs5.db"));
    orv::db::Table locfacs(gmtDir, fiveDigit ? QStringLiteral("locfacs5.db") : QStringLiteral("locfacs.db"));
    if (SafeOpen(&uom, 999))
        return false;
    const SafeCloseScope uomCloser(&uom);
    if (SafeOpen(&locfacs, 999))
        return false;
    const SafeCloseScope locfacsCloser(&locfacs);
    // The old rows are dropped after both tables are open, so a false return leaves them
    // untouched. Clearing also means that a second call replaces units and factors instead of
    // adding to them.
    rows.UOM.clear();
    rows.LocF.clear();
    // UOM rows are numbered afresh from 1 in table order.
    int unique = 0;
    for (uom.first(); !uom.eof(); uom.next())
        rows.UOM.push_back({++unique, uom.fieldByName(QStringLiteral("Code"))->asInteger(),
                            uom.fieldByName(QStringLiteral("Label"))->asString(),
                            uom.fieldByName(QStringLiteral("Name"))->asString(),
                            uom.fieldByName(QStringLiteral("ShowUser"))->asBoolean() ? QStringLiteral("Y") : QStringLiteral("N")});
    const auto f = [&](const char *name) { return locfacs.fieldByName(QLatin1String(name)); };
    // The order Average, Labor, Material, Equipment is that of the CB_LocF fields; a swap would
    // put a factor into the wrong column without an error.
    for (locfacs.first(); !locfacs.eof(); locfacs.next())
        rows.LocF.push_back({f("UniqueTransaction")->asInteger(), f("City")->asString(), f("StateAbb")->asString(),
                             f("Zip")->asString(), f("Average")->asFloat(), f("Labor")->asFloat(), f("Material")->asFloat(),
                             f("Equipment")->asFloat()});
    return true;
}

void ReadGMTItems(HandheldPriceRows &rows, int databaseId, const QString &gmtDir)
{
    try {
        orv::db::Table items(gmtDir, QStringLiteral("Items.db"));
        // The filter is off so that the whole item table is read.
        items.setFiltered(false);
        if (SafeOpen(&items, 999))
            return;
        const SafeCloseScope closer(&items);
        const auto f = [&](const char *name) { return items.fieldByName(QLatin1String(name)); };
        orv::db::Field *unique = f("Unique"), *scope = f("Scope"), *trade = f("Trade"), *subtrade = f("Subtrade"),
                       *waste = f("Waste"), *floodId = f("FloodID");
        for (items.first(); !items.eof(); items.next())
            rows.GMTItems.push_back({databaseId, unique->asInteger(), scope->asInteger(), trade->asInteger(),
                                     subtrade->asInteger(), waste->asFloat(), floodId->asInteger()});
    } catch (const std::exception &) {
        // A GMT whose items cannot be read adds none.
    }
}

bool WriteDatabaseTables(const QString &folder, const HandheldPriceRows &rows, bool withUnits)
{
    const QString warning = QStringLiteral("Codebase not initialized in ProcessCodeBase");
    HandheldRows names = rows.DBNames;
    // Changes kind 0 and 1 into Type 1 and 2, as DBNamesRows writes them. It works on a copy, so
    // writing the same rows twice does not raise the type twice.
    for (std::vector<QVariant> &row : names)
        row[2] = row[2].toInt() + 1;
    const std::pair<const HandheldTableLayout *, const HandheldRows *> tables[] = {
        {&DBNamesTable(), &names},   {&CatTable(), &rows.Categories},      {&ScopesTable(), &rows.Scopes},
        {&TradesTable(), &rows.Trades}, {&SubTradesTable(), &rows.SubTrades}, {&RepsTable(), &rows.Items},
        {&UOMTable(), &rows.UOM},    {&LocFTable(), &rows.LocF},
    };
    for (const auto &[layout, tableRows] : tables) {
        // Comparing addresses works because a layout function returns the same static object each
        // time.
        if (!withUnits && (layout == &UOMTable() || layout == &LocFTable()))
            continue;
        // The tables written before a failure stay in the folder.
        if (!WriteHandheldTable(folder, *layout, *tableRows, warning))
            return false;
    }
    return true;
}
