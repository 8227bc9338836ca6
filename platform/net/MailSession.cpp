/*
 * Holds what mail sessions share: the text for each progress event, a session log that hides login
 * secrets, and the creation and common settings of curl handles. The log needs both directions in
 * the order they happen, because a server reply decides whether the next sent line is still
 * masked. Creating a handle and preparing it are separate steps.
 */
#include "platform/net/MailSession.h"
#include "platform/net/MailMessage.h"

#include <QFile>

#include <curl/curl.h>

#include <mutex>

namespace orv::net {

namespace {
// Read each time a handle is prepared, so a change reaches only handles prepared later. There is
// no lock: set it before other threads prepare handles.
QString &trustedFile()
{
    static QString file;
    return file;
}
} // namespace

QString MailEventText(MailEvent event)
{
    switch (event) {
    case MailEvent::Open: return QStringLiteral("Opening connection");
    case MailEvent::Prepare: return QStringLiteral("Preparing message");
    case MailEvent::Sending: return QStringLiteral("Sending message");
    case MailEvent::Sent: return QStringLiteral("Message has been sent");
    case MailEvent::Retrieving: return QStringLiteral("Data is transfering");
    case MailEvent::Retrieved: return QStringLiteral("Data has been transfered");
    case MailEvent::Closing: return QStringLiteral("Closing connection");
    case MailEvent::Closed: return QStringLiteral("Connection closed");
    case MailEvent::Cancel: return QStringLiteral("Operation has been canceled");
    // An error has no fixed text here; the result is an empty string.
    case MailEvent::Error: break;
    }
    return {};
}

void MailSessionLog::sent(const QByteArray &data)
{
    // One call may carry several lines. Each is checked on its own, and trimming also removes the
    // CR.
    for (QByteArray line : data.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QByteArray upper = line.toUpper();
        if (upper.startsWith("PASS ")) {
            line = "PASS ****";
        } else if (upper.startsWith("AUTH ")) {
            // The mechanism stays readable; what follows it may carry the password.
            const int blank = line.indexOf(' ', 5);
            // "AUTH PLAIN abc" has its second blank at 10 and is logged as "AUTH PLAIN ****".
            line = (blank < 0 ? line : line.left(blank)) + " ****";
            m_inAuth = true;
        } else if (m_inAuth) {
            line = "****";
        }
        m_lines << QString::fromUtf8(line);
    }
}

// Adds nothing to the log. Any other reply, such as "235" or "+OK", ends the masking.
void MailSessionLog::received(const QByteArray &line)
{
    // Only a challenge ("334" in SMTP, "+ " in POP3) is answered with secret lines.
    if (m_inAuth && !line.startsWith("334") && !line.startsWith("+ "))
        m_inAuth = false;
}

void MailSessionLog::write() const
{
    if (m_file.isEmpty())
        return;
    QFile f(m_file);
    // A log that cannot be opened is skipped silently. Otherwise each call replaces the file with
    // all lines so far.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(m_lines.join(QLatin1String("\r\n")).toUtf8());
    if (!m_lines.isEmpty())
        f.write("\r\n");
}

void SetTrustedCertificatesForTests(const QString &pemFile) { trustedFile() = pemFile; }

void PrepareCurlHandle(CURL *curl)
{
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // "*" matches every host, so proxies named in the environment are not used either.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to name the host that was asked for.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trustedFile().isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, QFile::encodeName(trustedFile()).constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(kMailTimeoutSeconds));
    // Ends a transfer that stays below one byte per second for the whole period; a long but moving
    // transfer is not cut off.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(kMailTimeoutSeconds));
}

// The caller owns the handle and must release it with curl_easy_cleanup.
CURL *NewCurlHandle()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL *curl = curl_easy_init();
    if (!curl)
        throw EMailError(QStringLiteral("The mail connection could not be set up."));
    return curl;
}

} // namespace orv::net
