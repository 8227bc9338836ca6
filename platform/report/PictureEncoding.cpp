/*
 * Turns a QImage into a complete JPEG file in memory, or appends it as one page to a TIFF that the
 * caller has opened and keeps. Both paths first bring the picture to a pixel layout that the
 * library reads directly, then hand it over row by row. A fatal libjpeg error jumps back into
 * compressJpeg and ends as an empty result; libtiff failures come back as return values.
 */
#include "platform/report/PictureEncoding.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <tiffio.h>

namespace orv::report {

namespace {

// `pub` must stay the first member: libjpeg only knows a pointer to it, and jpegErrorExit casts
// that pointer back to reach `jump`.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg requires that this handler does not return; its default one would end the whole process.
[[noreturn]] void jpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorManager *>(info->err)->jump, 1);
}

struct JpegOutput {
    unsigned char *data = nullptr;
    unsigned long size = 0;
};

// `image` is Format_Grayscale8 or Format_RGB888. Nothing with a destructor lives between
// the setjmp and the calls that may jump back to it.
bool compressJpeg(const QImage &image, int quality, int smoothing, int dpi, JpegOutput &out)
{
    jpeg_compress_struct cinfo;
    JpegErrorManager error;
    // The error manager has to be in place before jpeg_create_compress, which can itself report an
    // error.
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = jpegErrorExit;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out.data, &out.size);
    const bool gray = image.format() == QImage::Format_Grayscale8;
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = gray ? 1 : 3;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. They also reset quality,
    // smoothing and density, so those follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 0, 100), TRUE);
    cinfo.smoothing_factor = std::clamp(smoothing, 0, 100);
    if (dpi > 0) {
        cinfo.density_unit = 1; // dots per inch
        // The density fields hold 16 bits, so a larger resolution is recorded as 65535 instead of
        // wrapping round.
        cinfo.X_density = UINT16(std::min(dpi, 65535));
        cinfo.Y_density = UINT16(std::min(dpi, 65535));
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are passed singly because QImage pads each to a multiple of four bytes. libjpeg
        // only reads the row, which makes the const_cast harmless.
        JSAMPROW row = const_cast<uchar *>(image.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

QByteArray encodeJpeg(const QImage &image, int quality, int smoothing, int dotsPerInch)
{
    if (image.isNull())
        return {};
    // Gray and two-colour pictures stay gray; the colour formats are not searched for gray.
    const bool gray = image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Grayscale16 ||
                      (image.colorCount() > 0 && image.isGrayscale());
    const QImage source = image.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    JpegOutput out;
    const bool ok = compressJpeg(source, quality, smoothing, dotsPerInch, out);
    QByteArray data;
    // The bytes are copied, because libjpeg allocated its buffer with malloc and it is given back
    // with free below.
    if (ok && out.data)
        data = QByteArray(reinterpret_cast<const char *>(out.data), qsizetype(out.size));
    std::free(out.data);
    return data;
}

bool writeTiffPage(TIFF *tif, const QImage &page, int index, int count, int dpi, int compression)
{
    QImage image = page;
    uint16_t bits = 8, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
    if (image.format() == QImage::Format_Mono) {
        bits = 1;
        // The bits are written as they are; the colour table says which of them is black.
        const bool oneIsBlack = image.colorCount() < 2 || qGray(image.color(1)) < qGray(image.color(0));
        // With white at index 0 (gray 255) and black at index 1 (gray 0), 0 < 255 makes set bits
        // black, which TIFF calls MINISWHITE.
        photometric = oneIsBlack ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
    } else if (image.format() != QImage::Format_Grayscale8) {
        image = image.convertToFormat(QImage::Format_RGB888);
        samples = 3;
        photometric = PHOTOMETRIC_RGB;
    }
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(compression));
    if (dpi > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(index), uint16_t(count));
    // The default strip size is worked out from the row length, so width, bits and samples must be
    // set before this.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    for (int y = 0; y < image.height(); ++y)
        if (TIFFWriteScanline(tif, const_cast<uchar *>(image.constScanLine(y)), uint32_t(y), 0) < 0)
            return false;
    // Finishes this page's directory and leaves the file ready for the next page, so calls must
    // come in page order.
    return TIFFWriteDirectory(tif) != 0;
}

} // namespace orv::report
