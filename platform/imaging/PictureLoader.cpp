#include "platform/imaging/PictureLoader.h"

#include "platform/core/QuietTiff.h"

#include <Magick++.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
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
// No decoded picture holds more pixels than this (400 MB at 32 bits): a larger one is
// decoded scaled down to it, whatever size the caller asks for.
constexpr qint64 kMaxPixels = 100'000'000;

// The size a picture of `whole` pixels is decoded at: fitted into `maxSize` when one is
// given, and never more than kMaxPixels.
QSize targetSize(const QSize &whole, const QSize &maxSize)
{
    QSize fitted = whole;
    if (maxSize.isValid() && !maxSize.isEmpty() && (whole.width() > maxSize.width() || whole.height() > maxSize.height()))
        fitted = whole.scaled(maxSize, Qt::KeepAspectRatio);
    const qint64 pixels = qint64(fitted.width()) * fitted.height();
    if (pixels > kMaxPixels) {
        const double f = std::sqrt(double(kMaxPixels) / double(pixels));
        fitted = QSize(qMax(1, int(fitted.width() * f)), qMax(1, int(fitted.height() * f)));
    }
    return fitted.expandedTo(QSize(1, 1));
}

// Whether `bytes` of (possibly compressed) picture data can hold a picture of `size` at
// `bitsPerPixel`. No coding packs a row into less than one bit or a whole picture into
// less than a 65536th of its raw size at once, so a header declaring far more than its data
// can hold is damaged or crafted and refused before anything is decoded.
bool dataCanHold(qint64 bytes, const QSize &size, int bitsPerPixel)
{
    const qint64 rows = size.height();
    const qint64 raw = qint64(size.width()) * rows * qMax(1, bitsPerPixel) / 8;
    return bytes >= qMin((rows + 7) / 8, raw / 65536);
}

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
    if (image.isNull())
        return image;
    const QSize target = targetSize(image.size(), maxSize);
    if (target == image.size())
        return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Reduces a picture given row by row to a smaller size by averaging the source pixels
// that fall into each target pixel, so that only one target row is summed at a time.
class RowReducer {
public:
    RowReducer(const QSize &source, const QSize &target)
        : m_source(source), m_image(target, QImage::Format_ARGB32), m_sums(size_t(target.width()) * 5, 0),
          m_columns(size_t(source.width()))
    {
        for (int x = 0; x < source.width(); ++x)
            m_columns[size_t(x)] = int(qint64(x) * target.width() / source.width());
    }
    void addRow(int y, const uint32_t *abgr)
    {
        const int row = int(qint64(y) * m_image.height() / m_source.height());
        if (row != m_row)
            flush(row);
        for (int x = 0; x < m_source.width(); ++x) {
            const uint32_t p = abgr[x];
            quint64 *sum = &m_sums[size_t(m_columns[size_t(x)]) * 5];
            sum[0] += TIFFGetR(p), sum[1] += TIFFGetG(p), sum[2] += TIFFGetB(p), sum[3] += TIFFGetA(p), ++sum[4];
        }
    }
    QImage finish()
    {
        flush(-1);
        return m_image;
    }

private:
    void flush(int next)
    {
        if (m_row >= 0) {
            auto *line = reinterpret_cast<QRgb *>(m_image.scanLine(m_row));
            for (int x = 0; x < m_image.width(); ++x) {
                const quint64 *sum = &m_sums[size_t(x) * 5];
                const quint64 n = qMax<quint64>(1, sum[4]);
                line[x] = qRgba(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n), int(sum[3] / n));
            }
        }
        std::fill(m_sums.begin(), m_sums.end(), 0);
        m_row = next;
    }

    QSize m_source;
    QImage m_image;
    std::vector<quint64> m_sums;
    std::vector<int> m_columns;
    int m_row = -1;
};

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
    // These readers decode the whole picture before any scaling, so its pixel count is
    // bounded as it is declared.
    if (size.isValid() && (qint64(size.width()) * size.height() > kMaxPixels || !dataCanHold(data.size(), size, 1)))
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
    // Every 8 x 8 block of the most subsampled component costs at least one bit.
    {
        int maxFactor = 1;
        for (int c = 0; c < info.num_components; ++c)
            maxFactor = qMax(maxFactor, qMax(info.comp_info[c].h_samp_factor, info.comp_info[c].v_samp_factor));
        const qint64 blocks = qint64((info.image_width + 7) / 8) * ((info.image_height + 7) / 8);
        if (qint64(data.size()) * 8 * maxFactor * maxFactor < blocks)
            std::longjmp(error.jump, 1);
    }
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
    // A picture above the pixel bound is reduced the same way even when no size is asked.
    {
        const QSize whole(int(info.image_width), int(info.image_height));
        const QSize fitted = targetSize(whole, maxSize);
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

// Whether the strips or tiles of the current page lie inside the data and can hold its
// declared size.
bool tiffDataHoldsPage(TIFF *tif, qint64 dataSize, const QSize &size)
{
    const bool tiled = TIFFIsTiled(tif);
    const uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    toff_t *offsets = nullptr, *counts = nullptr;
    if (count == 0 || !TIFFGetField(tif, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
        !TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) || !offsets || !counts)
        return false;
    qint64 total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (offsets[i] > toff_t(dataSize) || counts[i] > toff_t(dataSize) - offsets[i])
            return false;
        total += qint64(counts[i]);
    }
    uint16_t bits = 1, samples = 1, compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const int bitsPerPixel = int(bits) * int(samples);
    if (compression == COMPRESSION_NONE)
        return total >= qint64(size.height()) * ((qint64(size.width()) * bitsPerPixel + 7) / 8);
    return dataCanHold(total, size, bitsPerPixel);
}

// Makes page `page` the current directory by reading every directory before it, as the
// page count walks them: a directory that cannot be read ends the pages, so that every
// page counted can be reached and none past the count can.
bool setTiffPage(TIFF *tif, int page)
{
    if (page < 0 || !TIFFSetDirectory(tif, 0))
        return false;
    for (int i = 0; i < page; ++i)
        if (!TIFFReadDirectory(tif))
            return false;
    return true;
}

// The pages that setTiffPage reaches.
int tiffPageCount(TIFF *tif)
{
    if (!TIFFSetDirectory(tif, 0))
        return 0;
    int count = 1;
    while (TIFFReadDirectory(tif))
        ++count;
    return count;
}

// A page decoded a band of strips or tiles at a time straight into the size it is
// wanted at, so that a large scan never needs its whole raster in memory.
QImage readTiff(const QByteArray &data, int page, const QSize &maxSize)
{
    TiffMemory memory{&data};
    TIFF *tif = openTiff(memory);
    if (!tif)
        return {};
    uint32_t w = 0, h = 0;
    QImage image;
    if (setTiffPage(tif, page)) {
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    }
    const QSize whole(int(qMin<uint32_t>(w, uint32_t(kMaxSide))), int(qMin<uint32_t>(h, uint32_t(kMaxSide))));
    char message[1024] = {};
    TIFFRGBAImage rgba{};
    if (w > 0 && h > 0 && w <= uint32_t(kMaxSide) && h <= uint32_t(kMaxSide) && tiffDataHoldsPage(tif, data.size(), whole) &&
        TIFFRGBAImageOK(tif, message) && TIFFRGBAImageBegin(&rgba, tif, 0, message)) {
        rgba.req_orientation = ORIENTATION_TOPLEFT;
        uint32_t band = 0;
        if (TIFFIsTiled(tif))
            TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
        else
            TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
        band = qBound<uint32_t>(1, band, h);
        // The band is read whole by the library however it is asked for, so it must fit.
        if (qint64(w) * band <= kMaxPixels) {
            const QSize target = targetSize(whole, maxSize);
            RowReducer reducer(whole, target);
            std::vector<uint32_t> raster(size_t(w) * band);
            bool ok = true;
            for (uint32_t y = 0; ok && y < h; y += band) {
                const uint32_t rows = qMin(band, h - y);
                rgba.row_offset = int(y);
                rgba.col_offset = 0;
                ok = TIFFRGBAImageGet(&rgba, raster.data(), w, rows) != 0;
                for (uint32_t r = 0; ok && r < rows; ++r)
                    reducer.addRow(int(y + r), raster.data() + size_t(r) * w);
            }
            if (ok)
                image = reducer.finish();
        }
        TIFFRGBAImageEnd(&rgba);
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
        // The declared size first: the reader would otherwise decode what it declares.
        {
            Magick::Image probe;
            probe.quiet(true);
            probe.magick(format.toStdString());
            probe.ping(blob);
            const QSize declared(int(qMin<size_t>(probe.columns(), size_t(kMaxSide) + 1)),
                                 int(qMin<size_t>(probe.rows(), size_t(kMaxSide) + 1)));
            if (qint64(declared.width()) * declared.height() > kMaxPixels ||
                (format == QLatin1String("PCX") && !dataCanHold(data.size(), declared, 1)))
                return {};
        }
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
        image = readTiff(data, 0, maxSize);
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
    info.pageCount = tiffPageCount(tif);
    if (page < info.pageCount && setTiffPage(tif, page)) {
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
    return onWhite(readTiff(data, page, QSize()));
}

QImage loadPicture(const QByteArray &data, const QSize &maxSize, QString *format)
{
    const QString name = pictureFormatName(data);
    if (format)
        *format = name;
    return name.isEmpty() ? QImage() : decodePicture(data, name, maxSize);
}

} // namespace orv::imaging
