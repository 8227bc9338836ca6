/*
 * Wraps dataset operations so that a failure becomes a message and a true result instead of an
 * exception. Each wrapper first skips the states in which its operation has nothing to do, then
 * mostly runs it through one shared guard, which on failure sets the rebuild marker and shows the
 * message. The marker is a file in the data root, so it outlives the program run.
 */
#include "foundation/SafeOps.h"

#include "foundation/DataRoot.h"
#include "foundation/StringTable.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/DataSet.h"

#include <QDir>
#include <QFile>

namespace {

using orv::db::DataSet;
using orv::db::DataSetState;

bool editing(const DataSet *ds)
{
    return ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert;
}

QString tableName(const DataSet *ds)
{
    return ds->displayName();
}

// Shows the standard failure message and leaves the rebuild marker.
bool fail(const DataSet *ds, int msgId, const QString &operation, const orv::Exception &e)
{
    // Set before the message box, so that the marker is already on disk while the box waits for
    // the user.
    SetNeedRebuild(true);
    orv::Messages().messageDlg(LoadStr(msgId) + operation + tableName(ds) + QStringLiteral("\r\n") + e.message(),
                               orv::MsgDlgType::Error, orv::mbOK, 0);
    return true;
}

// Runs op at once and turns an orv::Exception into the result true; exceptions of other types pass
// through to the caller.
template <typename Op>
bool guarded(DataSet *ds, int msgId, const QString &operation, Op op)
{
    try {
        op();
        return false;
    } catch (const orv::Exception &e) {
        return fail(ds, msgId, operation, e);
    }
}

} // namespace

bool SafeOpen(DataSet *ds, int msgId)
{
    // Unlike in the other operations, a null dataset counts as a failure here, and no message is
    // shown.
    if (!ds)
        return true;
    return guarded(ds, msgId, LoadStr(SOpenTableName), [ds] { ds->open(); });
}

bool SafeEdit(DataSet *ds, int msgId)
{
    // A row already in Edit or Insert state is left as it is, with its pending changes.
    if (!ds || !ds->active() || editing(ds))
        return false;
    try {
        ds->edit(); // re-reads the record and locks it
        return false;
    } catch (const orv::EDatabaseError &) {
        // Usually another workstation holds the record: no marker for that.
        orv::Messages().messageDlg(QStringLiteral("Table In Use On The Network, Try Again later: ") + tableName(ds),
                                   orv::MsgDlgType::Information, orv::mbOK, 0);
        return true;
    } catch (const orv::Exception &e) {
        return fail(ds, msgId, LoadStr(SEditTableName), e);
    }
}

bool SafeAppend(DataSet *ds, int msgId)
{
    if (!ds || !ds->active())
        return false;
    return guarded(ds, msgId, LoadStr(SAppendTableName), [ds] { ds->append(); });
}

bool SafeInsert(DataSet *ds, int msgId)
{
    if (!ds || !ds->active())
        return false;
    return guarded(ds, msgId, LoadStr(SInsertTableName), [ds] { ds->insert(); });
}

bool SafePost(DataSet *ds, int msgId)
{
    // A post is on disk when it returns; nothing further to flush.
    if (!ds || !editing(ds))
        return false;
    return guarded(ds, msgId, LoadStr(SPostTableName), [ds] { ds->post(); });
}

void AbortIfFailed(bool failed)
{
    if (failed)
        orv::SilentAbort();
}

void SafePostOrAbort(DataSet *ds, int msgId)
{
    if (!SafePost(ds, msgId))
        return;
    // The cancel must come before the abort, which leaves this routine. Its result is ignored: the
    // abort follows even if the cancel fails too.
    SafeCancel(ds, msgId);
    orv::SilentAbort();
}

bool SafeClose(DataSet *ds, int msgId)
{
    if (!ds || !ds->active())
        return false;
    return guarded(ds, msgId, LoadStr(SCloseTableName), [ds] {
        // Pending changes are posted, not dropped. Both steps share one guard, so a failed post
        // skips the close and the dataset stays open.
        if (editing(ds))
            ds->post();
        ds->close();
    });
}

bool SafeSetIndex(DataSet *table, const QString &indexName, int msgId)
{
    // No check for an open table: the index name is set on a closed one as well.
    if (!table)
        return false;
    return guarded(table, msgId, QStringLiteral("Change Index Table Name : "),
                   [table, &indexName] { table->setIndexName(indexName); });
}

bool SafeCancel(DataSet *ds, int msgId)
{
    if (!ds || !editing(ds))
        return false;
    return guarded(ds, msgId, QStringLiteral("Cancel Table Name : "), [ds] { ds->cancel(); });
}

bool SafeDelete(DataSet *ds, int msgId)
{
    if (!ds || !ds->active())
        return false;
    return guarded(ds, msgId, QStringLiteral("Delete Table Name : "), [ds] { ds->deleteRecord(); });
}

bool NeedsRebuild()
{
    const QString root = DataRoot();
    // An unknown data root counts as needing a rebuild, and clearing the marker cannot change
    // that, since SetNeedRebuild does nothing without a root.
    if (root.isEmpty())
        return true;
    return QFile::exists(QDir(root).filePath(QStringLiteral("NeedRbld.txt")));
}

void SetNeedRebuild(bool needed)
{
    const QString root = DataRoot();
    if (root.isEmpty())
        return;
    const QString path = QDir(root).filePath(QStringLiteral("NeedRbld.txt"));
    if (needed) {
        if (QFile::exists(path))
            return;
        QFile f(path);
        // NeedsRebuild tests only that the file exists, so the content does not matter. A failed
        // open is ignored and leaves no marker.
        if (f.open(QIODevice::WriteOnly))
            f.write("abc");
    } else if (QFile::exists(path)) {
        QFile::remove(path);
    }
}
