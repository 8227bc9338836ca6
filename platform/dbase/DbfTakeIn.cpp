/*
 * Copies the live records of a dBase table into a new engine table built in a scratch folder,
 * stamps that table with the source's modification time and then renames it over the target. The
 * stamp is what the take-in leaves behind for later: takenInModified reads it back from the engine
 * table, and dbfIsNewer compares it with the source.
 */
#include "platform/dbase/DbfTakeIn.h"

#include "platform/db/Session.h"
#include "platform/db/TableFile.h"
#include "platform/db/TableOps.h"
#include "platform/dbase/DbfTable.h"
#include "platform/dbase/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace orv::dbase {

namespace {

// A folder of our own beside the table, removed with what it holds: the engine names the
// table inside a file after the file, so the new file has the table's name from the start.
class Workspace {
public:
    explicit Workspace(const QString &folder) :
        m_path(QDir(folder).filePath(QStringLiteral(".dbase.") + QUuid::createUuid().toString(QUuid::Id128)))
    {
        if (!QDir().mkpath(m_path))
            throw EDbaseError(QStringLiteral("Could not make the folder %1").arg(detail::native(m_path)));
    }
    ~Workspace() { QDir(m_path).removeRecursively(); }
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace

DbfTakenIn takeInDbf(const QString &dbfPath, const QString &databaseName, const QString &tableName)
{
    // Read before the table is opened: if the source is replaced while it is being copied, the
    // older time is recorded and dbfIsNewer asks for another take-in.
    const QDateTime modified = QFileInfo(dbfPath).lastModified();
    DbfTable table(dbfPath);
    const QString target = orv::db::tablePath(databaseName, tableName);
    // The folder lies next to the target because a rename cannot cross file systems.
    Workspace work(QFileInfo(target).path());
    const QString made = QDir(work.path()).filePath(QFileInfo(target).fileName());

    DbfTakenIn result;
    result.table = QFileInfo(target).fileName();
    result.modified = modified;
    try {
        result.rows = orv::db::createTableFileWithRows(made, engineDefinition(table.fields()), [&](const auto &row) {
            table.readRecords(Records::Live, [&](int, const std::vector<QVariant> &values) { row(values); });
        });
    } catch (const EDbaseError &) {
        // Already an error of this layer, so it passes unchanged; other engine errors are wrapped
        // below to name the table.
        throw;
    } catch (const orv::Exception &e) {
        throw EDbaseError(QStringLiteral("The dBase table %1 cannot be taken in: %2")
                              .arg(detail::native(dbfPath), e.message()));
    }
    // The time is set before the file is placed. Stamped afterwards, a failure in between would
    // leave a table dated by its making, which dbfIsNewer would take as current.
    QFile file(made);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(modified, QFileDevice::FileModificationTime))
        throw EDbaseError(QStringLiteral("The dBase table %1 cannot be taken in: the date of %2 cannot be set")
                              .arg(detail::native(dbfPath), detail::native(target)));
    file.close();
    detail::placeFile(made, target);
    return result;
}

bool dbfIsNewer(const QString &dbfPath, const QString &databaseName, const QString &tableName)
{
    const QDateTime taken = takenInModified(databaseName, tableName);
    // Equal times count as up to date; a missing table gives an invalid time and so counts as
    // outdated.
    return !taken.isValid() || QFileInfo(dbfPath).lastModified() > taken;
}

QDateTime takenInModified(const QString &databaseName, const QString &tableName)
{
    if (!orv::db::tableExists(databaseName, tableName))
        return QDateTime();
    return QFileInfo(orv::db::tablePath(databaseName, tableName)).lastModified();
}

} // namespace orv::dbase
