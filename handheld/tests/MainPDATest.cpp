/*
 * Drives the handheld connection from the main window against a folder that plays the device. A
 * test sets up that folder, queues answers for the message boxes in the recorder rec, connects,
 * and then looks at the docked window CEIO, the recorded texts and the files on the device. Much
 * of the state under test is in the device's Control.ini: Locked and PageJumpID tell whether and
 * where a session is to be resumed, Updating marks an unfinished upgrade, and DBNamesID decides
 * whether the price-database list is sent. CEIO reads as null once its window is gone, so tests
 * that connect more than once end the earlier window first.
 */
#include "handheld/tests/HandheldConnectFixture.h"
#include "foundation/MessageRoutines.h"

#include "controls/DateText.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QHeaderView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

using namespace orv::handheldtest;

namespace {

using MainPDATest = HandheldConnectFixture;

const QString kNotConnected = QStringLiteral("PDA Device Not Connected.");

// Plain files only, sorted by name, without subfolders. A folder that does not exist gives an
// empty list, so callers see a wrong count rather than an error.
QStringList filesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

TEST_F(MainPDATest, ConnectingDisablesTheMainWindowControlsAndTheDisconnectBringsThemBack)
{
    prepareDevice();
    connectHandheld();
    ASSERT_TRUE(docked()) << joined().toStdString();
    EXPECT_EQ(page(), piCEInterface);
    EXPECT_EQ(status(), QStringLiteral("Ready"));
    // A connection with equal versions must ask and report nothing; the recorder would hold any
    // text that was shown.
    EXPECT_TRUE(rec->texts().isEmpty()) << joined().toStdString();
    for (const char *name : {"AddUser1", "SelectAllClaimsinDrawer1", "Claim1", "ConnectToPDA1"})
        EXPECT_FALSE(command(name)->isEnabled()) << name;
    // This command is the reverse of the others: hidden while disconnected, and on show but
    // disabled while connected.
    EXPECT_TRUE(command("EmptyPDATrash1")->isVisible());
    EXPECT_FALSE(command("EmptyPDATrash1")->isEnabled());
    EXPECT_FALSE(pager->isVisible());
    EXPECT_FALSE(claimGrid->multiSelect());
    for (QPushButton *b : {CEIO->btnTransferClaims, CEIO->btnBackupDatabase, CEIO->btnRestoreDatabase})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(CEIO->lblOSVersion->text(), QStringLiteral("Unknown"));
    // An equal price-database id sends no list.
    EXPECT_FALSE(QFileInfo::exists(deviceData() + QStringLiteral("CB_DBNames.dbf")));
    // A second "Connect to PDA..." while connected does nothing.
    TCEIO *window = CEIO;
    connectHandheld();
    // The same pointer means that the open window was kept and not replaced by a second one.
    EXPECT_EQ(CEIO.data(), window);

    CEIO->btnClose->click();
    flush();
    // Checked only after the flush, when the closed window must really be gone. The lines below
    // then expect the reverse of the state checked after connecting.
    EXPECT_EQ(CEIO.data(), nullptr);
    for (const char *name : {"AddUser1", "SelectAllClaimsinDrawer1", "Claim1", "ConnectToPDA1"})
        EXPECT_TRUE(command(name)->isEnabled()) << name;
    EXPECT_FALSE(command("EmptyPDATrash1")->isVisible());
    EXPECT_TRUE(pager->isVisible());
    EXPECT_TRUE(claimGrid->multiSelect());
    EXPECT_FALSE(dockSite->isVisible());
    // The transfer object belongs to one connection and must not outlive it, or the next
    // connection would start with an old one.
    EXPECT_EQ(MainPDAHook->Transfer, nullptr);
}

TEST_F(MainPDATest, WithoutADeviceFolderTheUserMayChooseOne)
{
    prepareDevice();
    // Empties the setting, so that connecting has to ask for a folder.
    orv::device::setWorkstationDeviceFolder(QString());
    rec->pushAnswer(orv::mrNo);
    connectHandheld();
    flush();
    EXPECT_EQ(CEIO.data(), nullptr);
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].startsWith(QStringLiteral("No handheld device folder is set for this workstation.")));
    // Saying No must leave the setting empty, so that the question comes again at the next
    // connection.
    EXPECT_TRUE(orv::device::workstationDeviceFolder().isEmpty());

    rec->clear();
    // The answers are queued in the order in which they are needed: Yes to the question, then the
    // folder for the file dialog.
    rec->pushAnswer(orv::mrYes);
    rec->pushFileName(device);
    connectHandheld();
    EXPECT_EQ(orv::device::workstationDeviceFolder(), device);
    ASSERT_TRUE(docked());
    EXPECT_EQ(page(), piCEInterface);
}

TEST_F(MainPDATest, MissingModelFilesStopBeforeTheDeviceIsTouched)
{
    for (const char *file : {"OrvaneCE.ini", "Control.ini"}) {
        SCOPED_TRACE(file);
        prepareDevice();
        const QString path = binaries() + QLatin1String(file);
        // The file is renamed rather than deleted, so that it can be put back unchanged at the end
        // of the round.
        QFile::rename(path, path + QStringLiteral(".away"));
        rec->clear();
        connectHandheld();
        flush();
        EXPECT_EQ(CEIO.data(), nullptr);
        // The whole list is compared, so a second message after the first would fail as well. The
        // path is shown with the separators of the platform.
        EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Was unable to locate the following file:\r\n") +
                                            QDir::toNativeSeparators(path) +
                                            QStringLiteral("\r\n\r\nPlease call Tech Support.")});
        // Without this the second round would still miss the first file and could report that one
        // instead of Control.ini.
        QFile::rename(path + QStringLiteral(".away"), path);
    }
}

TEST_F(MainPDATest, ADeviceThatDoesNotAnswerIsAskedForAgainUntilTheUserAborts)
{
    // This folder is set but does not exist, unlike the empty setting in the test above that makes
    // the program ask for a folder.
    orv::device::setWorkstationDeviceFolder(dir.file(QStringLiteral("absent")));
    rec->pushAnswer(orv::mrRetry);
    rec->pushAnswer(orv::mrRetry);
    rec->pushAnswer(orv::mrAbort);
    connectHandheld();
    flush();
    // Each Retry leads to one more attempt and one more message, so two retries and the abort give
    // three equal texts.
    EXPECT_EQ(rec->texts(), (QStringList{kNotConnected, kNotConnected, kNotConnected}));
    EXPECT_EQ(rec->shown()[0].buttons, orv::mbAbort | orv::mbRetry);
    EXPECT_EQ(CEIO.data(), nullptr);
}

TEST_F(MainPDATest, AnEmptyDeviceGetsTheHandheldProgramInstalled)
{
    // A declined installation copies nothing.
    rec->pushAnswer(orv::mrNo);
    connectHandheld();
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Would you like to Install the Orvane software on your handheld device?")))
        << joined().toStdString();
    // After a No the device must be untouched: not even the data folder may have been made.
    EXPECT_FALSE(QFileInfo::exists(deviceData()));
    EXPECT_EQ(status(), QStringLiteral("PDA Orvane Software not Installed"));
    // The window stays open after a declined installation. It is removed here, since connecting
    // again while it exists would do nothing.
    delete CEIO.data();
    flush();

    rec->clear();
    // No answer is queued this time, and the recorder lets the question pass as agreed, so the
    // installation runs.
    connectHandheld();
    EXPECT_TRUE(rec->texts().contains(
        QStringLiteral("Installation is Complete.\r\nYou may now begin using Orvane on your handheld device.")))
        << joined().toStdString();
    ASSERT_TRUE(docked());
    EXPECT_EQ(page(), piCEInterface);
    // The fifty files, the settings and the Start-menu shortcut.
    EXPECT_EQ(CEIO->FileTransferList->Count(), 50);
    QStringList data = filesOf(deviceData());
    // The 24 are the .dbf and .mdx files of the twelve user tables. Together with the 22 others
    // and the four program files checked next they make up the fifty in the list, so the last one,
    // the settings, comes on top of it.
    EXPECT_EQ(data.size(), 24 + 22 + 1) << data.join(QLatin1Char(' ')).toStdString();
    for (const char *file : {"c4dll.dll", "OrvaneCEUtils.dll", "Orvane.exe", "OrvaneCE.ini"})
        EXPECT_TRUE(QFileInfo::exists(deviceProgram() + QLatin1String(file))) << file;
    EXPECT_EQ(orv::IniFile(deviceProgram() + QStringLiteral("OrvaneCE.ini"))
                  .readString(QStringLiteral("OrvaneCE"), QStringLiteral("Version"), {}),
              QStringLiteral("1.03"));
    // The shortcut holds the path as the handheld sees it, starting at its own root, and not the
    // path of the folder on this machine.
    EXPECT_EQ(orv::test::readFile(device + QStringLiteral("/Windows/Start Menu/Orvane.lnk")),
              orv::device::shortcutText(QStringLiteral("\\Orvane\\Orvane.exe")));
    // Installed unlocked, no longer updating, with this desktop's price-database id.
    EXPECT_EQ(deviceControlInt("Locked"), 0);
    EXPECT_EQ(deviceControlInt("Updating"), 0);
    // With equal ids the next connection has no reason to send the price-database list again.
    EXPECT_EQ(deviceControlInt("DBNamesID"), desktopId());
    EXPECT_EQ(deviceControlInt("PageJumpID"), 0);
    // The user list and price lists built for the handheld.
    EXPECT_EQ(xbaseFields(deviceData() + QStringLiteral("CB_Control.dbf")), layoutFields(HandheldUserTable()));
    EXPECT_EQ(xbaseRecords(deviceData() + QStringLiteral("CB_DBNames.dbf")).size(), 2);

    // Reinstalling keeps the data folder and asks first.
    rec->clear();
    // The deleted table serves as a marker: it stays away after the No and comes back only when
    // the reinstallation really copies.
    QFile::remove(deviceData() + QStringLiteral("CB_Rooms.dbf"));
    rec->pushAnswer(orv::mrNo);
    CEIO->btnReinstallOrvaneOnPDA->click();
    EXPECT_FALSE(QFileInfo::exists(deviceData() + QStringLiteral("CB_Rooms.dbf")));
    // The second click has no queued answer and counts as agreed, so now the files are copied.
    CEIO->btnReinstallOrvaneOnPDA->click();
    EXPECT_TRUE(rec->texts().first().startsWith(QStringLiteral("All data on your PDA will be overwritten.")));
    EXPECT_TRUE(QFileInfo::exists(deviceData() + QStringLiteral("CB_Rooms.dbf")));
    ASSERT_TRUE(docked());
    EXPECT_EQ(page(), piCEInterface);
}

TEST_F(MainPDATest, AProgramWithoutItsDatabaseIsReported)
{
    prepareDevice({.tables = false});
    // The program stays on the device while its tables and settings are gone, which must be told
    // apart from a device with nothing on it.
    QFile::remove(deviceData() + QStringLiteral("Control.ini"));
    connectHandheld();
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Unable to locate the PDA database.\r\nSome files may be missing or corrupt.")});
    ASSERT_TRUE(docked());
    // The window stays docked on its first page after the message, so that a reinstallation can be
    // started from there.
    EXPECT_EQ(page(), piCEInterface);
}

TEST_F(MainPDATest, VersionsRefusedOrUpgraded)
{
    const QString desktopOld = QStringLiteral("The PDA install version on your machine is corrupt.\r\nPlease call Tech Support.");
    const QString upgrade = QStringLiteral("You need to upgrade the Orvane on your handheld device before continuing.\r\n"
                                           "Would you like to upgrade now?");
    const QString tail = QStringLiteral("\r\nYou need to upgrade Orvane For Adjusters to the latest version to transfer claims.");
    // The device fields not named in a case keep their defaults, so a case differs from a matching
    // device only in what it lists. Only the older program may stay docked, because it can be
    // upgraded; the other cases end the connection.
    struct Case {
        const char *name;
        DeviceState device;
        double desktopData;
        QString firstMessage;
        bool stillDocked;
    } cases[] = {
        {"desktop data version other than 1.03", {}, 1.02, desktopOld, false},
        {"newer handheld program", {.software = 1.04}, 1.03, QStringLiteral("The Version on your PDA is not supported.") + tail, false},
        {"data newer than program", {.software = 1.02, .data = 1.03}, 1.03,
         QStringLiteral("The Data Version on your PDA is not supported.") + tail, false},
        {"older program", {.software = 1.02, .data = 1.02}, 1.03, upgrade, true},
        {"newer system data", {.systemData = 2}, 1.03, QStringLiteral("The System Data on your PDA is not supported.") + tail, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prepareDevice(c.device);
        // Written in every round, so that the 1.02 of the first case does not carry over into the
        // next ones.
        orv::IniFile(binaries() + QStringLiteral("Control.ini"))
            .writeString(QStringLiteral("SystemInfo"), QStringLiteral("Version"), ShortestRealText(c.desktopData));
        rec->clear();
        // Meant for the upgrade question. The refusals need no choice, so the answer matters only
        // in the case of the older program.
        rec->pushAnswer(orv::mrNo);
        connectHandheld();
        flush();
        ASSERT_FALSE(rec->texts().isEmpty());
        EXPECT_EQ(rec->texts().first(), c.firstMessage);
        EXPECT_EQ(bool(CEIO), c.stillDocked);
        // Only the declined upgrade leaves a window, and it must go before the next case can
        // connect.
        if (CEIO)
            delete CEIO.data();
        flush();
    }
    // Puts the model file back to the version that the other tests expect.
    orv::IniFile(binaries() + QStringLiteral("Control.ini"))
        .writeString(QStringLiteral("SystemInfo"), QStringLiteral("Version"), QStringLiteral("1.03"));
}

TEST_F(MainPDATest, UpgradesSendTheProgramFilesTheVersionNeeds)
{
    // The files sent depend on the program version. 1.00 needs the utility library, the program
    // and its settings, 1.02 needs only the last two, and 1.03 with data of 1.02 needs no program
    // file at all, only the upgrade of the data.
    struct Case {
        double software, data;
        QStringList programFiles;
        bool force;
    } cases[] = {
        {1.00, 1.00, {QStringLiteral("OrvaneCEUtils.dll"), QStringLiteral("Orvane.exe"), QStringLiteral("OrvaneCE.ini")}, true},
        {1.02, 1.02, {QStringLiteral("Orvane.exe"), QStringLiteral("OrvaneCE.ini")}, true},
        {1.03, 1.02, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.software);
        // The device starts empty in each round; otherwise a force.txt or a program file from the
        // round before would satisfy the checks.
        QDir(device).removeRecursively();
        prepareDevice({.software = c.software, .data = c.data});
        rec->clear();
        connectHandheld();
        ASSERT_TRUE(docked()) << joined().toStdString();
        EXPECT_EQ(page(), piCEInterface);
        // Collected in list order, so the comparison covers the order of sending as well as the
        // choice of files.
        QStringList queued;
        for (int i = 0; i < CEIO->FileTransferList->Count(); ++i)
            queued << CEIO->FileTransferList->Item(i)->Data()->FileName;
        EXPECT_EQ(queued, c.programFiles);
        // The marker file is expected in all three cases, even where the list of program files is
        // empty.
        EXPECT_EQ(QFileInfo::exists(deviceProgram() + QStringLiteral("force.txt")), c.force);
        EXPECT_EQ(deviceControl().readString(QStringLiteral("SystemInfo"), QStringLiteral("Version"), {}), QStringLiteral("1.03"));
        // Both flags must be back at 0. An Updating left at 1 would be taken for an interrupted
        // upgrade at the next connection.
        EXPECT_EQ(deviceControlInt("Updating"), 0);
        EXPECT_EQ(deviceControlInt("Locked"), 0);
        delete CEIO.data();
        flush();
    }

    // Data of major version 0 can only be reinstalled.
    QDir(device).removeRecursively();
    prepareDevice({.data = 0.9});
    rec->clear();
    connectHandheld();
    // Only the last text is compared, since other messages may come before it.
    EXPECT_EQ(rec->texts().last(), QStringLiteral("You must Reinstall the Orvane software on your handheld device."));
}

TEST_F(MainPDATest, OlderSystemDataIsReplacedWithTheDesktopsPriceTables)
{
    // Only the system data is behind, at 0.5 against the desktop's 1, so the program version gives
    // no cause for an upgrade here.
    prepareDevice({.systemData = 0.5});
    connectHandheld();
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Upgrade is Complete."))) << joined().toStdString();
    ASSERT_TRUE(docked()) << joined().toStdString();
    for (const char *file : {"CB_Cat.dbf", "CB_Reps.mdx", "CB_GMTs.dbf", "CB_Control.dbf", "CB_UOM.dbf"})
        EXPECT_TRUE(QFileInfo::exists(deviceData() + QLatin1String(file))) << file;
    const orv::IniFile control = deviceControl();
    EXPECT_EQ(control.readString(QStringLiteral("SystemInfo"), QStringLiteral("SystemDataVersion"), {}), QStringLiteral("1"));
    EXPECT_EQ(deviceControlInt("Updating"), 0);
    // The defaults are settings, not tables, so they have to be written into the device's
    // Control.ini besides the copying of the files. Key 3 is not among those asked for.
    for (const char *key : {"0", "1", "2", "4", "5", "6"})
        EXPECT_TRUE(control.valueExists(QStringLiteral("GMT Defaults"), QLatin1String(key))) << key;
}

TEST_F(MainPDATest, TheUpdatingFlagOfAnInterruptedUpgradeIsReset)
{
    // Stands for an upgrade that broke off before it could clear its flag. The user is told, the
    // flag is cleared and the connection goes on as usual.
    prepareDevice({.updating = 1});
    connectHandheld();
    ASSERT_FALSE(rec->texts().isEmpty());
    EXPECT_TRUE(rec->texts().first().startsWith(QStringLiteral("The handheld device appears to have been Upgrading on last hookup.")));
    EXPECT_EQ(deviceControlInt("Updating"), 0);
    EXPECT_EQ(deviceControlInt("Locked"), 0);
    EXPECT_EQ(page(), piCEInterface);
}

TEST_F(MainPDATest, ThePriceDatabaseListIsSentOnlyWhenTheIdsDiffer)
{
    prepareDevice({.dbNamesId = 12345});
    connectHandheld();
    ASSERT_TRUE(docked());
    EXPECT_EQ(deviceControlInt("DBNamesID"), desktopId());
    // Guards the test itself: if the desktop's id happened to be 12345, no list would be due and
    // the checks below would say nothing.
    EXPECT_NE(desktopId(), 12345);
    EXPECT_GT(desktopId(), 0);
    const QJsonArray names = xbaseRecords(deviceData() + QStringLiteral("CB_DBNames.dbf"));
    EXPECT_EQ(names.size(), 2);
    // The index must arrive along with the table, not just the .dbf.
    EXPECT_FALSE(xbaseTagOrder(deviceData() + QStringLiteral("CB_DBNames.mdx")).empty());
}

TEST_F(MainPDATest, ALockOfTheClaimPageResumesThatPageAndTheDisconnectAsksAboutIt)
{
    // Page 3 is the claim page, so this is the state left by a session that ended in the middle of
    // a claim transfer.
    prepareDevice({.locked = 1, .page = 3});
    const QString work = HandheldWorkFolder();
    QDir().mkpath(work);
    // The tables are put into the local work folder, not on the device, because a resumed session
    // goes on with the local copies.
    ASSERT_TRUE(WriteHandheldTable(work, ClaimsTable(), {claimRow(4, -300, QStringLiteral("Ames")), claimRow(9, -600, QStringLiteral("Bell"))}, {}));
    for (const HandheldTableLayout *layout : HandheldTables()) {
        // The claims table already has its two rows; writing it again here would empty it. The
        // other tables only need to exist.
        if (layout != &ClaimsTable()) {
            ASSERT_TRUE(WriteHandheldTable(work, *layout, {}, {}));
        }
    }
    connectHandheld();
    ASSERT_TRUE(docked()) << joined().toStdString();
    EXPECT_EQ(page(), piClaimManagement);
    // The highest claim id found in the table, here 9 out of 4 and 9, which shows that the local
    // rows were really read.
    EXPECT_EQ(MainPDAHook->LastIDs.Claim, 9);
    // One row of the two, because the grid shows the claims of one drawer and the rows lie in
    // different ones.
    EXPECT_EQ(CEIO->xqryCBClaims->recordCount(), 1);

    // Declining the unlock leaves the lock and its page on the device.
    rec->clear();
    rec->pushAnswer(orv::mrNo);
    CEIO->UndockFromMainForm();
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("PDA Database is still locked.\r\nUnlocking PDA database could cause "
                                                       "loss of PDA Claim Updates.\r\nWould you like to Unlock the database?")});
    // Lock and page must both survive the No, since the next connection needs the two together to
    // resume the claim page.
    EXPECT_EQ(deviceControlInt("Locked"), 1);
    EXPECT_EQ(deviceControlInt("PageJumpID"), 3);
    flush();

    // The other question for a lock of another page; Yes unlocks.
    writeDeviceControl({.locked = 1, .page = 1});
    connectHandheld();
    EXPECT_EQ(page(), piCEInterface);
    rec->clear();
    CEIO->UndockFromMainForm();
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("PDA Database is still locked.\r\nWould you like to Unlock the database?")});
    EXPECT_EQ(deviceControlInt("Locked"), 0);
    EXPECT_EQ(deviceControlInt("PageJumpID"), 0);
}

TEST_F(MainPDATest, ACancelledConnectionDoesNotSilenceTheNextOne)
{
    prepareDevice();
    connectHandheld();
    CEIO->btnLoadingCancel->click();
    flush();
    // The flag is kept in MainPDAHook and so outlives the window. The next connection has to clear
    // it, or it would count as cancelled from the start.
    EXPECT_TRUE(MainPDAHook->ConnectCancelled);
    EXPECT_EQ(CEIO.data(), nullptr);
    connectHandheld();
    EXPECT_FALSE(MainPDAHook->ConnectCancelled);
    ASSERT_TRUE(docked());
}

TEST_F(MainPDATest, ABackupTakesTheTwelveUserTablesIntoAStampedFolder)
{
    prepareDevice();
    connectHandheld();
    ASSERT_TRUE(docked());
    // The times before and after the click enclose the moment at which the backup takes its stamp.
    const auto before = QDateTime::currentDateTime();
    CEIO->btnBackupDatabase->click();
    const auto after = QDateTime::currentDateTime();
    const QStringList backups = QDir(MainPDAHook->UserBackupFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(backups.size(), 1);
    // The folder name is the DOS date and time written as a decimal number.
    const QDateTime stamp = DosDateTimeToDateTime(backups[0].toUInt());
    EXPECT_GE(stamp.secsTo(after), 0);
    // DOS times count in steps of two seconds, so the stamp may lie a little before the click: a
    // backup made at 10:20:31 is stamped 10:20:30.
    EXPECT_LE(stamp.secsTo(before), 2);
    const QString folder = MainPDAHook->UserBackupFolder() + backups[0] + QLatin1Char('/');
    // Twelve tables with two files each make 24, and Control.ini is the 25th. It does not go
    // through the transfer list, which therefore counts 24 below.
    EXPECT_EQ(filesOf(folder).size(), 25) << filesOf(folder).mid(18).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(orv::IniFile(folder + QStringLiteral("Control.ini")).readString(QStringLiteral("SystemInfo"), QStringLiteral("Version"), {}),
              QStringLiteral("1.03"));
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts()[0].startsWith(QStringLiteral("Completed PDA Database backup \"")));
    EXPECT_EQ(page(), piCEInterface);
    EXPECT_EQ(deviceControlInt("Locked"), 0);
    EXPECT_EQ(CEIO->FileTransferList->Count(), 24);
    EXPECT_EQ(CEIO->FileTransferList->Item(0)->Data()->FileName, QStringLiteral("CB_Claims.dbf"));
    EXPECT_EQ(CEIO->FileTransferList->Item(23)->Data()->FileName, QStringLiteral("CB_OpenNames.mdx"));
}

TEST_F(MainPDATest, TheCopyStatusCountsTheFilesOfTheList)
{
    prepareDevice();
    connectHandheld();
    ASSERT_TRUE(docked());
    QStringList seen;
    // Empties the list left by the connection, so that the total in the status text is that of the
    // 24 files added here.
    CEIO->FileTransferList->Clear();
    for (const QString &t : HandheldUserTableNames())
        for (const char *ext : {".dbf", ".mdx"})
            CEIO->FileTransferList->AddFile(QStringLiteral("\\Orvane\\Data\\"), HandheldWorkFolder(), 1, t + QLatin1String(ext));
    // Each entry's status is set before its copy; the copy's own texts do not touch it.
    MainPDAHook->Transfer->OnProgress = [&](int) {
        // The panel shows other texts as well, so only those that begin like the counter are
        // collected.
        if (CEIO->pnlFileTransferStatus->text().startsWith(QStringLiteral("Coping")))
            seen << CEIO->pnlFileTransferStatus->text();
    };
    CEIO->ShowPage(piFileTransfer);
    ASSERT_TRUE(CEIO->FileTransferList->Execute());
    // Progress can be reported several times for one file. Dropping the repeats keeps the first of
    // each text and the order, so the result can be compared with 1 to 24 directly.
    seen.removeDuplicates();
    QStringList expected;
    for (int i = 1; i <= 24; ++i)
        expected << QStringLiteral("Coping %1 of 24 files").arg(i);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(status(), QStringLiteral("Ready"));
    EXPECT_FALSE(CEIO->pbFileTransfer->isEnabled());
    EXPECT_EQ(deviceControlInt("Locked"), 0);
}

TEST_F(MainPDATest, TheBackupListLeavesOutStrayFoldersAndRestoreChecksTheVersion)
{
    prepareDevice();
    connectHandheld();
    ASSERT_TRUE(docked());
    // With no backup there is nothing to choose from, so a message takes the place of the
    // selection page.
    CEIO->btnRestoreDatabase->click();
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("There are no backups to restore from.")});

    const QString user = MainPDAHook->UserBackupFolder();
    // The seconds are even on purpose: a DOS stamp cannot hold odd ones, and the text expected
    // below would not match.
    const QDateTime moment(QDate(2026, 3, 4), QTime(10, 20, 30));
    const QString good = user + QString::number(DosDateTime(moment)) + QLatin1Char('/');
    QDir().mkpath(good);
    for (const QString &t : HandheldUserTableNames())
        for (const char *ext : {".dbf", ".mdx"})
            QFile::copy(root + QStringLiteral("/PDA/EmptyUser/") + t + QLatin1String(ext), good + t + QLatin1String(ext));
    // This name is not a number and so no stamp; the folder must not show up in the list.
    QDir().mkpath(user + QStringLiteral("notes"));
    // This folder is empty but has a valid stamp, and it is listed all the same, which gives two
    // entries. Its time is midnight, so its text shows the date alone.
    const QString old = user + QString::number(DosDateTime(QDateTime(QDate(2025, 1, 2), QTime(0, 0)))) + QLatin1Char('/');
    QDir().mkpath(old);

    rec->clear();
    CEIO->btnRestoreDatabase->click();
    EXPECT_TRUE(rec->texts().isEmpty()) << joined().toStdString();
    EXPECT_EQ(page(), piMaintainDatabase);
    ASSERT_EQ(CEIO->lbMaintainDatabase->count(), 2);
    // In the order of the folder names: the older first.
    EXPECT_EQ(CEIO->lbMaintainDatabase->item(0)->text(), orv::controls::DateToText(QDate(2025, 1, 2)));
    EXPECT_EQ(CEIO->lbMaintainDatabase->item(1)->text(), HandheldDateTimeText(moment));
    EXPECT_TRUE(CEIO->btnMaintainDatabaseRestore->isEnabled());

    struct Case {
        const char *version;
        QString message;
    } cases[] = {
        {"0.9", QStringLiteral("This backup version is not supported and can not be Restored.")},
        {"2.0", QStringLiteral("This backup version is not supported.\r\nYou need to upgrade Orvane For Adjusters to the "
                               "latest version to Restore from this backup.")},
    };
    for (const Case &c : cases) {
        // The version is judged by the Control.ini inside the backup, so changing that one file is
        // enough to make the backup too old or too new.
        orv::IniFile(good + QStringLiteral("Control.ini"))
            .writeString(QStringLiteral("SystemInfo"), QStringLiteral("Version"), QLatin1String(c.version));
        rec->clear();
        // Row 1 is the backup with the files; row 0 is the empty older one.
        CEIO->lbMaintainDatabase->setCurrentRow(1);
        CEIO->btnMaintainDatabaseRestore->click();
        EXPECT_EQ(rec->texts(), QStringList{c.message}) << c.version;
    }

    orv::IniFile(good + QStringLiteral("Control.ini")).writeString(QStringLiteral("SystemInfo"), QStringLiteral("Version"), QStringLiteral("1.03"));
    // Two markers for the restore: CB_Rooms is a user table and must come back, while CB_Control
    // is the user list and must stay away.
    QFile::remove(deviceData() + QStringLiteral("CB_Rooms.dbf"));
    QFile::remove(deviceData() + QStringLiteral("CB_Control.dbf"));
    rec->clear();
    rec->pushAnswer(orv::mrNo);
    CEIO->lbMaintainDatabase->setCurrentRow(1);
    CEIO->btnMaintainDatabaseRestore->click();
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Overwriting database from backup.\r\nContinue with Restore?")});
    EXPECT_FALSE(QFileInfo::exists(deviceData() + QStringLiteral("CB_Rooms.dbf")));
    rec->clear();
    // Read before the click, because a finished restore leaves this page and its list.
    const QString restoredFrom = CEIO->lbMaintainDatabase->currentItem()->text();
    CEIO->btnMaintainDatabaseRestore->click();
    EXPECT_TRUE(QFileInfo::exists(deviceData() + QStringLiteral("CB_Rooms.dbf")));
    // A finished restore says so, in the status bar rather than in a box.
    EXPECT_EQ(LastStatusNotice(), QStringLiteral("PDA User Databases restored from the backup of ") + restoredFrom);
    // Only the user tables: no user list, no settings.
    EXPECT_FALSE(QFileInfo::exists(deviceData() + QStringLiteral("CB_Control.dbf")));
    EXPECT_EQ(page(), piCEInterface);
    EXPECT_EQ(deviceControlInt("Locked"), 0);

    // Opens the selection page once more and leaves it by the close button, which must lead back
    // to the first page without restoring anything.
    CEIO->btnRestoreDatabase->click();
    CEIO->btnMaintainDatabaseClose->click();
    EXPECT_EQ(page(), piCEInterface);
    EXPECT_EQ(status(), QStringLiteral("Ready"));
}

TEST_F(MainPDATest, ABackupWhoseFilesCannotBeMovedIsNotLeftHalfMade)
{
    prepareDevice();
    connectHandheld();
    ASSERT_TRUE(docked());
    // Every stamp of the next few seconds already holds a folder in the way of one file.
    const QString user = MainPDAHook->UserBackupFolder();
    // The backup picks its own stamp at the click, so the test blocks a span from 2 seconds back
    // to 29 ahead. Going back covers a stamp rounded down to an even second. A folder named like
    // the table file keeps that file from being moved there.
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = -2; s < 30; ++s)
        QDir().mkpath(user + QString::number(DosDateTime(now.addSecs(s))) + QStringLiteral("/CB_Areas.dbf"));
    CEIO->btnBackupDatabase->click();
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_EQ(rec->texts()[0], QStringLiteral("Could not move \"CB_Areas.dbf\" into the backup folder.\r\nThe backup was not made."));
    // Only the blocking folder may be left. A table moved before the failure must be gone again,
    // or the folder would pass for a complete backup in the restore list.
    for (const QString &f : QDir(user).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_EQ(QDir(user + f).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("CB_Areas.dbf")});
    // The failure must release the device too, or the next connection would meet a lock that
    // nobody holds.
    EXPECT_EQ(deviceControlInt("Locked"), 0);
}

TEST_F(MainPDATest, DateTimeStampsReadBack)
{
    // 58 is an even number of seconds and survives the two-second steps; 59 would come back as 58.
    const QDateTime moment(QDate(2026, 12, 18), QTime(9, 31, 58));
    EXPECT_EQ(DosDateTimeToDateTime(DosDateTime(moment)), moment);
    // Zero has month 0 and day 0, which is no date, so the result must be invalid rather than some
    // early day.
    EXPECT_FALSE(DosDateTimeToDateTime(0).isValid());
    EXPECT_EQ(HandheldDateTimeText(QDateTime(QDate(2026, 1, 2), QTime(0, 0))), orv::controls::DateToText(QDate(2026, 1, 2)));
}

TEST_F(MainPDATest, TransferClaimsFetchesTheTablesAndDoneSendsBackTheChangedOnes)
{
    prepareDevice();
    // Written straight to the device before connecting, so the claims can reach the grid only by
    // being fetched.
    ASSERT_TRUE(WriteHandheldTable(deviceData(), ClaimsTable(),
                                   {claimRow(5, -300, QStringLiteral("Ames")), claimRow(6, -600, QStringLiteral("Bell"))}, {}));
    connectHandheld();
    ASSERT_TRUE(docked()) << joined().toStdString();
    CEIO->btnTransferClaims->click();
    EXPECT_TRUE(rec->texts().isEmpty()) << joined().toStdString();
    ASSERT_EQ(page(), piClaimManagement);
    EXPECT_EQ(MainPDAHook->LastIDs.Claim, 6);
    const QString work = HandheldWorkFolder();
    for (const HandheldTableLayout *layout : HandheldTables()) {
        EXPECT_TRUE(QFileInfo::exists(layout->tablePath(work))) << layout->name.toStdString();
        // Only the .dbf files are fetched. The indexes are built locally when the transfer is
        // finished, as the last check of this test shows.
        EXPECT_FALSE(QFileInfo::exists(layout->indexPath(work))) << layout->name.toStdString();
    }
    // The device stays locked while the tables are being edited, and page 3 is noted, so that a
    // broken session can be taken up again.
    EXPECT_EQ(deviceControlInt("Locked"), 1);
    EXPECT_EQ(deviceControlInt("PageJumpID"), 3);
    EXPECT_EQ(CEIO->pnlClaimManagementStatus->text(), QStringLiteral("1 File in Drawer"));

    // Only CB_Estimates changes.
    orv::dbase::DbfDataSet *estimates = CEIO->tblCBEstimates;
    estimates->append();
    estimates->fieldByName(QStringLiteral("ID"))->setAsInteger(1);
    estimates->fieldByName(QStringLiteral("CLAIMID"))->setAsInteger(5);
    estimates->post();
    // One bit per table: the post has set the bit of CB_Estimates and left that of CB_Claims
    // clear.
    EXPECT_EQ(CEIO->ModifiedTables, 0b10);
    // Removing these files shows what is sent. CB_Claims.mdx must stay missing because its table
    // did not change, the CB_Estimates index must return, and both CB_GMTs files must return
    // without any edit.
    for (const char *file : {"CB_Claims.mdx", "CB_Estimates.mdx", "CB_GMTs.dbf", "CB_GMTs.mdx"})
        QFile::remove(deviceData() + QLatin1String(file));
    CEIO->btnTransferDone->click();
    EXPECT_TRUE(rec->texts().isEmpty()) << joined().toStdString();
    EXPECT_EQ(page(), piCEInterface);
    EXPECT_EQ(status(), QStringLiteral("Ready"));
    EXPECT_EQ(CEIO->ModifiedTables, 0);
    EXPECT_EQ(deviceControlInt("Locked"), 0);
    EXPECT_EQ(deviceControlInt("PageJumpID"), 0);
    EXPECT_FALSE(QFileInfo::exists(deviceData() + QStringLiteral("CB_Claims.mdx")));
    EXPECT_EQ(xbaseRecords(deviceData() + QStringLiteral("CB_Estimates.dbf")).size(), 1);
    const auto tags = xbaseTagOrder(deviceData() + QStringLiteral("CB_Estimates.mdx"));
    ASSERT_EQ(tags.size(), 2u);
    // The single new row is record 1, so the index that was sent belongs to the table after the
    // edit.
    EXPECT_EQ(tags.at(QStringLiteral("TAG_ID")), std::vector<int>{1});
    EXPECT_EQ(xbaseRecords(deviceData() + QStringLiteral("CB_GMTs.dbf")).size(), 2);
    EXPECT_FALSE(xbaseTagOrder(deviceData() + QStringLiteral("CB_GMTs.mdx")).empty());
    // Every local table was packed and indexed anew.
    for (const HandheldTableLayout *layout : HandheldTables())
        EXPECT_EQ(xbaseTagOrder(layout->indexPath(work)).size(), size_t(layout->tags.size())) << layout->name.toStdString();
}

TEST_F(MainPDATest, AHandheldJustInstalledShowsItsClaimsInColumnsWideEnoughForTitlesAndValues)
{
    // As a new user meets it: an empty device folder gets the program, then its claims show.
    connectHandheld();
    ASSERT_TRUE(docked()) << joined().toStdString();
    ASSERT_EQ(page(), piCEInterface) << joined().toStdString();
    // Comes after the installation, which has put its own claims table on the device; written
    // earlier, this row would not fit the empty device the test starts from.
    ASSERT_TRUE(WriteHandheldTable(deviceData(), ClaimsTable(), {claimRow(5, -300, QStringLiteral("Ames"))}, {}));
    rec->clear();
    CEIO->btnTransferClaims->click();
    ASSERT_EQ(page(), piClaimManagement) << joined().toStdString();

    const TClaimGridValues defaults = DefaultClaimGrid();
    for (int i = 0; i < kPDAGridFields; ++i) {
        const QString key = QStringLiteral("Claim Grid Width %1").arg(i);
        // The fallback of -1 lets a width that was never written show up as a wrong value.
        EXPECT_EQ(deviceControl().readInteger(QStringLiteral("Claims Grid"), key, -1), defaults.Fields[size_t(i)].Width) << key.toStdString();
    }
    orv::dataui::DataGrid *grid = CEIO->dbgPDAClaimGrid;
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const QHeaderView *header = grid->horizontalHeader();
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
        titles << title;
        const QString value = grid->model()->index(0, c).data().toString();
        // Title and value are measured in the fonts they are drawn with, and the wider one sets
        // the least width of the column.
        const int needed = std::max(header->fontMetrics().horizontalAdvance(title), grid->fontMetrics().horizontalAdvance(value));
        EXPECT_GE(grid->columnWidth(c), needed) << title.toStdString() << " / " << value.toStdString();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Insured Name"), QStringLiteral("Policy #"), QStringLiteral("Claim #"),
                                   QStringLiteral("Our File #"), QStringLiteral("Loss Address"), QStringLiteral("Date of Loss")}));
}

TEST_F(MainPDATest, DoneAfterTheLockWasTakenOverCopiesNothing)
{
    prepareDevice();
    connectHandheld();
    ASSERT_TRUE(docked());
    CEIO->btnTransferClaims->click();
    ASSERT_EQ(page(), piClaimManagement);
    // Leaves an unsent change in the local table, which would reach the device if Done went on in
    // spite of the lost lock.
    CEIO->tblCBClaims->append();
    CEIO->tblCBClaims->fieldByName(QStringLiteral("CLAIMID"))->setAsInteger(1);
    CEIO->tblCBClaims->fieldByName(QStringLiteral("BOXID"))->setAsInteger(-300);
    CEIO->tblCBClaims->post();
    QFile::remove(deviceData() + QStringLiteral("CB_GMTs.dbf"));
    // Puts another application id beside the lock, as if a different program had taken the device
    // over in the meantime.
    writeDeviceControl({.locked = 1, .appId = 5, .page = 1});
    CEIO->btnTransferDone->click();
    // value(0) gives an empty text when nothing was shown, so the check fails without reading past
    // the end of the list.
    EXPECT_EQ(rec->texts().value(0), QStringLiteral("You no longer have a lock on the Handheld device.\r\n"
                                                    "All changes made to your Handheld device will be canceled."));
    flush();
    EXPECT_EQ(CEIO.data(), nullptr);
    // The price list normally goes out with Done even without changes, so its absence shows that
    // the copying never began.
    EXPECT_FALSE(QFileInfo::exists(deviceData() + QStringLiteral("CB_GMTs.dbf")));
    EXPECT_TRUE(xbaseRecords(deviceData() + QStringLiteral("CB_Claims.dbf")).isEmpty());
    // The lock now belongs to the other application, so closing must leave its id in place.
    EXPECT_EQ(deviceControlInt("AppID"), 5);
}

TEST_F(MainPDATest, DoneWithoutChangesStillSendsThePriceListsAndUnlocks)
{
    prepareDevice();
    connectHandheld();
    CEIO->btnTransferClaims->click();
    ASSERT_EQ(page(), piClaimManagement);
    CEIO->btnTransferDone->click();
    // No table was changed, so the list must hold the two price-list files and nothing else; the
    // device still has to be unlocked and the first page shown.
    QStringList sent;
    for (int i = 0; i < CEIO->FileTransferList->Count(); ++i)
        sent << CEIO->FileTransferList->Item(i)->Data()->FileName;
    EXPECT_EQ(sent, (QStringList{QStringLiteral("CB_GMTs.dbf"), QStringLiteral("CB_GMTs.mdx")}));
    EXPECT_EQ(deviceControlInt("Locked"), 0);
    EXPECT_EQ(page(), piCEInterface);
}

