/*
 * Tests the small sketch dialogs one at a time, mostly by setting their values, clicking their
 * buttons and reading the values back. The canvas dialog corrects bad entries when it closes, the
 * style dialogs turn buttons into style numbers, and the text dialog opens the rotate dialog from
 * inside itself. That nested pair is run through a replaced modal runner, which the tests must put
 * back. The compass dialog differs in that it writes straight to a table field.
 */
#include "sketch/screens/KRCanvasOptions.h"
#include "sketch/screens/KRFillStyle.h"
#include "sketch/screens/KRRotate.h"
#include "sketch/screens/KRTextSpec.h"
#include "sketch/screens/MTOrient.h"

#include "controls/ModalRunner.h"
#include "foundation/tests/ClaimFixture.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// ---- canvas options ----

struct CanvasCase {
    // The name becomes the last part of the test name, so it must be unique among the cases and
    // made of letters, digits or underscores.
    const char *name;
    int feet, dotFeet, dotInches;
    bool cancel;
    int result; // QDialog result, or -1 while the dialog stays open
    QString message;
    // What the boxes hold after the click, with feet and inches per dot added up: 1 foot 6 inches
    // is 18.
    int feetAfter, inchesAfter;
};

class CanvasOptionsTest : public ::testing::TestWithParam<CanvasCase> {};

TEST_P(CanvasOptionsTest, EveryCloseIsChecked)
{
    const CanvasCase &c = GetParam();
    orv::ScopedMessageRecorder rec;
    TForm_KRCanvasOptions dialog;
    // A valid starting state of 100 feet with 1 foot per dot, so that a message can come only from
    // the entries made below.
    dialog.CanvasSize = 1200;
    dialog.Zoom = 40;
    dialog.Spacing = 12;
    dialog.show();
    dialog.SE_CanvasFeet->setValue(c.feet);
    dialog.SE_DotFeet->setValue(c.dotFeet);
    dialog.SE_DotInches->setValue(c.dotInches);
    (c.cancel ? dialog.CancelBtn : dialog.OKBtn)->click();
    // A negative result in the case means that the click was refused and the dialog is still open,
    // so its result is not looked at.
    EXPECT_EQ(dialog.isVisible(), c.result < 0);
    if (c.result >= 0) {
        EXPECT_EQ(dialog.result(), c.result);
    }
    EXPECT_EQ(rec->texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    EXPECT_EQ(dialog.SE_CanvasFeet->value(), c.feetAfter);
    EXPECT_EQ(dialog.SE_DotFeet->value() * 12 + dialog.SE_DotInches->value(), c.inchesAfter);
}

// A canvas of 25 feet is raised to 30 with a message and the dialog stays open, even on Cancel.
// 600 is cut to 500 by the box itself, so it is accepted without a message. A spacing of 0 is
// refused and becomes 1 inch.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasOptionsTest,
    ::testing::Values(
        CanvasCase{"Accepted", 100, 1, 6, false, QDialog::Accepted, {}, 100, 18},
        CanvasCase{"TooSmall", 25, 1, 0, false, -1, "Canvas Size must be greater than or equal to 30 Feet.", 30, 12},
        CanvasCase{"TooSmallOnCancel", 25, 1, 0, true, -1, "Canvas Size must be greater than or equal to 30 Feet.", 30,
                   12},
        CanvasCase{"TooLargeKeepsRange", 600, 1, 0, false, QDialog::Accepted, {}, 500, 12},
        CanvasCase{"NoSpacing", 100, 0, 0, false, -1, "Feet and Inches per Dot must be at least 1\".", 100, 1},
        CanvasCase{"CancelValid", 100, 2, 0, true, QDialog::Rejected, {}, 100, 24}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CanvasOptions, ShowsAndGivesTheHeldValues)
{
    orv::ScopedMessageRecorder rec;
    TForm_KRCanvasOptions dialog;
    // The values are held in inches and shown in feet: 2400 is 200 feet, and a spacing of 30 is 2
    // feet 6 inches. The size and spacing must come back unchanged after OK.
    dialog.CanvasSize = 2400;
    dialog.Zoom = 7;
    dialog.Spacing = 30;
    dialog.ShowGrid = true;
    dialog.show();
    EXPECT_EQ(dialog.SE_CanvasFeet->value(), 200);
    EXPECT_EQ(dialog.SE_Zoom->value(), 10); // below its range
    EXPECT_EQ(dialog.SE_DotFeet->value(), 2);
    EXPECT_EQ(dialog.SE_DotInches->value(), 6);
    EXPECT_TRUE(dialog.CB_ShowGrid->isChecked());
    dialog.SE_Zoom->setValue(60);
    dialog.CB_ShowGrid->setChecked(false);
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.CanvasSize, 2400);
    EXPECT_EQ(dialog.Zoom, 60);
    EXPECT_EQ(dialog.Spacing, 30);
    EXPECT_FALSE(dialog.ShowGrid);
}

// ---- fill and line style ----

TEST(FillStyle, ButtonsStandForTheirStyles)
{
    // Buttons in order: Solid, Clear, BDiagonal, FDiagonal, Cross, DiagCross, Horizontal, Vertical.
    const int styles[] = {0, 1, 5, 4, 6, 7, 2, 3};
    // The position in the array is the button and the value is its style number, and the two
    // orders differ: the third button stands for style 5.
    for (int i = 0; i < 8; ++i) {
        TForm_KRFillStyle dialog;
        dialog.SetBrushStyle(styles[i]);
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(dialog.Buttons[j]->isChecked(), i == j) << i << " " << j;
        // Clicks the next button along, with the last one wrapping round to the first, so the
        // returned style differs from the one that was set.
        dialog.Buttons[(i + 1) % 8]->click();
        dialog.OKBtn->click();
        EXPECT_EQ(dialog.BrushStyle(), styles[(i + 1) % 8]);
    }
    TForm_KRFillStyle cancelled;
    cancelled.SetBrushStyle(6);
    cancelled.Buttons[0]->click();
    // The click on another button counts only with OK, so after Cancel the dialog still gives 6.
    cancelled.CancelBtn->click();
    EXPECT_EQ(cancelled.BrushStyle(), 6);
}

TEST(PenStyle, OnlyASolidLineCanBeThick)
{
    TForm_KRPenStyle dialog;
    dialog.SetPenStyle(0);
    dialog.SetThick(true);
    EXPECT_TRUE(dialog.Buttons[0]->isChecked());
    // Choosing a dashed line both clears and disables the thick box. Going back to solid enables
    // it again but does not tick it, so the test ticks it itself.
    dialog.findChild<QRadioButton *>(QStringLiteral("RB_Dash"))->click();
    EXPECT_FALSE(dialog.CB_Thick->isChecked());
    EXPECT_FALSE(dialog.CB_Thick->isEnabled());
    dialog.Buttons[0]->click();
    EXPECT_TRUE(dialog.CB_Thick->isEnabled());
    dialog.CB_Thick->setChecked(true);
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.PenStyle(), 0);
    EXPECT_TRUE(dialog.Thick());
}

TEST(PenStyle, InsideFrameHasNoButton)
{
    TForm_KRPenStyle dialog;
    // A style with a button is set first, so the test also shows that the old button is released.
    // Closing with OK and no choice made must keep 6 and not fall back to a style that has a
    // button.
    dialog.SetPenStyle(2);
    dialog.SetPenStyle(6);
    for (QRadioButton *button : dialog.Buttons)
        EXPECT_FALSE(button->isChecked());
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.PenStyle(), 6);
}

// ---- text and rotation ----

TEST(Rotate, TrackBarAndSpinEditFollowEachOther)
{
    TForm_KRRotate dialog;
    dialog.SetAngle(45);
    EXPECT_EQ(dialog.TrackBar1->value(), 45);
    dialog.TrackBar1->setValue(90);
    EXPECT_EQ(dialog.Angle(), 90);
    // An angle above the range ends at its limit, 360, and is not wrapped round to 40.
    dialog.SetAngle(400);
    EXPECT_EQ(dialog.Angle(), 360);
    EXPECT_EQ(dialog.TrackBar1->tickInterval(), 15);
}

TEST(Rotate, PreviewTurnsTheWordCounterClockwise)
{
    // A new QImage holds undefined pixels, so the checks for white below depend on the preview
    // painting its whole background.
    QImage flat(100, 100, QImage::Format_RGB32), upright(100, 100, QImage::Format_RGB32);
    for (auto [image, angle] : {std::pair{&flat, 0}, std::pair{&upright, 90}}) {
        // The painter ends with each pass of the loop, so the painting is finished before pixels
        // are read.
        QPainter painter(image);
        PaintRotatePreview(painter, QFont(), angle);
    }
    // True as soon as one pixel in the box is not pure white. The edges count as inside, since
    // bottom() and right() are the last row and column of a QRect.
    auto inkIn = [](const QImage &image, const QRect &box) {
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    };
    // The word starts at the middle of the image. At 0 degrees it runs to the right and leaves the
    // upper part empty; at 90 it runs towards y = 0 and leaves the lower right empty.
    EXPECT_TRUE(inkIn(flat, QRect(52, 50, 40, 20)));
    EXPECT_FALSE(inkIn(flat, QRect(40, 0, 60, 48)));
    EXPECT_TRUE(inkIn(upright, QRect(50, 5, 20, 43))); // rising from (50, 50)
    EXPECT_FALSE(inkIn(upright, QRect(52, 52, 48, 48)));
}

TEST(TextSpec, RotateButtonKeepsTheAngleOnCancel)
{
    int answers = 0;
    int nextAngle = 0;
    bool acceptRotate = true;
    // One runner serves both dialogs, because clicking Rotate calls it again while the text dialog
    // is still being answered. The cast tells which of the two it has been given.
    auto previous = orv::controls::SetModalRunner([&](QDialog &dialog) {
        ++answers;
        auto *rotate = qobject_cast<TForm_KRRotate *>(&dialog);
        if (rotate) {
            EXPECT_EQ(rotate->windowTitle(), "Rotate Angle");
            rotate->SetAngle(nextAngle);
            return int(acceptRotate ? QDialog::Accepted : QDialog::Rejected);
        }
        auto *text = qobject_cast<TForm_KRTextSpec *>(&dialog);
        EXPECT_NE(text, nullptr);
        EXPECT_EQ(text->Edit1->text(), "Kitchen");
        EXPECT_EQ(text->Label1->text(), "Edit Text");
        // Has to be set before the click, since the nested call reads it. The first turn to 30 is
        // accepted and the second to 200 is cancelled, so 30 remains.
        nextAngle = 30;
        text->BB_Rotate->click();
        acceptRotate = false;
        nextAngle = 200;
        text->BB_Rotate->click();
        text->Edit1->setText("Den");
        return int(QDialog::Accepted);
    });
    QString text = QStringLiteral("Kitchen");
    int angle = 10;
    EXPECT_TRUE(EditTextAndAngle(nullptr, text, angle, true, QStringLiteral("Edit Text")));
    EXPECT_EQ(text, "Den");
    EXPECT_EQ(angle, 30);
    // One text dialog and two rotate dialogs.
    EXPECT_EQ(answers, 3);
    // The runner refers to local variables of this test, so it must be replaced before they are
    // gone.
    orv::controls::SetModalRunner(previous);
}

TEST(TextSpec, LabelToolHidesTheRotateButtonAndCancelChangesNothing)
{
    auto previous = orv::controls::SetModalRunner([](QDialog &dialog) {
        auto *text = qobject_cast<TForm_KRTextSpec *>(&dialog);
        EXPECT_TRUE(text->BB_Rotate->isHidden());
        EXPECT_EQ(text->windowTitle(), "Text Attributes");
        // The edit box is changed before the dialog is rejected, so an unchanged text shows that
        // the entry was dropped.
        text->Edit1->setText("changed");
        return int(QDialog::Rejected);
    });
    QString text = QStringLiteral("kept");
    int angle = 0;
    EXPECT_FALSE(EditTextAndAngle(nullptr, text, angle, false));
    EXPECT_EQ(text, "kept");
    orv::controls::SetModalRunner(previous);
}

// ---- compass heading ----

class CompassTest : public orv::test::OneClaimDataRoot {};

TEST_F(CompassTest, ChoosingAHeadingWritesTheField)
{
    makeClaim({"CLAIMS.DB"}, {"DIAGS.DB"}, {{"ClaimNumber", QStringLiteral("F-1")}});
    orv::db::Table diags(claimDir, QStringLiteral("DIAGS.DB"));
    diags.open();
    orv::test::addRow(diags, {{"UniqueTransaction", 1001}, {"Orientation", QStringLiteral("North")}});
    orv::dataui::DataSource source(&diags);
    TForm_MTOrient dialog;
    dialog.SetDataSource(&source);
    EXPECT_EQ(dialog.windowTitle(), "Compass Heading");
    EXPECT_EQ(dialog.DBListBox1->currentItem()->text(), "North");
    // Moving the selection is enough to write the heading into the field, without closing the
    // dialog. The row stays unsaved until the caller posts it.
    dialog.DBListBox1->setCurrentRow(3);
    EXPECT_EQ(diags.fieldByName("Orientation")->asString(), "East");
    diags.post();
    // Raises the list's signal directly in place of a mouse event. A double click must also close
    // the dialog as accepted.
    dialog.DBListBox1->itemDoubleClicked(dialog.DBListBox1->item(4));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
