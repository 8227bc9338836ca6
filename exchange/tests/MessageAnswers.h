/*
 * Lets a test play the warehouse's part in the message exchange: it builds answers with the
 * command client's own queueing calls and passes the resulting tables to the test warehouse. Each
 * call of strings() or table() makes one answer file, and the order of the calls is the order in
 * which the answers are queued. A Download answer is built with downloadTable() and addDownload()
 * and then passed to table().
 */
#pragma once
// The warehouse's answers to the message commands, as a test scripts them: command files
// queued on the test warehouse for its next retrievals of "KVA.Msg".

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/net/KRTFTPCommands.h"
#include "platform/net/tests/TestWarehouse.h"

#include <QDateTime>

#include <gtest/gtest.h>

// Holds a reference to the warehouse, which must therefore outlive this object.
class MessageAnswers {
public:
    explicit MessageAnswers(orv::test::TestWarehouse &warehouse) : m_warehouse(warehouse)
    {
        // The file name KVA under the extension Msg is what the queueing calls below address as
        // "KVA.Msg".
        auto &file = m_commands.Extentions().addExtention(QStringLiteral("Msg")).FileNames().addFile(QStringLiteral("KVA"));
        for (const char *name : {"UploadStatus", "PickedUp", "VerifyUpload", "Download", "VerifyUpdateFlagStatus", "UpdateFlagStatus"})
            file.Commands().Sending().addNamed(std::make_unique<orv::net::TKRTSendCommand>(), QLatin1String(name)).TypesAllowed = 0xF;
    }
    // One answer file with these string commands.
    void strings(std::initializer_list<std::pair<const char *, QStringList>> commands)
    {
        for (const auto &[name, lines] : commands) {
            // The elements of an initializer list are const while the call takes a pointer to a
            // changeable list, hence the copy.
            QStringList copy = lines;
            // A failed ASSERT leaves just this function: the answer is then not flushed, and the
            // calling test goes on with the failure recorded.
            ASSERT_TRUE(m_commands.QueueStringsCommand(QStringLiteral("KVA.Msg"), QLatin1String(name), false, &copy));
        }
        // Flushing after the loop puts all commands of one call into the same answer file.
        flush();
    }
    void table(const char *name, orv::db::MemTable &parameter)
    {
        ASSERT_TRUE(m_commands.QueueMemTableCommand(QStringLiteral("KVA.Msg"), QLatin1String(name), false, &parameter));
        flush();
    }
    // The table of a Download answer; rows are added with addDownload.
    static std::unique_ptr<orv::db::MemTable> downloadTable()
    {
        using orv::db::FieldType;
        auto t = std::make_unique<orv::db::MemTable>();
        for (const char *f : {"UMessageId", "ClaimUId", "SRVParentMessageId", "SRVParentReplyMessageId"})
            t->addField(QLatin1String(f), FieldType::Long);
        for (const char *f : {"From", "To"})
            t->addField(QLatin1String(f), FieldType::Alpha, 60);
        for (const char *f : {"Sent", "Received"})
            t->addField(QLatin1String(f), FieldType::Timestamp);
        t->addField(QStringLiteral("Subject"), FieldType::Alpha, 128);
        t->addField(QStringLiteral("Message"), FieldType::Memo);
        t->addField(QStringLiteral("IsUrgent"), FieldType::Logical);
        t->addField(QStringLiteral("IsFlagged"), FieldType::Logical);
        t->addField(QStringLiteral("ReplyBy"), FieldType::Timestamp);
        // Fields are added before the table is opened; it is returned open and ready for append().
        t->open();
        return t;
    }
    // The parent id goes into both parent fields, with 0 for a message that answers none. Received
    // and ReplyBy stay unset, so a test that needs them edits the posted row.
    static void addDownload(orv::db::MemTable &t, int serverId, int claimId, int parent, const QString &subject, bool urgent = false)
    {
        t.append();
        t.fieldByName(QStringLiteral("UMessageId"))->setAsInteger(serverId);
        t.fieldByName(QStringLiteral("ClaimUId"))->setAsInteger(claimId);
        t.fieldByName(QStringLiteral("SRVParentMessageId"))->setAsInteger(parent);
        t.fieldByName(QStringLiteral("SRVParentReplyMessageId"))->setAsInteger(parent);
        t.fieldByName(QStringLiteral("From"))->setAsString(QStringLiteral("Office"));
        t.fieldByName(QStringLiteral("To"))->setAsString(QStringLiteral("Adjuster"));
        t.fieldByName(QStringLiteral("Subject"))->setAsString(subject);
        t.fieldByName(QStringLiteral("Message"))->setAsString(QStringLiteral("text of ") + subject);
        t.fieldByName(QStringLiteral("Sent"))->setAsDateTime(QDateTime(QDate(2024, 3, 8), QTime(8, 0)));
        t.fieldByName(QStringLiteral("IsUrgent"))->setAsBoolean(urgent);
        t.fieldByName(QStringLiteral("IsFlagged"))->setAsBoolean(false);
        t.post();
    }

private:
    void flush()
    {
        // Takes out what the call has just queued, so the next call begins a new answer file.
        std::unique_ptr<orv::db::MemTable> t = m_commands.TakeQueuedTable(QStringLiteral("KVA.Msg"));
        m_warehouse.queueTable(*t);
    }

    orv::test::TestWarehouse &m_warehouse;
    orv::net::TKRTSetupCommandClient m_commands;
};
