/*
 * Builds the room list and the bitmaps of a data root from code, so that no picture has to be
 * supplied as a file. WriteAreaScreenFiles writes the list first, then makes the folders, then
 * passes a drawing callback for each picture to writePicture, which owns the canvas, the starting
 * pen and brush, and the saving. WriteCompassArrowPicture uses the same helper but can also be
 * called alone, to add the arrow only where it is missing. Failures are thrown as orv::EFileError,
 * and files written before a failure stay in place.
 */
#include "foundation/AreaScreenFiles.h"

#include "platform/core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

// writePicture sets kLine and kFill before it calls a drawing; kAccent appears only where a
// drawing asks for it.
const QColor kLine(0x1b, 0x3a, 0x6b);
const QColor kFill(0xd8, 0xe4, 0xf2);
const QColor kAccent(0x8b, 0x2e, 0x2e);

// A picture on a white ground (its top-left pixel, which the screens draw transparent),
// shapes only, so that it comes out the same on every machine.
void writePicture(const QString &file, QSize size, const std::function<void(QPainter &)> &draw)
{
    // The ground must stay white at pixel (0, 0), so a drawing may not touch that corner: its
    // colour is the one that turns transparent on screen.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(kLine, 1));
        p.setBrush(kFill);
        draw(p);
    }
    if (!image.save(file, "BMP"))
        throw orv::EFileError(QStringLiteral("The picture \"%1\" cannot be written.").arg(QDir::toNativeSeparators(file)));
}

// The floor plan that several component drawings start from. A one-pixel outline adds one to the
// width and height, so it covers x 8 to 55 and y 8 to 39; the parts added to it are placed by
// those edges.
void room(QPainter &p)
{
    p.drawRect(8, 8, 47, 31);
}

} // namespace

QStringList DefaultRoomNames()
{
    return {QStringLiteral("Attic"),          QStringLiteral("Basement"),     QStringLiteral("Bathroom"),
            QStringLiteral("Bedroom"),        QStringLiteral("Master Bedroom"), QStringLiteral("Closet"),
            QStringLiteral("Den"),            QStringLiteral("Dining Room"),  QStringLiteral("Entry"),
            QStringLiteral("Family Room"),    QStringLiteral("Floor Level Below B.F.E."),
            QStringLiteral("Garage"),         QStringLiteral("Hallway"),      QStringLiteral("Kitchen"),
            QStringLiteral("Laundry Room"),   QStringLiteral("Living Room"),  QStringLiteral("Office"),
            QStringLiteral("Pantry"),         QStringLiteral("Porch"),        QStringLiteral("Stairway"),
            QStringLiteral("Utility Room")};
}

// The data root itself must already exist, because the room list is opened before any folder is
// made.
void WriteAreaScreenFiles(const QString &dataRoot)
{
    QDir root(dataRoot);
    QFile rooms(root.filePath(QStringLiteral("rooms.txt")));
    // The names are stored as Latin-1, so a new name must keep to that character set. The added
    // newline ends the last name's line too.
    if (!rooms.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        rooms.write((DefaultRoomNames().join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1()) < 0)
        throw orv::EFileError(QStringLiteral("The room list \"%1\" cannot be written.")
                                  .arg(QDir::toNativeSeparators(rooms.fileName())));
    rooms.close();
    for (const char *folder : {"editor", "GRAPHICS"})
        if (!root.mkpath(QLatin1String(folder)))
            throw orv::EFileError(QStringLiteral("The folder \"%1\" cannot be made.")
                                      .arg(QDir::toNativeSeparators(root.filePath(QLatin1String(folder)))));
    const QDir graphics(root.filePath(QStringLiteral("GRAPHICS")));
    auto file = [&graphics](const char *name) { return graphics.filePath(QLatin1String(name)); };
    const QSize component(64, 48);
    // Each component's picture, and the same drawing made small for the unit calculator's
    // component list.
    const std::pair<const char *, const char *> names[] = {
        {"AC_Square2.bmp", "ssquare.bmp"}, {"AC_Offset.bmp", "soffset.bmp"},  {"AC_Closet2.bmp", "scloset.bmp"},
        {"AC_Window2.bmp", "swindow.bmp"}, {"AC_Doorshut2.bmp", "sdoor.bmp"}, {"AC_Opening2.bmp", "sopen.bmp"},
        {"AC_Wing2.bmp", "swing.bmp"},     {"AC_Custom.bmp", "sCustom.bmp"}};
    // Matched to the names above by index alone, so a new component needs an entry at the same
    // place in both arrays and a higher bound in the loop below.
    const std::function<void(QPainter &)> drawings[] = {
        room,
        [](QPainter &p) {
            room(p);
            // Starts at y 39, on the room's bottom wall, so the offset shares that line and sticks
            // out below it.
            p.drawRect(24, 39, 15, 6);
        },
        [](QPainter &p) {
            room(p);
            p.setBrush(kAccent.lighter(170));
            // Fits inside the top right corner: its right edge is at x 54, next to the wall at 55.
            p.drawRect(44, 9, 10, 14);
        },
        [](QPainter &p) {
            p.drawRect(14, 8, 35, 31);
            p.drawLine(31, 8, 31, 39);
            p.drawLine(14, 23, 49, 23);
        },
        [](QPainter &p) {
            p.drawRect(22, 4, 19, 39);
            p.setBrush(kAccent);
            p.drawEllipse(35, 23, 3, 3);
        },
        [](QPainter &p) {
            p.drawLine(4, 40, 22, 40);
            p.drawLine(41, 40, 59, 40);
            // The pen changes only after both wall pieces are drawn, so just the gap from x 22 to
            // 41 is dashed.
            p.setPen(QPen(kAccent, 1, Qt::DashLine));
            p.drawLine(22, 40, 41, 40);
        },
        [](QPainter &p) {
            room(p);
            p.setBrush(kAccent.lighter(150));
            p.drawRect(28, 22, 5, 16);
        },
        [](QPainter &p) {
            p.setPen(QPen(kAccent, 3));
            p.drawLine(14, 24, 28, 24);
            p.drawLine(21, 17, 21, 31);
            p.drawLine(36, 24, 50, 24);
        },
    };
    for (int i = 0; i < 8; ++i) {
        const std::function<void(QPainter &)> &draw = drawings[i];
        writePicture(file(names[i].first), component, draw);
        writePicture(file(names[i].second), QSize(16, 16), [&draw](QPainter &p) {
            // Shrinks the whole 64 by 48 drawing onto the 16 by 16 icon: 64 * 0.25 = 16 and 48 / 3
            // = 16. The factors differ, so shapes come out narrower in proportion; the room's left
            // wall moves from x 8 to 2.
            p.scale(0.25, 1.0 / 3);
            draw(p);
        });
    }
    const QSize icon(16, 16);
    writePicture(file("roof.bmp"), icon, [](QPainter &p) {
        QPainterPath roof;
        roof.moveTo(1, 11);
        roof.lineTo(8, 3);
        roof.lineTo(15, 11);
        roof.closeSubpath();
        p.setBrush(kAccent);
        p.drawPath(roof);
    });
    writePicture(file("elev.bmp"), icon, [](QPainter &p) {
        QPainterPath house;
        house.moveTo(2, 7);
        house.lineTo(8, 2);
        house.lineTo(14, 7);
        house.lineTo(14, 14);
        house.lineTo(2, 14);
        house.closeSubpath();
        p.drawPath(house);
        // Drawn after the house, whose fill would otherwise cover the door; both end at y 14.
        p.drawRect(7, 10, 2, 4);
    });
    writePicture(file("outleaf.bmp"), icon, [](QPainter &p) { p.drawRect(3, 3, 10, 10); });

    // The marks of the scope sheet's item grids: children below (filled when one is used
    // in the area), none below, up a level, and none up at level 1.
    auto arrow = [](QPainter &p, bool down, const QColor &fill) {
        QPainterPath path;
        if (down) {
            path.moveTo(3, 5);
            path.lineTo(13, 5);
            path.lineTo(8, 12);
        } else {
            path.moveTo(3, 11);
            path.lineTo(13, 11);
            path.lineTo(8, 4);
        }
        path.closeSubpath();
        p.setBrush(fill);
        p.drawPath(path);
    };
    writePicture(file("fpdowns.bmp"), icon, [&](QPainter &p) { arrow(p, true, kAccent); });
    writePicture(file("fpdown.bmp"), icon, [&](QPainter &p) { arrow(p, true, kFill); });
    // An empty drawing still writes a file, all in the ground colour, so the grid has a picture to
    // load that shows nothing.
    writePicture(file("fpnodown.bmp"), icon, [](QPainter &) {});
    writePicture(file("fpbup.bmp"), icon, [&](QPainter &p) { arrow(p, false, kFill); });
    writePicture(file("fpbnoup.bmp"), icon, [](QPainter &) {});

    // The calculators' button glyphs.
    writePicture(file("okbtn.BMP"), icon, [](QPainter &p) {
        p.setPen(QPen(QColor(0x1e, 0x7b, 0x34), 2));
        p.drawLine(3, 8, 6, 12);
        p.drawLine(6, 12, 13, 4);
    });
    writePicture(file("canbtn.BMP"), icon, [](QPainter &p) {
        p.setPen(QPen(kAccent, 2));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
    });
    writePicture(file("helpbtn.BMP"), icon, [](QPainter &p) {
        p.setPen(QPen(kLine, 2));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // This one starts at the bottom (-90) and sweeps 270 to the left side, leaving the lower
        // left quarter open; its start at (8, 8) is where the stem begins.
        p.drawArc(5, 2, 6, 6, -90 * 16, 270 * 16);
        p.drawLine(8, 8, 8, 10);
        p.drawPoint(8, 13);
    });
    WriteCompassArrowPicture(dataRoot, true);
}

// Makes the folder itself, since it may run on a data root where WriteAreaScreenFiles has not.
// False means only that an existing picture was kept; a failure throws.
bool WriteCompassArrowPicture(const QString &dataRoot, bool replace)
{
    const QDir root(dataRoot);
    if (!root.mkpath(QStringLiteral("GRAPHICS")))
        throw orv::EFileError(QStringLiteral("The folder \"%1\" cannot be made.")
                                  .arg(QDir::toNativeSeparators(root.filePath(QStringLiteral("GRAPHICS")))));
    const QString file = root.filePath(QStringLiteral("GRAPHICS/MTarrow.bmp"));
    if (!replace && QFileInfo::exists(file))
        return false;
    // A north arrow, tall and narrow like the box it is printed into.
    writePicture(file, QSize(40, 80), [](QPainter &p) {
        p.setBrush(kLine);
        // Runs clockwise from the tip and is mirrored about x 20: the barbs lie 14 to either side,
        // the shaft's edges 3. Qt joins the last point to the first.
        p.drawPolygon(QPolygon({QPoint(20, 4), QPoint(34, 30), QPoint(23, 26), QPoint(23, 76), QPoint(17, 76),
                                QPoint(17, 26), QPoint(6, 30)}));
    });
    return true;
}
