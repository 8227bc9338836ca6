// Draws the glyphs of the wizards' page buttons at build time into the folder given as the
// argument: WIZPAGE1.png ... WIZPAGE9.png (the button up) and WIZPAGE1_DOWN.png ...
// (pressed), a sheet of paper with the page number. Lines only (the digits are stroked as
// segments), so the glyphs come out the same on every machine.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cstdio>

namespace {

constexpr int kSize = 20;
constexpr int kPages = 9;

// The seven segments of a digit (a top, b upper right, c lower right, d bottom, e lower
// left, f upper left, g middle) on a 4 x 8 box.
void digit(QPainter &p, QPointF origin, int n)
{
    static const char *const kSegments[10] = {"abcdef", "bc", "abged", "abgcd", "fgbc",
                                              "afgcd",  "afgedc", "abc", "abcdefg", "abcdfg"};
    const QPointF a(0, 0), b(4, 0), c(0, 4), d(4, 4), e(0, 8), f(4, 8);
    for (const char *s = kSegments[n]; *s; ++s) {
        QPointF from, to;
        switch (*s) {
        case 'a': from = a, to = b; break;
        case 'b': from = b, to = d; break;
        case 'c': from = d, to = f; break;
        case 'd': from = e, to = f; break;
        case 'e': from = c, to = e; break;
        case 'f': from = a, to = c; break;
        default: from = c, to = d; break;
        }
        p.drawLine(origin + from, origin + to);
    }
}

QImage glyph(int page, bool down)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1));
    p.setBrush(down ? QColor(0xff, 0xf4, 0xa0) : QColor(Qt::white));
    p.drawPolygon(QPolygonF({{3.5, 1.5}, {12.5, 1.5}, {16.5, 5.5}, {16.5, 18.5}, {3.5, 18.5}}));
    p.drawPolyline(QPolygonF({{12.5, 1.5}, {12.5, 5.5}, {16.5, 5.5}}));
    p.setPen(QPen(QColor(0x1b, 0x3a, 0x6b), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    digit(p, QPointF(8, 7.5), page);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path()))
        return 1;
    for (int page = 1; page <= kPages; ++page)
        for (const bool down : {false, true}) {
            const QString name = QStringLiteral("WIZPAGE%1%2.png").arg(page).arg(down ? QStringLiteral("_DOWN") : QString());
            if (!glyph(page, down).save(folder.filePath(name)))
                return 1;
        }
    return 0;
}
