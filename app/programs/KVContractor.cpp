// The contractor edition.
#include "appcore/Edition.h"
#include "app/main/ProgramEntry.h"

Edition CurrentEdition()
{
    return Edition::Contractor;
}

int main(int argc, char **argv)
{
    return RunProgram(argc, argv);
}
