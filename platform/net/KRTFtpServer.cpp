/*
 * Runs an FTP server whose plain files live in one folder and whose command files are tables in
 * memory. Socket signals drive it: readCommand cuts the control stream into lines, execute answers
 * them or hands RETR and STOR to startTransfer, dataConnected moves the bytes, and finishTransfer
 * stores or dispatches them and replies. Each client carries the state of its one current
 * transfer, with currentKind None in between. The data connection may come before or after its
 * command; both orders meet in dataConnected. A process-wide lock is taken while clients join,
 * leave and exchange tables, except on the program's own thread.
 */
#include "platform/net/KRTFtpServer.h"

#include "platform/db/TableText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QReadWriteLock>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace orv::net {

namespace {

// One lock for the whole process, made on first use. It is not recursive: a thread that holds it
// for writing and asks for it again waits for itself.
QReadWriteLock &globalLock()
{
    static QReadWriteLock lock;
    return lock;
}

// The program's own thread takes no lock: everything there runs one event at a time.
bool onStartupThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The same two flags as the client's writer, so a table has one text form in both directions.
constexpr int kWireFlags = orv::db::mtfSaveData | orv::db::mtfSaveBlobs;

// Releases the lock on every way out of the block, including an exception thrown while a received
// table is loaded.
struct WriteLock {
    WriteLock() { BeginWriteLock(); }
    ~WriteLock() { EndWriteLock(); }
};
struct ReadLock {
    ReadLock() { BeginReadLock(); }
    ~ReadLock() { EndReadLock(); }
};

} // namespace

void BeginReadLock()
{
    if (!onStartupThread())
        globalLock().lockForRead();
}
void EndReadLock()
{
    // Repeats the test made when locking, so a Begin and its End must run on the same thread;
    // otherwise an unlock could be missing or have no lock to match.
    if (!onStartupThread())
        globalLock().unlock();
}
void BeginWriteLock()
{
    if (!onStartupThread())
        globalLock().lockForWrite();
}
void EndWriteLock()
{
    if (!onStartupThread())
        globalLock().unlock();
}

TKRTFtpServerClient::TKRTFtpServerClient(QTcpSocket *control, QObject *parent) : QObject(parent), m_control(control)
{
    // The listener owns the sockets it hands out. Taking over the parent makes the control socket
    // live exactly as long as its client object.
    control->setParent(this);
}

TKRTFtpServer::TKRTFtpServer(QObject *parent) : QObject(parent), m_listener(new QTcpServer(this))
{
    connect(m_listener, &QTcpServer::newConnection, this, &TKRTFtpServer::newConnection);
}

TKRTFtpServer::~TKRTFtpServer() = default;

bool TKRTFtpServer::listen(const QHostAddress &address, quint16 port)
{
    // Kept for later: passive data listeners bind to this address, and the 227 reply spells it
    // out. With port 0 the system picks a port, which serverPort then reports.
    m_address = address;
    return m_listener->listen(address, port);
}

quint16 TKRTFtpServer::serverPort() const { return m_listener->serverPort(); }

// Copies settings, handlers and the command tree. The listener, its address and the connected
// clients stay with their own server, so a copy has to be started with listen.
void TKRTFtpServer::Assign(const TKRTFtpServer &other)
{
    RootFolder = other.RootFolder;
    Banner = other.Banner;
    OnAuthenticate = other.OnAuthenticate;
    OnAddUser = other.OnAddUser;
    OnUtilization = other.OnUtilization;
    OnClientConnect = other.OnClientConnect;
    OnClientDisconnect = other.OnClientDisconnect;
    OnStorSessionConnected = other.OnStorSessionConnected;
    OnStorSessionClosed = other.OnStorSessionClosed;
    OnRetrSessionConnected = other.OnRetrSessionConnected;
    OnAnswerToClient = other.OnAnswerToClient;
    Commands().Assign(const_cast<TKRTFtpServer &>(other).Commands());
}

void TKRTFtpServer::newConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied here.
    while (QTcpSocket *socket = m_listener->nextPendingConnection()) {
        auto *client = new TKRTFtpServerClient(socket, this);
        ++m_clientCount;
        {
            // The inner block frees the lock before OnClientConnect runs, so that handler may take
            // it. The client is registered before the banner invites its first command.
            WriteLock lock;
            Commands().AddClient(client);
        }
        connect(socket, &QTcpSocket::readyRead, client, [this, client] { readCommand(client); });
        connect(socket, &QTcpSocket::disconnected, client, [this, client] { disconnected(client); });
        if (OnClientConnect)
            OnClientConnect(client);
        answer(client, Banner);
    }
}

void TKRTFtpServer::disconnected(TKRTFtpServerClient *client)
{
    {
        WriteLock lock;
        Commands().RemoveClient(client);
    }
    --m_clientCount;
    if (OnClientDisconnect)
        OnClientDisconnect(client);
    // This runs inside a signal of the socket that the client owns; deleting at once would destroy
    // the sender while it is still signalling.
    client->deleteLater();
}

void TKRTFtpServer::answer(TKRTFtpServerClient *client, QString text)
{
    // Recognises a finished retrieval by the exact text that finishTransfer sends. Change it in
    // one place only and sent tables stay queued. After a 425 reply the text differs, so the table
    // waits for the next RETR.
    if (client->currentKind == TKRTFtpServerClient::Retrieve && text == QLatin1String("226 File sent ok")
        && Commands().IsCommandFile(client->fileName)) {
        // The table has gone to the client: it leaves the queue.
        WriteLock lock;
        client->dataStream.reset();
        Commands().DropQueuedTable(client, client->fileName);
    }
    if (OnAnswerToClient)
        OnAnswerToClient(client, text);
    client->m_control->write(text.toUtf8() + "\r\n");
}

void TKRTFtpServer::readCommand(TKRTFtpServerClient *client)
{
    // TCP keeps no line boundaries, so an unfinished line waits in m_input. If "NOOP\r\nQU"
    // arrives and then "IT\r\n", NOOP runs on the first call and QUIT on the second; trimmed()
    // drops the carriage return.
    client->m_input += client->m_control->readAll();
    qsizetype at;
    while ((at = client->m_input.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(client->m_input.left(at)).trimmed();
        client->m_input.remove(0, at + 1);
        execute(client, line);
    }
    // Complete lines are gone by now, so the limit applies to an unfinished line alone, not to a
    // long batch of commands.
    if (client->m_input.size() > 4096) // no command is that long
        client->m_control->abort();
}

// A path is returned even for a refused name, so the caller must test `inside` before using it.
QString TKRTFtpServer::localPath(const TKRTFtpServerClient *, const QString &name, bool &inside) const
{
    // Plain files live in the root folder itself: a name with a folder in it is refused, so
    // that nothing outside the root is read or written.
    inside = !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
             && name != QLatin1String(".") && name != QLatin1String("..");
    return QDir(RootFolder).filePath(name);
}

void TKRTFtpServer::execute(TKRTFtpServerClient *client, const QString &line)
{
    // Splits at the first blank only: "stor My File.txt" gives the keyword STOR and the parameter
    // "My File.txt", with its case and inner blank kept.
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    QString keyword = (blank < 0 ? line : line.left(blank)).toUpper();
    QString params = blank < 0 ? QString() : line.mid(blank + 1);
    if (keyword == QLatin1String("USER")) {
        client->m_pendingUser = params;
        // A new USER ends the earlier login at once, so the old rights do not carry over to the
        // new name.
        client->loggedIn = false;
        answer(client, QStringLiteral("331 Password required."));
        return;
    }
    if (keyword == QLatin1String("PASS")) {
        // Without an OnAuthenticate handler no login succeeds.
        client->loggedIn = OnAuthenticate && OnAuthenticate(client->m_pendingUser, params);
        client->userName = client->loggedIn ? client->m_pendingUser : QString();
        answer(client, client->loggedIn ? QStringLiteral("230 User logged in.") : QStringLiteral("530 Login incorrect."));
        return;
    }
    if (keyword == QLatin1String("AUTH")) {
        answer(client, QStringLiteral("504 Security mechanism not implemented."));
        return;
    }
    if (keyword == QLatin1String("QUIT")) {
        answer(client, QStringLiteral("221 Goodbye."));
        client->m_control->disconnectFromHost();
        return;
    }
    // Commands tested below this point need a login; those above must work without one.
    if (!client->loggedIn) {
        answer(client, QStringLiteral("530 Please login with USER and PASS."));
        return;
    }
    if (keyword == QLatin1String("UTIL") || keyword == QLatin1String("ADDUSER")) {
        // This reply stands when no handler is set or the handler leaves it unchanged.
        QString reply = QStringLiteral("500 Command not handled.");
        const CommandHandler &handler = keyword == QLatin1String("UTIL") ? OnUtilization : OnAddUser;
        if (handler)
            handler(client, keyword, params, reply);
        answer(client, reply);
    } else if (keyword == QLatin1String("NOOP")) {
        answer(client, QStringLiteral("200 OK."));
    } else if (keyword == QLatin1String("SYST")) {
        answer(client, QStringLiteral("215 UNIX Type: L8"));
    } else if (keyword == QLatin1String("PWD")) {
        answer(client, QStringLiteral("257 \"/\" is current directory."));
    } else if (keyword == QLatin1String("CWD")) {
        // There is a single flat folder, so the root is the one directory that exists.
        answer(client, params == QLatin1String("/") ? QStringLiteral("250 CWD command successful.")
                                                    : QStringLiteral("550 No such directory."));
    } else if (keyword == QLatin1String("TYPE")) {
        // Accepted for any type but without effect: the bytes are sent and stored as they are.
        answer(client, QStringLiteral("200 Type set."));
    } else if (keyword == QLatin1String("PASV") || keyword == QLatin1String("EPSV")) {
        // Each client has at most one passive listener. Dropping the old one and clearing the
        // active port lets the latest of PASV, EPSV and PORT decide how the next connection is
        // made.
        delete client->m_passive;
        client->m_passive = new QTcpServer(client);
        client->m_activePort = 0;
        if (!client->m_passive->listen(m_address, 0)) {
            answer(client, QStringLiteral("425 Cannot open a data connection."));
            return;
        }
        connect(client->m_passive, &QTcpServer::newConnection, client, [this, client] {
            QTcpSocket *data = client->m_passive->nextPendingConnection();
            // Only the client's own address may take the data connection.
            if (data->peerAddress().isEqual(client->m_control->peerAddress(), QHostAddress::TolerantConversion))
                dataConnected(client, data);
            else
                data->abort();
        });
        const quint16 port = client->m_passive->serverPort();
        if (keyword == QLatin1String("EPSV")) {
            answer(client, QStringLiteral("229 Entering Extended Passive Mode (|||%1|)").arg(port));
        } else {
            // The 227 form carries an IPv4 address and the port as two bytes: port 50000 goes out
            // as 195,80, since 195 * 256 + 80 = 50000. The EPSV reply above needs the port alone.
            const quint32 ip = m_address.toIPv4Address();
            answer(client, QStringLiteral("227 Entering Passive Mode (%1,%2,%3,%4,%5,%6).")
                               .arg(ip >> 24).arg((ip >> 16) & 0xFF).arg((ip >> 8) & 0xFF).arg(ip & 0xFF)
                               .arg(port >> 8).arg(port & 0xFF));
        }
    } else if (keyword == QLatin1String("PORT")) {
        const QStringList parts = params.split(QLatin1Char(','));
        bool ok = parts.size() == 6;
        quint32 ip = 0;
        int port = 0;
        // Four numbers build the address and two the port, so a final 195,80 gives 50000. toInt
        // overwrites `ok` on each round, so the loop has to stop at the first bad part or a later
        // good one would hide it.
        for (int i = 0; ok && i < 6; ++i) {
            const int v = parts.at(i).toInt(&ok);
            ok = ok && v >= 0 && v < 256;
            if (i < 4)
                ip = (ip << 8) | quint32(v);
            else
                port = (port << 8) | v;
        }
        // Data connections go back only to the client's own address.
        if (!ok || !QHostAddress(ip).isEqual(client->m_control->peerAddress(), QHostAddress::TolerantConversion)) {
            answer(client, QStringLiteral("501 Illegal PORT command."));
            return;
        }
        delete client->m_passive;
        client->m_passive = nullptr;
        client->m_activeAddress = QHostAddress(ip);
        client->m_activePort = quint16(port);
        answer(client, QStringLiteral("200 PORT command successful."));
    } else if (keyword == QLatin1String("RETR")) {
        startTransfer(client, TKRTFtpServerClient::Retrieve, params);
    } else if (keyword == QLatin1String("STOR")) {
        startTransfer(client, TKRTFtpServerClient::Store, params);
    } else {
        answer(client, QStringLiteral("500 '%1': command not understood.").arg(keyword));
    }
}

// Prepares the whole content of a retrieval in dataStream before the 150 reply, so sending it
// later needs neither the lock nor the queue. For a store the buffer starts empty and collects
// what arrives.
void TKRTFtpServer::startTransfer(TKRTFtpServerClient *client, TKRTFtpServerClient::Kind kind, const QString &name)
{
    client->currentKind = kind;
    client->aborting = false;
    client->fileName = name;
    client->dataStream = std::make_unique<QBuffer>();
    // Stays empty for a command file, which is how finishTransfer tells a table from a disk file.
    client->m_localPath.clear();
    bool commandFile;
    {
        // The read lock must end before the write lock below is requested: a thread cannot turn
        // one into the other and would wait for itself.
        ReadLock lock;
        commandFile = Commands().IsCommandFile(name);
    }
    if (!commandFile) {
        bool inside = false;
        client->m_localPath = localPath(client, name, inside);
        if (!inside || (kind == TKRTFtpServerClient::Retrieve && !QFileInfo(client->m_localPath).isFile())) {
            // Back to None, so that a data connection arriving after the refusal is kept for the
            // next command instead of being used for this one.
            client->currentKind = TKRTFtpServerClient::None;
            answer(client, QStringLiteral("550 %1: No such file.").arg(name));
            return;
        }
    }
    if (kind == TKRTFtpServerClient::Retrieve) {
        // A write lock although data is only sent, because GetQueuedTable adds a table when none
        // is queued.
        WriteLock lock;
        if (commandFile) {
            // Nothing queued: an empty table, which stays queued until it has been sent.
            orv::db::MemTable *table = Commands().GetQueuedTable(client, name);
            client->dataStream->open(QIODevice::ReadWrite);
            table->first();
            orv::db::saveTableText(*table, *client->dataStream, kWireFlags);
        } else {
            QFile file(client->m_localPath);
            file.open(QIODevice::ReadOnly);
            client->dataStream->setData(file.readAll());
            client->dataStream->open(QIODevice::ReadWrite);
        }
        // Writing the table leaves the position at the end; without the rewind readAll would send
        // nothing.
        client->dataStream->seek(0);
    } else {
        client->dataStream->open(QIODevice::ReadWrite);
    }
    answer(client, QStringLiteral("150 Opening BINARY mode data connection for %1.").arg(name));
    // A connection that came early is used now, and active mode connects out. If neither applies,
    // the passive listener's handler calls dataConnected when the client connects.
    if (client->m_data) {
        dataConnected(client, client->m_data);
    } else if (client->m_activePort) {
        auto *data = new QTcpSocket(client);
        connect(data, &QTcpSocket::connected, client, [this, client, data] { dataConnected(client, data); });
        connect(data, &QTcpSocket::errorOccurred, client, [this, client](QAbstractSocket::SocketError) {
            // The socket also reports errors after it has connected. Those are left to the
            // disconnected handler, so only a failed connect ends the transfer here.
            if (!client->m_data)
                finishTransfer(client, false);
        });
        data->connectToHost(client->m_activeAddress, client->m_activePort);
    }
}

void TKRTFtpServer::dataConnected(TKRTFtpServerClient *client, QTcpSocket *data)
{
    client->m_data = data;
    // A passive socket belongs to its listener, and the next PASV or PORT deletes that listener;
    // the new parent keeps the socket alive.
    data->setParent(client);
    if (client->currentKind == TKRTFtpServerClient::None) {
        // A data connection before its command: kept until the command comes.
        return;
    }
    if (client->currentKind == TKRTFtpServerClient::Retrieve) {
        if (OnRetrSessionConnected)
            OnRetrSessionConnected(client);
        data->write(client->dataStream->readAll());
        // Closing the connection marks the end of the file for the client, so it waits until the
        // last buffered byte has been handed over.
        connect(data, &QTcpSocket::bytesWritten, client, [data] {
            if (data->bytesToWrite() == 0)
                data->disconnectFromHost();
        });
        connect(data, &QTcpSocket::disconnected, client, [this, client] { finishTransfer(client, true); });
        // Empty content never triggers bytesWritten, so the connection is closed here.
        if (data->bytesToWrite() == 0)
            data->disconnectFromHost();
    } else {
        if (OnStorSessionConnected)
            OnStorSessionConnected(client);
        connect(data, &QTcpSocket::readyRead, client, [client, data] { client->dataStream->write(data->readAll()); });
        // The client ends a store by closing the connection. Bytes may still be unread at that
        // moment, so they are collected before the transfer finishes.
        connect(data, &QTcpSocket::disconnected, client, [this, client, data] {
            client->dataStream->write(data->readAll());
            finishTransfer(client, true);
        });
    }
}

void TKRTFtpServer::finishTransfer(TKRTFtpServerClient *client, bool ok)
{
    // Makes a second call harmless when a connection reports its end more than once.
    if (client->currentKind == TKRTFtpServerClient::None)
        return;
    if (client->m_data) {
        // Removes the handlers bound to this client, so a late signal from the old socket cannot
        // end the next transfer. deleteLater is needed because the call may come from that
        // socket's own signal.
        client->m_data->disconnect(client);
        client->m_data->deleteLater();
        client->m_data = nullptr;
    }
    const TKRTFtpServerClient::Kind kind = client->currentKind;
    QString reply = ok ? QStringLiteral("226 File sent ok") : QStringLiteral("425 Cannot open data connection.");
    if (ok && kind == TKRTFtpServerClient::Store) {
        reply = QStringLiteral("226 File received ok");
        try {
            if (client->m_localPath.isEmpty()) {
                // Held during loading and dispatch, so receive handlers run with the lock taken
                // and must not request it again when the server runs outside the program's own
                // thread.
                WriteLock lock;
                auto table = TKRTSetupCommand::CreateCommandTable();
                client->dataStream->seek(0);
                orv::db::loadTableText(*table, *client->dataStream);
                Commands().DispatchReceivedTable(client, *table, client->fileName);
            } else {
                QFile file(client->m_localPath);
                // The disk file is opened only after all data has arrived, and an existing file is
                // replaced. A short write counts as a failure too.
                if (!file.open(QIODevice::WriteOnly) || file.write(client->dataStream->data()) != client->dataStream->size())
                    reply = QStringLiteral("451 Cannot write the file.");
            }
        } catch (const std::exception &) {
            reply = QStringLiteral("451 The command table could not be read.");
        }
        // Called after failed stores as well, before the reply goes out and while fileName and
        // dataStream still describe the transfer.
        if (OnStorSessionClosed)
            OnStorSessionClosed(client);
    }
    // The reply has to precede the reset: answer reads currentKind and fileName to decide whether
    // a sent table leaves the queue.
    answer(client, reply);
    client->dataStream.reset();
    client->currentKind = TKRTFtpServerClient::None;
}

} // namespace orv::net
