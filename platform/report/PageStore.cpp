/*
 * Keeps the fonts and images that recorded drawings refer to, copies drawings from one store to
 * another, and writes a store out as text. A command holds only numbers, so fonts, images, texts
 * and points are reached by index, and such an index means something only together with its own
 * store and drawing. Copying therefore adds the needed entries to the target first and then
 * rewrites the index in the command. PageStore::append runs every page through copyDrawing with
 * the identity map for this reason. An index that refers to nothing is tolerated: lookups return a
 * null or empty value, and copies leave the command out.
 */
#include "platform/report/PageStore.h"

#include "platform/report/TextMeasure.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTextStream>

#include <cmath>

namespace orv::report {

// Mixes the tint with white: 100 percent gives the tint itself, 0 gives white. A channel of 55 at
// 50 percent becomes 55 + 200 * 50 / 100 = 155. The result is opaque whatever the alpha of the
// tint.
QRgb shadeColor(QRgb tint, int percent)
{
    const int p = std::clamp(percent, 0, 100);
    const auto channel = [p](int v) { return v + (255 - v) * (100 - p) / 100; };
    return qRgb(channel(qRed(tint)), channel(qGreen(tint)), channel(qBlue(tint)));
}

int normalizedRotation(int degrees)
{
    // The remainder keeps the sign of the dividend, so -90 stays -90 here and needs the added turn
    // to become 270; 720 gives 0.
    const int r = degrees % 360;
    return r < 0 ? r + 360 : r;
}

namespace {

// Read in both directions by lookup(), so a value may stand only once on either side; with a
// duplicate, the first pair would win.
constexpr std::pair<PenStyle, Qt::PenStyle> kPenStyles[] = {
    {PenStyle::Solid, Qt::SolidLine},        {PenStyle::Dash, Qt::DashLine},
    {PenStyle::Dot, Qt::DotLine},            {PenStyle::DashDot, Qt::DashDotLine},
    {PenStyle::DashDotDot, Qt::DashDotDotLine}, {PenStyle::Clear, Qt::NoPen},
};
constexpr std::pair<BrushStyle, Qt::BrushStyle> kBrushStyles[] = {
    {BrushStyle::Solid, Qt::SolidPattern},     {BrushStyle::Clear, Qt::NoBrush},
    {BrushStyle::Horizontal, Qt::HorPattern},  {BrushStyle::Vertical, Qt::VerPattern},
    {BrushStyle::FDiagonal, Qt::FDiagPattern}, {BrushStyle::BDiagonal, Qt::BDiagPattern},
    {BrushStyle::Cross, Qt::CrossPattern},     {BrushStyle::DiagCross, Qt::DiagCrossPattern},
};

// The other side of the first pair of `table` whose side `From` (0 or 1) is `value`.
template <size_t From, typename Table, typename Value, typename Result>
Result lookup(const Table &table, Value value, Result otherwise)
{
    // A linear search is enough for tables this short. `Result` is deduced from `otherwise`, so
    // the fallback must have the type of the other side.
    for (const auto &pair : table)
        if (std::get<From>(pair) == value)
            return std::get<1 - From>(pair);
    return otherwise;
}

} // namespace

Qt::PenStyle toQtPenStyle(PenStyle style)
{
    return lookup<0>(kPenStyles, style, Qt::SolidLine);
}

PenStyle fromQtPenStyle(Qt::PenStyle style)
{
    return lookup<1>(kPenStyles, style, PenStyle::Solid);
}

Qt::BrushStyle toQtBrushStyle(BrushStyle style)
{
    return lookup<0>(kBrushStyles, style, Qt::SolidPattern);
}

BrushStyle fromQtBrushStyle(Qt::BrushStyle style)
{
    // Gradients and textures fill with their colour.
    return lookup<1>(kBrushStyles, style, BrushStyle::Solid);
}

// Counts the used entries of Command::v, without the flags. A polyline has 2 however long it is,
// because its points lie in Drawing::points. A number that is no Op falls out of the switch and
// gives 0.
int opArity(Op op)
{
    switch (op) {
    case Op::Font: return 2;
    case Op::Pen: return 3;
    case Op::Brush: return 2;
    case Op::TextBackground: return 2;
    case Op::Text: return 4;
    case Op::Line: return 4;
    case Op::Rect: return 4;
    case Op::FillRect: return 5;
    case Op::RoundRect: return 6;
    case Op::Ellipse: return 4;
    case Op::Arc:
    case Op::Chord:
    case Op::Pie: return 6;
    case Op::Polyline:
    case Op::Polygon: return 2;
    case Op::Image: return 5;
    }
    return 0;
}

void Drawing::clear()
{
    commands.clear();
    texts.clear();
    points.clear();
}

// ---- resources ----

namespace {

// Two fonts are equal when their keys are. The four styles become bits 1, 2, 4 and 8, so bold
// italic is 3, and a 10 point Serif with it, turned by 90, gives "Serif|10|3|90". Sizes count as
// equal when they agree to ten significant digits. The colour is not part of the key.
QString fontKey(const ReportFont &f)
{
    return f.family + QLatin1Char('|') + QString::number(f.size, 'g', 10) + QLatin1Char('|')
        + QString::number(int(f.bold) | int(f.italic) << 1 | int(f.underline) << 2 | int(f.strikeOut) << 3)
        + QLatin1Char('|') + QString::number(f.rotation);
}

} // namespace

int DrawingResources::addFont(ReportFont font)
{
    // Every entry gets the same colour, so that the stored font does not depend on which caller
    // came first. The caller's own font is untouched, as this is a copy.
    font.color = 0xff000000;
    const QString key = fontKey(font);
    const auto it = m_fontIndex.constFind(key);
    if (it != m_fontIndex.constEnd())
        return *it;
    m_fonts.push_back(font);
    const int index = int(m_fonts.size()) - 1;
    m_fontIndex.insert(key, index);
    return index;
}

// A key of 0 means that the image cannot be recognised again: it gets a new entry at each call and
// is not put into the index. With another key the first entry is reused and `stored` is dropped.
int DrawingResources::addStored(StoredImage stored, qint64 key)
{
    if (key != 0) {
        const auto it = m_imageIndex.constFind(key);
        if (it != m_imageIndex.constEnd())
            return *it;
    }
    m_images.push_back(std::move(stored));
    const int index = int(m_images.size()) - 1;
    if (key != 0)
        m_imageIndex.insert(key, index);
    return index;
}

int DrawingResources::addImage(const QImage &image)
{
    // The cache key is shared by copies of one QImage and changes when the pixels are modified.
    // Equal pictures loaded separately have different keys and so get an entry each.
    return addStored({image, QByteArray(), image.size()}, image.cacheKey());
}

int DrawingResources::addPhoto(const QImage &image)
{
    // Small pictures and pictures with transparency stay as they are.
    constexpr qint64 kPackFrom = 256 * 1024; // pixels
    // The limit is 262144 pixels, so a picture of 512 x 512 is just large enough to be packed.
    // JPEG has no alpha channel, hence the second condition. The product is taken in 64 bits, so
    // large sides cannot overflow.
    if (qint64(image.width()) * image.height() < kPackFrom || image.hasAlphaChannel())
        return addImage(image);
    // Looked up before encoding, as addStored() would find the entry only after the work of
    // compressing the picture again.
    const auto it = m_imageIndex.constFind(image.cacheKey());
    if (it != m_imageIndex.constEnd())
        return *it;
    QByteArray packed;
    QBuffer buffer(&packed);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    // When the JPEG writer fails, the picture is kept unpacked, so a valid index is returned in
    // either case.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return addImage(image);
    // Filed under the key of the original image, not of the converted one; otherwise the lookup
    // above would miss it at the next call.
    return addStored({QImage(), packed, image.size()}, image.cacheKey());
}

int DrawingResources::addImageOf(const DrawingResources &other, int index)
{
    if (index < 0 || index >= other.imageCount())
        return -1;
    const StoredImage &stored = other.m_images[size_t(index)];
    // A packed image moves over as its JPEG bytes, without the loss of a second encoding. It
    // carries no key, so calling this twice makes two entries; copyDrawing() remembers the new
    // index to avoid that within a drawing. QByteArray shares its data on copying, so the bytes
    // are not duplicated.
    return stored.packed.isEmpty() ? addImage(stored.image) : addStored(stored, 0);
}

// A packed image is decoded anew at each call and not kept, so a caller that needs it repeatedly
// should hold on to the result.
QImage DrawingResources::image(int index) const
{
    if (index < 0 || index >= imageCount())
        return {};
    const StoredImage &stored = m_images[size_t(index)];
    if (stored.packed.isEmpty())
        return stored.image;
    QImage unpacked = QImage::fromData(stored.packed, "JPEG");
    // Bytes that do not decode, or decode to another size than the recorded one, give a null
    // image.
    return unpacked.size() == stored.size ? unpacked : QImage();
}

QSize DrawingResources::imageSize(int index) const
{
    // Answers from the recorded size, without decoding a packed image; an index out of range gives
    // an invalid QSize.
    return index >= 0 && index < imageCount() ? m_images[size_t(index)].size : QSize();
}

bool DrawingResources::isPackedImage(int index) const
{
    return index >= 0 && index < imageCount() && !m_images[size_t(index)].packed.isEmpty();
}

QByteArray DrawingResources::packedImage(int index) const
{
    return index >= 0 && index < imageCount() ? m_images[size_t(index)].packed : QByteArray();
}

int DrawingResources::addPackedImage(const QByteArray &jpeg, const QSize &size)
{
    // Nothing is decoded here, so bad bytes or a wrong size show only later, as a null result of
    // image(). Empty bytes make an entry that counts as not packed.
    return addStored({QImage(), jpeg, size}, 0);
}

std::vector<QImage> DrawingResources::images() const
{
    std::vector<QImage> out;
    out.reserve(m_images.size());
    for (int i = 0; i < imageCount(); ++i)
        out.push_back(image(i));
    return out;
}

void DrawingResources::clearResources()
{
    // The lists and their indexes must be emptied together: a key left behind would return an
    // index into an empty list. Drawings recorded before this call lose what their indices refer
    // to.
    m_fonts.clear();
    m_images.clear();
    m_fontIndex.clear();
    m_imageIndex.clear();
}

// ---- copying drawings ----

QPoint CoordMap::point(QPoint p) const
{
    return QPoint(x(p.x()), y(p.y()));
}

Coord CoordMap::x(Coord v) const
{
    // Goes through inches because dx is in inches. With sx = 0.5 and dx = 0.25, a position of
    // 10000 (one inch) becomes 0.75 inch, that is 7500.
    return toUnits(toInches(v) * sx + dx);
}

Coord CoordMap::y(Coord v) const
{
    return toUnits(toInches(v) * sy + dy);
}

void copyDrawing(const Drawing &from, const DrawingResources &fromRes, Drawing &to, DrawingResources &toRes,
                 const CoordMap &map)
{
    // A mere shift counts as unscaled: it moves positions but leaves fonts, pen widths and
    // measured text widths as recorded.
    const bool unscaled = map.sx == 1 && map.sy == 1;
    // The geometric mean, as a pen has one width for both directions: scales of 4 and 1 widen it
    // by 2.
    const double penScale = std::sqrt(std::fabs(map.sx * map.sy));
    const int fontCount = int(fromRes.fonts().size());
    const int imageCount = fromRes.imageCount();
    // New index for each old one, -1 until first used. Fonts and images that no command refers to
    // are thus not added to the target.
    std::vector<int> fontMap(fontCount, -1), imageMap(imageCount, -1);
    ReportFont currentFont; // the font in force, to measure texts that change size
    bool haveFont = false;

    const auto mapRect = [&](Command &c) {
        c.v[0] = map.x(c.v[0]);
        c.v[1] = map.y(c.v[1]);
        c.v[2] = map.x(c.v[2]);
        c.v[3] = map.y(c.v[3]);
    };

    // Each command is a copy that the cases rewrite. `break` leads to the push_back at the end,
    // while `continue` leaves the switch and drops the command.
    for (Command c : from.commands) {
        switch (c.op) {
        case Op::Font: {
            const int i = c.v[0];
            if (i < 0 || i >= fontCount)
                continue;
            ReportFont f = fromRes.fonts()[size_t(i)];
            f.size *= std::fabs(map.sy);
            if (fontMap[size_t(i)] < 0 || !unscaled)
                fontMap[size_t(i)] = toRes.addFont(f);
            c.v[0] = fontMap[size_t(i)];
            // Already has the new size, so the texts that follow are measured as they will be
            // drawn.
            currentFont = f;
            haveFont = true;
            break;
        }
        case Op::Pen:
            if (!unscaled)
                c.v[1] = toUnits(toInches(c.v[1]) * penScale);
            break;
        case Op::Brush:
        case Op::TextBackground:
            break;
        case Op::Text: {
            const int t = c.v[2];
            if (t < 0 || t >= from.texts.size())
                continue;
            c.v[0] = map.x(c.v[0]);
            c.v[1] = map.y(c.v[1]);
            // Without a Font command earlier in this drawing there is nothing to measure with, and
            // the recorded width stays.
            if (!unscaled && haveFont)
                c.v[3] = toUnits(textWidth(currentFont, from.texts[t]));
            // The index is taken before appending: with three texts in the target, the new one is
            // number 3.
            c.v[2] = int(to.texts.size());
            to.texts.append(from.texts[t]);
            break;
        }
        case Op::Line:
        case Op::Rect:
        case Op::FillRect:
        case Op::Ellipse:
        case Op::Arc:
        case Op::Chord:
        case Op::Pie:
            mapRect(c);
            break;
        case Op::RoundRect:
            mapRect(c);
            // Corner sizes are lengths, not positions, so they are scaled without the shift and
            // stay positive under a mirroring scale.
            c.v[4] = toUnits(toInches(c.v[4]) * std::fabs(map.sx));
            c.v[5] = toUnits(toInches(c.v[5]) * std::fabs(map.sy));
            break;
        case Op::Polyline:
        case Op::Polygon: {
            const qint64 first = c.v[0], count = c.v[1];
            // The sum is formed in 64 bits, so a huge first index plus a count cannot wrap round
            // and pass the test.
            if (first < 0 || count < 0 || first + count > qint64(from.points.size()))
                continue;
            c.v[0] = int(to.points.size());
            for (qint64 k = first; k < first + count; ++k)
                to.points.push_back(map.point(from.points[size_t(k)]));
            break;
        }
        case Op::Image: {
            const int i = c.v[4];
            if (i < 0 || i >= imageCount)
                continue;
            mapRect(c);
            // An image drawn several times in this drawing is handed over once.
            if (imageMap[size_t(i)] < 0)
                imageMap[size_t(i)] = toRes.addImageOf(fromRes, i);
            c.v[4] = imageMap[size_t(i)];
            break;
        }
        }
        to.commands.push_back(c);
    }
}

// The pages keep their own numbers, so numbers may repeat after joining; renumber() makes them run
// on.
void PageStore::append(const PageStore &other)
{
    pages.reserve(pages.size() + other.pages.size());
    for (const Page &p : other.pages) {
        Page copy;
        copy.number = p.number;
        copy.width = p.width;
        copy.height = p.height;
        copy.drawing.commands.reserve(p.drawing.commands.size());
        copyDrawing(p.drawing, other, copy.drawing, *this, CoordMap());
        pages.push_back(std::move(copy));
    }
}

void PageStore::renumber(int first)
{
    for (Page &p : pages)
        p.number = first++;
}

// ---- text dump ----

namespace {

QString num(Coord v)
{
    return QString::number(toInches(v), 'f', 3);
}

QString colorText(Coord argb)
{
    // Drops the alpha and pads to six digits, so 0xff00000a is written as #00000a.
    return QStringLiteral("#%1").arg(quint32(argb) & 0xffffff, 6, 16, QLatin1Char('0'));
}

QString quoted(const QString &s)
{
    QString out = s;
    // Backslashes must be doubled first; in the other order, those put before the quotes would be
    // doubled too.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

const char *penStyleName(Coord s)
{
    // The position in the list is the number stored in the command, so the order has to follow the
    // PenStyle values.
    static const char *names[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "clear"};
    return s >= 0 && s < 6 ? names[s] : "?";
}

const char *brushStyleName(Coord s)
{
    static const char *names[] = {"solid", "clear", "horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"};
    return s >= 0 && s < 8 ? names[s] : "?";
}

QString box(const Command &c)
{
    return num(c.v[0]) + QLatin1Char(' ') + num(c.v[1]) + QLatin1Char(' ') + num(c.v[2]) + QLatin1Char(' ') + num(c.v[3]);
}

} // namespace

QString textDump(const PageStore &store)
{
    QString out;
    QTextStream ts(&out);
    for (size_t pi = 0; pi < store.pages.size(); ++pi) {
        const Page &page = store.pages[pi];
        // Writes both the position in the store, counted from 1, and the page's own number, since
        // the two can differ.
        ts << "page " << (pi + 1) << " number " << page.number << " size " << num(page.width) << " x "
           << num(page.height) << '\n';
        const Drawing &d = page.drawing;
        for (const Command &c : d.commands) {
            switch (c.op) {
            case Op::Font: {
                if (c.v[0] < 0 || size_t(c.v[0]) >= store.fonts().size())
                    break;
                const ReportFont &f = store.fonts()[size_t(c.v[0])];
                ts << "font " << quoted(f.family) << ' ' << QString::number(f.size, 'g', 6);
                if (f.bold) ts << " bold";
                if (f.italic) ts << " italic";
                if (f.underline) ts << " underline";
                if (f.strikeOut) ts << " strikeout";
                if (f.rotation) ts << " rotation " << f.rotation;
                ts << ' ' << colorText(c.v[1]) << '\n';
                break;
            }
            case Op::Pen:
                // Four decimals, because a pen may be one unit wide: 0.0001 inch would show as
                // 0.000 with the three used for positions.
                ts << "pen " << colorText(c.v[0]) << ' ' << QString::number(toInches(c.v[1]), 'f', 4) << ' '
                   << penStyleName(c.v[2]) << '\n';
                break;
            case Op::Brush:
                ts << "brush " << colorText(c.v[0]) << ' ' << brushStyleName(c.v[1]) << '\n';
                break;
            case Op::TextBackground:
                ts << "textbackground " << (c.v[0] ? "opaque " : "transparent ") << colorText(c.v[1]) << '\n';
                break;
            case Op::Text: {
                static const char just[] = {'L', 'C', 'R', 'B'};
                // A text index that refers to nothing prints as an empty text, so the command
                // still shows in the dump.
                const QString text = c.v[2] >= 0 && c.v[2] < d.texts.size() ? d.texts[c.v[2]] : QString();
                // The mask keeps the index within the four letters whatever other flag bits are
                // set.
                ts << "text " << just[c.flags & 3] << ' ' << num(c.v[0]) << ' ' << num(c.v[1]) << ' ' << quoted(text)
                   << '\n';
                break;
            }
            case Op::Line: ts << "line " << box(c) << '\n'; break;
            case Op::Rect: ts << "rect " << box(c) << '\n'; break;
            case Op::FillRect: ts << "fill " << box(c) << ' ' << colorText(c.v[4]) << '\n'; break;
            case Op::RoundRect:
                ts << "roundrect " << box(c) << ' ' << num(c.v[4]) << ' ' << num(c.v[5]) << '\n';
                break;
            case Op::Ellipse: ts << "ellipse " << box(c) << '\n'; break;
            case Op::Arc:
            case Op::Chord:
            case Op::Pie:
                // Angles are kept in sixteenths of a degree: 1440 is written as 90.
                ts << (c.op == Op::Arc ? "arc " : c.op == Op::Chord ? "chord " : "pie ") << box(c) << ' '
                   << QString::number(c.v[4] / 16.0, 'g', 6) << ' ' << QString::number(c.v[5] / 16.0, 'g', 6) << '\n';
                break;
            case Op::Polyline:
            case Op::Polygon: {
                ts << (c.op == Op::Polyline ? "polyline" : "polygon");
                const qint64 first = c.v[0], count = c.v[1];
                // Stops at the end of the point list even if the count promises more; a negative
                // first index prints no points.
                for (qint64 k = first; k >= 0 && k < first + count && k < qint64(d.points.size()); ++k)
                    ts << ' ' << num(d.points[size_t(k)].x()) << ',' << num(d.points[size_t(k)].y());
                ts << '\n';
                break;
            }
            case Op::Image: {
                ts << "image " << box(c);
                if (c.v[4] >= 0 && c.v[4] < store.imageCount()) {
                    // Only the size is written, so nothing is unpacked, and pictures that differ
                    // in content alone give the same dump.
                    const QSize size = store.imageSize(c.v[4]);
                    ts << ' ' << size.width() << 'x' << size.height();
                }
                ts << '\n';
                break;
            }
            }
        }
    }
    return out;
}

} // namespace orv::report
