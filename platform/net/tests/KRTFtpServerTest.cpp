// The warehouse-side FTP server on loopback with the warehouse's FTP client: command files
// in both directions with the per-client queue, the commands the application answers,
// plain files kept inside the root folder, and logins.

#include "platform/db/Field.h"
#include "platform/net/KRTFtp.h"
#include "platform/net/KRTFtpServer.h"
#include "platform/testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

using namespace orv::net;

namespace {

// The server runs on a thread of its own, as a warehouse server would in a process of its
// own: the client's request waits block its thread.
class KRTFtpServerTest : public ::testing::Test {
protected:
    // The server's folder and the client's are apart, so a file found in the other one must have
    // come over the connection.
    orv::test::TempDir root;
    orv::test::TempDir local;
    QThread thread;
    // On the heap and without a parent: a QObject with a parent cannot be moved to another thread,
    // and this one is deleted on the thread it was moved to. After TearDown the reference refers
    // to nothing.
    TKRTFtpServer &server = *new TKRTFtpServer;
    TKRTFtpClient client;
    // Written by OnClientConnect and read by the tests on their own thread, hence atomic. A
    // further connection replaces the value, so compare it before opening one.
    std::atomic<TKRTFtpServerClient *> connected = nullptr;

    // Runs f on the server's thread and waits for it to end, so f may capture the caller's locals
    // by reference. The server's thread must be running its event loop, and code already on that
    // thread must not call this: it would wait for itself.
    template <class F>
    void onServer(F &&f)
    {
        QMetaObject::invokeMethod(&server, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }
    void TearDown() override
    {
        // The order matters. The client quits while the server's thread still runs, the server is
        // deleted on that thread while its event loop can still take the call, and only then does
        // the loop end. wait() is needed because destroying a QThread that still runs aborts the
        // program.
        client.quit();
        QMetaObject::invokeMethod(&server, [this] { delete &server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    void SetUp() override
    {
        // The folder, handlers and commands are set before moveToThread, while this thread is
        // still the only one using the server.
        server.RootFolder = root.path();
        server.OnAuthenticate = [](const QString &u, const QString &p) {
            return u == QLatin1String("agent") && p == QLatin1String("s3cret");
        };
        server.OnClientConnect = [this](TKRTFtpServerClient *c) { connected = c; };
        if (qEnvironmentVariableIsSet("ORV_DEBUG_FTP"))
            server.OnAnswerToClient = [](TKRTFtpServerClient *, QString &a) { fprintf(stderr, "> %s\n", qPrintable(a)); };
        ConfigureMessageCommands(server.Commands());
        server.moveToThread(&thread);
        // Started ahead of the first assertion: TearDown also runs after a failed SetUp, and its
        // blocking call needs a running thread.
        thread.start();
        bool listening = false;
        // A socket belongs to the thread that creates it, so listening has to begin on the
        // server's thread. The port is read from the server afterwards rather than fixed here.
        onServer([&] { listening = server.listen(QHostAddress::LocalHost); });
        ASSERT_TRUE(listening);
        ConfigureMessageCommands(client.Commands());
        client.hostName = QStringLiteral("127.0.0.1");
        client.port = server.serverPort();
        client.userName = QStringLiteral("agent");
        client.password = QStringLiteral("s3cret");
        client.timeoutSeconds = 30;
        ASSERT_TRUE(client.connectAndLogin()) << client.errorText().toStdString();
        ASSERT_TRUE(connected);
    }
    // The name must be a receiving command that ConfigureMessageCommands set up for KVA.Msg, as
    // neither lookup is checked. FindFile gives a const pointer; the cast lets a test put its
    // handler on the command.
    TKRTReceiveCommandServer &serverReceive(const char *name)
    {
        auto *file = const_cast<TKRTFileName *>(server.Commands().FindFile(QStringLiteral("KVA.Msg")));
        return *static_cast<TKRTReceiveCommandServer *>(file->Commands().Receiving().find(QLatin1String(name)));
    }
    TKRTReceiveCommandClient &clientReceive(const char *name)
    {
        auto *file = const_cast<TKRTFileName *>(client.Commands().FindFile(QStringLiteral("KVA.Msg")));
        return *static_cast<TKRTReceiveCommandClient *>(file->Commands().Receiving().find(QLatin1String(name)));
    }
    // Sends one command on a connection of its own, logged in, and gives the answer.
    QString rawCommand(const QByteArray &command)
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QByteArray got;
        // Takes one line for one command and keeps further bytes in got for the next call, so a
        // reply of several lines would put the later answers out of step. At the time-out indexOf
        // gives -1, which makes the line empty.
        auto lineAfter = [&](const QByteArray &send) {
            if (!send.isEmpty())
                s.write(send + "\r\n");
            QElapsedTimer t;
            t.start();
            // The socket lives on this thread, so its events must be processed here for bytes to
            // arrive. A line already in got is taken without waiting.
            while (!got.contains('\n') && t.elapsed() < orv::test::kPatientWaitMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20), got += s.readAll();
            const QByteArray line = got.left(got.indexOf('\n')).trimmed();
            got.remove(0, got.indexOf('\n') + 1);
            return QString::fromUtf8(line);
        };
        // Reads the greeting without sending anything. Without this call the answers would lag by
        // one, and the command would be given the reply to PASS.
        lineAfter({});
        lineAfter("USER agent");
        lineAfter("PASS s3cret");
        return lineAfter(command);
    }
};

TEST_F(KRTFtpServerTest, AStoredCommandFileFiresTheServerEventsWithItsClient)
{
    QStringList got;
    TKRTFtpServerClient *from = nullptr;
    // PutFile blocks this thread, so the handlers can fill these locals from the server's thread;
    // they are read only after it has returned.
    serverReceive("CheckIfPickedUp").OnReceiveStrings = [&](TKRTFtpServerClient *c, const QStringList &l) {
        from = c;
        got += l;
    };
    serverReceive("TriggerDownload").OnReceiveNoParm = [&](TKRTFtpServerClient *) { got << QStringLiteral("trigger"); };
    QStringList ids{QStringLiteral("41"), QStringLiteral("42")};
    ASSERT_TRUE(client.Commands().QueueStringsCommand(QStringLiteral("KVA.Msg"), QStringLiteral("CheckIfPickedUp"), false, &ids));
    ASSERT_TRUE(client.Commands().QueueNoParmCommand(QStringLiteral("KVA.Msg"), QStringLiteral("TriggerDownload")));
    client.HostFileName = QStringLiteral("KVA.Msg");
    EXPECT_TRUE(client.PutFile()) << client.errorText().toStdString();
    // Both commands went in one store and were dispatched in the order they were queued: the two
    // strings of the list first, then the trigger.
    EXPECT_EQ(got, (QStringList{QStringLiteral("41"), QStringLiteral("42"), QStringLiteral("trigger")}));
    EXPECT_EQ(from, connected);
    int clients = 0;
    onServer([&] { clients = server.ClientListCount(); });
    EXPECT_EQ(clients, 1);
}

TEST_F(KRTFtpServerTest, ARetrievalSendsTheClientsQueuedTableOnceThenAnEmptyOne)
{
    onServer([&] {
        // Nothing was queued before, yet a table must come back to be filled. The name is in lower
        // case here and in mixed case below, and both must lead to the same queue.
        orv::db::MemTable *queued = server.Commands().GetQueuedTable(connected, QStringLiteral("kva.msg"));
        // A failure here leaves only the lambda; the test goes on after onServer.
        ASSERT_TRUE(queued);
        queued->append();
        queued->fieldByName(QStringLiteral("CommandName"))->setAsString(QStringLiteral("UploadStatus"));
        queued->fieldByName(QStringLiteral("CommandType"))->setAsString(QStringLiteral("ctTStrings"));
        queued->fieldByName(QStringLiteral("Command"))->setAsBytes("7=1\r\n");
        queued->post();
    });
    QStringList got;
    clientReceive("UploadStatus").OnReceiveStrings = [&](const QStringList &l) { got += l; };
    client.HostFileName = QStringLiteral("KVA.Msg");
    EXPECT_TRUE(client.GetFile()) << client.errorText().toStdString();
    // The bytes "7=1" with CR LF reach the handler as a list of one string, without the line end.
    EXPECT_EQ(got, QStringList{QStringLiteral("7=1")});
    bool stillQueued = true;
    onServer([&] { stillQueued = server.Commands().HasQueuedTable(connected, QStringLiteral("KVA.Msg")); });
    EXPECT_FALSE(stillQueued);
    got.clear();
    // With the queue gone the retrieval still succeeds; it just brings no rows to dispatch.
    EXPECT_TRUE(client.GetFile());
    EXPECT_TRUE(got.isEmpty());
    // A connection that is not a client's has no queue.
    onServer([&] { EXPECT_EQ(server.Commands().GetQueuedTable(nullptr, QStringLiteral("KVA.Msg")), nullptr); });
}

TEST_F(KRTFtpServerTest, PlainFilesStayInsideTheRootFolder)
{
    orv::test::writeFile(root.file(QStringLiteral("list.dat")), "server bytes");
    client.HostFileName = QStringLiteral("list.dat");
    client.LocalFileName = local.file(QStringLiteral("list.dat"));
    EXPECT_TRUE(client.GetFile()) << client.errorText().toStdString();
    EXPECT_EQ(orv::test::readFile(local.file(QStringLiteral("list.dat"))), QByteArray("server bytes"));
    // LocalFileName still names the list.dat just fetched, so up.dat must hold the same bytes.
    client.HostFileName = QStringLiteral("up.dat");
    EXPECT_TRUE(client.PutFile()) << client.errorText().toStdString();
    EXPECT_EQ(orv::test::readFile(root.file(QStringLiteral("up.dat"))), QByteArray("server bytes"));
    // A path upwards, a path into a subfolder and a name that does not exist all get the same 550.
    for (const char *name : {"../outside.dat", "sub/x.dat", "missing.dat"}) {
        client.HostFileName = QLatin1String(name);
        client.LocalFileName = local.file(QStringLiteral("x.dat"));
        EXPECT_FALSE(client.GetFile()) << name;
        EXPECT_EQ(client.RequestResult(), 550) << name;
    }
}

TEST_F(KRTFtpServerTest, UtilAndAddUserAreAnsweredByTheApplicationAndLoginsAreChecked)
{
    // Set on the server's thread, as a session is already open. "UTIL load" arrives as keyword
    // "UTIL" and params "load", and userName is that of the raw connection's login.
    onServer([&] { server.OnUtilization = [](TKRTFtpServerClient *c, QString &keyword, QString &params, QString &answer) {
        answer = QStringLiteral("200 %1 %2 for %3").arg(keyword, params, c->userName);
    }; });
    EXPECT_EQ(rawCommand("UTIL load"), QStringLiteral("200 UTIL load for agent"));
    // No handler is set for ADDUSER, so the server gives its own answer.
    EXPECT_EQ(rawCommand("ADDUSER bob"), QStringLiteral("500 Command not handled."));
    client.password = QStringLiteral("wrong");
    EXPECT_FALSE(client.connectAndLogin());
    EXPECT_EQ(client.statusCode(), 530);
}

TEST(ServerLockTest, TheLocksAreNoOpsOnTheProgramsThread)
{
    // Taken twice for writing on this thread, which a real lock would not allow.
    BeginWriteLock();
    BeginWriteLock();
    EndWriteLock();
    EndWriteLock();
    // There is no assertion: the test passes by reaching its end, where a lock that really blocked
    // would hang it.
    BeginReadLock();
    EndReadLock();
}

} // namespace
