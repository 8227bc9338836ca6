#pragma once
// The registry of the installed cost databases. Each "db.*" folder of the data root is one
// cost database (its id.db names it, its subtrade.db lists its trades); each "gmt.*"
// folder inside it is one of its global modification tables (GMTs). The registry keeps a
// list of building databases and one of contents databases, and the one database and GMT
// that the user selected, which every screen that prices an estimate asks for.
//
// A database is listed only when it has at least one GMT.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Common base of the registry's entries.
class TKVWDataElement {
};

// One GMT of a cost database.
class TKVWGMT : public TKVWDataElement {
public:
    QString Name;
    QString Path; // the GMT folder: the database folder + "/" + the GMT folder's name
    QString Owner;
    bool ReadOnly = false;
};

// One cost database.
class TKVWDatabase : public TKVWDataElement {
public:
    // Stores the values and reads the database's GMTs (a GMT whose id.db cannot be read
    // is left out) and its highest trade and subtrade numbers. Raises the silent abort
    // when subtrade.db cannot be opened (the safe open showed its message).
    TKVWDatabase(const QString &name, const QString &path, const QString &owner, bool readOnly);

    QString Name;
    QString Path; // the root + "/" + the folder's name
    QString Owner;
    bool ReadOnly = false;
    quint8 Kind = 0;            // 0 building or commercial, 1 mobile home; 0 for contents
    bool IsReplacement = false; // contents databases of type "REPLACEMENT"
    qint32 HighestTrade = -1;   // -1 when subtrade.db has no rows
    qint32 HighestSubtrade = -1;
    std::vector<std::unique_ptr<TKVWGMT>> GMTs; // in folder-scan order
};

// A contents database; `type` is its id.db Type ("CONTENTS" or "REPLACEMENT").
class TKVWContentsDB : public TKVWDatabase {
public:
    TKVWContentsDB(const QString &name, const QString &path, const QString &owner, bool readOnly,
                   const QString &type);
};

// A building database (building, commercial or mobile home).
class TKVWBuildingDB : public TKVWDatabase {
public:
    TKVWBuildingDB(const QString &name, const QString &path, const QString &owner, bool readOnly, quint8 kind);
};

class TKVWDBRegistry {
public:
    // Stores the root and the owner filters (an empty filter admits every owner) and scans.
    TKVWDBRegistry(const QString &rootDir, const QString &buildingOwner, const QString &contentsOwner,
                   const QString &mobileHomeOwner, const QString &commercialOwner);
    TKVWDBRegistry(const TKVWDBRegistry &) = delete;
    TKVWDBRegistry &operator=(const TKVWDBRegistry &) = delete;

    // Re-reads the folders. The selection is cleared, as its entries are gone.
    void Rescan();
    void ClearSelection();
    // Appends the names of the building databases (when ShowBuilding), then of the
    // contents databases (when ShowContents).
    void GetDatabaseNames(QStringList &names) const;
    // Appends the GMT names of the first building database named exactly `databaseName`,
    // or else of the first such contents database.
    void GetGMTNames(QStringList &names, const QString &databaseName) const;
    // Selects a database and one of its GMTs; true only when both were found. Building
    // databases compare names without regard to case, contents databases exactly. A
    // database may stay selected without a GMT.
    bool Select(const QString &databaseName, const QString &gmtName);
    // True when a database of exactly that name exists and, when `gmtName` is not empty,
    // has a GMT of exactly that name.
    bool Exists(const QString &databaseName, const QString &gmtName) const;
    bool IsGMTWritable() const;
    // True when the selected GMT's owner is none of the built-in ones (case ignored).
    bool IsUserGMT() const;
    QString GetDatabaseDir() const;
    QString GetGMTDir() const;
    QString GetDatabaseName() const;
    QString GetGMTName() const;

    QString RootDir;
    QString BuildingOwner, ContentsOwner, MobileHomeOwner, CommercialOwner;
    bool Selected = false;
    bool DatabaseSelected = false;
    bool GMTSelected = false;
    QString SelectedKind; // "BUILDING" or "CONTENTS"
    bool ShowContents = true;
    bool ShowBuilding = true;
    std::vector<std::unique_ptr<TKVWContentsDB>> ContentsList;
    std::vector<std::unique_ptr<TKVWBuildingDB>> BuildingList;
    TKVWDatabase *SelectedDatabase = nullptr;
    TKVWGMT *SelectedGMT = nullptr;

private:
    void scanFolder(const QString &folder);
    // Selects in `list` a database and one of its GMTs whose names match.
    template <typename List>
    bool selectIn(const List &list, const QString &kind, const QString &databaseName, const QString &gmtName,
                  Qt::CaseSensitivity cs);
    const TKVWDatabase *findExact(const QString &databaseName) const;
};
