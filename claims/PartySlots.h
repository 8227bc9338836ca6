#pragma once
// The party slots of a claim (MTIndex -1 carrier to -9 other) as the screens that edit
// parties open them: the claim's phone book filtered to the slot's one row, and the
// contact manager filtered to the contacts of the slot's role. The role flag of each slot
// is the one the phone book's fixed rows carry (kPhoneBookSlots).

#include <QString>

namespace orv::db {
class Table;
}

// The slot's role flag ("Carrier", "Mortgagee", ...).
QString PartySlotRole(int slot);
// The phone book's filter of the slot: the role flag, and for the slots that share a role
// (the two mortgagees, the other party) the MTIndex as well.
QString PartySlotBookFilter(int slot);
// The contact manager's filter of the slot's role.
QString PartySlotContactFilter(int slot);

// Opens `book` (LocalPB.db of `claimDir`) filtered to the slot's row, on that row and in
// edit state. A phone book without the slot's row gets one, marked with the slot's
// MTIndex and role flag, so that what is typed into it is found again. A failed step has
// shown its message and ends with the silent abort.
void OpenPartySlotRow(orv::db::Table &book, const QString &claimDir, int slot);
// Opens `contacts` (MTADDS.DB of the data root) filtered to the slot's role, on its first
// row.
void OpenPartyContacts(orv::db::Table &contacts, int slot);
