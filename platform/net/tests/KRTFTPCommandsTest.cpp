// The command files: the configuration tree and its names, the file-name rules, queueing
// with its refusals, and dispatch of a received table to the receive events.

#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/TableText.h"
#include "platform/net/KRTFTPCommands.h"

#include <QBuffer>
#include <QPointer>

#include <gtest/gtest.h>

using namespace orv::net;
using orv::db::FieldType;
using orv::db::MemTable;

namespace {

// A client tree with "KVA.Msg" configured as the toolbox has it.
struct ClientSetup {
    TKRTSetupCommandClient setup;
    ClientSetup() { ConfigureMessageCommands(setup); }
};

// Moves the queued table of "KVA.Msg" through its wire form into a fresh command table.
std::unique_ptr<MemTable> overTheWire(TKRTSetupCommandClient &from)
{
    // The caller owns the table taken from the queue, so it is freed when this function returns;
    // only the reloaded copy goes back to the test.
    std::unique_ptr<MemTable> queued = from.TakeQueuedTable(QStringLiteral("KVA.Msg"));
    EXPECT_TRUE(queued);
    QBuffer wire;
    wire.open(QIODevice::ReadWrite);
    queued->first();
    orv::db::saveTableText(*queued, wire, orv::db::mtfSaveData | orv::db::mtfSaveBlobs);
    EXPECT_TRUE(wire.data().startsWith("@LHC"));
    auto received = TKRTSetupCommand::CreateCommandTable();
    // Saving left the buffer's position at its end, where loading would find nothing to read.
    wire.seek(0);
    orv::db::loadTableText(*received, wire);
    return received;
}

// Checks two separate results for each name: whether the tree knows the file, and the key it is
// split into. The key is the name without its folders, for either kind of slash, in upper case,
// and it is expected for unknown files as well. "KVA.Msg.Msg" shows the difference: base "KVA"
// with extension "Msg" is accepted, yet the key keeps all three parts.
TEST(CommandFileNameTest, SplitsAndMatchesAsTheServerDoes)
{
    ClientSetup c;
    struct Case {
        const char *name;
        bool isCommandFile;
        const char *key;
    } cases[] = {
        {"KVA.Msg", true, "KVA.MSG"},
        {"kva.msg", true, "KVA.MSG"},
        {"C:\\VIRTUAL\\X\\kva.msg", true, "KVA.MSG"},
        {"/home/user/KVA.MSG", true, "KVA.MSG"},
        {"KVA.Msg.bak", false, "KVA.MSG.BAK"},
        {"KVA", false, "KVA"},
        {"KVA.Msg.Msg", true, "KVA.MSG.MSG"}, // base name up to the first dot, extension the last
        {"OTHER.Msg", false, "OTHER.MSG"},
        {"", false, ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(c.setup.IsCommandFile(QString::fromLatin1(k.name)), k.isCommandFile);
        EXPECT_EQ(SplitCommandFileName(QString::fromLatin1(k.name)).key, QString::fromLatin1(k.key));
    }
}

TEST(CommandTreeTest, NamesAreCheckedForBlanksAndDuplicatesWithoutRegardToCase)
{
    TKRTSetupCommandClient setup;
    TKRTExtention &ext = setup.Extentions().addExtention(QStringLiteral("Msg"));
    // An item may exist without a name; only giving it a blank or a duplicate name is refused.
    EXPECT_EQ(setup.Extentions().add().displayName(), QStringLiteral("[Unknown]"));
    TKRTFileName &file = ext.FileNames().addFile(QStringLiteral("KVA"));
    TKRTSendCommand &send = file.Commands().Sending().add();
    EXPECT_EQ(send.displayName(), QStringLiteral("[Unknown]"));
    send.setCommand(QStringLiteral("Upload"));
    EXPECT_EQ(send.displayName(), QStringLiteral("Upload"));
    EXPECT_EQ(file.Commands().name(), QStringLiteral("Commands"));

    // Runs a step and returns the text of the orv::Exception it throws, or an empty string when it
    // throws none, so a refusal that fails to come shows up as a text mismatch. Exceptions of
    // other types pass through and fail the test.
    auto message = [](auto &&f) {
        try {
            f();
        } catch (const orv::Exception &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(message([&] { setup.Extentions().addExtention(QStringLiteral("MSG")); }),
              QStringLiteral("A File Extention already exists with this name"));
    EXPECT_EQ(message([&] { setup.Extentions().addExtention(QString()); }),
              QStringLiteral("File Extention is not allowed to be blank"));
    EXPECT_EQ(message([&] { ext.FileNames().addFile(QStringLiteral("kva")); }),
              QStringLiteral("A File already exists with this name"));
    EXPECT_EQ(message([&] { ext.FileNames().addFile(QString()); }), QStringLiteral("File Name is not allowed to be blank"));
    // Here add() makes an unnamed item first and the refusal comes from setCommand, unlike addFile
    // and addExtention, which take the name in the same call.
    EXPECT_EQ(message([&] { file.Commands().Sending().add().setCommand(QStringLiteral("UPLOAD")); }),
              QStringLiteral("A File already exists with this name"));
    EXPECT_EQ(message([&] { send.setCommand(QString()); }), QStringLiteral("Command is not allowed to be blank"));
    EXPECT_EQ(message([&] { file.Commands().Receiving().addClientCommand(QString()); }),
              QStringLiteral("Command is not allowed to be blank"));
    // Refused names added nothing, and renaming an item to its own name is no duplicate.
    EXPECT_EQ(ext.FileNames().count(), 1);
    // Called outside the helper on purpose: an exception here would fail the test. The new name
    // differs from the old only in case, so it would clash if the item were compared with itself.
    send.setCommand(QStringLiteral("upload"));
}

// Ownership is the rule under test: with the flag true the queue call takes over the parameter and
// frees it even when it refuses the command, while with false the caller keeps it. A caller that
// passes true must therefore not touch the object afterwards, whatever the result.
TEST(CommandQueueTest, RefusalsQueueNothingAndStillFreeTheParameter)
{
    ClientSetup c;
    // An empty table for "Upload": refused, yet freed when asked.
    QPointer<MemTable> empty = new MemTable;
    // The table has a field and is open but holds no record, which is what makes "Upload" refuse
    // it.
    empty->addField(QStringLiteral("UMessageId"), FieldType::Long);
    empty->open();
    EXPECT_FALSE(c.setup.QueueMemTableCommand(QStringLiteral("KVA.Msg"), QStringLiteral("Upload"), true, empty.data()));
    // A QPointer turns null when its object is destroyed, so this proves the refused table was
    // deleted.
    EXPECT_TRUE(empty.isNull());
    EXPECT_FALSE(c.setup.HasQueuedTable(QStringLiteral("KVA.Msg")));

    // A list for a command that takes no parameter; an unknown command; an unknown file.
    struct Case {
        const char *file;
        const char *command;
    } refused[] = {{"KVA.Msg", "TriggerDownload"}, {"KVA.Msg", "NoSuchCommand"}, {"OTHER.Msg", "CheckIfPickedUp"}};
    for (const Case &k : refused) {
        SCOPED_TRACE(k.command);
        // Each round needs a new list on the heap, because the call with true takes it over.
        auto *lines = new QStringList{QStringLiteral("1")};
        EXPECT_FALSE(c.setup.QueueStringsCommand(QString::fromLatin1(k.file), QString::fromLatin1(k.command), true, lines));
    }
    // "Upload" accepts only a table, so queueing it without a parameter is refused as well.
    EXPECT_FALSE(c.setup.QueueNoParmCommand(QStringLiteral("KVA.Msg"), QStringLiteral("Upload")));
    EXPECT_FALSE(c.setup.HasQueuedTable(QStringLiteral("KVA.Msg")));
    EXPECT_EQ(c.setup.queuedCount(), 0);

    // Not asked to free: the caller keeps the table.
    MemTable kept;
    kept.addField(QStringLiteral("UMessageId"), FieldType::Long);
    kept.open();
    // This table lives on the stack, so the flag must be false; being still open afterwards shows
    // that the refusal left it alone.
    EXPECT_FALSE(c.setup.QueueMemTableCommand(QStringLiteral("KVA.Msg"), QStringLiteral("Upload"), false, &kept));
    EXPECT_TRUE(kept.active());
}

// Takes three commands, one of each parameter kind, from a client's queue through the saved text
// form to a server tree, and expects the server's events in the order of queueing. The handlers
// add to one shared list, so a lost, repeated or swapped command changes the result.
TEST(CommandQueueTest, QueuedCommandsFireInQueueingOrderAtTheReceiver)
{
    ClientSetup sender;
    QStringList picked{QStringLiteral("101"), QStringLiteral("102")};
    // The lower-case file name must reach the same queue as "KVA.Msg" below, and the list is on
    // the stack, hence false.
    EXPECT_TRUE(sender.setup.QueueStringsCommand(QStringLiteral("kva.msg"), QStringLiteral("CheckIfPickedUp"), false, &picked));
    auto *messages = new MemTable;
    messages->addField(QStringLiteral("UMessageId"), FieldType::Long);
    messages->addField(QStringLiteral("Subject"), FieldType::Alpha, 128);
    messages->open();
    messages->append();
    messages->fieldByName(QStringLiteral("UMessageId"))->setAsInteger(7);
    // The accented letter checks that text inside the nested table survives both the queueing and
    // the wire form.
    messages->fieldByName(QStringLiteral("Subject"))->setAsString(QStringLiteral("Roof \u00e9tage"));
    messages->post();
    EXPECT_TRUE(sender.setup.QueueMemTableCommand(QStringLiteral("KVA.Msg"), QStringLiteral("Upload"), true, messages));
    EXPECT_TRUE(sender.setup.QueueNoParmCommand(QStringLiteral("KVA.Msg"), QStringLiteral("TriggerDownload")));
    // The count is of files with a queued table, not of commands: three commands for one file give
    // 1 here, and three records in the table below.
    EXPECT_EQ(sender.setup.queuedCount(), 1);
    std::unique_ptr<MemTable> wire = overTheWire(sender.setup);
    EXPECT_EQ(wire->recordCount(), 3);

    // The receiving side: a server tree mirrors the client's.
    TKRTSetupCommandServer server;
    ConfigureMessageCommands(server);
    QStringList order;
    // FindFile returns a pointer to const, but the events have to be assigned; casting the const
    // away is valid because the server object itself is not const.
    TKRTFileName *file = const_cast<TKRTFileName *>(server.FindFile(QStringLiteral("KVA.Msg")));
    ASSERT_TRUE(file);
    auto &receiving = file->Commands().Receiving();
    static_cast<TKRTReceiveCommandServer *>(receiving.find(QStringLiteral("CheckIfPickedUp")))->OnReceiveStrings =
        [&](TKRTFtpServerClient *, const QStringList &lines) { order << QStringLiteral("strings:") + lines.join(QLatin1Char(',')); };
    static_cast<TKRTReceiveCommandServer *>(receiving.find(QStringLiteral("Upload")))->OnReceiveMemTable =
        [&](TKRTFtpServerClient *, MemTable &t) {
            order << QStringLiteral("table:%1:%2").arg(t.fieldByName(QStringLiteral("UMessageId"))->asInteger())
                         .arg(t.fieldByName(QStringLiteral("Subject"))->asString());
        };
    static_cast<TKRTReceiveCommandServer *>(receiving.find(QStringLiteral("triggerdownload")))->OnReceiveNoParm =
        [&](TKRTFtpServerClient *) { order << QStringLiteral("noparm"); };
    // The handlers ignore the client argument, so null will do here. The full path in upper case
    // must still lead to "KVA.Msg".
    server.DispatchReceivedTable(nullptr, *wire, QStringLiteral("C:\\X\\KVA.MSG"));
    EXPECT_EQ(order, (QStringList{QStringLiteral("strings:101,102"), QStringLiteral("table:7:Roof \u00e9tage"),
                                  QStringLiteral("noparm")}));
}

TEST(CommandDispatchTest, AKindWithoutItsEventAndUnknownRowsFireNothing)
{
    // Rows as a server would send them: "PickedUp" as no parameter although only the
    // strings event is assigned, an unknown command, and an unknown kind.
    auto table = TKRTSetupCommand::CreateCommandTable();
    auto row = [&](const char *name, const char *kind, const QByteArray &param) {
        table->append();
        table->fieldByName(QStringLiteral("CommandName"))->setAsString(QString::fromLatin1(name));
        table->fieldByName(QStringLiteral("CommandType"))->setAsString(QString::fromLatin1(kind));
        table->fieldByName(QStringLiteral("Command"))->setAsBytes(param);
        table->post();
    };
    row("PickedUp", "ctNoParm", {});
    row("Unconfigured", "ctTStrings", "1\r\n");
    row("UploadStatus", "ctSomethingElse", "1=0\r\n");
    // The one row that should fire: its command is configured, its kind is known and the matching
    // event is assigned. The two lines reach the handler as separate strings, joined below as
    // "5=0,6=1".
    row("UploadStatus", "ctTStrings", "5=0\r\n6=1\r\n");
    // Same command, but only its strings event is assigned, so a row of the single-string kind
    // stays silent.
    row("UploadStatus", "ctString", "plain");

    ClientSetup c;
    auto &receiving = const_cast<TKRTFileName *>(c.setup.FindFile(QStringLiteral("KVA.Msg")))->Commands().Receiving();
    QStringList fired;
    // The handler copies the loop's name variable; a reference to it would dangle by the time the
    // dispatch runs.
    for (const char *name : {"PickedUp", "UploadStatus"})
        static_cast<TKRTReceiveCommandClient *>(receiving.find(QString::fromLatin1(name)))->OnReceiveStrings =
            [&, name](const QStringList &lines) { fired << QString::fromLatin1(name) + QLatin1Char(':') + lines.join(QLatin1Char(',')); };
    c.setup.DispatchReceivedTable(*table, QStringLiteral("KVA.Msg"));
    EXPECT_EQ(fired, QStringList{QStringLiteral("UploadStatus:5=0,6=1")});
    // A file that is not configured dispatches nothing.
    fired.clear();
    // The same table as before, with only the extension changed, so the silence can come only from
    // the file name.
    c.setup.DispatchReceivedTable(*table, QStringLiteral("KVA.Txt"));
    EXPECT_TRUE(fired.isEmpty());
}

// The target gets its own tree and a queued command first; otherwise an empty queue after Assign
// would prove nothing.
TEST(CommandTreeTest, AssignCopiesNamesKindsAndEventsAndEmptiesTheQueue)
{
    ClientSetup from;
    int calls = 0;
    auto &receiving = const_cast<TKRTFileName *>(from.setup.FindFile(QStringLiteral("KVA.Msg")))->Commands().Receiving();
    // Set only on the source. The copied handler still refers to this test's counter, so a
    // dispatch on the target that raises it shows that the event itself was copied.
    static_cast<TKRTReceiveCommandClient *>(receiving.find(QStringLiteral("Download")))->OnReceiveNoParm = [&] { ++calls; };

    TKRTSetupCommandClient to;
    ConfigureMessageCommands(to);
    EXPECT_TRUE(to.QueueNoParmCommand(QStringLiteral("KVA.Msg"), QStringLiteral("TriggerDownload")));
    to.Assign(from.setup);
    EXPECT_FALSE(to.HasQueuedTable(QStringLiteral("KVA.Msg")));
    const TKRTFileName *copied = to.FindFile(QStringLiteral("KVA.Msg"));
    ASSERT_TRUE(copied);
    const TKRTSendCommand *upload = copied->Commands().Sending().find(QStringLiteral("Upload"));
    ASSERT_TRUE(upload);
    // The allowed kinds are a set of bits; comparing for equality shows that the table kind was
    // copied and that no other kind came with it.
    EXPECT_EQ(upload->TypesAllowed, commandTypeBit(ctTkbmMemTable));
    auto table = TKRTSetupCommand::CreateCommandTable();
    table->append();
    table->fieldByName(QStringLiteral("CommandName"))->setAsString(QStringLiteral("Download"));
    table->fieldByName(QStringLiteral("CommandType"))->setAsString(QStringLiteral("ctNoParm"));
    table->post();
    to.DispatchReceivedTable(*table, QStringLiteral("KVA.Msg"));
    EXPECT_EQ(calls, 1);
}

} // namespace
