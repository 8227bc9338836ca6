// The room and floor-area dialogs and the floor reset, with their modal runs worked by the
// test.

#include "WizardFixture.h"

#include "platform/dataui/DataGrid.h"
#include "valuationwizard/Vrooms.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Drives the room dialog, the floor-area dialog and the floor reset against the claim's SROOMS and
// SFLOOR tables. A ScopedModalRunner stands in for the user: its lambda works the controls or rows
// and returns the result that ends the modal run, so it must exist before the Run call. Areas and
// floor counts go in by reference and are compared after the call, while roomsOf and floorsOf read
// the rows back through tables of their own.
struct Room {
    QString name;
    double width, length;
};

// Collects the rows whose first key field equals the key, in index order, by limiting the range to
// that one value at both ends. Key 0 gives the template rows that a new valuation starts from.
std::vector<Room> roomsOf(const QString &claimDir, int key)
{
    orv::db::Table t(claimDir, "SROOMS.DB");
    t.open();
    t.setRange({key}, {key});
    std::vector<Room> list;
    for (t.first(); !t.eof(); t.next())
        list.push_back({t.fieldByName("RoomName")->asString(), t.fieldByName("Width")->asFloat(),
                        t.fieldByName("Length")->asFloat()});
    return list;
}

// Returns the areas in the order of the table's index, which the expected lists rely on. It also
// runs inside the modal lambdas, where it sees what the open dialog has written so far.
std::vector<double> floorsOf(const QString &claimDir, int key)
{
    orv::db::Table t(claimDir, "SFLOOR.DB");
    t.open();
    t.setRange({key}, {key});
    std::vector<double> list;
    for (t.first(); !t.eof(); t.next())
        list.push_back(t.fieldByName("FloorArea")->asFloat());
    return list;
}

// Sets a room's size through the dialog's table, as the grid's editing does.
void sizeRoom(TVRoomDlg &dialog, const char *name, double width, double length)
{
    // The row is left in edit state, so the caller has to post it or move to another row. A failed
    // ASSERT here leaves only this helper; the calling test goes on.
    orv::db::Table *rooms = dialog.Rooms();
    ASSERT_TRUE(rooms->locate("RoomName", {QLatin1String(name)}));
    rooms->edit();
    rooms->fieldByName("Width")->setAsFloat(width);
    rooms->fieldByName("Length")->setAsFloat(length);
}

} // namespace

class RoomFloorTest : public WizardFixture {};

TEST_F(RoomFloorTest, ANewValuationStartsFromTheDefaultRoomsOnceAndSumsThem)
{
    struct Case {
        double area;
        const char *caption;
        const char *remainder;
    };
    // The rooms come to 12 x 10 + 14 x 15 = 120 + 210 = 330. Against 400 that leaves 70
    // unassigned, against 300 it is 30 too much; the remainder is shown without a sign and the
    // caption tells which way it goes.
    const Case cases[] = {{400, "Unassigned Area", "70"}, {300, "Excess Area", "30"}};
    for (const Case &c : cases) {
        double area = c.area;
        QString caption, remainder, calculated;
        orv::controls::ScopedModalRunner runner([&](QDialog &d) {
            auto &dialog = static_cast<TVRoomDlg &>(d);
            sizeRoom(dialog, "Kitchen", 12, 10);
            sizeRoom(dialog, "Living Room", 14, 15);
            // Only the second room is still in edit here; the first was left by the locate of the
            // second sizeRoom call. Both have to count for the total to reach 330.
            dialog.Rooms()->post();
            dialog.ComputeTotals();
            // The texts are copied out because the dialog is looked at only during its modal run;
            // the checks follow once the run has ended.
            calculated = dialog.CalculatedArea->text();
            caption = dialog.RemainderLabel->text();
            remainder = dialog.RemainderArea->text();
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(RunRoomDialog(nullptr, claimDir, kKey, area), orv::mrOk);
        EXPECT_EQ(calculated, "330");
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(remainder, c.remainder);
        // An accepted dialog hands back the sum of the rooms in place of the area that was passed
        // in, whether that was larger or smaller.
        EXPECT_EQ(area, 330);
    }
    // The defaults were copied once; the template's rows stay.
    const std::vector<Room> rooms = roomsOf(claimDir, kKey);
    // The second pass opened the dialog on a valuation that already had rooms, so a second copy of
    // the defaults would show here as more than three.
    ASSERT_EQ(rooms.size(), 3u);
    EXPECT_EQ(roomsOf(claimDir, 0).size(), 3u);
}

TEST_F(RoomFloorTest, CancelKeepsTheAreaAndADuplicateRoomIsRefused)
{
    double area = 400;
    int added = 0;
    orv::controls::ScopedModalRunner runner([&](QDialog &d) {
        // One runner serves both dialogs, since adding a room opens the name dialog inside the
        // room dialog's run. The cast tells them apart and has to come before the static_cast
        // below.
        if (auto *name = qobject_cast<TVNewRoomDlg *>(&d)) {
            EXPECT_TRUE(name->NewRoomName->text().isEmpty());
            EXPECT_FALSE(name->OKBtn->isEnabled());
            // The first prompt answers with a default room's name, which is refused with a
            // message; later prompts answer "Den".
            name->NewRoomName->setText(added++ == 0 ? "Kitchen" : "Den");
            EXPECT_TRUE(name->OKBtn->isEnabled());
            return int(QDialog::Accepted);
        }
        auto &dialog = static_cast<TVRoomDlg &>(d);
        dialog.AddRoomBtnClick();
        dialog.AddRoomBtnClick();
        return int(QDialog::Rejected);
    });
    // Cancel protects only the area: "Den" is in the table afterwards, so added rooms are not
    // rolled back.
    EXPECT_EQ(RunRoomDialog(nullptr, claimDir, kKey, area), orv::mrCancel);
    EXPECT_EQ(area, 400);
    EXPECT_EQ(rec->texts(), QStringList{"Kitchen is already in building."});
    QStringList names;
    for (const Room &r : roomsOf(claimDir, kKey))
        names << r.name;
    EXPECT_EQ(names, (QStringList{"Bedroom", "Den", "Kitchen", "Living Room"}));
    // The same name under another valuation is its own room.
    rec->clear();
    // Starting at 1 makes both prompts answer "Den". The first adds it to the three default rooms,
    // the second finds it taken, which gives four rows.
    added = 1;
    double other = 0;
    EXPECT_EQ(RunRoomDialog(nullptr, claimDir, kKey + 1, other), orv::mrCancel);
    EXPECT_EQ(roomsOf(claimDir, kKey + 1).size(), 4u);
}

TEST_F(RoomFloorTest, TheFloorResetSplitsTheAreaEvenly)
{
    struct Case {
        int floors;
        double units;
        bool perUnit;
        double area;
        std::vector<double> expected;
    };
    // Each floor gets area / floors, with the area first multiplied by the units when it is per
    // unit: 1500 x 4 / 2 = 3000. The cases share one table, so each reset also has to replace the
    // rows of the case before; with no floors, none remain.
    const Case cases[] = {
        {2, 1, false, 1500, {750, 750}},
        {2, 4, true, 1500, {3000, 3000}},
        {3, 1, false, 900, {300, 300, 300}},
        {0, 1, false, 900, {}},
    };
    for (const Case &c : cases) {
        ResetFloorAreas(claimDir, kKey, c.floors, c.units, c.perUnit, c.area);
        EXPECT_EQ(floorsOf(claimDir, kKey), c.expected) << c.floors;
    }
}

TEST_F(RoomFloorTest, TheFloorDialogKeepsRowsThatFitAndSplitsOthers)
{
    struct Case {
        std::vector<double> rows;
        std::vector<double> expected;
    };
    // Rows are kept when their number matches the floors and their sum is close to the area:
    // 1499.5 is off by 0.5 and stays, 1498 is off by 2 and is split anew. Three rows adding up to
    // exactly 1500 are still replaced, as the count is wrong.
    const Case cases[] = {
        {{1000, 499.5}, {1000, 499.5}}, // within one square foot of 1500
        {{1000, 498}, {750, 750}},
        {{500, 500, 500}, {750, 750}}, // three rows for two floors
        {{}, {750, 750}},
    };
    for (const Case &c : cases) {
        {
            orv::db::Table t(claimDir, "SFLOOR.DB");
            t.open();
            // Returns to the first row before each delete, so the loop needs no assumption about
            // where the cursor stands after one.
            while (!t.isEmpty()) {
                t.first();
                t.deleteRecord();
            }
        }
        int n = 0;
        for (double a : c.rows)
            rows(claimDir, "SFLOOR.DB", {{{"UniqueIdentifier", kKey}, {"FloorNumber", ++n}, {"FloorArea", a}}});
        int floors = 2;
        double area = 1500;
        orv::controls::ScopedModalRunner runner([](QDialog &) { return int(QDialog::Rejected); });
        // The dialog is rejected at once, so any new split was made on opening and outlasts the
        // cancel.
        EXPECT_FALSE(RunFloorAreaDialog(nullptr, claimDir, kKey, floors, 1, false, area));
        EXPECT_EQ(floorsOf(claimDir, kKey), c.expected);
    }
}

TEST_F(RoomFloorTest, FloorDialogEditsRedistributeAndAFloorEditChangesTheArea)
{
    int floors = 2;
    double area = 1500;
    orv::controls::ScopedModalRunner runner([&](QDialog &d) {
        auto &dialog = static_cast<TFloorAreaDlg &>(d);
        EXPECT_EQ(dialog.FloorsEdit->value(), 2);
        dialog.AreaEdit->setValue(1500.7);
        // The fraction is cut off, not rounded: 1500.7 gives 1500, and the two floors stay at 750.
        EXPECT_EQ(dialog.Area(), 1500);
        EXPECT_EQ(floorsOf(claimDir, kKey), (std::vector<double>{750, 750}));
        dialog.FloorsEdit->setValue(3);
        EXPECT_EQ(floorsOf(claimDir, kKey), (std::vector<double>{500, 500, 500}));
        orv::db::Table *rows = dialog.FloorRows();
        rows->first();
        rows->edit();
        rows->fieldByName("FloorArea")->setAsFloat(800);
        // The area follows the field edit before any post: 800 + 500 + 500 = 1800. The other
        // floors keep their 500, unlike after a change of the floor count, which splits the area
        // again.
        EXPECT_EQ(dialog.Area(), 1800);
        EXPECT_EQ(dialog.AreaEdit->value(), 1800);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(RunFloorAreaDialog(nullptr, claimDir, kKey, floors, 1, false, area));
    EXPECT_EQ(floors, 3);
    EXPECT_EQ(area, 1800);
    EXPECT_EQ(floorsOf(claimDir, kKey), (std::vector<double>{800, 500, 500}));
}

// The floor rows hold the whole building; with the area per unit the area handed back is
// one unit's, as the building area of a per-unit valuation is.
TEST_F(RoomFloorTest, AFloorEditOfAPerUnitBuildingGivesTheAreaOfOneUnit)
{
    int floors = 2;
    double area = 1000;
    orv::controls::ScopedModalRunner runner([&](QDialog &d) {
        auto &dialog = static_cast<TFloorAreaDlg &>(d);
        // 1000 per unit x 4 units = 4000 for the building, or 2000 on each of the two floors.
        EXPECT_EQ(floorsOf(claimDir, kKey), (std::vector<double>{2000, 2000}));
        orv::db::Table *rows = dialog.FloorRows();
        rows->first();
        rows->edit();
        rows->fieldByName("FloorArea")->setAsFloat(2400);
        // 2400 + 2000 = 4400 for the building, divided by 4 units.
        EXPECT_EQ(dialog.Area(), 1100);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(RunFloorAreaDialog(nullptr, claimDir, kKey, floors, 4, true, area));
    EXPECT_EQ(area, 1100);
    EXPECT_EQ(floorsOf(claimDir, kKey), (std::vector<double>{2400, 2000}));
    // Opened again with that area, the rows fit and are kept.
    orv::controls::ScopedModalRunner keep([](QDialog &) { return int(QDialog::Rejected); });
    // The newer runner answers this run although the first is still in scope. The rows fit because
    // 1100 x 4 = 4400 equals their sum; comparing them with 1100 itself would split them again.
    EXPECT_FALSE(RunFloorAreaDialog(nullptr, claimDir, kKey, floors, 4, true, area));
    EXPECT_EQ(floorsOf(claimDir, kKey), (std::vector<double>{2400, 2000}));
}
