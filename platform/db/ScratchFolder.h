#pragma once
// A folder of scratch copies of tables that only this program works on, and that are
// put in place of the real ones afterwards (or thrown away): the system-file update
// changes a claim folder's tables in one and then replaces them as one unit. While one
// is registered, the engine writes the tables in it without forcing anything to the disk
// and keeps their rollback journals in memory (a kill leaves copies that nobody uses),
// and takes no locks between workstations on them (no other program knows the folder).

#include <QString>
#include <QStringList>

namespace orv::db {

class ScratchFolder {
public:
    // Registers `folder` (which exists) for this scope's lifetime. At its end the engine
    // lets go of the connections to the folder's files (their holders keep them).
    explicit ScratchFolder(const QString &folder);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    // True when the file at `path` (as given, or its real path) lies in a registered folder.
    static bool holds(const QString &path);

private:
    QStringList m_prefixes;
};

} // namespace orv::db
