#include "estimate/EstimatingEnvironment.h"

#include "estimate/EstimatingUtilities.h"
#include "app/core/Edition.h"
#include "foundation/DataRoot.h"
#include "foundation/HigherServices.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"

#include <QDir>
#include <QFile>
#include <QPixmap>

#include <utility>

std::array<TMRUClaim, 3> MRUClaims;
int VideoPref = 0;
QString GraphicsDir;
orv::db::Table *EstimateTable = nullptr;
orv::db::Table *ValueTable = nullptr;
QPixmap *CompanyLogo = nullptr;
bool DbOperationBusy = false;

namespace {

orv::db::Table *claimTable(QObject *owner, const char *name)
{
    auto *t = new orv::db::Table(owner);
    t->setObjectName(QLatin1String(name));
    return t;
}

// A logo that exists but cannot be read is said, and the headers go without it.
QPixmap *loadLogo(const QString &file, const QString &failure)
{
    auto *logo = new QPixmap;
    if (!logo->load(file)) {
        orv::Messages().messageDlg(failure, orv::MsgDlgType::Error, orv::mbOK);
        delete logo;
        return nullptr;
    }
    return logo;
}


} // namespace

void KVWSetupPropertyEnvironment(QObject *mainWindow)
{
    GraphicsDir = ResolvePath(DataRoot(), QStringLiteral("GRAPHICS"));
    ClearMRUClaims();
    EstimateTable = claimTable(mainWindow, "EstimateTable");
    RepairsTable = claimTable(mainWindow, "RepairsTable");
    ValueTable = claimTable(mainWindow, "ValueTable");
    DbOperationBusy = false;
    orv::FreeIgnoringFailures(CompanyLogo);
    switch (InstallationBrand) {
    case BrandQuenley:
        CompanyLogo = loadLogo(QDir(GraphicsDir).filePath(QStringLiteral("QnlLogo.Bmp")),
                               QStringLiteral("Could not load Logo"));
        break;
    case BrandNemra: {
        const QString logo = QStringLiteral(":/") + GetResourceDllName() + QStringLiteral("/Nemra_Logo_BMP.png");
        if (QFile::exists(logo))
            CompanyLogo = new QPixmap(logo);
        break;
    }
    default: {
        const QString logo = ResolvePath(GraphicsDir, QStringLiteral("CL.dat"));
        if (QFile::exists(logo))
            CompanyLogo = loadLogo(logo, QStringLiteral("Could not load Company Logo"));
        break;
    }
    }
}

void KVWShutDownPropertyEnvironment()
{
    orv::IgnoringFailures([] { SaveMRUClaims(); });
    orv::FreeIgnoringFailures(EstimateTable);
    orv::FreeIgnoringFailures(RepairsTable);
    orv::FreeIgnoringFailures(ValueTable);
    orv::FreeIgnoringFailures(CompanyLogo);
}

void AddMRUClaim(const QString &claimName, int claimKey)
{
    if (claimKey == MRUClaims[0].ClaimKey)
        return;
    if (claimKey == MRUClaims[1].ClaimKey) {
        std::swap(MRUClaims[0], MRUClaims[1]);
        return;
    }
    if (claimKey == MRUClaims[2].ClaimKey) {
        const TMRUClaim third = MRUClaims[2];
        MRUClaims[2] = MRUClaims[1];
        MRUClaims[1] = MRUClaims[0];
        MRUClaims[0] = third;
        return;
    }
    MRUClaims[2] = MRUClaims[1];
    MRUClaims[1] = MRUClaims[0];
    MRUClaims[0] = TMRUClaim{claimName.left(kMRUClaimNameLength), claimKey};
}

void ClearMRUClaims()
{
    MRUClaims.fill(TMRUClaim{});
}

void SaveMRUClaims()
{
    for (int i = 3; i >= 1; --i) {
        const TMRUClaim &entry = MRUClaims[size_t(i - 1)];
        const QString n = QString::number(i);
        WriteUserPrefString(QStringLiteral("MRU") + n + QStringLiteral("Name"), entry.ClaimName);
        WriteUserPrefString(QStringLiteral("MRU") + n + QStringLiteral("Key"), QString::number(entry.ClaimKey));
    }
}

void RegisterEstimatingServices()
{
    EstimatingServices services = GetEstimatingServices();
    services.addMRUClaim = &AddMRUClaim;
    services.setVideoPref = [](int value) { VideoPref = value; };
    services.resourceDllName = &GetResourceDllName;
    SetEstimatingServices(services);
}
