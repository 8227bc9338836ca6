#pragma once
// Named commands carried over FTP as "virtual" files: storing or retrieving a configured
// NAME.EXT moves a command table (a memory table with one row per command, saved in its
// text form inside the compressed container) instead of a disk file.
//
// The configuration tree says, per file, which commands this side may send (with the
// parameter kinds each accepts) and which it can receive (with one handler per kind):
//   setup command -> extensions -> file names -> commands -> sending / receiving.
// The client's setup command also keeps the queue of command tables waiting to be
// stored; the server's keeps one such queue per connected client.

#include "platform/db/MemTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace orv::net {

class TKRTFtpServerClient; // a server's connection to one client

enum TCommandTypeClass { ctTkbmMemTable = 0, ctTStrings = 1, ctString = 2, ctNoParm = 3 };
// A set of kinds: bit n for kind n.
using TCommandTypes = unsigned;
inline constexpr TCommandTypes commandTypeBit(TCommandTypeClass c) { return 1u << unsigned(c); }
// The kind's name as a command table stores it ("ctTStrings").
QString CommandTypeName(TCommandTypeClass kind);
// False for a name outside the four.
bool CommandTypeFromName(const QString &name, TCommandTypeClass &kind);

// The text shown for an item until it has a name.
inline constexpr const char *kUnknownDisplayName = "[Unknown]";

class TKRTNamedCollectionBase;

// An item of one of the tree's collections, known by its name.
class TKRTNamedItem {
public:
    virtual ~TKRTNamedItem();
    const QString &name() const { return m_name; }
    QString displayName() const { return m_name.isEmpty() ? QString::fromLatin1(kUnknownDisplayName) : m_name; }

protected:
    // Checks the name against the blank rule and the other items of the collection.
    void setItemName(const QString &name);

private:
    friend class TKRTNamedCollectionBase;
    TKRTNamedCollectionBase *m_owner = nullptr;
    QString m_name;
};

class TKRTNamedCollectionBase {
public:
    virtual ~TKRTNamedCollectionBase();
    virtual int count() const = 0;
    virtual TKRTNamedItem &itemAt(int i) const = 0;

protected:
    TKRTNamedCollectionBase(const char *blankError, const char *duplicateError)
        : m_blankError(blankError), m_duplicateError(duplicateError)
    {
    }
    void adopt(TKRTNamedItem &item) { item.m_owner = this; }
    void adoptNamed(TKRTNamedItem &item, const QString &name)
    {
        checkName(name, nullptr);
        item.m_owner = this;
        item.m_name = name;
    }
    // Throws the collection's error when `name` is blank or held by another item.
    void checkName(const QString &name, const TKRTNamedItem *self) const;

private:
    friend class TKRTNamedItem;
    const char *m_blankError;
    const char *m_duplicateError;
};

// An owned collection of items of type T; items are found by name without regard to case.
template <class T>
class TKRTCollection : public TKRTNamedCollectionBase {
public:
    TKRTCollection(const char *blankError, const char *duplicateError)
        : TKRTNamedCollectionBase(blankError, duplicateError)
    {
    }
    int count() const override { return int(m_items.size()); }
    T &itemAt(int i) const override { return *m_items.at(size_t(i)); }
    T *find(const QString &name) const
    {
        for (const auto &item : m_items)
            if (!item->name().isEmpty() && item->name().compare(name, Qt::CaseInsensitive) == 0)
                return item.get();
        return nullptr;
    }
    T &add() { return add(std::make_unique<T>()); }
    T &add(std::unique_ptr<T> item)
    {
        adopt(*item);
        m_items.push_back(std::move(item));
        return *m_items.back();
    }
    // Adds `item` under `name`; nothing is added when the name is refused.
    T &addNamed(std::unique_ptr<T> item, const QString &name)
    {
        adoptNamed(*item, name);
        m_items.push_back(std::move(item));
        return *m_items.back();
    }
    void clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

class TKRTSendCommand : public TKRTNamedItem {
public:
    const QString &Command() const { return name(); }
    void setCommand(const QString &command) { setItemName(command); }
    TCommandTypes TypesAllowed = 0;
};

// A command table positioned on the row to fire.
using TCommandTable = orv::db::MemTable;

class TKRTReceiveCommand : public TKRTNamedItem {
public:
    const QString &Command() const { return name(); }
    void setCommand(const QString &command) { setItemName(command); }
    virtual void assignEvents(const TKRTReceiveCommand &other) = 0;
};

class TKRTReceiveCommandClient : public TKRTReceiveCommand {
public:
    std::function<void(orv::db::MemTable &table)> OnReceiveMemTable;
    std::function<void(const QString &text)> OnReceiveString;
    std::function<void(const QStringList &lines)> OnReceiveStrings;
    std::function<void()> OnReceiveNoParm;

    // Decodes the current row of `table` and calls the event of its kind; true when one
    // was called. Errors while loading the parameter propagate.
    bool FireReceiveEvent(TCommandTable &table);
    void assignEvents(const TKRTReceiveCommand &other) override;
};

class TKRTReceiveCommandServer : public TKRTReceiveCommand {
public:
    std::function<void(TKRTFtpServerClient *, orv::db::MemTable &table)> OnReceiveMemTable;
    std::function<void(TKRTFtpServerClient *, const QString &text)> OnReceiveString;
    std::function<void(TKRTFtpServerClient *, const QStringList &lines)> OnReceiveStrings;
    std::function<void(TKRTFtpServerClient *)> OnReceiveNoParm;

    bool FireReceiveEvent(TKRTFtpServerClient *client, TCommandTable &table);
    void assignEvents(const TKRTReceiveCommand &other) override;
};

class TKRTSendCommands : public TKRTCollection<TKRTSendCommand> {
public:
    TKRTSendCommands();
};

// Its items are server or client receive commands, as the tree's owner is.
class TKRTReceiveCommands : public TKRTCollection<TKRTReceiveCommand> {
public:
    explicit TKRTReceiveCommands(bool server);
    bool forServer() const { return m_server; }
    TKRTReceiveCommand &addCommand();
    TKRTReceiveCommandClient &addClientCommand(const QString &command);

private:
    bool m_server;
};

class TKRTCommand : public TKRTNamedItem {
public:
    explicit TKRTCommand(bool server = false);
    TKRTSendCommands &Sending() { return m_sending; }
    TKRTReceiveCommands &Receiving() { return m_receiving; }
    const TKRTSendCommands &Sending() const { return m_sending; }
    const TKRTReceiveCommands &Receiving() const { return m_receiving; }
    void Assign(const TKRTCommand &other);

private:
    friend class TKRTCommands;
    TKRTSendCommands m_sending;
    TKRTReceiveCommands m_receiving;
};

// The one-item collection of a file name, its item named "Commands".
class TKRTCommands : public TKRTCollection<TKRTCommand> {
public:
    explicit TKRTCommands(bool server);
};

class TKRTFileName : public TKRTNamedItem {
public:
    explicit TKRTFileName(bool server = false);
    const QString &FileName() const { return name(); }
    void setFileName(const QString &fileName) { setItemName(fileName); }
    TKRTCommand &Commands() { return m_commands.itemAt(0); }
    const TKRTCommand &Commands() const { return m_commands.itemAt(0); }

private:
    TKRTCommands m_commands;
};

class TKRTFileNames : public TKRTCollection<TKRTFileName> {
public:
    explicit TKRTFileNames(bool server);
    TKRTFileName &addFile(const QString &fileName);

private:
    bool m_server;
};

class TKRTExtention : public TKRTNamedItem {
public:
    explicit TKRTExtention(bool server = false);
    const QString &Extention() const { return name(); }
    void setExtention(const QString &extension) { setItemName(extension); }
    TKRTFileNames &FileNames() { return m_fileNames; }
    const TKRTFileNames &FileNames() const { return m_fileNames; }

private:
    TKRTFileNames m_fileNames;
};

class TKRTExtentions : public TKRTCollection<TKRTExtention> {
public:
    explicit TKRTExtentions(bool server);
    TKRTExtention &addExtention(const QString &extension);

private:
    bool m_server;
};

// How a file name splits: the extension after the last ".", the base name (without the
// folder) up to its first ".", and the queue key (the name without the folder); all
// upper-case. A name without a dot has an empty base name.
struct CommandFileName {
    QString extension;
    QString baseName;
    QString key;
};
CommandFileName SplitCommandFileName(const QString &fileName);

// Queued command tables by key, owned.
template <class T>
class TQueuedListOf {
public:
    T *find(const QString &key) const
    {
        const auto it = m_items.find(key);
        return it == m_items.end() ? nullptr : it->second.get();
    }
    T &insert(const QString &key, std::unique_ptr<T> item) { return *(m_items[key] = std::move(item)); }
    void remove(const QString &key) { m_items.erase(key); }
    std::unique_ptr<T> take(const QString &key)
    {
        const auto it = m_items.find(key);
        if (it == m_items.end())
            return nullptr;
        std::unique_ptr<T> item = std::move(it->second);
        m_items.erase(it);
        return item;
    }
    int count() const { return int(m_items.size()); }
    void clear() { m_items.clear(); }

private:
    std::map<QString, std::unique_ptr<T>> m_items;
};
using TQueuedList = TQueuedListOf<orv::db::MemTable>;

class TKRTSetupCommand : public TKRTNamedItem {
public:
    explicit TKRTSetupCommand(bool server);
    ~TKRTSetupCommand() override;

    TKRTExtentions &Extentions() { return m_extentions; }
    const TKRTExtentions &Extentions() const { return m_extentions; }

    // A new open command table: UId (autoincrement), CommandName (100), CommandType (30)
    // and Command (blob), with the container's four compression hooks.
    static std::unique_ptr<orv::db::MemTable> CreateCommandTable();
    // Whether `fileName` is a configured command file; false when it cannot be split.
    bool IsCommandFile(const QString &fileName) const;
    // The configured file of `fileName`; nullptr when there is none.
    const TKRTFileName *FindFile(const QString &fileName) const;

protected:
    void AssignTree(const TKRTSetupCommand &other);

private:
    TKRTExtentions m_extentions;
    bool m_server;
};

class TKRTSetupCommandClient : public TKRTSetupCommand {
public:
    TKRTSetupCommandClient();

    // The table queued under `key` (an upper-case file name without folder), made when
    // missing.
    orv::db::MemTable &GetQueuedTable(const QString &key);
    bool HasQueuedTable(const QString &fileName) const;
    // Takes the table queued for `fileName` out of the queue; nullptr when there is none.
    std::unique_ptr<orv::db::MemTable> TakeQueuedTable(const QString &fileName);

    // Queue a command with its parameter. With `freeParameter` the parameter is deleted
    // afterwards, whatever the result. False (and nothing queued) when the file or the
    // command is not configured for sending, the kind is not allowed, or a memory table
    // has no rows.
    bool QueueStringsCommand(const QString &fileName, const QString &commandName, bool freeParameter,
                             QStringList *lines);
    bool QueueMemTableCommand(const QString &fileName, const QString &commandName, bool freeParameter,
                              orv::db::MemTable *table);
    bool QueueNoParmCommand(const QString &fileName, const QString &commandName);

    // Fires the receive events of the file `hostFileName` for each row of `table`, in
    // the table's order; rows of commands not configured are skipped.
    void DispatchReceivedTable(orv::db::MemTable &table, const QString &hostFileName);

    // Copies the tree (names, kinds, events) of `other`, after emptying the queue.
    void Assign(const TKRTSetupCommandClient &other);
    int queuedCount() const { return m_queue.count(); }

private:
    const TKRTSendCommand *sendCommand(const QString &fileName, const QString &commandName) const;
    void appendRow(const QString &fileName, const QString &commandName, TCommandTypeClass kind,
                   const QByteArray &parameter);

    TQueuedList m_queue;
};

class TKRTSetupCommandServer : public TKRTSetupCommand {
public:
    TKRTSetupCommandServer();

    void AddClient(TKRTFtpServerClient *client);
    void RemoveClient(TKRTFtpServerClient *client);
    // The table queued for `client` and `fileName`, made when missing; nullptr when the
    // client has no queue.
    orv::db::MemTable *GetQueuedTable(TKRTFtpServerClient *client, const QString &fileName);
    bool HasQueuedTable(TKRTFtpServerClient *client, const QString &fileName) const;
    void DropQueuedTable(TKRTFtpServerClient *client, const QString &fileName);
    void DispatchReceivedTable(TKRTFtpServerClient *client, orv::db::MemTable &table, const QString &fileName);
    void Assign(const TKRTSetupCommandServer &other);

private:
    static QString clientKey(TKRTFtpServerClient *client);
    TQueuedListOf<TQueuedList> m_queues;
};

// The one-item collection that an FTP component owns, its item named "SetupCommands".
template <class Setup>
class TKRTSetupCommands {
public:
    Setup &item()
    {
        if (!m_item)
            m_item = std::make_unique<Setup>();
        return *m_item;
    }

private:
    std::unique_ptr<Setup> m_item;
};

// The warehouse message exchange's command file and its command set, client side.
inline constexpr const char *kMessageCommandFile = "KVA.Msg";
void ConfigureMessageCommands(TKRTSetupCommandClient &setup);
// The server's mirror image: it receives what the client sends and sends what it receives.
void ConfigureMessageCommands(TKRTSetupCommandServer &setup);

} // namespace orv::net
