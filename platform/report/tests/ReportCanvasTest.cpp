/*
 * Checks what ReportCanvas puts on its pages: tab rows, shading, page breaks, memos, text
 * positions, photographs and scaled pictures. A test draws inside onPrint, lets execute run it,
 * takes the PageStore and compares lines of its text dump, where positions are in inches with
 * three decimals. Values that depend on the font are not fixed numbers but are measured with the
 * canvas itself, so the expectations follow the fonts of the machine. Tests that need several
 * settings make a new canvas for each case.
 */
#include "platform/core/Errors.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/Picture.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/TextMeasure.h"
#include "platform/report/tests/ReportTestUtil.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace orv::report;
using orv::report::test::in3;
using orv::report::test::linesOf;
using orv::report::test::pageLines;
using orv::report::test::textsOf;

namespace {

class CanvasTest : public ::testing::Test {
protected:
    ReportCanvas canvas;

    void SetUp() override
    {
        // Half-inch margins on an 11-inch page leave 10 inches of height, the figure behind the
        // line counts below, and put the left edge at 0.5.
        canvas.setPageSize(QSizeF(8.5, 11));
        canvas.setMargins(0.5, 0.5, 0.5, 0.5);
    }

    PageStore run(const std::function<void(ReportCanvas &)> &body)
    {
        // `body` runs inside execute, so the locals it captures by reference are filled in by the
        // time this returns. The canvas can still be used afterwards to measure text.
        canvas.onPrint = body;
        canvas.execute();
        return canvas.takePageStore();
    }
};

// Reads the four positions and the colour of a "fill" dump line.
struct Fill {
    double left, top, right, bottom;
};
Fill parseFill(const QString &line)
{
    // Word 0 is "fill" and the colour comes after the four numbers, so neither is kept. The line
    // must have at least five words, as nothing here checks its length.
    const QStringList p = line.split(QLatin1Char(' '));
    return {p[1].toDouble(), p[2].toDouble(), p[3].toDouble(), p[4].toDouble()};
}

// The dump shows the order in which a stop is drawn: shading, then box lines, then text, so that
// the shading covers neither of the others. Pen and font lines appear only on a change, which is
// why the second stop has none. The inset of 5 is 0.05 inch: left text stands at 0.55 in a stop
// that starts at 0.5, right text at 3.45 in one that ends at 3.5. The fourth printTab finds no
// stop and draws nothing.
TEST_F(CanvasTest, ATabRowDrawsShadingBoxLinesAndTextInEachStop)
{
    double top = 0, bottom = 0, baseline = 0;
    const PageStore store = run([&](ReportCanvas &r) {
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 2.0, 5, BoxAll, 10);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.0, 5, BoxLeft | BoxRight);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Center, 1.0, 0, BoxNone, 25);
        // Read before the row is printed, since newLine moves all three on to the next line.
        top = r.lineTop();
        bottom = r.lineBottom();
        baseline = r.yPos();
        r.printTab(QStringLiteral("Description"));
        r.printTab(QStringLiteral("12.50"));
        r.printTab(QStringLiteral("C"));
        r.printTab(QStringLiteral("past the last stop"));
        r.newLine();
    });
    EXPECT_EQ(in3(top), QStringLiteral("0.500"));
    const QString t = in3(top), b = in3(bottom), y = in3(baseline);
    const QStringList expected = {
        QStringLiteral("fill 0.500 %1 2.500 %2 #e5e5e5").arg(t, b),
        QStringLiteral("pen #000000 0.0017 solid"),
        QStringLiteral("line 0.500 %1 0.500 %2").arg(t, b),
        QStringLiteral("line 2.500 %1 2.500 %2").arg(t, b),
        QStringLiteral("line 0.500 %1 2.500 %1").arg(t),
        QStringLiteral("line 0.500 %1 2.500 %1").arg(b),
        QStringLiteral("font \"Arial\" 10 #000000"),
        QStringLiteral("text L 0.550 %1 \"Description\"").arg(y),
        QStringLiteral("line 2.500 %1 2.500 %2").arg(t, b),
        QStringLiteral("line 3.500 %1 3.500 %2").arg(t, b),
        QStringLiteral("text R 3.450 %1 \"12.50\"").arg(y),
        QStringLiteral("fill 3.500 %1 4.500 %2 #bfbfbf").arg(t, b),
        QStringLiteral("text C 4.000 %1 \"C\"").arg(y),
    };
    EXPECT_EQ(pageLines(store, 1), expected);
}

// A channel goes from white towards the tint by the given percentage, rounded down. For 128 at 20
// percent: 255 - 127 * 0.2 = 229.6, which gives 229.
TEST(ShadeTest, ShadingLightensEachChannelOfTheTint)
{
    struct Case {
        QRgb tint;
        int percent;
        QRgb expected;
    };
    const Case cases[] = {
        {qRgb(0, 0, 0), 0, qRgb(255, 255, 255)},
        {qRgb(0, 0, 0), 10, qRgb(229, 229, 229)},
        {qRgb(0, 0, 0), 100, qRgb(0, 0, 0)},
        {qRgb(0, 128, 0), 20, qRgb(204, 229, 204)},   // the green of the mold pass
        {qRgb(0, 255, 255), 50, qRgb(127, 255, 255)}, // the aqua of the non-mold pass
        {qRgb(0, 0, 0), 150, qRgb(0, 0, 0)},          // above 100 counts as 100
    };
    for (const Case &c : cases)
        EXPECT_EQ(shadeColor(c.tint, c.percent), c.expected) << c.percent;
}

TEST_F(CanvasTest, TabShadingUsesTheChosenTint)
{
    const PageStore store = run([](ReportCanvas &r) {
        r.setTabShadeColor(QColor(0, 128, 0));
        r.setTab(1.0, Justify::Left, 1.0, 0, BoxNone, 20);
        // An empty text still draws the stop's shading.
        r.printTab(QString());
    });
    const QStringList fills = linesOf(store, 1, QStringLiteral("fill"));
    ASSERT_EQ(fills.size(), 1);
    EXPECT_TRUE(fills[0].endsWith(QLatin1String("#cce5cc"))) << fills[0].toStdString();
}

// An inset of 0.10 inch on both sides leaves 0.8 of the 1-inch stop. The two width checks hold the
// cut from both sides: the kept text fits, and one more character would not, so no more is lost
// than needed.
TEST_F(CanvasTest, TextInATabIsCutFromItsEndUntilItFitsInsideTheMargins)
{
    const QString full = QStringLiteral("A long description that cannot fit");
    const PageStore store = run([&](ReportCanvas &r) {
        r.setTab(0.5, Justify::Left, 1.0, 10);
        r.printTab(full);
    });
    const QString cut = textsOf(store, 1).value(0);
    ASSERT_FALSE(cut.isEmpty());
    EXPECT_LT(cut.size(), full.size());
    EXPECT_TRUE(full.startsWith(cut));
    EXPECT_LE(canvas.textWidth(cut), 0.8 + 1e-9);
    EXPECT_GT(canvas.textWidth(full.left(cut.size() + 1)), 0.8);
}

TEST_F(CanvasTest, LinesLeftCountsTheCurrentLineAndAFullPageBreaksBeforeATab)
{
    canvas.setLineHeight(0.25); // 10 inches between the margins: 40 lines
    int atStart = 0, atLast = 0, pastLast = 0, pageBefore = 0, pageAfter = 0, leftAfter = 0;
    const PageStore store = run([&](ReportCanvas &r) {
        r.setTab(0.5, Justify::Left, 3.0);
        atStart = r.linesLeft();
        for (int i = 1; i < 40; ++i)
            r.newLine();
        atLast = r.linesLeft();
        r.printTab(QStringLiteral("line 40"));
        r.newLine();
        pastLast = r.linesLeft();
        pageBefore = r.currentPage();
        r.printTab(QStringLiteral("first line of page 2"));
        pageAfter = r.currentPage();
        leftAfter = r.linesLeft();
    });
    EXPECT_EQ(atStart, 40);
    EXPECT_EQ(atLast, 1);
    EXPECT_EQ(pastLast, 0);
    EXPECT_EQ(pageBefore, 1);
    EXPECT_EQ(pageAfter, 2);
    EXPECT_EQ(leftAfter, 40);
    ASSERT_EQ(store.pageCount(), 2);
    EXPECT_EQ(textsOf(store, 1), QStringList{QStringLiteral("line 40")});
    EXPECT_EQ(textsOf(store, 2), QStringList{QStringLiteral("first line of page 2")});
}

// The break happens inside the printTab of "A", and the header that runs there changes the tabs
// and the font. The canvas has to bring back the row's own before it draws, or "A" would stand at
// the header's stop at 4.0 in 20 point.
TEST_F(CanvasTest, ARowBrokenByTheCanvasGoesOnInItsOwnTabsAndFontBelowTheHeader)
{
    double headerBottom = 0;
    canvas.onPrintHeader = [&](ReportCanvas &r) {
        // A header that leaves tab stops and a font of its own, as the claim header does.
        r.clearTabs();
        r.setTab(4.0, Justify::Left, 3.0);
        r.setFontSize(20);
        r.adjustLine();
        r.printTab(QStringLiteral("Header"));
        r.newLine();
        // The header makes its own bottom the top margin, so the body starts below it.
        headerBottom = r.lineTop();
        r.setTopMargin(headerBottom);
    };
    const PageStore store = run([](ReportCanvas &r) {
        r.setFont(ReportFont());
        r.adjustLine();
        r.clearTabs();
        r.setTab(0.5, Justify::Left, 2.0, 5);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.0, 5);
        // Uses up the page without breaking it, so that the break falls into the row that follows.
        while (r.linesLeft() > 0)
            r.newLine();
        r.printTab(QStringLiteral("A"));
        r.printTab(QStringLiteral("B"));
    });
    ASSERT_EQ(store.pageCount(), 2);
    const QStringList texts = linesOf(store, 2, QStringLiteral("text"));
    ASSERT_EQ(texts.size(), 3);
    // The baseline lies one descent above the bottom of the first line under the header. Text 0 on
    // the page is the header's, so the row's are 1 and 2.
    const QString y = in3(headerBottom + canvas.fontLineHeight() - canvas.fontDescent());
    EXPECT_EQ(texts[1], QStringLiteral("text L 0.550 %1 \"A\"").arg(y));
    EXPECT_EQ(texts[2], QStringLiteral("text R 3.450 %1 \"B\"").arg(y));
    EXPECT_EQ(linesOf(store, 2, QStringLiteral("font")).last(), QStringLiteral("font \"Arial\" 10 #000000"));
}

TEST_F(CanvasTest, LinesLeftFollowsTheFontsLineHeight)
{
    run([](ReportCanvas &r) {
        // The 1e-6 keeps a quotient that should be whole, but comes out a hair too small, from
        // losing a line.
        EXPECT_EQ(r.linesLeft(), int(std::floor(10.0 / r.lineHeight() + 1e-6)));
        r.setFontSize(20);
        r.adjustLine();
        EXPECT_EQ(r.linesLeft(), int(std::floor(10.0 / r.lineHeight() + 1e-6)));
    });
}

QString memoText()
{
    // The words are numbered, so a lost, repeated or swapped one changes the text. Single spaces
    // between them let a test rebuild the memo by joining its lines with one space.
    QStringList words;
    for (int i = 1; i <= 60; ++i)
        words << (i % 3 ? QStringLiteral("word%1").arg(i) : QStringLiteral("longerword%1").arg(i));
    return words.join(QLatin1Char(' '));
}

TEST_F(CanvasTest, AMemoWrapsInItsRangeAndGoesOnOnTheNextPage)
{
    // The same memo printed from three lines above the page end, once by hand (three lines,
    // a new page, the rest) and once in one go, where the canvas starts the page itself.
    const auto printMemo = [&](bool byHand) {
        ReportCanvas r;
        r.setLineHeight(0.25);
        int total = 0, leftAfterPage1 = 0;
        r.onPrint = [&](ReportCanvas &c) {
            MemoBuffer memo(memoText());
            memo.setPrintStart(1.0);
            memo.setPrintEnd(3.0);
            // memoLines counts from where the memo stands, not from its start: the total here,
            // three fewer after three printed lines, and the total again after rewind.
            total = c.memoLines(memo);
            // Moves down until three lines remain, so that the memo has to cross the end of the
            // page.
            while (c.linesLeft() > 3)
                c.newLine();
            if (byHand) {
                // The second argument is the most lines to print; without it the rest of the memo
                // is printed. The result is the number of lines printed.
                EXPECT_EQ(c.printMemo(memo, c.linesLeft()), 3);
                leftAfterPage1 = c.memoLines(memo);
                c.newPage();
            }
            EXPECT_EQ(c.printMemo(memo), byHand ? total - 3 : total);
            EXPECT_TRUE(memo.atEnd());
            memo.rewind();
            EXPECT_EQ(c.memoLines(memo), total);
        };
        r.execute();
        if (byHand) {
            EXPECT_EQ(leftAfterPage1, total - 3);
        }
        // With three lines or fewer the memo would end on page 1 and the break would not be
        // tested.
        EXPECT_GT(total, 6);
        return r.takePageStore();
    };
    const PageStore byHand = printMemo(true);
    const PageStore inOneGo = printMemo(false);
    EXPECT_EQ(textDump(byHand), textDump(inOneGo));

    ASSERT_EQ(byHand.pageCount(), 2);
    EXPECT_EQ(textsOf(byHand, 1).size(), 3);
    const QStringList lines = textsOf(byHand, 1) + textsOf(byHand, 2);
    EXPECT_EQ(lines.join(QLatin1Char(' ')), memoText());
    for (const QString &line : lines)
        EXPECT_LE(canvas.textWidth(line), 2.0 + 1e-9) << line.toStdString();
    // Page 2 goes on at its first line, at the start of the range.
    const QString first = linesOf(byHand, 2, QStringLiteral("text")).value(0);
    // The margin of 0.5 and a line of 0.25 put the bottom of the first line at 0.75, and the
    // baseline lies one descent above it.
    EXPECT_TRUE(first.startsWith(QStringLiteral("text L 1.000 ") + in3(0.75 - canvas.fontDescent())))
        << first.toStdString();
}

// Wraps of a text are kept for the next memo of the same text: each memo still wraps by
// its own range, its own font and from where it stands, as if it were the first.
TEST_F(CanvasTest, TheSameTextWrapsByEachMemosRangeFontAndPosition)
{
    struct Case {
        double width;
        double size;
        bool bold;
        bool fromSecondLine;
    };
    // All cases use the same text and differ in width, size, weight or starting line, so a wrap
    // taken over from the wrong case gives wrong lines. The last case has the width and font of
    // the first but counts from its second line.
    const Case cases[] = {{3.0, 10, false, false}, {1.5, 10, false, false}, {3.0, 14, false, false},
                          {3.0, 14, true, false},  {1.5, 14, true, true},   {3.0, 10, false, true}};
    for (const Case &c : cases) {
        ReportFont font;
        font.size = c.size;
        font.bold = c.bold;
        ReportCanvas r;
        r.onPrint = [&](ReportCanvas &rc) {
            rc.setFont(font);
            rc.adjustLine();
            MemoBuffer memo(memoText());
            memo.setPrintStart(1.0);
            memo.setPrintEnd(1.0 + c.width);
            // The line printed here is on the page as well, so the lines gathered below still make
            // up the whole memo, while `counted` covers only the rest.
            if (c.fromSecondLine)
                rc.printMemo(memo, 1);
            const int counted = rc.memoLines(memo);
            EXPECT_EQ(rc.printMemo(memo), counted) << c.width << " " << c.size;
        };
        r.execute();
        const PageStore store = r.takePageStore();
        QStringList lines;
        for (int page = 1; page <= store.pageCount(); ++page)
            lines += textsOf(store, page);
        ASSERT_GT(lines.size(), 2) << c.width << " " << c.size;
        EXPECT_EQ(lines.join(QLatin1Char(' ')), memoText());
        // Every line fits, and the next line's first word would not have.
        for (qsizetype k = 0; k < lines.size(); ++k) {
            EXPECT_LE(textWidth(font, lines[k]), c.width + 1e-9) << c.width << " " << c.size << ": " << lines[k].toStdString();
            if (k + 1 < lines.size()) {
                const QString longer = lines[k] + QLatin1Char(' ') + lines[k + 1].section(QLatin1Char(' '), 0, 0);
                EXPECT_GT(textWidth(font, longer), c.width - 1e-9) << c.width << " " << c.size << ": " << lines[k].toStdString();
            }
        }
    }
}

TEST_F(CanvasTest, MemoLinesAreJustifiedInTheirRange)
{
    const QString text = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa");
    struct Case {
        Justify justify;
        QString prefix; // of every line's dump
    };
    // The dump gives the point the text is aligned to: the start at 1.0, the middle at (1.0 + 3.0)
    // / 2 = 2.0 or the end at 3.0.
    const Case cases[] = {
        {Justify::Left, QStringLiteral("text L 1.000 ")},
        {Justify::Center, QStringLiteral("text C 2.000 ")},
        {Justify::Right, QStringLiteral("text R 3.000 ")},
    };
    for (const Case &c : cases) {
        ReportCanvas r;
        r.onPrint = [&](ReportCanvas &rc) {
            MemoBuffer memo(text);
            memo.setPrintStart(1.0);
            memo.setPrintEnd(3.0);
            memo.setJustify(c.justify);
            rc.printMemo(memo);
        };
        r.execute();
        const PageStore store = r.takePageStore();
        const QStringList lines = linesOf(store, 1, QStringLiteral("text"));
        ASSERT_GT(lines.size(), 1);
        for (const QString &line : lines)
            EXPECT_TRUE(line.startsWith(c.prefix)) << line.toStdString();
    }

    // Block: the words of every line but the last spread from the start to the end.
    ReportCanvas r;
    r.onPrint = [&](ReportCanvas &rc) {
        MemoBuffer memo(text);
        memo.setPrintStart(1.0);
        memo.setPrintEnd(3.0);
        memo.setJustify(Justify::Block);
        // One line is enough, and it must not be the memo's last, which is not spread and need not
        // reach 3.0.
        rc.printMemo(memo, 1);
    };
    r.execute();
    const PageStore store = r.takePageStore();
    const QStringList words = textsOf(store, 1);
    const QStringList lines = linesOf(store, 1, QStringLiteral("text"));
    ASSERT_GT(words.size(), 2);
    EXPECT_TRUE(lines.first().startsWith(QLatin1String("text L 1.000 ")));
    // A spread line is stored word by word, so the last entry is its last word. Field 2 of the
    // dump is x, and x plus the word's width has to meet the end of the range.
    const double lastX = lines.last().split(QLatin1Char(' '))[2].toDouble();
    EXPECT_NEAR(lastX + r.textWidth(words.last()), 3.0, 0.001);
}

TEST_F(CanvasTest, WrappingKeepsLineBreaksAndBreaksWordsWiderThanTheLine)
{
    struct Case {
        QString text;
        QStringList lines;
    };
    // CR LF is one break, and so is either character alone. An empty line in the middle is kept,
    // while a break at the very end adds none. Spaces at the start and between words stay, but
    // those at a wrap are dropped.
    const Case cases[] = {
        {QStringLiteral("One\r\nTwo\nThree\rFour"), {"One", "Two", "Three", "Four"}},
        {QStringLiteral("One\r\n\r\nTwo\r\n"), {"One", "", "Two"}},
        {QStringLiteral("  Indented"), {"  Indented"}},
        {QStringLiteral("Words  at a   wrap"), {"Words  at a", "wrap"}},
    };
    // Just wide enough for the words before the wrap; the extra 0.01 keeps rounding from pushing
    // the last of them down.
    const double width = canvas.textWidth(QStringLiteral("Words  at a")) + 0.01;
    for (const Case &c : cases) {
        QStringList got;
        for (const WrappedLine &l : canvas.wrap(c.text, width))
            got << l.text;
        EXPECT_EQ(got, c.lines) << c.text.toStdString();
    }

    // A word without spaces is broken wherever the line is full. The pieces must not be empty and
    // must give the whole word again, so nothing is dropped at a break.
    const QString word(200, QLatin1Char('W'));
    QString joined;
    for (const WrappedLine &l : canvas.wrap(word, 1.0)) {
        EXPECT_LE(canvas.textWidth(l.text), 1.0 + 1e-9);
        EXPECT_FALSE(l.text.isEmpty());
        joined += l.text;
    }
    EXPECT_EQ(joined, word);
}

// Numbered slots and the push and pop stack are separate stores: restoring slot 15 between
// pushTabs and popTabs does not disturb the pushed set. Slot 15 can be used, while 0 and 16 are
// refused, and restoring a slot that was not saved throws too.
TEST_F(CanvasTest, SavedAndPushedTabsFontsAndPositionsComeBack)
{
    run([](ReportCanvas &r) {
        ReportFont bold;
        bold.size = 12;
        bold.bold = true;
        r.setTab(0.5, Justify::Left, 1.0);
        r.saveTabs(3);
        r.clearTabs();
        r.setTab(1.0, Justify::Right, 2.0);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 2.0);
        r.saveTabs(15);
        r.restoreTabs(3);
        ASSERT_EQ(r.tabCount(), 1);
        EXPECT_DOUBLE_EQ(r.tabStop(0).left, 0.5);
        r.pushTabs();
        r.restoreTabs(15);
        // The second stop begins where the first one ends, at 1.0 + 2.0.
        EXPECT_DOUBLE_EQ(r.tabStop(1).left, 3.0);
        r.popTabs();
        EXPECT_EQ(r.tabCount(), 1);

        r.setFont(bold);
        r.saveFont(4);
        r.setFont(ReportFont());
        r.pushFont();
        r.restoreFont(4);
        EXPECT_EQ(r.font(), bold);
        r.popFont();
        EXPECT_EQ(r.font(), ReportFont());

        r.gotoXY(2, 3);
        r.pushPos();
        r.gotoXY(5, 6);
        r.popPos();
        EXPECT_DOUBLE_EQ(r.xPos(), 2);
        EXPECT_DOUBLE_EQ(r.yPos(), 3);

        EXPECT_THROW(r.saveTabs(0), orv::Exception);
        EXPECT_THROW(r.saveFont(16), orv::Exception);
        EXPECT_THROW(r.restoreTabs(7), orv::Exception);
        EXPECT_THROW(r.restoreFont(9), orv::Exception);
    });
}

// The part before the full stop ends at the given position, so "1234.50" starts at 3.0 less the
// width of "1234". A text without a full stop ends there as a whole, which puts its units under
// those of the others.
TEST_F(CanvasTest, DecimalAlignmentPutsTheFullStopAtThePosition)
{
    double y = 0;
    const PageStore store = run([&](ReportCanvas &r) {
        y = r.yPos();
        r.printDecimal(QStringLiteral("1234.50"), 3.0);
        r.printDecimal(QStringLiteral("7"), 3.0);
    });
    const QStringList lines = linesOf(store, 1, QStringLiteral("text"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("text L %1 %2 \"1234.50\"").arg(in3(3.0 - canvas.textWidth("1234")), in3(y)));
    EXPECT_EQ(lines[1], QStringLiteral("text L %1 %2 \"7\"").arg(in3(3.0 - canvas.textWidth("7")), in3(y)));
}

// The dump gives the baseline, whichever edge the given y names. As y grows down the page, the
// baseline is one ascent below a given top and one descent above a given bottom.
TEST_F(CanvasTest, TheVerticalAlignmentNamesTheTextsTopBaselineOrBottom)
{
    struct Case {
        TextAlign align;
        double baselineOffset; // from the given y
    };
    ReportFont f;
    canvas.setFont(f);
    const double ascent = canvas.fontAscent(), descent = canvas.fontDescent();
    const Case cases[] = {
        {TextAlign::Baseline, 0},
        {TextAlign::Top, ascent},
        {TextAlign::Bottom, -descent},
    };
    for (const Case &c : cases) {
        ReportCanvas r;
        r.onPrint = [&](ReportCanvas &rc) {
            rc.setTextAlign(c.align);
            rc.printXY(1.0, 2.0, QStringLiteral("X"));
        };
        r.execute();
        const PageStore store = r.takePageStore();
        EXPECT_EQ(linesOf(store, 1, QStringLiteral("text")).value(0),
                  QStringLiteral("text L 1.000 %1 \"X\"").arg(in3(2.0 + c.baselineOffset)));
    }
}

TEST_F(CanvasTest, AGapLineInASmallFontTilesWithTheRowsAroundIt)
{
    const PageStore store = run([](ReportCanvas &r) {
        r.setTab(0.5, Justify::Left, 2.0, 0, BoxLeft | BoxRight, 10);
        r.printTab(QStringLiteral("row 1"));
        r.newLine();
        // The gap row is printed with an empty text, just for its shading and sides. adjustLine is
        // called after both font changes, so that the line height goes down for the gap and comes
        // back for the next row.
        r.pushFont();
        r.setFontSize(4);
        r.adjustLine();
        r.printTab(QString());
        r.newLine();
        r.popFont();
        r.adjustLine();
        r.printTab(QStringLiteral("row 2"));
        r.newLine();
    });
    const QStringList fills = linesOf(store, 1, QStringLiteral("fill"));
    ASSERT_EQ(fills.size(), 3);
    const Fill a = parseFill(fills[0]), gap = parseFill(fills[1]), b = parseFill(fills[2]);
    // The dump has three decimals, so two positions that are each rounded by up to 0.0005 can
    // differ by 0.001 where the edges really meet.
    EXPECT_NEAR(a.bottom, gap.top, 0.0011);
    EXPECT_NEAR(gap.bottom, b.top, 0.0011);
    EXPECT_NEAR(a.bottom - a.top, b.bottom - b.top, 0.0011);
    EXPECT_LT(gap.bottom - gap.top, (a.bottom - a.top) / 2);
}

// Outside execute the drawing calls are ignored and open no page, while newPage throws.
TEST_F(CanvasTest, NothingIsDrawnWhileNoReportIsActive)
{
    EXPECT_FALSE(canvas.isActive());
    canvas.printLeft(QStringLiteral("nowhere"), 1);
    canvas.drawLine(0, 0, 1, 1);
    EXPECT_EQ(canvas.pageStore().pageCount(), 0);
    EXPECT_THROW(canvas.newPage(), orv::Exception);
}

// Large photographs are kept packed in the pages and unpacked only to be drawn; small
// ones, ones with transparency and other images stay as they are.
TEST_F(CanvasTest, LargePhotosAreKeptPackedUntilTheyAreDrawn)
{
    QImage photo(800, 600, QImage::Format_RGB32);
    photo.fill(QColor(40, 140, 220));
    QImage small(100, 100, QImage::Format_RGB32);
    small.fill(Qt::red);
    QImage clear(800, 600, QImage::Format_ARGB32);
    clear.fill(QColor(0, 0, 0, 0));
    // Five draws make four entries: the repeated `photo` shares entry 0, while photo.copy() has
    // the same pixels but is an image of its own and gets entry 3.
    const PageStore store = run([&](ReportCanvas &r) {
        r.drawPhoto(QRectF(1, 1, 4, 3), photo);
        r.drawPhoto(QRectF(1, 5, 1, 1), small);
        r.drawPhoto(QRectF(3, 5, 1, 1), clear);
        r.drawImage(QRectF(1, 7, 4, 3), photo.copy());
        r.drawPhoto(QRectF(5, 1, 2, 1.5), photo); // the same photo again shares its entry
    });
    ASSERT_EQ(store.imageCount(), 4);
    const bool packed[] = {true, false, false, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(store.isPackedImage(i), packed[i]) << i;
    EXPECT_EQ(store.imageSize(0), QSize(800, 600));
    const QImage unpacked = store.image(0);
    ASSERT_EQ(unpacked.size(), QSize(800, 600));
    const QColor middle = unpacked.pixelColor(400, 300);
    // The tolerance leaves room for what packing loses.
    EXPECT_NEAR(middle.red(), 40, 4);
    EXPECT_NEAR(middle.green(), 140, 4);
    EXPECT_NEAR(middle.blue(), 220, 4);
    // An index outside 0 to 3 gives a null image, not an error.
    EXPECT_TRUE(store.image(4).isNull());
    EXPECT_TRUE(store.image(-1).isNull());

    // Pages taken over by another store keep it packed, and it draws.
    PageStore joined;
    joined.append(store);
    EXPECT_TRUE(joined.isPackedImage(0));
    QImage page(850, 1100, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // paintPage counts pages from 0. At 100 dots to the inch the 850 x 1100 image is the whole
    // page, and pixel (300, 200) lies 3 inches across and 2 down, inside the photograph's
    // rectangle from (1, 1) to (5, 4).
    paintPage(painter, joined, 0, 100);
    painter.end();
    EXPECT_NEAR(page.pixelColor(300, 200).blue(), 220, 6);
    EXPECT_NEAR(page.pixelColor(300, 200).red(), 40, 6);
}

TEST(PictureTest, WhatIsPaintedOnARecorderReplaysScaledIntoARectangle)
{
    // 200 x 100 units are drawn into 4 x 2 inches at (1, 1), so a unit becomes 0.02 inch and
    // everything is twice its recorded size. The rectangle's right edge, at 10 + 40 = 50 units,
    // lands on 1 + 50 * 0.02 = 2.0, and the 10-point font comes out as 20.
    PictureRecorder recorder(QSizeF(2, 1), 100);
    {
        QPainter p(&recorder);
        p.setPen(QPen(Qt::black, 0));
        p.drawLine(0, 0, 200, 100);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(10, 10, 40, 20));
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(10);
        p.setFont(font);
        p.drawText(QPointF(20, 50), QStringLiteral("Kitchen"));
    }
    const Picture &picture = recorder.picture();
    EXPECT_FALSE(picture.isEmpty());

    ReportCanvas canvas;
    canvas.onPrint = [&](ReportCanvas &r) { r.drawPicture(QRectF(1, 1, 4, 2), picture); };
    canvas.execute();
    const PageStore store = canvas.takePageStore();
    EXPECT_EQ(linesOf(store, 1, QStringLiteral("line")), QStringList{QStringLiteral("line 1.000 1.000 5.000 3.000")});
    EXPECT_EQ(linesOf(store, 1, QStringLiteral("rect")), QStringList{QStringLiteral("rect 1.200 1.200 2.000 1.600")});
    EXPECT_EQ(linesOf(store, 1, QStringLiteral("text")), QStringList{QStringLiteral("text L 1.400 2.000 \"Kitchen\"")});
    EXPECT_EQ(linesOf(store, 1, QStringLiteral("font")), QStringList{QStringLiteral("font \"Arial\" 20 #000000")});
}

} // namespace
