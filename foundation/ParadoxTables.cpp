/*
 * Connects a schema group's built-in table layouts to the platform's Paradox conversion, which
 * does the work on the files.
 */
#include "foundation/ParadoxTables.h"

orv::paradox::LayoutLookup SchemaLayouts(SchemaGroup group)
{
    // The group is captured by value because the lookup outlives this call; a file name without a
    // schema gives no layout.
    return [group](const QString &fileName) -> std::optional<orv::db::TableDef> {
        if (const TableSchema *schema = findSchema(group, fileName))
            return currentLayout(group, *schema);
        return std::nullopt;
    };
}

std::optional<orv::paradox::TakenIn> TakeInTable(const QString &folder, const QString &fileName, SchemaGroup group)
{
    return orv::paradox::takeInTableFile(folder, fileName, SchemaLayouts(group));
}

QList<orv::paradox::TakenIn> TakeInParadoxTables(const QString &folder, SchemaGroup group)
{
    return orv::paradox::takeInParadoxTables(folder, SchemaLayouts(group));
}
