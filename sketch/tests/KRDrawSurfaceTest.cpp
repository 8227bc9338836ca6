// The drawing surface: scale, snapping, grid, new objects, selection edits, painting and
// the mouse tools.

#include "sketch/tests/SketchFixture.h"

#include "platform/core/MessageService.h"
#include "sketch/KRDrawHooks.h"
#include "platform/testsupport/TestSupport.h"

#include <QImage>
#include <QPainter>

using namespace orv;
using namespace orv::sketch;
using namespace orv::sketch::test;

namespace {

// The image starts out black, so a white pixel proves that DrawAll painted the background and did
// not merely leave it untouched.
QImage Render(TKRDrawSurface &s, QSize size = QSize(200, 200))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    s.DrawAll(p, QRect(QPoint(0, 0), size));
    return image;
}

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGrey = qRgb(128, 128, 128);

// Lists the names from back to front: objects later in the list lie in front of earlier ones. The
// tests keep each name in Text.
QStringList Order(const TKRDrawSurface &s)
{
    QStringList out;
    for (const auto &o : s.Objects())
        out << o->Text;
    return out;
}

} // namespace

TEST_F(SketchTest, ScaleFollowsStartSizeAndZoom)
{
    surface->SetStartSize(480);
    // 480 pixels for 960 inches give 0.5 pixels per inch. Zoom is the percentage of the drawing
    // that fills the start size, so at 50 the scale doubles to 1 and the whole surface grows to
    // 960 pixels.
    EXPECT_EQ(surface->DrawScale(), 0.5);
    EXPECT_EQ(surface->width(), 480);
    EXPECT_EQ(surface->height(), 480);
    surface->SetZoom(50);
    EXPECT_EQ(surface->DrawScale(), 1);
    EXPECT_EQ(surface->width(), 960);
    // Sizes below 1 are raised to 1, which keeps the scale from dividing by zero.
    surface->SetVirtualSize(0);
    EXPECT_EQ(surface->VirtualSize(), 1);
    EXPECT_EQ(surface->PixelsPerUnit(), 1);
    surface->SetStartSize(-5);
    EXPECT_EQ(surface->StartSize(), 1);
}

TEST_F(SketchTest, SnapToGrid)
{
    // A value moves up to the next grid point only when it is well past the middle. With a step of
    // 12, 20 is 1.67 steps and goes back to 12, while 21 is 1.75 steps and goes on to 24. Negative
    // values mirror this, so -20 gives -12.
    const struct { double units, v, snapped; } cases[] = {
        {12, 20, 12}, {12, 21, 24}, {12, -20, -12}, {12, 105.6, 108}, {12, 103.2, 96}, {12, 4.8, 0}, {24, 40, 24}, {24, 42, 48}};
    for (const auto &c : cases) {
        surface->SetUnitsPerDot(c.units);
        EXPECT_EQ(surface->SnapToGrid(c.v), c.snapped) << c.units << " " << c.v;
    }
    // Half an inch is not accepted as a step: afterwards it reads 24, which is also what the last
    // case had set.
    surface->SetUnitsPerDot(0.5);
    EXPECT_EQ(surface->UnitsPerDOT(), 24);
}

TEST_F(SketchTest, GridDots)
{
    surface->SetUnitsPerDot(3); // under 6 inches the grid shows every 6 inches
    QImage image = Render(*surface);
    EXPECT_EQ(image.pixel(6, 6), kGrey);
    EXPECT_EQ(image.pixel(12, 6), kGrey);
    // There would be a dot here if the requested 3 inch step were drawn as it stands. The origin
    // gets no dot either.
    EXPECT_EQ(image.pixel(3, 3), kWhite);
    EXPECT_EQ(image.pixel(0, 0), kWhite);
    surface->SetUnitsPerDot(12);
    image = Render(*surface);
    EXPECT_EQ(image.pixel(12, 12), kGrey);
    EXPECT_EQ(image.pixel(6, 6), kWhite);
    // A step below 4 pixels draws no dots at all.
    surface->SetStartSize(480);
    // At 0.5 pixels per inch a 6 inch step is 3 pixels, too close for dots. Row 3 is where the
    // first row of them would have been.
    surface->SetUnitsPerDot(6);
    image = Render(*surface);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(image.pixel(x, 3), kWhite);
    surface->SetShowGrid(false);
    // These are the values that gave a dot at (12, 12) before, so only the grid switch can explain
    // its absence.
    surface->SetStartSize(960);
    surface->SetUnitsPerDot(12);
    EXPECT_EQ(Render(*surface).pixel(12, 12), kWhite);
}

TEST_F(SketchTest, NewObjectsTakeTheDefaults)
{
    // The current values are copied when an object is added, so they must be set before the calls
    // below.
    surface->SetCurrentPenStyle(psDash);
    surface->SetCurrentBrushStyle(bsCross);
    surface->SetCurrentText("Room");
    surface->SetCurrentTextLocation(7);
    surface->SetCurrentAngle(45);
    TKRDrawObject *line = surface->AddLine(0, 0, 24, 0);
    EXPECT_EQ(line->LineMode, 0);
    EXPECT_EQ(line->PenStyle, psDash);
    EXPECT_EQ(line->TextLocation, 7);
    EXPECT_EQ(line->Text, "Room");
    EXPECT_TRUE(line->Visible);
    // The current text is not taken over here. An empty text is what lets a line of mode 1 show
    // its measured length.
    TKRDrawObject *dim = surface->AddDimLine(0, 0, 24, 0);
    EXPECT_EQ(dim->LineMode, 1);
    EXPECT_TRUE(dim->Text.isEmpty());
    TKRDrawObject *label = surface->AddLabelLine("Hall", 0, 0, 24, 0);
    EXPECT_EQ(label->LineMode, 3);
    EXPECT_EQ(label->Text, "Hall");
    TKRDrawObject *dot = surface->AddDotLine(0, 0, 24, 0);
    EXPECT_EQ(dot->PenStyle, psDot);
    // The current pen is still dashed at this point. Turning thick on makes it solid, which is why
    // the rectangle below gets psSolid and not psDash.
    surface->SetCurrentThick(true);
    TKRDrawObject *rect = surface->AddRect(0, 0, 24, 24);
    EXPECT_EQ(rect->BrushStyle, bsCross);
    EXPECT_EQ(rect->PenStyle, psSolid);
    EXPECT_TRUE(rect->Thick);
    // The current text location of 7 applies to the line above but not to a rectangle, which gets
    // 0.
    EXPECT_EQ(rect->TextLocation, 0);
    // The angle from the text dialog takes precedence over the current angle of 45.
    surface->SetTextDialogAngle(90);
    TKRDrawObject *text = surface->AddText("Note", 0, 0, 0, 0);
    EXPECT_EQ(text->Angle, 90);
    EXPECT_EQ(surface->ObjectCount(), 6);
    // Adding paints the object once, so it can be hit at once.
    EXPECT_TRUE(rect->Hit(1, 12, 0));
}

TEST_F(SketchTest, FrontAndBackOrdering)
{
    // Selected objects end up in reversed order among themselves, and the others keep theirs. With
    // first and third brought to the front, third is moved first and first lands in front of it.
    // Sent to the back, second goes before third, so third ends up rearmost.
    const struct { bool front; bool sel[3]; const char *order; } cases[] = {
        {true, {true, false, true}, "second third first"},
        {false, {false, true, true}, "third second first"},
        {false, {true, false, false}, "first second third"},
        {true, {false, false, false}, "first second third"}};
    for (const auto &c : cases) {
        surface->Objects().clear();
        // The returned pointer is borrowed, since the surface's list owns the object. It stays
        // usable here until the list is cleared for the next case.
        for (const char *name : {"first", "second", "third"})
            surface->AddRect(0, 0, 10, 10)->Text = name;
        for (int i = 0; i < 3; ++i)
            Object(i).Selected = c.sel[i];
        if (c.front)
            surface->BringSelectedToFront();
        else
            surface->SendSelectedToBack();
        EXPECT_EQ(Order(*surface).join(' '), c.order);
    }
}

TEST_F(SketchTest, SelectionEdits)
{
    TKRDrawObject *a = surface->AddLine(0, 0, 24, 0);
    TKRDrawObject *b = surface->AddRect(0, 0, 36, 24);
    EXPECT_EQ(surface->FirstSelected(), nullptr);
    a->Selected = b->Selected = true;
    // The search starts at the front, so the object added last is found first.
    EXPECT_EQ(surface->FirstSelected(), b);
    // The line modes run from 0 to 5, so six steps lead back to 0.
    for (int i = 0; i < 6; ++i)
        surface->CycleSelectedLineMode();
    EXPECT_EQ(a->LineMode, 0);
    surface->CycleSelectedLineMode();
    EXPECT_EQ(a->LineMode, 1);
    // Two moves one way and one back leave a single step, which is 5.
    surface->MoveSelectedLabels(true);
    surface->MoveSelectedLabels(true);
    surface->MoveSelectedLabels(false);
    EXPECT_EQ(a->TextLocation, 5);
    // Only the object that FirstSelected returns gets the new points. The line is selected too but
    // keeps its own.
    surface->SetSelectedPoints(1, 2, 3, 4);
    EXPECT_EQ(b->RealPts[0], QPointF(1, 2));
    EXPECT_EQ(a->RealPts[0], QPointF(0, 0));
    surface->ShowSelectedMeasures();
    // The points (1, 2) and (3, 4) are 2 inches apart on both axes.
    EXPECT_EQ(surface->MeasureText(), "Height= 0'  2\" and Width = 0'  2\"");
    b->Selected = false;
    surface->ShowSelectedMeasures();
    EXPECT_EQ(surface->MeasureText(), "Length= 2'  0\"");
    surface->ShowLineMeasure(0, 0, 143.8, 0);
    EXPECT_EQ(surface->MeasureText(), "Length= 12'  0\"");
    // Only the line is still selected. The list owned it, so a must not be used after this call.
    surface->DeleteSelected();
    ASSERT_EQ(surface->ObjectCount(), 1);
    EXPECT_EQ(surface->Objects()[0].get(), b);
}

TEST_F(SketchTest, JoinedOutlineLeavesInvisibleRectanglesOut)
{
    // Grid dots would also colour pixels, so they are turned off before the image is checked.
    surface->SetShowGrid(false);
    surface->AddRect(10, 10, 50, 50);
    // An invisible rectangle still builds its region when painted, so the joined outline has to
    // leave it out explicitly.
    surface->AddRect(100, 100, 150, 150)->Visible = false;
    surface->SetJoinObjects(true);
    const QImage image = Render(*surface);
    bool hatched = false;
    // A hatch covers only some of the pixels, so the row is searched for at least one. It runs
    // from 11 to 49 to keep clear of the outline at 10 and 50.
    for (int x = 11; x < 50; ++x)
        hatched = hatched || image.pixel(x, 30) == qRgb(0, 0, 255);
    EXPECT_TRUE(hatched);
    EXPECT_EQ(image.pixel(10, 30), qRgb(0, 255, 0));
    for (int x = 100; x <= 150; ++x)
        EXPECT_EQ(image.pixel(x, 125), kWhite);
}

TEST_F(SketchTest, AutoZoomForGridAndBounds)
{
    surface->SetStartSize(480);
    surface->SetVirtualSize(6000);
    surface->SetUnitsPerDot(1);
    EXPECT_TRUE(surface->AutoZoomForGrid());
    // A 1 inch grid is shown every 6 inches and needs at least 4 pixels per step. At zoom 10 the
    // scale is 480 / 600 = 0.8 pixels per inch, which makes 4.8 pixels. A second call finds
    // nothing to change and returns false.
    EXPECT_EQ(surface->CanvasZoom(), 10);
    EXPECT_FALSE(surface->AutoZoomForGrid());
    EXPECT_EQ(surface->ObjectBounds(), QRect());
    surface->SetZoom(100);
    surface->SetVirtualSize(960);
    surface->SetStartSize(960);
    surface->AddRect(10, 20, 30, 40);
    surface->AddLine(5, 50, 60, 50);
    // The bounds use the painted regions, not the bare points. The line at y 50 has a band of 12
    // pixels to each side, which puts the bottom at 62, while the rectangle gives the top at 20.
    EXPECT_EQ(surface->ObjectBounds(), QRect(QPoint(5, 20), QPoint(60, 62)));
}

TEST_F(SketchTest, BitmapExportKeepsSettings)
{
    surface->AddRect(96, 96, 480, 480)->BrushStyle = bsSolid;
    const QImage image = surface->ExportBitmap();
    EXPECT_EQ(image.size(), QSize(300, 300));
    // Pixel 10 is at 32 inches, outside the rectangle, and pixel 60 is at 192 inches, well inside
    // it.
    EXPECT_EQ(image.pixel(10, 10), kWhite);
    EXPECT_NE(image.pixel(60, 60), kWhite); // 96 inches at 300/960 pixels per inch is pixel 30
    // The export works at its own size, so the settings of the surface must read as they did
    // before it.
    EXPECT_EQ(surface->StartSize(), 960);
    EXPECT_EQ(surface->CanvasZoom(), 100);
    EXPECT_TRUE(surface->ShowGrid());
}

// ------------------------------------------------------------------ mouse tools

TEST_F(SketchTest, ToolsCreateOnlyWhenSnappedPointsDiffer)
{
    // A lineMode of -1 marks kinds for which the mode is not checked.
    const struct { int mode; int type; int lineMode; } cases[] = {
        {dmLine, otLine, 0}, {dmRect, otRect, -1}, {dmDimLine, otLine, 1}, {dmEllipse, otEllipse, -1},
        {dmThickLine, otLine, 0}, {dmDotLine, otLine, 0}};
    for (const auto &c : cases) {
        surface->Objects().clear();
        draw->SetDrawSurfaceMode(c.mode);
        // Both points snap to (12, 12), so the figure would have no extent and nothing may be
        // created.
        Drag(QPoint(13, 13), QPoint(14, 15)); // same grid point
        EXPECT_EQ(surface->ObjectCount(), 0) << c.mode;
        Drag(QPoint(13, 13), QPoint(100, 60));
        ASSERT_EQ(surface->ObjectCount(), 1) << c.mode;
        EXPECT_EQ(Object(0).ObjType, c.type);
        if (c.lineMode >= 0) {
            EXPECT_EQ(Object(0).LineMode, c.lineMode);
        }
        EXPECT_EQ(Object(0).RealPts[0], QPointF(12, 12));
        // Pixel 100 is 8.33 steps of 12 and goes back to 96, while 60 already lies on the grid.
        EXPECT_EQ(Object(0).RealPts[1], QPointF(96, 60));
        EXPECT_EQ(Object(0).Thick, c.mode == dmThickLine);
    }
}

TEST_F(SketchTest, RectangleSnapsToFeet)
{
    draw->SetDrawSurfaceMode(dmRect);
    Drag(QPoint(5, 5), QPoint(106, 106)); // 0.4 feet to 8.8 feet
    ASSERT_EQ(surface->ObjectCount(), 1);
    EXPECT_EQ(Object(0).RealPts[0], QPointF(0, 0));
    // 106 is 8.83 feet and goes up to 9, or 108 inches, while 5 is 0.42 feet and goes back to 0.
    EXPECT_EQ(Object(0).RealPts[1], QPointF(108, 108));
    EXPECT_EQ(surface->MeasureText(), "Height= 9'  0\" and Width = 9'  0\"");
}

TEST_F(SketchTest, TextAndLabelToolsAskForText)
{
    ScopedMessageRecorder messages;
    draw->SetDrawSurfaceMode(dmText);
    // Answers are queued before the click that uses them, because the question is asked and
    // answered within the click itself.
    messages->pushInput(QString("Kitchen"));
    Click(QPoint(24, 24));
    ASSERT_EQ(surface->ObjectCount(), 1);
    EXPECT_EQ(Object(0).Text, "Kitchen");
    EXPECT_EQ(Object(0).ObjType, otText);
    // An empty answer, and below it no answer at all, must both leave the drawing as it was.
    messages->pushInput(QString());
    Click(QPoint(48, 48));
    messages->pushInput(std::nullopt);
    Click(QPoint(48, 48));
    EXPECT_EQ(surface->ObjectCount(), 1);

    draw->SetDrawSurfaceMode(dmLabelLine);
    Click(QPoint(24, 24)); // no movement: no question at all
    // The three questions come from the three text clicks. The label tool checks for movement
    // before it asks, so its click adds none.
    EXPECT_EQ(messages->shown().size(), 3u);
    messages->pushInput(QString("Porch"));
    Drag(QPoint(24, 24), QPoint(120, 24));
    ASSERT_EQ(surface->ObjectCount(), 2);
    EXPECT_EQ(Object(1).LineMode, 3);
    EXPECT_EQ(Object(1).Text, "Porch");

    // The registered dialog replaces the question, with the rotate button hidden for labels.
    bool rotateShown = true;
    // The hook captures a local variable by reference, so it has to be cleared before the test
    // ends, as the last line does. Otherwise a later text question would call into a variable that
    // no longer exists.
    SetTextDialogHook([&](QWidget *, TKRTextDialogRequest &r) {
        rotateShown = r.ShowRotate;
        r.Text = "Deck";
        r.Angle = 30;
        return true;
    });
    Drag(QPoint(24, 48), QPoint(120, 48));
    EXPECT_FALSE(rotateShown);
    draw->SetDrawSurfaceMode(dmText);
    Click(QPoint(24, 96));
    EXPECT_TRUE(rotateShown);
    // The Deck label is object 2, so the text added after it is object 3. The angle the dialog
    // returned is what the text object gets.
    EXPECT_EQ(Object(3).Angle, 30);
    SetTextDialogHook({});
}

TEST_F(SketchTest, CtrlConstrainsLinesAndBoxes)
{
    // With a step of 1 inch snapping leaves whole coordinates alone, so any difference comes from
    // the constraint.
    surface->SetUnitsPerDot(1);
    // Both to and end are relative to the press at (200, 200). At 45 degrees, as for squares and
    // circles, the longer of the two distances is used for both axes and each keeps its own sign:
    // (-30, 80) becomes (-80, 80).
    const struct { int mode; QPoint to; QPointF end; } cases[] = {
        {dmLine, {100, 120}, {120, 120}},  // slope 1.2: 45 degrees
        {dmLine, {100, 50}, {100, 0}},     // slope 0.5: horizontal
        {dmLine, {20, 100}, {0, 100}},     // steep: vertical
        {dmLine, {-100, 110}, {-110, 110}}, // 45 degrees to the left
        {dmRect, {100, 40}, {100, 100}},   // squared
        {dmEllipse, {-30, 80}, {-80, 80}}};
    for (const auto &c : cases) {
        surface->Objects().clear();
        draw->SetDrawSurfaceMode(c.mode);
        surface->MouseDown(Qt::LeftButton, Qt::ControlModifier, 200, 200);
        surface->MouseMove(Qt::LeftButton, Qt::ControlModifier, 200 + c.to.x(), 200 + c.to.y());
        surface->MouseUp(Qt::LeftButton, Qt::ControlModifier, 200 + c.to.x(), 200 + c.to.y());
        ASSERT_EQ(surface->ObjectCount(), 1);
        EXPECT_EQ(Object(0).RealPts[1], QPointF(200, 200) + c.end) << c.mode << " " << c.to.x() << "," << c.to.y();
    }
}

TEST_F(SketchTest, ZoomToolSteps)
{
    // The left button zooms in by lowering the percentage, and the right button raises it. The
    // step shrinks with the zoom: 10 at 40, 5 at 30 and 12, and 2 at 10. From 2 the left button
    // goes to 1, not to 0.
    const struct { double zoom; Qt::MouseButton button; double after; } cases[] = {
        {40, Qt::LeftButton, 30}, {40, Qt::RightButton, 50}, {12, Qt::LeftButton, 7}, {2, Qt::LeftButton, 1},
        {30, Qt::LeftButton, 25}, {10, Qt::RightButton, 12}};
    draw->SetDrawSurfaceMode(dmZoom);
    for (const auto &c : cases) {
        surface->SetZoom(c.zoom);
        surface->MouseDown(c.button, Qt::NoModifier, 50, 50);
        surface->MouseUp(c.button, Qt::NoModifier, 50, 50);
        EXPECT_EQ(surface->CanvasZoom(), c.after) << c.zoom;
    }
}

TEST_F(SketchTest, ClickSelection)
{
    TKRDrawObject *back = surface->AddRect(0, 0, 100, 100);
    // Overlaps the first rectangle between 50 and 100, so a click at 75 lies in both and the order
    // has to decide.
    TKRDrawObject *front = surface->AddRect(50, 50, 150, 150);
    TKRDrawObject *other = surface->AddRect(300, 300, 400, 400);
    back->Selected = true;
    // The front-most object under the point only.
    Click(QPoint(75, 75));
    EXPECT_TRUE(front->Selected);
    EXPECT_FALSE(back->Selected);
    Click(QPoint(310, 310), Qt::ShiftModifier);
    EXPECT_TRUE(front->Selected);
    EXPECT_TRUE(other->Selected);
    // The measures follow the object just clicked: 100 inches are 8 feet 4.
    EXPECT_EQ(surface->MeasureText(), "Height= 8'  4\" and Width = 8'  4\"");
    // Shift-click on a selected object deselects it and keeps the rest.
    Click(QPoint(75, 75), Qt::ShiftModifier);
    EXPECT_FALSE(front->Selected);
    EXPECT_TRUE(other->Selected);
    // A click on nothing clears the selection.
    Click(QPoint(600, 600));
    EXPECT_FALSE(surface->AnySelected());
    // A rectangle selects what lies strictly inside it.
    Drag(QPoint(250, 250), QPoint(450, 450));
    EXPECT_TRUE(other->Selected);
    EXPECT_FALSE(front->Selected);
    // Sub-mode 1 is what a selection by rectangle leaves behind.
    EXPECT_EQ(surface->SelectSubMode(), 1);
}

TEST_F(SketchTest, HandleDragMoveAndFeedback)
{
    TKRDrawObject *rect = surface->AddRect(48, 48, 96, 96);
    rect->Selected = true;
    surface->MouseDown(Qt::LeftButton, Qt::NoModifier, 96, 96);
    // Pressing on the corner (96, 96) grabs its handle and fixes the opposite corner at (48, 48).
    // The pointer at y 130 is 10.83 steps and snaps to 132, so the height is 84 inches, or 7 feet.
    surface->MouseMove(Qt::LeftButton, Qt::NoModifier, 144, 130);
    EXPECT_EQ(surface->SelectSubMode(), 4);
    ASSERT_EQ(surface->FeedbackFigures().size(), 1u);
    EXPECT_EQ(surface->FeedbackFigures()[0].kind, TKRDrawSurface::Feedback::Rect);
    EXPECT_EQ(surface->MeasureText(), "Height= 7'  0\" and Width = 8'  0\"");
    surface->MouseUp(Qt::LeftButton, Qt::NoModifier, 144, 130);
    // During the drag only the feedback figure follows the pointer. The release sets the object's
    // points and removes the figure.
    EXPECT_EQ(rect->RealPts[0], QPointF(48, 48));
    EXPECT_EQ(rect->RealPts[1], QPointF(144, 132));
    EXPECT_TRUE(surface->FeedbackFigures().empty());

    // Dragging inside a selected object moves the selection by whole grid steps.
    surface->MouseDown(Qt::LeftButton, Qt::NoModifier, 70, 70);
    surface->MouseMove(Qt::LeftButton, Qt::NoModifier, 94, 82);
    // Sub-mode 5 is a move, as opposed to 4 for a handle. The pointer went 24 right and 12 down,
    // so both corners shift by exactly that and the size stays the same.
    EXPECT_EQ(surface->SelectSubMode(), 5);
    surface->MouseUp(Qt::LeftButton, Qt::NoModifier, 94, 82);
    EXPECT_EQ(rect->RealPts[0], QPointF(72, 60));
    EXPECT_EQ(rect->RealPts[1], QPointF(168, 144));

    // A text object has no handles: dragging at its corner moves it.
    TKRDrawObject *text = surface->AddText("Note", 300, 300, 300, 300);
    text->Selected = true;
    surface->MouseDown(Qt::LeftButton, Qt::NoModifier, 302, 302);
    surface->MouseMove(Qt::LeftButton, Qt::NoModifier, 326, 302);
    EXPECT_EQ(surface->SelectSubMode(), 5);
    surface->MouseUp(Qt::LeftButton, Qt::NoModifier, 326, 302);
    // The pointer moved 24 to the right, two grid steps, so 300 becomes 324.
    EXPECT_EQ(text->RealPts[0], QPointF(324, 300));
}

TEST_F(SketchTest, SmallMovesAreNotDrags)
{
    draw->SetDrawSurfaceMode(dmLine);
    surface->MouseDown(Qt::LeftButton, Qt::NoModifier, 30, 30);
    // A movement of one pixel is too small to count as a drag, so no feedback figure appears yet.
    surface->MouseMove(Qt::LeftButton, Qt::NoModifier, 31, 30);
    EXPECT_TRUE(surface->FeedbackFigures().empty());
    surface->MouseMove(Qt::LeftButton, Qt::NoModifier, 80, 30);
    ASSERT_EQ(surface->FeedbackFigures().size(), 1u);
    // The ends snap before measuring: 30 goes back to 24 and 80 to 72, which leaves 48 inches.
    EXPECT_EQ(surface->MeasureText(), "Length= 4'  0\"");
    // A move without the button ends the drag: the release creates nothing.
    surface->MouseMove(Qt::NoButton, Qt::NoModifier, 90, 30);
    surface->MouseUp(Qt::LeftButton, Qt::NoModifier, 90, 30);
    EXPECT_EQ(surface->ObjectCount(), 1); // line tools create on release whatever the button state
}

TEST_F(SketchTest, DoubleClickEditsTextAndLabels)
{
    ScopedMessageRecorder messages;
    TKRDrawObject *label = surface->AddLabelLine("Old", 48, 200, 200, 200);
    TKRDrawObject *rect = surface->AddRect(0, 0, 24, 24);
    label->Selected = rect->Selected = true;
    Click(QPoint(30, 500)); // on nothing: sub-mode 2 and the selection cleared
    // The click has just cleared both flags, so they are set again. DblClick takes no position and
    // works from the sub-mode that the last click left.
    label->Selected = rect->Selected = true;
    messages->pushInput(QString("New"));
    surface->DblClick();
    EXPECT_EQ(label->Text, "New");
    EXPECT_EQ(rect->Text, "New"); // applied to every selected object
}

TEST_F(SketchTest, ViewOnlyIgnoresPresses)
{
    // The mode is still set afterwards, so it is the view-only flag that must stop the presses
    // from drawing.
    draw->SetViewOnly(true);
    draw->SetDrawSurfaceMode(dmLine);
    Drag(QPoint(0, 0), QPoint(100, 100));
    EXPECT_EQ(surface->ObjectCount(), 0);
}

TEST_F(SketchTest, FileFormats)
{
    orv::test::TempDir dir;
    surface->AddRect(96, 96, 480, 240)->Selected = true;
    surface->AddLine(0, 0, 96, 0);
    // Format 0 keeps what the file held and was not rewritten.
    const QString ini = dir.file("drawing.ini");
    // The file already holds a foreign section, which must survive, and an outdated canvas value,
    // which must be replaced by 960.
    orv::test::writeFile(ini, "[Other]\r\nKeep=1\r\n[Canvas]\r\nVirtualSize=5\r\n");
    ASSERT_TRUE(surface->SaveToIniFile(ini, 0, 0));
    const QByteArray text = orv::test::readFile(ini);
    EXPECT_TRUE(text.startsWith("[Other]\r\nKeep=1\r\n\r\n[Canvas]\r\nVirtualSize=960\r\n"));
    TKRDraw other;
    other.LoadFromFile(ini, 0);
    EXPECT_EQ(other.DrawSurfaceObjCount(), 2);
    // Loading a file that does not exist empties the drawing instead of keeping the two objects
    // loaded before.
    other.LoadFromFile(dir.file("missing.ini"), 0);
    EXPECT_EQ(other.DrawSurfaceObjCount(), 0);

    ASSERT_TRUE(surface->SaveToIniFile(dir.file("drawing.bmp"), 0, 1));
    EXPECT_EQ(QImage(dir.file("drawing.bmp")).size(), QSize(300, 300));

    // Format 2: the objects alone fitted to the size, as a picture of the report engine.
    const report::Picture picture = surface->ExportPicture(192);
    // A size of 192 comes out as a width of about 2.0, so 96 of them make one unit of the
    // picture's size. The tolerance allows for rounding to whole pixels.
    EXPECT_NEAR(picture.size().width(), 2.0, 0.05);
    EXPECT_FALSE(picture.isEmpty());
    // The rectangle was selected before the export, and the selection is not put back afterwards.
    // The start size is.
    EXPECT_FALSE(surface->AnySelected());
    EXPECT_EQ(surface->StartSize(), 960);
    surface->SetStretchPrinting(false);
    // The width has to be the same with stretching turned off.
    EXPECT_NEAR(surface->ExportPicture(192).size().width(), 2.0, 0.05);
    ASSERT_TRUE(surface->SaveToIniFile(dir.file("drawing.kvp"), 192, 2));
    EXPECT_GT(QFileInfo(dir.file("drawing.kvp")).size(), 0);
}
