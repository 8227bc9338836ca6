// The construction calculators: the formulas of every calculator, the screens docked in
// the unit calculator, the recompute status, and the list screen that opens them.
#include "calculators/ConstructionCalculators.h"
#include "calculators/Mtcalc.h"
#include "calculators/Vzcalc.h"

#include "controls/ModalRunner.h"
#include "controls/XXDBLinM.h"
#include "controls/XxDBNum.h"
#include "foundation/WindowRoutines.h"
#include "estimate/EstimatingUtilities.h"
#include "platform/core/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Called without a screen. The member count is the spacings plus one: 20 feet at 16 inches is 240
// / 16 = 15 spacings, so 16 joists. At 12 feet they make 192 linear feet, and a section of 16
// square inches makes that 192 x 16 / 12 = 256 board feet.
TEST(ConstructionFormulasTest, WorkedExamples)
{
    // FloorBF "2 X 8", 16 on center, joists 12 feet, area 20 feet: 16 joists, 256.0.
    EXPECT_DOUBLE_EQ(FramingBoardFeetOf(16, 16, 12, 20, 0), 256.0);
    // FloorLF 12-foot joists, 16 on center, area 20 feet: 16 joists, 192.0.
    EXPECT_DOUBLE_EQ(MemberLinearFeetOf(12, 16, 20, 0), 192.0);
    // 16 feet: both rules count 13; 17 feet (12.75 spacings): linear feet 13, board feet 14.
    EXPECT_DOUBLE_EQ(MemberLinearFeetOf(1, 16, 16, 0), 13.0);
    // A section of 12 square inches, one foot long, is exactly one board foot, so the result is
    // the bare member count: 12 spacings plus one.
    EXPECT_DOUBLE_EQ(FramingBoardFeetOf(12, 16, 1, 16, 0), 13.0);
    EXPECT_DOUBLE_EQ(MemberLinearFeetOf(1, 16, 17, 0), 13.0);
    EXPECT_DOUBLE_EQ(FramingBoardFeetOf(12, 16, 1, 17, 0), 14.0);
    // Spacing 0: the joist, stud and rafter counts are 0 (double joists too); the member
    // rule still adds the extra members.
    EXPECT_DOUBLE_EQ(FramingBoardFeetOf(16, 0, 12, 20, 2), 0.0);
    // Extra members and the doubling flag are both set here, yet neither may bring a count back
    // once the spacing is 0.
    EXPECT_DOUBLE_EQ(RafterBoardFeetOf(8, 0, 12, 5, 1, 30, 2, true), 0.0);
    EXPECT_DOUBLE_EQ(RafterLinearFeetOf(true, 0, 12, 5, 1, 30, 2), 0.0);
    // With no spaced members left, the total is the 3 extras x 12 feet.
    EXPECT_DOUBLE_EQ(MemberLinearFeetOf(12, 0, 20, 3), 36.0);
    // A run of 12 and a rise of 5 give 13 plus the eave overhang.
    EXPECT_DOUBLE_EQ(RafterLengthOf(12, 5, 1.5), 14.5);
    // Gabled doubles the count before the multiplication.
    EXPECT_DOUBLE_EQ(RafterCountOf(24, 20, 0, false), 11.0);
    // 20 feet at 24 inches is 10 spacings and 11 rafters, then twice that.
    EXPECT_DOUBLE_EQ(RafterCountOf(24, 20, 0, true), 22.0);
    EXPECT_DOUBLE_EQ(CubicYardsOf(27, 1, 1), 1.0);
    EXPECT_DOUBLE_EQ(PlainBoardFeetOf(2, 6, 10, 3), 30.0);
}

// ---- the screens ----

class ConstructionScreenTest : public ::testing::Test {
protected:
    orv::ScopedMessageRecorder messages;

    static void type(TConstructionCalculator &calc, char letter, const QString &text)
    {
        // Editors are found by object name. A failed ASSERT leaves only this helper, so the
        // calling test runs on. An editor that is not a measure editor is taken for a numeric one.
        QWidget *w = calc.findChild<QWidget *>(QStringLiteral("E_") + QLatin1Char(letter));
        ASSERT_NE(w, nullptr) << letter;
        if (auto *m = qobject_cast<orv::controls::TXXMeasureDBEdit *>(w))
            m->TextBox()->setEditText(text);
        else
            static_cast<orv::controls::TXXNumericDBEdit *>(w)->GetEditBox()->setText(text);
    }
};

// One row: the screen to open, what is typed into it and the total expected.
struct ScreenCase {
    int code;
    const char *formClass;
    // Editor letter and typed text. A letter left out is not touched, like E in the code 14 row
    // without a size.
    std::vector<std::pair<char, const char *>> inputs;
    int size; // -2: leave the first size, -1: no size chosen
    bool gabled;
    // Text of the total label, also parsed back as the number the host must return.
    const char *total;
};

TEST_F(ConstructionScreenTest, EveryCalculatorComputesIntoTheHostsTotal)
{
    // Some totals traced: 10'6" x 2 x 9 is 189 cubic feet, / 27 = 7.0. Two extra joists make 18,
    // and 18 x 12 x 16 / 12 = 288.0. A rafter of run 12, rise 5 and overhang 1 is 13 + 1 = 14
    // feet; 11 of them are 154 feet, at 8 square inches 102.7 board feet, or 205.3 when gabled.
    // With no size chosen code 14 gives 0.0, while codes 15 and 16 still give a total.
    const ScreenCase cases[] = {
        {5, "TForm_MTCubYrd", {{'A', "27"}, {'B', "1"}, {'C', "1"}}, -2, false, "1.0"},
        {5, "TForm_MTCubYrd", {{'A', "10'6\""}, {'B', "2"}, {'C', "9"}}, -2, false, "7.0"},
        {12, "TForm_MTPLBF", {{'A', "2"}, {'B', "6"}, {'C', "10'"}, {'D', "3"}}, -2, false, "30.0"},
        {13, "TForm_MTFLBF", {{'B', "16"}, {'C', "12'"}, {'D', "20'"}, {'E', "0"}}, 1, false, "256.0"},
        {13, "TForm_MTFLBF", {{'B', "16"}, {'C', "12'"}, {'D', "20'"}, {'E', "2"}}, 1, false, "288.0"},
        {13, "TForm_MTFLBF", {{'B', "0"}, {'C', "12'"}, {'D', "20'"}, {'E', "2"}}, 1, false, "0.0"},
        {14, "TForm_MTCBF", {{'B', "16"}, {'C', "12'"}, {'D', "20'"}, {'E', "0"}}, -2, false, "128.0"},
        {14, "TForm_MTCBF", {{'B', "16"}, {'C', "12'"}, {'D', "20'"}}, -1, false, "0.0"},
        {15, "TForm_MTSWBF", {{'B', "16"}, {'C', "8'"}, {'D', "20'"}, {'E', "0"}}, -1, false, "64.0"},
        {15, "TForm_MTSWBF", {{'B', "16"}, {'C', "8'"}, {'D', "20'"}, {'E', "0"}}, 3, false, "128.0"},
        {16, "TForm_MTRBF", {{'B', "24"}, {'C', "12'"}, {'D', "5'"}, {'E', "1'"}, {'F', "20'"}, {'G', "0"}}, 0, false,
         "102.7"},
        {16, "TForm_MTRBF", {{'B', "24"}, {'C', "12'"}, {'D', "5'"}, {'E', "1'"}, {'F', "20'"}, {'G', "0"}}, 0, true,
         "205.3"},
        {16, "TForm_MTRBF", {{'B', "24"}, {'C', "12'"}, {'D', "5'"}, {'E', "1'"}, {'F', "20'"}, {'G', "0"}}, -1, false,
         "102.7"},
        {17, "TForm_MTFLLF", {{'A', "12'"}, {'B', "16"}, {'C', "20'"}, {'D', "0"}}, -2, false, "192.0"},
        {17, "TForm_MTFLLF", {{'A', "12'"}, {'B', "0"}, {'C', "20'"}, {'D', "3"}}, -2, false, "36.0"},
        {18, "TForm_MTCLF", {{'A', "10'"}, {'B', "24"}, {'C', "20'"}, {'D', "1"}}, -2, false, "120.0"},
        {19, "TForm_MTSWLF", {{'A', "8'"}, {'B', "16"}, {'C', "17'"}, {'D', "0"}}, -2, false, "104.0"},
        {20, "TForm_MTTLF", {{'A', "24'"}, {'B', "24"}, {'C', "30'"}, {'D', "2"}}, -2, false, "432.0"},
        {22, "TForm_MTRLF", {{'B', "24"}, {'C', "12'"}, {'D', "5'"}, {'E', "1'"}, {'F', "20'"}, {'G', "0"}}, -2, true,
         "308.0"},
        {22, "TForm_MTRLF", {{'B', "0"}, {'C', "12'"}, {'D', "5'"}, {'E', "1'"}, {'F', "20'"}, {'G', "0"}}, -2, true,
         "0.0"},
    };
    for (const ScreenCase &c : cases) {
        TForm_MTCalc host(nullptr, c.code);
        ASSERT_EQ(host.CalcMode(), TForm_MTCalc::ConstructionMode);
        // Comes before the row's size is set, because the first size is chosen on show.
        host.show();
        TConstructionCalculator *calc = host.Construction;
        ASSERT_NE(calc, nullptr);
        EXPECT_EQ(calc->objectName(), QLatin1String(c.formClass));
        EXPECT_EQ(host.windowTitle(), TForm_MTCalc::CaptionOf(c.code));
        // CBSize is null on calculators without a size list. Index -1 clears the selection, which
        // makes the case of no size chosen.
        if (calc->CBSize) {
            EXPECT_EQ(calc->CBSize->currentIndex(), 0) << "the first size is chosen when shown";
            if (c.size != -2)
                calc->CBSize->setCurrentIndex(c.size);
        }
        if (calc->CBGabled)
            calc->CBGabled->setChecked(c.gabled);
        for (const auto &[letter, text] : c.inputs)
            type(*calc, letter, QLatin1String(text));
        // Leaving an editor computes at once, so there is no wait for the timer.
        calc->EditExit();
        EXPECT_EQ(host.L_TotalValue->text(), QLatin1String(c.total)) << c.formClass << " size " << c.size;
        host.BB_2Click();
        EXPECT_EQ(host.result(), orv::mrOk);
        // OK returns the rounded figure on display: 102.7, not 102.666.
        EXPECT_DOUBLE_EQ(host.ResultValue, QString::fromLatin1(c.total).toDouble());
    }
}

// LSize shows the section in square inches: 3 x 14 = 42.0.
TEST_F(ConstructionScreenTest, SizeLabelShowsTheSection)
{
    TForm_MTCalc host(nullptr, 13);
    host.show();
    host.Construction->CBSize->setCurrentIndex(5); // "3 X 14"
    host.Construction->EditExit();
    EXPECT_EQ(host.Construction->LSize->text(), QStringLiteral("42.0"));
    EXPECT_EQ(host.Construction->CBSize->currentText(), QStringLiteral("3 X 14"));
}

// A change only sets the status and starts the timer; the total follows when the timer fires, and
// firing stops it. The handler is called directly, so the test never waits out the 1000
// milliseconds.
TEST_F(ConstructionScreenTest, ChangeSetsThinkingAndTheTimerComputesOnce)
{
    TForm_MTCalc host(nullptr, 17);
    host.show();
    TConstructionCalculator *calc = host.Construction;
    EXPECT_TRUE(calc->Timer1->isActive()) << "the timer runs from creation";
    EXPECT_EQ(calc->Timer1->interval(), 1000);
    calc->TimerTimer();
    EXPECT_EQ(host.L_TotalValue->text(), QStringLiteral("0.0"));
    EXPECT_FALSE(calc->Timer1->isActive());
    type(*calc, 'A', QStringLiteral("12'"));
    type(*calc, 'B', QStringLiteral("16"));
    type(*calc, 'C', QStringLiteral("20'"));
    calc->EditChange();
    EXPECT_EQ(calc->LStatus->text(), QStringLiteral("Thinking"));
    EXPECT_TRUE(calc->Timer1->isActive());
    calc->TimerTimer();
    EXPECT_EQ(calc->LStatus->text(), QStringLiteral("Done"));
    EXPECT_EQ(host.L_TotalValue->text(), QStringLiteral("192.0"));
    EXPECT_FALSE(calc->Timer1->isActive());
}

// Input that cannot be read leaves the last good total standing and reports a message. Both routes
// are tried: the timer with a bad number and the editor exit with a bad measure.
TEST_F(ConstructionScreenTest, ABadNumberIsReportedAndTheTotalKept)
{
    TForm_MTCalc host(nullptr, 17);
    host.show();
    TConstructionCalculator *calc = host.Construction;
    type(*calc, 'A', QStringLiteral("12'"));
    type(*calc, 'B', QStringLiteral("16"));
    type(*calc, 'C', QStringLiteral("20'"));
    calc->EditExit();
    // A total other than the initial 0.0 is needed first, or the checks below could not tell kept
    // from reset.
    ASSERT_EQ(host.L_TotalValue->text(), QStringLiteral("192.0"));
    messages->clear();
    type(*calc, 'B', QStringLiteral("1.2.3"));
    calc->TimerTimer();
    EXPECT_EQ(host.L_TotalValue->text(), QStringLiteral("192.0"));
    EXPECT_EQ(messages->texts().size(), 1);
    EXPECT_EQ(calc->LStatus->text(), QStringLiteral("Done")) << "also after a failure";
    // A bad measure as well.
    type(*calc, 'B', QStringLiteral("16"));
    // B is valid again by now, which leaves the measure as the single bad input.
    type(*calc, 'A', QStringLiteral("12'x"));
    messages->clear();
    calc->EditExit();
    EXPECT_EQ(host.L_TotalValue->text(), QStringLiteral("192.0"));
    EXPECT_FALSE(messages->texts().isEmpty());
}

// Mode, caption and help topic follow from the code alone and can be asked without a host. Codes 8
// and 63 fall back to the pocket calculator, with a caption that says so.
TEST_F(ConstructionScreenTest, TheHostsModesAndCaptions)
{
    struct Case {
        int code;
        TForm_MTCalc::Mode mode;
        const char *caption;
        const char *help;
    } cases[] = {
        {0, TForm_MTCalc::AreaMode, "Linear Feet", "Calc LinearFT"},
        {24, TForm_MTCalc::AreaMode, "Rolls", "Calc Rolls"},
        {5, TForm_MTCalc::ConstructionMode, "Cubic Yardage", "Calc CubicYards"},
        {22, TForm_MTCalc::ConstructionMode, "Rafter Linear Feet", "Calc RafterLF"},
        {7, TForm_MTCalc::PocketMode, "Each", "Calc Each"},
        {8, TForm_MTCalc::PocketMode, "Defaulted to Each", "Calc Each"},
        {63, TForm_MTCalc::PocketMode, "Defaulted to Each", "Calc Each"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TForm_MTCalc::ModeOf(c.code), c.mode) << c.code;
        EXPECT_EQ(TForm_MTCalc::CaptionOf(c.code), QLatin1String(c.caption)) << c.code;
        EXPECT_EQ(TForm_MTCalc::HelpTopicOf(c.code), QLatin1String(c.help)) << c.code;
    }
    TForm_MTCalc defaulted(nullptr, 8);
    // The host stores the replacement code 7, but its title is still the one for the requested
    // code 8, so Code() no longer leads back to the title.
    EXPECT_EQ(defaulted.Code(), 7);
    EXPECT_EQ(defaulted.windowTitle(), QStringLiteral("Defaulted to Each"));
    EXPECT_NE(defaulted.PocketCalc, nullptr);
    // The designed size in the desktop font's measure, or more where the keys need it.
    EXPECT_GE(defaulted.width(), ScaleX(248));
    EXPECT_GE(defaulted.height(), ScaleY(330));
    // geometry() is relative to the pocket calculator's parent, so it is shifted into the host's
    // coordinates before the comparison.
    const QRect keys = defaulted.PocketCalc->geometry().translated(defaulted.PocketCalc->parentWidget()->mapTo(&defaulted, QPoint()));
    EXPECT_TRUE(defaulted.rect().contains(keys)) << keys.width() << "x" << keys.height();
}

// Walks the definition table, so an entry added there is checked too. Each hostCode must lead to
// construction mode, since Construction is used unchecked.
TEST_F(ConstructionScreenTest, EveryCalculatorHasItsPicture)
{
    for (const ConstructionCalcDef &def : ConstructionCalcDefs()) {
        TForm_MTCalc host(nullptr, def.hostCode);
        EXPECT_FALSE(host.Construction->Image1->pixmap().isNull()) << def.picture << " under " << GetResourceDllName().toStdString();
    }
}

// ---- the list screen ----

class CalculatorListTest : public ConstructionScreenTest {
protected:
    orv::controls::ModalRunner previous;
    // Plays the user for a dialog that is run modally and returns its modal result. Left empty,
    // the dialog counts as cancelled.
    std::function<int(QDialog &)> onHost;
    QStringList opened;

    void SetUp() override
    {
        // Notes the title and answers at once, so no dialog blocks the test. The lambda captures
        // this fixture, so TearDown has to put the previous runner back.
        previous = orv::controls::SetModalRunner([this](QDialog &d) {
            opened << d.windowTitle();
            return onHost ? onHost(d) : int(orv::mrCancel);
        });
    }
    void TearDown() override { orv::controls::SetModalRunner(previous); }
};

// Three clicks on one list screen. Their order matters: the cancel case proves that the labels are
// emptied only because the first click has filled them.
TEST_F(CalculatorListTest, ButtonsOpenTheirCalculatorsAndShowTheResult)
{
    TForm_MTCalcLT list;
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Available Construction Calculators"));
    ASSERT_EQ(list.Buttons.size(), 12);
    onHost = [](QDialog &d) {
        auto &host = static_cast<TForm_MTCalc &>(d);
        EXPECT_EQ(host.Code(), 13);
        host.show();
        // Set after show(), which chooses the first size. Entry 1 has the section of 16 square
        // inches behind the 256.0.
        host.Construction->CBSize->setCurrentIndex(1);
        for (const auto &[letter, text] : {std::pair{'B', "16"}, {'C', "12'"}, {'D', "20'"}, {'E', "0"}}) {
            QWidget *w = host.Construction->findChild<QWidget *>(QStringLiteral("E_") + QLatin1Char(letter));
            if (auto *m = qobject_cast<orv::controls::TXXMeasureDBEdit *>(w))
                m->TextBox()->setEditText(QLatin1String(text));
            else
                static_cast<orv::controls::TXXNumericDBEdit *>(w)->GetEditBox()->setText(QLatin1String(text));
        }
        host.Construction->EditExit();
        host.BB_2Click();
        return host.result();
    };
    list.findChild<QPushButton *>(QStringLiteral("SB_FloorBF"))->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("Floor Board Feet")});
    EXPECT_EQ(list.L_Results->text(), QStringLiteral("256.0  "));
    EXPECT_EQ(list.L_Calculator->text(), QStringLiteral("FloorBF"));

    // Cancel empties both labels.
    onHost = [](QDialog &d) {
        // On the host BB_1 cancels and BB_2 accepts; on the pocket calculator it is the other way
        // round.
        static_cast<TForm_MTCalc &>(d).BB_1Click();
        return d.result();
    };
    list.findChild<QPushButton *>(QStringLiteral("SB_CubicYards"))->click();
    EXPECT_TRUE(list.L_Results->text().isEmpty());
    EXPECT_TRUE(list.L_Calculator->text().isEmpty());

    // The pocket calculator hands its number over.
    onHost = [](QDialog &d) {
        auto &host = static_cast<TForm_MTCalc &>(d);
        EXPECT_EQ(host.Code(), 7);
        for (const char *key : {"4", "2"})
            host.PocketCalc->NumPadButtonClick(QLatin1String(key));
        host.PocketCalc->BB_1Click();
        return host.result();
    };
    list.findChild<QPushButton *>(QStringLiteral("SB_Each"))->click();
    EXPECT_EQ(list.L_Results->text(), QStringLiteral("42.0  "));
    EXPECT_EQ(list.L_Calculator->text(), QStringLiteral("Each"));
}

// Each dialog is cancelled as soon as its code is noted, so the codes check both the wiring and
// the order of Buttons.
TEST_F(CalculatorListTest, EveryButtonOpensItsCode)
{
    TForm_MTCalcLT list;
    QList<int> codes;
    onHost = [&codes](QDialog &d) {
        codes << static_cast<TForm_MTCalc &>(d).Code();
        return int(orv::mrCancel);
    };
    for (QPushButton *b : list.Buttons)
        b->click();
    EXPECT_EQ(codes, (QList<int>{5, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 7}));
    for (const char *tip : {"SB_ALDone", "SB_ALHelp"})
        EXPECT_EQ(list.findChild<QPushButton *>(QLatin1String(tip))->toolTip(), QStringLiteral("Accept Changes and Close"));
}

TEST_F(CalculatorListTest, ShowConstructionCalculatorsOpensTheList)
{
    // The dialog run here is the list itself, not a TForm_MTCalc, so it must not be cast as in the
    // tests above.
    onHost = [](QDialog &d) { return int(orv::mrOk); };
    ShowConstructionCalculators(nullptr);
    EXPECT_EQ(opened, QStringList{QStringLiteral("Available Construction Calculators")});
}

} // namespace
