/*
 * Keeps the structure of a table file: a SQLite database with one data table and a small metadata
 * table of key and value rows for the table's inner name, its definition as JSON and its
 * autoincrement counter. Creation checks the definition, takes the table's exclusive open lock,
 * builds everything in one transaction under a hidden name and renames the result into place.
 * Opening goes the other way: readTableFile collects the metadata and parses the definition
 * through a shared cache keyed by its text. Rules on a field beyond its column type live only in
 * the JSON, so the SQL schema and the definition have to be changed together.
 */
#include "platform/db/TableFile.h"

#include "platform/core/Errors.h"
#include "platform/db/NetLocks.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace orv::db {

namespace {

// Used by the general writer. A date turns into ISO text, so tableDefFromJson gives such a limit
// back as a string variant and not as a date.
QJsonValue variantToJson(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QJsonValue();
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong: return double(v.toLongLong());
    case QMetaType::Double: return v.toDouble();
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    default: return v.toString();
    }
}

// The prefix is what rebuildIndexes searches for to tell these indexes from others in the file:
// table CLAIM and number 0 give __idx_CLAIM_0.
QString indexSqlName(const QString &inner, int n)
{
    return QStringLiteral("__idx_%1_%2").arg(inner).arg(n);
}

} // namespace

// A type not named in the switch is stored as TEXT. The exact type is kept in the JSON definition,
// since several types share one column type here.
QString sqlColumnType(FieldType type)
{
    switch (type) {
    case FieldType::Logical:
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::Autoinc: return QStringLiteral("INTEGER");
    case FieldType::Number:
    case FieldType::Money: return QStringLiteral("REAL");
    case FieldType::Binary: return QStringLiteral("BLOB");
    default: return QStringLiteral("TEXT");
    }
}

namespace {

// A text that the compact JSON writer copies as it stands (printable ASCII without quotes
// or backslashes), so that it can be written without the general writer.
bool isPlainJsonText(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || c == QLatin1Char('"') || c == QLatin1Char('\\'))
            return false;
    return true;
}

// Whole numbers below this are written as the general writer writes them (as integers)
// whether they are held as integers or as doubles.
constexpr qint64 kExactIntegers = qint64(1) << 53;

// A check value that the direct writer below writes as the general writer does.
bool isPlainJsonValue(const QVariant &v)
{
    // Null passes because directDefJson leaves out the member of a null value and so never hands
    // one to appendJsonValue.
    if (v.isNull() || !v.isValid())
        return true;
    switch (v.typeId()) {
    case QMetaType::Bool: return true;
    case QMetaType::QDate: return v.toDate().isValid();
    case QMetaType::QString: return isPlainJsonText(v.toString());
    case QMetaType::Int:
    case QMetaType::LongLong: return v.toLongLong() > -kExactIntegers && v.toLongLong() < kExactIntegers;
    case QMetaType::Double: {
        const double d = v.toDouble();
        // A fraction passes at whatever size, but a whole number must stay below 2^53. This also
        // keeps the cast to qint64 in appendJsonValue within range: 1e20 is refused here and goes
        // to the general writer.
        return std::isfinite(d) && (d != std::floor(d) || std::abs(d) < double(kExactIntegers));
    }
    default: return false;
    }
}

// Escapes nothing, so the text must already have passed isPlainJsonText or be known to need no
// escapes, as an ISO date.
void appendJsonText(QString &out, const QString &s)
{
    out += QLatin1Char('"');
    out += s;
    out += QLatin1Char('"');
}

// Expects a value that isPlainJsonValue accepted and that is not null; what is left after the
// typed branches is taken to be a plain text.
void appendJsonValue(QString &out, const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        out += v.toBool() ? QLatin1String("true") : QLatin1String("false");
    else if (v.typeId() == QMetaType::QDate)
        appendJsonText(out, v.toDate().toString(Qt::ISODate));
    else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        out += QString::number(v.toLongLong());
    else if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // A double with no fraction is written without a decimal point, so 5.0 gives 5, while 0.1
        // takes the shortest digits that read back as the same double.
        out += d == std::floor(d) ? QString::number(qint64(d))
                                  : QString::fromLatin1(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
    }
    else
        appendJsonText(out, v.toString());
}

// The compact text that the general writer makes of `def` (object keys in sorted order),
// written directly: the update writes a definition for every table it changes, and the
// general writer's object tree costs more than the rest of a small restructure. Null when
// the definition holds anything but plain texts, flags and dates.
QString directDefJson(const TableDef &def)
{
    // Everything is checked before the first character is written, so the result is either a full
    // definition or a null string, never a part of one.
    for (const FieldDef &f : def.fields)
        if (!isPlainJsonText(f.name) || !isPlainJsonText(f.picture) || !isPlainJsonValue(f.minValue)
            || !isPlainJsonValue(f.maxValue) || !isPlainJsonValue(f.defaultValue))
            return QString();
    for (const IndexDef &i : def.indexes) {
        if (!isPlainJsonText(i.name))
            return QString();
        for (const QString &f : i.fields)
            if (!isPlainJsonText(f))
                return QString();
    }
    const auto flag = [](bool b) { return b ? QLatin1String("true") : QLatin1String("false"); };
    QString out;
    out.reserve(64 + 60 * def.fields.size() + 120 * def.indexes.size());
    out += QLatin1String("{\"blockSize\":") + QString::number(def.blockSize) + QLatin1String(",\"fields\":[");
    for (qsizetype n = 0; n < def.fields.size(); ++n) {
        const FieldDef &f = def.fields[n];
        out += n ? QLatin1String(",{") : QLatin1String("{");
        // The members follow in alphabetical order, as QJsonObject sorts its keys: default, max,
        // min, name, picture, required, size, type. A new member has to be put in its sorted
        // place, or the two writers give different texts for one definition.
        if (!f.defaultValue.isNull()) {
            out += QLatin1String("\"default\":");
            appendJsonValue(out, f.defaultValue);
            out += QLatin1Char(',');
        }
        if (!f.maxValue.isNull()) {
            out += QLatin1String("\"max\":");
            appendJsonValue(out, f.maxValue);
            out += QLatin1Char(',');
        }
        if (!f.minValue.isNull()) {
            out += QLatin1String("\"min\":");
            appendJsonValue(out, f.minValue);
            out += QLatin1Char(',');
        }
        // The name is present in every field, so it anchors the commas: optional members before it
        // end with one, and members after it begin with one.
        out += QLatin1String("\"name\":");
        appendJsonText(out, f.name);
        if (!f.picture.isEmpty()) {
            out += QLatin1String(",\"picture\":");
            appendJsonText(out, f.picture);
        }
        if (f.required)
            out += QLatin1String(",\"required\":true");
        out += QLatin1String(",\"size\":") + QString::number(f.size) + QLatin1String(",\"type\":");
        appendJsonText(out, fieldTypeName(f.type));
        out += QLatin1Char('}');
    }
    out += QLatin1String("],\"indexes\":[");
    for (qsizetype n = 0; n < def.indexes.size(); ++n) {
        const IndexDef &i = def.indexes[n];
        out += n ? QLatin1String(",{") : QLatin1String("{");
        out += QLatin1String("\"caseInsensitive\":") + flag(i.caseInsensitive) + QLatin1String(",\"descending\":")
               + flag(i.descending) + QLatin1String(",\"fields\":[");
        for (qsizetype k = 0; k < i.fields.size(); ++k) {
            if (k)
                out += QLatin1Char(',');
            appendJsonText(out, i.fields[k]);
        }
        out += QLatin1String("],\"name\":");
        appendJsonText(out, i.name);
        out += QLatin1String(",\"primary\":") + flag(i.primary) + QLatin1String(",\"unique\":") + flag(i.unique)
               + QLatin1Char('}');
    }
    out += QLatin1String("]}");
    return out;
}

} // namespace

// Tries the direct writer first and falls back when it returns null. Both writers must cover the
// same members and leave out the same ones, so a change to the stored definition belongs in both
// of them and in tableDefFromJson.
QString tableDefToJson(const TableDef &def)
{
    if (QString direct = directDefJson(def); !direct.isNull())
        return direct;
    return tableDefToJsonGeneral(def);
}

// Members that are false, null or empty are left out for fields, while the flags of an index are
// always written. The order of assignment does not matter, because the object sorts its keys.
QString tableDefToJsonGeneral(const TableDef &def)
{
    QJsonArray fields;
    for (const FieldDef &f : def.fields) {
        QJsonObject o;
        o[QStringLiteral("name")] = f.name;
        o[QStringLiteral("type")] = fieldTypeName(f.type);
        o[QStringLiteral("size")] = f.size;
        if (f.required)
            o[QStringLiteral("required")] = true;
        if (!f.minValue.isNull())
            o[QStringLiteral("min")] = variantToJson(f.minValue);
        if (!f.maxValue.isNull())
            o[QStringLiteral("max")] = variantToJson(f.maxValue);
        if (!f.defaultValue.isNull())
            o[QStringLiteral("default")] = variantToJson(f.defaultValue);
        if (!f.picture.isEmpty())
            o[QStringLiteral("picture")] = f.picture;
        fields.append(o);
    }
    QJsonArray indexes;
    for (const IndexDef &i : def.indexes) {
        QJsonObject o;
        o[QStringLiteral("name")] = i.name;
        o[QStringLiteral("fields")] = QJsonArray::fromStringList(i.fields);
        o[QStringLiteral("primary")] = i.primary;
        o[QStringLiteral("unique")] = i.unique;
        o[QStringLiteral("caseInsensitive")] = i.caseInsensitive;
        o[QStringLiteral("descending")] = i.descending;
        indexes.append(o);
    }
    QJsonObject root;
    root[QStringLiteral("fields")] = fields;
    root[QStringLiteral("indexes")] = indexes;
    root[QStringLiteral("blockSize")] = def.blockSize;
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

TableDef tableDefFromJson(const QString &json)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &err);
    // Only text that is not JSON fails here. JSON of another shape, such as an array at the top,
    // gives a definition without fields, which readTableFile then rejects.
    if (doc.isNull())
        throw EDBEngineError(QStringLiteral("Corrupt table definition: %1").arg(err.errorString()), ErrCorrupt);
    const QJsonObject root = doc.object();
    TableDef def;
    for (const QJsonValue &v : root.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject o = v.toObject();
        FieldDef f;
        f.name = o.value(QStringLiteral("name")).toString();
        f.type = fieldTypeFromName(o.value(QStringLiteral("type")).toString());
        f.size = o.value(QStringLiteral("size")).toInt();
        f.required = o.value(QStringLiteral("required")).toBool();
        // A missing member gives an invalid variant, which counts as null, so a limit that the
        // writer left out comes back as no limit.
        f.minValue = o.value(QStringLiteral("min")).toVariant();
        f.maxValue = o.value(QStringLiteral("max")).toVariant();
        f.defaultValue = o.value(QStringLiteral("default")).toVariant();
        f.picture = o.value(QStringLiteral("picture")).toString();
        def.fields << f;
    }
    for (const QJsonValue &v : root.value(QStringLiteral("indexes")).toArray()) {
        const QJsonObject o = v.toObject();
        IndexDef i;
        i.name = o.value(QStringLiteral("name")).toString();
        for (const QJsonValue &f : o.value(QStringLiteral("fields")).toArray())
            i.fields << f.toString();
        i.primary = o.value(QStringLiteral("primary")).toBool();
        i.unique = o.value(QStringLiteral("unique")).toBool();
        i.caseInsensitive = o.value(QStringLiteral("caseInsensitive")).toBool();
        i.descending = o.value(QStringLiteral("descending")).toBool();
        def.indexes << i;
    }
    // The default applies when the stored definition has no block size.
    def.blockSize = root.value(QStringLiteral("blockSize")).toInt(2048);
    return def;
}

// Brings the file's indexes in line with the definition by comparing CREATE texts. The comparison
// is exact, so a change in how these statements are worded makes the indexes of existing tables
// differ and be built again at their next call.
void rebuildIndexes(SqliteConnection &conn, const QString &inner, const TableDef &def)
{
    // The statements that make the indexes of the definition, in its order.
    std::vector<std::pair<QString, QString>> wanted; // index name, CREATE statement
    int n = 0;
    for (const IndexDef &idx : def.indexes) {
        QStringList cols;
        for (const QString &f : idx.fields) {
            const int fi = def.fieldIndex(f);
            // Thrown while the statements are still being collected, before an index has been
            // dropped.
            if (fi < 0)
                throw EDBEngineError(QStringLiteral("Index field not found: %1").arg(f), ErrGeneral);
            QString c = quoteIdent(def.fields[fi].name);
            // NOCASE is given to text columns only, and SQL wants the collation ahead of the
            // direction: a descending, case-insensitive text field ends in COLLATE NOCASE DESC.
            if (idx.caseInsensitive && isTextType(def.fields[fi].type))
                c += QStringLiteral(" COLLATE NOCASE");
            if (idx.descending)
                c += QStringLiteral(" DESC");
            cols << c;
        }
        // An index without fields is skipped and uses up no number. Numbers follow position, so
        // taking away the first of three indexes renames the other two, and the comparison below
        // then rebuilds them.
        if (cols.isEmpty())
            continue;
        const QString name = indexSqlName(inner, n++);
        wanted.emplace_back(name, QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                                      .arg(idx.primary || idx.unique ? QStringLiteral("UNIQUE ") : QString(),
                                           quoteIdent(name), quoteIdent(inner), cols.join(QStringLiteral(", "))));
    }
    // Our indexes of this table as the file has them (SQLite keeps each CREATE text as given).
    std::map<QString, QString> existing;
    {
        // An underscore matches any character in LIKE, hence the escapes. Indexes that SQLite
        // makes by itself do not carry this prefix and are left alone.
        Statement st = conn.prepare(QStringLiteral(
            "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND name LIKE '\\_\\_idx\\_%' ESCAPE '\\'"));
        st.bind(1, inner);
        while (st.step())
            existing[st.column(0).toString()] = st.column(1).toString();
    }
    // Indexes that are already exactly those of the definition are kept: remaking them
    // reads the whole table (a restructure that only adds fields would pay for it).
    if (existing.size() == wanted.size()
        && std::all_of(wanted.begin(), wanted.end(), [&](const auto &w) {
               const auto it = existing.find(w.first);
               return it != existing.end() && it->second == w.second;
           }))
        return;
    // Once one index differs, all are dropped before the first is made, since a new index may need
    // a name that an old one still holds.
    for (const auto &[name, sql] : existing)
        conn.exec(QStringLiteral("DROP INDEX %1").arg(quoteIdent(name)));
    for (const auto &[name, sql] : wanted)
        conn.exec(sql);
}

// Columns come in the order of the definition and carry no constraints: required, limits and
// defaults are not known to SQLite.
QString createTableSql(const QString &innerName, const TableDef &def)
{
    QStringList cols;
    for (const FieldDef &f : def.fields)
        cols << quoteIdent(f.name) + QLatin1Char(' ') + sqlColumnType(f.type);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(innerName), cols.join(QStringLiteral(", ")));
}

// Renames a table and swaps its CREATE text by editing the schema row itself, without reading or
// rewriting the table's rows. SQLite finds a stored value by its position in the record, so the
// new text must describe columns that fit the records already there. Only the row of the table is
// edited; the entries of its indexes stay as they are.
void replaceTableSchema(SqliteConnection &conn, const QString &fromName, const QString &toName,
                        const QString &createSql, int statements)
{
    // Read before the edit, as the new version is counted from this one.
    qint64 version = 0;
    {
        Statement st = conn.prepare(QStringLiteral("PRAGMA schema_version"));
        if (st.step())
            version = st.columnInt(0);
    }
    conn.exec(QStringLiteral("PRAGMA writable_schema = ON"));
    // Whatever happens, the schema is read anew from the file before the next statement.
    auto reset = qScopeGuard([&] { sqlite3_exec(conn.handle(), "PRAGMA writable_schema = RESET", nullptr, nullptr, nullptr); });
    conn.exec(QStringLiteral("UPDATE sqlite_master SET name = ?1, tbl_name = ?1, sql = ?2 WHERE type = 'table' AND name = ?3"),
              {toName, createSql, fromName});
    // The update has to hit exactly one row. On a throw the guard above still resets the schema,
    // but undoing the edit is left to the caller's transaction.
    if (conn.changes() != 1)
        throw EDBEngineError(QStringLiteral("Table %1 not found in %2").arg(fromName, conn.path()), ErrGeneral);
    // SQLite connections compare this number to learn that their cached schema is stale, and a
    // direct edit of sqlite_master does not move it. It goes up by at least one: from 7, a count
    // of 3 gives 10 and a count of 0 gives 8.
    conn.exec(QStringLiteral("PRAGMA schema_version = %1").arg(version + std::max(1, statements)));
}

// The key column is the primary key, so this stores a first definition as well as replacing an
// earlier one.
void writeTableDef(SqliteConnection &conn, const TableDef &def)
{
    conn.exec(QStringLiteral("INSERT OR REPLACE INTO %1 (key, value) VALUES ('definition', ?)")
                  .arg(QLatin1String(kMetaTable)),
              {tableDefToJson(def)});
}

namespace {

// The name a table is made under before it is complete: hidden, beside the table, so
// that file masks of the table's name do not catch it.
QString creationPath(const QString &path)
{
    // A path /data/claim.tbl gives /data/.claim.tbl.creating. Staying in the same folder keeps the
    // later rename within one file system, where it is atomic.
    const QFileInfo fi(path);
    return fi.dir().filePath(QLatin1Char('.') + fi.fileName() + QStringLiteral(".creating"));
}

// The journal goes before the file. Stopped halfway, the other order would leave a journal that
// SQLite could apply to a new file of the same name. Files that do not exist are passed over.
void removeWithJournal(const QString &path)
{
    releaseConnections(path);
    QFile::remove(path + QStringLiteral("-journal"));
    QFile::remove(path);
}

// Makes the folder's entries (a rename) durable.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// Tells whether the file at this path may be replaced by a new table. A missing path or a folder
// is not unfinished, and an empty file is. With a leftover journal, reading through SQLite first
// rolls the file back, and what remains decides.
bool isUnfinishedTableFile(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.isFile())
        return false;
    if (fi.size() == 0)
        return true;
    // A creation cut short inside its transaction leaves a journal that rolls the file
    // back to nothing; a file without one is either complete or damaged.
    // A file this process has open was opened as a table (its journal may be this
    // process's own transaction); its connection must not be disturbed.
    if (!QFileInfo::exists(path + QStringLiteral("-journal")) || hasConnection(path))
        return false;
    bool unfinished = false;
    try {
        auto conn = SqliteConnection::open(path);
        QStringList tables;
        {
            Statement st = conn->prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
            while (st.step())
                tables << st.column(0).toString();
        }
        // A file with the metadata table counts as complete. Without it, one row in one table is
        // enough to keep the file: a lone empty table gives true, the same table with a row gives
        // false, and no tables at all gives true.
        unfinished = !tables.contains(QLatin1String(kMetaTable));
        for (const QString &t : std::as_const(tables)) {
            if (!unfinished)
                break;
            Statement st = conn->prepare(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(quoteIdent(t)));
            unfinished = !st.step();
        }
        conn->detach();
    } catch (const EDatabaseError &) {
        unfinished = false; // damaged: for verify and rebuild, not to be thrown away
    }
    return unfinished;
}

namespace {

// Makes the table file; `fill` writes its rows in the same transaction, before the
// indexes are built.
void makeTableFile(const QString &path, const TableDef &def,
                   const std::function<void(SqliteConnection &, const QString &inner)> &fill)
{
    // An early refusal without the lock. The same test is made again once the lock is held,
    // because another program may have created the table in between.
    if (QFileInfo::exists(path) && !isUnfinishedTableFile(path))
        throw EDBEngineError(QStringLiteral("Table already exists: %1").arg(path), ErrTableExists);
    if (def.fields.isEmpty())
        throw EDBEngineError(QStringLiteral("A table needs at least one field: %1").arg(path), ErrGeneral);
    for (int i = 0; i < def.fields.size(); ++i) {
        if (def.fields[i].name.trimmed().isEmpty() || def.fields[i].type == FieldType::Unknown)
            throw EDBEngineError(QStringLiteral("Invalid field definition %1 in %2").arg(i + 1).arg(path), ErrGeneral);
        // A name that looks up to a different position is shared with the field there.
        if (def.fieldIndex(def.fields[i].name) != i)
            throw EDBEngineError(QStringLiteral("Duplicate field name %1 in %2").arg(def.fields[i].name, path), ErrGeneral);
    }
    // The table's exclusive open lock keeps two programs from making it at once. The
    // table is made complete under another name and then renamed into place, so that a
    // crash leaves no half-made table that nothing can open; a file that an earlier crash
    // left half-made holds no row and is replaced.
    NetLocks::OpenLock guard = NetLocks::instance().openTable(path, true);
    if (QFileInfo::exists(path)) {
        if (!isUnfinishedTableFile(path))
            throw EDBEngineError(QStringLiteral("Table already exists: %1").arg(path), ErrTableExists);
        removeWithJournal(path);
    }
    const QString temp = creationPath(path);
    // Clears what an earlier creation may have left under the hidden name, so that the build
    // starts from an empty file.
    removeWithJournal(temp);
    // Taken from the final path, since the table inside must not be named after the temporary
    // file.
    const QString inner = tableBaseName(path);
    try {
        auto conn = SqliteConnection::open(temp, true);
        conn->begin();
        try {
            conn->exec(createTableSql(inner, def));
            conn->exec(QStringLiteral("CREATE TABLE %1 (key TEXT PRIMARY KEY, value)").arg(QLatin1String(kMetaTable)));
            // The counter row has to be made here, because writeAutoincCounter only updates it and
            // would change nothing if it were absent.
            conn->exec(QStringLiteral("INSERT INTO %1 (key, value) VALUES ('table', ?), ('autoinc', 0)")
                           .arg(QLatin1String(kMetaTable)),
                       {inner});
            writeTableDef(*conn, def);
            if (fill)
                fill(*conn, inner);
            // With the rows already in, duplicate values under a unique or primary index show up
            // here as a failing CREATE, which undoes the whole creation.
            rebuildIndexes(*conn, inner, def);
            conn->commit();
        } catch (...) {
            // Rolls back while the connection is still alive; the outer handler then removes the
            // temporary file.
            conn->rollback();
            throw;
        }
        conn->detach();
    } catch (...) {
        removeWithJournal(temp);
        throw;
    }
    // Connections to the temporary path are let go before that name disappears.
    releaseConnections(temp);
    // On POSIX systems this puts the complete file in place in one step, so another program sees
    // either no table or a finished one.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        removeWithJournal(temp);
        throw EDBEngineError(QStringLiteral("Cannot create %1").arg(path), ErrIo);
    }
    syncFolder(QFileInfo(path).absolutePath());
}

} // namespace

void createTableFile(const QString &path, const TableDef &def)
{
    // The empty function tests false in makeTableFile, so no rows are written and the counter
    // stays at 0.
    makeTableFile(path, def, {});
}

// Returns the number of rows written. The source and the inserts run inside the transaction of
// makeTableFile, so an exception from either leaves no table behind.
int createTableFileWithRows(const QString &path, const TableDef &def, const RowSource &rows, qint64 autoincCounter)
{
    int count = 0;
    makeTableFile(path, def, [&](SqliteConnection &conn, const QString &inner) {
        QStringList columns, marks;
        std::vector<FieldType> types;
        for (int i = 0; i < def.fields.size(); ++i) {
            columns << quoteIdent(def.fields[i].name);
            marks << QStringLiteral("?%1").arg(i + 1);
            types.push_back(def.fields[i].type);
        }
        Statement insert = conn.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(quoteIdent(inner), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        qint64 counter = autoincCounter;
        // The source calls this function once for each row, with values in the order of the
        // definition's fields.
        rows([&](const std::vector<QVariant> &values) {
            if (values.size() != types.size())
                throw EDBEngineError(QStringLiteral("A row of %1 values for %2 fields: %3").arg(values.size()).arg(types.size()).arg(path),
                                     ErrGeneral);
            for (size_t i = 0; i < values.size(); ++i) {
                insert.bind(int(i) + 1, values[i], types[i]);
                // The stored counter ends at the larger of the given one and the highest value
                // met: starting from 10, rows with 4, 12 and null end at 12. A null is stored as
                // null and gets no number here.
                if (types[i] == FieldType::Autoinc && !values[i].isNull())
                    counter = std::max(counter, values[i].toLongLong());
            }
            insert.exec();
            // SQLite refuses new bindings on a statement that has run and not been reset. Old
            // bindings would survive the reset, but each parameter is bound anew for every row.
            sqlite3_reset(insert.handle());
            ++count;
        });
        writeAutoincCounter(conn, counter);
    });
    return count;
}

namespace {

// The schema is the name of an attached database and goes in unquoted, so it must be a plain
// identifier. Empty means that no prefix is written.
QString metaTable(const QString &schema)
{
    return schema.isEmpty() ? QLatin1String(kMetaTable) : schema + QLatin1Char('.') + QLatin1String(kMetaTable);
}

} // namespace

// A missing row reads as 0, from which numberAutoincFields gives 1 as the first number.
qint64 readAutoincCounter(SqliteConnection &conn, const QString &schema)
{
    Statement st = conn.prepare(QStringLiteral("SELECT value FROM %1 WHERE key = 'autoinc'").arg(metaTable(schema)));
    return st.step() ? st.columnInt(0) : 0;
}

// Changes nothing, and reports nothing, when the metadata has no counter row.
void writeAutoincCounter(SqliteConnection &conn, qint64 counter, const QString &schema)
{
    conn.exec(QStringLiteral("UPDATE %1 SET value = ? WHERE key = 'autoinc'").arg(metaTable(schema)), {counter});
}

// Numbers the blank autoincrement fields of one row, all with the same number, and moves the
// counter in memory; storing it is up to the caller. With the counter at 7, two blanks both get 8
// and the counter becomes 8. If one field holds 20, the blank one gets 20 and the counter follows.
// If it holds 3, the blank gets 3 and the counter stays at 7.
qint64 numberAutoincFields(std::vector<QVariant> &values, const std::vector<int> &fields, qint64 &counter)
{
    qint64 given = 0;
    for (int f : fields)
        if (!values[size_t(f)].isNull())
            given = std::max(given, qint64(values[size_t(f)].toLongLong()));
    // Zero or a negative value does not count as given: it stays in its field, yet the next
    // counter value is still used up.
    const qint64 number = given > 0 ? given : counter + 1;
    counter = std::max(counter, number);
    for (int f : fields)
        if (values[size_t(f)].isNull())
            values[size_t(f)] = int(number);
    return number;
}

namespace {

// The stored definitions read lately, by their text: the tables of every claim folder
// share a few layouts, so most opens find theirs here instead of parsing it again.
TableDef parsedDefinition(const QString &json)
{
    static std::mutex mutex; // threads that open tables of their own share the list
    static QHash<QString, TableDef> known;
    constexpr qsizetype kKnownLayouts = 256;
    {
        // The lock is not held while parsing, so two threads may parse the same text at once; the
        // second insert then merely replaces an equal entry. The copy returned on a hit is made
        // before the lock is released.
        const std::lock_guard guard(mutex);
        const auto it = known.constFind(json);
        if (it != known.cend())
            return *it;
    }
    TableDef def = tableDefFromJson(json);
    const std::lock_guard guard(mutex);
    // Keeps the list bounded by starting over once 256 layouts are held. A text that fails to
    // parse throws before this point and is not remembered.
    if (known.size() >= kKnownLayouts)
        known.clear();
    known.insert(json, def);
    return def;
}

} // namespace

// Reads the inner name and the definition in one pass. Other keys, such as the counter, are
// skipped, as readAutoincCounter fetches that value when it is needed.
TableFileInfo readTableFile(SqliteConnection &conn)
{
    TableFileInfo info;
    try {
        Statement st = conn.prepare(QStringLiteral("SELECT key, value FROM %1").arg(QLatin1String(kMetaTable)));
        while (st.step()) {
            const QString key = st.column(0).toString();
            if (key == QLatin1String("table"))
                info.innerName = st.column(1).toString();
            else if (key == QLatin1String("definition"))
                info.def = parsedDefinition(st.column(1).toString());
        }
    } catch (const EDatabaseError &e) {
        // A database without the metadata table fails in the query above, and this turns that
        // failure into the same error code as incomplete metadata gets below.
        throw EDBEngineError(QStringLiteral("Not a table file: %1 (%2)").arg(conn.path(), e.message()), ErrCorrupt);
    }
    if (info.innerName.isEmpty() || info.def.fields.isEmpty())
        throw EDBEngineError(QStringLiteral("Not a table file: %1").arg(conn.path()), ErrCorrupt);
    return info;
}

} // namespace orv::db
