#pragma once
// Tables that have no built-in schema: the installer ships them with the
// templates (in the data root and "NewSetup", the "Help" folder, the "Empty" claim
// template, cost-database and GMT folders), and the program only opens, copies or fills
// them. Here each has a definition taken from the code that owns it (the fields it reads
// and writes, the keys it searches), so that the set-up program (MakeDataRoot.h) can make
// them in a new data root. They are not built in: the make-table procedures of
// Schemas.h do not know them, and the database check does not rebuild them from here.
//
// When the program needs such a table that is still missing, add it to the list in
// TemplateTables.cpp.

#include "foundation/Schemas.h"

#include <span>

// Where a template table ships.
enum class TemplatePlace {
    Root,   // the data root and its copy in "NewSetup"
    Help,   // the data root's "Help" folder
    Empty,  // the "Empty" claim template (and so every claim folder)
    CostDb, // every cost-database folder ("db.*")
    Gmt,    // every GMT folder ("gmt.*" inside a cost database)
};

struct TemplateTable {
    TemplatePlace place;
    TableSchema schema;   // fileName in its usual spelling, e.g. "Messages.db"
};

// Every template table, grouped by place.
std::span<const TemplateTable> templateTables();
// The template tables of one place, in list order.
QList<const TemplateTable *> templateTablesOf(TemplatePlace place);
// The template table `tableName` (with or without ".db", any case) of `place`; null
// when there is none.
const TemplateTable *findTemplateTable(TemplatePlace place, const QString &tableName);
// The layout with which a new template table is made: its definition with the fields
// that the system-file update adds to a table of that name (UpdateFieldLists.h).
orv::db::TableDef templateLayout(const TemplateTable &table);
