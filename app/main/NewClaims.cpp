// New claims and new documents: the new-claim command (a plain claim, a claim set up by a
// wizard, or the set-up of a claim an import has just delivered) and the new-document
// commands of the tree, the "Cl&aim" menu and the tool bar.
#include "app/main/MainForm.h"

#include "appcore/DocumentForms.h"
#include "appcore/Edition.h"
#include "appcore/EstimateSupplements.h"
#include "appcore/NewDocumentRecords.h"
#include "appcore/ProgInfo.h"
#include "claims/ClaimHistory.h"
#include "claims/DrawerNumbering.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/OutlineRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WaitAnim.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>

namespace {

constexpr int kMsgId = 999;
// The answer of AddSectionDocument when no row was added. It is the one-character string of code 1
// and not an empty string, because a new row whose Description is empty is still a success and
// must stay distinguishable.
const QString kNothingAdded = QString(QChar(1));

void error(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Error, orv::mbOK);
}

// An empty directory name answers false before any lookup, and the file name is matched without
// regard to case. Both the choice of import mode and the coverage steps of RunSetupWizard depend
// on this marker.
bool hasImportMarker(const QString &claimDir)
{
    return !claimDir.isEmpty() && !orv::db::findEntryNoCase(claimDir, QStringLiteral("Import_Claim.txt")).isEmpty();
}

// Reads and writes go to whatever row the claim table stands on at that moment, so a caller must
// have the right claim current and, before writing, the table in edit or append mode.
orv::db::Field *claimField(const char *name)
{
    return FolderTable->fieldByName(QLatin1String(name));
}

// The claim defaults of the user's preferences, for every field; with `onlyEmpty` a
// field that holds a value keeps it (a claim delivered by an import).
void setClaimDefaults(bool onlyEmpty)
{
    // Null and the empty string both count as empty here, so with `onlyEmpty` either of them is
    // filled and any other text is kept.
    auto fill = [onlyEmpty](const char *field, const QVariant &value) {
        orv::db::Field *f = claimField(field);
        if (onlyEmpty && !f->isNull() && !f->asString().isEmpty())
            return;
        // A preference that is not set arrives as an empty string and is stored as null, so a new
        // claim does not carry empty text in, say, its date of loss.
        if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
            f->clear();
        else
            f->setValue(value);
    };
    auto pref = [](const char *key) { return ReadUserPrefString(QLatin1String(key), QString()); };
    // This field is a number, and 0 counts as not set. The text test in `fill` would see "0" as a
    // value and keep it, so the field is tested on its own.
    if (!onlyEmpty || claimField("NTypeOfClaim")->asInteger() == 0)
        claimField("NTypeOfClaim")->setAsInteger(1);
    fill("TypeOfClaim", QStringLiteral("PROPERTY"));
    fill("TypeOfPolicy", QStringLiteral("Homeowners"));
    fill("TypeOfLoss", pref("LN-Ltype"));
    fill("Catnumber", pref("LN-cat"));
    fill("Lcity", pref("LN-LCity"));
    fill("Primary Ins City", pref("LN-LCity"));
    fill("Lstate", pref("LN-LState"));
    fill("Primary Ins State", pref("LN-LState"));
    fill("DateOfLoss", pref("LN-Ldate"));
    for (const char *type : {"Primary Ins Type", "Secondary Ins Type", "Other Ins Type"})
        fill(type, QStringLiteral("Individual"));
}

// -1 stands for no default contact. The value is passed on to AssignContactToClaim as it is; only
// the copying of the adjuster's rates is made to depend on it.
int contactPref(const char *key)
{
    return ReadUserPrefInt(QLatin1String(key), -1);
}

} // namespace

// ---------------------------------------------------------------- new claims

void TMainForm::DiscardNewClaim(int claimId, bool posted, const QString &newFolder, const orv::db::Bookmark &previous)
{
    // Nothing of the half-made claim stays: its row, its folder.
    orv::IgnoringFailures([&] {
        // An append or edit still pending has to be dropped first, as the failure may have come
        // before the first post or in the later edit that assigns the contacts.
        if (IsInEditMode(FolderTable))
            FolderTable->cancel();
        // Without a post, the cancel above has already removed the row, and `claimId` may still be
        // -1.
        if (!posted)
            return;
        if (FolderTable->locate(QStringLiteral("ClaimID"), {claimId})) {
            SafeDelete(FolderTable, kMsgId);
            return;
        }
        // A row outside the view is found in the table itself.
        orv::db::Table all(FolderTable->databaseName(), FolderTable->tableName());
        // SafeOpen returns true on failure, so the search runs only on a table that did open.
        if (!SafeOpen(&all, kMsgId) && all.locate(QStringLiteral("ClaimID"), {claimId}))
            SafeDelete(&all, kMsgId);
        SafeClose(&all, kMsgId);
        FolderTable->refresh();
    });
    // This stands in a block of its own so that a failed deletion does not also keep the grid from
    // returning to the row it was on before the append.
    orv::IgnoringFailures([&] {
        if (previous.isValid() && FolderTable->bookmarkValid(previous))
            FolderTable->gotoBookmark(previous);
    });
    // The folder goes last and outside both blocks, so it is removed even when the row could not
    // be deleted.
    RemoveNewClaimFolder(newFolder);
}

// Works in three stages: it settles the kind of set-up in `choice`, then fills the imported claim
// or appends a new one, then runs the wizard and opens the page that NewClaimWizardResult asks
// for. The stages are linked by `choice`: 0 means that no claim came about and skips locking and
// wizard, 2 leaves at once, 5 is a plain claim, and 1, 3, 4, 6 and 7 each name a wizard.
void TMainForm::SpeedNewClaimClick()
{
    const bool contractor = CurrentEdition() == Edition::Contractor;
    const QString drawerDir = GetDrawerDir();
    if (drawerDir.isEmpty() || !QFileInfo(drawerDir).isDir()) {
        error(QStringLiteral("Bad Default Path in Drawer, Please Fix It"));
        return;
    }
    const bool hasClaim = FolderTable && FolderTable->active() && !FolderTable->isEmpty();
    // In import mode no row is added: the claim already current is completed in place. It needs an
    // open, non-empty claim table, because the marker is looked for in the current claim's folder.
    const bool importMode = !contractor && hasClaim && hasImportMarker(GetClaimDir());

    int choice = 5;
    const auto *useWizard = findChild<QAction *>(QStringLiteral("UseSetupWizard1"));
    // The question is put only when the wizard option is checked and a service for it is
    // registered; in every other case `choice` stays 5, the plain claim.
    if (!contractor && !CopyClaimMode && useWizard && useWizard->isChecked())
        if (const auto setupChoice = GetClaimViewServices().runClaimSetupChoice)
            choice = setupChoice(this, importMode);
    // Leaving is free of clean-up here, since neither folder nor row has been made yet.
    if (choice == 2)
        return;

    const BusyCursor busy;

    // The folder of a new claim comes before its row, because the row stores the folder's name.
    // From here on, each way out that gives up the new claim has to remove the folder too.
    const QString folderName = importMode ? claimField("ClaimSubDir")->asString()
                                          : CreateUniqueFolder(drawerDir, QStringLiteral(".KVW"));
    if (folderName.isEmpty()) {
        error(QStringLiteral("Could Not Generate Directory, Call ") + GetCompanyName() + QStringLiteral("."));
        return;
    }
    // Left empty for an import, whose folder was there before and must not be treated as a new
    // one.
    const QString newFolder = importMode ? QString() : QDir(drawerDir).filePath(folderName);

    if (importMode) {
        NewClaimCancelled = false;
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
        const int claimId = claimField("ClaimID")->asInteger();
        // Only gaps are filled, so what the import delivered wins over the user's preferences.
        setClaimDefaults(true);
        if (claimField("UsersClaimName")->asString().isEmpty())
            claimField("UsersClaimName")->setAsString(claimField("ClaimNumber")->asString());
        if (claimField("DReceived")->isNull())
            claimField("DReceived")->setAsDate(QDate::currentDate());
        // Posted before the question below, so the defaults are kept even when the user answers
        // No.
        AbortIfFailed(SafePost(FolderTable, kMsgId));
        if (orv::Messages().messageDlg(QStringLiteral("Do you want to initialize the claim information\r\nwith your default "
                                                      "phonebook settings?"),
                                       orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes) {
            // The post above ended the edit, and the contacts are written through the current row,
            // so the row is put into edit mode again.
            AbortIfFailed(SafeEdit(FolderTable, kMsgId));
            AssignContactToClaim(QStringLiteral("Adjuster"), contactPref("LN-Adjuster"));
            AssignContactToClaim(QStringLiteral("Contractor"), contactPref("LN-Contractor"));
            // The rates are those of the adjuster just assigned, so this follows that assignment
            // and is skipped when the preference names none.
            if (contactPref("LN-Adjuster") != -1)
                CopyAdjusterRatesToInvoice();
            AssignContactToClaim(QStringLiteral("Agent"), contactPref("LN-Agent"));
            AssignContactToClaim(QStringLiteral("AdjCompany"), contactPref("LN-Adjco"));
            AssignContactToClaim(QStringLiteral("Carrier"), contactPref("LN-Carrier"));
            AssignContactToClaim(QStringLiteral("mt bool"), contactPref("LN-Estimator"));
            AbortIfFailed(SafePost(FolderTable, kMsgId));
        }
        GotoClaim(claimId);
    } else {
        const QString claimNumber = NextClaimFileName();
        // The user gave up at the claim number. Only the folder exists so far, so removing it is
        // enough; `choice` 0 then skips the wizard and NewClaimCancelled keeps the coverages from
        // being applied at the end.
        if (claimNumber == QLatin1String(kClaimNameCancelMark)) {
            RemoveNewClaimFolder(newFolder);
            choice = 0;
            NewClaimCancelled = true;
        } else {
            NewClaimCancelled = false;
            // Taken before the append moves the table, so DiscardNewClaim can lead the grid back
            // to this row.
            const orv::db::Bookmark previous = FolderTable->bookmark();
            // These two record how far the creation got. The handler below passes them to
            // DiscardNewClaim, which needs them to tell a pending append from a stored row.
            int claimId = -1;
            bool posted = false;
            try {
                AbortIfFailed(SafeAppend(FolderTable, kMsgId));
                claimId = GetGAutoInc(1);
                claimField("ClaimID")->setAsInteger(claimId);
                // Drawer and owner come from the current row of the drawer table, so the claim
                // belongs to the drawer's user, who need not be the one logged in.
                claimField("BoxID")->setValue(CabinetTable->fieldByName(QStringLiteral("BoxID"))->value());
                claimField("UserID")->setValue(CabinetTable->fieldByName(QStringLiteral("UserID"))->value());
                setClaimDefaults(false);
                // The contractor edition keeps the generated number as the policy number and
                // leaves the claim number and the user's claim name unset.
                if (contractor) {
                    claimField("PolicyNumber")->setAsString(claimNumber);
                } else {
                    claimField("ClaimNumber")->setAsString(claimNumber);
                    claimField("UsersClaimName")->setAsString(claimNumber);
                }
                // The stored path is relative and is put together from the drawer's DataPath: a
                // value of "Box1" gives "KVWUSER/Box1". The claim's own folder name is stored
                // apart from it in ClaimSubDir.
                claimField("ClaimDir")->setAsString(QStringLiteral("KVWUSER/") +
                                                    CabinetTable->fieldByName(QStringLiteral("DataPath"))->asString());
                claimField("ClaimSubDir")->setAsString(folderName);
                claimField("DReceived")->setAsDate(QDate::currentDate());
                AbortIfFailed(SafePost(FolderTable, kMsgId));
                // Set straight after the post, ahead of anything else that can throw, so a later
                // failure deletes the stored row and does not merely cancel an edit.
                posted = true;
                // What follows writes through the claim table's current row: a new row that
                // the view does not show (a drawer the view is not on) is not the current
                // one, and editing or posting another row would fill or add the wrong claim.
                if (claimField("ClaimID")->asInteger() != claimId
                    && !FolderTable->locate(QStringLiteral("ClaimID"), {claimId}))
                    throw orv::EDatabaseError(QStringLiteral("The new claim is not in the drawer on view."));
                EnsureClaimTables(GetClaimDir());
                // A second edit of the same row, allowed only now that the check above has made
                // sure the new claim is the current one.
                AbortIfFailed(SafeEdit(FolderTable, kMsgId));
                AssignContactToClaim(QStringLiteral("Adjuster"), contactPref("LN-Adjuster"));
                AssignContactToClaim(QStringLiteral("Agent"), contactPref("LN-Agent"));
                AssignContactToClaim(QStringLiteral("Contractor"), contactPref("LN-Contractor"));
                if (contactPref("LN-Adjuster") != -1)
                    CopyAdjusterRatesToInvoice();
                AssignContactToClaim(QStringLiteral("AdjCompany"), contactPref("LN-Adjco"));
                AssignContactToClaim(QStringLiteral("Carrier"), contactPref("LN-Carrier"));
                AssignContactToClaim(QStringLiteral("mt bool"), contactPref("LN-Estimator"));
                AbortIfFailed(SafePost(FolderTable, kMsgId));
                GotoClaim(claimId);
            } catch (...) {
                // Every exception from the append onward ends here, including a failed step
                // reported through AbortIfFailed, so the user sees one message whatever the cause.
                error(QStringLiteral("Could Not Create Claim, Check Preferences for Invalid Data."));
                DiscardNewClaim(claimId, posted, newFolder, previous);
                // The claim the grid returned to is not opened in its place.
                choice = 0;
            }
        }
    }

    // This member carries the wizard's answer and outlives the call, so a value from an earlier
    // claim has to be cleared before the wizard may set it.
    NewClaimWizardResult = 0;
    if (choice != 0) {
        LockCurrentClaim();
        SetClaimServerVersion(0, 1);
        switch (choice) {
        case 1: RunSetupWizard(QStringLiteral("BUS EST")); break;
        case 3: RunSetupWizard(QStringLiteral("INS JOB")); break;
        case 4: RunSetupWizard(QStringLiteral("GEN JOB")); break;
        case 6: RunSetupWizard(QStringLiteral("FLOOD EST")); break;
        case 7: RunSetupWizard(QStringLiteral("HO EST")); break;
        // A plain claim runs no wizard and goes straight to result 7.
        case 5: NewClaimWizardResult = 7; break;
        default: break;
        }
    }
    // The set-up question is not put in the contractor edition, so `choice` can only be 5 or 0
    // here, and a claim that was created opens with result 7.
    if (contractor && choice != 0) {
        if (const auto verify = GetClaimViewServices().showAssetVerification)
            verify(this);
        NewClaimWizardResult = 7;
    }

    // Result 0 means there is nothing to open, and the tree stays as it is. Otherwise the history
    // is replaced before the tree is built and a node is selected.
    if (NewClaimWizardResult != 0) {
        ReplaceClaimHistory(GetClaimDir());
        BuildClaimTree();
        UpdateStatusBar();
        switch (NewClaimWizardResult) {
        case 2: {
            EnsureFormTables(GetClaimDir());
            // FindSectionNode answers 1 when the tree has no section of kind 4. The cast below
            // then ends the case unless that first node carries a table.
            QTreeWidgetItem *section = OutlineItem(ODetails, FindSectionNode(ODetails, 4));
            auto *forms = qobject_cast<orv::db::Table *>(NodeTable(section));
            if (!forms)
                break;
            AbortIfFailed(SafeOpen(forms, kMsgId));
            // Closes the table on each way out of the case, also when a later step throws.
            const SafeCloseScope closer(forms);
            AbortIfFailed(SafeAppend(forms, kMsgId));
            InitNamedFormRecord(forms, QStringLiteral("NFIP PRELIMINARY REPORT"));
            AbortIfFailed(SafePost(forms, kMsgId));
            const int id = forms->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
            // The node is added to the existing tree without a rebuild, so `section` stays valid
            // and the new form is its last child.
            if (AddIdNode(id, section, forms->fieldByName(QStringLiteral("Description"))->asString())) {
                ODetails->expandAll();
                selectTreeItem(OutlineIndex(ODetails, section->child(section->childCount() - 1)));
            }
            break;
        }
        case 3:
        case 4:
        case 5: {
            // Results 3, 4 and 5 stand for sections of kind 2, 8 and 9: result 4 reads kinds[4 -
            // 3], which is 8. A new result between them needs its entry in this table.
            const int kinds[] = {2, 8, 9};
            ODetails->expandAll();
            selectTreeItem(FindSectionPageNode(ODetails, kinds[NewClaimWizardResult - 3]));
            break;
        }
        case 6:
            ODetails->expandAll();
            // FindSectionPageNode points two nodes past the section, and this case wants the one
            // directly after it: with the section at node 9 it returns 11, and 10 is selected.
            selectTreeItem(FindSectionPageNode(ODetails, 10) - 1);
            break;
        case 7:
            ODetails->expandAll();
            selectTreeItem(3);
            break;
        default: // 1: the claim's tree, which is built
            break;
        }
    }
    // The service is the ApplyClaimCoverages function that RegisterProgramHooks enters at program
    // start; without that registration the step is skipped.
    if (!NewClaimCancelled)
        if (const auto apply = GetClaimViewServices().applyClaimCoverages)
            apply();
}

// Prepares the current claim for one kind of wizard and then runs it. Only "BUS EST" and "FLOOD
// EST" change the claim's row and coverages; the other kinds go straight to the estimate tables.
// The caller reads the outcome from NewClaimWizardResult, not from a return value.
void TMainForm::RunSetupWizard(const QString &kind)
{
    TForm_WaitAnim *wait = ShowWaitMessage(QStringLiteral("Creating Wizard"), QStringLiteral("System is Setting Up New Claim File Wizard"));
    QElapsedTimer shown;
    shown.start();
    // Keeps the message up for at least a second, in steps of about 100 ms. Events are processed
    // so that the window gets painted, but user input is held back, so no other command can start
    // on the half-prepared claim.
    while (shown.elapsed() < 1000) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(100);
    }
    // Takes the message down if one of the steps below throws, since the normal close comes only
    // just before the wizard.
    struct Closer {
        TForm_WaitAnim *w;
        ~Closer() { CloseWaitAnim(w); }
    } closer{wait};

    const QString claimDir = GetClaimDir();
    if (kind == QLatin1String("BUS EST")) {
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
        claimField("TypeOfPolicy")->setAsString(QStringLiteral("Commercial Policy"));
        AbortIfFailed(SafePost(FolderTable, kMsgId));
        // A claim with the import marker keeps the coverage rows it was delivered with; any other
        // has its rows replaced by the default ones.
        if (!hasImportMarker(claimDir)) {
            ClearCoverageRows(claimDir);
            AddDefaultCoverages(claimDir);
        }
    } else if (kind == QLatin1String("FLOOD EST")) {
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
        // Removes the "Homeowners" that setClaimDefaults has entered. Unlike the commercial case,
        // the coverage rows are cleared below without default ones being added.
        claimField("TypeOfPolicy")->clear();
        claimField("TypeOfLoss")->setAsString(QStringLiteral("Flood"));
        AbortIfFailed(SafePost(FolderTable, kMsgId));
        if (!hasImportMarker(claimDir))
            ClearCoverageRows(claimDir);
    }
    EnsureEstimateTables(claimDir);
    if (const auto wizard = GetClaimViewServices().runFormsWizard) {
        CloseWaitAnim(wait);
        // The message is already closed, so the pointer is dropped and the destructor does not
        // hand the same window to CloseWaitAnim a second time.
        closer.w = nullptr;
        wizard(this, kind);
    } else {
        // Without the forms wizard the new claim opens on its first page.
        NewClaimWizardResult = 7;
    }
}

// ---------------------------------------------------------------- new documents

QString TMainForm::AddSectionDocument(QTreeWidgetItem *section)
{
    // Appends one row to the section's table, lets the routine for its kind fill it, posts it and
    // rebuilds the tree. The answer is the new row's Description, by which a caller can find its
    // node, or kNothingAdded when the node has no database table.
    const BusyCursor busy;

    auto *table = qobject_cast<orv::db::Table *>(NodeTable(section));
    if (!table)
        return kNothingAdded;
    const QString claimDir = GetClaimDir();
    // The base name in upper case picks the set of tables to prepare, so "Estimate.db" and
    // "ESTIMATE.DB" both give "ESTIMATE". This has to come before the table is opened below. A
    // name not in the chain is opened without preparation.
    const QString tables = QFileInfo(table->tableName()).completeBaseName().toUpper();
    if (tables == QLatin1String("ESTIMATE"))
        EnsureEstimateTables(claimDir);
    else if (tables == QLatin1String("REPORT"))
        EnsureReportTable(claimDir);
    else if (tables == QLatin1String("FORM"))
        EnsureFormTables(claimDir);
    else if (tables == QLatin1String("IMAGE"))
        EnsureImageTable(claimDir);
    else if (tables == QLatin1String("SCNDOC"))
        EnsureScanDocTable(claimDir);
    else if (tables == QLatin1String("ATTACHDOC"))
        EnsureAttachmentTable(claimDir);
    else if (tables == QLatin1String("DIAGS"))
        EnsureDiagramTable(claimDir);
    else if (tables == QLatin1String("VALUE"))
        EnsureValuationTables(claimDir);
    else if (tables == QLatin1String("BOOKS"))
        EnsureNotebookTable(claimDir);

    QString result = kNothingAdded;
    {
        // The inner block limits how long the table stays open: it is closed when the block ends,
        // before the tree whose nodes hold these tables is rebuilt.
        AbortIfFailed(SafeOpen(table, kMsgId));
        const SafeCloseScope closer(table);
        const int kind = table->property("Tag").toInt();
        if (kind == 6)
            CloseShownDocument();
        AbortIfFailed(SafeAppend(table, kMsgId));
        // The kind is the number in the table's Tag, the same one that FindSectionNode searches
        // for. The row is already appended here, so the routines only fill it; a kind not listed
        // is posted without further values.
        switch (kind) {
        case 1: InitImageRecord(table); break;
        case 3: InitReportRecord(table); break;
        case 4: InitFormRecord(table); break;
        case 7: InitDiagramRecord(table); break;
        case 11: InitNotebookRecord(table); break;
        case 16: InitScanDocRecord(table); break;
        case 17: InitAttachmentRecord(table); break;
        case 6: InitValuationRecord(table); break;
        case 10: InitEstimateRecord(table, 10, false); break;
        case 2:
        case 8:
        case 9:
            // Kinds 2, 8 and 9 depend on the claim's history. While the estimate is locked, the
            // new row becomes either an estimate started with the last argument true or, where the
            // history does not allow one, a supplement. Without a history object the kind counts
            // as not locked. Kind 10 does not go through this test.
            if (ClaimHistory && ClaimHistory->IsEstimateLocked(kind)) {
                if (ClaimHistory->CanCreateEstimate(kind))
                    InitEstimateRecord(table, kind, true);
                else
                    CreateSupplement(table, kind);
            } else {
                InitEstimateRecord(table, kind, false);
            }
            break;
        default:
            break;
        }
        AbortIfFailed(SafePost(table, kMsgId));
        // Read while the table is still open and standing on the new row.
        result = table->fieldByName(QStringLiteral("Description"))->asString();
    }
    // `section` and `table` must not be used after this, since the rebuild may replace the nodes
    // and their tables.
    BuildClaimTree();
    return result;
}

// Adds a document to the section selected in the tree; a node of another level, or one without a
// table, is ignored.
void TMainForm::New1Click()
{
    QTreeWidgetItem *node = ODetails->currentItem();
    if (!node || OutlineLevel(node) != 2 || !NodeTable(node))
        return;
    // The caption is copied because `node` may be gone once AddSectionDocument has rebuilt the
    // tree. The section is then found again by this text, and its last child is taken as the new
    // document.
    const QString caption = node->text(0);
    if (AddSectionDocument(node) != kNothingAdded) {
        for (int i = 1; i <= OutlineItemCount(ODetails); ++i)
            if (QTreeWidgetItem *section = OutlineItem(ODetails, i); section->text(0) == caption) {
                if (section->childCount() > 0)
                    selectTreeItem(OutlineIndex(ODetails, section->child(section->childCount() - 1)));
                break;
            }
    }
    UpdateCommands();
}

// Common path of the tool buttons and the menu commands: the named button's Tag gives the kind of
// section, and the document is added there. A missing button or a Tag of 0 ends the command
// without a message.
void TMainForm::NewDocumentOfButton(const char *buttonName)
{
    auto *minimize = findChild<QToolButton *>(QStringLiteral("SBMin"));
    if (minimize && !minimize->isChecked()) {
        // setChecked does not emit clicked, so the button's handler is called by hand to make the
        // window follow the new state.
        minimize->setChecked(true);
        SBMinClick();
    }
    ODetails->setFocus();
    // An estimate still being edited is posted first, so its changes are stored before the new
    // document takes its place.
    if (EstimateTable && EstimateTable->active() && IsInEditMode(EstimateTable))
        PostAndEdit(EstimateTable);

    const QObject *button = findChild<QToolButton *>(QLatin1String(buttonName));
    const int kind = button ? button->property("Tag").toInt() : 0;
    if (kind == 0)
        return;
    QTreeWidgetItem *section = OutlineItem(ODetails, FindSectionNode(ODetails, kind));
    // The level test matters because FindSectionNode falls back to node 1 when the section does
    // not exist, and no document may be added to a node that is not a section.
    if (!section || OutlineLevel(section) != 2 || !NodeTable(section))
        return;
    const QString result = AddSectionDocument(section);
    if (result != kNothingAdded) {
        // The tree was rebuilt, so the new node is looked for by the Description that came back;
        // the first node in tree order with that text is selected.
        for (int i = 1; i <= OutlineItemCount(ODetails); ++i)
            if (OutlineItem(ODetails, i)->text(0) == result) {
                selectTreeItem(i);
                break;
            }
    }
    UpdateCommands();
}

// One handler serves several buttons and tells them apart by the sender's object name. It does
// nothing when called directly, as sender() is then null. The temporary byte array lives until the
// call returns, so the pointer into it stays valid.
void TMainForm::SBCoverageClick()
{
    if (const QObject *button = sender(); button && !button->objectName().isEmpty())
        NewDocumentOfButton(button->objectName().toLatin1().constData());
}

// The menu commands borrow the kind from the tool button's Tag, so it is kept in one place.
// Renaming a button without changing its name here leaves the command without effect.
void TMainForm::NewEstimate1Click() { NewDocumentOfButton("SBEstimate"); }
void TMainForm::NewAPSEstimate1Click() { NewDocumentOfButton("SBAPS"); }
void TMainForm::NewContentsEstimate1Click() { NewDocumentOfButton("SBUPP"); }
void TMainForm::NewALEEstimate1Click() { NewDocumentOfButton("SBale"); }
void TMainForm::NewValuation1Click() { NewDocumentOfButton("SBValuation"); }
void TMainForm::NewReport1Click() { NewDocumentOfButton("SBReport"); }
void TMainForm::NewForm1Click() { NewDocumentOfButton("SBForm"); }
void TMainForm::NewDiagram1Click() { NewDocumentOfButton("SBDiagram"); }
void TMainForm::NewPhoto1Click() { NewDocumentOfButton("SBPhoto"); }
void TMainForm::NewScanDocClick() { NewDocumentOfButton("SBDoc"); }
void TMainForm::NewAttachmentClick() { NewDocumentOfButton("SBAttach"); }
void TMainForm::NewNotebook1Click() { NewDocumentOfButton("SBNotes"); }
