#pragma once
// Decisions that the line-item screens, the totals and the reports share: the depreciation
// percent a line item gets under the open estimate's rules, whether a line item's values
// still equal those of its cost-database item, the type of the open estimate, and two row
// utilities (the valuation lines of an estimate, the validity flags of a valuation's units).
#include <QString>

namespace orv::db {
class DataSet;
}

// Estimate types (EstimateType, OrigEstType).
enum EstimateKind : int {
    etBuilding = 2,
    etAPS = 8,
    etContents = 9,
    etALE = 10,
};

// The depreciation percent of a line item of the open estimate (EstimateTable) from the
// claim's Deps.db; 0 when no rule applies or no estimate is open. A failed open of
// Deps.db aborts silently after its message (id 4057).
double GetDepreciation(int scope, int trade, int subtrade, double age);

// Tests of the current row of a line-items dataset.
bool IsCustomLineItem(orv::db::DataSet *lineItems);
bool IsUnitCostOverridden(orv::db::DataSet *lineItems);
bool IsEquipmentCostOverridden(orv::db::DataSet *lineItems);
bool IsMaterialCostOverridden(orv::db::DataSet *lineItems);
bool IsLaborCostOverridden(orv::db::DataSet *lineItems);
bool IsTradeOverridden(orv::db::DataSet *lineItems);
bool IsTradeOrSubtradeOverridden(orv::db::DataSet *lineItems);
bool IsQuantityOverridden(orv::db::DataSet *lineItems);
bool IsRawUnitsOverridden(orv::db::DataSet *lineItems);
bool IsWasteOverridden(orv::db::DataSet *lineItems);
bool IsDepreciationOverridden(orv::db::DataSet *lineItems);

// Tests of the open estimate (EstimateTable) or of an estimate row.
bool IsNotContentsEstimateRow(orv::db::DataSet *estimate);
bool IsOrigEstType(int type);
bool IsNotContentsEstimate();
bool IsAPSEstimate();
bool IsMoldBreakout();

// Recomputes the three valuation lines and their totals of the estimate row (the caller
// holds it in edit and posts it).
void RecalcValueLines(orv::db::DataSet *estimate);
// Sets the Boolean field `fieldName` of every unit of a valuation in the folder's
// V2aUnits.db; a failure aborts silently after its message (id 4056).
void V2ASetValidity(const QString &folder, const QString &fieldName, int valuationId, bool value);
