#pragma once
// Rows of Messages.db for the message tests: on the claim with server id 500, from the
// office to the adjuster, every flag off, then the values given.

#include "foundation/tests/ClaimFixture.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

inline int AddTestMessage(const QString &root, orv::test::RowValues values)
{
    orv::db::Table t(root, QStringLiteral("Messages.db"));
    t.open();
    t.append();
    t.fieldByName(QStringLiteral("SRVClaimId"))->setAsInteger(500);
    for (const char *f : {"IsOwner", "IsNew", "IsUrgent", "IsFlagged", "IsFlagComplete", "HasFlagChanged"})
        t.fieldByName(QLatin1String(f))->setAsBoolean(false);
    t.fieldByName(QStringLiteral("From"))->setAsString(QStringLiteral("Office"));
    t.fieldByName(QStringLiteral("To"))->setAsString(QStringLiteral("Adjuster"));
    for (const auto &[name, value] : values)
        t.fieldByName(QLatin1String(name))->setValue(value);
    t.post();
    return t.fieldByName(QStringLiteral("UMessageId"))->asInteger();
}

// A field of the first message whose `key` is `id`; "<missing>" when there is none.
inline QVariant StoredMessageField(const QString &root, const char *key, int id, const char *field)
{
    orv::db::Table t(root, QStringLiteral("Messages.db"));
    t.open();
    if (!t.locate(QLatin1String(key), {id}))
        return QStringLiteral("<missing>");
    return t.fieldByName(QLatin1String(field))->value();
}
