#pragma once
// The values of one line item: replacement cost, depreciation and actual cash value by
// cost kind, labor hours and the line sales tax of a contents estimate, recomputed from
// its quantity, unit costs, depreciation percent and tax percent. Every screen that changes
// one of those calls TotalLineItem before the row is posted; the totals only add up what it
// leaves in the row.
#include <QString>

#include <functional>

namespace orv::db {
class DataSet;
}

// The line sales-tax methods of a contents estimate (NewSTMethod).
enum SalesTaxMethod : int {
    stAllInRCV = 1,         // the whole tax is depreciation
    stAllInACV = 2,         // the tax is not depreciated
    stDepreciatedInACV = 3, // the tax is depreciated at the item's percent
    stOnlyDepreciated = 4,  // the tax is computed on the depreciated value only
};
// The caption the estimate report prints for a method; empty for any other value.
QString SalesTaxMethodCaption(int method);

// Recomputes the current row of `lineItems` (an open dataset over Repairs.db); with
// `withMold` the mold copies from MQuantity too. A closed dataset, or a paid item of a
// contents estimate, is left alone. A row the routine put into edit is posted; a row
// already in edit or insert stays unposted. A failed edit or post aborts silently after
// its message (id 4073).
void TotalLineItem(orv::db::DataSet *lineItems, bool withMold);

// Re-applies cost-database values to the open estimate's line items through the global
// change dialog: `mode` (0, 1, 2) selects the items, `changeSet` the values. The dialog
// belongs to the price-database screens, which register it at start.
void RunGlobalChange(quint8 mode, int changeSet);
void SetGlobalChangeDialog(std::function<void(quint8 mode, int changeSet)> dialog);
