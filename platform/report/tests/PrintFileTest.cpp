/*
 * Checks that a report survives being written to a print file and read back, that joined files
 * number their pages on, and that damaged or oversized input ends in an error. Reports are drawn
 * through ReportCanvas or put together by hand as a PageStore, go through the writer and reader on
 * disk or in memory, and are compared by text dump or byte for byte. The refusal tests build raw
 * bytes: command feeds record, record feeds fileWithPage, and withCheckSum comes last, since a
 * later change would spoil the sum.
 */
#include "platform/report/Picture.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/tests/ReportTestUtil.h"
#include "platform/testsupport/TestSupport.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace orv::report;
using orv::report::test::textsOf;

namespace {

// A report of `pages` pages that uses every kind of drawing command; each page says
// "<label> page n".
PageStore sampleReport(const QString &label, int pages)
{
    PictureRecorder recorder(QSizeF(1, 1), 100);
    {
        // The painter has its own block so that it has finished before the picture is taken from
        // the recorder.
        QPainter p(&recorder);
        p.drawEllipse(QRectF(10, 10, 80, 80));
        p.drawText(QPointF(30, 55), QStringLiteral("Plan"));
    }
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));

    // The callbacks capture locals by reference, so execute has to run them before this function
    // returns.
    ReportCanvas canvas;
    canvas.onPrintFooter = [&](ReportCanvas &r) {
        r.printRight(QStringLiteral("Page: %1").arg(r.currentPage()), r.pageWidth() - r.rightMargin());
    };
    canvas.onPrint = [&](ReportCanvas &r) {
        for (int n = 1; n <= pages; ++n) {
            // The first page is already open when onPrint starts; a newPage for page 1 as well
            // would shift each label off its page number.
            if (n > 1)
                r.newPage();
            if (n == 2)
                r.setOrientation(QPageLayout::Landscape); // from page 3 on
            r.printLeft(QStringLiteral("%1 page %2").arg(label).arg(n), r.leftMargin());
            r.newLine();
            r.clearTabs();
            // kAfterPrevious starts a stop where the one before it ends. The 5 is the text's inset
            // in hundredths of an inch and the 15 a shading percentage.
            r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 3, 5, BoxAll, 15);
            r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.5, 5, BoxLeft | BoxRight);
            r.printTab(QStringLiteral("Drywall \"5/8\" taped"));
            r.printTab(QStringLiteral("$1,234.56"));
            r.newLine();
            ReportFont f;
            f.family = QStringLiteral("Times New Roman");
            f.size = 12.5;
            f.bold = f.italic = f.underline = f.strikeOut = true;
            f.rotation = 90;
            f.color = qRgb(0, 0, 255);
            r.setFont(f);
            r.setTextBackground(true, QColor(255, 255, 0));
            r.printXY(7, 5, QStringLiteral("Rotated"));
            r.setFont(ReportFont());
            r.setTextBackground(false);
            r.setPen(QColor(10, 20, 30), 9, PenStyle::Dash);
            r.setBrush(QColor(0, 200, 0), BrushStyle::DiagCross);
            r.drawRect(1, 6, 2, 7);
            r.drawRoundRect(2.5, 6, 3.5, 7, 0.2, 0.1);
            r.drawEllipse(4, 6, 5, 7);
            r.drawArc(1, 7.5, 2, 8.5, 0, 90);
            r.drawChord(2.5, 7.5, 3.5, 8.5, 45, 180);
            r.drawPie(4, 7.5, 5, 8.5, -30, 120.5);
            r.drawPolyline(QPolygonF({QPointF(1, 9), QPointF(2, 9.5), QPointF(3, 9)}));
            r.drawPolygon(QPolygonF({QPointF(4, 9), QPointF(5, 9.5), QPointF(6, 9)}));
            r.shadeRect(6, 6, 7, 7, 30);
            r.drawImage(QRectF(6, 7.5, 1, 0.75), image);
            r.drawPicture(QRectF(6.5, 8.5, 1, 1), recorder.picture());
            // Back to a plain pen and brush, as with the font above, so that what is drawn next
            // does not inherit the dashes and hatching.
            r.setPen(Qt::black);
            r.setBrush(Qt::white);
        }
    };
    canvas.execute();
    return canvas.takePageStore();
}

class PrintFileTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
};

// Equal dumps show that the drawing commands came through. The byte comparison is stricter: the
// writer must give the same output for the same store, and the reader must lose nothing that the
// writer stores.
TEST_F(PrintFileTest, ASavedFileReadsBackToTheSameDump)
{
    const PageStore store = sampleReport(QStringLiteral("Estimate"), 3);
    const QString file = dir.file(QStringLiteral("Report.KVP"));
    savePrintFile(store, file);
    const PageStore loaded = loadPrintFile(file);
    EXPECT_EQ(textDump(loaded), textDump(store));
    // Writing the loaded store again gives the same bytes.
    EXPECT_EQ(printFileData(loaded), orv::test::readFile(file));
    // `pages` is indexed from 0, so this is page 3, the first page after the orientation was
    // changed on page 2.
    EXPECT_EQ(loaded.pages[2].width, toUnits(11)); // the landscape page keeps its size
    EXPECT_EQ(loaded.images().front().pixel(0, 0), qRgb(200, 30, 30));
    // Without packed photographs the file keeps the first version, which older readers read.
    EXPECT_EQ(orv::test::readFile(file).at(8), 1);
}

// Three pages and two pages become numbers 1 to 5, but the words already drawn stay as they were:
// joined page 4 still says "Second page 1".
TEST_F(PrintFileTest, JoinedFilesNumberTheirPagesOnFromOne)
{
    const QString a = dir.file(QStringLiteral("A.KVP")), b = dir.file(QStringLiteral("B.QVR"));
    const QString joined = dir.file(QStringLiteral("Joined.KVP"));
    savePrintFile(sampleReport(QStringLiteral("First"), 3), a);
    savePrintFile(sampleReport(QStringLiteral("Second"), 2), b);
    joinPrintFiles({a, b}, joined);

    const PageStore store = loadPrintFile(joined);
    ASSERT_EQ(store.pageCount(), 5);
    const QStringList firstTexts = {QStringLiteral("First page 1"), QStringLiteral("First page 2"),
                                    QStringLiteral("First page 3"), QStringLiteral("Second page 1"),
                                    QStringLiteral("Second page 2")};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(store.pages[size_t(i)].number, i + 1);
        // value(0) gives an empty string for a page without texts, so a missing label fails the
        // comparison instead of indexing past the list.
        EXPECT_EQ(textsOf(store, i + 1).value(0), firstTexts[i]);
    }
    // Page 4 is the first page of the second file, drawn the same as there.
    const PageStore second = loadPrintFile(b);
    // Both stores are cut down to the one page to compare: five pages less the first three and the
    // last leave page 4, two less the last leave page 1. Their numbers still differ then, so both
    // are renumbered from 1 before the dumps are compared.
    PageStore page4, firstOfSecond;
    page4.append(store);
    page4.pages.erase(page4.pages.begin(), page4.pages.begin() + 3);
    page4.pages.pop_back();
    firstOfSecond.append(second);
    firstOfSecond.pages.pop_back();
    page4.renumber(1);
    firstOfSecond.renumber(1);
    EXPECT_EQ(textDump(page4), textDump(firstOfSecond));
}

// Passes only when the reader throws EPrintFileError with the file's name in the message. A normal
// return is recorded as a failure, and an exception of another type is not caught here, so it
// fails the running test.
void expectPrintFileError(const QByteArray &data, const char *what)
{
    try {
        readPrintFileData(data, QStringLiteral("Test.KVP"));
        ADD_FAILURE() << what << ": no error";
    } catch (const EPrintFileError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("Test.KVP"))) << what << ": " << e.what();
    }
}

// `data` with its trailing check sum made right again, so that the reader's other checks
// are reached.
QByteArray withCheckSum(QByteArray data)
{
    // The last 8 bytes are the END mark and the sum. The CRC-32 covers what comes before the mark
    // and is stored low byte first at body + 4, so `data` must hold at least 8 bytes.
    const qsizetype body = data.size() - 8;
    const quint32 crc = quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(body)));
    for (int i = 0; i < 4; ++i)
        data[body + 4 + i] = char((crc >> (8 * i)) & 0xff);
    return data;
}

// Lowest byte first, whatever the machine's own order: 85000 is 0x00014C08 and gives 08 4C 01 00.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xff);
    return b;
}

// A file of one page whose record is `record` (no fonts, no images).
QByteArray fileWithPage(const QByteArray &record)
{
    // compressBound gives the most room the packed record can need. compress2 puts the true size
    // into `size`, and the buffer is cut to it, since left-over bytes would push the END mark away
    // from where the record ends.
    QByteArray packed(qsizetype(compressBound(uLong(record.size()))), '\0');
    uLongf size = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(record.constData()),
              uLong(record.size()), 6);
    packed.resize(qsizetype(size));
    // The header takes 24 bytes: 8 of signature, then version, page count, font count and image
    // count. With no fonts and images the page follows at once, its packed size at 24 and its
    // plain size at 28.
    QByteArray data("ORVPRNT\x1a", 8);
    data += QByteArray("\x01\x00\x00\x00", 4) + le32(1) + le32(0) + le32(0);
    data += le32(quint32(packed.size())) + le32(quint32(record.size())) + packed;
    data += QByteArray("END\0", 4) + le32(0);
    return withCheckSum(data);
}

// A page record: 8.5 x 11 in, page 1, with the given commands, texts and points.
QByteArray record(const QByteArray &commands, int commandCount, int textCount = 0, int pointCount = 0,
                  const QByteArray &rest = QByteArray())
{
    // Six numbers, 24 bytes, stand before the commands, with the command count at offset 12. Sizes
    // are in ten-thousandths of an inch. The counts are written as given, not worked out from
    // `commands`, so that a test can make them disagree with the content.
    return le32(1) + le32(85000) + le32(110000) + le32(quint32(commandCount)) + le32(quint32(textCount))
        + le32(quint32(pointCount)) + commands + rest;
}

// One byte for the command, one for the flags, then 4 for each value, so a line with its four
// values takes 18 bytes.
QByteArray command(quint8 op, quint8 flags, std::initializer_list<qint32> values)
{
    QByteArray b;
    b.append(char(op)).append(char(flags));
    for (qint32 v : values)
        b += le32(quint32(v));
    return b;
}

TEST_F(PrintFileTest, ForeignDamagedAndNewerFilesGiveErrors)
{
    // The copies change a good file in one place each: the version at offset 8, a byte in the
    // middle, the page count at 12. The plain size of a page is at 28 only because fileWithPage
    // writes no fonts or images.
    const QByteArray good = printFileData(sampleReport(QStringLiteral("Good"), 2));
    QByteArray newer = good;
    newer[8] = 3;
    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x5a);
    QByteArray manyPages = good;
    manyPages.replace(12, 4, le32(0xffffffffu));
    QByteArray hugePage = fileWithPage(record(QByteArray(), 0));
    hugePage.replace(28, 4, le32(64u << 20));

    // Where the sum is made right again, the reader has to find the fault itself. The hand-made
    // files have an empty font table, so font 0 is already out of range, and the polyline asks for
    // three points where the record counts two.
    const std::pair<QByteArray, const char *> cases[] = {
        {QByteArray(), "empty"},
        {QByteArray("%PDF-1.4 not a print file at all"), "foreign"},
        {good.left(20), "cut in the header"},
        {good.left(good.size() - 1), "last byte missing"},
        {good + "x", "a byte too many"},
        {newer, "newer version"},
        {flipped, "a changed byte"},
        {withCheckSum(manyPages), "page count out of range"},
        {withCheckSum(hugePage), "page too large"},
        {fileWithPage(record(command(99, 0, {0, 0}), 1)), "unknown command"},
        {fileWithPage(record(command(quint8(Op::Font), 0, {0, 0}), 1)), "font that is not in the table"},
        {fileWithPage(record(command(quint8(Op::Text), 0, {0, 0, 5, 0}), 1)), "text that is not in the page"},
        {fileWithPage(record(command(quint8(Op::Polyline), 0, {0, 3}), 1, 0, 2,
                             le32(0) + le32(0) + le32(10) + le32(10) + le32(20) + le32(20) + le32(30) + le32(30))),
         "points past the page's points"},
        {fileWithPage(record(command(quint8(Op::Line), 0, {0, 0, std::numeric_limits<qint32>::min(), 0}), 1)), "position out of range"},
        {fileWithPage(record(command(quint8(Op::Line), 1, {0, 0, 1, 1}), 1)), "flags on a line"},
        {fileWithPage(record(command(quint8(Op::Line), 0, {0, 0, 1, 1}), 1) + "zz"), "bytes left in a page"},
        {fileWithPage(record(QByteArray(), 100000)), "more commands than the page holds"},
    };
    for (const auto &[data, what] : cases)
        expectPrintFileError(data, what);
    // The hand-made file itself is good.
    EXPECT_EQ(readPrintFileData(fileWithPage(record(command(quint8(Op::Line), 0, {0, 0, 1, 1}), 1)), "x").pageCount(), 1);
}

TEST_F(PrintFileTest, EveryTruncationAndRandomDamageIsAnErrorNotACrash)
{
    // Each length from 0 to one byte short of the whole is tried, so a cut inside the END mark or
    // the sum has to be noticed too.
    const QByteArray good = printFileData(sampleReport(QStringLiteral("Fuzz"), 1));
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_THROW(readPrintFileData(good.left(n), QStringLiteral("Cut.KVP")), EPrintFileError) << n;

    // Damage behind a check sum made right: whatever the reader makes of it, it throws its
    // own error or reads a store.
    QRandomGenerator random(1234);
    // The fixed seed repeats the same damage on every run. A round writes one to four bytes, as
    // bounded(4) gives 0 to 3, and stays clear of the last 8, where the mark and the sum are. A
    // new byte can equal the old one, so a round that reads without an error is allowed.
    for (int i = 0; i < 400; ++i) {
        QByteArray bad = good;
        const int changes = 1 + int(random.bounded(4));
        for (int k = 0; k < changes; ++k)
            bad[random.bounded(int(bad.size()) - 8)] = char(random.bounded(256));
        // Only the reader's own error is swallowed; an exception of another type leaves the loop
        // and fails the test.
        try {
            readPrintFileData(withCheckSum(bad), QStringLiteral("Bad.KVP"));
        } catch (const EPrintFileError &) {
        }
    }
}

// One page of 8.5 x 11 inches drawing each image of `images` `draws` times.
PageStore pictureReport(const std::vector<QImage> &images, int draws = 1, int extraLines = 0)
{
    // The page is built without a canvas, so that an image is stored once while the commands that
    // draw it multiply. The command count is images times draws plus extraLines: one image, 6
    // draws and 249994 lines make 250000.
    PageStore store;
    Page page;
    page.number = 1;
    page.width = 85000;
    page.height = 110000;
    for (const QImage &image : images) {
        const int index = store.addImage(image);
        for (int d = 0; d < draws; ++d)
            page.drawing.commands.push_back(Command{Op::Image, 0, {1000, 1000, 40000, 40000, index, 0}});
    }
    // The remainder keeps the lines within the first 1000 units, a tenth of an inch, however many
    // are asked for, so that only their number is put to the test.
    for (int i = 0; i < extraLines; ++i)
        page.drawing.commands.push_back(Command{Op::Line, 0, {0, i % 1000, 1000, i % 1000, 0, 0}});
    store.pages.push_back(page);
    return store;
}

// `file` (one page, no fonts) with `extra` more commands that draw its first image over
// the whole page, as a hand-made file could have them.
QByteArray withImageDraws(const QByteArray &file, int extra)
{
    const auto u32of = [](const QByteArray &b, qsizetype at) {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= quint32(quint8(b[at + i])) << (8 * i);
        return v;
    };
    // Without fonts the images start at offset 24. Each is a 4-byte length and its data, as in a
    // version 1 file; version 2 has a kind byte as well and would be walked wrongly. After the
    // loop `at` stands on the page's packed size.
    qsizetype at = 24;
    for (quint32 i = 0; i < u32of(file, 20); ++i)
        at += 4 + u32of(file, at);
    const quint32 plain = u32of(file, at + 4);
    QByteArray page(qsizetype(plain), '\0');
    uLongf size = plain;
    uncompress(reinterpret_cast<Bytef *>(page.data()), &size, reinterpret_cast<const Bytef *>(file.constData() + at + 8),
               uLong(u32of(file, at)));
    // The command count has to grow with the commands put in at 24, or the page would be refused
    // for the mismatch before its picture pixels matter.
    page.replace(12, 4, le32(u32of(page, 12) + quint32(extra)));
    page.insert(24, command(quint8(Op::Image), 0, {0, 0, 85000, 110000, 0, 0}).repeated(extra));
    QByteArray packed(qsizetype(compressBound(uLong(page.size()))), '\0');
    uLongf packedSize = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize, reinterpret_cast<const Bytef *>(page.constData()),
              uLong(page.size()), 6);
    packed.resize(qsizetype(packedSize));
    // The old page and trailer are dropped from `at` on. The plain size is written anew too, as
    // the record has grown by 26 bytes for each added command.
    QByteArray out = file.left(at) + le32(quint32(packed.size())) + le32(quint32(page.size())) + packed;
    out += QByteArray("END\0", 4) + le32(0);
    return withCheckSum(out);
}

TEST_F(PrintFileTest, ALargePictureThatWasSavedReadsBack)
{
    // Larger than the image reader's own default allocation limit, within the file's bounds.
    QImage photo(6000, 6000, QImage::Format_ARGB32);
    // At 4 bytes a pixel this is 144 million bytes, over Qt's default limit of 128 MB.
    photo.fill(QColor(10, 120, 200, 128));
    const QString file = dir.file(QStringLiteral("Photo.KVP"));
    savePrintFile(pictureReport({photo}), file);
    const PageStore loaded = loadPrintFile(file);
    ASSERT_EQ(loaded.images().size(), 1u);
    EXPECT_EQ(loaded.images()[0].size(), photo.size());
    // The last pixel shows that the picture was read to its end, and its alpha of 128 that
    // transparency is kept.
    EXPECT_EQ(loaded.images()[0].pixelColor(5999, 5999), photo.pixelColor(5999, 5999));
}

// The image reader's allocation limit is one for the whole process: reading a print file,
// with a small picture or a large one, leaves it as it was, so that pictures loaded later
// elsewhere in the program are not refused.
TEST_F(PrintFileTest, ReadingPicturesLeavesTheProcessWideImageLimitAlone)
{
    // The limit is compared with what it was at the start, not with a fixed number, since other
    // code in the process may have set its own.
    const int before = QImageReader::allocationLimit();
    const QString small = dir.file(QStringLiteral("Small.KVP"));
    savePrintFile(sampleReport(QStringLiteral("Estimate"), 1), small);
    loadPrintFile(small);
    EXPECT_EQ(QImageReader::allocationLimit(), before);

    QImage photo(6000, 6000, QImage::Format_ARGB32);
    photo.fill(Qt::gray);
    const QString large = dir.file(QStringLiteral("Large.KVP"));
    savePrintFile(pictureReport({photo}), large);
    loadPrintFile(large);
    EXPECT_EQ(QImageReader::allocationLimit(), before);
}

TEST_F(PrintFileTest, WhatTheReaderRefusesTheWriterRefusesToo)
{
    // One byte a pixel keeps the test's memory small.
    QImage tooWide(16385, 1, QImage::Format_Grayscale8);
    tooWide.fill(Qt::white);
    QImage big(10000, 6000, QImage::Format_Grayscale8);
    big.fill(Qt::white);
    QImage other(10000, 6000, QImage::Format_Grayscale8);
    other.fill(Qt::black);
    // `big` has 60 million pixels. Two such pictures make 120 million in one file, which is
    // refused; one of them drawn 7 times puts 420 million on a page, refused as well, while 6
    // draws, 360 million, pass below.
    const std::pair<PageStore, const char *> cases[] = {
        {pictureReport({tooWide}), "a picture too wide"},
        {pictureReport({big, other}), "pictures with too many pixels together"},
        {pictureReport({big}, 7), "a page that draws too many picture pixels"},
        {pictureReport({}, 0, 250001), "a page with too many commands"},
    };
    for (const auto &[store, what] : cases) {
        SCOPED_TRACE(what);
        // Writing to memory and writing to disk must both refuse, and a refused save must leave no
        // file behind.
        EXPECT_THROW(printFileData(store), EPrintFileError);
        EXPECT_THROW(savePrintFile(store, dir.file(QStringLiteral("Refused.KVP"))), EPrintFileError);
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("Refused.KVP"))));
    }
    // Up to the bounds a page is saved and read back.
    EXPECT_EQ(readPrintFileData(printFileData(pictureReport({big}, 6, 250000 - 6)), "x").pageCount(), 1);
}

// A photo sheet job: its photographs stay packed in the file and in memory, so a job of
// more picture pixels than the file may hold unpacked is saved and read back.
TEST_F(PrintFileTest, PackedPhotographsAreKeptPackedAndAreNotBoundByTheUnpackedTotal)
{
    QImage photo(3000, 2000, QImage::Format_RGB32);
    photo.fill(QColor(90, 140, 60));
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(photo.save(&buffer, "JPEG", 80));
    }
    PageStore store;
    // These are the same 120 million pixels that two unpacked pictures are refused for above. Each
    // addPackedImage call makes an entry of its own, even for the same bytes, so 21 images are
    // expected once the canvas's photograph is added.
    for (int n = 1; n <= 20; ++n) { // 120 million pixels
        Page page;
        page.number = n;
        page.width = 85000;
        page.height = 110000;
        const int index = store.addPackedImage(jpeg, photo.size());
        page.drawing.commands.push_back(Command{Op::Image, 0, {5000, 5000, 80000, 60000, index, 0}});
        store.pages.push_back(page);
    }
    const QByteArray photosOnly = printFileData(store); // no fonts: the first image follows the header
    // A photograph drawn the ordinary way is packed too.
    ReportCanvas canvas;
    canvas.onPrint = [](ReportCanvas &r) {
        QImage own(800, 600, QImage::Format_RGB32);
        own.fill(QColor(200, 180, 160));
        r.drawPhoto(QRectF(1, 1, 4, 3), own);
    };
    canvas.execute();
    store.append(canvas.takePageStore());

    const QString file = dir.file(QStringLiteral("Photos.KVP"));
    savePrintFile(store, file);
    // Packed pictures need the second file version, while a report without them stays at the
    // first.
    EXPECT_EQ(orv::test::readFile(file).at(8), 2);
    const PageStore loaded = loadPrintFile(file);
    ASSERT_EQ(loaded.pageCount(), 21);
    ASSERT_EQ(loaded.imageCount(), 21);
    for (int i = 0; i < loaded.imageCount(); ++i)
        EXPECT_TRUE(loaded.isPackedImage(i)) << i;
    EXPECT_EQ(loaded.image(0).size(), photo.size());
    // Appending put the canvas's only image behind the 20 photographs, at index 20.
    EXPECT_EQ(loaded.image(20).size(), QSize(800, 600));
    // Equal bytes show that the packed pictures are written back as they were read and not
    // compressed a second time.
    EXPECT_EQ(printFileData(loaded), orv::test::readFile(file));

    // A damaged kind or packed picture is refused.
    const QByteArray &good = photosOnly;
    // The header ends at 24, the kind takes one byte and the length four, so the first picture's
    // own bytes begin at 29.
    QByteArray badKind = good;
    badKind[24] = 7; // the first image's kind (no fonts)
    expectPrintFileError(withCheckSum(badKind), "an image kind out of range");
    QByteArray badJpeg = good;
    badJpeg.replace(29, 4, "XXXX"); // the first picture's own header
    expectPrintFileError(withCheckSum(badJpeg), "an unreadable packed picture");
}

TEST_F(PrintFileTest, AHostilePageCannotTakeLongToPaint)
{
    // A small picture drawn over and over into a large rectangle: each command is cheap in
    // the file and dear to paint.
    QImage tile(4000, 4000, QImage::Format_Grayscale8);
    tile.fill(Qt::gray);
    // 25 draws of 16 million pixels are 400 million, which passes; one more makes 416 million,
    // which does not. The writer has such limits too, so the extra draw is put into the finished
    // bytes by hand.
    const QByteArray good = printFileData(pictureReport({tile}, 25));
    EXPECT_EQ(readPrintFileData(good, "x").pageCount(), 1);
    expectPrintFileError(withImageDraws(good, 1), "too many picture pixels");
    const QByteArray line = command(quint8(Op::Line), 0, {0, 0, 1000, 1000});
    expectPrintFileError(fileWithPage(record(line.repeated(250001), 250001)), "more commands than a page may hold");
    EXPECT_EQ(readPrintFileData(fileWithPage(record(line.repeated(250000), 250000)), "x").pageCount(), 1);
}

TEST_F(PrintFileTest, FilesThatCannotBeReadOrWrittenGiveFileErrors)
{
    // A path that cannot be opened gives EFileError, while a file that opens but holds something
    // else gives EPrintFileError. A join that fails on its input leaves no output file.
    EXPECT_THROW(loadPrintFile(dir.file(QStringLiteral("Missing.KVP"))), orv::EFileError);
    EXPECT_THROW(savePrintFile(PageStore(), dir.file(QStringLiteral("no/such/folder/X.KVP"))), orv::EFileError);
    orv::test::writeFile(dir.file(QStringLiteral("Text.KVP")), "hello");
    EXPECT_THROW(loadPrintFile(dir.file(QStringLiteral("Text.KVP"))), EPrintFileError);
    EXPECT_THROW(joinPrintFiles({dir.file(QStringLiteral("Text.KVP"))}, dir.file(QStringLiteral("Out.KVP"))),
                 EPrintFileError);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("Out.KVP"))));
}

} // namespace
