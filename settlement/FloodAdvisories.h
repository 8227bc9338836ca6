#pragma once
// The advisories offered the first time an estimate of a flood claim is opened: the
// trades that the flood programme does not pay (added to the estimate as excluded trades)
// and, for a contents estimate, no sales tax. Each is offered once per claim and estimate
// kind; the claim's extra settings remember it (section "Flood"), and two user
// preferences switch them off for every claim.
//
// The estimate is the current row of the shared estimate table (EstimateTable) on the
// claim's Estimate.db.

// The flood-excluded trades by name: every subtrade of a trade when the subtrade is empty.
struct FloodExcludedTrade {
    const char *trade;
    const char *subtrade;
};
inline constexpr FloodExcludedTrade kFloodExcludedTrades[] = {
    {"GENERAL CONDITIONS", "CLEANING"}, {"CONTRACT CLEANING", nullptr}, {"MECHANICAL", "H.V.A.C."},
    {"MECHANICAL", "SERVICE CALL"},     {"FINISHES", "CARPET & PAD"},    {"EQUIPMENT", "KITCHEN"},
    {"EQUIPMENT", "LAUNDRY"},           {"ELECTRICAL", "SERVICE CALL"},
};

// The sales-tax reason written into a contents estimate.
inline constexpr const char *kFloodSalesTaxReason =
    "The National Flood Insurance Program does not allow sales tax for contents estimates.";

void CheckFlood1stTime();

// Registers the flood advisories as the claim view's hook, the advisory notice of the area
// component entry, and the statement of loss (RegisterStatementOfLoss).
void RegisterSettlementServices();
