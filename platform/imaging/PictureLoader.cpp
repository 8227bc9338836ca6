#include "platform/imaging/PictureLoader.h"

#include "platform/core/QuietTiff.h"

#include <Magick++.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdio>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <cstring>
#include <mutex>
#include <vector>

namespace orv::imaging {

namespace {

bool startsWith(const QByteArray &data, const char *magic, int length)
{
    return data.size() >= length && std::memcmp(data.constData(), magic, size_t(length)) == 0;
}

quint8 byteAt(const QByteArray &data, int i)
{
    return i < data.size() ? quint8(data[i]) : 0;
}

// Pictures wider or taller than this are taken as damaged headers, not as pictures.
constexpr int kMaxSide = 30000;

// The image on white, in 24-bit colour (transparent parts become white).
QImage onWhite(const QImage &image)
{
    if (image.isNull())
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    p.end();
    return out;
}

QImage fitInto(const QImage &image, const QSize &maxSize)
{
    if (image.isNull() || !maxSize.isValid() || maxSize.isEmpty())
        return image;
    if (image.width() <= maxSize.width() && image.height() <= maxSize.height())
        return image;
    return image.scaled(maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage readWithQt(const QByteArray &data, const QByteArray &format, const QSize &maxSize)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide))
        return {};
    // Decoding at the size it will be used saves most of the work on camera pictures.
    if (size.isValid() && maxSize.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize) &&
        (size.width() > maxSize.width() || size.height() > maxSize.height()))
        reader.setScaledSize(size.scaled(maxSize, Qt::KeepAspectRatio));
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

// ---- JPEG through libjpeg: it decodes at a reduced size by itself, and it tells a
// truncated or damaged file (a warning) from a whole one, which Qt's reader does not.

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}

// Counts the warnings (a premature end of the data is one) without printing them.
void jpegSilent(j_common_ptr info, int level)
{
    if (level < 0)
        ++info->err->num_warnings;
}

QImage readJpeg(const QByteArray &data, const QSize &maxSize)
{
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegFail;
    error.mgr.emit_message = jpegSilent;
    // Set before the jump target so that it is not changed between setjmp and longjmp.
    QImage *volatile result = new QImage;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        delete result;
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width > unsigned(kMaxSide) || info.image_height > unsigned(kMaxSide))
        std::longjmp(error.jump, 1);
    // Straight into the display format (32-bit, opaque): no conversion of a camera-sized
    // picture afterwards. libjpeg-turbo fills the alpha byte with 0xFF.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    info.out_color_space = JCS_EXT_BGRA;
#else
    info.out_color_space = JCS_EXT_ARGB;
#endif
    // The largest reduction in eighths (7/8 down to 1/8) that still covers the size the
    // picture gets once fitted into the size asked for: a camera photo for a full-HD screen
    // decodes at 6/8 rather than whole. (Measured against the bounds themselves, a landscape
    // photo fitted into a squarer box was decoded whole.)
    if (maxSize.isValid() && !maxSize.isEmpty()) {
        const QSize whole(int(info.image_width), int(info.image_height));
        const QSize fitted = whole.boundedTo(maxSize) == whole ? whole : whole.scaled(maxSize, Qt::KeepAspectRatio);
        unsigned num = 8;
        while (num > 1 && info.image_width * (num - 1) / 8 >= unsigned(fitted.width()) &&
               info.image_height * (num - 1) / 8 >= unsigned(fitted.height()))
            --num;
        info.scale_num = num;
        info.scale_denom = 8;
    }
    jpeg_start_decompress(&info);
    *result = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = result->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    const bool damaged = error.mgr.num_warnings > 0;
    jpeg_destroy_decompress(&info);
    QImage image = damaged ? QImage() : *result;
    delete result;
    return image;
}

// ---- TIFF from memory

struct TiffMemory {
    const QByteArray *data;
    toff_t pos = 0;
};

tsize_t tiffRead(thandle_t h, tdata_t buf, tsize_t size)
{
    auto *m = static_cast<TiffMemory *>(h);
    const toff_t total = toff_t(m->data->size());
    if (m->pos >= total || size <= 0)
        return 0;
    const toff_t n = std::min<toff_t>(toff_t(size), total - m->pos);
    std::memcpy(buf, m->data->constData() + m->pos, size_t(n));
    m->pos += n;
    return tsize_t(n);
}
tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t tiffSeek(thandle_t h, toff_t off, int whence)
{
    auto *m = static_cast<TiffMemory *>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = m->pos;
    else if (whence == SEEK_END)
        base = toff_t(m->data->size());
    m->pos = base + off;
    return m->pos;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return toff_t(static_cast<TiffMemory *>(h)->data->size()); }
int tiffMap(thandle_t, tdata_t *, toff_t *) { return 0; }
void tiffUnmap(thandle_t, tdata_t, toff_t) {}
// Opens the TIFF in `memory` quietly; null when it is no TIFF.
TIFF *openTiff(TiffMemory &memory)
{
    return openTiffClientQuietly("picture", "rm", &memory, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                 tiffMap, tiffUnmap);
}

QImage readTiff(const QByteArray &data, int page = 0)
{
    TiffMemory memory{&data};
    TIFF *tif = openTiff(memory);
    if (!tif)
        return {};
    uint32_t w = 0, h = 0;
    QImage image;
    if (page >= 0 && TIFFSetDirectory(tif, tdir_t(page))) {
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    }
    if (w > 0 && h > 0 && w <= uint32_t(kMaxSide) && h <= uint32_t(kMaxSide)) {
        std::vector<uint32_t> raster(size_t(w) * h);
        if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            image = QImage(int(w), int(h), QImage::Format_ARGB32);
            for (uint32_t y = 0; y < h; ++y) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
                for (uint32_t x = 0; x < w; ++x) {
                    const uint32_t p = raster[size_t(y) * w + x];
                    line[x] = qRgba(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)), int(TIFFGetA(p)));
                }
            }
        }
    }
    TIFFClose(tif);
    return image;
}

// ---- Magick++

void initMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        Magick::ResourceLimits::width(kMaxSide);
        Magick::ResourceLimits::height(kMaxSide);
    });
}

QImage readWithMagick(const QByteArray &data, const QString &format)
{
    initMagick();
    try {
        Magick::Image picture;
        picture.quiet(true);
        picture.backgroundColor(Magick::Color("white"));
        const Magick::Blob blob(data.constData(), size_t(data.size()));
        picture.read(blob, Magick::Geometry(), format.toStdString());
        const size_t w = picture.columns(), h = picture.rows();
        if (w == 0 || h == 0 || w > size_t(kMaxSide) || h > size_t(kMaxSide))
            return {};
        QImage image(int(w), int(h), QImage::Format_ARGB32);
        // One row at a time: QImage rows may be padded.
        for (size_t y = 0; y < h; ++y)
            picture.write(0, ssize_t(y), w, 1, "BGRA", Magick::CharPixel, image.scanLine(int(y)));
        return image;
    } catch (const Magick::Error &) {
        return {};
    } catch (const Magick::Warning &) {
        return {};
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

QString pictureFormatName(const QByteArray &data)
{
    if (startsWith(data, "BM", 2))
        return QStringLiteral("BMP");
    if (startsWith(data, "GIF87a", 6) || startsWith(data, "GIF89a", 6))
        return QStringLiteral("GIF");
    if (startsWith(data, "\x00\x00\x01\x00", 4) && data.size() >= 6)
        return QStringLiteral("ICO");
    if (startsWith(data, "\xFF\xD8\xFF", 3))
        return QStringLiteral("JPEG");
    if (startsWith(data, "\x89PNG\r\n\x1A\n", 8))
        return QStringLiteral("PNG");
    if (startsWith(data, "II*\x00", 4) || startsWith(data, "MM\x00*", 4))
        return QStringLiteral("TIFF");
    // A placeable metafile, or a bare one (memory or disk kind, header of nine words).
    if (startsWith(data, "\xD7\xCD\xC6\x9A", 4) || startsWith(data, "\x01\x00\x09\x00", 4) ||
        startsWith(data, "\x02\x00\x09\x00", 4))
        return QStringLiteral("WMF");
    // PCX: the maker byte 10, a known version, run-length or no encoding, and a header of
    // 128 bytes.
    if (data.size() > 128 && byteAt(data, 0) == 0x0A && byteAt(data, 1) <= 5 && byteAt(data, 1) != 1 &&
        byteAt(data, 2) <= 1)
        return QStringLiteral("PCX");
    return QString();
}

QString pictureTypeCode(const QByteArray &data)
{
    const QString format = pictureFormatName(data);
    if (format == QLatin1String("JPEG"))
        return QStringLiteral("JPG");
    if (format == QLatin1String("TIFF"))
        return QStringLiteral("TIF");
    if (!format.isEmpty())
        return format;
    if (startsWith(data, "RIFF", 4) && data.size() >= 12) {
        const QByteArray form = data.mid(8, 4);
        if (form == "AVI ")
            return QStringLiteral("AVI");
        if (form == "WAVE")
            return QStringLiteral("WAV");
        if (form == "RMID")
            return QStringLiteral("RMI");
    }
    if (startsWith(data, "MThd", 4))
        return QStringLiteral("MID");
    // A QuickTime movie starts with one of its top-level atoms after the atom's length.
    if (data.size() >= 8) {
        static const char *const atoms[] = {"moov", "mdat", "wide", "free", "skip", "pnot"};
        const QByteArray atom = data.mid(4, 4);
        for (const char *a : atoms)
            if (atom == a)
                return QStringLiteral("MOV");
        if (atom == "ftyp" && data.size() >= 12 && data.mid(8, 4) == "qt  ")
            return QStringLiteral("MOV");
    }
    // A Photo CD image pack: its information block 2048 bytes in, or the overview pack.
    if ((data.size() >= 2048 + 7 && data.mid(2048, 7) == "PCD_IPI") || startsWith(data, "PCD_OPA", 7))
        return QStringLiteral("PCD");
    // A drawing exchange file: binary, or text opening with group code 0 and a SECTION.
    if (startsWith(data, "AutoCAD Binary DXF", 18))
        return QStringLiteral("DXF");
    {
        const QList<QByteArray> lines = data.left(64).split('\n');
        if (lines.size() >= 2 && lines.at(0).trimmed() == "0" && lines.at(1).trimmed() == "SECTION")
            return QStringLiteral("DXF");
    }
    // A Targa picture: the version 2 footer, else a header of a known picture kind.
    if (data.size() >= 26 && data.right(18) == QByteArray("TRUEVISION-XFILE.\0", 18))
        return QStringLiteral("TGA");
    if (data.size() > 18) {
        const int mapType = byteAt(data, 1), kind = byteAt(data, 2), depth = byteAt(data, 16);
        const bool knownKind = kind == 1 || kind == 2 || kind == 3 || kind == 9 || kind == 10 || kind == 11;
        const bool knownDepth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
        const int width = byteAt(data, 12) | (byteAt(data, 13) << 8), height = byteAt(data, 14) | (byteAt(data, 15) << 8);
        if (mapType <= 1 && knownKind && knownDepth && width > 0 && height > 0 && ((kind == 1 || kind == 9) == (mapType == 1)))
            return QStringLiteral("TGA");
    }
    return QString();
}

QImage decodePicture(const QByteArray &data, const QString &format, const QSize &maxSize)
{
    QImage image;
    const QString f = format.toUpper();
    if (f == QLatin1String("BMP") || f == QLatin1String("GIF") || f == QLatin1String("ICO") || f == QLatin1String("PNG"))
        image = readWithQt(data, f.toLower().toLatin1(), maxSize);
    else if (f == QLatin1String("JPEG") || f == QLatin1String("JPG"))
        image = readJpeg(data, maxSize);
    else if (f == QLatin1String("TIFF") || f == QLatin1String("TIF"))
        image = readTiff(data);
    else if (f == QLatin1String("PCX") || f == QLatin1String("WMF"))
        image = readWithMagick(data, f);
    // An opaque picture goes to the display format before it is scaled, which the scaling
    // would otherwise do on a copy of its own; a picture with transparency is scaled first
    // and then laid on white.
    if (!image.isNull() && !image.hasAlphaChannel())
        image.convertTo(QImage::Format_RGB32);
    return onWhite(fitInto(image, maxSize));
}

TiffPageInfo tiffPageInfo(const QByteArray &data, int page)
{
    TiffPageInfo info;
    TiffMemory memory{&data};
    TIFF *tif = openTiff(memory);
    if (!tif)
        return info;
    info.pageCount = int(TIFFNumberOfDirectories(tif));
    if (page >= 0 && page < info.pageCount && TIFFSetDirectory(tif, tdir_t(page))) {
        uint32_t w = 0, h = 0;
        uint16_t bits = 1, samples = 1;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        info.size = QSize(int(w), int(h));
        info.bitsPerPixel = int(bits) * int(samples);
    }
    TIFFClose(tif);
    return info;
}

QImage decodeTiffPage(const QByteArray &data, int page)
{
    return onWhite(readTiff(data, page));
}

QImage loadPicture(const QByteArray &data, const QSize &maxSize, QString *format)
{
    const QString name = pictureFormatName(data);
    if (format)
        *format = name;
    return name.isEmpty() ? QImage() : decodePicture(data, name, maxSize);
}

} // namespace orv::imaging
