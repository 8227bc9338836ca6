#pragma once
// The engine's session: the aliases (a name standing for a folder) and the folders that
// the engine itself uses. One session per program.

#include <QHash>
#include <QString>
#include <QStringList>

namespace orv::db {

class Session {
public:
    static Session &instance();

    void setAlias(const QString &name, const QString &folder);
    void removeAlias(const QString &name);
    bool hasAlias(const QString &name) const;
    QString aliasPath(const QString &name) const; // empty when there is no such alias
    QStringList aliasNames() const;

    // A database name is an alias or a folder; this gives the folder.
    QString databaseFolder(const QString &databaseName) const;

    // The folder where the engine keeps the private files of this program.
    const QString &privateDir() const { return m_privateDir; }
    // Throws EDBEngineError when `dir` is not an existing folder that can be written.
    void setPrivateDir(const QString &dir);
    // The network folder through which workstations sharing the data root coordinate
    // their locks; setting it joins the list of programs running there.
    QString netDir() const;
    void setNetDir(const QString &dir);

private:
    QHash<QString, std::pair<QString, QString>> m_aliases; // upper-cased name -> (name, folder)
    QString m_privateDir;
};

// The path of table `tableName` (with or without ".db") in `folder`: an existing file is
// found without regard to case; otherwise the name as given, with ".db" added when it
// has no extension.
QString findTableFile(const QString &folder, const QString &tableName);
// The table's base name: the file name without folder and extension.
QString tableBaseName(const QString &tableName);
// Finds an existing file or folder `name` in `folder` without regard to case; empty when none.
QString findEntryNoCase(const QString &folder, const QString &name);

// While one lives (on this thread), the case-insensitive look-up lists each folder once
// and answers from that list: for work that asks about the same folder's files many times
// over (the system-file update of a claim folder). A name the list has is still checked on
// the disk; files that the engine makes go under the name asked for, which is found
// directly. Whoever adds files to a folder otherwise, under another case, calls forget().
class FolderListingScope {
public:
    FolderListingScope();
    ~FolderListingScope();
    FolderListingScope(const FolderListingScope &) = delete;
    FolderListingScope &operator=(const FolderListingScope &) = delete;

    // Drops the lists read so far.
    void forget();

    // The real name of `name` in `folder`, from the folder's list (made on first use).
    QString find(const QString &folder, const QString &name);

private:
    QHash<QString, QHash<QString, QString>> m_folders; // folder -> folded name -> name
    FolderListingScope *m_outer;
};

} // namespace orv::db
