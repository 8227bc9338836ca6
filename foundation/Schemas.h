#pragma once
// The built-in layouts of the system's tables, and the procedures that create tables from
// them or rebuild an existing table's indexes and validity checks.
//
// Every folder that holds tables is of one kind, and each kind has its own set of layouts:
// the data root (and its "NewSetup" template), a claim folder (and the "Empty" template),
// a cost-database folder and a GMT folder inside it. The same file name can stand for
// different tables in different kinds of folder (ID.DB, CLAIMS.DB, TRADES.DB, ...), so a
// layout is always looked up within its kind.
//
// A layout here is the table as first designed. Later versions added fields to some
// tables (see UpdateFieldLists.h); currentLayout() gives a table as this program expects
// it, and every table that this program creates is created with that layout.

#include "platform/db/FieldTypes.h"

#include <QString>

#include <span>

namespace orv::db {
class Table;
}

// The fixed rows of a claim's phone book (LOCALPB.DB), one per party slot, each marked by
// its MTIndex and its role field. The "Empty" template holds every one of them, so that a
// new claim's parties and default contacts have their rows; the update fix-ups add the
// estimator, mortgagee and other rows to claim folders made before those slots existed.
struct PhoneBookSlot {
    int mtIndex;
    const char *roleField;
};
inline constexpr PhoneBookSlot kPhoneBookSlots[] = {
    {-1, "Carrier"},    {-2, "Agent"},     {-3, "AdjCompany"}, {-4, "Adjuster"}, {-5, "Contractor"},
    {-6, "MT Bool"},    {-7, "Mortgagee"}, {-8, "Mortgagee"},  {-9, "Other"},
};
// The value at which a new counter table (AUTOINCS.DB, of the data root or of a claim)
// starts every counter: the first number drawn is 1001, which new documents show as "#1".
inline constexpr int kFirstCounterValue = 1000;

enum class SchemaGroup {
    Root,   // the data root and "NewSetup"
    Claim,  // claim folders and "Empty"
    CostDb, // a cost-database folder: REPS, SCOPES, GSPECS, SUBTRADE, ID without Parent ...
    Gmt,    // a GMT folder: ITEMS, CREWS, SUBCREWS, HOURLY, LOCFACS, ID with Parent
};

// The validity checks of one field. Values are written as text in the field's type
// ("0", "0.25", "True", "Arial"); nullptr means no such check.
struct SchemaCheck {
    bool required = false;
    const char *minValue = nullptr;
    const char *maxValue = nullptr;
    const char *defaultValue = nullptr;
    const char *picture = nullptr;
};

struct SchemaField {
    const char *name;
    orv::db::FieldType type;
    int size = 0; // Alpha: characters; Memo and Binary: bytes kept in the record
    SchemaCheck check = {};
};

enum class SchemaIndexKind {
    Primary,         // unique, case-sensitive, no name
    CaseInsensitive, // secondary, may have several key fields
    CaseSensitive,   // secondary, on exactly one field and named after it
};

inline constexpr int kMaxKeyFields = 8;

// One index. Its sequence number is its position in the table's index list plus one.
struct SchemaIndex {
    const char *name;                  // "" for the primary index
    const char *fields[kMaxKeyFields]; // key fields in order; the unused entries are null
    SchemaIndexKind kind;
    // The index id: 0 for the primary index; for a case-insensitive one 256 plus the
    // number of case-insensitive indexes that follow it; for a case-sensitive one the
    // number (from 1) of its field.
    int id;

    QStringList keyFields() const;
};

struct TableSchema {
    const char *fileName;                 // upper case with ".DB", e.g. "MTINV.DB"
    std::span<const SchemaField> fields;  // in table order
    std::span<const SchemaIndex> indexes; // the primary index first, when there is one
    int blockSize = 2048;

    // The table as this layout describes it, without the fields that later versions added.
    orv::db::TableDef tableDef() const;
};

// The name by which a table's layout is found: the file name upper-cased, without ".DB".
QString schemaKey(const QString &tableName);

// The layouts of one kind of folder, in name order.
std::span<const TableSchema *const> schemasOf(SchemaGroup group);

// The layout of `tableName` (the file name with or without ".db", in any case) within
// `group`; null when the group has none.
const TableSchema *findSchema(SchemaGroup group, const QString &tableName);

// The layout that this program expects of a table of `group`: the schema, then the fields
// that later versions added, in the order of their list, less the fields that are no
// longer used, with the widened field at its new size.
orv::db::TableDef currentLayout(SchemaGroup group, const TableSchema &schema);

// The make-table procedures, one per kind of folder. `table` names the table: its
// database name is an alias or a folder, its table name the file name (with or without
// ".db", any case); it must be closed. A name without a layout in the group does nothing.
// - A missing table is created (with its current layout) only when `force` is set.
// - An existing table keeps every field and row; its indexes and validity checks are
//   rebuilt from the layout. A rebuild that fails leaves the table as it was; the claim
//   procedure then shows the error in a warning, the others raise it.
// A database name that is neither an alias nor an existing folder raises an engine error.
void MakeRootTable(orv::db::Table &table, bool force);
void MakeClaimTable(orv::db::Table &table, bool force);
void MakeCostDbTable(orv::db::Table &table, bool force);
void MakeGmtTable(orv::db::Table &table, bool force);

// The user table (its password hashes) of a folder is made readable and writable by the
// owner and the owner's group only (the installation's users), never by everyone else.
void ProtectUserTable(const QString &folder);

// The modules that hold the layouts of each kind of folder.
std::span<const TableSchema *const> rootSchemas();
std::span<const TableSchema *const> claimSchemas();
std::span<const TableSchema *const> costDbSchemas();
std::span<const TableSchema *const> gmtSchemas();
// The procedure that the four make-table procedures share.
void makeTableFromSchema(SchemaGroup group, orv::db::Table &table, bool force);
