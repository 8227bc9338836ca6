// The system-file update over a data root of 1,000 claim folders made by an older
// version (10 drawers of 100 claims, each with estimates and line items), which changes
// every table of every folder. ORV_BENCH_CLAIMS sets another number of claims. Every
// repetition updates its own fresh copy of the older root, so that each does the whole work.

#include "QtBenchMain.h"

#include "foundation/DataRoot.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/SystemUpdate.h"
#include "foundation/tests/DataRootFixture.h"
#include "foundation/tests/OldDataRootFixture.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

const int kClaims = qEnvironmentVariableIsSet("ORV_BENCH_CLAIMS") ? qEnvironmentVariableIntValue("ORV_BENCH_CLAIMS") : 1000;
constexpr int kClaimsPerDrawer = 100;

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
            copyClaimFolder(claim, QDir(root).filePath(QStringLiteral("KVWUSER/%1.kvd/%2.kvw")
                                                                  .arg(n / kClaimsPerDrawer + 1)
                                                                  .arg(n)));
        SetUpdateLogViewer([](const QString &) {});
    }
};

OldDataRoot &dataRoot()
{
    static OldDataRoot r;
    return r;
}

void BM_UpdateOlderDataRoot(benchmark::State &state)
{
    OldDataRoot &r = dataRoot();
    static int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = QDir(r.dir.path()).filePath(QStringLiteral("run%1").arg(++run));
        orv::test::copyFolder(r.root, copy);
        // The copy's dirty pages are written out before the clock runs: otherwise the
        // update's own forced writes pay for writing the whole copy.
        if (const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_DIRECTORY); fd >= 0) {
            ::syncfs(fd);
            ::close(fd);
        }
        orv::test::pointDataRootAt(copy);
        if (!IsSystemUpdateNeeded(copy)) {
            state.SkipWithError("the copy needs no update");
            break;
        }
        state.ResumeTiming();
        RunSystemUpdate(copy, false);
        state.PauseTiming();
        const bool done = !IsSystemUpdateNeeded(copy);
        QDir(copy).removeRecursively();
        state.ResumeTiming();
        if (!done) {
            state.SkipWithError("the update left the root in need of an update");
            break;
        }
    }
    orv::test::pointDataRootAt(r.root);
    state.counters["claims"] = kClaims;
}
BENCHMARK(BM_UpdateOlderDataRoot)->Iterations(3)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
