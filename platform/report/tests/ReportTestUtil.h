#pragma once
// Helpers of the report engine's tests: positions in the text dump's form and the dump's
// lines for one page.

#include "platform/report/PageStore.h"
#include "platform/report/ReportCanvas.h"

#include <QStringList>

#include <ostream>

// Lets test failures show texts as texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace orv::report::test {

// A position as the dump writes it.
inline QString in3(double inches)
{
    return QString::number(toInches(toUnits(inches)), 'f', 3);
}

// The dump lines of page `page` (1-based), without the page line itself.
inline QStringList pageLines(const PageStore &store, int page)
{
    QStringList out;
    int current = 0;
    for (const QString &line : textDump(store).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("page "))) {
            ++current;
            continue;
        }
        if (current == page)
            out << line;
    }
    return out;
}

// The dump lines of `page` that start with `kind` ("text", "line", "fill" ...).
inline QStringList linesOf(const PageStore &store, int page, const QString &kind)
{
    QStringList out;
    for (const QString &line : pageLines(store, page))
        if (line.startsWith(kind + QLatin1Char(' ')))
            out << line;
    return out;
}

// The quoted texts of a page's text commands, in order.
inline QStringList textsOf(const PageStore &store, int page)
{
    QStringList out;
    for (const QString &line : linesOf(store, page, QStringLiteral("text"))) {
        const qsizetype q = line.indexOf(QLatin1Char('"'));
        out << line.mid(q + 1, line.size() - q - 2);
    }
    return out;
}

// A report of `pages` Letter pages: on page n the title "Report page n" at the left
// margin, a boxed row of two cells "Item n" and "$n.00", and the footer "Page: n".
inline PageStore smallReport(int pages)
{
    ReportCanvas canvas;
    canvas.onPrintFooter = [](ReportCanvas &r) {
        r.printRight(QStringLiteral("Page: %1").arg(r.currentPage()), r.pageWidth() - r.rightMargin());
    };
    canvas.onPrint = [pages](ReportCanvas &r) {
        for (int n = 1; n <= pages; ++n) {
            if (n > 1)
                r.newPage();
            r.printLeft(QStringLiteral("Report page %1").arg(n), r.leftMargin());
            r.newLine();
            r.clearTabs();
            r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 3, 5, BoxAll, 15);
            r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.5, 5, BoxAll);
            r.printTab(QStringLiteral("Item %1").arg(n));
            r.printTab(QStringLiteral("$%1.00").arg(n));
            r.newLine();
        }
    };
    canvas.execute();
    return canvas.takePageStore();
}

} // namespace orv::report::test
