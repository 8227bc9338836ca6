#pragma once
// Claim archives (".KVZ"): zip files holding each archived claim's folder under its path
// below the data root ("<ClaimDir>/<ClaimSubDir>/<file>") and, at the root, the catalogue
// "arcs1.db", a claims-list table with one row per archived claim. The archive dialog
// drives these routines; they show nothing.
//
// Tables go in as consistent snapshots (the engine's copy of each table), taken while the
// caller holds the claim's lock; rollback journals, lock files and the claim's error log
// never go in nor come out. Entries are written with "/" and read with "/" or "\".
// Restoring extracts one claim's files into a new folder and checks them before the claim
// is made known; a claim that cannot be restored leaves nothing behind.

#include "platform/zip/ZipArchive.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db

// True for the files of a claim folder that are never archived nor extracted: the lock
// file, the error log, ".LCK" and ".NET" files and the table engine's companion files.
bool IsExcludedClaimFile(const QString &fileName);

// The archive's path of a claim folder: ClaimDir and ClaimSubDir joined with "/", every
// "\" made "/", without "." parts and surrounding separators.
QString ClaimArchivePrefix(const QString &claimDir, const QString &claimSubDir);

// Writes one archive. The catalogue is made at once (from the template's Claims layout),
// the claims are gathered one by one, and Commit writes the archive beside its place and
// renames it over an old one only when complete.
class TClaimArchiveWriter {
public:
    // How an archive is made: the mail and archive dialogs take the defaults; the
    // warehouse's packages name their catalogue "Arcs", write it as a Paradox table for
    // the warehouse's own programs, leave out more files and carry a comment.
    struct Options {
        QString catalogue = QStringLiteral("arcs1");
        bool paradoxCatalogue = false;
        // Further files of a claim folder to leave out (by file name); none when empty.
        std::function<bool(const QString &fileName)> leaveOut;
        QString comment;
    };
    // Throws orv::Exception when the catalogue cannot be made.
    explicit TClaimArchiveWriter(const QString &archive);
    TClaimArchiveWriter(const QString &archive, Options options);
    ~TClaimArchiveWriter();
    TClaimArchiveWriter(const TClaimArchiveWriter &) = delete;
    TClaimArchiveWriter &operator=(const TClaimArchiveWriter &) = delete;

    // Adds the claim of `claimRow` (a row of the data root's claims list): its row to the
    // catalogue and a snapshot of every file of its folder and sub-folders. The caller
    // holds the claim's lock. Throws orv::Exception when a file cannot be read.
    void AddClaim(orv::db::DataSet *claimRow);
    int ClaimCount() const { return m_claims; }
    // Writes the archive; throws orv::zip::EZipError naming it when it cannot be written
    // complete (an old archive of the name is then as it was).
    void Commit(const orv::zip::Progress &progress = {});

private:
    struct Data;
    std::unique_ptr<Data> d;
    int m_claims = 0;
};

// A claim archive opened for restoring.
class TClaimArchiveReader {
public:
    // Opens the archive and checks its entries. Throws orv::zip::EZipError naming the
    // archive when it is no zip, damaged, or holds entries that are refused.
    explicit TClaimArchiveReader(const QString &archive);
    ~TClaimArchiveReader();

    const QString &Path() const { return m_zip.Path(); }

    // Extracts the catalogue ("arcs.db" looked for first, then "arcs1.db", with their
    // companion files) into `folder` and answers its file name; empty when the archive
    // has none. A Paradox catalogue (an older archive) is converted into a table of this
    // system there. Throws orv::zip::EZipError when the catalogue cannot be extracted or
    // converted, is no table, or one of its claims holds two files of one name.
    QString ExtractCatalogue(const QString &folder);
    // The conversion of a Paradox catalogue, one line with its row count; empty when the
    // catalogue was a table of this system.
    const QStringList &CatalogueConverted() const { return m_converted; }

    // The files of one claim that are restored: every entry below the claim's path but
    // the excluded and empty ones.
    QList<orv::zip::Entry> ClaimEntries(const QString &claimDir, const QString &claimSubDir) const;

    struct Result {
        bool ok = false;
        QString failure;       // why the claim cannot be restored (ok false)
        QStringList damaged;   // photo or scanned-document tables whose CRC failed
        QStringList replaced;  // of those, the ones replaced by an empty table
        QStringList converted; // Paradox tables converted, one line each with its row count
    };
    // Extracts the claim's files into `folder` (new and empty) by file name, converts its
    // Paradox tables (a claim of an older installation; one that fails fails the claim)
    // and checks them. A failed entry fails the claim, except the photo and scanned-document tables:
    // with a bad CRC they are kept and named in `damaged`, and one that the engine cannot
    // verify is replaced by an empty table of its layout from `emptyTemplate`.
    Result ExtractClaim(const QString &claimDir, const QString &claimSubDir, const QString &folder,
                        const QString &emptyTemplate, const orv::zip::Progress &progress = {}) const;

private:
    orv::zip::ZipReader m_zip;
    QStringList m_converted;
};

// Points the first row of the claim folder's own Claims.db (when it has one) at the
// claim's new id, drawer and place.
void RenumberClaimFolderRow(const QString &folder, int claimId, int boxId, const QString &claimDir,
                            const QString &claimSubDir);

// Writes the archive listing "Archive.Log" into `folder` from the catalogue's rows and
// answers its path; throws orv::EFileError when it cannot be written.
QString WriteArchiveListing(const QString &folder, const QString &archiveName, orv::db::DataSet *catalogue);
