#pragma once
// Reads a POP3 mailbox: the login of RFC 1939 (USER and PASS), STAT for the count, LIST
// and RETR per message counted from 1, DELE, and QUIT on disconnect, so that deletions
// take effect only when the session ends well. libcurl carries the connection (TCP, or
// TLS from the first byte on the pop3s port, with the certificate checked); the dialogue
// is this class's own, since libcurl's POP3 would sign in by SASL where a server offers
// it. Every read from the server and every wait lets the window's events run, so Cancel
// works.

#include "platform/net/MailSession.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace orv::net {

struct Pop3Account {
    QString host;
    int port = 110;
    bool tls = false; // TLS from the start (port 995)
    QString user;
    QString password;
    QString logFile; // empty: no session log
};

class Pop3Client {
public:
    explicit Pop3Client(Pop3Account account);
    ~Pop3Client();
    Pop3Client(const Pop3Client &) = delete;
    Pop3Client &operator=(const Pop3Client &) = delete;

    MailCallbacks callbacks;

    // Opens the session and signs in; afterwards MessageCount is the mailbox's count.
    // Throws EMailError (the error event given, the connection closed): "UserName
    // property is required" or "Password property is required" before connecting, the
    // server's reply to a refused command, libcurl's text for a connection or certificate
    // failure, a time-out, a cancel.
    void Connect();
    int MessageCount() const { return m_count; }
    // The message's bytes as stored on the server (dot-stuffing undone).
    QByteArray Retrieve(int number);
    // Marks the message for deletion; the reply is not checked. After a cancel it still
    // marks (the caller has kept the message) and then ends the session.
    void Delete(int number);
    // Says QUIT when connected, closes, writes the session log. Never throws. Called while
    // a command waits for its reply (from a Cancel button), it leaves the ending to that
    // command, which then finishes its reply and says QUIT. Called between the calls of a
    // receive it ends the session at once, so a caller that has kept a message it has not
    // yet marked lets Cancel end it instead.
    void Disconnect();
    bool Connected() const;
    // Ends the running command when it next reads from the server, or the session at the
    // next Retrieve: the reply under way is read to its end and the session closes with
    // QUIT, so that deletions already marked take effect.
    void Cancel() { m_cancel = true; }

private:
    struct Connection;
    void event(MailEvent e, const QString &text = QString());
    [[noreturn]] void fail(const QString &text);
    void sendLine(const QByteArray &line);
    QByteArray readLine();
    QByteArray command(const QByteArray &line, bool lines = false);
    // Lets the window's events run (Cancel among them); while reading a reply, a cancel
    // then ends the command.
    void letEventsRun(bool reading);
    void waitSocket(bool forWrite);
    // After a cancel: reads the rest of the reply that is under way, says QUIT and closes.
    void windDown();
    // What the server still owes: a status line, a status line that the lines of the
    // message follow when it is "+OK", those lines, or the reply to QUIT.
    enum class Expect { Nothing, Status, StatusAndLines, Lines, Quit };

    Pop3Account m_account;
    std::unique_ptr<Connection> m_conn;
    std::unique_ptr<MailSessionLog> m_log;
    QByteArray m_buffer;
    int m_count = 0;
    bool m_cancel = false;
    bool m_windingDown = false;
    Expect m_expect = Expect::Nothing;
};

} // namespace orv::net
