#pragma once
// The tables of a contents cost database's replacement master, as the demonstration
// contents database ships them: creplace.db (the retail products of several sources),
// sources.db and mans.db in the subfolder "replace" of the database folder, and
// replace.db (the replacement prices generated from the mappings) in the database folder.
// A vendor's master may carry more fields; these are the ones the mapping reads and writes.

#include "platform/db/TableOps.h"

#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

// The layout of creplace.db (`master`) or of replace.db, keyed on sourcelink + iunique.
orv::db::TableDef ReplacementTableLayout(bool master);

// Makes the master's folder "replace" below `dbFolder` with an empty creplace.db and
// sources.db and mans.db holding `sources` and `makers` (link, name), and an empty
// replace.db in `dbFolder`. Returns the master's folder.
QString MakeReplacementTables(const QString &dbFolder, const std::vector<std::pair<int, QString>> &sources,
                              const std::vector<std::pair<int, QString>> &makers);

// One product row of creplace.db; `primary` and `level` give the line item it is mapped
// to (KRTL<level> holds `primary`), 0 when it is not.
struct ReplacementProductRow {
    int source = 0;
    QString iunique, category, itemname;
    int manlink = 0;
    QString manpartno, shortdesc, longdesc, itemurl;
    double price = 0, discountprice = 0;
    bool mapped = false, deleted = false, active = true;
    int primary = 0, level = 0;
    QDateTime lastUpdate;
};
// Appends the products to creplace.db of `masterFolder`.
void AddReplacementProducts(const QString &masterFolder, const std::vector<ReplacementProductRow> &products);
