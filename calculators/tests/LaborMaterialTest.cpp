// The labor and material calculator: every figure of its table rebuilt in order, with the
// rounding of each step, in both labor modes.
#include "calculators/Mtlandm.h"

#include "platform/core/MessageService.h"
#include "printing/Mtprtq.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh form, fills its edits and reads the results back as label texts, so the
// number of decimals is checked along with the value.
class LaborMaterialTest : public ::testing::Test {
protected:
    TForm_MTLandM form;

    // Sets the quantity and the two labor inputs; callers run Recalculate() afterwards. The other
    // edits keep what they held.
    void fill(double q, const char *rate, const char *productivity)
    {
        form.Q = q;
        form.tnedit3->setText(QLatin1String(rate));
        form.tnedit4->setText(QLatin1String(productivity));
    }
};

TEST_F(LaborMaterialTest, CreationDefaults)
{
    EXPECT_EQ(Form_MTLandM, &form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Labor and Material Calculator"));
    EXPECT_TRUE(form.RB1->isChecked());
    EXPECT_TRUE(form.tnedit4->isEnabled());
    EXPECT_FALSE(form.tnedit5->isEnabled());
    EXPECT_TRUE(form.tnedit5->font().bold());
    EXPECT_EQ(form.tnedit11->text(), QStringLiteral("1"));
    EXPECT_EQ(form.tnedit15->text(), QStringLiteral("1"));
}

TEST_F(LaborMaterialTest, LaborFromProductivityAndFromHours)
{
    // 10 units at 2.5 an hour take 4 hours; 4 x 40 = 160.00, and over 10 units that is 16.00 each.
    fill(10, "40", "2.5");
    form.Recalculate();
    EXPECT_EQ(form.tnedit5->text(), QStringLiteral("4.0000"));
    EXPECT_EQ(form.Label32->text(), QStringLiteral("160.00"));
    EXPECT_EQ(form.Label15->text(), QStringLiteral("16.00"));

    // The two modes swap which edit is the input and which is derived from it.
    form.RB2->click();
    EXPECT_FALSE(form.tnedit4->isEnabled());
    EXPECT_TRUE(form.tnedit5->isEnabled());
    EXPECT_EQ(form.tnedit5->text(), QStringLiteral("4.0000")) << "choosing the mode computes nothing";
    form.tnedit5->setText(QStringLiteral("5"));
    form.tnedit3Exit();
    // Now productivity is derived: 10 units / 5 hours = 2. Labor is 5 x 40 = 200.00, or 20.00 a
    // unit.
    EXPECT_EQ(form.tnedit4->text(), QStringLiteral("2.0000"));
    EXPECT_EQ(form.Label32->text(), QStringLiteral("200.00"));
    EXPECT_EQ(form.Label15->text(), QStringLiteral("20.00"));
}

TEST_F(LaborMaterialTest, MaterialsAndEquipmentRoundEachStep)
{
    // Second row: 1.005 units become 1.01 and the price 2.0001, so 2.02, or 0.20 a unit; equipment
    // at 2.005 becomes 2.01, also 0.20 a unit, together 0.40. In the third row parentheses mean a
    // negative number: -0.50 and -0.30 a unit add up to -0.80.
    struct Case {
        const char *m1u, *m1p, *m2u, *m2p, *m3u, *m3p, *eu, *ep;
        const char *l33, *l36, *l30, *l37, *l31, *l5;
    } cases[] = {
        // Three lines of 10 units at 3.3333: 33.33 each, 99.99, 10.00 a unit.
        {"10", "3.3333", "10", "3.3333", "10", "3.3333", "0", "0", "33.33", "99.99", "10.00", "0.00", "0.00", "10.00"},
        // Units rounded to 2 places, a material price to 4, the equipment price to 2.
        {"1.005", "2.00005", "", "", "", "", "1", "2.005", "2.02", "2.02", "0.20", "2.01", "0.20", "0.40"},
        {"1", "(5)", "", "", "", "", "2", "(1.5)", "-5.00", "-5.00", "-0.50", "-3.00", "-0.30", "-0.80"},
    };
    for (const Case &c : cases) {
        // Zero labor leaves Label5 as materials plus equipment. The form is shared by the rows, so
        // all eight edits are written again each time, empty ones included.
        fill(10, "0", "0");
        const std::pair<tnedit *, const char *> edits[] = {
            {form.tnedit11, c.m1u}, {form.tnedit8, c.m1p},  {form.tnedit12, c.m2u}, {form.tnedit9, c.m2p},
            {form.tnedit13, c.m3u}, {form.tnedit10, c.m3p}, {form.tnedit15, c.eu},  {form.tnedit14, c.ep}};
        for (const auto &[edit, text] : edits)
            edit->setText(QLatin1String(text));
        form.Recalculate();
        EXPECT_EQ(form.Label33->text(), QLatin1String(c.l33)) << c.m1u;
        EXPECT_EQ(form.Label36->text(), QLatin1String(c.l36)) << c.m1u;
        EXPECT_EQ(form.Label30->text(), QLatin1String(c.l30)) << c.m1u;
        EXPECT_EQ(form.Label37->text(), QLatin1String(c.l37)) << c.m1u;
        EXPECT_EQ(form.Label31->text(), QLatin1String(c.l31)) << c.m1u;
        EXPECT_EQ(form.Label5->text(), QLatin1String(c.l5)) << c.m1u;
    }
}

TEST_F(LaborMaterialTest, ZeroQuantityAndZeroRate)
{
    // The quantity is the divisor of the unit figures. At 0 they read "0.0", while their sum in
    // Label5 reads "0.00".
    fill(0, "40", "2.5");
    form.tnedit8->setText(QStringLiteral("3"));
    form.Recalculate();
    EXPECT_EQ(form.Label15->text(), QStringLiteral("0.0"));
    EXPECT_EQ(form.Label30->text(), QStringLiteral("0.0"));
    EXPECT_EQ(form.Label31->text(), QStringLiteral("0.0"));
    EXPECT_EQ(form.Label5->text(), QStringLiteral("0.00"));

    // Productivity is a divisor too: at 0 the hours become 0 instead of failing, and empty hours
    // do the same for productivity in the other mode.
    fill(10, "40", "0");
    form.Recalculate();
    EXPECT_EQ(form.tnedit5->text(), QStringLiteral("0.0"));
    EXPECT_EQ(form.Label32->text(), QStringLiteral("0.00"));
    form.RB2->click();
    form.tnedit5->setText(QString());
    form.Recalculate();
    EXPECT_EQ(form.tnedit4->text(), QStringLiteral("0.0"));
}

TEST_F(LaborMaterialTest, AcceptAndCancelResults)
{
    form.BitBtn1->click();
    EXPECT_EQ(form.result(), orv::mrOk);
    form.BitBtn2->click();
    // Cancel ends with mrAbort here, not mrCancel, so a caller that tests for mrCancel would miss
    // it.
    EXPECT_EQ(form.result(), orv::mrAbort);
    EXPECT_EQ(form.BitBtn2->toolTip(), QStringLiteral("Leave screen without saving any information"));
}

} // namespace
