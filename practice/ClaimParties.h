#pragma once
// The parties of a claim: the rows of the claim's phone book LocalPB.db, one per slot (-1
// carrier to -9 other), each a copy of a contact of the contact manager, and mirrored into
// the claim row's fields of the slot. The screens that name parties (the loss information
// page, the set-up and report wizards, the valuation, the e-mail composer) call these.
//
// Every routine expects the party dataset open on the slot's row and the claim row
// (FolderTable) in edit state, and leaves it so; only EditClaimParty posts the claim row.
// A failed table step has shown its message and ends the routine with the silent abort.

#include <QString>

class QWidget;
namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db

// The picker's caption for the slot, and whether the slot is named by company and branch
// (else by last and first name).
QString PartyPickerCaption(int slot);
bool IsCompanySlot(int slot);

// "Contact Information" over the slot's single party row, then the slot's claim fields.
// Nothing happens when the party dataset does not hold exactly one row.
void EditClaimParty(QWidget *owner, int slot, orv::db::DataSet *party);
// After the slot's question, an empty row of the slot replaces the party and the slot's
// claim fields are emptied.
void ClearClaimParty(int slot, orv::db::DataSet *party);
// The contact's current row into the party's, with no kind flag and no slot.
void CopyContactToParty(orv::db::DataSet *contact, orv::db::DataSet *party);
// The contact's current row into the slot: the party row and the claim fields.
void AssignClaimCarrier(orv::db::DataSet *contact, orv::db::DataSet *party);
void AssignClaimAgent(orv::db::DataSet *contact, orv::db::DataSet *party);
void AssignClaimAdjCompany(orv::db::DataSet *contact, orv::db::DataSet *party);
void AssignClaimAdjuster(orv::db::DataSet *contact, orv::db::DataSet *party);
void AssignClaimContractor(orv::db::DataSet *contact, orv::db::DataSet *party);
void AssignClaimEstimator(orv::db::DataSet *contact, orv::db::DataSet *party);
void AssignClaimMortgagee1(orv::db::DataSet *contact, orv::db::DataSet *party);
void AssignClaimMortgagee2(orv::db::DataSet *contact, orv::db::DataSet *party);
// What the picker's Accept writes: the picked row into the party row of the slot (kind
// flag and slot code set) and the slot's claim fields.
void ApplyPickedContact(orv::db::DataSet *picked, orv::db::DataSet *party, int slot);

// Fills the loss information page's party buttons (keeping its other services).
void RegisterClaimPartyServices();
