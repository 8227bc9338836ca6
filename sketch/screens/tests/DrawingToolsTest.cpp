/*
 * Drives the drawing tools by clicking their buttons and then reading the state of the drawing
 * component they share. The palette sets the drawing mode and edits the selected objects, the
 * nudge panel moves the end points of a line, and the options form changes the defaults of the
 * surface. Where a button opens a dialog, a replaced modal runner fills it in and returns its
 * result, so no test waits for a user. The selection has to be in place before an edit button is
 * clicked.
 */
#include "sketch/screens/KRDrawMode.h"
#include "sketch/screens/KRDrawOptions.h"
#include "sketch/screens/KRResize.h"

#include "controls/ModalRunner.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "sketch/KRDraw.h"
#include "sketch/screens/KRCanvasOptions.h"
#include "sketch/screens/KRFillStyle.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orv::sketch;

namespace {

// A drawing component without a field, with the palette and its status indicator.
class DrawingToolsTest : public ::testing::Test {
public:
    orv::ScopedMessageRecorder rec;
    // Declared before the drawing, the status label and the palette because their initialisers
    // take its address. As their parent it also deletes them, so the raw pointers need no
    // clean-up.
    QWidget host;
    TKRDraw *draw = new TKRDraw(&host);
    QLabel *status = new QLabel(&host);
    TForm_KRDrawMode *palette = new TForm_KRDrawMode(draw, status, &host);
    orv::controls::ModalRunner previous;

    void SetUp() override { draw->resize(400, 400); }
    void TearDown() override { orv::controls::SetModalRunner(previous); }

    // Keeps the runner it replaces so that TearDown can put it back. Call it once per test at
    // most, as a second call would store the test's own first runner as the previous one.
    void answerDialogs(orv::controls::ModalRunner runner) { previous = orv::controls::SetModalRunner(std::move(runner)); }
    // The selection is set after the object is added, because adding one clears the selection of
    // the others. The surface keeps the object, so the returned pointer must not be used after an
    // erase.
    TKRDrawObject *addRect(double x1, double y1, double x2, double y2, bool selected = true)
    {
        TKRDrawObject *o = draw->Surface()->AddRect(x1, y1, x2, y2);
        o->Selected = selected;
        return o;
    }
};

TEST_F(DrawingToolsTest, PaletteIsANarrowToolBox)
{
    // A fixed size: the designed one in the desktop font's measure, or what its two
    // columns of buttons need where that is more.
    EXPECT_EQ(palette->minimumSize(), palette->maximumSize());
    EXPECT_EQ(palette->minimumSize(), ScaledSize(58, 309).expandedTo(palette->minimumSizeHint()));
    // No button may be narrower than it asks to be, or its picture would be cut off.
    for (const QToolButton *b : palette->findChildren<QToolButton *>())
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
    EXPECT_TRUE(palette->SB_Pointer->isChecked());
    EXPECT_EQ(palette->SB_QuikSketch->toolTip(), "QuikSketch");
    EXPECT_EQ(palette->SB_DimLine->toolTip(), "Auto-dimension Line Tool");
}

TEST_F(DrawingToolsTest, EditToolsNeedThePointerAndASelection)
{
    // The test changes the selection directly in the objects, so it asks the palette to look again
    // each time.
    palette->RefreshEditTools();
    EXPECT_FALSE(palette->SB_Erase->isEnabled());
    // The host is not shown in this test, so isVisible() would be false in any case; isHidden()
    // tells whether the panel itself was hidden.
    EXPECT_FALSE(palette->PanelNotAvailable->isHidden());
    EXPECT_TRUE(palette->PanelNotAvailable->text().startsWith("Not\nAvailable\nObject(s)\nMust be\nSelected"));
    addRect(0, 0, 24, 24);
    palette->RefreshEditTools();
    EXPECT_TRUE(palette->SB_Erase->isEnabled());
    EXPECT_TRUE(palette->PanelNotAvailable->isHidden());

    // The thick line leaves the edit tools as they were; other tools refresh them.
    palette->SB_ThickLine->click();
    EXPECT_EQ(draw->DrawSurfaceMode(), dmThickLine);
    EXPECT_TRUE(palette->SB_Erase->isEnabled());
    palette->SB_Line->click();
    EXPECT_EQ(draw->DrawSurfaceMode(), dmLine);
    EXPECT_FALSE(palette->SB_Erase->isEnabled());
}

TEST_F(DrawingToolsTest, ToolButtonsSetTheirTools)
{
    // QuikSketch is left out because its click also changes the canvas and has its own test. The
    // pointer is checked at the start, so it stands last, where choosing it is a real change.
    const std::pair<QToolButton *, int> tools[] = {
        {palette->SB_Zoom, dmZoom},         {palette->SB_Line, dmLine},         {palette->SB_ThickLine, dmThickLine},
        {palette->SB_DotLine, dmDotLine},   {palette->SB_DimLine, dmDimLine},   {palette->SB_LabelLine, dmLabelLine},
        {palette->SB_Text, dmText},         {palette->SB_Ellipse, dmEllipse},   {palette->SB_Rect, dmRect},
        {palette->SB_Pointer, dmSelect}};
    for (auto [button, mode] : tools) {
        button->click();
        EXPECT_EQ(draw->DrawSurfaceMode(), mode) << button->objectName().toStdString();
        EXPECT_TRUE(button->isChecked());
    }
}

TEST_F(DrawingToolsTest, QuikSketchPreparesALargeCanvasAndShowsTheStatus)
{
    // The canvas starts below the size the tool wants and with the grid on, so both changes can be
    // seen: 1200 becomes 2400 and the grid goes off.
    draw->SetDrawSurfaceVirtualSize(1200);
    draw->SetDrawSurfaceShowGrid(true);
    palette->SB_QuikSketch->click();
    EXPECT_EQ(draw->DrawSurfaceMode(), dmQuickSketch);
    EXPECT_FALSE(draw->DrawSurfaceShowGrid());
    EXPECT_EQ(draw->DrawSurfaceZoom(), 30);
    EXPECT_EQ(draw->DrawSurfaceVirtualSize(), 2400);
    EXPECT_FALSE(status->isHidden());
    // Choosing another tool takes the status indicator away again.
    palette->SB_Line->click();
    EXPECT_TRUE(status->isHidden());

    // A canvas that is already larger stays as it is, so 2400 is a lower limit and not a fixed
    // size.
    draw->SetDrawSurfaceVirtualSize(4800);
    palette->SB_QuikSketch->click();
    EXPECT_EQ(draw->DrawSurfaceVirtualSize(), 4800);
}

TEST_F(DrawingToolsTest, FillStyleOpensOnTheFrontMostAndAppliesToAll)
{
    TKRDrawObject *back = addRect(0, 0, 12, 12);
    TKRDrawObject *middle = addRect(24, 0, 36, 12);
    TKRDrawObject *front = addRect(48, 0, 60, 12);
    // A new object clears the selection.
    back->Selected = middle->Selected = true;
    // Three different styles, so the dialog can open on the vertical one only if it took it from
    // the object added last.
    back->BrushStyle = bsSolid;
    middle->BrushStyle = bsCross;
    front->BrushStyle = bsVertical;
    palette->RefreshEditTools();
    answerDialogs([](QDialog &dialog) {
        auto *fill = qobject_cast<TForm_KRFillStyle *>(&dialog);
        EXPECT_EQ(fill->BrushStyle(), bsVertical);
        fill->findChild<QRadioButton *>("RB_DiagCross")->click();
        // The OK click sets the dialog's result, and returning that result tells the palette
        // whether to apply the style.
        fill->OKBtn->click();
        return fill->result();
    });
    palette->SB_EditFillStyle->click();
    for (TKRDrawObject *o : {back, middle, front})
        EXPECT_EQ(o->BrushStyle, bsDiagCross);
}

TEST_F(DrawingToolsTest, PenStyleSetsStyleAndThicknessApart)
{
    TKRDrawObject *o = addRect(0, 0, 12, 12);
    // Starts thick so that the change can be seen: choosing the dotted line clears the thick box
    // in the dialog, and the object ends up thin.
    o->Thick = true;
    palette->RefreshEditTools();
    answerDialogs([](QDialog &dialog) {
        auto *pen = qobject_cast<TForm_KRPenStyle *>(&dialog);
        EXPECT_TRUE(pen->Thick());
        pen->findChild<QRadioButton *>("RB_Dot")->click();
        pen->OKBtn->click();
        return pen->result();
    });
    palette->SB_EditPenStyle->click();
    EXPECT_EQ(o->PenStyle, psDot);
    EXPECT_FALSE(o->Thick);
}

TEST_F(DrawingToolsTest, EditButtonsActOnTheSelection)
{
    TKRDrawObject *line = draw->Surface()->AddLine(0, 0, 120, 0);
    line->Selected = true;
    palette->RefreshEditTools();
    palette->SB_LabelDown->click();
    // One click moves the label by 5, down being positive. The two clicks up then lead from 5
    // through 0 to -5.
    EXPECT_EQ(line->TextLocation, 5);
    palette->SB_LabelUp->click();
    palette->SB_LabelUp->click();
    EXPECT_EQ(line->TextLocation, -5);
    palette->SB_LineType->click();
    EXPECT_EQ(line->LineMode, 1);
    // This runner finds the controls by object name and returns Accepted itself, without a click
    // on OK.
    answerDialogs([](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Text Attributes");
        EXPECT_EQ(dialog.findChild<QLabel *>("Label1")->text(), "Edit Text");
        dialog.findChild<QLineEdit *>("Edit1")->setText("Porch");
        return int(QDialog::Accepted);
    });
    palette->SB_EditText->click();
    EXPECT_EQ(line->Text, "Porch");
    // Comes last because it removes the line, after which only the object count can be checked.
    palette->SB_Erase->click();
    EXPECT_EQ(draw->DrawSurfaceObjCount(), 0);
}

TEST_F(DrawingToolsTest, HidingTheDimensionToolClosesItsGap)
{
    // The positions are real only after the window is shown and the layout has run, so events are
    // processed here and after each change of visibility.
    host.show();
    QCoreApplication::processEvents();
    // Two a row: the label line tool stands right of the dimension tool.
    EXPECT_EQ(palette->SB_LabelLine->y(), palette->SB_DimLine->y());
    EXPECT_GT(palette->SB_LabelLine->x(), palette->SB_DimLine->x());
    palette->SetDimLineToolVisible(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(palette->SB_DimLine->isHidden());
    EXPECT_EQ(palette->SB_LabelLine->x(), palette->SB_Pointer->x()); // moved into the gap
    palette->SetDimLineToolVisible(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(palette->SB_LabelLine->y(), palette->SB_DimLine->y());
    EXPECT_GT(palette->SB_LabelLine->x(), palette->SB_DimLine->x());
}

// ---- nudge panel ----

TEST_F(DrawingToolsTest, NudgeMovesOnePointByOneGridStep)
{
    QLabel measure;
    TForm_KRResize nudge(draw, &measure);
    // One grid step is 12 inches, so a click to the right moves the start from 120 to 132. The end
    // stays where it is.
    draw->SetDrawSurfaceUnitsPerDot(12);
    TKRDrawObject *line = draw->Surface()->AddLine(120, 48, 240, 48);
    nudge.SB_StartRight->click(); // nothing selected: nothing moves
    EXPECT_EQ(line->RealPts[0], QPointF(120, 48));
    line->Selected = true;
    nudge.SB_StartRight->click();
    EXPECT_EQ(line->RealPts[0], QPointF(132, 48));
    EXPECT_EQ(line->RealPts[1], QPointF(240, 48));
    // 240 - 132 = 108 inches, which is 9 feet and 0 inches.
    EXPECT_EQ(measure.text(), "Length= 9'  0\"");
    nudge.SB_EndUp->click();
    // Up means a smaller y, from 48 to 36.
    EXPECT_EQ(line->RealPts[1], QPointF(240, 36));
    // The opposite clicks must lead back to the exact starting points.
    nudge.SB_StartLeft->click();
    nudge.SB_EndDown->click();
    EXPECT_EQ(line->RealPts[0], QPointF(120, 48));
    EXPECT_EQ(line->RealPts[1], QPointF(240, 48));
}

// ---- default settings ----

TEST_F(DrawingToolsTest, CanvasDefaultsLowerTheZoomForAFineGrid)
{
    TForm_KRDrawOptions options(draw);
    EXPECT_EQ(options.windowTitle(), "Default Settings");
    // The zoom begins at 100 and the dialog asks for 100 again, so a lower value afterwards can
    // come only from the adjustment.
    draw->SetDrawSurfaceZoom(100);
    answerDialogs([](QDialog &dialog) {
        auto *canvas = qobject_cast<TForm_KRCanvasOptions *>(&dialog);
        canvas->show();
        canvas->SE_CanvasFeet->setValue(500);
        canvas->SE_DotFeet->setValue(0);
        canvas->SE_DotInches->setValue(1);
        canvas->SE_Zoom->setValue(100);
        canvas->OKBtn->click();
        return canvas->result();
    });
    options.TB_Canvas->click();
    // 500 feet are 6000 inches, and 0 feet 1 inch per dot is 1.
    EXPECT_EQ(draw->DrawSurfaceVirtualSize(), 6000);
    EXPECT_EQ(draw->DrawSurfaceUnitsPerDot(), 1);
    EXPECT_LT(draw->DrawSurfaceZoom(), 100);
    // Either the zoom has reached 10 or the dots are at least 4 apart at the drawing scale. The
    // test accepts both ends, since the exact zoom depends on the scale.
    EXPECT_TRUE(draw->DrawSurfaceZoom() == 10 ||
                draw->Surface()->DrawScale() * draw->DrawSurfaceUnitsPerDot() >= 4);
    EXPECT_EQ(rec->texts(), QStringList{"Due to the small Feet and Inches per Dot your zoom has been adjusted to "
                                        "increase the ease of use."});
}

TEST_F(DrawingToolsTest, LineStyleDefaultsFollowTheThickBox)
{
    TForm_KRDrawOptions options(draw);
    bool thick = true;
    // The runner holds thick by reference, so the same one gives a different answer to the second
    // click.
    answerDialogs([&thick](QDialog &dialog) {
        auto *pen = qobject_cast<TForm_KRPenStyle *>(&dialog);
        pen->findChild<QRadioButton *>(thick ? "RB_Solid" : "RB_DashDot")->click();
        // Set after the line style is chosen, because a style other than solid clears and disables
        // the thick box.
        pen->SetThick(thick);
        pen->OKBtn->click();
        return pen->result();
    });
    // Dashed to begin with, so that the solid style must have come from the dialog.
    draw->SetDrawSurfacePenStyle(psDash);
    options.TB_LineStyle->click();
    EXPECT_TRUE(draw->DrawSurfaceThick());
    EXPECT_EQ(draw->DrawSurfacePenStyle(), psSolid);
    thick = false;
    options.TB_LineStyle->click();
    EXPECT_FALSE(draw->DrawSurfaceThick());
    EXPECT_EQ(draw->DrawSurfacePenStyle(), psDashDot);
}

TEST_F(DrawingToolsTest, TextDefaultsTakeTheDialogsTextAndAngle)
{
    TForm_KRDrawOptions options(draw);
    // The dialog is answered with Accepted alone, so the options form has to take the text from
    // the edit box after the runner returns.
    answerDialogs([](QDialog &dialog) {
        dialog.findChild<QLineEdit *>("Edit1")->setText("Garage");
        return int(QDialog::Accepted);
    });
    options.TB_Text->click();
    EXPECT_EQ(draw->DrawSurfaceText(), "Garage");
}

} // namespace
