/*
 * Routes a transfer by asking the setup tree whether HostFileName is a command file. A plain file
 * goes to the base class's disk transfers, while a command table passes through a memory buffer:
 * PutFile writes the queued table as text, and GetFile parses the received text and dispatches its
 * rows.
 */
#include "platform/net/KRTFtp.h"

#include "platform/core/Errors.h"
#include "platform/db/TableText.h"

#include <QBuffer>

namespace orv::net {

namespace {
// A command table on the wire: rows and blobs, without the definition block.
constexpr int kWireFlags = orv::db::mtfSaveData | orv::db::mtfSaveBlobs;
} // namespace

TKRTFtpClient::TKRTFtpClient(QObject *parent) : FtpClient(parent)
{
    // Looks up OnCommand at each call, so a handler set or replaced after construction still takes
    // effect.
    onCommand = [this](const QString &line) {
        if (OnCommand)
            OnCommand(line);
    };
}

TKRTFtpClient::~TKRTFtpClient() = default;

bool TKRTFtpClient::GetFile()
{
    if (!Commands().IsCommandFile(HostFileName))
        return retrieveToFile(HostFileName, LocalFileName);
    // A command file never touches the disk; the caller names its local file again
    // before its next file transfer.
    LocalFileName.clear();
    QByteArray data;
    if (!retrieveToBuffer(HostFileName, data))
        return false;
    // Dispatching is inside the try too: an orv::Exception that escapes it turns a completed
    // retrieval into a failure.
    try {
        std::unique_ptr<orv::db::MemTable> table = TKRTSetupCommand::CreateCommandTable();
        QBuffer in(&data);
        in.open(QIODevice::ReadOnly);
        orv::db::loadTableText(*table, in);
        Commands().DispatchReceivedTable(*table, HostFileName);
    } catch (const orv::Exception &e) {
        // A damaged table fails the transfer that delivered it.
        setFailure(e.message());
        return false;
    }
    return true;
}

bool TKRTFtpClient::PutFile()
{
    if (!Commands().IsCommandFile(HostFileName))
        return storeFromFile(LocalFileName, HostFileName);
    if (!Commands().HasQueuedTable(HostFileName))
        return false;
    LocalFileName.clear();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    orv::db::MemTable &table = Commands().GetQueuedTable(SplitCommandFileName(HostFileName).key);
    table.first();
    orv::db::saveTableText(table, out, kWireFlags);
    const QString file = HostFileName;
    // The bytes are already in the buffer, so the table can go. If no connection opens, it stays
    // queued for another PutFile.
    onDataConnection = [this, file] { Commands().TakeQueuedTable(file); };
    const bool ok = storeFromBuffer(out.data(), HostFileName);
    // Left in place, the hook would take a table queued under this name during a later transfer.
    onDataConnection = nullptr;
    return ok;
}

void TKRTFtpClient::Assign(const TKRTFtpClient &other)
{
    hostName = other.hostName;
    port = other.port;
    userName = other.userName;
    password = other.password;
    requireTls = other.requireTls;
    timeoutSeconds = other.timeoutSeconds;
    HostFileName = other.HostFileName;
    LocalFileName = other.LocalFileName;
    OnCommand = other.OnCommand;
    // Commands() creates the setup on first use and so is not const, hence the cast.
    Commands().Assign(const_cast<TKRTFtpClient &>(other).Commands());
}

} // namespace orv::net
