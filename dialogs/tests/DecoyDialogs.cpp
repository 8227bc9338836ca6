// A stranger's library under the dialogs library's file name, for the tests that show it
// is never loaded from anywhere but the program's folder: its one export writes the file
// named by ORV_DECOY_MARKER.

#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void Edit_Photo_Comments()
{
    if (const char *marker = std::getenv("ORV_DECOY_MARKER"))
        if (std::FILE *f = std::fopen(marker, "w"))
            std::fclose(f);
}
