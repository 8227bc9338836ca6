#pragma once
// Writing a GMT folder into an archive and bringing an archive back into a GMT folder,
// without screens; the archive dialog and the GMT routines drive these.
//
// Tables go into an archive as consistent snapshots, never as the bytes of a file that
// another program is writing: each table is held with the engine's exclusive open lock
// while the archive is written (a table with a crash's journal beside it goes in as the
// engine's copy). Rollback journals are never archived nor extracted. An archive is unpacked into a scratch folder inside this program's
// private folder, every file and table is checked there, and only then are the files
// moved into the GMT folder: a damaged archive leaves the GMT as it was.

#include "platform/core/Errors.h"
#include "platform/zip/ZipArchive.h"

#include <QString>
#include <QStringList>

// A table of the GMT that some program has open; the message is the one to show.
class EGMTInUse : public orv::Exception {
public:
    using Exception::Exception;
};

// The identity that an archive's id table gives.
struct TGMTArchiveId {
    QString Parent; // the cost database's name
    QString Name;   // the GMT's name
};

// A new, empty folder of this program's own inside its private folder, removed with its
// files when the object goes.
class TScratchFolder {
public:
    TScratchFolder();
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder &) = delete;
    TScratchFolder &operator=(const TScratchFolder &) = delete;
    const QString &Path() const { return m_path; }

private:
    QString m_path;
};

// True for the files that are never archived nor extracted (rollback journals and the
// engine's other companion files).
bool IsTableCompanionFile(const QString &fileName);

// Writes every file of the GMT folder into the archive (names alone). Throws EGMTInUse
// when a table is open anywhere, orv::zip::EZipError (naming the archive) when the
// archive cannot be written complete; an existing archive is then left as it was.
void ArchiveGMTFolder(const QString &gmtDir, const QString &archive, const orv::zip::Progress &progress = {});

// Reads the archive's id table (a Paradox one too). Throws orv::zip::EZipError naming the archive when the
// archive is damaged, refused, or its id table cannot be read.
TGMTArchiveId InspectGMTArchive(const QString &archive);

// Unpacks the archive into `targetDir` (which must exist), replacing files of the same
// names, once every entry proved sound. Paradox tables in the archive (with their ".MB"
// and ".PX" files) are converted into tables of this system first, all of them or the
// archive is refused. Throws EGMTInUse when a table it would replace is open anywhere,
// orv::zip::EZipError naming the archive when it is damaged or refused; the target is
// unchanged then. Answers one line per converted table, with its row count.
QStringList UnarchiveGMTInto(const QString &archive, const QString &targetDir, const orv::zip::Progress &progress = {});
