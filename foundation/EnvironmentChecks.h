#pragma once
// The checks that start-up runs before the main window exists: enough free space where
// the data root is, and every folder the program writes to really writable. Also the
// engine's private directory and the spare copy of the user files in the drawer folder.

#include <QString>

#include <functional>

// Warns about low free space, then tests that files can be written in the data root, its
// network folder and GGMT, and folders made in KVWUSER, TRASH and INBOX. False (after one
// message that lists every failing folder) when any test failed.
bool CheckEnvironment();

// folder + "/" + <random 0..65534> + ".tmp" naming no existing file (folder); empty when
// every name is taken. Creates nothing.
QString UniqueTempFileName(const QString &folder);
QString UniqueTempFolderName(const QString &folder);

// Closes the data root's shared settings files (UserP.ini and the other INI files, the
// users' invoice notes) to everyone outside the installation's group.
void ProtectSharedSettings(const QString &root);

// Makes "kvw" in the user's temporary folder (GetTempDir; falling back to that folder
// itself) the engine's private directory; a refusal, of the folder or by the engine, is
// shown and start-up goes on.
void SetPrivateDirectory();

// Removes the scratch folders (unpacked archives) that a killed copy of the program left
// in `folder` (one of the user's temporary folders). Only for the program's first copy:
// the folders of a running copy would go too.
void SweepScratchFolders(const QString &folder);

// The folder for short-lived work files: the engine's private directory, or the user's
// temporary folder while none is set. Throws what GetTempDir throws.
QString PrivateOrTempDir();

// Copies userp.ini and the users table (control.*) of the data root into its KVWUSER
// folder, overwriting. A failed copy of userp.ini throws orv::EFileError.
void CopyUserFilesToUserFolder();

// The free and total bytes of the file system holding a path, and its mount point; -1
// bytes when they cannot be found.
struct DiskSpace {
    qint64 freeBytes = -1;
    qint64 totalBytes = -1;
    QString mountPoint;
};
// Replaces how the free space is measured (tests); an empty function restores the
// operating system's answer.
void SetDiskSpaceQuery(std::function<DiskSpace(const QString &path)> query);
