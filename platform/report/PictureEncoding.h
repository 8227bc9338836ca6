#pragma once
// The encoders that both the report's image outputs and the program's own pictures use:
// a JPEG file through libjpeg, and a page of a TIFF document through libtiff.

#include <QByteArray>
#include <QImage>

typedef struct tiff TIFF;

namespace orv::report {

// The JPEG file of `image` at `quality` (0..100) with libjpeg's input smoothing
// `smoothing` (0..100) and, when given, the resolution in dots per inch. Gray pictures
// stay gray. Empty when libjpeg refuses the picture.
QByteArray encodeJpeg(const QImage &image, int quality, int smoothing = 0, int dotsPerInch = 0);

// Writes `page` as page `index` of `count` into the open TIFF `tif` with `compression`
// (a libtiff COMPRESSION_ value): two-colour pictures (QImage::Format_Mono) as 1 bit per
// pixel, gray ones as 8 bits, the rest as 24-bit colour; `dotsPerInch` > 0 is recorded as
// the resolution. False when libtiff cannot write it.
bool writeTiffPage(TIFF *tif, const QImage &page, int index, int count, int dotsPerInch, int compression);

} // namespace orv::report
