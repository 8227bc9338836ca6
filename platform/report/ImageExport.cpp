// The image outputs: a page rasterised on white, JPEG files and a multi-page TIFF
// (PictureEncoding.h).

#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/core/QuietTiff.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PictureEncoding.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportWait.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <tiffio.h>

namespace orv::report {

namespace {

// The first call fixes the value from the primary screen, and later screen changes do not alter
// it. The reference lets the setter overwrite it.
int &sharedResolution()
{
    static int dpi = [] {
        // Without a GUI application there is no screen to ask, and the resolution falls back to
        // 96.
        const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                    ? QGuiApplication::primaryScreen()
                                    : nullptr;
        const int d = screen ? qRound(screen->logicalDotsPerInchX()) : 0;
        return d > 0 ? d : 96;
    }();
    return dpi;
}

constexpr int kTiffResolution = 120;

// ---- TIFF into memory ----

QBuffer *tiffBuffer(thandle_t h)
{
    return static_cast<QBuffer *>(h);
}

tmsize_t tiffRead(thandle_t h, void *data, tmsize_t size)
{
    return tiffBuffer(h)->read(static_cast<char *>(data), size);
}

tmsize_t tiffWrite(thandle_t h, void *data, tmsize_t size)
{
    return tiffBuffer(h)->write(static_cast<const char *>(data), size);
}

toff_t tiffSeek(thandle_t h, toff_t offset, int whence)
{
    QBuffer *b = tiffBuffer(h);
    // The offset type is unsigned, so a backward seek arrives as a huge number. The signed cast
    // restores it: -8 from the end of 100 bytes gives 92.
    qint64 to = qint64(offset);
    if (whence == SEEK_CUR)
        to += b->pos();
    else if (whence == SEEK_END)
        to += b->size();
    if (to < 0)
        return toff_t(-1);
    if (to > b->size()) { // seeking past the end fills with zeros, as a file does
        const qint64 end = b->size();
        // Zeros are appended from the old end: a seek to 16 in a 10-byte buffer writes 6.
        b->seek(end);
        b->write(QByteArray(to - end, '\0'));
    }
    return b->seek(to) ? toff_t(to) : toff_t(-1);
}

// The buffer belongs to writeTiff, which still needs its contents after TIFFClose, so nothing is
// closed here.
int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t h)
{
    return toff_t(tiffBuffer(h)->size());
}

// Zero tells libtiff that the data cannot be mapped, so it goes through the read function.
int tiffMap(thandle_t, void **, toff_t *)
{
    return 0;
}

void tiffUnmap(thandle_t, void *, toff_t) {}

QString buildingText(int page)
{
    return page > 0 ? QStringLiteral("\r\n\r\n\r\n  Building TIFF File          Page %1\r\n").arg(page)
                    : QStringLiteral("\r\n\r\n\r\n  Building TIFF File       \r\n\r\n");
}

} // namespace

int exportResolution()
{
    return sharedResolution();
}

// Values of zero or less are ignored. The setting is shared by the whole process.
void setExportResolution(int dotsPerInch)
{
    if (dotsPerInch > 0)
        sharedResolution() = dotsPerInch;
}

QImage pageImage(const PageStore &store, int index, int dotsPerInch)
{
    if (index < 0 || index >= store.pageCount() || dotsPerInch <= 0)
        return QImage();
    const Page &page = store.pages[size_t(index)];
    // A letter page at 120 dots per inch becomes 1020 by 1320 pixels. The lower bound of 1 keeps a
    // tiny page from giving an empty image.
    const QSize size(qMax(1, qRound(page.widthInches() * dotsPerInch)), qMax(1, qRound(page.heightInches() * dotsPerInch)));
    QImage image(size, QImage::Format_RGB888);
    if (image.isNull())
        return image;
    // Qt stores the resolution per metre: 120 per inch is 4724 after rounding.
    const double dotsPerMeter = dotsPerInch / 0.0254;
    image.setDotsPerMeterX(qRound(dotsPerMeter));
    image.setDotsPerMeterY(qRound(dotsPerMeter));
    // A new QImage has undefined pixels, and the page's commands need not cover them all.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, store, index, dotsPerInch);
    return image;
}

QStringList writeJpegPages(const PageStore &store, const QString &fileName, const PageRange &range, int quality)
{
    const std::vector<int> pages = range.indices(store.pageCount());
    const QFileInfo info(fileName);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix();
    // Only the last suffix is cut off, so dots within the name stay.
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    const int dpi = exportResolution();
    QStringList written;
    for (int index : pages) {
        // A single page keeps the given name unchanged. Otherwise the number is the page's place
        // in the store, not in the range: pages 3 and 4 of out.jpg become out_3.jpg and out_4.jpg.
        const QString name = pages.size() == 1 ? fileName
                                               : QStringLiteral("%1_%2.%3").arg(stem).arg(index + 1).arg(suffix);
        const QImage image = pageImage(store, index, dpi);
        const QByteArray data = image.isNull() ? QByteArray() : encodeJpeg(image, quality, 0, dpi);
        // A page that could not be rasterised also ends up here. Files of earlier pages stay on
        // disk when this throws.
        if (data.isEmpty())
            throw EFileError(QStringLiteral("Cannot make the JPEG image of page %1.").arg(index + 1));
        writeExportFile(name, data, "JPEG");
        written.append(name);
    }
    return written;
}

QString writeTiff(const PageStore &store, const QString &fileName, const PageRange &range)
{
    const QFileInfo info(fileName);
    const QString target = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".tif");
    // This is not put back afterwards, so JPEG pages written later use 120 too until another value
    // is set. It takes effect even when the range is empty.
    setExportResolution(kTiffResolution);
    const std::vector<int> pages = range.indices(store.pageCount());
    if (pages.empty())
        return QString();

    ReportWait wait(buildingText(0));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // The name serves libtiff's messages, as the data goes to the buffer. The m in the mode turns
    // memory mapping off.
    TIFF *tif = openTiffClientQuietly("report.tif", "wm", &buffer, tiffRead, tiffWrite, tiffSeek, tiffClose,
                                      tiffSize, tiffMap, tiffUnmap);
    if (!tif)
        throw EFileError(QStringLiteral("Cannot write the TIFF file %1.").arg(target));
    bool ok = true;
    int written = 0;
    for (size_t k = 0; k < pages.size() && ok; ++k) {
        // Counts progress through the range, while the message below names the page by its place
        // in the store.
        wait.setText(buildingText(int(k) + 1));
        const QImage image = pageImage(store, pages[k], kTiffResolution);
        if (image.isNull()) {
            Messages().messageDlg(QStringLiteral("Page %1 - cannot be made into an image.").arg(pages[k] + 1),
                                  MsgDlgType::Error, mbOK);
            // A page without an image is reported and passed over, whereas a failed write ends the
            // loop.
            continue;
        }
        // Unlike k, written does not count skipped pages, so they leave no gap in the numbers
        // passed on.
        ok = writeTiffPage(tif, image, written, int(pages.size()), kTiffResolution, COMPRESSION_LZW);
        ++written;
    }
    // Closing flushes what libtiff still holds, so it must come before the buffer is measured or
    // saved. It also frees the handle before a throw.
    TIFFClose(tif);
    // If every page was skipped, this fails instead of saving a TIFF without pages.
    if (!ok || written == 0 || buffer.size() <= 1)
        throw EFileError(QStringLiteral("Cannot write the TIFF file %1.").arg(target));
    // The target is written only once the whole TIFF stands in memory, so a failure above leaves
    // an existing file as it was.
    writeExportFile(target, buffer.data(), "TIFF");
    return target;
}

} // namespace orv::report
