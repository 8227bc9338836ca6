#include "photos/ThumbnailBrowser.h"

#include "appcore/ClaimCommandServices.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "controls/ModalRunner.h"
#include "foundation/UserPrefs.h"
#include "photos/Imager.h"

#include <QCheckBox>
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
        TPreview_ThumbForm::InfoRunner() = nullptr;
        SetClaimCommandServices({});
        ClaimFolderFixture::TearDown();
    }

    void writePicture(const QString &name, const char *format, QColor colour = Qt::blue)
    {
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
    orv::test::writeFile(QDir(photos).filePath(QStringLiteral("broken.jpg")), QByteArray("\xFF\xD8\xFF\xE0 broken", 11));
    orv::test::writeFile(QDir(photos).filePath(QStringLiteral("notes.txt")), "not listed");
    {
        auto form = open();
        EXPECT_EQ(form->files().size(), 3);
        EXPECT_EQ(form->statusText(), "     (3 images found)");
        EXPECT_TRUE(form->thumbnailOf(QStringLiteral("a.jpg")).isNull());
        form->ShowPics();
        EXPECT_EQ(form->statusText(), "Done (3 images found)");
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
        changed.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    }
    auto form = open();
    EXPECT_FALSE(form->thumbnailOf(QStringLiteral("a.gif")).isNull());
    EXPECT_TRUE(form->thumbnailOf(QStringLiteral("a.jpg")).isNull()); // changed since
    form->ShowPics();
    EXPECT_EQ(form->decodedCount(), 2);
    EXPECT_GT(form->thumbnailOf(QStringLiteral("a.jpg")).pixelColor(5, 5).red(), 200);
}

TEST_F(ThumbnailBrowserTest, TickingWithCommentsRunsTheDialogAndCancelLeavesTheRowUnticked)
{
    writePicture(QStringLiteral("one.jpg"), "JPEG");
    writePicture(QStringLiteral("two.jpg"), "JPEG");
    auto form = open();
    QTableWidget *list = form->photoList();
    TPreview_ThumbForm::InfoRunner() = [](TForm_PhotoInfo &) { return int(QDialog::Rejected); };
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
    EXPECT_TRUE(list->item(1, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(list->item(0, 1)->flags() & Qt::ItemIsEditable);
    const QList<ThumbnailPhoto> ticked = form->tickedPhotos();
    ASSERT_EQ(ticked.size(), 1);
    EXPECT_EQ(ticked[0].description, "Front door");
    EXPECT_EQ(ticked[0].date, QDate(2026, 3, 4));
    EXPECT_EQ(ticked[0].comment, "Hail dents");
    EXPECT_EQ(ticked[0].fileName, "two.jpg");
    // Unticking restores the name; Unmark All keeps the names.
    list->item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(list->item(1, 1)->text(), "two.jpg");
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
    box->setChecked(false);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(rec->texts().last().startsWith(QLatin1String("You must enter a default 'Date Taken'")));
    for (const QString &bad : {QStringLiteral("C:"), dir.file(QStringLiteral("nowhere"))}) {
        EXPECT_FALSE(form->OpenFolder(bad)) << bad.toStdString();
        EXPECT_TRUE(rec->texts().last().startsWith(QLatin1String("Please select a valid directory name."))) << bad.toStdString();
        EXPECT_EQ(form->folder(), photos);
    }
}

TEST_F(ThumbnailBrowserTest, WithoutCommentsADoubleClickTicksWithTheDefaultDate)
{
    writePicture(QStringLiteral("one.jpg"), "JPEG");
    auto form = open();
    form->findChild<QLineEdit *>(QStringLiteral("DateTakenEdit"))->setText(QStringLiteral("05/06/2026"));
    form->findChild<QCheckBox *>(QStringLiteral("ShowCommentsBox"))->setChecked(false);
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
        form.reset();
        ThumbnailBrowserTest::TearDown();
    }
    // The entry dialog answers with `result`, naming the photo `name`.
    void answer(int result, const QString &name = {})
    {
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
        press(c.row, c.column, c.key, c.mods);
        EXPECT_EQ(list->currentRow(), c.toRow) << c.row << "," << c.column << " key " << c.key;
        EXPECT_EQ(list->currentColumn(), c.toColumn) << c.row << "," << c.column << " key " << c.key;
    }
}

TEST_F(PhotoListKeysTest, UpAndDownLeaveTheListAtItsEnds)
{
    form->show();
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
    answer(QDialog::Accepted);
    list->item(1, 0)->setCheckState(Qt::Checked);
    ASSERT_TRUE(ticked(1));
    list->item(1, 2)->setText(QString());
    // Enter in "Date": an empty date becomes today's first.
    press(1, 2, Qt::Key_Return);
    ASSERT_TRUE(editing());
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
    press(0, 0, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(dialogs, 2);
    ASSERT_TRUE(ticked(0));
    EXPECT_EQ(list->item(0, 1)->text(), "Garage");
    EXPECT_EQ(list->item(0, 2)->text(), "05/06/2026");
    // Enter on a ticked row resets its entry.
    press(0, 0, Qt::Key_Return);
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
    bool shownWhileLoading = true;
    QTimer::singleShot(0, form.get(), [&] { shownWhileLoading = form->titleButtonsShown(); });
    form->ShowPics();
    EXPECT_FALSE(shownWhileLoading);
    EXPECT_TRUE(form->titleButtonsShown());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
}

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
            rec->clear();
            edit->setText(QLatin1String(typed));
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
