// The warehouse toolbox's work over many claims and rows: both claim trees built for
// 20,000 claims of the user against a server list of 20,000 records; a command table of
// 5,000 rows queued, stored, retrieved and dispatched over loopback against the test
// warehouse; a claim folder of 200 MB (400 photos) packed into a transfer file beside
// `zip -r -q` of the same files plus the audit build; and that transfer file stored on the
// loopback test warehouse beside `curl -T` of the same file.

#include "QtBenchMain.h"

#include "BenchProgram.h"
#include "BenchTables.h"

#include "appcore/Edition.h"
#include "audit/DataMine.h"
#include "exchange/ClaimTransfer.h"
#include "exchange/WarehouseClaims.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/EnvironmentChecks.h"
#include "foundation/Schemas.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/net/KRTFtp.h"
#include "platform/net/tests/TestWarehouse.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kClaims = 20000;
constexpr int kDrawers = 20;
constexpr int kRows = 5000;
constexpr int kPhotos = 400;
constexpr int kPhotoBytes = 500 * 1024;

void BM_ClaimTrees(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        orv::db::Table boxes(dir.path(), QStringLiteral("BOXES.DB"));
        MakeRootTable(boxes, true);
        orv::db::Table claims(dir.path(), QStringLiteral("CLAIMS.DB"));
        MakeRootTable(claims, true);
        boxes.open();
        for (int b = 1; b <= kDrawers; ++b) {
            boxes.append();
            boxes.fieldByName(QStringLiteral("BoxName"))->setAsString(QStringLiteral("Drawer %1").arg(b));
            boxes.fieldByName(QStringLiteral("BoxID"))->setAsInteger(b);
            boxes.fieldByName(QStringLiteral("UserID"))->setAsInteger(7);
            boxes.post();
        }
        claims.open();
        for (int i = 0; i < kClaims; ++i) {
            claims.append();
            claims.fieldByName(QStringLiteral("ClaimId"))->setAsInteger(i + 1);
            claims.fieldByName(QStringLiteral("BoxID"))->setAsInteger(i % kDrawers + 1);
            claims.fieldByName(QStringLiteral("UserID"))->setAsInteger(7);
            claims.fieldByName(QStringLiteral("ClaimNumber"))->setAsString(QStringLiteral("C-%1").arg(i, 6, 10, QLatin1Char('0')));
            claims.fieldByName(QStringLiteral("SRVClaimID"))->setAsInteger(i % 10 == 0 ? 0 : 100000 + i);
            claims.fieldByName(QStringLiteral("CLVersion"))->setAsInteger(i % 3);
            claims.post();
        }
    }
    // Most claims on the server, some with other versions, some only there.
    QList<TServerClaim> list;
    for (int i = 0; i < kClaims; ++i)
        list << TServerClaim{QStringLiteral("C-%1").arg(i), i % 7 == 0 ? 900000 + i : 100000 + i, i % 5 == 0 ? 9 : i % 3};
    orv::db::Table boxes(dir.path(), QStringLiteral("BOXES.DB"));
    orv::db::Table catalogue(dir.path(), QStringLiteral("CLAIMS.DB"));
    boxes.open();
    catalogue.open();
    QTreeWidget inSync, notActive;
    for (auto _ : state) {
        TClaimTree tree = BuildClaimTree(boxes, catalogue, 7, list);
        FillStatusTree(&inSync, tree, csInSync);
        FillStatusTree(&notActive, tree, csNotActive);
        benchmark::DoNotOptimize(tree.size());
    }
}
BENCHMARK(BM_ClaimTrees)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opens the client's session with the test warehouse's FTP account.
bool logIn(orv::net::TKRTFtpClient &client, const orv::test::TestWarehouse &warehouse)
{
    client.hostName = QStringLiteral("127.0.0.1");
    client.port = warehouse.ftpPort;
    client.userName = QLatin1String(orv::test::TestWarehouse::kFtpUser);
    client.password = QLatin1String(orv::test::TestWarehouse::kFtpPassword);
    return client.connectAndLogin();
}

void BM_CommandTableOverLoopback(benchmark::State &state)
{
    orv::test::TestWarehouse warehouse;
    orv::net::TKRTFtpClient client;
    orv::net::ConfigureMessageCommands(client.Commands());
    auto *file = const_cast<orv::net::TKRTFileName *>(client.Commands().FindFile(QStringLiteral("KVA.Msg")));
    // The client takes back what it sent, so that every row is dispatched.
    int received = 0;
    file->Commands().Receiving().addClientCommand(QStringLiteral("CheckUploadStatus")).OnReceiveStrings =
        [&](const QStringList &) { ++received; };
    if (!logIn(client, warehouse)) {
        state.SkipWithError("no FTP session");
        return;
    }
    client.HostFileName = QStringLiteral("KVA.Msg");
    QDir stored(warehouse.work(QStringLiteral("kva_stored")));
    for (auto _ : state) {
        received = 0;
        for (int i = 0; i < kRows; ++i) {
            QStringList lines{QStringLiteral("%1=%2").arg(i).arg(100000 + i)};
            client.Commands().QueueStringsCommand(QStringLiteral("KVA.Msg"), QStringLiteral("CheckUploadStatus"), false, &lines);
        }
        if (!client.PutFile()) {
            state.SkipWithError("store failed");
            return;
        }
        for (const QString &name : stored.entryList(QDir::Files))
            QFile::rename(stored.filePath(name), warehouse.work(QStringLiteral("kva_queue/") + name));
        if (!client.GetFile() || received != kRows) {
            state.SkipWithError("retrieval failed");
            return;
        }
    }
}
BENCHMARK(BM_CommandTableOverLoopback)->Unit(benchmark::kMillisecond)->Iterations(3);

// A data root with one drawer and one claim whose folder holds the claim's tables from
// the template, a building estimate and 400 photos of 500 KB in its photo table (200 MB;
// the bytes are random, as incompressible as JPEG data), its row current in the claims
// list. The private folder (where the package is made) lies on the same disk.
struct TransferClaim {
    QTemporaryDir dir;
    QString root, drawerDir, claimDir, transfer;
    orv::db::Table claims;

    TransferClaim()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        orv::bench::makeDataRoot(root);
        const QString privateDir = QDir(dir.path()).filePath(QStringLiteral("private"));
        QDir().mkpath(privateDir);
        orv::db::Session::instance().setPrivateDir(privateDir);
        drawerDir = ResolvePath(root, QStringLiteral("KVWUSER")) + QStringLiteral("/D1.KVD");
        claimDir = drawerDir + QStringLiteral("/C1.KVW");
        QDir().mkpath(claimDir);
        orv::bench::fill(root, "Boxes.db", 1, [](orv::db::Table &t, int) {
            orv::bench::set(t, "BoxID", 1);
            orv::bench::set(t, "BoxName", QStringLiteral("Mine"));
            orv::bench::set(t, "UserID", 1);
            orv::bench::set(t, "DataPath", QStringLiteral("D1.KVD"));
        });
        orv::bench::fill(root, "Claims.db", 1, [](orv::db::Table &t, int) {
            orv::bench::set(t, "ClaimId", 1);
            orv::bench::set(t, "BoxID", 1);
            orv::bench::set(t, "UserID", 1);
            orv::bench::set(t, "ClaimNumber", QStringLiteral("F-1"));
            orv::bench::set(t, "Claimdir", QStringLiteral("KVWUSER/D1.KVD"));
            orv::bench::set(t, "ClaimSubdir", QStringLiteral("C1.KVW"));
        });
        const QDir empty(ResolvePath(root, QStringLiteral("Empty")));
        for (const QString &name : empty.entryList(QDir::Files))
            QFile::copy(empty.filePath(name), QDir(claimDir).filePath(name));
        claims.setDatabaseName(root);
        claims.setTableName(QStringLiteral("Claims.db"));
        claims.open();
        FolderTable = &claims;
        CopyClaimRowToClaimDir();
        FolderTable = nullptr;
        orv::bench::fill(claimDir, "Estimate.db", 1, [](orv::db::Table &t, int) {
            orv::bench::set(t, "UniqueTransaction", 5);
            orv::bench::set(t, "EstimateType", 2);
            orv::bench::set(t, "Description", QStringLiteral("Dwelling"));
        });
        QRandomGenerator random(97);
        QByteArray photo(kPhotoBytes, '\0');
        orv::bench::fill(claimDir, "image.db", kPhotos, [&](orv::db::Table &t, int i) {
            random.fillRange(reinterpret_cast<quint32 *>(photo.data()), photo.size() / 4);
            orv::bench::set(t, "UniqueTransaction", i + 1);
            orv::bench::set(t, "Description", QStringLiteral("Photo %1").arg(i + 1));
            t.fieldByName(QStringLiteral("ImageData"))->setAsBytes(photo);
        });
        transfer = QDir(root).filePath(kClaimTransferFileName);
    }
};

TransferClaim &transferClaim()
{
    static TransferClaim claim;
    return claim;
}

bool run(const QString &program, const QStringList &args, const QString &workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void BM_PackTransferFile(benchmark::State &state)
{
    TransferClaim &c = transferClaim();
    orv::ScopedMessageRecorder messages;
    for (auto _ : state) {
        QStringList lines;
        if (BuildClaimTransferFile(1, {11, 12, 13, 14, 15, 900}, true, c.transfer, &lines) != 0) {
            state.SkipWithError(lines.join(QLatin1Char('|')).toUtf8().constData());
            return;
        }
    }
    state.counters["MB"] = double(QFileInfo(c.transfer).size()) / 1e6;
}
BENCHMARK(BM_PackTransferFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the transfer file is measured against: the audit build of the same claim and
// `zip -r -q` of its folder into the private folder.
void BM_PackWithZipAndAudit(benchmark::State &state)
{
    TransferClaim &c = transferClaim();
    orv::ScopedMessageRecorder messages;
    const QString zipFile = QDir(PrivateOrTempDir()).filePath(QStringLiteral("baseline.zip"));
    const double childrenBefore = childProgramsCpuMs();
    for (auto _ : state) {
        orv::audit::TForm_DataMine engine;
        engine.Build_DataMine_File(1, QStringLiteral("Audit"), c.claimDir, {QString(), QString(), QString()}, true, true, true);
        QFile::remove(zipFile);
        if (!run(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), zipFile, QStringLiteral("C1.KVW")}, c.drawerDir)) {
            state.SkipWithError("zip failed");
            return;
        }
    }
    state.counters["MB"] = double(QFileInfo(zipFile).size()) / 1e6;
    // zip's own CPU time per run, which the CPU column (this process only) leaves out.
    state.counters["zip_cpu_ms"] = (childProgramsCpuMs() - childrenBefore) / double(state.iterations());
    QFile::remove(zipFile);
}
BENCHMARK(BM_PackWithZipAndAudit)->Unit(benchmark::kMillisecond)->Iterations(3);

// The transfer file of the claim, made once for the storing benchmarks.
const QString &transferFile()
{
    static const QString file = [] {
        TransferClaim &c = transferClaim();
        orv::ScopedMessageRecorder messages;
        if (!QFileInfo::exists(c.transfer))
            BuildClaimTransferFile(1, {11, 12, 13, 14, 15, 900}, true, c.transfer);
        return c.transfer;
    }();
    return file;
}

// Empties the warehouse's copies of stored transfer files (outside the timing).
void dropStoredCopies(benchmark::State &state, const orv::test::TestWarehouse &warehouse)
{
    state.PauseTiming();
    QDir(warehouse.work(QStringLiteral("zkz_stored"))).removeRecursively();
    state.ResumeTiming();
}

void BM_StoreTransferFile(benchmark::State &state)
{
    const QString &file = transferFile();
    orv::test::TestWarehouse warehouse;
    orv::net::TKRTFtpClient client;
    if (!logIn(client, warehouse)) {
        state.SkipWithError("no FTP session");
        return;
    }
    client.HostFileName = kClaimTransferFileName;
    client.LocalFileName = file;
    client.timeoutSeconds = 600;
    for (auto _ : state) {
        if (!client.PutFile()) {
            state.SkipWithError("store failed");
            return;
        }
        dropStoredCopies(state, warehouse);
    }
    state.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
}
BENCHMARK(BM_StoreTransferFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StoreWithCurl(benchmark::State &state)
{
    const QString &file = transferFile();
    orv::test::TestWarehouse warehouse;
    const QString url = QStringLiteral("ftp://%1:%2@127.0.0.1:%3/%4")
                            .arg(QLatin1String(orv::test::TestWarehouse::kFtpUser),
                                 QLatin1String(orv::test::TestWarehouse::kFtpPassword))
                            .arg(warehouse.ftpPort)
                            .arg(kClaimTransferFileName);
    for (auto _ : state) {
        if (!run(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("-T"), file, url},
                 QFileInfo(file).absolutePath())) {
            state.SkipWithError("curl failed");
            return;
        }
        dropStoredCopies(state, warehouse);
    }
}
BENCHMARK(BM_StoreWithCurl)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
