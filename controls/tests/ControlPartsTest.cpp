// What all the edit controls share: the pictures of their buttons, the Help buttons of
// the dialogs they open, the focus entering and leaving a control as a whole, and the
// TabStop and PositionLock flags.

#include "ControlTestSupport.h"
#include "controls/Calendun.h"
#include "controls/EditButton.h"
#include "controls/ModalRunner.h"
#include "controls/VZMGDate.h"
#include "controls/Vzcalcul.h"
#include "controls/XXDBLinM.h"
#include "controls/XxDBDate.h"
#include "controls/XxDBNum.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "platform/db/Session.h"
#include "platform/testsupport/TestSupport.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orv::controls;
using namespace orv::controls::test;

namespace {

// One of each edit control with a button on a form, after a plain edit that comes first
// in the tab order.
struct ControlsForm : BoundRecord {
    // The record comes ready from the base: BoundRecord is built first, so the source already
    // stands on a posted row with Length 12.5 and no Taken date when the controls bind to it. The
    // form must end up shown and active, because the focus and Tab tests below need a window that
    // can hold the keyboard focus.
    ControlsForm()
    {
        // Qt's tab order follows the order in which the children are made, so the plain edit has
        // to come first and the four controls after it in the order of entries(). The form owns
        // them all.
        first = new QLineEdit(&form);
        numeric = new TXXNumericDBEdit(&form);
        numeric->SetDataSource(&source);
        numeric->SetDataField(QStringLiteral("Length"));
        measure = new TXXMeasureDBEdit(&form);
        measure->SetDataSource(&source);
        measure->SetDataField(QStringLiteral("Length"));
        date = new TXXDateDBEdit(&form);
        date->SetDataSource(&source);
        date->SetDataField(QStringLiteral("Taken"));
        captioned = new TMagicDateEdit(&form);
        captioned->SetCaption(QStringLiteral("Date Taken"));
        int top = 30;
        // The tops run 30, 75, 120 and 165, so the last control ends at 190, inside the form's
        // height of 250.
        for (QWidget *w : {static_cast<QWidget *>(numeric), static_cast<QWidget *>(measure),
                           static_cast<QWidget *>(date), static_cast<QWidget *>(captioned)}) {
            w->setGeometry(0, top, 117, 25);
            top += 45;
        }
        form.resize(200, 250);
        form.show();
        form.activateWindow();
        // A fatal assertion cannot stand in a constructor, so a window that never becomes active
        // is reported here and the test still runs on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        recorder().clear();
    }
    // The pointers belong to the form, so an Entry is good only while its ControlsForm lives. The
    // name is there to label failures.
    struct Entry {
        const char *name;
        QWidget *control;
        QToolButton *button;
        QWidget *focusTarget; // what takes the focus inside the control
    };
    // The order is a contract: it is the tab order, the order of the counters in the focus test
    // and the order of the topics in the help test. A new control needs its place in all three.
    std::vector<Entry> entries() const
    {
        return {{"numeric", numeric, numeric->CalculatorButton(), numeric->GetEditBox()},
                {"measure", measure, measure->CalculatorButton(), measure->TextBox()},
                {"date", date, date->CalendarButton(), date->GetEditBox()},
                {"captioned", captioned, captioned->CalendarButton(), captioned->EditBox()}};
    }

    // As a member of the derived struct the form is destroyed, with its child controls, before the
    // table and source of the base that they are bound to.
    QWidget form;
    QLineEdit *first = nullptr;
    TXXNumericDBEdit *numeric = nullptr;
    TXXMeasureDBEdit *measure = nullptr;
    TXXDateDBEdit *date = nullptr;
    TMagicDateEdit *captioned = nullptr;
};

// Takes the middle pixel of the 16 by 16 picture, which is enough to tell pictures of one plain
// colour apart.
QRgb pixelOf(const QIcon &icon, QIcon::Mode mode)
{
    return icon.pixmap(QSize(16, 16), mode).toImage().pixel(8, 8);
}

// A glyph is one strip of two 16 by 16 pictures, the normal one on the left and the disabled one
// on the right. The test first compares the halves of the built-in strips with each other, then
// asks the buttons' icons for both modes to see that the two pictures got there.
TEST(EditButtons, ShowTheProgramsOwnPicturesForNormalAndDisabled)
{
    for (EditButtonPicture picture : {EditButtonPicture::Calculator, EditButtonPicture::Calendar}) {
        const QImage glyph = EditButtonGlyph(picture).toImage();
        // The copies below cut at x = 0 and x = 16, so another size would make them meaningless
        // and ends the test.
        ASSERT_EQ(glyph.size(), QSize(32, 16));
        EXPECT_NE(glyph.copy(0, 0, 16, 16), glyph.copy(16, 0, 16, 16));
        EXPECT_NE(glyph.copy(0, 0, 16, 16), QImage(16, 16, glyph.format())) << "empty picture";
    }
    EXPECT_NE(EditButtonGlyph(EditButtonPicture::Calculator).toImage(),
              EditButtonGlyph(EditButtonPicture::Calendar).toImage());

    ControlsForm f;
    for (const auto &e : f.entries()) {
        EXPECT_TRUE(e.button->text().isEmpty()) << e.name;
        ASSERT_FALSE(e.button->icon().isNull()) << e.name;
        EXPECT_NE(e.button->icon().pixmap(QSize(16, 16), QIcon::Normal).toImage(),
                  e.button->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage())
            << e.name;
    }
}

// Red on the left and blue on the right show which half went to which mode. A single 16 by 16
// picture, given to the captioned edit, has no second half and must simply serve as the normal
// picture.
TEST(EditButtons, AGlyphOfTwoImagesGivesTheNormalAndTheDisabledPicture)
{
    QPixmap twoImages(32, 16);
    twoImages.fill(Qt::red);
    {
        // The painter has its own block so that it has let go of the pixmap before the controls
        // are given it.
        QPainter p(&twoImages);
        p.fillRect(16, 0, 16, 16, Qt::blue);
    }
    QPixmap oneImage(16, 16);
    oneImage.fill(Qt::green);

    ControlsForm f;
    f.numeric->SetGlyph(twoImages);
    f.measure->SetGlyph(twoImages);
    f.date->SetGlyph(twoImages);
    f.captioned->SetGlyph(oneImage);
    // The getter hands back the whole strip of 32 by 16, not just the half shown on the button.
    EXPECT_EQ(f.numeric->Glyph().toImage(), twoImages.toImage());
    for (QToolButton *b : {f.numeric->CalculatorButton(), f.measure->CalculatorButton(), f.date->CalendarButton()}) {
        EXPECT_EQ(pixelOf(b->icon(), QIcon::Normal), QColor(Qt::red).rgb()) << b->objectName().toStdString();
        EXPECT_EQ(pixelOf(b->icon(), QIcon::Disabled), QColor(Qt::blue).rgb()) << b->objectName().toStdString();
    }
    EXPECT_EQ(pixelOf(f.captioned->CalendarButton()->icon(), QIcon::Normal), QColor(Qt::green).rgb());
}

// Gives each test a data folder of its own with a help file in it, and a viewer that notes the
// topic numbers instead of opening anything. Alias, folder cache and viewer outlast a test, so
// TearDown has to undo what SetUp did.
class HelpButtonsTest : public ::testing::Test {
protected:
    // The alias is set and the cache dropped before HelpFilePath() is asked for, so that no folder
    // remembered from an earlier test is used.
    void SetUp() override
    {
        orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), root.path());
        GetAliasDir(QStringLiteral("none")); // forget cached alias folders
        orv::test::writeFile(HelpFilePath(), "help");
        SetHelpViewer([this](const QString &, int topic) {
            topics.push_back(topic);
            return true;
        });
        recorder().clear();
    }
    void TearDown() override
    {
        // The viewer holds a pointer to this fixture and must be gone before the fixture is.
        SetHelpViewer({});
        orv::db::Session::instance().removeAlias(QLatin1String(kDataRootAlias));
        GetAliasDir(QStringLiteral("none"));
    }

    orv::test::TempDir root;
    std::vector<int> topics;
};

// Four different numbers, set in the order of entries(), show that each button opens a dialog
// carrying its own control's topic and not a shared one.
TEST_F(HelpButtonsTest, TheDialogsOfTheControlsShowTheControlsHelpContext)
{
    ControlsForm f;
    f.numeric->SetHelpContext(4101);
    f.measure->SetHelpContext(4102);
    f.date->SetHelpContext(4103);
    f.captioned->SetHelpContext(4104);
    // The runner stands in for showing the dialog: it presses the Help button, found by its object
    // name, and reports a cancel so that no value is taken over. The runner it replaces is kept
    // and put back, as later tests would otherwise get this one.
    const ModalRunner previous = SetModalRunner([](QDialog &d) {
        d.findChild<QPushButton *>(QStringLiteral("HelpBtn"))->click();
        return int(QDialog::Rejected);
    });
    for (const auto &e : f.entries())
        e.button->click();
    SetModalRunner(previous);
    EXPECT_EQ(topics, std::vector<int>({4101, 4102, 4103, 4104}));
    EXPECT_TRUE(recorder().texts().isEmpty());
}

// Deletes the file that SetUp wrote, then presses Help on a calendar that is never shown; click()
// works at once without an event loop. Topic 9 must not reach the viewer, and exactly one message
// must come instead.
TEST_F(HelpButtonsTest, AMissingHelpFileIsSaid)
{
    QFile::remove(HelpFilePath());
    TCalendarDlg dialog;
    dialog.HelpContext = 9;
    dialog.findChild<QPushButton *>(QStringLiteral("HelpBtn"))->click();
    EXPECT_TRUE(topics.empty());
    ASSERT_EQ(recorder().texts().size(), 1);
    EXPECT_TRUE(recorder().texts().front().startsWith(QStringLiteral("The help file was not found:")));
}

// The base class is a template parameter because the two families of controls, TXX and TMagic,
// each declare their own OnEnter and OnExit. A null left counts the entries alone.
template <typename Control>
void countFocus(Control *control, int &entered, int *left)
{
    QObject::connect(control, &Control::OnEnter, [&entered] { ++entered; });
    if (left)
        QObject::connect(control, &Control::OnExit, [left] { ++*left; });
}

// Each control goes through the same round: focus in, focus set again, another window and back,
// focus out. The counts must read 1 and 0 until the last step, and 1 and 1 after it.
TEST(FocusAsWhole, EnterAndExitFireWhenTheFocusComesInAndGoesOut)
{
    ControlsForm f;
    int entered[4] = {};
    int left[4] = {};
    countFocus<TXXAbstractControl>(f.numeric, entered[0], &left[0]);
    countFocus<TXXAbstractControl>(f.measure, entered[1], &left[1]);
    countFocus<TXXAbstractControl>(f.date, entered[2], &left[2]);
    countFocus<TMagicAbstractControl>(f.captioned, entered[3], &left[3]);

    // The index i serves both the entries and the counters, so the four countFocus calls above
    // must keep the order of entries().
    const auto entries = f.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto &e = entries[i];
        f.first->setFocus();
        e.focusTarget->setFocus();
        EXPECT_EQ(entered[i], 1) << e.name;
        // Focus set again inside the control is no new entry.
        e.focusTarget->setFocus();
        EXPECT_EQ(entered[i], 1) << e.name;

        // Another window taking the focus and giving it back is no exit and no entry.
        {
            // The second window lives only in this block. Its going does not promise that the form
            // is active again, hence the activation and the wait that follow.
            QWidget other;
            auto *box = new QLineEdit(&other);
            other.show();
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
            box->setFocus();
        }
        f.form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.form));
        EXPECT_EQ(entered[i], 1) << e.name;
        EXPECT_EQ(left[i], 0) << e.name;

        f.first->setFocus();
        EXPECT_EQ(left[i], 1) << e.name;
        EXPECT_EQ(entered[i], 1) << e.name;
    }
}

// The flags can be set and TabStop reads back, yet a control with TabStop off is still reached by
// Tab and one with PositionLock on still moves. Controls changed in earlier rounds stay changed,
// so later walks also pass through controls whose TabStop is already false.
TEST(ControlFlags, TabStopAndPositionLockChangeNothingAtRunTime)
{
    ControlsForm f;
    for (const auto &e : f.entries()) {
        // The two families share no base with these flags, so the cast picks the branch; the
        // captioned edit is the one that takes the second.
        if (auto *xx = qobject_cast<TXXAbstractControl *>(e.control)) {
            EXPECT_TRUE(xx->TabStop());
            EXPECT_FALSE(xx->PositionLock());
            xx->SetTabStop(false);
            xx->SetPositionLock(true);
            EXPECT_FALSE(xx->TabStop());
        } else {
            auto *magic = qobject_cast<TMagicAbstractControl *>(e.control);
            ASSERT_NE(magic, nullptr);
            EXPECT_TRUE(magic->TabStop());
            EXPECT_FALSE(magic->PositionLock());
            magic->SetTabStop(false);
            magic->SetPositionLock(true);
            EXPECT_FALSE(magic->TabStop());
        }
        // The control is still reached with Tab, and moving it still moves it.
        f.first->setFocus();
        // Presses Tab once for each control ahead of the wanted one, and once more after the loop.
        // For the date edit that is two and then one, three in all. The count holds only if a
        // control takes a single Tab stop, its button being none.
        for (const auto &before : f.entries()) {
            if (before.control == e.control)
                break;
            // The key goes to whatever has the focus now, since every Tab moves it on.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(e.control->isAncestorOf(QApplication::focusWidget())) << e.name;
        e.control->move(60, e.control->y() + 1);
        EXPECT_EQ(e.control->x(), 60) << e.name;
    }
}

} // namespace
