// The POP3 client against dovecot on loopback.
#include "platform/net/MailMessage.h"
#include "platform/net/Pop3Client.h"
#include "platform/net/tests/MailTestServers.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

using namespace orv::net;
using orv::test::Pop3TestServer;

namespace {

const QString kPassword = QStringLiteral("P0p-Secret");

class Pop3ClientTest : public ::testing::Test {
protected:
    void TearDown() override { SetTrustedCertificatesForTests(QString()); }
    Pop3Account account(const Pop3TestServer &server) const
    {
        return {QStringLiteral("127.0.0.1"), server.port(), false, Pop3TestServer::user(), kPassword,
                dir.file(QStringLiteral("pop3.log"))};
    }
    orv::test::TempDir dir;
};

} // namespace

TEST_F(Pop3ClientTest, RetrievesEveryMessageAndDeletesOnlyOnQuit)
{
    Pop3TestServer server(dir.path(), kPassword);
    server.deliverBuilt(QStringLiteral("First"), QStringLiteral("a@example.com"), QStringLiteral("Mon, 01 Jun 2026 10:00:00 +0000"),
                        QStringLiteral("one"));
    server.deliverBuilt(QStringLiteral("Second"), QStringLiteral("b@example.com"), QString(), QStringLiteral(".dot line\ntwo"),
                        {{QStringLiteral("Roof.KVP"), QByteArray("print file")}});

    QStringList events;
    Pop3Client client(account(server));
    client.callbacks.event = [&](MailEvent, const QString &text) { events << text; };
    client.Connect();
    ASSERT_EQ(client.MessageCount(), 2);
    const MailMessage first = MailMessage::FromBytes(client.Retrieve(1));
    const MailMessage second = MailMessage::FromBytes(client.Retrieve(2));
    EXPECT_EQ(first.Subject, QStringLiteral("First"));
    EXPECT_EQ(first.Date, QStringLiteral("Mon, 01 Jun 2026 10:00:00 +0000"));
    EXPECT_EQ(second.FromAddress, QStringLiteral("b@example.com"));
    EXPECT_EQ(second.Body.trimmed(), QStringLiteral(".dot line\ntwo"));
    ASSERT_EQ(second.Attachments.size(), 1);
    EXPECT_EQ(second.Attachments[0].data, QByteArray("print file"));

    client.Delete(1);
    EXPECT_EQ(server.mailboxSize(), 2) << "deleted before QUIT";
    client.Disconnect();
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(server.mailboxSize(), 1);
    EXPECT_TRUE(events.contains(QStringLiteral("Opening connection")));
    EXPECT_TRUE(events.contains(QStringLiteral("Data is transfering")));
    EXPECT_TRUE(events.contains(QStringLiteral("Data has been transfered")));
    EXPECT_EQ(events.last(), QStringLiteral("Connection closed"));

    const QString log = QString::fromUtf8(orv::test::readFile(dir.file(QStringLiteral("pop3.log"))));
    EXPECT_TRUE(log.contains(QStringLiteral("USER adjuster"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("PASS ****")));
    EXPECT_TRUE(log.contains(QStringLiteral("RETR 2")));
    EXPECT_TRUE(log.contains(QStringLiteral("DELE 1")));
    EXPECT_FALSE(log.contains(kPassword));
}

TEST_F(Pop3ClientTest, AnEmptyMailboxOpensAndCloses)
{
    Pop3TestServer server(dir.path(), kPassword);
    Pop3Client client(account(server));
    client.Connect();
    EXPECT_EQ(client.MessageCount(), 0);
    client.Disconnect();
}

TEST_F(Pop3ClientTest, MissingOrWrongCredentialsFail)
{
    Pop3TestServer server(dir.path(), kPassword);
    const struct {
        QString user, password, error;
    } cases[] = {
        {QString(), kPassword, QStringLiteral("UserName property is required")},
        {Pop3TestServer::user(), QString(), QStringLiteral("Password property is required")},
        {Pop3TestServer::user(), QStringLiteral("wrong-one"), QString()},
    };
    for (const auto &c : cases) {
        Pop3Account a = account(server);
        a.user = c.user;
        a.password = c.password;
        Pop3Client client(a);
        try {
            client.Connect();
            ADD_FAILURE() << "signed in";
        } catch (const EMailError &e) {
            if (!c.error.isEmpty())
                EXPECT_EQ(e.message(), c.error);
            else
                EXPECT_TRUE(e.message().contains(QStringLiteral("Authentication failed"))) << e.message().toStdString();
        }
        EXPECT_FALSE(client.Connected());
    }
    EXPECT_FALSE(orv::test::readFile(dir.file(QStringLiteral("pop3.log"))).contains("wrong-one"));
}

TEST_F(Pop3ClientTest, ReceivesOverTlsWithAVerifiedCertificateOnly)
{
    Pop3TestServer server(dir.path(), kPassword);
    server.deliverBuilt(QStringLiteral("Secure"), QStringLiteral("a@example.com"), QString(), QStringLiteral("body"));
    Pop3Account a = account(server);
    a.port = server.tlsPort();
    a.tls = true;

    Pop3Client untrusted(a); // the system's store does not know the test's certificate
    EXPECT_THROW(untrusted.Connect(), EMailError);

    SetTrustedCertificatesForTests(server.certificate().cert);
    Pop3Client client(a);
    client.Connect();
    ASSERT_EQ(client.MessageCount(), 1);
    EXPECT_EQ(MailMessage::FromBytes(client.Retrieve(1)).Subject, QStringLiteral("Secure"));
    client.Disconnect();
}
