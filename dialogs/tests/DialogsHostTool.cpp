// A program that calls the dialogs library as the programs do, for the tests that start it
// with another library search path: DialogsHostTool <program folder> runs "Photo
// Comments..." with the library of that folder.

#include "foundation/DataRoot.h"
#include "foundation/DialogsLibrary.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    SetProgramDir(QString::fromLocal8Bit(argv[1]));
    EditPhotoComments();
    return 0;
}
