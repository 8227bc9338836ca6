// The mail: a message with 20 MB of attachments sent to aiosmtpd on loopback (beside curl
// sending the same message), 500 messages of 50 KB received from dovecot and stored, and a
// 10 MB message with 20 attachments shown in the receive window.
#include "appcore/Edition.h"
#include "exchange/Mtread.h"
#include "foundation/CurrentUser.h"
#include "foundation/UserPrefs.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/db/Table.h"
#include "platform/net/MailMessage.h"
#include "platform/net/Pop3Client.h"
#include "platform/net/SmtpClient.h"
#include "platform/net/tests/MailTestServers.h"
#include "platform/testsupport/TestSupport.h"
#include "bench/QtBenchMain.h"

#include "foundation/PasswordScrambler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <benchmark/benchmark.h>

// Fixes the edition for the whole program, so the receive window runs as it does for the Adjuster
// edition.
Edition CurrentEdition() { return Edition::Adjuster; }

namespace {

// The same size and seed give the same bytes. As 31 is odd, a run of 256 bytes holds each value
// once, so the data is binary and not one repeated byte. With seed 1 the first bytes are 7 and 38.
QByteArray filler(int size, int seed)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 31 + seed * 7) & 0xff);
    return b;
}

// The total is divided by whole numbers, so a remainder is dropped: 20 MB in 4 files gives
// 5,242,880 bytes each. The total is that of the raw data; encoding the attachments makes the
// message larger. With no attachments the loop does not run and nothing is divided.
orv::net::MailMessage messageWith(int attachments, int totalBytes)
{
    orv::net::MailMessage m;
    m.FromAddress = QStringLiteral("pat@example.com");
    m.To = {QStringLiteral("office@example.com")};
    m.Subject = QStringLiteral("Benchmark");
    m.Body = QStringLiteral("Attached.");
    for (int i = 0; i < attachments; ++i)
        m.Attachments << orv::net::MailAttachment{QStringLiteral("file%1.bin").arg(i), QStringLiteral("application/octet-stream"),
                                                  filler(totalBytes / attachments, i)};
    return m;
}

void BM_SendTwentyMegabytes(benchmark::State &state)
{
    orv::test::TempDir dir;
    orv::test::SmtpTestServer server(dir.path());
    const orv::net::MailMessage m = messageWith(4, 20 * 1024 * 1024);
    const QString file = dir.file(QStringLiteral("message.eml"));
    // curl sends this file, the same message in its finished form, so both senders hand over the
    // same content.
    orv::test::writeFile(file, m.ToBytes());
    double curlSeconds = 0;
    for (auto _ : state) {
        // A new client for each pass, so connecting is part of the measured time, as it is for
        // curl.
        orv::net::SmtpClient client({QStringLiteral("127.0.0.1"), server.port(), false, {}, {}, {}});
        client.Send(m);
        // The benchmark's clock is stopped while curl runs, and curl is timed by its own timer,
        // which includes the start of its process.
        state.PauseTiming();
        QElapsedTimer t;
        t.start();
        QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("smtp://127.0.0.1:%1").arg(server.port()),
                                                   QStringLiteral("--mail-from"), QStringLiteral("pat@example.com"),
                                                   QStringLiteral("--mail-rcpt"), QStringLiteral("office@example.com"),
                                                   QStringLiteral("-T"), file});
        curlSeconds += t.elapsed() / 1000.0;
        state.ResumeTiming();
    }
    // kAvgIterations divides the sum by the number of passes, so the counter shows seconds for one
    // message.
    state.counters["curl_s"] = benchmark::Counter(curlSeconds, benchmark::Counter::kAvgIterations);
}
// Real time is needed because waiting for the server uses almost no processor time in this thread.
BENCHMARK(BM_SendTwentyMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A new data root for one benchmark, with a current user set. The root path is built from the
// folder, so the folder has to stay declared before it.
struct MailRoot {
    orv::test::TempDir dir;
    QString root = dir.file(QStringLiteral("root"));
    MailRoot()
    {
        orv::test::copyNewDataRoot(root);
        orv::test::pointDataRootAt(root);
        CurrentUserName = QStringLiteral("Pat");
        CurrentUserID = 4;
    }
    // Runs before the members are destroyed, so the data root is taken off the folder before the
    // folder goes.
    ~MailRoot() { orv::test::pointDataRootAt(QString()); }
};

void BM_ReceiveFiveHundredMessages(benchmark::State &state)
{
    MailRoot data;
    const QString password = QStringLiteral("bench-pw");
    orv::test::Pop3TestServer server(data.dir.path(), password);
    // The receive window is given its account through the preferences of the current user, so
    // these are written after MailRoot has set the user and the root, and before the window is
    // made. The password is stored scrambled.
    WriteUserPrefString(QStringLiteral("Server1"), QStringLiteral("127.0.0.1"));
    WriteUserPrefString(QStringLiteral("Name1"), orv::test::Pop3TestServer::user());
    WriteUserPrefString(QStringLiteral("PassWord1"), ScramblePassword(password));
    WriteUserPrefBool(QStringLiteral("Crypt32a1"), true);
    // The test server picks its port at run time, so the window is told of it here. The value is
    // static and outlives the window, which is why it is put back to 0 at the end.
    TForm_MTRead::Pop3PortForTests = server.port();
    const QByteArray one = messageWith(1, 50 * 1024).ToBytes();
    for (auto _ : state) {
        // Filling the mailbox and building the window are not timed. The window is destroyed at
        // the end of the pass, with the clock running.
        state.PauseTiming();
        for (int i = 0; i < 500; ++i)
            server.deliver(one);
        TForm_MTRead f;
        state.ResumeTiming();
        f.SB_GetClick();
        // Fewer rows than messages delivered would mean that part of the work was left out, so the
        // time is reported as an error instead.
        if (f.MailTable()->recordCount() < 500)
            state.SkipWithError("not every message was stored");
    }
    TForm_MTRead::Pop3PortForTests = 0;
}
BENCHMARK(BM_ReceiveFiveHundredMessages)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The same mailbox through the POP3 client alone, without storing: the part of the receive
// that the server and the connection take.
void BM_RetrieveFiveHundredMessages(benchmark::State &state)
{
    orv::test::TempDir dir;
    const QString password = QStringLiteral("bench-pw");
    orv::test::Pop3TestServer server(dir.path(), password);
    const QByteArray one = messageWith(1, 50 * 1024).ToBytes();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 500; ++i)
            server.deliver(one);
        state.ResumeTiming();
        orv::net::Pop3Client client({QStringLiteral("127.0.0.1"), server.port(), false, orv::test::Pop3TestServer::user(), password, {}});
        client.Connect();
        // In POP3 a deleted message is only marked until the session ends, so the other messages
        // keep their numbers and n can go up by one. Disconnecting ends the session and belongs to
        // the measured time.
        for (int n = 1; n <= client.MessageCount(); ++n) {
            benchmark::DoNotOptimize(client.Retrieve(n));
            client.Delete(n);
        }
        client.Disconnect();
    }
}
BENCHMARK(BM_RetrieveFiveHundredMessages)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ShowTenMegabyteMessage(benchmark::State &state)
{
    // The row is written inside its own block, so the table is closed before the window opens.
    MailRoot data;
    {
        orv::db::Table mail(data.root, QStringLiteral("MTREAD.DB"));
        mail.open();
        mail.append();
        mail.fieldByName(QStringLiteral("Subject"))->setAsString(QStringLiteral("Big"));
        // The same number as the CurrentUserID that MailRoot sets, so the message belongs to the
        // user who opens the window.
        mail.fieldByName(QStringLiteral("UserID"))->setAsInteger(4);
        mail.fieldByName(QStringLiteral("Blob"))->setAsBytes(messageWith(20, 10 * 1024 * 1024).ToBytes());
        mail.post();
    }
    TForm_MTRead f;
    // The window is built once and the same message is shown in each pass, so only reading and
    // showing it are timed.
    for (auto _ : state)
        f.SB_ReadClick();
}
BENCHMARK(BM_ShowTenMegabyteMessage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The receive window is a widget, so the program needs a QApplication although the other
// benchmarks only use the network classes.
int main(int argc, char **argv) { return runQtBenchmarks<QApplication>(argc, argv); }
