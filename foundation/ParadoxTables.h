#pragma once
// Paradox tables of other installations taken in where tables arrive from outside: each
// becomes a table of this system of the same name, its indexes from the built-in layout
// of its kind of folder (see platform/paradox/TakeIn.h).

#include "foundation/Schemas.h"
#include "platform/paradox/TakeIn.h"

#include <QList>
#include <QString>

#include <optional>

// The built-in layouts of `group`, as the conversion looks them up by file name.
orv::paradox::LayoutLookup SchemaLayouts(SchemaGroup group);

// Converts the table file `fileName` of `folder` when it is a Paradox table; nothing when
// it is a table of this system. Throws orv::paradox::EParadoxError naming the file when
// it is neither or cannot be converted; the folder is unchanged then.
std::optional<orv::paradox::TakenIn> TakeInTable(const QString &folder, const QString &fileName, SchemaGroup group);

// Converts every Paradox table (".db") of `folder`; the first failure stops the rest
// with its error.
QList<orv::paradox::TakenIn> TakeInParadoxTables(const QString &folder, SchemaGroup group);
