#pragma once
// Where the program's settings files (DBAlias.ini, QYPath.ini, ZezEzuv.ini) are read: the
// user's configuration folder, then the system's, then the program's own folder, where
// older layouts keep them.

#include <QString>

// The settings file `name` that the program reads: the first that holds it of the user's
// configuration folder, the system's ones and ProgramDir() (orv::FindConfigFile); where
// none holds it, its path beside the program, which does not exist, so that the reader
// says that it cannot read the file.
QString SettingsFilePath(const QString &name);
