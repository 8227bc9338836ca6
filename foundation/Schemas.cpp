/*
 * Turns the built-in constant layouts into table definitions, and creates tables from them or
 * rebuilds the indexes and checks of existing ones. A table name is reduced by schemaKey(), found
 * in its group's list by findSchema() and converted by tableDef(); currentLayout() then applies
 * the group's update list. makeTableFromSchema() joins these steps: it tries to create the file
 * and takes the engine's "table exists" error as the sign to rebuild instead. A new file gets the
 * current layout, while a rebuild is handed the schema as first designed. Definitions are built
 * anew on each call.
 */
#include "foundation/Schemas.h"

#include "foundation/UpdateFieldLists.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"
#include "platform/db/TableOps.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

using orv::db::FieldDef;
using orv::db::FieldType;
using orv::db::IndexDef;
using orv::db::TableDef;

namespace {

// The hourglass while a table is made or rebuilt (only where there is a screen).
class BusyCursor {
public:
    // The cast gives null for a plain QCoreApplication, and also when there is no application
    // object, so the cursor calls are skipped in both cases.
    BusyCursor()
        : m_shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    // Qt keeps override cursors on a stack, so the destructor of a copy would pop one entry too
    // many.
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_shown;
};

// A check value written as text, in the field's type; null when there is none.
QVariant checkValue(const char *text, FieldType type)
{
    if (!text)
        return {};
    const QString s = QString::fromUtf8(text);
    bool ok = true;
    QVariant v;
    switch (type) {
    case FieldType::Logical:
        ok = s == QLatin1String("True") || s == QLatin1String("False");
        v = s == QLatin1String("True");
        break;
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::Autoinc: v = s.toInt(&ok); break;
    case FieldType::Number:
    case FieldType::Money: v = s.toDouble(&ok); break;
    default: v = s; break;
    }
    // Text that does not parse counts as no check: "0.25" in a Short field fails toInt() and gives
    // null, as "1" does in a Logical field.
    return ok ? v : QVariant();
}

QString tableFolder(const QString &databaseName)
{
    const QString folder = orv::db::Session::instance().databaseFolder(databaseName);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw orv::EDBEngineError(QStringLiteral("Invalid path: %1").arg(databaseName), orv::db::ErrIo);
    return folder;
}

} // namespace

void ProtectUserTable(const QString &folder)
{
    const QString path = orv::db::findEntryNoCase(folder, QStringLiteral("CONTROL.DB"));
    constexpr QFile::Permissions others = QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Setting permissions replaces the whole set, so a file at 0644 ends at 0660. A file that
    // gives others nothing keeps its mode.
    if (!path.isEmpty() && (QFile::permissions(path) & others))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

QString schemaKey(const QString &tableName)
{
    // Upper-casing first lets one suffix test serve any case: "Claims.db" becomes "CLAIMS.DB",
    // then "CLAIMS".
    QString key = tableName.toUpper();
    if (key.endsWith(QLatin1String(".DB")))
        key.chop(3);
    return key;
}

QStringList SchemaIndex::keyFields() const
{
    QStringList out;
    // The first null ends the key; an index that fills all kMaxKeyFields entries has no null and
    // ends with the array.
    for (const char *f : fields) {
        if (!f)
            break;
        out << QString::fromUtf8(f);
    }
    return out;
}

TableDef TableSchema::tableDef() const
{
    TableDef def;
    for (const SchemaField &sf : fields) {
        FieldDef f;
        f.name = QString::fromUtf8(sf.name);
        f.type = sf.type;
        f.size = sf.size;
        f.required = sf.check.required;
        f.minValue = checkValue(sf.check.minValue, sf.type);
        f.maxValue = checkValue(sf.check.maxValue, sf.type);
        f.defaultValue = checkValue(sf.check.defaultValue, sf.type);
        if (sf.check.picture)
            f.picture = QString::fromUtf8(sf.check.picture);
        def.fields << f;
    }
    for (const SchemaIndex &si : indexes) {
        IndexDef i;
        i.name = QString::fromUtf8(si.name);
        i.fields = si.keyFields();
        i.primary = si.kind == SchemaIndexKind::Primary;
        i.unique = i.primary;
        // A case-sensitive secondary index is the kind left with none of these flags set.
        i.caseInsensitive = si.kind == SchemaIndexKind::CaseInsensitive;
        def.indexes << i;
    }
    def.blockSize = blockSize;
    return def;
}

std::span<const TableSchema *const> schemasOf(SchemaGroup group)
{
    switch (group) {
    case SchemaGroup::Root: return rootSchemas();
    case SchemaGroup::Claim: return claimSchemas();
    case SchemaGroup::CostDb: return costDbSchemas();
    case SchemaGroup::Gmt: return gmtSchemas();
    }
    // Reached only by a value outside the enumeration, for which findSchema() then finds nothing.
    return {};
}

const TableSchema *findSchema(SchemaGroup group, const QString &tableName)
{
    const QString key = schemaKey(tableName);
    for (const TableSchema *s : schemasOf(group))
        if (schemaKey(QLatin1String(s->fileName)) == key)
            return s;
    return nullptr;
}

TableDef currentLayout(SchemaGroup group, const TableSchema &schema)
{
    TableDef def = schema.tableDef();
    const TableUpdate *update = findTableUpdate(group, QLatin1String(schema.fileName));
    if (!update)
        return def;
    // A field already there stays as it is, also when the list gives it another type.
    for (const TMyFieldType &added : update->addedFields) {
        // Appending keeps the positions of the designed fields. An added field carries no validity
        // checks.
        if (def.fieldIndex(QLatin1String(added.name)) < 0) {
            FieldDef f;
            f.name = QString::fromUtf8(added.name);
            f.type = added.type;
            f.size = added.size;
            def.fields << f;
        }
    }
    for (const char *dropped : update->droppedFields) {
        // The position is looked up anew for each name, since a removal shifts the fields behind
        // it. A name in both lists ends up absent, because dropping follows adding.
        const int i = def.fieldIndex(QLatin1String(dropped));
        if (i >= 0)
            def.fields.removeAt(i);
    }
    if (const FieldWidening *w = update->widening) {
        const int i = def.fieldIndex(QLatin1String(w->name));
        // The size only grows: with a target of 30, a field of 20 becomes 30 and one of 40 stays
        // at 40.
        if (i >= 0 && def.fields[i].type == FieldType::Alpha && def.fields[i].size < w->size)
            def.fields[i].size = w->size;
    }
    return def;
}

void makeTableFromSchema(SchemaGroup group, orv::db::Table &table, bool force)
{
    const TableSchema *schema = findSchema(group, table.tableName());
    if (!schema)
        return;
    BusyCursor busy;
    // This comes before the existence test, so a bad database name raises an error even without
    // force.
    const QString folder = tableFolder(table.databaseName());
    // An existing file is found without regard to case; a new one takes the layout's name.
    const QString path = orv::db::findTableFile(folder, QLatin1String(schema->fileName));
    if (!force && !QFileInfo::exists(path))
        return;
    bool exists = false;
    try {
        // Creation is tried even when the file was found above; the error code, not that test,
        // decides between creating and rebuilding.
        orv::db::createTableFile(path, currentLayout(group, *schema));
    } catch (const orv::EDBEngineError &e) {
        if (e.errorCode() != orv::db::ErrTableExists)
            throw;
        exists = true;
    }
    if (exists) {
        try {
            // Thrown inside the try, so that an open claim table ends in the same warning as a
            // failed rebuild.
            if (table.active())
                throw orv::EDatabaseError(QStringLiteral("Table is busy: %1").arg(table.displayName()));
            orv::db::setIndexesAndChecks(folder, QFileInfo(path).fileName(), schema->tableDef());
        } catch (const orv::EDatabaseError &e) {
            // A claim table that cannot be rebuilt is reported in a warning and left as it is.
            if (group != SchemaGroup::Claim)
                throw;
            orv::Messages().messageDlg(e.message(), orv::MsgDlgType::Warning, orv::mbOK);
        }
    }
    // Runs after any root table is created or rebuilt, not only the user table.
    if (group == SchemaGroup::Root)
        ProtectUserTable(folder);
}
