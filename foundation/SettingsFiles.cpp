/*
 * Turns a bare file name into a path, also when the search finds nothing.
 */
#include "foundation/SettingsFiles.h"

#include "foundation/DataRoot.h"
#include "platform/core/PrivateFiles.h"

#include <QDir>

QString SettingsFilePath(const QString &name)
{
    const QString found = orv::FindConfigFile(name, ProgramDir());
    return found.isEmpty() ? QDir(ProgramDir()).filePath(name) : found;
}
