#pragma once
// Writing pictures that the program makes itself (acquired photos, scanned pages): JPEG
// through libjpeg and multi-page TIFF through libtiff.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

namespace orv::imaging {

// The JPEG file of `image` at `quality` (0..100) with libjpeg's input smoothing
// `smoothing` (0..100) and, when given, the resolution in dots per inch. Gray pictures
// stay gray. Empty when libjpeg refuses the picture.
QByteArray encodeJpeg(const QImage &image, int quality, int smoothing = 0, int dotsPerInch = 0);

// Writes `pages` as one uncompressed TIFF document at `path`, a page each: two-colour
// pictures (QImage::Format_Mono) as 1 bit per pixel, gray ones as 8 bits, the rest as
// 24-bit colour; `dotsPerInch` > 0 is recorded as the resolution. False, with the reason in
// `error`, when the file cannot be written.
bool writeTiffPages(const QString &path, const std::vector<QImage> &pages, int dotsPerInch, QString *error = nullptr);

} // namespace orv::imaging
