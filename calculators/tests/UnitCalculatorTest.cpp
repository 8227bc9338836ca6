// The unit calculator in area mode: each code family's component amounts, nets, the
// filter by code, exclusions and the red total, and the inclusion list in "roofs.ini".
#include "calculators/Mtcalc.h"

#include "areas/Dims.h"
#include "areas/tests/AreaFixture.h"
#include "controls/VZStGrid.h"
#include "foundation/Formatting.h"
#include "platform/core/MessageService.h"
#include "platform/testsupport/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace orv::test;

// Builds a claim with one area, opens the calculator on it and reads back the list, the total and
// roofs.ini. Tests add further components before they call open().
class UnitCalculatorTest : public AreaFixture {
protected:
    orv::ScopedMessageRecorder messages;
    std::unique_ptr<TForm_MTCalc> calc;

    void SetUp() override
    {
        AreaFixture::SetUp();
        addArea(10, "Kitchen", 1, 0);
        // Room 12 x 10 x 8 with a door 1 x 3 x 6.6666 and a window 1 x 3 x 4 with a sill of 3.
        component(1, 0, stMainArea, "Kitchen", {12, 10, 8});
        // Count, width and height; the 1 before the type makes the main area its parent.
        component(2, 1, stDoor, "Door", {1, 3, 6.6666});
        component(3, 1, stWindow, "Window", {1, 3, 4, 3});
        // The calculator is given no area, only a code. It works on the record that areas stands
        // on, so this call selects the room.
        ASSERT_TRUE(areas->findKey({10}));
    }
    void TearDown() override
    {
        // The calculator has to go before the base fixture takes down the tables it was opened on.
        calc.reset();
        AreaFixture::TearDown();
    }
    // Components are added in list order; `parent` is a list position (0 for the main area).
    int order = 0;
    void component(int sequence, int parent, int type, const char *name, std::initializer_list<double> measures,
                   int area = 10)
    {
        // Measures not given are 0. There is room for five.
        std::array<double, 5> m{};
        std::copy(measures.begin(), measures.end(), m.begin());
        addSection(area, sequence,
                   {{"OrderID", ++order}, {"ParentID", parent}, {"SectionType", type}, {"Description", name},
                    {"M1", m[0]}, {"M2", m[1]}, {"M3", m[2]}, {"M4", m[3]}, {"M5", m[4]}, {"IsVaulted", false}});
    }
    void open(int code)
    {
        // The new calculator is built before the assignment destroys the old one, so a test that
        // reopens on a saved roofs.ini resets calc first.
        calc = std::make_unique<TForm_MTCalc>(nullptr, code);
        calc->show();
    }
    // One "name=net" text for each listed item, with one decimal. Doors and windows do not appear;
    // they show up as a smaller net of their parent.
    QStringList listed() const
    {
        QStringList out;
        for (TMTCalcItem *item : calc->Items())
            out << item->text(0) + QLatin1Char('=') + FloatToText(0, 1, item->Data()->Net);
        return out;
    }
    // The first item of that name, or null.
    TMTCalcItem *item(const char *text) const
    {
        for (TMTCalcItem *i : calc->Items())
            if (i->text(0) == QLatin1String(text))
                return i;
        return nullptr;
    }
    bool red() const { return calc->L_TotalValue->palette().color(QPalette::Window) == QColor(Qt::red); }
    QString ini() const { return QString::fromLatin1(readFile(claimDir + QStringLiteral("/roofs.ini"))); }
};

TEST_F(UnitCalculatorTest, TheWorkedRoomForEachCodeFamily)
{
    // The perimeter is 44. Code 0 takes off the 3 foot door but not the window, whose sill keeps
    // it clear of the floor, giving 41; code 21 takes off neither. The walls are 44 x 8 = 352,
    // less 20 for the door and 12 for the window, so 320; code 10 divides that by 9 and code 24 by
    // 25. The floor is 12 x 10 = 120, and codes 1 and 11 divide it by 9.
    struct Case {
        int code;
        QStringList listed;
        const char *total;
    } cases[] = {
        {0, {"Kitchen=41.0"}, "41.0"},
        {21, {"Kitchen=44.0"}, "44.0"},
        {2, {"Kitchen=120.0"}, "120.0"},
        {1, {"Kitchen=13.3"}, "13.3"},
        {3, {"Kitchen=320.0"}, "320.0"},
        {10, {"Kitchen=35.6"}, "35.6"},
        {24, {"Kitchen=12.8"}, "12.8"},
        {4, {"Kitchen=120.0"}, "120.0"},
        {11, {"Kitchen=13.3"}, "13.3"},
    };
    for (const Case &c : cases) {
        open(c.code);
        EXPECT_EQ(calc->CalcMode(), TForm_MTCalc::AreaMode);
        EXPECT_EQ(listed(), c.listed) << c.code;
        EXPECT_EQ(calc->L_TotalValue->text(), QLatin1String(c.total)) << c.code;
        EXPECT_FALSE(red()) << c.code;
        EXPECT_EQ(calc->Grid->GetCell(0, 0), QStringLiteral("Description"));
        // Cells are addressed by column, then row. Row 0 holds the headings and row 1 the first
        // component.
        EXPECT_EQ(calc->Grid->GetCell(1, 1), QLatin1String(c.total)) << c.code;
        calc->BB_2Click();
        EXPECT_EQ(calc->result(), orv::mrOk);
        EXPECT_DOUBLE_EQ(calc->ResultValue, QString::fromLatin1(c.total).toDouble());
    }
}

// Checks one component at a time without a claim or a screen. Value is what the component adds
// itself, and Deduction is what its parent loses.
TEST(UnitCalculatorAmountsTest, ComponentAmountsByType)
{
    // An offset of 2 x 6 adds 2 + 6 + 2 = 10 feet and takes the 6 foot opening from its parent.
    // The closet has 2 x (3 + 2) = 10 less its 2.5 door, so 7.5; its walls are 80 - 16.675 = 63.3.
    // A custom entry picks a different measure by code: M1 for code 1, M2 for 10 and 24, M5 for
    // 21.
    struct Case {
        int type, code;
        double m1, m2, m3, m4, m5;
        double value, deduction;
    } cases[] = {
        {stOffset, 0, 2, 6, 8, 0, 0, 10, 6},
        {stOffset, 21, 2, 6, 8, 0, 0, 10, 6},
        {stOffset, 2, 2, 6, 8, 0, 0, 12, 0},
        {stOffset, 3, 2, 6, 8, 0, 0, 80, 48},
        {stOffset, 10, 2, 6, 8, 0, 0, 8.9, 5.3},
        {stCloset, 0, 3, 2, 8, 2.5, 6.67, 7.5, 2.5},
        {stCloset, 3, 3, 2, 8, 2.5, 6.67, 63.3, 16.7},
        {stCloset, 24, 3, 2, 8, 2.5, 6.67, 2.5, 0.7},
        {stCloset, 11, 3, 2, 8, 2.5, 6.67, 0.7, 0},
        {stWindow, 0, 2, 3, 4, 0, 0, 0, 6}, // no sill: the window shortens the lower perimeter
        {stWindow, 0, 2, 3, 4, 3, 0, 0, 0},
        {stWindow, 10, 2, 3, 4, 3, 0, 0, 2.7},
        {stDoor, 0, 1, 3, 6.6666, 0, 0, 0, 3},
        {stOpening, 0, 4, 8, 0, 0, 0, 0, 4},
        {stOpening, 3, 4, 8, 0, 0, 0, 0, 32},
        {stWing, 0, 2, 8, 3, 0, 0, 4, 0}, // a wing: 2 x M1
        {stWing, 0, 2, 8, 3, 2, 0, 10, 0}, // a column: 2 x (M1 + M3)
        {stWing, 3, 2, 8, 3, 2, 0, 80, 0},
        {stWing, 2, 2, 8, 3, 0, 0, 0, 6},
        {stWing, 1, 2, 8, 3, 0, 0, 0, 0.7},
        {stCustom, 10, 5, 90, 7, 3, 4, 90, 0}, // as typed, not divided
        {stCustom, 24, 5, 90, 7, 3, 4, 90, 0},
        {stCustom, 1, 5, 90, 7, 3, 4, 5, 0},
        {stCustom, 21, 5, 90, 7, 3, 4, 4, 0},
    };
    for (const Case &c : cases) {
        TMTCalcData r;
        r.SectionType = c.type;
        r.M1 = c.m1;
        r.M2 = c.m2;
        r.M3 = c.m3;
        r.M4 = c.m4;
        r.M5 = c.m5;
        ComputeMTCalcComponent(r, c.code);
        // The tolerance is far below a tenth, so the amounts must already be rounded to one
        // decimal: 8.9, not 80 / 9.
        EXPECT_NEAR(r.Value, c.value, 1e-9) << c.type << " code " << c.code;
        EXPECT_NEAR(r.Deduction, c.deduction, 1e-9) << c.type << " code " << c.code;
    }
}

TEST_F(UnitCalculatorTest, ExcludingTheOnlyOffsetTurnsTheTotalRed)
{
    component(4, 1, stOffset, "Offset", {2, 6, 8});
    open(0);
    // The room drops from 41 to 35 for the 6 foot opening, and the offset adds 10.
    EXPECT_EQ(listed(), (QStringList{"Kitchen=35.0", "Offset=10.0"}));
    EXPECT_EQ(calc->L_TotalValue->text(), QStringLiteral("45.0"));
    EXPECT_EQ(calc->ComFSF->pnSection->text(), QStringLiteral("Kitchen"));
    calc->RList->setCurrentItem(item("Offset")); // by click or by the arrow keys
    EXPECT_EQ(calc->ComFSF->pnSection->text(), QStringLiteral("Offset"));
    calc->ComFSF->CB_self->click();
    EXPECT_EQ(calc->L_TotalValue->text(), QStringLiteral("35.0"));
    EXPECT_TRUE(red());
    EXPECT_EQ(listed().first(), QStringLiteral("Kitchen=35.0")) << "the offset's deduction stays in the main area";
    // Row 2 is the offset. An excluded component keeps its row, with an amount of 0.
    EXPECT_EQ(calc->Grid->GetCell(1, 2), QStringLiteral("0.0"));
    EXPECT_TRUE(item("Offset")->font(0).strikeOut());

    // Space toggles the current item, so this takes the exclusion back.
    calc->RlistKeyDown(Qt::Key_Space);
    EXPECT_EQ(calc->L_TotalValue->text(), QStringLiteral("45.0"));
    EXPECT_FALSE(red());
    // Clear excludes every component, which is why the check box of the current item ends up
    // checked.
    calc->BB_ClearClick();
    EXPECT_EQ(calc->L_TotalValue->text(), QStringLiteral("0.0"));
    EXPECT_TRUE(calc->ComFSF->CB_self->isChecked());
    calc->BB_AllClick();
    EXPECT_EQ(calc->L_TotalValue->text(), QStringLiteral("45.0"));
    calc->Exclude();
    EXPECT_TRUE(item("Offset")->Data()->Excluded);
    calc->Include1Click();
    EXPECT_FALSE(item("Offset")->Data()->Excluded);
}

TEST_F(UnitCalculatorTest, ACustomWallAdjustmentIsNotDivided)
{
    component(4, 1, stCustom, "Adjustment", {0, 90});
    open(10);
    // 320 / 9 = 35.6 for the walls, and the 90 is added as it stands.
    EXPECT_EQ(listed(), (QStringList{"Kitchen=35.6", "Adjustment=90.0"}));
    EXPECT_EQ(calc->L_TotalValue->text(), QStringLiteral("125.6"));
}

TEST_F(UnitCalculatorTest, ComponentsOfOffsetsAndDeeperLevels)
{
    // An offset with its own window: the window counts in the offset's net, not the room's.
    component(4, 1, stOffset, "Offset", {2, 6, 8});
    // Parent 4 is the offset's place in the list. The window is 2 wide and has no sill, so the
    // offset falls from 10 to 8 while the room stays at 35. For the floor area in code 2 it takes
    // off nothing.
    component(5, 4, stWindow, "Bay", {1, 2, 3});
    open(0);
    EXPECT_EQ(listed(), (QStringList{"Kitchen=35.0", "Offset=8.0"}));
    open(2);
    EXPECT_EQ(listed(), (QStringList{"Kitchen=120.0", "Offset=12.0"}));
}

TEST_F(UnitCalculatorTest, AnAreaWithoutComponentsShowsNothing)
{
    addArea(11, "Hall", 2, 0);
    // Moves from the kitchen to the new area, which has no components.
    ASSERT_TRUE(areas->findKey({11}));
    open(0);
    EXPECT_TRUE(calc->Items().isEmpty());
    EXPECT_EQ(calc->L_TotalValue->text(), QStringLiteral("0.0"));
}

TEST_F(UnitCalculatorTest, RoofsIniKeepsExclusionsBetweenUses)
{
    component(4, 1, stOffset, "Offset", {2, 6, 8});
    // The exclusion file covers the whole claim, so this component gets a line although the
    // calculator never lists it.
    component(50, 0, stMainArea, "Other room", {5, 5, 8}, 20); // another area of the claim
    open(0);
    calc->RList->setCurrentItem(item("Offset"));
    calc->Exclude();
    calc->BB_2Click();
    EXPECT_DOUBLE_EQ(calc->ResultValue, 35.0);
    calc.reset();
    // Each line is a component's sequence number and its flag, where 1 means excluded. The file is
    // read after the calculator has gone.
    EXPECT_EQ(ini().split('\n', Qt::SkipEmptyParts), (QStringList{"1=0", "2=0", "3=0", "4=1", "50=0"}));

    // A component added later starts included; a deleted one's line goes.
    component(6, 1, stOffset, "Nook", {1, 4, 8});
    // No component has number 99, so this line stands for one deleted since the last use.
    writeFile(claimDir + QStringLiteral("/roofs.ini"), ini().toLatin1() + "99=1\n");
    open(0);
    EXPECT_TRUE(item("Offset")->Data()->Excluded);
    EXPECT_FALSE(item("Nook")->Data()->Excluded);
    EXPECT_TRUE(red());
    // The old lines keep their order and the new component goes to the end, so 6 follows 50.
    EXPECT_EQ(calc->Inclusion().Lines(), (QStringList{"1=0", "2=0", "3=0", "4=1", "50=0", "6=0"}));
    calc->BB_1Click();
    EXPECT_EQ(calc->result(), orv::mrCancel);
    calc.reset();
    // The clean-up reaches the file even though the calculator was cancelled.
    EXPECT_FALSE(ini().contains(QStringLiteral("99=")));
}

TEST(InclusionListTest, RebuildRules)
{
    TempDir dir;
    const QString file = dir.file("roofs.ini");
    // With components 1, 2 and 3, the line for 7 goes and 3 is added as included. Lines without a
    // name before the "=" are kept as they are.
    writeFile(file, "1=1\nnote without a name\n7=1\n=x\n2=0\n");
    TInclusionList list;
    list.Build(file, {1, 2, 3});
    EXPECT_EQ(list.Lines(), (QStringList{"1=1", "note without a name", "=x", "2=0", "3=0"}));
    EXPECT_TRUE(list.Excluded(1));
    EXPECT_FALSE(list.Excluded(3));
    list.Set(3, true);
    // Build did not know 8, so Set has to add a line for it and not just change one.
    list.Set(8, true);
    ASSERT_TRUE(list.Save(file));
    TInclusionList again;
    again.Build(file, {1, 2, 3, 8});
    EXPECT_TRUE(again.Excluded(3));
    EXPECT_TRUE(again.Excluded(8));
    // A damaged file: lines of unknown names go, a flag other than "1" counts as included.
    writeFile(file, QByteArray("\xff\xfe\x01junk=1\n4=yes\n\x00\x00\n", 19));
    TInclusionList damaged;
    damaged.Build(file, {4});
    EXPECT_FALSE(damaged.Excluded(4));
    EXPECT_FALSE(damaged.Lines().join(QLatin1Char('\n')).contains(QStringLiteral("junk")));
    // Without a file every component starts included.
    TInclusionList fresh;
    fresh.Build(dir.file("none.ini"), {5, 6});
    EXPECT_EQ(fresh.Lines(), (QStringList{"5=0", "6=0"}));
}

// Opens and cancels two construction calculators, then looks in the claim folder for files of the
// name mtroofs.
TEST_F(UnitCalculatorTest, ConstructionCalculatorsLeaveNoWorkFiles)
{
    for (int code : {13, 17}) {
        TForm_MTCalc host(nullptr, code);
        host.show();
        host.BB_1Click();
    }
    EXPECT_TRUE(QDir(claimDir).entryList({QStringLiteral("mtroofs.*")}, QDir::Files).isEmpty());
}

} // namespace
