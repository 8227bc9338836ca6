/*
 * Fills an empty tips table from the array compiled in here. WriteStandardTips numbers the rows in
 * array order and posts them one by one; a table with even one row is closed again unchanged.
 * Texts changed here therefore reach new or emptied tables, not those already filled.
 */
#include "app/setup/StandardTips.h"

#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace {

struct Tip {
    const char *text;
    // A short label for the part of the program the tip is about, stored in its own field.
    const char *source;
};

// About this program's own commands; every tip is shown by both editions.
constexpr Tip kTips[] = {
    {"Your own defaults for new estimates, such as overhead and profit, sales tax and the notes printed on the "
     "cover and total pages, are set once under View > Preferences... and used by every estimate you start.",
     "Preferences"},
    {"Double-click a claim in the claim grid to open it. Its documents are listed in the enclosure tree on the "
     "left; choose one to work on it.",
     "Claims"},
    {"Drag claims from the grid onto another drawer tab to move them there. Under View > Preferences... > "
     "Warning Notices you decide whether the program asks first.",
     "Drawers"},
    {"Deleted claims go to the trash first. Until the trash is emptied you can put them back where they were.",
     "Trash"},
    {"The Tools menu can start programs of your own: give each a name and a path under View > Preferences... > "
     "Tools Menu.",
     "Tools Menu"},
    {"Print Options under View > Preferences... set the disclaimer that estimates print and whether a barcode "
     "identifies the claim on every page.",
     "Printing"},
    {"These tips come back under Help > Tips... even when you switch them off at start-up.", "Tips"},
};

} // namespace

void WriteStandardTips(const QString &dataRoot)
{
    orv::db::Table tips(dataRoot, QStringLiteral("MTTIPS.DB"));
    tips.open();
    // The check covers the table as a whole, so a single deleted standard tip doesn't come back.
    if (tips.isEmpty()) {
        int order = 0;
        for (const Tip &t : kTips) {
            tips.append();
            // Counting up before use makes the first tip number 1. Moving an entry in kTips
            // changes its number.
            tips.fieldByName(QStringLiteral("Order"))->setAsInteger(++order);
            tips.fieldByName(QStringLiteral("Tip"))->setAsString(QString::fromUtf8(t.text));
            tips.fieldByName(QStringLiteral("Source"))->setAsString(QString::fromUtf8(t.source));
            // Both flags are set on each row, which makes a tip count for both editions.
            tips.fieldByName(QStringLiteral("KVW"))->setAsBoolean(true);
            tips.fieldByName(QStringLiteral("RUZ"))->setAsBoolean(true);
            tips.post();
        }
    }
    tips.close();
}
