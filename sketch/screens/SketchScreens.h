#pragma once
// Registers the sketch's screens with the program: the diagram document for the claim
// view and the blank diagram sheet of the claim commands.

void RegisterSketchScreens();
