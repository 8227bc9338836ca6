#pragma once
// Files made whole beside their target and renamed into place (not for use outside this
// layer).

#include <QString>

namespace orv::dbase::detail {

// A path as messages show it.
QString native(const QString &path);

// The file `path` names: an existing one found without regard to case, else the name as
// given.
QString existingOrNew(const QString &path);
// A name for a file in the making beside `path`, which nothing else uses.
QString pathBeside(const QString &path);
// Writes the file's data to the disk, renames it to `target` (replacing the file there)
// and writes the folder's entry. Throws EDbaseError naming `target` when it fails; `made`
// is then left for the caller to remove.
void placeFile(const QString &made, const QString &target);

} // namespace orv::dbase::detail
