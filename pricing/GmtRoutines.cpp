#include "pricing/GmtRoutines.h"

#include "app/core/ProgInfo.h"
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

#include <memory>

namespace {

void inform(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Information, orv::mbOK, 0);
}

void warn(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Warning, orv::mbOK, 0);
}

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
        return inform(QStringLiteral("Cannot Delete Standard Global Mod Tables."));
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
        return inform(QStringLiteral("Nothing Found To Restore"));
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
            warn(QStringLiteral("GMT Table Name Cannot Be Blank!"));
            continue;
        }
        if (upper.contains(QLatin1String("ORVANE"))) {
            warn(QStringLiteral("'ORVANE' Cannot Be In The Name!"));
            continue;
        }
        if (!PickEstimateDatabase() || !DBRegistry->Selected)
            return;
        const QString database = DBRegistry->GetDatabaseName();
        if (DBRegistry->Exists(database, name)) {
            warn(QStringLiteral("Name '") + name + QStringLiteral("' is already used, please choose another name."));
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

void ImportUpdateGMTs()
{
    const QString updates = orv::db::findEntryNoCase(DataRoot(), QStringLiteral("Updates"));
    if (updates.isEmpty())
        return;
    const QDir dir(QDir(DataRoot()).filePath(updates));
    // Archives that failed in this run are named once and then left alone.
    static QSet<QString> failed;
    const QString claimTag = QStringLiteral(".installing.") + QUuid::createUuid().toString(QUuid::Id128);

    for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (file.suffix().toUpper() != QLatin1String("GMT"))
            continue;
        const QString archive = file.filePath();
        if (failed.contains(archive))
            continue;
        const QString notes = QDir(file.absolutePath()).filePath(file.completeBaseName() + QStringLiteral(".txt"));
        // The claim: whoever renames the archive installs it; another workstation
        // starting at the same moment finds it gone.
        const QString claimed = archive + claimTag;
        if (std::rename(QFile::encodeName(archive).constData(), QFile::encodeName(claimed).constData()) != 0)
            continue;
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
                std::rename(QFile::encodeName(claimed).constData(), QFile::encodeName(archive).constData());
                failed.insert(archive);
                continue; // its notes wait with it
            }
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
            break;
        }
    }
}
