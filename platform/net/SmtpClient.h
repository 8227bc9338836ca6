#pragma once
// Sends one message over SMTP through libcurl: EHLO (HELO when the server does not know
// it), STARTTLS whenever the server offers it, sign-in with the account's user name and
// password when the account asks for it (then only over TLS), MAIL FROM with the sender,
// one RCPT TO per To, CC and BCC address, DATA with the message, QUIT. The wait for the
// server lets the window's events run, so its Cancel button works during a send.

#include "platform/net/MailSession.h"

#include <QString>

namespace orv::net {

class MailMessage;

struct SmtpAccount {
    QString host;
    int port = 25;
    bool signIn = false;
    QString user;
    QString password;
    QString logFile; // empty: no session log
};

class SmtpClient {
public:
    explicit SmtpClient(SmtpAccount account) : m_account(std::move(account)) {}

    MailCallbacks callbacks;

    // Connects, sends `message` and disconnects. Throws EMailError with the text shown
    // (the error event has been given): a message without sender or recipients, a server
    // that cannot be reached or refuses a command (its reply text), a certificate that
    // does not verify, a sign-in that the server cannot take over TLS, a cancel.
    void Send(const MailMessage &message);
    // Ends a running Send at its next wait.
    void Cancel() { m_cancel = true; }
    bool Busy() const { return m_busy; }

private:
    void event(MailEvent e, const QString &text = QString());
    SmtpAccount m_account;
    bool m_cancel = false;
    bool m_busy = false;
};

} // namespace orv::net
