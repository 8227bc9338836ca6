#include "app/main/SingleInstance.h"

#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>

namespace {

const QByteArray kRestoreRequest = "restore\n";

// The display the program shows its windows on: a copy on another display (another
// session of the same user) is a first copy there.
QString displayKey()
{
    QString key = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!wayland.isEmpty())
        key += QLatin1Char('+') + wayland;
    return QString::fromLatin1(QUrl::toPercentEncoding(key));
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &name, QObject *parent) : QObject(parent)
{
    // The lock and the socket live in the user's own temporary folder: in the shared one
    // another user could make them first and so stop the program at every start.
    QString folder;
    try {
        folder = GetTempDir();
    } catch (const orv::EFileError &) {
        // No folder of the user's own (the start-up has said why): the copy runs unguarded.
        m_unguarded = true;
        return;
    }
    m_serverName = QDir(folder).filePath(name + QLatin1Char('-') + displayKey());
    m_lock = orv::FileLock::tryLock(m_serverName + QStringLiteral(".lck"), orv::FileLock::Mode::Exclusive);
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
    if (m_serverName.isEmpty())
        return false;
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
