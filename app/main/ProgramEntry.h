#pragma once
// The program's start: the data root's aliases, the checks of this workstation, one
// running copy per user, then the main window and the message loop. Both editions start
// here; each program defines CurrentEdition() in its own source file.

// The name of the edition's single-instance guard and restore request.
const char *EditionInstanceName();

// Makes the application object and starts the program.
int RunProgram(int &argc, char **argv);
// The start after the application object exists: returns the program's exit code when
// the program ends (at once when this workstation cannot work with the data root, or
// when another copy is running).
int StartProgram();
// Registers with the lower libraries what they call of the subsystems above them (the
// claim view's coverage pass, the claim history's record of new estimates). The program
// does it once at start.
void RegisterProgramHooks();
// Registers every subsystem's screens, printouts and services with the registries that
// the main window and the claim view read (the program's hooks included).
void RegisterProgramScreens();
