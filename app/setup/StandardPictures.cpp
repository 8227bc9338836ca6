/*
 * Draws the placeholder picture for photos and saves it as a bitmap, unless the file is already
 * there. The path is resolved against the data root, and its folder is made first, since saving an
 * image doesn't create folders.
 */
#include "app/setup/StandardPictures.h"

#include "foundation/DataRoot.h"
#include "platform/core/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

void WritePhotoPlaceholder(const QString &dataRoot)
{
    const QString path = ResolvePath(dataRoot, QStringLiteral("GRAPHICS/MTBlank.bmp"));
    if (QFileInfo::exists(path))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A camera outline on a pale ground, drawn without text: the set-up program runs
    // without fonts.
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(QColor(240, 240, 236));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(150, 150, 150), 6));
    painter.setBrush(Qt::NoBrush);
    // The body spans 90 to 230 across and 80 to 176 down, so the lens at (160, 128) sits in its
    // centre; the finder ends at 62 + 18 = 80, on the body's top edge.
    painter.drawRoundedRect(QRectF(90, 80, 140, 96), 12, 12);
    painter.drawRect(QRectF(130, 62, 50, 18));
    painter.drawEllipse(QPointF(160, 128), 30, 30);
    // Painting must end before the image is saved.
    painter.end();
    if (!picture.save(path, "BMP"))
        throw orv::Exception(QStringLiteral("Cannot write the picture \"%1\".").arg(QDir::toNativeSeparators(path)));
}
