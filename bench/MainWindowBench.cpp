// The main window over a large data root: 100,000 claims in 50 drawers of one user.
// Measures the start-up up to the shown window (the login is answered by the benchmark's
// own dialog runner, which the program does not offer) and a switch of the drawer tab.

#include "BenchDataRoot.h"
#include "QtBenchMain.h"

#include "appcore/Edition.h"
#include "appcore/OrvaneApplication.h"
#include "app/main/MainForm.h"
#include "app/main/ProgramEntry.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/UserPrefs.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kDrawers = 50;
// ORV_BENCH_CLAIMS sets another number of claims (to see how the times grow).
const int kClaims = qEnvironmentVariableIsSet("ORV_BENCH_CLAIMS") ? qEnvironmentVariableIntValue("ORV_BENCH_CLAIMS") : 100000;
const QString kUser = QStringLiteral("ADJUSTER");
const QString kPassword = QStringLiteral("bench-pass1");

struct LargeRoot {
    QTemporaryDir dir;
    QString root;

    LargeRoot()
    {
        root = QDir(dir.path()).filePath(QStringLiteral("root"));
        const int userId = makeBenchDataRoot(dir.path(), root, kUser, kPassword);
        {
            orv::db::Table boxes(root, QStringLiteral("Boxes.db"));
            boxes.open();
            orv::db::BulkWrite bulk(boxes);
            for (int d = 1; d <= kDrawers; ++d) {
                boxes.append();
                boxes.fieldByName(QStringLiteral("BoxName"))->setAsString(QStringLiteral("Drawer %1").arg(d, 2, 10, QLatin1Char('0')));
                boxes.fieldByName(QStringLiteral("BoxID"))->setAsInteger(d);
                boxes.fieldByName(QStringLiteral("UserID"))->setAsInteger(userId);
                boxes.fieldByName(QStringLiteral("DataPath"))->setAsString(QStringLiteral("%1.KVD").arg(d));
                boxes.post();
                bulk.rowDone();
            }
        }
        orv::db::Table claims(root, QStringLiteral("Claims.db"));
        claims.setExclusive(true);
        claims.open();
        orv::db::BulkWrite bulk(claims, 5000);
        QElapsedTimer made;
        made.start();
        for (int c = 1; c <= kClaims; ++c) {
            claims.append();
            claims.fieldByName(QStringLiteral("ClaimId"))->setAsInteger(c);
            claims.fieldByName(QStringLiteral("BoxID"))->setAsInteger(1 + c % kDrawers);
            claims.fieldByName(QStringLiteral("UserID"))->setAsInteger(userId);
            claims.fieldByName(QStringLiteral("ClaimNumber"))->setAsString(QStringLiteral("F%1").arg(c, 6, 10, QLatin1Char('0')));
            claims.fieldByName(QStringLiteral("Primary Ins Last Name"))->setAsString(QStringLiteral("Insured %1").arg(c % 997));
            claims.fieldByName(QStringLiteral("ClaimSubdir"))->setAsString(QStringLiteral("%1.KVW").arg(c));
            claims.post();
            bulk.rowDone();
        }
        bulk.commit();
        std::fprintf(stderr, "%d claims made in %lld ms\n", kClaims, static_cast<long long>(made.elapsed()));
    }
};

LargeRoot &largeRoot()
{
    static LargeRoot root;
    return root;
}

void answerLogin()
{
    answerSplashAndLogin(kUser, kPassword);
}

std::unique_ptr<TMainForm> startWindow()
{
    CurrentUserName = QStringLiteral("FIXCLAIMS");
    auto form = std::make_unique<TMainForm>();
    form->show();
    QApplication::processEvents(); // the deferred start-up step
    return form;
}

void closeWindow(std::unique_ptr<TMainForm> &form)
{
    WriteUserPrefBool(QStringLiteral("UseExitWarning"), true);
    form->close();
    form.reset();
    ShutdownStarted = false;
    MainWindowShown = false;
}

void prepare()
{
    LargeRoot &r = largeRoot();
    SetProgramDir(r.dir.path());
    SetupAliases(QLatin1String(kAdjusterAliasKey));
    RegisterEstimatingServices();
    RegisterProgramHooks();
    answerLogin();
    // Messages (the excessive-claims warning among them) are recorded, not shown.
    static orv::ScopedMessageRecorder messages;
}

void BM_StartupToShownWindow(benchmark::State &state)
{
    prepare();
    {
        // The first start of an installation repairs the claims' owners once; the
        // starts measured are the ones after it.
        auto first = startWindow();
        closeWindow(first);
    }
    for (auto _ : state) {
        auto form = startWindow();
        if (!StartupOK)
            state.SkipWithError("the start failed");
        state.PauseTiming();
        closeWindow(form);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SwitchDrawerTab(benchmark::State &state)
{
    prepare();
    auto form = startWindow();
    int tab = 0;
    for (auto _ : state) {
        tab = (tab + 7) % form->TabSet1->count();
        form->TabSet1MouseDown(QPoint(1, 1));
        form->SetTabIndex(form->TabSet1, tab);
        QApplication::processEvents();
    }
    closeWindow(form);
}
BENCHMARK(BM_SwitchDrawerTab)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks<TOrvaneApplication>(argc, argv);
}
