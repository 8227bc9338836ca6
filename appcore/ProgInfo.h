#pragma once
// The product's identity: name, version, company, brand and support texts. Every screen,
// report header, history entry and message that names the product takes it from here.

#include <QPixmap>
#include <QString>

// The version of this build in its four parts; an empty part is left out of the text and
// counts as 0.
struct VersionParts {
    QString major, minor, servicePack, build;
};
const VersionParts &ProductVersion();
// major, "." + minor, "-SP" + service pack, " " + build, each only when not empty.
QString VersionText(const VersionParts &parts);

QString GetVersionString(); // "2.6-SP3 f"
int GetMajorVersion();
int GetMinorVersion();
int GetServicePack();
// The edition's product name, with " " and the version when asked.
QString GetProductName(bool withVersion);
QString GetCompanyName();
// The brand printed on reports: by InstallationBrand.
QString GetBrandName();
// The support telephone: an installation setting ([Installation] SupportPhone of the
// workstation settings); empty when not set.
QString GetSupportPhone();
QString GetSupportHours();

// One of the product's pictures ("About_BMP", "Logo_BMP"); a null picture when there is
// no such picture.
QPixmap GetProductBitmap(const QString &name);

// Registers the company name and the edition for the shared routines below the program
// layer. The application object does it when it is made.
void InstallProductHooks();
