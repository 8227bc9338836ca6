/*
 * Sends one message by letting libcurl run the whole SMTP dialogue inside a single blocking
 * curl_easy_perform. Send checks the message and the account, sets up the handle, and then leaves
 * control to three callbacks: one feeds the message bytes, one copies the dialogue into the
 * session log, and one reports progress and runs the window's events. The callbacks work on the
 * Upload and Session objects on Send's stack, so both must stay valid while the transfer runs. A
 * cancel travels back through the progress callback's return value, and Send turns libcurl's
 * result code into the closing events or an EMailError.
 */
#include "platform/net/SmtpClient.h"
#include "platform/net/MailMessage.h"

#include <QCoreApplication>

#include <curl/curl.h>

#include <cctype>
#include <cstring>

namespace orv::net {

namespace {

struct Upload {
    QByteArray data;
    qint64 offset = 0;
};

// Hands out the next piece, never more than the buffer holds: 100000 bytes read through a
// 65536-byte buffer go as 65536, then 34464, and a further call returns 0, which libcurl takes as
// the end. The bytes go out unchanged because libcurl itself doubles leading dots and adds the
// closing dot line.
size_t readBody(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const qint64 n = std::min<qint64>(qint64(size * count), u->data.size() - u->offset);
    std::memcpy(buffer, u->data.constData() + u->offset, size_t(n));
    u->offset += n;
    return size_t(n);
}

struct Session {
    MailSessionLog *log = nullptr;
    QByteArray lastReply; // the server's last reply line, for errors
    // Points at the client's own flag; a copied value would never show a Cancel pressed during the
    // transfer.
    const bool *cancel = nullptr;
    const MailCallbacks *callbacks = nullptr;
    // Starts below any real percentage so that 0 is reported too.
    int lastPercent = -1;
};

int debugLine(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *s = static_cast<Session *>(user);
    const QByteArray text(data, qsizetype(size));
    if (type == CURLINFO_HEADER_OUT) {
        s->log->sent(text);
    } else if (type == CURLINFO_HEADER_IN) {
        // One chunk may hold several lines: "250-SIZE\r\n250 HELP\r\n" logs two, skips the empty
        // tail and leaves "250 HELP" as the last reply.
        for (const QByteArray &line : text.split('\n'))
            if (!line.trimmed().isEmpty()) {
                s->log->received(line.trimmed());
                s->lastReply = line.trimmed();
            }
    }
    return 0;
}

int progress(void *user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
{
    auto *s = static_cast<Session *>(user);
    if (ultotal > 0 && s->callbacks->progress) {
        const int percent = int(ulnow * 100 / ultotal);
        if (percent != s->lastPercent) {
            s->lastPercent = percent;
            s->callbacks->progress(percent);
        }
    }
    // Events run before the flag is read, so a Cancel handled here already stops this call; the
    // non-zero return makes curl_easy_perform end with CURLE_ABORTED_BY_CALLBACK.
    QCoreApplication::processEvents();
    return *s->cancel ? 1 : 0;
}

// The server's reply text without its code, when the failure came from a reply.
QString replyText(const QByteArray &reply)
{
    // "550 No such user" becomes "No such user"; a bare "550" is too short to cut and stays whole.
    QByteArray text = reply;
    if (text.size() > 4 && std::isdigit(uchar(text[0])))
        text = text.mid(4);
    return QString::fromUtf8(text).trimmed();
}

} // namespace

void SmtpClient::event(MailEvent e, const QString &text)
{
    if (callbacks.event)
        callbacks.event(e, e == MailEvent::Error ? text : MailEventText(e));
}

void SmtpClient::Send(const MailMessage &message)
{
    m_cancel = false;
    m_busy = true;
    // Clears the busy flag on every way out of Send, exceptions included.
    struct Idle {
        bool &busy;
        ~Idle() { busy = false; }
    } idle{m_busy};
    MailSessionLog log(m_account.logFile);
    // Always throws, so the code after a failed check can rely on that check having held.
    const auto fail = [&](const QString &text) {
        event(MailEvent::Error, text);
        log.write();
        throw EMailError(text);
    };

    event(MailEvent::Open);
    if (message.FromAddress.trimmed().isEmpty())
        fail(QStringLiteral("The address of sender is required"));
    if (message.To.isEmpty() && message.CC.isEmpty() && message.BCC.isEmpty())
        fail(QStringLiteral("At least one Recipient, CC or BCC must be entered"));
    if (m_account.host.trimmed().isEmpty())
        fail(QStringLiteral("The outgoing mail server is not set up."));

    event(MailEvent::Prepare);
    Upload upload{message.ToBytes()};

    CURL *curl = NewCurlHandle();
    struct Cleanup {
        CURL *c;
        ~Cleanup() { curl_easy_cleanup(c); }
    } cleanup{curl};
    PrepareCurlHandle(curl);
    Session session{&log, {}, &m_cancel, &callbacks};

    const QByteArray url = QStringLiteral("smtp://%1:%2").arg(m_account.host.trimmed()).arg(m_account.port).toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // The session ends within the transfer, so that its QUIT is sent (and logged) by it.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    // Without sign-in the exchange is the plain one unless the server offers STARTTLS;
    // a password goes only over TLS.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(m_account.signIn ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    QByteArray user, password;
    if (m_account.signIn) {
        user = m_account.user.toUtf8();
        password = m_account.password.toUtf8();
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    const QByteArray from = "<" + message.FromAddress.trimmed().toUtf8() + ">";
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_slist *recipients = nullptr;
    for (const QStringList *list : {&message.To, &message.CC, &message.BCC})
        for (const QString &a : *list)
            recipients = curl_slist_append(recipients, ("<" + a.trimmed().toUtf8() + ">").constData());
    struct FreeList {
        curl_slist *l;
        ~FreeList() { curl_slist_free_all(l); }
    } freeList{recipients};
    // libcurl keeps only the pointer to this list, unlike the string options, which it copies; the
    // list must live until the transfer ends.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugLine);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &session);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &session);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    event(MailEvent::Sending);
    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_ABORTED_BY_CALLBACK) {
        event(MailEvent::Cancel);
        log.write();
        throw EMailError(MailEventText(MailEvent::Cancel));
    }
    if (rc == CURLE_USE_SSL_FAILED && m_account.signIn)
        fail(QStringLiteral("The server %1 offers no secure connection (STARTTLS), so the password was not sent.")
                 .arg(m_account.host.trimmed()));
    if (rc != CURLE_OK) {
        // Stays 0 when no reply arrived, as with a failed connection, and then libcurl's text
        // stands alone.
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        // A refused command carries the server's own words; the rest libcurl's text.
        const QString reply = code >= 400 ? replyText(session.lastReply) : QString();
        const QString why = QString::fromUtf8(*errorText ? errorText : curl_easy_strerror(rc));
        fail(reply.isEmpty() ? why : QStringLiteral("%1 (%2)").arg(reply, why));
    }
    // The transfer has already said QUIT by now, so these three events follow one another at once.
    event(MailEvent::Sent);
    event(MailEvent::Closing);
    event(MailEvent::Closed);
    log.write();
}

} // namespace orv::net
