/*
 * Turns a dataset's requests into SQL on one SQLite table file and guards them with open and
 * record locks. Opening fills the select list and field types that the reading methods rely on. A
 * selection yields only row ids in order; records are then fetched by id in blocks, while a find
 * brings its row along. Clauses gather their parameters in the order of their question marks, and
 * several statement texts are kept until the table closes. An epoch number stands for the file
 * version last seen, so that a record held from the same epoch need not be converted again.
 */
#include "platform/db/Table.h"

#include "platform/core/Errors.h"
#include "platform/db/FilterExpr.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDb.h"
#include "platform/db/TableFile.h"

#include <QFileInfo>

namespace orv::db {

namespace {

// Rows read by one statement when the dataset fetches a block.
constexpr int kBlock = 64;

// A found row kept as stored until its fields are read.
class FoundRow : public PendingRecord {
public:
    explicit FoundRow(StoredRow row) : m_row(std::move(row)) {}
    QVariant value(int field) const override { return m_row.value(field); }

private:
    StoredRow m_row;
};

} // namespace

Table::Table(QObject *parent) : DataSet(parent) {}

Table::Table(const QString &databaseName, const QString &tableName, QObject *parent)
    : DataSet(parent), m_databaseName(databaseName), m_tableName(tableName)
{
}

// The table is closed here, while the object is still a Table: once the base destructor runs,
// virtual calls no longer reach this class.
Table::~Table()
{
    try {
        close();
    } catch (...) {
        // closing never throws out of a destructor
    }
}

void Table::setDatabaseName(const QString &name)
{
    if (active())
        throw EDatabaseError(QStringLiteral("Cannot change the database of an open table: %1").arg(displayName()));
    m_databaseName = name;
}

void Table::setTableName(const QString &name)
{
    if (active())
        throw EDatabaseError(QStringLiteral("Cannot change the name of an open table: %1").arg(displayName()));
    m_tableName = name;
}

// The setting must not change while open: the open lock was taken with it, and doBeginEdit and
// doDelete skip row locks because of it.
void Table::setExclusive(bool e)
{
    if (active())
        throw EDatabaseError(QStringLiteral("Cannot change the exclusive setting of an open table: %1").arg(displayName()));
    m_exclusive = e;
}

// Falls back to the object name so that a message can still point at a table that has no table
// name yet.
QString Table::displayName() const
{
    return m_tableName.isEmpty() ? objectName() : m_tableName;
}

// Worked out anew on each call from the session's folder; an open table uses m_path, the result
// kept by doOpen, for its record locks.
QString Table::filePath() const
{
    return findTableFile(Session::instance().databaseFolder(m_databaseName), m_tableName);
}

bool Table::exists() const
{
    return QFileInfo(filePath()).isFile();
}

void Table::createTable(const TableDef &def)
{
    if (active())
        throw EDatabaseError(QStringLiteral("Cannot create an open table: %1").arg(displayName()));
    createTableFile(filePath(), def);
}

// The way to the connection for operations that need an open table: a closed one gives an
// exception here instead of a null pointer further down.
SqliteConnection &Table::connection() const
{
    if (!m_conn)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset: %1").arg(displayName()));
    return *m_conn;
}

TableDef Table::doOpen()
{
    if (m_tableName.isEmpty())
        throw EDBEngineError(QStringLiteral("No table name given"), ErrTableNotFound);
    const QString path = filePath();
    if (!QFileInfo(path).isFile())
        throw EDBEngineError(QStringLiteral("Table does not exist: %1").arg(path), ErrTableNotFound);
    // The lock comes before the connection, so the file is not read until the requested sharing
    // mode is granted. If the lock is refused, there is no connection to undo yet.
    m_openLock = NetLocks::instance().openTable(path, m_exclusive);
    m_path = path;
    try {
        m_conn = SqliteConnection::open(path);
        const TableFileInfo info = readTableFile(*m_conn);
        m_inner = info.innerName;
        m_tableDef = info.def;
    } catch (...) {
        // A failed open must leave nothing held: the connection goes first, then the lock that
        // covered it, and the caller still gets the original error.
        m_conn.reset();
        m_openLock = {};
        throw;
    }
    // The rowid leads the list, so field i is column i + 1 in each statement built from
    // m_selectColumns. readRecord and the StoredRow made in doFindFirst count on this offset.
    QStringList cols{QStringLiteral("rowid")};
    m_autoincFields.clear();
    m_fieldTypes.clear();
    for (int i = 0; i < m_tableDef.fields.size(); ++i) {
        m_fieldTypes.push_back(m_tableDef.fields[i].type);
        cols << quoteIdent(m_tableDef.fields[i].name);
        if (m_tableDef.fields[i].type == FieldType::Autoinc)
            m_autoincFields.push_back(i);
    }
    m_selectColumns = cols.join(QStringLiteral(", "));
    return m_tableDef;
}

void Table::doClose()
{
    // With no expected version, the first committed read after a reopen raises m_epoch, which is
    // not reset here. Records held from before the close therefore cannot pass for current ones.
    m_expectedVersion.reset();
    m_fetchedEpoch.reset();
    // These texts contain the table's inner name and its columns, which may differ at the next
    // open.
    m_findSql.clear();
    m_findShape = {};
    m_fetchOneSql.clear();
    m_fetchBlockSql.clear();
    m_updateSql.clear();
    m_updateFields.clear();
    m_insertSql.clear();
    // The connection is let go before the locks, so the open lock still covers the table while
    // this dataset holds its connection.
    m_conn.reset();
    m_recordLocks.clear();
    m_recordLockFile.reset();
    m_openLock = {};
}

void Table::beginBatch()
{
    connection().begin();
}

void Table::commitBatch()
{
    connection().commit();
}

void Table::rollbackBatch()
{
    // Does nothing on a closed table, unlike begin and commit, so cleaning up after a failure does
    // not raise a second error.
    if (m_conn)
        m_conn->rollback();
}

void Table::doBeginEdit(RowId row)
{
    // An exclusive open already keeps every other dataset, of this program too, off the
    // table: a row lock could not stop anyone.
    if (m_exclusive)
        return;
    // One lock per row is enough: a repeated call for the same row keeps the lock it already has.
    if (!m_recordLocks.count(row))
        m_recordLocks.emplace(row, NetLocks::instance().lockRecord(m_path, row, m_recordLockFile));
}

void Table::doEndEdit(RowId row)
{
    // Erasing a row without an entry is harmless, which covers exclusive tables, where doBeginEdit
    // stores none.
    m_recordLocks.erase(row);
}

void Table::checkWritable() const
{
    if (readOnly())
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset: %1").arg(displayName()));
}

// Only text fields get the collation. SQLite's NOCASE folds the ASCII letters only, so accented
// letters still differ by case.
QString Table::columnExpr(int field, bool caseInsensitive) const
{
    QString c = quoteIdent(m_tableDef.fields[field].name);
    if (caseInsensitive && isTextType(m_tableDef.fields[field].type))
        c += QStringLiteral(" COLLATE NOCASE");
    return c;
}

// Lexicographic comparison of the key `parts` with `values` (as many as given):
// greater: key >= values; otherwise key <= values. A blank sorts before every value.
QString Table::tupleCompare(const std::vector<KeyPart> &parts, const QVariantList &values, bool greater,
                            QVariantList &params) const
{
    // Values may cover just the leading key parts. With none there is no limit, and the empty
    // string tells the caller to leave the term out.
    const int n = std::min(int(parts.size()), int(values.size()));
    if (n == 0)
        return QString();
    struct Term {
        QString sql;
        QVariantList params;
    };
    // For each part, `strict` holds the test that decides the comparison there, and `equal` the
    // test that passes it on to the next part.
    std::vector<Term> strict, equal;
    for (int i = 0; i < n; ++i) {
        const KeyPart &k = parts[size_t(i)];
        const FieldDef &d = m_tableDef.fields[k.field];
        const QVariant v = convertValue(values[i], d.type, d.size, d.name);
        const QString col = columnExpr(k.field, k.caseInsensitive);
        // A descending part turns this part's comparison round.
        const bool up = greater != k.descending;
        // Blank sorts lowest, so upwards every non-blank value is beyond it and downwards nothing
        // is: the constant 0 makes that alternative false.
        if (v.isNull()) {
            strict.push_back({up ? QStringLiteral("%1 IS NOT NULL").arg(col) : QStringLiteral("0"), {}});
            equal.push_back({QStringLiteral("%1 IS NULL").arg(col), {}});
        } else {
            // In SQL a comparison with NULL is never true, so blanks have to be let in by name
            // when looking downwards.
            strict.push_back({up ? QStringLiteral("%1 > ?").arg(col) : QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(col), {v}});
            equal.push_back({QStringLiteral("%1 = ?").arg(col), {v}});
        }
    }
    QStringList alternatives;
    auto conjunction = [&](int equals, const Term *last) {
        QStringList sql;
        for (int j = 0; j < equals; ++j) {
            // Text and parameters are added in step, because a value is repeated for every
            // alternative that mentions it and the marks are bound by position.
            sql << equal[size_t(j)].sql;
            params << equal[size_t(j)].params;
        }
        if (last) {
            sql << last->sql;
            params << last->params;
        }
        alternatives << QLatin1Char('(') + sql.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    };
    // For ascending parts a, b with values 3, 5 and `greater`, this gives (a > 3) OR (a = 3 AND b
    // > 5), and the line after the loop adds (a = 3 AND b = 5), which makes the limit inclusive.
    // The parameters are then 3, 3, 5, 3, 5. With the value 3 alone, all rows with a = 3 are
    // inside, whatever b is.
    for (int i = 0; i < n; ++i)
        conjunction(i, &strict[size_t(i)]);
    conjunction(n, nullptr);
    return QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Builds the selection's condition, or an empty string when nothing restricts it. Callers that add
// terms of their own must append both text and parameters after these, since the marks are bound
// by position.
QString Table::whereClause(const RowSelection &sel, QVariantList &params) const
{
    if (sel.none)
        return QStringLiteral(" WHERE 0");
    QStringList terms;
    if (sel.isKeyRange()) {
        // The usual range (a master's key): each key part equal, blank matching blank.
        for (const auto &[k, v] : sel.keyValues(sel.rangeStart, m_tableDef)) {
            if (v.isNull()) {
                terms << QStringLiteral("%1 IS NULL").arg(columnExpr(k.field, false));
            } else {
                terms << QStringLiteral("%1 = ?").arg(columnExpr(k.field, k.caseInsensitive));
                params << v;
            }
        }
    } else {
        // Each limit may be missing: an empty start or end gives an empty text and leaves that
        // side open.
        const QString lo = tupleCompare(sel.order, sel.rangeStart, true, params);
        if (!lo.isEmpty())
            terms << lo;
        const QString hi = tupleCompare(sel.order, sel.rangeEnd, false, params);
        if (!hi.isEmpty())
            terms << hi;
    }
    if (sel.filter) {
        const FilterOptions opts = sel.filterOptions ? *sel.filterOptions : FilterOptions{};
        // The brackets keep an OR inside the filter from breaking up the AND with the range terms.
        terms << QLatin1Char('(')
                     + sel.filter->toSql([this](int f) { return quoteIdent(m_tableDef.fields[f].name); }, params, opts)
                     + QLatin1Char(')');
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

QString Table::orderClause(const RowSelection &sel) const
{
    QStringList parts;
    for (const KeyPart &k : sel.order)
        parts << columnExpr(k.field, k.caseInsensitive) + (k.descending ? QStringLiteral(" DESC") : QString());
    // The rowid settles ties, so rows with equal keys have one fixed order; it is also the whole
    // order when the selection names no key.
    parts << QStringLiteral("rowid");
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

std::vector<RowId> Table::doSelect(const RowSelection &sel)
{
    QVariantList params;
    const QString sql = QStringLiteral("SELECT rowid FROM %1").arg(quoteIdent(m_inner)) + whereClause(sel, params)
                        + orderClause(sel);
    Statement st = connection().prepare(sql);
    st.bindAll(params);
    std::vector<RowId> out;
    while (st.step())
        out.push_back(st.columnInt(0));
    return out;
}

// `width` must be 1 or kBlock. Any other width would share the block text's slot and could get a
// statement with the wrong number of marks.
const QString &Table::fetchSql(int width)
{
    QString &sql = width == 1 ? m_fetchOneSql : m_fetchBlockSql;
    if (sql.isEmpty()) {
        QString marks = QStringLiteral("?");
        for (int i = 1; i < width; ++i)
            marks += QStringLiteral(",?");
        sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid IN (%3)").arg(m_selectColumns, quoteIdent(m_inner), marks);
    }
    return sql;
}

// Call it while a statement is reading, so that the version belongs to the rows read. With epoch 4
// and expected version (7, 20), finding (8, 20) makes epoch 5, and finding it again keeps 5.
// Inside a transaction, or when the version is unknown, it returns none and forgets the expected
// version, so the next committed read starts a new epoch.
std::optional<quint64> Table::observeEpoch()
{
    const SqliteConnection &conn = connection();
    const auto now = conn.readsCommitted() ? conn.fileVersion() : std::nullopt;
    if (!now) {
        m_expectedVersion.reset();
        return std::nullopt;
    }
    if (m_expectedVersion != now) {
        ++m_epoch;
        m_expectedVersion = now;
    }
    return m_epoch;
}

void Table::doFetch(const std::vector<RowId> &rows, std::unordered_map<RowId, Record> &out)
{
    // Each block is read at one version of the file: the rows have one epoch when every
    // block has the same.
    std::optional<quint64> epoch;
    bool oneEpoch = true;
    for (size_t from = 0; from < rows.size(); from += kBlock) {
        const int n = int(std::min(rows.size() - from, size_t(kBlock)));
        // One statement shape per block size that occurs: 1 (single rows) or a full block.
        const int width = n == 1 ? 1 : kBlock;
        Statement st = connection().prepare(fetchSql(width));
        // A short block repeats its last id to fill the marks. For 130 rows the blocks hold 64, 64
        // and 2 ids, and the third binds its second id 63 times; IN still returns that row once.
        for (int i = 0; i < width; ++i)
            st.bind(i + 1, QVariant(qint64(rows[from + size_t(std::min(i, n - 1))])));
        bool first = true;
        while (st.step()) {
            // The version is asked for after the first step, when the read has begun; asked
            // earlier, it could belong to an older state than the rows.
            if (first) {
                const std::optional<quint64> e = observeEpoch();
                // Once a block has no epoch or a different one, `oneEpoch` stays false for the
                // whole fetch.
                oneEpoch = oneEpoch && e && (!epoch || e == epoch);
                epoch = e;
                first = false;
            }
            // IN promises no order, so rows are filed by id. An id whose row is gone simply has no
            // entry in `out`.
            out[st.columnInt(0)] = readRecord(st);
        }
    }
    m_fetchedEpoch = oneEpoch ? epoch : std::nullopt;
}

Table::Reread Table::doReread(RowId row, std::optional<quint64> heldEpoch, Record &out)
{
    // The statement reads the row (and so learns whether anyone changed the file) even
    // when the held record is kept: only the conversion of its fields is spared.
    Statement st = connection().prepare(fetchSql(1));
    st.bind(1, QVariant(qint64(row)));
    if (!st.step())
        return Reread::Gone;
    const std::optional<quint64> epoch = observeEpoch();
    // A record held without an epoch is always read again, even when the current epoch is none
    // too. When the answer is Held, `out` is left untouched.
    if (heldEpoch && epoch == heldEpoch)
        return Reread::Held;
    out = readRecord(st);
    m_fetchedEpoch = epoch;
    return Reread::Read;
}

Record Table::readRecord(const Statement &st) const
{
    const int nFields = m_tableDef.fields.size();
    Record rec(static_cast<size_t>(nFields));
    for (int f = 0; f < nFields; ++f)
        rec[size_t(f)] = st.column(f + 1, m_tableDef.fields[f].type);
    return rec;
}

// With autoincrement fields, the counter and the row are written in one transaction: no other
// writer can take the same number in between, and a failed insert takes the counter back too.
// Inside a batch, this becomes a savepoint of the batch's transaction.
RowId Table::doInsert(Record &values)
{
    checkWritable();
    SqliteConnection &conn = connection();
    if (m_insertSql.isEmpty()) {
        QStringList cols, marks;
        for (const FieldDef &f : m_tableDef.fields) {
            cols << quoteIdent(f.name);
            marks << QStringLiteral("?");
        }
        m_insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quoteIdent(m_inner), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    }
    const QString &sql = m_insertSql;
    const bool needCounter = !m_autoincFields.empty();
    // Begun outside the try block, so a failed begin does not lead to a rollback of a transaction
    // that never started.
    if (needCounter)
        conn.begin();
    try {
        if (needCounter) {
            // Numbering comes before the binding below, which reads the finished values.
            qint64 counter = readAutoincCounter(conn);
            m_lastAutoinc = numberAutoincFields(values, m_autoincFields, counter);
            writeAutoincCounter(conn, counter);
        }
        Statement st = conn.prepare(sql);
        for (int i = 0; i < m_tableDef.fields.size(); ++i)
            st.bind(i + 1, values[size_t(i)], m_tableDef.fields[i].type);
        st.exec();
        // Read at once, since the connection is shared and a later insert on it would change the
        // answer.
        const RowId row = conn.lastInsertRowId();
        if (needCounter)
            conn.commit();
        return row;
    } catch (...) {
        if (needCounter)
            conn.rollback();
        throw;
    }
}

void Table::doUpdate(RowId row, const Record &before, Record &values)
{
    checkWritable();
    std::vector<int> changed;
    for (int i = 0; i < m_tableDef.fields.size(); ++i) {
        // An empty `before` marks every field as changed. Blankness is compared separately because
        // == alone can take a null and an empty value for equal.
        const bool same = !before.empty() && before[size_t(i)].isNull() == values[size_t(i)].isNull()
                          && before[size_t(i)] == values[size_t(i)];
        if (!same)
            changed.push_back(i);
    }
    if (changed.empty()) {
        // Nothing to write, but the row must still be there.
        std::unordered_map<RowId, Record> check;
        // This goes through doFetch, so it also replaces m_fetchedEpoch.
        doFetch({row}, check);
        if (check.empty())
            throw EDBEngineError(QStringLiteral("Record/Key deleted."), ErrRecordDeleted);
        return;
    }
    // A run of edits changes the same fields row after row: the statement's text is made
    // once per set of fields.
    if (changed != m_updateFields || m_updateSql.isEmpty()) {
        QStringList sets;
        for (int i : changed)
            sets << quoteIdent(m_tableDef.fields[i].name) + QStringLiteral(" = ?");
        m_updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoteIdent(m_inner), sets.join(QStringLiteral(", ")));
        m_updateFields = changed;
    }
    SqliteConnection &conn = connection();
    // An update outside a transaction commits by itself. When the file's version as its
    // transaction began is the one this table last saw, nobody else changed the file in
    // between, and the rows this dataset holds as read are still stored so after it
    // (see observeEpoch).
    const auto seen = conn.readsCommitted() && m_expectedVersion ? conn.fileVersion() : std::nullopt;
    // Cleared so that a version found after exec can only come from a transaction that began after
    // this point.
    conn.forgetCommitVersion();
    Statement st = conn.prepare(m_updateSql);
    int n = 1;
    for (int i : changed)
        st.bind(n++, values[size_t(i)], m_tableDef.fields[i].type);
    // After the loop n is the position of the last mark, the one for the rowid.
    st.bind(n, QVariant(qint64(row)));
    st.exec();
    if (connection().changes() == 0)
        throw EDBEngineError(QStringLiteral("Record/Key deleted."), ErrRecordDeleted);
    // The row count shows that nobody on this shared connection wrote since, the commit version
    // that no other connection did. With (7, 20) expected, an update that began at 7 may leave (8,
    // 21); adopting that keeps the epoch, and the held records stay good. Had another program
    // committed first, the transaction would have begun at 8, the expected version would stay (7,
    // 20), and the next read would raise the epoch.
    if (seen && seen->second == m_expectedVersion->second && conn.commitVersion() == m_expectedVersion->first)
        m_expectedVersion = conn.fileVersion();
}

void Table::doDelete(RowId row)
{
    checkWritable();
    // A row that someone else is editing cannot be deleted under them.
    FileLock held;
    // No lock is taken when the table is exclusive or this dataset already holds the row for an
    // edit. Otherwise `held` keeps it until the function ends, after the delete has run.
    if (!m_exclusive && !m_recordLocks.count(row))
        held = NetLocks::instance().lockRecord(m_path, row, m_recordLockFile);
    Statement st = connection().prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdent(m_inner)));
    st.bind(1, QVariant(qint64(row)));
    // Unlike doUpdate, this does not look at the number of changed rows, so deleting a row that is
    // already gone passes quietly.
    st.exec();
}

QString Table::findSql(const RowSelection &sel, const std::vector<int> &fields, const QVariantList &values,
                       LocateOptions options, bool nearest, QVariantList &params) const
{
    QString where = whereClause(sel, params);
    QStringList terms;
    if (nearest) {
        // The nearest match is the first row, in the selection's order, whose key is at or after
        // the values.
        terms << tupleCompare(sel.searchParts(fields, options.caseInsensitive), values, true, params);
    } else {
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldDef &d = m_tableDef.fields[fields[i]];
            const QVariant &v = values[int(i)];
            const QString col = quoteIdent(d.name);
            if (v.isNull()) {
                terms << col + QStringLiteral(" IS NULL");
            } else if (isTextType(d.type) && options.partialKey) {
                const QString text = v.toString();
                // The prefix length is written into the text: searching for "Smi" gives
                // substr(name, 1, 3) = ?. That is why doFindFirst makes the length part of the
                // shape.
                terms << QStringLiteral("substr(%1, 1, %2) = ?%3")
                             .arg(col)
                             .arg(text.size())
                             .arg(options.caseInsensitive ? QStringLiteral(" COLLATE NOCASE") : QString());
                params << text;
            } else {
                terms << QStringLiteral("%1 = ?").arg(columnExpr(fields[i], options.caseInsensitive));
                params << v;
            }
        }
    }
    if (!terms.isEmpty())
        where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + terms.join(QStringLiteral(" AND "));
    // Selects the same columns as the fetch statements, so the found row can be kept as a fetched
    // one. The order decides which of several matches is first.
    return QStringLiteral("SELECT %1 FROM %2").arg(m_selectColumns, quoteIdent(m_inner)) + where + orderClause(sel)
           + QStringLiteral(" LIMIT 1");
}

std::optional<RowId> Table::doFindFirst(const RowSelection &sel, const std::vector<int> &fields,
                                        const QVariantList &values, LocateOptions options, bool nearest)
{
    // A burst of key searches asks the same shape of question with other values: the
    // statement's text is made once per shape (range and filter texts are not compared, so
    // a selection with either is made anew each time).
    FindShape shape;
    const bool memo = !nearest && !sel.none && sel.rangeStart.isEmpty() && sel.rangeEnd.isEmpty() && !sel.filter;
    QVariantList params;
    if (memo) {
        shape.order = sel.order;
        shape.fields = fields;
        shape.caseInsensitive = options.caseInsensitive;
        shape.partialKey = options.partialKey;
        // This must gather the same values in the same order as findSql, because a reused text is
        // bound with these alone.
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldDef &d = m_tableDef.fields[fields[i]];
            const QVariant &v = values[int(i)];
            if (v.isNull()) {
                // A blank has its own kind since its test is IS NULL and has no mark to bind.
                shape.valueKinds.push_back(-1);
            } else if (isTextType(d.type) && options.partialKey) {
                const QString text = v.toString();
                // After "Smi", a search for "Jon" can reuse the text and one for "Jo" cannot. An
                // empty prefix gives 0 like a plain value, but the two cannot be confused: the
                // fields and partialKey are compared as well.
                shape.valueKinds.push_back(int(text.size()));
                params << text;
            } else {
                shape.valueKinds.push_back(0);
                params << v;
            }
        }
    }
    if (!memo || !(shape == m_findShape) || m_findSql.isEmpty()) {
        // findSql gathers the parameters itself; without the clear, those collected above would be
        // bound twice.
        params.clear();
        m_findSql = findSql(sel, fields, values, options, nearest, params);
        m_findShape = memo ? std::move(shape) : FindShape{};
        if (!memo)
            m_findShape.valueKinds.push_back(-2); // matches no later shape
    }
    // The row comes with its id: moving to it then reads nothing more (one statement and
    // one read lock per find instead of two).
    Statement st = connection().prepare(m_findSql);
    st.bindAll(params);
    if (!st.step())
        return std::nullopt;
    const RowId row = st.columnInt(0);
    // The fields start at column 1, after the rowid. They are copied now because the statement is
    // reset when it goes back at the end of this function.
    keepFetched(row, std::make_unique<FoundRow>(StoredRow(st, 1, m_fieldTypes)));
    return row;
}

} // namespace orv::db
