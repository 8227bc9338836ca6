/*
 * Checks how pictures held in memory are named, decoded, scaled down and refused. The helpers make
 * the input: qtBytes and magickBytes encode a drawn QImage through Qt or ImageMagick, while
 * wmfBytes, tiffDeclaring and jpegDeclaring lay down or alter bytes, so that a test controls what
 * a header claims. The tests hand those bytes to the loader's functions and compare sizes, formats
 * and a few pixels with what was drawn. Refusal is expected as a null image, an empty name or a
 * page count of 0. The tests share no state beyond ImageMagick's process-wide setup, which the
 * code building Magick++ images starts first.
 */
#include "platform/imaging/PictureLoader.h"

#include <Magick++.h>

#include <QBuffer>
#include "platform/testsupport/TestSupport.h"
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace orv::imaging;

namespace {

// A red picture crossed by one blue row at h / 2. Tests that look at colours read points away from
// that row: with the default 40 x 30 it is row 15, and the format test reads row 5.
QImage sample(int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    for (int x = 0; x < w; ++x)
        image.setPixel(x, h / 2, qRgb(0, 0, 255));
    return image;
}

// Encodes through Qt's own writer. The check is an EXPECT because gtest's ASSERT macros return
// without a value and so cannot stand in a function that returns one; after a failure the caller
// still gets whatever was written.
QByteArray qtBytes(const QImage &image, const char *format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format;
    return out;
}

// Encodes through ImageMagick, which takes raw RGB bytes and writes the format named by `format`
// into a blob; the bytes are copied out before the blob goes.
QByteArray magickBytes(const QImage &image, const char *format)
{
    Magick::InitializeMagick(nullptr);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray packed;
    // Rows are copied one at a time because QImage pads each scan line to a multiple of four
    // bytes, whereas ImageMagick expects them packed. A row 41 pixels wide has 123 bytes of colour
    // but takes 124.
    for (int y = 0; y < rgb.height(); ++y)
        packed.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
    Magick::Image picture(size_t(rgb.width()), size_t(rgb.height()), "RGB", Magick::CharPixel, packed.constData());
    picture.magick(format);
    Magick::Blob blob;
    picture.write(&blob);
    return QByteArray(static_cast<const char *>(blob.data()), int(blob.length()));
}

// Appends the low 16 bits of `v`, low byte first, whatever the byte order of the machine.
void put16(QByteArray &b, int v)
{
    char w[2];
    qToLittleEndian<quint16>(quint16(v), w);
    b.append(w, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char w[4];
    qToLittleEndian<quint32>(v, w);
    b.append(w, 4);
}

// A placeable metafile of 100 x 100 units at 1000 units per inch holding one filled box.
QByteArray wmfBytes()
{
    QByteArray placeable;
    put32(placeable, 0x9AC6CDD7);
    put16(placeable, 0);
    for (int v : {0, 0, 100, 100})
        put16(placeable, v);
    put16(placeable, 1000);
    put32(placeable, 0);
    // The checksum is the exclusive or of the ten 16-bit words before it: 4 + 2 + 8 + 2 + 4 = 20
    // bytes so far. It has to be computed after those fields are complete and appended last.
    quint16 checksum = 0;
    for (int i = 0; i < 20; i += 2)
        checksum ^= qFromLittleEndian<quint16>(placeable.constData() + i);
    put16(placeable, checksum);

    QByteArray records;
    // SetWindowOrg, SetWindowExt, then a rectangle and the end record.
    put32(records, 5), put16(records, 0x020B), put16(records, 0), put16(records, 0);
    // A record begins with its own length in 16-bit words, counting the length field itself: 2 for
    // the length, 1 for the function and 2 for the parameters make 5. The rectangle with four
    // parameters has 7, the end record 3.
    put32(records, 5), put16(records, 0x020C), put16(records, 100), put16(records, 100);
    put32(records, 7), put16(records, 0x041B);
    for (int v : {90, 90, 10, 10})
        put16(records, v);
    put32(records, 3), put16(records, 0);

    QByteArray header;
    put16(header, 1);
    put16(header, 9);
    put16(header, 0x0300);
    // The length of the metafile in 16-bit words, without the placeable part. The header takes 18
    // bytes and the records 10 + 10 + 14 + 6 = 40, so 29 is stored. The records must therefore be
    // built before the header.
    put32(header, quint32((18 + records.size()) / 2));
    put16(header, 0);
    // The length in words of the largest record, here the rectangle; it must grow if a longer
    // record is added.
    put32(header, 7);
    put16(header, 0);
    return placeable + header + records;
}

} // namespace

// One row of the format test. `name` ends the test's name, so it may hold only letters and digits;
// `expected` is the name the loader must report; `writeAs` goes to the encoder that `viaMagick`
// picks.
struct FormatCase {
    const char *name;
    const char *expected;
    bool viaMagick;
    const char *writeAs;
};

class PictureFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PictureFormats, NamedAndDecodedInMemory)
{
    const FormatCase &c = GetParam();
    const QByteArray data = c.viaMagick ? magickBytes(sample(), c.writeAs) : qtBytes(sample(), c.writeAs);
    ASSERT_FALSE(data.isEmpty());
    // The name is asked for twice, from the bytes alone and as a by-product of decoding, and both
    // answers must agree with the table.
    EXPECT_EQ(pictureFormatName(data), QLatin1String(c.expected));
    QString format;
    const QImage image = loadPicture(data, QSize(), &format);
    EXPECT_EQ(format, QLatin1String(c.expected));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(40, 30));
    EXPECT_FALSE(image.hasAlphaChannel());
    // The point lies well off the blue row 15. The margin of 12 per channel allows for the loss in
    // JPEG, since the same check serves the lossless formats too.
    const QColor middle = image.pixelColor(5, 5);
    EXPECT_NEAR(middle.red(), 200, 12);
    EXPECT_NEAR(middle.green(), 30, 12);
}

INSTANTIATE_TEST_SUITE_P(Readers, PictureFormats,
                         ::testing::Values(FormatCase{"Bmp", "BMP", false, "bmp"},
                                           FormatCase{"Png", "PNG", false, "png"},
                                           FormatCase{"Jpeg", "JPEG", false, "jpeg"},
                                           FormatCase{"Gif", "GIF", true, "GIF"},
                                           FormatCase{"Ico", "ICO", true, "ICO"},
                                           FormatCase{"Tiff", "TIFF", true, "TIFF"},
                                           FormatCase{"Pcx", "PCX", true, "PCX"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PictureLoader, WmfThroughMagick)
{
    const QByteArray data = wmfBytes();
    EXPECT_EQ(pictureFormatName(data), QLatin1String("WMF"));
    // Only a positive width is asked for, so the test does not depend on the resolution at which
    // the metafile's units are turned into pixels.
    const QImage image = loadPicture(data);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 0);
}

// The box bounds the picture and the proportions are kept: for 1600 x 1200 in 200 x 200 the
// tighter ratio is 200 / 1600 = 1/8, which gives 200 x 150. JPEG and PNG must agree on this.
TEST(PictureLoader, ScaledDownToTheSizeAsked)
{
    const QByteArray jpeg = qtBytes(sample(1600, 1200), "jpeg");
    const QImage image = loadPicture(jpeg, QSize(200, 200));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(200, 150));
    const QImage png = loadPicture(qtBytes(sample(1600, 1200), "png"), QSize(200, 200));
    EXPECT_EQ(png.size(), QSize(200, 150));
    // Smaller than asked stays as it is.
    EXPECT_EQ(loadPicture(qtBytes(sample(), "png"), QSize(200, 200)).size(), QSize(40, 30));
}

// JPEG decodes straight into the opaque 32-bit display format, from colour and grey
// pictures alike, whole and reduced; the reduction into a box squarer than the photo still
// gives the fitted size.
TEST(PictureLoader, JpegDecodesIntoTheDisplayFormat)
{
    // A grey source makes the encoder write a JPEG of one component, so the decoder has to widen
    // grey to 32-bit colour.
    QImage grey(400, 300, QImage::Format_Grayscale8);
    grey.fill(90);
    const struct {
        const char *name;
        QImage picture;
        // An invalid QSize as the box means the whole picture. Otherwise the smaller ratio
        // decides: 1280 x 1000 for 1600 x 1200 gives 0.8 against 0.83, hence 1280 x 960, a
        // reduction to a fraction other than a half or a quarter.
        QSize box, expected;
        QColor colour;
    } cases[] = {
        {"colour, whole", sample(400, 300), QSize(), QSize(400, 300), QColor(200, 30, 30)},
        {"colour, fitted into a square", sample(1600, 1200), QSize(800, 800), QSize(800, 600), QColor(200, 30, 30)},
        {"colour, fitted into a tall box", sample(1600, 1200), QSize(400, 1000), QSize(400, 300), QColor(200, 30, 30)},
        {"colour, reduced by eighths", sample(1600, 1200), QSize(1280, 1000), QSize(1280, 960), QColor(200, 30, 30)},
        {"colour, as large as asked", sample(1600, 1200), QSize(1600, 1200), QSize(1600, 1200), QColor(200, 30, 30)},
        {"grey, whole", grey, QSize(), QSize(400, 300), QColor(90, 90, 90)},
        {"grey, fitted", grey, QSize(100, 100), QSize(100, 75), QColor(90, 90, 90)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = loadPicture(qtBytes(c.picture, "jpeg"), c.box);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        EXPECT_EQ(image.size(), c.expected);
        // The pixel at column 2 of row 2 is read straight from memory, because QImage::pixel
        // reports alpha 255 for Format_RGB32 whatever the fourth byte holds. This way the check
        // sees the byte the decoder really stored.
        const QRgb corner = reinterpret_cast<const QRgb *>(image.constScanLine(2))[2];
        EXPECT_EQ(qAlpha(corner), 255);
        EXPECT_NEAR(qRed(corner), c.colour.red(), 12);
        EXPECT_NEAR(qGreen(corner), c.colour.green(), 12);
        EXPECT_NEAR(qBlue(corner), c.colour.blue(), 12);
    }
}

TEST(PictureLoader, DamagedAndUnknownPicturesGiveNothing)
{
    const QByteArray jpeg = qtBytes(sample(400, 300), "jpeg");
    // Half of a file still has an intact header, so the format is recognised and the failure comes
    // from the missing data. A partly filled picture does not count as a result.
    EXPECT_TRUE(loadPicture(jpeg.left(jpeg.size() / 2)).isNull()) << "truncated JPEG";
    const QByteArray png = qtBytes(sample(400, 300), "png");
    EXPECT_TRUE(loadPicture(png.left(png.size() / 2)).isNull()) << "truncated PNG";
    // A PCX header takes 128 bytes; keeping 130 leaves the header whole and two bytes of pixel
    // data.
    const QByteArray pcx = magickBytes(sample(), "PCX");
    EXPECT_TRUE(loadPicture(pcx.left(130)).isNull()) << "truncated PCX";
    // The length is given explicitly here and below, so that it covers the binary bytes as well as
    // the text.
    EXPECT_TRUE(loadPicture(QByteArray("THB\x01\x02\x03 private thumbnail", 24)).isNull());
    EXPECT_TRUE(pictureFormatName(QByteArray("THB\x01\x02\x03", 6)).isEmpty());
    EXPECT_TRUE(loadPicture(QByteArray()).isNull());
    // A format the layer names but a reader it is not meant for refuses it.
    EXPECT_TRUE(decodePicture(png, QStringLiteral("PCX")).isNull());
    // No reader goes by this name, so the name itself must lead to a null image rather than to a
    // guess from the bytes.
    EXPECT_TRUE(decodePicture(png, QStringLiteral("XYZ")).isNull());
    // A header claiming an enormous picture is refused before decoding.
    QByteArray huge = magickBytes(sample(), "PCX");
    // Offsets 8 and 10 hold the right and bottom edges of a PCX picture as little-endian 16-bit
    // numbers. With a left and top edge of 0, 60000 stands for 60001 pixels each way, about 3.6
    // billion in all, while the data stays that of a 40 x 30 picture.
    qToLittleEndian<quint16>(60000, huge.data() + 8);
    qToLittleEndian<quint16>(60000, huge.data() + 10);
    EXPECT_TRUE(loadPicture(huge).isNull());
}

// Type codes are a vocabulary apart from the format names: JPEG is "JPG" here and TIFF is "TIF",
// and kinds that are not still pictures, such as AVI or MID, have codes too. Unrecognised or empty
// data gives an empty code.
TEST(PictureLoader, TypeCodesFromSignatures)
{
    // Fills a bare signature up to `size` bytes with 0x01; a longer head stays as it is. The heads
    // with zero bytes pass their length to QByteArray, which would otherwise stop at the first
    // zero and keep just "RIFF".
    auto padded = [](QByteArray head, int size = 64) { return head + QByteArray(qMax(0, size - int(head.size())), '\x01'); };
    // The PCD mark stands at offset 2048, not at the start, so a check limited to the first bytes
    // would miss it.
    QByteArray pcd(2048, '\xFF');
    pcd += QByteArray("PCD_IPI") + QByteArray(100, '\x00');
    QByteArray tga(18, '\x00'); // uncompressed true colour, 4 x 2, 24 bits
    tga[2] = 2, tga[12] = 4, tga[14] = 2, tga[16] = 24;
    // The pixels that the header promises, 4 x 2 x 3 = 24 bytes, for 42 in all. The file opens
    // with no signature text, so it can be told only by header fields that make sense together.
    tga += QByteArray(4 * 2 * 3, '\x80');
    const std::pair<QByteArray, const char *> cases[] = {
        {qtBytes(sample(), "bmp"), "BMP"},
        {qtBytes(sample(), "png"), "PNG"},
        {qtBytes(sample(), "jpeg"), "JPG"},
        {magickBytes(sample(), "GIF"), "GIF"},
        {magickBytes(sample(), "ICO"), "ICO"},
        {magickBytes(sample(), "TIFF"), "TIF"},
        {magickBytes(sample(), "PCX"), "PCX"},
        {wmfBytes(), "WMF"},
        {padded(QByteArray("RIFF\x00\x10\x00\x00" "AVI LIST", 16)), "AVI"},
        {padded(QByteArray("RIFF\x00\x10\x00\x00" "WAVEfmt ", 16)), "WAV"},
        {padded(QByteArray("RIFF\x00\x10\x00\x00" "RMIDdata", 16)), "RMI"},
        {padded(QByteArray("MThd\x00\x00\x00\x06", 8)), "MID"},
        {padded(QByteArray("\x00\x00\x00\x20" "moov", 8)), "MOV"},
        {padded(QByteArray("\x00\x00\x00\x14" "ftypqt  ", 12)), "MOV"},
        {pcd, "PCD"},
        {padded(QByteArray("  0\r\nSECTION\r\n  2\r\nHEADER\r\n")), "DXF"},
        {tga, "TGA"},
        {padded(QByteArray("RIFF\x00\x10\x00\x00" "XXXX", 12)), ""},
        {padded(QByteArray("\x00\x00\x00\x14" "ftypisom", 12)), ""},
        {QByteArray("plain text, not a picture"), ""},
        {QByteArray(), ""},
    };
    int i = 0;
    for (const auto &[data, code] : cases)
        EXPECT_EQ(pictureTypeCode(data), QLatin1String(code)) << "case " << i++;
}

TEST(PictureLoader, MultiPageTiffPagesAndTheirInformation)
{
    Magick::InitializeMagick(nullptr);
    std::vector<Magick::Image> pages;
    // The pages are 20, 30 and 40 pixels wide and only the middle one is black, so a page fetched
    // by a wrong index shows in its size or colour.
    for (int i = 0; i < 3; ++i) {
        Magick::Image page(Magick::Geometry(size_t(20 + i * 10), 15), Magick::Color(i == 1 ? "black" : "white"));
        page.magick("TIFF");
        page.type(Magick::BilevelType);
        pages.push_back(page);
    }
    Magick::Blob blob;
    // The last argument joins the pages into one file; the blob then holds a single TIFF with
    // three directories.
    Magick::writeImages(pages.begin(), pages.end(), &blob, true);
    const QByteArray tiff(static_cast<const char *>(blob.data()), int(blob.length()));
    // Without a page number the first page is described. Pages count from 0, so index 2 below is
    // the one 40 pixels wide and index 3 is past the end.
    const TiffPageInfo first = tiffPageInfo(tiff);
    EXPECT_EQ(first.pageCount, 3);
    EXPECT_EQ(first.size, QSize(20, 15));
    EXPECT_GT(first.bitsPerPixel, 0);
    EXPECT_EQ(tiffPageInfo(tiff, 2).size, QSize(40, 15));
    const QImage second = decodeTiffPage(tiff, 1);
    ASSERT_EQ(second.size(), QSize(30, 15));
    EXPECT_EQ(second.pixelColor(3, 3).red(), 0);
    EXPECT_TRUE(decodeTiffPage(tiff, 3).isNull());
    EXPECT_TRUE(decodeTiffPage(tiff.left(40), 0).isNull()); // damaged: nothing, no crash
    EXPECT_EQ(tiffPageInfo(QByteArray("not a tiff")).pageCount, 0);

    // The middle page's directory loses its size: the pages counted are the pages that
    // can be reached, and no page past the count is shown.
    QByteArray damaged = tiff;
    const auto at32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(damaged.constData() + at); };
    // The offsets below are read as little-endian numbers, so the test stops here if the file was
    // written in the other byte order.
    ASSERT_TRUE(damaged.startsWith("II"));
    const quint32 firstIfd = at32(4);
    const quint16 firstEntries = qFromLittleEndian<quint16>(damaged.constData() + firstIfd);
    // A directory is a 16-bit entry count, entries of 12 bytes, then the 32-bit offset of the next
    // directory. With 14 entries at offset 8, that link is at 8 + 2 + 168 = 178.
    const quint32 secondIfd = at32(firstIfd + 2 + firstEntries * 12);
    const quint16 secondEntries = qFromLittleEndian<quint16>(damaged.constData() + secondIfd);
    for (int e = 0; e < secondEntries; ++e) {
        char *tag = damaged.data() + secondIfd + 2 + e * 12;
        const quint16 number = qFromLittleEndian<quint16>(tag);
        // Tags 256 and 257 are the width and height. Renumbering them to 65000 and 65001 takes the
        // size away, yet leaves the entry count and the link to the third page intact.
        if (number == 256 || number == 257)
            qToLittleEndian<quint16>(quint16(65000 + number - 256), tag);
    }
    // The third page is itself undamaged, but it lies behind the broken one, so only the first
    // counts.
    const int count = tiffPageInfo(damaged).pageCount;
    EXPECT_EQ(count, 1);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(decodeTiffPage(damaged, p).isNull(), p >= count) << "page " << p;
}

namespace {

// A little-endian TIFF whose one strip of `stripBytes` bytes is to hold a grey picture of
// `side` x `side` pixels compressed by `compression`.
QByteArray tiffDeclaring(quint32 side, int compression, int stripBytes)
{
    // `type` 3 is a 16-bit value and 4 a 32-bit one, as TIFF numbers them; each entry here holds a
    // single value.
    struct Entry {
        int tag, type;
        quint32 value;
    };
    const int entries = 9;
    // The strip follows the 8-byte header, the entry count, the nine entries and the closing link:
    // 8 + 2 + 108 + 4 = 122. With a strip of 16 bytes the file has 138.
    const quint32 stripAt = 8 + 2 + entries * 12 + 4;
    // Entries stand in ascending order of tag, as TIFF requires. The whole picture is one strip,
    // so the rows per strip equal `side`, and the strip's length is stated as given, whether or
    // not it suffices for the picture.
    const Entry ifd[entries] = {{256, 4, side}, {257, 4, side}, {258, 3, 8},          {259, 3, quint32(compression)},
                                {262, 3, 1},    {273, 4, stripAt}, {277, 3, 1},       {278, 4, side},
                                {279, 4, quint32(stripBytes)}};
    QByteArray b("II*\0", 4);
    put32(b, 8);
    put16(b, entries);
    for (const Entry &e : ifd) {
        // An entry always takes 12 bytes: tag, type, a count of 1 and a four-byte value field. A
        // 16-bit value fills the first two bytes of that field and zeros the rest.
        put16(b, e.tag), put16(b, e.type), put32(b, 1);
        if (e.type == 3)
            put16(b, int(e.value)), put16(b, 0);
        else
            put32(b, e.value);
    }
    // A next-directory offset of 0 ends the chain, so the file has one page.
    put32(b, 0);
    return b + QByteArray(stripBytes, '\x55');
}

// A small whole JPEG whose frame header is changed to declare `w` x `h` pixels.
QByteArray jpegDeclaring(int w, int h)
{
    QByteArray jpeg = qtBytes(sample(16, 16), "jpeg");
    // FF C0 opens the frame header of a baseline JPEG. After the marker come two bytes of length
    // and one of precision, so the height is at +5 and the width at +7, both big-endian.
    const int sof = int(jpeg.indexOf(QByteArray("\xFF\xC0", 2)));
    EXPECT_GT(sof, 0);
    qToBigEndian<quint16>(quint16(h), jpeg.data() + sof + 5);
    qToBigEndian<quint16>(quint16(w), jpeg.data() + sof + 7);
    return jpeg;
}

} // namespace

TEST(PictureLoader, PicturesDeclaringMoreThanTheirDataHoldsAreRefusedAtOnce)
{
    const struct {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"deflated TIFF of 30000 x 30000 in 138 bytes", tiffDeclaring(30000, 8, 16)},
        {"plain TIFF of 30000 x 30000 in one short strip", tiffDeclaring(30000, 1, 4000)},
        {"TIFF whose strip lies past the data", tiffDeclaring(100, 1, 10000).left(2000)},
        {"JPEG of 30000 x 30000", jpegDeclaring(30000, 30000)},
        {"JPEG of 20000 x 100", jpegDeclaring(20000, 100)},
    };
    // Ties the size quoted in the first case's name to what tiffDeclaring really builds.
    EXPECT_EQ(cases[0].data.size(), 138);
    for (const auto &c : cases) {
        // The clock starts afresh for each case and spans all three attempts, so a declared 30000
        // x 30000, 900 million pixels, must be turned down before it is worked through. The JPEG
        // cases also show that the TIFF decoder refuses data of another kind.
        const orv::test::ThreadCpuTimer clock;
        EXPECT_TRUE(loadPicture(c.data).isNull()) << c.name;
        EXPECT_TRUE(loadPicture(c.data, QSize(640, 480)).isNull()) << c.name;
        EXPECT_TRUE(decodeTiffPage(c.data, 0).isNull()) << c.name;
        EXPECT_LT(clock.elapsed(), 1000) << c.name;
    }
    // The same headers with the data they declare decode.
    EXPECT_EQ(loadPicture(tiffDeclaring(100, 1, 10000)).size(), QSize(100, 100));
}

// Strips and tiles come out of the file in different shapes, so both layouts must give the same
// reduced picture; a misplaced band or tile could show as the wrong colour at the points checked.
TEST(PictureLoader, LargeTiffDecodesBandByBandIntoTheSizeAsked)
{
    Magick::InitializeMagick(nullptr);
    for (const char *layout : {"strips", "tiles"}) {
        QImage source(1200, 900, QImage::Format_RGB32);
        source.fill(QColor(20, 200, 40));
        // The lower half is near white and the upper half green, which makes the vertical position
        // of decoded rows visible.
        for (int y = 450; y < 900; ++y)
            for (int x = 0; x < 1200; ++x)
                source.setPixel(x, y, qRgb(250, 250, 250));
        const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
        QByteArray packed;
        for (int y = 0; y < rgb.height(); ++y)
            packed.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), rgb.width() * 3);
        Magick::Image picture(1200, 900, "RGB", Magick::CharPixel, packed.constData());
        picture.magick("TIFF");
        picture.compressType(Magick::LZWCompression);
        if (std::string(layout) == "tiles")
            picture.defineValue("tiff", "tile-geometry", "128x128");
        else
            picture.defineValue("tiff", "rows-per-strip", "16");
        Magick::Blob blob;
        picture.write(&blob);
        const QByteArray tiff(static_cast<const char *>(blob.data()), int(blob.length()));
        // 1200 x 900 fitted into 120 x 120 is a reduction by 10, giving 120 x 90.
        const QImage small = loadPicture(tiff, QSize(120, 120));
        ASSERT_EQ(small.size(), QSize(120, 90)) << layout;
        // Row 10 of the small picture stands for rows near 100 of the source, in the green half,
        // and row 80 for rows near 800, in the pale half. Red tells them apart, being 20 above and
        // 250 below.
        EXPECT_NEAR(qGreen(small.pixel(60, 10)), 200, 3) << layout;
        EXPECT_NEAR(qRed(small.pixel(60, 80)), 250, 3) << layout;
        EXPECT_EQ(decodeTiffPage(tiff, 0).size(), QSize(1200, 900)) << layout;
    }
}
