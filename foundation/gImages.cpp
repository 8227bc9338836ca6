/*
 * Draws the program's small shared pictures with QPainter and keeps them in one TdmImages object.
 * The constructor draws both lists, so drawing happens once per object, and dmImages makes that
 * object at its first call. The order in which pictures are appended sets the indexes that callers
 * use.
 */
#include "foundation/gImages.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

constexpr int kSize = 16;

QPixmap wasteBin(const QColor &colour, bool full)
{
    QPixmap pm(kSize, kSize);
    // A new pixmap's pixels are undefined until it is filled.
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    // Body: a bin that narrows towards its foot.
    QPainterPath body;
    body.moveTo(3, 4);
    body.lineTo(12, 4);
    body.lineTo(11, 15);
    body.lineTo(4, 15);
    body.closeSubpath();
    p.setBrush(colour);
    p.drawPath(body);
    p.drawLine(6, 6, 6, 13);
    p.drawLine(9, 6, 9, 13);
    // Lid and handle.
    p.drawRect(2, 2, 11, 2);
    p.drawLine(6, 1, 9, 1);
    if (full) {
        // Papers sticking out over the rim.
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygon({QPoint(4, 2), QPoint(6, 0), QPoint(8, 2)}));
        p.drawPolygon(QPolygon({QPoint(8, 2), QPoint(11, 0), QPoint(12, 2)}));
    }
    return pm;
}

QPixmap triangle(bool up)
{
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::gray);
    // Both triangles span columns 3 to 13 and rows 4 to 11, so a mark does not jump when the sort
    // direction turns.
    if (up)
        p.drawPolygon(QPolygon({QPoint(8, 4), QPoint(13, 11), QPoint(3, 11)}));
    else
        p.drawPolygon(QPolygon({QPoint(3, 4), QPoint(13, 4), QPoint(8, 11)}));
    return pm;
}

} // namespace

TdmImages::TdmImages(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmImages"));
    TrashImageList << wasteBin(Qt::yellow, false) << wasteBin(Qt::red, true);
    IndexImageList << triangle(true) << triangle(false);
}

TdmImages *dmImages()
{
    // The application owns the object and deletes it; QPointer then turns null, so a later
    // application gets a new object instead of a dangling pointer.
    static QPointer<TdmImages> instance;
    if (!instance)
        instance = new TdmImages(QCoreApplication::instance());
    return instance;
}
