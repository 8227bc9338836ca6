/*
 * Runs an SQL statement and holds a SELECT's rows in memory as a dataset. Opening translates the
 * statement, reads the rows, settles the column types and decides whether the result can be tied
 * back to one table file; if so, the rows keep that table's row ids. Edits then go one of two
 * ways: a live result writes each through a second, lazily opened Table, while a cached one
 * changes only the rows in memory and logs them. The log is later written by applyUpdates or
 * undone by cancelUpdates, both relying on the snapshot taken before the first change.
 */
#include "platform/db/Query.h"

#include "platform/core/Errors.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDb.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"

#include <QFileInfo>
#include <QSet>

#include <limits>

#include <sqlite3.h>

namespace orv::db {

namespace {

// Row ids of rows inserted into a cached result, far above the rowids of a table file.
constexpr RowId kPendingIds = RowId(1) << 40;
// A computed text column longer than this is a memo.
constexpr int kAlphaLimit = 255;

[[noreturn]] void fail(const QString &message)
{
    throw EDatabaseError(message);
}

// The type of a computed column from its values: integers, numbers, texts or bytes.
FieldDef inferColumn(const QString &name, const std::vector<Record> &rows, size_t col)
{
    // The widest kind seen decides: bytes win over text, text over numbers, and a column with no
    // values at all becomes Alpha of size 1. One integer outside 32 bits, such as 3000000000,
    // turns an otherwise whole-number column from Long into Number.
    bool text = false, real = false, integer = false, bytes = false, wide = false;
    int length = 1;
    for (const Record &rec : rows) {
        const QVariant &v = rec[col];
        switch (v.typeId()) {
        case QMetaType::LongLong: {
            integer = true;
            const qint64 n = v.toLongLong();
            wide = wide || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max();
            break;
        }
        case QMetaType::Double: real = true; break;
        case QMetaType::QString:
            text = true;
            length = std::max(length, int(v.toString().size()));
            break;
        case QMetaType::QByteArray: bytes = true; break;
        default: break;
        }
    }
    FieldDef d;
    d.name = name;
    if (bytes)
        d.type = FieldType::Binary;
    else if (text || !(real || integer))
        d.type = length > kAlphaLimit ? FieldType::Memo : FieldType::Alpha;
    else if (real || wide)
        d.type = FieldType::Number;
    else
        d.type = FieldType::Long;
    if (d.type == FieldType::Alpha)
        d.size = length;
    return d;
}

// Starts at 1 so that a column of blanks or empty texts still gets a usable size.
int longestText(const std::vector<Record> &rows, size_t col)
{
    int length = 1;
    for (const Record &rec : rows)
        if (rec[col].typeId() == QMetaType::QString)
            length = std::max(length, int(rec[col].toString().size()));
    return length;
}

} // namespace

Query::Query(QObject *parent) : MemoryDataSet(parent) {}

Query::Query(const QString &databaseName, const QString &sql, QObject *parent)
    : MemoryDataSet(parent), m_databaseName(databaseName), m_sql(sql)
{
}

// Closing has to happen here: once this destructor has finished, a virtual call from a base class
// no longer reaches Query::doClose.
Query::~Query()
{
    try {
        close();
    } catch (...) {
        // closing never throws out of a destructor
    }
}

QString Query::displayName() const
{
    return objectName().isEmpty() ? QStringLiteral("Query") : objectName();
}

// Guards the settings that doOpen reads to build the result; changing them under an open result
// would leave rows and flags that no longer match them.
void Query::checkClosed(const char *what) const
{
    if (active())
        fail(QStringLiteral("Cannot change the %1 of an open query: %2").arg(QLatin1String(what), displayName()));
}

void Query::setDatabaseName(const QString &name)
{
    checkClosed("database");
    m_databaseName = name;
}

void Query::setSql(const QString &sql)
{
    checkClosed("SQL");
    m_sql = sql;
}

void Query::setRequestLive(bool live)
{
    checkClosed("live setting");
    m_requestLive = live;
}

void Query::setCachedUpdates(bool cached)
{
    checkClosed("cached updates setting");
    m_cachedUpdates = cached;
}

// Unlike the settings above, these may change while the query is open, since they are read only
// when the cached changes are applied.
void Query::setUpdateSql(const QString &insertSql, const QString &modifySql, const QString &deleteSql)
{
    m_insertSql = insertSql;
    m_modifySql = modifySql;
    m_deleteSql = deleteSql;
}

// Names are kept in lower case, so a later lookup ignores case and a second value for the same
// name replaces the first.
void Query::setParam(const QString &name, const QVariant &value)
{
    m_params.insert(name.toLower(), value);
}

// A name without a value gives an invalid QVariant here, whereas running a statement that needs it
// fails.
QVariant Query::param(const QString &name) const
{
    return m_params.value(name.toLower());
}

void Query::clearParams()
{
    m_params.clear();
}

// Only the pointer is kept, and it is passed to the SQL session of each later run, so the dataset
// must still exist then.
void Query::addDataSet(const QString &name, DataSet *dataSet)
{
    m_dataSets.push_back(NamedDataSet{name, dataSet});
}

void Query::clearDataSets()
{
    m_dataSets.clear();
}

QString Query::folder() const
{
    return Session::instance().databaseFolder(m_databaseName);
}

// The returned function captures this query and reads the values when called, so it must not
// outlive the query.
SqlParams Query::params() const
{
    return [this](const QString &name) {
        const auto it = m_params.constFind(name.toLower());
        if (it == m_params.constEnd())
            fail(QStringLiteral("No value for parameter '%1' (%2)").arg(name, displayName()));
        return *it;
    };
}

// A plain result is read-only: the base class must allow changes and there must be somewhere for
// them to go, the table or the change log.
bool Query::canModify() const
{
    return DataSet::canModify() && (m_live || m_cachedUpdates);
}

// ---------------------------------------------------------------- opening

TableDef Query::doOpen()
{
    if (m_sql.trimmed().isEmpty())
        fail(QStringLiteral("No SQL statement given: %1").arg(displayName()));
    SqlSession session(folder(), m_dataSets);
    // The second argument asks for a row id column, needed to find a result row again in its
    // table.
    const SqlTranslation tr = session.translate(m_sql, m_requestLive || m_cachedUpdates);
    if (tr.kind != SqlKind::Select)
        fail(QStringLiteral("The statement returns no rows; run it with execSql: %1").arg(displayName()));
    Statement st = session.prepare(tr, params());
    sqlite3_stmt *h = st.handle();
    // The row id column, when present, comes last: it is left out of the fields and read at index
    // n below.
    const int n = st.columnCount() - (tr.rowidColumn ? 1 : 0);

    // Each result column: a column of a table (its type from the table's definition) or
    // a computed value (its type from the SQL's hint or from the values).
    TableDef def;
    std::vector<const SqlTable *> from(size_t(n), nullptr);
    QStringList origins;
    QSet<QString> names;
    for (int i = 0; i < n; ++i) {
        const char *schema = sqlite3_column_database_name(h, i);
        const char *table = sqlite3_column_table_name(h, i);
        const char *origin = sqlite3_column_origin_name(h, i);
        // SQLite gives null names for an expression, so a computed column ends with no table and
        // index -1.
        const SqlTable *t = schema && table ? session.table(QString::fromUtf8(schema), QString::fromUtf8(table)) : nullptr;
        const int f = t && origin ? t->def.fieldIndex(QString::fromUtf8(origin)) : -1;
        const QString name = st.columnName(i);
        FieldDef d;
        if (f >= 0) {
            d = t->def.fields[f];
            from[size_t(i)] = t;
            origins << d.name;
        } else {
            d.type = FieldType::Unknown;
            // The hint is looked up by the column's own name, before a suffix is added; without a
            // hint the type stays Unknown until the values are read.
            d = tr.hints.value(name.toLower(), d);
            origins << QString();
        }
        // Field names must differ without regard to case: three columns called Name become Name,
        // Name_1 and Name_2.
        QString unique = name;
        for (int k = 1; names.contains(unique.toLower()); ++k)
            unique = QStringLiteral("%1_%2").arg(name).arg(k);
        names.insert(unique.toLower());
        d.name = unique;
        def.fields << d;
    }
    // Writing back needs a single table with row ids and a file path, and every result column must
    // come from that table; one computed column is enough to rule it out.
    const SqlTable *only = tr.singleTable && tr.rowidColumn ? &tr.tables.front().table : nullptr;
    m_liveCapable = only && !only->path.isEmpty();
    for (int i = 0; i < n && m_liveCapable; ++i)
        m_liveCapable = from[size_t(i)] && from[size_t(i)]->path == only->path;

    // Rows are read before the definition is finished, because the type or size of a computed
    // column may depend on its values.
    std::vector<Record> rows;
    std::vector<RowId> rowids;
    while (st.step()) {
        Record rec(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            if (!st.columnIsNull(i)) // a blank stays as the record made it
                rec[size_t(i)] = from[size_t(i)] ? st.column(i, def.fields[i].type) : st.column(i);
        if (tr.rowidColumn)
            rowids.push_back(st.columnInt(n));
        rows.push_back(std::move(rec));
    }
    for (int i = 0; i < n; ++i) {
        FieldDef &d = def.fields[i];
        if (from[size_t(i)]) {
            // Validity checks belong to the table: only a result that writes to it keeps them.
            if (!m_liveCapable) {
                FieldDef plain;
                plain.name = d.name;
                plain.type = d.type;
                plain.size = d.size;
                d = plain;
            }
            continue;
        }
        if (d.type == FieldType::Unknown)
            d = inferColumn(d.name, rows, size_t(i));
        else if (d.type == FieldType::Alpha && d.size <= 0)
            d.size = longestText(rows, size_t(i));
        // Values of a computed column can differ in type from row to row; converting them makes
        // the column agree with its final definition.
        for (Record &rec : rows)
            rec[size_t(i)] = convertValue(rec[size_t(i)], d.type, d.size, d.name);
    }

    m_rows.clear();
    m_rows.reserve(rows.size());
    // With the table's own row ids, a row here can be used directly as a bookmark in the target
    // table; other results are simply numbered by the store.
    for (size_t r = 0; r < rows.size(); ++r)
        m_rows.append(std::move(rows[r]), m_liveCapable ? rowids[r] : -1);
    m_nextPending = kPendingIds;
    m_origins = m_liveCapable ? origins : QStringList();
    m_targetPath = m_liveCapable ? only->path : QString();
    // Cached updates take precedence over a live request: the result may still be live capable,
    // but edits then wait for applyUpdates.
    m_live = m_liveCapable && m_requestLive && !m_cachedUpdates;
    return def;
}

// Cached changes that were not applied are dropped with the rows.
void Query::doClose()
{
    m_rows.clear();
    m_changes.clear();
    m_original.reset();
    m_target.reset();
    m_live = m_liveCapable = false;
}

// ---------------------------------------------------------------- statements without rows

int Query::execSql()
{
    if (m_sql.trimmed().isEmpty())
        fail(QStringLiteral("No SQL statement given: %1").arg(displayName()));
    SqlSession session(folder(), m_dataSets);
    const SqlTranslation tr = session.translate(m_sql);
    m_rowsAffected = 0;
    // Creating a table and running a SELECT both report 0 affected rows; rows of a SELECT are
    // discarded.
    if (tr.kind == SqlKind::CreateTable)
        createTableFile(findTableFile(folder(), tr.createName), tr.createDef);
    else if (tr.kind == SqlKind::Select)
        session.prepare(tr, params()).exec();
    else
        m_rowsAffected = session.exec(tr, params());
    return m_rowsAffected;
}

// ---------------------------------------------------------------- live writes

Table &Query::target()
{
    if (!m_target) {
        const QFileInfo file(m_targetPath);
        // The table is stored only after it has opened, so a failed open leaves no half-made
        // target and the next call tries again.
        auto t = std::make_unique<Table>(file.absolutePath(), file.fileName());
        t->open();
        m_target = std::move(t);
    }
    return *m_target;
}

// Refreshing first makes the bookmark check see the table as it is now, so a row that another
// program has deleted is reported instead of being written to.
void Query::gotoTarget(RowId row)
{
    Table &t = target();
    t.refresh();
    if (!t.bookmarkValid(Bookmark{row}))
        throw EDBEngineError(QStringLiteral("Record/Key deleted."), ErrRecordDeleted);
    t.gotoBookmark(Bookmark{row});
}

// The table must already be in edit or insert state. Result column i belongs to the table field
// named m_origins[i]; autoincrement and read-only fields are skipped, as the table sets or
// protects them.
void Query::writeTarget(const Record &values)
{
    Table &t = target();
    for (int i = 0; i < m_origins.size(); ++i) {
        Field *f = t.fieldByName(m_origins[i]);
        if (f->dataType() != FieldType::Autoinc && !f->readOnly())
            f->setValue(values[size_t(i)]);
    }
}

// Run after a post, this brings back what the table really stored, including an autoincrement
// number that writeTarget left out.
void Query::readTarget(Record &values)
{
    Table &t = target();
    for (int i = 0; i < m_origins.size(); ++i)
        values[size_t(i)] = t.fieldByName(m_origins[i])->value();
}

RowId Query::insertIntoTarget(Record &values)
{
    Table &t = target();
    t.append();
    try {
        writeTarget(values);
        t.post();
    } catch (...) {
        // Without the cancel the table would stay in its unfinished insert and the next write
        // would start from that state.
        t.cancel();
        throw;
    }
    readTarget(values);
    return t.bookmark().row;
}

// Only a live edit locks its row in the table; a cached edit meets the table first when the
// changes are applied.
void Query::doBeginEdit(RowId row)
{
    if (!m_live)
        return;
    gotoTarget(row);
    target().edit(); // takes the table's record lock
    // Editing starts from the record as the table holds it now.
    Record fresh = m_rows.at(row);
    readTarget(fresh);
    m_rows.replace(row, fresh);
}

void Query::doEndEdit(RowId row)
{
    Q_UNUSED(row);
    // A successful post has already taken the table out of edit state, so this acts only on an
    // abandoned edit and lets its record lock go.
    if (m_target && m_target->state() == DataSetState::Edit)
        m_target->cancel();
}

RowId Query::doInsert(Record &values)
{
    if (m_live)
        return m_rows.append(values, insertIntoTarget(values));
    keepOriginal();
    // Rows added to a live capable result get ids from 2^40 = 1099511627776 upwards, so they
    // cannot be mistaken for row ids read from the table before they are written.
    const RowId row = m_rows.append(values, m_liveCapable ? m_nextPending++ : -1);
    logChange(row, Change::Insert);
    return row;
}

void Query::doUpdate(RowId row, const Record &before, Record &values)
{
    if (m_live) {
        Table &t = target();
        // The table is normally in edit state since doBeginEdit; otherwise the row is found and
        // locked here.
        if (t.state() != DataSetState::Edit) {
            gotoTarget(row);
            t.edit();
        }
        writeTarget(values);
        t.post();
        readTarget(values);
        m_rows.replace(row, values);
        return;
    }
    keepOriginal();
    MemoryDataSet::doUpdate(row, before, values);
    logChange(row, Change::Modify);
}

void Query::doDelete(RowId row)
{
    if (m_live) {
        gotoTarget(row);
        target().deleteRecord();
        m_rows.remove(row);
        return;
    }
    // The snapshot must be taken before the row goes: it is then the only place that still has the
    // old values for the delete statement.
    keepOriginal();
    m_rows.remove(row);
    logChange(row, Change::Delete);
}

// ---------------------------------------------------------------- cached updates

void Query::keepOriginal()
{
    if (!m_original)
        m_original = m_rows;
}

// Keeps at most one entry per row, in the order of first change, holding the net effect. Insert
// then modify stays an insert, which will write the latest values; modify then delete becomes a
// delete; insert then delete leaves no entry.
void Query::logChange(RowId row, Change kind)
{
    const auto it = std::find_if(m_changes.begin(), m_changes.end(), [row](const auto &c) { return c.first == row; });
    if (it == m_changes.end())
        m_changes.emplace_back(row, kind);
    else if (kind == Change::Delete && it->second == Change::Insert)
        m_changes.erase(it); // never written: nothing to undo
    else if (kind == Change::Delete)
        it->second = Change::Delete;
}

void Query::applyUpdates()
{
    checkActive();
    checkBrowseMode();
    if (m_changes.empty())
        return;
    // Given statements take precedence over writing to the table directly, even if only one of the
    // three is set.
    if (!m_insertSql.isEmpty() || !m_modifySql.isEmpty() || !m_deleteSql.isEmpty())
        applyBySql();
    else if (m_liveCapable)
        applyToTable();
    else
        fail(QStringLiteral("No statements to apply the changes with: %1").arg(displayName()));
    // Reached only when applying succeeded; after an exception the snapshot is kept, so the
    // changes can still be cancelled.
    m_changes.clear();
    m_original.reset();
}

void Query::applyBySql()
{
    SqlSession session(folder(), m_dataSets);
    // Every statement is translated (its tables attached) before the transaction starts.
    std::optional<SqlTranslation> statements[3];
    // Indexed by the number of the change kind, so both arrays must follow the order of the values
    // of Change.
    const QString *texts[3] = {&m_insertSql, &m_modifySql, &m_deleteSql};
    static const char *const kinds[3] = {"inserting", "modifying", "deleting"};
    for (const auto &[row, kind] : m_changes) {
        const int k = int(kind);
        if (statements[k])
            continue;
        if (texts[k]->trimmed().isEmpty())
            fail(QStringLiteral("No SQL statement for %1 rows: %2").arg(QLatin1String(kinds[k]), displayName()));
        statements[k] = session.translate(*texts[k]);
    }
    SqliteConnection &conn = session.connection();
    conn.begin();
    try {
        for (const auto &[row, kind] : m_changes) {
            const Record *now = kind == Change::Delete ? nullptr : &m_rows.at(row);
            const Record *old = m_original && m_original->contains(row) ? &m_original->at(row) : nullptr;
            // A parameter names a field, optionally with OLD_ in front: for a modified row, :Name
            // gives the current value and :OLD_Name the one in the snapshot. A deleted row has
            // only old values, so both give the same; an inserted row has none, so its OLD_
            // parameters are blank.
            const SqlParams values = [&](const QString &name) {
                const bool isOld = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
                const int f = definition().fieldIndex(isOld ? name.mid(4) : name);
                if (f < 0)
                    fail(QStringLiteral("No value for parameter '%1' (%2)").arg(name, displayName()));
                const Record *rec = isOld || !now ? old : now;
                return rec ? (*rec)[size_t(f)] : QVariant();
            };
            // Each statement must hit exactly one row. If the WHERE part compares old values, a
            // row changed elsewhere matches nothing, the count is 0 and the whole batch is rolled
            // back.
            if (session.exec(*statements[int(kind)], values) != 1)
                throw EDBEngineError(QStringLiteral("Update failed: the record was changed or deleted by another user (%1)")
                                         .arg(displayName()),
                                     ErrRecordDeleted);
        }
        conn.commit();
    } catch (...) {
        conn.rollback();
        throw;
    }
}

void Query::applyToTable()
{
    while (!m_changes.empty()) {
        // Copied out rather than referenced, as the entry is erased at the end of the pass.
        const auto [row, kind] = m_changes.front();
        switch (kind) {
        case Change::Insert: {
            Record values = m_rows.at(row);
            const RowId id = insertIntoTarget(values);
            m_rows.replace(row, values);
            // The pending id gives way to the table's row id, so that a later edit or delete of
            // this row can find it in the table.
            m_rows.rekey(row, id);
            break;
        }
        case Change::Modify: {
            gotoTarget(row);
            Table &t = target();
            t.edit();
            try {
                writeTarget(m_rows.at(row));
                t.post();
            } catch (...) {
                t.cancel();
                throw;
            }
            break;
        }
        case Change::Delete:
            gotoTarget(row);
            target().deleteRecord();
            break;
        }
        // An entry goes as soon as its row is written: if a later one fails, the log holds just
        // that one and those after it, and another call does not write the earlier rows twice.
        m_changes.erase(m_changes.begin());
    }
    refresh();
}

void Query::cancelUpdates()
{
    if (active() && (state() == DataSetState::Edit || state() == DataSetState::Insert))
        cancel();
    if (m_original)
        m_rows = *m_original;
    m_changes.clear();
    m_original.reset();
    if (active())
        refresh();
}

} // namespace orv::db
