// Draws the construction calculators' pictures at build time into the folder given as the
// argument: CUBYRD_BMP.png ... RLF_BMP.png, each showing the lettered dimensions that the
// calculator asks for. Lines only (the letters are stroked too), so the pictures come out
// the same on every machine.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QColor kLine(0x1b, 0x3a, 0x6b);
const QColor kWood(0xe8, 0xc9, 0x8f);
const QColor kDim(0x8b, 0x2e, 0x2e);

// The letters A to G as strokes on a 4 x 6 grid.
const std::vector<std::vector<QPointF>> &letterStrokes(char letter)
{
    static const std::vector<std::vector<QPointF>> letters[7] = {
        {{{0, 6}, {2, 0}, {4, 6}}, {{1, 3}, {3, 3}}},
        {{{0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}}, {{0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}}},
        {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}}},
        {{{0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 1}, {3, 0}, {0, 0}}},
        {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}},
        {{{4, 0}, {0, 0}, {0, 6}}, {{0, 3}, {3, 3}}},
        {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3}, {2, 3}}},
    };
    return letters[letter - 'A'];
}

// A letter in a circle centred on `c`.
void label(QPainter &p, QPointF c, char letter)
{
    p.save();
    p.setPen(QPen(kDim, 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(c, 8, 8);
    p.setPen(QPen(kDim, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const auto &stroke : letterStrokes(letter)) {
        QPolygonF line;
        for (const QPointF &pt : stroke)
            line << c + QPointF(pt.x() * 1.5 - 3, pt.y() * 1.5 - 4.5);
        p.drawPolyline(line);
    }
    p.restore();
}

// A dimension line from a to b with end ticks and its letter in the middle.
void dimension(QPainter &p, QPointF a, QPointF b, char letter)
{
    p.save();
    p.setPen(QPen(kDim, 1, Qt::DashLine));
    p.drawLine(a, b);
    p.setPen(QPen(kDim, 1));
    const QPointF d = b - a;
    const QPointF n = QPointF(-d.y(), d.x()) / std::max(1.0, std::hypot(d.x(), d.y())) * 4;
    p.drawLine(a - n, a + n);
    p.drawLine(b - n, b + n);
    p.restore();
    label(p, (a + b) / 2, letter);
}

void box(QPainter &p, QRectF r)
{
    p.setPen(QPen(kLine, 1.2));
    p.setBrush(kWood);
    p.drawRect(r);
}

// A framed area seen from above: members across it every `step` pixels.
void framing(QPainter &p, bool doubled)
{
    for (int x = 30; x <= 170; x += 20)
        box(p, QRectF(x, 30, 5, 90));
    if (doubled)
        box(p, QRectF(176, 30, 5, 90));
}

QImage picture(const std::function<void(QPainter &)> &draw)
{
    QImage img(200, 150, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return img;
}

void cubicYards(QPainter &p)
{
    const QPolygonF front({QPointF(30, 60), QPointF(130, 60), QPointF(130, 130), QPointF(30, 130)});
    p.setPen(QPen(kLine, 1.2));
    p.setBrush(QColor(0xd8, 0xe4, 0xf2));
    p.drawPolygon(front);
    p.drawPolygon(QPolygonF({QPointF(30, 60), QPointF(70, 25), QPointF(170, 25), QPointF(130, 60)}));
    p.drawPolygon(QPolygonF({QPointF(130, 60), QPointF(170, 25), QPointF(170, 95), QPointF(130, 130)}));
    dimension(p, QPointF(30, 140), QPointF(130, 140), 'A');
    dimension(p, QPointF(140, 135), QPointF(180, 100), 'B');
    dimension(p, QPointF(18, 60), QPointF(18, 130), 'C');
}

void plainBoards(QPainter &p)
{
    // A board's end, A wide and B thick, and the stack of D boards C long.
    box(p, QRectF(10, 50, 40, 14));
    dimension(p, QPointF(10, 78), QPointF(50, 78), 'A');
    dimension(p, QPointF(60, 50), QPointF(60, 64), 'B');
    for (int i = 0; i < 3; ++i)
        box(p, QRectF(78 + 4 * i, 40 + 16 * i, 100, 10));
    dimension(p, QPointF(86, 100), QPointF(186, 100), 'C');
    label(p, QPointF(190, 30), 'D');
}

void joists(QPainter &p, bool studs)
{
    framing(p, true);
    box(p, QRectF(20, 10, 20, 10));
    label(p, QPointF(55, 15), 'A');
    dimension(p, QPointF(32, 125), QPointF(52, 125), 'B');
    dimension(p, studs ? QPointF(190, 30) : QPointF(12, 30), studs ? QPointF(190, 120) : QPointF(12, 120), 'C');
    dimension(p, QPointF(30, 140), QPointF(175, 140), 'D');
    label(p, QPointF(190, 15), 'E');
}

void members(QPainter &p)
{
    framing(p, true);
    dimension(p, QPointF(12, 30), QPointF(12, 120), 'A');
    dimension(p, QPointF(32, 125), QPointF(52, 125), 'B');
    dimension(p, QPointF(30, 140), QPointF(175, 140), 'C');
    label(p, QPointF(190, 15), 'D');
}

void rafters(QPainter &p, bool withSize)
{
    // Above: the rafters along the roof's length F, B apart, with the rake overhang G.
    for (int x = 110; x <= 170; x += 10)
        box(p, QRectF(x, 6, 3, 18));
    dimension(p, QPointF(110, 32), QPointF(120, 32), 'B');
    dimension(p, QPointF(110, 50), QPointF(173, 50), 'F');
    dimension(p, QPointF(173, 70), QPointF(190, 70), 'G');
    // Below: the roof from its end, run C and rise D, the eave overhang E beyond the wall.
    p.setPen(QPen(kLine, 1.5));
    p.drawLine(QPointF(10, 118), QPointF(90, 78));
    p.drawLine(QPointF(90, 78), QPointF(170, 118));
    p.drawLine(QPointF(30, 108), QPointF(30, 140));
    p.drawLine(QPointF(150, 108), QPointF(150, 140));
    dimension(p, QPointF(30, 142), QPointF(90, 142), 'C');
    dimension(p, QPointF(98, 78), QPointF(98, 108), 'D');
    dimension(p, QPointF(10, 128), QPointF(30, 128), 'E');
    // A: the rafter's section, or the gable end (rafters on both sides).
    label(p, QPointF(20, 19), 'A');
    if (withSize) {
        box(p, QRectF(34, 12, 10, 14));
    } else {
        p.setPen(QPen(kLine, 1.2));
        p.setBrush(kWood);
        p.drawPolygon(QPolygonF({QPointF(32, 28), QPointF(44, 10), QPointF(56, 28)}));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    const std::pair<const char *, std::function<void(QPainter &)>> pictures[] = {
        {"CUBYRD_BMP", cubicYards},
        {"PLBF_BMP", plainBoards},
        {"FLBF_BMP", [](QPainter &p) { joists(p, false); }},
        {"CBF_BMP", [](QPainter &p) { joists(p, false); }},
        {"SWBF_BMP", [](QPainter &p) { joists(p, true); }},
        {"RBF_BMP", [](QPainter &p) { rafters(p, true); }},
        {"FLLF_BMP", members},
        {"CLF_BMP", members},
        {"SWLF_BMP", members},
        {"TLF_BMP", members},
        {"RLF_BMP", [](QPainter &p) { rafters(p, false); }},
    };
    for (const auto &[name, draw] : pictures)
        if (!picture(draw).save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"))) {
            std::fprintf(stderr, "cannot write the pictures to %s\n", argv[1]);
            return 1;
        }
    return 0;
}
