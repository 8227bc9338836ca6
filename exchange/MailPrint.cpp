/*
 * Lays out an e-mail message as a two-column header block, a double rule and the body across the
 * full text width. PrintEmailMessage draws the footer and sets the tab columns first, then prints
 * short values at a tab and long ones through blockRow and printBlock. All the helpers share the
 * canvas's position, tabs and font state, so they must run in print order, and printBlock may move
 * to a new page before any line.
 */
#include "exchange/MailPrint.h"

#include "appcore/ProgInfo.h"
#include "foundation/ReportHeader.h"
#include "platform/net/MailMessage.h"
#include "platform/report/ReportCanvas.h"

using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

constexpr double kLabelWidth = 1.7;
constexpr double kValueWidth = 6.0;
constexpr int kTabMargin = 3;

void footer(ReportCanvas &r)
{
    PrintReportFooter(r, QStringLiteral("EMAIL"), QStringLiteral("EMAIL-1/") + GetVersionString());
}

void setColumns(ReportCanvas &r)
{
    // The order of the two tabs matters: the value column is placed after the previous one, and
    // blockRow reads it back as tab 1.
    r.clearTabs();
    r.setTab(r.leftMargin(), Justify::Left, kLabelWidth, kTabMargin);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, kValueWidth, kTabMargin);
}

// A new page of the message: its footer, and the columns (which the footer clears) again.
void nextPage(ReportCanvas &r)
{
    r.newPage();
    r.pushPos();
    footer(r);
    r.popPos();
    setColumns(r);
}

void label(ReportCanvas &r, const QString &text)
{
    r.setBold(true);
    r.printTab(text);
    r.setBold(false);
}

// A word-wrapped block from `start` to the right margin, a line at a time; a new page
// starts before a line when only two lines are left.
void printBlock(ReportCanvas &r, const QString &text, double start)
{
    orv::report::MemoBuffer memo(text);
    memo.setPrintStart(start);
    memo.setPrintEnd(r.pageWidth() - r.rightMargin());
    // An empty text still takes up its line, or the next label would land on the same one.
    if (text.isEmpty()) {
        r.newLine();
        return;
    }
    while (!memo.atEnd()) {
        if (r.linesLeft() <= 2)
            nextPage(r);
        // A count of zero lines ends the loop, since without progress atEnd() might never turn
        // true.
        if (r.printMemo(memo, 1) == 0)
            break;
    }
}

QString joined(const QStringList &items, QChar open, QChar close)
{
    // The addresses a and b with angle brackets give "<a>; <b>".
    QStringList out;
    for (const QString &i : items)
        out << open + i + close;
    return out.join(QLatin1String("; "));
}

// A labelled line whose value is a wrapped block in the value column.
void blockRow(ReportCanvas &r, const QString &caption, const QString &value)
{
    label(r, caption);
    printBlock(r, value, r.tabStop(1).innerLeft());
}

} // namespace

void PrintEmailMessage(ReportCanvas &r, const orv::net::MailMessage &message)
{
    SetReportMargins(r, 0.5, 0.5, 0.5, 0.5);
    footer(r);
    r.home();
    setColumns(r);
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(12);
    r.setBold(false);
    r.adjustLine();

    label(r, QStringLiteral("From:"));
    r.printTab(message.FromAddress.isEmpty() ? QStringLiteral("<None>") : QLatin1Char('<') + message.FromAddress + QLatin1Char('>'));
    r.newLine();

    blockRow(r, QStringLiteral("To:"),
             message.To.isEmpty() ? QStringLiteral("<None>") : joined(message.To, QLatin1Char('<'), QLatin1Char('>')));
    if (!message.CC.isEmpty())
        blockRow(r, QStringLiteral("CC:"), joined(message.CC, QLatin1Char('<'), QLatin1Char('>')));
    if (!message.Attachments.isEmpty()) {
        QStringList names;
        for (const auto &a : message.Attachments)
            names << a.name;
        blockRow(r, QStringLiteral("Attachments:"), joined(names, QLatin1Char('['), QLatin1Char(']')));
    }

    label(r, QStringLiteral("Date:"));
    r.printTab(message.Date.isEmpty() ? QStringLiteral("None") : message.Date);
    r.newLine();
    label(r, QStringLiteral("Subject:"));
    r.printTab(message.Subject.isEmpty() ? QStringLiteral("None") : message.Subject);
    r.newLine();

    const double left = r.leftMargin();
    const double right = r.pageWidth() - r.rightMargin();
    const double y = r.lineTop();
    r.setPen(Qt::black);
    r.drawLine(left, y, right, y);
    // The second rule lies 0.05 below the first, and the two line feeds after it bring the body
    // clear of both.
    r.drawLine(left, y + 0.05, right, y + 0.05);
    r.newLine();
    r.newLine();

    // Each line gets a closing carriage return in place of the line feed, the last one too: "a\nb"
    // becomes "a\rb\r". An empty body becomes a single "\r".
    QString body;
    for (const QString &line : message.Body.split(QLatin1Char('\n')))
        body += line + QLatin1Char('\r');
    printBlock(r, body, left);
}
