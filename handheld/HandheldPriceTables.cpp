#include "handheld/HandheldPriceTables.h"

#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "platform/db/Table.h"

#include <QFileInfo>

int DatabaseDBID(const QString &databaseFolder)
{
    bool ok = false;
    const int id = QFileInfo(databaseFolder).suffix().toInt(&ok);
    return ok ? id : 0;
}

QString GMTYearQtr(const QString &gmtFolder)
{
    return QFileInfo(gmtFolder).suffix();
}

namespace {

// Calls `each` for every database of the building list, then of the contents list, with
// its handheld type.
template <typename Each>
void forEachDatabase(const TKVWDBRegistry &registry, Each each)
{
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
            orv::db::Table id(gmt->Path, QStringLiteral("id.db"));
            try {
                if (SafeOpen(&id, 999))
                    continue;
                const SafeCloseScope closer(&id);
                id.first();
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
