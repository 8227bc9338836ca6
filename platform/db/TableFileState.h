#pragma once
// What this process holds of a table file, for checks above the engine that must not reach
// into the storage below it.

#include <QString>
#include <QStringList>

namespace orv::db {

// True while this process holds the table file at `path` open.
bool isTableFileOpen(const QString &path);

// The names of the indexes kept in the table file at `path`, the search indexes that the
// engine makes for filters included.
QStringList tableFileIndexNames(const QString &path);

} // namespace orv::db
