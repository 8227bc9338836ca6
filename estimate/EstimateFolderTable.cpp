#include "estimate/EstimateFolderTable.h"

#include "estimate/EstimatingEnvironment.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"

#include <QFile>
#include <QObject>

#include <sys/stat.h>

#include <unordered_map>

namespace {

using orv::db::DataSet;
using orv::db::DataSetState;
using orv::db::Table;

// Which file a path names now: a table file deleted or copied over since it was opened is
// another file, and the table is opened anew.
struct FileId {
    quint64 device = 0, inode = 0;
    bool operator==(const FileId &) const = default;
};

FileId fileIdOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

// The tables held open for the estimate table while it is open on its folder. A table
// that a step is using when the estimate table closes stays with that step, which closes
// it when done.
class HeldTables {
public:
    ~HeldTables() { release(); }

    // The held table `name` of `folder`, made when first asked; none when the estimate
    // table is not open on `folder`, or when another step is using the table now.
    std::shared_ptr<Table> take(const QString &folder, const QString &name)
    {
        if (!EstimateTable || !EstimateTable->active() || EstimateTable->databaseName() != folder)
            return nullptr;
        if (m_owner != EstimateTable || m_folder != folder)
            bind(folder);
        Held &held = m_tables[name.toLower()];
        if (!held.table)
            held.table = std::make_shared<Table>(folder, name);
        else if (held.table.use_count() > 1)
            return nullptr;
        else if (held.table->active() && fileIdOf(held.table->filePath()) != held.file)
            SafeClose(held.table.get(), 999);
        return held.table;
    }

    // Notes the file that the held table `name` has just opened.
    void opened(const QString &name)
    {
        const auto it = m_tables.find(name.toLower());
        if (it != m_tables.end() && it->second.table)
            it->second.file = fileIdOf(it->second.table->filePath());
    }

private:
    void bind(const QString &folder)
    {
        release();
        m_owner = EstimateTable;
        m_folder = folder;
        m_closed = QObject::connect(m_owner, &DataSet::stateChanged, &m_context, [this] {
            if (m_owner && !m_owner->active())
                release();
        });
        m_destroyed = QObject::connect(m_owner, &QObject::destroyed, &m_context, [this] { release(); });
    }

    void release()
    {
        QObject::disconnect(m_closed);
        QObject::disconnect(m_destroyed);
        m_owner = nullptr;
        m_folder.clear();
        for (auto &[name, held] : m_tables)
            if (held.table && held.table.use_count() == 1)
                SafeClose(held.table.get(), 999);
        m_tables.clear();
    }

    QObject m_context;
    Table *m_owner = nullptr;
    QString m_folder;
    struct Held {
        std::shared_ptr<Table> table;
        FileId file; // the file it opened
    };
    std::unordered_map<QString, Held> m_tables; // by lower-case name
    QMetaObject::Connection m_closed, m_destroyed;
};

HeldTables &heldTables()
{
    static HeldTables held;
    return held;
}

} // namespace

EstimateFolderTable::EstimateFolderTable(const QString &folder, const QString &tableName)
    : m_folder(folder), m_name(tableName)
{
}

EstimateFolderTable::~EstimateFolderTable()
{
    if (m_own)
        SafeClose(m_own.get(), 999);
}

bool EstimateFolderTable::exists() const
{
    Table probe(m_folder, m_name);
    return probe.exists();
}

bool EstimateFolderTable::open(int msgId, const QString &filter)
{
    const bool filtered = !filter.isEmpty();
    if (!m_table) {
        m_held = heldTables().take(m_folder, m_name);
        if (m_held) {
            m_table = m_held.get();
        } else {
            m_own = std::make_unique<Table>(m_folder, m_name);
            m_table = m_own.get();
        }
    }
    if (m_table->active()) {
        // Taken up again: what a step before left pending is dropped (as closing the table
        // would have), and the rows are selected anew.
        try {
            if (m_table->state() == DataSetState::Edit || m_table->state() == DataSetState::Insert)
                m_table->cancel();
            if (m_table->filter() == filter && m_table->filtered() == filtered) {
                m_table->refresh();
            } else {
                m_table->setFilter(filter);
                m_table->setFiltered(filtered);
            }
            return false;
        } catch (const orv::Exception &) {
            // Opened afresh below, where a failure is reported as for any open.
            m_table->close();
        }
    }
    m_table->setFilter(filter);
    m_table->setFiltered(filtered);
    if (SafeOpen(m_table, msgId))
        return true;
    if (m_held)
        heldTables().opened(m_name);
    return false;
}
