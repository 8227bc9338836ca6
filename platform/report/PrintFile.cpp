// Saved print files.
//
// A print file is untrusted input (it arrives by mail and from other workstations), so the
// reader bounds every count and size before it allocates anything, checks every index
// against the table it refers to, and turns anything unexpected into EPrintFileError.
//
// Format, version 2 (version 1 where no image is kept packed, so that older readers still
// read such files). Integers are little-endian; texts are UTF-16 code units.
//
//   header      magic "ORVPRNT" 0x1A (8 bytes)
//               u16 format version (1 or 2); a reader refuses a higher version
//               u16 reserved, 0
//               u32 page count            (at most 100 000)
//               u32 font count            (at most 65 535)
//               u32 image count           (at most 65 535)
//   fonts       per font: u16 family length (1..256), the family,
//               i32 size in hundredths of a point (1..100 000),
//               u8 style bits (1 bold, 2 italic, 4 underline, 8 strike-out),
//               u16 rotation in degrees (0..359)
//   images      per image: (version 2 only) u8 kind, 0 for PNG and 1 for a photograph
//               kept packed as JPEG until its page is drawn; then u32 length (at most
//               64 MiB) and the image, of at most 16 384 pixels a side. The PNG images,
//               which are unpacked as the file is read, have at most 100 million pixels
//               together; the packed ones are unpacked a page at a time, so a long photo
//               sheet is bounded only by the file's size and the page limits below
//   pages       per page: u32 stored length, u32 unpacked length (at most 16 MiB; all
//               pages together at most 256 MiB), then the stored bytes: the page record
//               packed with zlib (RFC 1950)
//   trailer     "END" 0x00, u32 CRC-32 (as zlib computes it) of every byte before the
//               trailer
//
//   page record i32 page number, i32 width, i32 height (ten-thousandths of an inch, each
//               1..10 000 000), u32 command count, u32 text count (at most the command
//               count), u32 point count;
//               the commands: per command u8 op, u8 flags, then as many i32 values as
//               the op has (PageStore.h lists ops and values);
//               the texts: per text u32 length, the text;
//               the points: per point i32 x, i32 y.
//               The record must end exactly with the last point.
//
// A page holds at most 250 000 commands and 1 000 000 points, and its image commands draw
// at most 400 million image pixels together, so that no page takes long to paint. The
// writer refuses what the reader would refuse.
//
// Values are checked as they are read: positions within +-2^30, font, image, text and
// point references within their tables, styles and justifications within their enums,
// flags 0 except on texts.

#include "platform/report/PrintFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QScopeGuard>
#include <QSaveFile>

#include <zlib.h>

#include <cstring>
#include <optional>

namespace orv::report {

namespace {

constexpr char kMagic[8] = {'O', 'R', 'V', 'P', 'R', 'N', 'T', 0x1A};
constexpr char kTrailerTag[4] = {'E', 'N', 'D', 0};
constexpr quint16 kVersion = 2;
constexpr quint16 kVersionWithoutPackedImages = 1;
constexpr quint8 kPngImage = 0;
constexpr quint8 kPackedImage = 1;
constexpr int kHeaderSize = 24;
constexpr int kTrailerSize = 8;
constexpr quint32 kMaxPages = 100000;
constexpr quint32 kMaxFonts = 65535;
constexpr quint32 kMaxImages = 65535;
constexpr quint32 kMaxImageBytes = 64u << 20;
constexpr int kMaxImageSide = 16384;
constexpr qint64 kMaxImagePixels = 100'000'000; // all images of a file together
constexpr quint32 kMaxPageBytes = 16u << 20;
constexpr qint64 kMaxTotalPageBytes = qint64(256) << 20;
constexpr qint64 kMaxFileBytes = qint64(1) << 30;
constexpr int kMaxFamily = 256;
constexpr qint32 kMaxFontSize = 100000;
constexpr qint32 kMaxPageSide = 10000000;
constexpr quint32 kMaxPageCommands = 250000;
constexpr quint32 kMaxPagePoints = 1000000;
constexpr qint64 kMaxPagePaintPixels = 400'000'000;

// What is wrong with an image of `size` for a print file, given the pixels the file's
// other images left (`budget`, reduced by this one); nothing when it is fine.
// A packed image (`budget` null) only has to keep within the size a side.
std::optional<QString> imageProblem(const QSize &size, qint64 *budget)
{
    if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide)
        return QStringLiteral("a picture of %1 x %2 pixels is larger than %3 pixels a side")
            .arg(size.width())
            .arg(size.height())
            .arg(kMaxImageSide);
    if (!budget)
        return std::nullopt;
    qint64 &left = *budget;
    left -= qint64(size.width()) * size.height();
    if (left < 0)
        return QStringLiteral("its pictures have more than %1 pixels together").arg(kMaxImagePixels);
    return std::nullopt;
}

// What is wrong with a page's drawing for a print file; nothing when it is fine.
// `imagePixels` holds the pixel count of each image of the file.
std::optional<QString> countProblem(size_t commands, size_t points)
{
    if (commands > kMaxPageCommands)
        return QStringLiteral("a page has more than %1 drawing commands").arg(kMaxPageCommands);
    if (points > kMaxPagePoints)
        return QStringLiteral("a page has more than %1 points").arg(kMaxPagePoints);
    return std::nullopt;
}

std::optional<QString> pageProblem(const Drawing &d, const std::vector<qint64> &imagePixels)
{
    if (const auto problem = countProblem(d.commands.size(), d.points.size()))
        return problem;
    qint64 painted = 0;
    for (const Command &c : d.commands) {
        if (c.op != Op::Image || c.v[4] < 0 || size_t(c.v[4]) >= imagePixels.size())
            continue;
        painted += imagePixels[size_t(c.v[4])];
        if (painted > kMaxPagePaintPixels)
            return QStringLiteral("a page draws more than %1 picture pixels").arg(kMaxPagePaintPixels);
    }
    return std::nullopt;
}

// ---- writing ----

class Out {
public:
    explicit Out(QByteArray &b) : m_b(b) {}
    void u8(quint8 v) { m_b.append(char(v)); }
    void u16(quint16 v)
    {
        const char b[2] = {char(v & 0xff), char(v >> 8)};
        m_b.append(b, 2);
    }
    void u32(quint32 v)
    {
        const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
        m_b.append(b, 4);
    }
    void i32(qint32 v) { u32(quint32(v)); }
    void text(const QString &s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
    void raw(const char *p, qsizetype n) { m_b.append(p, n); }

private:
    QByteArray &m_b;
};

QByteArray pageRecord(const Page &page)
{
    QByteArray b;
    const Drawing &d = page.drawing;
    b.reserve(qsizetype(24 + d.commands.size() * 14 + d.points.size() * 8) + d.texts.size() * 24);
    Out o(b);
    o.i32(page.number);
    o.i32(page.width);
    o.i32(page.height);
    o.u32(quint32(d.commands.size()));
    o.u32(quint32(d.texts.size()));
    o.u32(quint32(d.points.size()));
    for (const Command &c : d.commands) {
        o.u8(quint8(c.op));
        o.u8(c.flags);
        const int n = opArity(c.op);
        for (int k = 0; k < n; ++k)
            o.i32(c.v[k]);
    }
    for (const QString &t : d.texts) {
        o.u32(quint32(t.size()));
        o.text(t);
    }
    for (const QPoint &p : d.points) {
        o.i32(p.x());
        o.i32(p.y());
    }
    return b;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// ---- reading ----

class In {
public:
    In(const char *data, qsizetype size, const QString &name) : m_p(data), m_size(size), m_name(name) {}

    [[noreturn]] void damaged(const QString &what) const
    {
        throw EPrintFileError(QStringLiteral("The print file %1 is damaged (%2).").arg(m_name, what));
    }
    void need(qsizetype n) const
    {
        if (n < 0 || m_size - m_pos < n)
            damaged(QStringLiteral("it ends early"));
    }
    qsizetype remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos == m_size; }

    quint8 u8()
    {
        need(1);
        return quint8(m_p[m_pos++]);
    }
    quint16 u16()
    {
        need(2);
        const auto *p = reinterpret_cast<const uchar *>(m_p + m_pos);
        m_pos += 2;
        return quint16(p[0] | p[1] << 8);
    }
    quint32 u32()
    {
        need(4);
        const auto *p = reinterpret_cast<const uchar *>(m_p + m_pos);
        m_pos += 4;
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    qint32 i32() { return qint32(u32()); }
    // A count of items of at least `itemBytes` bytes each, no more than `limit`.
    quint32 count(quint32 limit, qsizetype itemBytes, const char *what)
    {
        const quint32 n = u32();
        if (n > limit || qsizetype(n) * itemBytes > remaining())
            damaged(QStringLiteral("a count of %1 is out of range").arg(QLatin1String(what)));
        return n;
    }
    QString text(quint32 length)
    {
        need(qsizetype(length) * 2);
        QString s(qsizetype(length), Qt::Uninitialized);
        QChar *out = s.data();
        for (quint32 i = 0; i < length; ++i)
            out[i] = QChar(u16());
        return s;
    }
    QByteArray bytes(quint32 length)
    {
        need(length);
        QByteArray b(m_p + m_pos, qsizetype(length));
        m_pos += length;
        return b;
    }

private:
    const char *m_p;
    qsizetype m_size;
    qsizetype m_pos = 0;
    const QString &m_name;
};

void checkCoord(In &in, qint32 v)
{
    if (v < -kCoordLimit || v > kCoordLimit)
        in.damaged(QStringLiteral("a position is out of range"));
}

ReportFont readFont(In &in)
{
    ReportFont f;
    const quint16 len = in.u16();
    if (len < 1 || len > kMaxFamily)
        in.damaged(QStringLiteral("a font name is out of range"));
    f.family = in.text(len);
    const qint32 size = in.i32();
    if (size < 1 || size > kMaxFontSize)
        in.damaged(QStringLiteral("a font size is out of range"));
    f.size = size / 100.0;
    const quint8 style = in.u8();
    if (style > 15)
        in.damaged(QStringLiteral("a font style is out of range"));
    f.bold = style & 1;
    f.italic = style & 2;
    f.underline = style & 4;
    f.strikeOut = style & 8;
    const quint16 rotation = in.u16();
    if (rotation > 359)
        in.damaged(QStringLiteral("a font rotation is out of range"));
    f.rotation = rotation;
    return f;
}

// Reads the next image into `store` and returns its size. A packed photograph is only
// checked for its size here; it is unpacked when its page is drawn.
QSize readImage(In &in, PageStore &store, bool packed, qint64 &pixelBudget)
{
    const quint32 length = in.u32();
    if (length > kMaxImageBytes)
        in.damaged(QStringLiteral("an image is too large"));
    QByteArray bytes = in.bytes(length);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, packed ? "JPEG" : "PNG");
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid())
        in.damaged(QStringLiteral("an image is not readable"));
    if (const auto problem = imageProblem(size, packed ? nullptr : &pixelBudget))
        in.damaged(*problem);
    const int index = store.imageCount();
    if (packed) {
        if (store.addPackedImage(bytes, size) != index)
            in.damaged(QStringLiteral("an image is listed twice"));
        return size;
    }
    // The file's own bounds are checked above; within them the reader may take what the
    // writer allowed (four bytes a pixel), also beyond the image reader's default limit.
    // The limit is one for the whole process: raise it for this read only, never lower it,
    // so that a small picture here does not stop larger ones from loading elsewhere.
    const int previousLimit = QImageReader::allocationLimit();
    const int needed = int((qint64(size.width()) * size.height() * 4 >> 20) + 1);
    const auto restoreLimit = qScopeGuard([previousLimit] { QImageReader::setAllocationLimit(previousLimit); });
    if (previousLimit > 0 && needed > previousLimit)
        QImageReader::setAllocationLimit(needed);
    QImage image = reader.read();
    if (image.isNull())
        in.damaged(QStringLiteral("an image is not readable"));
    if (store.addImage(image) != index)
        in.damaged(QStringLiteral("an image is listed twice"));
    return image.size();
}

void readCommand(In &in, Command &c, quint32 fonts, quint32 images)
{
    const quint8 op = in.u8();
    if (op < 1 || op > kLastOp)
        in.damaged(QStringLiteral("an unknown drawing command"));
    c.op = Op(op);
    c.flags = in.u8();
    const int n = opArity(c.op);
    for (int k = 0; k < n; ++k)
        c.v[k] = in.i32();
    const auto bad = [&in] { in.damaged(QStringLiteral("a drawing command is out of range")); };
    if (c.flags != 0 && !(c.op == Op::Text && c.flags <= quint8(Justify::Right)))
        bad();
    switch (c.op) {
    case Op::Font:
        if (c.v[0] < 0 || quint32(c.v[0]) >= fonts)
            bad();
        break;
    case Op::Pen:
        if (c.v[1] < 0 || c.v[1] > kCoordLimit || c.v[2] < 0 || c.v[2] > int(PenStyle::Clear))
            bad();
        break;
    case Op::Brush:
        if (c.v[1] < 0 || c.v[1] > int(BrushStyle::DiagCross))
            bad();
        break;
    case Op::TextBackground:
        if (c.v[0] != 0 && c.v[0] != 1)
            bad();
        break;
    case Op::Text:
        checkCoord(in, c.v[0]);
        checkCoord(in, c.v[1]);
        if (c.v[2] < 0 || c.v[3] < 0 || c.v[3] > kCoordLimit)
            bad();
        break; // the text index is checked once the texts are read
    case Op::Line:
    case Op::Rect:
    case Op::Ellipse:
    case Op::FillRect:
        for (int k = 0; k < 4; ++k)
            checkCoord(in, c.v[k]);
        break;
    case Op::RoundRect:
        for (int k = 0; k < 4; ++k)
            checkCoord(in, c.v[k]);
        if (c.v[4] < 0 || c.v[4] > kCoordLimit || c.v[5] < 0 || c.v[5] > kCoordLimit)
            bad();
        break;
    case Op::Arc:
    case Op::Chord:
    case Op::Pie:
        for (int k = 0; k < 4; ++k)
            checkCoord(in, c.v[k]);
        if (std::abs(qint64(c.v[4])) > 360 * 16 * 16 || std::abs(qint64(c.v[5])) > 360 * 16 * 16)
            bad();
        break;
    case Op::Polyline:
    case Op::Polygon:
        if (c.v[0] < 0 || c.v[1] < 0)
            bad();
        break; // the point range is checked once the points are read
    case Op::Image:
        for (int k = 0; k < 4; ++k)
            checkCoord(in, c.v[k]);
        if (c.v[4] < 0 || quint32(c.v[4]) >= images)
            bad();
        break;
    }
}

Page readPage(const QByteArray &record, const QString &name, quint32 fonts, const std::vector<qint64> &imagePixels)
{
    const auto images = quint32(imagePixels.size());
    In in(record.constData(), record.size(), name);
    Page page;
    page.number = in.i32();
    page.width = in.i32();
    page.height = in.i32();
    if (page.width < 1 || page.width > kMaxPageSide || page.height < 1 || page.height > kMaxPageSide)
        in.damaged(QStringLiteral("a page size is out of range"));
    const quint32 commandCount = in.u32();
    const quint32 textCount = in.u32();
    const quint32 pointCount = in.u32();
    // Every command takes at least ten bytes, every text four, every point eight; each
    // text belongs to a command.
    if (qint64(commandCount) * 10 + qint64(textCount) * 4 + qint64(pointCount) * 8 > in.remaining()
        || textCount > commandCount)
        in.damaged(QStringLiteral("a count of commands is out of range"));
    if (const auto problem = countProblem(commandCount, pointCount))
        in.damaged(*problem);
    Drawing &d = page.drawing;
    d.commands.reserve(commandCount);
    for (quint32 i = 0; i < commandCount; ++i) {
        Command c;
        readCommand(in, c, fonts, images);
        d.commands.push_back(c);
    }
    d.texts.reserve(textCount);
    for (quint32 i = 0; i < textCount; ++i)
        d.texts.append(in.text(in.u32()));
    d.points.reserve(pointCount);
    for (quint32 i = 0; i < pointCount; ++i) {
        const qint32 x = in.i32(), y = in.i32();
        checkCoord(in, x);
        checkCoord(in, y);
        d.points.emplace_back(x, y);
    }
    if (!in.atEnd())
        in.damaged(QStringLiteral("a page has bytes left over"));
    if (const auto problem = pageProblem(d, imagePixels))
        in.damaged(*problem);
    for (const Command &c : d.commands) {
        if (c.op == Op::Text && quint32(c.v[2]) >= textCount)
            in.damaged(QStringLiteral("a text reference is out of range"));
        if ((c.op == Op::Polyline || c.op == Op::Polygon) && qint64(c.v[0]) + c.v[1] > qint64(pointCount))
            in.damaged(QStringLiteral("a point reference is out of range"));
    }
    return page;
}

} // namespace

QByteArray printFileData(const PageStore &store)
{
    // What the reader would refuse is refused here, before anything is written.
    const auto refuse = [](const QString &problem) {
        throw EPrintFileError(QStringLiteral("The report cannot be saved as a print file: %1.").arg(problem));
    };
    qint64 pixelBudget = kMaxImagePixels;
    std::vector<qint64> imagePixels;
    bool anyPacked = false;
    for (int i = 0; i < store.imageCount(); ++i) {
        const QSize size = store.imageSize(i);
        const bool packed = store.isPackedImage(i);
        anyPacked = anyPacked || packed;
        if (const auto problem = imageProblem(size, packed ? nullptr : &pixelBudget))
            refuse(*problem);
        if (packed && store.packedImage(i).size() > qsizetype(kMaxImageBytes))
            refuse(QStringLiteral("a picture takes more than %1 bytes").arg(kMaxImageBytes));
        imagePixels.push_back(qint64(size.width()) * size.height());
    }
    for (const Page &page : store.pages)
        if (const auto problem = pageProblem(page.drawing, imagePixels))
            refuse(*problem);

    QByteArray out;
    Out o(out);
    o.raw(kMagic, 8);
    o.u16(anyPacked ? kVersion : kVersionWithoutPackedImages);
    o.u16(0);
    o.u32(quint32(store.pages.size()));
    o.u32(quint32(store.fonts().size()));
    o.u32(quint32(store.imageCount()));
    for (const ReportFont &f : store.fonts()) {
        const QString family = f.family.left(kMaxFamily).isEmpty() ? QStringLiteral("Arial") : f.family.left(kMaxFamily);
        o.u16(quint16(family.size()));
        o.text(family);
        o.i32(std::clamp(qint32(std::lround(f.size * 100)), 1, kMaxFontSize));
        o.u8(quint8(int(f.bold) | int(f.italic) << 1 | int(f.underline) << 2 | int(f.strikeOut) << 3));
        o.u16(quint16(normalizedRotation(f.rotation)));
    }
    for (int i = 0; i < store.imageCount(); ++i) {
        const bool packed = store.isPackedImage(i);
        if (anyPacked)
            o.u8(packed ? kPackedImage : kPngImage);
        const QByteArray bytes = packed ? store.packedImage(i) : pngBytes(store.image(i));
        o.u32(quint32(bytes.size()));
        o.raw(bytes.constData(), bytes.size());
    }
    for (const Page &page : store.pages) {
        const QByteArray record = pageRecord(page);
        uLongf packedSize = compressBound(uLong(record.size()));
        QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
        if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                      reinterpret_cast<const Bytef *>(record.constData()), uLong(record.size()), 6) != Z_OK)
            throw EPrintFileError(QStringLiteral("A page could not be packed."));
        o.u32(quint32(packedSize));
        o.u32(quint32(record.size()));
        o.raw(packed.constData(), qsizetype(packedSize));
    }
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(out.constData()), uInt(out.size()));
    o.raw(kTrailerTag, 4);
    o.u32(quint32(crc));
    return out;
}

PageStore readPrintFileData(const QByteArray &data, const QString &name)
{
    if (data.size() < 8 || std::memcmp(data.constData(), kMagic, 8) != 0)
        throw EPrintFileError(QStringLiteral("%1 is not a saved print file.").arg(name));
    if (data.size() < kHeaderSize + kTrailerSize)
        throw EPrintFileError(QStringLiteral("The print file %1 is damaged (it ends early).").arg(name));

    In head(data.constData(), data.size(), name);
    head.bytes(8);
    const quint16 version = head.u16();
    if (version > kVersion)
        throw EPrintFileError(QStringLiteral("The print file %1 was saved by a newer version of the program.").arg(name));
    if (version == 0)
        head.damaged(QStringLiteral("the format version is 0"));

    const qsizetype bodySize = data.size() - kTrailerSize;
    if (std::memcmp(data.constData() + bodySize, kTrailerTag, 4) != 0)
        head.damaged(QStringLiteral("it ends early"));
    In trailer(data.constData() + bodySize + 4, 4, name);
    const quint32 storedCrc = trailer.u32();
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(bodySize));
    if (quint32(crc) != storedCrc)
        head.damaged(QStringLiteral("its check sum does not match"));

    In in(data.constData(), bodySize, name);
    in.bytes(12);
    const quint32 pageCount = in.count(kMaxPages, 8, "pages");
    const quint32 fontCount = in.count(kMaxFonts, 9, "fonts");
    const quint32 imageCount = in.count(kMaxImages, 4, "images");

    PageStore store;
    for (quint32 i = 0; i < fontCount; ++i) {
        if (store.addFont(readFont(in)) != int(i))
            in.damaged(QStringLiteral("a font is listed twice"));
    }
    qint64 pixelBudget = kMaxImagePixels;
    std::vector<qint64> imagePixels;
    for (quint32 i = 0; i < imageCount; ++i) {
        bool packed = false;
        if (version >= kVersion) {
            const quint8 kind = in.u8();
            if (kind != kPngImage && kind != kPackedImage)
                in.damaged(QStringLiteral("an image kind is out of range"));
            packed = kind == kPackedImage;
        }
        const QSize size = readImage(in, store, packed, pixelBudget);
        imagePixels.push_back(qint64(size.width()) * size.height());
    }
    store.pages.reserve(pageCount);
    qint64 pageBudget = kMaxTotalPageBytes;
    for (quint32 i = 0; i < pageCount; ++i) {
        const quint32 storedLength = in.u32();
        const quint32 plainLength = in.u32();
        pageBudget -= plainLength;
        if (plainLength > kMaxPageBytes || pageBudget < 0 || storedLength > in.remaining())
            in.damaged(QStringLiteral("a page is too large"));
        const QByteArray packed = in.bytes(storedLength);
        QByteArray record(qsizetype(plainLength), Qt::Uninitialized);
        uLongf size = plainLength;
        if (uncompress(reinterpret_cast<Bytef *>(record.data()), &size, reinterpret_cast<const Bytef *>(packed.constData()),
                       uLong(packed.size())) != Z_OK
            || size != plainLength)
            in.damaged(QStringLiteral("a page does not unpack"));
        store.pages.push_back(readPage(record, name, fontCount, imagePixels));
    }
    if (!in.atEnd())
        in.damaged(QStringLiteral("it has bytes left over"));
    return store;
}

void savePrintFile(const PageStore &store, const QString &fileName)
{
    const QByteArray data = printFileData(store);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EFileError(QStringLiteral("Cannot write the print file %1: %2").arg(fileName, file.errorString()));
}

PageStore loadPrintFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot read the print file %1: %2").arg(fileName, file.errorString()));
    if (file.size() > kMaxFileBytes)
        throw EPrintFileError(QStringLiteral("The print file %1 is too large.").arg(fileName));
    const QByteArray data = file.readAll();
    return readPrintFileData(data, fileName);
}

void joinPrintFiles(const QStringList &inputs, const QString &output)
{
    PageStore joined;
    for (const QString &input : inputs)
        joined.append(loadPrintFile(input));
    joined.renumber(1);
    savePrintFile(joined, output);
}

} // namespace orv::report
