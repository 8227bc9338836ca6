/*
 * Copies files between the desktop's local work folder and a handheld device, and keeps the
 * handheld's settings and database lock in step through those copies. TPDATransfer owns the device
 * connection and moves one file per call, while its TControlFileObj calls back into it to fetch
 * and send the ini files. A load runs in a fixed order: connection check, OrvaneCE.ini for the
 * data path, Control.ini from that path, then parsing into fields. A lock or unlock changes the
 * fields, writes them to the local Control.ini and sends that file back. The remaining functions
 * test a transfer in both directions and build the handheld's user list from the desktop's users
 * table.
 */
#include "handheld/PDATransfer.h"

#include "handheld/HandheldTables.h"

#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/core/PrivateFiles.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

using orv::device::CopyResult;

// Only composes the path and creates nothing, so code about to write there calls
// EnsureHandheldWorkFolder first. Callers append bare file names, so the trailing slash must stay.
QString HandheldWorkFolder()
{
    return QDir(GetTempDir()).filePath(QStringLiteral("OrvaneCE")) + QLatin1Char('/');
}

// Turns the exceptions of the path lookup and the folder creation into false, so callers need only
// test the result. An existing folder is left as it is.
bool EnsureHandheldWorkFolder()
{
    try {
        const QString folder = HandheldWorkFolder();
        if (!QFileInfo(folder).isDir())
            orv::MakePrivateFolder(folder.chopped(1));
        return true;
    } catch (const orv::Exception &) {
        return false;
    }
}

namespace {

const char *const kSystemInfo = "SystemInfo";
const char *const kKVAInfo = "KVAInfo";
const char *const kClaimsGrid = "Claims Grid";

// The position in this array is also the number in the ini keys and the index into
// ClaimGrid.Fields, so entry 2, "Claim #", belongs to "Claim Grid Title 2". Reordering would
// attach stored settings to other columns.
const char *const kGridTitles[kPDAGridFields] = {"Insured Name", "Policy #", "Claim #", "Our File #", "Loss Address",
                                                  "Date of Loss"};
constexpr int kGridWidths[kPDAGridFields] = {120, 61, 57, 72, 138, 90};

// A Boolean as the handheld writes it ("1"/"0"); a value that is no number gives `def`.
bool readFlag(const orv::IniFile &ini, const char *section, const char *key, bool def)
{
    // A missing key reads as an empty string, which fails the conversion and so gives the default.
    // Any nonzero number counts as true: "2" gives true, while "yes" gives the default.
    bool ok = false;
    const int v = ini.readString(QLatin1String(section), QLatin1String(key), QString()).trimmed().toInt(&ok);
    return ok ? v != 0 : def;
}

double readReal(const orv::IniFile &ini, const char *section, const char *key, double def)
{
    bool ok = false;
    const double v = ini.readString(QLatin1String(section), QLatin1String(key), QString()).trimmed().toDouble(&ok);
    return ok ? v : def;
}

} // namespace

// Version 1.03 becomes "1.03", with no trailing binary digits, and always with a decimal point, so
// readReal gets the same double back.
QString ShortestRealText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Each column's Order starts as its own index, so the columns appear in the order of kGridTitles.
TClaimGridValues DefaultClaimGrid()
{
    TClaimGridValues grid;
    for (int i = 0; i < kPDAGridFields; ++i)
        grid.Fields[i] = {QLatin1String(kGridTitles[i]), kGridWidths[i], i};
    grid.SortColumn = 0;
    grid.SortAscending = 0;
    grid.ClaimView = kHandheldOpenBox;
    return grid;
}

// ---------------------------------------------------------------- TControlFileObj

// A device whose database was already locked at load gives no grid settings; its grid
// shows, and an unlock writes, the defaults rather than empty titles and zero widths.
TControlFileObj::TControlFileObj(TPDATransfer *transfer)
    : Transfer(transfer)
    , ClaimGrid(DefaultClaimGrid())
{
}

QString TControlFileObj::LocalControlIni() const
{
    return HandheldWorkFolder() + QLatin1String(kControlIni);
}

void TControlFileObj::ShowStatus(const QString &text)
{
    if (Transfer)
        Transfer->Status(text);
}

// The order matters: FetchControlIni copies from the DataPath that FetchPDAPath finds, and
// ReadControlIni parses the local copy just fetched. The first step that fails ends the load,
// leaving the later fields as they were.
bool TControlFileObj::LoadPDAInfo()
{
    const BusyCursor busy;
    return Transfer->CheckConnection() && FetchPDAPath() && FetchControlIni() && ReadControlIni();
}

bool TControlFileObj::FetchPDAPath()
{
    const BusyCursor busy;
    // The path is fetched once per object. Later loads skip OrvaneCE.ini, so SoftwareVersion also
    // keeps the value from the first fetch unless DataPath is emptied.
    if (!DataPath.isEmpty())
        return true;
    if (!EnsureHandheldWorkFolder())
        return false;
    ShowStatus(QStringLiteral("Retrieving PDA Path"));
    if (Transfer->CopyFile(QLatin1String(kDeviceProgramFolder), HandheldWorkFolder(), 1, QLatin1String(kOrvaneCEIni))) {
        const orv::IniFile ini(HandheldWorkFolder() + QLatin1String(kOrvaneCEIni));
        DataPath = ini.readString(QStringLiteral("OrvaneCE"), QStringLiteral("Data"), QString());
        SoftwareVersion = readReal(ini, "OrvaneCE", "Version", 0);
        ShowStatus(QStringLiteral("PDA Path Received"));
        return true;
    }
    // Tells a failed copy from a lost device. When the device is gone, CheckConnection reports
    // that itself and this message is left out; otherwise the status says that only the file is
    // missing.
    if (Transfer->CheckConnection())
        ShowStatus(QStringLiteral("PDA Path Not Received"));
    return false;
}

bool TControlFileObj::FetchControlIni()
{
    const BusyCursor busy;
    ShowStatus(QStringLiteral("Retrieving PDA Info"));
    // DataPath is joined to the file name without a separator, so it must already end with one.
    if (EnsureHandheldWorkFolder() && Transfer->CopyFile(DataPath, HandheldWorkFolder(), 1, QLatin1String(kControlIni))) {
        ShowStatus(QStringLiteral("PDA Info Received"));
        return true;
    }
    if (Transfer->CheckConnection())
        ShowStatus(QStringLiteral("PDA Info Not Received"));
    return false;
}

// Reads the local copy only, so it is as fresh as the last fetch. Missing keys fall back to zero
// or false, and the result is true in every case.
bool TControlFileObj::ReadControlIni()
{
    const BusyCursor busy;
    const orv::IniFile ini(LocalControlIni());
    Version = readReal(ini, kSystemInfo, "Version", 0);
    AppID = quint8(ini.readInteger(QLatin1String(kSystemInfo), QStringLiteral("AppID"), 0));
    DBNamesID = ini.readInteger(QLatin1String(kSystemInfo), QStringLiteral("DBNamesID"), 0);
    Updating = readFlag(ini, kSystemInfo, "Updating", false);
    Locked = readFlag(ini, kSystemInfo, "Locked", false);
    SystemDataVersion = readReal(ini, kSystemInfo, "SystemDataVersion", 0);
    PageJumpID = ini.readInteger(QLatin1String(kKVAInfo), QStringLiteral("PageJumpID"), 0);
    // While the database is locked, ClaimGrid keeps its earlier values; WriteControlIni skips the
    // section under the same condition.
    if (!Locked)
        ReadClaimGrid();
    return true;
}

void TControlFileObj::ReadClaimGrid()
{
    const orv::IniFile ini(LocalControlIni());
    const TClaimGridValues defaults = DefaultClaimGrid();
    const QString section = QLatin1String(kClaimsGrid);
    // Each setting falls back on its own. If the file holds only "Claim Grid Width 1" = 80, column
    // 1 gets width 80 with its default title "Policy #" and order 1.
    for (int i = 0; i < kPDAGridFields; ++i) {
        TClaimGridValuesInfo &f = ClaimGrid.Fields[i];
        f.Title = ini.readString(section, QStringLiteral("Claim Grid Title %1").arg(i), defaults.Fields[i].Title);
        f.Width = ini.readInteger(section, QStringLiteral("Claim Grid Width %1").arg(i), defaults.Fields[i].Width);
        // Earlier unlocks of a database locked at load wrote blank titles and zero widths,
        // which leave a column nothing to show.
        if (f.Title.trimmed().isEmpty())
            f.Title = defaults.Fields[i].Title;
        if (f.Width < 1)
            f.Width = defaults.Fields[i].Width;
        f.Order = ini.readInteger(section, QStringLiteral("Claim Column Order %1").arg(i), defaults.Fields[i].Order);
    }
    ClaimGrid.SortColumn = quint8(ini.readInteger(section, QStringLiteral("Claim Sort Column"), defaults.SortColumn));
    ClaimGrid.SortAscending = quint8(ini.readInteger(section, QStringLiteral("Claim Sort Ascending"), defaults.SortAscending));
    ClaimGrid.ClaimView = ini.readInteger(section, QStringLiteral("Claim View"), defaults.ClaimView);
}

void TControlFileObj::WriteClaimGrid()
{
    orv::IniFile ini(LocalControlIni());
    const QString section = QLatin1String(kClaimsGrid);
    for (int i = 0; i < kPDAGridFields; ++i) {
        const TClaimGridValuesInfo &f = ClaimGrid.Fields[i];
        ini.writeString(section, QStringLiteral("Claim Grid Title %1").arg(i), f.Title);
        ini.writeInteger(section, QStringLiteral("Claim Grid Width %1").arg(i), f.Width);
        ini.writeInteger(section, QStringLiteral("Claim Column Order %1").arg(i), f.Order);
    }
    ini.writeInteger(section, QStringLiteral("Claim Sort Column"), ClaimGrid.SortColumn);
    ini.writeInteger(section, QStringLiteral("Claim Sort Ascending"), ClaimGrid.SortAscending);
    ini.writeInteger(section, QStringLiteral("Claim View"), ClaimGrid.ClaimView);
}

// Changes only the local copy; the device sees nothing until SendControlIni runs.
bool TControlFileObj::WriteControlIni()
{
    const BusyCursor busy;
    ShowStatus(QStringLiteral("Updating PDA Info"));
    try {
        if (!EnsureHandheldWorkFolder())
            return false;
        orv::IniFile ini(LocalControlIni());
        const QString s = QLatin1String(kSystemInfo);
        ini.writeInteger(s, QStringLiteral("AppID"), AppID);
        ini.writeInteger(s, QStringLiteral("DBNamesID"), DBNamesID);
        ini.writeString(s, QStringLiteral("Updating"), Updating ? QStringLiteral("1") : QStringLiteral("0"));
        ini.writeString(s, QStringLiteral("Locked"), Locked ? QStringLiteral("1") : QStringLiteral("0"));
        ini.writeString(s, QStringLiteral("Version"), ShortestRealText(Version));
        ini.writeString(s, QStringLiteral("SystemDataVersion"), ShortestRealText(SystemDataVersion));
        ini.writeInteger(QLatin1String(kKVAInfo), QStringLiteral("PageJumpID"), PageJumpID);
        // Locked already holds the new state here, because WriteLock sets it first. Taking the
        // lock therefore leaves the grid section alone, and releasing it writes the section.
        if (!Locked)
            WriteClaimGrid();
    } catch (const orv::Exception &) {
        // The status line says no more than that the info was not updated.
        return false;
    }
    ShowStatus(QStringLiteral("PDA Info Updated"));
    return true;
}

bool TControlFileObj::SendControlIni()
{
    const BusyCursor busy;
    ShowStatus(QStringLiteral("Updating PDA Info"));
    if (Transfer->CopyFile(HandheldWorkFolder(), DataPath, 0, QLatin1String(kControlIni))) {
        ShowStatus(QStringLiteral("PDA Info Updated"));
        return true;
    }
    if (Transfer->CheckConnection())
        ShowStatus(QStringLiteral("Updating PDA Info Failed"));
    return false;
}

bool TControlFileObj::WriteLock(bool locked, quint8 appId, int pageJumpId)
{
    const bool oldLocked = Locked;
    const quint8 oldAppId = AppID;
    const int oldPage = PageJumpID;
    // The fields must change before the write, since WriteControlIni takes its values from them.
    // The saved values let a failed write or send leave the object describing the lock as it was
    // before.
    Locked = locked;
    AppID = appId;
    PageJumpID = pageJumpId;
    if (WriteControlIni() && SendControlIni())
        return true;
    Locked = oldLocked;
    AppID = oldAppId;
    PageJumpID = oldPage;
    return false;
}

// With `reload` false the decision rests on the fields of an earlier load, so the caller must have
// loaded them. With true, a failed load ends the attempt before anything is written.
bool TControlFileObj::LockPDADatabase(bool reload)
{
    const BusyCursor busy;
    if (reload && !LoadPDAInfo())
        return false;
    ShowStatus(QStringLiteral("Locking PDA Database"));
    bool result;
    // Four cases, for a desktop with AppID 2 and PageJumpID 7. An unlocked database is locked as 2
    // and 7. A lock held by AppID 1 is refused. A lock of 2 with page 7 is already right, so
    // nothing is sent. A lock of 2 with page 5 is rewritten with page 7.
    if (!Locked)
        result = WriteLock(true, Transfer->AppID, Transfer->PageJumpID);
    else if (AppID != Transfer->AppID)
        result = false;
    else if (PageJumpID == Transfer->PageJumpID)
        result = true;
    else
        result = WriteLock(true, Transfer->AppID, Transfer->PageJumpID);
    ShowStatus(result ? QStringLiteral("PDA Database Locked") : QStringLiteral("PDA Database Not Locked"));
    return result;
}

bool TControlFileObj::UnlockPDADatabase(bool reload)
{
    const BusyCursor busy;
    if (reload && !LoadPDAInfo())
        return false;
    ShowStatus(QStringLiteral("Unlocking PDA Database"));
    bool result;
    // A set lock is cleared whatever AppID it carries; AppID is compared only when the database is
    // already unlocked. In that state another program's AppID gives false, and our own with a
    // leftover PageJumpID, say 7, is written again with 0.
    if (Locked)
        result = WriteLock(false, Transfer->AppID, 0);
    else if (AppID != Transfer->AppID)
        result = false;
    else if (PageJumpID != 0)
        result = WriteLock(false, Transfer->AppID, 0);
    else
        result = true;
    ShowStatus(result ? QStringLiteral("PDA Database Unlocked") : QStringLiteral("PDA Database Not Unlocked"));
    return result;
}

// ---------------------------------------------------------------- TPDATransfer

TPDATransfer::TPDATransfer(std::unique_ptr<orv::device::Device> device)
    : m_device(device ? std::move(device) : orv::device::openWorkstationDevice())
    , m_controlFile(this)
{
}

TPDATransfer::~TPDATransfer()
{
    // Disconnects only when the last CheckConnection succeeded; m_infoConnection records that.
    if (m_device && m_infoConnection)
        m_device->disconnect();
}

void TPDATransfer::Status(const QString &text)
{
    if (OnStatus)
        OnStatus(text);
}

// Tests the link by dropping and reopening it, so the answer reflects the device now and not an
// old session. Each call may wait up to kConnectWaitMs.
bool TPDATransfer::CheckConnection()
{
    if (!m_device)
        return false;
    // The earlier state chooses the message. A link that stays up reports nothing new, one that
    // was up and fails is "Lost", and one that was never up is "Not Connected".
    const bool wasOpen = m_infoConnection;
    if (!wasOpen)
        Status(QStringLiteral("Connecting To PDA Device"));
    if (m_device->connected())
        m_device->disconnect();
    m_infoConnection = m_device->connect(orv::device::kConnectWaitMs);
    if (m_infoConnection) {
        if (!wasOpen)
            Status(QStringLiteral("PDA Device Connected"));
        return true;
    }
    Status(wasOpen ? QStringLiteral("Connection Lost with PDA Device") : QStringLiteral("PDA Device Not Connected"));
    return false;
}

bool TPDATransfer::CopyFile(const QString &sourceFolder, const QString &destFolder, int direction, const QString &fileName)
{
    const BusyCursor busy;
    if (!m_device)
        return false;
    // Runs during the copy. Pumping events lets a click on Cancel be handled while this call
    // blocks, and testing Cancelled straight afterwards stops the copy at that step. Other event
    // handlers can run here too, so callers must expect re-entry.
    const auto progress = [this](int percent) {
        QCoreApplication::processEvents();
        if (Cancelled)
            return false;
        if (OnProgress)
            OnProgress(percent);
        return true;
    };
    // This value stands when the device does not answer, so an unreachable device and a failed
    // copy both return false.
    CopyResult result = CopyResult::Failed;
    if (m_device->answers(orv::device::kConnectWaitMs)) {
        if (direction == 0)
            result = m_device->copyToDevice(sourceFolder + fileName, destFolder + fileName, progress);
        else
            result = m_device->copyFromDevice(sourceFolder + fileName, destFolder + fileName, progress);
    }
    // The request is used up here so that it does not also stop the next file. A cancel that
    // arrives as the copy finishes still returns false, even though the file may be complete.
    if (Cancelled) {
        Cancelled = false;
        return false;
    }
    return result == CopyResult::Done;
}

// Gives no result: a folder that could not be made shows up only when a later copy into it fails.
void TPDATransfer::CreateDeviceFolder(const QString &path)
{
    if (m_device && m_device->answers(orv::device::kConnectWaitMs))
        m_device->createFolder(path);
}

bool TPDATransfer::CreateShortcut(const QString &shortcutPath, const QString &targetPath)
{
    if (!m_device || !m_device->connected())
        return false;
    // Clears an earlier shortcut of the same name first. The result is ignored because there may
    // be none to delete.
    m_device->deleteFile(shortcutPath);
    return m_device->createShortcut(shortcutPath, targetPath);
}

void TPDATransfer::GetSystemInfo(TPDAInfoRec &info)
{
    const QString unknown = QStringLiteral("Unknown");
    if (!CheckConnection()) {
        // Fills all ten fields, so the caller never shows values from an earlier query.
        info = {unknown, unknown, unknown, unknown, unknown, unknown, unknown, unknown, unknown, unknown};
        Status(QStringLiteral("PDA System Info Not Retrieved"));
        return;
    }
    Status(QStringLiteral("Retrieving PDA System Info"));
    const orv::device::DeviceInfo d = m_device->info();
    Status(QStringLiteral("PDA System Info Retrieved"));
    // Turns an absent value into "Unknown" and adds the suffix only to real numbers: 85 with "%"
    // gives "85%".
    const auto text = [&](const std::optional<qint64> &v, const char *suffix = "") {
        return v ? QString::number(*v) + QLatin1String(suffix) : unknown;
    };
    // Needs both halves: major 4 and minor 20 give "4:20", and either one missing gives "Unknown".
    info.OSVersion = d.osMajor && d.osMinor ? QStringLiteral("%1:%2").arg(*d.osMajor).arg(*d.osMinor) : unknown;
    info.ProcessorType = text(d.processorType);
    info.MemoryLoad = text(d.memoryLoad, "%");
    info.AvailableMemory = text(d.availablePhysical);
    info.TotalMemory = text(d.totalPhysical);
    info.BatteryLife = text(d.batteryLife, "%");
    info.VertResolution = text(d.vertResolution);
    info.HorzResolution = text(d.horzResolution);
    info.BitsPerPixel = text(d.bitsPerPixel);
    // Only the lowest bit decides, so 3 gives "Yes" and 2 gives "No".
    info.NetworkPresent = d.networkPresent ? ((*d.networkPresent & 1) ? QStringLiteral("Yes") : QStringLiteral("No")) : unknown;
}

// Sends a small file to the device, fetches it back and deletes it there. True means that each of
// these steps reported success.
bool TPDATransfer::TestTransfer(const QString &deviceFolder)
{
    QString folder = deviceFolder;
    if (!folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');
    Status(QStringLiteral("Testing Transfer of PDA Device"));
    QString work;
    try {
        work = HandheldWorkFolder();
    } catch (const orv::Exception &) {
        return false;
    }
    if (!QFileInfo(work).isDir()) {
        Status(QStringLiteral("Creating Temp Folder"));
        if (!EnsureHandheldWorkFolder())
            return false;
    }
    const QString testName = QStringLiteral("TestFile");
    const QString local = work + testName;
    // Removes the local test file on every return from here on, including the early ones after a
    // failed copy.
    struct RemoveLocal {
        QString path;
        ~RemoveLocal() { QFile::remove(path); }
    } removeLocal{local};
    if (QFileInfo::exists(local)) {
        Status(QStringLiteral("Removing old Temp File"));
        QFile::remove(local);
    }
    Status(QStringLiteral("Creating Temp File"));
    {
        // The inner block closes the file before the copy starts; until then its eight bytes may
        // still sit in QFile's buffer.
        QFile f(local);
        if (!f.open(QIODevice::WriteOnly) || f.write("TestFile", 8) != 8)
            return false;
    }
    Status(QStringLiteral("Checking PDA Folders"));
    // The folder is created without its trailing backslash, while the copies below need it.
    // Creation reports no result, so the first copy is what shows whether the folder can be used.
    CreateDeviceFolder(folder.chopped(1));
    Status(QStringLiteral("Testing Copy To PDA Device"));
    const bool sent = CopyFile(work, folder, 0, testName);
    if (!sent)
        return false;
    Status(QStringLiteral("Testing Copy From PDA Device"));
    if (!CopyFile(folder, work, 1, testName))
        return false;
    return m_device->deleteFile(folder + testName);
}

bool IsRemoteApiLoaded()
{
    return !orv::device::workstationDeviceFolder().isEmpty();
}

bool BuildHandheldUserTable()
{
    QString work;
    try {
        work = HandheldWorkFolder();
    } catch (const orv::Exception &) {
        return false;
    }
    // The old table and index go first, so a failure further down cannot leave an outdated user
    // list to be sent. A file that cannot be removed ends the build.
    for (const char *name : {"CB_Control.dbf", "CB_Control.mdx"}) {
        const QString path = work + QLatin1String(name);
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return false;
    }
    if (!EnsureHandheldWorkFolder()) {
        orv::WarnUser(QStringLiteral("Codebase not initialized in Build Control"));
        return false;
    }
    orv::db::Table users(QLatin1String(kDataRootAlias), QStringLiteral("Control.db"));
    // A true result from SafeOpen is treated as a failure to open.
    if (SafeOpen(&users, 999))
        return false;
    const SafeCloseScope closer(&users);
    // Values are matched to columns by position: name, password, access level, user id. This order
    // must agree with the layout from HandheldUserTable.
    std::vector<std::vector<QVariant>> rows;
    for (users.first(); !users.eof(); users.next())
        rows.push_back({users.fieldByName(QStringLiteral("UserName"))->asString(),
                        // The desktop keeps salted hashes, which neither fit the field nor
                        // can be checked by the handheld: the handheld gets no password.
                        QString(),
                        users.fieldByName(QStringLiteral("AccessLevel"))->asInteger(),
                        users.fieldByName(QStringLiteral("UserID"))->asInteger()});
    return WriteHandheldTable(work, HandheldUserTable(), rows, QStringLiteral("Codebase not initialized in Build Control"));
}
