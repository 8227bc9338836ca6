#pragma once
// What a program registers when it starts, in the test program's edition: the screens
// of both editions and, in the contractor edition, its own file information screen, as
// KVContractor's main registers it.

#include "app/main/ProgramEntry.h"
#include "appcore/Edition.h"
#include "contractor/legalwiz.h"

inline void RegisterEditionScreens()
{
    if (CurrentEdition() == Edition::Contractor)
        RegisterAssetVerificationScreen();
    RegisterProgramScreens();
}
