// Taking a handheld claim into the desktop: the claim row and the chosen estimates with
// their areas, sections and line items go from the local copies of the handheld's claim
// tables into the desktop claim, or into a new claim in the Inbox folder.
//
// Nothing of a desktop estimate is removed before its handheld estimate is known to be
// takeable (its date reads, its cost database and price list are installed), and the
// removed rows are kept until the copy has finished: a copy that fails puts them back.
// A kill cannot leave a claim half taken back either: a known claim's tables and row are
// kept aside on disk until the take-back is whole (the claim's next opening puts them
// back), and a new claim is an unfinished import until then (the database check takes it
// back).

#include "handheld/MainPDA.h"
#include "handheld/SyncDialog.h"

#include "appcore/EstimateSupplements.h"
#include "appcore/NewDocumentRecords.h"
#include "appcore/ProgInfo.h"
#include "claims/ClaimHistory.h"
#include "controls/ModalRunner.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/CostLookupMemo.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/LineItemValues.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/Counters.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "lineitems/Override.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "pricing/Dbpick.h"
#include "scope/Fpvss.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTabBar>

#include <optional>
#include <set>

namespace {

constexpr int kMsgId = 999;

int intOf(orv::db::DataSet &d, const char *field)
{
    return d.fieldByName(QLatin1String(field))->asInteger();
}
double numOf(orv::db::DataSet &d, const char *field)
{
    return d.fieldByName(QLatin1String(field))->asFloat();
}
QString textOf(orv::db::DataSet &d, const char *field)
{
    return d.fieldByName(QLatin1String(field))->asString();
}
void set(orv::db::DataSet *d, const char *field, const QVariant &value)
{
    d->fieldByName(QLatin1String(field))->setValue(value);
}

// The rows of a table, every field by name.
using SavedRow = std::vector<std::pair<QString, QVariant>>;

// Takes every field, including calculated, read-only and automatic-number ones. The sorting out of
// what can be written again is left to restoreRow, so a saved row can be read in full but not
// blindly written back.
SavedRow saveRow(orv::db::DataSet &t)
{
    SavedRow row;
    for (int i = 0; i < t.fieldCount(); ++i)
        row.emplace_back(t.field(i)->fieldName(), t.field(i)->value());
    return row;
}

// The caller must have put the table into append or edit state and must post afterwards. Values
// are matched by field name, and a name the table doesn't have is passed over without an error.
void restoreRow(orv::db::DataSet &t, const SavedRow &row)
{
    for (const auto &[name, value] : row)
        // A row put back takes a new automatic number.
        if (orv::db::Field *f = t.findField(name);
            f && !f->isCalculated() && !f->readOnly() && f->dataType() != orv::db::FieldType::Autoinc)
            f->setValue(value);
}

// Rows with a negative UniqueTransaction don't count as estimates here. CopyEstimatesFromHandheld
// filters on the same bound, and the two must stay alike: otherwise the preparation could empty
// one estimate while the copy writes into another.
bool isKindOfDesktopEstimate(orv::db::DataSet &t, int kind)
{
    return intOf(t, "EstimateType") == kind && intOf(t, "UniqueTransaction") >= 0;
}

} // namespace

// What a desktop estimate held before the handheld's estimate replaced it.
struct THandheldEstimateBackup {
    // Must be set before Save or PutBack runs, since both open their tables in it.
    // ReceiveHandheldClaim fills it right after creating the backup.
    QString Folder;
    int EstimateId = 0; // 0: the estimate is new
    SavedRow Estimate;
    std::vector<SavedRow> Areas, Roofs, Repairs;

    // The estimate's areas with their sections and line items.
    void Save(int estimateId)
    {
        // Set first, and a value other than 0 is what later tells PutBack to restore the old
        // estimate row instead of deleting it.
        EstimateId = estimateId;
        // Sections and line items are matched by their area, not by the estimate, so the area
        // numbers are gathered while the areas are saved and then used to pick rows from the other
        // two tables. With areas 4 and 9, a Repairs row is saved when its Area is 4 or 9.
        std::set<int> areaIds;
        {
            orv::db::Table t(Folder, QStringLiteral("Estimate.db"));
            t.open();
            if (t.locate(QStringLiteral("UniqueTransaction"), {estimateId}))
                Estimate = saveRow(t);
        }
        {
            orv::db::Table t(Folder, QStringLiteral("Areas.db"));
            t.open();
            for (t.first(); !t.eof(); t.next()) {
                if (intOf(t, "EstimateID") == estimateId) {
                    Areas.push_back(saveRow(t));
                    areaIds.insert(intOf(t, "UniqueTransaction"));
                }
            }
        }
        // Each table name is paired with the list that takes its rows. A claim folder without the
        // table leaves that list empty, which PutBack treats as nothing to restore.
        for (auto &[table, rows] : {std::pair<const char *, std::vector<SavedRow> *>{"Roofs.db", &Roofs}, {"Repairs.db", &Repairs}}) {
            if (!orv::db::tableExists(Folder, QLatin1String(table)))
                continue;
            orv::db::Table t(Folder, QLatin1String(table));
            t.open();
            for (t.first(); !t.eof(); t.next())
                if (areaIds.count(intOf(t, "Area")))
                    rows->push_back(saveRow(t));
        }
    }

    // Removes what the copy made of estimate `estimateId` and puts the saved rows back.
    void PutBack(int estimateId)
    {
        // Holds the areas that stand under the estimate now, that is, those the copy made. Their
        // sections and line items can only be found through these numbers, so the areas have to be
        // read before the other two tables.
        std::set<int> areaIds;
        {
            orv::db::Table t(Folder, QStringLiteral("Areas.db"));
            t.open();
            t.first();
            // Deleting a row leaves the cursor on the one that followed it, so the loop advances
            // only when it keeps a row. Moving on after a delete as well would leave the second of
            // two neighbouring areas in place.
            while (!t.eof()) {
                if (intOf(t, "EstimateID") == estimateId) {
                    areaIds.insert(intOf(t, "UniqueTransaction"));
                    t.deleteRecord();
                } else {
                    t.next();
                }
            }
            // The saved areas go back only after the loop has finished. They carry the same
            // EstimateID as the rows being removed, so adding them earlier would let the loop
            // delete them too.
            for (const SavedRow &row : Areas) {
                t.append();
                restoreRow(t, row);
                t.post();
            }
        }
        for (auto &[table, rows] : {std::pair<const char *, std::vector<SavedRow> *>{"Roofs.db", &Roofs}, {"Repairs.db", &Repairs}}) {
            if (!orv::db::tableExists(Folder, QLatin1String(table)))
                continue;
            orv::db::Table t(Folder, QLatin1String(table));
            t.open();
            t.first();
            while (!t.eof()) {
                if (areaIds.count(intOf(t, "Area")))
                    t.deleteRecord();
                else
                    t.next();
            }
            // Again appended after the removal has ended, so that a restored row can't be met by
            // the loop that deletes by area number.
            for (const SavedRow &row : *rows) {
                t.append();
                restoreRow(t, row);
                t.post();
            }
        }
        orv::db::Table t(Folder, QStringLiteral("Estimate.db"));
        t.open();
        // The estimate row comes last. If it isn't there, no row is left to remove or to restore,
        // and the areas and their contents have been dealt with above.
        if (!t.locate(QStringLiteral("UniqueTransaction"), {estimateId}))
            return;
        // The number is 0 when PrepareDesktopEstimate found no estimate of the kind and so didn't
        // call Save. The row at hand was then appended by the copy and goes altogether. Otherwise
        // the row is the user's own, and its old field values are written over those from the
        // handheld.
        if (EstimateId == 0) {
            t.deleteRecord(); // the estimate the failed copy made
        } else {
            t.edit();
            restoreRow(t, Estimate);
            t.post();
        }
    }
};

namespace {

// The date texts of a handheld row read, or the message that says why not.
QString unreadableDate(orv::db::DataSet &row, const char *field)
{
    // The conversion is called only to see whether it throws, and its result is dropped. An empty
    // answer means that the date reads. Errors other than a conversion error pass on to the
    // caller.
    try {
        HandheldTextDate(textOf(row, field));
        return QString();
    } catch (const orv::EConvertError &e) {
        return e.message();
    }
}

// The kind's handheld estimate may replace the desktop's: its date reads and its cost
// database and price list are installed; otherwise says why.
bool handheldEstimateTakeable(orv::db::DataSet &hh)
{
    // The row to judge must be current in `hh`. A refusal is shown to the user here, so the caller
    // just goes on to the next kind of estimate without a message of its own.
    if (const QString fault = unreadableDate(hh, "EDATE"); !fault.isEmpty()) {
        orv::ShowErrorMessage(fault);
        return false;
    }
    const QString database = textOf(hh, "REPAIRDB");
    const QString gmt = textOf(hh, "PRICETB");
    // Having no registry at all counts the same as a database or price list that isn't installed.
    if (!DBRegistry || !DBRegistry->Select(database, gmt)) {
        orv::ShowErrorMessage(QStringLiteral("The Cost Database \"") + database + QStringLiteral("\" with the Price List \"") + gmt +
                              QStringLiteral("\" is not installed.\r\nThe ") + textOf(hh, "DESCR") +
                              QStringLiteral(" was not transferred."));
        return false;
    }
    return true;
}

// The claim folder's tables in use while an estimate is copied: the shared estimate and
// line-item tables pointed at the claim (tables of its own where the program has none) and
// a new shared area table; closed on every exit, the area table freed.
struct DesktopEstimateTables {
    // These three pointers are read before the constructor's body redirects the globals, which is
    // what lets the destructor give back exactly what was there, null included.
    orv::db::Table *SharedEstimate = EstimateTable;
    orv::db::Table *SharedRepairs = RepairsTable;
    orv::db::Table *SharedAreas = AreaTable;
    std::unique_ptr<orv::db::Table> OwnEstimate, OwnRepairs;
    std::unique_ptr<TAreaTable> Areas;
    std::unique_ptr<TScopeSheet> OwnSheet;

    explicit DesktopEstimateTables(const QString &dir)
    {
        // The global pointer comes in by reference, so a table made here is also stored in the
        // global and code that uses the global reaches it. An existing table is closed before its
        // folder and name change.
        const auto point = [&dir](orv::db::Table *&shared, std::unique_ptr<orv::db::Table> &own, const char *name) {
            if (shared) {
                shared->close();
                shared->setDatabaseName(dir);
                shared->setTableName(QLatin1String(name));
            } else {
                own = std::make_unique<orv::db::Table>(dir, QLatin1String(name));
                shared = own.get();
            }
        };
        point(EstimateTable, OwnEstimate, "estimate.db");
        point(RepairsTable, OwnRepairs, "repairs.db");
        // Unlike the other two, the area table is replaced even when the program already has one.
        // The existing one isn't touched, and the global returns to it in the destructor.
        Areas = std::make_unique<TAreaTable>();
        Areas->setDatabaseName(dir);
        Areas->setTableName(QStringLiteral("areas.db"));
        AreaTable = Areas.get();
    }
    ~DesktopEstimateTables()
    {
        // The sheet goes first, while the tables it was used with are still there. Each step
        // swallows its failures, because this destructor also runs while an exception is on its
        // way up and a second one would end the program.
        orv::IgnoringFailures([&] { OwnSheet.reset(); });
        for (orv::db::Table *t : {RepairsTable, AreaTable, EstimateTable})
            if (t)
                orv::IgnoringFailures([t] { SafeClose(t, kMsgId); });
        // The current estimate stays, unless it stands on a table that goes now.
        if (OwnEstimate && CurrentEstimate && CurrentEstimate->EstimateDataSet() == OwnEstimate.get()) {
            // CopyLineItemsFromHandheld builds the current estimate on EstimateTable. When that is
            // the table owned here, the object would be left pointing at freed memory, so it is
            // deleted and the global cleared.
            delete CurrentEstimate;
            CurrentEstimate = nullptr;
        }
        // The globals are put back before the owned tables are freed, which happens after this
        // body as the members are destroyed. A shared table that existed before stays closed and
        // pointed at the claim folder, since only the pointers are restored.
        AreaTable = SharedAreas;
        EstimateTable = SharedEstimate;
        RepairsTable = SharedRepairs;
    }
    DesktopEstimateTables(const DesktopEstimateTables &) = delete;
    DesktopEstimateTables &operator=(const DesktopEstimateTables &) = delete;
};

} // namespace

// Runs in stages: settle the owner, ask what to take, make or find the desktop claim, lock it,
// copy the claim row, then handle each ticked estimate through PrepareDesktopEstimate and
// CopyEstimatesFromHandheld. An early return in the stages below still passes through `end`, so no
// exit needs its own cleaning up.
void TMainPDAHook::ReceiveHandheldClaim(QObject *target)
{
    Q_UNUSED(target);
    // Without a transfer window, an open claim list or a handheld claim in the drawer query there
    // is nothing to take, and the call ends silently before anything has been changed.
    if (!CEIO || !FolderTable || !FolderTable->active() || !CEIO->xqryCBClaims->active() || CEIO->xqryCBClaims->isEmpty())
        return;
    TCEIO &w = *CEIO;
    const THandheldDesktop &desk = HandheldDesktop();
    const BusyCursor busy;
    // Both numbers are read from the query once, at the start, and every later search uses these
    // copies. The searches therefore don't depend on where the query's cursor stands after the
    // dialogs.
    const int handheldClaimId = intOf(*w.xqryCBClaims, "CLAIMID");
    const int desktopClaimId = intOf(*w.xqryCBClaims, "KVACLAIM");
    FolderTable->disableControls();
    // Taken before the filter changes below, so that `end` can return to the row the user was on.
    // If that row can't be reached any more, the failure is ignored.
    const orv::db::Bookmark at = FolderTable->bookmark();
    bool locked = false;
    bool completed = false;
    // The claim folder being changed: a new one marked as an unfinished import, or a known
    // claim's whose tables are kept aside until the take-back is whole.
    QString newFolder, keptFolder;
    // The end of every path: the main window's drawer, position and claim list as they were.
    // A take-back that stopped part-way puts a known claim back as it was, and leaves a new
    // one listed as far as it came (no longer an unfinished import the check would remove).
    struct End {
        // The members are references so that the destructor sees the state at the moment of
        // leaving, not the values from the start. The variables behind them must therefore be
        // declared before this object, as they then outlive it.
        TMainPDAHook &hook;
        const orv::db::Bookmark &at;
        bool &locked;
        bool &completed;
        const QString &newFolder, &keptFolder;
        ~End()
        {
            // Still set only when the take-back stopped after locking, since the successful path
            // unlocks and clears it itself. The lock is given up last, after the kept tables are
            // back, so that the claim isn't released in a half-restored state.
            if (locked) {
                orv::IgnoringFailures([] { FreeClaimHistory(); });
                if (!keptFolder.isEmpty()) {
                    orv::IgnoringFailures([this] {
                        if (FolderTable->state() == orv::db::DataSetState::Edit)
                            FolderTable->cancel();
                        PutBackKeptClaimTables(keptFolder);
                    });
                    orv::IgnoringFailures([] { FolderTable->refresh(); });
                }
                UnlockClaim();
            }
            if (!completed && !newFolder.isEmpty())
                orv::IgnoringFailures([this] { MarkImportFinished(newFolder); });
            // Undoes the filter changes made during the transfer. It comes before the bookmark,
            // because the position can only be found again among the rows that the drawer's filter
            // lets through.
            orv::IgnoringFailures([&] { hook.FilterDesktopClaims(hook.ShownDrawerBox()); });
            orv::IgnoringFailures([&] { FolderTable->gotoBookmark(at); });
            FolderTable->enableControls();
            if (completed) {
                orv::IgnoringFailures([] { FolderTable->refresh(); });
                if (HandheldDesktop().UpdateStatusBar)
                    HandheldDesktop().UpdateStatusBar();
                if (CEIO)
                    CEIO->update();
            }
        }
    } end{*this, at, locked, completed, newFolder, keptFolder};

    try {
        // Ownership of a claim made on the handheld.
        orv::dbase::DbfDataSet *claims = w.tblCBClaims;
        if (!claims->locate(QStringLiteral("CLAIMID"), {handheldClaimId}))
            return;
        // An owner number of 0 marks a claim without a known owner. User record 1 takes it without
        // being asked. Others are asked, and after a No only access level 10 goes on, leaving the
        // number at 0. The answer is posted before the next dialog opens, so it remains even if
        // the user cancels there.
        if (intOf(*claims, "USERID") == 0) {
            bool take = CurrentUserRecNo == 1;
            if (!take) {
                take = orv::Messages().messageDlg(
                           QStringLiteral("The claim you are transfering was created on the PDA.\r\nWhen creating claims on the PDA "
                                          "owership of the claim is unknown.\r\nWould you like to take ownership of this claim?"),
                           orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes;
                if (!take && CurrentAccessLevel != 10)
                    return;
            }
            if (take) {
                claims->edit();
                set(claims, "USERID", CurrentUserID);
                claims->post();
            }
        }
        FilterDesktopClaims(-1);

        TsyncDialog dialog(w.MainForm);
        dialog.ckLossInfo->setChecked(true);
        // A new claim has no desktop row to fall back on, so its loss information is ticked and
        // can't be unticked. For a known claim the user may leave it out and take estimates alone.
        dialog.ckLossInfo->setEnabled(!NewToDesktop);
        // A known claim must be found by the number its handheld row carries, and the row found
        // here is the one that is locked and changed below. For a new claim the search isn't made.
        if (!NewToDesktop && !FolderTable->locate(QStringLiteral("ClaimID"), {desktopClaimId}))
            return;
        if (!claims->locate(QStringLiteral("CLAIMID"), {handheldClaimId}))
            return;
        // A box is ticked and enabled for each kind of which the handheld claim has an estimate;
        // for the others the dialog's own state stays.
        for (const int kind : {2, 8, 9}) {
            if (w.tblCBEstimates->locate(QStringLiteral("CLAIMID;TYPE"), {handheldClaimId, kind})) {
                dialog.EstimateBox(kind)->setChecked(true);
                dialog.EstimateBox(kind)->setEnabled(true);
            }
        }
        if (orv::controls::ShowModal(dialog) != QDialog::Accepted)
            return;
        // A date that does not read stops the transfer before anything is written.
        if (dialog.LossInformation) {
            if (const QString fault = unreadableDate(*claims, "LDATE"); !fault.isEmpty()) {
                orv::ShowErrorMessage(fault);
                return;
            }
        }

        if (NewToDesktop) {
            FolderTable->setFiltered(false);
            const QString inbox = ResolvePath(DataRoot(), QStringLiteral("inbox"));
            // Returns the bare folder name, empty when none could be made. The name alone goes
            // into ClaimSubDir, and the full path is put together separately for the import
            // marker.
            const QString folder = CreateUniqueFolder(inbox, QStringLiteral(".KVW"));
            if (folder.isEmpty()) {
                orv::Messages().messageDlg(QStringLiteral("Could Not Generate a Directory, Call ") + GetCompanyName() + QStringLiteral("."),
                                           orv::MsgDlgType::Error, orv::mbOK);
                return;
            }
            // A kill before the claim is whole leaves the marker, and the database check
            // takes the claim back.
            newFolder = QDir(inbox).filePath(folder);
            MarkImportUnfinished(newFolder);
            // The new claim goes into the drawer of the selected desktop tab, or into box -200
            // when no tab is selected (-1) or no drawer lookup is bound.
            AbortIfFailed(SafeAppend(FolderTable, kMsgId));
            set(FolderTable, "ClaimID", GetGAutoInc(1));
            set(FolderTable, "BoxID", DesktopDrawerTab == -1 || !desk.DrawerOfTab ? -200 : desk.DrawerOfTab(DesktopDrawerTab));
            set(FolderTable, "ClaimDir", QStringLiteral("inbox"));
            set(FolderTable, "ClaimSubDir", folder);
            // Asked only now because GetClaimDir takes no argument: the row must hold ClaimDir and
            // ClaimSubDir before the folder can be told from it.
            const QString dir = GetClaimDir();
            EnsureClaimTables(dir);
            SetCoverageDeductibleType(dir);
            EnsureEstimateTables(dir);
            // Posted after the tables have been made, so that a failure in making them doesn't
            // leave a posted claim row whose folder lacks its tables.
            AbortIfFailed(SafePost(FolderTable, kMsgId));
            CopyClaimPartiesToPhoneBook();
            CopyClaimRowToClaimDir();
        }
        if (!LockCurrentClaim()) {
            orv::Messages().messageDlg(QStringLiteral("Could Not Lock Current Claim."), orv::MsgDlgType::Error, orv::mbOK);
            return;
        }
        // From here on `end` is responsible for unlocking. Setting this before the lock is held
        // would make it release a claim it doesn't have.
        locked = true;
        const QString dir = GetClaimDir();
        const int claimId = intOf(*FolderTable, "ClaimID");
        if (desk.SetShownClaimID)
            desk.SetShownClaimID(claimId);
        // An empty `newFolder` means a known claim. `keptFolder` is filled only after the tables
        // have been set aside without an error, so `end` doesn't try to put back a set that wasn't
        // completed.
        if (newFolder.isEmpty()) {
            KeepClaimTablesAside(dir, claimId);
            keptFolder = dir;
        }
        // The first changes to a known claim's contents, placed after its tables were set aside so
        // that a later failure can take them back as well.
        BumpClaimVersion();
        CopyClaimRowToClaimDir();
        ReplaceClaimHistory(dir);
        FixEstimateOrigTypes(dir);

        if (dialog.LossInformation) {
            AbortIfFailed(SafeEdit(FolderTable, kMsgId));
            ClaimFromHandheld(*claims, *FolderTable);
            AbortIfFailed(SafePost(FolderTable, kMsgId));
            // The handheld's row learns the number of the desktop claim. If the new claim got
            // number 57, KVACLAIM becomes 57, and a later transfer that reads it at the top of
            // this method looks for desktop claim 57.
            if (NewToDesktop) {
                claims->edit();
                set(claims, "KVACLAIM", claimId);
                claims->post();
            }
        }
        // The order must match `kinds` below, since both are read with the same index: index 0 is
        // the building estimate and kind 2, index 1 the APS estimate and kind 8, index 2 the
        // contents estimate and kind 9.
        const bool ticked[] = {dialog.BuildingEstimate, dialog.APSEstimate, dialog.ContentsEstimate};
        if (ticked[0] || ticked[1] || ticked[2]) {
            if (!orv::db::tableExists(dir, QStringLiteral("Estimate.db")))
                EnsureEstimateTables(dir);
            const int kinds[] = {2, 8, 9};
            for (int i = 0; i < 3; ++i) {
                // The search also makes the estimate current in tblCBEstimates, and the steps that
                // follow read that current row. A kind that is skipped here or below doesn't stop
                // the remaining ones.
                if (!ticked[i] || !w.tblCBEstimates->locate(QStringLiteral("CLAIMID;TYPE"), {handheldClaimId, kinds[i]}))
                    continue;
                if (!handheldEstimateTakeable(*w.tblCBEstimates))
                    continue;
                // A fresh backup for each kind, held in a member because two methods share it:
                // PrepareDesktopEstimate saves into it and CopyEstimatesFromHandheld puts back
                // from it.
                m_backup = std::make_shared<THandheldEstimateBackup>();
                m_backup->Folder = dir;
                // The row is looked up again because the copy works on whatever estimate is
                // current. The copy's answer isn't needed: it undoes its own failure, and the
                // transfer goes on with the next kind.
                if (PrepareDesktopEstimate(kinds[i]) &&
                    w.tblCBEstimates->locate(QStringLiteral("CLAIMID;TYPE"), {handheldClaimId, kinds[i]}))
                    CopyEstimatesFromHandheld();
                m_backup.reset();
            }
        }
        // Repeated because the loss information may have changed the row since it was last copied
        // to the folder.
        CopyClaimRowToClaimDir();
        FreeClaimHistory();
        // From here the take-back stands.
        if (!keptFolder.isEmpty())
            DropKeptClaimTables(keptFolder);
        else
            MarkImportFinished(newFolder);
        // After unlocking, `locked` is cleared so that `end` doesn't take this for a failure and
        // unlock a second time. `completed` then makes it refresh the claim list and the status
        // bar.
        UnlockClaim();
        locked = false;
        completed = true;
    } catch (const orv::Exception &e) {
        // Dropped so that a later transfer can't meet an old backup. `end` stands outside the try
        // block, so the claim is put back and unlocked only after the message has been closed. A
        // silent exception ends the transfer without a message.
        m_backup.reset();
        if (!e.isSilent())
            orv::ShowErrorMessage(e.message());
    }
}

// Answers true when the copy may go ahead: either there is no estimate of the kind, or the one
// there has been saved and emptied. False leaves the desktop's estimate as it is.
bool TMainPDAHook::PrepareDesktopEstimate(int kind)
{
    const QString dir = GetClaimDir();
    // The second pass exists for the supplement. Once one has been created the table is read
    // afresh, and the new state is judged by the same rules as the first time.
    for (int pass = 0; pass < 2; ++pass) {
        int found = 0;
        int estimateId = 0;
        bool isLocked = false;
        {
            orv::db::Table estimates(dir, QStringLiteral("Estimate.db"));
            AbortIfFailed(SafeOpen(&estimates, kMsgId));
            for (estimates.first(); !estimates.eof(); estimates.next()) {
                if (isKindOfDesktopEstimate(estimates, kind)) {
                    ++found;
                    estimateId = intOf(estimates, "UniqueTransaction");
                    isLocked = estimates.fieldByName(QStringLiteral("Locked"))->asBoolean();
                }
            }
        }
        // Nothing to save or empty. The backup's estimate number stays 0, which marks the estimate
        // as one that the copy will create.
        if (found == 0)
            return true;
        // With several estimates of the kind it isn't clear which one to replace, so none is
        // touched and no message is shown.
        if (found > 1)
            return false;
        if (isLocked) {
            // A supplement that is itself locked is not offered again.
            if (pass > 0 || orv::Messages().messageDlg(QStringLiteral("The estimate is Locked.\r\nWould you like to create a Supplement?"),
                                                       orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
                return false;
            CreateSupplementOfKind(kind);
            continue;
        }
        // Must come before the first change below, because the saved rows are the only source
        // PutBack has.
        if (m_backup)
            m_backup->Save(estimateId);
        {
            orv::db::Table estimates(dir, QStringLiteral("Estimate.db"));
            AbortIfFailed(SafeOpen(&estimates, kMsgId));
            // The row itself stays and keeps its number. CopyEstimatesFromHandheld finds it again
            // by its kind and edits it, so only the areas and what hangs on them are removed.
            if (estimates.locate(QStringLiteral("UniqueTransaction"), {estimateId})) {
                AbortIfFailed(SafeEdit(&estimates, kMsgId));
                set(&estimates, "Description", QString());
                AbortIfFailed(SafePost(&estimates, kMsgId));
            }
        }
        orv::db::Table areas(dir, QStringLiteral("Areas.db"));
        AbortIfFailed(SafeOpen(&areas, kMsgId));
        std::set<int> removed;
        areas.first();
        // The same deleting loop as in PutBack: the cursor moves on by itself after a delete. The
        // numbers are collected first, as they are gone with the row.
        while (!areas.eof()) {
            if (intOf(areas, "EstimateID") == estimateId) {
                removed.insert(intOf(areas, "UniqueTransaction"));
                AbortIfFailed(SafeDelete(&areas, kMsgId));
            } else {
                areas.next();
            }
        }
        // The removed areas' sections and line items, by one statement a table (the
        // numbers are the areas' own).
        QStringList areaList;
        for (const int area : removed)
            areaList << QString::number(area);
        for (const char *table : {"Roofs", "Repairs"}) {
            // An estimate without areas gives an empty list, and `IN ()` wouldn't be a valid
            // statement. With areas 4 and 9 the Roofs statement reads `DELETE FROM Roofs WHERE
            // Area IN (4,9)`.
            if (areaList.isEmpty() || !orv::db::tableExists(dir, QLatin1String(table) + QStringLiteral(".db")))
                continue;
            orv::db::Query remove(dir, QStringLiteral("DELETE FROM %1 WHERE Area IN (%2)")
                                           .arg(QLatin1String(table), areaList.join(QLatin1Char(','))));
            remove.execSql();
        }
        return true;
    }
    return false;
}

void TMainPDAHook::CreateSupplementOfKind(int kind)
{
    orv::db::Table estimates(GetClaimDir(), QStringLiteral("Estimate.db"));
    AbortIfFailed(SafeOpen(&estimates, kMsgId));
    CreateSupplement(&estimates, kind);
}

// Expects the handheld estimate to be current in tblCBEstimates and the desktop side to have been
// prepared. Writes the estimate row, then areas with their sections, then line items, each step
// needing the numbers of the one before. A failure is reported, undone through the backup and
// answered with false.
bool TMainPDAHook::CopyEstimatesFromHandheld()
{
    TCEIO &w = W();
    orv::dbase::DbfDataSet &hhEstimate = *w.tblCBEstimates;
    const int handheldEstimate = intOf(hhEstimate, "ID");
    const QString dir = GetClaimDir();
    int desktopEstimate = 0;
    const auto putBack = [&] {
        if (m_backup && desktopEstimate != 0)
            orv::IgnoringFailures([&] { m_backup->PutBack(desktopEstimate); });
    };
    // A negative number is refused before anything is written. The preparation may already have
    // emptied the desktop's estimate, though, so a saved one is put back before leaving.
    if (handheldEstimate < 0) {
        orv::Messages().showMessage(QStringLiteral("Error ") + QString::number(handheldEstimate));
        if (m_backup && m_backup->EstimateId != 0)
            orv::IgnoringFailures([&] { m_backup->PutBack(m_backup->EstimateId); });
        return false;
    }
    bool copied = false;
    try {
        {
            orv::db::Table estimates(dir, QStringLiteral("estimate.db"));
            estimates.setFilter(QStringLiteral("UniqueTransaction >= 0"));
            estimates.setFiltered(true);
            AbortIfFailed(SafeOpen(&estimates, kMsgId));
            const int kind = intOf(hhEstimate, "TYPE");
            // An estimate of the kind is the one just emptied and is edited in place. Otherwise a
            // row is appended, and its number is read after InitEstimateRecord has filled it,
            // before the row is posted.
            if (estimates.locate(QStringLiteral("EstimateType"), {kind})) {
                desktopEstimate = intOf(estimates, "UniqueTransaction");
                AbortIfFailed(SafeEdit(&estimates, kMsgId));
            } else {
                AbortIfFailed(SafeAppend(&estimates, kMsgId));
                InitEstimateRecord(&estimates, kind, false);
                desktopEstimate = intOf(estimates, "UniqueTransaction");
            }
            EstimateFromHandheld(hhEstimate, estimates);
            AbortIfFailed(SafePost(&estimates, kMsgId));
        }

        // Areas and sections, and which desktop area each handheld area became.
        std::vector<std::pair<int, int>> areaMap;
        {
            orv::db::Table areas(dir, QStringLiteral("areas.db"));
            orv::db::Table roofs(dir, QStringLiteral("roofs.db"));
            AbortIfFailed(SafeOpen(&areas, kMsgId));
            AbortIfFailed(SafeOpen(&roofs, kMsgId));
            // Written in short transactions; a copy that fails is put back as a whole.
            orv::db::BulkWrite areasWrite(areas);
            orv::db::BulkWrite roofsWrite(roofs);
            const QString estimateFilter = QStringLiteral("ESTID = ") + QString::number(handheldEstimate);
            // The area numbers are listed first and each area is then looked up by number, so the
            // copying doesn't rely on the table's cursor staying where the walk left it.
            std::vector<int> handheldAreas;
            w.tblCBAreas->setFilter(estimateFilter);
            w.tblCBAreas->setFiltered(true);
            for (w.tblCBAreas->first(); !w.tblCBAreas->eof(); w.tblCBAreas->next())
                handheldAreas.push_back(intOf(*w.tblCBAreas, "ID"));
            for (const int hhArea : handheldAreas) {
                w.tblCBAreas->locate(QStringLiteral("ID"), {hhArea});
                AbortIfFailed(SafeAppend(&areas, kMsgId));
                // Areas get new desktop numbers, and everything below them is translated. If
                // handheld area 3 becomes 41, the sections with AREA = 3 are written under 41, and
                // the pair (3, 41) later does the same for the line items.
                const int newArea = GetClaimAutoInc(2);
                AreaFromHandheld(*w.tblCBAreas, areas, newArea, desktopEstimate);
                AbortIfFailed(SafePost(&areas, kMsgId));
                areasWrite.rowDone();
                w.tblCBRoofs->setFilter(QStringLiteral("AREA = ") + QString::number(hhArea));
                w.tblCBRoofs->setFiltered(true);
                for (w.tblCBRoofs->first(); !w.tblCBRoofs->eof(); w.tblCBRoofs->next()) {
                    AbortIfFailed(SafeAppend(&roofs, kMsgId));
                    SectionFromHandheld(*w.tblCBRoofs, roofs, GetClaimAutoInc(5), newArea);
                    AbortIfFailed(SafePost(&roofs, kMsgId));
                    roofsWrite.rowDone();
                }
                w.tblCBRoofs->setFiltered(false);
                w.tblCBRoofs->setFilter(QString());
                areaMap.emplace_back(hhArea, newArea);
            }
            w.tblCBAreas->setFiltered(false);
            w.tblCBAreas->setFilter(QString());
            // Both are committed before this block ends, because CopyLineItemsFromHandheld opens
            // the area table again and looks up the rows written here.
            roofsWrite.commit();
            areasWrite.commit();
        }

        copied = CopyLineItemsFromHandheld(dir, desktopEstimate, areaMap);
    } catch (const orv::Exception &e) {
        // The exception skipped the lines that clear these filters. The tables belong to the
        // window and go on being used, so a filter left on would hide rows from the next search.
        w.tblCBAreas->setFiltered(false);
        w.tblCBRoofs->setFiltered(false);
        w.tblCBRepairTrx->setFiltered(false);
        if (!e.isSilent())
            orv::ShowErrorMessage(e.message());
        copied = false;
    }
    // Runs after success and failure alike, and before a failed copy is put back. An error here is
    // ignored and doesn't alter the answer.
    orv::IgnoringFailures([] { LoadDatabase(true); });
    if (!copied)
        putBack();
    return copied;
}

// Lines numbered below 100000 are added as items of the cost database through the scope sheet, the
// others are written directly as custom lines. False means that the estimate row or its database
// wasn't available; exceptions go to the caller, which undoes the copy. A single line that can't
// be added is skipped and doesn't make the whole copy fail.
bool TMainPDAHook::CopyLineItemsFromHandheld(const QString &dir, int desktopEstimate,
                                             const std::vector<std::pair<int, int>> &areaMap)
{
    TCEIO &w = W();
    // Declared before the bulk writes and the memo, so that it is destroyed after them: the tables
    // are closed and the globals restored only when nothing here uses them any more.
    DesktopEstimateTables tables(dir);
    AbortIfFailed(SafeOpen(EstimateTable, kMsgId));
    AbortIfFailed(SafeOpen(AreaTable, kMsgId));
    AbortIfFailed(SafeOpen(RepairsTable, kMsgId));
    if (!EstimateTable->locate(QStringLiteral("UniqueTransaction"), {desktopEstimate}))
        return false;
    RepairsTable->setFiltered(false);
    // Takes the table at its current row, so the search for the estimate has to come first, and
    // the database selection after it.
    ReplaceCurrentEstimate(EstimateTable);
    if (!SelectEstimateDatabase(true))
        return false;
    // The program's scope sheet is used when there is one. Otherwise a temporary one is made and
    // handed to `tables`, whose destructor frees it before closing the tables.
    TScopeSheet *sheet = ScopeSheet;
    if (!sheet) {
        tables.OwnSheet = std::make_unique<TScopeSheet>(nullptr);
        sheet = tables.OwnSheet.get();
    }
    const double defaultST = numOf(*EstimateTable, "DefaultST");
    orv::dbase::DbfDataSet &lines = *w.tblCBRepairTrx;
    // Every line item posts its row and its area's counters: written in short
    // transactions, not one disk flush each. A copy that fails is put back as a whole.
    orv::db::BulkWrite repairsWrite(*RepairsTable);
    orv::db::BulkWrite areasWrite(*AreaTable);
    // The database items' values, the depreciation rules and the claim's item
    // modifications are read once each; the override window may change them, so its
    // memo ends while it shows.
    std::optional<CostLookupMemo> memo;
    memo.emplace();
    for (const auto &[hhArea, desktopArea] : areaMap) {
        // Makes the desktop area current for the calls below. An area that can't be found loses
        // its line items, while the rest are still copied.
        if (!AreaTable->locate(QStringLiteral("UniqueTransaction"), {desktopArea}))
            continue;
        tables.Areas->MarkAreaItems(RepairsTable);
        lines.setFilter(QStringLiteral("AREA = ") + QString::number(hhArea));
        lines.setFiltered(true);
        for (lines.first(); !lines.eof(); lines.next()) {
            const int unique = intOf(lines, "UNIQUE");
            const int scope = intOf(lines, "SCOPE");
            // The number decides the route: a line with 4512 is looked up in the cost database,
            // one with 100000 or more is custom and has no item there.
            if (unique < 100000) {
                int treeIndex = 0;
                TDBRepair *item = FindDBRepair(unique, unique, treeIndex);
                if (!item) {
                    orv::Messages().showMessage(QStringLiteral("ERROR:FindUnique could not find item and it was not unique."));
                    continue;
                }
                item->ResetUsage();
                // The add routine answers false both for an item its notices refused and
                // for a custom-scope line it added without asking: the line it leaves
                // current tells (an area holds an item's scope once).
                sheet->AddDBItemToArea(item, scope, treeIndex, numOf(lines, "WALLS"), numOf(lines, "HEIGHT"), 0,
                                       numOf(lines, "QUANTITY"), true);
                // Compares item, scope and area of the current row with what was asked for. Had
                // the item been refused, the row left current could be another line, and the edit
                // below would overwrite it with this line's values.
                if (RepairsTable->isEmpty() || intOf(*RepairsTable, "Unique") != item->Unique ||
                    intOf(*RepairsTable, "Scope") != scope || intOf(*RepairsTable, "Area") != desktopArea)
                    continue;
                // The values entered on the handheld replace those the add routine set, including
                // name, quantity and unit total.
                AbortIfFailed(SafeEdit(RepairsTable, kMsgId));
                set(RepairsTable, "Name", textOf(lines, "NAME"));
                set(RepairsTable, "DepreciationPercent", numOf(lines, "DEPR"));
                set(RepairsTable, "Quantity", numOf(lines, "QUANTITY"));
                set(RepairsTable, "Notes", textOf(lines, "NOTES"));
                set(RepairsTable, "PrintNotes", lines.fieldByName(QStringLiteral("PRTNOTES"))->asBoolean());
                set(RepairsTable, "UOM", textOf(lines, "UOM"));
                set(RepairsTable, "UCTotal", numOf(lines, "UCTOTAL"));
            } else {
                // A custom line gets a fresh number from the desktop, stored in both Unique and
                // LastTreeIndex. The handheld's own number only chose this route and isn't kept.
                AbortIfFailed(SafeAppend(RepairsTable, kMsgId));
                const int custom = GetNextCustom();
                // What is read from `lines` comes from the handheld; the rest are fixed starting
                // values, apart from the new numbers and the estimate's default for STPercent.
                // Notes are set to print whatever the handheld's PRTNOTES says, unlike for
                // database items.
                const std::pair<const char *, QVariant> values[] = {
                    {"Unique", custom},
                    {"Area", desktopArea},
                    {"Scope", 0},
                    {"Estimate", desktopEstimate},
                    {"LinkedToDatabase", false},
                    {"RawUnits", numOf(lines, "RAWUNITS")},
                    {"Height", numOf(lines, "HEIGHT")},
                    {"Quantity", numOf(lines, "QUANTITY")},
                    {"UOM", textOf(lines, "UOM")},
                    {"Name", textOf(lines, "NAME")},
                    {"UCTotal", numOf(lines, "UCTOTAL")},
                    {"UCLabor", numOf(lines, "UCLABOR")},
                    {"DepreciationPercent", numOf(lines, "DEPR")},
                    {"Salvage", numOf(lines, "SALVAGE")},
                    {"Age", numOf(lines, "AGE")},
                    {"OrderPicked", numOf(lines, "ORDERPCK")},
                    {"Notes", textOf(lines, "NOTES")},
                    {"Source", textOf(lines, "SOURCE")},
                    {"Make", textOf(lines, "MAKE")},
                    {"Model", textOf(lines, "MODEL")},
                    {"Serial", textOf(lines, "SERIAL")},
                    {"UserID", 0},
                    {"STPercent", defaultST},
                    {"Waste", 0.0},
                    {"DBWaste", 0.0},
                    {"Trade", 0},
                    {"DBTrade", 0},
                    {"SubTrade", 0},
                    {"DBSubTrade", 0},
                    {"UCMaterial", 0.0},
                    {"UCEquipment", 0.0},
                    {"DBUCMaterial", 0.0},
                    {"DBUCEquipment", 0.0},
                    {"DBUCUMH", 0.0},
                    {"DBCrewRate", 0.0},
                    {"DBCrewBurden", 0.0},
                    {"DBCrewOP", 0.0},
                    {"Depreciation", 0.0},
                    {"ApplyTax", true},
                    {"Recoverable", true},
                    {"PrintNotes", true},
                    {"PrintLM", false},
                    {"PrintTextSpec", false},
                    {"PrintGraphSpec", false},
                    {"DBUOM", 7},
                    {"DBFloodId", 0},
                    {"LastTreeIndex", custom},
                    {"Walls", 100.0},
                    {"DBRawUnits", 1.0},
                    {"MQuantity", 1.0},
                };
                for (const auto &[field, value] : values)
                    set(RepairsTable, field, value);
            }
            // Both routes arrive with the row still open for editing, so the reconciling and
            // totalling work on it before the single post below. A unit total of 0 gives nothing
            // to reconcile and is left alone.
            if (numOf(lines, "UCTOTAL") != 0)
                TOverrideForm::ReconcileLineItem(1 | 2 | 4, false);
            // Comes after the reconciling, which may still change the values that the total is
            // worked out from, and before the post, so that the total is stored with the row.
            TotalLineItem(RepairsTable, true);
            AbortIfFailed(SafePost(RepairsTable, kMsgId));
            repairsWrite.rowDone();
            areasWrite.rowDone();
            // Only database items of scope 10 open the override window, and only after their row
            // has been posted. The copy waits here until the user closes it.
            if (unique < 100000 && scope == 10) {
                // The line is in; a window that cannot open does not undo it.
                memo.reset();
                try {
                    std::unique_ptr<TOverrideForm> form(TOverrideForm::CreateMode(sheet, EditLineItem));
                    form->SetFocusEdit(form->EUnits, true);
                    orv::controls::ShowModal(*form);
                } catch (const orv::Exception &) {
                }
                // Reached after an error in the window too. The new memo starts empty, so the
                // following lines read again whatever the window may have changed.
                memo.emplace();
            }
        }
        // Cleared before the next area sets its own filter. If an exception skips this,
        // CopyEstimatesFromHandheld turns the filter off.
        lines.setFiltered(false);
        lines.setFilter(QString());
    }
    // Reached only when all areas have been gone through. The two early returns with false lie
    // before the bulk writes are created, so they leave nothing to commit.
    repairsWrite.commit();
    areasWrite.commit();
    return true;
}
