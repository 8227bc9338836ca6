#pragma once
// The rules that every screen editing a claim's loss and insured addresses applies to the
// current claim row (FolderTable, in edit state): a loss date in the future is refused,
// the loss address fills the insureds' empty address fields, and the primary insured's
// address fills the second insured's empty ones.

#include <QString>

// "Cannot enter future date into Date of Loss. Please Try again." and the date emptied
// when the claim's DateOfLoss is later than today; true when it was refused.
bool RejectFutureLossDate();
// Leaving the loss street: when Primary Ins Street is empty and the mailing-address box
// shows no text, the claim row is posted and edited again and both insureds' empty
// streets take LStreet.
void CopyLossStreetToInsureds(bool mailingBoxEmpty);
// Leaving the loss city, state or zip (`part` "City", "State" or "Zip"): the primary and
// then the secondary insured's field takes it when empty.
void CopyLossPartToInsureds(const QString &part);
// Leaving the primary insured's street: an empty Secondary Ins Street takes it (after the
// claim row is posted and edited again).
void CopyPrimaryStreetToSecondary();
// Leaving the primary insured's city, state or zip: an empty secondary field takes it.
void CopyPrimaryPartToSecondary(const QString &part);
// Leaving the primary insured's home phone: the second insured's home phone takes it when
// it is empty or shows only the screen's empty mask.
void CopyPrimaryHomePhoneToSecondary(const QString &emptyMask);
