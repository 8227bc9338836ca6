#pragma once
// Replacing several files of one folder (tables among them) as one unit. The new files
// are first written beside their places under names of their own ("staged"); a journal
// naming every staged file and its place is then made durable in the folder before the
// first of them is moved, and removed once all are in place. A program killed in the
// middle leaves the journal, and the next one to use the folder finishes the moves
// (finishFileReplacement): the folder never mixes the old files with the new ones
// without the journal that completes it. Staged files without a journal (a kill before
// the journal was made) are removed; the old files are still whole then.

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace orv::db {

// The name a new file is staged under beside `finalName` (a name of its own, unique to
// `tag`, that finishFileReplacement knows).
QString stagedFileName(const QString &finalName, const QString &tag);

// Moves every staged file (`staged`, `final` file names inside `folder`) into its place
// as one unit; a table in the way is deleted through the engine first (it fails while a
// workstation has it open), except a table of `held` (final names, without regard to
// case), whose exclusive open lock the caller holds: it is replaced in one rename. Throws
// what the engine or the file system throws; the journal then stays and the next
// finishFileReplacement completes the moves.
void replaceFilesAsOneUnit(const QString &folder, const QList<std::pair<QString, QString>> &staged,
                           const QStringList &held = {});

// Puts the files `names` of the folder `from` in place of the files of those names in
// `folder` (an existing one found without regard to case) as one unit: each is first moved
// beside its place under a staged name (copied when `from` lies on another file system),
// then replaceFilesAsOneUnit (with `held`). Throws EFileError, nothing of `folder`
// replaced, when a file cannot be staged; else what replaceFilesAsOneUnit throws.
void replaceFilesFrom(const QString &folder, const QString &from, const QStringList &names,
                      const QStringList &held = {});

// Completes a replacement that a killed or failed program left in `folder`, and removes
// staged files that no journal names. True when there was a journal to complete. Throws
// when a move still fails (the journal stays).
bool finishFileReplacement(const QString &folder);

// Copies the file `from` to `to` (replaced) with its permissions, without making the
// copy durable: for a copy that a replacement above syncs before it counts. Throws
// EFileError when it cannot.
void copyFileUnsynced(const QString &from, const QString &to);
// Makes the contents of the file `path` durable (a link is not followed).
void syncFile(const QString &path);
// Makes the entries of `folder` (a file made, renamed or removed in it) durable.
void syncFolder(const QString &folder);

} // namespace orv::db
