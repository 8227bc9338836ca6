#pragma once
// The edition a program was linked as, and the installation's brand.

enum class Edition { Adjuster, Contractor };

// The edition of this program. Each program defines it in its own small source file, so
// that the libraries are built once for both editions.
Edition CurrentEdition();

// Installation brands; any other value is the product's own brand.
enum InstallationBrands : int {
    BrandGrelland = 3,
    BrandQuenley = 4,
    BrandNemra = 5,
    BrandTarvell = 6,
};

// The installation's brand, fixed for the run: set at start-up from ReadInstallationBrand.
extern int InstallationBrand;
// The brand setting of this installation ([Installation] Brand of the workstation
// settings); 0, the product's own brand, when it is not set.
int ReadInstallationBrand();
