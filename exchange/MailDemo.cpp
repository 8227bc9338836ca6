/*
 * Seeds a data root with two address book contacts and one received message for a given user. The
 * user is looked up first, so an unknown name throws before anything is written. The message is
 * built in memory, encoded to bytes and parsed back; the mail row takes its columns from the
 * parsed copy and its blob from the bytes.
 */
#include "exchange/MailDemo.h"

#include "foundation/MakeDataRoot.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"
#include "platform/net/MailMessage.h"

#include <QVariant>

void MakeDemoMailInDataRoot(const QString &dataRoot, const QString &userName)
{
    orv::db::Table users(dataRoot, QStringLiteral("CONTROL.DB"));
    users.open();
    // The key is trimmed and upper-cased before the lookup, so " jsmith " is searched as "JSMITH".
    if (!users.locate(QStringLiteral("UserName"), {userName.trimmed().toUpper()}))
        throw orv::Exception(QStringLiteral("The user \"%1\" of the demonstration mail does not exist.").arg(userName));
    const int userId = users.fieldByName(QStringLiteral("UserID"))->asInteger();
    users.close();

    {
        // The inner block destroys this TableRows before the mail table's one is created. The two
        // contacts reappear below as the sender and the CC recipient of the message.
        TableRows contacts(dataRoot, "MTADDS.DB");
        contacts.add({{"Last Name", QStringLiteral("Claims Desk")}, {"First Name", QStringLiteral("Sample")},
                      {"Company", QStringLiteral("Sample Insurance Company")}, {"Email", QStringLiteral("claims@example.com")}});
        contacts.add({{"Last Name", QStringLiteral("Reviewer")}, {"First Name", QStringLiteral("Sample")},
                      {"Company", QStringLiteral("Sample Adjusting Office")}, {"Email", QStringLiteral("review@example.com")}});
    }

    orv::net::MailMessage m;
    m.FromAddress = QStringLiteral("claims@example.com");
    m.FromName = QStringLiteral("Sample Claims Desk");
    m.To = {QStringLiteral("adjuster@example.com")};
    m.CC = {QStringLiteral("review@example.com")};
    m.Subject = QStringLiteral("Sample message: new assignment");
    m.Body = QStringLiteral("This sample message shows how received mail looks.\n"
                            "Save the attached checklist with the Save button beside \"Attachments\".");
    m.Attachments << orv::net::MailAttachment{QStringLiteral("Checklist.txt"), QStringLiteral("text/plain"),
                                              QByteArray("1. Call the insured\r\n2. Inspect the roof\r\n3. Send the estimate\r\n")};
    const QByteArray raw = m.ToBytes();
    // Reading the bytes back keeps the row's subject, sender and date in agreement with what a
    // reader of the blob will parse.
    const orv::net::MailMessage stored = orv::net::MailMessage::FromBytes(raw);
    TableRows mail(dataRoot, "MTREAD.DB");
    // Subject and date are cut to 50 characters for their columns; the blob keeps the whole
    // message.
    mail.add({{"Subject", stored.Subject.left(50)},
              {"From", stored.FromAddress},
              {"Date", stored.Date.left(50)},
              {"UserID", userId},
              {"Blob", raw}});
}
