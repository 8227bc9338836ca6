/*
 * Checks the window helpers against real Qt widgets, so a running QApplication is needed. The
 * tests cover sharing a panel's width among its buttons, nesting the busy cursor, moving the
 * focus, and scaling design sizes to the desktop font. Expected scaled values are mostly computed
 * with the same helpers or from the measured character size, because the font differs between
 * machines. The cursor and the application font are shared by the whole program, so the tests that
 * change them put them back.
 */
#include "foundation/WindowRoutines.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(WindowRoutines, SpreadSpeedButtonsSharesTheWidth)
{
    // The remainder of the division goes to the first buttons: 100 over 3 gives 33 with 1 left, so
    // the widths are 34, 33, 33. Each left edge is the sum of the widths before it: 0, 34, 67.
    struct Case {
        int panelWidth, buttons;
        std::vector<int> widths, lefts;
    } cases[] = {
        {100, 3, {34, 33, 33}, {0, 34, 67}},
        {100, 4, {25, 25, 25, 25}, {0, 25, 50, 75}},
        {10, 1, {10}, {0}},
    };
    for (const Case &c : cases) {
        QWidget panel;
        panel.resize(c.panelWidth, 30);
        new QCheckBox(&panel); // not a speed button: left alone
        std::vector<QToolButton *> buttons;
        for (int i = 0; i < c.buttons; ++i) {
            buttons.push_back(new QToolButton(&panel));
            // The starting place differs from the expected x and y, so a button that was never
            // moved fails the test. The height of 22 must come through unchanged.
            buttons.back()->setGeometry(5, 7, 20, 22);
        }
        SpreadSpeedButtons(&panel);
        for (int i = 0; i < c.buttons; ++i) {
            EXPECT_EQ(buttons[i]->width(), c.widths[i]) << c.panelWidth << "/" << i;
            EXPECT_EQ(buttons[i]->x(), c.lefts[i]);
            EXPECT_EQ(buttons[i]->y(), 0);
            EXPECT_EQ(buttons[i]->height(), 22);
        }
    }
    QWidget empty;
    SpreadSpeedButtons(&empty); // no buttons: nothing happens
}

TEST(WindowRoutines, BusyCursorPairs)
{
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
    // The call returns the shape that was in force before, and RestoreCursor needs that value
    // later to close the pair.
    const Qt::CursorShape outer = SetBusyCursor();
    EXPECT_EQ(outer, Qt::ArrowCursor);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
        BusyCursor inner;
        EXPECT_EQ(ScreenCursor(), Qt::WaitCursor);
    }
    EXPECT_EQ(ScreenCursor(), Qt::WaitCursor); // the inner pair gave back the hourglass
    RestoreCursor(outer);
    EXPECT_EQ(ScreenCursor(), Qt::ArrowCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(WindowRoutines, SafeFocusOnlyWhereFocusCanGo)
{
    QWidget w;
    auto *edit = new QLineEdit("some text", &w);
    auto *disabled = new QLineEdit("x", &w);
    disabled->setEnabled(false);
    w.show();
    w.activateWindow();
    // Qt reports keyboard focus only inside the active window, so the focus checks mean nothing
    // until activation has gone through.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    SafeFocus(true, edit);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "some text");
    // The disabled edit must not take the focus away from the first one.
    SafeFocus(false, disabled);
    EXPECT_TRUE(edit->hasFocus());
    // A null control has to be tolerated; reaching the end of the test is the check.
    SafeFocus(true, nullptr);
}

TEST(WindowRoutines, SystemCloseLosesItsButtonButTheProgramStillCloses)
{
    QDialog d;
    // The extra child makes sure the helpers cope with window children that are not widgets.
    new QObject(&d); // another object the window owns (a fixed size's keeper, ...)
    FixSizeScaled(&d, 200, 100);
    DisableSystemClose(&d);
    DisableSystemClose(&d); // a second call changes nothing
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    d.show();
    EXPECT_TRUE(d.close()); // the program's own close
    EXPECT_FALSE(d.isVisible());
}

TEST(WindowRoutines, SizesAndLabels)
{
    const QSize s = GetAverageCharSize(QApplication::font());
    EXPECT_GT(s.width(), 0);
    EXPECT_GT(s.height(), s.width() / 2);

    // The replacement puts a space after each run of five letters, giving eight words. Without
    // those spaces word wrap would have no place to break the 40 letters.
    QLabel label(QString(40, QLatin1Char('w')).replace(QRegularExpression("(w{5})"), "\\1 "));
    FitLabelWordWrap(&label, 60);
    EXPECT_TRUE(label.wordWrap());
    EXPECT_EQ(label.width(), 60);
    EXPECT_GT(label.height(), label.fontMetrics().height()); // wrapped onto several lines
    EXPECT_FALSE(GetTempDir().isEmpty());
}

// The application font for a test's duration.
struct ScopedAppFont {
    // This initializer runs before the constructor's body, so it captures the old font before
    // setFont replaces it.
    QFont saved = QApplication::font();
    explicit ScopedAppFont(const QFont &font) { QApplication::setFont(font); }
    ~ScopedAppFont() { QApplication::setFont(saved); }
};

TEST(WindowRoutines, DesignPixelsFollowTheDesktopFont)
{
    QFont big = QApplication::font();
    big.setPixelSize(26);
    const ScopedAppFont font(big);
    const QSize ch = GetAverageCharSize(big);
    // Adding half the divisor rounds to the nearest pixel: at a character width of 13, 60 becomes
    // (780 + 3) / 6 = 130. Heights use 13 as divisor and add 6.
    EXPECT_EQ(ScaleX(60), (60 * ch.width() + 3) / 6);
    EXPECT_EQ(ScaleY(26), (26 * ch.height() + 6) / 13);
    EXPECT_EQ(ScaledSize(120, 13), QSize(ScaleX(120), ScaleY(13)));
    // Controls that met at design still meet: the far edges are scaled.
    const QRect a = ScaledRect(7, 3, 75, 25), b = ScaledRect(82, 3, 75, 25);
    // The first control ends at 7 + 75 = 82, where the second begins. QRect::right() is the last
    // pixel inside the rectangle, hence the + 1.
    EXPECT_EQ(a.right() + 1, b.left());
    EXPECT_EQ(a.top(), b.top());
    EXPECT_GT(a.width(), 75);
}

TEST(WindowRoutines, AFixedSizeGrowsToWhatTheLayoutNeeds)
{
    QDialog d;
    FixSizeScaled(&d, 40, 20); // given before the layout is built, as the forms do
    auto *layout = new QVBoxLayout(&d);
    auto *box = new QCheckBox(QStringLiteral("A caption longer than the window was designed"), &d);
    layout->addWidget(box);
    d.show();
    // Lets the layout settle before the sizes are read.
    QApplication::processEvents();
    EXPECT_EQ(d.size(), ScaledSize(40, 20).expandedTo(d.minimumSizeHint()));
    EXPECT_GE(box->width(), box->sizeHint().width());
    // Equal minimum and maximum sizes mean the user still can't resize the window after it has
    // grown.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
}

TEST(WindowRoutines, PlacedControlsKeepTheirTextWhole)
{
    QWidget form;
    // A caption longer than its design width grows by its alignment; an edit only in height.
    auto *right = new QLabel(QStringLiteral("A long caption for a label"), &form);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *left = new QLabel(QStringLiteral("A long caption for a label"), &form);
    auto *check = new QCheckBox(QStringLiteral("Show Tips on Start-up"), &form);
    auto *edit = new QLineEdit(&form);
    // A design width of 20 is far too narrow for these captions, so each control has to grow. The
    // right-aligned label keeps its right edge and grows to the left; the others keep their left
    // edge.
    for (auto [control, growsLeft] : {std::pair<QWidget *, bool>{right, true}, {left, false}, {check, false}}) {
        PlaceScaled(control, 200, 40, 20, 8);
        EXPECT_GE(control->width(), control->sizeHint().width()) << control->metaObject()->className();
        EXPECT_GE(control->height(), control->sizeHint().height());
        if (growsLeft)
            EXPECT_EQ(control->geometry().right(), ScaledRect(200, 40, 20, 8).right());
        else
            EXPECT_EQ(control->x(), ScaleX(200));
    }
    PlaceScaled(edit, 10, 40, 20, 8);
    EXPECT_EQ(edit->width(), ScaledRect(10, 40, 20, 8).width());
    EXPECT_GE(edit->height(), edit->sizeHint().height());
    // A word-wrapped label keeps the width it was given.
    auto *wrapped = new QLabel(QStringLiteral("A long caption for a label"), &form);
    wrapped->setWordWrap(true);
    PlaceScaled(wrapped, 0, 0, 20, 40);
    EXPECT_EQ(wrapped->width(), ScaledRect(0, 0, 20, 40).width());
}

} // namespace
