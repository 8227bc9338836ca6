#include "foundation/Schemas.h"

#include "foundation/UpdateFieldLists.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDb.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"

#include <QCoreApplication>
#include <QCursor>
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
    return ok ? v : QVariant();
}

void copyChecks(FieldDef &to, const FieldDef &from)
{
    to.required = from.required;
    to.minValue = from.minValue;
    to.maxValue = from.maxValue;
    to.defaultValue = from.defaultValue;
    to.picture = from.picture;
}

QString tableFolder(const QString &databaseName)
{
    const QString folder = orv::db::Session::instance().databaseFolder(databaseName);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw orv::EDBEngineError(QStringLiteral("Invalid path: %1").arg(databaseName), orv::db::ErrIo);
    return folder;
}

// Gives the existing table at `path` the indexes and validity checks of `schema`, keeping
// its fields and rows. One transaction: when anything fails (a unique index that the rows
// violate, a key field that the table lacks) the table stays as it was.
void rebuildIndexesAndChecks(const QString &path, const TableSchema &schema)
{
    const auto conn = orv::db::SqliteConnection::open(path);
    const orv::db::TableFileInfo info = orv::db::readTableFile(*conn);
    const TableDef layout = schema.tableDef();

    TableDef def = info.def;
    for (FieldDef &f : def.fields) {
        const int i = layout.fieldIndex(f.name);
        copyChecks(f, i >= 0 ? layout.fields[i] : FieldDef());
    }
    def.indexes.clear();
    for (IndexDef index : layout.indexes) {
        for (QString &key : index.fields) {
            const int i = def.fieldIndex(key);
            if (i >= 0)
                key = def.fields[i].name;
        }
        def.indexes << index;
    }
    def.blockSize = layout.blockSize;

    conn->begin();
    try {
        orv::db::rebuildIndexes(*conn, info.innerName, def);
        orv::db::writeTableDef(*conn, def);
        conn->commit();
    } catch (...) {
        conn->rollback();
        throw;
    }
}

} // namespace

QString schemaKey(const QString &tableName)
{
    QString key = tableName.toUpper();
    if (key.endsWith(QLatin1String(".DB")))
        key.chop(3);
    return key;
}

QStringList SchemaIndex::keyFields() const
{
    QStringList out;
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
        if (def.fieldIndex(QLatin1String(added.name)) < 0) {
            FieldDef f;
            f.name = QString::fromUtf8(added.name);
            f.type = added.type;
            f.size = added.size;
            def.fields << f;
        }
    }
    for (const char *dropped : update->droppedFields) {
        const int i = def.fieldIndex(QLatin1String(dropped));
        if (i >= 0)
            def.fields.removeAt(i);
    }
    if (const FieldWidening *w = update->widening) {
        const int i = def.fieldIndex(QLatin1String(w->name));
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
    const QString folder = tableFolder(table.databaseName());
    // An existing file is found without regard to case; a new one takes the layout's name.
    const QString path = orv::db::findTableFile(folder, QLatin1String(schema->fileName));
    if (!force && !QFileInfo::exists(path))
        return;
    try {
        orv::db::createTableFile(path, currentLayout(group, *schema));
        return;
    } catch (const orv::EDBEngineError &e) {
        if (e.errorCode() != orv::db::ErrTableExists)
            throw;
    }
    try {
        if (table.active())
            throw orv::EDatabaseError(QStringLiteral("Table is busy: %1").arg(table.displayName()));
        rebuildIndexesAndChecks(path, *schema);
    } catch (const orv::EDatabaseError &e) {
        // A claim table that cannot be rebuilt is reported in a warning and left as it is.
        if (group != SchemaGroup::Claim)
            throw;
        orv::Messages().messageDlg(e.message(), orv::MsgDlgType::Warning, orv::mbOK);
    }
}
