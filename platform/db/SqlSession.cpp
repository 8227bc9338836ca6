/*
 * Runs SQL over several table files at once through one private SQLite connection. translate hands
 * the session to translateSql for resolving table names; resolveTable attaches a table file under
 * a schema of its own or copies a memory dataset into the main schema, and the result is recorded
 * in m_tables. prepare binds the parameters of the translated text and exec runs it, on the same
 * session that translated it, because the SQL refers to schemas that exist only on this
 * connection. An insert into a file with autoincrement fields also numbers its new rows in the
 * same transaction.
 */
#include "platform/db/SqlSession.h"

#include "platform/core/Errors.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Field.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDb.h"
#include "platform/db/Table.h"
#include "platform/db/TableFile.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace orv::db {

namespace {

// Debian's SQLite attaches at most this many databases to one connection.
constexpr int kMaxAttached = 10;

QString valueText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

QVariant valueOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT: return valueText(v);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default: return QVariant();
    }
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because `utf8` is gone when
    // this function returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// UPPER and LOWER over the whole of Unicode (SQLite's own change only ASCII letters).
void caseFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // One function serves both names: "upper" is registered with a non-null user pointer, "lower"
    // with a null one.
    const bool upper = sqlite3_user_data(ctx) != nullptr;
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    // Searches call this on every row; plain ASCII text (nearly all of it) is changed
    // byte by byte without the round trip through UTF-16.
    QByteArray ascii(text, size);
    bool plain = true;
    for (char &c : ascii) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) {
            plain = false;
            break;
        }
        if (upper && b >= 'a' && b <= 'z')
            c = char(b - 'a' + 'A');
        else if (!upper && b >= 'A' && b <= 'Z')
            c = char(b - 'A' + 'a');
    }
    if (plain) {
        sqlite3_result_text(ctx, ascii.constData(), int(ascii.size()), SQLITE_TRANSIENT);
        return;
    }
    // Starts again from the untouched `text`, because `ascii` may already be changed up to the
    // first byte of 0x80 or more.
    const QString s = QString::fromUtf8(text, size);
    resultText(ctx, upper ? s.toUpper() : s.toLower());
}

// orv_cast(value, type name): the stored form of a Logical, Date, Time or Timestamp.
void castFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const FieldType type = fieldTypeFromName(valueText(argv[1]));
    try {
        const QVariant v = convertValue(valueOf(argv[0]), type, 0, QStringLiteral("CAST"));
        if (v.isNull())
            sqlite3_result_null(ctx);
        else if (type == FieldType::Logical)
            sqlite3_result_int(ctx, v.toBool() ? 1 : 0);
        else if (type == FieldType::Date)
            resultText(ctx, v.toDate().toString(Qt::ISODate));
        else if (type == FieldType::Time)
            resultText(ctx, v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")));
        else
            resultText(ctx, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    } catch (const std::exception &e) {
        // A failed conversion becomes an error of the SQL statement, since a C++ exception must
        // not travel through SQLite's C code. The -1 lets SQLite measure the message up to its
        // terminating zero.
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void defineFunctions(SqliteConnection &conn)
{
    sqlite3 *db = conn.handle();
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // Only the address counts, not the value; it is static so that the pointer stays valid as long
    // as a connection holds it.
    static int upper = 1;
    sqlite3_create_function_v2(db, "upper", 1, flags, &upper, caseFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, caseFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "orv_cast", 2, flags, nullptr, castFunction, nullptr, nullptr, nullptr);
    // LIKE tells capitals from small letters in this SQL; searches that do not care
    // compare UPPER(...) with UPPER(...).
    conn.exec(QStringLiteral("PRAGMA case_sensitive_like = ON"));
}

} // namespace

SqlSession::SqlSession(QString folder, std::vector<NamedDataSet> dataSets)
    : m_folder(std::move(folder)), m_dataSets(std::move(dataSets)), m_conn(SqliteConnection::openPrivate())
{
    defineFunctions(*m_conn);
}

SqlSession::~SqlSession() = default;

SqlTranslation SqlSession::translate(const QString &sql, bool addRowid)
{
    return translateSql(sql, *this, addRowid);
}

// Finds a table resolved earlier, or gives nullptr. The pointer leads into m_tables, so it should
// not be kept across a later attach or copy, which add to that list.
const SqlTable *SqlSession::table(const QString &schema, const QString &inner) const
{
    for (const SqlTable &t : m_tables)
        if (t.schema == schema && t.inner.compare(inner, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Named datasets come before the folder's files, so a dataset hides a table file of the same name.
// A Table is attached by its file and may therefore be written, while other datasets are copies,
// where a change would never reach the original.
SqlTable SqlSession::resolveTable(const QString &name, bool write)
{
    for (const NamedDataSet &named : m_dataSets) {
        if (named.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!named.dataSet)
            throw EDatabaseError(QStringLiteral("The data set %1 no longer exists").arg(name));
        if (auto *table = qobject_cast<Table *>(named.dataSet.data()))
            return attach(table->filePath());
        if (write)
            throw EDatabaseError(QStringLiteral("The data set %1 cannot be changed by SQL").arg(name));
        return copy(*named.dataSet);
    }
    const QString path = findTableFile(m_folder, name);
    if (!QFileInfo(path).isFile())
        throw EDBEngineError(QStringLiteral("Table does not exist: %1").arg(path), ErrTableNotFound);
    return attach(path);
}

SqlTable SqlSession::attach(const QString &path)
{
    // The canonical path makes two spellings of a path, or a link and its target, count as one
    // file, attached once.
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        throw EDBEngineError(QStringLiteral("Table does not exist: %1").arg(path), ErrTableNotFound);
    // This look-up comes before the limit check, so a statement may name an attached file again
    // even when all the places are taken.
    for (const SqlTable &t : m_tables)
        if (t.path == file)
            return t;
    if (m_attached == kMaxAttached)
        throw EDBEngineError(QStringLiteral("A statement can name at most %1 table files").arg(kMaxAttached), ErrGeneral);
    TableFileInfo info;
    {
        // The block lets go of this connection before the file is attached to the session's own
        // one; only `info` is needed afterwards.
        auto conn = SqliteConnection::open(file);
        info = readTableFile(*conn);
    }
    SqlTable t{QStringLiteral("s%1").arg(m_attached), info.innerName, file, info.def};
    m_conn->exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(t.schema), {file});
    // Counted only after ATTACH succeeded, so a failure leaves the schema name free for the next
    // try. The first file becomes s0, the second s1.
    ++m_attached;
    m_tables.push_back(t);
    return t;
}

// Copies the rows that the dataset shows into a table on the private connection. A dataset is
// copied once per session and recognised by its address, so changes made to it after that do not
// appear in later statements. The empty path in the SqlTable marks it as no table file, which exec
// relies on.
SqlTable SqlSession::copy(DataSet &dataSet)
{
    for (const auto &[ds, t] : m_copies)
        if (ds == &dataSet)
            return t;
    const std::vector<Record> rows = shownRecords(dataSet); // fails for a closed dataset
    const TableDef &def = dataSet.definition();
    SqlTable t{QStringLiteral("main"), QStringLiteral("__orv_ds%1").arg(m_copies.size()), QString(), def};
    QStringList cols, marks;
    for (const FieldDef &f : def.fields) {
        cols << quoteIdent(f.name) + QLatin1Char(' ') + sqlColumnType(f.type);
        marks << QStringLiteral("?");
    }
    const QString target = QStringLiteral("main.") + quoteIdent(t.inner);
    m_conn->exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(target, cols.join(QStringLiteral(", "))));
    const QString insert = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(target, marks.join(QLatin1Char(',')));
    for (const Record &rec : rows) {
        Statement st = m_conn->prepare(insert);
        for (int i = 0; i < def.fields.size(); ++i)
            st.bind(i + 1, rec[size_t(i)], def.fields[i].type);
        st.exec();
    }
    m_copies.emplace_back(&dataSet, t);
    m_tables.push_back(t);
    return t;
}

Statement SqlSession::prepare(const SqlTranslation &tr, const SqlParams &params)
{
    Statement st = m_conn->prepare(tr.sql);
    // tr.params lists the parameter names in placeholder order, and SQLite counts placeholders
    // from 1: tr.params[0] is bound at 1.
    for (int i = 0; i < tr.params.size(); ++i)
        st.bind(i + 1, params(tr.params[i]));
    return st;
}

int SqlSession::exec(const SqlTranslation &tr, const SqlParams &params)
{
    // An INSERT into a table file with autoincrement fields numbers its new rows.
    const SqlTable *counted = nullptr;
    std::vector<int> fields;
    if (tr.kind == SqlKind::Insert && !tr.tables.empty() && !tr.tables.front().table.path.isEmpty()) {
        const SqlTable &t = tr.tables.front().table;
        for (int i = 0; i < t.def.fields.size(); ++i)
            if (t.def.fields[i].type == FieldType::Autoinc)
                fields.push_back(i);
        if (!fields.empty())
            counted = &t;
    }
    if (!counted) {
        prepare(tr, params).exec();
        return m_conn->changes();
    }
    // The insert, the numbering and the new counter value form one transaction, so no row is left
    // without its number and no number is used up by a failed insert.
    m_conn->begin();
    try {
        // The highest rowid before the insert separates old rows from new: if it is 40, three
        // inserted rows normally get 41, 42 and 43. The statement's block ends it before the
        // insert runs.
        qint64 lastRowid = 0;
        {
            Statement st = m_conn->prepare(
                QStringLiteral("SELECT max(rowid) FROM %1.%2").arg(counted->schema, quoteIdent(counted->inner)));
            if (st.step())
                lastRowid = st.columnInt(0);
        }
        int changed = 0;
        {
            Statement st = prepare(tr, params);
            st.exec();
            // Read before numberNewRows, whose UPDATE statements would replace SQLite's count of
            // changed rows.
            changed = m_conn->changes();
        }
        numberNewRows(*counted, fields, lastRowid);
        m_conn->commit();
        return changed;
    } catch (...) {
        m_conn->rollback();
        throw;
    }
}

// The rows after `afterRowid` are new: they are numbered as a post numbers a row.
void SqlSession::numberNewRows(const SqlTable &table, const std::vector<int> &fields, qint64 afterRowid)
{
    const QString target = table.schema + QLatin1Char('.') + quoteIdent(table.inner);
    QStringList cols;
    std::vector<int> positions;
    for (int f : fields) {
        cols << quoteIdent(table.def.fields[f].name);
        // Positions count within `values`, which holds only the autoincrement columns, not within
        // the table: fields 0 and 4 of the table become positions 0 and 1.
        positions.push_back(int(positions.size()));
    }
    // The rows are collected first, so that the SELECT is finished before the UPDATE statements
    // change the table it reads.
    std::vector<std::pair<qint64, std::vector<QVariant>>> rows;
    {
        Statement st = m_conn->prepare(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ? ORDER BY rowid")
                                           .arg(cols.join(QStringLiteral(", ")), target));
        st.bind(1, afterRowid);
        while (st.step()) {
            std::vector<QVariant> values;
            for (size_t j = 0; j < fields.size(); ++j)
                values.push_back(st.column(int(j) + 1));
            rows.emplace_back(st.columnInt(0), std::move(values));
        }
    }
    qint64 counter = readAutoincCounter(*m_conn, table.schema);
    for (auto &[rowid, values] : rows) {
        // numberAutoincFields works on `values` in place; this copy still tells which fields were
        // null. Only those are written back, so a number given by the INSERT itself stays as it
        // was.
        const std::vector<QVariant> given = values;
        numberAutoincFields(values, positions, counter);
        for (size_t j = 0; j < fields.size(); ++j)
            if (given[j].isNull())
                m_conn->exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(target, cols[qsizetype(j)]),
                             {values[j], rowid});
    }
    // Written once after the last row, within the transaction that exec opened, so a rollback
    // takes the counter back together with the rows.
    writeAutoincCounter(*m_conn, counter, table.schema);
}

} // namespace orv::db
