// The table engine against the SQLite C API doing the same work on the same kind of file
// in the same run. Each case is registered twice, "<case>/engine" and "<case>/raw", and
// the run ends with a table of the engine's time over the raw time for each case.
//
// The files live in a temporary folder (QTemporaryDir, so TMPDIR chooses the disk): the
// durable cases (edits, single posts) measure that disk's sync as much as the code.

#include "BenchRatios.h"

#include "platform/db/Session.h"
#include "platform/db/SqliteDb.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/db/tests/DbFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

using namespace orv::db;

namespace {

// Times six kinds of table work through the engine's Table class and through direct SQLite calls.
// A single fixture creates template files with the engine, fills them by raw inserts and hands
// each case its own copy, so that no case changes another's data. The two sides of a case use the
// same keys, row counts and transaction sizes, and where a case alters its file for good, a fresh
// copy is put in place while the timer is stopped. main registers the cases, pairs them by name
// and passes the pairs to the reporter that prints the ratios.
constexpr int kClaimRows = 100000;
constexpr int kOps = 10000;      // keys found, edits, posts and rows appended per iteration
constexpr int kBoxes = 10;        // BoxID runs 0..9: "(BoxID = 7)" selects about a tenth
constexpr int kBulkBatchRows = 500; // BulkWrite's default batch, for the raw batch append

using orv::dbtest::claimsDef;
using orv::dbtest::field;

// Turns an unexpected SQLite result into an exception carrying the connection's own message. Calls
// that should end in something other than SQLITE_OK pass that code as want.
void check(int rc, sqlite3 *db, int want = SQLITE_OK)
{
    if (rc != want)
        throw std::runtime_error(db ? sqlite3_errmsg(db) : "sqlite error");
}

// A plain SQLite connection set up as the engine sets up its own (rollback journal, full
// sync), so that the raw side pays for the same durability.
class RawDb {
public:
    explicit RawDb(const QString &path)
    {
        // Without the create flag a wrong path is an error, not a new empty database. NOMUTEX
        // drops the connection's locking, so a RawDb must not be used by two threads at once.
        check(sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                              nullptr),
              m_db);
        exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
    }
    // close_v2 accepts statements that are not yet finalized and puts off the real closing until
    // they are.
    ~RawDb() { sqlite3_close_v2(m_db); }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    void exec(const char *sql) { check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), m_db); }
    // The caller owns the statement and must finalize it, either through Stmt or by hand.
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        check(sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr), m_db);
        return st;
    }
    // Runs a statement that returns no rows and makes it ready for the next bindings.
    void run(sqlite3_stmt *st)
    {
        // A statement that returns a row gives SQLITE_ROW here and so throws.
        check(sqlite3_step(st), m_db, SQLITE_DONE);
        // Reset keeps the old bindings, so a parameter that is not bound again would repeat the
        // value of the row before.
        sqlite3_reset(st);
    }
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

// Owns a prepared statement and finalizes it at the end of the scope. Copying is barred because
// two owners would finalize it twice. Declare it after its RawDb, so that it is destroyed before
// the connection; the conversion lets it be passed straight to SQLite calls.
struct Stmt {
    sqlite3_stmt *st;
    explicit Stmt(sqlite3_stmt *s) : st(s) {}
    ~Stmt() { sqlite3_finalize(st); }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    operator sqlite3_stmt *() const { return st; }
};

void bindText(sqlite3_stmt *st, int i, const std::string &s)
{
    // SQLITE_TRANSIENT makes SQLite take its own copy. Callers pass temporary strings that are
    // gone before the statement is stepped.
    sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

std::string isoDate(std::mt19937 &rng)
{
    char buf[16];
    // Years run from 1995 to 2024, and days stop at 28 so that each date exists in any month,
    // February included.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", 1995 + int(rng() % 30), 1 + int(rng() % 12), 1 + int(rng() % 28));
    return buf;
}

// The surnames mix upper and lower case, so sorting them by name depends on ignoring case. The row
// number at the end keeps the names distinct.
std::string claimName(std::mt19937 &rng, int n)
{
    static const char *const last[] = {"Anderson", "baker", "CARVER", "Dunmore", "Ellsworth", "fitzgerald",
                                       "Grantham", "HOLLOWAY", "Ingersoll", "Jablonski", "Kettering", "lindqvist"};
    static const char *const first[] = {"Alice", "bob", "Carmen", "DANIEL", "Evelyn", "Frank", "greta", "Hector"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %s %07d", last[rng() % 12], first[rng() % 8], n);
    // The longest name possible here has 26 characters, such as "fitzgerald, Carmen 0000001", so
    // the cut to 30 does not remove digits of the number.
    return std::string(buf).substr(0, 30);
}

// The claims table's quoted column list and as many parameter marks, for raw INSERTs.
std::pair<std::string, std::string> claimsColumns()
{
    // Both strings grow by one entry per field, so the nth mark always belongs to the nth column:
    // fields ID and Name give "ID","Name" and ?,?.
    std::string cols, marks;
    for (const FieldDef &f : claimsDef().fields) {
        cols += (cols.empty() ? "\"" : ",\"") + f.name.toStdString() + "\"";
        marks += marks.empty() ? "?" : ",?";
    }
    return {cols, marks};
}

// Fills the (empty) claims table of the file at `path` with `rows` rows, IDs 1..rows in
// rowid order, values in the forms the engine stores.
void fillClaims(const QString &path, int rows, unsigned seed)
{
    RawDb db(path);
    const auto [cols, marks] = claimsColumns();
    // The table inside the file carries the file's base name, CLAIMS for CLAIMS.DB. This holds for
    // a file under the name it was created with, not for a renamed copy.
    const std::string inner = QFileInfo(path).completeBaseName().toStdString();
    Stmt ins(db.prepare(("INSERT INTO \"" + inner + "\" (" + cols + ") VALUES (" + marks + ")").c_str()));
    // A fixed seed gives the same sequence of random numbers on each run, which keeps results
    // comparable.
    std::mt19937 rng(seed);
    // One transaction for the whole fill, so there is one durable commit instead of one for each
    // row.
    db.exec("BEGIN");
    for (int i = 1; i <= rows; ++i) {
        int c = 0;
        sqlite3_bind_int(ins, ++c, i);
        bindText(ins, ++c, claimName(rng, i));
        sqlite3_bind_int(ins, ++c, int(rng() % kBoxes));
        sqlite3_bind_double(ins, ++c, double(rng() % 5000000) / 100.0);
        // Drawn once and used three times, so that the flag, the second date and the status letter
        // of a row agree.
        const bool closed = rng() % 3 == 0;
        sqlite3_bind_int(ins, ++c, closed ? 1 : 0);
        bindText(ins, ++c, isoDate(rng));
        bindText(ins, ++c, "Water damage to the kitchen ceiling");
        bindText(ins, ++c, std::to_string(100 + rng() % 9000) + " Lakeshore Boulevard");
        bindText(ins, ++c, "Springfield");
        bindText(ins, ++c, "IL");
        bindText(ins, ++c, std::to_string(60000 + rng() % 9999));
        bindText(ins, ++c, "(217) 555-0" + std::to_string(100 + rng() % 900));
        bindText(ins, ++c, "Adjuster " + std::to_string(rng() % 40));
        bindText(ins, ++c, "HO-" + std::to_string(1000000 + rng() % 8999999));
        sqlite3_bind_double(ins, ++c, 500.0);
        sqlite3_bind_double(ins, ++c, 250000.0);
        bindText(ins, ++c, isoDate(rng));
        // Both branches use up one position; otherwise the columns after this one would shift for
        // open claims.
        if (closed)
            bindText(ins, ++c, isoDate(rng));
        else
            sqlite3_bind_null(ins, ++c);
        sqlite3_bind_int(ins, ++c, int(rng() % 101));
        sqlite3_bind_double(ins, ++c, 0.0825);
        sqlite3_bind_double(ins, ++c, double(rng() % 100000) / 100.0);
        sqlite3_bind_double(ins, ++c, double(rng() % 2000000) / 100.0);
        sqlite3_bind_double(ins, ++c, double(rng() % 2000000) / 100.0);
        bindText(ins, ++c, closed ? "C" : "O");
        sqlite3_bind_int(ins, ++c, int(rng() % 7));
        sqlite3_bind_int(ins, ++c, int(rng() % 50));
        bindText(ins, ++c, isoDate(rng) + " 14:23:05.250");
        bindText(ins, ++c, "09:15:00.000");
        sqlite3_bind_int(ins, ++c, int(rng() % 2));
        sqlite3_bind_int(ins, ++c, int(rng() % 20));
        db.run(ins);
    }
    db.exec("COMMIT");
}

// Puts a fixture file on the disk before timing starts: a case that syncs (every durable
// commit) would otherwise also wait for the writing back of files it did not write.
void flushToDisk(const QString &path)
{
    // A read-only descriptor is enough, because fsync flushes the file's data whoever wrote it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        throw std::runtime_error("cannot flush a fixture file");
    ::close(fd);
}

// The files every case starts from, made once per run: a 100,000-row claims table, a
// 10,000-row source for the batch append and an empty claims table.
class Fixture {
public:
    // Created by the first case that runs, before its timed loop. The temporary folder lasts until
    // the program ends, and with it the case folders made below.
    static Fixture &instance()
    {
        static Fixture f;
        return f;
    }
    QString claims() const { return m_dir.filePath(QStringLiteral("template/CLAIMS.DB")); }
    QString source() const { return m_dir.filePath(QStringLiteral("template/SOURCE.DB")); }
    // An empty claims table; its inner table is "CLAIMS" under whatever file name it is copied to.
    QString empty() const { return m_dir.filePath(QStringLiteral("template/empty/CLAIMS.DB")); }

    // A new folder holding a copy of the template file `from` as `asName`.
    QString folderWith(const QString &from, const QString &asName)
    {
        // The counter gives each call a new folder, so cases can use the same file name without
        // meeting each other's files.
        const QString folder = m_dir.filePath(QStringLiteral("case%1").arg(++m_cases));
        QDir().mkpath(folder);
        if (!QFile::copy(from, QDir(folder).filePath(asName)))
            throw std::runtime_error("cannot copy a template table");
        flushToDisk(QDir(folder).filePath(asName));
        return folder;
    }
    // Puts a fresh copy of `from` in place of `folder`/`asName`.
    static void replace(const QString &from, const QString &folder, const QString &asName)
    {
        const QString path = QDir(folder).filePath(asName);
        // Connections kept open by the engine would still refer to the old file after it is
        // removed, so they are released first.
        releaseConnections(path);
        // QFile::copy does not overwrite, so the old file has to go. On the first call there may
        // be none, and the failed removal does not matter.
        QFile::remove(path);
        if (!QFile::copy(from, path))
            throw std::runtime_error("cannot copy a template table");
        flushToDisk(path);
    }

private:
    Fixture()
    {
        // Set before the first table is created, so that the session's net folder also lies inside
        // the temporary folder.
        Session::instance().setNetDir(m_dir.filePath(QStringLiteral("net")));
        const QString t = m_dir.filePath(QStringLiteral("template"));
        QDir().mkpath(t + QStringLiteral("/empty"));
        createTable(t, QStringLiteral("CLAIMS.DB"), claimsDef());
        createTable(t, QStringLiteral("SOURCE.DB"), claimsDef());
        createTable(t + QStringLiteral("/empty"), QStringLiteral("CLAIMS.DB"), claimsDef());
        fillClaims(claims(), kClaimRows, 1);
        fillClaims(source(), kOps, 2);
        // The templates are later copied as plain files, so the engine lets go of them first.
        releaseConnections(t);
        for (const QString &path : {claims(), source(), empty()})
            flushToDisk(path);
    }

    QTemporaryDir m_dir;
    int m_cases = 0;
};

// Keys lie between 1 and 100,000, exactly the IDs that fillClaims wrote, so a search that finds
// nothing is an error. The fixed seed gives both sides the same list; a key may occur more than
// once.
std::vector<int> randomKeys()
{
    std::mt19937 rng(3);
    std::vector<int> keys(kOps);
    for (int &k : keys)
        k = 1 + int(rng() % kClaimRows);
    return keys;
}

// ---------------------------------------------------------------- 1. open and scan

void OpenScan_engine(benchmark::State &state)
{
    // The library may call this function several times while it settles on an iteration count. A
    // static folder means the file is copied once, not for each call.
    static const QString dir = Fixture::instance().folderWith(Fixture::instance().claims(), QStringLiteral("CLAIMS.DB"));
    qint64 rows = 0;
    for (auto _ : state) {
        Table t(dir, QStringLiteral("CLAIMS.DB"));
        t.setIndexName(QStringLiteral("ByName"));
        t.setFilter(QStringLiteral("(BoxID = 7)"));
        t.setFiltered(true);
        t.open();
        // Fetched once after opening; the same Field objects then give the values of whichever row
        // the table stands on.
        Field *name = t.fieldByName(QStringLiteral("Name"));
        Field *amount = t.fieldByName(QStringLiteral("Amount"));
        for (t.first(); !t.eof(); t.next()) {
            benchmark::DoNotOptimize(name->asString());
            benchmark::DoNotOptimize(amount->asFloat());
            ++rows;
        }
        t.close();
    }
    // The total grows over all passes, so dividing by them gives the rows of one scan, about
    // 10,000. The raw case reports the same counter, which shows whether both read the same rows.
    state.counters["rows"] = double(rows) / double(state.iterations());
}

void OpenScan_raw(benchmark::State &state)
{
    static const QString dir = Fixture::instance().folderWith(Fixture::instance().claims(), QStringLiteral("CLAIMS.DB"));
    qint64 rows = 0;
    for (auto _ : state) {
        RawDb db(QDir(dir).filePath(QStringLiteral("CLAIMS.DB")));
        // NOCASE ignores the case of ASCII letters, and rowid settles the order of equal names.
        Stmt st(db.prepare("SELECT \"Name\", \"Amount\" FROM \"CLAIMS\" WHERE \"BoxID\" = ? "
                           "ORDER BY \"Name\" COLLATE NOCASE, rowid"));
        sqlite3_bind_int(st, 1, 7);
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
            benchmark::DoNotOptimize(sqlite3_column_bytes(st, 0));
            benchmark::DoNotOptimize(sqlite3_column_double(st, 1));
            ++rows;
        }
    }
    state.counters["rows"] = double(rows) / double(state.iterations());
}

// ---------------------------------------------------------------- 2. key search

void FindKey_engine(benchmark::State &state)
{
    static const QString dir = Fixture::instance().folderWith(Fixture::instance().claims(), QStringLiteral("CLAIMS.DB"));
    const std::vector<int> keys = randomKeys();
    // Opened before the loop, so the time is that of the searches alone.
    Table t(dir, QStringLiteral("CLAIMS.DB"));
    t.open();
    Field *name = t.fieldByName(QStringLiteral("Name"));
    for (auto _ : state) {
        for (int k : keys) {
            if (!t.findKey({k}))
                state.SkipWithError("key not found");
            benchmark::DoNotOptimize(name->asString());
        }
    }
}

void FindKey_raw(benchmark::State &state)
{
    static const QString dir = Fixture::instance().folderWith(Fixture::instance().claims(), QStringLiteral("CLAIMS.DB"));
    const std::vector<int> keys = randomKeys();
    RawDb db(QDir(dir).filePath(QStringLiteral("CLAIMS.DB")));
    Stmt st(db.prepare("SELECT \"Name\" FROM \"CLAIMS\" WHERE \"ID\" = ?"));
    for (auto _ : state) {
        for (int k : keys) {
            sqlite3_bind_int(st, 1, k);
            if (sqlite3_step(st) != SQLITE_ROW)
                state.SkipWithError("key not found");
            benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
            benchmark::DoNotOptimize(sqlite3_column_bytes(st, 0));
            // A statement that has returned a row must be reset before it can be bound again.
            sqlite3_reset(st);
        }
    }
}

// ---------------------------------------------------------------- 3. durable edits

void Edits_engine(benchmark::State &state)
{
    static const QString dir = Fixture::instance().folderWith(Fixture::instance().claims(), QStringLiteral("CLAIMS.DB"));
    Table t(dir, QStringLiteral("CLAIMS.DB"));
    t.open();
    Field *amount = t.fieldByName(QStringLiteral("Amount"));
    // Every run writes new values: rewriting a row as it is writes nothing at all.
    static double value = 0;
    for (auto _ : state) {
        // Each pass starts over and edits the same first 10,000 rows.
        t.first();
        for (int i = 0; i < kOps; ++i) {
            t.edit();
            // Steps of 0.25 are exact in binary, so the values do not repeat: one pass adds 2,500,
            // and the first row gets 0.25, then 2,500.25.
            amount->setAsFloat(value += 0.25);
            t.post();
            t.next();
        }
    }
}

void Edits_raw(benchmark::State &state)
{
    static const QString dir = Fixture::instance().folderWith(Fixture::instance().claims(), QStringLiteral("CLAIMS.DB"));
    RawDb db(QDir(dir).filePath(QStringLiteral("CLAIMS.DB")));
    // No transaction is opened around these updates, so SQLite commits each one by itself, with
    // its own sync.
    Stmt st(db.prepare("UPDATE \"CLAIMS\" SET \"Amount\" = ? WHERE rowid = ?"));
    static double value = 0;
    for (auto _ : state) {
        for (int i = 0; i < kOps; ++i) {
            sqlite3_bind_double(st, 1, value += 0.25);
            // fillClaims inserted the rows in order into an empty table, so rowids 1 to 10,000 are
            // its first rows.
            sqlite3_bind_int64(st, 2, i + 1);
            db.run(st);
        }
    }
}

// ---------------------------------------------------------------- 4. durable single posts

void Posts_engine(benchmark::State &state)
{
    static const QString dir = Fixture::instance().folderWith(Fixture::instance().empty(), QStringLiteral("CLAIMS.DB"));
    Table t(dir, QStringLiteral("CLAIMS.DB"));
    t.open();
    Field *id = t.fieldByName(QStringLiteral("ID"));
    Field *name = t.fieldByName(QStringLiteral("Name"));
    Field *box = t.fieldByName(QStringLiteral("BoxID"));
    Field *amount = t.fieldByName(QStringLiteral("Amount"));
    static int next = 0; // the table keeps its rows between runs: keys go on counting
    for (auto _ : state) {
        for (int i = 0; i < kOps; ++i) {
            ++next;
            t.append();
            // Only four fields are set, the same four that the raw insert names.
            id->setAsInteger(next);
            name->setAsString(QStringLiteral("Posted claim %1").arg(next));
            box->setAsInteger(next % kBoxes);
            amount->setAsFloat(next * 1.5);
            t.post();
        }
    }
}

void Posts_raw(benchmark::State &state)
{
    static const QString dir = Fixture::instance().folderWith(Fixture::instance().empty(), QStringLiteral("CLAIMS.DB"));
    RawDb db(QDir(dir).filePath(QStringLiteral("CLAIMS.DB")));
    Stmt st(db.prepare("INSERT INTO \"CLAIMS\" (\"ID\", \"Name\", \"BoxID\", \"Amount\") VALUES (?, ?, ?, ?)"));
    // Static like the folder: starting again at 1 would repeat IDs that an earlier call left in
    // the table.
    static int next = 0;
    for (auto _ : state) {
        for (int i = 0; i < kOps; ++i) {
            ++next;
            sqlite3_bind_int(st, 1, next);
            bindText(st, 2, "Posted claim " + std::to_string(next));
            sqlite3_bind_int(st, 3, next % kBoxes);
            sqlite3_bind_double(st, 4, next * 1.5);
            db.run(st);
        }
    }
}

// ---------------------------------------------------------------- 5. batch append

void BatchAppend_engine(benchmark::State &state)
{
    Fixture &fx = Fixture::instance();
    static const QString dir = fx.folderWith(fx.source(), QStringLiteral("SOURCE.DB"));
    Table source(dir, QStringLiteral("SOURCE.DB"));
    source.open();
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass must append to an empty table. Replacing the file and flushing it happen while
        // the timer is stopped.
        Fixture::replace(fx.empty(), dir, QStringLiteral("TARGET.DB"));
        state.ResumeTiming();
        if (batchAppend(source, dir, QStringLiteral("TARGET.DB")) != kOps)
            state.SkipWithError("rows missing");
    }
}

void BatchAppend_raw(benchmark::State &state)
{
    Fixture &fx = Fixture::instance();
    static const QString dir = fx.folderWith(fx.source(), QStringLiteral("SOURCE.DB"));
    // The source stays open over all passes, as in the engine case; only the target is opened
    // anew.
    RawDb src(QDir(dir).filePath(QStringLiteral("SOURCE.DB")));
    const auto [cols, marks] = claimsColumns();
    const int nCols = claimsDef().fields.size();
    for (auto _ : state) {
        state.PauseTiming();
        Fixture::replace(fx.empty(), dir, QStringLiteral("TARGET.DB"));
        state.ResumeTiming();
        // Opened inside the loop because the file has just been replaced. The statements declared
        // after it are finalized before it closes, all within the measured time.
        RawDb dst(QDir(dir).filePath(QStringLiteral("TARGET.DB")));
        Stmt read(src.prepare(("SELECT " + cols + " FROM \"SOURCE\" ORDER BY rowid").c_str()));
        // The file is called TARGET.DB, but the table in it keeps the name CLAIMS from the
        // template.
        Stmt ins(dst.prepare(("INSERT INTO \"CLAIMS\" (" + cols + ") VALUES (" + marks + ")").c_str()));
        int pending = 0;
        // IMMEDIATE takes the write lock at the start instead of at the first insert.
        dst.exec("BEGIN IMMEDIATE");
        while (sqlite3_step(read) == SQLITE_ROW) {
            // Result columns count from 0 and parameters from 1. Copying the value as it is keeps
            // its type, nulls included.
            for (int c = 0; c < nCols; ++c)
                sqlite3_bind_value(ins, c + 1, sqlite3_column_value(read, c));
            dst.run(ins);
            // 10,000 rows make exactly 20 batches of 500. The last of them opens one more
            // transaction, which the COMMIT after the loop ends without rows; with another row
            // count it would store the remainder.
            if (++pending == kBulkBatchRows) {
                dst.exec("COMMIT; BEGIN IMMEDIATE");
                pending = 0;
            }
        }
        dst.exec("COMMIT");
    }
}

// ---------------------------------------------------------------- 6. restructure

void Restructure_engine(benchmark::State &state)
{
    Fixture &fx = Fixture::instance();
    static const QString dir = fx.folderWith(fx.claims(), QStringLiteral("CLAIMS.DB"));
    TableDef wider = claimsDef();
    // The wanted layout is the current one with one more field at the end, the same column that
    // the raw case adds.
    wider.fields << field("Extra", FieldType::Alpha, 20);
    for (auto _ : state) {
        state.PauseTiming();
        // The column would already be there on a second pass, so each pass starts from a copy
        // without it.
        Fixture::replace(fx.claims(), dir, QStringLiteral("CLAIMS.DB"));
        state.ResumeTiming();
        restructureTable(dir, QStringLiteral("CLAIMS.DB"), wider);
    }
}

// The engine opens the file, reads the stored layout, adds the column and writes the new
// layout in one transaction; the raw side does the same steps.
void Restructure_raw(benchmark::State &state)
{
    Fixture &fx = Fixture::instance();
    static const QString dir = fx.folderWith(fx.claims(), QStringLiteral("CLAIMS.DB"));
    for (auto _ : state) {
        state.PauseTiming();
        Fixture::replace(fx.claims(), dir, QStringLiteral("CLAIMS.DB"));
        state.ResumeTiming();
        RawDb db(QDir(dir).filePath(QStringLiteral("CLAIMS.DB")));
        db.exec("BEGIN IMMEDIATE");
        QByteArray layout;
        {
            sqlite3_stmt *read = db.prepare("SELECT value FROM __orv_meta WHERE key = 'definition'");
            // The blob belongs to the statement and is lost when that is finalized, so its bytes
            // are copied into layout here.
            if (sqlite3_step(read) == SQLITE_ROW)
                layout = QByteArray(static_cast<const char *>(sqlite3_column_blob(read, 0)), sqlite3_column_bytes(read, 0));
            // Ends the read before the same connection changes the table.
            sqlite3_finalize(read);
        }
        // Leaving the loop closes the connection without a commit, which rolls the open
        // transaction back.
        if (layout.isEmpty()) {
            state.SkipWithError("the table has no stored layout");
            break;
        }
        db.exec("ALTER TABLE \"CLAIMS\" ADD COLUMN \"Extra\" TEXT");
        // The entry goes in just before the last closing bracket and brings its own comma, so the
        // list there must already hold an element: [a,b] becomes [a,b,new].
        layout.insert(layout.lastIndexOf(']'), ",{\"name\":\"Extra\",\"type\":\"Alpha\",\"size\":20}");
        sqlite3_stmt *write = db.prepare("INSERT OR REPLACE INTO __orv_meta (key, value) VALUES ('definition', ?)");
        sqlite3_bind_text(write, 1, layout.constData(), int(layout.size()), SQLITE_TRANSIENT);
        db.run(write);
        sqlite3_finalize(write);
        // The new column and the layout that describes it become durable together; a failure
        // before this leaves neither.
        db.exec("COMMIT");
    }
}

} // namespace

int main(int argc, char **argv)
{
    const struct {
        const char *name;
        void (*fn)(benchmark::State &);
    } cases[] = {
        {"1_OpenScan/engine", OpenScan_engine},       {"1_OpenScan/raw", OpenScan_raw},
        {"2_FindKey/engine", FindKey_engine},         {"2_FindKey/raw", FindKey_raw},
        {"3_Edits/engine", Edits_engine},             {"3_Edits/raw", Edits_raw},
        {"4_Posts/engine", Posts_engine},             {"4_Posts/raw", Posts_raw},
        {"5_BatchAppend/engine", BatchAppend_engine}, {"5_BatchAppend/raw", BatchAppend_raw},
        {"6_Restructure/engine", Restructure_engine}, {"6_Restructure/raw", Restructure_raw},
    };
    std::vector<orv::bench::Comparison> ratios;
    for (const auto &c : cases) {
        // Wall-clock time is used because waiting for a disk sync takes hardly any processor time
        // and would otherwise drop out of the result.
        benchmark::RegisterBenchmark(c.name, c.fn)->Unit(benchmark::kMillisecond)->UseRealTime();
        // Each engine case against the raw case of the same number.
        const std::string name = c.name;
        // Only engine names match, which gives one pair per case. For "1_OpenScan/engine" the
        // slash is at 10, so the label is "1_OpenScan" and the partner "1_OpenScan/raw"; a raw
        // case that is missing or spelled differently would leave the pair without a match.
        const auto slash = name.rfind("/engine");
        if (slash != std::string::npos)
            ratios.push_back({name.substr(0, slash), name, name.substr(0, slash) + "/raw"});
    }
    // Takes the library's own options out of argv, so what remains is unknown and ends the program
    // with code 1 before anything runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    orv::bench::RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
