#pragma once
// The GMT maintenance routines: a new GMT as a copy of another, deleting a user GMT (kept
// as an archive in the data root's "GGMT" folder), restoring a deleted one, the archive
// commands, and installing the GMT archives delivered in the data root's "Updates" folder.

#include <QString>

class QWidget;

// Claims "GMT.<n>" (the smallest n with no such folder) in the selected database's folder
// by making it, and returns its name.
QString GetNewGMTFolderName();
// Copies the registry's current GMT into `name` inside the current database's folder (the
// tables as consistent snapshots), keeping the source's identity as ID_ORIG.DB when the
// source has none. A failure shows its message, removes the partly filled folder (or
// queues it) and gives false.
bool CopyGMT(const QString &name);
// Lets the user pick a GMT, archives it into "GGMT" and deletes it. The GMT is deleted
// only after its archive was written and read back complete.
void DeleteCurrentGMT();
// Lets the user pick an archived GMT whose database is installed and restores it; the
// archive is deleted only after a complete restore.
void RestoreGMT();
// "New GMT": asks for a name and a database, copies the chosen GMT and names the copy.
void AddModificationTable();
// "Archive GMT" (true) and "Unarchive GMT" (false): the archive dialog, shown modally.
void ShowGMTArchiveDialog(QWidget *owner, bool archive);
// Installs each GMT archive of the data root's "Updates" folder and shows its release
// notes (the ".txt" of the same name). An archive is claimed by renaming it first, so that
// two workstations starting at once install it once; one that cannot be installed stays
// (under its own name) and is named once per run.
void ImportUpdateGMTs();
