// The printed e-mail message, read back from the report's text dump.
#include "exchange/MailPrint.h"

#include "platform/net/MailMessage.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/tests/ReportTestUtil.h"

#include <gtest/gtest.h>

using orv::net::MailMessage;
using orv::report::ReportCanvas;
using orv::report::test::linesOf;
using orv::report::test::textsOf;

namespace {

// Prints a message with PrintEmailMessage on a report canvas and hands back the finished pages,
// whose text dump the tests then search for labels, values and positions. The tests rely on the
// order of the texts in the dump, where a label is followed by its value. The callback may hold
// the message by reference because execute() runs it before this function returns.
orv::report::PageStore printed(const MailMessage &m)
{
    ReportCanvas canvas;
    canvas.onPrint = [&](ReportCanvas &r) { PrintEmailMessage(r, m); };
    canvas.execute();
    return canvas.takePageStore();
}

// The x position of the dump line of text `text` on `page`.
double xOf(const orv::report::PageStore &store, int page, const QString &text)
{
    // A dump line ends with its text in quotes, so the closing match finds the whole text even
    // when it contains spaces. The third field, index 2, is x; -1 means that no line matched.
    for (const QString &line : linesOf(store, page, QStringLiteral("text")))
        if (line.endsWith(QLatin1Char('"') + text + QLatin1Char('"')))
            return line.section(QLatin1Char(' '), 2, 2).toDouble();
    return -1;
}

} // namespace

TEST(MailPrint, AnEmptyMessagePrintsNoneAndLeavesOutCopiesAndAttachments)
{
    const orv::report::PageStore store = printed(MailMessage{});
    ASSERT_EQ(store.pageCount(), 1);
    const QStringList texts = textsOf(store, 1);
    const qsizetype from = texts.indexOf(QStringLiteral("From:"));
    // Stops here if the label is absent, because the next check counts its eight texts from this
    // index.
    ASSERT_GE(from, 0) << texts.join(QLatin1Char('|')).toStdString();
    // Four label and value pairs: missing addresses print as <None> in angle brackets, a missing
    // date or subject as plain None.
    EXPECT_EQ(texts.mid(from, 8), (QStringList{"From:", "<None>", "To:", "<None>", "Date:", "None", "Subject:", "None"}));
    EXPECT_FALSE(texts.contains(QStringLiteral("CC:")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Attachments:")));
    EXPECT_TRUE(texts.contains(QStringLiteral("EMAIL")));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString &t) { return t.startsWith(QLatin1String("EMAIL-1/")); }));
    EXPECT_GE(linesOf(store, 1, QStringLiteral("line")).size(), 2) << "the two rules";
}

TEST(MailPrint, AddressesAndAttachmentsAreListedAndWrappedInTheValueColumn)
{
    MailMessage m;
    m.FromAddress = QStringLiteral("pat@example.com");
    m.To = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Eight long addresses are too wide for one line, which forces the wrapping checked below.
    for (int i = 0; i < 8; ++i)
        m.CC << QStringLiteral("a.rather.long.copy.address.%1@example.com").arg(i);
    m.Attachments = {{QStringLiteral("/home/pat/Roof.KVP"), {}, {}}, {QStringLiteral("Eclaim.kvz"), {}, {}}};
    m.Date = QStringLiteral("Mon, 01 Jun 2026 10:00:00 +0000");
    m.Subject = QStringLiteral("Claim 1001");
    const orv::report::PageStore store = printed(m);
    const QStringList texts = textsOf(store, 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("<pat@example.com>")));
    EXPECT_TRUE(texts.contains(QStringLiteral("<a>; <b>; <c>")));
    EXPECT_TRUE(texts.contains(QStringLiteral("[/home/pat/Roof.KVP]; [Eclaim.kvz]")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Mon, 01 Jun 2026 10:00:00 +0000")));

    // The copies take several lines, each starting in the value column.
    const qsizetype cc = texts.indexOf(QStringLiteral("CC:"));
    const qsizetype attachments = texts.indexOf(QStringLiteral("Attachments:"));
    // With a single value line the two labels would be 2 apart, so a greater distance means at
    // least two lines of copies.
    ASSERT_GT(attachments - cc, 2) << texts.join(QLatin1Char('|')).toStdString();
    // The To value fits on one line and so gives the x position that the wrapped lines must share.
    const double column = xOf(store, 1, QStringLiteral("<a>; <b>; <c>"));
    QString all;
    for (qsizetype i = cc + 1; i < attachments; ++i) {
        EXPECT_DOUBLE_EQ(xOf(store, 1, texts[i]), column);
        // The space rejoins the wrapped lines so that an address can be found whichever line it
        // landed on. Address 0 is followed by a semicolon; 7, the last, is sought without one.
        all += texts[i] + QLatin1Char(' ');
    }
    EXPECT_TRUE(all.contains(QStringLiteral("<a.rather.long.copy.address.0@example.com>;")));
    EXPECT_TRUE(all.contains(QStringLiteral("<a.rather.long.copy.address.7@example.com>")));
}

TEST(MailPrint, ALongBodyGoesOnOverFurtherPagesEachWithTheFooter)
{
    MailMessage m;
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Body line %1").arg(i);
    m.Body = lines.join(QLatin1Char('\n'));
    const orv::report::PageStore store = printed(m);
    ASSERT_GE(store.pageCount(), 3);
    QStringList bodyTexts;
    for (int page = 1; page <= store.pageCount(); ++page) {
        const QStringList texts = textsOf(store, page);
        EXPECT_TRUE(texts.contains(QStringLiteral("EMAIL"))) << "page " << page;
        // Keeps the body lines and drops the heading and footer texts that share the page.
        for (const QString &t : texts)
            if (t.startsWith(QLatin1String("Body line")))
                bodyTexts << t;
    }
    // Comparing the whole list in order shows that no line is lost, doubled or moved at a page
    // break.
    EXPECT_EQ(bodyTexts, lines);
}
