#pragma once
// The pictures every data root has in its "GRAPHICS" folder.

#include <QString>

// Writes GRAPHICS/MTBlank.bmp, the picture a new photo shows until one is opened or
// scanned, unless the data root has one already. Throws orv::Exception when it cannot.
void WritePhotoPlaceholder(const QString &dataRoot);
