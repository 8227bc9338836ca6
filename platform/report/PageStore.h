#pragma once
// The page store: every page of a report recorded once as a list of drawing commands,
// with the fonts and images they use. Every output (PDF, saved print file, and later the
// preview, the printer and the other export formats) is a replay of the store. Vector
// pictures use the same command form.

#include "platform/report/ReportTypes.h"

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QStringList>

#include <vector>

namespace orv::report {

// The commands. Values are Coords (ten-thousandths of an inch) unless stated.
enum class Op : quint8 {
    Font = 1,       // v0 font index, v1 colour (ARGB)
    Pen,            // v0 colour, v1 width, v2 PenStyle
    Brush,          // v0 colour, v1 BrushStyle
    TextBackground, // v0 1 opaque / 0 transparent, v1 colour
    Text,           // v0 x, v1 baseline y, v2 text index, v3 measured width; flags: Justify of x
    Line,           // v0 x1, v1 y1, v2 x2, v3 y2
    Rect,           // v0 left, v1 top, v2 right, v3 bottom: outlined with the pen, filled with the brush
    FillRect,       // v0..v3 as Rect, v4 colour: a solid fill without outline (shading)
    RoundRect,      // v0..v3 as Rect, v4 corner width, v5 corner height
    Ellipse,        // v0..v3 the bounding box
    Arc,            // v0..v3 the bounding box, v4 start angle, v5 span, both in 1/16 degree
    Chord,          // as Arc
    Pie,            // as Arc
    Polyline,       // v0 first point, v1 point count
    Polygon,        // v0 first point, v1 point count; filled with the brush
    Image,          // v0..v3 the rectangle the image is stretched into, v4 image index
};
inline constexpr int kLastOp = int(Op::Image);
// How many values a command of `op` carries.
int opArity(Op op);

struct Command {
    Op op = Op::Line;
    quint8 flags = 0;
    Coord v[6] = {0, 0, 0, 0, 0, 0};
};

// A list of commands with the texts and points they refer to.
struct Drawing {
    std::vector<Command> commands;
    QStringList texts;
    std::vector<QPoint> points;

    void clear();
    bool isEmpty() const { return commands.empty(); }
};

// The fonts and images that drawings refer to by index. Fonts are kept without their
// colour (the Font command carries it); equal fonts and the same image share an entry.
// Photographs may be kept packed (as high-quality JPEG) and are unpacked only while they
// are drawn, so that a report of hundreds of photos does not hold them all unpacked.
class DrawingResources {
public:
    const std::vector<ReportFont> &fonts() const { return m_fonts; }
    int imageCount() const { return int(m_images.size()); }
    // The image at `index` as it is drawn (a packed one unpacked); null outside the range.
    QImage image(int index) const;
    QSize imageSize(int index) const;
    bool isPackedImage(int index) const;
    // The JPEG bytes of a packed image; empty for one that is not packed.
    QByteArray packedImage(int index) const;
    // Every image unpacked, in index order.
    std::vector<QImage> images() const;
    int addFont(ReportFont font);
    int addImage(const QImage &image);
    // A photograph: kept packed when that makes it much smaller.
    int addPhoto(const QImage &image);
    // The image `index` of `other`, taken over as it is kept there.
    int addImageOf(const DrawingResources &other, int index);
    // A photograph already packed as JPEG bytes of `size`, kept so until it is drawn.
    int addPackedImage(const QByteArray &jpeg, const QSize &size);
    void clearResources();

private:
    struct StoredImage {
        QImage image;      // null when packed
        QByteArray packed; // JPEG
        QSize size;
    };
    int addStored(StoredImage stored, qint64 key);

    std::vector<ReportFont> m_fonts;
    std::vector<StoredImage> m_images;
    QHash<QString, int> m_fontIndex;
    QHash<qint64, int> m_imageIndex;
};

struct Page {
    int number = 0; // the page number within its report (renumbered when files are joined)
    Coord width = 0;
    Coord height = 0;
    Drawing drawing;

    double widthInches() const { return toInches(width); }
    double heightInches() const { return toInches(height); }
};

class PageStore : public DrawingResources {
public:
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // Appends the pages of `other` after these, taking over its fonts and images.
    void append(const PageStore &other);
    // Numbers the pages first, first + 1, ...
    void renumber(int first = 1);
};

// A scaling and shift of positions, in inches: x' = x * sx + dx, y' = y * sy + dy.
struct CoordMap {
    double sx = 1, sy = 1, dx = 0, dy = 0;
    QPoint point(QPoint p) const;
    Coord x(Coord v) const;
    Coord y(Coord v) const;
};
// Copies the commands of `from` (whose indices refer to `fromRes`) to the end of `to`
// (indices into `toRes`) with every position mapped; a scaled copy scales font sizes by sy
// and pen widths by the mean scale, and measures its texts again. Commands that refer to
// nothing are left out.
void copyDrawing(const Drawing &from, const DrawingResources &fromRes, Drawing &to, DrawingResources &toRes,
                 const CoordMap &map);

// A readable dump of the store: one line per page and per command, positions in inches.
// Tests compare dumps instead of pixels.
QString textDump(const PageStore &store);

} // namespace orv::report
