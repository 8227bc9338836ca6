#pragma once
// The claim template's default room list: the rooms a new valuation starts from in the
// room dialog (SROOMS.DB rows with UniqueId 0), written into the "Empty" template of a new
// data root so that every claim made from it carries them.

#include <QString>
#include <QStringList>

// The default rooms, in the order the room dialog lists them (by name).
QStringList DefaultValuationRooms();
// Adds the default rooms that the folder's SROOMS.DB lacks. Throws orv::Exception on failure.
void WriteDefaultValuationRooms(const QString &templateFolder);
