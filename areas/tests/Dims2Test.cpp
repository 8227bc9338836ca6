// The component entry with the floor plan: which entry the area tree gets, "Draw Area",
// the option groups, the item texts, the names that tick the flood boxes or bring the
// garage advisory, the plan with the selected component in red, and the photo links.
#include "areas/Dims2.h"
#include "areas/tests/AreaFixture.h"
#include "areas/tests/DimsDriver.h"

#include "appcore/tests/TestEdition.h"
#include "controls/XXAbsCtl.h"
#include "controls/XXDBLinM.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/testsupport/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace orv::test;


// Drives the entry screen against area 20. The screen takes no area argument: it works on whatever
// record AreaTable stands on, so open() has to find the row and put it in edit state before
// creating it.
class Dims2Test : public AreaFixture {
protected:
    std::unique_ptr<TAreaDimsScreen2> screen;
    std::vector<int> advisories;

    void SetUp() override
    {
        AreaFixture::SetUp();
        orv::test::writeFile(root.file("rooms.txt"), "Kitchen\nBasement\nFloor Level Below B.F.E.");
        // The notice is a global hook, replaced here by a recorder that captures `this`. TearDown
        // must clear it, or a later test would call into a destroyed fixture.
        AreaAdvisoryNotice() = [this](QWidget *, int id) { advisories.push_back(id); };
    }
    void TearDown() override
    {
        AreaAdvisoryNotice() = nullptr;
        // The screen works on the tables of the base fixture, so it has to be gone before those
        // are released.
        screen.reset();
        AreaFixture::TearDown();
    }
    void open(const char *name = "Kitchen", RowValues more = {})
    {
        addArea(20, name, 1, 0, more);
        ASSERT_TRUE(areas->findKey({20}));
        areas->edit();
        screen = std::make_unique<TAreaDimsScreen2>();
        screen->show();
    }
    void set(DimsFields fields) { setMeasures(*screen, fields); }
    void add(int type) { addComponent(*screen, type); }
    void choose(const char *group, int index)
    {
        // The buttons are found by object name, group plus index, such as "RGQuadrant3". Clicking
        // one, instead of setting the index, runs the same handlers as a user's choice.
        auto *b = screen->findChild<QRadioButton *>(QLatin1String(group) + QString::number(index));
        ASSERT_TRUE(b) << group;
        b->click();
    }
    QImage plan() { return screen->AreaCanvas->grab().toImage(); }
    // Counts exact matches only, so pixels blended at the edge of a line are left out. The tests
    // therefore ask for zero or more than zero, not for a fixed number.
    static int countColour(const QImage &image, QColor colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    }
    // A 12 by 10 room with a door 3 wide at 2 on the top wall; the door stays selected.
    void roomWithDoor(double quantity)
    {
        set({{"M1", 10}, {"M2", 12}, {"M3", 8}});
        // Adding the door also selects it, so the same field names now mean the door: M1 is its
        // quantity and M2 its width, where M1 and M2 before were the sides of the room.
        add(stDoor);
        set({{"M1", quantity}, {"M2", 3}, {"Offset", 2}});
    }
};

// Checks that the factory picks the class by edition. The inner block destroys the first entry
// before the edition changes, so two screens never share the area record.
TEST_F(Dims2Test, TheAdjusterEditionGetsTheFloorPlanEntry)
{
    addArea(20, "Kitchen", 1, 0);
    ASSERT_TRUE(areas->findKey({20}));
    areas->edit();
    {
        const auto entry = NewAreaDimsScreen();
        EXPECT_TRUE(dynamic_cast<TAreaDimsScreen2 *>(entry.get()));
        EXPECT_EQ(entry->objectName(), QStringLiteral("AreaDimsScreen2"));
        EXPECT_EQ(entry->findChild<QPushButton *>("BBWing")->text(), QStringLiteral(" Wing/Column"));
    }
    const ScopedTestEdition contractor(Edition::Contractor);
    const auto entry = NewAreaDimsScreen();
    EXPECT_FALSE(dynamic_cast<TAreaDimsScreen2 *>(entry.get()));
}

TEST_F(Dims2Test, DrawAreaIsRefusedForQuantitiesAboveOne)
{
    orv::ScopedMessageRecorder messages;
    open();
    roomWithDoor(2);
    screen->DBCBDraw->click();
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(messages->shown()[0].text.startsWith(QLatin1String("We do not draw areas with either windows or doors")));
    EXPECT_FALSE(screen->DBCBDraw->isChecked());
    EXPECT_FALSE(areas->fieldByName("DrawMe")->asBoolean());
    // After a refusal the quantity stays open for editing, since lowering it is the way to get the
    // area drawn.
    EXPECT_TRUE(screen->findChild<QWidget *>("Door_M1")->isEnabled());

    set({{"M1", 1}});
    screen->DBCBDraw->click();
    // The count is still 1 from the refused click, which shows that the second click raised no
    // message.
    EXPECT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(screen->DBCBDraw->isChecked());
    EXPECT_TRUE(areas->fieldByName("DrawMe")->asBoolean());
    // A drawn area keeps its windows and doors at one.
    EXPECT_FALSE(screen->findChild<QWidget *>("Door_M1")->isEnabled());
    EXPECT_GT(countColour(plan(), QColor(0, 0, 0)), 0);
}

TEST_F(Dims2Test, SelectedComponentIsDrawnInRed)
{
    open();
    roomWithDoor(1);
    const QImage blank = plan();
    EXPECT_EQ(countColour(blank, QColor(0, 0, 0)), 0); // not ticked: the box is blank
    screen->DBCBDraw->click();
    // The plan finds the component to highlight by its Sequence, so this number has to follow the
    // selected item.
    EXPECT_EQ(screen->SelectedComponentSequence, screen->SelectedItem()->Data()->Sequence);
    EXPECT_GT(countColour(plan(), QColor(255, 0, 0)), 0);
    // Item 1 is the main area, which is not painted red when selected. The door loses its
    // highlight and returns to yellow.
    screen->Select(1);
    EXPECT_EQ(countColour(plan(), QColor(255, 0, 0)), 0);
    EXPECT_GT(countColour(plan(), QColor(255, 255, 0)), 0); // the door in its own colour
}

TEST_F(Dims2Test, MovingAComponentRedrawsThePlan)
{
    open();
    roomWithDoor(1);
    screen->DBCBDraw->click();
    const QImage before = plan();
    choose("RGQuadrant", 3); // to the bottom wall
    // The choice is checked in the screen's own table here and through a second one below. The
    // second check would fail if the change were only held in an edit buffer.
    EXPECT_EQ(screen->RoofTable->fieldByName("Quadrant")->asInteger(), 3);
    const QImage after = plan();
    EXPECT_NE(before, after);
    // What is stored is what the plan reads.
    auto roofs = openClaimTable("Roofs.db");
    ASSERT_TRUE(roofs->findKey({screen->SelectedComponentSequence}));
    EXPECT_EQ(roofs->fieldByName("Quadrant")->asInteger(), 3);
}

// A component only enables the groups that apply to it, and in a closet the door type decides
// further: type 0 has a hinge and a swing, type 1 has neither.
TEST_F(Dims2Test, OptionGroupsFollowTheComponent)
{
    open();
    set({{"M1", 10}, {"M2", 12}, {"M3", 8}});
    // The main area has no wall.
    EXPECT_FALSE(screen->RGQuadrant->isEnabled());
    // An index of -1 means no button is chosen, so a wall left over from another component can't
    // seem to belong to the main area.
    EXPECT_EQ(screen->RGQuadrant->ItemIndex(), -1);
    EXPECT_FALSE(screen->EOffset->isEnabled());

    add(stCloset);
    EXPECT_TRUE(screen->RGQuadrant->isEnabled());
    EXPECT_TRUE(screen->EOffset->isEnabled());
    EXPECT_TRUE(screen->RGDoor->isEnabled());
    EXPECT_EQ(screen->RGDoor->ItemIndex(), 2); // a new closet is bi-fold
    EXPECT_FALSE(screen->RGHinge->isEnabled());
    choose("RGDoor", 0);
    EXPECT_TRUE(screen->RGHinge->isEnabled());
    EXPECT_TRUE(screen->RGSwing->isEnabled());
    choose("RGDoor", 1);
    EXPECT_FALSE(screen->RGHinge->isEnabled());
    EXPECT_FALSE(screen->RGSwing->isEnabled());
    EXPECT_EQ(screen->RoofTable->fieldByName("DoorType")->asInteger(), 1);

    // A new component goes beneath the selected one, so the main area is selected again before
    // each addition to keep door and custom item from landing under the previous component.
    screen->Select(1);
    add(stDoor);
    EXPECT_FALSE(screen->RGDoor->isEnabled());
    EXPECT_TRUE(screen->RGHinge->isEnabled());
    choose("RGHinge", 1);
    choose("RGSwing", 1);
    EXPECT_EQ(screen->RoofTable->fieldByName("Hinged")->asInteger(), 1);
    EXPECT_EQ(screen->RoofTable->fieldByName("Swings")->asInteger(), 1);

    screen->Select(1);
    add(stCustom);
    EXPECT_FALSE(screen->RGQuadrant->isEnabled());
    EXPECT_FALSE(screen->EOffset->isEnabled());

    // Back on the closet: its stored choices come back.
    screen->Select(2);
    // Item 2 is the closet, the first one added. It has to show its stored type 1 and not the
    // bi-fold default of 2, and the hinge group has to follow that stored type.
    EXPECT_EQ(screen->RGDoor->ItemIndex(), 1);
    EXPECT_FALSE(screen->RGHinge->isEnabled());
}

// The window is added while the offset is selected, so it nests: main area at position 1, offset
// at 2, window at 3 on level 3. ParentID holds the parent's position, 2, and not its Sequence.
TEST_F(Dims2Test, NewRowsGetTheirPlaceInTheOutlineAtOnce)
{
    open();
    add(stOffset);
    add(stWindow);
    auto roofs = openClaimTable("Roofs.db");
    ASSERT_TRUE(roofs->findKey({screen->SelectedComponentSequence}));
    EXPECT_EQ(roofs->fieldByName("Level")->asInteger(), 3);
    EXPECT_EQ(roofs->fieldByName("ParentID")->asInteger(), 2);
    EXPECT_EQ(roofs->fieldByName("OrderID")->asInteger(), 3);
    EXPECT_EQ(roofs->fieldByName("DoorType")->asInteger(), 0);
}

// Captions are built from the stored measures. The door's height of 6'8" was not entered by the
// test; it is a default that first shows once the width has been edited.
TEST_F(Dims2Test, ItemTextsShowTheMeasures)
{
    open();
    set({{"M1", 12}, {"M2", 10}, {"M3", 8}});
    EXPECT_EQ(screen->ItemAt(1)->text(0), QStringLiteral("Kitchen (12'x10'x8')"));
    add(stDoor);
    EXPECT_EQ(screen->ItemAt(2)->text(0), QStringLiteral("Door")); // bare until edited
    set({{"M2", 3}});
    EXPECT_EQ(screen->ItemAt(2)->text(0), QStringLiteral("Door (3'x6'8\")"));
    // Loaded again, every item reads so.
    screen->BBExitClick();
    areas->post();
    screen.reset();
    ASSERT_TRUE(areas->findKey({20}));
    areas->edit();
    screen = std::make_unique<TAreaDimsScreen2>();
    screen->show();
    EXPECT_EQ(screen->ItemAt(1)->text(0), QStringLiteral("Kitchen (12'x10'x8')"));
    EXPECT_EQ(screen->ItemAt(2)->text(0), QStringLiteral("Door (3'x6'8\")"));
}

// Each type picks its own measures. A window skips M1 and shows M2 to M4, and a main area stops
// after M3. A closet lists M1 to M3 and then M4 by M5 as its opening. Fractions become whole
// inches: 2.5 gives 2'6", and 6.6666 gives 0.6666 * 12 = 7.9992, rounded to 6'8". Zero is still
// printed, and an unknown type leaves just the name and a space.
TEST(ComponentCaptionTest, ByType)
{
    struct Case {
        int type;
        std::array<double, 5> m;
        const char *text;
    } cases[] = {
        {stMainArea, {12, 10, 8, 8, 0}, "Kitchen (12'x10'x8')"},
        {stCloset, {3, 4, 8, 2.5, 6.6666}, "Kitchen (3'x4'x8') Opening (2'6\"x6'8\")"},
        {stWindow, {1, 3, 4, 2.5, 0}, "Kitchen (3'x4'x2'6\")"},
        {stOpening, {6, 7, 0, 0, 0}, "Kitchen (6'x7')"},
        {stWing, {2, 8, 1, 0, 0}, "Kitchen (2'x8'x1'x0')"},
        {stCustom, {1, 2, 3, 4, 5}, "Kitchen (1'x2'x3'x4'x5')"},
        {99, {1, 2, 3, 4, 5}, "Kitchen "},
    };
    for (const Case &c : cases) {
        TDimData d;
        d.SectionType = c.type;
        d.M1 = c.m[0];
        d.M2 = c.m[1];
        d.M3 = c.m[2];
        d.M4 = c.m[3];
        d.M5 = c.m[4];
        EXPECT_EQ(ComponentCaption(QStringLiteral("Kitchen"), d), QLatin1String(c.text)) << c.type;
    }
}

TEST_F(Dims2Test, RoomNamesTickTheFloodBoxes)
{
    open();
    screen->LUName->setEditText(QStringLiteral("Basement"));
    EXPECT_EQ(screen->CBBasement->checkState(), Qt::Checked);
    EXPECT_TRUE(areas->fieldByName("IsBasement")->asBoolean());
    // A name can tick a box but not clear one: changing to "Den" leaves the basement box as it
    // was, so a tick the user wants to keep is not lost by renaming.
    screen->LUName->setEditText(QStringLiteral("Den"));
    EXPECT_EQ(screen->CBBasement->checkState(), Qt::Checked);
    EXPECT_NE(screen->CBElevated->checkState(), Qt::Checked);
    screen->LUName->setEditText(QStringLiteral("Floor Level Below B.F.E."));
    EXPECT_EQ(screen->CBElevated->checkState(), Qt::Checked);
    EXPECT_TRUE(areas->fieldByName("IsElevated")->asBoolean());
    // The caption follows the name at once. No sides were entered, so they read 0, while the
    // height shows its default of 8.
    EXPECT_EQ(screen->ItemAt(1)->text(0), QStringLiteral("Floor Level Below B.F.E. (0'x0'x8')"));
}

TEST_F(Dims2Test, GarageNamesBringTheAdvisoryOnceInBuildingEstimates)
{
    open();
    screen->LUName->lineEdit()->clear();
    // Typed key by key, because each key changes the name. The match ignores case, and the keys
    // after "gArage" still give a garage name, yet only one advisory may appear.
    QTest::keyClicks(screen->LUName->lineEdit(), QStringLiteral("gArage 2"));
    EXPECT_EQ(advisories, std::vector<int>{9});
    // Passing through a name that is no garage arms the advisory again, so the next match adds a
    // second entry.
    screen->LUName->setEditText(QStringLiteral("Shed"));
    screen->LUName->setEditText(QStringLiteral("GARAGE"));
    EXPECT_EQ(advisories, (std::vector<int>{9, 9}));
    screen.reset();
    // Drops the edit left open by the first screen. The area row itself was posted by addArea, so
    // it can still be found below.
    areas->cancel();

    advisories.clear();
    estimate->edit();
    // Both type fields are moved away from the fixture's building type. EstimateTable points at
    // this same table object, so the new screen sees the change.
    estimate->fieldByName("EstimateType")->setAsInteger(9);
    estimate->fieldByName("OrigEstType")->setAsInteger(9);
    estimate->post();
    ASSERT_TRUE(areas->findKey({20}));
    areas->edit();
    screen = std::make_unique<TAreaDimsScreen2>();
    screen->show();
    screen->LUName->setEditText(QStringLiteral("Garage"));
    EXPECT_TRUE(advisories.empty());
}

TEST_F(Dims2Test, PhotoLinks)
{
    auto images = openClaimTable("Image.db");
    // This row with id 0 must not add a photo to choose: the list has three entries, with "Front"
    // at 1 and "Kitchen sink" at 2.
    addRow(*images, {{"UniqueTransaction", 0}, {"Description", "not a photo"}});
    addRow(*images, {{"UniqueTransaction", 5}, {"Description", "Front"}});
    addRow(*images, {{"UniqueTransaction", 6}, {"Description", "Kitchen sink"}});
    open();
    ASSERT_EQ(screen->DBLCBPic1->count(), 3);
    EXPECT_EQ(screen->DBLCBPic1->itemText(2), QStringLiteral("Kitchen sink"));
    EXPECT_TRUE(screen->DBLCBPic2->isEnabled());
    screen->DBLCBPic1->setCurrentIndex(1);
    // Qt emits activated only for a user's choice and not from setCurrentIndex, so the signal is
    // sent by hand to make the screen store the link.
    emit screen->DBLCBPic1->activated(1);
    screen->DBLCBPic2->setCurrentIndex(2);
    emit screen->DBLCBPic2->activated(2);
    EXPECT_EQ(areas->fieldByName("pic1")->asInteger(), 5);
    EXPECT_EQ(areas->fieldByName("pic2")->asInteger(), 6);
    // Clearing stores 0 and goes back to entry 0, which stands for no photo. The links hold the
    // image's UniqueTransaction, not its place in the list.
    screen->SBClear2->click();
    EXPECT_EQ(areas->fieldByName("pic2")->asInteger(), 0);
    EXPECT_EQ(screen->DBLCBPic2->currentIndex(), 0);
}

// Image.db exists but has no rows here, so there is nothing to link and both lists have to be
// disabled.
TEST_F(Dims2Test, NoPhotosDisableTheLinks)
{
    open();
    EXPECT_FALSE(screen->DBLCBPic1->isEnabled());
    EXPECT_FALSE(screen->DBLCBPic2->isEnabled());
}

} // namespace
