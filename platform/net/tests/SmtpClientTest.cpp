// The SMTP client against aiosmtpd on loopback; every received message is read back by
// Python's email package.
#include "platform/net/MailMessage.h"
#include "platform/net/SmtpClient.h"
#include "platform/net/tests/MailTestServers.h"
#include "platform/testsupport/TestSupport.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace orv::net;
using orv::test::SmtpTestServer;

namespace {

// A complete message that can be sent as it is. Tests change a single part of it, so that a
// failure points to that part.
MailMessage simpleMessage()
{
    MailMessage m;
    m.FromAddress = QStringLiteral("adjuster@example.com");
    m.FromName = QStringLiteral("Pat Adjuster");
    m.To = {QStringLiteral("office@example.com")};
    m.Subject = QStringLiteral("Status");
    m.Body = QStringLiteral("Inspection done.");
    return m;
}

// The callback keeps a pointer to this object, so a Recorder has to outlive the client that uses
// it; the tests declare it first, and it is then destroyed last.
struct Recorder {
    QStringList events;
    MailCallbacks callbacks()
    {
        return {[this](MailEvent, const QString &text) { events << text; }, {}};
    }
};

class SmtpClientTest : public ::testing::Test {
protected:
    // A certificate trusted by one test must not stay trusted for the next: the test that expects
    // a self-signed certificate to be refused depends on it.
    void TearDown() override { SetTrustedCertificatesForTests(QString()); }
    orv::test::TempDir dir;
};

} // namespace

TEST_F(SmtpClientTest, SendsSenderRecipientsCopiesAndAttachments)
{
    SmtpTestServer server(dir.path());
    orv::test::writeFile(dir.file(QStringLiteral("notes.txt")), "some notes");
    // Its ending stands for no common file type, so this attachment shows the fallback type, while
    // notes.txt shows one derived from the name.
    orv::test::writeFile(dir.file(QStringLiteral("Eclaim.kvz")), QByteArray(5000, 'z'));
    MailMessage m = simpleMessage();
    m.To << QStringLiteral("second@example.com");
    m.CC = {QStringLiteral("copy@example.com")};
    m.BCC = {QStringLiteral("blind@example.com")};
    m.Body = QStringLiteral("First line\nSecond line");
    m.AddAttachmentFile(dir.file(QStringLiteral("notes.txt")));
    m.AddAttachmentFile(dir.file(QStringLiteral("Eclaim.kvz")));

    Recorder rec;
    // By position: host, port, sign-in off, user and password left empty, log file.
    SmtpClient client({QStringLiteral("127.0.0.1"), server.port(), false, {}, {}, dir.file(QStringLiteral("smtp.log"))});
    client.callbacks = rec.callbacks();
    client.Send(m);

    // Compares the whole list, so a missing, repeated or reordered event fails the test as well as
    // a wrong text.
    EXPECT_EQ(rec.events, (QStringList{"Opening connection", "Preparing message", "Sending message", "Message has been sent",
                                       "Closing connection", "Connection closed"}));
    const QJsonArray got = server.messages();
    ASSERT_EQ(got.size(), 1);
    const QJsonObject msg = got[0].toObject();
    EXPECT_EQ(msg["from"].toString(), QStringLiteral("Pat Adjuster <adjuster@example.com>"));
    EXPECT_EQ(msg["to"].toString(), QStringLiteral("office@example.com, second@example.com"));
    EXPECT_EQ(msg["cc"].toString(), QStringLiteral("copy@example.com"));
    // The blind copy must not show in the headers that recipients read, but its address has to be
    // among the envelope recipients, which the check of "rcptto" covers.
    EXPECT_EQ(msg["bcc"].toString(), QString());
    EXPECT_EQ(msg["mailfrom"].toString(), QStringLiteral("adjuster@example.com"));
    EXPECT_EQ(msg["rcptto"].toString(),
              QStringLiteral("office@example.com, second@example.com, copy@example.com, blind@example.com"));
    EXPECT_EQ(msg["subject"].toString(), QStringLiteral("Status"));
    EXPECT_EQ(msg["bodytype"].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(msg["body"].toString().trimmed(), QStringLiteral("First line\nSecond line"));
    const QJsonArray files = msg["attachments"].toArray();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].toObject()["name"].toString(), QStringLiteral("notes.txt"));
    EXPECT_EQ(files[0].toObject()["type"].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(files[1].toObject()["name"].toString(), QStringLiteral("Eclaim.kvz"));
    EXPECT_EQ(files[1].toObject()["type"].toString(), QStringLiteral("application/octet-stream"));
    // The size of the file itself; 5000 bytes encoded as base64 would be 6668 characters, even
    // without line breaks.
    EXPECT_EQ(files[1].toObject()["size"].toInt(), 5000);

    const QString log = QString::fromUtf8(orv::test::readFile(dir.file(QStringLiteral("smtp.log"))));
    EXPECT_TRUE(log.contains(QStringLiteral("MAIL FROM:<adjuster@example.com>"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("RCPT TO:<blind@example.com>")));
    EXPECT_TRUE(log.contains(QStringLiteral("QUIT")));
    EXPECT_FALSE(log.contains(QStringLiteral("Second line"))) << "the log holds command lines only";
}

TEST_F(SmtpClientTest, AMessageWithoutSenderOrRecipientsIsNotSent)
{
    SmtpTestServer server(dir.path());
    MailMessage noSender = simpleMessage();
    noSender.FromAddress.clear();
    MailMessage noRecipients = simpleMessage();
    noRecipients.To.clear();
    // Each message lacks one required part and has the other, so the expected text can come only
    // from the part that is missing.
    const struct {
        MailMessage message;
        QString error;
    } cases[] = {{noSender, QStringLiteral("The address of sender is required")},
                 {noRecipients, QStringLiteral("At least one Recipient, CC or BCC must be entered")}};
    for (const auto &c : cases) {
        Recorder rec;
        SmtpClient client({QStringLiteral("127.0.0.1"), server.port(), false, {}, {}, {}});
        client.callbacks = rec.callbacks();
        try {
            client.Send(c.message);
            ADD_FAILURE() << "sent";
        } catch (const EMailError &e) {
            EXPECT_EQ(e.message(), c.error);
        }
        // The reason has to reach the event callback as well as the exception, for callers that
        // only show events.
        EXPECT_TRUE(rec.events.contains(c.error));
    }
    EXPECT_EQ(server.messages().size(), 0);
}

TEST_F(SmtpClientTest, UsesStartTlsWhenTheServerOffersIt)
{
    SmtpTestServer::Options o;
    o.starttls = true;
    // The single message received below can therefore have arrived only after the switch to TLS.
    o.requireTls = true; // mail in clear would be refused
    SmtpTestServer server(dir.path(), o);
    // Has to come before Send, since the certificate is checked while the session is being set up.
    SetTrustedCertificatesForTests(server.certificate().cert);
    SmtpClient client({QStringLiteral("127.0.0.1"), server.port(), false, {}, {}, dir.file(QStringLiteral("smtp.log"))});
    client.Send(simpleMessage());
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(orv::test::readFile(dir.file(QStringLiteral("smtp.log"))).contains("STARTTLS"));
}

TEST_F(SmtpClientTest, ACertificateThatDoesNotVerifyEndsTheSession)
{
    SmtpTestServer::Options o;
    // requireTls stays off on purpose for this check: the server would accept mail in clear, so a
    // client that fell back after the failed handshake would leave a message behind.
    o.starttls = true;
    SmtpTestServer server(dir.path(), o);
    // The system's store does not know the server's self-signed certificate.
    SmtpClient client({QStringLiteral("127.0.0.1"), server.port(), false, {}, {}, {}});
    EXPECT_THROW(client.Send(simpleMessage()), EMailError);
    EXPECT_EQ(server.messages().size(), 0);
}

TEST_F(SmtpClientTest, SignsInOverTlsAndMasksThePasswordInTheLog)
{
    SmtpTestServer::Options o;
    // With authInClear left off, sign-in is offered only after STARTTLS, so a successful send
    // shows that TLS came first.
    o.starttls = true;
    o.user = QStringLiteral("pat");
    o.password = QStringLiteral("Secr3t-Word");
    SmtpTestServer server(dir.path(), o);
    SetTrustedCertificatesForTests(server.certificate().cert);
    const QString logFile = dir.file(QStringLiteral("smtp.log"));

    SmtpClient right({QStringLiteral("127.0.0.1"), server.port(), true, o.user, o.password, logFile});
    right.Send(simpleMessage());
    EXPECT_EQ(server.messages().size(), 1);
    const QByteArray log = orv::test::readFile(logFile);
    EXPECT_TRUE(log.contains("AUTH ")) << log.constData();
    EXPECT_FALSE(log.contains("Secr3t-Word"));
    // Credentials travel as base64, so a search for the plain text alone would miss them. One form
    // sends the user name by itself, the other joins user and password with zero bytes.
    EXPECT_FALSE(log.contains(QByteArray("pat").toBase64()));
    // The length is given because the text starts with a zero byte and would otherwise end there:
    // 1 + 3 + 1 + 11 = 16 bytes.
    EXPECT_FALSE(log.contains(QByteArray("\0pat\0Secr3t-Word", 16).toBase64()));

    SmtpClient wrong({QStringLiteral("127.0.0.1"), server.port(), true, o.user, QStringLiteral("guess"), {}});
    try {
        wrong.Send(simpleMessage());
        ADD_FAILURE() << "a wrong password was taken";
    } catch (const EMailError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Authentication"), Qt::CaseInsensitive)) << e.message().toStdString();
    }
    // Still the one message from the successful sign-in; the refused session added none.
    EXPECT_EQ(server.messages().size(), 1);
}

TEST_F(SmtpClientTest, NoPasswordGoesToAServerWithoutStartTls)
{
    SmtpTestServer::Options o;
    o.user = QStringLiteral("pat");
    o.password = QStringLiteral("Secr3t-Word");
    o.authInClear = true; // the server would take the password in clear
    SmtpTestServer server(dir.path(), o);
    const QString logFile = dir.file(QStringLiteral("smtp.log"));
    // Sign-in is requested while the server offers no STARTTLS, so the client has to give up by
    // itself; the server would not stop it.
    SmtpClient client({QStringLiteral("127.0.0.1"), server.port(), true, o.user, o.password, logFile});
    try {
        client.Send(simpleMessage());
        ADD_FAILURE() << "sent without TLS";
    } catch (const EMailError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("password was not sent"))) << e.message().toStdString();
    }
    EXPECT_EQ(server.messages().size(), 0);
    // Not even the command may be sent, since it can carry the credentials on the same line.
    EXPECT_FALSE(orv::test::readFile(logFile).contains("AUTH"));
}

TEST_F(SmtpClientTest, CancelStopsASendAndNothingArrives)
{
    SmtpTestServer server(dir.path());
    // 20 MiB, large enough for the sending to be still under way when the first progress above
    // zero is reported.
    orv::test::writeFile(dir.file(QStringLiteral("big.bin")), QByteArray(20 * 1024 * 1024, 'b'));
    MailMessage m = simpleMessage();
    m.AddAttachmentFile(dir.file(QStringLiteral("big.bin")));
    Recorder rec;
    SmtpClient client({QStringLiteral("127.0.0.1"), server.port(), false, {}, {}, {}});
    client.callbacks = rec.callbacks();
    // Set after rec.callbacks() has been assigned, because that assignment replaces the whole set
    // of callbacks and would drop this one. The cancel comes from inside Send, on the same call.
    client.callbacks.progress = [&](int percent) {
        if (percent > 0)
            client.Cancel();
    };
    EXPECT_THROW(client.Send(m), EMailError);
    EXPECT_TRUE(rec.events.contains(QStringLiteral("Operation has been canceled")));
    // After the exception the client must be idle again, and the server must not have stored the
    // part it had received.
    EXPECT_FALSE(client.Busy());
    EXPECT_EQ(server.messages().size(), 0);
}

TEST_F(SmtpClientTest, AServerThatDoesNotAnswerFailsWithTheReason)
{
    // The port was released on return, so normally nothing listens there and the connection is
    // refused at once.
    const int port = orv::test::FreeLoopbackPort();
    Recorder rec;
    SmtpClient client({QStringLiteral("127.0.0.1"), port, false, {}, {}, {}});
    client.callbacks = rec.callbacks();
    EXPECT_THROW(client.Send(simpleMessage()), EMailError);
    EXPECT_FALSE(rec.events.contains(QStringLiteral("Message has been sent")));
}
