#include "platform/net/Pop3Client.h"
#include "platform/net/MailMessage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <curl/curl.h>

#include <poll.h>

namespace orv::net {

struct Pop3Client::Connection {
    CURL *curl = nullptr;
    ~Connection()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

Pop3Client::Pop3Client(Pop3Account account) : m_account(std::move(account)) {}

Pop3Client::~Pop3Client() { Disconnect(); }

bool Pop3Client::Connected() const { return m_conn != nullptr; }

void Pop3Client::event(MailEvent e, const QString &text)
{
    if (callbacks.event)
        callbacks.event(e, e == MailEvent::Error ? text : MailEventText(e));
}

void Pop3Client::windDown()
{
    m_windingDown = true;
    try {
        // A multi-line reply follows its status line only when the status is "+OK"; the
        // rest must be read before QUIT, or the server, still sending, never takes the
        // QUIT and the marked messages stay.
        if (m_expect == Expect::StatusAndLines)
            m_expect = readLine().startsWith("+OK") ? Expect::Lines : Expect::Nothing;
        if (m_expect == Expect::Status) {
            readLine();
        } else if (m_expect == Expect::Lines) {
            while (readLine() != ".") {
            }
        }
        m_expect = Expect::Nothing;
        event(MailEvent::Closing);
        // The server replies once it has deleted what was marked: closing earlier could
        // come before the deletions, or, with data of the server unread, cut them off.
        sendLine("QUIT");
        readLine();
    } catch (const EMailError &) {
        // the connection is gone: nothing more to end
    }
    m_expect = Expect::Nothing;
    m_windingDown = false;
}

void Pop3Client::fail(const QString &text)
{
    const bool canceled = m_cancel && !m_windingDown;
    if (m_windingDown)
        throw EMailError(text); // ends the wind-down
    if (canceled && m_conn)
        windDown();
    event(canceled ? MailEvent::Cancel : MailEvent::Error, text);
    // After an error no QUIT: nothing marked for deletion is deleted.
    m_conn.reset();
    m_expect = Expect::Nothing;
    if (m_log)
        m_log->write();
    m_log.reset();
    throw EMailError(canceled ? MailEventText(MailEvent::Cancel) : text);
}

void Pop3Client::letEventsRun(bool reading)
{
    if (m_windingDown)
        return;
    QCoreApplication::processEvents();
    // A line is sent whole, or the server would wait for its end instead of answering:
    // the cancel is taken when a reply is read, and once QUIT is said there is nothing
    // left to cancel.
    if (reading && m_cancel && m_expect != Expect::Quit)
        fail(MailEventText(MailEvent::Cancel));
}

void Pop3Client::waitSocket(bool forWrite)
{
    curl_socket_t socket = CURL_SOCKET_BAD;
    curl_easy_getinfo(m_conn->curl, CURLINFO_ACTIVESOCKET, &socket);
    if (socket == CURL_SOCKET_BAD)
        fail(QStringLiteral("Connection closed by the server."));
    const QDeadlineTimer deadline(kMailTimeoutSeconds * 1000);
    for (;;) {
        letEventsRun(!forWrite);
        pollfd p{socket, short(forWrite ? POLLOUT : POLLIN), 0};
        const int r = ::poll(&p, 1, 100);
        if (r > 0)
            return;
        if (deadline.hasExpired())
            fail(QStringLiteral("Timeout waiting for the server %1.").arg(m_account.host));
    }
}

void Pop3Client::sendLine(const QByteArray &line)
{
    m_log->sent(line);
    const QByteArray data = line + "\r\n";
    qsizetype done = 0;
    while (done < data.size()) {
        size_t n = 0;
        const CURLcode rc = curl_easy_send(m_conn->curl, data.constData() + done, size_t(data.size() - done), &n);
        if (rc == CURLE_AGAIN) {
            waitSocket(true);
            continue;
        }
        if (rc != CURLE_OK)
            fail(QString::fromUtf8(curl_easy_strerror(rc)));
        done += qsizetype(n);
    }
}

QByteArray Pop3Client::readLine()
{
    for (;;) {
        const qsizetype eol = m_buffer.indexOf('\n');
        if (eol >= 0) {
            QByteArray line = m_buffer.left(eol);
            m_buffer.remove(0, eol + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            return line;
        }
        // Not only at a wait: a server that answers before the client reads would
        // otherwise never let a Cancel button be pressed.
        letEventsRun(true);
        char chunk[65536];
        size_t n = 0;
        const CURLcode rc = curl_easy_recv(m_conn->curl, chunk, sizeof chunk, &n);
        if (rc == CURLE_AGAIN) {
            waitSocket(false);
            continue;
        }
        if (rc != CURLE_OK)
            fail(QString::fromUtf8(curl_easy_strerror(rc)));
        if (n == 0)
            fail(QStringLiteral("Connection closed by the server."));
        m_buffer.append(chunk, qsizetype(n));
    }
}

// Sends a command and reads its status line; a "-ERR" reply fails with the server's text.
// With `lines` the lines of a "+OK" reply are expected next.
QByteArray Pop3Client::command(const QByteArray &line, bool lines)
{
    m_expect = lines ? Expect::StatusAndLines : Expect::Status;
    sendLine(line);
    const QByteArray reply = readLine();
    m_log->received(reply);
    const bool ok = reply.startsWith("+OK");
    m_expect = lines && ok ? Expect::Lines : Expect::Nothing;
    if (!ok)
        fail(QString::fromUtf8(reply.startsWith("-ERR") ? reply.mid(4).trimmed() : reply));
    return reply;
}

void Pop3Client::Connect()
{
    Disconnect();
    m_cancel = false;
    m_count = 0;
    m_buffer.clear();
    m_log = std::make_unique<MailSessionLog>(m_account.logFile);
    if (m_account.user.isEmpty())
        fail(QStringLiteral("UserName property is required"));
    if (m_account.password.isEmpty())
        fail(QStringLiteral("Password property is required"));
    event(MailEvent::Open);

    m_conn = std::make_unique<Connection>();
    m_conn->curl = NewCurlHandle();
    CURL *curl = m_conn->curl;
    PrepareCurlHandle(curl);
    // The connect-only mode of libcurl's HTTP(S) gives the bare TCP or TLS stream, on
    // which the POP3 dialogue runs.
    const QByteArray url = QStringLiteral("%1://%2:%3/")
                               .arg(m_account.tls ? QStringLiteral("https") : QStringLiteral("http"),
                                    m_account.host.trimmed())
                               .arg(m_account.port)
                               .toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (rc != CURLE_OK)
        fail(QString::fromUtf8(*errorText ? errorText : curl_easy_strerror(rc)));

    m_expect = Expect::Status;
    const QByteArray greeting = readLine();
    m_expect = Expect::Nothing;
    if (!greeting.startsWith("+OK"))
        fail(QString::fromUtf8(greeting));
    command("USER " + m_account.user.toUtf8());
    command("PASS " + m_account.password.toUtf8());
    const QList<QByteArray> stat = command("STAT").split(' ');
    bool ok = false;
    m_count = stat.size() > 1 ? stat[1].toInt(&ok) : 0;
    if (!ok)
        fail(QStringLiteral("The server's message count cannot be read."));
}

QByteArray Pop3Client::Retrieve(int number)
{
    if (!m_conn)
        throw EMailError(QStringLiteral("Not connected."));
    // A cancel that came between the calls ends the session before the next message.
    if (m_cancel)
        fail(MailEventText(MailEvent::Cancel));
    const QList<QByteArray> list = command("LIST " + QByteArray::number(number)).split(' ');
    const qint64 size = list.size() > 2 ? list[2].toLongLong() : 0;
    event(MailEvent::Retrieving);
    command("RETR " + QByteArray::number(number), true);
    QByteArray message;
    if (size > 0)
        message.reserve(qsizetype(size));
    int lastPercent = -1;
    for (;;) {
        QByteArray line = readLine();
        if (line == ".") {
            m_expect = Expect::Nothing;
            break;
        }
        if (line.startsWith('.'))
            line.remove(0, 1);
        message += line;
        message += "\r\n";
        if (size > 0 && callbacks.progress) {
            const int percent = int(std::min<qint64>(100, message.size() * 100 / size));
            if (percent != lastPercent)
                callbacks.progress(lastPercent = percent);
        }
    }
    event(MailEvent::Retrieved);
    return message;
}

void Pop3Client::Delete(int number)
{
    if (!m_conn)
        throw EMailError(QStringLiteral("Not connected."));
    m_expect = Expect::Status;
    sendLine("DELE " + QByteArray::number(number));
    m_log->received(readLine());
    m_expect = Expect::Nothing;
}

void Pop3Client::Disconnect()
{
    if (!m_conn || m_expect != Expect::Nothing)
        return; // a command under way ends the session itself (see Cancel)
    event(MailEvent::Closing);
    try {
        m_expect = Expect::Quit;
        sendLine("QUIT");
        readLine();
        m_expect = Expect::Nothing;
    } catch (const EMailError &) {
        // fail() has closed the connection and written the log
        event(MailEvent::Closed);
        return;
    }
    m_conn.reset();
    if (m_log)
        m_log->write();
    m_log.reset();
    event(MailEvent::Closed);
}

} // namespace orv::net
