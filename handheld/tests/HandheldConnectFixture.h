/*
 * Gives each test a private desktop and handheld on disk, aims the process-wide state at them and
 * puts that state back afterwards. SetUp copies a prepared root, sets the registry and user
 * globals, builds a small main window and registers the transfer window's opener. A test then
 * calls prepareDevice to lay down the handheld's files and connectHandheld to open the window, in
 * that order. The query helpers read the outcome from the live window, the recorded messages or
 * the device's control file.
 */
#pragma once
// Shared by the tests of the transfer window and the connection: a demonstration data root
// with the handheld material, a folder that plays this workstation's handheld, a stand-in
// of the main window with the controls a connection touches, and the recorded messages.

#include "handheld/tests/HandheldTestSupport.h"

#include "handheld/CEIO.h"
#include "handheld/HandheldStandIns.h"
#include "handheld/MainPDA.h"

#include "exchange/ExchangeWindows.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/Kvwdata.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/device/Device.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

#include <optional>

namespace orv::handheldtest {

// Describes the handheld that prepareDevice writes. A default one is what startClaimManagement
// connects with and expects to dock, so a test changes just the values it is about.
struct DeviceState {
    double software = 1.03;
    double data = 1.03;
    double systemData = 1;
    int dbNamesId = -1; // -1: the desktop's own
    int locked = 0;
    int appId = 2;
    int page = 0;
    int updating = 0;
    // When false, the control file is written but no empty tables are copied.
    bool tables = true;
};

// The demonstration data root with the handheld material, made once for the test program
// (outside any test's own temporary folder) and copied for each test.
inline QString preparedHandheldRoot()
{
    // A function-local static: created on the first call and kept until the program ends, so later
    // tests find the folder already filled.
    static orv::test::TempDir made;
    const QString root = made.file(QStringLiteral("root"));
    if (!QFileInfo(root).isDir()) {
        orv::test::copyNewDataRoot(root, QString(), QString(), true);
        MakeHandheldStandIns(root);
    }
    return root;
}

class HandheldConnectFixture : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    std::optional<OwnTempFolder> temp;
    orv::ScopedMessageRecorder rec;
    QString root;
    QString device;
    std::unique_ptr<TKVWDBRegistry> registry;
    std::unique_ptr<QWidget> main;
    orv::dataui::DataGrid *claimGrid = nullptr;
    QWidget *pager = nullptr;
    QWidget *dockSite = nullptr;
    QString oldUser;
    int oldUserId = 0;
    int oldLevel = 0;

    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        // Comes before temp is set up, because the first call creates the shared folder, which
        // must not land in one test's own temporary folder.
        orv::test::copyFolder(preparedHandheldRoot(), root);
        temp.emplace();
        orv::test::pointDataRootAt(root);
        registry = std::make_unique<TKVWDBRegistry>(root, QString(), QString(), QString(), QString());
        // The global merely borrows the registry; the fixture owns it, and TearDown clears the
        // global before the member is destroyed.
        DBRegistry = registry.get();
        device = dir.file(QStringLiteral("device"));
        QDir().mkpath(device);
        // Both device paths lie inside this test's dir, so no two tests work on the same handheld.
        orv::device::setWorkstationDeviceFile(dir.file(QStringLiteral("Device.ini")));
        orv::device::setWorkstationDeviceFolder(device);
        // Saved before being overwritten; TearDown writes these three back.
        oldUser = CurrentUserName;
        oldUserId = CurrentUserID;
        oldLevel = CurrentAccessLevel;
        CurrentUserName = QStringLiteral("TESTER");
        CurrentUserID = 1;
        CurrentAccessLevel = 10;

        main = std::make_unique<QWidget>();
        main->setObjectName(QStringLiteral("MainForm"));
        auto *layout = new QHBoxLayout(main.get());
        // The object names matter: command() finds these by name among main's children.
        for (const char *name : {"AddUser1", "SelectAllClaimsinDrawer1", "ConnectToPDA1", "EmptyPDATrash1"}) {
            auto *action = new QAction(QLatin1String(name), main.get());
            action->setObjectName(QLatin1String(name));
            main->addAction(action);
        }
        // Starts hidden and disabled, so a test can tell when a connection turns the command on.
        command("EmptyPDATrash1")->setVisible(false);
        command("EmptyPDATrash1")->setEnabled(false);
        auto *claimMenu = new QMenu(QStringLiteral("Cl&aim"), main.get());
        claimMenu->setObjectName(QStringLiteral("Claim1"));
        pager = new QWidget(main.get());
        pager->setObjectName(QStringLiteral("VPager2"));
        claimGrid = new orv::dataui::DataGrid(main.get());
        claimGrid->setObjectName(QStringLiteral("ClaimGrid"));
        claimGrid->setMultiSelect(true);
        dockSite = new QWidget(main.get());
        dockSite->setObjectName(QStringLiteral("PDADockSite"));
        // Hidden at first, so docked() cannot be true until something shows the site.
        dockSite->hide();
        layout->addWidget(pager);
        layout->addWidget(claimGrid, 1);
        layout->addWidget(dockSite);
        main->resize(900, 700);
        // A child widget counts as visible only when its ancestors are shown, so docked() would
        // stay false without this.
        main->show();
        RegisterHandheldTransferWindow();
    }

    void TearDown() override
    {
        // The transfer window goes first, while main, the registry and the data root still exist.
        // The flush after it carries out deletions that were merely queued.
        if (CEIO)
            delete CEIO.data();
        flush();
        MainPDAHook->Transfer.reset();
        MainPDAHook->ConnectCancelled = false;
        // Replaces the registered openers with empty ones, so none is left over for a later test.
        for (const char *name : {"TCEIO", "TCEIO.EmptyPDATrash", "TCEIO.UndockFromMainForm"})
            RegisterExchangeWindow(QLatin1String(name), {});
        main.reset();
        CurrentUserName = oldUser;
        CurrentUserID = oldUserId;
        CurrentAccessLevel = oldLevel;
        orv::device::setWorkstationDeviceFile(QString());
        DBRegistry = nullptr;
        orv::test::pointDataRootAt(QString());
        temp.reset();
    }

    static void flush()
    {
        QCoreApplication::processEvents();
        // Without a running event loop, processEvents leaves deleteLater() requests pending, so
        // they are delivered explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QAction *command(const char *name) const
    {
        // A menu is tried first and stands for itself through its menuAction, so callers can check
        // menus and plain commands alike. The result is null when neither has the name.
        if (auto *menu = main->findChild<QMenu *>(QLatin1String(name)))
            return menu->menuAction();
        return main->findChild<QAction *>(QLatin1String(name));
    }

    int desktopId() const { return DesktopDBNamesID(*registry); }
    QString deviceData() const { return device + QStringLiteral("/Orvane/Data/"); }
    QString deviceProgram() const { return device + QStringLiteral("/Orvane/"); }
    QString binaries() const { return root + QStringLiteral("/PDA/Binaries/"); }

    void prepareDevice(const DeviceState &s = {})
    {
        QDir().mkpath(deviceData());
        {
            orv::IniFile ce(deviceProgram() + QStringLiteral("OrvaneCE.ini"));
            ce.writeString(QStringLiteral("OrvaneCE"), QStringLiteral("Data"), QStringLiteral("\\Orvane\\Data\\"));
            ce.writeString(QStringLiteral("OrvaneCE"), QStringLiteral("Version"), ShortestRealText(s.software));
        }
        writeDeviceControl(s);
        if (s.tables) {
            const QString empty = root + QStringLiteral("/PDA/EmptyUser/");
            // QFile::copy does not overwrite. A second prepareDevice therefore rewrites the ini
            // values but keeps tables already on the device, including rows a test has put there.
            for (const QString &name : QDir(empty).entryList(QDir::Files))
                QFile::copy(empty + name, deviceData() + name);
        }
    }

    void writeDeviceControl(const DeviceState &s)
    {
        orv::IniFile control(deviceData() + QStringLiteral("Control.ini"));
        const QString si = QStringLiteral("SystemInfo");
        control.writeString(si, QStringLiteral("Version"), ShortestRealText(s.data));
        control.writeString(si, QStringLiteral("SystemDataVersion"), ShortestRealText(s.systemData));
        // Any negative id is replaced by the desktop's own, which makes the device belong to this
        // desktop; 0 is written as 0.
        control.writeInteger(si, QStringLiteral("DBNamesID"), s.dbNamesId < 0 ? desktopId() : s.dbNamesId);
        control.writeInteger(si, QStringLiteral("Locked"), s.locked);
        control.writeInteger(si, QStringLiteral("AppID"), s.appId);
        control.writeInteger(si, QStringLiteral("Updating"), s.updating);
        control.writeInteger(QStringLiteral("KVAInfo"), QStringLiteral("PageJumpID"), s.page);
    }

    orv::IniFile deviceControl() const { return orv::IniFile(deviceData() + QStringLiteral("Control.ini")); }
    int deviceControlInt(const char *key) const
    {
        // PageJumpID sits in the KVAInfo section and other keys are read from SystemInfo, matching
        // writeDeviceControl. A missing key gives -99, which none of the DeviceState defaults
        // uses.
        return deviceControl().readInteger(key == QLatin1String("PageJumpID") ? QStringLiteral("KVAInfo") : QStringLiteral("SystemInfo"),
                                           QLatin1String(key), -99);
    }

    // "Connect to PDA...".
    void connectHandheld()
    {
        const TExchangeWindowOpener open = FindExchangeWindow(QStringLiteral("TCEIO"));
        // Stops here when no opener is registered, rather than calling an empty one.
        ASSERT_TRUE(bool(open));
        open(main.get());
    }

    // Needs all three: the window exists, its panel has been moved into the dock site, and the
    // site is on screen. page() and status() use CEIO without a null check, so assert docked()
    // before calling them.
    bool docked() const { return CEIO && CEIO->pnlPDA->parentWidget() == dockSite && dockSite->isVisible(); }
    TPDAPageIndex page() const { return CEIO->GetPDAPageIndex(); }
    QString status() const { return CEIO->StatusPanel(CEIO->GetPDAPageIndex())->text(); }
    QString joined() const { return rec->texts().join(QStringLiteral(" | ")); }

    // A row of CB_Claims with the given fields, the others blank.
    static std::vector<QVariant> claimRow(int id, int box, const QString &last, int userId = 1)
    {
        // One slot per field of ClaimsTable(), in that table's order, as the row is matched by
        // position. Slots not set below stay invalid QVariants.
        std::vector<QVariant> row(size_t(ClaimsTable().fields.size()));
        // Matches names without regard to case and ignores one the table lacks, so a misspelt
        // field leaves its slot blank without any failure.
        const auto set = [&](const char *name, const QVariant &v) {
            for (int i = 0; i < ClaimsTable().fields.size(); ++i)
                if (ClaimsTable().fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    row[size_t(i)] = v;
        };
        set("CLAIMID", id);
        set("BOXID", box);
        set("PLASTNM", last);
        set("PFIRSTNM", QStringLiteral("Pat"));
        set("PINIT", QStringLiteral("Q"));
        set("CLAIMNO", QStringLiteral("F-%1").arg(id));
        set("USERID", userId);
        // claimRow(7, 2, "Smith") carries claim number "F-7", the same that addDesktopClaim(7, 2)
        // gives its desktop claim, so the two sides agree on id, drawer and number.
        return row;
    }
};

} // namespace orv::handheldtest
