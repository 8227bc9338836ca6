/*
 * Packs claim folders into a zip with a catalogue table and takes them out again. On the way in,
 * AddClaim snapshots a claim's files into a scratch folder, queues them under the claim's path and
 * appends its row to a scratch catalogue; Commit then closes that catalogue, queues it at the
 * archive's root and writes the zip. On the way out, ExtractCatalogue yields the rows, whose
 * ClaimDir and ClaimSubDir lead ExtractClaim to the entries. Both directions share
 * ClaimArchivePrefix and IsExcludedClaimFile, so a change to either also affects how existing
 * archives are read.
 */
#include "claims/ClaimArchive.h"

#include "foundation/ClaimFiles.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/EnvironmentChecks.h"
#include "foundation/ParadoxTables.h"
#include "platform/core/PrivateFiles.h"
#include "platform/db/DataSet.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/paradox/ParadoxTable.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using orv::zip::EZipError;

namespace {

bool isTableFile(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".db"), Qt::CaseInsensitive);
}

// The photo and scanned-document tables: a damaged picture costs that picture, not the
// claim.
bool isPictureTable(const QString &fileName)
{
    return fileName.compare(QLatin1String("Image.db"), Qt::CaseInsensitive) == 0
           || fileName.compare(QLatin1String("ScnDoc.db"), Qt::CaseInsensitive) == 0;
}

// A scratch folder inside the engine's private folder, removed with its files.
std::unique_ptr<QTemporaryDir> makeScratch()
{
    // Qt replaces the six X's with random characters, so two runs at the same time get separate
    // folders.
    const QString base = PrivateOrTempDir();
    auto dir = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("claimarc.XXXXXX")));
    if (!dir->isValid())
        throw orv::EFileError(QStringLiteral("Could not make a work folder in ") + base);
    return dir;
}

// Copies a table as its file when nothing writes it meanwhile, and answers whether it did.
// The claim's lock keeps other programs out of the claim's tables; a table with no
// rollback journal beside it that stays unchanged while it is copied is then a consistent
// snapshot. Anything else is left to the engine's copy, which also rolls back a change
// that was cut short.
bool copyQuietTable(const QFileInfo &source, const QString &target)
{
    const QString journal = source.filePath() + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        return false;
    const QDateTime modified = source.lastModified();
    const qint64 size = source.size();
    if (!QFile::copy(source.filePath(), target))
        return false;
    // A new QFileInfo is needed here: `source` caches the time and size it has already read and
    // would report no change.
    const QFileInfo after(source.filePath());
    if (QFileInfo::exists(journal) || after.lastModified() != modified || after.size() != size) {
        // The half-trusted copy goes away so that the engine's copy, which the caller turns to
        // next, finds the name free.
        QFile::remove(target);
        return false;
    }
    return true;
}

// The entry's name with "/" for every "\", for comparing names.
QString normalName(const QString &name)
{
    return QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// A field the table does not have reads as empty text instead of raising an error.
QString fieldText(orv::db::DataSet *row, const char *field)
{
    orv::db::Field *f = row->findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

} // namespace

bool IsExcludedClaimFile(const QString &fileName)
{
    // Comparing in upper case makes the tests independent of case. The two text files match
    // anywhere in the name, so "old_errorlog.txt.bak" is left out too, while the other patterns
    // must end it, as in "Image.db-journal".
    const QString upper = fileName.toUpper();
    if (upper.contains(QLatin1String("LOCKOUT.TXT")) || upper.contains(QLatin1String("ERRORLOG.TXT")))
        return true;
    if (upper.endsWith(QLatin1String(".LCK")) || upper.endsWith(QLatin1String(".NET")))
        return true;
    for (const char *suffix : {"-JOURNAL", "-WAL", "-SHM", ".COPYING"})
        if (upper.endsWith(QLatin1String(suffix)))
            return true;
    return false;
}

QString ClaimArchivePrefix(const QString &claimDir, const QString &claimSubDir)
{
    // For example "Inbox\" and ".\C12" join to "Inbox//./C12", whose empty and "." parts drop out
    // to give "Inbox/C12". Two blank fields give an empty prefix, which AddClaim refuses and
    // ClaimEntries answers with no entries.
    QStringList parts;
    for (const QString &part : normalName(claimDir + QLatin1Char('/') + claimSubDir).split(QLatin1Char('/')))
        if (!part.isEmpty() && part != QLatin1String("."))
            parts << part;
    return parts.join(QLatin1Char('/'));
}

// ---------------------------------------------------------------- writing

struct TClaimArchiveWriter::Data {
    QString archive;
    Options options;
    // Members are destroyed in reverse order, so the writer and the catalogue table go before the
    // scratch folder that holds their files. Keep this member above them.
    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<orv::db::Table> catalogue;
    orv::zip::ZipWriter writer;
    explicit Data(const QString &path) : archive(path), writer(path, orv::zip::EntryNames::FileNamesPerFolder) {}
};

TClaimArchiveWriter::TClaimArchiveWriter(const QString &archive) : TClaimArchiveWriter(archive, Options())
{
}

TClaimArchiveWriter::TClaimArchiveWriter(const QString &archive, Options options) : d(std::make_unique<Data>(archive))
{
    // The options move in first because the comment and the catalogue's name are read from `d`
    // below; the parameter is not to be used after this.
    d->options = std::move(options);
    d->writer.SetComment(d->options.comment);
    d->scratch = makeScratch();
    if (!MakeTempEmptyCopy(d->scratch->path(), QStringLiteral("Claims"), d->options.catalogue))
        orv::SilentAbort(); // the copy has shown why
    d->catalogue = std::make_unique<orv::db::Table>(d->scratch->path(), d->options.catalogue);
    d->catalogue->setExclusive(true);
    d->catalogue->open();
}

// Closing the table may throw, and an exception leaving a destructor would end the program. Claims
// that were added but not committed are lost with the scratch folder.
TClaimArchiveWriter::~TClaimArchiveWriter()
{
    orv::IgnoringFailures([this] { d->catalogue.reset(); });
}

// The catalogue row is appended after all the claim's files are copied and queued, so a claim that
// throws on the way gets no row and is not counted.
void TClaimArchiveWriter::AddClaim(orv::db::DataSet *claimRow)
{
    const QString claimDir = fieldText(claimRow, "ClaimDir");
    const QString subDir = fieldText(claimRow, "ClaimSubDir");
    const QString prefix = ClaimArchivePrefix(claimDir, subDir);
    const QString folder = ResolvePath(DataRoot(), prefix);
    // An empty prefix is refused because the path would then no longer name one claim's folder.
    if (prefix.isEmpty() || !IsClaimStoragePath(folder) || !QFileInfo(folder).isDir())
        throw orv::EFileError(QStringLiteral("The folder of claim %1 was not found: %2")
                                  .arg(fieldText(claimRow, "ClaimNumber"), QDir::toNativeSeparators(folder)));

    // The claim's files, snapshotted into a folder of their own.
    const QString copyDir = QDir(d->scratch->path()).filePath(QString::number(m_claims + 1));
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        // Symbolic links are skipped, since copying one would bring in the content of the file it
        // points to.
        if (!IsExcludedClaimFile(name) && !it.fileInfo().isSymLink() && !(d->options.leaveOut && d->options.leaveOut(name)))
            files << QDir(folder).relativeFilePath(path);
    }
    // The directory iterator promises no order; sorting gives the entries a steady one.
    files.sort(Qt::CaseInsensitive);
    for (const QString &relative : files) {
        const QFileInfo source(QDir(folder).filePath(relative));
        // The first claim is copied below "1" and the second below "2", so files that both have,
        // such as Claims.db, do not collide. Sub-folders are kept.
        const QString target = QDir(copyDir).filePath(relative);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            throw orv::EFileError(QStringLiteral("Could not make the folder ") + QFileInfo(target).absolutePath());
        if (isTableFile(source.fileName())) {
            if (!copyQuietTable(source, target))
                orv::db::copyTable(source.absolutePath(), source.fileName(), QFileInfo(target).absolutePath(),
                                   source.fileName());
        } else if (!QFile::copy(source.filePath(), target)) {
            throw orv::EFileError(QStringLiteral("%1 cannot be read").arg(QDir::toNativeSeparators(source.filePath())));
        }
        // The writer is given the snapshot and not the live file, so later changes to the claim
        // stay out of the archive.
        d->writer.AddFile(target, prefix + QLatin1Char('/') + relative);
    }

    d->catalogue->append();
    CopyRecordFields(claimRow, d->catalogue.get());
    d->catalogue->post();
    ++m_claims;
}

// Call this once, after the last AddClaim: it closes the catalogue, and no further row can be
// appended.
void TClaimArchiveWriter::Commit(const orv::zip::Progress &progress)
{
    // The table must be closed before its files are exported or queued, so that they hold all the
    // rows and the exclusive hold is gone.
    d->catalogue->close();
    QString catalogueDir = d->scratch->path();
    if (d->options.paradoxCatalogue) {
        // The Paradox files of the catalogue lie in a folder of their own, beside the
        // engine's table of the same name.
        catalogueDir = QDir(d->scratch->path()).filePath(QStringLiteral("paradox"));
        if (!QDir().mkpath(catalogueDir))
            throw orv::EFileError(QStringLiteral("Could not make the folder ") + catalogueDir);
        orv::paradox::exportParadoxTable(d->scratch->path(), d->options.catalogue,
                                         QDir(catalogueDir).filePath(d->options.catalogue.toLower() + QStringLiteral(".db")));
    }
    // The catalogue's entries get lower-case names without a folder, such as "arcs1.db", which is
    // where ExtractCatalogue looks. The mask may also pick up the engine's companion files; the
    // exclusion test drops those.
    for (const QString &name : orv::db::filesByMask(catalogueDir, d->options.catalogue + QStringLiteral(".*")))
        if (!IsExcludedClaimFile(name))
            d->writer.AddFile(QDir(catalogueDir).filePath(name), name.toLower());
    d->writer.Commit(progress);
}

// ---------------------------------------------------------------- reading

TClaimArchiveReader::TClaimArchiveReader(const QString &archive) :
    m_zip(archive, orv::zip::ZipReader::Names::FileNamesPerFolder)
{
}

TClaimArchiveReader::~TClaimArchiveReader() = default;

// Works in four steps: find the catalogue's name, extract it with its companions, convert it if it
// is a Paradox table, then open it and check each listed claim for clashing file names. The later
// steps rely on the files already lying in `folder`.
QString TClaimArchiveReader::ExtractCatalogue(const QString &folder)
{
    QString found;
    // When an archive holds both names, "arcs.db" wins. A file of that name inside a claim's
    // folder does not count, because its entry name carries a path.
    for (const char *base : {"arcs", "arcs1"}) {
        for (const orv::zip::Entry &e : m_zip.Entries()) {
            // The catalogue lies at the root of the archive.
            if (e.name == e.fileName && e.fileName.compare(QLatin1String(base) + QStringLiteral(".db"),
                                                            Qt::CaseInsensitive) == 0)
                found = e.fileName;
        }
        if (!found.isEmpty())
            break;
    }
    if (found.isEmpty())
        return {};
    const QString base = QFileInfo(found).completeBaseName();
    // Companions share the whole base name: for "arcs.db" an "arcs.px" at the root comes along,
    // but "arcs1.px" does not.
    for (const orv::zip::Entry &e : m_zip.Entries())
        if (e.name == e.fileName && QFileInfo(e.fileName).completeBaseName().compare(base, Qt::CaseInsensitive) == 0
            && !IsExcludedClaimFile(e.fileName))
            m_zip.ExtractFile(e, QDir(folder).filePath(e.fileName));

    // The catalogue of an older archive is a Paradox claims list: it becomes a table of
    // this system with the claims list's indexes.
    try {
        // The callback ignores the table name it is given and answers the layout of CLAIMS.DB,
        // because the catalogue is a claims list under another name.
        if (const std::optional<orv::paradox::TakenIn> taken = orv::paradox::takeInTableFile(
                folder, found, [](const QString &) { return SchemaLayouts(SchemaGroup::Root)(QStringLiteral("CLAIMS.DB")); }))
            m_converted << orv::paradox::takenInText(*taken);
    } catch (const orv::paradox::EParadoxError &e) {
        throw EZipError(QStringLiteral("The archive %1 cannot be used: %2").arg(Path(), e.message()));
    }
    // The catalogue must be a table of this system, and each claim's files must land on
    // names of their own.
    try {
        orv::db::Table catalogue(folder, found);
        catalogue.setReadOnly(true);
        catalogue.open();
        for (catalogue.first(); !catalogue.eof(); catalogue.next()) {
            const QList<orv::zip::Entry> entries =
                ClaimEntries(fieldText(&catalogue, "ClaimDir"), fieldText(&catalogue, "ClaimSubDir"));
            // Restoring drops sub-folders and keeps file names, so "a/x.jpg" and "b/x.jpg" of one
            // claim would both land on "x.jpg". Such an archive is refused here, before a claim is
            // restored.
            const QString twice = orv::zip::DuplicateFileName(entries);
            if (!twice.isEmpty())
                throw EZipError(QStringLiteral("The archive %1 cannot be used: two files of claim %2 are named %3")
                                    .arg(Path(), fieldText(&catalogue, "ClaimNumber"), twice));
        }
        catalogue.close();
    } catch (const EZipError &) {
        // Passed on unchanged, so that the message naming the two files is not replaced by the
        // general one below.
        throw;
    } catch (const orv::Exception &) {
        throw EZipError(QStringLiteral("The archive %1 cannot be used: its catalogue %2 cannot be read")
                            .arg(Path(), found));
    }
    return found;
}

QList<orv::zip::Entry> TClaimArchiveReader::ClaimEntries(const QString &claimDir, const QString &claimSubDir) const
{
    QList<orv::zip::Entry> entries;
    const QString prefix = ClaimArchivePrefix(claimDir, claimSubDir);
    if (prefix.isEmpty())
        return entries;
    // The closing "/" keeps claims apart: "INBOX/C1/" does not match the files of "INBOX/C12/".
    // Upper case on both sides makes the match ignore case.
    const QString start = prefix.toUpper() + QLatin1Char('/');
    for (const orv::zip::Entry &e : m_zip.Entries())
        if (normalName(e.name).toUpper().startsWith(start) && !IsExcludedClaimFile(e.fileName) && e.size > 0)
            entries << e;
    return entries;
}

// Failures in the archive or its tables come back in `failure`, with `ok` still false. Files
// extracted before a failure stay in `folder`, so removing them is up to the caller.
TClaimArchiveReader::Result TClaimArchiveReader::ExtractClaim(const QString &claimDir, const QString &claimSubDir,
                                                              const QString &folder, const QString &emptyTemplate,
                                                              const orv::zip::Progress &progress) const
{
    Result result;
    const QList<orv::zip::Entry> entries = ClaimEntries(claimDir, claimSubDir);
    // Tested again here because this method does not depend on ExtractCatalogue having run;
    // nothing has been extracted yet at this point.
    if (!orv::zip::DuplicateFileName(entries).isEmpty()) {
        result.failure = QStringLiteral("two files have one name");
        return result;
    }
    for (int i = 0; i < entries.size(); ++i) {
        const orv::zip::Entry &e = entries.at(i);
        // Reported before each file: four entries give 0, 25, 50 and 75, and the call after the
        // loop gives 100.
        if (progress)
            progress(i * 100 / entries.size(), e.name);
        const bool picture = isPictureTable(e.fileName);
        try {
            m_zip.ExtractFile(e, QDir(folder).filePath(e.fileName), picture);
        } catch (const orv::zip::EZipCrcError &ex) {
            // A CRC mismatch in an ordinary file ends the restore. For a picture table it is just
            // noted, and the check further down decides whether the table can stay.
            if (!picture) {
                result.failure = ex.message();
                return result;
            }
            result.damaged << e.fileName;
        } catch (const EZipError &ex) {
            result.failure = ex.message();
            return result;
        }
    }
    if (progress && !entries.isEmpty())
        progress(100, entries.last().name);

    // A claim of an older installation holds Paradox tables: each becomes a table of this
    // system, or the claim is not restored.
    try {
        // Conversion comes before the picture check, so that verifyTable meets tables already in
        // this system's form.
        for (const orv::paradox::TakenIn &t : TakeInParadoxTables(folder, SchemaGroup::Claim))
            result.converted << orv::paradox::takenInText(t);
    } catch (const orv::paradox::EParadoxError &e) {
        result.failure = e.message();
        return result;
    }

    // A picture table that came out damaged is replaced by an empty one when the engine
    // cannot use it.
    for (const QString &table : std::as_const(result.damaged)) {
        QStringList problems;
        try {
            // An exception counts as a problem like those the check lists. With no problems the
            // table stays as extracted, named in `damaged` but not in `replaced`.
            problems = orv::db::verifyTable(folder, table);
        } catch (const orv::Exception &ex) {
            problems << ex.message();
        }
        if (problems.isEmpty())
            continue;
        try {
            // The old table has to be out of the way before the empty one is made under its name.
            // The file is removed separately in case it is still there, and the result is ignored
            // because it may already be gone.
            orv::db::deleteTable(folder, table);
            QFile::remove(QDir(folder).filePath(table));
            orv::db::makeEmptyCopy(emptyTemplate, table, folder, table);
            result.replaced << table;
        } catch (const orv::Exception &ex) {
            result.failure = ex.message();
            return result;
        }
    }
    // Reached when no step has failed; the earlier returns leave `ok` false.
    result.ok = true;
    return result;
}

void RenumberClaimFolderRow(const QString &folder, int claimId, int boxId, const QString &claimDir,
                            const QString &claimSubDir)
{
    // The lookup ignores case because the file may be stored as "CLAIMS.DB", which a
    // case-sensitive file system treats as another name. The table is then opened under the name
    // found.
    const QString own = orv::db::findEntryNoCase(folder, QStringLiteral("Claims.db"));
    if (own.isEmpty())
        return;
    orv::db::Table claimRow(folder, QFileInfo(own).fileName());
    claimRow.open();
    claimRow.first();
    // A Claims.db without rows is left as it is; no row is added.
    if (!claimRow.eof()) {
        claimRow.edit();
        claimRow.fieldByName(QStringLiteral("ClaimID"))->setAsInteger(claimId);
        claimRow.fieldByName(QStringLiteral("BoxID"))->setAsInteger(boxId);
        claimRow.fieldByName(QStringLiteral("ClaimSubDir"))->setAsString(claimSubDir);
        claimRow.fieldByName(QStringLiteral("ClaimDir"))->setAsString(claimDir);
        claimRow.post();
    }
    claimRow.close();
}

// ---------------------------------------------------------------- listing

QString WriteArchiveListing(const QString &folder, const QString &archiveName, orv::db::DataSet *catalogue)
{
    const QString rule(75, QLatin1Char('-'));
    QStringList lines;
    lines << rule;
    // Centres the name roughly on the 75-character rule: 20 characters give an indent of 35 - 10 =
    // 25. For 80 characters the result is -5, which the next line raises to 0.
    const int indent = 35 - int(archiveName.size()) / 2;
    lines << QString(std::max(0, indent), QLatin1Char(' ')) + archiveName;
    lines << rule;
    lines << QStringLiteral(" ") + QStringLiteral("DATE").leftJustified(11) + QStringLiteral("FILE").leftJustified(15)
                 + QStringLiteral("POLICY").leftJustified(24) + QStringLiteral("INSURED");
    lines << rule;
    // Headings and rows share the same offsets: 1, 12, 27 and 51. A row reaches 27 as 1 + 11 + 14
    // + 1. Padding does not cut, so a longer value pushes the rest of its line to the right. The
    // loop leaves the catalogue at its end, so a caller that needs its old position must restore
    // it.
    for (catalogue->first(); !catalogue->eof(); catalogue->next())
        lines << QStringLiteral(" ") + fieldText(catalogue, "DateOfLoss").leftJustified(11)
                     + fieldText(catalogue, "ClaimNumber").leftJustified(14) + QStringLiteral(" ")
                     + fieldText(catalogue, "PolicyNumber").leftJustified(23) + QStringLiteral(" ")
                     + fieldText(catalogue, "Primary Ins Last Name").leftJustified(23);
    lines << rule;

    // Claim numbers and insured names: for the user alone, never through a planted link.
    const QString path = QDir(folder).filePath(QStringLiteral("Archive.Log"));
    // The text is written in the system's local encoding with CRLF line ends, the last line
    // included.
    orv::WriteFileReplacing(path, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLocal8Bit(),
                            orv::kOwnerOnlyFile);
    return path;
}
