// The warehouse's FTP client against the test warehouse on loopback: command files
// through memory, plain files, the final reply rule, time-outs, cancel, and the data
// connection modes.

#include "platform/db/Field.h"
#include "platform/net/KRTFtp.h"
#include "platform/net/tests/TestWarehouse.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orv::net;
using orv::test::TestWarehouse;

namespace {

// Gives a test its own warehouse and a client already logged in to it. The 30 seconds are for
// ordinary transfers; tests that want a time-out shorten it after the login, so that the login
// itself keeps the longer limit.
class KRTFtpTest : public ::testing::Test {
protected:
    TestWarehouse warehouse;
    TKRTFtpClient client;
    orv::test::TempDir local;

    void SetUp() override
    {
        // Puts KVA.Msg among the client's command files. receive() and the queueing calls in the
        // tests look their commands up there.
        ConfigureMessageCommands(client.Commands());
        client.hostName = QStringLiteral("127.0.0.1");
        client.port = warehouse.ftpPort;
        client.userName = QLatin1String(TestWarehouse::kFtpUser);
        client.password = QLatin1String(TestWarehouse::kFtpPassword);
        client.timeoutSeconds = 30;
        ASSERT_TRUE(client.connectAndLogin()) << client.errorText().toStdString();
    }
    // The name must be one that was set up for receiving, as the lookups are not checked. Handlers
    // have to be in place before GetFile, which dispatches the rows before it returns.
    TKRTReceiveCommandClient &receive(const char *name)
    {
        auto *file = const_cast<TKRTFileName *>(client.Commands().FindFile(QStringLiteral("KVA.Msg")));
        return *static_cast<TKRTReceiveCommandClient *>(file->Commands().Receiving().find(QLatin1String(name)));
    }
};

TEST_F(KRTFtpTest, TheHomeFolderComesFromThePwdReply)
{
    const QString reply = client.printWorkingDirectory();
    EXPECT_TRUE(reply.startsWith(QStringLiteral("257"))) << reply.toStdString();
    // Only the text between the quotes counts. A reply without quotes gives an empty string
    // instead of part of the message.
    EXPECT_EQ(QuotedFolder(reply), QStringLiteral("/"));
    EXPECT_EQ(QuotedFolder(QStringLiteral("257 no quotes")), QString());
}

TEST_F(KRTFtpTest, StoringTheCommandFileSendsTheQueuedTableOnceOrNothingAtAll)
{
    client.HostFileName = QStringLiteral("KVA.Msg");
    // Nothing queued: false, and no request reached the server.
    EXPECT_FALSE(client.PutFile());
    // Checked on the warehouse's side as well, since false alone would also fit a store that was
    // sent and failed.
    EXPECT_TRUE(warehouse.storedTables().isEmpty());

    QStringList lines{QStringLiteral("12=345"), QStringLiteral("13=346")};
    ASSERT_TRUE(client.Commands().QueueStringsCommand(QStringLiteral("KVA.Msg"), QStringLiteral("CheckUploadStatus"), false, &lines));
    ASSERT_TRUE(client.Commands().QueueNoParmCommand(QStringLiteral("KVA.Msg"), QStringLiteral("TriggerDownload")));
    EXPECT_TRUE(client.PutFile()) << client.errorText().toStdString();
    EXPECT_EQ(client.RequestResult(), 226);
    // The successful store used up the queue. After a failed one the table must stay, as
    // AStoreWhoseDataConnectionNeverCameKeepsTheQueuedTable checks.
    EXPECT_FALSE(client.Commands().HasQueuedTable(QStringLiteral("KVA.Msg")));
    const QList<QByteArray> stored = warehouse.storedTables();
    // Two queued commands make one stored file with two rows, in the order they were queued.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().startsWith("@LHC"));
    auto table = TestWarehouse::readTable(stored.first());
    ASSERT_EQ(table->recordCount(), 2);
    table->first();
    EXPECT_EQ(table->fieldByName(QStringLiteral("CommandName"))->asString(), QStringLiteral("CheckUploadStatus"));
    // A string list is written with CR LF after each entry, the last one too: "12=345" and
    // "13=346" become 16 bytes.
    EXPECT_EQ(table->fieldByName(QStringLiteral("Command"))->asBytes(), QByteArray("12=345\r\n13=346\r\n"));
    table->next();
    EXPECT_EQ(table->fieldByName(QStringLiteral("CommandType"))->asString(), QStringLiteral("ctNoParm"));
    // The queue is empty again: a second store sends nothing.
    EXPECT_FALSE(client.PutFile());
    EXPECT_EQ(warehouse.storedTables().size(), 1);
}

TEST_F(KRTFtpTest, RetrievingTheCommandFileDispatchesItsRowsBeforeReturning)
{
    auto answer = TKRTSetupCommand::CreateCommandTable();
    // Two rows for the same command, so the handler is called once for each and the lists add up
    // in row order.
    for (const char *line : {"1=0", "2=1"}) {
        answer->append();
        answer->fieldByName(QStringLiteral("CommandName"))->setAsString(QStringLiteral("UploadStatus"));
        answer->fieldByName(QStringLiteral("CommandType"))->setAsString(QStringLiteral("ctTStrings"));
        answer->fieldByName(QStringLiteral("Command"))->setAsBytes(QByteArray(line) + "\r\n");
        answer->post();
    }
    warehouse.queueTable(*answer);
    QStringList received;
    receive("UploadStatus").OnReceiveStrings = [&](const QStringList &l) { received += l; };
    client.HostFileName = QStringLiteral("KVA.Msg");
    // A name that must stay unused: a command file is taken from memory, and LocalFileName counts
    // only for plain files.
    client.LocalFileName = local.file(QStringLiteral("never.bin"));
    EXPECT_TRUE(client.GetFile()) << client.errorText().toStdString() << client.RequestResult();
    EXPECT_EQ(received, (QStringList{QStringLiteral("1=0"), QStringLiteral("2=1")}));
    EXPECT_FALSE(QFile::exists(local.file(QStringLiteral("never.bin"))));
    // Nothing queued: the empty table, which fires nothing.
    received.clear();
    EXPECT_TRUE(client.GetFile());
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(KRTFtpTest, ADamagedCommandTableFailsTheRetrieval)
{
    // Begins with the same "@LHC" as a stored table but holds no table after it, so a check of the
    // opening bytes alone would let it pass.
    orv::test::writeFile(warehouse.work(QStringLiteral("kva_queue/0001.bin")), "@LHC this is no table");
    client.HostFileName = QStringLiteral("KVA.Msg");
    EXPECT_FALSE(client.GetFile());
    EXPECT_FALSE(client.errorText().isEmpty());
}

TEST_F(KRTFtpTest, PlainFilesTravelToAndFromFoldersAsTheServerWritesThem)
{
    // The length is given because the first byte is NUL, where a C string would end. The NUL, the
    // CR LF and the 0xFF would show any transfer that treats the file as text.
    const QByteArray body("\x00\x01 binary \r\n body \xff", 19);
    orv::test::writeFile(warehouse.virtualFile(QStringLiteral("CLL"), QStringLiteral("claims.dat")), body);
    // The folder is given as the server writes it, with a drive and backslashes, and has to lead
    // to the same place as virtualFile("CLL").
    ASSERT_TRUE(client.changeDirectory(QStringLiteral("C:\\VIRTUAL\\CLL\\"))) << client.errorText().toStdString();
    client.HostFileName = QStringLiteral("claims.dat");
    client.LocalFileName = local.file(QStringLiteral("claims.dat"));
    EXPECT_TRUE(client.GetFile()) << client.errorText().toStdString();
    EXPECT_EQ(orv::test::readFile(local.file(QStringLiteral("claims.dat"))), body);

    // Back home, a store lands in the home folder.
    ASSERT_TRUE(client.changeDirectory(QString()));
    // LocalFileName still names the claims.dat fetched above, so the home folder must receive that
    // body under the new name.
    client.HostFileName = QStringLiteral("warehous.zkz");
    EXPECT_TRUE(client.PutFile()) << client.errorText().toStdString();
    EXPECT_EQ(orv::test::readFile(warehouse.home(QStringLiteral("warehous.zkz"))), body);
    // A file of several send buffers arrives whole, read from the disk as it goes.
    QByteArray large(3 * 1024 * 1024 + 17, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char((i * 7919) >> 3);
    // Overwrites the local claims.dat, and the next store replaces the warehous.zkz already in the
    // home folder. The 17 bytes beyond 3 MiB make the last piece a short one.
    orv::test::writeFile(client.LocalFileName, large);
    EXPECT_TRUE(client.PutFile()) << client.errorText().toStdString();
    EXPECT_EQ(orv::test::readFile(warehouse.home(QStringLiteral("warehous.zkz"))), large);

    // A missing file ends with a reply other than 226 or 250: a failure.
    client.HostFileName = QStringLiteral("missing.dat");
    EXPECT_FALSE(client.GetFile());
    EXPECT_EQ(client.RequestResult(), 550);
}

TEST_F(KRTFtpTest, ATransferEndsAtItsTimeOutOrOnCancel)
{
    orv::test::writeFile(warehouse.home(QStringLiteral("a.dat")), "x");
    // With this flag set a transfer does not complete, so GetFile can end only by its time-out or
    // by cancel.
    warehouse.setFlag("stall", true);
    client.HostFileName = QStringLiteral("a.dat");
    client.LocalFileName = local.file(QStringLiteral("a.dat"));
    client.timeoutSeconds = 1;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(client.GetFile());
    // The bound is 900 ms for a limit of one second, which leaves some tolerance for timers. It
    // shows that the call waited and did not fail at once.
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_FALSE(client.errorText().isEmpty());

    // A new session is opened after the time-out before the next transfer is tried.
    ASSERT_TRUE(client.connectAndLogin());
    client.timeoutSeconds = 60;
    // Fires while GetFile is waiting, which works only because that wait keeps processing this
    // thread's events.
    QTimer::singleShot(200, &client, [&] { client.cancel(); });
    t.restart();
    EXPECT_FALSE(client.GetFile());
    // Half of the 60 second limit, so an end within it must come from the cancel and not from the
    // time-out.
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_TRUE(client.cancelled());
    // The session can be opened again afterwards.
    warehouse.setFlag("stall", false);
    // The cancel must not outlast the new login: the GetFile after it has to succeed.
    ASSERT_TRUE(client.connectAndLogin());
    EXPECT_TRUE(client.GetFile()) << client.errorText().toStdString();
}

TEST_F(KRTFtpTest, DataConnectionsArePassiveAndGoActiveWhenTheServerRefusesBoth)
{
    orv::test::writeFile(warehouse.home(QStringLiteral("a.dat")), "payload");
    client.HostFileName = QStringLiteral("a.dat");
    client.LocalFileName = local.file(QStringLiteral("a.dat"));
    EXPECT_TRUE(client.GetFile());
    EXPECT_FALSE(client.activeMode());

    // From here the server turns passive mode down, and the client has to change to active mode
    // within the same GetFile, without an error for the caller.
    warehouse.setFlag("refuse_passive", true);
    // A new local name, because a.dat already holds "payload" from the passive transfer and would
    // prove nothing.
    client.LocalFileName = local.file(QStringLiteral("b.dat"));
    EXPECT_TRUE(client.GetFile()) << client.errorText().toStdString();
    EXPECT_TRUE(client.activeMode());
    EXPECT_EQ(orv::test::readFile(local.file(QStringLiteral("b.dat"))), QByteArray("payload"));
    // Stores the b.dat just fetched, so that sending is covered after the change of mode as well
    // as receiving.
    client.HostFileName = QStringLiteral("c.dat");
    EXPECT_TRUE(client.PutFile()) << client.errorText().toStdString();
    EXPECT_EQ(orv::test::readFile(warehouse.home(QStringLiteral("c.dat"))), QByteArray("payload"));
}

TEST_F(KRTFtpTest, AStoreWhoseDataConnectionNeverCameKeepsTheQueuedTable)
{
    ASSERT_TRUE(client.Commands().QueueNoParmCommand(QStringLiteral("KVA.Msg"), QStringLiteral("TriggerDownload")));
    warehouse.setFlag("stall", true);
    // Shortened only now, after SetUp has logged in, so that the stalled store gives up quickly.
    client.timeoutSeconds = 1;
    client.HostFileName = QStringLiteral("KVA.Msg");
    EXPECT_FALSE(client.PutFile());
    // The commands were not delivered, so they must still be queued for a later store.
    EXPECT_TRUE(client.Commands().HasQueuedTable(QStringLiteral("KVA.Msg")));
}

TEST_F(KRTFtpTest, AWrongPasswordIsRefused)
{
    // SetUp has already logged in with the right password. The new attempt must end that session
    // too, which is why connected() is checked last.
    client.password = QStringLiteral("wrong");
    EXPECT_FALSE(client.connectAndLogin());
    EXPECT_EQ(client.statusCode(), 530);
    EXPECT_FALSE(client.connected());
}

} // namespace
