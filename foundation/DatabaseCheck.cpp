#include "foundation/DatabaseCheck.h"

#include "foundation/ClaimFiles.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/Schemas.h"
#include "foundation/SystemUpdate.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/FileReplacement.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// Tables that other programs bring and keep; the check leaves them alone.
const char *const kNeverVerified[] = {
    "covs.db",    "mgcolsel.db", "mgrptcol.db", "mtread.db", "mttips.db",   "policies.db",
    "queue.db",   "rfgroups.db", "rptfield.db", "states.db", "zfmitmna.db", "zfmmap.db",
    "zformgrp.db", "zformitm.db", "zforms.db",  "zformtmp.db", "ExtraClm.db",
};

bool neverVerified(const QString &fileName)
{
    for (const char *name : kNeverVerified)
        if (fileName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A claim folder that an import made and never finished: one that still holds the marker
// of an unfinished import (its claims row, when it has one, goes with it), one with the
// import's marker that no claims row names (its batch was never committed, a crash), and a
// claim folder left empty by a kill right after it was made. Left alone while young, for
// another workstation's import may be about to finish it.
void sweepUnstoredImportFolders(UpdateSteps &form, const QString &root)
{
    if (orv::db::findEntryNoCase(root, QStringLiteral("Claims.db")).isEmpty())
        return;
    QStringList parents{ResolvePath(root, QStringLiteral("INBOX"))};
    const QString user = ResolvePath(root, QStringLiteral("KVWUSER"));
    for (const QString &drawer : QDir(user).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        parents << QDir(user).filePath(drawer);
    const QDateTime settled = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const auto key = [](const QString &folder) { return QDir::cleanPath(folder).toCaseFolded(); };
    QStringList candidates;
    QSet<QString> unfinished;
    for (const QString &parent : std::as_const(parents)) {
        for (const QString &name : QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString folder = QDir(parent).filePath(name);
            const QString open = orv::db::findEntryNoCase(folder, QLatin1String(kUnfinishedImportMarker));
            const QString marker = open.isEmpty() ? orv::db::findEntryNoCase(folder, QStringLiteral("Import_Claim.txt")) : open;
            QString made;
            if (!marker.isEmpty())
                made = QDir(folder).filePath(marker);
            else if (name.endsWith(QLatin1String(".KVW"), Qt::CaseInsensitive) &&
                     QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                made = folder;
            if (made.isEmpty() || QFileInfo(made).lastModified().toUTC() > settled)
                continue;
            candidates << folder;
            if (!open.isEmpty())
                unfinished.insert(key(folder));
        }
    }
    if (candidates.isEmpty())
        return;
    QSet<QString> named;
    {
        orv::db::Table claims(root, QStringLiteral("Claims.db"));
        claims.setReadOnly(unfinished.isEmpty());
        claims.open();
        QList<int> takenBack;
        for (claims.first(); !claims.eof(); claims.next()) {
            const QString folder = key(ResolvePath(root, claims.fieldByName(QStringLiteral("ClaimDir"))->asString()) +
                                       QLatin1Char('/') + claims.fieldByName(QStringLiteral("ClaimSubDir"))->asString());
            named.insert(folder);
            if (unfinished.contains(folder))
                takenBack << claims.fieldByName(QStringLiteral("ClaimID"))->asInteger();
        }
        // The claim of an import that did not finish is taken back whole.
        for (const int id : std::as_const(takenBack))
            if (claims.locate(QStringLiteral("ClaimID"), {id}))
                claims.deleteRecord();
    }
    for (const QString &folder : std::as_const(candidates)) {
        const bool open = unfinished.contains(key(folder));
        if (!open && named.contains(key(folder)))
            continue;
        RemoveNewClaimFolder(folder);
        form.LogError(QStringLiteral("Claim Folder Removed"),
                      open ? QStringLiteral("An import did not finish; its claim was taken back.")
                           : QStringLiteral("An import made it, and no claim was stored for it."),
                      folder);
    }
}

} // namespace

bool CheckDatabaseFolder(UpdateSteps &form, const QString &folder)
{
    // Files that an interrupted earlier rebuild left behind.
    for (const char *mask : {"xxyyzzaa.*", "xxyyzzbb.*", "XXX_.*"}) {
        try {
            orv::db::deleteFilesByMask(folder, QLatin1String(mask));
        } catch (const orv::Exception &e) {
            orv::Messages().showMessage(e.message());
        }
    }
    form.SetStatus(QStringLiteral("Directory = ") + folder);
    // Files replaced as one unit (the form library's tables) by a program that a kill cut
    // short are put in place before the tables are checked.
    try {
        orv::db::finishFileReplacement(folder);
    } catch (const orv::Exception &e) {
        form.LogError(QStringLiteral("Error during ProcessDBs"), e.message(), folder);
    }
    // A Paradox table of an older installation is no table the check can read: it is
    // converted first, through the same checks as at every other exchange point, and one
    // that cannot be converted is logged and left as it is.
    form.TakeInParadoxTables(folder, SchemaGroup::Root);

    bool sound = true;
    QString current;
    try {
        const QDir dir(folder);
        const QStringList tables =
            dir.entryList({QStringLiteral("*.db")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
        for (const QString &file : tables) {
            current = file;
            if (neverVerified(file))
                continue;
            const QStringList problems = orv::db::verifyTable(folder, file);
            if (problems.isEmpty())
                continue;
            const QString path = dir.filePath(file);
            bool layoutReadable = true;
            try {
                orv::db::tableDefinition(folder, file);
            } catch (const orv::EDatabaseError &) {
                layoutReadable = false;
            }
            if (!layoutReadable && !orv::db::tableExists(folder, file)) {
                // Its making was cut short: it holds no row, so it goes, and the table is
                // made again where it is needed.
                orv::db::rebuildTable(folder, file);
                form.LogError(QStringLiteral("Table Rebuilt"), problems.join(QLatin1String("\r\n")), path);
                continue;
            }
            if (!layoutReadable) {
                // Without its layout no row of the table can be read: rebuilding would
                // only replace it with an empty table, so it is left for repair by hand.
                form.LogError(QStringLiteral("Could not fix Table"), QStringLiteral("ErrorLevel 3"), path);
                sound = false;
                continue;
            }
            const int lost = orv::db::rebuildTable(folder, file);
            orv::db::deleteFilesByMask(folder, QStringLiteral("XXX_.*"));
            QString message = problems.join(QLatin1String("\r\n"));
            if (lost > 0)
                message += QStringLiteral("\r\nSome rows could not be read");
            form.LogError(QStringLiteral("Table Rebuilt"), message, path);
            QCoreApplication::processEvents();
        }
    } catch (const std::exception &e) {
        form.LogError(QStringLiteral("Error during ProcessDBs"), FailureMessage(e), QDir(folder).filePath(current));
        sound = false;
    }
    // Only over a claims table that was found sound: a damaged one names too few folders.
    if (sound) {
        try {
            sweepUnstoredImportFolders(form, folder);
        } catch (const orv::Exception &e) {
            form.LogError(QStringLiteral("Error during ProcessDBs"), e.message(), folder);
        }
    }
    return sound;
}

void RepairAreaCounters(UpdateSteps &form, const QString &claimFolder)
{
    const QString name = QStringLiteral("Areas.db");
    try {
        if (!orv::db::tableExists(claimFolder, name))
            return;
        orv::db::Table areas(claimFolder, name);
        areas.open();
        for (areas.first(); !areas.eof(); areas.next()) {
            if (!AreaCountersBelowBases(areas))
                continue;
            areas.edit();
            RaiseAreaCountersToBases(areas);
            areas.post();
        }
    } catch (const std::exception &e) {
        form.LogError(QStringLiteral("Error during ProcessDBs"), FailureMessage(e), QDir(claimFolder).filePath(name));
    }
}
