/*
 * Pairs the names asked for in a form item's prompt expression with the answers stored for them.
 * Callers use one entry point, which hands the work to an installed lister if there is one and
 * otherwise to the plain scan. The scan reads the expression once from left to right to collect
 * the names, then cuts the answer text at its separators and takes one piece for each name, so
 * both lists end equally long.
 */
#include "printing/FormAnswers.h"

namespace TInterpreter2 {

namespace {

PromptAnswerLister &lister()
{
    static PromptAnswerLister installed;
    return installed;
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The quoted text starting at `pos` (a quote); two quotes inside stand for one. Empty
// optional when the string does not end.
bool readQuoted(const QString &text, int &pos, QString &out)
{
    const QChar quote = text[pos];
    out.clear();
    for (++pos; pos < text.size(); ++pos) {
        if (text[pos] != quote) {
            out += text[pos];
            continue;
        }
        if (pos + 1 < text.size() && text[pos + 1] == quote) {
            out += quote;
            ++pos;
            continue;
        }
        ++pos;
        return true;
    }
    return false;
}

// The stored answer `k` (from 0): the answers end with a backslash each, and the line
// break after the backslash belongs to no answer.
QString answerAt(const QStringList &parts, int k)
{
    // Fewer stored answers than names leave the remaining values empty rather than missing.
    if (k >= parts.size())
        return QString();
    QString a = parts[k];
    // The first piece follows no separator, so a line break at its start is part of the answer and
    // stays.
    if (k > 0) {
        if (a.startsWith(QLatin1String("\r\n")))
            a.remove(0, 2);
        else if (a.startsWith(QLatin1Char('\n')))
            a.remove(0, 1);
    }
    return a;
}

} // namespace

void SetPromptAnswerLister(PromptAnswerLister l)
{
    lister() = std::move(l);
}

void ListPromptAnswers(const QString &prompt, const QString &answers, QStringList &names, QStringList &values)
{
    if (lister()) {
        lister()(prompt, answers, names, values);
        return;
    }
    ScanPromptAnswers(prompt, answers, names, values);
}

void ScanPromptAnswers(const QString &prompt, const QString &answers, QStringList &names, QStringList &values)
{
    names.clear();
    values.clear();
    int pos = 0;
    while (pos < prompt.size()) {
        const QChar c = prompt[pos];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString skipped;
            // Quoted text is stepped over, so a GET( inside a literal is not taken for a call. An
            // unended literal stops the scan and keeps the names found so far.
            if (!readQuoted(prompt, pos, skipped))
                break;
            continue;
        }
        if (!c.isLetter()) {
            ++pos;
            continue;
        }
        const int start = pos;
        while (pos < prompt.size() && isIdentChar(prompt[pos]))
            ++pos;
        // The identifier is compared as a whole, so WIDGET and GET2 do not match.
        const QString ident = prompt.mid(start, pos - start).toUpper();
        if (ident != QLatin1String("GET") && ident != QLatin1String("GETMONEY"))
            continue;
        int p = pos;
        while (p < prompt.size() && prompt[p] == QLatin1Char(' '))
            ++p;
        if (p >= prompt.size() || prompt[p] != QLatin1Char('('))
            continue;
        ++p;
        while (p < prompt.size() && prompt[p] == QLatin1Char(' '))
            ++p;
        if (p >= prompt.size() || (prompt[p] != QLatin1Char('\'') && prompt[p] != QLatin1Char('"')))
            continue;
        QString name;
        if (!readQuoted(prompt, p, name))
            break;
        names << name;
        pos = p;
    }
    const QStringList parts = answers.split(QLatin1Char('\\'));
    for (int k = 0; k < names.size(); ++k)
        values << answerAt(parts, k);
}

} // namespace TInterpreter2
