#pragma once
// What the SMTP and POP3 clients share: the events that the mail windows' status lines
// show, the session log of command lines sent, the trusted certificates, and libcurl's
// set-up.

#include <QString>
#include <QStringList>

#include <functional>

typedef void CURL;

namespace orv::net {

enum class MailEvent {
    Open,       // "Opening connection"
    Prepare,    // "Preparing message"
    Sending,    // "Sending message"
    Sent,       // "Message has been sent"
    Retrieving, // "Data is transfering"
    Retrieved,  // "Data has been transfered"
    Closing,    // "Closing connection"
    Closed,     // "Connection closed"
    Cancel,     // "Operation has been canceled"
    Error,      // the error's own text
};

// The status text of an event; the error event's text is the error itself.
QString MailEventText(MailEvent event);

struct MailCallbacks {
    std::function<void(MailEvent, const QString &text)> event;
    std::function<void(int percent)> progress;
};

// Seconds without progress after which a session gives up.
inline constexpr int kMailTimeoutSeconds = 60;

// The command lines of one session, for the optional log file: each line sent, with the
// password of PASS and every AUTH line (and the lines that answer an AUTH challenge)
// masked. The file is replaced when the session ends.
class MailSessionLog {
public:
    explicit MailSessionLog(QString fileName) : m_file(std::move(fileName)) {}
    void sent(const QByteArray &line);
    // A reply line of the server (an AUTH challenge keeps masking the lines sent).
    void received(const QByteArray &line);
    // Writes the lines to the file, replacing it (nothing when no file is set); failures
    // are ignored, as a log must never stop the mail.
    void write() const;
    const QStringList &lines() const { return m_lines; }

private:
    QString m_file;
    QStringList m_lines;
    bool m_inAuth = false;
};

// Certificates are checked against the system's store unless the tests name a file of
// trusted certificates here (empty: back to the system's store).
void SetTrustedCertificatesForTests(const QString &pemFile);
// Applies the certificate checks, time-outs and no-proxy rule to a libcurl handle.
void PrepareCurlHandle(CURL *curl);
// A new libcurl handle (libcurl set up once per process); throws EMailError when none can
// be made.
CURL *NewCurlHandle();

} // namespace orv::net
