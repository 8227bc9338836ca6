#include "controls/VZMGEdit.h"
#include "platform/core/Errors.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace orv::controls;

namespace {

struct CaptionedForm {
    CaptionedForm()
    {
        edit = new TMagicCaptionedEdit(&form);
        form.show();
    }
    QWidget form;
    TMagicCaptionedEdit *edit = nullptr;
};

TEST(TMagicCaptionedEdit, CaptionFontFollowsTheEditFont)
{
    struct Case {
        int editPoints;
        int percent;
        int captionPoints;
    } cases[] = {{8, 80, 6}, {8, 100, 8}, {9, 90, 8}};
    for (const Case &c : cases) {
        CaptionedForm f;
        f.edit->SetEditFont(QFont(QStringLiteral("Arial"), c.editPoints));
        f.edit->SetCaptionFontPercent(c.percent);
        EXPECT_EQ(f.edit->CaptionLabel()->font().pointSize(), c.captionPoints) << c.editPoints << " " << c.percent;
        EXPECT_EQ(f.edit->CaptionRightLabel()->font().pointSize(), c.captionPoints);
    }
}

TEST(TMagicCaptionedEdit, KeepsRoomForItsCaptionsAndEdit)
{
    CaptionedForm f;
    f.edit->SetCaption(QStringLiteral("Date Taken"));
    f.edit->resize(5, 5);
    // Without a right caption no gap is added.
    EXPECT_GE(f.edit->width(), f.edit->CaptionLabel()->width());
    EXPECT_LT(f.edit->width(), f.edit->CaptionLabel()->width() + f.edit->CaptionLabel()->font().pointSize());
    EXPECT_EQ(f.edit->height(), f.edit->CaptionHeight() + f.edit->EditBoxHeight());
    EXPECT_EQ(f.edit->EditBox()->y(), f.edit->CaptionHeight());

    f.edit->SetCaptionRight(QStringLiteral("Right"));
    f.edit->resize(5, 5);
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
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.edit->CaptionLabel()->buddy(), f.edit->EditBox());
}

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
