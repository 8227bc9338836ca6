#pragma once
// Locks between workstations that share a data root. Every lock is a byte-range lock on
// a lock file in the network folder, so the operating system drops it when its program
// ends: a crashed workstation never blocks the others.
//
//  - ORVUSERS.LCK: byte k is held by the program in entry k of the list of programs
//    running on the data root; ORVUSERS.NAM holds each entry's user name.
//  - locks/<key>.lck, one per table file: byte 0 is held shared by every open of the table
//    and exclusively by an exclusive open; byte 1 + k is held (shared) while program k has
//    the table open, which names the table's users; byte kRecordBase + row is held
//    exclusively while a dataset edits that row.
//
// The tables of a scratch folder (ScratchFolder) take no locks: no other program sees them.

#include "platform/core/FileLock.h"

#include <QString>
#include <QStringList>

namespace orv::db {

class NetLocks {
public:
    static constexpr int kMaxPrograms = 1024;
    static constexpr qint64 kRecordBase = 4096;

    static NetLocks &instance();

    // Joins the list of running programs in `netDir` (made when missing) under `userName`.
    // A second call with another folder leaves the first list. Throws EFileError when the
    // folder cannot be used.
    void attach(const QString &netDir, const QString &userName);
    void detach();
    const QString &netDir() const { return m_netDir; }
    int entry() const { return m_entry; } // -1 when not attached
    // The user name written for this program (after a login, the user's name).
    void setUserName(const QString &userName);
    const QString &userName() const { return m_userName; }

    // User names of the running programs, in entry order, duplicates kept.
    QStringList netUserNames() const;

    // The lock file of the table file at `tablePath`. Without a network folder the lock
    // files are in a folder of the user's own in the temporary folder; throws EFileError
    // when that folder is a link or another user's.
    QString lockFileFor(const QString &tablePath) const;
    // User names of the programs that have the table open, in entry order, each once.
    QStringList tableUsers(const QString &tablePath) const;
    // True when any dataset (of any program, this one included) has the table open.
    bool tableInUse(const QString &tablePath) const;

    // The locks one open dataset holds on its table.
    struct OpenLock {
        FileLock open;
        FileLock user;
    };
    // Takes the open lock of a table: shared, or exclusive. Throws EDBEngineError
    // (ErrLocked) when the table is opened exclusively elsewhere, or, for an exclusive
    // open, when anyone else has it open.
    OpenLock openTable(const QString &tablePath, bool exclusive) const;
    // Locks one row for editing; throws EDBEngineError (ErrLocked) when someone else edits it.
    // `file` keeps the table's lock file open from one row's lock to the next (one open
    // dataset's rows, one at a time each): it is opened when empty, and again when its path
    // no longer names it (a lock folder cleaned away and made anew) or another lock file is due.
    FileLock lockRecord(const QString &tablePath, qint64 row, std::shared_ptr<const LockFile> &file) const;

private:
    QString usersFile() const;
    QString namesFile() const;
    QString readName(int entry) const;
    void writeName();

    QString m_netDir;
    QString m_userName;
    int m_entry = -1;
    FileLock m_entryLock;
};

// The operating system's name of the user running this program.
QString systemUserName();

} // namespace orv::db
