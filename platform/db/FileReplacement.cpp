/*
 * Replaces a set of files in one folder so that a run cut short can be completed later. The staged
 * files are synced and a journal of the moves is put in place; then finishMoves reads that journal
 * back from disk and carries it out. Recovery calls the same finishMoves, so the normal run and
 * the repair follow one path. The journal is the only state they share, and the order of syncs,
 * renames and removal is what makes it reliable.
 */
#include "platform/db/FileReplacement.h"

#include "platform/core/Errors.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteDb.h"
#include "platform/db/TableOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::db {

namespace {

const QString kJournal = QStringLiteral(".replacing.journal");
const QString kStagedSuffix = QStringLiteral(".staged");

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

[[noreturn]] void fail(const QString &folder, const QString &what)
{
    throw EFileError(QStringLiteral("Could not replace the files of %1: %2").arg(folder, what));
}

// A file name that stays inside the folder.
bool plainName(const QString &name)
{
    // Names are joined to the folder path, also when read back from the journal, so a slash or
    // ".." would let a move reach outside the folder.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..");
}

void moveInto(const QString &folder, const QString &staged, const QString &final, bool held)
{
    const QDir dir(folder);
    const QString from = dir.filePath(staged), to = dir.filePath(final);
    if (!QFileInfo::exists(from))
        return; // moved before the kill
    // Only an existing table takes this way; other files are simply replaced by the rename.
    if (final.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) && QFileInfo::exists(to)) {
        // The caller's own exclusive lock would refuse the deletion: the rename below
        // replaces the table while nobody else can open it.
        if (held)
            releaseConnections(to);
        else
            deleteTable(folder, final);
    }
    // A rollback journal of the old table must not be rolled into the new one.
    QFile::remove(to + QStringLiteral("-journal"));
    // rename() puts the new file under the final name in one step, so a held table or an ordinary
    // file is there either old or new, not half written.
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        fail(folder, QStringLiteral("%1: %2").arg(final, QString::fromLocal8Bit(std::strerror(errno))));
}

bool finishMoves(const QString &folder, const QStringList &held);

// To be called only when no journal is pending, since it deletes staged files without asking
// whether one names them.
void removeStrays(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral(".*") + kStagedSuffix, QStringLiteral(".*.journal.new")},
                                             QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
}

} // namespace

void syncFile(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void copyFileUnsynced(const QString &from, const QString &to)
{
    const auto cannot = [&] {
        throw EFileError(QStringLiteral("Error Copying File: ") + from);
    };
    const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        cannot();
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        ::close(in);
        cannot();
    }
    // The mask keeps the permission bits and drops the file type. The mode given to open() is cut
    // by the umask and ignored for an existing file, hence the fchmod() after it.
    const int out = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        ::close(in);
        cannot();
    }
    ::fchmod(out, st.st_mode & 07777);
    bool whole = true;
    for (off_t left = st.st_size; left > 0 && whole;) {
        // With null offsets the kernel advances both file positions, so the read and write loop
        // below can carry on where the ranges stopped.
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
        if (n > 0) {
            left -= n;
            continue;
        }
        if (n == 0)
            break;
        // Where the file system cannot copy ranges, the bytes go through this process.
        char buffer[65536];
        ssize_t got;
        while (whole && (got = ::read(in, buffer, sizeof buffer)) > 0)
            for (ssize_t done = 0; whole && done < got;) {
                // write() may take fewer bytes than asked: of 65536 it may accept 40000, and the
                // next round sends the other 25536.
                const ssize_t w = ::write(out, buffer + done, size_t(got - done));
                whole = w > 0;
                done += w;
            }
        // read() ends with 0 at the end of the file and with -1 on an error; only the first makes
        // the copy whole.
        whole = whole && got == 0;
        left = 0;
    }
    ::close(in);
    // close() is tested first so that it runs in either case; some file systems report a failed
    // write only there.
    if (::close(out) != 0 || !whole) {
        QFile::remove(to);
        cannot();
    }
}

QString stagedFileName(const QString &finalName, const QString &tag)
{
    // "orders.db" with the tag "ab12" becomes ".orders.db.ab12.staged". The leading dot and the
    // suffix are what removeStrays searches for, and finishMoves refuses a journal line without
    // the suffix.
    return QStringLiteral(".%1.%2").arg(finalName, tag) + kStagedSuffix;
}

void replaceFilesAsOneUnit(const QString &folder, const QList<std::pair<QString, QString>> &staged,
                           const QStringList &held)
{
    const QDir dir(folder);
    QByteArray text;
    for (const auto &[from, to] : staged) {
        // Tab and newline separate the journal's parts, so a name holding one would be read back
        // as something else.
        if (!plainName(from) || !plainName(to) || from.contains(QLatin1Char('\t')) || to.contains(QLatin1Char('\t')) ||
            from.contains(QLatin1Char('\n')) || to.contains(QLatin1Char('\n')))
            fail(folder, QStringLiteral("the name \"%1\" cannot be journalled").arg(to));
        // The contents must be on disk before a journal names them, or a power loss could leave
        // the moves to put incomplete files in place.
        syncFile(dir.filePath(from));
        text += (from + QLatin1Char('\t') + to + QLatin1Char('\n')).toUtf8();
    }
    // Marks the journal as complete. A line for a move holds a tab, so it cannot be mistaken for
    // this one.
    text += "end\n";
    // The journal is whole or absent: written under a name of its own, synced, renamed.
    const QString journal = dir.filePath(kJournal), fresh = journal + QStringLiteral(".new");
    {
        QFile file(fresh);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush() ||
            ::fsync(file.handle()) != 0) {
            file.remove();
            fail(folder, QStringLiteral("the journal cannot be written"));
        }
    }
    if (::rename(native(fresh).constData(), native(journal).constData()) != 0) {
        QFile::remove(fresh);
        fail(folder, QStringLiteral("the journal cannot be written"));
    }
    // Makes the journal's own name durable before the first old file is touched; from here on the
    // replacement is completed, not undone.
    syncFolder(folder);
    finishMoves(folder, held);
}

void replaceFilesFrom(const QString &folder, const QString &from, const QStringList &names, const QStringList &held)
{
    const QDir dir(folder);
    QList<std::pair<QString, QString>> staged;
    // One random tag serves the whole set and keeps its staged names apart from those of another
    // run.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    for (const QString &name : names) {
        const QString existing = findEntryNoCase(folder, name);
        // The spelling already in the folder wins: "ORDERS.DB" replaces an existing "orders.db"
        // under that name instead of making a second file.
        const QString final = existing.isEmpty() ? name : QFileInfo(existing).fileName();
        const QString stagedName = stagedFileName(final, tag);
        const QString source = QDir(from).filePath(name), temp = dir.filePath(stagedName);
        // rename() fails between file systems; the copy then does the work and leaves the source
        // where it was.
        if (::rename(native(source).constData(), native(temp).constData()) != 0 && !QFile::copy(source, temp)) {
            QFile::remove(temp);
            for (const auto &s : std::as_const(staged))
                QFile::remove(dir.filePath(s.first));
            fail(folder, QStringLiteral("%1 cannot be put beside its place").arg(final));
        }
        staged.append({stagedName, final});
    }
    replaceFilesAsOneUnit(folder, staged, held);
}

bool finishFileReplacement(const QString &folder)
{
    return finishMoves(folder, {});
}

namespace {

bool finishMoves(const QString &folder, const QStringList &held)
{
    const QDir dir(folder);
    const QString journal = dir.filePath(kJournal);
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly)) {
        removeStrays(folder);
        return false;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    QList<std::pair<QString, QString>> moves;
    bool complete = false;
    for (const QByteArray &line : lines) {
        if (line == "end") {
            complete = true;
            break;
        }
        const QList<QByteArray> parts = line.split('\t');
        const QString from = parts.size() == 2 ? QString::fromUtf8(parts[0]) : QString();
        const QString to = parts.size() == 2 ? QString::fromUtf8(parts[1]) : QString();
        // Stopping here leaves `complete` false, so a bad line ends in the error below before any
        // file has been moved.
        if (!plainName(from) || !plainName(to) || !from.endsWith(kStagedSuffix))
            break;
        moves.append({from, to});
    }
    // A journal that is not whole was never put in place by a rename: not ours.
    if (!complete)
        fail(folder, QStringLiteral("its journal %1 is damaged").arg(journal));
    for (const auto &[from, to] : moves)
        moveInto(folder, from, to, held.contains(to, Qt::CaseInsensitive));
    // The moves must be durable before the journal goes, or a power loss could undo a rename with
    // nothing left to repeat it.
    syncFolder(folder);
    QFile::remove(journal);
    syncFolder(folder);
    removeStrays(folder);
    return true;
}

} // namespace

} // namespace orv::db
