#pragma once
// Files and folders whose permissions do not depend on the umask of whoever started the
// program, written without following a link that someone else may have planted.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace orv {

// Files of the user alone (work files, viewed copies, listings).
inline constexpr QFile::Permissions kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
// Files shared by the installation's users (the owner and the owner's group), as the
// table locks and the users table are.
inline constexpr QFile::Permissions kInstallationFile =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;

// Replaces `path` with `data` by way of a new file beside it that is renamed into place
// (synced first),
// so that a link at `path` is replaced, never followed, and a reader never sees half a
// file; the file gets exactly `permissions`. Throws EFileError (a short write too).
void WriteFileReplacing(const QString &path, const QByteArray &data, QFile::Permissions permissions);

// Makes the folder `path` (its parent must exist) open to its owner alone, whatever the
// umask; an existing one must be a folder of this user's, not a link. Throws EFileError.
void MakePrivateFolder(const QString &path);

// Makes the folder `path` (its parent must exist) that the installation's users share
// (owner and group), with the sticky bit so that none of them can remove or replace a
// file of another's in it. An existing one must be a real folder, not a link; one of this
// user's gets the bits it lacks, and one of another user's must have the sticky bit
// already. Throws EFileError.
void MakeSharedFolder(const QString &path);

// The user's own configuration folder of both editions: `$XDG_CONFIG_HOME/orvane`
// (`~/.config/orvane` where XDG_CONFIG_HOME is unset or not an absolute path), made
// when missing and kept open to its owner alone (MakePrivateFolder). Throws EFileError.
QString UserConfigFolder();

// The system's configuration folders of both editions, the most important first:
// `orvane` in every absolute folder of XDG_CONFIG_DIRS (`/etc/xdg` where it names none),
// where an administrator keeps the settings of every user of the workstation.
QStringList SystemConfigFolders();

// The settings file `name` that the programs read: the first that holds it of the user's
// configuration folder, the system's folders and `programDir` (the folder beside the
// program, where older layouts keep it), found without regard to case; empty when none
// holds it. A user's folder that cannot be made or fails its check is passed over.
QString FindConfigFile(const QString &name, const QString &programDir);

// Takes from the file `path` every permission not in `allowed` (a link is left alone);
// false when it could not. A missing file is no failure.
bool RestrictPermissions(const QString &path, QFile::Permissions allowed);

// Removes the file `path` when the program ends normally (copies handed to a viewer).
void RemoveWhenProgramEnds(const QString &path);

} // namespace orv
