// The message synchronisation of each toolbox login against the test warehouse: the
// commands and their lines or tables, each answer's effect on Messages.DB, the
// acknowledgements that go up with the next store or at the end, a failed transfer, and
// an UpdateFlagStatus answer that names no local message.
#include "exchange/tests/WarehouseFixture.h"

#include "exchange/tests/MessageAnswers.h"
#include "exchange/tests/MessageRows.h"

#include "platform/core/DateNumbers.h"
#include "platform/db/Field.h"
#include "platform/db/TableText.h"
#include "platform/net/KRTFtp.h"

#include <QBuffer>
#include <QLabel>

namespace {

using orv::db::FieldType;
using orv::db::MemTable;

// Logs in against a test warehouse and checks both directions of the message exchange: the command
// files that were stored there and the state of the local message table afterwards. A test adds
// local messages, queues the answers in the order in which the login will retrieve them, and then
// connects. The stored files are decoded into lists of this type, one entry for each command with
// its raw parameter, so that the tests can compare names, lines and order.
struct SentCommand {
    QString name;
    QByteArray parameter;
    QStringList lines() const
    {
        // The parameter holds lines parted by CR LF. Empty parts are removed, so a closing line
        // break adds no entry.
        QStringList l = QString::fromLatin1(parameter).split(QStringLiteral("\r\n"));
        l.removeAll(QString());
        return l;
    }
};

class MessageSyncTest : public WarehouseFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first; root and warehouse are used right after it.
        WarehouseFixture::SetUp();
        // Server id 500 is the one AddTestMessage gives its rows by default, which ties them to
        // this claim.
        setClaimRow(1, {{"SRVClaimId", 500}});
        // A second drawer and claim of user 2, with server id 600, supply a claim whose messages
        // must stay out of the exchange.
        appendRow(root, QStringLiteral("Boxes.db"), {{"BoxID", 2}, {"BoxName", QStringLiteral("Theirs")}, {"UserID", 2}});
        appendRow(root, QStringLiteral("Claims.db"), {{"ClaimId", 2}, {"BoxID", 2}, {"UserID", 2}, {"SRVClaimId", 600}});
        answers = std::make_unique<MessageAnswers>(*warehouse);
    }

    // Returns the local UMessageId, the key under which the warehouse reports on messages that
    // have no server id yet.
    int addMessage(orv::test::RowValues values) const { return AddTestMessage(root, values); }
    // Opens the table anew on each call, so it sees what the login has written.
    QVariant stored(const char *key, int id, const char *field) const { return StoredMessageField(root, key, id, field); }
    void answer(std::initializer_list<std::pair<const char *, QStringList>> commands) { answers->strings(commands); }
    void answerTable(const char *name, MemTable &table) { answers->table(name, table); }
    // Each stored command file, as its commands.
    QList<QList<SentCommand>> sent() const
    {
        QList<QList<SentCommand>> files;
        for (const QByteArray &wire : warehouse->storedTables()) {
            // One stored table is one command file, and each of its rows is one command with a
            // name and a parameter.
            auto table = orv::test::TestWarehouse::readTable(wire);
            QList<SentCommand> commands;
            for (table->first(); !table->eof(); table->next())
                commands << SentCommand{table->fieldByName(QStringLiteral("CommandName"))->asString(),
                                        table->fieldByName(QStringLiteral("Command"))->asBytes()};
            files << commands;
        }
        return files;
    }
    static QStringList names(const QList<SentCommand> &file)
    {
        QStringList n;
        for (const SentCommand &c : file)
            n << c.name;
        return n;
    }
    // Names and types run in parallel and the number of types ends the loop, so the array must
    // hold at least as many names. Alpha fields get 128 characters; other types need no size.
    static std::unique_ptr<MemTable> messageTable(const char *const *fields, std::initializer_list<FieldType> types)
    {
        auto t = std::make_unique<MemTable>();
        int i = 0;
        for (FieldType type : types) {
            t->addField(QLatin1String(fields[i++]), type, type == FieldType::Alpha ? 128 : 0);
        }
        t->open();
        return t;
    }
    // isHidden() reports the label's own state, whereas isVisible() would also be false while the
    // form itself is not on screen.
    bool synchronized(TForm_ZUK2 &f) const { return !f.findChild<QLabel *>(QStringLiteral("lblCheck4"))->isHidden(); }

    std::unique_ptr<MessageAnswers> answers;
};

TEST_F(MessageSyncTest, WithoutMessagesOnlyTheTwoTriggersGo)
{
    TForm_ZUK2 f;
    connectTo(f, f.PConnect);
    const auto files = sent();
    // With nothing to check, update or upload, the two triggers are the whole exchange, each in a
    // file of its own.
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(names(files[0]), QStringList{QStringLiteral("TriggerUpdateFlagStatus")});
    EXPECT_EQ(names(files[1]), QStringList{QStringLiteral("TriggerDownload")});
    EXPECT_TRUE(synchronized(f));
    EXPECT_FALSE(f.NewMessagesArrived);
}

TEST_F(MessageSyncTest, EachCommandAndEachAnswer)
{
    const QDateTime sent1(QDate(2024, 3, 1), QTime(9, 0));
    // An own message without a server id: its upload was never confirmed, so the login has to ask
    // about it.
    const int unconfirmed = addMessage({{"IsOwner", true}, {"Subject", QStringLiteral("lost?")}});
    // This one has a server id but no sent time, which is enough to be asked about as well.
    const int statusOne = addMessage({{"IsOwner", true}, {"SRVMessageId", 210}});
    // A local flag change that still has to go up, with the flag set to complete.
    addMessage({{"SRVMessageId", 200}, {"HasFlagChanged", true}, {"IsFlagComplete", true}, {"IsFlagged", true}});
    // Own, sent and without a Received time, so the login asks whether it was picked up.
    addMessage({{"SRVMessageId", 201}, {"IsOwner", true}, {"Sent", sent1}});
    // The new message to upload. Its subject of 140 characters is longer than the 128 that go up.
    const int fresh = addMessage({{"IsOwner", true}, {"IsNew", true}, {"SRVParentMessageId", 200}, {"SRVParentReplyMessageId", 200},
                                  {"Subject", QString(140, QLatin1Char('s'))}, {"Message", QStringLiteral("text\r\nline")},
                                  {"IsFlagged", true}, {"ReplyBy", QDateTime(QDate(2024, 4, 2), QTime(0, 0))}});
    addMessage({{"SRVMessageId", 202}, {"IsFlagged", true}, {"Subject", QStringLiteral("old")}});
    addMessage({{"SRVMessageId", 203}, {"IsFlagged", true}});
    // Another user's claim: in no set.
    addMessage({{"SRVClaimId", 600}, {"IsOwner", true}, {"IsNew", true}});

    // The answers are used up in this order, so it must follow the login's sequence: upload
    // status, flag changes sent, flag changes fetched, picked up, upload, download. Here 0 says
    // that the warehouse does not have the message and 1 that it does.
    answer({{"UploadStatus", {QStringLiteral("%1=0").arg(unconfirmed), QStringLiteral("%1=1").arg(statusOne)}}});
    answer({{"VerifyUpdateFlagStatus", {QStringLiteral("200")}}});
    // Three cases: 202 changes from not complete to complete, 999 exists in no local row, and 203
    // already has the value 0.
    answer({{"UpdateFlagStatus", {QStringLiteral("202=1"), QStringLiteral("999=0"), QStringLiteral("203=0")}}});
    answer({{"PickedUp", {QStringLiteral("201=45000.5")}}});
    const char *const verifyFields[] = {"UMessageId", "SRVMessageId", "Sent"};
    auto verify = messageTable(verifyFields, {FieldType::Long, FieldType::Long, FieldType::Timestamp});
    // The unconfirmed message gets a server id here too, because the status 0 above sends it up
    // together with the new one.
    for (const auto &[local, server] : {std::pair{fresh, 301}, std::pair{unconfirmed, 302}}) {
        verify->append();
        verify->fieldByName(QStringLiteral("UMessageId"))->setAsInteger(local);
        verify->fieldByName(QStringLiteral("SRVMessageId"))->setAsInteger(server);
        verify->fieldByName(QStringLiteral("Sent"))->setAsDateTime(QDateTime(QDate(2024, 3, 7), QTime(15, 30)));
        verify->post();
    }
    answerTable("VerifyUpload", *verify);
    auto download = MessageAnswers::downloadTable();
    // Id 202 exists locally and is overwritten; 400 is unknown and is added as a reply to 200.
    MessageAnswers::addDownload(*download, 202, 500, 0, QStringLiteral("down 202"));
    MessageAnswers::addDownload(*download, 400, 500, 200, QStringLiteral("down 400"), true);
    // Returns to the row of 400, which addDownload has already posted, to give it a reply-by
    // value. Row 202 keeps an unset one, so both ways of having no date are covered.
    download->last();
    download->edit();
    // A reply-by day number of 0: no date.
    download->fieldByName(QStringLiteral("ReplyBy"))->setAsDateTime(orv::NumberToDateTime(0));
    download->post();
    answerTable("Download", *download);

    TForm_ZUK2 f;
    connectTo(f, f.PConnect);
    EXPECT_TRUE(synchronized(f)) << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(f.NewMessagesArrived);

    const auto files = sent();
    // Six stores, each matched by one of the queued answers, and a seventh that carries the last
    // acknowledgement.
    ASSERT_EQ(files.size(), 7);
    EXPECT_EQ(names(files[0]), QStringList{QStringLiteral("CheckUploadStatus")});
    // Without a server id, or without a sent time.
    EXPECT_EQ(files[0][0].lines(), (QStringList{QStringLiteral("%1=500").arg(unconfirmed), QStringLiteral("%1=500").arg(statusOne)}));
    EXPECT_EQ(names(files[1]), QStringList{QStringLiteral("UpdateFlagStatus")});
    // The line pairs the server id with the completion flag: message 200 is complete, hence 200=1.
    EXPECT_EQ(files[1][0].lines(), QStringList{QStringLiteral("200=1")});
    EXPECT_EQ(names(files[2]), QStringList{QStringLiteral("TriggerUpdateFlagStatus")});
    // The acknowledgement queued by the answer travels with the next store.
    EXPECT_EQ(names(files[3]), (QStringList{QStringLiteral("VerifyUpdateFlagStatus"), QStringLiteral("CheckIfPickedUp")}));
    // 203 is acknowledged although nothing changed in it, while 999 is left out because no local
    // message has that id.
    EXPECT_EQ(files[3][0].lines(), (QStringList{QStringLiteral("202"), QStringLiteral("203")}));
    // Both are own messages with a server id and no Received time; 200, 202 and 203 are not own
    // messages and are not asked about.
    EXPECT_EQ(files[3][1].lines(), (QStringList{QStringLiteral("210"), QStringLiteral("201")}));
    ASSERT_EQ(names(files[4]), QStringList{QStringLiteral("Upload")});
    {
        MemTable upload;
        // QBuffer needs a changeable byte array, so the parameter is copied out of the const list.
        QByteArray bytes = files[4][0].parameter;
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        orv::db::loadTableText(upload, in);
        // The unconfirmed message marked for upload again goes up with the new one.
        ASSERT_EQ(upload.recordCount(), 2);
        ASSERT_TRUE(upload.locate(QStringLiteral("UMessageId"), {fresh}));
        EXPECT_EQ(upload.fieldByName(QStringLiteral("SRVParentMessageId"))->asInteger(), 200);
        // 140 characters were stored locally and 128 arrive.
        EXPECT_EQ(upload.fieldByName(QStringLiteral("Subject"))->asString(), QString(128, QLatin1Char('s')));
        EXPECT_EQ(upload.fieldByName(QStringLiteral("Message"))->asString(), QStringLiteral("text\r\nline"));
        EXPECT_TRUE(upload.fieldByName(QStringLiteral("IsFlagged"))->asBoolean());
        EXPECT_EQ(upload.fieldByName(QStringLiteral("ReplyBy"))->asDate(), QDate(2024, 4, 2));
        ASSERT_TRUE(upload.locate(QStringLiteral("UMessageId"), {unconfirmed}));
        // A message without a reply-by date must go up with a null field and not with some default
        // date.
        EXPECT_TRUE(upload.fieldByName(QStringLiteral("ReplyBy"))->isNull());
    }
    EXPECT_EQ(names(files[5]), QStringList{QStringLiteral("TriggerDownload")});
    // VerifyDownload is stored once more after the last retrieval.
    EXPECT_EQ(names(files[6]), QStringList{QStringLiteral("VerifyDownload")});
    // The overwritten message and the added one are both acknowledged.
    EXPECT_EQ(files[6][0].lines(), (QStringList{QStringLiteral("202"), QStringLiteral("400")}));

    // UploadStatus 0 marked it new, the upload cleared it again; status 1 changed nothing.
    EXPECT_FALSE(stored("UMessageId", unconfirmed, "IsNew").toBool());
    EXPECT_FALSE(stored("UMessageId", statusOne, "IsNew").toBool());
    // The flag change taken over.
    EXPECT_FALSE(stored("SRVMessageId", 200, "HasFlagChanged").toBool());
    // 203 had the server's value already; 202 was downloaded afterwards, its flag state kept.
    EXPECT_TRUE(stored("SRVMessageId", 202, "IsFlagComplete").toBool());
    // The server's answer set both flag fields of 202. The downloaded table has no field for
    // either, so overwriting the message leaves them as they were.
    EXPECT_TRUE(stored("SRVMessageId", 202, "HasFlagChanged").toBool());
    EXPECT_FALSE(stored("SRVMessageId", 203, "HasFlagChanged").toBool());
    // Picked up at the day number's time.
    EXPECT_EQ(stored("SRVMessageId", 201, "Received").toDateTime(), orv::NumberToDateTime(45000.5));
    // Server ids and sent times of the uploads.
    EXPECT_EQ(stored("UMessageId", fresh, "SRVMessageId").toInt(), 301);
    EXPECT_EQ(stored("UMessageId", fresh, "Sent").toDateTime(), QDateTime(QDate(2024, 3, 7), QTime(15, 30)));
    EXPECT_EQ(stored("UMessageId", unconfirmed, "SRVMessageId").toInt(), 302);
    // The downloaded message overwrote the local one and is new again; the other is added.
    EXPECT_EQ(stored("SRVMessageId", 202, "Subject").toString(), QStringLiteral("down 202"));
    EXPECT_TRUE(stored("SRVMessageId", 202, "IsNew").toBool());
    // The download gave parent 0, which is stored as null; 400 below keeps its real parent 200.
    EXPECT_TRUE(stored("SRVMessageId", 202, "SRVParentMessageId").isNull());
    EXPECT_TRUE(stored("SRVMessageId", 202, "ReplyBy").isNull());
    EXPECT_EQ(stored("SRVMessageId", 400, "SRVParentMessageId").toInt(), 200);
    EXPECT_TRUE(stored("SRVMessageId", 400, "IsUrgent").toBool());
    // Day number 0 ends up as null, just as the unset date of 202 does.
    EXPECT_TRUE(stored("SRVMessageId", 400, "ReplyBy").isNull());
    EXPECT_FALSE(stored("SRVMessageId", 400, "IsOwner").toBool());
}

TEST_F(MessageSyncTest, FailedTransferEndsTheSequenceWhileTheLoginGoesOn)
{
    // An answer that is no command file.
    orv::test::writeFile(warehouse->work(QStringLiteral("kva_queue/0001.bin")), "damaged answer");
    TForm_ZUK2 f;
    connectTo(f, f.PConnect);
    EXPECT_FALSE(synchronized(f));
    // The failure concerns the messages alone: the connection itself still counts as ready.
    EXPECT_TRUE(f.ConnectionReady);
    EXPECT_TRUE(rec->texts().join(QLatin1Char('|')).contains(QStringLiteral("KVA.Msg\nError in data transfer.")))
        << rec->texts().join(QLatin1Char('|')).toStdString();
    const auto files = sent();
    // The damaged answer belongs to the first trigger, so nothing is stored after it, not even
    // TriggerDownload.
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(names(files[0]), QStringList{QStringLiteral("TriggerUpdateFlagStatus")});
}

TEST_F(MessageSyncTest, FlagAnswerMatchingNothingSendsNoAcknowledgement)
{
    addMessage({{"SRVMessageId", 202}, {"IsFlagged", true}});
    // Neither id exists locally; 202, the one message there is, must stay untouched.
    answer({{"UpdateFlagStatus", {QStringLiteral("999=1"), QStringLiteral("998=0")}}});
    TForm_ZUK2 f;
    connectTo(f, f.PConnect);
    EXPECT_TRUE(synchronized(f)) << rec->texts().join(QLatin1Char('|')).toStdString();
    const auto files = sent();
    // A VerifyUpdateFlagStatus command would have travelled in the second file, beside
    // TriggerDownload. The name check below shows that it is absent.
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(names(files[1]), QStringList{QStringLiteral("TriggerDownload")});
    EXPECT_FALSE(stored("SRVMessageId", 202, "IsFlagComplete").toBool());
}

} // namespace
