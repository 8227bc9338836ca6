#pragma once
// The contractor edition's layout and fill of the total page and of the breakout subtotal
// page: replacement cost only (the depreciation and ACV columns are kept, at no width),
// contractor's overhead and profit, the non-OHP trades taken out and added back, and the
// policy deductible as the only amount taken off the totals.
class TKVWEstimate;
class TPFTotalPage;
class TPFMTotalPage;
namespace orv::db {
class DataSet;
}

// Layout 1: every estimate except contents; 2: contents.
void BuildContractorTotalPage(TPFTotalPage *page, int layout);
// Of the three amounts only the deductible is used.
void CalcContractorTradeOP(TPFTotalPage *page, double salvage, double deductible, double removalProtection);
void BuildContractorMoldTotalPage(TPFMTotalPage *page, int layout);
// `subEstimate` is current on the breakout's row of SubEst.db, retotalled with `moldTotals`.
void CalcContractorMoldTradeOP(TPFMTotalPage *page, const TKVWEstimate *moldTotals, orv::db::DataSet *subEstimate);

// Registers the routines above with the total pages.
void RegisterContractorTotalPages();
