/*
 * Packs named commands into in-memory tables, one table per command file name, and runs handlers
 * for the rows of a table that came from the other end. A tree of extensions, file names and
 * commands decides which command names and parameter kinds may be queued and which handlers answer
 * a name. Queueing checks that tree, turns the parameter into bytes and appends a row; dispatching
 * looks up the same kind of tree, walks the rows in order and turns the bytes back before it calls
 * a handler. The client holds one queue, while the server holds a queue per connected client,
 * which must be added before it can have tables.
 */
#include "platform/net/KRTFTPCommands.h"

#include "platform/core/Errors.h"
#include "platform/core/Windows1252.h"
#include "platform/db/Field.h"
#include "platform/db/TableText.h"
#include "platform/lzh/LhcStream.h"

#include <QBuffer>

namespace orv::net {

using orv::db::FieldType;
using orv::db::MemTable;

namespace {

// Indexed by the value of TCommandTypeClass, so the order must follow the enum. The texts are
// written to the CommandType column and read back by the other end, so a changed spelling makes
// rows unreadable there.
const char *const kTypeNames[] = {"ctTkbmMemTable", "ctTStrings", "ctString", "ctNoParm"};

const char *const kBlankCommand = "Command is not allowed to be blank";
const char *const kBlankFile = "File Name is not allowed to be blank";
const char *const kBlankExtension = "File Extention is not allowed to be blank";
const char *const kDuplicateExtension = "A File Extention already exists with this name";
const char *const kDuplicateOther = "A File already exists with this name";

// Save flags of a memory-table parameter inside a command table (with definitions).
constexpr int kParameterFlags = orv::db::mtfSaveData | orv::db::mtfSaveBlobs | orv::db::mtfSaveDef;

// Ends the last line with a break too, which keeps an empty list (no bytes) apart from a list
// holding one empty line ("\r\n"). A line that itself contains a break comes back as several
// lines.
QByteArray stringsText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1String("\r\n");
    return orv::toWindows1252(text);
}

// Reverses stringsText and also takes text with bare line feeds. For example "A\r\n\r\n" splits
// into "A\r", "\r" and "", which become "A", "" and "", and the last piece is then dropped,
// leaving "A" and "".
QStringList stringsFromText(const QByteArray &bytes)
{
    QString text = orv::fromWindows1252(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Only one empty piece is removed, the one after the final break, so empty lines at the end of
    // the list survive. Empty input splits into a single empty piece and so gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Loads a memory-table parameter saved with its definitions.
std::unique_ptr<MemTable> loadParameterTable(const QByteArray &bytes)
{
    auto table = std::make_unique<MemTable>();
    // A parameter table that had a save hook of its own arrives compressed.
    if (bytes.startsWith("@LHC"))
        table->onDecompressLoad = orv::lzh::DecompressLHC;
    // QBuffer needs a pointer to a byte array it may change, and the array has to outlive it,
    // hence a local copy declared before the buffer.
    QByteArray copy = bytes;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    orv::db::loadTableText(*table, in);
    // Loading may leave the table closed; it is opened here so that the handler gets an active
    // table placed on its first row.
    if (!table->active())
        table->open();
    table->first();
    return table;
}

// Works on the current row of `table` and leaves the cursor alone. A row with an unknown type name
// returns false without calling `fire`; otherwise the result of `fire` is passed on. The parameter
// is handed over as raw bytes because its decoding depends on the kind.
template <class Fire>
bool fireRow(MemTable &table, Fire &&fire)
{
    TCommandTypeClass kind;
    if (!CommandTypeFromName(table.fieldByName(QStringLiteral("CommandType"))->asString(), kind))
        return false;
    return fire(kind, table.fieldByName(QStringLiteral("Command"))->asBytes());
}

} // namespace

// `kind` must be one of the four enum values, as it is used directly as an index.
QString CommandTypeName(TCommandTypeClass kind) { return QString::fromLatin1(kTypeNames[int(kind)]); }

// Compares without regard to case and leaves `kind` untouched when no name matches. The loop bound
// has to equal the number of entries in kTypeNames.
bool CommandTypeFromName(const QString &name, TCommandTypeClass &kind)
{
    for (int i = 0; i < 4; ++i)
        if (name.compare(QLatin1String(kTypeNames[i]), Qt::CaseInsensitive) == 0) {
            kind = TCommandTypeClass(i);
            return true;
        }
    return false;
}

TKRTNamedItem::~TKRTNamedItem() = default;
TKRTNamedCollectionBase::~TKRTNamedCollectionBase() = default;

// Throws when the name is empty or when another item already has it, ignoring case. `self` is
// skipped by address, so an item may be given its present name again or the same name in other
// case. Unnamed items cannot clash, because an empty name is refused first.
void TKRTNamedCollectionBase::checkName(const QString &name, const TKRTNamedItem *self) const
{
    if (name.isEmpty())
        throw orv::Exception(QString::fromLatin1(m_blankError));
    for (int i = 0; i < count(); ++i) {
        const TKRTNamedItem &other = itemAt(i);
        if (&other != self && other.m_name.compare(name, Qt::CaseInsensitive) == 0)
            throw orv::Exception(QString::fromLatin1(m_duplicateError));
    }
}

void TKRTNamedItem::setItemName(const QString &name)
{
    // The check comes before the assignment, so the old name stays when it throws. An item without
    // an owner takes whatever name it is given, even an empty one.
    if (m_owner)
        m_owner->checkName(name, this);
    m_name = name;
}

namespace {

// Calls the event of `kind` on `command` (the client's events, or the server's with the
// client first); false when that event is not assigned.
template <class Command, class... Client>
bool fireKind(Command &command, TCommandTypeClass kind, const QByteArray &parameter, Client... client)
{
    // The handler is tested before the parameter is decoded, so a command without a handler for
    // this kind costs no table load or text conversion.
    switch (kind) {
    case ctTkbmMemTable:
        if (!command.OnReceiveMemTable)
            return false;
        // The loaded table is a temporary that is destroyed once the handler returns; a handler
        // must copy what it wants to keep.
        command.OnReceiveMemTable(client..., *loadParameterTable(parameter));
        return true;
    case ctTStrings:
        if (!command.OnReceiveStrings)
            return false;
        command.OnReceiveStrings(client..., stringsFromText(parameter));
        return true;
    case ctString:
        if (!command.OnReceiveString)
            return false;
        command.OnReceiveString(client..., orv::fromWindows1252(parameter));
        return true;
    case ctNoParm:
        if (!command.OnReceiveNoParm)
            return false;
        command.OnReceiveNoParm(client...);
        return true;
    }
    return false;
}

// Copies the handlers only when `other` has the same concrete type as `to`. Client and server
// handlers take different arguments, so with a mismatch `to` keeps its own.
template <class Command>
void copyEvents(Command &to, const TKRTReceiveCommand &other)
{
    if (const auto *from = dynamic_cast<const Command *>(&other)) {
        to.OnReceiveMemTable = from->OnReceiveMemTable;
        to.OnReceiveString = from->OnReceiveString;
        to.OnReceiveStrings = from->OnReceiveStrings;
        to.OnReceiveNoParm = from->OnReceiveNoParm;
    }
}

// Fires, row by row in the order of queueing, the receive commands of `file` that `fire`
// finds by name; rows of other commands are skipped.
template <class Command, class Fire>
void dispatchRows(const TKRTFileName *file, MemTable &table, Fire &&fire)
{
    // A file name that matches nothing in the tree arrives here as null, and the whole table is
    // then passed over without an error.
    if (!file)
        return;
    const TKRTReceiveCommands &receiving = file->Commands().Receiving();
    // UId is an auto-increment field, so ordering by it restores the order in which the rows were
    // appended. The index stays set on the caller's table after the call.
    table.setIndexFieldNames(QStringLiteral("UId"));
    // The result of `fire` is ignored, so a row with an unknown type or no handler does not stop
    // the rows after it. An exception from a handler does end the loop. Afterwards the cursor is
    // at the end of the table.
    for (table.first(); !table.eof(); table.next())
        if (auto *command = dynamic_cast<Command *>(
                receiving.find(table.fieldByName(QStringLiteral("CommandName"))->asString())))
            fire(*command);
}

} // namespace

// Fires for the row the table stands on; the caller has to position it first, as dispatchRows
// does.
bool TKRTReceiveCommandClient::FireReceiveEvent(TCommandTable &table)
{
    return fireRow(table, [this](TCommandTypeClass kind, const QByteArray &p) { return fireKind(*this, kind, p); });
}

void TKRTReceiveCommandClient::assignEvents(const TKRTReceiveCommand &other) { copyEvents(*this, other); }

// Like the client form, but hands `client` to the handler as its first argument so that it knows
// whose command it is answering.
bool TKRTReceiveCommandServer::FireReceiveEvent(TKRTFtpServerClient *client, TCommandTable &table)
{
    return fireRow(table, [this, client](TCommandTypeClass kind, const QByteArray &p) { return fireKind(*this, kind, p, client); });
}

void TKRTReceiveCommandServer::assignEvents(const TKRTReceiveCommand &other) { copyEvents(*this, other); }

TKRTSendCommands::TKRTSendCommands() : TKRTCollection(kBlankCommand, kDuplicateOther) {}

TKRTReceiveCommands::TKRTReceiveCommands(bool server)
    : TKRTCollection(kBlankCommand, kDuplicateOther), m_server(server)
{
}

// The side chosen at construction decides the concrete type. It matters because dispatchRows casts
// to the type of its side and silently skips commands of the other one.
TKRTReceiveCommand &TKRTReceiveCommands::addCommand()
{
    if (m_server)
        return add(std::make_unique<TKRTReceiveCommandServer>());
    return add(std::make_unique<TKRTReceiveCommandClient>());
}

// Creates a client command whatever the side of this collection, so it belongs in client trees
// only. The cast holds because the object added is built right here.
TKRTReceiveCommandClient &TKRTReceiveCommands::addClientCommand(const QString &command)
{
    return static_cast<TKRTReceiveCommandClient &>(addNamed(std::make_unique<TKRTReceiveCommandClient>(), command));
}

TKRTCommand::TKRTCommand(bool server) : m_receiving(server) {}

// Replaces both lists with copies of names, allowed kinds and handlers. `other` must be a
// different object, since the lists are cleared before they are read.
void TKRTCommand::Assign(const TKRTCommand &other)
{
    m_sending.clear();
    for (int i = 0; i < other.m_sending.count(); ++i) {
        const TKRTSendCommand &from = other.m_sending.itemAt(i);
        TKRTSendCommand &to = m_sending.add();
        // An unnamed entry is copied without a name, because checkName refuses an empty one.
        if (!from.name().isEmpty())
            to.setCommand(from.Command());
        to.TypesAllowed = from.TypesAllowed;
    }
    m_receiving.clear();
    for (int i = 0; i < other.m_receiving.count(); ++i) {
        const TKRTReceiveCommand &from = other.m_receiving.itemAt(i);
        TKRTReceiveCommand &to = m_receiving.addCommand();
        if (!from.name().isEmpty())
            to.setCommand(from.Command());
        to.assignEvents(from);
    }
}

// A new collection already holds one command set, so its user need not add one first.
TKRTCommands::TKRTCommands(bool server) : TKRTCollection(kBlankCommand, kDuplicateOther)
{
    addNamed(std::make_unique<TKRTCommand>(server), QStringLiteral("Commands"));
}

TKRTFileName::TKRTFileName(bool server) : m_commands(server) {}

TKRTFileNames::TKRTFileNames(bool server) : TKRTCollection(kBlankFile, kDuplicateOther), m_server(server) {}

TKRTFileName &TKRTFileNames::addFile(const QString &fileName)
{
    return addNamed(std::make_unique<TKRTFileName>(m_server), fileName);
}

TKRTExtention::TKRTExtention(bool server) : m_fileNames(server) {}

// The side flag is handed down from here to file names and on to their commands, so that
// addCommand creates the matching type at the bottom of the tree.
TKRTExtentions::TKRTExtentions(bool server)
    : TKRTCollection(kBlankExtension, kDuplicateExtension), m_server(server)
{
}

TKRTExtention &TKRTExtentions::addExtention(const QString &extension)
{
    return addNamed(std::make_unique<TKRTExtention>(m_server), extension);
}

// Yields an upper-case queue key and the two parts used for the tree lookup. "C:\OUT\Kva.12.msg"
// gives the key "KVA.12.MSG", the extension "MSG" and the base name "KVA".
CommandFileName SplitCommandFileName(const QString &fileName)
{
    CommandFileName split;
    QString name = fileName;
    // Both separators are accepted, and the rightmost one counts. lastIndexOf returns -1 for a
    // missing one, so the maximum is negative only when there is no folder part.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    split.key = name.toUpper();
    const qsizetype lastDot = name.lastIndexOf(QLatin1Char('.'));
    if (lastDot < 0)
        return split; // no extension, no base name: matches nothing
    split.extension = name.mid(lastDot + 1).toUpper();
    // The base name ends at the first dot but the extension starts after the last, so the middle
    // part may vary without changing the match. ".msg" gives an empty base name, which FindFile
    // rejects.
    split.baseName = name.left(name.indexOf(QLatin1Char('.'))).toUpper();
    return split;
}

TKRTSetupCommand::TKRTSetupCommand(bool server) : m_extentions(server), m_server(server) {}
TKRTSetupCommand::~TKRTSetupCommand() = default;

// Builds the row layout shared by client and server queues: UId gives the order, CommandName and
// CommandType select the handler, and Command holds the encoded parameter. The save and load hooks
// are set in pairs, so a table written with them can be read back by one made here. The table is
// returned open and empty.
std::unique_ptr<MemTable> TKRTSetupCommand::CreateCommandTable()
{
    auto table = std::make_unique<MemTable>();
    table->addField(QStringLiteral("UId"), FieldType::Autoinc);
    table->addField(QStringLiteral("CommandName"), FieldType::Alpha, 100);
    table->addField(QStringLiteral("CommandType"), FieldType::Alpha, 30);
    table->addField(QStringLiteral("Command"), FieldType::Binary);
    table->onCompressSave = orv::lzh::CompressLHC;
    table->onDecompressLoad = orv::lzh::DecompressLHC;
    table->onCompressBlobStream = orv::lzh::CompressLZHBlob;
    table->onDecompressBlobStream = orv::lzh::DecompressLZHBlob;
    table->open();
    return table;
}

// Looks up the extension first and then the base name within it; null when either is missing. The
// result belongs to the tree and becomes invalid when AssignTree clears it.
const TKRTFileName *TKRTSetupCommand::FindFile(const QString &fileName) const
{
    const CommandFileName split = SplitCommandFileName(fileName);
    if (split.baseName.isEmpty())
        return nullptr;
    const TKRTExtention *ext = m_extentions.find(split.extension);
    return ext ? ext->FileNames().find(split.baseName) : nullptr;
}

// Turns an exception from the lookup into false, so it can be used as a plain test.
bool TKRTSetupCommand::IsCommandFile(const QString &fileName) const
{
    try {
        return FindFile(fileName) != nullptr;
    } catch (...) {
        return false;
    }
}

// Rebuilds the tree as a deep copy, creating the nodes for this object's own side. Pointers and
// references into the old tree are invalid afterwards, and `other` must not be this object.
void TKRTSetupCommand::AssignTree(const TKRTSetupCommand &other)
{
    m_extentions.clear();
    for (int i = 0; i < other.m_extentions.count(); ++i) {
        const TKRTExtention &from = other.m_extentions.itemAt(i);
        TKRTExtention &to = m_extentions.add(std::make_unique<TKRTExtention>(m_server));
        if (!from.name().isEmpty())
            to.setExtention(from.Extention());
        for (int j = 0; j < from.FileNames().count(); ++j) {
            const TKRTFileName &file = from.FileNames().itemAt(j);
            TKRTFileName &copy = to.FileNames().add(std::make_unique<TKRTFileName>(m_server));
            if (!file.name().isEmpty())
                copy.setFileName(file.FileName());
            copy.Commands().Assign(file.Commands());
        }
    }
}

TKRTSetupCommandClient::TKRTSetupCommandClient() : TKRTSetupCommand(false) {}

// Creates the table on first use. `key` has to be the upper-case key of SplitCommandFileName,
// because HasQueuedTable and TakeQueuedTable look it up in that form.
MemTable &TKRTSetupCommandClient::GetQueuedTable(const QString &key)
{
    if (MemTable *table = m_queue.find(key))
        return *table;
    return m_queue.insert(key, CreateCommandTable());
}

bool TKRTSetupCommandClient::HasQueuedTable(const QString &fileName) const
{
    return m_queue.find(SplitCommandFileName(fileName).key) != nullptr;
}

// Ownership moves to the caller, and the next command queued under this name starts a new table.
std::unique_ptr<MemTable> TKRTSetupCommandClient::TakeQueuedTable(const QString &fileName)
{
    return m_queue.take(SplitCommandFileName(fileName).key);
}

// Null when the file name or the command is not configured for sending; the Queue methods refuse
// the command in that case.
const TKRTSendCommand *TKRTSetupCommandClient::sendCommand(const QString &fileName, const QString &commandName) const
{
    const TKRTFileName *file = FindFile(fileName);
    return file ? file->Commands().Sending().find(commandName) : nullptr;
}

void TKRTSetupCommandClient::appendRow(const QString &fileName, const QString &commandName, TCommandTypeClass kind,
                                       const QByteArray &parameter)
{
    // The key keeps the full name, so "KVA.1.MSG" and "KVA.2.MSG" fill separate tables although
    // both match the same file entry in the tree.
    MemTable &table = GetQueuedTable(SplitCommandFileName(fileName).key);
    // UId is not set here; the auto-increment field numbers the row.
    table.append();
    table.fieldByName(QStringLiteral("Command"))->setAsBytes(parameter);
    table.fieldByName(QStringLiteral("CommandType"))->setAsString(CommandTypeName(kind));
    table.fieldByName(QStringLiteral("CommandName"))->setAsString(commandName);
    table.post();
}

bool TKRTSetupCommandClient::QueueStringsCommand(const QString &fileName, const QString &commandName, bool freeParameter,
                                                 QStringList *lines)
{
    // Takes ownership before the checks, so with `freeParameter` the list is deleted on refusal
    // and on an exception as well as on success. The caller must not touch it afterwards, whatever
    // the result.
    const std::unique_ptr<QStringList> owned(freeParameter ? lines : nullptr);
    const TKRTSendCommand *command = sendCommand(fileName, commandName);
    if (!command || !lines || !(command->TypesAllowed & commandTypeBit(ctTStrings)))
        return false;
    appendRow(fileName, commandName, ctTStrings, stringsText(*lines));
    return true;
}

bool TKRTSetupCommandClient::QueueMemTableCommand(const QString &fileName, const QString &commandName, bool freeParameter,
                                                  MemTable *table)
{
    // Closes and deletes the table on leaving the function by whatever path, when the caller gave
    // it away. With `freeParameter` false it holds null and does nothing.
    struct Freer {
        MemTable *table;
        ~Freer()
        {
            if (table) {
                table->close();
                delete table;
            }
        }
    } freer{freeParameter ? table : nullptr};
    const TKRTSendCommand *command = sendCommand(fileName, commandName);
    if (!command || !table || !(command->TypesAllowed & commandTypeBit(ctTkbmMemTable)))
        return false;
    // A closed or empty table is refused and no row is queued, unlike an empty string list, which
    // is queued as an empty parameter.
    if (!table->active() || table->recordCount() < 1)
        return false;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // Saving moves the cursor, so the position is remembered and restored for a caller that goes
    // on using its table.
    const orv::db::Bookmark at = table->bookmark();
    table->first();
    orv::db::saveTableText(*table, out, kParameterFlags);
    if (at.isValid())
        table->gotoBookmark(at);
    appendRow(fileName, commandName, ctTkbmMemTable, out.data());
    return true;
}

// The row is appended with empty parameter bytes; the receiver goes by the type column and never
// decodes them.
bool TKRTSetupCommandClient::QueueNoParmCommand(const QString &fileName, const QString &commandName)
{
    const TKRTSendCommand *command = sendCommand(fileName, commandName);
    if (!command || !(command->TypesAllowed & commandTypeBit(ctNoParm)))
        return false;
    appendRow(fileName, commandName, ctNoParm, QByteArray());
    return true;
}

// `hostFileName` only selects the set of handlers; the commands themselves come from the rows. The
// table stays with the caller, but its index and cursor are changed.
void TKRTSetupCommandClient::DispatchReceivedTable(MemTable &table, const QString &hostFileName)
{
    dispatchRows<TKRTReceiveCommandClient>(FindFile(hostFileName), table,
                                           [&](TKRTReceiveCommandClient &c) { c.FireReceiveEvent(table); });
}

// Rows still queued here are discarded, and those queued in `other` are not copied.
void TKRTSetupCommandClient::Assign(const TKRTSetupCommandClient &other)
{
    m_queue.clear();
    AssignTree(other);
}

TKRTSetupCommandServer::TKRTSetupCommandServer() : TKRTSetupCommand(true) {}

// The address of the client object serves as the key, so it identifies a client only while that
// object lives. RemoveClient has to run before the address can be used by another one.
QString TKRTSetupCommandServer::clientKey(TKRTFtpServerClient *client)
{
    return QString::number(quintptr(client));
}

void TKRTSetupCommandServer::AddClient(TKRTFtpServerClient *client)
{
    m_queues.insert(clientKey(client), std::make_unique<TQueuedList>());
}

void TKRTSetupCommandServer::RemoveClient(TKRTFtpServerClient *client) { m_queues.remove(clientKey(client)); }

// Null for a client that was not added; otherwise the table for this name is created when it does
// not exist yet. The server's queue keeps ownership.
MemTable *TKRTSetupCommandServer::GetQueuedTable(TKRTFtpServerClient *client, const QString &fileName)
{
    TQueuedList *queue = m_queues.find(clientKey(client));
    if (!queue)
        return nullptr;
    const QString key = SplitCommandFileName(fileName).key;
    if (MemTable *table = queue->find(key))
        return table;
    return &queue->insert(key, CreateCommandTable());
}

// Unlike GetQueuedTable, this creates nothing, so it can be asked without leaving an empty table
// in the queue.
bool TKRTSetupCommandServer::HasQueuedTable(TKRTFtpServerClient *client, const QString &fileName) const
{
    const TQueuedList *queue = m_queues.find(clientKey(client));
    return queue && queue->find(SplitCommandFileName(fileName).key);
}

void TKRTSetupCommandServer::DropQueuedTable(TKRTFtpServerClient *client, const QString &fileName)
{
    if (TQueuedList *queue = m_queues.find(clientKey(client)))
        queue->remove(SplitCommandFileName(fileName).key);
}

void TKRTSetupCommandServer::DispatchReceivedTable(TKRTFtpServerClient *client, MemTable &table, const QString &fileName)
{
    dispatchRows<TKRTReceiveCommandServer>(FindFile(fileName), table,
                                           [&](TKRTReceiveCommandServer &c) { c.FireReceiveEvent(client, table); });
}

// Clearing the queues also forgets the clients themselves, so they must be added again before
// GetQueuedTable returns a table for them.
void TKRTSetupCommandServer::Assign(const TKRTSetupCommandServer &other)
{
    m_queues.clear();
    AssignTree(other);
}

namespace {

struct MessageCommand {
    const char *name;
    TCommandTypes kinds;
};

// One bit per kind, so kinds can be combined: kStrings | kNoParm lets a command be sent either
// way.
constexpr TCommandTypes kStrings = commandTypeBit(ctTStrings);
constexpr TCommandTypes kTable = commandTypeBit(ctTkbmMemTable);
constexpr TCommandTypes kNoParm = commandTypeBit(ctNoParm);

// What the workstation sends, with the kinds allowed.
const MessageCommand kClientSends[] = {
    {"CheckUploadStatus", kStrings},   {"CheckIfPickedUp", kStrings},        {"Upload", kTable},
    {"TriggerDownload", kNoParm},      {"VerifyDownload", kStrings},         {"UpdateFlagStatus", kStrings},
    {"TriggerUpdateFlagStatus", kNoParm}, {"VerifyUpdateFlagStatus", kStrings},
};
// What the workstation receives, with the kinds it takes (the server sends these).
const MessageCommand kClientReceives[] = {
    {"UploadStatus", kStrings},
    {"PickedUp", kStrings | kNoParm},
    {"VerifyUpload", kTable},
    {"Download", kTable | kNoParm},
    {"VerifyUpdateFlagStatus", kStrings | kNoParm},
    {"UpdateFlagStatus", kStrings | kNoParm},
};

// Finds or creates the entry for the message file. The literals added must split to the same
// extension and base name as kMessageCommandFile, or the lookups would miss them on the next call.
template <class Setup>
TKRTFileName &messageFile(Setup &setup)
{
    const CommandFileName split = SplitCommandFileName(QString::fromLatin1(kMessageCommandFile));
    TKRTExtention *ext = setup.Extentions().find(split.extension);
    if (!ext)
        ext = &setup.Extentions().addExtention(QStringLiteral("Msg"));
    TKRTFileName *file = ext->FileNames().find(split.baseName);
    if (!file)
        file = &ext->FileNames().addFile(QStringLiteral("KVA"));
    return *file;
}

} // namespace

// Adds only what is missing, so it can be called repeatedly and leaves existing handlers and
// allowed kinds alone. New receive commands have no handlers yet, and their rows have no effect
// until one is assigned.
void ConfigureMessageCommands(TKRTSetupCommandClient &setup)
{
    TKRTCommand &commands = messageFile(setup).Commands();
    for (const MessageCommand &c : kClientSends)
        if (!commands.Sending().find(QLatin1String(c.name))) {
            TKRTSendCommand &send = commands.Sending().addNamed(std::make_unique<TKRTSendCommand>(), QLatin1String(c.name));
            send.TypesAllowed = c.kinds;
        }
    // The kinds in this table are not applied on the receiving side; here the handlers assigned
    // decide what is taken.
    for (const MessageCommand &c : kClientReceives)
        if (!commands.Receiving().find(QLatin1String(c.name)))
            commands.Receiving().addClientCommand(QLatin1String(c.name));
}

// Uses the same two tables with the roles swapped, so what one end sends is what the other knows
// how to receive. UpdateFlagStatus and VerifyUpdateFlagStatus occur in both tables without
// clashing, because sending and receiving are separate collections.
void ConfigureMessageCommands(TKRTSetupCommandServer &setup)
{
    TKRTCommand &commands = messageFile(setup).Commands();
    for (const MessageCommand &c : kClientReceives)
        if (!commands.Sending().find(QLatin1String(c.name))) {
            TKRTSendCommand &send = commands.Sending().addNamed(std::make_unique<TKRTSendCommand>(), QLatin1String(c.name));
            send.TypesAllowed = c.kinds;
        }
    for (const MessageCommand &c : kClientSends)
        if (!commands.Receiving().find(QLatin1String(c.name)))
            commands.Receiving().addNamed(std::make_unique<TKRTReceiveCommandServer>(), QLatin1String(c.name));
}

} // namespace orv::net
