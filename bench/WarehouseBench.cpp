// The warehouse toolbox's work over many claims and rows: both claim trees built for
// 20,000 claims of the user against a server list of 20,000 records; and a command table of
// 5,000 rows queued, stored, retrieved and dispatched over loopback against the test
// warehouse.

#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "exchange/WarehouseClaims.h"
#include "foundation/Schemas.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/net/KRTFtp.h"
#include "platform/net/tests/TestWarehouse.h"

#include <QApplication>
#include <QDir>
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
    client.hostName = QStringLiteral("127.0.0.1");
    client.port = warehouse.ftpPort;
    client.userName = QLatin1String(orv::test::TestWarehouse::kFtpUser);
    client.password = QLatin1String(orv::test::TestWarehouse::kFtpPassword);
    if (!client.connectAndLogin()) {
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

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
