#pragma once
// Data roots as an older program version left them: the tables lack the fields that the
// system-file update adds, the claim tables still have the dropped name fields and a
// short LFBasis. Made from a new data root, so every other table is as usual.

#include "foundation/Schemas.h"
#include "foundation/UpdateFieldLists.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>

namespace orv::test {

inline orv::db::FieldDef fieldDef(const QString &name, orv::db::FieldType type, int size = 0)
{
    orv::db::FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

// The layout of a delivered report-template set.
inline orv::db::TableDef templateSetDef()
{
    orv::db::TableDef def;
    def.fields = {fieldDef(QStringLiteral("TemplateName"), orv::db::FieldType::Alpha, 24),
                  fieldDef(QStringLiteral("ORVANE Standard Header"), orv::db::FieldType::Logical),
                  fieldDef(QStringLiteral("Contents"), orv::db::FieldType::Binary)};
    return def;
}

// Appends one row with the values given (field name -> value) to a table of `folder`.
inline void appendRow(const QString &folder, const QString &table, const QVariantMap &values)
{
    orv::db::Table t(folder, table);
    t.open();
    t.append();
    for (auto it = values.begin(); it != values.end(); ++it)
        t.fieldByName(it.key())->setValue(it.value());
    t.post();
    t.close();
}

// Gives every table of `group` in `folder` the layout an older version made it with.
inline void makeOlderLayout(const QString &folder, SchemaGroup group)
{
    for (const TableUpdate &u : tableUpdates(group)) {
        const QString name = QLatin1String(u.fileName);
        if (!orv::db::tableExists(folder, name))
            continue;
        orv::db::TableDef def = orv::db::tableDefinition(folder, name);
        for (const TMyFieldType &f : u.addedFields) {
            const int at = def.fieldIndex(QLatin1String(f.name));
            if (at < 0)
                continue;
            def.indexes.removeIf([&](const orv::db::IndexDef &i) { return i.fields.contains(def.fields[at].name); });
            def.fields.removeAt(at);
        }
        for (const char *dropped : u.droppedFields)
            if (def.fieldIndex(QLatin1String(dropped)) < 0)
                def.fields.append(fieldDef(QLatin1String(dropped), orv::db::FieldType::Alpha, 20));
        if (u.widening) {
            const int at = def.fieldIndex(QLatin1String(u.widening->name));
            if (at >= 0)
                def.fields[at].size = 20;
        }
        orv::db::restructureTable(folder, name, def);
    }
}

// Makes the data root `root` (a copy of a new one) older: the root, "NewSetup" and the
// "Empty" template.
inline void makeOlderDataRoot(const QString &root)
{
    makeOlderLayout(root, SchemaGroup::Root);
    makeOlderLayout(QDir(root).filePath(QStringLiteral("NewSetup")), SchemaGroup::Root);
    makeOlderLayout(QDir(root).filePath(QStringLiteral("Empty")), SchemaGroup::Claim);
}

} // namespace orv::test
