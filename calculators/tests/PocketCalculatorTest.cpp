// The pocket calculator: keys, display, errors and the hand-over to its host.
#include "calculators/Mtcalc.h"
#include "calculators/Vzcalc.h"

#include "estimate/EstimatingEnvironment.h"
#include "foundation/AreaScreenFiles.h"
#include "platform/core/MessageService.h"
#include "platform/testsupport/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives the calculator through its key handlers, without a host, and reads the result from the
// two halves of the display.
class PocketCalculatorTest : public ::testing::Test {
protected:
    // Declared before calc, so it is destroyed after it and still records while the calculator
    // closes.
    orv::ScopedMessageRecorder messages;
    TMCB calc{nullptr, TMCB::Accepting};

    // Presses the keys by their captions ("<" and ">" for the arrows).
    void press(std::initializer_list<const char *> keys)
    {
        // Digits and the point share one handler and the four operators another; the remaining
        // keys have their own. An unknown caption fails the test but does not stop the sequence.
        for (const char *k : keys) {
            const QString key = QLatin1String(k);
            if (key.size() == 1 && (key[0].isDigit() || key == QLatin1String(".")))
                calc.NumPadButtonClick(key);
            else if (key == QLatin1String("+") || key == QLatin1String("-") || key == QLatin1String("x") ||
                     key == QLatin1String("/"))
                calc.MathOpButtonClick(key[0]);
            else if (key == QLatin1String("="))
                calc.SpeedButtonEqualsClick();
            else if (key == QLatin1String("+/-"))
                calc.SpeedButtonChangeSignClick();
            else if (key == QLatin1String("C"))
                calc.SpeedButtonClearClick();
            else if (key == QLatin1String("CE"))
                calc.SpeedButtonClearEntryClick();
            else if (key == QLatin1String("Back"))
                calc.SpeedButtonBackClick();
            else if (key == QLatin1String("<"))
                calc.SpeedButtonLeftClick();
            else if (key == QLatin1String(">"))
                calc.SpeedButtonRightClick();
            else if (key == QLatin1String("MC"))
                calc.SpeedButtonMemoryClearClick();
            else if (key == QLatin1String("MR"))
                calc.SpeedButtonMemoryRecallClick();
            else if (key == QLatin1String("M"))
                calc.SpeedButtonMemoryStoryClick();
            else if (key == QLatin1String("M+"))
                calc.SpeedButtonMemoryAddClick();
            else
                ADD_FAILURE() << k;
        }
    }
    // The display is two labels that meet at the insertion point, so the entry is only complete
    // when both are joined.
    QString shown() const { return calc.DisplayLeft->text() + calc.DisplayRight->text(); }
    // The name must exist, as the widget found is used unchecked.
    bool enabled(const char *name) const { return calc.findChild<QWidget *>(QLatin1String(name))->isEnabled(); }
};

TEST_F(PocketCalculatorTest, KeySequences)
{
    // After an operator the display starts again at 0 while the sum is kept, so 2 + 3 + shows 0
    // and a following 4 = shows 9. Back deletes left of the insertion point: 123 with one step
    // left becomes 13. Of the 27 digits typed in the long row 25 are taken. Results show seven
    // significant digits, hence 0.3333333, and 10000000 x 10 turns into 1E+08.
    struct Case {
        std::initializer_list<const char *> keys;
        const char *display;
    } cases[] = {
        {{"0", "5"}, "5"},
        {{"0", ".", "5"}, "0.5"},
        {{"2", "+", "3", "+"}, "0"},
        {{"2", "+", "3", "+", "4", "="}, "9"},
        {{"1", "/", "3", "="}, "0.3333333"},
        {{"+/-"}, "0"},
        {{"1", "2", "+/-"}, "-12"},
        {{"1", "2", "+/-", "+/-"}, "12"},
        {{"7", "Back"}, "0"},
        {{"1", "2", "3", "<", "Back"}, "13"},
        {{"1", "2", "<", "<", "9"}, "912"},
        {{"6", "x", "7", "="}, "42"},
        {{"6", "-", "7", "="}, "-1"},
        {{"5", "M", "C", "3", "M+", "MR"}, "8"},
        {{"5", "M", "MC", "MR"}, "0"},
        {{"9", "CE"}, "0"},
        {{"=",}, "0"},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "2",
          "3", "4", "5", "6", "7"},
         "1234567890123456789012345"},
        {{"1", "0", "0", "0", "0", "0", "0", "0", "x", "1", "0", "="}, "1E+08"},
    };
    for (const Case &c : cases) {
        // The calculator is shared by the rows, and C leaves the memory alone, so MC is needed as
        // well.
        press({"C", "MC"});
        press(c.keys);
        EXPECT_EQ(shown(), QLatin1String(c.display)) << c.display;
    }
}

// In the error state the entry and operator keys listed here are locked, and so is BB_1, which
// keeps an error from being handed over as a number. C is the way out.
TEST_F(PocketCalculatorTest, DivisionByZeroShowsErrorUntilClear)
{
    press({"7", "/", "0", "="});
    EXPECT_EQ(shown(), QStringLiteral("Error"));
    for (const char *name : {"SpeedButton1", "SpeedButtonLeft", "SpeedButtonRight", "SpeedButtonBack",
                             "SpeedButtonClearEntry", "SpeedButtonAdd", "SpeedButtonDivide", "SpeedButtonChangeSign",
                             "BB_1"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_TRUE(enabled("SpeedButtonClear"));
    press({"C"});
    EXPECT_EQ(shown(), QStringLiteral("0"));
    for (const char *name : {"SpeedButton1", "SpeedButtonAdd", "BB_1"})
        EXPECT_TRUE(enabled(name)) << name;
}

// The point key follows the entry: it is disabled while a point is there and comes back once Back
// has deleted it.
TEST_F(PocketCalculatorTest, PointKeyOnlyWithoutAPoint)
{
    press({"1", "."});
    EXPECT_FALSE(enabled("SpeedButtonPoint"));
    press({"Back"});
    EXPECT_TRUE(enabled("SpeedButtonPoint"));
}

TEST_F(PocketCalculatorTest, TheDisplayIsSplitAtTheInsertionPoint)
{
    press({"1", "2", "3", "<"});
    EXPECT_EQ(calc.DisplayLeft->text(), QStringLiteral("12"));
    EXPECT_EQ(calc.DisplayRight->text(), QStringLiteral("3"));
    // The second step finds the insertion point at the end already and changes nothing.
    press({">", ">"});
    EXPECT_EQ(calc.DisplayLeft->text(), QStringLiteral("123"));
    EXPECT_TRUE(calc.DisplayRight->text().isEmpty());
}

TEST_F(PocketCalculatorTest, AnEntryThatIsNoNumberIsReportedAndNothingChanges)
{
    // Deleting the digit of -5 leaves a lone minus sign, which is how an entry that is no number
    // can come about.
    press({"5", "M", "C", "5", "+/-", "Back"});
    ASSERT_EQ(shown(), QStringLiteral("-"));
    messages->clear();
    press({"M+"});
    EXPECT_EQ(messages->texts().size(), 1);
    EXPECT_EQ(shown(), QStringLiteral("-"));
    press({"MR"});
    EXPECT_EQ(shown(), QStringLiteral("5")) << "the memory kept its value";
    // A first operand that is no number fails at "=" and leaves the entry.
    press({"C", "5", "+/-", "Back", "+", "3", "="});
    // Counted since the clear() above: one message from M+ and one from "=". The "+" accepted the
    // lone sign without a message.
    EXPECT_EQ(messages->texts().size(), 2);
    EXPECT_EQ(shown(), QStringLiteral("3"));
}

TEST_F(PocketCalculatorTest, OkHandsOverTheWholeEntryAndCancelCloses)
{
    QSignalSpy accepted(&calc, &TMCB::Accepted);
    QSignalSpy cancelled(&calc, &TMCB::Cancelled);
    // Two steps left put the insertion point after the 1, so handing over just one half of the
    // display would give 1 or 25.
    press({"1", "2", "5", "<", "<"});
    calc.BB_1Click();
    ASSERT_EQ(accepted.size(), 1);
    // First argument of the first Accepted signal.
    EXPECT_DOUBLE_EQ(accepted.front().front().toDouble(), 125.0);
    calc.BB_2Click();
    EXPECT_EQ(cancelled.size(), 1);
    EXPECT_EQ(calc.BB_1->toolTip(), QStringLiteral("Accept Calculator Value"));
    EXPECT_EQ(calc.BB_2->toolTip(), QStringLiteral("Cancel Calculator Dialog"));
    EXPECT_EQ(calc.BB_3->toolTip(), QStringLiteral("Help On Calculator"));
}

TEST_F(PocketCalculatorTest, TheHostTakesTheNumberOrCancels)
{
    {
        TForm_MTCalc host(nullptr, 7);
        host.PocketCalc->NumPadButtonClick(QStringLiteral("3"));
        host.PocketCalc->NumPadButtonClick(QStringLiteral("."));
        host.PocketCalc->NumPadButtonClick(QStringLiteral("5"));
        host.PocketCalc->BB_1Click();
        EXPECT_EQ(host.result(), orv::mrOk);
        EXPECT_DOUBLE_EQ(host.ResultValue, 3.5);
        // The host docks the calculator 2 pixels in from its corner.
        EXPECT_EQ(host.PocketCalc->pos(), QPoint(2, 2));
    }
    {
        TForm_MTCalc host(nullptr, 7);
        host.PocketCalc->NumPadButtonClick(QStringLiteral("3"));
        host.PocketCalc->BB_2Click();
        EXPECT_EQ(host.result(), orv::mrCancel);
        // After a cancel the typed 3 must not reach ResultValue, which stays 0.
        EXPECT_DOUBLE_EQ(host.ResultValue, 0);
    }
}

} // namespace

namespace {

// Code 2 covers the host's own buttons in area mode, besides the three of the pocket calculator.
TEST(PocketCalculatorGlyphsTest, TheButtonsTakeTheirGlyphsFromTheGraphicsFolder)
{
    orv::test::TempDir root;
    WriteAreaScreenFiles(root.path());
    const QString previous = GraphicsDir;
    // GraphicsDir is a global that later tests see too, so it is changed before the forms are
    // built and put back at the end. The checks between are EXPECTs, which do not return early and
    // skip that step.
    GraphicsDir = root.file("GRAPHICS");
    {
        TMCB calc(nullptr, TMCB::Accepting);
        for (QPushButton *b : {calc.BB_1, calc.BB_2, calc.BB_3})
            EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        TForm_MTCalc host(nullptr, 2);
        EXPECT_FALSE(host.BB_1->icon().isNull());
        EXPECT_FALSE(host.BB_2->icon().isNull());
    }
    GraphicsDir = previous;
}

} // namespace
