// The definitions of the tables that ship with the templates and have no built-in
// schema (TemplateTables.h), each from the Part that owns it: the fields that Part reads
// and writes, the keys it searches. Sizes that no Part gives are chosen to hold what the
// Parts put there.
//
// One definition per table: its fields in order, then its indexes (the primary index
// first), then the entry of the list with its place and the Parts that use it.

#include "foundation/TemplateTables.h"

#include "foundation/UpdateFieldLists.h"

namespace {

using enum orv::db::FieldType;
using enum SchemaIndexKind;

// ============================================================ Help folder

// ------------------------------------------------------------ kvwhelp.db, kvchelp.db
// Part 1.126: the help context of each screen; read filtered on "screen = name".

constexpr SchemaField kHelpFields[] = {
    {"screen", Alpha, 60},
    {"HelpTopic", Long},
};

constexpr TemplateTable kTables[] = {
    {TemplatePlace::Help, {"kvwhelp.db", kHelpFields, {}}, "Part 1.126"},
    {TemplatePlace::Help, {"kvchelp.db", kHelpFields, {}}, "Part 1.126 (contractor edition)"},
};

SchemaGroup groupOf(TemplatePlace place)
{
    switch (place) {
    case TemplatePlace::Root:
    case TemplatePlace::Help: return SchemaGroup::Root;
    case TemplatePlace::Empty: return SchemaGroup::Claim;
    case TemplatePlace::CostDb: return SchemaGroup::CostDb;
    case TemplatePlace::Gmt: return SchemaGroup::Gmt;
    }
    return SchemaGroup::Root;
}

} // namespace

std::span<const TemplateTable> templateTables()
{
    return kTables;
}

QList<const TemplateTable *> templateTablesOf(TemplatePlace place)
{
    QList<const TemplateTable *> out;
    for (const TemplateTable &t : kTables)
        if (t.place == place)
            out << &t;
    return out;
}

const TemplateTable *findTemplateTable(TemplatePlace place, const QString &tableName)
{
    const QString key = schemaKey(tableName);
    for (const TemplateTable &t : kTables)
        if (t.place == place && schemaKey(QLatin1String(t.schema.fileName)) == key)
            return &t;
    return nullptr;
}

orv::db::TableDef templateLayout(const TemplateTable &table)
{
    // The Help folder's tables are no data-root tables: no update applies to them.
    if (table.place == TemplatePlace::Help)
        return table.schema.tableDef();
    return currentLayout(groupOf(table.place), table.schema);
}
