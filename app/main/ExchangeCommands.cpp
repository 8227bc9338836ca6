// The main window's commands that move claim data in and out: the claim export and
// import through the table wizards, the insurer's mail-in import, and the commands that
// open the exchange windows of other subsystems.
#include "app/main/MainForm.h"

#include "appcore/AppException.h"
#include "appcore/Edition.h"
#include "appcore/NewDocumentRecords.h"
#include "appcore/ProgInfo.h"
#include "controls/DateText.h"
#include "controls/ModalRunner.h"
#include "exchange/ClaimImportBatch.h"
#include "exchange/ExchangeWindows.h"
#include "exchange/ImpExpConf.h"
#include "exchange/SetData.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/SettingsFiles.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "app/main/MainCommandSupport.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/core/PrivateFiles.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataGridModel.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/tableexchange/TableWizards.h"
#include "reports/ReportFields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>

#include <memory>
#include <optional>

namespace {

// Each Safe call in these commands passes this one value as its message argument.
constexpr int kMsgId = 999;

// True only while the insurer's mail-in import runs: its dates come month first.
bool DateConversion = false;

void showError(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Error, orv::mbOK);
}

void showInformation(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Information, orv::mbOK);
}

// The user's number keeps two users of one temporary folder apart: prefix "Exp" and user 12 give
// "Exp12.db". The same user gets the same name on each run, which is why remakeExchangeTable
// deletes before it creates.
QString userTableName(const char *prefix)
{
    return QLatin1String(prefix) + QString::number(CurrentUserID) + QStringLiteral(".db");
}

// The user's exchange table made afresh in the temporary folder; false after a message.
bool remakeExchangeTable(const QString &name, void (*create)(const QString &, const QString &))
{
    const QString temp = GetTempDir();
    try {
        QDir().mkpath(temp);
        // A table left by an earlier run goes first, so none of its rows can turn up in this
        // exchange.
        if (orv::db::tableExists(temp, name))
            orv::db::deleteTable(temp, name);
        create(temp, name);
        // Claim data with a name anyone can guess: the user's alone, whatever the umask.
        orv::RestrictPermissions(QDir(temp).filePath(name), orv::kOwnerOnlyFile);
        return true;
    } catch (const orv::Exception &e) {
        // A silent exception shows no message but still returns false, so the caller stops in both
        // cases. Exceptions of other types pass through to the caller.
        if (!e.isSilent())
            showError(e.message());
        return false;
    }
}

// Restores the program's short date format when it goes out of scope.
class ShortDateFormatKept {
public:
    // The format is taken at construction, so the object has to be declared before anything that
    // may change it. Copying is deleted because each copy would set the format again at its own
    // end.
    ShortDateFormatKept() : m_format(orv::controls::ShortDateFormat()) {}
    ~ShortDateFormatKept() { orv::controls::SetShortDateFormat(m_format); }
    ShortDateFormatKept(const ShortDateFormatKept &) = delete;
    ShortDateFormatKept &operator=(const ShortDateFormatKept &) = delete;

private:
    QString m_format;
};

} // namespace

// ---------------------------------------------------------------- export

void TMainForm::Export1Click()
{
    // The export table carries nothing but claim ids, one row for each claim FolderTable yields.
    // The wizard walks those rows, and the beforeFieldExport handler works out each value from the
    // claim itself through the report field catalogue.
    const QString temp = GetTempDir();
    const QString name = userTableName("Exp");
    if (!remakeExchangeTable(name, CreateClaimExportTable))
        return;
    orv::db::Table catalogue(DataRoot(), QStringLiteral("Rptfield.db"));
    AbortIfFailed(SafeOpen(&catalogue, kMsgId));
    // The handler's findKey looks fields up by their code, so this index has to be chosen before
    // the wizard runs.
    catalogue.setIndexName(QStringLiteral("FieldCode"));
    orv::db::Table exportTable(temp, name);
    // Both the scan below and the handler's locate move FolderTable; this bookmark brings the user
    // back to the claim that was current.
    const orv::db::Bookmark previous = FolderTable->bookmark();
    try {
        // Lasts to the end of the try block, so the controls bound to FolderTable do not follow
        // the scan or the wizard's jumps from claim to claim. It has ended by the time the
        // bookmark is restored, on success and on failure alike.
        ControlsSuspended still(FolderTable);
        AbortIfFailed(SafeOpen(&exportTable, kMsgId));
        exportTable.beginBatch();
        for (FolderTable->first(); !FolderTable->eof(); FolderTable->next()) {
            exportTable.append();
            exportTable.fieldByName(QStringLiteral("claimid"))->setAsInteger(FolderTable->fieldByName(QStringLiteral("ClaimID"))->asInteger());
            exportTable.post();
        }
        exportTable.commitBatch();
        // The table is closed while the user picks a configuration and opened again only if one
        // was picked.
        SafeClose(&exportTable, kMsgId);

        const QString settings = PickExchangeConfiguration(this, QDir(DataRoot()).filePath(QStringLiteral("ExpConf")),
                                                           QStringLiteral("Export Configuration"),
                                                           QStringLiteral("Select Export Configuration Name"));
        // An empty name means there is no configuration to work with: the wizard is skipped and
        // the command ends normally, with the cursor put back.
        if (!settings.isEmpty()) {
            AbortIfFailed(SafeOpen(&exportTable, kMsgId));
            orv::exchange::TTableExportWizard wizard(this);
            wizard.setObjectName(QStringLiteral("Exporter2"));
            wizard.setWindowTitle(QStringLiteral("Export Claim Info"));
            wizard.setDataSet(&exportTable);
            wizard.setSettingsFile(settings);
            TReportFieldSource source(FolderTable);
            // Called for one field of one export row; whatever is left in value is what gets
            // exported. It captures by reference the catalogue and the field source, which both
            // have to live until ShowModal returns.
            wizard.events.beforeFieldExport = [&](orv::db::DataSet &row, const QString &field, QString &value) {
                const int claimId = row.fieldByName(QStringLiteral("claimid"))->asInteger();
                // Many fields are asked for in a row for the same claim, so the locate runs only
                // when the claim changes. If the claim is no longer found, value stays as the
                // wizard supplied it.
                if (FolderTable->fieldByName(QStringLiteral("ClaimID"))->asInteger() != claimId
                    && !FolderTable->locate(QStringLiteral("ClaimID"), {claimId}))
                    return;
                // A field whose code is not in the catalogue also keeps the wizard's value.
                if (catalogue.findKey({field}))
                    value = GetReportFieldValue(ReadReportField(&catalogue), source);
            };
            wizard.prepare();
            orv::controls::ShowModal(wizard);
            SafeClose(&exportTable, kMsgId);
        }
    } catch (...) {
        // Each step ignores its own failure, so a table that will not close does not stop the
        // cursor from being restored, and the first exception is the one that reaches the caller.
        orv::IgnoringFailures([&] { exportTable.close(); });
        orv::IgnoringFailures([&] { catalogue.close(); });
        orv::IgnoringFailures([&] {
            if (previous.isValid() && FolderTable->bookmarkValid(previous))
                FolderTable->gotoBookmark(previous);
        });
        throw;
    }
    SafeClose(&catalogue, kMsgId);
    if (previous.isValid() && FolderTable->bookmarkValid(previous))
        FolderTable->gotoBookmark(previous);
}

// ---------------------------------------------------------------- import

void TMainForm::ImportClaimRow(orv::db::DataSet &imported, bool &skip, const TNewClaimTables &claimTables,
                              TClaimImportBatch &batch)
{
    // A row whose claim failed is left out; the others are stored and AfterPost takes
    // them out again.
    const bool quenley = InstallationBrand == BrandQuenley;
    // The Quenley brand collects imported claims in the inbox under the data root; otherwise they
    // go into the folder of the drawer on view.
    const QString parent = quenley ? ResolvePath(DataRoot(), QStringLiteral("inbox")) : GetDrawerDir();
    QDir().mkpath(parent);
    const QString folderName = batch.MakeClaimFolder(parent);
    // Nothing has been created or appended yet, so skipping the row is enough here; the later
    // failures also have to call DiscardNewClaim.
    if (folderName.isEmpty()) {
        showError(QStringLiteral("Could Not Generate a Directory, Call ") + GetCompanyName() + QStringLiteral("."));
        skip = true;
        return;
    }
    const QString newFolder = QDir(parent).filePath(folderName);
    // Taken before the append moves the cursor, so that DiscardNewClaim is given the position from
    // before this row.
    const orv::db::Bookmark previous = FolderTable->bookmark();
    // Marked before anything goes in: a folder that a crash leaves without its claims row
    // is then one the database check knows to sweep.
    QFile marker(QDir(newFolder).filePath(QStringLiteral("Import_Claim.txt")));
    if (!marker.open(QIODevice::WriteOnly)) {
        showError(QStringLiteral("The import marker cannot be written in ") + newFolder);
        // No claim id has been handed out yet, hence -1; only the folder is there to be discarded.
        DiscardNewClaim(-1, false, newFolder, previous);
        skip = true;
        return;
    }
    marker.close();
    int claimId = -1;
    // Tells the catch block whether the row had reached the claims table, in which case
    // FolderTable has to be refreshed after the rollback.
    bool posted = false;
    try {
        auto claim = [](const char *field) { return FolderTable->fieldByName(QLatin1String(field)); };
        // Has to come before the append: CancelRow can take back only what was done after the
        // row's savepoint.
        batch.BeginRow();
        AbortIfFailed(SafeAppend(FolderTable, kMsgId));
        claimId = batch.NextClaimId();
        claim("ClaimID")->setAsInteger(claimId);
        if (quenley) {
            claim("BoxID")->setAsInteger(-200);
            claim("UserID")->setAsInteger(CurrentUserID);
            claim("ClaimDir")->setAsString(QStringLiteral("INBOX"));
        } else {
            // The new claim takes its box and owner from the current CabinetTable record. A
            // DataPath of "D7" gives the ClaimDir "KVWUSER/D7", and ClaimSubDir then holds the
            // folder name made above.
            claim("BoxID")->setValue(CabinetTable->fieldByName(QStringLiteral("BoxID"))->value());
            claim("UserID")->setValue(CabinetTable->fieldByName(QStringLiteral("UserID"))->value());
            claim("ClaimDir")->setAsString(QStringLiteral("KVWUSER/") + CabinetTable->fieldByName(QStringLiteral("DataPath"))->asString());
        }
        claim("ClaimSubDir")->setAsString(folderName);
        // The claim's own tables are written before its row is posted, so a failure here leaves no
        // posted claim without them.
        claimTables.WriteInto(newFolder);
        ApplyImportedClaimFields(FolderTable, &imported);
        // Tested after the imported fields are applied, so a number from the source file wins. One
        // that is missing or only spaces is generated, provided the drawer has AutoGen set.
        if (claim("ClaimNumber")->asString().trimmed().isEmpty() && CabinetTable
            && CabinetTable->fieldByName(QStringLiteral("AutoGen"))->asBoolean())
            claim("ClaimNumber")->setAsString(batch.NextClaimFileName());
        AbortIfFailed(SafePost(FolderTable, kMsgId));
        posted = true;
        // After the post the cursor may stand on another record. The two copy calls below are
        // given no claim, so FolderTable must be on the new one; if it cannot be found there, the
        // exception undoes the whole row.
        if (claim("ClaimID")->asInteger() != claimId && !FolderTable->locate(QStringLiteral("ClaimID"), {claimId}))
            throw orv::EDatabaseError(QStringLiteral("The new claim is not in the drawer on view."));
        CopyClaimPartiesToPhoneBook();
        CopyClaimRowToClaimDir();
        batch.EndRow(claimId, newFolder);
    } catch (const orv::Exception &e) {
        if (!e.isSilent())
            showError(e.message());
        // The row's savepoint takes its claims row back; the claims before it stay.
        orv::IgnoringFailures([] {
            // A failure between the append and the post leaves the record in edit mode; it is
            // cancelled before the savepoint is rolled back.
            if (IsInEditMode(FolderTable))
                FolderTable->cancel();
        });
        batch.CancelRow();
        if (posted)
            orv::IgnoringFailures([] { FolderTable->refresh(); });
        // If the failure came before NextClaimId, claimId is still -1. The skip flag then tells
        // the wizard to leave this row out and go on with the next.
        DiscardNewClaim(claimId, false, newFolder, previous);
        skip = true;
        return;
    }
    // Reached only by rows that succeeded, and after EndRow, so a commit never falls in the middle
    // of a claim.
    batch.CommitWhenFull();
}

void TMainForm::RunClaimImport(const QString &settingsFile, bool quenley, const QString &sourceFile)
{
    // The caller must have remade the user's "Imp" table first, since it is only opened here. Rows
    // pass from the source file through that table: beforeFieldAssign cleans each value,
    // beforePost builds the claim, and afterPost deletes the passing row. The sourceFile argument
    // is used only when quenley is true.
    const QString temp = GetTempDir();
    orv::db::Table importTable(temp, userTableName("Imp"));
    // The user's own interchange table only passes each row on: its posts go into one
    // transaction instead of a durable commit each.
    importTable.setExclusive(true);
    AbortIfFailed(SafeOpen(&importTable, kMsgId));
    // Held in an optional so that it can be ended by reset before importTable is closed. Being
    // declared after the table, it is also destroyed first when an exception leaves the function.
    std::optional<orv::db::BulkWrite> passing(std::in_place, importTable);
    orv::exchange::TTableImportWizard wizard(this);
    wizard.setObjectName(QStringLiteral("Importer2"));
    wizard.setDataSet(&importTable);
    wizard.setSettingsFile(settingsFile);
    if (quenley) {
        wizard.setOptionPages(0);
        wizard.setWindowTitle(QStringLiteral("Quenley Claim Import"));
        wizard.setAutoLoadSetting(QStringLiteral("Quenley"));
        wizard.setLoadLastUsed(false);
        wizard.setShowHelpButton(false);
        wizard.setSourceFileName(sourceFile);
    } else {
        wizard.setWindowTitle(QStringLiteral("Import Claim Info"));
    }
    // The assignment date is the column "DASSIGNED", or the column of the report field
    // that carries the claim's DAssigned (the shipped catalogue names it otherwise).
    QStringList assignedColumns{QStringLiteral("DASSIGNED")};
    {
        orv::db::Table catalogue(DataRoot(), QStringLiteral("Rptfield.db"));
        AbortIfFailed(SafeOpen(&catalogue, kMsgId));
        // A catalogue row of FieldKind 1 with DatabaseField "DAssigned" and FieldCode "Asg1" adds
        // "ASG1" to the list. Names are upper-cased here and in the handler, so case does not
        // matter in the match.
        for (catalogue.first(); !catalogue.eof(); catalogue.next())
            if (catalogue.fieldByName(QStringLiteral("FieldKind"))->asInteger() == 1
                && catalogue.fieldByName(QStringLiteral("DatabaseField"))->asString().toUpper() == QLatin1String("DASSIGNED"))
                assignedColumns << catalogue.fieldByName(QStringLiteral("FieldCode"))->asString().toUpper();
        SafeClose(&catalogue, kMsgId);
    }
    // The column list is copied into the handler, but DateConversion is read anew at each call, so
    // setting it further down, just before the wizard opens, is early enough.
    wizard.events.beforeFieldAssign = [assignedColumns](const QString &field, orv::db::FieldType type, QString &value) {
        CleanImportedValue(assignedColumns.contains(field.toUpper()) ? QStringLiteral("DASSIGNED") : field, type, value,
                           DateConversion);
    };
    // Every claim gets the same new tables (deductible type 1 in its coverages): they are
    // read from the template once for the whole import.
    std::unique_ptr<TNewClaimTables> claimTables;
    try {
        claimTables = std::make_unique<TNewClaimTables>(ClaimTableMasks(), SetCoverageDeductibleType);
    } catch (const orv::Exception &e) {
        showError(e.message() + QStringLiteral("\r\nCopyEmptyClaimComponent Failed, Call ") + GetCompanyName()
                  + QStringLiteral("."));
        // The same order as at the normal end: first the bulk write, then the table.
        passing.reset();
        SafeClose(&importTable, kMsgId);
        return;
    }
    // One batch serves the whole import; the handlers below hold it by reference and share its
    // ids, savepoints and count.
    TClaimImportBatch batch(FolderTable);
    wizard.events.beforePost = [this, &claimTables, &batch](orv::db::DataSet &row, bool &skip) {
        ImportClaimRow(row, skip, *claimTables, batch);
    };
    // The claims stay; the row the wizard stored is taken out again.
    wizard.events.afterPost = [](orv::db::DataSet &row) { row.deleteRecord(); };
    // The count the wizard reports is of the claims committed: a batch whose commit failed
    // took its claims out again.
    wizard.events.afterImport = [&batch](orv::exchange::ImportResult &result) {
        // The last, partly filled batch has to be committed before the count is read, or its
        // claims would be reported as lost.
        orv::IgnoringFailures([&batch] { batch.Commit(); });
        // With 120 rows posted and 70 claims stored, lost is 50: the result then shows 70 posted,
        // 50 more refused and one line in the trace.
        const int lost = result.posted - batch.Stored();
        if (lost > 0) {
            result.posted -= lost;
            result.refused += lost;
            result.trace << QStringLiteral("%1 claims were not stored: the claims table did not take them.").arg(lost);
        }
    };
    DateConversion = quenley;
    {
        ControlsSuspended still(FolderTable);
        try {
            wizard.prepare();
            orv::controls::ShowModal(wizard);
        } catch (...) {
            // The flag outlives this call, so it is cleared before the exception goes on;
            // otherwise a later import could read its dates month first.
            DateConversion = false;
            // Claims finished before the failure are still committed, and a failing commit does
            // not replace the exception being passed on.
            orv::IgnoringFailures([&batch] { batch.Commit(); });
            throw;
        }
        // Runs whichever way the wizard was closed, so finished claims do not depend on
        // afterImport having been called.
        batch.Commit();
    }
    DateConversion = false;
    passing.reset();
    SafeClose(&importTable, kMsgId);
    // The controls were suspended while claims were added, so the table is read again before the
    // commands are updated.
    FolderTable->refresh();
    UpdateCommands();
}

void TMainForm::Import1Click()
{
    DateConversion = false;
    if (!remakeExchangeTable(userTableName("Imp"), CreateClaimImportTable))
        return;
    // Declared before the wizard can run, so the format comes back on each way out from here,
    // exceptions included.
    const ShortDateFormatKept dateFormat;
    const QString settings = PickExchangeConfiguration(this, QDir(DataRoot()).filePath(QStringLiteral("ImpConf")),
                                                       QStringLiteral("Import Configuration"),
                                                       QStringLiteral("Select Import Configuration Name"));
    if (!settings.isEmpty())
        RunClaimImport(settings, false, QString());
}

void TMainForm::ImportQuenleyClaimInfo1Click()
{
    if (InstallationBrand != BrandQuenley)
        return;
    // A multiple selection is dropped before the view changes.
    if (SelectedClaimCount() > 1)
        ClaimGrid->gridModel()->clearSelection();
    SetTabIndex(TabSet1, -1);
    SetTabIndex(TabSet2, 2);
    // With five tabs in TabSet1 this shows view 8, matching index 2 chosen in TabSet2 while
    // TabSet1 has no tab selected.
    ShowView(TabSet1->count() + 3);

    const QString iniPath = SettingsFilePath(QStringLiteral("QYPath.ini"));
    QFile iniFile(iniPath);
    // Only a file that exists but cannot be opened is an error. A missing one is accepted, and the
    // default path below is used.
    if (iniFile.exists() && !iniFile.open(QIODevice::ReadOnly)) {
        showError(QStringLiteral("Unable to read QYPath.ini file. \r\nPlease contact Technical Support."));
        return;
    }
    // This was only a test of access; IniFile reads the file by its path. Closing a QFile that was
    // never opened does nothing.
    iniFile.close();
    QString folder = orv::IniFile(iniPath).readString(QStringLiteral("ProgDirInfo"), QStringLiteral("MailPath"),
                                                      QStringLiteral("C:\\Programs\\Veltrum\\MailIn"));
    // False for a path that does not exist as well as for one that names a plain file.
    if (!QFileInfo(folder).isDir()) {
        showInformation(QStringLiteral("No Quenley Class Import Directory\r\nDefault Location - ") + folder
                        + QStringLiteral("\r\n\r\nContact Quenley Tech Support"));
        return;
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QDir dir(folder);
    if (!dir.isReadable()) {
        showError(QStringLiteral("Error locating Import Claim Files, Call ") + GetCompanyName() + QStringLiteral("."));
        return;
    }
    // Sorted by name and without subfolders; hidden and system files count too. Of "b.txt" and
    // "a.txt", "a.txt" is the one imported, since each run of the command takes only the first
    // file.
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (files.isEmpty()) {
        showInformation(QStringLiteral("No Quenley Class Import Files exist in Directory\r\n") + folder
                        + QStringLiteral("\r\n\r\nNothing to Import"));
        return;
    }
    // Left until a file is known to be there, so the earlier returns do not touch the user's
    // import table.
    if (!remakeExchangeTable(userTableName("Imp"), CreateClaimImportTable))
        return;
    const ShortDateFormatKept dateFormat;
    RunClaimImport(QDir(DataRoot()).filePath(QStringLiteral("Quenley.ini")), true, dir.filePath(files.first()));
}

// ---------------------------------------------------------------- other subsystems' windows

namespace {

// The window registered under `className`: both programs register every window their
// commands open, so none is a programming error.
TExchangeWindowOpener registeredWindow(const QString &className)
{
    // Looking a window up is kept apart from opening it, so the mail commands can do the first
    // outside their try blocks.
    TExchangeWindowOpener open = FindExchangeWindow(className);
    if (!open)
        ProgrammingError(QStringLiteral("no exchange window is registered as ") + className);
    return open;
}

} // namespace

// The opener gets the main form and its result is handed back. Most commands below ignore it; the
// warehouse command acts on it.
TExchangeWindowResult TMainForm::OpenExchangeWindow(const QString &className)
{
    return registeredWindow(className)(this);
}

void TMainForm::ImportVelixXML1Click() { OpenExchangeWindow(QStringLiteral("TVelixDlg")); }
void TMainForm::ExporttoMapping1Click() { OpenExchangeWindow(QStringLiteral("TForm_ExportMap")); }
void TMainForm::ExportDBsforPDA1Click() { OpenExchangeWindow(QStringLiteral("TForm_ExportToPDA")); }
void TMainForm::ConnectToPDA1Click() { OpenExchangeWindow(QStringLiteral("TCEIO")); }
void TMainForm::EmptyPDATrash1Click() { OpenExchangeWindow(QStringLiteral("TCEIO.EmptyPDATrash")); }
void TMainForm::SetupConnectionClick() { OpenExchangeWindow(QStringLiteral("TForm_MTEmailS")); }

void TMainForm::mnuExportExcelClick()
{
    // Checked before the window opens, so a missing blank workbook gives a plain message instead.
    if (!QFileInfo::exists(ResolvePath(DataRoot(), QStringLiteral("EMPTY/Contents.xls")))) {
        orv::Messages().showMessage(QStringLiteral("Could not locate the Blank Contents file."));
        return;
    }
    OpenExchangeWindow(QStringLiteral("ThfContents"));
}

namespace {

void warnWinSock()
{
    orv::Messages().messageDlg(QStringLiteral("WinSock not loaded. Please check your Internet connection or contact your "
                                              "Internet Service Provider."),
                               orv::MsgDlgType::Warning, orv::mbOK);
}

} // namespace

// Any failure of the mail windows is taken for a connection that is not there.
void TMainForm::SendEmail1Click()
{
    // Looked up outside the try block: a window that is not registered must show as a programming
    // error, not as a lost connection.
    const TExchangeWindowOpener open = registeredWindow(QStringLiteral("TForm_MTEmail"));
    try {
        open(this);
    } catch (...) {
        warnWinSock();
    }
}

void TMainForm::ReceiveEmail1Click()
{
    // Outside the try block for the same reason as in SendEmail1Click.
    const TExchangeWindowOpener open = registeredWindow(QStringLiteral("TForm_MTRead"));
    try {
        open(this);
    } catch (...) {
        warnWinSock();
    }
}

void TMainForm::ORVANEWarehouseTools1Click()
{
    // With no server set in the user's preferences, the window is not opened at all.
    if (ReadUserPrefString(QStringLiteral("WServer"), QString()).isEmpty()) {
        showInformation(QStringLiteral("Please Set the Warehouse Server in Preferences."));
        return;
    }
    try {
        const TExchangeWindowResult result = OpenExchangeWindow(QStringLiteral("TForm_ZUK2"));
        // The update for downloaded shared files runs before the question about messages, so it
        // does not wait on the user's answer.
        if (result.downloadedSharedFiles)
            RunClaimsRootUpdate();
        if (result.newMessages
            && orv::Messages().messageDlg(QStringLiteral("You have new Messages.\r\nWould you like to view them now?"),
                                          orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes)
            ORVANEWarehouseMessages1Click();
    } catch (...) {
        // The window may have changed claims before it failed, so the table is refreshed here too;
        // a failing refresh is ignored so that the original exception is the one rethrown.
        orv::IgnoringFailures([] { FolderTable->refresh(); });
        throw;
    }
    FolderTable->refresh();
}

void TMainForm::ORVANEWarehouseMessages1Click()
{
    // The Contractor edition gets no message window. The test stands here, so it also covers the
    // call from ORVANEWarehouseTools1Click after the user answers yes.
    if (CurrentEdition() == Edition::Contractor)
        return;
    OpenExchangeWindow(QStringLiteral("TfrmMessagesLoad"));
}
