#pragma once
// The files of a new data root that the area screens read: the room-name list
// "rooms.txt", the spelling folder "editor" and the pictures of the area components and
// of the area tree and the scope sheet's item grids in "GRAPHICS".

#include <QString>
#include <QStringList>

// The room names written into "rooms.txt", one a line.
QStringList DefaultRoomNames();
// Writes the files into `dataRoot` (its GRAPHICS folder is made when missing); existing
// files are replaced. Throws orv::EFileError naming the file that could not be written.
void WriteAreaScreenFiles(const QString &dataRoot);

// The compass arrow that printed diagrams show beside their orientation,
// "GRAPHICS/MTarrow.bmp"; an existing one is kept unless `replace`. True when written.
bool WriteCompassArrowPicture(const QString &dataRoot, bool replace);
