#pragma once
// Loading stored pictures (photos kept in claim tables, picture files of users): the layer
// first names the picture's format from its leading bytes, then has the matching reader
// decode it in memory. BMP, GIF, ICO, JPEG and PNG go through Qt's image readers, TIFF
// through libtiff, and the formats Qt cannot read (PCX, WMF) through ImageMagick's
// Magick++, always told the format so that no library guesses one from the content.
// A picture that no reader takes, or a damaged one, gives a null image and never an
// exception.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace orv::imaging {

// "BMP", "GIF", "ICO", "JPEG", "PNG", "TIFF", "PCX" or "WMF"; empty when the bytes are
// none of these.
QString pictureFormatName(const QByteArray &data);

// Decodes `data`, read as `format` (a name given by pictureFormatName). With a valid
// `maxSize` the result is scaled down, keeping its proportions, to fit inside it (readers
// that can decode at a smaller size, such as JPEG, do so). Null on failure.
QImage decodePicture(const QByteArray &data, const QString &format, const QSize &maxSize = QSize());

// The stored data's type code from its leading bytes, as the photo screens name it: "BMP",
// "GIF", "ICO", "JPG", "PCX", "PNG", "TIF", "WMF" for pictures, "AVI", "MOV", "MID",
// "WAV", "RMI" for clips, "PCD", "DXF", "TGA" for the kinds that are stored but not
// shown; empty when the bytes are none of these.
QString pictureTypeCode(const QByteArray &data);

// A TIFF's page count and, for page `page` (from 0), its size in pixels and bits per
// pixel; a page count of 0 when the data is no readable TIFF. The pages are the
// directories read one after another up to the first that cannot be read: the ones that
// decodeTiffPage reaches.
struct TiffPageInfo {
    int pageCount = 0;
    QSize size;
    int bitsPerPixel = 0;
};
TiffPageInfo tiffPageInfo(const QByteArray &data, int page = 0);
// Page `page` (from 0) of a TIFF; null when there is no such page or it is damaged.
QImage decodeTiffPage(const QByteArray &data, int page);

// pictureFormatName and decodePicture together.
QImage loadPicture(const QByteArray &data, const QSize &maxSize = QSize(), QString *format = nullptr);

} // namespace orv::imaging
