#pragma once
// What the shared routines need to know of the product: the maker's name, which ends the
// messages that send the user to the maker, and the edition, which picks the few files
// that differ by edition. Both belong to the program layer, which registers them when
// the application object is made; until then the company name is empty and the edition
// is the adjuster edition.

#include <QString>

struct ProductHooks {
    QString (*companyName)() = nullptr;
    bool (*contractorEdition)() = nullptr;
    QString (*productName)() = nullptr; // without the version
    QString (*versionText)() = nullptr; // "2.6-SP3 f"
};

void SetProductHooks(const ProductHooks &hooks);

// The company name of the product information; empty before registration.
QString ProductCompanyName();
// The edition's product name without the version; empty before registration.
QString ProductName();
// The program's version text; empty before registration.
QString ProductVersionText();
// True when the program was linked as the contractor edition.
bool IsContractorEdition();
