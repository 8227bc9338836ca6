// The contractor edition.
#include "appcore/Edition.h"
#include "app/main/ProgramEntry.h"
#include "contractor/legalwiz.h"

Edition CurrentEdition()
{
    return Edition::Contractor;
}

int main(int argc, char **argv)
{
    // The file information screen of this edition alone.
    RegisterAssetVerificationScreen();
    return RunProgram(argc, argv);
}
