// The adjuster edition.
#include "appcore/Edition.h"
#include "app/main/ProgramEntry.h"

// Each program defines this once, so two editions cannot be linked together.
Edition CurrentEdition()
{
    return Edition::Adjuster;
}

int main(int argc, char **argv)
{
    return RunProgram(argc, argv);
}
