/*
 * Exercises the folder device and the workstation setting against real files in temporary folders.
 * Each device test builds a tree on disk, connects a FolderDevice to it, then checks both the
 * returned result and what is left on disk. The desktop files lie beside the "device" folder in
 * most of these tests, so a path that escaped the device would hit something visible. The last two
 * tests cover the setting, first with one fixed settings file and then through the user and system
 * configuration folders.
 */
#include "platform/device/Device.h"

#include "platform/core/Errors.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace orv::device;
using orv::test::readFile;
using orv::test::TempDir;
using orv::test::writeFile;

namespace {

// Makes n bytes of a repeatable pattern: 0, 7, 14 and so on, cut to the low eight bits, so index
// 37 (259) holds 3. The loop sets every byte, which is why the array may start uninitialized.
QByteArray bytes(qint64 n)
{
    QByteArray b(int(n), Qt::Uninitialized);
    for (int i = 0; i < b.size(); ++i)
        b[i] = char(i * 7);
    return b;
}

} // namespace

TEST(FolderDevice, ConnectsOnlyToAFolderThatIsThere)
{
    TempDir dir;
    FolderDevice missing(dir.file(QStringLiteral("absent")));
    // A folder that is not there is an answer, not a timeout, so this need not use up the five
    // seconds.
    EXPECT_FALSE(missing.connect(kConnectWaitMs));
    EXPECT_FALSE(missing.connected());
    // info() throws because the failed connect left the flag false.
    EXPECT_THROW(missing.info(), orv::Exception);

    FolderDevice device(dir.path());
    EXPECT_TRUE(device.connect(kConnectWaitMs));
    device.disconnect();
    EXPECT_FALSE(device.connected());
}

TEST(FolderDevice, FindsDevicePathsWithoutRegardToCaseAndRefusesPathsThatLeaveTheFolder)
{
    TempDir dir;
    writeFile(dir.file(QStringLiteral("device/Orvane/Data/Control.ini")), "x");
    writeFile(dir.file(QStringLiteral("outside.txt")), "secret");
    // The link leads to the parent of the device folder, where outside.txt really exists, so a
    // refusal below comes from the link check and not from a missing file.
    QFile::link(dir.path(), dir.file(QStringLiteral("device/escape")));
    // Links at the last part: to nothing outside, to nothing inside, to a file inside.
    QFile::link(dir.file(QStringLiteral("victim.txt")), dir.file(QStringLiteral("device/Orvane/Data/CB_Claims.dbf")));
    // Its target would lie inside the folder but does not exist; such a link has no canonical path
    // and is refused as well.
    QFile::link(dir.file(QStringLiteral("device/Orvane/gone.txt")), dir.file(QStringLiteral("device/Orvane/Data/Gone.ini")));
    QFile::link(dir.file(QStringLiteral("device/Orvane/Data/Control.ini")), dir.file(QStringLiteral("device/Orvane/Same.ini")));
    QFile::link(dir.file(QStringLiteral("device/Orvane/Data")), dir.file(QStringLiteral("device/DataLink")));
    FolderDevice device(dir.file(QStringLiteral("device")));
    const QString root = QDir(dir.file(QStringLiteral("device"))).absolutePath();
    // Paths that pass no link keep the folder as it was given, while a link continues from its
    // canonical target. The two prefixes differ when the temporary folder is itself reached
    // through a link.
    const QString real = QFileInfo(root).canonicalFilePath();
    // An empty expected path means refused. The lower-case cb_claims.dbf checks that a dangling
    // link is also caught when found by listing the folder. For \datalink\New.dbf the listing
    // finds DataLink, the walk moves to its target Orvane/Data, and the missing New.dbf is
    // appended as spelled.
    struct Case {
        const char *devicePath;
        QString expected;
    } cases[] = {
        {"\\ORVANE\\data\\CONTROL.INI", root + QStringLiteral("/Orvane/Data/Control.ini")},
        {"\\Orvane\\Data\\New\\CB_Claims.dbf", root + QStringLiteral("/Orvane/Data/New/CB_Claims.dbf")},
        {"\\Orvane\\..\\..\\outside.txt", QString()},
        {"\\escape\\outside.txt", QString()},
        {"\\Orvane\\Data\\CB_Claims.dbf", QString()},
        {"\\orvane\\data\\cb_claims.dbf", QString()},
        {"\\Orvane\\Data\\Gone.ini", QString()},
        {"\\Orvane\\Same.ini", real + QStringLiteral("/Orvane/Data/Control.ini")},
        {"\\datalink\\New.dbf", real + QStringLiteral("/Orvane/Data/New.dbf")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(device.localPathOf(QLatin1String(c.devicePath)), c.expected) << c.devicePath;

    ASSERT_TRUE(device.connect(kConnectWaitMs));
    // The path is refused before the desktop file is opened, so "got" must not appear even as an
    // empty file.
    EXPECT_EQ(device.copyFromDevice(QStringLiteral("\\escape\\outside.txt"), dir.file(QStringLiteral("got")), {}),
              CopyResult::Failed);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("got"))));

    // A copy onto a dangling link creates nothing where it points.
    writeFile(dir.file(QStringLiteral("claims.dbf")), "rows");
    EXPECT_EQ(device.copyToDevice(dir.file(QStringLiteral("claims.dbf")), QStringLiteral("\\Orvane\\Data\\CB_Claims.dbf"), {}),
              CopyResult::Failed);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("victim.txt"))));
    // Same.ini is a link to a file inside, so the copy opens Control.ini itself; O_NOFOLLOW does
    // not object, and the new bytes land in the link's target.
    EXPECT_EQ(device.copyToDevice(dir.file(QStringLiteral("claims.dbf")), QStringLiteral("\\Orvane\\Same.ini"), {}),
              CopyResult::Done);
    EXPECT_EQ(readFile(dir.file(QStringLiteral("device/Orvane/Data/Control.ini"))), QByteArray("rows"));
}

TEST(FolderDevice, CopiesWholeFilesBothWaysInBlocksWithProgress)
{
    TempDir dir;
    FolderDevice device(dir.file(QStringLiteral("device")));
    QDir().mkpath(dir.file(QStringLiteral("device/Orvane")));
    ASSERT_TRUE(device.connect(kConnectWaitMs));
    // One byte, exactly one block, and two blocks with a rest of 5 bytes (32773): a short first
    // read, a full read followed by an empty one, and a short last read.
    for (const qint64 size : {qint64(1), kBlockSize, kBlockSize * 2 + 5}) {
        const QByteArray data = bytes(size);
        writeFile(dir.file(QStringLiteral("local.bin")), data);
        std::vector<int> percents;
        // Returning true lets the copy go on; false would cancel it.
        const auto record = [&](int p) {
            percents.push_back(p);
            return true;
        };
        ASSERT_EQ(device.copyToDevice(dir.file(QStringLiteral("local.bin")), QStringLiteral("\\Orvane\\file.bin"), record),
                  CopyResult::Done);
        EXPECT_EQ(readFile(dir.file(QStringLiteral("device/Orvane/file.bin"))), data);
        ASSERT_FALSE(percents.empty());
        EXPECT_EQ(percents.back(), 100) << size;
        // The copy ends at the first read shorter than a block, which also reports, so the three
        // sizes give 1, 2 and 3 reports.
        EXPECT_EQ(int(percents.size()), int(size / kBlockSize) + 1) << size;

        percents.clear();
        // The other spelling has to find the file.bin just written.
        ASSERT_EQ(device.copyFromDevice(QStringLiteral("\\orvane\\FILE.BIN"), dir.file(QStringLiteral("back.bin")), record),
                  CopyResult::Done);
        EXPECT_EQ(readFile(dir.file(QStringLiteral("back.bin"))), data);
        EXPECT_EQ(percents.back(), 100);
    }
    // Writing replaces a longer file whole.
    writeFile(dir.file(QStringLiteral("local.bin")), "ab");
    // The device file still holds 32773 bytes from the last round; unless it is truncated on
    // opening, its tail would follow "ab".
    ASSERT_EQ(device.copyToDevice(dir.file(QStringLiteral("local.bin")), QStringLiteral("\\Orvane\\file.bin"), {}),
              CopyResult::Done);
    EXPECT_EQ(readFile(dir.file(QStringLiteral("device/Orvane/file.bin"))), QByteArray("ab"));
}

TEST(FolderDevice, AnEmptyOrMissingDeviceFileIsAFailedCopy)
{
    TempDir dir;
    writeFile(dir.file(QStringLiteral("device/Orvane/empty.txt")), QByteArray());
    FolderDevice device(dir.file(QStringLiteral("device")));
    ASSERT_TRUE(device.connect(kConnectWaitMs));
    // Three separate causes: the empty file is turned down by its size, the missing one and the
    // folder because they are not regular files. All of them are caught before the desktop file is
    // created.
    for (const char *name : {"\\Orvane\\empty.txt", "\\Orvane\\missing.txt", "\\Orvane"}) {
        EXPECT_EQ(device.copyFromDevice(QLatin1String(name), dir.file(QStringLiteral("got")), {}), CopyResult::Failed) << name;
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("got")))) << name;
    }
    // A folder on the device that is not there cannot take a file.
    writeFile(dir.file(QStringLiteral("local")), "x");
    // localPathOf does give a path here, since missing parts are allowed; the copy fails because
    // the parent folder does not exist.
    EXPECT_EQ(device.copyToDevice(dir.file(QStringLiteral("local")), QStringLiteral("\\Nowhere\\x"), {}), CopyResult::Failed);
}

TEST(FolderDevice, ACancelledCopyLeavesNoPartialFileOnEitherSide)
{
    TempDir dir;
    // Three full blocks, so one is still unread when the copy is cancelled at the second report.
    const QByteArray data = bytes(kBlockSize * 3);
    writeFile(dir.file(QStringLiteral("device/Orvane/big.bin")), data);
    writeFile(dir.file(QStringLiteral("big.bin")), data);
    FolderDevice device(dir.file(QStringLiteral("device")));
    ASSERT_TRUE(device.connect(kConnectWaitMs));
    int blocks = 0;
    // The first report gets true and the second false, so 32768 of 49152 bytes have been written
    // by then and there is a partial file to remove.
    const auto cancelAfterOne = [&](int) { return ++blocks < 2; };
    EXPECT_EQ(device.copyFromDevice(QStringLiteral("\\Orvane\\big.bin"), dir.file(QStringLiteral("part.bin")), cancelAfterOne),
              CopyResult::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("part.bin"))));
    // Without the reset the counter would go on from 2 and the second copy would be cancelled at
    // its first report.
    blocks = 0;
    EXPECT_EQ(device.copyToDevice(dir.file(QStringLiteral("big.bin")), QStringLiteral("\\Orvane\\part.bin"), cancelAfterOne),
              CopyResult::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("device/Orvane/part.bin"))));
}

TEST(FolderDevice, FoldersFilesAndShortcuts)
{
    TempDir dir;
    FolderDevice device(dir.file(QStringLiteral("device")));
    // The root has to be made by hand: localPathOf refuses every path while the folder is missing,
    // so createFolder could not create it.
    QDir().mkpath(device.folder());
    ASSERT_TRUE(device.connect(kConnectWaitMs));
    EXPECT_TRUE(device.createFolder(QStringLiteral("\\Orvane\\Data")));
    // The other case resolves to the folder made above, and an existing folder counts as success.
    EXPECT_TRUE(device.createFolder(QStringLiteral("\\ORVANE\\DATA"))); // already there
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("device/Orvane/Data"))).isDir());

    writeFile(dir.file(QStringLiteral("device/Windows/Start Menu/Orvane.lnk")), "old and longer");
    // The quoted target is 18 characters plus two quotes, hence the 20 before the "#". The old
    // text has to be gone entirely.
    EXPECT_TRUE(device.createShortcut(QStringLiteral("\\Windows\\Start Menu\\Orvane.lnk"), QStringLiteral("\\Orvane\\Orvane.exe")));
    EXPECT_EQ(readFile(dir.file(QStringLiteral("device/Windows/Start Menu/Orvane.lnk"))),
              QByteArray("20#\"\\Orvane\\Orvane.exe\""));

    EXPECT_TRUE(device.deleteFile(QStringLiteral("\\windows\\start menu\\orvane.lnk")));
    // The same call now fails, because deleting a file that is not there is reported as false.
    EXPECT_FALSE(device.deleteFile(QStringLiteral("\\windows\\start menu\\orvane.lnk")));
}

TEST(FolderDevice, InformationComesFromTheDevicesOwnSettingsFile)
{
    TempDir dir;
    QDir().mkpath(dir.file(QStringLiteral("device")));
    FolderDevice device(dir.file(QStringLiteral("device")));
    ASSERT_TRUE(device.connect(kConnectWaitMs));
    // Without a settings file on the device info() still succeeds, with its numbers empty.
    DeviceInfo none = device.info();
    EXPECT_FALSE(none.osMajor);
    EXPECT_FALSE(none.networkPresent);

    // The name is in lower case on purpose, unlike kInfoFile, to go through the lookup without
    // regard to case. The file is read at each call of info(), so no new connect is needed.
    writeFile(dir.file(QStringLiteral("device/deviceinfo.ini")),
              "[Device]\nOSMajor=4\nOSMinor=20\nTotalPhys=33554432\nNetworkPresent=nonsense\n");
    const DeviceInfo info = device.info();
    // An empty optional never equals a number, so this checks at once that the value is there and
    // that it is right.
    EXPECT_EQ(info.osMajor, 4);
    EXPECT_EQ(info.osMinor, 20);
    EXPECT_EQ(info.totalPhysical, 33554432);
    // Present but not a number, while batteryLife below is absent from the file; both come out
    // empty.
    EXPECT_FALSE(info.networkPresent);
    EXPECT_FALSE(info.batteryLife);
}

TEST(WorkstationDevice, IsSetAndClearedInItsSettingsFile)
{
    TempDir dir;
    // From here both reading and writing go to this file, which keeps the test away from the
    // settings of whoever runs it.
    setWorkstationDeviceFile(dir.file(QStringLiteral("Device.ini")));
    EXPECT_TRUE(workstationDeviceFolder().isEmpty());
    EXPECT_EQ(openWorkstationDevice(), nullptr);
    setWorkstationDeviceFolder(dir.file(QStringLiteral("pda")));
    EXPECT_EQ(workstationDeviceFolder(), dir.file(QStringLiteral("pda")));
    EXPECT_NE(openWorkstationDevice(), nullptr);
    setWorkstationDeviceFolder(QString());
    EXPECT_TRUE(workstationDeviceFolder().isEmpty());
    // The override outlives the test, so it is taken back; the next test needs the normal search
    // through the configuration folders.
    setWorkstationDeviceFile(QString());
}

TEST(WorkstationDevice, IsSetInTheUsersOwnFileAndTheSystemsFolderApplies)
{
    TempDir dir;
    // XDG_CONFIG_DIRS names the system's configuration folders and XDG_CONFIG_HOME the user's own,
    // so "site" plays the administrator and "first" one user.
    orv::test::ScopedEnv dirs("XDG_CONFIG_DIRS", QFile::encodeName(dir.file("site")));
    orv::test::ScopedEnv home("XDG_CONFIG_HOME", QFile::encodeName(dir.file("first")));
    orv::test::writeFile(dir.file("site/orvane/Device.ini"), "[Device]\r\nFolder=/media/site-pda\r\n");
    EXPECT_EQ(workstationDeviceFolder(), "/media/site-pda") << "the administrator's folder";

    setWorkstationDeviceFolder(dir.file("pda"));
    EXPECT_EQ(workstationDeviceFolder(), dir.file("pda"));
    // The setting has to go to the user's file, although the file found for reading until then was
    // the system's.
    EXPECT_TRUE(QFileInfo(dir.file("first/orvane/Device.ini")).isFile());
    EXPECT_NE(orv::test::readFile(dir.file("site/orvane/Device.ini")).indexOf("site-pda"), -1) << "not rewritten";
    {
        // A second user without a Device.ini, for whom the lookup falls through to the system's
        // file.
        orv::test::ScopedEnv other("XDG_CONFIG_HOME", QFile::encodeName(dir.file("second")));
        EXPECT_EQ(workstationDeviceFolder(), "/media/site-pda") << "another user does not see the first one's";
        // A user who clears it has none, whatever the system's file says.
        setWorkstationDeviceFolder(QString());
        // There was no key to delete and the system's folder still showed, so an empty Folder
        // entry was written to this user's file, and that now hides it.
        EXPECT_TRUE(workstationDeviceFolder().isEmpty());
    }
    // The first user's home is in force again once the inner scope ends, and the other user's
    // clearing has not touched it.
    EXPECT_EQ(workstationDeviceFolder(), dir.file("pda"));
    // This time the user's own file holds a folder to delete, and the system's must not reappear
    // in its place.
    setWorkstationDeviceFolder(QString());
    EXPECT_TRUE(workstationDeviceFolder().isEmpty());
}
