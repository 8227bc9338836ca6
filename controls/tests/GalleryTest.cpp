// One of each control on a small form, saved as controls-gallery.png in the test binary's
// folder (drawn by X under xvfb-run with QT_QPA_PLATFORM=xcb, off screen otherwise).

#include "ControlTestSupport.h"
#include "controls/VZMGDate.h"
#include "controls/XXDBLinM.h"
#include "controls/XxDBDate.h"
#include "controls/XxDBNum.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace orv::controls;
using namespace orv::controls::test;

namespace {

// Draws the controls with data in them and saves the picture for someone to look at. The test
// itself checks only that there is a picture and that it could be saved, not how it looks.
TEST(Gallery, Screenshot)
{
    BoundRecord record;
    // BoundRecord leaves Taken empty, so the date is written here, between edit() and post(),
    // before the controls are bound.
    record.table.edit();
    record.table.fieldByName(QStringLiteral("Taken"))->setAsDate(QDate(2025, 3, 4));
    record.table.post();

    QWidget form;
    form.setWindowTitle(QStringLiteral("Controls"));
    form.resize(300, 190);
    // Sets the label 4 pixels lower than the control, to bring it nearer the middle of the 25
    // pixel height.
    const auto row = [&form](const QString &caption, QWidget *control, int top) {
        auto *label = new QLabel(caption, &form);
        label->move(10, top + 4);
        control->setGeometry(110, top, 140, 25);
    };
    auto *measure = new TXXMeasureDBEdit(&form);
    measure->setObjectName(QStringLiteral("LengthEdit"));
    measure->SetDataSource(&record.source);
    measure->SetDataField(QStringLiteral("Length"));
    row(QStringLiteral("Length"), measure, 10);
    auto *number = new TXXNumericDBEdit(&form);
    number->SetDataSource(&record.source);
    number->SetDataField(QStringLiteral("Length"));
    row(QStringLiteral("Quantity"), number, 45);
    auto *date = new TXXDateDBEdit(&form);
    date->SetDataSource(&record.source);
    date->SetDataField(QStringLiteral("Taken"));
    row(QStringLiteral("Date of loss"), date, 80);
    auto *captioned = new TMagicDateEdit(&form);
    // This control has a caption of its own, so it goes without row() and gets 40 pixels of height
    // instead of 25.
    captioned->SetCaption(QStringLiteral("Date Taken:"));
    captioned->SetValue(QDate(2025, 6, 1));
    captioned->setGeometry(110, 115, 140, 40);
    form.show();
    // Lets the events pending from show() be handled before the form is grabbed.
    QCoreApplication::processEvents();

    // Without the variable the picture goes into the current folder.
    const QString dir = qEnvironmentVariable("ORV_TEST_BINARY_DIR", QDir::currentPath());
    const QPixmap shot = form.grab();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QDir(dir).filePath(QStringLiteral("controls-gallery.png"))));
}

} // namespace
