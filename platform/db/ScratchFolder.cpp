#include "platform/db/ScratchFolder.h"

#include "platform/db/SqliteDb.h"

#include <QFileInfo>

#include <atomic>
#include <mutex>

namespace orv::db {

namespace {

struct ScratchFolders {
    std::mutex mutex;
    QStringList prefixes; // each registered folder's absolute and real path, with a slash
};

// How many are registered: most files are looked up while none is.
std::atomic<int> g_registered{0};

ScratchFolders &scratchFolders()
{
    static ScratchFolders r;
    return r;
}

} // namespace

ScratchFolder::ScratchFolder(const QString &folder)
{
    const QFileInfo fi(folder);
    m_prefixes << fi.absoluteFilePath() + QLatin1Char('/');
    const QString real = fi.canonicalFilePath();
    if (!real.isEmpty() && real + QLatin1Char('/') != m_prefixes.first())
        m_prefixes << real + QLatin1Char('/');
    ScratchFolders &r = scratchFolders();
    const std::lock_guard guard(r.mutex);
    r.prefixes += m_prefixes;
    g_registered.store(int(r.prefixes.size()));
}

ScratchFolder::~ScratchFolder()
{
    {
        ScratchFolders &r = scratchFolders();
        const std::lock_guard guard(r.mutex);
        for (const QString &p : std::as_const(m_prefixes))
            r.prefixes.removeOne(p);
        g_registered.store(int(r.prefixes.size()));
    }
    // Their files are moved away or thrown away next: no later open may find these.
    for (const QString &p : std::as_const(m_prefixes))
        releaseConnections(p.chopped(1));
}

bool ScratchFolder::holds(const QString &path)
{
    ScratchFolders &r = scratchFolders();
    if (g_registered.load() == 0)
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const std::lock_guard guard(r.mutex);
    for (const QString &p : std::as_const(r.prefixes))
        if (absolute.startsWith(p))
            return true;
    return false;
}

} // namespace orv::db
