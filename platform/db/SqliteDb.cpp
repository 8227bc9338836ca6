#include "platform/db/SqliteDb.h"

#include "platform/core/Errors.h"
#include "platform/db/FieldTypes.h"
#include "platform/db/ScratchFolder.h"
#include "platform/db/TableOps.h"

#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <mutex>

namespace orv::db {

namespace {

// How long a writer waits for another process's short transaction before failing.
constexpr int kBusyTimeoutMs = 10000;
constexpr size_t kIdleStatements = 48;
// The most of one table file read through a memory map (larger files read the rest as usual).
constexpr qint64 kMappedBytes = 256LL * 1024 * 1024;

// True when the folder `folder` is on a disk of this machine. Only such files are read
// through a memory map: over a network file system the mapped pages need not follow the
// writes of another workstation, and a file that another workstation shortens (a pack)
// makes a read of the map a crash (SIGBUS) instead of an error. A file system not known
// here counts as not local.
bool onLocalDisk(const QString &folder)
{
    struct statfs fs {};
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x58465342UL: // XFS
    case 0x9123683EUL: // Btrfs
    case 0x01021994UL: // tmpfs
    case 0xF2F52010UL: // F2FS
    case 0x2FC12FC1UL: // ZFS
    case 0xCA451A4EUL: // bcachefs
    case 0x3153464AUL: // JFS
    case 0x794C7630UL: // overlay (a container's own disk)
        return true;
    default:
        return false;
    }
}

// SQLite counts every allocation of every connection under one lock of the whole process,
// for statistics that this program never reads; threads that each work on tables of
// their own (the claim folders of an update) would spend their time waiting for each
// other on it. It must be turned off before SQLite's first use: as the library loads.
[[maybe_unused]] const bool kMemoryStatisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

// The open connections by their files' real paths. Threads that work on tables of
// their own (a claim folder each) share it: its lock guards the map only, never a
// connection, which stays with the thread that uses it.
QHash<QString, std::weak_ptr<SqliteConnection>> &registry()
{
    static QHash<QString, std::weak_ptr<SqliteConnection>> map;
    return map;
}

std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<SqliteConnection> registered(const QString &key)
{
    const std::lock_guard guard(registryMutex());
    return registry().value(key).lock();
}

// The engine writes dates, times and timestamps as fixed ISO texts ("yyyy-MM-dd",
// "HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss.zzz"). Reading those digit by digit spares every row
// the general parsers and their time-zone look-ups; any other text goes the general way.
bool readDigits(const char *s, int count, int &value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

// "yyyy-MM-dd" in the first 10 bytes of `s`; invalid when it is not that.
QDate storedDate(const char *s)
{
    int y = 0, m = 0, d = 0;
    if (s[4] != '-' || s[7] != '-' || !readDigits(s, 4, y) || !readDigits(s + 5, 2, m) || !readDigits(s + 8, 2, d))
        return QDate();
    return QDate(y, m, d);
}

// "HH:mm:ss" (8 bytes) or "HH:mm:ss.zzz" (12 bytes); invalid when it is neither.
QTime storedTime(const char *s, int n)
{
    int h = 0, mi = 0, sec = 0, ms = 0;
    if ((n != 8 && n != 12) || s[2] != ':' || s[5] != ':' || !readDigits(s, 2, h) || !readDigits(s + 3, 2, mi)
        || !readDigits(s + 6, 2, sec))
        return QTime();
    if (n == 12 && (s[8] != '.' || !readDigits(s + 9, 3, ms)))
        return QTime();
    return QTime(h, mi, sec, ms);
}

// The fixed texts written the other way: digit by digit, without the locale and calendar
// code behind QDate::toString. Only a valid value of the years 1 to 9999 is written so
// (there Qt's text is these digits); anything else goes through Qt, whose text is kept.
constexpr qint64 kFirstDay = 1721426; // the Julian day of 1 January of the year 1
constexpr qint64 kLastDay = 5373484;  // the Julian day of 31 December 9999

char *putDigits(char *out, int value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + count;
}

// "yyyy-MM-dd" of a date in the range above.
char *putDate(char *out, const QDate &date)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    out = putDigits(out, year, 4);
    *out++ = '-';
    out = putDigits(out, month, 2);
    *out++ = '-';
    return putDigits(out, day, 2);
}

// "HH:mm:ss.zzz" of a time of day.
char *putTime(char *out, const QTime &time)
{
    const int ms = time.msecsSinceStartOfDay();
    out = putDigits(out, ms / 3600000, 2);
    *out++ = ':';
    out = putDigits(out, ms / 60000 % 60, 2);
    *out++ = ':';
    out = putDigits(out, ms / 1000 % 60, 2);
    *out++ = '.';
    return putDigits(out, ms % 1000, 3);
}

int bindText(sqlite3_stmt *stmt, int index, const char *begin, const char *end)
{
    return sqlite3_bind_text64(stmt, index, begin, sqlite3_uint64(end - begin), SQLITE_TRANSIENT, SQLITE_UTF8);
}

bool writtenDirectly(const QDate &date)
{
    const qint64 day = date.toJulianDay(); // an invalid date gives a day outside the range
    return day >= kFirstDay && day <= kLastDay;
}

int engineCode(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_CONSTRAINT: return ErrKeyViolation;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ErrLocked;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_READONLY: return ErrIo;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return ErrCorrupt;
    default: return ErrGeneral;
    }
}

} // namespace

QString quoteIdent(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// ---------------------------------------------------------------- statement

Statement::Statement(std::shared_ptr<SqliteConnection> conn, sqlite3_stmt *stmt, QString sql)
    : m_conn(std::move(conn)), m_stmt(stmt), m_sql(std::move(sql))
{
}

Statement::Statement(Statement &&o) noexcept : m_conn(std::move(o.m_conn)), m_stmt(o.m_stmt), m_sql(std::move(o.m_sql))
{
    o.m_stmt = nullptr;
}

Statement::~Statement()
{
    if (m_stmt && m_conn)
        m_conn->giveBack(m_stmt, m_sql);
    else if (m_stmt)
        sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, const QVariant &v)
{
    int rc = SQLITE_OK;
    if (v.isNull() || !v.isValid()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool: rc = sqlite3_bind_int(m_stmt, index, v.toBool() ? 1 : 0); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong: rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(m_stmt, index, v.toDouble()); break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate: {
            const QDate date = v.toDate();
            if (!writtenDirectly(date)) {
                bind(index, QVariant(date.toString(Qt::ISODate)));
                return;
            }
            char text[10];
            rc = bindText(m_stmt, index, text, putDate(text, date));
            break;
        }
        case QMetaType::QTime: {
            const QTime time = v.toTime();
            if (!time.isValid()) {
                bind(index, QVariant(time.toString(QStringLiteral("HH:mm:ss.zzz"))));
                return;
            }
            char text[12];
            rc = bindText(m_stmt, index, text, putTime(text, time));
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime when = v.toDateTime();
            const QDate date = when.isValid() ? when.date() : QDate();
            if (!writtenDirectly(date)) {
                bind(index, QVariant(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))));
                return;
            }
            char text[23];
            char *end = putDate(text, date);
            *end++ = ' ';
            rc = bindText(m_stmt, index, text, putTime(end, when.time()));
            break;
        }
        default: {
            const QByteArray s = v.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, s.constData(), sqlite3_uint64(s.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK)
        m_conn->raise(QStringLiteral("bind"));
}

void Statement::bind(int index, const QVariant &v, FieldType type)
{
    if (v.isNull() || !v.isValid()) {
        bind(index, QVariant());
        return;
    }
    switch (type) {
    case FieldType::Logical: bind(index, QVariant(v.toBool() ? 1 : 0)); return;
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::Autoinc: bind(index, QVariant(v.toLongLong())); return;
    case FieldType::Number:
    case FieldType::Money: bind(index, QVariant(v.toDouble())); return;
    case FieldType::Date:
        bind(index, QVariant(v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate()));
        return;
    case FieldType::Binary: bind(index, QVariant(v.toByteArray())); return;
    default: bind(index, v); return;
    }
}

void Statement::bindAll(const QVariantList &values, int from)
{
    for (int i = 0; i < values.size(); ++i)
        bind(from + i, values[i]);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    SqliteConnection::raise(m_conn->handle(), rc, m_sql);
}

void Statement::exec()
{
    while (step()) {
    }
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

bool Statement::columnIsNull(int i) const
{
    return sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}

qint64 Statement::columnInt(int i) const
{
    return sqlite3_column_int64(m_stmt, i);
}

namespace {

// A statement's column as the value converters read it.
struct ColumnSource {
    sqlite3_stmt *st;
    int i;
    int type() const { return sqlite3_column_type(st, i); }
    qint64 int64() const { return sqlite3_column_int64(st, i); }
    double dbl() const { return sqlite3_column_double(st, i); }
    const char *text() const { return reinterpret_cast<const char *>(sqlite3_column_text(st, i)); }
    const void *blob() const { return sqlite3_column_blob(st, i); }
    int bytes() const { return sqlite3_column_bytes(st, i); }
};

// The stored value in its generic form.
template <class Source> QVariant genericValue(const Source &c)
{
    switch (c.type()) {
    case SQLITE_INTEGER: return QVariant(qint64(c.int64()));
    case SQLITE_FLOAT: return QVariant(c.dbl());
    case SQLITE_TEXT: return QString::fromUtf8(c.text(), c.bytes());
    case SQLITE_BLOB: {
        const void *p = c.blob();
        return QByteArray(static_cast<const char *>(p), c.bytes());
    }
    default: return QVariant();
    }
}

// The stored value converted to the field type's value (blank stays blank).
template <class Source> QVariant fieldValue(const Source &c, FieldType type)
{
    const int ct = c.type();
    if (ct == SQLITE_NULL)
        return QVariant();
    switch (type) {
    case FieldType::Alpha:
    case FieldType::Memo: return QString::fromUtf8(c.text(), c.bytes());
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::Autoinc: return QVariant(int(c.int64()));
    case FieldType::Number:
    case FieldType::Money: return QVariant(c.dbl());
    case FieldType::Logical: return QVariant(c.int64() != 0);
    case FieldType::Date: {
        if (ct == SQLITE_TEXT) {
            const char *text = c.text();
            if (c.bytes() >= 10) {
                const QDate d = storedDate(text);
                if (d.isValid())
                    return d;
            }
        }
        const QDate d = QDate::fromString(genericValue(c).toString().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Time: {
        if (ct == SQLITE_TEXT) {
            const char *text = c.text();
            const QTime t = storedTime(text, c.bytes());
            if (t.isValid())
                return t;
        }
        const QString s = genericValue(c).toString();
        QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss.zzz"));
        if (!t.isValid())
            t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case FieldType::Timestamp: {
        if (ct == SQLITE_TEXT) {
            const char *text = c.text();
            const int n = c.bytes();
            if ((n == 19 || n == 23) && text[10] == ' ') {
                const QDate d = storedDate(text);
                const QTime t = storedTime(text + 11, n - 11);
                if (d.isValid() && t.isValid()) {
                    // A local time that the clock skips (a daylight-saving gap) is left to
                    // the general parser, which decides what it becomes.
                    const QDateTime dt(d, t);
                    if (dt.isValid() && dt.date() == d && dt.time() == t)
                        return dt;
                }
            }
        }
        const QString s = genericValue(c).toString();
        QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (!dt.isValid())
            dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(s.left(10), Qt::ISODate), QTime(0, 0));
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Binary: {
        const QVariant v = genericValue(c);
        return v.typeId() == QMetaType::QByteArray ? v : QVariant(v.toString().toUtf8());
    }
    case FieldType::Unknown: break;
    }
    return genericValue(c);
}

bool isTextField(FieldType t)
{
    return t == FieldType::Alpha || t == FieldType::Memo;
}

bool isIntegerField(FieldType t)
{
    return t == FieldType::Short || t == FieldType::Long || t == FieldType::Autoinc || t == FieldType::Logical;
}

} // namespace

QVariant Statement::column(int i) const
{
    return genericValue(ColumnSource{m_stmt, i});
}

QVariant Statement::column(int i, FieldType type) const
{
    return fieldValue(ColumnSource{m_stmt, i}, type);
}

// ---------------------------------------------------------------- stored rows

// A copied column answers the converters exactly as the statement's column did: every
// reading a field type's conversion can make of it is taken while the row is there.
struct StoredRow::Source {
    const StoredRow &row;
    const Column &c;
    int type() const { return c.type; }
    qint64 int64() const { return c.integer; }
    double dbl() const { return c.real; }
    const char *text() const { return c.textNull ? nullptr : row.m_bytes.constData() + c.offset; }
    const void *blob() const { return c.blobNull ? nullptr : row.m_bytes.constData() + c.offset; }
    int bytes() const { return c.bytes; }
};

StoredRow::StoredRow(const Statement &st, int firstColumn, const std::vector<FieldType> &types)
{
    sqlite3_stmt *stmt = st.handle();
    m_columns.resize(types.size());
    for (size_t f = 0; f < types.size(); ++f) {
        const int i = firstColumn + int(f);
        Column &c = m_columns[f];
        c.field = types[f];
        c.type = sqlite3_column_type(stmt, i);
        if (c.type == SQLITE_NULL)
            continue;
        if (c.type == SQLITE_INTEGER || isIntegerField(c.field))
            c.integer = sqlite3_column_int64(stmt, i);
        if (c.type == SQLITE_FLOAT || c.field == FieldType::Number || c.field == FieldType::Money)
            c.real = sqlite3_column_double(stmt, i);
        const char *p = nullptr;
        if (c.type == SQLITE_BLOB) {
            p = static_cast<const char *>(sqlite3_column_blob(stmt, i));
            c.blobNull = p == nullptr;
            if (isTextField(c.field)) {
                p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                c.textNull = p == nullptr;
            }
        } else if (c.type == SQLITE_TEXT || isTextField(c.field)) {
            p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            c.textNull = p == nullptr;
        } else {
            continue;
        }
        c.bytes = sqlite3_column_bytes(stmt, i);
        c.offset = int(m_bytes.size());
        if (p)
            m_bytes.append(p, c.bytes);
        m_bytes.append('\0');
    }
}

QVariant StoredRow::value(int field) const
{
    return fieldValue(Source{*this, m_columns[size_t(field)]}, m_columns[size_t(field)].field);
}

// ---------------------------------------------------------------- connection

SqliteConnection::SqliteConnection(QString path, sqlite3 *db) : m_path(std::move(path)), m_db(db) {}

SqliteConnection::~SqliteConnection()
{
    for (auto &[sql, stmt] : m_idle)
        sqlite3_finalize(stmt);
    m_idle.clear();
    sqlite3_close_v2(m_db);
}

std::shared_ptr<SqliteConnection> SqliteConnection::open(const QString &path, bool create)
{
    const QFileInfo fi(path);
    const QString key = fi.exists() ? fi.canonicalFilePath() : fi.absoluteFilePath();
    if (auto existing = registered(key)) {
        if (!KeepTableFilesOpen::active())
            return existing;
        // A connection kept open past its tables must not outlive the file it opened.
        if (existing->isFileAt(key)) {
            KeepTableFilesOpen::keep(existing);
            return existing;
        }
        existing->detach();
    }
    if (!create && !fi.exists())
        throw EDBEngineError(QStringLiteral("Table does not exist: %1").arg(path), ErrTableNotFound);
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw EDBEngineError(QStringLiteral("Cannot open table %1: %2").arg(path, msg), engineCode(rc));
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    std::shared_ptr<SqliteConnection> conn(new SqliteConnection(key, db));
    sqlite3_commit_hook(
        db,
        [](void *self) {
            auto *c = static_cast<SqliteConnection *>(self);
            c->m_commitVersion = c->dataVersion();
            return 0; // the commit goes ahead
        },
        conn.get());
    // The rollback journal, not WAL: the files live in folders that several workstations
    // share over a network file system, where WAL's shared memory does not work, and WAL's
    // extra files beside a table would be caught by file masks and archives. FULL sync
    // makes a committed post durable when it returns. A file on this machine's own disk is
    // read through a memory map: a scan in index order and the row reads after it, and
    // every key search after a lock, then read the pages where they are instead of copying
    // them in again (SQLite maps the file anew after another process changed its size).
    // Writes still go through the journal.
    // A scratch copy (ScratchFolder) is thrown away after a kill: it needs neither forced
    // writes nor a journal file, only the rollback of a failed change.
    conn->exec((ScratchFolder::holds(key) ? QStringLiteral("PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF; PRAGMA mmap_size=%1;")
                                          : QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA mmap_size=%1;"))
                   .arg(onLocalDisk(fi.absolutePath()) ? kMappedBytes : 0));
    struct stat st {};
    if (::stat(QFile::encodeName(key).constData(), &st) == 0) {
        conn->m_device = st.st_dev;
        conn->m_inode = st.st_ino;
    }
    {
        const std::lock_guard guard(registryMutex());
        registry().insert(key, conn);
    }
    KeepTableFilesOpen::keep(conn);
    return conn;
}

bool SqliteConnection::isFileAt(const QString &path) const
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode;
}

namespace {

thread_local KeepTableFilesOpen *t_keepOpen = nullptr;

} // namespace

KeepTableFilesOpen::KeepTableFilesOpen() : m_outer(t_keepOpen)
{
    t_keepOpen = this;
}

KeepTableFilesOpen::~KeepTableFilesOpen()
{
    t_keepOpen = m_outer;
}

bool KeepTableFilesOpen::active()
{
    return t_keepOpen != nullptr;
}

void KeepTableFilesOpen::keep(const std::shared_ptr<SqliteConnection> &conn)
{
    if (!t_keepOpen)
        return;
    auto &kept = t_keepOpen->m_kept;
    if (std::find(kept.begin(), kept.end(), conn) == kept.end())
        kept.push_back(conn);
}

int KeepTableFilesOpen::keeping(const SqliteConnection *conn)
{
    int count = 0;
    for (const KeepTableFilesOpen *k = t_keepOpen; k; k = k->m_outer)
        for (const auto &c : k->m_kept)
            if (c.get() == conn)
                ++count;
    return count;
}

std::shared_ptr<SqliteConnection> SqliteConnection::openPrivate()
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw EDBEngineError(QStringLiteral("Cannot open a private database"), engineCode(rc));
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // A double-quoted name is always a name: a misspelt column must fail, not turn into text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    return std::shared_ptr<SqliteConnection>(new SqliteConnection(QStringLiteral(":memory:"), db));
}

void SqliteConnection::detach()
{
    for (auto &[sql, stmt] : m_idle)
        sqlite3_finalize(stmt);
    m_idle.clear();
    const std::lock_guard guard(registryMutex());
    auto it = registry().find(m_path);
    if (it != registry().end() && it->lock().get() == this)
        registry().erase(it);
}

bool hasConnection(const QString &path)
{
    const QFileInfo fi(path);
    return registered(fi.exists() ? fi.canonicalFilePath() : fi.absoluteFilePath()) != nullptr;
}

int openConnectionCount()
{
    std::vector<std::shared_ptr<SqliteConnection>> open;
    {
        const std::lock_guard guard(registryMutex());
        for (const auto &weak : std::as_const(registry()))
            open.push_back(weak.lock());
    }
    int count = 0;
    for (const auto &c : open) {
        // Owners besides the one just taken here and the scopes keeping it open.
        if (c && c.use_count() - 1 - KeepTableFilesOpen::keeping(c.get()) > 0)
            ++count;
    }
    return count;
}

void releaseConnections(const QString &pathPrefix)
{
    const QFileInfo fi(pathPrefix);
    const QString prefix = fi.exists() ? fi.canonicalFilePath() : fi.absoluteFilePath();
    std::vector<std::shared_ptr<SqliteConnection>> found;
    {
        const std::lock_guard guard(registryMutex());
        for (auto it = registry().begin(); it != registry().end(); ++it)
            if (it.key() == prefix || it.key().startsWith(prefix + QLatin1Char('/')))
                if (auto c = it->lock())
                    found.push_back(c);
    }
    for (const auto &c : found)
        c->detach();
}

Statement SqliteConnection::prepare(const QString &sql)
{
    for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
        if (it->first == sql) {
            sqlite3_stmt *stmt = it->second;
            m_idle.erase(it);
            return Statement(shared_from_this(), stmt, sql);
        }
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        raise(m_db, rc, sql);
    }
    // One statement is run; a second one after it would be silently dropped, so it is
    // refused (blanks and comments after the statement are no statement).
    if (tail && *tail) {
        sqlite3_stmt *next = nullptr;
        const int rest = sqlite3_prepare_v2(m_db, tail, int(utf8.constData() + utf8.size() - tail), &next, nullptr);
        sqlite3_finalize(next);
        if (rest != SQLITE_OK || next) {
            sqlite3_finalize(stmt);
            throw EDBEngineError(QStringLiteral("Only one SQL statement can be run at a time"), ErrGeneral);
        }
    }
    return Statement(shared_from_this(), stmt, sql);
}

void SqliteConnection::giveBack(sqlite3_stmt *stmt, const QString &sql)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (m_idle.size() >= kIdleStatements) {
        sqlite3_finalize(m_idle.front().second);
        m_idle.erase(m_idle.begin());
    }
    m_idle.emplace_back(sql, stmt);
}

void SqliteConnection::exec(const QString &sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString();
        sqlite3_free(err);
        throw EDBEngineError(msg.isEmpty() ? QStringLiteral("SQL error") : msg, engineCode(rc));
    }
}

void SqliteConnection::exec(const QString &sql, const QVariantList &params)
{
    Statement st = prepare(sql);
    st.bindAll(params);
    st.exec();
}

qint64 SqliteConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnection::changes() const
{
    return sqlite3_changes(m_db);
}

std::optional<quint32> SqliteConnection::dataVersion() const
{
    unsigned int data = 0;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_DATA_VERSION, &data) != SQLITE_OK)
        return std::nullopt;
    return quint32(data);
}

std::optional<SqliteConnection::FileVersion> SqliteConnection::fileVersion() const
{
    const std::optional<quint32> data = dataVersion();
    if (!data)
        return std::nullopt;
    return FileVersion{*data, qint64(sqlite3_total_changes64(m_db))};
}

bool SqliteConnection::readsCommitted() const
{
    return sqlite3_get_autocommit(m_db) != 0;
}

void SqliteConnection::begin()
{
    if (m_txDepth == 0) {
        m_txDepth = 1;
        try {
            exec(QStringLiteral("BEGIN IMMEDIATE"));
        } catch (...) {
            m_txDepth = 0;
            throw;
        }
        return;
    }
    // Prepared (and kept) rather than run as text: a batch of numbered rows opens one per row.
    prepare(QStringLiteral("SAVEPOINT orv_level%1").arg(m_txDepth)).exec();
    ++m_txDepth;
}

void SqliteConnection::commit()
{
    // The level is left only once SQLite has let it go: a commit refused (another program
    // still reading, a full disk) keeps the transaction open, and the caller's rollback
    // must still find it to undo it.
    if (m_txDepth > 1) {
        prepare(QStringLiteral("RELEASE orv_level%1").arg(m_txDepth - 1)).exec();
        --m_txDepth;
    } else if (m_txDepth == 1) {
        exec(QStringLiteral("COMMIT"));
        m_txDepth = 0;
    }
}

void SqliteConnection::rollback()
{
    if (m_txDepth == 0)
        return;
    // SQLite may have ended the transaction itself (a full disk, an I/O error): then
    // there is nothing left to undo at any level.
    if (sqlite3_get_autocommit(m_db)) {
        m_txDepth = 0;
        return;
    }
    if (m_txDepth > 1) {
        --m_txDepth;
        const QByteArray sql = QStringLiteral("ROLLBACK TO orv_level%1; RELEASE orv_level%1").arg(m_txDepth).toUtf8();
        if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            return;
    }
    m_txDepth = 0;
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteConnection::raise(const QString &context) const
{
    raise(m_db, sqlite3_errcode(m_db), context);
}

void SqliteConnection::raise(sqlite3 *db, int rc, const QString &context)
{
    const int code = engineCode(rc);
    QString msg;
    if (code == ErrKeyViolation)
        msg = QStringLiteral("Key violation.");
    else if (code == ErrLocked)
        msg = QStringLiteral("Table is busy: another user is writing to it.");
    else
        msg = QString::fromUtf8(sqlite3_errmsg(db));
    Q_UNUSED(context);
    throw EDBEngineError(msg, code);
}

} // namespace orv::db
