#pragma once
// The tables of a yearly valuation cost-data folder ("2026V2A" and its kin in the data
// root). The year's data is delivered from outside: these layouts name the fields and keys
// that the valuation engine, its screens and worksheets read, so that a year delivered as
// Paradox tables is taken in with its keys, and the set-up program and tests can make a
// year of their own.

#include "foundation/Schemas.h"
#include "platform/paradox/TakeIn.h"

#include <QString>

#include <span>

// Every cost-data table layout, in name order.
std::span<const TableSchema *const> CostDataSchemas();
// The layout of a cost-data table by file name (any case, with or without ".db"); null when
// the name is no cost-data table.
const TableSchema *FindCostDataSchema(const QString &tableName);
// The layouts as the Paradox take-in looks them up.
orv::paradox::LayoutLookup CostDataLayouts();

// Makes the cost-data table `tableName` in `folder` (which must exist) from its layout,
// replacing nothing: throws orv::EDatabaseError when the name has no layout or the table
// exists.
void MakeCostDataTable(const QString &folder, const QString &tableName);

// Takes in the Paradox tables of a delivered cost-data folder, each with its layout's keys;
// tables that are already this system's are left alone. Throws
// orv::paradox::EParadoxError when a table is damaged (the folder is then unchanged).
void TakeInCostData(const QString &folder);
