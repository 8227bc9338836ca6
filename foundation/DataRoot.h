#pragma once
// The data root and its aliases, and the folder paths that the rest of the program asks
// for: the folder of an alias, of the current drawer and of the current claim; unique
// folder and file names; the programs running on the data root.

#include <QString>
#include <QStringList>

#include <functional>

namespace orv::db {
class Table;
}

// Alias names.
inline constexpr const char *kDataRootAlias = "DUZURIRIVAD";
inline constexpr const char *kEmptyAlias = "KVWEMPTY";
inline constexpr const char *kNewSetupAlias = "KVWNEWSETUP";
// Keys of DBAlias.ini by edition.
inline constexpr const char *kAdjusterAliasKey = "DUZURIRIVAD";
inline constexpr const char *kContractorAliasKey = "KVCCLAIMSDB";

// The program's own folder, where the dialogs library and the helper programs lie and where
// older layouts keep the settings files (settable for tests and tools).
QString ProgramDir();
void SetProgramDir(const QString &dir);

// The value of [BDEAlias] `key` in DBAlias.ini (the user's, else the system's, else the one
// beside the program: SettingsFiles.h); empty when missing.
QString ReadDBAliasIni(const QString &key);
// Points the three aliases at the data root named in DBAlias.ini under `key`, and joins
// the data root's network folder.
void SetupAliases(const QString &key);
// The folder of an alias; empty when there is no such alias.
QString GetAliasDir(const QString &alias);
// The data root (the folder of the data-root alias).
QString DataRoot();
// Points the data-root alias at `dataRoot` for its lifetime and puts back what it was
// (the set-up program fills a data root that no alias names yet).
class ScopedDataRootAlias {
public:
    explicit ScopedDataRootAlias(const QString &dataRoot);
    ~ScopedDataRootAlias();
    ScopedDataRootAlias(const ScopedDataRootAlias &) = delete;
    ScopedDataRootAlias &operator=(const ScopedDataRootAlias &) = delete;

private:
    QString m_previous;
};

// The global drawer and claim tables, whose current rows are the current drawer and the
// current claim; null until the shared start-up state opens them.
extern orv::db::Table *CabinetTable;
extern orv::db::Table *FolderTable;

// The folder of the current drawer and of the current claim; empty when their table is
// not open.
QString GetDrawerDir();
QString GetClaimDir();

// Finds `relative` below `root` component by component without regard to case; parts
// that do not exist keep the spelling given.
QString ResolvePath(const QString &root, const QString &relative);

// True when `path` (absolute, or relative to the data root) lies in the data root's
// KVWUSER, TRASH or INBOX folder or is one of them. Guards every deletion or move of a
// folder named by table rows, which may come from imported claims.
bool IsClaimStoragePath(const QString &path);

// Makes a new folder parent/<n><extension> (n a random number below 65535) and returns
// its bare name; empty when no free name was found. A name is taken when the parent holds
// it without regard to case; a loop that makes many folders in one parent may answer that
// from its own list instead (`taken`, given the name).
QString CreateUniqueFolder(const QString &parent, const QString &extension,
                           const std::function<bool(const QString &name)> &taken = {});
// A bare name <n><extension> that no file in `folder` has; creates nothing.
QString MakeUniqueFileName(const QString &folder, const QString &extension);

// The user names of the programs running on the data root, in list order.
void GetNetUserNames(QStringList &names);
int GetNetUserCount();
