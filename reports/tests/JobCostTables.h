#pragma once
// Tables of the job cost tests: a cost database's trades and subtrades, the claim's job
// cost rows and line items, and estimate totals that hold chosen trade and subtrade RCVs.
#include "estimate/EstimateTotals.h"
#include "estimate/tests/EstimateTestTables.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace orv::test {

struct SubtradeRow {
    int subtrade;
    const char *name;
};
struct TradeRow {
    int trade;
    const char *name;
    std::vector<SubtradeRow> subtrades;
};

// Trades.db and Subtrade.db in `folder`, the trades in the given order.
inline void makeTradeTables(const QString &folder, const std::vector<TradeRow> &trades)
{
    QDir().mkpath(folder);
    makeClaimTable(folder, "Trades.db", SchemaGroup::CostDb);
    makeClaimTable(folder, "Subtrade.db", SchemaGroup::CostDb);
    orv::db::Table t(folder, QStringLiteral("Trades.db"));
    orv::db::Table s(folder, QStringLiteral("Subtrade.db"));
    t.open();
    s.open();
    for (const TradeRow &trade : trades) {
        appendRow(t, {{"Trade", trade.trade}, {"Name", QString::fromUtf8(trade.name)}});
        for (const SubtradeRow &sub : trade.subtrades)
            appendRow(s, {{"Trade", trade.trade}, {"Subtrade", sub.subtrade}, {"Name", QString::fromUtf8(sub.name)}});
    }
}

// A job cost row of MTJobCst.db in `folder` (made when missing).
inline void addJobCostRow(const QString &folder, int estimate, int trade, int subtrade, double actual)
{
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("MTJobCst.db"))))
        makeClaimTable(folder, "MTJobCst.db");
    orv::db::Table t(folder, QStringLiteral("MTJobCst.db"));
    t.open();
    appendRow(t, {{"EstimateID", estimate}, {"Trade", trade}, {"Subtrade", subtrade}, {"ActualCost", actual}});
}

struct CellRCV {
    int trade;
    int subtrade;
    double rcv;
};

// Estimate totals (no estimate row) holding labour RCVs in the given cells.
inline std::unique_ptr<TKVWEstimate> totalsWithCells(const QString &scratch, const std::vector<CellRCV> &cells)
{
    auto totals = std::make_unique<TKVWEstimate>(nullptr);
    QDir().mkpath(scratch);
    makeClaimTable(scratch, "Repairs.db");
    orv::db::Table items(scratch, QStringLiteral("Repairs.db"));
    items.open();
    int unique = 1;
    for (const CellRCV &c : cells) {
        appendRow(items, {{"Unique", unique++}, {"Area", 1}, {"Scope", 1}, {"Trade", c.trade}, {"Subtrade", c.subtrade}, {"Lab_RCV", c.rcv}});
        totals->AddLineItem(&items);
    }
    return totals;
}

} // namespace orv::test
