/*
 * Path helpers and the last step of replacing a file whole. placeFile puts the finished data on
 * the disk before the name changes hands, so that a crash does not leave the target's name on a
 * file whose contents were never written.
 */
#include "platform/dbase/Files.h"

#include "platform/db/Session.h"
#include "platform/dbase/DbfTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace orv::dbase::detail {

namespace {

bool syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString existingOrNew(const QString &path)
{
    const QFileInfo fi(path);
    const QString found = orv::db::findEntryNoCase(fi.path(), fi.fileName());
    return found.isEmpty() ? path : found;
}

QString pathBeside(const QString &path)
{
    const QFileInfo fi(path);
    // "a.dbf" gives ".a.dbf.", 32 hex digits and ".part", in the same folder, so the later rename
    // stays within one file system.
    return fi.dir().filePath(QStringLiteral(".%1.%2.part").arg(fi.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
}

void placeFile(const QString &made, const QString &target)
{
    if (!syncPath(made, O_RDONLY))
        throw EDbaseError(QStringLiteral("The file %1 could not be written").arg(native(target)));
    if (std::rename(QFile::encodeName(made).constData(), QFile::encodeName(target).constData()) != 0)
        throw EDbaseError(QStringLiteral("The file %1 could not be replaced").arg(native(target)));
    // The new name is an entry of the folder, which syncing the file alone does not cover.
    syncPath(QFileInfo(target).path(), O_RDONLY | O_DIRECTORY);
}

} // namespace orv::dbase::detail
