/*
 * Supplies the fixed list of default rooms and adds the missing ones to a template folder's room
 * table, leaving rows already there as they are.
 */
#include "valuation/TemplateRooms.h"

#include "platform/db/Table.h"

QStringList DefaultValuationRooms()
{
    return {QStringLiteral("Bathroom"),   QStringLiteral("Bedroom 1"),  QStringLiteral("Bedroom 2"),
            QStringLiteral("Bedroom 3"),  QStringLiteral("Dining Room"), QStringLiteral("Family Room"),
            QStringLiteral("Hallway"),    QStringLiteral("Kitchen"),    QStringLiteral("Laundry"),
            QStringLiteral("Living Room"), QStringLiteral("Utility Room")};
}

void WriteDefaultValuationRooms(const QString &templateFolder)
{
    orv::db::Table rooms(templateFolder, QStringLiteral("SROOMS.DB"));
    rooms.open();
    for (const QString &name : DefaultValuationRooms()) {
        // The lookup uses UniqueId and name together, so a room of the same name under another
        // UniqueId does not count as present. A repeated call therefore adds no duplicates.
        if (rooms.findKey({0, name}))
            continue;
        rooms.append();
        rooms.fieldByName(QStringLiteral("UniqueId"))->setAsInteger(0);
        rooms.fieldByName(QStringLiteral("RoomName"))->setAsString(name);
        rooms.fieldByName(QStringLiteral("Width"))->setAsFloat(0);
        rooms.fieldByName(QStringLiteral("Length"))->setAsFloat(0);
        rooms.post();
    }
    rooms.close();
}
