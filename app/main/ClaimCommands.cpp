// The main window's claim commands: finding a claim, selecting a drawer's claims,
// closing, copying and trashing claims, emptying the trash, archiving, the estimate
// evaluation, and the document commands of the claim tree's pop-up menu. The work of
// other subsystems is reached through their registered services.
#include "app/main/MainCommandSupport.h"
#include "app/main/MainForm.h"

#include "appcore/AppException.h"
#include "appcore/ClaimCommandServices.h"
#include "appcore/Edition.h"
#include "appcore/NewDocumentRecords.h"
#include "appcore/ProgInfo.h"
#include "claims/ClaimDocuments.h"
#include "claims/ClaimHistory.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Kvwdata.h"
#include "foundation/OutlineRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/WaitAnim.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataGridModel.h"
#include "platform/dataui/SearchDialog.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTreeWidget>

#include <memory>

namespace {

constexpr int kMsgId = 999;
// At most this much of a file number goes into a message.
constexpr int kNumberLength = 128;
// Stands in front of a tree caption; withoutLockMark() cuts it off, since a caption with the mark
// would not equal the same name without it.
const QChar kLockMark(1);

// Reads from the row FolderTable stands on without testing the table, so hasClaimRow() must have
// been true before.
orv::db::Field *claimField(const char *name)
{
    return FolderTable->fieldByName(QLatin1String(name));
}

bool hasClaimRow()
{
    return FolderTable && FolderTable->active() && !FolderTable->isEmpty();
}

bool askYesNo(const QString &text)
{
    return orv::Messages().messageDlg(text, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes;
}

void information(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Information, orv::mbOK);
}

void errorBox(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Error, orv::mbOK);
}

QString callCompany()
{
    return QStringLiteral(", Call ") + GetCompanyName() + QStringLiteral(".");
}

// The current claim's file number, as messages show it, and its folder; false, after the
// path error of the command `verb`, for a folder outside the claim storage.
bool claimInStorage(const char *verb, QString &number, QString &claimDir)
{
    if (!hasClaimRow())
        return false;
    // Both results are set before the path is tested. A file number longer than 128 characters is
    // cut, so `number` must not be used to look a claim up.
    number = claimField("ClaimNumber")->asString().left(kNumberLength);
    claimDir = GetClaimDir();
    if (IsClaimStoragePath(claimDir))
        return true;
    errorBox(QStringLiteral("Path Invalid for ") + QLatin1String(verb) + callCompany());
    return false;
}

// Closes a busy window when the scope ends.
class BusyWindow {
public:
    BusyWindow(const QString &caption, int animation) : m_window(ShowWaitAnim(caption, animation)) {}
    ~BusyWindow() { CloseWaitAnim(m_window); }
    BusyWindow(const BusyWindow &) = delete;
    BusyWindow &operator=(const BusyWindow &) = delete;

private:
    TForm_WaitAnim *m_window;
};

// Holds the claim lock of the current claim for the scope, unless this program holds it
// already (the claim is open here); false when another program holds it.
class ClaimLockHeld {
public:
    ClaimLockHeld()
    {
        // The lock is this program's own when its lock file lies in the current claim's folder.
        // Both paths are made absolute and cleaned first, so that /d/7/ and /d/7 count as the same
        // folder. Only if they differ, or there is no lock file name, is LockCurrentClaim() tried.
        const QString own = LockoutFileName();
        m_ownAlready = !own.isEmpty() && QDir::cleanPath(QFileInfo(own).absolutePath()) ==
                                             QDir::cleanPath(QFileInfo(GetClaimDir()).absoluteFilePath());
        m_held = m_ownAlready || LockCurrentClaim();
    }
    ~ClaimLockHeld()
    {
        // A lock that was there before belongs to the open claim and must outlast this object;
        // letting it go here would leave the open claim unlocked.
        if (m_held && !m_ownAlready)
            UnlockClaim();
    }
    ClaimLockHeld(const ClaimLockHeld &) = delete;
    ClaimLockHeld &operator=(const ClaimLockHeld &) = delete;
    bool held() const { return m_held; }

private:
    bool m_ownAlready = false;
    bool m_held = false;
};

QString withoutLockMark(const QString &caption);

// The section table of the claim tree's current node when that is a document section
// (level 2); null otherwise.
orv::db::Table *currentSection(const QTreeWidget *tree)
{
    QTreeWidgetItem *node = tree->currentItem();
    return node && OutlineLevel(node) == 2 ? qobject_cast<orv::db::Table *>(TMainForm::NodeTable(node)) : nullptr;
}

// Selects the first node whose caption, without the lock mark, is `caption`.
QTreeWidgetItem *selectNodeNamed(QTreeWidget *tree, const QString &caption)
{
    for (int i = 1; i <= OutlineItemCount(tree); ++i)
        if (QTreeWidgetItem *item = OutlineItem(tree, i); item && withoutLockMark(item->text(0)) == caption) {
            tree->setCurrentItem(item);
            return item;
        }
    return nullptr;
}

QString withoutLockMark(const QString &caption)
{
    return caption.startsWith(kLockMark) ? caption.mid(1) : caption;
}

} // namespace

// ---------------------------------------------------------------- find and select

void TMainForm::Find1Click()
{
    // The two tables are made on the first call, owned by the window and found again by object
    // name on later calls; without the names each call would add another pair.
    auto *shadow = findChild<orv::db::Table *>(QStringLiteral("DesignShadow"));
    if (!shadow) {
        shadow = new orv::db::Table(QLatin1String(kDataRootAlias), QStringLiteral("CLAIMS.DB"), this);
        shadow->setObjectName(QStringLiteral("DesignShadow"));
        shadow->setIndexName(QStringLiteral("File Number"));
    }
    auto *search = findChild<orv::db::Table *>(QStringLiteral("DesignTimeDB"));
    if (!search) {
        search = new orv::db::Table(QLatin1String(kDataRootAlias), QStringLiteral("CLAIMS.DB"), this);
        search->setObjectName(QStringLiteral("DesignTimeDB"));
    }
    AbortIfFailed(SafeOpen(shadow, kMsgId));
    // Each table gets its closing scope before the next step that can fail, so a failure to open
    // the second still closes the first. The dialog is declared later and therefore goes before
    // either table is closed.
    const SafeCloseScope closeShadow(shadow);
    AbortIfFailed(SafeOpen(search, kMsgId));
    const SafeCloseScope closeSearch(search);

    orv::dataui::SearchDialog SD1(this);
    SD1.setObjectName(QStringLiteral("SD1"));
    SD1.setWindowTitle(QStringLiteral("Find File"));
    SD1.setSearchTable(search);
    SD1.setShadowTable(shadow);
    SD1.setMaxSize(centralWidget() ? centralWidget()->width() - 20 : width() - 20, 250);
    SD1.setColumns({
        {QStringLiteral("ClaimNumber"), 14, QStringLiteral("Our File #")},
        {QStringLiteral("UsersClaimName"), 18, QStringLiteral("Client Claim #")},
        {QStringLiteral("PolicyNumber"), 17, QStringLiteral("Policy #")},
        {QStringLiteral("Agency"), 20, QStringLiteral("Agency")},
        {QStringLiteral("Carrier"), 20, QStringLiteral("Carrier")},
        {QStringLiteral("ADJLastname"), 20, QStringLiteral("Adjuster")},
        {QStringLiteral("AdjCompany"), 20, QStringLiteral("Adjusting Company")},
        {QStringLiteral("DateOfLoss"), 10, QStringLiteral("Loss Date")},
        {QStringLiteral("Primary Ins Last Name"), 24, QStringLiteral("Insured")},
    });
    if (orv::controls::ShowModal(SD1) == QDialog::Accepted && !search->isEmpty())
        GotoClaim(search->fieldByName(QStringLiteral("ClaimID"))->asInteger());
}

void TMainForm::SelectAllClaimsinDrawer1Click()
{
    orv::dataui::DataGridModel *model = ClaimGrid->gridModel();
    model->selectRange(0, model->rowCount() - 1);
    ClaimGrid->viewport()->update();
    UpdateCommands();
    ClearDetailView();
}

// ---------------------------------------------------------------- close and copy

void TMainForm::CloseClaim1Click()
{
    QString number, claimDir;
    if (!claimInStorage("Close", number, claimDir))
        return;
    if (!askYesNo(QStringLiteral("Closing this file will place a lock on all estimates.\nAny further changes must be done "
                                 "using supplemental estimates.\nForms and Reports will also be locked, but may be "
                                 "unlocked\nif needed.\n\nClose [") +
                  number + QStringLiteral("] Now ?")))
        return;
    // Another workstation working in the claim keeps it: nothing is closed under him.
    const ClaimLockHeld lock;
    if (!lock.held())
        return;

    {
        // The block ends this history object before ReplaceClaimHistory() below reads the claim's
        // history again.
        TKVWHistory history(claimDir);
        if (!IsInEditMode(FolderTable))
            FolderTable->refresh();
        // A claim that already has a closing date keeps it, so closing it again runs the locking
        // anew but does not move the date.
        if (claimField("DClosed")->isNull()) {
            // If the table was already in edit mode, the date joins that edit and posting is left
            // to whoever began it; only an edit begun here is posted here.
            const bool editing = IsInEditMode(FolderTable);
            if (!editing)
                AbortIfFailed(SafeEdit(FolderTable, kMsgId));
            claimField("DClosed")->setValue(QDateTime::currentDateTime());
            if (!editing)
                AbortIfFailed(SafePost(FolderTable, kMsgId));
        }
        LockEstimatesForClose(claimDir, history);
        history.AddAction(haClaimClosed);
        AbortIfFailed(!CopyEmptyClaimComponent(claimDir, QStringLiteral("suplocks.*")));
        LockFormsForClose(claimDir);
        // Unlike the commands that get their service through Registered(), closing does not insist
        // on the report service: when none is registered, an empty function is handed over in its
        // place.
        LockReportsForClose(claimDir, GetClaimCommandServices().lockReport
                                          ? std::function<void(int)>([claimDir](int id) {
                                                GetClaimCommandServices().lockReport(claimDir, id);
                                            })
                                          : std::function<void(int)>());
    }
    // The open claim's own history reads the new actions.
    if (ClaimHistory && QDir::cleanPath(ClaimHistory->ClaimDir()) == QDir::cleanPath(claimDir))
        ReplaceClaimHistory(claimDir);
    BumpClaimVersion();
    CopyClaimRowToClaimDir();
}

void TMainForm::CopyClaim1Click()
{
    QString number, sourceDir;
    if (!claimInStorage("Copy", number, sourceDir))
        return;
    const QString word = CurrentEdition() == Edition::Contractor ? QStringLiteral("File") : QStringLiteral("Claim");
    if (!askYesNo(QStringLiteral("Copy [") + number + QStringLiteral("] to New ") + word))
        return;
    // The source claim is locked in the second slot because the new claim takes the first one. A
    // source that cannot be locked ends the command.
    if (!LockCurrentClaimSlot2())
        return;
    struct Release {
        ~Release()
        {
            // Failures are swallowed because this runs in a destructor: an exception leaving it
            // would end the program.
            orv::IgnoringFailures([] { UnlockClaimSlot2(); });
        }
    } release;

    // A table of its own stays on the source row while SpeedNewClaimClick() moves FolderTable to
    // the new claim. The source's id is read while FolderTable still stands on the source.
    auto source = std::make_unique<orv::db::Table>(FolderTable->databaseName(), FolderTable->tableName());
    source->setIndexName(FolderTable->indexName());
    const int sourceId = claimField("ClaimID")->asInteger();
    AbortIfFailed(SafeOpen(source.get(), kMsgId));
    const SafeCloseScope closeSource(source.get());
    if (!source->locate(QStringLiteral("ClaimID"), {sourceId}))
        return;

    // The new claim holds the first lock; it is let go however the copy ends.
    struct Finish {
        // Local objects end in reverse order: this one first lets the new claim's lock go, then
        // the source table is closed, and last the second slot is released.
        TMainForm *form;
        ~Finish()
        {
            orv::IgnoringFailures([this] {
                form->ClearDetailView();
                UnlockClaim();
                form->UpdateStatusBar();
            });
        }
    } finish{this};

    CopyClaimMode = true;
    {
        // The mode is on only while the new claim is being made. The object clears it even when
        // SpeedNewClaimClick() throws, so a later ordinary new claim is not taken for a copy.
        struct ModeOff {
            bool &mode;
            ~ModeOff() { mode = false; }
        } modeOff{CopyClaimMode};
        SpeedNewClaimClick();
    }
    FreeClaimHistory();
    // The new claim can be missing in three ways: cancelled, no row, or a row that is still the
    // source. Without the last test the source would be treated as its own copy and its folder
    // copied onto itself.
    if (NewClaimCancelled || !hasClaimRow() || claimField("ClaimID")->asInteger() == sourceId)
        return;

    const QString newDir = GetClaimDir();
    // These values identify the new claim. They are kept here because the record copy below brings
    // the source's fields into the new row; put back afterwards, they keep the copy from sharing
    // its number, folder or id with the source.
    const QVariant newNumber = claimField("ClaimNumber")->value();
    const QVariant newClaimDir = claimField("ClaimDir")->value();
    const QVariant newSubDir = claimField("ClaimSubdir")->value();
    const int newId = claimField("ClaimID")->asInteger();
    {
        orv::db::Table target(FolderTable->databaseName(), FolderTable->tableName());
        AbortIfFailed(SafeOpen(&target, kMsgId));
        const SafeCloseScope closeTarget(&target);
        if (!target.locate(QStringLiteral("ClaimID"), {newId}))
            return;
        AbortIfFailed(SafeEdit(&target, kMsgId));
        CopyRecordFields(source.get(), &target);
        target.fieldByName(QStringLiteral("ClaimNumber"))->setValue(newNumber);
        target.fieldByName(QStringLiteral("ClaimDir"))->setValue(newClaimDir);
        target.fieldByName(QStringLiteral("ClaimSubdir"))->setValue(newSubDir);
        target.fieldByName(QStringLiteral("ClaimID"))->setAsInteger(newId);
        SafePostOrAbort(&target, kMsgId);
    }
    // A failed file copy is reported, but the new claim stays and the routine goes on with what
    // was copied.
    if (!CopyClaimComponent(sourceDir, newDir, QStringLiteral("*.*")))
        errorBox(QStringLiteral("System cannot completely copy claim component files") + callCompany());
    // The row was changed through `target`, so FolderTable has to read it again; it is then put on
    // the new claim before the calls and the grid selection that follow.
    FolderTable->refresh();
    FolderTable->locate(QStringLiteral("ClaimID"), {newId});
    SetClaimServerVersion(0, 1);
    // Comes after the file copy, so nothing taken over from the source folder can replace the row
    // written here.
    CopyClaimRowToClaimDir();

    orv::dataui::DataGridModel *model = ClaimGrid->gridModel();
    model->clearSelection();
    if (model->currentRow() >= 0)
        model->selectRow(model->currentRow());
    ClaimGrid->viewport()->update();
}

// ---------------------------------------------------------------- the trash

void TMainForm::DeleteClaim1Click()
{
    if (!hasClaimRow())
        return;
    const QString trash = QStringLiteral("trash");
    // Trashing only moves claims to the trash drawer; EmptyTrash1Click() deletes them. The
    // selection counts from two claims on; with one or none selected the current row is moved.
    if (SelectedClaimCount() >= 2) {
        MoveSelectedClaims(kTrashDrawer, -1, trash, QStringLiteral("Move Selected Claims into The Trash"),
                           QStringLiteral("Moving Selected Claims to the Trash"));
    } else {
        MoveCurrentClaim(kTrashDrawer, -1, trash,
                         QStringLiteral("Move [") + claimField("ClaimNumber")->asString() + QStringLiteral("] into the trash"));
    }
}

void TMainForm::EmptyTrash1Click()
{
    if (!FolderTable || !FolderTable->active())
        return;
    if (!askYesNo(QStringLiteral("Delete all files in trash")))
        return;
    {
        // Declared first and so ended last: the controls stay suspended until RestoreView has put
        // filter and row back.
        const ControlsSuspended suspended(FolderTable);
        const orv::db::Bookmark remembered = FolderTable->bookmark();
        FilterClaimGrid(kTrashDrawer, CurrentUserID);
        struct RestoreView {
            TMainForm *form;
            orv::db::Bookmark remembered;
            ~RestoreView()
            {
                orv::IgnoringFailures([this] {
                    if (form->IsTrashTab())
                        return;
                    int userId = CurrentUserID;
                    QString folder;
                    // Tabs are numbered from 1 across both tab sets, those of TabSet2 following
                    // those of TabSet1. With four tabs in TabSet1, index 1 there is tab 2, and
                    // index 2 in TabSet2 is tab 4 + 2 + 1 = 7.
                    const int tab = form->IsUserDrawerTab() ? form->TabIndex(form->TabSet1) + 1
                                                            : form->TabSet1->count() + form->TabIndex(form->TabSet2) + 1;
                    form->FilterClaimGrid(form->GetDrawerOfTab(tab, true, userId, folder), userId);
                    if (remembered.isValid() && FolderTable->bookmarkValid(remembered))
                        FolderTable->gotoBookmark(remembered);
                });
            }
        } restoreView{this, remembered};

        if (!FolderTable->isEmpty()) {
            int remaining = FolderTable->recordCount();
            ProgressShown progress(QStringLiteral("Empty The Trash"), remaining);
            int skipped = 0;
            FolderTable->first();
            // A delete brings the next row up by itself, so only a refused claim needs next().
            // `remaining` counts the claims still there and `skipped` those passed over; when they
            // are equal, only refused ones are left. Three claims with the second refused:
            // remaining 2, skipped 1, remaining 1, end.
            while (!FolderTable->eof() && skipped < remaining) {
                if (DeleteClaimUnderLock([] { AbortIfFailed(SafeDelete(FolderTable, kMsgId)); })) {
                    --remaining;
                } else {
                    ++skipped;
                    FolderTable->next();
                }
                progress.advance();
            }
        }
    }
    FolderTable->refresh();
    ClaimGrid->viewport()->update();
    UpdateStatusBar();
}

// ---------------------------------------------------------------- archives

void TMainForm::ArchiveClaim1Click()
{
    const auto &archive = Registered(GetClaimCommandServices().archiveClaims, "archiveClaims");
    if (!hasClaimRow())
        return;
    orv::dataui::DataGridModel *model = ClaimGrid->gridModel();
    const orv::db::Bookmark remembered = FolderTable->bookmark();
    {
        const ControlsSuspended suspended(FolderTable);
        // With nothing selected the current row is selected, so that the grid handed to the
        // service has a selection to work on; it is cleared again afterwards.
        if (model->selectedCount() == 0 && model->currentRow() >= 0)
            model->selectRow(model->currentRow());
        archive(this, ClaimGrid, 1);
        model->clearSelection();
    }
    if (remembered.isValid() && FolderTable->bookmarkValid(remembered))
        FolderTable->gotoBookmark(remembered);
    UpdateStatusBar();
    ClearDetailView();
    UpdateCommands();
    ClaimGrid->viewport()->update();
}

// Needs no current claim: the service gets no grid, and 0 instead of the 1 that archiving passes.
void TMainForm::UnarcClaim1Click()
{
    const auto &archive = Registered(GetClaimCommandServices().archiveClaims, "archiveClaims");
    archive(this, nullptr, 0);
}

// ---------------------------------------------------------------- estimate evaluation

void TMainForm::ClaimScore1Click()
{
    const auto &evaluate = Registered(GetClaimCommandServices().evaluateEstimates, "evaluateEstimates");
    if (!hasClaimRow())
        return;
    const ControlsSuspended suspended(FolderTable);
    if (SelectedClaimCount() > 1) {
        information(QStringLiteral("There are multiple claims selected.\r\n\r\nClaim scoring can score only one claim at a time."));
        return;
    }
    const ClaimLockHeld lock;
    if (!lock.held())
        return;
    const QString claimDir = GetClaimDir();
    if (!orv::db::tableExists(claimDir, QStringLiteral("Estimate.db"))) {
        information(QStringLiteral("There is no estimate in the current claim to evaluate."));
        return;
    }
    QStringList folders;
    {
        const BusyWindow busy(QStringLiteral("Evaluating Estimate"), aviFindFolder);
        orv::db::Table estimates(claimDir, QStringLiteral("Estimate.db"));
        AbortIfFailed(SafeOpen(&estimates, kMsgId));
        const SafeCloseScope closer(&estimates);
        // The list gets one entry for each type in this order, since its strings can be told apart
        // only by position. A type with no matching record, or whose database cannot be selected,
        // takes an empty string: with only types 2 and 9 present the list is folder, empty,
        // folder.
        for (const int type : {2, 8, 9}) {
            estimates.setFilter(QStringLiteral("(EstimateType = ") + QString::number(type) +
                                QStringLiteral(") and (UniqueTransaction > 0)"));
            estimates.setFiltered(true);
            estimates.first();
            // The tests run left to right: the field values are read only when there is a record
            // and a registry. GetDatabaseDir() is asked right after Select() has chosen the
            // database of this record.
            if (estimates.eof() || !DBRegistry ||
                !DBRegistry->Select(estimates.fieldByName(QStringLiteral("DatabaseName"))->asString(),
                                    estimates.fieldByName(QStringLiteral("GMTName"))->asString()))
                folders << QString();
            else
                folders << DBRegistry->GetDatabaseDir();
        }
        estimates.setFiltered(false);
        estimates.setFilter(QString());
    }
    // Has the form Last, First I; without an initial the space after the first name is left over,
    // and the trimming below removes it.
    const QString insured = claimField("PRIMARY INS LAST NAME")->asString() + QStringLiteral(", ") +
                            claimField("PRIMARY INS FIRST NAME")->asString() + QLatin1Char(' ') +
                            claimField("PRIMARY INS INITIAL")->asString();
    evaluate(this, claimField("ClaimID")->asInteger(), folders, claimDir, insured.trimmed(),
             claimField("PolicyNumber")->asString(), claimField("ClaimNumber")->asString());
}

// ---------------------------------------------------------------- the claim tree's pop-up menu

void TMainForm::Delete1Click()
{
    // Documents are the nodes at level 3 with an id that is not negative; their section's table
    // hangs on the parent node.
    QTreeWidgetItem *node = ODetails->currentItem();
    if (!node || OutlineLevel(node) != 3 || NodeId(node) < 0)
        return;
    auto *section = qobject_cast<orv::db::Table *>(NodeTable(node->parent()));
    if (!section)
        return;
    const QString text = node->text(0);
    if (!askYesNo(QStringLiteral("Delete [") + text + QStringLiteral("]")))
        return;
    const BusyWindow busy(QStringLiteral("Deleting ") + text, aviDeleteFile);
    const int id = NodeId(node);
    // Deleting the current node makes the tree pick another one, so the flag is up meanwhile.
    // Resume lowers it on every way out.
    TreeClickSuppressed = true;
    struct Resume {
        bool &suppressed;
        ~Resume() { suppressed = false; }
    } resume{TreeClickSuppressed};
    if (!DeleteSectionDocument(section, id, [this] { CloseShownDocument(); }))
        return;
    if (void *block = NodeBlock(node)) {
        FreeTrackedMem(block, 4, QStringLiteral("Delete1Click"));
        SetNodeBlock(node, nullptr);
    }
    delete node;
    ODetails->setCurrentItem(nullptr);
    LastOpenedNodeIndex = -1;
    // Lowered by hand, ahead of Resume, because ODetailsClick() is to run with the flag down.
    TreeClickSuppressed = false;
    ODetailsClick();
}

void TMainForm::Restore1Click()
{
    orv::db::Table *section = currentSection(ODetails);
    if (!section)
        return;
    bool restored = false;
    // A section whose table does not exist ends in the same message as one with nothing to bring
    // back. The busy window is gone before the tree is built or the message shown.
    if (orv::db::tableExists(section->databaseName(), section->tableName())) {
        const BusyWindow busy(QStringLiteral("Restoring ") + RestoreKindName(section->property("Tag").toInt()), aviCopyFile);
        restored = RestoreSectionDocument(section);
    }
    if (restored)
        BuildClaimTree();
    else
        information(QStringLiteral("Nothing Found to Restore"));
}

void TMainForm::Pack1Click()
{
    orv::db::Table *section = currentSection(ODetails);
    if (!section || !orv::db::tableExists(section->databaseName(), section->tableName()))
        return;
    const QString name = PackKindName(section->property("Tag").toInt());
    const QString question = QStringLiteral("\"Pack\" will permanently delete all items that have been marked\r\nfor deletion "
                                            "(using the \"Delete\" option).\r\nThis will reduce disk space usage, if any "
                                            "items have been previous deleted.\r\n\r\n") +
                             QStringLiteral("Are you sure you want to \"Pack\" %1?").arg(name);
    if (orv::Messages().messageDlg(question, orv::MsgDlgType::Warning, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    const BusyWindow busy(QStringLiteral("Packing ") + name, aviDeleteFile);
    // A packing error of either kind ends here with a message instead of leaving the command. The
    // handlers differ in how they get the text: message() as it is, what() converted from the
    // local 8-bit encoding.
    try {
        PackSectionTable(section);
    } catch (const orv::Exception &e) {
        errorBox(QStringLiteral("Error While Packing Database") + e.message());
    } catch (const std::exception &e) {
        errorBox(QStringLiteral("Error While Packing Database") + QString::fromLocal8Bit(e.what()));
    }
}

void TMainForm::Lock1Click()
{
    orv::db::Table *section = currentSection(ODetails);
    const int kind = section ? section->property("Tag").toInt() : 0;
    if (kind != 2 && kind != 8 && kind != 9)
        return;
    QString description;
    {
        const BusyCursor cursor;
        // The open claim's history is used when there is one; otherwise `own` holds a temporary
        // object until the end of the block, so `history` must not be used after it.
        std::unique_ptr<TKVWHistory> own;
        TKVWHistory *history = ClaimHistory;
        if (!history) {
            own = std::make_unique<TKVWHistory>(GetClaimDir());
            history = own.get();
        }
        description = LockSectionEstimate(section, kind, ODetails->currentItem()->text(0), *history);
    }
    BuildClaimTree();
    // The tree was rebuilt, so the node is looked up again by the description that the locking
    // returned; selectNodeNamed() leaves out the lock mark its caption may now have.
    if (!description.isEmpty())
        selectNodeNamed(ODetails, description);
    UpdateCommands();
}

void TMainForm::MultiDeleteMenuClick()
{
    const auto &multiDelete = Registered(GetClaimCommandServices().multiDelete, "multiDelete");
    QTreeWidgetItem *node = ODetails->currentItem();
    const QObject *section = node ? NodeTable(node) : nullptr;
    if (!section)
        return;
    // Copied now because the tree is rebuilt before the caption is needed again.
    const QString text = node->text(0);
    int formKind = -1;
    // Section tags and form kinds are numbered differently: tag 3 gives kind 4, while tag 4 gives
    // kind 3. A tag not listed leaves -1, so the service is not called, yet the tree is still
    // rebuilt.
    switch (section->property("Tag").toInt()) {
    case 1: formKind = 1; break;
    case 3: formKind = 4; break;
    case 4: formKind = 3; break;
    case 7: formKind = 0; break;
    case 11: formKind = 5; break;
    case 16: formKind = 2; break;
    case 17: formKind = 6; break;
    default: break;
    }
    if (formKind >= 0)
        multiDelete(this, formKind);
    BuildClaimTree();
    selectNodeNamed(ODetails, text);
    UpdateCommands();
}

void TMainForm::Mnu_TemplatesClick()
{
    const auto &fromTemplate = Registered(GetClaimCommandServices().formFromTemplate, "formFromTemplate");
    orv::db::Table *section = currentSection(ODetails);
    if (!section)
        return;
    QString description;
    {
        const BusyCursor cursor;
        // A table named Form.db gives the base name FORM in capitals. The form tables are seen to
        // before the section is opened.
        if (QFileInfo(section->tableName()).completeBaseName().toUpper() == QLatin1String("FORM"))
            EnsureFormTables(GetClaimDir());
        AbortIfFailed(SafeOpen(section, kMsgId));
        const SafeCloseScope closer(section);
        if (section->property("Tag").toInt() == 4)
            fromTemplate(section);
        if (!section->isEmpty())
            description = section->fieldByName(QStringLiteral("Description"))->asString();
    }
    BuildClaimTree();
    if (QTreeWidgetItem *item = selectNodeNamed(ODetails, description))
        item->setExpanded(true);
    UpdateCommands();
}

void TMainForm::Thumbnails1Click()
{
    const auto &preview = Registered(GetClaimCommandServices().previewThumbnails, "previewThumbnails");
    orv::db::Table *section = currentSection(ODetails);
    if (!section)
        return;
    QTreeWidgetItem *node = ODetails->currentItem();
    QString folder;
    QList<ThumbnailPhoto> photos;
    if (!preview(this, QStringLiteral("ORVANE Photo Preview"), QDir::homePath(), QStringLiteral("thumb.dat"),
                 orv::db::Session::instance().privateDir(), folder, photos))
        return;
    // Cuts trailing slashes but keeps the root: /a/b// becomes /a/b, and / stays.
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    const QString claimDir = GetClaimDir();
    QTreeWidgetItem *first = nullptr;
    for (const ThumbnailPhoto &photo : photos) {
        EnsureImageTable(claimDir);
        AbortIfFailed(SafeOpen(section, kMsgId));
        // The table is opened and closed once for each photo, so a failure ends with the earlier
        // photos already posted.
        const SafeCloseScope closer(section);
        AbortIfFailed(SafeAppend(section, kMsgId));
        InitImageRecord(section);
        section->fieldByName(QStringLiteral("Description"))->setAsString(photo.description);
        // An invalid date is stored as null.
        section->fieldByName(QStringLiteral("Date"))->setValue(photo.date.isValid() ? QVariant(photo.date) : QVariant());
        section->fieldByName(QStringLiteral("Comment"))->setAsString(photo.comment);
        QFile picture(QDir(folder).filePath(photo.fileName));
        // A picture that cannot be opened leaves ImageData unset here, and the record is posted
        // all the same.
        if (picture.open(QIODevice::ReadOnly))
            section->fieldByName(QStringLiteral("ImageData"))->setValue(picture.readAll());
        SafePostOrAbort(section, kMsgId);
        const int id = section->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        // AddIdNode() stands to the left of && so that it runs for each photo; `first` keeps only
        // the earliest node added, which is the last child at that moment.
        if (AddIdNode(id, node, section->fieldByName(QStringLiteral("Description"))->asString()) && !first)
            first = node->child(node->childCount() - 1);
    }
    if (first) {
        node->setExpanded(true);
        ODetails->setCurrentItem(first);
        ODetailsClick();
    }
}
