#pragma once
// The warehouse's FTP client: an FTP session that moves a configured command file
// (KRTFTPCommands.h) through memory. Storing a command file sends the table queued for
// it; retrieving one loads the server's table and fires the receive events before the
// retrieval returns. Every other file is transferred as a plain binary file.

#include "platform/net/FtpClient.h"
#include "platform/net/KRTFTPCommands.h"

#include <QObject>
#include <QString>

#include <functional>

namespace orv::net {

class TKRTFtpClient : public FtpClient {
    Q_OBJECT
public:
    explicit TKRTFtpClient(QObject *parent = nullptr);
    ~TKRTFtpClient() override;

    // The client's setup command: the command files, their commands and the queue.
    TKRTSetupCommandClient &Commands() { return m_commands.item(); }
    // The application's handler of each command line the client sends.
    std::function<void(const QString &line)> OnCommand;
    // The final reply code of the last request.
    int RequestResult() const { return statusCode(); }

    // The file of the next transfer: its name on the server (in the current folder) and
    // the local file it comes from or goes to.
    QString HostFileName;
    QString LocalFileName;

    // Retrieves HostFileName into LocalFileName; a command file is loaded and dispatched
    // instead. True only with the final reply 226 or 250 (and, for a command file, a
    // table that loaded).
    bool GetFile();
    // Stores LocalFileName as HostFileName; for a command file, the table queued for it
    // (false at once, with no traffic, when none is queued). A queued table is dropped
    // once its data connection has opened, whatever the outcome.
    bool PutFile();

    // Copies the connection settings and the command tree of `other`.
    void Assign(const TKRTFtpClient &other);

private:
    TKRTSetupCommands<TKRTSetupCommandClient> m_commands;
};

} // namespace orv::net
