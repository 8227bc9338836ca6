/*
 * Runs FTP requests one at a time on a libcurl multi handle and returns when each is over,
 * processing Qt events while it waits. A public operation fills a Request, perform() guards and
 * finishes it, and runOnce() makes one attempt, with FtpCallbacks moving the data, replies and
 * progress. The control connection is kept between requests until resetHandle() replaces the
 * handles. The chosen folder is kept in m_currentDir and travels in each transfer's URL, so a
 * fresh connection reaches it again. Slots and hooks can run in the middle of a request, and
 * m_busy turns away a second one.
 */
#include "platform/net/FtpClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>

namespace orv::net {

namespace {

// libcurl is set up once for the process, before the first handle.
void initCurlOnce()
{
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// Transfers need one of these two final replies as well as success from libcurl; any other last
// status makes the operation return false.
bool finalOk(int status) { return status == 226 || status == 250; }

// 1 MiB, so a file of 200 MiB goes out in about 200 buffers.
constexpr long kUploadBufferSize = 1L << 20;

// The refusals of both passive forms, after which the session goes active.
bool passiveRefused(CURLcode code)
{
    // Other failures, such as a refused connection, do not lead to the active retry in perform().
    return code == CURLE_FTP_WEIRD_PASV_REPLY || code == CURLE_FTP_WEIRD_227_FORMAT;
}

} // namespace

// The state of one request, which may be run twice. The source, sink and buffer pointers are
// borrowed, so what they point to must outlive perform().
struct FtpClient::Request {
    QString url;
    // Only reported to the hook; what is really sent comes from the URL, the upload flag and the
    // quote list.
    QString command; // for onCommand
    QStringList quote;
    bool nobody = false;
    bool upload = false;
    // What an upload sends: bytes in memory, or a file read as it goes.
    const QByteArray *source = nullptr;
    // Takes precedence over source when set; sourcePos counts for the in-memory source alone.
    QIODevice *sourceDevice = nullptr;
    qint64 sourcePos = 0;
    QIODevice *sink = nullptr;
    QByteArray *buffer = nullptr;
    bool dataSeen = false;
    QStringList replies;
    QByteArray pendingHeader;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURLcode code = CURLE_OK;
};

struct FtpCallbacks {
    static void dataConnection(FtpClient *client, FtpClient::Request *r)
    {
        // Tells the hook once per attempt, at the first block moved; runOnce() clears the flag, so
        // a retry can tell it again.
        if (!r->dataSeen) {
            r->dataSeen = true;
            if (client->onDataConnection)
                client->onDataConnection();
        }
    }
    static size_t write(char *ptr, size_t size, size_t n, void *user)
    {
        auto *pair = static_cast<std::pair<FtpClient *, FtpClient::Request *> *>(user);
        FtpClient::Request *r = pair->second;
        dataConnection(pair->first, r);
        const size_t bytes = size * n;
        if (r->buffer) {
            r->buffer->append(ptr, qsizetype(bytes));
            return bytes;
        }
        if (r->sink && r->sink->write(ptr, qint64(bytes)) == qint64(bytes))
            return bytes;
        return 0; // a short write ends the transfer as failed
    }
    static size_t read(char *ptr, size_t size, size_t n, void *user)
    {
        auto *pair = static_cast<std::pair<FtpClient *, FtpClient::Request *> *>(user);
        FtpClient::Request *r = pair->second;
        dataConnection(pair->first, r);
        if (r->sourceDevice) {
            const qint64 got = r->sourceDevice->read(ptr, qint64(size * n));
            // Zero tells libcurl that the upload is complete, so a read error must be passed on as
            // an abort instead.
            return got < 0 ? size_t(CURL_READFUNC_ABORT) : size_t(got);
        }
        const qint64 left = r->source->size() - r->sourcePos;
        const qint64 take = std::min<qint64>(left, qint64(size * n));
        if (take > 0) {
            std::memcpy(ptr, r->source->constData() + r->sourcePos, size_t(take));
            r->sourcePos += take;
        }
        return size_t(take);
    }
    static size_t header(char *ptr, size_t size, size_t n, void *user)
    {
        auto *r = static_cast<FtpClient::Request *>(user);
        const size_t bytes = size * n;
        // A reply line may arrive in pieces, so bytes are collected until a line feed completes
        // it; trimming then removes the carriage return.
        r->pendingHeader.append(ptr, qsizetype(bytes));
        qsizetype at;
        while ((at = r->pendingHeader.indexOf('\n')) >= 0) {
            r->replies << QString::fromLatin1(r->pendingHeader.left(at)).trimmed();
            r->pendingHeader.remove(0, at + 1);
        }
        return bytes;
    }
    static int progress(void *user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
    {
        auto *client = static_cast<FtpClient *>(user);
        emit client->progress(qint64(dlnow > 0 ? dlnow : ulnow));
        // Read after the signal, so a cancellation made by a directly connected slot takes effect
        // in this same call. A nonzero result makes libcurl end the transfer with
        // CURLE_ABORTED_BY_CALLBACK.
        return client->m_cancelled ? 1 : 0;
    }
};

FtpClient::FtpClient(QObject *parent) : QObject(parent)
{
    initCurlOnce();
    resetHandle();
}

FtpClient::~FtpClient()
{
    if (m_easy)
        curl_easy_cleanup(static_cast<CURL *>(m_easy));
    if (m_multi)
        curl_multi_cleanup(static_cast<CURLM *>(m_multi));
}

// Leaves m_currentDir alone, so callers that want a new session from the login folder must clear
// it themselves.
void FtpClient::resetHandle()
{
    // A new multi handle drops the cached control connection (libcurl says QUIT on it).
    if (m_easy)
        curl_easy_cleanup(static_cast<CURL *>(m_easy));
    if (m_multi)
        curl_multi_cleanup(static_cast<CURLM *>(m_multi));
    m_easy = curl_easy_init();
    m_multi = curl_multi_init();
    m_connected = false;
}

QString FtpClient::urlFor(const QString &remoteName) const
{
    QString url = QStringLiteral("ftp://%1:%2/").arg(hostName.contains(QLatin1Char(':')) ? QLatin1Char('[') + hostName + QLatin1Char(']') : hostName).arg(port);
    // The folder travels as one piece, so that the server sees it as it is written (one
    // CWD of "C:\VIRTUAL\CLL\" rather than a walk through its parts).
    if (!m_currentDir.isEmpty())
        url += QString::fromLatin1(QUrl::toPercentEncoding(m_currentDir)) + QLatin1Char('/');
    // Slashes are encoded too: folder "/pub/in" and name "a b.txt" end the URL with
    // "%2Fpub%2Fin/a%20b.txt". An empty name leaves the URL of the folder itself.
    url += QString::fromLatin1(QUrl::toPercentEncoding(remoteName));
    return url;
}

bool FtpClient::runOnce(Request &r)
{
    CURL *easy = static_cast<CURL *>(m_easy);
    CURLM *multi = static_cast<CURLM *>(m_multi);
    // Clears the options of the previous request but keeps the live connection. Every option
    // needed must therefore be set again below.
    curl_easy_reset(easy);
    r.replies.clear();
    r.pendingHeader.clear();
    // From here the request is taken back to its start, since a first attempt may have used up
    // part of the source or written part of the result.
    r.sourcePos = 0;
    if (r.sourceDevice && !r.sourceDevice->seek(0)) {
        m_status = 0;
        m_errorText = QStringLiteral("Cannot read the file to send");
        return false;
    }
    r.dataSeen = false;
    r.errorBuffer[0] = 0;
    if (r.buffer)
        r.buffer->clear();
    if (r.sink) {
        r.sink->seek(0);
        if (auto *file = qobject_cast<QFile *>(r.sink))
            file->resize(0);
    }

    const QByteArray url = r.url.toUtf8();
    const QByteArray user = userName.toUtf8();
    const QByteArray pass = password.toUtf8();
    std::pair<FtpClient *, Request *> pair(this, &r);
    curl_slist *quote = nullptr;
    for (const QString &q : r.quote)
        quote = curl_slist_append(quote, q.toUtf8().constData());

    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, pass.constData());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r.errorBuffer);
    // Works with the encoding in urlFor(): the folder is one path element and goes out in one CWD.
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(easy, CURLOPT_FTP_USE_EPSV, 1L);
    // "-" asks for active mode on the default local address, while null keeps the passive forms,
    // EPSV first and then PASV.
    curl_easy_setopt(easy, CURLOPT_FTPPORT, m_active ? "-" : nullptr);
    // With requireTls a server that declines TLS fails the request; without it the session goes on
    // unencrypted.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, long(requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(easy, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
    // Limits the whole request, not just idle time: at 60, a download still running after a minute
    // is cut off. Zero or less sets no limit here, while for connecting it selects libcurl's own
    // default.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, long(std::max(0, timeoutSeconds)));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, long(timeoutSeconds > 0 ? timeoutSeconds : 0));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &FtpCallbacks::header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &r);
    // Without this libcurl would not call the progress function at all.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &FtpCallbacks::progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    if (quote)
        curl_easy_setopt(easy, CURLOPT_QUOTE, quote);
    if (r.nobody)
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    if (r.upload) {
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &FtpCallbacks::read);
        curl_easy_setopt(easy, CURLOPT_READDATA, &pair);
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE,
                         curl_off_t(r.sourceDevice ? r.sourceDevice->size() : r.source->size()));
        // Each turn of the loop below sends one buffer: a large one keeps the turns (and
        // the event processing between them) few for a transfer file of hundreds of MB.
        curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferSize);
    } else if (!r.nobody) {
        // Straight to RETR: a virtual file has no size to ask for, and a server may
        // refuse SIZE for it.
        curl_easy_setopt(easy, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &FtpCallbacks::write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &pair);
    }

    r.code = CURLE_OK;
    bool finished = false;
    curl_multi_add_handle(multi, easy);
    // Each turn lets libcurl do what it can without blocking, looks for the result, then waits up
    // to 20 ms for socket activity and handles pending Qt events. Those events may call back into
    // this object, which is why m_busy must be set before this point.
    while (!finished) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg *msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                r.code = msg->data.result;
                finished = true;
            }
        }
        if (finished)
            break;
        // Checked after the result, so a transfer that has already completed keeps its own
        // outcome.
        if (m_cancelled) {
            r.code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 20, nullptr);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // libcurl does not copy the quote list, so the handle leaves the transfer before the list is
    // freed.
    curl_multi_remove_handle(multi, easy);
    if (quote)
        curl_slist_free_all(quote);

    long status = 0;
    // Gives the last reply code received, or 0 when the server sent none.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    m_status = int(status);
    m_lastReply = r.replies.join(QLatin1Char('\n'));
    if (r.code != CURLE_OK) {
        m_errorText = r.errorBuffer[0] ? QString::fromLocal8Bit(r.errorBuffer)
                                       : QString::fromLatin1(curl_easy_strerror(r.code));
        if (m_cancelled)
            m_errorText = QStringLiteral("Operation cancelled");
    } else {
        m_errorText.clear();
    }
    return r.code == CURLE_OK;
}

// Reports the command once, even when the request runs twice. A call made while another request
// runs fails at once, without requestDone and without touching the running one's status.
bool FtpClient::perform(Request &r)
{
    if (m_busy) {
        m_errorText = QStringLiteral("Another request is running");
        return false;
    }
    m_busy = true;
    m_cancelled = false;
    if (onCommand && !r.command.isEmpty())
        onCommand(r.command);
    bool ok = runOnce(r);
    if (!ok && !m_active && passiveRefused(r.code) && !m_cancelled) {
        // The server offers neither passive form: data connections go the active way for
        // the rest of the session.
        m_active = true;
        ok = runOnce(r);
    }
    // A refused command or a missing file leaves the session usable, so the connection is kept for
    // such errors. Those listed below replace the handles, which also clears m_connected.
    if (ok) {
        m_connected = true;
    } else if (r.code == CURLE_ABORTED_BY_CALLBACK || r.code == CURLE_OPERATION_TIMEDOUT
               || r.code == CURLE_COULDNT_CONNECT || r.code == CURLE_LOGIN_DENIED
               || r.code == CURLE_COULDNT_RESOLVE_HOST || r.code == CURLE_FTP_ACCEPT_TIMEOUT
               || r.code == CURLE_SEND_ERROR || r.code == CURLE_RECV_ERROR
               || r.code == CURLE_WEIRD_SERVER_REPLY || r.code == CURLE_USE_SSL_FAILED
               || r.code == CURLE_GOT_NOTHING || r.code == CURLE_PARTIAL_FILE) {
        // The control connection is in an unknown state: start the next request afresh.
        const bool active = m_active;
        resetHandle();
        m_active = active;
    }
    m_busy = false;
    // The flag means failure and reflects libcurl's result alone; the transfer methods check
    // finalOk() afterwards.
    emit requestDone(!ok);
    return ok;
}

bool FtpClient::connectAndLogin()
{
    // Resetting now would free the handles that the running request is still using.
    if (m_busy)
        return false;
    resetHandle();
    m_active = false;
    m_currentDir.clear();
    Request r;
    r.url = urlFor(QString());
    r.nobody = true;
    return perform(r);
}

void FtpClient::quit()
{
    // A running request still uses the handles, so they are not replaced here; if it ends as
    // aborted, perform() replaces them.
    if (m_busy)
        cancel();
    else
        resetHandle();
    m_currentDir.clear();
}

bool FtpClient::runCommand(const QString &command, QStringList *replies)
{
    // A command of its own, sent from the session's starting folder.
    Request r;
    const QString keep = m_currentDir;
    // Emptied just while the URL is built, so that it names no folder.
    m_currentDir.clear();
    r.url = urlFor(QString());
    m_currentDir = keep;
    r.nobody = true;
    r.quote << command;
    r.command = command;
    const bool ok = perform(r);
    if (replies)
        *replies = r.replies;
    return ok;
}

bool FtpClient::checkAlive()
{
    // m_connected means that a request has succeeded since the last reset, so no login is
    // attempted just to answer this.
    if (!m_connected)
        return false;
    if (!runCommand(QStringLiteral("NOOP"))) {
        m_connected = false;
        return false;
    }
    return true;
}

QString FtpClient::printWorkingDirectory()
{
    QStringList replies;
    if (!runCommand(QStringLiteral("PWD"), &replies))
        return QString();
    // Searches from the end because libcurl sends a PWD of its own at login, so an earlier 257 may
    // be in the list.
    for (qsizetype i = replies.size() - 1; i >= 0; --i)
        if (replies.at(i).startsWith(QLatin1String("257")))
            return replies.at(i);
    return QString();
}

bool FtpClient::changeDirectory(const QString &folder)
{
    Request r;
    // Cleared first, so after a refusal later names are relative to the login folder, not to the
    // previous one.
    m_currentDir.clear();
    r.url = urlFor(QString());
    r.nobody = true;
    // The CWD here tests whether the server accepts the folder; later transfers get there through
    // their URLs. An empty name sends nothing and selects the login folder.
    if (!folder.isEmpty())
        r.quote << QStringLiteral("CWD ") + folder;
    r.command = QStringLiteral("CWD ") + folder;
    if (!perform(r))
        return false;
    m_currentDir = folder;
    return true;
}

bool FtpClient::retrieveToFile(const QString &remoteName, const QString &localPath)
{
    QFile file(localPath);
    // Opening empties an existing file before the request starts, so after a failure it holds at
    // most what was received.
    if (!file.open(QIODevice::WriteOnly)) {
        m_status = 0;
        m_errorText = QStringLiteral("Cannot write %1").arg(localPath);
        return false;
    }
    Request r;
    r.url = urlFor(remoteName);
    r.sink = &file;
    r.command = QStringLiteral("RETR ") + remoteName;
    const bool ok = perform(r) && finalOk(m_status);
    file.close();
    return ok;
}

bool FtpClient::retrieveToBuffer(const QString &remoteName, QByteArray &data)
{
    Request r;
    r.url = urlFor(remoteName);
    // runOnce() empties the caller's array first; after a failure it may hold part of the file.
    r.buffer = &data;
    r.command = QStringLiteral("RETR ") + remoteName;
    return perform(r) && finalOk(m_status);
}

bool FtpClient::storeFromFile(const QString &localPath, const QString &remoteName)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_status = 0;
        m_errorText = QStringLiteral("Cannot read %1").arg(localPath);
        return false;
    }
    // Read as it is sent: a transfer file of hundreds of MB is never held in memory.
    Request r;
    r.sourceDevice = &file;
    return store(r, remoteName);
}

bool FtpClient::storeFromBuffer(const QByteArray &data, const QString &remoteName)
{
    Request r;
    // Not copied: the array must stay unchanged while events are processed during the upload.
    r.source = &data;
    return store(r, remoteName);
}

bool FtpClient::store(Request &r, const QString &remoteName)
{
    r.url = urlFor(remoteName);
    r.upload = true;
    r.command = QStringLiteral("STOR ") + remoteName;
    return perform(r) && finalOk(m_status);
}

QString QuotedFolder(const QString &pwdReply)
{
    // Takes the text between the first two quotes: 257 "/pub/in" is current gives /pub/in. With
    // fewer than two quotes the result is a null string.
    const qsizetype first = pwdReply.indexOf(QLatin1Char('"'));
    if (first < 0)
        return QString();
    const qsizetype second = pwdReply.indexOf(QLatin1Char('"'), first + 1);
    if (second < 0)
        return QString();
    return pwdReply.mid(first + 1, second - first - 1);
}

} // namespace orv::net
