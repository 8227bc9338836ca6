#include "foundation/WindowRoutines.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(WindowRoutines, SpreadSpeedButtonsSharesTheWidth)
{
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    SafeFocus(true, edit);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "some text");
    SafeFocus(false, disabled);
    EXPECT_TRUE(edit->hasFocus());
    SafeFocus(true, nullptr);
}

TEST(WindowRoutines, SystemCloseLosesItsButtonButTheProgramStillCloses)
{
    QDialog d;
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

    QLabel label(QString(40, QLatin1Char('w')).replace(QRegularExpression("(w{5})"), "\\1 "));
    FitLabelWordWrap(&label, 60);
    EXPECT_TRUE(label.wordWrap());
    EXPECT_EQ(label.width(), 60);
    EXPECT_GT(label.height(), label.fontMetrics().height()); // wrapped onto several lines
    EXPECT_FALSE(GetTempDir().isEmpty());
}

} // namespace
