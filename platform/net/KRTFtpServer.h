#pragma once
// The warehouse side of the command files: a small FTP server on Qt Network that keeps one
// queue of command tables per connected client, turns an uploaded command file into
// receive events and answers a download of a command file with the client's queued table
// (an empty table when nothing is queued). It adds the commands "UTIL" and "ADDUSER",
// answered by the application. The programs never create one; the tests run it on
// loopback. Every other file is served from the root folder, never from outside it.
//
// Also here: the one multi-read, exclusive-write lock that the server's queue changes take,
// a no-op on the thread that started the program.

#include "platform/net/KRTFTPCommands.h"

#include <QBuffer>
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace orv::net {

void BeginReadLock();
void EndReadLock();
void BeginWriteLock();
void EndWriteLock();

class TKRTFtpServer;

// A server's connection to one client.
class TKRTFtpServerClient : public QObject {
    Q_OBJECT
public:
    enum Kind { None, Store, Retrieve };

    QString userName;
    bool loggedIn = false;
    Kind currentKind = None;
    bool aborting = false;
    // The file name given with the current command, as sent.
    QString fileName;
    // The data of the current transfer.
    std::unique_ptr<QBuffer> dataStream;

private:
    friend class TKRTFtpServer;
    explicit TKRTFtpServerClient(QTcpSocket *control, QObject *parent);
    QTcpSocket *m_control;
    QTcpServer *m_passive = nullptr;
    QTcpSocket *m_data = nullptr;
    QHostAddress m_activeAddress;
    quint16 m_activePort = 0;
    QString m_pendingUser;
    QByteArray m_input;
    QString m_localPath; // a plain file of the current transfer
};

class TKRTFtpServer : public QObject {
    Q_OBJECT
public:
    explicit TKRTFtpServer(QObject *parent = nullptr);
    ~TKRTFtpServer() override;

    // The folder that plain files come from and go to.
    QString RootFolder;
    QString Banner = QStringLiteral("220 Warehouse FTP server ready.");
    // Checks a login; without it every login is refused.
    std::function<bool(const QString &user, const QString &password)> OnAuthenticate;

    TKRTSetupCommandServer &Commands() { return m_commands.item(); }
    int ClientListCount() const { return m_clientCount; }

    using CommandHandler = std::function<void(TKRTFtpServerClient *client, QString &keyword, QString &params, QString &answer)>;
    CommandHandler OnAddUser;
    CommandHandler OnUtilization;
    std::function<void(TKRTFtpServerClient *)> OnClientConnect, OnClientDisconnect, OnStorSessionConnected,
        OnStorSessionClosed, OnRetrSessionConnected;
    std::function<void(TKRTFtpServerClient *, QString &answer)> OnAnswerToClient;

    bool listen(const QHostAddress &address, quint16 port = 0);
    quint16 serverPort() const;

    // Copies the settings, the handlers and the command tree of `other`.
    void Assign(const TKRTFtpServer &other);

private:
    void newConnection();
    void readCommand(TKRTFtpServerClient *client);
    void execute(TKRTFtpServerClient *client, const QString &line);
    void answer(TKRTFtpServerClient *client, QString text);
    void startTransfer(TKRTFtpServerClient *client, TKRTFtpServerClient::Kind kind, const QString &name);
    void dataConnected(TKRTFtpServerClient *client, QTcpSocket *data);
    void finishTransfer(TKRTFtpServerClient *client, bool ok);
    void disconnected(TKRTFtpServerClient *client);
    QString localPath(const TKRTFtpServerClient *client, const QString &name, bool &inside) const;

    QTcpServer *m_listener;
    TKRTSetupCommands<TKRTSetupCommandServer> m_commands;
    int m_clientCount = 0;
    QHostAddress m_address;
};

} // namespace orv::net
