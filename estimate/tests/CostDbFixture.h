/*
 * Writes a small cost database to disk from plain row structs, so that a test states only the
 * columns it cares about and the defaults fill the rest. makeCostDatabase first creates both
 * folders and all the tables of the two schema groups, then fills them from the lists it is given.
 * generateCatalogue makes such lists in bulk and can be run before it. The functions are inline
 * because several source files may include this header.
 */
#pragma once
// Cost databases for the tests and the benchmark: a database folder ("db.*") with its
// catalogue and scopes and one GMT ("gmt.0") with prices and crews, as the registry finds
// them in a data root.
#include "foundation/MakeDataRoot.h"
#include "foundation/Schemas.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDir>

#include <filesystem>
#include <vector>

namespace orv::test {

// One catalogue row, either a heading or an item. parent holds the unique number of the row above
// it in the tree, or 0 at the top.
struct RepRow {
    double order;
    int unique;
    int level;
    int parent;
    QString name;
    int uom = 7;
    int scopes = 0; // bit n = scope n
    int options = 0;
    QString title = QString();
    int gspec = 0;
};

// The price of one scope of a catalogue row. A row with two priced scopes needs two of these with
// the same unique number.
struct ItemRow {
    int unique;
    int scope;
    double material = 0;
    double equipment = 0;
    double umh = 0;
    QString crew = QString();
    bool fixMaterial = false;
    bool fixLabor = false;
    bool fixEquipment = false;
    int options = 4;
    int trade = 1;
    int subtrade = 1;
    double waste = 0;
    QString book = QString();
};

struct CrewRow {
    QString code;
    double perManhour;
    double base;
};


// Makes `root`/`folder` (a "db.*" name) with one GMT and returns the database folder.
inline QString makeCostDatabase(const QString &root, const QString &folder, const QString &name,
                                const std::vector<RepRow> &reps, const std::vector<ItemRow> &items,
                                const std::vector<CrewRow> &crews, const QString &gmtName = QStringLiteral("Prices"))
{
    const QString dbDir = QDir(root).filePath(folder);
    const QString gmtDir = QDir(dbDir).filePath(QStringLiteral("gmt.0"));
    // Creates the database folder on the way, since the GMT folder lies inside it, and throws if
    // that fails. Both must exist before the tables are created.
    std::filesystem::create_directories(gmtDir.toStdString());
    for (const TableSchema *s : schemasOf(SchemaGroup::CostDb))
        orv::db::createTable(dbDir, QLatin1String(s->fileName), currentLayout(SchemaGroup::CostDb, *s));
    for (const TableSchema *s : schemasOf(SchemaGroup::Gmt))
        orv::db::createTable(gmtDir, QLatin1String(s->fileName), currentLayout(SchemaGroup::Gmt, *s));
    TableRows(dbDir, "ID.DB").add({{"Name", name}, {"Type", QStringLiteral("BUILDING")}, {"Owner", QStringLiteral("TEST")}});
    TableRows(gmtDir, "ID.DB").add({{"Name", gmtName}, {"Type", QStringLiteral("BUILDING")}, {"Owner", QStringLiteral("TEST")}});
    {
        TableRows scopes(dbDir, "SCOPES.DB");
        const char *words[] = {"Tear Out", "Replace", "R/R", "Repair", "Re-install", "Clean", "Paint/Finish",
                               "Min. Charge", "If Selected"};
        // ScopeIndex starts at 1, so bit 0 of RepRow::scopes stands for no scope row. Index 1 is
        // Tear Out and 2 is Replace.
        for (int i = 0; i < 9; ++i)
            scopes.add({{"ScopeIndex", i + 1},
                        {"Description", QString::fromLatin1(words[i])},
                        {"Screen", QString::fromLatin1(words[i]).toUpper()}});
    }
    {
        TableRows out(dbDir, "REPS.DB");
        for (const RepRow &r : reps)
            out.add({{"Order", r.order}, {"Unique", r.unique}, {"Level", r.level}, {"Parent", r.parent},
                     {"Name", r.name}, {"UOM", r.uom}, {"Scopes", r.scopes}, {"FloodID", 0},
                     {"Options", r.options}, {"GSpecID", r.gspec}, {"Title", r.title}});
    }
    {
        TableRows out(gmtDir, "ITEMS.DB");
        for (const ItemRow &i : items)
            out.add({{"Unique", i.unique}, {"Scope", i.scope}, {"Trade", i.trade}, {"Subtrade", i.subtrade},
                     {"Material", i.material}, {"Equipment", i.equipment}, {"UMH", i.umh}, {"Waste", i.waste},
                     {"Crew", i.crew}, {"Book", i.book}, {"Options", i.options}, {"FixMaterial", i.fixMaterial},
                     {"FixLabor", i.fixLabor}, {"FixEquipment", i.fixEquipment}});
    }
    {
        TableRows out(gmtDir, "CREWS.DB");
        for (const CrewRow &c : crews)
            out.add({{"Craftcode", c.code}, {"CostPerManhour", c.perManhour}, {"BaseCost", c.base}});
    }
    return dbDir;
}

// A catalogue of `itemCount` rows: a heading (level 1, no scopes) before every 50 items
// (level 2, removal and replacement priced).
inline void generateCatalogue(int itemCount, std::vector<RepRow> &reps, std::vector<ItemRow> &items)
{
    // Both lists are added to and not cleared, and an itemCount of 0 adds nothing. The count
    // includes the headings: 100 gives headings 1 and 51, 98 items below them and 196 price rows.
    int heading = 0;
    for (int i = 0; i < itemCount; ++i) {
        const int unique = i + 1;
        if (i % 50 == 0) {
            heading = unique;
            // The cast is needed because a variable int may not narrow to double inside braces.
            reps.push_back(RepRow{double(unique), unique, 1, 0, QStringLiteral("Category %1").arg(unique)});
            continue;
        }
        // 0b110 sets bits 1 and 2, which match the scopes 1 and 2 of the two price rows below. No
        // crew rows are made here, so the caller supplies those for LAB1 and CRP1.
        reps.push_back(RepRow{double(unique), unique, 2, heading, QStringLiteral("Item %1").arg(unique), 2, 0b110});
        items.push_back(ItemRow{unique, 1, 0, 0, 0.05, QStringLiteral("LAB1")});
        items.push_back(ItemRow{unique, 2, 3.10, 0.05, 0.04, QStringLiteral("CRP1")});
    }
}

} // namespace orv::test
