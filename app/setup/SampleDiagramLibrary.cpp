/*
 * Fills an empty diagram library with two categories and three drawings. WriteSampleDiagramLibrary
 * leaves at once when a category exists; otherwise it looks up the user's number and adds each
 * category before its diagrams, because a diagram row stores the number its category got on
 * posting. Each drawing is built in memory from corner points, turned into bytes by DrawingToText
 * and stored beside a Calc text with the room's measurements.
 */
#include "app/setup/SampleDiagramLibrary.h"

#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "sketch/KRDrawObjects.h"
#include "sketch/KRDrawStore.h"

#include <QPointF>

#include <vector>

using namespace orv::sketch;

namespace {

// An outline of walls through `corners` (inches), with a dimension line outside each
// wall of the first two, on a 1200-inch canvas drawn to scale.
QByteArray outline(const std::vector<QPointF> &corners)
{
    TKRCanvasSettings settings;
    settings.VirtualSize = 1200;
    settings.UnitsPerDOT = 12;
    settings.ShowGrid = false;
    settings.ScaleMode = true;
    TKRObjectList list;
    for (size_t i = 0; i < corners.size(); ++i) {
        // The remainder closes the outline: with four corners the last wall runs from corner 3 to
        // corner (3 + 1) % 4 = 0.
        const QPointF a = corners[i], b = corners[(i + 1) % corners.size()];
        auto wall = TKRDrawObject::Create(otLine);
        wall->SetPoints(a.x(), a.y(), b.x(), b.y());
        wall->Thick = true;
        wall->Visible = true;
        list.push_back(std::move(wall));
        // The dimension line has the same end points as its wall. For the square room both give
        // 444 - 300 = 144 inches, or 12 feet.
        if (i < 2) {
            auto dim = TKRDrawObject::Create(otLine);
            dim->SetPoints(a.x(), a.y(), b.x(), b.y());
            dim->LineMode = 1;
            dim->TextLocation = -12;
            dim->Visible = true;
            list.push_back(std::move(dim));
        }
    }
    return DrawingToText(settings, list);
}

int userIdOf(const QString &dataRoot, const QString &userName)
{
    orv::db::Table users(dataRoot, QStringLiteral("CONTROL.DB"));
    users.open();
    // The name is trimmed and put in upper case to match the stored key. A name that isn't found
    // gives 0, and the categories are then filed under user 0.
    const int id = users.findKey({userName.trimmed().toUpper()}) ? users.fieldByName(QStringLiteral("UserID"))->asInteger() : 0;
    users.close();
    return id;
}

int addCategory(orv::db::Table &cats, const QString &name, int userId, bool system)
{
    cats.append();
    cats.fieldByName(QStringLiteral("Name"))->setAsString(name);
    cats.fieldByName(QStringLiteral("UserID"))->setAsInteger(userId);
    cats.fieldByName(QStringLiteral("SystemCategory"))->setAsInteger(system ? 1 : 0);
    cats.post();
    // Unique isn't set above, so it is read back from the row after the post.
    return cats.fieldByName(QStringLiteral("Unique"))->asInteger();
}

void addDiagram(orv::db::Table &diagrams, int category, const QString &name, bool system, const QByteArray &drawing,
                const QString &calc)
{
    diagrams.append();
    diagrams.fieldByName(QStringLiteral("Category"))->setAsInteger(category);
    diagrams.fieldByName(QStringLiteral("Name"))->setAsString(name);
    diagrams.fieldByName(QStringLiteral("SystemDiagram"))->setAsInteger(system ? 1 : 0);
    diagrams.fieldByName(QStringLiteral("DiagramBlob"))->setAsBytes(drawing);
    diagrams.fieldByName(QStringLiteral("Calc"))->setAsString(calc);
    diagrams.post();
}

} // namespace

void WriteSampleDiagramLibrary(const QString &dataRoot, const QString &userName)
{
    orv::db::Table cats(dataRoot, QStringLiteral("DiagLibCat.db"));
    cats.open();
    // Only the categories are looked at, before DiagLib.db is opened, so a library with one
    // category of any name stays as it is.
    if (!cats.isEmpty()) {
        cats.close();
        return;
    }
    orv::db::Table diagrams(dataRoot, QStringLiteral("DiagLib.db"));
    diagrams.open();
    const int owner = userIdOf(dataRoot, userName);
    const int standard = addCategory(cats, QStringLiteral("Standard Rooms"), owner, true);
    addDiagram(diagrams, standard, QStringLiteral("Square room 12 x 12"), true,
               outline({{300, 300}, {444, 300}, {444, 444}, {300, 444}}),
               QStringLiteral("Room\n12' x 12'\n144"));
    // The Calc text splits the L into two rectangles: 540 - 300 = 240 by 120 inches is 20' x 10',
    // and the wing below it, 120 by 120, is 10' x 10'.
    addDiagram(diagrams, standard, QStringLiteral("L-shaped room"), true,
               outline({{300, 300}, {540, 300}, {540, 420}, {420, 420}, {420, 540}, {300, 540}}),
               QStringLiteral("Main\n20' x 10'\n200\nWing\n10' x 10'\n100"));
    const int own = addCategory(cats, QStringLiteral("My Drawings"), owner, false);
    addDiagram(diagrams, own, QStringLiteral("Detached garage"), false,
               outline({{300, 300}, {588, 300}, {588, 564}, {300, 564}}), QStringLiteral("Garage\n24' x 22'\n528"));
    diagrams.close();
    cats.close();
}
