/*
 * Changes a table's layout by closing it, editing a copy of its definition and handing that to the
 * engine. Each public routine checks the table's state and passes its edit as a lambda to
 * restructure, which does the closing, changing and reopening. Adding and dropping first look at
 * the open table and return early when there is nothing to do. After a failed change the adding
 * routine leaves the table closed, the others open it again.
 */
#include "foundation/Restructure.h"

#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

namespace {

using orv::db::FieldDef;
using orv::db::TableDef;

void checkRestructurable(const orv::db::Table &table)
{
    if (!table.active())
        throw orv::EDatabaseError(QStringLiteral("Table must be opened to restructure"));
    if (!table.exclusive())
        throw orv::EDatabaseError(QStringLiteral("Table must be opened exclusively to restructure"));
}

// Closes the table, gives it the layout that `change` makes of its current one, and opens
// it again (also after a failure, unless `reopenOnFailure` is off).
template <typename Change> void restructure(orv::db::Table &table, bool reopenOnFailure, Change &&change)
{
    const QString db = table.databaseName();
    const QString name = table.tableName();
    table.close();
    try {
        // Read anew after the close, so the lambdas look their fields up again in this copy and do
        // not reuse earlier positions.
        TableDef def = orv::db::tableDefinition(db, name);
        QHash<QString, QString> renamed;
        change(def, renamed);
        orv::db::restructureTable(db, name, def, renamed);
    } catch (...) {
        if (reopenOnFailure)
            table.open();
        throw;
    }
    table.open();
}

} // namespace

void RestructureAddFields(orv::db::Table &table, std::span<const TMyFieldType> fields)
{
    checkRestructurable(table);
    const TableDef &current = table.definition();
    bool missing = false;
    for (const TMyFieldType &f : fields)
        missing = missing || current.fieldIndex(QLatin1String(f.name)) < 0;
    // Leaves the table open and untouched, without a close and reopen.
    if (!missing)
        return;
    try {
        restructure(table, false, [&](TableDef &def, QHash<QString, QString> &) {
            for (const TMyFieldType &f : fields) {
                // Skips fields the table already has; only the missing ones are appended.
                if (def.fieldIndex(QLatin1String(f.name)) >= 0)
                    continue;
                FieldDef added;
                added.name = QLatin1String(f.name);
                added.type = f.type;
                added.size = f.size;
                def.fields.append(added);
            }
        });
    } catch (const orv::Exception &e) {
        // Turns other engine exceptions into the one type callers are promised, keeping the
        // message.
        throw orv::EDatabaseError(e.message());
    }
}

void RestructureDropField(orv::db::Table &table, const QString &fieldName)
{
    RestructureDropFields(table, {fieldName});
}

void RestructureDropFields(orv::db::Table &table, const QStringList &fieldNames)
{
    checkRestructurable(table);
    const auto present = [&](const TableDef &def) {
        QStringList names;
        for (const QString &name : fieldNames)
            if (def.fieldIndex(name) >= 0)
                names << def.fields[def.fieldIndex(name)].name;
        return names;
    };
    if (present(table.definition()).isEmpty())
        return;
    restructure(table, true, [&](TableDef &def, QHash<QString, QString> &) {
        for (const QString &name : present(def)) {
            def.fields.removeAt(def.fieldIndex(name));
            // An index goes as a whole: one on fields A and B is removed when only A is dropped.
            def.indexes.removeIf([&](const orv::db::IndexDef &index) {
                return index.fields.contains(name, Qt::CaseInsensitive);
            });
        }
    });
}

void RestructureChangeField(orv::db::Table &table, const orv::db::Field *field, const TMyFieldType &change)
{
    checkRestructurable(table);
    // Copied while the table is still open, because restructure closes it before the lambda runs.
    const QString oldName = field->fieldName();
    restructure(table, true, [&](TableDef &def, QHash<QString, QString> &renamed) {
        const int at = def.fieldIndex(oldName);
        if (at < 0)
            throw orv::EDatabaseError(QStringLiteral("Field not found: %1").arg(oldName));
        FieldDef &f = def.fields[at];
        const QString newName = change.name ? QLatin1String(change.name) : QString();
        // The comparison respects case, so a change from "price" to "Price" counts as a rename.
        if (!newName.isEmpty() && newName != f.name) {
            // Index keys refer to fields by name and have to follow the rename; this runs while
            // f.name still holds the old name.
            for (orv::db::IndexDef &index : def.indexes)
                for (QString &key : index.fields)
                    if (key.compare(f.name, Qt::CaseInsensitive) == 0)
                        key = newName;
            // Maps new name to old: renaming "Price" to "Cost" stores "Cost" with "Price". It has
            // to come before f.name is overwritten.
            renamed.insert(newName, f.name);
            f.name = newName;
        }
        if (change.type != orv::db::FieldType::Unknown)
            f.type = change.type;
        if (change.size != 0)
            f.size = change.size;
    });
}
