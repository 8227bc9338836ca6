/*
 * Cuts a TCP byte stream into text lines and passes them on as signals. Arriving bytes go from the
 * socket through the framer, which keeps an unfinished line until later bytes complete it, and
 * each finished line is emitted. Starting a connection resets the framer first, since a left-over
 * overflow flag would refuse all further bytes.
 */
#include "platform/net/LoginLine.h"

#include <QTcpSocket>

namespace orv::net {

QList<QByteArray> LineFramer::feed(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    if (m_overflow)
        return lines;
    for (char c : bytes) {
        if (c == '\n') {
            // The byte before the LF is the CR; a line without it loses its last character.
            QByteArray line = m_buffer;
            if (!line.isEmpty())
                line.chop(1);
            lines << line;
            m_buffer.clear();
            continue;
        }
        // The line with its LF must fit the buffer.
        if (m_buffer.size() + 1 >= kBufferSize) {
            // The buffer holds at most 1022 bytes: one more byte that is not an LF overflows,
            // while an LF at that point still ends the line. Lines completed earlier in the same
            // call are still returned.
            m_overflow = true;
            m_buffer.clear();
            return lines;
        }
        m_buffer.append(c);
    }
    return lines;
}

LoginLineConnection::LoginLineConnection(QObject *parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::readyRead, this, &LoginLineConnection::readAvailable);
    connect(m_socket, &QTcpSocket::disconnected, this, &LoginLineConnection::closed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The far end closing is a normal end here and leaves no error text.
        if (error != QAbstractSocket::RemoteHostClosedError)
            m_error = m_socket->errorString();
    });
}

LoginLineConnection::~LoginLineConnection() = default;

void LoginLineConnection::connectTo(const QString &host, int port)
{
    m_error.clear();
    m_framer.reset();
    // Drops an earlier connection at once, so that connectToHost starts from an unconnected
    // socket.
    m_socket->abort();
    m_socket->connectToHost(host, quint16(port));
}

void LoginLineConnection::sendLine(const QByteArray &line)
{
    m_socket->write(line + "\r\n");
    m_socket->flush();
}

void LoginLineConnection::close()
{
    m_socket->abort();
}

bool LoginLineConnection::isClosed() const { return m_socket->state() == QAbstractSocket::UnconnectedState; }

bool LoginLineConnection::isConnecting() const
{
    const auto s = m_socket->state();
    return s == QAbstractSocket::HostLookupState || s == QAbstractSocket::ConnectingState;
}

bool LoginLineConnection::isConnected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

QString LoginLineConnection::errorText() const { return m_error; }

void LoginLineConnection::readAvailable()
{
    const QList<QByteArray> lines = m_framer.feed(m_socket->readAll());
    for (const QByteArray &line : lines)
        emit lineReceived(line);
    if (m_framer.overflowed()) {
        // Detached while the signal runs, so that a handler that lets events run cannot re-enter
        // here.
        disconnect(m_socket, &QTcpSocket::readyRead, this, &LoginLineConnection::readAvailable);
        emit replyTooLong();
        // Re-armed for the next connection.
        connect(m_socket, &QTcpSocket::readyRead, this, &LoginLineConnection::readAvailable);
        m_socket->abort();
    }
}

} // namespace orv::net
