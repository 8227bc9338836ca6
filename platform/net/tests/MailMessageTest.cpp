// Messages built and read back, and attachment names made safe.
#include "platform/net/MailMessage.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace orv::net;

TEST(MailMessage, BuiltMessageReadsBackWithAllItsParts)
{
    orv::test::TempDir dir;
    orv::test::writeFile(dir.file(QStringLiteral("Report.pdf")), QByteArray("%PDF-1.4 fake"));
    QByteArray binary(70000, '\0');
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
    m.Body = QStringLiteral("Line one\nLine two with a long text that goes on\n.\nlast");
    m.AddAttachmentFile(dir.file(QStringLiteral("Report.pdf")));
    m.AddAttachmentFile(dir.file(QStringLiteral("Roof.KVP")));

    const QByteArray bytes = m.ToBytes();
    EXPECT_FALSE(bytes.contains("hidden@example.com"));
    for (const char c : bytes)
        ASSERT_LT(uchar(c), 128u) << "the message is not 7-bit clean";

    const MailMessage r = MailMessage::FromBytes(bytes);
    EXPECT_EQ(r.FromAddress, m.FromAddress);
    EXPECT_EQ(r.FromName, m.FromName);
    EXPECT_EQ(r.To, m.To);
    EXPECT_EQ(r.CC, m.CC);
    EXPECT_EQ(r.Subject, m.Subject);
    EXPECT_EQ(r.Body.trimmed(), m.Body);
    EXPECT_FALSE(r.Date.isEmpty());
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
    EXPECT_THROW(m.AddAttachmentFile(QStringLiteral("/nonexistent/folder/x.txt")), orv::EFileError);
    EXPECT_TRUE(m.Attachments.isEmpty());
}

TEST(MailMessage, DamagedBytesAreRefused)
{
    for (const QByteArray &bad : {QByteArray(), QByteArray("no headers here at all\r\n"), QByteArray("\n\n\n"),
                                  QByteArray("\x01\x02\x03\x04", 4)})
        EXPECT_THROW(MailMessage::FromBytes(bad), EMailError) << bad.toHex().constData();
}

TEST(MailMessage, AMessageWithoutDateOrBodyReadsEmpty)
{
    const MailMessage r = MailMessage::FromBytes("From: x@example.com\r\nSubject: s\r\n\r\n");
    EXPECT_TRUE(r.Date.isEmpty());
    EXPECT_TRUE(r.Body.isEmpty());
    EXPECT_TRUE(r.Attachments.isEmpty());
}

TEST(MailMessage, AttachmentNamesStayInsideTheirFolder)
{
    const QString neutral = QStringLiteral("attachment.dat");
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
    };
    for (const auto &c : cases)
        EXPECT_EQ(SafeAttachmentFileName(c.given), c.safe) << c.given.toStdString();

    orv::test::TempDir dir;
    const QString folder = dir.file(QStringLiteral("Attach"));
    QDir().mkpath(folder);
    const QString path = SaveAttachmentInto({QStringLiteral("../outside.txt"), QString(), "data"}, folder);
    EXPECT_EQ(path, QDir(folder).filePath(QStringLiteral("outside.txt")));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("outside.txt"))));
    EXPECT_THROW(SaveAttachmentInto({QStringLiteral("x.txt"), QString(), "data"}, dir.file(QStringLiteral("missing"))),
                 orv::EFileError);
}
