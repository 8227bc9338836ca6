#pragma once
// What travels to and from the company data warehouse as files: the claim transfer file
// ("warehous.zkz": version 102, a CRC register, the 1116-byte claim header and the zip
// package of the claim), the packing and unpacking filters, the shared-file archives of
// the office's practice tables, and the unpacking of a downloaded claim. Nothing here
// talks to the network; the toolbox moves the files.

#include "platform/zip/ZipArchive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db

// Feeds `length` bytes into the CRC register `crc` (zlib's table, reflected polynomial
// 0xEDB88320), without the final inversion: a register started at 0xFFFFFFFF ends as the
// complement of the standard CRC-32 of the bytes.
void UpdateCrc32(const void *buffer, qint64 length, quint32 &crc);

inline constexpr qint32 kClaimTransferVersion = 102;
inline constexpr int kClaimTransferHeaderSize = 1116;

// The ids that the toolbox writes into the header as it passes them.
struct TClaimTransferIds {
    int CompanyUID = 0;
    int RegionUID = 0;
    int OfficeUID = 0;
    int DepartmentUID = 0;
    int EmployeeUID = 0;
    int SrvClaimID = 0;
};

// The claim header from a row of the claims list (`ClaimTransferHeader`): texts in the
// single-byte code page cut to their field less one byte and zero-terminated, dates as
// day numbers from 30 December 1899, the reserved fields zero.
QByteArray ClaimTransferHeader(orv::db::DataSet *claimRow, const TClaimTransferIds &ids);

// Whether the warehouse's packages carry the claim's image, scanned-document and
// attachment tables (the account's full-data setting); set by every build.
extern bool IncludeImages;
// Set while unpacking: an entry of the photo table was met; an entry failed.
extern bool ArchiveHasImages;
extern bool UnzipItemFailed;

// The packing filter: whether a file of a claim folder goes into a package.
class TNewZip {
public:
    static bool Accepts(const QString &fileName);
};

// The unpacking filter: whether an entry is extracted or tested; notes photo tables in
// ArchiveHasImages whether taken or not.
class TNewUnZip {
public:
    static bool Accepts(const orv::zip::Entry &entry);
};

// Packs the claim `claimId` of the data root's claims list into the transfer file
// `transferFile`: the audit files rebuilt first when its folder holds "Estimate.db", the
// package made and tested in the engine's private folder, the transfer file written only
// when everything succeeded (an older one stays as it was otherwise). Errors go into
// `messages` as lines when it is given, else into message boxes. 0 on success, 1 on
// failure.
int BuildClaimTransferFile(int claimId, const TClaimTransferIds &ids, bool includeImages,
                           const QString &transferFile, QStringList *messages = nullptr);

// The package's and the transfer file's names.
inline const QString kClaimPackageName = QStringLiteral("WHouse.kvz");
inline const QString kClaimTransferFileName = QStringLiteral("warehous.zkz");

// ---- shared-file archives ----

// One kind of the office's practice tables that travel through the warehouse.
struct TAuxFileKind {
    int kind;               // 1 to 8, the tag of its Get and Put buttons
    QString code;           // "PHB", ...
    QString displayName;    // "Phone Book", ...
    QString uploadName;     // "PHB.AUX"
    QString downloadName;   // "PHB.PHB"
    QStringList masks;      // the files of the kind in the claims root
    QString comment;        // the archive's comment
};
// The eight kinds, in kind order.
const QList<TAuxFileKind> &AuxFileNames();
// The kind `kind` (1 to 8); null otherwise.
const TAuxFileKind *FindAuxFileKind(int kind);

// Packs the kind's files of the claims root into `archive`: 0 written, 1 failed (the error
// was shown), 2 the old archive could not be deleted or the kind's main table is in use
// (a warning was shown).
int BuildAuxArchive(int kind, const QString &archive);
// Takes the kind's tables from `archive` into the claims root, all of them or none: 0
// done, 1 not a valid archive of the kind (nothing written), 2 a table of the kind in use.
int ExtractAuxArchive(int kind, const QString &archive);

// ---- downloaded claims ----

// How a downloaded claim relates to the local one (the toolbox's version comparison).
enum TExtractMode {
    emSameVersion = 0, // kept beside the local claim, as another claim
    emLocalNewer = 1,  // replaces the local claim
    emServerNewer = 3, // replaces the local claim
    emNoLocalClaim = 4 // a new claim of the Inbox
};
// Unpacks the claim archive `archive` (catalogue "Arcs", one claim) into a new claim
// folder and a new row of `folderTable` (the data root's claims list): in the Inbox for
// mode 4, else in the drawer of the local claim `localClaimId`. Modes 1 and 3 then replace
// the local claim, keeping its photo table when the archive carries none; a local claim in
// use elsewhere is kept and the download stays an additional claim. With
// `resetServerIds` the copy is a claim never uploaded. A claim that cannot be unpacked
// leaves no row and no folder behind; the archive is deleted only after success.
void ExtractClaimArchive(orv::db::Table *folderTable, const QString &archive, int mode, bool resetServerIds,
                         int localClaimId);
