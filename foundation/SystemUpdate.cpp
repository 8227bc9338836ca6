#include "foundation/SystemUpdate.h"

#include "foundation/DataRoot.h"
#include "platform/db/Query.h"

#include <QFile>

bool IsSystemUpdateNeeded(const QString &dataRoot)
{
    try {
        orv::db::Query q(ResolvePath(dataRoot, QStringLiteral("Empty")), QStringLiteral("SELECT DTIDiff FROM Estimate"));
        q.open();
        q.close();
    } catch (...) {
        return true;
    }
    return QFile::exists(ResolvePath(dataRoot, QStringLiteral("Updates/force.txt")));
}
