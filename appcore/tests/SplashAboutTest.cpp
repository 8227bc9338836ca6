/*
 * Drives the splash form and the about box as a user would, showing them, clicking, pressing keys
 * and waiting. The splash must close by its timer, by a click on its picture or by a key. The
 * about box takes its phone number from the workstation settings, so the test writes that file
 * before it builds the box.
 */
#include "appcore/AboutBox.h"
#include "appcore/Form_Splash.h"
#include "appcore/ProgInfo.h"
#include "foundation/WorkstationSettings.h"
#include "platform/core/IniFile.h"
#include "platform/testsupport/TestSupport.h"
#include "foundation/WindowRoutines.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(Splash, FramesItsPictureAndClosesItself)
{
    TForm_Splash splash;
    ASSERT_NE(splash.Image1->pixmap().isNull(), true);
    // The timer must stay idle until the form is shown; otherwise the four seconds would already
    // run during construction.
    EXPECT_FALSE(splash.Timer1->isActive());
    EXPECT_EQ(splash.Timer1->interval(), 4000);
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);

    splash.show();
    // The form is five pixels larger than the picture in each direction, which leaves room for the
    // frame.
    EXPECT_EQ(splash.size(), splash.Image1->pixmap().size() + QSize(5, 5));
    EXPECT_TRUE(splash.Timer1->isActive());
    // Let the timer run out sooner than four seconds.
    splash.Timer1->start(10);
    // Waiting here runs the event loop, without which the timer could not fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.isVisible(); }, orv::test::kPatientWaitMs));
}

TEST(Splash, ClosesOnAClickOrAKey)
{
    TForm_Splash clicked;
    clicked.show();
    // The click goes to the picture, which covers the form, while the key further down goes to the
    // form itself.
    QTest::mouseClick(clicked.Image1, Qt::LeftButton);
    EXPECT_FALSE(clicked.isVisible());

    TForm_Splash keyed;
    keyed.show();
    QTest::keyClick(&keyed, Qt::Key_Space);
    EXPECT_FALSE(keyed.isVisible());
}

TEST(AboutBox, ShowsTheProductAndSupportTexts)
{
    orv::test::TempDir dir;
    SetWorkstationSettingsFile(dir.file("Workstation.ini"));
    orv::IniFile(WorkstationSettingsFile()).writeString("Installation", "SupportPhone", "(800) 555-0100");

    TAboutBox box;
    box.show();
    EXPECT_EQ(box.windowTitle(), "About ORVANE® For Adjusters");
    // expandedTo takes the larger value for width and height separately, so large fonts may widen
    // the box without failing the test.
    EXPECT_EQ(box.size(), ScaledSize(692, 353).expandedTo(box.minimumSizeHint()));
    EXPECT_EQ(box.findChild<QLabel *>("ProductName")->text(), "ORVANE® For Adjusters 2.6-SP3 f");
    EXPECT_EQ(box.findChild<QLabel *>("TechSupportLabel")->text(), "For Technical Support Call");
    EXPECT_EQ(box.findChild<QLabel *>("PhoneLabel")->text(), "(800) 555-0100");
    EXPECT_EQ(box.findChild<QLabel *>("DaysLabel")->text(), "Monday - Friday");
    EXPECT_EQ(box.findChild<QLabel *>("HoursLabel")->text(), "9:00 AM - 5:30 PM EST");
    EXPECT_EQ(box.Image1->width(), 477);
    EXPECT_FALSE(box.Image1->pixmap().isNull());

    auto *done = box.findChild<QPushButton *>("OKButton");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->text(), "Done");
    done->click();
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
    SetWorkstationSettingsFile(QString());
}

} // namespace
