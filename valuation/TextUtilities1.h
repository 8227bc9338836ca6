#pragma once
// Word wrapping and text blocks for the printed appraisal worksheets: catalogue texts are
// fitted into the boxes of a form line by line, measured in whole pixels with the canvas's
// current font. Nothing is kept between calls.
//
// A line break is CR LF, LF CR, or a lone CR or LF. Rectangles count both edges: their
// width is right - left + 1 pixels and their height bottom - top + 1.

#include "platform/report/ReportTypes.h"

#include <QChar>
#include <QString>

class QPainter;

// The surface a text block is measured on and drawn to, in pixels.
class TextBlockCanvas {
public:
    virtual ~TextBlockCanvas() = default;
    virtual int TextWidth(const QString &text) const = 0;
    virtual int TextHeight(const QString &text) const = 0;
    // The character that separates words (a blank for ordinary fonts).
    virtual QChar BreakChar() const { return QLatin1Char(' '); }
    // `text` with its top-left corner at (x, y).
    virtual void TextOut(int x, int y, const QString &text) = 0;
    // A line of one pixel from (x1, y) to (x2, y): the mark under a shortcut character.
    virtual void HorizontalLine(int x1, int x2, int y) = 0;
};

// A canvas over a painter whose device has `dotsPerInch` pixels per inch. Texts are
// measured with the report engine's fixed measurements, so a layout comes out the same on
// every machine and with or without a screen.
class PainterTextCanvas : public TextBlockCanvas {
public:
    PainterTextCanvas(QPainter &painter, int dotsPerInch);

    const orv::report::ReportFont &Font() const { return m_font; }
    void SetFont(const orv::report::ReportFont &font);
    int DotsPerInch() const { return m_dpi; }
    QPainter &Painter() { return m_painter; }

    int TextWidth(const QString &text) const override;
    int TextHeight(const QString &text) const override;
    void TextOut(int x, int y, const QString &text) override;
    void HorizontalLine(int x1, int x2, int y) override;

private:
    QPainter &m_painter;
    int m_dpi;
    orv::report::ReportFont m_font;
};

struct TextRect {
    int left = 0, top = 0, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// How a line taken from a text ended.
enum class LineBreakKind {
    LineEnd, // at a line break or at the end of the text
    Wrap,    // the next word did not fit; the text then begins with the break character
};

// Horizontal codes of DrawTextBlock: 0 centred, 1 left, 2 right, 3 justified. Vertical
// codes: 0 top, 1 middle, 2 bottom.
inline constexpr int kAlignCenter = 0, kAlignLeft = 1, kAlignRight = 2, kAlignJustify = 3;
inline constexpr int kAlignTop = 0, kAlignMiddle = 1, kAlignBottom = 2;

// The gaps between the words of a line (up to its first CR): each run of break characters
// counts once, a run at the line's end not at all.
int CountBreakRuns(const TextBlockCanvas &canvas, const QString &line);
// The text trimmed, runs of blanks made one blank, blanks around line breaks dropped and
// consecutive line breaks made one CR LF.
QString CollapseBlanks(const TextBlockCanvas &canvas, const QString &text);
// The first word of `text` (with the break characters before it), which `text` loses.
QString TakeWord(const TextBlockCanvas &canvas, QString &text);
// The first line of `text` that fits `width` (a word wider than the width makes a line of
// its own); `text` keeps the rest. A line break that ends the line is removed from the
// rest. `kind` is left alone for an empty line at a line break.
void TakeLine(const TextBlockCanvas &canvas, int width, QString &text, QString &line, LineBreakKind &kind);
void TakeLineInRect(const TextBlockCanvas &canvas, const TextRect &rect, QString &text, QString &line,
                    LineBreakKind &kind);
int CountLines(const TextBlockCanvas &canvas, int width, const QString &text);
int CountLinesInRect(const TextBlockCanvas &canvas, const TextRect &rect, const QString &text);
// Draws `text` into `rect` line by line and consumes it; returns the number of lines
// drawn. Lines go on below the rectangle's bottom when the text is longer than the box.
int DrawTextBlock(TextBlockCanvas &canvas, const TextRect &rect, int horizontal, QString &text, int vertical);
