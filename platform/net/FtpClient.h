#pragma once
// An FTP client session over libcurl: one control connection, logged in with a host, a
// port, a user and a password, kept open between requests. Each request runs libcurl's
// multi interface on the calling (main) thread while window messages are processed, so a
// window stays responsive and its Cancel button works; no thread of our own is started.
//
// Data connections are passive (EPSV, then PASV); when the server refuses both, the
// session falls back to active mode (PORT) for the rest of its life. Where the server
// offers explicit TLS ("AUTH TLS") the session uses it; `requireTls` refuses a server
// that does not. Passwords are held in memory only and libcurl's verbose output stays off.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace orv::net {

class FtpClient : public QObject {
    Q_OBJECT
public:
    explicit FtpClient(QObject *parent = nullptr);
    ~FtpClient() override;

    // Connection settings; a change takes effect at the next connect.
    QString hostName;
    int port = 21;
    QString userName;
    QString password;
    bool requireTls = false;
    // Seconds a request may take in all; 0 means no limit.
    int timeoutSeconds = 120;

    // Opens the control connection and logs in; true when the session is up.
    bool connectAndLogin();
    // Closes the session (QUIT when it is up).
    void quit();
    // Whether the session is logged in (as far as the last request showed).
    bool connected() const { return m_connected; }
    // Sends NOOP; false (and the session marked down) when the server does not answer 2xx.
    bool checkAlive();

    // PWD: the reply line; empty on failure.
    QString printWorkingDirectory();
    // CWD to `folder` exactly as given (the server's own notation, "C:\VIRTUAL\CLL\" or a
    // path); an empty folder stands for the folder the session started in.
    bool changeDirectory(const QString &folder);
    // The folder of the last successful change; empty for the starting folder.
    const QString &currentDirectory() const { return m_currentDir; }

    // Binary transfers of `remoteName` in the current folder. A transfer counts as done
    // only with the final reply 226 or 250.
    bool retrieveToFile(const QString &remoteName, const QString &localPath);
    bool retrieveToBuffer(const QString &remoteName, QByteArray &data);
    bool storeFromFile(const QString &localPath, const QString &remoteName);
    bool storeFromBuffer(const QByteArray &data, const QString &remoteName);

    // Asks the running request to stop; it then ends as failed.
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

    // The last request: the server's final reply code (0 when none came), its reply lines,
    // and an error text when it failed.
    int statusCode() const { return m_status; }
    const QString &lastReply() const { return m_lastReply; }
    const QString &errorText() const { return m_errorText; }
    // Whether data connections now go the active way.
    bool activeMode() const { return m_active; }

    // Called with the command of each request before it is sent ("RETR name", "STOR name",
    // "CWD folder", "PWD", "NOOP").
    std::function<void(const QString &line)> onCommand;
    // Called once per transfer when its data connection carries its first bytes (for a
    // retrieval of an empty file: when the transfer ends).
    std::function<void()> onDataConnection;

protected:
    // Marks the last request as failed with `text` (a failure found after the transfer).
    void setFailure(const QString &text) { m_errorText = text; }

signals:
    // Bytes moved so far by the running transfer.
    void progress(qint64 bytes);
    // A request ended; `error` is false when it succeeded.
    void requestDone(bool error);

private:
    struct Request;
    bool perform(Request &request);
    bool runOnce(Request &request);
    bool store(Request &request, const QString &remoteName);
    bool runCommand(const QString &command, QStringList *replies = nullptr);
    void resetHandle();
    QString urlFor(const QString &remoteName) const;

    void *m_easy = nullptr;  // CURL *
    void *m_multi = nullptr; // CURLM *
    bool m_connected = false;
    bool m_active = false;
    bool m_cancelled = false;
    bool m_busy = false;
    int m_status = 0;
    QString m_lastReply;
    QString m_errorText;
    QString m_currentDir;

    friend struct FtpCallbacks;
};

// The text between the first two double quotes of a PWD reply; empty when it has none.
QString QuotedFolder(const QString &pwdReply);

} // namespace orv::net
