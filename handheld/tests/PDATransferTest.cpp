/*
 * Runs the handheld transfer against an ordinary folder that plays the PDA, so that what arrives
 * on the device can be checked as plain files. A TPDATransfer wraps that folder; its control
 * object loads the device's two settings files, changes fields and sends Control.ini back, while a
 * status callback records the steps for comparison in order. Further tests cover file copies with
 * progress and cancelling, device information, shortcuts, the local work folder and the user table
 * built from a data root. The workstation device file and the data root are set through free
 * functions and outlive any one object, so the tests that set them also reset them.
 */
#include "handheld/tests/HandheldTestSupport.h"

#include "foundation/DataRoot.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"

#include <QFile>
#include <QFileInfo>

using namespace orv::handheldtest;
using orv::device::FolderDevice;
using orv::test::readFile;
using orv::test::TempDir;
using orv::test::writeFile;

namespace {

// The Data entry is the path under which Control.ini is then looked for. This Version ends up in
// SoftwareVersion (1.03), separate from the Version in Control.ini (1.5).
const QByteArray kDeviceSettings = "[OrvaneCE]\r\nData=\\Orvane\\Data\\\r\nVersion=1.03\r\n";

// The parameters run locked, appId, page, but the first placeholder is AppID, so the arg calls
// start with appId. controlIni(1, 5, 4) gives AppID=5, Locked=1 and PageJumpID=4. No [Claims Grid]
// section is included, so a test that finds one knows it was added.
QByteArray controlIni(int locked, int appId, int page)
{
    return QStringLiteral("[SystemInfo]\r\nVersion=1.5\r\nAppID=%1\r\nDBNamesID=7\r\nUpdating=0\r\nLocked=%2\r\n"
                          "SystemDataVersion=2\r\n[KVAInfo]\r\nPageJumpID=%3\r\n[GMT Defaults]\r\n0=Some GMT\r\n")
        .arg(appId)
        .arg(locked)
        .arg(page)
        .toLatin1();
}

// The members are public because the case tables hold lambdas that reach them through a
// PDATransferTest reference. Protected members could not be used that way from a test body, which
// belongs to a derived class.
class PDATransferTest : public ::testing::Test {
public:
    OwnTempFolder temp;
    TempDir dir;
    QString device;
    std::unique_ptr<TPDATransfer> transfer;
    QStringList statuses;

    // Also called by hand at the start of each round in the table-driven tests. It writes both
    // settings files afresh and replaces the transfer, which drops any open connection and loaded
    // fields. It does not empty statuses, so those loops clear the list themselves.
    void SetUp() override
    {
        device = dir.file(QStringLiteral("device"));
        writeFile(device + QStringLiteral("/Orvane/OrvaneCE.ini"), kDeviceSettings);
        writeFile(deviceControl(), controlIni(0, 2, 0));
        transfer = std::make_unique<TPDATransfer>(std::make_unique<FolderDevice>(device));
        transfer->OnStatus = [this](const QString &text) { statuses << text; };
    }

    QString deviceControl() const { return device + QStringLiteral("/Orvane/Data/Control.ini"); }
    TControlFileObj &control() { return *transfer->ControlFile(); }
};

// A successful load reports three pairs: connect, path, info. The failure cases cut this list at
// the step that breaks and append its failure text: mid(0, 3) ends with "Retrieving PDA Path",
// mid(0, 5) with "Retrieving PDA Info".
const QStringList kLoaded = {QStringLiteral("Connecting To PDA Device"), QStringLiteral("PDA Device Connected"),
                             QStringLiteral("Retrieving PDA Path"),      QStringLiteral("PDA Path Received"),
                             QStringLiteral("Retrieving PDA Info"),      QStringLiteral("PDA Info Received")};

} // namespace

TEST_F(PDATransferTest, LoadingTheSettingsReportsEachStepAndStopsAtTheFirstFailure)
{
    struct Case {
        const char *what;
        // Damages the freshly prepared device before the load; the first case leaves it alone.
        std::function<void(PDATransferTest &)> arrange;
        bool result;
        QStringList statuses;
    };
    const Case cases[] = {
        {"everything there", [](PDATransferTest &) {}, true, kLoaded},
        {"no device", [](PDATransferTest &t) { QDir(t.device).removeRecursively(); }, false,
         {QStringLiteral("Connecting To PDA Device"), QStringLiteral("PDA Device Not Connected")}},
        {"no OrvaneCE.ini", [](PDATransferTest &t) { QFile::remove(t.device + QStringLiteral("/Orvane/OrvaneCE.ini")); },
         false, kLoaded.mid(0, 3) + QStringList{QStringLiteral("PDA Path Not Received")}},
        {"no Control.ini", [](PDATransferTest &t) { QFile::remove(t.deviceControl()); }, false,
         kLoaded.mid(0, 5) + QStringList{QStringLiteral("PDA Info Not Received")}},
        {"an empty Control.ini", [](PDATransferTest &t) { writeFile(t.deviceControl(), QByteArray()); }, false,
         kLoaded.mid(0, 5) + QStringList{QStringLiteral("PDA Info Not Received")}},
    };
    for (const Case &c : cases) {
        // An earlier case may have deleted files or the whole device folder, so every round
        // rebuilds them before its own change.
        SetUp();
        statuses.clear();
        c.arrange(*this);
        EXPECT_EQ(control().LoadPDAInfo(), c.result) << c.what;
        EXPECT_EQ(statuses, c.statuses) << c.what;
    }
}

TEST_F(PDATransferTest, ReadsBothSettingsFilesAndWritesControlIniBackKeepingItsOtherSections)
{
    ASSERT_TRUE(control().LoadPDAInfo());
    EXPECT_EQ(control().DataPath, QStringLiteral("\\Orvane\\Data\\"));
    EXPECT_DOUBLE_EQ(control().SoftwareVersion, 1.03);
    EXPECT_DOUBLE_EQ(control().Version, 1.5);
    EXPECT_EQ(control().AppID, 2);
    EXPECT_EQ(control().DBNamesID, 7);
    EXPECT_FALSE(control().Locked);
    EXPECT_FALSE(control().Updating);
    EXPECT_DOUBLE_EQ(control().SystemDataVersion, 2);
    EXPECT_EQ(control().PageJumpID, 0);
    // Without a [Claims Grid] section the grid takes its defaults.
    const TClaimGridValues defaults = DefaultClaimGrid();
    EXPECT_EQ(control().ClaimGrid, defaults);
    EXPECT_EQ(defaults.Fields[4].Title, QStringLiteral("Loss Address"));
    EXPECT_EQ(defaults.Fields[4].Width, 138);
    EXPECT_EQ(defaults.ClaimView, -600);

    control().SetVersion(1.03);
    // The sum is not the double nearest to 0.3, so it shows whether enough digits are written.
    // Formatting with 15 significant digits would give 0.3 and lose the difference.
    control().SetSystemDataVersion(0.1 + 0.2);
    control().SetDBNamesID(12);
    control().SetUpdating(true);
    control().ClaimGrid.Fields[2].Width = 99;
    control().ClaimGrid.SortAscending = 1;
    // Saving takes two steps: WriteControlIni updates the local copy, and SendControlIni carries
    // that copy to the device. The checks below read the device's file, so both are needed.
    ASSERT_TRUE(control().WriteControlIni());
    ASSERT_TRUE(control().SendControlIni());

    const orv::IniFile ini(deviceControl());
    EXPECT_EQ(ini.readString(QStringLiteral("SystemInfo"), QStringLiteral("Version"), {}), QStringLiteral("1.03"));
    // Comparing the text is stricter than the EXPECT_DOUBLE_EQ further down, which tolerates a few
    // units in the last place and would accept a plain 0.3 as well.
    EXPECT_EQ(ini.readString(QStringLiteral("SystemInfo"), QStringLiteral("SystemDataVersion"), {}),
              QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(ini.readString(QStringLiteral("SystemInfo"), QStringLiteral("Updating"), {}), QStringLiteral("1"));
    EXPECT_EQ(ini.readString(QStringLiteral("Claims Grid"), QStringLiteral("Claim Grid Width 2"), {}), QStringLiteral("99"));
    EXPECT_EQ(ini.readString(QStringLiteral("Claims Grid"), QStringLiteral("Claim Sort Ascending"), {}), QStringLiteral("1"));
    // Nothing in the control object is set for this section here; it has to survive because the
    // write changes keys in the existing file instead of building a new one.
    EXPECT_EQ(ini.readString(QStringLiteral("GMT Defaults"), QStringLiteral("0"), {}), QStringLiteral("Some GMT"));

    // A new object reads back what was written.
    TPDATransfer again(std::make_unique<FolderDevice>(device));
    ASSERT_TRUE(again.ControlFile()->LoadPDAInfo());
    EXPECT_DOUBLE_EQ(again.ControlFile()->Version, 1.03);
    EXPECT_DOUBLE_EQ(again.ControlFile()->SystemDataVersion, 0.1 + 0.2);
    EXPECT_EQ(again.ControlFile()->DBNamesID, 12);
    EXPECT_TRUE(again.ControlFile()->Updating);
    EXPECT_EQ(again.ControlFile()->ClaimGrid, control().ClaimGrid);
}

// The Locked value decides both directions. With Locked=1 the width of 5 in the file is neither
// loaded into ClaimGrid nor replaced by the write.
TEST_F(PDATransferTest, TheClaimGridIsReadAndWrittenOnlyWhileUnlocked)
{
    writeFile(deviceControl(), controlIni(1, 2, 3) + "[Claims Grid]\r\nClaim Grid Width 0=5\r\n");
    ASSERT_TRUE(control().LoadPDAInfo());
    EXPECT_TRUE(control().Locked);
    EXPECT_EQ(control().ClaimGrid, DefaultClaimGrid()); // nothing was read: the defaults held

    control().ClaimGrid = DefaultClaimGrid();
    ASSERT_TRUE(control().WriteControlIni());
    // Reads the local copy, since nothing has been sent to the device at this point. A grid write
    // would have added the Claim View key, so its absence shows that the whole section was
    // skipped.
    const orv::IniFile local(control().LocalControlIni());
    EXPECT_EQ(local.readString(QStringLiteral("Claims Grid"), QStringLiteral("Claim Grid Width 0"), {}), QStringLiteral("5"));
    EXPECT_FALSE(local.valueExists(QStringLiteral("Claims Grid"), QStringLiteral("Claim View")));
}

// Title and width are judged separately for each field. Field 1 keeps its title "Policy" although
// its width of -3 falls back, and field 2 keeps its width of 99 although its title is a single
// space. Field 0 has neither usable, so it stays fully at the defaults.
TEST_F(PDATransferTest, BlankTitlesAndWidthsBelowOneReadAsTheDefaults)
{
    writeFile(deviceControl(), controlIni(0, 2, 0) +
                                   "[Claims Grid]\r\nClaim Grid Title 0=\r\nClaim Grid Width 0=0\r\n"
                                   "Claim Grid Title 1=Policy\r\nClaim Grid Width 1=-3\r\n"
                                   "Claim Grid Title 2= \r\nClaim Grid Width 2=99\r\n");
    ASSERT_TRUE(control().LoadPDAInfo());
    TClaimGridValues expected = DefaultClaimGrid();
    expected.Fields[1].Title = QStringLiteral("Policy");
    expected.Fields[2].Width = 99;
    EXPECT_EQ(control().ClaimGrid, expected);
}

// The lock lives in three values of Control.ini: Locked, AppID and PageJumpID. Here our
// application is 2 and our page is 3. Locking succeeds unless another application holds the lock,
// and unlocking clears even another application's lock, but fails when that application has
// already left the database unlocked. A successful call writes nothing if the values are already
// right: locking over 1, 2, 3 leaves the file alone, while 1, 2, 1 is rewritten with page 3.
TEST_F(PDATransferTest, TheLockProtocol)
{
    enum Op { Lock, Unlock };
    struct Case {
        const char *what;
        int locked, appId, page; // the device's Control.ini
        Op op;
        bool result;
        // Kept apart from result, because a call can succeed without touching the device's file.
        bool written;
        int newLocked, newAppId, newPage;
        const char *lastStatus;
    };
    const Case cases[] = {
        {"lock an unlocked database", 0, 2, 0, Lock, true, true, 1, 2, 3, "PDA Database Locked"},
        {"lock a database another application holds", 1, 5, 4, Lock, false, false, 1, 5, 4, "PDA Database Not Locked"},
        {"lock again from the same page", 1, 2, 3, Lock, true, false, 1, 2, 3, "PDA Database Locked"},
        {"lock again after the page changed", 1, 2, 1, Lock, true, true, 1, 2, 3, "PDA Database Locked"},
        {"unlock our lock", 1, 2, 3, Unlock, true, true, 0, 2, 0, "PDA Database Unlocked"},
        {"unlock another application's lock", 1, 5, 4, Unlock, true, true, 0, 2, 0, "PDA Database Unlocked"},
        {"unlock what another application left unlocked", 0, 5, 0, Unlock, false, false, 0, 5, 0,
         "PDA Database Not Unlocked"},
        {"unlock with a page left behind", 0, 2, 2, Unlock, true, true, 0, 2, 0, "PDA Database Unlocked"},
        {"unlock an unlocked database", 0, 2, 0, Unlock, true, false, 0, 2, 0, "PDA Database Unlocked"},
    };
    for (const Case &c : cases) {
        SetUp();
        writeFile(deviceControl(), controlIni(c.locked, c.appId, c.page));
        // Taken after the case's own Control.ini is in place, so that an unwritten case can be
        // compared byte for byte.
        const QByteArray before = readFile(deviceControl());
        // Sets the page that a lock will claim. The page found on the device is held separately in
        // control().PageJumpID, which becomes 3 only once a lock succeeds.
        transfer->SetPageJumpID(3);
        statuses.clear();
        // Passing true makes the call load the settings first, so the six load statuses come
        // before its own.
        const bool result = c.op == Lock ? control().LockPDADatabase(true) : control().UnlockPDADatabase(true);
        EXPECT_EQ(result, c.result) << c.what;
        // A write reports this text twice, once for the local copy and once for sending it. The
        // count matches whole entries, so "Updating PDA Info Failed" would not be included.
        EXPECT_EQ(statuses.count(QStringLiteral("Updating PDA Info")), c.written ? 2 : 0) << c.what;
        // Indexes 0 to 5 are the load statuses in kLoaded, so index 6 is the first one from the
        // lock or unlock itself.
        EXPECT_EQ(statuses.value(6), c.op == Lock ? QStringLiteral("Locking PDA Database") : QStringLiteral("Unlocking PDA Database"))
            << c.what;
        EXPECT_EQ(statuses.last(), QLatin1String(c.lastStatus)) << c.what;
        if (!c.written) {
            EXPECT_EQ(readFile(deviceControl()), before) << c.what;
        }
        const orv::IniFile ini(deviceControl());
        EXPECT_EQ(ini.readInteger(QStringLiteral("SystemInfo"), QStringLiteral("Locked"), -1), c.newLocked) << c.what;
        EXPECT_EQ(ini.readInteger(QStringLiteral("SystemInfo"), QStringLiteral("AppID"), -1), c.newAppId) << c.what;
        EXPECT_EQ(ini.readInteger(QStringLiteral("KVAInfo"), QStringLiteral("PageJumpID"), -1), c.newPage) << c.what;
        EXPECT_EQ(control().Locked, c.newLocked == 1) << c.what;
        EXPECT_EQ(control().PageJumpID, c.newPage) << c.what;
        // An unlock leaves the grid keys behind, a lock does not write them.
        if (c.written) {
            // The grid is saved according to the new Locked value, not the one that was loaded. An
            // unlock sets it to 0 before writing and so adds the grid keys; a lock sets it to 1
            // and leaves them out.
            EXPECT_EQ(ini.valueExists(QStringLiteral("Claims Grid"), QStringLiteral("Claim View")), c.newLocked == 0) << c.what;
        }
    }
}

// Passing false to the lock skips the load, so the fields must be loaded beforehand. Once the send
// fails, Locked and PageJumpID must be back at 0: the object must not claim a lock that the device
// never received.
TEST_F(PDATransferTest, AFailedWriteOfTheLockKeepsTheFields)
{
    ASSERT_TRUE(control().LoadPDAInfo());
    transfer->SetPageJumpID(4);
    // Only the device side is removed. The local write therefore still reports "PDA Info Updated",
    // and it is the second update, the send, that fails.
    QDir(device + QStringLiteral("/Orvane/Data")).removeRecursively();
    statuses.clear();
    EXPECT_FALSE(control().LockPDADatabase(false));
    EXPECT_FALSE(control().Locked);
    EXPECT_EQ(control().AppID, 2);
    EXPECT_EQ(control().PageJumpID, 0);
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Locking PDA Database"), QStringLiteral("Updating PDA Info"),
                                     QStringLiteral("PDA Info Updated"), QStringLiteral("Updating PDA Info"),
                                     QStringLiteral("Updating PDA Info Failed"), QStringLiteral("PDA Database Not Locked")}));
}

// The third argument of CopyFile gives the direction: 1 copies from the device to the work folder,
// 0 copies to the device. Device paths use backslashes, and the file name is passed separately.
TEST_F(PDATransferTest, CopiesReportFailureForEmptyFilesAndLeaveNothingWhenCancelled)
{
    const QString work = HandheldWorkFolder();
    QDir().mkpath(work);
    writeFile(device + QStringLiteral("/Orvane/Data/Empty.dbf"), QByteArray());
    EXPECT_FALSE(transfer->CopyFile(QStringLiteral("\\Orvane\\Data\\"), work, 1, QStringLiteral("Empty.dbf")));
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("Empty.dbf")));

    // Exactly four blocks, so each block moves the progress by 25 percent.
    writeFile(device + QStringLiteral("/Orvane/Data/Big.dbf"), QByteArray(int(orv::device::kBlockSize) * 4, 'x'));
    std::vector<int> progress;
    transfer->OnProgress = [&](int percent) {
        progress.push_back(percent);
        // Cancelling from inside the callback stops the copy after the first block, which is why
        // 25 is the only value recorded.
        transfer->Cancel();
    };
    EXPECT_FALSE(transfer->CopyFile(QStringLiteral("\\Orvane\\Data\\"), work, 1, QStringLiteral("Big.dbf")));
    // The flag is cleared again by the time the copy returns, so the same transfer object can be
    // used for the next copy without a reset.
    EXPECT_FALSE(transfer->Cancelled);
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("Big.dbf")));
    EXPECT_EQ(progress, std::vector<int>{25});

    transfer->OnProgress = [&](int percent) { progress.push_back(percent); };
    progress.clear();
    EXPECT_TRUE(transfer->CopyFile(QStringLiteral("\\Orvane\\Data\\"), work, 1, QStringLiteral("Big.dbf")));
    // One call follows each of the four blocks, and a closing 100 comes on top, so a listener must
    // accept 100 twice.
    EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 100, 100}));
    progress.clear();
    EXPECT_TRUE(transfer->CopyFile(work, QStringLiteral("\\Orvane\\"), 0, QStringLiteral("Big.dbf")));
    EXPECT_EQ(readFile(device + QStringLiteral("/Orvane/Big.dbf")).size(), orv::device::kBlockSize * 4);
}

// The test file goes to the device and back, and both copies must be gone afterwards. The folder
// is accepted with or without a closing backslash, as the first two calls show.
TEST_F(PDATransferTest, TheTransferTestReportsItsStepsAndRemovesItsFiles)
{
    EXPECT_TRUE(transfer->TestTransfer(QStringLiteral("\\Orvane\\Data")));
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Testing Transfer of PDA Device"), QStringLiteral("Creating Temp Folder"),
                                     QStringLiteral("Creating Temp File"), QStringLiteral("Checking PDA Folders"),
                                     QStringLiteral("Testing Copy To PDA Device"),
                                     QStringLiteral("Testing Copy From PDA Device")}));
    EXPECT_FALSE(QFileInfo::exists(HandheldWorkFolder() + QStringLiteral("TestFile")));
    EXPECT_FALSE(QFileInfo::exists(device + QStringLiteral("/Orvane/Data/TestFile")));

    // A new device folder is made; an old local file goes first.
    writeFile(HandheldWorkFolder() + QStringLiteral("TestFile"), "old");
    statuses.clear();
    EXPECT_TRUE(transfer->TestTransfer(QStringLiteral("\\Orvane\\New\\")));
    // The work folder is left from the first run, so the step after the opening status is now the
    // removal of the old file instead of "Creating Temp Folder".
    EXPECT_EQ(statuses.value(1), QStringLiteral("Removing old Temp File"));
    EXPECT_TRUE(QFileInfo(device + QStringLiteral("/Orvane/New")).isDir());
    EXPECT_FALSE(QFileInfo::exists(HandheldWorkFolder() + QStringLiteral("TestFile")));

    // A folder the device cannot take fails, and the local file still goes.
    statuses.clear();
    // The path climbs out of the device folder. The failure shows up at the copy to the device,
    // and the copy back is not attempted.
    EXPECT_FALSE(transfer->TestTransfer(QStringLiteral("\\..\\outside")));
    EXPECT_EQ(statuses.last(), QStringLiteral("Testing Copy To PDA Device"));
    EXPECT_FALSE(QFileInfo::exists(HandheldWorkFolder() + QStringLiteral("TestFile")));
}

// GetSystemInfo opens the connection itself if needed and fills every field, using "Unknown" where
// the device gives no value.
TEST_F(PDATransferTest, DeviceInformationIsUnknownWhereTheDeviceDoesNotSay)
{
    TPDAInfoRec info;
    transfer->GetSystemInfo(info);
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Connecting To PDA Device"), QStringLiteral("PDA Device Connected"),
                                     QStringLiteral("Retrieving PDA System Info"), QStringLiteral("PDA System Info Retrieved")}));
    for (const QString &text : {info.OSVersion, info.ProcessorType, info.MemoryLoad, info.AvailableMemory, info.TotalMemory,
                                info.BatteryLife, info.VertResolution, info.HorzResolution, info.BitsPerPixel,
                                info.NetworkPresent})
        EXPECT_EQ(text, QStringLiteral("Unknown"));

    writeFile(device + QStringLiteral("/DeviceInfo.ini"),
              "[Device]\nOSMajor=4\nOSMinor=20\nProcessorType=2577\nMemoryLoad=37\nAvailPhys=1000\nTotalPhys=33554432\n"
              "BatteryLifePercent=88\nVertRes=320\nHorzRes=240\nBitsPerPixel=16\nNetworkPresent=3\n");
    // The same connection is used, so the new DeviceInfo.ini is picked up without reconnecting.
    // Major and minor version are joined with a colon (4 and 20 give "4:20"), the two percentages
    // gain a "%", and NetworkPresent turns from a number into a word.
    transfer->GetSystemInfo(info);
    EXPECT_EQ(info.OSVersion, QStringLiteral("4:20"));
    EXPECT_EQ(info.ProcessorType, QStringLiteral("2577"));
    EXPECT_EQ(info.MemoryLoad, QStringLiteral("37%"));
    EXPECT_EQ(info.AvailableMemory, QStringLiteral("1000"));
    EXPECT_EQ(info.TotalMemory, QStringLiteral("33554432"));
    EXPECT_EQ(info.BatteryLife, QStringLiteral("88%"));
    EXPECT_EQ(info.VertResolution, QStringLiteral("320"));
    EXPECT_EQ(info.HorzResolution, QStringLiteral("240"));
    EXPECT_EQ(info.BitsPerPixel, QStringLiteral("16"));
    EXPECT_EQ(info.NetworkPresent, QStringLiteral("Yes"));

    // A device that went away.
    QDir(device).removeRecursively();
    statuses.clear();
    // The record still holds the values of the previous call, so "Unknown" here proves that a
    // failed query overwrites them. The connection was already open, which is why the first status
    // reports a loss and not a new attempt.
    transfer->GetSystemInfo(info);
    EXPECT_EQ(info.OSVersion, QStringLiteral("Unknown"));
    EXPECT_EQ(info.NetworkPresent, QStringLiteral("Unknown"));
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Connection Lost with PDA Device"),
                                     QStringLiteral("PDA System Info Not Retrieved")}));
}

// CreateShortcut does not connect by itself: it returns false until CheckConnection has succeeded.
TEST_F(PDATransferTest, ShortcutsNeedTheOpenConnection)
{
    EXPECT_FALSE(transfer->CreateShortcut(QStringLiteral("\\Windows\\Orvane.lnk"), QStringLiteral("\\Orvane\\Orvane.exe")));
    QDir().mkpath(device + QStringLiteral("/Windows"));
    ASSERT_TRUE(transfer->CheckConnection());
    EXPECT_TRUE(transfer->CreateShortcut(QStringLiteral("\\Windows\\Orvane.lnk"), QStringLiteral("\\Orvane\\Orvane.exe")));
    // The number before # is the length of the quoted target: \Orvane\Orvane.exe has 18
    // characters, and the two quotes make 20.
    EXPECT_EQ(readFile(device + QStringLiteral("/Windows/Orvane.lnk")), QByteArray("20#\"\\Orvane\\Orvane.exe\""));
}

TEST(HandheldWorkFolder, LiesInTheUsersOwnTemporaryFolder)
{
    OwnTempFolder temp;
    const QString work = HandheldWorkFolder();
    EXPECT_TRUE(work.endsWith(QStringLiteral("/OrvaneCE/")));
    // The closing slash is cut off first; with it, path() would return the work folder itself
    // instead of its parent.
    const QFileInfo parent(QFileInfo(work.chopped(1)).path());
    EXPECT_EQ(parent.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther | QFile::ExeGroup), 0);
    // It is made owner-only when a copy needs it, and kept afterwards.
    TempDir dir;
    writeFile(dir.file(QStringLiteral("device/Orvane/OrvaneCE.ini")), kDeviceSettings);
    TPDATransfer transfer(std::make_unique<FolderDevice>(dir.file(QStringLiteral("device"))));
    // Fetching the path copies OrvaneCE.ini into the work folder, which is the copy that creates
    // it. Control.ini is not needed for this step, so the device here has none.
    ASSERT_TRUE(transfer.ControlFile()->FetchPDAPath());
    EXPECT_EQ(QFileInfo(work.chopped(1)).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("OrvaneCE.ini")));
}

// A TPDATransfer built without a device takes it from the workstation setting. A second object is
// built after the folder is set, so that it starts from the new setting.
TEST(RemoteApi, IsThereWhenTheWorkstationHasADeviceFolder)
{
    TempDir dir;
    orv::device::setWorkstationDeviceFile(dir.file(QStringLiteral("Device.ini")));
    EXPECT_FALSE(IsRemoteApiLoaded());
    TPDATransfer none;
    EXPECT_FALSE(none.CheckConnection());
    orv::device::setWorkstationDeviceFolder(dir.path());
    EXPECT_TRUE(IsRemoteApiLoaded());
    TPDATransfer some;
    EXPECT_TRUE(some.CheckConnection());
    // This setting is not tied to an object of the test and would go on naming a file in its
    // temporary folder. The checks above are EXPECTs, which do not end the test early, so this
    // line is reached even when one of them fails.
    orv::device::setWorkstationDeviceFile(QString());
}

// Creates a data root with the single user ZED and makes it the current one, which is where
// BuildHandheldUserTable finds its users since it takes no path. The reset is in TearDown because
// that runs even when an ASSERT ends a test early.
class HandheldUserTableTest : public ::testing::Test {
protected:
    OwnTempFolder temp;
    TempDir dir;
    QString root;
    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        orv::test::copyNewDataRoot(root, QStringLiteral("ZED"), QStringLiteral("secret"));
        orv::test::pointDataRootAt(root);
    }
    void TearDown() override { orv::test::pointDataRootAt(QString()); }
};

// The PASSWORD column stays in the layout but is null in each record. Names come out in capitals,
// so the user added as "amy" is looked up as "AMY".
TEST_F(HandheldUserTableTest, ListsTheUsersWithoutTheirPasswords)
{
    AddDataRootUser(root, QStringLiteral("amy"), QStringLiteral("other secret"), 5);
    ASSERT_TRUE(BuildHandheldUserTable());
    const QString work = HandheldWorkFolder();
    EXPECT_EQ(xbaseFields(work + QStringLiteral("CB_Control.dbf")),
              (QStringList{QStringLiteral("USERNAME C 50 0"), QStringLiteral("PASSWORD C 50 0"), QStringLiteral("LEVEL N 10 0"),
                           QStringLiteral("USERID N 10 0")}));
    const QJsonArray records = xbaseRecords(work + QStringLiteral("CB_Control.dbf"));
    ASSERT_EQ(records.size(), 2);
    std::map<QString, QJsonArray> byName;
    // Becomes AMY's record number, counted from 1 as the index does. The order of the records in
    // the table is not assumed.
    int amy = 0;
    for (int i = 0; i < records.size(); ++i) {
        byName[records[i].toArray()[0].toString()] = records[i].toArray();
        if (records[i].toArray()[0].toString() == QStringLiteral("AMY"))
            amy = i + 1;
    }
    ASSERT_EQ(byName.size(), 2u);
    EXPECT_TRUE(byName[QStringLiteral("ZED")][1].isNull());
    EXPECT_EQ(byName[QStringLiteral("ZED")][2].toInt(), 10);
    EXPECT_TRUE(byName[QStringLiteral("AMY")][1].isNull());
    EXPECT_EQ(byName[QStringLiteral("AMY")][2].toInt(), 5);
    EXPECT_NE(byName[QStringLiteral("ZED")][3].toInt(), byName[QStringLiteral("AMY")][3].toInt());
    // The tag orders the users by name.
    const auto tags = xbaseTagOrder(work + QStringLiteral("CB_Control.mdx"));
    ASSERT_EQ(tags.size(), 1u);
    // With two records, numbered 1 and 2, the other one is 3 - amy: if AMY is record 2, the tag
    // must list 2, 1. AMY sorts before ZED whichever was stored first.
    EXPECT_EQ(tags.begin()->second, (std::vector<int>{amy, 3 - amy}));
}

TEST_F(HandheldUserTableTest, AnEmptyUsersTableGivesAnEmptyTableWithItsIndex)
{
    {
        orv::db::Table users(root, QStringLiteral("CONTROL.DB"));
        users.open();
        // Going to the first record before each delete keeps the loop independent of where a
        // delete leaves the cursor. The enclosing block closes the table before the build reads
        // it.
        while (!users.isEmpty()) {
            users.first();
            users.deleteRecord();
        }
    }
    // A leftover that is not a valid table must be replaced, not opened or extended.
    writeFile(HandheldWorkFolder() + QStringLiteral("CB_Control.dbf"), "old");
    ASSERT_TRUE(BuildHandheldUserTable());
    EXPECT_TRUE(xbaseRecords(HandheldWorkFolder() + QStringLiteral("CB_Control.dbf")).isEmpty());
    // The index must still contain its tag, only without entries; begin() is dereferenced here, so
    // an index without a tag would break the test itself.
    EXPECT_TRUE(xbaseTagOrder(HandheldWorkFolder() + QStringLiteral("CB_Control.mdx")).begin()->second.empty());
}
