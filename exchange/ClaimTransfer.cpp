/*
 * Packs one claim into a transfer file for the warehouse, packs and unpacks the shared root tables
 * by kind, and installs a downloaded claim archive as a local claim. Outgoing claims pass through
 * an archive in the private folder, which is tested before it is joined to a fixed binary header.
 * Incoming data is unpacked beside the existing data and replaces it once complete, with undo
 * steps for failures on the way. The three global flags carry image choices and extraction results
 * between these functions and the two Accepts filters, so the functions are not independent of one
 * another.
 */
#include "exchange/ClaimTransfer.h"

#include "audit/DataMine.h"
#include "claims/ClaimArchive.h"
#include "foundation/ClaimFiles.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/EnvironmentChecks.h"
#include "foundation/Kvwdata.h"
#include "foundation/ParadoxTables.h"
#include "foundation/Counters.h"
#include "foundation/SystemUpdate.h"
#include "foundation/DataSetRoutines.h"
#include "platform/core/DateNumbers.h"
#include "platform/core/MessageService.h"
#include "platform/core/Windows1252.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// Read by TNewZip::Accepts, so a builder must set it before its archive is filled.
bool IncludeImages = true;
// Cleared when ExtractClaimArchive starts and set by TNewUnZip::Accepts as it sees the entries.
bool ArchiveHasImages = false;
bool UnzipItemFailed = false;

void UpdateCrc32(const void *buffer, qint64 length, quint32 &crc)
{
    // zlib inverts the register on the way in and out; the register kept here is the
    // one in between.
    const auto *bytes = static_cast<const Bytef *>(buffer);
    // A starting register of 0xFFFFFFFF becomes 0, the value zlib starts from. Data can be passed
    // in pieces by handing the same `crc` to each call; the final register is the complement of
    // zlib's usual CRC-32.
    uLong reg = ~crc & 0xFFFFFFFFu;
    while (length > 0) {
        // zlib takes a 32-bit length, so longer buffers go through in steps of at most 1 GiB.
        const auto chunk = static_cast<uInt>(std::min<qint64>(length, 1 << 30));
        reg = crc32(reg, bytes, chunk);
        bytes += chunk;
        length -= chunk;
    }
    crc = ~static_cast<quint32>(reg);
}

namespace {

// Fills a zeroed buffer of fixed size at byte offsets given by the caller. A field that is missing
// or null leaves its zeros in place, so the layout never shifts. Offsets are not checked here:
// each one plus its width must stay within kClaimTransferHeaderSize.
class HeaderWriter {
public:
    // `row` is borrowed and must already stand on the claim to be described.
    explicit HeaderWriter(orv::db::DataSet *row) : m_row(row), m_bytes(kClaimTransferHeaderSize, '\0') {}

    // Least significant byte first, whatever the machine's own order: 0x01020304 is stored as 04
    // 03 02 01. The shifts work on the unsigned value, so -1 becomes four FF bytes.
    void i32(int offset, qint32 value)
    {
        const quint32 v = static_cast<quint32>(value);
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = char((v >> (8 * i)) & 0xFF);
    }
    // Copies the bit pattern of the double into an integer, so its bytes can be written in the
    // same fixed order.
    void f64(int offset, double value)
    {
        quint64 v = 0;
        std::memcpy(&v, &value, sizeof v);
        for (int i = 0; i < 8; ++i)
            m_bytes[offset + i] = char((v >> (8 * i)) & 0xFF);
    }
    orv::db::Field *field(const char *name) const { return m_row->findField(QLatin1String(name)); }
    // `size` includes a closing zero byte: a slot of 41 holds at most 40 bytes of text. The zero
    // comes from the buffer's initial fill, and longer text is cut.
    void text(int offset, int size, const char *name)
    {
        orv::db::Field *f = field(name);
        if (!f || f->isNull())
            return;
        // Converted before it is cut, because the slot is measured in Windows-1252 bytes and not
        // in UTF-16 units.
        const QByteArray bytes = orv::toWindows1252(f->asString()).left(size - 1);
        std::memcpy(m_bytes.data() + offset, bytes.constData(), size_t(bytes.size()));
    }
    void date(int offset, const char *name)
    {
        orv::db::Field *f = field(name);
        if (!f || f->isNull())
            return;
        const QDateTime at = f->asDateTime();
        if (!at.isValid())
            return;
        // The day number carries the time as its fraction: 18:00 is 64,800,000 ms of 86,400,000
        // and adds 0.75.
        f64(offset, orv::DateToNumber(at.date()) + at.time().msecsSinceStartOfDay() / 86400000.0);
    }
    void amount(int offset, const char *name)
    {
        if (orv::db::Field *f = field(name); f && !f->isNull())
            f64(offset, f->asFloat());
    }
    void integer(int offset, const char *name)
    {
        if (orv::db::Field *f = field(name); f && !f->isNull())
            i32(offset, f->asInteger());
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    orv::db::DataSet *m_row;
    QByteArray m_bytes;
};

QString privateFile(const QString &name)
{
    return QDir(PrivateOrTempDir()).filePath(name);
}

// Reports one failure: a line (or two) of the list, or one error box.
void report(QStringList *messages, const QStringList &lines, const QString &boxText)
{
    // A caller that passes a list gets no box and must show the lines itself.
    if (messages)
        *messages << lines;
    else
        orv::ShowErrorMessage(boxText);
}

// The cost-database folders of the building, A.P.S. and contents estimates (an empty
// name for a type the claim has no current estimate of).
QStringList costDatabaseFolders(const QString &claimFolder)
{
    // The result has three entries in the fixed order 2, 8, 9, so a caller can tell the types
    // apart by position even when one is empty.
    QStringList folders;
    orv::db::Table estimates(claimFolder, QStringLiteral("Estimate.db"));
    estimates.setReadOnly(true);
    estimates.open();
    for (const int type : {2, 8, 9}) {
        QString folder;
        for (estimates.first(); !estimates.eof(); estimates.next()) {
            // The first row of the type with a positive UniqueTransaction decides; the break below
            // ends the search even if no folder was found for it.
            if (estimates.fieldByName(QStringLiteral("EstimateType"))->asInteger() != type
                || estimates.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger() <= 0)
                continue;
            // Select moves the shared registry's own selection, and this function does not put the
            // former one back.
            if (DBRegistry) {
                // A database found without its GMT stays selected and gives its folder.
                DBRegistry->Select(estimates.fieldByName(QStringLiteral("DatabaseName"))->asString(),
                                   estimates.fieldByName(QStringLiteral("GMTName"))->asString());
                folder = DBRegistry->GetDatabaseDir();
            }
            break;
        }
        folders << folder;
    }
    estimates.close();
    return folders;
}

// Writes the transfer file beside its place and renames it over the old one only when
// complete, so that a failure leaves an older transfer file as it was.
void writeTransferFile(const QString &path, const QByteArray &header, const QString &package)
{
    QFile in(package);
    if (!in.open(QIODevice::ReadOnly))
        throw orv::EFileError(QStringLiteral("Cannot open %1: %2").arg(package, in.errorString()));
    const QFileInfo target(path);
    // Placed in the target's own folder, because a rename cannot cross file systems. The random
    // part keeps two writers from sharing one temporary file.
    const QString temp = target.absoluteDir().filePath(
        QStringLiteral(".%1.%2.new").arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
    QFile out(temp);
    // Leaves by throwing, so the code after a call to it does not run. The partial file is closed
    // and removed first.
    auto fail = [&](const QString &why) {
        out.close();
        QFile::remove(temp);
        throw orv::EFileError(QStringLiteral("Cannot write %1: %2").arg(path, why));
    };
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fail(out.errorString());
    // The checksum covers the header and then the package, but not the eight bytes in front of
    // them.
    quint32 crc = 0xFFFFFFFFu;
    UpdateCrc32(header.constData(), header.size(), crc);
    // Bytes 0 to 3 hold the version and 4 to 7 the checksum, both least significant byte first.
    // The checksum goes out as zeros here because it is not known until the package has been
    // copied.
    QByteArray lead(8, '\0');
    const quint32 version = kClaimTransferVersion;
    for (int i = 0; i < 4; ++i)
        lead[i] = char((version >> (8 * i)) & 0xFF);
    if (out.write(lead) != lead.size() || out.write(header) != header.size())
        fail(out.errorString());
    QByteArray chunk;
    while (!in.atEnd()) {
        // Copies in pieces of 1 MiB, so a package with many images need not fit into memory.
        chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            fail(in.errorString());
        UpdateCrc32(chunk.constData(), chunk.size(), crc);
        if (out.write(chunk) != chunk.size())
            fail(out.errorString());
    }
    for (int i = 0; i < 4; ++i)
        lead[4 + i] = char((crc >> (8 * i)) & 0xFF);
    // Returns to byte 4 to fill in the checksum; the version before it and the header after it
    // stay as written.
    if (!out.seek(4) || out.write(lead.constData() + 4, 4) != 4 || !out.flush())
        fail(out.errorString());
    // Closed before the rename, so that nothing is left in a buffer when the file takes its final
    // name.
    out.close();
    // One rename replaces the old file: a failed one leaves it as it was.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
        fail(QStringLiteral("the file cannot take its place"));
}

} // namespace

// Lays the claim out at fixed offsets that the reader must share, so a field cannot be moved or
// widened alone. The slots follow one another except for bytes 118 to 201 and 986 to 1010, which
// stay zero. The last slot starts at 1105 and ends at 1115.
QByteArray ClaimTransferHeader(orv::db::DataSet *row, const TClaimTransferIds &ids)
{
    HeaderWriter h(row);
    // The six ids come from the caller and not from the claim row.
    h.i32(0, ids.CompanyUID);
    h.i32(4, ids.EmployeeUID);
    h.i32(8, ids.RegionUID);
    h.i32(12, ids.OfficeUID);
    h.i32(16, ids.DepartmentUID);
    h.i32(20, ids.SrvClaimID);
    h.integer(24, "CLVersion");
    h.date(28, "CLVerDate");
    h.text(36, 41, "AdjCompany");
    h.text(77, 41, "AdjCompanyBranch");
    h.text(202, 31, "PolicyNumber");
    h.text(233, 25, "ClaimNumber");
    h.text(258, 25, "UsersClaimName");
    h.text(283, 25, "AdjLastname");
    h.text(308, 19, "AdjFirstname");
    h.text(327, 2, "AdjInitial");
    h.text(329, 41, "Agency");
    h.text(370, 41, "AgencyBranch");
    h.text(411, 41, "Carrier");
    h.text(452, 41, "CarrierBranch");
    // The adjuster's company and branch appear a second time here, with the same content as at 36
    // and 77.
    h.text(493, 41, "AdjCompany");
    h.text(534, 41, "AdjCompanyBranch");
    h.text(575, 41, "Contractor");
    h.text(616, 41, "ContractorBranch");
    const char *dates[] = {"DReceived", "DAssigned", "DContacted", "DInspected",
                           "DClosed",   "DPaid",     "DateOfLoss", "DInvoiced"};
    // Eight dates of eight bytes fill 657 to 720, so the next text starts at 721. The order of the
    // names is part of the layout.
    for (int i = 0; i < 8; ++i)
        h.date(657 + 8 * i, dates[i]);
    h.text(721, 25, "TypeOfClaim");
    h.text(746, 25, "TypeOfPolicy");
    h.text(771, 21, "TypeOfLoss");
    // This slot takes up to 11 bytes of LZip, while the one at 1094 takes up to 10.
    h.text(792, 12, "LZip");
    h.text(804, 41, "Primary Ins Last Name");
    h.text(845, 19, "Primary Ins First Name");
    h.text(864, 2, "Primary Ins Initial");
    const char *amounts[] = {"Total Hours",  "Total Miles",    "Total Phone Bill", "Total Photos",
                             "Total Tolls",  "Total Parking",  "Total Reports",    "Total Other",
                             "Building_RCV", "APS_RCV",        "Contents_RCV",     "Building_Claim",
                             "APS_Claim",    "Contents_Claim", "ALE_Claim"};
    // Fifteen amounts of eight bytes, from 866 to 985, again in the order of the array.
    for (int i = 0; i < 15; ++i)
        h.amount(866 + 8 * i, amounts[i]);
    h.integer(1011, "ClaimType");
    h.text(1015, 31, "Primary Ins City");
    h.text(1046, 3, "Primary Ins State");
    h.text(1049, 11, "Primary Ins Zip");
    h.text(1060, 31, "LCity");
    h.text(1091, 3, "LState");
    h.text(1094, 11, "LZip");
    h.text(1105, 11, "CATNumber");
    return h.bytes();
}

bool TNewZip::Accepts(const QString &fileName)
{
    if (IsExcludedClaimFile(fileName))
        return false;
    if (!IncludeImages) {
        // Compares in upper case and anywhere in the name, so "image.db" and "Image.mb" are both
        // left out.
        const QString upper = fileName.toUpper();
        for (const char *table : {"IMAGE.", "SCNDOC.", "ATTACHDOC."})
            if (upper.contains(QLatin1String(table)))
                return false;
    }
    return true;
}

bool TNewUnZip::Accepts(const orv::zip::Entry &entry)
{
    // Noted before the entry is judged, so an image file counts as present even when it is empty
    // and therefore refused below.
    if (entry.fileName.toUpper().contains(QLatin1String("IMAGE.")))
        ArchiveHasImages = true;
    return !IsExcludedClaimFile(entry.fileName) && entry.size > 0;
}

// Returns 0 when the transfer file was written and 1 otherwise. `failed` carries an early failure
// past the later steps, so the test and the write are skipped but the clean-up still runs.
int BuildClaimTransferFile(int claimId, const TClaimTransferIds &ids, bool includeImages, const QString &transferFile,
                           QStringList *messages)
{
    // 1.
    IncludeImages = includeImages;
    const QString package = privateFile(kClaimPackageName);
    // Removes a package left by an earlier run, so that the existence check in step 7 cannot find
    // an old one.
    QFile::remove(package);
    // Deletes the package on every way out of the function, after success as well as after an
    // exception.
    struct RemovePackage {
        QString path;
        ~RemovePackage() { QFile::remove(path); }
    } removePackage{package};

    bool failed = false;
    QByteArray header;
    try {
        orv::db::Table catalogue(DataRoot(), QStringLiteral("Claims.db"));
        catalogue.setReadOnly(true);
        catalogue.open();
        // Leaves the catalogue on the claim's row, which the folder lookup, AddClaim and the
        // header all read from. It must not be moved before the header is built.
        if (!catalogue.locate(QStringLiteral("ClaimID"), {claimId}))
            throw orv::Exception(QStringLiteral("The claim %1 is not in the claims list.").arg(claimId));

        // 2. Fresh audit files; the engine reports its own errors and packing goes on.
        const QString folder = ResolvePath(DataRoot(), ClaimArchivePrefix(catalogue.fieldByName(QStringLiteral("ClaimDir"))->asString(),
                                                                          catalogue.fieldByName(QStringLiteral("ClaimSubDir"))->asString()));
        // A claim without an Estimate.db gets no audit files.
        if (QFileInfo::exists(ResolvePath(folder, QStringLiteral("Estimate.db")))) {
            orv::IgnoringFailures([&] {
                const QStringList dbs = costDatabaseFolders(folder);
                orv::audit::TForm_DataMine engine;
                engine.Build_DataMine_File(claimId, QStringLiteral("Audit"), folder, dbs, true, true, true);
            });
        }

        // 3.-5. The package with its catalogue "Arcs".
        try {
            TClaimArchiveWriter::Options options;
            options.catalogue = QStringLiteral("Arcs");
            options.paradoxCatalogue = true;
            // leaveOut asks the opposite question to Accepts: true here means the file stays out
            // of the package.
            options.leaveOut = [](const QString &name) { return !TNewZip::Accepts(name); };
            options.comment = QStringLiteral("Orvane Date WareHouse");
            TClaimArchiveWriter writer(package, options);
            writer.AddClaim(&catalogue);
            writer.Commit();
        } catch (const orv::Exception &e) {
            // Handled here and not in the outer catch, so that the error is reported under its own
            // heading. The header is still built afterwards, but nothing is written.
            failed = true;
            report(messages, {QStringLiteral("Error archiving claim."), QStringLiteral("   ") + e.message()},
                   QStringLiteral("Error archiving claim.\n") + e.message());
        }

        // 6.
        header = ClaimTransferHeader(&catalogue, ids);
        // Closed after the header has been taken from its row.
        catalogue.close();

        // 7. The package as the warehouse will read it.
        if (!failed) {
            if (!QFileInfo::exists(package)) {
                failed = true;
                orv::ShowErrorMessage(QStringLiteral("Error - Could not find claim archive\n\"%1\"\nto validate to send to the warehouse.")
                                          .arg(QDir::toNativeSeparators(package)));
            } else {
                try {
                    // Opens the finished package again and tests it before anything is written to
                    // the caller's path, so an unreadable one does not replace an older transfer
                    // file.
                    orv::zip::ZipReader check(package, orv::zip::EntryNames::FileNamesPerFolder);
                    check.Test();
                } catch (const orv::Exception &e) {
                    failed = true;
                    const QString what = QStringLiteral("Zip BaseDirectory - %1\nZip Filename - %2\nError validating claim Archive to warehouse.")
                                             .arg(QDir::toNativeSeparators(PrivateOrTempDir()), QDir::toNativeSeparators(package));
                    report(messages, {what, QStringLiteral("   ") + e.message()}, what + QLatin1Char('\n') + e.message());
                }
            }
        }

        // 8.
        if (!failed)
            writeTransferFile(transferFile, header, package);
    } catch (const orv::Exception &e) {
        failed = true;
        // A silent exception shows nothing but still makes the result 1.
        if (!e.isSilent())
            report(messages, {e.message()}, e.message());
    }
    // 9. (RemovePackage)
    return failed ? 1 : 0;
}

// ---------------------------------------------------------------- shared-file archives

const QList<TAuxFileKind> &AuxFileNames()
{
    // Built on the first call and kept for the life of the program, so pointers into the list stay
    // valid.
    static const QList<TAuxFileKind> kinds = [] {
        struct Row {
            const char *code, *name;
            QStringList masks;
            const char *comment;
        };
        const Row rows[] = {
            {"PHB", "Phone Book", {"mtadds.*"}, "Orvane Phone Book WareHouse"},
            {"ACT", "Activity", {"mtaction.*"}, "Orvane Activity WareHouse"},
            {"TPL", "Template", {"rpttmpgr.*", "rpttmpl2.*"}, "Orvane Templates WareHouse"},
            {"ART", "Adhoc Report", {"mtadhocd.*", "mtadhocf.*", "mtadhocs.*"}, "Orvane Adhoc Reports WareHouse"},
            {"APT", "Appointment Book", {"mtappt.*"}, "Orvane Appointment Book WareHouse"},
            {"DIA", "Diary", {"mtdiaryl.*", "mtdiarys.*", "mtdiaryp.*"}, "Orvane Diary WareHouse"},
            {"FEE", "Fee Schedule", {"mtschdat.*", "mtschidx.*"}, "Orvane Fee Schedule WareHouse"},
            {"CDI", "Custom Database Items", {"Custom.*", "CustomCat.*"}, "Orvane Custom Database Items WareHouse"},
        };
        QList<TAuxFileKind> list;
        // Kinds are numbered from 1 by their place in `rows`. Inserting a row in the middle would
        // renumber all that follow, so new kinds belong at the end.
        int kind = 0;
        for (const Row &r : rows) {
            const QString code = QLatin1String(r.code);
            // The code also makes the file names: "PHB" gives "PHB.AUX" and "PHB.PHB".
            list.append({++kind, code, QLatin1String(r.name), code + QStringLiteral(".AUX"), code + QLatin1Char('.') + code,
                         r.masks, QLatin1String(r.comment)});
        }
        return list;
    }();
    return kinds;
}

const TAuxFileKind *FindAuxFileKind(int kind)
{
    // Kind 1 is entry 0; with eight kinds, 0 and 9 both give null.
    return kind >= 1 && kind <= AuxFileNames().size() ? &AuxFileNames().at(kind - 1) : nullptr;
}

namespace {

bool matchesKind(const TAuxFileKind &kind, const QString &fileName)
{
    for (const QString &mask : kind.masks)
        if (QDir::match(mask, fileName)) // wildcards, without regard to case
            return true;
    return false;
}

// The kind's files of the claims root, but the engine's companions.
QStringList kindFiles(const TAuxFileKind &kind)
{
    QStringList files;
    for (const QString &name : QDir(DataRoot()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (matchesKind(kind, name) && !IsExcludedClaimFile(name))
            files << name;
    return files;
}

bool isTable(const QString &name)
{
    return name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive);
}

// A work folder in the claims root itself, so that its files can be renamed into place.
std::unique_ptr<QTemporaryDir> rootScratch()
{
    // The folder and its contents are deleted when the returned pointer goes, unless auto-removal
    // is switched off as ExtractAuxArchive may do.
    auto dir = std::make_unique<QTemporaryDir>(QDir(DataRoot()).filePath(QStringLiteral(".auxwork.XXXXXX")));
    if (!dir->isValid())
        throw orv::EFileError(QStringLiteral("Could not make a work folder in ") + DataRoot());
    return dir;
}

} // namespace

// Returns 0 on success, 1 for an unknown kind or a failed build, and 2 when the old archive cannot
// be deleted or the table is in use.
int BuildAuxArchive(int kindNumber, const QString &archive)
{
    const TAuxFileKind *kind = FindAuxFileKind(kindNumber);
    if (!kind)
        return 1;
    // 1.
    IncludeImages = true;
    // 2.
    if (QFileInfo::exists(archive) && !QFile::remove(archive)) {
        orv::WarnUser(QStringLiteral("Cannot Delete File : ") + archive.toUpper()
                      + QStringLiteral("\nPlease contact your system administrator to correct this problem."));
        return 2;
    }
    // 3.
    if (CheckRootTableFree(kindNumber, 1) != 0)
        return 2;
    // 4. Each table as a consistent copy of the engine's.
    try {
        auto scratch = rootScratch();
        orv::zip::ZipWriter writer(archive);
        writer.SetComment(kind->comment);
        for (const QString &name : kindFiles(*kind)) {
            // Each file is copied into the work folder first and packed from there under its own
            // name, so the archive holds bare names without folders.
            const QString copy = QDir(scratch->path()).filePath(name);
            if (isTable(name))
                orv::db::copyTable(DataRoot(), name, scratch->path(), name);
            else
                CopyFileOrRaise(QDir(DataRoot()).filePath(name), copy);
            writer.AddFile(copy, name);
        }
        writer.Commit();
        return 0;
    } catch (const orv::Exception &e) {
        // 5.
        if (!e.isSilent())
            orv::ShowErrorMessage(e.message());
        return 1;
    }
}

// Returns 0 when every file is in place, 1 for an unknown kind or a failed extraction, and 2 when
// a table is in use. The kind's tables are checked as they stand in the root now, before the
// archive is opened.
int ExtractAuxArchive(int kindNumber, const QString &archive)
{
    const TAuxFileKind *kind = FindAuxFileKind(kindNumber);
    if (!kind)
        return 1;
    // 1. Every table of the kind must be free, not only its main one.
    if (CheckRootTableFree(kindNumber, 2) != 0)
        return 2;
    for (const QString &name : kindFiles(*kind))
        if (isTable(name) && CheckRootTableNameFree(name, 2) != 0)
            return 2;
    // 2. Only the kind's files, each checked by the zip layer; anything else refuses the
    // archive before a file is written.
    const QString invalid = QStringLiteral("Invalid Archive cannot extract Information");
    try {
        orv::zip::ZipReader zip(archive);
        // All entries are checked before the first is extracted. An entry whose full name differs
        // from its bare file name carries a folder and is refused, as is a file that fits none of
        // the kind's masks.
        for (const orv::zip::Entry &e : zip.Entries())
            if (e.name != e.fileName || !matchesKind(*kind, e.fileName) || IsExcludedClaimFile(e.fileName))
                throw orv::zip::EZipError(QStringLiteral("%1 is not a file of the kind %2").arg(e.name, kind->displayName));
        auto scratch = rootScratch();
        // Extraction and the table conversion after it both work on the copies, so a failure in
        // either leaves the live files untouched.
        zip.ExtractTo(scratch->path());
        TakeInParadoxTables(scratch->path(), SchemaGroup::Root);
        // The new tables are complete beside the old ones: only now do they take their place,
        // all of them or none. The old files are kept aside until every new one is in, and
        // put back when one cannot take its place.
        auto aside = rootScratch();
        // A plain rename within the claims root: no data is copied, and a file is either moved or
        // still where it was.
        auto move = [](const QString &from, const QString &to) {
            return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
        };
        // An entry is added after its move has succeeded, so the two lists describe exactly what
        // putBack has to reverse.
        QList<std::pair<QString, QString>> keptAside, placed; // (place, where it went / came from)
        auto putBack = [&] {
            bool whole = true;
            // The new files leave first, which frees the places for the old ones. Each move stands
            // before the "&& whole", so it is still tried after an earlier one has failed.
            for (const auto &[target, from] : std::as_const(placed))
                whole = move(target, from) && whole;
            for (const auto &[target, kept] : std::as_const(keptAside))
                whole = move(kept, target) && whole;
            // What could not be put back stays where the old files are.
            if (!whole)
                aside->setAutoRemove(false);
            return whole;
        };
        try {
            for (const QString &name : QDir(scratch->path()).entryList(QDir::Files)) {
                const QString target = ResolvePath(DataRoot(), name);
                const QString kept = QDir(aside->path()).filePath(name);
                // A file with no older version has nothing to set aside; undoing it means just
                // moving the new one out again.
                if (QFileInfo(target).isFile()) {
                    if (!move(target, kept))
                        throw orv::EFileError(QStringLiteral("%1 cannot be set aside: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
                    keptAside.append({target, kept});
                }
                const QString fresh = QDir(scratch->path()).filePath(name);
                if (!move(fresh, target))
                    throw orv::EFileError(QStringLiteral("%1 cannot take its place: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
                placed.append({target, fresh});
            }
        } catch (const orv::Exception &e) {
            // When an old file could not be returned, the message names the folder that still
            // holds it. Otherwise the original error goes on to the outer catch, which reports it
            // and returns 1.
            if (!putBack())
                throw orv::EFileError(e.message() + QStringLiteral("\nThe old files are kept in ") + aside->path());
            throw;
        }
    } catch (const orv::Exception &e) {
        orv::ShowErrorMessage(invalid + QLatin1Char('\n') + e.message());
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- downloaded claims

void ExtractClaimArchive(orv::db::Table *folderTable, const QString &archive, int mode, bool resetServerIds,
                         int localClaimId)
{
    // 1.
    ArchiveHasImages = false;
    // This and newId also serve as flags for dropNewClaim: an empty path or a zero id means there
    // is nothing of that sort to take back.
    QString newFolder;
    int newId = 0;
    // Whatever fails after the new row and folder exist takes both away again.
    auto dropNewClaim = [&] {
        if (newId != 0)
            orv::IgnoringFailures([&] {
                // A row still being appended or edited is dropped first, so that the search below
                // works on stored rows.
                if (folderTable->state() != orv::db::DataSetState::Browse)
                    folderTable->cancel();
                if (folderTable->locate(QStringLiteral("ClaimID"), {newId}))
                    folderTable->deleteRecord();
            });
        // Guarded apart from the row, so a failure to delete the row does not keep the folder from
        // being removed.
        if (!newFolder.isEmpty())
            orv::IgnoringFailures([&] {
                DeleteFilesByMask(newFolder, QStringLiteral("*"));
                RemoveFolderOrDefer(newFolder);
            });
    };
    bool oldLocked = false;
    // Holds a reference to oldLocked, so it acts on the flag's value at the end of the function.
    // It is declared outside the try block and therefore unlocks after the catch block has done
    // its clean-up.
    struct Unlock {
        bool &locked;
        ~Unlock()
        {
            if (locked)
                UnlockClaimSlot2();
        }
    } unlock{oldLocked};
    try {
        // 2.
        std::unique_ptr<TClaimArchiveReader> reader;
        QString catalogueName;
        QTemporaryDir scratch(QDir(PrivateOrTempDir()).filePath(QStringLiteral("arcs.XXXXXX")));
        try {
            reader = std::make_unique<TClaimArchiveReader>(archive);
            catalogueName = reader->ExtractCatalogue(scratch.path());
        } catch (const orv::zip::EZipError &) {
            // A damaged archive and one without a catalogue end in the same message below. Other
            // exceptions go to the outer catch.
            catalogueName.clear();
        }
        if (!reader || catalogueName.isEmpty()) {
            orv::ShowErrorMessage(QStringLiteral("Invalid Archive File Cannot Extract Claim Information"));
            return;
        }
        // 3.
        orv::db::Table arcs(scratch.path(), catalogueName);
        arcs.setReadOnly(true);
        arcs.open();
        arcs.first();
        // A catalogue without rows describes no claim. Nothing has been created yet, so a plain
        // return is enough.
        if (arcs.eof()) {
            orv::ShowErrorMessage(QStringLiteral("Invalid Archive File Cannot Extract Claim Information"));
            return;
        }
        const QString number = arcs.fieldByName(QStringLiteral("ClaimNumber"))->asString();
        // 4. The target drawer; a local claim to replace is locked first, and one in use
        // elsewhere stays (its lock said so) with the download beside it.
        int boxId = -200;
        // These defaults hold for emNoLocalClaim; each other mode takes box and drawer folder from
        // the local claim's row.
        QString claimDir = QStringLiteral("inbox");
        QString oldFolder;
        if (mode != emNoLocalClaim) {
            if (!folderTable->locate(QStringLiteral("ClaimID"), {localClaimId}))
                throw orv::Exception(QStringLiteral("The local claim %1 is not in the claims list.").arg(localClaimId));
            boxId = folderTable->fieldByName(QStringLiteral("BoxID"))->asInteger();
            claimDir = folderTable->fieldByName(QStringLiteral("ClaimDir"))->asString();
            // In these two modes the download replaces the local claim. From here on, a filled
            // oldFolder means that there is a locked claim to replace, and an empty one that the
            // download is just added.
            if (mode == emLocalNewer || mode == emServerNewer) {
                oldFolder = ResolvePath(DataRoot(), ClaimArchivePrefix(claimDir, folderTable->fieldByName(QStringLiteral("ClaimSubDir"))->asString()));
                oldLocked = LockClaimSlot2(oldFolder, folderTable->fieldByName(QStringLiteral("ClaimNumber"))->asString());
                if (!oldLocked)
                    oldFolder.clear();
            }
        }
        // 5.
        const QString drawerFolder = ResolvePath(DataRoot(), claimDir);
        const QString subDir = CreateUniqueFolder(drawerFolder, QStringLiteral(".kvw"));
        if (subDir.isEmpty()) {
            orv::ShowErrorMessage(QStringLiteral("Cannot Generate Temporary Name"));
            return;
        }
        // From this line on, dropNewClaim also removes the folder.
        newFolder = QDir(drawerFolder).filePath(subDir);
        // Marked unfinished before its row is listed and unmarked once the claim is whole:
        // the database check takes back a download that a kill cut short.
        MarkImportUnfinished(newFolder);
        // 6.
        newId = GetGAutoInc(1);
        folderTable->append();
        // Brings over the sender's whole row, including its id and folder names, so the local
        // values have to be set after it.
        CopyRecordFields(&arcs, folderTable);
        folderTable->fieldByName(QStringLiteral("ClaimID"))->setAsInteger(newId);
        folderTable->fieldByName(QStringLiteral("BoxID"))->setAsInteger(boxId);
        folderTable->fieldByName(QStringLiteral("ClaimDir"))->setAsString(claimDir);
        folderTable->fieldByName(QStringLiteral("ClaimSubDir"))->setAsString(subDir);
        // Cuts the claim's tie to the server: server id 0, version 1 dated now, and the five unit
        // ids at 0. The unit ids are looked up with findField because a claims table may lack
        // them.
        if (resetServerIds) {
            folderTable->fieldByName(QStringLiteral("SRVClaimID"))->setAsInteger(0);
            folderTable->fieldByName(QStringLiteral("CLVersion"))->setAsInteger(1);
            folderTable->fieldByName(QStringLiteral("CLVerDate"))->setAsDateTime(QDateTime::currentDateTime());
            for (const char *id : {"CompanyUID", "RegionUID", "OfficeUID", "DepartmentUID", "EmployeeUID"})
                if (orv::db::Field *f = folderTable->findField(QLatin1String(id)))
                    f->setAsInteger(0);
        }
        folderTable->post();
        // 7.
        UnzipItemFailed = false;
        // The archive files its entries under the sender's folder names, so these come from the
        // catalogue and not from the new row.
        const QString arcDir = arcs.fieldByName(QStringLiteral("ClaimDir"))->asString();
        const QString arcSubDir = arcs.fieldByName(QStringLiteral("ClaimSubDir"))->asString();
        // Called for its side effect of setting ArchiveHasImages; the answer is not used.
        for (const orv::zip::Entry &e : reader->ClaimEntries(arcDir, arcSubDir))
            TNewUnZip::Accepts(e);
        const TClaimArchiveReader::Result result =
            reader->ExtractClaim(arcDir, arcSubDir, newFolder, ResolvePath(DataRoot(), QStringLiteral("Empty")));
        if (!result.ok)
            UnzipItemFailed = true;
        // 8.
        const bool noCounters = !UnzipItemFailed && orv::db::findEntryNoCase(newFolder, QStringLiteral("autoincs.db")).isEmpty();
        // noCounters is looked at just when the extraction itself went well, so the message can
        // tell an archive without autoincs.db from a corrupted one.
        if (UnzipItemFailed || noCounters) {
            // Read before dropNewClaim deletes the row that holds it.
            const QString claimNumber = folderTable->fieldByName(QStringLiteral("ClaimNumber"))->asString();
            dropNewClaim();
            UnzipItemFailed = false;
            orv::ShowErrorMessage(claimNumber + (noCounters ? QStringLiteral(" is missing from archive.")
                                                             : QStringLiteral(" is corrupted in archive.")));
            return;
        }
        // 9.
        arcs.close();
        RenumberClaimFolderRow(newFolder, newId, boxId, claimDir, subDir);
        MarkImportFinished(newFolder);
        // Reached once the new claim is complete and marked finished, so the failures handled
        // above leave the old claim in place.
        if (!oldFolder.isEmpty()) {
            // An archive packed without images would lose the local ones, so they are copied over
            // before the old folder is emptied.
            if (!ArchiveHasImages && !orv::db::findEntryNoCase(oldFolder, QStringLiteral("image.db")).isEmpty())
                CopyClaimComponent(oldFolder, newFolder, QStringLiteral("image.*"));
            if (folderTable->locate(QStringLiteral("ClaimID"), {localClaimId}))
                folderTable->deleteRecord();
            UnlockClaimSlot2();
            // Tells the guard that the lock has already been released.
            oldLocked = false;
            DeleteFilesByMask(oldFolder, QStringLiteral("*"));
            RemoveFolderOrDefer(oldFolder);
        }
        RunSystemUpdate(newFolder, true);
        folderTable->refresh();
        // 10.
        UnzipItemFailed = false;
        // The last step of success: after an early return or an exception the downloaded archive
        // is still there.
        QFile::remove(archive);
    } catch (const orv::Exception &e) {
        // 11. Nothing half-made stays, and the user learns why.
        dropNewClaim();
        if (!e.isSilent())
            orv::ShowErrorMessage(e.message());
    }
}
