/*
 * Picks one party's row in a claim's LocalPB.db, and the matching contacts in MTADDS.DB, by
 * filter. The slot number is looked up in kPhoneBookSlots for its role field, and both filters are
 * built from that field's name. The two opening functions name the table, open it and then set the
 * filter. A failed step goes to AbortIfFailed or SafePostOrAbort, so later lines can count on its
 * success.
 */
#include "claims/PartySlots.h"

#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/Schemas.h"
#include "platform/db/Table.h"

namespace {

constexpr int kMsgId = 999;

const PhoneBookSlot &slotOf(int slot)
{
    for (const PhoneBookSlot &s : kPhoneBookSlots)
        if (s.mtIndex == slot)
            return s;
    // An unknown slot number gets the role of the first entry.
    return kPhoneBookSlots[0];
}

// A role that more than one slot carries needs the MTIndex to tell the rows apart.
bool roleShared(int slot)
{
    // Includes the slot's own entry, so sharing starts at two.
    int count = 0;
    for (const PhoneBookSlot &s : kPhoneBookSlots)
        if (QString(QLatin1String(s.roleField)).compare(QLatin1String(slotOf(slot).roleField), Qt::CaseInsensitive) == 0)
            ++count;
    return count > 1 || slot == kLastPartySlot;
}

} // namespace

QString PartySlotRole(int slot)
{
    return QLatin1String(slotOf(slot).roleField);
}

QString PartySlotContactFilter(int slot)
{
    return PartySlotRole(slot) + QStringLiteral(" = True");
}

QString PartySlotBookFilter(int slot)
{
    if (!roleShared(slot))
        return PartySlotContactFilter(slot);
    return QStringLiteral("(%1 = True) and (MTIndex = %2)").arg(PartySlotRole(slot)).arg(slot);
}

void OpenPartySlotRow(orv::db::Table &book, const QString &claimDir, int slot)
{
    book.setDatabaseName(claimDir);
    book.setTableName(QStringLiteral("LocalPB.db"));
    AbortIfFailed(SafeOpen(&book, kMsgId));
    book.setFilter(PartySlotBookFilter(slot));
    book.setFiltered(true);
    book.first();
    if (book.isEmpty()) {
        AbortIfFailed(SafeAppend(&book, kMsgId));
        // Both fields have to satisfy the book filter, or the posted row would drop out of view.
        book.fieldByName(PartySlotRole(slot))->setAsBoolean(true);
        book.fieldByName(QStringLiteral("MTIndex"))->setAsInteger(slot);
        SafePostOrAbort(&book, kMsgId);
        book.first();
    }
    AbortIfFailed(SafeEdit(&book, kMsgId));
}

void OpenPartyContacts(orv::db::Table &contacts, int slot)
{
    contacts.setDatabaseName(QLatin1String(kDataRootAlias));
    contacts.setTableName(QStringLiteral("MTADDS.DB"));
    AbortIfFailed(SafeOpen(&contacts, kMsgId));
    contacts.setFilter(PartySlotContactFilter(slot));
    contacts.setFiltered(true);
    contacts.first();
}
