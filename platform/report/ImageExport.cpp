// The image outputs: a page rasterised on white, JPEG files through libjpeg and a
// multi-page TIFF through libtiff.

#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/core/QuietTiff.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportWait.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <tiffio.h>

namespace orv::report {

namespace {

int &sharedResolution()
{
    static int dpi = [] {
        const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                    ? QGuiApplication::primaryScreen()
                                    : nullptr;
        const int d = screen ? qRound(screen->logicalDotsPerInchX()) : 0;
        return d > 0 ? d : 96;
    }();
    return dpi;
}

constexpr int kTiffResolution = 120;

// ---- JPEG ----

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void jpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorManager *>(info->err)->jump, 1);
}

struct JpegOutput {
    unsigned char *data = nullptr;
    unsigned long size = 0;
};

// Compresses a 24-bit image; false when libjpeg refuses. Nothing with a destructor lives
// between the setjmp and the calls that may jump back to it.
bool compressJpeg(const QImage &image, int quality, int dpi, JpegOutput &out)
{
    jpeg_compress_struct cinfo;
    JpegErrorManager error;
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = jpegErrorExit;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out.data, &out.size);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 0, 100), TRUE);
    cinfo.density_unit = 1; // dots per inch
    cinfo.X_density = UINT16(dpi);
    cinfo.Y_density = UINT16(dpi);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uchar *>(image.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

QByteArray jpegData(const QImage &image, int quality, int dpi)
{
    JpegOutput out;
    const bool ok = compressJpeg(image, quality, dpi, out);
    QByteArray data;
    if (ok && out.data)
        data = QByteArray(reinterpret_cast<const char *>(out.data), qsizetype(out.size));
    std::free(out.data);
    return data;
}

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
    qint64 to = qint64(offset);
    if (whence == SEEK_CUR)
        to += b->pos();
    else if (whence == SEEK_END)
        to += b->size();
    if (to < 0)
        return toff_t(-1);
    if (to > b->size()) { // seeking past the end fills with zeros, as a file does
        const qint64 end = b->size();
        b->seek(end);
        b->write(QByteArray(to - end, '\0'));
    }
    return b->seek(to) ? toff_t(to) : toff_t(-1);
}

int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t h)
{
    return toff_t(tiffBuffer(h)->size());
}

int tiffMap(thandle_t, void **, toff_t *)
{
    return 0;
}

void tiffUnmap(thandle_t, void *, toff_t) {}

bool writeTiffPage(TIFF *tif, const QImage &image, int page, int pageCount)
{
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(kTiffResolution));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(kTiffResolution));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(pageCount));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    for (int y = 0; y < image.height(); ++y)
        if (TIFFWriteScanline(tif, const_cast<uchar *>(image.constScanLine(y)), uint32_t(y), 0) < 0)
            return false;
    return TIFFWriteDirectory(tif) != 0;
}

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
    const QSize size(qMax(1, qRound(page.widthInches() * dotsPerInch)), qMax(1, qRound(page.heightInches() * dotsPerInch)));
    QImage image(size, QImage::Format_RGB888);
    if (image.isNull())
        return image;
    const double dotsPerMeter = dotsPerInch / 0.0254;
    image.setDotsPerMeterX(qRound(dotsPerMeter));
    image.setDotsPerMeterY(qRound(dotsPerMeter));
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
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    const int dpi = exportResolution();
    QStringList written;
    for (int index : pages) {
        const QString name = pages.size() == 1 ? fileName
                                               : QStringLiteral("%1_%2.%3").arg(stem).arg(index + 1).arg(suffix);
        const QImage image = pageImage(store, index, dpi);
        const QByteArray data = image.isNull() ? QByteArray() : jpegData(image, quality, dpi);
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
    setExportResolution(kTiffResolution);
    const std::vector<int> pages = range.indices(store.pageCount());
    if (pages.empty())
        return QString();

    ReportWait wait(buildingText(0));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TIFF *tif = openTiffClientQuietly("report.tif", "wm", &buffer, tiffRead, tiffWrite, tiffSeek, tiffClose,
                                      tiffSize, tiffMap, tiffUnmap);
    if (!tif)
        throw EFileError(QStringLiteral("Cannot write the TIFF file %1.").arg(target));
    bool ok = true;
    int written = 0;
    for (size_t k = 0; k < pages.size() && ok; ++k) {
        wait.setText(buildingText(int(k) + 1));
        const QImage image = pageImage(store, pages[k], kTiffResolution);
        if (image.isNull()) {
            Messages().messageDlg(QStringLiteral("Page %1 - cannot be made into an image.").arg(pages[k] + 1),
                                  MsgDlgType::Error, mbOK);
            continue;
        }
        ok = writeTiffPage(tif, image, written, int(pages.size()));
        ++written;
    }
    TIFFClose(tif);
    if (!ok || written == 0 || buffer.size() <= 1)
        throw EFileError(QStringLiteral("Cannot write the TIFF file %1.").arg(target));
    writeExportFile(target, buffer.data(), "TIFF");
    return target;
}

} // namespace orv::report
