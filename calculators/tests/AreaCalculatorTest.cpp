// The area calculator by shapes: the bundle rounding, the shapes and their texts, add,
// subtract, clear and delete, the settings record and the exchange text.
#include "calculators/Mtarea.h"

#include "areas/Roofing.h"

#include "controls/VZStGrid.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

// Squares are the area plus waste, divided by 100, then stepped by size: 0 quarters, 1 thirds, 2
// halves, 3 whole squares. Direction 1 goes up, 0 goes down and 2 leaves the value. So 1050 with
// 10 percent waste is 11.55 squares, and down to whole squares 11.00.
TEST(ShapeRoundingTest, WorkedExamples)
{
    struct Case {
        const char *size, *direction;
        double area, waste, squares;
    } cases[] = {
        {"0", "1", 1000, 10, 11.25}, // quarter bundles up: a value on a boundary still rises
        {"0", "0", 1000, 10, 11.00},
        {"3", "1", 1000, 10, 12.00},
        {"3", "0", 1050, 10, 11.00},
        {"1", "1", 1070, 0, 11.00}, // third bundles up, three thirds: the next whole square
        {"1", "0", 1070, 0, 10.66},
        {"1", "1", 1020, 0, 10.33},
        {"2", "1", 1020, 0, 10.5},
        {"2", "0", 1060, 0, 10.5},
        {"0", "2", 1000, 10, 11.00}, // no rounding: the squares with waste
        {"3", "2", 1234, 0, 12.34},
        {"9", "1", 1234, 0, 12.34}, // an unknown step returns them too
    };
    // The tight tolerance also pins how thirds are written: 10.70 rounded down must be 10.66,
    // neither 10.67 nor an exact two thirds.
    for (const Case &c : cases)
        EXPECT_NEAR(ApplyShapeWasteAndRounding(QLatin1String(c.size), QLatin1String(c.direction), c.area, c.waste),
                    c.squares, 1e-9)
            << c.size << "/" << c.direction << " " << c.area;
}

// Runs the real form on an in-memory settings record, with a recorder that catches message boxes
// and answers them. The tests drive the form through its handlers and buttons, then read the grid,
// the labels and the record.
class AreaCalculatorTest : public ::testing::Test {
protected:
    orv::ScopedMessageRecorder messages;
    orv::db::MemTable record;
    std::unique_ptr<TForm_MTArea> form;

    void SetUp() override
    {
        // The field names do not tell their use here: FontSize holds the rounding step and
        // FontColor the rounding direction, both as digit strings. The start values mean quarter
        // squares, rounded up, with 10 percent waste and the totals in squares.
        record.addField(QStringLiteral("Waste"), orv::db::FieldType::Number);
        record.addField(QStringLiteral("Fl/Sq"), orv::db::FieldType::Logical);
        record.addField(QStringLiteral("FontSize"), orv::db::FieldType::Alpha, 10);
        record.addField(QStringLiteral("FontColor"), orv::db::FieldType::Alpha, 10);
        record.open();
        record.append();
        record.fieldByName(QStringLiteral("Waste"))->setAsFloat(10);
        record.fieldByName(QStringLiteral("FontSize"))->setAsString(QStringLiteral("0"));
        record.fieldByName(QStringLiteral("FontColor"))->setAsString(QStringLiteral("1"));
        record.fieldByName(QStringLiteral("Fl/Sq"))->setAsBoolean(true);
        record.post();
        // Left in edit state, so that the form's controls can write to the record and the tests
        // can read the changes without a post.
        record.edit();
    }
    // The form goes first, while the record its data source points to still exists.
    void TearDown() override { form.reset(); }
    void open(const QStringList &exchange = {})
    {
        // Replaces an earlier form, so a test can open twice. Record and exchange text are set
        // before show, because the form takes its settings and rows from them when it is shown.
        form = std::make_unique<TForm_MTArea>();
        form->DataSource2->setDataSet(&record);
        form->ExchangeText = exchange;
        form->show();
    }
    // Records one shape the way a user would: choose its page, fill in the measures, then press
    // add or subtract. All three measures are written each time, so one that a shape does not use
    // is 0.
    void shape(int page, bool add, double m1, double m2 = 0, double m3 = 0)
    {
        form->SBSquareClick(page);
        const double m[] = {m1, m2, m3};
        for (int i = 0; i < 3; ++i)
            form->Scratch()->fieldByName(QStringLiteral("M%1").arg(i + 1))->setAsFloat(m[i]);
        form->BAClick(add);
    }
    // The three cells of a grid row: shape name, formula text and signed area.
    QStringList row(int r) const
    {
        return {form->Grid->GetCell(0, r), form->Grid->GetCell(1, r), form->Grid->GetCell(2, r)};
    }
    QString text(const char *field) { return record.fieldByName(QLatin1String(field))->asString(); }
};

TEST_F(AreaCalculatorTest, ShapesWriteTheirTextsAndAreas)
{
    // The formula texts are compared character by character, uneven spacing included. They print
    // 3.14, but the areas use full pi: the circle of radius 2 gives 12.57, where 3.14 would give
    // 12.56. The trapezoid is 4 x 3 + (8 - 4) / 2 x 3 = 18.
    struct Case {
        int page;
        double m1, m2, m3;
        QStringList row;
    } cases[] = {
        {0, 10, 12, 0, {"Rectangle", "(10.00 X 12.00)", "120.00"}},
        {1, 10, 5.5, 0, {"P-Gram", "(10.00 X 5.50)", "55.00"}},
        {2, 4, 8, 3, {"Trapezoid", "((4.00 X 3.00)+(((8.00 - 4.00) / 2.0) X3.00))", "18.00"}},
        {3, 6, 5, 0, {"Triangle", "((6.00 X 5.00) / 2.0)", "15.00"}},
        {4, 2, 0, 0, {"Circle", "(3.14 X 2.00 X 2.00)", "12.57"}},
        {5, 4, 10, 0, {"Cone", "(3.14 X 4.00X (10.00 / 2.0))", "62.83"}},
    };
    open();
    int r = 0;
    double total = 0;
    for (const Case &c : cases) {
        shape(c.page, true, c.m1, c.m2, c.m3);
        EXPECT_EQ(row(r++), c.row);
        // Summing the printed areas shows that the total is built from figures rounded to two
        // decimals, here 283.40.
        total += c.row[2].toDouble();
        EXPECT_DOUBLE_EQ(form->Scratch()->fieldByName(QStringLiteral("M1"))->asFloat(), 0) << "measures reset";
    }
    EXPECT_NEAR(form->Total(), total, 1e-9);
    // The slope and blank pages record nothing.
    form->Notebook->setCurrentIndex(6);
    form->BAClick(true);
    EXPECT_EQ(form->Grid->RowCount(), 6);
}

TEST_F(AreaCalculatorTest, AddSubtractDeleteClear)
{
    open();
    shape(0, true, 10, 12);
    // A subtracted shape is stored as a negative area, so the total is 120 - 12 = 108.
    shape(0, false, 3, 4);
    EXPECT_DOUBLE_EQ(form->Total(), 108.0);
    EXPECT_EQ(form->Grid->RowCount(), 2);
    EXPECT_EQ(row(1).at(2), QStringLiteral("-12.00"));
    EXPECT_EQ(form->L_Computed->text(), QStringLiteral("108.00"));

    form->Grid->setCurrentCell(1, 0);
    // One queued answer serves one question. The second click has none queued, and the recorder's
    // own answer lets the deletion go ahead.
    messages->pushAnswer(orv::mrNo);
    form->SpeedButton2Click();
    EXPECT_EQ(form->Grid->RowCount(), 2) << "No keeps the row";
    form->SpeedButton2Click();
    EXPECT_EQ(messages->texts().last(), QStringLiteral("This will delete the currently selected calculation, are you sure?"));
    EXPECT_EQ(form->Grid->RowCount(), 1);
    EXPECT_DOUBLE_EQ(form->Total(), 120.0);

    // Delete on the last row clears the list.
    form->SpeedButton2Click();
    // An emptied grid keeps one blank row, so emptiness shows in the first cell and not in the row
    // count.
    EXPECT_EQ(form->Grid->RowCount(), 1);
    EXPECT_TRUE(form->Grid->GetCell(0, 0).isEmpty());
    EXPECT_DOUBLE_EQ(form->Total(), 0.0);

    shape(0, true, 10, 10);
    messages->pushAnswer(orv::mrNo);
    form->SpeedButton1Click();
    EXPECT_DOUBLE_EQ(form->Total(), 100.0);
    form->SpeedButton1Click();
    EXPECT_EQ(messages->texts().last(), QStringLiteral("This will clear all calculations, are you sure?"));
    EXPECT_DOUBLE_EQ(form->Total(), 0.0);
    EXPECT_TRUE(form->Grid->GetCell(0, 0).isEmpty());
}

TEST_F(AreaCalculatorTest, TotalsAndRoundingChoices)
{
    open();
    // 40 x 25 is 1000, or 1100 with waste; in squares that is 10.00 and 11.00. Rounding up by
    // quarters lifts even the exact 11.00 to 11.25.
    shape(0, true, 40, 25);
    EXPECT_EQ(form->L_Computed->text(), QStringLiteral("1000.00"));
    EXPECT_EQ(form->L_Effective->text(), QStringLiteral("1100.00"));
    EXPECT_EQ(form->L_InPlace->text(), QStringLiteral("10.00"));
    EXPECT_EQ(form->L_WithWaste->text(), QStringLiteral("11.00"));
    EXPECT_EQ(form->L_Rounded->text(), QStringLiteral("11.25"));
    EXPECT_EQ(form->TotalsPages->currentIndex(), 1) << "Convert to Squares ticked";

    // Button order and stored value differ for the direction: None, Down and Up are buttons 0, 1
    // and 2 but are stored as 2, 0 and 1. For the step, button 3 is stored as 3.
    form->RoundUp->button(1)->click(); // Down
    EXPECT_EQ(text("FontColor"), QStringLiteral("0"));
    EXPECT_EQ(form->L_Rounded->text(), QStringLiteral("11.00"));
    form->RoundTo->button(3)->click(); // Full Square
    EXPECT_EQ(text("FontSize"), QStringLiteral("3"));
    form->RoundUp->button(2)->click(); // Up
    EXPECT_EQ(form->L_Rounded->text(), QStringLiteral("12.00"));
    form->RoundUp->button(0)->click(); // None
    EXPECT_EQ(text("FontColor"), QStringLiteral("2"));
    // Without rounding the step has no effect, so its group is disabled and the rounded figure
    // equals the one with waste.
    EXPECT_FALSE(form->RG_RoundTo->isEnabled());
    EXPECT_EQ(form->L_Rounded->text(), QStringLiteral("11.00"));

    // A roof type sets the waste; the first type leaves it.
    form->CB_RoofType->setCurrentIndex(4);
    // Called by hand, so the test does not depend on whether setting the index in code triggers
    // the handler.
    form->CB_RoofTypeChange();
    EXPECT_DOUBLE_EQ(record.fieldByName(QStringLiteral("Waste"))->asFloat(), RoofTypeWaste(4));
    // 1200 from 1000 means that type 4 brings 20 percent waste; going back to type 0 below must
    // keep that 20.
    EXPECT_EQ(form->L_Effective->text(), QStringLiteral("1200.00"));
    form->CB_RoofType->setCurrentIndex(0);
    form->CB_RoofTypeChange();
    EXPECT_EQ(form->L_Effective->text(), QStringLiteral("1200.00"));

    form->DBCheckBox1->click();
    EXPECT_FALSE(record.fieldByName(QStringLiteral("Fl/Sq"))->asBoolean());
    EXPECT_EQ(form->TotalsPages->currentIndex(), 0);
}

TEST_F(AreaCalculatorTest, UnknownSettingsAreRewrittenWhenShown)
{
    // A step outside 0 to 3 becomes 3, full squares, and an empty direction becomes 2, no
    // rounding. Both the record and the buttons must show the replacements.
    record.fieldByName(QStringLiteral("FontSize"))->setAsString(QStringLiteral("7"));
    record.fieldByName(QStringLiteral("FontColor"))->clear();
    open();
    EXPECT_EQ(text("FontSize"), QStringLiteral("3"));
    EXPECT_EQ(text("FontColor"), QStringLiteral("2"));
    EXPECT_TRUE(form->RoundTo->button(3)->isChecked());
    EXPECT_TRUE(form->RoundUp->button(0)->isChecked());
    EXPECT_FALSE(form->RG_RoundTo->isEnabled());
}

TEST_F(AreaCalculatorTest, ExchangeTextRoundTripGivesTheSameTotal)
{
    open();
    shape(0, true, 10, 12);
    shape(3, false, 3, 4);
    // The circle of radius 1.5 counts as 7.07, so the total is 120 - 6 + 7.07 = 121.07.
    shape(4, true, 1.5);
    const double total = form->Total();
    form->SB_DoneClick();
    EXPECT_EQ(form->Result, 1);
    // A copy, since opening the second form destroys this one. The list is flat, three strings to
    // a row, so three shapes give nine and the triangle starts at index 3.
    const QStringList exchange = form->ExchangeText;
    ASSERT_EQ(exchange.size(), 9);
    EXPECT_EQ(exchange.mid(3, 3), (QStringList{"Triangle", "((3.00 X 4.00) / 2.0)", "-6.00"}));

    open(exchange);
    EXPECT_NEAR(form->Total(), total, 1e-9);
    EXPECT_EQ(form->Grid->RowCount(), 3);
    EXPECT_EQ(row(2), exchange.mid(6, 3));
    // Closing the reopened form unchanged must give back the same strings, so repeated exchanges
    // do not drift.
    form->SB_DoneClick();
    EXPECT_EQ(form->ExchangeText, exchange);
}

// The caller tells the ways of closing apart by Result: 1 for Done, 2 for Cancel and 0 for a plain
// reject.
TEST_F(AreaCalculatorTest, ResultsOfCancelAndOtherCloses)
{
    open();
    form->SB_Cancel->show();
    form->SB_CancelClick();
    EXPECT_EQ(form->Result, 2);
    open();
    form->reject();
    EXPECT_EQ(form->Result, 0);
}

TEST_F(AreaCalculatorTest, AnAreaThatIsNoNumberIsReported)
{
    // The second row's area does not convert. The failure must be reported, and the total keeps
    // the 1.00 of the row before it.
    open({"Rectangle", "(1.00 X 1.00)", "1.00", "Rectangle", "(2.00 X 2.00)", "four"});
    EXPECT_FALSE(messages->texts().isEmpty());
    EXPECT_DOUBLE_EQ(form->Total(), 1.0);
}

} // namespace
