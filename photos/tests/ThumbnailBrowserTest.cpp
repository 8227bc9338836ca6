#include "photos/ThumbnailBrowser.h"

#include "app/core/ClaimCommandServices.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "controls/ModalRunner.h"
#include "foundation/UserPrefs.h"
#include "photos/Imager.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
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

} // namespace
