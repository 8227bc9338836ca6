#pragma once
// The installation's own settings on this workstation (the brand, the support telephone;
// the stored-password scrambler's constants of earlier versions, which a data root
// without constants of its own takes over): an INI file in the user's configuration
// folder, never in the shared data root, readable and writable by its owner only.

#include "platform/core/IniFile.h"

#include <QString>

// The settings file: "Workstation.ini" in the application's configuration folder, unless
// another file was set.
QString WorkstationSettingsFile();
// Points the settings at another file (tests, tools); an empty name restores the default.
void SetWorkstationSettingsFile(const QString &path);

// The settings file, made empty when missing; it and every new version of it are
// readable by the owner only. Throws orv::EFileError when the file cannot be made.
orv::IniFile WorkstationSettings();
