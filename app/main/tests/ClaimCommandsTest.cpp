// The claim commands and sheet prints of the main window, on a data root of three drawers
// and a dozen claims with estimates, forms and reports.
#include "appcore/ClaimCommandServices.h"
#include "appcore/DocumentForms.h"
#include "app/main/MainForm.h"
#include "app/main/tests/MainWindowFixture.h"
#include "audit/ClaimScore.h"
#include "claims/Arcdlg.h"
#include "claims/ClaimHistory.h"
#include "claims/MultiDelete.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimFiles.h"
#include "foundation/DataRoot.h"
#include "foundation/DialogsLibrary.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/OutlineRoutines.h"
#include "foundation/UserPrefs.h"
#include "forms/FormLibrary.h"
#include "forms/FormTemplates.h"
#include "forms/Formfrm1.h"
#include "forms/SelectFormDlg.h"
#include "wizards/FormWizards.h"
#include "wizards/Formwizc.h"
#include "wizards/ReportWizardPage.h"
#include "platform/report/PageStore.h"
#include "platform/report/ReportPreview.h"
#include "photos/ThumbnailBrowser.h"
#include "printing/FormAnswers.h"
#include "platform/db/tests/ScopedPrivateDir.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataGridModel.h"
#include "platform/dataui/SearchDialog.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/report/ReportPrinter.h"
#include "platform/testsupport/OtherProgram.h"
#include "printing/Mtprtq.h"
#include "valuation/DemoValuation.h"
#include "valuation/TSSelect.h"
#include "platform/testsupport/InstalledTools.h"
#include "platform/report/ReportExport.h"
#include "platform/testsupport/TestSupport.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using orv::db::Table;

// The claim tree puts this character in front of the caption of a locked estimate; the lock test
// compares against it.
const QChar kLock(1);

// Another workstation holding a claim open.
struct OtherWorkstation : orv::test::OtherProgram {
    // The lock is held by a separate process, as it would be by a second user. Tests wait for
    // ready() before they fire a command, because the command could otherwise run before the lock
    // has been taken.
    OtherWorkstation(const QString &claimDir, const QString &number)
        : orv::test::OtherProgram(QStringLiteral(ORV_FOUNDATION_TOOL),
                                  {QStringLiteral("lock"), claimDir, number, QStringLiteral("BOB")})
    {
    }
};

// Drawers 11 "Mine" (claims 1 to 6), 12 "Other" (7 to 9) and 13 "Third" (10), and claims
// 11 and 12 in the trash; each claim has a folder with a building, an A.P.S., a contents
// and an A.L.E. estimate, two forms and two reports.
class ClaimCommandsTest : public MainWindowFixture {
public:
    // Stays -1 until SetUp has logged in; the drawers and claims are then made for this user.
    int userId = -1;
    // Holds the folder in which each claim was created. It does not follow a claim that a test
    // moves into the trash.
    std::map<int, QString> claimDirs;
    // The registry of services is shared by the whole test program, so each test's replacements
    // are undone from this copy.
    ClaimCommandServices savedServices;

    // The base fixture comes first, since the rows below are written into the data root it
    // provides. The services are saved before a test can replace them, and the user's id is needed
    // before the drawers and claims, which carry it.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        savedServices = GetClaimCommandServices();
        loginAs(kUser, kPassword);
        userId = userIdOf(kUser);
        addDrawer(QStringLiteral("Mine"), 11, userId);
        addDrawer(QStringLiteral("Other"), 12, userId);
        addDrawer(QStringLiteral("Third"), 13, userId);
        // Claims 1 to 6 go to drawer 11, 7 to 9 to drawer 12, 10 to drawer 13, and 11 and 12 to
        // the trash. The tests rely on this split, for example when they expect six rows in the
        // first drawer.
        for (int id = 1; id <= 12; ++id)
            addClaim(id, id <= 6 ? 11 : id <= 9 ? 12 : id == 10 ? 13 : TMainForm::kTrashDrawer);
        // New claims are numbered after these.
        Table counters(root, QStringLiteral("Autoincs.db"));
        counters.open();
        counters.first();
        counters.edit();
        counters.fieldByName(QStringLiteral("Auto2"))->setAsInteger(100);
        counters.post();
    }
    void TearDown() override
    {
        // The services go back on every test's way out, also after a failed assertion, so a stub
        // that captured a test's local variables cannot be called by a later test.
        SetClaimCommandServices(savedServices);
        MainWindowFixture::TearDown();
        FreeClaimHistory();
    }

    // Writes the claim's row in the root table and builds its folder with tables and a text file.
    // The ASSERT macros in here leave this helper only; the calling SetUp goes on.
    void addClaim(int id, int boxId)
    {
        const bool trash = boxId == TMainForm::kTrashDrawer;
        // The row stores the folder relative to the data root and the claim's own subfolder
        // separately. claimDirs keeps the joined full path.
        const QString folder = trash ? QStringLiteral("TRASH") : QStringLiteral("KVWUSER/") + drawerPath(boxId);
        const QString sub = QStringLiteral("C%1.KVW").arg(id);
        const QString dir = path(folder) + QStringLiteral("/") + sub;
        QDir().mkpath(dir);
        claimDirs[id] = dir;
        appendRow(root, QStringLiteral("Claims.db"),
                  {{"ClaimId", id},
                   {"BoxID", boxId},
                   {"UserID", userId},
                   {"ClaimNumber", QStringLiteral("F-%1").arg(id, 2, 10, QLatin1Char('0'))},
                   {"Primary Ins Last Name", QStringLiteral("Insured%1").arg(id)},
                   {"PolicyNumber", QStringLiteral("P-%1").arg(id)},
                   {"Claimdir", folder},
                   {"ClaimSubdir", sub},
                   {"DReceived", QDate(2024, 3, 5)}});
        // The empty tables must be in the folder before appendRow can add rows to them.
        for (const char *mask : {"claims.*", "autoincs.*", "estimate.*", "form.*", "report.*", "history.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(dir, QLatin1String(mask)));
        // Record numbers follow from the claim's id. Claim 4 starts at 400 and counts up before
        // each use: estimates 401 (type 2), 402 (type 8), 403 (type 9) and 404 (type 10), forms
        // 405 and 406, reports 407 and 408. The tests use these numbers directly.
        int unique = id * 100;
        for (const int type : {2, 8, 9, 10})
            appendRow(dir, QStringLiteral("Estimate.db"),
                      {{"UniqueTransaction", ++unique}, {"EstimateType", type}, {"Description", QStringLiteral("Est %1").arg(unique)},
                       {"Locked", false}});
        for (int i = 0; i < 2; ++i)
            appendRow(dir, QStringLiteral("Form.db"),
                      {{"UniqueTransaction", ++unique}, {"Description", QStringLiteral("Form %1").arg(unique)}, {"LockForm", false}});
        for (int i = 0; i < 2; ++i)
            appendRow(dir, QStringLiteral("Report.db"),
                      {{"UniqueTransaction", ++unique}, {"Description", QStringLiteral("Report %1").arg(unique)}, {"Locked", false}});
        // A file that is not a table, by which the copy and trash tests see that the whole folder
        // went along.
        QFile file(dir + QStringLiteral("/Notes.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("notes of the claim");
    }

    // Tests call this themselves rather than having SetUp do it, so they can change tables or
    // services before the main window is built. Afterwards the drawer "Mine" with claims 1 to 6 is
    // shown.
    void start()
    {
        form = std::make_unique<TMainForm>();
        ASSERT_TRUE(StartupOK);
        MainWindowShown = true;
        form->resize(1000, 700);
        chooseDrawer(QStringLiteral("Mine"));
    }
    void chooseTrash() { chooseSystemView(1); }
    void goToClaim(int id) { ASSERT_TRUE(FolderTable->locate(QStringLiteral("ClaimID"), {id})); }
    int currentClaim() const { return FolderTable->fieldByName(QStringLiteral("ClaimID"))->asInteger(); }
    // Reads through a table of its own, so it sees what has been posted and leaves the main
    // window's current row alone. A claim that is gone gives an invalid QVariant, which
    // claimExists relies on; an empty field gives a null value instead.
    QVariant claimValue(int id, const char *field) const
    {
        Table t(root, QStringLiteral("Claims.db"));
        t.open();
        return t.locate(QStringLiteral("ClaimID"), {id}) ? t.fieldByName(QLatin1String(field))->value() : QVariant();
    }
    bool claimExists(int id) const { return claimValue(id, "ClaimID").isValid(); }
    QAction *action(const char *name) const { return form->findChild<QAction *>(QLatin1String(name)); }
    // A disabled action ignores trigger(), so it is enabled first. The tests thereby reach the
    // command's own checks whatever state the menu is in.
    void fire(const char *name)
    {
        QAction *a = action(name);
        ASSERT_NE(a, nullptr) << name;
        a->setEnabled(true);
        a->trigger();
    }
    // Fires `name` and gives what the report preview it opened showed, made into text by
    // `dump`; the preview is closed. Empty when no preview opened.
    QString firePreviewed(const char *name, const std::function<QString(const orv::report::PageStore &)> &dump)
    {
        QString previewed;
        // The preview runs its own event loop inside fire(), so nothing after that call runs until
        // the preview is closed. The timer keeps firing within that loop and does the reading and
        // closing from there.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&previewed, &dump] {
            // The timer may tick before the preview exists or while another dialog is up; such
            // ticks do nothing and the next one, 20 ms later, tries again.
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != QLatin1String("ReportPreviewWindow"))
                return;
            // The pages are turned into text before the window is closed, while the preview still
            // holds them.
            if (auto *preview = modal->findChild<orv::report::ReportPreview *>(QStringLiteral("Preview")); preview && preview->pages())
                previewed = dump(*preview->pages());
            modal->close();
        });
        watch.start(20);
        fire(name);
        watch.stop();
        return previewed;
    }
    // The result is keyed by estimate type, which works because each claim of the fixture has at
    // most one estimate of a type. A second one would overwrite the first.
    std::map<int, bool> estimateLocks(int id) const
    {
        std::map<int, bool> out;
        Table t(claimDirs.at(id), QStringLiteral("Estimate.db"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            out[t.fieldByName(QStringLiteral("EstimateType"))->asInteger()] = t.fieldByName(QStringLiteral("Locked"))->asBoolean();
        return out;
    }
    // A table that was never made counts as zero rows, so a test can ask about "suplocks.db"
    // whether or not the command created it.
    int rows(const QString &folder, const char *table) const
    {
        if (!orv::db::tableExists(folder, QLatin1String(table)))
            return 0;
        Table t(folder, QLatin1String(table));
        t.open();
        return t.recordCount();
    }
    // Gives the action codes in the table's order. Tests look at the last entries, as earlier
    // steps may have written some too.
    std::vector<int> history(int id) const
    {
        std::vector<int> out;
        Table t(claimDirs.at(id), QStringLiteral("History.db"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.fieldByName(QStringLiteral("HAction"))->asInteger());
        return out;
    }
};

// ---------------------------------------------------------------- find and select

TEST_F(ClaimCommandsTest, FindSearchesTheChosenColumnAndOkMovesToTheClaimsDrawer)
{
    start();
    goToClaim(2);
    // The script is stored under the dialog's object name and runs when the command opens that
    // dialog. It checks the set-up of the search, then types and accepts as a user would.
    scripts[QStringLiteral("SD1")] = [this](QDialog &d) {
        auto &sd = dynamic_cast<orv::dataui::SearchDialog &>(d);
        EXPECT_EQ(sd.windowTitle(), QStringLiteral("Find File"));
        EXPECT_EQ(sd.maximumHeight(), 250);
        // The shadow table is open while the dialog runs, ordered by file number; the checks after
        // the command expect it closed again.
        EXPECT_TRUE(form->findChild<Table *>(QStringLiteral("DesignShadow"))->active());
        EXPECT_EQ(form->findChild<Table *>(QStringLiteral("DesignShadow"))->indexName(), QStringLiteral("File Number"));
        const auto *model = sd.grid()->gridModel();
        ASSERT_EQ(model->columnCount(), 9);
        EXPECT_EQ(model->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Insured"));
        EXPECT_EQ(model->rowCount(), 12); // every user's claims, the trash too
        // The search column is switched from the file number to the insured's name. The lower-case
        // "insured8" has to find "Insured8", claim 8, which lies in the drawer "Other", so
        // accepting must also change the tab.
        sd.setSearchField(QStringLiteral("Primary Ins Last Name"));
        QTest::keyClicks(sd.findChild<QLineEdit *>(QStringLiteral("SearchEdit")), QStringLiteral("insured8"));
        d.accept();
    };
    fire("Find1");
    EXPECT_TRUE(dialogsRun.contains(QStringLiteral("SD1")));
    EXPECT_EQ(form->TabSet1->tabText(form->TabIndex(form->TabSet1)), QStringLiteral("Other"));
    EXPECT_EQ(currentClaim(), 8);
    EXPECT_FALSE(form->findChild<Table *>(QStringLiteral("DesignShadow"))->active());
    EXPECT_FALSE(form->findChild<Table *>(QStringLiteral("DesignTimeDB"))->active());

    // A file number through the shadow table's index, into the trash.
    scripts[QStringLiteral("SD1")] = [](QDialog &d) {
        // Here the search stays on the file number. "f-12" finds claim 12, which lies in the
        // trash, so the trash view has to be chosen before the row can be shown.
        QTest::keyClicks(d.findChild<QLineEdit *>(QStringLiteral("SearchEdit")), QStringLiteral("f-12"));
        d.accept();
    };
    fire("Find1");
    EXPECT_TRUE(form->IsTrashTab());
    EXPECT_EQ(currentClaim(), 12);
}

TEST_F(ClaimCommandsTest, FindCancelledLeavesTabAndRowAndClosesBothTables)
{
    start();
    goToClaim(3);
    scripts[QStringLiteral("SD1")] = [](QDialog &d) {
        // F-09 lies in another drawer, so a command that ignored the cancel would show up as a
        // changed tab as well as a changed row.
        QTest::keyClicks(d.findChild<QLineEdit *>(QStringLiteral("SearchEdit")), QStringLiteral("F-09"));
        d.reject();
    };
    fire("Find1");
    EXPECT_EQ(form->TabSet1->tabText(form->TabIndex(form->TabSet1)), QStringLiteral("Mine"));
    EXPECT_EQ(currentClaim(), 3);
    EXPECT_FALSE(form->findChild<Table *>(QStringLiteral("DesignShadow"))->active());
    EXPECT_FALSE(form->findChild<Table *>(QStringLiteral("DesignTimeDB"))->active());
}

TEST_F(ClaimCommandsTest, SelectAllSelectsEveryClaimOfTheDrawer)
{
    start();
    fire("SelectAllClaimsinDrawer1");
    // Both counts are checked: the main window's own and that of the grid's model. Six is the
    // number of claims in "Mine".
    EXPECT_EQ(form->SelectedClaimCount(), 6);
    EXPECT_EQ(form->ClaimGrid->gridModel()->selectedCount(), 6);
}

// ---------------------------------------------------------------- close

TEST_F(ClaimCommandsTest, CloseLocksTheEstimatesFormsAndReportsAndStampsTheClaim)
{
    start();
    std::vector<int> storedReports;
    ClaimCommandServices services = savedServices;
    // Replaces the service that stores a report on closing by one that notes the report numbers.
    services.lockReport = [&storedReports](const QString &, int id) { storedReports.push_back(id); };
    SetClaimCommandServices(services);
    goToClaim(4);
    // A closing date that is already set must survive the close. The date lies well in the past,
    // so today's date written over it would be noticed.
    const QDate kept(2024, 1, 2);
    FolderTable->edit();
    FolderTable->fieldByName(QStringLiteral("DClosed"))->setValue(kept);
    // Closing raises the version by one; starting at 6 lets the test expect 7 both in the root
    // table and in the claim's own table.
    FolderTable->fieldByName(QStringLiteral("CLVersion"))->setAsInteger(6);
    FolderTable->post();
    // The claim is locked already: its estimate of kind 8 gets no closing action.
    {
        Table t(claimDirs[4], QStringLiteral("Estimate.db"));
        t.open();
        // 402 is the claim's estimate of type 8. Locking it beforehand separates "is locked at the
        // end" from "was locked by this close".
        ASSERT_TRUE(t.findKey({402}));
        t.edit();
        t.fieldByName(QStringLiteral("Locked"))->setAsBoolean(true);
        t.post();
    }
    rec->clear();
    fire("CloseClaim1");
    ASSERT_FALSE(rec->texts().isEmpty());
    EXPECT_TRUE(rec->texts().first().endsWith(QStringLiteral("Close [F-04] Now ?")));

    EXPECT_EQ(claimValue(4, "DClosed").toDate(), kept);
    // Types 2, 8 and 9 end up locked, type 10 does not: closing leaves that estimate as it was.
    EXPECT_EQ(estimateLocks(4), (std::map<int, bool>{{2, true}, {8, true}, {9, true}, {10, false}}));
    const std::vector<int> actions = history(4);
    ASSERT_GE(actions.size(), 3u);
    // Only the last three entries are compared. Type 8 is absent from them, because it was locked
    // before the close began.
    EXPECT_EQ(std::vector<int>(actions.end() - 3, actions.end()),
              (std::vector<int>{haBuildingEstimateClosed, haContentsEstimateClosed, haClaimClosed}));
    EXPECT_EQ(rows(claimDirs[4], "suplocks.db"), 4);
    // 407 and 408 are the two reports that addClaim gave claim 4, and they arrive in table order.
    EXPECT_EQ(storedReports, (std::vector<int>{407, 408}));
    EXPECT_EQ(claimValue(4, "CLVersion").toInt(), 7);
    // The claim's folder holds its own copy of the claim row; it must carry the new version and
    // the right id as well.
    Table own(claimDirs[4], QStringLiteral("Claims.db"));
    own.open();
    EXPECT_EQ(own.fieldByName(QStringLiteral("CLVersion"))->asInteger(), 7);
    EXPECT_EQ(own.fieldByName(QStringLiteral("ClaimID"))->asInteger(), 4);
    // The lock taken for the close is let go.
    EXPECT_TRUE(LockoutFileName().isEmpty());
}

TEST_F(ClaimCommandsTest, CloseSetsAnEmptyClosingDateAndNoStopsIt)
{
    start();
    goToClaim(5);
    // The first run gets a "no" and must leave date and lock untouched. The queued answer is used
    // up by it, so the second run of the same command goes through and sets today's date.
    rec->pushAnswer(orv::mrNo);
    fire("CloseClaim1");
    EXPECT_TRUE(claimValue(5, "DClosed").isNull());
    EXPECT_EQ(estimateLocks(5)[2], false);

    fire("CloseClaim1");
    EXPECT_EQ(claimValue(5, "DClosed").toDate(), QDate::currentDate());
    EXPECT_EQ(estimateLocks(5)[2], true);
}

TEST_F(ClaimCommandsTest, CloseRefusesAClaimThatAnotherWorkstationHasOpen)
{
    start();
    goToClaim(6);
    // Declared in the test's scope, so the other process keeps the claim locked until the test
    // ends.
    OtherWorkstation other(claimDirs[6], QStringLiteral("F-06"));
    ASSERT_TRUE(other.ready());
    rec->clear();
    fire("CloseClaim1");
    // After the refusal the date, all four estimate locks and the lock table are checked: the
    // command must stop before its first change, not half way.
    EXPECT_TRUE(rec->texts().last().contains(QStringLiteral("is in use by another user")));
    EXPECT_TRUE(claimValue(6, "DClosed").isNull());
    EXPECT_EQ(estimateLocks(6), (std::map<int, bool>{{2, false}, {8, false}, {9, false}, {10, false}}));
    EXPECT_EQ(rows(claimDirs[6], "suplocks.db"), 0);
}

// ---------------------------------------------------------------- copy

TEST_F(ClaimCommandsTest, CopyMakesANewClaimWithTheSourcesFieldsAndFiles)
{
    start();
    goToClaim(2);
    // The answer is queued before the command, which asks for the number while it runs.
    rec->pushInput(QStringLiteral("F-50")); // the new claim's number
    {
        // An empty error log is put into the source folder. It is the one file that the copy is
        // expected to leave behind, in contrast to Notes.txt.
        QFile log(claimDirs[2] + QStringLiteral("/ERRORLOG.TXT"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    }
    fire("CopyClaim1");
    // The command makes the new claim the current one, so its id is read from the grid's table. If
    // it is still 2 the copy failed, and the assertion prints the messages shown.
    const int copy = currentClaim();
    ASSERT_NE(copy, 2) << rec->texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(claimValue(copy, "Primary Ins Last Name").toString(), QStringLiteral("Insured2"));
    EXPECT_EQ(claimValue(copy, "PolicyNumber").toString(), QStringLiteral("P-2"));
    EXPECT_EQ(claimValue(copy, "ClaimNumber").toString(), QStringLiteral("F-50"));
    // The copy needs a subfolder of its own; sharing C2.KVW would make both rows use the same
    // files.
    EXPECT_NE(claimValue(copy, "ClaimSubdir").toString(), QStringLiteral("C2.KVW"));
    EXPECT_EQ(claimValue(copy, "BoxID").toInt(), 11);
    // The version starts at 1 for the new claim, and no SRVClaimID is carried over.
    EXPECT_EQ(claimValue(copy, "CLVersion").toInt(), 1);
    EXPECT_EQ(claimValue(copy, "SRVClaimID").toInt(), 0);
    const QString copyDir = GetClaimDir();
    EXPECT_TRUE(QFile::exists(copyDir + QStringLiteral("/Notes.txt")));
    EXPECT_FALSE(QFile::exists(copyDir + QStringLiteral("/ERRORLOG.TXT")));
    EXPECT_EQ(rows(copyDir, "Estimate.db"), 4);
    // The table inside the copied folder has to name the new claim too, not the one the folder was
    // copied from.
    Table own(copyDir, QStringLiteral("Claims.db"));
    own.open();
    EXPECT_EQ(own.fieldByName(QStringLiteral("ClaimID"))->asInteger(), copy);
    EXPECT_EQ(form->ClaimGrid->gridModel()->selectedCount(), 1);
    // Both locks are let go: another program can take each claim.
    EXPECT_TRUE(LockoutFileName().isEmpty());
    for (const QString &dir : {claimDirs[2], copyDir}) {
        // The probe is another process that tries to take the claim's lock. Its answer "locked"
        // means that it succeeded, which proves that the copy command has released both the source
        // and the new claim.
        orv::test::OtherProgram probe(QStringLiteral(ORV_FOUNDATION_TOOL),
                                      {QStringLiteral("try"), dir, QStringLiteral("X"), QStringLiteral("BOB")});
        EXPECT_EQ(probe.readLine(5000), QByteArray("locked"));
    }
}

TEST_F(ClaimCommandsTest, CopyOfASourceHeldElsewhereIsRefusedAndMakesNothing)
{
    start();
    goToClaim(3);
    OtherWorkstation other(claimDirs[3], QStringLiteral("F-03"));
    ASSERT_TRUE(other.ready());
    rec->clear();
    fire("CopyClaim1");
    EXPECT_TRUE(rec->texts().last().contains(QStringLiteral("[F-03] is in use by another user")));
    // Neither the current row nor the number of rows has changed, so no half-made claim was left
    // in the drawer.
    EXPECT_EQ(currentClaim(), 3);
    EXPECT_EQ(form->ClaimGrid->gridModel()->rowCount(), 6);
}

// ---------------------------------------------------------------- delete and the trash

TEST_F(ClaimCommandsTest, DeleteMovesTheCurrentOrTheSelectedClaimsIntoTheTrash)
{
    start();
    // selected lists the claims marked in the grid, current is the row the cursor stands on, and
    // trashed is what must have moved after the command.
    struct Case {
        const char *name;
        std::vector<int> selected;
        int current;
        std::vector<int> trashed;
        const char *question;
    };
    // The cases run one after another on the same window, so each uses claims that the earlier
    // ones left in the drawer: 1, then 3, then 4 and 5. Claims 2 and 6 are never touched and are
    // checked at the end.
    const Case cases[] = {
        {"none selected", {}, 1, {1}, "Move [F-01] into the trash"},
        {"one selected", {3}, 3, {3}, "Move [F-03] into the trash"},
        {"several", {4, 5}, 4, {4, 5}, "Move Selected Claims into The Trash"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        orv::dataui::DataGridModel *model = form->ClaimGrid->gridModel();
        // Marks from the case before must not count in this one.
        model->clearSelection();
        for (int id : c.selected) {
            // The model selects by row number, so the cursor is moved to the claim first and its
            // row is then taken from the model.
            goToClaim(id);
            model->selectRow(model->currentRow());
        }
        goToClaim(c.current);
        rec->clear();
        fire("DeleteClaim1");
        EXPECT_EQ(rec->texts().value(0), QLatin1String(c.question));
        for (int id : c.trashed) {
            EXPECT_EQ(claimValue(id, "BoxID").toInt(), TMainForm::kTrashDrawer);
            EXPECT_EQ(claimValue(id, "ClaimDir").toString(), QStringLiteral("trash"));
            // The subfolder is read from the claim's row after the move, since claimDirs still
            // holds the old place. Finding Notes.txt there shows that the files moved along with
            // the row.
            EXPECT_TRUE(QFile::exists(ResolvePath(path(QStringLiteral("TRASH")), claimValue(id, "ClaimSubdir").toString()) +
                                      QStringLiteral("/Notes.txt")));
        }
    }
    EXPECT_EQ(claimValue(2, "BoxID").toInt(), 11);
    EXPECT_EQ(claimValue(6, "BoxID").toInt(), 11);
}

TEST_F(ClaimCommandsTest, EmptyTrashDeletesTheTrashedClaimsButOneInUse)
{
    start();
    // Claim 11 is held by the other process and must survive; claim 12 is free and must disappear
    // with its row and its folder.
    const QString heldDir = claimDirs[11];
    OtherWorkstation other(heldDir, QStringLiteral("F-11"));
    ASSERT_TRUE(other.ready());
    goToClaim(2);
    rec->clear();
    fire("EmptyTrash1");
    const QStringList texts = rec->texts();
    // Exactly two messages: the question and one warning for claim 11. Claim 12 goes without a
    // further question.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("Delete all files in trash"));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("[F-11] is in use by another user")));
    EXPECT_TRUE(claimExists(11));
    EXPECT_TRUE(QFileInfo(heldDir).isDir());
    EXPECT_FALSE(claimExists(12));
    EXPECT_FALSE(QFileInfo(claimDirs[12]).exists());
    // The drawer's view and row come back.
    EXPECT_EQ(form->TabSet1->tabText(form->TabIndex(form->TabSet1)), QStringLiteral("Mine"));
    // The command is started from the drawer "Mine", so the drawer's six rows and the cursor on
    // claim 2 have to be there again afterwards.
    EXPECT_EQ(form->ClaimGrid->gridModel()->rowCount(), 6);
    EXPECT_EQ(currentClaim(), 2);
}

TEST_F(ClaimCommandsTest, EmptyTrashWithEveryClaimInUseEndsAfterOnePass)
{
    start();
    OtherWorkstation first(claimDirs[11], QStringLiteral("F-11"));
    OtherWorkstation second(claimDirs[12], QStringLiteral("F-12"));
    ASSERT_TRUE(first.ready());
    ASSERT_TRUE(second.ready());
    // Started from the trash view this time, which therefore has to be the view at the end.
    chooseTrash();
    rec->clear();
    fire("EmptyTrash1");
    // One warning for each held claim shows that the loop passes each once. A loop that went on
    // until the trash was empty would never end here, as neither claim can be deleted.
    EXPECT_EQ(rec->texts().size(), 3); // the question and two in-use warnings
    EXPECT_TRUE(claimExists(11));
    EXPECT_TRUE(claimExists(12));
    EXPECT_TRUE(form->IsTrashTab());
}

TEST_F(ClaimCommandsTest, AClickOnTheTrashPictureEmptiesTheTrash)
{
    start();
    // Queued before rec->clear(), which drops the recorded texts but not the waiting answers; the
    // first click therefore gets the "no".
    rec->pushAnswer(orv::mrNo);
    auto *trash = form->findChild<QLabel *>(QStringLiteral("Trash"));
    ASSERT_NE(trash, nullptr);
    rec->clear();
    QTest::mouseClick(trash, Qt::LeftButton);
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Delete all files in trash")});
    EXPECT_TRUE(claimExists(12));
    // No answer is queued any more, so this click goes through and deletes both trashed claims.
    QTest::mouseClick(trash, Qt::LeftButton);
    EXPECT_FALSE(claimExists(11));
    EXPECT_FALSE(claimExists(12));
}

// ---------------------------------------------------------------- the claim tree's document commands

class ClaimTreeCommandsTest : public ClaimCommandsTest {
public:
    // Opens the claim by the grid's double-click handler, which fills the document tree. Rows that
    // a test wants to see in the tree are best added before this call.
    void openClaim(int id)
    {
        start();
        goToClaim(id);
        form->ClaimGridDblClick();
        ASSERT_NE(form->ODetails->topLevelItem(0), nullptr);
    }
};

TEST_F(ClaimTreeCommandsTest, DeleteRestoreAndPackAReport)
{
    openClaim(1);
    // Claim 1 has reports 107 and 108. The test takes 107 through delete and restore, then 108
    // through delete and pack, to show that a deleted report can come back until the table is
    // packed.
    QTreeWidgetItem *reports = section("REPORTS");
    ASSERT_NE(reports, nullptr);
    ASSERT_EQ(children(reports), (QStringList{QStringLiteral("Report 107"), QStringLiteral("Report 108")}));
    form->ODetails->setCurrentItem(reports->child(0));
    rec->clear();
    fire("Delete2");
    EXPECT_EQ(rec->texts().value(0), QStringLiteral("Delete [Report 107]"));
    // The section is looked up again after each command. A rebuilt tree has new items, and the
    // pointer taken earlier may no longer be valid.
    EXPECT_EQ(children(section("REPORTS")), QStringList{QStringLiteral("Report 108")});

    form->ODetails->setCurrentItem(section("REPORTS"));
    fire("Restore2");
    EXPECT_EQ(children(section("REPORTS")), (QStringList{QStringLiteral("Report 107"), QStringLiteral("Report 108")}));
    form->ODetails->setCurrentItem(section("REPORTS"));
    rec->clear();
    // The one deleted report is back already, so a second restore has nothing to do and must say
    // so.
    fire("Restore2");
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Nothing Found to Restore")});

    form->ODetails->setCurrentItem(section("REPORTS")->child(1));
    fire("Delete2");
    form->ODetails->setCurrentItem(section("REPORTS"));
    rec->clear();
    fire("Pack1");
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].endsWith(QStringLiteral("Are you sure you want to \"Pack\" Reports?")));
    // Packing drops report 108 for good, which leaves one row in the table; the restore that
    // follows finds nothing.
    EXPECT_EQ(rows(claimDirs[1], "Report.db"), 1);
    form->ODetails->setCurrentItem(section("REPORTS"));
    rec->clear();
    fire("Restore2");
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Nothing Found to Restore")});
}

TEST_F(ClaimTreeCommandsTest, DeleteOfASectionOrAnAnsweredNoChangesNothing)
{
    openClaim(1);
    // The section's heading is no document, so the command must not even ask.
    form->ODetails->setCurrentItem(section("FORMS"));
    rec->clear();
    fire("Delete2");
    EXPECT_TRUE(rec->texts().isEmpty());
    form->ODetails->setCurrentItem(section("FORMS")->child(0));
    rec->pushAnswer(orv::mrNo);
    fire("Delete2");
    // Both the tree and the table are checked, as a "no" must leave each of them with two forms.
    EXPECT_EQ(children(section("FORMS")).size(), 2);
    EXPECT_EQ(rows(claimDirs[1], "Form.db"), 2);
}

TEST_F(ClaimTreeCommandsTest, PackThatFailsSaysSoWithTheReason)
{
    openClaim(1);
    // An open table on the same file stands in the way of packing, so the command is bound to
    // fail.
    Table holder(claimDirs[1], QStringLiteral("Form.db"));
    holder.open();
    form->ODetails->setCurrentItem(section("FORMS"));
    rec->clear();
    fire("Pack1");
    ASSERT_EQ(rec->texts().size(), 2);
    EXPECT_TRUE(rec->texts()[1].startsWith(QStringLiteral("Error While Packing Database")));
    // The second message has to be longer than its fixed opening words, which shows that the
    // reason follows them.
    EXPECT_GT(rec->texts()[1].size(), QStringLiteral("Error While Packing Database").size());
}

TEST_F(ClaimTreeCommandsTest, LockLocksTheSectionsEstimateAndReselectsIt)
{
    openClaim(1);
    // The heading is selected, not the estimate under it. Claim 1's building estimate is 101, of
    // type 2, and the command has to find it from the section.
    form->ODetails->setCurrentItem(section("BUILDING ESTIMATE"));
    rec->clear();
    fire("Lock1");
    EXPECT_TRUE(rec->texts().value(0).endsWith(QStringLiteral("Lock [BUILDING ESTIMATE] Now ?")));
    EXPECT_TRUE(estimateLocks(1)[2]);
    EXPECT_EQ(history(1).back(), haBuildingEstimateLocked);
    EXPECT_EQ(children(section("BUILDING ESTIMATE")), QStringList{kLock + QStringLiteral("Est 101")});
    // The lock changes the caption, so the tree is built anew. The estimate itself is selected
    // afterwards, although the command started from the heading.
    EXPECT_EQ(form->ODetails->currentItem(), section("BUILDING ESTIMATE")->child(0));
    EXPECT_TRUE(ClaimHistory->IsEstimateLocked(2));

    // Locked already: nothing is asked, the tree is rebuilt all the same.
    form->ODetails->setCurrentItem(section("BUILDING ESTIMATE"));
    // The second run starts with cleared messages, so any question about the locked estimate would
    // be seen.
    rec->clear();
    fire("Lock1");
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_NE(section("BUILDING ESTIMATE"), nullptr);
}

TEST_F(ClaimTreeCommandsTest, MultiDeleteHandsTheSectionsTableKindToItsForm)
{
    openClaim(1);
    // Collects the numbers handed to the service, one for each section that supports the command.
    std::vector<int> kinds;
    ClaimCommandServices services = savedServices;
    services.multiDelete = [&kinds](QWidget *, int kind) { kinds.push_back(kind); };
    SetClaimCommandServices(services);
    for (const char *caption : {"DIGITAL PHOTOS", "REPORTS", "FORMS", "DIAGRAMS", "NOTEBOOKS", "SCANNED DOCUMENTS",
                                "ATTACHED DOCUMENTS", "SQFT VALUATIONS"}) {
        SCOPED_TRACE(caption);
        ASSERT_NE(section(caption), nullptr);
        form->ODetails->setCurrentItem(section(caption));
        fire("MultiDeleteMenu");
        ASSERT_NE(form->ODetails->currentItem(), nullptr);
        // The selection must be on the same heading after the command, even where the tree was
        // rebuilt.
        EXPECT_EQ(form->ODetails->currentItem()->text(0), QLatin1String(caption));
    }
    // Eight sections are tried but seven numbers arrive: photos 1, reports 4, forms 3, diagrams 0,
    // notebooks 5, scanned documents 2 and attached documents 6. The last section, "SQFT
    // VALUATIONS", calls nothing.
    EXPECT_EQ(kinds, (std::vector<int>{1, 4, 3, 0, 5, 2, 6}));
}

TEST_F(ClaimTreeCommandsTest, MultiDeleteMarksTheChosenNotebooksAndTheTreeDropsThem)
{
    // addClaim makes no notebook table, so the test copies an empty one and adds two notebooks
    // before the claim is opened and its tree filled.
    CopyEmptyClaimComponent(claimDirs[1], QStringLiteral("books.*"));
    {
        orv::db::Table books(claimDirs[1], QStringLiteral("Books.db"));
        books.open();
        for (int id : {1001, 1002}) {
            books.append();
            books.fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(id);
            books.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Notes %1").arg(id));
            books.post();
        }
    }
    openClaim(1);
    // Puts the real dialog into the registry; the saved services are set again at the end.
    RegisterMultiDelete();
    ASSERT_NE(section("NOTEBOOKS"), nullptr);
    const int before = section("NOTEBOOKS")->childCount();
    ASSERT_GE(before, 1);
    scripts[QStringLiteral("TMultiDelete")] = [](QDialog &d) {
        auto &dialog = dynamic_cast<TMultiDelete &>(d);
        // The script calls the dialog's handlers directly: it loads the list, marks the first row,
        // deletes it and finishes.
        dialog.FormShow();
        dialog.grid()->gridModel()->selectRow(0);
        dialog.DeleteClick();
        dialog.DoneClick();
    };
    form->ODetails->setCurrentItem(section("NOTEBOOKS"));
    fire("MultiDeleteMenu");
    EXPECT_TRUE(dialogsRun.contains(QStringLiteral("TMultiDelete")));
    // A section that has vanished counts as having no entries, so the comparison does not follow a
    // null pointer.
    EXPECT_EQ(section("NOTEBOOKS") ? section("NOTEBOOKS")->childCount() : 0, before - 1);
    SetClaimCommandServices(savedServices);
}

// ---------------------------------------------------------------- printer set-up and sheet prints

TEST_F(ClaimCommandsTest, PrinterSetupHandsTheChosenSettingsToLaterPrintJobs)
{
    start();
    scripts[QStringLiteral("PSD")] = [](QDialog &d) {
        auto &dialog = dynamic_cast<QPrintDialog &>(d);
        // The script changes the printer that belongs to the dialog, as a user would through its
        // controls, and then accepts.
        dialog.printer()->setPageOrientation(QPageLayout::Landscape);
        d.accept();
    };
    auto *button = form->findChild<QWidget *>(QStringLiteral("SBPsetup"));
    ASSERT_NE(button, nullptr);
    fire("PrinterSetup1");
    EXPECT_TRUE(dialogsRun.contains(QStringLiteral("PSD")));
    // A fresh printer has its own defaults; useCurrentPrinter has to bring the chosen settings to
    // it, as it would for a later print job.
    QPrinter later;
    orv::report::useCurrentPrinter(later);
    EXPECT_EQ(later.pageLayout().orientation(), QPageLayout::Landscape);
    // The second round sets Portrait and rejects the dialog. The test expects this orientation in
    // later jobs as well, so the settings made on the dialog's printer count even then.
    scripts[QStringLiteral("PSD")] = [](QDialog &d) {
        dynamic_cast<QPrintDialog &>(d).printer()->setPageOrientation(QPageLayout::Portrait);
        d.reject();
    };
    fire("PrinterSetup1");
    QPrinter after;
    orv::report::useCurrentPrinter(after);
    EXPECT_EQ(after.pageLayout().orientation(), QPageLayout::Portrait);
}

TEST_F(ClaimCommandsTest, SheetPrintsHandOverAndKeepTheClaimRowsEditState)
{
    start();
    goToClaim(2);
    // Each stub adds one word to this list, so the final comparison covers which services ran, in
    // which order and with which folder.
    QStringList printed;
    ClaimCommandServices services = savedServices;
    services.printBlankDiagramSheet = [&printed](QWidget *, QTreeWidget *, const QString &dir) { printed << "diagram " + dir; };
    services.printBlankPhotoSheet = [&printed](QWidget *) { printed << QStringLiteral("photo"); };
    services.printLossControlSheet = [&printed](QWidget *) { printed << QStringLiteral("loss control"); };
    services.printBlankContentsSheet = [&printed](QWidget *) { printed << QStringLiteral("contents"); };
    SetClaimCommandServices(services);

    // The claim is left in the middle of an edit. The command has to store the new policy number,
    // so the print could read it, and still leave the row in edit mode.
    FolderTable->edit();
    FolderTable->fieldByName(QStringLiteral("PolicyNumber"))->setAsString(QStringLiteral("EDITED"));
    fire("PrintBlankDiagramSheet1");
    EXPECT_EQ(FolderTable->state(), orv::db::DataSetState::Edit);
    EXPECT_EQ(claimValue(2, "PolicyNumber").toString(), QStringLiteral("EDITED"));
    // The second print starts from a row that is not being edited, and this state must be kept
    // too: the command may not put the row into edit mode by itself.
    FolderTable->post();
    fire("PrintBlankPhotosheet1");
    EXPECT_EQ(FolderTable->state(), orv::db::DataSetState::Browse);
    // The photo command prepares this table in the claim's folder before it calls the service.
    EXPECT_TRUE(orv::db::tableExists(claimDirs[2], QStringLiteral("BlkPhoto.db")));
    fire("PrintLossControlSheet1");
    fire("PrintBlankContentsInvCtlSheet1");
    EXPECT_EQ(printed, (QStringList{"diagram " + claimDirs[2], "photo", "loss control", "contents"}));
}

TEST_F(ClaimCommandsTest, BlankDiagramSheetWithoutClaimsDoesNothing)
{
    start();
    chooseDrawer(QStringLiteral("Third"));
    goToClaim(10);
    ASSERT_TRUE(FolderTable->locate(QStringLiteral("ClaimID"), {10}));
    // An empty drawer.
    form->FilterClaimGrid(99, userId);
    // Drawer 99 holds no claims, so the table is open but empty. hasClaimRow then gives false and
    // the service must not be called.
    bool printed = false;
    ClaimCommandServices services = savedServices;
    services.printBlankDiagramSheet = [&printed](QWidget *, QTreeWidget *, const QString &) { printed = true; };
    SetClaimCommandServices(services);
    fire("PrintBlankDiagramSheet1");
    EXPECT_FALSE(printed);
}

TEST_F(ClaimCommandsTest, PrintBlankFormLeavesThePrivateFolderCleanAfterPrintingAndAfterAFailure)
{
    start();
    const QString privateDir = dir.file(QStringLiteral("private"));
    // Points the session at a private folder of the test's own for as long as this object lives,
    // so the masks checked below cannot match another program's files.
    const orv::test::ScopedPrivateDir privateDirInUse(privateDir);
    bool flagDuringPrint = false;
    int printedForm = -1;
    ClaimCommandServices services = savedServices;
    // The stub looks at the shared state while the command is in the middle of its work. The flag
    // and the redirected estimate table can be seen only now, as the command undoes them before it
    // returns.
    services.printFillInForm = [&](QWidget *, const QString &folder, const QString &table, int id) {
        flagDuringPrint = PrintingBlankForm;
        EXPECT_EQ(folder, privateDir);
        EXPECT_EQ(table, QStringLiteral("Form.db"));
        EXPECT_EQ(EstimateTable->databaseName(), privateDir);
        EXPECT_TRUE(EstimateTable->active());
        printedForm = id;
    };
    SetClaimCommandServices(services);
    ClaimViewServices view = GetClaimViewServices();
    const ClaimViewServices savedView = view;
    // Stands in for the form library dialog: it fills the new form's row and returns 1 for a
    // chosen form. The last part of the test returns 0, as when nothing was chosen.
    view.selectLibraryForm = [](orv::db::DataSet *row, int) {
        row->fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Library form"));
        return 1;
    };
    SetClaimViewServices(view);
    // Uses the same four masks that the command's own clean-up deletes.
    auto clean = [&] {
        for (const char *mask : {"Estimate.*", "Form.*", "FormItem.*", "FormEdit.*"})
            EXPECT_TRUE(orv::db::filesByMask(privateDir, QLatin1String(mask)).isEmpty()) << mask;
    };

    fire("PrintBlankForm1");
    EXPECT_TRUE(flagDuringPrint);
    EXPECT_FALSE(PrintingBlankForm);
    EXPECT_GT(printedForm, 0);
    clean();

    // The print fails: the folder is cleaned all the same.
    services.printFillInForm = [](QWidget *, const QString &, const QString &, int) { orv::SilentAbort(); };
    SetClaimCommandServices(services);
    // The command does not swallow the exception. It reaches the caller, while the clean-up has
    // already reset the flag and emptied the folder.
    EXPECT_ANY_THROW(form->PrintBlankForm1Click());
    EXPECT_FALSE(PrintingBlankForm);
    clean();

    // No form chosen: nothing is printed and nothing stays.
    view.selectLibraryForm = [](orv::db::DataSet *, int) { return 0; };
    SetClaimViewServices(view);
    // Set back to -1, because the first print has left a real form number here.
    printedForm = -1;
    services.printFillInForm = [&printedForm](QWidget *, const QString &, const QString &, int id) { printedForm = id; };
    SetClaimCommandServices(services);
    // Whether the command returns or raises when no form is chosen is left open; the checks below
    // hold for both.
    try {
        form->PrintBlankForm1Click();
    } catch (const orv::Exception &) {
    }
    EXPECT_EQ(printedForm, -1);
    clean();
    SetClaimViewServices(savedView);
}

// With the fill-in forms registered: the form library dialog, the report set-up and the
// preview, which shows the sample form with its money fields blank.
TEST_F(ClaimCommandsTest, PrintBlankFormPreviewsTheChosenLibraryFormBlank)
{
    start();
    const QString privateDir = dir.file(QStringLiteral("private"));
    const orv::test::ScopedPrivateDir privateDirInUse(privateDir);
    FillFormLibrary(root);
    const ClaimViewServices savedView = GetClaimViewServices();
    // Registers the real library dialog and the real print for this test, in place of the stubs of
    // the test above.
    RegisterFillInFormServices();
    QStringList dialogs;
    // This runner answers each dialog instead of the scripts and notes its name, so the order of
    // the dialogs can be checked: first the form is chosen, then the report is set up.
    const orv::controls::ScopedModalRunner runner([&dialogs](QDialog &d) {
        dialogs << d.objectName();
        d.show();
        if (auto *select = qobject_cast<TSelectFormDlg *>(&d))
            select->FormGrid->setCurrentCell(0, 0); // CLAIM SUMMARY, the first form of the first group
        // Accepting the report set-up sends the report to the preview, where firePreviewed picks
        // it up.
        d.accept();
        return d.result();
    });
    const QString previewed =
        firePreviewed("PrintBlankForm1", [](const orv::report::PageStore &pages) { return orv::report::textDump(pages); });
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("SelectFormDlg"), QStringLiteral("MTSetupForm")}));
    EXPECT_TRUE(previewed.contains(QLatin1String("\"CLAIM SUMMARY\""))) << previewed.toStdString();
    // A money field of a blank form shows its "$" sign alone. The line after this makes sure that
    // no field was printed as a zero amount.
    EXPECT_TRUE(previewed.contains(QLatin1String(" \"$\"\n")));
    EXPECT_FALSE(previewed.contains(QLatin1String("$0.00")));
    EXPECT_FALSE(PrintingBlankForm);
    for (const char *mask : {"Estimate.*", "Form.*", "FormItem.*", "FormEdit.*"})
        EXPECT_TRUE(orv::db::filesByMask(privateDir, QLatin1String(mask)).isEmpty()) << mask;
    // The lister and the view services are program-wide settings and have to be reset for the
    // tests that follow.
    TInterpreter2::SetPromptAnswerLister({});
    SetClaimViewServices(savedView);
}

TEST_F(ClaimCommandsTest, AppraisalWorksheetsUseTheValuationFolderThatSortsHighest)
{
    start();
    // Three of the names pass the filter: "2005V2A", "2006V2Aa" and "1999V2A". "2006V2" is one
    // character short and "ABV2A" has only five. Of the three, "2006V2Aa" sorts highest.
    for (const char *name : {"2005V2A", "2006V2Aa", "1999V2A", "2006V2", "ABV2A"})
        QDir().mkpath(root + QStringLiteral("/") + QLatin1String(name));
    QString used;
    ClaimCommandServices services = savedServices;
    services.printAppraisalWorksheets = [&used](QWidget *, const QString &folder) { used = folder; };
    SetClaimCommandServices(services);
    // The action's object name begins with "rint"; fire() looks actions up by exactly this name.
    fire("rintV2AAppraisalWorksheets1");
    EXPECT_EQ(QFileInfo(used).fileName(), QStringLiteral("2006V2Aa"));
}

TEST_F(ClaimCommandsTest, AppraisalWorksheetsOfTheDemonstrationYearGoToThePreview)
{
    start();
    // Writes a small set of valuation data into the data root, so the command has a folder to
    // choose and the worksheets have something to print.
    WriteDemoValuationYear(root);
    RegisterAppraisalWorksheets();
    QStringList dialogs;
    const orv::controls::ScopedModalRunner runner([&dialogs](QDialog &d) {
        dialogs << d.objectName();
        if (auto *select = qobject_cast<TTickSheetSelectDlg *>(&d)) {
            EXPECT_EQ(select->TypeList->count(), 2);
            // The first dialog is worked through its buttons: print the selected type, then leave.
            // Its own result is handed back, while the set-up dialog after it is simply accepted.
            select->PrintTypeBtn->click();
            select->DoneBtn->click();
            return select->result();
        }
        d.show();
        d.accept(); // the report set-up: to the preview
        return d.result();
    });
    const QString previewed = firePreviewed("rintV2AAppraisalWorksheets1", [](const orv::report::PageStore &pages) {
        // Four pages are enough for the texts looked for below, the last of which is the footer of
        // page 4.
        return orv::report::pagesAsText(pages, orv::report::PageRange(QStringLiteral("1-4")));
    });
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("TTickSheetSelectDlg"), QStringLiteral("MTSetupForm")}));
    EXPECT_TRUE(previewed.contains(QStringLiteral("Residential Structures - One Story"))) << previewed.toStdString();
    EXPECT_TRUE(previewed.contains(QStringLiteral("BUILDING BUILT-IN SYSTEMS INFORMATION")));
    EXPECT_TRUE(previewed.contains(QStringLiteral("Page 4 of Residential Structures - One Story")));
}

// ---------------------------------------------------------------- commands waiting for their services

// Both programs register every service these commands hand over to: one missing is the
// program's fault, which the user is not shown, and the command changes nothing.
TEST_F(ClaimCommandsTest, EachCommandWithoutItsServiceMeetsAProgrammingErrorAndChangesNothing)
{
    // Emptied before the window is built, so no command can have kept a service from earlier.
    SetClaimCommandServices({});
    start();
    goToClaim(1);
    for (const char *command : {"ArchiveClaim1", "UnarcClaim1", "MultiDeleteMenu", "PrintLossControlSheet1", "Thumbnails1",
                                "PrintBlankPhotosheet1", "PrintBlankDiagramSheet1", "Mnu_Templates", "PrintBlankForm1",
                                "ClaimScore1", "PrintBlankContentsInvCtlSheet1", "rintV2AAppraisalWorksheets1"}) {
        SCOPED_TRACE(command);
        rec->clear();
        try {
            fire(command);
            // Reached only when the command came back without raising, which is the failure looked
            // for here.
            ADD_FAILURE() << "ran without its service";
        } catch (const orv::Exception &e) {
            // A silent exception is one that is not shown to the user. The recorder must have seen
            // no message either, so a command may not ask a question before it looks its service
            // up.
            EXPECT_TRUE(e.isSilent());
        }
        EXPECT_EQ(rec->texts(), QStringList{});
    }
    // The photo command looks up its service before it prepares the table, so the claim's folder
    // must not have gained one.
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/EMPTY/BlkPhoto.db")) &&
                 orv::db::tableExists(claimDirs[1], QStringLiteral("BlkPhoto.db")));
    EXPECT_EQ(currentClaim(), 1);
}

TEST_F(ClaimCommandsTest, ArchiveHandsTheSelectionOrTheCurrentClaimToTheArchiveDialog)
{
    start();
    goToClaim(3);
    // Mode 1 is passed for archiving and mode 0 for taking claims out of an archive.
    std::vector<int> modes;
    int selectedWhenShown = -1;
    ClaimCommandServices services = savedServices;
    services.archiveClaims = [&](QWidget *, orv::dataui::DataGrid *grid, int mode) {
        modes.push_back(mode);
        // The stub allows for a call without a grid and then keeps the count from the call before.
        if (grid)
            selectedWhenShown = grid->gridModel()->selectedCount();
    };
    SetClaimCommandServices(services);
    fire("ArchiveClaim1");
    fire("UnarcClaim1");
    EXPECT_EQ(modes, (std::vector<int>{1, 0}));
    // Nothing was marked, so the command selects the current claim for the dialog: the count is 1
    // while the dialog is up and 0 again afterwards.
    EXPECT_EQ(selectedWhenShown, 1);
    EXPECT_EQ(form->ClaimGrid->gridModel()->selectedCount(), 0);
    EXPECT_EQ(currentClaim(), 3);
}

TEST_F(ClaimCommandsTest, TheClaimArchiveDialogOpensForBothCommands)
{
    start();
    goToClaim(3);
    RegisterClaimArchive();
    // Forgets any dialog that ran while the window was started, so the list below holds just those
    // of the two commands.
    dialogsRun.clear();
    fire("ArchiveClaim1");
    fire("UnarcClaim1");
    EXPECT_EQ(dialogsRun, (QStringList{"ArcDialog", "ArcDialog"}));
    EXPECT_EQ(currentClaim(), 3);
}

} // namespace

namespace {

// ---------------------------------------------------------------- the main window's steps around other services

TEST_F(ClaimTreeCommandsTest, ThumbnailsAddTheMarkedPhotosToThePhotoSection)
{
    const QString photos = dir.file(QStringLiteral("photos"));
    QDir().mkpath(photos);
    orv::test::writeFile(photos + QStringLiteral("/front.jpg"), "front picture");
    orv::test::writeFile(photos + QStringLiteral("/back.jpg"), "back picture");
    QString startFolder;
    ClaimCommandServices services = savedServices;
    // Stands in for the photo browser: it notes the start folder, names the folder of the pictures
    // and returns two marked photos. Returning true means that they are to be imported.
    services.previewThumbnails = [&](QWidget *, const QString &caption, const QString &start, const QString &cache,
                                     const QString &, QString &folder, QList<ThumbnailPhoto> &marked) {
        EXPECT_EQ(caption, QStringLiteral("ORVANE Photo Preview"));
        EXPECT_EQ(cache, QStringLiteral("thumb.dat"));
        startFolder = start;
        folder = photos + QStringLiteral("/");
        // The first photo has a date and a comment; the second has neither, so the import also
        // meets a null date and an empty text.
        marked = {{QStringLiteral("Front"), QDate(2024, 5, 6), QStringLiteral("street side"), QStringLiteral("front.jpg")},
                  {QStringLiteral("Back"), QDate(), QString(), QStringLiteral("back.jpg")}};
        return true;
    };
    SetClaimCommandServices(services);
    openClaim(1);
    form->ODetails->setCurrentItem(section("DIGITAL PHOTOS"));
    fire("Thumbnails1");
    // No folder has been remembered for this user yet, so the browser is told to start in the home
    // folder.
    EXPECT_EQ(startFolder, QDir::homePath());
    EXPECT_EQ(children(section("DIGITAL PHOTOS")), (QStringList{QStringLiteral("Front"), QStringLiteral("Back")}));
    // Of the photos added, the first one becomes the selected item of the tree.
    EXPECT_EQ(form->ODetails->currentItem(), section("DIGITAL PHOTOS")->child(0));
    Table images(claimDirs[1], QStringLiteral("Image.db"));
    images.open();
    ASSERT_EQ(images.recordCount(), 2);
    ASSERT_TRUE(images.locate(QStringLiteral("Description"), {QStringLiteral("Front")}));
    EXPECT_EQ(images.fieldByName(QStringLiteral("Date"))->asDate(), QDate(2024, 5, 6));
    EXPECT_EQ(images.fieldByName(QStringLiteral("Comment"))->asString(), QStringLiteral("street side"));
    // The file's bytes go into the table unchanged. The test's files are plain text, so the import
    // evidently does not need to decode them.
    EXPECT_EQ(images.fieldByName(QStringLiteral("ImageData"))->value().toByteArray(), QByteArray("front picture"));
    EXPECT_FALSE(images.fieldByName(QStringLiteral("ScalePicture"))->asBoolean());
    EXPECT_GT(images.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger(), 0);
}

// The browser itself: the photos ticked in it come into the claim only when it is left
// with "Done", with the names, dates and comments given in its entry dialog.
TEST_F(ClaimTreeCommandsTest, ThumbnailsImportTheTickedPhotosOfTheBrowserAfterDone)
{
    const QString photos = dir.file(QStringLiteral("card"));
    QMap<QString, QByteArray> files;
    // Three real pictures are needed here, as the browser has to read them. Their encoded bytes
    // are kept so that the stored data can be compared with them.
    for (const auto &[name, colour] : {std::pair{"back.jpg", Qt::blue}, {"front.jpg", Qt::red}, {"side.jpg", Qt::green}}) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "JPEG"));
        orv::test::writeFile(photos + QLatin1Char('/') + QLatin1String(name), bytes);
        files.insert(QLatin1String(name), bytes);
    }
    RegisterThumbnailBrowser();
    // Stands in for the entry dialog of each ticked photo. "back.jpg" is cut at the first dot and
    // put in capitals, giving the name "BACK".
    TPreview_ThumbForm::InfoRunner() = [](TForm_PhotoInfo &info) {
        info.NameEdit->setText(info.NameEdit->text().section(QLatin1Char('.'), 0, 0).toUpper());
        info.DateEdit->setText(QStringLiteral("05/06/2024"));
        info.CommentMemo->setPlainText(QStringLiteral("from the card"));
        return int(QDialog::Accepted);
    };
    openClaim(1);
    WriteUserPrefString(QStringLiteral("ThumbNail-Dir"), photos); // the folder the browser shows first
    bool leaveWithDone = false;
    // Puts the former modal runner and the entry dialog's runner back when the test ends, also
    // after a failed assertion. The new runner is installed in the same expression that saves the
    // old one.
    struct Restore {
        orv::controls::ModalRunner previous;
        ~Restore()
        {
            orv::controls::SetModalRunner(previous);
            TPreview_ThumbForm::InfoRunner() = nullptr;
        }
    } restore{orv::controls::SetModalRunner([&leaveWithDone](QDialog &dialog) {
        auto *browser = qobject_cast<TPreview_ThumbForm *>(&dialog);
        // Any other dialog, or a browser that did not list all three pictures, is rejected; then
        // nothing is imported and the later checks fail.
        if (!browser || browser->photoList()->rowCount() != 3)
            return int(QDialog::Rejected);
        // The list is sorted by name, so rows 0 and 2 are back.jpg and side.jpg, and front.jpg
        // stays unticked.
        browser->photoList()->item(0, 0)->setCheckState(Qt::Checked); // back.jpg
        browser->photoList()->item(2, 0)->setCheckState(Qt::Checked); // side.jpg
        if (leaveWithDone)
            browser->findChild<QPushButton *>(QStringLiteral("DoneBtn"))->click();
        else
            browser->reject(); // the window's close box
        return dialog.result();
    })};
    form->ODetails->setCurrentItem(section("DIGITAL PHOTOS"));
    // In the first round both photos are ticked and described, but the window is closed without
    // "Done", so the section has to stay empty.
    fire("Thumbnails1");
    EXPECT_TRUE(children(section("DIGITAL PHOTOS")).isEmpty());
    // The lambda holds this flag by reference, so the same runner now ends the browser by its
    // button.
    leaveWithDone = true;
    form->ODetails->setCurrentItem(section("DIGITAL PHOTOS"));
    fire("Thumbnails1");
    EXPECT_EQ(children(section("DIGITAL PHOTOS")), (QStringList{QStringLiteral("BACK"), QStringLiteral("SIDE")}));
    Table images(claimDirs[1], QStringLiteral("Image.db"));
    images.open();
    ASSERT_EQ(images.recordCount(), 2);
    for (const char *name : {"back", "side"}) {
        ASSERT_TRUE(images.locate(QStringLiteral("Description"), {QString::fromLatin1(name).toUpper()})) << name;
        EXPECT_EQ(images.fieldByName(QStringLiteral("ImageData"))->value().toByteArray(),
                  files.value(QLatin1String(name) + QStringLiteral(".jpg")))
            << name;
        EXPECT_EQ(images.fieldByName(QStringLiteral("Date"))->asDate(), QDate(2024, 5, 6));
        EXPECT_EQ(images.fieldByName(QStringLiteral("Comment"))->asString(), QStringLiteral("from the card"));
    }
}

TEST_F(ClaimTreeCommandsTest, TemplatesMakeAFormAndSelectIt)
{
    ClaimCommandServices services = savedServices;
    // The stub works as a template would: it adds a row to the table it is given and returns true.
    // With the two forms of the fixture the section then has three.
    services.formFromTemplate = [](orv::db::Table *forms) {
        forms->append();
        forms->fieldByName(QStringLiteral("UniqueTransaction"))->setAsInteger(150);
        forms->fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("From Template"));
        forms->post();
        return true;
    };
    SetClaimCommandServices(services);
    openClaim(1);
    form->ODetails->setCurrentItem(section("FORMS"));
    fire("Mnu_Templates");
    EXPECT_EQ(children(section("FORMS")).size(), 3);
    // The command has to find the added row by itself and select it in the rebuilt tree.
    ASSERT_NE(form->ODetails->currentItem(), nullptr);
    EXPECT_EQ(form->ODetails->currentItem()->text(0), QStringLiteral("From Template"));
}

TEST_F(ClaimCommandsTest, EstimateEvaluationScoresTheClaimAndShowsItsEvaluation)
{
    start();
    goToClaim(2);
    ClaimCommandServices services = savedServices;
    SetClaimCommandServices(services);
    RegisterEstimateEvaluation();
    QStringList types;
    QString claimNumber;
    const QString pdf = path(QStringLiteral("evaluation.pdf"));
    // Reads what the dialog shows and then prints from it. The values are kept in the test's
    // variables, because the dialog is gone when fire() returns.
    scripts[QStringLiteral("Form_ClaimScore")] = [&](QDialog &d) {
        auto &score = dynamic_cast<TForm_ClaimScore &>(d);
        ASSERT_TRUE(score.FormShow());
        claimNumber = score.lblClaimNumber->text();
        for (int i = 0; i < score.Tree->topLevelItemCount(); ++i)
            types << score.Tree->topLevelItem(i)->text(0);
        // Sends the report straight to a PDF file, so that no set-up dialog or printer is needed.
        score.ReportSystem1->setupDialog = TDBReportSystem::pdfFileSetup(pdf);
        score.bbtnPrint->click();
        d.accept();
    };
    fire("ClaimScore1");
    // The "-" makes the tool write the text to its standard output, which is then searched.
    const QString printed =
        orv::test::runInstalledTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(printed.contains(QStringLiteral("CLAIM SCORING REPORT")));
    EXPECT_TRUE(printed.contains(QStringLiteral("F-02")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Page Number 1")));
    EXPECT_EQ(claimNumber, QStringLiteral("F-02"));
    // The fixture's claim has four estimates, yet three entries are expected: the one of type 10
    // gets no evaluation.
    EXPECT_EQ(types, QStringList({"Building Estimate", "Contents Estimate", "A.P.S. Estimate"}));
    EXPECT_TRUE(QFile::exists(claimDirs[2] + QStringLiteral("/Audit.asr")));
    EXPECT_FALSE(QFile::exists(claimDirs[2] + QStringLiteral("/Audit.ads"))); // the score table only
}

namespace {
// Stands in for the template chooser and returns the number of the template group, which matches
// the Form_Template_GID of the items written below.
int pickFloodTemplate() { return 1; }
} // namespace

// With the fill-in forms registered: a template made in the template editor's tables adds
// its forms to the claim's FORMS section.
TEST_F(ClaimTreeCommandsTest, TemplatesAddTheFormsOfTheChosenTemplate)
{
    FillFormLibrary(root);
    const ClaimViewServices savedView = GetClaimViewServices();
    RegisterFillInFormServices();
    {
        // The group is added to an empty table and so is expected to get number 1, to which both
        // items refer.
        Table groups(root, QStringLiteral("Form_TmplGrp.db"));
        groups.open();
        groups.append();
        groups.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Flood claims"));
        groups.post();
        Table items(root, QStringLiteral("Form_TmplItm.db"));
        items.open();
        // Two items for two forms of the library, which is why the section must grow by two.
        for (int id : {2, 1}) {
            items.append();
            items.fieldByName(QStringLiteral("Form_Template_GID"))->setAsInteger(1);
            items.fieldByName(QStringLiteral("Form_ID"))->setAsInteger(id);
            items.post();
        }
    }
    // The picker is replaced by the plain function above and the former one is kept, to be set
    // again after the command.
    const FormsTemplatePicker previous = SetFormsTemplatePicker(&pickFloodTemplate);
    openClaim(1);
    const int before = int(children(section("FORMS")).size());
    form->ODetails->setCurrentItem(section("FORMS"));
    fire("Mnu_Templates");
    SetFormsTemplatePicker(previous);
    EXPECT_EQ(int(children(section("FORMS")).size()), before + 2);
    ASSERT_NE(form->ODetails->currentItem(), nullptr);
    EXPECT_EQ(form->ODetails->currentItem()->text(0), QStringLiteral("CLAIM SUMMARY"));
    TInterpreter2::SetPromptAnswerLister({});
    SetClaimViewServices(savedView);
}

// The whole way of a forms template: the template editor of the dialogs library saves the
// forms ticked in it as a new template, and the Templates command, through the library's
// picker, adds those forms to the claim.
TEST_F(ClaimTreeCommandsTest, ATemplateSavedInTheEditorAddsItsFormsThroughTheTemplatesCommand)
{
    FillFormLibrary(root);
    const ClaimViewServices savedView = GetClaimViewServices();
    RegisterFillInFormServices();
    // The template editor comes from a library loaded at run time, so the file has to lie where
    // the program looks for it before the command is fired.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_DIALOGS_LIBRARY), DialogsLibraryPath()));
    openClaim(1);

    // Kept in alphabetical order, because the sorted list of added forms is compared with it at
    // the end.
    const QStringList chosen = {QStringLiteral("NFIP PRELIMINARY REPORT"), QStringLiteral("PROOF OF LOSS")};
    QStringList ticked;
    scripts[QStringLiteral("Frm_Tmpl_Create")] = [&](QDialog &d) {
        auto *tree = d.findChild<QTreeWidget *>(QStringLiteral("ElTree1"));
        ASSERT_NE(tree, nullptr);
        // Items without a parent are the groups of the library; only the forms below them are
        // ticked.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->parent() && chosen.contains((*it)->text(0))) {
                (*it)->setCheckState(0, Qt::Checked);
                ticked << (*it)->text(0);
            }
        // Saving asks for a name, which is queued below before the command is fired. The other
        // button then closes the editor.
        d.findChild<QPushButton *>(QStringLiteral("Btn_SaveAs"))->click();
        d.findChild<QPushButton *>(QStringLiteral("Btn_Done"))->click();
    };
    rec->pushInput(QStringLiteral("Flood claims"));
    fire("mnu_Form_Templates");
    EXPECT_EQ(ticked.size(), 2);
    ASSERT_TRUE(dialogsRun.contains(QStringLiteral("Frm_Tmpl_Create")));

    // Gathers the templates the picker lists. There must be just the one that the editor has saved
    // a moment ago.
    QStringList offered;
    scripts[QStringLiteral("Frm_Tmpl_Select")] = [&](QDialog &d) {
        auto *grid = d.findChild<orv::dataui::DataGrid *>(QStringLiteral("DBGrid1"));
        ASSERT_NE(grid, nullptr);
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            offered << grid->model()->index(r, 0).data().toString();
        grid->setCurrentIndex(grid->model()->index(int(offered.indexOf(QStringLiteral("Flood claims"))), 0));
        d.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->click();
    };
    const QStringList before = children(section("FORMS"));
    form->ODetails->setCurrentItem(section("FORMS"));
    fire("Mnu_Templates");
    EXPECT_EQ(offered, QStringList{QStringLiteral("Flood claims")});
    QStringList added = children(section("FORMS"));
    // The names that were there before are taken out one at a time, so a form added under an
    // already present name would still be left in the list.
    for (const QString &name : before)
        added.removeOne(name);
    added.sort();
    EXPECT_EQ(added, chosen);
    // Each form was made from the library with its items.
    orv::db::Table forms(claimDirs[1], QStringLiteral("FORM.DB"));
    forms.open();
    for (const QString &name : chosen) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(forms.locate(QStringLiteral("Description"), {name}));
        orv::db::Table items(claimDirs[1], QStringLiteral("FORMITEM.DB"));
        items.open();
        const int id = forms.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        // Limits the table to the rows of this form, so the record count is the number of its
        // items.
        items.setRange({id}, {id});
        EXPECT_GT(items.recordCount(), 0);
    }
    TInterpreter2::SetPromptAnswerLister({});
    SetClaimViewServices(savedView);
}

// Claim > "New Form" adds each insurer sample of the library to the claim, and the form's
// "Form Wizard" walks the pages of its wizard.
TEST_F(ClaimTreeCommandsTest, NewFormAddsEachInsurerSampleWhoseWizardWalksItsPages)
{
    FillFormLibrary(root);
    const ClaimViewServices savedView = GetClaimViewServices();
    RegisterFillInFormServices();
    RegisterFormWizards();
    // The form's item and edit tables and the others named here are not made by addClaim, so they
    // are copied in before the forms and wizards use them.
    for (const char *mask : {"formitem.*", "formedit.*", "inidata.*", "localpb.*", "coverage.*"})
        ASSERT_TRUE(CopyEmptyClaimComponent(claimDirs[1], QLatin1String(mask))) << mask;
    // The full and the catastrophe adjustment forms walk the same pages.
    const QStringList kAdjustmentTitles = {"TRV Full/Cat Adjustment Request For Payment (1 of 3)",
                                           "TRV Full/Cat Adjustment Request For Payment (2 of 3) - Request 1",
                                           "TRV Full/Cat Adjustment Request For Payment (3 of 3) - Request 2"};
    // Each row names a form of the library and the titles its wizard shows, page by page. A title
    // may occur twice, as in the preliminary report, and one page number may be shown for several
    // requests.
    const struct {
        const char *form;
        QStringList titles;
    } samples[] = {
        {"NFIP FINAL REPORT",
         {"Final Report - (1 of 4)", "Final Report - (2 of 4)", "Final Report - (3 of 4)", "Final Report - (4 of 4)"}},
        {"CIGNA < 10 REPORT",
         {"Cigna Property < 10 Report - Page 1 of 3", "Cigna Property < 10 Report - Page 2 of 3",
          "Cigna Property < 10 Report - Page 3 of 3"}},
        {"SHORT FORM REPORT", {"Short Form Report - 1 of 2", "Short Form Report - 2 of 2"}},
        {"TRV SHORT FORM REPORT", {"Short Form Report - 1 of 2", "Short Form Report - 2 of 2"}},
        {"TRV 10-DAY RESERVE REPORT", {"10 Day Reserve Notice Wizard"}},
        {"TRV MBPIA REQUEST FOR PAYMENT",
         {"MBPIA Request For Payment (1 of 4)", "MBPIA Request For Payment (2 of 4) - Request 1",
          "MBPIA Request For Payment (2 of 4) - Request 2", "MBPIA Request For Payment (2 of 4) - Request 3"}},
        {"TRV PAYMENT REQUEST FORM",
         {"Request For Payment (1 of 3)", "Request For Payment (2 of 3)", "Request For Payment (3 of 3)"}},
        {"TRV/MBPIA CLAIM PROPERTY REPORT",
         {"MBPIA Claim Property Report (1 of 2)", "MBPIA Claim Property Report (2 of 2)"}},
        {"TRV/MBPIA 48-HOUR REPORT",
         {"MBPIA 48 Hour Report (1 of 3)", "MBPIA 48 Hour Report (2 of 3)", "MBPIA 48 Hour Report (3 of 3)"}},
        {"(NFIP) PRELIMINARY REPORT",
         {"Preliminary Report - Enclosures", "Preliminary Report - Risk", "Preliminary Report - Risk",
          "Preliminary Report - Origin"}},
        {"TRV SHORT FORM", {"TRV Short Form (1 of 2)", "TRV Short Form (2 of 2)"}},
        {"TRV REPORT", {"TRV Report (1 of 3)", "TRV Report (2 of 3)", "TRV Report (3 of 3)"}},
        {"TRV FULL ADJUSTMENT RFP", kAdjustmentTitles},
        {"TRV CAT ADJUSTMENT RFP", kAdjustmentTitles},
        {"TRV FILE JACKET", {"TRV File Jacket (1 of 2)", "TRV File Jacket (2 of 2)"}},
        {"MBPIA/TRV CAT PAYMENT REQUEST",
         {"MBPIA Catastrophe Request For Payment (1 of 4)",
          "MBPIA Catastrophe Request For Payment (2 of 4) - Request 1",
          "MBPIA Catastrophe Request For Payment (2 of 4) - Request 2",
          "MBPIA Catastrophe Request For Payment (2 of 4) - Request 3"}},
    };
    openClaim(1);
    for (const auto &sample : samples) {
        SCOPED_TRACE(sample.form);
        const QString name = QLatin1String(sample.form);
        QStringList walked;
        // Searches group after group, since the form list shows one group at a time and changes
        // with the current cell of the group grid. Both loops stop at the first match.
        scripts[QStringLiteral("SelectFormDlg")] = [&name](QDialog &d) {
            auto *select = qobject_cast<TSelectFormDlg *>(&d);
            d.show();
            // The form is looked for in each group in turn (the flood forms have their own).
            bool found = false;
            for (int group = 0; group < select->GroupGrid->rowCount() && !found; ++group) {
                select->GroupGrid->setCurrentCell(group, 0);
                for (int row = 0; row < select->FormGrid->rowCount() && !found; ++row)
                    if (select->FormGrid->item(row, 0)->text() == name) {
                        select->FormGrid->setCurrentCell(row, 0);
                        found = true;
                    }
            }
            select->findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
        };
        scripts[QStringLiteral("TFormWizard")] = [&walked](QDialog &d) {
            auto *wizard = qobject_cast<TFormWizard *>(&d);
            d.show();
            // The limit of nine steps keeps a wizard that never finishes from blocking the test;
            // the longest walk expected has four pages.
            for (int k = 0; k < 9 && !wizard->Finished; ++k) {
                // The title is read before the button is pressed, so the last page is noted too,
                // before Finished ends the loop.
                walked << qobject_cast<TReportWizardPage *>(wizard->ShownPage())->TitleBar->text();
                wizard->NextBtn->click();
            }
            d.accept();
        };
        // A QPointer, because the document shown before may be destroyed when the new one replaces
        // it; the pointer then becomes null instead of dangling.
        const QPointer<QWidget> before = form->ShownDocument();
        form->ODetails->setCurrentItem(section("FORMS"));
        fire("NewForm1");
        ASSERT_TRUE(children(section("FORMS")).contains(name));
        // The new form's document replaces the one shown before.
        ASSERT_TRUE(QTest::qWaitFor(
            [this, &before] {
                // The document may appear some time after the command has returned, so the test
                // lets events run until a different document is shown that is also a fill-in form.
                // Checking the type alone could accept the one from the round before.
                QWidget *shown = form->ShownDocument();
                return shown != before && qobject_cast<TFormForm01 *>(shown);
            },
            orv::test::kPatientWaitMs));
        qobject_cast<TFormForm01 *>(form->ShownDocument())->FormWizardBtn->click();
        // The titles are joined into one text each, so a difference in number, order or wording
        // shows the whole walk in a single message.
        EXPECT_EQ(walked.join(QLatin1Char('|')).toStdString(), sample.titles.join(QLatin1Char('|')).toStdString());
    }
    TInterpreter2::SetPromptAnswerLister({});
    SetClaimViewServices(savedView);
}

TEST_F(ClaimCommandsTest, EstimateEvaluationPassesTheDatabaseFolderOfEachEstimateKind)
{
    const QString demo = MakeDemoCostDatabase(root);
    start();
    goToClaim(2);
    {
        Table t(claimDirs[2], QStringLiteral("Estimate.db"));
        t.open();
        // 201 is the building estimate and gets the names of the demonstration database. The
        // contents estimate, 203, keeps its empty fields.
        ASSERT_TRUE(t.findKey({201}));
        t.edit();
        t.fieldByName(QStringLiteral("DatabaseName"))->setAsString(QString::fromUtf8(kDemoCostDbName));
        t.fieldByName(QStringLiteral("GMTName"))->setAsString(QString::fromUtf8(kDemoGmtName));
        t.post();
        // 202 is the A.P.S. estimate. Without it the command must still pass an entry in its
        // place.
        ASSERT_TRUE(t.findKey({202}));
        t.deleteRecord();
    }
    QStringList folders;
    QString insured;
    ClaimCommandServices services = savedServices;
    // The stub keeps the folder list and the insured's name for the checks after the command, and
    // checks the claim's id and number at once.
    services.evaluateEstimates = [&](QWidget *, int claimId, const QStringList &dbs, const QString &, const QString &name,
                                     const QString &, const QString &number) {
        EXPECT_EQ(claimId, 2);
        EXPECT_EQ(number, QStringLiteral("F-02"));
        folders = dbs;
        insured = name;
    };
    SetClaimCommandServices(services);
    fire("ClaimScore1");
    ASSERT_EQ(folders.size(), 3);
    // The list has fixed places: building, A.P.S., contents. Both paths are cleaned before the
    // comparison, so a trailing slash makes no difference.
    EXPECT_EQ(QDir::cleanPath(folders[0]), QDir::cleanPath(demo));
    EXPECT_EQ(folders[1], QString()); // no A.P.S. estimate
    EXPECT_EQ(folders[2], QString()); // a contents estimate without its database
    EXPECT_TRUE(insured.startsWith(QStringLiteral("Insured2")));

    // Several claims selected: only one is evaluated at a time.
    form->ClaimGrid->gridModel()->selectRange(0, 2);
    // Three claims are marked by now, so the command must stop with a message. The cleared list
    // would be filled again if the service were called.
    rec->clear();
    folders.clear();
    fire("ClaimScore1");
    EXPECT_TRUE(folders.isEmpty());
    EXPECT_TRUE(rec->texts().value(0).startsWith(QStringLiteral("There are multiple claims selected.")));
}

} // namespace

namespace {

TEST_F(ClaimCommandsTest, CloseAndCopyRefuseAClaimFolderOutsideTheClaimStorage)
{
    {
        // The claim's row is changed before the window is started, so the commands meet a folder
        // name that is neither a drawer's nor the trash.
        Table claims(root, QStringLiteral("Claims.db"));
        claims.open();
        ASSERT_TRUE(claims.locate(QStringLiteral("ClaimID"), {5}));
        claims.edit();
        claims.fieldByName(QStringLiteral("ClaimDir"))->setAsString(QStringLiteral("Elsewhere"));
        claims.post();
    }
    start();
    // Both commands have to refuse the same claim with one message that differs only in the verb,
    // and without asking anything first.
    for (const char *command : {"CloseClaim1", "CopyClaim1"}) {
        SCOPED_TRACE(command);
        goToClaim(5);
        rec->clear();
        fire(command);
        const QString verb = QLatin1String(command).startsWith(QLatin1String("Close")) ? QStringLiteral("Close")
                                                                                         : QStringLiteral("Copy");
        EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Path Invalid for ") + verb + QStringLiteral(", Call ORVANE®.")});
        EXPECT_EQ(currentClaim(), 5);
        EXPECT_TRUE(claimValue(5, "DClosed").isNull());
    }
    // Still the six claims of the drawer, so the refused copy has added no row.
    EXPECT_EQ(form->ClaimGrid->gridModel()->rowCount(), 6);
}

} // namespace
