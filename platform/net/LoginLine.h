#pragma once
// The connection to a login service that speaks a text line protocol over TCP: one
// request line per connection, replies read line by line. Lines are sent with CR LF; on
// receipt bytes are collected in a buffer of 1023 bytes, a line ends at each LF and the
// byte before the LF (the CR) is dropped; bytes after the LF stay for the next line. A
// reply that does not fit the buffer ends the reception on that connection and is
// reported as such, so that the caller can end its attempt.

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

namespace orv::net {

// The receiving half on its own, so that it can be fed bytes directly.
class LineFramer {
public:
    static constexpr int kBufferSize = 1023;

    // Takes `bytes`; returns the complete lines (without their last byte before the LF).
    // Once a line overflows the buffer, `overflowed` is set and everything is refused.
    QList<QByteArray> feed(const QByteArray &bytes);
    bool overflowed() const { return m_overflow; }
    void reset()
    {
        m_buffer.clear();
        m_overflow = false;
    }

private:
    QByteArray m_buffer;
    bool m_overflow = false;
};

class LoginLineConnection : public QObject {
    Q_OBJECT
public:
    explicit LoginLineConnection(QObject *parent = nullptr);
    ~LoginLineConnection() override;

    // Starts connecting; the state can be followed through the queries below.
    void connectTo(const QString &host, int port);
    // Sends `line` followed by CR LF.
    void sendLine(const QByteArray &line);
    void close();

    bool isClosed() const;
    bool isConnecting() const;
    bool isConnected() const;
    // The socket's text of the last error; empty when none.
    QString errorText() const;

signals:
    void lineReceived(const QByteArray &line);
    // A reply longer than the buffer arrived; nothing more is read on this connection.
    void replyTooLong();
    void closed();

private:
    void readAvailable();

    QTcpSocket *m_socket;
    LineFramer m_framer;
    QString m_error;
};

} // namespace orv::net
