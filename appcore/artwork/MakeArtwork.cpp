// Draws the product's pictures at build time into the folder given as the argument:
// About_BMP.png (splash and about box), Logo_BMP.png, Wall_BMP.png (the main window's
// background), Login_BMP.png (the login box) and Nemra_Logo_BMP.png (the company logo of
// the Nemra brand). Shapes only, no text, so the
// pictures come out the same on every machine.

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <cstdio>

namespace {

const QColor kNavy(0x1b, 0x3a, 0x6b);
const QColor kRoof(0x8b, 0x2e, 0x2e);
const QColor kWall(0xf3, 0xe9, 0xd2);
const QColor kGlass(0x2f, 0x2f, 0x38);

// A house seen from the front with its roof peak at (cx, top), `w` wide at the eaves.
void drawHouse(QPainter &p, double cx, double top, double w)
{
    const double roofH = w * 0.42, wallH = w * 0.55, wallW = w * 0.8;
    const double eaves = top + roofH;
    p.setPen(QPen(kNavy.darker(150), w / 90));
    // Chimney first, so the roof covers its foot.
    p.setBrush(kRoof.darker(130));
    p.drawRect(QRectF(cx + w * 0.2, top + roofH * 0.2, w * 0.09, roofH * 0.6));
    p.setBrush(kWall);
    p.drawRect(QRectF(cx - wallW / 2, eaves, wallW, wallH));
    QPainterPath roof;
    roof.moveTo(cx - w / 2, eaves);
    roof.lineTo(cx, top);
    roof.lineTo(cx + w / 2, eaves);
    roof.closeSubpath();
    p.setBrush(kRoof);
    p.drawPath(roof);
    // Door and two windows with their bars.
    p.setBrush(QColor(0x6b, 0x42, 0x26));
    p.drawRect(QRectF(cx - w * 0.08, eaves + wallH * 0.45, w * 0.16, wallH * 0.55));
    for (const double x : {cx - wallW * 0.36, cx + wallW * 0.14}) {
        const QRectF win(x, eaves + wallH * 0.2, wallW * 0.22, wallH * 0.3);
        p.setBrush(QColor(0xff, 0xf3, 0xb0));
        p.drawRect(win);
        p.drawLine(QPointF(win.center().x(), win.top()), QPointF(win.center().x(), win.bottom()));
        p.drawLine(QPointF(win.left(), win.center().y()), QPointF(win.right(), win.center().y()));
    }
}

// A magnifying glass whose lens is centred on `c` with radius `r`.
void drawMagnifier(QPainter &p, QPointF c, double r)
{
    p.setPen(QPen(kGlass, r * 0.28, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(r * 0.75, r * 0.75), c + QPointF(r * 1.75, r * 1.75));
    QRadialGradient lens(c - QPointF(r / 3, r / 3), r * 1.2);
    lens.setColorAt(0, QColor(255, 255, 255, 170));
    lens.setColorAt(1, QColor(190, 220, 255, 90));
    p.setBrush(lens);
    p.setPen(QPen(kGlass, r * 0.2));
    p.drawEllipse(c, r, r);
}

// Three bars from `left` where a letterhead would carry the company's lines: the name
// `width` wide, two shorter lines below it.
void drawLetterhead(QPainter &p, double left, double width, const QColor &name, const QColor &lines)
{
    p.setPen(Qt::NoPen);
    p.setBrush(name);
    p.drawRoundedRect(QRectF(left, 18, width, 14), 4, 4);
    p.setBrush(lines);
    p.drawRoundedRect(QRectF(left, 40, width - 30, 8), 3, 3);
    p.drawRoundedRect(QRectF(left, 54, width - 50, 8), 3, 3);
}

QImage about()
{
    QImage img(480, 300, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, kNavy);
    sky.setColorAt(0.75, QColor(0x6f, 0xa8, 0xdc));
    p.fillRect(img.rect(), sky);
    // Sun and ground.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xd8, 0x6b));
    p.drawEllipse(QPointF(400, 62), 30, 30);
    QLinearGradient ground(0, 240, 0, 300);
    ground.setColorAt(0, QColor(0x4a, 0x8f, 0x3f));
    ground.setColorAt(1, QColor(0x2e, 0x6b, 0x2e));
    p.setBrush(ground);
    QPainterPath hill;
    hill.moveTo(0, 250);
    hill.cubicTo(160, 225, 320, 262, 480, 240);
    hill.lineTo(480, 300);
    hill.lineTo(0, 300);
    hill.closeSubpath();
    p.drawPath(hill);
    drawHouse(p, 200, 70, 200);
    drawMagnifier(p, QPointF(318, 170), 42);
    // A measuring tape along the ground.
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1));
    p.setBrush(QColor(0xf2, 0xc1, 0x2e));
    p.drawRect(QRectF(40, 272, 400, 14));
    for (int x = 50; x < 440; x += 10)
        p.drawLine(QPointF(x, 272), QPointF(x, x % 50 == 0 ? 282 : 277));
    return img;
}

QImage logo()
{
    QImage img(240, 80, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawHouse(p, 40, 8, 60);
    drawMagnifier(p, QPointF(62, 46), 12);
    drawLetterhead(p, 96, 130, kNavy, kRoof);
    return img;
}

// The company logo of the Nemra brand's installations: its own colours and a
// checkmark on a shield beside the house.
QImage nemraLogo()
{
    QImage img(240, 80, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(0x1f, 0x6b, 0x4a), gold(0xc8, 0x9b, 0x2c);
    QPainterPath shield;
    shield.moveTo(14, 10);
    shield.lineTo(66, 10);
    shield.lineTo(66, 40);
    shield.cubicTo(66, 58, 52, 68, 40, 74);
    shield.cubicTo(28, 68, 14, 58, 14, 40);
    shield.closeSubpath();
    p.setPen(QPen(gold, 3));
    p.setBrush(green);
    p.drawPath(shield);
    drawHouse(p, 40, 18, 34);
    p.setPen(QPen(gold, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({{26, 52}, {36, 62}, {56, 40}}));
    drawLetterhead(p, 82, 140, green, gold);
    return img;
}

// A quiet tile for the main window's background: pale rows of small houses.
QImage wall()
{
    QImage img(160, 120, QImage::Format_ARGB32);
    img.fill(QColor(0xe8, 0xee, 0xf5));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(0.18);
    drawHouse(p, 40, 10, 40);
    drawHouse(p, 120, 70, 40);
    return img;
}

QImage login()
{
    QImage img(120, 120, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawHouse(p, 52, 14, 80);
    drawMagnifier(p, QPointF(84, 84), 18);
    return img;
}

// The advisory picture beside an advisory's text: a house under a warning triangle.
QImage advisory()
{
    QImage img(96, 96, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawHouse(p, 48, 44, 56);
    QPolygonF triangle;
    triangle << QPointF(48, 4) << QPointF(84, 62) << QPointF(12, 62);
    p.setPen(QPen(kRoof, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xf6, 0xc3, 0x3b, 0xd0));
    p.drawPolygon(triangle);
    p.setPen(QPen(kNavy, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(48, 22), QPointF(48, 42));
    p.drawPoint(QPointF(48, 53));
    return img;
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
    if (!about().save(dir + QStringLiteral("/About_BMP.png")) || !logo().save(dir + QStringLiteral("/Logo_BMP.png")) ||
        !wall().save(dir + QStringLiteral("/Wall_BMP.png")) || !login().save(dir + QStringLiteral("/Login_BMP.png")) ||
        !nemraLogo().save(dir + QStringLiteral("/Nemra_Logo_BMP.png")) ||
        !advisory().save(dir + QStringLiteral("/Advisory_BMP.png"))) {
        std::fprintf(stderr, "cannot write the pictures to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
