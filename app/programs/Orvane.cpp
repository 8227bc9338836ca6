// The adjuster edition.
#include "app/core/Edition.h"
#include "app/main/ProgramEntry.h"

Edition CurrentEdition()
{
    return Edition::Adjuster;
}

int main(int argc, char **argv)
{
    return RunProgram(argc, argv);
}
