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
    // The trusted certificate is set through a free function and not on a client, so it outlasts
    // the test that set it. Left in place, it could change the outcome of a later test that
    // expects an unknown certificate to be refused.
    void TearDown() override { SetTrustedCertificatesForTests(QString()); }
    Pop3Account account(const Pop3TestServer &server) const
    {
        // The values go by position: host, port, TLS off, user, password, log file. The log has
        // the same path for each client of a test, which matters where a test opens several
        // sessions.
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
    // Covers what the first message does not: no date, an attachment, and a body that begins with
    // a dot. POP3 sends such a line with a second dot in front, "..dot line", and the client has
    // to take it off again.
    server.deliverBuilt(QStringLiteral("Second"), QStringLiteral("b@example.com"), QString(), QStringLiteral(".dot line\ntwo"),
                        {{QStringLiteral("Roof.KVP"), QByteArray("print file")}});

    QStringList events;
    Pop3Client client(account(server));
    client.callbacks.event = [&](MailEvent, const QString &text) { events << text; };
    client.Connect();
    // An assertion that ends the test, because the calls below ask for messages 1 and 2 by number.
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
    // DELE only marks a message; the server removes it when the session ends with QUIT. The
    // mailbox therefore still holds two files here and one after Disconnect().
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
    // The command has to appear in the log with its argument masked; the last check of this test
    // makes sure that the password is nowhere else in it either.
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
    // The first two cases are expected to fail with an exact text about the account itself. The
    // third gets as far as the server, whose wording may vary, so its empty `error` selects a
    // check for part of the text.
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
    // The wrong password belongs to the last case, so the log read here covers the session that
    // tried it.
    EXPECT_FALSE(orv::test::readFile(dir.file(QStringLiteral("pop3.log"))).contains("wrong-one"));
}

TEST_F(Pop3ClientTest, ReceivesOverTlsWithAVerifiedCertificateOnly)
{
    Pop3TestServer server(dir.path(), kPassword);
    server.deliverBuilt(QStringLiteral("Secure"), QStringLiteral("a@example.com"), QString(), QStringLiteral("body"));
    Pop3Account a = account(server);
    // This port speaks TLS from the first byte, unlike the plain port that account() fills in, so
    // port and flag have to be changed together.
    a.port = server.tlsPort();
    a.tls = true;

    // Has to connect before the certificate is trusted below; afterwards the same account is
    // accepted.
    Pop3Client untrusted(a); // the system's store does not know the test's certificate
    EXPECT_THROW(untrusted.Connect(), EMailError);

    SetTrustedCertificatesForTests(server.certificate().cert);
    Pop3Client client(a);
    client.Connect();
    ASSERT_EQ(client.MessageCount(), 1);
    EXPECT_EQ(MailMessage::FromBytes(client.Retrieve(1)).Subject, QStringLiteral("Secure"));
    client.Disconnect();
}

// A cancel at each point of a receive (retrieve a message, mark it, the next, QUIT) ends
// the session so that exactly the marked messages are gone from the server as soon as the
// client returns. The messages are large, so that the server is still sending when the
// cancel is taken: closing then without reading the rest cuts off the QUIT.
TEST_F(Pop3ClientTest, ACancelAtAnyPointDeletesExactlyTheMarkedMessages)
{
    constexpr int kMessages = 3;
    enum class At { Event, Progress, AfterDelete };
    // `marked` also fixes the mailbox size expected at the end: with three messages, a case that
    // marks two must leave one. `event` counts only for At::Event; the other rows carry a filler
    // there.
    const struct {
        const char *name;
        At at;
        int message; // during which message (0: while connecting)
        MailEvent event = MailEvent::Open;
        int marked;         // Delete calls made before the session ended
        bool throws = true; // false: the receive ends as if nothing was cancelled
    } cases[] = {
        {"at the greeting", At::Event, 0, MailEvent::Open, 0},
        {"before the status of RETR", At::Event, 2, MailEvent::Retrieving, 1},
        {"during the lines of RETR", At::Progress, 2, MailEvent::Open, 1},
        {"before DELE", At::Event, 2, MailEvent::Retrieved, 2},
        {"between two messages", At::AfterDelete, 2, MailEvent::Open, 1},
        {"while the reply to QUIT is awaited", At::Event, kMessages + 1, MailEvent::Closing, kMessages, false},
    };
    QByteArray body;
    // Each line has 8 digits, 70 letters and a line feed, 79 bytes, so the body comes to 40000 *
    // 79 = 3,160,000 bytes.
    for (int i = 0; i < 40000; ++i)
        body += QByteArray::number(i).rightJustified(8, '0') + QByteArray(70, 'x') + '\n';
    Pop3TestServer server(dir.path(), kPassword);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The server is shared by the cases, so the mailbox is filled up again and not filled from
        // scratch: after a case that deleted two messages one is left, and two are delivered.
        while (server.mailboxSize() < kMessages)
            server.deliver("From: a@example.com\nSubject: Big\n\n" + body);
        Pop3Client client(account(server));
        // Stays 0 during Connect(), takes the number of the message being received, and becomes 4
        // for the closing; the callbacks compare it with the case to find the moment to cancel.
        int current = 0;
        QStringList events;
        client.callbacks.event = [&](MailEvent e, const QString &text) {
            events << text;
            if (c.at == At::Event && e == c.event && current == c.message)
                client.Cancel();
        };
        client.callbacks.progress = [&](int percent) {
            // Half way through the message, so that lines have been read and others are still to
            // come. Later progress calls of the same message can cancel again.
            if (c.at == At::Progress && current == c.message && percent >= 50)
                client.Cancel();
        };
        int marked = 0;
        QString error;
        try {
            client.Connect();
            ASSERT_EQ(client.MessageCount(), kMessages);
            for (int n = 1; n <= kMessages; ++n) {
                current = n;
                EXPECT_EQ(MailMessage::FromBytes(client.Retrieve(n)).Subject, QStringLiteral("Big"));
                // Counted before the call, because Delete may throw when a cancel is pending. In
                // the case "before DELE" the second Delete is counted, and its message must be
                // gone although the session ends with an error.
                ++marked;
                client.Delete(n);
                // For message 2 this holds at n = 1: the first message is marked and the second
                // not yet asked for.
                if (c.at == At::AfterDelete && n + 1 == c.message)
                    client.Cancel();
            }
            current = kMessages + 1;
            client.Disconnect();
        } catch (const EMailError &e) {
            error = e.message();
        }
        // `error` stays empty when nothing was thrown, which is what the case with the cancel
        // during QUIT expects.
        EXPECT_EQ(error, c.throws ? MailEventText(MailEvent::Cancel) : QString());
        EXPECT_FALSE(client.Connected());
        EXPECT_EQ(marked, c.marked);
        // Read at once, without waiting: the server must have finished its deletions by the time
        // the client returns.
        EXPECT_EQ(server.mailboxSize(), kMessages - marked) << "the marked messages are gone, no other";
        EXPECT_EQ(events.last(), MailEventText(c.throws ? MailEvent::Cancel : MailEvent::Closed)) << events.join(QLatin1Char('|')).toStdString();
        const QString log = QString::fromUtf8(orv::test::readFile(dir.file(QStringLiteral("pop3.log"))));
        // The cases write to the same file, so a count of one also needs each session to begin its
        // log afresh. A cancel must neither leave out QUIT nor send it twice, and nothing may
        // follow it.
        EXPECT_EQ(log.count(QStringLiteral("QUIT")), 1) << log.toStdString();
        EXPECT_TRUE(log.trimmed().endsWith(QStringLiteral("QUIT"))) << log.toStdString();
    }
}
