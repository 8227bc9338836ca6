#pragma once
// The two shared image lists (16 x 16): the trash drawer's waste bins and the sort marks
// of grid titles.

#include <QList>
#include <QObject>
#include <QPixmap>

class TdmImages : public QObject {
    Q_OBJECT
public:
    explicit TdmImages(QObject *parent = nullptr);

    // 0: the empty waste bin (yellow), 1: the full one (red), on white.
    QList<QPixmap> TrashImageList;
    // 0: a triangle pointing up, 1: one pointing down, on a transparent background.
    QList<QPixmap> IndexImageList;
};

// The one instance, made on first use (a GUI application must exist) and freed with the
// application.
TdmImages *dmImages();
