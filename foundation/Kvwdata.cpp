/*
 * Scans the data root for db.* folders and builds an entry for each one whose id.db can be read
 * and whose owner passes the filter for its type. Rescan hands each folder to scanFolder, and the
 * database constructor then reads the GMT folders and subtrade.db; the entry joins its list only
 * if a GMT was found. Select walks the same lists and keeps plain pointers into them, while the
 * lists own the objects. Those pointers therefore live only until the next Rescan, which clears
 * them first.
 */
#include "foundation/Kvwdata.h"

#include "foundation/SafeOps.h"
#include "foundation/StringTable.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/FileReplacement.h"
#include "platform/db/Table.h"

#include <QDir>

#include <algorithm>

namespace {

using orv::db::Table;

const QString kIdTable = QStringLiteral("id.db");

// Trades and subtrades 0..24: the size of the estimate totals matrix.
constexpr int kMaxTradeNumber = 24;

// The owners of the databases and GMTs that come with the program.
constexpr const char *kBuiltInOwners[] = {"ORVANE", "PWB", "VELTRUM"};

// The entries of `folder` matching `mask` without regard to case, folders and plain files
// alike, in name order (the order in which the listing of a Windows share gives them).
QStringList matchingEntries(const QString &folder, const QString &mask)
{
    // QDir matches name filters without regard to case unless QDir::CaseSensitive is given, so the
    // mask "gmt.*" finds "GMT.001" too. The name order fixes the order of the lists, and with it
    // which of two equally named entries is found first.
    return QDir(folder).entryList({mask}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name | QDir::IgnoreCase);
}

QString text(const Table &table, const char *field)
{
    return table.fieldByName(QLatin1String(field))->asString();
}

bool flag(const Table &table, const char *field)
{
    return table.fieldByName(QLatin1String(field))->asBoolean();
}

// The case-insensitive form compares upper-cased copies, so "Base" equals "BASE"; the other form
// needs the exact spelling.
bool sameName(const QString &a, const QString &b, Qt::CaseSensitivity cs)
{
    return cs == Qt::CaseSensitive ? a == b : a.toUpper() == b.toUpper();
}

// First entry of exactly this name, or null. The list keeps ownership, so the pointer must not be
// kept across a Rescan.
template <typename List>
const TKVWDatabase *findNamed(const List &list, const QString &name)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto &db) { return db->Name == name; });
    return it == list.end() ? nullptr : it->get();
}

} // namespace

// ---------------------------------------------------------------- databases

TKVWDatabase::TKVWDatabase(const QString &name, const QString &path, const QString &owner, bool readOnly)
    : Name(name)
    , Path(path)
    , Owner(owner)
    , ReadOnly(readOnly)
{
    for (const QString &entry : matchingEntries(path, QStringLiteral("gmt.*"))) {
        const QString gmtPath = QDir(path).filePath(entry);
        // An unpacking that a kill cut short is completed before the GMT is used.
        orv::IgnoringFailures([&] { orv::db::finishFileReplacement(gmtPath); });
        Table id(gmtPath, kIdTable);
        // The safe operations return true on failure. A GMT that cannot be opened is skipped here,
        // and the database may still be listed with its other GMTs.
        if (SafeOpen(&id, SGeneralDatabaseException))
            continue;
        try {
            id.first();
            auto gmt = std::make_unique<TKVWGMT>();
            gmt->Owner = text(id, "Owner");
            gmt->ReadOnly = flag(id, "ReadOnly");
            gmt->Name = text(id, "Name");
            gmt->Path = gmtPath;
            // The GMT is added only after every field was read, so an exception from a missing
            // field cannot leave a half-filled entry in the list.
            GMTs.push_back(std::move(gmt));
            SafeClose(&id, SGeneralDatabaseException);
        } catch (const orv::Exception &) {
            // this GMT is left out; the others count
        }
    }

    Table subtrades(path, QStringLiteral("subtrade.db"));
    // Unlike an unreadable GMT, an unreadable trade table fails the whole database: the
    // constructor is left by the abort, and scanFolder drops the folder.
    if (SafeOpen(&subtrades, SGeneralDatabaseException))
        orv::SilentAbort();
    for (subtrades.first(); !subtrades.eof(); subtrades.next()) {
        // Keeps the highest number, not a count of rows: trades 0, 3 and 7 give 7. The starting
        // value of -1 survives only when there are no rows.
        HighestTrade = std::max(HighestTrade, qint32(subtrades.fieldByName(QStringLiteral("trade"))->asInteger()));
        HighestSubtrade =
            std::max(HighestSubtrade, qint32(subtrades.fieldByName(QStringLiteral("subtrade"))->asInteger()));
    }
    SafeClose(&subtrades, SGeneralDatabaseException);

    // 24 is still accepted and 25 is reported. This is a message only: construction goes on and
    // the database can still be listed. Both numbers are shown even when just one of them is over
    // the limit.
    if (HighestTrade > kMaxTradeNumber || HighestSubtrade > kMaxTradeNumber) {
        const QString max = QString::number(kMaxTradeNumber);
        orv::Messages().messageDlg(QStringLiteral("Trade/Subtrade Totaller Limit Exceeded by ") + Name + QStringLiteral(".")
                                       + QStringLiteral("\r") + QString::number(HighestTrade)
                                       + QStringLiteral(" trades in table - max allowed is ") + max + QStringLiteral(".")
                                       + QStringLiteral("\r") + QString::number(HighestSubtrade)
                                       + QStringLiteral(" subtrades in table - max allowed is ") + max
                                       + QStringLiteral("."),
                                   orv::MsgDlgType::Error, orv::mbOK, 0);
    }
}

TKVWContentsDB::TKVWContentsDB(const QString &name, const QString &path, const QString &owner, bool readOnly,
                               const QString &type)
    : TKVWDatabase(name, path, owner, readOnly)
{
    IsReplacement = type == QLatin1String("REPLACEMENT");
}

TKVWBuildingDB::TKVWBuildingDB(const QString &name, const QString &path, const QString &owner, bool readOnly,
                               quint8 kind)
    : TKVWDatabase(name, path, owner, readOnly)
{
    // Kind belongs to the base class, so it cannot stand in this constructor's initializer list
    // and is assigned once the base has been built.
    Kind = kind;
}

// ---------------------------------------------------------------- registry

TKVWDBRegistry::TKVWDBRegistry(const QString &rootDir, const QString &buildingOwner, const QString &contentsOwner,
                               const QString &mobileHomeOwner, const QString &commercialOwner)
    : RootDir(rootDir)
    , BuildingOwner(buildingOwner)
    , ContentsOwner(contentsOwner)
    , MobileHomeOwner(mobileHomeOwner)
    , CommercialOwner(commercialOwner)
{
    // Runs after the root and the owner filters are stored, because scanFolder reads them. They
    // are public members, but a change to them takes effect only at the next Rescan.
    Rescan();
}

void TKVWDBRegistry::Rescan()
{
    // The selection would refer to the entries freed here.
    ClearSelection();
    ContentsList.clear();
    BuildingList.clear();
    for (const QString &entry : matchingEntries(RootDir, QStringLiteral("db.*")))
        scanFolder(QDir(RootDir).filePath(entry));
}

// Adds at most one entry, to the list that the folder's type calls for. Each way out before the
// entry is built simply leaves the folder out, so one bad database does not stop the scan.
void TKVWDBRegistry::scanFolder(const QString &folder)
{
    Table id(folder, kIdTable);
    if (SafeOpen(&id, SGeneralDatabaseException))
        return;
    try {
        id.first();
        const QString type = text(id, "Type");
        const QString owner = text(id, "Owner");
        const QString name = text(id, "Name");
        const bool readOnly = flag(id, "ReadOnly");

        const bool contents = type == QLatin1String("CONTENTS") || type == QLatin1String("REPLACEMENT");
        // Stays 0 for building and commercial databases alike; only "MOBILE HOME" sets 1. Contents
        // databases do not use it.
        quint8 kind = 0;
        QString filter;
        if (contents) {
            filter = ContentsOwner;
        } else if (type == QLatin1String("BUILDING")) {
            filter = BuildingOwner;
        } else if (type == QLatin1String("MOBILE HOME")) {
            filter = MobileHomeOwner;
            kind = 1;
        } else if (type == QLatin1String("COMMERCIAL")) {
            filter = CommercialOwner;
        } else {
            orv::Messages().messageDlg(QStringLiteral("Unknown Database Type Found, Ignoring"),
                                       orv::MsgDlgType::Information, orv::mbOK, 0);
            SafeClose(&id, SGeneralDatabaseException);
            return;
        }
        // The owner is compared exactly, case included. With the filter "PWB", a folder owned by
        // "VELTRUM" is passed over without a message, while an empty filter lets both in.
        if (!filter.isEmpty() && filter != owner) {
            SafeClose(&id, SGeneralDatabaseException);
            return;
        }

        if (contents) {
            auto db = std::make_unique<TKVWContentsDB>(name, folder, owner, readOnly, type);
            // The GMTs are known only after construction, so the test comes here. A database
            // without any is freed at the end of this block.
            if (!db->GMTs.empty())
                ContentsList.push_back(std::move(db));
        } else {
            auto db = std::make_unique<TKVWBuildingDB>(name, folder, owner, readOnly, kind);
            if (!db->GMTs.empty())
                BuildingList.push_back(std::move(db));
        }
        SafeClose(&id, SGeneralDatabaseException);
    } catch (const orv::Exception &) {
        // this folder is left out; the scan goes on
    }
}

void TKVWDBRegistry::ClearSelection()
{
    Selected = false;
    DatabaseSelected = false;
    GMTSelected = false;
    SelectedDatabase = nullptr;
    SelectedGMT = nullptr;
}

void TKVWDBRegistry::GetDatabaseNames(QStringList &names) const
{
    if (ShowBuilding)
        for (const auto &db : BuildingList)
            names << db->Name;
    if (ShowContents)
        for (const auto &db : ContentsList)
            names << db->Name;
}

// Building databases come first, so a contents database of the same name is reached only when no
// building database has it.
const TKVWDatabase *TKVWDBRegistry::findExact(const QString &databaseName) const
{
    if (const TKVWDatabase *db = findNamed(BuildingList, databaseName))
        return db;
    return findNamed(ContentsList, databaseName);
}

void TKVWDBRegistry::GetGMTNames(QStringList &names, const QString &databaseName) const
{
    if (const TKVWDatabase *db = findExact(databaseName))
        for (const auto &gmt : db->GMTs)
            names << gmt->Name;
}

template <typename List>
bool TKVWDBRegistry::selectIn(const List &list, const QString &kind, const QString &databaseName,
                              const QString &gmtName, Qt::CaseSensitivity cs)
{
    // Every database of the name is tried in turn; the last one tried stays selected
    // when none of them has the GMT.
    for (const auto &db : list) {
        if (!sameName(db->Name, databaseName, cs))
            continue;
        DatabaseSelected = true;
        SelectedKind = kind;
        // A plain pointer into the list. It is set before the GMTs are searched, which is why a
        // database can be selected without a GMT.
        SelectedDatabase = db.get();
        for (const auto &gmt : db->GMTs) {
            if (!sameName(gmt->Name, gmtName, cs))
                continue;
            // The GMT and the overall flag are set together, and only on a full match. If two
            // databases are named "A" and only the second has GMT "X", selecting "A" and "X"
            // passes through the first and ends on the second.
            GMTSelected = true;
            SelectedGMT = gmt.get();
            Selected = true;
            return true;
        }
    }
    return false;
}

bool TKVWDBRegistry::Select(const QString &databaseName, const QString &gmtName)
{
    // The old selection goes first, so a Select that finds nothing leaves nothing selected.
    // Contents databases are tried only when the building list gave no full match; one of the same
    // name then replaces a building database that lacked the GMT.
    ClearSelection();
    return selectIn(BuildingList, QStringLiteral("BUILDING"), databaseName, gmtName, Qt::CaseInsensitive)
        || selectIn(ContentsList, QStringLiteral("CONTENTS"), databaseName, gmtName, Qt::CaseSensitive);
}

bool TKVWDBRegistry::Exists(const QString &databaseName, const QString &gmtName) const
{
    // Only the first database of the name is examined, and names must match exactly, whereas
    // Select goes through all of that name and ignores case for building databases.
    const TKVWDatabase *db = findExact(databaseName);
    if (!db)
        return false;
    if (gmtName.isEmpty())
        return true;
    return std::any_of(db->GMTs.begin(), db->GMTs.end(), [&](const auto &gmt) { return gmt->Name == gmtName; });
}

bool TKVWDBRegistry::IsGMTWritable() const
{
    return GMTSelected && SelectedGMT && !SelectedGMT->ReadOnly;
}

bool TKVWDBRegistry::IsUserGMT() const
{
    // Without a selected GMT the answer is false, the same as for a built-in owner. An empty owner
    // matches no built-in name and counts as the user's.
    if (!GMTSelected || !SelectedGMT)
        return false;
    const QString owner = SelectedGMT->Owner.toUpper();
    return std::none_of(std::begin(kBuiltInOwners), std::end(kBuiltInOwners),
                        [&](const char *builtIn) { return owner == QLatin1String(builtIn); });
}

QString TKVWDBRegistry::GetDatabaseDir() const
{
    // Answers as soon as a database is selected, even when its GMT was not found; GetGMTDir is
    // then still empty.
    return DatabaseSelected && SelectedDatabase ? SelectedDatabase->Path : QString();
}

QString TKVWDBRegistry::GetGMTDir() const
{
    return GMTSelected && SelectedGMT ? SelectedGMT->Path : QString();
}

QString TKVWDBRegistry::GetDatabaseName() const
{
    return DatabaseSelected && SelectedDatabase ? SelectedDatabase->Name : QString();
}

QString TKVWDBRegistry::GetGMTName() const
{
    return GMTSelected && SelectedGMT ? SelectedGMT->Name : QString();
}
