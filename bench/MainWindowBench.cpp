// The main window over a large data root: 100,000 claims in 50 drawers of one user.
// Measures the first start, the start-up of a new process up to the shown window (the login
// is answered by the benchmark's own dialog runner, which the program does not offer) with
// the resident memory after it, and a switch of the drawer tab.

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
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

// Makes the data root in `folder` (the program folder) with its "root" data root.
void makeLargeRoot(const QString &folder)
{
    const QString root = QDir(folder).filePath(QStringLiteral("root"));
    const int userId = makeBenchDataRoot(folder, root, kUser, kPassword);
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
        // Every tenth claim has lost its owner, which the first start repairs.
        if (c % 10 != 0)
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

// The data root is made by a second run of this program, so that the memory its making
// takes is not counted as the window's.
// ORV_BENCH_ROOT_DIR names a folder that keeps the data root from run to run (made when
// it holds none), so that the starts can be looked at again without making it anew.
struct LargeRoot {
    QTemporaryDir temporary;
    QString folder; // the program folder
    QString root;

    LargeRoot()
    {
        folder = qEnvironmentVariableIsEmpty("ORV_BENCH_ROOT_DIR") ? temporary.path()
                                                                   : qEnvironmentVariable("ORV_BENCH_ROOT_DIR");
        root = QDir(folder).filePath(QStringLiteral("root"));
        if (QFileInfo(root).isDir())
            return;
        QDir().mkpath(folder);
        const int made = QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--make-root"), folder});
        if (made != 0 || !QFileInfo(root).isDir())
            qFatal("the data root could not be made");
    }
};

LargeRoot &largeRoot()
{
    static LargeRoot root;
    return root;
}

// The program folder that a second run of this program is handed (see main); empty in
// the run that measures.
QString g_childProgramDir;

QString programDir()
{
    return g_childProgramDir.isEmpty() ? largeRoot().folder : g_childProgramDir;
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
    SetProgramDir(programDir());
    SetupAliases(QLatin1String(kAdjusterAliasKey));
    RegisterEstimatingServices();
    RegisterProgramHooks();
    answerLogin();
    // Messages (the excessive-claims warning among them) are recorded, not shown.
    static orv::ScopedMessageRecorder messages;
}

// A resident-memory line of the process now ("VmRSS", "RssAnon", "RssFile"), in MiB (the
// making of the data root has come and gone before, so its peak says nothing of the
// window's). RssFile is the part of the table files' pages that the engine reads through
// a memory map: the system takes them back under pressure without writing anything.
double residentMiB(const char *line = "VmRSS")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(line) + ':';
    for (const QByteArray &l : status.readAll().split('\n'))
        if (l.startsWith(key))
            return l.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The repair is recorded under the user name the start-up gives it.
bool ownersRepaired()
{
    const QString user = CurrentUserName;
    CurrentUserName = QStringLiteral("FIXCLAIMS");
    const bool fixed = ReadUserPrefBool(QStringLiteral("FIXED"), false);
    CurrentUserName = user;
    return fixed;
}

// The claims without the owner of their drawer.
int claimsWithoutOwner()
{
    orv::db::Table claims(largeRoot().root, QStringLiteral("Claims.db"));
    claims.open();
    int count = 0;
    orv::db::Field *owner = claims.fieldByName(QStringLiteral("UserID"));
    for (claims.first(); !claims.eof(); claims.next())
        count += owner->isNull() ? 1 : 0;
    return count;
}

// The first start of an installation, which repairs every claim's owner once: each
// repetition forgets that the repair was done.
void BM_FirstStart(benchmark::State &state)
{
    prepare();
    for (auto _ : state) {
        state.PauseTiming();
        CurrentUserName = QStringLiteral("FIXCLAIMS");
        WriteUserPrefBool(QStringLiteral("FIXED"), false);
        state.ResumeTiming();
        auto form = startWindow();
        state.PauseTiming();
        const bool done = StartupOK && ownersRepaired() && claimsWithoutOwner() == 0;
        closeWindow(form);
        state.ResumeTiming();
        if (!done) {
            state.SkipWithError("the first start did not repair the owners");
            break;
        }
    }
    state.counters["claims"] = kClaims;
}
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StartupToShownWindow(benchmark::State &state)
{
    prepare();
    if (!ownersRepaired()) {
        // The starts measured here are the ones after the first. The first reads every
        // claim (to repair the owners) and runs in a second run of this program, so that
        // the pages it read do not count as the memory of the starts after it.
        const int started = QProcess::execute(QCoreApplication::applicationFilePath(),
                                              {QStringLiteral("--first-start"), largeRoot().folder});
        if (started != 0 || !ownersRepaired()) {
            state.SkipWithError("the first start failed");
            return;
        }
    }
    // Each start is a whole new process (the program's libraries loaded, the application
    // object made, nothing of the table engine warm), timed up to the line it writes once
    // its window is shown: a start inside this process would find all that done.
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start"), largeRoot().folder});
        if (!child.waitForReadyRead(600000) || !child.canReadLine()) {
            child.waitForFinished(600000);
            state.SkipWithError("the start failed");
            break;
        }
        const QList<QByteArray> shown = child.readLine().trimmed().split(' ');
        state.PauseTiming();
        const bool ended = child.waitForFinished(600000) && child.exitCode() == 0;
        if (shown.size() != 4 || shown[0] != "shown" || !ended) {
            state.SkipWithError("the start failed");
            break;
        }
        state.counters["resident_MiB"] = shown[1].toDouble();
        state.counters["anon_MiB"] = shown[2].toDouble();
        state.counters["file_MiB"] = shown[3].toDouble();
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
    if (argc == 3 && qstrcmp(argv[1], "--make-root") == 0) {
        QCoreApplication app(argc, argv);
        makeLargeRoot(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    // --first-start: the first start of the installation; --start: a later start, which
    // writes the resident memory once its window is shown.
    if (argc == 3 && (qstrcmp(argv[1], "--first-start") == 0 || qstrcmp(argv[1], "--start") == 0)) {
        const bool later = qstrcmp(argv[1], "--start") == 0;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        TOrvaneApplication app(argc, argv);
        g_childProgramDir = QString::fromLocal8Bit(argv[2]);
        prepare();
        auto form = startWindow();
        bool started = StartupOK;
        if (later) {
            started = started && form->isVisible() && form->TabSet1->count() == kDrawers;
            if (started) {
                std::printf("shown %.1f %.1f %.1f\n", residentMiB(), residentMiB("RssAnon"), residentMiB("RssFile"));
                std::fflush(stdout);
            }
        }
        closeWindow(form);
        return started ? 0 : 1;
    }
    return runQtBenchmarks<TOrvaneApplication>(argc, argv);
}
