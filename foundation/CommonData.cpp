#include "foundation/CommonData.h"

#include "foundation/ClaimFiles.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "foundation/ProductHooks.h"
#include "foundation/SafeOps.h"
#include "foundation/StringTable.h"
#include "foundation/SystemUpdate.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/core/FileLock.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <new>
#include <unordered_map>
#include <vector>

bool StartupOK = false;
TKVWDBRegistry *DBRegistry = nullptr;

namespace {

constexpr const char *kOwnerFilter = "ORVANE";
constexpr std::size_t kGenericBufferSize = 8192;
const char *const kGenericBufferTag = "Generic Buffer";

orv::db::Query *newMessagesQuery = nullptr;
void *genericBuffer = nullptr;
std::vector<void *> bufferList;

// The new messages of each server claim that has any: a claim's count is that of its server
// claim, and a claim without one shows 0. Counting per claim instead gave a row for every
// claim of the data root, which a root of a million claims read and kept at each start.
const char *const kNewMessagesSql[] = {
    "SELECT SRVClaimId, COUNT(UMESSAGEID) AS NewMessages",
    "FROM MESSAGES",
    "WHERE IsOwner = 'F' AND IsNew = 'T' AND SRVClaimId IS NOT NULL",
    "GROUP BY SRVClaimId",
};

void information(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Information, orv::mbOK);
}

// A lock file that nobody holds is left over from a program that ended; one that is held
// belongs to a program that is still at work.
bool removeUnheldLockFile(const QString &path)
{
    if (orv::FileLock::isLockedByOther(path, orv::FileLock::Mode::Exclusive))
        return false;
    return QFile::remove(path) || !QFile::exists(path);
}

// The maintenance runs are this library's own unless a replacement is registered. True
// when the check left nothing to check again at the next start.
bool runDatabaseCheck(const QString &root)
{
    if (!GetMaintenanceServices().runDatabaseCheck)
        return RunDatabaseCheck(root);
    GetMaintenanceServices().runDatabaseCheck(root);
    return true;
}

void runSystemUpdate(const QString &root)
{
    if (GetMaintenanceServices().runSystemUpdate)
        GetMaintenanceServices().runSystemUpdate(root, false);
    else
        RunSystemUpdate(root, false);
}

// A drawer whose name was left empty has no tab, so its claims cannot be reached: it is
// given the new-drawer name, numbered when another drawer has that name, and the user is
// told once which names were given.
void nameUntitledDrawers(const QString &root)
{
    orv::db::Table drawers(root, QStringLiteral("Boxes.db"));
    drawers.open();
    orv::db::Field *name = drawers.fieldByName(QStringLiteral("BoxName"));
    QSet<QString> taken;
    for (drawers.first(); !drawers.eof(); drawers.next())
        taken.insert(name->asString().trimmed().toUpper());
    const QString base = LoadStr(15026); // "Untitled Drawer"
    QStringList given;
    bool renamed = true;
    while (renamed) {
        // The key holds the name, so the walk starts again after each change.
        renamed = false;
        for (drawers.first(); !drawers.eof(); drawers.next()) {
            if (!name->asString().trimmed().isEmpty())
                continue;
            QString candidate = base;
            for (int n = 2; taken.contains(candidate.toUpper()); ++n)
                candidate = base + QLatin1Char(' ') + QString::number(n);
            drawers.edit();
            name->setAsString(candidate);
            drawers.post();
            taken.insert(candidate.toUpper());
            given << QLatin1Char('"') + candidate + QLatin1Char('"');
            renamed = true;
            break;
        }
    }
    if (given.size() == 1)
        information(QStringLiteral("A drawer without a name was named %1.").arg(given.first()));
    else if (!given.isEmpty())
        information(QStringLiteral("Drawers without a name were named %1.").arg(given.join(QStringLiteral(", "))));
}

// While this workstation is alone on the data root it may check and upgrade the tables;
// the held lock file keeps every workstation that starts meanwhile out.
void rootLockAndStartupChecks()
{
    try {
        const QString root = DataRoot();
        const QString lockPath = QDir(root).filePath(QStringLiteral("Lockout.txt"));
        const QString unable = QStringLiteral(
            "Unable to start system. Please reboot and try again.If you still get this message after you reboot then "
            "please call Tech Support.");
        if (GetNetUserCount() != 1) {
            if (QFile::exists(lockPath) && !removeUnheldLockFile(lockPath)) {
                information(QStringLiteral("Data is being updated. Please try again later."));
                StartupOK = false;
            }
            return;
        }
        if (QFile::exists(lockPath) && !removeUnheldLockFile(lockPath)) {
            information(unable);
            StartupOK = false;
        }
        if (!StartupOK)
            return;
        orv::FileLock lock = orv::FileLock::tryLockDeletable(lockPath, CurrentUserName.toUtf8());
        if (!lock) {
            information(unable);
            StartupOK = false;
            return;
        }
        PurgeDeferredFolders();
        // The rebuild marker stays while a damaged table could not be fixed, so that the
        // next start offers the check again.
        if (IsSystemUpdateNeeded(root)) {
            if (runDatabaseCheck(root))
                SetNeedRebuild(false);
            runSystemUpdate(root);
        } else if (NeedsRebuild()) {
            const int answer = orv::Messages().messageDlg(
                QStringLiteral("Do to a possible error found the last time in the system it is recomended that the main "
                               "databases be checked. Would you like to proceed with this check now?"),
                orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo);
            if (answer == orv::mrYes && runDatabaseCheck(root))
                SetNeedRebuild(false);
        }
        orv::IgnoringFailures([&] { nameUntitledDrawers(root); });
        // The drawer views and counts filter the claims by drawer and owner; without
        // these a data root of many claims reads every claim at each drawer change. A
        // root that cannot be written works on, only slower.
        for (const QString &field : {QStringLiteral("BoxID"), QStringLiteral("UserID")})
            orv::IgnoringFailures([&] { orv::db::ensureSearchIndex(root, QStringLiteral("Claims.db"), {field}); });
        // Removed while still held, so that nobody takes a lock on a file about to vanish.
        QFile::remove(lockPath);
        lock.unlock();
    } catch (...) {
        // A failure here must not keep the program from starting; the check and the
        // upgrade report their own problems.
    }
}

void buildNewMessagesLookup()
{
    newMessagesQuery = new orv::db::Query(QLatin1String(kDataRootAlias), QString());
    QStringList sql;
    for (const char *line : kNewMessagesSql)
        sql << QLatin1String(line);
    newMessagesQuery->setSql(sql.join(QLatin1Char('\n')));
    newMessagesQuery->open();
    FolderTable->addLookupField(QStringLiteral("NewMessages"), orv::db::FieldType::Long, 0, QStringLiteral("SRVClaimId"),
                                newMessagesQuery, QStringLiteral("SRVClaimId"), QStringLiteral("NewMessages"), true);
    FolderTable->onCalcFields = [](orv::db::DataSet &claims) {
        orv::db::Field *count = claims.findField(QStringLiteral("NewMessages"));
        if (count && count->isNull())
            count->setAsInteger(0);
    };
}

void labelClaimFields()
{
    static const char *const fields[] = {"PolicyNumber", "DReceived", "DAssigned",   "DClosed",
                                         "DInspected",   "CatNumber", "LCity",       "LState",
                                         "LZip",         "TypeOfClaim", "TypeOfLoss"};
    int id = 15062;
    for (const char *name : fields) {
        if (orv::db::Field *f = FolderTable->findField(QLatin1String(name)))
            f->setDisplayLabel(LoadStr(id));
        ++id;
    }
}


} // namespace

bool CheckResourceDll()
{
    try {
        const auto nameOf = GetEstimatingServices().resourceDllName;
        if (!nameOf)
            return false;
        const QString prefix = QStringLiteral(":/") + nameOf() + QLatin1Char('/');
        for (const char *picture : {"Logo_BMP", "Wall_BMP", "About_BMP"})
            if (!QFile::exists(prefix + QLatin1String(picture) + QStringLiteral(".png")))
                return false;
        return true;
    } catch (...) {
        return false;
    }
}

void InitCommonData(QObject *mainWindow)
{
    if (!CheckResourceDll()) {
        StartupOK = false;
        const auto nameOf = GetEstimatingServices().resourceDllName;
        orv::Messages().showMessage((nameOf ? nameOf() : QStringLiteral("KVW_RES.DLL")) +
                                    QStringLiteral(" is Missing or Corrupt. Please call Tech Support."));
    }
    bufferList.clear();
    const QString ownerFilter = QLatin1String(kOwnerFilter);
    DBRegistry = new TKVWDBRegistry(DataRoot(), ownerFilter, ownerFilter, ownerFilter, ownerFilter);
    AreaTable = nullptr;
    CurrentUserID = -1;

    CabinetTable = new orv::db::Table(QLatin1String(kDataRootAlias), QStringLiteral("Boxes.db"), mainWindow);
    CabinetTable->setObjectName(QStringLiteral("CabinetTable"));
    if (SafeOpen(CabinetTable, 15033))
        orv::SilentAbort();

    FolderTable = new orv::db::Table(QLatin1String(kDataRootAlias), QStringLiteral("Claims.db"), mainWindow);
    FolderTable->setObjectName(QStringLiteral("FolderTable"));
    // The main window owns the table; nobody may reach it through the global once it is gone.
    QObject::connect(FolderTable, &QObject::destroyed, [] { FolderTable = nullptr; });
    if (!IsContractorEdition())
        buildNewMessagesLookup();

    if (StartupOK)
        rootLockAndStartupChecks();

    if (StartupOK) {
        FolderTable->setExclusive(false);
        if (SafeOpen(FolderTable, 15034))
            orv::SilentAbort();
        labelClaimFields();
    }

    CurrentUserName = QStringLiteral("FIXCLAIMS");
    if (!ReadUserPrefBool(QStringLiteral("FIXED"), false)) {
        FixClaimOwners();
        WriteUserPrefBool(QStringLiteral("FIXED"), true);
    }
    AllocTrackedMem(genericBuffer, kGenericBufferSize, QLatin1String(kGenericBufferTag));
}

void DoneCommonData()
{
    if (CabinetTable) {
        if (SafeClose(CabinetTable, 999))
            orv::SilentAbort();
        orv::FreeIgnoringFailures(CabinetTable);
    }
    if (FolderTable && SafeClose(FolderTable, 999))
        orv::SilentAbort();
    orv::FreeIgnoringFailures(DBRegistry);
    if (genericBuffer) {
        orv::IgnoringFailures([] { FreeTrackedMem(genericBuffer, kGenericBufferSize, QLatin1String(kGenericBufferTag)); });
        genericBuffer = nullptr;
    }
    if (newMessagesQuery) {
        orv::IgnoringFailures([] { newMessagesQuery->close(); });
        orv::FreeIgnoringFailures(newMessagesQuery);
    }
}

bool FindDrawerRow(int drawerId)
{
    if (!CabinetTable || !CabinetTable->active())
        return false;
    orv::db::Field *boxId = CabinetTable->fieldByName(QStringLiteral("BoxID"));
    for (CabinetTable->first(); !CabinetTable->eof(); CabinetTable->next())
        if (boxId->asInteger() == drawerId)
            return true;
    return false;
}

namespace {

// The claims whose owner differs from their drawer's (`drawerOwners`: drawer → owner), by
// their ClaimId in ascending order, found by the engine's SQL, which reads the three
// columns instead of every claim's whole row. False when a claim to repair has no ClaimId
// to be found by.
bool claimsToRepair(const std::unordered_map<int, int> &drawerOwners, std::vector<int> &claimIds)
{
    std::map<int, QStringList> drawersOf;
    for (const auto &[drawer, owner] : drawerOwners)
        drawersOf[owner] << QString::number(drawer);
    for (const auto &[owner, drawers] : drawersOf) {
        // A claim without a drawer number reads as drawer 0.
        const QString inDrawers = QStringLiteral("(BoxID IN (") + drawers.join(QLatin1Char(',')) + QStringLiteral("))")
                                  + (drawers.contains(QStringLiteral("0")) ? QStringLiteral(" OR (BoxID IS NULL)") : QString());
        orv::db::Query query(FolderTable->databaseName(),
                             QStringLiteral("SELECT ClaimId FROM Claims WHERE (") + inDrawers
                                 + QStringLiteral(") AND ((UserID IS NULL) OR (UserID <> :Owner))"));
        query.setParam(QStringLiteral("Owner"), owner);
        if (SafeOpen(&query, 999))
            orv::SilentAbort();
        orv::db::Field *id = query.fieldByName(QStringLiteral("ClaimId"));
        for (query.first(); !query.eof(); query.next()) {
            if (id->isNull())
                return false;
            claimIds.push_back(id->asInteger());
        }
        SafeClose(&query, 999);
    }
    std::sort(claimIds.begin(), claimIds.end());
    return true;
}

} // namespace

void FixClaimOwners()
{
    // The repair belongs to the claim list: when the list could not be opened, the start
    // has failed and its handling takes over from here.
    if (!FolderTable->active())
        throw orv::EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset: FolderTable"));
    // Each claim takes the owner of its drawer. The drawers are read once (the first row of
    // a drawer number counts, as a search finds it), and only the claims whose owner differs
    // are written, in short transactions: one durable write per claim made the first start
    // of a large data root take minutes.
    std::unordered_map<int, int> drawerOwners;
    {
        orv::db::Field *boxId = CabinetTable->fieldByName(QStringLiteral("BoxID"));
        orv::db::Field *owner = CabinetTable->fieldByName(QStringLiteral("UserID"));
        for (CabinetTable->first(); !CabinetTable->eof(); CabinetTable->next())
            drawerOwners.emplace(boxId->asInteger(), owner->asInteger());
    }
    std::vector<int> claimIds;
    const bool byClaimId = claimsToRepair(drawerOwners, claimIds);
    if (byClaimId && claimIds.empty())
        return;
    // The claims are written on a table of their own, without the claim list's looked-up
    // columns, which each row would compute for nothing; the list reads the result after.
    {
        orv::db::Table claims(FolderTable->databaseName(), FolderTable->tableName());
        if (SafeOpen(&claims, 999))
            orv::SilentAbort();
        orv::db::Field *claimBox = claims.fieldByName(QStringLiteral("BoxID"));
        orv::db::Field *claimOwner = claims.fieldByName(QStringLiteral("UserID"));
        orv::db::BulkWrite batch(claims, 5000);
        // Each claim found is read alone; only a claim without a ClaimId makes every claim
        // be gone through.
        size_t next = 0;
        const auto nextClaim = [&]() -> bool {
            if (!byClaimId) {
                if (next++ == 0)
                    claims.first();
                else
                    claims.next();
                return !claims.eof();
            }
            while (next < claimIds.size())
                if (claims.findKey({claimIds[next++]}))
                    return true;
            return false;
        };
        while (nextClaim()) {
            const auto drawer = drawerOwners.find(claimBox->asInteger());
            if (drawer == drawerOwners.end())
                continue;
            if (!claimOwner->isNull() && claimOwner->asInteger() == drawer->second)
                continue;
            if (SafeEdit(&claims, 999))
                orv::SilentAbort();
            claimOwner->setAsInteger(drawer->second);
            if (SafePost(&claims, 999))
                orv::SilentAbort();
            batch.rowDone();
        }
        batch.commit();
    }
    FolderTable->refresh();
}

void RefreshNewMessages()
{
    if (IsContractorEdition() || !newMessagesQuery)
        return;
    newMessagesQuery->close();
    newMessagesQuery->open();
    if (FolderTable && FolderTable->active())
        FolderTable->refresh();
}

void RunClaimsRootUpdate()
{
    if (GetMaintenanceServices().runAuxFileValidation)
        GetMaintenanceServices().runAuxFileValidation(DataRoot());
    else
        RunAuxFileValidation(DataRoot());
}

bool AllocTrackedMem(void *&block, std::size_t size, const QString &tag)
{
    block = std::malloc(size);
    if (!block) {
        orv::Messages().showMessage(QStringLiteral("Out of memory : ") + tag);
        throw std::bad_alloc();
    }
    bufferList.push_back(block);
    return true;
}

void FreeTrackedMem(void *&block, std::size_t size, const QString &tag)
{
    Q_UNUSED(size);
    Q_UNUSED(tag);
    const auto it = std::find(bufferList.begin(), bufferList.end(), block);
    if (it == bufferList.end()) {
        orv::Messages().showMessage(QStringLiteral("Bad Pointer Freed"));
        return;
    }
    bufferList.erase(it);
    std::free(block);
}
