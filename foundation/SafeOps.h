#pragma once
// The safe dataset operations: every table operation of the program goes through one of
// these. Each catches the failures of the program's exception hierarchy, shows one
// standard message, leaves the rebuild marker for the next start and returns true when
// the operation FAILED (false when it succeeded or had nothing to do). Callers that must
// stop then raise the silent abort (orv::SilentAbort()).

#include <QString>

namespace orv::db {
class DataSet;
}

bool SafeOpen(orv::db::DataSet *dataSet, int msgId);
bool SafeEdit(orv::db::DataSet *dataSet, int msgId);
bool SafeAppend(orv::db::DataSet *dataSet, int msgId);
bool SafeInsert(orv::db::DataSet *dataSet, int msgId);
bool SafePost(orv::db::DataSet *dataSet, int msgId);
bool SafeClose(orv::db::DataSet *dataSet, int msgId);
bool SafeSetIndex(orv::db::DataSet *table, const QString &indexName, int msgId);
bool SafeCancel(orv::db::DataSet *dataSet, int msgId);
bool SafeDelete(orv::db::DataSet *dataSet, int msgId);

// Raises the silent abort when a safe operation reported a failure (it has shown its
// message): AbortIfFailed(SafeEdit(table, id)).
void AbortIfFailed(bool failed);
// Safe-posts; when the post fails the row's changes are dropped (safe cancel) and the
// silent abort raised.
void SafePostOrAbort(orv::db::DataSet *dataSet, int msgId);

// Safe-closes a dataset when the scope ends, however the routine that opened it ends (a
// failure has shown its message).
class SafeCloseScope {
public:
    explicit SafeCloseScope(orv::db::DataSet *dataSet) : m_dataSet(dataSet) {}
    ~SafeCloseScope() { SafeClose(m_dataSet, 999); }
    SafeCloseScope(const SafeCloseScope &) = delete;
    SafeCloseScope &operator=(const SafeCloseScope &) = delete;

private:
    orv::db::DataSet *m_dataSet;
};

// The rebuild marker NeedRbld.txt in the data root: present after a failure, so that the
// next start offers the database check.
bool NeedsRebuild();
void SetNeedRebuild(bool needed);
