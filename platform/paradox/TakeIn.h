#pragma once
// Taking tables in from outside: a table file that arrives (from an archive, a delivered
// set, an older installation's folder) is recognised by its content, and a Paradox table
// is converted, with its companion files, into a table of this system of the same name in
// the same folder.

#include "platform/db/FieldTypes.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace orv::paradox {

// The built-in layout of a table by its file name, when the system has one: its indexes
// are given to the converted table.
using LayoutLookup = std::function<std::optional<orv::db::TableDef>(const QString &fileName)>;

struct TakenIn {
    QString table; // the file name
    int rows = 0;
};

// Converts the table file `fileName` of `folder` when it is a Paradox table: all rows or
// nothing. The new table is made beside, renamed over the Paradox ".DB", and only then
// are its ".MB", ".PX" and other companions removed. Its indexes are those of the
// built-in layout (the ones whose fields it has) when `layout` gives one, else the
// Paradox primary index. Answers nothing for a table of this system (nothing to do).
// Throws EParadoxError naming the file when the file is neither, or the Paradox table is
// damaged, cannot be converted or its rows break the layout's unique index; the folder is
// unchanged then.
std::optional<TakenIn> takeInTableFile(const QString &folder, const QString &fileName, const LayoutLookup &layout = {});

// Takes in every ".db" file of `folder` (not its sub-folders) that is a Paradox table, as
// takeInTableFile() does, all of them or none: every table is converted before the first
// takes its place, and the first that fails stops the rest with its error, the folder
// unchanged. Answers the converted tables.
QList<TakenIn> takeInParadoxTables(const QString &folder, const LayoutLookup &layout = {});

// The log line of a conversion: "<table>: Paradox table converted, <n> rows".
QString takenInText(const TakenIn &t);

} // namespace orv::paradox
