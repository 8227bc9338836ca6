#include "claims/DrawerNumbering.h"

#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace {
constexpr int kMsgId = 999;
}

bool IsValidDrawerNumberWidth(int width)
{
    return width >= kMinDrawerNumberWidth && width <= kMaxDrawerNumberWidth;
}

QString GenerateDrawerFileNumber(const QString &prefix, int number, int width, const QString &suffix)
{
    if (!IsValidDrawerNumberWidth(width))
        return prefix + QStringLiteral(" ERROR ") + suffix;
    qint64 limit = 1;
    for (int i = 0; i < width; ++i)
        limit *= 10;
    // A negative number would lose its sign in the padding; it is written plainly.
    const bool padded = width > 0 && number >= 0 && number < limit;
    const QString digits = padded ? QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0')) : QString::number(number);
    return prefix + digits + suffix;
}

QString NextClaimFileName()
{
    if (CabinetTable->fieldByName(QStringLiteral("AutoGen"))->asBoolean()) {
        // The number is read only once the row is in edit mode: the edit re-reads the
        // stored row and locks it, so a number another workstation drew meanwhile is seen
        // and no two workstations hand out the same one.
        AbortIfFailed(SafeEdit(CabinetTable, kMsgId));
        const int n = CabinetTable->fieldByName(QStringLiteral("AutoNumber"))->asInteger();
        CabinetTable->fieldByName(QStringLiteral("AutoNumber"))->setAsInteger(n + 1);
        AbortIfFailed(SafePost(CabinetTable, kMsgId));
        const int width = CabinetTable->fieldByName(QStringLiteral("FolderCount"))->asInteger();
        RefreshShadowBoxes();
        return GenerateDrawerFileNumber(CabinetTable->fieldByName(QStringLiteral("Prefix"))->asString(), n, width,
                                        CabinetTable->fieldByName(QStringLiteral("Suffix"))->asString());
    }
    QString name = QStringLiteral("Untitled Claim");
    if (!orv::Messages().inputQuery(QStringLiteral("Manual File Name"), QStringLiteral("Enter File Number"), name))
        return QLatin1String(kClaimNameCancelMark);
    return name;
}
