#pragma once
// A cost database "Bench Building" with its price list "Bench Prices" in a data root
// (empty tables of the current layouts, with the scopes, trades and subtrades asked for),
// and the registry that finds it, with that pair chosen; DBRegistry points at the
// registry.

#include "BenchTables.h"

#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "foundation/Schemas.h"

#include <QDir>

#include <memory>

namespace orv::bench {

struct BenchCostDatabase {
    QString dbDir;
    std::unique_ptr<TKVWDBRegistry> registry;

    BenchCostDatabase(const QString &root, int trades, int subtradesPerTrade)
    {
        dbDir = QDir(root).filePath(QStringLiteral("db.bench"));
        const QString gmtDir = QDir(dbDir).filePath(QStringLiteral("gmt.0"));
        QDir().mkpath(gmtDir);
        for (const TableSchema *s : schemasOf(SchemaGroup::CostDb))
            orv::db::createTable(dbDir, QLatin1String(s->fileName), currentLayout(SchemaGroup::CostDb, *s));
        for (const TableSchema *s : schemasOf(SchemaGroup::Gmt))
            orv::db::createTable(gmtDir, QLatin1String(s->fileName), currentLayout(SchemaGroup::Gmt, *s));
        fill(dbDir, "ID.DB", 1, [](orv::db::Table &t, int) {
            set(t, "Name", QStringLiteral("Bench Building"));
            set(t, "Type", QStringLiteral("BUILDING"));
        });
        fill(gmtDir, "ID.DB", 1, [](orv::db::Table &t, int) {
            set(t, "Name", QStringLiteral("Bench Prices"));
            set(t, "Type", QStringLiteral("BUILDING"));
        });
        fill(dbDir, "SCOPES.DB", 9, [](orv::db::Table &t, int i) {
            set(t, "ScopeIndex", i + 1);
            set(t, "Screen", QStringLiteral("SCOPE %1").arg(i + 1));
        });
        fill(dbDir, "TRADES.DB", trades, [](orv::db::Table &t, int i) {
            set(t, "Trade", i + 1);
            set(t, "Name", QStringLiteral("Trade %1").arg(i + 1));
        });
        fill(dbDir, "SUBTRADE.DB", trades * subtradesPerTrade, [subtradesPerTrade](orv::db::Table &t, int i) {
            set(t, "Trade", 1 + i / subtradesPerTrade);
            set(t, "Subtrade", 1 + i % subtradesPerTrade);
            set(t, "Name", QStringLiteral("Subtrade %1").arg(i + 1));
        });
        registry = std::make_unique<TKVWDBRegistry>(root, QString(), QString(), QString(), QString());
        DBRegistry = registry.get();
        select();
    }

    static void select() { DBRegistry->Select(QStringLiteral("Bench Building"), QStringLiteral("Bench Prices")); }
};

} // namespace orv::bench
