/*
 * Resolves names to places on disk: an alias to its folder, and a table name to a file whose case
 * may differ from the name asked for. Aliases sit in one hash keyed by upper-cased name, and a
 * database name that is no alias passes through as a folder. Table look-ups go through
 * findEntryNoCase, which tries the exact path first, then the thread's innermost
 * FolderListingScope, and reads the folder itself only when no scope is alive. The net folder is
 * held by NetLocks, not by the session.
 */
#include "platform/db/Session.h"

#include "platform/core/Errors.h"
#include "platform/db/DbErrors.h"
#include "platform/db/NetLocks.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace orv::db {

Session &Session::instance()
{
    static Session session;
    return session;
}

void Session::setAlias(const QString &name, const QString &folder)
{
    // The key is upper-cased while the value keeps the spelling given, so "Claims" and "CLAIMS"
    // are one alias, and the later call replaces both spelling and folder.
    m_aliases.insert(name.toUpper(), {name, folder});
}

void Session::removeAlias(const QString &name)
{
    m_aliases.remove(name.toUpper());
}

bool Session::hasAlias(const QString &name) const
{
    return m_aliases.contains(name.toUpper());
}

QString Session::aliasPath(const QString &name) const
{
    const auto it = m_aliases.constFind(name.toUpper());
    return it == m_aliases.constEnd() ? QString() : it->second;
}

QStringList Session::aliasNames() const
{
    QStringList out;
    for (const auto &v : m_aliases)
        out << v.first;
    out.sort(Qt::CaseInsensitive);
    return out;
}

QString Session::databaseFolder(const QString &databaseName) const
{
    if (hasAlias(databaseName))
        return aliasPath(databaseName);
    return databaseName;
}

void Session::setPrivateDir(const QString &dir)
{
    // Only a real write shows that the folder can be written: root passes every
    // permission test.
    bool usable = !dir.isEmpty() && QFileInfo(dir).isDir();
    if (usable) {
        // The probe file gets a unique name and is removed when it goes out of scope. A failed
        // probe throws before m_privateDir changes, so the earlier folder stays in use.
        QTemporaryFile probe(QDir(dir).filePath(QStringLiteral("prvXXXXXX")));
        usable = probe.open();
    }
    if (!usable)
        throw EDBEngineError(QStringLiteral("Directory is invalid or cannot be written: %1").arg(dir), ErrIo);
    m_privateDir = dir;
}

QString Session::netDir() const
{
    return NetLocks::instance().netDir();
}

void Session::setNetDir(const QString &dir)
{
    if (dir.isEmpty()) {
        NetLocks::instance().detach();
        return;
    }
    const QString name = NetLocks::instance().userName();
    NetLocks::instance().attach(dir, name.isEmpty() ? systemUserName() : name);
}

namespace {

thread_local FolderListingScope *t_listingScope = nullptr;

} // namespace

FolderListingScope::FolderListingScope() : m_outer(t_listingScope)
{
    // Scopes nest as a stack through m_outer, and the destructor puts the outer one back, so they
    // must end in reverse order on the thread that made them.
    t_listingScope = this;
}

FolderListingScope::~FolderListingScope()
{
    t_listingScope = m_outer;
}

void FolderListingScope::forget()
{
    m_folders.clear();
}

QString FolderListingScope::find(const QString &folder, const QString &name)
{
    auto it = m_folders.find(folder);
    if (it == m_folders.end()) {
        QHash<QString, QString> names;
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &e : entries) {
            const QString key = e.toCaseFolded();
            if (!names.contains(key)) // the first of names alike in all but case, as without the list
                names.insert(key, e);
        }
        it = m_folders.insert(folder, names);
    }
    const QString found = it->value(name.toCaseFolded());
    if (found.isEmpty())
        return QString();
    const QString path = QDir(folder).filePath(found);
    // The list may be older than the folder: a file deleted since then gives an empty result here,
    // not a dead path.
    return QFileInfo::exists(path) ? path : QString();
}

QString findEntryNoCase(const QString &folder, const QString &name)
{
    const QString direct = QDir(folder).filePath(name);
    if (QFileInfo::exists(direct))
        return direct;
    if (t_listingScope)
        return t_listingScope->find(folder, name);
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(e);
    return QString();
}

QString tableBaseName(const QString &tableName)
{
    QString base = QFileInfo(tableName).fileName();
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes, so "a.b.db" gives "a.b"; a name whose only dot comes first,
    // such as ".db", stays whole.
    if (dot > 0)
        base.truncate(dot);
    return base;
}

QString findTableFile(const QString &folder, const QString &tableName)
{
    // A folder inside `tableName` is dropped, so the look-up stays within `folder`.
    QString name = QFileInfo(tableName).fileName();
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".db");
    const QString found = findEntryNoCase(folder, name);
    return found.isEmpty() ? QDir(folder).filePath(name) : found;
}

} // namespace orv::db
