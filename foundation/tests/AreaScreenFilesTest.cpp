/*
 * Checks the files that WriteAreaScreenFiles puts into a data root: the room list, the editor
 * folder and the pictures, and the error when they cannot be written. Each test works in a
 * temporary folder of its own, so no order between them matters. Pictures are read back through
 * QImage, which proves that they decode and not just that they exist.
 */
#include "foundation/AreaScreenFiles.h"

#include "platform/core/Errors.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(AreaScreenFilesTest, WritesTheRoomListTheEditorFolderAndThePictures)
{
    orv::test::TempDir root;
    WriteAreaScreenFiles(root.path());
    // Empty parts are skipped so that a line break at the end of the file does not count as one
    // more room.
    const QStringList rooms = QString::fromLatin1(orv::test::readFile(root.file("rooms.txt"))).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(rooms, DefaultRoomNames());
    EXPECT_TRUE(rooms.contains(QStringLiteral("Basement")));
    EXPECT_TRUE(rooms.contains(QStringLiteral("Floor Level Below B.F.E.")));
    EXPECT_TRUE(QDir(root.file("editor")).exists());
    for (const char *picture : {"AC_Square2.bmp", "AC_Offset.bmp", "AC_Closet2.bmp", "AC_Window2.bmp", "AC_Doorshut2.bmp",
                                "AC_Opening2.bmp", "AC_Wing2.bmp", "AC_Custom.bmp", "roof.bmp", "elev.bmp", "outleaf.bmp",
                                "fpdowns.bmp", "fpdown.bmp", "fpnodown.bmp", "fpbup.bmp", "fpbnoup.bmp",
                                "ssquare.bmp", "sopen.bmp", "sdoor.bmp", "swindow.bmp", "swing.bmp", "scloset.bmp",
                                "soffset.bmp", "sCustom.bmp", "okbtn.BMP", "canbtn.BMP", "helpbtn.BMP"}) {
        const QImage image(root.file(QStringLiteral("GRAPHICS/") + QLatin1String(picture)));
        // A missing or undecodable file gives a null image, which has no pixel to look at, so the
        // test stops here.
        ASSERT_FALSE(image.isNull()) << picture;
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << picture;
    }
}

TEST(AreaScreenFilesTest, TheCompassArrowIsWrittenAndAddedOnlyWhereMissing)
{
    orv::test::TempDir root;
    WriteAreaScreenFiles(root.path());
    const QString arrow = root.file("GRAPHICS/MTarrow.bmp");
    EXPECT_FALSE(QImage(arrow).isNull());
    // An existing root keeps its own arrow.
    orv::test::writeFile(arrow, "their own");
    EXPECT_FALSE(WriteCompassArrowPicture(root.path(), false));
    // These bytes are no picture at all, so finding them unchanged shows that presence alone
    // decides.
    EXPECT_EQ(orv::test::readFile(arrow), QByteArray("their own"));
    QFile::remove(arrow);
    EXPECT_TRUE(WriteCompassArrowPicture(root.path(), false));
    EXPECT_FALSE(QImage(arrow).isNull());
}

TEST(AreaScreenFilesTest, UnwritableFolderIsSaid)
{
    orv::test::TempDir root;
    // A file under the folder's name blocks it even for an administrator, whom permission bits
    // would not stop.
    orv::test::writeFile(root.file("GRAPHICS"), "a file where the folder should be");
    EXPECT_THROW(WriteAreaScreenFiles(root.path()), orv::EFileError);
}

} // namespace
