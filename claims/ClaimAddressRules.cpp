/*
 * Carries values between the address fields of one claim row, the current row of FolderTable, and
 * refuses a loss date after today. The copying functions test their target before writing, so an
 * address already entered stays. The two street rules also post the row and reopen it before they
 * write, while the city, state, zip and phone rules just set fields in the open edit.
 */
#include "claims/ClaimAddressRules.h"

#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/SafeOps.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"

#include <QDate>

namespace {

constexpr int kMsgId = 999;

orv::db::Field *claimField(const QString &name)
{
    return FolderTable->fieldByName(name);
}

bool isBlank(orv::db::Field *f)
{
    return f->isNull() || f->asString().isEmpty();
}

// A failed post or edit aborts here, so the callers' copying does not go ahead. The edit must
// follow the post because the callers set fields next.
void repostClaim()
{
    SafePostOrAbort(FolderTable, kMsgId);
    AbortIfFailed(SafeEdit(FolderTable, kMsgId));
}

} // namespace

bool RejectFutureLossDate()
{
    orv::db::Field *date = claimField(QStringLiteral("DateOfLoss"));
    // An empty date passes, and so does today: on 10 March, 10 March is accepted and 11 March is
    // refused.
    if (date->isNull() || date->asDate() <= QDate::currentDate())
        return false;
    orv::Messages().messageDlg(QStringLiteral("Cannot enter future date into Date of Loss. Please Try again."),
                               orv::MsgDlgType::Error, orv::mbOK, 0);
    date->clear();
    return true;
}

void CopyLossStreetToInsureds(bool mailingBoxEmpty)
{
    if (!claimField(QStringLiteral("Primary Ins Street"))->isNull() || !mailingBoxEmpty)
        return;
    repostClaim();
    const QString street = claimField(QStringLiteral("LStreet"))->asString();
    claimField(QStringLiteral("Primary Ins Street"))->setAsString(street);
    if (claimField(QStringLiteral("Secondary Ins Street"))->isNull())
        claimField(QStringLiteral("Secondary Ins Street"))->setAsString(street);
}

void CopyLossPartToInsureds(const QString &part)
{
    // With "City" this reads LCity and offers it to Primary Ins City, then Secondary Ins City.
    const QString value = claimField(QStringLiteral("L") + part)->asString();
    for (const QString &prefix : {QStringLiteral("Primary Ins "), QStringLiteral("Secondary Ins ")}) {
        orv::db::Field *target = claimField(prefix + part);
        if (isBlank(target))
            target->setAsString(value);
    }
}

void CopyPrimaryStreetToSecondary()
{
    if (!claimField(QStringLiteral("Secondary Ins Street"))->isNull())
        return;
    repostClaim();
    claimField(QStringLiteral("Secondary Ins Street"))->setAsString(claimField(QStringLiteral("Primary Ins Street"))->asString());
}

void CopyPrimaryPartToSecondary(const QString &part)
{
    orv::db::Field *second = claimField(QStringLiteral("Secondary Ins ") + part);
    if (isBlank(second))
        second->setAsString(claimField(QStringLiteral("Primary Ins ") + part)->asString());
}

void CopyPrimaryHomePhoneToSecondary(const QString &emptyMask)
{
    orv::db::Field *second = claimField(QStringLiteral("Secondary Ins Home Phone"));
    if (isBlank(second) || second->asString() == emptyMask)
        second->setAsString(claimField(QStringLiteral("Primary Ins Home Phone"))->asString());
}
