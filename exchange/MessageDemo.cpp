/*
 * Writes a fixed thread of three messages into Messages.DB under the given data root. Each entry
 * of kMessages becomes one appended and posted record, dated back from a single current time read
 * before the loop, so the messages keep their order whenever the data is made.
 */
#include "exchange/MessageDemo.h"

#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QDateTime>

namespace {

// Zero in parent or answered means there is no such message, and the column is then left unset.
struct DemoMessage {
    int serverId, parent, answered;
    bool own, isNew, urgent, flagged;
    int sentDaysAgo;
    const char *from, *to, *subject, *text;
};

const DemoMessage kMessages[] = {
    {9001, 0, 0, false, false, false, false, 6, "Claims Office", "Adjuster", "Inspection scheduled",
     "The insured asks for the inspection on Thursday morning.\r\nPlease confirm."},
    {9002, 9001, 9001, true, false, false, false, 5, "Adjuster", "Claims Office", "RE: Inspection scheduled",
     "Thursday 9 AM confirmed."},
    {9003, 9001, 9002, false, true, true, true, 1, "Claims Office", "Adjuster", "RE: RE: Inspection scheduled",
     "Please send the roof photos and the estimate by the date flagged."},
};

} // namespace

void MakeDemoMessagesInDataRoot(const QString &dataRoot)
{
    orv::db::Table t(dataRoot, QStringLiteral("Messages.DB"));
    t.open();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const DemoMessage &m : kMessages) {
        t.append();
        auto f = [&t](const char *name) { return t.fieldByName(QLatin1String(name)); };
        f("SRVMessageId")->setAsInteger(m.serverId);
        if (m.parent)
            f("SRVParentMessageId")->setAsInteger(m.parent);
        if (m.answered)
            f("SRVParentReplyMessageId")->setAsInteger(m.answered);
        f("SRVClaimId")->setAsInteger(5001);
        f("From")->setAsString(QLatin1String(m.from));
        f("To")->setAsString(QLatin1String(m.to));
        // Stored in UTC, without a zone.
        const QDateTime sent = now.addDays(-m.sentDaysAgo);
        // Building the value from date and time alone drops the UTC mark but keeps the clock
        // reading: 14:00 UTC is stored as plain 14:00.
        f("Sent")->setAsDateTime(QDateTime(sent.date(), sent.time()));
        // Receipt is set one hour after sending. Of the three messages, 9003 gets no date, being
        // new and not the owner's.
        if (!m.isNew || m.own) {
            const QDateTime received = sent.addSecs(3600);
            f("Received")->setAsDateTime(QDateTime(received.date(), received.time()));
        }
        f("Subject")->setAsString(QLatin1String(m.subject));
        f("Message")->setAsString(QLatin1String(m.text));
        f("IsOwner")->setAsBoolean(m.own);
        f("IsNew")->setAsBoolean(m.isNew);
        f("IsUrgent")->setAsBoolean(m.urgent);
        f("IsFlagged")->setAsBoolean(m.flagged);
        f("IsFlagComplete")->setAsBoolean(false);
        f("HasFlagChanged")->setAsBoolean(false);
        // The reply date is midnight, three days after the current UTC date.
        if (m.flagged)
            f("ReplyBy")->setAsDateTime(QDateTime(now.date().addDays(3), QTime(0, 0)));
        t.post();
    }
}
