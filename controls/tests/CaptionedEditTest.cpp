/*
 * Checks an edit box with captions above it, mostly by setting a property on the outer control and
 * reading the effect from the inner QLineEdit or the caption labels. Each test or table case
 * builds its own shown form, so sizes and fonts start from the defaults. Layout is tested by
 * asking for a size that is too small and looking at what the control settles on. The last test
 * covers the base class, whose unimplemented operations throw.
 */
#include "controls/VZMGEdit.h"
#include "platform/core/Errors.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv::controls;

namespace {

// The edit is created before show() so that it is shown with the form; a child added to a visible
// parent stays hidden until shown itself. The form owns the edit and deletes it.
struct CaptionedForm {
    CaptionedForm()
    {
        edit = new TMagicCaptionedEdit(&form);
        form.show();
    }
    QWidget form;
    TMagicCaptionedEdit *edit = nullptr;
};

// The caption size is a percentage of the edit's size in whole points: 80% of 8 is 6.4, giving 6,
// and 90% of 9 is 8.1, giving 8.
TEST(TMagicCaptionedEdit, CaptionFontFollowsTheEditFont)
{
    struct Case {
        int editPoints;
        int percent;
        int captionPoints;
    } cases[] = {{8, 80, 6}, {8, 100, 8}, {9, 90, 8}};
    for (const Case &c : cases) {
        CaptionedForm f;
        f.edit->SetFont(QFont(QStringLiteral("Arial"), c.editPoints));
        f.edit->SetCaptionFontPercent(c.percent);
        EXPECT_EQ(f.edit->CaptionLabel()->font().pointSize(), c.captionPoints) << c.editPoints << " " << c.percent;
        EXPECT_EQ(f.edit->CaptionRightLabel()->font().pointSize(), c.captionPoints);
    }
}

TEST(TMagicCaptionedEdit, KeepsRoomForItsCaptionsAndEdit)
{
    CaptionedForm f;
    f.edit->SetCaption(QStringLiteral("Date Taken"));
    // The request is smaller than the contents, so the control has to grow back to its minimum:
    // caption height plus edit box height, and at least the caption's width.
    f.edit->resize(5, 5);
    // Without a right caption no gap is added.
    EXPECT_GE(f.edit->width(), f.edit->CaptionLabel()->width());
    EXPECT_LT(f.edit->width(), f.edit->CaptionLabel()->width() + f.edit->CaptionLabel()->font().pointSize());
    EXPECT_EQ(f.edit->height(), f.edit->CaptionHeight() + f.edit->EditBoxHeight());
    EXPECT_EQ(f.edit->EditBox()->y(), f.edit->CaptionHeight());

    f.edit->SetCaptionRight(QStringLiteral("Right"));
    f.edit->resize(5, 5);
    // The gap between the two captions equals the caption font's point size, used as pixels. At
    // minimum width the right caption ends exactly at the control's right edge.
    const int gap = f.edit->CaptionLabel()->font().pointSize();
    EXPECT_EQ(f.edit->width(), f.edit->CaptionLabel()->width() + f.edit->CaptionRightLabel()->width() + gap);
    EXPECT_EQ(f.edit->CaptionRightLabel()->x() + f.edit->CaptionRightLabel()->width(), f.edit->width());
}

TEST(TMagicCaptionedEdit, ForwardsTextAndChange)
{
    CaptionedForm f;
    int changes = 0;
    QObject::connect(f.edit, &TMagicCaptionedEdit::OnChange, [&changes] { ++changes; });
    f.edit->SetText(QStringLiteral("03/04/2025"));
    EXPECT_EQ(f.edit->EditBox()->text(), QStringLiteral("03/04/2025"));
    // One SetText() must raise exactly one change, not one from the box and another from the outer
    // control.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.edit->CaptionLabel()->buddy(), f.edit->EditBox());
}

TEST(TMagicCaptionedEdit, EditPropertiesAreTheEditBoxs)
{
    CaptionedForm f;
    QLineEdit *box = f.edit->EditBox();
    // These are the defaults, so they must be read before any setter below runs.
    EXPECT_EQ(f.edit->MaxLength(), 32);
    EXPECT_TRUE(f.edit->AutoSize());
    EXPECT_TRUE(f.edit->AutoSelect());
    EXPECT_EQ(f.edit->BorderStyle(), bsSingle);
    EXPECT_EQ(f.edit->CharCase(), ecNormal);
    EXPECT_EQ(f.edit->DragMode(), dmManual);

    // The limit is set first, so the seven characters are cut to the first five.
    f.edit->SetMaxLength(5);
    f.edit->SetText(QStringLiteral("1234567"));
    EXPECT_EQ(f.edit->Text(), QStringLiteral("12345"));
    f.edit->SetHint(QStringLiteral("The date the photo was taken"));
    EXPECT_EQ(box->toolTip(), QStringLiteral("The date the photo was taken"));
    f.edit->SetColor(Qt::yellow);
    // QPalette::Base is the role a line edit paints its text background with.
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(f.edit->Color(), QColor(Qt::yellow));
    f.edit->SetCursor(Qt::PointingHandCursor);
    EXPECT_EQ(box->cursor().shape(), Qt::PointingHandCursor);
    f.edit->SetReadOnly(true);
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_TRUE(f.edit->ReadOnly());

    // Only the edit box is disabled; the panel and its captions stay enabled.
    f.edit->SetEnabled(false);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(f.edit->Enabled());
    EXPECT_TRUE(f.edit->isEnabled());
    EXPECT_TRUE(f.edit->CaptionLabel()->isEnabled());
}

TEST(TMagicCaptionedEdit, TypedTextTakesTheLetterCase)
{
    const struct {
        TEditCharCase charCase;
        const char *typed;
        const char *text;
    } cases[] = {{ecNormal, "Date 1", "Date 1"}, {ecUpperCase, "Date 1", "DATE 1"}, {ecLowerCase, "Date 1", "date 1"}};
    for (const auto &c : cases) {
        CaptionedForm f;
        f.edit->SetCharCase(c.charCase);
        // The text goes in as key events to the inner box, so the case conversion is tested on
        // typing and not through SetText().
        QTest::keyClicks(f.edit->EditBox(), QString::fromLatin1(c.typed));
        EXPECT_EQ(f.edit->Text(), QString::fromLatin1(c.text)) << c.typed;
    }
}

TEST(TMagicCaptionedEdit, AutoSelectSelectsEverythingOnEntry)
{
    const struct {
        bool autoSelect;
        Qt::FocusReason reason;
        bool selected;
    } cases[] = {{true, Qt::TabFocusReason, true},
                 {true, Qt::OtherFocusReason, true},
                 {true, Qt::MouseFocusReason, false},
                 {false, Qt::TabFocusReason, false}};
    for (const auto &c : cases) {
        CaptionedForm f;
        f.edit->SetAutoSelect(c.autoSelect);
        f.edit->SetText(QStringLiteral("03/04/2025"));
        // Clearing the selection first means that whatever is selected afterwards comes from the
        // focus event.
        f.edit->EditBox()->deselect();
        // Sending the event directly fixes the focus reason and does not depend on the window
        // being active. A mouse entry must not select everything. QLineEdit selects its text on
        // Tab by itself, so the last case shows that turning the option off suppresses that too.
        QFocusEvent in(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(f.edit->EditBox(), &in);
        EXPECT_EQ(f.edit->EditBox()->hasSelectedText(), c.selected) << c.autoSelect << " " << c.reason;
    }
}

TEST(TMagicCaptionedEdit, BorderAndAutoSizeSetTheEditHeight)
{
    CaptionedForm f;
    f.edit->resize(100, 5);
    // With automatic height on, the box ignores the requested 5 and takes the height it needs,
    // which shrinks once the frame is gone.
    const int framed = f.edit->EditBoxHeight();
    f.edit->SetBorderStyle(bsNone);
    EXPECT_FALSE(f.edit->EditBox()->hasFrame());
    EXPECT_LT(f.edit->EditBoxHeight(), framed);

    // Without automatic height the edit box keeps what it is given, however little.
    f.edit->SetAutoSize(false);
    f.edit->resize(100, 5);
    // One pixel is the floor for the edit box when the requested height leaves it no room below
    // the caption.
    EXPECT_EQ(f.edit->EditBoxHeight(), 1);
    EXPECT_EQ(f.edit->height(), f.edit->CaptionHeight() + 1);
}

// The base class can be instantiated, so a missing override shows up at run time as an exception
// naming the operation. ADD_FAILURE() catches a call that returns normally, and the explicit catch
// gives access to the message.
TEST(TMagicAbstractControl, AbstractOperationsSayWhichOne)
{
    TMagicAbstractControl control;
    try {
        control.EditBoxMinHeight();
        ADD_FAILURE();
    } catch (const orv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("EditBoxMinHeight is abstract"));
    }
    try {
        control.EditFontSize();
        ADD_FAILURE();
    } catch (const orv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("EditFontSize is abstract"));
    }
}

} // namespace
