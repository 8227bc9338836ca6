#pragma once
// Zip archives that hold a flat set of files: the GMT archives and, later, the claim and
// transfer packages. Writing goes to a file beside the archive that replaces it only once
// it was written and read back complete, so a failure never costs the old archive.
// Reading checks every entry before anything is written: an archive of more entries, a
// larger declared total or a higher ratio of unpacked to stored size than any archive of
// its kind that the program makes, or with an entry declaring more than its stored data
// can unpack to, is refused; an entry that unpacks to more than
// it declared is stopped there. An archive whose entries could
// land outside the target folder (absolute names, drive names, ".." parts with either
// separator), that holds links, devices or other non-regular files, or two entries that
// land on one file name without regard to case, is refused as a whole. Entries in
// sub-folders are extracted by their file name alone; folder entries are ignored.

#include "platform/core/Errors.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace orv::zip {

// An archive that cannot be written, read, or that is refused.
class EZipError : public orv::EFileError {
public:
    using EFileError::EFileError;
};

// An entry whose data did not match its stored CRC.
class EZipCrcError : public EZipError {
public:
    using EZipError::EZipError;
};

// One file of an archive.
struct Entry {
    int index = -1;     // libzip's index
    QString name;       // as stored
    QString fileName;   // the part after the last "/" or "\"
    qint64 size = 0;    // uncompressed
};

// Progress of a long step: percent 0..100 and the file being worked on.
using Progress = std::function<void(int percent, const QString &fileName)>;

// Archives that keep several folders of files (one per claim, say) may hold one file
// name in several folders: `FileNamesPerFolder` checks only that no two entries have one
// full name without regard to case and separator; the caller checks each group of
// entries that it extracts into one folder (see DuplicateFileName).
enum class EntryNames { UniqueFileNames, FileNamesPerFolder };

class ZipWriter {
public:
    // Nothing is written until Commit.
    explicit ZipWriter(const QString &archivePath, EntryNames names = EntryNames::UniqueFileNames);
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    // Adds a file under its name alone (`entryName`). The file is read at Commit.
    void AddFile(const QString &sourceFile, const QString &entryName);
    // The archive's comment (written as UTF-8; plain ASCII reads the same everywhere).
    void SetComment(const QString &comment) { m_comment = comment; }
    // Writes the archive beside its place, reads it back (every entry, its CRC), and
    // renames it over the archive. Throws EZipError and leaves the old archive (if any)
    // as it was when anything fails.
    void Commit(const Progress &progress = {});

private:
    QString m_path;
    EntryNames m_names;
    QList<std::pair<QString, QString>> m_files; // source, entry name
    QString m_comment;
};

// What the archives of one kind hold at most: their files in all, and how many times
// the whole unpacks to more than it is stored in (above a first few megabytes, which
// nearly empty tables pack into next to nothing).
struct ArchiveBounds {
    qint64 maxTotalSize;
    qint64 maxRatio;
};
// Claim archives and transfer packages: many claims with their photos, which hardly pack
// at all, and tables, which pack some ten to fifty times.
inline constexpr ArchiveBounds kClaimArchiveBounds{qint64(32) << 30, 200};
// GMT archives: one cost database's price tables.
inline constexpr ArchiveBounds kGmtArchiveBounds{qint64(4) << 30, 200};
// The part of an archive's files that is not held to the ratio.
inline constexpr qint64 kRatioFreeSize = qint64(16) << 20;

class ZipReader {
public:
    using Names = EntryNames;
    // Opens the archive and checks its directory and entry names against `bounds`
    // before anything is unpacked; throws EZipError naming the archive when it is damaged
    // or refused.
    explicit ZipReader(const QString &archivePath, Names names = Names::UniqueFileNames,
                       const ArchiveBounds &bounds = kClaimArchiveBounds);
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    const QString &Path() const { return m_path; }
    // The archive's files (folder entries left out), in stored order.
    const QList<Entry> &Entries() const { return m_entries; }

    // Writes the chosen files (all when `which` is empty) into `folder` under their file
    // names. Each file is created anew (an existing file or link of that name is an
    // error, never followed), and its data and CRC are checked. Files that need more than
    // the folder's free space are refused before anything is written. Throws EZipError at
    // the first failure and removes the files it wrote before it; callers still extract
    // into a folder of their own and move the files only when all are sound.
    void ExtractTo(const QString &folder, const std::function<bool(const Entry &)> &which = {},
                   const Progress &progress = {}) const;
    // Writes one entry as the new file `target` (never following a link). A failure
    // throws EZipError (EZipCrcError for a CRC mismatch) and removes the file, except that
    // with `keepOnBadCrc` a file whose data was complete but whose CRC did not match is
    // kept, and EZipCrcError is thrown all the same.
    void ExtractFile(const Entry &entry, const QString &target, bool keepOnBadCrc = false) const;
    // Reads every file and checks its CRC; throws EZipError at the first failure.
    void Test() const;

private:
    void read(const Entry &entry, const std::function<void(const char *, qint64)> &sink) const;
    [[noreturn]] void fail(const QString &reason) const;

    QString m_path;
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QList<Entry> m_entries;
};

// Why an entry name is refused; empty when it is safe. (For the tests and for callers
// that list archives.)
QString UnsafeEntryNameReason(const QString &name);
// The first file name that two of the entries share without regard to case; empty when
// there is none.
QString DuplicateFileName(const QList<Entry> &entries);

} // namespace orv::zip
