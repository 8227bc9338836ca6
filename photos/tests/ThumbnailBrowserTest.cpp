/*
 * Tests the thumbnail browser from its folder listing to the photos handed to the claim command,
 * then the store that keeps its thumbnails on disk. The fixture points the "ThumbNail-Dir"
 * preference at a folder of generated pictures, and open() builds a form that lists them at once,
 * so pictures and preferences must be written first. Entry dialogs are answered through the static
 * InfoRunner, which TearDown clears because it would outlive the test. The store tests compare
 * whole work folders, one written thumbnail by thumbnail and one by a batch, and finally kill a
 * second process in the middle of a batch.
 */
#include "photos/ThumbnailBrowser.h"

#include "appcore/ClaimCommandServices.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "controls/ModalRunner.h"
#include "foundation/UserPrefs.h"
#include "photos/Imager.h"
#include "platform/core/IniFile.h"
#include "platform/testsupport/ChildWork.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <iostream>
#include <map>

namespace {

class ThumbnailBrowserTest : public ClaimFolderFixture {
public:
    QString photos;
    QString work;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        photos = dir.file(QStringLiteral("card"));
        work = dir.file(QStringLiteral("private"));
        QDir().mkpath(photos);
        QDir().mkpath(work);
        WriteUserPrefString(QStringLiteral("ThumbNail-Dir"), photos);
    }
    void TearDown() override
    {
        // These settings are shared by the whole program. A runner left behind could refer to a
        // fixture that no longer exists, and a registered command would reach later tests.
        TPreview_ThumbForm::InfoRunner() = nullptr;
        SetClaimCommandServices({});
        ClaimFolderFixture::TearDown();
    }

    void writePicture(const QString &name, const char *format, QColor colour = Qt::blue)
    {
        // The name's extension and the real format are independent, so a test can write PNG data
        // into a ".gif". The size is 4:3, which in proportion would give a thumbnail of 150 x 112;
        // the 150 x 120 expected below shows that the full box is used.
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QDir(photos).filePath(name), format));
    }

    std::unique_ptr<TPreview_ThumbForm> open()
    {
        auto form = std::make_unique<TPreview_ThumbForm>(nullptr, QStringLiteral("ORVANE Photo Preview"),
                                                         QStringLiteral("thumb.dat"), work);
        form->resize(900, 700);
        return form;
    }
};

TEST_F(ThumbnailBrowserTest, ThumbnailsAreMadeOnceKeptAndRemadeOnlyWhenThePictureChanges)
{
    writePicture(QStringLiteral("a.jpg"), "JPEG");
    writePicture(QStringLiteral("a.gif"), "PNG"); // named .gif, decoded by its content
    // The start of a JPEG without a usable picture behind it. The length 11 is four marker bytes
    // and the seven characters of " broken"; the space also ends the \xE0 escape, which would
    // otherwise swallow the "b" as a hex digit.
    orv::test::writeFile(QDir(photos).filePath(QStringLiteral("broken.jpg")), QByteArray("\xFF\xD8\xFF\xE0 broken", 11));
    orv::test::writeFile(QDir(photos).filePath(QStringLiteral("notes.txt")), "not listed");
    {
        // The block destroys this form, so the one opened further down can know the thumbnails
        // only from the work folder.
        auto form = open();
        EXPECT_EQ(form->files().size(), 3);
        EXPECT_EQ(form->statusText(), "     (3 images found)");
        EXPECT_TRUE(form->thumbnailOf(QStringLiteral("a.jpg")).isNull());
        form->ShowPics();
        EXPECT_EQ(form->statusText(), "Done (3 images found)");
        // The count includes failed attempts, so "broken.jpg" is the third. It starts again with
        // each ShowPics, as the 1 after the second run shows.
        EXPECT_EQ(form->decodedCount(), 3);
        EXPECT_EQ(form->thumbnailOf(QStringLiteral("a.jpg")).size(), QSize(150, 120));
        EXPECT_TRUE(form->thumbnailOf(QStringLiteral("broken.jpg")).isNull()); // the run went on
        // The second "a" takes the first free Thm name.
        EXPECT_TRUE(QFileInfo::exists(QDir(work).filePath(QStringLiteral("a.THB"))));
        EXPECT_TRUE(QFileInfo::exists(QDir(work).filePath(QStringLiteral("Thm0.THB"))));
        // Show Pics again decodes nothing: every thumbnail is current.
        form->ShowPics();
        EXPECT_EQ(form->decodedCount(), 1); // only the undecodable one is tried again
    }
    // Reopened, the folder shows its current thumbnails at once.
    QThread::msleep(20);
    writePicture(QStringLiteral("a.jpg"), "JPEG", Qt::red);
    {
        QFile changed(QDir(photos).filePath(QStringLiteral("a.jpg")));
        ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
        // Moves the file time a minute ahead, so the change is seen even where the file system's
        // clock is coarse or both pictures were written in the same moment.
        changed.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    }
    auto form = open();
    EXPECT_FALSE(form->thumbnailOf(QStringLiteral("a.gif")).isNull());
    EXPECT_TRUE(form->thumbnailOf(QStringLiteral("a.jpg")).isNull()); // changed since
    form->ShowPics();
    // The changed "a.jpg" and "broken.jpg", which has no thumbnail to reuse; "a.gif" is still
    // current.
    EXPECT_EQ(form->decodedCount(), 2);
    // JPEG does not keep colours exactly, hence a threshold instead of an equal colour.
    EXPECT_GT(form->thumbnailOf(QStringLiteral("a.jpg")).pixelColor(5, 5).red(), 200);
}

TEST_F(ThumbnailBrowserTest, TickingWithCommentsRunsTheDialogAndCancelLeavesTheRowUnticked)
{
    writePicture(QStringLiteral("one.jpg"), "JPEG");
    writePicture(QStringLiteral("two.jpg"), "JPEG");
    auto form = open();
    QTableWidget *list = form->photoList();
    TPreview_ThumbForm::InfoRunner() = [](TForm_PhotoInfo &) { return int(QDialog::Rejected); };
    // Changing the check state runs the dialog before the call returns, so the next line already
    // sees the tick taken back.
    list->item(0, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Unchecked);
    TPreview_ThumbForm::InfoRunner() = [](TForm_PhotoInfo &info) {
        info.NameEdit->setText(QStringLiteral("Front door"));
        info.DateEdit->setText(QStringLiteral("03/04/2026"));
        info.CommentMemo->setPlainText(QStringLiteral("Hail dents"));
        return int(QDialog::Accepted);
    };
    list->item(1, 0)->setCheckState(Qt::Checked);
    ASSERT_EQ(list->item(1, 0)->checkState(), Qt::Checked);
    // The name cell can be edited on a ticked row alone; row 0 was refused and stays locked.
    EXPECT_TRUE(list->item(1, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(list->item(0, 1)->flags() & Qt::ItemIsEditable);
    const QList<ThumbnailPhoto> ticked = form->tickedPhotos();
    ASSERT_EQ(ticked.size(), 1);
    EXPECT_EQ(ticked[0].description, "Front door");
    // Dates are read month first: 03/04/2026 is the 4th of March.
    EXPECT_EQ(ticked[0].date, QDate(2026, 3, 4));
    EXPECT_EQ(ticked[0].comment, "Hail dents");
    // The file name is kept apart from the name cell, which now reads "Front door".
    EXPECT_EQ(ticked[0].fileName, "two.jpg");
    // Unticking restores the name; Unmark All keeps the names.
    list->item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(list->item(1, 1)->text(), "two.jpg");
    // Ticking again runs the accepting dialog once more, which puts "Front door" back for the next
    // check.
    list->item(1, 0)->setCheckState(Qt::Checked);
    form->MarkAll(false);
    EXPECT_EQ(list->item(1, 1)->text(), "Front door");
    EXPECT_TRUE(list->item(1, 2)->text().isEmpty());
    EXPECT_TRUE(form->tickedPhotos().isEmpty());
}

TEST_F(ThumbnailBrowserTest, ShowCommentsNeedsADateTakenAndBadFoldersAreRefused)
{
    auto form = open();
    form->findChild<QLineEdit *>(QStringLiteral("DateTakenEdit"))->clear();
    auto *box = form->findChild<QCheckBox *>(QStringLiteral("ShowCommentsBox"));
    // The box is cleared but comes back checked: without comments the default date is what a tick
    // would use, so it may not be missing.
    box->setChecked(false);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(rec->texts().last().startsWith(QLatin1String("You must enter a default 'Date Taken'")));
    for (const QString &bad : {QStringLiteral("C:"), dir.file(QStringLiteral("nowhere"))}) {
        EXPECT_FALSE(form->OpenFolder(bad)) << bad.toStdString();
        EXPECT_TRUE(rec->texts().last().startsWith(QLatin1String("Please select a valid directory name."))) << bad.toStdString();
        // A refused folder leaves the current one in place.
        EXPECT_EQ(form->folder(), photos);
    }
}

TEST_F(ThumbnailBrowserTest, WithoutCommentsADoubleClickTicksWithTheDefaultDate)
{
    writePicture(QStringLiteral("one.jpg"), "JPEG");
    auto form = open();
    form->findChild<QLineEdit *>(QStringLiteral("DateTakenEdit"))->setText(QStringLiteral("05/06/2026"));
    // The date has to be entered before this, or the box would refuse to be cleared. From here on
    // a tick takes the default date and no dialog runs.
    form->findChild<QCheckBox *>(QStringLiteral("ShowCommentsBox"))->setChecked(false);
    // The upper-case name has to find "one.jpg", so names are matched without regard to case. The
    // second double click below takes the tick away again.
    form->ThumbnailDoubleClicked(QStringLiteral("ONE.JPG"));
    ASSERT_EQ(form->tickedPhotos().size(), 1);
    EXPECT_EQ(form->tickedPhotos()[0].date, QDate(2026, 5, 6));
    form->ThumbnailDoubleClicked(QStringLiteral("one.jpg"));
    EXPECT_TRUE(form->tickedPhotos().isEmpty());
}

TEST_F(ThumbnailBrowserTest, StopEndsTheRunCanceled)
{
    for (int i = 0; i < 6; ++i)
        writePicture(QStringLiteral("p%1.jpg").arg(i), "JPEG");
    auto form = open();
    // The zero timer cannot fire until events are processed, which first happens inside ShowPics;
    // the run therefore has to handle events between its pictures for Stop to work.
    QTimer::singleShot(0, form.get(), [&form] { form->Stop(); });
    form->ShowPics();
    EXPECT_EQ(form->statusText(), "Canceled");
    EXPECT_TRUE(form->findChild<QPushButton *>(QStringLiteral("DoneBtn"))->isEnabled());
}

TEST_F(ThumbnailBrowserTest, TheClaimCommandGetsTheTickedPhotosOnlyThroughDone)
{
    writePicture(QStringLiteral("one.jpg"), "JPEG");
    RegisterThumbnailBrowser();
    TPreview_ThumbForm::InfoRunner() = [](TForm_PhotoInfo &) { return int(QDialog::Accepted); };
    // Stands in for the user while the command shows the browser modally. Done() sets the dialog's
    // result, which is passed on as the runner's answer; another kind of dialog is rejected.
    const auto previous = orv::controls::SetModalRunner([](QDialog &dialog) {
        auto *form = qobject_cast<TPreview_ThumbForm *>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        form->photoList()->item(0, 0)->setCheckState(Qt::Checked);
        form->Done();
        return dialog.result();
    });
    QString folder;
    QList<ThumbnailPhoto> picked;
    EXPECT_TRUE(GetClaimCommandServices().previewThumbnails(nullptr, QStringLiteral("ORVANE Photo Preview"), photos,
                                                            QStringLiteral("thumb.dat"), work, folder, picked));
    // Put back before the ASSERT, which would leave the test early and keep this runner for the
    // tests that follow.
    orv::controls::SetModalRunner(previous);
    EXPECT_EQ(folder, photos);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0].fileName, "one.jpg");
}

// ---- the photo list's keys ----

class PhotoListKeysTest : public ThumbnailBrowserTest {
public:
    std::unique_ptr<TPreview_ThumbForm> form;
    QTableWidget *list = nullptr;
    // Counts how often the entry dialog ran, so a test can prove that a key did not open it.
    int dialogs = 0;

    void SetUp() override
    {
        ThumbnailBrowserTest::SetUp();
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
            writePicture(QLatin1String(name), "JPEG");
        form = open();
        list = form->photoList();
        form->findChild<QLineEdit *>(QStringLiteral("DateTakenEdit"))->setText(QStringLiteral("05/06/2026"));
    }
    void TearDown() override
    {
        // The form goes first, while the entry runner and the folders it works with are still
        // there.
        form.reset();
        ThumbnailBrowserTest::TearDown();
    }
    // The entry dialog answers with `result`, naming the photo `name`.
    void answer(int result, const QString &name = {})
    {
        // Captures `this` in a static runner; the base TearDown clears it before the fixture is
        // destroyed.
        TPreview_ThumbForm::InfoRunner() = [this, result, name](TForm_PhotoInfo &info) {
            ++dialogs;
            if (!name.isEmpty())
                info.NameEdit->setText(name);
            return result;
        };
    }
    void press(int row, int column, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        list->setCurrentCell(row, column);
        QTest::keyClick(list, Qt::Key(key), mods);
    }
    // The cell editor open now; a closed one is hidden until it is deleted.
    QLineEdit *editor() const
    {
        // isHidden() is asked instead of isVisible(), because most of these tests never show the
        // form, and a child of an unshown window is not visible even when its editor is open.
        for (QLineEdit *e : list->viewport()->findChildren<QLineEdit *>())
            if (!e->isHidden())
                return e;
        return nullptr;
    }
    bool editing() const { return editor() != nullptr; }
    bool ticked(int row) const { return list->item(row, 0)->checkState() == Qt::Checked; }
};

TEST_F(PhotoListKeysTest, MovesByArrowsAndControlTab)
{
    // Starting cell, key and expected cell. The list has rows 0 to 2 and columns 0 to 3, so {0, 0}
    // and {2, 3} are the corners where a move has no cell to go to.
    struct Case {
        int row, column, key;
        Qt::KeyboardModifiers mods;
        int toRow, toColumn;
    } cases[] = {
        {0, 0, Qt::Key_Right, Qt::NoModifier, 0, 1},
        {0, 3, Qt::Key_Right, Qt::NoModifier, 1, 0}, // from the last column to the next row
        {0, 2, Qt::Key_Tab, Qt::ControlModifier, 0, 3},
        {0, 3, Qt::Key_Tab, Qt::ControlModifier, 1, 0},
        {1, 2, Qt::Key_Left, Qt::NoModifier, 1, 1},
        {1, 0, Qt::Key_Left, Qt::NoModifier, 0, 3}, // from the first column to the row above
        {1, 0, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0, 3},
        {0, 0, Qt::Key_Left, Qt::NoModifier, 0, 0},  // nowhere to go
        {2, 3, Qt::Key_Right, Qt::NoModifier, 2, 3},
        {1, 2, Qt::Key_Up, Qt::NoModifier, 0, 2},
        {1, 2, Qt::Key_Down, Qt::NoModifier, 2, 2},
    };
    for (const Case &c : cases) {
        // press() sets the starting cell itself, so a case does not depend on where the one before
        // it ended.
        press(c.row, c.column, c.key, c.mods);
        EXPECT_EQ(list->currentRow(), c.toRow) << c.row << "," << c.column << " key " << c.key;
        EXPECT_EQ(list->currentColumn(), c.toColumn) << c.row << "," << c.column << " key " << c.key;
    }
}

TEST_F(PhotoListKeysTest, UpAndDownLeaveTheListAtItsEnds)
{
    form->show();
    // There is a focus widget only in an active window, so the checks below would mean nothing
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    list->setFocus();
    press(0, 1, Qt::Key_Up);
    EXPECT_NE(QApplication::focusWidget(), list);
    list->setFocus();
    press(2, 1, Qt::Key_Down);
    EXPECT_NE(QApplication::focusWidget(), list);
    EXPECT_EQ(list->currentRow(), 2);
    // Tabbing from "Done" into the list starts at its first cell; a click does not.
    list->setCurrentCell(2, 2);
    // The focus has to arrive from another widget with the Tab reason. The current cell was moved
    // to (2, 2) just before, so the jump to (0, 0) can be seen.
    form->findChild<QPushButton *>(QStringLiteral("DoneBtn"))->setFocus(Qt::TabFocusReason);
    list->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->currentColumn(), 0);
}

TEST_F(PhotoListKeysTest, EnterAndInsertEditOnlyTickedRows)
{
    press(0, 1, Qt::Key_Return);
    EXPECT_FALSE(editing());
    press(0, 2, Qt::Key_Insert);
    EXPECT_FALSE(editing());
    // The tick below runs the entry dialog, which has to accept or the row would not stay ticked.
    answer(QDialog::Accepted);
    list->item(1, 0)->setCheckState(Qt::Checked);
    ASSERT_TRUE(ticked(1));
    list->item(1, 2)->setText(QString());
    // Enter in "Date": an empty date becomes today's first.
    press(1, 2, Qt::Key_Return);
    ASSERT_TRUE(editing());
    // The date is already in the cell while the editor is still open, not just after the edit
    // ends.
    EXPECT_EQ(list->item(1, 2)->text(), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
    // An arrow ends the edit, keeping the text, and moves.
    ASSERT_NE(editor(), nullptr);
    editor()->setText(QStringLiteral("07/08/2026"));
    QTest::keyClick(editor(), Qt::Key_Left);
    EXPECT_FALSE(editing());
    EXPECT_EQ(list->item(1, 2)->text(), "07/08/2026");
    EXPECT_EQ(list->currentColumn(), 1);
    // Insert in "Comments"; Ctrl+Tab from the editor moves on to the next row.
    press(1, 3, Qt::Key_Insert);
    ASSERT_TRUE(editing());
    editor()->setText(QStringLiteral("north wall"));
    // From the last column of row 1 the move goes to the first column of row 2, as it does without
    // an editor.
    QTest::keyClick(editor(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(editing());
    EXPECT_EQ(list->item(1, 3)->text(), "north wall");
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(list->currentColumn(), 0);
    // A date that is there is kept.
    press(1, 2, Qt::Key_Return);
    ASSERT_TRUE(editing());
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_EQ(list->item(1, 2)->text(), "07/08/2026");
}

TEST_F(PhotoListKeysTest, EnterInFileRunsTheEntryDialogOrResetsTheEntry)
{
    answer(QDialog::Rejected);
    press(0, 0, Qt::Key_Return);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(ticked(0)); // Cancel leaves it unticked
    answer(QDialog::Accepted, QStringLiteral("Garage"));
    // The keypad's Enter is a key of its own in Qt, apart from Key_Return, and has to work alike.
    press(0, 0, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(dialogs, 2);
    ASSERT_TRUE(ticked(0));
    EXPECT_EQ(list->item(0, 1)->text(), "Garage");
    // The runner sets just the name, so this date was filled in from "Date Taken".
    EXPECT_EQ(list->item(0, 2)->text(), "05/06/2026");
    // Enter on a ticked row resets its entry.
    press(0, 0, Qt::Key_Return);
    // The count stays at 2: taking the entry back asks nothing.
    EXPECT_EQ(dialogs, 2);
    EXPECT_FALSE(ticked(0));
    EXPECT_EQ(list->item(0, 1)->text(), "a.jpg");
    EXPECT_TRUE(list->item(0, 2)->text().isEmpty());
    // Without "Show Comments" Enter on an unticked row does nothing.
    form->findChild<QCheckBox *>(QStringLiteral("ShowCommentsBox"))->setChecked(false);
    press(0, 0, Qt::Key_Return);
    EXPECT_EQ(dialogs, 2);
    EXPECT_FALSE(ticked(0));
}

TEST_F(ThumbnailBrowserTest, TheTitleBarHasNoButtonsWhileThumbnailsAreMade)
{
    for (int i = 0; i < 3; ++i)
        writePicture(QStringLiteral("p%1.jpg").arg(i), "JPEG");
    auto form = open();
    EXPECT_TRUE(form->titleButtonsShown());
    // Starts as true so that the test fails if the timer never fires during ShowPics.
    bool shownWhileLoading = true;
    QTimer::singleShot(0, form.get(), [&] { shownWhileLoading = form->titleButtonsShown(); });
    form->ShowPics();
    EXPECT_FALSE(shownWhileLoading);
    EXPECT_TRUE(form->titleButtonsShown());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
}

// The colour at (0, 0) is replaced wherever it occurs, and only on an exact match: (1, 1) changes,
// while (2, 1), one step of blue away, stays.
TEST(ThumbnailDecoration, TheTopLeftColourBecomesTheFormColour)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));
    picture.setPixel(1, 0, qRgb(10, 20, 30));
    picture.setPixel(2, 1, qRgb(255, 0, 254)); // close, but another colour
    const QImage out = RemoveTransColor(picture, QColor(200, 200, 200));
    EXPECT_EQ(out.pixel(0, 0), qRgb(200, 200, 200));
    EXPECT_EQ(out.pixel(1, 1), qRgb(200, 200, 200));
    EXPECT_EQ(out.pixel(1, 0), qRgb(10, 20, 30));
    EXPECT_EQ(out.pixel(2, 1), qRgb(255, 0, 254));
}

TEST_F(ThumbnailBrowserTest, TheDecorationTakesTheFormColour)
{
    auto form = open();
    auto *decoration = form->findChild<QLabel *>(QStringLiteral("Image1"));
    ASSERT_NE(decoration, nullptr);
    EXPECT_EQ(decoration->pixmap().toImage().pixelColor(0, 0), QColor(255, 0, 255));
    form->RemoveTransColorBitmap();
    EXPECT_EQ(decoration->pixmap().toImage().pixelColor(0, 0), form->palette().color(QPalette::Window));
}

// Dates typed into "Date Taken", in the browser and in the entry dialog.
TEST_F(ThumbnailBrowserTest, TypedDatesAreReadOrRefused)
{
    auto form = open();
    TForm_PhotoInfo info;
    const std::pair<const char *, const char *> cases[] = {
        {"3/4/2026", "03/04/2026"}, {"2026-03-04", "03/04/2026"}, {"", ""}, {"next tuesday", ""},
    };
    for (QLineEdit *edit : {form->findChild<QLineEdit *>(QStringLiteral("DateTakenEdit")), info.DateEdit}) {
        for (const auto &[typed, kept] : cases) {
            // Empties the recorder so that a case sees its own messages alone.
            rec->clear();
            edit->setText(QLatin1String(typed));
            // setText does not emit editingFinished, so it is sent by hand to run the date check.
            // An empty date passes silently, while an unreadable one is reported and cleared.
            Q_EMIT edit->editingFinished();
            EXPECT_EQ(edit->text(), QLatin1String(kept)) << typed;
            EXPECT_EQ(rec->texts(), QLatin1String(typed) == QLatin1String("next tuesday")
                                        ? QStringList{QStringLiteral("Invalid Date Entered")}
                                        : QStringList())
                << typed;
        }
    }
    // Enter does not break the comment's lines.
    info.CommentMemo->setPlainText(QStringLiteral("one line"));
    info.CommentMemo->moveCursor(QTextCursor::End);
    QTest::keyClick(info.CommentMemo, Qt::Key_Return);
    EXPECT_EQ(info.CommentMemo->toPlainText(), "one line");
}

} // namespace

namespace {

// The thumbnail store's registry and files: a store of thumbnails one at a time, a batch of
// them, and a batch killed part-way.
class ThumbnailStoreTest : public ThumbnailBrowserTest {
public:
    struct Stored {
        QString name;
        QColor colour; // invalid: no thumbnail (the picture could not be decoded)
    };
    // What the work folder holds: the registry's text and every other file's bytes.
    using Snapshot = std::map<QString, QByteArray>;

    QString registry() const { return QDir(work).filePath(QStringLiteral("thumb.dat")); }
    QString workFile(const QString &name) const { return QDir(work).filePath(name); }
    QString photo(const QString &name) const { return QDir(photos).filePath(name); }

    static QImage thumbnail(const QColor &colour)
    {
        // A null image is how the store is told that a picture could not be decoded.
        if (!colour.isValid())
            return {};
        QImage image(150, 120, QImage::Format_RGB888);
        image.fill(colour);
        return image;
    }
    void writeThumbnailFile(const QString &name) const
    {
        // The format must be named, since Qt cannot derive one from the ".THB" extension.
        ASSERT_TRUE(thumbnail(Qt::gray).save(workFile(name), "BMP"));
    }

    // The work folder before the run: thumbnails made at another size, one whose picture
    // name another picture's thumbnail held ("w.jpg" in "Thm0.THB") and one named after
    // its picture.
    void prepare()
    {
        // Both ways of storing, and each kill, must start from the same folder, so whatever an
        // earlier run left is removed.
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        orv::IniFile ini(registry());
        const QString section = photos + QLatin1Char('/');
        for (const auto &[picture, file] : {std::pair{"w.jpg", "Thm0.THB"}, std::pair{"z.jpg", "z.THB"}, std::pair{"n.jpg", "n.THB"}}) {
            writeThumbnailFile(QLatin1String(file));
            ini.writeString(section, photo(QLatin1String(picture)).toLower(), workFile(QLatin1String(file)));
            // The stamp ends in 75x60 while the tests store at 150 x 120, so these thumbnails
            // count as made at another size.
            ini.writeString(section, photo(QLatin1String(picture)).toLower() + QStringLiteral("|stamp"), QStringLiteral("1|2|75x60"));
        }
    }
    Snapshot snapshot() const
    {
        Snapshot out;
        // Lock files are left out because they are not part of what was stored. The registry is
        // included, so comparing snapshots compares it byte for byte.
        for (const QString &name : QDir(work).entryList(QDir::Files | QDir::Hidden))
            if (!name.endsWith(QLatin1String(".lck")))
                out[name] = orv::test::readFile(workFile(name));
        return out;
    }
    // Every file the registry names is there.
    void expectNamedFilesThere(const QString &when) const
    {
        const orv::IniFile ini(registry());
        for (const QString &section : ini.readSections()) {
            for (const QString &line : ini.readSectionValues(section)) {
                // A line is "key=value": the part before the first "=" tells a stamp from a
                // thumbnail entry, and all that follows it is the file's path.
                if (!line.section(QLatin1Char('='), 0, 0).endsWith(QLatin1String("|stamp"))) {
                    EXPECT_TRUE(QFileInfo::exists(line.section(QLatin1Char('='), 1))) << when.toStdString() << ": " << line.toStdString();
                }
            }
        }
    }

    // The order matters. "w.jpg" comes first and gives up "Thm0.THB", so "z.png" can take it; the
    // other way round "z.png" would find that name in use.
    const std::vector<Stored> run = {{"w.jpg", Qt::red},   {"z.png", Qt::green},   {"n.jpg", Qt::blue},
                                     {"n.png", Qt::yellow}, {"fresh.jpg", Qt::cyan}, {"broken.jpg", QColor()}};
    void SetUp() override
    {
        ThumbnailBrowserTest::SetUp();
        for (const Stored &s : run)
            writePicture(s.name, "JPEG");
        // Not part of `run`, but its entry holds "z.THB", which is why "z.png" needs another name.
        // The entry has to come through untouched.
        writePicture(QStringLiteral("z.jpg"), "JPEG");
    }
};

TEST_F(ThumbnailStoreTest, ABatchLeavesTheRegistryAndFilesAsStoringOneAtATime)
{
    const QSize size(150, 120);
    prepare();
    {
        TThumbnailStore store(work, QStringLiteral("thumb.dat"));
        for (const Stored &s : run)
            store.store(photo(s.name), thumbnail(s.colour), size);
    }
    const Snapshot oneAtATime = snapshot();
    const orv::IniFile ini(registry());
    const QString section = photos + QLatin1Char('/');
    // The old thumbnail of "w.jpg" is gone and its name taken by "z.png" ("z.THB" is
    // "z.jpg"'s); "n.jpg" keeps its name, "n.png" takes the next free one.
    const std::map<QString, QString> names = {{"w.jpg", "w.THB"}, {"z.png", "Thm0.THB"}, {"n.jpg", "n.THB"},
                                              {"n.png", "Thm1.THB"}, {"fresh.jpg", "fresh.THB"}, {"broken.jpg", "broken.THB"}, {"z.jpg", "z.THB"}};
    for (const auto &[picture, file] : names)
        EXPECT_EQ(ini.readString(section, photo(picture).toLower(), QString()), workFile(file)) << picture.toStdString();
    EXPECT_EQ(QImage(workFile(QStringLiteral("Thm0.THB")), "BMP").pixelColor(1, 1), QColor(Qt::green));
    // An undecodable picture still gets a file, filled with white, so its registry entry names
    // something that exists.
    EXPECT_EQ(QImage(workFile(QStringLiteral("broken.THB")), "BMP").pixelColor(1, 1), QColor(Qt::white));

    prepare();
    {
        TThumbnailStore store(work, QStringLiteral("thumb.dat"));
        TThumbnailStore::Batch batch(store);
        for (const Stored &s : run)
            batch.store(photo(s.name), thumbnail(s.colour), size);
        batch.commit();
    }
    const Snapshot batched = snapshot();
    // Equal sizes together with a match for each name mean that the batch left no extra files.
    EXPECT_EQ(batched.size(), oneAtATime.size());
    for (const auto &[name, bytes] : oneAtATime) {
        // An ASSERT, because at() below would throw for a missing name.
        ASSERT_TRUE(batched.count(name)) << name.toStdString();
        EXPECT_EQ(batched.at(name), bytes) << name.toStdString();
    }
    expectNamedFilesThere(QStringLiteral("after the batch"));
}

// The batch of the kill test: thumbnails remade in place ("n.jpg") and under a new name
// ("w.jpg", whose old file goes only with the old registry), new ones and many more. A
// picture taking another one's old file name writes the registry first; none does here.
std::vector<ThumbnailStoreTest::Stored> killedBatch()
{
    std::vector<ThumbnailStoreTest::Stored> out = {{"w.jpg", Qt::red}, {"n.jpg", Qt::blue}, {"fresh.jpg", Qt::cyan}, {"broken.jpg", QColor()}};
    // The many extra thumbnails make the run long enough for kills to land inside it. The hue goes
    // from 0 to 59 * 6 = 354, within the 0 to 359 that fromHsv takes.
    for (int i = 0; i < 60; ++i)
        out.push_back({QStringLiteral("p%1.jpg").arg(i), QColor::fromHsv(i * 6, 200, 200)});
    return out;
}

// The second process: stores the kill test's batch. Arguments: WORKFOLDER PHOTOFOLDER.
const bool batchRegistered = orv::test::registerChildWork("thumbnail-batch", [](const QStringList &a) {
    if (a.size() != 2)
        return 2;
    TThumbnailStore store(a[0], QStringLiteral("thumb.dat"));
    TThumbnailStore::Batch batch(store);
    // Tells the parent that the store is open and storing is about to begin; its timing starts
    // here. std::endl flushes, without which the word could sit in the buffer of a pipe.
    std::cout << "ready" << std::endl;
    for (const ThumbnailStoreTest::Stored &s : killedBatch())
        batch.store(QDir(a[1]).filePath(s.name), ThumbnailStoreTest::thumbnail(s.colour), QSize(150, 120));
    batch.commit();
    return 0;
});

// The batch in another process, killed at points spread over its run: what is left is the
// registry from before or the one after, and every file it names is there.
TEST_F(ThumbnailStoreTest, AKilledBatchLeavesTheOldOrTheNewRegistryAndTheFilesItNames)
{
    ASSERT_TRUE(batchRegistered);
    // The screens tested before leave the working folder in a data root since removed,
    // where the second process (a test program) cannot start.
    QDir::setCurrent(dir.path());
    for (const Stored &s : killedBatch())
        if (!QFileInfo::exists(photo(s.name)))
            orv::test::writeFile(photo(s.name), "picture");
    prepare();
    // prepare() writes the same entries each time, so this copy serves as the old registry for all
    // the kills below.
    const QByteArray before = orv::test::readFile(registry());
    qint64 runMs = 0;
    {
        auto whole = orv::test::startChildWork(QStringLiteral("thumbnail-batch"), {work, photos});
        ASSERT_TRUE(whole->ready());
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(whole->finish());
        // At least 2 ms, since a run measured as 0 would make every delay below 0 as well.
        runMs = std::max<qint64>(timer.elapsed(), 2);
    }
    const QByteArray after = orv::test::readFile(registry());
    // If both registries were alike, the comparison in the loop could not tell one state from the
    // other.
    ASSERT_NE(after, before);

    int old = 0;
    for (int k = 0; k < 24; ++k) {
        SCOPED_TRACE(k);
        prepare();
        {
            auto other = orv::test::startChildWork(QStringLiteral("thumbnail-batch"), {work, photos});
            ASSERT_TRUE(other->ready());
            // Sixteen steps span the measured run. At 80 ms a step is 5 ms: k = 0 kills at once, k
            // = 16 after 80 ms and k = 23 after 115 ms. Going past the end allows for a child
            // slower than the measured one, and late kills may find the new registry complete.
            QThread::usleep(static_cast<unsigned long>(runMs * 1000 * k / 16));
            other->kill();
        }
        const QByteArray left = orv::test::readFile(registry());
        // A half-written registry would equal neither copy.
        EXPECT_TRUE(left == before || left == after);
        old += left == before;
        expectNamedFilesThere(QStringLiteral("kill %1").arg(k));
    }
    // Some kills fell before the registry was written (reported: else the test proves little).
    RecordProperty("old_registry_after_kill", old);
}

} // namespace
