#pragma once
// Helpers of the report engine's tests: positions in the text dump's form and the dump's
// lines for one page.

#include "platform/report/PageStore.h"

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

} // namespace orv::report::test
