// The area component entry: the measures of the worked examples, the component rules,
// the stored tree, the view-only mode and the room list.
#include "areas/Dims.h"
#include "areas/tests/AreaFixture.h"
#include "areas/tests/DimsDriver.h"

#include "appcore/tests/TestEdition.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/testsupport/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace orv::test;

using Fields = DimsFields;

// Each test opens the screen on an area record, drives it through set() and add(), and reads the
// results back from the screen or from the record. The screen is held by pointer so that a test
// can close it and open another on the same tables.
class DimsTest : public AreaFixture {
protected:
    // open() hands these out one by one, so the cases of one test each get an area of their own.
    int nextArea = 20;
    std::unique_ptr<TAreaDimsScreen> screen;

    void SetUp() override
    {
        // The room list must be on disk before open() makes the screen that reads it.
        AreaFixture::SetUp();
        orv::test::writeFile(root.file("rooms.txt"), "Kitchen\nBasement\nFloor Level Below B.F.E.");
    }
    void TearDown() override
    {
        // The screen works on the fixture's area record, so it is closed before the fixture goes.
        screen.reset();
        AreaFixture::TearDown();
    }
    // A new area in edit with the screen shown on it.
    void open(bool readOnly = false, int id = 0)
    {
        // No id means a fresh area named Kitchen; a given id has to be in the table already.
        if (!id) {
            id = nextArea++;
            addArea(id, "Kitchen", id, 0);
        }
        ASSERT_TRUE(areas->findKey({id}));
        // The screen puts its results in this record and the tests read them before they post, so
        // edit mode comes first. For a view-only screen the record stays in browse state.
        if (!readOnly)
            areas->edit();
        screen = std::make_unique<TAreaDimsScreen>();
        screen->ReadOnlyView = readOnly;
        screen->show();
    }
    void set(DimsFields fields) { setMeasures(*screen, fields); }
    void add(int type) { addComponent(*screen, type); }
    // The order matches Case::expected: lower and upper perimeter, floor, wall, ceiling.
    std::array<double, 5> stored()
    {
        std::array<double, 5> out{};
        const char *names[] = {"LowerPerimeter", "UpperPerimeter", "FloorSQFT", "WallSQFT", "CeilingSQFT"};
        for (size_t i = 0; i < 5; ++i)
            out[i] = areas->fieldByName(QLatin1String(names[i]))->asFloat();
        return out;
    }
    // Flattens the tree to one "level:text" entry per item, in item order from 1. The level is one
    // more than the number of parents, so a window under an offset of the main area reads
    // 3:Window.
    QStringList treeShape() const
    {
        QStringList out;
        for (int n = 1; n <= screen->ItemCount(); ++n) {
            const TDimItem *item = screen->ItemAt(n);
            int level = 1;
            for (auto *p = item->parent(); p; p = p->parent())
                ++level;
            out << QString::number(level) + QLatin1Char(':') + item->text(0);
        }
        return out;
    }
};

TEST_F(DimsTest, WorkedExamples)
{
    // An offset height of 8.00005 counts as the room's 8, so the upper perimeter stays at 48 and
    // does not jump to 54.
    struct Case {
        const char *what;
        Fields main;
        // 0 adds no component and leaves the main area alone.
        int type;
        Fields component;
        // The offset 10 high costs the room its 6 x 8 opening, then adds three sides of 10 x 10
        // and the strip above the opening: 352 - 48 + 100 + 12 = 416. The closet adds 14 x 8 of
        // inner wall and loses its 2.5 x 6.6666 door on both faces: 352 + 112 - 33.3 = 430.7. A
        // wing with M4 above zero counts four sides, 8 x 8 = 64; with M4 at zero it adds 4 x 8 =
        // 32.
        std::array<double, 5> expected; // LP, UP, Floor, Wall, Ceiling
    } cases[] = {
        {"plain room", {}, 0, {}, {44, 44, 120, 352, 120}},
        {"vaulted, peak at 6", {{"IsVaulted", 1}, {"M4", 12}, {"M5", 6}}, 0, {}, {44, 48.8, 120, 400, 144.2}},
        {"shed ceiling", {{"IsVaulted", 1}, {"M4", 12}, {"M5", 0}}, 0, {}, {44, 45.3, 120, 440, 126.5}},
        {"offset at room height", {}, stOffset, {{"M1", 2}, {"M2", 6}, {"M3", 8}}, {48, 48, 132, 384, 132}},
        {"taller offset", {}, stOffset, {{"M1", 2}, {"M2", 6}, {"M3", 10}}, {48, 54, 132, 416, 132}},
        {"lower offset", {}, stOffset, {{"M1", 2}, {"M2", 6}, {"M3", 7}}, {48, 54, 132, 380, 132}},
        {"offset within tolerance", {}, stOffset, {{"M1", 2}, {"M2", 6}, {"M3", 8.00005}}, {48, 48, 132, 384, 132}},
        {"two doors", {}, stDoor, {{"M1", 2}, {"M2", 3}, {"M3", 6.6666}}, {38, 44, 120, 312, 120}},
        {"window on the floor", {}, stWindow, {{"M1", 1}, {"M2", 3}, {"M3", 4}, {"M4", 0}}, {41, 44, 120, 340, 120}},
        {"window with a sill", {}, stWindow, {{"M1", 1}, {"M2", 3}, {"M3", 4}, {"M4", 2.5}}, {44, 44, 120, 340, 120}},
        {"free-standing column", {}, stWing, {{"M1", 2}, {"M2", 8}, {"M3", 2}, {"M4", 3}}, {52, 44, 116, 416, 120}},
        {"wing wall", {}, stWing, {{"M1", 2}, {"M2", 8}, {"M3", 2}, {"M4", 0}}, {48, 44, 116, 384, 120}},
        {"custom floor", {}, stCustom, {{"M1", -20}}, {44, 44, 100, 352, 120}},
        {"custom zeros", {}, stCustom, {}, {44, 44, 120, 352, 120}},
        {"closet", {}, stCloset, {{"M1", 3}, {"M2", 4}, {"M3", 8}, {"M4", 2.5}, {"M5", 6.6666}}, {53, 44, 132, 430.7, 132}},
    };
    for (const Case &c : cases) {
        open();
        set({{"M1", 12}, {"M2", 10}, {"M3", 8}});
        for (const auto &[name, value] : c.main) {
            // IsVaulted goes through the check box, while the other names are fields of the row.
            // setChecked() does not count as a click, so the handler is called by hand.
            if (QLatin1String(name) == QLatin1String("IsVaulted")) {
                screen->EVault->setChecked(true);
                screen->EVaultClick();
            }
        }
        Fields rest = c.main;
        for (const auto &[name, value] : rest)
            if (QLatin1String(name) != QLatin1String("IsVaulted"))
                screen->RoofTable->fieldByName(QLatin1String(name))->setAsFloat(value);
        // One exit after the last field lets the screen work out the figures from the whole set.
        screen->MagicMeasureDBEdit1Exit();
        if (c.type) {
            add(c.type);
            set(c.component);
        }
        screen->BBExitClick();
        const std::array<double, 5> got = stored();
        // The measures are kept rounded: two doors of 3 x 6.6666 take 39.9996 from the walls, yet
        // 312 is expected almost to the last digit.
        for (size_t m = 0; m < 5; ++m)
            EXPECT_NEAR(got[m], c.expected[m], 1e-9) << c.what << " measure " << m;
        EXPECT_DOUBLE_EQ(areas->fieldByName("Length")->asFloat(), 12);
        // Only the vaulted cases give main fields, so a list that is not empty stands for the
        // flag.
        EXPECT_EQ(areas->fieldByName("IsVaulted")->asBoolean(), c.main.size() > 0);
        areas->post();
        screen.reset();
    }
}

// The recap labels use the order of stored(): 0 is the lower perimeter, 3 the walls. Two doors 3
// wide take 6.00 off the 44.00, and their 39.9996 of opening shows as -40.00.
TEST_F(DimsTest, RecapShowsTheTotalsAndTheRemovedMeasuresNegative)
{
    open();
    set({{"M1", 12}, {"M2", 10}, {"M3", 8}});
    EXPECT_EQ(screen->RecapTotals[0]->text(), QStringLiteral("44.00"));
    // The main area is selected, so there is no component to show.
    EXPECT_FALSE(screen->RecapComponentName->isVisible());
    add(stDoor);
    set({{"M1", 2}, {"M2", 3}, {"M3", 6.6666}});
    EXPECT_TRUE(screen->RecapComponentName->isVisible());
    EXPECT_EQ(screen->RecapComponent[0]->text(), QStringLiteral("-6.00"));
    EXPECT_EQ(screen->RecapComponent[3]->text(), QStringLiteral("-40.00"));
    EXPECT_EQ(screen->RecapTotals[0]->text(), QStringLiteral("38.00"));
}

TEST_F(DimsTest, NewAreaGetsItsMainRowAndTheTreeRoundTrips)
{
    open();
    EXPECT_EQ(screen->ItemCount(), 1);
    // A new room starts 8 high before any measure is entered, with M4, the height of the peak, at
    // the same 8.
    EXPECT_DOUBLE_EQ(screen->RoofTable->fieldByName("M3")->asFloat(), 8);
    EXPECT_DOUBLE_EQ(screen->RoofTable->fieldByName("M4")->asFloat(), 8);
    EXPECT_EQ(screen->RoofTable->fieldByName("Description")->asString(), QStringLiteral("Kitchen"));
    set({{"M1", 12}, {"M2", 10}, {"M3", 8}});
    add(stOffset);
    set({{"M1", 2}, {"M2", 6}, {"M3", 8}});
    add(stWindow); // under the offset
    add(stDoor);   // beside the window, under the offset
    // Back on the main area, so that the closet lands on level 2. The custom item added after it
    // goes beside the closet and not under it.
    screen->Select(1);
    add(stCloset);
    add(stCustom);
    const QStringList shape = treeShape();
    EXPECT_EQ(shape, QStringList({"1:Kitchen", "2:Offset", "3:Window", "3:Door", "2:Closet", "2:User Adjustment"}));
    const int area = areas->fieldByName("UniqueTransaction")->asInteger();
    screen->BBExitClick();
    areas->post();
    screen.reset();
    // With the id given, open() uses the posted area, so the tree has to come back from the stored
    // rows.
    open(false, area);
    EXPECT_EQ(treeShape(), shape);
}

TEST_F(DimsTest, TheRoomNameTypedIsTheAreaName)
{
    addArea(nextArea, "Untitled Area", nextArea, 0);
    // addArea() took the number without moving it on, so both calls mean the same area.
    open(false, nextArea++);
    EXPECT_EQ(screen->LUName->currentText(), QStringLiteral("Untitled Area"));
    set({{"M1", 14}, {"M2", 12}, {"M3", 8}});
    screen->LUName->setFocus();
    screen->LUName->lineEdit()->selectAll();
    // Key strokes over the selected text replace the old name and emit textEdited, which setting
    // the text from code would not.
    QTest::keyClicks(screen->LUName->lineEdit(), QStringLiteral("Living Room"));
    // The tree follows the typing, before the screen is closed.
    EXPECT_EQ(screen->ItemAt(1)->text(0), QStringLiteral("Living Room"));
    screen->BBExitClick();
    EXPECT_EQ(areas->fieldByName("Description")->asString(), QStringLiteral("Living Room"));
    EXPECT_EQ(screen->RoofTable->fieldByName("Description")->asString(), QStringLiteral("Living Room"));
    areas->post();
    const int area = areas->fieldByName("UniqueTransaction")->asInteger();
    screen.reset();
    // Opened again, the screen shows the name kept.
    open(false, area);
    EXPECT_EQ(screen->LUName->currentText(), QStringLiteral("Living Room"));
}

// The walls are 352, then 384 with the offset, and 372 once the 3 x 4 window is cut out; deleting
// the window brings back 384.
TEST_F(DimsTest, DeletionRules)
{
    orv::ScopedMessageRecorder messages;
    open();
    set({{"M1", 12}, {"M2", 10}, {"M3", 8}});
    // The main area is the selected item here.
    screen->BitBtn1Click();
    add(stOffset);
    set({{"M1", 2}, {"M2", 6}, {"M3", 8}});
    add(stWindow);
    set({{"M1", 1}, {"M2", 3}, {"M3", 4}});
    EXPECT_EQ(screen->RecapTotals[3]->text(), QStringLiteral("372.00"));
    // The offset still holds the window, so it is refused without a question.
    screen->Select(2);
    screen->BitBtn1Click();
    // The window: No keeps it, Yes deletes it and the totals follow.
    screen->Select(3);
    // Answers are queued ahead of the call that asks. Both questions are recorded, which with the
    // two refusals makes the four texts expected below.
    messages->pushAnswer(orv::mrNo);
    screen->BitBtn1Click();
    EXPECT_EQ(screen->ItemCount(), 3);
    messages->pushAnswer(orv::mrYes);
    screen->BitBtn1Click();
    EXPECT_EQ(screen->ItemCount(), 2);
    EXPECT_EQ(screen->RecapTotals[3]->text(), QStringLiteral("384.00"));
    const QStringList texts = messages->texts();
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts[0], QStringLiteral("Cannot Delete Main Area"));
    EXPECT_EQ(texts[1], QStringLiteral("Please Delete Pieces First"));
    EXPECT_EQ(texts[2], QStringLiteral("Delete [Window] ? "));
}

TEST_F(DimsTest, PeakBeyondTheLengthIsRefused)
{
    orv::ScopedMessageRecorder messages;
    open();
    set({{"M1", 12}, {"M2", 10}, {"M3", 8}});
    // One past the length of 12; the worked examples show that 0 and 6 are accepted.
    screen->RoofTable->fieldByName("M5")->setAsFloat(13);
    screen->EVlocationExit();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Peak Location beyond Length measurement")});
}

TEST_F(DimsTest, ViewOnlyWritesNothing)
{
    addArea(30, "Den", 1, 0);
    open(true, 30);
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Area Dimensions"));
    EXPECT_EQ(screen->BBExit->text(), QStringLiteral("Close"));
    EXPECT_TRUE(screen->ReadOnlyNote->isVisible());
    EXPECT_FALSE(screen->BBOffset->isVisible());
    EXPECT_FALSE(screen->EntryPanel->isEnabled());
    // The same button closes the view, but here it must not store totals: the walls stay 0 and the
    // table stays in browse state.
    screen->BBExitClick();
    screen.reset();
    ASSERT_TRUE(areas->findKey({30}));
    EXPECT_EQ(areas->fieldByName("WallSQFT")->asFloat(), 0);
    EXPECT_EQ(areas->state(), orv::db::DataSetState::Browse);
    // The main-area row is made even so.
    EXPECT_EQ(count("Roofs.db", "Area = 30"), 1);
}

TEST_F(DimsTest, TheContractorEditionCarriesTheAreasNameWithoutShowingTheRoomName)
{
    // isVisibleTo() asks whether a widget would show when the screen does, so it finds a row that
    // was hidden on its own.
    const auto roomNameRow = [this] {
        QStringList shown;
        for (const QLabel *l : screen->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("Room Name") && l->isVisibleTo(screen.get()))
                shown << l->text();
        if (screen->LUName->isVisibleTo(screen.get()))
            shown << screen->LUName->objectName();
        return shown;
    };
    for (const Edition edition : {Edition::Adjuster, Edition::Contractor}) {
        const bool contractor = edition == Edition::Contractor;
        SCOPED_TRACE(contractor);
        // The edition has to be set before open() builds the screen, and it lasts until the end of
        // the round.
        ScopedTestEdition scoped(edition);
        const int id = nextArea++;
        addArea(id, "Garage Bay", id, 0);
        open(false, id);
        screen->Select(1);
        // The combo box is out of sight in this edition but must still hold the area's name.
        if (contractor) {
            EXPECT_EQ(screen->LUName->currentText(), QStringLiteral("Garage Bay"));
        }
        EXPECT_EQ(roomNameRow(), contractor ? QStringList() : QStringList({"Room Name", "LUName"}));
        EXPECT_EQ(screen->RoofTable->fieldByName("Description")->asString(), QStringLiteral("Garage Bay"));
        screen.reset();
        // Drops the edit so that the next round starts from a table at rest.
        areas->cancel();
    }
}

TEST_F(DimsTest, RoomListHasEveryLineAndAMissingFileIsSaid)
{
    open();
    EXPECT_EQ(screen->LUName->count(), 3);
    // This line has spaces and full stops in it and must come through whole.
    EXPECT_EQ(screen->LUName->itemText(2), QStringLiteral("Floor Level Below B.F.E."));
    screen.reset();
    areas->cancel();
    QFile::remove(root.file("rooms.txt"));
    // Recording starts before open(), as the missing file is reported while the screen comes up.
    orv::ScopedMessageRecorder messages;
    open();
    EXPECT_EQ(screen->LUName->count(), 0);
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_TRUE(messages->texts().first().contains(QStringLiteral("rooms.txt")));
}

} // namespace
