// The drawing component: its properties, the link to a BLOB field, keys and cursors, and
// the keyboard sketch.

#include "sketch/tests/SketchFixture.h"

#include "platform/core/MessageService.h"
#include "platform/db/MemTable.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

using namespace orv;
using namespace orv::sketch;
using namespace orv::sketch::test;

namespace {

// A diagram table in memory: three rows, the second holding a drawing of two objects and
// the third a picture that is not a drawing text.
class DrawFieldTest : public SketchTest {
protected:
    // Only row 1 leaves the blob unset, so the three rows cover an empty field, a stored drawing
    // and foreign bytes.
    void SetUp() override
    {
        SketchTest::SetUp();
        table.addField("ID", db::FieldType::Long);
        table.addField("DiagramBlob", db::FieldType::Binary);
        table.addField("Notes", db::FieldType::Memo);
        table.open();
        // Twelve differs from the 24 units per dot of the default canvas, which lets a test tell
        // settings read from the record from default ones.
        TKRCanvasSettings settings;
        settings.UnitsPerDOT = 12;
        TKRObjectList objects;
        objects.push_back(TKRDrawObject::Create(otRect));
        objects.push_back(TKRDrawObject::Create(otLine));
        objects[0]->SetPoints(0, 0, 48, 48);
        objects[1]->SetPoints(0, 0, 120, 0);
        objects[1]->Text = "second";
        for (int id = 1; id <= 3; ++id) {
            table.append();
            table.fieldByName("ID")->setAsInteger(id);
            if (id == 2)
                table.fieldByName("DiagramBlob")->setAsBytes(DrawingToText(settings, objects));
            // The length is passed explicitly because the bytes contain zeros; without it the
            // array would end at the first one, after seven bytes instead of twelve.
            if (id == 3)
                table.fieldByName("DiagramBlob")->setAsBytes(QByteArray("GIF89a\x01\x00\x01\x00\x80\x00", 12));
            table.post();
        }
        // The cursor goes back to row 1 before the component is linked, so every test on this
        // fixture starts from the empty field and moves on from there.
        table.first();
        source.setDataSet(&table);
        draw->SetDataSource(&source);
        draw->SetDataField("DiagramBlob");
    }

    QByteArray Blob() const { return table.fieldByName("DiagramBlob")->asBytes(); }

    // Declared ahead of the source that points to it: members are destroyed in reverse order, so
    // the table outlives the source.
    db::MemTable table;
    dataui::DataSource source;
};

// Calls the sketch key handler directly, without a Qt key event or focus. One modifier applies to
// the whole list, so a Shift+quote inch mark needs a call of its own between unshifted keys.
void Keys(TKRDraw &draw, std::initializer_list<int> keys, Qt::KeyboardModifiers shift = Qt::NoModifier)
{
    for (int k : keys)
        draw.QuickSketchKey(k, shift);
}

} // namespace

TEST_F(SketchTest, PropertyRules)
{
    // Zero is raised to 1, the lowest zoom accepted here.
    draw->SetDrawSurfaceZoom(0);
    EXPECT_EQ(draw->DrawSurfaceZoom(), 1);
    draw->SetDrawSurfaceZoom(100);
    TKRDrawObject *rect = surface->AddRect(0, 0, 24, 24);
    rect->Selected = true;
    // None of the next three calls may drop the selection: 11 and -1 are not accepted as modes,
    // and 0 is the select state in which objects stay selected. Only the change to a drawing tool
    // below deselects, and it keeps the object itself.
    draw->SetDrawSurfaceMode(11);
    draw->SetDrawSurfaceMode(-1);
    draw->SetDrawSurfaceMode(0);
    EXPECT_EQ(draw->DrawSurfaceMode(), 0);
    EXPECT_TRUE(rect->Selected);
    draw->SetDrawSurfaceMode(dmLine);
    EXPECT_FALSE(rect->Selected);
    EXPECT_EQ(draw->DrawSurfaceObjCount(), 1);

    // Full size follows the shorter side of the widget: 358 of 558 x 358, then 300 of 300 x 500.
    // The second value is read straight after the resize, so resizing alone must update it.
    draw->resize(558, 358);
    draw->SetDrawSurfaceFullSize(true);
    EXPECT_EQ(draw->DrawSurfaceStartSize(), 358);
    draw->resize(300, 500);
    EXPECT_EQ(draw->DrawSurfaceStartSize(), 300);
}

TEST_F(SketchTest, ScrollBarsAndAutoScroll)
{
    draw->resize(300, 300);
    draw->UpdateScrollBars();
    EXPECT_EQ(draw->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The point is passed by reference and pulled back into the visible part: x = 400 in a
    // 300-pixel widget becomes 280, 20 pixels inside the right edge, while the bar moves to 15.
    // The return value tells whether the point lay outside.
    QPoint p(400, 100);
    EXPECT_TRUE(draw->AutoScrollToPoint(p));
    EXPECT_EQ(p, QPoint(280, 100));
    EXPECT_EQ(draw->horizontalScrollBar()->value(), 15);
    // At the top left the point is clamped to 0 with no inset, and the bar returns from 15 to 0.
    p = QPoint(-5, -5);
    EXPECT_TRUE(draw->AutoScrollToPoint(p));
    EXPECT_EQ(p, QPoint(0, 0));
    EXPECT_EQ(draw->horizontalScrollBar()->value(), 0);
    p = QPoint(50, 50);
    EXPECT_FALSE(draw->AutoScrollToPoint(p));
    // The 960-pixel surface now fits into the widget, so the bars are switched off.
    draw->resize(1000, 1000);
    draw->UpdateScrollBars();
    EXPECT_EQ(draw->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(DrawFieldTest, FieldMustBeABlob)
{
    try {
        // With the table open the field type is known, so the memo field is refused at once by an
        // exception, and the check after the block shows that the earlier field name survives the
        // failed assignment.
        draw->SetDataField("Notes");
        FAIL() << "no error";
    } catch (const EInvalidFieldType &e) {
        EXPECT_EQ(e.message(), "Datafield can only be of type ftBLOB");
    }
    EXPECT_EQ(draw->DataField(), "DiagramBlob");

    // A field named while the table is closed is refused when the drawing is stored.
    ScopedMessageRecorder messages;
    // A second component keeps the fixture's own link out of this case. Naming the field on a
    // closed table raises nothing; the type is checked in SaveToField, which reports through the
    // message service instead of throwing. Comparing the whole list also proves that no earlier
    // step gave a message.
    TKRDraw other;
    table.close();
    dataui::DataSource closed(&table);
    other.SetDataSource(&closed);
    other.SetDataField("Notes");
    table.open();
    other.SaveToField();
    EXPECT_EQ(messages->texts(), QStringList{"Notes is not a valid BLOB Field."});
}

TEST_F(DrawFieldTest, DrawingFollowsTheRecord)
{
    EXPECT_EQ(draw->DrawSurfaceObjCount(), 0); // an empty field: the default canvas
    // The fixture had set 12 units per dot, so 24 shows that linking to an empty field resets the
    // canvas settings as well as the objects.
    EXPECT_EQ(draw->DrawSurfaceUnitsPerDot(), 24);
    table.next();
    ASSERT_EQ(draw->DrawSurfaceObjCount(), 2);
    EXPECT_EQ(draw->Objects()[1]->Text, "second");
    EXPECT_EQ(draw->DrawSurfaceUnitsPerDot(), 12);
    table.first();
    EXPECT_EQ(draw->DrawSurfaceObjCount(), 0);
}

TEST_F(DrawFieldTest, EditsAreStoredIntoTheField)
{
    table.next();
    draw->SetDrawSurfaceMode(dmRect);
    // Nobody calls edit() on the table: finishing the rectangle puts the data set into edit state
    // and writes the blob before any post.
    Drag(QPoint(100, 100), QPoint(200, 160));
    EXPECT_EQ(table.state(), db::DataSetState::Edit);
    const QByteArray stored = Blob();
    // Sections are numbered from 0, so the new rectangle follows the two stored objects as [2].
    // The section after the last object, here [3], carries type -1 and ends the list.
    EXPECT_TRUE(stored.contains("[2]\r\nObjType=2\r\n"));
    EXPECT_TRUE(stored.contains("[3]\r\nObjType=-1\r\n"));
    // Neither the update made by the store nor the post reloads the drawing.
    EXPECT_EQ(draw->DrawSurfaceObjCount(), 3);
    // The address is kept because a count of three would look the same after a reload; a reload
    // would build new objects.
    const TKRDrawObject *added = draw->Objects()[2].get();
    table.post();
    EXPECT_EQ(draw->Objects()[2].get(), added);
    // A cancelled edit shows the field as it was.
    draw->Objects()[2]->Selected = true;
    draw->DeleteSelected();
    EXPECT_EQ(draw->DrawSurfaceObjCount(), 2);
    // The field still holds the three objects posted above, so cancelling the edit rebuilds the
    // drawing and brings the deleted one back. Pointers to objects taken before this must not be
    // used any more.
    table.cancel();
    EXPECT_EQ(draw->DrawSurfaceObjCount(), 3);

    // Moving the selection, then reloading, shows the objects at their new places.
    draw->SetDrawSurfaceMode(dmSelect);
    // The click selects the rectangle, and the drag that follows starts on the same point so that
    // it moves that object.
    Click(QPoint(150, 130));
    ASSERT_TRUE(draw->AnySelected());
    Drag(QPoint(150, 130), QPoint(174, 130));
    table.post();
    // Leaving the row and returning forces a load from the field, so the values below come from
    // the stored text and not from objects still in memory.
    table.first();
    table.next();
    ASSERT_EQ(draw->DrawSurfaceObjCount(), 3);
    // The corners lie on the 12-inch grid: 120 = 10 x 12, 96 = 8 x 12, 216 = 18 x 12 and 156 = 13
    // x 12. Selection does not survive the reload.
    EXPECT_EQ(draw->Objects()[2]->RealPts[0], QPointF(120, 96));
    EXPECT_EQ(draw->Objects()[2]->RealPts[1], QPointF(216, 156));
    EXPECT_FALSE(draw->Objects()[2]->Selected);

    // The selection wrappers store too.
    draw->Objects()[0]->Selected = true;
    // The blob is read before the post here too, so the style change alone must have written it.
    draw->SetSelectedBrushStyle(bsCross);
    EXPECT_TRUE(Blob().contains("[0]\r\nObjType=2\r\n"));
    EXPECT_TRUE(Blob().contains("BrushStyle=bsCross"));
    draw->DeleteSelected();
    table.post();
    EXPECT_EQ(KRIniText(Blob()).sectionCount(), 4); // Canvas, two objects, the end
    // Properties store as well.
    draw->SetDrawSurfaceShowGrid(false);
    table.post();
    EXPECT_TRUE(Blob().contains("ShowGrid=0\r\n"));
}

TEST_F(DrawFieldTest, ForeignContentIsNeverStoredOver)
{
    table.last();
    const QByteArray before = Blob();
    // An empty field is not foreign, as the return to row 1 at the end shows; only content that
    // cannot be read as a drawing makes the component view-only.
    EXPECT_TRUE(draw->ForeignContent());
    EXPECT_TRUE(draw->ViewOnly());
    EXPECT_EQ(draw->DrawSurfaceObjCount(), 0);
    draw->SetDrawSurfaceMode(dmLine);
    Drag(QPoint(0, 0), QPoint(100, 100));
    EXPECT_EQ(draw->DrawSurfaceObjCount(), 0);
    // View-only blocks the mouse, but this call and the property change go round it. They must
    // still not open an edit, because a store would replace the picture bytes.
    surface->AddLine(0, 0, 48, 0);
    draw->SetDrawSurfaceShowGrid(false);
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
    EXPECT_EQ(Blob(), before);
    table.first();
    EXPECT_FALSE(draw->ForeignContent());
    EXPECT_FALSE(draw->ViewOnly());
}

TEST_F(SketchTest, KeyStrokesAndCursors)
{
    std::vector<int> seen;
    bool consume = false;
    // The handler sees each key first and gets the flag by reference; setting it to false stops
    // the component from acting on the key. The two flags are captured by reference so the test
    // can switch behaviour midway.
    draw->OnKeyStroke = [&](TKRDraw *, int key, Qt::KeyboardModifiers, bool &canHandle) {
        seen.push_back(key);
        if (consume)
            canHandle = false;
    };
    draw->horizontalScrollBar()->setValue(0);
    draw->UpdateScrollBars();
    QTest::keyClick(draw.get(), Qt::Key_Delete);
    QTest::keyClick(draw.get(), Qt::Key_5, Qt::KeypadModifier);
    // Each click is a press and a release but appears once in the list. A keypad digit arrives as
    // a numpad code, distinct from the digit row.
    EXPECT_EQ(seen, (std::vector<int>{vkDelete, vkNumpad0 + 5}));
    consume = true;
    QTest::keyClick(draw.get(), Qt::Key_Right);
    EXPECT_EQ(draw->horizontalScrollBar()->value(), 0); // consumed: the box did not scroll
    consume = false;
    QTest::keyClick(draw.get(), Qt::Key_Right);
    EXPECT_GT(draw->horizontalScrollBar()->value(), 0);

    // In the keyboard sketch tool the cursor shows whether a sketch is under way.
    draw->SetDrawSurfaceMode(dmQuickSketch);
    draw->MouseEntered();
    EXPECT_EQ(draw->ScreenCursor(), crSketchCross);
    // The press starts a sketch and changes the cursor at once, without the mouse leaving and
    // entering again. Leaving only restores the saved cursor; the sketch goes on, as the next
    // entry shows.
    surface->MouseDown(Qt::LeftButton, Qt::NoModifier, 24, 24);
    EXPECT_EQ(draw->QuickSketchState(), 1);
    EXPECT_EQ(draw->ScreenCursor(), crSketchUnderWay);
    draw->MouseExited();
    EXPECT_EQ(draw->ScreenCursor(), crSaved);
    draw->MouseEntered();
    EXPECT_EQ(draw->ScreenCursor(), crSketchUnderWay);
    // A sketch under way takes the keys.
    seen.clear();
    draw->horizontalScrollBar()->setValue(0);
    QTest::keyClick(draw.get(), Qt::Key_Right);
    EXPECT_EQ(draw->horizontalScrollBar()->value(), 0);
    // Changing the tool abandons the sketch and restores the cursor in the same step, although the
    // mouse never left.
    draw->SetDrawSurfaceMode(dmSelect);
    EXPECT_EQ(draw->QuickSketchState(), 0);
    EXPECT_EQ(draw->ScreenCursor(), crSaved);
}

// ------------------------------------------------------------------ keyboard sketch

class QuickSketchTest : public SketchTest {
protected:
    void SetUp() override
    {
        SketchTest::SetUp();
        draw->SetDrawSurfaceMode(dmQuickSketch);
        // The press at (121, 119) snaps to the nearest grid point, (120, 120), which is the
        // starting point in all tests on this fixture.
        surface->MouseMove(Qt::NoButton, Qt::NoModifier, 121, 119);
        surface->MouseDown(Qt::LeftButton, Qt::NoModifier, 121, 119);
        surface->MouseUp(Qt::LeftButton, Qt::NoModifier, 121, 119);
    }
    QPointF End(int i) { return Object(i).RealPts[1]; }
};

TEST_F(QuickSketchTest, TypedLengthsDrawLines)
{
    EXPECT_EQ(draw->GetQuickSketchStatus(), "STARTING POINT: 120,120 ->");
    // A bare number counts as feet: 12 feet are 144 inches, so the line runs from x = 120 to 264.
    Keys(*draw, {vk0 + 1, vk0 + 2});
    EXPECT_EQ(draw->GetQuickSketchStatus(), "STARTING POINT: 120,120 ->12");
    Keys(*draw, {vkRight});
    ASSERT_EQ(surface->ObjectCount(), 1);
    EXPECT_EQ(Object(0).LineMode, 1);
    EXPECT_EQ(Object(0).RealPts[0], QPointF(120, 120));
    EXPECT_EQ(End(0), QPointF(264, 120));
    EXPECT_TRUE(Object(0).Selected);
    EXPECT_EQ(draw->GetQuickSketchStatus(), "Drawn Right, CURRENT POINT: 264,120 ->");

    // Space separates feet from inches and Shift+quote is the inch mark: 10 feet 6 inches are 126,
    // so y goes from 120 to 246. Down increases y.
    Keys(*draw, {vk0 + 1, vk0, vkSpace, vk0 + 6});
    Keys(*draw, {vkQuote}, Qt::ShiftModifier);
    EXPECT_EQ(draw->QuickSketchState(), 3);
    Keys(*draw, {vkDown});
    EXPECT_EQ(End(1), QPointF(264, 246));
    EXPECT_FALSE(Object(0).Selected);

    // With an inch mark and no feet the number is inches alone: 264 - 6 = 258.
    Keys(*draw, {vkNumpad0 + 6});
    Keys(*draw, {vkQuote}, Qt::ShiftModifier);
    Keys(*draw, {vkLeft});
    EXPECT_EQ(End(2), QPointF(258, 246));
    EXPECT_EQ(draw->GetQuickSketchStatus(), "Drawn Left CURRENT POINT: 258,246 ->");

    // An arrow with nothing typed grows the last line by an inch.
    Keys(*draw, {vkLeft, vkLeft});
    // Two presses shorten x from 258 to 256 by moving the end of the existing line, so the object
    // count stays at three.
    EXPECT_EQ(End(2), QPointF(256, 246));
    EXPECT_EQ(draw->QuickSketchCurrentPoint(), QPointF(256, 246));
    EXPECT_EQ(surface->ObjectCount(), 3);
    // The decimal point is always ".", from either key.
    Keys(*draw, {vk0 + 2, vkPeriod, vk0 + 5, vkQuote, vkDecimal, vkNumpad0 + 5});
    // The unshifted quote marks feet, and what follows counts as inches even without a mark: 2.5
    // feet are 30 inches, plus 0.5 gives 30.5.
    Keys(*draw, {vkUp});
    EXPECT_EQ(End(3), QPointF(256, 246 - 30.5));
}

TEST_F(QuickSketchTest, CloseUndoAndBackspace)
{
    // Backspace with nothing typed changes nothing, and closing before a line exists draws nothing
    // and leaves the sketch under way.
    Keys(*draw, {vkBack});
    EXPECT_EQ(draw->GetQuickSketchStatus(), "STARTING POINT: 120,120 ->");
    Keys(*draw, {vkA});
    EXPECT_EQ(surface->ObjectCount(), 0);
    EXPECT_EQ(draw->QuickSketchState(), 1);
    Keys(*draw, {vk0 + 1, vk0 + 3, vkBack, vkRight}); // 1 foot
    Keys(*draw, {vk0 + 2, vkDown, vk0 + 1, vkLeft});
    EXPECT_EQ(surface->ObjectCount(), 3);
    // Each Escape removes the newest line and steps back to where it began: (120, 144), then (132,
    // 144), then (132, 120). The line before it becomes the selected one.
    Keys(*draw, {vkEscape});
    EXPECT_EQ(surface->ObjectCount(), 2);
    EXPECT_EQ(draw->GetQuickSketchStatus(), "Last Drawn Item Removed...");
    Keys(*draw, {vkEscape});
    EXPECT_EQ(surface->ObjectCount(), 1);
    EXPECT_EQ(draw->QuickSketchCurrentPoint(), QPointF(132, 120));
    EXPECT_TRUE(Object(0).Selected);
    Keys(*draw, {vk0 + 2, vkDown, vk0 + 1, vkLeft});
    // Closing adds a line from the current point (120, 144) to the starting point (120, 120) and
    // ends the sketch.
    Keys(*draw, {vkA});
    ASSERT_EQ(surface->ObjectCount(), 4);
    EXPECT_EQ(Object(3).RealPts[0], QPointF(120, 144));
    EXPECT_EQ(End(3), QPointF(120, 120));
    EXPECT_EQ(draw->GetQuickSketchStatus(), "Closing QuickSketch Area...");
    EXPECT_EQ(draw->QuickSketchState(), 0);
    // Keys do nothing without a sketch under way.
    Keys(*draw, {vk0 + 5, vkRight});
    EXPECT_EQ(surface->ObjectCount(), 4);
}

TEST_F(QuickSketchTest, BadNumberIsAConversionError)
{
    // The keys are collected as text without a check; conversion happens on the arrow. The failure
    // leaves the sketch under way and adds no line.
    Keys(*draw, {vk0 + 1, vkPeriod, vkPeriod, vk0 + 2});
    EXPECT_THROW(draw->QuickSketchKey(vkRight, Qt::NoModifier), EConvertError);
    EXPECT_EQ(draw->QuickSketchState(), 1);
    EXPECT_EQ(surface->ObjectCount(), 0);
}

TEST_F(QuickSketchTest, SecondPressEndsTheSketch)
{
    surface->MouseDown(Qt::LeftButton, Qt::NoModifier, 200, 200);
    EXPECT_EQ(draw->QuickSketchState(), 0);
    // The tool itself stays active, so the cursor is the idle cross and not the saved one.
    EXPECT_EQ(draw->ScreenCursor(), crSketchCross);
}
