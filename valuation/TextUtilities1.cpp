#include "valuation/TextUtilities1.h"

#include "foundation/Formatting.h"
#include "platform/report/TextMeasure.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr QChar kCR = QLatin1Char('\r');
constexpr QChar kLF = QLatin1Char('\n');
constexpr QChar kTab = QLatin1Char('\t');

bool isLineBreak(QChar c)
{
    return c == kCR || c == kLF;
}

bool startsWithLineBreak(const QString &text)
{
    return !text.isEmpty() && isLineBreak(text.front());
}

// The length of the line break at the start of `text`: 2 for a pair, 1 for a lone CR or LF.
int lineBreakLength(const QString &text)
{
    if (!startsWithLineBreak(text))
        return 0;
    if (text.size() > 1 && isLineBreak(text[1]) && text[1] != text[0])
        return 2;
    return 1;
}

void trimTrailingWhite(QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] <= QLatin1Char(' '))
        --n;
    text.truncate(n);
}

// Where the words of a justified line start, with the gap runs (as CountBreakRuns counts
// them) between them: the pieces to draw and each one's index in the line.
struct Piece {
    qsizetype start;
    QString text;
    int gapsBefore; // counted gaps that come before the piece
};

std::vector<Piece> splitAtGaps(const QString &line, QChar brk)
{
    std::vector<Piece> pieces;
    int gaps = 0;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        const qsizetype runStart = i;
        while (i < n && line[i] == brk)
            ++i;
        if (i > runStart && i < n)
            ++gaps; // a run with a word after it (a run at the end is no gap)
        if (i >= n)
            break;
        const qsizetype wordStart = i;
        while (i < n && line[i] != brk)
            ++i;
        pieces.push_back({wordStart, line.mid(wordStart, i - wordStart), gaps});
    }
    return pieces;
}

// `text` without its shortcut marks: "&&" stands for "&", "&x" for x with x marked.
QString stripPrefixes(const QString &text, qsizetype &marked)
{
    QString out;
    marked = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            if (text[i] != QLatin1Char('&'))
                marked = out.size();
        } else if (text[i] == QLatin1Char('&')) {
            continue; // a mark with nothing after it
        }
        out += text[i];
    }
    return out;
}

} // namespace

// ---- the painter canvas

PainterTextCanvas::PainterTextCanvas(QPainter &painter, int dotsPerInch) : m_painter(painter), m_dpi(dotsPerInch)
{
    SetFont(m_font);
}

void PainterTextCanvas::SetFont(const orv::report::ReportFont &font)
{
    m_font = font;
    m_painter.setFont(orv::report::toQFont(font));
}

int PainterTextCanvas::TextWidth(const QString &text) const
{
    return int(std::lround(orv::report::textWidth(m_font, text) * m_dpi));
}

int PainterTextCanvas::TextHeight(const QString &) const
{
    const orv::report::FontMetrics &m = orv::report::fontMetrics(m_font);
    return int(std::lround((m.ascent + m.descent) * m_dpi));
}

void PainterTextCanvas::TextOut(int x, int y, const QString &text)
{
    if (text.isEmpty())
        return;
    const double ascent = orv::report::fontMetrics(m_font).ascent * m_dpi;
    m_painter.drawText(QPointF(x, y + ascent), text);
}

void PainterTextCanvas::HorizontalLine(int x1, int x2, int y)
{
    const QPen saved = m_painter.pen();
    m_painter.setPen(QPen(saved.color(), 1));
    m_painter.drawLine(QPoint(x1, y), QPoint(x2, y));
    m_painter.setPen(saved);
}

// ---- the routines

int CountBreakRuns(const TextBlockCanvas &canvas, const QString &line)
{
    const QChar brk = canvas.BreakChar();
    int runs = 0;
    bool inRun = false;
    for (const QChar c : line) {
        if (c == kCR)
            break;
        if (c == brk) {
            inRun = true;
        } else {
            if (inRun)
                ++runs;
            inRun = false;
        }
    }
    return runs;
}

QString CollapseBlanks(const TextBlockCanvas &, const QString &text)
{
    const QString trimmed = text.trimmed();
    QString out;
    out.reserve(trimmed.size());
    bool white = false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c == QLatin1Char(' ')) {
            if (!white)
                out += c;
            white = true;
        } else if (c == kCR || (c == kLF && (i == 0 || trimmed[i - 1] != kCR)
                                && (i + 1 >= trimmed.size() || trimmed[i + 1] != kCR))) {
            // A lone LF is a line break of its own, not a character to drop.
            trimTrailingWhite(out);
            out += QLatin1String("\r\n");
            white = true;
        } else if (c == kLF) {
            white = true; // the other half of a CR LF or LF CR pair
        } else {
            out += c;
            white = false;
        }
    }
    return out;
}

QString TakeWord(const TextBlockCanvas &canvas, QString &text)
{
    const QChar brk = canvas.BreakChar();
    bool seenWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isLineBreak(c) || (c == brk && seenWord)) {
            const QString word = text.left(i);
            text.remove(0, i);
            return word;
        }
        if (c != brk)
            seenWord = true;
    }
    QString word = text;
    text.clear();
    return word;
}

void TakeLine(const TextBlockCanvas &canvas, int width, QString &text, QString &line, LineBreakKind &kind)
{
    line.clear();
    trimTrailingWhite(text);
    if (startsWithLineBreak(text)) {
        // An empty line: only its line break goes, never the next line's first character.
        text.remove(0, lineBreakLength(text));
        return;
    }
    QString candidate = TakeWord(canvas, text);
    int measured = 0;
    while (!text.isEmpty() && !startsWithLineBreak(text) && measured < width) {
        line = candidate;
        const QString word = TakeWord(canvas, text);
        candidate += word;
        measured = canvas.TextWidth(candidate);
        if (measured > width)
            text.prepend(word);
    }
    if (measured <= width)
        line = candidate;
    if (text.isEmpty()) {
        kind = LineBreakKind::LineEnd;
    } else if (startsWithLineBreak(text)) {
        text.remove(0, lineBreakLength(text));
        kind = LineBreakKind::LineEnd;
    } else {
        kind = LineBreakKind::Wrap;
    }
}

void TakeLineInRect(const TextBlockCanvas &canvas, const TextRect &rect, QString &text, QString &line,
                    LineBreakKind &kind)
{
    TakeLine(canvas, rect.width(), text, line, kind);
}

int CountLines(const TextBlockCanvas &canvas, int width, const QString &text)
{
    QString rest = text;
    QString line;
    LineBreakKind kind = LineBreakKind::LineEnd;
    int lines = 0;
    while (!rest.isEmpty()) {
        TakeLine(canvas, width, rest, line, kind);
        ++lines;
    }
    return lines;
}

int CountLinesInRect(const TextBlockCanvas &canvas, const TextRect &rect, const QString &text)
{
    return CountLines(canvas, rect.width(), text);
}

int DrawTextBlock(TextBlockCanvas &canvas, const TextRect &rect, int horizontal, QString &text, int vertical)
{
    TextRect r = rect;
    ++r.left;
    ++r.right;
    const int lineHeight = std::max(1, canvas.TextHeight(QStringLiteral("X")));

    // A leading TAB indents the first line by eight blanks; the TAB itself is no text.
    int indent = 0;
    if (!text.isEmpty() && text.front() == kTab) {
        indent = canvas.TextWidth(QString(8, QLatin1Char(' ')));
        text.remove(0, 1);
    }
    if (horizontal == kAlignJustify)
        text = CollapseBlanks(canvas, text);

    int lines = 1;
    int offset = 0;
    if (vertical == kAlignTop) {
        lines = text.isEmpty() ? 1 : std::max(1, int(std::lround(double(r.height()) / lineHeight)));
    } else {
        lines = CountLinesInRect(canvas, r, text);
        offset = vertical == kAlignMiddle ? (r.height() - lines * lineHeight) / 2 : r.height() - lines * lineHeight;
    }
    const bool singleLine = lines == 1;

    int drawn = 0;
    while (!text.isEmpty()) {
        QString line;
        LineBreakKind kind = LineBreakKind::LineEnd;
        int h = horizontal;
        // The first line is taken in the width its indent leaves.
        const int width = r.width() - indent;
        if (singleLine && vertical == kAlignTop) {
            TakeLine(canvas, width, text, line, kind);
            if (!text.isEmpty()) {
                // One line holds the whole text: squeezed into it by narrowing the gaps.
                QString joined = line + QLatin1Char(' ') + text;
                joined.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
                line = CollapseBlanks(canvas, joined);
                text.clear();
                h = kAlignJustify;
                kind = LineBreakKind::Wrap;
            }
        } else {
            TakeLine(canvas, width, text, line, kind);
            if (kind == LineBreakKind::Wrap && !text.isEmpty() && text.front() == QLatin1Char(' '))
                text = TrimLeadingSpaces(text);
        }

        const int top = drawn * lineHeight + r.top + offset;
        const int left = r.left + indent;
        const int boxWidth = r.right - left + 1;

        qsizetype marked = -1;
        if (singleLine)
            line = stripPrefixes(line, marked);
        const int textWidth = canvas.TextWidth(line);
        int x = left;
        if (h == kAlignCenter)
            x = left + (boxWidth - textWidth) / 2;
        else if (h == kAlignRight)
            x = r.right + 1 - textWidth;

        const int gaps = h == kAlignJustify ? CountBreakRuns(canvas, line) : 0;
        if (h == kAlignJustify && kind != LineBreakKind::LineEnd && gaps > 0) {
            // The extra width is spread over the gaps, the remainder a pixel each to the first.
            const int extra = boxWidth - textWidth;
            const int share = extra / gaps;
            const int remainder = extra - share * gaps;
            for (const Piece &piece : splitAtGaps(line, canvas.BreakChar())) {
                const int g = piece.gapsBefore;
                const int added = share * g + (remainder >= 0 ? std::min(g, remainder) : std::max(-g, remainder));
                canvas.TextOut(x + canvas.TextWidth(line.left(piece.start)) + added, top, piece.text);
            }
        } else {
            canvas.TextOut(x, top, line);
        }
        if (marked >= 0) {
            const int mx = x + canvas.TextWidth(line.left(marked));
            canvas.HorizontalLine(mx, mx + canvas.TextWidth(line.mid(marked, 1)) - 1, top + lineHeight - 1);
        }
        indent = 0;
        ++drawn;
    }
    return drawn;
}
