#include "pricing/GmtArchive.h"

#include "foundation/EnvironmentChecks.h"
#include "foundation/ParadoxTables.h"
#include "platform/core/PrivateFiles.h"
#include "platform/db/FileReplacement.h"
#include "platform/db/NetLocks.h"
#include "platform/db/Session.h"
#include "platform/paradox/ParadoxTable.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>
#include <optional>
#include <vector>

using orv::zip::EZipError;

namespace {

const QString kInUseText = QStringLiteral("Table In Use On The Network, Try Again later: ");

bool isTableFileName(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".db"), Qt::CaseInsensitive);
}

// Throws EGMTInUse when the table file is open in any program.
void refuseWhenInUse(const QString &path)
{
    if (isTableFileName(path) && QFileInfo::exists(path) && orv::db::NetLocks::instance().tableInUse(path))
        throw EGMTInUse(kInUseText + QFileInfo(path).fileName());
}

} // namespace

TScratchFolder::TScratchFolder()
{
    const QString base = PrivateOrTempDir();
    m_path = QDir(base).filePath(QStringLiteral("gmtarc.") + QUuid::createUuid().toString(QUuid::Id128));
    // Unpacked tables are the installation's data: the folder is the user's alone.
    orv::MakePrivateFolder(m_path);
}

TScratchFolder::~TScratchFolder()
{
    QDir(m_path).removeRecursively();
}

bool IsTableCompanionFile(const QString &fileName)
{
    for (const char *suffix : {"-journal", "-wal", "-shm", ".copying"})
        if (fileName.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return false;
}

void ArchiveGMTFolder(const QString &gmtDir, const QString &archive, const orv::zip::Progress &progress)
{
    QStringList files;
    QDirIterator it(gmtDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!IsTableCompanionFile(QFileInfo(path).fileName()))
            files << path;
    }
    files.sort();

    // Every table is held with the engine's exclusive open lock until the archive is
    // written: nobody can open it meanwhile, so nobody writes it, and its file is a
    // consistent table that goes into the archive as it stands, without a copy.
    std::vector<orv::db::NetLocks::OpenLock> held;
    for (const QString &path : files) {
        if (!isTableFileName(path))
            continue;
        try {
            held.push_back(orv::db::NetLocks::instance().openTable(path, true));
        } catch (const orv::EDBEngineError &) {
            throw EGMTInUse(kInUseText + QFileInfo(path).fileName());
        }
    }

    std::optional<TScratchFolder> scratch;
    orv::zip::ZipWriter writer(archive);
    QStringList names;
    for (const QString &path : files) {
        const QFileInfo info(path);
        const QString name = info.fileName();
        if (names.contains(name, Qt::CaseInsensitive))
            throw EZipError(QStringLiteral("Could not write the archive %1: two files are named %2").arg(archive, name));
        names << name;
        // A journal beside a table is what a crash in the middle of a post left: the file
        // alone is not the committed table, so the engine's copy (which rolls the journal
        // back) goes into the archive instead.
        if (!isTableFileName(name) || !QFileInfo::exists(path + QStringLiteral("-journal"))) {
            writer.AddFile(path, name);
            continue;
        }
        if (!scratch)
            scratch.emplace();
        try {
            orv::db::copyTable(info.absolutePath(), name, scratch->Path(), name);
        } catch (const orv::Exception &e) {
            throw EZipError(QStringLiteral("Could not write the archive %1: %2").arg(archive, e.message()));
        }
        writer.AddFile(QDir(scratch->Path()).filePath(name), name);
    }
    writer.Commit(progress);
}

TGMTArchiveId InspectGMTArchive(const QString &archive)
{
    orv::zip::ZipReader reader(archive, orv::zip::EntryNames::UniqueFileNames, orv::zip::kGmtArchiveBounds);
    TScratchFolder scratch;
    bool hasId = false;
    reader.ExtractTo(scratch.Path(), [&](const orv::zip::Entry &e) {
        const bool id = e.fileName.startsWith(QLatin1String("id."), Qt::CaseInsensitive)
                        && !IsTableCompanionFile(e.fileName);
        hasId = hasId || e.fileName.compare(QLatin1String("id.db"), Qt::CaseInsensitive) == 0;
        return id;
    });
    const QString unreadable = QStringLiteral("The archive %1 cannot be used: its id table cannot be read").arg(archive);
    if (!hasId)
        throw EZipError(unreadable);
    try {
        // An archive of another installation may hold the id table as a Paradox table.
        TakeInTable(scratch.Path(), QFileInfo(orv::db::findEntryNoCase(scratch.Path(), QStringLiteral("id.db"))).fileName(),
                    SchemaGroup::Gmt);
    } catch (const orv::paradox::EParadoxError &e) {
        throw EZipError(QStringLiteral("The archive %1 cannot be used: %2").arg(archive, e.message()));
    }
    try {
        orv::db::Table id(scratch.Path(), QStringLiteral("id"));
        id.setReadOnly(true);
        id.open();
        id.first();
        TGMTArchiveId result{id.fieldByName(QStringLiteral("Parent"))->asString(),
                             id.fieldByName(QStringLiteral("Name"))->asString()};
        id.close();
        return result;
    } catch (const orv::Exception &) {
        throw EZipError(unreadable);
    }
}

QStringList UnarchiveGMTInto(const QString &archive, const QString &targetDir, const orv::zip::Progress &progress)
{
    orv::zip::ZipReader reader(archive, orv::zip::EntryNames::UniqueFileNames, orv::zip::kGmtArchiveBounds);
    QList<orv::zip::Entry> entries;
    for (const orv::zip::Entry &e : reader.Entries())
        if (!IsTableCompanionFile(e.fileName))
            entries << e;
    // The tables it would replace must be free before anything is unpacked.
    for (const orv::zip::Entry &e : entries) {
        const QString existing = orv::db::findEntryNoCase(targetDir, e.fileName);
        if (!existing.isEmpty())
            refuseWhenInUse(QDir(targetDir).filePath(existing));
    }

    TScratchFolder scratch;
    reader.ExtractTo(scratch.Path(), [](const orv::zip::Entry &e) { return !IsTableCompanionFile(e.fileName); },
                     progress);
    // Paradox tables (an archive of another installation) become tables of this system
    // in the scratch folder; their companion files go.
    QStringList converted;
    try {
        for (const orv::paradox::TakenIn &t : TakeInParadoxTables(scratch.Path(), SchemaGroup::Gmt))
            converted << orv::paradox::takenInText(t);
    } catch (const orv::paradox::EParadoxError &e) {
        throw EZipError(QStringLiteral("The archive %1 cannot be used: %2").arg(archive, e.message()));
    }
    entries.removeIf([&](const orv::zip::Entry &e) { return !QFileInfo::exists(QDir(scratch.Path()).filePath(e.fileName)); });
    for (const orv::zip::Entry &e : entries) {
        if (!isTableFileName(e.fileName))
            continue;
        QStringList problems;
        try {
            // The entry's CRC already vouched for its bytes; the check is for a table that
            // was damaged before it was packed.
            problems = orv::db::verifyTable(scratch.Path(), e.fileName, orv::db::VerifyDepth::Structure);
        } catch (const orv::Exception &ex) {
            problems << ex.message();
        }
        if (!problems.isEmpty())
            throw EZipError(QStringLiteral("The archive %1 cannot be used: the table %2 is damaged (%3)")
                                .arg(archive, e.fileName, problems.join(QStringLiteral("; "))));
    }

    // Every file is first copied beside its place under a name of its own, so that a full
    // disk stops the unpacking before any file of the GMT was replaced; the staged files
    // then replace the old ones as one unit, which the next start completes after a kill.
    QStringList names;
    for (const orv::zip::Entry &e : entries)
        names << e.fileName;
    try {
        orv::db::replaceFilesFrom(targetDir, scratch.Path(), names);
    } catch (const orv::EDBEngineError &) {
        throw EGMTInUse(kInUseText + targetDir);
    } catch (const orv::Exception &e) {
        throw EZipError(QStringLiteral("The archive %1 could not be unpacked into %2: %3").arg(archive, targetDir,
                                                                                             e.message()));
    }
    return converted;
}
