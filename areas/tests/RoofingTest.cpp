// The roof and elevation calculator: section figures, captions, totals changed by
// differences, the roof type setting, the modes.
#include "areas/Roofing.h"
#include "areas/tests/AreaFixture.h"

#include "appcore/EstimateSupplements.h"
#include "foundation/IniData.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace orv::test;

// Inches are cut, not rounded: 7.999 feet is 7 feet 11.988 inches and gives 11. Only a value a
// hair below the next inch is lifted to it, such as 7.9999 with its 11.9988 inches, and twelve
// inches then carry into the feet. Zero inches are left out, but zero feet are written.
TEST(FeetInchesTextTest, Examples)
{
    struct Case {
        double feet;
        const char *text;
    } cases[] = {
        {10.5, "10'6\""}, {7, "7'"}, {7.999, "7'11\""}, {7.9999, "8'"}, {12, "12'"}, {0.25, "0'3\""}, {20.99999, "21'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FeetInchesText(c.feet), QLatin1String(c.text)) << c.feet;
}

TEST(FeetInchesTextTest, AMeasureOutOfRangeGivesTheConversionError)
{
    // What a damaged roof table can hold: no cast out of range, the measures' own error.
    for (const double feet : {1e12, -1e15, 1e300, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()}) {
        // A try block takes the place of EXPECT_THROW because the text of the error is checked
        // too. Getting past the call is itself the failure.
        try {
            FeetInchesText(feet);
            ADD_FAILURE() << feet << ": no error";
        } catch (const orv::EConvertError &e) {
            EXPECT_TRUE(e.message().endsWith(QLatin1String("is not a valid measure"))) << e.message().toStdString();
        }
    }
}

// One square is 100 square feet, so 20 x 30 gives 600 of wall and 6 squares. Kind 3 is (10 + 20) /
// 2 x 5 = 75. Kind 7 takes the hypotenuse of 12 and 5, adds 1 and multiplies by 40: 14 x 40 = 560,
// or 5.60 squares, with no wall figure. Kinds 10 to 12 are taken off the wall, and of these just
// 12 lowers the squares too. Kinds 8 and 13 count nothing.
TEST(RoofSectionTest, FiguresByKind)
{
    struct Case {
        int kind;
        double m1, m2, m3, m4;
        double squares, wall;
    } cases[] = {
        {1, 20, 30, 0, 0, 6.00, 600.00},
        {2, 20, 30, 0, 0, 6.00, 600.00},
        {3, 10, 20, 5, 0, 0.75, 75.00},
        {4, 10, 6, 0, 0, 0.30, 30.00},
        {5, 10, 0, 0, 0, 3.14, 314.16},
        {6, 10, 20, 0, 0, 3.14, 0},
        {7, 12, 5, 1, 40, 5.60, 0},
        {9, 10, 10, 0, 0, 3.14, 314.16},
        {10, 3, 6.67, 0, 0, 0, -20.01},
        {11, 3, 4, 0, 0, 0, -12.00},
        {12, 3, 7, 0, 0, -0.21, -21.00},
        {8, 3, 7, 0, 0, 0, 0},
        {13, 3, 7, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Both start at -1, so an expected 0 proves that the function wrote it.
        double squares = -1, wall = -1;
        ComputeRoofSection(c.kind, c.m1, c.m2, c.m3, c.m4, squares, wall);
        // A match this close holds only if the function rounds to two decimals: pi x 100 has to
        // come back as 314.16.
        EXPECT_DOUBLE_EQ(squares, c.squares) << c.kind;
        EXPECT_DOUBLE_EQ(wall, c.wall) << c.kind;
    }
}

// The tests open the calculator on a roof or elevation area, change its sections and compare the
// totals in the area record, which is still in edit at that point.
class RoofingScreenTest : public AreaFixture {
protected:
    std::unique_ptr<TRoofingScreen> screen;

    void TearDown() override
    {
        // The screen works on the fixture's area record, so it is closed first.
        screen.reset();
        AreaFixture::TearDown();
    }
    void open(int id, bool readOnly = false)
    {
        // The test must have added the area already; none is made here.
        ASSERT_TRUE(areas->findKey({id}));
        if (!readOnly)
            areas->edit();
        screen = std::make_unique<TRoofingScreen>();
        // Set before show(), so that the screen comes up in the wanted mode.
        screen->ReadOnly = readOnly;
        screen->show();
    }
    // Writes to the section that is current in the screen's table, then calls the exit handler by
    // hand, which works out the section and moves the area's totals.
    void set(std::initializer_list<std::pair<const char *, double>> fields)
    {
        for (const auto &[name, value] : fields)
            screen->RoofTable->fieldByName(QLatin1String(name))->setAsFloat(value);
        screen->MagicMeasureDBEdit1Exit();
    }
    double area(const char *field) { return areas->fieldByName(QLatin1String(field))->asFloat(); }
};

// The area starts with 10 squares and 100 of wall that no section accounts for, and they must
// survive each step. The 20 x 30 section brings the squares to 16. Changing it to 20 x 25 takes
// off 6 and adds 5, giving 15. The copy adds 5 more, and deleting it returns to 15, with the wall
// at 100 + 500 = 600.
TEST_F(RoofingScreenTest, TotalsChangeByDifferencesCopiesAddAndDeletesSubtract)
{
    orv::ScopedMessageRecorder messages;
    addArea(30, "Main Roof", 1, 0, {{"IsRoof", true}, {"RoofingSquares", 10.0}, {"WallSQFT", 100.0}});
    open(30);
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Roof Dimensional Calculator"));
    screen->BBSquareClick(1);
    set({{"M1", 20}, {"M2", 30}});
    EXPECT_DOUBLE_EQ(area("RoofingSquares"), 16);
    EXPECT_DOUBLE_EQ(area("WallSQFT"), 700);
    EXPECT_EQ(screen->RList->currentItem()->text(0), QStringLiteral("Square/Rectangle (20'x30')"));
    set({{"M2", 25}});
    EXPECT_DOUBLE_EQ(area("RoofingSquares"), 15);
    screen->BBCopyClick();
    EXPECT_DOUBLE_EQ(area("RoofingSquares"), 20);
    EXPECT_EQ(screen->RList->currentItem()->text(0), QStringLiteral("Square/Rectangle - Copy (20'x25')"));
    // The answer to the delete question is queued before the button asks it.
    messages->pushAnswer(orv::mrYes);
    screen->BitBtn1Click();
    EXPECT_DOUBLE_EQ(area("RoofingSquares"), 15);
    EXPECT_DOUBLE_EQ(area("WallSQFT"), 600);
    EXPECT_EQ(screen->RList->topLevelItem(0)->childCount(), 1);
    // A number that stands for no section kind must end in a message.
    screen->BBSquareClick(99);
    EXPECT_EQ(messages->texts().last(), QStringLiteral("RoofUnknown Button Clicked"));
}

TEST_F(RoofingScreenTest, RoofTypeSetsTheWasteAndRoundTripsThroughTheClaimSettings)
{
    addArea(31, "Roof", 1, 0, {{"IsRoof", true}, {"RoofingSquares", 24.96}});
    open(31);
    screen->CB_RoofType->setCurrentIndex(4);
    screen->CB_RoofTypeChange();
    // Type 4 brings a waste of 20 percent. 24.96 x 1.2 is 29.952, yet the label reads 30.00, so
    // the total is rounded more coarsely than its two decimals suggest.
    EXPECT_DOUBLE_EQ(area("RoofingWaste"), 20);
    EXPECT_EQ(screen->TotalSquares->text(), QStringLiteral("30.00"));
    // "User defined" leaves the waste.
    screen->CB_RoofType->setCurrentIndex(0);
    screen->CB_RoofTypeChange();
    EXPECT_DOUBLE_EQ(area("RoofingWaste"), 20);
    // The box must hold 4 again, as its index is what the button is expected to store.
    screen->CB_RoofType->setCurrentIndex(4);
    screen->BBDone->click();
    areas->post();
    // The roof type is kept in the claim's settings, under a name built from 1 and the area's id.
    // That is why the reopened screen can select it again.
    EXPECT_EQ(IniDataReadInteger(claimDir, "RoofType", RoofTypeItem(1, 31), 0), 4);
    screen.reset();
    open(31);
    EXPECT_EQ(screen->CB_RoofType->currentIndex(), 4);
}

TEST_F(RoofingScreenTest, ElevationModeShowsWallFigures)
{
    addArea(32, "North", 1, 0, {{"IsRoof", true}, {"IsElevation", true}});
    open(32);
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Elevation Dimensional Calculator"));
    EXPECT_EQ(screen->RecapPanel->title(), QStringLiteral("ELEVATION RECAP"));
    EXPECT_FALSE(screen->findChild<QPushButton *>("BB6")->isVisible()); // Cone
    EXPECT_TRUE(screen->findChild<QPushButton *>("BB10")->isVisible()); // Door
    EXPECT_FALSE(screen->CB_RoofType->isVisible());
    screen->BBSquareClick(1);
    set({{"M1", 20}, {"M2", 10}});
    screen->BBSquareClick(10);
    set({{"M1", 3}, {"M2", 6.67}});
    // The wall of 20 x 10 = 200 less the door of 3 x 6.67 = 20.01.
    EXPECT_DOUBLE_EQ(area("WallSQFT"), 179.99);
    EXPECT_EQ(screen->AreaTotal->text(), QStringLiteral("179.99"));
}

TEST_F(RoofingScreenTest, ReadOnlyWritesNothing)
{
    addArea(33, "Roof", 1, 0, {{"IsRoof", true}});
    open(33, true);
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Roof Dimensions"));
    EXPECT_EQ(screen->BBDone->text(), QStringLiteral("Close"));
    EXPECT_TRUE(screen->ReadOnlyNote->isVisible());
    EXPECT_FALSE(screen->BitBtn1->isVisible());
    screen->BBDone->click();
    // The default is -1 because 0 is a real choice in the list, so a stored type of any kind would
    // show.
    EXPECT_EQ(IniDataReadInteger(claimDir, "RoofType", RoofTypeItem(1, 33), -1), -1);
    EXPECT_EQ(areas->state(), orv::db::DataSetState::Browse);
}

TEST_F(RoofingScreenTest, ReopeningListsTheSectionsButNotKindEight)
{
    addArea(34, "Roof", 1, 0, {{"IsRoof", true}});
    addSection(34, 1, {{"SectionType", 3}, {"Description", "Trapezoid"}, {"M1", 10.0}, {"M2", 20.0}, {"M3", 5.0}});
    addSection(34, 2, {{"SectionType", 8}, {"Description", "Hidden"}});
    // Belongs to area 35, so it must not be listed under 34.
    addSection(35, 3, {{"SectionType", 1}, {"Description", "Other area"}});
    open(34);
    QTreeWidgetItem *root = screen->RootItem();
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Trapezoid (10'x20'x5')"));
    // The root stands for no section, and -1 tells it from the stored ones. A section's item
    // carries the number and kind of its record.
    EXPECT_EQ(TRoofingScreen::ExtraOf(root).RecordID, -1);
    EXPECT_EQ(TRoofingScreen::ExtraOf(root->child(0)).RecordID, 1);
    EXPECT_EQ(TRoofingScreen::ExtraOf(root->child(0)).Kind, 3);
}

} // namespace
