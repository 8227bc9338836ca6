#include "app/main/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

const QByteArray kRestoreRequest = "restore\n";

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &name, QObject *parent)
    : QObject(parent), m_serverName(name + QLatin1Char('-') + QString::number(::getuid()))
{
    m_lock = orv::FileLock::tryLock(QDir(QDir::tempPath()).filePath(m_serverName + QStringLiteral(".lck")),
                                    orv::FileLock::Mode::Exclusive);
    if (!m_lock)
        return;
    // A socket left behind by a copy that crashed would keep the server from listening.
    QLocalServer::removeServer(m_serverName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::readRequests);
    m_server->listen(m_serverName);
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_server)
        m_server->close();
}

bool SingleInstanceGuard::sendRestoreRequest() const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(2000))
        return false;
    if (socket.write(kRestoreRequest) != kRestoreRequest.size())
        return false;
    // A local socket may hand the bytes on at once; then there is nothing left to wait for.
    const bool sent = socket.bytesToWrite() == 0 || socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return sent;
}

void SingleInstanceGuard::readRequests()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine())
                if (socket->readLine() == kRestoreRequest)
                    emit restoreRequested();
        });
    }
}
