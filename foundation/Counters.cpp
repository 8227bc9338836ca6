#include "foundation/Counters.h"

#include "foundation/ClaimFiles.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/HigherServices.h"
#include "foundation/IniData.h"
#include "foundation/SafeOps.h"
#include "foundation/StringTable.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDir>

namespace {

using orv::db::Field;
using orv::db::Table;

constexpr int kCounterTableMsg = 912;   // "Autoincs.db"
constexpr int kGlobalCounterMsg = 15061; // "Common:GetGAutoInc:Post Ttable"
constexpr int kNewDrawerNameMsg = 15026;
constexpr int kLocalMsg = 15028;
constexpr int kAppendCabinetMsg = 15060;
constexpr int kHighestEditMsg = 15054;
constexpr int kHighestPostMsg = 15055;
constexpr int kCustomEditMsg = 15056;
constexpr int kCustomPostMsg = 15057;

// The next number of a counter that never hands out a number at or below its base.
int nextAboveBase(const Field &f, int base)
{
    const int stored = f.asInteger();
    return stored < base ? base + 1 : stored + 1;
}

// Moves counter `slot` in the counter table of `folder` from the stored value to
// `next(value)` and returns the new value.
template <typename Next>
int moveCounter(const QString &folder, int slot, int editPostMsg, Next next)
{
    Table table(folder, LoadStr(kCounterTableMsg));
    if (SafeOpen(&table, SGeneralDatabaseException))
        orv::SilentAbort();
    table.first();
    // The value is read only once the row is in edit mode: the edit re-reads the stored
    // row and locks it, so a second workstation cannot read the same value meanwhile; it
    // is refused ("Table In Use On The Network") and its command stops.
    if (SafeEdit(&table, editPostMsg))
        orv::SilentAbort();
    Field *counter = table.fieldByName(QStringLiteral("Auto%1").arg(slot + 1));
    const int value = next(counter->asInteger());
    counter->setAsInteger(value);
    if (SafePost(&table, editPostMsg))
        orv::SilentAbort(); // closing the table drops the change and the lock
    if (SafeClose(&table, SGeneralDatabaseException))
        orv::SilentAbort();
    return value;
}

// Stores the next value of a counter field of the current area row and returns it. The
// row is put into edit mode (unless the caller has it there) before the field is read.
template <typename Next>
auto nextAreaCounter(const QString &fieldName, int editMsg, int postMsg, Next next)
{
    if (!AreaTable || !AreaTable->active())
        throw orv::EDatabaseError(QStringLiteral("No area table is open."));
    const bool callerEdits = IsInEditMode(AreaTable);
    if (!callerEdits && SafeEdit(AreaTable, editMsg))
        orv::SilentAbort();
    try {
        Field *field = AreaTable->fieldByName(fieldName);
        const auto value = next(*field);
        field->setValue(value);
        if (!callerEdits && SafePost(AreaTable, postMsg))
            orv::SilentAbort();
        return value;
    } catch (const orv::Exception &) {
        // Leave the shared area table as it was: drop the edit that was started here.
        if (!callerEdits && IsInEditMode(AreaTable)) {
            try {
                AreaTable->cancel();
            } catch (const orv::Exception &) {
            }
        }
        throw;
    }
}

// The default location and mark-up factors of a new drawer, for building and contents.
void writeDrawerFactors(const QString &folder)
{
    TIniData settings(folder);
    settings.Open();
    for (const char *group : {"LocFacBxxx", "LocFacCxxx"}) {
        const QString g = QLatin1String(group);
        settings.WriteBool(g, QStringLiteral("Saved at least once"), true);
        for (const char *item : {"EL1", "EL2", "EL3"})
            settings.WriteString(g, QLatin1String(item), QStringLiteral("100.00"));
        for (const char *item : {"EM1", "EM2", "EM3"})
            settings.WriteString(g, QLatin1String(item), QStringLiteral("0"));
        for (const char *item : {"E1", "E2", "E3"})
            settings.WriteString(g, QLatin1String(item), QStringLiteral("100.00"));
        settings.WriteString(g, QStringLiteral("Basis"), QStringLiteral("SYSTEM DEFAULT"));
    }
    settings.Close();
}

void fillNewDrawerRow(Table *cabinet, int userId, const QString &folderName)
{
    auto set = [cabinet](const char *name, const QVariant &value) {
        cabinet->fieldByName(QLatin1String(name))->setValue(value);
    };
    set("BoxName", LoadStr(kNewDrawerNameMsg));
    set("BoxID", GetGAutoInc(0));
    set("UserID", userId);
    set("AutoGen", false);
    set("AutoNumber", 1);
    for (const char *flag : {"Locked", "Read", "Write", "Local"})
        set(flag, true);
    set("DataPath", folderName);
    set("Location", LoadStr(kLocalMsg));
    set("FolderCount", 0);
    set("UseTemplate", true);
    set("B_UseFirst", false);
    set("C_UseFirst", false);
    for (const char *factor : {"B_MLF", "B_LLF", "B_ELF", "C_MLF", "C_LLF", "C_ELF"})
        set(factor, 100.0);
    set("B_BASIS", QStringLiteral("SYSTEM DEFAULT"));
    set("C_BASIS", QStringLiteral("SYSTEM DEFAULT"));
}

} // namespace

int GetGAutoInc(int slot)
{
    return moveCounter(DataRoot(), slot, kGlobalCounterMsg, [](int v) { return v + 1; });
}

int ReserveGAutoInc(int slot, int count)
{
    return moveCounter(DataRoot(), slot, kGlobalCounterMsg, [count](int v) { return v + count; }) - count + 1;
}

void ReturnGAutoInc(int slot, int reservedLast, int lastUsed)
{
    if (lastUsed < reservedLast)
        moveCounter(DataRoot(), slot, kGlobalCounterMsg, [=](int v) { return v == reservedLast ? lastUsed : v; });
}

int GetClaimAutoInc(int slot) { return GetClaimFolderAutoInc(GetClaimDir(), slot); }

int GetClaimFolderAutoInc(const QString &claimFolder, int slot)
{
    return moveCounter(claimFolder, slot, SGeneralDatabaseException, [](int v) { return v + 1; });
}

double GetNextHighest()
{
    return nextAreaCounter(QStringLiteral("HighestPicked"), kHighestEditMsg, kHighestPostMsg,
                           [](const Field &f) { return f.asFloat() + 5; });
}

int GetNextCustom()
{
    return nextAreaCounter(QStringLiteral("HighestCustom"), kCustomEditMsg, kCustomPostMsg,
                           [](const Field &f) { return nextAboveBase(f, kCustomItemBase); });
}

int GetNextSplit()
{
    return nextAreaCounter(QStringLiteral("HighestSplit"), kCustomEditMsg, kCustomPostMsg,
                           [](const Field &f) { return nextAboveBase(f, kSplitItemBase); });
}

bool AreaCountersBelowBases(const orv::db::DataSet &areas)
{
    return areas.fieldByName(QStringLiteral("HighestCustom"))->asInteger() < kCustomItemBase
           || areas.fieldByName(QStringLiteral("HighestSplit"))->asInteger() < kSplitItemBase;
}

void RaiseAreaCountersToBases(orv::db::DataSet &areas)
{
    for (const auto &[name, base] : {std::pair{"HighestCustom", kCustomItemBase}, std::pair{"HighestSplit", kSplitItemBase}}) {
        Field *field = areas.fieldByName(QLatin1String(name));
        if (field->asInteger() < base)
            field->setAsInteger(base);
    }
}

void AddDrawer(int userId, QString &drawerName)
{
    if (!CabinetTable || !CabinetTable->active())
        throw orv::EDatabaseError(QStringLiteral("The drawer table is not open."));
    const QString userDir = ResolvePath(DataRoot(), QStringLiteral("KVWUSER"));
    const QString folderName = CreateUniqueFolder(userDir, QStringLiteral(".KVD"));
    if (folderName.isEmpty()) {
        orv::Messages().messageDlg(QStringLiteral("Could Not Make New Cabinet"), orv::MsgDlgType::Error, orv::mbOK, 0);
        return;
    }
    const QString folder = QDir(userDir).filePath(folderName);
    const orv::db::Bookmark before = CabinetTable->bookmark();

    // Leaves no row and no folder: a folder that cannot be removed now is removed at the
    // next start.
    auto abandon = [&] {
        SafeCancel(CabinetTable, SGeneralDatabaseException);
        drawerName = LoadStr(SCancelMark);
        if (before.isValid() && CabinetTable->bookmarkValid(before))
            CabinetTable->gotoBookmark(before);
        orv::db::deleteFilesByMask(folder, QStringLiteral("Inidata.*"));
        if (!QDir(userDir).rmdir(folderName))
            DeferFolderDelete(folder);
    };

    bool accepted = false;
    try {
        if (SafeAppend(CabinetTable, kAppendCabinetMsg))
            orv::SilentAbort();
        fillNewDrawerRow(CabinetTable, userId, folderName);
        writeDrawerFactors(folder);
        const auto dialog = GetDialogServices().drawerProperties;
        accepted = dialog ? dialog(CabinetTable) : true;
        // A row that cannot be posted is abandoned like a cancelled one.
        if (accepted && SafePost(CabinetTable, SGeneralDatabaseException))
            orv::SilentAbort();
    } catch (const orv::Exception &) {
        abandon();
        throw;
    }
    if (!accepted) {
        abandon();
        return;
    }
    drawerName = CabinetTable->fieldByName(QStringLiteral("BoxName"))->asString();
}

void RefreshShadowBoxes()
{
    const QString drawerDir = GetDrawerDir();
    if (!IsClaimStoragePath(drawerDir))
        return;
    CopyEmptyClaimComponent(drawerDir, QStringLiteral("boxes.*"));

    Table shadow(drawerDir, QStringLiteral("Boxes.db"));
    shadow.setObjectName(QStringLiteral("RefreshShadowBoxes"));
    if (SafeOpen(&shadow, SGeneralDatabaseException))
        orv::SilentAbort();
    shadow.first();
    const bool failed = shadow.isEmpty() ? SafeAppend(&shadow, SGeneralDatabaseException)
                                         : SafeEdit(&shadow, SGeneralDatabaseException);
    if (failed)
        orv::SilentAbort();
    CopyRecordFields(CabinetTable, &shadow);
    if (SafePost(&shadow, SGeneralDatabaseException) || SafeClose(&shadow, SGeneralDatabaseException))
        orv::SilentAbort();
}
