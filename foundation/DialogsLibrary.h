#pragma once
// The programs' side of the dialogs library KRT_Dlgs (dialogs/): each use loads the
// library, looks its export up by name, calls it and unloads the library again. The
// library is loaded only as the file KRT_Dlgs.so in the program's own folder, by its full
// path, never through the system's library search path, so that a library of that name
// placed anywhere else is never run. A missing library or export does nothing and shows
// nothing.

#include <QString>

inline constexpr const char *kDialogsLibraryFile = "KRT_Dlgs.so";

// The full path the dialogs library is loaded from: KRT_Dlgs.so in ProgramDir().
QString DialogsLibraryPath();

// The photo-comment editor ("Photo Comments...").
void EditPhotoComments();
// The forms-template editor for the logged-in user ("Template Forms Groups...").
void CreateFormsTemplate();
// The forms-template picker for the logged-in user: the chosen template's UID (0 for OK on
// an empty list), -1 when cancelled or when the library or its export is missing.
int SelectFormsTemplate();
