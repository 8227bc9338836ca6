/*
 * Runs keypad sequences through the feet-and-inches and plain calculator engines and checks the
 * display text, the insertion point and which keys are enabled. The engine tests need no window:
 * press() turns a string of captions into engine calls, and each test then reads the state back.
 * The later tests work on the dialogs instead, clicking buttons found by object name. Where a
 * dialog has to run modally, a substitute runner does the clicking and returns the result code, so
 * nothing waits for a user.
 */
#include "controls/Vzcalclm.h"
#include "controls/Vzcalcul.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using namespace orv::controls;

namespace {

// Presses keys by their captions: digits, ".", "'", "\"", "m", "+", "-", "x", "/", "=",
// "C", "CE", "Back", "+/-", "MC", "MR", "M", "M+", "<", ">"; separated by spaces.
void press(CalculatorEngine &calc, const QString &keys)
{
    // A token that matches no command is inserted one character at a time, so digits, the point
    // and the foot and inch marks share the last branch, and a long number may be written as one
    // token.
    for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (key == QLatin1String("="))
            calc.evaluate();
        else if (key == QLatin1String("+") || key == QLatin1String("-") || key == QLatin1String("x")
                 || key == QLatin1String("/"))
            calc.setOperator(key[0]);
        else if (key == QLatin1String("C"))
            calc.clearAll();
        else if (key == QLatin1String("CE"))
            calc.clearEntry();
        else if (key == QLatin1String("Back"))
            calc.back();
        else if (key == QLatin1String("+/-"))
            calc.changeSign();
        else if (key == QLatin1String("MC"))
            calc.memoryClear();
        else if (key == QLatin1String("MR"))
            calc.memoryRecall();
        else if (key == QLatin1String("M"))
            calc.memoryStore();
        else if (key == QLatin1String("M+"))
            calc.memoryAdd();
        else if (key == QLatin1String("<"))
            calc.cursorLeft();
        else if (key == QLatin1String(">"))
            calc.cursorRight();
        else
            for (QChar c : key)
                calc.insert(QString(c));
    }
}

// Operators apply from left to right without precedence: 2 + 3 x 4 gives (2 + 3) x 4 = 20, not 14.
// An operator pressed twice takes the untouched entry as 0, so 5 + + = stays 5 while 5 x x =
// becomes 0.
TEST(CalculatorEngine, KeySequences)
{
    // Results show seven significant digits, so 9999999 + 1 turns to exponent form, as does
    // 0.000001 but not 0.00001. An entry stops at 25 digits and drops the 26th. Back deletes
    // before the insertion point, so after two steps left in 12 it has nothing to delete. CE and C
    // both leave the memory alone: 8 stored plus 2 recalls as 10.
    struct Case {
        const char *keys;
        const char *display;
    } cases[] = {
        {"2 + 3 x 4 =", "20"},
        {"1 / 3 =", "0.3333333"},
        {"9999999 + 1 =", "1E+07"},
        {"0.00001 x 1 =", "0.00001"},
        {"0.000001 x 1 =", "1E-06"},
        {"5 + + ", "0"},
        {"5 + + =", "5"},
        {"5 x x =", "0"},
        {"0 0 7", "7"},
        {"0 . 5", "0.5"},
        {"1 2 3 Back", "12"},
        {"7 Back", "0"},
        {"1 2 < < Back", "12"},
        {"1 2 < 5", "152"},
        {"+/-", "0"},
        {"5 +/-", "-5"},
        {"5 +/- +/-", "5"},
        {"8 M C MR", "8"},
        {"8 M CE 2 M+ C MR", "10"},
        {"1234567890123456789012345 6", "1234567890123456789012345"},
        {"2 - 5 =", "-3"},
    };
    for (const Case &c : cases) {
        // A new engine for each case keeps the memory and any pending operator from reaching the
        // next one.
        CalculatorEngine calc;
        press(calc, QString::fromUtf8(c.keys));
        EXPECT_EQ(calc.display(), QString::fromUtf8(c.display)) << c.keys;
    }
}

TEST(CalculatorEngine, DivisionByZeroShowsErrorUntilClear)
{
    CalculatorEngine calc;
    press(calc, QStringLiteral("7 / 0 ="));
    EXPECT_EQ(calc.display(), QStringLiteral("Error"));
    EXPECT_FALSE(calc.digitKeysEnabled());
    EXPECT_FALSE(calc.editKeysEnabled());
    // Reading "Error" as an operand fails and leaves the state as it was.
    EXPECT_THROW(calc.memoryStore(), orv::EConvertError);
    // C must bring back the digit and edit keys together with the 0; the failed memory store
    // before it must not get in the way.
    press(calc, QStringLiteral("C"));
    EXPECT_EQ(calc.display(), QStringLiteral("0"));
    EXPECT_TRUE(calc.digitKeysEnabled());
    EXPECT_TRUE(calc.editKeysEnabled());
}

TEST(CalculatorEngine, PointKeyAndInsertionPoint)
{
    CalculatorEngine calc;
    // An entry holds one decimal point, so the point key goes off as soon as 1.2 contains one.
    press(calc, QStringLiteral("1 . 2"));
    EXPECT_FALSE(calc.pointKeyEnabled());
    press(calc, QStringLiteral("<"));
    EXPECT_EQ(calc.displayLeft(), QStringLiteral("1."));
    EXPECT_EQ(calc.displayRight(), QStringLiteral("2"));
    // Blank text counts as 0, which has no point, so the point key comes back on.
    calc.setDisplay(QStringLiteral("  "));
    EXPECT_EQ(calc.display(), QStringLiteral("0"));
    EXPECT_TRUE(calc.pointKeyEnabled());
    // Text with a thousands separator is not taken as a number and the display stays as it was;
    // 42.5 is accepted and takes the place of the 0.
    calc.paste(QStringLiteral("1,234"));
    EXPECT_EQ(calc.display(), QStringLiteral("0"));
    calc.paste(QStringLiteral("42.5"));
    EXPECT_EQ(calc.display(), QStringLiteral("42.5"));
}

// Parsed values are in feet: 5'6" is 5 + 6/12 = 5.5, a bare number is feet, and a missing part
// counts as 0, so '6 is half a foot and a lone inch mark is 0.
TEST(CalcLMEngine, ParsesAndFormatsMeasures)
{
    struct Case {
        const char *text;
        double feet;
    } cases[] = {
        {"5.5", 5.5}, {"5'6\"", 5.5}, {"12' 6.00\"", 12.5}, {"5'", 5}, {"'6", 0.5}, {"6\"", 0.5}, {"\"", 0},
    };
    CalcLMEngine calc;
    for (const Case &c : cases)
        EXPECT_NEAR(calc.parseValue(QString::fromUtf8(c.text)), c.feet, 1e-12) << c.text;
    // Nothing may follow the inches except their own mark, and nothing may follow a closed inch
    // mark.
    for (const char *bad : {"5'6'", "5\"6", "abc", "5'x"})
        EXPECT_THROW(calc.parseValue(QString::fromUtf8(bad)), orv::Exception) << bad;
    EXPECT_EQ(calc.formatValue(5.5), QStringLiteral("5'6.00\""));
    // In metric mode the number is in metres and passes through unconverted in both directions.
    calc.setEnglish(false);
    EXPECT_DOUBLE_EQ(calc.parseValue(QStringLiteral("1.5m")), 1.5);
    EXPECT_EQ(calc.formatValue(1.5), QStringLiteral("1.5m"));
}

TEST(CalcLMEngine, AddsFeetAndInches)
{
    CalcLMEngine calc;
    press(calc, QStringLiteral("5 ' 6 \" + 6 \" ="));
    EXPECT_EQ(calc.display(), QStringLiteral("6'0.00\""));
    // The result leaves the insertion point one step before the end, inside the closing inch mark,
    // where digits are still accepted.
    EXPECT_EQ(calc.cursorOffset(), 1);
    EXPECT_TRUE(calc.digitKeysEnabled());
    // A closed measure takes no more digits at its end.
    press(calc, QStringLiteral(">"));
    EXPECT_FALSE(calc.digitKeysEnabled());
    EXPECT_FALSE(calc.feetKeyEnabled());
    EXPECT_FALSE(calc.inchKeyEnabled());
}

TEST(CalcLMEngine, ErrorDisablesDigitsUntilClearOrRecall)
{
    CalcLMEngine calc;
    press(calc, QStringLiteral("7 / 0 ="));
    EXPECT_EQ(calc.display(), QStringLiteral("Error"));
    EXPECT_FALSE(calc.digitKeysEnabled());
    EXPECT_FALSE(calc.editKeysEnabled());
    // Recall replaces the error text with the memory, which is still 0 here, and so ends the error
    // state just as C does.
    press(calc, QStringLiteral("MR"));
    EXPECT_EQ(calc.display(), QStringLiteral("0'0.00\""));
    EXPECT_TRUE(calc.digitKeysEnabled());
    EXPECT_TRUE(calc.editKeysEnabled());
}

// 5.123 ft x 0.3048 = 1.5614904 m. Choosing the unit already in use must not convert again. On the
// way back 0.123 ft x 12 = 1.476, shown as 1.48 inches.
TEST(CalcLMEngine, SwitchesUnitsAndBack)
{
    CalcLMEngine calc;
    calc.setDisplay(QStringLiteral("5.123"));
    calc.setEnglish(false);
    EXPECT_EQ(calc.display(), QStringLiteral("1.5614904m"));
    calc.setEnglish(false);
    EXPECT_EQ(calc.display(), QStringLiteral("1.5614904m"));
    calc.setEnglish(true);
    EXPECT_EQ(calc.display(), QStringLiteral("5'1.48\""));
}

// Readable text is kept exactly as given, including its space; text that cannot be read leaves the
// previous display in place.
TEST(CalcLMEngine, SetDisplayKeepsAnUnreadableText)
{
    CalcLMEngine calc;
    calc.setDisplay(QStringLiteral("12' 6.00\""));
    EXPECT_EQ(calc.display(), QStringLiteral("12' 6.00\""));
    EXPECT_FALSE(calc.digitKeysEnabled());
    calc.setDisplay(QStringLiteral("12 ft"));
    EXPECT_EQ(calc.display(), QStringLiteral("12' 6.00\""));
}

} // namespace

#include "controls/ModalRunner.h"

#include <QToolButton>

namespace {

// A failed ASSERT_NE leaves only this helper, so the calling test carries on after a missing
// button. QToolButton::click() does nothing on a disabled button.
void click(QDialog &dialog, const char *name)
{
    auto *b = dialog.findChild<QToolButton *>(QLatin1String(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

// Installs a modal runner for one scope and puts the previous one back. Guards in the same scope
// unwind in reverse order, so the runner found at the start is the one that remains.
struct RunnerGuard {
    explicit RunnerGuard(ModalRunner runner) : previous(SetModalRunner(std::move(runner))) {}
    ~RunnerGuard() { SetModalRunner(std::move(previous)); }
    ModalRunner previous;
};

TEST(TMagicCalculatorBase, ExecuteCopiesTheResultBackOnOkOnly)
{
    TMagicCalculatorBase holder;
    holder.setWindowTitle(QStringLiteral("Total Area (S.F.)"));
    holder.SetDisplay(QStringLiteral("12"));
    QString title;
    // The runner writes to title by reference, so title has to be declared before the guard to
    // outlive it.
    RunnerGuard guard([&title](QDialog &d) {
        title = d.windowTitle();
        click(d, "SpeedButtonAdd");
        click(d, "SpeedButton3");
        click(d, "SpeedButtonEquals");
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(holder.Execute());
    EXPECT_EQ(title, QStringLiteral("Total Area (S.F.)"));
    EXPECT_EQ(holder.GetDisplay(), QStringLiteral("15"));

    // The 9 clicked before the cancel must not reach holder, which keeps 12 + 3 = 15 from the
    // accepted run.
    RunnerGuard cancel([](QDialog &d) {
        click(d, "SpeedButton9");
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(holder.Execute());
    EXPECT_EQ(holder.GetDisplay(), QStringLiteral("15"));
}

TEST(TMagicCalculatorBase, ErrorDisablesTheKeysOnTheForm)
{
    TMagicCalculatorBase calc;
    for (const char *name : {"SpeedButton7", "SpeedButtonDivide", "SpeedButton0", "SpeedButtonEquals"})
        click(calc, name);
    EXPECT_FALSE(calc.findChild<QToolButton *>(QStringLiteral("SpeedButton5"))->isEnabled());
    EXPECT_FALSE(calc.findChild<QToolButton *>(QStringLiteral("SpeedButtonAdd"))->isEnabled());
    // Clear has to stay enabled, as it is the way out of the error state.
    EXPECT_TRUE(calc.findChild<QToolButton *>(QStringLiteral("SpeedButtonClear"))->isEnabled());
    click(calc, "SpeedButtonClear");
    EXPECT_TRUE(calc.findChild<QToolButton *>(QStringLiteral("SpeedButton5"))->isEnabled());
}

TEST(TMagicCalcLM, MetricResultComesBackInFeetAndInches)
{
    TMagicCalcLM holder;
    holder.SetDisplay(QStringLiteral("5'6\""));
    RunnerGuard guard([](QDialog &d) {
        // The cast is unchecked and relies on Execute() handing the runner a TMagicCalcLM.
        auto &calc = static_cast<TMagicCalcLM &>(d);
        calc.UnitsMetric();
        EXPECT_EQ(calc.GetDisplay(), QStringLiteral("1.6764m"));
        // isVisibleTo() tells whether the button itself is hidden; isVisible() would be false for
        // any button while the dialog is not on screen.
        EXPECT_FALSE(calc.findChild<QToolButton *>(QStringLiteral("SpeedButtonInch"))->isVisibleTo(&calc));
        return int(QDialog::Accepted);
    });
    // 5'6" is 5.5 ft x 0.3048 = 1.6764 m in the dialog; holder gets feet and inches back although
    // the dialog was left in metric.
    EXPECT_TRUE(holder.Execute());
    EXPECT_EQ(holder.GetDisplay(), QStringLiteral("5'6.00\""));
}

} // namespace
