/*
 * Creates the reference tables that the audit reads from a cost database and fills them with
 * demonstration rows. layouts is the single description of the tables, and
 * CreateAuditReferenceTables turns each entry into a table definition. WriteDemoAuditReferenceRows
 * runs that step first, so its emptiness tests have tables to open. DemoCostDatabaseDir finds the
 * folder of the demonstration database.
 */
#include "settlement/AuditReferenceTables.h"

#include "foundation/Kvwdata.h"
#include "foundation/MakeDataRoot.h"
#include "platform/core/Errors.h"
#include "platform/db/FieldTypes.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

using orv::db::FieldType;

namespace {

struct Layout {
    const char *table;
    std::vector<std::pair<const char *, FieldType>> fields;
    // One width serves all Alpha fields of a table; it is 0 where the table has none.
    int alphaSize;
};

const std::vector<Layout> &layouts()
{
    static const std::vector<Layout> l{
        {"DepAudit.db", {{"RUnique", FieldType::Long}, {"RScope", FieldType::Long}}, 0},
        {"Excess_Names.DB",
         {{"MacroID", FieldType::Long}, {"MacroName", FieldType::Alpha}, {"NumOver", FieldType::Number}},
         60},
        {"Excess_Items.DB", {{"MacroID", FieldType::Long}, {"UID", FieldType::Long}}, 0},
        {"OverLapN.DB",
         {{"UID_1", FieldType::Long},
          {"Name_1", FieldType::Alpha},
          {"UID_2", FieldType::Long},
          {"Name_2", FieldType::Alpha}},
         60},
        {"OverLapS.DB", {{"MacroID", FieldType::Long}, {"UID", FieldType::Long}, {"Scope", FieldType::Long}}, 0},
    };
    return l;
}

bool isEmpty(const QString &folder, const char *table)
{
    orv::db::Table t(folder, QLatin1String(table));
    t.open();
    return t.recordCount() == 0;
}

} // namespace

void CreateAuditReferenceTables(const QString &folder)
{
    for (const Layout &l : layouts()) {
        // An existing table is skipped by name alone, so a change to layouts does not reach
        // folders that already hold the table.
        if (orv::db::tableExists(folder, QLatin1String(l.table)))
            continue;
        orv::db::TableDef def;
        for (const auto &[name, type] : l.fields) {
            orv::db::FieldDef f;
            f.name = QLatin1String(name);
            f.type = type;
            f.size = type == FieldType::Alpha ? l.alphaSize : 0;
            def.fields << f;
        }
        orv::db::createTable(folder, QLatin1String(l.table), def);
    }
}

void WriteDemoAuditReferenceRows(const QString &folder)
{
    CreateAuditReferenceTables(folder);
    // Hauling debris has no depreciation by its nature.
    if (isEmpty(folder, "DepAudit.db")) {
        TableRows dep(folder, "DepAudit.db");
        dep.add({{"RUnique", 5008}, {"RScope", 2}});
    }
    // Drywall above 300 square feet in one room is worth a second look.
    if (isEmpty(folder, "Excess_Names.DB")) {
        // Both tables are filled when Excess_Names.DB is empty, because the MacroID values tie
        // them: group 1 with limit 300 covers item 1001, and group 2 with limit 40 covers item
        // 5007.
        TableRows names(folder, "Excess_Names.DB");
        names.add({{"MacroID", 1}, {"MacroName", QStringLiteral("Drywall")}, {"NumOver", 300.0}});
        names.add({{"MacroID", 2}, {"MacroName", QStringLiteral("Cabinets")}, {"NumOver", 40.0}});
        TableRows items(folder, "Excess_Items.DB");
        items.add({{"MacroID", 1}, {"UID", 1001}});
        items.add({{"MacroID", 2}, {"UID", 5007}});
    }
    // Drywall replaced where the mold cleaning treats the same walls.
    if (isEmpty(folder, "OverLapN.DB")) {
        TableRows pairs(folder, "OverLapN.DB");
        pairs.add({{"UID_1", 11}, {"Name_1", QStringLiteral("Replace drywall")}, {"UID_2", 12},
                   {"Name_2", QStringLiteral("Clean and treat walls")}});
        // MacroID repeats the UID_1 and UID_2 values of the pair. The overlap check matches both
        // UID and Scope, so an area is reported when it holds item 1001 in scope 3 and item 1008
        // in scope 6.
        TableRows items(folder, "OverLapS.DB");
        items.add({{"MacroID", 11}, {"UID", 1001}, {"Scope", 3}});
        items.add({{"MacroID", 12}, {"UID", 1008}, {"Scope", 6}});
    }
}

QString DemoCostDatabaseDir(const QString &dataRoot)
{
    TKVWDBRegistry registry(dataRoot, QString(), QString(), QString(), QString());
    // The folder is asked for only after Select succeeds; a failed selection ends in the exception
    // instead of a folder.
    if (!registry.Select(QLatin1String(kDemoCostDbName), QLatin1String(kDemoGmtName)))
        throw orv::Exception(QStringLiteral("The demonstration cost database is missing."));
    return registry.GetDatabaseDir();
}
