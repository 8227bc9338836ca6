// The warehouse messages and the claim search at their sizes: a message tree of 10,000
// messages (1,000 threads of ten) read and filled for all the user's claims; a message
// synchronisation that brings 1,000 new messages down from the loopback test warehouse;
// and a search answer of 5,000 claims fetched, loaded and shown in the toolbox's grid.

#include "QtBenchMain.h"

#include "BenchTables.h"

#include "appcore/Edition.h"
#include "exchange/cMessages.h"
#include "exchange/tests/MessageAnswers.h"
#include "exchange/tests/SearchAnswers.h"
#include "exchange/zuk2.h"
#include "foundation/CurrentUser.h"
#include "foundation/PasswordScrambler.h"
#include "foundation/UserPrefs.h"
#include "platform/core/MessageService.h"
#include "platform/db/Query.h"
#include "platform/testsupport/OwnTempFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

// Three benchmarks start from MessageRoot, a temporary data root in which user 1 has one drawer
// and one claim. BM_MessageTree fills the message table directly and needs no server. The other
// two go through LoggedIn, which adds a test warehouse, stores the login preferences, shows the
// toolbox form and handles events until the form reports ConnectionReady. Both test that flag
// before anything else, then lay out the server's answers, and after that let the form fetch them.
// A wrong result is reported through SkipWithError instead of a time.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

namespace {

constexpr int kThreads = 1000;
constexpr int kPerThread = 10;
constexpr int kDownloaded = 1000;
constexpr int kFound = 5000;

// A data root with the user's drawer and one claim on the warehouse (server id 500).
struct MessageRoot {
    // Declared before `root`, whose initialiser reads dir.path(); members are initialised in the
    // order of declaration, so swapping the two would read an unconstructed folder.
    QTemporaryDir dir;
    QString root = QDir(dir.path()).filePath(QStringLiteral("root"));
    orv::ScopedMessageRecorder rec;

    MessageRoot()
    {
        orv::bench::makeDataRoot(root);
        CurrentUserID = 1;
        CurrentUserName = QStringLiteral("ADJ");
        orv::bench::fill(root, "Boxes.db", 1, [](orv::db::Table &t, int) {
            orv::bench::set(t, "BoxID", 1);
            orv::bench::set(t, "BoxName", QStringLiteral("Mine"));
            orv::bench::set(t, "UserID", 1);
        });
        orv::bench::fill(root, "Claims.db", 1, [](orv::db::Table &t, int) {
            orv::bench::set(t, "ClaimId", 1);
            orv::bench::set(t, "BoxID", 1);
            orv::bench::set(t, "UserID", 1);
            orv::bench::set(t, "ClaimNumber", QStringLiteral("F-1"));
            orv::bench::set(t, "SRVClaimID", 500);
            orv::bench::set(t, "UsersClaimName", QStringLiteral("Claim F-1"));
        });
    }
    // Lets each synchronisation pass start from an empty table; otherwise the messages stored by
    // the pass before would still be there and later passes would do different work.
    void emptyMessages() const
    {
        orv::db::Query q(root, QStringLiteral("DELETE FROM Messages"));
        q.execSql();
    }
};

void BM_MessageTree(benchmark::State &state)
{
    MessageRoot data;
    // Rows come thread by thread, ten to a thread. Row 23 is in thread 2 at place 3: its id is 24
    // and its parent 2 * 10 + 1 = 21, the id of row 20, which opens that thread. An opening
    // message gets no parent value at all.
    orv::bench::fill(data.root, "Messages.db", kThreads * kPerThread, [](orv::db::Table &t, int i) {
        const int thread = i / kPerThread;
        const int inThread = i % kPerThread;
        orv::bench::set(t, "SRVMessageId", i + 1);
        if (inThread > 0)
            orv::bench::set(t, "SRVParentMessageId", thread * kPerThread + 1);
        // Must equal the SRVClaimID that MessageRoot gives its claim, as this number is what ties
        // the messages to it.
        orv::bench::set(t, "SRVClaimId", 500);
        orv::bench::set(t, "From", QStringLiteral("Office"));
        orv::bench::set(t, "To", QStringLiteral("Adjuster"));
        orv::bench::set(t, "Subject", QStringLiteral("Message %1").arg(i));
        // The dates run over 300 days and then start again, so rows 0 and 300 share a date. The
        // flags below repeat every 7, 11 and 13 rows, which mixes their combinations.
        orv::bench::set(t, "Sent", QDateTime(QDate(2024, 3, 1).addDays(i % 300), QTime(12, 0)));
        orv::bench::set(t, "IsOwner", inThread % 3 == 1);
        orv::bench::set(t, "IsNew", i % 7 == 0);
        orv::bench::set(t, "IsUrgent", i % 11 == 0);
        orv::bench::set(t, "IsFlagged", i % 13 == 0);
        orv::bench::set(t, "IsFlagComplete", false);
    });
    double fillSeconds = 0;
    for (auto _ : state) {
        TfrmMessages list(nullptr, 0);
        // The benchmark's own time also covers building and destroying the form; this clock starts
        // after construction, so that fill_s gives the tree filling alone.
        QElapsedTimer t;
        t.start();
        list.FillMessageTree();
        fillSeconds += t.nsecsElapsed() / 1e9;
        // The top level holds drawers, and the data root has one, however many messages lie below
        // it.
        if (list.tvMessages->topLevelItemCount() != 1)
            state.SkipWithError("the tree is not the user's drawer");
    }
    state.counters["fill_s"] = benchmark::Counter(fillSeconds / double(state.iterations()));
}
BENCHMARK(BM_MessageTree)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A toolbox logged in to the test warehouse.
struct LoggedIn {
    // Members are destroyed in reverse order, so the form goes first, while the warehouse and the
    // data root it works with still exist. Keep `form` last.
    MessageRoot data;
    orv::test::OwnTempFolder temp;
    orv::test::TestWarehouse warehouse;
    std::unique_ptr<TForm_ZUK2> form;

    LoggedIn()
    {
        // These preferences have to be stored before the form is made and shown, as no login is
        // called here: the form logs in with what it finds. The port comes from the running
        // warehouse, not from a constant.
        WriteUserPrefString(QStringLiteral("WServer"), QStringLiteral("127.0.0.1"));
        WriteUserPrefString(QStringLiteral("WPort"), QString::number(warehouse.loginPort));
        WriteUserPrefString(QStringLiteral("WName"), QStringLiteral("adjuster"));
        WriteUserPrefString(QStringLiteral("WCompany"), QStringLiteral("ACME"));
        WriteUserPrefString(QStringLiteral("WPassWord"), ScramblePassword(QStringLiteral("pw")));
        orv::test::writeFile(warehouse.virtualFile(QStringLiteral("CLL"), QStringLiteral("claims.dat")), QByteArray());
        // The two-argument arg() puts in user and password in one step, so a percent sign in the
        // user name cannot be taken for a place marker; the port then fills the remaining %3.
        const QString reply = QStringLiteral("OK LOGINPOPT %1~%2~127.0.0.1~%3~11~12~13~14~15~99999~257~0")
                                  .arg(QLatin1String(orv::test::TestWarehouse::kFtpUser),
                                       QLatin1String(orv::test::TestWarehouse::kFtpPassword))
                                  .arg(warehouse.ftpPort);
        warehouse.setReplies({reply, reply});
        form = std::make_unique<TForm_ZUK2>();
        form->show();
        // The login needs the event loop, so the wait handles events, at most 20 ms per call, and
        // looks at the flag in between. After 60 seconds it gives up without an error, which is
        // why callers must test ConnectionReady.
        QElapsedTimer t;
        t.start();
        while (!form->ConnectionReady && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

void BM_SyncDownload(benchmark::State &state)
{
    LoggedIn session;
    if (!session.form->ConnectionReady) {
        state.SkipWithError("the toolbox did not log in");
        return;
    }
    MessageAnswers answers(session.warehouse);
    for (auto _ : state) {
        // Emptying the table and building the answers are kept out of the timing; what is left is
        // the synchronisation itself.
        state.PauseTiming();
        session.data.emptyMessages();
        session.warehouse.queueTable(*orv::net::TKRTSetupCommand::CreateCommandTable());
        auto download = MessageAnswers::downloadTable();
        // Row 27 gets id 10027 and parent 10000 + 27 / 10 * 10 = 10020, the id of row 20; the
        // integer division drops the last digit. Rows 0, 10, 20 and so on have parent 0 and open a
        // thread.
        for (int i = 0; i < kDownloaded; ++i)
            MessageAnswers::addDownload(*download, 10000 + i, 500, i % 10 == 0 ? 0 : 10000 + i / 10 * 10,
                                        QStringLiteral("Downloaded %1").arg(i));
        answers.table("Download", *download);
        state.ResumeTiming();
        if (!session.form->SyncMessages())
            state.SkipWithError("the synchronisation failed");
    }
}
// Wall-clock time is reported because waiting for the network uses hardly any CPU time.
BENCHMARK(BM_SyncDownload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SearchAnswer(benchmark::State &state)
{
    LoggedIn session;
    if (!session.form->ConnectionReady) {
        state.SkipWithError("the toolbox did not log in");
        return;
    }
    // The announced count and the rows served below both come from kFound and have to agree. The
    // answers are set up once, before the loop, and each pass repeats the same search.
    ServeSearchCount(session.warehouse, kFound);
    std::vector<ServerRow> rows;
    for (int i = 0; i < kFound; ++i)
        rows.push_back({100000 + i, 1, QStringLiteral("C-%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Adjuster %1").arg(i % 97)});
    ServeSearchResults(session.warehouse, rows);
    for (auto _ : state) {
        session.form->BBtn_FindClaimClick();
        // Handles the events the click left behind, such as painting the grid, so that showing the
        // rows is part of the measured time.
        QCoreApplication::processEvents();
        // The exact comparison also catches a grid that adds to the rows of the pass before, which
        // would hold 10,000 after the second search.
        if (session.form->exdbgdFindResults->model()->rowCount() != kFound)
            state.SkipWithError("the answer did not load");
    }
}
BENCHMARK(BM_SearchAnswer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

// The forms are widgets, and Qt needs a QApplication to exist before the first one is made.
int main(int argc, char **argv)
{
    return runQtBenchmarks<QApplication>(argc, argv);
}
