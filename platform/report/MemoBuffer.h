#pragma once
// A memo buffer: a text that the report canvas word-wraps between a print start and a
// print end, printed a number of lines at a time. The buffer remembers how far it has been
// printed, so that printing can go on later (on the next page) where it stopped; rewinding
// starts it again from the beginning.

#include "platform/report/ReportTypes.h"

#include <QString>

#include <vector>

namespace orv::report {

class MemoBuffer {
public:
    MemoBuffer() = default;
    explicit MemoBuffer(const QString &text) { setText(text); }

    // Replaces the text and rewinds.
    void setText(const QString &text);
    const QString &text() const { return m_text; }
    void clear() { setText(QString()); }
    bool isEmpty() const { return m_text.isEmpty(); }

    // The range the lines are printed in, inches from the page's left edge.
    void setPrintStart(double x) { m_start = x; }
    void setPrintEnd(double x) { m_end = x; }
    double printStart() const { return m_start; }
    double printEnd() const { return m_end; }
    double width() const { return m_end - m_start; }

    void setJustify(Justify j) { m_justify = j; }
    Justify justify() const { return m_justify; }

    // Printing starts again at the beginning of the text.
    void rewind() { m_pos = 0; }
    // Nothing is left to print.
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Where the unprinted rest of the text begins.
    int position() const { return m_pos; }

private:
    friend class ReportCanvas;
    QString m_text;
    int m_pos = 0;
    double m_start = 0;
    double m_end = 0;
    Justify m_justify = Justify::Left;
};

// One line of a word-wrapped text.
struct WrappedLine {
    QString text;
    int end = 0;               // the position in the text after this line (and its line break)
    bool paragraphEnd = false; // the line ends at a line break or at the end of the text
};

// Word-wraps `text` from position `from` into lines no wider than `width` inches in `font`;
// at most `maxLines` lines (all when negative). Lines break at blanks; a word wider than
// the width is broken between characters. CR LF, LF and CR end a paragraph.
std::vector<WrappedLine> wrapText(const ReportFont &font, const QString &text, int from, double width,
                                  int maxLines = -1);

} // namespace orv::report
