/*
 * Keeps a claim's party row and the claim row's copy of it in step when a party is edited, cleared
 * or filled from a contact. Contact data is copied into the party row first, the row is then
 * stamped with its slot, and the claim fields are written from that row, so the party row is the
 * source for the claim. Slots are negative codes that FindClaimPartySlot resolves, and the same
 * code picks the texts shown to the user. The loss information page reaches the edit, clear and
 * pick routines through registered callbacks.
 */
#include "practice/ClaimParties.h"

#include "claims/LossInf.h"
#include "controls/ModalRunner.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "practice/AddrDetail.h"
#include "practice/MTPick1.h"

#include <QScopeGuard>

#include <memory>

using orv::db::DataSet;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

struct SlotTexts {
    const char *pickerCaption;
    const char *clearQuestion;
};
// Indexed by -slot - 1, so the order must follow the slot codes: -1 reads entry 0 and -9 reads
// entry 8.
constexpr SlotTexts kSlotTexts[] = {
    {"Select Carrier from Contact Manager", "Clear All Carrier Information From This Claim"},
    {"Select Agent from Contact Manager", "Clear All Agency Information From This Claim"},
    {"Select Adjusting Company from Contact Manager", "Clear All Adjusting Company Information From This Claim"},
    {"Select Adjuster from Contact Manager", "Clear All Adjuster Information From This Claim"},
    {"Select Contractor from Contact Manager", "Clear All Contractor Information From This Claim"},
    {"Select Estimator from Contact Manager", "Clear All Estimator Information From This Claim"},
    {"Select Mortgagee from Contact Manager", "Clear All Mortgagee 1 Information From This Claim"},
    {"Select Mortgagee from Contact Manager", "Clear All Mortgagee 2 Information From This Claim"},
    {"Select from Contact Manager", "Clear All Other Information From This Claim"},
};

// The slot must be a known one, because the lookup result is dereferenced unchecked.
void markSlot(DataSet *party, int slot)
{
    party->fieldByName(QStringLiteral("MTIndex"))->setAsInteger(slot);
    party->fieldByName(QLatin1String(FindClaimPartySlot(slot)->kindFlag))->setAsBoolean(true);
}

// The slot is marked after the copy because the copied row carries neither slot nor kind flag.
// Only the adjuster, slot -4, also passes rates on to the invoice.
void assign(DataSet *contact, DataSet *party, int slot)
{
    CopyContactToParty(contact, party);
    markSlot(party, slot);
    PostAndEdit(party);
    WriteClaimPartyFields(slot, party);
    if (slot == -4)
        CopyAdjusterRatesToInvoice();
}

// The picker of a screen: made once, kept by the screen.
TForm_MTPick1 *pickerOf(QWidget *owner)
{
    // Only direct children count, so a picker belonging to a nested widget is not reused. Without
    // an owner each call creates a new picker.
    if (owner)
        if (auto *p = owner->findChild<TForm_MTPick1 *>(QString(), Qt::FindDirectChildrenOnly))
            return p;
    return TForm_MTPick1::CreatePicker(owner);
}

} // namespace

// An unknown slot gives an empty caption; the lookup also keeps the index inside the table.
QString PartyPickerCaption(int slot)
{
    return FindClaimPartySlot(slot) ? QLatin1String(kSlotTexts[-slot - 1].pickerCaption) : QString();
}

bool IsCompanySlot(int slot)
{
    const ClaimPartySlot *s = FindClaimPartySlot(slot);
    return s && s->byCompany;
}

void EditClaimParty(QWidget *owner, int slot, DataSet *party)
{
    Table users(QLatin1String(kDataRootAlias), QStringLiteral("CONTROL.DB"));
    AbortIfFailed(SafeOpen(&users, kMsgId));
    // The guard closes the table on every way out, including the early return below.
    const auto closeUsers = qScopeGuard([&users] { SafeClose(&users, kMsgId); });
    users.locate(QStringLiteral("UserName"), {CurrentUserName});

    const int rows = party->recordCount();
    if (rows != 1) {
        DebugError(QStringLiteral("Bad LPB Count: ") + QString::number(rows));
        return;
    }
    std::unique_ptr<TForm_AddrDetail> form(TForm_AddrDetail::CreateForContact(owner, true, &users, party));
    orv::controls::ShowModal(*form);
    form.reset();
    AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    if (!FindClaimPartySlot(slot))
        DebugError(QStringLiteral("Bad LU ID, Close Up"));
    // The dialog's result is not consulted, so the claim fields are rewritten from the party row
    // however it was closed.
    WriteClaimPartyFields(slot, party);
    PostAndEdit(FolderTable);
}

void ClearClaimParty(int slot, DataSet *party)
{
    if (!FindClaimPartySlot(slot))
        return;
    // Every question ends in "From This Claim".
    const QString question = QLatin1String(kSlotTexts[-slot - 1].clearQuestion);
    // For the carrier the split falls at 29, giving "Clear All Carrier Information" and, past the
    // space, "From This Claim".
    const qsizetype split = question.lastIndexOf(QStringLiteral(" From "));
    if (ConfirmYesNo(question.left(split), question.mid(split + 1)) != orv::mrYes)
        return;
    // Deleting and appending leaves no old values behind, so writing the claim fields from the new
    // row empties them.
    AbortIfFailed(SafeDelete(party, kMsgId));
    AbortIfFailed(SafeAppend(party, kMsgId));
    markSlot(party, slot);
    WriteClaimPartyFields(slot, party);
    PostAndEdit(party);
}

void CopyContactToParty(DataSet *contact, DataSet *party)
{
    // Posts pending changes of the party row first and leaves it in edit state for the copy.
    PostAndEdit(party);
    CopyContactToPartyRow(contact, party);
}

void AssignClaimCarrier(DataSet *contact, DataSet *party) { assign(contact, party, -1); }
void AssignClaimAgent(DataSet *contact, DataSet *party) { assign(contact, party, -2); }
void AssignClaimAdjCompany(DataSet *contact, DataSet *party) { assign(contact, party, -3); }
void AssignClaimAdjuster(DataSet *contact, DataSet *party) { assign(contact, party, -4); }
void AssignClaimContractor(DataSet *contact, DataSet *party) { assign(contact, party, -5); }
void AssignClaimEstimator(DataSet *contact, DataSet *party) { assign(contact, party, -6); }
void AssignClaimMortgagee1(DataSet *contact, DataSet *party) { assign(contact, party, -7); }
void AssignClaimMortgagee2(DataSet *contact, DataSet *party) { assign(contact, party, -8); }

// Unlike assign, this does not itself post the party row before or after the copy.
void ApplyPickedContact(DataSet *picked, DataSet *party, int slot)
{
    CopyContactToPartyRow(picked, party);
    markSlot(party, slot);
    WriteClaimPartyFields(slot, party);
}

void RegisterClaimPartyServices()
{
    // Starts from the current services so that setting these three does not drop the others.
    LossInformationServices services = GetLossInformationServices();
    services.editClaimParty = [](QWidget *owner, int slot, orv::db::Table *view) { EditClaimParty(owner, slot, view); };
    services.clearClaimParty = [](int slot, orv::db::Table *view) { ClearClaimParty(slot, view); };
    services.pickParty = [](QWidget *owner, orv::db::Table *view, int slot, const QString &search) {
        pickerOf(owner)->PickParty(view, slot, search);
    };
    SetLossInformationServices(services);
}
