#pragma once
// Changing the layout of an open table in place, keeping its rows: add fields at the
// end, drop one field, change one field. The table must be open exclusively; each
// routine that changes the layout closes the table for the change and opens it again on
// the same settings, so the caller gets it back open with the new layout.

#include "foundation/UpdateFieldLists.h"

#include <QString>
#include <QStringList>

#include <span>

namespace orv::db {
class Field;
class Table;
} // namespace orv::db

// Appends every field of `fields` (in their order) whose name the table does not have
// yet, compared without regard to case; a field that exists with another type stays as
// it is. Nothing happens when all exist. A failed change raises an EDatabaseError with
// the engine's message and leaves the table closed.
void RestructureAddFields(orv::db::Table &table, std::span<const TMyFieldType> fields);

// Removes the field `fieldName` (without regard to case) and the indexes that use it;
// nothing happens when the table has no such field. The table is opened again also when
// the change failed; the failure then passes to the caller.
void RestructureDropField(orv::db::Table &table, const QString &fieldName);
// The same for several fields at once, in one change of the table.
void RestructureDropFields(orv::db::Table &table, const QStringList &fieldNames);

// Changes `field` of the table: its name when `change.name` is not empty, its type when
// `change.type` is not Unknown, its size when `change.size` is not 0. The table is opened
// again also when the change failed; the failure then passes to the caller.
void RestructureChangeField(orv::db::Table &table, const orv::db::Field *field, const TMyFieldType &change);
