// Messages built and read back, and attachment names made safe.
#include "platform/net/MailMessage.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace orv::net;

// Builds one message with everything that is hard to carry (non-ASCII headers, a line with a
// single dot, binary data), turns it into bytes and compares what is read back field by field.
TEST(MailMessage, BuiltMessageReadsBackWithAllItsParts)
{
    orv::test::TempDir dir;
    orv::test::writeFile(dir.file(QStringLiteral("Report.pdf")), QByteArray("%PDF-1.4 fake"));
    QByteArray binary(70000, '\0');
    // As 7 is odd, i * 7 takes all 256 byte values before it repeats, so no byte value goes
    // untested in the attachment.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7);
    orv::test::writeFile(dir.file(QStringLiteral("Roof.KVP")), binary);

    MailMessage m;
    m.FromAddress = QStringLiteral("adjuster@example.com");
    m.FromName = QStringLiteral("Jürgen Adjuster");
    m.To = {QStringLiteral("a@example.com"), QStringLiteral("b@example.com")};
    m.CC = {QStringLiteral("c@example.com")};
    m.BCC = {QStringLiteral("hidden@example.com")};
    m.Subject = QStringLiteral("Claim 1001 – roof");
    // The line with a single dot would end a message in SMTP; here it must come back unchanged as
    // part of the body.
    m.Body = QStringLiteral("Line one\nLine two with a long text that goes on\n.\nlast");
    m.AddAttachmentFile(dir.file(QStringLiteral("Report.pdf")));
    m.AddAttachmentFile(dir.file(QStringLiteral("Roof.KVP")));

    const QByteArray bytes = m.ToBytes();
    // Blind copies must not appear in the bytes that all recipients get. For the same reason BCC
    // is missing from the comparisons below.
    EXPECT_FALSE(bytes.contains("hidden@example.com"));
    // ASSERT stops at the first bad byte instead of reporting thousands. The cast matters where
    // char is signed: 0xFC would be negative there and pass as less than 128.
    for (const char c : bytes)
        ASSERT_LT(uchar(c), 128u) << "the message is not 7-bit clean";

    const MailMessage r = MailMessage::FromBytes(bytes);
    EXPECT_EQ(r.FromAddress, m.FromAddress);
    EXPECT_EQ(r.FromName, m.FromName);
    EXPECT_EQ(r.To, m.To);
    EXPECT_EQ(r.CC, m.CC);
    EXPECT_EQ(r.Subject, m.Subject);
    // Trimmed because the body may come back with a line end after its last line; the line ends
    // inside it must match as they are.
    EXPECT_EQ(r.Body.trimmed(), m.Body);
    // No date was set on m, so ToBytes has to supply one.
    EXPECT_FALSE(r.Date.isEmpty());
    // ASSERT, because the lines below index both entries.
    ASSERT_EQ(r.Attachments.size(), 2);
    EXPECT_EQ(r.Attachments[0].name, QStringLiteral("Report.pdf"));
    EXPECT_EQ(r.Attachments[0].contentType, QStringLiteral("application/pdf"));
    EXPECT_EQ(r.Attachments[1].name, QStringLiteral("Roof.KVP"));
    EXPECT_EQ(r.Attachments[1].contentType, QStringLiteral("application/octet-stream"));
    EXPECT_EQ(r.Attachments[1].data, binary);
}

TEST(MailMessage, AMissingAttachmentFileFailsWhenAdded)
{
    MailMessage m;
    // The error comes when the file is added, not later in ToBytes, and the list must stay as it
    // was.
    EXPECT_THROW(m.AddAttachmentFile(QStringLiteral("/nonexistent/folder/x.txt")), orv::EFileError);
    EXPECT_TRUE(m.Attachments.isEmpty());
}

TEST(MailMessage, DamagedBytesAreRefused)
{
    // Empty input, text without a header, blank lines only and control bytes. The failure text
    // shows them in hex, as some cannot be printed.
    for (const QByteArray &bad : {QByteArray(), QByteArray("no headers here at all\r\n"), QByteArray("\n\n\n"),
                                  QByteArray("\x01\x02\x03\x04", 4)})
        EXPECT_THROW(MailMessage::FromBytes(bad), EMailError) << bad.toHex().constData();
}

TEST(MailMessage, AMessageWithoutDateOrBodyReadsEmpty)
{
    // Header lines and the blank line after them are enough. A missing date is left empty and is
    // not an error.
    const MailMessage r = MailMessage::FromBytes("From: x@example.com\r\nSubject: s\r\n\r\n");
    EXPECT_TRUE(r.Date.isEmpty());
    EXPECT_TRUE(r.Body.isEmpty());
    EXPECT_TRUE(r.Attachments.isEmpty());
}

TEST(MailMessage, AttachmentNamesStayInsideTheirFolder)
{
    const QString neutral = QStringLiteral("attachment.dat");
    // Only the part after the last slash or backslash counts, so "x/:qt/etc.txt" gives "etc.txt"
    // and "folder/" leaves nothing, hence the neutral name. A control character rejects the whole
    // name, while a leading colon just becomes an underscore.
    const struct {
        QString given, safe;
    } cases[] = {
        {QStringLiteral("Eclaim.kvz"), QStringLiteral("Eclaim.kvz")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("..\\..\\Windows\\evil.exe"), QStringLiteral("evil.exe")},
        {QStringLiteral("/abs/path/Roof.KVP"), QStringLiteral("Roof.KVP")},
        {QString(), neutral},
        {QStringLiteral("."), neutral},
        {QStringLiteral(".."), neutral},
        {QStringLiteral("folder/"), neutral},
        {QStringLiteral("bad\x01name.txt"), neutral},
        {QStringLiteral("line\nbreak.txt"), neutral},
        {QStringLiteral(":name"), QStringLiteral("_name")},
        {QStringLiteral("x/:qt/etc.txt"), QStringLiteral("etc.txt")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SafeAttachmentFileName(c.given), c.safe) << c.given.toStdString();

    orv::test::TempDir dir;
    // One level below dir, so that "../outside.txt" taken literally would land in dir, where the
    // check below looks for it.
    const QString folder = dir.file(QStringLiteral("Attach"));
    QDir().mkpath(folder);
    const QString path = SaveAttachmentInto({QStringLiteral("../outside.txt"), QString(), "data"}, folder);
    EXPECT_EQ(path, QDir(folder).filePath(QStringLiteral("outside.txt")));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("outside.txt"))));
    // The folder must exist already: saving does not create it.
    EXPECT_THROW(SaveAttachmentInto({QStringLiteral("x.txt"), QString(), "data"}, dir.file(QStringLiteral("missing"))),
                 orv::EFileError);

    // A name that Qt would read as a resource path lands in the folder too.
    const QString resourceLike = SaveAttachmentInto({QStringLiteral(":name"), QString(), "data"}, folder);
    EXPECT_EQ(resourceLike, QDir(folder).filePath(QStringLiteral("_name")));
    EXPECT_EQ(orv::test::readFile(resourceLike), QByteArray("data"));
}

TEST(MailMessage, ASavedAttachmentNeverGoesThroughAPlantedLinkOrOverAnotherFile)
{
    orv::test::TempDir dir;
    const QString folder = dir.file(QStringLiteral("Attach"));
    QDir().mkpath(folder);
    const QString victim = dir.file(QStringLiteral("victim.txt"));
    orv::test::writeFile(victim, "the victim's own");
    // Three names are taken in three ways: a link to a real file, a link to a missing one and an
    // ordinary file. The save has to pass over them all and arrive at "Roof (4).KVP".
    ASSERT_TRUE(QFile::link(victim, QDir(folder).filePath(QStringLiteral("Roof.KVP"))));
    // QFile::exists gives false for a link whose target is missing, so a check by it alone would
    // take this name as free and writing would create not-yet.txt.
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("not-yet.txt")), QDir(folder).filePath(QStringLiteral("Roof (2).KVP"))));
    orv::test::writeFile(QDir(folder).filePath(QStringLiteral("Roof (3).KVP")), "an older copy");

    const QString saved = SaveAttachmentInto({QStringLiteral("Roof.KVP"), QString(), "sender's content"}, folder);
    EXPECT_EQ(saved, QDir(folder).filePath(QStringLiteral("Roof (4).KVP")));
    EXPECT_EQ(orv::test::readFile(saved), QByteArray("sender's content"));
    EXPECT_EQ(orv::test::readFile(victim), QByteArray("the victim's own"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("not-yet.txt")))) << "a dangling link was followed";
    EXPECT_EQ(orv::test::readFile(QDir(folder).filePath(QStringLiteral("Roof (3).KVP"))), QByteArray("an older copy"));
    // The saved file must not be readable by the group or by others.
    EXPECT_EQ(QFileInfo(saved).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // The folder itself must be a real one, not a link to elsewhere.
    ASSERT_TRUE(QFile::link(dir.path(), dir.file(QStringLiteral("LinkedAttach"))));
    EXPECT_THROW(SaveAttachmentInto({QStringLiteral("x.txt"), QString(), "data"}, dir.file(QStringLiteral("LinkedAttach"))),
                 orv::EFileError);
    // The link points to dir itself, so a file written through it would turn up here.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("x.txt"))));
}

TEST(MailMessage, AFoldedNonAsciiSubjectReadsBackWhole)
{
    // Long enough to need several encoded words. Cyrillic letters take two bytes in UTF-8 and the
    // Japanese characters three, so a cut at a fixed byte count could split a character.
    const QString subjects[] = {
        QStringLiteral("Схема повреждений крыши и подвала после бури в доме клиента"),
        QStringLiteral("Schadensmeldung für Müller – Dachschaden, Wasserschaden Küche und Keller"),
        QStringLiteral("屋根の損傷と地下室の浸水についての報告書、請求番号一〇〇一"),
    };
    for (const QString &subject : subjects) {
        MailMessage m;
        m.FromAddress = QStringLiteral("a@example.com");
        m.Subject = subject;
        EXPECT_EQ(MailMessage::FromBytes(m.ToBytes()).Subject, subject);
    }
    // Words written by other programs: Q encoding, another charset, plain text between.
    const struct {
        // In Q encoding an underscore is a space, and white space between two encoded words is
        // dropped. The space before "Küche" thus comes from the underscore that opens the second
        // word, and the fold between the two "w7w=" words vanishes to give "üü". A space next to
        // plain text stays.
        const char *header;
        QString subject;
    } received[] = {
        {"=?utf-8?Q?M=C3=BCller_Dach?= =?ISO-8859-1?Q?_K=FCche?= and more", QStringLiteral("Müller Dach Küche and more")},
        {"Re: =?utf-8?B?w7w=?=\r\n =?utf-8?B?w7w=?= x", QStringLiteral("Re: üü x")},
        {"plain subject", QStringLiteral("plain subject")},
    };
    for (const auto &r : received) {
        // Put together by hand, so that decoding is tested apart from what ToBytes writes.
        const QByteArray raw = QByteArray("From: a@example.com\r\nSubject: ") + r.header + "\r\n\r\nbody\r\n";
        EXPECT_EQ(MailMessage::FromBytes(raw).Subject, r.subject) << r.header;
    }
}
