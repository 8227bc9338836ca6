/*
 * Checks the writer by reading its output back through the loader. Pages of three kinds go into
 * one TIFF on disk and must return with their size, depth and colours, and JPEG encoding is
 * checked through the same round trip. The failure tests ask for a false result with an error
 * text, or empty bytes for a null picture. TempDir supplies the folder for the files written.
 */
#include "platform/imaging/PictureLoader.h"
#include "platform/imaging/PictureWriter.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <Magick++.h>

#include <QColor>

namespace {

using namespace orv::imaging;

// A one-bit picture in which index 0 is white and 1 is black. With `blackFirstHalf` the top h / 2
// rows are black, for example rows 0 to 14 of 30; otherwise it is white throughout.
QImage blackAndWhite(int w, int h, bool blackFirstHalf)
{
    QImage image(w, h, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // A new QImage has undefined pixels, so the background must be filled before the black rows
    // are set.
    image.fill(0);
    for (int y = 0; y < (blackFirstHalf ? h / 2 : 0); ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 1);
    return image;
}

TEST(PictureWriter, PagesMakeOneUncompressedTiffKeepingTheirKind)
{
    const orv::test::TempDir dir;
    QImage gray(30, 20, QImage::Format_Grayscale8);
    gray.fill(QColor(128, 128, 128));
    QImage colour(25, 15, QImage::Format_RGB32);
    colour.fill(QColor(200, 10, 10));
    const QString path = dir.file(QStringLiteral("scan.tif"));
    // A width of 41 does not fill whole bytes: each one-bit row needs 6 bytes with 7 bits to
    // spare, which tests the row padding.
    ASSERT_TRUE(writeTiffPages(path, {blackAndWhite(41, 30, true), gray, colour}, 200));
    const QByteArray data = orv::test::readFile(path);
    EXPECT_EQ(pictureTypeCode(data), "TIF");
    const struct {
        QSize size;
        int bits;
        QColor top, bottom;
    } pages[] = {
        {{41, 30}, 1, Qt::black, Qt::white},
        {{30, 20}, 8, QColor(128, 128, 128), QColor(128, 128, 128)},
        {{25, 15}, 24, QColor(200, 10, 10), QColor(200, 10, 10)},
    };
    for (int p = 0; p < 3; ++p) {
        const TiffPageInfo info = tiffPageInfo(data, p);
        EXPECT_EQ(info.pageCount, 3);
        EXPECT_EQ(info.size, pages[p].size) << p;
        EXPECT_EQ(info.bitsPerPixel, pages[p].bits) << p;
        const QImage image = decodeTiffPage(data, p);
        // Colours are compared exactly, as an uncompressed page loses nothing. One point is near
        // the top and one in the last row, so a one-bit page with inverted colours or flipped rows
        // would fail.
        EXPECT_EQ(image.pixelColor(1, 1), pages[p].top) << p;
        EXPECT_EQ(image.pixelColor(1, image.height() - 1), pages[p].bottom) << p;
    }
}

TEST(PictureWriter, NothingToWriteOrNoFolderIsRefused)
{
    const orv::test::TempDir dir;
    QString error;
    EXPECT_FALSE(writeTiffPages(dir.file(QStringLiteral("a.tif")), {}, 200, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(writeTiffPages(dir.file(QStringLiteral("missing/a.tif")), {blackAndWhite(8, 8, false)}, 200, &error));
    EXPECT_TRUE(error.contains(QLatin1String("missing/a.tif")));
}

// ImageMagick's TIFF coder installs process-wide libtiff handlers that abort when called
// outside ImageMagick: a failed write of our own after a TIFF went through ImageMagick
// must still come back as an error.
TEST(PictureWriter, AFailedWriteAfterImageMagickReadATiffIsReported)
{
    Magick::InitializeMagick(nullptr);
    Magick::Image made(Magick::Geometry(4, 4), Magick::Color("white"));
    made.magick("TIFF");
    Magick::Blob blob;
    made.write(&blob);
    Magick::Image read;
    read.read(blob);
    // Makes sure the TIFF really went through ImageMagick's reader before the failing write is
    // tried; otherwise the test would prove nothing.
    ASSERT_EQ(read.columns(), 4u);

    const orv::test::TempDir dir;
    QString error;
    EXPECT_FALSE(writeTiffPages(dir.file(QStringLiteral("missing/a.tif")), {blackAndWhite(8, 8, false)}, 200, &error));
    EXPECT_TRUE(error.contains(QLatin1String("missing/a.tif")));
}

TEST(PictureWriter, JpegOfGrayAndColourPictures)
{
    QImage gray(40, 30, QImage::Format_Grayscale8);
    gray.fill(QColor(90, 90, 90));
    QImage colour(40, 30, QImage::Format_ARGB32);
    colour.fill(QColor(20, 120, 200));
    for (const QImage &image : {gray, colour, QImage(blackAndWhite(40, 30, true))}) {
        const QByteArray jpeg = encodeJpeg(image, 100, 5, 200);
        ASSERT_EQ(pictureTypeCode(jpeg), "JPG");
        const QImage back = loadPicture(jpeg);
        ASSERT_EQ(back.size(), image.size());
        // Row 25 lies in the lower half, so the one-bit picture is expected to be white there. The
        // margin of 6 allows for JPEG loss.
        const QColor want = image.pixelColor(20, 25), got = back.pixelColor(20, 25);
        EXPECT_NEAR(got.red(), want.red(), 6);
        EXPECT_NEAR(got.blue(), want.blue(), 6);
    }
    EXPECT_TRUE(encodeJpeg(QImage(), 100).isEmpty());
}

} // namespace
