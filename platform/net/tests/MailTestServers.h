#pragma once
// Real mail servers on loopback for the tests: aiosmtpd for SMTP (plain from its command
// line, or with STARTTLS and sign-in from the tests' own small program) and dovecot for
// POP3 (a configuration of the test's own, one user, a Maildir, a pop3s listener). Each
// listens on a free port (another one is tried when a test program running at the same
// time takes it first), is started by its constructor and stopped by its destructor.

#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace orv::test {

// A port that nothing listens on just now.
int FreeLoopbackPort();

// A self-signed certificate for 127.0.0.1 and "localhost" made by openssl: `cert` and `key`
// are written into `folder`.
struct TestCertificate {
    QString cert;
    QString key;
};
TestCertificate MakeTestCertificate(const QString &folder);

class SmtpTestServer {
public:
    struct Options {
        bool starttls = false;    // offer STARTTLS
        bool requireTls = false;  // refuse mail before STARTTLS
        QString user, password;   // require sign-in with these
        bool authInClear = false; // offer sign-in without TLS too
    };
    // Plain aiosmtpd from its command line.
    explicit SmtpTestServer(const QString &folder);
    SmtpTestServer(const QString &folder, const Options &options);
    ~SmtpTestServer();

    int port() const { return m_port; }
    const TestCertificate &certificate() const { return m_cert; }
    // The messages received so far, read by Python's email package: one object per
    // message with "from", "to", "cc", "bcc", "subject", "mailfrom", "rcptto", "body",
    // "bodytype" and "attachments" (each "name", "type", "size"). With `attachmentsTo`
    // each message's attachments are written into attachmentsTo/<n>/.
    QJsonArray messages(const QString &attachmentsTo = QString()) const;
    QString maildir() const { return m_maildir; }

private:
    // Starts the server with the arguments for m_port until it listens.
    void start(const std::function<QStringList()> &arguments);
    QString m_maildir;
    int m_port = 0;
    TestCertificate m_cert;
    QProcess m_proc;
};

class Pop3TestServer {
public:
    // User "adjuster" with `password`. The server keeps its files in a folder of its own
    // (the first argument names the test's folder and is not used for them).
    Pop3TestServer(const QString &folder, const QString &password);
    ~Pop3TestServer();

    int port() const { return m_port; }
    int tlsPort() const { return m_tlsPort; }
    const TestCertificate &certificate() const { return m_cert; }
    static QString user() { return QStringLiteral("adjuster"); }

    // Puts a message into the mailbox (as a delivery agent would).
    void deliver(const QByteArray &message);
    // Builds a message with Python's email package: subject, sender, "Date" header (none
    // when empty), body and attachments (name and bytes), and delivers it.
    void deliverBuilt(const QString &subject, const QString &from, const QString &date, const QString &body,
                      const QList<QPair<QString, QByteArray>> &attachments = {});
    // The number of messages in the mailbox.
    int mailboxSize() const;

private:
    std::unique_ptr<QTemporaryDir> m_run;
    QString m_folder;
    QString m_config;
    int m_port = 0;
    int m_tlsPort = 0;
    TestCertificate m_cert;
    QProcess m_proc;
    int m_delivered = 0;
};

// Debian's own Python (a Python of another installation earlier on the PATH does not see
// the Debian modules).
QString DebianPython();

} // namespace orv::test
