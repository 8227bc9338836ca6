#pragma once
// The two short sounds of the unit cost query's picture: a rising whistle when the
// picture is enlarged and a falling one when it is reduced, "GRAPHICS/Whistlup.wav" and
// "GRAPHICS/Whistldn.wav" of the data root. They are made here, not shipped as files.

#include <QByteArray>
#include <QString>

// A WAVE file (PCM, 16 bits, mono) of a whistle sweeping up or down.
QByteArray WhistleWave(bool up);
// Writes both files into `dataRoot`'s GRAPHICS folder (made when missing); an existing file
// is kept unless `replace`. True when a file was written. Throws orv::EFileError naming the
// file that could not be written.
bool WriteQuerySounds(const QString &dataRoot, bool replace);
