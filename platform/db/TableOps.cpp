#include "platform/db/TableOps.h"
#include "platform/db/TableFileState.h"

#include "platform/core/Errors.h"
#include "platform/db/DbErrors.h"
#include "platform/db/NetLocks.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDb.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <limits>

namespace orv::db {

namespace {

QString folderOf(const QString &databaseName)
{
    return Session::instance().databaseFolder(databaseName);
}

QString existingPath(const QString &databaseName, const QString &tableName)
{
    const QString path = tablePath(databaseName, tableName);
    if (!QFileInfo(path).isFile())
        throw EDBEngineError(QStringLiteral("Table does not exist: %1").arg(path), ErrTableNotFound);
    return path;
}

void removeFiles(const QString &path)
{
    QFile::remove(path + QStringLiteral("-journal"));
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw EDBEngineError(QStringLiteral("Cannot delete %1").arg(path), ErrIo);
}

// The exclusive open lock of a table for the length of an operation.
NetLocks::OpenLock lockExclusive(const QString &path)
{
    return NetLocks::instance().openTable(path, true);
}

// SQL that converts column `col` of type `from` to type `to`, or empty when the values
// must be converted one by one.
QString convertSql(const QString &col, const FieldDef &from, const FieldDef &to)
{
    if (from.type == to.type) {
        if (to.type == FieldType::Alpha && to.size > 0 && (from.size <= 0 || to.size < from.size))
            return QStringLiteral("substr(%1, 1, %2)").arg(col).arg(to.size);
        return col;
    }
    if (isTextType(from.type) && isTextType(to.type))
        return to.type == FieldType::Alpha && to.size > 0 ? QStringLiteral("substr(%1, 1, %2)").arg(col).arg(to.size) : col;
    if (isIntegerType(from.type) && isIntegerType(to.type) && to.type != FieldType::Short)
        return col;
    if (isNumericType(from.type) && isFloatType(to.type))
        return QStringLiteral("CAST(%1 AS REAL)").arg(col);
    return QString();
}

void numberAddedAutoinc(SqliteConnection &conn, const QString &inner, const FieldDef &f)
{
    conn.exec(QStringLiteral("UPDATE %1 SET %2 = r.n FROM (SELECT rowid AS id, row_number() OVER (ORDER BY rowid) AS n FROM %1) AS r WHERE %1.rowid = r.id")
                  .arg(quoteIdent(inner), quoteIdent(f.name)));
    qint64 count = 0;
    {
        Statement st = conn.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoteIdent(inner)));
        if (st.step())
            count = st.columnInt(0);
    }
    conn.exec(QStringLiteral("UPDATE %1 SET value = max(coalesce(value, 0), ?) WHERE key = 'autoinc'")
                  .arg(QLatin1String(kMetaTable)),
              {count});
}

} // namespace

QString tablePath(const QString &databaseName, const QString &tableName)
{
    return findTableFile(folderOf(databaseName), tableName);
}

bool tableExists(const QString &databaseName, const QString &tableName)
{
    const QString path = tablePath(databaseName, tableName);
    return QFileInfo(path).isFile() && !isUnfinishedTableFile(path);
}

int openTableFileCount()
{
    return openConnectionCount();
}

std::optional<TableFileVersion> tableFileVersion(const QString &databaseName, const QString &tableName)
{
    const QString path = tablePath(databaseName, tableName);
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file's header: its format text, then at byte 24 the change counter that every
    // commit of a write moves on (the rollback journal keeps it so; see SqliteDb.cpp). Read
    // without a lock while a commit is under way it gives the old or the new count, and
    // either differs from what a look after the commit sees unless the commit was made.
    const QByteArray header = file.read(28);
    if (header.size() < 28 || !header.startsWith(QByteArrayLiteral("SQLite format 3")))
        return std::nullopt;
    TableFileVersion v;
    v.device = quint64(st.st_dev);
    v.inode = quint64(st.st_ino);
    v.size = qint64(st.st_size);
    v.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    for (int i = 24; i < 28; ++i)
        v.changeCounter = (v.changeCounter << 8) | quint8(header[i]);
    return v;
}

void createTable(const QString &databaseName, const QString &tableName, const TableDef &def)
{
    createTableFile(tablePath(databaseName, tableName), def);
}

TableDef tableDefinition(const QString &databaseName, const QString &tableName)
{
    auto conn = SqliteConnection::open(existingPath(databaseName, tableName));
    return readTableFile(*conn).def;
}

void deleteTable(const QString &databaseName, const QString &tableName)
{
    const QString path = existingPath(databaseName, tableName);
    NetLocks::OpenLock guard = lockExclusive(path);
    releaseConnections(path);
    removeFiles(path);
}

namespace {

// Makes the index `name` on the columns `columns` (column expressions) unless it exists.
void makeSearchIndex(SqliteConnection &conn, const TableFileInfo &info, const QString &name, const QStringList &columns)
{
    {
        Statement st = conn.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
        st.bind(1, name);
        if (st.step())
            return;
    }
    conn.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                  .arg(quoteIdent(name), quoteIdent(info.innerName), columns.join(QStringLiteral(", "))));
}

// The column names of `fields` as the table spells them; fails on an unknown one.
QStringList searchColumns(const TableDef &def, const QStringList &fields)
{
    QStringList cols;
    for (const QString &f : fields) {
        const int fi = def.fieldIndex(f);
        if (fi < 0)
            throw EDBEngineError(QStringLiteral("Index field not found: %1").arg(f), ErrGeneral);
        cols << quoteIdent(def.fields[fi].name);
    }
    return cols;
}

} // namespace

void ensureSearchIndex(const QString &databaseName, const QString &tableName, const QStringList &fields)
{
    const QString path = existingPath(databaseName, tableName);
    auto conn = SqliteConnection::open(path);
    const TableFileInfo info = readTableFile(*conn);
    const QStringList cols = searchColumns(info.def, fields);
    // Not named like the definition's indexes, so that making those anew leaves it alone.
    makeSearchIndex(*conn, info, QStringLiteral("__search_%1_%2").arg(info.innerName, fields.join(QLatin1Char('_'))),
                    cols);
}

void ensureSearchIndex(const QString &databaseName, const QString &tableName, const QStringList &fields,
                       const QString &indexName)
{
    const QString path = existingPath(databaseName, tableName);
    auto conn = SqliteConnection::open(path);
    const TableFileInfo info = readTableFile(*conn);
    QStringList cols = searchColumns(info.def, fields);
    const IndexDef *order = info.def.index(indexName);
    if (!order)
        throw EDBEngineError(QStringLiteral("Index not found: %1").arg(indexName), ErrGeneral);
    // The key as a table in that order sorts its rows (Table's ORDER BY): the same
    // collation and direction, so that the index serves the order as it is.
    for (const QString &f : order->fields) {
        const int fi = info.def.fieldIndex(f);
        if (fi < 0)
            continue;
        QString col = quoteIdent(info.def.fields[fi].name);
        if (order->caseInsensitive && isTextType(info.def.fields[fi].type))
            col += QStringLiteral(" COLLATE NOCASE");
        if (order->descending)
            col += QStringLiteral(" DESC");
        cols << col;
    }
    makeSearchIndex(*conn, info,
                    QStringLiteral("__search_%1_%2__by_%3")
                        .arg(info.innerName, fields.join(QLatin1Char('_')),
                             order->primary || indexName.isEmpty() ? QStringLiteral("key") : order->name),
                    cols);
}

void renameTable(const QString &databaseName, const QString &tableName, const QString &newName)
{
    const QString path = existingPath(databaseName, tableName);
    const QString target = tablePath(databaseName, newName);
    if (QFileInfo::exists(target) && QFileInfo(target).canonicalFilePath() != QFileInfo(path).canonicalFilePath())
        throw EDBEngineError(QStringLiteral("Table already exists: %1").arg(target), ErrTableExists);
    NetLocks::OpenLock guard = lockExclusive(path);
    {
        // The table inside takes the new base name too.
        auto conn = SqliteConnection::open(path);
        const TableFileInfo info = readTableFile(*conn);
        const QString inner = tableBaseName(target);
        if (info.innerName != inner) {
            conn->begin();
            try {
                conn->exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdent(info.innerName), quoteIdent(inner)));
                conn->exec(QStringLiteral("UPDATE %1 SET value = ? WHERE key = 'table'").arg(QLatin1String(kMetaTable)),
                           {inner});
                rebuildIndexes(*conn, inner, info.def);
                conn->commit();
            } catch (...) {
                conn->rollback();
                throw;
            }
        }
    }
    releaseConnections(path);
    if (!QFile::rename(path, target))
        throw EDBEngineError(QStringLiteral("Cannot rename %1 to %2").arg(path, target), ErrIo);
}

void copyTable(const QString &databaseName, const QString &tableName, const QString &targetDatabase,
               const QString &targetName)
{
    const QString path = existingPath(databaseName, tableName);
    const QString target = tablePath(targetDatabase, targetName);
    if (QFileInfo(target).exists() && QFileInfo(target).canonicalFilePath() == QFileInfo(path).canonicalFilePath())
        return;
    NetLocks::OpenLock guard;
    if (QFileInfo::exists(target)) {
        guard = lockExclusive(target);
        releaseConnections(target);
        removeFiles(target);
    }
    // Copy through a temporary file beside the target, then rename: a reader never sees
    // half a table, and a failure leaves no table behind.
    const QString temp = target + QStringLiteral(".copying");
    QFile::remove(temp);
    auto src = SqliteConnection::open(path);
    sqlite3 *dst = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(temp).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup *b = sqlite3_backup_init(dst, "main", src->handle(), "main");
        if (b) {
            sqlite3_busy_timeout(dst, 10000);
            do {
                rc = sqlite3_backup_step(b, -1);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    sqlite3_sleep(20);
            } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        } else {
            rc = sqlite3_errcode(dst);
        }
    }
    const QString err = dst ? QString::fromUtf8(sqlite3_errmsg(dst)) : QString();
    sqlite3_close_v2(dst);
    if (rc != SQLITE_OK) {
        QFile::remove(temp);
        throw EDBEngineError(QStringLiteral("Cannot copy %1: %2").arg(path, err), ErrIo);
    }
    const QString inner = tableBaseName(target);
    try {
        auto conn = SqliteConnection::open(temp);
        const TableFileInfo info = readTableFile(*conn);
        if (info.innerName != inner) {
            conn->begin();
            conn->exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdent(info.innerName), quoteIdent(inner)));
            conn->exec(QStringLiteral("UPDATE %1 SET value = ? WHERE key = 'table'").arg(QLatin1String(kMetaTable)), {inner});
            rebuildIndexes(*conn, inner, info.def);
            conn->commit();
        }
        conn->detach();
    } catch (...) {
        releaseConnections(temp);
        QFile::remove(temp);
        throw;
    }
    releaseConnections(temp);
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        throw EDBEngineError(QStringLiteral("Cannot copy %1 to %2").arg(path, target), ErrIo);
    }
}

void makeEmptyCopy(const QString &databaseName, const QString &tableName, const QString &targetDatabase,
                   const QString &targetName)
{
    createTableFile(tablePath(targetDatabase, targetName), tableDefinition(databaseName, tableName));
}

void emptyTable(const QString &databaseName, const QString &tableName)
{
    const QString path = existingPath(databaseName, tableName);
    auto conn = SqliteConnection::open(path);
    const TableFileInfo info = readTableFile(*conn);
    conn->exec(QStringLiteral("DELETE FROM %1").arg(quoteIdent(info.innerName)));
}

QStringList filesByMask(const QString &folder, const QString &mask)
{
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(mask),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (re.match(name).hasMatch())
            out << name;
    return out;
}

bool deleteFilesByMask(const QString &folder, const QString &mask)
{
    bool all = true;
    for (const QString &name : filesByMask(folder, mask)) {
        const QString path = QDir(folder).filePath(name);
        // On Linux a file that is open can be deleted, and its users would go on writing
        // to a file nobody sees: a table in use is left alone.
        if (NetLocks::instance().tableInUse(path)) {
            all = false;
            continue;
        }
        releaseConnections(path);
        if (!QFile::remove(path))
            all = false;
    }
    return all;
}

namespace {

// How a target field of a table-to-table copy takes its value.
enum class CopyKind { Raw, Convert, Default, Number };

struct CopyColumn {
    int source = -1;      // the source field; -1 when the source lacks it
    CopyKind kind = CopyKind::Default;
    QVariant defaultValue; // converted to the target field's type
    bool checked = false; // the target field has a required, minimum or maximum check
};

} // namespace

// The source's rows copied as stored values from file to file: each value that needs no
// conversion passes straight across, and only fields with checks are read as values. The
// rows are read under one read lock on the source, the target is written in BulkWrite's
// batches as before. Returns -1 (having done nothing) where only the record-by-record copy
// applies: a source that is not a table file of its own, is being edited, or has
// calculated fields that the target takes.
int Table::appendRowsTo(Table &target)
{
    if (state() != DataSetState::Browse || !target.active() || target.m_path == m_path)
        return -1;
    const TableDef &tdef = target.m_tableDef;
    std::vector<CopyColumn> columns(size_t(tdef.fields.size()));
    for (int i = 0; i < tdef.fields.size(); ++i) {
        const FieldDef &t = tdef.fields[i];
        CopyColumn &c = columns[size_t(i)];
        c.checked = t.required || !t.minValue.isNull() || !t.maxValue.isNull();
        if (!t.defaultValue.isNull())
            c.defaultValue = convertValue(t.defaultValue, t.type, t.size, t.name);
        if (t.type == FieldType::Autoinc) {
            c.kind = CopyKind::Number;
            continue;
        }
        const Field *f = findField(t.name);
        if (!f)
            continue;
        if (f->kind() != FieldKind::Data)
            return -1;
        const FieldDef &sd = m_tableDef.fields[f->slot()];
        c.source = f->slot();
        const bool same = sd.type == t.type && (t.type != FieldType::Alpha || t.size <= 0 || (sd.size > 0 && sd.size <= t.size));
        c.kind = same ? CopyKind::Raw : CopyKind::Convert;
    }

    first();
    const int count = recordCount();
    std::vector<RowId> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        rows[size_t(i)] = bookmarkAt(i).row;

    SqliteConnection &src = connection();
    SqliteConnection &dst = target.connection();
    QStringList cols, marks;
    for (const FieldDef &f : tdef.fields) {
        cols << quoteIdent(f.name);
        marks << QStringLiteral("?");
    }
    Statement read = src.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(m_selectColumns, quoteIdent(m_inner)));
    const bool holdRead = !src.inTransaction();
    if (holdRead)
        src.exec(QStringLiteral("BEGIN"));
    auto releaseRead = qScopeGuard([&] {
        if (holdRead)
            sqlite3_exec(src.handle(), "COMMIT", nullptr, nullptr, nullptr);
    });
    const bool numbers = !target.m_autoincFields.empty();
    int done = 0;
    size_t at = 0; // the row being copied
    try {
        BulkWrite bulk(target);
        Statement write = dst.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(quoteIdent(target.m_inner), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        qint64 counter = numbers ? readAutoincCounter(dst) : 0;
        Record checks(size_t(tdef.fields.size()));
        for (; at < rows.size(); ++at) {
            sqlite3_bind_int64(read.handle(), 1, rows[at]);
            if (!read.step()) {
                sqlite3_reset(read.handle());
                continue; // deleted under us since the order was read
            }
            if (numbers)
                ++counter;
            for (int i = 0; i < tdef.fields.size(); ++i) {
                const CopyColumn &c = columns[size_t(i)];
                const FieldDef &t = tdef.fields[i];
                const int col = c.source + 1; // the select's first column is the rowid
                const bool blank = c.source < 0 || read.columnIsNull(col);
                QVariant value;
                if (c.kind == CopyKind::Number) {
                    value = int(counter);
                    write.bind(i + 1, value);
                } else if (blank) {
                    value = c.defaultValue;
                    write.bind(i + 1, value, t.type);
                } else if (c.kind == CopyKind::Raw) {
                    sqlite3_bind_value(write.handle(), i + 1, sqlite3_column_value(read.handle(), col));
                    if (c.checked)
                        value = read.column(col, t.type);
                } else {
                    value = convertValue(read.column(col, m_tableDef.fields[c.source].type), t.type, t.size, t.name);
                    write.bind(i + 1, value, t.type);
                }
                if (c.checked)
                    checks[size_t(i)] = value;
            }
            sqlite3_reset(read.handle());
            target.validate(checks);
            write.exec();
            sqlite3_reset(write.handle());
            // The counter goes with the row, so that every batch that commits keeps it.
            if (numbers)
                writeAutoincCounter(dst, counter);
            ++done;
            bulk.rowDone();
        }
        bulk.commit();
    } catch (...) {
        sqlite3_reset(read.handle());
        // The rows before the failing one stay appended (BulkWrite commits them); the
        // source stands on the failing row, as a record-by-record copy would leave it.
        if (at < rows.size())
            gotoBookmark(Bookmark{rows[at]});
        throw;
    }
    last();
    return done;
}

int batchAppend(DataSet &source, const QString &targetDatabase, const QString &targetName)
{
    Table target(targetDatabase, targetName);
    target.open();
    if (auto *table = qobject_cast<Table *>(&source)) {
        const int copied = table->appendRowsTo(target);
        if (copied >= 0)
            return copied;
    }
    std::vector<std::pair<Field *, Field *>> pairs;
    for (Field *t : target.fieldList()) {
        if (t->isCalculated())
            continue;
        if (Field *s = source.findField(t->fieldName()))
            pairs.emplace_back(s, t);
    }
    int count = 0;
    BulkWrite bulk(target);
    source.first();
    while (!source.eof()) {
        target.append();
        for (const auto &[s, t] : pairs) {
            const QVariant v = s->value();
            if (v.isNull())
                continue;
            if (t->dataType() == FieldType::Autoinc) {
                // A copied row keeps its number only where the target numbers rows itself.
                continue;
            }
            t->setValue(v);
        }
        target.post();
        bulk.rowDone();
        ++count;
        source.next();
    }
    bulk.commit();
    return count;
}


struct TableFileChange::State {
    NetLocks::OpenLock guard;
    std::shared_ptr<SqliteConnection> conn;
    TableFileInfo info;
    QString path;
    bool exclusive = false;
    bool open = false; // the transaction is running
};

TableFileChange::TableFileChange(const QString &databaseName, const QString &tableName, bool exclusive)
    : d(std::make_unique<State>())
{
    d->path = existingPath(databaseName, tableName);
    d->exclusive = exclusive;
    if (exclusive)
        d->guard = lockExclusive(d->path);
    d->conn = SqliteConnection::open(d->path);
    d->info = readTableFile(*d->conn);
    d->conn->begin();
    d->open = true;
}

TableFileChange::~TableFileChange()
{
    if (d->open)
        d->conn->rollback();
}

const TableDef &TableFileChange::definition() const
{
    return d->info.def;
}

QString TableFileChange::sqlName() const
{
    return quoteIdent(d->info.innerName);
}

int TableFileChange::exec(const QString &sql, const QVariantList &params)
{
    d->conn->exec(sql, params);
    return d->conn->changes();
}

bool TableFileChange::hasRows(const QString &sql, const QVariantList &params)
{
    Statement st = d->conn->prepare(sql);
    st.bindAll(params);
    return st.step();
}

std::vector<QVariantList> TableFileChange::rows(const QString &sql, const QVariantList &params)
{
    Statement st = d->conn->prepare(sql);
    st.bindAll(params);
    std::vector<QVariantList> out;
    const int columns = sqlite3_column_count(st.handle());
    while (st.step()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << st.column(i);
        out.push_back(std::move(row));
    }
    return out;
}

bool TableFileChange::exclusive() const
{
    return d->exclusive;
}

void TableFileChange::commit()
{
    d->open = false;
    try {
        d->conn->commit();
    } catch (...) {
        d->conn->rollback();
        throw;
    }
}

void TableFileChange::restructure(const TableDef &def, const QHash<QString, QString> &renamed)
{
    if (!d->exclusive)
        throw EDBEngineError(QStringLiteral("Table must be opened exclusively to restructure: %1").arg(d->path), ErrGeneral);
    SqliteConnection *conn = d->conn.get();
    const QString &path = d->path;
    const TableDef &old = d->info.def;
    const QString &inner = d->info.innerName;

    // The leading fields that keep their names (most of them, usually) are told apart from
    // each other by the old layout already; only the rest are compared with every field.
    int same = 0;
    while (same < def.fields.size() && same < old.fields.size() && def.fields[same].name == old.fields[same].name)
        ++same;
    for (int i = 0; i < def.fields.size(); ++i) {
        bool valid = !def.fields[i].name.trimmed().isEmpty() && def.fields[i].type != FieldType::Unknown;
        for (int j = 0; valid && i >= same && j < i; ++j)
            valid = def.fields[j].name.compare(def.fields[i].name, Qt::CaseInsensitive) != 0;
        if (!valid)
            throw EDBEngineError(QStringLiteral("Invalid field definition %1 in %2").arg(i + 1).arg(path), ErrGeneral);
    }

    // Where each new field takes its values from.
    std::vector<int> source(size_t(def.fields.size()), -1);
    for (int i = 0; i < def.fields.size(); ++i) {
        const QString from = renamed.value(def.fields[i].name, def.fields[i].name);
        source[size_t(i)] = i < old.fields.size() && from == old.fields[i].name ? i : old.fieldIndex(from);
    }
    // Fields only added at the end, and text fields only made wider (which no stored value
    // notices): add the columns in place and write the new definition.
    const auto keepsValues = [](const FieldDef &from, const FieldDef &to) {
        return to.size == from.size
               || ((to.type == FieldType::Alpha || to.type == FieldType::Memo) && from.size > 0 && to.size >= from.size);
    };
    bool appendOnly = def.fields.size() >= old.fields.size();
    for (int i = 0; appendOnly && i < old.fields.size(); ++i)
        appendOnly = source[size_t(i)] == i && def.fields[i].type == old.fields[i].type
                     && keepsValues(old.fields[i], def.fields[i]) && def.fields[i].name == old.fields[i].name;

    // A failure part-way undoes this restructure only; the change's own transaction
    // stays with its owner.
    conn->begin();
    try {
        if (appendOnly) {
            // The added columns go into the table's CREATE text in one write of the schema,
            // as that many ALTER TABLE ADD COLUMNs would put them, without SQLite reading
            // the schema again after each; the rows stay as they are.
            const int added = int(def.fields.size() - old.fields.size());
            if (added > 0) {
                QString sql;
                {
                    Statement st = conn->prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
                    st.bind(1, inner);
                    if (st.step())
                        sql = st.column(0).toString();
                }
                const qsizetype end = sql.lastIndexOf(QLatin1Char(')'));
                if (end < 0)
                    throw EDBEngineError(QStringLiteral("Table %1 not found in %2").arg(inner, path), ErrGeneral);
                QString columns;
                for (int i = int(old.fields.size()); i < def.fields.size(); ++i)
                    columns += QStringLiteral(", ") + quoteIdent(def.fields[i].name) + QLatin1Char(' ') + sqlColumnType(def.fields[i].type);
                replaceTableSchema(*conn, inner, inner, sql.left(end) + columns + sql.mid(end), added);
            }
        } else {
            // The new table is made beside the old one under another name, and takes the
            // old one's name in one write of the schema (instead of ALTER TABLE RENAME,
            // which reads and checks the whole schema again, twice).
            const QString temp = QStringLiteral("__orv_restructure");
            conn->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdent(temp)));
            conn->exec(createTableSql(temp, def));
            QStringList targets{QStringLiteral("rowid")}, exprs{QStringLiteral("rowid")};
            std::vector<int> slowFields;
            for (int i = 0; i < def.fields.size(); ++i) {
                const int from = source[size_t(i)];
                if (from < 0)
                    continue;
                const QString expr = convertSql(quoteIdent(old.fields[from].name), old.fields[from], def.fields[i]);
                if (expr.isEmpty()) {
                    slowFields.push_back(i);
                    continue;
                }
                targets << quoteIdent(def.fields[i].name);
                exprs << expr;
            }
            conn->exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                           .arg(quoteIdent(temp), targets.join(QLatin1Char(',')), exprs.join(QLatin1Char(',')), quoteIdent(inner)));
            // Type changes SQL cannot make faithfully go value by value.
            for (int i : slowFields) {
                const FieldDef &from = old.fields[source[size_t(i)]];
                const FieldDef &to = def.fields[i];
                std::vector<std::pair<qint64, QVariant>> values;
                {
                    Statement st = conn->prepare(QStringLiteral("SELECT rowid, %1 FROM %2").arg(quoteIdent(from.name), quoteIdent(inner)));
                    while (st.step()) {
                        QVariant v;
                        try {
                            v = convertValue(st.column(1, from.type), to.type, to.size, to.name);
                        } catch (const EConvertError &) {
                            v = QVariant();
                        }
                        values.emplace_back(st.columnInt(0), v);
                    }
                }
                Statement up = conn->prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(quoteIdent(temp), quoteIdent(to.name)));
                for (const auto &[row, v] : values) {
                    up.bind(1, v, to.type);
                    up.bind(2, QVariant(row));
                    up.exec();
                    sqlite3_reset(up.handle());
                }
            }
            conn->exec(QStringLiteral("DROP TABLE %1").arg(quoteIdent(inner)));
            replaceTableSchema(*conn, temp, inner, createTableSql(inner, def), 1);
        }
        for (int i = 0; i < def.fields.size(); ++i)
            if (def.fields[i].type == FieldType::Autoinc && source[size_t(i)] < 0)
                numberAddedAutoinc(*conn, inner, def.fields[i]);
        rebuildIndexes(*conn, inner, def);
        writeTableDef(*conn, def);
        conn->commit();
    } catch (...) {
        conn->rollback();
        throw;
    }
    d->info.def = def;
}

struct TableFileHold::State {
    NetLocks::OpenLock guard;
    sqlite3 *db = nullptr;
};

TableFileHold::TableFileHold(const QString &databaseName, const QString &tableName)
    : d(std::make_unique<State>())
{
    const QString path = existingPath(databaseName, tableName);
    d->guard = lockExclusive(path);
    // A connection of its own, not the engine's shared one: it only takes the file's
    // write lock, and parses nothing of the file.
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(d->db, 10000); // as long as the engine's own connections wait
        rc = sqlite3_exec(d->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        const QString msg = d->db ? QString::fromUtf8(sqlite3_errmsg(d->db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(d->db);
        d->db = nullptr;
        if ((rc & 0xff) == SQLITE_BUSY)
            throw EDBEngineError(QStringLiteral("Table is busy: %1").arg(QFileInfo(path).fileName()), ErrLocked);
        throw EDBEngineError(QStringLiteral("Cannot open table %1: %2").arg(path, msg), ErrIo);
    }
}

TableFileHold::~TableFileHold()
{
    sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(d->db);
}

void restructureTable(const QString &databaseName, const QString &tableName, const TableDef &def,
                      const QHash<QString, QString> &renamed)
{
    TableFileChange change(databaseName, tableName, true);
    change.restructure(def, renamed);
    change.commit();
}


void setIndexesAndChecks(const QString &databaseName, const QString &tableName, const TableDef &layout)
{
    const QString path = existingPath(databaseName, tableName);
    NetLocks::OpenLock guard = lockExclusive(path);
    auto conn = SqliteConnection::open(path);
    const TableFileInfo info = readTableFile(*conn);

    TableDef def = info.def;
    for (FieldDef &f : def.fields) {
        const int i = layout.fieldIndex(f.name);
        const FieldDef checks = i >= 0 ? layout.fields[i] : FieldDef();
        f.required = checks.required;
        f.minValue = checks.minValue;
        f.maxValue = checks.maxValue;
        f.defaultValue = checks.defaultValue;
        f.picture = checks.picture;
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
        rebuildIndexes(*conn, info.innerName, def);
        writeTableDef(*conn, def);
        conn->commit();
    } catch (...) {
        conn->rollback();
        throw;
    }
}

void packTable(const QString &databaseName, const QString &tableName)
{
    const QString path = existingPath(databaseName, tableName);
    NetLocks::OpenLock guard = lockExclusive(path);
    auto conn = SqliteConnection::open(path);
    conn->exec(QStringLiteral("VACUUM"));
}

QStringList verifyTable(const QString &databaseName, const QString &tableName, VerifyDepth depth)
{
    QStringList problems;
    const QString path = existingPath(databaseName, tableName);
    if (isUnfinishedTableFile(path))
        return {QStringLiteral("The making of %1 was cut short").arg(QFileInfo(path).fileName())};
    try {
        auto conn = SqliteConnection::open(path);
        {
            Statement st = conn->prepare(depth == VerifyDepth::Full ? QStringLiteral("PRAGMA integrity_check")
                                                                    : QStringLiteral("PRAGMA quick_check"));
            while (st.step()) {
                const QString line = st.column(0).toString();
                if (line != QLatin1String("ok"))
                    problems << line;
            }
        }
        const TableFileInfo info = readTableFile(*conn);
        QStringList columns;
        {
            Statement st = conn->prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(info.innerName)));
            while (st.step())
                columns << st.column(1).toString();
        }
        QStringList expected;
        for (const FieldDef &f : info.def.fields)
            expected << f.name;
        if (columns != expected)
            problems << QStringLiteral("The fields of %1 do not match its definition").arg(QFileInfo(path).fileName());
    } catch (const EDatabaseError &e) {
        problems << e.message();
    }
    return problems;
}

int rebuildTable(const QString &databaseName, const QString &tableName)
{
    const QString path = existingPath(databaseName, tableName);
    NetLocks::OpenLock guard = lockExclusive(path);
    if (isUnfinishedTableFile(path)) {
        // It holds no row and no layout: it goes, and the table is made again when needed.
        releaseConnections(path);
        removeFiles(path);
        return 0;
    }
    TableDef def;
    QString inner;
    qint64 counter = 0;
    {
        auto conn = SqliteConnection::open(path);
        const TableFileInfo info = readTableFile(*conn); // without a definition nothing can be rebuilt
        def = info.def;
        inner = info.innerName;
        try {
            Statement st = conn->prepare(QStringLiteral("SELECT value FROM %1 WHERE key = 'autoinc'").arg(QLatin1String(kMetaTable)));
            if (st.step())
                counter = st.columnInt(0);
        } catch (const EDatabaseError &) {
        }
    }
    const QString fresh = path + QStringLiteral(".rebuild");
    releaseConnections(fresh);
    QFile::remove(fresh);
    createTableFile(fresh, TableDef{def.fields, {}, def.blockSize});
    int lost = 0;
    {
        auto src = SqliteConnection::open(path);
        auto dst = SqliteConnection::open(fresh);
        QStringList cols, marks;
        for (const FieldDef &f : def.fields) {
            cols << quoteIdent(f.name);
            marks << QStringLiteral("?");
        }
        dst->begin();
        Statement ins = dst->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(quoteIdent(tableBaseName(fresh)), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        // Rows are read one by one, so that a damaged page costs its rows only.
        std::vector<qint64> rows;
        try {
            Statement ids = src->prepare(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(quoteIdent(inner)));
            while (ids.step())
                rows.push_back(ids.columnInt(0));
        } catch (const EDatabaseError &) {
            ++lost;
        }
        for (qint64 row : rows) {
            try {
                Statement st = src->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(cols.join(QLatin1Char(',')), quoteIdent(inner)));
                st.bind(1, QVariant(row));
                if (!st.step())
                    continue;
                for (int f = 0; f < def.fields.size(); ++f)
                    ins.bind(f + 1, st.column(f));
                ins.exec();
                sqlite3_reset(ins.handle());
            } catch (const EDatabaseError &) {
                sqlite3_reset(ins.handle());
                ++lost;
            }
        }
        dst->exec(QStringLiteral("UPDATE %1 SET value = ? WHERE key = 'autoinc'").arg(QLatin1String(kMetaTable)), {counter});
        try {
            rebuildIndexes(*dst, tableBaseName(fresh), def);
        } catch (const EDatabaseError &) {
            // Rows that break a unique key after the damage: keep the rows, drop the
            // uniqueness rather than lose data; the definition still names the index.
            TableDef loose = def;
            for (IndexDef &i : loose.indexes)
                i.unique = i.primary = false;
            rebuildIndexes(*dst, tableBaseName(fresh), loose);
        }
        writeTableDef(*dst, def);
        dst->commit();
        dst->detach();
        src->detach();
    }
    // The fresh file's inner table carries the temporary name: give it the real one.
    {
        auto conn = SqliteConnection::open(fresh);
        conn->begin();
        conn->exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdent(tableBaseName(fresh)), quoteIdent(inner)));
        conn->exec(QStringLiteral("UPDATE %1 SET value = ? WHERE key = 'table'").arg(QLatin1String(kMetaTable)), {inner});
        rebuildIndexes(*conn, inner, def);
        conn->commit();
        conn->detach();
    }
    releaseConnections(path);
    releaseConnections(fresh);
    // The rebuilt table keeps who may read it (the user table is no one else's).
    QFile::setPermissions(fresh, QFileInfo(path).permissions());
    QFile::remove(path + QStringLiteral("-journal"));
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0)
        throw EDBEngineError(QStringLiteral("Cannot replace %1").arg(path), ErrIo);
    return lost;
}

// ---------------------------------------------------------------- bulk writes

BulkWrite::BulkWrite(Table &table, int batchRows)
    : m_table(table), m_batchRows(table.exclusive() ? std::numeric_limits<int>::max() : std::max(1, batchRows))
{
    m_table.beginBatch();
    m_open = true;
}

BulkWrite::~BulkWrite()
{
    try {
        commit();
    } catch (...) {
        m_table.rollbackBatch();
    }
}

void BulkWrite::rowDone()
{
    if (++m_pending < m_batchRows)
        return;
    commit();
    m_table.beginBatch();
    m_open = true;
}

void BulkWrite::commit()
{
    if (m_open) {
        m_open = false;
        m_table.commitBatch();
    }
    m_pending = 0;
}

} // namespace orv::db

namespace orv::db {

bool isTableFileOpen(const QString &path)
{
    return hasConnection(path);
}

QStringList tableFileIndexNames(const QString &path)
{
    QStringList names;
    auto conn = SqliteConnection::open(path);
    Statement st = conn->prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    while (st.step())
        names << st.column(0).toString();
    return names;
}

} // namespace orv::db
