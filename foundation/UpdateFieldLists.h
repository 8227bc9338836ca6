#pragma once
// What later versions changed in the layout of older tables: the fields they added (per
// table, in the order in which the system-file update appends the missing ones), the
// fields they dropped and the one field they widened. The system-file update brings old
// tables to this layout; currentLayout() (Schemas.h) applies it to the built-in layouts so
// that a table made now has it from the start.

#include "foundation/Schemas.h"

#include <QString>

#include <span>

// A field that the update adds: its name, type and size (no validity checks).
using TMyFieldType = SchemaField;

// A text field that the update lengthens to `size` characters when it is shorter.
struct FieldWidening {
    const char *name;
    int size;
};

// The update's changes to one table of one kind of folder.
struct TableUpdate {
    const char *fileName; // as the update names the file, e.g. "Claims.db"
    const char *listName; // the name of its field list, e.g. "Claims"
    std::span<const TMyFieldType> addedFields;
    std::span<const char *const> droppedFields = {};
    const FieldWidening *widening = nullptr;
};

// The tables of `group` that the update changes. Some have no built-in layout
// ("Messages.db", "History.db"): they reach folders as copies of template tables.
std::span<const TableUpdate> tableUpdates(SchemaGroup group);

// The update's changes to `tableName` (the file name with or without ".db", any case)
// in `group`; null when it changes nothing there.
const TableUpdate *findTableUpdate(SchemaGroup group, const QString &tableName);
