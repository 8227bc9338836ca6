#include "handheld/MainPDA.h"

#include "handheld/HandheldPriceTables.h"
#include "handheld/HandheldTables.h"

#include "controls/DateText.h"
#include "exchange/ExchangeWindows.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Kvwdata.h"
#include "foundation/MessageRoutines.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataGridModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/dbase/MdxIndex.h"
#include "platform/device/Device.h"
#include "platform/lzh/Crc32.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QThread>
#include <QTreeWidget>

#include <cmath>

TMainPDAHook *MainPDAHook = nullptr;

namespace {

const char *const kProgramFolder = "\\Orvane\\";
const QString kNotConnected = QStringLiteral("PDA Device Not Connected.");
const QString kCouldNotLock = QStringLiteral("Could not Lock PDA Database\r\nMake sure Orvane is not running on your PDA");
const QString kCouldNotUnlock = QStringLiteral("Could not Unlock PDA Database");
const QString kAccessDenied = QStringLiteral("Unable to Transfer Files \"Access Denied\"");
const QString kNoDataFolder = QStringLiteral("Unable to Transfer Files To Data Folder.");
const QString kNoControlFile = QStringLiteral("Unable to Load Control File.");
const QString kMustReinstall = QStringLiteral("You must Reinstall the Orvane software on your handheld device.");
const QString kInstallErrors = QStringLiteral("Errors while installing the Orvane software on your handheld.");

// The price tables and the user list a new installation or a system data upgrade sends, and
// whether the desktop makes each anew in the local work folder (true) or takes it from
// "PDA/PDASystem".
const std::pair<const char *, bool> kSystemTables[] = {
    {"CB_Cat", false},       {"CB_Control", true}, {"CB_DBNames", true}, {"CB_GMTItems", false},
    {"CB_GMTs", true},       {"CB_LocF", false},   {"CB_Reps", false},   {"CB_Scopes", false},
    {"CB_SubTrades", false}, {"CB_Trades", false}, {"CB_UOM", false}};

QString dataRootFolder(const char *relative)
{
    return ResolvePath(DataRoot(), QLatin1String(relative)) + QLatin1Char('/');
}

QString binariesFolder() { return dataRootFolder("PDA/Binaries"); }
QString emptyUserFolder() { return dataRootFolder("PDA/EmptyUser"); }
QString systemFolder() { return dataRootFolder("PDA/PDASystem"); }

// A version's major part and minor part (1.03 gives 1 and 3).
int majorPart(double v)
{
    return int(std::floor(v + 1e-9));
}
int minorPart(double v)
{
    return int(std::floor((v - majorPart(v)) * 100 + 1e-6));
}

bool ensureFolder(const QString &folder)
{
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

// The local work folder, made when missing; empty when it cannot be.
QString workFolder()
{
    try {
        return EnsureHandheldWorkFolder() ? HandheldWorkFolder() : QString();
    } catch (const orv::Exception &) {
        return QString();
    }
}

bool replaceFile(const QString &source, const QString &target)
{
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(source, target);
}

} // namespace

// Keeps a flow's transfer alive while it runs, even when the connection is closed under it.
class FlowGuard {
public:
    explicit FlowGuard(TMainPDAHook &hook) : m_hook(hook) { ++m_hook.m_flows; }
    ~FlowGuard() { --m_hook.m_flows; }
    FlowGuard(const FlowGuard &) = delete;
    FlowGuard &operator=(const FlowGuard &) = delete;

private:
    TMainPDAHook &m_hook;
};

// ---------------------------------------------------------------- small helpers

int DesktopDBNamesID(const TKVWDBRegistry &registry)
{
    QByteArray text;
    for (const auto &row : DBNamesRows(registry))
        text += (row[2].toString() + QLatin1Char('|') + row[0].toString() + QLatin1Char('|') + row[1].toString() +
                 QLatin1Char('\n'))
                    .toUtf8();
    const quint32 crc = orv::lzh::TCRC32().Calc(text) & 0x7FFFFFFFu;
    return crc == 0 ? 1 : int(crc);
}

quint32 DosDateTime(const QDateTime &moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    const quint32 date = quint32(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
    const quint32 time = quint32((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    return (date << 16) | time;
}

QDateTime DosDateTimeToDateTime(quint32 stamp)
{
    const quint32 date = stamp >> 16;
    const quint32 time = stamp & 0xFFFF;
    const QDate d(int(date >> 9) + 1980, int((date >> 5) & 15), int(date & 31));
    const QTime t(int(time >> 11), int((time >> 5) & 63), int(time & 31) * 2);
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

QString HandheldDateTimeText(const QDateTime &moment)
{
    const QString date = orv::controls::DateToText(moment.date());
    if (moment.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + orv::controls::TimeToText(moment.time());
}

const QStringList &HandheldUserTableNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const auto *tables : {&HandheldTables(), &HandheldListTables()})
            for (const HandheldTableLayout *layout : *tables)
                list << layout->name;
        return list;
    }();
    return names;
}

// ---------------------------------------------------------------- TMainPDAHook

TMainPDAHook::TMainPDAHook() = default;
TMainPDAHook::~TMainPDAHook() = default;

TPDATransfer &TMainPDAHook::T()
{
    if (!Transfer)
        orv::SilentAbort();
    return *Transfer;
}

TCEIO &TMainPDAHook::W()
{
    if (!CEIO)
        orv::SilentAbort();
    return *CEIO;
}

bool TMainPDAHook::LockedByUs()
{
    return CF().Locked && CF().AppID == T().AppID;
}

void TMainPDAHook::Show(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Information, orv::mbOK);
}

bool TMainPDAHook::Ask(const QString &text)
{
    return orv::Messages().messageDlg(text, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes;
}

bool TMainPDAHook::WaitForDevice()
{
    while (!T().CheckConnection())
        if (orv::Messages().messageDlg(kNotConnected, orv::MsgDlgType::Confirmation, orv::mbAbort | orv::mbRetry) ==
            orv::mrAbort)
            return false;
    return true;
}

bool TMainPDAHook::UnlockIfOurs()
{
    if (!LockedByUs())
        return true;
    if (CF().UnlockPDADatabase(false))
        return true;
    Show(kCouldNotUnlock);
    return false;
}

void TMainPDAHook::ReleaseLock()
{
    if (!LockedByUs())
        return;
    UnlockIfOurs();
    ShowHandheldStatus(QStringLiteral("Ready"));
}

void TMainPDAHook::MainCommand(const char *name, bool enabled, int visible)
{
    QWidget *main = CEIO ? CEIO->MainForm : nullptr;
    if (!main)
        return;
    for (QObject *o : main->findChildren<QObject *>(QLatin1String(name))) {
        QAction *action = qobject_cast<QAction *>(o);
        if (auto *menu = qobject_cast<QMenu *>(o))
            action = menu->menuAction();
        if (action) {
            action->setEnabled(enabled);
            if (visible >= 0)
                action->setVisible(visible != 0);
        } else if (auto *b = qobject_cast<QAbstractButton *>(o)) {
            b->setEnabled(enabled);
            if (visible >= 0)
                b->setVisible(visible != 0);
        }
    }
}

// The main window's controls that a connection switches off and the disconnect back on.
void TMainPDAHook::FollowConnection(bool connected)
{
    QWidget *main = CEIO ? CEIO->MainForm : nullptr;
    if (!main)
        return;
    for (const char *name : {"SelectAllClaimsinDrawer1", "Claim1", "ConnectToPDA1"})
        MainCommand(name, !connected);
    if (auto *pager = main->findChild<QWidget *>(QStringLiteral("VPager2")))
        pager->setVisible(!connected);
    if (auto *grid = main->findChild<orv::dataui::DataGrid *>(QStringLiteral("ClaimGrid")))
        grid->setMultiSelect(!connected);
}

void TMainPDAHook::ShowHandheldStatus(const QString &text)
{
    if (!CEIO)
        return;
    if (QLabel *panel = CEIO->StatusPanel(CEIO->GetPDAPageIndex())) {
        panel->setText(text);
        panel->repaint();
    }
}

void TMainPDAHook::ShowTransferProgress(int percent)
{
    if (CEIO && CEIO->GetPDAPageIndex() == piFileTransfer && CEIO->pbFileTransfer->isEnabled())
        CEIO->pbFileTransfer->setValue(percent);
}

void TMainPDAHook::CancelFileTransfer()
{
    if (Transfer)
        Transfer->Cancel();
}

void TMainPDAHook::HandheldClaimsRefreshed(TCEIO *window)
{
    // Read from the file (every post is written at once), so that the table's own row
    // stays where the list put it.
    bool trashHoldsClaims = false;
    if (window->tblCBClaims->active()) {
        orv::dbase::DbfDataSet claims(window->tblCBClaims->fileName());
        claims.open();
        for (claims.first(); !claims.eof() && !trashHoldsClaims; claims.next())
            trashHoldsClaims = claims.fieldByName(QStringLiteral("BOXID"))->asInteger() == kHandheldTrashBox;
    }
    MainCommand("EmptyPDATrash1", trashHoldsClaims);
}

// ---------------------------------------------------------------- connect

void TMainPDAHook::BindWindow(TCEIO *window)
{
    const auto rebind = [window](QPushButton *b, void (TMainPDAHook::*slot)()) {
        QObject::disconnect(b, &QPushButton::clicked, nullptr, nullptr);
        QObject::connect(b, &QPushButton::clicked, window, [slot] {
            if (MainPDAHook)
                (MainPDAHook->*slot)();
        });
    };
    rebind(window->btnTransferClaims, &TMainPDAHook::SyncFromHandheld);
    rebind(window->btnTransferDone, &TMainPDAHook::SyncToHandheld);
    rebind(window->btnBackupDatabase, &TMainPDAHook::BackupHandheldDatabase);
    rebind(window->btnRestoreDatabase, &TMainPDAHook::ListBackups);
    rebind(window->btnMaintainDatabaseClose, &TMainPDAHook::CloseBackupList);
    rebind(window->btnMaintainDatabaseRestore, &TMainPDAHook::RestoreHandheldDatabase);
    window->OnPageChanging = [this](TPDAPageIndex current, TPDAPageIndex next) { PageChanging(current, next); };
    window->OnPageChanged = [this](TPDAPageIndex page) { PageChanged(page); };
}

void TMainPDAHook::ConnectHandheld(TCEIO *window)
{
    const FlowGuard flow(*this);
    // A Cancel of an earlier connection says nothing about this one.
    ConnectCancelled = false;
    m_retired.clear();
    const BusyCursor busy;
    try {
        MainCommand("AddUser1", false);
        QObject::disconnect(window->btnLoadingCancel, &QPushButton::clicked, nullptr, nullptr);
        QObject::connect(window->btnLoadingCancel, &QPushButton::clicked, window, [this] { CancelConnect(); });

        FollowConnection(true);
        window->ShowPage(piLoading);
        QCoreApplication::processEvents();

        window->xqryCBClaims->setParam(QStringLiteral("SecurityLevel"), CurrentAccessLevel);
        window->xqryCBClaims->setParam(QStringLiteral("UserID"), CurrentUserID);

        // Claims dragged between the desktop and the handheld.
        window->Hooks->OnStartDrag = [this](TCEIODragDropHook *hook, QObject **) { StartDrag(hook); };
        window->Hooks->OnEndDrag = [](TCEIODragDropHook *, QObject *, int, int) {};
        window->Hooks->OnDropDesktopClaims = [this](QObject *, TCEIODragDropHook *, int, int) { SendClaimsToHandheld(); };
        window->Hooks->OnRefresh = [this](TCEIO *w) { HandheldClaimsRefreshed(w); };
        QObject::disconnect(window->btnFileTransferCancel, &QPushButton::clicked, nullptr, nullptr);
        QObject::connect(window->btnFileTransferCancel, &QPushButton::clicked, window, [this] { CancelFileTransfer(); });
        QObject::disconnect(window->btnReinstallOrvaneOnPDA, &QPushButton::clicked, nullptr, nullptr);
        QObject::connect(window->btnReinstallOrvaneOnPDA, &QPushButton::clicked, window, [this] { ReinstallHandheldSoftware(); });
        MainCommand("EmptyPDATrash1", false, 1);

        if (!Transfer)
            Transfer = std::make_unique<TPDATransfer>();

        if (!IsRemoteApiLoaded()) {
            // No device folder for this workstation: the user may name it now.
            bool chosen = false;
            if (Ask(QStringLiteral("No handheld device folder is set for this workstation.\r\n"
                                   "The handheld is reached through the folder of its storage on this computer.\r\n\r\n"
                                   "Would you like to choose that folder now?"))) {
                const QString folder = orv::Messages().getExistingDirectory(QStringLiteral("Handheld Device Folder"),
                                                                            QDir::homePath());
                if (!folder.isEmpty()) {
                    orv::device::setWorkstationDeviceFolder(folder);
                    Transfer = std::make_unique<TPDATransfer>();
                    chosen = IsRemoteApiLoaded();
                }
            }
            if (!chosen) {
                window->UndockFromMainForm();
                return;
            }
        }

        const QString binaries = binariesFolder();
        const auto missing = [&](const QString &path) {
            Show(QStringLiteral("Was unable to locate the following file:\r\n") + QDir::toNativeSeparators(path) +
                 QStringLiteral("\r\n\r\n") + QStringLiteral("Please call Tech Support."));
            window->UndockFromMainForm();
        };
        if (!QFileInfo::exists(binaries + QLatin1String(kOrvaneCEIni))) {
            missing(binaries + QLatin1String(kOrvaneCEIni));
            return;
        }
        T().SetInstallVersion(kHandheldInstallVersion);
        if (!QFileInfo::exists(binaries + QLatin1String(kControlIni))) {
            missing(binaries + QLatin1String(kControlIni));
            return;
        }
        {
            const orv::IniFile model(binaries + QLatin1String(kControlIni));
            T().SetDataVersion(model.readFloat(QStringLiteral("SystemInfo"), QStringLiteral("Version"), 0));
            T().SetSystemDataVersion(model.readFloat(QStringLiteral("SystemInfo"), QStringLiteral("SystemDataVersion"), 0));
        }
        T().SetAppID(kDesktopAppID);
        T().SetDBNamesID(DBRegistry ? DesktopDBNamesID(*DBRegistry) : 1);
        T().OnStatus = [this](const QString &text) { ShowHandheldStatus(text); };
        T().OnProgress = [this](int percent) { ShowTransferProgress(percent); };
        window->FileTransferList->OnExecute = [this] { return RunFileTransfer(); };

        for (;;) {
            if (!T().CheckConnection()) {
                if (orv::Messages().messageDlg(kNotConnected, orv::MsgDlgType::Confirmation, orv::mbAbort | orv::mbRetry) ==
                    orv::mrAbort) {
                    window->UndockFromMainForm();
                    return;
                }
                continue;
            }
            if (UpdateHandheldDBNames())
                break;
            if (!T().CheckConnection()) {
                Show(kNotConnected);
                return;
            }
            if (!CF().DataPath.isEmpty()) {
                Show(QStringLiteral("Unable to locate the PDA database.\r\nSome files may be missing or corrupt."));
                window->ShowPage(piCEInterface);
                return;
            }
            if (!T().TestTransfer(QLatin1String(kProgramFolder))) {
                Show(kAccessDenied);
                return;
            }
            ShowHandheldStatus(QStringLiteral("PDA Orvane Software not Installed"));
            if (!Ask(QStringLiteral("Would you like to Install the Orvane software on your handheld device?")))
                return;
            if (!InstallHandheldSoftware() || !UpdateHandheldDBNames()) {
                Show(kInstallErrors);
                return;
            }
            ShowHandheldStatus(QStringLiteral("Installation is Complete."));
            Show(QStringLiteral("Installation is Complete.\r\nYou may now begin using Orvane on your handheld device."));
            break;
        }
        if (!CheckHandheldVersions())
            return;
        ShowInterfacePage();
    } catch (const orv::Exception &) {
        if (!ConnectCancelled)
            throw;
    }
}

void TMainPDAHook::CancelConnect()
{
    ConnectCancelled = true;
    if (CEIO)
        CEIO->UndockFromMainForm();
}

bool TMainPDAHook::UpdateHandheldDBNames()
{
    const FlowGuard flow(*this);
    bool result = false;
    CF().FetchControlIni();
    if (CF().LoadPDAInfo()) {
        result = true;
        if (T().DBNamesID != CF().DBNamesID) {
            const QString work = workFolder();
            if (work.isEmpty() || !BuildDBNamesTable(work))
                return false;
            if (!CF().LockPDADatabase(false)) {
                Show(kCouldNotLock);
                return false;
            }
            ShowHandheldStatus(QStringLiteral("Updating DBNames Info"));
            for (const char *file : {"CB_DBNames.dbf", "CB_DBNames.mdx"}) {
                if (!T().CopyFile(work, CF().DataPath, 0, QLatin1String(file))) {
                    Show(QStringLiteral("Error Transfering Files"));
                    UnlockIfOurs();
                    return false;
                }
            }
            CF().SetDBNamesID(T().DBNamesID);
            UnlockIfOurs();
        }
        BindWindow(&W());
        W().SetTableFolder(workFolder());
    }
    TPDAInfoRec info;
    T().GetSystemInfo(info);
    TCEIO &w = W();
    const QString texts[] = {info.OSVersion,    info.ProcessorType,  info.MemoryLoad,     info.AvailableMemory,
                             info.TotalMemory,  info.BatteryLife,    info.VertResolution, info.HorzResolution,
                             info.BitsPerPixel, info.NetworkPresent};
    QLabel *labels[] = {w.lblOSVersion,   w.lblProcessorType,  w.lblMemoryLoad,     w.lblAvailableMemory, w.lblTotalMemory,
                        w.lblBatteryLife, w.lblVertResolution, w.lblHorzResolution, w.lblBitsPerPixel,    w.lblNetworkPresent};
    for (int i = 0; i < 10; ++i)
        labels[i]->setText(texts[i]);
    return result;
}

bool TMainPDAHook::CheckHandheldVersions()
{
    const FlowGuard flow(*this);
    TPDATransfer &t = T();
    const auto refuse = [this](const QString &text) {
        Show(text);
        W().UndockFromMainForm();
        return false;
    };
    const QString upgradeDesktop =
        QStringLiteral("\r\nYou need to upgrade Orvane For Adjusters to the latest version to transfer claims.");
    if (t.InstallVersion != t.DataVersion)
        return refuse(QStringLiteral("The PDA install version on your machine is corrupt.\r\nPlease call Tech Support."));
    if (t.InstallVersion < CF().SoftwareVersion)
        return refuse(QStringLiteral("The Version on your PDA is not supported.") + upgradeDesktop);
    if (CF().SoftwareVersion < CF().Version)
        return refuse(QStringLiteral("The Data Version on your PDA is not supported.") + upgradeDesktop);
    if (t.InstallVersion != CF().SoftwareVersion || t.DataVersion != CF().Version) {
        if (!Ask(QStringLiteral("You need to upgrade the Orvane on your handheld device before continuing.\r\n"
                                "Would you like to upgrade now?")))
            return false;
        if (!UpgradeHandheldSoftware())
            return false;
    }
    if (CF().SystemDataVersion > t.SystemDataVersion)
        return refuse(QStringLiteral("The System Data on your PDA is not supported.") + upgradeDesktop);
    if (CF().SystemDataVersion != t.SystemDataVersion) {
        ShowHandheldStatus(QStringLiteral("Upgrading System Data on PDA."));
        if (!Ask(QStringLiteral("You need to upgrade the Orvane Data on your handheld device before continuing.\r\n"
                                "Would you like to upgrade now?")))
            return false;
        if (!UpgradeHandheldSystemData() || !UpdateHandheldDBNames())
            return refuse(QStringLiteral("Errors while Upgrading the Orvane Data on your handheld."));
        ShowHandheldStatus(QStringLiteral("Upgrade is Complete."));
        Show(QStringLiteral("Upgrade is Complete."));
    }
    if (!CF().Updating)
        return true;
    Show(QStringLiteral("The handheld device appears to have been Upgrading on last hookup.\r\n"
                        "All versions appear to be current.\r\n"
                        "Resetting Upgrading flag to normal opperation.\r\n"
                        "If this persist please call Tech Support."));
    if (!CF().LockPDADatabase(true)) {
        Show(kCouldNotLock);
        return false;
    }
    CF().SetUpdating(false);
    if (!CF().UnlockPDADatabase(false)) {
        Show(kCouldNotUnlock);
        return false;
    }
    return true;
}

void TMainPDAHook::ShowInterfacePage()
{
    TCEIO &w = W();
    if (CF().PageJumpID == piClaimManagement && LockedByUs()) {
        // A claim management page left open by an earlier connection: its local tables are
        // still in the local work folder.
        LoadLastHandheldIDs();
        T().SetPageJumpID(piClaimManagement);
        w.ShowPage(piClaimManagement);
    } else {
        T().SetPageJumpID(piCEInterface);
        w.ShowPage(piCEInterface);
    }
    ShowHandheldStatus(QStringLiteral("Ready"));
    for (QPushButton *b : {w.btnTransferClaims, w.btnBackupDatabase, w.btnRestoreDatabase})
        b->setEnabled(true);
}

void TMainPDAHook::LoadLastHandheldIDs()
{
    LastIDs = ReadHandheldLastIDs(workFolder());
}

bool TMainPDAHook::UpgradeHandheldSoftware()
{
    const FlowGuard flow(*this);
    const BusyCursor busy;
    TCEIO &w = W();
    TPDATransfer &t = T();
    w.FileTransferList->Clear();
    const QString work = workFolder();
    if (work.isEmpty())
        return false;
    const QString program = QLatin1String(kProgramFolder);
    if (CF().SoftwareVersion != t.InstallVersion) {
        const int major = majorPart(CF().SoftwareVersion);
        const int minor = minorPart(CF().SoftwareVersion);
        if (major == 0) {
            w.ShowPage(piCEInterface);
            Show(kMustReinstall);
            return false;
        }
        if (major <= 1 && minor == 0)
            w.FileTransferList->AddFile(binariesFolder(), program, 0, QStringLiteral("OrvaneCEUtils.dll"));
        w.FileTransferList->AddFile(binariesFolder(), program, 0, QStringLiteral("Orvane.exe"));
        orv::IniFile(work + QLatin1String(kOrvaneCEIni))
            .writeString(QStringLiteral("OrvaneCE"), QStringLiteral("Version"), ShortestRealText(t.InstallVersion));
        w.FileTransferList->AddFile(work, program, 0, QLatin1String(kOrvaneCEIni));
    }
    const double oldDataVersion = CF().Version;
    const bool dataDiffers = oldDataVersion != t.DataVersion;
    if (dataDiffers && majorPart(oldDataVersion) == 0) {
        w.ShowPage(piCEInterface);
        Show(kMustReinstall);
        return false;
    }
    const TPDAPageIndex page = w.GetPDAPageIndex();
    w.lblFileTransfer->setText(QStringLiteral("Upgrading the System Data on your handheld device."));
    const auto fail = [&](const QString &text) {
        if (!text.isEmpty())
            Show(text);
        w.ShowPage(page);
        return false;
    };
    if (!t.TestTransfer(program))
        return fail(kAccessDenied);
    if (!t.TestTransfer(CF().DataPath))
        return fail(kNoDataFolder);
    if (!CF().LoadPDAInfo())
        return fail(kNoControlFile);
    CF().SetUpdating(true);
    if (!CF().LockPDADatabase(false)) {
        Show(kCouldNotLock);
        return false;
    }
    bool done = true;
    if (w.FileTransferList->Count() > 0) {
        w.ShowPage(piFileTransfer);
        done = w.FileTransferList->Execute();
    }
    if (!done) {
        UnlockIfOurs();
        w.ShowPage(page);
        return false;
    }
    CF().SetVersion(t.DataVersion);
    CF().SetUpdating(false);
    UnlockIfOurs();
    w.ShowPage(page);
    if (dataDiffers && majorPart(oldDataVersion) == 1 && minorPart(oldDataVersion) <= 2) {
        orv::IniFile(work + QLatin1String(kForceFile))
            .writeString(QStringLiteral("OrvaneCE"), QStringLiteral("Version"), ShortestRealText(t.InstallVersion));
        if (!t.CopyFile(work, program, 0, QLatin1String(kForceFile)))
            return false;
    }
    CF().SetDataPath(QString());
    CF().LoadPDAInfo();
    return true;
}

bool TMainPDAHook::UpgradeHandheldSystemData()
{
    const FlowGuard flow(*this);
    TCEIO &w = W();
    TPDATransfer &t = T();
    const TPDAPageIndex page = w.GetPDAPageIndex();
    w.FileTransferList->Clear();
    w.lblFileTransfer->setText(QStringLiteral("Upgrading the System Data on your handheld device."));
    const auto fail = [&](const QString &text) {
        if (!text.isEmpty())
            Show(text);
        w.ShowPage(page);
        return false;
    };
    if (!t.TestTransfer(QLatin1String(kProgramFolder)))
        return fail(kAccessDenied);
    if (!t.TestTransfer(CF().DataPath))
        return fail(kNoDataFolder);
    const QString work = workFolder();
    if (work.isEmpty())
        return false;
    QueueSystemTables(work, CF().DataPath);
    if (!BuildDBNamesTable(work) || !BuildGMTsTable(work) || !BuildHandheldUserTable())
        return false;
    if (!CF().LoadPDAInfo())
        return fail(kNoControlFile);
    CF().SetUpdating(true);
    CF().SetDBNamesID(t.DBNamesID);
    if (!CF().LockPDADatabase(false)) {
        Show(kCouldNotLock);
        return false;
    }
    w.ShowPage(piFileTransfer);
    bool result = false;
    if (w.FileTransferList->Execute()) {
        if (!CopyGMTDefaults()) {
            Show(QStringLiteral("Error while updating Control file."));
            UnlockIfOurs();
            w.ShowPage(page);
            return false;
        }
        CF().SetSystemDataVersion(t.SystemDataVersion);
        CF().SetUpdating(false);
        result = true;
    }
    UnlockIfOurs();
    if (!result)
        w.ShowPage(page);
    return result;
}

bool TMainPDAHook::CopyGMTDefaults()
{
    const QString model = binariesFolder() + QLatin1String(kControlIni);
    const QString local = CF().LocalControlIni();
    if (!QFileInfo::exists(model) || !QFileInfo::exists(local))
        return false;
    const orv::IniFile from(model);
    const QString section = QStringLiteral("GMT Defaults");
    const QStringList keys = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                              QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    for (const QString &key : keys)
        if (!from.valueExists(section, key))
            return false;
    orv::IniFile to(local);
    for (const QString &key : keys)
        to.writeString(section, key, from.readString(section, key, QString()));
    return true;
}

// ---------------------------------------------------------------- disconnect

void TMainPDAHook::DisconnectHandheld(TCEIO *window)
{
    const BusyCursor busy;
    MainCommand("AddUser1", true);
    try {
        if (Transfer && IsRemoteApiLoaded() && LockedByUs() && T().CheckConnection()) {
            const QString question =
                CF().PageJumpID == piClaimManagement
                    ? QStringLiteral("PDA Database is still locked.\r\nUnlocking PDA database could cause loss of PDA "
                                     "Claim Updates.\r\nWould you like to Unlock the database?")
                    : QStringLiteral("PDA Database is still locked.\r\nWould you like to Unlock the database?");
            if (Ask(question) && !CF().UnlockPDADatabase(true))
                Show(QStringLiteral("PDA Database still Locked"));
        }
    } catch (const orv::Exception &) {
        // The panel goes back whatever the device said.
    }
    FollowConnection(false);
    MainCommand("EmptyPDATrash1", false, 0);
    if (Transfer) {
        Transfer->Cancel();
        if (m_flows > 0)
            m_retired.push_back(std::move(Transfer));
        Transfer.reset();
    }
    QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- file lists

void TMainPDAHook::QueueTables(const QString &sourceFolder, const QString &destFolder, quint8 direction,
                               const QStringList &tables)
{
    for (const QString &table : tables)
        for (const char *ext : {".dbf", ".mdx"})
            W().FileTransferList->AddFile(sourceFolder, destFolder, direction, table + QLatin1String(ext));
}

void TMainPDAHook::QueueSystemTables(const QString &work, const QString &destFolder)
{
    const QString system = systemFolder();
    for (const auto &[name, madeHere] : kSystemTables)
        QueueTables(madeHere ? work : system, destFolder, 0, {QLatin1String(name)});
}

bool TMainPDAHook::RunFileTransfer()
{
    const FlowGuard flow(*this);
    const BusyCursor busy;
    TCEIO &w = W();
    const bool heldBefore = LockedByUs();
    if (!heldBefore && !CF().LockPDADatabase(true)) {
        Show(kCouldNotLock);
        return false;
    }
    bool result = false;
    struct Finally {
        TMainPDAHook *hook;
        TCEIO *window;
        bool heldBefore;
        bool &result;
        ~Finally()
        {
            window->pbFileTransfer->setEnabled(false);
            if (!heldBefore && hook->Transfer)
                hook->UnlockIfOurs();
            if (result)
                hook->ShowHandheldStatus(QStringLiteral("Ready"));
        }
    } finally{this, &w, heldBefore, result};
    w.pbFileTransfer->setValue(0);
    w.pbFileTransfer->setEnabled(true);
    TFileTransferObj &list = *w.FileTransferList;
    const int n = list.Count();
    for (int i = 0; i < n; ++i) {
        ShowHandheldStatus(QStringLiteral("Coping %1 of %2 files").arg(i + 1).arg(n));
        w.pbFileTransfer->setValue(0);
        TFileTransferItem *item = list.Item(i);
        w.ElTFileTransfer->setCurrentItem(item);
        w.ElTFileTransfer->scrollToItem(item);
        QCoreApplication::processEvents();
        TFileTransferDataObj *data = item ? item->Data() : nullptr;
        if (!data)
            return false;
        // Desktop files are found without regard to case, as the device finds its own.
        QString fileName = data->FileName;
        if (data->Direction == 0)
            fileName = QFileInfo(ResolvePath(data->SourceFolder, data->FileName)).fileName();
        if (!T().CopyFile(data->SourceFolder, data->DestFolder, data->Direction, fileName))
            return false;
        data->Done = true;
        w.ElTFileTransferItemDraw(item);
    }
    QCoreApplication::processEvents();
    QThread::msleep(250);
    w.pbFileTransfer->setValue(0);
    result = true;
    return true;
}

// ---------------------------------------------------------------- installation

bool TMainPDAHook::InstallHandheldSoftware()
{
    const FlowGuard flow(*this);
    TCEIO &w = W();
    TPDATransfer &t = T();
    const TPDAPageIndex page = w.GetPDAPageIndex();
    const BusyCursor busy;
    bool result = false;
    struct Finally {
        TCEIO &w;
        TPDAPageIndex page;
        bool &result;
        ~Finally()
        {
            if (!result)
                w.ShowPage(page);
        }
    } finally{w, page, result};
    const auto fail = [this](const QString &text) {
        Show(text);
        return false;
    };
    w.FileTransferList->Clear();
    const QString work = workFolder();
    if (work.isEmpty())
        return false;
    const QString binaries = binariesFolder();
    const QString localSettings = work + QLatin1String(kOrvaneCEIni);
    const bool firstInstallation = CF().DataPath.isEmpty();
    if (firstInstallation && !replaceFile(binaries + QLatin1String(kOrvaneCEIni), localSettings))
        return fail(QStringLiteral("Could not copy OrvaneCE.ini"));
    orv::IniFile settings(localSettings);
    settings.writeString(QStringLiteral("OrvaneCE"), QStringLiteral("Version"), ShortestRealText(t.InstallVersion));
    QString dataFolder;
    if (!firstInstallation) {
        w.lblFileTransfer->setText(QStringLiteral("Reinstalling the Orvane Software on your handheld device."));
        dataFolder = CF().DataPath;
    } else {
        w.lblFileTransfer->setText(QStringLiteral("Installing the Orvane Software on your handheld device."));
        dataFolder = settings.readString(QStringLiteral("OrvaneCE"), QStringLiteral("Data"), QLatin1String(kDefaultDeviceDataFolder));
    }
    CF().SetDataPath(dataFolder);
    const QString program = QLatin1String(kProgramFolder);
    if (!t.TestTransfer(program))
        return fail(kAccessDenied);
    if (!t.TestTransfer(dataFolder))
        return fail(kNoDataFolder);

    QueueTables(emptyUserFolder(), dataFolder, 0,
                {QStringLiteral("CB_Areas"), QStringLiteral("CB_Claims"), QStringLiteral("CB_ElevNames"),
                 QStringLiteral("CB_OpenNames"), QStringLiteral("CB_Estimates"), QStringLiteral("CB_MyListItems"),
                 QStringLiteral("CB_MyLists"), QStringLiteral("CB_MyListsCat"), QStringLiteral("CB_RepairTrx"),
                 QStringLiteral("CB_RoofNames"), QStringLiteral("CB_Roofs"), QStringLiteral("CB_Rooms")});
    QueueSystemTables(work, dataFolder);
    for (const char *file : {"c4dll.dll", "OrvaneCEUtils.dll", "Orvane.exe"})
        w.FileTransferList->AddFile(binaries, program, 0, QLatin1String(file));
    w.FileTransferList->AddFile(work, program, 0, QLatin1String(kOrvaneCEIni));

    if (!BuildDBNamesTable(work) || !BuildGMTsTable(work) || !BuildHandheldUserTable())
        return false;

    // The handheld database goes on the device locked by this desktop and marked as being
    // updated, so that a broken installation is found at the next connect.
    const QString localControl = CF().LocalControlIni();
    replaceFile(binaries + QLatin1String(kControlIni), localControl);
    {
        orv::IniFile control(localControl);
        control.writeInteger(QStringLiteral("SystemInfo"), QStringLiteral("AppID"), t.AppID);
        control.writeInteger(QStringLiteral("SystemInfo"), QStringLiteral("DBNamesID"), t.DBNamesID);
        control.writeString(QStringLiteral("SystemInfo"), QStringLiteral("Locked"), QStringLiteral("1"));
        control.writeString(QStringLiteral("SystemInfo"), QStringLiteral("Updating"), QStringLiteral("1"));
        control.writeInteger(QStringLiteral("KVAInfo"), QStringLiteral("PageJumpID"), t.PageJumpID);
    }
    if (!t.CopyFile(work, dataFolder, 0, QLatin1String(kControlIni)))
        return fail(QStringLiteral("Unable to Transfer Control File."));
    if (!CF().LoadPDAInfo())
        return fail(kNoControlFile);
    w.ShowPage(piFileTransfer);
    // The device's Start menu is always there; a folder that plays the device may lack it.
    t.CreateDeviceFolder(QStringLiteral("\\Windows"));
    t.CreateDeviceFolder(QStringLiteral("\\Windows\\Start Menu"));
    if (!t.CreateShortcut(QStringLiteral("\\Windows\\Start Menu\\Orvane.lnk"), program + QStringLiteral("Orvane.exe")))
        return false;
    if (!w.FileTransferList->Execute())
        return false;
    CF().SetDataPath(QString());
    if (!CF().LoadPDAInfo())
        return fail(kNoControlFile);
    CF().SetUpdating(false);
    if (!LockedByUs())
        return fail(QStringLiteral("Control File is not locked. Installation is Incomplete."));
    result = CF().UnlockPDADatabase(false);
    return result;
}

void TMainPDAHook::ReinstallHandheldSoftware()
{
    const FlowGuard flow(*this);
    if (!Ask(QStringLiteral("All data on your PDA will be overwritten.\r\n"
                            "Are you sure you would like to Reinstall the Orvane software on your handheld device?")))
        return;
    TCEIO &w = W();
    bool installed = false;
    try {
        installed = InstallHandheldSoftware();
    } catch (const orv::Exception &) {
        w.ShowPage(piCEInterface);
        throw;
    }
    if (installed) {
        w.ShowPage(piCEInterface);
        w.DockIntoMainForm();
    } else {
        Show(kInstallErrors);
        w.ShowPage(piCEInterface);
    }
}

// ---------------------------------------------------------------- backup and restore

QString TMainPDAHook::UserBackupFolder()
{
    return dataRootFolder("PDA/UserBackups") + CurrentUserName + QLatin1Char('/');
}

void TMainPDAHook::BackupHandheldDatabase()
{
    const FlowGuard flow(*this);
    const BusyCursor busy;
    TCEIO &w = W();
    const QDateTime moment = QDateTime::currentDateTime();
    const QString source = CF().DataPath;
    const QString work = workFolder();
    if (work.isEmpty())
        return;
    const QString staging = work + QStringLiteral("UserBackups/") + CurrentUserName + QLatin1Char('/');
    const QString backup = UserBackupFolder() + QString::number(DosDateTime(moment)) + QLatin1Char('/');
    if (!ensureFolder(staging))
        return;
    w.FileTransferList->Clear();
    QueueTables(source, staging, 1, HandheldUserTableNames());
    const TPDAPageIndex page = w.GetPDAPageIndex();
    w.lblFileTransfer->setText(QStringLiteral("Backing up your PDA User Databases."));
    w.ShowPage(piFileTransfer);
    if (!WaitForDevice()) {
        w.ShowPage(page);
        return;
    }
    if (!CF().LockPDADatabase(true)) {
        Show(kCouldNotLock);
        w.ShowPage(page);
        return;
    }
    if (!w.FileTransferList->Execute()) {
        w.ShowPage(page);
    } else {
        const bool existed = QFileInfo(backup).isDir();
        if (ensureFolder(backup)) {
            ShowHandheldStatus(QStringLiteral("Moving Files"));
            QString failed;
            QStringList moved;
            for (int i = 0; i < w.FileTransferList->Count() && failed.isEmpty(); ++i) {
                const QString name = w.FileTransferList->Item(i)->Data()->FileName;
                if (QFile::rename(staging + name, backup + name))
                    moved << name;
                else
                    failed = name;
            }
            if (!failed.isEmpty()) {
                // A backup without all its files must not be offered for a restore.
                if (existed) {
                    for (const QString &name : moved)
                        QFile::remove(backup + name);
                } else {
                    QDir(backup).removeRecursively();
                }
                Show(QStringLiteral("Could not move \"%1\" into the backup folder.\r\nThe backup was not made.").arg(failed));
            } else {
                w.ShowPage(piCEInterface);
                QFile control(backup + QLatin1String(kControlIni));
                if (control.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    control.write(QStringLiteral("[SystemInfo]\r\nVersion=%1\r\nSystemDataVersion=%2\r\n")
                                      .arg(ShortestRealText(CF().Version), ShortestRealText(CF().SystemDataVersion))
                                      .toLatin1());
                Show(QStringLiteral("Completed PDA Database backup ") + QLatin1Char('"') + HandheldDateTimeText(moment) +
                     QLatin1Char('"'));
            }
        }
    }
    ReleaseLock();
}

void TMainPDAHook::ListBackups()
{
    const BusyCursor busy;
    TCEIO &w = W();
    w.lbMaintainDatabase->clear();
    const QDir folder(UserBackupFolder());
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (entry.isSymLink())
            continue;
        bool ok = false;
        const quint32 stamp = entry.fileName().toUInt(&ok);
        const QDateTime moment = ok ? DosDateTimeToDateTime(stamp) : QDateTime();
        // A folder that is no backup of ours is left out rather than spoiling the list.
        if (!moment.isValid())
            continue;
        auto *item = new QListWidgetItem(HandheldDateTimeText(moment), w.lbMaintainDatabase);
        item->setData(Qt::UserRole, entry.fileName());
    }
    if (w.lbMaintainDatabase->count() == 0) {
        Show(QStringLiteral("There are no backups to restore from."));
        return;
    }
    w.btnMaintainDatabaseRestore->setEnabled(true);
    w.lbMaintainDatabase->setCurrentRow(0);
    w.ShowPage(piMaintainDatabase);
}

void TMainPDAHook::CloseBackupList()
{
    W().ShowPage(piCEInterface);
    ShowHandheldStatus(QStringLiteral("Ready"));
}

void TMainPDAHook::RestoreHandheldDatabase()
{
    const FlowGuard flow(*this);
    const BusyCursor busy;
    TCEIO &w = W();
    const QListWidgetItem *selected = w.lbMaintainDatabase->currentItem();
    if (!selected)
        return;
    const QString target = CF().DataPath;
    const QString backupText = selected->text();
    // The folder kept beside the entry: the shown date text need not read back the same.
    const QString backup = UserBackupFolder() + selected->data(Qt::UserRole).toString() + QLatin1Char('/');
    const double version = orv::IniFile(backup + QLatin1String(kControlIni))
                               .readFloat(QStringLiteral("SystemInfo"), QStringLiteral("Version"), 0);
    if (majorPart(version) == 0) {
        Show(QStringLiteral("This backup version is not supported and can not be Restored."));
        return;
    }
    if (majorPart(version) != 1) {
        Show(QStringLiteral("This backup version is not supported.\r\nYou need to upgrade Orvane For Adjusters to the "
                            "latest version to Restore from this backup."));
        return;
    }
    if (!Ask(QStringLiteral("Overwriting database from backup.\r\nContinue with Restore?")))
        return;
    w.FileTransferList->Clear();
    QueueTables(backup, target, 0, HandheldUserTableNames());
    const TPDAPageIndex page = w.GetPDAPageIndex();
    w.lblFileTransfer->setText(QStringLiteral("Restoring your User Databases on your PDA."));
    w.ShowPage(piFileTransfer);
    if (!WaitForDevice()) {
        w.ShowPage(page);
        ReleaseLock();
        return;
    }
    if (!CF().LockPDADatabase(true)) {
        Show(kCouldNotLock);
        w.ShowPage(page);
        ReleaseLock();
        return;
    }
    if (w.FileTransferList->Execute()) {
        w.ShowPage(piCEInterface);
        const QString done = QStringLiteral("PDA User Databases restored from the backup of ") + backupText;
        ShowHandheldStatus(done);
        ShowStatusNotice(done);
    } else {
        w.ShowPage(page);
    }
    ReleaseLock();
}

// ---------------------------------------------------------------- synchronisation

void TMainPDAHook::SyncFromHandheld()
{
    const FlowGuard flow(*this);
    const BusyCursor busy;
    TCEIO &w = W();
    w.FileTransferList->Clear();
    const QString work = workFolder();
    if (work.isEmpty())
        return;
    for (const HandheldTableLayout *layout : HandheldTables())
        w.FileTransferList->AddFile(CF().DataPath, work, 1, layout->name + QStringLiteral(".dbf"));
    const TPDAPageIndex page = w.GetPDAPageIndex();
    w.lblFileTransfer->setText(QStringLiteral("Syncronizing your Computer with your PDA."));
    w.ShowPage(piFileTransfer);
    if (!WaitForDevice()) {
        w.ShowPage(page);
        return;
    }
    if (!CF().LockPDADatabase(true)) {
        Show(kCouldNotLock);
        w.ShowPage(page);
        return;
    }
    if (!w.FileTransferList->Execute()) {
        w.ShowPage(page);
        if (!CF().UnlockPDADatabase(false))
            Show(kCouldNotUnlock);
        return;
    }
    T().SetPageJumpID(piClaimManagement);
    if (!CF().LockPDADatabase(false)) {
        Show(QStringLiteral("Could not Update Lock"));
        return;
    }
    LoadLastHandheldIDs();
    w.ShowPage(piClaimManagement);
    w.RefreshHandheldClaims();
}

void TMainPDAHook::SyncToHandheld()
{
    const FlowGuard flow(*this);
    const BusyCursor busy;
    TCEIO &w = W();
    w.FileTransferList->Clear();
    const QString work = workFolder();
    if (work.isEmpty())
        return;
    const quint8 changed = w.ModifiedTables;
    for (int tag = 0; tag < 5; ++tag)
        if (changed & (1u << tag))
            QueueTables(work, CF().DataPath, 0, {HandheldTables()[size_t(tag)]->name});
    if (BuildGMTsTable(work))
        QueueTables(work, CF().DataPath, 0, {QStringLiteral("CB_GMTs")});
    const TPDAPageIndex page = w.GetPDAPageIndex();
    w.lblFileTransfer->setText(QStringLiteral("Syncronizing your PDA with your Computer."));
    // Leaving the claim management page closes the local tables, so nothing holds them
    // while they are packed.
    w.ShowPage(piFileTransfer);
    if (!WaitForDevice()) {
        w.UndockFromMainForm();
        return;
    }
    CF().LoadPDAInfo();
    if (!LockedByUs()) {
        Show(QStringLiteral("You no longer have a lock on the Handheld device.\r\n"
                            "All changes made to your Handheld device will be canceled."));
        w.UndockFromMainForm();
        return;
    }
    if (changed != 0 && !ReindexHandheldTables(work)) {
        w.ShowPage(piClaimManagement);
        return;
    }
    T().SetPageJumpID(piFileTransfer);
    if (!CF().LockPDADatabase(false)) {
        Show(QStringLiteral("Could not Update Lock"));
        return;
    }
    if (w.FileTransferList->Execute()) {
        if (CF().UnlockPDADatabase(true)) {
            w.ModifiedTables = 0;
            ShowHandheldStatus(QStringLiteral("Ready"));
        } else {
            Show(kCouldNotUnlock);
        }
        w.ShowPage(piCEInterface);
    } else {
        w.ShowPage(page);
    }
}

void TMainPDAHook::PageChanging(TPDAPageIndex current, TPDAPageIndex newPage)
{
    TCEIO &w = W();
    if (newPage == piClaimManagement)
        w.OpenTables();
    if (current == piClaimManagement) {
        w.CloseTables();
        const QSignalBlocker block(w.tsPDA);
        w.tsPDA->setCurrentIndex(0);
    }
}

void TMainPDAHook::PageChanged(TPDAPageIndex page)
{
    TCEIO &w = W();
    w.pnClaim->setText(TCEIO::PageCaption(page));
    if (Transfer)
        Transfer->SetPageJumpID(page);
    if (page == piClaimManagement) {
        {
            const QSignalBlocker block(w.tsPDA);
            w.tsPDA->setCurrentIndex(2);
        }
        w.tsPDAChange(2);
        ApplyHandheldGridLayout();
    }
    QCoreApplication::processEvents();
}

void TMainPDAHook::ApplyHandheldGridLayout()
{
    ShowHandheldStatus(QStringLiteral("Loading Header Info"));
    TCEIO &w = W();
    const TClaimGridValues grid = Transfer ? CF().ClaimGrid : DefaultClaimGrid();
    const bool disabledHere = !w.xqryCBClaims->controlsDisabled();
    if (disabledHere)
        w.xqryCBClaims->disableControls();
    static const char *const names[kPDAGridFields] = {"PrimaryInsName", "PolicyNumber", "UsersClaimName",
                                                       "ClaimNumber",    "LStreet",      "DateOfLoss"};
    QList<orv::dataui::GridColumn> columns = w.dbgPDAClaimGrid->gridModel()->columns();
    QStringList keys;
    QList<int> places;
    for (int c = 0; c < columns.size(); ++c) {
        orv::dataui::GridColumn &column = columns[c];
        int ordinal = -1;
        for (int i = 0; i < kPDAGridFields; ++i)
            if (column.fieldName.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
                ordinal = i;
        if (ordinal < 0 || (w.xqryCBClaims->active() && !w.xqryCBClaims->findField(column.fieldName)))
            continue;
        const TClaimGridValuesInfo &f = grid.Fields[size_t(ordinal)];
        column.title = f.Title;
        column.width = std::max(1, w.dbgPDAClaimGrid->widthForPixels(f.Width));
        keys << QStringLiteral("%1=%2").arg(f.Order, 5, 10, QLatin1Char('0')).arg(c);
        places << c;
    }
    keys.sort();
    QList<orv::dataui::GridColumn> ordered = columns;
    for (int k = 0; k < keys.size(); ++k)
        ordered[places[k]] = columns[keys[k].section(QLatin1Char('='), 1).toInt()];
    w.dbgPDAClaimGrid->setColumns(ordered);
    if (disabledHere)
        w.xqryCBClaims->enableControls();
}

bool ReindexHandheldTables(const QString &folder)
{
    for (const HandheldTableLayout *layout : HandheldTables()) {
        orv::dbase::packTable(layout->tablePath(folder));
        try {
            CreateHandheldIndex(folder, *layout);
        } catch (const orv::Exception &e) {
            orv::WarnUser(layout->name + QStringLiteral(".mdx index creation failure - ") + e.message());
            return false;
        }
    }
    return true;
}

void CreateHandheldIndex(const QString &folder, const HandheldTableLayout &layout)
{
    orv::dbase::writeIndex(layout.tablePath(folder), layout.tags, layout.indexName);
}

// ---------------------------------------------------------------- registration

void RegisterHandheldTransferWindow()
{
    static std::unique_ptr<TMainPDAHook> hook;
    if (!hook) {
        hook = std::make_unique<TMainPDAHook>();
        MainPDAHook = hook.get();
    }
    RegisterExchangeWindow(QStringLiteral("TCEIO"), [](QWidget *owner) {
        if (!CEIO) {
            TCEIO *window = TCEIO::CreateForMainForm(owner);
            window->Hooks->OnDock = [](TCEIO *w) { MainPDAHook->ConnectHandheld(w); };
            window->Hooks->OnUndock = [](TCEIO *w) { MainPDAHook->DisconnectHandheld(w); };
            window->DockIntoMainForm();
        }
        return TExchangeWindowResult{};
    });
    RegisterExchangeWindow(QStringLiteral("TCEIO.EmptyPDATrash"), [](QWidget *) {
        if (CEIO && CEIO->GetPDAPageIndex() == piClaimManagement)
            CEIO->EmptyPDATrash();
        return TExchangeWindowResult{};
    });
    RegisterExchangeWindow(QStringLiteral("TCEIO.UndockFromMainForm"), [](QWidget *) {
        if (CEIO)
            CEIO->UndockFromMainForm();
        return TExchangeWindowResult{};
    });
}
