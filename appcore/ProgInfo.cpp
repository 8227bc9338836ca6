/*
 * Builds the product's identity from version parts fixed in the code, the edition and the
 * workstation settings. The version getters all start from ProductVersion(), so the text and the
 * numbers can't disagree. InstallationBrand is separate from the stored setting:
 * ReadInstallationBrand() only returns the stored value, and GetBrandName() looks only at the
 * variable.
 */
#include "appcore/ProgInfo.h"

#include "appcore/Edition.h"
#include "foundation/ProductHooks.h"
#include "foundation/WorkstationSettings.h"

int InstallationBrand = 0;

namespace {

const QString kInstallation = QStringLiteral("Installation");

// toInt() also gives 0 for text that isn't a number, so a part such as "f" would count as 0.
int partNumber(const QString &part)
{
    return part.isEmpty() ? 0 : part.toInt();
}

} // namespace

int ReadInstallationBrand()
{
    return orv::IniFile(WorkstationSettingsFile()).readInteger(kInstallation, QStringLiteral("Brand"), 0);
}

const VersionParts &ProductVersion()
{
    static const VersionParts parts{QStringLiteral("2"), QStringLiteral("6"), QStringLiteral("3"),
                                    QStringLiteral("f")};
    return parts;
}

QString VersionText(const VersionParts &parts)
{
    // The major part goes in unchecked. With "2", "6", "3", "f" the text grows from "2" to "2.6",
    // "2.6-SP3" and "2.6-SP3 f"; without a service pack it would be "2.6 f".
    QString s = parts.major;
    if (!parts.minor.isEmpty())
        s += QLatin1Char('.') + parts.minor;
    if (!parts.servicePack.isEmpty())
        s += QStringLiteral("-SP") + parts.servicePack;
    if (!parts.build.isEmpty())
        s += QLatin1Char(' ') + parts.build;
    return s;
}

QString GetVersionString()
{
    return VersionText(ProductVersion());
}

int GetMajorVersion()
{
    return partNumber(ProductVersion().major);
}

int GetMinorVersion()
{
    return partNumber(ProductVersion().minor);
}

int GetServicePack()
{
    return partNumber(ProductVersion().servicePack);
}

QString GetProductName(bool withVersion)
{
    const QString name = CurrentEdition() == Edition::Contractor ? QStringLiteral("ORVANE® For CONTRACTORS")
                                                                 : QStringLiteral("ORVANE® For Adjusters");
    return withVersion ? name + QLatin1Char(' ') + GetVersionString() : name;
}

QString GetCompanyName()
{
    return QStringLiteral("ORVANE®");
}

QString GetBrandName()
{
    // A value that matches neither brand gets the company name.
    switch (InstallationBrand) {
    case BrandGrelland: return QStringLiteral("GRELLAND");
    case BrandQuenley: return QStringLiteral("Quenley");
    default: return GetCompanyName();
    }
}

QString GetSupportPhone()
{
    return orv::IniFile(WorkstationSettingsFile()).readString(kInstallation, QStringLiteral("SupportPhone"), QString());
}

QString GetSupportHours()
{
    return QStringLiteral("9:00 AM - 5:30 PM EST");
}

QPixmap GetProductBitmap(const QString &name)
{
    return QPixmap(QStringLiteral(":/ProgInfo/") + name + QStringLiteral(".png"));
}

void InstallProductHooks()
{
    // The hooks are filled by position, so their order must match the structure's. The lambdas ask
    // for the edition at each call, not once at registration.
    SetProductHooks({&GetCompanyName, [] { return CurrentEdition() == Edition::Contractor; },
                     [] { return GetProductName(false); }, [] { return GetVersionString(); }});
}
