// The system-file update over a data root of 1,000 claim folders made by an older
// version (10 drawers of 100 claims, each with estimates and line items), which changes
// every table of every folder. ORV_BENCH_CLAIMS sets another number of claims. Every
// repetition updates its own fresh copy of the older root, so that each does the whole work.
// Beside it, in the same iteration and on another fresh copy, the anchor: a plain SQLite
// script making the same changes to every claim folder's tables (the new columns, the
// stored layout, the fix-ups' statements and the role rows), each table in one durable
// transaction as SQLite makes it by default. And the floor, on a third copy: the same
// changes as SQLite can make them at the least, each table's new columns in one write of
// its schema, without a journal and without forced writes (a kill may lose or break any
// table then). The counters give all three per claim folder (medians of the iterations)
// and the update's ratios to the script and to the floor.

#include "QtBenchMain.h"
#include "bench/BenchAnchor.h"

#include "foundation/DataRoot.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/SystemUpdate.h"
#include "foundation/UpdateFieldLists.h"
#include "foundation/tests/DataRootFixture.h"
#include "foundation/tests/OldDataRootFixture.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

const int kClaims = qEnvironmentVariableIsSet("ORV_BENCH_CLAIMS") ? qEnvironmentVariableIntValue("ORV_BENCH_CLAIMS") : 1000;
constexpr int kClaimsPerDrawer = 100;

// The folder of the data root's claim number `n` (counted from 0).
QString claimFolder(const QString &root, int n)
{
    return QDir(root).filePath(QStringLiteral("KVWUSER/%1.kvd/%2.kvw").arg(n / kClaimsPerDrawer + 1).arg(n));
}

// The files of a folder without subfolders (a claim folder) copied into a new folder.
void copyClaimFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString &file : source.entryList(QDir::Files))
        QFile::copy(source.filePath(file), QDir(to).filePath(file));
}


struct OldDataRoot {
    QTemporaryDir dir;
    QString root;

    OldDataRoot()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        NewDataRoot r;
        r.folder = root;
        MakeNewDataRoot(r);
        orv::test::pointDataRootAt(root);
        orv::test::makeOlderDataRoot(root);
        const QString claim = QDir(dir.path()).filePath(QStringLiteral("claim"));
        copyClaimFolder(QDir(root).filePath(QStringLiteral("Empty")), claim);
        orv::test::appendRow(claim, QStringLiteral("Claims.db"), {{QStringLiteral("ClaimId"), 1}});
        for (int e = 1; e <= 3; ++e)
            orv::test::appendRow(claim, QStringLiteral("Estimate.db"),
                   {{QStringLiteral("UniqueTransaction"), e}, {QStringLiteral("EstimateType"), e == 3 ? 2 : 9},
                    {QStringLiteral("UseRate"), e == 1}});
        for (int i = 1; i <= 30; ++i)
            orv::test::appendRow(claim, QStringLiteral("Repairs.db"),
                   {{QStringLiteral("Unique"), i}, {QStringLiteral("Area"), 1}, {QStringLiteral("Scope"), 1},
                    {QStringLiteral("Estimate"), 1 + i % 3}, {QStringLiteral("Quantity"), 2.0}});
        for (int n = 0; n < kClaims; ++n)
            copyClaimFolder(claim, claimFolder(root, n));
        SetUpdateLogViewer([](const QString &) {});
    }
};

// The first column of every row the statement gives.
QStringList firstColumn(sqlite3 *db, const QString &sql)
{
    QStringList out;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// Hands each table of the claim folder that the update changes to `work`, open through
// the SQLite C API with `flags`, and closes it after. Throws when one cannot be opened.
template <class Work> void forEachChangedTable(const QString &folder, int flags, Work &&work)
{
    const QDir dir(folder);
    for (const TableUpdate &u : tableUpdates(SchemaGroup::Claim)) {
        const QStringList found = dir.entryList({QLatin1String(u.fileName)}, QDir::Files);
        if (found.isEmpty())
            continue;
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(dir.filePath(found.first())).constData(), &db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            throw std::runtime_error("cannot open a table");
        }
        const auto close = qScopeGuard([&] { sqlite3_close_v2(db); });
        work(db, u, QFileInfo(found.first()).completeBaseName());
    }
}

// The anchor's changes to one claim folder, straight through the SQLite C API; with
// `floor`, the least of them (see above).
void updateWithPlainSqlite(const QString &folder, bool floor)
{
    forEachChangedTable(folder, SQLITE_OPEN_READWRITE, [&](sqlite3 *db, const TableUpdate &u, const QString &) {
        const auto exec = [&](const QString &sql) {
            char *error = nullptr;
            if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
                const std::string text = error ? error : "sqlite error";
                sqlite3_free(error);
                throw std::runtime_error(text + ": " + sql.toStdString());
            }
        };
        const auto rows = [&](const QString &sql) { return firstColumn(db, sql); };
        exec(floor ? QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN IMMEDIATE")
                   : QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN IMMEDIATE"));
        const QString table =
            rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND substr(name, 1, 2) <> '__'"))
                .value(0);
        const QString quoted = QLatin1Char('"') + table + QLatin1Char('"');
        QStringList columns = rows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
        for (const char *dropped : u.droppedFields)
            if (columns.contains(QLatin1String(dropped), Qt::CaseInsensitive))
                exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN \"%2\"").arg(quoted, QLatin1String(dropped)));
        QString added;
        for (const TMyFieldType &f : u.addedFields)
            if (!columns.contains(QLatin1String(f.name), Qt::CaseInsensitive)) {
                if (floor)
                    added += QStringLiteral(", \"%1\"").arg(QLatin1String(f.name));
                else
                    exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN \"%2\"").arg(quoted, QLatin1String(f.name)));
            }
        if (!added.isEmpty()) {
            // What ALTER TABLE ADD COLUMN writes, for all the columns at once.
            const QString create =
                rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1'").arg(table)).value(0);
            const qsizetype end = create.lastIndexOf(QLatin1Char(')'));
            if (end < 0)
                throw std::runtime_error("no CREATE text");
            QString text = create.left(end) + added + create.mid(end);
            text.replace(QLatin1Char('\''), QStringLiteral("''"));
            const int version = rows(QStringLiteral("PRAGMA schema_version")).value(0).toInt();
            exec(QStringLiteral("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = '%1' WHERE type = 'table' AND "
                                "name = '%2'; PRAGMA schema_version=%3; PRAGMA writable_schema=OFF")
                     .arg(text, table)
                     .arg(version + 1));
        }
        // The stored layout is written again.
        exec(QStringLiteral("UPDATE __orv_meta SET value = value"));
        const QString name = QString::fromLatin1(u.fileName).toLower();
        if (name == QLatin1String("claims.db")) {
            exec(QStringLiteral("UPDATE %1 SET SRVClaimID = 0, CLVersion = 1, CLVerDate = date('now') "
                                "WHERE SRVClaimID IS NULL AND CLVersion IS NULL AND CLVerDate IS NULL").arg(quoted));
        } else if (name == QLatin1String("estimate.db")) {
            for (const char *set : {"2 WHERE EstimateType = 9 AND UseRate", "4 WHERE EstimateType = 9 AND NOT UseRate"})
                exec(QStringLiteral("UPDATE %1 SET NewSTMethod = %2").arg(quoted, QLatin1String(set)));
        } else if (name == QLatin1String("repairs.db")) {
            exec(QStringLiteral("UPDATE %1 SET RCV = Quantity * coalesce(UCMaterial, 0), STAmount = 0 WHERE Estimate = 1")
                     .arg(quoted));
        } else if (name == QLatin1String("form.db")) {
            exec(QStringLiteral("UPDATE %1 SET Version = 1 WHERE Version IS NULL OR Version = 0").arg(quoted));
        } else if (name == QLatin1String("localpb.db")) {
            for (int index = -6; index >= -9; --index)
                exec(QStringLiteral("INSERT INTO %1 (MTIndex) VALUES (%2)").arg(quoted).arg(index));
        }
        exec(QStringLiteral("COMMIT"));
    });
}

// True when every table of the claim folder that the anchor changes is sound and has all
// of its new columns.
bool hasNewColumns(const QString &folder)
{
    bool sound = true;
    try {
        forEachChangedTable(folder, SQLITE_OPEN_READONLY, [&](sqlite3 *db, const TableUpdate &u, const QString &table) {
            const QStringList columns = firstColumn(db, QStringLiteral("SELECT lower(name) FROM pragma_table_info('%1')").arg(table));
            sound = sound && firstColumn(db, QStringLiteral("PRAGMA integrity_check")) == QStringList{QStringLiteral("ok")};
            for (const TMyFieldType &f : u.addedFields)
                sound = sound && columns.contains(QString::fromLatin1(f.name).toLower());
        });
    } catch (const std::exception &) {
        return false;
    }
    return sound;
}

// A fresh copy of the older root, its dirty pages written out before a clock runs:
// otherwise the first forced writes pay for writing the whole copy.
QString freshCopy(const QString &root, const QString &copy)
{
    orv::test::copyFolder(root, copy);
    if (const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_DIRECTORY); fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
    return copy;
}

OldDataRoot &dataRoot()
{
    static OldDataRoot r;
    return r;
}

void BM_UpdateOlderDataRoot(benchmark::State &state)
{
    OldDataRoot &r = dataRoot();
    static int run = 0;
    SideTimes ours, script, floor;
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = freshCopy(r.root, QDir(r.dir.path()).filePath(QStringLiteral("run%1").arg(++run)));
        orv::test::pointDataRootAt(copy);
        if (!IsSystemUpdateNeeded(copy)) {
            state.SkipWithError("the copy needs no update");
            break;
        }
        state.ResumeTiming();
        ours.time([&] { RunSystemUpdate(copy, false); });
        state.PauseTiming();
        const bool done = !IsSystemUpdateNeeded(copy);
        QDir(copy).removeRecursively();
        // The anchor and the floor, each on a copy of its own.
        for (const bool least : {false, true}) {
            const QString plain = freshCopy(
                r.root, QDir(r.dir.path()).filePath((least ? QStringLiteral("floor%1") : QStringLiteral("plain%1")).arg(run)));
            QStringList folders;
            for (int n = 0; n < kClaims; ++n)
                folders << claimFolder(plain, n);
            (least ? floor : script).time([&] {
                for (const QString &folder : folders)
                    updateWithPlainSqlite(folder, least);
            });
            if (!hasNewColumns(folders.last()))
                state.SkipWithError("the anchor left a table without its new columns");
            QDir(plain).removeRecursively();
        }
        state.ResumeTiming();
        if (!done) {
            state.SkipWithError("the update left the root in need of an update");
            break;
        }
    }
    orv::test::pointDataRootAt(r.root);
    state.counters["claims"] = kClaims;
    // Per claim folder (the whole run over the claims: the root's own tables are a few
    // folders' worth more for the update).
    for (SideTimes *side : {&ours, &script, &floor})
        for (std::vector<double> *times : {&side->wall, &side->cpu})
            for (double &t : *times)
                t /= kClaims;
    setAnchorCounters(state, ours, script, "script");
    state.counters["floor_ms"] = median(floor.wall);
    state.counters["floor_cpu_ms"] = median(floor.cpu);
    state.counters["floor_ratio"] = median(ours.wall) / median(floor.wall);
}
BENCHMARK(BM_UpdateOlderDataRoot)->Iterations(3)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
