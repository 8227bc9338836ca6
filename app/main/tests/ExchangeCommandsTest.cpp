/*
 * Runs the main window's import, export, mail, handheld and warehouse commands against a real data
 * root and checks the tables, folders and messages they leave. The fixture logs a user in and
 * builds drawer 11 with claim OLD-1; start() then creates the window, and fire() triggers a
 * command by its object name. Dialogs run inside fire(), so the functions in `scripts`, queued
 * answers and window registrations must be in place before it. The kill test works across
 * processes: a second one imports without end until it is killed, and the first inspects the data
 * root left behind.
 */
#include "app/main/MainForm.h"
#include "app/main/tests/MainWindowFixture.h"
#include "appcore/DocumentForms.h"
#include "appcore/Edition.h"
#include "appcore/NewDocumentRecords.h"
#include "appcore/PreferenceServices.h"
#include "controls/ModalRunner.h"
#include "exchange/ClaimImportBatch.h"
#include "exchange/ExchangeWindows.h"
#include "exchange/ExportMap.h"
#include "exchange/MailWindows.h"
#include "exchange/Mtemails.h"
#include "exchange/VelixDlg.h"
#include "exchange/WarehouseClaims.h"
#include "exchange/fMessages.h"
#include "exchange/tests/MessageAnswers.h"
#include "exchange/zuk2.h"
#include "foundation/DataRoot.h"
#include "foundation/DemoClaim.h"
#include "foundation/PasswordScrambler.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "foundation/tests/KillRounds.h"
#include "handheld/ExportDBsToPDA.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/net/tests/TestWarehouse.h"
#include "platform/tableexchange/TextExchange.h"
#include "platform/testsupport/TestSupport.h"
#include "reports/ReportFieldCatalogue.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtEndian>

#include <gtest/gtest.h>
#include <iostream>

namespace {

using orv::db::Table;

// A logged-in main window over the drawer "Mine" (numbered automatically from 500) with
// one claim, and a second drawer.
class ExchangeCommandsTest : public MainWindowFixture {
public:
    // Stays -1 until SetUp has logged the user in. The drawer and claim rows carry this id, which
    // is why they are added after the login.
    int userId = -1;
    QString drawerDir;
    // The exchange tables live in the temporary folder under the user's id: each test gets
    // a folder of its own, so that tests running side by side do not share them.
    QTemporaryDir tempDir;
    // Read while the fixture is constructed, before SetUp replaces the variable. A null array
    // means TMPDIR was not set at all, which TearDown keeps apart from a variable that was set but
    // empty.
    QByteArray oldTmpDir = qgetenv("TMPDIR");

    void SetUp() override
    {
        // Start-up registers the exchange windows (a test that starts the program leaves
        // them): each test here starts without them.
        forgetStartupWindows();
        // Set before the base set-up and the login, so that whatever they put into the temporary
        // folder already goes to this test's own folder.
        qputenv("TMPDIR", tempDir.path().toLocal8Bit());
        MainWindowFixture::SetUp();
        loginAs(kUser, kPassword);
        userId = userIdOf(kUser);
        // AutoGen with prefix F- and number 500 means that an imported row without a claim number
        // becomes F-500, the next such row F-501. The import tests count on these start values.
        appendRow(root, QStringLiteral("Boxes.db"),
                  {{"BoxName", "Mine"}, {"BoxID", 11}, {"UserID", userId}, {"DataPath", drawerPath(11)}, {"AutoGen", true},
                   {"AutoNumber", 500}, {"Prefix", "F-"}});
        addDrawer(QStringLiteral("Other"), 12, userId);
        drawerDir = path(QStringLiteral("KVWUSER")) + QLatin1Char('/') + drawerPath(11);
        QDir().mkpath(drawerDir + QStringLiteral("/C1.KVW"));
        // ClaimDir is relative to the data root and ClaimSubDir is the folder inside it, so the
        // two together must name the C1.KVW folder made just above.
        appendRow(root, QStringLiteral("Claims.db"),
                  {{"ClaimId", 1}, {"BoxID", 11}, {"UserID", userId}, {"ClaimNumber", "OLD-1"}, {"PolicyNumber", "POL-OLD"},
                   {"ClaimDir", QStringLiteral("KVWUSER/") + drawerPath(11)}, {"ClaimSubDir", "C1.KVW"}});
        // Auto2 holds the last claim id handed out. With 100 here, the first claim a command makes
        // gets id 101, well clear of the fixture's claim 1.
        Table counters(root, QStringLiteral("Autoincs.db"));
        counters.open();
        counters.first();
        counters.edit();
        counters.fieldByName(QStringLiteral("Auto2"))->setAsInteger(100);
        counters.post();
        // Puts the report fields into the data root's tables. The import files name their columns
        // by these field codes, and one test edits the catalogue row of such a field to make a
        // claim fail.
        FillReportFieldCatalogue(root);
        EnsureClaimTables(drawerDir + QStringLiteral("/C1.KVW"));
    }

    // Registers an empty function under each window name, which counts as not registered.
    // Registrations outlast a test within the process, so a window missing from this list could
    // leak from one test into the next and hide a command that fails without it.
    static void forgetStartupWindows()
    {
        for (const char *name : {"TForm_MTEmail", "TForm_MTRead", "TForm_MTEmailS", "TForm_ZUK2", "TForm_ExportToPDA",
                                 "TForm_mtaddr", "TVelixDlg", "TForm_ExportMap", "TCEIO", "TCEIO.EmptyPDATrash",
                                 "TCEIO.UndockFromMainForm", "ThfContents", "TfrmMessagesLoad"})
            RegisterExchangeWindow(QLatin1String(name), {});
        // The e-mail page of the preferences is held in a registry of its own, so emptying the
        // exchange windows does not reach it.
        PreferenceServicesRegistry().emailSettingsPage = {};
    }

    // Undoes SetUp in reverse: the base class takes its things down while TMPDIR still points to
    // this test's folder, and the variable is put back last. The folder itself goes when the
    // tempDir member is destroyed.
    void TearDown() override
    {
        forgetStartupWindows();
        MainWindowFixture::TearDown();
        if (oldTmpDir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmpDir);
    }

    // Creates the window and makes "Mine" the current drawer, the one the imports write to.
    // Whatever start-up is to find, such as the brand or changed catalogue rows, has to be set
    // before this call. A failed assertion here leaves this function, not the calling test.
    void start()
    {
        form = std::make_unique<TMainForm>();
        ASSERT_TRUE(StartupOK);
        MainWindowShown = true;
        chooseDrawer(QStringLiteral("Mine"));
    }
    // The warehouse preferences of the user: the test warehouse's login service, the
    // user name `name` of the company `company`.
    static void pointPreferencesAt(const orv::test::TestWarehouse &warehouse, const QString &name, const QString &company)
    {
        // The login needs these five preferences together. The port is stored as text and the
        // password in scrambled form, and they belong to the logged-in user, so this is called
        // after SetUp.
        WriteUserPrefString(QStringLiteral("WServer"), QStringLiteral("127.0.0.1"));
        WriteUserPrefString(QStringLiteral("WPort"), QString::number(warehouse.loginPort));
        WriteUserPrefString(QStringLiteral("WName"), name);
        WriteUserPrefString(QStringLiteral("WCompany"), company);
        WriteUserPrefString(QStringLiteral("WPassWord"), ScramblePassword(QStringLiteral("pw")));
    }
    // Shows the toolbox and waits until its login is done (or the window closed).
    static void showAndLogIn(TForm_ZUK2 &f)
    {
        // Handles events in slices of up to 20 ms until the connection is ready, the window is
        // hidden or the patience time is over. It does not say which of these happened, so a
        // caller learns of a failed login from the empty lists that follow.
        f.show();
        QElapsedTimer t;
        t.start();
        while (!f.ConnectionReady && f.isVisible() && t.elapsed() < orv::test::kPatientWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Looks for an action of this name first and for a tool button second, so menu entries and
    // toolbar buttons are fired alike. An unknown name fails the test but returns only from here,
    // and the test runs on.
    void fire(const char *name)
    {
        if (auto *a = form->findChild<QAction *>(QLatin1String(name))) {
            a->setEnabled(true);
            a->trigger();
        } else {
            auto *b = form->findChild<QToolButton *>(QLatin1String(name));
            ASSERT_NE(b, nullptr) << name;
            // click() does nothing on a disabled button, so the button is enabled first. A passing
            // test therefore says nothing about whether the program itself had the command
            // enabled.
            b->setEnabled(true);
            b->click();
        }
    }
    // Finds the code under which import and export files name a claims column. Case is ignored,
    // the first match wins, and an unknown column gives an empty string, which would end up as an
    // empty header cell.
    static QString codeOfColumn(const char *column)
    {
        for (const TCatalogueField &f : ShippedReportFields())
            if (f.kind == 1 && f.databaseField.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return f.code;
        return QString();
    }
    // The wizard of the next import or export reads or writes `file`.
    void runWizardOn(const QString &wizard, const QString &file)
    {
        // The script runs later, inside the command, so it keeps its own copy of the file name. It
        // stays in place until another script is stored under the same wizard name.
        scripts[wizard] = [file](QDialog &d) {
            d.findChild<QLineEdit *>(QStringLiteral("FileNameEdit"))->setText(file);
            d.findChild<QPushButton *>(QStringLiteral("RunBtn"))->click();
        };
    }
    void pickConfiguration(const QString &name)
    {
        // The list shows a configuration by the name of its ini file, so ImpConf/MINE.ini is
        // picked as "MINE" although the setting inside it is called "Mine". The file must be saved
        // before the command is fired, or the name is not found.
        scripts[QStringLiteral("Form_ImpExpConf")] = [name](QDialog &d) {
            auto *list = d.findChild<QListWidget *>(QStringLiteral("ListBox1"));
            const auto found = list->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            list->setCurrentItem(found.first());
            d.findChild<QPushButton *>(QStringLiteral("ExitBtn"))->click();
        };
    }
    // The claims rows of drawer 11 by ClaimNumber, with their folders.
    std::map<QString, QString> drawerClaims()
    {
        // Reads the table afresh on each call. Two claims with the same number would collapse into
        // one entry, so the size is the count of claims only while their numbers differ.
        std::map<QString, QString> out;
        Table claims(root, QStringLiteral("Claims.db"));
        claims.open();
        for (claims.first(); !claims.eof(); claims.next())
            if (claims.fieldByName(QStringLiteral("BoxID"))->asInteger() == 11)
                out[claims.fieldByName(QStringLiteral("ClaimNumber"))->asString()] =
                    claims.fieldByName(QStringLiteral("ClaimSubDir"))->asString();
        return out;
    }
    QStringList claimFolders(const QString &parent) const
    {
        return QDir(parent).entryList({QStringLiteral("*.KVW")}, QDir::Dirs, QDir::Name);
    }
    void writeImportFile(const QString &file, const QByteArray &rows)
    {
        // Fixes the column order for the callers: claim number, policy number, home phone,
        // assignment date. A row needs three commas even when cells are empty, as in "A-1,,,", and
        // brings its own line end.
        const QByteArray header = (codeOfColumn("ClaimNumber") + QLatin1Char(',') + codeOfColumn("PolicyNumber") + QLatin1Char(',')
                                   + codeOfColumn("Primary Ins Home Phone") + QLatin1Char(',') + codeOfColumn("DAssigned"))
                                      .toUtf8();
        orv::test::writeFile(file, header + "\r\n" + rows);
    }
    // After an import of whose second row failed: the other two claims
    // are in the drawer (their rows also in their own folders), A-2 has no row and no folder.
    void expectTheSecondRowLeftOut()
    {
        // Three claims are OLD-1, A-1 and A-3, and three folders are C1.KVW and those of the two
        // imported claims. A fourth folder would be the remains of A-2.
        const auto claims = drawerClaims();
        EXPECT_EQ(claims.size(), 3u);
        EXPECT_FALSE(claims.count(QStringLiteral("A-2")));
        EXPECT_EQ(claimFolders(drawerDir).size(), 3);
        for (const char *number : {"A-1", "A-3"}) {
            ASSERT_TRUE(claims.count(QLatin1String(number))) << number;
            // A claim's row is kept twice, in the root's Claims.db and in the Claims.db of its own
            // folder. The table is read right after opening, at its first row.
            Table own(drawerDir + QLatin1Char('/') + claims.at(QLatin1String(number)), QStringLiteral("Claims.db"));
            own.open();
            EXPECT_EQ(own.fieldByName(QStringLiteral("ClaimNumber"))->asString(), QLatin1String(number));
        }
    }
    // Imports `rows` under the configuration "Mine" while the import's step `stepName`
    // fails the `nth` time with `why`; returns how often the step was reached.
    int importFailingAt(const QByteArray &rows, const char *stepName, int nth, const QString &why)
    {
        // Needs start() first. The step is counted only when its name matches, and the error is
        // thrown on the nth time alone: with "claim" and 2, the claim of the second row fails
        // while the first and third go through.
        saveImportConfiguration(path(QStringLiteral(".")) + QStringLiteral("/ImpConf/MINE.ini"), QStringLiteral("Mine"),
                                QStringLiteral("MM/dd/yyyy"));
        const QString file = dir.file(QStringLiteral("claims.csv"));
        writeImportFile(file, rows);
        int reached = 0;
        SetClaimImportStepHook([&](const QString &step) {
            if (step == QLatin1String(stepName) && ++reached == nth)
                throw orv::EDatabaseError(why);
        });
        pickConfiguration(QStringLiteral("MINE"));
        runWizardOn(QStringLiteral("Importer2"), file);
        rec->clear();
        fire("Import1");
        // The hook refers to local variables of this function, so it has to be removed before they
        // go out of scope. Left in place, it would also disturb the next import.
        SetClaimImportStepHook({});
        return reached;
    }
    void saveImportConfiguration(const QString &iniFile, const QString &setting, const QString &dateFormat)
    {
        // Everything but the date format keeps its default. The format tells how dates in the file
        // are read: with MM/dd/yyyy, 03/15/2024 is 15 March. The ini file's folder is made first
        // because a fresh data root may not have it.
        orv::exchange::ExchangeSettings s;
        s.dateFormat = dateFormat;
        QDir().mkpath(QFileInfo(iniFile).path());
        orv::exchange::SettingsFile(iniFile).save(setting, s);
    }
};

// The second process of the kill test: imports of 30 claims, one after the other, until
// it is killed. Its data root lies in a new folder below the one it is given.
class ImportLoop : public ExchangeCommandsTest {
public:
    // The test framework declares TestBody pure virtual. An empty one lets this class be created
    // outside a test run, so that run() can use the fixture's helpers directly.
    void TestBody() override {}
    // Calls SetUp itself since no framework does it here, and does not come back: the process ends
    // by being killed, so nothing is taken down.
    int run(const QString &told)
    {
        SetUp();
        start();
        saveImportConfiguration(path(QStringLiteral(".")) + QStringLiteral("/ImpConf/MINE.ini"), QStringLiteral("Mine"),
                                QStringLiteral("MM/dd/yyyy"));
        const QString file = dir.file(QStringLiteral("claims.csv"));
        QByteArray rows;
        // The claim number is left empty, as in ",P-1,,", so the drawer numbers the claims. The
        // same file can then be imported pass after pass without a claim number occurring twice.
        for (int n = 1; n <= 30; ++n)
            rows += ",P-" + QByteArray::number(n) + ",,\r\n";
        writeImportFile(file, rows);
        orv::test::tellRoot(told, root);
        // The data root is told before this line is written. std::endl flushes, without which the
        // word could sit in the buffer while the other process waits for it.
        std::cout << "ready" << std::endl;
        for (;;) {
            pickConfiguration(QStringLiteral("MINE"));
            runWizardOn(QStringLiteral("Importer2"), file);
            fire("SBImport");
            orv::test::passDone(told);
        }
    }
};

// The loop is registered as a side effect of initialising this constant. The kill test asserts the
// constant, so a missing registration shows up as such rather than as a second process that does
// nothing.
const bool importLoopRegistered = orv::test::registerKillLoop<ImportLoop>("import-loop");

} // namespace

// After an import killed at any moment, every claim in the list has its whole folder, and
// a folder without a claim carries the import's mark, so that the database check sweeps it.
TEST(ClaimImportKill, EveryListedClaimIsWholeAndEveryOtherFolderIsMarked)
{
    ASSERT_TRUE(importLoopRegistered);
    int listed = 0;
    // The function is called with the data root as a kill left it. It checks both directions: from
    // the claims list to the folders, then from the folders back to the list.
    orv::test::killRoundsOverPasses(QStringLiteral("import-loop"), 20, 10, [&](const QString &root) {
        ASSERT_TRUE(orv::db::verifyTable(root, QStringLiteral("Claims.db")).isEmpty());
        QSet<QString> named;
        Table claims(root, QStringLiteral("Claims.db"));
        // Opened read-only, so that the check itself does not change what the kill left behind.
        claims.setReadOnly(true);
        claims.open();
        for (claims.first(); !claims.eof(); claims.next()) {
            const QString number = claims.fieldByName(QStringLiteral("ClaimNumber"))->asString();
            // This claim comes from the fixture, not from an import, and would make the count of
            // listed claims look good even if no import had stored anything.
            if (number == QLatin1String("OLD-1"))
                continue;
            ++listed;
            // Both this path and the one built from the directory listing further down are
            // cleaned, because the set compares them as plain text. A doubled slash would make a
            // listed claim look like an abandoned folder.
            const QString folder = QDir::cleanPath(ResolvePath(root, claims.fieldByName(QStringLiteral("ClaimDir"))->asString())
                                                   + QLatin1Char('/') + claims.fieldByName(QStringLiteral("ClaimSubDir"))->asString());
            named.insert(folder);
            SCOPED_TRACE(folder.toStdString());
            // A whole claim has at least one file for each table mask, and each of its tables can
            // be verified. A kill in the middle of copying would break one or the other.
            for (const QString &mask : ClaimTableMasks())
                EXPECT_FALSE(orv::db::filesByMask(folder, mask).isEmpty()) << mask.toStdString();
            for (const QString &table : QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files))
                EXPECT_TRUE(orv::db::verifyTable(folder, table).isEmpty()) << table.toStdString();
            Table own(folder, QStringLiteral("Claims.db"));
            own.setReadOnly(true);
            own.open();
            EXPECT_EQ(own.fieldByName(QStringLiteral("ClaimNumber"))->asString(), number);
        }
        const QString users = ResolvePath(root, QStringLiteral("KVWUSER"));
        for (const QString &drawer : QDir(users).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString &sub : QDir(users + QLatin1Char('/') + drawer).entryList({QStringLiteral("*.KVW")}, QDir::Dirs)) {
                const QString folder = QDir::cleanPath(users + QLatin1Char('/') + drawer + QLatin1Char('/') + sub);
                if (named.contains(folder) || sub == QLatin1String("C1.KVW"))
                    continue;
                // An empty folder passes as well: the kill may fall between making the folder and
                // writing the mark. A folder with content but neither a mark nor a claim in the
                // list is the failure looked for.
                EXPECT_TRUE(QDir(folder).isEmpty() || QFileInfo::exists(folder + QStringLiteral("/Import_Claim.txt")))
                    << folder.toStdString();
            }
    });
    // The kills fell after some claims were stored (reported, for a test that would
    // otherwise prove nothing).
    RecordProperty("claims_listed", listed);
    EXPECT_GT(listed, 0);
}

namespace {

TEST_F(ExchangeCommandsTest, ImportMakesOneClaimPerRowInTheCurrentDrawer)
{
    // A coverage of the template: each new claim gets it with deductible type 1.
    const QString empty = ResolvePath(root, QStringLiteral("EMPTY"));
    {
        // The template row gets deductible type 0 so that the change to 1 in the new claims can be
        // seen. The template is read again at the end and must still hold 0.
        Table coverage(empty, QStringLiteral("Coverage.db"));
        coverage.open();
        coverage.append();
        coverage.fieldByName(QStringLiteral("DeductibleType"))->setAsInteger(0);
        coverage.post();
    }
    start();
    saveImportConfiguration(path(QStringLiteral(".")) + QStringLiteral("/ImpConf/MINE.ini"), QStringLiteral("Mine"),
                            QStringLiteral("MM/dd/yyyy"));
    const QString file = dir.file(QStringLiteral("claims.csv"));
    // The rows cover three cases: a claim number of its own with a ten-digit phone and a date, no
    // number with a seven-digit phone, and a quoted policy number holding the separator.
    writeImportFile(file, "KEEP-1,P-1,3135551234,03/15/2024\r\n"
                          ",P-2,5551234,\r\n"
                          ",\"P-3, with comma\",,\r\n");
    pickConfiguration(QStringLiteral("MINE"));
    runWizardOn(QStringLiteral("Importer2"), file);
    fire("SBImport");
    EXPECT_TRUE(dialogsRun.contains(QStringLiteral("Importer2")));
    // The wizard showed its progress over the three rows, and took its window down.
    EXPECT_EQ(rec->waitPosition(), 3);
    EXPECT_EQ(rec->waitMaximum(), 3);
    EXPECT_FALSE(rec->waitVisible());

    const auto claims = drawerClaims();
    // OLD-1 and one claim per row. KEEP-1 keeps the number from the file, and the two rows without
    // one take F-500 and F-501.
    ASSERT_EQ(claims.size(), 4u) << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(claims.count(QStringLiteral("KEEP-1")));
    EXPECT_TRUE(claims.count(QStringLiteral("F-500")));
    EXPECT_TRUE(claims.count(QStringLiteral("F-501")));
    for (const auto &[number, sub] : claims) {
        if (number == QLatin1String("OLD-1"))
            continue;
        const QString folder = drawerDir + QLatin1Char('/') + sub;
        // The mark stays in a finished claim's folder too. What tells an abandoned folder is
        // therefore the mark together with the missing row in the claims list, not the mark alone.
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Import_Claim.txt"))) << number.toStdString();
        for (const QString &mask : ClaimTableMasks())
            EXPECT_FALSE(orv::db::filesByMask(folder, mask).isEmpty()) << mask.toStdString();
        Table coverage(folder, QStringLiteral("Coverage.db"));
        coverage.open();
        EXPECT_EQ(coverage.recordCount(), 1);
        for (coverage.first(); !coverage.eof(); coverage.next())
            EXPECT_EQ(coverage.fieldByName(QStringLiteral("DeductibleType"))->asInteger(), 1);
    }
    Table templateCoverage(empty, QStringLiteral("Coverage.db"));
    templateCoverage.open();
    EXPECT_EQ(templateCoverage.fieldByName(QStringLiteral("DeductibleType"))->asInteger(), 0);
    Table all(root, QStringLiteral("Claims.db"));
    all.open();
    ASSERT_TRUE(all.locate(QStringLiteral("ClaimNumber"), {QStringLiteral("KEEP-1")}));
    EXPECT_EQ(all.fieldByName(QStringLiteral("PolicyNumber"))->asString(), QStringLiteral("P-1"));
    // The ten digits 3135551234 from the file are stored in the phone format of the program, area
    // code in brackets.
    EXPECT_EQ(all.fieldByName(QStringLiteral("Primary Ins Home Phone"))->asString(), QStringLiteral("(313) 555-1234"));
    EXPECT_EQ(all.fieldByName(QStringLiteral("DAssigned"))->value().toDate(), QDate(2024, 3, 15));
    // F-501 is the third row, not the second: KEEP-1 uses up no automatic number, so the second
    // row takes F-500. The comma inside the quotes stays part of the value.
    ASSERT_TRUE(all.locate(QStringLiteral("ClaimNumber"), {QStringLiteral("F-501")}));
    EXPECT_EQ(all.fieldByName(QStringLiteral("PolicyNumber"))->asString(), QStringLiteral("P-3, with comma"));
    // The import table is left empty.
    Table imported(GetTempDir(), QStringLiteral("Imp%1.db").arg(CurrentUserID));
    imported.open();
    EXPECT_EQ(imported.recordCount(), 0);
    // The claims are numbered, and the counters left, as one number per claim would.
    for (const int id : {101, 102, 103})
        EXPECT_TRUE(all.locate(QStringLiteral("ClaimId"), {id})) << id;
    Table counters(root, QStringLiteral("Autoincs.db"));
    counters.open();
    // This counter holds the last id used: 100 and three claims give 103. The drawer's AutoNumber
    // checked below holds the next number to use instead: 500 and two numbered claims give 502.
    EXPECT_EQ(counters.fieldByName(QStringLiteral("Auto2"))->asInteger(), 103);
    Table drawers(root, QStringLiteral("Boxes.db"));
    drawers.open();
    ASSERT_TRUE(drawers.locate(QStringLiteral("BoxID"), {11}));
    EXPECT_EQ(drawers.fieldByName(QStringLiteral("AutoNumber"))->asInteger(), 502);
    // The drawer's folder has its own copy of the Boxes.db row, and its number must move along
    // with the one in the data root. If they drifted apart, the copy would give out numbers
    // already taken.
    Table shadow(drawerDir, QStringLiteral("Boxes.db"));
    shadow.open();
    EXPECT_EQ(shadow.fieldByName(QStringLiteral("AutoNumber"))->asInteger(), 502);
}

TEST_F(ExchangeCommandsTest, ARowWhoseClaimFailsLeavesNoFolderAndNoRow)
{
    // The policy number is made a field of a claim table that no claim has.
    {
        // Only row A-2 carries a policy number, so only that row needs the table NOPE.DB and
        // fails. A-1 and A-3 leave the cell empty and are imported as usual.
        Table catalogue(root, QStringLiteral("Rptfield.db"));
        catalogue.open();
        ASSERT_TRUE(catalogue.locate(QStringLiteral("FieldCode"), {codeOfColumn("PolicyNumber")}));
        catalogue.edit();
        catalogue.fieldByName(QStringLiteral("FieldKind"))->setAsInteger(2);
        catalogue.fieldByName(QStringLiteral("Table"))->setAsString(QStringLiteral("NOPE.DB"));
        catalogue.post();
    }
    start();
    saveImportConfiguration(path(QStringLiteral(".")) + QStringLiteral("/ImpConf/MINE.ini"), QStringLiteral("Mine"),
                            QStringLiteral("MM/dd/yyyy"));
    const QString file = dir.file(QStringLiteral("claims.csv"));
    writeImportFile(file, "A-1,,,\r\nA-2,FAILS,,\r\nA-3,,,\r\n");
    pickConfiguration(QStringLiteral("MINE"));
    runWizardOn(QStringLiteral("Importer2"), file);
    fire("Import1");
    expectTheSecondRowLeftOut();
}

TEST_F(ExchangeCommandsTest, ARowFailingAfterItsClaimRowIsPostedTakesBackOnlyItsOwn)
{
    start();
    // Unlike the test above, the error comes after the claim's row is in the table, so the row has
    // to be taken out again as well as the folder. The step's third pass, for A-3, does not throw.
    importFailingAt("A-1,,,\r\nA-2,,,\r\nA-3,,,\r\n", "claim", 2, QStringLiteral("The second claim fails."));
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("The second claim fails."))) << rec->texts().join(QLatin1Char('|')).toStdString();
    expectTheSecondRowLeftOut();
}

TEST_F(ExchangeCommandsTest, ABatchWhoseCommitFailsIsReportedAndTheBatchesBeforeItStay)
{
    start();
    // Five rows more than one batch holds, so the import commits twice: a full batch and then the
    // remaining five. The hook fails the second commit.
    const int rows = TClaimImportBatch::kRows + 5;
    QByteArray text;
    for (int r = 1; r <= rows; ++r)
        text += QStringLiteral("B-%1,,,\r\n").arg(r).toUtf8();
    // The result 2 shows that the commit was reached exactly twice, once per batch. The messages
    // below have the batch size of 25 written out, so changing kRows means changing that text too.
    EXPECT_EQ(importFailingAt(text, "commit", 2, QStringLiteral("The disk is full.")), 2);
    // The count reported is of the claims stored, not of the rows posted.
    EXPECT_EQ(rec->texts(), (QStringList{QStringLiteral("5 imported claims could not be stored and were taken out again.\r\n"
                                                        "The disk is full."),
                                         QStringLiteral("25 rows imported, 5 rows refused:\r\n"
                                                        "5 claims were not stored: the claims table did not take them.")}));
    const auto claims = drawerClaims();
    EXPECT_EQ(claims.size(), size_t(TClaimImportBatch::kRows + 1));
    // With a batch of 25, B-1 to B-25 are there and B-26 to B-30 are not. The sizes around this
    // loop are one higher because OLD-1 and its folder are counted as well.
    for (int r = 1; r <= rows; ++r)
        EXPECT_EQ(claims.count(QStringLiteral("B-%1").arg(r)), r <= TClaimImportBatch::kRows ? 1u : 0u) << r;
    EXPECT_EQ(claimFolders(drawerDir).size(), TClaimImportBatch::kRows + 1);
    // The numbers of the claims that were not stored are not handed out again.
    Table counters(root, QStringLiteral("Autoincs.db"));
    // All 30 rows had drawn an id before the second commit failed, so the counter stands at 130
    // although the last stored claim has id 125. Gaps are accepted, while an id used twice is not.
    counters.open();
    EXPECT_EQ(counters.fieldByName(QStringLiteral("Auto2"))->asInteger(), 100 + rows);
}

TEST_F(ExchangeCommandsTest, ExportWritesTheDrawersClaimsWithTheirValues)
{
    start();
    // Queued beforehand, because the text is asked for while the command runs. No configuration is
    // saved in this test, so the script presses a button instead of picking from the list.
    rec->pushInput(QStringLiteral("Out"));
    scripts[QStringLiteral("Form_ImpExpConf")] = [](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click(); };
    const QString file = dir.file(QStringLiteral("out.csv"));
    runWizardOn(QStringLiteral("Exporter2"), file);
    fire("Export1");
    ASSERT_TRUE(QFileInfo::exists(file)) << rec->texts().join(QLatin1Char('|')).toStdString();
    // The file is parsed instead of compared as text, and the columns are found by their codes, so
    // the test does not depend on the column order. The two rows are the header and OLD-1.
    const auto rows = orv::exchange::ParseDelimited(QString::fromUtf8(orv::test::readFile(file)), QLatin1Char(','), QLatin1Char('"'), file);
    ASSERT_EQ(rows.size(), 2);
    const int number = int(rows[0].indexOf(codeOfColumn("ClaimNumber")));
    const int policy = int(rows[0].indexOf(codeOfColumn("PolicyNumber")));
    // indexOf gives -1 for a missing column, which would be an invalid index further down, so the
    // test stops here in that case.
    ASSERT_GE(number, 0);
    EXPECT_EQ(rows[0].last(), QStringLiteral("claimid"));
    EXPECT_EQ(rows[1][number], QStringLiteral("OLD-1"));
    EXPECT_EQ(rows[1][policy], QStringLiteral("POL-OLD"));
    // Compared as a number, so that both "1" and "1.0" are accepted for the claim id.
    EXPECT_EQ(rows[1].last().toDouble(), 1.0);
}

TEST_F(ExchangeCommandsTest, TheQuenleyImportSaysWhatIsMissing)
{
    // Set before start(), so that the window is created under this brand.
    InstallationBrand = BrandQuenley;
    start();
    rec->clear();
    const QString mailIn = dir.file(QStringLiteral("MailIn"));
    const QString ini = dir.file(QStringLiteral("QYPath.ini"));
    // No QYPath.ini: the default folder, which does not exist here.
    fire("ImportQuenleyClaimInfo1");
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("No Quenley Class Import Directory\r\nDefault Location - C:\\Programs\\Veltrum\\MailIn"
                                                       "\r\n\r\nContact Quenley Tech Support")});
    // The ini file now names a folder that exists but is empty, which leads to the second message.
    // The program adds the closing slash to the path in that message itself.
    orv::IniFile(ini).writeString(QStringLiteral("ProgDirInfo"), QStringLiteral("MailPath"), mailIn);
    QDir().mkpath(mailIn);
    rec->clear();
    fire("ImportQuenleyClaimInfo1");
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("No Quenley Class Import Files exist in Directory\r\n") + mailIn
                                        + QStringLiteral("/\r\n\r\nNothing to Import")});
    // Neither of the two refused attempts may have begun a claim in the inbox.
    EXPECT_TRUE(claimFolders(path(QStringLiteral("INBOX"))).isEmpty());

    // Two files: only the first is imported, into the inbox, its assignment date turned around.
    saveImportConfiguration(path(QStringLiteral(".")) + QStringLiteral("/Quenley.ini"), QStringLiteral("Quenley"),
                            QStringLiteral("yyyyMMdd"));
    writeImportFile(mailIn + QStringLiteral("/a.csv"), "Q-1,,,03/15/2024\r\n");
    writeImportFile(mailIn + QStringLiteral("/b.csv"), "Q-2,,,03/16/2024\r\n");
    // The script does not fill in a file name, unlike runWizardOn: the command is expected to give
    // the wizard the file it found.
    scripts[QStringLiteral("Importer2")] = [](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("RunBtn"))->click(); };
    rec->clear();
    fire("ImportQuenleyClaimInfo1");
    EXPECT_EQ(form->TabIndex(form->TabSet2), 2);
    Table all(root, QStringLiteral("Claims.db"));
    all.open();
    ASSERT_TRUE(all.locate(QStringLiteral("ClaimNumber"), {QStringLiteral("Q-1")})) << rec->texts().join(QLatin1Char('|')).toStdString();
    // Claims in the inbox carry the box id -200 instead of a drawer's id. The date arrives as 15
    // March although the configuration reads yyyyMMdd and the file has 03/15/2024, which shows
    // that the command converted it.
    EXPECT_EQ(all.fieldByName(QStringLiteral("BoxID"))->asInteger(), -200);
    EXPECT_EQ(all.fieldByName(QStringLiteral("DAssigned"))->value().toDate(), QDate(2024, 3, 15));
    EXPECT_FALSE(all.locate(QStringLiteral("ClaimNumber"), {QStringLiteral("Q-2")}));
    EXPECT_EQ(claimFolders(path(QStringLiteral("INBOX"))).size(), 1);
}

// Both programs register every window these commands open: one missing is the program's
// fault, which the user is not shown (the mail commands do not take it for a connection
// that is not there).
TEST_F(ExchangeCommandsTest, ACommandWhoseWindowIsNotRegisteredMeetsAProgrammingErrorAndShowsNothing)
{
    start();
    // The server name and the Contents.xls file satisfy the checks that the commands make before
    // they open a window. Without them, those commands would stop at a message and never reach the
    // missing registration.
    WriteUserPrefString(QStringLiteral("WServer"), QStringLiteral("warehouse.example"));
    orv::test::writeFile(path(QStringLiteral("EMPTY")) + QStringLiteral("/Contents.xls"), "x");
    for (const char *command : {"ImportVelixXML1", "ExporttoMapping1", "ConnectToPDA1", "EmptyPDATrash1", "mnuExportExcel",
                                "SendEmail1", "ReceiveEmail1", "SetupConnection", "ORVANEWarehouseTools1",
                                "ORVANEWarehouseMessages1"}) {
        rec->clear();
        try {
            fire(command);
            ADD_FAILURE() << command << " ran without its window";
        } catch (const orv::Exception &e) {
            // A silent exception is one the user is not shown, so the recorder must stay empty
            // too. A command that turned the error into a message would fail the test by returning
            // normally.
            EXPECT_TRUE(e.isSilent()) << command;
        }
        EXPECT_EQ(rec->texts(), QStringList{}) << command;
    }
}

TEST_F(ExchangeCommandsTest, TheExchangeCommandsMakeTheirOwnChecksFirst)
{
    start();
    rec->clear();
    fire("ORVANEWarehouseTools1");
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Please Set the Warehouse Server in Preferences.")});
    rec->clear();
    fire("mnuExportExcel");
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Could not locate the Blank Contents file.")});

    // A registered window runs; its failure in a mail command is the connection warning.
    int opened = 0;
    // The window is registered but throws an ordinary exception, which the command turns into its
    // connection warning. The count shows that the warning came from the opened window and not
    // from a check before it.
    RegisterExchangeWindow(QStringLiteral("TForm_MTEmail"), [&](QWidget *) -> TExchangeWindowResult {
        ++opened;
        throw orv::Exception(QStringLiteral("no socket"));
    });
    rec->clear();
    fire("SendEmail1");
    RegisterExchangeWindow(QStringLiteral("TForm_MTEmail"), {});
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("WinSock not loaded. Please check your Internet connection or contact your "
                                                       "Internet Service Provider.")});
}

TEST_F(ExchangeCommandsTest, TheXmlImportAndTheMappingExportOpenTheirWindows)
{
    start();
    RegisterVelixDialog();
    RegisterMappingExport();
    QStringList shown;
    // Title and button text are joined by a slash and compared as one string. The title has a
    // slash of its own, so "Import/Export XML Data/Create Package" is the title "Import/Export XML
    // Data" and the button "Create Package".
    scripts[QStringLiteral("VelixDlg")] = [&](QDialog &d) {
        d.show();
        shown << d.windowTitle() + QLatin1Char('/') + static_cast<TVelixDlg &>(d).OKBtn->text();
        d.reject();
    };
    // The first entry of the tree is read inside the script, while the dialog exists. An empty
    // tree gives an empty text, so the comparison below fails instead of a null item being used.
    scripts[QStringLiteral("Form_ExportMap")] = [&](QDialog &d) {
        d.show();
        const QTreeWidget *tree = static_cast<TForm_ExportMap &>(d).Tree;
        shown << d.windowTitle() + QLatin1Char('/') + (tree->topLevelItemCount() > 0 ? tree->topLevelItem(0)->text(0) : QString());
        d.accept();
    };
    rec->clear();
    fire("ImportVelixXML1");
    fire("ExporttoMapping1");
    forgetStartupWindows();
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.value(0), QStringLiteral("Import/Export XML Data/Create Package"));
    EXPECT_TRUE(shown.value(1).startsWith(QStringLiteral("Mapping Export/Drawer : "))) << shown.value(1).toStdString();
}

TEST_F(ExchangeCommandsTest, TheWarehouseToolsCommandLogsInAndListsTheClaimsInStep)
{
    start();
    orv::test::TestWarehouse warehouse;
    // The claim has server id 77 and version 3, the same as the record written to the warehouse's
    // list below, and so counts as in step. OLD-1 has no server id here and must not appear.
    appendRow(root, QStringLiteral("Claims.db"),
              {{"ClaimId", 2}, {"BoxID", 11}, {"UserID", userId}, {"ClaimNumber", "W-1"}, {"SRVClaimID", 77}, {"CLVersion", 3},
               {"ClaimDir", QStringLiteral("KVWUSER/") + drawerPath(11)}, {"ClaimSubDir", "C2.KVW"}});
    orv::test::writeFile(warehouse.virtualFile(QStringLiteral("CLL"), QStringLiteral("claims.dat")),
                         ServerClaimRecordBytes({QStringLiteral("W-1"), 77, 3}));
    // The first arg() fills %1 and %2 with the FTP user and password, the second puts the FTP port
    // in the remaining %3. The toolbox learns from this reply where to fetch the claims list.
    warehouse.setReplies({QStringLiteral("OK LOGINPOPT %1~%2~127.0.0.1~%3~1~2~3~4~5~99999~1")
                              .arg(QLatin1String(orv::test::TestWarehouse::kFtpUser),
                                   QLatin1String(orv::test::TestWarehouse::kFtpPassword))
                              .arg(warehouse.ftpPort)});
    pointPreferencesAt(warehouse, QStringLiteral("adjuster"), QStringLiteral("ACME"));
    RegisterWarehouseToolbox();
    QStringList inSync;
    scripts[QStringLiteral("Form_ZUK2")] = [&](QDialog &d) {
        auto &f = static_cast<TForm_ZUK2 &>(d);
        showAndLogIn(f);
        auto *tree = f.findChild<QTreeWidget *>(QStringLiteral("tvInSync"));
        // The tree has two levels, drawers with their claims below, so a claim is noted as
        // "Mine/W-1". The list is read before the page changes, while the window is still in use.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                inSync << tree->topLevelItem(i)->text(0) + QLatin1Char('/') + tree->topLevelItem(i)->child(j)->text(0);
        f.pc1->setCurrentWidget(f.PClose);
    };
    rec->clear();
    fire("ORVANEWarehouseTools1");
    RegisterExchangeWindow(QStringLiteral("TForm_ZUK2"), {});
    EXPECT_EQ(inSync, QStringList{QStringLiteral("Mine/W-1")}) << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogsRun.contains(QStringLiteral("Form_ZUK2")));
}

// A login that brings new messages down asks to show them, and "Yes" opens "ORVANE
// Warehouse Messages" with them in the user's drawer; the command opens the window too.
TEST_F(ExchangeCommandsTest, NewMessagesFromTheToolboxOpenTheMessagesWindow)
{
    {
        Table claims(root, QStringLiteral("Claims.db"));
        claims.open();
        ASSERT_TRUE(claims.locate(QStringLiteral("ClaimId"), {1}));
        claims.edit();
        // The messages below name claim 77. Giving OLD-1 this server id is what places them under
        // it, and UsersClaimName is the text its entry shows.
        claims.fieldByName(QStringLiteral("SRVClaimID"))->setAsInteger(77);
        claims.fieldByName(QStringLiteral("UsersClaimName"))->setAsString(QStringLiteral("Claim OLD-1"));
        claims.post();
    }
    start();
    orv::test::TestWarehouse warehouse;
    MessageAnswers answers(warehouse);
    auto download = MessageAnswers::downloadTable();
    // The second message names 3001, the id of the first, as the one it answers, while the first
    // has 0 for none. This gives a tree of four entries: drawer, claim, message and reply.
    MessageAnswers::addDownload(*download, 3001, 77, 0, QStringLiteral("Please call the insured"));
    MessageAnswers::addDownload(*download, 3002, 77, 3001, QStringLiteral("RE: Please call the insured"));
    // Nothing to the flag trigger, the new messages to the download trigger.
    warehouse.queueTable(*orv::net::TKRTSetupCommand::CreateCommandTable());
    answers.table("Download", *download);
    warehouse.setReplies({QStringLiteral("OK LOGINPOPT %1~%2~127.0.0.1~%3~1~2~3~4~5~99999~1")
                              .arg(QLatin1String(orv::test::TestWarehouse::kFtpUser),
                                   QLatin1String(orv::test::TestWarehouse::kFtpPassword))
                              .arg(warehouse.ftpPort)});
    pointPreferencesAt(warehouse, QStringLiteral("adjuster"), QStringLiteral("ACME"));
    RegisterWarehouseToolbox();
    RegisterWarehouseMessages();
    scripts[QStringLiteral("Form_ZUK2")] = [&](QDialog &d) {
        auto &f = static_cast<TForm_ZUK2 &>(d);
        showAndLogIn(f);
        f.pc1->setCurrentWidget(f.PClose);
    };
    QStringList shown;
    scripts[QStringLiteral("frmMessagesLoad")] = [&](QDialog &d) {
        auto *tree = d.findChild<QTreeWidget *>(QStringLiteral("tvMessages"));
        // The iterator visits a parent before its children and reaches a null item at the end, so
        // the texts come in the order drawer, claim, message, reply.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            shown << (*it)->text(3);
    };
    rec->clear();
    // Answers the question whether to view the new messages, which is asked during the command and
    // so needs its answer queued before.
    rec->pushAnswer(orv::mrYes);
    fire("ORVANEWarehouseTools1");
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("You have new Messages.\r\nWould you like to view them now?")))
        << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Mine"), QStringLiteral("Claim OLD-1"), QStringLiteral("Please call the insured"),
                                  QStringLiteral("RE: Please call the insured")}));
    shown.clear();
    // The command opens the window without the toolbox and its download, so the same four entries
    // show that the messages were stored by the first run.
    fire("ORVANEWarehouseMessages1");
    EXPECT_EQ(shown.size(), 4);
    RegisterExchangeWindow(QStringLiteral("TForm_ZUK2"), {});
    // This form is registered with the document forms, which forgetStartupWindows does not touch,
    // so it has to be removed here.
    RegisterDocumentForm(QStringLiteral("TfrmMessages"), {});
}

// The demonstration claim waits on the upload page beside an older version on the
// warehouse (as scripts/test-warehouse.sh lists it) and "Store Updated Claim" stores it.
TEST_F(ExchangeCommandsTest, UploadClaimsStoresTheDemonstrationClaim)
{
    {
        // The demonstration claim takes the first claim id: the fixture's claim gives way.
        Table claims(root, QStringLiteral("Claims.db"));
        claims.open();
        ASSERT_TRUE(claims.locate(QStringLiteral("ClaimId"), {1}));
        claims.deleteRecord();
    }
    MakeDemoClaimInDataRoot(root, kUser);
    start();
    orv::test::TestWarehouse warehouse;
    // The warehouse lists SAMPLE-0001 under server id 5001 with version 0, which places the local
    // claim among those with an older version on the server.
    orv::test::writeFile(warehouse.virtualFile(QStringLiteral("CLL"), QStringLiteral("claims.dat")),
                         ServerClaimRecordBytes({QStringLiteral("SAMPLE-0001"), 5001, 0}));
    const QString reply = QStringLiteral("OK LOGINPOPT %1~%2~127.0.0.1~%3~1~1~1~1~1~99999~1~0")
                              .arg(QLatin1String(orv::test::TestWarehouse::kFtpUser),
                                   QLatin1String(orv::test::TestWarehouse::kFtpPassword))
                              .arg(warehouse.ftpPort);
    // The same login reply is queued four times, so that the upload can log in again after the
    // first login without running out of answers.
    warehouse.setReplies({reply, reply, reply, reply});
    pointPreferencesAt(warehouse, QStringLiteral("demo"), QStringLiteral("DEMO"));
    RegisterWarehouseToolbox();
    QStringList olderBefore, olderAfter;
    auto claimsOf = [](QTreeWidget *tree) {
        QStringList names;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
                names << tree->topLevelItem(i)->text(0) + QLatin1Char('/') + tree->topLevelItem(i)->child(j)->text(0);
        return names;
    };
    scripts[QStringLiteral("Form_ZUK2")] = [&](QDialog &d) {
        auto &f = static_cast<TForm_ZUK2 &>(d);
        // Both waits are cut to 10 ms, so that the test does not sit through the toolbox's normal
        // pauses.
        f.RetryWaitMs = 10;
        f.BatchWaitMs = 10;
        showAndLogIn(f);
        f.pc1->setCurrentWidget(f.PUpload);
        olderBefore = claimsOf(f.tvOlderOnServer);
        // If the list is empty, the click is left out and the expectations below report it.
        // Without this check the test would crash on a missing item.
        if (f.tvOlderOnServer->topLevelItemCount() > 0 && f.tvOlderOnServer->topLevelItem(0)->childCount() > 0) {
            f.tvOlderOnServer->setCurrentItem(f.tvOlderOnServer->topLevelItem(0)->child(0));
            f.btnStoreUpdated->click();
        }
        olderAfter = claimsOf(f.tvOlderOnServer);
        f.pc1->setCurrentWidget(f.PClose);
    };
    rec->clear();
    fire("ORVANEWarehouseTools1");
    RegisterExchangeWindow(QStringLiteral("TForm_ZUK2"), {});
    const QString shown = rec->texts().join(QLatin1Char('|')) + QStringLiteral(" dialogs: ") + dialogsRun.join(QLatin1Char(','));
    EXPECT_EQ(olderBefore, QStringList{QStringLiteral("Sample Claims/SAMPLE-0001")}) << shown.toStdString();
    EXPECT_TRUE(olderAfter.isEmpty()) << shown.toStdString();
    const QStringList stored = QDir(warehouse.work(QStringLiteral("zkz_stored"))).entryList(QDir::Files);
    ASSERT_EQ(stored.size(), 1) << shown.toStdString();
    // The stored transfer file carries the claim's number and its server id.
    const QByteArray file = orv::test::readFile(QDir(warehouse.work(QStringLiteral("zkz_stored"))).filePath(stored.at(0)));
    // The file must be longer than 1124 bytes, so that the reads below lie inside it. Offsets
    // count from byte 8: the claim number is at 8 + 233 = 241 and the server id at 8 + 20 = 28, a
    // 32-bit number with its lowest byte first.
    ASSERT_GT(file.size(), 8 + 1116);
    EXPECT_EQ(file.mid(8 + 233, 11), QByteArray("SAMPLE-0001"));
    EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 8 + 20), 5001);
}

TEST_F(ExchangeCommandsTest, TheHiddenToolsEntryOpensThePriceDatabaseExport)
{
    start();
    auto *entry = form->findChild<QAction *>(QStringLiteral("ExportDBsforPDA1"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("Export DB's for PDA"));
    EXPECT_FALSE(entry->isVisible());
    RegisterHandheldScreens();
    QString opened;
    // While this object exists it runs the dialogs itself. It notes the title and returns Accepted
    // at once, so the export is opened but not carried out.
    const orv::controls::ScopedModalRunner runner([&](QDialog &dialog) {
        opened = dialog.windowTitle();
        return int(QDialog::Accepted);
    });
    rec->clear();
    fire("ExportDBsforPDA1");
    RegisterExchangeWindow(QStringLiteral("TForm_ExportToPDA"), {});
    EXPECT_EQ(opened, QStringLiteral("Export DB's to PDA DB format"));
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join(QLatin1Char('|')).toStdString();
}

} // namespace

TEST_F(ExchangeCommandsTest, TheMailCommandsOpenTheMailWindowsAndThePreferencesTheirEmailPage)
{
    start();
    RegisterMailWindows();
    QStringList opened;
    QWidget *emailPage = nullptr;
    orv::controls::ScopedModalRunner runner([&](QDialog &d) {
        opened << d.objectName() + QLatin1Char('|') + d.windowTitle();
        if (d.objectName() == QLatin1String("Form_MTEmailS")) {
            // The dialog is not shown here, so isVisible() would be false for any button.
            // isVisibleTo() asks whether the button would be seen if the dialog were.
            EXPECT_TRUE(static_cast<TForm_MTEmailS &>(d).BitBtn1->isVisibleTo(&d));
        }
        if (d.objectName() == QLatin1String("Form_MTPref")) {
            auto *list = d.findChild<QListWidget *>(QStringLiteral("CategoryList"));
            const QList<QListWidgetItem *> email = list->findItems(QStringLiteral("Email"), Qt::MatchExactly);
            if (!email.isEmpty())
                list->setCurrentItem(email.first());
            // Looked up after the category is selected, and left null if there is no such page.
            // After the dialog the pointer is compared with null and not used further, since the
            // page may be gone by then.
            emailPage = d.findChild<TForm_MTEmailS *>();
            if (emailPage)
                static_cast<TForm_MTEmailS *>(emailPage)->Edit_Server->setText(QStringLiteral("pop.example.com"));
            list->setCurrentRow(0); // leaving the page stores it
            return int(QDialog::Accepted);
        }
        // The composer asks before it closes an unsent message; here it is just left.
        return int(QDialog::Rejected);
    });
    rec->pushAnswer(orv::mrYes);
    fire("SendEmail1");
    fire("ReceiveEmail1");
    fire("SetupConnection");
    fire("Preferences1");
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Form_MTEmail|Email Composer"), QStringLiteral("Form_MTRead|Receive Email"),
                                   QStringLiteral("Form_MTEmailS|Email Setup"), QStringLiteral("Form_MTPref|Preferences")}))
        << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_NE(emailPage, nullptr);
    // The server name typed into the page has reached the user's preferences, although the runner
    // pressed no button: changing the category was enough to store it.
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("Server1"), QString()), QStringLiteral("pop.example.com"));
}
