#include "pricing/GmtRoutines.h"

#include "appcore/ProgInfo.h"
#include "areas/Listsave.h"
#include "areas/MTCom1.h"
#include "controls/ModalRunner.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimFiles.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/StringTable.h"
#include "foundation/WindowRoutines.h"
#include "foundation/waitloaddb.h"
#include "platform/core/FileLock.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "pricing/Dbarc.h"
#include "pricing/Dbpick.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Sets DbOperationBusy for a scope.
class BusyOperation {
public:
    BusyOperation() { DbOperationBusy = true; }
    ~BusyOperation() { DbOperationBusy = false; }
    BusyOperation(const BusyOperation &) = delete;
    BusyOperation &operator=(const BusyOperation &) = delete;
};

QString ggmtFolder()
{
    return QDir(DataRoot()).filePath(QStringLiteral("GGMT"));
}

// The GMT folder's files in the order the delete goes through them.
const char *const kGMTMasks[] = {"id.*",    "pubs.*",    "crews.*",    "subcrews.*", "hourly.*",
                                 "items.*", "locfacs.*", "locfacs5.*", "id_orig.*"};

} // namespace

QString GetNewGMTFolderName()
{
    return ClaimNewGMTFolder(DBRegistry->GetDatabaseDir());
}

bool CopyGMT(const QString &name)
{
    const QString source = DBRegistry->GetGMTDir();
    const QString target = QDir(DBRegistry->GetDatabaseDir()).filePath(name);
    if (!QDir().mkpath(target))
        throw orv::EFileError(QStringLiteral("Could not make the folder ") + target);
    try {
        for (const QFileInfo &file : QDir(source).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (IsTableCompanionFile(file.fileName()))
                continue;
            if (file.suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0)
                orv::db::copyTable(source, file.fileName(), target, file.fileName());
            else
                CopyFileOrRaise(file.filePath(), QDir(target).filePath(file.fileName()));
        }
        if (orv::db::findEntryNoCase(target, QStringLiteral("ID_ORIG.DB")).isEmpty())
            orv::db::copyTable(source, QStringLiteral("ID.DB"), target, QStringLiteral("ID_ORIG.DB"));
    } catch (const orv::Exception &e) {
        orv::Messages().messageDlg(e.message() + QStringLiteral("\r\n") + QStringLiteral("Copy GMT Failed, Call ")
                                       + GetCompanyName() + QStringLiteral("."),
                                   orv::MsgDlgType::Error, orv::mbOK, 0);
        // A half-copied GMT would price estimates with missing prices: it goes.
        QDir(target).removeRecursively();
        if (QFileInfo::exists(target))
            orv::IgnoringFailures([&] { DeferFolderDelete(target); });
        return false;
    }
    return true;
}

void DeleteCurrentGMT()
{
    if (!PickEstimateDatabase() || !DBRegistry->Selected)
        return;
    if (!DBRegistry->IsUserGMT())
        return orv::InformUser(QStringLiteral("Cannot Delete Standard Global Mod Tables."));
    const QString database = DBRegistry->GetDatabaseName();
    const QString gmt = DBRegistry->GetGMTName();
    if (orv::Messages().messageDlg(QStringLiteral("Delete [") + database + QStringLiteral(" - ") + gmt
                                       + QStringLiteral("]"),
                                   orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo, 0)
        != orv::mrYes)
        return;
    const QString folder = DBRegistry->GetGMTDir();
    ClearLoadedDb();
    BusyOperation busy;
    TWaitForm wait;
    wait.SetCaption(QStringLiteral("Delete GPT"));
    wait.SetStep(5);
    wait.SetProgress(0, 100);

    QDir().mkpath(ggmtFolder());
    bool archived = false;
    {
        TDBArcDialog dialog(nullptr, &wait, true);
        dialog.EArcName->setText(
            QDir(ggmtFolder()).filePath(MakeUniqueFileName(ggmtFolder(), QStringLiteral(".GMT"))));
        dialog.CBDB->setCurrentIndex(dialog.CBDB->findText(database));
        dialog.CBDBChange();
        dialog.CBGMT->setCurrentIndex(dialog.CBGMT->findText(gmt));
        dialog.ArchiveBtnClick();
        archived = dialog.Succeeded;
    }
    // Without a complete archive the GMT stays: the dialog said why.
    if (archived) {
        for (const char *mask : kGMTMasks)
            DeleteFilesByMask(folder, QLatin1String(mask));
        if (!QDir().rmdir(folder))
            orv::IgnoringFailures([&] { DeferFolderDelete(folder); });
    }
    DBRegistry->Rescan();
}

void RestoreGMT()
{
    TListSaveForm list;
    list.setWindowTitle(QStringLiteral("GMT Restore"));
    list.cb->clear();
    {
        TDBArcDialog reader(nullptr, nullptr, false);
        const QDir ggmt(ggmtFolder());
        for (const QString &file : ggmt.entryList({QStringLiteral("*.GMT")}, QDir::Files, QDir::Name)) {
            const QString path = ggmt.filePath(file);
            reader.EArcName->setText(path);
            if (reader.ArchiveValid() && DBRegistry->Exists(reader.ArchiveId().Parent, QString()))
                list.cb->addItem(reader.ArchiveId().Parent + QStringLiteral(" - ") + reader.ArchiveId().Name, path);
        }
    }
    if (list.cb->count() == 0)
        return orv::InformUser(QStringLiteral("Nothing Found To Restore"));
    list.cb->setCurrentIndex(0);
    list.Message1->setText(QStringLiteral("Choose The GMT To Restore"));
    list.Message2->setText(QStringLiteral("From the list below."));
    if (orv::controls::ShowModal(list) != QDialog::Accepted || list.cb->currentIndex() < 0)
        return;
    const QString archive = list.cb->currentData().toString();
    bool restored = false;
    {
        TWaitForm wait;
        wait.SetCaption(QStringLiteral("Restore GMT"));
        wait.SetStep(5);
        wait.SetProgress(0, 100);
        TDBArcDialog dialog(nullptr, &wait, false);
        dialog.EArcName->setText(archive);
        BusyOperation busy;
        dialog.ArchiveBtnClick();
        restored = dialog.Succeeded || dialog.Declined;
    }
    // The archive may be the only copy of the GMT: it goes only after a complete restore
    // (or when the user declined it), never after a failure.
    if (restored)
        QFile::remove(archive);
}

void AddModificationTable()
{
    for (;;) {
        QString name = QStringLiteral("Untitled Global Mod Table");
        if (!orv::Messages().inputQuery(QStringLiteral("GMT Creation"), QStringLiteral("Enter New GMT Name"), name))
            return;
        const QString upper = name.toUpper();
        if (upper.isEmpty()) {
            orv::WarnUser(QStringLiteral("GMT Table Name Cannot Be Blank!"));
            continue;
        }
        if (upper.contains(QLatin1String("ORVANE"))) {
            orv::WarnUser(QStringLiteral("'ORVANE' Cannot Be In The Name!"));
            continue;
        }
        if (!PickEstimateDatabase() || !DBRegistry->Selected)
            return;
        const QString database = DBRegistry->GetDatabaseName();
        if (DBRegistry->Exists(database, name)) {
            orv::WarnUser(QStringLiteral("Name '") + name + QStringLiteral("' is already used, please choose another name."));
            continue;
        }
        ClearLoadedDb();
        QString folder;
        {
            BusyCursor cursor;
            folder = GetNewGMTFolderName();
            if (!CopyGMT(folder))
                return;
        }
        const QString gmtDir = QDir(DBRegistry->GetDatabaseDir()).filePath(folder);
        orv::db::Table id(gmtDir, QStringLiteral("ID.db"));
        if (!SafeOpen(&id, SGeneralDatabaseException) && !SafeEdit(&id, SGeneralDatabaseException)) {
            id.fieldByName(QStringLiteral("Name"))->setAsString(name);
            id.fieldByName(QStringLiteral("Parent"))->setAsString(database);
            id.fieldByName(QStringLiteral("Owner"))->setAsString(CurrentUserName);
            id.fieldByName(QStringLiteral("ReadOnly"))->setAsBoolean(false);
            SafePost(&id, SGeneralDatabaseException);
        }
        SafeClose(&id, SGeneralDatabaseException);
        DBRegistry->Rescan();
        return;
    }
}

void ShowGMTArchiveDialog(QWidget *owner, bool archive)
{
    ClearLoadedDb();
    std::unique_ptr<TDBArcDialog> dialog(TDBArcDialog::CreateForMode(owner, nullptr, archive));
    orv::controls::ShowModal(*dialog);
}

namespace {

const QString kClaimMark = QStringLiteral(".installing.");

QString lockFileOf(const QString &claim)
{
    return claim + QStringLiteral(".lck");
}

bool renameFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A delivered archive claimed by this program: renamed to a name of its own, with a lock
// file beside it that is held while the archive is installed. The operating system drops
// the lock when the program ends, so a claim whose lock is free was left by a program
// that is gone (a crash) and is taken over; one whose lock is held is being installed.
class UpdateClaim {
public:
    explicit UpdateClaim(const QString &claimed) : m_claimed(claimed) {}
    ~UpdateClaim() { release(); }
    UpdateClaim(const UpdateClaim &) = delete;
    UpdateClaim &operator=(const UpdateClaim &) = delete;

    const QString &path() const { return m_claimed; }

    // Claims the file at `path`: a delivered archive, or another program's claim whose
    // program is gone. False when someone else has it.
    bool take(const QString &path, bool othersClaim)
    {
        m_lock = orv::FileLock::tryLockDeletable(lockFileOf(m_claimed));
        if (!m_lock)
            return false;
        orv::FileLock theirs;
        if (othersClaim) {
            theirs = orv::FileLock::tryLockDeletable(lockFileOf(path));
            if (!theirs) { // its program is installing it
                release();
                return false;
            }
        }
        const bool renamed = renameFile(path, m_claimed);
        if (theirs) {
            QFile::remove(lockFileOf(path));
            theirs.unlock();
        }
        if (!renamed)
            release();
        return renamed;
    }

    void release()
    {
        if (!m_lock)
            return;
        QFile::remove(lockFileOf(m_claimed));
        m_lock.unlock();
    }

private:
    QString m_claimed;
    orv::FileLock m_lock;
};

struct UpdateArchive {
    QString archive; // as delivered
    QString path;    // where it is now: the delivered name, or a claim left by a crash
};

// The archives waiting in the folder, in the order of their delivered names; a lock file
// left beside no claim is removed.
QList<UpdateArchive> waitingUpdates(const QDir &dir)
{
    QList<UpdateArchive> found;
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString name = file.fileName();
        const qsizetype mark = name.lastIndexOf(kClaimMark);
        if (mark > 0 && name.endsWith(QLatin1String(".lck"))) {
            const QString claim = file.filePath().chopped(4);
            if (!QFileInfo::exists(claim))
                if (orv::FileLock orphan = orv::FileLock::tryLockDeletable(file.filePath()))
                    QFile::remove(file.filePath());
            continue;
        }
        const QString delivered = mark > 0 ? name.left(mark) : name;
        if (QFileInfo(delivered).suffix().toUpper() != QLatin1String("GMT"))
            continue;
        found.append({dir.filePath(delivered), file.filePath()});
    }
    std::stable_sort(found.begin(), found.end(), [](const UpdateArchive &a, const UpdateArchive &b) {
        return QFileInfo(a.archive).fileName() < QFileInfo(b.archive).fileName();
    });
    return found;
}

} // namespace

void ImportUpdateGMTs()
{
    const QString updates = orv::db::findEntryNoCase(DataRoot(), QStringLiteral("Updates"));
    if (updates.isEmpty())
        return;
    const QDir dir(QDir(DataRoot()).filePath(updates));
    // Archives that failed in this run are named once and then left alone.
    static QSet<QString> failed;
    const QString claimTag = kClaimMark + QUuid::createUuid().toString(QUuid::Id128);

    for (const UpdateArchive &update : waitingUpdates(dir)) {
        const QString &archive = update.archive;
        if (failed.contains(archive))
            continue;
        const QFileInfo file(archive);
        const QString notes = QDir(file.absolutePath()).filePath(file.completeBaseName() + QStringLiteral(".txt"));
        // Whoever claims the archive installs it; another workstation starting at the
        // same moment finds it gone, or its claim held.
        UpdateClaim claim(archive + claimTag);
        if (!claim.take(update.path, update.path != archive))
            continue;
        const QString &claimed = claim.path();
        bool installed = false;
        try {
            auto wait = std::make_unique<TWaitForm>();
            wait->SetCaption(QStringLiteral("Adding New GMT"));
            wait->SetStep(5);
            wait->SetProgress(0, 100);
            TMTCom1 comments;
            {
                TDBArcDialog dialog(nullptr, wait.get(), false);
                dialog.EArcName->setText(claimed);
                dialog.ArchiveBtnClick();
                installed = dialog.Succeeded || dialog.Declined;
            }
            if (installed) {
                QFile::remove(claimed);
            } else {
                // Kept under its own name for the next start; the dialog named it, and
                // it is not tried again in this run.
                renameFile(claimed, archive);
                failed.insert(archive);
                continue; // its notes wait with it
            }
            claim.release();
            wait.reset();
            comments.setWindowTitle(QStringLiteral("Add New GMT"));
            comments.Memo1->setVisible(true);
            QFile text(notes);
            if (!text.open(QIODevice::ReadOnly))
                throw orv::EFileError(notes);
            comments.Memo1->setPlainText(QString::fromLocal8Bit(text.readAll()));
            text.close();
            orv::controls::ShowModal(comments);
            QFile::remove(notes);
        } catch (const std::exception &) {
            // The pick-up stops here; the other archives wait for the next time.
            if (installed)
                QFile::remove(notes);
            else
                renameFile(claimed, archive);
            break;
        }
    }
}
