/*
 * Checks how text is measured, cut into words and lines, and drawn into a box. Most tests use a
 * canvas with fixed character sizes, so each expected position can be worked out by hand, and the
 * last one uses a real painter. The tests build up from blanks and words to lines and then to
 * whole blocks, whose results depend on the smaller steps. TakeWord, TakeLine and DrawTextBlock
 * consume the text they are given, so the tests look at what is left as well as at the result.
 */
#include "valuation/TextUtilities1.h"

#include "platform/report/Picture.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Every character 10 pixels wide, lines 12 high; what is drawn is kept.
class GridCanvas : public TextBlockCanvas {
public:
    // One drawing call. The defaulted comparison lets a test compare a whole list of calls, which
    // checks their order as well as their positions.
    struct Out {
        int x, y;
        QString text;
        bool operator==(const Out &) const = default;
    };
    int TextWidth(const QString &text) const override { return 10 * int(text.size()); }
    int TextHeight(const QString &) const override { return 12; }
    void TextOut(int x, int y, const QString &text) override { outs.push_back({x, y, text}); }
    // A mark reuses Out: x is the left end, and the right end x2 is kept as text.
    void HorizontalLine(int x1, int x2, int y) override { marks.push_back({x1, y, QString::number(x2)}); }
    std::vector<Out> outs;
    std::vector<Out> marks;
    // The texts drawn with the same top joined by blanks, top to bottom.
    QStringList rows() const
    {
        // The map sorts the lines by their top, while texts with the same top stay in the order
        // they were drawn.
        std::map<int, QStringList> byTop;
        for (const Out &o : outs)
            byTop[o.y] << o.text;
        QStringList out;
        for (const auto &[top, texts] : byTop)
            out << texts.join(QLatin1Char(' '));
        return out;
    }
};

// Shared by the functions that only measure. Tests that draw make their own canvas, because
// drawing adds to its lists.
const GridCanvas kGrid;

TEST(TextUtilities, CountBreakRunsCountsGapsBetweenWordsOnly)
{
    // A run of blanks counts once however long it is. Blanks before the first word count, blanks
    // at the end do not, a tab is no gap, and counting stops at the first line break: "a b\r\nc d
    // e" gives 1.
    const struct {
        const char *line;
        int runs;
    } cases[] = {
        {"one two three", 2}, {"one  two", 1},       {"one two  ", 1},      {"", 0},
        {"single", 0},        {"  lead word", 2},    {"a b\r\nc d e", 1},   {"a\tb c", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CountBreakRuns(kGrid, QString::fromLatin1(c.line)), c.runs) << c.line;
}

TEST(TextUtilities, CollapseBlanksNormalisesForJustifiedDrawing)
{
    // Each line loses its outer blanks, LF CR and a lone LF become CR LF, and empty lines
    // disappear. A tab is kept as it is.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"  two  blanks   here  ", "two blanks here"},
        {"line one  \r\n  line two", "line one\r\nline two"},
        {"lf first\n\rthen", "lf first\r\nthen"},
        {"blank\r\n\r\n\r\nlines", "blank\r\nlines"},
        {"lone\nlf", "lone\r\nlf"},
        {"tab\tinside", "tab\tinside"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CollapseBlanks(kGrid, QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(TextUtilities, TakeWordKeepsLeadingBreaksAndStopsAtLineBreaks)
{
    // Leading blanks belong to the word, and the rest starts at the blank or line break that ended
    // it. At a line break the word is empty and the text unchanged, so a caller that loops must
    // remove the break itself or it never gets further.
    const struct {
        const char *in, *word, *rest;
    } cases[] = {
        {"one two", "one", " two"}, {"  lead rest", "  lead", " rest"}, {"word\r\nnext", "word", "\r\nnext"},
        {"last", "last", ""},       {"\nfirst", "", "\nfirst"},         {"a\tb c", "a\tb", " c"},
    };
    for (const auto &c : cases) {
        QString text = QString::fromLatin1(c.in);
        EXPECT_EQ(TakeWord(kGrid, text), QString::fromLatin1(c.word)) << c.in;
        EXPECT_EQ(text, QString::fromLatin1(c.rest)) << c.in;
    }
}

TEST(TextUtilities, TakeLineFitsWordsAndReportsHowTheLineEnded)
{
    using enum LineBreakKind;
    // At 10 pixels a character "aaa bbb" measures 70, which decides the first three cases. After a
    // wrap the rest keeps its leading blank, while a line break that ends the line is removed from
    // the rest.
    const struct {
        const char *in;
        int width;
        const char *line, *rest;
        LineBreakKind kind;
    } cases[] = {
        {"aaa bbb ccc", 70, "aaa bbb", " ccc", Wrap},      // the third word does not fit
        {"aaa bbb ccc", 69, "aaa", " bbb ccc", Wrap},      // 70 pixels do not fit 69
        {"aaa bbb", 70, "aaa bbb", "", LineEnd},           // an exact fit makes the line
        {"overlongword next", 50, "overlongword", " next", Wrap}, // wider than the box: alone
        {"overlongword", 50, "overlongword", "", LineEnd},
        {"aa bb\r\ncc", 200, "aa bb", "cc", LineEnd},      // CR LF removed
        {"aa bb\n\rcc", 200, "aa bb", "cc", LineEnd},      // LF CR removed
        {"aa\ncc", 200, "aa", "cc", LineEnd},              // a lone LF
        {"aa  bb", 60, "aa  bb", "", LineEnd},             // double blanks measured as they are
        {"trailing   ", 200, "trailing", "", LineEnd},
    };
    for (const auto &c : cases) {
        QString text = QString::fromLatin1(c.in);
        QString line;
        // Starts as the opposite of the expected kind, so the check fails if TakeLine leaves the
        // kind unset.
        LineBreakKind kind = c.kind == Wrap ? LineEnd : Wrap;
        TakeLine(kGrid, c.width, text, line, kind);
        EXPECT_EQ(line, QString::fromLatin1(c.line)) << c.in;
        EXPECT_EQ(text, QString::fromLatin1(c.rest)) << c.in;
        EXPECT_EQ(kind, c.kind) << c.in;
    }
}

TEST(TextUtilities, AnEmptyLineLosesOnlyItsLineBreak)
{
    const struct {
        const char *in, *rest;
    } cases[] = {{"\nNext", "Next"}, {"\rNext", "Next"}, {"\r\nNext", "Next"}, {"\n\rNext", "Next"}, {"\n\nNext", "\nNext"}};
    for (const auto &c : cases) {
        QString text = QString::fromLatin1(c.in);
        // Old content shows that the line is really emptied.
        QString line = QStringLiteral("old");
        LineBreakKind kind = LineBreakKind::Wrap;
        TakeLine(kGrid, 100, text, line, kind);
        EXPECT_TRUE(line.isEmpty()) << c.in;
        EXPECT_EQ(text, QString::fromLatin1(c.rest)) << c.in;
        EXPECT_EQ(kind, LineBreakKind::Wrap) << c.in; // left as it was
    }
    // The empty line in the middle counts, although it gives no text.
    EXPECT_EQ(CountLines(kGrid, 100, QStringLiteral("one\n\nthree")), 3);
}

TEST(TextUtilities, CountLinesOverWidthsAndRectangles)
{
    // Empty text has no lines, and a word wider than the box takes one line of its own. An empty
    // line between two breaks counts, so "a\r\n\r\nb" gives 3.
    const struct {
        const char *text;
        int width, lines;
    } cases[] = {
        {"", 100, 0},           {"one", 100, 1},           {"aaa bbb ccc ddd", 80, 2},
        {"aaa bbb ccc ddd", 30, 4}, {"a\r\n\r\nb", 100, 3}, {"overlongword x", 20, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CountLines(kGrid, c.width, QString::fromLatin1(c.text)), c.lines) << c.text;
    // Both edges belong to the box, so 10 to 79 is 70 wide. "aaa bbb" fits exactly, but the rest
    // starts with a blank and " ccc ddd" measures 80, so it is split again, giving 3 lines.
    EXPECT_EQ(CountLinesInRect(kGrid, TextRect{10, 0, 79, 50}, QStringLiteral("aaa bbb ccc ddd")), 3);
}

TEST(TextUtilities, DrawTextBlockAlignsLinesInTheBox)
{
    // The box is 100 wide and drawn one pixel to the right: from 1 to 100.
    const TextRect box{0, 0, 99, 47};
    // With both edges included the box is 100 by 48. Centred "abcd" starts at 1 + (100 - 40) / 2 =
    // 31 and right-aligned at 1 + 60 = 61. Two lines are 24 high, so they start at 12 in the
    // middle and at 24 at the bottom. The leading tab moves "aa" by 80 pixels.
    const struct {
        int h, v;
        const char *text;
        std::vector<GridCanvas::Out> outs;
    } cases[] = {
        {kAlignLeft, kAlignTop, "aaa bbb ccc", {{1, 0, "aaa bbb"}, {1, 12, "ccc"}}},
        {kAlignCenter, kAlignTop, "abcd", {{31, 0, "abcd"}}},
        {kAlignRight, kAlignTop, "abcd", {{61, 0, "abcd"}}},
        {kAlignLeft, kAlignMiddle, "aaa bbb ccc", {{1, 12, "aaa bbb"}, {1, 24, "ccc"}}},
        {kAlignLeft, kAlignBottom, "aaa bbb ccc", {{1, 24, "aaa bbb"}, {1, 36, "ccc"}}},
        {kAlignLeft, kAlignTop, "\taa bb cc dd", {{81, 0, "aa"}, {1, 12, "bb cc dd"}}},
        {kAlignLeft, kAlignTop, "overlongwordhere x", {{1, 0, "overlongwordhere"}, {1, 12, "x"}}},
    };
    for (const auto &c : cases) {
        GridCanvas canvas;
        QString text = QString::fromLatin1(c.text);
        // The result is the number of lines. It equals the number of drawing calls here because
        // each line is drawn in one piece.
        EXPECT_EQ(DrawTextBlock(canvas, box, c.h, text, c.v), int(c.outs.size())) << c.text;
        EXPECT_TRUE(text.isEmpty());
        EXPECT_EQ(canvas.outs, c.outs) << c.text;
    }
}

TEST(TextUtilities, JustifiedLinesSpreadTheirSpaceOverTheGaps)
{
    GridCanvas canvas;
    // 100 wide: "aa bb cc" (80) takes 20 pixels more over 2 gaps; "dd  ee" collapses to one
    // gap and stays unjustified as the paragraph's last line.
    QString text = QStringLiteral("aa   bb cc dd  ee");
    // The justified line is drawn word by word, each gap 10 + 10 wide: "bb" starts at 1 + 20 + 20
    // = 41 and "cc" at 81. The result still counts lines, not the four drawing calls.
    EXPECT_EQ(DrawTextBlock(canvas, TextRect{0, 0, 99, 100}, kAlignJustify, text, kAlignTop), 2);
    EXPECT_EQ(canvas.outs, (std::vector<GridCanvas::Out>{{1, 0, "aa"}, {41, 0, "bb"}, {81, 0, "cc"}, {1, 12, "dd ee"}}));

    // An odd remainder goes a pixel to the first gaps; a line that ends at a line break is
    // not justified.
    canvas.outs.clear();
    text = QStringLiteral("a b c dddddd\r\ne f");
    EXPECT_EQ(DrawTextBlock(canvas, TextRect{0, 0, 60, 100}, kAlignJustify, text, kAlignTop), 3);
    EXPECT_EQ(canvas.rows(), (QStringList{"a b c", "dddddd", "e f"}));
    EXPECT_EQ(canvas.outs[0].x, 1);
    EXPECT_EQ(canvas.outs[1].x, 1 + 20 + 6);  // 11 extra pixels over 2 gaps: 6 and 5
    EXPECT_EQ(canvas.outs[2].x, 1 + 40 + 11);
    EXPECT_EQ(canvas.outs[3].text, "dddddd");
    EXPECT_EQ(canvas.outs[4], (GridCanvas::Out{1, 24, "e f"}));
}

TEST(TextUtilities, OneLineBoxSqueezesTheWholeTextAtTopAlignment)
{
    GridCanvas canvas;
    // 12 high holds one line: the second line's words join the first, the gaps narrowed.
    QString text = QStringLiteral("aaa bbb\r\nccc");
    // The joined text is 110 wide in a box of 90, so each of the two gaps gives up 10 pixels and
    // "ccc" ends at the right edge.
    EXPECT_EQ(DrawTextBlock(canvas, TextRect{0, 0, 89, 11}, kAlignLeft, text, kAlignTop), 1);
    ASSERT_EQ(canvas.outs.size(), 3u);
    EXPECT_EQ(canvas.outs[0], (GridCanvas::Out{1, 0, "aaa"}));
    EXPECT_EQ(canvas.outs[1], (GridCanvas::Out{1 + 40 - 10, 0, "bbb"})); // 110 in 90: 20 less
    EXPECT_EQ(canvas.outs[2], (GridCanvas::Out{1 + 80 - 20, 0, "ccc"}));

    // Middle alignment in the same box draws the lines one below the other.
    canvas.outs.clear();
    text = QStringLiteral("aaa bbb\r\nccc");
    // The second line is drawn although the box is only one line high.
    EXPECT_EQ(DrawTextBlock(canvas, TextRect{0, 0, 89, 11}, kAlignLeft, text, kAlignMiddle), 2);
    EXPECT_EQ(canvas.rows(), (QStringList{"aaa bbb", "ccc"}));
}

TEST(TextUtilities, AmpersandsMarkAShortcutOnlyInASingleLineBlock)
{
    GridCanvas canvas;
    // The doubled ampersand becomes one, and the single one vanishes and marks the character after
    // it. In the drawn text "C" is the eighth character, so its mark starts 70 pixels in.
    QString text = QStringLiteral("Save && &Close");
    DrawTextBlock(canvas, TextRect{0, 0, 199, 11}, kAlignLeft, text, kAlignTop);
    ASSERT_EQ(canvas.outs.size(), 1u);
    EXPECT_EQ(canvas.outs[0].text, "Save & Close");
    ASSERT_EQ(canvas.marks.size(), 1u);
    EXPECT_EQ(canvas.marks[0].x, 1 + 70); // under the "C"

    canvas.outs.clear();
    canvas.marks.clear();
    text = QStringLiteral("Tom & Jerry\r\nsecond");
    // This box is 48 high and the text has two lines, so the ampersand is drawn as it stands and
    // no mark is made.
    DrawTextBlock(canvas, TextRect{0, 0, 199, 47}, kAlignLeft, text, kAlignMiddle);
    EXPECT_EQ(canvas.rows(), (QStringList{"Tom & Jerry", "second"}));
    EXPECT_TRUE(canvas.marks.empty());
}

TEST(TextUtilities, PainterCanvasMeasuresTheSameEverywhereAndRecordsText)
{
    orv::report::PictureRecorder recorder(QSizeF(2, 1), 96);
    QPainter painter(&recorder);
    PainterTextCanvas canvas(painter, 96);
    canvas.SetFont(orv::report::ReportFont{QStringLiteral("Arial"), 10});
    const int blank = canvas.TextWidth(QStringLiteral(" "));
    // Real font sizes are not fixed numbers here, so only lower bounds are checked.
    EXPECT_GT(blank, 0);
    EXPECT_GT(canvas.TextHeight(QStringLiteral("X")), 10);
    EXPECT_EQ(CountBreakRuns(canvas, QStringLiteral("a b")), 1);
    QString text = QStringLiteral("Written into a picture");
    EXPECT_EQ(DrawTextBlock(canvas, TextRect{0, 0, 191, 95}, kAlignLeft, text, kAlignTop), 1);
    // Painting has to end before the picture is read, since the painter is still active on the
    // recorder until then.
    painter.end();
    EXPECT_TRUE(recorder.picture().drawing().texts.contains(QStringLiteral("Written into a picture")));
}

} // namespace
