#pragma once
// One e-mail message: built from the composer's fields into RFC 5322 bytes with MIME
// parts, or read back from the bytes a mail server gave. Building and reading go through
// GMime. A received message keeps its bytes as they came, so that storing and reading it
// again gives the same message.

#include "platform/core/Errors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace orv::net {

// A mail session or message that failed; the message is the text to show.
class EMailError : public orv::Exception {
public:
    using Exception::Exception;
};

struct MailAttachment {
    QString name;        // the bare file name carried in the MIME part
    QString contentType; // "type/subtype"
    QByteArray data;     // decoded content
};

class MailMessage {
public:
    QString FromAddress;
    QString FromName;
    QString Subject;
    QString Body;
    QStringList To;
    QStringList CC;
    QStringList BCC; // envelope only: never written into the message
    QList<MailAttachment> Attachments;
    // The "Date" header as it stands; empty when the message has none.
    QString Date;

    // Reads the whole file now, named by its bare file name with the content type that
    // its extension has ("application/octet-stream" when none is known). Throws
    // orv::EFileError with the system's reason when the file cannot be read.
    void AddAttachmentFile(const QString &path);
    // The message as it goes on the wire (CR LF line ends, 7-bit clean).
    QByteArray ToBytes() const;
    // Reads a message; throws EMailError when the bytes are not a message.
    static MailMessage FromBytes(const QByteArray &raw);
};

// The content type for a file name by its extension.
QString ContentTypeForFileName(const QString &fileName);

// A name chosen by the sender made safe as a file name inside one folder: its last path
// component (either separator), with a neutral name in place of an empty one, "." or
// "..", or one holding control characters; a leading ":" becomes "_".
QString SafeAttachmentFileName(const QString &name);

// Writes the attachment as a new file (owner only) in `folder`, which must be a real
// folder, under SafeAttachmentFileName of its name, and returns the path. The file is
// never written through a link: when the name is taken (by a link, an older copy or
// another user's file) the file gets a fresh one, "Name (2).ext" and so on. Throws
// orv::EFileError with the system's reason on failure.
QString SaveAttachmentInto(const MailAttachment &attachment, const QString &folder);

} // namespace orv::net
