#pragma once
// The handheld material of a demonstration data root, so that a new user can try the
// handheld's installation on a folder device: under "PDA/Binaries" models of OrvaneCE.ini
// and Control.ini and short text files in place of the handheld program's files (the
// handheld program itself is not part of this system), under "PDA/EmptyUser" the twelve
// user tables empty with their indexes, and under "PDA/PDASystem" the price tables made
// from the data root's cost databases as the price database export makes them; and the
// logo of the handheld panel, "Graphics/PDALogo.bmp".

#include <QString>

// The handheld program's files that an installation copies to the device.
inline constexpr const char *kHandheldProgramFiles[] = {"c4dll.dll", "OrvaneCEUtils.dll", "Orvane.exe"};

// Makes the material in `dataRoot`. The demonstration data holds none of the standard
// databases whose units and location factors the export takes, so these come from the
// first building database. Throws orv::Exception when a file cannot be written.
void MakeHandheldStandIns(const QString &dataRoot);
