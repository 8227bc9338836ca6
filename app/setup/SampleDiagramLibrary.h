#pragma once
// The sample diagram library of a demonstration data root: a system category of standard
// room outlines and a category of the first user's own, so that the library and a
// diagram's "Load" have something to show.
#include <QString>

// Fills DiagLibCat.db and DiagLib.db of the data root when the library holds no category;
// `userName` is the user whose own category is made. Engine failures reach the caller.
void WriteSampleDiagramLibrary(const QString &dataRoot, const QString &userName);
