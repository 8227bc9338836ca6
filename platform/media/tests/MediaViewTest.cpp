#include "platform/media/MediaView.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(MediaView, APictureShowsWithoutAnyFile)
{
    orv::test::TempDir dir;
    orv::MediaView view;
    view.setTempFolder(dir.path());
    view.setData(orv::test::pngBytes(2, 2, Qt::blue));
    EXPECT_TRUE(view.isPicture());
    EXPECT_FALSE(view.pictureLabel()->pixmap().isNull());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QByteArray damaged = orv::test::pngBytes(2, 2, Qt::blue).left(20); // a PNG cut short
    view.setData(damaged);
    EXPECT_FALSE(view.isPicture());
    EXPECT_FALSE(view.isClip());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    view.setData(orv::test::pngBytes(2, 2, Qt::blue));
    view.clear();
    EXPECT_FALSE(view.isPicture());
    EXPECT_TRUE(view.pictureLabel()->pixmap().isNull());
}

// Data that is no picture is played as a clip from a file in the temporary folder only,
// which goes with the next data and with the view.
TEST(MediaView, AClipPlaysFromATemporaryFileThatIsRemoved)
{
    orv::test::TempDir dir;
    const QString before = QDir::currentPath();
    QString first;
    {
        orv::MediaView view;
        view.setTempFolder(dir.path());
        view.setData(QByteArray("RIFF\0\0\0\0AVI LIST not really a clip", 34));
        ASSERT_TRUE(view.isClip());
        first = view.clipFile();
        EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo::exists(first));
        view.replay();
        view.setData(QByteArray("another clip"));
        EXPECT_FALSE(QFileInfo::exists(first));
        EXPECT_TRUE(QFileInfo::exists(view.clipFile()));
        first = view.clipFile();
    }
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(QDir::currentPath(), before);
}

} // namespace
