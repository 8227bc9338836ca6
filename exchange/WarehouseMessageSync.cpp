// The warehouse toolbox's message synchronisation: own new messages go up, the server says
// which of them arrived and when they were picked up, flag changes travel both ways and
// new messages come down, all as commands of the command file "KVA.Msg".

#include "exchange/dMessage.h"
#include "exchange/zuk2.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/core/DateNumbers.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/net/KRTFtp.h"

#include <QLocale>
#include <QProgressBar>

using orv::db::FieldType;
using orv::db::MemTable;
using orv::db::Query;
using orv::db::Table;

namespace {

// Queueing, storing and retrieving all use this one name. SendCommandFile sets it as the host
// file, so a command queued under another name would not go up with it.
const QString kMsgFile = QString::fromLatin1(orv::net::kMessageCommandFile);

// The user's messages (through the catalogue rows of his claims) that meet `condition`.
std::unique_ptr<Query> userMessages(const QString &condition)
{
    // The condition is pasted into the statement after an AND, so one with an OR at its top level
    // must bring its own parentheses, as step 2 of SyncMessages does. Only the user id is bound as
    // a parameter. The query is returned open and belongs to the caller.
    auto q = std::make_unique<Query>(
        DataRoot(), QStringLiteral("SELECT M.* FROM Messages M WHERE M.SRVClaimId IN "
                                   "(SELECT C.SRVClaimId FROM Claims C WHERE C.UserId = :UserId) AND ")
                        + condition + QStringLiteral(" ORDER BY M.UMessageId"));
    q->setParam(QStringLiteral("UserId"), CurrentUserID);
    q->open();
    return q;
}

// Ends the synchronisation with an exception, unlike a failed transfer, which makes SyncMessages
// return false.
[[noreturn]] void refused(const QString &command)
{
    throw orv::Exception(QStringLiteral("Command \"") + command + QStringLiteral("\" does not except the parameters passed"));
}

// A time that the warehouse sends: kept as it comes, in UTC, without a zone.
QVariant storedTime(const orv::db::Field *f)
{
    // A null time stays null, because the selections in SyncMessages test Sent and Received with
    // IS NULL.
    if (f->isNull())
        return QVariant();
    // Date and clock time are copied without conversion, so 14:30 UTC is stored as 14:30 and not
    // shifted to the machine's zone.
    const QDateTime t = f->asDateTime();
    return QDateTime(t.date(), t.time());
}

// The FTP replies for a finished transfer: 226 closes the data connection after success, 250
// reports a completed file action.
bool transferDone(int status) { return status == 226 || status == 250; }

// Messages.DB searched by server id for the time of one handler.
class ByServerId {
public:
    // The index has to be set before find, because findKey searches the active index. A hit moves
    // the cursor of the table itself, so handlers then edit tblMessages directly.
    explicit ByServerId(Table &table) : m_table(table)
    {
        if (!m_table.active())
            m_table.open();
        m_table.setIndexName(QStringLiteral("IndexSRVMessageId"));
    }
    // Goes back to the default index and closes the table, even if it was open before the
    // constructor ran. Failures are swallowed because an exception leaving a destructor during
    // unwinding would end the program.
    ~ByServerId()
    {
        orv::IgnoringFailures([this] {
            m_table.setIndexName(QString());
            m_table.close();
        });
    }
    ByServerId(const ByServerId &) = delete;
    ByServerId &operator=(const ByServerId &) = delete;
    bool find(int serverId) { return m_table.findKey({serverId}); }

private:
    Table &m_table;
};

} // namespace

void TForm_ZUK2::queueStrings(const QString &command, const QStringList &lines)
{
    // The queue takes a pointer to a list it may change, so it gets a copy and the caller's lines
    // stay as they are.
    QStringList copy = lines;
    if (!FtpClient1->Commands().QueueStringsCommand(kMsgFile, command, false, &copy))
        refused(command);
}

void TForm_ZUK2::queueNoParm(const QString &command)
{
    if (!FtpClient1->Commands().QueueNoParmCommand(kMsgFile, command))
        refused(command);
}

// Runs one round trip: reconnect, then store the queued commands, then retrieve the answers. A
// failed store returns before the retrieve, so answers are not fetched for commands that did not
// go up.
bool TForm_ZUK2::SendCommandFile(bool store, bool retrieve)
{
    if (!ReconnectToWarehouse(true))
        return false;
    // Switches the bar off on each way out below, including the early returns and an exception.
    struct BarOff {
        TForm_ZUK2 *f;
        ~BarOff() { f->ProgressOnBar = false; }
    } barOff{this};
    FtpClient1->HostFileName = kMsgFile;
    if (store) {
        ProgressOnBar = true;
        // A store with nothing queued sends nothing and keeps the last request's status.
        const bool done = FtpClient1->Commands().HasQueuedTable(kMsgFile) ? FtpClient1->PutFile()
                                                                          : transferDone(FtpClient1->RequestResult());
        if (!done) {
            orv::InformUser(FtpClient1->errorText() + QLatin1Char('\n') + QStringLiteral("Error in data transfer."));
            return false;
        }
    }
    if (retrieve) {
        ProgressOnBar = true;
        if (!FtpClient1->GetFile()) {
            orv::InformUser(FtpClient1->errorText() + QLatin1Char('\n') + kMsgFile + QLatin1Char('\n')
                            + QStringLiteral("Error in data transfer."));
            return false;
        }
    }
    return true;
}

// Runs the exchange as a fixed sequence of round trips and stops with false at the first one that
// fails. Progress is kept in the columns of Messages (IsNew, Sent, SRVMessageId, Received,
// HasFlagChanged), so the next run selects again whatever is still open.
bool TForm_ZUK2::SyncMessages()
{
    // 1.
    FtpClient1->HostFileName = kMsgFile;
    // 2. Own uploads the server has not confirmed.
    {
        // Finds messages marked as uploaded for which VerifyUpload has not filled in both the
        // server id and the sent time. This comes before step 6 because the answer can set IsNew
        // back to true, and step 6 selects by that.
        auto q = userMessages(QStringLiteral("M.IsOwner = 'T' AND M.IsNew = 'F' AND (M.SRVMessageId IS NULL OR M.Sent IS NULL)"));
        QStringList lines;
        // Builds lines of local id and claim, such as "57=1203" for message 57 of claim 1203.
        for (q->first(); !q->eof(); q->next())
            lines << q->fieldByName(QStringLiteral("UMessageId"))->asString() + QLatin1Char('=')
                         + q->fieldByName(QStringLiteral("SRVClaimId"))->asString();
        if (!lines.isEmpty()) {
            queueStrings(QStringLiteral("CheckUploadStatus"), lines);
            if (!SendCommandFile(true, true))
                return false;
        }
    }
    // 3. Flags the user changed.
    {
        // Own changes go up before step 4 asks for the server's flags, because the
        // UpdateFlagStatus handler overwrites IsFlagComplete. Sending does not clear
        // HasFlagChanged; the VerifyUpdateFlagStatus handler does, so a change without an answer
        // is selected again in the next run.
        auto q = userMessages(QStringLiteral("M.IsOwner = 'F' AND M.HasFlagChanged = 'T'"));
        QStringList lines;
        // Server id and new state: "812=1" for a completed flag, "812=0" for an open one.
        for (q->first(); !q->eof(); q->next())
            lines << q->fieldByName(QStringLiteral("SRVMessageId"))->asString() + QLatin1Char('=')
                         + (q->fieldByName(QStringLiteral("IsFlagComplete"))->asBoolean() ? QLatin1Char('1') : QLatin1Char('0'));
        if (!lines.isEmpty()) {
            queueStrings(QStringLiteral("UpdateFlagStatus"), lines);
            if (!SendCommandFile(true, true))
                return false;
        }
    }
    // 4.
    queueNoParm(QStringLiteral("TriggerUpdateFlagStatus"));
    if (!SendCommandFile(true, true))
        return false;
    // 5. Sent messages not picked up yet.
    {
        // The question is asked by server id, so messages without one are left to step 2. Once the
        // PickedUp handler has filled Received, a message drops out of this selection.
        auto q = userMessages(QStringLiteral("M.IsOwner = 'T' AND M.IsNew = 'F' AND M.SRVMessageId IS NOT NULL AND M.Received IS NULL"));
        QStringList lines;
        for (q->first(); !q->eof(); q->next())
            lines << q->fieldByName(QStringLiteral("SRVMessageId"))->asString();
        if (!lines.isEmpty()) {
            queueStrings(QStringLiteral("CheckIfPickedUp"), lines);
            if (!SendCommandFile(true, true))
                return false;
        }
    }
    // 6. New own messages.
    {
        // Downloaded messages also carry IsNew, so the IsOwner test is what keeps them from being
        // sent back up.
        auto q = userMessages(QStringLiteral("M.IsOwner = 'T' AND M.IsNew = 'T'"));
        if (!q->isEmpty()) {
            // Stays in scope until after the transfer below, since the queue is given its address.
            MemTable upload;
            upload.addField(QStringLiteral("UMessageId"), FieldType::Long);
            upload.addField(QStringLiteral("SRVParentMessageId"), FieldType::Long);
            upload.addField(QStringLiteral("SRVParentReplyMessageId"), FieldType::Long);
            upload.addField(QStringLiteral("Subject"), FieldType::Alpha, 128);
            upload.addField(QStringLiteral("Message"), FieldType::Binary);
            upload.addField(QStringLiteral("IsUrgent"), FieldType::Logical);
            upload.addField(QStringLiteral("IsFlagged"), FieldType::Logical);
            upload.addField(QStringLiteral("ReplyBy"), FieldType::Timestamp);
            upload.open();
            Table &messages = *tblMessages;
            if (!messages.active())
                messages.open();
            for (q->first(); !q->eof(); q->next()) {
                const int id = q->fieldByName(QStringLiteral("UMessageId"))->asInteger();
                upload.append();
                for (const char *name : {"UMessageId", "SRVParentMessageId", "SRVParentReplyMessageId", "IsUrgent", "IsFlagged"})
                    upload.fieldByName(QLatin1String(name))->setValue(q->fieldByName(QLatin1String(name))->value());
                // Cut to the width of the 128 character column declared above.
                upload.fieldByName(QStringLiteral("Subject"))->setAsString(q->fieldByName(QStringLiteral("Subject"))->asString().left(128));
                upload.fieldByName(QStringLiteral("Message"))->setAsBytes(q->fieldByName(QStringLiteral("Message"))->asBytes());
                // For a message without a flag the column is left unset.
                if (q->fieldByName(QStringLiteral("IsFlagged"))->asBoolean())
                    upload.fieldByName(QStringLiteral("ReplyBy"))->setValue(storedTime(q->fieldByName(QStringLiteral("ReplyBy"))));
                upload.post();
                // The query only reads, so the row is looked up again in the table to change its
                // mark.
                if (!messages.locate(QStringLiteral("UMessageId"), {id})) {
                    messages.close();
                    return false;
                }
                // SafeEdit and SafePost return true on failure here.
                if (SafeEdit(&messages, 999))
                    return false;
                // Cleared before the transfer. If the upload then fails, the row has IsNew false
                // and no server id, which is what step 2 looks for in the next run, and an "=0"
                // answer there sets the mark again.
                messages.fieldByName(QStringLiteral("IsNew"))->setAsBoolean(false);
                if (SafePost(&messages, 999))
                    return false;
            }
            // Closed before the transfer because the UploadStatus and VerifyUpload handlers open
            // the same table themselves.
            messages.close();
            if (!FtpClient1->Commands().QueueMemTableCommand(kMsgFile, QStringLiteral("Upload"), false, &upload))
                refused(QStringLiteral("Upload"));
            if (!SendCommandFile(true, true))
                return false;
        }
    }
    // 7.
    queueNoParm(QStringLiteral("TriggerDownload"));
    // The return value is the outcome of this download; a failure while sending the
    // acknowledgements below does not change it. Acknowledgements queued in step 4 can travel with
    // a later store, but those from this last retrieve have none left, hence the extra send.
    const bool result = SendCommandFile(true, true);
    // What the answers queued (acknowledgements) goes up at once.
    if (FtpClient1->Commands().HasQueuedTable(kMsgFile))
        SendCommandFile(true, false);
    return result;
}

// Connects the answers to the handlers below. The lambdas hold this form, so it must outlive their
// use. If the command file is not registered, nothing is bound.
void TForm_ZUK2::bindMessageHandlers()
{
    orv::net::TKRTCommand *commands = nullptr;
    const orv::net::TKRTFileName *file = FtpClient1->Commands().FindFile(kMsgFile);
    if (!file)
        return;
    // The lookup hands out a const object, but setting the callbacks changes the commands.
    commands = const_cast<orv::net::TKRTCommand *>(&file->Commands());
    // The cast and the dereference are unchecked: a name used here must exist among the file's
    // receiving commands and be of the client type.
    auto receive = [commands](const char *name) -> orv::net::TKRTReceiveCommandClient & {
        return static_cast<orv::net::TKRTReceiveCommandClient &>(*commands->Receiving().find(QLatin1String(name)));
    };
    receive("UploadStatus").OnReceiveStrings = [this](const QStringList &l) { KVAMsgUploadStatusReceiveStrings(l); };
    receive("PickedUp").OnReceiveStrings = [this](const QStringList &l) { KVAMsgPickedUpReceiveStrings(l); };
    receive("VerifyUpload").OnReceiveMemTable = [this](MemTable &t) { KVAMsgVerifyUploadReceiveMemTable(t); };
    receive("Download").OnReceiveMemTable = [this](MemTable &t) { KVAMsgDownloadReceiveMemTable(t); };
    receive("VerifyUpdateFlagStatus").OnReceiveStrings = [this](const QStringList &l) {
        KVAMsgVerifyUpdateFlagStatusReceiveStrings(l);
    };
    receive("UpdateFlagStatus").OnReceiveStrings = [this](const QStringList &l) { KVAMsgUpdateFlagStatusReceiveStrings(l); };
    // The answers without a parameter change nothing.
    for (const char *name : {"PickedUp", "Download", "VerifyUpdateFlagStatus", "UpdateFlagStatus"})
        receive(name).OnReceiveNoParm = [] {};
}

// Handles the answer to CheckUploadStatus. "57=0" marks message 57 as new again; a line with
// another value, without "=" or with an unknown id is skipped.
void TForm_ZUK2::KVAMsgUploadStatusReceiveStrings(const QStringList &lines)
{
    Table &messages = *tblMessages;
    messages.open();
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.mid(eq + 1).trimmed() != QLatin1String("0"))
            continue;
        bool ok = false;
        const int id = line.left(eq).trimmed().toInt(&ok);
        if (!ok || !messages.locate(QStringLiteral("UMessageId"), {id}))
            continue;
        // Not arrived: it goes up again at the next synchronisation.
        messages.edit();
        messages.fieldByName(QStringLiteral("IsNew"))->setAsBoolean(true);
        messages.post();
    }
    messages.close();
    RefreshNewMessages();
}

// Each line pairs a server id with the pick-up time as a day number, as in "812=45000.5".
void TForm_ZUK2::KVAMsgPickedUpReceiveStrings(const QStringList &lines)
{
    ByServerId messages(*tblMessages);
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        bool idOk = false, timeOk = false;
        const int id = line.left(eq).trimmed().toInt(&idOk);
        // Read with the C locale so that the point is the decimal separator whatever the user's
        // regional settings are.
        const double days = QLocale::c().toDouble(line.mid(eq + 1).trimmed(), &timeOk);
        if (!idOk || !timeOk || !messages.find(id))
            continue;
        tblMessages->edit();
        tblMessages->fieldByName(QStringLiteral("Received"))->setAsDateTime(orv::NumberToDateTime(days));
        tblMessages->post();
    }
}

// Links local messages to their server ids. The rows are searched by the local id because
// SRVMessageId is what this answer brings. With SRVMessageId and Sent filled, a message leaves the
// selection of step 2 and enters that of step 5.
void TForm_ZUK2::KVAMsgVerifyUploadReceiveMemTable(MemTable &table)
{
    Table &messages = *tblMessages;
    messages.open();
    for (table.first(); !table.eof(); table.next()) {
        if (!messages.locate(QStringLiteral("UMessageId"), {table.fieldByName(QStringLiteral("UMessageId"))->asInteger()}))
            break;
        messages.edit();
        messages.fieldByName(QStringLiteral("SRVMessageId"))->setValue(table.fieldByName(QStringLiteral("SRVMessageId"))->value());
        messages.fieldByName(QStringLiteral("Sent"))->setValue(storedTime(table.fieldByName(QStringLiteral("Sent"))));
        messages.post();
    }
    messages.close();
}

void TForm_ZUK2::KVAMsgDownloadReceiveMemTable(MemTable &table)
{
    // Returning here also avoids queueing an empty acknowledgement.
    if (table.isEmpty())
        return;
    QStringList received;
    {
        // Declared before the bulk write, so it is destroyed after it and the table is still open
        // when the transactions end.
        ByServerId messages(*tblMessages);
        Table &t = *tblMessages;
        // Many messages at a time: in short transactions.
        orv::db::BulkWrite bulk(t, 100);
        auto src = [&table](const char *name) { return table.fieldByName(QLatin1String(name)); };
        auto dst = [&t](const char *name) { return t.fieldByName(QLatin1String(name)); };
        for (table.first(); !table.eof(); table.next()) {
            // UMessageId in the received table is the server's number and goes into SRVMessageId,
            // not into the local UMessageId. A row with 812 updates the local message whose
            // SRVMessageId is 812, so a repeated download creates no duplicate.
            const int serverId = src("UMessageId")->asInteger();
            if (messages.find(serverId))
                t.edit();
            else
                t.append();
            dst("SRVClaimId")->setValue(src("ClaimUId")->value());
            dst("SRVMessageId")->setAsInteger(serverId);
            for (const char *name : {"SRVParentMessageId", "SRVParentReplyMessageId"}) {
                const int parent = src(name)->asInteger();
                // A parent that is null or below 1 means no parent and is stored as null: 0
                // becomes null, 640 stays 640.
                dst(name)->setValue(src(name)->isNull() || parent < 1 ? QVariant() : QVariant(parent));
            }
            for (const char *name : {"From", "To", "Subject"})
                dst(name)->setAsString(src(name)->asString());
            dst("Message")->setAsString(src("Message")->asString());
            dst("Sent")->setValue(storedTime(src("Sent")));
            dst("Received")->setValue(storedTime(src("Received")));
            // Keeps the message out of the upload and status selections and lets its flag changes
            // be picked up by step 3.
            dst("IsOwner")->setAsBoolean(false);
            dst("IsNew")->setAsBoolean(true);
            dst("IsUrgent")->setAsBoolean(src("IsUrgent")->asBoolean());
            dst("IsFlagged")->setAsBoolean(src("IsFlagged")->asBoolean());
            const orv::db::Field *replyBy = src("ReplyBy");
            // A date whose day number is zero or less counts as no date and is stored as null.
            const bool hasReplyBy = !replyBy->isNull() && orv::DateToNumber(replyBy->asDate()) > 0;
            dst("ReplyBy")->setValue(hasReplyBy ? storedTime(replyBy) : QVariant());
            t.post();
            bulk.rowDone();
            received << QString::number(serverId);
        }
        // Commits what is left since the last full batch.
        bulk.commit();
    }
    RefreshNewMessages();
    NewMessagesArrived = true;
    // Queued after the commit, so an exception while storing leaves the messages unacknowledged.
    // The last send in SyncMessages takes it up.
    queueStrings(QStringLiteral("VerifyDownload"), received);
}

// The lines are bare server ids without a value. Clearing the mark takes the message out of the
// selection of step 3.
void TForm_ZUK2::KVAMsgVerifyUpdateFlagStatusReceiveStrings(const QStringList &lines)
{
    ByServerId messages(*tblMessages);
    for (const QString &line : lines) {
        bool ok = false;
        const int id = line.trimmed().toInt(&ok);
        if (!ok || !messages.find(id))
            continue;
        tblMessages->edit();
        tblMessages->fieldByName(QStringLiteral("HasFlagChanged"))->setAsBoolean(false);
        tblMessages->post();
    }
}

void TForm_ZUK2::KVAMsgUpdateFlagStatusReceiveStrings(const QStringList &lines)
{
    // Starts as the received lines and is turned in place into the list of ids to acknowledge.
    QStringList kept = lines;
    {
        ByServerId messages(*tblMessages);
        // Runs backwards because removeAt shifts the later entries; going forwards, the entry
        // after a removed one would be skipped.
        for (qsizetype i = kept.size() - 1; i >= 0; --i) {
            const QString line = kept.at(i);
            const int eq = line.indexOf(QLatin1Char('='));
            bool ok = false;
            const int id = (eq < 0 ? line : line.left(eq)).trimmed().toInt(&ok);
            if (!ok || !messages.find(id)) {
                kept.removeAt(i);
                continue;
            }
            // A line without "=", or with a value other than 1, counts as not complete.
            const bool complete = eq >= 0 && line.mid(eq + 1).trimmed() == QLatin1String("1");
            if (tblMessages->fieldByName(QStringLiteral("IsFlagComplete"))->asBoolean() != complete) {
                tblMessages->edit();
                tblMessages->fieldByName(QStringLiteral("IsFlagComplete"))->setAsBoolean(complete);
                orv::db::Field *changed = tblMessages->fieldByName(QStringLiteral("HasFlagChanged"));
                changed->setAsBoolean(!changed->asBoolean());
                tblMessages->post();
            }
            // "812=1" is acknowledged as "812", also when the local flag already had that state
            // and nothing was written.
            kept[i] = QString::number(id);
        }
    }
    // Nothing of the answer is known here: there is nothing to acknowledge (the command
    // set takes no empty acknowledgement).
    if (!kept.isEmpty())
        queueStrings(QStringLiteral("VerifyUpdateFlagStatus"), kept);
}
