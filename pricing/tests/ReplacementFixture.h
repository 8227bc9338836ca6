#pragma once
// A replacement master for a contents cost database, for the tests and the benchmark of
// the replacement mapping: creplace.db, sources.db and mans.db in the subfolder "replace"
// and replace.db in the database folder, laid out as the vendor delivers them.
#include "foundation/MakeDataRoot.h"
#include "foundation/ReplacementTables.h"
#include "platform/db/TableOps.h"

#include <QDateTime>
#include <QDir>

#include <vector>

namespace orv::test {

struct ReplacementProduct {
    int source;
    QString iunique;
    QString category;
    QString itemname;
    int manlink = 1;
    double price = 10;
    bool mapped = false;
    bool deleted = false;
    bool active = true;
    int primary = 0; // the line item mapped to
    int level = 0;   // its level; KRTL<level> holds `primary`
};

// The fields replace.db and creplace.db share; the master adds the three flags.
inline orv::db::TableDef replacementLayout(bool master)
{
    return ReplacementTableLayout(master);
}

// Appends the products to an existing creplace.db of `replaceFolder`.
inline void addReplacementProducts(const QString &replaceFolder, const std::vector<ReplacementProduct> &products)
{
    const QDateTime stamp(QDate(2024, 3, 1), QTime(9, 30));
    std::vector<ReplacementProductRow> rows;
    for (const ReplacementProduct &p : products)
        rows.push_back({p.source, p.iunique, p.category, p.itemname, p.manlink, QStringLiteral("P-") + p.iunique,
                        p.itemname + QStringLiteral(" short"), p.itemname + QStringLiteral(" long"),
                        QStringLiteral("http://example.com/") + p.iunique, p.price, p.price * 0.9, p.mapped, p.deleted,
                        p.active, p.primary, p.level, stamp});
    AddReplacementProducts(replaceFolder, rows);
}

// Makes the master in `dbFolder`/replace and an empty replace.db in `dbFolder`; returns
// the master's folder.
inline QString makeReplacementMaster(const QString &dbFolder, const std::vector<std::pair<int, QString>> &sources,
                                     const std::vector<std::pair<int, QString>> &makers,
                                     const std::vector<ReplacementProduct> &products)
{
    const QString folder = MakeReplacementTables(dbFolder, sources, makers);
    addReplacementProducts(folder, products);
    return folder;
}

} // namespace orv::test
