/*
 * Builds the lists a claim screen offers, choosing by the installation's brand each time it is
 * asked, so a caller that needs current choices must ask again.
 */
#include "claims/ClaimPickLists.h"

#include "appcore/Edition.h"
#include "estimate/EstimatingUtilities.h"
#include "foundation/DataRoot.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

const QStringList kSetupLossTypes = {"Fire",      "Flood",    "Water",   "VMM",      "Theft",     "Burglary",
                                     "Hail",      "Wind",     "Tornado", "Hurricane", "Freeze",   "Explosion",
                                     "Collision", "Mud Flow", "Seepage", "Land Subsidence"};
// Built from the list above, so it must stay below it: constants in one source file are
// initialized in the order they are written.
const QStringList kLossTypes = kSetupLossTypes + QStringList{QStringLiteral("Sewer Back-up")};
const QStringList kStates = {"AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "GU", "HI", "IA",
                             "ID", "IL", "IN", "KS", "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT",
                             "NC", "ND", "NE", "NH", "NJ", "NM", "NV", "NY", "OH", "OK", "OR", "PA", "PR", "RI",
                             "SC", "SD", "TN", "TX", "UT", "VA", "VI", "VT", "WA", "WI", "WV", "WY"};
const QList<int> kClaimTypeSet = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const QList<int> kClaimTypeSetAlt = {1, 6, 10, 11, 12, 13};

QStringList ClaimLossTypes(const QStringList &builtIn)
{
    const QString customTypes = QDir(GetAliasDir(QStringLiteral("DUZURIRIVAD"))).filePath(QStringLiteral("QYLossTypes.txt"));
    // The file is read again on each call, one loss type per line. If it cannot be opened, control
    // falls through to the list the caller passed in.
    if (InstallationBrand == BrandQuenley && QFile::exists(customTypes)) {
        QFile file(customTypes);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QStringList lossTypes;
            QTextStream in(&file);
            while (!in.atEnd())
                lossTypes << in.readLine();
            return lossTypes;
        }
    }
    return builtIn;
}

QList<std::pair<QString, int>> ClaimTypeChoices()
{
    QList<std::pair<QString, int>> choices;
    // Positions count from 1, the table from 0: position 10 reads ClaimTypes[9]. The choice
    // carries the type's code, not its position, so the two must not be mixed up.
    for (const int position : InstallationBrand == BrandTarvell ? kClaimTypeSetAlt : kClaimTypeSet) {
        const TClaimType &type = ClaimTypes[size_t(position - 1)];
        choices.append({QLatin1String(type.Name), type.Code});
    }
    return choices;
}
